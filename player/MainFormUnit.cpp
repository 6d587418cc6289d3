/*
 * Runs the player's main window: the exam list in a skinned grid, the caption menus and list
 * buttons bound to named actions, and the start-up, exam-launch and shut-down sequences.
 * TGridAdapter lets TExamList drive the grid, with each TGridRow wrapping one grid item, and
 * UpdateSelectedCells keeps the list's flags and the grid's single selection range in step. The
 * exam window is reached only through FHooks callbacks, so a null hook skips that step. While an
 * exam runs, FExamIsLaunched keeps the window hidden and the list commands disabled until
 * ShowAgain. Steps that must wait for the first paint are queued through WhenPainted.
 */
#include "player/MainFormUnit.h"

#include "services/FirstPaintProbe.h"

#include <utility>

#include "model/ZELExceptions.h"
#include "platform/Colors.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "platform/ZELException.h"
#include "player/AutomaticUpdate.h"
#include "player/HistoryFormUnit.h"
#include "player/ScoreReportViewerFormUnit.h"
#include "player/PlayerDialogs.h"
#include "player/SettingsFormUnit.h"
#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "services/ProgramLocalizationStores.h"
#include "services/RegistryManager.h"
#include "services/Routines.h"
#include "services/UpdateChecker.h"
#include "services/ZELRoutine.h"
#include "services/base/MessageBoxes.h"
#include "services/base/ProgramGlobals.h"
#include "services/base/TextFormat.h"
#include "session/ExamSessionsContainer.h"
#include "session/ManagerRoutines.h"
#include "session/UpdateSchedule.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerExamList.h"
#include "session/ZELManagerOptions.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SuperScrollBar.h"
#include "views/controls/ZELCaptionPanel.h"
#include "views/controls/ZELExamGrids.h"
#include "views/controls/ZELPanels.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWhatsThis>

#include <algorithm>

namespace zel::player {

// A QPointer, so it reads null once the window is destroyed; the constructor sets it.
QPointer<TZELManagerMainForm> ManagerMainForm;

// The table's existence alone records that the first start has run; FinishFirstStart creates it.
const QString TZELManagerMainForm::FirstStartFlagTable = QStringLiteral("first_start_player_flag");
// The row with id 1 holds the folder the Add dialog opens in.
const QString TZELManagerMainForm::InitialDirTable = QStringLiteral("player_initial_dir");
// The first row by id holds the custom scheme's colours and question font.
const QString TZELManagerMainForm::ColorSchemeTable = QStringLiteral("color_scheme");

namespace {

// Height of the caption panel; LayoutControls places everything else below it.
constexpr int kCaptionHeight = 62;
// The scroll panel shows only when the grid holds more rows than this.
constexpr int kVisibleRows = 9;

// One row of the exam grid as the exam list sees it.
class TGridRow final : public TExamListRow {
public:
    // Makes sure SubItems[0] exists, so SetFileName can write to it by index.
    explicit TGridRow(TZELListItem* AItem) : Item(AItem) {
        if (Item->SubItems.isEmpty())
            Item->SubItems << QString();
    }
    void SetCaption(const QString& ACaption) override { Item->Caption = ACaption; }
    void SetFileName(const QString& AFileName) override { Item->SubItems[0] = AFileName; }
    bool Selected() const override { return Item->Selected; }
    void SetSelected(bool AValue) override { Item->Selected = AValue; }
    bool Focused() const override { return Item->Focused; }
    void SetFocused(bool AValue) override { Item->Focused = AValue; }

    // Points at the grid's item; RemoveRow takes that item out of the grid before the row is
    // destroyed.
    TZELListItem* Item;
};

// The exam list's rows over the skinned grid. The grid selects one range of
// rows; the list's selected flags become that range.
class TGridAdapter final : public TExamListGrid {
public:
    explicit TGridAdapter(TZELExamListDrawGrid* AGrid) : FGrid(AGrid) {}

    // Each new row gets a new grid item at the end, so grid order follows the order in which rows
    // are added; the exam item itself is not used.
    TExamListRow* AddRow(TExamItem*) override {
        FRows.push_back(std::make_unique<TGridRow>(FGrid->Add()));
        return FRows.back().get();
    }
    void RemoveRow(TExamListRow* ARow) override {
        // A row that this adapter did not create is ignored.
        auto found = std::find_if(FRows.begin(), FRows.end(), [ARow](const auto& AOwned) { return AOwned.get() == ARow; });
        if (found == FRows.end())
            return;
        FGrid->RemoveItem((*found)->Item);
        FRows.erase(found);
        FGrid->SetItemCount(FGrid->ItemCount());
        FGrid->update();
    }
    int RowCount() const override { return FGrid->ItemCount(); }
    // A linear search by item pointer that gives -1 once the row's item is no longer in the grid.
    // ARow must be a TGridRow made by this adapter.
    int IndexOf(TExamListRow* ARow) const {
        auto* row = static_cast<TGridRow*>(ARow);
        for (int i = 0; i < FGrid->ItemCount(); ++i)
            if (FGrid->GetZELListItem(i) == row->Item)
                return i;
        return -1;
    }
    // A null or unknown row leaves the grid's selection as it was; otherwise the selection becomes
    // that single row.
    void SetCurrentRow(TExamListRow* ARow) override {
        const int index = ARow ? IndexOf(ARow) : -1;
        if (index >= 0)
            FGrid->SetSelection({0, index, 0, index});
    }
    // Scrolls as little as needed: a row above the top becomes the top row, and a row below the
    // view becomes its last visible row. For example, with the top at 10, 9 visible rows and index
    // 22, the top becomes 22 - 9 + 1 = 14. The max with 1 keeps a zero visible count from pushing
    // the row past the view.
    void MakeVisible(TExamListRow* ARow) override {
        const int index = IndexOf(ARow);
        if (index < 0)
            return;
        if (index < FGrid->TopRow())
            FGrid->SetTopRow(index);
        else if (index >= FGrid->TopRow() + std::max(1, FGrid->VisibleRowCount()))
            FGrid->SetTopRow(index - std::max(1, FGrid->VisibleRowCount()) + 1);
    }
    // The first and last selected rows bound the range, so unselected rows between them come into
    // it too. The focused selected row is the moving end and the anchor is the opposite end. For
    // example, with rows 3 to 7 selected and row 7 focused, the range is anchored at 3 and ends at
    // 7; with row 3 focused it is anchored at 7 and ends at 3.
    void UpdateSelectedCells() override {
        int first = -1;
        int last = -1;
        int current = -1;
        for (int i = 0; i < FGrid->ItemCount(); ++i) {
            const TZELListItem* item = FGrid->GetZELListItem(i);
            if (item->Selected) {
                if (first < 0)
                    first = i;
                last = i;
            }
            if (item->Focused && item->Selected)
                current = i;
        }
        if (first < 0) {
            // Nothing selected: the grid shows no selection either.
            FGrid->SetSelection({0, -1, 0, -1});
        } else {
            const int anchor = current == first ? last : first;
            const int at = current >= 0 ? current : first;
            FGrid->SetSelection({0, anchor, 0, at});
        }
        FGrid->update();
    }
    // Takes focus only while the grid is shown, so it does not pull focus to a hidden window.
    void Focus() override {
        if (FGrid->isVisible() && !FGrid->hasFocus())
            FGrid->setFocus();
    }

private:
    TZELExamListDrawGrid* FGrid;
    std::vector<std::unique_ptr<TGridRow>> FRows;
};

// Looks up a pack text by a plain ASCII key.
QString Text(const char* AKey) { return LocalizedText(QLatin1String(AKey)); }

// Substitutes the first "%s" without reading the text as a format.
QString WithName(const QString& AText, const QString& AValue) {
    QString result = AText;
    // Only the first "%s" is replaced, and a "%" inside AValue stays as it is. For example, "File
    // %s not found" with "a.zel" gives "File a.zel not found"; a text without "%s" comes back
    // unchanged.
    const qsizetype at = result.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        result.replace(at, 2, AValue);
    return result;
}

}  // namespace

TZELManagerMainForm::TZELManagerMainForm(TSQLiteDatabase* ADatabase, const QStringList& AParameters,
                                         TPlayerWindowHooks AHooks)
    : TZELUIStateMainForm(nullptr, Qt::Window | Qt::FramelessWindowHint), FDatabase(ADatabase),
      FParameters(AParameters), FHooks(std::move(AHooks)) {
    setObjectName(QStringLiteral("ZELManagerMainForm"));
    ManagerMainForm = this;
    // The history manager runs the schema upgrade before anything else
    // reads the tables.
    FHistoryManager = std::make_unique<TZELHistoryManager>(FDatabase);
    FExamSessionsContainer = std::make_unique<TExamSessionsContainer>(FDatabase);

    // Controls, then actions, then menus: CreateActions binds the list buttons that CreateControls
    // made, and CreateMenus finds the actions by name.
    CreateControls();
    CreateActions();
    CreateMenus();
    setWindowTitle(QStringLiteral("ZEL Player"));
    setAcceptDrops(true);

    // Options are loaded before the exam list and the folder scan, which read DisableEditExamList
    // and ScanFolder.
    FManagerOptions = std::make_unique<TManagerOptions>(FDatabase);
    // The adapter needs the grid from CreateControls, and the list needs the adapter.
    FGridAdapter = std::make_unique<TGridAdapter>(FGrid);
    FExamList = std::make_unique<TExamList>(FGridAdapter.get(), FDatabase);
    RunCommand(this, [this] {
        if (FDatabase)
            FManagerOptions->LoadFromDataBase();
    });
    RunCommand(this, [this] { FExamList->LoadFromDataBase(); });
    // The first paint shows nothing of the history: its records load when
    // the history window or the end of an exam first needs them.
    FHistoryManager->LoadFromDataBaseOnFirstUse();
    // Runs with the options just loaded; with ScanFolder off it returns at once.
    FolderScan();
    // FPainted flips at the first paint. The steps queued before it run on the next loop pass, and
    // std::exchange empties the queue first, so a step that calls WhenPainted schedules its own
    // timer instead of growing the list being walked.
    AfterFirstPaint(this, [this] {
        FPainted = true;
        QTimer::singleShot(0, this, [this] {
            for (const std::function<void()>& step : std::exchange(FAfterPaint, {}))
                step();
        });
    });
    // The first start copies and lists the samples once the window has
    // shown itself; the list gets them a moment later.
    if (FDatabase)
        RunCommand(this, [this] { FFirstStartPending = !FDatabase->TableExists(FirstStartFlagTable); });
    // True only when there is a database and it has no flag table yet.
    if (FFirstStartPending)
        WhenPainted([this] { FinishFirstStart(); });
    // Every wheel turn of the program passes the main window first: the
    // window on show decides what scrolls.
    FWheelRouter = std::make_unique<TWheelRouter>(
        [this](QWidget* AReceiver, const QPoint&) { return WheelClaim(AReceiver); },
        [this](const QPoint& AGlobalPos, int AWheelDelta) {
            QWidget* exam = FHooks.ExamWindow ? FHooks.ExamWindow() : nullptr;
            if (exam && exam->isVisible()) {
                if (FHooks.ExamMouseWheel)
                    FHooks.ExamMouseWheel(AGlobalPos, AWheelDelta);
            } else if (isVisible()) {
                MouseWheel(AGlobalPos, AWheelDelta);
            }
        });
    // The idle pass that keeps the commands' states current.
    auto* idle = new QTimer(this);
    // Every 150 ms UpdateActions recomputes the enabled states, so changes in selection or launch
    // state show even where a caller did not update them.
    idle->setInterval(150);
    ConnectCommand(idle, &QTimer::timeout, this, &TZELManagerMainForm::UpdateActions);
    idle->start();
    UpdateActions();
}

TZELManagerMainForm::~TZELManagerMainForm() {
    // The router goes first so that no wheel turn reaches a window in the middle of being
    // destroyed.
    FWheelRouter.reset();
    // The rows go before the grid that shows them.
    FExamList.reset();
    FGridAdapter.reset();
}

// ---- building ----

void TZELManagerMainForm::CreateControls() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ZELMainClient"));
    central->setAutoFillBackground(true);
    QPalette palette = central->palette();
    palette.setColor(QPalette::Window, BGRColor(13486266));
    central->setPalette(palette);
    setCentralWidget(central);

