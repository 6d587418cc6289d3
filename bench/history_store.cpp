// Loading 10,000 history records into the history manager (the schema check,
// the query, every column into a record, the section results decoded)
// against a raw SELECT of the same columns of the same rows through
// sqlite3, stepping every row and touching every value.

#include "BenchRatio.h"
#include "RawSelect.h"

#include "platform/SQLite.h"
#include "session/ZELHistory.h"

#include <QCoreApplication>
#include <QTemporaryDir>


#include <memory>

using namespace zel;

namespace {

constexpr int kRecords = 10000;

const char* const kSelect =
    "SELECT id, exam_name, exam_number, candidate_name, exam_datetime, elapsed_sec, passing_score, "
    "candidate_score, computer_name, exam_md5, grade, not_finish, full_exam_info_is_saved, sections, "
    "incorrect_count, marked_count, incomplete_count, casestudy_mode, sub_exam_name FROM history_items";

struct TFixture {
    QTemporaryDir Dir;
    QString Path;

    TFixture() : Path(Dir.filePath(QStringLiteral("history.db"))) {
        TSQLiteDatabase database(Path);
        TZELHistoryManager manager(&database);
        TSQLiteTransaction transaction(database);
        const QByteArray record(2000, 'r');
        for (int i = 0; i < kRecords; ++i) {
            TZELHistoryItem item(&database);
            item.ExamName = QStringLiteral("Networking Fundamentals %1").arg(i % 50);
            item.ExamNumber = QStringLiteral("70-%1").arg(i % 50);
            item.CandidateName = i % 3 ? QStringLiteral("Candidate %1").arg(i % 17) : QStringLiteral("Иван Петров");
            item.ExamDate = QDateTime(QDate(2020, 1, 1).addDays(i % 1500), QTime(i % 24, i % 60, i % 60));
            item.ExamTime = item.ExamDate;
            item.ElapsedSec = 600 + i % 3000;
            item.PassingScore = 700;
            item.CandidateScore = i % 1001;
            item.Grade = item.CandidateScore >= 700;
            item.IncorrectCount = i % 40;
            for (int s = 0; s < 3; ++s) {
                TSectionHistoryItem* section = item.NewSectionHistoryItem();
                section->SectionTitle = QStringLiteral("Section %1").arg(s);
                section->QuestionCount = 10 + s;
                section->PercentCorrect = (i + s) % 101;
            }
            TMemoryStream info(record);
            if (!item.InsertToDataBase(&info))
                std::abort();
        }
        transaction.Commit();
    }
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

void BM_HistoryManagerLoad(benchmark::State& AState) {
    TSQLiteDatabase database(Fixture().Path);
    for (auto _ : AState) {
        auto manager = std::make_unique<TZELHistoryManager>(&database);
        manager->LoadFromDataBase();
        if (manager->HistoryItemCount() != kRecords)
            AState.SkipWithError("records missing");
        benchmark::DoNotOptimize(manager->GetHistoryItem(kRecords - 1));
        // Freeing the records is no part of loading them.
        AState.PauseTiming();
        manager.reset();
        AState.ResumeTiming();
    }
}

void BM_RawSelect(benchmark::State& AState) {
    zel::bench::RunRawSelect(AState, Fixture().Path, kSelect, kRecords);
}

}  // namespace

BENCHMARK(BM_HistoryManagerLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSelect)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Fixture();
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("history load of 10,000 records", "BM_HistoryManagerLoad", "BM_RawSelect");
    benchmark::Shutdown();
    return 0;
}
