// AES items of 64 MiB: writing and reading through the exam-file item routines
// against raw EVP AES-256-CBC over the same bytes with the same key, each
// into a freshly allocated destination. Printed as ratios of times.

#include "bench/BenchRatio.h"
#include "model/ExamEncryption.h"

#include <openssl/evp.h>

namespace {

const unsigned char* Key() { return reinterpret_cast<const unsigned char*>(zel::CurrentKeyBlock().Bytes().constData()) + 100; }

void Setup() {
    if (zel::CurrentKeyBlock().Size() == 0)
        zel::MakeKeyBlock(zel::CurrentKeyBlock());
}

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

QByteArray EvpCrypt(bool AEncrypt, const QByteArray& AInput) {
    QByteArray out(AInput.size() + 16, Qt::Uninitialized);
    out.truncate(EvpCryptInto(AEncrypt, AInput, out));
    return out;
}

void BM_AesItemWrite(benchmark::State& AState) {
    Setup();
    zel::TMemoryStream source(zel::bench::Data64MiB());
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

void BM_AesItemRead(benchmark::State& AState) {
    Setup();
    zel::TMemoryStream source(zel::bench::Data64MiB());
    zel::TMemoryStream item;
    zel::WriteAesBlob(source, item);
    for (auto _ : AState) {
        item.SetPosition(0);
        zel::TMemoryStream content;
        zel::ReadAesBlob(item, content);
        benchmark::DoNotOptimize(content.Memory());
    }
    AState.SetBytesProcessed(AState.iterations() * source.Size());
}

void BM_EvpDecrypt(benchmark::State& AState) {
    Setup();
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
    for (auto _ : AState) {
        EvpCryptInto(false, cipher, out);
        benchmark::DoNotOptimize(out.data());
    }
    AState.SetBytesProcessed(AState.iterations() * cipher.size());
}

BENCHMARK(BM_AesItemWrite)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EvpEncrypt)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_AesItemRead)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EvpDecrypt)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_AesItemWriteWarm)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EvpEncryptWarm)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_AesItemReadWarm)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_EvpDecryptWarm)->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    zel::bench::Data64MiB();
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("AES item write vs EVP encrypt", "BM_AesItemWrite", "BM_EvpEncrypt");
    reporter.PrintRatio("AES item read vs EVP decrypt", "BM_AesItemRead", "BM_EvpDecrypt");
    reporter.PrintRatio("AES item write vs EVP encrypt, warm destination", "BM_AesItemWriteWarm", "BM_EvpEncryptWarm");
    reporter.PrintRatio("AES item read vs EVP decrypt, warm destination", "BM_AesItemReadWarm", "BM_EvpDecryptWarm");
    benchmark::Shutdown();
    return 0;
}