    // The panel moves the window with it, standing in for the frame that FramelessWindowHint
    // removes.
    FCaptionPanel = new TZELPLayerCaptionPanel(central);
    FCaptionPanel->setObjectName(QStringLiteral("ZELCaptionPanel"));
    FCaptionPanel->SetMoveParentWithPanel(true);
    FCaptionPanel->SetParentForm(this);
    FCaptionPanel->SetMinButton(true);
    FCaptionPanel->SetCaption(QStringLiteral("ZEL Player"));
    connect(FCaptionPanel, &TZELCaptionPanel::OnMinButtonClickEvent, this, [this] { showMinimized(); });
    connect(FCaptionPanel, &TZELCaptionPanel::OnCloseButtonClickEvent, this, [this] { close(); });

    FCenterPanel = new TZELWorkPanel(central);
    FCenterPanel->setObjectName(QStringLiteral("ZELCenterWorkPanel"));
    FCenterPanel->SetDrawStyle(dsWork);
    FCenterPanel->SetBottomLine(true);
    FCenterPanel->SetColor(RGBColor(0xF5F5F5));
    FBottomPanel = new TZELWorkPanel(central);
    FBottomPanel->setObjectName(QStringLiteral("ZELBottomWorkPanel"));
    FBottomPanel->SetDrawStyle(dsSimple);

    FGrid = new TZELExamListDrawGrid(FCenterPanel);
    FGrid->setObjectName(QStringLiteral("ZELDrawGrid"));
    // Row and range selection give one contiguous range, which TGridAdapter maps to the list's
    // flags.
    FGrid->SetRowSelect(true);
    FGrid->SetRangeSelect(true);
    FGrid->setFocusPolicy(Qt::StrongFocus);
    // The filter handles Enter and the right click; see eventFilter.
    FGrid->installEventFilter(this);
    connect(FGrid, &TDrawGrid::OnDblClick, this, [this] { RunCommand(this, [this] { StartExam(); }); });

    FScrollPanel = new QWidget(FCenterPanel);
    FScrollPanel->setObjectName(QStringLiteral("ScrollPanel"));
    FScrollBar = new TDrawGridSuperScrollBar(FScrollPanel);
    FScrollBar->setObjectName(QStringLiteral("SuperScrollBar"));
    FScrollBar->SetDrawGridLink(FGrid);
    FGrid->SetSuperScrollBarLink(FScrollBar);
    FScrollPanel->hide();
    // On every change in item count the scroll panel shows only above kVisibleRows rows, and the
    // layout is redone because the grid gives 14 pixels to the bar.
    connect(FGrid, &TZELDrawGrid::OnSetItemCount, this, [this] {
        FScrollPanel->setVisible(FGrid->ItemCount() > kVisibleRows);
        LayoutControls();
    });

    // The order matters: CreateActions binds FListButtons by index 0 to 4, and AfterLocalization's
    // What's This texts follow the same order.
    for (const char* name : {"AddExamButton", "RenameButton", "RemoveButton", "PropertiesButton", "HistoryButton"}) {
        auto* button = new TRectButton(FCenterPanel);
        button->setObjectName(QLatin1String(name));
        FListButtons << button;
    }
    FBeginButton = new TPNGButton(FCenterPanel);
    FBeginButton->setObjectName(QStringLiteral("BeginButton"));
    auto* version = new QLabel(QStringLiteral("v") + PlayerVersionText, FCenterPanel);
    version->setObjectName(QStringLiteral("VersionLabel"));
    QPalette grey = version->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    version->setPalette(grey);
    version->adjustSize();
    FVersionLabel = version;

    resize(kMainFormStartWidth, kMainFormStartHeight);
    setMinimumSize(400, 300);
}

