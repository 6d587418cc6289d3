// The real designer program ends cleanly however its event loop ends: here
// the loop ends by itself after the first paint (as at a logout or a quit
// from outside) while the file named on the command line is still open.

#include "DesignerWindowTestSupport.h"
#include "designer/MainFormUnit.h"
#include "designer/PropertiesFrameUnit.h"
#include "import/ImportTempFolders.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELFileSave.h"
#include "model/ZELSectionCollection.h"
#include "services/FirstPaintProbe.h"
#include "support/ZelTest.h"
#include "support/model/ExamFileFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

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

bool WriteFile(const QString& APath, const QByteArray& ABytes) {
    QFile file(APath);
    return file.open(QIODevice::WriteOnly) && file.write(ABytes) == ABytes.size();
}

TEST(DesignerProgramEnd, TheEventLoopEndingWithAFileOpenEndsTheProgramCleanly) {
    QTemporaryDir folder(test::RunTempDir() + QStringLiteral("/designer-end-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString exam = folder.filePath(QStringLiteral("sections.zel"));
    const QByteArray bytes = ExamWithSections();
    ASSERT_TRUE(WriteFile(exam, bytes));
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

// ---- SIGTERM during a save ----

class SaveEndTest : public test::DesignerWindowTest {};

// The child of the next test: the designer as its program starts it (the
// end of SIGTERM served off the window's thread), an opened file changed
// and saved with Ctrl+S; the save stops once its temporary holds the new
// content, the window's thread busy, until SIGTERM ends the child.
TEST_F(SaveEndTest, TerminatedChild) {
    const QString path = qEnvironmentVariable("ZEL_SAVE_TERM_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "run by ASigtermDuringASaveLeavesTheFileAsItWasAndNoTemporary";
    RemoveImportFoldersOnTerminate();
    TZELDesignerMainForm window(nullptr);
    window.resize(1000, 700);
    window.show();
    QApplication::setActiveWindow(&window);
    window.OpenRecentFile(path);
    ASSERT_TRUE(window.ExamFile().IsOpened()) << Boxes.join(QLatin1Char('\n')).toStdString();
    QLineEdit* title = window.PropertiesFrame()->ExamTitleEdit();
    ASSERT_TRUE(title->isVisible());
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral(" changed"));
    ASSERT_TRUE(window.ExamFile().NeedSaving());
    SetBeforeReplaceHook([](const QString& ATemporary) { test::AnnounceReadyAndWait(ATemporary); });
    QTest::keyClick(title, Qt::Key_S, Qt::ControlModifier);
    SetBeforeReplaceHook({});
    ADD_FAILURE() << "not terminated";
}

// Told to end while a save has written its temporary but not yet put it in
// the file's place: the designer ends at once, the file is as it was and
// no temporary is left beside it.
TEST_F(SaveEndTest, ASigtermDuringASaveLeavesTheFileAsItWasAndNoTemporary) {
    QTemporaryDir folder(test::RunTempDir() + QStringLiteral("/designer-save-end-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString exam = folder.filePath(QStringLiteral("sections.zel"));
    const QByteArray bytes = ExamWithSections();
    ASSERT_TRUE(WriteFile(exam, bytes));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZEL_SAVE_TERM_FILE"), exam);
    environment.insert(QStringLiteral("TMPDIR"), folder.path());
    const QString temporary =
        test::StartChildUntilReady(child, QStringLiteral("SaveEndTest.TerminatedChild"), environment, 30000);
    ASSERT_FALSE(temporary.isEmpty());
    const QStringList before =
        QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_EQ(before, (QStringList{QFileInfo(temporary).fileName(), QStringLiteral("sections.zel")}))
        << "the save stands between its temporary and the rename";
    child.terminate();
    ASSERT_TRUE(child.waitForFinished(15000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("sections.zel")});
    QFile file(exam);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

}  // namespace
}  // namespace zel
