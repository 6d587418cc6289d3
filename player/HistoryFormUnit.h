#pragma once

// The player's "Score History" window: one tab lists the finished exams of
// the results history, the other the saved unfinished sessions. From it the
// candidate opens a record's score report, prints it, saves it as RTF,
// exports every record, reviews the answers, retakes the incorrect,
// incomplete or marked questions, deletes records, and resumes or deletes
// saved sessions.
//
// The program creates the window for each showing:
//   THistoryForm form(mainWindow);
//   form.HistoryManager = &history;  form.ExamSessionsContainerLink = &sessions;
//   form.ManagerOptionsLink = &options;  form.ExamCalls = {...};  // see THistoryExamCalls
//   form.Localize();  form.LoadItems();  form.SetActiveTab(0);  form.exec();
// While an exam started from the window runs, the window is hidden; when the
// exam ends the program shows it again (show()) or closes it (reject()).

#include "services/base/ZELUIStateForm.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPrinter;

namespace zel {

class TDrawGridSuperScrollBar;
class TExamSession;
class TExamSessionsContainer;
class TCloseCaptionBtn;
class TFlatTabControl;
class TFocusLabel;
class TManagerOptions;
class TRectButton;
class TScoreReportFrame;
class TScoreReportViewerForm;
class TStream;
class TSQLiteDatabase;
class TZELExamSessionList;
class TZELHistoryItem;
class TZELHistoryList;
class TZELHistoryManager;
class TZELLabel;
class TZELListItem;
class TZELPopupLabel;

// What the window asks of the exam window. Each call gets the record's
// stream standing after the exam file name and CRC (resume: at its start)
// and answers whether the exam window took the session over.
struct THistoryExamCalls {
    std::function<bool(TZELHistoryItem*, const QString&, TStream&)> ViewAnswers;
    std::function<bool(const QString&, TStream&, TZELHistoryItem*)> TakeIncorrectOnly;
    std::function<bool(const QString&, TStream&, TZELHistoryItem*)> TakeIncompleteOnly;
    std::function<bool(const QString&, TStream&, TZELHistoryItem*)> TakeMarkedOnly;
    std::function<bool(TExamSession*, TStream&)> ResumeExam;
    // The exam window's opened-from-history flag.
    std::function<void(bool)> SetOpenedFromHistory;
};

// What decides the actions' states; one rule per action (UpdateActions).
struct THistoryActionInput {
    bool HistorySelected = false;
    bool SelectedHasFullExamInfo = false;
    int HistoryRows = 0;
    int IncorrectCount = 0;
    int IncompleteCount = 0;
    int MarkedCount = 0;
    bool DisablePrintScoreReport = false;
    bool DisableDeleteHistory = false;
    bool SessionSelected = false;
    int SessionRows = 0;
};
struct THistoryActionStates {
    bool ScoreReport, Answers, Retake, TakeIncorrectOnly, TakeIncompleteOnly, TakeMarkedOnly, Print, SaveAs, Export,
        ClearHistory, DeleteHistoryItem, ResumeExam, ClearSessions, DeleteSession;
};
THistoryActionStates HistoryActionStates(const THistoryActionInput& AInput);

// CRC-32 of the whole file, opened for reading with writers denied.
quint32 FileCRC32(const QString& AFileName);

// The proposed name of a saved score report: the prefix, the candidate name
// and the exam number, with every character a file name cannot hold left
// out (path separators included), so the name never leaves the folder the
// dialog opens in.
QString ScoreReportFileName(const QString& APrefix, const QString& ACandidateName, const QString& AExamNumber);

enum class TStoredExamMode { seAnswers, seIncorrectOnly, seIncompleteOnly, seMarkedOnly };

// The two grids' sort as the window last had it. The program keeps one for
// the whole run, so that a sort the database could not take (another
// program held it) still comes back at the next showing and is written once
// the database takes it.
struct THistorySortState {
    // Holds a sort read from the database or left by the window.
    bool Known = false;
    // Newer than what history_form holds.
    bool Unsaved = false;
    int HistoryColumn = 0;
    int HistoryDirection = 0;
    int SessionColumn = 0;
    int SessionDirection = 0;
};

// Writes a sort the database did not take yet into history_form (made
// with its row when missing). Database errors raise ESQLiteException and
// leave the sort unsaved.
void StoreHistorySortState(TSQLiteDatabase& ADatabase, THistorySortState& AState);

class THistoryForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit THistoryForm(QWidget* AOwner = nullptr);
    ~THistoryForm() override;

    // ---- links the program sets ----
    TZELHistoryManager* HistoryManager = nullptr;
    TExamSessionsContainer* ExamSessionsContainerLink = nullptr;
    TManagerOptions* ManagerOptionsLink = nullptr;
    THistoryExamCalls ExamCalls;
    // The run's sort state; without it the window keeps its own.
    THistorySortState* SortStateLink = nullptr;

