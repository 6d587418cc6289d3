// The session core on large sessions: scoring a 2,000-question session,
// writing its session record and reading it back into a table, against
// writing and reading the same items as a plain array of records; and
// building the table of a 20,000-question file in the number-of-questions
// mode, against reading the question headers of the same file alone.

#include "BenchRatio.h"

#include <QGuiApplication>

#include <random>

#include "model/ExamEncryption.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "session/ExamSessionCore.h"
#include "session/SessionScoring.h"
#include "session/ZELManagerOptions.h"

using namespace zel;

namespace {

// The smaller count sizes the answered session used by the record benchmarks, and the larger one
// sizes the file used by the table benchmarks.
constexpr int kSessionQuestions = 2000;
constexpr int kFileQuestions = 20000;

// Makes a key block only when the current one does not have KeyBlockSize bytes, so later calls
// reuse it, then saves one standard exam in eight sections and returns the saved bytes.
QByteArray ExamFile(int AQuestions) {
    if (CurrentKeyBlock().Size() != KeyBlockSize)
        MakeKeyBlock(CurrentKeyBlock());
    TZELExamDocument doc;
    for (int s = 0; s < 8; ++s)
        doc.SectionCollection().AddNewSection(QStringLiteral("Section %1").arg(s + 1));
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    for (int q = 0; q < AQuestions; ++q) {
        // Every third question (q = 0, 3, 6, ...) is single-choice and the rest are
        // fill-in-the-blank.
        TQuestion* question = doc.ExamCollection().AddNewQuestion(exam, q % 3 == 0 ? qtSingleChoice : qtFillInTheBlank);
        // Questions cycle through sections 1 to 8, and every ninth one (q % 9 == 8, for example q
        // = 8 or 17) gets -1, an ID outside the eight sections created above.
        question->SetSectionID(q % 9 == 8 ? -1 : q % 9 + 1);
        // Complexity cycles from 1 to 10: q = 9 gives 10 and q = 10 gives 1 again.
        question->ComplexityLevel = 1 + q % 10;
    }
    TMemoryStream file;
    doc.Save(file);
    return file.Bytes();
}

// One session open on its file, every item answered.
struct TSession {
    // Declared before FileStream because members are initialised in declaration order and
    // FileStream is built from File.
    QByteArray File;
    TMemoryStream FileStream;
    // Declared before Core so that it is destroyed after Core, which keeps a pointer to it through
    // ManagerOptionsLink.
    TManagerOptions Options{nullptr};
    TExamSessionCore Core;

    // Opens the exam from the in-memory stream with an empty file name and aborts when it cannot,
    // since no benchmark could measure anything without it.
    explicit TSession(int AQuestions) : File(ExamFile(AQuestions)), FileStream(File) {
        Options.RandomQuestions = true;
        Core.ManagerOptionsLink = &Options;
        if (!Core.OpenExam(QString(), &FileStream))
            std::abort();
    }

