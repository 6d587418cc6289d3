#include "services/ApplicationServices.h"

#include "model/ZELStreamProcessor.h"
#include "platform/SQLite.h"
#include "services/MessageBoxes.h"
#include "services/ProgramLocalizationStores.h"
#include "services/RegistryManager.h"
#include "services/TextFormat.h"

#include <QApplication>

namespace zel {

QString SQLiteExceptionCaption() { return QStringLiteral("SQLite Exception"); }

void ShowSQLiteException(QWidget* AOwner, const QString& AMessage) {
    ShowErrorForHandleCaption(AOwner, SQLiteExceptionCaption(), AMessage);
}

TApplicationServices::TApplicationServices(TProgramKind AKind) {
    SetProgramKind(AKind);
    // Opening a file of a withdrawn format warns in the program's own box.
    SetFileFormatWarningHandler([](const QString& AText) { ShowWarning(QApplication::activeWindow(), AText); });
    QString databaseError;
    try {
        InitializeRegistryManagerUnit();
    } catch (const EZELException& E) {
        databaseError = E.Message();
    }
    if (!databaseError.isEmpty()) {
        // No database: the standard languages still give the message its text.
        FStore = CreateStore(false);
        FStore->SetSaveSettingsOnDestroy(false);
        FStartupError = FormatText(FStore->GetString(QStringLiteral("DATABASE_OPEN_ERROR")), {databaseError});
        return;
    }
    try {
        FStore = CreateStore(true);
    } catch (const ESQLiteException& E) {
        // The custom languages are out of reach (the database is locked or
        // damaged): say so and go on with the built-in ones.
        FStore = CreateStore(false);
        ShowSQLiteException(nullptr, E.Message());
    }
}

TLocalizationStore* TApplicationServices::CreateStore(bool AWithDatabase) {
    TSQLiteDatabase* database = AWithDatabase ? SharedDatabase : nullptr;
    TLocalizationStore* store = nullptr;
    if (ProgramKind() == TProgramKind::pkPlayer) {
        ManagerLocalization = new TManagerLocalizationStore(database);
        store = ManagerLocalization;
    } else {
        DesignerLocalization = new TDesignerLocalizationStore(database);
        store = DesignerLocalization;
    }
    SetGlobalLocalizationStore(store);
    return store;
}

TApplicationServices::~TApplicationServices() {
    SetFileFormatWarningHandler(nullptr);
    SetGlobalLocalizationStore(nullptr);
    delete FStore;
    FStore = nullptr;
    ManagerLocalization = nullptr;
    DesignerLocalization = nullptr;
    FinalizeRegistryManagerUnit();
}

}  // namespace zel
