// The score report: the drawn picture checked on its pixels (bar widths, the
// pass and fail colours, the optional parts), the printed picture, the
// rich-text form and its RTF, the chart, and the viewer window.

#include "support/ZelTest.h"
#include "support/views/ControlsTestSupport.h"

#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichRTF.h"
#include "platform/widgets/richtext/RichView.h"
#include "player/ScoreReportFrameUnit.h"
#include "player/ScoreReportViewerFormUnit.h"
#include "services/base/LocalizationStore.h"
#include "session/ZELHistory.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SuperScrollBar.h"

#include <QPainter>
#include <QTest>

#include <memory>

namespace zel {
namespace {

using test::TEnglishPackTexts;

struct TSectionPlan {
    QString Title;
    int Count;
    int Percent;
};

std::unique_ptr<TZELHistoryItem> MakeRecord(int AScore, int APassing, std::vector<TSectionPlan> ASections = {},
                                            const QString& ASubExam = {}) {
    auto item = std::make_unique<TZELHistoryItem>(nullptr);
    item->ExamName = QStringLiteral("Networking Basics");
    item->ExamNumber = QStringLiteral("NB-101");
    item->CandidateName = QStringLiteral("Ann Lee");
    item->SubExamName = ASubExam;
    item->ExamDate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    item->ExamTime = item->ExamDate;
    item->PassingScore = APassing;
    item->CandidateScore = AScore;
    item->ElapsedSec = 3725;
    for (const TSectionPlan& plan : ASections) {
        TSectionHistoryItem* section = item->NewSectionHistoryItem();
        section->SectionTitle = plan.Title;
        section->QuestionCount = plan.Count;
        section->PercentCorrect = plan.Percent;
    }
    return item;
}

// A colour close to AColor (the chart pictures are flat, text is smoothed).
bool Near(QRgb APixel, QColor AColor, int ATolerance = 8) {
    return std::abs(qRed(APixel) - AColor.red()) <= ATolerance &&
           std::abs(qGreen(APixel) - AColor.green()) <= ATolerance &&
           std::abs(qBlue(APixel) - AColor.blue()) <= ATolerance;
}

const QColor kGreenBar(0x2E, 0x9B, 0x3A);
const QColor kRedBar(0xD0, 0x34, 0x2C);
const QColor kBlueBar(0x2E, 0x75, 0xB6);

// How many pixels of the bar's colour follow AX on row AY.
int RunLength(const QImage& AImage, int AX, int AY, QColor AColor) {
    int n = 0;
    while (AX + n < AImage.width() && Near(AImage.pixel(AX + n, AY), AColor))
        ++n;
    return n;
}

// Some pixel of the rectangle is a saturated red (or green) of the texts.
bool HasTextColour(const QImage& AImage, const QRect& ARect, bool ARed) {
    const QRect r = ARect.intersected(AImage.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = AImage.pixel(x, y);
            if (ARed ? (qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70)
                     : (qGreen(p) > 90 && qRed(p) < 50 && qBlue(p) < 50))
                return true;
        }
    return false;
}

bool AllWhite(const QImage& AImage, const QRect& ARect) {
    const QRect r = ARect.intersected(AImage.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (AImage.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

class ScoreReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        FFrame = std::make_unique<TScoreReportFrame>();
        FFrame->resize(800, 600);
    }
    // The printed picture of a record.
    QImage Print(TZELHistoryItem& ARecord, TScoreReportLayout* ALayout = nullptr) {
        FFrame->LoadScoreInfo(&ARecord);
        QImage picture;
        const TScoreReportLayout layout = FFrame->DrawScoreReport(picture, true);
        if (ALayout)
            *ALayout = layout;
        return picture;
    }

    TEnglishPackTexts FTexts;
    std::unique_ptr<TScoreReportFrame> FFrame;
};

TEST_F(ScoreReportTest, BarsAreAsWideAsTheScoresSayOnThePicture) {
    // V = max(0, Round(score * 510 / 1000) + 1), halves to even.
    const struct {
        int Score;
        int Width;
    } cases[] = {{0, 1}, {1000, 511}, {150, 77}, {50, 27}, {700, 358}, {999, 510}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Score);
        auto record = MakeRecord(c.Score, 0);
        TScoreReportLayout layout;
        const QImage picture = Print(*record, &layout);
        EXPECT_EQ(layout.CandidateBarWidth, c.Width);
        const int row = layout.CandidateBarTop + 9;
        EXPECT_EQ(RunLength(picture, layout.Left + 2, row, kGreenBar), c.Width);
        // The required bar of a passing score of c.Score is as wide.
        auto required = MakeRecord(1000, c.Score);
        const QImage second = Print(*required, &layout);
        EXPECT_EQ(RunLength(second, layout.Left + 2, layout.RequiredBarTop + 9, kBlueBar), c.Width);
    }
}

TEST_F(ScoreReportTest, PassAndFailShowTheirColours) {
    const struct {
        int Score;
        int Passing;
        bool Pass;
    } cases[] = {{700, 700, true}, {699, 700, false}, {1000, 0, true}, {0, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Score);
        auto record = MakeRecord(c.Score, c.Passing);
        TScoreReportLayout layout;
        const QImage picture = Print(*record, &layout);
        const QColor bar = c.Pass ? kGreenBar : kRedBar;
        EXPECT_GE(RunLength(picture, layout.Left + 2, layout.CandidateBarTop + 9, bar), 1);
        const QRect grade(layout.GradeValueLeft, layout.GradeValueTop, 60, 24);
        EXPECT_TRUE(HasTextColour(picture, grade, !c.Pass));
        EXPECT_FALSE(HasTextColour(picture, grade, c.Pass));
    }
}

TEST_F(ScoreReportTest, ThePrintedPictureIs815WideAndAsHighAsItsContent) {
    auto bare = MakeRecord(640, 700);
    auto sections = MakeRecord(640, 700, {{"Routing", 4, 75}, {"Switching", 3, 33}, {"Security", 2, 100}});
    for (TZELHistoryItem* record : {bare.get(), sections.get()}) {
        TScoreReportLayout layout;
        const QImage picture = Print(*record, &layout);
        EXPECT_EQ(picture.width(), TScoreReportFrame::kPrintWidth);
        EXPECT_EQ(picture.height(), layout.ContentHeight);
    }
    // Three section lines make the picture taller than none.
    TScoreReportLayout a, b;
    Print(*bare, &a);
    Print(*sections, &b);
    EXPECT_GT(b.ContentHeight, a.ContentHeight);
    EXPECT_EQ(b.SectionTops.size(), 3u);
}

TEST(ScoreReportPrintRect, StretchedByWholeFactorsAndShrunkOntoThePage) {
    struct TCase {
        const char* Name;
        QSize Picture;
        int ScaleX, ScaleY;
        QSize Page;
        QSize Expected;
    } cases[] = {
        {"fits as stretched", {400, 300}, 2, 2, {1000, 1000}, {800, 600}},
        {"each axis its own factor", {100, 100}, 2, 3, {1000, 1000}, {200, 300}},
        {"exactly the page", {500, 250}, 2, 4, {1000, 1000}, {1000, 1000}},
        // 815 wide at 1200 dpi over 96 is 8.15 inches: wider than an A4 page's printable width.
        {"too wide", {815, 600}, 12, 12, {9000, 13000}, {9000, 6625}},
        {"too tall", {815, 3000}, 1, 1, {1000, 1500}, {407, 1500}},
        {"no factor below one", {300, 200}, 0, 0, {1000, 1000}, {300, 200}},
        {"page unknown", {815, 600}, 2, 2, {0, 0}, {1630, 1200}},
    };
    for (const TCase& c : cases) {
        const QRect r = ScoreReportPrintRect(c.Picture, c.ScaleX, c.ScaleY, c.Page);
        EXPECT_EQ(r.topLeft(), QPoint(0, 0)) << c.Name;
        EXPECT_EQ(r.size(), c.Expected) << c.Name;
    }
}

TEST_F(ScoreReportTest, WithoutSectionsNoSectionLinesAndNoSectionsTable) {
    auto record = MakeRecord(800, 700);
    TScoreReportLayout layout;
    const QImage picture = Print(*record, &layout);
    EXPECT_TRUE(layout.SectionTops.empty());
    // Below the score line nothing is drawn.
    EXPECT_TRUE(AllWhite(picture, QRect(0, layout.GradeValueTop + 30, picture.width(), 1000)));

    FFrame->CreateScoreReport(false);
    QStringList tags;
    for (const TRichItem& item : FFrame->ScoreReportRichView()->Document().Items)
        if (item.Kind == rikTable)
            tags << item.Tag;
    EXPECT_EQ(tags, (QStringList{"TitleTable", "CandidateInfoTable", "ScoreChart", "ScoreTable"}));
}

TEST_F(ScoreReportTest, BothSectionLayoutsComeFromTheTitles) {
    // Short titles stand on lines left of the score; a title wider than
    // the room there turns the sections into a table.
    auto shortTitles = MakeRecord(640, 700, {{"Routing", 4, 75}, {"Switching", 3, 33}});
    auto longTitles = MakeRecord(640, 700, {{"Routing", 4, 75},
                                            {"Designing and troubleshooting wide area networks", 3, 33}});
    TScoreReportLayout wide, table;
    const QImage widePicture = Print(*shortTitles, &wide);
    const QImage tablePicture = Print(*longTitles, &table);
    EXPECT_TRUE(wide.Wide);
    EXPECT_FALSE(table.Wide);
    // Lines: one per section. Table: a heading row, then one per section.
    ASSERT_EQ(wide.SectionTops.size(), 2u);
    ASSERT_EQ(table.SectionTops.size(), 2u);
    // Each section line has ink where it starts: at L, or at L7 in the table.
    for (int top : wide.SectionTops)
        EXPECT_FALSE(AllWhite(widePicture, QRect(wide.Left, top, 40, 16)));
    for (int top : table.SectionTops)
        EXPECT_FALSE(AllWhite(tablePicture, QRect(table.Left700, top, 40, 16)));
    EXPECT_LT(table.Left700, table.Left);
}

TEST_F(ScoreReportTest, TheRightColumnOfRowOneStaysEmptyWithoutASubExam) {
    auto without = MakeRecord(640, 700);
    auto with = MakeRecord(640, 700, {}, QStringLiteral("Exam B"));
    TScoreReportLayout a, b;
    const QImage pa = Print(*without, &a);
    const QImage pb = Print(*with, &b);
    EXPECT_EQ(a.ExamFieldLeft, -1);
    ASSERT_GT(b.ExamFieldLeft, a.Left + 200);
    const QRect rightOfRowOne(b.ExamFieldLeft, a.CandidateRowTop - 1, a.Left + 515 - b.ExamFieldLeft, 20);
    EXPECT_TRUE(AllWhite(pa, rightOfRowOne));
    EXPECT_FALSE(AllWhite(pb, rightOfRowOne));
}

// A sub-exam name of any length stays inside the report block: a long one
// ends in an ellipsis at the block's right edge, on paper and on screen.
TEST_F(ScoreReportTest, ASubExamNameStaysInsideTheReportBlock) {
    const QString names[] = {QStringLiteral("Exam B"),
                             QStringLiteral("Designing, deploying and troubleshooting enterprise wide area networks")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        auto record = MakeRecord(640, 700, {}, name);
        for (bool forPrint : {true, false}) {
            FFrame->LoadScoreInfo(record.get());
            QImage picture;
            const TScoreReportLayout layout = FFrame->DrawScoreReport(picture, forPrint);
            ASSERT_GT(layout.ExamFieldLeft, 0);
            const int right = layout.Left + 515;
            const int top = layout.CandidateRowTop - 4;
            EXPECT_FALSE(AllWhite(picture, QRect(layout.ExamFieldLeft, top, right - layout.ExamFieldLeft, 24)));
            EXPECT_TRUE(AllWhite(picture, QRect(right, top, picture.width() - right, 24))) << forPrint;
        }
    }
}

TEST_F(ScoreReportTest, SectionValuesAsShown) {
    // Sections without questions are left out; one without points shows a
    // dash, while the record keeps its -1.
    auto record = MakeRecord(640, 700, {{"Routing", 4, 75}, {"Empty", 0, 0}, {"Lab", 2, -1}});
    FFrame->LoadScoreInfo(record.get());
    ASSERT_EQ(FFrame->SectionCount(), 2);
    EXPECT_EQ(FFrame->GetSection(0)->PercentCorrect, QStringLiteral("75%"));
    EXPECT_EQ(FFrame->GetSection(0)->QuestionCount, QStringLiteral("4"));
    EXPECT_EQ(FFrame->GetSection(1)->SectionTitle, QStringLiteral("Lab"));
    EXPECT_EQ(FFrame->GetSection(1)->PercentCorrect, QStringLiteral("-"));
    EXPECT_EQ(record->GetSectionHistoryItem(2)->PercentCorrect, -1);
    EXPECT_EQ(FFrame->ElapsedTimeString, QStringLiteral("01:02:05"));
    EXPECT_EQ(FFrame->GetSection(2), nullptr);
}

TEST_F(ScoreReportTest, TheRtfOpensInOurReaderWithFiveTablesTextsAndTheShrunkChart) {
    auto record = MakeRecord(640, 700, {{"Routing", 4, 75}, {"Lab", 2, -1}});
    FFrame->LoadScoreInfo(record.get());
    FFrame->CreateScoreReport(true);
    EXPECT_EQ(FFrame->ScoreDiagramImage().size(), QSize(483, 100));
    FFrame->DecreaseDiagramSize();
    EXPECT_EQ(FFrame->ScoreDiagramImage().size(), QSize(449, 93));

    const QByteArray rtf = WriteRTF(FFrame->ScoreReportRichView()->Document(), FFrame->ScoreReportStyle());
    TRichDocument read;
    TRVStyle style;
    ReadRTF(rtf, read, style);
    int tables = 0;
    for (const TRichItem& item : read.Items)
        tables += item.Kind == rikTable ? 1 : 0;
    EXPECT_EQ(tables, 5);
    const QString text = read.PlainText();
    for (const char* expected : {"Examination Score Report", "Networking Basics", "Ann Lee", "NB-101", "01:02:05",
                                 "640/1000", "700/1000", "Fail", "1. Routing", "2. Lab", "75%", "Percent Correct"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    QSize pictureSize;
    read.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        if (ADoc.Item(AItemNo).Kind == rikPicture)
            pictureSize = ADoc.Item(AItemNo).Picture->DisplaySize();
        return true;
    });
    EXPECT_EQ(pictureSize, QSize(449, 93));
}

TEST_F(ScoreReportTest, TheScreenPictureFillsTheBoxAndScrollsWhenLonger) {
    auto record = MakeRecord(640, 700);
    FFrame->LoadScoreInfo(record.get());
    FFrame->CreateScoreReport(false);
    EXPECT_EQ(FFrame->ScoreReportBuffer().width(), FFrame->ScoreReportPaintBox()->width());
    EXPECT_EQ(FFrame->ScoreReportBuffer().height(), 600);
    EXPECT_FALSE(FFrame->SuperScrollBar()->isVisibleTo(FFrame.get()));

    FFrame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FFrame.get()));
    FFrame->resize(800, 200);
    EXPECT_GT(FFrame->ScoreReportBuffer().height(), 200);
    EXPECT_TRUE(FFrame->SuperScrollBar()->isVisibleTo(FFrame.get()));
    FFrame->ProcessMouseWheel({}, -120);
    EXPECT_EQ(FFrame->SuperScrollBar()->Position(), 10);
    FFrame->ProcessMouseWheel({}, 120);
    FFrame->ProcessMouseWheel({}, 120);
    EXPECT_EQ(FFrame->SuperScrollBar()->Position(), 0);
}

