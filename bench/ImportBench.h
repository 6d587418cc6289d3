#pragma once

// Shared by the import benches: one parse of a source file and its import
// into a new exam document, as the wizard's last step runs it.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchRatio.h"
#include "import/ImportProcessor.h"
#include "import/ImportWizardOptions.h"
#include "import/RTFExamParser.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"

namespace zel::bench {

// The number of exams the import made (kept from the optimiser).
template <class TParser>
int ParseAndImport(const QString& APath, TImportedType AType) {
    TZELExamDocument document;
    TParser parser(document.Style());
    parser.Parse(APath, GetQuestionNumberPattern(qntNumberWithDot), AType == itRTF);
    TIWOptions options;
    options.ImportedType = AType;
    options.SetAllSourceFileNames(APath);
    TImportProcessor processor(document);
    processor.Options = &options;
    processor.ExamParser = &parser;
    processor.ImportRTF(true);
    return document.ExamCollection().ItemCount();
}

// A source of one question whose header line is AMegabytes long (words of
// five characters), written once into AFolder; plain text or RTF.
inline QString LongLineSource(const QString& AFolder, int AMegabytes, bool ARtf) {
    const QString path = QDir(AFolder).filePath(QStringLiteral("line%1.%2").arg(AMegabytes).arg(QLatin1String(ARtf ? "rtf" : "txt")));
    if (QFile::exists(path))
        return path;
    const QByteArray line = "1. " + QByteArray("word ").repeated(AMegabytes * 1024 * 1024 / 5);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    if (ARtf)
        file.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard " + line + "\\par A. a\\par Answer: A\\par}");
    else
        file.write(line + "\nA. a\nAnswer: A\n");
    return path;
}

// A source of 400,000 numbered questions of four lines each, about 32 MB.
// Numbers past 9999 are no question headers, so question 9999 holds the
// rest of the file: some 25 MB of text in 1.5 million lines. With
// AOrdinary the same lines make 9,999 questions of equal size (only every
// fortieth question keeps its number).
inline QByteArray ManyQuestionsText(bool AOrdinary) {
    QByteArray text;
    text.reserve(34 * 1024 * 1024);
    for (int i = 1; i <= 400000; ++i) {
        if (!AOrdinary || (i - 1) % 40 == 0)
            text += QByteArray::number(AOrdinary ? (i - 1) / 40 + 1 : i) + ". ";
        text += "Which device routes packets, question " + QByteArray::number(i) +
                "?\nA. A switch\nB. A router\nAnswer: B\n";
    }
    return text;
}

// The paragraphs of AText as RTF, cut at the last paragraph that ends
// within AMaxBytes.
inline QByteArray TextAsRtf(const QByteArray& AText, qsizetype AMaxBytes) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\\pard\\plain ";
    rtf.reserve(AMaxBytes + 64);
    qsizetype from = 0;
    while (from < AText.size()) {
        qsizetype end = AText.indexOf('\n', from);
        if (end < 0)
            end = AText.size();
        const QByteArrayView line(AText.constData() + from, end - from);
        if (rtf.size() + line.size() + 8 > AMaxBytes)
            break;
        rtf += line;
        rtf += "\\par\n";
        from = end + 1;
    }
    return rtf + "}";
}

// AFolder/AName holding ABytes, written when missing.
inline QString WriteSourceOnce(const QString& AFolder, const QString& AName, const std::function<QByteArray()>& ABytes) {
    const QString path = QDir(AFolder).filePath(AName);
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(ABytes());
    }
    return path;
}

// Peak memory is measured in a fresh process of the bench program itself,
// started as "<program> --peak-child <work> <file>": it runs AWork once on
// the file and prints the seconds it took and its peak resident size.
constexpr const char* kPeakChildSwitch = "--peak-child";

// Runs the child side when argv asks for it; the return value is then the
// process's exit code, else -1.
inline int RunPeakChildIfAsked(int argc, char** argv,
                               const std::function<int(const QString& AWork, const QString& APath)>& AWork) {
    if (argc < 4 || qstrcmp(argv[1], kPeakChildSwitch) != 0)
        return -1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    QGuiApplication app(appArgc, argv);
    QElapsedTimer timer;
    timer.start();
    const int result = AWork(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    std::printf("%.3f %lld %d\n", timer.nsecsElapsed() / 1e9, static_cast<long long>(StatusKB("VmHWM")), result);
    return 0;
}

struct TPeakFigures {
    double Seconds = -1;
    double PeakMB = -1;
};

// The median of ARuns fresh child processes doing AWork on APath.
inline TPeakFigures MeasurePeak(const QString& AWork, const QString& APath, int ARuns = 3) {
    std::vector<double> seconds;
    std::vector<double> peaks;
    for (int i = 0; i < ARuns; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kPeakChildSwitch), AWork, APath});
        if (!child.waitForFinished(300000) || child.exitCode() != 0)
            continue;
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() < 2)
            continue;
        seconds.push_back(fields[0].toDouble());
        peaks.push_back(fields[1].toDouble() / 1024.0);
    }
    if (seconds.empty())
        return {};
    std::sort(seconds.begin(), seconds.end());
    std::sort(peaks.begin(), peaks.end());
    return {seconds[seconds.size() / 2], peaks[peaks.size() / 2]};
}

inline void PrintPeakRatio(const char* ALabel, const TPeakFigures& AOurs, const TPeakFigures& AFloor) {
    if (AOurs.PeakMB < 0 || AFloor.PeakMB <= 0) {
        std::printf("%s: the child processes failed\n", ALabel);
        return;
    }
    std::printf("%s, fresh process: ours %.2f s and %.0f MB peak, reference %.2f s and %.0f MB peak: "
                "ours / reference = %.3f (time), %.3f (peak memory)\n",
                ALabel, AOurs.Seconds, AOurs.PeakMB, AFloor.Seconds, AFloor.PeakMB, AOurs.Seconds / AFloor.Seconds,
                AOurs.PeakMB / AFloor.PeakMB);
}

}  // namespace zel::bench
