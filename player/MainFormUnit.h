#pragma once

// ZEL Player's main window: the exam list with its commands, the way into
// the exam window, the history window and the options, and the receiver of
// later starts' parameters. It owns the options, the exam list, the history
// manager and the saved sessions and lends them to the other windows.

#include "services/base/ZELUIStateForm.h"
#include "services/ProxySettings.h"
#include "services/WheelRouter.h"
#include "session/PlayerCommandLine.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>
#include <memory>

namespace zel {
class TExamItem;
class TExamList;
class TExamListGrid;
class TExamSessionsContainer;
class TManagerOptions;
class TSQLiteDatabase;
class TZELHistoryManager;
class TZELExamListDrawGrid;
class TZELPLayerCaptionPanel;
class TZELWorkPanel;
class TRectButton;
class TZELTextButton;
class TPNGButton;
class TDrawGridSuperScrollBar;
class THistoryForm;
}  // namespace zel

namespace zel::player {

// The main window's size as it is built.
inline constexpr int kMainFormStartWidth = 726;
inline constexpr int kMainFormStartHeight = 388;

class TZELManagerMainForm;
class TPlayerUpdateCheck;

// What the main window asks of the exam and history windows; main() fills
// it with the real windows, tests with fakes. An empty hook does nothing.
struct TPlayerWindowHooks {
    // Loads the entry's exam and, when the user confirms its launch options
    // (or, from the command line, at once with AItem's command-line launch
    // options), shows the exam window. True when the exam window is showing.
    std::function<bool(TZELManagerMainForm& AMainForm, TExamItem& AItem, bool AFromCommandLine)> StartExam;
    // Shows the history window modally (ASessionsTab: the saved sessions).
    std::function<void(TZELManagerMainForm& AMainForm, bool ASessionsTab)> ShowHistory;
    // The Options dialog asked to restart (a new language): starts the
    // program again once this one has closed.
    std::function<void()> Restart;
    // Looks for a newer version at start-up when the schedule says so (the
    // program does; tests stay off the network).
    bool CheckForUpdatesAtStart = false;
    // Called on each update check before it asks (tests point it at their
    // own server and key).
    std::function<void(TPlayerUpdateCheck& ACheck)> PrepareUpdateCheck;
    // Closes the exam window (a close of the hidden list while it shows).
    std::function<void()> CloseExamWindow;
    // The exam window's part of the wheel routing: the window (the wheel
    // goes to it while it shows), whether turns over a top-level window are
    // its to route, and its routing.
    std::function<QWidget*()> ExamWindow;
    std::function<bool(QWidget* AWindow)> ExamClaimsWheel;
    std::function<void(const QPoint& AGlobalPos, int AWheelDelta)> ExamMouseWheel;
    // Writes a history sort the database did not take yet; database errors
    // raise ESQLiteException.
    std::function<void()> SaveHistorySort;
};

class TZELManagerMainForm : public TZELUIStateMainForm {
    Q_OBJECT
public:
    // ADatabase may be null (the player then runs without stored data);
    // AParameters are the command line without the program's name.
    TZELManagerMainForm(TSQLiteDatabase* ADatabase, const QStringList& AParameters,
                        TPlayerWindowHooks AHooks = {});
    ~TZELManagerMainForm() override;

    TManagerOptions& ManagerOptions() const { return *FManagerOptions; }
    TZELHistoryManager& HistoryManager() const { return *FHistoryManager; }
    TExamSessionsContainer& ExamSessionsContainer() const { return *FExamSessionsContainer; }
    TExamList& ExamList() const { return *FExamList; }
    TZELExamListDrawGrid* Grid() const { return FGrid; }
    TPlayerWindowHooks& Hooks() { return FHooks; }

    // The list actions, by the names the menus and tests use.
    QAction* Action(const QString& AName) const;
    QMenu* FileMenu() const { return FFileMenu; }
    QMenu* ExamMenu() const { return FExamMenu; }
    QMenu* HelpMenu() const { return FHelpMenu; }
    QMenu* ExamListPopupMenu() const { return FExamListPopupMenu; }
    // Pops the caption bar's menu AIndex (0 File, 1 Exam, 2 Help) under
    // its button, as a click on the button does.
    void PopupCaptionMenu(int AIndex);

