// Tall pictures of the picture kinds scrolled by the wheel, then shown
// again: after Next and Previous, after the exam was ended and started
// again in the same run, and after a saved session was resumed at that
// question. Each time the picture is drawn from its top, as on its first
// show, and its bar stands at the top.

#include "PlayerShellTestSupport.h"
#include "PlayerTestSupport.h"

#include "model/ZELQuestion.h"
#include "player/ExamFormUnit.h"
#include "player/HistoryFormUnit.h"
#include "player/PlayerProgram.h"
#include "support/WheelTurns.h"
#include "views/ViewFrameUnit.h"
#include "views/controls/FlatTabControl.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SuperScrollBar.h"
#include "views/controls/ZELExamGrids.h"
#include "views/controls/ZELHistoryList.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zel::player::test {
namespace picture_shown_again_test {

// The kinds in the exam's order; the last two share the hot-area view, so
// the second is shown right after the first was scrolled.
const std::pair<quint8, const char*> kQuestions[] = {
    {qtSelectAndPlace, "select and place"},
    {qtPointAndShoot, "point and shoot"},
    {qtHotArea, "hot area"},
    {qtHotArea, "second hot area"},
};
constexpr int kPictureHeight = 1600;

class PictureShownAgain : public TPlayerShellTest {
protected:
    TExamForm& Exam() { return FProgram->ExamForm(); }
    void Click(QWidget* AWidget) {
        ASSERT_NE(AWidget, nullptr);
        ASSERT_TRUE(AWidget->isVisible()) << AWidget->objectName().toStdString();
        QTest::mouseClick(AWidget, Qt::LeftButton, {}, AWidget->rect().center());
        QTest::qWait(30);
    }
    void ClickButton(const char* AName) { Click(Exam().findChild<TRectButton*>(QLatin1String(AName))); }
    TSuperScrollView* Picture() {
        TViewFrame* frame = Exam().VisibleFrame();
        return frame ? frame->GetSuperScrollView() : nullptr;
    }
    // The picture's view with its bars as the screen shows it.
    QImage Shown() {
        TSuperScrollView* picture = Picture();
        return picture ? picture->grab().toImage() : QImage();
    }
    // Ten notches down over the middle of the picture; the picture moved.
    void Scroll(const std::string& AWhat) {
        TSuperScrollView* picture = Picture();
        ASSERT_NE(picture, nullptr) << AWhat;
        const QImage before = Shown();
        zel::test::TurnWheel(picture->ScrollView(), picture->ScrollView()->rect().center(), -10);
        QTest::qWait(30);
        ASSERT_GT(picture->VSuperScrollBar()->Position(), 0) << AWhat << ": the wheel did not scroll";
        ASSERT_FALSE(Shown() == before) << AWhat << ": the wheel did not scroll";
    }
    // The question in front is question AIndex, its picture drawn as on its
    // first show and its bar at the top.
    void ExpectFirstShow(size_t AIndex, const std::string& AWhen) {
        const std::string what = std::string(kQuestions[AIndex].second) + ", " + AWhen;
        ASSERT_EQ(Exam().ViewState(), vsQuestion) << what;
        ASSERT_NE(Exam().VisibleFrame(), nullptr) << what;
        ASSERT_EQ(Exam().VisibleFrame()->QuestionType(), kQuestions[AIndex].first) << what;
        TSuperScrollView* picture = Picture();
        ASSERT_NE(picture, nullptr) << what;
        TScrollViewSuperScrollBar* bar = picture->VSuperScrollBar();
        ASSERT_GT(bar->Max(), 0) << what << ": the picture fits";
        EXPECT_EQ(bar->Position(), 0) << what;
        EXPECT_EQ(bar->ScrollerRect().top(), 2) << what;
        EXPECT_EQ(picture->ScrollView()->OffsetVert(), 0) << what;
        const QImage shown = Shown();
        if (shown != FFirstShows[AIndex])
            ADD_FAILURE() << what << ": the picture is not drawn as on its first show ("
                          << SaveScreenshot(picture, QStringLiteral("picture-shown-again")).toStdString() << ")";
    }

    // Runs AStep once on the next modal dialog; the watch ends with the
    // timer returned, at the latest with the test.
    static std::unique_ptr<QTimer> OnModal(std::function<void(QWidget*)> AStep) {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(20);
        QTimer* raw = timer.get();
        QObject::connect(raw, &QTimer::timeout, raw, [raw, step = std::move(AStep)] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                raw->stop();
                step(modal);
            }
        });
        raw->start();
        return timer;
    }

    std::unique_ptr<TPlayerProgram> FProgram;
    std::vector<QImage> FFirstShows;
};

