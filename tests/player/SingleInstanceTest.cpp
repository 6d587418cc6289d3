#include "PlayerShellTestSupport.h"

#include "model/ZELExceptions.h"
#include "platform/Registry.h"
#include "platform/SQLite.h"
#include "services/RegistryManager.h"
#include "services/ZELRoutine.h"
#include "player/OnlyOnceInstance.h"
#include "player/PlayerProgram.h"
#include "platform/Texts.h"
#include "session/ZELManagerExamList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QThread>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <thread>
#include <utility>

namespace zel::player::test {
namespace {

// A zelplayer of the build on its own data folder, without a screen, not
// started yet (its errors go to the test's).
std::unique_ptr<QProcess> PlayerProcess(const QString& ADataDir) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZEL_DATA_DIR"), ADataDir);
    environment.insert(QStringLiteral("ZEL_CONFIG_DIR"), ADataDir + QStringLiteral("/config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return process;
}

std::unique_ptr<QProcess> StartPlayer(const QString& ADataDir, const QStringList& AArguments) {
    auto process = PlayerProcess(ADataDir);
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

// Hands AParameters to the player of the data folder as a later start would.
bool PassParametersToRunningInstanceFor(const QString& ADataDir, const QStringList& AParameters) {
    const TDataDirFor inData(ADataDir);
    return PassParametersToRunningInstance(AParameters);
}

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
    sent.Arrived = WaitFor([&] { return AReceived.count() >= AExpected; }, 5000);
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

// A later start from another working folder names its file relative to
// it; the running player lists the file it meant, CR LF in its name or not.
TEST(SingleInstance, ALaterStartsRelativeNamesAreItsOwnFolders) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    QString serverName;
    {
        const TDataDirFor inData(data);
        serverName = SingleInstanceServerName();
    }
    auto first = StartPlayer(data, {});
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(WaitFor([&] { return !StoredExamFiles(data).isEmpty(); })) << "the first player did not come up";

    for (const QString& name : {QStringLiteral("relative.zel"), QStringLiteral("cr\r\nlf.zel")}) {
        SCOPED_TRACE(name.toStdString());
        const QString full = QDir(elsewhere).filePath(name);
        ASSERT_TRUE(QFile::copy(BuiltSampleExam(), full));
        auto later = PlayerProcess(data);
        later->setWorkingDirectory(elsewhere);
        later->start(BuiltProgram(QStringLiteral("zelplayer")), {name});
        ASSERT_TRUE(later->waitForFinished(15000));
        EXPECT_EQ(later->exitCode(), 0);
        EXPECT_TRUE(WaitFor([&] { return StoredExamFiles(data).contains(full); }))
            << StoredExamFiles(data).join(QLatin1Char(',')).toStdString();
    }
    first->terminate();
    if (!first->waitForFinished(5000)) {
        first->kill();
        first->waitForFinished(5000);
    }
    Q_UNUSED(serverName);
}

// Peers that connect and never finish their block (a thousand of them, more
// than the player's descriptors) are timed out and bounded: the player
// neither runs out of descriptors nor stops serving; a later start while it
// cannot answer at all says so and ends instead of becoming a second player
// on the same database.
TEST(SingleInstance, HalfSentPeersNeitherStarveNorSplitThePlayer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    QString serverName;
    {
        const TDataDirFor inData(data);
        serverName = SingleInstanceServerName();
    }
    auto first = PlayerProcess(data);
    // The usual desktop limit.
    first->setChildProcessModifier([] {
        rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    first->start(BuiltProgram(QStringLiteral("zelplayer")), {});
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(WaitFor([&] { return !StoredExamFiles(data).isEmpty(); })) << "the first player did not come up";
    const qint64 pid = first->processId();
    const auto descriptors = [pid] {
        return QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::System).size();
    };
    const qsizetype idle = descriptors();

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(serverName);
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    std::vector<int> peers;
    for (int i = 0; i < 1100; ++i) {
        const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(peer, 0) << "the test's own descriptors";
        QElapsedTimer waited;
        waited.start();
        while (::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ASSERT_TRUE(errno == EAGAIN && waited.elapsed() < 10000) << std::strerror(errno);
            QThread::msleep(2);
        }
        ASSERT_EQ(::send(peer, "\0\0", 2, MSG_NOSIGNAL), 2);
        peers.push_back(peer);
    }
    EXPECT_LT(descriptors(), idle + 100) << "the peers are bounded";

    // A real later start is still served.
    const QString exam = dir.filePath(QStringLiteral("later.zel"));
    ASSERT_TRUE(QFile::copy(BuiltSampleExam(), exam));
    auto later = StartPlayer(data, {exam});
    ASSERT_TRUE(later->waitForFinished(20000));
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return StoredExamFiles(data).contains(exam); }));
    // The half-sent peers go once their time is up.
    EXPECT_TRUE(WaitFor([&] { return descriptors() <= idle + 2; }, 10000)) << descriptors() << " open, " << idle << " idle";
    for (int peer : peers)
        ::close(peer);

