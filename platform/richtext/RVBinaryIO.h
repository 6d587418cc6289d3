#pragma once

// Checked little-endian reading and writing for the rich-text stream formats.
// Every length and count read from outside is checked against the bytes left
// before anything is allocated; a damaged stream raises ERichTextError.

#include <QByteArray>
#include <QColor>
#include <QString>

#include <cstdint>
#include <cstring>

#include "platform/Streams.h"
#include "platform/ZELException.h"

namespace zel {

// A rich-text stream (document, style record, RTF) that cannot be read. The
// message is the localized "invalid file format" text.
class ERichTextError : public EReadError {
public:
    ERichTextError();
};

namespace rvio {

[[noreturn]] void Fail();
inline void Check(bool ACondition) {
    if (!ACondition)
        Fail();
}

class TReader {
public:
    explicit TReader(TStream& AStream) : FStream(AStream) {}
    TStream& Stream() { return FStream; }
    qint64 Remaining() const { return FStream.Remaining(); }

    uint8_t U8();
    uint16_t U16();
    int32_t I32();
    uint32_t U32();
    bool Bool() { return U8() != 0; }
    QColor Color();
    // int32 length, then that many bytes; the length must fit the stream.
    QByteArray Bytes();
    QString String() { return QString::fromUtf8(Bytes()); }
    void Raw(void* ABuffer, qint64 ACount);
    void Skip(qint64 ACount);
    // A count that claims at least AMinBytes bytes per element must fit the
    // bytes left.
    int32_t Count(qint64 AMinBytesEach);

private:
    TStream& FStream;
};

class TWriter {
public:
    explicit TWriter(TStream& AStream) : FStream(&AStream) {}
    // Appends to ABuffer: a whole document is written in one pass without a
    // call through a stream for each field. The buffer is grown ahead of the
    // writing and cut to what was written by Finish (or when the writer
    // goes).
    explicit TWriter(QByteArray& ABuffer)
        : FBuffer(&ABuffer),
          FData(ABuffer.isEmpty() ? nullptr : ABuffer.data()),
          FSize(ABuffer.size()),
          FCapacity(ABuffer.size()) {}
    ~TWriter() { Finish(); }
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    void U8(uint8_t AValue) { Raw(&AValue, 1); }
    void U16(uint16_t AValue);
    void I32(int32_t AValue);
    void U32(uint32_t AValue);
    void Bool(bool AValue) { U8(AValue ? 1 : 0); }
    void Color(const QColor& AValue);
    void Bytes(const QByteArray& AValue);
    // int32 length, then the UTF-8 bytes (those of QString::toUtf8).
    void String(const QString& AValue);
    void Raw(const void* ABuffer, qint64 ACount) {
        if (!FBuffer) {
            FStream->WriteBuffer(ABuffer, ACount);
        } else if (ACount > 0) {
            std::memcpy(Reserve(ACount), ABuffer, static_cast<size_t>(ACount));
            FSize += ACount;
        }
    }
    // Where the next byte goes (the stream's position, or the buffer's
    // length), and an int32 written again at a place already written.
    qint64 Offset() const { return FBuffer ? FSize : FStream->Position(); }
    void PatchI32(qint64 AOffset, int32_t AValue);
    // Cuts the buffer to the bytes written.
    void Finish() {
        if (FBuffer && FBuffer->size() != FSize)
            FBuffer->resize(FSize);
        FCapacity = FSize;
    }

private:
    // Room for ACount more bytes behind the written ones.
    char* Reserve(qint64 ACount) {
        if (FSize + ACount > FCapacity)
            Grow(FSize + ACount);
        return FData + FSize;
    }
    void Grow(qint64 ANeeded);

    TStream* FStream = nullptr;
    QByteArray* FBuffer = nullptr;
    char* FData = nullptr;
    qint64 FSize = 0;
    qint64 FCapacity = 0;
};

// The head of a stream of ours: a four-byte signature, the major and
// minor version and two reserved bytes. ReadHeader refuses another
// signature or major version and answers the minor one (a later minor
// version adds what an older reader may skip).
void WriteHeader(TWriter& w, const char (&AMagic)[4], uint8_t AMajor, uint8_t AMinor);
uint8_t ReadHeader(TReader& r, const char (&AMagic)[4], uint8_t AMajor);

}  // namespace rvio
}  // namespace zel
