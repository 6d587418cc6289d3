#include "PlayerShellTestSupport.h"

#include "player/ExamFormUnit.h"
#include "player/PlayerProgram.h"
#include "player/ScoreReportFrameUnit.h"
#include "session/ZELManagerExamList.h"
#include "views/ViewFrameUnit.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ScalePaintBox.h"
#include "views/controls/SuperScrollBar.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <algorithm>

namespace zel::player::test {
namespace {

// The width of the required score's blue bar on the picture shown: the
// longest run of blue in one row.
int BlueBarWidth(const QImage& AShown) {
    int widest = 0;
    for (int y = 0; y < AShown.height(); ++y) {
        int run = 0;
        for (int x = 0; x < AShown.width(); ++x) {
            const QRgb p = AShown.pixel(x, y);
            run = qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 170 ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    return widest;
}

// The lowest row with dark ink.
int LowestInk(const QImage& AShown) {
    for (int y = AShown.height() - 1; y >= 0; --y)
        for (int x = 0; x < AShown.width(); ++x)
            if (qGray(AShown.pixel(x, y)) < 160)
                return y;
    return -1;
}

class ScoreReportZoom : public TPlayerShellTest {
protected:
    // The sample started from the list, the Exam Mode dialog confirmed: the
    // exam window on its first question.
    void StartTheSample() {
        FBoxAnswer = IDYES;
        FProgram = MakeProgram();
        TZELManagerMainForm& main = FProgram->MainForm();
        ShowAndSettle(main);
        ASSERT_NO_FATAL_FAILURE(StartListedExam(main, main.ExamList().GetExam(0)->FileName()));
        ASSERT_EQ(Exam().ViewState(), vsQuestion);
        EXPECT_FALSE(Exam().ScoreReportScaleBox()->isVisible());
    }
    // End Exam clicked, its box answered Yes: the score-report state.
    void EndTheExam() {
        TExamForm& exam = Exam();
        auto* end = exam.findChild<TRectButton*>(QStringLiteral("EndButton"));
        ASSERT_NE(end, nullptr);
        QTest::mouseClick(end, Qt::LeftButton, {}, end->rect().center());
        QCoreApplication::processEvents();
        ASSERT_EQ(exam.ViewState(), vsScoreReport);
        FFrame = qobject_cast<TScoreReportFrame*>(exam.ScoreReport()->Widget());
        ASSERT_NE(FFrame, nullptr);
    }
    TExamForm& Exam() { return FProgram->ExamForm(); }
    // What the paint box shows now.
    QImage Shown() { return FFrame->ScoreReportPaintBox()->grab().toImage(); }
    void Click(QRect AArea) {
        TScalePaintBox* box = Exam().ScoreReportScaleBox();
        QTest::mouseClick(box, Qt::LeftButton, {}, AArea.center());
        QCoreApplication::processEvents();
    }
    // The zoom box's panel sits 30 pixels from the report's right edge and
    // 10 above its bottom.
    void ExpectBoxInItsCorner() {
        QWidget* panel = Exam().ScoreReportScaleBox()->parentWidget();
        EXPECT_TRUE(Exam().ScoreReportScaleBox()->isVisible());
        EXPECT_EQ(panel->parentWidget(), FFrame);
        EXPECT_EQ(panel->geometry().right() + 1, FFrame->width() - 30);
        EXPECT_EQ(panel->geometry().bottom() + 1, FFrame->height() - 10);
    }

    std::unique_ptr<TPlayerProgram> FProgram;
    TScoreReportFrame* FFrame = nullptr;
};

TEST_F(ScoreReportZoom, TheZoomBoxOverTheReportGrowsAndShrinksWhatTheCandidateSees) {
    ASSERT_NO_FATAL_FAILURE(StartTheSample());
    ASSERT_NO_FATAL_FAILURE(EndTheExam());
    TExamForm& exam = Exam();
    ExpectBoxInItsCorner();
    const QImage original = Shown();
    const int normal = BlueBarWidth(original);
    ASSERT_GT(normal, 300);
    const QImage printed = exam.ScoreReport()->DrawForPrint();
    const int bodySize = exam.StyleMain().TextStyles[0].Size;
    TPaintBoxSuperScrollBar* across = FFrame->HorizontalScrollBar();
    EXPECT_FALSE(across->isVisible());

    // Plus twice: the window's text zoom, and a report 20 % larger.
    Click(TScalePaintBox::PlusArea());
    Click(TScalePaintBox::PlusArea());
    EXPECT_EQ(exam.ZoomStep(), 2);
    EXPECT_EQ(exam.StyleMain().TextStyles[0].Size, bodySize + 2);
    EXPECT_NEAR(double(BlueBarWidth(Shown())) / normal, 1.2, 0.02);
    // The report reaches further down; the scroll bars follow the larger
    // picture: on a box narrower than the printed report also a sideways
    // one, with the picture's middle in view.
    EXPECT_NEAR(double(LowestInk(Shown())) / LowestInk(original), 1.2, 0.03);
    EXPECT_EQ(FFrame->SuperScrollBar()->isVisible(), FFrame->SuperScrollBar()->Max() > 0);
    const int box = FFrame->ScoreReportPaintBox()->width();
    if (box < TScoreReportFrame::kPrintWidth) {
        EXPECT_TRUE(across->isVisible());
        EXPECT_EQ(across->Max(), FFrame->ScoreReportBuffer().width() - box);
        EXPECT_NEAR(across->Position(), across->Max() / 2, 1);
    }
    // Printing does not zoom.
    EXPECT_EQ(exam.ScoreReport()->DrawForPrint(), printed);

    // Minus three times: smaller than normal.
    for (int i = 0; i < 3; ++i)
        Click(TScalePaintBox::MinusArea());
    EXPECT_EQ(exam.ZoomStep(), -1);
    EXPECT_NEAR(double(BlueBarWidth(Shown())) / normal, 0.9, 0.02);
    EXPECT_FALSE(across->isVisible());

    // Up to the limit: the picture outgrows the box and scrolls, the box
    // stays in its corner while it does.
    for (int i = 0; i < 8; ++i)
        Click(TScalePaintBox::PlusArea());
    EXPECT_EQ(exam.ZoomStep(), 5);
    EXPECT_NEAR(double(BlueBarWidth(Shown())) / normal, 1.5, 0.02);
    ASSERT_GT(FFrame->SuperScrollBar()->Max(), 0);
    EXPECT_TRUE(FFrame->SuperScrollBar()->isVisible());
    exam.MouseWheel(FFrame->mapToGlobal(FFrame->rect().center()), -120);
    EXPECT_EQ(FFrame->SuperScrollBar()->Position(), 10);
    ExpectBoxInItsCorner();

    // The loupe: back to the picture first shown, pixel for pixel.
    Click(TScalePaintBox::LoupeArea());
    EXPECT_EQ(exam.ZoomStep(), 0);
    EXPECT_EQ(exam.StyleMain().TextStyles[0].Size, bodySize);
    EXPECT_EQ(FFrame->SuperScrollBar()->Position(), 0);
    EXPECT_FALSE(across->isVisible());
    EXPECT_EQ(Shown(), original);

    // In a larger window the box keeps its corner, and a zoomed report
    // that fits the box's width needs no sideways bar (1600 / 1.5 is where
    // a rounded width would come back a pixel too wide).
    exam.resize(exam.width() + 1600 - FFrame->width(), exam.height() + 100);
    QCoreApplication::processEvents();
    ASSERT_EQ(FFrame->width(), 1600);
    ExpectBoxInItsCorner();
    for (int step = 1; step <= 5; ++step) {
        Click(TScalePaintBox::PlusArea());
        EXPECT_FALSE(across->isVisible()) << step;
        EXPECT_EQ(FFrame->ScoreReportBuffer().width(), 1600) << step;
    }
    ExpectBoxInItsCorner();
    // Narrowed again, the zoomed report scrolls sideways with its middle in
    // view.
    exam.resize(exam.minimumWidth(), exam.height());
    QCoreApplication::processEvents();
    ASSERT_LT(FFrame->width(), int(TScoreReportFrame::kPrintWidth * 1.5));
    EXPECT_TRUE(across->isVisible());
    EXPECT_NEAR(across->Position(), across->Max() / 2, 1);
    ExpectBoxInItsCorner();

    // Reviewing the answers leaves the report and its zoom box behind.
    exam.ViewAnswersOfFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(exam.ViewState(), vsQuestion);
    EXPECT_FALSE(FFrame->isVisible());
    EXPECT_FALSE(exam.ScoreReportScaleBox()->isVisible());
}

// The window has one zoom: a step taken on a question shows on the report
// after the end, and closing the window sets both back.
TEST_F(ScoreReportZoom, AZoomTakenOnTheQuestionsCarriesToTheReportUntilTheWindowCloses) {
    ASSERT_NO_FATAL_FAILURE(StartTheSample());
    TExamForm& exam = Exam();
    ASSERT_NE(exam.VisibleFrame(), nullptr);
    TScalePaintBox* questionBox = exam.VisibleFrame()->ScalePaintBox();
    ASSERT_NE(questionBox, nullptr);
    QTest::mouseClick(questionBox, Qt::LeftButton, {}, TScalePaintBox::PlusArea().center());
    EXPECT_EQ(exam.ZoomStep(), 1);

    ASSERT_NO_FATAL_FAILURE(EndTheExam());
    EXPECT_EQ(FFrame->ZoomStep(), 1);
    const int zoomed = BlueBarWidth(Shown());
    Click(TScalePaintBox::LoupeArea());
    EXPECT_NEAR(double(zoomed) / BlueBarWidth(Shown()), 1.1, 0.02);
    Click(TScalePaintBox::PlusArea());

    exam.close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(exam.isVisible());
    EXPECT_EQ(exam.ZoomStep(), 0);
    EXPECT_EQ(FFrame->ZoomStep(), 0);
}

}  // namespace
}  // namespace zel::player::test
