/*
 * Builds and runs the designer's main window. It makes named commands (QActions looked up by
 * name), menus filled when first opened, tool bars, an exam-tree dock, a property-grid dock with a
 * comment panel and a status bar, and wires them to one exam document (TExamFile) and a collection
 * of design pages. A tree selection reaches OnExamTreeSelectionChange, which stores the old object
 * through its page and shows the new one. The document reports back through callbacks set in
 * WireDocument. Command states are recomputed from a TCommandContext on a timer and at each focus
 * change; settings are read while the window is built and written when it closes.
 */
#include "designer/MainFormUnit.h"

#include "designer/ImportWizardFormUnit.h"
#include "designer/SilentImportFormUnit.h"

#include "designer/CustomLanguageFormUnit.h"
#include "designer/DesignerDialogs.h"
#include "designer/DesignerHelp.h"
#include "designer/ExamFrameUnit.h"
#include "designer/ExamTreeView.h"
#include "designer/MainToolbarStyle.h"
#include "designer/PropertiesFrameUnit.h"
#include "designer/ToolbarImages.h"
#include "designer/WorkProgressFormUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "designer/document/AutoSaver.h"
#include "designer/document/DesignerPageMap.h"
#include "designer/document/DesignerStores.h"
#include "designer/document/ExamTreeOperations.h"
#include "editors/DesignerSpelling.h"
#include "editors/EditorBoxes.h"
#include "editors/PropertyGridView.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/ZELRVFControlManager.h"
#include "editors/ZELdit.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/ZELClipboard.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "platform/Registry.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "services/DeferredMenu.h"
#include "services/EnterPasswordFormUnit.h"
#include "services/ProxyFormUnit.h"
#include "services/RegistryManager.h"
#include "services/DesignerSwitches.h"
#include "services/UpdateChecker.h"
#include "services/ZELRoutine.h"
#include "platform/LockKeys.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"

#include <QActionGroup>
#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <algorithm>
#include <map>
#include <string>

namespace zel {

namespace {

// The exam tree menu's commands after its Question Type submenu; empty
// names stand for separators.
constexpr const char* kExamTreePopupCommands[] = {
    "acExamNewExam", "acExamNewQuestion", "acExamNewTestlet", "acExamNewQuestionSet", "", "acExamMoveUp",
    "acExamMoveDown", "acExamMoveTo", "", "acEditCut", "acEditCopy", "acEditPaste", "acEditDelete", "",
    "acViewPropertiesForPopUpMenu", "acFileProperties", "acRenameExam"};

// A function-local static is made at its first call, so features registered from static
// initializers in other files find the list ready, whatever order those files start in.
std::vector<TMainFormFeature>& Features() {
    static std::vector<TMainFormFeature> features;
    return features;
}

// Several callers pass a widget's or command's object name as the key, so one name serves as both
// the object name and the key of its localized caption.
QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// Work that ends sooner shows no progress window (a small file's save
// would only flash one).
constexpr int kWorkProgressShowAfterMs = 300;

// A picture page's split as read or stored: no taller than this screen
// leaves room for (one from a taller screen, or a damaged value, would
// leave the picture no area). The page on show fits it exactly.
int StoredSplitWithinScreen(const QWidget* AWindow, int AValue) {
    // Example: with an available height of 900 the most is 600, so a stored 1000 becomes 600 and a
    // stored 10 becomes 30. Without a screen the height is 0, the most is the value itself, and
    // only the lower bound of 30 applies.
    const QScreen* screen = AWindow->screen() ? AWindow->screen() : QGuiApplication::primaryScreen();
    const int height = screen ? screen->availableGeometry().height() : 0;
    const int most = height > 0 ? std::max(30, height * 2 / 3) : AValue;
    return std::clamp(AValue, 30, std::max(30, most));
}

// Gives the dialogs' filter as "<localized title> (*.zel)"; both the open and the save dialog use
// it, and the open dialog adds an all-files entry after it.
QString ZelFilter() {
    return FormatText(QStringLiteral("%s (%s)"), {Text("ZEL_FILES_DIALOG_FILTER_TITLE"), QStringLiteral("*.zel")});
}

// Checks the four exam-tree formats in a fixed order and lists those the clipboard holds; the list
// is empty when it holds none of them. CommandContext asks for it only while the tree has the
// focus.
QStringList ClipboardFormatsPresent() {
    QStringList formats;
    for (const QString& format :
         {ClipboardFormatExam, ClipboardFormatCaseStudyExam, ClipboardFormatQuestionSet, ClipboardFormatQuestion})
        if (ClipboardHasFormat(format))
            formats << format;
    return formats;
}

// The password prompt with the check of the document (which compares in
// constant time): the form never holds the file's password.
class TCheckedPasswordForm final : public TEnterPasswordForm {
public:
    // The check is the document's, handed in through TPrompter::AskPassword; the form only calls
    // it and keeps nothing else of the file.
    TCheckedPasswordForm(QWidget* AOwner, std::function<bool(const QString&)> AIsRight)
        : TEnterPasswordForm(AOwner), FIsRight(std::move(AIsRight)) {}
    // Cancel and other results go straight to the base. On a wrong password the right password is
    // set to the typed text plus U+FFFF, which differs from the typed text in length, so the base
    // comparison cannot match it.
    void done(int AResult) override {
        if (AResult == QDialog::Accepted) {
            const QString typed = txtPassword()->text();
            // The base form accepts when the typed text equals its right
            // password: it gets the typed text only when the check agrees.
            SetRightPassword(FIsRight(typed) ? typed : typed + QChar(0xFFFF));
        }
        TEnterPasswordForm::done(AResult);
    }

private:
    // Called once per accepted attempt with exactly what was typed.
    std::function<bool(const QString&)> FIsRight;
};

// The status bar's progress bar. Qt measures a progress bar by the width of
// a digit, and that measure loads the glyph from the font file again each
// time; the status bar asks for it at each widget added to it and at each
// layout (nine times before the window's first paint). The size is kept
// until something it depends on changes.
class TStatusProgressBar final : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    // The first call always measures, because FHint starts as an invalid QSize. Later calls
    // measure again only when the font, vertical DPI, style object, orientation or text visibility
    // differ from the ones the cached size was taken with.
    QSize sizeHint() const override {
        if (!FHint.isValid() || FHintFont != font() || FHintDpi != logicalDpiY() || FHintStyle != style() ||
            FHintOrientation != orientation() || FHintTextVisible != isTextVisible()) {
            FHint = QProgressBar::sizeHint();
            FHintFont = font();
            FHintDpi = logicalDpiY();
            FHintStyle = style();
            FHintOrientation = orientation();
            FHintTextVisible = isTextVisible();
        }
        return FHint;
    }

private:
    // The last hint and the inputs it was measured with. They are mutable so the const sizeHint
    // can refresh them.
    mutable QSize FHint;
    mutable QFont FHintFont;
    mutable int FHintDpi = 0;
    // Compared only by address, to notice a style swap; the cache never reads through it.
    mutable const QStyle* FHintStyle = nullptr;
    mutable Qt::Orientation FHintOrientation = Qt::Horizontal;
    mutable bool FHintTextVisible = true;
};

// Alt with a letter that no command or label takes reaches the focused text
// box as a key with text, and Qt types the letter there (it reads Alt as
// part of AltGr). An author who misses a hot key gets no stray letter in
// the text. Installed before any page's mnemonic filter, so it sees only
// what those leave.
class TUnboundAltKeyFilter final : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key. Only a key press on a widget that takes text input
    // qualifies, with Alt held, neither Ctrl nor Meta, and a printable first character. The keypad
    // flag is masked out, so Alt with a keypad key is judged like any other Alt key. Example:
    // Alt+Q in a text box with no command on Q gives the text "q" and is dropped.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() != QEvent::KeyPress || !AWatched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (!(modifiers & Qt::AltModifier) || (modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
        return static_cast<QWidget*>(AWatched)->testAttribute(Qt::WA_InputMethodEnabled);
    }
};

// The question of AObject when its stored texts are the newest: the page on
// show keeps its own object's.
TQuestion* QuestionOffPage(TTreeNodeHolder* AObject, const TExamFile& AFile) {
    // Returns null for anything that is not a question, and for the question whose node is the
    // document's current node, because that one's newest texts are still in the page's editors.
    auto* question = dynamic_cast<TQuestion*>(AObject);
    return question && AObject->VirtualNode() != AFile.CurrentNode ? question : nullptr;
}

}  // namespace

// The constructor walks the list once, after the window is built, so a feature must be registered
// before the window is made to be applied to it.
void RegisterMainFormFeature(TMainFormFeature AFeature) { Features().push_back(std::move(AFeature)); }

// ---- the document's questions, as boxes and dialogs ----

class TZELDesignerMainForm::TPrompter final : public TExamFilePrompter {
public:
    // Held in FPrompter, which the window owns; the document keeps a reference to it, so it is
    // made before the document in the constructor.
    explicit TPrompter(TZELDesignerMainForm& AWindow) : FWindow(AWindow) {}

    // Only Yes and No map to their answers. Any other result, closing the box included, is taken
    // as Cancel.
    TPromptAnswer AskSaveChanges(const QString& AFileName) override {
        const int answer = ShowWarningYesNoCancel(&FWindow, FormatText(Text("SAVE_PROMPT"), {AFileName}));
        return answer == IDYES ? TPromptAnswer::paYes : answer == IDNO ? TPromptAnswer::paNo : TPromptAnswer::paCancel;
    }
    // OnAskSaveFileName replaces the dialog entirely when set. The start folder is the current
    // file's folder when the document has an absolute name; otherwise (a new or imported document)
    // it is FSaveDialogFolder, and no folder is set when both are empty.
    QString AskSaveFileName(const QString& ADocumentName) override {
        if (FWindow.OnAskSaveFileName)
            return FWindow.OnAskSaveFileName(ADocumentName);
        QFileDialog dialog(&FWindow);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(ZelFilter());
        dialog.setDefaultSuffix(QStringLiteral("zel"));
        const QString current = FWindow.ExamFile().FileName();
        const QString folder =
            QFileInfo(current).isAbsolute() ? QFileInfo(current).absolutePath() : FWindow.FSaveDialogFolder;
        if (!folder.isEmpty())
            dialog.setDirectory(folder);
        // A document imported from an exam file is named like its source:
        // beside the source that name is the source, and one Enter after
        // the replace prompt would overwrite it. Only the folder is offered.
        bool sourcesName = false;
        // Both paths are compared canonically, so links and "..". Example: document "Exam1",
        // folder /d, source /d/Exam1.zel: the name /d/Exam1.zel resolves to the source, and the
        // name is not preselected. A file that does not exist has an empty canonical path and
        // never matches.
        if (!QFileInfo(current).isAbsolute() && !FWindow.FSaveDialogSource.isEmpty() && !folder.isEmpty()) {
            const QString source = QFileInfo(FWindow.FSaveDialogSource).canonicalFilePath();
            for (const QString& name : {ADocumentName, ADocumentName + QStringLiteral(".zel")})
                sourcesName = sourcesName || (!source.isEmpty() &&
                                              QFileInfo(QDir(folder).filePath(name)).canonicalFilePath() == source);
        }
        if (!sourcesName)
            dialog.selectFile(ADocumentName);
        // A chosen file that exists but cannot be written brings an error and the dialog again,
        // with the author's last choice. Cancel ends the loop and returns an empty name.
        while (dialog.exec() == QDialog::Accepted) {
            const QString chosen = dialog.selectedFiles().value(0);
            // The dialog never hands back a read-only file.
            if (QFileInfo::exists(chosen) && !QFileInfo(chosen).isWritable()) {
                zel::ShowError(&FWindow, Text("ADD_EXAM_ERROR"));
                continue;
            }
            return chosen;
        }
        return QString();
    }
    // The form is accepted only when the document's check agreed with the typed text (see
    // TCheckedPasswordForm::done), so the result is the check's answer or a cancel.
    bool AskPassword(const QString& AFileName, const std::function<bool(const QString&)>& AIsRight) override {
        TCheckedPasswordForm form(&FWindow, AIsRight);
        form.SetFileName(AFileName);
        return form.exec() == QDialog::Accepted;
    }
    void ShowError(const QString& AText) override { zel::ShowError(&FWindow, AText); }
    void ShowWarning(const QString& AText) override { zel::ShowWarning(&FWindow, AText); }
    // Only Yes counts as agreement; No and a closed box both return false.
    bool AskYesNo(const QString& ACaption, const QString& AText) override {
        return ShowWarningYesNoCaption(&FWindow, ACaption, AText) == IDYES;
    }

private:
    // A reference, not an owner: the prompter is a member of the window it refers to.
    TZELDesignerMainForm& FWindow;
};

// ---- construction ----

