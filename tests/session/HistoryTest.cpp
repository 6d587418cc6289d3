/*
 * Checks how exam-result history records are stored in the history_items table, read back,
 * encoded, deleted, exported and recounted, and how their loading can be deferred until first use.
 * TZELHistoryManager owns the list of TZELHistoryItem records, and each item writes its own row
 * through InsertToDataBase. Each test runs on the Database of the StoresTest fixture. Errors are
 * never thrown to the test: they show up as message boxes collected in Boxes. LockDatabase returns
 * a second database object, and while it is alive, stores, deletes and loads fail with the busy
 * text, so each failure path can be driven on purpose.
 */
#include "StoresTestSupport.h"

#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "session/IncorrectQuestionsSQLiteTable.h"
#include "session/ZELHistory.h"

#include <QFile>
#include <QXmlStreamReader>

#include <functional>
#include <vector>

using namespace zel;
using namespace zel::test;

namespace {

using zel::test::L;

// One fixed moment is used as both ExamDate and ExamTime, so the combined date and time text that
// is stored and exported can be compared exactly.
const QDateTime kEnded(QDate(2024, 2, 1), QTime(9, 5, 3));

// Sets every field, with values chosen to hit edge cases: a quote and a semicolon in the exam name
// for CSV quoting, a quote and non-ASCII letters in the candidate name, a score below the passing
// score, and a second section whose PercentCorrect is -1.
void FillSample(TZELHistoryItem& AItem) {
    AItem.ExamName = L("Net \"Basics\"; Part 1");
    AItem.ExamNumber = L("70-1");
    AItem.CandidateName = L("O\"Brien Иван");
    AItem.ExamMD5 = MD5OfBuffer(QByteArrayLiteral("exam"));
    AItem.PassingScore = 700;
    AItem.CandidateScore = 533;
    AItem.Grade = false;
    AItem.ExamDate = kEnded;
    AItem.ExamTime = kEnded;
    AItem.ElapsedSec = 125;
    AItem.SubExamName = L("Exam B");
    AItem.CaseStudyMode = 0;
    AItem.IncorrectCount = 3;
    AItem.MarkedCount = 2;
    AItem.IncompleteCount = 1;
    // Sections are appended in call order, so A is read back at index 0 and B at index 1.
    TSectionHistoryItem* a = AItem.NewSectionHistoryItem();
    a->SectionTitle = L("A");
    a->QuestionCount = 10;
    a->PercentCorrect = 80;
    TSectionHistoryItem* b = AItem.NewSectionHistoryItem();
    b->SectionTitle = L("B");
    b->QuestionCount = 2;
    b->PercentCorrect = -1;
}

// An unopenable file gives an empty array, so a missing export fails a comparison instead of
// stopping the test.
QByteArray ReadFile(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class HistoryTest : public StoresTest {
protected:
    // The upgrade test installs a counter lambda that captures a local list by reference.
    // Resetting it here keeps later tests from calling into a dead frame.
    void TearDown() override {
        SetSessionFlagCounter({});
        StoresTest::TearDown();
    }
    // Reads the stored row directly, with the id bound as a parameter, so checks see the table and
    // not the manager's memory.
    TSQLiteTable Row(int AId) {
        return Database->GetTable(L("SELECT * FROM history_items WHERE id = ?"), {AId});
    }
};

TEST_F(HistoryTest, ARecordReloadsWithEveryValueAsStored) {
    int id = 0;
    {
        // The writing manager is destroyed before the checks, so the row must already be in the
        // table.
        TZELHistoryManager manager(Database.get());
        TZELHistoryItem* item = manager.NewHistoryItem();
        FillSample(*item);
        TMemoryStream info(QByteArrayLiteral("session record"));
        // The position is moved past the start, yet the stored blob holds all of "session record".
        // The insert therefore stores the whole stream, not just what is left after the current
        // position.
        info.SetPosition(5);
        EXPECT_TRUE(item->InsertToDataBase(&info));
        EXPECT_TRUE(item->FromDB);
        EXPECT_TRUE(item->FullExamInfoIsSaved);
        id = item->ID;
        EXPECT_GT(id, 0);
    }
    TSQLiteTable row = Row(id);
    // The row keeps ExamDate's date and ExamTime's time as one text value with seconds.
    EXPECT_EQ(row.FieldAsString(L("exam_datetime")), L("2024-02-01 09:05:03"));
    EXPECT_EQ(row.FieldAsString(L("candidate_name")), L("O\"Brien Иван"));
    EXPECT_EQ(row.FieldAsString(L("exam_md5")), MD5DigestToHex(MD5OfBuffer(QByteArrayLiteral("exam"))));
    EXPECT_EQ(row.FieldAsInteger(L("full_exam_info_is_saved")), 1);
    EXPECT_EQ(row.FieldAsBytes(L("full_exam_info")), QByteArrayLiteral("session record"));
    EXPECT_EQ(row.FieldAsInteger(L("not_finish")), 0);
    EXPECT_EQ(row.FieldAsString(L("computer_name")), QString());

    // A second manager loads fresh from the table, so every value below has made a full round
    // trip.
    TZELHistoryManager manager(Database.get());
    manager.LoadFromDataBase();
    ASSERT_EQ(manager.HistoryItemCount(), 1);
    const TZELHistoryItem* item = manager.GetHistoryItem(0);
    EXPECT_TRUE(item->FromDB);
    EXPECT_EQ(item->ID, id);
    EXPECT_EQ(item->ExamName, L("Net \"Basics\"; Part 1"));
    EXPECT_EQ(item->ExamNumber, L("70-1"));
    EXPECT_EQ(item->CandidateName, L("O\"Brien Иван"));
    EXPECT_EQ(item->ExamDate.date(), kEnded.date());
    EXPECT_EQ(item->ExamTime.time(), kEnded.time());
    EXPECT_EQ(item->ExamDateTimeText(), L("2024-02-01 09:05:03"));
    EXPECT_EQ(item->PassingScore, 700);
    EXPECT_EQ(item->CandidateScore, 533);
    EXPECT_FALSE(item->Grade);
    EXPECT_EQ(item->ElapsedSec, 125);
    EXPECT_EQ(item->SubExamName, L("Exam B"));
    EXPECT_EQ(item->CaseStudyMode, 0);
    EXPECT_EQ(item->IncorrectCount, 3);
    EXPECT_EQ(item->MarkedCount, 2);
    EXPECT_EQ(item->IncompleteCount, 1);
    ASSERT_EQ(item->SectionHistoryItemCount(), 2);
    EXPECT_EQ(item->GetSectionHistoryItem(0)->SectionTitle, L("A"));
    EXPECT_EQ(item->GetSectionHistoryItem(0)->QuestionCount, 10);
    EXPECT_EQ(item->GetSectionHistoryItem(0)->PercentCorrect, 80);
    EXPECT_EQ(item->GetSectionHistoryItem(1)->SectionTitle, L("B"));
    EXPECT_EQ(item->GetSectionHistoryItem(1)->QuestionCount, 2);
    EXPECT_EQ(item->GetSectionHistoryItem(1)->PercentCorrect, -1);
    // An index past the end gives nullptr rather than failing.
    EXPECT_EQ(item->GetSectionHistoryItem(2), nullptr);
    // The returned stream is owned by the caller and starts at position 0, even though the stored
    // stream did not.
    std::unique_ptr<TMemoryStream> info = item->FullExamInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Position(), 0);
    EXPECT_EQ(info->Bytes(), QByteArrayLiteral("session record"));
}

TEST_F(HistoryTest, SectionsBlobLayout) {
    TZELHistoryItem empty(nullptr);
    // With no sections, the blob is only the count 0 as a four-byte integer.
    EXPECT_EQ(empty.SectionsBlob(), QByteArray(4, '\0'));

    TZELHistoryItem item(nullptr);
    FillSample(item);
    TMemoryStream blob(item.SectionsBlob());
    // Layout for the sample: bytes 0-3 hold the count 2, bytes 4-7 hold the title length 3, bytes
    // 8-9 hold the marker, and byte 10 holds the transformed "A". The length therefore covers the
    // marker as well as the title bytes.
    EXPECT_EQ(ReadStreamInteger(blob), 2);
    // The titles are scrambled: length, marker, transformed bytes.
    EXPECT_EQ(ReadStreamInteger(blob), 3);
    EXPECT_EQ(blob.Bytes().mid(8, 2), QByteArray(2, '\xFF'));
    // Rewinds to the length so that ReadStreamStringXor reads the title as one unit.
    blob.SetPosition(4);
    EXPECT_EQ(ReadStreamStringXor(blob), L("A"));
    // QuestionCount and PercentCorrect follow the title as four-byte integers.
    EXPECT_EQ(ReadStreamInteger(blob), 10);
    EXPECT_EQ(ReadStreamInteger(blob), 80);

    // An empty title is its length 0 alone.
    TZELHistoryItem untitled(nullptr);
    untitled.NewSectionHistoryItem()->PercentCorrect = -1;
    // The integers are little-endian 32-bit: count 1 is 01 00 00 00, the empty title is its zero
    // length alone, QuestionCount is 0, and -1 is four 0xFF bytes.
    EXPECT_EQ(untitled.SectionsBlob(), Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(HistoryTest, ARecordWithoutASessionRecordStoresNone) {
    TZELHistoryManager manager(Database.get());
    TZELHistoryItem* item = manager.NewHistoryItem();
    item->ExamName = L("E");
    // A null session stream stores the flag 0 and a NULL blob, and the insert still succeeds.
    EXPECT_TRUE(item->InsertToDataBase(nullptr));
    TSQLiteTable row = Row(item->ID);
    EXPECT_EQ(row.FieldAsInteger(L("full_exam_info_is_saved")), 0);
    EXPECT_TRUE(row.FieldIsNull(L("full_exam_info")));
    EXPECT_EQ(row.FieldAsBytes(L("sections")), QByteArray(4, '\0'));
    // With nothing saved, FullExamInfo returns no stream instead of an empty one.
    EXPECT_EQ(item->FullExamInfo(), nullptr);
}

TEST_F(HistoryTest, AStoreThatFailsLeavesNoRowAndSaysWhy) {
    TZELHistoryManager manager(Database.get());
    TZELHistoryItem* item = manager.NewHistoryItem();
    FillSample(*item);
    TMemoryStream info(QByteArrayLiteral("record"));
    {
        // The lock lives only for this one insert, which fails as busy.
        auto other = LockDatabase();
        EXPECT_FALSE(item->InsertToDataBase(&info));
    }
    // A failed insert leaves the item unstored: FromDB stays false and ID stays 0.
    EXPECT_FALSE(item->FromDB);
    EXPECT_EQ(item->ID, 0);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, LocalizedText(L("DATABASE_BUSY_TRY_AGAIN")));
    // No partial row is left behind.
    EXPECT_EQ(Database->GetTable(L("SELECT count(*) FROM history_items")).FieldAsInteger(0), 0);
    // The record stays in the list, and a later store succeeds.
    EXPECT_EQ(manager.HistoryItemCount(), 1);
    // After the lock ends, the same item stores again, so a failed insert can be retried.
    EXPECT_TRUE(item->InsertToDataBase(&info));
}

TEST_F(HistoryTest, DamagedSectionBlobsLoseTheirSectionsOnlyAndAreReportedOnce) {
    TZELHistoryManager manager(Database.get());
    TZELHistoryItem* sample = manager.NewHistoryItem();
    FillSample(*sample);
    ASSERT_TRUE(sample->InsertToDataBase(nullptr));
    // The undamaged blob from the sample is the source of every damaged variant.
    const QByteArray good = sample->SectionsBlob();

    QList<QByteArray> damaged;
    // Truncations at lengths 1, 4, 7 and so on. For example, a cut at 4 keeps the count 2 but no
    // section, and other cuts end inside a length, a title or an integer.
    for (qsizetype cut = 1; cut < good.size(); cut += 3)
        damaged << good.left(cut);
    QByteArray huge = good;
    // This sets the top byte of the little-endian count, so the count becomes 0x40000002, about a
    // billion sections, far more than the bytes can hold.
    huge[3] = char(0x40);
    damaged << huge;
    QByteArray negative = good;
    // This sets the top bit of the count, so the count is negative as a signed 32-bit value.
    negative[3] = char(0x80);
    damaged << negative;
    QByteArray longTitle = good;
    // This sets the top byte of the first title length, so the title claims more bytes than the
    // blob holds.
    longTitle[7] = char(0x7F);
    damaged << longTitle;
    for (const QByteArray& blob : damaged) {
        TZELHistoryItem* item = manager.NewHistoryItem();
        FillSample(*item);
        ASSERT_TRUE(item->InsertToDataBase(nullptr));
        // The blob is replaced after the insert, so it bypasses the item's own encoder.
        Database->ExecSQL(L("UPDATE history_items SET sections = ? WHERE id = ?"), {blob, item->ID});
    }

    // Setup produced no boxes that matter here. Clearing them makes the load's report the only one
    // counted.
    Boxes.clear();
    TZELHistoryManager loaded(Database.get());
    loaded.LoadFromDataBase();
    ASSERT_EQ(loaded.HistoryItemCount(), 1 + damaged.size());
    // The first row, whose blob is intact, keeps both sections.
    EXPECT_EQ(loaded.GetHistoryItem(0)->SectionHistoryItemCount(), 2);
    for (int i = 1; i < loaded.HistoryItemCount(); ++i) {
        const TZELHistoryItem* item = loaded.GetHistoryItem(i);
        // A bad blob costs the row only its sections. Other columns, such as the name and score,
        // still load.
        EXPECT_EQ(item->SectionHistoryItemCount(), 0) << i;
        EXPECT_EQ(item->CandidateName, L("O\"Brien Иван"));
        EXPECT_EQ(item->CandidateScore, 533);
        // The stored bytes are left for a later version to read.
        EXPECT_EQ(Row(item->ID).FieldAsBytes(L("sections")), damaged[i - 1]);
    }
    // All damaged rows are reported in a single box, and that box states how many rows there were.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].Text.contains(QString::number(damaged.size())));
}

TEST_F(HistoryTest, DeletingAndClearing) {
    TZELHistoryManager manager(Database.get());
    for (int i = 0; i < 3; ++i) {
        TZELHistoryItem* item = manager.NewHistoryItem();
        item->CandidateScore = i;
        ASSERT_TRUE(item->InsertToDataBase(nullptr));
    }
    // The manager exposes the incorrect-questions store, and a row is added to it so that
    // ClearHistory can be shown to empty that table too.
    TIncorrectQuestionsSQLiteTable* counters = manager.IncorrectQuestionsSQLiteTable();
    ASSERT_NE(counters, nullptr);
    counters->ExamMD5 = L("ABC");
    TMemoryStream flags(Bytes({1, 0, 0, 0}));
    counters->InsertToDataBase(flags);

    TZELHistoryItem* middle = manager.GetHistoryItem(1);
    {
        auto other = LockDatabase();
        // A delete that fails as busy keeps the item in the list and the row in the table.
        EXPECT_FALSE(manager.DeleteHistoryItem(middle));
    }
    EXPECT_EQ(manager.HistoryItemCount(), 3);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, LocalizedText(L("DATABASE_BUSY_TRY_AGAIN")));
    // The pointer is still valid after the failed delete, and a retry succeeds.
    EXPECT_TRUE(manager.DeleteHistoryItem(middle));
    ASSERT_EQ(manager.HistoryItemCount(), 2);
    // The remaining items keep their order: the item that held score 2 moves to index 1.
    EXPECT_EQ(manager.GetHistoryItem(1)->CandidateScore, 2);
    EXPECT_EQ(Database->GetTable(L("SELECT count(*) FROM history_items")).FieldAsInteger(0), 2);

    // ClearHistory empties the list, history_items and incorrect_questions.
    manager.ClearHistory();
    EXPECT_EQ(manager.HistoryItemCount(), 0);
    EXPECT_EQ(Database->GetTable(L("SELECT count(*) FROM history_items")).FieldAsInteger(0), 0);
    EXPECT_EQ(Database->GetTable(L("SELECT count(*) FROM incorrect_questions")).FieldAsInteger(0), 0);
}

TEST_F(HistoryTest, OldRecordsAreRecountedOnceAfterTheFirstUpgradeStep) {
    // A version-0 history: no count columns yet.
    Database->ExecSQL(L("CREATE TABLE history_items (id INTEGER PRIMARY KEY AUTOINCREMENT,exam_name TEXT,"
                        "exam_number TEXT,candidate_name TEXT,exam_datetime TEXT,elapsed_sec INTEGER,passing_score "
                        "INTEGER,candidate_score INTEGER,computer_name TEXT,exam_md5 TEXT,grade INTEGER,not_finish "
                        "INTEGER,sections BLOB,full_exam_info_is_saved INTEGER,full_exam_info BLOB,incorrect_count "
                        "INTEGER)"));
    Database->ExecSQL(L("CREATE TABLE exam_list (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT)"));
    // There are three old rows: one with a session record, one without, and one whose record the
    // counter below cannot count.
    Database->ExecSQL(L("INSERT INTO history_items (exam_name, full_exam_info_is_saved, full_exam_info) "
                        "VALUES ('with', 1, X'0102')"));
    Database->ExecSQL(L("INSERT INTO history_items (exam_name, full_exam_info_is_saved) VALUES ('without', 0)"));
    Database->ExecSQL(L("INSERT INTO history_items (exam_name, full_exam_info_is_saved, full_exam_info) "
                        "VALUES ('gone file', 1, X'03')"));

    QList<QByteArray> seen;
    // The counter reads whatever is left from the stream's current position. What it records
    // therefore shows whether the stream was rewound before each count. It returns 4 for marked, 7
    // for any other flag, and no value for the unreadable record.
    SetSessionFlagCounter([&seen](TStream& AInfo, TSessionItemFlag AFlag) -> std::optional<int> {
        QByteArray bytes(AInfo.Size() - AInfo.Position(), '\0');
        AInfo.ReadBuffer(bytes.data(), bytes.size());
        seen << bytes;
        if (bytes == QByteArrayLiteral("\x03"))
            return std::nullopt;
        return AFlag == TSessionItemFlag::sfMarked ? 4 : 7;
    });
    {
        TZELHistoryManager manager(Database.get());
        // The version check reports at construction that this old database needs its counts
        // computed.
        EXPECT_TRUE(manager.ManagerDBVersion()->NeedCalcMarkedAndIncomplete());
        manager.LoadFromDataBase();
        ASSERT_EQ(manager.HistoryItemCount(), 3);
        EXPECT_EQ(manager.GetHistoryItem(0)->MarkedCount, 4);
        EXPECT_EQ(manager.GetHistoryItem(0)->IncompleteCount, 7);
        // The row without a record stays 0, and so does the row whose counter gave no value.
        EXPECT_EQ(manager.GetHistoryItem(1)->MarkedCount, 0);
        EXPECT_EQ(manager.GetHistoryItem(2)->MarkedCount, 0);
    }
    // Each record was read from its start, once per count.
    EXPECT_EQ(seen, (QList<QByteArray>{"\x01\x02", "\x01\x02", "\x03", "\x03"}));
    // The computed counts are written back to the table, not only kept in memory.
    TSQLiteTable rows = Database->GetTable(L("SELECT marked_count, incomplete_count FROM history_items ORDER BY id"));
    EXPECT_EQ(rows.FieldAsInteger(0), 4);
    EXPECT_EQ(rows.FieldAsInteger(1), 7);
    rows.Next();
    // A record without a session record keeps its NULL counts in the table.
    EXPECT_TRUE(rows.FieldIsNull(0));

    // The next start does not recount.
    seen.clear();
    TZELHistoryManager manager(Database.get());
    manager.LoadFromDataBase();
    // Once the upgrade is recorded, no recount is requested, and the counter is never called.
    EXPECT_FALSE(manager.ManagerDBVersion()->NeedCalcMarkedAndIncomplete());
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(HistoryTest, TextAndCsvExportsAreTheSameUtf8LinesEndedByCrLf) {
    TZELHistoryManager manager(Database.get());
    FillSample(*manager.NewHistoryItem());
    TZELHistoryItem* plain = manager.NewHistoryItem();
    plain->ExamName = L("Plain");
    plain->CandidateName = L("Иван");
    plain->ExamDate = kEnded;
    plain->ExamTime = kEnded;

    // The upper-case TXT extension is accepted, so the format is chosen without regard to case.
    const QString csv = FilePath(L("results.csv"));
    const QString txt = FilePath(L("results.TXT"));
    ASSERT_TRUE(manager.ExportResults(csv));
    ASSERT_TRUE(manager.ExportResults(txt));
    const QByteArray content = ReadFile(csv);
    // The CSV and TXT exports are byte-for-byte identical.
    EXPECT_EQ(content, ReadFile(txt));
    // The UTF-8 byte order mark comes first.
    ASSERT_TRUE(content.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(content.endsWith("\r\n"));
    // Splitting on LF after the mark gives two records and an empty piece after the final CRLF.
    const QList<QByteArray> lines = content.mid(3).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith('\r'));
    EXPECT_TRUE(lines[1].endsWith('\r'));
    EXPECT_TRUE(lines[2].isEmpty());
    // A field is quoted only where it holds the separator or a quote.
    const QString first = QString::fromUtf8(lines[0].chopped(1));
    // Fields are separated by semicolons. A field that contains a semicolon or a quote is wrapped
    // in quotes, with its inner quotes doubled, and the scores are written unquoted.
    EXPECT_TRUE(first.startsWith(L("\"Net \"\"Basics\"\"; Part 1\";70-1;\"O\"\"Brien Иван\";700;533;2024-02-01 ")))
        << first.toStdString();
    // Elapsed time is written as seconds with a unit, and the line ends with a trailing separator.
    EXPECT_TRUE(first.endsWith(L(";125 sec;")));
    // Fields that were never set are left empty for text and written as 0 for scores, with no
    // quoting.
    EXPECT_TRUE(QString::fromUtf8(lines[1]).startsWith(L("Plain;;Иван;0;0;2024-02-01 ")));
}

TEST_F(HistoryTest, XmlExportCarriesOneElementPerRecord) {
    TZELHistoryManager manager(Database.get());
    FillSample(*manager.NewHistoryItem());
    const QString path = FilePath(L("results.XML"));
    ASSERT_TRUE(manager.ExportResults(path));
    QXmlStreamReader reader(ReadFile(path));
    // The root element is exam_history, and each record is a history_item whose fields are
    // attributes.
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), L("exam_history"));
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), L("history_item"));
    const QXmlStreamAttributes attributes = reader.attributes();
    // The reader unescapes the attributes, so quotes and non-ASCII letters come back exactly as
    // set.
    EXPECT_EQ(attributes.value(L("exam_name")), L("Net \"Basics\"; Part 1"));
    EXPECT_EQ(attributes.value(L("candidate_name")), L("O\"Brien Иван"));
    EXPECT_EQ(attributes.value(L("passing_score")), L("700"));
    EXPECT_EQ(attributes.value(L("candidate_score")), L("533"));
    EXPECT_TRUE(attributes.value(L("exam_time")).startsWith(L("2024-02-01 ")));
    EXPECT_EQ(attributes.value(L("elapsed_sec")), L("125"));
    EXPECT_FALSE(reader.hasError());
}

