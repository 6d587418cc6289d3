/*
 * Tests proxy settings stored in act_proxy_settings of a fresh SQLite file per test, including the
 * upgrade of an older seven-column table. It checks how the settings fill THTTPClient's HTTP proxy
 * and SOCKS fields. It also checks that requests go through a local test server acting as the
 * proxy once InstallProxySettingsForRequests is called. The dialog tests cover validation,
 * enabling and loading or saving of its controls, and ProxySettingsCommand, which saves only on
 * OK. Tests that change program-wide state (the request proxy, SharedDatabase) put it back at
 * their end.
 */
#include "support/TestHttpServer.h"
#include "support/ZelTest.h"

#include "ServicesTestSupport.h"
#include "UpdateTestSupport.h"
#include "platform/Http.h"
#include "platform/SQLite.h"
#include "services/ProxyFormUnit.h"
#include "services/ProxySettings.h"
#include "services/RegistryManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zel;
using namespace zel::test;

namespace proxy_settings_test {

using zel::test::L;

class ProxySettingsTest : public ::testing::Test {
protected:
    // Declared before FDatabase so the directory exists when the database opens its file; members
    // are built in declaration order.
    QTemporaryDir FDir;
    TSQLiteDatabase FDatabase{FDir.filePath(QStringLiteral("shared.db"))};

    int ColumnCount() {
        return FDatabase.GetTable(QStringLiteral("PRAGMA table_info(act_proxy_settings)")).RowCount();
    }
};

// Quotes, a semicolon and SQL-like text in the user name and password must come back unchanged;
// protocol 2 is the third combo item, "SOCKS5".
TProxySettings Sample(TSQLiteDatabase* ADatabase) {
    TProxySettings settings(ADatabase);
    settings.UseProxy = true;
    settings.ProxyAuth = true;
    settings.ProxyAddres = L("proxy.example");
    settings.ProxyProtocol = 2;
    settings.ProxyPort = L("1080");
    settings.UserName = L("o'neil \"the user\"");
    settings.Password = L("p'a\"ss; DROP TABLE act_proxy_settings; --");
    return settings;
}

}  // namespace proxy_settings_test
using namespace proxy_settings_test;

// A fresh database reports a first start, loads the defaults and does not create the table. A
// second save must update row 1 rather than add a row.
TEST_F(ProxySettingsTest, FirstSaveCreatesRowOneAndLoadReadsItBack) {
    TProxySettings fresh(&FDatabase);
    EXPECT_TRUE(fresh.IsFirstStart());
    fresh.LoadProxySettings();
    EXPECT_FALSE(fresh.UseProxy);
    EXPECT_FALSE(fresh.ProxyAuth);
    EXPECT_TRUE(fresh.ProxyAddres.isEmpty());
    EXPECT_EQ(fresh.ProxyProtocol, 0);
    EXPECT_FALSE(FDatabase.TableExists(L("act_proxy_settings")));

    TProxySettings saved = Sample(&FDatabase);
    saved.SaveProxySettings();
    EXPECT_FALSE(saved.IsFirstStart());
    saved.ProxyPort = L("8080");
    saved.SaveProxySettings();
    const TSQLiteTable rows = FDatabase.GetTable(L("SELECT id FROM act_proxy_settings"));
    ASSERT_EQ(rows.RowCount(), 1);
    EXPECT_EQ(rows.FieldAsInteger(0), 1);

    TProxySettings loaded(&FDatabase);
    loaded.LoadProxySettings();
    EXPECT_TRUE(loaded.UseProxy);
    EXPECT_TRUE(loaded.ProxyAuth);
    EXPECT_EQ(loaded.ProxyAddres, saved.ProxyAddres);
    EXPECT_EQ(loaded.ProxyProtocol, 2);
    EXPECT_EQ(loaded.ProxyPort, L("8080"));
    EXPECT_EQ(loaded.UserName, saved.UserName);
    EXPECT_EQ(loaded.Password, saved.Password);
}

