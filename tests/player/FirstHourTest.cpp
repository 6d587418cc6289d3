#include "PlayerTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "services/base/MessageBoxes.h"
#include "views/controls/CheckboxEx.h"
#include "views/controls/PlayerMessageBox.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELLabels.h"
#include <QMenu>
#include <QPointer>
#include <QTimer>

using namespace zel;
using namespace zel::test;

// The exam window opens on a blank: the candidate types the answer at once,
// without first clicking into the box. The keys do not go to the question
// number above it.
TEST_F(ExamWindowTest, TheFirstQuestionsBlankTakesTheKeysAsTheWindowOpens) {
    TWindowExamPlan plan;
    plan.Questions = {{qtFillInTheBlank, 3}, {qtSingleChoice, 5}};
    const TZELExamLaunchOptions launch;
    TZELExamLaunchOptions options = launch;
    options.CandidateName = QStringLiteral("Ann");
    ASSERT_TRUE(FForm->LoadExamFileFromCommandLine(WriteFile(WindowExamFile(plan)), options));
    FForm->showMaximized();
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    QTest::qWait(100);
    auto* frame = dynamic_cast<TFillInTheBlankViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, frame->UserResponseEdit()) << (focus ? focus->metaObject()->className() : "none");
    QTest::keyClicks(focus ? focus : FForm.get(), QStringLiteral("Paris"));
    EXPECT_EQ(frame->UserResponseEdit()->text(), QStringLiteral("Paris"));
}

namespace {

// Alt and a letter pressed as a person does, on whatever has the focus.
void PressAlt(QWidget* AWindow, Qt::Key AKey) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : AWindow, AKey, Qt::AltModifier);
    QTest::qWait(30);
}

QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("none");
}

}  // namespace

