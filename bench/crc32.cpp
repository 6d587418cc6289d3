// CRC-32 of 64 MiB: ours against libdeflate's crc32 (carry-less multiply, the
// fastest plain library here), with zlib's as a second line.

#include "bench/BenchRatio.h"
#include "model/CRC32Fast.h"

#include <libdeflate.h>
#include <zlib.h>

namespace {

// CRC32Update is fed the all-ones start and its result inverted, the usual CRC-32 framing that
// zlib's crc32 and libdeflate_crc32 apply inside when started from 0, so all three benchmarks
// compute the same value over the same 64 MiB.
void BM_Crc32Ours(benchmark::State& AState) {
    const QByteArray& data = zel::bench::Data64MiB();
    for (auto _ : AState) {
        quint32 crc = ~zel::CRC32Update(0xFFFFFFFFu, data.constData(), data.size());
        benchmark::DoNotOptimize(crc);
    }
    AState.SetBytesProcessed(AState.iterations() * data.size());
}

void BM_Crc32Zlib(benchmark::State& AState) {
    const QByteArray& data = zel::bench::Data64MiB();
    for (auto _ : AState) {
        // The cast to uInt is lossless here because 64 MiB fits in zlib's 32-bit length; a larger
        // buffer would need to be fed in pieces.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    AState.SetBytesProcessed(AState.iterations() * data.size());
}

void BM_Crc32Libdeflate(benchmark::State& AState) {
    const QByteArray& data = zel::bench::Data64MiB();
    for (auto _ : AState) {
        uint32_t crc = libdeflate_crc32(0, data.constData(), static_cast<size_t>(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    AState.SetBytesProcessed(AState.iterations() * data.size());
}

// Benchmarks run in registration order, so libdeflate runs before zlib.
BENCHMARK(BM_Crc32Ours)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_Crc32Libdeflate)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_Crc32Zlib)->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    zel::bench::Data64MiB();
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both ratios share ours as the numerator, and each prints only when both of its runs were
    // recorded.
    reporter.PrintRatio("CRC-32 vs libdeflate crc32", "BM_Crc32Ours", "BM_Crc32Libdeflate");
    reporter.PrintRatio("CRC-32 vs zlib crc32", "BM_Crc32Ours", "BM_Crc32Zlib");
    benchmark::Shutdown();
    return 0;
}