TEST_F(HistoryTest, AnUnknownExtensionWritesNothingAndSaysWhy) {
    TZELHistoryManager manager(Database.get());
    FillSample(*manager.NewHistoryItem());
    // An unknown extension and a name with no extension are both refused before any file is
    // created.
    for (const QString& name : {L("results.xls"), L("results")}) {
        Boxes.clear();
        EXPECT_FALSE(manager.ExportResults(FilePath(name)));
        EXPECT_FALSE(QFile::exists(FilePath(name)));
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, LocalizedText(L("UNKNOWN_EXPORT_FORMAT")));
    }
    // A folder that does not exist is reported too.
    Boxes.clear();
    // A path into a folder that does not exist fails with one box, whose text names the path.
    EXPECT_FALSE(manager.ExportResults(FilePath(L("missing/results.csv"))));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].Text.contains(L("missing/results.csv")));
}

// A manager told to load on first use reads nothing until an operation needs
// the records; whichever comes first, the stored records come first and in
// table order, and a record of this run follows them. A new record reads
// nothing: the end of an exam stores it without a read, and the load later
// puts the same record after the rows stored before it, once.
TEST_F(HistoryTest, RecordsLoadOnFirstUseBeforeAnythingElseTouchesThem) {
    {
        // Three rows are stored in a fresh table, and later cases rely on their ids being 1 to 3.
        TZELHistoryManager writer(Database.get());
        for (int i = 0; i < 3; ++i) {
            TZELHistoryItem* item = writer.NewHistoryItem();
            item->CandidateName = L("stored %1").arg(i);
            ASSERT_TRUE(item->InsertToDataBase(nullptr));
        }
    }
    const QString exported = Dir.filePath(L("first.csv"));
    // Each case pairs a first use with the record count expected afterwards and with whether that
    // use itself triggers the load.
    struct TFirstUse {
        const char* Name;
        std::function<void(TZELHistoryManager&)> Use;
        int Count;  // records afterwards, besides the one stored meanwhile
        bool Loads;
    };
    TZELHistoryItem* made = nullptr;
    // Counting loads the 3 stored rows plus "meanwhile", giving 4. A new record does not load, so
    // Count 4 means 3 stored rows plus the made record, with "meanwhile" added at the load. Export
    // loads and writes four CRLF-ended lines.
    const std::vector<TFirstUse> uses = {
        {"count", [](TZELHistoryManager& M) { EXPECT_EQ(M.HistoryItemCount(), 4); }, 3, true},
        {"new record",
         [&made](TZELHistoryManager& M) {
             made = M.NewHistoryItem();
             made->CandidateName = L("this run");
             EXPECT_TRUE(made->InsertToDataBase(nullptr));
         },
         4, false},
        {"export",
         [&exported](TZELHistoryManager& M) {
             ASSERT_TRUE(M.ExportResults(exported));
             EXPECT_EQ(QString::fromUtf8(ReadFile(exported)).count(L("\r\n")), 4);
         },
         3, true},
    };
    for (const TFirstUse& use : uses) {
        SCOPED_TRACE(use.Name);
        TZELHistoryManager manager(Database.get());
        // Deferred: nothing is read yet, and LoadPending reports that.
        manager.LoadFromDataBaseOnFirstUse();
        EXPECT_TRUE(manager.LoadPending());
        // Rows stored meanwhile are there when the records load.
        Database->ExecSQL(L("INSERT INTO history_items (candidate_name) VALUES (?)"), {L("meanwhile")});
        use.Use(manager);
        // Only the new-record case leaves the load pending after its use. HistoryItemCount on the
        // next line then performs it.
        EXPECT_EQ(manager.LoadPending(), !use.Loads);
        ASSERT_EQ(manager.HistoryItemCount(), use.Count + 1);
        EXPECT_FALSE(manager.LoadPending());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(manager.GetHistoryItem(i)->CandidateName, L("stored %1").arg(i));
        EXPECT_EQ(manager.GetHistoryItem(3)->CandidateName, L("meanwhile"));
        if (use.Count == 4) {
            // The record stored in this run is placed after the loaded rows as the same object,
            // not a second copy read from its row.
            EXPECT_EQ(manager.GetHistoryItem(4), made) << "the same record, after the rows stored before it";
        }
        // Removing every row past the first three resets the table for the next case.
        Database->ExecSQL(L("DELETE FROM history_items WHERE id > 3"));
    }

    // Clearing before any use leaves nothing to load afterwards.
    TZELHistoryManager manager(Database.get());
    manager.LoadFromDataBaseOnFirstUse();
    manager.ClearHistory();
    EXPECT_EQ(manager.HistoryItemCount(), 0);
    EXPECT_EQ(Database->GetTable(L("SELECT count(*) FROM history_items")).FieldAsInteger(0), 0);
    // Clearing a pending history gives no message box.
    EXPECT_TRUE(Boxes.empty());
}

