#pragma once

// ZEL Designer's main window: the exam tree (left dock "ExamExplorerPanel"),
// the property grid with its comment panel (left dock "PropertyPanel"), the
// editor pages on the page panel in the middle, the menus, tool bars and
// status bar, and the one open document with its tree operations and
// auto-saver.
//
// Seams other parts of the designer attach to (all by object name):
// - Menus: Menu("mnuFile"), Menu("mnuEdit"), Menu("mnuView"), Menu("mnuExam"),
//   Menu("mnuHelp"). A menu gets its items when first opened or asked for
//   here; the actions live on the window from the start (their keys work
//   before any menu was opened). Actions: Action("acFilePrint") and every other action
//   name of the command set. The window creates the actions of printing,
//   print preview, page set-up, file properties and About with their
//   captions, shortcuts and enabling rules but connects nothing to their
//   triggered() signal: whoever owns those features connects there
//   (InstallFeature below is the place to do it at start-up).
// - Tool bars: Toolbar("StandardToolbar"), Toolbar("NavigationToolbar"),
//   Toolbar("FormattingToolbar") (created empty, for the formatting
//   controls; toggled by acViewToolbarsFormatting), and the print preview's
//   own bar is added by its owner with addToolBar.
// - View mode: ViewMode()/SetViewMode(vmPrintPreview) switches the central
//   area to the widget given to SetPreviewWidget and back to the page panel
//   with vmDesign; the signal ViewModeChanged follows. In print preview the
//   design commands disable themselves (the enabling rules).
// - Document: ExamFile() gives the open document (its GetPrintData-style
//   inputs: the model document, the header, the sections), FrameCollection()
//   the editor pages, Operations() the tree operations.
// - Status bar: StatusPanel(0..6) are the seven panel labels; 3 is the
//   progress bar (ProgressBar()).
// - Features: InstallFeature(f) runs f(window) at construction end for each
//   registered feature (RegisterMainFormFeature), so a helper part wires its
//   commands without editing this file.

#include "designer/document/DesignerCommandRules.h"
#include "designer/document/ZELExamFile.h"
#include "editors/DesignFrameUnit.h"
#include "model/QuestionTextReplace.h"
#include "platform/richtext/RichSearchOptions.h"
#include "services/PlainTextDrops.h"
#include "services/WheelRouter.h"
#include "designer/WorkProgressFormUnit.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QDialog;
class QLabel;
class QSplitter;
class QProgressBar;
class QStackedWidget;
class QToolBar;
class QTreeView;

namespace zel {

class TAutoSaver;
class TDeferredMenu;
class TDesignerFrameCollection;
class TExamTreeOperations;
class TExamTreeView;
class TMRUList;
class TNodeTreeModel;
class TPropertiesFrame;
class TExamFrame;
class TPropertyGrid;
class TPropertyInspector;
class TZELPropertyManager;
class TZELRVFControlManager;
class TBoxPrompter;
class TSQLiteDatabase;
class THunspellChecker;
class TZELDesignerMainForm;
class TFindDialogForm;

enum TViewMode { vmDesign, vmPrintPreview };

using TMainFormFeature = std::function<void(TZELDesignerMainForm& AWindow)>;
void RegisterMainFormFeature(TMainFormFeature AFeature);

class TZELDesignerMainForm final : public QMainWindow {
    Q_OBJECT
public:
    // ADatabase: the window's connection to the shared database (the last
    // folder and the auto-save period); may be null.
    explicit TZELDesignerMainForm(TSQLiteDatabase* ADatabase, QWidget* AParent = nullptr);
    ~TZELDesignerMainForm() override;

    TExamFile& ExamFile() { return *FExamFile; }
    TDesignerFrameCollection& FrameCollection() { return *FFrameCollection; }
    TExamTreeOperations& Operations() { return *FOperations; }
    TAutoSaver& AutoSaver() { return *FAutoSaver; }
    TMRUList& MRUList() { return *FMRUList; }
    TExamTreeView* ExamTreeView() const { return FExamTreeView; }
    TPropertyGrid& PropertyGrid() { return *FGrid; }
    TPropertyInspector* PropertyInspector() const { return FInspector; }
    TZELPropertyManager& PropertyManager() { return *FPropertyManager; }
    TZELRVFControlManager& RVFControlManager() { return *FRVFControlManager; }
    THunspellChecker* SpellChecker() const { return FSpellChecker.get(); }
    // The file-properties and exam pages, made on first use.
    TPropertiesFrame* PropertiesFrame() const;
    TExamFrame* ExamFrame() const;

    QAction* Action(const QString& AName) const;
    QMenu* Menu(const QString& AName) const;
    QToolBar* Toolbar(const QString& AName) const;
    QLabel* StatusPanel(int AIndex) const;
    QProgressBar* ProgressBar() const { return FProgressBar; }

