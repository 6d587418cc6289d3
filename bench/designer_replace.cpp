// Replace All through the designer's main window (the Replace dialog, the
// tree, the pages) on exams of N and 10N questions that each hold the text
// twice, against the same replacements done the plain way: each question's
// text shown in one QTextEdit, found with QTextEdit::find and replaced
// through its cursor. The growth from N to 10N is printed too.
// Then an exam as authors write them, of 999 and 9,999 questions of mixed
// kinds (single and multiple answer with four choices, some with a case
// study, blanks with two answers, hot areas), each text a sentence or two
// with a bold run: once with the text in every question (in its question
// text, one choice or answer, and its explanation), once in every 50th
// question's explanation only. Its floor takes the same texts as plain
// strings: each one that holds the text (QString::contains) is shown in the
// QTextEdit and replaced there, the others are only searched.
// Also the window's command update (run on every idle pass) with 600 and
// 6,000 questions selected, against setting the same actions' states.

#include "BenchRatio.h"

#include "designer/DesignerDialogs.h"
#include "designer/ExamTreeView.h"
#include "designer/MainFormUnit.h"
#include "designer/document/ZELExamFile.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/FillInTheBlankKind.h"
#include "model/MultipleChoiceKind.h"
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

#include <functional>
#include <map>

namespace {

using namespace zel;

// N and 10N for the plain Replace All and its floor. Each question built from TextOf holds "cat"
// twice, so the expected counts are 2 * count: 600 and 6,000 replacements.
constexpr int kSmall = 300;
constexpr int kLarge = 3000;

// Each text holds "cat" exactly twice, e.g. index 7 gives "the cat 7 and the cat". BM_ReplaceAll
// and BM_FloorReplaceInTextEdit both check for 2 * count replacements on that basis.
QString TextOf(int AIndex) { return QStringLiteral("the cat %1 and the cat").arg(AIndex); }

// A function-local static, so it is created on first use and kept for the whole run. The paths
// cached by FileOf and MixedFileOf therefore stay valid for every benchmark.
QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// Turns a plain string into a one-block rich document in its saved byte form. The builders below
// put these bytes into the model as question text, explanation, choice or case study.
QByteArray Block(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0);
    return document.SaveToBytes();
}

// The document is serialised to memory first, then the whole buffer goes to APath in one Write
// call.
void SaveExam(TZELExamDocument& ADocument, const QString& APath) {
    TMemoryStream bytes;
    ADocument.Save(bytes);
    TFileStream file(APath, fmCreate);
    file.Write(bytes.Memory(), bytes.Size());
}

// One exam of ACount fill-in-the-blank questions, written once by the model.
QString FileOf(int ACount) {
    // Cache keyed by count. Main builds each file before any benchmark runs, and every later call
    // (one per iteration) returns the same path without writing again.
    static std::map<int, QString> made;
    if (auto found = made.find(ACount); found != made.end())
        return found->second;
    // E.g. a count of 300 gives "replace300.zel" inside the shared temporary folder.
    const QString path = Folder().filePath(QStringLiteral("replace%1.zel").arg(ACount));
    TZELExamDocument document;
    TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
    for (int i = 0; i < ACount; ++i) {
        TQuestion* question = document.ExamCollection().AddNewQuestion(exam, 8);
        TMemoryStream text(Block(TextOf(i)));
        TMemoryStream explanation(Block(QStringLiteral("Why")));
        question->InsertQuestionTextAndExplanation(text, explanation);
    }
    SaveExam(document, path);
    made[ACount] = path;
    return path;
}

// ---- an exam as authors write them ----

constexpr int kMixedSmall = 999;
// The mixed exam's N and 10N, used by BM_ReplaceAllMixed and its floor.
constexpr int kMixedLarge = 9999;

// The value travels as the benchmark's second argument and into file names as 0 or 1. mAll puts a
// match in every question; mEvery50th puts one only in the explanations of indices divisible by
// 50.
enum TMatches { mAll, mEvery50th };