TZELDesignerMainForm::TZELDesignerMainForm(TSQLiteDatabase* ADatabase, QWidget* AParent)
    : QMainWindow(AParent), FDatabase(ADatabase) {
    // The object names given here and below are the names Action, Menu, Toolbar and findChild look
    // things up by.
    setObjectName(QStringLiteral("ZELDesignerMainForm"));
    setWindowTitle(QStringLiteral("ZEL Designer"));
    setMinimumSize(640, 480);
    setAcceptDrops(true);
    // The filter is parented to the window, so it goes with it. Qt runs application filters in the
    // reverse order of installation, so the filters installed later by the pages see each key
    // first and this one sees only what they pass on.
    qApp->installEventFilter(new TUnboundAltKeyFilter(this));
    // The order matters: the document takes the prompter, the tree operations take the document,
    // the property manager takes the grid and the box prompter, and the text control manager takes
    // the document's style.
    FPrompter = std::make_unique<TPrompter>(*this);
    FBoxPrompter = std::make_unique<TBoxPrompter>(this);
    FExamFile = std::make_unique<TExamFile>(*FPrompter);
    FOperations = std::make_unique<TExamTreeOperations>(*FExamFile);
    FMRUList = std::make_unique<TMRUList>();
    FGrid = std::make_unique<TPropertyGrid>();
    FPropertyManager = std::make_unique<TZELPropertyManager>(*FGrid, FBoxPrompter.get());
    FRVFControlManager = std::make_unique<TZELRVFControlManager>(&FExamFile->Document().Style(), FBoxPrompter.get());

    // Index 0 of the stack is the page panel; SetViewMode adds the print preview widget the first
    // time that mode is chosen.
    FCentral = new QStackedWidget(this);
    FCentral->setObjectName(QStringLiteral("CentralStack"));
    FParentPanel = new QWidget(FCentral);
    FParentPanel->setObjectName(QStringLiteral("ParentPanel"));
    auto* pageLayout = new QVBoxLayout(FParentPanel);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    FCentral->addWidget(FParentPanel);
    setCentralWidget(FCentral);

    // CreateActions comes first because the menus, tool bars and docks look up the commands by
    // name and use the result without a check. CreateMenus makes FTextPopup, which the page
    // collection below links to.
    CreateActions();
    CreateMenus();
    CreateDocks();
    CreateStatusBar();

    // Made after the docks and menus because every link below points at something they created
    // (the grid, the text popup) or that the document owns.
    FFrameCollection = std::make_unique<TDesignerFrameCollection>(FParentPanel);
    // One checker for every page's live spelling.
    FSpellChecker = CreateDesignerSpellChecker();
    FFrameCollection->RVAddictSpellLink = FSpellChecker.get();
    FFrameCollection->MainStyleLink = &FExamFile->Document().Style();
    FFrameCollection->TextEditorPopUpMenuLink = FTextPopup;
    FFrameCollection->PropertyInspectorLink = FGrid.get();
    FFrameCollection->PropertyManagerLink = FPropertyManager.get();
    FFrameCollection->RVFControlManagerLink = FRVFControlManager.get();
    FFrameCollection->SectionCollectionLink = &FExamFile->SectionCollection();
    FFrameCollection->LabCollectionLink = &FExamFile->Document().LabCollection();
    FFrameCollection->PrompterLink = FBoxPrompter.get();
    // Panel 2 is the stretching panel of the status bar; the pages, the property manager and
    // UpdateStatusBar all write the section text there.
    FFrameCollection->MainStatusBarLink = [this](const QString& AText) { StatusPanel(2)->setText(AText); };
    FFrameCollection->OnContentChangedLink = [this](QObject*) { FExamFile->OnFileChangedProc(); };
    FFrameCollection->OnTextEnterLink = [this](QObject* ASender) { FRVFControlManager->OnTextEnter(ASender); };
    // Leaving a page forward moves the focus to the exam tree, backward to the property grid, the
    // two docks on either side of the page in the focus order.
    FFrameCollection->OnFrameLeaveLink = [this](QObject*, bool AForward) {
        if (AForward)
            FExamTreeView->setFocus();
        else
            FInspector->setFocus();
    };
    FFrameCollection->InitializeFrames();

    // CanSaveNow keeps the auto-save from running while the document counts itself busy (an open
    // or save in progress, a file dialog under TBusyScope) or while any modal dialog or popup is
    // open.
    FAutoSaver = std::make_unique<TAutoSaver>(FDatabase);
    FAutoSaver->CanSaveNow = [this] {
        return FExamFile->BusyCount() == 0 && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
    };
    // The save runs through RunCommand, as the menu commands do.
    FAutoSaver->OnSave = [this] { RunCommand(this, [this] { FExamFile->AutoSaveDocument(); }); };
    // WireDocument needs the auto-saver and the tree view made above. LoadSettings needs the
    // commands, the page collection and the inspector, so it comes last of these.
    WireDocument();
    LoadSettings();

    // The first function only decides whether a wheel event at a point is taken over; the second
    // does the scrolling, through RunCommand.
    FWheelRouter = std::make_unique<TWheelRouter>(
        [this](QWidget* AReceiver, const QPoint& AGlobalPos) { return WheelClaim(AReceiver, AGlobalPos); },
        [this](const QPoint& AGlobalPos, int ADelta) {
            RunCommand(this, [&] { RouteMouseWheel(AGlobalPos, ADelta); });
        });
    // Every 150 ms the command states are recomputed, so they follow changes that raise no signal
    // here, such as the clipboard's contents or a selection in an editor.
    auto* idle = new QTimer(this);
    idle->setInterval(150);
    ConnectCommand(idle, &QTimer::timeout, this, [this] { UpdateCommandStates(); });
    idle->start();
    // A key pressed right after a click acts where the focus went, so the
    // commands follow the focus at once rather than on the next tick.
    ConnectCommand(qApp, &QApplication::focusChanged, this, [this] { UpdateCommandStates(); });
    // No document yet: the case-study commands stay out of the menus.
    ShowCommandsForFileType();
    // One full pass now that the tree view exists; until here only the document-level states set
    // in CreateActions were in force.
    UpdateCommandStates();
    // Each registered feature sees the finished window, with its commands, menus and document
    // wired.
    for (const TMainFormFeature& feature : Features())
        feature(*this);
    // The bars' edge lines in one pass, not on worker threads (the program
    // gives the whole application that look before it makes the window).
    if (!qobject_cast<TMainToolbarStyle*>(QApplication::style())) {
        auto* toolbarStyle = new TMainToolbarStyle(QStyleFactory::create(QApplication::style()->name()));
        toolbarStyle->setParent(this);
        for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
            bar->setStyle(toolbarStyle);
    }
}

// The steps run in order: stop the focus and wheel traffic, empty the document while its views
// still exist, cut the document's callbacks into this window, then delete the widgets before the
// owned objects go.
TZELDesignerMainForm::~TZELDesignerMainForm() {
    // Widgets going below move the focus; the commands must not follow it
    // into a window half taken apart.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // No wheel event is routed into a window being taken apart.
    FWheelRouter.reset();
    setUpdatesEnabled(false);
    // An event loop that ended by itself (a logout, a quit from outside)
    // leaves the document open. Its objects report to this window's views
    // as they go (a question updates its section's row on the properties
    // page), so it is emptied while those views are still there. Nothing
    // is asked: there is nobody left to answer.
    try {
        // A document that is neither open nor holding exams is left alone. Any exception is
        // swallowed, because a destructor must not throw.
        if (FExamFile->IsOpened() || FExamFile->ExamCollection().ItemCount() > 0)
            FExamFile->CloseFile();
    } catch (...) {
    }
    // The pages let go of the document before it goes.
    FExamFile->OnCleared = nullptr;
    FExamFile->OnTitleChanged = nullptr;
    FExamFile->OnCurrentNodeForgotten = nullptr;
    FExamFile->OnProgress = nullptr;
    FExamFile->OnBeginBulkChange = nullptr;
    FExamFile->OnEndBulkChange = nullptr;
    // The recent-files callback rebuilds a menu that is deleted below.
    FMRUList->OnChanged = nullptr;
    // The widgets (pages, grid view, tree view) hold links to the objects
    // this window owns: they go first. Nothing is drawn again (above): each
    // widget going would mark its place in the window for a repaint that
    // never comes.
    const QList<QObject*> children = this->children();
    // The list is copied first because each delete removes the child from children(). Member
    // destructors run after this body and the QObject base deletes its children only after the
    // members, so without this loop the widgets would outlive the grid and managers they link to.
    for (QObject* child : children)
        if (child->isWidgetType())
            delete child;
}

TPropertiesFrame* TZELDesignerMainForm::PropertiesFrame() const {
    // The page collection hands out the properties page for pkProperties; the cast relies on that.
    return static_cast<TPropertiesFrame*>(FFrameCollection->Page(TPageKind::pkProperties));
}

TExamFrame* TZELDesignerMainForm::ExamFrame() const {
    // As above, pkExam is the exam page.
    return static_cast<TExamFrame*>(FFrameCollection->Page(TPageKind::pkExam));
}

QAction* TZELDesignerMainForm::Action(const QString& AName) const {
    // Returns null for a name that was never made in CreateActions.
    const auto it = FActions.find(AName);
    return it == FActions.end() ? nullptr : it->second;
}

QMenu* TZELDesignerMainForm::Menu(const QString& AName) const {
    // FMenus holds the menus by object name.
    auto it = FMenus.find(AName);
    // The language menu is made with the View menu's items.
    if (it == FMenus.end() && AName == QLatin1String("mnuChangeLanguage")) {
        // The language menu is created by the View menu's filler, which also puts it into FMenus;
        // filling View first makes the second lookup find it.
        FillMenu(Menu(QStringLiteral("mnuView")));
        it = FMenus.find(AName);
    }
    if (it == FMenus.end())
        return nullptr;
    // Whoever asks for a menu gets its items.
    FillMenu(it->second);
    return it->second;
}

QToolBar* TZELDesignerMainForm::Toolbar(const QString& AName) const {
    const auto it = FToolbars.find(AName);
    return it == FToolbars.end() ? nullptr : it->second;
}

// QList::value returns null for an index outside the seven panels made in CreateStatusBar.
QLabel* TZELDesignerMainForm::StatusPanel(int AIndex) const { return FStatusPanels.value(AIndex); }

