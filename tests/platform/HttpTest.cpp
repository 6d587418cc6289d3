/*
 * Tests the HTTP layer against a local TTestHttpServer. It covers the path-encoding and
 * user-error-text helpers, the blocking THTTPClient, and the THTTPDownloader, which reports back
 * through its handler links. Each test builds its own server, puts files under paths and sets
 * per-file rules (Cut, Redirect, Stall) to drive the failure paths. Client tests check return
 * values and which exception class each failure raises. Downloader tests call Start, then spin the
 * event loop with QTest::qWaitFor until a TRecorder sees a completion, because reports only arrive
 * while the main thread runs events.
 */
#include "support/TestHttpServer.h"
#include "support/ZelTest.h"

#include "platform/Http.h"
#include "platform/Texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QtCore/qtestsupport_core.h>
#include <QThread>

#include <stdexcept>

using namespace zel;
using zel::test::TTestHttpServer;

namespace {

using zel::test::L;

// Builds repeatable bytes that differ from their neighbours, so a shifted or truncated body
// compares unequal: byte i is (i*7+3) & 0xFF. For example, bytes 0, 1 and 2 are 3, 10 and 17, byte
// 36 is 255, and byte 37 wraps to 6.
QByteArray Payload(int ASize) {
    QByteArray bytes(ASize, '\0');
    for (int i = 0; i < ASize; ++i)
        bytes[i] = char((i * 7 + 3) & 0xFF);
    return bytes;
}

// A port on which nothing listens: taken and given back at once.
quint16 ClosedPort() {
    QTcpServer server;
    // Port 0 asks the system for a free port; it is read before close so a test can aim at a port
    // where nothing listens any more.
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// What a downloader reported, and on which thread.
struct TRecorder {
    // One entry per OnWorkLink report, in arrival order; the tests require it never to decrease
    // and to end at the body size.
    std::vector<qint64> Progress;
    // Set by OnWorkBeginLink, the size announced before the body arrives.
    qint64 Total = 0;
    // Counted rather than flagged, so tests can demand exactly one completion, or none after Stop.
    int Completions = 0;
    bool Success = false;
    QByteArray Body;
    QString Error;
    // Starts true and is cleared by CheckThread the first time any handler runs off the
    // application's thread; nothing sets it back.
    bool AllOnMainThread = true;

    // Replaces all three handler links with lambdas that capture this, so the recorder must
    // outlive every report the downloader can still deliver; a test may overwrite a link
    // afterwards, as StopEndsEveryReport does for OnWorkLink.
    void Attach(THTTPDownloader& ADownloader) {
        ADownloader.OnWorkLink = [this](THTTPDownloader*, TWorkMode, qint64 ACount) {
            CheckThread();
            Progress.push_back(ACount);
        };
        ADownloader.OnWorkBeginLink = [this](THTTPDownloader*, TWorkMode, qint64 ATotal) {
            CheckThread();
            Total = ATotal;
        };
        ADownloader.OnHTTPDownloadedLink = [this](THTTPDownloader* ASender, bool ASuccess, TMemoryStream& AStream) {
            CheckThread();
            ++Completions;
            Success = ASuccess;
            // The stream is only passed by reference for the call, so its bytes are taken now;
            // tests read Body after the handler has returned.
            Body = AStream.Bytes();
            // Read from the sender at completion time, so it holds the text of the failure that
            // ended this transfer.
            Error = ASender->ErrorString();
        };
    }
    void CheckThread() {
        // The application object belongs to the thread that created it, the main thread here, so
        // any other current thread marks a report delivered off it.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            AllOnMainThread = false;
    }
};

}  // namespace

// Scheme, user, host, port and the query's x= stay as they are, while spaces and the listed
// punctuation become percent escapes. An existing %20 is not escaped twice, each non-ASCII byte
// becomes its own %XX, and a string with no scheme is encoded as all path.
TEST(HttpTexts, PathEncodeKeepsAddressAndEncodesPath) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"http://h/a b/c.xml", "http://h/a%20b/c.xml"},
        {"https://host:8080/dir/file name.hef?x=a b", "https://host:8080/dir/file%20name.hef?x=a%20b"},
        {"http://h/already%20done", "http://h/already%20done"},
        {"http://h/\xC3\xA4\xF0\x9F\x98\x80", "http://h/%C3%A4%F0%9F%98%80"},
        {"http://h/<\"{|}>\\^`", "http://h/%3C%22%7B%7C%7D%3E%5C%5E%60"},
        {"http://user@h", "http://user@h"},
        {"plain path", "plain%20path"},
    };
    // Streaming c.In into the failure message makes a failing case name its own input.
    for (const auto& c : cases)
        EXPECT_EQ(PathEncode(L(c.In)), L(c.Out)) << c.In;
}

