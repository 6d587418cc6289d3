#pragma once

// The whole check for updates of a program in the Software Updater dialog:
// fetch and verify the description, tell the user whether a newer version
// exists, and on request get the updater program (checked against the
// signed description's size and MD5) into the product's data folder and
// start it by its full path with an argument list.

#include "services/SoftwareUpdater.h"

#include <QPointer>
#include <QString>

class QMainWindow;
class QWidget;

namespace zel {

class TCheckForUpdateForm;

class TUpdateChecker : public TSoftwareUpdater {
public:
    TUpdateChecker();
    ~TUpdateChecker() override;

    // The program's own file name, passed to the updater.
    const QString& ProgramName() const { return FProgramName; }
    void SetProgramName(const QString& AValue) { FProgramName = AValue; }
    // Full path of the ready updater; empty until one is ready.
    const QString& UpdaterPath() const { return FUpdaterPath; }
    // The description's updater entry, or none.
    TUpdateFile* UpdaterProgram() const { return FUpdaterProgram; }

    // Runs the dialog (centred on AOwner); true when the updater is ready
    // and the user asked for the update.
    bool CheckForUpdate(QWidget* AOwner = nullptr);
    // Gets the updater while the download page shows; the dialog's result
    // (mrOk ready, mrRetry, mrCancel).
    int DownloadUpdater();
    // Starts the ready updater, after checking it once more, with the
    // program folder, product name, build, description address, program
    // name and component (blanks as "%20"). False when it is not there,
    // no longer matches or did not start.
    bool RunUpdateProgram() override;
    // The arguments RunUpdateProgram passes.
    QStringList UpdaterArguments() const;

    // Whether the shared registry key holds "debug_update".
    static bool DebugUpdateMode();

    // The dialog while CheckForUpdate runs, else none.
    TCheckForUpdateForm* CheckForUpdateForm() const { return FCheckForUpDateForm; }

protected:
    void CollectUpdateFiles(const TXmlNode& ANode) override;
    void UpdateInfoLoaded(bool ASuccess, const QString& AErrorString) override;
    void InfoDownloaderStarted(THTTPDownloader* ADownloader) override;

private:
    void UpdaterDownloaded(bool ASuccess, bool ACompared, const QString& AErrorString);

    QString FProgramName;
    QString FUpdaterPath;
    TUpdateFile* FUpdaterProgram = nullptr;
    TCheckForUpdateForm* FCheckForUpDateForm = nullptr;
};

// The program's check: product "ZEL Rida Zizerediz", build 1030, version
// "2.9.3", the description address of UpdateInfoURLSetting and the running
// program's file name.
void ConfigureUpdateChecker(TUpdateChecker& AChecker);

// The programs' version text.
QString ProgramVersionText();
// Started again by the updater (first argument "update_success", the
// program's own name left out): shows UPDATE_SUCCESSFULLY_MESSAGE with the
// version. True when it did; the program then opens no file.
bool ShowUpdateSuccessMessage(QWidget* AMainForm, const QStringList& AArguments);

// The description's address: the value "update_info_url" of the shared
// registry key, else the maker's https address.
QString UpdateInfoURLSetting();
QString DefaultUpdateInfoURL();

// The Check for Update command of a main window: runs the check and, when
// the updater started, closes the window. True when it did.
bool CheckForUpdateCommand(QWidget* AMainForm);
// Adds the Help menu ("mnuHelp") with the Check for Update command
// ("mnuCheckForUpdate") to a main window's menu bar.
void AddCheckForUpdateMenu(QMainWindow& AMainForm);
// The file a program's command line names (the program's own name left
// out): the player joins arguments up to the first that makes the text
// contain ".ZEL" (a path split at blanks); the designer takes the first
// argument, or the source of an import switch ("/i:file"). Empty when none
// is named, and after "update_success".
QString CommandLineFileName(const QStringList& AArguments);
// Says so when the named file cannot be found or read (FILE_NOT_FOUND_MESSAGE,
// FILE_READ_ERROR_MESSAGE). True when a message was shown.
bool ReportUnreadableCommandLineFile(QWidget* AMainForm, const QStringList& AArguments);
// Localizes and shows a program's main window; once the event loop runs,
// the update message follows when the updater started the program, else a
// message when the file named on the command line cannot be opened (unless
// AReportUnreadableFile is false: the program's own command-line step says
// so, before it acts on the file).
void ShowMainFormAfterStart(QMainWindow& AMainForm, bool AReportUnreadableFile = true);

}  // namespace zel
