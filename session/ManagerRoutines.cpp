#include "session/ManagerRoutines.h"

#include "platform/Streams.h"

namespace zel {

QString TruncateWithEllipsis(const QString& AText, int ACount) {
    if (AText.size() <= ACount)
        return AText;
    return AText.left(ACount) + QStringLiteral("...");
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
    return QDateTime::fromString(AText.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace zel
