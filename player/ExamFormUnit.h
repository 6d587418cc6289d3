#pragma once

// The exam window: the full-screen window in which a candidate takes an
// exam. It opens the exam file, asks how to run it (Exam Mode dialog),
// shows one question at a time in the view of its kind, keeps every answer
// in the session's question table, moves, marks, reviews, shows answers,
// pauses, times out, ends and shows the score report. Scoring, records and
// the stores belong to the session core (TExamSessionCore): the window
// drives it and shows what it reports.
//
// What the player shell calls (one window lives for the whole run):
//
//   TExamForm* ExamForm = new TExamForm;          // hidden between sessions
//   ExamForm->ManagerOptionsLink = &options;      // read, never copied
//   ExamForm->HistoryManagerLink = &history;      // where results go
//   ExamForm->ExamSessionsContainerLink = &sessions;
//   ExamForm->IncorrectQuestionsSQLiteTableLink = history.IncorrectQuestionsSQLiteTable();
//   ExamForm->ExamListLink = &examList;
//
//   // Start command of the main window (Exam Mode dialog, choices stored
//   // in the exam list):
//   ExamForm->ExamItem = item;
//   if (ExamForm->LoadExamFile(item->FileName())) ExamForm->show();
//
//   // Command line: the launch options, and the switches as a function that
//   // sets them on the player options. They hold for this run only: a
//   // failed start undoes them at once, a close afterwards. When the stored
//   // options guard exam starts, OnAskAdminPassword is asked first.
//   ExamForm->OnAskAdminPassword = [] { return AskAdminPassword(); };
//   if (ExamForm->LoadExamFileFromCommandLine(path, launchOptions,
//           [&](TManagerOptions& AOptions) { AOptions.RandomChoices = true; }))
//       ExamForm->show();
//
//   // History window: resume a saved session (record stream at its start),
//   // view a finished one, or retake part of it (streams after the CRC).
//   ExamForm->ResumeExam(session, stream);  ExamForm->ViewAnswers(item, file, stream);
//   ExamForm->TakeIncorrectOnly(file, stream, item);  (TakeMarkedOnly, TakeIncompleteOnly)
//   ExamForm->OpenFromHistoryForm = true;   // before, when the history window started it
//
//   // When the window closes: Closed(AExamIsEnd, AOpenFromHistoryForm),
//   // for the main window's ShowAgain.
//
// The score report after the end is the player's score report frame; a
// program may put another in its place (SetScoreReportFactory).

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/richtext/RVStyle.h"
#include "player/ExamFormLayout.h"
#include "services/base/ZELUIStateForm.h"
#include "services/ZELRoutineCore.h"
#include "session/ExamSessionCore.h"

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QTimer;

namespace zel {

class TBlueButton;
class TCaseStudyViewFrame;
class TCheckButton;
class TCheckboxEx;
class TDarkBlueButton;
class TDrawGridSuperScrollBar;
class THeaderPaintBox;
class TExamItem;
class TExamList;
class TItemReview;
class TManagerFrameCollection;
class TPauseButton;
class TPopupButton;
class TRectButton;
class TRichView;
class TReviewListView;
class TScalePaintBox;
class TSuperRichView;
class TViewFrame;
class TZELCaptionPanel;
class TZELQuestionPanel;
class TZELTestlet;
class TZELWorkPanel;

// The score report the window shows after the end.
class TExamScoreReport {
public:
    virtual ~TExamScoreReport() = default;
    virtual QWidget* Widget() = 0;
    // Loads the record and builds the report.
    virtual void LoadScoreInfo(TZELHistoryItem* AHistoryItem) = 0;
    virtual void Clear() = 0;
    // The report drawn for printing, at screen resolution.
    virtual QImage DrawForPrint() = 0;
    virtual void ProcessMouseWheel(const QPoint& APoint, int AWheelDelta) { (void)APoint, (void)AWheelDelta; }
    virtual void SetColorScheme(int AMode, const TCustomColorScheme& AColors) { (void)AMode, (void)AColors; }
    // The window's text zoom step (-5 to 5) for the report on screen.
    virtual void SetZoomStep(int AStep) { (void)AStep; }
};
using TScoreReportFactory = std::function<std::unique_ptr<TExamScoreReport>(QWidget* AParent)>;
// Set by the program before the window is built; empty: the player's score
// report frame.
void SetScoreReportFactory(TScoreReportFactory AFactory);

// The file name proposed when a print goes to a PDF file: the document's
// name made safe for a file name, with ".pdf".
QString PrintFileName(const QString& ADocName);
// How a score report finds its printer, in the exam window and in the
// history alike: the print dialog when a printer is set up, else a save
// dialog for a PDF file proposed under PrintFileName of the printer's
// document name. False when the user cancelled.
bool ChooseReportPrinter(QWidget* AParent, QPrinter& APrinter);

class TExamForm : public TZELUIStateMainForm {
    Q_OBJECT
public:
    explicit TExamForm(QWidget* AOwner = nullptr);
    ~TExamForm() override;

