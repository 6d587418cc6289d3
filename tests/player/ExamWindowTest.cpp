/*
 * Google Test cases drive the exam window FForm, set up by the ExamWindowTest fixture, through
 * loading, answering, marking, reviewing, timing, pausing, ending, retaking and a damaged
 * question. Each test writes an exam file with ChoiceExamFile or WindowExamFile, starts it with
 * LoadExamFile or Start, then acts through the form's methods, actions and simulated clicks. It
 * checks the question table in FForm->Core(), the view state, and the message box requests that
 * ViewBoxes() records. Boxes are answered from ViewBoxes().Answers or by an answerer set with
 * SetMessageBoxAnswerer; a modal dialog is handled by the callback registered with OnNextModal
 * before the call that opens it. Timer tests stop the QTimer and call TimerTick themselves, so
 * outside pause mode each call counts as one second.
 */
#include "PlayerTestSupport.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <utility>

#include "player/StartExamFormUnit.h"
#include "player/ZELManagerFrameCollection.h"
#include "session/SessionScoring.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/controls/CheckboxEx.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ReviewListView.h"
#include "views/controls/ZELQuestionPanel.h"

using namespace zel;
using namespace zel::test;

namespace {

// Returns the text of the question panel's line edit named NumberField, or an empty string when
// there is none. A missing field then fails the comparison instead of dereferencing null.
QString PanelNumber(TExamForm& AForm) {
    auto* field = AForm.QuestionPanel()->findChild<QLineEdit*>(QStringLiteral("NumberField"));
    return field ? field->text() : QString();
}

}  // namespace

TEST_F(ExamWindowTest, AStandardExamStartsInFileOrderAtItsFirstQuestion) {
    FOptions->CandidateName = QStringLiteral("Ann");
    const QString path = WriteFile(ChoiceExamFile({5, 5, 3, 2}));
    // The exam is registered in the list and set as ExamItem before loading, so the form has an
    // item on which to store the launch choices checked at the end of the test.
    TExamItem* item = FExamList->AddExam(true, path, QStringLiteral("Networks"), QString(), true, false, false);
    FForm->ExamItem = item;
    bool dialogShown = false;
    // The handler is registered before the load so it is in place whenever the start dialog opens.
    // It checks that the selected-exam mode is preselected, then accepts with OK.
    OnNextModal([&](QWidget* ADialog) {
        auto* dialog = qobject_cast<TStartExamForm*>(ADialog);
        ASSERT_NE(dialog, nullptr);
        dialogShown = true;
        EXPECT_TRUE(dialog->ModeRadio(TQuestionSetMode::emSelectedExam)->isChecked());
        dialog->OkButton()->click();
    });
    ASSERT_TRUE(FForm->LoadExamFile(path));
    FForm->show();
    EXPECT_TRUE(dialogShown);
    const TQuestionTableItemCollection& table = FForm->Core().QuestionTable();
    ASSERT_EQ(table.Count(), 4);
    const int points[] = {5, 5, 3, 2};
    // In file order, order index i has RealQuestionNumber i and the points given to ChoiceExamFile
    // as its Complexity; for example, order 2 has Complexity 3.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table.GetQuestionTableUsingOrder(i)->Complexity, points[i]);
        EXPECT_EQ(table.GetQuestionTableUsingOrder(i)->RealQuestionNumber, i);
    }
    EXPECT_EQ(FForm->ViewState(), vsQuestion);
    EXPECT_EQ(PanelNumber(*FForm), QStringLiteral("1"));
    // The count line begins "of 4" and names the first question as Q1.
    EXPECT_EQ(FForm->QuestionPanel()->CountLineText().left(4), QStringLiteral("of 4"));
    EXPECT_TRUE(FForm->QuestionPanel()->CountLineText().contains(QStringLiteral("Q1")));
    EXPECT_NE(dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame()), nullptr);
    EXPECT_TRUE(FForm->VisibleFrame()->isVisible());
    // The choices are stored in the exam list.
    EXPECT_TRUE(item->ExamLaunchOptionsIsLoaded);
    EXPECT_EQ(item->ZELExamLaunchOptions().CandidateName, QStringLiteral("Ann"));
}