// English captions share accelerators: "Re&view" and "Sa&ve Session" in
// the bottom bar, "&Mark" and the list's "<< &Move". Such a key only moves
// the focus between the controls that share it; it never asks to save the
// session, opens the review menu or flips the mark in passing. A letter
// that one control owns still acts at once, and Space acts on the control
// the shared key reached.
TEST_F(ExamWindowTest, AnAcceleratorTwoControlsShareOnlyMovesTheFocus) {
    TWindowExamPlan plan;
    plan.Questions = {{qtSingleChoice, 5}, {qtBuildListAndReorder, 5}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    auto* mark = FForm->findChild<TCheckboxEx*>(QStringLiteral("MarkCheckBox"));
    auto* review = FForm->findChild<TPopupButton*>(QStringLiteral("ReviewPopupButton"));
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(review, nullptr);

    QStringList reached;
    for (int press = 0; press < 3; ++press) {
        PressAlt(FForm.get(), Qt::Key_V);
        reached << FocusName();
        EXPECT_FALSE(review->PopupMenu()->isVisible()) << press;
    }
    EXPECT_EQ(BoxTexts(), QStringList());
    EXPECT_TRUE(FForm->isVisible());
    EXPECT_TRUE(reached.contains(QStringLiteral("ReviewPopupButton"))) << reached.join(u',').toStdString();
    EXPECT_TRUE(reached.contains(QStringLiteral("SaveSessionButton"))) << reached.join(u',').toStdString();

    // On a choice question the mark's letter is its own.
    PressAlt(FForm.get(), Qt::Key_M);
    EXPECT_TRUE(mark->Checked());
    PressAlt(FForm.get(), Qt::Key_M);
    EXPECT_FALSE(mark->Checked());

    auto* next = FForm->findChild<TRectButton*>(QStringLiteral("NextButton"));
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    QTest::qWait(30);
    auto* list = dynamic_cast<TCreateATreeViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(list, nullptr);
    TCreateATreeAnswerFrame* answer = list->TreeFrame();
    QStringList reachedOnList;
    for (int press = 0; press < 3; ++press) {
        PressAlt(FForm.get(), Qt::Key_M);
        reachedOnList << FocusName();
        EXPECT_FALSE(mark->Checked()) << press;
    }
    EXPECT_FALSE(answer->WasActivity());
    EXPECT_TRUE(reachedOnList.contains(QStringLiteral("CreateATreeMoveButton"))) << reachedOnList.join(u',').toStdString();
    EXPECT_TRUE(reachedOnList.contains(QStringLiteral("MarkCheckBox"))) << reachedOnList.join(u',').toStdString();
    // Space on the Move button the key reached places the first choice.
    while (FocusName() != QStringLiteral("CreateATreeMoveButton"))
        PressAlt(FForm.get(), Qt::Key_M);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::qWait(30);
    EXPECT_TRUE(answer->WasActivity());
    EXPECT_FALSE(mark->Checked());
}

namespace {

// The player's own boxes, shown for real while it lives.
struct TRealBoxes {
    TRealBoxes() {
        SetMessageBoxAnswerer({});
        InstallPlayerMessageBoxes();
    }
    ~TRealBoxes() { SetMessageBoxPresenter({}); }
};

}  // namespace

// The candidate clicks End Exam, Pause or Save Session while typing an
// answer and thinks better of it: once the box is gone the keys go on into
// the answer box, not to the button that asked.
TEST_F(ExamWindowTest, AfterABoxTheCandidateRefusedTheKeysGoBackToTheAnswer) {
    TWindowExamPlan plan;
    plan.Questions = {{qtFillInTheBlank, 3}, {qtSingleChoice, 5}};
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 10;
    ASSERT_TRUE(Start(WindowExamFile(plan), launch));
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    TRealBoxes boxes;
    auto* frame = dynamic_cast<TFillInTheBlankViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    QLineEdit* edit = frame->UserResponseEdit();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    QTest::keyClicks(edit, QStringLiteral("Pa"));

    const struct {
        const char* Button;
        Qt::Key Answer;  // the key that closes the box without acting
        const char* Typed;
    } cases[] = {{"EndButton", Qt::Key_Escape, "r"}, {"PauseButton", Qt::Key_Return, "i"},
                 {"SaveSessionButton", Qt::Key_Escape, "s"}};
    QString expected = QStringLiteral("Pa");
    for (const auto& step : cases) {
        SCOPED_TRACE(step.Button);
        TRectButton* button = FForm->Button(QLatin1String(step.Button));
        ASSERT_NE(button, nullptr);
        bool asked = false;
        OnNextModal([&](QWidget* ADialog) {
            asked = true;
            (void)QTest::qWaitForWindowActive(ADialog);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : ADialog, step.Answer);
        });
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
        ASSERT_TRUE(asked);
        ASSERT_TRUE(FForm->isVisible());
        // The window system gives the window back the keyboard.
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, edit) << (focus ? focus->objectName().toStdString() : "none");
        QTest::keyClicks(focus ? focus : FForm.get(), QLatin1String(step.Typed));
        expected += QLatin1String(step.Typed);
        EXPECT_EQ(edit->text(), expected);
    }
    EXPECT_EQ(FForm->ViewState(), vsQuestion);
}

