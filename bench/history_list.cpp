// The history list with 10,000 records: a full sort by a text column and by
// the date, and a repaint of one screen, against std::stable_sort of the
// same keys with the same order, and against painting the same cell texts
// straight into an image.

#include "BenchRatio.h"

#include "views/controls/ZELHistoryList.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <random>
#include <unordered_map>

using namespace zel;

namespace {

// Each row is one record, so every sort and every name key below covers 10,000 items.
constexpr int kRows = 10000;
constexpr int kWidth = 779;
// 530 pixels, made of the same 30 and 20 that the fixture passes to SetFixedRowHeight and
// SetDefaultRowHeight, with the 20 counted 25 times.
constexpr int kHeight = 30 + 20 * 25;

// The grid with its items in the order they were added, so that each timed
// sort starts from the same shuffled list.
class TBenchHistory : public TZELHistoryList {
public:
    // Keeps non-owning pointers to the items in their present order. The fixture calls it once,
    // after every item is added and before any sort.
    void RememberOrder() {
        FOriginal.clear();
        for (const auto& item : FItems)
            FOriginal.push_back(item.get());
    }
    // Moves each owning pointer into a map keyed by its raw address, then refills FItems slot by
    // slot in the remembered order. Ownership goes back to FItems, so no item is freed. It expects
    // the list to hold exactly the items that were remembered.
    void RestoreOrder() {
        std::unordered_map<TZELListItem*, std::unique_ptr<TZELListItem>> owned;
        owned.reserve(FItems.size());
        for (auto& item : FItems)
            owned.emplace(item.get(), std::move(item));
        for (size_t i = 0; i < FOriginal.size(); ++i)
            FItems[i] = std::move(owned[FOriginal[i]]);
    }

private:
    // Non-owning, and valid only as long as FItems owns the same items.
    std::vector<TZELListItem*> FOriginal;
};

// Built once and shared by every benchmark. Names and Dates hold the two sort keys in the order
// the items were added, so the std::stable_sort floors start from the same sequence.
struct TFixture {
    TBenchHistory List;
    std::vector<QString> Names;
    std::vector<qint64> Dates;

