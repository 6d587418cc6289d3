// The exam window's review list refilled for an exam of many questions:
// Review Marked, then Review All (the list rebuilt twice, its columns fitted
// to the answers), and Review All alone, at 1,000 and 8,000 questions.
// The floor does the same work the plain way: a QTreeWidget of the same
// window size filled with the marked rows, then with every row (number,
// answer, mark), its number and answer columns fitted to their contents.
// Growth: the time at 8,000 questions over the time at 1,000.

#include "BenchRatio.h"
#include "ExamWindowBench.h"

#include <QApplication>
#include <QHeaderView>
#include <QTimer>
#include <QTreeWidget>

#include <map>
#include <memory>

#include "model/ExamEncryption.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "platform/richtext/RichDocument.h"
#include "player/ExamFormUnit.h"
#include "session/QuestionTableItem.h"
#include "session/ZELManagerOptions.h"

using namespace zel;
using zel::bench::AppendBlock;

namespace {

// Index order matters: the growth line divides the time at kSizes[1] by the time at kSizes[0].
const int kSizes[] = {1000, 8000};

// One paragraph per block.
QByteArray Block(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0);
    return document.SaveToBytes();
}

// A file of ACount single-choice questions.
QByteArray ExamFile(int ACount) {
    // A key block of KeyBlockSize is made only when the current one has another size, so later
    // calls reuse it.
    if (CurrentKeyBlock().Size() != KeyBlockSize)
        MakeKeyBlock(CurrentKeyBlock());
    TZELExamDocument doc;
    doc.FileProperties().ExamTitle = QStringLiteral("Bench");
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    for (int q = 0; q < ACount; ++q) {
        auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(doc.ExamCollection().AddNewQuestion(exam, 0));
        choice->FormatVersion = 63;
        // The data is cleared because AppendBlock adds to the end. Six blocks follow: the
        // question, four choices, and "Because.".
        choice->QuestionData().Clear();
        choice->ChoiceCount = 4;
        AppendBlock(*choice, choice->QuestionData(), Block(QStringLiteral("Question %1").arg(q + 1)));
        for (const char* text : {"Static routes", "Link state", "Distance vector", "Policy routing"})
            AppendBlock(*choice, choice->QuestionData(), Block(QString::fromLatin1(text)));
        AppendBlock(*choice, choice->QuestionData(), Block(QStringLiteral("Because.")));
        choice->CorrectAnswerData().SetBytes("A");
    }
    TMemoryStream file;
    doc.Save(file);
    return file.Bytes();
}

// What a row shows: every third question answered, every tenth marked.
QString Answer(int AQuestion) {
    // Only multiples of 3 get an answer, cycling through the three strings: 0 gives "A", 3 gives
    // "B, D", 6 gives "C", 9 gives "A" again. Marked picks multiples of 10, so 1,000 questions
    // have 100 marked rows.
    static const QString answers[] = {QStringLiteral("A"), QStringLiteral("B, D"), QStringLiteral("C")};
    return AQuestion % 3 == 0 ? answers[(AQuestion / 3) % 3] : QString();
}
bool Marked(int AQuestion) { return AQuestion % 10 == 0; }

struct TWindow : bench::TOpenExamWindow {
    // Rows are set through the table's order index; an index with no item is skipped. Ending with
    // Review All and handled events means every timed pass starts from a full list.
    explicit TWindow(int ACount) : TOpenExamWindow(ExamFile(ACount)) {
        TQuestionTableItemCollection& table = Form.Core().QuestionTable();
        for (int i = 0; i < table.Count(); ++i)
            if (TQuestionTableItem* item = table.GetQuestionTableUsingOrder(i)) {
                item->ReviewString = Answer(i);
                item->Marked = Marked(i);
            }
        Form.ReviewAll();
        QApplication::processEvents();
    }
};

// The floor's list: a tree widget of the exam window's size.
struct TPlainList {
    // 260 x 700 pixels, with three columns, no root decoration and uniform row heights.
    QTreeWidget List;
    int Count;

    // Filled with every row and left with events handled, matching the state TWindow leaves its
    // list in.
    explicit TPlainList(int ACount) : Count(ACount) {
        List.setColumnCount(3);
        List.setHeaderLabels({QStringLiteral("Num"), QStringLiteral("Answer"), QStringLiteral("Marked")});
        List.setRootIsDecorated(false);
        List.setUniformRowHeights(true);
        List.resize(260, 700);
        List.show();
        Fill(false);
        QApplication::processEvents();
    }