TEST(ScoreReportFontSize, SmallerOnlyOnLargeFontScreens) {
    const struct {
        int Ppi;
        bool Flag;
        int Expected;
    } cases[] = {{96, true, 12}, {119, true, 12}, {120, true, 11}, {143, true, 11}, {144, true, 10}, {144, false, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(TScoreReportFrame::RecalcFontSize(12, c.Ppi, c.Flag), c.Expected) << c.Ppi << c.Flag;
}

TEST(ScoreChartTest, BarsAndBackgroundFollowScoresAndScheme) {
    TScoreChart chart;
    chart.resize(483, 100);
    chart.SetTextOffset(0);
    chart.SetRequiredScore(700);
    const struct {
        int Score;
        int Scheme;
        QColor Bar;
        QColor Back;
    } cases[] = {{800, 0, QColor(0, 128, 0), Qt::white},
                 {500, 0, QColor(255, 0, 0), Qt::white},
                 {700, 1, QColor(0, 128, 0), Qt::black}};
    for (const auto& c : cases) {
        chart.SetCandidateScore(c.Score);
        chart.SetColorSchemeMode(c.Scheme);
        const QImage image = chart.PaintToImage();
        // Plot from x0 = 2 to x1 = 468, A = 466; the candidate bar ends
        // at x0 + Round(A * score / 1000) + 1 (exclusive).
        const int centre = (100 - 30) / 3 * 2 + 3;
        const int end = chart.BarEnd(c.Score);
        EXPECT_EQ(end, 2 + qRound(466.0 * c.Score / 1000) + 1);
        EXPECT_TRUE(Near(image.pixel(end - 2, centre), c.Bar, 0)) << c.Score;
        EXPECT_TRUE(Near(image.pixel(end + 3, centre), c.Back, 0)) << c.Score;
        const int requiredCentre = (100 - 30) / 3 - 3;
        EXPECT_TRUE(Near(image.pixel(chart.BarEnd(700) - 2, requiredCentre), QColor(0, 0, 255), 0));
        EXPECT_TRUE(Near(image.pixel(475, 2), c.Back, 0));
    }
}

TEST(ScoreReportViewerTest, KeepsItsMinimumSizeAndClearsTheFrameOnClose) {
    TEnglishPackTexts texts;
    TScoreReportViewerForm viewer;
    viewer.Localize();
    EXPECT_EQ(viewer.minimumSize(), QSize(600, 500));
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Score Report Viewer"));
    EXPECT_FALSE(viewer.PrintButton()->isVisibleTo(&viewer));
    auto record = MakeRecord(640, 700, {{"Routing", 4, 75}});
    viewer.ScoreReportFrame()->LoadScoreInfo(record.get());
    viewer.ScoreReportFrame()->CreateScoreReport(false);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QTest::keyClick(&viewer, Qt::Key_Escape);
    EXPECT_EQ(viewer.result(), QDialog::Accepted);
    EXPECT_EQ(viewer.ScoreReportFrame()->SectionCount(), 0);
    EXPECT_TRUE(viewer.ScoreReportFrame()->ScoreReportRichView()->Document().IsEmpty());
}

// The Russian title is wider than the printed picture at 42 points: it
// comes smaller and whole, its ink inside the picture's edges, on paper and
// on the screen at every zoom, where the scroll bar reaches its end.
TEST_F(ScoreReportTest, TheRussianTitleStaysWholeInThePrintAndWhenZoomed) {
    TStandartLanguage russian(QStringLiteral("RUSSIAN_COMMON;RUSSIAN_PLAYER"));
    SetTextProvider([&](const QString& AKey) {
        const QString text = russian.GetString(AKey);
        return text.isEmpty() ? AKey : text;
    });
    auto record = MakeRecord(640, 700);
    record->ExamName = QStringLiteral("Сети и маршрутизация: подготовка к экзамену по сетевым технологиям");
    // The title's rows: from the top of the picture to where the candidate
    // block begins.
    auto titleInk = [](const QImage& APicture, int ABottom) { return test::InkColumns(APicture, 200, 0, ABottom); };
    TScoreReportLayout layout;
    const QImage printed = Print(*record, &layout);
    const auto [left, right] = titleInk(printed, layout.CandidateRowTop - 5);
    ASSERT_GE(right, 0) << "a title was drawn";
    EXPECT_GT(left, 2);
    EXPECT_LT(right, printed.width() - 3);
    EXPECT_GT(right - left, printed.width() / 2) << "still a title across the page";

    // On the screen, zoomed in step by step: the picture holds the title
    // whole, and the horizontal bar scrolls to the picture's right end.
    FFrame->resize(700, 500);
    FFrame->show();
    FFrame->CreateScoreReport(false);
    for (int step : {0, 2, 5}) {
        SCOPED_TRACE(step);
        FFrame->SetZoomStep(step);
        QCoreApplication::processEvents();
        const QImage& screen = FFrame->ScoreReportBuffer();
        const int titleBottom = int((FFrame->LastScreenLayout().CandidateRowTop - 5) * TScoreReportFrame::ZoomScale(step));
        const auto [screenLeft, screenRight] = titleInk(screen, titleBottom);
        ASSERT_GE(screenRight, 0);
        EXPECT_GT(screenLeft, 0);
        EXPECT_LT(screenRight, screen.width() - 1);
    }
    SetTextProvider(nullptr);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// The candidate block's two columns never run into each other: longer
// labels (Russian) push the right column over, and a left value too long
// for any room ends in an ellipsis before it; on paper and on screen.
TEST_F(ScoreReportTest, TheCandidateBlocksColumnsStayApartInEitherLanguage) {
    struct TCase {
        const char* Pack;
        const char* Candidate;
        const char* Number;
    };
    const TCase cases[] = {
        {"ENGLISH_COMMON;ENGLISH_PLAYER", "Ann Lee", "ZEL-101"},
        {"RUSSIAN_COMMON;RUSSIAN_PLAYER", "Ann Lee", "ZEL-101"},
        {"RUSSIAN_COMMON;RUSSIAN_PLAYER", "Александра Константиновна Преображенская-Долгорукова", "NB-2024-101-EXT"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Pack) + " " + c.Number);
        TStandartLanguage language(QString::fromLatin1(c.Pack));
        SetTextProvider([&](const QString& AKey) {
            const QString text = language.GetString(AKey);
            return text.isEmpty() ? AKey : text;
        });
        auto record = MakeRecord(640, 700, {}, QStringLiteral("Getting to know the player"));
        record->CandidateName = QString::fromUtf8(c.Candidate);
        record->ExamNumber = QString::fromLatin1(c.Number);
        FFrame->resize(900, 600);
        for (bool forPrint : {true, false}) {
            SCOPED_TRACE(forPrint);
            FFrame->LoadScoreInfo(record.get());
            QImage picture;
            const TScoreReportLayout layout = FFrame->DrawScoreReport(picture, forPrint);
            ASSERT_GT(layout.ExamFieldLeft, layout.Left);
            // A clear strip before the right column through the three rows.
            const QRect strip(layout.ExamFieldLeft - 6, layout.CandidateRowTop - 2, 6,
                              layout.RequiredBarTop - 30 - layout.CandidateRowTop);
            EXPECT_TRUE(AllWhite(picture, strip));
        }
        SetTextProvider(nullptr);
    }
}

}  // namespace
}  // namespace zel
