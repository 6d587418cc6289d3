#pragma once

// How the programs reach the internet: directly, through an HTTP proxy or
// through a SOCKS 4 or 5 proxy, with an optional user name and password.
// Both programs share one row of the table act_proxy_settings in the
// shared database (readable by its owner only); values go into statements
// as bound parameters. The password is never shown or logged.

#include <QString>

namespace zel {

class TSQLiteDatabase;
class THTTPClient;
struct TSocksInfo;

class TProxySettings {
public:
    // Works on the given database (the shared one by default); without one
    // loading and saving do nothing.
    explicit TProxySettings(TSQLiteDatabase* ADatabase = nullptr);

    bool UseProxy = false;
    bool ProxyAuth = false;
    QString ProxyAddres;
    // 0 HTTP proxy, 1 SOCKS 4, 2 SOCKS 5.
    int ProxyProtocol = 0;
    // As typed; see ProxyPortNumber.
    QString ProxyPort;
    QString UserName;
    QString Password;

    // True while no settings were ever saved (the table does not exist).
    bool IsFirstStart() const;
    // Reads row 1 when the table exists (adding the protocol column to a
    // table from before it); otherwise the fields keep their values.
    // Database errors raise ESQLiteException.
    void LoadProxySettings();
    // Writes the fields as row 1, creating the table when needed. Creating,
    // upgrading and writing happen in one write transaction, so two programs
    // starting together cannot both create the table or lose a row.
    void SaveProxySettings();

    // The port as a number; 0 when it is none or out of 1-65535.
    int ProxyPortNumber() const;
    // What keeps the settings from being used, as a text for the user:
    // with the proxy on, an empty address, a port that is not 1-65535, or
    // authentication on without a user name. Empty when they are usable.
    QString Problem() const;

    // Configures a client: the HTTP proxy or the SOCKS proxy, with basic
    // proxy authentication sent at once when asked for.
    void SetProxySettings(THTTPClient& AIdHTTP, TSocksInfo& AIdSocksInfo) const;
    void SetProxySettings(THTTPClient& AIdHTTP) const;

private:
    bool NeedsProtocolColumn() const;
    // Inside a write transaction.
    void AddProtocolColumn();
    TSQLiteDatabase* FDatabase;
};

// Makes every new HTTP client of the program go through the stored proxy
// settings (read afresh for each client, so a change made by the other
// program counts too): of the given database, or of the shared one at the
// time of each request. Settings that cannot be read (the database is
// locked or damaged) or are not usable make the client refuse its requests
// with a message, instead of going out directly. Without any database no
// settings were ever stored, and requests go out directly.
void InstallProxySettingsForRequests(TSQLiteDatabase* ADatabase = nullptr);
void RemoveProxySettingsForRequests();

}  // namespace zel
