/*
 * Tests TSQLiteDatabase against real SQLite files: file permissions, parameter binding, field
 * conversions, cursor movement, error reporting, transactions, creating a table once,
 * user_version, waiting on a locked file and damaged files. Each test gets a fresh fixture whose
 * QTemporaryDir holds its databases, so no file carries over between tests. Path() names files in
 * that directory. Results are read through TSQLiteTable, a cursor over the rows fetched by
 * GetTable, whose Field* methods read the current row. Failures arrive as ESQLiteException,
 * carrying SQLite's message and result code.
 */
#include "support/ZelTest.h"

#include "platform/SQLite.h"
#include "platform/Streams.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <sys/stat.h>
#include <thread>

using namespace zel;

namespace sqlite_test {

class SQLiteTest : public ::testing::Test {
protected:
    // QTemporaryDir swaps the XXXXXX for unique characters and, by default, removes the directory
    // when the fixture is destroyed.
    SQLiteTest() : FDir(zel::test::RunTempDir() + QStringLiteral("/sqlite-XXXXXX")) {}
    // Calling Path() again with the same name reaches the same file, which lets tests reopen a
    // database or open a second connection to it.
    QString Path(const QString& AName = QStringLiteral("test.db")) const { return FDir.filePath(AName); }

    // AUTOINCREMENT makes the first insert get row id 1. The other four columns cover SQLite's
    // text, integer, real and blob storage classes.
    static void CreateItems(TSQLiteDatabase& ADb) {
        ADb.ExecSQL(QStringLiteral(
            "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, count INTEGER, ratio REAL, data BLOB)"));
    }

    QTemporaryDir FDir;
};

}  // namespace sqlite_test
using namespace sqlite_test;

// The inner scope closes the database before stat runs, so the mode checked is the one the file
// keeps on disk. Masking with 0777 keeps only the permission bits; 0600 means read and write for
// the owner alone. Table lookup ignores case ("ITEMS") but needs the whole name ("item").
TEST_F(SQLiteTest, NewFileIsOwnerOnlyAndTablesAreFound) {
    {
        TSQLiteDatabase db(Path());
        EXPECT_FALSE(db.TableExists(QStringLiteral("items")));
        CreateItems(db);
        EXPECT_TRUE(db.TableExists(QStringLiteral("items")));
        EXPECT_TRUE(db.TableExists(QStringLiteral("ITEMS")));
        EXPECT_FALSE(db.TableExists(QStringLiteral("item")));
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SQLiteTest, BoundValuesRoundTripUnchanged) {
    TSQLiteDatabase db(Path());
    CreateItems(db);
    const QString hostile = QStringLiteral("x\"); DROP TABLE items; -- 'Ж' \u20AC");
    // The length is given because the literal begins with a NUL byte, and embedded NULs must
    // survive the round trip.
    const QByteArray blob("\x00\x01\xFF\x00zz", 6);
    db.ExecSQL(QStringLiteral("INSERT INTO items (name, count, ratio, data) VALUES (?, ?, ?, ?)"),
               {hostile, qint64(1) << 40, 2.5, blob});
    EXPECT_EQ(db.GetLastInsertRowID(), 1);
    // A null QString reads back as empty text that is not NULL, true as 1, an invalid QVariant as
    // NULL, and an empty QByteArray as an empty blob that is not NULL, as the reads after Next()
    // show.
    db.ExecSQL(QStringLiteral("INSERT INTO items (name, count, ratio, data) VALUES (?, ?, ?, ?)"),
               {QString(), true, QVariant(), QByteArray()});
    EXPECT_EQ(db.GetLastInsertRowID(), 2);

    TSQLiteTable table = db.GetTable(QStringLiteral("SELECT id, name, count, ratio, data FROM items ORDER BY id"));
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.ColCount(), 5);
    // Name lookup ignores case: "NAME" finds the column name.
    EXPECT_EQ(table.FieldAsString(QStringLiteral("NAME")), hostile);
    EXPECT_EQ(table.FieldAsInteger(2), qint64(1) << 40);
    EXPECT_DOUBLE_EQ(table.FieldAsDouble(QStringLiteral("ratio")), 2.5);
    EXPECT_EQ(table.FieldAsBytes(QStringLiteral("data")), blob);
    // Column 4 is data. FieldAsBlob hands over a stream the caller owns, already rewound to 0.
    std::unique_ptr<TMemoryStream> stream = table.FieldAsBlob(4);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Position(), 0);
    EXPECT_EQ(stream->Bytes(), blob);

    table.Next();
    EXPECT_EQ(table.FieldAsString(1), QString());  // empty text, not NULL
    EXPECT_FALSE(table.FieldIsNull(1));
    EXPECT_EQ(table.FieldAsInteger(2), 1);
    EXPECT_TRUE(table.FieldIsNull(3));
    // A NULL field reads as 0.0, not as an error.
    EXPECT_EQ(table.FieldAsDouble(3), 0.0);
    std::unique_ptr<TMemoryStream> empty = table.FieldAsBlob(4);
    ASSERT_TRUE(empty);  // an empty blob is not NULL
    EXPECT_EQ(empty->Size(), 0);
    EXPECT_TRUE(db.TableExists(QStringLiteral("items")));
}

