/*
 * Runs a local HTTP server for tests. A worker object on a thread of its own owns the listening
 * socket and every connection. The public methods, called from the test's thread, either change
 * the shared state under its mutex (rules, proxy credentials, the request log) or run on the
 * worker's thread through blocking queued calls (listen, release, shutdown). Each connection's
 * bytes are gathered until the head ends, and the head is answered once. The socket then closes
 * after the answer, or after the rest is released for a stalled one.
 */
#include "TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <vector>

namespace zel::test {

// Shared by the test's thread and the worker's thread; each field is read and written with Mutex
// held.
struct TTestHttpServer::TState {
    QMutex Mutex;
    QString Root;
    QHash<QString, TRule> Rules;
    QByteArray ProxyCredentials;  // base64 of "user:password", empty when off
    QStringList Requests;
};

class TTestHttpServer::TWorker : public QObject {
public:
    explicit TWorker(std::shared_ptr<TState> AState) : FState(std::move(AState)) {}

    // Port 0 lets the system choose a free port; 0 is returned when listening fails. Each socket
    // is parented to the worker, so it lives on the worker's thread and Shutdown finds it among
    // the children.
    quint16 Listen() {
        FServer = new QTcpServer(this);
        if (!FServer->listen(QHostAddress::LocalHost, 0))
            return 0;
        QObject::connect(FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer->nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return FServer->serverPort();
    }

    // A QPointer turns null once its socket has been deleted after the peer disconnected; such
    // entries are skipped.
    void ReleaseStalled() {
        for (auto& [socket, rest] : FStalled) {
            if (!socket)
                continue;
            socket->write(rest);
            socket->disconnectFromHost();
        }
        FStalled.clear();
    }

    // Stalled rests are dropped unsent, and every open connection is aborted.
    void Shutdown() {
        FStalled.clear();
        delete FServer;
        FServer = nullptr;
        for (QTcpSocket* socket : findChildren<QTcpSocket*>())
            socket->abort();
    }

private:
    // The head is complete at the first blank line; any request body that follows is ignored. The
    // buffer is dropped before answering.
    void Read(QTcpSocket* ASocket) {
        QByteArray& buffer = FBuffers[ASocket];
        buffer += ASocket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        FBuffers.remove(ASocket);
        Answer(ASocket, head);
    }

    // Every answer closes its connection, and Content-Length is the body's size.
    static void Send(QTcpSocket* ASocket, const QByteArray& AStatus, const QByteArray& AHeaders,
                     const QByteArray& ABody) {
        ASocket->write("HTTP/1.1 " + AStatus + "\r\nConnection: close\r\n" + AHeaders +
                       "Content-Length: " + QByteArray::number(ABody.size()) + "\r\n\r\n" + ABody);
        ASocket->disconnectFromHost();
    }

    void Answer(QTcpSocket* ASocket, const QByteArray& AHead) {
        const QList<QByteArray> lines = AHead.split('\n');
        // A request line "GET /a/b.xml HTTP/1.1" gives the target "/a/b.xml".
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        QByteArray target = request.value(1);
        QByteArray authorization;
        for (const QByteArray& line : lines) {
            const QByteArray trimmed = line.trimmed();
            // Header names are matched without regard to case; the last such header wins.
            if (trimmed.toLower().startsWith("proxy-authorization:"))
                authorization = trimmed.mid(int(qstrlen("proxy-authorization:"))).trimmed();
        }
        QString root;
        QByteArray credentials;
        {
            QMutexLocker lock(&FState->Mutex);
            FState->Requests << QString::fromLatin1(target);
            root = FState->Root;
            credentials = FState->ProxyCredentials;
        }
        // Only the exact string "Basic " plus the stored base64 passes.
        if (!credentials.isEmpty() && authorization != "Basic " + credentials) {
            Send(ASocket, "407 Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"test\"\r\n",
                 "proxy authentication required");
            return;
        }
        if (target.startsWith("http://")) {
            const qsizetype slash = target.indexOf('/', 7);
            target = slash < 0 ? QByteArray("/") : target.mid(slash);
        }
        // The leading slash is dropped and the rest decoded: "/a%20b.xml" becomes "a b.xml", the
        // key SetRule uses.
        const QString path = QUrl::fromPercentEncoding(target.mid(1));
        TRule rule = TRule::Serve;
        {
            QMutexLocker lock(&FState->Mutex);
            rule = FState->Rules.value(path, TRule::Serve);
        }
        QFile file(root + QLatin1Char('/') + path);
        // Paths holding "..", folders and unreadable files all get 404.
        if (rule == TRule::NotFound || path.contains(QLatin1String("..")) || !QFileInfo(file).isFile() ||
            !file.open(QIODevice::ReadOnly)) {
            Send(ASocket, "404 Not Found", "", "not found");
            return;
        }
        const QByteArray body = file.readAll();
        if (rule == TRule::Serve) {
            Send(ASocket, "200 OK", "", body);
            return;
        }
        if (rule == TRule::Redirect) {
            // Location carries the target path only, even for a request that came in proxy form.
            Send(ASocket, "302 Found", "Location: " + target + "\r\n", body);
            return;
        }
        // Stall and Cut announce the whole length but send only half: a 101-byte body sends 50
        // bytes and holds back 51.
        const qsizetype half = body.size() / 2;
        ASocket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                       "\r\n\r\n" + body.left(half));
        ASocket->flush();
        if (rule == TRule::Cut)
            ASocket->disconnectFromHost();
        else
            FStalled.push_back({QPointer<QTcpSocket>(ASocket), body.mid(half)});
    }

