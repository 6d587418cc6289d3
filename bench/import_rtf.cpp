// Import of an RTF file of 200 questions with 50 pictures as a word
// processor writes them (inline pictures with a metafile copy, and picture
// shapes whose properties and fallback copy are no text): reading, cutting
// into questions, reducing the pictures and converting the questions. The
// floor does the bulk of that work the plainest way: it reads the same RTF
// into a rich-text document and decodes every picture the reader meets with
// Qt and encodes it again as the import stores it (JPEG, quality 90).

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

#include "BenchRatio.h"
#include "ImportBench.h"
#include "import/ImportProcessor.h"
#include "import/ImportWizardOptions.h"
#include "import/RTFExamParser.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "platform/richtext/RichRTF.h"

using namespace zel;

namespace {

QByteArray PictureHex(int AIndex) {
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((AIndex * 37) % 360, 160, 220));
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, (AIndex * 11) % 256));
    return TRichPicture::FromImage(image, rpfPNG).Data.toHex();
}

QByteArray WordProcessorExam() {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\n"
                     "{\\colortbl;\\red0\\green0\\blue0;}{\\*\\generator Writer;}\n"
                     "\\pard\\plain An exam of two hundred questions.\\par\n";
    int pictures = 0;
    for (int i = 1; i <= 200; ++i) {
        const bool picture = i % 4 == 0;
        const bool hotSpot = picture && i % 8 == 0;
        rtf += "\\pard\\plain " + QByteArray::number(i) + (hotSpot ? ". HOTSPOT" : ".") +
               " Which of these routes packets between networks, question " + QByteArray::number(i) + "?\\par\n";
        if (picture) {
            const QByteArray hex = PictureHex(pictures++);
            if (hotSpot)
                rtf += "\\pard\\plain {\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright4800\\shpbottom3000\\shpwr3"
                       "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\picwgoal4800\\pichgoal3000"
                       "\\pngblip\n" + hex + "}}}{\\sp{\\sn wzName}{\\sv Picture " + QByteArray::number(i) + "}}}"
                       "{\\shprslt{\\*\\shppict{\\pict\\pngblip\n" + hex + "}}{\\nonshppict{\\pict\\wmetafile8\n"
                       "0100090000}}}}\\par\n";
            else
                rtf += "\\pard\\plain {\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzName}{\\sv }}}\\picwgoal4800"
                       "\\pichgoal3000\\pngblip\n" + hex + "}}{\\nonshppict{\\pict\\wmetafile8\n0100090000}}\\par\n";
        }
        if (hotSpot) {
            rtf += "\\pard\\plain Answer: <map><r><x1>1</x1><y1>1</y1><x2>60</x2><y2>40</y2></r></map>\\par\n";
        } else {
            rtf += "\\pard\\plain A. A {\\b switch}\\par\n\\pard\\plain B. A router\\par\n"
                   "\\pard\\plain C. A hub\\par\n\\pard\\plain D. A repeater\\par\n\\pard\\plain Answer: B\\par\n";
        }
        rtf += "\\pard\\plain Section: Routing\\par\n\\pard\\plain Routers work at {\\i layer three}.\\par\n";
    }
    return rtf + "}";
}

struct TFixture {
    QTemporaryDir Dir;
    QString Path;
    QByteArray Bytes;
    TFixture() : Path(Dir.filePath(QStringLiteral("exam.rtf"))), Bytes(WordProcessorExam()) {
        QFile file(Path);
        file.open(QIODevice::WriteOnly);
        file.write(Bytes);
    }
};

const TFixture& Fixture() {
    static const TFixture fixture;
    return fixture;
}

void BM_ImportRtfFile(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(bench::ParseAndImport<TRTFExamParser>(Fixture().Path, itRTF));
}

void BM_ReadRtfAndRecodePictures(benchmark::State& AState) {
    for (auto _ : AState) {
        QFile file(Fixture().Path);
        file.open(QIODevice::ReadOnly);
        TRVStyle style;
        TRichDocument document;
        TRTFReadOptions options;
        options.OnPicture = [](TRichPicture& APicture, int) {
            QImage image;
            if (!image.loadFromData(APicture.Data))
                return;
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 90);
            APicture.Data = jpeg;
            APicture.Format = rpfJPEG;
        };
        ReadRTF(file.readAll(), document, style, options);
        benchmark::DoNotOptimize(document.ItemCount());
    }
}

// One question whose header is a single RTF line of 1 to 16 MB: the parse
// and import grow with the line, no faster. The floor reads the same RTF
// into a rich-text document alone.
void BM_ImportLongRtfLine(benchmark::State& AState) {
    const QString path = bench::LongLineSource(Fixture().Dir.path(), int(AState.range(0)), true);
    for (auto _ : AState)
        benchmark::DoNotOptimize(bench::ParseAndImport<TRTFExamParser>(path, itRTF));
    AState.SetComplexityN(AState.range(0));
}