// A socket error shows its own message; any other exception maps to the UNEXPECTED_ERROR key. Once
// a provider is installed, the key's text is looked up and its %s takes the exception's message,
// giving Failed: plain.
TEST(HttpTexts, UserErrorTextNamesNoClass) {
    EXPECT_EQ(UserErrorText(ESocketError(L("no route"))), L("no route"));
    // Without a language store the key stands for the text.
    EXPECT_EQ(UserErrorText(std::runtime_error("plain")), L("UNEXPECTED_ERROR"));
    // Only that key gets a text; every other key is returned as is.
    SetTextProvider([](const QString& AKey) { return AKey == L("UNEXPECTED_ERROR") ? L("Failed: %s") : AKey; });
    EXPECT_EQ(UserErrorText(std::runtime_error("plain")), L("Failed: plain"));
    // An empty provider restores the key-as-text behaviour, since the provider is global and later
    // tests expect bare keys.
    SetTextProvider({});
}

// One client is reused across success, 404, cut transfer, refused connection and abort, and must
// still return the full body at the end.
TEST(HttpClient, GetsBodiesAndReportsFailuresByClass) {
    TTestHttpServer server;
    const QByteArray payload = Payload(100000);
    server.PutFile(L("dir/file.bin"), payload);
    server.PutFile(L("cut.bin"), payload);
    // With the Cut rule this same payload is expected to end in ESocketError here, and in
    // HTTP_TRANSFER_CUT_ERROR text in the downloader test.
    server.SetRule(L("cut.bin"), TTestHttpServer::TRule::Cut);

    THTTPClient client;
    qint64 lastReceived = 0;
    qint64 total = 0;
    QString statusLine;
    EXPECT_EQ(client.Get(server.Url(L("dir/file.bin")),
                         [&](qint64 AReceived, qint64 ATotal) {
                             lastReceived = AReceived;
                             total = ATotal;
                             return true;
                         },
                         [&](int ACode, const QString& ALine) {
                             EXPECT_EQ(ACode, 200);
                             statusLine = ALine;
                         }),
              payload);
    EXPECT_EQ(lastReceived, payload.size());
    EXPECT_EQ(total, payload.size());
    EXPECT_EQ(statusLine, L("HTTP/1.1 200 OK"));
    EXPECT_EQ(client.ResponseCode(), 200);

    try {
        client.Get(server.Url(L("missing.xml")));
        ADD_FAILURE() << "a 404 must raise";
    } catch (const EHTTPProtocolException& e) {
        EXPECT_EQ(e.ErrorCode(), 404);
        EXPECT_EQ(e.StatusLine(), L("HTTP/1.1 404 Not Found"));
        EXPECT_EQ(e.Message(), L("HTTP_STATUS_ERROR"));
    }
    EXPECT_THROW(client.Get(server.Url(L("cut.bin"))), ESocketError);
    // Nothing listens on ClosedPort, so the connect failure is a socket error, not a protocol
    // exception.
    EXPECT_THROW(client.Get(QStringLiteral("http://127.0.0.1:%1/x").arg(ClosedPort())), ESocketError);
    // A progress handler that says no ends the transfer.
    EXPECT_THROW(client.Get(server.Url(L("dir/file.bin")), [](qint64, qint64) { return false; }), EHTTPAborted);
    // The same client still works after failures.
    EXPECT_EQ(client.Get(server.Url(L("dir/file.bin"))), payload);
}

