#include "PlayerShellTestSupport.h"

#include "platform/Registry.h"
#include "platform/SQLite.h"
#include "services/RegistryManager.h"
#include "player/OnlyOnceInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <thread>

namespace zel::player::test {
namespace {

// A zelplayer of the build on its own data folder, without a screen.
std::unique_ptr<QProcess> StartPlayer(const QString& ADataDir, const QStringList& AArguments) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZEL_DATA_DIR"), ADataDir);
    environment.insert(QStringLiteral("ZEL_CONFIG_DIR"), ADataDir + QStringLiteral("/config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(BuiltProgram(QStringLiteral("zelplayer")), AArguments);
    return process;
}

bool WaitFor(const std::function<bool()>& ACondition, int AMilliseconds = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!ACondition()) {
        if (timer.elapsed() > AMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

// ZEL_DATA_DIR names APath for one test and is put back however it ends.
class TDataDirFor {
public:
    explicit TDataDirFor(const QString& APath) : FOld(qgetenv("ZEL_DATA_DIR")) {
        qputenv("ZEL_DATA_DIR", QFile::encodeName(APath));
    }
    ~TDataDirFor() { qputenv("ZEL_DATA_DIR", FOld); }
    TDataDirFor(const TDataDirFor&) = delete;
    TDataDirFor& operator=(const TDataDirFor&) = delete;

private:
    QByteArray FOld;
};

struct TSent {
    bool Arrived = false;  // the receiver had AExpected hand-overs in time
    bool Passed = false;   // what the sender reported
};

// Sends AParameters as a second player would: the sender blocks until the
// receiver answers, so it runs on its own thread beside this thread's event
// loop, and is joined whatever happens.
TSent SendFromAnotherPlayer(const QStringList& AParameters, const QSignalSpy& AReceived, int AExpected) {
    TSent sent;
    std::thread sender([&] { sent.Passed = PassParametersToRunningInstance(AParameters); });
    sent.Arrived = WaitFor([&] { return AReceived.count() == AExpected; }, 5000);
    sender.join();
    return sent;
}

QStringList StoredExamFiles(const QString& ADataDir) {
    const QString path = ADataDir + QStringLiteral("/ZEL Rida Zizerediz/zelridezedid.db");
    if (!QFile::exists(path))
        return {};
    try {
        TSQLiteDatabase db(path);
        if (!db.TableExists(QStringLiteral("exam_list")))
            return {};
        QStringList files;
        TSQLiteTable rows = db.GetTable(QStringLiteral("SELECT file_name FROM exam_list ORDER BY id"));
        for (int i = 0; i < rows.Count(); ++i, rows.Next())
            files << rows.FieldAsString(0);
        return files;
    } catch (const ESQLiteException&) {
        return {};  // busy for a moment: asked again
    }
}

TEST(SingleInstance, ASecondPlayerHandsItsFileToTheFirstAndEnds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    const QByteArray oldData = qgetenv("ZEL_DATA_DIR");
    qputenv("ZEL_DATA_DIR", QFile::encodeName(data));
    const QString serverName = SingleInstanceServerName();
    qputenv("ZEL_DATA_DIR", oldData);
    // The players' start-up update check goes nowhere.
    const QByteArray oldConfig = qgetenv("ZEL_CONFIG_DIR");
    qputenv("ZEL_CONFIG_DIR", QFile::encodeName(data + QStringLiteral("/config")));
    {
        TRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(ProductRegistryKey(), true));
        registry.WriteString(QStringLiteral("update_info_url"), QStringLiteral("https://127.0.0.1:9/update.xml"));
    }
    qputenv("ZEL_CONFIG_DIR", oldConfig);

    auto first = StartPlayer(data, {});
    ASSERT_TRUE(first->waitForStarted());
    // Up when it listens and has listed the sample.
    ASSERT_TRUE(WaitFor([&] {
        QLocalSocket probe;
        probe.connectToServer(serverName);
        const bool up = probe.waitForConnected(100);
        probe.abort();
        return up && !StoredExamFiles(data).isEmpty();
    })) << "the first player did not come up";
    // Only the user can reach the socket.
    if (QFileInfo(serverName).isAbsolute()) {
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(serverName).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
    }

    // The file's path holds a blank; the second start passes it as given.
    const QString exam = dir.filePath(QStringLiteral("second exam.zel"));
    ASSERT_TRUE(QFile::copy(BuiltSampleExam(), exam));
    auto second = StartPlayer(data, {exam});
    ASSERT_TRUE(second->waitForFinished(15000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    EXPECT_TRUE(WaitFor([&] { return StoredExamFiles(data).contains(exam); }))
        << StoredExamFiles(data).join(QLatin1Char(',')).toStdString();
    // A start with the same file again only selects it.
    auto third = StartPlayer(data, {exam});
    ASSERT_TRUE(third->waitForFinished(15000));
    EXPECT_EQ(third->exitCode(), 0);
    EXPECT_EQ(StoredExamFiles(data).count(exam), 1);

    EXPECT_EQ(first->state(), QProcess::Running);
    first->terminate();
    if (!first->waitForFinished(5000)) {
        first->kill();
        first->waitForFinished(5000);
    }
}

TEST(SingleInstance, TheReceiverTakesParametersInOrder) {
    QTemporaryDir dir;
    const TDataDirFor data(dir.path());
    {
        TSingleInstanceReceiver receiver;
        ASSERT_TRUE(receiver.Listen());
        QSignalSpy received(&receiver, &TSingleInstanceReceiver::OnParametersReceived);
        const QStringList parameters{QStringLiteral("/a b/c.zel"), QStringLiteral("\\TAKE"), QStringLiteral("10")};
        TSent sent = SendFromAnotherPlayer(parameters, received, 1);
        ASSERT_TRUE(sent.Arrived);
        EXPECT_TRUE(sent.Passed);
        EXPECT_EQ(received.at(0).at(0).toStringList(), parameters);

        // A list longer than the limit brings the player to the front only.
        const QStringList huge{QString(MaxPassedParametersSize + 1, QLatin1Char('x'))};
        sent = SendFromAnotherPlayer(huge, received, 2);
        ASSERT_TRUE(sent.Arrived);
        EXPECT_TRUE(sent.Passed);
        EXPECT_TRUE(received.at(1).at(0).toStringList().isEmpty());
    }
    // Nobody listens any more: the caller starts as usual.
    EXPECT_FALSE(PassParametersToRunningInstance({QStringLiteral("x.zel")}, 300));
}

// A crashed player leaves its socket file behind: the next one takes the
// name over; the file goes when the receiver ends.
TEST(SingleInstance, AStaleSocketIsReplacedAndTheFileGoesWithTheReceiver) {
    QTemporaryDir dir;
    const TDataDirFor data(dir.path());
    QString path;
    {
        TSingleInstanceReceiver ended;
        ASSERT_TRUE(ended.Listen());
        path = ended.ServerName();
        ASSERT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path)) << "the socket file outlived its receiver";
    {
        // What a crash leaves: a socket file nobody listens on.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(stale);
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(PassParametersToRunningInstance({QStringLiteral("x.zel")}, 300));
    {
        TSingleInstanceReceiver receiver;
        ASSERT_TRUE(receiver.Listen());
        EXPECT_EQ(receiver.ServerName(), path);
        QSignalSpy received(&receiver, &TSingleInstanceReceiver::OnParametersReceived);
        const TSent sent = SendFromAnotherPlayer({QStringLiteral("y.zel")}, received, 1);
        ASSERT_TRUE(sent.Arrived);
        EXPECT_TRUE(sent.Passed);
        EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{QStringLiteral("y.zel")});
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Peers that send a block claiming more than the limit, part of a block, or
// nothing are dropped, and a proper sender after them is still served.
TEST(SingleInstance, BrokenPeersAreDroppedAndTheNextSenderIsServed) {
    QTemporaryDir dir;
    const TDataDirFor data(dir.path());
    {
        TSingleInstanceReceiver receiver;
        ASSERT_TRUE(receiver.Listen());
        QSignalSpy received(&receiver, &TSingleInstanceReceiver::OnParametersReceived);
        struct TCase {
            QByteArray Bytes;
            bool Dropped;  // by the receiver, before the peer ends
        };
        const TCase cases[] = {
            {QByteArray("\x7f\xff\xff\xff", 4), true},
            {QByteArray("\0\0\0\x10", 4) + "abc", false},
            {QByteArray(), false},
        };
        for (const TCase& item : cases) {
            SCOPED_TRACE(item.Bytes.toHex().toStdString());
            QLocalSocket peer;
            peer.connectToServer(receiver.ServerName());
            ASSERT_TRUE(peer.waitForConnected(2000));
            peer.write(item.Bytes);
            peer.flush();
            // Both ends run on this thread's event loop.
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_EQ(peer.bytesAvailable(), 0) << "the receiver answered";
            EXPECT_EQ(peer.state() == QLocalSocket::UnconnectedState, item.Dropped);
        }
        EXPECT_EQ(received.count(), 0);
        const QStringList parameters{QStringLiteral("\u00e9tude.zel")};
        const TSent sent = SendFromAnotherPlayer(parameters, received, 1);
        ASSERT_TRUE(sent.Arrived);
        EXPECT_TRUE(sent.Passed);
        EXPECT_EQ(received.at(0).at(0).toStringList(), parameters);
    }
}

}  // namespace
}  // namespace zel::player::test