void BM_ReadLongRtfLineAlone(benchmark::State& AState) {
    const QString path = bench::LongLineSource(Fixture().Dir.path(), int(AState.range(0)), true);
    for (auto _ : AState) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        TRVStyle style;
        TRichDocument document;
        ReadRTF(file.readAll(), document, style);
        benchmark::DoNotOptimize(document.ItemCount());
    }
    AState.SetComplexityN(AState.range(0));
}

// About 25 MB of RTF paragraphs of 400,000-odd numbered questions (numbers
// past 9999 are no headers, so the last question holds most of the file),
// and the same paragraphs as 9,999 questions. The floor reads the same RTF
// into a rich-text document alone.
const QString& ManyQuestionsRtfPath(bool AOrdinary) {
    constexpr qsizetype kBytes = 25 * 1024 * 1024;
    static const QString numbered = bench::WriteSourceOnce(Fixture().Dir.path(), QStringLiteral("numbered.rtf"), [] {
        return bench::TextAsRtf(bench::ManyQuestionsText(false), kBytes);
    });
    static const QString ordinary = bench::WriteSourceOnce(Fixture().Dir.path(), QStringLiteral("ordinary.rtf"), [] {
        return bench::TextAsRtf(bench::ManyQuestionsText(true), kBytes);
    });
    return AOrdinary ? ordinary : numbered;
}

int ReadRtfAlone(const QString& APath) {
    QFile file(APath);
    file.open(QIODevice::ReadOnly);
    TRVStyle style;
    TRichDocument document;
    ReadRTF(file.readAll(), document, style);
    return document.ItemCount();
}

void BM_ImportRtfNumberedPast9999(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(bench::ParseAndImport<TRTFExamParser>(ManyQuestionsRtfPath(false), itRTF));
}

void BM_ImportRtfOrdinary9999(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(bench::ParseAndImport<TRTFExamParser>(ManyQuestionsRtfPath(true), itRTF));
}

void BM_ReadManyQuestionsRtfAlone(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(ReadRtfAlone(ManyQuestionsRtfPath(false)));
}
// An RTF of ARuns text runs in questions of 60 runs each. With ADistinct
// the runs differ in what the import keeps of a format: each run's emphasis
// (bold, italic, underline: 8 kinds) differs from its neighbour's, its
// raise steps through 15 values and its colour through 4,000, as a
// converted document of many formats has; without, every run has the same
// format, in bytes of the same length. A run is one letter after its five
// control words. AAlternate (without ADistinct) switches bold on and off
// run by run: as many runs and items as the distinct source, only two
// styles.
QByteArray RunsRtf(int ARuns, bool ADistinct, bool AAlternate = false) {
    constexpr int kColours = 4000;
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}{\\colortbl;";
    for (int c = 0; c < kColours; ++c)
        rtf += "\\red" + QByteArray::number(c % 256) + "\\green" + QByteArray::number((c / 256) * 16) + "\\blue" +
               QByteArray::number(255 - c % 200) + ";";
    rtf += "}\n\\pard An exam of many formats.\\par\n";
    char run[64];
    for (int i = 0; i < ARuns; ++i) {
        if (i % 60 == 0)
            rtf += "\\pard " + QByteArray::number(i / 60 + 1) + ". ";
        const int emphasis = ADistinct ? i % 8 : (AAlternate ? i % 2 : 0);
        const int raise = ADistinct ? 2 * ((i / 8) % 15) : 0;
        const int colour = ADistinct ? 1 + (i / 120) % kColours : 1;
        std::snprintf(run, sizeof(run), "\\cf%04d\\b%d\\i%d\\ul%d\\up%02d %c", colour, emphasis & 1,
                      (emphasis >> 1) & 1, (emphasis >> 2) & 1, raise, 'a' + i % 26);
        rtf += run;
        if (i % 60 == 59)
            rtf += "\\par\n\\pard A. yes\\par\n\\pard B. no\\par\n\\pard Answer: A\\par\n";
    }
    return rtf + "\\par}";
}

// 42,000 runs make about 1 MB.
constexpr int kRunsPerMegabyte = 42000;

QString RunsSource(int AMegabytes, bool ADistinct) {
    const QString path = Fixture().Dir.filePath(
        QStringLiteral("runs%1%2.rtf").arg(AMegabytes).arg(QLatin1String(ADistinct ? "distinct" : "shared")));
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(RunsRtf(AMegabytes * kRunsPerMegabyte, ADistinct));
    }
    return path;
}

void ImportRuns(benchmark::State& AState, int AMegabytes, bool ADistinct) {
    const QString path = RunsSource(AMegabytes, ADistinct);
    for (auto _ : AState)
        benchmark::DoNotOptimize(bench::ParseAndImport<TRTFExamParser>(path, itRTF));
    AState.counters["MB"] = double(QFileInfo(path).size()) / (1024 * 1024);
}

// What the wizard's preview does with the same bytes: the RTF read alone.
void ReadRuns(benchmark::State& AState, int AMegabytes, bool ADistinct, bool AAlternate = false) {
    QByteArray bytes;
    if (AAlternate) {
        bytes = RunsRtf(AMegabytes * kRunsPerMegabyte, false, true);
    } else {
        QFile file(RunsSource(AMegabytes, ADistinct));
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }
    int styles = 0;
    for (auto _ : AState) {
        TRVStyle style = MakeStyleMain();
        TRichDocument document;
        ReadRTF(bytes, document, style);
        styles = style.TextStyleCount();
        benchmark::DoNotOptimize(document.ItemCount());
    }
    AState.counters["styles"] = styles;
}

