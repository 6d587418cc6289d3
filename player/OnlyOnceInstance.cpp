#include "player/OnlyOnceInstance.h"

#include "services/Routines.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>

#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace zel::player {

namespace {

// The handed-over block: a 32-bit size, then each parameter as a 32-bit
// size and its UTF-8 bytes (a parameter may hold any character, CR LF
// too). The receiver answers one byte once it has taken them.
constexpr char AckByte = 'A';
constexpr int HeadSize = 4;

void AppendSize(QByteArray& ABytes, quint32 ASize) {
    QDataStream out(&ABytes, QIODevice::Append);
    out << ASize;
}

QByteArray EncodeParameters(const QStringList& AParameters) {
    QByteArray text;
    for (const QString& parameter : AParameters) {
        const QByteArray bytes = parameter.toUtf8();
        AppendSize(text, quint32(bytes.size()));
        text += bytes;
    }
    if (text.size() > MaxPassedParametersSize)
        text.clear();  // too long: the running player only comes to the front
    QByteArray block;
    AppendSize(block, quint32(text.size()));
    block += text;
    return block;
}

// False when the text is no list of sized parameters.
bool DecodeParameters(const QByteArray& AText, QStringList& AParameters) {
    AParameters.clear();
    qsizetype at = 0;
    while (at < AText.size()) {
        if (AText.size() - at < HeadSize)
            return false;
        QDataStream in(AText.mid(at, HeadSize));
        quint32 size = 0;
        in >> size;
        at += HeadSize;
        if (size > quint32(AText.size() - at))
            return false;
        AParameters << QString::fromUtf8(AText.mid(at, qsizetype(size)));
        at += qsizetype(size);
    }
    return true;
}

// A connection that has not sent its whole block by then is dropped: a
// real later start sends at once.
constexpr int HalfSentTimeoutMs = 2000;
// Connections read at once; beyond them the oldest goes.
constexpr size_t MaxPendingConnections = 16;
// The pause after the program ran out of descriptors before accepting again.
constexpr int AcceptPauseMs = 100;

// The socket file of a name: a full path as it stands, a bare name in the
// temporary folder.
QString SocketPath(const QString& AName) {
    return QFileInfo(AName).isAbsolute() ? AName : QDir(QDir::tempPath()).filePath(AName);
}

// False when the path does not fit a socket address.
bool MakeAddress(const QString& APath, sockaddr_un& AAddress) {
    const QByteArray path = QFile::encodeName(APath);
    AAddress = {};
    AAddress.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(AAddress.sun_path))
        return false;
    std::memcpy(AAddress.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// A descriptor closed when it goes out of scope.
class TDescriptor {
public:
    explicit TDescriptor(int ADescriptor) : FDescriptor(ADescriptor) {}
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor() {
        if (FDescriptor >= 0)
            ::close(FDescriptor);
    }
    int Get() const { return FDescriptor; }
    int Release() { return std::exchange(FDescriptor, -1); }

private:
    int FDescriptor;
};

// Waits until ADescriptor is ready for AEvents (or failed, which the next
// call on it tells); false when the time ran out.
bool WaitUntilReady(int ADescriptor, short AEvents, const QDeadlineTimer& ADeadline) {
    for (;;) {
        pollfd entry{ADescriptor, AEvents, 0};
        const int ready = ::poll(&entry, 1, int(ADeadline.remainingTime()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool Connect(int ADescriptor, const sockaddr_un& AAddress, const QDeadlineTimer& ADeadline) {
    for (;;) {
        if (::connect(ADescriptor, reinterpret_cast<const sockaddr*>(&AAddress), sizeof(AAddress)) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN) {
            // The listener's queue is full: it is busy, not gone.
            if (ADeadline.hasExpired())
                return false;
            QThread::msleep(10);
            continue;
        }
        if (errno != EINPROGRESS)
            return false;  // no socket, or nobody listens on it
        if (!WaitUntilReady(ADescriptor, POLLOUT, ADeadline))
            return false;
        int error = 0;
        socklen_t length = sizeof(error);
        return ::getsockopt(ADescriptor, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
}

bool SendAll(int ADescriptor, const QByteArray& ABytes, const QDeadlineTimer& ADeadline) {
    qsizetype sent = 0;
    while (sent < ABytes.size()) {
        // No SIGPIPE when the other end is gone: the call fails instead.
        const ssize_t n = ::send(ADescriptor, ABytes.constData() + sent, size_t(ABytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntilReady(ADescriptor, POLLOUT, ADeadline))
            continue;
        return false;
    }
    return true;
}

}  // namespace

QString SingleInstanceServerName() {
    // The data folder is part of the name: one player per database.
    const QByteArray folder = QFileInfo(GetCommonAppDataFolder()).absoluteFilePath().toUtf8();
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
    const QString name = QStringLiteral("zelplayer-%1-%2").arg(uint(getuid())).arg(digest);
    // The runtime folder is the user's alone, so no one else can take the
    // name first; without one the socket goes to the temporary folder.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).ownerId() == getuid())
        return QDir(runtime).filePath(name);
    return name;
}

bool PeerIsSameUser(int ADescriptor) {
    if (ADescriptor < 0)
        return false;
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(ADescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

QStringList HandOverParameters(const QStringList& AParameters, const QString& AWorkingFolder) {
    QStringList result = AParameters;
    // The running player has a working folder of its own: the exam file is
    // named as this start found it.
    if (!result.isEmpty()) {
        const QString name = result.first().trimmed();
        if (name.endsWith(QStringLiteral(".zel"), Qt::CaseInsensitive) && QFileInfo(name).isRelative())
            result.first() = QDir::cleanPath(QDir(AWorkingFolder).absoluteFilePath(name));
    }
    return result;
}

bool PassParametersToRunningInstance(const QStringList& AParameters, int AWaitMilliseconds) {
    sockaddr_un address;
    if (!MakeAddress(SocketPath(SingleInstanceServerName()), address))
        return false;
    TDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Get() < 0)
        return false;
    // Connecting, sending and waiting for the answer each get the whole wait.
    if (!Connect(socket.Get(), address, QDeadlineTimer(AWaitMilliseconds)))
        return false;
    // The listener must be this user's player, not a socket someone else
    // left under the name.
    if (!PeerIsSameUser(socket.Get()))
        return false;
    if (!SendAll(socket.Get(), EncodeParameters(AParameters), QDeadlineTimer(AWaitMilliseconds)))
        return false;
    const QDeadlineTimer deadline(AWaitMilliseconds);
    for (;;) {
        char answer = 0;
        const ssize_t n = ::recv(socket.Get(), &answer, 1, 0);
        if (n == 1)
            return answer == AckByte;
        if (n == 0)
            return false;  // the receiver went away without an answer
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitUntilReady(socket.Get(), POLLIN, deadline))
            return false;
    }
}

TSingleInstanceReceiver::TSingleInstanceReceiver(QObject* AParent) : QObject(AParent) {
    FSweepTimer = new QTimer(this);
    FSweepTimer->setInterval(HalfSentTimeoutMs / 4);
    connect(FSweepTimer, &QTimer::timeout, this, &TSingleInstanceReceiver::DropStale);
}

TSingleInstanceReceiver::~TSingleInstanceReceiver() { Close(); }

bool TSingleInstanceReceiver::Listen() {
    if (IsListening())
        return true;
    FAnotherPlayerRuns = false;
    const QString path = SocketPath(SingleInstanceServerName());
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return false;
    // One player per data folder: whoever holds the lock beside the socket
    // runs, whether it answers or not. The lock goes with the process, so
    // a crashed player leaves none behind.
    if (FLock < 0) {
        TDescriptor lock(::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (lock.Get() < 0)
            return false;
        if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) {
            FAnotherPlayerRuns = errno == EWOULDBLOCK;
            return false;
        }
        FLock = lock.Release();
    }
    TDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.Get() < 0)
        return false;
    // Only the user may open the socket, from the moment it has its name:
    // it is made in a private folder beside that name, given owner-only
    // rights there and then moved into place.
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/.zelplayer-XXXXXX"));
    if (!::mkdtemp(folder.data()))
        return false;
    const QByteArray made = folder + "/s";
    sockaddr_un madeAddress;
    bool placed = MakeAddress(QFile::decodeName(made), madeAddress) &&
                  ::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&madeAddress), sizeof(madeAddress)) == 0 &&
                  ::chmod(made.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(listener.Get(), 50) == 0;
    // Nobody answered on the name (the caller asked first): a socket there
    // was left behind by a crashed player and is replaced.
    placed = placed && ::rename(made.constData(), QFile::encodeName(path).constData()) == 0;
    ::unlink(made.constData());
    ::rmdir(folder.constData());
    if (!placed)
        return false;
    FListener = listener.Release();
    FPath = path;
    FListenerNotifier = new QSocketNotifier(FListener, QSocketNotifier::Read, this);
    connect(FListenerNotifier, &QSocketNotifier::activated, this, &TSingleInstanceReceiver::NewConnection);
    return true;
}

bool TSingleInstanceReceiver::IsListening() const { return FListener >= 0; }

bool TSingleInstanceReceiver::AnotherPlayerRuns() const { return FAnotherPlayerRuns; }

QString TSingleInstanceReceiver::ServerName() const { return IsListening() ? FPath : QString(); }

void TSingleInstanceReceiver::NewConnection() {
    for (;;) {
        const int descriptor = ::accept4(FListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The waiting peer stays readable: listening on at once would
                // only spin. A pause, then the queue is taken up again.
                FListenerNotifier->setEnabled(false);
                QTimer::singleShot(AcceptPauseMs, this, [this] {
                    if (FListenerNotifier) {
                        FListenerNotifier->setEnabled(true);
                        NewConnection();
                    }
                });
            }
            return;  // none waiting any more
        }
        if (!PeerIsSameUser(descriptor)) {
            ::close(descriptor);
            continue;
        }
        // Peers that connect and never finish are bounded: the oldest goes.
        if (FConnections.size() >= MaxPendingConnections) {
            const auto oldest = std::min_element(FConnections.begin(), FConnections.end(),
                                                 [](const auto& A, const auto& B) { return A.second.Since < B.second.Since; });
            Drop(oldest->first);
        }
        TConnection& connection = FConnections[descriptor];
        connection.Since = ++FConnectionCount;
        connection.Deadline = QDeadlineTimer(HalfSentTimeoutMs);
        if (!FSweepTimer->isActive())
            FSweepTimer->start();
        connection.Notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(connection.Notifier, &QSocketNotifier::activated, this, [this, descriptor] { ReadFrom(descriptor); });
        ReadFrom(descriptor);
    }
}

void TSingleInstanceReceiver::ReadFrom(int ADescriptor) {
    const auto found = FConnections.find(ADescriptor);
    if (found == FConnections.end())
        return;
    QByteArray& received = found->second.Received;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(ADescriptor, buffer, sizeof(buffer), 0);
        if (n > 0) {
            received.append(buffer, n);
            if (received.size() > HeadSize + MaxPassedParametersSize)
                break;  // more than any block: checked below
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Gone (or failed) before a whole block came.
        Drop(ADescriptor);
        return;
    }
    if (received.size() < HeadSize)
        return;
    QDataStream in(received.left(HeadSize));
    quint32 size = 0;
    in >> size;
    if (size > quint32(MaxPassedParametersSize)) {
        Drop(ADescriptor);
        return;
    }
    if (received.size() < qsizetype(HeadSize + size))
        return;
    QStringList parameters;
    if (!DecodeParameters(received.mid(HeadSize, size), parameters)) {
        Drop(ADescriptor);
        return;
    }
    ::send(ADescriptor, &AckByte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    // Done with the peer, and out of the notifier's handler, before anyone
    // hears of the parameters: what runs then may start an event loop of
    // its own (a box), in which later starts must still be taken.
    Drop(ADescriptor);
    QMetaObject::invokeMethod(
        this, [this, parameters] { Q_EMIT OnParametersReceived(parameters); }, Qt::QueuedConnection);
}

void TSingleInstanceReceiver::DropStale() {
    std::vector<int> stale;
    for (const auto& [descriptor, connection] : FConnections)
        if (connection.Deadline.hasExpired())
            stale.push_back(descriptor);
    for (int descriptor : stale)
        Drop(descriptor);
    if (FConnections.empty())
        FSweepTimer->stop();
}

void TSingleInstanceReceiver::Drop(int ADescriptor) {
    const auto found = FConnections.find(ADescriptor);
    if (found == FConnections.end())
        return;
    // The notifier may be the one whose signal runs now.
    found->second.Notifier->setEnabled(false);
    found->second.Notifier->deleteLater();
    FConnections.erase(found);
    ::close(ADescriptor);
}

void TSingleInstanceReceiver::Close() {
    while (!FConnections.empty())
        Drop(FConnections.begin()->first);
    if (FListener < 0) {
        ReleaseLock();
        return;
    }
    delete FListenerNotifier;
    FListenerNotifier = nullptr;
    ::close(FListener);
    FListener = -1;
    ::unlink(QFile::encodeName(FPath).constData());
    FPath.clear();
    ReleaseLock();
}

void TSingleInstanceReceiver::ReleaseLock() {
    // The lock file stays: removing it could split a later start and one
    // that opened it a moment before onto two files.
    if (FLock >= 0)
        ::close(FLock);
    FLock = -1;
}

}  // namespace zel::player
