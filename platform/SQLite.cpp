/*
 * Wraps the SQLite C API: TSQLiteDatabase opens a database file created owner-only, prepares
 * exactly one statement per call with positional QVariant parameters, and either steps through it
 * discarding rows (ExecSQL) or copies every row into a TSQLiteTable. TSQLiteTable is an in-memory
 * grid read through a row cursor, converting cells between kinds much as SQLite does. Lock waits
 * go through WaitForLock, which sleeps in growing steps up to the busy timeout and calls a
 * process-wide notifier once at the start of each wait. Transactions begin IMMEDIATE, and
 * TSQLiteTransaction rolls back in its destructor unless Commit ran.
 */
#include "platform/SQLite.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <unistd.h>

namespace zel {

namespace {

// Ties the default cell type in TValue to SQLITE_NULL, so a cell left unset reads as NULL.
static_assert(SQLITE_NULL == 5, "TSQLiteTable::TValue starts as NULL");

// QByteArray keeps a zero after its data, so the C parsers stop in time;
// like SQLite they take the leading number and ignore the rest.
qint64 TextToInteger(const QByteArray& AText) { return std::strtoll(AText.constData(), nullptr, 10); }

// Like TextToInteger, "2.5x" gives 2.5 and text with no number gives 0.
double TextToReal(const QByteArray& AText) { return std::strtod(AText.constData(), nullptr); }

// Text of a real as SQLite renders it: 15 significant digits, ".0" on whole
// numbers.
QString RealToText(double AValue) {
    // 3.0 prints as "3" and becomes "3.0", -2 becomes "-2.0"; "1e+20" or "2.5" hold other
    // characters and stay as printed.
    QString text = QString::number(AValue, 'g', 15);
    bool plain = true;
    for (const QChar c : text)
        if (!(c.isDigit() || c == QLatin1Char('-')))
            plain = false;
    if (plain)
        text += QStringLiteral(".0");
    return text;
}

}  // namespace

// ---- TSQLiteTable ----

void TSQLiteTable::Next() {
    // The cursor may stand one past the last row or, through Previous, at -1; Cell refuses both.
    if (FRow < Count())
        ++FRow;
}

void TSQLiteTable::Previous() {
    if (FRow >= 0)
        --FRow;
}

void TSQLiteTable::MoveTo(int ARow) {
    if (ARow < 0 || ARow >= Count())
        throw ESQLiteException(QStringLiteral("Row %1 is out of range").arg(ARow));
    FRow = ARow;
}

int TSQLiteTable::FieldIndex(const QString& AName) const {
    // Column names compare without case; with duplicate names the first column wins.
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    throw ESQLiteException(QStringLiteral("Field %1 not found").arg(AName));
}

const TSQLiteTable::TValue& TSQLiteTable::Cell(int AIndex) const {
    if (FRow < 0 || FRow >= Count())
        throw ESQLiteException(QStringLiteral("No current row"));
    if (AIndex < 0 || AIndex >= ColCount())
        throw ESQLiteException(QStringLiteral("Field index %1 is out of range").arg(AIndex));
    // Cells are stored row by row: row 2, column 1 of 3 columns is cell 7.
    return FCells[size_t(FRow) * size_t(ColCount()) + size_t(AIndex)];
}

bool TSQLiteTable::FieldIsNull(int AIndex) const { return Cell(AIndex).Type == SQLITE_NULL; }

qint64 TSQLiteTable::FieldAsInteger(int AIndex) const {
    const TValue& cell = Cell(AIndex);
    switch (cell.Type) {
    case SQLITE_INTEGER:
        return cell.Integer;
    case SQLITE_FLOAT:
        // A real is truncated toward zero (3.9 gives 3); text and blobs take their leading number,
        // "12abc" giving 12 and "abc" 0.
        return qint64(cell.Real);
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return TextToInteger(cell.Bytes);
    default:
        return 0;
    }
}

double TSQLiteTable::FieldAsDouble(int AIndex) const {
    const TValue& cell = Cell(AIndex);
    switch (cell.Type) {
    case SQLITE_INTEGER:
        return double(cell.Integer);
    case SQLITE_FLOAT:
        return cell.Real;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return TextToReal(cell.Bytes);
    default:
        return 0;
    }
}

QString TSQLiteTable::FieldAsString(int AIndex) const {
    const TValue& cell = Cell(AIndex);
    switch (cell.Type) {
    case SQLITE_INTEGER:
        return QString::number(cell.Integer);
    case SQLITE_FLOAT:
        return RealToText(cell.Real);
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        // Blob bytes are read as UTF-8 as well.
        return QString::fromUtf8(cell.Bytes);
    default:
        return QString();
    }
}

QByteArray TSQLiteTable::FieldAsBytes(int AIndex) const {
    const TValue& cell = Cell(AIndex);
    switch (cell.Type) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return FieldAsString(AIndex).toUtf8();
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return cell.Bytes;
    default:
        return QByteArray();
    }
}