// Each command gets its localized caption, shortcut and a tag kept in its data. The edit commands'
// tags are the cases of EditOperation: 1 undo, 7 redo, 2 cut, 3 copy, 4 paste, 5 delete and 6
// select all.
void TZELDesignerMainForm::CreateActions() {
    struct TInfo {
        const char* Name;
        QKeySequence Shortcut;
        int Tag;
    };
    const TInfo infos[] = {
        {"acFileNew", QKeySequence(Qt::CTRL | Qt::Key_N), 0},
        {"acFileNewStandardExam", {}, 0},
        {"acFileNewCaseStudyExam", {}, 0},
        {"acFileOpen", QKeySequence(Qt::CTRL | Qt::Key_O), 0},
        {"acFileImport", {}, 0},
        {"acFileClose", {}, 0},
        {"acFileSave", QKeySequence(Qt::CTRL | Qt::Key_S), 0},
        {"acFileSaveAs", {}, 0},
        {"acDisableAutoSave", {}, 0},
        {"acEnableAutoSave", {}, 0},
        {"acFilePageSetup", {}, 0},
        {"acFilePrintPreview", {}, 0},
        {"acFilePrint", QKeySequence(Qt::CTRL | Qt::Key_P), 0},
        {"acFileProperties", {}, 0},
        {"acFileExit", {}, 0},
        {"acEditUndo", QKeySequence(Qt::CTRL | Qt::Key_Z), 1},
        // Shift+Ctrl+Z is redo's, the key every editor uses for it; Previous
        // Item keeps its menu entry without a key.
        {"acEditRedo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), 7},
        {"acEditCut", QKeySequence(Qt::CTRL | Qt::Key_X), 2},
        {"acEditCopy", QKeySequence(Qt::CTRL | Qt::Key_C), 3},
        {"acEditPaste", QKeySequence(Qt::CTRL | Qt::Key_V), 4},
        {"acEditDelete", QKeySequence(Qt::Key_Delete), 5},
        {"acEditSelectAll", QKeySequence(Qt::CTRL | Qt::Key_A), 6},
        {"acEditFind", QKeySequence(Qt::CTRL | Qt::Key_F), 0},
        {"acEditFindNext", QKeySequence(Qt::Key_F3), 0},
        {"acEditReplace", QKeySequence(Qt::CTRL | Qt::Key_H), 0},
        {"acEditInsertPicture", {}, 0},
        {"acProxySettings", {}, 0},
        // Shift+Del cuts: one action keeps the key.
        {"acEditCutHotKey", QKeySequence(Qt::SHIFT | Qt::Key_Delete), 2},
        {"acViewToolbarsStandard", {}, 0},
        {"acViewToolbarsFormatting", {}, 0},
        {"acViewToolbarsNavigation", {}, 0},
        {"acViewToolbarsLock", {}, 0},
        {"acViewStatusBar", {}, 0},
        {"acViewExamExplorer", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), 0},
        {"acViewPropertiesWindow", QKeySequence(Qt::Key_F4), 0},
        {"acViewPropertiesForPopUpMenu", {}, 0},
        {"acSpellChecking", {}, 0},
        {"acSpellCheckingOptions", {}, 0},
        {"acViewSetDefaultLayout", {}, 0},
        {"acExamNewQuestion", QKeySequence(Qt::CTRL | Qt::Key_Q), 0},
        {"acExamNewExam", {}, 0},
        {"acExamNewTestlet", {}, 2},
        {"acExamNewQuestionSet", {}, 1},
        {"acExamMoveUp", QKeySequence(Qt::CTRL | Qt::Key_Up), 1},
        {"acExamMoveDown", QKeySequence(Qt::CTRL | Qt::Key_Down), 2},
        {"acExamMoveTo", {}, 0},
        {"acExamToPrevItem", {}, 1},
        {"acExamToNextItem", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X), 2},
        {"acExamGoTo", QKeySequence(Qt::CTRL | Qt::Key_G), 0},
        {"acHelpContents", QKeySequence(Qt::Key_F1), 0},
        {"acHelpWhatsThis", QKeySequence(Qt::SHIFT | Qt::Key_F1), 0},
        {"acHelpQuickStart", {}, 0},
        {"acHelpProgramOnTheWeb", {}, 0},
        {"acHelpAbout", {}, 0},
        {"acPropertiesSortByCategory", {}, 0},
        {"acPropertiesSortAlpha", {}, 0},
        {"acRenameExam", QKeySequence(Qt::Key_F2), 0},
    };
    // The store may be absent; then no command gets a hint here.
    TLocalizationStore* store = GlobalLocalizationStore();
    for (const TInfo& info : infos) {
        const QString name = QString::fromLatin1(info.Name);
        // The caption's key is the command's own name.
        auto* action = new QAction(LocalizedText(name), this);
        // The hint the store gives the window when it shows, given now,
        // before buttons and menus take the action and follow each change.
        if (store && store->HasString(name))
            action->setToolTip(TLocalizationStore::MakeHintText(action->text()));
        action->setObjectName(name);
        action->setShortcut(info.Shortcut);
        action->setData(info.Tag);
        // Added to the window so the shortcut works even for a command on no visible menu or bar,
        // such as Shift+Del's cut.
        addAction(action);
        // Each name is entered once; a repeated name would replace the map entry and leave the
        // first action unreachable by name.
        FActions[name] = action;
    }
    // The three tool bar toggles, the status bar toggle, spell checking, the two sort modes and
    // the two auto-save commands are checkable.
    for (const char* name : {"acViewToolbarsStandard", "acViewToolbarsFormatting", "acViewToolbarsNavigation",
                             "acViewToolbarsLock", "acViewStatusBar", "acSpellChecking", "acPropertiesSortByCategory",
                             "acPropertiesSortAlpha", "acDisableAutoSave", "acEnableAutoSave"})
        Action(QString::fromLatin1(name))->setCheckable(true);
    // The tool bars and the status bar start shown. Spell checking starts off here, and
    // LoadSettings sets it from the stored choice.
    for (const char* name :
         {"acViewToolbarsStandard", "acViewToolbarsFormatting", "acViewToolbarsNavigation", "acViewStatusBar"})
        Action(QString::fromLatin1(name))->setChecked(true);
    // Pictures and What's This texts: image number and help number of each
    // command (0: none).
    const struct {
        const char* Name;
        int Image;
        int Help;
    } looks[] = {
        {"acFileNew", 0, 318},          {"acFileNewStandardExam", 0, 0}, {"acFileNewCaseStudyExam", 1, 0},
        {"acFileOpen", 2, 103},         {"acFileSave", 3, 104},          {"acFilePrint", 4, 105},
        {"acFilePrintPreview", 5, 102}, {"acEditCut", 6, 106},           {"acEditCopy", 7, 107},
        {"acEditPaste", 8, 108},        {"acEditUndo", 9, 109},          {"acEditRedo", 10, 110},
        {"acEditDelete", 11, 0},        {"acEditFind", 12, 111},         {"acEditReplace", 13, 112},
        {"acEditInsertPicture", 14, 319}, {"acViewExamExplorer", 15, 320}, {"acViewPropertiesWindow", 16, 321},
        {"acViewPropertiesForPopUpMenu", 16, 0}, {"acFileProperties", 16, 0}, {"acHelpContents", 17, 545},
        {"acExamToPrevItem", 18, 322},  {"acExamToNextItem", 19, 323},   {"acExamGoTo", 20, 324},
        {"acExamMoveUp", 21, 325},      {"acExamMoveDown", 22, 326},     {"acExamNewQuestion", 23, 327},
        {"acExamNewExam", 24, 328},     {"acExamNewTestlet", 25, 0},     {"acExamNewQuestionSet", 26, 0},
        {"acHelpWhatsThis", 27, 0},     {"acHelpProgramOnTheWeb", 28, 0}, {"acPropertiesSortByCategory", 42, 331},
        {"acPropertiesSortAlpha", 43, 332},
    };
    // Names not made above are skipped. The image index is also kept as the property "ImageIndex",
    // which SetCreateType copies to New.
    for (const auto& look : looks) {
        QAction* action = Action(QString::fromLatin1(look.Name));
        if (!action)
            continue;
        action->setIcon(DesignerToolbarIcon(look.Image));
        action->setProperty("ImageIndex", look.Image);
        // A help number above 0 becomes the property "HelpContext" and the What's This text under
        // the key "WHATS_THIS_<number>"; for example acFileOpen reads WHATS_THIS_103.
        if (look.Help > 0) {
            action->setProperty("HelpContext", look.Help);
            action->setWhatsThis(Text(QStringLiteral("WHATS_THIS_%1").arg(look.Help).toLatin1().constData()));
        }
    }
    // Category order is the default; LoadSettings switches to alphabetical when the stored sort
    // type says so.
    Action(QStringLiteral("acPropertiesSortByCategory"))->setChecked(true);
    // The caption is the localized text followed by the product name; AfterLocalization builds it
    // again after a language change.
    Action(QStringLiteral("acHelpAbout"))->setText(Text("acHelpAbout") + QStringLiteral(" ZEL Designer"));
    // Delete and the edit keys work in the tree; text cells keep theirs.
    for (const char* name : {"acEditUndo", "acEditRedo", "acEditCut", "acEditCopy", "acEditPaste", "acEditDelete",
                             "acEditSelectAll", "acEditCutHotKey"})
        Action(QString::fromLatin1(name))->setShortcutContext(Qt::WindowShortcut);
    // The commands are on or off before buttons take them: each change to a
    // command on a bar is passed on to its button. The window's full update
    // once it is built sets them all again; nothing of the tree view, which
    // does not exist yet, is focused or selected until then.
    for (const auto& [name, state] : ComputeCommandStates(DocumentCommandContext()))
        if (QAction* action = Action(name))
            action->setEnabled(state.Enabled);

    // Connects a command's trigger through ConnectCommand. The name must be one made above,
    // because Action's result is passed on without a check.
    auto run = [this](const char* AName, std::function<void()> ACommand) {
        ConnectCommand(Action(QString::fromLatin1(AName)), &QAction::triggered, this, std::move(ACommand));
    };
    // New makes the kind last chosen through its drop-down, standard until one is chosen.
    run("acFileNew", [this] { FExamFile->NewDocument(FCurrentCreateType); });
    // Choosing a kind also makes it the one plain New makes from then on.
    run("acFileNewStandardExam", [this] {
        SetCreateType(vftStandard);
        FExamFile->NewDocument(vftStandard);
    });
    run("acFileNewCaseStudyExam", [this] {
        SetCreateType(vftCaseStudy);
        FExamFile->NewDocument(vftCaseStudy);
    });
    run("acFileOpen", [this] { acFileOpenExecute(); });
    run("acFileImport", [this] { RunImportWizard(*this); });
    run("acFileClose", [this] { FExamFile->QueryCloseDocument(); });
    run("acFileSave", [this] { FExamFile->SaveDocument(); });
    run("acFileSaveAs", [this] { FExamFile->SaveDocumentAs(); });
    // A period of 0 turns the auto-save off.
    run("acDisableAutoSave", [this] { FAutoSaver->SetPeriod(0); });
    // The period is changed and the timer restarted only when the dialog is accepted, so Cancel
    // leaves the auto-save as it was.
    run("acEnableAutoSave", [this] {
        TAutoSaveIntervalForm form(this);
        form.SetPeriod(FAutoSaver->Period());
        if (form.exec() == QDialog::Accepted) {
            FAutoSaver->SetPeriod(form.Period());
            FAutoSaver->StartTimer();
        }
    });
    run("acFileExit", [this] { close(); });
    // All these commands reach EditOperation with their tag; Shift+Del shares tag 2 with Cut.
    for (const char* name : {"acEditUndo", "acEditRedo", "acEditCut", "acEditCopy", "acEditPaste", "acEditDelete",
                             "acEditSelectAll", "acEditCutHotKey"}) {
        QAction* action = Action(QString::fromLatin1(name));
        // The action is captured and its tag read at each trigger.
        run(name, [this, action] { EditOperation(action->data().toInt()); });
    }
    run("acEditFind", [this] { FindDialog(this).Show(); });
    run("acEditFindNext", [this] { FindDialog(this).FindNext(); });
    run("acEditReplace", [this] { ReplaceDialog(this).Show(); });
    run("acProxySettings", [this] { ProxySettingsCommand(this); });
    // Shows the dock when it was closed, then puts the focus into the tree so keys act there at
    // once.
    run("acViewExamExplorer", [this] {
        if (auto* dock = findChild<QDockWidget*>(QStringLiteral("ExamExplorerPanel"))) {
            dock->show();
            FExamTreeView->setFocus();
        }
    });
    // The properties command of the menu bar and the one of the tree's menu do the same thing.
    auto showProperties = [this] {
        if (auto* dock = findChild<QDockWidget*>(QStringLiteral("PropertyPanel"))) {
            dock->show();
            FInspector->setFocus();
        }
    };
    run("acViewPropertiesWindow", showProperties);
    run("acViewPropertiesForPopUpMenu", showProperties);
    // The status bar follows the check mark the toggle has just set.
    run("acViewStatusBar", [this] { statusBar()->setVisible(Action(QStringLiteral("acViewStatusBar"))->isChecked()); });
    run("acViewSetDefaultLayout", [this] { SetDefaultLayout(); });
    // Only an accepted dialog whose options apply makes a new checker. The pages are handed the
    // new one before the move assignment destroys the old one, so no page is left holding the
    // released checker.
    run("acSpellCheckingOptions", [this] {
        TSpellingOptionsForm form(this);
        if (form.exec() == QDialog::Accepted && form.Apply()) {
            std::unique_ptr<THunspellChecker> checker = CreateDesignerSpellChecker();
            FFrameCollection->SetSpellChecker(checker.get());
            FSpellChecker = std::move(checker);
        }
    });
    run("acHelpContents", [this] {
        // F1 asks for no help while What's This is on.
        if (!QWhatsThis::inWhatsThisMode())
            ShowHelpTopic(this, QStringLiteral("html/index.html"));
    });
    run("acHelpQuickStart",
        [this] { ShowHelpTopic(this, QStringLiteral("html/quick_start/tutorial_take_an_exam.html")); });
    run("acHelpWhatsThis", [] { QWhatsThis::enterWhatsThisMode(); });
    run("acHelpProgramOnTheWeb", [this] { OpenUrl(this, DesignerWebAddress); });
    // The choice goes to the pages, is stored under the product key as spell_check_enabled (the
    // value LoadSettings reads back), and the pages refresh their checking.
    run("acSpellChecking", [this] {
        const bool on = Action(QStringLiteral("acSpellChecking"))->isChecked();
        FFrameCollection->SetSpellChecking(on);
        TRegistry registry;
        if (registry.OpenKey(ProductRegistryKey(), true))
            registry.WriteInteger(QStringLiteral("spell_check_enabled"), on ? 1 : 0);
        FFrameCollection->SetFramesSpellChecking();
    });
    run("acExamNewQuestion", [this] { NewQuestionCommand(); });
    // A case-study file gets a case-study exam, any other file a standard one.
    run("acExamNewExam", [this] {
        TZELExam* exam = FExamFile->ExamCollection().AddNewExam(FExamFile->FileType() == vftCaseStudy ? etCaseStudyBased
                                                                                                      : etStandard);
        if (exam && exam->VirtualNode()) {
            // ProcessCreating is on only while the new node is selected; the selection handler
            // passes it as NodeJustCreated.
            FExamFile->ProcessCreating = true;
            SelectNodes({exam->VirtualNode()}, exam->VirtualNode());
            FExamFile->ProcessCreating = false;
        }
    });
    run("acExamNewTestlet", [this] { NewQuestionSet(true); });
    run("acExamNewQuestionSet", [this] { NewQuestionSet(false); });
    // The tree operations take 1 for up and 2 for down.
    run("acExamMoveUp", [this] { FOperations->MoveSelection(1); });
    run("acExamMoveDown", [this] { FOperations->MoveSelection(2); });
    run("acExamMoveTo", [this] { MoveToExecute(); });
    // GoToPrevNext takes 1 for the previous node and anything else for the next.
    run("acExamToPrevItem", [this] { GoToPrevNext(1); });
    run("acExamToNextItem", [this] { GoToPrevNext(2); });
    run("acExamGoTo", [this] { GoToExecute(); });
    // The two sort commands are kept exclusive by hand: each clears the other's mark and sets its
    // own.
    run("acPropertiesSortByCategory", [this] {
        Action(QStringLiteral("acPropertiesSortAlpha"))->setChecked(false);
        Action(QStringLiteral("acPropertiesSortByCategory"))->setChecked(true);
        FPropertyManager->SetInspectorCategoryType(iktCategory);
    });
    run("acPropertiesSortAlpha", [this] {
        Action(QStringLiteral("acPropertiesSortByCategory"))->setChecked(false);
        Action(QStringLiteral("acPropertiesSortAlpha"))->setChecked(true);
        FPropertyManager->SetInspectorCategoryType(iktAlpha);
    });
    // F2 renames only while the tree has the focus and its focused node is an exam; the model's
    // OnRename then checks the new title.
    run("acRenameExam", [this] {
        TTreeNode* node = FocusedNode();
        if (FExamTreeView->hasFocus() && dynamic_cast<TZELExam*>(HolderOfNode(node)))
            FExamTreeView->edit(FExamTreeView->Model()->IndexOf(node));
    });
}

