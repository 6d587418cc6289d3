/*
 * Checks TManagerDBVersion, which on construction reads the database's user version and runs each
 * later numbered schema step, where each step adds columns to tables that already exist. It then
 * records the last version it reached, which here is 6. A step adds a column only if that column
 * is absent, and leaves a table that does not exist for its store to create. A step that fails is
 * shown in a box, and the stored version stops before it. A locked or damaged database is reported
 * through Boxes, and TZELHistoryManager still works with an empty history.
 */
#include "StoresTestSupport.h"

#include "platform/Texts.h"
#include "session/ManagerDBVersion.h"
#include "session/ZELHistory.h"

#include <QFile>

using namespace zel;
using namespace zel::test;

namespace {

using zel::test::L;

// The tables of a version-3 player: none of the columns of steps 4 to 6.
void CreateVersion3Tables(TSQLiteDatabase& ADatabase) {
    ADatabase.ExecSQL(L("CREATE TABLE history_items (id INTEGER PRIMARY KEY AUTOINCREMENT,exam_name TEXT,"
                        "exam_number TEXT,candidate_name TEXT,exam_datetime TEXT,elapsed_sec INTEGER,passing_score "
                        "INTEGER,candidate_score INTEGER,computer_name TEXT,exam_md5 TEXT,grade INTEGER,not_finish "
                        "INTEGER,sections BLOB,full_exam_info_is_saved INTEGER,full_exam_info BLOB,incorrect_count "
                        "INTEGER,marked_count INTEGER,incomplete_count INTEGER)"));
    ADatabase.ExecSQL(L("CREATE TABLE exam_list (id INTEGER PRIMARY KEY AUTOINCREMENT,title TEXT,file_name TEXT,"
                        "loaded_by_scan INTEGER,exam_launch_options BLOB DEFAULT NULL,training_mode INTEGER "
                        "DEFAULT 0)"));
    // A single row is added so the defaults that the new columns give to existing rows can be
    // checked.
    ADatabase.ExecSQL(L("INSERT INTO exam_list (title, file_name, loaded_by_scan) VALUES ('Old', '/old.zel', 0)"));
    // The user version is 3, so only steps 4 to 6 run.
    ADatabase.SetUserVersion(3);
}

}  // namespace

class ManagerDBVersionTest : public StoresTest {};

TEST_F(ManagerDBVersionTest, ANewDatabaseIsMarkedCurrentWithoutAlteringAnything) {
    TManagerDBVersion version(Database.get());
    // A database with no tables is marked 6 straight away, while UserVersion keeps the 0 that was
    // read before marking.
    EXPECT_EQ(Database->GetUserVersion(), 6);
    EXPECT_EQ(version.UserVersion, 0u);
    // A new database has no old records, so no recount is requested.
    EXPECT_FALSE(version.NeedCalcMarkedAndIncomplete());
    EXPECT_TRUE(Boxes.empty());

    // The stores then create their tables whole.
    TZELHistoryManager manager(Database.get());
    // The manager creates history_items with all its columns, and the version stays at 6.
    EXPECT_TRUE(Columns(L("history_items")).contains(L("sub_exam_name")));
    EXPECT_EQ(Database->GetUserVersion(), 6);
}

TEST_F(ManagerDBVersionTest, AVersion3DatabaseGainsTheMissingColumnsAndEndsAtSix) {
    CreateVersion3Tables(*Database);
    TManagerDBVersion version(Database.get());
    // UserVersion is the value read at start, not the value written after the upgrade.
    EXPECT_EQ(version.UserVersion, 3u);
    EXPECT_GT(version.SchemaVersion, 1u);
    EXPECT_FALSE(version.NeedCalcMarkedAndIncomplete());
    EXPECT_EQ(Database->GetUserVersion(), 6);
    EXPECT_TRUE(Boxes.empty());

    const QStringList list = Columns(L("exam_list"));
    EXPECT_TRUE(list.contains(L("exam_number")));
    EXPECT_TRUE(list.contains(L("casestudy_mode")));
    const QStringList history = Columns(L("history_items"));
    EXPECT_TRUE(history.contains(L("casestudy_mode")));
    EXPECT_TRUE(history.contains(L("sub_exam_name")));
    // The old row gets the new columns' defaults.
    TSQLiteTable row = Database->GetTable(L("SELECT exam_number, casestudy_mode FROM exam_list"));
    EXPECT_TRUE(row.FieldIsNull(0));
    // The added exam_list columns give the existing row a NULL exam_number and a casestudy_mode of
    // 1.
    EXPECT_EQ(row.FieldAsInteger(1), 1);
    // A table that did not exist is left for its store to create.
    EXPECT_FALSE(Database->TableExists(L("exam_sessions")));

    // A second start changes nothing.
    TManagerDBVersion again(Database.get());
    // At version 6, a second construction runs no step, and the columns stay as they were.
    EXPECT_EQ(again.UserVersion, 6u);
    EXPECT_EQ(Columns(L("exam_list")), list);
}

