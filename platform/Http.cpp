/*
 * Holds the HTTP layer. It turns exceptions into user texts, percent-encodes addresses, loads
 * libcurl on first use and performs blocking GETs. A `THTTPClient` configures its reused easy
 * handle for each `Get`. It passes a stack-local `TTransfer` to three static callbacks, which
 * gather the body, the status line, size stops and callback exceptions, and `Get` turns that
 * record and curl's result code into a body or a typed `EHTTPError`. `THTTPDownloader` runs a
 * client on a worker thread. It hands each event to the main thread through `Synchronize` and
 * `RunPendingCall`, which meet over a shared `TSync` that `Stop` can terminate at any time.
 */
#include "platform/Http.h"

#include "platform/SharedLibrary.h"
#include "platform/Texts.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <curl/curl.h>
#include <dlfcn.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace zel {

// ---- texts ----

QString UserErrorText(const std::exception& AException) {
    // Our own exceptions already carry a localized message; anything else gets the
    // `UNEXPECTED_ERROR` text with its "%s" replaced by `what()`.
    if (const auto* own = dynamic_cast<const EZELException*>(&AException))
        return own->Message();
    return LocalizedText(QStringLiteral("UNEXPECTED_ERROR")).replace(QStringLiteral("%s"),
                                                                      QString::fromUtf8(AException.what()));
}

namespace {

// Keeps letters, digits, the unreserved and reserved URL characters, and also '%', so existing
// escapes pass through unchanged. It is only called for code units below 0x80.
bool KeptInPath(char16_t AChar) {
    if ((AChar >= 'a' && AChar <= 'z') || (AChar >= 'A' && AChar <= 'Z') || (AChar >= '0' && AChar <= '9'))
        return true;
    switch (AChar) {
        case '-': case '.': case '_': case '~':
        case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
        case ':': case '@': case '/': case '?': case '%': case '#':
            return true;
        default:
            return false;
    }
}

}  // namespace

QString PathEncode(const QString& AURL) {
    qsizetype start = 0;
    const qsizetype scheme = AURL.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        start = scheme + 3;
        while (start < AURL.size() && AURL[start] != QLatin1Char('/') && AURL[start] != QLatin1Char('?') &&
               AURL[start] != QLatin1Char('#'))
            ++start;
    }
    QString result = AURL.left(start);
    static const char kHex[] = "0123456789ABCDEF";
    const QString rest = AURL.mid(start);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c.unicode() < 0x80 && KeptInPath(c.unicode())) {
            result += c;
            continue;
        }
        // A surrogate pair is one character of UTF-8.
        qsizetype count = 1;
        if (c.isHighSurrogate() && i + 1 < rest.size() && rest[i + 1].isLowSurrogate())
            count = 2;
        // Each UTF-8 byte of the character becomes "%XX" in upper-case hex; for example U+00E9
        // gives the bytes C3 A9 and so "%C3%A9".
        const QByteArray bytes = rest.mid(i, count).toUtf8();
        // Steps over the low surrogate as well, because the loop adds one more.
        i += count - 1;
        for (char byte : bytes) {
            const auto b = static_cast<unsigned char>(byte);
            result += QLatin1Char('%');
            result += QLatin1Char(kHex[b >> 4]);
            result += QLatin1Char(kHex[b & 0x0F]);
        }
    }
    return result;
}

// ---- client ----

namespace {

// libcurl and the libraries it needs are loaded on the first request, not
// at every start of the programs: most runs never go on the network.
struct TCurlApi {
    decltype(&::curl_global_init) GlobalInit = nullptr;
    decltype(&::curl_easy_init) EasyInit = nullptr;
    decltype(&::curl_easy_cleanup) EasyCleanup = nullptr;
    decltype(&::curl_easy_setopt) EasySetopt = nullptr;
    decltype(&::curl_easy_perform) EasyPerform = nullptr;
    decltype(&::curl_easy_getinfo) EasyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) EasyStrerror = nullptr;
    bool Loaded = false;
};