// A 302 raises instead of handing back the redirect's own body, and the downloader reports failure
// with an empty body.
TEST(HttpClient, RedirectsAreFailuresWhoseBodyIsNotUsed) {
    TTestHttpServer server;
    server.PutFile(L("moved.xml"), "body of the redirect");
    server.SetRule(L("moved.xml"), TTestHttpServer::TRule::Redirect);
    THTTPClient client;
    try {
        const QByteArray body = client.Get(server.Url(L("moved.xml")));
        ADD_FAILURE() << "a redirect must raise, got " << body.toStdString();
    } catch (const EHTTPProtocolException& e) {
        EXPECT_EQ(e.ErrorCode(), 302);
        EXPECT_EQ(e.StatusLine(), L("HTTP/1.1 302 Found"));
        EXPECT_EQ(e.Message(), L("HTTP_REDIRECT_REFUSED"));
    }
    // Not followed: one request only.
    EXPECT_EQ(server.Requests(), QStringList{L("/moved.xml")});

    THTTPDownloader downloader;
    TRecorder recorder;
    recorder.Attach(downloader);
    downloader.SetURL(server.Url(L("moved.xml")));
    downloader.Start();
    // ASSERT ends the test if no completion comes within 10000 ms, since the checks below would
    // read an untouched recorder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.Completions > 0; }, 10000));
    EXPECT_FALSE(recorder.Success);
    EXPECT_TRUE(recorder.Body.isEmpty());
}

// The limit is inclusive: the 100000-byte body passes at 100000 and raises at 99999.
TEST(HttpClient, BodiesPastTheLimitStopAtOnce) {
    TTestHttpServer server;
    server.PutFile(L("big.bin"), Payload(100000));
    server.PutFile(L("stall.bin"), Payload(400000));
    server.SetRule(L("stall.bin"), TTestHttpServer::TRule::Stall);
    THTTPClient client;
    client.SetMaxBodySize(100000);
    EXPECT_EQ(client.Get(server.Url(L("big.bin"))).size(), 100000);
    client.SetMaxBodySize(99999);
    EXPECT_THROW(client.Get(server.Url(L("big.bin"))), ESocketError);
    // The announced length alone stops it: the half that arrives is below
    // the limit, and the stalled rest is not awaited.
    client.SetMaxBodySize(300000);
    client.SetStallTimeout(30);
    QElapsedTimer timer;
    timer.start();
    try {
        client.Get(server.Url(L("stall.bin")));
        ADD_FAILURE() << "a body past the limit must raise";
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.Message(), L("HTTP_TOO_LARGE"));
    }
    // A bound of 10000 ms shows the failure did not wait for the stalled rest.
    EXPECT_LT(timer.elapsed(), 10000);
    // Every Stall test releases the held file before the server goes out of scope.
    server.ReleaseStalled();
}

// The text given to RefuseRequests becomes the EHTTPRequestError message, and the empty server log
// shows that nothing was sent.
TEST(HttpClient, RefusedClientSendsNothing) {
    TTestHttpServer server;
    server.PutFile(L("a.txt"), "a");
    THTTPClient client;
    client.RefuseRequests(L("the settings could not be read"));
    try {
        client.Get(server.Url(L("a.txt")));
        ADD_FAILURE() << "a refused client must raise";
    } catch (const EHTTPRequestError& e) {
        EXPECT_EQ(e.Message(), L("the settings could not be read"));
    }
    EXPECT_TRUE(server.Requests().isEmpty());
}

// file and ftp URLs raise EHTTPRequestError; after SetHTTPSOnly(true) plain http raises too, and
// the empty log shows that request never reached the server.
TEST(HttpClient, RefusesOtherProtocolsAndPlainHttpWhenSecureOnly) {
    TTestHttpServer server;
    server.PutFile(L("a.txt"), "a");
    THTTPClient client;
    EXPECT_THROW(client.Get(L("file:///etc/passwd")), EHTTPRequestError);
    EXPECT_THROW(client.Get(L("ftp://127.0.0.1/a.txt")), EHTTPRequestError);
    client.SetHTTPSOnly(true);
    EXPECT_THROW(client.Get(server.Url(L("a.txt"))), EHTTPRequestError);
    EXPECT_TRUE(server.Requests().isEmpty());
}