// The texts of question AIndex, in the order its page shows them, as plain
// strings; the kind by the index.
struct TMixedQuestion {
    // The kind number given to AddNewQuestion, taken from kTypes by index.
    quint8 Type = 0;
    bool CaseStudy = false;
    QString QuestionText;  // "Question n: ..." with its middle in bold
    QString CaseStudyText;
    QStringList Choices;
    QStringList Answers;
    QString Explanation;
};

// One long sentence with the index inside it, so texts differ per question. Neither it nor any
// fixed choice, answer, case study or explanation text contains "cat", so the only matches are the
// ones added on purpose.
QString Filler(int AIndex) {
    return QStringLiteral("Which statement about the network design of branch %1 is true when the administrator "
                          "must keep every office reachable over two independent links and the routing "
                          "protocol has to converge within five seconds?")
        .arg(AIndex);
}

TMixedQuestion MixedQuestion(int AIndex, TMatches AMatches) {
    // Kinds cycle with the index: index 6 gives 1, index 7 gives 9.
    static const quint8 kTypes[] = {0, 8, 1, 9};
    TMixedQuestion q;
    q.Type = kTypes[AIndex % 4];
    const bool all = AMatches == mAll;
    // Empty under mEvery50th, so question text, choice and answer then hold no match.
    const QString cat = all ? QStringLiteral(" the cat") : QString();
    q.QuestionText = QStringLiteral("Question %1: ").arg(AIndex) + Filler(AIndex) + cat;
    // The explanation gains " A cat sees it." under mAll, or when the index is a multiple of 50.
    // For example, index 100 gets it under mEvery50th and index 101 does not.
    q.Explanation = QStringLiteral("The links are independent, so one of them stays up; the protocol converges "
                                   "in time.") +
                    ((all || AIndex % 50 == 0) ? QStringLiteral(" A cat sees it.") : QString());
    if (q.Type == 0 || q.Type == 1) {
        // Kind 0 sits at indices divisible by 4 and kind 1 at indices equal to 2 mod 4. So only
        // kind-0 questions ever get a case study: every other one, at indices 0, 8, 16 and so on.
        q.CaseStudy = AIndex % 8 == 0;
        if (q.CaseStudy)
            q.CaseStudyText = QStringLiteral("The company runs twelve offices in three regions.");
        // Four choices, with the match only in the second one.
        q.Choices = {QStringLiteral("Static routes on every router."),
                     QStringLiteral("A dynamic protocol with tuned timers.") + cat,
                     QStringLiteral("One link per office."), QStringLiteral("None of the above.")};
    } else if (q.Type == 8) {
        // Kind 8 gets two answers, the second holding the match. Any other kind that is not 0 or 1
        // gets neither choices nor answers, so its texts are only the question text and the
        // explanation.
        q.Answers = {QStringLiteral("tuned timers"), QStringLiteral("timers") + cat};
    }
    return q;
}

// Both the floor and ExpectedReplacements walk this list, so they see exactly the texts the exam
// file was built from.
QStringList PlainTexts(const TMixedQuestion& AQuestion) {
    QStringList texts = {AQuestion.QuestionText};
    if (AQuestion.CaseStudy)
        texts << AQuestion.CaseStudyText;
    texts << AQuestion.Choices << AQuestion.Answers << AQuestion.Explanation;
    return texts;
}

// Under mAll, a cycle of four kinds yields 3+3+3+2 = 11 matches. For 999 questions that is 249
// cycles plus indices 996 to 998, giving 2,739 + 9 = 2,748; 9,999 questions give 27,498. Under
// mEvery50th it is one match per multiple of 50: 20 for 999 and 200 for 9,999.
int ExpectedReplacements(int ACount, TMatches AMatches) {
    int count = 0;
    for (int i = 0; i < ACount; ++i)
        for (const QString& text : PlainTexts(MixedQuestion(i, AMatches)))
            count += int(text.count(QStringLiteral("cat"), Qt::CaseInsensitive));
    return count;
}

// The question text with its middle in bold, as one block.
QByteArray QuestionBlock(const QString& AText) {
    TRichDocument document;
    // The text is cut just past the first colon. "Question 12: ..." gives a cut of 12, and
    // characters 12 to 41 form the middle run. The match sits at the end of the long filler, so it
    // always lies in the last run and never spans two runs.
    const int cut = int(AText.indexOf(u':')) + 1;
    const int boldEnd = cut + 30;
    document.AddText(AText.left(cut), 0, 0);
    document.AddText(AText.mid(cut, boldEnd - cut), 1, -1);
    document.AddText(AText.mid(boldEnd), 0, -1);
    return document.SaveToBytes();
}