TEST_F(ExamWindowTest, LoadFailuresSayWhyAndLeaveTheWindowEmpty) {
    int dialogs = 0;
    // Every modal dialog is counted and rejected. The count must stay 0, so no failing file ever
    // reaches the exam-mode dialog.
    OnNextModal([&](QWidget* ADialog) {
        ++dialogs;
        if (auto* dialog = qobject_cast<QDialog*>(ADialog))
            dialog->reject();
    });
    struct TCase {
        QString File;
        QString Message;
    };
    const QString empty = WriteFile(WindowExamFile({}), QStringLiteral("empty.zel"));
    const QString missing = FDir.filePath(QStringLiteral("gone.zel"));
    const QString foreign = WriteFile(QByteArray("This is a letter, not an exam.\n").repeated(20), QStringLiteral("letter.zel"));
    const QString held = WriteFile(ChoiceExamFile({5}), QStringLiteral("held.zel"));
    // Opening the file read-write with exclusive sharing holds it for the whole test, so the load
    // fails with ADD_EXAM_ERROR.
    TFileStream designer(held, fmOpenReadWrite | fmShareExclusive);
    // A listed exam replaced by a named pipe: refused, not waited on.
    const QString pipe = FDir.filePath(QStringLiteral("pipe.zel"));
    // On POSIX, opening a FIFO for reading blocks until a writer appears, so the load has to
    // refuse it by its file type before any read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const std::vector<TCase> cases = {
        {empty, English("EXAM_FILE_CONTAIN_NO_ONE_QUESTION")},
        {missing, English("FILE_NOT_FOUND_MESSAGE").replace(QStringLiteral("%s"), missing)},
        {foreign, English("INVALID_FILE_FORMAT")},
        {held, English("ADD_EXAM_ERROR")},
        {pipe, English("FILE_NOT_REGULAR_MESSAGE").replace(QStringLiteral("%s"), pipe)},
    };
    for (const TCase& c : cases) {
        // Clearing the requests for each case makes the size check below count only the box raised
        // for this file.
        ViewBoxes().Requests.clear();
        EXPECT_FALSE(FForm->LoadExamFile(c.File)) << c.File.toStdString();
        // Lets any queued box be shown before the requests are counted.
        QApplication::processEvents();
        ASSERT_EQ(ViewBoxes().Requests.size(), 1u) << c.File.toStdString();
        EXPECT_EQ(ViewBoxes().Requests[0].Text, c.Message);
        EXPECT_EQ(FForm->ViewState(), vsEmpty);
        // A failed load keeps no reader, so no file stays open.
        EXPECT_EQ(FForm->Core().Reader(), nullptr);
    }
    EXPECT_EQ(dialogs, 0);
    QApplication::processEvents();
}

TEST_F(ExamWindowTest, CancellingTheExamModeDialogLeavesTheStoredChoices) {
    const QString path = WriteFile(ChoiceExamFile({5, 5}));
    TExamItem* item = FExamList->AddExam(true, path, QStringLiteral("Networks"), QString(), true, false, false);
    FForm->ExamItem = item;
    // Rejecting the mode dialog cancels the start.
    OnNextModal([](QWidget* ADialog) { qobject_cast<QDialog*>(ADialog)->reject(); });
    EXPECT_FALSE(FForm->LoadExamFile(path));
    // After the cancel, the launch choices are not written to the exam item.
    EXPECT_FALSE(item->ExamLaunchOptionsIsLoaded);
    EXPECT_EQ(FForm->ViewState(), vsEmpty);
}