// Each top menu is a TDeferredMenu whose filler adds its items at first use, and each is entered
// in FMenus under its object name.
void TZELDesignerMainForm::CreateMenus() {
    // The menus' items are made when a menu is first opened (or asked for
    // through Menu()); the commands live on the window, so their keys, states
    // and captions do not wait for that.
    auto add = [this](QMenu& AMenu, std::initializer_list<const char*> ANames) {
        // An empty name in the list stands for a separator.
        for (const char* name : ANames) {
            if (*name)
                AMenu.addAction(Action(QString::fromLatin1(name)));
            else
                AMenu.addSeparator();
        }
    };
    // Menus created here sit on the menu bar in the order made.
    auto menu = [this](const char* AName, TDeferredMenu::TFiller AFill) {
        const QString name = QString::fromLatin1(AName);
        auto* result = new TDeferredMenu(LocalizedText(name), menuBar(), std::move(AFill));
        result->setObjectName(name);
        menuBar()->addMenu(result);
        FMenus[name] = result;
        return result;
    };
    // A submenu is parented to its menu but not added to it; the caller adds it where it belongs.
    auto submenu = [](QMenu& AParent, const char* AName, TDeferredMenu::TFiller AFill) {
        auto* result = new TDeferredMenu(Text(AName), &AParent, std::move(AFill));
        result->setObjectName(QString::fromLatin1(AName));
        return result;
    };

    // The filler runs later, when the menu is first opened; by then FNewMenu and FRecentMenu, read
    // through the captured this, have been made below.
    QMenu* file = menu("mnuFile", [this, add, submenu](QMenu& AFile) {
        AFile.addMenu(FNewMenu);
        add(AFile, {"acFileOpen", "acFileImport", "acFileClose", "", "acFileSave", "acFileSaveAs"});
        AFile.addMenu(submenu(AFile, "mnuAutoSave",
                              [add](QMenu& AAuto) { add(AAuto, {"acDisableAutoSave", "acEnableAutoSave"}); }));
        add(AFile, {"", "acFilePageSetup", "acFilePrintPreview", "acFilePrint", "", "acFileProperties", ""});
        AFile.addMenu(FRecentMenu);
        add(AFile, {"", "acFileExit"});
    });
    // New's kinds also drop down from its tool button; the recent files are
    // kept listed as the list changes.
    FNewMenu = submenu(*file, "mnuFileNew",
                       [add](QMenu& ANew) { add(ANew, {"acFileNewStandardExam", "acFileNewCaseStudyExam"}); });
    // The recent-files menu is an ordinary menu: RebuildRecentFilesMenu refills it each time the
    // list changes.
    FRecentMenu = new QMenu(Text("mnuFileMRU"), file);
    FRecentMenu->setObjectName(QStringLiteral("mnuFileMRU"));

    menu("mnuEdit", [add](QMenu& AEdit) {
        add(AEdit, {"acEditUndo", "acEditRedo", "", "acEditCut", "acEditCopy", "acEditPaste", "acEditDelete", "",
                    "acEditSelectAll", "", "acEditFind", "acEditFindNext", "acEditReplace", "", "acEditInsertPicture",
                    "", "acProxySettings"});
    });
    // Filling this menu also creates the language menu and puts it into FMenus, which Menu()
    // relies on.
    menu("mnuView", [this, add, submenu](QMenu& AView) {
        AView.addMenu(submenu(AView, "mnuViewToolbars", [add](QMenu& ABars) {
            add(ABars, {"acViewToolbarsStandard", "acViewToolbarsFormatting", "acViewToolbarsNavigation", "",
                        "acViewToolbarsLock"});
        }));
        add(AView, {"acViewStatusBar", "", "acViewExamExplorer", "acViewPropertiesWindow", ""});
        // The language list is made when this submenu is first opened and again after a language
        // change (BuildLanguageMenu).
        FLanguageMenu = submenu(AView, "mnuChangeLanguage", [this](QMenu&) { FillLanguageMenu(); });
        FMenus[QStringLiteral("mnuChangeLanguage")] = FLanguageMenu;
        AView.addMenu(FLanguageMenu);
        add(AView, {"acSpellChecking", "acSpellCheckingOptions", "", "acViewSetDefaultLayout"});
    });
    menu("mnuExam", [add](QMenu& AExam) {
        add(AExam, {"acExamNewQuestion", "acExamNewExam", "acExamNewTestlet", "acExamNewQuestionSet", "",
                    "acExamMoveUp", "acExamMoveDown", "acExamMoveTo", "", "acExamToPrevItem", "acExamToNextItem",
                    "acExamGoTo"});
    });
    // What's This has its key (Shift+F1) but no menu item.
    menu("mnuHelp", [add](QMenu& AHelp) {
        add(AHelp, {"acHelpContents", "acHelpQuickStart", "", "acHelpProgramOnTheWeb", "", "acHelpAbout"});
    });

    // Adds a window tool bar with the given commands (empty names become separators) and enters it
    // in FToolbars.
    auto toolbar = [this](const char* AName, std::initializer_list<const char*> AActions) {
        const QString name = QString::fromLatin1(AName);
        QToolBar* bar = addToolBar(LocalizedText(name));
        bar->setObjectName(name);
        for (const char* action : AActions)
            *action ? (void)bar->addAction(Action(QString::fromLatin1(action))) : (void)bar->addSeparator();
        FToolbars[name] = bar;
        return bar;
    };
    // The Standard bar comes first; its New button gets a drop-down below.
    toolbar("StandardToolbar", {"acFileNew", "acFileOpen", "acFileSave", "", "acFilePrint", "acFilePrintPreview", "",
                                "acEditCut", "acEditCopy", "acEditPaste", "", "acEditUndo", "acEditRedo", "",
                                "acEditFind", "acEditReplace", "", "acEditInsertPicture", "", "acViewExamExplorer",
                                "acViewPropertiesWindow", "", "acHelpContents"});
    // New drops down its two kinds.
    if (auto* button = qobject_cast<QToolButton*>(
            Toolbar(QStringLiteral("StandardToolbar"))->widgetForAction(Action(QStringLiteral("acFileNew"))))) {
        button->setObjectName(QStringLiteral("tbStandardFileNew"));
        button->setMenu(FNewMenu);
        // The button's main part runs New with the current kind; its arrow opens the menu of both
        // kinds.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // The Navigation bar shares the first row with the Standard bar.
    toolbar("NavigationToolbar", {"acExamToPrevItem", "acExamToNextItem", "", "acExamGoTo"});
    // The break puts the Formatting bar on a row of its own.
    addToolBarBreak();
    toolbar("FormattingToolbar", {});
    const std::pair<const char*, const char*> toggles[] = {{"acViewToolbarsStandard", "StandardToolbar"},
                                                           {"acViewToolbarsFormatting", "FormattingToolbar"},
                                                           {"acViewToolbarsNavigation", "NavigationToolbar"}};
    // Each View toggle shows or hides its bar, and the bar's own visibility reports back to the
    // toggle.
    for (const auto& [actionName, barName] : toggles) {
        QToolBar* bar = Toolbar(QString::fromLatin1(barName));
        QAction* action = Action(QString::fromLatin1(actionName));
        connect(action, &QAction::toggled, bar, &QToolBar::setVisible);
        // The mark follows only while the window is shown and the signal agrees with the bar's own
        // hidden flag, so hiding or minimising the whole window does not clear the toggles.
        connect(bar, &QToolBar::visibilityChanged, action, [this, action, bar](bool AVisible) {
            if (!isHidden() && !bar->isHidden() == AVisible)
                action->setChecked(AVisible);
        });
    }
    // Locking covers every bar in FToolbars, the two dock bars added in CreateDocks included.
    ConnectCommand(Action(QStringLiteral("acViewToolbarsLock")), &QAction::toggled, this, [this](bool ALocked) {
        for (auto& [name, bar] : FToolbars)
            bar->setMovable(!ALocked);
    });

    // The text editors' context menu; the pages get it through TextEditorPopUpMenuLink.
    FTextPopup = new TDeferredMenu(QString(), this, [add](QMenu& APopup) {
        add(APopup, {"acEditUndo", "", "acEditCut", "acEditCopy", "acEditPaste", "", "acEditSelectAll", "",
                     "acEditInsertPicture"});
    });
    FTextPopup->setObjectName(QStringLiteral("TextEditorPopUpMenu"));
}

// Two left docks: the exam tree with its small bar, then the property grid over a comment panel
// that names and describes the current property.
void TZELDesignerMainForm::CreateDocks() {
    auto* explorer = new QDockWidget(Text("ExamExplorerPanel"), this);
    explorer->setObjectName(QStringLiteral("ExamExplorerPanel"));
    auto* explorerBody = new QWidget(explorer);
    auto* explorerLayout = new QVBoxLayout(explorerBody);
    explorerLayout->setContentsMargins(0, 0, 0, 0);
    explorerLayout->setSpacing(0);
    auto* explorerBar = new QToolBar(explorerBody);
    explorerBar->setObjectName(QStringLiteral("ExamExplorerToolbar"));
    for (const char* name : {"acExamNewExam", "acExamNewQuestion", "", "acExamMoveUp", "acExamMoveDown"})
        *name ? (void)explorerBar->addAction(Action(QString::fromLatin1(name))) : (void)explorerBar->addSeparator();
    // Registered with the window's bars so the lock command covers it.
    FToolbars[QStringLiteral("ExamExplorerToolbar")] = explorerBar;
    explorerLayout->addWidget(explorerBar);
    // The view shows the document's own tree; FTreeModel is kept for IndexOf and for detaching the
    // tree during bulk changes.
    FExamTreeView = new TExamTreeView(FExamFile->ExamTree(), explorerBody);
    FExamTreeView->OperationsLink = FOperations.get();
    FTreeModel = FExamTreeView->Model();
    explorerLayout->addWidget(FExamTreeView, 1);
    explorer->setWidget(explorerBody);
    // FitPanelsToPropertyNames may widen both docks past this once the window is shown.
    explorer->setMinimumWidth(241);
    addDockWidget(Qt::LeftDockWidgetArea, explorer);

    auto* properties = new QDockWidget(Text("PropertyPanel"), this);
    properties->setObjectName(QStringLiteral("PropertyPanel"));
    auto* propertiesBody = new QWidget(properties);
    auto* propertiesLayout = new QVBoxLayout(propertiesBody);
    propertiesLayout->setContentsMargins(0, 0, 0, 0);
    propertiesLayout->setSpacing(0);
    auto* propertiesBar = new QToolBar(propertiesBody);
    propertiesBar->setObjectName(QStringLiteral("PropertiesToolbar"));
    propertiesBar->addAction(Action(QStringLiteral("acPropertiesSortByCategory")));
    propertiesBar->addAction(Action(QStringLiteral("acPropertiesSortAlpha")));
    FToolbars[QStringLiteral("PropertiesToolbar")] = propertiesBar;
    propertiesLayout->addWidget(propertiesBar);
    // The grid sits over the comment panel; neither can collapse to nothing, and
    // ApplyCommentHeight keeps both above their minimums.
    auto* split = new QSplitter(Qt::Vertical, propertiesBody);
    split->setObjectName(QStringLiteral("splProperties"));
    split->setChildrenCollapsible(false);
    FPropertiesSplitter = split;
    FInspector = new TPropertyInspector(split);
    FInspector->setObjectName(QStringLiteral("PropertyInspector"));
    FInspector->SetGrid(FGrid.get());
    auto* comment = new QWidget(split);
    comment->setObjectName(QStringLiteral("pnlComment"));
    auto* commentLayout = new QVBoxLayout(comment);
    commentLayout->setContentsMargins(3, 2, 2, 2);
    FPropertyName = new QLabel(comment);
    FPropertyName->setObjectName(QStringLiteral("lblPropertyName"));
    // Bold from its first name on (below): the empty label measures as tall
    // in either weight, and measuring it in bold loaded the bold face at
    // start for nothing.
    FPropertyNameFont = FPropertyName->font();
    FPropertyNameFont.setBold(true);
    FPropertyDesc = new QLabel(comment);
    FPropertyDesc->setObjectName(QStringLiteral("lblPropertyDesc"));
    FPropertyDesc->setWordWrap(true);
    FPropertyDesc->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    commentLayout->addWidget(FPropertyName);
    commentLayout->addWidget(FPropertyDesc, 1);
    // The stored heights are clamped to these, not to the labels' own.
    FInspector->setMinimumHeight(33);
    comment->setMinimumHeight(30);
    split->addWidget(FInspector);
    split->addWidget(comment);
    // Stretch goes to the grid: a taller dock makes the grid taller and leaves the comment height
    // as it was.
    split->setStretchFactor(0, 1);
    // Starting sizes only; a stored comment height is applied once the window has been shown.
    split->setSizes({300, 60});
    propertiesLayout->addWidget(split, 1);
    properties->setWidget(propertiesBody);
    properties->setMinimumWidth(241);
    addDockWidget(Qt::LeftDockWidgetArea, properties);
    // The name label turns bold the first time a property name is shown and stays bold from then
    // on.
    FPropertyManager->OnLabelsChanged = [this] {
        const QString name = FPropertyManager->PropertyName();
        if (!FPropertyNameBold && !name.isEmpty()) {
            FPropertyNameBold = true;
            FPropertyName->setFont(FPropertyNameFont);
        }
        FPropertyName->setText(name);
        FPropertyDesc->setText(FPropertyManager->PropertyDesc());
    };
    // A change made in the grid marks the document changed.
    FPropertyManager->OnContentChanged = [this] { FExamFile->OnFileChangedProc(); };
    FPropertyManager->OnStatusSection = [this](const QString& AText) { StatusPanel(2)->setText(AText); };
    FPropertyManager->SectionCollection = &FExamFile->SectionCollection();
    // Gives the objects of all selected nodes; nodes with no object are skipped, so the list may
    // be shorter than the selection.
    FPropertyManager->SelectedObjects = [this] {
        std::vector<TTreeNodeHolder*> objects;
        for (TTreeNode* node : FExamFile->ExamTree().SelectedNodes())
            if (TTreeNodeHolder* holder = HolderOfNode(node))
                objects.push_back(holder);
        return objects;
    };
    // The question on show: its page takes the changes made to it.
    FPropertyManager->FocusedObject = [this] { return HolderOfNode(FExamFile->CurrentNode); };

    // The tree's menu is made at its first right-click.
    FExamTreePopup = new TDeferredMenu(QString(), this, [this](QMenu& APopup) {
        QMenu* types = APopup.addMenu(Text("QuestionTypeGroupBox"));
        types->setObjectName(QStringLiteral("QuestionTypeGroupBox"));
        // Kept so the right-click handler can check the question's type and put the submenu back
        // after it clears the menu.
        FQuestionTypesMenu = types;
        const char* typeNames[] = {"SingleSelectRadioButton",         "MultipleSelectRadioButton",
                                   "SingleSelectWithCaseRadioButton", "MultipleSelectWithCaseStudy",
                                   "FillInTheBlankRadioButton",       "SelectAndPlaceRadioButton",
                                   "PointAndShootRadioButton",        "HotAreaRadioButton",
                                   "CreateTreeRadioButton",           "BuildListAndReorderRadioButton",
                                   "DropAndConnectRadioButton"};
        TLocalizationStore* store = GlobalLocalizationStore();
        // The count matches typeNames' eleven entries.
        for (int tag = 0; tag < 11; ++tag) {
            QAction* item = types->addAction(Text(typeNames[tag]));
            item->setObjectName(QString::fromLatin1(typeNames[tag]));
            // The hint the store gave the items when they were made with
            // the window.
            if (store && store->HasString(item->objectName()))
                item->setToolTip(TLocalizationStore::MakeHintText(item->text()));
            item->setCheckable(true);
            item->setData(tag);
            ConnectCommand(item, &QAction::triggered, this, [this, tag] { ChangeQuestionType(tag); });
        }
        APopup.addSeparator();
        for (const char* name : kExamTreePopupCommands) {
            if (*name)
                APopup.addAction(Action(QString::fromLatin1(name)));
            else
                APopup.addSeparator();
        }
    });
    FExamTreePopup->setObjectName(QStringLiteral("ExamExplorerPopUpMenu"));
    // At each right-click the menu is filled once (so the types submenu exists), rebuilt for the
    // first selected node, and shown at the click.
    connect(FExamTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        FExamTreePopup->Fill();
        QMenu* types = FQuestionTypesMenu;
        TTreeNode* first = nullptr;
        const auto selection = FExamFile->ExamTree().SelectedNodes();
        if (!selection.empty())
            first = selection.front();
        // With no selection the holder is null, and only the properties entry of the list below is
        // shown.
        TTreeNodeHolder* holder = HolderOfNode(first);
        const TFocusedKind kind = FocusedKindOf(holder);
        const bool question = kind == TFocusedKind::fkQuestion;
        const bool set = kind == TFocusedKind::fkQuestionSet || kind == TFocusedKind::fkTestlet;
        const bool exam = kind == TFocusedKind::fkExam || kind == TFocusedKind::fkCaseStudyExam;
        const bool caseStudy = FExamFile->FileType() == vftCaseStudy;
        const bool single = selection.size() == 1;
        // Checks the item for the question's type; any other node leaves the types unchanged, and
        // the submenu is not shown for it.
        if (auto* q = dynamic_cast<TQuestion*>(holder)) {
            const bool withCase = dynamic_cast<TMultipleChoiceQuestion*>(q) &&
                                  static_cast<TMultipleChoiceQuestion*>(q)->HasCaseStudy;
            // Indexed by QuestionKindType; -1 and types above 9 check no item. Example: type 4
            // gives tag 8, the CreateTreeRadioButton item; type 1 with a case study gives 1 + 2 =
            // 3, the MultipleSelectWithCaseStudy item.
            const int typeTags[] = {0, 1, 5, 6, 8, 9, -1, 10, 4, 7};
            const int type = q->QuestionKindType();
            int checkedTag = type <= 9 ? typeTags[type] : -1;
            if (type <= 1 && withCase)
                checkedTag += 2;
            for (QAction* item : types->actions())
                item->setChecked(item->data().toInt() == checkedTag);
        }
        // Each non-empty name in kExamTreePopupCommands must have an entry here, because at()
        // below throws for a missing one. New question shows for a single set in a case-study
        // file, or a single exam in any other.
        const std::map<std::string, bool> shown = {
            {"acRenameExam", exam},
            {"acExamNewExam", kind == TFocusedKind::fkCollection},
            {"acFileProperties", kind == TFocusedKind::fkCollection},
            {"acExamMoveUp", exam || set || question},
            {"acExamMoveDown", exam || set || question},
            {"acEditCut", exam || set || question},
            {"acEditCopy", exam || set || question},
            {"acEditPaste", exam || set || question},
            {"acEditDelete", exam || set || question},
            {"acExamMoveTo", question || set},
            {"acViewPropertiesForPopUpMenu", question || set || !holder},
            {"acExamNewQuestion", single && (caseStudy ? set : kind == TFocusedKind::fkExam)},
            {"acExamNewTestlet", caseStudy && single && exam},
            {"acExamNewQuestionSet", caseStudy && single && exam},
        };
        // The menu lists only what applies to the node. The commands stay
        // as they are: the tool bars and the menu bar share them, and would
        // lose their buttons while the menu is open.
        FExamTreePopup->clear();
        // Only a question gets the types submenu, through its menu action.
        if (question)
            FExamTreePopup->addAction(types->menuAction());
        FExamTreePopup->addSeparator();
        for (const char* name : kExamTreePopupCommands) {
            if (!*name)
                FExamTreePopup->addSeparator();
            else if (shown.at(name))
                FExamTreePopup->addAction(Action(QString::fromLatin1(name)));
        }
        // The states are computed for the node just right-clicked before the menu opens, not at
        // the next timer tick.
        UpdateCommandStates();
        FExamTreePopup->exec(FExamTreeView->viewport()->mapToGlobal(APos));
    });
    connect(FExamTreeView, &TExamTreeView::NodeSelectionChanged, this,
            [this](TTreeNode* ANode) { RunCommand(this, [&] { OnExamTreeSelectionChange(ANode); }); });
    // Only exam nodes can be renamed, and a title of only spaces is refused, which keeps the edit
    // open. The document is marked changed only when the title really differs.
    FExamTreeView->Model()->OnRename = [this](TTreeNode* ANode, const QString& AText) {
        auto* exam = dynamic_cast<TZELExam*>(HolderOfNode(ANode));
        if (!exam || AText.trimmed().isEmpty())
            return false;
        ANode->SetText(AText);
        if (exam->ExamTitle != AText) {
            exam->ExamTitle = AText;
            FExamFile->OnFileChangedProc();
        }
        return true;
    };
}

