/*
 * Keeps, per exam digest, a count of how often each question was answered wrongly, as a blob of
 * little-endian int32 values in the incorrect_questions table. InsertToDataBase first checks the
 * session's flags from the whole stream. Then, in one transaction, it finds or creates the row for
 * ExamMD5, adds the flags to the stored counters with saturation and writes the blob back.
 * GetIncorrectQuestionTable and QuestionCount read that blob. QuestionCount uses the ExamMD5
 * field, so that field must be set before calling it.
 */
#include "session/IncorrectQuestionsSQLiteTable.h"

#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "session/ManagerRoutines.h"

#include <QtEndian>

#include <algorithm>
#include <limits>
#include <vector>

namespace zel {

const QString TIncorrectQuestionsSQLiteTable::TableName = QStringLiteral("incorrect_questions");

namespace {

// The int32 values of a blob; a length that is no multiple of 4 is damage.
bool ReadCounters(const QByteArray& ABlob, std::vector<qint32>& ACounters) {
    // For example, 12 bytes give three counters, while 10 bytes are refused.
    if (ABlob.size() % 4 != 0)
        return false;
    ACounters.resize(size_t(ABlob.size() / 4));
    for (size_t i = 0; i < ACounters.size(); ++i)
        ACounters[i] = qFromLittleEndian<qint32>(ABlob.constData() + i * 4);
    return true;
}

// Reads from offset 0 whatever the caller's position was, then puts that position back.
QByteArray AllBytes(TStream& AStream) {
    const qint64 position = AStream.Position();
    QByteArray bytes(AStream.Size(), Qt::Uninitialized);
    AStream.SetPosition(0);
    AStream.ReadBuffer(bytes.data(), bytes.size());
    AStream.SetPosition(position);
    return bytes;
}

}  // namespace

TIncorrectQuestionsSQLiteTable::TIncorrectQuestionsSQLiteTable(TSQLiteDatabase* ASQLiteDatabase)
    : FSQLiteDatabase(ASQLiteDatabase) {
    if (!FSQLiteDatabase)
        return;
    FSQLiteDatabase->CreateTableIfMissing(
        TableName, QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT,candidate_name TEXT,"
                                  "exam_md5 TEXT,incorrect_data BLOB)")
                       .arg(TableName));
}

void TIncorrectQuestionsSQLiteTable::GetIncorrectQuestionTable(const QString& /*ACandidateName*/,
                                                               const QString& AExamMD5, TMemoryStream& ADestStream) {
    if (!FSQLiteDatabase)
        return;
    // Rows are found by the digest alone; the row the query returns first is used.
    TSQLiteTable row = FSQLiteDatabase->GetTable(
        QStringLiteral("SELECT id, incorrect_data FROM %1 WHERE exam_md5 = ?").arg(TableName), {AExamMD5});
    if (row.Eof())
        return;
    ADestStream.SetBytes(row.FieldAsBytes(1));
    ADestStream.SetPosition(0);
}

void TIncorrectQuestionsSQLiteTable::InsertToDataBase(TStream& AIncorrectQuestionTable) {
    if (!FSQLiteDatabase)
        return;
    std::vector<qint32> flags;
    // The flags are checked before the transaction opens, so damaged input writes nothing.
    if (!ReadCounters(AllBytes(AIncorrectQuestionTable), flags))
        throw EReadError(LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));

    TStoreTransaction transaction(*FSQLiteDatabase);
    TSQLiteTable row = FSQLiteDatabase->GetTable(
        QStringLiteral("SELECT id, incorrect_data FROM %1 WHERE exam_md5 = ?").arg(TableName), {ExamMD5});
    std::vector<qint32> sums;
    if (row.Eof()) {
        FSQLiteDatabase->ExecSQL(
            QStringLiteral("INSERT INTO %1 (candidate_name, exam_md5) VALUES (?, ?)").arg(TableName),
            {CandidateName, ExamMD5});
        // The new row holds no counters until the UPDATE below, which runs in the same
        // transaction.
        ID = int(FSQLiteDatabase->GetLastInsertRowID());
        sums = flags;
    } else {
        ID = int(row.FieldAsInteger(0));
        if (row.FieldIsNull(1)) {
            // A row whose counters never landed counts as all zeros.
            sums = flags;
        } else {
            // Damaged counters are kept as they are rather than replaced.
            if (!ReadCounters(row.FieldAsBytes(1), sums))
                throw EReadError(LocalizedText(QStringLiteral("INCORRECT_COUNTERS_DAMAGED")));
            // The stored counters decide the length: surplus flags add
            // nothing, missing ones count 0.
            // A counter stops at the ends of its range instead of wrapping.
            for (size_t i = 0; i < sums.size() && i < flags.size(); ++i)
                sums[i] = qint32(std::clamp<qint64>(qint64(sums[i]) + flags[i], std::numeric_limits<qint32>::min(),
                                                    std::numeric_limits<qint32>::max()));
        }
    }
    // The result keeps the stored length. For example, stored {2, 0, 5} plus flags {1, 1} give {3,
    // 1, 5}, and a counter at the int32 maximum plus 1 stays at the maximum.
    QByteArray blob(qsizetype(sums.size() * 4), Qt::Uninitialized);
    for (size_t i = 0; i < sums.size(); ++i)
        qToLittleEndian<qint32>(sums[i], blob.data() + i * 4);
    FSQLiteDatabase->ExecSQL(QStringLiteral("UPDATE %1 SET incorrect_data = ? WHERE id = ?").arg(TableName),
                             {blob, ID});
    // Only here do the new row and its counters land, and they land together. A raise before this
    // point commits nothing.
    transaction.Commit();
}

// For example, counters {3, 1, 5} with AIncorrectCount 2 give 2. With AIncorrectCount 0, every
// counter that is not negative counts.
int TIncorrectQuestionsSQLiteTable::QuestionCount(int AIncorrectCount) {
    TMemoryStream stream;
    // CandidateName is passed along but plays no part in the lookup.
    GetIncorrectQuestionTable(CandidateName, ExamMD5, stream);
    const QByteArray& blob = stream.Bytes();
    int count = 0;
    // Whole counters only: a damaged tail counts nothing.
    for (qsizetype at = 0; at + 4 <= blob.size(); at += 4)
        if (qFromLittleEndian<qint32>(blob.constData() + at) >= AIncorrectCount)
            ++count;
    return count;
}

}  // namespace zel
