// The exam window: switching to the next question (store the answer in
// front, read the next question from the file, load it into its view and
// lay it out) per question kind, against the view's own load and layout of
// the same question read once; and 1,000 ticks of the countdown, which
// change the timer text only, against setting the same texts on a label.

#include "BenchRatio.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <memory>

#include "model/ExamEncryption.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "model/ZELReader.h"
#include "model/ZELStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "player/ExamFormLayout.h"
#include "player/ExamFormUnit.h"
#include "player/ZELManagerFrameCollection.h"
#include "session/ZELManagerOptions.h"
#include "views/ViewFrameUnit.h"

using namespace zel;

namespace {

constexpr int kQuestions = 8;

const QString kSentence = QStringLiteral(
    "A branch office reaches the main site over a protected link, and the routing tables of every router stay "
    "small enough to be read at a glance by the staff on duty. ");

QByteArray Block(const QString& AText) {
    TRichDocument document;
    for (int i = 0; i < 3; ++i)
        document.AddText(QStringLiteral("%1. ").arg(i + 1) + AText + kSentence + kSentence, 0, 0);
    return document.SaveToBytes();
}

void AppendBlock(const TQuestion& AQuestion, TMemoryStream& ADest, const QByteArray& AContent) {
    ADest.Seek(0, TSeekOrigin::soEnd);
    TMemoryStream block(AContent);
    AQuestion.WriteDataBlock(block, ADest);
    ADest.SetPosition(0);
}

// A file of kQuestions questions of one kind: multiple choice (0) or fill
// in the blank (8).
QByteArray ExamFile(quint8 AType) {
    if (CurrentKeyBlock().Size() != KeyBlockSize)
        MakeKeyBlock(CurrentKeyBlock());
    TZELExamDocument doc;
    doc.FileProperties().ExamTitle = QStringLiteral("Bench");
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    for (int q = 0; q < kQuestions; ++q) {
        TQuestion* question = doc.ExamCollection().AddNewQuestion(exam, AType);
        question->FormatVersion = 63;
        question->QuestionData().Clear();
        if (auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(question)) {
            choice->ChoiceCount = 4;
            AppendBlock(*question, question->QuestionData(), Block(QStringLiteral("Question %1. ").arg(q + 1)));
            for (const char* text : {"Static routes", "Link state", "Distance vector", "Policy routing"})
                AppendBlock(*question, question->QuestionData(), Block(QLatin1String(text)));
            AppendBlock(*question, question->QuestionData(), Block(QStringLiteral("Because. ")));
            question->CorrectAnswerData().SetBytes("A");
        } else if (auto* blank = dynamic_cast<TFillInTheBlankQuestion*>(question)) {
            blank->CorrectAnswerCount = 1;
            AppendBlock(*question, question->QuestionData(), Block(QStringLiteral("Question %1. ").arg(q + 1)));
            AppendBlock(*question, question->QuestionData(), Block(QStringLiteral("Because. ")));
            question->CorrectAnswerData().Clear();
            WriteScrambledString(QStringLiteral("Paris"), question->CorrectAnswerData());
        }
    }
    TMemoryStream file;
    doc.Save(file);
    return file.Bytes();
}

struct TWindow {
    QByteArray File;
    TMemoryStream FileStream;
    TManagerOptions Options{nullptr};
    TExamForm Form;

    explicit TWindow(quint8 AType) : File(ExamFile(AType)), FileStream(File) {
        Options.RandomQuestions = false;
        Options.RandomChoices = false;
        Options.EnablePreviousAndReviewButtons = true;
        Form.ManagerOptionsLink = &Options;
        TZELExamLaunchOptions launch;
        launch.CandidateName = QStringLiteral("Bench");
        launch.TimerOn = true;
        launch.TimeLimitMin = 999;
        if (!Form.LoadExamFileFromCommandLine(QString(), launch, {}, &FileStream))
            std::abort();
        Form.resize(1280, 800);
        Form.show();
        Form.Timer()->stop();
        QApplication::processEvents();
    }
};

QSizeF LaidOut(TViewFrame& AFrame) { return AFrame.QuestionRichView()->document()->documentLayout()->documentSize(); }

const quint8 kTypes[] = {0, 8};
const char* const kNames[] = {"MultipleChoice", "FillInTheBlank"};

void BM_Switch(benchmark::State& AState, int AKind) {
    TWindow window(kTypes[AKind]);
    int place = 0;
    for (auto _ : AState) {
        place = (place + 1) % kQuestions;
        window.Form.GoToItem(place, true);
        benchmark::DoNotOptimize(LaidOut(*window.Form.VisibleFrame()));
    }
}

// The floor: the view of the same kind loads a question read once and lays
// it out.
void BM_ViewLoad(benchmark::State& AState, int AKind) {
    TWindow window(kTypes[AKind]);
    TViewFrame* frame = window.Form.VisibleFrame();
    std::unique_ptr<TQuestion> question =
        window.Form.Core().Reader()->GetQuestion(window.Form.PlaceItem(1)->StreamPos);
    for (auto _ : AState) {
        frame->LoadObject(question.get(), QStringLiteral("(without section)"), nullptr, true, false);
        benchmark::DoNotOptimize(LaidOut(*frame));
    }
}

void BM_TimerTicks(benchmark::State& AState) {
    TWindow window(0);
    for (auto _ : AState) {
        for (int i = 0; i < 1000; ++i)
            window.Form.TimerTick();
        QApplication::processEvents();
        window.Form.Core().ElapsedTimeSec = 0;
    }
}

// The floor: the same thousand texts set on a label of the same font.
void BM_LabelTexts(benchmark::State& AState) {
    QLabel label;
    label.resize(120, 30);
    label.show();
    int seconds = 999 * 60;
    for (auto _ : AState) {
        for (int i = 0; i < 1000; ++i)
            label.setText(ExamTimerText(--seconds));
        QApplication::processEvents();
        seconds = 999 * 60;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int kind = 0; kind < 2; ++kind) {
        benchmark::RegisterBenchmark((std::string("BM_Switch") + kNames[kind]).c_str(), BM_Switch, kind)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_ViewLoad") + kNames[kind]).c_str(), BM_ViewLoad, kind)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_TimerTicks", BM_TimerTicks)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LabelTexts", BM_LabelTexts)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : kNames) {
        reporter.PrintRatio((std::string("Question switch ") + name + " / view load and layout").c_str(),
                            std::string("BM_Switch") + name, std::string("BM_ViewLoad") + name);
        const double seconds = reporter.TimeOf(std::string("BM_Switch") + name);
        if (seconds > 0)
            std::printf("Question switch %s: %.2f ms (one 60 Hz frame is 16.7 ms)\n", name, seconds * 1000);
    }
    reporter.PrintRatio("1,000 timer ticks / 1,000 label texts", "BM_TimerTicks", "BM_LabelTexts");
    benchmark::Shutdown();
    return 0;
}
