// The folders an import unpacks into: gone when the designer is told to end
// while a parse holds one, and swept at the next start when a killed one
// left them behind, never taking a folder of a designer still running.

#include "ImportTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cstdio>

#include "import/ImportTempFolders.h"

using namespace zel;
using namespace zel::test;

namespace {

QStringList ImportFolders(const QString& AParent) {
    return QDir(AParent).entryList({QStringLiteral("zel-import-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

TEST(ImportFolders, ASweepTakesOnlyFoldersOfDesignersNoLongerRunning) {
    QTemporaryDir parent;
    const QString own = QStringLiteral("zel-import-%1-aaaaaa").arg(QCoreApplication::applicationPid());
    const QStringList names = {
        QStringLiteral("zel-import-999999999-dead"),  // no such process: swept
        own,                                          // this process
        QStringLiteral("zel-import-1-init"),          // a process that runs
        QStringLiteral("zel-import-noowner"),         // not of our naming
        QStringLiteral("something-else"),
    };
    for (const QString& name : names) {
        ASSERT_TRUE(QDir(parent.path()).mkpath(name + QStringLiteral("/Pictures")));
        WriteSourceFile(parent, name + QStringLiteral("/content.xml"), QByteArray("<x/>"));
    }
    EXPECT_EQ(SweepStaleImportFolders(parent.path()), 1);
    QStringList left = QDir(parent.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected = names.mid(1);
    expected.sort();
    EXPECT_EQ(left, expected);
}

// The child of the next test: a parse holds its folder until SIGTERM.
TEST(ImportFolders, TerminatedChild) {
    const QString source = qEnvironmentVariable("ZEL_IMPORT_TERM_SOURCE");
    if (source.isEmpty())
        GTEST_SKIP() << "run by ASigtermRemovesTheFolderOfAnOpenParse";
    RemoveImportFoldersOnTerminate();
    TRVStyle style;
    TRTFExamParser parser(style);
    parser.Parse(source, GetQuestionNumberPattern(qntNumberWithDot), false);
    ASSERT_TRUE(QFileInfo(parser.TempFilePath()).isDir());
    std::printf("READY %s\n", qPrintable(parser.TempFilePath()));
    std::fflush(stdout);
    QEventLoop loop;
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    ADD_FAILURE() << "not terminated";
}

TEST(ImportFolders, ASigtermRemovesTheFolderOfAnOpenParse) {
    QTemporaryDir temp;
    const QString source = WriteSourceFile(temp, QStringLiteral("exam.txt"), TextLines({"1. Q", "A. a", "Answer: A"}));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZEL_IMPORT_TERM_SOURCE"), source);
    environment.insert(QStringLiteral("TMPDIR"), temp.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ImportFolders.TerminatedChild")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    while (!output.contains("READY") && child.waitForReadyRead(15000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("READY")) << output.constData();
    ASSERT_EQ(ImportFolders(temp.path()).size(), 1);
    child.terminate();
    ASSERT_TRUE(child.waitForFinished(15000));
    // It still ends as SIGTERM asks.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(ImportFolders(temp.path()).isEmpty()) << ImportFolders(temp.path()).join(u' ').toStdString();
}

}  // namespace
