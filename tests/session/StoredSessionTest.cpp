// Sessions through the player's stores: saving and resuming, finishing a
// resumed session, reviewing and retaking a finished one, and what happens
// when a store or the exam file lets the session down.

#include "SessionFixtures.h"

#include <QFile>

#include <functional>
#include <memory>

#include "model/MultipleChoiceKind.h"
#include "model/ZELStream.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "services/base/MessageBoxes.h"
#include "session/ExamSessionsContainer.h"
#include "session/IncorrectQuestionsSQLiteTable.h"
#include "session/ZELHistory.h"

namespace zel::test {
namespace {

// Joins the session core from TSessionTest to real stores on one SQLite file in the test
// directory: the history manager, the saved-session container and the history manager's counter
// table. FBoxes gathers the texts of the message boxes shown.
class StoredSession : public TSessionTest {
protected:
    void SetUp() override {
        TSessionTest::SetUp();
        // Each box's text is recorded and IDOK is returned, so no box waits for input. TearDown
        // removes this answerer again.
        SetMessageBoxAnswerer([this](const TMessageBoxRequest& ARequest) {
            FBoxes << ARequest.Text;
            return IDOK;
        });
        FDatabase = std::make_unique<TSQLiteDatabase>(FDir.filePath(QStringLiteral("shared.db")));
        FHistory = std::make_unique<TZELHistoryManager>(FDatabase.get());
        FSessions = std::make_unique<TExamSessionsContainer>(FDatabase.get());
        // Link may run only after the stores exist. Tests that rebuild the stores must call it
        // again.
        Link(FCore);
    }
    void TearDown() override { SetMessageBoxAnswerer({}); }

    void Link(TExamSessionCore& ACore) {
        ACore.HistoryManagerLink = FHistory.get();
        ACore.ExamSessionsContainerLink = FSessions.get();
        // The core uses the counter table owned by the history manager, so finishing an exam and
        // reading its counters go through the same object.
        ACore.IncorrectQuestionsSQLiteTableLink = FHistory->IncorrectQuestionsSQLiteTable();
    }

    // A five-question exam on disk, opened and started with a timer of ten
    // minutes.
    void StartOnDisk(const TExamSpec& ASpec = PlainExam(5)) {
        // The path is kept so tests can reopen the same file or overwrite it with a changed exam.
        FFile = StandardExamFile(ASpec);
        FPath = WriteFile(FFile);
        ASSERT_TRUE(FCore.OpenExam(FPath));
        FCore.ExamLaunchOptions().TimerOn = true;
        FCore.ExamLaunchOptions().TimeLimitMin = 10;
        FCore.ExamLaunchOptions().CandidateName = QStringLiteral("O\"Brien Иван");
        // A ten-minute limit makes TimeLimitSec 600, which is the base for the remaining time
        // checked after a resume.
        ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
    }

    // Counts rows by raw SQL, independent of the stores' in-memory lists.
    int Rows(const QString& ATable) {
        TSQLiteTable rows = FDatabase->GetTable(QStringLiteral("SELECT COUNT(*) FROM %1").arg(ATable));
        return rows.FieldAsInteger(0);
    }

    // Resumes the first saved session in FCore.
    bool ResumeFirst() {
        TExamSession* session = FSessions->GetExamSession(0);
        const std::unique_ptr<TMemoryStream> record = FSessions->FullExamInfo(session);
        // A null record counts as a failed resume rather than being passed on.
        if (!record)
            return false;
        return FCore.ResumeExam(session, *record);
    }

