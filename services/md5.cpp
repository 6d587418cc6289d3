/*
 * Computes MD5 digests with an incremental context. MD5Init sets the state, MD5Update buffers
 * bytes and hands every complete 64-byte block to MD5Blocks, and MD5Final pads, appends the length
 * and writes the digest. Calls go Init, any number of Updates, then Final, which wipes the
 * context. The MD5Of helpers run that sequence on a fresh context, and MD5OfStream restores the
 * stream position through TPositionKeeper.
 */
#include "services/md5.h"

#include "platform/Streams.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <string.h>

namespace zel {

namespace {

// AShift must lie in 1..31, because a shift of 0 would shift right by 32, which C++ leaves
// undefined. Every shift used below is between 4 and 23.
inline uint32_t Rotl(uint32_t AValue, int AShift) { return (AValue << AShift) | (AValue >> (32 - AShift)); }

// Each step adds the word, the constant and the part of the round function
// that does not depend on b before b is known, so that only a short chain of
// operations waits for the previous step.
#define MD5_F(a, b, c, d, x, t, s)                  \
    a += (x) + (t);                                 \
    a += (d) ^ ((b) & ((c) ^ (d)));                 \
    a = Rotl(a, s) + (b);

// (c & ~d) and (b & d) never share a set bit, so adding them equals or-ing them. For example,
// c=1100, d=1010, b=1111 gives 0100 + 1010 = 1110.
#define MD5_G(a, b, c, d, x, t, s)                  \
    a += (x) + (t) + ((c) & ~(d));                  \
    a += (b) & (d);                                 \
    a = Rotl(a, s) + (b);

#define MD5_H(a, b, c, d, x, t, s)                  \
    a += (x) + (t);                                 \
    a += (b) ^ ((c) ^ (d));                         \
    a = Rotl(a, s) + (b);

#define MD5_I(a, b, c, d, x, t, s)                  \
    a += (x) + (t);                                 \
    a += (c) ^ ((b) | ~(d));                        \
    a = Rotl(a, s) + (b);

// Transforms ABlocks consecutive 64-byte blocks.
void MD5Blocks(uint32_t AState[4], const uint8_t* AData, size_t ABlocks) {
    uint32_t a = AState[0], b = AState[1], c = AState[2], d = AState[3];
    for (; ABlocks > 0; --ABlocks, AData += 64) {
        uint32_t x[16];
        // Each block is read as sixteen little-endian words, so the digest does not depend on the
        // host byte order.
        for (int i = 0; i < 16; ++i)
            x[i] = qFromLittleEndian<uint32_t>(AData + 4 * i);
        // These copies are added back after the 64 steps, so each block's output is its input
        // state plus the mixed words.
        const uint32_t aa = a, bb = b, cc = c, dd = d;

        // Each call updates its first argument. Rotating which variable comes first, instead of
        // moving values, updates them in the order a, d, c, b.
        MD5_F(a, b, c, d, x[0], 0xd76aa478, 7)
        MD5_F(d, a, b, c, x[1], 0xe8c7b756, 12)
        MD5_F(c, d, a, b, x[2], 0x242070db, 17)
        MD5_F(b, c, d, a, x[3], 0xc1bdceee, 22)
        MD5_F(a, b, c, d, x[4], 0xf57c0faf, 7)
        MD5_F(d, a, b, c, x[5], 0x4787c62a, 12)
        MD5_F(c, d, a, b, x[6], 0xa8304613, 17)
        MD5_F(b, c, d, a, x[7], 0xfd469501, 22)
        MD5_F(a, b, c, d, x[8], 0x698098d8, 7)
        MD5_F(d, a, b, c, x[9], 0x8b44f7af, 12)
        MD5_F(c, d, a, b, x[10], 0xffff5bb1, 17)
        MD5_F(b, c, d, a, x[11], 0x895cd7be, 22)
        MD5_F(a, b, c, d, x[12], 0x6b901122, 7)
        MD5_F(d, a, b, c, x[13], 0xfd987193, 12)
        MD5_F(c, d, a, b, x[14], 0xa679438e, 17)
        MD5_F(b, c, d, a, x[15], 0x49b40821, 22)

        MD5_G(a, b, c, d, x[1], 0xf61e2562, 5)
        MD5_G(d, a, b, c, x[6], 0xc040b340, 9)
        MD5_G(c, d, a, b, x[11], 0x265e5a51, 14)
        MD5_G(b, c, d, a, x[0], 0xe9b6c7aa, 20)
        MD5_G(a, b, c, d, x[5], 0xd62f105d, 5)
        MD5_G(d, a, b, c, x[10], 0x02441453, 9)
        MD5_G(c, d, a, b, x[15], 0xd8a1e681, 14)
        MD5_G(b, c, d, a, x[4], 0xe7d3fbc8, 20)
        MD5_G(a, b, c, d, x[9], 0x21e1cde6, 5)
        MD5_G(d, a, b, c, x[14], 0xc33707d6, 9)
        MD5_G(c, d, a, b, x[3], 0xf4d50d87, 14)
        MD5_G(b, c, d, a, x[8], 0x455a14ed, 20)
        MD5_G(a, b, c, d, x[13], 0xa9e3e905, 5)
        MD5_G(d, a, b, c, x[2], 0xfcefa3f8, 9)
        MD5_G(c, d, a, b, x[7], 0x676f02d9, 14)
        MD5_G(b, c, d, a, x[12], 0x8d2a4c8a, 20)

        MD5_H(a, b, c, d, x[5], 0xfffa3942, 4)
        MD5_H(d, a, b, c, x[8], 0x8771f681, 11)
        MD5_H(c, d, a, b, x[11], 0x6d9d6122, 16)
        MD5_H(b, c, d, a, x[14], 0xfde5380c, 23)
        MD5_H(a, b, c, d, x[1], 0xa4beea44, 4)
        MD5_H(d, a, b, c, x[4], 0x4bdecfa9, 11)
        MD5_H(c, d, a, b, x[7], 0xf6bb4b60, 16)
        MD5_H(b, c, d, a, x[10], 0xbebfbc70, 23)
        MD5_H(a, b, c, d, x[13], 0x289b7ec6, 4)
        MD5_H(d, a, b, c, x[0], 0xeaa127fa, 11)
        MD5_H(c, d, a, b, x[3], 0xd4ef3085, 16)
        MD5_H(b, c, d, a, x[6], 0x04881d05, 23)
        MD5_H(a, b, c, d, x[9], 0xd9d4d039, 4)
        MD5_H(d, a, b, c, x[12], 0xe6db99e5, 11)
        MD5_H(c, d, a, b, x[15], 0x1fa27cf8, 16)
        MD5_H(b, c, d, a, x[2], 0xc4ac5665, 23)

        MD5_I(a, b, c, d, x[0], 0xf4292244, 6)
        MD5_I(d, a, b, c, x[7], 0x432aff97, 10)
        MD5_I(c, d, a, b, x[14], 0xab9423a7, 15)
        MD5_I(b, c, d, a, x[5], 0xfc93a039, 21)
        MD5_I(a, b, c, d, x[12], 0x655b59c3, 6)
        MD5_I(d, a, b, c, x[3], 0x8f0ccc92, 10)
        MD5_I(c, d, a, b, x[10], 0xffeff47d, 15)
        MD5_I(b, c, d, a, x[1], 0x85845dd1, 21)
        MD5_I(a, b, c, d, x[8], 0x6fa87e4f, 6)
        MD5_I(d, a, b, c, x[15], 0xfe2ce6e0, 10)
        MD5_I(c, d, a, b, x[6], 0xa3014314, 15)
        MD5_I(b, c, d, a, x[13], 0x4e0811a1, 21)
        MD5_I(a, b, c, d, x[4], 0xf7537e82, 6)
        MD5_I(d, a, b, c, x[11], 0xbd3af235, 10)
        MD5_I(c, d, a, b, x[2], 0x2ad7d2bb, 15)
        MD5_I(b, c, d, a, x[9], 0xeb86d391, 21)

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    AState[0] = a;
    AState[1] = b;
    AState[2] = c;
    AState[3] = d;
}

#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

// Puts a stream back where it was, whatever happens while it is read.
class TPositionKeeper {
public:
    explicit TPositionKeeper(TStream& AStream) : FStream(AStream), FPosition(AStream.Position()) {}
    // SetPosition may throw, and an exception leaving a destructor during unwinding would end the
    // program, so failures are swallowed.
    ~TPositionKeeper() {
        try {
            FStream.SetPosition(FPosition);
        } catch (...) {
        }
    }
    TPositionKeeper(const TPositionKeeper&) = delete;
    TPositionKeeper& operator=(const TPositionKeeper&) = delete;

private:
    TStream& FStream;
    qint64 FPosition;
};

}  // namespace

void MD5Init(TMD5Context& AContext) {
    std::memset(&AContext, 0, sizeof(AContext));
    AContext.State[0] = 0x67452301;
    AContext.State[1] = 0xefcdab89;
    AContext.State[2] = 0x98badcfe;
    AContext.State[3] = 0x10325476;
}

void MD5Update(TMD5Context& AContext, const void* AData, size_t ACount) {
    // With a zero count, AData is never read.
    if (ACount == 0)
        return;
    auto input = static_cast<const uint8_t*>(AData);
    // The buffered byte count is the bit count before this call, divided by 8, mod 64. After 70
    // bytes, Count[0] is 560, 560 >> 3 is 70, and 70 & 63 is 6.
    size_t filled = (AContext.Count[0] >> 3) & 63;

    // The two words are joined so a carry from the low word reaches the high word. The total wraps
    // modulo 2^64 bits.
    const uint64_t bits = (uint64_t(AContext.Count[1]) << 32 | AContext.Count[0]) + (uint64_t(ACount) << 3);
    AContext.Count[0] = static_cast<uint32_t>(bits);
    AContext.Count[1] = static_cast<uint32_t>(bits >> 32);

    // A partly filled buffer is topped up first. With 60 bytes buffered and 10 new, 4 complete the
    // block, it is transformed, and the other 6 continue below.
    if (filled > 0) {
        const size_t take = std::min<size_t>(64 - filled, ACount);
        std::memcpy(AContext.Buffer + filled, input, take);
        filled += take;
        input += take;
        ACount -= take;
        if (filled < 64)
            return;
        MD5Blocks(AContext.State, AContext.Buffer, 1);
    }
    const size_t blocks = ACount / 64;
    if (blocks > 0) {
        MD5Blocks(AContext.State, input, blocks);
        input += blocks * 64;
        ACount -= blocks * 64;
    }
    // Fewer than 64 bytes remain, and the buffer is empty at this point, so they go to its start.
    if (ACount > 0)
        std::memcpy(AContext.Buffer, input, ACount);
}

void MD5Final(TMD5Context& AContext, TMD5Digest& ADigest) {
    uint8_t length[8];
    // The length is captured before padding, because the padding Updates below raise Count.
    qToLittleEndian<uint32_t>(AContext.Count[0], length);
    qToLittleEndian<uint32_t>(AContext.Count[1], length + 4);

    static const uint8_t kPadding[64] = {0x80};
    const size_t filled = (AContext.Count[0] >> 3) & 63;
    // The padding leaves 56 bytes used in the last block, with 8 for the length. With 20 buffered
    // it adds 36 bytes; with 60 buffered it adds 60, reaching 120, which is 56 past a full block.
    const size_t padLength = filled < 56 ? 56 - filled : 120 - filled;
    MD5Update(AContext, kPadding, padLength);
    MD5Update(AContext, length, 8);

    for (int i = 0; i < 4; ++i)
        qToLittleEndian<uint32_t>(AContext.State[i], ADigest.data() + 4 * i);
    // The context must pass through MD5Init again before further use.
    explicit_bzero(&AContext, sizeof(AContext));
}

QString MD5DigestToHex(const TMD5Digest& ADigest) {
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(ADigest.data()), int(ADigest.size())).toHex().toUpper());
}

