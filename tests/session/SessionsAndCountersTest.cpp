/*
 * Tests two SQLite-backed stores that share the fixture's database. The first is the saved-session
 * container, which inserts, updates, deletes, clears and reloads exam session rows together with
 * their full record blob. The second is the incorrect-question table, which keeps one row per exam
 * checksum whose blob holds little-endian int32 counters summed from the flags of each session.
 * StoresTest supplies Database, LockDatabase (a second connection whose lock makes writes fail as
 * busy) and Boxes, which gathers the message boxes shown. Each test checks the stores' in-memory
 * state against rows read straight by SQL, so every store call must reach the file before the next
 * query.
 */
#include "StoresTestSupport.h"

#include "platform/Texts.h"
#include "session/ExamSessionsContainer.h"
#include "session/IncorrectQuestionsSQLiteTable.h"

#include <QFile>

#include <limits>

using namespace zel;
using namespace zel::test;

namespace {

using zel::test::L;

// Encodes each value as four bytes, lowest byte first, which is the layout of the counter blob.
// For example, Flags({2}) gives 02 00 00 00, and Flags({0, 0, 1}) gives twelve bytes with the 01
// at offset 8.
QByteArray Flags(std::initializer_list<qint32> AValues) {
    QByteArray bytes;
    for (const qint32 v : AValues)
        for (int i = 0; i < 4; ++i)
            bytes.append(char((quint32(v) >> (8 * i)) & 0xFF));
    return bytes;
}

}  // namespace

// ---- saved sessions ----

class ExamSessionsTest : public StoresTest {
protected:
    // Sets every field that is checked after a reload, using quotes and non-Latin text so that any
    // loss from escaping or encoding shows up. ExamTime is given the same value as ExamDate so
    // that its date part and its time part can each be checked.
    static void Fill(TExamSession& ASession, const QString& ACandidate) {
        ASession.ExamMD5 = L("0123456789ABCDEF0123456789ABCDEF");
        ASession.ExamName = L("Net \"Basics\" Сети");
        ASession.CandidateName = ACandidate;
        ASession.ExamDate = QDateTime(QDate(2024, 2, 1), QTime(9, 5, 3));
        ASession.ExamTime = ASession.ExamDate;
        ASession.ElapsedSec = 125;
        ASession.PercentComplete = 40;
        ASession.QuestionIndex = 2;
        ASession.QuestionSetIndex = 1;
        ASession.TrainingMode = true;
    }
};

