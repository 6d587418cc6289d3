// The exam window: switching to the next question (store the answer in
// front, read the next question from the file, load it into its view and
// lay it out) per question kind (every kind a view shows), against the view's own load and layout of
// the same question read once, run apart and alternating in one run; and 1,000 ticks of the countdown, which
// change the timer text only, against setting the same texts on a label.

#include "BenchRatio.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <ctime>
#include <iterator>
#include <memory>

#include "model/BuildListAndReorderKind.h"
#include "model/CreateATreeKind.h"
#include "model/DropAndConnectKind.h"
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

QByteArray Ints(std::initializer_list<qint32> AValues) {
    TMemoryStream stream;
    for (qint32 value : AValues)
        WriteStreamInteger(value, stream);
    return stream.Bytes();
}

QByteArray Picture() {
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < 6; ++i)
        painter.fillRect(20 + i * 75, 20, 60, 40, QColor::fromHsv(i * 50, 200, 220));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The question text and explanation of the kinds that keep them in a text
// stream.
void AddTexts(TTextStreamQuestion& AQuestion, int ANumber) {
    AQuestion.QuestionTextStream().Clear();
    AppendBlock(AQuestion, AQuestion.QuestionTextStream(), Block(QStringLiteral("Question %1. ").arg(ANumber)));
    AppendBlock(AQuestion, AQuestion.QuestionTextStream(), Block(QStringLiteral("Because. ")));
}

// Fills a question of the kind: choices, blank, places, a target, areas,
// a tree, a list or boxes to connect.
void FillQuestion(TQuestion* AQuestion, int ANumber) {
    const quint8 type = AQuestion->QuestionKindType();
    AQuestion->FormatVersion = 63;
    AQuestion->QuestionData().Clear();
    AQuestion->CorrectAnswerData().Clear();
    if (auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(AQuestion)) {
        choice->ChoiceCount = 4;
        AppendBlock(*choice, choice->QuestionData(), Block(QStringLiteral("Question %1. ").arg(ANumber)));
        for (const char* text : {"Static routes", "Link state", "Distance vector", "Policy routing"})
            AppendBlock(*choice, choice->QuestionData(), Block(QLatin1String(text)));
        AppendBlock(*choice, choice->QuestionData(), Block(QStringLiteral("Because. ")));
        choice->CorrectAnswerData().SetBytes("A");
    } else if (auto* blank = dynamic_cast<TFillInTheBlankQuestion*>(AQuestion)) {
        blank->CorrectAnswerCount = 1;
        AppendBlock(*blank, blank->QuestionData(), Block(QStringLiteral("Question %1. ").arg(ANumber)));
        AppendBlock(*blank, blank->QuestionData(), Block(QStringLiteral("Because. ")));
        WriteScrambledString(QStringLiteral("Paris"), blank->CorrectAnswerData());
    } else if (auto* image = dynamic_cast<TImageQuestion*>(AQuestion)) {
        AddTexts(*image, ANumber);
        image->BackgroundImage().SetBytes(Picture());
        image->ImageType = 3;
        if (type == qtSelectAndPlace) {
            // Six sources along the top, six places below.
            TMemoryStream data;
            WriteStreamInteger(12, data);
            for (int i = 0; i < 12; ++i) {
                const int left = 20 + (i % 6) * 75;
                const int top = i < 6 ? 20 : 200;
                WriteStreamByte(i < 6 ? 1 : 2, data);
                for (qint32 v : {0, left, top, left + 60, top + 40})
                    WriteStreamInteger(v, data);
            }
            image->QuestionData().SetBytes(data.Bytes());
            image->CorrectAnswerData().SetBytes(Ints({12, -1, -1, -1, -1, -1, -1, 0, 1, 2, 3, 4, 5}));
        } else if (type == qtPointAndShoot) {
            image->CorrectAnswerData().SetBytes(Ints({20, 20, 80, 60}));
        } else {
            TMemoryStream data;
            WriteStreamInteger(6, data);
            for (int i = 0; i < 6; ++i)
                for (qint32 v : {20 + i * 75, 20, 80 + i * 75, 60})
                    WriteStreamInteger(v, data);
            image->QuestionData().SetBytes(data.Bytes());
            image->CorrectAnswerData().SetBytes(Ints({6}) + QByteArray("\x01\x01\x01\x00\x00\x00", 6));
        }
    } else if (auto* tree = dynamic_cast<TTreeQuestion*>(AQuestion)) {
        AddTexts(*tree, ANumber);
        tree->SourceTitle = QStringLiteral("Choices");
        tree->TargetTitle = QStringLiteral("Tree");
        const QStringList choices{QStringLiteral("Router"), QStringLiteral("Switch"), QStringLiteral("Hub"),
                                  QStringLiteral("Bridge"), QStringLiteral("Firewall"), QStringLiteral("Modem")};
        if (type == qtCreateATree) {
            TCreateATreeData data;
            data.Nodes = {{QStringLiteral("Network"), 6, false, -1},
                          {QStringLiteral("Layer 2"), 0, true, 0},
                          {QStringLiteral("Layer 3"), 1, true, 0}};
            data.Choices = choices;
            tree->QuestionData().SetBytes(data.Encode(tree->DataCodec()));
            tree->CorrectAnswerData().SetBytes(Ints({6, 2, 1, 1, 1, 2, -1}));
        } else {
            tree->QuestionData().SetBytes(TBuildListData{choices}.Encode(tree->DataCodec()));
            tree->CorrectAnswerData().SetBytes(Ints({6, 0, 1, 2, 3, 4, 5}));
        }
    } else if (auto* connect = dynamic_cast<TDropAndConnectQuestion*>(AQuestion)) {
        AddTexts(*connect, ANumber);
        TDropAndConnectData data;
        data.Connectors = {{QStringLiteral("calls"), 1}, {QStringLiteral("uses"), 0}};
        data.Boxes = {QStringLiteral("Client"), QStringLiteral("Server"), QStringLiteral("Database"),
                      QStringLiteral("Cache")};
        connect->QuestionData().SetBytes(data.Encode(connect->DataCodec()));
        connect->CorrectAnswerData().SetBytes(TDropAndConnectAnswer{{{0, 1, 0, true}, {1, 2, 1, false}}}.Encode());
    }
}

