#pragma once

#include "services/ProgramGlobals.h"

#include <QString>

class QWidget;

namespace zel {

class TLocalizationStore;

// What each program sets up before its first form and takes down after its
// last, in this order: the data folder, the shared database, the registry
// manager, the program's localization store (which the lower layers' texts
// then go through). Taking it down saves the language choice.
class TApplicationServices {
public:
    explicit TApplicationServices(TProgramKind AKind);
    ~TApplicationServices();
    TApplicationServices(const TApplicationServices&) = delete;
    TApplicationServices& operator=(const TApplicationServices&) = delete;

    // False when the shared database could not be opened; the program then
    // shows StartupError and ends.
    bool Ready() const { return FStartupError.isEmpty(); }
    // Localized text of the start-up failure, empty when there was none.
    const QString& StartupError() const { return FStartupError; }
    TLocalizationStore* Store() const { return FStore; }

private:
    TLocalizationStore* CreateStore(bool AWithDatabase);

    TLocalizationStore* FStore = nullptr;
    QString FStartupError;
};

// The caption of every database error box.
QString SQLiteExceptionCaption();
// Reports a failed database operation; the caller then abandons it.
void ShowSQLiteException(QWidget* AOwner, const QString& AMessage);

}  // namespace zel