std::unique_ptr<TMemoryStream> TSQLiteTable::FieldAsBlob(int AIndex) const {
    // NULL gives no stream, while an empty blob gives an empty one.
    if (FieldIsNull(AIndex))
        return nullptr;
    return std::make_unique<TMemoryStream>(FieldAsBytes(AIndex));
}

// ---- TSQLiteDatabase ----

void TSQLiteDatabase::TStatementDeleter::operator()(sqlite3_stmt* AStatement) const { sqlite3_finalize(AStatement); }

TSQLiteDatabase::TSQLiteDatabase(const QString& AFileName) : FFileName(AFileName) {
    const QByteArray path = QFile::encodeName(AFileName);
    // SQLite would create the file readable by everyone; the database holds
    // results and settings of one user, so it starts owner-only.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // FCreatedFile is set only when this call made the file; an existing file keeps its mode.
    if (fd >= 0) {
        ::close(fd);
        FCreatedFile = true;
    }

    const int rc = sqlite3_open_v2(path.constData(), &FHandle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // The handle is null when SQLite could not even allocate one, so the message comes from
        // the result code instead.
        const QString message = FHandle ? QString::fromUtf8(sqlite3_errmsg(FHandle))
                                        : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite hands out a handle even when opening fails; it must be closed, and closing null
        // does nothing.
        sqlite3_close_v2(FHandle);
        FHandle = nullptr;
        // Only the primary result code goes into the exception, the extended bits being masked
        // off.
        throw ESQLiteException(message, rc & 0xFF);
    }
    // Extended codes let RaiseLastError read the full code before masking it.
    sqlite3_extended_result_codes(FHandle, 1);
    SetBusyTimeout(DefaultBusyTimeout);
}

namespace {

std::function<void()>& WaitNotifier() {
    // One notifier shared by all databases of the process; SetWaitNotifier replaces it.
    static std::function<void()> notifier;
    return notifier;
}

}  // namespace

void TSQLiteDatabase::SetWaitNotifier(std::function<void()> ANotifier) { WaitNotifier() = std::move(ANotifier); }

int TSQLiteDatabase::WaitForLock(void* ADatabase, int ATries) {
    auto* self = static_cast<TSQLiteDatabase*>(ADatabase);
    // The steps SQLite's own timeout sleeps: quick at first for a short
    // write of the other program, then longer.
    static constexpr int kSteps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    // SQLite counts ATries from 0 for each new wait, so the waited time starts over and the
    // notifier runs once per wait, only when waiting is allowed.
    if (ATries == 0) {
        self->FWaited = 0;
        if (self->FBusyTimeout > 0 && WaitNotifier())
            WaitNotifier()();
    }
    const int remaining = self->FBusyTimeout - self->FWaited;
    // Returning 0 makes SQLite give up with SQLITE_BUSY.
    if (remaining <= 0)
        return 0;
    // Tries beyond the table keep sleeping its last step. With a 30 ms timeout the sleeps are 1,
    // 2, 5, 10, then 12 (capped), and the sixth call returns 0.
    const int step = kSteps[std::min<size_t>(size_t(ATries), std::size(kSteps) - 1)];
    const int sleep = std::min(step, remaining);
    sqlite3_sleep(sleep);
    self->FWaited += sleep;
    return 1;
}

void TSQLiteDatabase::SetDurableCommits(bool ADurable) {
    // OFF leaves flushing to the system, so a crash can lose recent commits.
    ExecSQL(ADurable ? QStringLiteral("PRAGMA synchronous = FULL") : QStringLiteral("PRAGMA synchronous = OFF"));
}

