/*
 * Tests of the start-exam dialog. Each test builds an exam file from a plan, opens the dialog on
 * it through Open, then drives its widgets and accept() and checks the boxes shown and the launch
 * options written. Open links the dialog to the fixture's options, launch options, exam item and
 * incorrect-questions table before ConfigureDialog reads the file. AddIncorrect fills that table
 * for the dialog's exam and must run after Open. The tests cover the validation order, refused
 * question sets, the name length cap, the incorrect-count label, stored choices and a locked
 * timer.
 */
#include "PlayerTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "model/ZELReader.h"
#include "player/StartExamFormUnit.h"
#include "session/IncorrectQuestionsSQLiteTable.h"

using namespace zel;
using namespace zel::test;

namespace start_exam_form_test {

// The bytes, stream and reader stay members alongside the dialog because tests call
// ConfigureDialog on the same reader again after Open.
class StartExamFormTest : public ExamWindowTest {
protected:
    // The reader must scan the file before ConfigureDialog can fill the dialog from it; a failed
    // scan ends Open before any dialog exists.
    void Open(const TWindowExamPlan& APlan) {
        FFileBytes = WindowExamFile(APlan);
        FStream = std::make_unique<TMemoryStream>(FFileBytes);
        FReader = std::make_unique<TZELReader>(FStream.get());
        ASSERT_TRUE(FReader->Scan());
        // The links are set before ConfigureDialog because it reads the options and the stored
        // choices of FItem, as the locked-timer and stored-choices tests show.
        FDialog = std::make_unique<TStartExamForm>();
        FDialog->ManagerOptionsLink = FOptions.get();
        FDialog->ExamLaunchOptions = &FLaunch;
        FDialog->ExamItem = &FItem;
        FDialog->IncorrectQuestionsSQLiteTableLink = FHistory->IncorrectQuestionsSQLiteTable();
        FDialog->ExamMD5 = QStringLiteral("0123456789abcdef0123456789abcdef");
        FDialog->Localize();
        FDialog->ConfigureDialog(*FReader);
    }
    // Adds a session's incorrect flags to the exam's counters.
    void AddIncorrect(const std::vector<qint32>& AFlags) {
        // Uses FDialog, so it must follow Open; the counters are keyed by the dialog's ExamMD5,
        // which lets the dialog's threshold label count them.
        TIncorrectQuestionsSQLiteTable* counters = FHistory->IncorrectQuestionsSQLiteTable();
        counters->ExamMD5 = FDialog->ExamMD5;
        TMemoryStream flags;
        for (qint32 flag : AFlags)
            flags.Write(&flag, 4);
        // Each flag is written as a 4-byte value, one per question, and the stream is rewound so
        // InsertToDataBase reads from the first flag.
        flags.SetPosition(0);
        counters->InsertToDataBase(flags);
    }

    QByteArray FFileBytes;
    std::unique_ptr<TMemoryStream> FStream;
    std::unique_ptr<TZELReader> FReader;
    TZELExamLaunchOptions FLaunch;
    TExamItem FItem{QStringLiteral("Networks"), QStringLiteral("/exams/networks.zel")};
    std::unique_ptr<TStartExamForm> FDialog;
};

TWindowExamPlan SectionedExam() {
    TWindowExamPlan plan;
    plan.Sections = {QStringLiteral("Routing"), QStringLiteral("Security")};
    // The last number of each entry is the question's section: two in Routing (1), one in Security
    // (2) and one with -1 in no section, four in all.
    plan.Questions = {{0, 5, 1}, {0, 5, 1}, {8, 3, 2}, {0, 2, -1}};
    return plan;
}

}  // namespace start_exam_form_test
using namespace start_exam_form_test;

