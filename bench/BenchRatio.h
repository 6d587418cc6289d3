#pragma once

// Shared by the benchmarks of the exam-file byte layer: 64 MiB of fixed
// pseudo-random data and a reporter that keeps each run's time per iteration
// so main can print ours/reference ratios.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace zel::bench {

inline const QByteArray& Data64MiB() {
    static const QByteArray data = [] {
        QByteArray bytes(64 << 20, Qt::Uninitialized);
        std::mt19937 generator(20240601);
        auto* words = reinterpret_cast<uint32_t*>(bytes.data());
        for (qsizetype i = 0; i < bytes.size() / 4; ++i)
            words[i] = generator();
        return bytes;
    }();
    return data;
}

// Kilobytes of a line of /proc/self/status ("VmHWM", "VmRSS"); -1 when
// it cannot be read.
inline qint64 StatusKB(const char* AField) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(AField) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').front().toLongLong();
    return -1;
}

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    TRatioReporter() : ConsoleReporter(OO_None) {}
    // With repetitions the median aggregate stands for the benchmark;
    // without, its one run.
    void ReportRuns(const std::vector<Run>& ARuns) override {
        for (const Run& run : ARuns) {
            if (run.iterations <= 0)
                continue;
            const std::string& name = run.run_name.function_name;
            const double time = run.real_accumulated_time / double(run.iterations);
            const double cpu = run.cpu_accumulated_time / double(run.iterations);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                FTimes[name] = time;
                FCpuTimes[name] = cpu;
                KeepCounters(name, run);
                FFromMedian[name] = true;
            } else if (run.run_type == Run::RT_Iteration && !FFromMedian[name]) {
                FTimes[name] = time;
                FCpuTimes[name] = cpu;
                KeepCounters(name, run);
            }
        }
        ConsoleReporter::ReportRuns(ARuns);
    }
    void PrintRatio(const char* ALabel, const std::string& AOurs, const std::string& AReference) const {
        const auto ours = FTimes.find(AOurs);
        const auto reference = FTimes.find(AReference);
        if (ours == FTimes.end() || reference == FTimes.end() || reference->second <= 0)
            return;
        std::printf("%s: ours / reference = %.3f (time)\n", ALabel, ours->second / reference->second);
    }
    // The same from the CPU time of the process, which a machine busy with
    // other work disturbs less than the elapsed time.
    void PrintCpuRatio(const char* ALabel, const std::string& AOurs, const std::string& AReference) const {
        const auto ours = FCpuTimes.find(AOurs);
        const auto reference = FCpuTimes.find(AReference);
        if (ours == FCpuTimes.end() || reference == FCpuTimes.end() || reference->second <= 0)
            return;
        std::printf("%s: ours / reference = %.3f (CPU time)\n", ALabel, ours->second / reference->second);
    }

    // Seconds per iteration of a benchmark run; negative when it did not run.
    double TimeOf(const std::string& AName) const {
        const auto found = FTimes.find(AName);
        return found == FTimes.end() ? -1.0 : found->second;
    }

    // A counter's value as reported (the median with repetitions); negative
    // when the benchmark did not run or has no such counter.
    double CounterOf(const std::string& AName, const std::string& ACounter) const {
        const auto found = FCounters.find(AName + "/" + ACounter);
        return found == FCounters.end() ? -1.0 : found->second;
    }

private:
    void KeepCounters(const std::string& AName, const Run& ARun) {
        // The runner has already divided them as their flags ask.
        for (const auto& [counter, value] : ARun.counters)
            FCounters[AName + "/" + counter] = value.value;
    }

    std::map<std::string, double> FTimes;
    std::map<std::string, double> FCounters;
    std::map<std::string, double> FCpuTimes;
    std::map<std::string, bool> FFromMedian;
};

// A bench program's main: offscreen unless the environment names a platform,
// the Qt application TApp, APrepare before the timed runs (fixtures made
// outside them), then APrint with the reporter's results.
template <class TApp>
int RunBenchProgram(int argc, char** argv, const std::function<void()>& APrepare,
                    const std::function<void(const TRatioReporter&)>& APrint) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (APrepare)
        APrepare();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    APrint(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zel::bench
