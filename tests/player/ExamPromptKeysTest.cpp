#include "PlayerTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "player/InstructionsFormUnit.h"
#include "services/base/MessageBoxes.h"
#include "support/TextDrags.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/PlayerMessageBox.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELLabels.h"

#include <ostream>
#include <string>

using namespace zel;
using namespace zel::test;

// Without Previous and Review, Next on an unanswered question asks before
// the question is left for good. Enter on that box keeps the question:
// the candidate who only meant to confirm loses nothing; Yes moves on.
TEST_F(ExamWindowTest, EnterOnTheCannotReturnQuestionStaysOnTheUnansweredQuestion) {
    FOptions->EnablePreviousAndReviewButtons = false;
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 5})));
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    TRealPlayerBoxes boxes;
    TRectButton* next = FForm->Button(QStringLiteral("NextButton"));
    ASSERT_NE(next, nullptr);

    QString text;
    QString focused;
    OnNextModal([&](QWidget* ADialog) {
        auto* box = qobject_cast<TZELMessageBoxForm*>(ADialog);
        ASSERT_NE(box, nullptr) << ADialog->metaObject()->className();
        (void)QTest::qWaitForWindowActive(box);
        for (TZELLabel* label : box->TextLabels())
            text += label->Caption() + QLatin1Char(' ');
        QWidget* widget = QApplication::focusWidget();
        ASSERT_NE(widget, nullptr);
        focused = widget->objectName();
        QTest::keyClick(widget, Qt::Key_Return);
    });
    QTest::keyClick(FForm.get(), Qt::Key_N, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(text.startsWith(English("CANNOT_RETURN_TO_PREVIOUS_MESSAGE").left(20))) << text.toStdString();
    EXPECT_EQ(focused, QStringLiteral("NoButton"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(FForm->CurrentPlace(), 0);
    EXPECT_EQ(FForm->ViewState(), vsQuestion);

    // The release of that Enter, wherever the window system puts it once the
    // box is gone, moves nothing and asks nothing.
    bool askedAgain = false;
    OnNextModal([&](QWidget* ADialog) {
        askedAgain = true;
        static_cast<QDialog*>(ADialog)->reject();
    });
    if (QWidget* widget = QApplication::focusWidget())
        QTest::keyRelease(widget, Qt::Key_Return);
    QTest::keyRelease(next, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(askedAgain);
    EXPECT_EQ(FForm->CurrentPlace(), 0);
    FWatches = std::make_unique<QObject>();  // that watch ends here

    // Still unanswered and still answerable.
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->ReviewString().isEmpty());
    EXPECT_FALSE(frame->ReadOnly());
    ASSERT_NE(frame->ChoiceControl(1), nullptr);
    EXPECT_TRUE(frame->ChoiceControl(1)->isEnabled());
    EXPECT_TRUE(FForm->Core().QuestionTable().GetQuestionTableUsingOrder(0)->Incomplete);

    // A second Alt+N, answered Yes, leaves it. (The window system hands the
    // focus back to the window once the box is gone.)
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    bool askedOnceMore = false;
    OnNextModal([&](QWidget* ADialog) {
        askedOnceMore = true;
        auto* box = qobject_cast<TZELMessageBoxForm*>(ADialog);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->Buttons().size(), 2);
        QTest::mouseClick(box->Buttons().first(), Qt::LeftButton, {}, QPoint(70, 15));
    });
    QTest::keyClick(FForm.get(), Qt::Key_N, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(askedOnceMore);
    EXPECT_EQ(FForm->CurrentPlace(), 1);
}

// A damaged question in an exam without Previous and Review: its error box
// closes with Enter and the session goes on; Next there asks as for any
// unanswered question (Enter keeps it, Yes leaves it), and the question
// after it is answered as usual. No key of a closing box does anything
// in the window.
TEST_F(ExamWindowTest, ADamagedQuestionWithoutReviewIsPassedByItsBoxesKeys) {
    FOptions->EnablePreviousAndReviewButtons = false;
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 5})));
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    TRealPlayerBoxes boxes;
    ChooseAnswer(0);
    TQuestionTableItem* second = FForm->Core().QuestionTable().GetQuestionTableUsingOrder(1);
    const qint64 position = second->StreamPos;
    second->StreamPos = 3;  // points nowhere a question starts

    // Each box of the sequence answered with a key on its focused button,
    // its caption noted.
    QStringList shown;
    auto answerWith = [&](Qt::Key AKey) {
        OnNextModal([&, AKey](QWidget* ADialog) {
            auto* box = qobject_cast<TZELMessageBoxForm*>(ADialog);
            ASSERT_NE(box, nullptr) << ADialog->metaObject()->className();
            (void)QTest::qWaitForWindowActive(box);
            shown << box->TextLabel()->Caption().left(20);
            QWidget* widget = QApplication::focusWidget();
            ASSERT_NE(widget, nullptr);
            QTest::keyClick(widget, AKey);
        });
    };
    auto altN = [&] {
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
        QTest::keyClick(FForm.get(), Qt::Key_N, Qt::AltModifier);
        QCoreApplication::processEvents();
        FWatches = std::make_unique<QObject>();
    };

    answerWith(Qt::Key_Return);
    altN();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Question 2 cannot"))) << shown[0].toStdString();
    EXPECT_EQ(FForm->CurrentPlace(), 1);
    EXPECT_EQ(FForm->ViewState(), vsQuestion);

    answerWith(Qt::Key_Return);
    altN();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(English("CANNOT_RETURN_TO_PREVIOUS_MESSAGE").startsWith(shown[1]));
    EXPECT_EQ(FForm->CurrentPlace(), 1) << "Enter keeps the question";

    answerWith(Qt::Key_Space);  // Space on the focused No keeps it too
    altN();
    EXPECT_EQ(FForm->CurrentPlace(), 1);

    OnNextModal([&](QWidget* ADialog) {
        auto* box = qobject_cast<TZELMessageBoxForm*>(ADialog);
        ASSERT_NE(box, nullptr);
        // A mnemonic answers only in the active window: on a busy machine
        // the box may still be waiting for its activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(box));
        QTest::keyClick(box->Buttons().first(), Qt::Key_Y, Qt::AltModifier);
    });
    altN();
    EXPECT_EQ(FForm->CurrentPlace(), 2);
    ChooseAnswer(1);
    EXPECT_EQ(FForm->Core().QuestionTable().GetQuestionTableUsingOrder(0)->ReviewString, QStringLiteral("A"));
    EXPECT_FALSE(FForm->VisibleFrame()->ReviewString().isEmpty());
    EXPECT_TRUE(second->ReviewString.isEmpty());
    second->StreamPos = position;
}

