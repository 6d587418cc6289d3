/*
 * Tests the two stream forms of exam launch options and the exam list kept in the SQLite table
 * exam_list. The database form holds every option field; the per-section form stores one flag per
 * section of the open file. Both must raise EReadError on damaged input. The list tests build exam
 * files on disk, add them through the list, and read the table back to check that titles, paths,
 * modes and stored options match. They also check that duplicates, unreadable files and a database
 * locked by another connection are reported through message boxes without changing the list.
 */
#include "StoresTestSupport.h"

#include "model/ZELExamDocument.h"
#include "model/ZELSectionCollection.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "session/ZELExamLaunchOptions.h"
#include "session/ZELManagerExamList.h"

#include <QFile>

using namespace zel;
using namespace zel::test;

namespace {

using zel::test::L;

// A -1 among the ids stands for the questions without a section. The quote and Cyrillic letters in
// the name test string encoding.
TZELExamLaunchOptions SampleOptions() {
    TZELExamLaunchOptions options;
    options.CandidateName = L("O\"Brien Иван");
    options.QuestionSetMode = TQuestionSetMode::emSelectedSection;
    options.ExamIndex = 2;
    options.SelectedSections = {3, 7, -1};
    options.QuestionNumberLimit = 25;
    options.QuestionRangeFrom = 4;
    options.QuestionRangeTo = 19;
    options.IncorrectCount = 2;
    options.TimerOn = true;
    options.TimeLimitMin = 90;
    return options;
}

// The section ids are set by hand after creation so each test controls which ids the collection
// holds.
void AddSections(TZELSectionCollection& ASections, const QList<int>& AIds) {
    for (const int id : AIds)
        ASections.AddNewSection(QStringLiteral("S%1").arg(id))->SectionID = id;
}

}  // namespace

// ---- launch options ----