TSQLiteDatabase::~TSQLiteDatabase() {
    if (FHandle) {
        // An open transaction is rolled back explicitly before the handle closes.
        if (!sqlite3_get_autocommit(FHandle))
            sqlite3_exec(FHandle, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(FHandle);
    }
}

void TSQLiteDatabase::RaiseLastError() {
    const int code = sqlite3_extended_errcode(FHandle);
    throw ESQLiteException(QString::fromUtf8(sqlite3_errmsg(FHandle)), code & 0xFF);
}

TSQLiteDatabase::TStatement TSQLiteDatabase::Prepare(const QString& ASQL, const TSQLParams& AParams,
                                                     std::vector<QByteArray>& AKeep) {
    // The QByteArray keeps a zero after its data, so the length handed over includes the
    // terminator.
    const QByteArray sql = ASQL.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(FHandle, sql.constData(), int(sql.size()) + 1, &raw, &tail) != SQLITE_OK)
        RaiseLastError();
    TStatement statement(raw);
    // Text holding only blanks or comments compiles to no statement.
    if (!statement)
        throw ESQLiteException(QStringLiteral("The statement is empty"));

    // A second statement after the first is refused rather than run
    // unnoticed; blanks, semicolons and comments may follow.
    // An empty statement (a lone ";") compiles to nothing, so keep looking
    // behind it until the text ends.
    while (tail && *tail) {
        sqlite3_stmt* extra = nullptr;
        const char* next = nullptr;
        // For "SELECT 1; ; -- c" the tail " ; -- c" compiles to nothing, then " -- c" too, and the
        // text ends.
        const int rc = sqlite3_prepare_v2(FHandle, tail, -1, &extra, &next);
        sqlite3_finalize(extra);
        // A syntax error in the remaining text is refused with the same message.
        if (rc != SQLITE_OK || extra)
            throw ESQLiteException(QStringLiteral("Only one statement may be executed at a time"));
        // No progress means the rest cannot be parsed further, which would otherwise loop forever.
        if (next == tail)
            break;
        tail = next;
    }

    const int expected = sqlite3_bind_parameter_count(raw);
    // SQLite counts up to the highest parameter index, and parameters bind by position, 1-based.
    if (expected != AParams.size())
        throw ESQLiteException(
            QStringLiteral("The statement takes %1 parameters, %2 given").arg(expected).arg(AParams.size()));

    // SQLITE_STATIC requires the bytes to outlive the statement: AKeep belongs to the caller,
    // which declares it before the statement so it is destroyed after it.
    AKeep.reserve(size_t(AParams.size()));
    for (int i = 0; i < AParams.size(); ++i) {
        const QVariant& value = AParams[i];
        const int at = i + 1;
        int rc = SQLITE_OK;
        switch (value.metaType().id()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(raw, at);
            break;
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(raw, at, value.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            // SQLite integers are signed 64-bit, so values from 2^63 up are refused.
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                throw ESQLiteException(QStringLiteral("Parameter %1 is too large").arg(at));
            rc = sqlite3_bind_int64(raw, at, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(raw, at, value.toDouble());
            break;
        case QMetaType::QString: {
            AKeep.push_back(value.toString().toUtf8());
            const QByteArray& text = AKeep.back();
            rc = sqlite3_bind_text64(raw, at, text.constData(), sqlite3_uint64(text.size()), SQLITE_STATIC,
                                     SQLITE_UTF8);
            break;
        }
        case QMetaType::QByteArray: {
            AKeep.push_back(value.toByteArray());
            const QByteArray& bytes = AKeep.back();
            // An empty array stays an empty blob, not NULL.
            rc = bytes.isEmpty() ? sqlite3_bind_zeroblob(raw, at, 0)
                                 : sqlite3_bind_blob64(raw, at, bytes.constData(), sqlite3_uint64(bytes.size()),
                                                       SQLITE_STATIC);
            break;
        }
        default:
            // Other kinds, dates for example, have no stored form here.
            throw ESQLiteException(
                QStringLiteral("Parameter %1 has a type that cannot be stored (%2)").arg(at).arg(value.typeName()));
        }
        if (rc != SQLITE_OK)
            RaiseLastError();
    }
    return statement;
}

void TSQLiteDatabase::ExecSQL(const QString& ASQL, const TSQLParams& AParams) {
    std::vector<QByteArray> keep;
    TStatement statement = Prepare(ASQL, AParams, keep);
    // Rows a statement produces are stepped over and discarded.
    for (;;) {
        const int rc = sqlite3_step(statement.get());
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            RaiseLastError();
    }
}

TSQLiteTable TSQLiteDatabase::GetTable(const QString& ASQL, const TSQLParams& AParams) {
    std::vector<QByteArray> keep;
    TStatement statement = Prepare(ASQL, AParams, keep);
    sqlite3_stmt* raw = statement.get();
    TSQLiteTable table;
    const int columns = sqlite3_column_count(raw);
    // Column names are taken before stepping, so a query without rows still reports its columns.
    for (int c = 0; c < columns; ++c)
        table.FColumns << QString::fromUtf8(sqlite3_column_name(raw, c));
    for (;;) {
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            RaiseLastError();
        // Grows by one row; the row pointer is taken after the resize, which may move the cells.
        table.FCells.resize(table.FCells.size() + size_t(columns));
        TSQLiteTable::TValue* row = table.FCells.data() + table.FCells.size() - size_t(columns);
        for (int c = 0; c < columns; ++c) {
            TSQLiteTable::TValue& cell = row[size_t(c)];
            cell.Type = sqlite3_column_type(raw, c);
            switch (cell.Type) {
            case SQLITE_INTEGER:
                cell.Integer = sqlite3_column_int64(raw, c);
                break;
            case SQLITE_FLOAT:
                cell.Real = sqlite3_column_double(raw, c);
                break;
            case SQLITE_TEXT: {
                // The text is fetched before its byte count, the order SQLite documents for
                // conversions.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
                cell.Bytes = QByteArray(text, sqlite3_column_bytes(raw, c));
                break;
            }
            case SQLITE_BLOB: {
                const auto* blob = static_cast<const char*>(sqlite3_column_blob(raw, c));
                const int size = sqlite3_column_bytes(raw, c);
                // A zero-length blob comes back as a null pointer, so an empty array is built
                // instead.
                cell.Bytes = size > 0 ? QByteArray(blob, size) : QByteArray("");
                break;
            }
            default:
                break;
            }
        }
        ++table.FRowCount;
    }
    return table;
}

bool TSQLiteDatabase::TableExists(const QString& ATableName) {
    // count(*) always gives one row; NOCASE matches the table name without case.
    const TSQLiteTable table =
        GetTable(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                 {ATableName});
    return !table.Eof() && table.FieldAsInteger(0) > 0;
}

bool TSQLiteDatabase::CreateTableIfMissing(const QString& ATableName, const QString& ACreateSQL,
                                           const std::function<void()>& AFill) {
    // Looking first keeps the usual start, where the table is there, free of
    // a write lock.
    if (TableExists(ATableName))
        return false;
    std::optional<TSQLiteTransaction> transaction;
    // Inside a caller's transaction the table joins it and the caller's commit covers it; a nested
    // BEGIN would fail.
    if (!InTransaction())
        transaction.emplace(*this);
    // Another program may have made it while we waited for the lock.
    if (TableExists(ATableName))
        return false;
    // Should the statement or AFill throw, the transaction's destructor rolls back, leaving no
    // half-made table.
    ExecSQL(ACreateSQL);
    if (AFill)
        AFill();
    if (transaction)
        transaction->Commit();
    return true;
}

void TSQLiteDatabase::UpdateBlob(const QString& ASQL, TStream& ABlobData, const TSQLParams& AParams) {
    // The whole stream is bound as the first parameter, AParams following, and its position is
    // restored even when reading fails.
    const qint64 position = ABlobData.Position();
    QByteArray bytes(ABlobData.Size(), Qt::Uninitialized);
    ABlobData.SetPosition(0);
    try {
        ABlobData.ReadBuffer(bytes.data(), bytes.size());
    } catch (...) {
        ABlobData.SetPosition(position);
        throw;
    }
    ABlobData.SetPosition(position);
    TSQLParams params;
    params.reserve(AParams.size() + 1);
    params << QVariant(bytes) << AParams;
    ExecSQL(ASQL, params);
}

qint64 TSQLiteDatabase::GetLastInsertRowID() const { return sqlite3_last_insert_rowid(FHandle); }

// IMMEDIATE takes the write lock here, waiting through the busy handler, rather than at the
// transaction's first write.
void TSQLiteDatabase::BeginTransaction() { ExecSQL(QStringLiteral("BEGIN IMMEDIATE")); }

void TSQLiteDatabase::Commit() { ExecSQL(QStringLiteral("COMMIT")); }

void TSQLiteDatabase::Rollback() {
    // Without an open transaction this does nothing.
    if (InTransaction())
        ExecSQL(QStringLiteral("ROLLBACK"));
}

bool TSQLiteDatabase::InTransaction() const { return sqlite3_get_autocommit(FHandle) == 0; }

int TSQLiteDatabase::GetUserVersion() {
    const TSQLiteTable table = GetTable(QStringLiteral("PRAGMA user_version"));
    return table.Eof() ? 0 : int(table.FieldAsInteger(0));
}

void TSQLiteDatabase::SetUserVersion(int AVersion) {
    // A pragma takes no parameters; the number is formatted from an int.
    ExecSQL(QStringLiteral("PRAGMA user_version = %1").arg(AVersion));
}

void TSQLiteDatabase::SetBusyTimeout(int AMilliseconds) {
    // Negative values become 0, where WaitForLock gives up at once and calls no notifier. The
    // handler gets this object's address.
    FBusyTimeout = std::max(0, AMilliseconds);
    sqlite3_busy_handler(FHandle, &TSQLiteDatabase::WaitForLock, this);
}

// ---- TSQLiteTransaction ----

TSQLiteTransaction::TSQLiteTransaction(TSQLiteDatabase& ADatabase) : FDatabase(ADatabase) {
    // Raises when a transaction is already open on the database.
    FDatabase.BeginTransaction();
}

TSQLiteTransaction::~TSQLiteTransaction() {
    if (FOpen) {
        try {
            // A destructor must not throw, so a failed rollback is dropped.
            FDatabase.Rollback();
        } catch (...) {
        }
    }
}

void TSQLiteTransaction::Commit() {
    // If the commit throws, FOpen stays set and the destructor rolls back.
    FDatabase.Commit();
    FOpen = false;
}

}  // namespace zel