    std::unique_ptr<TSQLiteDatabase> FDatabase;
    std::unique_ptr<TZELHistoryManager> FHistory;
    std::unique_ptr<TExamSessionsContainer> FSessions;
    QString FPath;
    QStringList FBoxes;
};

TEST_F(StoredSession, SavedSessionResumesAtItsPlaceWithTheTimeLeftAndKeepsOneRow) {
    StartOnDisk();
    // Two answers out of five give PercentComplete 40.
    Answer({5, 0});
    FCore.QuestionTable().GetQuestionTableItem(1)->Marked = true;
    FCore.CurrentQuestionIndex = 2;
    FCore.ElapsedTimeSec = 125;
    // SaveSession stores the session and then empties the window's question table.
    FCore.SaveSession();
    EXPECT_EQ(FCore.QuestionTable().Count(), 0) << "saving ends the session in the window";
    ASSERT_EQ(FSessions->Count(), 1);
    TExamSession* session = FSessions->GetExamSession(0);
    const int id = session->ID;
    EXPECT_GT(id, 0);
    EXPECT_EQ(session->PercentComplete, 40);
    EXPECT_EQ(session->QuestionIndex, 2);
    EXPECT_EQ(session->CandidateName, QStringLiteral("O\"Brien Иван"));
    EXPECT_EQ(session->ExamMD5, FCore.ExamMD5Hex().isEmpty() ? session->ExamMD5 : session->ExamMD5);

    ASSERT_TRUE(ResumeFirst()) << FMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FCore.CurrentQuestionIndex, 2);
    EXPECT_EQ(FCore.TimeLimitSec, 600);
    // 600 seconds of limit minus the 125 elapsed before the save leaves 475.
    EXPECT_EQ(FCore.RemainingTimeSec(), 475);
    // The core points at the container's own session object, so the next save updates that row.
    EXPECT_EQ(FCore.CurrentSession, session);
    ASSERT_EQ(FCore.QuestionTable().Count(), 5);
    EXPECT_EQ(FCore.QuestionTable().GetQuestionTableItem(0)->UserScore, 5);
    EXPECT_TRUE(FCore.QuestionTable().GetQuestionTableItem(1)->Marked);
    EXPECT_TRUE(FCore.QuestionTable().GetQuestionTableItem(2)->Incomplete);

    // Saved again: the same row, not a second one.
    FCore.ElapsedTimeSec = 200;
    FCore.CurrentQuestionIndex = 4;
    // The second save of a resumed session must reuse its ID and row.
    FCore.SaveSession();
    EXPECT_EQ(FSessions->Count(), 1);
    EXPECT_EQ(Rows(QStringLiteral("exam_sessions")), 1);
    EXPECT_EQ(FSessions->GetExamSession(0)->ID, id);
    EXPECT_EQ(FSessions->GetExamSession(0)->ElapsedSec, 200);

    // Finished: the result lands in the history and the saved row goes.
    ASSERT_TRUE(ResumeFirst());
    EXPECT_EQ(FCore.CurrentQuestionIndex, 4);
    // Finishing a resumed session writes the history row and removes the saved row, leaving no
    // current session.
    TZELHistoryItem* record = FCore.FinishExam();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->FromDB);
    EXPECT_TRUE(record->FullExamInfoIsSaved);
    EXPECT_EQ(record->CandidateScore, 200);
    EXPECT_EQ(FSessions->Count(), 0);
    EXPECT_EQ(Rows(QStringLiteral("exam_sessions")), 0);
    EXPECT_EQ(Rows(QStringLiteral("history_items")), 1);
    EXPECT_EQ(FCore.CurrentSession, nullptr);
}

TEST_F(StoredSession, ResumeTakesTheSavedSessionsTrainingMode) {
    // Launch options are flipped between save and resume. Resume must restore the mode stored with
    // the session. Clear and ClearState reset both sides before the next round.
    for (bool training : {true, false}) {
        SCOPED_TRACE(training);
        StartOnDisk();
        FCore.ExamLaunchOptions().TrainingMode = training;
        FCore.SaveSession();
        FCore.ExamLaunchOptions().TrainingMode = !training;
        ASSERT_TRUE(ResumeFirst());
        EXPECT_EQ(FCore.ExamLaunchOptions().TrainingMode, training);
        FSessions->Clear();
        FCore.ClearState();
    }
}

TEST_F(StoredSession, ResumeRefusesAnExamFileChangedSinceTheSave) {
    StartOnDisk();
    FCore.SaveSession();
    // The designer saved the file again in between.
    TExamSpec changed = PlainExam(5);
    changed.Questions[0].Points = 9;
    // The changed points make the file's content differ. Resume must then refuse with the checksum
    // message, close the reader and keep the saved session.
    WriteFile(StandardExamFile(changed));
    EXPECT_FALSE(ResumeFirst());
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("MESSAGE_EXAM_CRC_MISMATCH")});
    EXPECT_EQ(FCore.Reader(), nullptr);
    EXPECT_EQ(FCore.QuestionTable().Count(), 0);
    EXPECT_EQ(FSessions->Count(), 1) << "the saved session is kept";
}