    TViewMode ViewMode() const { return FViewMode; }
    void SetViewMode(TViewMode AMode);
    void SetPreviewWidget(QWidget* AWidget);

    // Dialog stand-ins for tests and the silent paths: when set they answer
    // instead of the file dialogs.
    std::function<QString(const QString& ADocumentName)> OnAskSaveFileName;
    std::function<QString()> OnAskOpenFileName;
    // Where the file dialogs start: the folder of the exam file last opened
    // or saved (kept in the database), else the home folder.
    QString InitialFolder();

    // The command line at start-up: import switches run a command-line
    // import; otherwise the file it names is opened. A named file that
    // cannot be read is said once, and nothing runs.
    void ProcessCommandLine(const QStringList& AArguments);
    // Where the Save dialog starts for a document that has no folder of its
    // own yet (one imported from an exam file); empty: the dialog's choice.
    // ASource: the import source, whose name the dialog never proposes there.
    void SetSaveDialogFolder(const QString& AFolder, const QString& ASource = {}) {
        FSaveDialogFolder = AFolder;
        FSaveDialogSource = ASource;
    }
    bool RestartRequested() const { return FRestartApplication; }
    void SetRestartRequested(bool AValue) { FRestartApplication = AValue; }
    // Starts Handoff with the program's path once the window has closed and
    // stored its settings; tests put their own in.
    std::function<void(const QString& AProgramPath)> OnRestart;

    // The language submenu: "Auto", every language of the store, then
    // "Custom Language...". Listed when the menu is first opened, and again
    // here (after the custom-language dialog, after a change of language)
    // once it was.
    void BuildLanguageMenu();
    // After the store has localized the window by component name: the
    // captions built from more than one text, and the language menu.
    void AfterLocalization();
    void LanguageItemClick(QAction* AItem);
    void ShowCustomLanguages();
    // The custom-language dialog is modal; tests look at it while it shows.
    std::function<void(QDialog& ADialog)> OnCustomLanguagesShown;

    // The command state, as the idle pass computes it.
    TCommandContext CommandContext() const;
    // The part of it that stands before the window's views exist.
    TCommandContext DocumentCommandContext() const;
    void UpdateCommandStates();

    // The selection protocol: the page left saves, the new node's page
    // loads, the grid follows.
    void OnExamTreeSelectionChange(TTreeNode* ANode);
    void SaveCurrentItem();
    // Select exactly ANodes, focus AFocus and run the protocol for it.
    void SelectNodes(const std::vector<TTreeNode*>& ANodes, TTreeNode* AFocus);

    // Commands (also reachable through their actions).
    void acFileOpenExecute();
    void OpenRecentFile(const QString& AFileName);
    void EditOperation(int ATag);
    void NewQuestion(quint8 AType, bool AHasCaseStudy);
    void NewQuestionSet(bool ATestlet);
    void ChangeQuestionType(int ATag);
    void MoveToExecute();
    void GoToExecute();
    void GoToPrevNext(int ADirection);
    void SetCreateType(TZELFileType AType);
    // The search behind the Find window: the page on show from its caret,
    // then the other objects in tree order.
    bool FindText(const QString& AText, TRVESearchOptions AOptions);
    // Its two halves: the page on show searches on from its caret (out of
    // the preview, back to its texts first); an object found elsewhere is
    // selected, its page at its start (upwards its end), and searched.
    bool FindTextInPage(const QString& AText, TRVESearchOptions AOptions);
    void ShowFoundObject(TTreeNodeHolder* AObject, const QString& AText, TRVESearchOptions AOptions);
    // Replace All without the pages: whether an object's stored texts hold
    // the text as its page would find it (ptsPageOnly: only its page can
    // tell), and the replacements made in them (-1: its page has to make
    // them). The page on show keeps its own object.
    TPageTextSearch FindStoredText(TTreeNodeHolder* AObject, const QString& AText, TRVESearchOptions AOptions);
    int ReplaceStoredText(TTreeNodeHolder* AObject, const QString& AText, const QString& AReplacement,
                          TRVESearchOptions AOptions);
    // Selects nodes in the tree without loading a page: where long work
    // stands, and the selection back after it.
    void SelectNodesWithoutPage(const std::vector<TTreeNode*>& ANodes, TTreeNode* AFocus);
    // The focused object's page: its selected text, and text typed over the
    // selection at its caret. Both raise without a focused node.
    QString SelectedText();
    void InsertText(const QString& AText);
    // Selects the text just inserted at the caret of the focused page.
    void SelectInsertedText(const QString& AText);
    // CAP and NUM show the lock keys where the platform tells their state.
    void UpdateLockKeyPanels();
    // The open dialog's next folder: the folder of AFileName.
    void StoreOpenFolder(const QString& AFileName);
    void SetDefaultLayout();
    // Widens the docked panels (never narrows them) until every name the
    // property grid can show fits whole.
    void FitPanelsToPropertyNames();
    // The mouse wheel: every turn over this window passes here first. The
    // exam tree and the grid scroll one line per notch wherever the focus
    // is; over a view the page scrolls by its own rule (a text, a list, a
    // picture) the page scrolls it; elsewhere the widget under the pointer
    // scrolls as usual. Either way a notch moves one view once.
    TWheelClaim WheelClaim(QWidget* AReceiver, const QPoint& AGlobalPos) const;
    void RouteMouseWheel(const QPoint& AGlobalPos, int ADelta);
    // The top dock's menu: the three tool bars and the lock.
    QMenu* createPopupMenu() override;

Q_SIGNALS:
    void ViewModeChanged(zel::TViewMode AMode);

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;

private:
    class TPrompter;
    void CreateActions();
    void CreateMenus();
    void CreateDocks();
    void CreateStatusBar();
    void WireDocument();
    void WireExamFrame();
    void LoadSettings();
    void SaveSettings();
    void RebuildRecentFilesMenu();
    void FillLanguageMenu();
    void ApplyCommentHeight(int AHeight);
    void UpdateStatusBar(TTreeNode* ANode);
    void ShowCommandsForFileType();
    TTreeNode* FocusedNode() const;
    void NewQuestionCommand();