TEST(ExamLaunchOptionsTest, DatabaseFormRoundTripsEveryFieldItHolds) {
    const TZELExamLaunchOptions written = SampleOptions();
    TMemoryStream stream;
    written.SaveToStreamForDB(stream);

    // These two are set before reading to show the database form does not overwrite them.
    TZELExamLaunchOptions read;
    read.TrainingMode = true;
    read.ExamMode = TExamMode::emCaseStudy;
    stream.SetPosition(0);
    read.ReadFromStreamForDB(stream);
    EXPECT_EQ(read.SelectedSections, (QList<int>{3, 7, -1}));
    EXPECT_EQ(read.CandidateName, written.CandidateName);
    EXPECT_EQ(read.QuestionSetMode, TQuestionSetMode::emSelectedSection);
    EXPECT_EQ(read.ExamIndex, 2);
    EXPECT_EQ(read.QuestionNumberLimit, 25);
    EXPECT_EQ(read.QuestionRangeFrom, 4);
    EXPECT_EQ(read.QuestionRangeTo, 19);
    EXPECT_EQ(read.IncorrectCount, 2);
    EXPECT_TRUE(read.TimerOn);
    EXPECT_EQ(read.TimeLimitMin, 90);
    // The exam list keeps these two in columns of their own.
    EXPECT_TRUE(read.TrainingMode);
    EXPECT_EQ(read.ExamMode, TExamMode::emCaseStudy);
    // Position equal to Size shows the reader consumed every written byte and no more.
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(ExamLaunchOptionsTest, DatabaseFormAddsTheNoSectionEntryOnlyOnce) {
    // The flag alone, without -1 among the ids, still selects the
    // questions without a section.
    TMemoryStream stream;
    // Written field by field in the order the per-section test reads back: name, set mode, exam
    // index and the no-section flag, then a count of one with id 5, and the remaining fields.
    WriteStreamString(QString(), stream);
    WriteStreamByte(1, stream);
    WriteStreamInteger(0, stream);
    WriteStreamBoolean(true, stream);
    WriteStreamInteger(1, stream);
    WriteStreamInteger(5, stream);
    for (int i = 0; i < 4; ++i)
        WriteStreamInteger(0, stream);
    WriteStreamBoolean(false, stream);
    WriteStreamInteger(0, stream);
    stream.SetPosition(0);
    TZELExamLaunchOptions read;
    read.ReadFromStreamForDB(stream);
    // The flag adds -1 once. Reading SampleOptions, which already holds -1, gives {3, 7, -1}, not
    // two -1 entries.
    EXPECT_EQ(read.SelectedSections, (QList<int>{5, -1}));
}

TEST(ExamLaunchOptionsTest, PerSectionFormFollowsTheSectionsOfTheFile) {
    TZELSectionCollection five;
    AddSections(five, {10, 20, 30, 40, 50});
    TZELExamLaunchOptions written = SampleOptions();
    written.SelectedSections = {20, 50, 30, -1};
    TMemoryStream stream;
    // Only sections present in the collection get a flag, so the 20, 50 and 30 ids map to
    // positions in file order.
    written.SaveToStream(stream, five);

    // Fields 1 to 4, then N = 5 and one flag per section in file order.
    stream.SetPosition(0);
    // The name is skipped. The byte, integer and boolean that follow are the set mode, the exam
    // index 2 and the no-section flag set by the -1.
    ReadStreamString(stream);
    EXPECT_EQ(ReadStreamByte(stream), 1);
    EXPECT_EQ(ReadStreamInteger(stream), 2);
    EXPECT_TRUE(ReadStreamBoolean(stream));
    ASSERT_EQ(ReadStreamInteger(stream), 5);
    QList<bool> flags;
    for (int i = 0; i < 5; ++i)
        flags << ReadStreamBoolean(stream);
    // Sections 10 to 50 in order: 20, 30 and 50 were selected, so the flags are false, true, true,
    // false, true.
    EXPECT_EQ(flags, (QList<bool>{false, true, true, false, true}));

    TZELSectionCollection three;
    AddSections(three, {10, 20, 30});
    TZELExamLaunchOptions read;
    read.QuestionRangeFrom = 7;
    read.IncorrectCount = 3;
    stream.SetPosition(0);
    // Read against three sections, the flags for positions 4 and 5 are still consumed but have no
    // section to name. Only 20 and 30 are kept, and the no-section flag adds -1.
    read.ReadFromStream(stream, three);
    EXPECT_EQ(read.SelectedSections, (QList<int>{20, 30, -1}));
    EXPECT_EQ(read.QuestionNumberLimit, 25);
    EXPECT_TRUE(read.TimerOn);
    EXPECT_EQ(read.TimeLimitMin, 90);
    EXPECT_EQ(stream.Position(), stream.Size());
    // Not part of this form: left as they were.
    EXPECT_EQ(read.QuestionRangeFrom, 7);
    EXPECT_EQ(read.IncorrectCount, 3);
}

// Each prefix shorter than the full form must fail, from zero bytes up to one byte short.
TEST(ExamLaunchOptionsTest, DamagedFormsRaiseAReadErrorInsteadOfAllocatingOrReadingOn) {
    TZELSectionCollection sections;
    AddSections(sections, {1, 2});
    TMemoryStream perSection;
    SampleOptions().SaveToStream(perSection, sections);
    TMemoryStream database;
    SampleOptions().SaveToStreamForDB(database);

    const auto readPerSection = [&sections](const QByteArray& ABytes) {
        TMemoryStream stream(ABytes);
        TZELExamLaunchOptions options;
        options.ReadFromStream(stream, sections);
    };
    const auto readDatabase = [](const QByteArray& ABytes) {
        TMemoryStream stream(ABytes);
        TZELExamLaunchOptions options;
        options.ReadFromStreamForDB(stream);
    };
    // Every truncation of both forms.
    for (qsizetype cut = 0; cut < perSection.Size(); ++cut)
        EXPECT_THROW(readPerSection(perSection.Bytes().left(cut)), EReadError) << cut;
    for (qsizetype cut = 0; cut < database.Size(); ++cut)
        EXPECT_THROW(readDatabase(database.Bytes().left(cut)), EReadError) << cut;

    // A huge section count, and a mode that does not exist.
    const qsizetype countAt = 4 + 2 + QString(L("O\"Brien Иван")).toUtf8().size() + 1 + 4 + 1;
    QByteArray huge = database.Bytes();
    // Setting the byte at countAt + 3 to 0x7F turns the count into a huge number. The reader must
    // refuse it rather than allocate for it.
    huge[countAt + 3] = char(0x7F);
    EXPECT_THROW(readDatabase(huge), EReadError);
    QByteArray badMode = database.Bytes();
    // The byte six before the count gets 9, a value the test uses as a set mode that does not
    // exist.
    badMode[countAt - 6] = char(9);
    EXPECT_THROW(readDatabase(badMode), EReadError);
}

// ---- exam list ----

class ExamListTest : public StoresTest {
protected:
    // An exam file whose header carries the number and title.
    QString WriteExamFile(const QString& AName, const QString& ANumber, const QString& ATitle) {
        // Only the header fields are filled: the list reads number and title from the saved
        // document.
        TZELExamDocument doc;
        doc.FileProperties().ExamNumber = ANumber;
        doc.FileProperties().ExamTitle = ATitle;
        TMemoryStream bytes;
        doc.Save(bytes);
        const QString path = FilePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.Bytes());
        return path;
    }

    // Columns by index: 0 id, 1 title, 2 file name, 3 loaded_by_scan, 4 launch options, 5 training
    // mode, 6 exam number, 7 case-study mode.
    TSQLiteTable Rows() {
        return Database->GetTable(QStringLiteral(
            "SELECT id, title, file_name, loaded_by_scan, exam_launch_options, training_mode, exam_number, "
            "casestudy_mode FROM exam_list ORDER BY id"));
    }
};

