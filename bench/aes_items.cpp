// AES items: writing and reading through the exam-file item routines against
// raw EVP AES-256-CBC over the same bytes with the same keys. One item of
// 64 MiB into a fresh destination and into a warm one, and 10,000 small
// items as a real file holds them. Printed as ratios of times.

#include "bench/BenchRatio.h"
#include "model/ExamEncryption.h"

#include <openssl/evp.h>

#include <random>
#include <vector>

namespace {

// Points AOffset bytes into the current key block. The EVP floor reads its 32-byte key and the
// 16-byte IV that follows straight from there, so the offset plus 48 must stay inside the block.
const unsigned char* KeyBlockAt(qint64 AOffset) {
    return reinterpret_cast<const unsigned char*>(zel::CurrentKeyBlock().Bytes().constData()) + AOffset;
}

// The single key position used by the 64 MiB floor: the key lies at this offset and its IV 32
// bytes further on.
const unsigned char* Key() { return KeyBlockAt(100); }

// The key block is made only while its size is zero, so only the first benchmark pays for it.
// Every benchmark calls this before it touches Key() or KeyBlockAt, because both read the block's
// bytes directly.
void Setup() {
    if (zel::CurrentKeyBlock().Size() == 0)
        zel::MakeKeyBlock(zel::CurrentKeyBlock());
}

// One AES-256-CBC pass with padding into the caller's buffer, which must hold the input plus 16
// bytes. The return value is the byte count actually written. Encrypting a 64 MiB input gives 64
// MiB + 16, since a whole block of padding is added when the input is a multiple of 16.
int EvpCryptInto(bool AEncrypt, const QByteArray& AInput, QByteArray& out) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, Key(), Key() + 32, AEncrypt ? 1 : 0);
    int n = 0, last = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    EVP_CipherUpdate(ctx, o, &n, reinterpret_cast<const unsigned char*>(AInput.constData()),
                     static_cast<int>(AInput.size()));
    EVP_CipherFinal_ex(ctx, o + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    return n + last;
}

// Allocates a new output on every call, so the page faults of a fresh buffer count, as they do for
// the fresh item stream in BM_AesItemWrite. Truncating then leaves only the bytes the cipher
// wrote; on decrypt that removes the padding.
QByteArray EvpCrypt(bool AEncrypt, const QByteArray& AInput) {
    QByteArray out(AInput.size() + 16, Qt::Uninitialized);
    out.truncate(EvpCryptInto(AEncrypt, AInput, out));
    return out;
}

void BM_AesItemWrite(benchmark::State& AState) {
    Setup();
    zel::TMemoryStream source(zel::bench::Data64MiB());
    // A new item stream each iteration, so allocating and first touching the destination are timed
    // along with the cipher.
    for (auto _ : AState) {
        zel::TMemoryStream item;
        zel::WriteAesBlob(source, item);
        benchmark::DoNotOptimize(item.Memory());
    }
    AState.SetBytesProcessed(AState.iterations() * source.Size());
}

void BM_EvpEncrypt(benchmark::State& AState) {
    Setup();
    const QByteArray& data = zel::bench::Data64MiB();
    for (auto _ : AState) {
        QByteArray out = EvpCrypt(true, data);
        benchmark::DoNotOptimize(out.data());
    }
    AState.SetBytesProcessed(AState.iterations() * data.size());
}

// The item is written once before timing, so only ReadAesBlob and the fresh content stream are
// measured.
void BM_AesItemRead(benchmark::State& AState) {
    Setup();
    zel::TMemoryStream source(zel::bench::Data64MiB());
    zel::TMemoryStream item;
    zel::WriteAesBlob(source, item);
    for (auto _ : AState) {
        // ReadAesBlob reads from the stream's current position, so it is rewound to the item's
        // start for each pass.
        item.SetPosition(0);
        zel::TMemoryStream content;
        zel::ReadAesBlob(item, content);
        benchmark::DoNotOptimize(content.Memory());
    }
    AState.SetBytesProcessed(AState.iterations() * source.Size());
}

void BM_EvpDecrypt(benchmark::State& AState) {
    Setup();
    // The cipher text is built untimed with the same key and IV that the timed decrypt uses.
    const QByteArray cipher = EvpCrypt(true, zel::bench::Data64MiB());
    for (auto _ : AState) {
        QByteArray out = EvpCrypt(false, cipher);
        benchmark::DoNotOptimize(out.data());
    }
    AState.SetBytesProcessed(AState.iterations() * cipher.size());
}

// The same with destinations kept between iterations: no page faults, so
// what is left is the cipher and our own overhead.
void BM_AesItemWriteWarm(benchmark::State& AState) {
    Setup();
    zel::TMemoryStream source(zel::bench::Data64MiB());
    zel::TMemoryStream item;
    // After the untimed first write, SetSize(0) only empties the stream, so each timed write lands
    // at its start again.
    zel::WriteAesBlob(source, item);  // the destination's memory is touched before timing
    for (auto _ : AState) {
        item.SetSize(0);
        zel::WriteAesBlob(source, item);
        benchmark::DoNotOptimize(item.Memory());
    }
    AState.SetBytesProcessed(AState.iterations() * source.Size());
}