    // Enables the actions for the selection and the options (the idle pass).
    void UpdateActions();
    // Rows selected in the grid.
    int SelectedCount() const;
    TExamItem* FirstSelected() const;
    bool ExamIsLaunched() const { return FExamIsLaunched; }

    // The commands.
    void StartExam();
    void AddExamDialog();
    void AddExamFiles(const QStringList& AFileNames);
    void RenameExam();
    void RemoveExams();
    void ShowFileProperties();
    void ShowInFolder();
    void ShowHistoryForm(bool ASessionsTab = false);
    void ShowOptions();
    void ShowAbout();
    // Files dropped on the window, in drop order.
    void DropFiles(const QStringList& APaths);
    // True when no password guards the command or the right one was typed.
    bool AskAdminPassword();

    // A later start's parameters (the single-instance receiver). Those that
    // come while an earlier hand-over shows a box wait for it, one box at a
    // time.
    void ParametersReceived(const QStringList& AParameters);
    void ParamProcessor(const QString& AParam, int AIndex);

    // The exam window is up: the main window hides and every list command
    // waits. ShowAgain brings the list back when it closes.
    void LaunchExamWindow();
    void ShowAgain(bool AShowHistoryForm = false);

    // What's This mode, entered by its command: the next list command only
    // ends it instead of running.
    void EnterWhatsThisMode();
    bool ContextMode() const { return FContextMode; }
    // The help topics, when the help is installed in the shared data folder.
    static QString HelpContentsTopic();
    static QString HelpQuickStartTopic();

    // The wheel routed by the application's wheel filter (installed by this
    // window): the history window's while one is open, else the grid's
    // scroll bar under the pointer. Returns -1.
    int MouseWheel(const QPoint& AGlobalPos, int AWheelDelta);
    TWheelRouter* WheelRouter() const { return FWheelRouter.get(); }
    // The add-file dialog is open: the wheel filter stays out.
    bool AddFileDialogExecuted() const { return FAddFileDialogExecuted; }
    void SetAddFileDialogExecuted(bool AValue);
    // The history window while it shows (set by whoever shows it).
    THistoryForm* CurrentHistoryForm() const { return FCurrentHistoryForm; }
    void SetCurrentHistoryForm(THistoryForm* AForm) { FCurrentHistoryForm = AForm; }

    // The options from the database again (after a command-line run, whose
    // switches changed them in memory only).
    void ReloadManagerOptions();
    // Saves the options as the program ends; a database another program
    // holds is offered again (Retry) until the candidate gives up (Cancel).
    void SaveOptionsOnExit();
    // Stores the options (with proxy settings and a history sort not stored
    // yet); a database another program holds is offered again with
    // ABusyText until it takes them or the user gives up (false).
    bool SaveOptions(const QString& ABusyText);
    // The program's Retry/Cancel box for a database another program holds;
    // true for Retry.
    bool AskRetryWhileBusy(const QString& AText);
    // Reads the history when it is not read yet; a database another program
    // holds is offered again until it gives the rows or the user gives up.
    bool HistoryReadable();

    // The start-up folder scan (run by the constructor; public for the
    // tests).
    void FolderScan();
    // The first start's own step, run after the first paint: the samples
    // copied and listed, then the flag table that marks the first start as
    // done. Does nothing when no first start waits.
    void FinishFirstStart();
    // The sample's path: "samples/Exam Sample.zel" in the shared data folder.
    static QString SampleExamPath();
    // The case-study sample beside it ("Case Study Sample.zel").
    static QString CaseStudySamplePath();
    // The sample built with the program ("samples/Exam Sample.zel" beside
    // it), copied to SampleExamPath on the first start when missing there;
    // the case-study sample is found in the same folder.
    static QString BundledSamplePath();
    static void SetBundledSamplePath(const QString& APath);
    static const QString FirstStartFlagTable;
    static const QString InitialDirTable;
    static const QString ColorSchemeTable;

    // The colours of the custom scheme from the database (every activation).
    void LoadColorScheme();

