// The exam tree's operations on a selection of 9,999 questions, through the
// designer's main window (tree view, pages, document), each against the same
// change of rows made in one call (or, for the move, the fewest calls) on a
// plain QTreeView over a QStandardItemModel:
// - Delete of every question of an exam (answered Yes);
// - Cut of every question (copied to the clipboard, then deleted);
// - Paste of 9,999 questions after 9,999 others;
// - Move Down of every question but the last;
// - Move To of every question into another exam.

#include "BenchRatio.h"

#include "designer/ExamTreeView.h"
#include "designer/MainFormUnit.h"
#include "designer/document/ExamTreeOperations.h"
#include "designer/document/ZELExamFile.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "services/base/MessageBoxes.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

using namespace zel;

constexpr int kQuestions = 9999;

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

QString FilePath() { return Folder().filePath(QStringLiteral("tree.zel")); }

// One exam of 9,999 multiple-choice questions and another of one, written
// once by the model.
void MakeFile() {
    static bool made = false;
    if (made)
        return;
    made = true;
    TZELExamDocument document;
    TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
    for (int i = 0; i < kQuestions; ++i)
        document.ExamCollection().AddNewQuestion(exam, 0);
    // The exam Move To takes them to.
    document.ExamCollection().AddNewQuestion(document.ExamCollection().AddNewExam(etStandard), 0);
    TMemoryStream bytes;
    document.Save(bytes);
    TFileStream file(FilePath(), fmCreate);
    file.Write(bytes.Memory(), bytes.Size());
}

// The window with the file open, its exam's questions shown in the tree.
struct TWindow {
    TZELDesignerMainForm Form{nullptr};

    TWindow() {
        MakeFile();
        SetMessageBoxAnswerer([](const TMessageBoxRequest&) { return IDYES; });
        Form.resize(1000, 700);
        Form.show();
        QApplication::setActiveWindow(&Form);
    }
    ~TWindow() {
        Form.ExamFile().CloseFile();
        SetMessageBoxAnswerer({});
    }
    void Open() {
        Form.ExamFile().CloseFile();
        Form.ExamFile().OpenFile(FilePath());
        Form.SelectNodes({Exam()}, Exam());
        QApplication::processEvents();
    }
    TTreeNode* Exam() { return Form.ExamFile().ExamTree().FirstTop()->Child(0); }
    // Questions AFirst..ALast selected, AFirst focused, the tree focused.
    void Select(int AFirst, int ALast) {
        std::vector<TTreeNode*> nodes;
        for (int i = AFirst; i <= ALast; ++i)
            nodes.push_back(Exam()->Child(i));
        Form.SelectNodes(nodes, nodes.front());
        Form.ExamTreeView()->setFocus();
        QApplication::processEvents();
    }
    void Run(const char* AAction) {
        Form.Action(QString::fromLatin1(AAction))->trigger();
        QApplication::processEvents();
    }
};

TWindow& Window() {
    static TWindow* window = new TWindow;
    return *window;
}

// Each iteration opens the file, lets APrepare select (untimed), times
// ARun and asks AHeld whether the tree shows the result.
template <typename TPrepare, typename TRun, typename THeld>
void Measure(benchmark::State& AState, TPrepare APrepare, TRun ARun, THeld AHeld) {
    TWindow& window = Window();
    for (auto _ : AState) {
        AState.PauseTiming();
        window.Open();
        APrepare(window);
        AState.ResumeTiming();
        ARun(window);
        if (!AHeld(window))
            AState.SkipWithError("the tree does not show the result");
    }
}

void SelectAll(TWindow& AWindow) { AWindow.Select(0, kQuestions - 1); }

void BM_DeleteAll(benchmark::State& AState) {
    Measure(AState, SelectAll, [](TWindow& AWindow) { AWindow.Run("acEditDelete"); },
            [](TWindow& AWindow) { return AWindow.Exam()->ChildCount() == 0; });
}

void BM_CutAll(benchmark::State& AState) {
    Measure(AState, SelectAll, [](TWindow& AWindow) { AWindow.Run("acEditCut"); },
            [](TWindow& AWindow) { return AWindow.Exam()->ChildCount() == 0; });
}

void BM_PasteAfterAll(benchmark::State& AState) {
    Measure(
        AState,
        [](TWindow& AWindow) {
            SelectAll(AWindow);
            AWindow.Run("acEditCopy");
            AWindow.Select(kQuestions - 1, kQuestions - 1);
        },
        [](TWindow& AWindow) { AWindow.Run("acEditPaste"); },
        [](TWindow& AWindow) { return AWindow.Exam()->ChildCount() == 2 * kQuestions; });
}

void BM_MoveDownAllButLast(benchmark::State& AState) {
    Measure(
        AState, [](TWindow& AWindow) { AWindow.Select(0, kQuestions - 2); },
        [](TWindow& AWindow) { AWindow.Run("acExamMoveDown"); },
        [](TWindow& AWindow) { return !AWindow.Exam()->Child(0)->Selected() && AWindow.Exam()->Child(1)->Selected(); });
}

void BM_MoveToOtherExam(benchmark::State& AState) {
    auto other = [](TWindow& AWindow) { return AWindow.Form.ExamFile().ExamTree().FirstTop()->Child(1); };
    Measure(
        AState, SelectAll,
        [&other](TWindow& AWindow) {
            // What the Move To dialog's OK runs.
            AWindow.Form.Operations().MoveSelectionToNewParent(other(AWindow), TAttachMode::amAddChildLast);
            QApplication::processEvents();
        },
        [&other](TWindow& AWindow) {
            return AWindow.Exam()->ChildCount() == 0 && other(AWindow)->ChildCount() == kQuestions + 1;
        });
}