TMD5Digest MD5OfStream(TStream& AStream) {
    // The keeper is declared first so its destructor runs after every read, both on return and
    // when ReadBuffer throws.
    TPositionKeeper keeper(AStream);
    TMD5Context context;
    MD5Init(context);
    AStream.SetPosition(0);
    // A stream that delivers less than its size raises rather than yielding
    // the digest of a prefix.
    uint8_t block[4096];
    // Exactly Size() bytes are read. An empty stream skips the loop and yields the digest of no
    // bytes.
    for (qint64 left = AStream.Size(); left > 0;) {
        const qint64 n = std::min<qint64>(left, sizeof(block));
        AStream.ReadBuffer(block, n);
        MD5Update(context, block, static_cast<size_t>(n));
        left -= n;
    }
    TMD5Digest digest;
    MD5Final(context, digest);
    return digest;
}

TMD5Digest MD5OfBuffer(const void* AData, size_t ACount) {
    TMD5Context context;
    MD5Init(context);
    // A zero count still pads in MD5Final, giving the digest of the empty message.
    MD5Update(context, AData, ACount);
    TMD5Digest digest;
    MD5Final(context, digest);
    return digest;
}

TMD5Digest MD5OfBuffer(const QByteArray& AData) { return MD5OfBuffer(AData.constData(), size_t(AData.size())); }

TMD5Digest MD5OfText(const QString& AText) {
    // The buffer holds every code unit as two bytes, but only the first AText.size() bytes are
    // hashed. For "AB" the buffer is 41 00 42 00, and the digest covers 41 00.
    QByteArray bytes(AText.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(AText.utf16(), AText.size(), bytes.data());
    return MD5OfBuffer(bytes.constData(), size_t(AText.size()));
}

}  // namespace zel