TEST_F(ExamListTest, AnExamFileIsListedAsNumberAndTitleAndStoredAsGiven) {
    // Number and title are trimmed and joined with one space, so " 70-1 " and " Net " give "70-1
    // Net". The quotes in the file name test storage of the path.
    const QString path = WriteExamFile(L("net \"1\".zel"), L(" 70-1 "), L(" Net "));
    TExamList list(nullptr, Database.get());
    TExamItem* item = list.AddExamFromFile(path, true, false, false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Title(), L("70-1 Net"));
    EXPECT_EQ(item->ExamNumber, L("70-1"));
    auto* grid = static_cast<TExamListMemoryGrid*>(list.Grid());
    ASSERT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->Row(0)->Caption, L("70-1 Net"));
    EXPECT_EQ(grid->Row(0)->FileName, path);
    // The newly added row is selected.
    EXPECT_TRUE(grid->Row(0)->IsSelected);

    // A quote in the path is stored as it is.
    TSQLiteTable rows = Rows();
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.FieldAsInteger(0), item->ID);
    EXPECT_EQ(rows.FieldAsString(1), L("70-1 Net"));
    EXPECT_EQ(rows.FieldAsString(2), path);
    EXPECT_EQ(rows.FieldAsInteger(3), 0);
    // A new entry has no launch options stored yet, so the column stays NULL.
    EXPECT_TRUE(rows.FieldIsNull(4));
    EXPECT_EQ(rows.FieldAsString(6), L("70-1"));

    // Without a number the title stands alone.
    const QString plain = WriteExamFile(L("plain.zel"), L("  "), L("Only Title"));
    // A number of only spaces trims to empty, and the title is then used with no leading space.
    EXPECT_EQ(list.AddExamFromFile(plain, false, false, false)->Title(), L("Only Title"));
}

