// The real designer program ends cleanly however its event loop ends: here
// the loop ends by itself after the first paint (as at a logout or a quit
// from outside) while the file named on the command line is still open.

#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELSectionCollection.h"
#include "services/FirstPaintProbe.h"
#include "support/ZelTest.h"
#include "support/model/ExamFileFixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zel {
namespace {

// An exam whose questions stand in sections: each question that goes
// updates its section's count on the properties page.
QByteArray ExamWithSections() {
    TZELExamDocument document;
    document.SectionCollection().AddNewSection(QStringLiteral("Routing"));
    document.SectionCollection().AddNewSection(QStringLiteral("Switching"));
    TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
    exam->ExamTitle = QStringLiteral("Exit exam");
    exam->VirtualNode()->SetText(exam->ExamTitle);
    test::AddSampleQuestion(document, exam, 0, 1, QStringLiteral("Which route"), test::TInnerForm::Scrambled);
    test::AddSampleQuestion(document, exam, 8, 2, QStringLiteral("Fill the switch"), test::TInnerForm::Scrambled);
    test::AddSampleQuestion(document, exam, 1, 1, QStringLiteral("Both routes"), test::TInnerForm::Scrambled);
    return test::SaveToBytes(document);
}

TEST(DesignerProgramEnd, TheEventLoopEndingWithAFileOpenEndsTheProgramCleanly) {
    QTemporaryDir folder(test::RunTempDir() + QStringLiteral("/designer-end-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString exam = folder.filePath(QStringLiteral("sections.zel"));
    const QByteArray bytes = ExamWithSections();
    {
        QFile file(exam);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZEL_DATA_DIR"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("ZEL_CONFIG_DIR"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QLatin1String(QuitAfterFirstPaintVariable), QStringLiteral("1"));
    // Twice: the second start finds the settings the first one stored.
    for (int run = 0; run < 2; ++run) {
        QProcess designer;
        designer.setProcessEnvironment(environment);
        designer.setProcessChannelMode(QProcess::MergedChannels);
        designer.start(QStringLiteral(ZEL_DESIGNER_PROGRAM), {exam});
        const bool ended = designer.waitForFinished(60000);
        if (!ended)
            designer.kill();
        const QByteArray output = designer.readAll();
        ASSERT_TRUE(ended) << "run " << run << ": " << output.constData();
        EXPECT_EQ(designer.exitStatus(), QProcess::NormalExit) << "run " << run << ": " << output.constData();
        EXPECT_EQ(designer.exitCode(), 0) << "run " << run << ": " << output.constData();
    }
    // The file was only read.
    QFile file(exam);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

}  // namespace
}  // namespace zel
