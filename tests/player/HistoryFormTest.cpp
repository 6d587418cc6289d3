// The "Score History" window driven as a user drives it, on a database of
// three records and one saved session: the actions' states, the sort state
// kept in history_form, answers and retakes guarded by the exam file's CRC,
// resume, delete and clear with their questions, export, print and RTF.

#include "PlayerTestSupport.h"
#include "support/ProgramModuleMissing.h"
#include "support/ZelTest.h"
#include "support/views/ControlsTestSupport.h"

#include "model/CRC32Fast.h"
#include "model/ZELStream.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichRTF.h"
#include "player/HistoryFormUnit.h"
#include "player/PlayerPrintModule.h"
#include "player/ScoreReportFrameUnit.h"
#include "player/ScoreReportViewerFormUnit.h"
#include "services/base/LocalizationStore.h"
#include "session/ExamSessionsContainer.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerOptions.h"
#include "views/controls/ZELExamGrids.h"
#include "views/controls/ZELHistoryList.h"
#include "views/controls/ZELLabels.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace zel {
namespace {

using test::ViewBoxes;

// Returns an empty array both for an empty file and for one that cannot be opened, so the export
// test checks for non-empty contents before comparing two reads.
QByteArray ReadAll(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate matters when a test rewrites the exam file: the new bytes replace the old ones
// completely, with no tail left over. ASSERT_TRUE in a void helper leaves only this helper on
// failure, not the calling test.
void WriteAll(const QString& APath, const QByteArray& AData) {
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(AData);
}

// A session record as the exam window starts one: the exam file's name, its
// CRC-32, then the rest (here a marker the fake exam window checks).
QByteArray SessionRecord(const QString& AFileName, quint32 ACrc) {
    TMemoryStream stream;
    WriteStreamString(AFileName, stream);
    // The cast changes only the signedness, so the full 32-bit CRC goes into the record whatever
    // its top bit is.
    WriteStreamInteger(static_cast<qint32>(ACrc), stream);
    // The fake ViewAnswers reads exactly these four bytes back. That proves the form has already
    // consumed the name and the CRC when it hands the stream over.
    stream.Write("REST", 4);
    return stream.Bytes();
}

// Goes through a memory stream because CRC32OfStream reads a TStream. SetUp stores this value for
// the exam file, so the form's CRC check passes until a test rewrites that file.
quint32 CrcOf(const QByteArray& AData) {
    TMemoryStream stream;
    stream.SetBytes(AData);
    return CRC32OfStream(stream, 0);
}

// Each test gets a fresh temporary folder and database with three history records and one saved
// session. The window is built by OpenForm and owned in FForm.
class HistoryFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ViewBoxes() is shared by all tests, so the message boxes requested and the canned
        // answers left by an earlier test are dropped here.
        ViewBoxes().Requests.clear();
        ViewBoxes().Answers.clear();
        FExamFile = FDir.filePath(QStringLiteral("network.zel"));
        // The CRC of these exact bytes goes into the oldest record and into the session. Writing
        // any other bytes to the file later makes the form see it as changed.
        WriteAll(FExamFile, "exam file bytes, version one");
        FDatabase = std::make_unique<TSQLiteDatabase>(FDir.filePath(QStringLiteral("shared.db")));
        FHistory = std::make_unique<TZELHistoryManager>(FDatabase.get());
        // Oldest first: the reviewable record, one without a session
        // record, one whose exam file is gone.
        AddRecord(QDate(2024, 1, 10), QStringLiteral("Ann \"Al\" Lee"), 720, 2, 0, 1,
                  SessionRecord(FExamFile, CrcOf(ReadAll(FExamFile))));
        // The empty record makes AddRecord store the item with no stream at all. This is the row
        // whose Answers action stays disabled.
        AddRecord(QDate(2024, 2, 10), QStringLiteral("Bob"), 500, 0, 3, 0, {});
        // gone.zel is never written, so answering for this newest record must first ask where the
        // file is.
        AddRecord(QDate(2024, 3, 10), QStringLiteral("Cy"), 900, 0, 0, 0,
                  SessionRecord(FDir.filePath(QStringLiteral("gone.zel")), 1234));
        // The sessions share the history's database, so CountRows("exam_sessions") sees what the
        // form deletes.
        FSessions = std::make_unique<TExamSessionsContainer>(FDatabase.get());
        TExamSession* session = FSessions->NewExamSession();
        session->ExamName = QStringLiteral("Networking");
        session->CandidateName = QStringLiteral("Dee");
        session->ExamDate = session->ExamTime = QDateTime(QDate(2024, 4, 1), QTime(9, 30), Qt::UTC);
        // The session's stream holds the same name, CRC and marker layout as a history record. The
        // resume test sees position 0, so the form hands this stream over from its start.
        session->PercentComplete = 40;
        TMemoryStream record;
        record.SetBytes(SessionRecord(FExamFile, CrcOf(ReadAll(FExamFile))));
        FSessions->InsertToDataBase(session, record);
    }
    // The form holds raw pointers to the history, the sessions and the options. Resetting it here
    // drops the window before any of those can go.
    void TearDown() override { FForm.reset(); }

    // Every record gets the same exam name and a padded number, a pass mark of 700, and one
    // section of three questions. Only the date, candidate, score, the three counts and the stored
    // session record differ.
    void AddRecord(QDate ADate, const QString& ACandidate, int AScore, int AIncorrect, int AIncomplete, int AMarked,
                   const QByteArray& ARecord) {
        TZELHistoryItem* item = FHistory->NewHistoryItem();
        item->ExamName = QStringLiteral("Networking");
        // The spaces test trimming: the list shows "NB-101 Networking", and the Save As name ends
        // in "NB-101".
        item->ExamNumber = QStringLiteral("  NB-101 ");
        item->CandidateName = ACandidate;
        item->ExamDate = item->ExamTime = QDateTime(ADate, QTime(10, 0), Qt::UTC);
        item->PassingScore = 700;
        item->CandidateScore = AScore;
        // A score of 700 or more passes: 720 and 900 pass, 500 fails.
        item->Grade = AScore >= 700;
        item->IncorrectCount = AIncorrect;
        item->IncompleteCount = AIncomplete;
        item->MarkedCount = AMarked;
        // The single section is what the viewer later counts as one section of the report.
        TSectionHistoryItem* section = item->NewSectionHistoryItem();
        section->SectionTitle = QStringLiteral("Routing");
        section->QuestionCount = 3;
        section->PercentCorrect = 66;
        TMemoryStream stream;
        stream.SetBytes(ARecord);
        // With no bytes the item is inserted with a null stream rather than an empty one. The
        // Answers rule depends on the record having stored exam info.
        ASSERT_TRUE(item->InsertToDataBase(ARecord.isEmpty() ? nullptr : &stream));
    }

