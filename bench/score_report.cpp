// Drawing the score report's printed picture (both passes: the one that
// measures the height and the one that draws) against drawing the same
// texts, the same chart pictures and the two bubbles with QPainter alone,
// at known places, on a picture of the same size.

#include "BenchRatio.h"

#include "player/ScoreReportFrameUnit.h"
#include "session/ZELHistory.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

using namespace zel;

namespace {

// One fixed history record with five sections, section i having 4 + i questions and 20 * i percent
// correct (0 to 80), shown in a frame of 815 by 600. Frame is declared after Record, so it is
// destroyed first.
struct TFixture {
    TZELHistoryItem Record{nullptr};
    std::unique_ptr<TScoreReportFrame> Frame;

    TFixture() {
        Record.ExamName = QStringLiteral("Networking Fundamentals");
        Record.ExamNumber = QStringLiteral("70-101");
        Record.CandidateName = QStringLiteral("Ann Lee");
        Record.SubExamName = QStringLiteral("Exam B");
        Record.ExamDate = Record.ExamTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        Record.PassingScore = 700;
        Record.CandidateScore = 640;
        Record.ElapsedSec = 3725;
        const char* titles[] = {"Routing", "Switching", "Security", "Wireless", "Troubleshooting"};
        for (int i = 0; i < 5; ++i) {
            TSectionHistoryItem* section = Record.NewSectionHistoryItem();
            section->SectionTitle = QString::fromLatin1(titles[i]);
            section->QuestionCount = 4 + i;
            section->PercentCorrect = 20 * i;
        }
        Frame = std::make_unique<TScoreReportFrame>();
        Frame->resize(815, 600);
        Frame->LoadScoreInfo(&Record);
    }
};

// Built on first use; main calls it after creating QApplication and before the benchmarks start,
// so the frame's setup stays out of every timing.
TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

// Draws into the same QImage on every iteration, with the same flag as the floor's measuring call.
void BM_DrawScoreReport(benchmark::State& AState) {
    TFixture& f = Fixture();
    QImage picture;
    for (auto _ : AState) {
        f.Frame->DrawScoreReport(picture, true);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

// The same drawing, every place known beforehand.
void BM_PlainPainterReport(benchmark::State& AState) {
    TFixture& f = Fixture();
    QImage measured;
    // One untimed draw supplies the places, the sizes and the picture's resolution that the plain
    // version reuses.
    const TScoreReportLayout layout = f.Frame->DrawScoreReport(measured, true);
    const QImage back(QStringLiteral(":/png/CHART_BACK"));
    const QImage blue(QStringLiteral(":/png/CHART_BLUE"));
    const QImage red(QStringLiteral(":/png/CHART_RED"));
    QFont title = f.Frame->TitleFont;
    // The title font in three point sizes, made once outside the loop, so only drawing is timed.
    QFont title16 = title, title13 = title, title11 = title;
    title16.setPointSize(16);
    title13.setPointSize(13);
    title11.setPointSize(11);
    QFont bold = f.Frame->BoldFont;
    QFont bold10 = bold;
    bold10.setPointSize(10);
    struct TText {
        const QFont* Font;
        int X, Y;
        QString Text;
    };
    // Fixed positions for every text; the score strings match the record's 700 and 640.
    std::vector<TText> texts = {
        {&title, 80, 50, QStringLiteral("Examination Score Report")}, {&title16, 300, 90, f.Frame->ExamTitle},
        {&bold, 150, 130, QStringLiteral("CANDIDATE:")}, {&title13, 260, 129, f.Frame->CandidateName},
        {&bold, 150, 160, QStringLiteral("DATE:")}, {&title13, 220, 159, f.Frame->DateString},
        {&bold, 150, 190, QStringLiteral("EXAM NUMBER:")}, {&title13, 290, 189, f.Frame->ExamNumber},
        {&bold, 450, 130, QStringLiteral("EXAM:")}, {&title13, 520, 129, f.Frame->SubExamName},
        {&bold, 450, 160, QStringLiteral("TIME:")}, {&title13, 520, 159, f.Frame->TimeString},
        {&bold, 450, 190, QStringLiteral("ELAPSED TIME:")}, {&title13, 600, 189, f.Frame->ElapsedTimeString},
        {&bold10, 150, 230, QStringLiteral("Required Score:")}, {&bold10, 670, 250, QStringLiteral("1000")},
        {&bold10, 500, 225, QStringLiteral("700")}, {&bold10, 150, 280, QStringLiteral("Your Score:")},
        {&bold10, 670, 300, QStringLiteral("1000")}, {&bold10, 470, 330, QStringLiteral("640")},
        {&bold, 150, 370, QStringLiteral("Passing Score:")}, {&title13, 290, 369, QStringLiteral("700/1000")},
        {&bold, 360, 370, QStringLiteral("Your Score:")}, {&title13, 470, 369, QStringLiteral("640/1000")},
        {&bold, 560, 370, QStringLiteral("Grade:")}, {&bold, 630, 369, QStringLiteral("Fail")}};
    // Six texts per section, rows 30 px apart from y = 400, so the fifth section sits at y = 520.
    for (int i = 0; i < f.Frame->SectionCount(); ++i) {
        const int y = 400 + 30 * i;
        texts.push_back({&bold, 150, y, QStringLiteral("Section")});
        texts.push_back({&title11, 230, y, QStringLiteral("%1. %2").arg(i + 1).arg(f.Frame->GetSection(i)->SectionTitle)});
        texts.push_back({&bold, 360, y, QStringLiteral("Items:")});
        texts.push_back({&title11, 430, y, f.Frame->GetSection(i)->QuestionCount});
        texts.push_back({&bold, 560, y, QStringLiteral("Percent Correct:")});
        texts.push_back({&title11, 700, y, f.Frame->GetSection(i)->PercentCorrect});
    }
    for (auto _ : AState) {
        // A new picture on every iteration, of the measured width and content height, with the
        // measured resolution copied over so point-sized fonts come out at the same pixel size.
        QImage picture(layout.Width, layout.ContentHeight, QImage::Format_ARGB32_Premultiplied);
        picture.setDotsPerMeterX(measured.dotsPerMeterX());
        picture.setDotsPerMeterY(measured.dotsPerMeterY());
        picture.fill(Qt::white);
        QPainter painter(&picture);
        for (const TText& text : texts) {
            painter.setFont(*text.Font);
            painter.drawText(text.X, text.Y, text.Text);
        }
        // Each bar is the background image, then the coloured image cut to the width the layout
        // gave and drawn 2 px further right.
        painter.drawImage(QPoint(layout.Left, layout.RequiredBarTop), back);
        painter.drawImage(QPoint(layout.Left + 2, layout.RequiredBarTop), blue, QRect(0, 0, layout.RequiredBarWidth, blue.height()));
        painter.drawImage(QPoint(layout.Left, layout.CandidateBarTop), back);
        painter.drawImage(QPoint(layout.Left + 2, layout.CandidateBarTop), red, QRect(0, 0, layout.CandidateBarWidth, red.height()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF2, 0xF2, 0xF2));
        // The two bubbles as light grey rounded rectangles with no outline.
        painter.drawRoundedRect(QRect(490, 210, 40, 24), 1, 1);
        painter.drawRoundedRect(QRect(460, 320, 40, 24), 1, 1);
        painter.end();
        benchmark::DoNotOptimize(picture.constBits());
    }
}

}  // namespace

BENCHMARK(BM_DrawScoreReport)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPainterReport)->Unit(benchmark::kMicrosecond);

// The offscreen platform is chosen unless the caller set one, so the program runs without a
// display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fixture();
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Compares the two registered benchmarks by name, the frame's own drawing against plain
    // QPainter.
    reporter.PrintRatio("score report picture for print", "BM_DrawScoreReport", "BM_PlainPainterReport");
    benchmark::Shutdown();
    return 0;
}
