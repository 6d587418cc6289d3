/*
 * Drives the check-for-update command and the start-up work around it. CheckForUpdate shows a
 * modal form while the update description loads; UpdateInfoLoaded then switches the form to an
 * error, no-update or ask-to-update page. On the user's OK, DownloadUpdater fetches the updater
 * program, looping while the form answers retry. The checker reaches the form only through
 * FCheckForUpDateForm, which is set just while CheckForUpdate runs, so a late callback finds it
 * null and does nothing. RunUpdateProgram then starts the updater detached, and the free functions
 * below read settings, add the menu command and handle the command line after start.
 */
#include "services/UpdateChecker.h"

#include "services/DesignerSwitches.h"

#include "services/DeferredMenu.h"

#include "model/ZELExceptions.h"
#include "platform/Registry.h"
#include "platform/Texts.h"
#include "services/CheckForUpdateFormUnit.h"
#include "services/CommandGuard.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "services/RegistryManager.h"
#include "services/Routines.h"
#include "services/base/TextFormat.h"
#include "services/WindowBackingStore.h"
#include "services/ZELRoutineCore.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <memory>

namespace zel {

TUpdateChecker::TUpdateChecker() = default;
TUpdateChecker::~TUpdateChecker() = default;

// Does nothing unless CheckForUpdate has a form linked at the moment.
void TUpdateChecker::InfoDownloaderStarted(THTTPDownloader* ADownloader) {
    if (FCheckForUpDateForm)
        FCheckForUpDateForm->SetHTTPDownloaderLink(ADownloader);
}

// Keeps at most one update file, the description's updater section. FUpdaterProgram points into an
// element of FFiles, so it is reset before FFiles is cleared and never points at a freed entry.
void TUpdateChecker::CollectUpdateFiles(const TXmlNode&) {
    FUpdaterProgram = nullptr;
    FFiles.clear();
    if (const TXmlNode* updater = FUpdateInfoXML.UpdaterSection()) {
        FFiles.push_back(MakeUpdateFile(*updater));
        FUpdaterProgram = FFiles.back().get();
    }
}

// Leaves the form on one page per outcome: the error text, the no-update page, or the ask page
// with the program and product versions.
void TUpdateChecker::UpdateInfoLoaded(bool ASuccess, const QString& AErrorString) {
    TCheckForUpdateForm* form = FCheckForUpDateForm;
    if (!form)
        return;
    form->SetHTTPDownloaderLink(nullptr);
    if (!ASuccess) {
        form->ShowErrorForm(AErrorString);
        return;
    }
    if (!IsNewVersionAvailable()) {
        form->ShowNoUpdateAvaibleForm();
        return;
    }
    try {
        FUpdaterProgram = nullptr;
        GetFilesNeedForUpdate();
    } catch (const std::exception& e) {
        FUpdaterProgram = nullptr;
        FFiles.clear();
        form->ShowErrorForm(UserErrorText(e));
        return;
    }
    form->ShowAskToUpdateForm(ProgramVersion(), ProductVersion());
}

bool TUpdateChecker::CheckForUpdate(QWidget* AOwner) {
    std::unique_ptr<TCheckForUpdateForm> form(TZELUIStateForm::Create<TCheckForUpdateForm>(AOwner));
    form->SetProductName(GetProductTitle());
    FCheckForUpDateForm = form.get();
    // Declared after form, so it is destroyed first: loading and downloading are stopped and the
    // link is cleared while the form still exists, on every return and on a throw.
    struct TUnlink {
        TUpdateChecker* Checker;
        ~TUnlink() {
            Checker->StopLoadingUpdateInfo();
            if (Checker->FUpdaterProgram)
                Checker->FUpdaterProgram->StopDownloading();
            Checker->FCheckForUpDateForm = nullptr;
        }
    } unlink{this};

    // Cleared so that RunUpdateProgram fails unless this run verifies or downloads an updater.
    FUpdaterPath.clear();
    FUpdaterProgram = nullptr;
    LoadUpdateInfoFromURL();
    // UpdateInfoLoaded runs during this nested event loop and changes the form's page while it is
    // shown.
    int result = form->exec();
    StopLoadingUpdateInfo();
    form->SetHTTPDownloaderLink(nullptr);
    if (result != mrOk)
        return false;
    // Each pass shows the form again. mrRetry refreshes the downloader and tries once more; any
    // other answer ends the loop, with true only for mrOk.
    for (;;) {
        result = DownloadUpdater();
        if (result != mrRetry)
            return result == mrOk;
        if (FUpdaterProgram)
            FUpdaterProgram->RefreshDownloader();
    }
}

// Returns the form's modal result. Without an updater program it shows the start error and returns
// whatever the user closes it with, so a retry there loops back here. An updater file already in
// the folder that compares equal is taken without downloading.
int TUpdateChecker::DownloadUpdater() {
    TCheckForUpdateForm* form = FCheckForUpDateForm;
    if (!form)
        return mrCancel;
    if (!FUpdaterProgram) {
        form->ShowErrorForm(LocalizedText(QStringLiteral("UNABLE_TO_START_UPDATE")));
        return form->exec();
    }
    FUpdaterProgram->SetDownloadingDirectory(GetCommonAppDataFolder() + ProductName());
    if (FUpdaterProgram->CompareFile()) {
        FUpdaterPath = FUpdaterProgram->UpdaterPath();
        return mrOk;
    }
    // Size is 64-bit but the bar takes an int, so the maximum is capped; a size of 3,000,000,000
    // bytes gives a maximum of 2147483647.
    form->ProgressBar->setMaximum(int(std::min<qint64>(FUpdaterProgram->Size(), std::numeric_limits<int>::max())));
    form->ProgressBar->setValue(0);
    form->SetUpdaterFile(FUpdaterProgram);
    // These callbacks hold the raw form pointer, so they are only valid while this form lives.
    FUpdaterProgram->OnWorkLink = [form](THTTPDownloader* ASender, TWorkMode AMode, qint64 ACount) {
        form->OnUpdaterDownloading(ASender, AMode, ACount);
    };
    FUpdaterProgram->OnWorkBeginLink = [form](THTTPDownloader* ASender, TWorkMode AMode, qint64 ACount) {
        form->OnUpdaterDownloadBegin(ASender, AMode, ACount);
    };
    FUpdaterProgram->OnFileDownloadEvent = [this](bool ASuccess, bool ACompared, const QString&,
                                                  const QString& AErrorString) {
        UpdaterDownloaded(ASuccess, ACompared, AErrorString);
    };
    form->ShowDownloadUpdaterForm();
    // Started only after the page and callbacks are set, so the first progress reaches the form.
    // exec waits until UpdaterDownloaded calls done(mrOk) or the user closes the form, and any
    // other result stops the download.
    FUpdaterProgram->DownloadUpdater();
    const int result = form->exec();
    if (result != mrOk)
        FUpdaterProgram->StopDownloading();
    return result;
}

// A failed download, or a downloaded file that does not compare equal, leaves the form open on an
// error page for the user's answer. Only a verified file records FUpdaterPath and closes the form
// with mrOk.
void TUpdateChecker::UpdaterDownloaded(bool ASuccess, bool ACompared, const QString& AErrorString) {
    TCheckForUpdateForm* form = FCheckForUpDateForm;
    if (!form)
        return;
    if (!ASuccess) {
        form->ShowErrorForm(AErrorString);
        return;
    }
    if (!ACompared) {
        form->ShowDownloadingErrorForm();
        return;
    }
    // The bar reaches its end with the file.
    form->ProgressBar->setValue(form->ProgressBar->maximum());
    FUpdaterPath = FUpdaterProgram->UpdaterPath();
    form->done(mrOk);
}

// The updater gets its arguments in a fixed order: program folder, product name, build number,
// description URL and the program's file name, then the component only when it is not empty.
// EncodeSpaces is applied to the text values but not to the number or the URL.
QStringList TUpdateChecker::UpdaterArguments() const {
    QStringList arguments{EncodeSpaces(ProgramFolder()), EncodeSpaces(ProductName()),
                          QString::number(ProductBuild()), UpdateInfoURL(), EncodeSpaces(FProgramName)};
    if (!Component().isEmpty())
        arguments << EncodeSpaces(Component());
    return arguments;
}

bool TUpdateChecker::RunUpdateProgram() {
    if (FUpdaterPath.isEmpty() || !QFileInfo(FUpdaterPath).isFile())
        return false;
    // Checked once more just before it runs: only the file the signed
    // description names is started.
    if (!FUpdaterProgram || FUpdaterProgram->UpdaterPath() != FUpdaterPath || !FUpdaterProgram->CompareFile())
        return false;
    // The owner gets read, write and execute rights. The process is detached so that it keeps
    // running after this program's main window is closed.
    QFile::setPermissions(FUpdaterPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QProcess::startDetached(FUpdaterPath, UpdaterArguments());
}

// Only the presence of a debug_update value in the product key counts; its contents are not read.
bool TUpdateChecker::DebugUpdateMode() {
    TRegistry registry(HKEY_CURRENT_USER);
    return registry.OpenKeyReadOnly(ProductRegistryKey()) && registry.ValueExists(QStringLiteral("debug_update"));
}

QString DefaultUpdateInfoURL() {
    return QStringLiteral("https://www.zelridazizerediz.com/update/ridezedid/update.xml");
}

// A non-blank registry value replaces the default. A missing key, a missing value, or one holding
// only spaces falls back to the default.
QString UpdateInfoURLSetting() {
    TRegistry registry(HKEY_CURRENT_USER);
    if (registry.OpenKeyReadOnly(ProductRegistryKey())) {
        const QString value = registry.ReadString(QStringLiteral("update_info_url")).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return DefaultUpdateInfoURL();
}

QString ProgramVersionText() { return QStringLiteral("2.9.3"); }

// True only when the first argument is exactly update_success; the message shows the normalised
// program version.
bool ShowUpdateSuccessMessage(QWidget* AMainForm, const QStringList& AArguments) {
    if (AArguments.isEmpty() || AArguments.first() != QLatin1String("update_success"))
        return false;
    ShowInformation(AMainForm, FormatText(LocalizedText(QStringLiteral("UPDATE_SUCCESSFULLY_MESSAGE")),
                                          {NormalizeVersionText(ProgramVersionText())}));
    return true;
}

void ConfigureUpdateChecker(TUpdateChecker& AChecker) {
    AChecker.SetProductName(QStringLiteral("ZEL Rida Zizerediz"));
    AChecker.SetProductBuild(1030);
    AChecker.SetProductVersion(ProgramVersionText());
    AChecker.SetUpdateInfoURL(UpdateInfoURLSetting());
    // Only the executable's file name is passed, without its folder.
    AChecker.SetProgramName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

// Returns true only when the updater was started; the main window is closed only in that case. Any
// exception from setup, checking or starting is shown as an error and gives false.
bool CheckForUpdateCommand(QWidget* AMainForm) {
    try {
        TUpdateChecker checker;
        ConfigureUpdateChecker(checker);
        if (!checker.CheckForUpdate(AMainForm))
            return false;
        if (!checker.RunUpdateProgram()) {
            ShowError(AMainForm, LocalizedText(QStringLiteral("UPDATER_START_ERROR")));
            return false;
        }
    } catch (const std::exception& e) {
        ShowError(AMainForm, UserErrorText(e));
        return false;
    }
    if (AMainForm)
        AMainForm->close();
    return true;
}

// If the menu bar has no direct child named mnuHelp, an untitled menu with that name is added. The
// action is owned by the Help menu and placed only once the menu's items exist.
void AddCheckForUpdateMenu(QMainWindow& AMainForm) {
    // A window with its own Help menu gets the command there, above About
    // (once the menu's own items are made, when it fills them on first use).
    QMenu* help = AMainForm.menuBar()->findChild<QMenu*>(QStringLiteral("mnuHelp"), Qt::FindDirectChildrenOnly);
    if (!help) {
        help = AMainForm.menuBar()->addMenu(QString());
        help->setObjectName(QStringLiteral("mnuHelp"));
    }
    auto* check = new QAction(LocalizedText(QStringLiteral("mnuCheckForUpdate")), help);
    check->setObjectName(QStringLiteral("mnuCheckForUpdate"));
    WhenMenuFilled(help, [check](QMenu& AHelp) {
        QAction* about = nullptr;
        // Scans every action, so the last one named acHelpAbout wins. The command and a separator
        // go above it, and are appended when there is none.
        for (QAction* action : AHelp.actions())
            if (action->objectName() == QLatin1String("acHelpAbout"))
                about = action;
        if (about) {
            AHelp.insertAction(about, check);
            AHelp.insertSeparator(about);
        } else {
            AHelp.addAction(check);
        }
    });
    QMainWindow* form = &AMainForm;
    ConnectCommand(check, &QAction::triggered, form, [form] { CheckForUpdateCommand(form); });
}

// The first argument update_success means no file. For the player, arguments are joined with
// spaces until the text contains .ZEL in any case, rebuilding a name split at its spaces; "My",
// "Exam.zel", "x" gives "My Exam.zel". When no argument matches, all of them are joined.
QString CommandLineFileName(const QStringList& AArguments) {
    if (AArguments.isEmpty() || AArguments.first() == QLatin1String("update_success"))
        return QString();
    if (ProgramKind() == TProgramKind::pkPlayer) {
        QString name;
        for (const QString& argument : AArguments) {
            name += argument + QLatin1Char(' ');
            if (name.toUpper().contains(QLatin1String(".ZEL")))
                break;
        }
        return name.trimmed();
    }
    // The designer: an import switch names its source, which takes the
    // place of the first argument; else the first argument that is no
    // switch (an absolute path too) is a file.
    QString firstFile;
    QString source;
    bool importing = false;
    // The last import switch wins. isNull keeps the first non-switch argument even when later ones
    // follow.
    for (const QString& argument : AArguments) {
        const TDesignerSwitch item = ReadDesignerSwitch(argument.trimmed());
        if (item.Kind == TDesignerSwitchKind::dsImport) {
            importing = true;
            source = item.FileName;
        } else if (item.Kind == TDesignerSwitchKind::dsNone && firstFile.isNull()) {
            firstFile = argument.trimmed();
        }
    }
    return importing ? source : firstFile;
}

// True when an error was shown; false when no name is given or the file opens for reading. The
// test file is closed when it goes out of scope.
bool ReportUnreadableCommandLineFile(QWidget* AMainForm, const QStringList& AArguments) {
    const QString name = CommandLineFileName(AArguments);
    if (name.isEmpty())
        return false;
    const QFileInfo info(name);
    if (!info.isFile()) {
        // A pipe or a device is there but is no exam file; opening it could
        // wait for a writer forever.
        ShowError(AMainForm, info.exists() ? NotARegularFileMessage(name)
                                           : FormatText(LocalizedText(QStringLiteral("FILE_NOT_FOUND_MESSAGE")), {name}));
        return true;
    }
    QFile file(name);
    if (file.open(QIODevice::ReadOnly))
        return false;
    ShowError(AMainForm, FormatText(LocalizedText(QStringLiteral("FILE_READ_ERROR_MESSAGE")), {name, file.errorString()}));
    return true;
}

// The form is localised before it is shown. The start messages wait for the event loop, so they
// appear over the painted window. The success message takes the place of the file check, which
// runs only when asked.
void ShowMainFormAfterStart(QMainWindow& AMainForm, bool AReportUnreadableFile) {
    if (TLocalizationStore* store = GlobalLocalizationStore())
        store->LocalizeForm(&AMainForm);
    AMainForm.show();
    PrepareFirstPaintBackingStore(&AMainForm);
    // Restarted by the updater: say which version is now installed.
    QMainWindow* form = &AMainForm;
    QTimer::singleShot(0, form, [form, AReportUnreadableFile] {
        const QStringList arguments = QCoreApplication::arguments().mid(1);
        if (!ShowUpdateSuccessMessage(form, arguments) && AReportUnreadableFile)
            ReportUnreadableCommandLineFile(form, arguments);
    });
}

}  // namespace zel
