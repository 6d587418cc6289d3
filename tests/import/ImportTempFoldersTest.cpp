// The folders an import unpacks into: gone when the designer is told to end
// while a parse holds one, and swept at the next start when a killed one
// left them behind, never taking a folder of a designer still running.

#include "ImportTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

#include "import/ImportTempFolders.h"
#include "support/ImportFolderChild.h"

using namespace zel;
using namespace zel::test;

namespace {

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

// The child of the next test: a parse holds its folder until SIGTERM, while
// the program waits in its event loop or, asked so, while its window's
// thread is busy (a long import or layout) and never returns to the loop.
TEST(ImportFolders, TerminatedChild) {
    const QString source = qEnvironmentVariable("ZEL_IMPORT_TERM_SOURCE");
    if (source.isEmpty())
        GTEST_SKIP() << "run by ASigtermRemovesTheFolderOfAnOpenParseAtOnceHoweverBusy";
    RemoveImportFoldersOnTerminate();
    TRVStyle style;
    TRTFExamParser parser(style);
    parser.Parse(source, GetQuestionNumberPattern(qntNumberWithDot), false);
    ASSERT_TRUE(QFileInfo(parser.TempFilePath()).isDir());
    std::printf("READY %s\n", qPrintable(parser.TempFilePath()));
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("ZEL_IMPORT_TERM_BUSY")) {
        QElapsedTimer busy;
        busy.start();
        volatile quint64 spins = 0;
        while (busy.elapsed() < 60000)
            spins = spins + 1;
    } else {
        QEventLoop loop;
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ADD_FAILURE() << "not terminated";
}

TEST(ImportFolders, ASigtermRemovesTheFolderOfAnOpenParseAtOnceHoweverBusy) {
    QTemporaryDir temp;
    const QString source = WriteSourceFile(temp, QStringLiteral("exam.txt"), TextLines({"1. Q", "A. a", "Answer: A"}));
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy" : "waiting");
        if (busy)
            qputenv("ZEL_IMPORT_TERM_BUSY", "1");
        // It still ends as SIGTERM asks; a busy child would spin for a
        // minute, and the check waits far less.
        CheckSigtermRemovesChildImportFolder("ImportFolders.TerminatedChild", temp.path(), "ZEL_IMPORT_TERM_SOURCE",
                                             source);
        qunsetenv("ZEL_IMPORT_TERM_BUSY");
    }
}

}  // namespace