TEST_F(ExamListTest, TitlesLongerThanEightyCharactersAreCutInTheRow) {
    TExamList list(nullptr, Database.get());
    // Exactly 80 characters fit; 81 are cut to the first 80 followed by "...".
    const QString exact(80, QLatin1Char('a'));
    const QString longer = exact + QStringLiteral("b");
    list.AddExam(false, L("/x/a.zel"), exact, QString(), false, false, false);
    TExamItem* item = list.AddExam(false, L("/x/b.zel"), longer, QString(), false, false, false);
    auto* grid = static_cast<TExamListMemoryGrid*>(list.Grid());
    EXPECT_EQ(grid->Row(0)->Caption, exact);
    EXPECT_EQ(grid->Row(1)->Caption, exact + L("..."));
    // The cut affects only the grid caption. The item keeps its full title.
    EXPECT_EQ(item->Title(), longer);

    // SetTitle and SetFileName refresh the grid row of the item in place.
    item->SetTitle(longer + L("c"));
    EXPECT_EQ(grid->Row(1)->Caption, exact + L("..."));
    item->SetTitle(L("short"));
    EXPECT_EQ(grid->Row(1)->Caption, L("short"));
    item->SetFileName(L("/y/b.zel"));
    EXPECT_EQ(grid->Row(1)->FileName, L("/y/b.zel"));
}