TEST_F(ExamWindowTest, AnswersMarksAndTheMarkedReview) {
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 3, 2, 4})));
    // In ChoiceExamFile, choice 0 is the right one, so order 0 scores its full 5 points.
    ChooseAnswer(0);  // A: right
    FForm->NextItem();
    EXPECT_EQ(FForm->CurrentPlace(), 1);
    // Both ways of marking are exercised: a click on the check box here, and SetMarked on place 3
    // below.
    QTest::mouseClick(FForm->MarkCheckBox(), Qt::LeftButton);
    EXPECT_TRUE(FForm->MarkCheckBox()->Checked());
    ChooseAnswer(1);  // B: wrong
    FForm->NextItem();
    // Place 2 is passed without an answer, which leaves it Incomplete.
    FForm->NextItem();
    FForm->SetMarked(true);
    FForm->NextItem();
    EXPECT_EQ(FForm->CurrentPlace(), 4);

    const TQuestionTableItemCollection& table = FForm->Core().QuestionTable();
    EXPECT_EQ(table.GetQuestionTableUsingOrder(0)->UserScore, 5);
    EXPECT_EQ(table.GetQuestionTableUsingOrder(0)->ReviewString, QStringLiteral("A"));
    EXPECT_EQ(table.GetQuestionTableUsingOrder(1)->UserScore, 0);
    EXPECT_EQ(table.GetQuestionTableUsingOrder(1)->ReviewString, QStringLiteral("B"));
    EXPECT_TRUE(table.GetQuestionTableUsingOrder(1)->Marked);
    EXPECT_TRUE(table.GetQuestionTableUsingOrder(3)->Marked);
    EXPECT_TRUE(table.GetQuestionTableUsingOrder(2)->Incomplete);
    EXPECT_EQ(FForm->MarkedCount(), 2);
    // The first entry of the review menu shows the marked count in parentheses, here " (2)".
    EXPECT_EQ(FForm->ReviewPopupMenu()->actions()[0]->text(), English("acReviewMarked") + QStringLiteral(" (2)"));

    // The marked review walks the two marked questions and stops there.
    FForm->Action(QStringLiteral("acReviewMarked"))->trigger();
    EXPECT_EQ(FForm->PlaceCount(), 2);
    EXPECT_EQ(FForm->PlaceItem(FForm->CurrentPlace()), table.GetQuestionTableUsingOrder(1));
    // Its answer came back into the view.
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->GetChoiceChecked(1));
    FForm->NextItem();
    EXPECT_EQ(FForm->PlaceItem(FForm->CurrentPlace()), table.GetQuestionTableUsingOrder(3));
    // At the last marked place Next is disabled. Calling NextItem anyway leaves CurrentPlace at 1,
    // the second of the two places.
    EXPECT_FALSE(FForm->Action(QStringLiteral("acNextItem"))->isEnabled());
    FForm->NextItem();
    EXPECT_EQ(FForm->CurrentPlace(), 1);

    // Reviewing all restores the five places and starts again at place 0.
    FForm->Action(QStringLiteral("acReviewAll"))->trigger();
    EXPECT_EQ(FForm->PlaceCount(), 5);
    EXPECT_EQ(FForm->CurrentPlace(), 0);
}

// A click on a review row always brings that question, also a row clicked
// before and left with Next; the highlight follows the question shown, and
// after a resume it stands on the resumed question.
TEST_F(ExamWindowTest, TheReviewListBringsTheRowClickedAndHighlightsTheQuestionShown) {
    FOptions->EnablePreviousAndReviewButtons = true;
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 5, 5, 5})));
    TReviewListView* list = FForm->ReviewListView();
    auto* showList = FForm->findChild<TRectButton*>(QStringLiteral("ShowListCheckButton"));
    auto* next = FForm->findChild<TRectButton*>(QStringLiteral("NextButton"));
    ASSERT_NE(showList, nullptr);
    ASSERT_NE(next, nullptr);
    // The list may start hidden; a click on the show button brings it up.
    if (!list->isVisible())
        QTest::mouseClick(showList, Qt::LeftButton, {}, showList->rect().center());
    ASSERT_TRUE(list->isVisible());
    auto clickRow = [&](int ARow) {
        // Rows are 1-based. Row 3 is the third question, place 2, and shown() adds 1 to the place
        // so both numbers in the pair match.
        QTest::mouseClick(list, Qt::LeftButton, {}, list->CellRect(1, ARow).center());
        QApplication::processEvents();
    };
    auto shown = [&] { return std::pair{FForm->CurrentPlace() + 1, list->Row()}; };
    clickRow(3);
    EXPECT_EQ(shown(), std::pair(3, 3));
    // Next is clicked on the button itself, not called as a method, so the list's highlight must
    // follow a move the list did not start.
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    EXPECT_EQ(shown(), std::pair(4, 4));
    clickRow(3);
    EXPECT_EQ(shown(), std::pair(3, 3)) << "the row clicked again brings its question";
    FForm->NextItem();
    FForm->NextItem();
    EXPECT_EQ(shown(), std::pair(5, 5));
    clickRow(5);
    EXPECT_EQ(shown(), std::pair(5, 5));

    // Saved at the fourth question and resumed: row 4 is highlighted, and
    // row 1 is a click away.
    FForm->PreviousItem();
    ChooseAnswer(2);
    // The queued Yes confirms the save box.
    ViewBoxes().Answers = {IDYES};
    FForm->SaveSession();
    ASSERT_EQ(FSessions->Count(), 1);
    TExamSession* session = FSessions->GetExamSession(0);
    // The full record of the saved session is what ResumeExam reads to rebuild the question table
    // and the place.
    std::unique_ptr<TMemoryStream> record = FSessions->FullExamInfo(session);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(FForm->ResumeExam(session, *record));
    FForm->show();
    QApplication::processEvents();
    if (!list->isVisible())
        QTest::mouseClick(showList, Qt::LeftButton, {}, showList->rect().center());
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(shown(), std::pair(4, 4));
    // List items are indexed from 0, so item 3 is row 4.
    EXPECT_TRUE(list->GetZELListItem(3)->Selected);
    EXPECT_FALSE(list->GetZELListItem(0)->Selected);
    clickRow(1);
    EXPECT_EQ(shown(), std::pair(1, 1));
}