// The inner scope destroys the first container, so the second container below can only see what
// was written to the table.
TEST_F(ExamSessionsTest, ASessionSavedAgainUpdatesItsOwnRow) {
    int id = 0;
    {
        TExamSessionsContainer container(Database.get());
        TExamSession* session = container.NewExamSession();
        Fill(*session, L("O\"Brien Иван"));
        TMemoryStream first(QByteArrayLiteral("first record"));
        container.InsertToDataBase(session, first);
        // InsertToDataBase gives the session its row ID; an ID of 0 means not stored, which the
        // failed-save test also checks.
        id = session->ID;
        EXPECT_GT(id, 0);

        session->QuestionIndex = 5;
        session->ElapsedSec = 300;
        session->CandidateName = L("Anna \"B\"");
        TMemoryStream second(QByteArrayLiteral("second"));
        // Update must write the changed fields and the new record into the same row and keep the
        // ID, not insert a second row.
        container.Update(session, second);
        EXPECT_EQ(session->ID, id);
    }
    // Checked by raw SQL once the container is gone; exam_date is expected as text in the form
    // yyyy-MM-dd hh:mm:ss.
    EXPECT_EQ(Database->GetTable(L("SELECT count(*) FROM exam_sessions")).FieldAsInteger(0), 1);
    TSQLiteTable row = Database->GetTable(L("SELECT exam_date, full_exam_info FROM exam_sessions"));
    EXPECT_EQ(row.FieldAsString(0), L("2024-02-01 09:05:03"));
    EXPECT_EQ(row.FieldAsBytes(1), QByteArrayLiteral("second"));

    // A new container fills its list from the table; every field must carry the updated values,
    // not those of the first insert.
    TExamSessionsContainer container(Database.get());
    ASSERT_EQ(container.Count(), 1);
    const TExamSession* session = container.GetExamSession(0);
    EXPECT_EQ(session->ID, id);
    EXPECT_EQ(session->CandidateName, L("Anna \"B\""));
    EXPECT_EQ(session->ExamName, L("Net \"Basics\" Сети"));
    EXPECT_EQ(session->ExamMD5, L("0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(session->ExamDate.date(), QDate(2024, 2, 1));
    EXPECT_EQ(session->ExamTime.time(), QTime(9, 5, 3));
    EXPECT_EQ(session->ElapsedSec, 300);
    EXPECT_EQ(session->PercentComplete, 40);
    EXPECT_EQ(session->QuestionIndex, 5);
    EXPECT_EQ(session->QuestionSetIndex, 1);
    EXPECT_TRUE(session->TrainingMode);
    // FullExamInfo gives a stream of the stored blob. GetExamSession returns null for an index
    // past the end.
    EXPECT_EQ(container.FullExamInfo(session)->Bytes(), QByteArrayLiteral("second"));
    EXPECT_EQ(container.GetExamSession(1), nullptr);
}

TEST_F(ExamSessionsTest, DeletingAndClearing) {
    TExamSessionsContainer container(Database.get());
    // One record stream is reused for all three inserts, so an insert must not leave it unusable
    // for the next one.
    TMemoryStream record(QByteArrayLiteral("r"));
    for (const char* name : {"a", "b", "c"}) {
        TExamSession* session = container.NewExamSession();
        Fill(*session, L(name));
        container.InsertToDataBase(session, record);
    }
    TExamSession* b = container.GetExamSession(1);
    {
        // While the other connection holds the lock, DeleteSession must return false, show the
        // busy text once and leave all three sessions listed.
        auto other = LockDatabase();
        EXPECT_FALSE(container.DeleteSession(b));
    }
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, LocalizedText(L("DATABASE_BUSY_TRY_AGAIN")));
    EXPECT_EQ(container.Count(), 3);
    // Once the lock is gone, the same pointer deletes. The list closes the gap, so index 1 now
    // holds the third session.
    EXPECT_TRUE(container.DeleteSession(b));
    ASSERT_EQ(container.Count(), 2);
    EXPECT_EQ(container.GetExamSession(1)->CandidateName, L("c"));
    EXPECT_EQ(Database->GetTable(L("SELECT count(*) FROM exam_sessions")).FieldAsInteger(0), 2);

    // Clear empties both the in-memory list and the table.
    container.Clear();
    EXPECT_EQ(container.Count(), 0);
    EXPECT_EQ(Database->GetTable(L("SELECT count(*) FROM exam_sessions")).FieldAsInteger(0), 0);
}

// A save that fails must raise ESQLiteException rather than return quietly. It must also leave the
// ID at 0 and write no row.
TEST_F(ExamSessionsTest, AFailedSaveStoresNothingAndRaises) {
    TExamSessionsContainer container(Database.get());
    TExamSession* session = container.NewExamSession();
    Fill(*session, L("a"));
    TMemoryStream record(QByteArrayLiteral("r"));
    {
        auto other = LockDatabase();
        EXPECT_THROW(container.InsertToDataBase(session, record), ESQLiteException);
    }
    EXPECT_EQ(session->ID, 0);
    EXPECT_EQ(Database->GetTable(L("SELECT count(*) FROM exam_sessions")).FieldAsInteger(0), 0);
}

// Start-up with a locked database and start-up with a file that is not SQLite. In both cases the
// container lists nothing and shows exactly one box.
TEST_F(ExamSessionsTest, ALockedOrDamagedDatabaseAtStartUpIsShownAndTheListStartsEmpty) {
    {
        TExamSessionsContainer container(Database.get());
        TExamSession* session = container.NewExamSession();
        Fill(*session, L("a"));
        TMemoryStream record(QByteArrayLiteral("r"));
        container.InsertToDataBase(session, record);
    }
    // The table is dropped before the lock is taken. Under the lock, the constructor is expected
    // to show the busy text and list nothing.
    Database->ExecSQL(L("DROP TABLE exam_sessions"));
    {
        auto other = LockDatabase();
        TExamSessionsContainer container(Database.get());
        EXPECT_EQ(container.Count(), 0);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, LocalizedText(L("DATABASE_BUSY_TRY_AGAIN")));
    }
    Boxes.clear();
    // The connection is closed before the file is overwritten with 4096 bytes of 'x', so the
    // reopened database is not valid SQLite and the box caption is the SQLite exception one.
    Database.reset();
    QFile file(DatabasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    file.close();
    Database = std::make_unique<TSQLiteDatabase>(DatabasePath());
    TExamSessionsContainer container(Database.get());
    EXPECT_EQ(container.Count(), 0);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, L("SQLite Exception"));
}

