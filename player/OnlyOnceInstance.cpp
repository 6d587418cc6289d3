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

#include <cerrno>
#include <cstring>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace zel::player {

namespace {

// The handed-over block: a 32-bit size, then the parameters joined by CR LF
// in UTF-8. The receiver answers one byte once it has taken them.
constexpr char AckByte = 'A';
constexpr int HeadSize = 4;

QByteArray EncodeParameters(const QStringList& AParameters) {
    QByteArray text = AParameters.join(QStringLiteral("\r\n")).toUtf8();
    if (text.size() > MaxPassedParametersSize)
        text.clear();  // too long: the running player only comes to the front
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out << quint32(text.size());
    block += text;
    return block;
}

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

TSingleInstanceReceiver::TSingleInstanceReceiver(QObject* AParent) : QObject(AParent) {}

TSingleInstanceReceiver::~TSingleInstanceReceiver() { Close(); }

bool TSingleInstanceReceiver::Listen() {
    if (IsListening())
        return true;
    const QString path = SocketPath(SingleInstanceServerName());
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return false;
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

QString TSingleInstanceReceiver::ServerName() const { return IsListening() ? FPath : QString(); }

void TSingleInstanceReceiver::NewConnection() {
    for (;;) {
        const int descriptor = ::accept4(FListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;  // none waiting any more
        }
        if (!PeerIsSameUser(descriptor)) {
            ::close(descriptor);
            continue;
        }
        TConnection& connection = FConnections[descriptor];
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
    const QString text = QString::fromUtf8(received.mid(HeadSize, size));
    ::send(ADescriptor, &AckByte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    // Done with the peer before anyone hears of the parameters: what runs
    // then may start an event loop of its own.
    Drop(ADescriptor);
    QStringList parameters;
    if (!text.isEmpty())
        parameters = text.split(QStringLiteral("\r\n"));
    Q_EMIT OnParametersReceived(parameters);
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
    if (FListener < 0)
        return;
    delete FListenerNotifier;
    FListenerNotifier = nullptr;
    ::close(FListener);
    FListener = -1;
    ::unlink(QFile::encodeName(FPath).constData());
    FPath.clear();
}

}  // namespace zel::player
