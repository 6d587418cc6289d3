// Loading 10,000 history records into the history manager (the schema check,
// the query, every column into a record, the section results decoded)
// against a raw SELECT of the same columns of the same rows through
// sqlite3, stepping every row and touching every value. Both sides time warm
// runs only: each run's first load, and the floor's first SELECT, go untimed.

#include "BenchRatio.h"
#include "HistoryRecords.h"
#include "RawSelect.h"

#include "platform/SQLite.h"
#include "session/ZELHistory.h"

#include <QCoreApplication>


#include <memory>

using namespace zel;

namespace {

using bench::HistoryDatabase;
using bench::kHistoryRecords;
using bench::kHistorySelect;

void BM_HistoryManagerLoad(benchmark::State& AState) {
    TSQLiteDatabase database(HistoryDatabase().Path);
    auto load = [&] {
        auto manager = std::make_unique<TZELHistoryManager>(&database);
        manager->LoadFromDataBase();
        return manager;
    };
    // The connection's first load reads the schema and fills its page cache;
    // it runs untimed, as the floor's first SELECT does, so that every timed
    // load is a warm one on both sides.
    load().reset();
    for (auto _ : AState) {
        auto manager = load();
        if (manager->HistoryItemCount() != kHistoryRecords)
            AState.SkipWithError("records missing");
        benchmark::DoNotOptimize(manager->GetHistoryItem(kHistoryRecords - 1));
        // Freeing the records is no part of loading them.
        AState.PauseTiming();
        manager.reset();
        AState.ResumeTiming();
    }
}

void BM_RawSelect(benchmark::State& AState) {
    zel::bench::RunRawSelect(AState, HistoryDatabase().Path, kHistorySelect, kHistoryRecords);
}

}  // namespace

BENCHMARK(BM_HistoryManagerLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSelect)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    HistoryDatabase();
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("history load of 10,000 records", "BM_HistoryManagerLoad", "BM_RawSelect");
    benchmark::Shutdown();
    return 0;
}