    // A player that cannot answer at all: the later start says so and ends.
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    auto blocked = PlayerProcess(data);
    blocked->setProcessChannelMode(QProcess::SeparateChannels);
    blocked->start(BuiltProgram(QStringLiteral("zelplayer")), {exam});
    ASSERT_TRUE(blocked->waitForStarted());
    QByteArray said;
    const bool saidSo = WaitFor(
        [&] {
            said += blocked->readAllStandardError();
            return said.contains("ZEL Player") || blocked->state() == QProcess::NotRunning;
        },
        // Two tries, each of which may wait out connecting, sending and the
        // answer, on a loaded machine.
        45000);
    ::kill(pid_t(pid), SIGCONT);
    EXPECT_TRUE(saidSo);
    EXPECT_TRUE(said.contains("ZEL Player")) << said.toStdString();
    // Its box is up; it never listened in the first player's place.
    blocked->kill();
    blocked->waitForFinished(5000);
    EXPECT_TRUE(WaitFor([&] { return PassParametersToRunningInstanceFor(data, {exam}); }, 10000))
        << "the first player still takes later starts";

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
            // Both ends run on this thread's event loop: a while for an
            // answer that must not come, and as long as a busy machine needs
            // for a drop that must.
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 300 ||
                   (item.Dropped && peer.state() != QLocalSocket::UnconnectedState && timer.elapsed() < 10000))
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

// The running player's main window on the real receiver: what later
// starts hand over arrives as it would from another process.
class HandOver : public TPlayerShellTest {
protected:
    void SetUp() override {
        TPlayerShellTest::SetUp();
        FReceiver = std::make_unique<TSingleInstanceReceiver>();
        ASSERT_TRUE(FReceiver->Listen());
        FReceived = std::make_unique<QSignalSpy>(FReceiver.get(), &TSingleInstanceReceiver::OnParametersReceived);
    }
    void TearDown() override {
        FReceived.reset();
        FReceiver.reset();
        TPlayerShellTest::TearDown();
    }
    void Join(QWidget* AWindow) {
        QObject::connect(FReceiver.get(), &TSingleInstanceReceiver::OnParametersReceived, AWindow,
                         [AWindow](const QStringList& AParameters) {
                             if (auto* main = qobject_cast<TZELManagerMainForm*>(AWindow))
                                 main->ParametersReceived(AParameters);
                         });
    }
    // One later start with these parameters, handled before it returns.
    void Send(const QStringList& AParameters) {
        const TSent sent = SendFromAnotherPlayer(AParameters, *FReceived, int(FReceived->count()) + 1);
        EXPECT_TRUE(sent.Arrived);
        EXPECT_TRUE(sent.Passed);
    }
    static QString NotFound(const QString& AName) {
        return LocalizedText(QStringLiteral("FILE_NOT_FOUND_MESSAGE")).replace(QStringLiteral("%s"), AName);
    }
    static QStringList SelectedFiles(const TZELManagerMainForm& AWindow) {
        QStringList files;
        for (int i = 0; i < AWindow.ExamList().Count(); ++i)
            if (AWindow.ExamList().GetExam(i)->ListItem->Selected())
                files << AWindow.ExamList().GetExam(i)->FileName();
        return files;
    }