// The test server plays the proxy, so the host under .invalid needs no lookup: the request goes to
// the proxy with the full URL, which is what the proxy logs.
TEST(HttpClient, GoesThroughAnHttpProxyWithBasicAuthentication) {
    TTestHttpServer proxy;
    proxy.PutFile(L("files/a.bin"), "through the proxy");
    proxy.RequireProxyAuthentication(L("user"), L("s3cret"));
    THTTPClient client;
    client.ProxyParams().ProxyServer = L("127.0.0.1");
    client.ProxyParams().ProxyPort = proxy.Port();
    // Without credentials the proxy's refusal is the error.
    try {
        client.Get(L("http://update.invalid/files/a.bin"));
        ADD_FAILURE() << "the proxy must refuse";
    } catch (const EHTTPProtocolException& e) {
        // Before credentials are set, the proxy's 407 surfaces as a protocol exception.
        EXPECT_EQ(e.ErrorCode(), 407);
    }
    client.ProxyParams().ProxyUsername = L("user");
    client.ProxyParams().ProxyPassword = L("s3cret");
    // With user, password and BasicAuthentication set, the same request gets the body through.
    client.ProxyParams().BasicAuthentication = true;
    EXPECT_EQ(client.Get(L("http://update.invalid/files/a.bin")), QByteArray("through the proxy"));
    EXPECT_EQ(proxy.Requests().last(), L("http://update.invalid/files/a.bin"));
}

// The file is 300000 bytes, so progress arrives in several reports, and its name holds spaces to
// exercise encoding.
TEST(HttpDownloader, DeliversBodyAndProgressOnTheMainThread) {
    TTestHttpServer server;
    const QByteArray payload = Payload(300000);
    server.PutFile(L("update folder/big file.hef"), payload);
    THTTPDownloader downloader;
    TRecorder recorder;
    recorder.Attach(downloader);
    downloader.SetURL(server.Url(L("update folder/big file.hef")));
    // SetURL encodes at once: URL() already returns the %20 form, and that form is what the server
    // logs.
    EXPECT_EQ(downloader.URL(), server.Url(L("update%20folder/big%20file.hef")));
    downloader.Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.Completions > 0; }, 10000));
    EXPECT_EQ(recorder.Completions, 1);
    EXPECT_TRUE(recorder.Success);
    EXPECT_EQ(recorder.Body, payload);
    // Every handler, including progress, ran on the main thread.
    EXPECT_TRUE(recorder.AllOnMainThread);
    EXPECT_EQ(recorder.Total, payload.size());
    ASSERT_FALSE(recorder.Progress.empty());
    EXPECT_EQ(recorder.Progress.back(), payload.size());
    // Progress never goes backwards, and the check above requires it to end at the full size.
    EXPECT_TRUE(std::is_sorted(recorder.Progress.begin(), recorder.Progress.end()));
    EXPECT_EQ(server.Requests(), QStringList{L("/update%20folder/big%20file.hef")});
}

// Each failure kind must reach the completion handler with its text key; the two socket failures
// append a detail in parentheses.
TEST(HttpDownloader, FailuresReachTheCompletionWithTheirText) {
    TTestHttpServer server;
    server.PutFile(L("cut.bin"), Payload(200000));
    server.SetRule(L("cut.bin"), TTestHttpServer::TRule::Cut);
    const struct {
        QString Url;
        QString ErrorStart;
    } cases[] = {
        {server.Url(L("missing.xml")), L("HTTP_STATUS_ERROR")},
        {server.Url(L("cut.bin")), L("HTTP_TRANSFER_CUT_ERROR (")},
        {QStringLiteral("http://127.0.0.1:%1/update.xml").arg(ClosedPort()), L("HTTP_CONNECT_ERROR (")},
    };
    for (const auto& c : cases) {
        // A fresh downloader and recorder per case keep counts and errors from carrying over.
        THTTPDownloader downloader;
        TRecorder recorder;
        recorder.Attach(downloader);
        downloader.SetURL(c.Url);
        downloader.Start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.Completions > 0; }, 10000)) << c.Url.toStdString();
        EXPECT_FALSE(recorder.Success);
        // The user's text, never a class name; a socket error adds the detail.
        EXPECT_TRUE(recorder.Error.startsWith(c.ErrorStart)) << recorder.Error.toStdString();
        // The text must not contain an exception class name.
        EXPECT_FALSE(recorder.Error.contains(L("Error:")) || recorder.Error.contains(L("Exception")))
            << recorder.Error.toStdString();
    }
}