    // ---- links the shell sets ----
    TManagerOptions* ManagerOptionsLink = nullptr;
    TZELHistoryManager* HistoryManagerLink = nullptr;
    TExamSessionsContainer* ExamSessionsContainerLink = nullptr;
    TIncorrectQuestionsSQLiteTable* IncorrectQuestionsSQLiteTableLink = nullptr;
    TExamList* ExamListLink = nullptr;
    TExamItem* ExamItem = nullptr;
    bool OpenFromHistoryForm = false;

    // ---- starting ----
    bool LoadExamFile(const QString& AFileName, TStream* ASourceStream = nullptr);
    // AApplySwitches sets the command line's player options; they hold until
    // the window closes and are undone at once when the start fails.
    bool LoadExamFileFromCommandLine(const QString& AFileName, const TZELExamLaunchOptions& ALaunchOptions,
                                     const std::function<void(TManagerOptions&)>& AApplySwitches = {},
                                     TStream* ASourceStream = nullptr);
    // Asked before a command-line start when the stored options guard exam
    // starts with the administrator password; true lets the start go on.
    // Unset, such a start is refused.
    std::function<bool()> OnAskAdminPassword;
    bool ResumeExam(TExamSession* AExamSession, TStream& AFullExamInfoStream);
    bool ViewAnswers(TZELHistoryItem* AHistoryItem, const QString& AExamFileName, TStream& AFullExamInfoStream);
    bool TakeIncorrectOnly(const QString& AExamFileName, TStream& AFullExamInfoStream, TZELHistoryItem* AHistoryItem);
    bool TakeMarkedOnly(const QString& AExamFileName, TStream& AFullExamInfoStream, TZELHistoryItem* AHistoryItem);
    bool TakeIncompleteOnly(const QString& AExamFileName, TStream& AFullExamInfoStream, TZELHistoryItem* AHistoryItem);
    void ClearState();

    // ---- state ----
    TExamSessionCore& Core() { return FCore; }
    TViewState ViewState() const { return FViewState; }
    void SetViewState(TViewState AValue);
    TCaseStudyQuestionViewState CaseStudyPage() const { return FCaseStudyQuestionViewState; }
    bool RunFromCommandLine() const { return FRunFromCommandLine; }
    bool NowInPauseMode() const { return FNowInPauseMode; }
    bool ExamFinished() const { return FCore.ExamFinishedFlag; }
    int CurrentPlace() const { return FCore.CurrentQuestionIndex; }
    int PlaceCount() const { return static_cast<int>(FPlaces.size()); }
    TQuestionTableItem* PlaceItem(int APlace) const;
    int MarkedCount() const { return FMarkedCount; }
    int IncompleteCount() const { return FIncompleteCount; }
    int ZoomStep() const { return FFontSize; }
    TRVStyle& StyleMain() { return FStyleMain; }
    TManagerFrameCollection* FrameCollection() const { return FFrameCollection.get(); }
    TViewFrame* VisibleFrame() const;
    TExamScoreReport* ScoreReport() const { return FScoreReport.get(); }
    // The zoom box floating over the score report.
    TScalePaintBox* ScoreReportScaleBox() const { return FScoreReportScaleBox; }
    // The zoom boxes floating over the description and the overview.
    TScalePaintBox* DescriptionScaleBox() const { return FDescriptionScalePaintBox; }
    TScalePaintBox* OverviewScaleBox() const { return FOverviewScalePaintBox; }