    // ---- dialogs (tests replace them) ----
    // A save dialog: title, filter ("Text|*.txt|..." pairs), proposed name
    // and default suffix; empty when cancelled.
    std::function<QString(const QString&, const QString&, const QString&, const QString&)> OnSaveFileName;
    // The locate dialog; empty when cancelled.
    std::function<QString(const QString&, const QString&)> OnOpenFileName;
    // The print dialog on the printer; false when cancelled. Without a
    // printer set up the dialog offers printing to a PDF file.
    std::function<bool(QPrinter&)> OnPrintDialog;
    // The window's pixels per inch, for the printed picture's scale.
    std::function<int()> OnScreenPixelsPerInch;

    // Fills both grids: history rows from the last record to the first,
    // then the saved sessions in list order.
    void LoadItems();
    void SetActiveTab(int ATab);
    int ActiveTab() const;
    // The wheel routed by the main window: scrolls the viewer's report or
    // the grid under the pointer. -1 when a grid took it.
    int MouseWheel(const QPoint& AGlobalPos, int AWheelDelta);

    // ---- commands ----
    void ScoreReport();
    void Print();
    // Its work, in the print module (PlayerPrintModule.h).
    void PrintOnPrinter();
    void SaveAs();
    void Export();
    void OpenStoredExam(TStoredExamMode AMode);
    void ResumeExam();
    void DeleteHistoryItem();
    void ClearHistory();
    void DeleteSession();
    void ClearSessions();
    void SaveSortState();
    void UpdateActions();

    // ---- parts ----
    TZELHistoryList* HistoryListView() const { return FHistoryListView; }
    TZELExamSessionList* ExamSessionsListView() const { return FExamSessionsListView; }
    TFlatTabControl* FlatTabControl() const { return FFlatTabControl; }
    TScoreReportViewerForm* ScoreReportViewerForm() const { return FScoreReportViewerForm; }
    QMenu* HistoryPopupMenu() const { return FHistoryPopupMenu; }
    QMenu* SessionsPopupMenu() const { return FSessionsPopupMenu; }
    QMenu* RetakePopupMenu() const { return FRetakePopupMenu; }
    TZELPopupLabel* RetakeZELLabel() const { return FRetakeLabel; }
    TZELHistoryItem* SelectedHistoryItem() const;
    TExamSession* SelectedSession() const;
    // The retake menu's place (top-left, global) for the label standing at
    // ALabelTopLeft on the screen; without it, where the toolkit places the
    // label.
    QPoint RetakeMenuPosition() const;
    QPoint RetakeMenuPosition(const QPoint& ALabelTopLeft) const;

    QAction *acScoreReport, *acAnswers, *acRetake, *acTakeIncorrectOnly, *acTakeIncompleteOnly, *acTakeMarkedOnly,
        *acPrint, *acSaveAs, *acExport, *acClearHistory, *acDeleteHistoryItem, *acResumeExam, *acClearSessions,
        *acDeleteSession;
    QAction *pmiTakeIncorrectOnly, *pmiTakeIncompleteOnly, *pmiTakeMarkedOnly;

    static const QString SortTableName;

protected:
    void AfterLocalization() override;
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void done(int AResult) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // The viewer's report frame loaded with AItem's report (RTF form or shown form).
    TScoreReportFrame* LoadedScoreReport(TZELHistoryItem* AItem, bool AForRTF);
    void CreateActions();
    void CreateControls();
    void LayoutControls();
    void RestoreSortState();
    THistorySortState& SortState() { return SortStateLink ? *SortStateLink : FOwnSortState; }
    // Writes the sort state when it is newer than the database's.
    void WriteSortState();
    void Activate();
    TZELListItem* CreateListItem(TZELHistoryItem* AItem);
    void FillSessions();
    void PopupRetakeMenu();
    void PopupRetakeMenuAt(const QPoint& ALabelTopLeft);
    bool OpenStoredExamFile(TStoredExamMode AMode, TZELHistoryItem* AItem, const QString& AFileName, TStream& AStream);
    QString SaveFileName(const QString& ATitle, const QString& AFilter, const QString& AProposed, const QString& ASuffix);

    QWidget* FMainPanel = nullptr;
    TZELLabel* FCaptionLabel = nullptr;
    TCloseCaptionBtn* FCaptionCloseButton = nullptr;
    TFlatTabControl* FFlatTabControl = nullptr;
    QWidget* FGeneralPanel = nullptr;
    QWidget* FSessionsPanel = nullptr;
    TZELHistoryList* FHistoryListView = nullptr;
    TDrawGridSuperScrollBar* FHistoryScrollBar = nullptr;
    TZELExamSessionList* FExamSessionsListView = nullptr;
    TDrawGridSuperScrollBar* FSessionsScrollBar = nullptr;
    std::vector<TFocusLabel*> FHistoryLabels;
    std::vector<TFocusLabel*> FSessionLabels;
    TZELPopupLabel* FRetakeLabel = nullptr;
    TRectButton* FCloseButton = nullptr;
    QMenu* FHistoryPopupMenu = nullptr;
    QMenu* FSessionsPopupMenu = nullptr;
    QMenu* FRetakePopupMenu = nullptr;
    TScoreReportViewerForm* FScoreReportViewerForm = nullptr;
    std::vector<std::unique_ptr<class TListItemData>> FRowData;
    bool FSortRestored = false;
    THistorySortState FOwnSortState;
};

}  // namespace zel