    // ABeforeShow runs on the made window just before it is shown.
    THistoryForm& OpenForm(const std::function<void(THistoryForm&)>& ABeforeShow = {}) {
        FForm = std::make_unique<THistoryForm>();
        FForm->HistoryManager = FHistory.get();
        FForm->ExamSessionsContainerLink = FSessions.get();
        FForm->ManagerOptionsLink = &FOptions;
        // The fake logs the candidate and file, then reads the four marker bytes. If the form had
        // not consumed the name and CRC first, the second logged entry would not be "REST".
        FForm->ExamCalls.ViewAnswers = [this](TZELHistoryItem* AItem, const QString& AFile, TStream& AStream) {
            Calls << QStringLiteral("answers %1 %2").arg(AItem->CandidateName, AFile);
            char rest[4];
            AStream.ReadBuffer(rest, 4);
            Calls << QString::fromLatin1(rest, 4);
            return true;
        };
        FForm->ExamCalls.TakeIncorrectOnly = [this](const QString& AFile, TStream&, TZELHistoryItem*) {
            Calls << QStringLiteral("incorrect ") + AFile;
            return true;
        };
        // The logged position shows where in the session stream the form starts the exam window.
        // ResumeAnswer lets a test make the exam window refuse the session.
        FForm->ExamCalls.ResumeExam = [this](TExamSession* ASession, TStream& AStream) {
            Calls << QStringLiteral("resume %1 at %2").arg(ASession->CandidateName).arg(AStream.Position());
            return ResumeAnswer;
        };
        // The flag tells the tests whether the form declared the exam window as opened from the
        // history before handing over.
        FForm->ExamCalls.SetOpenedFromHistory = [this](bool AValue) { OpenedFromHistory = AValue; };
        FForm->Localize();
        // LoadItems fills both grids from the history and the sessions. SetActiveTab(0) makes the
        // history grid the current one before the window appears.
        FForm->LoadItems();
        FForm->SetActiveTab(0);
        // The hook runs before the first show, so a test can move the window and watch its native
        // window before it is ever exposed.
        if (ABeforeShow)
            ABeforeShow(*FForm);
        FForm->show();
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a helper that
        // returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
        return *FForm;
    }

    // Clicks a row of a grid (0 = first data row) as the user does.
    void ClickRow(TZELDrawGrid* AGrid, int ARow, Qt::MouseButton AButton = Qt::LeftButton) {
        // Row 0 means the first data row, so the grid's fixed header rows are added first. The
        // click lands in the middle of column 1 of that row.
        const QRect cell = AGrid->CellRect(1, AGrid->FixedRows() + ARow);
        QTest::mouseClick(AGrid, AButton, {}, cell.center());
        // Lets queued events from the click run, so the selection and the action states are up to
        // date when the test checks them.
        QCoreApplication::processEvents();
    }
    // Reads the list item at a displayed row, so after a sort it follows the new order. The tests
    // take its first sub-item as the candidate name.
    QString RowCandidate(int ARow) const { return FForm->HistoryListView()->GetZELListItem(ARow)->SubItems.value(0); }
    // The table name is spliced into the SQL text; the tests pass only the fixed names
    // history_items and exam_sessions.
    int CountRows(const char* ATable) {
        return int(FDatabase->GetTable(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(ATable)))
                       .FieldAsInteger(0));
    }
    // Texts of every message box requested since the last clear, in the order they were asked.
    QStringList BoxTexts() const {
        QStringList texts;
        for (const TMessageBoxRequest& request : ViewBoxes().Requests)
            texts << request.Text;
        return texts;
    }

    // Declared first, so it is constructed before all other members and destroyed after them.
    test::TEnglishPackTexts FTexts;
    // Holds the exam file and the database; both go when the fixture ends.
    QTemporaryDir FDir;
    QString FExamFile;
    std::unique_ptr<TSQLiteDatabase> FDatabase;
    std::unique_ptr<TZELHistoryManager> FHistory;
    std::unique_ptr<TExamSessionsContainer> FSessions;
    TManagerOptions FOptions{nullptr};
    std::unique_ptr<THistoryForm> FForm;
    QStringList Calls;
    bool OpenedFromHistory = false;
    // By default the fake exam window accepts a session handed to it.
    bool ResumeAnswer = true;
};