    // ---- commands (the actions run these) ----
    QAction* Action(const QString& AName) const;
    void NextItem();
    void PreviousItem();
    void GoToItem(int APlace, bool AUserMove);
    void ReviewAll();
    void ReviewMarked();
    void ReviewIncomplete();
    void SetMarked(bool AValue);
    void ShowAnswer();
    void ShowList(bool AValue);
    void Pause();
    void ShowInstructions();
    void ShowLabs(bool AFromViewRequest = false);
    void ShowOverview();
    void ShowCaseStudy();
    void ShowExhibits();
    void ShowQuestion();
    void End();
    void EndExam();
    void SaveSession();
    void ShowScoreReport();
    void ViewAnswersOfFinished();
    bool Retake(TRetakeKind AKind);
    // Print the score report or the item in front; false after a message.
    bool PrintReport();
    bool PrintItem();
    // Their work, in the print module (PlayerPrintModule.h).
    bool PrintReportOnPrinter();
    bool PrintItemOnPrinter();
    void ZoomText(int AStep);
    QTimer* Timer() const { return FTimerLocal; }
    QTimer* TestletChangeTimer() const { return FTestletChangeTimer; }

    // Chooses the printer before a print: shows the print dialog when the
    // system has printers, else asks for a PDF file. Tests replace it.
    std::function<bool(QPrinter& APrinter)> OnSetupPrinter;