    // Starts the session on the selected exam and gives every table item a fixed answer; the seed
    // of 7 makes every run produce the same scores and marks.
    void Answer() {
        Core.ExamLaunchOptions().QuestionSetMode = TQuestionSetMode::emSelectedExam;
        if (!Core.StartSession(nullptr))
            std::abort();
        std::mt19937 random(7);
        TQuestionTableItemCollection& table = Core.QuestionTable();
        for (int i = 0; i < table.Count(); ++i) {
            TQuestionTableItem& item = *table.GetQuestionTableItem(i);
            // The score lies between 0 and the item's complexity inclusive: complexity 4 takes
            // random() % 5, so 0 to 4.
            item.UserScore = int(random() % (item.Complexity + 1));
            item.ReviewString = QStringLiteral("B, D");
            item.Incomplete = false;
            // About one item in five is marked.
            item.Marked = random() % 5 == 0;
            // Each state holds 24 copies of the item index's low byte, so item 300 stores 24 bytes
            // of 44.
            QByteArray state(24, char(i));
            item.State = std::make_unique<TMemoryStream>(state);
        }
    }
};

// Built and answered on the first call and then shared by both record benchmarks, so the setup is
// not counted in their timings.
TSession& Small() {
    static const std::unique_ptr<TSession> session = [] {
        auto made = std::make_unique<TSession>(kSessionQuestions);
        made->Answer();
        return made;
    }();
    return *session;
}

// Opened on the 20,000-question file but never started or answered; both table benchmarks share
// it.
TSession& Large() {
    static const std::unique_ptr<TSession> session = std::make_unique<TSession>(kFileQuestions);
    return *session;
}

// ---- the session record ----

void BM_ScoreWriteAndReadRecord(benchmark::State& AState) {
    TSession& session = Small();
    TExamSessionCore& core = session.Core;
    const TQuestionTableItemCollection& table = core.QuestionTable();
    TMemoryStream record;
    TQuestionTableItemCollection readBack;
    for (auto _ : AState) {
        // The whole score plus the percent of sections 1 to 8 is summed so that the scoring cannot
        // be optimised away.
        int score = ComputeScore(table);
        for (int s = 1; s <= 8; ++s)
            score += ComputeSectionPercent(table, s);
        benchmark::DoNotOptimize(score);
        core.WriteFullExamInfo(record);
        // The reads run in the order of the record: a leading string and an integer are skipped,
        // then the session options are read, then the table is rebuilt from the rest of the stream
        // into readBack.
        record.SetPosition(0);
        ReadStreamString(record);
        SkipStreamInteger(record);
        core.ReadSessionOptions(record);
        core.BuildStandardTable(readBack, &record);
        benchmark::DoNotOptimize(readBack.Count());
    }
    // A record that rebuilds a different number of items than the source table marks the result as
    // an error rather than reporting a ratio.
    if (readBack.Count() != table.Count())
        AState.SkipWithError("the record did not read back");
}

// The same items as plain records: position, score, review text, flags and
// state, written one after another and read back into a vector.
struct TPlainItem {
    qint64 StreamPos = 0;
    qint32 Complexity = 0;
    qint32 UserScore = 0;
    qint32 SectionID = 0;
    QString ReviewString;
    bool Incomplete = true;
    bool Marked = false;
    QByteArray State;
};

// The floor for the first ratio: the items are copied from the same answered table once, outside
// the timed loop. Each iteration then writes the count and every field in a fixed order and reads
// them back in that same order.
void BM_PlainRecordArray(benchmark::State& AState) {
    const TQuestionTableItemCollection& table = Small().Core.QuestionTable();
    std::vector<TPlainItem> items;
    for (int i = 0; i < table.Count(); ++i) {
        const TQuestionTableItem& item = *table.GetQuestionTableItem(i);
        items.push_back({item.StreamPos, item.Complexity, item.UserScore, item.SectionID, item.ReviewString,
                         item.Incomplete, item.Marked, item.State->Bytes()});
    }
    TMemoryStream record;
    std::vector<TPlainItem> readBack;
    for (auto _ : AState) {
        // The record is emptied first so each iteration writes from the start instead of adding to
        // the last one.
        record.Clear();
        WriteStreamInteger(qint32(items.size()), record);
        for (const TPlainItem& item : items) {
            WriteStreamInt64(item.StreamPos, record);
            WriteStreamInteger(item.Complexity, record);
            WriteStreamInteger(item.UserScore, record);
            WriteStreamInteger(item.SectionID, record);
            WriteStreamString(item.ReviewString, record);
            WriteStreamBoolean(item.Incomplete, record);
            WriteStreamBoolean(item.Marked, record);
            // The state goes out as a length followed by its raw bytes, so the reader knows how
            // many bytes to take (24 for every item made by Answer).
            WriteStreamInteger(qint32(item.State.size()), record);
            record.WriteBuffer(item.State.constData(), item.State.size());
        }
        record.SetPosition(0);
        readBack.clear();
        // The leading count sizes the vector, and the loop below fills the items in place.
        readBack.resize(size_t(ReadStreamInteger(record)));
        for (TPlainItem& item : readBack) {
            item.StreamPos = ReadStreamInt64(record);
            item.Complexity = ReadStreamInteger(record);
            item.UserScore = ReadStreamInteger(record);
            item.SectionID = ReadStreamInteger(record);
            item.ReviewString = ReadStreamString(record);
            item.Incomplete = ReadStreamBoolean(record);
            item.Marked = ReadStreamBoolean(record);
            item.State.resize(ReadStreamInteger(record));
            record.ReadBuffer(item.State.data(), item.State.size());
        }
        benchmark::DoNotOptimize(readBack.data());
    }
}

// ---- building a table ----

void BM_BuildNumberOfQuestionsTable(benchmark::State& AState) {
    TSession& session = Large();
    // Switches the shared large session to number-of-questions mode with the limit equal to the
    // file's question count, so a full build takes all 20,000; the check after the loop relies on
    // this.
    session.Core.ExamLaunchOptions().QuestionSetMode = TQuestionSetMode::emNumberOfQuestions;
    session.Core.ExamLaunchOptions().QuestionNumberLimit = kFileQuestions;
    for (auto _ : AState) {
        // Rebuilds the core's own table each time with no record stream, so nothing is restored
        // from a saved session.
        session.Core.BuildStandardTable(session.Core.QuestionTable(), nullptr);
        benchmark::DoNotOptimize(session.Core.QuestionTable().Count());
    }
    if (session.Core.QuestionTable().Count() != kFileQuestions)
        AState.SkipWithError("not every question was taken");
}

// The floor for the second ratio: only the header info of each question is fetched, by its stream
// position in the reader's content stream and with the file's format version, into one reused
// item. The complexities are summed so that the reads are kept.
void BM_FetchInfoOfEveryQuestion(benchmark::State& AState) {
    TSession& session = Large();
    TZELReader& reader = *session.Core.Reader();
    const TExamRef& exam = *reader.GetExamRef(0);
    TQuestionTableItem item;
    for (auto _ : AState) {
        int sum = 0;
        for (int q = 0; q < exam.GetQuestionCount(); ++q) {
            item.FetchInfo(exam.GetQuestionRef(q)->StreamPos(), *reader.ContentStream(), reader.FileFormatVersion());
            sum += item.Complexity;
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

// All four report in milliseconds so the printed ratios compare like units.
BENCHMARK(BM_ScoreWriteAndReadRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRecordArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildNumberOfQuestionsTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchInfoOfEveryQuestion)->Unit(benchmark::kMillisecond);

// Runs the benchmarks under a QGuiApplication and then prints two ratios, each the measured
// benchmark over its floor.
int main(int argc, char** argv) {
    return zel::bench::RunBenchProgram<QGuiApplication>(
        argc, argv, {},
        [](const zel::bench::TRatioReporter& AReporter) {
            AReporter.PrintRatio("2,000-question session: score, write and read back the record",
                                 "BM_ScoreWriteAndReadRecord", "BM_PlainRecordArray");
            AReporter.PrintRatio("table of 20,000 questions, number-of-questions mode",
                                 "BM_BuildNumberOfQuestionsTable", "BM_FetchInfoOfEveryQuestion");
        });
}