TEST_F(ExamListTest, AddingAListedPathAgainIsRefusedAndSelectsTheEntry) {
    const QString first = WriteExamFile(L("a.zel"), L("1"), L("A"));
    const QString second = WriteExamFile(L("b.zel"), L("2"), L("B"));
    TExamList list(nullptr, Database.get());
    TExamItem* a = list.AddChosenExamFile(first);
    TExamItem* b = list.AddChosenExamFile(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_FALSE(a->ListItem->Selected());
    EXPECT_TRUE(b->ListItem->Selected());

    // Leading spaces are trimmed before the duplicate check, so this path matches first. The list
    // and table stay at two rows, an information box is shown, and the selection moves to the
    // existing entry.
    EXPECT_EQ(list.AddChosenExamFile(L("  ") + first), nullptr);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(Rows().RowCount(), 2);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, LocalizedText(L("ALREADY_EXISTS_IN_EXAM_LIST")));
    EXPECT_EQ(Boxes[0].Type & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_TRUE(a->ListItem->Selected());
    EXPECT_FALSE(b->ListItem->Selected());

    // The same path in other letters is another file.
    EXPECT_EQ(list.IsExamPresent(first.toUpper()), nullptr);
}

TEST_F(ExamListTest, AFileThatCannotBeReadKeepsTheListAndTheSelection) {
    const QString good = WriteExamFile(L("a.zel"), L("1"), L("A"));
    const QString broken = FilePath(L("broken.zel"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an exam file at all");
    file.close();

    TExamList list(nullptr, Database.get());
    TExamItem* a = list.AddChosenExamFile(good);
    // An unreadable file adds nothing: no list entry, no table row, and the earlier selection
    // stays.
    EXPECT_EQ(list.AddChosenExamFile(broken), nullptr);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, LocalizedText(L("INVALID_FILE_FORMAT")));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(Rows().RowCount(), 1);
    EXPECT_TRUE(a->ListItem->Selected());
}

TEST_F(ExamListTest, MultiFileAddTakesExistingZelFilesOnly) {
    const QString upper = WriteExamFile(L("UPPER.ZEL"), L("1"), L("Upper"));
    const QString other = WriteExamFile(L("other.txt"), L("2"), L("Other"));
    TExamList list(nullptr, Database.get());
    // UPPER.ZEL is taken although its extension is upper case. The .txt file and the missing file
    // are skipped.
    list.AddExamFiles({upper, other, FilePath(L("missing.zel"))});
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetExam(0)->FileName(), upper);
    // Indexes outside the list, including -1, give nullptr.
    EXPECT_EQ(list.GetExam(1), nullptr);
    EXPECT_EQ(list.GetExam(-1), nullptr);
}

TEST_F(ExamListTest, LaunchOptionsAndModesComeBackWithTheList) {
    {
        TExamList list(nullptr, Database.get());
        TExamItem* item = list.AddExam(true, L("/p/\"q\".zel"), L("T \"1\""), L("N"), false, false, false);
        item->ZELExamLaunchOptions() = SampleOptions();
        item->ZELExamLaunchOptions().TrainingMode = true;
        item->ZELExamLaunchOptions().ExamMode = TExamMode::emCaseStudy;
        list.UpdateExamLaunchOptions(item);
        EXPECT_TRUE(item->ExamLaunchOptionsIsLoaded);
        list.AddExam(true, L("/p/plain.zel"), L("Plain"), QString(), false, false, false);
        // The title is changed after the options were stored, so Update must write it without
        // losing the stored options.
        item->SetTitle(L("Renamed \"x\""));
        list.Update(item);
    }
    TExamList list(nullptr, Database.get());
    list.LoadFromDataBase();
    ASSERT_EQ(list.Count(), 2);
    TExamItem* item = list.GetExam(0);
    EXPECT_EQ(item->Title(), L("Renamed \"x\""));
    EXPECT_EQ(item->FileName(), L("/p/\"q\".zel"));
    EXPECT_EQ(item->ExamNumber, L("N"));
    EXPECT_TRUE(item->ExamLaunchOptionsIsLoaded);
    EXPECT_EQ(item->ZELExamLaunchOptions().SelectedSections, (QList<int>{3, 7, -1}));
    EXPECT_TRUE(item->ZELExamLaunchOptions().TrainingMode);
    EXPECT_EQ(item->ZELExamLaunchOptions().ExamMode, TExamMode::emCaseStudy);
    // The command-line copy keeps the sections and exam mode from the stored options, but its
    // training mode reads false although the stored one is true.
    EXPECT_EQ(item->ZELExamLaunchOptionsFromCommandLine().SelectedSections, (QList<int>{3, 7, -1}));
    EXPECT_EQ(item->ZELExamLaunchOptionsFromCommandLine().ExamMode, TExamMode::emCaseStudy);
    EXPECT_FALSE(item->ZELExamLaunchOptionsFromCommandLine().TrainingMode);
    EXPECT_TRUE(list.ExistsInDataBase(item));

    TExamItem* plain = list.GetExam(1);
    // No options were ever stored for this entry, so it reports them as not loaded.
    EXPECT_FALSE(plain->ExamLaunchOptionsIsLoaded);
    // A new row is recorded with the standard exam mode.
    EXPECT_EQ(plain->ZELExamLaunchOptions().ExamMode, TExamMode::emStandard);
}

TEST_F(ExamListTest, DamagedStoredLaunchOptionsLeaveTheEntryWithDefaults) {
    // The table is made by hand, with the column layout the list expects, so a damaged blob can be
    // inserted before the list first touches it.
    Database->ExecSQL(L("CREATE TABLE exam_list (id INTEGER PRIMARY KEY AUTOINCREMENT,title TEXT,file_name TEXT,"
                        "loaded_by_scan INTEGER,exam_launch_options BLOB DEFAULT NULL,training_mode INTEGER "
                        "DEFAULT 0,exam_number TEXT,casestudy_mode INTEGER DEFAULT 1)"));
    TMemoryStream good;
    SampleOptions().SaveToStreamForDB(good);
    // The stored options are the valid database form with its last three bytes cut off.
    Database->ExecSQL(L("INSERT INTO exam_list (title, file_name, exam_launch_options) VALUES ('T', 'f', ?)"),
                      {good.Bytes().left(good.Size() - 3)});
    TExamList list(nullptr, Database.get());
    list.LoadFromDataBase();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.GetExam(0)->ExamLaunchOptionsIsLoaded);
    // The read failure leaves the entry listed with default options instead of dropping it.
    EXPECT_TRUE(list.GetExam(0)->ZELExamLaunchOptions().SelectedSections.isEmpty());
    // The row keeps its bytes until the exam is next started.
    EXPECT_EQ(Rows().FieldAsBytes(4), good.Bytes().left(good.Size() - 3));
}

