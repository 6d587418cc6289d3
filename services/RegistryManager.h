#pragma once

#include "platform/Registry.h"

#include <QString>

namespace zel {

class TSQLiteDatabase;

// Names the program's registry keys and reads and writes the values both
// programs share under "Software\ZEL Rida Zizerediz".
class TRegistryManager {
public:
    // Chooses the root (the machine root only when it can be written, which
    // here it never can) and makes sure the application key exists.
    TRegistryManager();

    HKEY RootKey() const { return FRootKey; }
    // "Software\ZEL Rida Zizerediz\Designer" or "...\Manager".
    QString ApplicationKey() const;
    QString LayoutKey() const { return ApplicationKey() + QStringLiteral("\\Layout"); }
    QString DefaultLayoutKey() const { return ApplicationKey() + QStringLiteral("\\DefaultLayout"); }
    QString ManagerExamListKey() const { return ApplicationKey() + QStringLiteral("\\ExamList"); }

    // String values of the shared key of the current user; empty when absent.
    QString ReadValue(const QString& AName) const;
    void WriteValue(const QString& AName, const QString& AValue);

private:
    HKEY FRootKey = HKEY_CURRENT_USER;
};

// The shared key of both programs under the current user.
QString ProductRegistryKey();

// Start-up globals, set by InitializeRegistryManagerUnit before the first
// form and cleared by FinalizeRegistryManagerUnit after the last.
extern QString CommonDataFolder;
extern QString RidezedidDataFolder;
extern QString DatabaseFileName;
extern TSQLiteDatabase* SharedDatabase;
extern TRegistryManager* AppRegistryManager;

// Prepares the data folder, opens the shared database (creating it, owner
// only) and creates the registry manager. A database that cannot be opened
// raises ESQLiteException; the folder globals are set all the same.
void InitializeRegistryManagerUnit();
void FinalizeRegistryManagerUnit();

}  // namespace zel