// An older table lacks the protocol column. Loading adds it, giving 8 columns, and sets the
// protocol to 0 even though 2 was preset, so the old row is read as protocol 0.
TEST_F(ProxySettingsTest, OldTableOfSevenColumnsGainsProtocol) {
    FDatabase.ExecSQL(
        L("CREATE TABLE act_proxy_settings (id INTEGER PRIMARY KEY AUTOINCREMENT, use_proxy INTEGER, "
          "proxy_auth INTEGER, address TEXT, port TEXT,  user_name TEXT, password TEXT)"));
    FDatabase.ExecSQL(L("INSERT INTO act_proxy_settings (use_proxy, proxy_auth, address, port, user_name, password) "
                        "VALUES (1, 0, 'old.proxy', '3128', '', '')"));
    ASSERT_EQ(ColumnCount(), 7);
    TProxySettings settings(&FDatabase);
    settings.ProxyProtocol = 2;
    settings.LoadProxySettings();
    EXPECT_EQ(ColumnCount(), 8);
    EXPECT_TRUE(settings.UseProxy);
    EXPECT_EQ(settings.ProxyAddres, L("old.proxy"));
    EXPECT_EQ(settings.ProxyProtocol, 0);

    // Saving into an old table upgrades it the same way, in place.
    FDatabase.ExecSQL(L("DROP TABLE act_proxy_settings"));
    FDatabase.ExecSQL(
        L("CREATE TABLE act_proxy_settings (id INTEGER PRIMARY KEY AUTOINCREMENT, use_proxy INTEGER, "
          "proxy_auth INTEGER, address TEXT, port TEXT,  user_name TEXT, password TEXT)"));
    // Saving into the older table adds the column as well, and the protocol that was saved
    // survives a reload.
    TProxySettings saved = Sample(&FDatabase);
    saved.SaveProxySettings();
    EXPECT_EQ(ColumnCount(), 8);
    TProxySettings loaded(&FDatabase);
    loaded.LoadProxySettings();
    EXPECT_EQ(loaded.ProxyProtocol, 2);
    EXPECT_EQ(loaded.Password, saved.Password);
}

// Protocol 0 fills the HTTP proxy fields, while 1 and 2 select SOCKS4 and SOCKS5. An unusable port
// leaves the HTTP port 0 with no server authentication. A user name and password are passed only
// when authentication is on and a proxy is used.
TEST(ProxySettings, AppliedToAClient) {
    const struct {
        const char* Name;
        bool UseProxy;
        bool Auth;
        int Protocol;
        const char* Port;
        const char* HttpServer;
        int HttpPort;
        bool Basic;
        TSocksVersion Socks;
        int SocksPort;
        TSocksAuthentication SocksAuth;
        const char* User;
    } cases[] = {
        {"no proxy", false, true, 0, "8080", "", 0, false, TSocksVersion::svNoSocks, 0,
         TSocksAuthentication::saNoAuthentication, ""},
        {"http with user", true, true, 0, "8080", "proxy.example", 8080, true, TSocksVersion::svNoSocks, 8080,
         TSocksAuthentication::saUsernamePassword, "user"},
        // A port that is no port is never taken for 80; requests refuse it.
        {"http, port not a number", true, false, 0, "80a", "proxy.example", 0, false, TSocksVersion::svNoSocks, 0,
         TSocksAuthentication::saNoAuthentication, ""},
        {"http, port out of range", true, false, 0, "70000", "proxy.example", 0, false, TSocksVersion::svNoSocks, 0,
         TSocksAuthentication::saNoAuthentication, ""},
        {"socks 5 with user", true, true, 2, "1080", "", 0, true, TSocksVersion::svSocks5, 1080,
         TSocksAuthentication::saUsernamePassword, "user"},
        {"socks 4", true, false, 1, "1080", "", 0, false, TSocksVersion::svSocks4, 1080,
         TSocksAuthentication::saNoAuthentication, ""},
    };
    for (const auto& c : cases) {
        TProxySettings settings(nullptr);
        settings.UseProxy = c.UseProxy;
        settings.ProxyAuth = c.Auth;
        settings.ProxyProtocol = c.Protocol;
        settings.ProxyAddres = L("proxy.example");
        settings.ProxyPort = L(c.Port);
        settings.UserName = L("user");
        settings.Password = L("secret");
        THTTPClient client;
        // Left over from an earlier use: the settings must clear it.
        client.ProxyParams().ProxyUsername = L("stale");
        client.SocksInfo().Username = L("stale");
        settings.SetProxySettings(client);
        EXPECT_EQ(client.ProxyParams().ProxyServer, L(c.HttpServer)) << c.Name;
        EXPECT_EQ(client.ProxyParams().ProxyPort, c.HttpPort) << c.Name;
        EXPECT_EQ(client.ProxyParams().BasicAuthentication, c.Basic) << c.Name;
        EXPECT_EQ(client.SocksInfo().Version, c.Socks) << c.Name;
        EXPECT_EQ(client.SocksInfo().Authentication, c.SocksAuth) << c.Name;
        // The SOCKS host and port are checked only when a proxy is used.
        if (c.UseProxy) {
            EXPECT_EQ(client.SocksInfo().Host, L("proxy.example")) << c.Name;
            EXPECT_EQ(client.SocksInfo().Port, c.SocksPort) << c.Name;
        }
        EXPECT_EQ(client.ProxyParams().ProxyUsername, L(c.User)) << c.Name;
        EXPECT_EQ(client.ProxyParams().ProxyPassword, L(c.User).isEmpty() ? QString() : L("secret")) << c.Name;
    }
}

