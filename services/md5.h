#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

namespace zel {

class TStream;

// Running MD5 computation: the four state words, the message length in bits
// (low word, high word) and the bytes of a block not yet complete.
struct TMD5Context {
    uint32_t State[4];
    uint32_t Count[2];
    uint8_t Buffer[64];
};

// The digest: the state words A, B, C, D in little-endian order.
using TMD5Digest = std::array<uint8_t, 16>;

void MD5Init(TMD5Context& AContext);
// Whole 64-byte blocks are transformed as soon as they are complete.
void MD5Update(TMD5Context& AContext, const void* AData, size_t ACount);
// Pads, appends the bit length, delivers the digest and wipes the context.
void MD5Final(TMD5Context& AContext, TMD5Digest& ADigest);

// 32 upper-case hexadecimal digits, first byte first.
QString MD5DigestToHex(const TMD5Digest& ADigest);

// Digest of the whole stream from position 0, read in 4096-byte blocks; the
// stream's position is put back afterwards, also when reading fails.
TMD5Digest MD5OfStream(TStream& AStream);

TMD5Digest MD5OfBuffer(const void* AData, size_t ACount);
TMD5Digest MD5OfBuffer(const QByteArray& AData);

// Digest of the first Length() bytes of the text's UTF-16LE form, that is of
// the first half of its bytes. History records key their exam this way, so
// the odd length must stay as it is.
TMD5Digest MD5OfText(const QString& AText);

}  // namespace zel