    // clear() removes the previous rows first. Rows are gathered, then added in one call. Numbers
    // count the rows shown, so the marked list reads 1 to 100 at 1,000 questions rather than the
    // question numbers. Only the number and answer columns are fitted.
    void Fill(bool AMarkedOnly) {
        List.clear();
        QList<QTreeWidgetItem*> rows;
        int place = 0;
        for (int i = 0; i < Count; ++i) {
            if (AMarkedOnly && !Marked(i))
                continue;
            rows << new QTreeWidgetItem(
                {QString::number(++place), Answer(i), Marked(i) ? QStringLiteral("1") : QString()});
        }
        List.addTopLevelItems(rows);
        List.resizeColumnToContents(0);
        List.resizeColumnToContents(1);
        List.setCurrentItem(List.topLevelItem(0));
    }
};

// Windows keyed by question count are made in main's setup before any bench runs; each bench looks
// up its own.
std::map<int, std::unique_ptr<TWindow>>& Windows() {
    static std::map<int, std::unique_ptr<TWindow>> windows;
    return windows;
}

// Plain lists are keyed the same way as the windows.
std::map<int, std::unique_ptr<TPlainList>>& PlainLists() {
    static std::map<int, std::unique_ptr<TPlainList>> lists;
    return lists;
}

// Each pass rebuilds the list twice, first with the marked rows and then with all of them. Events
// are handled so the refill is fully done within the pass.
void BM_ReviewAllAfterMarked(benchmark::State& AState, int ACount) {
    TWindow& window = *Windows()[ACount];
    for (auto _ : AState) {
        window.Form.ReviewMarked();
        window.Form.ReviewAll();
        QApplication::processEvents();
    }
}

void BM_ReviewAll(benchmark::State& AState, int ACount) {
    TWindow& window = *Windows()[ACount];
    for (auto _ : AState) {
        window.Form.ReviewAll();
        QApplication::processEvents();
    }
}

// The floor does both fills per pass, matching BM_ReviewAllAfterMarked. Both ratios divide by it,
// including Review All alone.
void BM_PlainMarkedThenAll(benchmark::State& AState, int ACount) {
    TPlainList& list = *PlainLists()[ACount];
    for (auto _ : AState) {
        list.Fill(true);
        list.Fill(false);
        QApplication::processEvents();
    }
}

// For example, Name("BM_ReviewAll", 8000) gives "BM_ReviewAll_8000". Registration and reporting
// both use it, so the names match.
std::string Name(const char* AName, int ACount) { return std::string(AName) + "_" + std::to_string(ACount); }

}  // namespace

int main(int argc, char** argv) {
    return zel::bench::RunBenchProgram<QApplication>(
        argc, argv,
        [] {
            // Windows and lists are built here, once per size, before the benches are registered
            // and run.
            for (const int count : kSizes) {
                Windows()[count] = std::make_unique<TWindow>(count);
                PlainLists()[count] = std::make_unique<TPlainList>(count);
                benchmark::RegisterBenchmark(Name("BM_ReviewAllAfterMarked", count).c_str(), BM_ReviewAllAfterMarked,
                                             count)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(Name("BM_ReviewAll", count).c_str(), BM_ReviewAll, count)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(Name("BM_PlainMarkedThenAll", count).c_str(), BM_PlainMarkedThenAll,
                                             count)
                    ->Unit(benchmark::kMillisecond);
            }
        },
        [](const zel::bench::TRatioReporter& AReporter) {
            for (const int count : kSizes) {
                const std::string label =
                    "Review Marked then Review All, " + std::to_string(count) + " questions / plain tree widget";
                AReporter.PrintCpuRatio(label.c_str(), Name("BM_ReviewAllAfterMarked", count),
                                        Name("BM_PlainMarkedThenAll", count));
                const std::string alone = "Review All alone, " + std::to_string(count) +
                                          " questions / plain tree widget (marked then all)";
                AReporter.PrintCpuRatio(alone.c_str(), Name("BM_ReviewAll", count),
                                        Name("BM_PlainMarkedThenAll", count));
            }
            for (const char* name : {"BM_ReviewAllAfterMarked", "BM_ReviewAll", "BM_PlainMarkedThenAll"}) {
                // TimeOf is read for both sizes, and the ratio is printed only when both are above
                // zero. For example, 40 ms and 360 ms give 9.00.
                const double small = AReporter.TimeOf(Name(name, kSizes[0]));
                const double large = AReporter.TimeOf(Name(name, kSizes[1]));
                if (small > 0 && large > 0)
                    std::printf("%s: %d questions / %d questions = %.2f (time; 8 times the rows)\n", name, kSizes[1],
                                kSizes[0], large / small);
            }
            // The windows go before the application does.
            Windows().clear();
            // The plain lists are widgets as well, so they are destroyed here along with the
            // windows.
            PlainLists().clear();
        });
}