// The function-local static is initialised once and thread-safely, so `dlopen` and
// `curl_global_init` run a single time before any easy handle exists. The library is never closed,
// so the pointers stay valid. If the library, any symbol or the global init is missing, `Loaded`
// is false.
const TCurlApi& Curl() {
    static const TCurlApi api = [] {
        TCurlApi result;
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return result;
        ResolveFunction(library, "curl_global_init", result.GlobalInit);
        ResolveFunction(library, "curl_easy_init", result.EasyInit);
        ResolveFunction(library, "curl_easy_cleanup", result.EasyCleanup);
        ResolveFunction(library, "curl_easy_setopt", result.EasySetopt);
        ResolveFunction(library, "curl_easy_perform", result.EasyPerform);
        ResolveFunction(library, "curl_easy_getinfo", result.EasyGetinfo);
        ResolveFunction(library, "curl_easy_strerror", result.EasyStrerror);
        result.Loaded = result.GlobalInit && result.EasyInit && result.EasyCleanup && result.EasySetopt &&
                        result.EasyPerform && result.EasyGetinfo && result.EasyStrerror &&
                        result.GlobalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return result;
    }();
    return api;
}
// Guards `gSetup`. The constructor copies it under the lock and runs the copy after releasing it.
std::mutex gSetupMutex;
THTTPClientSetup gSetup;

QString SchemeOf(const QString& AURL) {
    const qsizetype scheme = AURL.indexOf(QLatin1String("://"));
    // Requires at least one character before "://", so "://x" yields an empty scheme and is
    // refused by `Get`.
    return scheme > 0 ? AURL.left(scheme).toLower() : QString();
}

// "host:port" with an IPv6 literal bracketed.
QByteArray HostPort(const QString& AHost, int APort) {
    // Brackets IPv6 literals. For example, "::1" with 8080 gives "[::1]:8080", and "proxy" with
    // 3128 gives "proxy:3128".
    QString host = AHost.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return (host + QLatin1Char(':') + QString::number(APort)).toUtf8();
}

EHTTPProtocolException StatusError(int ACode, const QByteArray& AStatusLine) {
    // Picks the text key by code: 300-399 gives the redirect text, 407 the proxy-authentication
    // text, and anything else the general status text. Without a captured status line, "HTTP
    // <code>" stands in the message.
    const QString line = AStatusLine.isEmpty() ? QStringLiteral("HTTP %1").arg(ACode) : QString::fromLatin1(AStatusLine);
    const QString key = ACode >= 300 && ACode < 400 ? QStringLiteral("HTTP_REDIRECT_REFUSED")
                        : ACode == 407           ? QStringLiteral("HTTP_PROXY_AUTH_ERROR")
                                                 : QStringLiteral("HTTP_STATUS_ERROR");
    return EHTTPProtocolException(LocalizedText(key).replace(QStringLiteral("%s"), line), ACode, line);
}

}  // namespace

// Only clients constructed afterwards see the new setup; existing clients keep their settings.
void SetHTTPClientSetup(THTTPClientSetup ASetup) {
    std::lock_guard lock(gSetupMutex);
    gSetup = std::move(ASetup);
}

// Per-request state shared with the static callbacks through curl's user pointers. It lives on
// `Get`'s stack, which is why `Get` detaches those pointers after the transfer.
struct THTTPClient::TTransfer {
    QByteArray Body;
    qint64 MaxBodySize = 0;
    bool TooLarge = false;
    bool Aborted = false;
    const TProgress* Progress = nullptr;
    const TStatus* Status = nullptr;
    QByteArray StatusLine;
    // An exception thrown by an owner's callback. It cannot propagate through libcurl's C frames,
    // so it is stored here and rethrown by `Get`.
    std::exception_ptr Error;
};

THTTPClient::THTTPClient() {
    // Without libcurl there is no handle: every request then fails with
    // the connection error.
    FHandle = Curl().Loaded ? Curl().EasyInit() : nullptr;
    THTTPClientSetup setup;
    {
        std::lock_guard lock(gSetupMutex);
        setup = gSetup;
    }
    // Runs after the handle exists, so a setup may configure proxies or call `RefuseRequests`.
    if (setup)
        setup(*this);
}

THTTPClient::~THTTPClient() {
    if (FHandle)
        Curl().EasyCleanup(static_cast<CURL*>(FHandle));
}