// Stop is called from inside the first progress report. After the stall is released, no further
// report and no completion may arrive, and Cancel() reads true.
TEST(HttpDownloader, StopEndsEveryReport) {
    TTestHttpServer server;
    server.PutFile(L("stall.bin"), Payload(400000));
    server.SetRule(L("stall.bin"), TTestHttpServer::TRule::Stall);
    THTTPDownloader downloader;
    TRecorder recorder;
    recorder.Attach(downloader);
    // Stop from inside a progress report, as the dialog's Cancel does.
    downloader.OnWorkLink = [&](THTTPDownloader* ASender, TWorkMode, qint64 ACount) {
        recorder.Progress.push_back(ACount);
        ASender->Stop();
    };
    downloader.SetURL(server.Url(L("stall.bin")));
    downloader.Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.Progress.empty(); }, 10000));
    const size_t reports = recorder.Progress.size();
    server.ReleaseStalled();
    // Waiting 300 ms runs events, so any report that survived Stop would be delivered and counted
    // here.
    QTest::qWait(300);
    EXPECT_EQ(recorder.Progress.size(), reports);
    EXPECT_EQ(recorder.Completions, 0);
    EXPECT_TRUE(downloader.Cancel());
}

TEST(HttpDownloader, ReportsWaitingForTheMainThreadAreDroppedByStop) {
    TTestHttpServer server;
    server.PutFile(L("small.txt"), "small");
    THTTPDownloader downloader;
    TRecorder recorder;
    recorder.Attach(downloader);
    downloader.SetURL(server.Url(L("small.txt")));
    downloader.Start();
    // The main thread runs no events until the server has the request, so
    // the worker's reports wait in the queue (or are still to come) when
    // Stop comes.
    QElapsedTimer waited;
    waited.start();
    // QThread::msleep runs no events, unlike QTest::qWait, so nothing the worker posts can be
    // delivered during this loop.
    while (server.Requests().isEmpty() && waited.elapsed() < 10000)
        QThread::msleep(1);
    ASSERT_EQ(server.Requests(), QStringList{QStringLiteral("/small.txt")});
    downloader.Stop();
    // Events run now; a report or completion that Stop failed to drop would show up in the
    // recorder.
    QTest::qWait(200);
    EXPECT_EQ(recorder.Completions, 0);
    EXPECT_TRUE(recorder.Progress.empty());
}

// The recorder lives outside the block, so a report arriving after the downloader is gone still
// lands in counters that exist.
TEST(HttpDownloader, DestroyingDuringAStalledTransferReturnsPromptly) {
    TTestHttpServer server;
    server.PutFile(L("stall.bin"), Payload(400000));
    server.SetRule(L("stall.bin"), TTestHttpServer::TRule::Stall);
    TRecorder recorder;
    QElapsedTimer timer;
    {
        THTTPDownloader downloader;
        recorder.Attach(downloader);
        downloader.SetURL(server.Url(L("stall.bin")));
        downloader.Start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.Progress.empty(); }, 10000));
        // The timer starts just before the block ends, so it measures the downloader's destruction
        // mid-stall, bounded below at 5000 ms.
        timer.start();
    }
    EXPECT_LT(timer.elapsed(), 5000);
    // Running events for 100 ms delivers anything posted before destruction; no completion may
    // appear.
    QTest::qWait(100);
    EXPECT_EQ(recorder.Completions, 0);
}

TEST(HttpDownloader, HandlerMayFreeItsDownloader) {
    TTestHttpServer server;
    server.PutFile(L("a.txt"), "abc");
    // Created on the heap because the completion handler frees it through ASender; nothing else
    // deletes it.
    auto* downloader = new THTTPDownloader;
    bool completed = false;
    downloader->OnHTTPDownloadedLink = [&](THTTPDownloader* ASender, bool ASuccess, TMemoryStream& AStream) {
        EXPECT_TRUE(ASuccess);
        EXPECT_EQ(AStream.Bytes(), QByteArray("abc"));
        completed = true;
        delete ASender;
    };
    downloader->SetURL(server.Url(L("a.txt")));
    downloader->Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return completed; }, 10000));
}