// HistoryActionStates is tested here without any window. The inputs are: selection, stored exam
// info, history rows, the incorrect, incomplete and marked counts, print forbidden, delete
// forbidden, session selected, and session rows.
TEST(HistoryActionRules, EachActionFollowsItsRule) {
    // One row per situation; the columns are the fourteen actions.
    struct TCase {
        THistoryActionInput In;
        THistoryActionStates Out;
    };
    // Builds the input in declaration order so each case fits on one line.
    auto in = [](bool ASel, bool AInfo, int ARows, int AInc, int AIncomplete, int AMarked, bool ANoPrint,
                 bool ANoDelete, bool ASessionSel, int ASessionRows) {
        return THistoryActionInput{ASel, AInfo, ARows, AInc, AIncomplete, AMarked, ANoPrint, ANoDelete, ASessionSel,
                                   ASessionRows};
    };
    // The outputs follow the order of the checks below, from ScoreReport to DeleteSession. For
    // example, in the fourth case one incorrect answer enables only the incorrect retake. Zero
    // session rows turn off all three session actions. In the third case, DeleteSession and
    // ClearSessions stay on without a session selection, but ResumeExam does not.
    const TCase cases[] = {
        // Nothing anywhere.
        {in(false, false, 0, 0, 0, 0, false, false, false, 0),
         {false, false, false, false, false, false, false, false, false, false, false, false, false, false}},
        // A selected record with a session record and all three counts.
        {in(true, true, 3, 2, 1, 4, false, false, true, 1),
         {true, true, true, true, true, true, true, true, true, true, true, true, true, true}},
        // Without a session record no answers; zero counts no retakes.
        {in(true, false, 3, 0, 0, 0, false, false, false, 1),
         {true, false, true, false, false, false, true, true, true, true, true, false, true, true}},
        // The options that forbid printing and deleting.
        {in(true, true, 3, 1, 0, 0, true, true, false, 0),
         {true, true, true, true, false, false, false, true, true, false, false, false, false, false}},
        // Rows but no selection: export, clear and delete only.
        {in(false, false, 2, 0, 0, 0, false, false, false, 0),
         {false, false, false, false, false, false, false, false, true, true, true, false, false, false}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Names the index of the failing case in each message.
        SCOPED_TRACE(i);
        const THistoryActionStates s = HistoryActionStates(cases[i].In);
        const THistoryActionStates& e = cases[i].Out;
        EXPECT_EQ(s.ScoreReport, e.ScoreReport);
        EXPECT_EQ(s.Answers, e.Answers);
        EXPECT_EQ(s.Retake, e.Retake);
        EXPECT_EQ(s.TakeIncorrectOnly, e.TakeIncorrectOnly);
        EXPECT_EQ(s.TakeIncompleteOnly, e.TakeIncompleteOnly);
        EXPECT_EQ(s.TakeMarkedOnly, e.TakeMarkedOnly);
        EXPECT_EQ(s.Print, e.Print);
        EXPECT_EQ(s.SaveAs, e.SaveAs);
        EXPECT_EQ(s.Export, e.Export);
        EXPECT_EQ(s.ClearHistory, e.ClearHistory);
        EXPECT_EQ(s.DeleteHistoryItem, e.DeleteHistoryItem);
        EXPECT_EQ(s.ResumeExam, e.ResumeExam);
        EXPECT_EQ(s.ClearSessions, e.ClearSessions);
        EXPECT_EQ(s.DeleteSession, e.DeleteSession);
    }
}

TEST(ScoreReportFileNameTest, DropsQuotesSeparatorsAndTrimsTheNumber) {
    const struct {
        const char* Candidate;
        const char* Number;
        const char* Expected;
    } cases[] = {
        {"Ann \"Al\" Lee", "  NB-101 ", "Score Report Ann Al Lee NB-101"},
        {"Bob", "   ", "Score Report Bob"},
        {"../../etc/passwd", "", "Score Report ....etcpasswd"},
        {"a/b\\c:d*e?f<g>h|i", "X/1", "Score Report abcdefghi X1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScoreReportFileName(QStringLiteral("Score Report"), QString::fromUtf8(c.Candidate),
                                      QString::fromUtf8(c.Number)),
                  QString::fromUtf8(c.Expected));
    // A long name is cut to 150 characters before the number.
    EXPECT_EQ(ScoreReportFileName(QStringLiteral("P"), QString(200, QLatin1Char('n')), QStringLiteral("7")),
              QStringLiteral("P ") + QString(150, QLatin1Char('n')) + QStringLiteral(" 7"));
}

TEST_F(HistoryFormTest, ListsNewestFirstAndEnablesEachActionByItsRule) {
    THistoryForm& form = OpenForm();
    // Newest first: row 0 holds the newest record and row 2 the oldest, the one with a valid
    // session record.
    ASSERT_EQ(form.HistoryListView()->ItemCount(), 3);
    EXPECT_EQ(RowCandidate(0), QStringLiteral("Cy"));
    EXPECT_EQ(RowCandidate(2), QStringLiteral("Ann \"Al\" Lee"));
    EXPECT_EQ(form.HistoryListView()->GetZELListItem(0)->SubItems.value(1), QStringLiteral("NB-101 Networking"));
    // The first row is selected when the window shows.
    EXPECT_EQ(form.SelectedHistoryItem()->CandidateName, QStringLiteral("Cy"));

    // For each row, the expected state of Answers and of the three retakes, plus the incorrect
    // caption with its count. The oldest record has 2 incorrect and 1 marked. The middle one has 3
    // incomplete and no session record. The newest has a session record but zero counts.
    struct TRow {
        int Row;
        bool Answers, Incorrect, Incomplete, Marked;
        const char* IncorrectCaption;
    } rows[] = {{2, true, true, false, true, "&Incorrect questions (2)"},
                {1, false, false, true, false, "&Incorrect questions (0)"},
                {0, true, false, false, false, "&Incorrect questions (0)"}};
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Row);
        ClickRow(form.HistoryListView(), r.Row);
        EXPECT_TRUE(form.acScoreReport->isEnabled());
        // Answers is enabled for row 0 even though its exam file is gone. The file is only looked
        // for when the action runs.
        EXPECT_EQ(form.acAnswers->isEnabled(), r.Answers);
        EXPECT_TRUE(form.acRetake->isEnabled());
        EXPECT_EQ(form.acTakeIncorrectOnly->isEnabled(), r.Incorrect);
        EXPECT_EQ(form.acTakeIncompleteOnly->isEnabled(), r.Incomplete);
        EXPECT_EQ(form.acTakeMarkedOnly->isEnabled(), r.Marked);
        EXPECT_EQ(form.acTakeIncorrectOnly->text(), QString::fromUtf8(r.IncorrectCaption));
        // The popup menu's item has its own caption and carries the count too.
        EXPECT_TRUE(form.pmiTakeIncorrectOnly->text().startsWith(QStringLiteral("Retake &incorrect questions (")));
        EXPECT_TRUE(form.acPrint->isEnabled());
        EXPECT_TRUE(form.acSaveAs->isEnabled());
        EXPECT_TRUE(form.acExport->isEnabled());
        EXPECT_TRUE(form.acClearHistory->isEnabled());
        EXPECT_TRUE(form.acDeleteHistoryItem->isEnabled());
    }
    // The session actions are enabled while the history tab is the active one.
    EXPECT_TRUE(form.acResumeExam->isEnabled());
    EXPECT_TRUE(form.acClearSessions->isEnabled());
    EXPECT_TRUE(form.acDeleteSession->isEnabled());

    // The form reads the options through ManagerOptionsLink when it updates. Changing FOptions and
    // calling UpdateActions is enough, with no reopening. Save As stays on whatever the print
    // option says.
    FOptions.DisablePrintScoreReport = true;
    FOptions.DisableDeleteHistory = true;
    form.UpdateActions();
    EXPECT_FALSE(form.acPrint->isEnabled());
    EXPECT_FALSE(form.acClearHistory->isEnabled());
    EXPECT_FALSE(form.acDeleteHistoryItem->isEnabled());
    EXPECT_TRUE(form.acSaveAs->isEnabled());
}

TEST_F(HistoryFormTest, TheSortStateSurvivesClosingAndOpening) {
    THistoryForm& form = OpenForm();
    // Score column, clicked twice: descending.
    const QRect header = form.HistoryListView()->CellRect(3, 0);
    QTest::mouseClick(form.HistoryListView(), Qt::LeftButton, {}, header.center());
    QTest::mouseClick(form.HistoryListView(), Qt::LeftButton, {}, header.center());
    const int direction = form.HistoryListView()->GetCurrentSortDirection();
    EXPECT_EQ(form.HistoryListView()->OrderCol, 3);
    const QString first = RowCandidate(0);
    // Closing the window is what stores the sort state.
    form.reject();

    // The sort column and direction are kept in a single row with id 1 of history_form.
    TSQLiteTable stored = FDatabase->GetTable(QStringLiteral("SELECT history_sort_index, history_sort_dir FROM history_form WHERE id = 1"));
    EXPECT_EQ(stored.FieldAsInteger(0), 3);
    EXPECT_EQ(stored.FieldAsInteger(1), direction);

    // A new window is built from the same database. The same first row shows that the order was
    // restored, not only the header state.
    THistoryForm& again = OpenForm();
    EXPECT_EQ(again.HistoryListView()->OrderCol, 3);
    EXPECT_EQ(again.HistoryListView()->GetCurrentSortDirection(), direction);
    EXPECT_EQ(RowCandidate(0), first);
}

