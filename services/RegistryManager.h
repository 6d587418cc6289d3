#pragma once

#include "platform/Registry.h"

#include <QString>

#include <memory>

namespace zel {

class TSQLiteDatabase;

// Names the program's registry keys and reads and writes the values both
// programs share under "Software\ZEL Rida Zizerediz".
class TRegistryManager {
public:
    // Chooses the root (the machine root only when it can be written, which
    // here it never can). The application key is made at shut-down
    // (CreateApplicationKey) with the settings stored then: a start writes
    // nothing before its window shows.
    TRegistryManager();

    HKEY RootKey() const { return FRootKey; }
    // "Software\ZEL Rida Zizerediz\Designer" or "...\Manager".
    QString ApplicationKey() const;
    QString LayoutKey() const { return ApplicationKey() + QStringLiteral("\\Layout"); }
    QString DefaultLayoutKey() const { return ApplicationKey() + QStringLiteral("\\DefaultLayout"); }
    QString ManagerExamListKey() const { return ApplicationKey() + QStringLiteral("\\ExamList"); }

    // Makes sure the application key exists; ARegistry is of RootKey(). A
    // new key reaches the file with ARegistry's next write or when it
    // closes its key.
    void CreateApplicationKey(TRegistry& ARegistry) const;

    // String values of the shared key of the current user; empty when absent.
    QString ReadValue(const QString& AName) const;
    void WriteValue(const QString& AName, const QString& AValue);

private:
    HKEY FRootKey = HKEY_CURRENT_USER;
};

// The shared key of both programs under the current user.
QString ProductRegistryKey();

// Start-up globals. The folders are set by PrepareDataFolders; the database
// and the registry manager are owned by the program's TApplicationServices,
// which points these at them for as long as it lives (null before and
// after, and the database while it cannot be opened).
extern QString CommonDataFolder;
extern QString RidezedidDataFolder;
extern QString DatabaseFileName;
extern TSQLiteDatabase* SharedDatabase;
extern TRegistryManager* AppRegistryManager;

// Sets the folder globals and creates the data folder, open to its owner
// only, when it is missing.
void PrepareDataFolders();
void ClearDataFolders();

// Opens the shared database, creating the file (owner only) when it is
// missing; raises ESQLiteException when it cannot be opened.
std::unique_ptr<TSQLiteDatabase> OpenSharedDatabase();

}  // namespace zel
