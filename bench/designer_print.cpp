// Designer printing: a 500-question exam printed to a PDF file through the
// designer's print path (print data, the rich-text print engine with its
// footer), against printing the same rich-text document with Qt's own
// QTextDocument::print into a PDF file of the same page. Goal: within 1.5
// times. And a page turn of the print preview, against one 60 Hz frame.

#include "BenchRatio.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <memory>

#include "designer/ExamPrinting.h"
#include "designer/PrintPreviewFrameUnit.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichTextConvert.h"
#include "views/print/AnswerPictures.h"

using namespace zel;

namespace {

constexpr int kQuestions = 500;

const QString kSentence = QStringLiteral(
    "A branch office reaches the main site over a protected link, and the routing tables of every router stay "
    "small enough to be read at a glance by the staff on duty. ");

QByteArray Block(const QStringList& AParagraphs) {
    TRichDocument document;
    for (const QString& paragraph : AParagraphs)
        document.AddText(paragraph, 0, 0);
    return document.SaveToBytes();
}

void FillChoice(TQuestion& AQuestion, int ANumber) {
    auto& question = dynamic_cast<TMultipleChoiceQuestion&>(AQuestion);
    question.ChoiceCount = 4;
    QList<QByteArray> blocks{Block({QStringLiteral("Question %1. ").arg(ANumber) + kSentence + kSentence})};
    for (const char* choice : {"Static routes on every router", "A link-state protocol with one area",
                               "A distance-vector protocol with summaries", "Policy routing at the main site"})
        blocks << Block({QString::fromLatin1(choice)});
    blocks << Block({kSentence});
    TMemoryStream& data = question.QuestionData();
    data.Seek(0, TSeekOrigin::soEnd);
    for (const QByteArray& content : blocks) {
        TMemoryStream block(content);
        question.WriteDataBlock(block, data);
    }
    data.SetPosition(0);
    question.SetCorrectAnswerString(QStringLiteral("BC"));
}

TZELExamDocument& Exam() {
    static TZELExamDocument* document = [] {
        auto* made = new TZELExamDocument;
        TZELExam* exam = made->ExamCollection().AddNewExam(etStandard);
        exam->ExamTitle = QStringLiteral("Routing");
        for (int i = 0; i < kQuestions; ++i)
            FillChoice(*made->ExamCollection().AddNewQuestion(exam, 1), i + 1);
        return made;
    }();
    return *document;
}

const TRVStyle& Sheet() {
    static const TRVStyle style = MakeStyleMain();
    return style;
}

// What the Print command prints: questions, correct answers, explanations.
constexpr TZELPrintOptions kOptions = vpoItemCaseStudy | vpoQuestion | vpoCorrectAnswer | vpoExplanation;

TRichDocument PrintData() {
    TRichDocument document;
    Exam().ExamCollection().GetPrintPreview(document, kOptions);
    return document;
}

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

void BM_DesignerPrintToPdf(benchmark::State& AState) {
    int pages = 0;
    for (auto _ : AState) {
        QPrinter printer(QPrinter::HighResolution);
        SetupDesignerPrinter(printer);
        SetPrinterOutput(printer, QString(), Folder().filePath(QStringLiteral("designer.pdf")));
        const TRichDocument document = PrintData();
        pages = PrintRichDocument(printer, document, Sheet(), MakePrintFooter(QStringLiteral("Practice copy")),
                                  {QStringLiteral("Routing"), 1, true, {}});
    }
    AState.counters["pages"] = pages;
}

// The floor: the same document handed to Qt as a QTextDocument, printed by
// Qt itself into a PDF file of the same page and resolution.
void BM_QtTextDocumentPrint(benchmark::State& AState) {
    const TRichDocument document = PrintData();
    QTextDocument text;
    RichDocumentToQt(document, Sheet(), text);
    for (auto _ : AState) {
        QPrinter printer(QPrinter::HighResolution);
        SetupDesignerPrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Folder().filePath(QStringLiteral("qt.pdf")));
        printer.setFullPage(false);
        text.print(&printer);
    }
}

void BM_PreviewPageTurn(benchmark::State& AState) {
    TPrintPreviewFrame frame;
    frame.resize(1024, 768);
    frame.show();
    frame.Enter(PrintData(), Sheet(), QStringLiteral("Practice copy"), {});
    QApplication::processEvents();
    const int pages = frame.PageCount();
    int page = 1;
    for (auto _ : AState) {
        page = page >= pages ? 1 : page + 1;
        if (page == 1)
            frame.acPreviewFirstPage()->trigger();
        else
            frame.acPreviewNextPage()->trigger();
        frame.repaint();
    }
    AState.counters["pages"] = pages;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallAnswerPictures();
    benchmark::RegisterBenchmark("BM_DesignerPrintToPdf", BM_DesignerPrintToPdf)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_QtTextDocumentPrint", BM_QtTextDocumentPrint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PreviewPageTurn", BM_PreviewPageTurn)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("designer print of 500 questions to PDF vs QTextDocument::print", "BM_DesignerPrintToPdf",
                        "BM_QtTextDocumentPrint");
    const double turn = reporter.TimeOf("BM_PreviewPageTurn");
    if (turn >= 0)
        std::printf("preview page turn: %.2f ms (one 60 Hz frame: 16.67 ms)\n", turn * 1000);
    return 0;
}
