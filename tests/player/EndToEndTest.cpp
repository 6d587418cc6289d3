/*
 * Takes the player from a fresh start to a recorded result in one end-to-end test on the
 * TPlayerShellTest fixture. A helper answers whatever question frame is visible, either by
 * clicking or typing into its controls or by loading an encoded answer state into the frame. The
 * test then goes through the exam list, the mode dialog, all ten questions, the score report, the
 * return to the list and the history window, in that order. Each modal dialog is handled by a
 * callback registered with WhenModal before the call that opens it.
 */
#include "PlayerShellTestSupport.h"
#include "RightAnswers.h"

#include "model/BuildListAndReorderKind.h"
#include "model/HotAreaKind.h"
#include "model/PointAndShootKind.h"
#include "platform/SQLite.h"
#include "platform/Streams.h"
#include "player/HistoryFormUnit.h"
#include "views/controls/ZELHistoryList.h"
#include "player/PlayerProgram.h"
#include "player/StartExamFormUnit.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerExamList.h"
#include "session/ZELManagerOptions.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/DropAndConnectViewFrameUnit.h"
#include "views/SelectAndPlaceViewFrameUnit.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/HotAreaViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/PointAndShootViewFrameUnit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zel::player::test {
namespace {

using EndToEnd = TPlayerShellTest;

// Wraps the encoded bytes in a memory stream so the frame restores them through its own LoadState,
// as if a user had produced that state.
void LoadInto(TViewFrame* AFrame, const QByteArray& AState) {
    TMemoryStream state(AState);
    AFrame->LoadState(&state);
}

// Answers the question in front the way its kind is answered: choices
// clicked, a typed response, or the state a drag or a click leaves.
QString AnswerQuestion(TExamForm& AExam) {
    TViewFrame* frame = AExam.VisibleFrame();
    if (auto* choice = dynamic_cast<TMultipleChoiceViewFrame*>(frame)) {
        // Choice 0 is always clicked, and choice 2 is clicked as well only when ChoiceControl
        // returns a control for it.
        choice->ChoiceControl(0)->click();
        if (QAbstractButton* second = choice->ChoiceControl(2))
            second->click();
        return QStringLiteral("choice");
    }
    if (dynamic_cast<TFillInTheBlankViewFrame*>(frame)) {
        QLineEdit* edit = frame->findChild<QLineEdit*>();
        // An empty kind makes the test's EXPECT report this question by number.
        if (!edit)
            return QString();
        QTest::keyClicks(edit, QStringLiteral("DNS"));
        return QStringLiteral("blank");
    }
    if (dynamic_cast<THotAreaViewFrame*>(frame)) {
        // Only the second of the four areas is set in this answer.
        LoadInto(frame, THotAreaAnswer{{false, true, false, false}, true}.Encode());
        return QStringLiteral("hot area");
    }
    if (dynamic_cast<TPointAndShootViewFrame*>(frame)) {
        TPointAndShootAnswer aim;
        aim.X = 340;
        aim.Y = 100;
        aim.Activity = true;
        LoadInto(frame, aim.Encode());
        return QStringLiteral("point and shoot");
    }
    // The drag-and-drop kinds: the state the right drags leave.
    if (dynamic_cast<TSelectAndPlaceViewFrame*>(frame) || dynamic_cast<TDropAndConnectViewFrame*>(frame) ||
        (dynamic_cast<TCreateATreeViewFrame*>(frame) && frame->QuestionType() == qtCreateATree)) {
        // The current place's table item gives the stream position, so RightAnswerState builds the
        // answer from the question actually on screen.
        TQuestionTableItem* item = AExam.Core().QuestionTable().GetQuestionTableItem(AExam.CurrentPlace());
        std::unique_ptr<TQuestion> question = AExam.Core().Reader()->GetQuestion(item->StreamPos);
        LoadInto(frame, RightAnswerState(*question));
        // The label follows QuestionType: qtSelectAndPlace, then qtCreateATree, otherwise drop and
        // connect.
        return frame->QuestionType() == qtSelectAndPlace  ? QStringLiteral("select and place")
               : frame->QuestionType() == qtCreateATree ? QStringLiteral("create a tree")
                                                        : QStringLiteral("drop and connect");
    }
    // Create-a-tree frames whose type is not qtCreateATree reach this point. That is why the check
    // above also tests the type, and why this branch must stay after it.
    if (dynamic_cast<TCreateATreeViewFrame*>(frame)) {
        TBuildListState list;
        // Leaves the four items in order 0, 1, 2, 3, marked as the result of activity.
        list.List = {0, 1, 2, 3};
        list.WasActivity = true;
        LoadInto(frame, list.Encode());
        return QStringLiteral("build list");
    }
    return QString();
}

TEST_F(EndToEnd, ANewUserTakesTheSampleFromStartToTheScoreReport) {
    FBoxAnswer = IDYES;
    std::unique_ptr<TPlayerProgram> program = MakeProgram();
    TZELManagerMainForm& main = program->MainForm();
    TExamForm& exam = program->ExamForm();
    ShowAndSettle(main);

    // 1. The fresh player lists the sample.
    ASSERT_EQ(main.ExamList().Count(), 2);
    // The fresh list holds two entries, and entry 0 must be the sample. Selecting it and calling
    // UpdateActions lets StartExam act on it.
    TExamItem* sample = main.ExamList().GetExam(0);
    EXPECT_EQ(sample->FileName(), TZELManagerMainForm::SampleExamPath());
    sample->ListItem->SetSelected(true);
    main.UpdateActions();
    SaveScreenshot(&main, QStringLiteral("e2e_1_exam_list"));

    // 2. Start: the Exam Mode dialog, confirmed as it comes.
    bool modeDialog = false;
    // Registered before StartExam because the dialog is modal; clicking OK lets StartExam return
    // with the exam launched.
    WhenModal([&](QWidget* AModal) {
        auto* dialog = qobject_cast<TStartExamForm*>(AModal);
        ASSERT_NE(dialog, nullptr) << AModal->metaObject()->className();
        modeDialog = true;
        SaveScreenshot(dialog, QStringLiteral("e2e_2_exam_mode"));
        dialog->OkButton()->click();
    });
    main.StartExam();
    ASSERT_TRUE(modeDialog);
    ASSERT_TRUE(main.ExamIsLaunched());
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(exam.isVisible());
    // Ten places, matching the ten kinds expected after the loop.
    ASSERT_EQ(exam.PlaceCount(), 10);

    // 3. Every question answered, one after the other.
    QStringList kinds;
    for (int place = 0; place < exam.PlaceCount(); ++place) {
        // Pending events are processed so the frame for this place is shown before it is
        // inspected.
        QCoreApplication::processEvents();
        ASSERT_EQ(exam.CurrentPlace(), place);
        const QString kind = AnswerQuestion(exam);
        EXPECT_FALSE(kind.isEmpty()) << "question " << place + 1;
        kinds << kind;
        SaveScreenshot(&exam, QStringLiteral("e2e_3_question_%1").arg(place + 1));
        // No step past the last place, so End is called while the exam still sits on question ten.
        if (place + 1 < exam.PlaceCount())
            exam.NextItem();
    }
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("choice"), QStringLiteral("choice"), QStringLiteral("blank"),
                                  QStringLiteral("choice"), QStringLiteral("build list"), QStringLiteral("hot area"),
                                  QStringLiteral("point and shoot"), QStringLiteral("select and place"),
                                  QStringLiteral("drop and connect"), QStringLiteral("create a tree")}));

    // 4. End: the score report shows and the result is recorded.
    exam.End();
    QCoreApplication::processEvents();
    EXPECT_TRUE(exam.ExamFinished());
    EXPECT_EQ(exam.ViewState(), vsScoreReport);
    SaveScreenshot(&exam, QStringLiteral("e2e_4_score_report"));
    // One finished exam must leave exactly one row in history_items.
    TSQLiteTable records = FServices->Database()->GetTable(QStringLiteral("SELECT count(*) FROM history_items"));
    EXPECT_EQ(records.FieldAsInteger(0), 1);

    // 5. Closing the exam window brings the list back.
    exam.close();
    // Processing events lets the close take effect before the visibility of both windows is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(exam.isVisible());
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.ExamIsLaunched());
    SaveScreenshot(&main, QStringLiteral("e2e_5_back_to_the_list"));

    // 6. The history window lists the record.
    int listed = -1;
    // The same pattern as the mode dialog: the item count is read, then reject closes the window.
    WhenModal([&](QWidget* AModal) {
        auto* history = qobject_cast<THistoryForm*>(AModal);
        ASSERT_NE(history, nullptr) << AModal->metaObject()->className();
        listed = history->HistoryListView()->ItemCount();
        SaveScreenshot(history, QStringLiteral("e2e_6_history"));
        history->reject();
    });
    main.ShowHistoryForm();
    EXPECT_EQ(listed, 1);
}

}  // namespace
}  // namespace zel::player::test