// A file of kQuestions questions of one kind.
QByteArray ExamFile(quint8 AType) {
    if (CurrentKeyBlock().Size() != KeyBlockSize)
        MakeKeyBlock(CurrentKeyBlock());
    TZELExamDocument doc;
    doc.FileProperties().ExamTitle = QStringLiteral("Bench");
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    for (int q = 0; q < kQuestions; ++q)
        FillQuestion(doc.ExamCollection().AddNewQuestion(exam, AType), q + 1);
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

const quint8 kTypes[] = {qtSingleChoice,  qtFillInTheBlank, qtSelectAndPlace,      qtPointAndShoot,
                         qtHotArea,       qtCreateATree,    qtBuildListAndReorder, qtDropAndConnect};
const char* const kNames[] = {"MultipleChoice", "FillInTheBlank", "SelectAndPlace", "PointAndShoot",
                              "HotArea",        "CreateATree",    "BuildList",      "DropAndConnect"};
constexpr int kKinds = int(std::size(kTypes));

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

// The processor time of this thread, in nanoseconds: other work on the
// machine does not count in it.
qint64 ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The two above, alternating in one run: a switch, then the view's own load
// of a question read once, each timed on its own. Run apart, each saw the
// machine in another mood and their ratio swung from 0.7 to 1.7; side by
// side, a busy stretch weighs on both alike.
void BM_SwitchBesideLoad(benchmark::State& AState, int AKind) {
    TWindow window(kTypes[AKind]);
    TViewFrame* frame = window.Form.VisibleFrame();
    std::unique_ptr<TQuestion> question =
        window.Form.Core().Reader()->GetQuestion(window.Form.PlaceItem(1)->StreamPos);
    qint64 switchNs = 0;
    qint64 loadNs = 0;
    int place = 0;
    for (auto _ : AState) {
        place = (place + 1) % kQuestions;
        const qint64 start = ThreadCpuNs();
        window.Form.GoToItem(place, true);
        benchmark::DoNotOptimize(LaidOut(*window.Form.VisibleFrame()));
        const qint64 switched = ThreadCpuNs();
        frame->LoadObject(question.get(), QStringLiteral("(without section)"), nullptr, true, false);
        benchmark::DoNotOptimize(LaidOut(*frame));
        switchNs += switched - start;
        loadNs += ThreadCpuNs() - switched;
    }
    AState.counters["switch_ms"] = benchmark::Counter(double(switchNs) / 1e6, benchmark::Counter::kAvgIterations);
    AState.counters["load_ms"] = benchmark::Counter(double(loadNs) / 1e6, benchmark::Counter::kAvgIterations);
    AState.counters["ratio"] = loadNs > 0 ? double(switchNs) / double(loadNs) : 0.0;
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
    for (int kind = 0; kind < kKinds; ++kind) {
        benchmark::RegisterBenchmark((std::string("BM_Switch") + kNames[kind]).c_str(), BM_Switch, kind)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_ViewLoad") + kNames[kind]).c_str(), BM_ViewLoad, kind)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_SwitchBesideLoad") + kNames[kind]).c_str(),
                                     BM_SwitchBesideLoad, kind)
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
    for (const char* name : kNames)
        reporter.PrintCpuRatio((std::string("Question switch ") + name + " / view load and layout").c_str(),
                               std::string("BM_Switch") + name, std::string("BM_ViewLoad") + name);
    for (const char* name : kNames) {
        const double ratio = reporter.CounterOf(std::string("BM_SwitchBesideLoad") + name, "ratio");
        if (ratio > 0)
            std::printf("Question switch %s / view load and layout, alternating: ours / reference = %.3f (thread CPU "
                        "time)\n",
                        name, ratio);
    }
    reporter.PrintRatio("1,000 timer ticks / 1,000 label texts", "BM_TimerTicks", "BM_LabelTexts");
    benchmark::Shutdown();
    return 0;
}