TEST_F(PictureShownAgain, IsDrawnFromItsTopAfterNextPreviousARestartAndAResume) {
    zel::test::TWindowExamPlan plan;
    for (const auto& question : kQuestions)
        plan.Questions.push_back({question.first, 5, -1, {}, 0, kPictureHeight});
    FProgram = ShownProgram();
    TZELManagerMainForm& main = FProgram->MainForm();
    const QString path = WriteFile(QStringLiteral("pictures.zel"), zel::test::WindowExamFile(plan));
    main.AddExamFiles({path});
    ASSERT_NO_FATAL_FAILURE(StartListedExam(main, path));
    TExamForm& exam = Exam();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&exam));
    QTest::qWait(30);

    // The first shows, nothing scrolled yet.
    const size_t count = std::size(kQuestions);
    for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(exam.VisibleFrame()->QuestionType(), kQuestions[i].first) << i;
        ASSERT_NE(Picture(), nullptr);
        ASSERT_GT(Picture()->VSuperScrollBar()->Max(), 0) << kQuestions[i].second;
        FFirstShows.push_back(Shown());
        if (i + 1 < count)
            ClickButton("NextButton");
    }
    for (size_t i = count - 1; i > 0; --i)
        ClickButton("PreviousButton");

    // Each scrolled, then Next and Previous; scrolled again and left by Next,
    // so that the next one shows after a scrolled picture.
    for (size_t i = 0; i < count; ++i) {
        const std::string what = kQuestions[i].second;
        ASSERT_NO_FATAL_FAILURE(Scroll(what));
        if (i + 1 < count) {
            ClickButton("NextButton");
            ASSERT_NO_FATAL_FAILURE(ExpectFirstShow(i + 1, "after a scrolled picture"));
            ClickButton("PreviousButton");
        } else {
            ClickButton("PreviousButton");
            ClickButton("NextButton");
        }
        ASSERT_NO_FATAL_FAILURE(ExpectFirstShow(i, "after Next and Previous"));
        ASSERT_NO_FATAL_FAILURE(Scroll(what));
        if (i + 1 < count)
            ClickButton("NextButton");
    }

    // Ended and started again in the same run: every view is left scrolled.
    ClickButton("EndButton");  // the box that asks is answered Yes
    ASSERT_TRUE(exam.ExamFinished());
    exam.close();
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(StartListedExam(main, path));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&exam));
    QTest::qWait(30);
    for (size_t i = 0; i < count; ++i) {
        ASSERT_NO_FATAL_FAILURE(ExpectFirstShow(i, "after a restart"));
        ASSERT_NO_FATAL_FAILURE(Scroll(kQuestions[i].second));
        if (i + 1 < count)
            ClickButton("NextButton");
    }

    // Saved at the first hot area, scrolled, and resumed from the history.
    ClickButton("PreviousButton");
    ASSERT_NO_FATAL_FAILURE(Scroll("hot area before saving"));
    ClickButton("SaveSessionButton");  // the box that asks is answered Yes
    QCoreApplication::processEvents();
    ASSERT_FALSE(exam.isVisible());
    bool resumed = false;
    std::unique_ptr<QTimer> againWatch;
    const auto historyWatch = OnModal([&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
        TFlatTabControl* tabs = history->FlatTabControl();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(1).center());
        TZELExamSessionList* sessions = history->ExamSessionsListView();
        ASSERT_EQ(sessions->ItemCount(), 1);
        QTest::mouseClick(sessions, Qt::LeftButton, {}, sessions->CellRect(1, sessions->FixedRows()).center());
        // The resumed exam runs before the history's button returns.
        QTimer::singleShot(0, &exam, [&] {
            resumed = exam.isVisible();
            if (!resumed)
                return;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&exam));
            QTest::qWait(30);
            ExpectFirstShow(2, "after Resume");
            // Saved again: back to the list (a window that came up on the
            // way would be closed, so that the test cannot hang on it).
            againWatch = OnModal([](QWidget* AAgain) { QTest::keyClick(AAgain, Qt::Key_Escape); });
            ClickButton("SaveSessionButton");
        });
        Click(history->findChild<QWidget*>(QStringLiteral("ResumeExamZELLabel")));
    });
    Click(main.findChild<TRectButton*>(QStringLiteral("HistoryButton")));
    QTest::qWait(100);
    EXPECT_TRUE(resumed);
    EXPECT_FALSE(exam.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace picture_shown_again_test
}  // namespace zel::player::test