TEST_F(ExamWindowTest, TrainingModeShowsTheAnswerBeforeMovingOn) {
    TZELExamLaunchOptions launch;
    launch.TrainingMode = true;
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 5}), launch));
    // A wrong choice: the first Next stays on place 0 and reveals the answer, and only the second
    // Next moves on.
    ChooseAnswer(2);  // wrong
    FForm->NextItem();
    EXPECT_EQ(FForm->CurrentPlace(), 0);
    EXPECT_TRUE(FForm->VisibleFrame()->AnswerIsVisible());
    FForm->NextItem();
    EXPECT_EQ(FForm->CurrentPlace(), 1);
    // A right answer moves on at once.
    ChooseAnswer(0);
    FForm->NextItem();
    EXPECT_EQ(FForm->CurrentPlace(), 2);

    // Without the show-answer option the move is immediate.
    FOptions->EnableShowAnswerButton = false;
    FForm->PreviousItem();
    ChooseAnswer(3);
    FForm->NextItem();
    EXPECT_EQ(FForm->CurrentPlace(), 2);
}

TEST_F(ExamWindowTest, WithoutPreviousAndReviewAnUnansweredNextAsksAndNoStays) {
    FOptions->EnablePreviousAndReviewButtons = false;
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 5})));
    EXPECT_FALSE(FForm->Button(QStringLiteral("PreviousButton"))->isVisible());
    EXPECT_FALSE(FForm->ReviewPanel()->isVisible());
    // No answer is queued, so the box returns No.
    FForm->NextItem();  // answered No (the default answer)
    ASSERT_EQ(ViewBoxes().Requests.size(), 1u);
    EXPECT_EQ(ViewBoxes().Requests[0].Text, English("CANNOT_RETURN_TO_PREVIOUS_MESSAGE"));
    // MB_DEFBUTTON2 makes the second button, No, the default.
    EXPECT_EQ(ViewBoxes().Requests[0].Type & MB_DEFMASK, MB_DEFBUTTON2);
    EXPECT_EQ(FForm->CurrentPlace(), 0);
    ViewBoxes().Answers.push_back(IDYES);
    FForm->NextItem();
    EXPECT_EQ(FForm->CurrentPlace(), 1);
    // An answered question goes on without asking.
    ChooseAnswer(0);
    FForm->NextItem();
    EXPECT_EQ(FForm->CurrentPlace(), 2);
    // Only the two boxes from the unanswered question were raised; the answered one added none.
    EXPECT_EQ(ViewBoxes().Requests.size(), 2u);
}

// A 4-minute limit is 240 s. After 59 ticks 181 s remain, shown as 00:03:01 in gray; the 60th tick
// reaches 180 s, shown as 00:03:00 in red.
TEST_F(ExamWindowTest, TheCountdownTurnsRedAtThreeMinutesAndExpires) {
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 4;
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5}), launch));
    EXPECT_TRUE(FForm->Timer()->isActive());
    EXPECT_EQ(FForm->TimerText(), QStringLiteral("00:04:00"));
    FForm->Timer()->stop();  // the test gives the ticks
    for (int i = 0; i < 59; ++i)
        FForm->TimerTick();
    EXPECT_EQ(FForm->TimerText(), QStringLiteral("00:03:01"));
    EXPECT_EQ(FForm->TimerColor(), QColor(0x4E, 0x4E, 0x4E));  // 5131854
    FForm->TimerTick();
    EXPECT_EQ(FForm->TimerText(), QStringLiteral("00:03:00"));
    EXPECT_EQ(FForm->TimerColor(), QColor(Qt::red));
    // Reaching three minutes changes only the colour and raises no box.
    EXPECT_TRUE(ViewBoxes().Requests.empty());
}

