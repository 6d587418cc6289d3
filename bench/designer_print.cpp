// Designer printing: exams of 500, 1,000 and 4,000 questions printed to a
// PDF file through the designer's print path (print data, headings kept
// with what follows, the rich-text print engine with its footer), against
// printing the same rich-text document with Qt's own QTextDocument::print
// into a PDF file of the same page (goal: within 1.5 times), and at 1,000
// and 4,000 questions against Qt's print of the document's plain text
// (goal: within 2 times, the time growing with the questions). And a page
// turn of the print preview, against one 60 Hz frame; and the preview's
// layout of 9,999 questions, against the print engine laying out the same
// document for the same printer (goal: within 1.1 times: the preview adds
// nothing but its first page drawn), and against Qt laying out the plain
// text of the same document. The print data alone at 2,500 and 10,000
// questions, against writing its paragraphs into a QTextDocument, and its
// growth (goal: at most 4.6 times for four times the questions).

#include "BenchRatio.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>
#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <map>
#include <memory>
#include <string>

#include "designer/ExamPrinting.h"
#include "designer/PrintPreviewFrameUnit.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichPrint.h"
#include "platform/widgets/richtext/RichTextConvert.h"
#include "services/StartupHeap.h"
#include "views/print/AnswerPictures.h"

using namespace zel;