void BM_EvpEncryptWarm(benchmark::State& AState) {
    Setup();
    const QByteArray& data = zel::bench::Data64MiB();
    QByteArray out(data.size() + 16, Qt::Uninitialized);
    // An untimed pass touches every page of out, so the timed passes pay only for the cipher.
    EvpCryptInto(true, data, out);
    for (auto _ : AState) {
        EvpCryptInto(true, data, out);
        benchmark::DoNotOptimize(out.data());
    }
    AState.SetBytesProcessed(AState.iterations() * data.size());
}

void BM_AesItemReadWarm(benchmark::State& AState) {
    Setup();
    zel::TMemoryStream source(zel::bench::Data64MiB());
    zel::TMemoryStream item;
    zel::WriteAesBlob(source, item);
    zel::TMemoryStream content;
    item.SetPosition(0);
    // The first read fills content once untimed; in the loop SetSize(0) empties it before each
    // read.
    zel::ReadAesBlob(item, content);
    for (auto _ : AState) {
        item.SetPosition(0);
        content.SetSize(0);
        zel::ReadAesBlob(item, content);
        benchmark::DoNotOptimize(content.Memory());
    }
    AState.SetBytesProcessed(AState.iterations() * source.Size());
}

void BM_EvpDecryptWarm(benchmark::State& AState) {
    Setup();
    const QByteArray cipher = EvpCrypt(true, zel::bench::Data64MiB());
    QByteArray out(cipher.size() + 16, Qt::Uninitialized);
    // Untimed pass over out, matching the warmed destination of BM_AesItemReadWarm.
    EvpCryptInto(false, cipher, out);
    for (auto _ : AState) {
        EvpCryptInto(false, cipher, out);
        benchmark::DoNotOptimize(out.data());
    }
    AState.SetBytesProcessed(AState.iterations() * cipher.size());
}

// Many small items, as an exam file holds them: question texts, choices and
// explanations of a few hundred bytes to a few kilobytes each. Both sides
// write into destinations warmed by one pass before timing; the floor
// re-keys one reused EVP context per item with the item's own key and IV.
struct TSmallItems {
    std::vector<QByteArray> Plain;
    std::vector<qint32> Offsets;  // key offsets the floor uses, one per item
    qint64 Bytes = 0;
};

const TSmallItems& SmallItems() {
    // Built once with a fixed seed, so every run and both sides see the same items. They are
    // consecutive slices of the 64 MiB data: at most 10,000 × 4,096 = 40,960,000 bytes, so a slice
    // never runs past the end.
    static const TSmallItems items = [] {
        TSmallItems result;
        std::mt19937 generator(20240602);
        std::uniform_int_distribution<int> size(16, 4096);
        // The upper bound is the key block size less 48, so the 32-byte key plus the 16-byte IV
        // read at any offset stay in the block.
        std::uniform_int_distribution<int> offset(0, zel::KeyBlockSize - 48);
        const QByteArray& data = zel::bench::Data64MiB();
        qint64 at = 0;
        for (int i = 0; i < 10000; ++i) {
            const int n = size(generator);
            result.Plain.push_back(data.mid(at, n));
            result.Offsets.push_back(offset(generator));
            at += n;
            result.Bytes += n;
        }
        return result;
    }();
    return items;
}

// Appends every item in turn to ADest, one blob after another, as the read benchmark then expects
// to find them.
void WriteSmallItems(zel::TMemoryStream& ADest) {
    for (const QByteArray& plain : SmallItems().Plain) {
        zel::TMemoryStream source(plain);
        zel::WriteAesBlob(source, ADest);
    }
}

void BM_AesSmallItemsWrite(benchmark::State& AState) {
    Setup();
    zel::TMemoryStream dest;
    WriteSmallItems(dest);
    for (auto _ : AState) {
        dest.SetSize(0);
        WriteSmallItems(dest);
        benchmark::DoNotOptimize(dest.Memory());
    }
    AState.SetBytesProcessed(AState.iterations() * SmallItems().Bytes);
}

// Each item through one reused context and a cipher fetched once (an
// implicit fetch per item would slow the floor, not us), appended to one
// buffer.
qint64 EvpSmallItems(bool AEncrypt, const std::vector<QByteArray>& AInputs, QByteArray& AOut) {
    // Item i is keyed with offset i of SmallItems, so AInputs must be in that order; decrypt then
    // uses the same key and IV as encrypt. AOut must hold the input bytes plus 16 per item. The
    // return value is the total written.
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    auto* o = reinterpret_cast<unsigned char*>(AOut.data());
    qint64 at = 0;
    const std::vector<qint32>& offsets = SmallItems().Offsets;
    for (size_t i = 0; i < AInputs.size(); ++i) {
        const unsigned char* key = KeyBlockAt(offsets[i]);
        // Re-initialising the context with a new key and IV resets it for the next item without
        // allocating another.
        EVP_CipherInit_ex(ctx, cipher, nullptr, key, key + 32, AEncrypt ? 1 : 0);
        int n = 0, last = 0;
        EVP_CipherUpdate(ctx, o + at, &n, reinterpret_cast<const unsigned char*>(AInputs[i].constData()),
                         static_cast<int>(AInputs[i].size()));
        EVP_CipherFinal_ex(ctx, o + at + n, &last);
        at += n + last;
    }
    EVP_CIPHER_CTX_free(ctx);
    return at;
}