QString MixedFileOf(int ACount, TMatches AMatches) {
    // Keyed by count and kind of match. For example, (999, mEvery50th) maps to "mixed999-1.zel".
    static std::map<std::pair<int, int>, QString> made;
    const std::pair<int, int> key{ACount, int(AMatches)};
    if (auto found = made.find(key); found != made.end())
        return found->second;
    const QString path = Folder().filePath(QStringLiteral("mixed%1-%2.zel").arg(ACount).arg(int(AMatches)));
    TZELExamDocument document;
    TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
    for (int i = 0; i < ACount; ++i) {
        const TMixedQuestion q = MixedQuestion(i, AMatches);
        TQuestion* question = document.ExamCollection().AddNewQuestion(exam, q.Type);
        // The question's own codec encodes both the multiple-choice data and the blank answers
        // below.
        const TZELCodec& codec = question->DataCodec();
        // For questions the cast accepts, all texts go into one encoded TMultipleChoiceData that
        // replaces the question data. The question's HasCaseStudy and ChoiceCount are set to agree
        // with what that data holds.
        if (auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(question)) {
            TMultipleChoiceData data;
            data.QuestionText = QuestionBlock(q.QuestionText);
            data.HasCaseStudy = q.CaseStudy;
            if (q.CaseStudy)
                data.CaseStudy = Block(q.CaseStudyText);
            for (const QString& text : q.Choices)
                data.Choices.push_back(Block(text));
            data.Explanation = Block(q.Explanation);
            choice->HasCaseStudy = q.CaseStudy;
            choice->ChoiceCount = int(q.Choices.size());
            choice->QuestionData().SetBytes(data.Encode(codec));
            choice->SetCorrectAnswerString(QStringLiteral("B"));
        } else {
            TMemoryStream text(QuestionBlock(q.QuestionText));
            TMemoryStream explanation(Block(q.Explanation));
            question->InsertQuestionTextAndExplanation(text, explanation);
            // Questions the cast accepts as blanks also get their two answers encoded.
            // CorrectAnswerCount is set to match the list.
            if (auto* blank = dynamic_cast<TFillInTheBlankQuestion*>(question)) {
                TFillInTheBlankCorrectAnswer answers;
                answers.Answers = q.Answers;
                blank->CorrectAnswerCount = int(q.Answers.size());
                blank->CorrectAnswerData().SetBytes(answers.Encode(codec));
            }
        }
    }
    SaveExam(document, path);
    made[key] = path;
    return path;
}

struct TWindow {
    TZELDesignerMainForm Form{nullptr};

    TWindow() {
        // Every message box request is answered with IDOK, so no prompt raised during opening,
        // closing or Replace All waits for input.
        SetMessageBoxAnswerer([](const TMessageBoxRequest&) { return IDOK; });
        Form.resize(1000, 700);
        Form.show();
        QApplication::setActiveWindow(&Form);
    }
    ~TWindow() {
        Form.ExamFile().CloseFile();
        SetMessageBoxAnswerer({});
    }
    // The tree's first top node holds the exams; its first child is the exam whose children are
    // the questions.
    TTreeNode* Exam() { return Form.ExamFile().ExamTree().FirstTop()->Child(0); }
    void Open(int ACount) { OpenFile(FileOf(ACount)); }
    // Closing first means each iteration reopens the saved file, so the previous iteration's
    // replacements are gone. The first question is then selected and the tree focused, and pending
    // events are flushed before any timing starts.
    void OpenFile(const QString& APath) {
        Form.ExamFile().CloseFile();
        Form.ExamFile().OpenFile(APath);
        Form.SelectNodes({Exam()->Child(0)}, Exam()->Child(0));
        Form.ExamTreeView()->setFocus();
        QApplication::processEvents();
    }
};

TWindow& Window() {
    // Created on the first call and shared by every benchmark in this file.
    static TWindow* window = new TWindow;
    return *window;
}

