#pragma once

// HTTP GET over libcurl: a blocking client for one request at a time and a
// downloader that runs the client on a worker thread and hands progress,
// status and the result to the main thread.
//
// Threading: a client is used by one thread at a time. A downloader is
// created, started, stopped and destroyed on the main thread; its events
// run on the main thread while the worker waits for them, so handlers may
// touch widgets. Once Stop has been called no event of the downloader runs
// any more, not even a completion that was already on its way.

#include "platform/Streams.h"
#include "platform/ZELException.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace zel {

// Failures of a request. Their messages are the texts shown to users: what
// failed and what to do about it.
class EHTTPError : public EZELException {
public:
    using EZELException::EZELException;
};

// The server answered with an error status (400 and above) or sent the
// request elsewhere (a redirect, 300-399, which is never followed); the
// message names the status line ("HTTP/1.1 404 Not Found").
class EHTTPProtocolException : public EHTTPError {
public:
    EHTTPProtocolException(QString AMessage, int AErrorCode, QString AStatusLine = {})
        : EHTTPError(std::move(AMessage)), FErrorCode(AErrorCode), FStatusLine(std::move(AStatusLine)) {}
    int ErrorCode() const noexcept { return FErrorCode; }
    const QString& StatusLine() const noexcept { return FStatusLine; }

private:
    int FErrorCode;
    QString FStatusLine;
};

// The connection could not be made or broke off (host not found, refused,
// timed out, closed before the body was complete).
class ESocketError : public EHTTPError {
public:
    using EHTTPError::EHTTPError;
};

// The secure connection failed (certificate not trusted, handshake).
class ESSLError : public EHTTPError {
public:
    using EHTTPError::EHTTPError;
};

// The request was refused before it went out (an address of a protocol
// the client may not use, a malformed address).
class EHTTPRequestError : public EHTTPError {
public:
    using EHTTPError::EHTTPError;
};

// The transfer was cancelled by its owner.
class EHTTPAborted : public EHTTPError {
public:
    using EHTTPError::EHTTPError;
};

// The text a user sees for a failure: the localized message of our own
// exceptions; for anything else a general text with its description. Never
// a class name.
QString UserErrorText(const std::exception& AException);

// The address with every character that may not stand in a URL's path or
// query percent-encoded as UTF-8 (blanks become "%20"); scheme, host and
// existing "%" escapes are kept.
QString PathEncode(const QString& AURL);

enum class TWorkMode { wmRead, wmWrite };

// A proxy for the HTTP client itself (an HTTP proxy, reached with CONNECT
// for secure addresses).
struct THTTPProxyParams {
    QString ProxyServer;
    int ProxyPort = 0;
    QString ProxyUsername;
    QString ProxyPassword;
    // Basic proxy authentication is sent with the first request instead of
    // after the proxy's challenge.
    bool BasicAuthentication = false;
};

enum class TSocksVersion { svNoSocks, svSocks4, svSocks5 };
enum class TSocksAuthentication { saNoAuthentication, saUsernamePassword };

// A SOCKS proxy; when its version is not svNoSocks it is used instead of
// the HTTP proxy.
struct TSocksInfo {
    TSocksVersion Version = TSocksVersion::svNoSocks;
    QString Host;
    int Port = 0;
    TSocksAuthentication Authentication = TSocksAuthentication::saNoAuthentication;
    QString Username;
    QString Password;
};

// One blocking HTTP client over a libcurl easy handle. Redirects are not
// followed. Proxy environment variables are ignored: the client goes
// through exactly the proxy it was given, or directly.
class THTTPClient {
public:
    // Installs the process-wide proxy settings on every new client (see
    // SetHTTPClientSetup).
    THTTPClient();
    ~THTTPClient();
    THTTPClient(const THTTPClient&) = delete;
    THTTPClient& operator=(const THTTPClient&) = delete;

    THTTPProxyParams& ProxyParams() { return FProxyParams; }
    TSocksInfo& SocksInfo() { return FSocksInfo; }

    // Only "https" addresses are fetched (also after a proxy), when set.
    void SetHTTPSOnly(bool AValue) { FHTTPSOnly = AValue; }
    bool HTTPSOnly() const { return FHTTPSOnly; }
    // A body larger than this ends the transfer at once with ESocketError,
    // also when the answer announces such a length before sending it.
    void SetMaxBodySize(qint64 AValue) { FMaxBodySize = AValue; }
    qint64 MaxBodySize() const { return FMaxBodySize; }
    // Every request of this client fails with EHTTPRequestError and this
    // message, without going out (set up when the client cannot be
    // configured as the user asked, for example unreadable proxy settings).
    void RefuseRequests(const QString& AMessage) { FRefusal = AMessage; }
    const QString& Refusal() const { return FRefusal; }
    void SetConnectTimeout(int AMilliseconds) { FConnectTimeout = AMilliseconds; }
    // The transfer fails when fewer than one byte a second arrives over
    // this many seconds.
    void SetStallTimeout(int ASeconds) { FStallTimeout = ASeconds; }

