#include "services/ApplicationServices.h"

#include "model/ZELStreamProcessor.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "services/base/MessageBoxes.h"
#include "services/ProgramLocalizationStores.h"
#include "services/CommandGuard.h"
#include "services/FirstPaintProbe.h"
#include "services/ProxySettings.h"
#include "services/RegistryManager.h"
#include "services/base/TextFormat.h"

#include <QApplication>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

namespace zel {

QString SQLiteExceptionCaption() { return QStringLiteral("SQLite Exception"); }

void ShowSQLiteException(QWidget* AOwner, const QString& AMessage) {
    ShowErrorForHandleCaption(AOwner, SQLiteExceptionCaption(), AMessage);
}

void ShowDatabaseException(QWidget* AOwner, const EZELException& E) {
    const auto* sqlite = dynamic_cast<const ESQLiteException*>(&E);
    if (sqlite && sqlite->DatabaseIsBusy())
        ShowError(AOwner, LocalizedText(QStringLiteral("DATABASE_BUSY_TRY_AGAIN")));
    else if (sqlite)
        ShowSQLiteException(AOwner, E.Message());
    else
        ShowError(AOwner, E.Message());
}

namespace {

// A statement waiting for another program's lock holds the window still:
// the wait cursor says so until the program takes input again.
void ShowDatabaseWait() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer::singleShot(0, application, [] { QGuiApplication::restoreOverrideCursor(); });
}

}  // namespace

TApplicationServices::TApplicationServices(TProgramKind AKind) {
    SetProgramKind(AKind);
    try {
        Start();
    } catch (...) {
        // No destructor runs for a half-built object: leave no global
        // pointing at what is freed now.
        Stop();
        throw;
    }
}

namespace {

// A file whose shared tables are there already (the other program made
// them) opens and takes the store on a full disk, and then each table of
// this program's own would fail in its turn with a box of its own. One
// change that is taken back at once tells first; a file in use or one that
// is only read-only is left to the commands that write.
void ProbeRoomToWrite(TSQLiteDatabase& ADatabase) {
    const int wait = ADatabase.BusyTimeout();
    ADatabase.SetBusyTimeout(0);
    const auto restore = qScopeGuard([&ADatabase, wait] { ADatabase.SetBusyTimeout(wait); });
    try {
        ADatabase.BeginTransaction();
        // Writing the header's number as it is changes no table, so the
        // connection keeps what it knows of them.
        ADatabase.SetUserVersion(ADatabase.GetUserVersion());
        ADatabase.Rollback();
    } catch (const ESQLiteException& E) {
        try {
            ADatabase.Rollback();
        } catch (const ESQLiteException&) {
        }
        if (E.DiskIsFull())
            throw;
    }
}

}  // namespace

TApplicationServices::~TApplicationServices() { Stop(); }