void TZELManagerMainForm::LayoutControls() {
    // Returns until CreateControls has made the caption panel, since resizes and item count
    // changes can ask for a layout earlier.
    if (!FCaptionPanel)
        return;
    const int w = centralWidget()->width();
    const int h = centralWidget()->height();
    FCaptionPanel->setGeometry(0, 0, w, kCaptionHeight);
    FBottomPanel->setGeometry(5, h - 3, w - 10, 3);
    // The centre panel fills the space between the caption and the bottom strip. For example, with
    // a height of 500 it starts at 67 and is 500 - 62 - 13 = 425 high.
    FCenterPanel->setGeometry(5, kCaptionHeight + 5, w - 10, h - kCaptionHeight - 13);
    const int cw = FCenterPanel->width();
    const int ch = FCenterPanel->height();
    // The button column is at least 140 wide, or the widest caption plus 10 when that is wider.
    const int buttonWidth = std::max(140, [this] {
        int widest = 0;
        for (TRectButton* button : FListButtons)
            widest = std::max(widest, button->CaptionWidth() + 10);
        return widest;
    }());
    // For example, with the panel 800 wide and buttons 140 wide, the grid's right edge is at 630,
    // so the grid is 615 wide, or 601 while the scroll bar shows.
    const int gridRight = cw - buttonWidth - 30;
    const bool scroll = FScrollPanel->isVisible();
    FGrid->setGeometry(15, 15, gridRight - 15 - (scroll ? 14 : 0), ch - 30);
    FGrid->SetColWidths(0, FGrid->width());
    FScrollPanel->setGeometry(gridRight - 14, 15, 14, ch - 30);
    FScrollBar->setGeometry(0, 0, 14, ch - 30);
    const QSize begin = FBeginButton->sizeHint().isValid() ? FBeginButton->sizeHint() : QSize(buttonWidth, 60);
    const int beginHeight = std::max(60, begin.height());
    // A short window (down to the smallest one) packs the list buttons
    // closer and brings Start down to just above the version, so that Start
    // covers none of them.
    const int count = int(FListButtons.size());
    int pitch = 36;
    int beginBottom = 33;
    // For example, with 5 buttons, a pitch of 36, Start 60 high and a bottom gap of 33, the column
    // needs 15 + 180 + 60 + 33 = 288. In a panel 250 high with a version label 14 high, the gap
    // becomes 20 and the pitch becomes (250 - 15 - 60 - 20) / 5 = 31, clamped to between 24 and
    // 36, so the buttons are 27 high.
    if (15 + count * pitch + beginHeight + beginBottom > ch) {
        beginBottom = FVersionLabel->height() + 6;
        pitch = std::clamp((ch - 15 - beginHeight - beginBottom) / std::max(count, 1), 24, 36);
    }
    int top = 15;
    for (TRectButton* button : FListButtons) {
        button->setGeometry(cw - buttonWidth - 15, top, buttonWidth, std::min(30, pitch - 4));
        top += pitch;
    }
    // Start sits at the bottom but never above the slot after the last list button.
    FBeginButton->setGeometry(cw - buttonWidth - 15, std::max(top, ch - beginBottom - beginHeight), buttonWidth,
                              beginHeight);
    FVersionLabel->move(cw - FVersionLabel->width() - 5, ch - FVersionLabel->height() - 4);
}

QAction* TZELManagerMainForm::AddAction(const QString& AName, const QString& AText, const QKeySequence& AShortcut,
                                        const std::function<void()>& ACommand) {
    auto* action = new QAction(AText, this);
    action->setObjectName(AName);
    // A window shortcut works anywhere in this window but not in the dialogs it opens. Adding the
    // action to the window keeps its key working even when no open menu shows it.
    if (!AShortcut.isEmpty()) {
        action->setShortcut(AShortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    addAction(action);
    ConnectCommand(action, &QAction::triggered, this, ACommand);
    return action;
}

void TZELManagerMainForm::CreateActions() {
    // Actions are later found by these object names as strings (Action, CreateMenus,
    // UpdateActions), so renaming one means changing every use.
    AddAction(QStringLiteral("acFileAdd"), QStringLiteral("&Add..."), QKeySequence(Qt::Key_Insert),
              [this] { AddExamDialog(); });
    AddAction(QStringLiteral("acFileRename"), QStringLiteral("Re&name"), QKeySequence(Qt::Key_F2),
              [this] { RenameExam(); });
    AddAction(QStringLiteral("acFileRemove"), QStringLiteral("&Remove"), QKeySequence(Qt::Key_Delete),
              [this] { RemoveExams(); });
    AddAction(QStringLiteral("acShowInFolder"), QStringLiteral("Show &in folder"), {}, [this] { ShowInFolder(); });
    AddAction(QStringLiteral("acFileProperteis"), QStringLiteral("&Properties"), {},
              [this] { ShowFileProperties(); });
    AddAction(QStringLiteral("acFileExit"), QStringLiteral("E&xit"), {}, [this] { close(); });
    AddAction(QStringLiteral("acExamStart"), QStringLiteral("&Start..."), QKeySequence(Qt::Key_F5),
              [this] { StartExam(); });
    AddAction(QStringLiteral("acExamSelectAll"), QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A),
              [this] {
                  // Hidden during an exam, so Ctrl+A then does nothing here.
                  if (!isVisible())
                      return;
                  FGrid->SelectAll();
                  FGrid->update();
              });
    AddAction(QStringLiteral("acExamHistory"), QStringLiteral("&History"), {}, [this] { ShowHistoryForm(); });
    AddAction(QStringLiteral("acExamOptions"), QStringLiteral("&Options..."), {}, [this] { ShowOptions(); });
    AddAction(QStringLiteral("acHelpContents"), QStringLiteral("&Contents"), QKeySequence(Qt::Key_F1),
              [this] { OpenHelpTopic(HelpContentsTopic()); });
    AddAction(QStringLiteral("acHelpWhatsThis"), QStringLiteral("What's This?"), QKeySequence(Qt::SHIFT | Qt::Key_F1),
              [this] { EnterWhatsThisMode(); });
    AddAction(QStringLiteral("acHelpQuickStart"), QStringLiteral("&Quick Start"), {},
              [this] { OpenHelpTopic(HelpQuickStartTopic()); });
    AddAction(QStringLiteral("acHelpAppOnTheWeb"), QStringLiteral("on the &Web"), {},
              [this] { OpenUrl(this, ProductWebPage); });
    AddAction(QStringLiteral("mnuCheckForUpdate"), QStringLiteral("Check for &Update..."), {},
              [this] {
                  // A check made for this click only; the hook may configure it before CheckNow
                  // runs.
                  TPlayerUpdateCheck check(this);
                  if (FHooks.PrepareUpdateCheck)
                      FHooks.PrepareUpdateCheck(check);
                  check.CheckNow();
              });
    AddAction(QStringLiteral("acHelpAbout"), QStringLiteral("&About"), {}, [this] { ShowAbout(); });

    // The buttons are bound by index in the order CreateControls made them.
    FListButtons[0]->SetAction(Action(QStringLiteral("acFileAdd")));
    FListButtons[1]->SetAction(Action(QStringLiteral("acFileRename")));
    FListButtons[2]->SetAction(Action(QStringLiteral("acFileRemove")));
    FListButtons[3]->SetAction(Action(QStringLiteral("acFileProperteis")));
    FListButtons[4]->SetAction(Action(QStringLiteral("acExamHistory")));
    FBeginButton->SetAction(Action(QStringLiteral("acExamStart")));
}

// Null when no child action has that name.
QAction* TZELManagerMainForm::Action(const QString& AName) const { return findChild<QAction*>(AName); }

void TZELManagerMainForm::CreateMenus() {
    auto menu = [this](const char* AName) {
        auto* result = new QMenu(this);
        result->setObjectName(QLatin1String(AName));
        return result;
    };
    auto add = [this](QMenu* AMenu, std::initializer_list<const char*> ANames) {
        for (const char* name : ANames) {
            // An empty name stands for a separator.
            if (!*name)
                AMenu->addSeparator();
            else
                AMenu->addAction(Action(QLatin1String(name)));
        }
    };
    FFileMenu = menu("FilePopupMenu");
    add(FFileMenu, {"acFileAdd", "", "acFileRemove", "", "acFileProperteis", "", "acFileExit"});
    FExamMenu = menu("ExamPopupMenu");
    add(FExamMenu, {"acExamStart", "", "acExamSelectAll", "", "acExamHistory", "acExamOptions"});
    FHelpMenu = menu("HelpPopupMenu");
    add(FHelpMenu, {"acHelpContents", "acHelpWhatsThis", "acHelpQuickStart", "", "acHelpAppOnTheWeb",
                    "mnuCheckForUpdate", "", "acHelpAbout"});
    // The help ships apart from the program: without it its commands hide.
    Action(QStringLiteral("acHelpContents"))->setVisible(QFileInfo(HelpContentsTopic()).isFile());
    Action(QStringLiteral("acHelpQuickStart"))->setVisible(QFileInfo(HelpQuickStartTopic()).isFile());
    FExamListPopupMenu = menu("ExamListPopupMenu");
    add(FExamListPopupMenu, {"acExamStart", "", "acFileAdd", "acFileRename", "acFileRemove", "", "acShowInFolder", "",
                             "acFileProperteis"});
    // The default action is the one a double click or Enter would suggest; it is shown as such in
    // the grid's menu.
    FExamListPopupMenu->setDefaultAction(Action(QStringLiteral("acExamStart")));

    const std::pair<const char*, QMenu*> buttons[] = {
        {"File", FFileMenu}, {"Exam", FExamMenu}, {"Help", FHelpMenu}};
    for (const auto& [name, popup] : buttons) {
        TZELTextButton* button = FCaptionPanel->AddMenuItem(QLatin1String(name), QLatin1String(name));
        button->setObjectName(QStringLiteral("mnu") + QLatin1String(name));
        // The index into FCaptionMenus, captured by value for the click, the shortcut and the Left
        // and Right handling in eventFilter.
        const int index = int(FCaptionMenus.size());
        FCaptionMenus.emplace_back(button, popup);
        connect(button, &TZELButton::OnClick, this, [this, index] { PopupCaptionMenu(index); });
        // Within an open menu Left and Right go on to the neighbouring one,
        // as along a menu bar.
        popup->installEventFilter(this);
        // Made without a key; UpdateMenuShortcuts gives it the mnemonic of the button's caption.
        auto* shortcut = new QShortcut(this);
        connect(shortcut, &QShortcut::activated, this, [this, index] { PopupCaptionMenu(index); });
        FCaptionMenuShortcuts.push_back(shortcut);
    }
    // F10 opens the first menu, as it enters a menu bar.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] { PopupCaptionMenu(0); });
    UpdateMenuShortcuts();
}

void TZELManagerMainForm::PopupCaptionMenu(int AIndex) {
    // An index out of range, or a hidden window, does nothing.
    if (AIndex < 0 || AIndex >= int(FCaptionMenus.size()) || !isVisible())
        return;
    const auto& [button, popup] = FCaptionMenus[size_t(AIndex)];
    // The menu opens under the button's bottom left corner.
    popup->popup(button->mapToGlobal(QPoint(0, button->height())));
    // Opened from the keyboard the first item is ready for Enter and the
    // arrows.
    if (!popup->activeAction())
        for (QAction* action : popup->actions())
            if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                popup->setActiveAction(action);
                break;
            }
}

