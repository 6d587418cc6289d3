#pragma once

#include "platform/Streams.h"
#include "platform/ZELException.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zel {

// A failed database operation, carrying SQLite's own message.
class ESQLiteException : public EZELException {
public:
    explicit ESQLiteException(QString AMessage, int AErrorCode = 0)
        : EZELException(std::move(AMessage)), FErrorCode(AErrorCode) {}
    // SQLite's primary result code (SQLITE_BUSY, SQLITE_NOTADB, ...), 0 for
    // misuse found by the wrapper itself.
    int ErrorCode() const noexcept { return FErrorCode; }
    // Another connection held the file locked past the busy timeout: the
    // file is fine, only in use (SQLITE_BUSY, SQLITE_LOCKED).
    bool DatabaseIsBusy() const noexcept { return FErrorCode == 5 || FErrorCode == 6; }
    // The disk had no room for what was written (SQLITE_FULL).
    bool DiskIsFull() const noexcept { return FErrorCode == 13; }

private:
    int FErrorCode;
};

// Values for the "?" parameters of a statement, in order: an invalid
// QVariant is NULL; bool and the integer types bind as integers, double and
// float as reals, QString as UTF-8 text, QByteArray as a blob.
using TSQLParams = QVariantList;

// The whole result of a query, fetched at once, with a cursor over its rows.
// Fields are addressed by index or by column name (names compare without
// regard to case, as SQL does).
class TSQLiteTable {
public:
    TSQLiteTable() = default;

    int Count() const { return FRowCount; }
    int RowCount() const { return Count(); }
    int ColCount() const { return int(FColumns.size()); }
    const QStringList& Columns() const { return FColumns; }

    // Cursor: Row() is the current row; Eof() is true past the last row
    // (and at once for an empty result), Bof() before the first.
    int Row() const { return FRow; }
    bool Eof() const { return FRow >= Count(); }
    bool Bof() const { return FRow < 0; }
    void Next();
    void Previous();
    void MoveFirst() { FRow = 0; }
    void MoveLast() { FRow = Count() - 1; }
    void MoveTo(int ARow);

    // Index of a column by name; raises when the result has none.
    int FieldIndex(const QString& AName) const;

    // Values of the current row, converted the way SQLite converts them.
    // Reading with the cursor off the rows raises.
    bool FieldIsNull(int AIndex) const;
    qint64 FieldAsInteger(int AIndex) const;
    double FieldAsDouble(int AIndex) const;
    QString FieldAsString(int AIndex) const;
    // The field's bytes in a new stream at position 0; nullptr for NULL.
    std::unique_ptr<TMemoryStream> FieldAsBlob(int AIndex) const;
    // The field's bytes; empty for NULL.
    QByteArray FieldAsBytes(int AIndex) const;

    bool FieldIsNull(const QString& AName) const { return FieldIsNull(FieldIndex(AName)); }
    qint64 FieldAsInteger(const QString& AName) const { return FieldAsInteger(FieldIndex(AName)); }
    double FieldAsDouble(const QString& AName) const { return FieldAsDouble(FieldIndex(AName)); }
    QString FieldAsString(const QString& AName) const { return FieldAsString(FieldIndex(AName)); }
    std::unique_ptr<TMemoryStream> FieldAsBlob(const QString& AName) const { return FieldAsBlob(FieldIndex(AName)); }
    QByteArray FieldAsBytes(const QString& AName) const { return FieldAsBytes(FieldIndex(AName)); }
    // The text of a field by column name.
    QString GetFieldByName(const QString& AName) const { return FieldAsString(FieldIndex(AName)); }

private:
    friend class TSQLiteDatabase;

    struct TValue {
        int Type = 5;  // SQLITE_NULL
        qint64 Integer = 0;
        double Real = 0;
        QByteArray Bytes;  // text (UTF-8) or blob
    };
    const TValue& Cell(int AIndex) const;

    QStringList FColumns;
    // Row after row, ColCount cells each: one allocation for the whole
    // result instead of one per row.
    std::vector<TValue> FCells;
    int FRowCount = 0;
    int FRow = 0;
};