// A 1-minute limit is 60 s. The 59th tick raises nothing, and the 60th expires the exam.
TEST_F(ExamWindowTest, AOneMinuteLimitEndsOnTheSixtiethTickWithTheReport) {
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 1;
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5}), launch));
    FForm->Timer()->stop();
    ChooseAnswer(0);
    for (int i = 0; i < 59; ++i)
        FForm->TimerTick();
    EXPECT_TRUE(ViewBoxes().Requests.empty());
    FForm->TimerTick();
    ASSERT_EQ(ViewBoxes().Requests.size(), 1u);
    EXPECT_EQ(ViewBoxes().Requests[0].Text, English("EXAM_TIME_EXPIRED_MESSAGE"));
    EXPECT_EQ(FForm->ViewState(), vsScoreReport);
    EXPECT_TRUE(FForm->ScoreReport()->Widget()->isVisible());
    EXPECT_FALSE(FForm->Timer()->isActive());
    // The answer in front when the time ran out counts.
    ASSERT_NE(FForm->Core().HistoryItem, nullptr);
    // One right answer out of 5 + 5 points gives 500. The score is kept in thousandths of the full
    // points.
    EXPECT_EQ(FForm->Core().HistoryItem->CandidateScore, 500);
    EXPECT_EQ(FForm->Core().HistoryItem->ElapsedSec, 60);
}

TEST_F(ExamWindowTest, PauseBlinksAndResumesFromTheValueShown) {
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 10;
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5}), launch));
    FForm->Timer()->stop();
    for (int i = 0; i < 5; ++i)
        FForm->TimerTick();
    EXPECT_EQ(FForm->TimerText(), QStringLiteral("00:09:55"));
    QStringList shown;
    int interval = 0;
    // The answerer runs while the pause box is open, so its ticks show how the timer behaves in
    // pause mode.
    SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
        EXPECT_EQ(ARequest.Text, English("EXAM_PAUSED_MESSAGE"));
        EXPECT_TRUE(FForm->NowInPauseMode());
        interval = FForm->Timer()->interval();
        for (int i = 0; i < 4; ++i) {
            FForm->TimerTick();
            shown << FForm->TimerText();
        }
        return IDOK;
    });
    FForm->Pause();
    // In pause mode the timer ticks every 500 ms and each tick toggles the text between empty and
    // the frozen value, which makes it blink.
    EXPECT_EQ(interval, 500);
    EXPECT_EQ(shown, (QStringList{QString(), QStringLiteral("00:09:55"), QString(), QStringLiteral("00:09:55")}));
    EXPECT_FALSE(FForm->NowInPauseMode());
    EXPECT_EQ(FForm->Timer()->interval(), 1000);
    EXPECT_EQ(FForm->TimerText(), QStringLiteral("00:09:55"));
    // The ticks during pause took no time: the countdown resumes from 00:09:55 and the next tick
    // gives 00:09:54.
    FForm->TimerTick();
    EXPECT_EQ(FForm->TimerText(), QStringLiteral("00:09:54"));
}

TEST_F(ExamWindowTest, PauseWithTheTimerOffDoesNothing) {
    ASSERT_TRUE(Start(ChoiceExamFile({5})));
    int boxes = 0;
    // The comma operator counts the box and then returns IDOK.
    SetMessageBoxAnswerer([&](const TMessageBoxRequest&) { return ++boxes, IDOK; });
    FForm->Pause();
    EXPECT_EQ(boxes, 0);
    EXPECT_FALSE(FForm->NowInPauseMode());
    EXPECT_FALSE(FForm->Timer()->isActive());
}

