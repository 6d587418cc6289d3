// Opening the "Score History" window on 10,000 records: the history loaded
// from the database, the grid filled, sorted and painted once, against a
// raw SELECT of the same rows through sqlite3 that steps every row and
// touches every value. The time of one opening is printed too: the window
// should show within 200 ms. The window's own part (records loaded before)
// is measured apart, as the history store's load has a bench of its own.

#include "BenchRatio.h"
#include "HistoryRecords.h"
#include "RawSelect.h"

#include "platform/SQLite.h"
#include "platform/Streams.h"
#include "player/HistoryFormUnit.h"
#include "session/ExamSessionsContainer.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerOptions.h"

#include <QApplication>
#include <QFile>
#include <QImage>


#include <cstdio>
#include <memory>

using namespace zel;

namespace {

using bench::HistoryDatabase;
using bench::kHistoryRecords;
using bench::kHistorySelect;

// Load, fill, sort (column 0 and the stored sort), first paint. The run's
// first opening (the connection's first load, the window's first fonts and
// pictures) goes untimed, as the floor's first SELECT does.
void BM_HistoryWindowOpen(benchmark::State& AState) {
    TSQLiteDatabase database(HistoryDatabase().Path);
    TManagerOptions options(nullptr);
    std::unique_ptr<TZELHistoryManager> manager;
    std::unique_ptr<TExamSessionsContainer> sessions;
    std::unique_ptr<THistoryForm> form;
    auto open = [&] {
        manager = std::make_unique<TZELHistoryManager>(&database);
        manager->LoadFromDataBase();
        sessions = std::make_unique<TExamSessionsContainer>(&database);
        form = std::make_unique<THistoryForm>();
        form->HistoryManager = manager.get();
        form->ExamSessionsContainerLink = sessions.get();
        form->ManagerOptionsLink = &options;
        form->Localize();
        form->LoadItems();
        form->show();
        return form->grab().toImage();
    };
    // Closing and freeing are no part of opening.
    auto close = [&] {
        form->hide();
        form.reset();
        sessions.reset();
        manager.reset();
    };
    open();
    close();
    for (auto _ : AState) {
        const QImage shown = open();
        if (form->HistoryListView() == nullptr || shown.isNull())
            AState.SkipWithError("not shown");
        benchmark::DoNotOptimize(shown.constBits());
        AState.PauseTiming();
        close();
        AState.ResumeTiming();
    }
}

// The window alone on records already loaded: fill, sort, first paint; the
// first of the run untimed.
void BM_HistoryWindowOnLoadedRecords(benchmark::State& AState) {
    TSQLiteDatabase database(HistoryDatabase().Path);
    TManagerOptions options(nullptr);
    TZELHistoryManager manager(&database);
    manager.LoadFromDataBase();
    TExamSessionsContainer sessions(&database);
    auto open = [&] {
        auto form = std::make_unique<THistoryForm>();
        form->HistoryManager = &manager;
        form->ExamSessionsContainerLink = &sessions;
        form->ManagerOptionsLink = &options;
        form->Localize();
        form->LoadItems();
        form->show();
        benchmark::DoNotOptimize(form->grab().toImage().constBits());
        return form;
    };
    open()->hide();
    for (auto _ : AState) {
        auto form = open();
        AState.PauseTiming();
        form->hide();
        form.reset();
        AState.ResumeTiming();
    }
}

void BM_RawSelect(benchmark::State& AState) {
    zel::bench::RunRawSelect(AState, HistoryDatabase().Path, kHistorySelect, kHistoryRecords);
}

}  // namespace

BENCHMARK(BM_HistoryWindowOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryWindowOnLoadedRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSelect)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    HistoryDatabase();
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("history window open on 10,000 records", "BM_HistoryWindowOpen", "BM_RawSelect");
    reporter.PrintRatio("history window alone (records loaded before)", "BM_HistoryWindowOnLoadedRecords",
                        "BM_RawSelect");
    const double open = reporter.TimeOf("BM_HistoryWindowOpen");
    if (open >= 0)
        std::printf("history window shows in %.1f ms (goal: 200 ms)\n", open * 1000);
    benchmark::Shutdown();
    return 0;
}
