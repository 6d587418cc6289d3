// Designer printing of an exam of photos: 60 questions whose pictures are
// photo-like JPEG files (45 hot-area and point-and-shoot questions on a
// photo, each printed with its question picture and its correct answer,
// and 15 multiple-choice questions with a photo exhibit: 105 pictures),
// printed to a PDF file as the Print command prints it (print data, the
// kept headings, the print engine with its footer), against the floor:
// plain Qt decoding the same 105 pictures from the same bytes, one after
// another into one image, and drawing them one per page into a PDF file on
// the same printer. Goal: within 1.5 times. The peak memory of each is
// measured in a process of its own, and so is that of Print Preview of the
// exam with every page drawn: its peak, what it holds while open and what
// is left after Close, against the print's peak (goal: under 600 MB, near
// the print's, not growing with the pages).

#include "BenchRatio.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QAction>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "designer/ExamPrinting.h"
#include "designer/PrintPreviewFrameUnit.h"
#include "model/HotAreaKind.h"
#include "model/PointAndShootKind.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "views/print/AnswerPictures.h"

using namespace zel;

namespace {

constexpr int kPictureQuestions = 45;
constexpr int kExhibitQuestions = 15;
constexpr int kPhotoWidth = 1280;
constexpr int kPhotoHeight = 960;

// Noise over a gradient: JPEG keeps it large and decodes it slowly, as it
// does a camera's picture.
QByteArray Photo(quint32 ASeed) {
    QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
    std::mt19937 random(ASeed);
    for (int y = 0; y < kPhotoHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kPhotoWidth; ++x) {
            const quint32 noise = random();
            line[x] = qRgb((x * 190 / kPhotoWidth + int(noise & 63)) & 255,
                           (y * 190 / kPhotoHeight + int((noise >> 8) & 63)) & 255,
                           (int(ASeed * 37) + int((noise >> 16) & 63)) & 255);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

QByteArray Block(const QString& AText) {
    TRichDocument document;
    document.AddText(AText, 0, 0);
    return document.SaveToBytes();
}

void AppendBlock(const TQuestion& AQuestion, TMemoryStream& ADest, const QByteArray& AContent) {
    ADest.Seek(0, TSeekOrigin::soEnd);
    TMemoryStream block(AContent);
    AQuestion.WriteDataBlock(block, ADest);
}

const QString kText = QStringLiteral(
    "The photo was taken from the north tower at noon. Which part of the yard is in the shade of the wall? ");

struct TFixture {
    QTemporaryDir Folder;
    QString ExamFile;
    // The pictures in the order they are printed, and a file of them.
    QList<QByteArray> Printed;
    QString PicturesFile;
};

// The exam file, written once into a folder that the child processes read.
QByteArray MakeExamFile(QList<QByteArray>& APrinted) {
    TZELExamDocument document;
    TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
    exam->ExamTitle = QStringLiteral("Field trip");
    quint32 seed = 1;
    for (int i = 0; i < kPictureQuestions; ++i) {
        const quint8 type = i % 2 == 0 ? 9 : 3;
        auto* question = dynamic_cast<TImageQuestion*>(document.ExamCollection().AddNewQuestion(exam, type));
        AppendBlock(*question, question->QuestionTextStream(), Block(kText + kText));
        AppendBlock(*question, question->QuestionTextStream(), Block(kText));
        const TKindRect yard{200, 150, 640, 480};
        if (type == 9) {
            THotAreaData areas;
            areas.Areas = {yard, TKindRect{700, 500, 1100, 900}};
            question->QuestionData().SetBytes(areas.Encode());
            THotAreaCorrectAnswer flags;
            flags.Flags = {true, false};
            question->CorrectAnswerData().SetBytes(flags.Encode());
        } else {
            TPointAndShootCorrectAnswer answer;
            answer.Rect = yard;
            question->CorrectAnswerData().SetBytes(answer.Encode());
        }
        const QByteArray photo = Photo(seed++);
        question->ImageType = 2;
        question->BackgroundImage().SetBytes(photo);
        APrinted << photo << photo;
    }
    for (int i = 0; i < kExhibitQuestions; ++i) {
        auto& question = dynamic_cast<TMultipleChoiceQuestion&>(*document.ExamCollection().AddNewQuestion(exam, 0));
        question.ChoiceCount = 3;
        TMemoryStream& data = question.QuestionData();
        for (const QString& text : {kText, QStringLiteral("Case"), QStringLiteral("The east corner"),
                                    QStringLiteral("The gate"), QStringLiteral("The well"), kText})
            AppendBlock(question, data, Block(text));
        data.SetPosition(0);
        question.SetCorrectAnswerString(QStringLiteral("B"));
        const QByteArray photo = Photo(seed++);
        TMemoryStream& exhibits = question.ExhibitData();
        question.WriteDataString(QStringLiteral("Yard"), exhibits);
        WriteStreamByte(1, exhibits);
        TMemoryStream picture(photo);
        question.WriteDataBlock(picture, exhibits);
        exhibits.SetPosition(0);
        question.ExhibitCount = 1;
        APrinted << photo;
    }
    TMemoryStream file;
    document.Save(file);
    return file.Bytes();
}

TFixture& Fixture() {
    static TFixture* fixture = [] {
        auto* made = new TFixture;
        made->ExamFile = made->Folder.filePath(QStringLiteral("photos.zel"));
        QFile file(made->ExamFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(MakeExamFile(made->Printed));
        made->PicturesFile = made->Folder.filePath(QStringLiteral("pictures.bin"));
        QFile pictures(made->PicturesFile);
        if (pictures.open(QIODevice::WriteOnly)) {
            QDataStream out(&pictures);
            out << made->Printed;
        }
        return made;
    }();
    return *fixture;
}

// The open document, as the window holds it while the author prints.
TZELExamDocument& OpenExam(const QString& AFileName) {
    static TZELExamDocument* document = [&AFileName] {
        auto* loaded = new TZELExamDocument;
        QFile file(AFileName);
        if (file.open(QIODevice::ReadOnly)) {
            TMemoryStream bytes(file.readAll());
            loaded->Load(bytes, AFileName);
        }
        return loaded;
    }();
    return *document;
}

// What the Print command prints: every part but the user's responses.
constexpr TZELPrintOptions kOptions = 0x0BFF;

// The Print command from the chosen file on: print data, kept headings,
// the pages into the PDF file.
// Where the time of the last print went, in milliseconds: the print data
// with the kept headings, up to the first page out (its part of the
// layout and the page), the rest of the pages laid out and drawn.
struct TPhases {
    double Data = 0;
    double FirstPage = 0;
    double Pages = 0;
} gPhases;

int PrintExam(const QString& AExamFile, const QString& APdf) {
    TZELExamDocument& exam = OpenExam(AExamFile);
    QElapsedTimer timer;
    timer.start();
    QPrinter printer(QPrinter::HighResolution);
    SetupDesignerPrinter(printer);
    SetPrinterOutput(printer, QString(), APdf);
    TRichDocument document;
    GetPrintData(exam, document, kOptions, true, {true});
    TRVStyle style = MakeStyleMain();
    KeepHeadingsWithNext(document, style);
    gPhases.Data = timer.nsecsElapsed() / 1e6;
    TPrintJob job{QStringLiteral("Field trip"), 1, true, {}};
    job.OnPage = [&](int APrinted, double) {
        if (APrinted == 1)
            gPhases.FirstPage = timer.nsecsElapsed() / 1e6 - gPhases.Data;
        return true;
    };
    const int pages =
        PrintRichDocument(printer, document, style, MakePrintFooter(QStringLiteral("Practice copy")), job);
    gPhases.Pages = timer.nsecsElapsed() / 1e6 - gPhases.Data - gPhases.FirstPage;
    return pages;
}

// The floor: each picture decoded from its bytes and drawn on a page of its
// own, as large as the print draws it, on the same printer.
int PrintPlain(const QList<QByteArray>& APictures, const QString& APdf) {
    QPrinter printer(QPrinter::HighResolution);
    SetupDesignerPrinter(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(APdf);
    QPainter painter(&printer);
    const qreal scale = printer.logicalDpiX() / 96.0;
    int pages = 0;
    // One image that each picture is decoded into: the best plain Qt does
    // for many pictures of a size (fresh pixels for each cost more than the
    // decoding, here as in the print).
    QImage image;
    for (const QByteArray& bytes : APictures) {
        if (pages++ > 0)
            printer.newPage();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        if (!QImageReader(&buffer).read(&image))
            continue;
        // 600 pixels wide at most, as the print fits its pictures.
        const qreal width = std::min(600, image.width()) * scale;
        const qreal height = width * image.height() / std::max(1, image.width());
        painter.drawImage(QRectF(20 / 25.4 * printer.logicalDpiX(), 20 / 25.4 * printer.logicalDpiY(), width, height),
                          image);
        painter.drawText(QPointF(100, 100), QStringLiteral("Practice copy"));
    }
    painter.end();
    return pages;
}

void BM_DesignerPrintPhotosToPdf(benchmark::State& AState) {
    const QString pdf = Fixture().Folder.filePath(QStringLiteral("ours.pdf"));
    int pages = 0;
    for (auto _ : AState)
        pages = PrintExam(Fixture().ExamFile, pdf);
    AState.counters["pages"] = pages;
    AState.counters["MB"] = QFile(pdf).size() / 1048576.0;
    AState.counters["data_ms"] = gPhases.Data;
    AState.counters["first_page_ms"] = gPhases.FirstPage;
    AState.counters["pages_ms"] = gPhases.Pages;
}

void BM_PlainQtPicturesToPdf(benchmark::State& AState) {
    const QString pdf = Fixture().Folder.filePath(QStringLiteral("floor.pdf"));
    int pages = 0;
    for (auto _ : AState)
        pages = PrintPlain(Fixture().Printed, pdf);
    AState.counters["pages"] = pages;
    AState.counters["MB"] = QFile(pdf).size() / 1048576.0;
}

using zel::bench::StatusKB;

// A child: "--child-ours <exam file> <pdf>" or "--child-floor <pictures
// file> <pdf>"; prints the peak resident size of the process in kilobytes,
// the exam open (ours) or the pictures' bytes read (the floor) before the
// print.
int RunChild(bool AOurs, const QString& AInput, const QString& APdf) {
    InstallAnswerPictures();
    if (AOurs) {
        OpenExam(AInput);
        PrintExam(AInput, APdf);
    } else {
        QList<QByteArray> printed;
        QFile file(AInput);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        QDataStream in(&file);
        in >> printed;
        PrintPlain(printed, APdf);
    }
    std::printf("%lld\n", static_cast<long long>(StatusKB("VmHWM")));
    return 0;
}

// Print Preview of the exam, as the command shows it, each page gone to
// and drawn; prints the peak and the resident size in kilobytes with the
// preview open, after Close, and with the exam alone open before, and the
// pages.
int RunPreviewChild(const QString& AExamFile) {
    InstallAnswerPictures();
    TZELExamDocument& exam = OpenExam(AExamFile);
    TPrintPreviewFrame frame;
    frame.resize(1024, 768);
    frame.show();
    QApplication::processEvents();
    const qint64 before = StatusKB("VmRSS");
    {
        TRichDocument document;
        GetPrintData(exam, document, kOptions, false, {});
        TRVStyle style = MakeStyleMain();
        KeepHeadingsWithNext(document, style);
        if (!frame.Enter(std::move(document), style, QStringLiteral("Practice copy"), {}))
            return 2;
    }
    const int pages = frame.PageCount();
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            frame.acPreviewNextPage()->trigger();
        frame.repaint();
    }
    QApplication::processEvents();
    const qint64 open = StatusKB("VmRSS");
    const qint64 peak = StatusKB("VmHWM");
    frame.Leave();
    QApplication::processEvents();
    const qint64 closed = StatusKB("VmRSS");
    std::printf("%lld %lld %lld %lld %d\n", static_cast<long long>(peak), static_cast<long long>(open),
                static_cast<long long>(closed), static_cast<long long>(before), pages);
    return 0;
}

double ChildPeakMB(const char* ASwitch, const QString& AInput, const QString& APdf) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ASwitch), AInput, APdf});
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toLongLong() / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--child-preview") == 0)
        return RunPreviewChild(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && (std::strcmp(argv[1], "--child-ours") == 0 || std::strcmp(argv[1], "--child-floor") == 0))
        return RunChild(std::strcmp(argv[1], "--child-ours") == 0, QString::fromLocal8Bit(argv[2]),
                        QString::fromLocal8Bit(argv[3]));
    // "--write-exam <file>": writes the exam file, to print it by hand.
    if (argc == 3 && std::strcmp(argv[1], "--write-exam") == 0) {
        QList<QByteArray> printed;
        QFile file(QString::fromLocal8Bit(argv[2]));
        return file.open(QIODevice::WriteOnly) && file.write(MakeExamFile(printed)) > 0 ? 0 : 1;
    }
    InstallAnswerPictures();
    Fixture();
    OpenExam(Fixture().ExamFile);
    benchmark::RegisterBenchmark("BM_DesignerPrintPhotosToPdf", BM_DesignerPrintPhotosToPdf)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_PlainQtPicturesToPdf", BM_PlainQtPicturesToPdf)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("designer print of 60 questions with 105 photos to PDF vs plain Qt drawing them",
                        "BM_DesignerPrintPhotosToPdf", "BM_PlainQtPicturesToPdf");
    reporter.PrintCpuRatio("designer print of 60 questions with 105 photos to PDF vs plain Qt drawing them",
                           "BM_DesignerPrintPhotosToPdf", "BM_PlainQtPicturesToPdf");
    const double ours = ChildPeakMB("--child-ours", Fixture().ExamFile,
                                    Fixture().Folder.filePath(QStringLiteral("child-ours.pdf")));
    const double floor = ChildPeakMB("--child-floor", Fixture().PicturesFile,
                                     Fixture().Folder.filePath(QStringLiteral("child-floor.pdf")));
    std::printf("peak memory of a process that prints: ours %.0f MB, floor %.0f MB (goal: under 600 MB, not "
                "growing with the pages)\n",
                ours, floor);
    QProcess preview;
    preview.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child-preview"), Fixture().ExamFile});
    if (preview.waitForFinished(300000) && preview.exitCode() == 0) {
        const QList<QByteArray> figures = preview.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() == 5)
            std::printf("print preview of the same exam, %d pages each drawn: peak %.0f MB, held open %.0f MB, after "
                        "Close %.0f MB (the exam alone open: %.0f MB); the print's peak: %.0f MB\n",
                        figures[4].toInt(), figures[0].toLongLong() / 1024.0, figures[1].toLongLong() / 1024.0,
                        figures[2].toLongLong() / 1024.0, figures[3].toLongLong() / 1024.0, ours);
    }
    return 0;
}
