#pragma once

#include "services/base/ProgramGlobals.h"

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace zel {

class EZELException;

class TLocalizationStore;
class TRegistryManager;
class TSQLiteDatabase;

// What each program sets up before its first form and takes down after its
// last, in this order: the data folder, the registry manager (ready
// before anything can fail), the shared database, the program's
// localization store (which the lower layers' texts then go through). It
// owns all three; the globals (SharedDatabase, AppRegistryManager,
// DesignerLocalization or ManagerLocalization, the global store) point at
// them while it lives. Taking it down saves the
// language choice with the program's settings key, then frees the store,
// the registry manager and the database, and clears the globals.
class TApplicationServices {
public:
    explicit TApplicationServices(TProgramKind AKind);
    ~TApplicationServices();
    TApplicationServices(const TApplicationServices&) = delete;
    TApplicationServices& operator=(const TApplicationServices&) = delete;

    // False when the shared database could not be opened; the program then
    // shows StartupError once and goes on without what the database keeps.
    bool Ready() const { return FStartupError.isEmpty(); }
    // Localized text of the start-up failure (the database's path, why, and
    // what to do), empty when there was none.
    const QString& StartupError() const { return FStartupError; }
    TLocalizationStore* Store() const { return FStore.get(); }
    // Null when the database could not be opened.
    TSQLiteDatabase* Database() const { return FDatabase.get(); }
    TRegistryManager* RegistryManager() const { return FRegistryManager.get(); }

private:
    void Start();
    void Stop();
    // The program's key and the language, in one write of the settings file.
    void SaveSettings();
    void CreateStore(bool AWithDatabase);
    // The program runs without the database AError kept from it; the
    // start-up error says why.
    void GoOnWithoutDatabase(const EZELException& AError);

    std::unique_ptr<TSQLiteDatabase> FDatabase;
    // Lives while a new database file commits without waiting on the disk.
    std::unique_ptr<QObject> FFreshDatabase;
    std::unique_ptr<TRegistryManager> FRegistryManager;
    std::unique_ptr<TLocalizationStore> FStore;
    QString FStartupError;
};

// True when the shared database is open. Otherwise a command that needs it
// says so (with the file's path and what to do) and returns false.
bool SharedDatabaseAvailable(QWidget* AOwner);

// The caption of every database error box.
QString SQLiteExceptionCaption();
// Reports a failed database operation; the caller then abandons it.
void ShowSQLiteException(QWidget* AOwner, const QString& AMessage);
// The same for an operation's error: a database another program holds is
// said in the program's own words, with what to do; any other error as above.
void ShowDatabaseException(QWidget* AOwner, const EZELException& E);

}  // namespace zel
