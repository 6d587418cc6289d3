#include "model/CRC32Fast.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "model/ZELStream.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZEL_CRC_CLMUL 1
#endif

namespace zel {

namespace {

constexpr quint32 kPolynomial = 0xEDB88320u;

// Slicing tables: [0] is the usual byte table, [k] advances a byte that sits
// k bytes further back.
using TSliceTables = std::array<std::array<quint32, 256>, 16>;

constexpr TSliceTables MakeSliceTables() {
    TSliceTables t{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
        t[0][i] = c;
    }
    for (size_t k = 1; k < t.size(); ++k)
        for (size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

// Runs the register backwards by one byte.
constexpr std::array<quint32, 256> MakeReverseTable() {
    std::array<quint32, 256> r{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i << 24;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x80000000u) ? ((c ^ kPolynomial) << 1) | 1 : c << 1;
        r[i] = c;
    }
    return r;
}

constexpr TSliceTables kSlice = MakeSliceTables();
constexpr std::array<quint32, 256> kReverse = MakeReverseTable();

quint32 Load32(const unsigned char* AData) {
    quint32 value;
    std::memcpy(&value, AData, 4);
    return value;
}

quint32 UpdateBytes(quint32 ACrc, const unsigned char* AData, size_t ALength) {
    for (size_t i = 0; i < ALength; ++i)
        ACrc = (ACrc >> 8) ^ kSlice[0][(ACrc ^ AData[i]) & 0xFF];
    return ACrc;
}

quint32 UpdateSliced(quint32 ACrc, const unsigned char* AData, size_t ALength) {
    if constexpr (std::endian::native == std::endian::little) {
        const auto& t = kSlice;
        while (ALength >= 16) {
            const quint32 a = ACrc ^ Load32(AData);
            const quint32 b = Load32(AData + 4);
            const quint32 c = Load32(AData + 8);
            const quint32 d = Load32(AData + 12);
            ACrc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
                   t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
                   t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
                   t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
            AData += 16;
            ALength -= 16;
        }
    }
    return UpdateBytes(ACrc, AData, ALength);
}

#ifdef ZEL_CRC_CLMUL

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i AValue, __m128i AConstants, __m128i ANext) {
    const __m128i lo = _mm_clmulepi64_si128(AValue, AConstants, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(AValue, AConstants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), ANext);
}

// Carry-less multiplication folding: eight 128-bit lanes move 128 bytes
// ahead per step (four lanes, 64 bytes, for shorter input), so that enough
// independent multiplications are in flight to hide their latency; the lanes
// are then folded into one, and what is left at the end is one 16-byte block
// whose CRC (from a zero register) continues the computation. Constants are
// x^n mod P for the fold distances, bit-reflected.
template <int Lanes>
__attribute__((target("pclmul,sse2"))) quint32 UpdateFolded(quint32 ACrc, const unsigned char*& AData,
                                                              size_t& ALength) {
    static_assert(Lanes == 4 || Lanes == 8);
    constexpr size_t kStep = 16 * Lanes;
    const __m128i foldStep = Lanes == 8 ? _mm_set_epi64x(0x14a7fe880LL, 0x1e88ef372LL)
                                        : _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);
    const __m128i fold1 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
    auto load = [](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };

    const unsigned char* p = AData;
    size_t n = ALength;
    __m128i x[Lanes];
    for (int i = 0; i < Lanes; ++i)
        x[i] = load(p + 16 * i);
    x[0] = _mm_xor_si128(x[0], _mm_cvtsi32_si128(static_cast<int>(ACrc)));
    p += kStep;
    n -= kStep;
    while (n >= kStep) {
        for (int i = 0; i < Lanes; ++i)
            x[i] = Fold(x[i], foldStep, load(p + 16 * i));
        p += kStep;
        n -= kStep;
    }
    for (int i = 1; i < Lanes; ++i)
        x[i] = Fold(x[i - 1], fold1, x[i]);
    __m128i last = x[Lanes - 1];
    while (n >= 16) {
        last = Fold(last, fold1, load(p));
        p += 16;
        n -= 16;
    }
    alignas(16) unsigned char rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), last);
    AData = p;
    ALength = n;
    return UpdateSliced(0, rest, 16);
}

bool HasClmul() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return has;
}

#endif

}  // namespace

quint32 CRC32Update(quint32 ACrc, const void* ABuffer, qint64 ALength) {
    if (ALength <= 0)
        return ACrc;
    auto data = static_cast<const unsigned char*>(ABuffer);
    auto length = static_cast<size_t>(ALength);
#ifdef ZEL_CRC_CLMUL
    if (length >= 256 && HasClmul())
        ACrc = UpdateFolded<8>(ACrc, data, length);
    else if (length >= 128 && HasClmul())
        ACrc = UpdateFolded<4>(ACrc, data, length);
#endif
    return UpdateSliced(ACrc, data, length);
}

quint32 CRC32OfStream(TStream& AStream, qint64 ASize) {
    if (ASize == 0) {
        AStream.SetPosition(0);
        ASize = AStream.Size();
    }
    quint32 crc = 0xFFFFFFFFu;
    if (ASize <= 0)
        return 0;
    if (auto* memory = dynamic_cast<TMemoryStream*>(&AStream)) {
        scramble::CheckAvailable(*memory, ASize);
        crc = CRC32Update(crc, memory->Bytes().constData() + memory->Position(), ASize);
        memory->Seek(ASize, TSeekOrigin::soCurrent);
        return ~crc;
    }
    // Pieces the stream shows in place are summed there; the others go
    // through a buffer of our own.
    constexpr qint64 kPiece = 64 * 1024;
    std::unique_ptr<unsigned char[]> buffer;
    for (qint64 left = ASize; left > 0;) {
        const qint64 n = std::min(left, kPiece);
        if (const char* view = AStream.ViewAt(n)) {
            crc = CRC32Update(crc, view, n);
            AStream.Seek(n, TSeekOrigin::soCurrent);
        } else {
            if (!buffer)
                buffer.reset(new unsigned char[static_cast<size_t>(kPiece)]);
            AStream.ReadBuffer(buffer.get(), n);
            crc = CRC32Update(crc, buffer.get(), n);
        }
        left -= n;
    }
    return ~crc;
}

quint32 CRC32PatchWord(quint32 ACrc) {
    quint32 x = ~ACrc;
    // Back from the final value through the four bytes of C, last stored first.
    for (int shift = 24; shift >= 0; shift -= 8)
        x = (x << 8) ^ kReverse[x >> 24] ^ ((ACrc >> shift) & 0xFF);
    // Then through four unknown bytes, folding in the register we start from.
    const quint32 start = ~ACrc;
    for (int shift = 24; shift >= 0; shift -= 8)
        x = (x << 8) ^ kReverse[x >> 24] ^ ((start >> shift) & 0xFF);
    return x;
}

}  // namespace zel
