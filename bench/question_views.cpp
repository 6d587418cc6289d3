// Question views: the time from LoadObject to a laid-out view at 1024 x 768,
// one question of each kind, against laying out a QTextDocument of the same
// text the plainest way (plain text at the view's width). A tree question
// loaded with its answer shown, against the same document with the correct
// tree drawn plainly into it. And showing and hiding the answer of a
// question of 50 pages, against its first display: the answer goes in and
// out in place, so a show and a hide together should stay within a tenth of
// the first display.

#include "BenchRatio.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <functional>
#include <memory>

#include "model/CreateATreeKind.h"
#include "model/DropAndConnectKind.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/DropAndConnectViewFrameUnit.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/HotAreaViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/PointAndShootViewFrameUnit.h"
#include "views/SelectAndPlaceViewFrameUnit.h"

using namespace zel;

namespace {

// One sentence with a trailing space, so copies placed end to end stay separate sentences; three
// copies make each paragraph long enough to wrap at the view's width.
const QString kSentence = QStringLiteral(
    "A branch office reaches the main site over a protected link, and the routing tables of every router stay "
    "small enough to be read at a glance by the staff on duty. ");

// Builds ACount paragraphs numbered from 1, each made of the sentence three times. For example,
// ACount 2 gives "1. " and then three sentences, followed by "2. " and three more. The question
// blocks and the floor's text both come from here, so the view and its floor lay out the same
// words.
QStringList QuestionParagraphs(int ACount) {
    QStringList paragraphs;
    for (int i = 0; i < ACount; ++i)
        paragraphs << QStringLiteral("%1. ").arg(i + 1) + kSentence + kSentence + kSentence;
    return paragraphs;
}

// Each paragraph goes into its own TRichDocument item, and the whole document is saved as one
// block of bytes. One call therefore yields one stored block, however many paragraphs it holds.
QByteArray Block(const QStringList& AParagraphs) {
    TRichDocument document;
    for (const QString& paragraph : AParagraphs)
        document.AddText(paragraph, 0, 0);
    return document.SaveToBytes();
}

// Seeking to the end first lets new blocks follow whatever the stream already holds. Each block is
// written through the question's own WriteDataBlock, in the order of ABlocks. Rewinding to 0
// afterwards lets a later reader start at the first block rather than at the end.
void AppendBlocks(const TQuestion& AQuestion, TMemoryStream& ADest, const QList<QByteArray>& ABlocks) {
    ADest.Seek(0, TSeekOrigin::soEnd);
    for (const QByteArray& content : ABlocks) {
        TMemoryStream block(content);
        AQuestion.WriteDataBlock(block, ADest);
    }
    ADest.SetPosition(0);
}

// ChoiceCount in MakeChoice is taken from this list's size, so adding a choice here also adds a
// block and a lettered line.
const QStringList kChoices = {QStringLiteral("Static routes on every router"),
                              QStringLiteral("A link-state protocol with one area"),
                              QStringLiteral("A distance-vector protocol with summaries"),
                              QStringLiteral("Policy routing at the main site")};

// The choices as the view shows them, each after its letter.
QStringList LetteredChoices() {
    // Letters come from 'A' plus the index. For example, index 2 gives "C. A distance-vector
    // protocol with summaries".
    QStringList lines;
    for (int i = 0; i < kChoices.size(); ++i)
        lines << QString(QChar(u'A' + i)) + QStringLiteral(". ") + kChoices[i];
    return lines;
}

// The data holds six blocks in this order: the question text of AParagraphs paragraphs, one block
// per choice (four), then one block of the sentence. The kinds table passes 3 paragraphs, and the
// long tests pass 800.
std::unique_ptr<TQuestion> MakeChoice(int AParagraphs) {
    auto question = std::make_unique<TMultipleChoiceQuestion>();
    question->AssignQuestionType(qtMultipleChoice);
    question->ChoiceCount = int(kChoices.size());
    QList<QByteArray> blocks{Block(QuestionParagraphs(AParagraphs))};
    for (const QString& choice : kChoices)
        blocks << Block({choice});
    blocks << Block({kSentence});
    AppendBlocks(*question, question->QuestionData(), blocks);
    question->CorrectAnswerData().SetBytes("BC");
    return question;
}

// The answer is written as a string through WriteDataString rather than set as raw bytes, unlike
// the other makers.
std::unique_ptr<TQuestion> MakeBlank() {
    auto question = std::make_unique<TFillInTheBlankQuestion>();
    question->AssignQuestionType(qtFillInTheBlank);
    AppendBlocks(*question, question->QuestionData(), {Block(QuestionParagraphs(3)), Block({kSentence})});
    question->WriteDataString(QStringLiteral("OSPF"), question->CorrectAnswerData());
    return question;
}

// Two pictures of the same size and kind; a view shown one after the other
// decodes each, as the exam window does moving between picture questions.
QByteArray Picture(int AVariant) {
    // The two variants differ only in the background colour, so their PNG bytes differ while their
    // size and kind stay the same. The four 100 x 60 rectangles sit at x = 40, 180, 320 and 460,
    // with y = 40. The region coordinates in MakePicture match these rectangles.
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(AVariant == 0 ? QColor(230, 235, 240) : QColor(240, 232, 220));
    QPainter painter(&image);
    for (int i = 0; i < 4; ++i)
        painter.fillRect(40 + i * 140, 40, 100, 60, QColor(60 * i, 120, 200 - 40 * i));
    // Painting is ended before the image is encoded, so all four rectangles are in the saved PNG.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Each value goes through WriteStreamInteger in order. For example, Ints({4}) holds a single
// integer.
QByteArray Ints(std::initializer_list<qint32> AValues) {
    TMemoryStream stream;
    for (qint32 value : AValues)
        WriteStreamInteger(value, stream);
    return stream.Bytes();
}

// For every picture kind, the question text goes into QuestionTextStream, while MakeChoice and
// MakeBlank put theirs into QuestionData.
std::unique_ptr<TQuestion> MakePicture(quint8 AType, int AVariant) {
    auto question = std::make_unique<TImageQuestion>();
    question->AssignQuestionType(AType);
    question->BackgroundImage().SetBytes(Picture(AVariant));
    question->ImageType = 3;
    // Writes a count of 8, then for each item a byte (1 for the first four, 2 for the rest) and
    // five integers: 0, left, top, right and bottom. For example, i = 5 gives left 180, top 250,
    // right 280 and bottom 310.
    if (AType == qtSelectAndPlace) {
        TMemoryStream data;
        WriteStreamInteger(8, data);
        for (int i = 0; i < 8; ++i) {
            WriteStreamByte(i < 4 ? 1 : 2, data);
            const int left = 40 + (i % 4) * 140;
            const int top = i < 4 ? 40 : 250;
            for (qint32 v : {0, left, top, left + 100, top + 60})
                WriteStreamInteger(v, data);
        }
        question->QuestionData().SetBytes(data.Bytes());
        question->CorrectAnswerData().SetBytes(Ints({8, -1, -1, -1, -1, 0, 1, 2, 3}));
    } else if (AType == qtPointAndShoot) {
        // These four values are the first rectangle drawn by Picture: 40, 40, 140, 100.
        question->CorrectAnswerData().SetBytes(Ints({40, 40, 140, 100}));
    } else {
        // A count of 4, then left, top, right and bottom for each of the four rectangles drawn by
        // Picture.
        question->QuestionData().SetBytes(Ints({4, 40, 40, 140, 100, 180, 40, 280, 100, 320, 40, 420, 100, 460, 40,
                                                560, 100}));
        // A count of 4 followed by four raw bytes appended after it.
        question->CorrectAnswerData().SetBytes(Ints({4}) + QByteArray("\x01\x00\x01\x00", 4));
    }
    AppendBlocks(*question, question->QuestionTextStream(), {Block(QuestionParagraphs(3)), Block({kSentence})});
    return question;
}

// The six captions serve as the drop-and-connect boxes and as the tree's choices, and they appear
// in the floor's text for both kinds.
const QStringList kSites = {QStringLiteral("Main site"),   QStringLiteral("Branch A"),  QStringLiteral("Branch B"),
                            QStringLiteral("Data centre"), QStringLiteral("Backup link"), QStringLiteral("Remote desk")};
const QStringList kConnectors = {QStringLiteral("routes to"), QStringLiteral("peers with")};

// The question data is encoded with the question's own codec. The correct answer and the saved
// layout both come from one drawing, so they describe the same boxes and relationships.
std::unique_ptr<TQuestion> MakeConnect() {
    auto question = std::make_unique<TDropAndConnectQuestion>();
    question->AssignQuestionType(qtDropAndConnect);
    TDropAndConnectData data;
    data.Connectors = {{kConnectors[0], 1}, {kConnectors[1], 0}};
    data.Boxes = kSites;
    question->QuestionData().SetBytes(data.Encode(question->DataCodec()));
    TDropAndConnectState drawing;
    // Two columns of three boxes: i / 3 picks the column and i % 3 the row. For example, i = 4
    // lands at (305, 105).
    for (int i = 0; i < kSites.size(); ++i)
        drawing.Boxes.push_back(QPoint(5 + (i / 3) * 300, 5 + (i % 3) * 100));
    drawing.Relationships = {{{0, 1, 0, true}, {150, 40}}, {{0, 2, 0, true}, {150, 120}}, {{3, 4, 1, false}, {450, 60}}};
    question->CorrectAnswerData().SetBytes(drawing.Answer().Encode());
    question->AnswerStateDataStream().SetBytes(drawing.Layout().Encode());
    AppendBlocks(*question, question->QuestionTextStream(), {Block(QuestionParagraphs(3)), Block({kSentence})});
    return question;
}

const QStringList kNodes = {QStringLiteral("Network"), QStringLiteral("Core"), QStringLiteral("Edge")};

// The six answer values line up with kSites in order. The floor's rows in BM_FloorAnsweredTree put
// sites 0 and 3 under Core (index 1) and sites 1, 2 and 5 under Edge (index 2). Site 4, whose
// value is -1, is left out.
std::unique_ptr<TQuestion> MakeTree() {
    auto question = std::make_unique<TTreeQuestion>();
    question->AssignQuestionType(qtCreateATree);
    TCreateATreeData data;
    data.Nodes = {{kNodes[0], 6, false, -1}, {kNodes[1], 2, true, 0}, {kNodes[2], 3, true, 0}};
    data.Choices = kSites;
    question->QuestionData().SetBytes(data.Encode(question->DataCodec()));
    question->CorrectAnswerData().SetBytes(TCreateATreeAnswer{{dtSingleInstance, {1, 2, 2, 1, -1, 2}, {}}}.Encode());
    AppendBlocks(*question, question->QuestionTextStream(), {Block(QuestionParagraphs(3)), Block({kSentence})});
    return question;
}

// One question kind to bench. Frame makes a fresh view, and Question builds a question for variant
// 0 or 1. Text holds the lines the floor lays out, and Picture marks the kinds whose floor also
// decodes the PNG.
struct TKind {
    const char* Name;
    std::function<std::unique_ptr<TViewFrame>()> Frame;
    std::function<std::unique_ptr<TQuestion>(int)> Question;  // two variants: 0 and 1
    QStringList Text;  // what the floor lays out
    bool Picture = false;  // the floor decodes the same picture bytes too
};

// Built once, on first call. Only the picture kinds use the variant; the others ignore it, so both
// of their questions are alike. Order matters: kTreeKind points at the seventh entry, and the long
// tests take entry 0 as multiple choice.
std::vector<TKind>& Kinds() {
    static std::vector<TKind> kinds = {
        {"MultipleChoice", [] { return std::make_unique<TMultipleChoiceViewFrame>(); }, [](int) { return MakeChoice(3); },
         QuestionParagraphs(3) + LetteredChoices()},
        {"FillInTheBlank", [] { return std::make_unique<TFillInTheBlankViewFrame>(); }, [](int) { return MakeBlank(); },
         QuestionParagraphs(3) << QStringLiteral("Your Response:")},
        {"SelectAndPlace", [] { return std::make_unique<TSelectAndPlaceViewFrame>(); },
         [](int AVariant) { return MakePicture(qtSelectAndPlace, AVariant); }, QuestionParagraphs(3), true},
        {"PointAndShoot", [] { return std::make_unique<TPointAndShootViewFrame>(); },
         [](int AVariant) { return MakePicture(qtPointAndShoot, AVariant); }, QuestionParagraphs(3), true},
        {"HotArea", [] { return std::make_unique<THotAreaViewFrame>(); }, [](int AVariant) { return MakePicture(qtHotArea, AVariant); },
         QuestionParagraphs(3), true},
        // The floors of the answer areas lay out the texts they show: box
        // and connector captions, node and choice captions.
        {"DropAndConnect", [] { return std::make_unique<TDropAndConnectViewFrame>(); }, [](int) { return MakeConnect(); },
         QuestionParagraphs(3) + kSites + kConnectors},
        {"CreateATree", [] { return std::make_unique<TCreateATreeViewFrame>(); }, [](int) { return MakeTree(); },
         QuestionParagraphs(3) + kNodes + kSites},
    };
    return kinds;
}

// This must stay equal to CreateATree's index in Kinds(). Inserting a kind before it would make
// the answered-tree benches load another kind.
constexpr size_t kTreeKind = 6;  // CreateATree in Kinds()

// Every shown frame points at this one style. It is made once and lives until the program ends, so
// it outlives the frames.
TRVStyle& Sheet() {
    static TRVStyle style = MakeStyleMain();
    return style;
}

// The frame is resized and shown, and pending events are handled before returning. The first timed
// load then does not pay for the window's first show and resize.
std::unique_ptr<TViewFrame> ShownFrame(const TKind& AKind) {
    std::unique_ptr<TViewFrame> frame = AKind.Frame();
    frame->SetStyle(&Sheet());
    frame->resize(1024, 768);
    frame->show();
    QApplication::processEvents();
    return frame;
}

// Lays the whole question document out (layout is lazy otherwise).
QSizeF LaidOut(TViewFrame& AFrame) { return AFrame.QuestionRichView()->document()->documentLayout()->documentSize(); }

// The frame and both questions are made outside the timed loop, so each iteration times only the
// load and the layout.
void BM_Show(benchmark::State& AState, size_t AKind) {
    const TKind& kind = Kinds()[AKind];
    std::unique_ptr<TViewFrame> frame = ShownFrame(kind);
    // Two questions shown in turn, so a picture kind decodes its picture on
    // every load, as a switch between picture questions does.
    const std::unique_ptr<TQuestion> questions[2] = {kind.Question(0), kind.Question(1)};
    int next = 0;
    for (auto _ : AState) {
        // Both trailing flags are false here, while BM_ShowAnsweredTree passes true, true to load
        // the question with its answer shown.
        frame->LoadObject(questions[next].get(), QStringLiteral("Routing"), nullptr, false, false);
        // Alternates 0, 1, 0, ... so consecutive loads never reuse the same question.
        next ^= 1;
        // Asking for the document size forces the lazy layout inside the timed loop.
        benchmark::DoNotOptimize(LaidOut(*frame));
    }
}

// The floor: the same paragraphs as plain text in a QTextDocument of the
// view's width, laid out, and for the picture kinds the same picture bytes
// decoded.
void BM_Floor(benchmark::State& AState, size_t AKind) {
    // A frame is shown here only to read its viewport width, so the floor wraps at the same width
    // as the view.
    const TKind& kind = Kinds()[AKind];
    std::unique_ptr<TViewFrame> frame = ShownFrame(kind);
    const qreal width = frame->QuestionRichView()->viewport()->width();
    const QString text = kind.Text.join(u'\n');
    const QByteArray pictures[2] = {Picture(0), Picture(1)};
    int next = 0;
    for (auto _ : AState) {
        // A fresh document each iteration makes every pass pay the whole layout, as each
        // LoadObject does. The font is fixed at Arial 10.
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
        document.setPlainText(text);
        document.setTextWidth(width);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
        if (kind.Picture)
            benchmark::DoNotOptimize(QImage::fromData(pictures[next], "PNG"));
        next ^= 1;
    }
}

// A tree question loaded with its answer shown: the answer table with the
// picture of the correct tree is built and laid out as well.
void BM_ShowAnsweredTree(benchmark::State& AState) {
    // One question is loaded again and again. Both the question view's layout and the explanation
    // view's layout are forced each pass.
    const TKind& kind = Kinds()[kTreeKind];
    std::unique_ptr<TViewFrame> frame = ShownFrame(kind);
    std::unique_ptr<TQuestion> question = kind.Question(0);
    for (auto _ : AState) {
        frame->LoadObject(question.get(), QStringLiteral("Routing"), nullptr, true, true);
        benchmark::DoNotOptimize(LaidOut(*frame));
        benchmark::DoNotOptimize(frame->GetExplanationRichView()->document()->documentLayout()->documentSize());
    }
}

// The floor: the tree kind's plain document, then the answer's title and a
// picture of the correct tree drawn the plainest way (each caption at its
// row, indented by its level) put into the document and laid out.
void BM_FloorAnsweredTree(benchmark::State& AState) {
    // The width is read from a shown frame of the tree kind, as in BM_Floor.
    const TKind& kind = Kinds()[kTreeKind];
    std::unique_ptr<TViewFrame> frame = ShownFrame(kind);
    const qreal width = frame->QuestionRichView()->viewport()->width();
    const QString text = kind.Text.join(u'\n');
    // The correct tree of MakeTree, row by row.
    const std::vector<std::pair<int, QString>> rows{{0, kNodes[0]}, {1, kNodes[1]}, {2, kSites[0]}, {2, kSites[3]},
                                                    {1, kNodes[2]}, {2, kSites[1]}, {2, kSites[2]}, {2, kSites[5]}};
    const QFont font(QStringLiteral("Arial"), 10);
    for (auto _ : AState) {
        QTextDocument document;
        document.setDefaultFont(font);
        document.setPlainText(text);
        // Each row is 18 pixels high, plus a 3-pixel margin: 8 rows give 147 pixels.
        QImage picture(200, int(rows.size()) * 18 + 3, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            painter.setFont(font);
            for (size_t i = 0; i < rows.size(); ++i)
                painter.drawText(QRect(1 + rows[i].first * 23 + 23, 1 + int(i) * 18, 170, 18),
                                 Qt::AlignLeft | Qt::AlignVCenter, rows[i].second);
        }
        const QUrl name(QStringLiteral("answer"));
        // The picture is registered under a name first, and insertImage then refers to it by that
        // name.
        document.addResource(QTextDocument::ImageResource, name, picture);
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("\nAnswer:\nTree:\n"));
        cursor.insertImage(name.toString());
        // The width is set after the image goes in, so the measured layout includes the picture.
        document.setTextWidth(width);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}

// 50 pages of question text.
constexpr int kLongParagraphs = 800;

// Every iteration reloads the 800-paragraph question. The counter reports the last layout's height
// in whole 1000-pixel steps: for example, a height of 52,300 gives 52.
void BM_LongFirstDisplay(benchmark::State& AState) {
    std::unique_ptr<TViewFrame> frame = ShownFrame(Kinds()[0]);
    std::unique_ptr<TQuestion> question = MakeChoice(kLongParagraphs);
    int pages = 0;
    for (auto _ : AState) {
        frame->LoadObject(question.get(), QStringLiteral("Routing"), nullptr, true, false);
        const QSizeF size = LaidOut(*frame);
        benchmark::DoNotOptimize(size);
        pages = int(size.height() / 1000);
    }
    AState.counters["pages_of_1000px"] = pages;
}

// The question is loaded and laid out once before the loop, so only showing and hiding are timed.
// Each pass shows and then hides, so it ends in the state it started from.
void BM_LongShowAndHideAnswer(benchmark::State& AState) {
    std::unique_ptr<TViewFrame> frame = ShownFrame(Kinds()[0]);
    std::unique_ptr<TQuestion> question = MakeChoice(kLongParagraphs);
    frame->LoadObject(question.get(), QStringLiteral("Routing"), nullptr, true, false);
    LaidOut(*frame);
    for (auto _ : AState) {
        frame->SetAnswerIsVisible(true);
        benchmark::DoNotOptimize(LaidOut(*frame));
        frame->SetAnswerIsVisible(false);
        benchmark::DoNotOptimize(LaidOut(*frame));
    }
}

}  // namespace

// The offscreen platform is used unless QT_QPA_PLATFORM is already set, so the benches run without
// a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each kind registers BM_Show and BM_Floor under the same suffix; the ratio lines below find
    // the pairs by those names.
    for (size_t i = 0; i < Kinds().size(); ++i) {
        const std::string name = Kinds()[i].Name;
        benchmark::RegisterBenchmark(("BM_Show" + name).c_str(), BM_Show, i)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Floor" + name).c_str(), BM_Floor, i)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_ShowAnsweredTree", BM_ShowAnsweredTree)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FloorAnsweredTree", BM_FloorAnsweredTree)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LongFirstDisplay", BM_LongFirstDisplay)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LongShowAndHideAnswer", BM_LongShowAndHideAnswer)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Ratios of time first, then the same pairs by CPU time.
    for (const TKind& kind : Kinds()) {
        const std::string name = kind.Name;
        reporter.PrintRatio(("Show " + name + " / plain QTextDocument").c_str(), "BM_Show" + name, "BM_Floor" + name);
    }
    for (const TKind& kind : Kinds()) {
        const std::string name = kind.Name;
        reporter.PrintCpuRatio(("Show " + name + " / plain QTextDocument").c_str(), "BM_Show" + name,
                               "BM_Floor" + name);
    }
    reporter.PrintRatio("Show CreateATree with its answer / plain QTextDocument with a plainly drawn tree",
                        "BM_ShowAnsweredTree", "BM_FloorAnsweredTree");
    reporter.PrintCpuRatio("Show CreateATree with its answer / plain QTextDocument with a plainly drawn tree",
                           "BM_ShowAnsweredTree", "BM_FloorAnsweredTree");
    // The show-and-hide time over the first display, with both measured on the 800-paragraph
    // question.
    reporter.PrintRatio("Show and hide the answer of 50 pages / first display", "BM_LongShowAndHideAnswer",
                        "BM_LongFirstDisplay");
    benchmark::Shutdown();
    return 0;
}