    // Called for every progress report of the transfer with the bytes
    // received and the total (0 while unknown); returning false aborts the
    // transfer with EHTTPAborted.
    using TProgress = std::function<bool(qint64 AReceived, qint64 ATotal)>;
    // Called once the status line of the answer has arrived.
    using TStatus = std::function<void(int ACode, const QString& AStatusLine)>;

    // GET the address (path-encoded first) and return the body. Raises an
    // EHTTPError on every failure, including an error status.
    QByteArray Get(const QString& AURL, const TProgress& AProgress = {}, const TStatus& AStatus = {});

    // The status code of the last answer; 0 when none arrived.
    int ResponseCode() const { return FResponseCode; }

private:
    struct TTransfer;
    static size_t WriteCallback(char* AData, size_t ASize, size_t ACount, void* AUser);
    static size_t HeaderCallback(char* AData, size_t ASize, size_t ACount, void* AUser);
    static int ProgressCallback(void* AUser, long long ATotal, long long ANow, long long, long long);
    void ApplyProxy();

    void* FHandle = nullptr;  // CURL*
    THTTPProxyParams FProxyParams;
    TSocksInfo FSocksInfo;
    bool FHTTPSOnly = false;
    qint64 FMaxBodySize = qint64(256) * 1024 * 1024;
    int FConnectTimeout = 30000;
    int FStallTimeout = 60;
    int FResponseCode = 0;
    QString FRefusal;
};

// Configures each new client (the programs install the stored proxy
// settings here at start-up). Runs on the thread that creates the client,
// which is the main thread for every client of the programs.
using THTTPClientSetup = std::function<void(THTTPClient&)>;
void SetHTTPClientSetup(THTTPClientSetup ASetup);

// Fetches one address into memory on a worker thread.
class THTTPDownloader {
public:
    using TWorkEvent = std::function<void(THTTPDownloader* ASender, TWorkMode AWorkMode, qint64 AWorkCount)>;
    using TStatusEvent = std::function<void(THTTPDownloader* ASender, int AStatus, const QString& AStatusText)>;
    using TOnHTTPDownloadedEvent = std::function<void(THTTPDownloader* ASender, bool ASuccess, TMemoryStream& AStream)>;

    THTTPDownloader();
    // Stops the transfer and waits for the worker; no event runs after.
    ~THTTPDownloader();
    THTTPDownloader(const THTTPDownloader&) = delete;
    THTTPDownloader& operator=(const THTTPDownloader&) = delete;

    // Stored path-encoded.
    void SetURL(const QString& AURL);
    const QString& URL() const { return FURL; }

    // The client, to configure before Start.
    THTTPClient& Client() { return *FIdHTTP; }

    // Starts the worker; a downloader runs once (a retry takes a new one).
    void Start();
    bool Started() const { return FThread.joinable(); }
    // Cancels the transfer at its next progress report; from now on no
    // event of this downloader runs.
    void Stop();
    bool Cancel() const { return FCancel.load(); }

    // Valid in and after the completion event.
    bool Success() const { return FSuccess; }
    const QString& ErrorString() const { return FErrorString; }
    int Status() const { return FStatus; }
    const QString& StatusText() const { return FStatusText; }

    // Progress: the bytes received so far. Begin: the length of the whole
    // transfer, once the answer states it.
    TWorkEvent OnWorkLink;
    TWorkEvent OnWorkBeginLink;
    TStatusEvent OnStatusLink;
    TOnHTTPDownloadedEvent OnHTTPDownloadedLink;

private:
    struct TSync;
    static void RunPendingCall(const std::shared_ptr<TSync>& ASync);
    void Execute();
    // Runs ACall on the main thread and waits for it; false (and ACall not
    // run) once the downloader is stopped or going away.
    bool Synchronize(std::function<void()> ACall);

    QString FURL;
    std::atomic<bool> FCancel{false};
    std::unique_ptr<THTTPClient> FIdHTTP;
    bool FSuccess = false;
    int FStatus = 0;
    QString FStatusText;
    qint64 FWorkCount = 0;
    TWorkMode FWorkMode = TWorkMode::wmRead;
    QString FErrorString;
    TMemoryStream FMemoryStream;
    std::shared_ptr<TSync> FSync;
    std::thread FThread;
};

}  // namespace zel
