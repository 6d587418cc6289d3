// Import of a 1,000-question text file, the wizard's path without the
// window: reading, cutting into blocks and questions, and converting them
// into exam questions. The floor reads the same file and splits it into
// lines and question blocks with QString alone.

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "BenchRatio.h"
#include "ImportBench.h"
#include "import/ImportProcessor.h"
#include "import/ImportWizardOptions.h"
#include "import/RTFExamParser.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"

using namespace zel;

namespace {

struct TFixture {
    QTemporaryDir Dir;
    QString Path;
    TFixture() {
        QString text = QStringLiteral("An exam of a thousand questions.\n");
        for (int i = 1; i <= 1000; ++i) {
            text += QStringLiteral("%1. Which of these routes packets between networks, question %1?\n").arg(i);
            text += QStringLiteral("A. A switch\nB. A router\nC. A hub\nD. A repeater\n");
            text += QStringLiteral("Answer: B\nSection: Routing\nRouters work at layer three of the model.\n");
        }
        Path = Dir.filePath(QStringLiteral("exam.txt"));
        QFile file(Path);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
    }
};

const TFixture& Fixture() {
    static const TFixture fixture;
    return fixture;
}

void BM_ImportTextFile(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(bench::ParseAndImport<TRTFExamParser>(Fixture().Path, itTXT));
}

// The floor: the file decoded and split into lines and question blocks
// with QString alone.
int SplitWithQString(const QString& APath) {
    static const QRegularExpression header(QStringLiteral("^[ \\t]*\\d{1,4}\\."));
    QFile file(APath);
    file.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList lines = text.split(u'\n');
    QList<QStringList> blocks(1);
    for (const QString& line : lines) {
        if (header.match(line).hasMatch())
            blocks.append(QStringList());
        blocks.last().append(line);
    }
    return static_cast<int>(blocks.size());
}

void BM_SplitWithQString(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(SplitWithQString(Fixture().Path));
}

// One question whose header is a single line of 1 to 16 MB: the parse and
// import must grow with the line, no faster. The floor splits the same
// file with QString.
void BM_ImportLongLine(benchmark::State& AState) {
    const QString path = bench::LongLineSource(Fixture().Dir.path(), int(AState.range(0)), false);
    for (auto _ : AState)
        benchmark::DoNotOptimize(bench::ParseAndImport<TRTFExamParser>(path, itTXT));
    AState.SetComplexityN(AState.range(0));
}

void BM_LongLineWithQString(benchmark::State& AState) {
    const QString path = bench::LongLineSource(Fixture().Dir.path(), int(AState.range(0)), false);
    for (auto _ : AState)
        benchmark::DoNotOptimize(SplitWithQString(path));
    AState.SetComplexityN(AState.range(0));
}

// About 32 MB of 400,000 numbered questions (numbers past 9999 are no
// headers, so the last question holds some 25 MB), and the same lines as
// 9,999 questions: either imports in time and memory in proportion to the
// source. The floor splits the same file with QString.
const QString& ManyQuestionsPath(bool AOrdinary) {
    static const QString numbered = bench::WriteSourceOnce(Fixture().Dir.path(), QStringLiteral("numbered.txt"),
                                                           [] { return bench::ManyQuestionsText(false); });
    static const QString ordinary = bench::WriteSourceOnce(Fixture().Dir.path(), QStringLiteral("ordinary.txt"),
                                                           [] { return bench::ManyQuestionsText(true); });
    return AOrdinary ? ordinary : numbered;
}

void BM_ImportNumberedPast9999(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(bench::ParseAndImport<TRTFExamParser>(ManyQuestionsPath(false), itTXT));
}

void BM_ImportOrdinary9999(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(bench::ParseAndImport<TRTFExamParser>(ManyQuestionsPath(true), itTXT));
}

void BM_SplitNumberedWithQString(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(SplitWithQString(ManyQuestionsPath(false)));
}

// One question of 2,000,000 one-character lines (the most the import
// takes): time and memory in proportion to the lines, beside the same file
// split with QString.
const QString& OneLetterLinesPath() {
    static const QString path = bench::WriteSourceOnce(Fixture().Dir.path(), QStringLiteral("letters.txt"), [] {
        return QByteArray("1. Which letters?\n") + QByteArray("a\n").repeated(1999990) + "A. yes\nB. no\nAnswer: A\n";
    });
    return path;
}

void BM_ImportOneLetterLines(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(bench::ParseAndImport<TRTFExamParser>(OneLetterLinesPath(), itTXT));
}

void BM_SplitOneLetterLinesWithQString(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(SplitWithQString(OneLetterLinesPath()));
}

BENCHMARK(BM_ImportTextFile)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SplitWithQString)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImportLongLine)->RangeMultiplier(4)->Range(1, 16)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LongLineWithQString)
    ->RangeMultiplier(4)
    ->Range(1, 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ImportNumberedPast9999)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportOrdinary9999)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SplitNumberedWithQString)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportOneLetterLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SplitOneLetterLinesWithQString)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    const int child = bench::RunPeakChildIfAsked(argc, argv, [](const QString& AWork, const QString& APath) {
        return AWork == QStringLiteral("import") ? bench::ParseAndImport<TRTFExamParser>(APath, itTXT)
                                                 : SplitWithQString(APath);
    });
    if (child >= 0)
        return child;
    return zel::bench::RunBenchProgram<QGuiApplication>(
        argc, argv, [] { Fixture(); },
        [](const zel::bench::TRatioReporter& AReporter) {
            AReporter.PrintRatio("Text import vs QString split (goal 5)", "BM_ImportTextFile", "BM_SplitWithQString");
            AReporter.PrintCpuRatio("Text import vs QString split (goal 5)", "BM_ImportTextFile",
                                    "BM_SplitWithQString");
            AReporter.PrintRatio("16 MB line: text import vs QString split", "BM_ImportLongLine",
                                 "BM_LongLineWithQString");
            AReporter.PrintRatio("32 MB, 400,000 numbered questions: text import vs QString split",
                                 "BM_ImportNumberedPast9999", "BM_SplitNumberedWithQString");
            AReporter.PrintRatio("32 MB, 9,999 questions: text import vs QString split", "BM_ImportOrdinary9999",
                                 "BM_SplitNumberedWithQString");
            // Memory in fresh processes, ours and the floor alike.
            const bench::TPeakFigures floor = bench::MeasurePeak(QStringLiteral("split"), ManyQuestionsPath(false));
            bench::PrintPeakRatio("32 MB, 400,000 numbered questions: text import vs QString split",
                                  bench::MeasurePeak(QStringLiteral("import"), ManyQuestionsPath(false)), floor);
            bench::PrintPeakRatio("32 MB, 9,999 questions: text import vs QString split",
                                  bench::MeasurePeak(QStringLiteral("import"), ManyQuestionsPath(true)), floor);
            AReporter.PrintRatio("2,000,000 one-character lines: text import vs QString split",
                                 "BM_ImportOneLetterLines", "BM_SplitOneLetterLinesWithQString");
            bench::PrintPeakRatio("2,000,000 one-character lines: text import vs QString split",
                                  bench::MeasurePeak(QStringLiteral("import"), OneLetterLinesPath()),
                                  bench::MeasurePeak(QStringLiteral("split"), OneLetterLinesPath()));
        });
}