// The record the user picked is the one every command acts on: after each
// sort by a header, and after a look at its answers, when the window comes
// back with its rows read again; Save As then proposes that record's name.
TEST_F(HistoryFormTest, ThePickedRecordStaysSelectedThroughSortsAndAnswers) {
    THistoryForm& form = OpenForm();
    TZELHistoryList* grid = form.HistoryListView();
    const QString ann = QStringLiteral("Ann \"Al\" Lee");
    ClickRow(grid, 2);
    ASSERT_EQ(form.SelectedHistoryItem()->CandidateName, ann);
    // Converts the grid's current row into a data row index.
    auto shownRow = [&] { return grid->Row() - grid->FixedRows(); };
    // Collects each place the record is seen in; the check below needs at least two different
    // ones.
    QSet<int> places{shownRow()};
    // Score twice, then Candidate Name twice: Ann moves from row to row.
    for (const int column : {3, 3, 1, 1}) {
        SCOPED_TRACE(column);
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(column, 0).center());
        // Gives the form time to select the moved record again after the rows are reordered.
        QTest::qWait(20);
        ASSERT_NE(form.SelectedHistoryItem(), nullptr);
        EXPECT_EQ(form.SelectedHistoryItem()->CandidateName, ann);
        // Exactly one row stays selected, so no command could act on two records.
        EXPECT_EQ(grid->SelCount(), 1);
        EXPECT_EQ(RowCandidate(shownRow()), ann);
        places << shownRow();
    }
    // If every sort left the record on the same row, the loop would prove nothing.
    EXPECT_GT(places.size(), 1) << "the sorts moved the record";

    // Answers, by a click on its label; the exam window hides the history,
    // which comes back with its rows read again when the look ends.
    QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("AnswersZELLabel")), Qt::LeftButton);
    ASSERT_EQ(Calls.value(0), QStringLiteral("answers ") + ann + QLatin1Char(' ') + FExamFile);
    EXPECT_FALSE(form.isVisible());
    // Reads the rows again and shows the window, as the return from the exam does. The selection
    // must follow the record, not the row number.
    form.LoadItems();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(50);
    ASSERT_NE(form.SelectedHistoryItem(), nullptr);
    EXPECT_EQ(form.SelectedHistoryItem()->CandidateName, ann);
    EXPECT_EQ(RowCandidate(shownRow()), ann);

    QString proposed;
    // Replaces the save dialog, records the proposed name, and returns an empty name.
    form.OnSaveFileName = [&](const QString&, const QString&, const QString& AProposed, const QString&) {
        proposed = AProposed;
        return QString();
    };
    QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("SaveasZELLabel")), Qt::LeftButton);
    EXPECT_EQ(proposed, QStringLiteral("Score Report Ann Al Lee NB-101"));
}

TEST_F(HistoryFormTest, AnswersOpenOnlyAnUnchangedExamFile) {
    THistoryForm& form = OpenForm();
    ClickRow(form.HistoryListView(), 2);
    // Both checks pass: the file is where the record says, and its CRC matches. The fake logs the
    // call line, then the marker.
    form.acAnswers->trigger();
    EXPECT_EQ(Calls, (QStringList{QStringLiteral("answers Ann \"Al\" Lee ") + FExamFile, QStringLiteral("REST")}));
    // The form sets the flag and hides before the exam window would take over.
    EXPECT_TRUE(OpenedFromHistory);
    EXPECT_FALSE(form.isVisible());

    // Saved again after the exam: a warning, and nothing opens.
    form.show();
    Calls.clear();
    // Different bytes give a different CRC from the one stored in the record.
    WriteAll(FExamFile, "exam file bytes, version two");
    form.acAnswers->trigger();
    // Retaking the incorrect questions goes through the same CRC check. Each of the two actions
    // shows its own warning, and neither fake is called.
    form.acTakeIncorrectOnly->trigger();
    EXPECT_TRUE(Calls.isEmpty());
    const QString warning = QStringLiteral("File \"%1\" was changed since the examination.").arg(FExamFile);
    EXPECT_EQ(BoxTexts(), (QStringList{warning, warning}));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(HistoryFormTest, AMissingExamFileCanBeLocated) {
    THistoryForm& form = OpenForm();
    // Row 0 is the newest record, whose exam file is gone.
    ClickRow(form.HistoryListView(), 0);  // Cy: its exam file is gone
    const QString gone = FDir.filePath(QStringLiteral("gone.zel"));
    QStringList asked;
    // Replaces the open dialog and records its title.
    form.OnOpenFileName = [&](const QString& ATitle, const QString&) {
        asked << ATitle;
        return FExamFile;  // another file: its CRC differs from the stored one
    };
    // The No answer to the question means no dialog is shown and nothing opens.
    ViewBoxes().Answers = {IDNO};
    form.acAnswers->trigger();
    EXPECT_TRUE(asked.isEmpty());
    // The Yes answer opens the dialog. The chosen file's CRC then fails against the stored one,
    // which adds the changed-file warning after the second question.
    ViewBoxes().Answers = {IDYES};
    form.acAnswers->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Open Exam File")});
    const QString question = QStringLiteral("File %1 was not found. Do you want to find this file yourself?").arg(gone);
    EXPECT_EQ(BoxTexts(), (QStringList{question, question,
                                       QStringLiteral("File \"%1\" was changed since the examination.").arg(FExamFile)}));
    EXPECT_TRUE(Calls.isEmpty());
}

TEST_F(HistoryFormTest, ARecordWithoutASessionRecordCannotBeReviewed) {
    THistoryForm& form = OpenForm();
    ClickRow(form.HistoryListView(), 1);  // Bob
    // Row 1 has no stored exam info, so the rule keeps Answers off.
    EXPECT_FALSE(form.acAnswers->isEnabled());
    // Calling OpenStoredExam directly bypasses the disabled action. The form still refuses, with a
    // message box.
    form.OpenStoredExam(TStoredExamMode::seAnswers);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Unable to view answers.")});
}

// Answers on a record whose stored exam data are damaged: the box says the
// record's answers are damaged, asks for no file, opens nothing, and the
// record stays listed.
TEST_F(HistoryFormTest, ADamagedSessionRecordShowsAnErrorAndOpensNothing) {
    const QString damaged = QStringLiteral(
        "The stored answers of this history record are damaged and cannot be shown. The record itself is kept.");
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"cut short", QByteArray("\x7f\xff\xff\x7f", 4)},
        {"no file name", QByteArray("\xf3\x9a\x11\xc8\x05\x77\x19\xe0\x42\x8b", 10)},
        {"garbage for a name", QByteArray("\x04\x00\x00\x00\x9c\x1d\x03\x7e\x55\x61\x2a\x00", 12)},
        {"name without its checksum", QByteArray("\x0d\x00\x00\x00\xff\xff/x/exam.zel", 17)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The bytes go in as a bound parameter and are changed only in the database; the history
        // manager is not rebuilt.
        FDatabase->ExecSQL(
            QStringLiteral("UPDATE history_items SET full_exam_info = ? WHERE candidate_name = 'Ann \"Al\" Lee'"),
            {c.Bytes});
        THistoryForm& form = OpenForm();
        ClickRow(form.HistoryListView(), 2);
        // Clears the requests so the check covers only the answers click.
        ViewBoxes().Requests.clear();
        QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("AnswersZELLabel")), Qt::LeftButton);
        EXPECT_TRUE(Calls.isEmpty());
        EXPECT_EQ(BoxTexts(), QStringList{damaged});
        EXPECT_TRUE(form.isVisible());
        // The damaged record stays in the list, as the message promises.
        EXPECT_EQ(form.HistoryListView()->ItemCount(), 3);
    }
}