void TZELManagerMainForm::UpdateMenuShortcuts() {
    QList<QKeySequence> menuKeys;
    for (size_t i = 0; i < FCaptionMenuShortcuts.size() && i < FCaptionMenus.size(); ++i) {
        // The mnemonic of a caption such as "&File" is Alt+F. It is taken again after each
        // localization because the captions change.
        const QKeySequence key = QKeySequence::mnemonic(FCaptionMenus[i].first->Caption());
        FCaptionMenuShortcuts[i]->setKey(key);
        menuKeys << key;
    }
    // A menu owns its letter: a list button with the same accelerator (the
    // English History beside Help) would make the key open one or the other
    // by turns. Its command stays in the menus.
    QList<TRectButton*> buttons = FListButtons;
    buttons << FBeginButton;
    for (TRectButton* button : buttons)
        if (button)
            button->SetAcceleratorEnabled(!menuKeys.contains(QKeySequence::mnemonic(button->Caption())));
}

void TZELManagerMainForm::AfterLocalization() {
    // Appends the program's name to the localized About and web texts.
    if (QAction* about = Action(QStringLiteral("acHelpAbout")))
        about->setText(about->text() + QStringLiteral(" ZEL Player"));
    if (QAction* web = Action(QStringLiteral("acHelpAppOnTheWeb")))
        web->setText(QStringLiteral("ZEL Player ") + web->text());
    // The ZELDrawGrid text holds the column captions separated by "|".
    const QStringList columns = Text("ZELDrawGrid").split(QLatin1Char('|'));
    FGrid->SetCaptionList(columns);
    // What's This texts in the current language.
    FGrid->setWhatsThis(Text("WHATS_THIS_EXAM_LIST"));
    // One key for each of the five list buttons, in the same order.
    const char* buttonTexts[] = {"WHATS_THIS_ADD", "WHATS_THIS_RENAME", "WHATS_THIS_REMOVE", "WHATS_THIS_PROPERTIES",
                                 "WHATS_THIS_HISTORY"};
    for (int i = 0; i < FListButtons.size(); ++i)
        FListButtons[i]->setWhatsThis(Text(buttonTexts[i]));
    FBeginButton->setWhatsThis(Text("WHATS_THIS_START"));
    // New captions change the widths, so the menu items, the shortcuts and the layout are redone.
    FCaptionPanel->LayoutMenuItems();
    UpdateMenuShortcuts();
    LayoutControls();
}

// ---- state ----

int TZELManagerMainForm::SelectedCount() const {
    int count = 0;
    // Counts the exams that have a row and whose row is selected.
    for (int i = 0; i < FExamList->Count(); ++i)
        if (FExamList->GetExam(i)->ListItem && FExamList->GetExam(i)->ListItem->Selected())
            ++count;
    return count;
}

TExamItem* TZELManagerMainForm::FirstSelected() const {
    // The grid's order is the list's order.
    for (int row = 0; row < FGrid->ItemCount(); ++row) {
        const TZELListItem* shown = FGrid->GetZELListItem(row);
        if (!shown->Selected)
            continue;
        for (int i = 0; i < FExamList->Count(); ++i) {
            TExamItem* item = FExamList->GetExam(i);
            if (item->ListItem && static_cast<TGridRow*>(item->ListItem)->Item == shown)
                return item;
        }
    }
    return nullptr;
}

void TZELManagerMainForm::UpdateActions() {
    const int selected = SelectedCount();
    const bool launched = FExamIsLaunched;
    // DisableEditExamList locks Add, Remove and Rename; Properties has its own lock.
    const bool editable = !FManagerOptions->DisableEditExamList;
    auto enable = [this](const char* AName, bool AValue) {
        if (QAction* action = Action(QLatin1String(AName)))
            action->setEnabled(AValue);
    };
    enable("acFileAdd", editable && !launched);
    enable("acFileRemove", selected >= 1 && !launched && editable);
    // Rename, Properties, Show in folder and Start need exactly one selected exam; Remove takes
    // any number from one up.
    enable("acFileRename", selected == 1 && !launched && editable);
    enable("acFileProperteis", selected == 1 && !launched && !FManagerOptions->DisableViewFileProperties);
    enable("acShowInFolder", selected == 1 && !launched);
    enable("acExamStart", selected == 1 && !launched);
    // The history never opens over a running exam: its Answers would
    // replace the session.
    enable("acExamHistory", !launched);
    enable("acExamSelectAll", FGrid->ItemCount() > 0);
}

// ---- showing and activation ----

void TZELManagerMainForm::showEvent(QShowEvent* AEvent) {
    // Read before the base call: only the first show centres the window, restores its stored
    // bounds, parses the command line and schedules FirstActivation.
    const bool first = FFirstShow;
    TZELUIStateMainForm::showEvent(AEvent);
    LayoutControls();
    if (!first) {
        // A maximized window is placed by the window manager; moving it
        // would take it out of that state.
        if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            KeepPlacedPosition(this);
        return;
    }
    FFirstShow = false;
    if (screen()) {
        const QRect desktop = screen()->availableGeometry();
        // Centred first, so that stored bounds, when there are any, replace the centring.
        move(desktop.left() + (desktop.width() - width()) / 2, desktop.top() + (desktop.height() - height()) / 2);
    }
    LoadPlayerWindowBounds(this);
    KeepPlacedPosition(this);
    // The parse runs here, before the timer below, so RunFromCommandLine in FirstActivation sees
    // its results.
    if (FCommandLineMustBeParsed) {
        FCommandLineMustBeParsed = false;
        RunCommand(this, [this] { ParseCommandLine(); });
    }
    // The activation steps run once the window is up and the loop runs.
    QTimer::singleShot(0, this, [this] { FirstActivation(); });
}

void TZELManagerMainForm::resizeEvent(QResizeEvent* AEvent) {
    TZELUIStateMainForm::resizeEvent(AEvent);
    LayoutControls();
}

void TZELManagerMainForm::changeEvent(QEvent* AEvent) {
    TZELUIStateMainForm::changeEvent(AEvent);
    // Each activation after the first rereads the colour scheme, since another program may have
    // changed the database; the first is left to FirstActivation.
    if (AEvent->type() == QEvent::ActivationChange && isActiveWindow() && !FFirstActivation) {
        RunCommand(this, [this] { LoadColorScheme(); });
        // A history sort the database did not take is written as soon as
        // it takes it; until then it waits without a word.
        if (FDatabase && FHooks.SaveHistorySort)
            RunCommand(this, [this] { RunUnlessDatabaseBusy(*FDatabase, FHooks.SaveHistorySort); });
    }
}

void TZELManagerMainForm::FirstActivation() {
    // Runs once: the guard and the reset at the end keep a second queued call from repeating it.
    if (!FFirstActivation)
        return;
    // Reset in the colour-scheme dialog and the standard schemes give back
    // the font the exam window is built with.
    FManagerOptions->TakeBuiltDefaultFont();
    RunCommand(this, [this] { LoadColorScheme(); });
    FGridAdapter->Focus();
    // FFirstMessage limits the update success box, with its version text, to one showing.
    if (!FParameters.isEmpty() && FParameters.first() == UpdateSuccessParameter && FFirstMessage) {
        FFirstMessage = false;
        ForceForegroundWindow(this);
        ShowInformation(this, WithName(Text("UPDATE_SUCCESSFULLY_MESSAGE"), PlayerVersionText));
    }
    // Starts the exam flagged by ParseCommandLine, if there is one.
    RunCommand(this, [this] { RunFromCommandLine(); });
    // A due check loads the network library: not before the window shows.
    if (FHooks.CheckForUpdatesAtStart && FDatabase) {
        WhenPainted([this] {
            RunCommand(this, [this] {
                TUpdateSchedule schedule(FDatabase);
                // Kept as a member so the check outlives this lambda while it runs.
                FUpdateCheck = std::make_unique<TPlayerUpdateCheck>(this);
                if (FHooks.PrepareUpdateCheck)
                    FHooks.PrepareUpdateCheck(*FUpdateCheck);
                FUpdateCheck->CheckIfDue(schedule, QDateTime::currentDateTime());
            });
        });
    }
    // Cleared only here, so activations that come before this point do not reread the scheme in
    // changeEvent.
    FFirstActivation = false;
    Q_EMIT OnStarted();
}