TEST_F(ManagerDBVersionTest, VersionZeroWithTheFirstColumnsMissingRecountsAndCompletesEverything) {
    Database->ExecSQL(L("CREATE TABLE history_items (id INTEGER PRIMARY KEY AUTOINCREMENT, exam_name TEXT)"));
    Database->ExecSQL(L("CREATE TABLE exam_sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, exam_md5 TEXT)"));
    Database->ExecSQL(L("CREATE TABLE exam_list (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT)"));
    TManagerDBVersion version(Database.get());
    // Starting from version 0, the recount of marked and incomplete counts is requested.
    EXPECT_TRUE(version.NeedCalcMarkedAndIncomplete());
    EXPECT_EQ(Database->GetUserVersion(), 6);
    // The column lists show the order in which the steps added columns, each after the columns the
    // table already had.
    EXPECT_EQ(Columns(L("history_items")),
              (QStringList{L("id"), L("exam_name"), L("marked_count"), L("incomplete_count"), L("casestudy_mode"),
                           L("sub_exam_name")}));
    EXPECT_EQ(Columns(L("exam_list")), (QStringList{L("id"), L("title"), L("exam_launch_options"),
                                                    L("training_mode"), L("exam_number"), L("casestudy_mode")}));
    EXPECT_EQ(Columns(L("exam_sessions")), (QStringList{L("id"), L("exam_md5"), L("training_mode")}));
}

TEST_F(ManagerDBVersionTest, AColumnAddedEarlierIsNotAddedTwice) {
    // A step that half ran under an older version (or a table created
    // whole since) is completed, not failed.
    CreateVersion3Tables(*Database);
    // exam_number already exists, and the version is set back to 2, so the step that adds it runs
    // again.
    Database->ExecSQL(L("ALTER TABLE exam_list ADD COLUMN exam_number TEXT"));
    Database->SetUserVersion(2);
    // exam_sessions is created with training_mode already present, so that step must also skip an
    // existing column.
    Database->ExecSQL(L("CREATE TABLE exam_sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, exam_md5 TEXT, "
                        "training_mode INTEGER DEFAULT 0)"));
    TManagerDBVersion version(Database.get());
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Database->GetUserVersion(), 6);
    // The column was not added a second time.
    EXPECT_EQ(Columns(L("exam_list")).count(L("exam_number")), 1);
}

TEST_F(ManagerDBVersionTest, AFailingStepIsShownAndOnlyTheStepsBeforeItAreRecorded) {
    // A virtual table cannot be altered: steps 4 and 5 fail on exam_list.
    CreateVersion3Tables(*Database);
    Database->ExecSQL(L("DROP TABLE exam_list"));
    Database->ExecSQL(L("CREATE VIRTUAL TABLE exam_list USING fts5(title, file_name)"));
    {
        TManagerDBVersion version(Database.get());
        // Two boxes are shown, one for each failing step on exam_list.
        ASSERT_EQ(Boxes.size(), 2u);
        EXPECT_EQ(Boxes[0].Caption, L("SQLite Exception"));
        // The steps after the failing one still ran...
        EXPECT_TRUE(Columns(L("history_items")).contains(L("casestudy_mode")));
        EXPECT_TRUE(Columns(L("history_items")).contains(L("sub_exam_name")));
        // ...but the version records only those before it.
        EXPECT_EQ(Database->GetUserVersion(), 3);
    }
    // Once the table is sound the next start completes the upgrade.
    Database->ExecSQL(L("DROP TABLE exam_list"));
    Database->ExecSQL(L("CREATE TABLE exam_list (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT)"));
    Boxes.clear();
    TManagerDBVersion version(Database.get());
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Database->GetUserVersion(), 6);
    EXPECT_TRUE(Columns(L("exam_list")).contains(L("exam_number")));
    // Rerunning step 6 adds sub_exam_name only once.
    EXPECT_EQ(Columns(L("history_items")).count(L("sub_exam_name")), 1);
}

TEST_F(ManagerDBVersionTest, ALockedDatabaseAtStartUpIsShownOnceAndTheHistoryGoesOn) {
    CreateVersion3Tables(*Database);
    {
        auto other = LockDatabase();
        // Constructing the manager runs the upgrade under the lock, and every box shows the busy
        // text.
        TZELHistoryManager manager(Database.get());
        ASSERT_FALSE(Boxes.empty());
        for (const TMessageBoxRequest& box : Boxes)
            EXPECT_EQ(box.Text, LocalizedText(L("DATABASE_BUSY_TRY_AGAIN")));
        // Loading from the locked database gives an empty history instead of failing the test.
        manager.LoadFromDataBase();
        EXPECT_EQ(manager.HistoryItemCount(), 0);
    }
    // Nothing was recorded, so the next start upgrades.
    EXPECT_EQ(Database->GetUserVersion(), 3);
    Boxes.clear();
    TZELHistoryManager manager(Database.get());
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Database->GetUserVersion(), 6);
    EXPECT_TRUE(Columns(L("history_items")).contains(L("sub_exam_name")));
}

TEST_F(ManagerDBVersionTest, ADamagedDatabaseFileIsShownAndTheHistoryGoesOn) {
    // The open connection is closed before its file is overwritten.
    Database.reset();
    QFile file(DatabasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 4096 bytes of 'x' are not a SQLite file, so opening or querying it raises an error.
    file.write(QByteArray(4096, 'x'));
    file.close();
    Database = std::make_unique<TSQLiteDatabase>(DatabasePath());
    TZELHistoryManager manager(Database.get());
    ASSERT_FALSE(Boxes.empty());
    // The first box reports the SQLite error, and the manager still loads an empty history.
    EXPECT_EQ(Boxes[0].Caption, L("SQLite Exception"));
    manager.LoadFromDataBase();
    EXPECT_EQ(manager.HistoryItemCount(), 0);
}
