#include "OldFormatWriters.h"

#include <QDir>
#include <QFile>

// Writes the seed corpus of the exam-file fuzz targets when
// ZEL_FUZZ_SEED_DIR names a folder: one small file of every readable
// version, made by our own writers.
TEST(FuzzSeeds, WrittenWhenAsked) {
    using namespace zel;
    using namespace zel::test;
    const QString folder = qEnvironmentVariable("ZEL_FUZZ_SEED_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZEL_FUZZ_SEED_DIR is not set";
    QDir().mkpath(folder);
    QList<int> versions = OldFileVersions();
    versions << 63;
    for (int version : versions) {
        TExamDocument doc;
        BuildSampleDocument(doc.Doc, TInnerForm::Scrambled);
        AddEveryKindExam(doc);
        FillHeaderParts(doc);
        for (int i = 0; i < doc.Labs.Count(); ++i)
            doc.Labs.GetLab(i)->LabFlashContent.SetBytes(QByteArrayLiteral("FWS flash"));
        if (version == 11)
            doc.Properties.UsePassword = false;
        const QByteArray file = version == 63 ? doc.Save() : WriteOldExamFile(doc, version);
        QFile out(QStringLiteral("%1/v%2.zel").arg(folder).arg(version));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    TExamDocument empty;
    QFile out(folder + QStringLiteral("/empty.zel"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(empty.Save());
}