// Returning fewer bytes than offered makes curl fail the transfer. `TooLarge` lets `Get` report
// the size limit instead of a generic error. Example: with a limit of 10, 8 bytes held and a chunk
// of 5, 13 exceeds 10 and the transfer stops.
size_t THTTPClient::WriteCallback(char* AData, size_t ASize, size_t ACount, void* AUser) {
    auto* transfer = static_cast<TTransfer*>(AUser);
    const size_t count = ASize * ACount;
    if (qint64(transfer->Body.size()) + qint64(count) > transfer->MaxBodySize) {
        transfer->TooLarge = true;
        return 0;
    }
    transfer->Body.append(AData, qsizetype(count));
    return count;
}

size_t THTTPClient::HeaderCallback(char* AData, size_t ASize, size_t ACount, void* AUser) {
    auto* transfer = static_cast<TTransfer*>(AUser);
    const size_t count = ASize * ACount;
    // Header lines arrive one at a time with their line ending; trimming turns the blank line that
    // ends a block into an empty array.
    const QByteArray line = QByteArray(AData, qsizetype(count)).trimmed();
    // Each new "HTTP/" line replaces the previous one, so after a proxy's tunnel answer the
    // server's own status line is the one kept.
    if (line.startsWith("HTTP/")) {
        transfer->StatusLine = line;
    } else if (line.isEmpty() && !transfer->StatusLine.isEmpty() && transfer->Status && *transfer->Status) {
        // The end of a header block: report its status line (a proxy's
        // tunnel answer comes before the server's own).
        const QList<QByteArray> parts = transfer->StatusLine.split(' ');
        // "HTTP/1.1 404 Not Found" splits into parts with parts[1] "404", giving 404. A line
        // without a second part gives 0.
        const int code = parts.size() > 1 ? parts[1].toInt() : 0;
        try {
            (*transfer->Status)(code, QString::fromLatin1(transfer->StatusLine));
        } catch (...) {
            transfer->Error = std::current_exception();
            // Returning 0 aborts the transfer; `Get` rethrows `Error` before it looks at curl's
            // result.
            return 0;
        }
    }
    return count;
}

// Curl passes the download total before the amount received so far. A non-zero return aborts the
// transfer with `CURLE_ABORTED_BY_CALLBACK`.
int THTTPClient::ProgressCallback(void* AUser, long long ATotal, long long ANow, long long, long long) {
    auto* transfer = static_cast<TTransfer*>(AUser);
    // An announced length past the limit stops before the body arrives.
    if (ATotal > transfer->MaxBodySize) {
        transfer->TooLarge = true;
        return 1;
    }
    if (!transfer->Progress || !*transfer->Progress)
        return 0;
    try {
        if ((*transfer->Progress)(ANow, ATotal))
            return 0;
    } catch (...) {
        transfer->Error = std::current_exception();
        return 1;
    }
    // Marks a cancellation by the owner, as distinct from the size stop and callback exceptions,
    // which also return 1.
    transfer->Aborted = true;
    return 1;
}

// The handle and its options persist across requests, so authentication and credentials are reset
// first. A SOCKS proxy with a host takes precedence, then an HTTP proxy; otherwise no proxy is set
// explicitly.
void THTTPClient::ApplyProxy() {
    CURL* curl = static_cast<CURL*>(FHandle);
    Curl().EasySetopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    Curl().EasySetopt(curl, CURLOPT_PROXYUSERNAME, nullptr);
    Curl().EasySetopt(curl, CURLOPT_PROXYPASSWORD, nullptr);
    if (FSocksInfo.Version != TSocksVersion::svNoSocks && !FSocksInfo.Host.trimmed().isEmpty()) {
        // SOCKS 5 resolves names at the proxy, so no lookup leaves the
        // machine past it.
        const QByteArray scheme = FSocksInfo.Version == TSocksVersion::svSocks4 ? "socks4://" : "socks5h://";
        Curl().EasySetopt(curl, CURLOPT_PROXY, (scheme + HostPort(FSocksInfo.Host, FSocksInfo.Port)).constData());
        if (FSocksInfo.Authentication == TSocksAuthentication::saUsernamePassword) {
            // libcurl copies string options, so the `toUtf8()` temporaries may end after each
            // call.
            Curl().EasySetopt(curl, CURLOPT_PROXYUSERNAME, FSocksInfo.Username.toUtf8().constData());
            Curl().EasySetopt(curl, CURLOPT_PROXYPASSWORD, FSocksInfo.Password.toUtf8().constData());
        }
        return;
    }
    if (!FProxyParams.ProxyServer.trimmed().isEmpty()) {
        const QByteArray proxy = "http://" + HostPort(FProxyParams.ProxyServer, FProxyParams.ProxyPort);
        Curl().EasySetopt(curl, CURLOPT_PROXY, proxy.constData());
        // Without this flag, `CURLAUTH_ANY` lets curl choose a method after the proxy's challenge.
        if (FProxyParams.BasicAuthentication)
            Curl().EasySetopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
        if (!FProxyParams.ProxyUsername.isEmpty()) {
            Curl().EasySetopt(curl, CURLOPT_PROXYUSERNAME, FProxyParams.ProxyUsername.toUtf8().constData());
            Curl().EasySetopt(curl, CURLOPT_PROXYPASSWORD, FProxyParams.ProxyPassword.toUtf8().constData());
        }
        return;
    }
    // An empty proxy also keeps curl from taking one from the environment.
    Curl().EasySetopt(curl, CURLOPT_PROXY, "");
}