namespace {

constexpr int kQuestions = 500;
const int kLongExams[] = {1000, 4000};
// As many questions as an exam holds.
constexpr int kMostQuestions = 9999;
// The print data built for exams a fourth of each other's size.
const int kPrintDataExams[] = {2500, 10000};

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

TZELExamDocument& Exam(int AQuestions = kQuestions) {
    static std::map<int, std::unique_ptr<TZELExamDocument>> documents;
    std::unique_ptr<TZELExamDocument>& document = documents[AQuestions];
    if (!document) {
        document = std::make_unique<TZELExamDocument>();
        TZELExam* exam = document->ExamCollection().AddNewExam(etStandard);
        exam->ExamTitle = QStringLiteral("Routing");
        for (int i = 0; i < AQuestions; ++i) {
            // Past as many as an exam holds, a second exam.
            if (i > 0 && i % kMostQuestions == 0)
                exam = document->ExamCollection().AddNewExam(etStandard);
            FillChoice(*document->ExamCollection().AddNewQuestion(exam, 1), i + 1);
        }
    }
    return *document;
}

const TRVStyle& Sheet() {
    static const TRVStyle style = MakeStyleMain();
    return style;
}

// What the Print command prints: questions, correct answers, explanations.
constexpr TZELPrintOptions kOptions = vpoItemCaseStudy | vpoQuestion | vpoCorrectAnswer | vpoExplanation;

TRichDocument PrintData(int AQuestions = kQuestions) {
    TRichDocument document;
    Exam(AQuestions).ExamCollection().GetPrintPreview(document, kOptions);
    return document;
}

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

// The Print command's work: print data, headings kept with what follows,
// the pages into a PDF file.
void BM_DesignerPrintToPdf(benchmark::State& AState, int AQuestions) {
    const int questions = AQuestions;
    // The exam is open before the author prints it.
    Exam(questions);
    int pages = 0;
    for (auto _ : AState) {
        {
            QPrinter printer(QPrinter::HighResolution);
            SetupDesignerPrinter(printer);
            SetPrinterOutput(printer, QString(), Folder().filePath(QStringLiteral("designer.pdf")));
            TRichDocument document = PrintData(questions);
            TRVStyle style = Sheet();
            KeepHeadingsWithNext(document, style);
            pages = PrintRichDocument(printer, document, style, MakePrintFooter(QStringLiteral("Practice copy")),
                                      {QStringLiteral("Routing"), 1, true, {}});
        }
        // The heap given back, as the designer gives it back after each
        // print: every print starts from what the last one left.
        GiveBackFreeHeap();
    }
    AState.counters["pages"] = pages;
    // The most the process has held so far: a print of many pages that
    // kept every page's layout would raise it by hundreds of megabytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    AState.counters["peak_MB"] = double(usage.ru_maxrss) / 1024;
}

// The floor: the same document handed to Qt as a QTextDocument, printed by
// Qt itself into a PDF file of the same page and resolution.
void BM_QtTextDocumentPrint(benchmark::State& AState, int AQuestions) {
    const TRichDocument document = PrintData(AQuestions);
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

// Building the print data alone: what every Print and Print Preview does
// before its pages are laid out.
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

void BM_PrintData(benchmark::State& AState, int AQuestions) {
    Exam(AQuestions);
    int items = 0;
    const long faults = PageFaults();
    for (auto _ : AState) {
        TRichDocument document = PrintData(AQuestions);
        items = document.ItemCount();
        benchmark::DoNotOptimize(document);
        // Given back once the pages are made, as the print and the preview
        // give their documents and the heap back when they end: no part of
        // the build, and each build starts from a heap given back.
        AState.PauseTiming();
        { const TRichDocument gone = std::move(document); }
        GiveBackFreeHeap();
        AState.ResumeTiming();
    }
    AState.counters["items"] = items;
    // Pages first written to, each dear on a virtual machine.
    AState.counters["faults"] =
        benchmark::Counter(double(PageFaults() - faults), benchmark::Counter::kAvgIterations);
}

// Its floor: the same paragraphs written into a QTextDocument by a
// QTextCursor, with the text style of each.
void BM_PrintDataQt(benchmark::State& AState, int AQuestions) {
    const TRichDocument source = PrintData(AQuestions);
    QStringList paragraphs;
    QList<bool> headings;
    for (const TRichItem& item : source.Items) {
        if (item.StartsParagraph() || paragraphs.isEmpty()) {
            paragraphs.append(QString());
            headings.append(item.StyleNo == 1);
        }
        paragraphs.last() += item.Text;
    }
    QTextCharFormat body;
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    for (auto _ : AState) {
        auto document = std::make_unique<QTextDocument>();
        document->setUndoRedoEnabled(false);
        {
            QTextCursor cursor(document.get());
            for (qsizetype i = 0; i < paragraphs.size(); ++i) {
                if (i > 0)
                    cursor.insertBlock();
                cursor.insertText(paragraphs[i], headings[i] ? heading : body);
            }
        }
        benchmark::DoNotOptimize(document->blockCount());
        // Given back out of the time, with the heap, as ours is.
        AState.PauseTiming();
        document.reset();
        GiveBackFreeHeap();
        AState.ResumeTiming();
    }
}

// The plainest floor: the document's text alone, printed by Qt.
void BM_QtPlainTextPrint(benchmark::State& AState, int AQuestions) {
    QTextDocument text;
    text.setPlainText(PrintData(AQuestions).PlainText());
    for (auto _ : AState) {
        QPrinter printer(QPrinter::HighResolution);
        SetupDesignerPrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Folder().filePath(QStringLiteral("plain.pdf")));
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

// The heap's free memory given back, as the preview gives it at Close.
void TrimHeap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The document the preview shows: print data with the kept headings.
struct TPreviewData {
    TRichDocument Document;
    TRVStyle Style;
};

const TPreviewData& PreviewData(int AQuestions) {
    static std::map<int, std::unique_ptr<TPreviewData>> made;
    std::unique_ptr<TPreviewData>& data = made[AQuestions];
    if (!data) {
        data = std::make_unique<TPreviewData>(TPreviewData{PrintData(AQuestions), Sheet()});
        KeepHeadingsWithNext(data->Document, data->Style);
    }
    return *data;
}

// Print Preview's layout: the pages laid out in the preview, its first page
// drawn on the screen.
void BM_PreviewLayout(benchmark::State& AState, int AQuestions) {
    const TPreviewData& data = PreviewData(AQuestions);
    TPrintPreviewFrame frame;
    frame.resize(1024, 768);
    frame.show();
    QApplication::processEvents();
    int pages = 0;
    for (auto _ : AState) {
        frame.Enter(data.Document, data.Style, QStringLiteral("Practice copy"), {}, {},
                    [](int, double) { return true; });
        frame.repaint();
        pages = frame.PageCount();
        AState.PauseTiming();
        frame.Leave();
        AState.ResumeTiming();
    }
    AState.counters["pages"] = pages;
}

// The floor: the print engine laying out the same document on a printer set
// up as the print's.
void BM_PrintLayout(benchmark::State& AState, int AQuestions) {
    const TPreviewData& data = PreviewData(AQuestions);
    const TRichDocument footer = MakePrintFooter(QStringLiteral("Practice copy"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    SetupDesignerPrinter(printer);
    int pages = 0;
    for (auto _ : AState) {
        auto engine = std::make_unique<TRichPrinter>(data.Document, data.Style);
        engine->SetFooter(&footer);
        pages = engine->FormatPages(printer);
        // Each starts from a heap given back, as each preview does after
        // its Close.
        AState.PauseTiming();
        engine.reset();
        TrimHeap();
        AState.ResumeTiming();
    }
    AState.counters["pages"] = pages;
}

// The plainest floor of a layout: the document's text alone, laid out by
// Qt on the printer's page.
void BM_QtPlainTextLayout(benchmark::State& AState, int AQuestions) {
    const QString text = PreviewData(AQuestions).Document.PlainText();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    SetupDesignerPrinter(printer);
    int pages = 0;
    for (auto _ : AState) {
        auto document = std::make_unique<QTextDocument>();
        document->setUndoRedoEnabled(false);
        document->setPlainText(text);
        document->documentLayout()->setPaintDevice(&printer);
        document->setPageSize(QSizeF(printer.width() * 0.8, printer.height() * 0.85));
        pages = document->pageCount();
        AState.PauseTiming();
        document.reset();
        TrimHeap();
        AState.ResumeTiming();
    }
    AState.counters["pages"] = pages;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The heap set up as the designer sets it up at its start: which blocks
    // come from the heap and which from mappings of their own decides what
    // a large print's memory costs.
    ReserveStartupHeap(1280 * 1024, std::size_t(4) * 1024 * 720);
    QApplication app(argc, argv);
    InstallAnswerPictures();
    // "--write-exam <file>": writes the exam of 9,999 questions, to preview
    // it by hand.
    if (argc == 3 && std::strcmp(argv[1], "--write-exam") == 0) {
        TMemoryStream bytes;
        Exam(kMostQuestions).Save(bytes);
        QFile file(QString::fromLocal8Bit(argv[2]));
        return file.open(QIODevice::WriteOnly) && file.write(bytes.Bytes()) > 0 ? 0 : 1;
    }
    for (const int questions : {kQuestions, kLongExams[0], kLongExams[1]}) {
        const std::string count = "_" + std::to_string(questions);
        auto* print =
            benchmark::RegisterBenchmark(("BM_DesignerPrintToPdf" + count).c_str(), BM_DesignerPrintToPdf, questions)
                ->Unit(benchmark::kMillisecond);
        // The base of the growth below: the median of three, as there.
        if (questions == 1000)
            print->Repetitions(3);
        // Qt's print of one document of 4,000 questions takes time in the
        // square of its length: the plain text is the floor there.
        if (questions != kLongExams[1])
            benchmark::RegisterBenchmark(("BM_QtTextDocumentPrint" + count).c_str(), BM_QtTextDocumentPrint, questions)
                ->Unit(benchmark::kMillisecond);
        if (questions != kQuestions)
            benchmark::RegisterBenchmark(("BM_QtPlainTextPrint" + count).c_str(), BM_QtPlainTextPrint, questions)
                ->Unit(benchmark::kMillisecond);
    }
    for (const int questions : kPrintDataExams) {
        const std::string count = "_" + std::to_string(questions);
        benchmark::RegisterBenchmark(("BM_PrintData" + count).c_str(), BM_PrintData, questions)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PrintDataQt" + count).c_str(), BM_PrintDataQt, questions)
            ->Unit(benchmark::kMillisecond);
    }
    // Seconds: one print a repetition; the median of three, so that a
    // moment of load on the machine does not decide the growth.
    benchmark::RegisterBenchmark(("BM_DesignerPrintToPdf_" + std::to_string(kMostQuestions)).c_str(),
                                 BM_DesignerPrintToPdf, kMostQuestions)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3);
    benchmark::RegisterBenchmark("BM_PreviewPageTurn", BM_PreviewPageTurn)->Unit(benchmark::kMillisecond);
    const std::string most = "_" + std::to_string(kMostQuestions);
    // Seconds each: one layout a repetition.
    benchmark::RegisterBenchmark(("BM_PreviewLayout" + most).c_str(), BM_PreviewLayout, kMostQuestions)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(("BM_PrintLayout" + most).c_str(), BM_PrintLayout, kMostQuestions)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(("BM_QtPlainTextLayout" + most).c_str(), BM_QtPlainTextLayout, kMostQuestions)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int questions : {kQuestions, kLongExams[0], kLongExams[1]}) {
        const std::string arg = "_" + std::to_string(questions);
        const std::string label =
            "designer print of " + std::to_string(questions) + " questions to PDF vs QTextDocument::print";
        reporter.PrintRatio(label.c_str(), "BM_DesignerPrintToPdf" + arg, "BM_QtTextDocumentPrint" + arg);
        const std::string plain =
            "designer print of " + std::to_string(questions) + " questions to PDF vs QTextDocument::print of its text";
        reporter.PrintRatio(plain.c_str(), "BM_DesignerPrintToPdf" + arg, "BM_QtPlainTextPrint" + arg);
    }
    const double shorter = reporter.TimeOf("BM_DesignerPrintToPdf_" + std::to_string(kLongExams[0]));
    const double longer = reporter.TimeOf("BM_DesignerPrintToPdf_" + std::to_string(kLongExams[1]));
    if (shorter > 0 && longer > 0)
        std::printf("designer print of %d questions / of %d questions = %.2f (linear: %.2f)\n", kLongExams[1],
                    kLongExams[0], longer / shorter, double(kLongExams[1]) / kLongExams[0]);
    for (const int questions : kPrintDataExams) {
        const std::string arg = "_" + std::to_string(questions);
        const std::string label = "print data of " + std::to_string(questions) +
                                  " questions vs the same paragraphs written into a QTextDocument";
        reporter.PrintRatio(label.c_str(), "BM_PrintData" + arg, "BM_PrintDataQt" + arg);
    }
    const double fewer = reporter.TimeOf("BM_PrintData_" + std::to_string(kPrintDataExams[0]));
    const double more = reporter.TimeOf("BM_PrintData_" + std::to_string(kPrintDataExams[1]));
    if (fewer > 0 && more > 0)
        std::printf("print data of %d questions / of %d questions = %.2f (goal: at most 4.6)\n", kPrintDataExams[1],
                    kPrintDataExams[0], more / fewer);
    const double thousand = reporter.TimeOf("BM_DesignerPrintToPdf_1000");
    const double mostPrint = reporter.TimeOf("BM_DesignerPrintToPdf" + most);
    if (thousand > 0 && mostPrint > 0)
        std::printf("designer print of %d questions / of 1000 questions = %.2f (goal: at most 11)\n", kMostQuestions,
                    mostPrint / thousand);
    reporter.PrintRatio("preview layout of 9999 questions vs Qt's layout of its plain text on the same page",
                        "BM_PreviewLayout" + most, "BM_QtPlainTextLayout" + most);
    reporter.PrintRatio("preview layout of 9999 questions vs the print engine's layout of the same document "
                        "(what the preview adds; no floor)",
                        "BM_PreviewLayout" + most, "BM_PrintLayout" + most);
    const double turn = reporter.TimeOf("BM_PreviewPageTurn");
    if (turn >= 0)
        std::printf("preview page turn: %.2f ms (one 60 Hz frame: 16.67 ms)\n", turn * 1000);
    return 0;
}