TEST_F(StartExamFormTest, EachInvalidEntryGivesItsMessageInOrder) {
    Open(SectionedExam());
    FOptions->ResetCandidateName = false;
    FDialog->CandidateNameEdit()->setText(QStringLiteral("   "));
    FDialog->TimerOnCheckBox()->setChecked(true);
    FDialog->TimeLimitEdit()->setText(QStringLiteral("0"));
    FDialog->ChooseMode(TQuestionSetMode::emSelectedSection);

    // A time limit of 0 is refused first, even though the name is blank and no section is checked.
    FDialog->accept();
    FDialog->TimeLimitEdit()->setText(QStringLiteral("9a"));
    FDialog->accept();
    // " 90 " passes the timer check, so the blank name is reported next.
    FDialog->TimeLimitEdit()->setText(QStringLiteral(" 90 "));
    FDialog->accept();  // the name next
    FDialog->CandidateNameEdit()->setText(QStringLiteral("  Ann  "));
    FDialog->accept();  // no section checked
    QStringList texts = BoxTexts();
    // One box is shown for each refused accept, and the result stays 0 throughout.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], English("TIMER_LIMIT_ERROR"));
    EXPECT_EQ(texts[1], English("TIMER_LIMIT_ERROR"));
    EXPECT_EQ(texts[2], English("PLEASE_SPECIFY_CANDIDATE_NAME"));
    EXPECT_EQ(texts[3], English("PLEASE_SELECT_SECTION"));
    EXPECT_EQ(FDialog->result(), 0);

    // A checked section makes it through: both option objects are written,
    // the name trimmed, the exam mode standard.
    FDialog->SectionListBox()->item(1)->setCheckState(Qt::Checked);
    // Row 1 is the second section, which is stored as section number 2.
    FDialog->accept();
    EXPECT_EQ(FDialog->result(), int(QDialog::Accepted));
    for (const TZELExamLaunchOptions* options : {&FLaunch, &FItem.ZELExamLaunchOptions()}) {
        EXPECT_EQ(options->CandidateName, QStringLiteral("Ann"));
        EXPECT_EQ(options->QuestionSetMode, TQuestionSetMode::emSelectedSection);
        EXPECT_EQ(options->SelectedSections, QList<int>{2});
        EXPECT_TRUE(options->TimerOn);
        EXPECT_EQ(options->TimeLimitMin, 90);
        EXPECT_EQ(options->ExamMode, TExamMode::emStandard);
    }
}

TEST_F(StartExamFormTest, SectionsWithoutQuestionsAndTheIncorrectChoiceAreRefused) {
    // A section with no question of its own.
    TWindowExamPlan plan;
    plan.Sections = {QStringLiteral("Routing"), QStringLiteral("Empty")};
    plan.Questions = {{0, 5, 1}, {0, 5, 1}};
    Open(plan);
    FDialog->CandidateNameEdit()->setText(QStringLiteral("Ann"));
    FDialog->ChooseMode(TQuestionSetMode::emSelectedSection);
    FDialog->SectionListBox()->item(1)->setCheckState(Qt::Checked);
    // Checking row 1, the section with no questions, gives the exam-mode message. Incorrect-only
    // with no counters stored then finds no questions.
    FDialog->accept();
    FDialog->ChooseMode(TQuestionSetMode::emIncorrectOnly);
    FDialog->IncorrectOnlyEdit()->setValue(1);
    FDialog->accept();
    ASSERT_EQ(ViewBoxes().Requests.size(), 2u);
    EXPECT_EQ(ViewBoxes().Requests[0].Text, English("EMPTY_EXAM_MODE_SET"));
    EXPECT_EQ(ViewBoxes().Requests[0].Caption, English("EXAM_MODE_TITLE"));
    EXPECT_EQ(ViewBoxes().Requests[1].Text, English("SELECTED_PARAM_NOT_INCLUDE_QUESTIONS"));
    // The second box takes the player's caption, not the exam-mode title.
    EXPECT_EQ(ViewBoxes().Requests[1].Caption, QStringLiteral("ZEL Player"));
    EXPECT_NE(FDialog->result(), int(QDialog::Accepted));
}