QByteArray THTTPClient::Get(const QString& AURL, const TProgress& AProgress, const TStatus& AStatus) {
    // Reset first, so a request that fails before any answer reports 0.
    FResponseCode = 0;
    CURL* curl = static_cast<CURL*>(FHandle);
    if (!curl)
        throw EHTTPRequestError(LocalizedText(QStringLiteral("HTTP_CONNECTION_ERROR")));
    if (!FRefusal.isEmpty())
        throw EHTTPRequestError(FRefusal);
    const QString url = PathEncode(AURL.trimmed());
    const QString scheme = SchemeOf(url);
    if (scheme != QLatin1String("https") && (FHTTPSOnly || scheme != QLatin1String("http")))
        throw EHTTPRequestError(LocalizedText(FHTTPSOnly ? QStringLiteral("HTTP_HTTPS_REQUIRED")
                                                         : QStringLiteral("HTTP_BAD_ADDRESS")));

    TTransfer transfer;
    transfer.MaxBodySize = FMaxBodySize;
    transfer.Progress = &AProgress;
    transfer.Status = &AStatus;
    // Curl writes failure details here. The buffer is on this frame, so it is detached again right
    // after the transfer.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    const QByteArray urlBytes = url.toUtf8();
    // Limits both requests and redirect targets to the same schemes that the check above allows.
    const char* protocols = FHTTPSOnly ? "https" : "http,https";
    Curl().EasySetopt(curl, CURLOPT_URL, urlBytes.constData());
    Curl().EasySetopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps curl from using signals for timeouts, because requests run on worker threads.
    Curl().EasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl().EasySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().EasySetopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    Curl().EasySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    Curl().EasySetopt(curl, CURLOPT_USERAGENT, "ZEL Rida Zizerediz");
    Curl().EasySetopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    Curl().EasySetopt(curl, CURLOPT_WRITEFUNCTION, &THTTPClient::WriteCallback);
    Curl().EasySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    Curl().EasySetopt(curl, CURLOPT_HEADERFUNCTION, &THTTPClient::HeaderCallback);
    Curl().EasySetopt(curl, CURLOPT_HEADERDATA, &transfer);
    Curl().EasySetopt(curl, CURLOPT_XFERINFOFUNCTION, &THTTPClient::ProgressCallback);
    Curl().EasySetopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Enables the transfer-info callback. Without it the early size check and cancellation would
    // never run.
    Curl().EasySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    Curl().EasySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(FConnectTimeout));
    // Together with `CURLOPT_LOW_SPEED_TIME`, fewer than one byte a second for `FStallTimeout`
    // seconds ends the transfer as a timeout.
    Curl().EasySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl().EasySetopt(curl, CURLOPT_LOW_SPEED_TIME, long(FStallTimeout));
    ApplyProxy();

    // Blocks this thread; all three callbacks run on it before this call returns.
    const CURLcode result = Curl().EasyPerform(curl);
    // Nothing of this transfer may be touched by a later one.
    Curl().EasySetopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    Curl().EasySetopt(curl, CURLOPT_WRITEDATA, nullptr);
    Curl().EasySetopt(curl, CURLOPT_HEADERDATA, nullptr);
    Curl().EasySetopt(curl, CURLOPT_XFERINFODATA, nullptr);
    long code = 0;
    // Read even on failure, so the default branch can still report a proxy's refusal status.
    Curl().EasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    FResponseCode = int(code);

    if (transfer.Error)
        std::rethrow_exception(transfer.Error);
    if (result != CURLE_OK) {
        const QString detail = errorBuffer[0] ? QString::fromUtf8(errorBuffer).trimmed()
                                              : QString::fromUtf8(Curl().EasyStrerror(result));
        const auto withDetail = [&detail](const char* AKey) {
            return LocalizedText(QString::fromLatin1(AKey)) + QStringLiteral(" (") + detail + QLatin1Char(')');
        };
        // Checked before the abort case, because a size stop in the progress callback also ends
        // with the abort code.
        if (transfer.TooLarge)
            throw ESocketError(LocalizedText(QStringLiteral("HTTP_TOO_LARGE")));
        if (transfer.Aborted || result == CURLE_ABORTED_BY_CALLBACK)
            throw EHTTPAborted(LocalizedText(QStringLiteral("HTTP_CANCELLED")));
        // Maps curl's failure codes onto the exception classes. Name lookup, proxy, connect,
        // timeout, cut-off and TLS failures append curl's own detail text.
        switch (result) {
            case CURLE_UNSUPPORTED_PROTOCOL:
                throw EHTTPRequestError(LocalizedText(FHTTPSOnly ? QStringLiteral("HTTP_HTTPS_REQUIRED")
                                                                 : QStringLiteral("HTTP_BAD_ADDRESS")));
            case CURLE_URL_MALFORMAT:
                throw EHTTPRequestError(LocalizedText(QStringLiteral("HTTP_BAD_ADDRESS")));
            case CURLE_COULDNT_RESOLVE_HOST:
                throw ESocketError(withDetail("HTTP_RESOLVE_ERROR"));
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_PROXY:
                throw ESocketError(withDetail("HTTP_PROXY_ERROR"));
            case CURLE_COULDNT_CONNECT:
                throw ESocketError(withDetail("HTTP_CONNECT_ERROR"));
            case CURLE_OPERATION_TIMEDOUT:
                throw ESocketError(withDetail("HTTP_TIMEOUT_ERROR"));
            case CURLE_PARTIAL_FILE:
                throw ESocketError(withDetail("HTTP_TRANSFER_CUT_ERROR"));
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_ISSUER_ERROR:
            case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            case CURLE_SSL_INVALIDCERTSTATUS:
                throw ESSLError(withDetail("HTTP_SSL_ERROR"));
            default:
                // A proxy that refuses the tunnel ends the transfer before
                // the server is reached; its status says why.
                if (code >= 400 && !transfer.StatusLine.isEmpty())
                    throw StatusError(int(code), transfer.StatusLine);
                throw ESocketError(withDetail("HTTP_CONNECTION_ERROR"));
        }
    }
    // Redirects are not followed, and the body of one is no answer.
    if (code >= 300)
        throw StatusError(int(code), transfer.StatusLine);
    // Reached only with curl success and a code below 300.
    return transfer.Body;
}