// Seven panels: 0 and 1 at the left with fixed minimum widths, 2 stretching, 3 replaced by the
// progress bar, and 4 to 6 permanent at the right. A width of 0 sets no minimum.
void TZELDesignerMainForm::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBarMain"));
    const int widths[] = {180, 200, 0, 70, 32, 32, 20};
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (widths[i] > 0)
            label->setMinimumWidth(widths[i]);
        FStatusPanels << label;
        // Panel 3 stays hidden in FStatusPanels so the later indices keep their places; the
        // progress bar takes its spot.
        if (i == 3) {
            FProgressBar = new TStatusProgressBar(bar);
            FProgressBar->setObjectName(QStringLiteral("StatusBarProgress"));
            FProgressBar->setRange(0, 100);
            FProgressBar->setValue(0);
            FProgressBar->setMaximumWidth(70);
            FProgressBar->setTextVisible(false);
            // Permanent widgets sit at the right end of the status bar in the order added.
            bar->addPermanentWidget(FProgressBar);
            label->hide();
            continue;
        }
        if (i <= 2)
            bar->addWidget(label, i == 2 ? 1 : 0);
        else
            bar->addPermanentWidget(label);
    }
    // The lock panels keep their captions: enabled means the key is on, disabled (greyed) means
    // off or unknown.
    FStatusPanels[4]->setText(QStringLiteral("CAP"));
    FStatusPanels[5]->setText(QStringLiteral("NUM"));
    UpdateLockKeyPanels();
    // The lock keys may change in any window, this program's or not; where
    // their state can be read at all, the panels look at it now and then.
    if (ReadLockKeys()) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("LockKeyTimer"));
        timer->setInterval(250);
        connect(timer, &QTimer::timeout, this, [this] { UpdateLockKeyPanels(); });
        timer->start();
    }
}

void TZELDesignerMainForm::UpdateLockKeyPanels() {
    // Grey where the platform does not tell.
    const std::optional<TLockKeys> keys = ReadLockKeys();
    FStatusPanels[4]->setEnabled(keys && keys->CapsLock);
    FStatusPanels[5]->setEnabled(keys && keys->NumLock);
}

// Every link from the document and the tree operations to this window is set here; the destructor
// clears those it must before the widgets go.
void TZELDesignerMainForm::WireDocument() {
    TExamFile& file = *FExamFile;
    file.MRUListLink = FMRUList.get();
    file.AutoSaverLink = FAutoSaver.get();
    file.OnFileNamed = [this](const QString& AFileName) { StoreOpenFolder(AFileName); };
    file.OnTitleChanged = [this](const QString& ATitle) {
        setWindowTitle(ATitle);
        UpdateCommandStates();
    };
    // The document asks for the page's edits to be stored into the current object before it saves
    // or closes.
    file.OnSaveCurrentItem = [this] { SaveCurrentItem(); };
    // The file's header is stored from the properties page.
    file.OnSaveHeader = [this] {
        PropertiesFrame()->SaveProperties(FExamFile->FileProperties());
        PropertiesFrame()->SaveDescription();
    };
    // When a header is read, the properties page is pointed at the new description, then loads
    // properties, description and labs.
    file.OnHeaderLoaded = [this] {
        PropertiesFrame()->DescriptionLink = &FExamFile->Document().Description();
        PropertiesFrame()->LoadProperties(FExamFile->FileProperties());
        PropertiesFrame()->LoadDescription();
        PropertiesFrame()->RefreshLabs();
    };
    // The grid is emptied and the text control let go before the page is hidden and reset, so no
    // editor still points into the objects being cleared.
    file.OnCleared = [this] {
        FPropertyManager->ClearInspector();
        FRVFControlManager->DisconnectTextControl();
        for (int i = 0; i < 3; ++i)
            StatusPanel(i)->clear();
        FFrameCollection->SetVisibleDesignFrame(nullptr);
        FFrameCollection->ToInitialState();
        ShowCommandsForFileType();
        // A properties page made later shows the labs when a header loads.
        if (auto* properties = static_cast<TPropertiesFrame*>(FFrameCollection->MadePage(TPageKind::pkProperties)))
            properties->RefreshLabs();
    };
    // An iterative depth-first walk: a node not marked expanded stops the walk there, and only
    // children that have children are visited further.
    file.OnShown = [this] {
        ShowCommandsForFileType();
        if (TTreeNode* root = FExamFile->ExamTree().FirstTop()) {
            // The view opens what the document marked expanded: the whole
            // tree of a new file, the root of an opened one.
            std::vector<TTreeNode*> open{root};
            while (!open.empty()) {
                TTreeNode* node = open.back();
                open.pop_back();
                if (!node->Expanded())
                    continue;
                FExamTreeView->expand(FTreeModel->IndexOf(node));
                for (int i = 0; i < node->ChildCount(); ++i)
                    if (node->Child(i)->ChildCount() > 0)
                        open.push_back(node->Child(i));
            }
            // The root is selected, which shows its page through the selection handler.
            SelectNodes({root}, root);
        }
        FExamTreeView->setFocus();
        FFrameCollection->SetFramesSpellChecking();
    };
    // The new question goes through the multiple-choice page (load, save, clear) so it carries
    // that page's default content.
    file.OnPrepareNewQuestion = [this](TQuestion* AQuestion) {
        TDesignFrame* page = FFrameCollection->Page(TPageKind::pkMultipleChoice);
        page->LoadObject(AQuestion);
        page->SaveObject(AQuestion);
        page->Clear();
    };
    file.OnForgetUndo = [this] { FOperations->ForgetUndo(); };
    // A whole file is shown by one reset of the view, not node by node.
    file.OnBeginBulkChange = [this] { FTreeModel->SetTree(nullptr); };
    file.OnEndBulkChange = [this] { FTreeModel->SetTree(&FExamFile->ExamTree()); };
    // The position feeds both the status bar's progress bar and, during a save, the save's own
    // progress window.
    file.OnProgress = [this](int APosition) {
        FProgressBar->setValue(APosition);
        if (FSaveProgress)
            FSaveProgress->Step(APosition);
    };
    // One progress window for each save, which shows only when the work outlasts
    // kWorkProgressShowAfterMs; OnSaveEnded destroys it.
    file.OnSaveStarted = [this](const QString& AFileName) {
        FSaveProgress = std::make_unique<TWorkProgressForm>(
            this, QStringLiteral("SaveProgressForm"),
            FormatText(Text("SAVE_PROGRESS_COMMENT"), {ExtractFileTitle(AFileName)}), false, kWorkProgressShowAfterMs);
    };
    file.OnSaveEnded = [this] { FSaveProgress.reset(); };
    // Called when the document drops its current node; the visible page lets go of that object's
    // content.
    file.OnCurrentNodeForgotten = [this] {
        if (TDesignFrame* page = FFrameCollection->VisibleDesignFrame())
            page->Clear();
    };
    FMRUList->OnChanged = [this] { RebuildRecentFilesMenu(); };
    // The tree operations read the focus and select through the window, so their changes pass
    // through the same selection path as the author's clicks.
    FOperations->FocusedNode = [this] { return FocusedNode(); };
    FOperations->OnSelectNodes = [this](const std::vector<TTreeNode*>& ANodes, TTreeNode* AFocus) {
        SelectNodes(ANodes, AFocus);
    };
    // After an operation changes the focused node, the visible page redraws its preview and the
    // status bar is refreshed.
    FOperations->OnRefreshFocused = [this] {
        TTreeNode* node = FocusedNode();
        if (TDesignFrame* page = FFrameCollection->VisibleDesignFrame(); page && node)
            page->UpdatePreview();
        UpdateStatusBar(node);
    };
    // A node that goes takes the page's hold and the undo slots along.
    FExamTreeView->OnNodesAboutToBeRemoved = [this](TTreeNode* ANode) {
        // The document drops its current node if it is this one, and the operations forget it
        // before the node goes.
        FExamFile->ForgetCurrentNode(ANode);
        FOperations->NodeAboutToBeRemoved(ANode);
    };
    // Pages are made when first needed; only the exam page needs wiring into the window.
    FFrameCollection->OnPageMade = [this](TPageKind AKind, TDesignFrame*) {
        if (AKind == TPageKind::pkExam)
            WireExamFrame();
    };
}

// The exam page's commands reach the window; it is wired when it is made.
void TZELDesignerMainForm::WireExamFrame() {
    // ExamFrame() must give the page already made, which holds when this runs from OnPageMade.
    TExamFrame* examFrame = ExamFrame();
    examFrame->OperationsLink = FOperations.get();
    // The page's button follows the command's enabled state, so it does nothing where the menu
    // command would be disabled.
    examFrame->OnAddQuestionLink = [this](QObject*) {
        if (Action(QStringLiteral("acExamNewQuestion"))->isEnabled())
            NewQuestionCommand();
    };
    examFrame->OnAddTestletLink = [this](QObject*) { NewQuestionSet(true); };
    examFrame->OnAddQuestionSetLink = [this](QObject*) { NewQuestionSet(false); };
    examFrame->OnShowPropertiesLink = [this](QObject*) { Action(QStringLiteral("acViewPropertiesWindow"))->trigger(); };
    examFrame->OnSelectInExamTreeLink = [this](TTreeNode* ANode, bool AFocusTree) {
        if (AFocusTree)
            FExamTreeView->setFocus();
        SelectNodes({ANode}, ANode);
    };
    // Opens the move dialog preset to the loaded object: for a question set, its exam and its own
    // index; for anything else, the object's own index as the exam. Returns null on Cancel.
    examFrame->OnChooseNewParentLink = [this](TTreeNodeHolder* ALoaded) -> TTreeNodeHolder* {
        TMoveToForm form(this);
        form.Initialize(FExamFile->ExamTree());
        const bool sets = dynamic_cast<TZELQuestionSet*>(ALoaded) != nullptr;
        form.SetQuestionSetComboEnabled(sets);
        if (sets && ALoaded->Parent()) {
            form.SetCurrentExamIndex(ALoaded->Parent()->Index());
            form.SetCurrentQuestionSetIndex(ALoaded->Index());
        } else if (ALoaded) {
            form.SetCurrentExamIndex(ALoaded->Index());
        }
        return form.exec() == QDialog::Accepted ? form.TargetObject() : nullptr;
    };
}

// ---- selection protocol ----

TTreeNode* TZELDesignerMainForm::FocusedNode() const { return FExamTreeView->FocusedNode(); }

// Nothing to store without a current object. The page's tab and preview-answer visibility are
// remembered for the next page opened, and the node's icon follows the object's state after the
// save.
void TZELDesignerMainForm::SaveCurrentItem() {
    TTreeNode* node = FExamFile->CurrentNode;
    TTreeNodeHolder* object = HolderOfNode(node);
    if (!object)
        return;
    TDesignFrame* page = FFrameCollection->GetFrameForObject(object);
    FCurrentDesignerTab = page->CurrentTab();
    FPreviewAnswerIsVisible = page->GetPreviewAnswerIsVisible();
    page->SaveObject(object);
    node->SetImageIndex(object->ImageIndex());
    node->SetSelectedIndex(object->ImageIndex());
}

// Returns at once while the document stops selection changes or while one is already being
// handled; the guard is cleared on every exit, exceptions included.
void TZELDesignerMainForm::OnExamTreeSelectionChange(TTreeNode* ANode) {
    TExamFile& file = *FExamFile;
    if (file.StopTreeSelectionChange || FInSelectionChange)
        return;
    FInSelectionChange = true;
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FInSelectionChange};
    // The count is read from the document's tree, not the view.
    const int selected = file.ExamTree().SelectedCount();
    // The same node again is nothing new only while it is shown alone: a
    // selection that shrank back to it must take the grid back from the rows
    // shared by the old selection. The status bar follows in any case (a
    // delete reports the next node while the deleted one is still counted).
    const bool shownAlready = ANode == file.CurrentNode && selected <= 1 && !FPropertyManager->IsActive() &&
                              FFrameCollection->VisibleDesignFrame();
    // During a move the page stays as it is and only the current node and status bar follow.
    if (!file.ProcessMoving && !shownAlready) {
        TTreeNodeHolder* oldObject = HolderOfNode(file.CurrentNode);
        TTreeNodeHolder* newObject = HolderOfNode(ANode);
        TPageSelectionChange change;
        change.OldObject = oldObject;
        // The old page's tab and preview state are remembered before any page changes, for the new
        // page to open the same way.
        change.OldPage = oldObject ? FFrameCollection->GetFrameForObject(oldObject) : nullptr;
        if (change.OldPage) {
            FCurrentDesignerTab = change.OldPage->CurrentTab();
            FPreviewAnswerIsVisible = change.OldPage->GetPreviewAnswerIsVisible();
        }
        // The new page is known before the old one saves: an object of a
        // kind without a page leaves everything as it was.
        TDesignFrame* newPage = newObject ? FFrameCollection->GetFrameForObject(newObject) : nullptr;
        change.NewObject = newObject;
        change.NewPage = newPage;
        change.NodeJustCreated = file.ProcessCreating;
        change.LastTab = FCurrentDesignerTab;
        change.PreviewAnswerIsVisible = FPreviewAnswerIsVisible;
        // At least 1, so a change with an empty selection is handled as one object.
        change.SelectedCount = std::max(selected, 1);
        change.SpellChecking = FFrameCollection->SpellChecking();
        change.ShowPage = [this](TDesignFrame* APage) { FFrameCollection->SetVisibleDesignFrame(APage); };
        // The grid's list rows of the focused question go through its page.
        FPropertyManager->PageSetters = dynamic_cast<TPropertyPageSetters*>(newPage);
        // Painting of the page panel is paused during the swap; if the swap throws, painting comes
        // back before the exception goes on.
        FParentPanel->setUpdatesEnabled(false);
        try {
            ChangeSelectedPage(change, FPropertyManager.get(), FRVFControlManager.get());
        } catch (...) {
            FParentPanel->setUpdatesEnabled(true);
            throw;
        }
        FParentPanel->setUpdatesEnabled(true);
        // A question's node icon is refreshed after its page has loaded it.
        if (auto* question = dynamic_cast<TQuestion*>(newObject)) {
            ANode->SetImageIndex(question->ImageIndex());
            ANode->SetSelectedIndex(question->ImageIndex());
        }
        FInspector->Refresh();
    }
    // The current node is updated even when no page changed (a move, or the same node shown
    // again).
    file.CurrentNode = ANode;
    UpdateStatusBar(ANode);
}

void TZELDesignerMainForm::SelectNodes(const std::vector<TTreeNode*>& ANodes, TTreeNode* AFocus) {
    FExamTreeView->SelectNodes(ANodes, AFocus);
}

void TZELDesignerMainForm::UpdateStatusBar(TTreeNode* ANode) {
    // The document gives the three texts for the node: position, question type and section.
    const TStatusTexts texts = FExamFile->StatusTexts(ANode);
    StatusPanel(0)->setText(texts.Position);
    StatusPanel(1)->setText(texts.QuestionType);
    StatusPanel(2)->setText(texts.Section);
}

void TZELDesignerMainForm::ShowCommandsForFileType() {
    // The testlet and question set commands show only for an open case-study file; closing a file
    // hides them.
    const bool caseStudy = FExamFile->IsOpened() && FExamFile->FileType() == vftCaseStudy;
    Action(QStringLiteral("acExamNewTestlet"))->setVisible(caseStudy);
    Action(QStringLiteral("acExamNewQuestionSet"))->setVisible(caseStudy);
}

// ---- command states ----

TCommandContext TZELDesignerMainForm::DocumentCommandContext() const {
    TCommandContext c;
    c.DesignView = FViewMode == vmDesign;
    c.DocumentOpen = FExamFile->IsOpened();
    c.CaseStudyFile = FExamFile->FileType() == vftCaseStudy;
    c.TextMode = FRVFControlManager->EditInProgress();
    c.RichTextMode = FRVFControlManager->EditInRichTextMode();
    c.HasUndoQuestion = FOperations->CanUndo();
    c.HasRedoQuestion = FOperations->CanRedo();
    return c;
}

