// Import of an OpenDocument text of 200 questions with 50 pictures: unpack,
// body walk, pictures, cutting and converting. Reported with the process's
// peak memory; the goal is under 3 s. Then one question whose paragraph
// holds 6 and 60 MB of text (a small archive): the import grows with the
// paragraph, no faster, beside the floor that unpacks the same archive and
// reads its paragraph's text with QXmlStreamReader.

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

#include "BenchRatio.h"
#include "ImportBench.h"
#include "import/ImportProcessor.h"
#include "import/ImportWizardOptions.h"
#include "import/ODTExamParser.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "platform/ZipLibrary.h"

using namespace zel;

namespace {

// Copies the bytes into a malloc buffer, with one spare byte so an empty array still asks for a
// nonzero size. The free flag of 1 hands the buffer to libzip, which frees it with free() and
// reads it when the archive is closed, after ABytes may be gone.
void AddEntry(zip_t* AArchive, const char* AName, const QByteArray& ABytes) {
    void* copy = std::malloc(static_cast<size_t>(ABytes.size()) + 1);
    std::memcpy(copy, ABytes.constData(), static_cast<size_t>(ABytes.size()));
    zip_source_t* source = ZipLibrary().SourceBuffer(AArchive, copy, zip_uint64_t(ABytes.size()), 1);
    ZipLibrary().FileAdd(AArchive, AName, source, ZIP_FL_ENC_UTF_8);
}

// Builds exam.odt once. The temporary directory keeps it, and the long-paragraph archives, for the
// life of the program.
struct TFixture {
    QTemporaryDir Dir;
    QString Path;
    TFixture() {
        QString body;
        // Every fourth question is followed by picture p(i/4). Question 4 gets p1 and question 200
        // gets p50, which matches the 50 images added below.
        for (int i = 1; i <= 200; ++i) {
            body += QStringLiteral("<text:p>%1. Which device routes <text:span text:style-name=\"T1\">packets</text:span>"
                                   " between networks?</text:p>").arg(i);
            if (i % 4 == 0)
                body += QStringLiteral("<text:p><draw:frame><draw:image xlink:href=\"Pictures/p%1.png\"/>"
                                       "</draw:frame></text:p>").arg(i / 4);
            // Four answer paragraphs and a paragraph holding a link follow each question.
            body += QStringLiteral("<text:p>A. A switch</text:p><text:p>B. A router</text:p><text:p>C. A hub</text:p>"
                                   "<text:p>Answer: B</text:p><text:p>See <text:a xlink:href=\"http://example.com\">"
                                   "the notes</text:a>.</text:p>");
        }
        const QByteArray content =
            (QStringLiteral("<?xml version=\"1.0\"?><office:document-content xmlns:office=\"o\" xmlns:style=\"s\" "
                            "xmlns:text=\"t\" xmlns:draw=\"d\" xmlns:fo=\"f\" xmlns:xlink=\"x\"><office:automatic-styles>"
                            "<style:style style:name=\"T1\"><style:text-properties fo:font-weight=\"bold\"/>"
                            "</style:style></office:automatic-styles><office:body><office:text>") +
             body + QStringLiteral("</office:text></office:body></office:document-content>"))
                .toUtf8();
        Path = Dir.filePath(QStringLiteral("exam.odt"));
        int error = 0;
        // ZIP_TRUNCATE rewrites any archive already at the path.
        zip_t* archive = ZipLibrary().Open(QFile::encodeName(Path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        AddEntry(archive, "content.xml", content);
        for (int p = 1; p <= 50; ++p) {
            // Each picture has its own hue, p × 7 mod 360. For example, p = 50 gives hue 350.
            QImage image(320, 240, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(p * 7 % 360, 200, 200));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            AddEntry(archive, QStringLiteral("Pictures/p%1.png").arg(p).toUtf8().constData(), bytes);
        }
        // The archive's entries, and the buffers handed over in AddEntry, are written here.
        ZipLibrary().Close(archive);
    }
};

const TFixture& Fixture() {
    static const TFixture fixture;
    return fixture;
}

void BM_ImportOdtFile(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(bench::ParseAndImport<TODTExamParser>(Fixture().Path, itODT));
}

// An archive whose one question's paragraph holds AMegabytes of words.
QString LongParagraphOdt(int AMegabytes) {
    // Cached per size, so the 6 MB and 60 MB archives are each written once, by whichever
    // benchmark or peak measurement asks first.
    const QString path = Fixture().Dir.filePath(QStringLiteral("paragraph%1.odt").arg(AMegabytes));
    if (QFile::exists(path))
        return path;
    // "word " is 5 bytes. For 6 MB it repeats 6 × 1,048,576 / 5 = 1,258,291 times, which is
    // 6,291,455 bytes in one paragraph.
    const QByteArray content =
        "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"o\" xmlns:style=\"s\" xmlns:text=\"t\">"
        "<office:body><office:text><text:p>1. " +
        QByteArray("word ").repeated(AMegabytes * 1024 * 1024 / 5) +
        "</text:p><text:p>A. yes</text:p><text:p>Answer: A</text:p></office:text></office:body>"
        "</office:document-content>";
    int error = 0;
    zip_t* archive = ZipLibrary().Open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    AddEntry(archive, "content.xml", content);
    ZipLibrary().Close(archive);
    return path;
}

// The floor: the archive unpacked and its paragraphs' text read.
int ReadOdtText(const QString& APath) {
    int error = 0;
    zip_t* archive = ZipLibrary().Open(QFile::encodeName(APath).constData(), ZIP_RDONLY, &error);
    // Index 0 is the only entry of the long-paragraph archives and the first entry of exam.odt.
    zip_file_t* file = ZipLibrary().FopenIndex(archive, 0, 0);
    QByteArray content;
    char buffer[65536];
    // Reads the entry whole in 64 KB chunks before parsing, as unpacking is part of the floor.
    for (zip_int64_t n; (n = ZipLibrary().Fread(file, buffer, sizeof(buffer))) > 0;)
        content.append(buffer, n);
    ZipLibrary().Fclose(file);
    ZipLibrary().Close(archive);
    QXmlStreamReader xml(content);
    int paragraphs = 0;
    QString text;
    while (!xml.atEnd()) {
        // name() is the local name, so text:p matches. IncludeChildElements also gathers text
        // nested in spans and links.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("p")) {
            text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            ++paragraphs;
        }
    }
    // Adding the parity of the last paragraph's length makes the result depend on the text read.
    // For the long-paragraph archives, "Answer: A" has 9 characters, so 3 paragraphs give 4.
    return paragraphs + int(text.size() % 2);
}

void ImportLongParagraph(benchmark::State& AState, int AMegabytes) {
    // The archive is made before the loop, so writing it is never timed.
    const QString path = LongParagraphOdt(AMegabytes);
    for (auto _ : AState)
        benchmark::DoNotOptimize(bench::ParseAndImport<TODTExamParser>(path, itODT));
}

void ReadLongParagraph(benchmark::State& AState, int AMegabytes) {
    const QString path = LongParagraphOdt(AMegabytes);
    for (auto _ : AState)
        benchmark::DoNotOptimize(ReadOdtText(path));
}

void BM_ImportOdtParagraph6MB(benchmark::State& AState) { ImportLongParagraph(AState, 6); }
void BM_ImportOdtParagraph60MB(benchmark::State& AState) { ImportLongParagraph(AState, 60); }
void BM_ReadOdtParagraph6MB(benchmark::State& AState) { ReadLongParagraph(AState, 6); }
void BM_ReadOdtParagraph60MB(benchmark::State& AState) { ReadLongParagraph(AState, 60); }

// Repeats for at least one second. The multi-megabyte cases below each run a single pass.
BENCHMARK(BM_ImportOdtFile)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImportOdtParagraph6MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadOdtParagraph6MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportOdtParagraph60MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadOdtParagraph60MB)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // A non-negative result means this process was started only to run one piece of work for a
    // peak-memory measurement, and it exits with that result.
    const int child = bench::RunPeakChildIfAsked(argc, argv, [](const QString& AWork, const QString& APath) {
        return AWork == QStringLiteral("import") ? bench::ParseAndImport<TODTExamParser>(APath, itODT)
                                                 : ReadOdtText(APath);
    });
    if (child >= 0)
        return child;
    return zel::bench::RunBenchProgram<QGuiApplication>(
        argc, argv, [] { Fixture(); },
        [](const zel::bench::TRatioReporter& AReporter) {
            // ru_maxrss is taken as kilobytes, as Linux reports it, so dividing by 1024 gives
            // megabytes.
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("Peak memory of the process: %.1f MB (goal for the import: under 3 s)\n",
                        usage.ru_maxrss / 1024.0);
            AReporter.PrintRatio("6 MB paragraph: ODT import vs unpacking and reading its text",
                                 "BM_ImportOdtParagraph6MB", "BM_ReadOdtParagraph6MB");
            AReporter.PrintRatio("60 MB paragraph: ODT import vs unpacking and reading its text",
                                 "BM_ImportOdtParagraph60MB", "BM_ReadOdtParagraph60MB");
            // Both peaks come from MeasurePeak with the same 60 MB archive, one for the import and
            // one for the plain read.
            bench::PrintPeakRatio("60 MB paragraph: ODT import vs unpacking and reading its text",
                                  bench::MeasurePeak(QStringLiteral("import"), LongParagraphOdt(60)),
                                  bench::MeasurePeak(QStringLiteral("read"), LongParagraphOdt(60)));
        });
}