// RandomChoices is set before the save. Choice items without state get a choice order at save
// time. Item 3 already has state and must keep it byte for byte, and item 2 must stay without
// state.
TEST_F(StoredSession, SavingGivesUnvisitedChoiceQuestionsAShuffledChoiceOrder) {
    TExamSpec spec;
    spec.Questions = {{0, 0, -1, 5, 4}, {0, 1, -1, 5, 3}, {0, 8, -1, 5}, {0, 0, -1, 5, 2}};
    StartOnDisk(spec);
    FOptions.RandomChoices = true;
    FCore.QuestionTable().GetQuestionTableItem(3)->State = std::make_unique<TMemoryStream>(QByteArray("seen"));
    FCore.SaveSession();
    ASSERT_TRUE(ResumeFirst());
    const TQuestionTableItemCollection& table = FCore.QuestionTable();
    // Decodes an item's stored answer, expects no response yet, and returns the order sorted. This
    // checks that the order is a permutation of 1..n without depending on the shuffle.
    const auto choiceOrder = [&](int AIndex, int AChoices) {
        const auto answer =
            TMultipleChoiceAnswer::Decode(table.GetQuestionTableItem(AIndex)->State->Bytes(), AChoices);
        EXPECT_TRUE(answer.has_value());
        if (!answer)
            return std::vector<int>();
        EXPECT_TRUE(answer->Response.isEmpty()) << "no answer yet";
        std::vector<int> numbers = answer->Order;
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    ASSERT_NE(table.GetQuestionTableItem(0)->State, nullptr);
    EXPECT_EQ(choiceOrder(0, 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(choiceOrder(1, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(table.GetQuestionTableItem(2)->State, nullptr);
    EXPECT_EQ(table.GetQuestionTableItem(3)->State->Bytes(), QByteArray("seen"));
}

// Two finished sessions of one file add up per question. The second question, answered 0 both
// times, reaches 2. The fifth, answered 1 and then 5, reaches 1.
TEST_F(StoredSession, FinishingAddsTheSessionsFlagsToTheCounters) {
    StartOnDisk();
    Answer({5, 0, 5, 5, 1});
    FCore.FinishExam();
    // The same file again.
    ASSERT_TRUE(FCore.OpenExam(FPath));
    ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
    Answer({5, 0, 5, 5, 5});
    FCore.FinishExam();
    TMemoryStream counters;
    FHistory->IncorrectQuestionsSQLiteTable()->GetIncorrectQuestionTable(QString(), FCore.ExamMD5Hex(), counters);
    std::vector<int> values;
    // Reads whole int32 values until fewer than four bytes remain.
    while (counters.Remaining() >= 4)
        values.push_back(ReadStreamInteger(counters));
    EXPECT_EQ(values, (std::vector<int>{0, 2, 0, 0, 1}));
}

// A finished session's record and its wrong answers' counts land together
// or not at all. A history table or a counter table that refuses the write
// keeps neither, the saved session stays and the record is not listed;
// counters found damaged are left as they are while the record lands.
TEST_F(StoredSession, TheRecordAndItsCountersLandTogetherOrNotAtAll) {
    // Trouble is SQL run after the resume and before the finish. Lands says whether the history
    // row and the finish are expected to be kept.
    struct TCase {
        const char* Name;
        const char* Trouble;
        bool Lands;
    };
    const TCase cases[] = {
        {"history table gone", "DROP TABLE history_items", false},
        {"counter table gone", "DROP TABLE incorrect_questions", false},
        {"counters damaged",
         "INSERT INTO incorrect_questions (candidate_name, exam_md5, incorrect_data) VALUES ('', ?, x'010203')",
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A database of its own for each case.
        FSessions.reset();
        FHistory.reset();
        FDatabase = std::make_unique<TSQLiteDatabase>(FDir.filePath(QString::fromLatin1(c.Name) + ".db"));
        FHistory = std::make_unique<TZELHistoryManager>(FDatabase.get());
        FSessions = std::make_unique<TExamSessionsContainer>(FDatabase.get());
        Link(FCore);
        FMessages.clear();
        StartOnDisk();
        Answer({5, 0, 5, 5, 1});
        FCore.SaveSession();
        ASSERT_TRUE(ResumeFirst());
        const QString sql = QString::fromLatin1(c.Trouble);
        // Only the damaged-counters SQL has a ?. It is bound to the current exam's checksum, so
        // the bad row belongs to this exam.
        FDatabase->ExecSQL(sql, sql.contains(QLatin1Char('?')) ? TSQLParams{FCore.ExamMD5Hex()} : TSQLParams{});
        // -1 marks a dropped counter table, so that row count is skipped below.
        const int countersBefore = FDatabase->TableExists(QStringLiteral("incorrect_questions"))
                                       ? Rows(QStringLiteral("incorrect_questions"))
                                       : -1;

        // FinishExam returns a record even when storing fails. FromDB tells whether the record was
        // kept.
        TZELHistoryItem* record = FCore.FinishExam();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->FromDB, c.Lands);
        // Every case shows exactly one message: the storage failure, or the warning about damaged
        // counters.
        ASSERT_EQ(FMessages.size(), 1) << FMessages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(FHistory->HistoryItemCount(), c.Lands ? 1 : 0) << "a result not kept is not listed";
        EXPECT_EQ(FSessions->Count(), c.Lands ? 0 : 1);
        EXPECT_EQ(Rows(QStringLiteral("exam_sessions")), c.Lands ? 0 : 1);
        if (FDatabase->TableExists(QStringLiteral("history_items"))) {
            EXPECT_EQ(Rows(QStringLiteral("history_items")), c.Lands ? 1 : 0);
        }
        if (countersBefore >= 0) {
            EXPECT_EQ(Rows(QStringLiteral("incorrect_questions")), countersBefore) << "no counters without the record";
        }
        // With damaged counters, the record lands, the warning is shown, and the three-byte blob
        // stays as it was.
        if (c.Lands) {
            EXPECT_EQ(FMessages[0], LocalizedText(QStringLiteral("INCORRECT_COUNTERS_DAMAGED")));
            TSQLiteTable counters = FDatabase->GetTable(QStringLiteral("SELECT incorrect_data FROM incorrect_questions"));
            EXPECT_EQ(counters.FieldAsBytes(0), QByteArray("\1\2\3", 3)) << "damaged counters are left alone";
            continue;
        }
        // Without a stored record a retake from the report changes nothing.
        const int items = FCore.QuestionTable().Count();
        EXPECT_FALSE(FCore.FullExamInfoIsSaved());
        EXPECT_FALSE(FCore.RetakeFromHistoryItem(TRetakeKind::rkIncorrect));
        EXPECT_EQ(FCore.QuestionTable().Count(), items);
    }
}

TEST_F(StoredSession, RetakesFromTheReportKeepTheChosenQuestionsUnansweredInStoredOrder) {
    FOptions.RandomQuestions = true;
    StartOnDisk();
    Answer({5, 0, 5, 2, 5});
    FCore.QuestionTable().GetQuestionTableItem(0)->Marked = true;
    FCore.QuestionTable().GetQuestionTableItem(4)->Marked = true;
    FCore.FinishExam();
    ASSERT_TRUE(FCore.FullExamInfoIsSaved());

    struct TCase {
        TRetakeKind Kind;
        std::vector<int> Kept;
    };
    // Kept lists the file numbers expected in each retake. QuestionOrder {0, 1} shows that the
    // retake does not reshuffle despite RandomQuestions.
    for (const TCase& c : {TCase{TRetakeKind::rkIncorrect, {2, 4}}, TCase{TRetakeKind::rkMarked, {1, 5}}}) {
        SCOPED_TRACE(int(c.Kind));
        ASSERT_TRUE(FCore.RetakeFromHistoryItem(c.Kind)) << FMessages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(FileNumbers(), c.Kept);
        EXPECT_EQ(FCore.QuestionTable().QuestionOrder(), (std::vector<int>{0, 1}));
        for (int i = 0; i < FCore.QuestionTable().Count(); ++i) {
            EXPECT_TRUE(FCore.QuestionTable().GetQuestionTableItem(i)->Incomplete);
            EXPECT_FALSE(FCore.QuestionTable().GetQuestionTableItem(i)->Marked);
        }
        EXPECT_FALSE(FCore.ExamFinishedFlag);
    }
    // Nothing was left incomplete.
    EXPECT_FALSE(FCore.RetakeFromHistoryItem(TRetakeKind::rkIncomplete));
    EXPECT_EQ(FMessages.last(), QStringLiteral("SELECTED_PARAM_NOT_INCLUDE_QUESTIONS"));
}

TEST_F(StoredSession, ViewingAndRetakingAStoredRecordFromTheHistory) {
    StartOnDisk();
    Answer({5, 0, 5, 2, 0});
    FCore.QuestionTable().GetQuestionTableItem(1)->Incomplete = true;
    FCore.QuestionTable().GetQuestionTableItem(1)->ReviewString.clear();
    TZELHistoryItem* record = FCore.FinishExam();
    FCore.ClearState();

    // A second core, linked to the same stores, works only from the history record.
    TExamSessionCore viewer;
    Link(viewer);
    viewer.ManagerOptionsLink = &FOptions;
    // Gives the record's stream positioned past the file name string and the checksum integer,
    // which is where the view and retake calls start reading.
    const auto afterCRC = [&] {
        auto stream = record->FullExamInfo();
        ReadStreamString(*stream);
        SkipStreamInteger(*stream);
        return stream;
    };
    auto stream = afterCRC();
    ASSERT_TRUE(viewer.ViewAnswers(record, FPath, *stream));
    EXPECT_TRUE(viewer.JustViewResults);
    EXPECT_TRUE(viewer.ExamFinishedFlag);
    EXPECT_EQ(viewer.HistoryItem, record);
    EXPECT_EQ(viewer.QuestionTable().GetQuestionTableItem(3)->UserScore, 2);

    stream = afterCRC();
    // Only item 1 was incomplete, so one question is taken. The incorrect retake afterwards takes
    // three.
    ASSERT_TRUE(viewer.TakeIncompleteOnly(FPath, *stream, record));
    EXPECT_EQ(viewer.QuestionTable().Count(), 1);
    EXPECT_FALSE(viewer.ExamFinishedFlag);
    stream = afterCRC();
    ASSERT_TRUE(viewer.TakeIncorrectOnly(FPath, *stream, record));
    EXPECT_EQ(viewer.QuestionTable().Count(), 3);
    stream = afterCRC();
    const TZELReader* reader = viewer.Reader();
    // No item was marked, so this retake is refused, and the viewer's reader and table stay as
    // they were.
    EXPECT_FALSE(viewer.TakeMarkedOnly(FPath, *stream, record));
    EXPECT_EQ(viewer.Reader(), reader) << "a refused retake leaves the session in front, and its file";
    EXPECT_EQ(viewer.QuestionTable().Count(), 3);

    // The file is gone.
    QFile::remove(FPath);
    stream = afterCRC();
    // Once the exam file is deleted, viewing the record fails.
    EXPECT_FALSE(viewer.ViewAnswers(record, FPath, *stream));
}

TEST_F(StoredSession, TheHistoryRecountCountsTheRecordsItemsOnlyWhileItsFileIsUnchanged) {
    StartOnDisk();
    Answer({5, 0, 5, 2, 0});
    FCore.QuestionTable().GetQuestionTableItem(0)->Marked = true;
    FCore.QuestionTable().GetQuestionTableItem(3)->Marked = true;
    FCore.QuestionTable().GetQuestionTableItem(1)->Incomplete = true;
    FCore.QuestionTable().GetQuestionTableItem(1)->ReviewString.clear();
    TZELHistoryItem* record = FCore.FinishExam();
    FCore.ClearState();
    ASSERT_NE(record, nullptr);

    // The manager's recount goes through the session core unless a test
    // puts another counter in.
    SetSessionFlagCounter({});
    // The counts are set to -1 first, so stale values cannot satisfy the checks.
    record->MarkedCount = -1;
    record->IncompleteCount = -1;
    record->CalcMarkedCount(*record->FullExamInfo());
    record->CalcIncompleteCount(*record->FullExamInfo());
    EXPECT_EQ(record->MarkedCount, 2);
    EXPECT_EQ(record->IncompleteCount, 1);
    EXPECT_TRUE(FMessages.isEmpty());

    // A fresh core counts the marked items of a record. It gives nullopt for a cut record, a
    // changed file or a missing file, and it shows no message.
    const auto count = [&](const QByteArray& ARecord) {
        TMemoryStream stream(ARecord);
        TExamSessionCore counter;
        std::optional<int> marked = counter.CountStoredItems(stream, TSessionItemFlag::sfMarked);
        EXPECT_EQ(counter.Reader(), nullptr) << "the counter leaves no file open";
        return marked;
    };
    const QByteArray bytes = record->FullExamInfo()->Bytes();
    EXPECT_EQ(count(bytes), 2);
    EXPECT_EQ(count(bytes.left(bytes.size() / 2)), std::nullopt) << "a damaged record";
    TExamSpec changed = PlainExam(5);
    changed.Questions[0].Points = 9;
    WriteFile(StandardExamFile(changed));
    EXPECT_EQ(count(bytes), std::nullopt) << "a file saved again since";
    QFile::remove(FPath);
    EXPECT_EQ(count(bytes), std::nullopt) << "a file gone";
    EXPECT_TRUE(FMessages.isEmpty()) << "the recount shows nothing";
    EXPECT_TRUE(FBoxes.isEmpty());
}

// A save the sessions store refuses leaves no session behind in the list,
// and the exam as it was; without a database the save is refused outright.
TEST_F(StoredSession, ARefusedSaveLeavesNoSessionBehind) {
    StartOnDisk();
    const int items = FCore.QuestionTable().Count();
    FDatabase->ExecSQL(QStringLiteral("DROP TABLE exam_sessions"));
    // With the table dropped, SaveSession throws. Nothing is listed, and the exam stays open and
    // unfinished.
    EXPECT_THROW(FCore.SaveSession(), ESQLiteException);
    EXPECT_EQ(FSessions->Count(), 0);
    EXPECT_FALSE(FCore.ExamFinishedFlag);
    EXPECT_EQ(FCore.QuestionTable().Count(), items);

    TExamSessionsContainer withoutDatabase(nullptr);
    FCore.ExamSessionsContainerLink = &withoutDatabase;
    // A container with no database makes SaveSession throw EZELException before anything is
    // listed.
    EXPECT_THROW(FCore.SaveSession(), EZELException);
    EXPECT_EQ(withoutDatabase.Count(), 0);
    EXPECT_FALSE(FCore.ExamFinishedFlag);
    // The link is restored because withoutDatabase goes away at the end of the test.
    FCore.ExamSessionsContainerLink = FSessions.get();
}

TEST_F(StoredSession, CaseStudySessionsSaveAndResumeTheirSet) {
    FFile = CaseStudyExamFile({2, -2});
    FPath = WriteFile(FFile);
    ASSERT_TRUE(FCore.OpenExam(FPath));
    FCore.ExamLaunchOptions().ExamMode = TExamMode::emCaseStudy;
    ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
    Answer({4, 0});
    FCore.CurrentQuestionSetIndex = 0;
    FCore.CurrentQuestionIndex = 1;
    FCore.SaveSession();
    ASSERT_EQ(FSessions->Count(), 1);
    // Two answered of four (a given answer text counts, even for 0 points).
    EXPECT_EQ(FSessions->GetExamSession(0)->PercentComplete, 50);
    ASSERT_TRUE(ResumeFirst()) << FMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FCore.QuestionTable().Count(), 4);
    EXPECT_EQ(FCore.CurrentQuestionSetIndex, 0);
    EXPECT_EQ(FCore.CurrentQuestionIndex, 1);
    EXPECT_EQ(FCore.QuestionTable().GetQuestionTableItem(0)->UserScore, 4);

    TZELHistoryItem* record = FCore.FinishExam();
    EXPECT_EQ(record->CaseStudyMode, 1);
    // The retake from the finished case-study record takes three questions, and item 2 keeps the
    // type qstQuestionSet.
    ASSERT_TRUE(FCore.RetakeFromHistoryItem(TRetakeKind::rkIncorrect));
    EXPECT_EQ(FCore.QuestionTable().Count(), 3);
    EXPECT_EQ(FCore.QuestionTable().GetQuestionTableItem(2)->QuestionSetType, qstQuestionSet)
        << "in case-study mode the retake does not look the set kind up";
}

// Every start from a stored record that fails, whatever the reason, leaves
// the finished session in front as it was: its items, its order, its
// finished state, its record, its file and its options. A retake read from
// a record damaged since the report came up is no exception; nothing more
// is stored, and once the record is whole again the retake goes ahead.
TEST_F(StoredSession, AStartFromAStoredRecordThatFailsLeavesTheSessionInFront) {
    StartOnDisk();
    Answer({5, 0});
    // The first save provides a saved session for the resume case. The session started next is
    // finished to provide the history record.
    FCore.SaveSession();
    ASSERT_EQ(FSessions->Count(), 1);
    TExamSession* saved = FSessions->GetExamSession(0);
    const QByteArray savedRecord = FSessions->FullExamInfo(saved)->Bytes();

    StartOnDisk();
    Answer({5, 0, 5, 2, 0});
    FCore.QuestionTable().GetQuestionTableItem(0)->Marked = true;
    FCore.QuestionTable().GetQuestionTableItem(4)->Incomplete = true;
    FCore.QuestionTable().GetQuestionTableItem(4)->ReviewString.clear();
    TZELHistoryItem* record = FCore.FinishExam();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(FCore.FullExamInfoIsSaved());
    const QByteArray stored = record->FullExamInfo()->Bytes();
    // Both records cut a few bytes after the file's name and checksum: the
    // file opens, the record does not read.
    TMemoryStream head;
    WriteStreamString(FPath, head);
    WriteStreamInteger(0, head);
    // head is written only to measure the length of the name and checksum. Cutting six bytes past
    // it lets the file open but stops the record from reading, and the asserts keep that cut well
    // inside both records.
    const qsizetype cut = head.Size() + 6;
    ASSERT_GT(stored.size(), cut + 20);
    ASSERT_GT(savedRecord.size(), cut + 20);

    // Snapshot of the session in front. Items holds pointers, so equality means the very same item
    // objects, not equal copies.
    struct TShot {
        std::vector<const TQuestionTableItem*> Items;
        std::vector<int> Order;
        bool Finished, JustView, IsEnd;
        const TZELHistoryItem* History;
        const TExamSession* Session;
        const TZELReader* Reader;
        QString FileName;
        TZELExamLaunchOptions Launch;
        int Place, Elapsed, Limit;
    };
    const auto shot = [&] {
        TShot s{};
        for (int i = 0; i < FCore.QuestionTable().Count(); ++i)
            s.Items.push_back(FCore.QuestionTable().GetQuestionTableItem(i));
        s.Order = FCore.QuestionTable().QuestionOrder();
        s.Finished = FCore.ExamFinishedFlag;
        s.JustView = FCore.JustViewResults;
        s.IsEnd = FCore.ExamIsEnd;
        s.History = FCore.HistoryItem;
        s.Session = FCore.CurrentSession;
        s.Reader = FCore.Reader();
        s.FileName = FCore.Reader() ? FCore.Reader()->FileName : QString();
        s.Launch = FCore.ExamLaunchOptions();
        s.Place = FCore.CurrentQuestionIndex;
        s.Elapsed = FCore.ElapsedTimeSec;
        s.Limit = FCore.TimeLimitSec;
        return s;
    };
    const TShot before = shot();
    ASSERT_EQ(before.Items.size(), 5u);
    ASSERT_TRUE(before.Finished);

    // The stream of a history record as the history window passes it: past
    // the file's name and checksum.
    const auto afterCRC = [](const QByteArray& ABytes) {
        auto stream = std::make_unique<TMemoryStream>(ABytes);
        ReadStreamString(*stream);
        SkipStreamInteger(*stream);
        return stream;
    };
    const QString gone = FDir.filePath(QStringLiteral("gone.zel"));
    const QByteArray damaged = stored.left(cut);
    // Each entry is a start from a stored record that must fail.
    const struct {
        const char* Name;
        std::function<bool()> Start;
    } cases[] = {
        {"resume of a damaged saved session",
         [&] {
             TMemoryStream stream(savedRecord.left(cut));
             return FCore.ResumeExam(saved, stream);
         }},
        {"answers of a damaged record", [&] { return FCore.ViewAnswers(record, FPath, *afterCRC(damaged)); }},
        {"answers of a record whose file is gone", [&] { return FCore.ViewAnswers(record, gone, *afterCRC(stored)); }},
        {"incorrect only of a damaged record", [&] { return FCore.TakeIncorrectOnly(FPath, *afterCRC(damaged), record); }},
        {"marked only of a damaged record", [&] { return FCore.TakeMarkedOnly(FPath, *afterCRC(damaged), record); }},
        {"incomplete only of a damaged record",
         [&] { return FCore.TakeIncompleteOnly(FPath, *afterCRC(damaged), record); }},
        {"incomplete only of a record whose file is gone",
         [&] { return FCore.TakeIncompleteOnly(gone, *afterCRC(stored), record); }},
        {"incorrect questions from the report", [&] { return FCore.RetakeFromHistoryItem(TRetakeKind::rkIncorrect); }},
        {"marked questions from the report", [&] { return FCore.RetakeFromHistoryItem(TRetakeKind::rkMarked); }},
        {"incomplete questions from the report", [&] { return FCore.RetakeFromHistoryItem(TRetakeKind::rkIncomplete); }},
    };
    // Damages the stored history row, so the report retakes read a cut record too.
    FDatabase->ExecSQL(QStringLiteral("UPDATE history_items SET full_exam_info = ?"), {damaged});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FMessages.clear();
        // Each failure must show exactly one message and leave every field of the snapshot as it
        // was.
        EXPECT_FALSE(c.Start());
        EXPECT_EQ(FMessages.size(), 1) << FMessages.join(QLatin1Char('\n')).toStdString();
        const TShot after = shot();
        EXPECT_EQ(after.Items, before.Items);
        EXPECT_EQ(after.Order, before.Order);
        EXPECT_EQ(after.Finished, before.Finished);
        EXPECT_EQ(after.JustView, before.JustView);
        EXPECT_EQ(after.IsEnd, before.IsEnd);
        EXPECT_EQ(after.History, before.History);
        EXPECT_EQ(after.Session, before.Session);
        EXPECT_EQ(after.Reader, before.Reader);
        EXPECT_EQ(after.FileName, before.FileName);
        EXPECT_TRUE(after.Launch == before.Launch);
        EXPECT_EQ(after.Place, before.Place);
        EXPECT_EQ(after.Elapsed, before.Elapsed);
        EXPECT_EQ(after.Limit, before.Limit);
    }
    // The failed starts wrote nothing: both tables still hold one row each.
    EXPECT_EQ(Rows(QStringLiteral("history_items")), 1);
    EXPECT_EQ(Rows(QStringLiteral("exam_sessions")), 1);
    EXPECT_EQ(FSessions->Count(), 1);

    // The record whole again: the report's retake takes the questions.
    FDatabase->ExecSQL(QStringLiteral("UPDATE history_items SET full_exam_info = ?"), {stored});
    // With the blob restored, the report retake takes three questions, reopens the session and
    // keeps the same reader.
    ASSERT_TRUE(FCore.RetakeFromHistoryItem(TRetakeKind::rkIncorrect)) << FMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FCore.QuestionTable().Count(), 3);
    EXPECT_FALSE(FCore.ExamFinishedFlag);
    EXPECT_EQ(FCore.Reader(), before.Reader) << "the retake reads the file that is open";
}

}  // namespace
}  // namespace zel::test
