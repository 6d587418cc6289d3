#include "services/RegistryManager.h"

#include "platform/SQLite.h"
#include "services/ProgramGlobals.h"
#include "services/Routines.h"

namespace zel {

QString CommonDataFolder;
QString RidezedidDataFolder;
QString DatabaseFileName;
TSQLiteDatabase* SharedDatabase = nullptr;
TRegistryManager* AppRegistryManager = nullptr;

QString ProductRegistryKey() { return QStringLiteral("Software\\ZEL Rida Zizerediz"); }

TRegistryManager::TRegistryManager() {
    {
        TRegistry probe(HKEY_LOCAL_MACHINE);
        FRootKey = probe.OpenKey(QStringLiteral("Software"), false) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    }
    TRegistry registry(FRootKey);
    if (!registry.KeyExists(ApplicationKey()))
        registry.OpenKey(ApplicationKey(), true);
}

QString TRegistryManager::ApplicationKey() const {
    return ProductRegistryKey() +
           (ProgramKind() == TProgramKind::pkPlayer ? QStringLiteral("\\Manager") : QStringLiteral("\\Designer"));
}

QString TRegistryManager::ReadValue(const QString& AName) const {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKey(ProductRegistryKey(), true))
        return QString();
    return registry.ReadString(AName);
}

void TRegistryManager::WriteValue(const QString& AName, const QString& AValue) {
    TRegistry registry(HKEY_CURRENT_USER);
    if (registry.OpenKey(ProductRegistryKey(), true))
        registry.WriteString(AName, AValue);
}

void InitializeRegistryManagerUnit() {
    CommonDataFolder = IncludeTrailingBackslash(GetCommonAppDataFolder());
    RidezedidDataFolder = CommonDataFolder + QStringLiteral("ZEL Rida Zizerediz");
    EnsureFolder(RidezedidDataFolder);
    RidezedidDataFolder = IncludeTrailingBackslash(RidezedidDataFolder);
    DatabaseFileName = RidezedidDataFolder + QStringLiteral("zelridezedid.db");
    // The file is created readable by its owner only; nobody else is let in.
    SharedDatabase = new TSQLiteDatabase(DatabaseFileName);
    AppRegistryManager = new TRegistryManager;
}

void FinalizeRegistryManagerUnit() {
    delete AppRegistryManager;
    AppRegistryManager = nullptr;
    delete SharedDatabase;
    SharedDatabase = nullptr;
    CommonDataFolder.clear();
    RidezedidDataFolder.clear();
    DatabaseFileName.clear();
}

}  // namespace zel