// Adds the focus, selection, editor and clipboard facts to the document's; the timer, focus
// changes and the tree menu all use it.
TCommandContext TZELDesignerMainForm::CommandContext() const {
    TCommandContext c = DocumentCommandContext();
    if (c.TextMode) {
        // Some platforms make an open menu the focus window: its commands
        // are still the cell's, where the keys return.
        QWidget* focus = QApplication::focusWidget();
        if (QApplication::activePopupWidget() || qobject_cast<QMenu*>(QApplication::activeWindow()))
            focus = FRVFControlManager->EditorControl();
        // The editor facts come only from a text edit; a focus anywhere else leaves them at the
        // context's defaults.
        if (auto* edit = qobject_cast<QTextEdit*>(focus)) {
            c.EditorHasSelection = edit->textCursor().hasSelection();
            c.EditorCanPaste = edit->canPaste();
            // A page's cells share one history.
            auto* cell = qobject_cast<TZELdit*>(edit);
            c.EditorCanUndo = cell ? cell->CanUndo() : edit->document()->isUndoAvailable();
            c.EditorCanRedo = cell ? cell->CanRedo() : edit->document()->isRedoAvailable();
        }
    }
    c.TreeFocused = FExamTreeView->hasFocus();
    TTreeNode* focused = FExamTreeView->FocusedNode();
    c.Focused = FocusedKindOf(HolderOfNode(focused));
    c.SelectedCount = FExamFile->ExamTree().SelectedCount();
    // True only when a focused node exists and the tree has a node before or after it, the nodes
    // Previous and Next would go to.
    c.HasNodeBefore = focused && FExamFile->ExamTree().GetPrevious(focused);
    c.HasNodeAfter = focused && FExamFile->ExamTree().GetNext(focused);
    if (c.TreeFocused)
        c.ClipboardFormats = ClipboardFormatsPresent();
    // Read each time so the auto-save commands' check marks follow the period.
    c.AutoSavePeriod = FAutoSaver->Period();
    return c;
}

void TZELDesignerMainForm::UpdateCommandStates() {
    // The states come from the command table for the current context; names without an action are
    // skipped.
    const auto states = ComputeCommandStates(CommandContext());
    for (const auto& [name, state] : states) {
        QAction* action = Action(name);
        if (!action)
            continue;
        action->setEnabled(state.Enabled);
        // Check marks are set from the table only for the two auto-save commands; the other
        // checkable commands keep their own marks.
        if (action->isCheckable() && (name == QLatin1String("acDisableAutoSave") || name == QLatin1String("acEnableAutoSave")))
            action->setChecked(state.Checked);
    }
    UpdateLockKeyPanels();
}

// ---- commands ----

void TZELDesignerMainForm::StoreOpenFolder(const QString& AFileName) {
    // Kept in the database, so a restart (through Handoff or not) opens in
    // the folder of the file last opened or saved, however it was chosen.
    if (!FDatabase)
        return;
    // A database error is shown to the author and not passed on; the folder is simply not kept.
    try {
        StoreDesignerInitialDir(*FDatabase, QFileInfo(AFileName).absolutePath());
    } catch (const ESQLiteException& error) {
        ShowSQLiteException(this, error.Message());
    }
}

QString TZELDesignerMainForm::InitialFolder() {
    // The program's own folder holds no exams of the author's: a folder
    // that is gone, or none kept yet, starts in the home folder.
    if (FDatabase) {
        try {
            // A stored folder is used only while it still exists as a folder; an error reading it
            // is shown, and the home folder is used.
            const QString stored = ReadDesignerInitialDir(*FDatabase);
            if (!stored.isEmpty() && QFileInfo(stored).isDir())
                return stored;
        } catch (const ESQLiteException& error) {
            ShowSQLiteException(this, error.Message());
        }
    }
    return QDir::homePath();
}

// OnAskOpenFileName replaces the dialog when set. The dialog runs under TBusyScope, so the
// auto-save waits while it is open.
void TZELDesignerMainForm::acFileOpenExecute() {
    const QString folder = InitialFolder();
    QString fileName;
    if (OnAskOpenFileName) {
        fileName = OnAskOpenFileName();
    } else {
        TExamFile::TBusyScope busy(*FExamFile);
        fileName = QFileDialog::getOpenFileName(
            this, QString(), folder,
            ZelFilter() + QStringLiteral(";;") +
                FormatText(QStringLiteral("%s (%s)"), {Text("ALL_FILES_DIALOG_FILTER_TITLE"), QStringLiteral("*")}));
    }
    // An empty name means the choice was cancelled; nothing is opened or stored.
    if (fileName.isEmpty())
        return;
    // The folder is stored before the open, so it is kept even when the file then fails to open.
    StoreOpenFolder(fileName);
    FExamFile->OpenDocument(fileName);
}

void TZELDesignerMainForm::OpenRecentFile(const QString& AFileName) {
    // Recent files open only in the design view, not in print preview.
    if (FViewMode != vmDesign)
        return;
    // A file gone from disk is reported by its name alone and dropped from the list, which
    // rebuilds the menu through OnChanged.
    if (!QFileInfo::exists(AFileName)) {
        ShowError(this, FormatText(Text("FILE_NOT_FOUND_MESSAGE"), {QFileInfo(AFileName).fileName()}));
        FMRUList->Remove(AFileName);
        return;
    }
    FExamFile->OpenDocument(AFileName);
}

// Items are numbered from 1 with an accelerator, for example "&1 C:/exams/a.zel" and "&2 ..."; the
// object names MRU1, MRU2 follow the same numbers. An empty list disables the menu.
void TZELDesignerMainForm::RebuildRecentFilesMenu() {
    FRecentMenu->clear();
    int i = 1;
    for (const QString& file : FMRUList->Items()) {
        QAction* item = FRecentMenu->addAction(QStringLiteral("&%1 %2").arg(i++).arg(file));
        item->setObjectName(QStringLiteral("MRU%1").arg(i - 1));
        // Each item captures its own file name, so a later change of the list does not change what
        // an existing item opens.
        ConnectCommand(item, &QAction::triggered, this, [this, file] { OpenRecentFile(file); });
    }
    FRecentMenu->setEnabled(!FMRUList->Items().isEmpty());
}

void TZELDesignerMainForm::EditOperation(int ATag) {
    // While a text is being edited and the tree does not have the focus, the tag goes to the
    // editor's own action.
    if (FRVFControlManager->EditInProgress() && !FExamTreeView->hasFocus()) {
        FRVFControlManager->ExecuteTextAction(ATag);
        return;
    }
    // Elsewhere the tree commands act only while the tree has the focus and its focused node is a
    // known kind.
    if (!FExamTreeView->hasFocus())
        return;
    TTreeNodeHolder* focused = HolderOfNode(FocusedNode());
    if (FocusedKindOf(focused) == TFocusedKind::fkNone)
        return;
    switch (ATag) {
    case 1:
        FOperations->UndoTypeChange();
        break;
    case 7:
        FOperations->RedoTypeChange();
        break;
    case 2:
    // Cut and copy put the selected items on the clipboard in the format the operations chose; an
    // empty format means nothing was copied, and a cut then deletes nothing. Cut passes false
    // where Delete passes true.
    case 3: {
        TMemoryStream payload;
        const QString format = FOperations->CopySelectedItems(payload);
        if (format.isEmpty())
            return;
        CopyStreamToClipboard(format, payload);
        if (ATag == 2)
            FOperations->DeleteSelectedItems(false);
        break;
    }
    case 4: {
        // The operations choose one of the formats present; with none suitable the paste does
        // nothing.
        const QString format = FOperations->ChoosePasteFormat(ClipboardFormatsPresent());
        if (format.isEmpty())
            return;
        TMemoryStream payload;
        CopyStreamFromClipboard(format, payload);
        FOperations->PasteItems(format, payload);
        break;
    }
    case 5:
        FOperations->DeleteSelectedItems(true);
        break;
    // Selection changes are stopped while all the nodes are selected, so no page change runs for
    // each of them; the focus stays where it was.
    case 6: {
        FExamFile->StopTreeSelectionChange = true;
        const std::vector<TTreeNode*> nodes = FOperations->SelectAllNodes(focused);
        if (!nodes.empty())
            FExamTreeView->SelectNodes(nodes, FocusedNode());
        FExamFile->StopTreeSelectionChange = false;
        break;
    }
    default:
        break;
    }
    // Not reached by the early returns above.
    UpdateCommandStates();
}

void TZELDesignerMainForm::NewQuestionCommand() {
    // The container is the focused container itself, or the parent of a focused question. Nothing
    // happens without one, or when it is a case-study exam.
    TTreeNodeHolder* focused = HolderOfNode(FocusedNode());
    auto* container = dynamic_cast<TZELQuestionContainer*>(focused);
    if (dynamic_cast<TQuestion*>(focused))
        container = dynamic_cast<TZELQuestionContainer*>(focused->Parent());
    if (!container || dynamic_cast<TZELCaseStudyExam*>(container))
        return;
    TNewQuestionForm form(this);
    if (form.exec() != QDialog::Accepted)
        return;
    NewQuestion(form.SelectedQuestionType(), form.HasCaseStudy());
}

// Repeats the container check of NewQuestionCommand because it can be called directly with a type.
void TZELDesignerMainForm::NewQuestion(quint8 AType, bool AHasCaseStudy) {
    TTreeNodeHolder* focused = HolderOfNode(FocusedNode());
    auto* container = dynamic_cast<TZELQuestionContainer*>(focused);
    if (dynamic_cast<TQuestion*>(focused))
        container = dynamic_cast<TZELQuestionContainer*>(focused->Parent());
    if (!container || dynamic_cast<TZELCaseStudyExam*>(container))
        return;
    // The page's edits are stored into the current object before the new question moves the
    // selection.
    SaveCurrentItem();
    TQuestion* question = FExamFile->ExamCollection().AddNewQuestion(container, AType);
    if (!question)
        return;
    // A new question carries its page's default content, as the first
    // question of a new file does.
    if (TDesignFrame* page = FFrameCollection->GetFrameForObject(question)) {
        page->LoadObject(question);
        page->SaveObject(question);
        page->Clear();
    }
    // Only a multiple-choice question can take a case study; for other types the flag is ignored.
    if (auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(question); choice && AHasCaseStudy) {
        choice->HasCaseStudy = true;
        choice->InsertCaseStudy();
    }
    // The selection handler sees ProcessCreating and opens the new question's page as just
    // created; BeginEdit then puts the author into its first text.
    FExamFile->ProcessCreating = true;
    SelectNodes({question->VirtualNode()}, question->VirtualNode());
    FExamFile->ProcessCreating = false;
    if (TDesignFrame* page = FFrameCollection->VisibleDesignFrame())
        page->BeginEdit();
}

void TZELDesignerMainForm::NewQuestionSet(bool ATestlet) {
    // The exam is the focused case-study exam, the parent of a focused set, or the grandparent of
    // a focused question. A standard exam or no focus gives none, and nothing is added.
    TTreeNodeHolder* focused = HolderOfNode(FocusedNode());
    TTreeNodeHolder* exam = nullptr;
    if (dynamic_cast<TZELCaseStudyExam*>(focused))
        exam = focused;
    else if (dynamic_cast<TZELQuestionSet*>(focused))
        exam = focused->Parent();
    else if (dynamic_cast<TQuestion*>(focused) && focused->Parent())
        exam = focused->Parent()->Parent();
    if (!exam)
        return;
    SaveCurrentItem();
    // The page's edits are stored before the new set is added and selected.
    TZELQuestionSet* set = FExamFile->ExamCollection().AddNewQuestionSet(exam, ATestlet ? qstTestlet : qstQuestionSet);
    if (!set)
        return;
    FExamFile->ProcessCreating = true;
    SelectNodes({set->VirtualNode()}, set->VirtualNode());
    FExamFile->ProcessCreating = false;
    if (TDesignFrame* page = FFrameCollection->VisibleDesignFrame())
        page->BeginEdit();
}

void TZELDesignerMainForm::ChangeQuestionType(int ATag) {
    // Many questions take a while: the menu that ran the command must not
    // stay drawn over a window that does not repaint.
    std::unique_ptr<TWorkProgressForm> progress;
    // The progress window is made at the first report and shows only if the change lasts past
    // kWorkProgressShowAfterMs. The product is taken in 64 bits so a large count cannot overflow;
    // 3 done of 8 gives 37 percent.
    FOperations->OnTypeChangeProgress = [this, &progress](int ADone, int ATotal) {
        if (!progress)
            progress = std::make_unique<TWorkProgressForm>(
                this, QStringLiteral("TypeChangeProgressForm"),
                FormatText(Text("TYPE_CHANGE_PROGRESS_COMMENT"), {QString::number(ATotal)}), false,
                kWorkProgressShowAfterMs);
        progress->Step(int(qint64(ADone) * 100 / ATotal));
    };
    // The callback captures a local by reference, so it is cleared on every exit, exceptions
    // included, before that local goes.
    struct TUnhook {
        TExamTreeOperations& Operations;
        ~TUnhook() { Operations.OnTypeChangeProgress = nullptr; }
    } unhook{*FOperations};
    FOperations->ChangeQuestionType(ATag);
}

// The focused object must have a parent to be moved. For a question in a case-study file the
// dialog starts at its exam and set; otherwise at its parent as the exam.
void TZELDesignerMainForm::MoveToExecute() {
    TTreeNode* node = FocusedNode();
    TTreeNodeHolder* focused = HolderOfNode(node);
    if (!focused || !focused->Parent())
        return;
    TMoveToForm form(this);
    form.Initialize(FExamFile->ExamTree());
    const bool sets = dynamic_cast<TQuestion*>(focused) && FExamFile->FileType() == vftCaseStudy;
    form.SetQuestionSetComboEnabled(sets);
    if (sets && focused->Parent()->Parent()) {
        form.SetCurrentExamIndex(focused->Parent()->Parent()->Index());
        form.SetCurrentQuestionSetIndex(focused->Parent()->Index());
    } else {
        form.SetCurrentExamIndex(focused->Parent()->Index());
    }
    if (form.exec() != QDialog::Accepted)
        return;
    TTreeNodeHolder* target = form.TargetObject();
    // Nothing moves when the dialog gives no target or the object's current parent; the selection
    // goes to the end of the target's children.
    if (target && target != focused->Parent() && target->VirtualNode())
        FOperations->MoveSelectionToNewParent(target->VirtualNode(), TAttachMode::amAddChildLast);
}