// The conversions are SQLite's own. '17abc' keeps its leading digits (17). 3.0 reads as the text
// "3.0". 0.25 truncates to 0. NULL gives an empty string and no blob. Leading blanks in '  8' are
// skipped. A blob is read through its bytes as text. Text without digits gives 0.
TEST_F(SQLiteTest, FieldsConvertLikeSqlite) {
    TSQLiteDatabase db(Path());
    TSQLiteTable table =
        db.GetTable(QStringLiteral("SELECT 42, '17abc', 3.0, 0.25, NULL, '  8', x'3132', 'text'"));
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.FieldAsString(0), QStringLiteral("42"));
    EXPECT_EQ(table.FieldAsInteger(1), 17);
    EXPECT_EQ(table.FieldAsString(2), QStringLiteral("3.0"));
    EXPECT_EQ(table.FieldAsInteger(3), 0);
    EXPECT_EQ(table.FieldAsString(4), QString());
    EXPECT_EQ(table.FieldAsBlob(4), nullptr);
    EXPECT_EQ(table.FieldAsInteger(5), 8);
    EXPECT_EQ(table.FieldAsInteger(6), 12);
    EXPECT_EQ(table.FieldAsInteger(7), 0);
    // SQLite names a column that has no AS by its expression text, quotes included, so the name to
    // look up is "'text'".
    EXPECT_EQ(table.GetFieldByName(QStringLiteral("'text'")), QStringLiteral("text"));
}

// Reading while Eof or Bof throws rather than returning a value. Rows are numbered from 0, so
// MoveTo(3) on three rows is out of range. Previous() from the first row sets Bof. An unknown
// column name and column index 1 of a one-column result both throw.
TEST_F(SQLiteTest, CursorWalksRowsAndRefusesReadsOffThem) {
    TSQLiteDatabase db(Path());
    CreateItems(db);
    TSQLiteTable none = db.GetTable(QStringLiteral("SELECT id FROM items"));
    EXPECT_TRUE(none.Eof());
    EXPECT_THROW(none.FieldAsInteger(0), ESQLiteException);

    for (int i = 1; i <= 3; ++i)
        db.ExecSQL(QStringLiteral("INSERT INTO items (count) VALUES (?)"), {i * 10});
    TSQLiteTable table = db.GetTable(QStringLiteral("SELECT count FROM items ORDER BY id"));
    QList<qint64> seen;
    for (; !table.Eof(); table.Next())
        seen << table.FieldAsInteger(QStringLiteral("count"));
    EXPECT_EQ(seen, (QList<qint64>{10, 20, 30}));
    EXPECT_THROW(table.FieldAsInteger(0), ESQLiteException);
    table.MoveLast();
    EXPECT_EQ(table.FieldAsInteger(0), 30);
    table.MoveFirst();
    table.Previous();
    EXPECT_TRUE(table.Bof());
    EXPECT_THROW(table.FieldAsString(0), ESQLiteException);
    table.MoveTo(1);
    EXPECT_EQ(table.FieldAsInteger(0), 20);
    EXPECT_THROW(table.MoveTo(3), ESQLiteException);
    EXPECT_THROW(table.FieldIndex(QStringLiteral("missing")), ESQLiteException);
    EXPECT_THROW(table.FieldAsInteger(1), ESQLiteException);
}

