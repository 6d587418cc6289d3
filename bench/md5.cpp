// MD5 of 64 MiB: our implementation against OpenSSL's, printed as a ratio.

#include "bench/BenchRatio.h"
#include "services/md5.h"

#include <openssl/evp.h>

namespace {

// Hashes the same 64 MiB buffer in each iteration; the digest goes to DoNotOptimize so the hash
// cannot be optimised away.
void BM_Md5Ours(benchmark::State& AState) {
    const QByteArray& data = zel::bench::Data64MiB();
    for (auto _ : AState) {
        zel::TMD5Digest digest = zel::MD5OfBuffer(data.constData(), size_t(data.size()));
        benchmark::DoNotOptimize(digest);
    }
    // Bytes = iterations × buffer size, so the report shows throughput as well as time.
    AState.SetBytesProcessed(AState.iterations() * data.size());
}

void BM_Md5OpenSsl(benchmark::State& AState) {
    const QByteArray& data = zel::bench::Data64MiB();
    for (auto _ : AState) {
        // EVP_MAX_MD_SIZE fits any digest; EVP_Digest writes MD5's 16 bytes here and their count
        // to length.
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    AState.SetBytesProcessed(AState.iterations() * data.size());
}

BENCHMARK(BM_Md5Ours)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_Md5OpenSsl)->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Called before any run, so the first timed iteration does not pay for building the buffer.
    zel::bench::Data64MiB();
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Reads the times the reporter collected during the runs, so it must follow
    // RunSpecifiedBenchmarks.
    reporter.PrintRatio("MD5 vs OpenSSL (goal 1.0)", "BM_Md5Ours", "BM_Md5OpenSsl");
    benchmark::Shutdown();
    return 0;
}