TEST_F(ExamWindowTest, EndAsksByCompletenessThenRecordsAndOffersRetakes) {
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 3, 2})));
    ChooseAnswer(0);
    FForm->NextItem();
    ChooseAnswer(1);
    FForm->SetMarked(true);
    FForm->NextItem();
    ChooseAnswer(0);
    // Only three of the four questions are answered, so the incomplete-exam text is shown. The
    // default No keeps the question view.
    FForm->End();  // answered No
    ASSERT_EQ(ViewBoxes().Requests.size(), 1u);
    EXPECT_EQ(ViewBoxes().Requests[0].Text, English("END_EXAM_INCOMPLETE_MESSAGE"));
    EXPECT_EQ(FForm->ViewState(), vsQuestion);
    FForm->NextItem();
    ChooseAnswer(2);
    ViewBoxes().Answers.push_back(IDYES);
    FForm->End();
    ASSERT_EQ(ViewBoxes().Requests.size(), 2u);
    EXPECT_EQ(ViewBoxes().Requests[1].Text, English("END_EXAM_MESSAGE"));
    EXPECT_EQ(FForm->ViewState(), vsScoreReport);
    EXPECT_TRUE(FForm->ExamFinished());

    // 5 + 0 + 3 + 0 of 15 points.
    TZELHistoryItem* record = FForm->Core().HistoryItem;
    ASSERT_NE(record, nullptr);
    // 5 + 0 + 3 + 0 = 8 of 15 points; 8 / 15 × 1000 gives 533.
    EXPECT_EQ(record->CandidateScore, 533);
    EXPECT_TRUE(record->FromDB);
    EXPECT_EQ(record->IncorrectCount, 2);
    EXPECT_EQ(record->MarkedCount, 1);
    // Each retake entry carries its count: places 1 and 3 are wrong, place 1 is marked, and
    // nothing is left unanswered.
    EXPECT_EQ(FForm->Action(QStringLiteral("acTakeIncorrectOnly"))->text(), QStringLiteral("&Incorrect questions (2)"));
    EXPECT_EQ(FForm->Action(QStringLiteral("acTakeMarkedOnly"))->text(), QStringLiteral("&Marked questions (1)"));
    EXPECT_EQ(FForm->Action(QStringLiteral("acTakeIncompleteOnly"))->text(),
              QStringLiteral("&Incomplete questions (0)"));
    EXPECT_EQ(FForm->Action(QStringLiteral("acEnd"))->text(), English("EXIT_BUTTON_CAPTION"));
    EXPECT_TRUE(FForm->Button(QStringLiteral("RetakePopupButton"))->isVisible());

    // Reviewing the finished session shows the answers and changes nothing.
    FForm->ViewAnswersOfFinished();
    EXPECT_EQ(FForm->ViewState(), vsQuestion);
    EXPECT_TRUE(FForm->VisibleFrame()->AnswerIsVisible());
    // While finished answers are reviewed, the mark box is disabled, so the record cannot change.
    EXPECT_FALSE(FForm->MarkCheckBox()->isEnabled());

    // The retake of the incorrect questions asks them again, unanswered.
    ASSERT_TRUE(FForm->Retake(TRetakeKind::rkIncorrect));
    EXPECT_FALSE(FForm->ExamFinished());
    EXPECT_EQ(FForm->Core().QuestionTable().Count(), 2);
    EXPECT_EQ(FForm->ViewState(), vsQuestion);
    // The retake table holds only the two incorrect questions, and both start unanswered.
    EXPECT_EQ(FForm->IncompleteCount(), 2);
}

TEST_F(ExamWindowTest, ADamagedQuestionSaysSoAndTheSessionGoesOn) {
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 5})));
    ChooseAnswer(0);
    // The second question's record points nowhere a question starts.
    TQuestionTableItem* second = FForm->Core().QuestionTable().GetQuestionTableUsingOrder(1);
    // The real position is kept and restored at the end, so the item points to its record again.
    const qint64 position = second->StreamPos;
    // Offset 3 lies inside the file's start, not at a question's start, so reading the question
    // there fails.
    second->StreamPos = 3;
    FForm->NextItem();
    ASSERT_EQ(ViewBoxes().Requests.size(), 1u);
    // The message numbers the question from 1, so place 1 is "Question 2".
    EXPECT_TRUE(ViewBoxes().Requests[0].Text.startsWith(QStringLiteral("Question 2 cannot be shown")));
    EXPECT_EQ(FForm->CurrentPlace(), 1);
    // No frame is shown for the broken place, yet CurrentPlace still moves to it.
    EXPECT_EQ(FForm->VisibleFrame(), nullptr);
    // The first answer is kept, and the broken place stores nothing.
    const TQuestionTableItemCollection& table = FForm->Core().QuestionTable();
    EXPECT_EQ(table.GetQuestionTableUsingOrder(0)->ReviewString, QStringLiteral("A"));
    FForm->NextItem();
    EXPECT_EQ(FForm->CurrentPlace(), 2);
    // Leaving the broken place stores no review string for it.
    EXPECT_TRUE(second->ReviewString.isEmpty());
    ChooseAnswer(0);
    // Two steps back, through the broken place, reach place 0. Its frame must show the saved
    // choice A, and leaving place 2 must have saved that answer.
    FForm->PreviousItem();
    FForm->PreviousItem();
    EXPECT_EQ(table.GetQuestionTableUsingOrder(2)->ReviewString, QStringLiteral("A"));
    auto* frame = dynamic_cast<TMultipleChoiceViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->GetChoiceChecked(0));
    second->StreamPos = position;
}