// One connection to a database file. Every value goes into a statement as a
// bound parameter; a statement text holds exactly one statement. Another
// program holding the file locked is waited for up to the busy timeout
// (5 seconds) before the statement fails.
class TSQLiteDatabase {
public:
    static constexpr int DefaultBusyTimeout = 5000;

    // Opens the file, creating it (readable by its owner only) when missing.
    explicit TSQLiteDatabase(const QString& AFileName);
    ~TSQLiteDatabase();
    TSQLiteDatabase(const TSQLiteDatabase&) = delete;
    TSQLiteDatabase& operator=(const TSQLiteDatabase&) = delete;

    const QString& FileName() const { return FFileName; }
    // True when this connection created the file (it was missing).
    bool CreatedFile() const { return FCreatedFile; }
    // Whether each commit waits until the disk holds it (the default). A
    // file just created holds nothing of the user's yet, so the tables a
    // first start creates need not wait on the disk one by one; the first
    // durable commit after switching back makes all of them durable too.
    void SetDurableCommits(bool ADurable);

    // Runs a statement that returns no rows (rows it does return are dropped).
    void ExecSQL(const QString& ASQL, const TSQLParams& AParams = {});
    // Runs a query and returns all its rows.
    TSQLiteTable GetTable(const QString& ASQL, const TSQLParams& AParams = {});
    bool TableExists(const QString& ATableName);
    // Creates a table when it is missing, safe against another program that
    // starts on the same file at the same moment: the check and the creation
    // run inside one write transaction (or inside the caller's), and AFill,
    // when given, runs in it right after the creation, so a table's first
    // rows land together with it. True when this call created the table.
    // Every table a program creates at start-up goes through here.
    bool CreateTableIfMissing(const QString& ATableName, const QString& ACreateSQL,
                              const std::function<void()>& AFill = {});
    // Runs a statement whose first "?" takes the whole content of ABlobData
    // (from its start; the stream's position is kept); AParams fill the "?"
    // after it.
    void UpdateBlob(const QString& ASQL, TStream& ABlobData, const TSQLParams& AParams = {});
    qint64 GetLastInsertRowID() const;

    // A write transaction: it takes the write lock at once, so two programs
    // cannot both read and then wait on each other to write.
    void BeginTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The database's "user_version" number.
    int GetUserVersion();
    void SetUserVersion(int AVersion);

    void SetBusyTimeout(int AMilliseconds);
    int BusyTimeout() const { return FBusyTimeout; }

    // Called once per statement that starts waiting for another program's
    // lock, on the waiting thread: the program shows that it waits.
    static void SetWaitNotifier(std::function<void()> ANotifier);

private:
    static int WaitForLock(void* ADatabase, int ATries);

    struct TStatementDeleter {
        void operator()(sqlite3_stmt* AStatement) const;
    };
    using TStatement = std::unique_ptr<sqlite3_stmt, TStatementDeleter>;

    TStatement Prepare(const QString& ASQL, const TSQLParams& AParams, std::vector<QByteArray>& AKeep);
    [[noreturn]] void RaiseLastError();

    QString FFileName;
    sqlite3* FHandle = nullptr;
    bool FCreatedFile = false;
    int FBusyTimeout = DefaultBusyTimeout;
    // Milliseconds the statement under way has slept for a lock.
    int FWaited = 0;
};

// Begins a transaction and rolls it back unless Commit is called, so that a
// multi-statement write either lands whole or not at all.
class TSQLiteTransaction {
public:
    explicit TSQLiteTransaction(TSQLiteDatabase& ADatabase);
    ~TSQLiteTransaction();
    TSQLiteTransaction(const TSQLiteTransaction&) = delete;
    TSQLiteTransaction& operator=(const TSQLiteTransaction&) = delete;
    void Commit();

private:
    TSQLiteDatabase& FDatabase;
    bool FOpen = true;
};

}  // namespace zel