TEST_F(HistoryFormTest, ResumeHandsTheSavedSessionToTheExamWindow) {
    THistoryForm& form = OpenForm();
    // Tab 1 holds the sessions grid; its only row is the saved session.
    form.SetActiveTab(1);
    ClickRow(form.ExamSessionsListView(), 0);
    ResumeAnswer = false;
    form.acResumeExam->trigger();
    // The session stream reaches the fake at position 0.
    EXPECT_EQ(Calls, QStringList{QStringLiteral("resume Dee at 0")});
    // A refused resume leaves the flag unset and the window shown.
    EXPECT_TRUE(form.isVisible());  // refused: the window stays
    EXPECT_FALSE(OpenedFromHistory);
    ResumeAnswer = true;
    form.acResumeExam->trigger();
    // Once the exam window accepts, the form sets the flag and hides.
    EXPECT_TRUE(OpenedFromHistory);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(HistoryFormTest, DeleteAndClearAskFirstThenRemoveTheRows) {
    THistoryForm& form = OpenForm();
    // Row 1 is the middle record.
    ClickRow(form.HistoryListView(), 1);  // Bob
    // Answering No to the question leaves all three rows in place.
    ViewBoxes().Answers = {IDNO};
    form.acDeleteHistoryItem->trigger();
    EXPECT_EQ(CountRows("history_items"), 3);
    ViewBoxes().Answers = {IDYES};
    // The Delete key reaches the grid only in an active window with focus on the grid. Here it
    // deletes the row, as the action does.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.HistoryListView()->setFocus();
    QTest::keyClick(form.HistoryListView(), Qt::Key_Delete);
    EXPECT_EQ(CountRows("history_items"), 2);
    EXPECT_EQ(form.HistoryListView()->ItemCount(), 2);
    EXPECT_EQ(BoxTexts().value(0), QStringLiteral("Are you sure you want to remove this history item?"));

    ViewBoxes().Requests.clear();
    ViewBoxes().Answers = {IDYES};
    // Clearing the history asks exactly once, with the window's caption, then empties both the
    // table and the grid.
    form.acClearHistory->trigger();
    EXPECT_EQ(CountRows("history_items"), 0);
    EXPECT_EQ(form.HistoryListView()->ItemCount(), 0);
    ASSERT_EQ(ViewBoxes().Requests.size(), 1u);
    EXPECT_EQ(ViewBoxes().Requests[0].Caption, QStringLiteral("Score History"));
    // With no rows left, Export turns off.
    EXPECT_FALSE(form.acExport->isEnabled());

    form.SetActiveTab(1);
    ClickRow(form.ExamSessionsListView(), 0);
    // Answering No keeps the session. The Delete action then removes it once Yes is given.
    ViewBoxes().Answers = {IDNO};
    form.acClearSessions->trigger();
    EXPECT_EQ(CountRows("exam_sessions"), 1);
    ViewBoxes().Answers = {IDYES};
    form.acDeleteSession->trigger();
    EXPECT_EQ(CountRows("exam_sessions"), 0);
    EXPECT_EQ(form.ExamSessionsListView()->ItemCount(), 0);
    // With the session gone, Resume turns off.
    EXPECT_FALSE(form.acResumeExam->isEnabled());
}

TEST_F(HistoryFormTest, ExportWritesWhatTheHistoryExportWrites) {
    THistoryForm& form = OpenForm();
    // For each suffix the window's export and the manager's own export must write the same
    // non-empty file.
    for (const char* suffix : {"txt", "csv", "xml"}) {
        SCOPED_TRACE(suffix);
        const QString viaWindow = FDir.filePath(QStringLiteral("window.") + QLatin1String(suffix));
        const QString direct = FDir.filePath(QStringLiteral("direct.") + QLatin1String(suffix));
        QString proposed;
        form.OnSaveFileName = [&](const QString&, const QString&, const QString& AProposed, const QString&) {
            proposed = AProposed;
            return viaWindow;
        };
        form.acExport->trigger();
        ASSERT_TRUE(FHistory->ExportResults(direct));
        EXPECT_FALSE(ReadAll(viaWindow).isEmpty());
        EXPECT_EQ(ReadAll(viaWindow), ReadAll(direct));
        // The proposed name is the fixed prefix followed by today's date as yyyy_MM_dd.
        EXPECT_EQ(proposed, QStringLiteral("score_history_") + QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd")));
    }
}

TEST_F(HistoryFormTest, SaveAsWritesTheReportAsRtf) {
    THistoryForm& form = OpenForm();
    ClickRow(form.HistoryListView(), 2);
    const QString path = FDir.filePath(QStringLiteral("report.rtf"));
    QString proposed;
    // The filter uses "|" between the description and the pattern, and starts with the RTF entry.
    form.OnSaveFileName = [&](const QString&, const QString& AFilter, const QString& AProposed, const QString&) {
        proposed = AProposed;
        EXPECT_TRUE(AFilter.startsWith(QStringLiteral("Rich Text Format (*.rtf)|*.rtf")));
        return path;
    };
    form.acSaveAs->trigger();
    EXPECT_EQ(proposed, QStringLiteral("Score Report Ann Al Lee NB-101"));
    TRichDocument doc;
    TRVStyle style;
    // The written file is parsed back into a rich document, and its table items are counted.
    ReadRTF(ReadAll(path), doc, style);
    int tables = 0;
    for (const TRichItem& item : doc.Items)
        tables += item.Kind == rikTable ? 1 : 0;
    EXPECT_EQ(tables, 5);
    // The oldest record's score, 720, appears as "720/1000".
    EXPECT_TRUE(doc.PlainText().contains(QStringLiteral("720/1000")));
    // After saving, the viewer's frame holds no sections; the report is not kept loaded.
    EXPECT_EQ(form.ScoreReportViewerForm()->ScoreReportFrame()->SectionCount(), 0);
}

TEST_F(HistoryFormTest, PrintsToPdfAndReportsAPrinterThatFails) {
    THistoryForm& form = OpenForm();
    ClickRow(form.HistoryListView(), 2);
    const QString pdf = FDir.filePath(QStringLiteral("report.pdf"));
    // Replaces the print dialog. PDF output to a file lets printing run without a real printer.
    form.OnPrintDialog = [&](QPrinter& APrinter) {
        APrinter.setOutputFormat(QPrinter::PdfFormat);
        APrinter.setOutputFileName(pdf);
        return true;
    };
    form.acPrint->trigger();
    EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF"));
    // A successful print shows no message box.
    EXPECT_TRUE(ViewBoxes().Requests.empty());

    form.OnPrintDialog = [&](QPrinter& APrinter) {
        APrinter.setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the printer cannot write its output.
        APrinter.setOutputFileName(FDir.filePath(QStringLiteral("no/such/folder/report.pdf")));
        return true;
    };
    form.acPrint->trigger();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("There is no default print currently selected.")});
    // The failed print leaves the viewer empty and all three records in place.
    EXPECT_EQ(form.ScoreReportViewerForm()->ScoreReportFrame()->SectionCount(), 0);
    EXPECT_EQ(CountRows("history_items"), 3);
}

