#include "session/ManagerRoutines.h"

#include "platform/SQLite.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "services/ApplicationServices.h"
#include "services/base/MessageBoxes.h"

#include <algorithm>

namespace zel {

namespace {

// Long enough for another program's own short write, short enough that
// nobody waits on an operation that can as well run later.
constexpr int kOptionalWaitMs = 250;

bool IsDatabaseBusy(const EZELException& E) {
    const auto* sqlite = dynamic_cast<const ESQLiteException*>(&E);
    return sqlite && sqlite->DatabaseIsBusy();
}

}  // namespace

void ShowStoreError(const EZELException& E) { ShowDatabaseException(nullptr, E); }

bool RunUnlessDatabaseBusy(TSQLiteDatabase& ADatabase, const std::function<void()>& AOperation) {
    const int wait = ADatabase.BusyTimeout();
    ADatabase.SetBusyTimeout(std::min(wait, kOptionalWaitMs));
    try {
        AOperation();
    } catch (const EZELException& E) {
        ADatabase.SetBusyTimeout(wait);
        if (IsDatabaseBusy(E))
            return false;
        throw;
    } catch (...) {
        ADatabase.SetBusyTimeout(wait);
        throw;
    }
    ADatabase.SetBusyTimeout(wait);
    return true;
}

QString TruncateWithEllipsis(const QString& AText, int ACount) {
    if (AText.size() <= ACount)
        return AText;
    return AText.left(ACount) + QStringLiteral("...");
}

QString FormatTenthsPercent(int ATenths) {
    const bool negative = ATenths < 0;
    const qint64 value = negative ? -qint64(ATenths) : qint64(ATenths);
    QString text = QString::number(value / 10);
    if (value % 10 != 0)
        text += QLatin1Char('.') + QString::number(value % 10);
    return (negative ? QStringLiteral("-") : QString()) + text + QLatin1Char('%');
}

QString FormatDuration(qint64 ASeconds, bool AColons) {
    const qint64 hours = ASeconds / 3600;
    const qint64 minutes = (ASeconds % 3600) / 60;
    const qint64 seconds = ASeconds % 60;
    if (!AColons)
        return QStringLiteral("%1 hr %2 min %3 sec").arg(hours).arg(minutes).arg(seconds);
    auto two = [](qint64 AValue) { return QStringLiteral("%1").arg(AValue, 2, 10, QLatin1Char('0')); };
    return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(seconds);
}

QString FormatFileSize(qint64 ASize) {
    if (ASize < 1024)
        return QString::number(ASize) + QStringLiteral(" bytes");
    return QString::number(ASize / 1024) + QLatin1Char(' ') + LocalizedText(QStringLiteral("KYLOBYTE_SHORT_STRING"));
}

QString DoubleQuoteChars(const QString& AText) {
    QString result = AText;
    result.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return result;
}

quint8 StreamByteSum(TMemoryStream& AStream) {
    quint8 sum = 0;
    const QByteArray& bytes = AStream.Bytes();
    for (const char byte : bytes)
        sum = quint8(sum + quint8(byte));
    AStream.SetPosition(0);
    return sum;
}

namespace {

// A fixed key stream for the options transform: it hides the settings from
// a casual look at the file, nothing more (the password inside is hashed).
quint8 KeyByte(qsizetype AIndex) {
    quint32 x = quint32(AIndex) * 2654435761u + 0x9E3779B9u;
    x ^= x >> 15;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    return quint8(x);
}

}  // namespace

void ScrambleStreamBytes(TMemoryStream& AStream, bool APass) {
    QByteArray bytes = AStream.Bytes();
    // Each byte is chained to the stored byte before it, so a change of one
    // byte shows in every later one; the key hides runs of equal bytes.
    quint8 previous = 0x5A;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 value = quint8(bytes[i]);
        if (APass) {
            const quint8 stored = quint8((value ^ KeyByte(i)) + previous);
            bytes[i] = char(stored);
            previous = stored;
        } else {
            bytes[i] = char(quint8(value - previous) ^ KeyByte(i));
            previous = value;
        }
    }
    AStream.SetBytes(bytes);
    AStream.SetPosition(0);
}

QString DatabaseDateTimeText(const QDateTime& ADate, const QDateTime& ATime) {
    return ADate.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           ATime.time().toString(QStringLiteral("HH:mm:ss"));
}

QDateTime ParseDatabaseDateTime(const QString& AText) {
    // Read by hand: thousands of records load at start-up, and the stored
    // moment is kept as written, without a time zone to look up per record.
    const QString text = AText.trimmed();
    if (text.size() != 19 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') ||
        text[10] != QLatin1Char(' ') || text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':'))
        return QDateTime();
    const auto number = [&text](int AFrom, int ACount, bool& AOk) {
        int value = 0;
        for (int i = AFrom; i < AFrom + ACount; ++i) {
            const QChar c = text[i];
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                AOk = false;
            value = value * 10 + (c.unicode() - '0');
        }
        return value;
    };
    bool ok = true;
    const QDate date(number(0, 4, ok), number(5, 2, ok), number(8, 2, ok));
    const QTime time(number(11, 2, ok), number(14, 2, ok), number(17, 2, ok));
    if (!ok || !date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

TStoreTransaction::TStoreTransaction(TSQLiteDatabase& ADatabase) {
    if (!ADatabase.InTransaction())
        FOwn = std::make_unique<TSQLiteTransaction>(ADatabase);
}

TStoreTransaction::~TStoreTransaction() = default;

void TStoreTransaction::Commit() {
    if (FOwn)
        FOwn->Commit();
}

}  // namespace zel
