#include "support/ZelTest.h"

#include "ServicesTestSupport.h"
#include "services/ZELRoutine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace zel;

namespace {

using zel::test::L;

// Restores the working folder of the test program when it goes.
class TWorkingFolder {
public:
    explicit TWorkingFolder(const QString& APath) : FOld(QDir::currentPath()) { QDir::setCurrent(APath); }
    ~TWorkingFolder() { QDir::setCurrent(FOld); }

private:
    QString FOld;
};

// A process running AProgram whose environment holds AEntry ("NAME=value"):
// the program the restart brought back, found by the data folder the test
// gave it (handoff carries the same environment, but runs another program).
// -1 when there is none.
pid_t FindProcess(const QString& AProgram, const QByteArray& AEntry) {
    const QString program = QFileInfo(AProgram).canonicalFilePath();
    const QStringList entries = QDir(L("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number || pid == ::getpid() ||
            QFileInfo(L("/proc/%1/exe").arg(pid)).canonicalFilePath() != program)
            continue;
        QFile envFile(L("/proc/%1/environ").arg(pid));
        if (!envFile.open(QIODevice::ReadOnly))
            continue;
        if (envFile.readAll().split('\0').contains(AEntry))
            return pid;
    }
    return -1;
}

QStringList CommandLineOf(pid_t APid) {
    QFile file(L("/proc/%1/cmdline").arg(APid));
    QStringList result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (const QByteArray& part : file.readAll().split('\0'))
        if (!part.isEmpty())
            result << QString::fromLocal8Bit(part);
    return result;
}

}  // namespace

TEST(Restart, ProgramsAndHandoffShareOneFolder) {
    EXPECT_EQ(QFileInfo(L(ZEL_PLAYER_DIR)).canonicalFilePath(), QFileInfo(L(ZEL_PROGRAM_DIR)).canonicalFilePath());
    EXPECT_EQ(QFileInfo(L(ZEL_DESIGNER_DIR)).canonicalFilePath(), QFileInfo(L(ZEL_PROGRAM_DIR)).canonicalFilePath());
    EXPECT_TRUE(QFileInfo(L(ZEL_PROGRAM_DIR "/handoff")).isExecutable());
}

// The player asks for a restart with its own path (one with a blank in a
// folder name here); the real handoff brings the real player back, in the
// working folder the player had, with the path as it was given.
TEST(Restart, HandoffBringsThePlayerBack) {
    const QString player = L(ZEL_PLAYER_DIR "/zelplayer");
    ASSERT_TRUE(QFileInfo(player).isExecutable()) << player.toStdString();
    zel::test::TFreshFolders folders;  // the restarted player starts on its own data folder
    const QString programFolder = folders.Path() + L("/Program Files");
    ASSERT_TRUE(QDir().mkpath(programFolder));
    const QString path = programFolder + L("/zel player");
    ASSERT_TRUE(QFile::link(player, path));
    const QString workFolder = folders.Path() + L("/work");
    ASSERT_TRUE(QDir().mkpath(workFolder));

    {
        TWorkingFolder cwd(workFolder);
        ASSERT_TRUE(RunLauncherFrom(L(ZEL_PLAYER_DIR), path));
    }

    const QByteArray marker = "ZEL_DATA_DIR=" + folders.DataDir().toLocal8Bit();
    const QString database = folders.DataDir() + L("/ZEL Rida Zizerediz/zelridezedid.db");
    pid_t pid = -1;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 15000 && (pid < 0 || !QFileInfo::exists(database))) {
        QThread::msleep(50);
        if (pid < 0)
            pid = FindProcess(player, marker);
    }
    ASSERT_GT(pid, 0) << "the player did not come back";
    const QStringList commandLine = CommandLineOf(pid);
    const QString cwd = QFileInfo(L("/proc/%1/cwd").arg(pid)).canonicalFilePath();
    // The player got as far as opening its database, so it started for real.
    EXPECT_TRUE(QFileInfo::exists(database));
    ::kill(pid, SIGTERM);

    ASSERT_FALSE(commandLine.isEmpty());
    EXPECT_EQ(commandLine.first(), path);
    EXPECT_EQ(commandLine.size(), 1);
    EXPECT_EQ(cwd, QFileInfo(workFolder).canonicalFilePath());
}

TEST(Restart, NothingStartsWithoutHandoff) {
    QTemporaryDir empty;
    EXPECT_FALSE(RunLauncherFrom(empty.path(), L("/bin/true")));
}