// A history another program holds while it is first needed says so and
// loads at the next use instead of staying empty for the rest of the run.
TEST_F(HistoryTest, AHistoryHeldByAnotherProgramLoadsAtTheNextUse) {
    {
        TZELHistoryManager writer(Database.get());
        for (int i = 0; i < 2; ++i) {
            TZELHistoryItem* item = writer.NewHistoryItem();
            item->CandidateName = L("stored %1").arg(i);
            ASSERT_TRUE(item->InsertToDataBase(nullptr));
        }
    }
    TZELHistoryManager manager(Database.get());
    manager.LoadFromDataBaseOnFirstUse();
    // The lock is taken before the first use, so the deferred load meets a busy database.
    std::unique_ptr<TSQLiteDatabase> other = LockDatabase();
    // While the table is locked, the count is 0, one busy box is shown and the load stays pending.
    EXPECT_EQ(manager.HistoryItemCount(), 0);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, LocalizedText(L("DATABASE_BUSY_TRY_AGAIN")));
    EXPECT_TRUE(manager.LoadPending());
    other.reset();
    // After the lock ends, the next use loads both rows.
    ASSERT_EQ(manager.HistoryItemCount(), 2);
    EXPECT_EQ(manager.GetHistoryItem(1)->CandidateName, L("stored 1"));
    EXPECT_FALSE(manager.LoadPending());
    // The successful load adds no second box.
    EXPECT_EQ(Boxes.size(), 1u);
}