// ---- downloader ----

struct THTTPDownloader::TSync {
    // `Call` is the pending closure, `Done` is set once the main thread has run it, and
    // `Terminated` is set by `Stop`. The struct is shared, so a queued call can still run safely
    // after the downloader is freed.
    std::mutex Mutex;
    std::condition_variable Cv;
    bool Terminated = false;
    bool Done = false;
    std::function<void()> Call;
};

// The client is created here, so the process-wide setup runs on the constructing thread.
THTTPDownloader::THTTPDownloader() : FIdHTTP(std::make_unique<THTTPClient>()), FSync(std::make_shared<TSync>()) {}

// `Stop` must come first: a worker waiting in `Synchronize` would otherwise wait for the main
// thread, which is blocked in `join`.
THTTPDownloader::~THTTPDownloader() {
    Stop();
    if (FThread.joinable())
        FThread.join();
}

void THTTPDownloader::SetURL(const QString& AURL) { FURL = PathEncode(AURL); }

void THTTPDownloader::Start() {
    // The thread stays joinable until the destructor joins it, so a second `Start`, or a `Start`
    // after `Stop`, does nothing.
    if (FThread.joinable() || FCancel.load())
        return;
    FThread = std::thread([this] { Execute(); });
}

void THTTPDownloader::Stop() {
    // Makes the next progress report return false, which aborts the transfer.
    FCancel.store(true);
    {
        std::lock_guard lock(FSync->Mutex);
        FSync->Terminated = true;
        // Drops any call not yet taken, so a queued `RunPendingCall` finds nothing to run.
        FSync->Call = nullptr;
    }
    FSync->Cv.notify_all();
}