    std::shared_ptr<TState> FState;
    QTcpServer* FServer = nullptr;
    QHash<QTcpSocket*, QByteArray> FBuffers;
    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> FStalled;
};

// Listen runs on the worker's thread and this blocks until it returns, so Port and Url hold the
// real port once construction ends.
TTestHttpServer::TTestHttpServer() : FState(std::make_shared<TState>()) {
    FState->Root = FRoot.path();
    FThread = new QThread;
    FWorker = new TWorker(FState);
    FWorker->moveToThread(FThread);
    FThread->start();
    QMetaObject::invokeMethod(FWorker, [this] { FPort = FWorker->Listen(); }, Qt::BlockingQueuedConnection);
}

// The worker is shut down and deleted on its own thread, with its sockets, before that thread is
// stopped.
TTestHttpServer::~TTestHttpServer() {
    QMetaObject::invokeMethod(FWorker, [this] {
        FWorker->Shutdown();
        delete FWorker;
    }, Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
    delete FThread;
}

QString TTestHttpServer::Url(const QString& APath) const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(FPort) + APath;
}

void TTestHttpServer::PutFile(const QString& APath, const QByteArray& ABytes) {
    const QString fileName = FRoot.path() + QLatin1Char('/') + APath;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(ABytes);
}

void TTestHttpServer::SetRule(const QString& APath, TRule ARule) {
    QMutexLocker lock(&FState->Mutex);
    FState->Rules.insert(APath, ARule);
}

void TTestHttpServer::ReleaseStalled() {
    QMetaObject::invokeMethod(FWorker, [this] { FWorker->ReleaseStalled(); }, Qt::BlockingQueuedConnection);
}

void TTestHttpServer::RequireProxyAuthentication(const QString& AUser, const QString& APassword) {
    QMutexLocker lock(&FState->Mutex);
    // For example, "u" and "p" store the base64 of "u:p".
    FState->ProxyCredentials = AUser.isEmpty() ? QByteArray() : (AUser + QLatin1Char(':') + APassword).toUtf8().toBase64();
}

QStringList TTestHttpServer::Requests() const {
    QMutexLocker lock(&FState->Mutex);
    return FState->Requests;
}

}  // namespace zel::test