    // The command line of this start was read (first show) and, when it
    // named switches, the exam started (first activation).
    bool CommandLineParsed() const { return !FCommandLineMustBeParsed; }
    // The options the command line's ON/OFF switches set for its exam.
    const TCommandLineOptionOverrides& CommandLineOptions() const { return FCommandLineOptions; }

Q_SIGNALS:
    // After the first show, the command-line start included.
    void OnStarted();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    bool event(QEvent* AEvent) override;
    void AfterLocalization() override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateControls();
    void LayoutControls();
    void ParseCommandLine();
    void FirstActivation();
    void RunFromCommandLine();
    void ShowGridMenu(const QPoint& AGlobal);
    // Alt with each menu button's accelerator, in the current language.
    void UpdateMenuShortcuts();
    TWheelClaim WheelClaim(QWidget* AReceiver) const;
    void OpenHelpTopic(const QString& APath);
    // True (and What's This mode over) when a command came in context mode.
    bool SkipForContextMode();
    QAction* AddAction(const QString& AName, const QString& AText, const QKeySequence& AShortcut,
                       const std::function<void()>& ACommand);

    TSQLiteDatabase* FDatabase;
    QStringList FParameters;
    TPlayerWindowHooks FHooks;
    std::unique_ptr<TZELHistoryManager> FHistoryManager;
    std::unique_ptr<TExamSessionsContainer> FExamSessionsContainer;
    std::unique_ptr<TManagerOptions> FManagerOptions;
    std::unique_ptr<TExamListGrid> FGridAdapter;
    std::unique_ptr<TExamList> FExamList;
    TCommandLineOptionOverrides FCommandLineOptions;
    std::unique_ptr<TPlayerUpdateCheck> FUpdateCheck;
    std::unique_ptr<TWheelRouter> FWheelRouter;
    THistoryForm* FCurrentHistoryForm = nullptr;  // link

    TZELPLayerCaptionPanel* FCaptionPanel = nullptr;
    TZELWorkPanel* FCenterPanel = nullptr;
    TZELWorkPanel* FBottomPanel = nullptr;
    TZELExamListDrawGrid* FGrid = nullptr;
    TDrawGridSuperScrollBar* FScrollBar = nullptr;
    QWidget* FScrollPanel = nullptr;
    QList<TRectButton*> FListButtons;
    TPNGButton* FBeginButton = nullptr;
    QWidget* FVersionLabel = nullptr;
    QMenu* FFileMenu = nullptr;
    QMenu* FExamMenu = nullptr;
    QMenu* FHelpMenu = nullptr;
    QMenu* FExamListPopupMenu = nullptr;
    std::vector<std::pair<TZELTextButton*, QMenu*>> FCaptionMenus;
    std::vector<QShortcut*> FCaptionMenuShortcuts;

    bool FFirstShow = true;
    bool FFirstMessage = true;
    bool FFirstActivation = true;
    bool FCommandLineMustBeParsed = true;
    bool FExamIsLaunched = false;
    // Maximized or full screen as the window was when an exam hid it: the
    // window manager forgets the state of a window it unmaps.
    Qt::WindowStates FStateBeforeExam = Qt::WindowNoState;
    bool FCommandLineRun = false;
    bool FRestartApplication = false;
    // Chosen in the Options dialog and not stored yet (the database was held).
    std::optional<TProxySettings> FUnsavedProxySettings;
    bool FAddFileDialogExecuted = false;
    bool FContextMode = false;
    // Hand-overs waiting while an earlier one runs (its box may be open).
    bool FHandingOver = false;
    QList<QStringList> FPendingHandOvers;
    // Hand-overs that came while the queue was full: the user hears of them.
    int FDroppedHandOvers = 0;
    static QString FBundledSamplePath;
    // A first start whose samples are still to come (FinishFirstStart).
    bool FFirstStartPending = false;
    // Runs AStep on the event loop's turn after the window's first paint
    // (at once on the next turn when that is over).
    void WhenPainted(std::function<void()> AStep);
    bool FPainted = false;
    std::vector<std::function<void()>> FAfterPaint;
};

// The main window of the running player, while there is one.
extern QPointer<TZELManagerMainForm> ManagerMainForm;

}  // namespace zel::player