TEST_F(StartExamFormTest, ANameOfNineteenCharactersCannotBeTyped) {
    Open(SectionedExam());
    FDialog->show();
    FDialog->CandidateNameEdit()->clear();
    QTest::keyClicks(FDialog->CandidateNameEdit(), QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
    // The edit is capped at 18 characters, so the 19th key adds nothing.
    EXPECT_EQ(FDialog->CandidateNameEdit()->text(), QStringLiteral("ABCDEFGHIJKLMNOPQR"));
}

TEST_F(StartExamFormTest, TheIncorrectThresholdCountFollowsTheCounters) {
    Open(SectionedExam());
    // Summed per question, the two sessions give 2, 0, 1 and 2 incorrect, so threshold 1 counts 3
    // questions, threshold 2 counts 2, and threshold 3 counts none.
    AddIncorrect({1, 0, 1, 1});
    AddIncorrect({1, 0, 0, 1});
    FDialog->IncorrectOnlyEdit()->setValue(1);
    EXPECT_EQ(FDialog->OrMoreTimesLabel()->text(), QStringLiteral("or more times (3 questions)"));
    FDialog->IncorrectOnlyEdit()->setValue(2);
    EXPECT_EQ(FDialog->OrMoreTimesLabel()->text(), QStringLiteral("or more times (2 questions)"));
    FDialog->IncorrectOnlyEdit()->setValue(3);
    EXPECT_EQ(FDialog->OrMoreTimesLabel()->text(), QStringLiteral("or more times (0 questions)"));

    FDialog->CandidateNameEdit()->setText(QStringLiteral("Ann"));
    FDialog->ChooseMode(TQuestionSetMode::emIncorrectOnly);
    FDialog->IncorrectOnlyEdit()->setValue(2);
    FDialog->accept();
    // Threshold 2 has two questions behind it, so incorrect-only mode is accepted.
    EXPECT_EQ(FDialog->result(), int(QDialog::Accepted));
    EXPECT_EQ(FLaunch.QuestionSetMode, TQuestionSetMode::emIncorrectOnly);
    EXPECT_EQ(FLaunch.IncorrectCount, 2);
}

TEST_F(StartExamFormTest, FilledFromTheFileAndTheStoredChoices) {
    Open(SectionedExam());
    // Sections with counts, then the questions without a section.
    ASSERT_EQ(FDialog->SectionListBox()->count(), 3);
    // The rows list the sections in order, each with its name, a tab and its question count, then
    // one row for the questions without a section.
    EXPECT_TRUE(FDialog->SectionListBox()->item(0)->text().startsWith(QStringLiteral("Routing\t2")));
    EXPECT_TRUE(FDialog->SectionListBox()->item(2)->text().startsWith(English("WITHOUT_SECTION")));
    EXPECT_EQ(FDialog->SelectedExamComboBox()->itemText(0), QStringLiteral("Exam 1"));
    // The count maximum and the range end both equal the file's question total, 4.
    EXPECT_EQ(FDialog->QuestionCountEdit()->maximum(), 4);
    EXPECT_EQ(FDialog->QuestionRange2Edit()->value(), 4);
    // Index 1 gives the letter B after the EXAM title.
    EXPECT_EQ(ExamBoxTitle(QString(), 1), English("EXAM") + QStringLiteral(" B"));

    // Stored choices come back when the dialog opens again.
    FItem.ExamLaunchOptionsIsLoaded = true;
    TZELExamLaunchOptions& stored = FItem.ZELExamLaunchOptions();
    stored.QuestionSetMode = TQuestionSetMode::emQuestionRange;
    stored.QuestionRangeFrom = 2;
    stored.QuestionRangeTo = 9;  // beyond the file: not taken
    stored.TimerOn = true;
    stored.TimeLimitMin = 45;
    stored.TrainingMode = true;
    stored.SelectedSections = {-1};
    // With ExamLaunchOptionsIsLoaded set, reconfiguring applies the stored choices. The range end
    // falls back to the file's 4, range mode enables the range edits and disables the count, and
    // -1 in SelectedSections checks the without-section row.
    FDialog->ConfigureDialog(*FReader);
    EXPECT_TRUE(FDialog->ModeRadio(TQuestionSetMode::emQuestionRange)->isChecked());
    EXPECT_EQ(FDialog->QuestionRange1Edit()->value(), 2);
    EXPECT_EQ(FDialog->QuestionRange2Edit()->value(), 4);
    EXPECT_TRUE(FDialog->QuestionRange1Edit()->isEnabled());
    EXPECT_FALSE(FDialog->QuestionCountEdit()->isEnabled());
    EXPECT_TRUE(FDialog->TimerOnCheckBox()->isChecked());
    EXPECT_EQ(FDialog->TimeLimitEdit()->text(), QStringLiteral("45"));
    EXPECT_TRUE(FDialog->TrainingModeCheckBox()->isChecked());
    EXPECT_EQ(FDialog->SectionListBox()->item(2)->checkState(), Qt::Checked);
}

TEST_F(StartExamFormTest, ATimerThatMayNotBeTurnedOffCannotBeChanged) {
    // This is set before Open because ConfigureDialog reads it; both timer controls come out
    // disabled.
    FOptions->DisableTurnOffTimer = true;
    Open(SectionedExam());
    EXPECT_FALSE(FDialog->TimerOnCheckBox()->isEnabled());
    EXPECT_FALSE(FDialog->TimeLimitEdit()->isEnabled());
}