    std::unique_ptr<TPrompter> FPrompter;
    std::unique_ptr<TBoxPrompter> FBoxPrompter;
    std::unique_ptr<TExamFile> FExamFile;
    std::unique_ptr<TExamTreeOperations> FOperations;
    std::unique_ptr<TPropertyGrid> FGrid;
    std::unique_ptr<TZELPropertyManager> FPropertyManager;
    std::unique_ptr<TZELRVFControlManager> FRVFControlManager;
    std::unique_ptr<TDesignerFrameCollection> FFrameCollection;
    std::unique_ptr<TAutoSaver> FAutoSaver;
    std::unique_ptr<TMRUList> FMRUList;
    std::unique_ptr<THunspellChecker> FSpellChecker;
    std::unique_ptr<TWheelRouter> FWheelRouter;
    // Every line and plain text box of the designer's windows and dialogs
    // takes drops and pastes by the rule of plain fields while the window
    // lives: what a field leaves out of a move from elsewhere (links,
    // pictures, formatting, tables) is copied, never taken away.
    TPlainFieldDrops FPlainFieldDrops;
    // The progress window of a save under way.
    std::unique_ptr<TWorkProgressForm> FSaveProgress;
    TSQLiteDatabase* FDatabase;
    TExamTreeView* FExamTreeView = nullptr;
    TNodeTreeModel* FTreeModel = nullptr;
    TPropertyInspector* FInspector = nullptr;
    QLabel* FPropertyName = nullptr;
    // The name label's font, bold, given it with its first name.
    QFont FPropertyNameFont;
    bool FPropertyNameBold = false;
    QLabel* FPropertyDesc = nullptr;
    QWidget* FParentPanel = nullptr;
    QStackedWidget* FCentral = nullptr;
    QPointer<QWidget> FPreviewWidget;
    QProgressBar* FProgressBar = nullptr;
    QList<QLabel*> FStatusPanels;
    std::map<QString, QAction*> FActions;
    std::map<QString, QMenu*> FMenus;
    std::map<QString, QToolBar*> FToolbars;
    QMenu* FRecentMenu = nullptr;
    TDeferredMenu* FNewMenu = nullptr;
    TDeferredMenu* FExamTreePopup = nullptr;
    QMenu* FQuestionTypesMenu = nullptr;
    QMenu* FTextPopup = nullptr;
    TViewMode FViewMode = vmDesign;
    TZELFileType FCurrentCreateType = vftStandard;
    TFrameTab FCurrentDesignerTab = dtQuestion;
    bool FPreviewAnswerIsVisible = false;
    bool FRestartApplication = false;
    QString FSaveDialogFolder;
    QString FSaveDialogSource;
    bool FInSelectionChange = false;
    TDeferredMenu* FLanguageMenu = nullptr;
    QAction* FCheckedLanguageItem = nullptr;
    QSplitter* FPropertiesSplitter = nullptr;
    // The comment panel's stored height, applied once the panel has its
    // size (the first show).
    int FPendingCommentHeight = -1;
    bool FPanelsFitted = false;
    // The window as designed, before the author's layout is put back.
    QByteArray FDefaultLayout;
};

}  // namespace zel