// Message() is SQLite's text with nothing added, and ErrorCode() is its primary result code.
TEST_F(SQLiteTest, ErrorsCarrySqliteMessagesAndRunNothing) {
    TSQLiteDatabase db(Path());
    CreateItems(db);
    try {
        db.ExecSQL(QStringLiteral("SELECT * FROM nowhere"));
        FAIL() << "no exception";
    } catch (const ESQLiteException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("no such table: nowhere"));
        EXPECT_EQ(e.ErrorCode(), SQLITE_ERROR);
    }
    // A second statement is refused before the first runs.
    EXPECT_THROW(db.ExecSQL(QStringLiteral("INSERT INTO items (count) VALUES (1); DROP TABLE items")),
                 ESQLiteException);
    // Empty statements in between do not hide the one behind them.
    EXPECT_THROW(db.ExecSQL(QStringLiteral("INSERT INTO items (count) VALUES (1); ; ;DROP TABLE items")),
                 ESQLiteException);
    // A count of 0 shows that neither INSERT in the two-statement strings ran.
    EXPECT_EQ(db.GetTable(QStringLiteral("SELECT count(*) FROM items")).FieldAsInteger(0), 0);
    EXPECT_TRUE(db.TableExists(QStringLiteral("items")));
    // Trailing semicolons, blanks and comments are fine.
    EXPECT_NO_THROW(db.ExecSQL(QStringLiteral("INSERT INTO items (count) VALUES (1); -- done\n ;")));
    // Parameters must match the placeholders.
    EXPECT_THROW(db.ExecSQL(QStringLiteral("INSERT INTO items (count) VALUES (?)")), ESQLiteException);
    // Too many values throws, like too few on the line before. QSize has no SQLite type to bind
    // to, and a blank statement is refused as well.
    EXPECT_THROW(db.ExecSQL(QStringLiteral("INSERT INTO items (count) VALUES (?)"), {1, 2}), ESQLiteException);
    EXPECT_THROW(db.ExecSQL(QStringLiteral("INSERT INTO items (count) VALUES (?)"), {QVariant(QSize(1, 1))}),
                 ESQLiteException);
    EXPECT_THROW(db.ExecSQL(QStringLiteral("  ")), ESQLiteException);
}

// UpdateBlob binds the whole stream from byte 0, whatever its position. The id is bound to the
// placeholder after the blob.
TEST_F(SQLiteTest, UpdateBlobBindsWholeStreamAndKeepsItsPosition) {
    TSQLiteDatabase db(Path());
    CreateItems(db);
    db.ExecSQL(QStringLiteral("INSERT INTO items (name) VALUES (?)"), {QStringLiteral("a")});
    const qint64 id = db.GetLastInsertRowID();
    // Starting at 4 means that binding only the rest ("456789") or leaving the position moved
    // would both fail the checks below.
    TMemoryStream stream(QByteArray("0123456789"));
    stream.SetPosition(4);
    db.UpdateBlob(QStringLiteral("UPDATE items SET data = ? WHERE id = ?"), stream, {id});
    EXPECT_EQ(stream.Position(), 4);
    TSQLiteTable table = db.GetTable(QStringLiteral("SELECT data FROM items WHERE id = ?"), {id});
    EXPECT_EQ(table.FieldAsBytes(0), QByteArray("0123456789"));
}

