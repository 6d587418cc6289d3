/*
 * Stores the proxy settings as row 1 of act_proxy_settings, upgrades tables that lack the protocol
 * column, judges the typed values and applies them to HTTP clients. LoadProxySettings and
 * SaveProxySettings move the public fields to and from the database, and Problem and
 * ProxyPortNumber decide whether they can be used. SetProxySettings copies them into a client's
 * HTTP proxy parameters and SOCKS info. InstallProxySettingsForRequests registers a setup function
 * for new HTTP clients that reads the settings afresh and either configures the client or makes it
 * refuse requests.
 */
#include "services/ProxySettings.h"

#include "platform/Http.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "services/RegistryManager.h"
#include "services/base/TextFormat.h"

namespace zel {

namespace {

const QString kTable = QStringLiteral("act_proxy_settings");

}  // namespace

// A null argument takes SharedDatabase as it is at construction; a later change of SharedDatabase
// does not reach this object.
TProxySettings::TProxySettings(TSQLiteDatabase* ADatabase) : FDatabase(ADatabase ? ADatabase : SharedDatabase) {}

bool TProxySettings::IsFirstStart() const { return !FDatabase || !FDatabase->TableExists(kTable); }

bool TProxySettings::NeedsProtocolColumn() const {
    // Tables of older versions have seven columns, without "protocol".
    return FDatabase->GetTable(QStringLiteral("PRAGMA table_info(act_proxy_settings)")).RowCount() <= 7;
}

void TProxySettings::AddProtocolColumn() {
    if (NeedsProtocolColumn())
        FDatabase->ExecSQL(QStringLiteral("ALTER TABLE act_proxy_settings ADD COLUMN protocol INTEGER DEFAULT 0"));
}

void TProxySettings::LoadProxySettings() {
    if (!FDatabase || !FDatabase->TableExists(kTable))
        return;
    if (NeedsProtocolColumn()) {
        // Checked again under the write lock: the other program may have
        // added it meanwhile.
        TSQLiteTransaction transaction(*FDatabase);
        AddProtocolColumn();
        transaction.Commit();
    }
    TSQLiteTable row = FDatabase->GetTable(
        QStringLiteral("SELECT use_proxy, proxy_auth, address, port, user_name, password, protocol "
                       "FROM act_proxy_settings WHERE id = 1"));
    // A table without row 1 also leaves every field as it was.
    if (row.Eof())
        return;
    UseProxy = row.FieldAsInteger(0) != 0;
    ProxyAuth = row.FieldAsInteger(1) != 0;
    ProxyAddres = row.FieldAsString(2);
    ProxyPort = row.FieldAsString(3);
    UserName = row.FieldAsString(4);
    Password = row.FieldAsString(5);
    // A table just upgraded gives 0 here from the column default. SetProxySettings treats any
    // value other than 1 or 2 as an HTTP proxy.
    ProxyProtocol = int(row.FieldAsInteger(6));
}

void TProxySettings::SaveProxySettings() {
    if (!FDatabase)
        return;
    TSQLiteTransaction transaction(*FDatabase);
    // A newly created table already has the protocol column, so AddProtocolColumn below only
    // alters a table made without it.
    FDatabase->ExecSQL(
        QStringLiteral("CREATE TABLE IF NOT EXISTS act_proxy_settings (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "use_proxy INTEGER, proxy_auth INTEGER, address TEXT, port TEXT,  user_name TEXT, "
                       "password TEXT, protocol INTEGER)"));
    // Runs inside the transaction begun above, as AddProtocolColumn requires, and after the create
    // so the table surely exists.
    AddProtocolColumn();
    // Row 1 is the settings row, whether or not an earlier version left it.
    FDatabase->ExecSQL(
        QStringLiteral("INSERT INTO act_proxy_settings (id, use_proxy, proxy_auth, address, port, user_name, "
                       "password, protocol) VALUES (1, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
                       "use_proxy = excluded.use_proxy, proxy_auth = excluded.proxy_auth, "
                       "address = excluded.address, port = excluded.port, user_name = excluded.user_name, "
                       "password = excluded.password, protocol = excluded.protocol"),
        {int(UseProxy), int(ProxyAuth), ProxyAddres, ProxyPort, UserName, Password, ProxyProtocol});
    transaction.Commit();
}

// Blanks around the number are ignored: " 8080 " gives 8080, while "0", "70000" and "80a" give 0.
int TProxySettings::ProxyPortNumber() const {
    bool ok = false;
    const int port = ProxyPort.trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : 0;
}

// The checks run in a fixed order and the first failure is returned; with the proxy off nothing
// else is checked.
QString TProxySettings::Problem() const {
    if (!UseProxy)
        return QString();
    if (ProxyAddres.trimmed().isEmpty())
        return LocalizedText(QStringLiteral("PROXY_ADDRESS_EMPTY"));
    if (ProxyPortNumber() == 0)
        return LocalizedText(QStringLiteral("PROXY_PORT_INVALID"));
    if (ProxyAuth && UserName.trimmed().isEmpty())
        return LocalizedText(QStringLiteral("PROXY_USER_EMPTY"));
    return QString();
}

void TProxySettings::SetProxySettings(THTTPClient& AIdHTTP, TSocksInfo& AIdSocksInfo) const {
    THTTPProxyParams& http = AIdHTTP.ProxyParams();
    // The HTTP proxy and SOCKS version are reset first, then only the chosen kind is set. Protocol
    // 1 or 2 selects SOCKS 4 or 5 and leaves the HTTP proxy empty, and every other value sets the
    // HTTP server and port. The SOCKS host and port are filled in either case.
    if (UseProxy) {
        http.ProxyServer.clear();
        http.ProxyPort = 0;
        AIdSocksInfo.Version = TSocksVersion::svNoSocks;
        if (ProxyProtocol == 1)
            AIdSocksInfo.Version = TSocksVersion::svSocks4;
        else if (ProxyProtocol == 2)
            AIdSocksInfo.Version = TSocksVersion::svSocks5;
        else {
            http.ProxyServer = ProxyAddres;
            http.ProxyPort = ProxyPortNumber();
        }
        AIdSocksInfo.Host = ProxyAddres;
        AIdSocksInfo.Port = ProxyPortNumber();
        // With authentication the same user name and password go to both sides. The early return
        // keeps saUsernamePassword from being overwritten by the reset at the end.
        if (ProxyAuth) {
            AIdSocksInfo.Username = UserName;
            AIdSocksInfo.Password = Password;
            http.ProxyUsername = UserName;
            http.ProxyPassword = Password;
            AIdSocksInfo.Authentication = TSocksAuthentication::saUsernamePassword;
            http.BasicAuthentication = true;
            return;
        }
        http.ProxyUsername.clear();
        http.ProxyPassword.clear();
        http.BasicAuthentication = false;
    } else {
        http.BasicAuthentication = false;
        http.ProxyServer.clear();
        http.ProxyPort = 0;
        http.ProxyUsername.clear();
        http.ProxyPassword.clear();
        AIdSocksInfo.Username.clear();
        AIdSocksInfo.Password.clear();
        AIdSocksInfo.Version = TSocksVersion::svNoSocks;
    }
    AIdSocksInfo.Authentication = TSocksAuthentication::saNoAuthentication;
}

// Uses the client's own SOCKS info.
void TProxySettings::SetProxySettings(THTTPClient& AIdHTTP) const { SetProxySettings(AIdHTTP, AIdHTTP.SocksInfo()); }

void InstallProxySettingsForRequests(TSQLiteDatabase* ADatabase) {
    // The setup runs for each new client, so the settings are read at that moment, and so is
    // SharedDatabase when no database was given.
    SetHTTPClientSetup([ADatabase](THTTPClient& AClient) {
        TSQLiteDatabase* database = ADatabase ? ADatabase : SharedDatabase;
        if (!database)
            return;
        TProxySettings settings(database);
        try {
            settings.LoadProxySettings();
        } catch (const std::exception& e) {
            AClient.RefuseRequests(
                FormatText(LocalizedText(QStringLiteral("PROXY_SETTINGS_UNREADABLE")), {UserErrorText(e)}));
            return;
        }
        const QString problem = settings.Problem();
        // Unusable settings also refuse requests, with the text from Problem placed into the
        // message.
        if (!problem.isEmpty()) {
            AClient.RefuseRequests(FormatText(LocalizedText(QStringLiteral("PROXY_SETTINGS_INCOMPLETE")), {problem}));
            return;
        }
        settings.SetProxySettings(AClient);
    });
}

// An empty setup function stops new clients from being configured.
void RemoveProxySettingsForRequests() { SetHTTPClientSetup({}); }

}  // namespace zel