    // Answer of the place in front into the table; null when nothing stored
    // (also once the time is up: the answer given in time is stored then).
    TQuestionTableItem* StoreCurrentAnswer();
    void TimerTick();
    void TestletChangeTick();
    QString TimerText() const;
    QColor TimerColor() const;
    TZELQuestionPanel* QuestionPanel() const { return FQuestionPanel; }
    TCheckboxEx* MarkCheckBox() const { return FMarkCheckBox; }
    TReviewListView* ReviewListView() const { return FReviewListView; }
    TRectButton* Button(const QString& AName) const;
    QLabel* TestletChangePopup() const { return FTestletChangePopup; }
    QMenu* ReviewPopupMenu() const { return FReviewPopupMenu; }
    QMenu* RetakePopupMenu() const { return FRetakePopupMenu; }
    TSuperRichView* DescriptionView() const { return FRVDescription; }
    TSuperRichView* OverviewView() const { return FRVCaseStudyOverview; }
    TCaseStudyViewFrame* CaseStudyFrame() const { return FCaseStudyFrame; }
    TZELCaptionPanel* CaptionPanel() const { return FCaptionPanel; }
    QWidget* ReviewPanel() const;
    QWidget* ReviewScrollPanel() const { return FReviewScrollPanel; }
    // Routes a wheel turn at a screen point, as the main window's hook does.
    void MouseWheel(const QPoint& AGlobalPos, int AWheelDelta);
    // Whether wheel turns over the top-level window AWindow are this
    // window's to route: its own, and while a window it opened holds the
    // wheel (an exhibit, the case study, the instructions), that window's.
    bool ClaimsWheel(QWidget* AWindow) const;
    bool WheelLocked() const { return FLockWheelExamForm; }

Q_SIGNALS:
    // The window closed: whether a session ended with a score in it, and
    // whether it was started from the history window.
    void Closed(bool AExamIsEnd, bool AOpenFromHistoryForm);

protected:
    void changeEvent(QEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void CreateControls();
    QAction* AddAction(const QString& AName, const std::function<void()>& ARun);
    void ShowBox(TSessionMessageKind AKind, const QString& AText);
    bool StartSession(TStream* AStream);
    bool AfterStoredStart(bool AStarted);
    void BeginQuestions();
    void ApplyOptionsToFrames();
    void UpdateExamTitle();
    void LoadCurrentItem(bool AOverrideAnswerIsVisible);
    void ReloadCurrentQuestion();
    void ReleaseTestlet();
    // AView's pictures at the zoom step in force, laid out again.
    void ZoomPictures(TRichView* AView);
    void FillPlaces(int AKind);
    void RefreshReviewRows();
    void FillReviewRow(int APlace);
    void UpdateReviewAnswer(const QString& AAnswer);
    void UpdateMenuCaptions();
    // The review menu's counts as they stand, without counting again.
    void ShowMenuCounts();
    // The width of a text in the window's font.
    int TextWidth(const QString& AText) const;
    void UpdateRetakeCaptions();
    void Recount();
    void StartTimer();
    void StopTimer();
    void ShowRemainingTime(int ASeconds);
    void ShowTestletChangePopup();
    void FinishExam();
    bool CloseQuery();
    void UpdateControls();
    void UpdateActions();
    void LayoutButtons();
    void LayoutPanels();
    // The bottom line's buttons at their laid-out widths, or, when the
    // window is too narrow for those, each only as wide as its caption needs.
    void FitBottomLine(int AWidth);
    QList<TRectButton*> BottomLineButtons() const;
    // The review list, its scroll panel (only when the rows do not all
    // fit) and its third column's width by language.
    void LayoutReviewList();
    int ReviewLanguage() const;
    void BeginViewUpdate();
    void EndViewUpdate();
    bool InQuestionState() const { return FViewState == vsQuestion || FViewState == vsCaseStudyQuestion; }
    bool IsCaseStudyFile() const { return FCore.Reader() && FCore.IsCaseStudyFile(); }
    bool TimerOn() const { return const_cast<TExamSessionCore&>(FCore).ExamLaunchOptions().TimerOn; }
    QString GetSectionName(int ASectionID) const;
    bool SetupPrinter(QPrinter& APrinter);
    // The exam number and title that name print jobs and print files.
    QString PrintJobTitle() const;
    const TManagerOptions& Options() const;
    void FocusView();
    // The question in front takes the keys: its answer box, else the view.
    void FocusQuestion();

    TExamSessionCore FCore;
    TRVStyle FStyleMain;
    TRVStyle FPrintStyle;
    std::vector<int> FSaveStylesFontSize;
    std::vector<int> FPredefinedTextSizes;
    // The first text style as built: the custom scheme's question font
    // replaces it for one exam at a time.
    TFontInfo FPredefinedFirstFont;
    TViewState FViewState = vsNotDefined;
    TCaseStudyQuestionViewState FCaseStudyQuestionViewState = cvsQuestion;
    std::unique_ptr<TManagerFrameCollection> FFrameCollection;
    std::unique_ptr<TItemReview> FItemReview;
    std::unique_ptr<TExamScoreReport> FScoreReport;
    QWidget* FScoreReportScalePanel = nullptr;  // a child of the report
    TScalePaintBox* FScoreReportScaleBox = nullptr;
    std::unique_ptr<TZELTestlet> FCurrentTestlet;
    // Exam and question set of FCurrentTestlet.
    int FCurrentTestletExam = -1;
    int FCurrentTestletSet = -1;
    std::unique_ptr<TManagerOptions> FDefaultOptions;
    // Options saved before a command-line run, put back on close.
    std::unique_ptr<TManagerOptions> FOptionsBeforeCommandLine;
    // Items shown at the places of the review list in front.
    std::vector<TQuestionTableItem*> FPlaces;
    // The item whose question the visible frame shows (null: none), so that
    // a failed load never stores one question's view into another's answer.
    TQuestionTableItem* FFrameItem = nullptr;
    int FMarkedCount = 0;
    int FIncompleteCount = 0;
    int FFontSize = 0;
    int FTimerTicks = 0;
    int FParentPanelUpdateCounter = 0;
    QString FPrevTimerString;
    QStringList FLaidOutCaptions;
    // The bottom buttons' widths as LayoutButtons gave them.
    QHash<const TRectButton*, int> FBottomWidths;
    // The gap between the review group's buttons: smaller when the line is short.
    int FBottomGap = 13;
    QHash<QString, QPointer<QAction>> FActions;
    mutable QHash<QString, int> FTextWidths;
    mutable QFont FTextWidthsFont;
    QColor FTimerColor;
    bool FNowInPauseMode = false;
    bool FRunFromCommandLine = false;
    bool FLabsButtonIsVisible = false;
    bool FLockWheelExamForm = false;
    bool FInCloseQuery = false;
    bool FModalOpen = false;
    // The time is up and the answers are stored: nothing changes them while
    // the box that says so is open.
    bool FAnswersClosed = false;
    // No activation yet since the window was shown for this session.
    bool FFirstActivation = false;

    TZELCaptionPanel* FCaptionPanel = nullptr;
    TZELWorkPanel* FStatusPanel = nullptr;
    TZELQuestionPanel* FQuestionPanel = nullptr;
    TCheckboxEx* FMarkCheckBox = nullptr;
    TRectButton* FLabRectButton = nullptr;
    TRectButton* FInstructionsButton = nullptr;
    TPauseButton* FPauseButton = nullptr;
    QLabel* FTimerImage = nullptr;
    QLabel* FTimerStaticText = nullptr;
    QWidget* FCaseStudyButtonsPanel = nullptr;
    TRectButton* FOverviewButton = nullptr;
    TRectButton* FCaseStudyButton = nullptr;
    TRectButton* FQuestionButton = nullptr;
    TRectButton* FExhibitsButton = nullptr;
    QLabel* FTestletChangePopup = nullptr;
    QWidget* FParentPanel = nullptr;
    TZELWorkPanel* FReviewWorkPanel = nullptr;
    TReviewListView* FReviewListView = nullptr;
    QWidget* FReviewScrollPanel = nullptr;
    THeaderPaintBox* FHeaderPaintBox = nullptr;
    TDrawGridSuperScrollBar* FReviewScrollBar = nullptr;
    QWidget* FViewArea = nullptr;
    TSuperRichView* FRVDescription = nullptr;
    TSuperRichView* FRVCaseStudyOverview = nullptr;
    // Children of the two views' documents, shown and hidden with them.
    QWidget* FDescriptionScalePanel = nullptr;
    TScalePaintBox* FDescriptionScalePaintBox = nullptr;
    QWidget* FOverviewScalePanel = nullptr;
    TScalePaintBox* FOverviewScalePaintBox = nullptr;
    TCaseStudyViewFrame* FCaseStudyFrame = nullptr;
    TZELWorkPanel* FBottomPanel = nullptr;
    TBlueButton* FPreviousButton = nullptr;
    TBlueButton* FNextButton = nullptr;
    TRectButton* FPrintItemButton = nullptr;
    TRectButton* FScoreReportButton = nullptr;
    TPopupButton* FReviewPopupButton = nullptr;
    TPopupButton* FRetakePopupButton = nullptr;
    TCheckButton* FShowAnswerCheckButton = nullptr;
    TCheckButton* FShowListCheckButton = nullptr;
    TRectButton* FPrintReportButton = nullptr;
    TZELWorkPanel* FButtonsPanel = nullptr;
    TDarkBlueButton* FSaveSessionButton = nullptr;
    TDarkBlueButton* FEndButton = nullptr;
    QMenu* FReviewPopupMenu = nullptr;
    QMenu* FRetakePopupMenu = nullptr;
    QAction* FMarked1 = nullptr;
    QAction* FIncorrect1 = nullptr;
    // What the two review items show, to word them again only on a change.
    int FShownMarkedCount = -1;
    int FShownIncompleteCount = -1;
    QString FShownMarkedCaption;
    QString FShownIncompleteCaption;
    QTimer* FTimerLocal = nullptr;
    QTimer* FTestletChangeTimer = nullptr;
};

}  // namespace zel