void TZELManagerMainForm::ParseCommandLine() {
    // Handles only the add-file form, and nothing while the list is locked.
    if (ClassifyCommandLine(FParameters) != TCommandLineAction::AddFile || FManagerOptions->DisableEditExamList)
        return;
    // A file name split over several parameters is joined first; FirstSwitch is the index where
    // the switches begin.
    const TJoinedFileName joined = JoinFileNameParameters(FParameters);
    const QString name = joined.FileName.trimmed();
    const QFileInfo info(name);
    if (!info.exists()) {
        ShowError(this, WithName(Text("FILE_NOT_FOUND_MESSAGE"), name));
        return;
    }
    if (info.isDir()) {
        ShowError(this, WithName(Text("FILE_IS_A_FOLDER_MESSAGE"), name));
        return;
    }
    // Deselecting first leaves the added file as the only selection.
    FExamList->DeselectAll();
    TExamItem* item = FExamList->AddExamSilent(GetCorrectFileName(name), true, true, false);
    // With no switches after the name, the file is only listed.
    if (!item || joined.FirstSwitch >= FParameters.size())
        return;
    TZELExamLaunchOptions options = item->ZELExamLaunchOptions();
    TCommandLineRestrictions restrictions;
    // A switch for a setting the administrator locked comes back as a Locked error.
    restrictions.TimerLocked = FManagerOptions->DisableTurnOffTimer;
    restrictions.QuestionSetModeLocked = FManagerOptions->DisableSelectingQuestionSetMode;
    const TCommandLineSwitches switches =
        ParseCommandLineSwitches(FParameters, joined.FirstSwitch, options, restrictions);
    if (switches.Error == TCommandLineError::Locked) {
        // Named with the administrator's own setting, as the Options dialog
        // words it.
        const char* setting = switches.BadSwitch == QStringLiteral("\\T") ? "DisableTurnOffTimerCheckBox"
                                                                          : "DisableSelectingQuestionSetMode";
        ShowError(this, FormatText(Text("CMD_LINE_SWITCH_LOCKED"),
                                   {switches.BadSwitch, RemoveAmpersands(Text(setting))}));
        return;
    }
    if (switches.Error == TCommandLineError::BadTimeLimit) {
        // Refused as the Exam Mode dialog refuses it; the file stays listed.
        ShowError(this, Text("TIMER_LIMIT_ERROR"));
        return;
    }
    if (switches.Error != TCommandLineError::None) {
        ShowError(this, WithName(Text("CMD_LINE_SWITCH_ERROR"), switches.BadSwitch + QLatin1Char(' ') +
                                                                            switches.BadValue));
        return;
    }
    // Written only after every switch parsed cleanly. The options for this launch go to the
    // command-line slot rather than the item's own options, and Start marks the item for
    // RunFromCommandLine.
    item->ZELExamLaunchOptionsFromCommandLine() = options;
    FCommandLineOptions = switches.Options;
    item->RunFromCommandLine = switches.Start;
}

void TZELManagerMainForm::RunFromCommandLine() {
    TExamItem* item = nullptr;
    // If several exams are flagged, the last in list order wins.
    for (int i = 0; i < FExamList->Count(); ++i)
        if (FExamList->GetExam(i)->RunFromCommandLine)
            item = FExamList->GetExam(i);
    if (!item)
        return;
    // Cleared before the start, so the flag leads to one start only.
    item->RunFromCommandLine = false;
    // The exam window asks the password that guards exam starts, applies the
    // switches for this run only (CommandLineOptions) and undoes them.
    FCommandLineRun = true;
    bool started = false;
    if (FHooks.StartExam)
        started = FHooks.StartExam(*this, *item, true);
    if (started) {
        LaunchExamWindow();
    } else {
        // A failed start puts the stored options back at once, as ShowAgain would after the exam.
        FCommandLineRun = false;
        ReloadManagerOptions();
    }
}

void TZELManagerMainForm::ReloadManagerOptions() {
    RunCommand(this, [this] {
        // Options not stored (the default font) survive the reload.
        const QString fontName = FManagerOptions->DefaultFontName;
        const int fontSize = FManagerOptions->DefaultFontSize;
        const TFontStyles fontStyles = FManagerOptions->DefaultFontStyles;
        // The options in memory are the stored ones already (the exam
        // window put them back): a database another program holds leaves
        // them, without a word.
        if (FDatabase)
            RunUnlessDatabaseBusy(*FDatabase, [this] { FManagerOptions->LoadFromDataBase(); });
        FManagerOptions->DefaultFontName = fontName;
        FManagerOptions->DefaultFontSize = fontSize;
        FManagerOptions->DefaultFontStyles = fontStyles;
    });
}

void TZELManagerMainForm::LaunchExamWindow() {
    FExamIsLaunched = true;
    UpdateActions();
    // The maximized or full-screen state is remembered only while visible, so a hidden window
    // keeps the state it had before.
    if (isVisible())
        FStateBeforeExam = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    hide();
}

void TZELManagerMainForm::ShowAgain(bool) {
    FExamIsLaunched = false;
    // A command-line run's switches held only for that run, so the stored options are loaded back.
    if (FCommandLineRun) {
        FCommandLineRun = false;
        ReloadManagerOptions();
    }
    // Back with the state it had: its size alone would leave a window as
    // large as the screen but placed as a normal one, its buttons off it.
    if (FStateBeforeExam != Qt::WindowNoState)
        setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) |
                       FStateBeforeExam);
    show();
    raise();
    activateWindow();
    UpdateActions();
    FGridAdapter->Focus();
}

void TZELManagerMainForm::closeEvent(QCloseEvent* AEvent) {
    // While an exam runs the list is hidden: the request closes the exam.
    if (FExamIsLaunched) {
        AEvent->ignore();
        if (FHooks.CloseExamWindow)
            FHooks.CloseExamWindow();
        return;
    }
    // Saved before the event is accepted; without a database nothing is saved.
    RunCommand(this, [this] {
        if (FDatabase)
            SaveOptionsOnExit();
    });
    AEvent->accept();
    // The restart hook runs after the options are saved.
    if (FRestartApplication && FHooks.Restart)
        FHooks.Restart();
}

void TZELManagerMainForm::SaveOptionsOnExit() {
    // This is the last chance to keep the run's options: a database another
    // program holds gets the program's own word and the candidate's choice
    // to wait for it.
    SaveOptions(Text("OPTIONS_SAVE_BUSY"));
}

bool TZELManagerMainForm::SaveOptions(const QString& ABusyText) {
    // Loops until the save succeeds or the user cancels: a busy database asks to retry and any
    // other SQLite error propagates. Proxy settings are dropped only once written, so a retry does
    // not write them twice and a cancel keeps them for the next save.
    for (;;) {
        try {
            if (FUnsavedProxySettings) {
                FUnsavedProxySettings->SaveProxySettings();
                FUnsavedProxySettings.reset();
            }
            FManagerOptions->Save();
            if (FHooks.SaveHistorySort)
                FHooks.SaveHistorySort();
            return true;
        } catch (const ESQLiteException& E) {
            if (!E.DatabaseIsBusy())
                throw;
            if (!AskRetryWhileBusy(ABusyText))
                return false;
        }
    }
}

// ---- the password ----

bool TZELManagerMainForm::AskAdminPassword() {
    // With no password in use, or none set, the check counts as passed.
    if (!FManagerOptions->UseAdminPassword || !FManagerOptions->HasAdminPassword())
        return true;
    auto form = TZELUIStateForm::Create<TEnterPasswordForm>(this);
    // The dialog checks each typed password against the stored one through the options.
    form->CorrectPassword = [this](const QString& ATyped) { return FManagerOptions->CheckAdminPassword(ATyped); };
    return form->exec() == QDialog::Accepted;
}

// ---- commands ----

