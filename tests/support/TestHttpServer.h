#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QThread;

namespace zel::test {

// A small HTTP/1.1 server on 127.0.0.1, run on a thread of its own so that
// clients on any thread (the main thread included, blocking) can reach it.
// It serves the files below its temporary folder, one request per
// connection, and can instead answer 404, stall after half of a body, or
// close the connection after half of it, or answer with a redirect (302,
// pointing at the same path, with the file as its body). Asked to, it acts as a proxy that
// takes requests with a full address and requires basic proxy
// authentication.
class TTestHttpServer {
public:
    enum class TRule { Serve, NotFound, Stall, Cut, Redirect };

    TTestHttpServer();
    ~TTestHttpServer();
    TTestHttpServer(const TTestHttpServer&) = delete;
    TTestHttpServer& operator=(const TTestHttpServer&) = delete;

    quint16 Port() const { return FPort; }
    // "http://127.0.0.1:<port>/" followed by APath.
    QString Url(const QString& APath = QString()) const;
    QString Root() const { return FRoot.path(); }

    // Writes a file below the served folder ("a/b/c.xml"), making folders.
    void PutFile(const QString& APath, const QByteArray& ABytes);
    // How to answer the (decoded) path; Serve is the default.
    void SetRule(const QString& APath, TRule ARule);
    // Sends the rest of every stalled answer.
    void ReleaseStalled();
    // Requests must then carry these credentials in Proxy-Authorization
    // (Basic), else they get 407. An empty user turns it off.
    void RequireProxyAuthentication(const QString& AUser, const QString& APassword);

    // The request targets as they arrived (path, or full address through
    // the proxy), in order.
    QStringList Requests() const;

    struct TState;
    class TWorker;

private:
    QTemporaryDir FRoot;
    std::shared_ptr<TState> FState;
    QThread* FThread = nullptr;
    TWorker* FWorker = nullptr;
    quint16 FPort = 0;
};

}  // namespace zel::test
