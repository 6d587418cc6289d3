// Replace All through the designer's main window (the Replace dialog, the
// tree, each question's page) on exams of N and 10N questions that each hold
// the text twice, against the same replacements done the plain way: each
// question's text shown in one QTextEdit, found with QTextEdit::find and
// replaced through its cursor. The growth from N to 10N is printed too.
// Also the window's command update (run on every idle pass) with 600 and
// 6,000 questions selected, against setting the same actions' states.

#include "BenchRatio.h"

#include "designer/DesignerDialogs.h"
#include "designer/ExamTreeView.h"
#include "designer/MainFormUnit.h"
#include "designer/document/ZELExamFile.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"
#include "services/base/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>

#include <map>

namespace {

using namespace zel;

constexpr int kSmall = 300;
constexpr int kLarge = 3000;

QString TextOf(int AIndex) { return QStringLiteral("the cat %1 and the cat").arg(AIndex); }

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

QByteArray Block(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0);
    return document.SaveToBytes();
}

// One exam of ACount fill-in-the-blank questions, written once by the model.
QString FileOf(int ACount) {
    static std::map<int, QString> made;
    if (auto found = made.find(ACount); found != made.end())
        return found->second;
    const QString path = Folder().filePath(QStringLiteral("replace%1.zel").arg(ACount));
    TZELExamDocument document;
    TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
    for (int i = 0; i < ACount; ++i) {
        TQuestion* question = document.ExamCollection().AddNewQuestion(exam, 8);
        TMemoryStream text(Block(TextOf(i)));
        TMemoryStream explanation(Block(QStringLiteral("Why")));
        question->InsertQuestionTextAndExplanation(text, explanation);
    }
    TMemoryStream bytes;
    document.Save(bytes);
    TFileStream file(path, fmCreate);
    file.Write(bytes.Memory(), bytes.Size());
    made[ACount] = path;
    return path;
}

struct TWindow {
    TZELDesignerMainForm Form{nullptr};

    TWindow() {
        SetMessageBoxAnswerer([](const TMessageBoxRequest&) { return IDOK; });
        Form.resize(1000, 700);
        Form.show();
        QApplication::setActiveWindow(&Form);
    }
    ~TWindow() {
        Form.ExamFile().CloseFile();
        SetMessageBoxAnswerer({});
    }
    TTreeNode* Exam() { return Form.ExamFile().ExamTree().FirstTop()->Child(0); }
    void Open(int ACount) {
        Form.ExamFile().CloseFile();
        Form.ExamFile().OpenFile(FileOf(ACount));
        Form.SelectNodes({Exam()->Child(0)}, Exam()->Child(0));
        Form.ExamTreeView()->setFocus();
        QApplication::processEvents();
    }
};

TWindow& Window() {
    static TWindow* window = new TWindow;
    return *window;
}

void BM_ReplaceAll(benchmark::State& AState) {
    const int count = int(AState.range(0));
    TWindow& window = Window();
    for (auto _ : AState) {
        AState.PauseTiming();
        window.Open(count);
        TReplaceDialogForm& dialog = ReplaceDialog(&window.Form);
        dialog.Show();
        dialog.FindTextEdit()->setText(QStringLiteral("cat"));
        dialog.ReplaceTextEdit()->setText(QStringLiteral("dog"));
        QApplication::processEvents();
        AState.ResumeTiming();
        const int replaced = dialog.ReplaceAllExecute();
        AState.PauseTiming();
        dialog.hide();
        if (replaced != 2 * count)
            AState.SkipWithError("not every occurrence was replaced");
        AState.ResumeTiming();
    }
}

// The floor: each question's text in one shown QTextEdit, every match
// found and replaced, the text read back.
void BM_FloorReplaceInTextEdit(benchmark::State& AState) {
    const int count = int(AState.range(0));
    QTextEdit edit;
    edit.resize(600, 300);
    edit.show();
    QApplication::processEvents();
    for (auto _ : AState) {
        int replaced = 0;
        for (int i = 0; i < count; ++i) {
            edit.setPlainText(TextOf(i));
            while (edit.find(QStringLiteral("cat"))) {
                edit.textCursor().insertText(QStringLiteral("dog"));
                ++replaced;
            }
            benchmark::DoNotOptimize(edit.toPlainText());
        }
        QApplication::processEvents();
        if (replaced != 2 * count)
            AState.SkipWithError("not every occurrence was replaced");
    }
}

void BM_CommandUpdate(benchmark::State& AState) {
    const int count = int(AState.range(0));
    TWindow& window = Window();
    window.Open(count);
    std::vector<TTreeNode*> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(window.Exam()->Child(i));
    window.Form.SelectNodes(nodes, nodes.front());
    window.Form.ExamTreeView()->setFocus();
    QApplication::processEvents();
    for (auto _ : AState)
        window.Form.UpdateCommandStates();
    window.Form.ExamFile().CloseFile();
}

// The floor: the window's actions set to the states they already have.
void BM_FloorSetActionStates(benchmark::State& AState) {
    TWindow& window = Window();
    const QList<QAction*> actions = window.Form.findChildren<QAction*>();
    for (auto _ : AState)
        for (QAction* action : actions)
            action->setEnabled(action->isEnabled());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FileOf(kSmall);
    FileOf(kLarge);
    // One name per size: the reporter keeps runs by name.
    for (int count : {kSmall, kLarge}) {
        const std::string n = std::to_string(count);
        benchmark::RegisterBenchmark(("BM_ReplaceAll_" + n).c_str(), BM_ReplaceAll)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(("BM_FloorReplaceInTextEdit_" + n).c_str(), BM_FloorReplaceInTextEdit)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    for (int count : {600, 6000})
        benchmark::RegisterBenchmark(("BM_CommandUpdate_" + std::to_string(count)).c_str(), BM_CommandUpdate)
            ->Arg(count)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FloorSetActionStates", BM_FloorSetActionStates)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int count : {kSmall, kLarge}) {
        const std::string n = std::to_string(count);
        reporter.PrintRatio(("Replace All over " + n + " questions / the same replacements in a QTextEdit").c_str(),
                            "BM_ReplaceAll_" + n, "BM_FloorReplaceInTextEdit_" + n);
    }
    reporter.PrintRatio("Replace All growth, 10N / N (linear: about 10)", "BM_ReplaceAll_" + std::to_string(kLarge),
                        "BM_ReplaceAll_" + std::to_string(kSmall));
    reporter.PrintRatio("Command update, 600 questions selected / setting the actions' states", "BM_CommandUpdate_600",
                        "BM_FloorSetActionStates");
    reporter.PrintRatio("Command update, 6,000 questions selected / setting the actions' states",
                        "BM_CommandUpdate_6000", "BM_FloorSetActionStates");
    reporter.PrintRatio("Command update growth, 6,000 / 600 selected", "BM_CommandUpdate_6000", "BM_CommandUpdate_600");
    benchmark::Shutdown();
    return 0;
}