    TFixture() {
        // A fixed seed, so every run builds the same list.
        std::mt19937 random(20240601);
        const QStringList first = {QStringLiteral("anna"), QStringLiteral("Boris"), QStringLiteral("carl"),
                                   QStringLiteral("Dmitri"), QStringLiteral("eva"), QStringLiteral("Fiona"),
                                   QStringLiteral("george"), QStringLiteral("Hanna")};
        const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
        List.SetDefaultRowHeight(20);
        List.SetFixedRowHeight(30);
        for (int i = 0; i < kRows; ++i) {
            TZELListItem* item = List.Add();
            // Only 8 × 500 = 4,000 names are possible among 10,000 rows, so keys repeat often, and
            // first names alternate lower and upper initials.
            const QString name = first[int(random() % first.size())] + QLatin1Char(' ') +
                                 QString::number(random() % 500);
            // A random minute within four 365-day years, turned into seconds. A draw of 1,000
            // gives 60,000 s, which is 16:40 on 1 January 2020.
            item->ExamDate = start.addSecs(qint64(random() % (4 * 365 * 24 * 60)) * 60);
            item->ExamTime = item->ExamDate;
            item->Caption = item->ExamDate.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
            item->CandidateScore = int(random() % 1001);
            item->PassingScore = 700;
            item->Pass = item->CandidateScore >= 700;
            // Five sub-items hold columns 1 to 5, and Caption holds column 0, as the plain paint
            // below reads them.
            item->SubItems = {name, QStringLiteral("220-801 Networking Essentials"),
                              QString::number(item->CandidateScore), QStringLiteral("700"),
                              item->Pass ? QStringLiteral("Pass") : QStringLiteral("Fail")};
            Names.push_back(name);
            Dates.push_back(item->ExamDate.toMSecsSinceEpoch());
        }
        // Must come after the last Add, because RestoreOrder puts back only what is remembered
        // here.
        List.RememberOrder();
        // A fixed size, so render paints one screen of kWidth by kHeight.
        List.resize(kWidth, kHeight);
        List.AdjustColumns();
    }
};

// A function-local static, so it is built on the first benchmark's call. That happens after main
// has made the QApplication that the widget needs.
TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

void BM_HistorySortByName(benchmark::State& AState) {
    TFixture& f = Fixture();
    for (auto _ : AState) {
        // The reorder runs untimed so that each timed sort starts from the shuffled order rather
        // than from the previous iteration's sorted one.
        AState.PauseTiming();
        f.List.RestoreOrder();
        AState.ResumeTiming();
        f.List.SortByColumn(1, 0);
    }
}

void BM_StableSortNames(benchmark::State& AState) {
    const TFixture& f = Fixture();
    std::vector<QString> keys;
    for (auto _ : AState) {
        AState.PauseTiming();
        // The copy is untimed, so each timed sort gets the unsorted keys again.
        keys = f.Names;
        AState.ResumeTiming();
        std::stable_sort(keys.begin(), keys.end(),
                         [](const QString& A, const QString& B) { return CompareListText(A, B) < 0; });
        benchmark::DoNotOptimize(keys.data());
    }
}

void BM_HistorySortByDate(benchmark::State& AState) {
    TFixture& f = Fixture();
    for (auto _ : AState) {
        AState.PauseTiming();
        f.List.RestoreOrder();
        AState.ResumeTiming();
        f.List.SortByColumn(0, 0);
    }
}

void BM_StableSortDates(benchmark::State& AState) {
    const TFixture& f = Fixture();
    std::vector<qint64> keys;
    for (auto _ : AState) {
        AState.PauseTiming();
        keys = f.Dates;
        AState.ResumeTiming();
        // Plain integer order on milliseconds since the epoch.
        std::stable_sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
}

// Sorting by name, then painting the screen that shows.
void BM_HistorySortAndRepaint(benchmark::State& AState) {
    TFixture& f = Fixture();
    QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : AState) {
        AState.PauseTiming();
        f.List.RestoreOrder();
        AState.ResumeTiming();
        f.List.SortByColumn(1, 0);
        f.List.render(&screen);
    }
}

void BM_HistoryRepaintMiddle(benchmark::State& AState) {
    TFixture& f = Fixture();
    // Item index 5,000. Grid row r shows item r - 1, as the plain paint below reads it.
    f.List.SetTopRow(kRows / 2);
    QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : AState) {
        f.List.render(&screen);
        benchmark::DoNotOptimize(screen.constBits());
    }
    // Puts the top row back, because later benchmarks share this list.
    f.List.SetTopRow(1);
}

// The same visible texts, centred in the same cells, with no grid around.
void BM_PlainPaintOfTheScreen(benchmark::State& AState) {
    TFixture& f = Fixture();
    f.List.SetTopRow(kRows / 2);
    QImage screen(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : AState) {
        QPainter painter(&screen);
        painter.fillRect(screen.rect(), Qt::white);
        // Covers 26 rows from the top row, bounded by RowCount. For example, a top row of 5,000
        // paints rows 5,000 to 5,025.
        for (int row = f.List.TopRow(); row < f.List.TopRow() + 26 && row < f.List.RowCount(); ++row) {
            const TZELListItem* item = f.List.GetZELListItem(row - 1);
            // Six columns: Caption, then the five sub-items.
            for (int col = 0; col < 6; ++col) {
                const QString& text = col == 0 ? item->Caption : item->SubItems[col - 1];
                painter.drawText(f.List.CellRect(col, row), Qt::AlignCenter, text);
            }
        }
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
    f.List.SetTopRow(1);
}

}  // namespace

// Registration order is also run order. The repaint benchmarks follow BM_HistorySortAndRepaint and
// never restore the order, so they paint the list as that benchmark left it, sorted by name.
BENCHMARK(BM_HistorySortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistorySortByDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortDates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistorySortAndRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryRepaintMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPaintOfTheScreen)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Falls back to the offscreen platform when none is set, so the bench runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("history sort by name, 10,000 rows", "BM_HistorySortByName", "BM_StableSortNames");
    reporter.PrintRatio("history sort by date, 10,000 rows", "BM_HistorySortByDate", "BM_StableSortDates");
    reporter.PrintRatio("history sort by name and repaint of one screen", "BM_HistorySortAndRepaint",
                        "BM_StableSortNames");
    reporter.PrintRatio("history repaint of one screen", "BM_HistoryRepaintMiddle", "BM_PlainPaintOfTheScreen");
    benchmark::Shutdown();
    return 0;
}
