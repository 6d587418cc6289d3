#include "player/OnlyOnceInstance.h"

#include "services/Routines.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace zel::player {

namespace {

// The handed-over block: a 32-bit size, then the parameters joined by CR LF
// in UTF-8. The receiver answers one byte once it has taken them.
constexpr char AckByte = 'A';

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

bool PeerIsSameUser(QLocalSocket* ASocket) {
    if (!ASocket)
        return false;
    const qintptr descriptor = ASocket->socketDescriptor();
    if (descriptor < 0)
        return false;
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

bool PassParametersToRunningInstance(const QStringList& AParameters, int AWaitMilliseconds) {
    QLocalSocket socket;
    socket.connectToServer(SingleInstanceServerName());
    if (!socket.waitForConnected(AWaitMilliseconds))
        return false;
    // The listener must be this user's player, not a socket someone else
    // left under the name.
    if (!PeerIsSameUser(&socket))
        return false;
    socket.write(EncodeParameters(AParameters));
    if (!socket.waitForBytesWritten(AWaitMilliseconds))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (socket.bytesAvailable() < 1) {
        const int left = AWaitMilliseconds - int(timer.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left))
            return false;
    }
    char answer = 0;
    return socket.read(&answer, 1) == 1 && answer == AckByte;
}

TSingleInstanceReceiver::TSingleInstanceReceiver(QObject* AParent) : QObject(AParent) {}

TSingleInstanceReceiver::~TSingleInstanceReceiver() {
    if (FServer)
        FServer->close();
}

bool TSingleInstanceReceiver::Listen() {
    if (!FServer) {
        FServer = new QLocalServer(this);
        FServer->setSocketOptions(QLocalServer::UserAccessOption);
        connect(FServer, &QLocalServer::newConnection, this, &TSingleInstanceReceiver::NewConnection);
    }
    const QString name = SingleInstanceServerName();
    if (FServer->listen(name))
        return true;
    // Nobody answered on the name (the caller asked first): a crashed
    // player left its socket behind.
    if (FServer->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        return FServer->listen(name);
    }
    return false;
}

bool TSingleInstanceReceiver::IsListening() const { return FServer && FServer->isListening(); }

QString TSingleInstanceReceiver::ServerName() const { return FServer ? FServer->fullServerName() : QString(); }

void TSingleInstanceReceiver::NewConnection() {
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
        ReadFrom(socket);
    }
}

void TSingleInstanceReceiver::ReadFrom(QLocalSocket* ASocket) {
    if (ASocket->property("zelDone").toBool())
        return;
    if (ASocket->bytesAvailable() < 4)
        return;
    QByteArray head = ASocket->peek(4);
    QDataStream in(head);
    quint32 size = 0;
    in >> size;
    if (size > quint32(MaxPassedParametersSize)) {
        ASocket->abort();
        return;
    }
    if (ASocket->bytesAvailable() < qint64(4 + size))
        return;
    ASocket->read(4);
    const QString text = QString::fromUtf8(ASocket->read(size));
    ASocket->setProperty("zelDone", true);
    ASocket->write(&AckByte, 1);
    ASocket->flush();
    QStringList parameters;
    if (!text.isEmpty())
        parameters = text.split(QStringLiteral("\r\n"));
    Q_EMIT OnParametersReceived(parameters);
}

}  // namespace zel::player
