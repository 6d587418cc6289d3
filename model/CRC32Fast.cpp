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

// The folding loops for long and for shorter input; none where the
// processor cannot multiply carry-less.
using TFoldedUpdate = quint32 (*)(quint32, const unsigned char*&, size_t&);

struct TFoldedUpdates {
    TFoldedUpdate Long = nullptr;
    TFoldedUpdate Short = nullptr;
};

#ifdef ZEL_CRC_CLMUL

__attribute__((target("pclmul,sse2"), always_inline)) inline __m128i Fold(__m128i AValue, __m128i AConstants, __m128i ANext) {
    const __m128i lo = _mm_clmulepi64_si128(AValue, AConstants, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(AValue, AConstants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), ANext);
}

// Folds the lanes into one, then the whole 16-byte blocks left; what is
// left at the end is one 16-byte block whose CRC (from a zero register)
// continues the computation.
template <int Lanes>
__attribute__((target("pclmul,sse2"), always_inline)) inline quint32 FinishFolded(__m128i* x, const unsigned char* p,
                                                                                  size_t n, const unsigned char*& AData,
                                                                                  size_t& ALength) {
    const __m128i fold1 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
#pragma GCC unroll 8
    for (int i = 1; i < Lanes; ++i)
        x[i] = Fold(x[i - 1], fold1, x[i]);
    __m128i last = x[Lanes - 1];
    while (n >= 16) {
        last = Fold(last, fold1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        p += 16;
        n -= 16;
    }
    alignas(16) unsigned char rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), last);
    AData = p;
    ALength = n;
    return UpdateSliced(0, rest, 16);
}

// Carry-less multiplication folding: eight 128-bit lanes move 128 bytes
// ahead per step (four lanes, 64 bytes, for shorter input), so that enough
// independent multiplications are in flight to hide their latency; the lanes
// are then folded into one. Constants are x^n mod P for the fold distances,
// bit-reflected.
template <int Lanes>
__attribute__((target("pclmul,sse2"), always_inline)) inline quint32 UpdateFolded(quint32 ACrc,
                                                                                  const unsigned char*& AData,
                                                                                  size_t& ALength) {
    static_assert(Lanes == 4 || Lanes == 8);
    constexpr size_t kStep = 16 * Lanes;
    const __m128i foldStep = Lanes == 8 ? _mm_set_epi64x(0x14a7fe880LL, 0x1e88ef372LL)
                                        : _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);
    auto load = [](const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };

    const unsigned char* p = AData;
    size_t n = ALength;
    __m128i x[Lanes];
#pragma GCC unroll 8
    for (int i = 0; i < Lanes; ++i)
        x[i] = load(p + 16 * i);
    x[0] = _mm_xor_si128(x[0], _mm_cvtsi32_si128(static_cast<int>(ACrc)));
    p += kStep;
    n -= kStep;
    // Unrolled whole so that the lanes live in registers: a loop over the
    // array kept them on the stack, and the store and reload on every fold
    // lengthened each lane's chain by a quarter.
    while (n >= kStep) {
#pragma GCC unroll 8
        for (int i = 0; i < Lanes; ++i)
            x[i] = Fold(x[i], foldStep, load(p + 16 * i));
        p += kStep;
        n -= kStep;
    }
    return FinishFolded<Lanes>(x, p, n, AData, ALength);
}

// The same folding compiled twice: with the three-operand AVX forms where
// the processor has them (no register copies before each multiply), and with
// plain SSE otherwise.
template <int Lanes>
__attribute__((target("pclmul,avx"))) quint32 UpdateFoldedAvx(quint32 ACrc, const unsigned char*& AData,
                                                              size_t& ALength) {
    return UpdateFolded<Lanes>(ACrc, AData, ALength);
}

template <int Lanes>
__attribute__((target("pclmul,sse2"))) quint32 UpdateFoldedSse(quint32 ACrc, const unsigned char*& AData,
                                                               size_t& ALength) {
    return UpdateFolded<Lanes>(ACrc, AData, ALength);
}

// The eight lanes of the long fold, two to a 256-bit register, where the
// processor multiplies such registers at once: half the instructions for the
// same folds.
#define ZEL_CRC_WIDE_TARGET __attribute__((target("pclmul,avx2,vpclmulqdq")))

ZEL_CRC_WIDE_TARGET inline __m256i LoadWide(const unsigned char* AData) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(AData));
}

ZEL_CRC_WIDE_TARGET inline __m256i FoldWide(__m256i AValue, __m256i AConstants, __m256i ANext) {
    const __m256i lo = _mm256_clmulepi64_epi128(AValue, AConstants, 0x00);
    const __m256i hi = _mm256_clmulepi64_epi128(AValue, AConstants, 0x11);
    return _mm256_xor_si256(_mm256_xor_si256(lo, hi), ANext);
}