// The test server plays the proxy and demands a non-ASCII password. The target host uses the
// reserved .invalid domain, so the body can only arrive through the proxy.
TEST_F(ProxySettingsTest, RequestsGoThroughTheStoredProxy) {
    TEnglishTexts texts;
    TTestHttpServer proxy;
    proxy.PutFile(L("files/a.bin"), "via proxy");
    proxy.RequireProxyAuthentication(L("proxy user"), L("pässword"));
    TProxySettings settings(&FDatabase);
    settings.UseProxy = true;
    settings.ProxyAuth = true;
    settings.ProxyAddres = L("127.0.0.1");
    settings.ProxyPort = QString::number(proxy.Port());
    settings.UserName = L("proxy user");
    settings.Password = L("pässword");
    settings.SaveProxySettings();
    // From here on each request reads the settings from FDatabase; it is undone at the end with
    // RemoveProxySettingsForRequests.
    InstallProxySettingsForRequests(&FDatabase);

    // Runs one download and waits up to 10 s for its callback. It returns the body only on success
    // and hands back the error text through AError.
    const auto fetch = [](QString& AError) {
        THTTPDownloader downloader;
        int done = 0;
        bool success = false;
        QByteArray body;
        downloader.OnHTTPDownloadedLink = [&](THTTPDownloader* ASender, bool ASuccess, TMemoryStream& AStream) {
            ++done;
            success = ASuccess;
            body = AStream.Bytes();
            AError = ASender->ErrorString();
        };
        downloader.SetURL(L("http://update.invalid/files/a.bin"));
        downloader.Start();
        EXPECT_TRUE(QTest::qWaitFor([&done] { return done > 0; }, 10000));
        return success ? body : QByteArray();
    };
    QString error;
    EXPECT_EQ(fetch(error), QByteArray("via proxy")) << error.toStdString();
    EXPECT_EQ(proxy.Requests().last(), L("http://update.invalid/files/a.bin"));

    // A changed password is read for the next request.
    settings.Password = L("wrong");
    settings.SaveProxySettings();
    // The changed password is saved to the database and must be picked up by the very next
    // request, which is then refused with 407.
    EXPECT_TRUE(fetch(error).isEmpty());
    EXPECT_EQ(error, L("The proxy server did not accept the user name or password (HTTP/1.1 407 Proxy "
                       "Authentication Required). Check the proxy settings."));
    // Later failures must send nothing to the proxy, so the request count is kept to compare at
    // the end.
    const qsizetype sent = proxy.Requests().size();

    // Settings that cannot be read stop the request instead of sending it
    // without the proxy.
    {
        // A second connection holds an exclusive lock on the same file. The 50 ms busy timeout
        // makes the read fail quickly; the lock and the timeout are both released afterwards.
        TSQLiteDatabase other(FDir.filePath(QStringLiteral("shared.db")));
        other.ExecSQL(L("BEGIN EXCLUSIVE"));
        FDatabase.SetBusyTimeout(50);
        EXPECT_TRUE(fetch(error).isEmpty());
        EXPECT_TRUE(error.startsWith(L("The proxy settings could not be read, so nothing was sent ("))) << error.toStdString();
        EXPECT_TRUE(error.endsWith(L("Close the other program that uses them or try again in a moment.")));
        other.ExecSQL(L("ROLLBACK"));
        FDatabase.SetBusyTimeout(TSQLiteDatabase::DefaultBusyTimeout);
    }
    // So do stored settings that cannot be used.
    const struct {
        const char* Address;
        const char* Port;
        bool Auth;
        const char* User;
        const char* Problem;
    } unusable[] = {
        {"", "3128", false, "", "Enter the address of the proxy server, or turn the proxy off."},
        {"127.0.0.1", "80a", false, "", "The proxy port must be a number from 1 to 65535."},
        {"127.0.0.1", "", false, "", "The proxy port must be a number from 1 to 65535."},
        {"127.0.0.1", "3128", true, " ", "Enter the user name for the proxy server, or turn authentication off."},
    };
    // Each unusable set is stored, and the request must then fail with the fixed prefix, the
    // specific problem and the fixed suffix.
    for (const auto& u : unusable) {
        settings.ProxyAddres = L(u.Address);
        settings.ProxyPort = L(u.Port);
        settings.ProxyAuth = u.Auth;
        settings.UserName = L(u.User);
        settings.SaveProxySettings();
        EXPECT_TRUE(fetch(error).isEmpty());
        EXPECT_EQ(error, L("The proxy settings are not complete, so nothing was sent: ") + L(u.Problem) +
                             L(" Correct them in the Proxy Settings dialog."));
    }
    EXPECT_EQ(proxy.Requests().size(), sent);
    RemoveProxySettingsForRequests();
}