void TZELManagerMainForm::StartExam() {
    if (FExamIsLaunched)
        return;
    TExamItem* item = FirstSelected();
    // Needs exactly one selected exam; a running exam, a refused password or a hook that returns
    // false leaves the list window up.
    if (!item || SelectedCount() != 1)
        return;
    if (FManagerOptions->UseAdminPassword && FManagerOptions->RequestAdminPasswordOnBeginExam &&
        !AskAdminPassword())
        return;
    if (FHooks.StartExam && FHooks.StartExam(*this, *item, false))
        LaunchExamWindow();
}

void TZELManagerMainForm::AddExamDialog() {
    // A command given in What's This mode only ends the mode.
    if (SkipForContextMode())
        return;
    if (FManagerOptions->DisableEditExamList || FExamIsLaunched)
        return;
    QString folder = QDir::currentPath();
    if (FDatabase) {
        RunCommand(this, [&] {
            // A new table gets its one row (id 1) holding an empty folder, so the UPDATE below
            // always has a row to change.
            FDatabase->CreateTableIfMissing(
                InitialDirTable,
                QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, initial_dir TEXT)")
                    .arg(InitialDirTable),
                [this] {
                    FDatabase->ExecSQL(QStringLiteral("INSERT INTO %1 (initial_dir) VALUES (?)").arg(InitialDirTable),
                                       {QString()});
                });
            TSQLiteTable table =
                FDatabase->GetTable(QStringLiteral("SELECT initial_dir FROM %1 WHERE id = 1").arg(InitialDirTable));
            // An empty stored folder leaves the current directory.
            if (table.Count() > 0 && !table.FieldAsString(0).isEmpty())
                folder = table.FieldAsString(0);
        });
    }
    // The wheel router is off while the file dialog is open, so the dialog keeps its own wheel.
    SetAddFileDialogExecuted(true);
    const QStringList files = QFileDialog::getOpenFileNames(this, Text("ADD_EXAM_FILE_TITLE"), folder,
                                                            Text("ZEL_FILE_FILTER"));
    SetAddFileDialogExecuted(false);
    if (!files.isEmpty()) {
        if (FDatabase) {
            RunCommand(this, [&] {
                // The folder of the first chosen file is where the next Add opens.
                FDatabase->ExecSQL(QStringLiteral("UPDATE %1 SET initial_dir = ? WHERE id = 1").arg(InitialDirTable),
                                   {QFileInfo(files.first()).absolutePath()});
            });
        }
        AddExamFiles(files);
    }
    FGridAdapter->Focus();
    FGrid->update();
}

void TZELManagerMainForm::AddExamFiles(const QStringList& AFileNames) {
    // One file goes through AddChosenExamFile and several through AddExamFiles.
    if (AFileNames.size() == 1)
        FExamList->AddChosenExamFile(AFileNames.first());
    else
        FExamList->AddExamFiles(AFileNames);
    UpdateActions();
}

void TZELManagerMainForm::RenameExam() {
    if (SkipForContextMode())
        return;
    if (FManagerOptions->DisableEditExamList || FExamIsLaunched)
        return;
    TExamItem* item = FirstSelected();
    if (!item)
        return;
    auto form = TZELUIStateForm::Create<TRenameForm>(this);
    form->RenameZELEdit()->setText(item->Title());
    if (form->exec() != QDialog::Accepted)
        return;
    // The new title is written back to the list's row through Update.
    item->SetTitle(form->RenameZELEdit()->text());
    FExamList->Update(item);
    FGrid->update();
}

void TZELManagerMainForm::RemoveExams() {
    if (SkipForContextMode())
        return;
    if (FManagerOptions->DisableEditExamList || FExamIsLaunched || SelectedCount() == 0)
        return;
    // Removes only after a Yes.
    if (ShowWarningYesNoCaption(this, Text("REMOVE_EXAM_TITLE"), Text("REMOVE_EXAM_FROM_EXAM_LIST")) != IDYES)
        return;
    FExamList->RemoveSelected();
    FGrid->UpdateSelectedCells();
    FGridAdapter->Focus();
    FGrid->update();
    UpdateActions();
}

void TZELManagerMainForm::ShowFileProperties() {
    if (SkipForContextMode())
        return;
    if (FManagerOptions->DisableViewFileProperties || FExamIsLaunched)
        return;
    TExamItem* item = FirstSelected();
    if (!item)
        return;
    // A missing file is reported by name before the dialog is built.
    if (!QFileInfo::exists(item->FileName())) {
        ShowError(this, WithName(Text("FILE_NOT_FOUND_MESSAGE"), item->FileName()));
        return;
    }
    auto form = TZELUIStateForm::Create<TFilePropertiesForm>(this);
    try {
        form->SetFileName(item->FileName());
    } catch (const EFOpenError& E) {
        // A file that cannot be opened gets the open error's text and the designer hint;
        // unreadable or malformed content gets the format warning.
        ShowError(this, E.Message() + QStringLiteral("\n\n") + Text("FILE_MAY_BE_OPENED_IN_DESIGNER"));
        return;
    } catch (const EReadError&) {
        ShowWarning(this, Text("INVALID_FILE_FORMAT"));
        return;
    } catch (const EZELFileException&) {
        ShowWarning(this, Text("INVALID_FILE_FORMAT"));
        return;
    }
    form->setWindowTitle(form->windowTitle() + QStringLiteral(": ") + item->Title());
    form->exec();
    FGridAdapter->Focus();
}

void TZELManagerMainForm::ShowInFolder() {
    if (SkipForContextMode())
        return;
    TExamItem* item = FirstSelected();
    if (!item)
        return;
    // Opens the folder that holds the file.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(item->FileName()).absolutePath()));
}

void TZELManagerMainForm::ShowHistoryForm(bool ASessionsTab) {
    if (SkipForContextMode())
        return;
    if (FExamIsLaunched)
        return;
    // The password is asked before any loading, so a refused password reads nothing.
    if (FManagerOptions->UseAdminPassword && FManagerOptions->RequestAdminPasswordOnViewHistory &&
        !AskAdminPassword())
        return;
    if (!HistoryReadable())
        return;
    // ASessionsTab is passed on to the hook.
    if (FHooks.ShowHistory)
        FHooks.ShowHistory(*this, ASessionsTab);
}