// The floors: a plain tree view over a Qt model, the rows under one parent
// all selected, changed in one call.
struct TFloor {
    QStandardItemModel Model;
    QTreeView View;
    QStandardItem* Parent = nullptr;

    TFloor() {
        View.setModel(&Model);
        View.setSelectionMode(QAbstractItemView::ExtendedSelection);
        View.resize(300, 700);
        View.show();
    }
    void Fill(int ACount) {
        Model.clear();
        Parent = new QStandardItem(QStringLiteral("Exam A"));
        QList<QStandardItem*> rows;
        for (int i = 0; i < ACount; ++i)
            rows << new QStandardItem(QStringLiteral("Question %1").arg(i + 1));
        Parent->appendRows(rows);
        Model.appendRow(Parent);
        View.expandAll();
        QApplication::processEvents();
    }
    void SelectRows(int AFirst, int ALast) {
        View.selectionModel()->select(QItemSelection(Model.index(AFirst, 0, Parent->index()),
                                                     Model.index(ALast, 0, Parent->index())),
                                      QItemSelectionModel::ClearAndSelect);
        View.setCurrentIndex(Model.index(AFirst, 0, Parent->index()));
    }
};

TFloor& Floor() {
    static TFloor* floor = new TFloor;
    return *floor;
}

void BM_FloorRemoveRows(benchmark::State& AState) {
    TFloor& floor = Floor();
    for (auto _ : AState) {
        AState.PauseTiming();
        floor.Fill(kQuestions);
        floor.SelectRows(0, kQuestions - 1);
        AState.ResumeTiming();
        floor.Parent->removeRows(0, kQuestions);
        QApplication::processEvents();
    }
}

void BM_FloorAppendRows(benchmark::State& AState) {
    TFloor& floor = Floor();
    for (auto _ : AState) {
        AState.PauseTiming();
        floor.Fill(kQuestions);
        floor.SelectRows(kQuestions - 1, kQuestions - 1);
        AState.ResumeTiming();
        QList<QStandardItem*> rows;
        for (int i = 0; i < kQuestions; ++i)
            rows << new QStandardItem(QStringLiteral("Question %1").arg(kQuestions + i + 1));
        floor.Parent->appendRows(rows);
        floor.SelectRows(kQuestions, 2 * kQuestions - 1);
        QApplication::processEvents();
    }
}

// Rows to another parent: QStandardItemModel moves none, so they go out of
// one parent in one call and into the other in one call.
void BM_FloorRowsToOtherParent(benchmark::State& AState) {
    TFloor& floor = Floor();
    for (auto _ : AState) {
        AState.PauseTiming();
        floor.Fill(kQuestions);
        auto* other = new QStandardItem(QStringLiteral("Exam B"));
        floor.Model.appendRow(other);
        floor.SelectRows(0, kQuestions - 1);
        QApplication::processEvents();
        AState.ResumeTiming();
        QList<QStandardItem*> rows;
        for (int i = 0; i < kQuestions; ++i)
            rows << new QStandardItem(floor.Parent->child(i)->text());
        floor.Parent->removeRows(0, kQuestions);
        other->appendRows(rows);
        floor.View.expand(other->index());
        QApplication::processEvents();
    }
}

// Every row but the last one step down leaves the last row on top: the
// plain view reaches that order with the fewest changes, the row taken out
// and put back first, the selection kept.
void BM_FloorMoveRows(benchmark::State& AState) {
    TFloor& floor = Floor();
    for (auto _ : AState) {
        AState.PauseTiming();
        floor.Fill(kQuestions);
        floor.SelectRows(0, kQuestions - 2);
        AState.ResumeTiming();
        floor.Parent->insertRow(0, floor.Parent->takeRow(kQuestions - 1));
        QApplication::processEvents();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using TBench = void (*)(benchmark::State&);
    const std::pair<const char*, TBench> benches[] = {
        {"BM_DeleteAll", BM_DeleteAll},
        {"BM_CutAll", BM_CutAll},
        {"BM_PasteAfterAll", BM_PasteAfterAll},
        {"BM_MoveDownAllButLast", BM_MoveDownAllButLast},
        {"BM_MoveToOtherExam", BM_MoveToOtherExam},
        {"BM_FloorRemoveRows", BM_FloorRemoveRows},
        {"BM_FloorAppendRows", BM_FloorAppendRows},
        {"BM_FloorMoveRows", BM_FloorMoveRows},
        {"BM_FloorRowsToOtherParent", BM_FloorRowsToOtherParent}};
    for (const auto& [name, function] : benches)
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Delete 9,999 selected questions / remove the rows in one call", "BM_DeleteAll",
                        "BM_FloorRemoveRows");
    reporter.PrintRatio("Cut 9,999 selected questions / remove the rows in one call", "BM_CutAll",
                        "BM_FloorRemoveRows");
    reporter.PrintRatio("Paste 9,999 questions after 9,999 / append the rows in one call", "BM_PasteAfterAll",
                        "BM_FloorAppendRows");
    reporter.PrintRatio("Move Down 9,998 selected questions / the same order by one row taken and put back", "BM_MoveDownAllButLast",
                        "BM_FloorMoveRows");
    reporter.PrintRatio("Move To another exam, 9,999 selected questions / rows out of one parent and into another",
                        "BM_MoveToOtherExam", "BM_FloorRowsToOtherParent");
    for (const char* name :
         {"BM_DeleteAll", "BM_CutAll", "BM_PasteAfterAll", "BM_MoveDownAllButLast", "BM_MoveToOtherExam"})
        if (const double time = reporter.TimeOf(name); time >= 0)
            std::printf("%s: %.3f s (goal: within 2 s)\n", name, time);
    benchmark::Shutdown();
    delete &Window();
    return 0;
}