// Replace All of "cat" by "dog" over what AOpen opens, from its first
// question.
void RunReplaceAll(benchmark::State& AState, const std::function<void(TWindow&)>& AOpen, int AExpected) {
    TWindow& window = Window();
    for (auto _ : AState) {
        // Opening the file and filling the dialog happen with timing paused. Only
        // ReplaceAllExecute is measured.
        AState.PauseTiming();
        AOpen(window);
        TReplaceDialogForm& dialog = ReplaceDialog(&window.Form);
        dialog.Show();
        dialog.FindTextEdit()->setText(QStringLiteral("cat"));
        dialog.ReplaceTextEdit()->setText(QStringLiteral("dog"));
        // Lets the shown dialog and the text changes settle before the timed call.
        QApplication::processEvents();
        AState.ResumeTiming();
        const int replaced = dialog.ReplaceAllExecute();
        AState.PauseTiming();
        dialog.hide();
        // A mismatch is reported as an error, checked with timing paused.
        if (replaced != AExpected)
            AState.SkipWithError("not every occurrence was replaced");
        AState.ResumeTiming();
    }
}

void BM_ReplaceAllMixed(benchmark::State& AState) {
    // Both arguments come from the Args given in main: count first, then the TMatches value.
    const int count = int(AState.range(0));
    const auto matches = TMatches(AState.range(1));
    const QString path = MixedFileOf(count, matches);
    // The expected count is computed once, before the iteration loop, so it stays out of the timed
    // region.
    RunReplaceAll(AState, [&path](TWindow& AWindow) { AWindow.OpenFile(path); }, ExpectedReplacements(count, matches));
}

// The floor: the same texts as plain strings; each that holds the text is
// shown in one QTextEdit and replaced there, the others only searched.
void BM_FloorMixedInTextEdit(benchmark::State& AState) {
    const int count = int(AState.range(0));
    const auto matches = TMatches(AState.range(1));
    // The plain texts are built once, outside the timed loop.
    std::vector<QStringList> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(PlainTexts(MixedQuestion(i, matches)));
    const int expected = ExpectedReplacements(count, matches);
    QTextEdit edit;
    edit.resize(600, 300);
    edit.show();
    QApplication::processEvents();
    for (auto _ : AState) {
        int replaced = 0;
        for (const QStringList& question : texts)
            for (const QString& text : question) {
                // A text without a match costs only this search, which is the work the header
                // describes as "only searched".
                if (!text.contains(QStringLiteral("cat"), Qt::CaseInsensitive))
                    continue;
                edit.setPlainText(text);
                // Each find selects the next match after the cursor. insertText replaces that
                // selection and leaves the cursor after it, so the loop ends once no match
                // remains. QTextEdit::find is case-insensitive without FindCaseSensitively, which
                // agrees with the case-insensitive count.
                while (edit.find(QStringLiteral("cat"))) {
                    edit.textCursor().insertText(QStringLiteral("dog"));
                    ++replaced;
                }
                // Reading the text back keeps each replacement's result in the measured work.
                benchmark::DoNotOptimize(edit.toPlainText());
            }
        // Pending repaint and layout work is processed inside the timed region.
        QApplication::processEvents();
        if (replaced != expected)
            AState.SkipWithError("not every occurrence was replaced");
    }
}

// E.g. 300 questions must give 600 replacements.
void BM_ReplaceAll(benchmark::State& AState) {
    const int count = int(AState.range(0));
    RunReplaceAll(AState, [count](TWindow& AWindow) { AWindow.Open(count); }, 2 * count);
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
            // The edit is reused, and each question's text replaces the previous one.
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

// Main pre-writes only 300 and 3,000; the 600 and 6,000 files are written here on first Open,
// before the timed loop. Selecting every question also happens before the loop, so only
// UpdateCommandStates is measured.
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
    // Closed after timing, so a later benchmark opens its own file.
    window.Form.ExamFile().CloseFile();
}