// On OK with bad input the dialog stays open with result 0, shows exactly one box with the
// message, and moves focus to the named field. With the proxy off, the fields are not checked. A
// blank address counts as empty, and 65535 is accepted while 65536 is refused.
TEST_F(ProxySettingsTest, DialogRefusesSettingsThatCannotBeUsed) {
    TEnglishTexts texts;
    const struct {
        const char* Name;
        bool Proxy;
        const char* Address;
        const char* Port;
        bool Auth;
        const char* User;
        const char* Message;  // empty: accepted
        const char* Focus;
    } cases[] = {
        {"proxy off, fields ignored", false, "", "x", true, "", "", ""},
        {"empty address", true, "  ", "3128", false, "", "Enter the address of the proxy server, or turn the proxy off.",
         "txtProxyAddres"},
        {"port zero", true, "proxy.lan", "0", false, "", "The proxy port must be a number from 1 to 65535.", "txtProxyPort"},
        {"port too high", true, "proxy.lan", "65536", false, "", "The proxy port must be a number from 1 to 65535.",
         "txtProxyPort"},
        {"port not a number", true, "proxy.lan", "80a", false, "", "The proxy port must be a number from 1 to 65535.",
         "txtProxyPort"},
        {"port empty", true, "proxy.lan", "", false, "", "The proxy port must be a number from 1 to 65535.",
         "txtProxyPort"},
        {"authentication without user", true, "proxy.lan", "3128", true, "",
         "Enter the user name for the proxy server, or turn authentication off.", "txtUsername"},
        {"highest port, user given", true, "proxy.lan", "65535", true, "me", "", ""},
    };
    for (const auto& c : cases) {
        // Only this case's boxes are counted.
        AnsweredBoxes().Requests.clear();
        std::unique_ptr<TProxyForm> form(TZELUIStateForm::Create<TProxyForm>());
        TProxySettings typed(nullptr);
        typed.UseProxy = c.Proxy;
        typed.ProxyAddres = L(c.Address);
        typed.ProxyPort = L(c.Port);
        typed.ProxyAuth = c.Auth;
        typed.UserName = L(c.User);
        form->LoadControlsStates(typed);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QTest::mouseClick(form->OkButton, Qt::LeftButton);
        // An empty Message marks a case that must be accepted.
        const bool refused = *c.Message != 0;
        EXPECT_EQ(form->isVisible(), refused) << c.Name;
        EXPECT_EQ(form->result(), refused ? 0 : int(QDialog::Accepted)) << c.Name;
        if (refused) {
            ASSERT_EQ(AnsweredBoxes().Requests.size(), 1u) << c.Name;
            EXPECT_EQ(AnsweredBoxes().Requests[0].Text, L(c.Message)) << c.Name;
            ASSERT_NE(QApplication::focusWidget(), nullptr) << c.Name;
            EXPECT_EQ(QApplication::focusWidget()->objectName(), L(c.Focus)) << c.Name;
        } else {
            EXPECT_TRUE(AnsweredBoxes().Requests.empty()) << c.Name;
        }
    }
}