TEST_F(SQLiteTest, TransactionsCommitWholeOrRollBack) {
    TSQLiteDatabase db(Path());
    CreateItems(db);
    auto count = [&] { return db.GetTable(QStringLiteral("SELECT count(*) FROM items")).FieldAsInteger(0); };
    try {
        TSQLiteTransaction transaction(db);
        db.ExecSQL(QStringLiteral("INSERT INTO items (count) VALUES (1)"));
        EXPECT_TRUE(db.InTransaction());
        db.ExecSQL(QStringLiteral("INSERT INTO nowhere VALUES (1)"));
        transaction.Commit();
    } catch (const ESQLiteException&) {
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(count(), 0);
    {
        TSQLiteTransaction transaction(db);
        db.ExecSQL(QStringLiteral("INSERT INTO items (count) VALUES (1)"));
        db.ExecSQL(QStringLiteral("INSERT INTO items (count) VALUES (2)"));
        transaction.Commit();
    }
    EXPECT_EQ(count(), 2);
    // The explicit BeginTransaction/Rollback pair undoes the DELETE just as the guard object
    // would.
    db.BeginTransaction();
    db.ExecSQL(QStringLiteral("DELETE FROM items"));
    db.Rollback();
    EXPECT_EQ(count(), 2);
}

// A table made at start-up: once, with its first rows, or not at all.
TEST_F(SQLiteTest, TableIsCreatedOnceWithItsFirstRows) {
    // CreateTableIfMissing returns true when it made the table and false when a table of that
    // name, in any case, was already there. The fill runs only after a create.
    const QString create = QStringLiteral("CREATE TABLE settings (id INTEGER PRIMARY KEY, value TEXT)");
    TSQLiteDatabase db(Path());
    auto rows = [&] { return db.GetTable(QStringLiteral("SELECT count(*) FROM settings")).FieldAsInteger(0); };
    auto fill = [&] { db.ExecSQL(QStringLiteral("INSERT INTO settings (id, value) VALUES (1, 'default')")); };

    // A fill that fails leaves no table behind, so the next start tries again.
    EXPECT_THROW(db.CreateTableIfMissing(QStringLiteral("settings"), create,
                                         [&] {
                                             fill();
                                             // Throwing after the fill has inserted a row checks
                                             // that the row and the new table are undone together.
                                             throw ESQLiteException(QStringLiteral("disk full"));
                                         }),
                 ESQLiteException);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_FALSE(db.TableExists(QStringLiteral("settings")));

    EXPECT_TRUE(db.CreateTableIfMissing(QStringLiteral("settings"), create, fill));
    EXPECT_FALSE(db.InTransaction());
    // The name in other case still matches, so nothing is created and fill does not run again. The
    // single row on the next line shows this.
    EXPECT_FALSE(db.CreateTableIfMissing(QStringLiteral("SETTINGS"), create, fill));
    EXPECT_EQ(rows(), 1);

    // Inside the caller's transaction it takes part in it.
    db.BeginTransaction();
    // Here the fill argument is left out. The call neither commits nor ends the open transaction,
    // so the Rollback below removes the table.
    EXPECT_TRUE(db.CreateTableIfMissing(QStringLiteral("other"), QStringLiteral("CREATE TABLE other (id INTEGER)")));
    EXPECT_TRUE(db.InTransaction());
    db.Rollback();
    EXPECT_FALSE(db.TableExists(QStringLiteral("other")));
}

TEST_F(SQLiteTest, UserVersionIsKeptInTheFile) {
    {
        TSQLiteDatabase db(Path());
        EXPECT_EQ(db.GetUserVersion(), 0);
        db.SetUserVersion(6);
        EXPECT_EQ(db.GetTable(QStringLiteral("PRAGMA user_version;")).FieldAsInteger(QStringLiteral("user_version")),
                  6);
    }
    TSQLiteDatabase again(Path());
    EXPECT_EQ(again.GetUserVersion(), 6);
}

// second keeps a write transaction open after its insert, so first's writes get SQLITE_BUSY until
// second commits.
TEST_F(SQLiteTest, LockedDatabaseWaitsThenFailsWithBusy) {
    TSQLiteDatabase first(Path());
    CreateItems(first);
    TSQLiteDatabase second(Path());
    second.BeginTransaction();
    second.ExecSQL(QStringLiteral("INSERT INTO items (count) VALUES (1)"));

    // The program is told once per waiting statement, so that it can show
    // the wait; a statement that may not wait fails at once, untold.
    int told = 0;
    TSQLiteDatabase::SetWaitNotifier([&] { ++told; });
    // At 50 ms the insert waits at least that long and notifies once. At 0 it fails at once and
    // never notifies.
    for (const int timeout : {50, 0}) {
        SCOPED_TRACE(timeout);
        told = 0;
        first.SetBusyTimeout(timeout);
        QElapsedTimer waited;
        waited.start();
        try {
            first.ExecSQL(QStringLiteral("INSERT INTO items (count) VALUES (2)"));
            ADD_FAILURE() << "no exception";
        } catch (const ESQLiteException& e) {
            EXPECT_EQ(e.ErrorCode(), SQLITE_BUSY);
            EXPECT_FALSE(e.Message().isEmpty());
        }
        EXPECT_GE(waited.elapsed(), timeout);
        EXPECT_EQ(told, timeout > 0 ? 1 : 0);
    }
    TSQLiteDatabase::SetWaitNotifier(nullptr);

    // With the normal timeout the writer waits for the other to finish.
    first.SetBusyTimeout(TSQLiteDatabase::DefaultBusyTimeout);
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        second.Commit();
    });
    EXPECT_NO_THROW(first.ExecSQL(QStringLiteral("INSERT INTO items (count) VALUES (3)")));
    other.join();
    // Two rows: second's committed 1 and first's 3. Both inserts of 2 failed.
    EXPECT_EQ(first.GetTable(QStringLiteral("SELECT count(*) FROM items")).FieldAsInteger(0), 2);
}

// Opening a file that is not a database does not throw. The first query does, with SQLITE_NOTADB,
// and the file's bytes are left as they were.
TEST_F(SQLiteTest, DamagedOrUnreachableFilesRaiseAndStayUntouched) {
    const QByteArray garbage(4096, 'g');
    {
        QFile file(Path(QStringLiteral("damaged.db")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    {
        TSQLiteDatabase db(Path(QStringLiteral("damaged.db")));
        try {
            db.TableExists(QStringLiteral("items"));
            FAIL() << "no exception";
        } catch (const ESQLiteException& e) {
            EXPECT_EQ(e.ErrorCode(), SQLITE_NOTADB);
        }
    }
    QFile file(Path(QStringLiteral("damaged.db")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);

    // A path in a missing directory fails in the constructor itself.
    EXPECT_THROW(TSQLiteDatabase(Path(QStringLiteral("no/such/folder/x.db"))), ESQLiteException);
}