// Print in the history finds its printer the exam window's way: without a
// printer set up, a save dialog proposes a PDF named after the report (the
// print to a chosen file is PrintsToPdfAndReportsAPrinterThatFails).
// Escape there prints nothing and says nothing.
TEST_F(HistoryFormTest, WithoutAPrinterThePrintProposesAPdfNamedAfterTheReport) {
    // The save dialog appears only when no printer is set up, so the test is skipped otherwise.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up";
    THistoryForm& form = OpenForm();
    ClickRow(form.HistoryListView(), 2);
    QString proposed;
    bool saveDialog = false;
    // The click below blocks until the dialog closes, so a timer parented to the form looks for
    // the modal dialog from inside its loop.
    auto* poll = new QTimer(&form);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Records whether the modal is a save dialog and which file name it proposes, then presses
        // Escape to close it.
        saveDialog = dialog && dialog->acceptMode() == QFileDialog::AcceptSave;
        if (dialog)
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    poll->start();
    QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("PrintZELLabel")), Qt::LeftButton);
    EXPECT_TRUE(saveDialog);
    // The name is the exam column's text, a dash, the localized report title, then ".pdf".
    EXPECT_EQ(proposed, QStringLiteral("NB-101 Networking - ") + test::English("EXAMINATION_SCORE_REPORT") +
                            QStringLiteral(".pdf"));
    // After Escape, no message box follows.
    EXPECT_TRUE(ViewBoxes().Requests.empty());
    EXPECT_EQ(form.ScoreReportViewerForm()->ScoreReportFrame()->SectionCount(), 0);
}

namespace {

// A window system that tells the toolkit the screen's corner for a window as
// it first exposes it, as a window manager mapping the window may.
class TCornerReport : public QObject {
public:
    // Watches the QWindow, not the widget, because the expose event is delivered to the native
    // window.
    explicit TCornerReport(QWindow* AWindow) : FWindow(AWindow) { AWindow->installEventFilter(this); }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        // The isExposed check skips expose events sent when the window is not on screen. Removing
        // the filter first makes the move happen only once.
        if (AWatched == FWindow && AEvent->type() == QEvent::Expose && FWindow->isExposed()) {
            FWindow->removeEventFilter(this);
            FWindow->setPosition(0, 0);
        }
        // Returning false lets the window handle its own expose as usual.
        return false;
    }

private:
    QWindow* FWindow;
};

}  // namespace

// Print's save dialog (no printer set up) opens over the middle of the
// history window, even when the window system told the toolkit the screen's
// corner for the window as it showed it.
TEST_F(HistoryFormTest, PrintsSaveDialogOpensOverTheMiddleOfTheWindow) {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is set up";
    // The place the form is moved to before it is shown.
    const QPoint place(16, 50);
    std::unique_ptr<TCornerReport> corner;
    THistoryForm& form = OpenForm([&](THistoryForm& AForm) {
        AForm.move(place);
        (void)AForm.winId();  // the native window, to watch
        corner = std::make_unique<TCornerReport>(AForm.windowHandle());
    });
    // Lets the first expose run and, with it, the watcher's move to the corner.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QTest::qWait(50);
    ClickRow(form.HistoryListView(), 2);
    QRect dialogFrame;
    // The callback records the save dialog's frame and presses Escape to close it.
    test::OnNextModal(&form, [&](QWidget* ADialog) {
        if (qobject_cast<QFileDialog*>(ADialog))
            dialogFrame = ADialog->frameGeometry();
        QTest::keyClick(ADialog, Qt::Key_Escape);
    });
    QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("PrintZELLabel")), Qt::LeftButton);
    ASSERT_FALSE(dialogFrame.isEmpty()) << "no save dialog";
    // The window's rectangle is built from the place it was moved to and its frame size.
    const QRect window(place, form.frameGeometry().size());
    EXPECT_EQ(form.frameGeometry().topLeft(), place);
    // The dialog's centre must be within one pixel of the window's centre on each axis; the pixel
    // allows for halves rounding either way.
    EXPECT_LE(std::abs(dialogFrame.center().x() - window.center().x()), 1) << dialogFrame.x();
    EXPECT_LE(std::abs(dialogFrame.center().y() - window.center().y()), 1) << dialogFrame.y();
}

TEST_F(HistoryFormTest, WithoutThePrintModuleAPrintSaysSo) {
    THistoryForm& form = OpenForm();
    ClickRow(form.HistoryListView(), 2);
    bool asked = false;
    // Records whether the print dialog was ever asked for.
    form.OnPrintDialog = [&](QPrinter&) {
        asked = true;
        return false;
    };
    {
        // The module is missing only inside this block; the checks run after it ends.
        test::TProgramModuleMissing missing(PlayerPrintModule());
        form.acPrint->trigger();
    }
    // Without the module, no dialog is asked for; only the printer message appears.
    EXPECT_FALSE(asked);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("There is no default print currently selected.")});
    EXPECT_EQ(CountRows("history_items"), 3);
}

TEST_F(HistoryFormTest, TheScoreReportOpensInTheViewer) {
    THistoryForm& form = OpenForm();
    ClickRow(form.HistoryListView(), 2);
    int shownSections = -1;
    // The trigger below blocks in the viewer's modal loop, so this zero-delay callback runs inside
    // it. It records the shown section count, or -2 if the viewer is hidden, and then accepts.
    QTimer::singleShot(0, [&] {
        TScoreReportViewerForm* viewer = form.ScoreReportViewerForm();
        shownSections = viewer->isVisible() ? viewer->ScoreReportFrame()->SectionCount() : -2;
        // The viewer gets the oldest record's count of 2 incorrect answers.
        EXPECT_EQ(viewer->IncorrectCount, 2);
        viewer->accept();
    });
    form.acScoreReport->trigger();
    // One section, as AddRecord gives every record; after closing, the frame holds none.
    EXPECT_EQ(shownSections, 1);
    EXPECT_EQ(form.ScoreReportViewerForm()->ScoreReportFrame()->SectionCount(), 0);
}