// chkProxy enables the address, port, protocol and authentication controls; chkProxyAuth then
// enables the user and password fields. Unchecking the proxy disables all of them but keeps
// authentication checked.
TEST_F(ProxySettingsTest, DialogEnablesByTheTwoCheckBoxes) {
    TEnglishTexts texts;
    std::unique_ptr<TProxyForm> form(TZELUIStateForm::Create<TProxyForm>());
    form->show();
    EXPECT_EQ(form->windowTitle(), L("Proxy Settings"));
    ASSERT_EQ(form->cbProxyProtocol->count(), 3);
    EXPECT_EQ(form->cbProxyProtocol->itemText(0), L("HTTPS"));
    EXPECT_EQ(form->cbProxyProtocol->itemText(2), L("SOCKS5"));
    EXPECT_EQ(form->txtPassword->echoMode(), QLineEdit::Password);

    const auto enabled = [&form] {
        return QList<bool>{form->stProxyAddres->isEnabled(), form->txtProxyAddres->isEnabled(),
                           form->txtProxyPort->isEnabled(),  form->cbProxyProtocol->isEnabled(),
                           form->chkProxyAuth->isEnabled(),  form->txtUsername->isEnabled(),
                           form->stProxyPassword->isEnabled(), form->txtPassword->isEnabled()};
    };
    const QList<bool> none{false, false, false, false, false, false, false, false};
    const QList<bool> proxyOnly{true, true, true, true, true, false, false, false};
    const QList<bool> all{true, true, true, true, true, true, true, true};
    EXPECT_EQ(enabled(), none);
    QTest::mouseClick(form->chkProxy, Qt::LeftButton, {}, QPoint(5, form->chkProxy->height() / 2));
    EXPECT_EQ(enabled(), proxyOnly);
    QTest::mouseClick(form->chkProxyAuth, Qt::LeftButton, {}, QPoint(5, form->chkProxyAuth->height() / 2));
    EXPECT_EQ(enabled(), all);
    QTest::mouseClick(form->chkProxy, Qt::LeftButton, {}, QPoint(5, form->chkProxy->height() / 2));
    EXPECT_EQ(enabled(), none);
    EXPECT_TRUE(form->chkProxyAuth->isChecked());

    // The controls carry the settings both ways.
    const TProxySettings stored = Sample(nullptr);
    // Loading Sample checks both boxes and selects item 2. Saving into a blank object must give
    // the same values back.
    form->LoadControlsStates(stored);
    EXPECT_EQ(enabled(), all);
    EXPECT_EQ(form->cbProxyProtocol->currentIndex(), 2);
    TProxySettings copy(nullptr);
    form->SaveControlsStates(copy);
    EXPECT_EQ(copy.ProxyAddres, stored.ProxyAddres);
    EXPECT_EQ(copy.Password, stored.Password);
    EXPECT_EQ(copy.ProxyProtocol, 2);
    EXPECT_TRUE(copy.UseProxy && copy.ProxyAuth);
    // The password shows as mask characters only.
    EXPECT_NE(form->txtPassword->displayText(), stored.Password);
}

TEST_F(ProxySettingsTest, CommandSavesOnOkOnly) {
    TEnglishTexts texts;
    // The command uses SharedDatabase, so it points at this test's database and is restored at the
    // end.
    TSQLiteDatabase* const saved = SharedDatabase;
    SharedDatabase = &FDatabase;
    // The Cancel round runs first, while the database is still empty, so its load must give
    // defaults; the OK round then stores the typed values.
    for (const bool ok : {false, true}) {
        TModalScript script;
        // The script waits until the proxy form is the active modal widget, then fills it and
        // presses OK or Cancel.
        script.Then([] { return qobject_cast<TProxyForm*>(QApplication::activeModalWidget()) != nullptr; },
                    [ok] {
                        auto* form = qobject_cast<TProxyForm*>(QApplication::activeModalWidget());
                        QTest::mouseClick(form->chkProxy, Qt::LeftButton, {}, QPoint(5, form->chkProxy->height() / 2));
                        QTest::keyClicks(form->txtProxyAddres, L("proxy.lan"));
                        QTest::keyClicks(form->txtProxyPort, L("3128"));
                        QTest::mouseClick(ok ? form->OkButton : form->CancelButton, Qt::LeftButton);
                    });
        script.Start();
        // The command must return whether OK was pressed, and the script must have run to its end.
        EXPECT_EQ(ProxySettingsCommand(nullptr), ok);
        EXPECT_TRUE(script.Finished());
        TProxySettings loaded(&FDatabase);
        loaded.LoadProxySettings();
        EXPECT_EQ(loaded.UseProxy, ok);
        EXPECT_EQ(loaded.ProxyAddres, ok ? L("proxy.lan") : QString());
        EXPECT_EQ(loaded.ProxyPort, ok ? L("3128") : QString());
    }
    SharedDatabase = saved;
}