void THTTPDownloader::RunPendingCall(const std::shared_ptr<TSync>& ASync) {
    std::function<void()> call;
    {
        std::lock_guard lock(ASync->Mutex);
        // Returning without setting `Done` is fine here, because a stopped waiter is woken through
        // `Terminated`.
        if (ASync->Terminated || !ASync->Call)
            return;
        call = std::move(ASync->Call);
        ASync->Call = nullptr;
    }
    // The handler may stop or even free the downloader; only the shared
    // state is touched after it.
    try {
        call();
    } catch (...) {
        // A handler's failure is the handler's business; the worker must
        // not wait for ever.
    }
    {
        std::lock_guard lock(ASync->Mutex);
        // Set even when the handler threw, so the worker always wakes.
        ASync->Done = true;
    }
    ASync->Cv.notify_all();
}

bool THTTPDownloader::Synchronize(std::function<void()> ACall) {
    // A local copy of the shared state, so the state outlives the downloader while this thread
    // waits.
    const std::shared_ptr<TSync> sync = FSync;
    std::unique_lock lock(sync->Mutex);
    // Without an application object there is no main-thread event loop to run the call.
    if (sync->Terminated || !QCoreApplication::instance())
        return false;
    sync->Call = std::move(ACall);
    sync->Done = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [sync] { RunPendingCall(sync); }, Qt::QueuedConnection);
    // The wait releases the mutex so the main thread can take the call. It wakes on `Done` or on
    // `Terminated`.
    sync->Cv.wait(lock, [&sync] { return sync->Done || sync->Terminated; });
    const bool ran = sync->Done;
    sync->Call = nullptr;
    // Reports false when `Stop` came during the handler, even though the handler ran.
    return ran && !sync->Terminated;
}

void THTTPDownloader::Execute() {
    FSuccess = true;
    bool beginReported = false;
    // The begin event is reported once, at the first report with a known total. A false
    // `Synchronize` result cancels the transfer.
    const THTTPClient::TProgress progress = [this, &beginReported](qint64 AReceived, qint64 ATotal) {
        if (FCancel.load())
            return false;
        if (ATotal > 0 && !beginReported) {
            beginReported = true;
            if (!Synchronize([this, ATotal] {
                    // A copy, so that a handler may free the downloader.
                    const TWorkEvent handler = OnWorkBeginLink;
                    if (handler)
                        handler(this, TWorkMode::wmRead, ATotal);
                }))
                return false;
        }
        // Curl repeats reports with unchanged numbers, so only a changed byte count raises the
        // progress event.
        if (AReceived != FWorkCount) {
            FWorkCount = AReceived;
            FWorkMode = TWorkMode::wmRead;
            if (!Synchronize([this, AReceived] {
                    const TWorkEvent handler = OnWorkLink;
                    if (handler)
                        handler(this, TWorkMode::wmRead, AReceived);
                }))
                return false;
        }
        return true;
    };
    // The result of `Synchronize` is ignored here; a `Stop` is picked up at the next progress
    // report.
    const THTTPClient::TStatus status = [this](int ACode, const QString& AText) {
        FStatus = ACode;
        FStatusText = AText;
        Synchronize([this, ACode, AText] {
            const TStatusEvent handler = OnStatusLink;
            if (handler)
                handler(this, ACode, AText);
        });
    };
    try {
        // Every failure becomes `FSuccess` false plus the user text from `UserErrorText`. The
        // stream takes the bytes only when `Get` returns.
        FMemoryStream.SetBytes(FIdHTTP->Get(FURL, progress, status));
    } catch (const std::exception& e) {
        FSuccess = false;
        FErrorString = UserErrorText(e);
    }
    // Rewinds the stream so the completion handler reads from the start.
    FMemoryStream.SetPosition(0);
    // A cancelled download raises no completion event; `Synchronize` would refuse one after `Stop`
    // anyway.
    if (FCancel.load())
        return;
    Synchronize([this] {
        const TOnHTTPDownloadedEvent handler = OnHTTPDownloadedLink;
        if (handler)
            handler(this, FSuccess, FMemoryStream);
    });
}

}  // namespace zel