// ---- incorrect-question counters ----

class IncorrectQuestionsTest : public StoresTest {
protected:
    // Reads the counter blob of one exam directly. "no row" stands for a missing row, so it cannot
    // be confused with an empty blob.
    QByteArray Stored(const QString& AMD5) {
        TSQLiteTable row =
            Database->GetTable(L("SELECT incorrect_data FROM incorrect_questions WHERE exam_md5 = ?"), {AMD5});
        return row.Eof() ? QByteArray("no row") : row.FieldAsBytes(0);
    }
    void Add(TIncorrectQuestionsSQLiteTable& ATable, const QByteArray& AFlags) {
        TMemoryStream flags(AFlags);
        ATable.InsertToDataBase(flags);
    }
};

// Counters are keyed by exam checksum, not by candidate. A second candidate adds to the same row,
// and candidate_name keeps the first name.
TEST_F(IncorrectQuestionsTest, SessionsAddTheirFlagsToTheCountersOfTheExam) {
    TIncorrectQuestionsSQLiteTable table(Database.get());
    table.ExamMD5 = L("EXAM1");
    table.CandidateName = L("O\"Brien Иван");
    // QuestionCount(n) counts the questions whose counter is at least n. With no row, even n = 0
    // gives 0. With the counters [0, 0, 2] below, it gives 3 for 0, 1 for 1 and for 2, and 0 for
    // 3.
    EXPECT_EQ(table.QuestionCount(0), 0);

    Add(table, Flags({0, 0, 1}));
    EXPECT_EQ(table.QuestionCount(1), 1);
    EXPECT_EQ(table.QuestionCount(2), 0);
    // Another candidate adds to the same counters.
    table.CandidateName = L("Anna");
    Add(table, Flags({0, 0, 1}));
    // The twelve bytes are Flags({0, 0, 2}): both sessions flagged the third question.
    EXPECT_EQ(Stored(L("EXAM1")), Bytes({0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(table.QuestionCount(1), 1);
    EXPECT_EQ(table.QuestionCount(2), 1);
    EXPECT_EQ(table.QuestionCount(3), 0);
    EXPECT_EQ(table.QuestionCount(0), 3);
    TSQLiteTable rows = Database->GetTable(L("SELECT id, candidate_name FROM incorrect_questions"));
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.FieldAsString(1), L("O\"Brien Иван"));
    // After the add, the table's ID holds the row it wrote.
    EXPECT_EQ(table.ID, rows.FieldAsInteger(0));

    // The stored length decides: surplus flags add nothing, missing ones 0.
    Add(table, Flags({1, 1, 1, 1, 1}));
    // Trace: [0, 0, 2] plus [1, 1, 1, 1, 1] gives [1, 1, 3], and the two extra flags are dropped.
    // Then [5] adds to the first counter only, giving [6, 1, 3].
    EXPECT_EQ(Stored(L("EXAM1")), Flags({1, 1, 3}));
    Add(table, Flags({5}));
    EXPECT_EQ(Stored(L("EXAM1")), Flags({6, 1, 3}));

    // Another exam has counters of its own.
    table.ExamMD5 = L("EXAM2");
    // QuestionCount reads the row of the current ExamMD5, and there is no row for EXAM2.
    EXPECT_EQ(table.QuestionCount(0), 0);
    TMemoryStream untouched(QByteArrayLiteral("keep"));
    // With no row, the stream is left exactly as it was. With a row, its content is replaced by
    // the blob and it is rewound to position 0.
    table.GetIncorrectQuestionTable(QString(), L("EXAM2"), untouched);
    EXPECT_EQ(untouched.Bytes(), QByteArrayLiteral("keep"));
    table.GetIncorrectQuestionTable(QString(), L("EXAM1"), untouched);
    EXPECT_EQ(untouched.Bytes(), Flags({6, 1, 3}));
    EXPECT_EQ(untouched.Position(), 0);
}

// A row whose incorrect_data is NULL counts as having no counters. The add fills in that row
// instead of inserting a second one.
TEST_F(IncorrectQuestionsTest, ARowWithoutCountersCountsAsZeros) {
    TIncorrectQuestionsSQLiteTable table(Database.get());
    Database->ExecSQL(L("INSERT INTO incorrect_questions (candidate_name, exam_md5) VALUES ('a', 'EXAM')"));
    table.ExamMD5 = L("EXAM");
    EXPECT_EQ(table.QuestionCount(0), 0);
    Add(table, Flags({1, 0, 1}));
    EXPECT_EQ(Stored(L("EXAM")), Flags({1, 0, 1}));
    EXPECT_EQ(Database->GetTable(L("SELECT count(*) FROM incorrect_questions")).FieldAsInteger(0), 1);
}

// A stored blob whose length is not a multiple of four makes an add throw EReadError and stay
// unwritten. Reads still count the whole counters at the front.
TEST_F(IncorrectQuestionsTest, DamagedCountersOrFlagsAreRefusedAndKept) {
    TIncorrectQuestionsSQLiteTable table(Database.get());
    table.ExamMD5 = L("EXAM");
    Add(table, Flags({2, 0, 1}));
    // left(10) keeps the first two counters, [2, 0], and half of the third.
    const QByteArray truncated = Flags({2, 0, 1}).left(10);
    Database->ExecSQL(L("UPDATE incorrect_questions SET incorrect_data = ?"), {truncated});
    EXPECT_THROW(Add(table, Flags({1, 1, 1})), EReadError);
    EXPECT_EQ(Stored(L("EXAM")), truncated);
    // Whole counters still count.
    EXPECT_EQ(table.QuestionCount(1), 1);
    EXPECT_EQ(table.QuestionCount(0), 2);

    // Flags that are no whole int32 values are refused before anything.
    table.ExamMD5 = L("OTHER");
    EXPECT_THROW(Add(table, QByteArrayLiteral("\x01\x00\x00")), EReadError);
    // The refusal comes before any row is created for OTHER.
    EXPECT_EQ(Stored(L("OTHER")), QByteArray("no row"));
}

// Counters stored at the ends of their range stay there instead of
// wrapping round to the other end.
TEST_F(IncorrectQuestionsTest, CountersStopAtTheEndsOfTheirRange) {
    // Trace: top + 1 stays top, (top - 1) + 5 stops at top, bottom - 1 stays bottom, and 7 + 1
    // gives 8. Both top counters are then counted by QuestionCount(top).
    constexpr qint32 top = std::numeric_limits<qint32>::max();
    constexpr qint32 bottom = std::numeric_limits<qint32>::min();
    TIncorrectQuestionsSQLiteTable table(Database.get());
    table.ExamMD5 = L("EXAM");
    Add(table, Flags({top, top - 1, bottom, 7}));
    Add(table, Flags({1, 5, -1, 1}));
    EXPECT_EQ(Stored(L("EXAM")), Flags({top, top, bottom, 8}));
    EXPECT_EQ(table.QuestionCount(top), 2);
}

// The trigger fails only UPDATE statements, so the add writes the counters by an update after it
// inserts the row. The failure must also undo that insert.
TEST_F(IncorrectQuestionsTest, ARowAndItsCountersLandTogether) {
    TIncorrectQuestionsSQLiteTable table(Database.get());
    table.ExamMD5 = L("EXAM");
    // The row goes in, then writing its counters fails: neither stays.
    Database->ExecSQL(L("CREATE TRIGGER refuse BEFORE UPDATE ON incorrect_questions "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(Add(table, Flags({1})), ESQLiteException);
    EXPECT_EQ(Stored(L("EXAM")), QByteArray("no row"));
    Database->ExecSQL(L("DROP TRIGGER refuse"));
    {
        auto other = LockDatabase();
        // With the database locked, the whole add fails and leaves no row.
        EXPECT_THROW(Add(table, Flags({1})), ESQLiteException);
    }
    EXPECT_EQ(Stored(L("EXAM")), QByteArray("no row"));
    // Once the lock is released, the same add succeeds.
    Add(table, Flags({1}));
    EXPECT_EQ(Stored(L("EXAM")), Flags({1}));
}