// The dialog starts at the focused object's place: its exam, its set, or for a question its exam
// and (in a case-study file) its set; with no focus, the first exam when there is one.
void TZELDesignerMainForm::GoToExecute() {
    TGoToForm form(this);
    form.Initialize(FExamFile->ExamCollection(), FExamFile->FileType() == vftCaseStudy);
    TTreeNodeHolder* focused = HolderOfNode(FocusedNode());
    switch (FocusedKindOf(focused)) {
    case TFocusedKind::fkExam:
    case TFocusedKind::fkCaseStudyExam:
        form.SetCurrentExamIndex(focused->Index());
        break;
    case TFocusedKind::fkQuestionSet:
    case TFocusedKind::fkTestlet:
        form.SetCurrentExamIndex(focused->Parent()->Index());
        form.SetCurrentQuestionSetIndex(focused->Index());
        break;
    case TFocusedKind::fkQuestion:
        if (FExamFile->FileType() == vftCaseStudy && focused->Parent() && focused->Parent()->Parent()) {
            form.SetCurrentExamIndex(focused->Parent()->Parent()->Index());
            form.SetCurrentQuestionSetIndex(focused->Parent()->Index());
        } else if (focused->Parent()) {
            form.SetCurrentExamIndex(focused->Parent()->Index());
        }
        break;
    default:
        if (FExamFile->ExamCollection().ItemCount() > 0)
            form.SetCurrentExamIndex(0);
        break;
    }
    if (form.exec() != QDialog::Accepted)
        return;
    // An exam index the collection does not hold ends the command.
    TTreeNodeHolder* exam = FExamFile->ExamCollection().GetItem(form.SelectedExamIndex());
    if (!exam)
        return;
    // The target narrows from the exam to the chosen set and then to the chosen question, each
    // step only when the index is set and an item exists there; otherwise the wider object is
    // selected.
    TTreeNodeHolder* target = exam;
    if (form.SelectedQuestionSetIndex() >= 0 && exam->GetItem(form.SelectedQuestionSetIndex()))
        target = exam->GetItem(form.SelectedQuestionSetIndex());
    if (form.SelectedQuestionIndex() >= 0 && target->GetItem(form.SelectedQuestionIndex()))
        target = target->GetItem(form.SelectedQuestionIndex());
    if (target->VirtualNode())
        SelectNodes({target->VirtualNode()}, target->VirtualNode());
    // The tree takes the focus even when no node could be selected.
    FExamTreeView->setFocus();
}

// Nothing to search without a focused object. The visible page is searched first; past it the
// collection looks for the next object with the text, starting from the focused one.
bool TZELDesignerMainForm::FindText(const QString& AText, TRVESearchOptions AOptions) {
    TTreeNodeHolder* focused = HolderOfNode(FocusedNode());
    if (!focused)
        return false;
    if (FindTextInPage(AText, AOptions))
        return true;
    TTreeNodeHolder* found = FExamFile->ExamCollection().FindObjectWithText(AText, focused, AOptions);
    if (!found || !found->VirtualNode())
        return false;
    ShowFoundObject(found, AText, AOptions);
    return true;
}

// Searches only the visible page; false when there is no focused object or no page.
bool TZELDesignerMainForm::FindTextInPage(const QString& AText, TRVESearchOptions AOptions) {
    if (!HolderOfNode(FocusedNode()))
        return false;
    TDesignFrame* page = FFrameCollection->VisibleDesignFrame();
    if (!page)
        return false;
    // The preview shows the texts, but the search runs in the editing
    // cells behind it: a match there would be selected out of sight and
    // the next search would start after it. The page goes back to its
    // texts first, and the search starts at their beginning.
    if (page->CurrentTab() == dtPreview) {
        page->ToBeginPage();
        if (!(AOptions & rvseoDown))
            page->MoveCursorToBottom();
    }
    // The page's own search decides the direction and where it starts.
    return page->FindText(AText, AOptions);
}

void TZELDesignerMainForm::ShowFoundObject(TTreeNodeHolder* AObject, const QString& AText,
                                           TRVESearchOptions AOptions) {
    if (!AObject || !AObject->VirtualNode())
        return;
    // The found object's page returns to its start before the node is selected, so the search
    // below begins at its top.
    FFrameCollection->GetFrameForObject(AObject)->ToBeginPage();
    SelectNodes({AObject->VirtualNode()}, AObject->VirtualNode());
    TDesignFrame* page = FFrameCollection->VisibleDesignFrame();
    if (!page)
        return;
    // An upward search starts from the bottom of the page instead.
    if (!(AOptions & rvseoDown))
        page->MoveCursorToBottom();
    page->FindText(AText, AOptions);
}

// ptsPageOnly sends the search to the page when the object is the one shown; any other question is
// searched in its stored texts.
TPageTextSearch TZELDesignerMainForm::FindStoredText(TTreeNodeHolder* AObject, const QString& AText,
                                                     TRVESearchOptions AOptions) {
    const TQuestion* question = QuestionOffPage(AObject, *FExamFile);
    if (!question)
        return ptsPageOnly;
    return FindQuestionText(*question, AText, AOptions, FExamFile->Document().Style());
}

// -1 tells the caller that the object is the one shown, whose page must do the replacing.
// Otherwise the count of replacements is returned.
int TZELDesignerMainForm::ReplaceStoredText(TTreeNodeHolder* AObject, const QString& AText,
                                            const QString& AReplacement, TRVESearchOptions AOptions) {
    TQuestion* question = QuestionOffPage(AObject, *FExamFile);
    if (!question)
        return -1;
    const int replaced = ReplaceQuestionText(*question, AText, AReplacement, AOptions, FExamFile->Document().Style());
    // Only when something was replaced are the node's icon refreshed and the document marked
    // changed.
    if (replaced > 0) {
        // As when its page is left: the node shows the question's state.
        if (TTreeNode* node = AObject->VirtualNode()) {
            node->SetImageIndex(question->ImageIndex());
            node->SetSelectedIndex(question->ImageIndex());
        }
        FExamFile->OnFileChangedProc();
    }
    return replaced;
}

void TZELDesignerMainForm::SelectNodesWithoutPage(const std::vector<TTreeNode*>& ANodes, TTreeNode* AFocus) {
    // The rollback restores the flag's previous value when the scope ends, even if the selection
    // throws.
    const QScopedValueRollback<bool> quiet(FExamFile->StopTreeSelectionChange, true);
    FExamTreeView->SelectNodes(ANodes, AFocus);
}

// Callers must have a focused object; without one this throws.
QString TZELDesignerMainForm::SelectedText() {
    TTreeNodeHolder* focused = HolderOfNode(FocusedNode());
    if (!focused)
        throw EZELException(QStringLiteral("Assert Error"));
    TDesignFrame* page = FFrameCollection->GetFrameForObject(focused);
    return page ? page->SelectedText() : QString();
}

// Needs a focused object as well; a page that cannot be found leaves the text uninserted.
void TZELDesignerMainForm::InsertText(const QString& AText) {
    TTreeNodeHolder* focused = HolderOfNode(FocusedNode());
    if (!focused)
        throw EZELException(QStringLiteral("Assert Error"));
    if (TDesignFrame* page = FFrameCollection->GetFrameForObject(focused))
        page->InsertText(AText);
}

// Needs a focused object. The cursor is moved back by the text's length with the anchor kept.
// Example: caret at 10 after inserting "abc" selects positions 7 to 10 when they read "abc". Only
// when that fails does a case-sensitive search run.
void TZELDesignerMainForm::SelectInsertedText(const QString& AText) {
    TTreeNodeHolder* focused = HolderOfNode(FocusedNode());
    if (!focused)
        throw EZELException(QStringLiteral("Assert Error"));
    TDesignFrame* page = FFrameCollection->GetFrameForObject(focused);
    if (!page)
        return;
    // The text stands right before the caret: selected from there, not
    // searched for backwards, which would take a copy of it that runs on
    // into the text after it ("a" made "aa" in "aaa"), and an upward
    // Replace All would then replace into its own new text without end.
    if (TRichViewEditWrapper* wrapper = page->GetRichViewEditWrapper())
        if (TZELdit* cell = wrapper->Editor()->CurrentCell()) {
            QTextCursor cursor = cell->textCursor();
            if (!cursor.hasSelection() && cursor.position() >= AText.size()) {
                cursor.setPosition(cursor.position() - int(AText.size()), QTextCursor::KeepAnchor);
                if (cursor.selectedText() == AText) {
                    cell->setTextCursor(cursor);
                    return;
                }
            }
        }
    page->FindText(AText, TRVESearchOptions(rvseoMatchCase | rvseoSmartStart));
}

// The text control is let go before the selection moves, so the editing of the old page ends
// first. No node in that direction leaves everything as it is.
void TZELDesignerMainForm::GoToPrevNext(int ADirection) {
    TTreeNode* node = FocusedNode();
    if (!node)
        return;
    TTreeNode* next = ADirection == 1 ? FExamFile->ExamTree().GetPrevious(node) : FExamFile->ExamTree().GetNext(node);
    if (!next)
        return;
    FRVFControlManager->DisconnectTextControl();
    SelectNodes({next}, next);
}

// New takes the chosen kind's caption without its '&' mnemonic, its icon and its image index. The
// same kind again changes nothing.
void TZELDesignerMainForm::SetCreateType(TZELFileType AType) {
    if (AType == FCurrentCreateType)
        return;
    QAction* source = Action(AType == vftStandard ? QStringLiteral("acFileNewStandardExam")
                                                  : QStringLiteral("acFileNewCaseStudyExam"));
    QAction* fileNew = Action(QStringLiteral("acFileNew"));
    fileNew->setText(source->text().remove(QLatin1Char('&')));
    fileNew->setIcon(source->icon());
    fileNew->setProperty("ImageIndex", source->property("ImageIndex"));
    FCurrentCreateType = AType;
}

// Restores the layout captured at start in LoadSettings, shows every bar and both docks, and sets
// the page split, the comment height and the grid's divider to their starting values. Painting of
// the page panel is paused meanwhile.
void TZELDesignerMainForm::SetDefaultLayout() {
    // Docks hidden and shown again hand the focus on to the next field (the
    // exam's title, where the next key would change the file): it goes back
    // where it was, or to the exam tree.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    auto restoreFocus = [this, focused] {
        QWidget* target = focused && focused->isVisible() && focused->isEnabled() && focused->window() == this
                              ? focused.data()
                              : FExamTreeView;
        if (QApplication::focusWidget() != target && target->isVisible())
            target->setFocus(Qt::OtherFocusReason);
    };
    FParentPanel->setUpdatesEnabled(false);
    // Locked bars cannot move: unlocked for the duration.
    QAction* lock = Action(QStringLiteral("acViewToolbarsLock"));
    const bool locked = lock->isChecked();
    lock->setChecked(false);
    // Restoring can hide bars; each bar in FToolbars is shown again after it.
    restoreState(FDefaultLayout);
    for (auto& [name, bar] : FToolbars)
        bar->show();
    for (const char* name : {"ExamExplorerPanel", "PropertyPanel"})
        if (auto* dock = findChild<QDockWidget*>(QString::fromLatin1(name)))
            dock->show();
    FFrameCollection->SetSplitterHeight(140);
    // A stored comment height still waiting for the first show is dropped, so it does not override
    // the default set here.
    FPendingCommentHeight = -1;
    ApplyCommentHeight(60);
    FInspector->SetDivider(50);
    // The lock comes back as the author had it.
    lock->setChecked(locked);
    FParentPanel->setUpdatesEnabled(true);
    restoreFocus();
    // The restored docks measure once the layout has run.
    QTimer::singleShot(0, this, [this, restoreFocus] {
        FitPanelsToPropertyNames();
        restoreFocus();
    });
}

// Only widens: both left docks are set to the width the longest property name needs, and nothing
// happens when the properties dock is already wide enough, floating or hidden.
void TZELDesignerMainForm::FitPanelsToPropertyNames() {
    auto* explorer = findChild<QDockWidget*>(QStringLiteral("ExamExplorerPanel"));
    auto* properties = findChild<QDockWidget*>(QStringLiteral("PropertyPanel"));
    if (!explorer || !properties || properties->isFloating() || !properties->isVisible())
        return;
    // Every name a row of the grid may carry, of a page or of several
    // selected items.
    static const char* const keys[] = {
        "ALLOW_REORDER_CHOICES_PROPERTY", "ANSWER_CHOICES_TITLE_PROPERTY", "ANSWER_COUNT_PROPERTY",
        "ANSWER_TYPE_PROPERTY", "BACKGROUND_IMAGE_PROPERTY", "CASE_SENSITIVE_PROPERTY", "CASE_STUDY_TITLE_PROPERTY",
        "CHECKED_SELECTED_COUNT_PROPERTY", "CHOICE_COUNT_PROPERTY", "COMPLEXITY_PROPERTY", "CONNECTORS_PROPERTY",
        "CONNECTORS_TITLE_PROPERTY", "DRAG_TYPE_PROPERTY", "EXHIBITS_PROPERTY", "GROUP_INDEX_PROPERTY",
        "HEIGHT_PROPERTY_PROPERTY", "IGNORE_MULTIPLE_SPACES_PROPERTY", "LAST_CHOICE_LETTER_PROPERTY",
        "OBJECTS_PROPERTY", "ORDERED_LIST_TITLE_PROPERTY", "ORDER_IS_IMPORTANT_PROPERTY", "PAGES_PROPERTY",
        "REORDER_ONLY_PROPERTY", "SECTION_PROPERTY", "TIME_LIMIT_PROPERTY", "TITLE_PROPERTY",
        "TREE_STRUCTURE_TITLE_PROPERTY", "TRIM_USER_RESPONSE_PROPERTY", "WIDTH_PROPERTY_PROPERTY",
    };
    QStringList names;
    for (const char* key : keys)
        names << Text(key);
    // What the panel takes around the grid's viewport, a vertical scroll
    // bar included even while the rows fit without one.
    int around = properties->width() - FInspector->viewport()->width();
    if (!FInspector->verticalScrollBar()->isVisible())
        around += FInspector->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FInspector);
    // Example: names needing 220 pixels and 30 pixels around give 250; a dock 241 wide is widened
    // to 250.
    const int width = FInspector->ViewportWidthForNames(names) + around;
    if (properties->width() < width)
        resizeDocks({explorer, properties}, {width, width}, Qt::Horizontal);
}

// Qt asks for this menu on a right-click over the bars and docks; ownership of the new menu passes
// to the caller. It offers only the tool bar toggles and the lock.
QMenu* TZELDesignerMainForm::createPopupMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ToolbarsPopUpMenu"));
    for (const char* name : {"acViewToolbarsStandard", "acViewToolbarsFormatting", "acViewToolbarsNavigation", "",
                             "acViewToolbarsLock"})
        *name ? (void)menu->addAction(Action(QString::fromLatin1(name))) : (void)menu->addSeparator();
    return menu;
}

// The preview widget joins the stack the first time it is needed. Without one, the mode still
// changes but the page panel stays on show.
void TZELDesignerMainForm::SetViewMode(TViewMode AMode) {
    if (AMode == FViewMode)
        return;
    FViewMode = AMode;
    if (AMode == vmPrintPreview && FPreviewWidget) {
        if (FCentral->indexOf(FPreviewWidget) < 0)
            FCentral->addWidget(FPreviewWidget);
        FCentral->setCurrentWidget(FPreviewWidget);
    } else {
        FCentral->setCurrentWidget(FParentPanel);
    }
    // The commands follow the mode at once (for example, recent files do nothing outside design
    // view); listeners hear of it after.
    UpdateCommandStates();
    Q_EMIT ViewModeChanged(AMode);
}

// Takes effect at the next switch into print preview.
void TZELDesignerMainForm::SetPreviewWidget(QWidget* AWidget) { FPreviewWidget = AWidget; }

// ---- mouse wheel ----