void TApplicationServices::Start() {
    // Opening a file of a withdrawn format warns in the program's own box.
    SetFileFormatWarningHandler([](const QString& AText) { ShowWarning(QApplication::activeWindow(), AText); });
    TSQLiteDatabase::SetWaitNotifier(ShowDatabaseWait);
    PrepareDataFolders();
    FRegistryManager = std::make_unique<TRegistryManager>();
    AppRegistryManager = FRegistryManager.get();
    try {
        FDatabase = OpenSharedDatabase();
        // A file that is no database opens without complaint; the first
        // read tells.
        FDatabase->GetTable(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // A new file: the tables the first start creates commit without
        // waiting on the disk each, and commits are durable again from the
        // first paint on, before the user can enter anything.
        if (FDatabase->CreatedFile() && QCoreApplication::instance()) {
            FDatabase->SetDurableCommits(false);
            FFreshDatabase = std::make_unique<QObject>();
            AtFirstPaint(FFreshDatabase.get(),
                         [this] { RunCommand(nullptr, [this] { FDatabase->SetDurableCommits(true); }); });
        }
    } catch (const EZELException& E) {
        GoOnWithoutDatabase(E);
        return;
    }
    SharedDatabase = FDatabase.get();
    // Every request of the program goes through the stored proxy settings.
    InstallProxySettingsForRequests();
    try {
        CreateStore(true);
        ProbeRoomToWrite(*FDatabase);
    } catch (const ESQLiteException& E) {
        if (E.DatabaseIsBusy()) {
            // The custom languages are out of reach for now: say so and go
            // on with the built-in ones.
            CreateStore(false);
            ShowDatabaseException(nullptr, E);
            return;
        }
        // The file opened but takes none of the tables a start makes (the
        // disk is full, or the file is damaged past its first page): every
        // store would fail in its turn, so the program goes on without it,
        // as without a file that does not open.
        RemoveProxySettingsForRequests();
        SharedDatabase = nullptr;
        GoOnWithoutDatabase(E);
    }
}

void TApplicationServices::GoOnWithoutDatabase(const EZELException& AError) {
    FFreshDatabase.reset();
    FDatabase.reset();
    const auto* sqlite = dynamic_cast<const ESQLiteException*>(&AError);
    // The standard languages still give the message its text.
    CreateStore(false);
    FStore->SetSaveSettingsOnDestroy(false);
    // A file another program holds is not damaged, nor one on a full disk:
    // no advice to move it.
    const QString key = sqlite && sqlite->DatabaseIsBusy() ? QStringLiteral("DATABASE_BUSY_OPEN_ERROR")
                        : sqlite && sqlite->DiskIsFull() ? QStringLiteral("DATABASE_DISK_FULL_ERROR")
                                                         : QStringLiteral("DATABASE_OPEN_ERROR");
    FStartupError = FormatText(FStore->GetString(key), {DatabaseFileName, AError.Message()});
}

bool SharedDatabaseAvailable(QWidget* AOwner) {
    if (SharedDatabase)
        return true;
    ShowErrorForHandleCaption(AOwner, SQLiteExceptionCaption(),
                              FormatText(LocalizedText(QStringLiteral("DATABASE_NOT_AVAILABLE")), {DatabaseFileName}));
    return false;
}

void TApplicationServices::CreateStore(bool AWithDatabase) {
    TSQLiteDatabase* database = AWithDatabase ? FDatabase.get() : nullptr;
    if (ProgramKind() == TProgramKind::pkPlayer) {
        auto store = std::make_unique<TManagerLocalizationStore>(database);
        ManagerLocalization = store.get();
        FStore = std::move(store);
    } else {
        auto store = std::make_unique<TDesignerLocalizationStore>(database);
        DesignerLocalization = store.get();
        FStore = std::move(store);
    }
    SetGlobalLocalizationStore(FStore.get());
}

void TApplicationServices::SaveSettings() {
    if (!FRegistryManager)
        return;
    // What a run leaves in the settings file goes there in one write: on a
    // first start the program's key with the language, later nothing at all
    // (both are there already). A choice the user makes is stored at once.
    try {
        TRegistry registry(FRegistryManager->RootKey());
        FRegistryManager->CreateApplicationKey(registry);
        if (FStore && FStore->SaveSettingsOnDestroy()) {
            FStore->SetSaveSettingsOnDestroy(false);
            FStore->SaveSettings(registry);
        }
    } catch (const EZELException&) {
        // A settings file that cannot be written at shut-down loses only
        // what it would have stored now.
    }
}

void TApplicationServices::Stop() {
    SetFileFormatWarningHandler(nullptr);
    TSQLiteDatabase::SetWaitNotifier(nullptr);
    RemoveProxySettingsForRequests();
    SetGlobalLocalizationStore(nullptr);
    ManagerLocalization = nullptr;
    DesignerLocalization = nullptr;
    SaveSettings();
    FStore.reset();
    AppRegistryManager = nullptr;
    FRegistryManager.reset();
    SharedDatabase = nullptr;
    FFreshDatabase.reset();
    FDatabase.reset();
    ClearDataFolders();
}

}  // namespace zel