bool TZELManagerMainForm::AskRetryWhileBusy(const QString& AText) {
    // True only for Retry.
    return ShowMessageBoxCentred(GetOwnerWindowHandle(this), AText, ProgramName(),
                                 MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY;
}

bool TZELManagerMainForm::HistoryReadable() {
    // A window without the records would look as if they were lost: it
    // opens once they are read, or not at all.
    TZELHistoryManager& history = HistoryManager();
    // Each pass tries a load, returns once nothing is pending, and otherwise asks: Retry tries
    // again and Cancel gives false.
    for (;;) {
        if (!history.LoadPending())
            return true;
        history.LoadFromDataBase(false);
        if (!history.LoadPending())
            return true;
        if (!AskRetryWhileBusy(Text("HISTORY_LOAD_BUSY")))
            return false;
    }
}

void TZELManagerMainForm::ShowOptions() {
    // With a password in use, opening the options always asks for it.
    if (FManagerOptions->UseAdminPassword && !AskAdminPassword())
        return;
    // The dialog shows what is stored: without it, its OK would store
    // blank proxy settings over the real ones.
    if (FDatabase) {
        // A busy database asks to retry or cancel, a cancel leaves the dialog closed, and other
        // SQLite errors propagate.
        for (;;) {
            try {
                TProxySettings(FDatabase).LoadProxySettings();
                break;
            } catch (const ESQLiteException& E) {
                if (!E.DatabaseIsBusy())
                    throw;
                if (!AskRetryWhileBusy(Text("OPTIONS_LOAD_BUSY")))
                    return;
            }
        }
    }
    auto form = TZELUIStateForm::Create<TSettingsForm>(this, FDatabase);
    form->LoadManagerOptions(*FManagerOptions);
    if (form->exec() != QDialog::Accepted)
        return;
    // The choices hold from now on, stored or not.
    FUnsavedProxySettings = form->ChosenProxySettings();
    form->SaveManagerOptions(*FManagerOptions);
    // Saved at once when there is a database; otherwise the options hold in memory only.
    if (FDatabase)
        SaveOptions(Text("OPTIONS_APPLY_BUSY"));
    // The scheme is reloaded so that the chosen one shows at once.
    LoadColorScheme();
    if (form->RestartApplication()) {
        FRestartApplication = true;
        // close runs closeEvent, which saves and then restarts through the hook.
        close();
    }
}

void TZELManagerMainForm::ShowAbout() {
    auto form = TZELUIStateForm::Create<TAboutForm>(this);
    form->exec();
}

void TZELManagerMainForm::DropFiles(const QStringList& APaths) {
    if (FManagerOptions->DisableEditExamList || FExamIsLaunched || APaths.isEmpty())
        return;
    // Each path is added with the rest deselected, so each added file is selected on its own; a
    // folder is reported and skipped.
    FExamList->SaveSelection();
    FExamList->DeselectAll();
    for (const QString& path : APaths) {
        FExamList->DeselectAll();
        if (QFileInfo(path).isDir()) {
            ShowError(this, WithName(Text("FILE_IS_A_FOLDER_MESSAGE"), path));
            continue;
        }
        FExamList->AddChosenExamFile(path);
    }
    FGridAdapter->Focus();
    UpdateActions();
}

void TZELManagerMainForm::dragEnterEvent(QDragEnterEvent* AEvent) {
    // Only URL drags are accepted, and only while the list may be edited.
    if (AEvent->mimeData()->hasUrls() && !FManagerOptions->DisableEditExamList)
        AEvent->acceptProposedAction();
}

void TZELManagerMainForm::dropEvent(QDropEvent* AEvent) {
    QStringList paths;
    // URLs that are not local files are dropped silently.
    for (const QUrl& url : AEvent->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    AEvent->acceptProposedAction();
    // The drop's source waits for this handler: the boxes come after it.
    QTimer::singleShot(0, this, [this, paths] { RunCommand(this, [&] { DropFiles(paths); }); });
}

bool TZELManagerMainForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        for (size_t i = 0; i < FCaptionMenus.size(); ++i) {
            if (FCaptionMenus[i].second != AWatched || (key != Qt::Key_Left && key != Qt::Key_Right))
                continue;
            const int count = int(FCaptionMenus.size());
            // Left and Right move to the previous and next menu with wrap-around. For example,
            // with three menus, Left from the first gives (0 + 2) % 3 = 2, the last.
            const int next = (int(i) + (key == Qt::Key_Right ? 1 : count - 1)) % count;
            FCaptionMenus[i].second->hide();
            PopupCaptionMenu(next);
            return true;
        }
    }
    if (AWatched == FGrid) {
        if (AEvent->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // UpdateActions runs first so the enabled check reflects the current selection
                // rather than the last idle pass. Enter is taken either way.
                if (QAction* start = Action(QStringLiteral("acExamStart")); start && (UpdateActions(), start->isEnabled()))
                    RunCommand(this, [this] { StartExam(); });
                return true;
            }
        } else if (AEvent->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(AEvent);
            if (mouse->button() == Qt::RightButton) {
                const QPoint cell = FGrid->MouseToCell(mouse->position().toPoint());
                // A right click on an unselected row selects that row only, while a click on a
                // selected row keeps the whole selection. A click below the last row keeps the
                // selection and still shows the menu.
                if (cell.y() >= 0 && cell.y() < FGrid->ItemCount()) {
                    TZELListItem* shown = FGrid->GetZELListItem(cell.y());
                    if (!shown->Selected)
                        FGrid->SetSelection({0, cell.y(), 0, cell.y()});
                    FGrid->UpdateSelectedCells();
                    FGrid->update();
                }
                UpdateActions();
                ShowGridMenu(mouse->globalPosition().toPoint());
                return true;
            }
        }
    }
    return TZELUIStateMainForm::eventFilter(AWatched, AEvent);
}

void TZELManagerMainForm::ShowGridMenu(const QPoint& AGlobal) { FExamListPopupMenu->popup(AGlobal); }

// ---- help ----

QString TZELManagerMainForm::HelpContentsTopic() {
    // Both help paths lie under CommonDataFolder.
    return QDir(CommonDataFolder).filePath(QStringLiteral("html/index.html"));
}

QString TZELManagerMainForm::HelpQuickStartTopic() {
    return QDir(CommonDataFolder).filePath(QStringLiteral("html/quick_start/tutorial_take_an_exam.html"));
}

void TZELManagerMainForm::OpenHelpTopic(const QString& APath) {
    if (QFileInfo(APath).isFile())
        QDesktopServices::openUrl(QUrl::fromLocalFile(APath));
}

void TZELManagerMainForm::EnterWhatsThisMode() {
    if (QWhatsThis::inWhatsThisMode())
        return;
    // Marks the mode as entered from this command, so the list commands end it through
    // SkipForContextMode instead of running.
    FContextMode = true;
    QWhatsThis::enterWhatsThisMode();
}

bool TZELManagerMainForm::SkipForContextMode() {
    if (!FContextMode)
        return false;
    // The command that came while the mode was on only ends it.
    FContextMode = false;
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();
    return true;
}

bool TZELManagerMainForm::event(QEvent* AEvent) {
    // The mode ended by a click that showed a text, or by Escape: the next
    // command runs again.
    if (AEvent->type() == QEvent::LeaveWhatsThisMode)
        FContextMode = false;
    return TZELUIStateMainForm::event(AEvent);
}

// ---- the wheel ----

namespace {
// AWindow or one of the windows it opened (owner chains, not one window's
// children).
bool OpenedBy(QWidget* AWindow, const QWidget* AOwner) {
    // Walks up through parent widgets from AWindow, including AWindow itself.
    for (QWidget* at = AWindow; at; at = at->parentWidget())
        if (at == AOwner)
            return true;
    return false;
}
}  // namespace

TWheelClaim TZELManagerMainForm::WheelClaim(QWidget* AReceiver) const {
    // While the Add dialog is open nothing is claimed. While the exam window shows, only its hook
    // decides. Otherwise the main window, the history window and the score reports opened under it
    // are routed.
    if (FAddFileDialogExecuted)
        return TWheelClaim::wcNone;
    QWidget* window = AReceiver->window();
    QWidget* exam = FHooks.ExamWindow ? FHooks.ExamWindow() : nullptr;
    if (exam && exam->isVisible())
        return FHooks.ExamClaimsWheel && FHooks.ExamClaimsWheel(window) ? TWheelClaim::wcRoute : TWheelClaim::wcNone;
    if (!isVisible())
        return TWheelClaim::wcNone;
    if (window == this)
        return TWheelClaim::wcRoute;
    // The history window and the score report it opened; its other boxes
    // and dialogs keep their own wheel.
    if (FCurrentHistoryForm && (window == FCurrentHistoryForm ||
                                (qobject_cast<TScoreReportViewerForm*>(window) && OpenedBy(window, FCurrentHistoryForm))))
        return TWheelClaim::wcRoute;
    return TWheelClaim::wcNone;
}

int TZELManagerMainForm::MouseWheel(const QPoint& AGlobalPos, int AWheelDelta) {
    // An open history window takes every turn.
    if (FCurrentHistoryForm) {
        FCurrentHistoryForm->MouseWheel(AGlobalPos, AWheelDelta);
        return -1;
    }
    if (FGrid->isVisible() && FGrid->rect().contains(FGrid->mapFromGlobal(AGlobalPos))) {
        // One row per turn whatever the size of the delta: a delta of zero or less moves down a
        // row and a positive one moves up.
        FScrollBar->SetPosition(FScrollBar->Position() + (AWheelDelta <= 0 ? 1 : -1));
        FScrollBar->PerformScroll();
        FScrollBar->update();
    }
    return -1;
}

void TZELManagerMainForm::SetAddFileDialogExecuted(bool AValue) {
    FAddFileDialogExecuted = AValue;
    // The router is disabled while the dialog is open and enabled again after it.
    FWheelRouter->SetEnabled(!AValue);
}

// ---- later starts ----

namespace {

// Later starts waiting at once beyond this only come to the front: each
// waiting one may show a box of its own.
constexpr int MaxPendingHandOvers = 32;

}  // namespace

void TZELManagerMainForm::ParametersReceived(const QStringList& AParameters) {
    // A call that comes while one is being handled (for example from a box's event loop) is
    // queued: a duplicate of a queued one is dropped, and beyond 32 it is only counted. The first
    // call works through the queue itself.
    if (FHandingOver) {
        if (FPendingHandOvers.contains(AParameters))
            return;
        if (FPendingHandOvers.size() < MaxPendingHandOvers)
            FPendingHandOvers.append(AParameters);
        else
            ++FDroppedHandOvers;
        return;
    }
    FHandingOver = true;
    QStringList parameters = AParameters;
    for (;;) {
        // While an exam runs, its window is the one that comes forward.
        QWidget* exam = FExamIsLaunched && FHooks.ExamWindow ? FHooks.ExamWindow() : nullptr;
        // The window that comes forward is brought back from minimized first and then raised.
        QWidget* front = exam && exam->isVisible() ? exam : this;
        if (front->isMinimized())
            front->showNormal();
        if (front->isVisible()) {
            front->raise();
            front->activateWindow();
        }
        for (int i = 0; i < parameters.size(); ++i)
            RunCommand(this, [&] { ParamProcessor(parameters[i], i + 1); });
        if (FPendingHandOvers.isEmpty() && FDroppedHandOvers > 0) {
            // Said once the queue is through, so the user knows which
            // starts to repeat; more may come while this box shows.
            const int dropped = std::exchange(FDroppedHandOvers, 0);
            ShowWarning(this, FormatText(Text("PLAYER_BUSY_HANDOVERS_DROPPED"), {QString::number(dropped)}));
        }
        if (FPendingHandOvers.isEmpty())
            break;
        parameters = FPendingHandOvers.takeFirst();
    }
    FHandingOver = false;
}