    std::unique_ptr<TSingleInstanceReceiver> FReceiver;
    std::unique_ptr<QSignalSpy> FReceived;
};

// A file that is missing or no file is named for what it is, as a fresh
// start names it, and the list keeps its selection and its commands; a name
// holding CR LF arrives whole and is listed.
TEST_F(HandOver, BadFilesAreNamedAndTheListKeepsItsSelection) {
    auto window = MakeWindow();
    ShowAndSettle(*window);
    Join(window.get());
    ASSERT_EQ(window->ExamList().Count(), 2);
    const QString chosen = window->ExamList().GetExam(1)->FileName();
    window->ExamList().DeselectAll();
    window->ExamList().GetExam(1)->ListItem->SetSelected(true);
    window->ExamList().GetExam(1)->ListItem->SetFocused(true);
    window->UpdateActions();

    const QString missing = FDir.filePath(QStringLiteral("gone.zel"));
    const QString folder = FDir.filePath(QStringLiteral("folder.zel"));
    QDir().mkpath(folder);
    const QString pipe = FDir.filePath(QStringLiteral("pipe.zel"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct TCase {
        const char* Name;
        QStringList Parameters;
        QStringList Boxes;
    };
    const TCase cases[] = {
        {"missing", {missing}, {NotFound(missing)}},
        {"missing, with switches", {missing, QStringLiteral("\\TAKE"), QStringLiteral("3")}, {NotFound(missing)}},
        {"a folder",
         {folder},
         {LocalizedText(QStringLiteral("FILE_IS_A_FOLDER_MESSAGE")).replace(QStringLiteral("%s"), folder)}},
        {"no exam file", {QStringLiteral("notes.txt")}, {}},
        {"a named pipe", {pipe}, {NotARegularFileMessage(GetCorrectFileName(pipe))}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FBoxes.clear();
        Send(c.Parameters);
        EXPECT_EQ(FBoxes, c.Boxes);
        EXPECT_EQ(ListedFiles(*window).size(), 2);
        EXPECT_EQ(SelectedFiles(*window), QStringList{chosen});
        for (const char* command : {"acExamStart", "acFileRename", "acFileRemove", "acFileProperteis"})
            EXPECT_TRUE(window->Action(QLatin1String(command))->isEnabled()) << command;
    }

    FBoxes.clear();
    const QString twoLines = CopyOfSample(QStringLiteral("two\r\nlines.zel"));
    Send({twoLines});
    EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ListedFiles(*window).contains(twoLines));
    EXPECT_EQ(SelectedFiles(*window), QStringList{twoLines});
}

// Later starts that come while the box of an earlier one is open wait for
// it: boxes show one at a time, in the order the starts came.
TEST_F(HandOver, StartsDuringABoxWaitForItAndShowOneBoxAtATime) {
    auto window = MakeWindow();
    ShowAndSettle(*window);
    Join(window.get());
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << FDir.filePath(QStringLiteral("gone %1.zel").arg(i));
    QStringList boxes;
    int open = 0;
    int mostOpen = 0;
    SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
        boxes << ARequest.Text;
        mostOpen = std::max(mostOpen, ++open);
        // The first box runs the event loop as a real one does, while the
        // others start; the same start twice waits once.
        if (boxes.size() == 1) {
            for (int i = 1; i < names.size(); ++i)
                Send({names[i]});
            Send({names.last()});
        }
        --open;
        return IDOK;
    });
    Send({names[0]});
    EXPECT_EQ(mostOpen, 1);
    QStringList expected;
    for (const QString& name : names)
        expected << NotFound(name);
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(ListedFiles(*window).size(), 2);
}

// More later starts than the queue holds come while a box is open: the
// queued ones are served in order, and the user is told how many the busy
// player did not take, once, at the end; the next start is served again.
TEST_F(HandOver, StartsPastTheQueueAreReportedNotDroppedInSilence) {
    auto window = MakeWindow();
    ShowAndSettle(*window);
    Join(window.get());
    QStringList names;
    for (int i = 0; i < 41; ++i)
        names << FDir.filePath(QStringLiteral("gone %1.zel").arg(i));
    QStringList boxes;
    bool crowded = false;
    SetMessageBoxAnswerer([&](const TMessageBoxRequest& ARequest) {
        boxes << ARequest.Text;
        if (!std::exchange(crowded, true))
            for (int i = 1; i < names.size(); ++i)
                Send({names[i]});
        return IDOK;
    });
    Send({names[0]});
    QStringList expected;
    for (int i = 0; i <= 32; ++i)
        expected << NotFound(names[i]);
    expected << LocalizedText(QStringLiteral("PLAYER_BUSY_HANDOVERS_DROPPED")).replace(QStringLiteral("%d"), QStringLiteral("8"));
    EXPECT_EQ(boxes, expected);

    boxes.clear();
    Send({names.last()});
    EXPECT_EQ(boxes, QStringList{NotFound(names.last())}) << "nothing left over from the busy spell";
}

// During an exam a later start brings the exam window forward; the list
// stays hidden behind it and takes nothing.
TEST_F(HandOver, DuringAnExamTheExamWindowComesForward) {
    FBoxAnswer = IDYES;
    const QString exam = CopyOfSample(QStringLiteral("exam.zel"));
    auto program = std::make_unique<TPlayerProgram>(FServices->Database(),
                                                    QStringList{exam, QStringLiteral("\\T"), QStringLiteral("OFF")});
    TZELManagerMainForm& main = program->MainForm();
    main.Localize();
    ShowAndSettle(main);
    Join(&main);
    TExamForm* form = program->MadeExamForm();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    const QStringList before = ListedFiles(main);

    Send({CopyOfSample(QStringLiteral("another.zel"))});
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_EQ(QApplication::activeWindow(), form);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(ListedFiles(main), before);
    form->Core().ExamFinishedFlag = true;  // closes without asking
}

}  // namespace
}  // namespace zel::player::test
