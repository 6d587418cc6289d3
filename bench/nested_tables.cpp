// Tables of a width of their own nested 6, 9, 12 and 14 deep, and 80 of them
// beside 9 nested, in choice A of a question: the player's question view
// shows the question and lays it out at two widths, against the editor
// laying the same choice's document out at the same widths. The view fits
// the author's tables in one or two layouts per width whatever their depth
// and number, so the ratio should stay under 3 at every depth.

#include "BenchRatio.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>

#include <memory>
#include <string>

#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "views/MultipleChoiceViewFrameUnit.h"

using namespace zel;

namespace {

constexpr int kWidths[] = {1024, 820};

// A table of APercent of the width, one row: a label cell "L<ALevel>" and a
// cell that holds the next level's table, 3 points narrower.
TRichTable Nested(int ALevel, int ADepth, int APercent) {
    TRichTable table(1, 2);
    table.BestWidth = -APercent;
    table.BorderWidth = 1;
    table.CellBorderWidth = 1;
    table.Cell(0, 0).Document.AddText(QStringLiteral("L%1").arg(ALevel), 0, 0);
    TRichDocument& inner = table.Cell(0, 1).Document;
    if (ALevel < ADepth)
        inner.AddTable(Nested(ALevel + 1, ADepth, APercent - 3), 0);
    else
        inner.AddText(QStringLiteral("Innermost words"), 0, 0);
    return table;
}

TRichDocument NestedDocument(int ADepth) {
    TRichDocument document;
    document.AddText(QStringLiteral("Tables nested %1 deep").arg(ADepth), 0, 0);
    document.AddTable(Nested(1, ADepth, 90), 0);
    return document;
}

// 80 tables of a share of the width or of pixels, two rows of words each,
// then 9 levels nested.
TRichDocument ManyTables() {
    TRichDocument document;
    for (int i = 0; i < 80; ++i) {
        document.AddText(QStringLiteral("Table %1").arg(i + 1), 0, 0);
        TRichTable table(2, 2);
        table.BestWidth = i % 2 == 0 ? -(40 + (i * 7) % 55) : 200 + (i * 37) % 400;
        table.BorderWidth = 1;
        table.CellBorderWidth = 1;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                table.Cell(r, c).Document.AddText(QStringLiteral("Routing words %1.%2.%3").arg(i).arg(r).arg(c), 0, 0);
        document.AddTable(table, 0);
    }
    document.AddTable(Nested(1, 9, 90), 0);
    return document;
}

struct TCase {
    std::string Name;
    TRichDocument Choice;
};

std::vector<TCase>& Cases() {
    static std::vector<TCase> cases = [] {
        std::vector<TCase> result;
        for (int depth : {6, 9, 12, 14})
            result.push_back({"Nested" + std::to_string(depth), NestedDocument(depth)});
        result.push_back({"Tables80", ManyTables()});
        return result;
    }();
    return cases;
}

TRVStyle& Sheet() {
    static TRVStyle style = MakeStyleMain();
    return style;
}

QByteArray Block(const TRichDocument& ADocument) { return ADocument.SaveToBytes(); }

QByteArray TextBlock(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0);
    return document.SaveToBytes();
}

std::unique_ptr<TQuestion> MakeQuestion(const TRichDocument& AChoice) {
    auto question = std::make_unique<TMultipleChoiceQuestion>();
    question->AssignQuestionType(qtMultipleChoice);
    question->ChoiceCount = 4;
    const QList<QByteArray> blocks = {TextBlock(QStringLiteral("Which table holds the route?")), Block(AChoice),
                                      TextBlock(QStringLiteral("Second choice")),
                                      TextBlock(QStringLiteral("Third choice")),
                                      TextBlock(QStringLiteral("Fourth choice")),
                                      TextBlock(QStringLiteral("The explanation"))};
    TMemoryStream& data = question->QuestionData();
    for (const QByteArray& content : blocks) {
        TMemoryStream block(content);
        question->WriteDataBlock(block, data);
    }
    data.SetPosition(0);
    question->CorrectAnswerData().SetBytes("A");
    return question;
}

qreal LaidOut(QTextDocument& ADocument) { return ADocument.documentLayout()->documentSize().height(); }

// The player's question view: the question shown, then laid out at the
// other width and back.
void BM_View(benchmark::State& AState, size_t ACase) {
    const std::unique_ptr<TQuestion> question = MakeQuestion(Cases()[ACase].Choice);
    TMultipleChoiceViewFrame frame;
    frame.SetStyle(&Sheet());
    frame.resize(kWidths[0], 768);
    frame.show();
    QApplication::processEvents();
    for (auto _ : AState) {
        frame.LoadObject(question.get(), QStringLiteral("Routing"), nullptr, false, false);
        benchmark::DoNotOptimize(LaidOut(*frame.QuestionRichView()->document()));
        for (int width : {kWidths[1], kWidths[0]}) {
            frame.resize(width, 768);
            benchmark::DoNotOptimize(LaidOut(*frame.QuestionRichView()->document()));
        }
    }
}

// The floor: the editor, as the designer's choice cell shows the same
// document, loaded and laid out at the same widths.
void BM_Editor(benchmark::State& AState, size_t ACase) {
    const TRichDocument& choice = Cases()[ACase].Choice;
    TRichViewEdit edit;
    edit.SetStyle(&Sheet());
    edit.resize(kWidths[0], 768);
    edit.show();
    QApplication::processEvents();
    for (auto _ : AState) {
        edit.LoadDocument(choice);
        edit.FinishLoading();
        benchmark::DoNotOptimize(LaidOut(*edit.document()));
        for (int width : {kWidths[1], kWidths[0]}) {
            edit.resize(width, 768);
            benchmark::DoNotOptimize(LaidOut(*edit.document()));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (size_t i = 0; i < Cases().size(); ++i) {
        const std::string& name = Cases()[i].Name;
        benchmark::RegisterBenchmark(("BM_View" + name).c_str(), BM_View, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Editor" + name).c_str(), BM_Editor, i)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const TCase& entry : Cases())
        reporter.PrintRatio(("Question view / editor, " + entry.Name + " (goal 3)").c_str(), "BM_View" + entry.Name,
                            "BM_Editor" + entry.Name);
    for (const TCase& entry : Cases())
        reporter.PrintCpuRatio(("Question view / editor, " + entry.Name + " (goal 3)").c_str(),
                               "BM_View" + entry.Name, "BM_Editor" + entry.Name);
    benchmark::Shutdown();
    return 0;
}