void BM_ImportRtfDistinctRuns1MB(benchmark::State& AState) { ImportRuns(AState, 1, true); }
void BM_ImportRtfSharedRun1MB(benchmark::State& AState) { ImportRuns(AState, 1, false); }
void BM_ImportRtfDistinctRuns8MB(benchmark::State& AState) { ImportRuns(AState, 8, true); }
void BM_ImportRtfSharedRun8MB(benchmark::State& AState) { ImportRuns(AState, 8, false); }
void BM_ReadRtfDistinctRuns8MB(benchmark::State& AState) { ReadRuns(AState, 8, true); }
void BM_ReadRtfSharedRun8MB(benchmark::State& AState) { ReadRuns(AState, 8, false); }
void BM_ReadRtfTwoAlternatingFormats8MB(benchmark::State& AState) { ReadRuns(AState, 8, false, true); }

BENCHMARK(BM_ImportRtfFile)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImportRtfDistinctRuns1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportRtfSharedRun1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportRtfDistinctRuns8MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportRtfSharedRun8MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadRtfDistinctRuns8MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadRtfSharedRun8MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadRtfTwoAlternatingFormats8MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadRtfAndRecodePictures)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImportLongRtfLine)
    ->RangeMultiplier(4)
    ->Range(1, 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ReadLongRtfLineAlone)
    ->RangeMultiplier(4)
    ->Range(1, 16)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ImportRtfNumberedPast9999)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportRtfOrdinary9999)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadManyQuestionsRtfAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    const int child = bench::RunPeakChildIfAsked(argc, argv, [](const QString& AWork, const QString& APath) {
        return AWork == QStringLiteral("import") ? bench::ParseAndImport<TRTFExamParser>(APath, itRTF)
                                                 : ReadRtfAlone(APath);
    });
    if (child >= 0)
        return child;
    return zel::bench::RunBenchProgram<QGuiApplication>(
        argc, argv, [] { Fixture(); },
        [](const zel::bench::TRatioReporter& AReporter) {
            AReporter.PrintRatio("RTF import vs reading the RTF and recoding its pictures", "BM_ImportRtfFile",
                                 "BM_ReadRtfAndRecodePictures");
            AReporter.PrintCpuRatio("RTF import vs reading the RTF and recoding its pictures", "BM_ImportRtfFile",
                                    "BM_ReadRtfAndRecodePictures");
            AReporter.PrintRatio("16 MB line: RTF import vs reading the RTF alone", "BM_ImportLongRtfLine",
                                 "BM_ReadLongRtfLineAlone");
            AReporter.PrintRatio("25 MB RTF, numbered past 9999: import vs reading the RTF alone",
                                 "BM_ImportRtfNumberedPast9999", "BM_ReadManyQuestionsRtfAlone");
            AReporter.PrintRatio("25 MB RTF, 9,999 questions: import vs reading the RTF alone",
                                 "BM_ImportRtfOrdinary9999", "BM_ReadManyQuestionsRtfAlone");
            // Memory in fresh processes, ours and the floor alike.
            const bench::TPeakFigures floor = bench::MeasurePeak(QStringLiteral("read"), ManyQuestionsRtfPath(false));
            bench::PrintPeakRatio("25 MB RTF, numbered past 9999: import vs reading the RTF alone",
                                  bench::MeasurePeak(QStringLiteral("import"), ManyQuestionsRtfPath(false)), floor);
            bench::PrintPeakRatio("25 MB RTF, 9,999 questions: import vs reading the RTF alone",
                                  bench::MeasurePeak(QStringLiteral("import"), ManyQuestionsRtfPath(true)), floor);
            AReporter.PrintRatio("1 MB RTF import: 42,000 runs of formats the import keeps vs one shared format",
                                 "BM_ImportRtfDistinctRuns1MB", "BM_ImportRtfSharedRun1MB");
            AReporter.PrintRatio("8 MB RTF import: distinct runs vs one shared format", "BM_ImportRtfDistinctRuns8MB",
                                 "BM_ImportRtfSharedRun8MB");
            AReporter.PrintRatio("8 MB RTF read: distinct runs vs one shared format", "BM_ReadRtfDistinctRuns8MB",
                                 "BM_ReadRtfSharedRun8MB");
            AReporter.PrintRatio("8 MB RTF read: distinct runs vs as many runs of two formats",
                                 "BM_ReadRtfDistinctRuns8MB", "BM_ReadRtfTwoAlternatingFormats8MB");
            const double seconds = AReporter.TimeOf("BM_ImportRtfDistinctRuns8MB");
            if (seconds >= 0)
                std::printf("8 MB RTF of distinct runs imported in %.2f s (goal: under 10 s)\n", seconds);
        });
}