// The candidate has clicked End Exam (or Save Session) and sits over the
// box while the last seconds run out. The time-up box takes its place, the
// exam is scored once, and nothing is left asking about a session that is
// over: no second record, no session kept for later.
TEST_F(ExamWindowTest, TheTimeRunningOutWhileABoxAsksEndsTheExamOnce) {
    TWindowExamPlan plan;
    plan.Questions = {{qtSingleChoice, 5}, {qtSingleChoice, 5}};
    const QString file = WriteFile(WindowExamFile(plan));
    for (const char* buttonName : {"EndButton", "SaveSessionButton"}) {
        SCOPED_TRACE(buttonName);
        FForm = MakeForm();
        FForm->resize(1150, 675);
        TZELExamLaunchOptions launch;
        launch.CandidateName = QStringLiteral("Ann");
        launch.TimerOn = true;
        launch.TimeLimitMin = 1;
        ASSERT_TRUE(FForm->LoadExamFileFromCommandLine(file, launch));
        FForm->show();
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
        // The candidate has thought for 58 seconds.
        FForm->Core().ElapsedTimeSec = FForm->Core().TimeLimitSec - 2;
        const int recordsBefore = FHistory->HistoryItemCount();
        const int sessionsBefore = FSessions->Count();
        TRealBoxes boxes;

        QPointer<TZELMessageBoxForm> asking;
        QStringList timeUpTexts;
        bool staleYes = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<TZELMessageBoxForm*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (!asking) {
                asking = box;  // the candidate leaves it open
                return;
            }
            if (box == asking) {
                // Still asking once the time is up: the candidate, done
                // waiting, clicks its Yes.
                if (!timeUpTexts.isEmpty() && box->isVisible()) {
                    staleYes = true;
                    TRectButton* yes = box->Buttons().first();
                    QTest::mouseClick(yes, Qt::LeftButton, {}, yes->rect().center());
                }
                return;
            }
            QString text;
            for (TZELLabel* label : box->TextLabels())
                text += label->Caption();
            timeUpTexts << text;
            // Its OK, clicked.
            ASSERT_FALSE(box->Buttons().isEmpty());
            TRectButton* ok = box->Buttons().first();
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        });
        watch.start();
        TRectButton* button = FForm->Button(QLatin1String(buttonName));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QTest::qWait(200);
        watch.stop();

        ASSERT_EQ(timeUpTexts.size(), 1) << timeUpTexts.join(u'|').toStdString();
        EXPECT_TRUE(timeUpTexts.first().startsWith(English("EXAM_TIME_EXPIRED_MESSAGE").left(15)))
            << timeUpTexts.first().toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(staleYes) << "the box was still asking after the time ran out";
        EXPECT_TRUE(FForm->ExamFinished());
        EXPECT_EQ(FForm->ViewState(), vsScoreReport);
        EXPECT_EQ(FHistory->HistoryItemCount(), recordsBefore + 1);
        EXPECT_EQ(FSessions->Count(), sessionsBefore);
        FForm->close();
    }
}

// On the score report the candidate retakes the incorrect questions by keys
// alone (Alt+T, Space, the menu's first entry). The Retake button that had
// the keys goes with the report: the keys go to the first question then, so
// the Space that follows does not switch on Show Answer.
TEST_F(ExamWindowTest, ARetakeStartedByKeysGivesTheKeysToItsFirstQuestion) {
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5})));
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    ChooseAnswer(1);  // wrong
    ViewBoxes().Answers.push_back(IDYES);
    TRectButton* end = FForm->Button(QStringLiteral("EndButton"));
    QTest::mouseClick(end, Qt::LeftButton, {}, end->rect().center());
    QTest::qWait(30);
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);

    auto* retake = FForm->findChild<TPopupButton*>(QStringLiteral("RetakePopupButton"));
    ASSERT_NE(retake, nullptr);
    bool chosen = false;
    QTimer menuWatch;
    menuWatch.setInterval(5);
    QObject::connect(&menuWatch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || chosen)
            return;
        chosen = true;
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    menuWatch.start();
    PressAlt(FForm.get(), Qt::Key_T);
    ASSERT_EQ(FocusName(), QStringLiteral("RetakePopupButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::qWait(100);
    menuWatch.stop();
    ASSERT_TRUE(chosen);
    ASSERT_EQ(FForm->ViewState(), vsQuestion);
    EXPECT_EQ(FForm->Core().QuestionTable().Count(), 2);

    TViewFrame* frame = FForm->VisibleFrame();
    ASSERT_NE(frame, nullptr);
    // The window keeps the keyboard while its menu closes: the keys go to
    // its focus widget.
    QWidget* focus = FForm->focusWidget();
    EXPECT_TRUE(focus && frame->isAncestorOf(focus)) << (focus ? focus->objectName().toStdString() : "none");
    auto* showAnswer = FForm->findChild<TCheckButton*>(QStringLiteral("ShowAnswerCheckButton"));
    ASSERT_NE(showAnswer, nullptr);
    QTest::keyClick(focus ? focus : FForm.get(), Qt::Key_Space);
    QTest::qWait(30);
    EXPECT_FALSE(showAnswer->Checked());
    EXPECT_FALSE(frame->AnswerIsVisible());
}