TEST_F(HistoryFormTest, TheRetakeMenuOpensAboveItsLabelWhereverTheWindowStands) {
    THistoryForm& form = OpenForm();
    ClickRow(form.HistoryListView(), 2);
    TZELPopupLabel* label = form.RetakeZELLabel();
    QMenu* menu = form.RetakePopupMenu();
    // Three window places, close to the screen's left and top edges.
    for (const QPoint& place : {QPoint(0, 90), QPoint(7, 120), QPoint(16, 100)}) {
        SCOPED_TRACE(place.x());
        form.move(place);
        QCoreApplication::processEvents();
        // Opened by the press itself, by the Space key too.
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(menu->isVisible());
        const QPoint labelAt = label->mapToGlobal(QPoint(0, 0));
        // The menu's top-left sits above the label by three 20-pixel items plus 6. For example, a
        // label at (10, 200) gives a menu at (10, 134).
        EXPECT_EQ(menu->pos(), labelAt - QPoint(0, 3 * 20 + 6));
        EXPECT_EQ(menu->actionGeometry(menu->actions().at(0)).height(), 20);
        menu->hide();
        // The release after the menu is hidden must not open it again.
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(menu->isVisible()) << "the release opens nothing more";
        label->setFocus();
        // Space on the focused label opens the menu at the same spot.
        QTest::keyClick(label, Qt::Key_Space);
        ASSERT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->pos(), labelAt - QPoint(0, 3 * 20 + 6));
        menu->hide();
    }
}

// The window back from an exam may stand elsewhere than the toolkit last
// heard: the press's screen point says where the label really is.
TEST_F(HistoryFormTest, TheRetakeMenuFollowsThePressScreenPointNotAStaleWindowPlace) {
    THistoryForm& form = OpenForm();
    ClickRow(form.HistoryListView(), 2);
    TZELPopupLabel* label = form.RetakeZELLabel();
    const QPoint local(6, 4);
    // A screen point 137 by 59 pixels away from where the toolkit maps the label.
    const QPoint realLabelAt = label->mapToGlobal(QPoint(0, 0)) + QPoint(137, 59);
    // The press carries the local point and the real screen point. The menu position is derived
    // from the screen point minus the local point.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(realLabelAt + local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &press);
    QMenu* menu = form.RetakePopupMenu();
    ASSERT_TRUE(menu->isVisible());
    // 66 pixels above the real label place, not the mapped one.
    EXPECT_EQ(menu->pos(), realLabelAt - QPoint(0, 3 * 20 + 6));
    menu->hide();
}

TEST_F(HistoryFormTest, ARightClickSelectsTheRowAndOpensItsMenu) {
    THistoryForm& form = OpenForm();
    QWidget* grid = form.HistoryListView();
    // Grid row 2 counts the header row, so it is the middle record.
    const QPoint at = form.HistoryListView()->CellRect(1, 2).center();
    // A mouse context-menu event with local and global positions, sent to the grid as a right
    // click would send it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->mapToGlobal(at));
    QCoreApplication::sendEvent(grid, &event);
    EXPECT_EQ(form.SelectedHistoryItem()->CandidateName, QStringLiteral("Bob"));
    EXPECT_TRUE(form.HistoryPopupMenu()->isVisible());
    form.HistoryPopupMenu()->hide();
}

TEST_F(HistoryFormTest, ARecordWithDamagedSectionsStillListsAndShowsItsReport) {
    // Only the middle record's sections blob is replaced, with bytes that do not read as sections.
    FDatabase->ExecSQL(QStringLiteral("UPDATE history_items SET sections = ? WHERE candidate_name = 'Bob'"),
                       {QByteArray("\x05\x00\x00\x00\xff", 5)});
    // The history loads again from the database, as at start-up.
    FHistory = std::make_unique<TZELHistoryManager>(FDatabase.get());
    FHistory->LoadFromDataBase();
    ASSERT_EQ(BoxTexts().size(), 1u);  // the store says which records lost their sections
    THistoryForm& form = OpenForm();
    ASSERT_EQ(form.HistoryListView()->ItemCount(), 3);
    ClickRow(form.HistoryListView(), 1);
    EXPECT_EQ(form.SelectedHistoryItem()->CandidateName, QStringLiteral("Bob"));
    // The record is kept with zero sections rather than dropped.
    EXPECT_EQ(form.SelectedHistoryItem()->SectionHistoryItemCount(), 0);
    QImage printed;
    TScoreReportFrame* frame = form.ScoreReportViewerForm()->ScoreReportFrame();
    frame->LoadScoreInfo(form.SelectedHistoryItem());
    // Draws the report into an image. With no sections, no section tops are laid out, and the
    // image is exactly as tall as the content.
    const TScoreReportLayout layout = frame->DrawScoreReport(printed, true);
    EXPECT_TRUE(layout.SectionTops.empty());
    EXPECT_EQ(printed.height(), layout.ContentHeight);
}