void TZELManagerMainForm::ParamProcessor(const QString& AParam, int AIndex) {
    // An exam is running: only the front.
    if (!isVisible() || FExamIsLaunched)
        return;
    FExamList->SaveSelection();
    FExamList->DeselectAll();
    bool placed = false;
    // Only the first parameter, ending in ".ZEL" in any case, is taken as a file, and only while
    // the list may be edited.
    if (AIndex == 1 && AParam.trimmed().toUpper().endsWith(QStringLiteral(".ZEL")) &&
        !FManagerOptions->DisableEditExamList) {
        const QString name = GetCorrectFileName(AParam.trimmed());
        const QFileInfo info(name);
        // A file that is already listed is selected and focused rather than added again.
        if (TExamItem* listed = FExamList->IsExamPresent(name)) {
            listed->ListItem->SetSelected(true);
            listed->ListItem->SetFocused(true);
            FGridAdapter->SetCurrentRow(listed->ListItem);
            FGridAdapter->UpdateSelectedCells();
            FGrid->update();
            placed = true;
        } else if (!info.exists()) {
            // Said as a fresh start says it: the file is missing, not busy.
            FExamList->RestoreSelection();
            ShowError(this, WithName(Text("FILE_NOT_FOUND_MESSAGE"), name));
        } else if (info.isDir()) {
            FExamList->RestoreSelection();
            ShowError(this, WithName(Text("FILE_IS_A_FOLDER_MESSAGE"), name));
        } else {
            placed = FExamList->AddExamFromFile(name, true, false, false) != nullptr;
        }
        // The window comes to the front for every file parameter, whether it was found, added or
        // refused.
        ForceForegroundWindow(this);
    }
    // Anything but a file added or found leaves the list as it was, its
    // commands with it.
    if (!placed)
        FExamList->RestoreSelection();
    FGridAdapter->UpdateSelectedCells();
    FGrid->update();
    UpdateActions();
}

// ---- start-up additions ----

void TZELManagerMainForm::FolderScan() {
    // Returns at once when folder scanning is off.
    if (!FManagerOptions->ScanFolder)
        return;
    const QString folder = FManagerOptions->FolderName.trimmed();
    const QFileInfo info(folder);
    const QString check = QLatin1Char(' ') + Text("CHECK_LOAD_FILES_OPTION");
    // An empty, missing or non-folder path gets ERROR_3, and an unreadable one gets ERROR_5; both
    // point to the load option.
    if (folder.isEmpty() || !info.exists() || !info.isDir()) {
        ShowError(this, Text("ERROR_ON_LOAD_EXAM_LIST") + QLatin1Char(' ') + Text("ERROR_3") + check);
        return;
    }
    if (!info.isReadable() || !info.isExecutable()) {
        ShowError(this, Text("ERROR_ON_LOAD_EXAM_LIST") + QLatin1Char(' ') + Text("ERROR_5") + check);
        return;
    }
    const QDir dir(folder);
    // Readable files only, in name order, with a "zel" suffix in any case.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        if (file.suffix().toLower() != QStringLiteral("zel"))
            continue;
        // One bad file does not stop the scan.
        RunCommand(this, [&] { FExamList->AddExamSilent(file.absoluteFilePath(), false, false, true); });
    }
}

QString TZELManagerMainForm::SampleExamPath() {
    return (IncludeTrailingBackslash(GetCommonAppDataFolder()) + QStringLiteral("ZEL Rida Zizerediz/samples/Exam Sample.zel"))
        .trimmed();
}

QString TZELManagerMainForm::CaseStudySamplePath() {
    return QFileInfo(SampleExamPath()).absoluteDir().filePath(QStringLiteral("Case Study Sample.zel"));
}

QString TZELManagerMainForm::FBundledSamplePath;

QString TZELManagerMainForm::BundledSamplePath() {
    // A path set through SetBundledSamplePath replaces the one next to the executable.
    if (!FBundledSamplePath.isNull())
        return FBundledSamplePath;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("samples/Exam Sample.zel"));
}

void TZELManagerMainForm::SetBundledSamplePath(const QString& APath) { FBundledSamplePath = APath; }

void TZELManagerMainForm::WhenPainted(std::function<void()> AStep) {
    // After the first paint the step runs on the next loop pass; before it, the step waits in
    // FAfterPaint.
    if (FPainted)
        QTimer::singleShot(0, this, std::move(AStep));
    else
        FAfterPaint.push_back(std::move(AStep));
}

void TZELManagerMainForm::FinishFirstStart() {
    if (!FFirstStartPending)
        return;
    // Cleared first, so a second call does nothing.
    FFirstStartPending = false;
    // The samples built with the program come into the shared data folder,
    // where the first start of any player of this user finds them.
    const QDir bundledFolder = QFileInfo(BundledSamplePath()).absoluteDir();
    for (const QString& sample : {SampleExamPath(), CaseStudySamplePath()}) {
        // The main sample uses BundledSamplePath; the case study sample takes the same file name
        // in the bundled folder.
        const QString bundled = sample == SampleExamPath()
                                    ? BundledSamplePath()
                                    : bundledFolder.filePath(QFileInfo(sample).fileName());
        // An existing sample is never overwritten.
        if (!QFileInfo::exists(sample) && QFileInfo::exists(bundled)) {
            QDir().mkpath(QFileInfo(sample).absolutePath());
            QFile::copy(bundled, sample);
        }
        // Listed unless it is already present.
        if (QFileInfo::exists(sample) && !FExamList->IsExamPresent(sample))
            RunCommand(this, [&] { FExamList->AddExamFromFile(sample, false, false, false); });
    }
    RunCommand(this, [this] {
        // The flag table is created whatever the copies did, so the samples are tried on one start
        // only.
        FDatabase->CreateTableIfMissing(
            FirstStartFlagTable,
            QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT)").arg(FirstStartFlagTable));
    });
}

void TZELManagerMainForm::LoadColorScheme() {
    if (!FDatabase)
        return;
    // Read again at every activation, the scheme is worth no box: while
    // another program holds the database the scheme in memory stays and the
    // next activation reads it.
    try {
        RunUnlessDatabaseBusy(*FDatabase, [this] {
            // A new table gets one row with its default colours, and then nothing is read from it.
            const bool created = FDatabase->CreateTableIfMissing(
                ColorSchemeTable,
                QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, back_color INTEGER, "
                               "text_color INTEGER, font_style BLOB)")
                    .arg(ColorSchemeTable),
                [this] {
                    FDatabase->ExecSQL(
                        QStringLiteral("INSERT INTO %1 (back_color, text_color) VALUES (?, ?)").arg(ColorSchemeTable),
                        {16777215, 0});
                });
            TSQLiteTable table;
            if (!created)
                table = FDatabase->GetTable(
                    QStringLiteral("SELECT back_color, text_color, font_style FROM %1 ORDER BY id LIMIT 1")
                        .arg(ColorSchemeTable));
            // Read whole: only now does the scheme in memory change.
            FManagerOptions->CustomFontName.clear();
            FManagerOptions->CustomFontSize = 0;
            FManagerOptions->CustomFontStyleBits = 0;
            if (created) {
                FManagerOptions->SetBackgroundColor(Qt::white);
                FManagerOptions->SetTextColor(Qt::black);
                return;
            }
            // The stored row is used only when ColorScheme is 2.
            if (table.Count() == 0 || FManagerOptions->ColorScheme != 2)
                return;
            // The question font of the scheme; a damaged record is no font.
            if (!table.FieldIsNull(2))
                DecodeSchemeFont(table.FieldAsBytes(2), FManagerOptions->CustomFontName,
                                 FManagerOptions->CustomFontSize, FManagerOptions->CustomFontStyleBits);
            // A row damaged by hand (a null or a text) reads as the default.
            const bool usable = !table.FieldIsNull(0) && !table.FieldIsNull(1);
            // Each stored value is masked to 24 bits and read as a BGR colour.
            FManagerOptions->SetBackgroundColor(usable ? BGRColor(unsigned(table.FieldAsInteger(0) & 0xFFFFFF))
                                                       : QColor(Qt::white));
            FManagerOptions->SetTextColor(usable ? BGRColor(unsigned(table.FieldAsInteger(1) & 0xFFFFFF))
                                                 : QColor(Qt::black));
        });
    } catch (const ESQLiteException& E) {
        // Errors other than a busy database are shown.
        ShowDatabaseException(this, E);
    }
}

}  // namespace zel::player