void BM_EvpSmallItemsEncrypt(benchmark::State& AState) {
    Setup();
    const std::vector<QByteArray>& plain = SmallItems().Plain;
    // Room for the worst case: each item grows by 1 to 16 bytes of padding, so 16 per item is
    // enough.
    QByteArray out(SmallItems().Bytes + 16 * qint64(plain.size()), Qt::Uninitialized);
    EvpSmallItems(true, plain, out);
    for (auto _ : AState) {
        EvpSmallItems(true, plain, out);
        benchmark::DoNotOptimize(out.data());
    }
    AState.SetBytesProcessed(AState.iterations() * SmallItems().Bytes);
}

void BM_AesSmallItemsRead(benchmark::State& AState) {
    Setup();
    zel::TMemoryStream items;
    WriteSmallItems(items);
    const size_t count = SmallItems().Plain.size();
    zel::TMemoryStream content;
    // The items are read back to back from one stream position. content is emptied before each
    // one, so after a pass it holds only the last item.
    auto readAll = [&] {
        items.SetPosition(0);
        for (size_t i = 0; i < count; ++i) {
            content.SetSize(0);
            zel::ReadAesBlob(items, content);
        }
    };
    readAll();
    for (auto _ : AState) {
        readAll();
        benchmark::DoNotOptimize(content.Memory());
    }
    AState.SetBytesProcessed(AState.iterations() * SmallItems().Bytes);
}

void BM_EvpSmallItemsDecrypt(benchmark::State& AState) {
    Setup();
    const std::vector<QByteArray>& plain = SmallItems().Plain;
    QByteArray joined(SmallItems().Bytes + 16 * qint64(plain.size()), Qt::Uninitialized);
    const qint64 total = EvpSmallItems(true, plain, joined);
    // The cipher texts one by one, as the items hold them.
    std::vector<QByteArray> cipher;
    qint64 at = 0;
    for (const QByteArray& item : plain) {
        // CBC padding always adds 1 to 16 bytes, rounding up to the next whole block. A 100-byte
        // item gives 112, and a 16-byte item gives 32.
        const qint64 n = (item.size() / 16 + 1) * 16;
        cipher.push_back(joined.mid(at, n));
        at += n;
    }
    Q_ASSERT(at == total);
    // Decryption never produces more than its input, so total bytes are enough for every
    // plaintext.
    QByteArray out(total, Qt::Uninitialized);
    EvpSmallItems(false, cipher, out);
    for (auto _ : AState) {
        EvpSmallItems(false, cipher, out);
        benchmark::DoNotOptimize(out.data());
    }
    AState.SetBytesProcessed(AState.iterations() * SmallItems().Bytes);
}

// Each runs for at least 0.3 s, which with 64 MiB passes is only a handful of iterations; times
// are reported in milliseconds.
BENCHMARK(BM_AesItemWrite)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EvpEncrypt)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_AesItemRead)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EvpDecrypt)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_AesItemWriteWarm)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EvpEncryptWarm)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_AesItemReadWarm)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EvpDecryptWarm)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_AesSmallItemsWrite)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EvpSmallItemsEncrypt)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_AesSmallItemsRead)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EvpSmallItemsDecrypt)->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Building the 64 MiB data here keeps its generation out of every benchmark, including the
    // first.
    zel::bench::Data64MiB();
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // PrintRatio prints nothing for a pair missing from the runs, so a filtered run prints only
    // its complete pairs.
    reporter.PrintRatio("AES item write vs EVP encrypt", "BM_AesItemWrite", "BM_EvpEncrypt");
    reporter.PrintRatio("AES item read vs EVP decrypt", "BM_AesItemRead", "BM_EvpDecrypt");
    reporter.PrintRatio("AES item write vs EVP encrypt, warm destination", "BM_AesItemWriteWarm", "BM_EvpEncryptWarm");
    reporter.PrintRatio("AES item read vs EVP decrypt, warm destination", "BM_AesItemReadWarm", "BM_EvpDecryptWarm");
    reporter.PrintRatio("10,000 small AES items written vs EVP per item", "BM_AesSmallItemsWrite",
                        "BM_EvpSmallItemsEncrypt");
    reporter.PrintRatio("10,000 small AES items read vs EVP per item", "BM_AesSmallItemsRead",
                        "BM_EvpSmallItemsDecrypt");
    benchmark::Shutdown();
    return 0;
}
