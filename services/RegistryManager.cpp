/*
 * Holds the start-up globals for the data folders, the shared database and the registry manager,
 * and names the registry keys. PrepareDataFolders must run before OpenSharedDatabase, which opens
 * whatever DatabaseFileName holds. TRegistryManager reads and writes string values under the
 * current user's product key and picks the root for the application key.
 */
#include "services/RegistryManager.h"

#include "platform/SQLite.h"
#include "platform/Streams.h"
#include "services/base/ProgramGlobals.h"
#include "services/Routines.h"

namespace zel {

QString CommonDataFolder;
QString RidezedidDataFolder;
QString DatabaseFileName;
TSQLiteDatabase* SharedDatabase = nullptr;
TRegistryManager* AppRegistryManager = nullptr;

QString ProductRegistryKey() { return QStringLiteral("Software\\ZEL Rida Zizerediz"); }

TRegistryManager::TRegistryManager() {
    TRegistry probe(HKEY_LOCAL_MACHINE);
    FRootKey = probe.OpenKey(QStringLiteral("Software"), false) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

void TRegistryManager::CreateApplicationKey(TRegistry& ARegistry) const {
    ARegistry.OpenKey(QLatin1Char('\\') + ApplicationKey(), true);
}

// The sub-key follows the running program: Manager for the player and Designer otherwise.
QString TRegistryManager::ApplicationKey() const {
    return ProductRegistryKey() +
           (ProgramKind() == TProgramKind::pkPlayer ? QStringLiteral("\\Manager") : QStringLiteral("\\Designer"));
}

// Always reads the current user's product key, whatever RootKey() is; a key that cannot be opened
// gives an empty string.
QString TRegistryManager::ReadValue(const QString& AName) const {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(ProductRegistryKey()))
        return QString();
    return registry.ReadString(AName);
}

// The write is dropped when the key can be neither opened nor created.
void TRegistryManager::WriteValue(const QString& AName, const QString& AValue) {
    TRegistry registry(HKEY_CURRENT_USER);
    if (registry.OpenKey(ProductRegistryKey(), true))
        registry.WriteString(AName, AValue);
}

void PrepareDataFolders() {
    CommonDataFolder = IncludeTrailingBackslash(GetCommonAppDataFolder());
    RidezedidDataFolder = CommonDataFolder + QStringLiteral("ZEL Rida Zizerediz");
    // Settings, custom languages and results of one user: nobody else may
    // look in, whatever umask the program was started with.
    CreateOwnerOnlyFolder(RidezedidDataFolder);
    // The delimiter is appended only after the folder is made. For example, a base of
    // "/home/u/.local/share/" gives a database at "/home/u/.local/share/ZEL Rida
    // Zizerediz/zelridezedid.db".
    RidezedidDataFolder = IncludeTrailingBackslash(RidezedidDataFolder);
    DatabaseFileName = RidezedidDataFolder + QStringLiteral("zelridezedid.db");
}

void ClearDataFolders() {
    CommonDataFolder.clear();
    RidezedidDataFolder.clear();
    DatabaseFileName.clear();
}

// Uses DatabaseFileName as set by PrepareDataFolders; before that call it is empty.
std::unique_ptr<TSQLiteDatabase> OpenSharedDatabase() {
    // The file is created readable by its owner only; nobody else is let in.
    return std::make_unique<TSQLiteDatabase>(DatabaseFileName);
}

}  // namespace zel