// The floor: the window's actions set to the states they already have.
void BM_FloorSetActionStates(benchmark::State& AState) {
    TWindow& window = Window();
    // findChildren collects every QAction owned by the form, recursively. Each one is given back
    // the state it already has.
    const QList<QAction*> actions = window.Form.findChildren<QAction*>();
    for (auto _ : AState)
        for (QAction* action : actions)
            action->setEnabled(action->isEnabled());
}

}  // namespace

int main(int argc, char** argv) {
    // Runs without a display unless a platform was chosen in the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The plain exams are written before any benchmark starts.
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
    // The names become suffixes. For example, mAll with 999 gives "BM_ReplaceAllMixedAll_999"; the
    // ratio section rebuilds the same strings to look results up.
    const std::pair<TMatches, const char*> kinds[] = {{mAll, "All"}, {mEvery50th, "Every50th"}};
    for (const auto& [matches, name] : kinds)
        for (int count : {kMixedSmall, kMixedLarge}) {
            const std::string n = std::string(name) + "_" + std::to_string(count);
            // Written here so no benchmark run includes building the file.
            MixedFileOf(count, matches);
            benchmark::RegisterBenchmark(("BM_ReplaceAllMixed" + n).c_str(), BM_ReplaceAllMixed)
                ->Args({count, int(matches)})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
            benchmark::RegisterBenchmark(("BM_FloorMixedInTextEdit" + n).c_str(), BM_FloorMixedInTextEdit)
                ->Args({count, int(matches)})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    // No iteration count is fixed, so the library chooses how many times to repeat
    // UpdateCommandStates.
    for (int count : {600, 6000})
        benchmark::RegisterBenchmark(("BM_CommandUpdate_" + std::to_string(count)).c_str(), BM_CommandUpdate)
            ->Arg(count)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FloorSetActionStates", BM_FloorSetActionStates)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    // The reporter keeps each run's result by name for the PrintRatio calls after the runs.
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each label pairs a timed run with its floor. The names must match the registered ones
    // exactly.
    for (int count : {kSmall, kLarge}) {
        const std::string n = std::to_string(count);
        reporter.PrintRatio(("Replace All over " + n + " questions / the same replacements in a QTextEdit").c_str(),
                            "BM_ReplaceAll_" + n, "BM_FloorReplaceInTextEdit_" + n);
    }
    // The larger run over the smaller one: 3,000 over 300 questions.
    reporter.PrintRatio("Replace All growth, 10N / N (linear: about 10)", "BM_ReplaceAll_" + std::to_string(kLarge),
                        "BM_ReplaceAll_" + std::to_string(kSmall));
    for (const auto& [matches, name] : kinds) {
        for (int count : {kMixedSmall, kMixedLarge}) {
            const std::string n = std::string(name) + "_" + std::to_string(count);
            const std::string label = "Replace All over a mixed exam of " + std::to_string(count) + " questions, " +
                                      (matches == mAll ? "every question matching" : "every 50th matching") +
                                      " / the same texts replaced in a QTextEdit";
            reporter.PrintRatio(label.c_str(), "BM_ReplaceAllMixed" + n, "BM_FloorMixedInTextEdit" + n);
        }
        const std::string label = std::string("Replace All over a mixed exam, ") +
                                  (matches == mAll ? "every question matching" : "every 50th matching") +
                                  ", growth 9,999 / 999 (linear: about 10)";
        // The 9,999-question run over the 999-question run, for the same kind of match.
        reporter.PrintRatio(label.c_str(), "BM_ReplaceAllMixed" + std::string(name) + "_" + std::to_string(kMixedLarge),
                            "BM_ReplaceAllMixed" + std::string(name) + "_" + std::to_string(kMixedSmall));
    }
    // Both command update sizes are set against the same floor, which does not depend on the
    // selection.
    reporter.PrintRatio("Command update, 600 questions selected / setting the actions' states", "BM_CommandUpdate_600",
                        "BM_FloorSetActionStates");
    reporter.PrintRatio("Command update, 6,000 questions selected / setting the actions' states",
                        "BM_CommandUpdate_6000", "BM_FloorSetActionStates");
    reporter.PrintRatio("Command update growth, 6,000 / 600 selected", "BM_CommandUpdate_6000", "BM_CommandUpdate_600");
    benchmark::Shutdown();
    return 0;
}
