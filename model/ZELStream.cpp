/*
 * Reads, writes and skips the values, strings and blobs of exam files in three families: plain
 * little-endian, an offset-XOR form, and a scrambled form that stores each length or integer as
 * five mixed bytes. The scrambled form uses one of five feedback/advance function pairs. The
 * file-global read and write pair indices choose the pair, and SetReadScrambleMode and
 * SetWriteScrambleMode set them, so they must be set before a file is handled. Cipher blobs and
 * strings continue the keystream from the state their length prefix leaves. Reads check the
 * remaining size and raise EReadError on short input.
 */
#include "model/ZELStream.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/Texts.h"

namespace zel {

namespace {

// Contents move through one buffer of at most this size per call.
constexpr qint64 kCopyBufferSize = 61440;

// This is the pair index for scrambled reads and writes that take none; 4 selects the default
// branch of each switch.
int GReadPair = 4;
int GWritePair = 4;

// This is the random first byte of a scrambled integer. It only seeds the state, so any value
// decodes.
quint8 RandomByte() { return static_cast<quint8>(QRandomGenerator::global()->bounded(256)); }

// A count of zero or less reads nothing; a short read raises the format error.
void ReadExact(TStream& ASource, void* ABuffer, qint64 ACount) {
    if (ACount > 0 && ASource.Read(ABuffer, ACount) != ACount)
        scramble::RaiseShortRead();
}

template <typename T>
T ReadLE(TStream& ASource) {
    unsigned char bytes[sizeof(T)];
    ReadExact(ASource, bytes, sizeof(T));
    return qFromLittleEndian<T>(bytes);
}

// Returns the byte count written, which the Write* helpers pass back.
template <typename T>
int WriteLE(T AValue, TStream& ADest) {
    unsigned char bytes[sizeof(T)];
    qToLittleEndian<T>(AValue, bytes);
    ADest.WriteBuffer(bytes, sizeof(T));
    return sizeof(T);
}

// Counts of zero or less are ignored rather than seeking backwards. A skip past the end raises
// before seeking.
void Skip(TStream& ASource, qint64 ACount) {
    if (ACount <= 0)
        return;
    scramble::CheckAvailable(ASource, ACount);
    ASource.Seek(ACount, TSeekOrigin::soCurrent);
}

// Bytes 0x80 to 0x9F of Windows-1252, the code page old files were written
// in; the rest of the page equals Latin-1. Unassigned bytes map to U+FFFD.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Maps each byte to exactly one character: 0x80 to 0x9F go through the table, and every other byte
// becomes the code point of the same value.
QString DecodeAnsi(const QByteArray& ABytes) {
    QString text(ABytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < ABytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(ABytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

// Appends ACount bytes of ASource to ADest and puts ADest at 0.
void AppendPlain(TStream& ASource, TMemoryStream& ADest, qint64 ACount) {
    // The check comes first. ADest keeps its earlier contents, and the new bytes go at its end.
    scramble::CheckAvailable(ASource, ACount);
    ADest.Seek(0, TSeekOrigin::soEnd);
    ADest.CopyFrom(ASource, ACount);
    ADest.SetPosition(0);
}

// Each byte is XORed with the low 8 bits of its absolute offset, so offset 256 uses key 0 again.
// Passing a piece's start offset lets a long run be split.
void XorInPlace(char* AData, qint64 ACount, qint64 AOffset) {
    for (qint64 i = 0; i < ACount; ++i)
        AData[i] = static_cast<char>(AData[i] ^ static_cast<char>((AOffset + i) & 0xFF));
}

QByteArray ReadPlainBytes(TStream& ASource, qint64 ACount) {
    // The size check comes before the allocation, so a damaged length never allocates more than
    // the stream holds.
    scramble::CheckAvailable(ASource, ACount);
    QByteArray bytes(ACount, Qt::Uninitialized);
    ReadExact(ASource, bytes.data(), ACount);
    return bytes;
}

// Reads ACount bytes from ASource, XORed with their offset.
QByteArray ReadXorBytes(TStream& ASource, qint64 ACount) {
    QByteArray bytes = ReadPlainBytes(ASource, ACount);
    XorInPlace(bytes.data(), ACount, 0);
    return bytes;
}

// Reads a plain or ZEL2 string: the marker decides between UTF-8 and the
// legacy single-byte form.
QString ReadMarkedString(TStream& ASource, bool AXor) {
    // A length of zero or below gives an empty string. The length counts the marker: "é" is 2
    // UTF-8 bytes and is stored as n = 4, with FF FF first.
    const qint32 n = ReadStreamInteger(ASource);
    if (n <= 0)
        return QString();
    scramble::CheckAvailable(ASource, n);
    if (n >= 2) {
        unsigned char marker[2];
        ReadExact(ASource, marker, 2);
        // The marker itself is never XORed, even in the XOR form; it is read raw and tested before
        // the body.
        if (marker[0] == 0xFF && marker[1] == 0xFF) {
            const QByteArray bytes = AXor ? ReadXorBytes(ASource, n - 2) : ReadPlainBytes(ASource, n - 2);
            return QString::fromUtf8(bytes);
        }
        // Without the marker, the two bytes belong to the text, so the stream steps back and all n
        // bytes are decoded as single-byte text.
        ASource.Seek(-2, TSeekOrigin::soCurrent);
    }
    return DecodeAnsi(AXor ? ReadXorBytes(ASource, n) : ReadPlainBytes(ASource, n));
}

qint32 WriteMarkedString(const QString& AText, TStream& ADest, bool AXor) {
    // Empty text stores only a zero length and no marker.
    if (AText.isEmpty()) {
        WriteStreamInteger(0, ADest);
        return 0;
    }
    QByteArray bytes = AText.toUtf8();
    // The writers always emit the marked UTF-8 form; the single-byte form is only read.
    const qint32 n = static_cast<qint32>(bytes.size()) + 2;
    WriteStreamInteger(n, ADest);
    const unsigned char marker[2] = {0xFF, 0xFF};
    ADest.WriteBuffer(marker, 2);
    if (AXor)
        XorInPlace(bytes.data(), bytes.size(), 0);
    ADest.WriteBuffer(bytes.constData(), bytes.size());
    return n;
}

// ---- byte-mixing pairs ----

constexpr quint8 kInitialState = 0x6B;
// Every 4096 keystream positions, the state resets to a fixed value and the counter restarts at 0.
constexpr qint64 kCipherPeriod = 4096;
constexpr quint8 kCipherResetState = 0xC3;

// Valid for shifts 1 to 7; this code uses shifts 1, 3 and 5.
constexpr quint8 Rotl(quint8 AValue, int AShift) {
    return static_cast<quint8>((AValue << AShift) | (AValue >> (8 - AShift)));
}

// Each feedback function gives the same result with its arguments swapped. This lets one routine
// both encrypt and decrypt, and lets the reader pass (stored, plain) where the writer passes
// (plain, stored).
template <int P>
constexpr quint8 FeedbackOf(quint8 A, quint8 B) {
    if constexpr (P == 0)
        return static_cast<quint8>(A + B);
    else if constexpr (P == 1)
        return static_cast<quint8>(A * B + 0x11);
    else if constexpr (P == 2)
        return static_cast<quint8>((A & B) + 2 * (A | B));
    else if constexpr (P == 3)
        return static_cast<quint8>(std::max(A, B) ^ Rotl(std::min(A, B), 3));
    else
        return static_cast<quint8>((A + B) ^ (A * B));
}

template <int P>
constexpr quint8 AdvanceOf(quint8 AState, quint8 AFeedback, quint8 AIndex) {
    if constexpr (P == 0)
        return static_cast<quint8>(Rotl(AState, 1) ^ AFeedback ^ static_cast<quint8>(AIndex * 0x35));
    else if constexpr (P == 1)
        return static_cast<quint8>(AState * 3 + AFeedback + AIndex * 7);
    else if constexpr (P == 2)
        return static_cast<quint8>(Rotl(AState ^ AFeedback, 3) + AIndex + 0x5B);
    else if constexpr (P == 3)
        return static_cast<quint8>((AState + 0x2F) ^ Rotl(AFeedback, 5) ^ AIndex);
    else
        return static_cast<quint8>(Rotl(AState, 3) + (AFeedback ^ 0xA5) + AIndex * 0x1D);
}

// The value of a stored 5-byte scrambled integer; AState receives the state
// after it.
template <int P>
qint32 UnmixInt(const unsigned char (&ABytes)[5], quint8& AState) {
    // Byte 0 is only a seed that moves the state away from the fixed start. Bytes 1 to 4 hold the
    // value, lowest first, each XORed with the running state.
    quint8 state = AdvanceOf<P>(kInitialState, ABytes[0], 0);
    quint32 value = 0;
    for (int i = 1; i <= 4; ++i) {
        const quint8 stored = ABytes[i];
        const auto plain = static_cast<quint8>(stored ^ state);
        value |= static_cast<quint32>(plain) << (8 * (i - 1));
        // The next state depends on both the stored and the plain byte, so each later byte decodes
        // correctly only if every earlier one did.
        state = AdvanceOf<P>(state, FeedbackOf<P>(stored, plain), static_cast<quint8>(i));
    }
    AState = state;
    return static_cast<qint32>(value);
}

// Running-state cipher over one piece; returns the state for the next piece.
// The feedback is symmetric, so one routine serves both directions.
template <int P>
void CipherPiece(unsigned char* AData, qint64 ACount, quint8& AState, qint64& ACounter) {
    // Works on copies and writes them back at the end, so consecutive pieces of one stream
    // continue the same keystream.
    quint8 state = AState;
    qint64 counter = ACounter;
    for (qint64 i = 0; i < ACount; ++i) {
        const quint8 in = AData[i];
        const quint8 out = in ^ state;
        AData[i] = out;
        // The counter is the keystream position; only its low byte feeds the advance.
        state = AdvanceOf<P>(state, FeedbackOf<P>(in, out), static_cast<quint8>(counter & 0xFF));
        if (++counter == kCipherPeriod) {
            counter = 0;
            state = kCipherResetState;
        }
    }
    AState = state;
    ACounter = counter;
}

void CipherPieceWithPair(int APair, unsigned char* AData, qint64 ACount, quint8& AState, qint64& ACounter) {
    switch (APair) {
    case 0: CipherPiece<0>(AData, ACount, AState, ACounter); break;
    case 1: CipherPiece<1>(AData, ACount, AState, ACounter); break;
    case 2: CipherPiece<2>(AData, ACount, AState, ACounter); break;
    case 3: CipherPiece<3>(AData, ACount, AState, ACounter); break;
    default: CipherPiece<4>(AData, ACount, AState, ACounter); break;
    }
}

// A count of zero means the whole source from its start. The counter starts at 5 because the
// length prefix's advance steps used indices 0 to 4.
void CipherCopy(TStream& ADest, TStream& ASource, int APair, quint8 AState, qint64 ACount) {
    if (ACount == 0) {
        ASource.SetPosition(0);
        ACount = ASource.Size();
    }
    if (ACount <= 0)
        return;
    scramble::CheckAvailable(ASource, ACount);
    // One buffer of at most 61440 bytes is reused, and the state and counter carry from piece to
    // piece.
    std::vector<unsigned char> buffer(static_cast<size_t>(std::min(ACount, kCopyBufferSize)));
    qint64 counter = 5;
    quint8 state = AState;
    for (qint64 left = ACount; left > 0;) {
        const qint64 n = std::min(left, kCopyBufferSize);
        ReadExact(ASource, buffer.data(), n);
        CipherPieceWithPair(APair, buffer.data(), n, state, counter);
        ADest.WriteBuffer(buffer.data(), n);
        left -= n;
    }
}

int PairOfMode(int AMode, int ACurrent) {
    // Only the low seven bits count: 3 and 0x83 both select pair 3, while 5 to 127 keep the
    // current pair.
    const int mode = AMode & 0x7F;
    return (mode >= 0 && mode <= 4) ? mode : ACurrent;
}

}  // namespace

// ---- scramble machinery ----

namespace scramble {

// These are runtime forms of the templates for callers that hold the pair in a variable; any index
// other than 0 to 3 takes pair 4.
quint8 Feedback(int APair, quint8 A, quint8 B) {
    switch (APair) {
    case 0: return FeedbackOf<0>(A, B);
    case 1: return FeedbackOf<1>(A, B);
    case 2: return FeedbackOf<2>(A, B);
    case 3: return FeedbackOf<3>(A, B);
    default: return FeedbackOf<4>(A, B);
    }
}

quint8 Advance(int APair, quint8 AState, quint8 AFeedback, quint8 AIndex) {
    switch (APair) {
    case 0: return AdvanceOf<0>(AState, AFeedback, AIndex);
    case 1: return AdvanceOf<1>(AState, AFeedback, AIndex);
    case 2: return AdvanceOf<2>(AState, AFeedback, AIndex);
    case 3: return AdvanceOf<3>(AState, AFeedback, AIndex);
    default: return AdvanceOf<4>(AState, AFeedback, AIndex);
    }
}

// This mirrors UnmixInt with the same seed step and state chain, so ReadInt with the same pair
// returns AValue. The returned state lets a cipher body continue the keystream.
quint8 WriteInt(int APair, qint32 AValue, TStream& ADest) {
    unsigned char bytes[5];
    bytes[0] = RandomByte();
    quint8 state = Advance(APair, kInitialState, bytes[0], 0);
    const auto value = static_cast<quint32>(AValue);
    for (int i = 1; i <= 4; ++i) {
        const auto plain = static_cast<quint8>(value >> (8 * (i - 1)));
        const auto stored = static_cast<quint8>(plain ^ state);
        bytes[i] = stored;
        state = Advance(APair, state, Feedback(APair, plain, stored), static_cast<quint8>(i));
    }
    ADest.WriteBuffer(bytes, 5);
    return state;
}

qint32 ReadInt(int APair, TStream& ASource, quint8& AState) {
    unsigned char bytes[5];
    ReadExact(ASource, bytes, 5);
    // Every item of a file starts with one of these: the pair is chosen
    // once, not per byte.
    switch (APair) {
    case 0: return UnmixInt<0>(bytes, AState);
    case 1: return UnmixInt<1>(bytes, AState);
    case 2: return UnmixInt<2>(bytes, AState);
    case 3: return UnmixInt<3>(bytes, AState);
    default: return UnmixInt<4>(bytes, AState);
    }
}

// Only the length is scrambled, and the body is appended to ADest unchanged. A length of zero or
// below reads no body.
qint32 ReadBlob(int APair, TStream& ASource, TMemoryStream& ADest) {
    quint8 state;
    const qint32 n = ReadInt(APair, ASource, state);
    if (n > 0)
        AppendPlain(ASource, ADest, n);
    return n;
}

qint32 WriteBlob(int APair, TStream& ASource, TStream& ADest) {
    const auto size = static_cast<qint32>(ASource.Size());
    WriteInt(APair, size, ADest);
    ADest.CopyFrom(ASource, 0);
    return size;
}

// The length is scrambled, but the body is plain UTF-8.
QString ReadString(int APair, TStream& ASource) {
    quint8 state;
    const qint32 n = ReadInt(APair, ASource, state);
    if (n <= 0)
        return QString();
    return QString::fromUtf8(ReadPlainBytes(ASource, n));
}

qint32 WriteString(int APair, const QString& AText, TStream& ADest) {
    const QByteArray bytes = AText.toUtf8();
    const auto n = static_cast<qint32>(bytes.size());
    WriteInt(APair, n, ADest);
    ADest.WriteBuffer(bytes.constData(), n);
    return n;
}

// Steps over any item with a scrambled length, whether its body is plain or enciphered, since both
// take exactly n bytes.
qint32 SkipItem(int APair, TStream& ASource) {
    quint8 state;
    const qint32 n = ReadInt(APair, ASource, state);
    Skip(ASource, n);
    return n;
}

void CheckAvailable(const TStream& ASource, qint64 ACount) {
    if (ACount > ASource.Remaining())
        RaiseShortRead();
}

void CheckCount(const TStream& ASource, qint64 ACount, qint64 AMinRecordSize) {
    // Rejects counts whose records could not fit: with 100 bytes left and an 8-byte minimum, any
    // count above 12 raises. Counts of zero or below pass and read nothing.
    if (ACount > 0 && AMinRecordSize > 0 && ACount > ASource.Remaining() / AMinRecordSize)
        RaiseShortRead();
}

void RaiseShortRead() { throw EReadError(LocalizedText(QStringLiteral("INVALID_FILE_FORMAT"))); }

}  // namespace scramble

// ---- fixed-width values ----

bool ReadStreamBoolean(TStream& ASource) { return ReadLE<quint8>(ASource) != 0; }
int WriteStreamBoolean(bool AValue, TStream& ADest) { return WriteLE<quint8>(AValue ? 1 : 0, ADest); }
void SkipStreamBoolean(TStream& ASource) { Skip(ASource, 1); }

quint8 ReadStreamByte(TStream& ASource) { return ReadLE<quint8>(ASource); }
int WriteStreamByte(quint8 AValue, TStream& ADest) { return WriteLE<quint8>(AValue, ADest); }
void SkipStreamByte(TStream& ASource) { Skip(ASource, 1); }

qint32 ReadStreamInteger(TStream& ASource) { return ReadLE<qint32>(ASource); }
int WriteStreamInteger(qint32 AValue, TStream& ADest) { return WriteLE<qint32>(AValue, ADest); }
void SkipStreamInteger(TStream& ASource) { Skip(ASource, 4); }

qint64 ReadStreamInt64(TStream& ASource) { return ReadLE<qint64>(ASource); }
int WriteStreamInt64(qint64 AValue, TStream& ADest) { return WriteLE<qint64>(AValue, ADest); }
void SkipStreamInt64(TStream& ASource) { Skip(ASource, 8); }

double ReadStreamDouble(TStream& ASource) { return std::bit_cast<double>(ReadLE<quint64>(ASource)); }
int WriteStreamDouble(double AValue, TStream& ADest) { return WriteLE<quint64>(std::bit_cast<quint64>(AValue), ADest); }

TDateTime ReadStreamDateTime(TStream& ASource) { return ReadStreamDouble(ASource); }
void SkipStreamDateTime(TStream& ASource) { Skip(ASource, 8); }

// ---- plain and ZEL2 blobs ----

qint32 ReadStreamBlob(TStream& ASource, TMemoryStream& ADest) {
    const qint32 n = ReadStreamInteger(ASource);
    // A length of zero or below leaves ADest untouched.
    if (n > 0) {
        ADest.SetBytes(ReadPlainBytes(ASource, n));
    }
    return n;
}

qint32 WriteStreamBlob(TStream& ASource, TStream& ADest) {
    const auto size = static_cast<qint32>(ASource.Size());
    WriteStreamInteger(size, ADest);
    ADest.CopyFrom(ASource, 0);
    return size;
}

// The size is the 4-byte length plus the body.
qint64 GetStreamBlobSize(const TStream& ASource) { return ASource.Size() + 4; }

qint32 SkipStreamBlob(TStream& ASource) {
    const qint32 n = ReadStreamInteger(ASource);
    Skip(ASource, n);
    return n;
}

qint32 ReadStreamBlobXor(TStream& ASource, TMemoryStream& ADest) {
    const qint32 n = ReadStreamInteger(ASource);
    // ADest is cleared only when there is a body. The XOR offset starts at 0 with the body's first
    // byte.
    if (n > 0) {
        scramble::CheckAvailable(ASource, n);
        ADest.Clear();
        XorCopyStream(ADest, ASource, n);
        ADest.SetPosition(0);
    }
    return n;
}

qint32 WriteStreamBlobXor(TStream& ASource, TStream& ADest) {
    const auto size = static_cast<qint32>(ASource.Size());
    WriteStreamInteger(size, ADest);
    if (size > 0)
        XorCopyStream(ADest, ASource, 0);
    return size;
}

// ---- plain and ZEL2 strings ----

QString ReadAnsiText(qint32 ACount, TStream& ASource) {
    if (ACount <= 0)
        return QString();
    return DecodeAnsi(ReadPlainBytes(ASource, ACount));
}

QString ReadStreamString(TStream& ASource) { return ReadMarkedString(ASource, false); }

qint32 WriteStreamString(const QString& AText, TStream& ADest) { return WriteMarkedString(AText, ADest, false); }

// Counts four length bytes, the two-byte marker and the UTF-8 body, as WriteStreamString writes
// non-empty text.
qint64 GetStreamStringSize(const QString& AText) { return AText.toUtf8().size() + 6; }

// The stored length already counts the marker, so one skip covers both the marked and the
// single-byte form.
void SkipStreamString(TStream& ASource) { Skip(ASource, ReadStreamInteger(ASource)); }

QString ReadAnsiTextXor(qint32 ACount, TStream& ASource) {
    if (ACount <= 0)
        return QString();
    return DecodeAnsi(ReadXorBytes(ASource, ACount));
}

QString ReadStreamStringXor(TStream& ASource) { return ReadMarkedString(ASource, true); }

qint32 WriteStreamStringXor(const QString& AText, TStream& ADest) { return WriteMarkedString(AText, ADest, true); }

// ---- scrambled blobs and strings ----

namespace {

// Reads with the file's current read pair; the second form discards the state.
qint32 ReadPrefix(TStream& ASource, quint8& AState) { return scramble::ReadInt(GReadPair, ASource, AState); }
qint32 ReadPrefix(TStream& ASource) {
    quint8 state;
    return ReadPrefix(ASource, state);
}

// Copies the ACount bytes behind a length that was just read, if any.
void CopyContent(TStream& ASource, TStream& ADest, qint32 ACount) {
    if (ACount <= 0)
        return;
    scramble::CheckAvailable(ASource, ACount);
    ADest.CopyFrom(ASource, ACount);
}


}  // namespace

qint32 ReadScrambledBlob(TStream& ASource, TMemoryStream& ADest) { return scramble::ReadBlob(GReadPair, ASource, ADest); }

qint32 WriteScrambledBlob(TStream& ASource, TStream& ADest) { return scramble::WriteBlob(GWritePair, ASource, ADest); }

qint64 GetScrambledBlobSize(const TStream& ASource) { return ASource.Size() + 5; }

qint32 SkipScrambledItem(TStream& ASource) { return scramble::SkipItem(GReadPair, ASource); }

qint32 ScrambledToPlainBlob(TStream& ASource, TStream& ADest) {
    // Converts a scrambled-length blob to the plain form. Only the length is re-encoded; the body
    // bytes are copied as they are.
    const qint32 n = ReadPrefix(ASource);
    WriteStreamInteger(n, ADest);
    CopyContent(ASource, ADest, n);
    return n;
}

qint32 PlainToScrambledBlob(TStream& ASource, TStream& ADest) {
    const qint32 n = ReadStreamInteger(ASource);
    scramble::WriteInt(GWritePair, n, ADest);
    CopyContent(ASource, ADest, n);
    return n;
}

qint32 RescrambleBlob(TStream& ASource, TStream& ADest) {
    // Re-encodes the length from the read pair to the write pair and copies the body unchanged.
    const qint32 n = ReadPrefix(ASource);
    scramble::WriteInt(GWritePair, n, ADest);
    CopyContent(ASource, ADest, n);
    return n;
}

qint32 ReadCipherBlob(TStream& ASource, TMemoryStream& ADest) { return scramble::ReadCipherBlob(GReadPair, ASource, ADest); }

qint32 WriteCipherBlob(TStream& ASource, TStream& ADest) { return scramble::WriteCipherBlob(GWritePair, ASource, ADest); }

QString ReadScrambledString(TStream& ASource) { return scramble::ReadString(GReadPair, ASource); }

qint32 WriteScrambledString(const QString& AText, TStream& ADest) {
    return scramble::WriteString(GWritePair, AText, ADest);
}

void SkipScrambledString(TStream& ASource) { SkipScrambledItem(ASource); }

qint64 GetScrambledStringSize(const QString& AText) { return AText.toUtf8().size() + 5; }

QString ReadCipherString(TStream& ASource) { return scramble::ReadCipherString(GReadPair, ASource); }

qint32 WriteCipherString(const QString& AText, TStream& ADest) {
    return scramble::WriteCipherString(GWritePair, AText, ADest);
}

namespace scramble {

qint32 ReadCipherBlob(int APair, TStream& ASource, TMemoryStream& ADest) {
    quint8 state;
    // The state left by the length seeds the body's keystream, so the prefix must be read with the
    // same pair that wrote it.
    const qint32 n = ReadInt(APair, ASource, state);
    if (n > 0) {
        CheckAvailable(ASource, n);
        ADest.Seek(0, TSeekOrigin::soEnd);
        CipherCopy(ADest, ASource, APair, state, n);
        ADest.SetPosition(0);
    }
    return n;
}

qint32 WriteCipherBlob(int APair, TStream& ASource, TStream& ADest) {
    const auto size = static_cast<qint32>(ASource.Size());
    // The body's keystream continues from the state WriteInt returns.
    const quint8 state = WriteInt(APair, size, ADest);
    if (size > 0)
        CipherCopy(ADest, ASource, APair, state, 0);
    return size;
}

QString ReadCipherString(int APair, TStream& ASource) {
    quint8 state;
    const qint32 n = ReadInt(APair, ASource, state);
    if (n <= 0)
        return QString();
    QByteArray bytes = ReadPlainBytes(ASource, n);
    // Counter 5 matches CipherCopy, because the prefix used indices 0 to 4.
    qint64 counter = 5;
    CipherPieceWithPair(APair, reinterpret_cast<unsigned char*>(bytes.data()), n, state, counter);
    return QString::fromUtf8(bytes);
}

qint32 WriteCipherString(int APair, const QString& AText, TStream& ADest) {
    QByteArray bytes = AText.toUtf8();
    const auto n = static_cast<qint32>(bytes.size());
    quint8 state = WriteInt(APair, n, ADest);
    qint64 counter = 5;
    CipherPieceWithPair(APair, reinterpret_cast<unsigned char*>(bytes.data()), n, state, counter);
    ADest.WriteBuffer(bytes.constData(), n);
    return n;
}

}  // namespace scramble

void WritePaddedScrambledInteger(qint32 AValue, TStream& ADest) {
    // Six bytes in all: one random pad byte, then a five-byte scrambled integer. This is why
    // SkipPaddedScrambledInteger steps over 6.
    WriteStreamByte(RandomByte(), ADest);
    scramble::WriteInt(GWritePair, AValue, ADest);
}

int SkipPaddedScrambledInteger(TStream& ASource) {
    Skip(ASource, 6);
    return 6;
}

// Even zero takes five bytes, with a random seed byte.
void WriteScrambledZero(TStream& ADest) { scramble::WriteInt(GWritePair, 0, ADest); }

// ---- modes ----

void SetReadScrambleMode(int AMode) { GReadPair = PairOfMode(AMode, GReadPair); }
void SetWriteScrambleMode(int AMode) { GWritePair = PairOfMode(AMode, GWritePair); }
int ReadScrambleMode() { return GReadPair; }
int WriteScrambleMode() { return GWritePair; }

// ---- copy helpers ----

void XorCopyStream(TStream& ADest, TStream& ASource, qint64 ACount) {
    // As in CipherCopy, a count of zero means the whole source from its start.
    if (ACount == 0) {
        ASource.SetPosition(0);
        ACount = ASource.Size();
    }
    if (ACount <= 0)
        return;
    scramble::CheckAvailable(ASource, ACount);
    // The buffer size is a multiple of 256, so restarting the offset with each
    // piece gives the same bytes as one long run.
    std::vector<char> buffer(static_cast<size_t>(std::min(ACount, kCopyBufferSize)));
    for (qint64 left = ACount, offset = 0; left > 0;) {
        const qint64 n = std::min(left, kCopyBufferSize);
        ReadExact(ASource, buffer.data(), n);
        XorInPlace(buffer.data(), n, offset);
        ADest.WriteBuffer(buffer.data(), n);
        left -= n;
        offset += n;
    }
}

void EncryptCipherStream(TStream& ADest, TStream& ASource, quint8 AState, qint64 ACount) {
    // Uses the write pair, so SetWriteScrambleMode must already reflect the file being written.
    // AState is where the keystream starts, as WriteInt returns it.
    CipherCopy(ADest, ASource, GWritePair, AState, ACount);
}

void DecryptCipherStream(TStream& ADest, TStream& ASource, quint8 AState, qint64 ACount) {
    // Uses the read pair. AState is where the body's keystream starts, as ReadInt leaves it after
    // the matching prefix.
    CipherCopy(ADest, ASource, GReadPair, AState, ACount);
}

// ---- style records ----

void ReadStyleInfoFromStream(TFontInfo& AStyle, TStream& ASource) { ReadStyleRecord(AStyle, ASource); }
void ReadStyleInfoFromStream(TParaInfo& AStyle, TStream& ASource) { ReadStyleRecord(AStyle, ASource); }
void WriteStyleInfoToStream(const TFontInfo& AStyle, TStream& ADest) { WriteStyleRecord(AStyle, ADest); }
void WriteStyleInfoToStream(const TParaInfo& AStyle, TStream& ADest) { WriteStyleRecord(AStyle, ADest); }
void ReadStyleInfoFromStream(TRVListInfo& AStyle, TStream& ASource) { ReadStyleRecord(AStyle, ASource); }
void WriteStyleInfoToStream(const TRVListInfo& AStyle, TStream& ADest) { WriteStyleRecord(AStyle, ADest); }

namespace {

// A style record holds at least its signature and end marker.
constexpr qint64 kMinStyleRecord = 2;

template <typename TInfo>
std::vector<TInfo> ReadCustomStyleList(TStream& ASource) {
    const qint32 count = ReadStreamInteger(ASource);
    // Each style record takes at least 2 bytes, which bounds the count before any style is read.
    scramble::CheckCount(ASource, count, kMinStyleRecord);
    std::vector<TInfo> styles;
    for (qint32 i = 0; i < count; ++i) {
        TInfo style;
        ReadStyleInfoFromStream(style, ASource);
        // Every style read from a custom block is marked as non-standard.
        style.Standard = false;
        styles.push_back(style);
    }
    return styles;
}

}  // namespace

TCustomStyles ReadCustomStyleBlock(TStream& ASource) {
    TCustomStyles styles;
    styles.TextStyles = ReadCustomStyleList<TFontInfo>(ASource);
    styles.ParaStyles = ReadCustomStyleList<TParaInfo>(ASource);
    // The list styles are optional: when nothing remains after the paragraph styles, ListStyles
    // stays empty.
    if (ASource.Remaining() > 0)
        styles.ListStyles = ReadCustomStyleList<TRVListInfo>(ASource);
    return styles;
}

}  // namespace zel
