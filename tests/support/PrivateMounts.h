#pragma once

// A test of this program run again as a child in a mount namespace of its
// own, after shell commands that mount there what the test needs (a small
// file system, a folder made read-only): the mounts end with the child and
// nothing else on the machine sees them. Mounting needs root's rights; a
// child that could not mount does not run, and the result says so.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/SQLite.h"
#include "support/ZelTest.h"

namespace zel::test {

struct TMountedChildRun {
    bool Mounted = false;
    bool Ended = false;
    int ExitCode = -1;
    QByteArray Output;
};

// Runs the test AChildTest of this program after AMountScript (sh) has run
// in the child's own mount namespace.
inline TMountedChildRun RunChildWithMounts(const QString& AChildTest, const QString& AMountScript,
                                           const QProcessEnvironment& AEnvironment, int ATimeoutMs = 120000) {
    // The script's own failure is told apart from the test's.
    constexpr int kNotMounted = 97;
    TMountedChildRun run;
    QProcess child;
    child.setProcessEnvironment(AEnvironment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("--"),
                 QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("( %1 ) || exit %2; exec \"$@\"").arg(AMountScript).arg(kNotMounted), QStringLiteral("sh"),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + AChildTest});
    if (!child.waitForStarted(10000)) {
        run.Output = "unshare could not be started";
        return run;
    }
    run.Ended = child.waitForFinished(ATimeoutMs);
    if (!run.Ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    run.Output = child.readAll();
    run.ExitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.Mounted = run.ExitCode != kNotMounted && !run.Output.contains("unshare: ");
    return run;
}

// The tables of ADatabase, by name: what a start on a file system made.
inline QStringList TableNames(TSQLiteDatabase& ADatabase) {
    QStringList names;
    TSQLiteTable tables = ADatabase.GetTable(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    for (tables.MoveFirst(); !tables.Eof(); tables.Next())
        names << tables.FieldAsString(0);
    return names;
}

// Fills the file system that holds AFolder until it takes no more.
inline bool FillFileSystem(const QString& AFolder) {
    QFile filler(QDir(AFolder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    return true;
}

// The mount script that makes AFolder read-only in the child's namespace.
inline QString ReadOnlyMountScript(const QString& AFolder) {
    return QStringLiteral("mount --bind '%1' '%1' && mount -o remount,bind,ro '%1'").arg(AFolder);
}

// Runs AChildTest as RunChildWithMounts does, with AVariables set and
// ATempDir as its temporary folder, and expects it to run and pass; skips
// where nothing can be mounted.
inline void ExpectMountedChildPasses(const QString& AChildTest, const QString& AMountScript,
                                     const QList<std::pair<QString, QString>>& AVariables, const QString& ATempDir) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : AVariables)
        environment.insert(name, value);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), ATempDir);
    const TMountedChildRun run = RunChildWithMounts(AChildTest, AMountScript, environment);
    if (!run.Mounted)
        GTEST_SKIP() << "nothing can be mounted here: " << run.Output.constData();
    ASSERT_TRUE(run.Ended) << run.Output.constData();
    EXPECT_EQ(run.ExitCode, 0) << run.Output.constData();
    EXPECT_TRUE(run.Output.contains(QByteArray("[       OK ] ") + AChildTest.toUtf8())) << run.Output.constData();
    EXPECT_FALSE(run.Output.contains("Qt has caught an exception")) << run.Output.constData();
}

// The same with the variable ADataVariable naming a data folder on a small
// file system of the child's own, which the child fills.
inline void ExpectChildPassesOnASmallFileSystem(const QString& AChildTest, const char* ADataVariable) {
    QTemporaryDir folder(RunTempDir() + QStringLiteral("/small-fs-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString small = folder.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    ExpectMountedChildPasses(AChildTest, QStringLiteral("mount -t tmpfs -o size=8m zel-full '%1'").arg(small),
                             {{QLatin1String(ADataVariable), small + QStringLiteral("/data")}}, folder.path());
}

}  // namespace zel::test
