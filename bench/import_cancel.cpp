// How soon an import stops after Cancel, in every phase: reading the source,
// cutting it into blocks, parsing one huge question block (many lines, or
// one line of 16 MB), and adding the questions to the document. Cancel is pressed at offsets spread over a run
// that is not cancelled, and the longest wait from the press to the end of
// the work is kept per phase (named by the step the parse last told). The
// floor is the half second an author may wait: the ratio prints the longest
// wait against it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "BenchRatio.h"
#include "ImportBench.h"
#include "import/ImportProcessor.h"
#include "import/ImportWizardOptions.h"
#include "import/RTFExamParser.h"
#include "model/ZELExamDocument.h"

using namespace zel;

namespace {

constexpr double kBoundMs = 500.0;
constexpr int kOffsets = 8;

QString Folder() {
    static QTemporaryDir dir;
    return dir.path();
}

// Question 9999 of this source holds some 25 MB of text in 1.5 million lines.
QString HugeQuestionText() {
    return bench::WriteSourceOnce(Folder(), QStringLiteral("huge.txt"), [] { return bench::ManyQuestionsText(false); });
}

QString HugeQuestionRtf() {
    return bench::WriteSourceOnce(Folder(), QStringLiteral("huge.rtf"), [] {
        return bench::TextAsRtf(bench::ManyQuestionsText(false), 24 * 1024 * 1024);
    });
}

// The longest wait per phase, kept across the offsets of one run.
using TWaits = std::map<std::string, double>;

void Keep(TWaits& AWaits, const std::string& APhase, double AMs) {
    double& longest = AWaits[APhase];
    longest = std::max(longest, AMs);
}

std::string PhaseOf(const QString& AComment) {
    if (AComment.startsWith(QStringLiteral("ProgressCommentLabel")))
        return "read";
    if (AComment.startsWith(QStringLiteral("PARSING_DESCRIPTION")))
        return "split";
    if (AComment.startsWith(QStringLiteral("PARSING_QUESTEION")))
        return "question";
    if (AComment.startsWith(QStringLiteral("IMPORT_SCAN_URLS")))
        return "links";
    return "other";
}

// Cancel pressed at kOffsets points of a parse of APath, each on a parse
// thread of its own as the wizard runs it.
void CancelParses(const QString& APath, bool ARtf, TWaits& AWaits) {
    const QString pattern = GetQuestionNumberPattern(qntNumberWithDot);
    QElapsedTimer whole;
    whole.start();
    {
        TZELExamDocument document;
        TRTFExamParser parser(document.Style());
        parser.Parse(APath, pattern, ARtf);
    }
    const qint64 duration = whole.elapsed();
    for (int k = 0; k < kOffsets; ++k) {
        TZELExamDocument document;
        TRTFExamParser parser(document.Style());
        QMutex lock;
        QString comment;
        parser.OnComment = [&](const QString& AText) {
            QMutexLocker guard(&lock);
            comment = AText;
        };
        std::atomic<bool> ended{false};
        QElapsedTimer pressed;
        std::thread worker([&] {
            try {
                parser.Parse(APath, pattern, ARtf);
            } catch (const EZELImportCancelled&) {
            }
            ended = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(duration * k / kOffsets));
        std::string phase;
        {
            QMutexLocker guard(&lock);
            phase = PhaseOf(comment);
        }
        pressed.start();
        parser.Cancel();
        worker.join();
        Keep(AWaits, phase, pressed.nsecsElapsed() / 1e6);
    }
}

// Cancel pressed at kOffsets points of adding the parsed questions of APath
// to a document, on this thread as the wizard runs it.
void CancelImports(const QString& APath, bool ARtf, TWaits& AWaits) {
    TZELExamDocument scratch;
    TRTFExamParser parser(scratch.Style());
    parser.Parse(APath, GetQuestionNumberPattern(qntNumberWithDot), ARtf);
    TIWOptions options;
    options.ImportedType = ARtf ? itRTF : itTXT;
    options.SetAllSourceFileNames(APath);
    QElapsedTimer whole;
    whole.start();
    {
        TZELExamDocument document;
        TImportProcessor processor(document);
        processor.Options = &options;
        processor.ExamParser = &parser;
        processor.ImportRTF(true);
    }
    const qint64 duration = whole.elapsed();
    for (int k = 0; k < kOffsets; ++k) {
        TZELExamDocument document;
        TImportProcessor processor(document);
        processor.Options = &options;
        processor.ExamParser = &parser;
        std::atomic<bool> cancel{false};
        std::atomic<qint64> pressedAt{0};
        QElapsedTimer clock;
        clock.start();
        processor.OnCancelQuery = [&] { return cancel.load(); };
        std::thread press([&, offset = duration * k / kOffsets] {
            std::this_thread::sleep_for(std::chrono::milliseconds(offset));
            pressedAt = clock.nsecsElapsed();
            cancel = true;
        });
        bool cancelled = false;
        try {
            processor.ImportRTF(true);
        } catch (const EZELImportCancelled&) {
            cancelled = true;
        }
        const qint64 endedAt = clock.nsecsElapsed();
        press.join();
        if (cancelled)
            Keep(AWaits, "import", (endedAt - pressedAt) / 1e6);
    }
}

void Report(benchmark::State& AState, const TWaits& AWaits) {
    double longest = 0;
    for (const auto& [phase, ms] : AWaits) {
        AState.counters[phase + "_ms"] = ms;
        longest = std::max(longest, ms);
    }
    AState.counters["longest_ms"] = longest;
}

void BM_CancelHugeQuestion(benchmark::State& AState, const QString& APath, bool ARtf) {
    for (auto _ : AState) {
        TWaits waits;
        CancelParses(APath, ARtf, waits);
        CancelImports(APath, ARtf, waits);
        Report(AState, waits);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return zel::bench::RunBenchProgram<QGuiApplication>(
        argc, argv,
        [] {
            const struct {
                const char* Name;
                QString Path;
                bool Rtf;
            } sources[] = {{"BM_CancelTextHugeQuestion", HugeQuestionText(), false},
                           {"BM_CancelRtfHugeQuestion", HugeQuestionRtf(), true},
                           {"BM_CancelTextLongLine", bench::LongLineSource(Folder(), 16, false), false},
                           {"BM_CancelRtfLongLine", bench::LongLineSource(Folder(), 16, true), true}};
            for (const auto& source : sources)
                benchmark::RegisterBenchmark(source.Name, BM_CancelHugeQuestion, source.Path, source.Rtf)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1);
        },
        [](const zel::bench::TRatioReporter& AReporter) {
            for (const char* name : {"BM_CancelTextHugeQuestion", "BM_CancelRtfHugeQuestion", "BM_CancelTextLongLine",
                                     "BM_CancelRtfLongLine"}) {
                const double longest = AReporter.CounterOf(name, "longest_ms");
                if (longest < 0)
                    continue;
                std::printf("%s: longest wait after Cancel %.0f ms; wait / %.0f ms bound = %.3f\n", name, longest,
                            kBoundMs, longest / kBoundMs);
            }
        });
}