// Next clicked on an unanswered fill-in-the-blank question and the
// question kept with No: the candidate types on, and the keys land in the
// answer box, not on the Next button the click left the focus on. The same
// when Next came by its accelerator from inside the box.
TEST_F(ExamWindowTest, NoOnTheCannotReturnQuestionGivesTheKeysBackToTheAnswer) {
    FOptions->EnablePreviousAndReviewButtons = false;
    TWindowExamPlan plan;
    plan.Questions = {{8, 5, -1}, {8, 5, -1}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    TRealPlayerBoxes boxes;
    TRectButton* next = FForm->Button(QStringLiteral("NextButton"));
    ASSERT_NE(next, nullptr);
    auto* frame = dynamic_cast<TFillInTheBlankViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    QLineEdit* box = frame->UserResponseEdit();

    const std::pair<const char*, std::function<void()>> ways[] = {
        {"clicked", [&] { QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center()); }},
        {"accelerator", [&] {
             box->setFocus();
             QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
         }},
    };
    for (const auto& [way, askNext] : ways) {
        SCOPED_TRACE(way);
        bool asked = false;
        OnNextModal([&](QWidget* ADialog) {
            auto* question = qobject_cast<TZELMessageBoxForm*>(ADialog);
            ASSERT_NE(question, nullptr) << ADialog->metaObject()->className();
            asked = true;
            ASSERT_EQ(question->Buttons().size(), 2);
            QTest::mouseClick(question->Buttons().last(), Qt::LeftButton, {}, QPoint(70, 15));  // No
        });
        askNext();
        QCoreApplication::processEvents();
        ASSERT_TRUE(asked);
        ASSERT_EQ(FForm->CurrentPlace(), 0);
        // The window system hands the window its activation back.
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
        QWidget* focused = QApplication::focusWidget();
        ASSERT_EQ(focused, box) << (focused ? focused->objectName().toStdString() : "none");
        QTest::keyClicks(focused, QStringLiteral("Par"));
        EXPECT_EQ(box->text(), QStringLiteral("Par"));
        EXPECT_FALSE(frame->ReviewString().isEmpty());
        // Taken back, for the next way round.
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focused, Qt::Key_Backspace);
        ASSERT_TRUE(frame->ReviewString().isEmpty());
        FWatches = std::make_unique<QObject>();
    }
}

namespace prompt_keys_test {

struct TTimeUpKey {
    const char* Name;
    Qt::Key Key;
};

void PrintTo(const TTimeUpKey& AKey, std::ostream* AOut) { *AOut << AKey.Name; }

class TimeUpOverTheInstructions : public ExamWindowTest, public ::testing::WithParamInterface<TTimeUpKey> {};

}  // namespace prompt_keys_test

using prompt_keys_test::TimeUpOverTheInstructions;
using prompt_keys_test::TTimeUpKey;

