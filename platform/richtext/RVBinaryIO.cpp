/*
 * Checked little-endian primitives for the rich-text formats. TReader reads fixed-width integers,
 * colours and length-prefixed blocks from a TStream, checking every length against the bytes left
 * and throwing ERichTextError through Fail on a mismatch. TWriter writes the same layouts either
 * to a stream or, when built over a QByteArray, into that buffer, which is grown ahead of the
 * writes while FSize counts the bytes actually written. WriteHeader and ReadHeader frame a stream
 * with a signature and a version, and PatchI32 rewrites an int32 written earlier.
 */
#include "platform/richtext/RVBinaryIO.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstring>

#include "platform/Texts.h"

namespace zel {

ERichTextError::ERichTextError() : EReadError(LocalizedText(QStringLiteral("INVALID_FILE_FORMAT"))) {}

namespace rvio {

void Fail() { throw ERichTextError(); }

void TReader::Raw(void* ABuffer, qint64 ACount) {
    // The bound is checked before the read, so a stream that is too short throws here instead of
    // being read in part. A read that returns fewer bytes than asked also fails.
    Check(ACount >= 0 && ACount <= Remaining());
    if (ACount > 0 && FStream.Read(ABuffer, ACount) != ACount)
        Fail();
}

uint8_t TReader::U8() {
    uint8_t b = 0;
    Raw(&b, 1);
    return b;
}

uint16_t TReader::U16() {
    uint8_t b[2];
    Raw(b, 2);
    // Little-endian, low byte first: the bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t TReader::U32() {
    uint8_t b[4];
    Raw(b, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

int32_t TReader::I32() { return static_cast<int32_t>(U32()); }

QColor TReader::Color() {
    // The rgba word is read even when the flag is false, so a colour always takes five bytes.
    const bool valid = Bool();
    const uint32_t rgba = U32();
    return valid ? QColor::fromRgba(rgba) : QColor();
}

QByteArray TReader::Bytes() {
    const int32_t n = I32();
    // The length is checked before the array is allocated, so a damaged length near INT32_MAX
    // throws instead of reserving that much memory.
    Check(n >= 0 && n <= Remaining());
    QByteArray data(n, Qt::Uninitialized);
    Raw(data.data(), n);
    return data;
}

void TReader::Skip(qint64 ACount) {
    Check(ACount >= 0 && ACount <= Remaining());
    FStream.Seek(ACount, TSeekOrigin::soCurrent);
}

int32_t TReader::Count(qint64 AMinBytesEach) {
    const int32_t n = I32();
    Check(n >= 0);
    // The product is taken in qint64, so a large count cannot overflow. Example: n = 1000 with 4
    // bytes each needs 4000, and with 3000 bytes left the check fails. A minimum of 0 or less
    // checks only the sign.
    Check(AMinBytesEach <= 0 || qint64(n) * AMinBytesEach <= Remaining());
    return n;
}

void TWriter::U16(uint16_t AValue) {
    const uint8_t b[2] = {uint8_t(AValue), uint8_t(AValue >> 8)};
    Raw(b, 2);
}

void TWriter::U32(uint32_t AValue) {
    const uint8_t b[4] = {uint8_t(AValue), uint8_t(AValue >> 8), uint8_t(AValue >> 16), uint8_t(AValue >> 24)};
    Raw(b, 4);
}

void TWriter::I32(int32_t AValue) { U32(static_cast<uint32_t>(AValue)); }

void TWriter::Color(const QColor& AValue) {
    Bool(AValue.isValid());
    // An invalid colour still writes a zero word, keeping the five-byte layout that TReader::Color
    // expects.
    U32(AValue.isValid() ? AValue.rgba() : 0u);
}

void TWriter::Bytes(const QByteArray& AValue) {
    I32(static_cast<int32_t>(AValue.size()));
    Raw(AValue.constData(), AValue.size());
}

void TWriter::Grow(qint64 ANeeded) {
    // Capacity at least doubles, with 128 as the floor, so many small writes stay amortised
    // linear; a first write of 6 bytes grows 0 to 128. FData is refreshed because resize may
    // reallocate.
    FBuffer->resize(std::max<qint64>(ANeeded, std::max<qint64>(2 * FCapacity, 128)));
    FData = FBuffer->data();
    FCapacity = FBuffer->size();
}

void TWriter::String(const QString& AValue) {
    if (!FBuffer || AValue.isEmpty()) {
        Bytes(AValue.toUtf8());
        return;
    }
    // Encoded straight into the buffer behind its length: ASCII byte by
    // byte, the rest by the encoder (at most 3 bytes for each UTF-16 unit).
    const qsizetype count = AValue.size();
    const QChar* const text = AValue.constData();
    // Room for the length word plus the worst case of 3 bytes per UTF-16 unit. Example: "héllo"
    // reserves 4 + 15 bytes; "h" is copied as ASCII, "éllo" encodes to 5 bytes, and the length is
    // 6.
    char* const start = Reserve(4 + 3 * qint64(count)) + 4;
    qsizetype ascii = 0;
    while (ascii < count && text[ascii].unicode() < 0x80) {
        start[ascii] = static_cast<char>(text[ascii].unicode());
        ++ascii;
    }
    char* end = start + ascii;
    if (ascii < count) {
        // A text with surrogates goes through toUtf8, which writes "?" for a
        // broken pair where the encoder would write U+FFFD.
        const QStringView rest(text + ascii, count - ascii);
        if (std::any_of(rest.cbegin(), rest.cend(), [](QChar AChar) { return AChar.isSurrogate(); })) {
            // FSize has not moved yet, so Bytes writes over the ASCII bytes already copied.
            Bytes(AValue.toUtf8());
            return;
        }
        QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        end = encoder.appendToBuffer(end, rest);
    }
    const auto length = static_cast<uint32_t>(end - start);
    const uint8_t b[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    std::memcpy(start - 4, b, 4);
    // Only now does FSize advance, by the bytes actually used, so the unused part of the reserve
    // stays free for the next write.
    FSize += 4 + qint64(length);
}

void TWriter::PatchI32(qint64 AOffset, int32_t AValue) {
    const auto value = static_cast<uint32_t>(AValue);
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    if (FBuffer) {
        // In buffer mode AOffset must lie within bytes already written, for example a value taken
        // from Offset before the placeholder was written.
        std::memcpy(FData + AOffset, b, 4);
        return;
    }
    const qint64 end = FStream->Position();
    FStream->SetPosition(AOffset);
    FStream->WriteBuffer(b, 4);
    // The stream's position is restored, so later writes continue after the last byte written.
    FStream->SetPosition(end);
}

void WriteHeader(TWriter& w, const char (&AMagic)[4], uint8_t AMajor, uint8_t AMinor) {
    w.Raw(AMagic, 4);
    w.U8(AMajor);
    w.U8(AMinor);
    w.U16(0);
}

uint8_t ReadHeader(TReader& r, const char (&AMagic)[4], uint8_t AMajor) {
    char magic[4];
    r.Raw(magic, 4);
    Check(std::equal(magic, magic + 4, AMagic));
    const uint8_t major = r.U8();
    const uint8_t minor = r.U8();
    // The two reserved bytes are read so that the stream ends up past the header, and their value
    // is ignored.
    r.U16();
    Check(major == AMajor);
    return minor;
}

}  // namespace rvio
}  // namespace zel
