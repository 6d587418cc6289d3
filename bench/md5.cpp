// MD5 of 64 MiB: our implementation against OpenSSL's, printed as a ratio.

#include "services/md5.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <QByteArray>

#include <iostream>
#include <map>
#include <random>
#include <string>

namespace {

const QByteArray& Data() {
    static const QByteArray data = [] {
        QByteArray bytes(64 << 20, Qt::Uninitialized);
        std::mt19937 generator(12345);
        auto* words = reinterpret_cast<uint32_t*>(bytes.data());
        for (qsizetype i = 0; i < bytes.size() / 4; ++i)
            words[i] = generator();
        return bytes;
    }();
    return data;
}

void BM_Md5Ours(benchmark::State& AState) {
    const QByteArray& data = Data();
    for (auto _ : AState) {
        zel::TMD5Digest digest = zel::MD5OfBuffer(data.constData(), size_t(data.size()));
        benchmark::DoNotOptimize(digest);
    }
    AState.SetBytesProcessed(AState.iterations() * data.size());
}

void BM_Md5OpenSsl(benchmark::State& AState) {
    const QByteArray& data = Data();
    for (auto _ : AState) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    AState.SetBytesProcessed(AState.iterations() * data.size());
}

BENCHMARK(BM_Md5Ours)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_Md5OpenSsl)->Unit(benchmark::kMillisecond)->MinTime(0.3);

// Remembers the time per iteration of every run for the ratio at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    TRatioReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& ARuns) override {
        for (const Run& run : ARuns)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                FTimes[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(ARuns);
    }
    double Time(const std::string& AName) const {
        const auto it = FTimes.find(AName);
        return it == FTimes.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> FTimes;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Data();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_Md5Ours");
    const double reference = reporter.Time("BM_Md5OpenSsl");
    if (ours > 0 && reference > 0)
        std::cout << "MD5 time ratio ours / OpenSSL: " << ours / reference << " (goal: at most 1.0)" << std::endl;
    benchmark::Shutdown();
    return 0;
}