// The time runs out while the Instructions window is open: the box that
// says so takes the keyboard and its keys, Escape as Return, and ends the
// exam; nothing stays open.
TEST_P(TimeUpOverTheInstructions, TheBoxAnswersTheKey) {
    // A window manager's activation, as a person's desktop gives it.
    if (!OnDragPlatform())
        return RunInDesktopChild();
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 1;
    TWindowExamPlan plan;
    plan.Questions = {{8, 5, -1}};
    ASSERT_TRUE(Start(WindowExamFile(plan), launch));
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    TRealPlayerBoxes boxes;
    FForm->Timer()->stop();
    for (int i = 0; i < 59; ++i)
        FForm->TimerTick();

    bool instructionsShown = false;
    bool boxShown = false;
    bool closedByKey = false;
    QString keyWindow;
    OnNextModal([&](QWidget* AInstructions) {
        instructionsShown = qobject_cast<TInstructionsForm*>(AInstructions) != nullptr;
        (void)QTest::qWaitForWindowActive(AInstructions);
        // The last second runs out while the candidate reads.
        FForm->Timer()->start();
        auto* watch = new QTimer(FWatches.get());
        watch->setInterval(10);
        QObject::connect(watch, &QTimer::timeout, [&, watch] {
            auto* box = qobject_cast<TZELMessageBoxForm*>(QApplication::activeModalWidget());
            if (!box)
                return;
            watch->stop();
            boxShown = true;
            (void)QTest::qWaitForWindowActive(box);
            QTest::qWait(200);
            // The key goes where the keyboard's go.
            QWindow* focused = QGuiApplication::focusWindow();
            QWidget* focusWidget = QApplication::focusWidget();
            keyWindow = focusWidget ? focusWidget->window()->metaObject()->className() : QStringLiteral("none");
            if (focused)
                QTest::keyClick(focused, GetParam().Key);
            QTest::qWait(200);
            closedByKey = !box->isVisible();
            // Otherwise OK, so that the test goes on.
            if (!closedByKey)
                if (TRectButton* ok = box->findChild<TRectButton*>(QStringLiteral("OkButton")))
                    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        });
        watch->start();
    });
    TRectButton* instructions = FForm->Button(QStringLiteral("InstructionsButton"));
    ASSERT_NE(instructions, nullptr);
    ASSERT_TRUE(instructions->isVisible());
    QTest::mouseClick(instructions, Qt::LeftButton, {}, instructions->rect().center());
    QTest::qWait(50);
    ASSERT_TRUE(instructionsShown);
    ASSERT_TRUE(boxShown);
    EXPECT_TRUE(closedByKey) << "the key went to " << keyWindow.toStdString();
    EXPECT_EQ(keyWindow, QStringLiteral("zel::TZELMessageBoxForm"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(FForm->ViewState(), vsScoreReport);
}

INSTANTIATE_TEST_SUITE_P(Keys, TimeUpOverTheInstructions,
                         ::testing::Values(TTimeUpKey{"escape", Qt::Key_Escape}, TTimeUpKey{"return", Qt::Key_Return}),
                         [](const ::testing::TestParamInfo<TTimeUpKey>& AInfo) { return std::string(AInfo.param.Name); });

// Escape closes the Instructions window itself, wherever its focus is.
TEST_F(ExamWindowTest, EscapeClosesTheInstructions) {
    TWindowExamPlan plan;
    plan.Questions = {{8, 5, -1}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    TRectButton* instructions = FForm->Button(QStringLiteral("InstructionsButton"));
    ASSERT_NE(instructions, nullptr);
    for (const bool onText : {true, false}) {
        SCOPED_TRACE(onText ? "on the text" : "on the window");
        bool shown = false;
        bool closed = false;
        OnNextModal([&](QWidget* ADialog) {
            auto* form = qobject_cast<TInstructionsForm*>(ADialog);
            ASSERT_NE(form, nullptr);
            shown = true;
            // The window that has the keyboard: on a loaded machine the
            // exam window may still hold it for a moment after the show.
            QElapsedTimer waited;
            waited.start();
            while (QGuiApplication::focusWindow() != form->windowHandle() && waited.elapsed() < 5000)
                QTest::qWait(20);
            ASSERT_EQ(QGuiApplication::focusWindow(), form->windowHandle()) << "the window does not have the keyboard";
            if (onText)
                form->RichView()->setFocus();
            else
                form->setFocus();
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
            QTest::qWait(50);
            closed = !form->isVisible();
            if (!closed)
                form->reject();
        });
        QTest::mouseClick(instructions, Qt::LeftButton, {}, instructions->rect().center());
        ASSERT_TRUE(shown);
        EXPECT_TRUE(closed);
        FWatches = std::make_unique<QObject>();
    }
}
