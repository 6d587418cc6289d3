// Writes the seed corpus of the exam-file fuzz targets: one small file of
// every readable version, made by our own writers, and an empty document.
//
//   zel_fuzz_seeds <folder>
//
// The corpus in tests/fuzz/corpus/fuzz_loader and fuzz_reader was made with
// it; run it again when the file format's writers change.

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

#include "tools/SeedFile.h"

#include "support/model/OldFormatWriters.h"

using namespace zel;
using namespace zel::test;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zel_fuzz_seeds <folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    QList<int> versions = OldFileVersions();
    versions << CurrentFileVersion;
    for (int version : versions) {
        TZELExamDocument doc;
        BuildSampleDocument(doc, TInnerForm::Scrambled);
        AddEveryKindExam(doc);
        FillHeaderParts(doc);
        // Small labs keep the seeds small.
        for (int i = 0; i < doc.LabCollection().Count(); ++i)
            doc.LabCollection().GetLab(i)->LabFlashContent.SetBytes(QByteArrayLiteral("FWS flash"));
        if (version == 11)
            doc.FileProperties().UsePassword = false;
        const QByteArray file = version == CurrentFileVersion ? SaveToBytes(doc) : WriteOldExamFile(doc, version);
        if (!WriteSeed(folder, QStringLiteral("v%1.zel").arg(version), file))
            return 1;
    }
    TZELExamDocument empty;
    return WriteSeed(folder, QStringLiteral("empty.zel"), SaveToBytes(empty)) ? 0 : 1;
}
