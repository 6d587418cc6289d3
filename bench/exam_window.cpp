// The exam window: switching to the next question (store the answer in
// front, read the next question from the file, load it into its view, lay
// the window out and paint it) per question kind (every kind a view shows),
// against the same content shown the plainest way: the question's text set
// into a QTextBrowser and its picture's bytes decoded onto a QLabel, in a
// window of the same size laid out and painted alike; run apart and
// alternating in one run. Beside it, the view's own load of a question read
// once. And 1,000 ticks of the countdown, which change the timer text only,
// against setting the same texts on a label.
//
// The files hold what the views would do work for if they did it without
// need: every picture question its own picture, and a drop-and-connect
// question with a drawn correct answer whose picture is only made when the
// answer shows.

#include "BenchRatio.h"
#include "ExamWindowBench.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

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
using zel::bench::AppendBlock;

namespace {

constexpr int kQuestions = 8;

const QString kSentence = QStringLiteral(
    "A branch office reaches the main site over a protected link, and the routing tables of every router stay "
    "small enough to be read at a glance by the staff on duty. ");

QStringList Paragraphs(const QString& AText) {
    QStringList paragraphs;
    for (int i = 0; i < 3; ++i)
        paragraphs << QStringLiteral("%1. ").arg(i + 1) + AText + kSentence + kSentence;
    return paragraphs;
}

QByteArray Block(const QString& AText) {
    TRichDocument document;
    for (const QString& paragraph : Paragraphs(AText))
        document.AddText(paragraph, 0, 0);
    return document.SaveToBytes();
}

QString QuestionText(int ANumber) { return QStringLiteral("Question %1. ").arg(ANumber); }

QByteArray Ints(std::initializer_list<qint32> AValues) {
    TMemoryStream stream;
    for (qint32 value : AValues)
        WriteStreamInteger(value, stream);
    return stream.Bytes();
}

// Each question its own picture: another ground, other colours, a band
// that moves, so no two decode alike.
QByteArray Picture(int ANumber) {
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((ANumber * 37) % 360, 25, 250));
    QPainter painter(&image);
    for (int i = 0; i < 6; ++i)
        painter.fillRect(20 + i * 75, 20, 60, 40, QColor::fromHsv((i * 50 + ANumber * 23) % 360, 200, 220));
    painter.fillRect(0, 100 + ANumber * 9, 480, 30, QColor::fromHsv((ANumber * 71) % 360, 120, 200));
    for (int x = 0; x < 480; x += 16)
        painter.drawLine(x, 140, x + ANumber * 4, 300);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QStringList kChoiceTexts{QStringLiteral("Static routes"), QStringLiteral("Link state"),
                               QStringLiteral("Distance vector"), QStringLiteral("Policy routing")};
const QStringList kTreeNodes{QStringLiteral("Network"), QStringLiteral("Layer 2"), QStringLiteral("Layer 3")};
const QStringList kTreeChoices{QStringLiteral("Router"), QStringLiteral("Switch"),   QStringLiteral("Hub"),
                               QStringLiteral("Bridge"), QStringLiteral("Firewall"), QStringLiteral("Modem")};
const QStringList kBoxes{QStringLiteral("Client"), QStringLiteral("Server"), QStringLiteral("Database"),
                         QStringLiteral("Cache")};
const QStringList kConnectors{QStringLiteral("calls"), QStringLiteral("uses")};

// The question text and explanation of the kinds that keep them in a text
// stream.
void AddTexts(TTextStreamQuestion& AQuestion, int ANumber) {
    AQuestion.QuestionTextStream().Clear();
    AppendBlock(AQuestion, AQuestion.QuestionTextStream(), Block(QuestionText(ANumber)));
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
        AppendBlock(*choice, choice->QuestionData(), Block(QuestionText(ANumber)));
        for (const QString& text : kChoiceTexts)
            AppendBlock(*choice, choice->QuestionData(), Block(text));
        AppendBlock(*choice, choice->QuestionData(), Block(QStringLiteral("Because. ")));
        choice->CorrectAnswerData().SetBytes("A");
    } else if (auto* blank = dynamic_cast<TFillInTheBlankQuestion*>(AQuestion)) {
        blank->CorrectAnswerCount = 1;
        AppendBlock(*blank, blank->QuestionData(), Block(QuestionText(ANumber)));
        AppendBlock(*blank, blank->QuestionData(), Block(QStringLiteral("Because. ")));
        WriteScrambledString(QStringLiteral("Paris"), blank->CorrectAnswerData());
    } else if (auto* image = dynamic_cast<TImageQuestion*>(AQuestion)) {
        AddTexts(*image, ANumber);
        image->BackgroundImage().SetBytes(Picture(ANumber));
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
        const QStringList& choices = kTreeChoices;
        if (type == qtCreateATree) {
            TCreateATreeData data;
            data.Nodes = {{kTreeNodes[0], 6, false, -1}, {kTreeNodes[1], 0, true, 0}, {kTreeNodes[2], 1, true, 0}};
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
        data.Connectors = {{kConnectors[0], 1}, {kConnectors[1], 0}};
        data.Boxes = kBoxes;
        connect->QuestionData().SetBytes(data.Encode(connect->DataCodec()));
        // The correct answer with the layout it was drawn in: a picture of
        // it could be made, and should not be until the answer shows.
        TDropAndConnectState drawing;
        for (int i = 0; i < kBoxes.size(); ++i)
            drawing.Boxes.push_back(QPoint(5 + (i / 2) * 300, 5 + (i % 2) * 120));
        drawing.Relationships = {{{0, 1, 0, true}, {150, 40}}, {{1, 2, 1, false}, {300, 100}},
                                 {{2, 3, 0, true}, {450, 160}}};
        connect->CorrectAnswerData().SetBytes(drawing.Answer().Encode());
        connect->AnswerStateDataStream().SetBytes(drawing.Layout().Encode());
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

struct TWindow : bench::TOpenExamWindow {
    explicit TWindow(quint8 AType) : TOpenExamWindow(ExamFile(AType)) {
        QApplication::processEvents();
    }
};

QSizeF LaidOut(TViewFrame& AFrame) { return AFrame.QuestionRichView()->document()->documentLayout()->documentSize(); }

// Both windows are laid out and painted the same way: pending layouts run,
// then the whole window is painted into an image of its size.
void LayOutAndPaint(QWidget& AWindow, QImage& ACanvas) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    AWindow.render(&ACanvas);
}

QImage Canvas() { return QImage(1280, 800, QImage::Format_ARGB32_Premultiplied); }

// What the window shows of question ANumber of a kind, as plain text, and
// its picture's bytes (none for the kinds without a picture).
struct TPlainContent {
    QString Text;
    QByteArray Picture;
};

TPlainContent PlainContent(quint8 AType, int ANumber) {
    QStringList lines = Paragraphs(QuestionText(ANumber));
    QByteArray picture;
    switch (AType) {
    case qtSingleChoice:
        for (const QString& choice : kChoiceTexts)
            lines << Paragraphs(choice);
        break;
    case qtSelectAndPlace:
    case qtPointAndShoot:
    case qtHotArea: picture = Picture(ANumber); break;
    case qtCreateATree: lines << kTreeNodes << kTreeChoices; break;
    case qtBuildListAndReorder: lines << kTreeChoices; break;
    case qtDropAndConnect: lines << kBoxes << kConnectors; break;
    default: break;
    }
    return {lines.join(u'\n'), picture};
}

// The floor's window: a text browser over a picture label, of the exam
// window's size.
struct TPlainWindow {
    QWidget Window;
    QTextBrowser* Browser = new QTextBrowser;
    QLabel* Label = new QLabel;
    std::vector<TPlainContent> Contents;

    explicit TPlainWindow(quint8 AType) {
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(Browser, 1);
        layout->addWidget(Label);
        Browser->setFont(QFont(QStringLiteral("Arial"), 10));
        for (int q = 0; q < kQuestions; ++q)
            Contents.push_back(PlainContent(AType, q + 1));
        Window.resize(1280, 800);
        Window.show();
        QApplication::processEvents();
    }

    void Show(int APlace) {
        const TPlainContent& content = Contents[size_t(APlace)];
        Browser->setPlainText(content.Text);
        Label->setPixmap(content.Picture.isEmpty() ? QPixmap()
                                                   : QPixmap::fromImage(QImage::fromData(content.Picture, "PNG")));
        benchmark::DoNotOptimize(Browser->document()->documentLayout()->documentSize());
    }
};

const quint8 kTypes[] = {qtSingleChoice,  qtFillInTheBlank, qtSelectAndPlace,      qtPointAndShoot,
                         qtHotArea,       qtCreateATree,    qtBuildListAndReorder, qtDropAndConnect};
const char* const kNames[] = {"MultipleChoice", "FillInTheBlank", "SelectAndPlace", "PointAndShoot",
                              "HotArea",        "CreateATree",    "BuildList",      "DropAndConnect"};
constexpr int kKinds = int(std::size(kTypes));

// One switch to the next place, laid out and painted.
void SwitchTo(TWindow& AWindow, int APlace, QImage& ACanvas) {
    AWindow.Form.GoToItem(APlace, true);
    benchmark::DoNotOptimize(LaidOut(*AWindow.Form.VisibleFrame()));
    LayOutAndPaint(AWindow.Form, ACanvas);
}

// The same content in the plain window.
void SwitchTo(TPlainWindow& AWindow, int APlace, QImage& ACanvas) {
    AWindow.Show(APlace);
    LayOutAndPaint(AWindow.Window, ACanvas);
}

// Every question shown once before the clock runs, in both windows alike.
template <class TAnyWindow>
void WarmUp(TAnyWindow& AWindow, QImage& ACanvas) {
    for (int place = 0; place < kQuestions; ++place)
        SwitchTo(AWindow, place, ACanvas);
}

// Switches from question to question: in the exam window (BM_Switch), and
// as the floor in the plain window (BM_Plain).
template <class TAnyWindow>
void BM_Cycle(benchmark::State& AState, int AKind) {
    TAnyWindow window(kTypes[AKind]);
    QImage canvas = Canvas();
    WarmUp(window, canvas);
    int place = 0;
    for (auto _ : AState) {
        place = (place + 1) % kQuestions;
        SwitchTo(window, place, canvas);
    }
}

// The view of the same kind loads a question read once, and the window is
// laid out and painted: what the switch adds to the view's own work.
void BM_ViewLoad(benchmark::State& AState, int AKind) {
    TWindow window(kTypes[AKind]);
    QImage canvas = Canvas();
    WarmUp(window, canvas);
    TViewFrame* frame = window.Form.VisibleFrame();
    std::unique_ptr<TQuestion> question =
        window.Form.Core().Reader()->GetQuestion(window.Form.PlaceItem(1)->StreamPos);
    for (auto _ : AState) {
        frame->LoadObject(question.get(), QStringLiteral("(without section)"), nullptr, true, false);
        benchmark::DoNotOptimize(LaidOut(*frame));
        LayOutAndPaint(window.Form, canvas);
    }
}

// The processor time of this thread, in nanoseconds: other work on the
// machine does not count in it.
qint64 ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A switch, then the same content in the plain window, alternating in one
// run, each timed on its own. Run apart, each sees the machine in another
// mood; side by side, a busy stretch weighs on both alike.
void BM_SwitchBesidePlain(benchmark::State& AState, int AKind) {
    TWindow window(kTypes[AKind]);
    TPlainWindow plain(kTypes[AKind]);
    QImage canvas = Canvas();
    WarmUp(window, canvas);
    WarmUp(plain, canvas);
    qint64 switchNs = 0;
    qint64 plainNs = 0;
    int place = 0;
    for (auto _ : AState) {
        place = (place + 1) % kQuestions;
        const qint64 start = ThreadCpuNs();
        SwitchTo(window, place, canvas);
        const qint64 switched = ThreadCpuNs();
        SwitchTo(plain, place, canvas);
        switchNs += switched - start;
        plainNs += ThreadCpuNs() - switched;
    }
    AState.counters["switch_ms"] = benchmark::Counter(double(switchNs) / 1e6, benchmark::Counter::kAvgIterations);
    AState.counters["plain_ms"] = benchmark::Counter(double(plainNs) / 1e6, benchmark::Counter::kAvgIterations);
    AState.counters["ratio"] = plainNs > 0 ? double(switchNs) / double(plainNs) : 0.0;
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
        for (const auto& [prefix, function] :
             {std::pair{"BM_Switch", &BM_Cycle<TWindow>}, std::pair{"BM_Plain", &BM_Cycle<TPlainWindow>},
              std::pair{"BM_SwitchBesidePlain", &BM_SwitchBesidePlain}, std::pair{"BM_ViewLoad", &BM_ViewLoad}})
            benchmark::RegisterBenchmark((std::string(prefix) + kNames[kind]).c_str(), function, kind)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_TimerTicks", BM_TimerTicks)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LabelTexts", BM_LabelTexts)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string plainLabel = " / plain text browser and picture label";
    for (const char* name : kNames) {
        reporter.PrintRatio((std::string("Question switch ") + name + plainLabel).c_str(),
                            std::string("BM_Switch") + name, std::string("BM_Plain") + name);
        const double seconds = reporter.TimeOf(std::string("BM_Switch") + name);
        if (seconds > 0)
            std::printf("Question switch %s: %.2f ms (one 60 Hz frame is 16.7 ms)\n", name, seconds * 1000);
    }
    for (const char* name : kNames)
        reporter.PrintCpuRatio((std::string("Question switch ") + name + plainLabel).c_str(),
                               std::string("BM_Switch") + name, std::string("BM_Plain") + name);
    for (const char* name : kNames) {
        const double ratio = reporter.CounterOf(std::string("BM_SwitchBesidePlain") + name, "ratio");
        if (ratio > 0)
            std::printf("Question switch %s%s, alternating: ours / reference = %.3f (thread CPU time)\n", name,
                        plainLabel.c_str(), ratio);
    }
    for (const char* name : kNames)
        reporter.PrintCpuRatio((std::string("Question switch ") + name + " / the view's own load").c_str(),
                               std::string("BM_Switch") + name, std::string("BM_ViewLoad") + name);
    reporter.PrintRatio("1,000 timer ticks / 1,000 label texts", "BM_TimerTicks", "BM_LabelTexts");
    benchmark::Shutdown();
    return 0;
}