TWheelClaim TZELDesignerMainForm::WheelClaim(QWidget* AReceiver, const QPoint& AGlobalPos) const {
    if (!AReceiver || AReceiver->window() != this || !isVisible() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return TWheelClaim::wcNone;
    TDesignFrame* page = FFrameCollection->VisibleDesignFrame();
    if (!page || !page->AllowScroll())
        return TWheelClaim::wcNone;
    if (FExamTreeView->isAncestorOf(AReceiver))
        return TWheelClaim::wcRoute;
    if (FInspector->isAncestorOf(AReceiver))
        return FInspector->verticalScrollBar()->isVisible() ? TWheelClaim::wcRoute : TWheelClaim::wcNone;
    // Where the page scrolls by its own rule the widget must not scroll as
    // well; anywhere else on the page the widget scrolls as it does.
    if (page->isAncestorOf(AReceiver) && page->MouseWheel(AGlobalPos.x(), AGlobalPos.y(), 0))
        return TWheelClaim::wcRoute;
    return TWheelClaim::wcNone;
}

// The tree gets the first chance, then the grid while it can scroll, and otherwise the page
// scrolls with the delta.
void TZELDesignerMainForm::RouteMouseWheel(const QPoint& AGlobalPos, int ADelta) {
    TDesignFrame* page = FFrameCollection->VisibleDesignFrame();
    if (!page || !page->AllowScroll())
        return;
    if (WheelScrollLine(FExamTreeView, AGlobalPos, ADelta))
        return;
    if (FInspector->verticalScrollBar()->isVisible() && WheelScrollLine(FInspector, AGlobalPos, ADelta))
        return;
    page->MouseWheel(AGlobalPos.x(), AGlobalPos.y(), ADelta);
}

// ---- language menu ----

void TZELDesignerMainForm::BuildLanguageMenu() {
    // A language menu not made or not opened yet lists the languages when it is.
    if (FLanguageMenu && FLanguageMenu->Filled())
        FillLanguageMenu();
}

// The first entry of the store's list is the automatic choice. Each item's data is its index minus
// one, so Auto carries -1. Only the first item that matches is checked. Example: with Auto off and
// "Deutsch" as current title at index 2, that item is checked and carries 1.
void TZELDesignerMainForm::FillLanguageMenu() {
    FLanguageMenu->clear();
    FCheckedLanguageItem = nullptr;
    TLocalizationStore* store = GlobalLocalizationStore();
    auto* group = new QActionGroup(FLanguageMenu);
    group->setExclusive(true);
    if (store) {
        const QList<TLanguageListEntry> languages = store->GetLanguageList();
        const QString current = store->CurrentLanguageTitle();
        for (int i = 0; i < languages.size(); ++i) {
            QAction* item = FLanguageMenu->addAction(languages[i].Title);
            item->setObjectName(QStringLiteral("LanguageItem%1").arg(i));
            item->setCheckable(true);
            item->setData(i - 1);
            group->addAction(item);
            const bool checked = i == 0 ? store->Auto() : !store->Auto() && languages[i].Title == current;
            if (checked && !FCheckedLanguageItem) {
                item->setChecked(true);
                FCheckedLanguageItem = item;
            }
            ConnectCommand(item, &QAction::triggered, this, [this, item] { LanguageItemClick(item); });
        }
    }
    // The custom languages entry comes last, even when no store exists.
    QAction* custom = FLanguageMenu->addAction(Text("CUSTOM_LANGUAGE_CAPTION"));
    custom->setObjectName(QStringLiteral("CustomLanguageItem"));
    ConnectCommand(custom, &QAction::triggered, this, [this] { ShowCustomLanguages(); });
}

// Called after the language changes: texts set in code rather than by key are set again, and a
// language menu already shown is rebuilt.
void TZELDesignerMainForm::AfterLocalization() {
    Action(QStringLiteral("acHelpAbout"))->setText(Text("acHelpAbout") + QStringLiteral(" ZEL Designer"));
    // New keeps the caption of the kind it makes once one was chosen.
    if (FCurrentCreateType != vftStandard)
        Action(QStringLiteral("acFileNew"))
            ->setText(Action(QStringLiteral("acFileNewCaseStudyExam"))->text().remove(QLatin1Char('&')));
    BuildLanguageMenu();
}

// Clicking the checked language again only keeps its mark. A stored choice of Auto is written as
// "Auto", any other as the item's caption.
void TZELDesignerMainForm::LanguageItemClick(QAction* AItem) {
    TLocalizationStore* store = GlobalLocalizationStore();
    if (!AItem || !store)
        return;
    if (AItem == FCheckedLanguageItem) {
        AItem->setChecked(true);
        return;
    }
    // The menu ticked the new language already; the old one stays ticked
    // until the new one is stored.
    if (FCheckedLanguageItem)
        FCheckedLanguageItem->setChecked(true);
    // Stored now: answering No keeps it for the next start. A settings file
    // that refuses it raises here, and the command's box says so in the
    // language in use, which stays.
    store->StoreLanguageChoice(AItem->data().toInt() < 0 ? QStringLiteral("Auto") : AItem->text());
    // The new item is marked only after the store accepted the choice; if storing throws, the old
    // mark stays.
    AItem->setChecked(true);
    FCheckedLanguageItem = AItem;
    // Answering Yes closes the window, and closeEvent then starts the restart after the settings
    // are stored.
    FRestartApplication = ShowWarningYesNo(this, Text("APPLY_LANGUAGE_MESSAGE")) == IDYES;
    if (FRestartApplication)
        close();
}

void TZELDesignerMainForm::ShowCustomLanguages() {
    if (TLocalizationStore* store = GlobalLocalizationStore()) {
        // The form is made through TZELUIStateForm::Create for the global store.
        std::unique_ptr<designer::TCustomLanguageForm> form =
            TZELUIStateForm::Create<designer::TCustomLanguageForm>(*store, this);
        form->ShowHelpTopic = [this](const QString& ATopic) { ShowHelpTopic(this, ATopic); };
        if (OnCustomLanguagesShown)
            QTimer::singleShot(0, form.get(), [this, dialog = form.get()] { OnCustomLanguagesShown(*dialog); });
        // The document counts as busy while the dialog is open, so the auto-save waits.
        TExamFile::TBusyScope busy(*FExamFile);
        form->exec();
    }
    BuildLanguageMenu();
}

// ---- settings, command line, closing ----

void TZELDesignerMainForm::LoadSettings() {
    // Without a registry manager the built layout is still kept as the default and the recent menu
    // still set up.
    if (!AppRegistryManager) {
        FDefaultLayout = saveState();
        RebuildRecentFilesMenu();
        return;
    }
    const QString key = AppRegistryManager->ApplicationKey();
    FMRUList->LoadFromRegistry(key);
    // The layout the window was built with is captured before a stored one is restored; Set
    // Default Layout returns to it, and it is also written as DefaultLayout.
    FDefaultLayout = saveState();
    {
        TRegistry designed;
        if (designed.OpenKey(key, true))
            designed.WriteString(QStringLiteral("DefaultLayout"), QString::fromLatin1(FDefaultLayout.toBase64()));
    }
    TRegistry registry;
    if (registry.OpenKeyReadOnly(key)) {
        // "1" means locked, anything else unlocked.
        if (registry.ValueExists(QStringLiteral("LockToolbars")))
            Action(QStringLiteral("acViewToolbarsLock"))
                ->setChecked(registry.ReadString(QStringLiteral("LockToolbars")) == QLatin1String("1"));
        // A stored "0" chooses alphabetical order through the command, so the grid changes with
        // the mark.
        if (registry.ValueExists(QStringLiteral("SortType")) &&
            registry.ReadString(QStringLiteral("SortType")) == QLatin1String("0"))
            Action(QStringLiteral("acPropertiesSortAlpha"))->trigger();
        // The split is kept within what the screen allows before it is applied.
        if (registry.ValueExists(QStringLiteral("SplitterHeight")))
            FFrameCollection->SetSplitterHeight(
                StoredSplitWithinScreen(this, registry.ReadString(QStringLiteral("SplitterHeight")).toInt()));
        // The comment panel's height waits for the first show, when the splitter has a height to
        // divide.
        if (registry.ValueExists(QStringLiteral("CommentHeight")))
            FPendingCommentHeight = registry.ReadString(QStringLiteral("CommentHeight")).toInt();
        if (registry.ValueExists(QStringLiteral("Divider")))
            FInspector->SetDivider(registry.ReadString(QStringLiteral("Divider")).toInt());
        // The author's layout; one that does not restore leaves the designed one.
        if (registry.ValueExists(QStringLiteral("Layout")) &&
            !restoreState(QByteArray::fromBase64(registry.ReadString(QStringLiteral("Layout")).toLatin1())))
            restoreState(FDefaultLayout);
    }
    TRegistry user;
    bool spelling = true;
    // A missing value is written as 1 and checking starts on; any stored value except "0" means
    // on.
    if (user.OpenKey(ProductRegistryKey(), true)) {
        if (user.ValueExists(QStringLiteral("spell_check_enabled")))
            spelling = user.ReadString(QStringLiteral("spell_check_enabled")) != QLatin1String("0");
        else
            user.WriteInteger(QStringLiteral("spell_check_enabled"), 1);
    }
    Action(QStringLiteral("acSpellChecking"))->setChecked(spelling);
    FFrameCollection->SetSpellChecking(spelling);
    FFrameCollection->SetFramesSpellChecking();
}

// Throws SettingsWriteError when the key cannot be opened for writing; closeEvent catches it and
// tells the author once.
void TZELDesignerMainForm::SaveSettings() {
    if (!AppRegistryManager)
        return;
    const QString key = AppRegistryManager->ApplicationKey();
    TRegistry registry;
    // A folder that takes no writes cannot even make the key when no
    // settings file is there yet: the settings are lost all the same.
    if (!registry.OpenKey(key, true))
        throw SettingsWriteError(RegistryFileName());
    registry.WriteString(QStringLiteral("LockToolbars"), Action(QStringLiteral("acViewToolbarsLock"))->isChecked()
                                                             ? QStringLiteral("1")
                                                             : QStringLiteral("0"));
    registry.WriteString(QStringLiteral("SortType"), Action(QStringLiteral("acPropertiesSortByCategory"))->isChecked()
                                                         ? QStringLiteral("1")
                                                         : QStringLiteral("0"));
    // The split is stored within the screen bound too, so a value read back on the same screen
    // needs no clamping.
    registry.WriteString(QStringLiteral("SplitterHeight"),
                         QString::number(StoredSplitWithinScreen(this, FFrameCollection->GetSplitterHeight())));
    // The second size of the splitter is the comment panel; value() gives 0 if the splitter has
    // fewer than two widgets.
    registry.WriteString(QStringLiteral("CommentHeight"), QString::number(FPropertiesSplitter->sizes().value(1)));
    registry.WriteString(QStringLiteral("Divider"), QString::number(FInspector->Divider()));
    registry.WriteString(QStringLiteral("Layout"), QString::fromLatin1(saveState().toBase64()));
    FMRUList->SaveToRegistry(key);
}

void TZELDesignerMainForm::ProcessCommandLine(const QStringList& AArguments) {
    // No arguments, or the word update_success first, opens nothing.
    if (AArguments.isEmpty() || AArguments.first() == QLatin1String("update_success"))
        return;
    // The file is read from the arguments as the import reads them: a
    // missing one is said once, here, before anything tries it.
    const QString named = CommandLineFileName(AArguments);
    // The window is maximised before any box or import, so those centre on it.
    showMaximized();
    // "/i: file" or "/import file": the name is no part of the switch. The
    // boxes and the import's window wait for the maximised window to centre
    // on it; a file opened needs no wait.
    if (const QString bare = ImportSwitchWithoutFile(AArguments); !bare.isEmpty()) {
        ShowMaximizedAndWait(*this);
        ShowError(this, FormatText(Text("IMPORT_SWITCH_WITHOUT_FILE"), {bare}));
        return;
    }
    // A named file that does not exist is reported once by name, and nothing else is tried.
    if (!named.isEmpty() && !QFileInfo::exists(named)) {
        ShowMaximizedAndWait(*this);
        ShowError(this, FormatText(Text("FILE_NOT_FOUND_MESSAGE"), {named}));
        return;
    }
    // Import switches import into a new document instead of opening one;
    // a source that cannot be read is the import's to say.
    if (RunCommandLineImport(*this, AArguments) || named.isEmpty())
        return;
    // The file is opened only when no report about its readability was made.
    if (!ReportUnreadableCommandLineFile(this, AArguments))
        FExamFile->OpenFile(GetCorrectFileName(named));
}

// Example: a splitter 400 high with a 5-pixel handle leaves 395; a request of 60 gives 60 and 335,
// a request of 500 gives 362, a request of 10 gives 30. When the panel is small the 30-pixel
// minimum wins over the grid's share.
void TZELDesignerMainForm::ApplyCommentHeight(int AHeight) {
    // At least 30 pixels; at most what the panel leaves after the grid's
    // own minimum of 33 and the splitter's handle.
    const int total = FPropertiesSplitter->height() - FPropertiesSplitter->handleWidth();
    const int height = std::max(30, std::min(AHeight, total - 33));
    FPropertiesSplitter->setSizes({std::max(0, total - height), height});
}

// Runs on every show, but the panels are fitted only at the first.
void TZELDesignerMainForm::showEvent(QShowEvent* AEvent) {
    QMainWindow::showEvent(AEvent);
    if (!FPanelsFitted) {
        FPanelsFitted = true;
        // Once the layout has run. Panels a stored layout made narrower
        // (as every layout stored before names were fitted) widen too: a
        // panel narrowed on purpose comes back wide at the next start.
        QTimer::singleShot(0, this, [this] { FitPanelsToPropertyNames(); });
    }
    // A stored comment height waits for the layout to run, and is applied once; Set Default Layout
    // can clear it first (-1).
    if (FPendingCommentHeight >= 0) {
        // The docks have their sizes once the window's layout has run.
        QTimer::singleShot(0, this, [this] {
            if (FPendingCommentHeight < 0)
                return;
            ApplyCommentHeight(FPendingCommentHeight);
            FPendingCommentHeight = -1;
        });
    }
}

// The document may refuse to close (Cancel in the save prompt); then the window stays open.
void TZELDesignerMainForm::closeEvent(QCloseEvent* AEvent) {
    bool close = false;
    RunCommand(this, [&] { close = FExamFile->QueryCloseDocument(); });
    if (!close) {
        AEvent->ignore();
        return;
    }
    // A settings file that takes no writes (a read-only folder, a full
    // disk) is said once; the window closes all the same, and a restart
    // asked for still happens.
    std::exception_ptr failed;
    const auto store = [&failed](const std::function<void()>& AWrite) {
        try {
            AWrite();
        } catch (...) {
            if (!failed)
                failed = std::current_exception();
        }
    };
    store([this] { SaveSettings(); });
    store([this] { SaveDesignerWindowBounds(this); });
    store([] {
        if (TLocalizationStore* language = GlobalLocalizationStore())
            language->SaveSettings();
    });
    // The window closes whether or not a write failed.
    ShowCommandError(this, failed);
    AEvent->accept();
    // Handoff starts only after the settings, the list and the language
    // are stored.
    if (FRestartApplication) {
        if (OnRestart)
            OnRestart(QCoreApplication::applicationFilePath());
        else
            RunLauncher(QCoreApplication::applicationFilePath());
    }
}

// Any drag carrying URLs is accepted here; the drop checks the file.
void TZELDesignerMainForm::dragEnterEvent(QDragEnterEvent* AEvent) {
    if (AEvent->mimeData()->hasUrls())
        AEvent->acceptProposedAction();
}

// Only the first URL counts, and only a local file that exists. An exam file is opened; any other
// file gets an error.
void TZELDesignerMainForm::dropEvent(QDropEvent* AEvent) {
    const QList<QUrl> urls = AEvent->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    const QString path = urls.first().toLocalFile();
    if (!QFileInfo::exists(path))
        return;
    AEvent->acceptProposedAction();
    RunCommand(this, [&] {
        if (TExamFile::IsExamFile(path))
            FExamFile->OpenDocument(path);
        else
            ShowError(this, Text("WRONG_FILE_TYPE"));
    });
}

}  // namespace zel