ZEL_CRC_WIDE_TARGET quint32 UpdateFoldedWide(quint32 ACrc, const unsigned char*& AData, size_t& ALength) {
    constexpr size_t kStep = 128;
    const __m256i foldStep = _mm256_set_epi64x(0x14a7fe880LL, 0x1e88ef372LL, 0x14a7fe880LL, 0x1e88ef372LL);
    const unsigned char* p = AData;
    size_t n = ALength;
    __m256i y0 = _mm256_xor_si256(LoadWide(p), _mm256_set_epi64x(0, 0, 0, static_cast<long long>(ACrc)));
    __m256i y1 = LoadWide(p + 32);
    __m256i y2 = LoadWide(p + 64);
    __m256i y3 = LoadWide(p + 96);
    p += kStep;
    n -= kStep;
    while (n >= kStep) {
        y0 = FoldWide(y0, foldStep, LoadWide(p));
        y1 = FoldWide(y1, foldStep, LoadWide(p + 32));
        y2 = FoldWide(y2, foldStep, LoadWide(p + 64));
        y3 = FoldWide(y3, foldStep, LoadWide(p + 96));
        p += kStep;
        n -= kStep;
    }
    __m128i x[8] = {_mm256_castsi256_si128(y0), _mm256_extracti128_si256(y0, 1),
                    _mm256_castsi256_si128(y1), _mm256_extracti128_si256(y1, 1),
                    _mm256_castsi256_si128(y2), _mm256_extracti128_si256(y2, 1),
                    _mm256_castsi256_si128(y3), _mm256_extracti128_si256(y3, 1)};
    return FinishFolded<8>(x, p, n, AData, ALength);
}

#undef ZEL_CRC_WIDE_TARGET

// Chosen once, when the program starts, not on every call.
const TFoldedUpdates kFolded = [] {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse2"))
        return TFoldedUpdates{};
    if (__builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2"))
        return TFoldedUpdates{&UpdateFoldedWide, &UpdateFoldedAvx<4>};
    if (__builtin_cpu_supports("avx"))
        return TFoldedUpdates{&UpdateFoldedAvx<8>, &UpdateFoldedAvx<4>};
    return TFoldedUpdates{&UpdateFoldedSse<8>, &UpdateFoldedSse<4>};
}();

#else
const TFoldedUpdates kFolded;
#endif


quint32 UpdateWith([[maybe_unused]] const TFoldedUpdates& AFolded, quint32 ACrc, const void* ABuffer, qint64 ALength) {
    if (ALength <= 0)
        return ACrc;
    auto data = static_cast<const unsigned char*>(ABuffer);
    auto length = static_cast<size_t>(ALength);
#ifdef ZEL_CRC_CLMUL
    if (length >= 256 && AFolded.Long)
        ACrc = AFolded.Long(ACrc, data, length);
    else if (length >= 128 && AFolded.Short)
        ACrc = AFolded.Short(ACrc, data, length);
#endif
    return UpdateSliced(ACrc, data, length);
}

}  // namespace

quint32 CRC32Update(quint32 ACrc, const void* ABuffer, qint64 ALength) {
    return UpdateWith(kFolded, ACrc, ABuffer, ALength);
}

std::vector<std::pair<const char*, TCRC32Update>> CRC32UpdateVariants() {
    std::vector<std::pair<const char*, TCRC32Update>> variants;
    variants.emplace_back("sliced", [](quint32 ACrc, const void* ABuffer, qint64 ALength) {
        return UpdateWith({}, ACrc, ABuffer, ALength);
    });
#ifdef ZEL_CRC_CLMUL
    if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse2"))
        return variants;
    variants.emplace_back("sse", [](quint32 ACrc, const void* ABuffer, qint64 ALength) {
        return UpdateWith({&UpdateFoldedSse<8>, &UpdateFoldedSse<4>}, ACrc, ABuffer, ALength);
    });
    if (__builtin_cpu_supports("avx"))
        variants.emplace_back("avx", [](quint32 ACrc, const void* ABuffer, qint64 ALength) {
            return UpdateWith({&UpdateFoldedAvx<8>, &UpdateFoldedAvx<4>}, ACrc, ABuffer, ALength);
        });
    if (__builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx2"))
        variants.emplace_back("wide", [](quint32 ACrc, const void* ABuffer, qint64 ALength) {
            return UpdateWith({&UpdateFoldedWide, &UpdateFoldedAvx<4>}, ACrc, ABuffer, ALength);
        });
#endif
    return variants;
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

namespace {

// Polynomials modulo the CRC's, in its reflected order: bit 31 is x^0.
quint32 MultiplyModP(quint32 A, quint32 B) {
    quint32 product = 0;
    for (quint32 bit = 1u << 31; A != 0; bit >>= 1) {
        if (A & bit) {
            product ^= B;
            A ^= bit;
        }
        B = (B & 1) ? (B >> 1) ^ kPolynomial : B >> 1;
    }
    return product;
}

// x^(2^k) modulo the polynomial, for every k that 8 times a 63-bit count
// of bytes needs.
const std::array<quint32, 67>& PowersOfTwoOfX() {
    static const std::array<quint32, 67> powers = [] {
        std::array<quint32, 67> table{};
        quint32 power = 1u << 30;  // x^1
        for (quint32& entry : table) {
            entry = power;
            power = MultiplyModP(power, power);
        }
        return table;
    }();
    return powers;
}

}  // namespace

quint32 CRC32Shift(quint32 ACrc, qint64 AZeroBytes) {
    if (AZeroBytes <= 0)
        return ACrc;
    // x^(8 n): the bits of n, each a squaring further.
    const std::array<quint32, 67>& powers = PowersOfTwoOfX();
    quint32 factor = 1u << 31;  // x^0
    size_t k = 3;
    for (quint64 n = static_cast<quint64>(AZeroBytes); n != 0; n >>= 1, ++k)
        if (n & 1)
            factor = MultiplyModP(powers[k], factor);
    return MultiplyModP(factor, ACrc);
}

}  // namespace zel