TEST_F(ExamListTest, RemovingSelectedEntriesDeletesTheirRowsButNeverScannedOnes) {
    TExamList list(nullptr, Database.get());
    TExamItem* a = list.AddExam(true, L("/a.zel"), L("A"), QString(), false, false, false);
    // This entry's last flag keeps it out of the table: it gets ID 0 and no row, and
    // ExistsInDataBase reports false.
    TExamItem* scanned = list.AddExam(true, L("/s.zel"), L("S"), QString(), true, false, true);
    TExamItem* c = list.AddExam(true, L("/c.zel"), L("C"), QString(), true, false, false);
    EXPECT_EQ(scanned->ID, 0);
    EXPECT_EQ(Rows().RowCount(), 2);
    EXPECT_FALSE(list.ExistsInDataBase(scanned));

    list.DeselectAll();
    scanned->ListItem->SetSelected(true);
    c->ListItem->SetSelected(true);
    // Both selected entries leave the list and grid. Only c had a row, so the table is left with
    // just A.
    list.RemoveSelected();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetExam(0), a);
    TSQLiteTable rows = Rows();
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.FieldAsString(1), L("A"));
    EXPECT_EQ(list.Grid()->RowCount(), 1);
}

TEST_F(ExamListTest, AnEntryWhoseRowCannotBeDeletedStaysListed) {
    TExamList list(nullptr, Database.get());
    // The fifth argument selects the entry so RemoveSelected acts on it.
    TExamItem* a = list.AddExam(true, L("/a.zel"), L("A"), QString(), true, false, false);
    {
        // Another connection holds a lock while RemoveSelected runs, so deleting the row fails.
        auto other = LockDatabase();
        list.RemoveSelected();
    }
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, LocalizedText(L("DATABASE_BUSY_TRY_AGAIN")));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetExam(0), a);
    // The entry stays in both the list and the grid because its row could not be deleted.
    EXPECT_EQ(list.Grid()->RowCount(), 1);
    EXPECT_EQ(Rows().RowCount(), 1);
    // Once the lock is released the same call removes both the entry and its row.
    list.RemoveSelected();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Rows().RowCount(), 0);
}

TEST_F(ExamListTest, SelectionIsSavedAndRestored) {
    TExamList list(nullptr, Database.get());
    TExamItem* a = list.AddExam(false, L("/a.zel"), L("A"), QString(), false, false, false);
    TExamItem* b = list.AddExam(false, L("/b.zel"), L("B"), QString(), false, false, false);
    // The first row is selected because nothing was; the second was not asked to be.
    EXPECT_TRUE(a->ListItem->Selected());
    EXPECT_FALSE(b->ListItem->Selected());
    list.SaveSelection();
    list.DeselectAll();
    EXPECT_FALSE(a->ListItem->Selected());
    EXPECT_FALSE(a->ListItem->Focused());
    // RestoreSelection brings back focus as well as selection, and leaves b unselected as it was.
    list.RestoreSelection();
    EXPECT_TRUE(a->ListItem->Selected());
    EXPECT_TRUE(a->ListItem->Focused());
    EXPECT_FALSE(b->ListItem->Selected());
}

TEST_F(ExamListTest, ALockedDatabaseIsReportedAndTheListGoesOn) {
    // The lock is taken before the list is built, so its first read of the table fails and is
    // reported.
    auto other = LockDatabase();
    TExamList list(nullptr, Database.get());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, LocalizedText(L("DATABASE_BUSY_TRY_AGAIN")));
    other.reset();

    // After the lock is released a new list works normally.
    TExamList ready(nullptr, Database.get());
    TExamItem* item = ready.AddExam(true, L("/a.zel"), L("A"), QString(), false, false, false);
    other = LockDatabase();
    item->ZELExamLaunchOptions() = SampleOptions();
    // Under the lock the options cannot be stored. The item stays not loaded, a second box is
    // shown, and the column is still NULL afterwards.
    ready.UpdateExamLaunchOptions(item);
    EXPECT_FALSE(item->ExamLaunchOptionsIsLoaded);
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1].Text, LocalizedText(L("DATABASE_BUSY_TRY_AGAIN")));
    other.reset();
    EXPECT_TRUE(Rows().FieldIsNull(4));
}
