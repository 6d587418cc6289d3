// The designer's main paths against the model's work alone:
// - opening a 2,000-question file to a shown tree, against the model's load
//   of the same file;
// - selecting the next question (the page left saves, the next loads, the
//   grid fills), against loading the same question into its page alone;
// - saving the file through the document, against the model's writer.

#include "BenchRatio.h"

#include "designer/MainFormUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "designer/document/ZELExamFile.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace zel;

// Used only by MakeFile to size the exam; the other benchmarks take the count from the tree.
constexpr int kQuestions = 2000;

// One temporary folder for the whole process, removed at exit; every benchmark shares the file
// written into it.
QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

QString FilePath() { return Folder().filePath(QStringLiteral("big.zel")); }

// The file: one exam of 2,000 multiple-choice questions with the page's
// default content, written once by the document.
void MakeFile() {
    // Each benchmark calls this before its timed loop, so whichever runs first writes the file and
    // pays for it outside its timing.
    static bool made = false;
    if (made)
        return;
    made = true;
    TZELDesignerMainForm window(nullptr);
    // Any request for a save name is answered with FilePath, so SaveDocument writes into the
    // temporary folder.
    window.OnAskSaveFileName = [](const QString&) { return FilePath(); };
    window.ExamFile().CreateNewFile(QStringLiteral("Exam1.zel"), vftStandard);
    // The first child of the top node is the exam, and a new file already holds its first
    // question. Selecting that question makes NewQuestion add after it, so the loop from 1 brings
    // the exam to 2,000 questions.
    TTreeNode* exam = window.ExamFile().ExamTree().FirstTop()->Child(0);
    window.SelectNodes({exam->Child(0)}, exam->Child(0));
    for (int i = 1; i < kQuestions; ++i)
        window.NewQuestion(0, false);
    // Called before saving, as BM_DocumentSave does before each of its saves.
    window.ExamFile().OnFileChangedProc();
    window.ExamFile().SaveDocument();
    window.ExamFile().CloseFile();
}

void BM_ModelLoad(benchmark::State& AState) {
    MakeFile();
    for (auto _ : AState) {
        TZELExamDocument document;
        TFileStream stream(FilePath(), fmOpenRead | fmShareDenyWrite);
        // Passing Load's result to DoNotOptimize keeps the load from being dropped.
        benchmark::DoNotOptimize(document.Load(stream, FilePath()));
    }
}

void BM_OpenToShownTree(benchmark::State& AState) {
    MakeFile();
    TZELDesignerMainForm window(nullptr);
    window.resize(1000, 700);
    window.show();
    for (auto _ : AState) {
        window.ExamFile().OpenFile(FilePath());
        // processEvents lets the queued work of showing the tree run inside the timing. Closing
        // then runs paused, so only opening is measured.
        QApplication::processEvents();
        AState.PauseTiming();
        window.ExamFile().CloseFile();
        QApplication::processEvents();
        AState.ResumeTiming();
    }
}

void BM_ModelWrite(benchmark::State& AState) {
    MakeFile();
    TZELExamDocument document;
    {
        TFileStream stream(FilePath(), fmOpenRead | fmShareDenyWrite);
        document.Load(stream, FilePath());
    }
    // A separate file, so the model writer never overwrites the file that the other benchmarks
    // open.
    const QString target = Folder().filePath(QStringLiteral("model.zel"));
    for (auto _ : AState) {
        // The writer into memory, the bytes to the disk in one write.
        TMemoryStream memory;
        document.Save(memory);
        TFileStream stream(target, fmCreate);
        stream.Write(memory.Memory(), memory.Size());
        stream.Flush();
    }
}

void BM_DocumentSave(benchmark::State& AState) {
    MakeFile();
    TZELDesignerMainForm window(nullptr);
    window.ExamFile().OpenFile(FilePath());
    for (auto _ : AState) {
        // Called before every save, as MakeFile does before its save.
        window.ExamFile().OnFileChangedProc();
        if (!window.ExamFile().SaveFile(FilePath()))
            AState.SkipWithError("the save failed");
    }
    window.ExamFile().CloseFile();
}

void BM_SelectNextQuestion(benchmark::State& AState) {
    MakeFile();
    TZELDesignerMainForm window(nullptr);
    window.resize(1000, 700);
    window.show();
    window.ExamFile().OpenFile(FilePath());
    TTreeNode* exam = window.ExamFile().ExamTree().FirstTop()->Child(0);
    int index = 0;
    // The first question is selected untimed, so every timed step leaves a loaded page before the
    // next one loads.
    window.SelectNodes({exam->Child(0)}, exam->Child(0));
    for (auto _ : AState) {
        // Cycles through the questions: with 2,000 children, index 1999 is followed by 0.
        index = (index + 1) % exam->ChildCount();
        window.SelectNodes({exam->Child(index)}, exam->Child(index));
        QApplication::processEvents();
    }
    window.ExamFile().CloseFile();
}

void BM_LoadQuestionIntoPage(benchmark::State& AState) {
    MakeFile();
    TZELDesignerMainForm window(nullptr);
    window.resize(1000, 700);
    window.show();
    window.ExamFile().OpenFile(FilePath());
    TTreeNode* exam = window.ExamFile().ExamTree().FirstTop()->Child(0);
    window.SelectNodes({exam->Child(0)}, exam->Child(0));
    // All questions are multiple choice, so this one page serves every step, and loading into it
    // skips the save and the grid.
    TDesignFrame* page = window.FrameCollection().Page(TPageKind::pkMultipleChoice);
    int index = 0;
    for (auto _ : AState) {
        index = (index + 1) % exam->ChildCount();
        page->LoadObject(HolderOfNode(exam->Child(index)));
        QApplication::processEvents();
    }
    window.ExamFile().CloseFile();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application comes first because the benchmarks build widgets; QApplication also removes
    // its own options from argv before benchmark::Initialize parses the rest.
    QApplication app(argc, argv);
    // Registration order is run order, so BM_OpenToShownTree runs first and its MakeFile call
    // writes the file.
    benchmark::RegisterBenchmark("BM_OpenToShownTree", BM_OpenToShownTree)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ModelLoad", BM_ModelLoad)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SelectNextQuestion", BM_SelectNextQuestion)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LoadQuestionIntoPage", BM_LoadQuestionIntoPage)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DocumentSave", BM_DocumentSave)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ModelWrite", BM_ModelWrite)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Open a 2,000-question file to a shown tree / model load", "BM_OpenToShownTree",
                        "BM_ModelLoad");
    reporter.PrintRatio("Select the next question (save, load, grid) / load it into its page",
                        "BM_SelectNextQuestion", "BM_LoadQuestionIntoPage");
    // TimeOf is negative when the benchmark did not run, and then this line is skipped. One frame
    // at 60 Hz is about 16.7 ms, so a 5 ms select prints 0.300.
    const double select = reporter.TimeOf("BM_SelectNextQuestion");
    if (select >= 0)
        std::printf("Select the next question / one frame at 60 Hz = %.3f (time)\n", select / (1.0 / 60.0));
    reporter.PrintRatio("Save the 2,000-question file / model writer", "BM_DocumentSave", "BM_ModelWrite");
    benchmark::Shutdown();
    return 0;
}