TEST_F(HistoryFormTest, TheWheelScrollsTheGridUnderThePointer) {
    // Forty older records fill the grid beyond its height, so it can scroll.
    for (int i = 0; i < 40; ++i)
        AddRecord(QDate(2023, 1, 1).addDays(i), QStringLiteral("Extra %1").arg(i), 650, 0, 0, 0, {});
    THistoryForm& form = OpenForm();
    QWidget* grid = form.HistoryListView();
    const QPoint over = grid->mapToGlobal(grid->rect().center());
    const int top = form.HistoryListView()->TopRow();
    // -1 means the window handled the wheel. A negative delta of one notch moves the top row down
    // by one; a positive notch moves it back.
    EXPECT_EQ(form.MouseWheel(over, -120), -1);
    EXPECT_EQ(form.HistoryListView()->TopRow(), top + 1);
    EXPECT_EQ(form.MouseWheel(over, 120), -1);
    EXPECT_EQ(form.HistoryListView()->TopRow(), top);
    // Away from the grids the wheel is not the window's.
    EXPECT_EQ(form.MouseWheel(form.mapToGlobal(QPoint(5, 5)), -120), 0);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// An exam name wider than its column ends in an ellipsis inside the cell
// instead of a word cut at the column's edge.
TEST_F(HistoryFormTest, ALongExamNameEndsInAnEllipsisInsideItsCell) {
    THistoryForm& form = OpenForm();
    TZELHistoryList* grid = form.HistoryListView();
    // Replaces the shown text directly in the list item and repaints, without touching the
    // history.
    grid->GetZELListItem(0)->SubItems[1] = QStringLiteral("ZEL-101 Sample Exam with a title longer than the column");
    grid->update();
    const QImage image = grid->grab().toImage();
    // Column 2 of the first data row, with the background sampled just inside its top-left corner.
    const QRect first = grid->CellRect(2, grid->FixedRows());
    const QColor background = image.pixelColor(first.topLeft() + QPoint(2, 2));
    // Counts pixels darker than the background by more than 60 grey levels, skipping the cell's
    // top and bottom lines.
    auto ink = [&](const QRect& ARect) {
        int n = 0;
        for (int y = ARect.top() + 1; y < ARect.bottom(); ++y)
            for (int x = ARect.left(); x <= ARect.right(); ++x)
                n += qGray(image.pixel(x, y)) < qGray(background.rgb()) - 60;
        return n;
    };
    EXPECT_GT(ink(first), 20);
    // A three-pixel strip at the cell's right edge must hold no ink.
    EXPECT_EQ(ink(QRect(first.right() - 2, first.top(), 3, first.height())), 0) << "nothing at the column's edge";
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// The Exam column shows its texts whole where the score and grade columns
// leave room for them; with short texts every column keeps its even share,
// and a text too long for any room still ends in an ellipsis.
TEST_F(HistoryFormTest, TheExamColumnTakesTheRoomTheScoresLeave) {
    struct TCase {
        const char* ExamName;
        bool Widened;
        bool Whole;
    };
    // For each exam name: whether the exam column grows past its even share, and whether the shown
    // text fits whole.
    const TCase cases[] = {
        {"Net", false, true},
        {"Networking Basics", true, true},
        {"Networking Fundamentals for Administrators of Very Large Enterprise Campus Networks", true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ExamName);
        // Every record gets this exam name before the window lists them.
        for (int i = 0; i < FHistory->HistoryItemCount(); ++i)
            FHistory->GetHistoryItem(i)->ExamName = QString::fromLatin1(c.ExamName);
        THistoryForm& form = OpenForm();
        TZELHistoryList* grid = form.HistoryListView();
        // The even share is the grid width less 125, split five ways. For example, a 625-pixel
        // grid gives 100.
        const int even = (grid->width() - 125) / 5;
        EXPECT_EQ(grid->ColWidths(2) > even, c.Widened) << grid->ColWidths(2) << " " << even;
        const QFontMetrics metrics(grid->font());
        const QString text = grid->GetZELListItem(0)->SubItems.value(1);
        // The text counts as whole when its width fits in the column less 6 pixels.
        EXPECT_EQ(metrics.horizontalAdvance(text) <= grid->ColWidths(2) - 6, c.Whole)
            << metrics.horizontalAdvance(text) << " in " << grid->ColWidths(2) << "; " << grid->ColWidths(3) << " "
            << grid->ColWidths(4) << " " << grid->ColWidths(5) << " of " << grid->width();
        int total = 0;
        for (int col = 0; col < TZELHistoryList::HistoryColumnCount; ++col)
            total += grid->ColWidths(col);
        // The column widths always add up to the grid's width, however the room is shared.
        EXPECT_EQ(total, grid->width());
        // The narrowed columns still show their captions clear of the arrow.
        const QFontMetrics header(grid->HeaderFont());
        // From column 3 on, each column keeps at least its header caption's width plus 20.
        for (int col = 3; col < TZELHistoryList::HistoryColumnCount; ++col)
            EXPECT_GE(grid->ColWidths(col), header.horizontalAdvance(grid->CaptionList()[col]) + 20) << col;
    }
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// Sorted by any column, in either language, the header shows its caption
// whole beside the sort arrow: no letter cut at the column's edge.
TEST_F(HistoryFormTest, EveryCaptionShowsWholeBesideItsSortArrow) {
    // The check runs once with the English packs and once with the Russian packs.
    for (const char* pack : {"ENGLISH_COMMON;ENGLISH_PLAYER", "RUSSIAN_COMMON;RUSSIAN_PLAYER"}) {
        SCOPED_TRACE(pack);
        TStandartLanguage language(QString::fromLatin1(pack));
        // The provider falls back to the key itself when the pack has no text for it.
        SetTextProvider([&](const QString& AKey) {
            const QString text = language.GetString(AKey);
            return text.isEmpty() ? AKey : text;
        });
        THistoryForm& form = OpenForm();
        TZELHistoryList* grid = form.HistoryListView();
        const QFontMetrics header(grid->HeaderFont());
        for (int col = 0; col < TZELHistoryList::HistoryColumnCount; ++col) {
            const QString caption = grid->CaptionList().value(col);
            SCOPED_TRACE(caption.toStdString());
            const QRect cell = grid->CellRect(col, 0);
            // Clicking the header sorts by this column, so the arrow is drawn in it.
            QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center());
            QCoreApplication::processEvents();
            ASSERT_EQ(grid->OrderCol, col);
            const QImage image = grid->grab().toImage();
            // Columns of dark ink across the header cell, short of its
            // dividing line: the arrow's run first, then the caption's.
            std::vector<bool> ink;
            // For each pixel column inside the cell, marks whether any pixel there is darker than
            // grey 90.
            for (int x = cell.left() + 1; x < cell.right() - 1; ++x) {
                bool dark = false;
                for (int y = cell.top() + 2; y < cell.bottom() - 1 && !dark; ++y)
                    dark = qGray(image.pixel(x, y)) < 90;
                ink.push_back(dark);
            }
            // Returns the first index from AFrom whose mark equals AValue, or the size of the
            // marks if none does.
            auto next = [&](size_t AFrom, bool AValue) {
                while (AFrom < ink.size() && ink[AFrom] != AValue)
                    ++AFrom;
                return AFrom;
            };
            // The first dark run is the arrow; the next dark run begins the caption.
            const size_t arrowEnd = next(next(0, true), false);
            const size_t textStart = next(arrowEnd, true);
            ASSERT_LT(textStart, ink.size()) << "a caption beside the arrow";
            // At least two blank pixel columns must separate the arrow from the caption.
            EXPECT_GE(textStart - arrowEnd, 2u) << "the caption clear of the arrow";
            // The caption ends at the last dark pixel column.
            size_t textEnd = ink.size();
            while (textEnd > textStart && !ink[textEnd - 1])
                --textEnd;
            const int left = cell.left() + 1 + int(textStart);
            const int right = cell.left() + int(textEnd);
            // The caption's last ink must stay at least four pixels short of the cell's right
            // edge.
            EXPECT_LT(right, cell.right() - 3) << "ink at the column's edge";
            // The ink must be about as wide as the caption's full text; 4 pixels are allowed for
            // the side bearings of the glyphs.
            EXPECT_GE(right - left + 1, header.horizontalAdvance(caption) - 4) << "the caption's whole width";
        }
        // Drops the window before the next language, so the next one is built with the new texts.
        FForm.reset();
    }
    // Restores the default texts for the tests that follow.
    SetTextProvider(nullptr);
}

}  // namespace
}  // namespace zel
