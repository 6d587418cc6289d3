/*
 * Runs the score history dialog. One tab lists stored exam records and the other lists saved
 * unfinished sessions, each in a grid whose rows carry a THistoryRowData or TSessionRowData
 * wrapper pointing back at the record or session. LoadItems rebuilds both grids from
 * HistoryManager and ExamSessionsContainerLink, re-selecting the same records by database ID.
 * After selections, loads and deletions, UpdateActions passes an input struct through
 * HistoryActionStates and applies the result to the actions that the labels, menus and shortcuts
 * share. Commands open reports, answers, retakes and sessions through the ExamCalls callbacks,
 * save or export files, and delete records. The grids' sort order is kept in SortState and read
 * from and written to a one-row SQLite table.
 */
#include "player/HistoryFormUnit.h"
#include "player/PlayerPrintModule.h"

#include "model/CRC32Fast.h"
#include "model/ZELStream.h"
#include "platform/Colors.h"
#include "platform/SQLite.h"
#include "platform/Streams.h"
#include "platform/Texts.h"
#include "platform/richtext/RichRTF.h"
#include "platform/widgets/richtext/RichView.h"
#include "player/ScoreReportFrameUnit.h"
#include "player/ScoreReportViewerFormUnit.h"
#include "services/CommandGuard.h"
#include "services/ZELRoutine.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"
#include "session/ExamSessionsContainer.h"
#include "session/ManagerRoutines.h"
#include "session/ZELHistory.h"
#include "session/ZELManagerOptions.h"
#include "views/controls/FlatTabControl.h"
#include "views/controls/ZELCaptionPanel.h"
#include "views/controls/ZELExamGrids.h"
#include "views/controls/ZELHistoryList.h"
#include "views/controls/ZELLabels.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSaveFile>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace zel {

namespace {

// Looks up localized text by a Latin-1 key. Action object names double as their caption keys.
QString Key(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// The row data of the two grids: the record or the session a row shows.
class THistoryRowData : public TListItemData {
public:
    // Holds the record pointer without owning it. FRowData owns this wrapper, and the grid row's
    // Data points at it.
    explicit THistoryRowData(TZELHistoryItem* AItem) : Item(AItem) {}
    const TZELHistoryItem* Object() const { return Item; }
    TZELHistoryItem* Item;
};

class TSessionRowData : public TExamSessionListData {
public:
    explicit TSessionRowData(TExamSession* ASession) : Session(ASession) {}
    QDateTime ExamDate() const override {
        // Combines the calendar date from ExamDate with the clock time from ExamTime, keeping
        // ExamDate's time spec.
        return QDateTime(Session->ExamDate.date(), Session->ExamTime.time(), Session->ExamDate.timeSpec());
    }
    int PercentComplete() const override { return Session->PercentComplete; }
    const TExamSession* Object() const { return Session; }
    TExamSession* Session;
};

// The retake menu's items are 20 pixels high and the menu as wide as its
// widest caption and 25 pixels.
class TRetakeMenuStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType AType, const QStyleOption* AOption, const QSize& ASize,
                           const QWidget* AWidget) const override {
        if (AType == CT_MenuItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(AOption)) {
                QString text = item->text;
                // Unlike StripMenuAmpersands, remove drops every '&', so "&&" loses both
                // characters in the measured width.
                text.remove(QLatin1Char('&'));
                return {item->fontMetrics.horizontalAdvance(text) + 25, 20};
            }
        }
        return QProxyStyle::sizeFromContents(AType, AOption, ASize, AWidget);
    }
    // Owner-drawn items: the caption 10 pixels in, on the hover colour
    // when selected, grey when disabled.
    void drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                     const QWidget* AWidget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(AOption);
        // Separators and every element other than a menu item go to the base style unchanged.
        if (AElement != CE_MenuItem || !item || item->menuItemType == QStyleOptionMenuItem::Separator) {
            QProxyStyle::drawControl(AElement, AOption, APainter, AWidget);
            return;
        }
        const bool enabled = item->state.testFlag(State_Enabled);
        // A disabled item never shows as selected.
        const bool selected = enabled && item->state.testFlag(State_Selected);
        APainter->fillRect(item->rect, selected ? QColor(0x21, 0x58, 0x84) : QColor(Qt::white));
        APainter->setPen(!enabled ? QColor(0xA0, 0xA0, 0xA0) : selected ? QColor(Qt::white) : QColor(0x4E, 0x4E, 0x4E));
        APainter->setFont(item->font);
        // TextShowMnemonic underlines the character after '&' instead of drawing the ampersand.
        APainter->drawText(item->rect.adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                           item->text);
    }
    int pixelMetric(PixelMetric AMetric, const QStyleOption* AOption, const QWidget* AWidget) const override {
        // With no margins, the menu's height is 20 per item, which RetakeMenuPosition counts on
        // when placing the menu above the label.
        if (AMetric == PM_MenuHMargin || AMetric == PM_MenuVMargin)
            return 0;
        return QProxyStyle::pixelMetric(AMetric, AOption, AWidget);
    }
};

// "Name (*.x)|*.x|..." pairs as the dialog's ";;" list of "Name (*.x)".
QString DialogFilter(const QString& AFilter) {
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Only the even-indexed parts (the names) are kept, and an unpaired trailing part is dropped.
    // For example, "CSV (*.csv)|*.csv|All (*.*)|*.*" gives "CSV (*.csv);;All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i];
    return filters.join(QStringLiteral(";;"));
}

// The extension of the chosen filter ("*.csv" gives "csv"), or empty.
QString FilterSuffix(const QString& AFilter, const QString& ASelected) {
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    // Matches the dialog's chosen name against the names. A "*.*" pattern, or one that does not
    // start with "*.", yields an empty suffix.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (parts[i] == ASelected && parts[i + 1].startsWith(QLatin1String("*.")) && parts[i + 1] != QLatin1String("*.*"))
            return parts[i + 1].mid(2);
    return {};
}

// Places the labels left to right on one row, 12 pixels apart, using each label's current width.
// The labels must therefore be sized before this runs.
void PlaceLabels(const std::vector<TFocusLabel*>& ALabels, int ALeft, int ATop) {
    int x = ALeft;
    for (TFocusLabel* label : ALabels) {
        label->move(x, ATop);
        x += label->width() + 12;
    }
}

}  // namespace

// ---- rules and routines ----

THistoryActionStates HistoryActionStates(const THistoryActionInput& A) {
    // Pure rules with no widget access, so any input can be checked directly.
    THistoryActionStates s{};
    s.ScoreReport = A.HistorySelected;
    s.Answers = A.HistorySelected && A.SelectedHasFullExamInfo;
    s.Retake = A.HistorySelected;
    // Each retake choice depends only on its own count: 0 disables it, and any positive count
    // enables it.
    s.TakeIncorrectOnly = A.IncorrectCount > 0;
    s.TakeIncompleteOnly = A.IncompleteCount > 0;
    s.TakeMarkedOnly = A.MarkedCount > 0;
    s.Print = A.HistorySelected && !A.DisablePrintScoreReport;
    s.SaveAs = A.HistorySelected;
    s.Export = A.HistoryRows > 0;
    s.ClearHistory = A.HistoryRows > 0 && !A.DisableDeleteHistory;
    // Deleting one record follows ClearHistory, so DisableDeleteHistory blocks both.
    s.DeleteHistoryItem = s.ClearHistory;
    s.ResumeExam = A.SessionSelected;
    // The session commands need rows rather than a selection. DeleteSession itself returns when
    // nothing is selected.
    s.ClearSessions = A.SessionRows > 0;
    s.DeleteSession = A.SessionRows > 0;
    return s;
}

quint32 FileCRC32(const QString& AFileName) {
    // Computes CRC32 with seed 0 over the whole file, opened for reading with fmShareDenyWrite
    // while it is read.
    TFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
    return CRC32OfStream(stream, 0);
}

QString ScoreReportFileName(const QString& APrefix, const QString& ACandidateName, const QString& AExamNumber) {
    QString name = ACandidateName;
    name.remove(QLatin1Char('"'));
    // Quotes are removed before the 150-character cut, so the cut counts only characters that are
    // kept. Worked: prefix "Report", name 'A "B"' and number " 12 " give "Report A B 12".
    name = name.left(150);
    QString result = APrefix + QLatin1Char(' ') + name;
    const QString number = AExamNumber.trimmed();
    if (!number.isEmpty())
        result = result + QLatin1Char(' ') + number;
    // A candidate name or exam number is no path: separators and the
    // characters file names cannot hold are dropped.
    QString safe;
    // The filter runs on the assembled name, so it also cleans the prefix. Characters below 32 are
    // dropped as well.
    for (const QChar ch : result)
        if (ch.unicode() >= 32 && !QStringLiteral("/\\:*?\"<>|").contains(ch))
            safe += ch;
    safe = safe.trimmed();
    // Leading dots are removed after trimming, so "..x" becomes "x". A name made only of dots or
    // spaces ends up empty.
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    return safe;
}

// ---- THistoryForm ----

const QString THistoryForm::SortTableName = QStringLiteral("history_form");

// The actions must exist before CreateControls, which hands them to labels, grids and menus. The
// viewer form is created last.
THistoryForm::THistoryForm(QWidget* AOwner) : TZELUIStateForm(AOwner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("HistoryForm"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, BGRColor(0xF5F5F5));
    setPalette(background);
    CreateActions();
    CreateControls();
    FScoreReportViewerForm = new TScoreReportViewerForm(this);
    resize(780, 540);
}

THistoryForm::~THistoryForm() = default;

void THistoryForm::CreateActions() {
    // Each action takes its caption from the localized key equal to its object name, and runs its
    // command through ConnectCommand.
    auto action = [this](QAction*& AField, const char* AName, auto ACommand) {
        AField = new QAction(this);
        AField->setObjectName(QString::fromLatin1(AName));
        AField->setText(Key(AName));
        ConnectCommand(AField, &QAction::triggered, this, ACommand);
    };
    action(acScoreReport, "acScoreReport", [this] { ScoreReport(); });
    action(acAnswers, "acAnswers", [this] { OpenStoredExam(TStoredExamMode::seAnswers); });
    action(acRetake, "acRetake", [this] { PopupRetakeMenu(); });
    action(acTakeIncorrectOnly, "acTakeIncorrectOnly", [this] { OpenStoredExam(TStoredExamMode::seIncorrectOnly); });
    action(acTakeIncompleteOnly, "acTakeIncompleteOnly",
           [this] { OpenStoredExam(TStoredExamMode::seIncompleteOnly); });
    action(acTakeMarkedOnly, "acTakeMarkedOnly", [this] { OpenStoredExam(TStoredExamMode::seMarkedOnly); });
    action(acPrint, "acPrint", [this] { Print(); });
    action(acSaveAs, "acSaveAs", [this] { SaveAs(); });
    action(acExport, "acExport", [this] { Export(); });
    action(acClearHistory, "acClearHistory", [this] { ClearHistory(); });
    action(acDeleteHistoryItem, "acDeleteHistoryItem", [this] { DeleteHistoryItem(); });
    action(acResumeExam, "acResumeExam", [this] { ResumeExam(); });
    action(acClearSessions, "acClearSessions", [this] { ClearSessions(); });
    action(acDeleteSession, "acDeleteSession", [this] { DeleteSession(); });
    acDeleteHistoryItem->setShortcut(QKeySequence::Delete);
    // Both delete actions share the Delete key. WidgetShortcut limits each to the grid it is added
    // to, so the key acts in whichever grid has focus.
    acDeleteHistoryItem->setShortcutContext(Qt::WidgetShortcut);
    acDeleteSession->setShortcut(QKeySequence::Delete);
    acDeleteSession->setShortcutContext(Qt::WidgetShortcut);
    // The history menu's retake items: their own captions, the actions' commands.
    auto menuItem = [this](QAction*& AField, const char* AName, QAction* ATarget) {
        AField = new QAction(this);
        AField->setObjectName(QString::fromLatin1(AName));
        // Triggering a context-menu item triggers the matching action, so the command lives only
        // in the action.
        connect(AField, &QAction::triggered, ATarget, &QAction::trigger);
    };
    menuItem(pmiTakeIncorrectOnly, "pmiTakeIncorrectOnly", acTakeIncorrectOnly);
    menuItem(pmiTakeIncompleteOnly, "pmiTakeIncompleteOnly", acTakeIncompleteOnly);
    menuItem(pmiTakeMarkedOnly, "pmiTakeMarkedOnly", acTakeMarkedOnly);
    // All six retake entries start disabled. UpdateActions sets their state once a record is
    // selected.
    for (QAction* a : {acTakeIncorrectOnly, acTakeIncompleteOnly, acTakeMarkedOnly, pmiTakeIncorrectOnly,
                       pmiTakeIncompleteOnly, pmiTakeMarkedOnly})
        a->setEnabled(false);
}

void THistoryForm::CreateControls() {
    FMainPanel = new QWidget(this);
    FMainPanel->setObjectName(QStringLiteral("MainPanel"));
    FCaptionLabel = new TZELLabel(FMainPanel);
    FCaptionLabel->setObjectName(QStringLiteral("ScoreHistoryZELLabel"));
    FCaptionLabel->SetCleanCaption(true);
    QFont captionFont(QStringLiteral("Segoe UI Semibold"));
    captionFont.setPixelSize(16);
    captionFont.setBold(true);
    FCaptionLabel->setFont(captionFont);
    QPalette captionPalette = FCaptionLabel->palette();
    captionPalette.setColor(QPalette::WindowText, BGRColor(0x4E4E4E));
    FCaptionLabel->setPalette(captionPalette);
    // Mouse events pass through the caption label to the panel beneath it.
    FCaptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FCaptionCloseButton = new TCloseCaptionBtn(FMainPanel);
    FCaptionCloseButton->setObjectName(QStringLiteral("CaptionCloseButton"));
    FCaptionCloseButton->SetNormalColor(QColor(0x80, 0x80, 0x80));
    FCaptionCloseButton->SetHoverColor(QColor(0xC0, 0xC0, 0xC0));
    // reject leads to done, so closing through this button also saves the sort.
    connect(FCaptionCloseButton, &TZELButton::OnClick, this, &QDialog::reject);

    FFlatTabControl = new TFlatTabControl(FMainPanel);
    FFlatTabControl->setObjectName(QStringLiteral("FlatTabControl"));
    FFlatTabControl->SetTabHeight(26);
    FFlatTabControl->SetParentColor(false);
    FFlatTabControl->SetColor(Qt::white);
    FFlatTabControl->SetColorBorder(QColor(0xC8, 0xC8, 0xC8));
    FFlatTabControl->SetColorUnselectedTab(QColor(0x8A, 0x9B, 0xAE));
    connect(FFlatTabControl, &TFlatTabControl::OnTabChanged, this, [this] {
        // Tab 0 shows the history panel and tab 1 the sessions panel. The actions are recomputed
        // on every switch.
        FGeneralPanel->setVisible(FFlatTabControl->ActiveTab() == 0);
        FSessionsPanel->setVisible(FFlatTabControl->ActiveTab() == 1);
        UpdateActions();
    });
    FGeneralPanel = new QWidget(FFlatTabControl);
    FGeneralPanel->setObjectName(QStringLiteral("GeneralZELWorkPanel"));
    FSessionsPanel = new QWidget(FFlatTabControl);
    FSessionsPanel->setObjectName(QStringLiteral("SessionsZELWorkPanel"));

    FHistoryListView = new TZELHistoryList(FGeneralPanel);
    FHistoryListView->setObjectName(QStringLiteral("HistoryListView"));
    FHistoryScrollBar = new TDrawGridSuperScrollBar(FGeneralPanel);
    FHistoryScrollBar->setObjectName(QStringLiteral("HistorySuperScrollBar"));
    // The grid and the scroll bar are linked both ways, so each follows the other.
    FHistoryScrollBar->SetDrawGridLink(FHistoryListView);
    FHistoryListView->SetSuperScrollBarLink(FHistoryScrollBar);
    FExamSessionsListView = new TZELExamSessionList(FSessionsPanel);
    FExamSessionsListView->setObjectName(QStringLiteral("ExamSessionsListView"));
    FSessionsScrollBar = new TDrawGridSuperScrollBar(FSessionsPanel);
    FSessionsScrollBar->setObjectName(QStringLiteral("SessionsSuperScrollBar"));
    FSessionsScrollBar->SetDrawGridLink(FExamSessionsListView);
    FExamSessionsListView->SetSuperScrollBarLink(FSessionsScrollBar);
    for (TZELDrawGrid* grid : {static_cast<TZELDrawGrid*>(FHistoryListView),
                               static_cast<TZELDrawGrid*>(FExamSessionsListView)}) {
        grid->SetRowSelect(true);
        // eventFilter handles the grids' right clicks and mouse releases.
        grid->installEventFilter(this);
        // The actions follow the selection once the grid has moved it.
        connect(grid, &TDrawGrid::OnSelectCell, this,
                [this](int, int, bool*) { QMetaObject::invokeMethod(this, [this] { UpdateActions(); }, Qt::QueuedConnection); });
    }
    // Adding the action to the grid is what lets its WidgetShortcut Delete key fire while that
    // grid has focus.
    FHistoryListView->addAction(acDeleteHistoryItem);
    FExamSessionsListView->addAction(acDeleteSession);
    // Double-clicking a row runs the same action as the label and the menu item.
    connect(FHistoryListView, &TDrawGrid::OnDblClick, acScoreReport, &QAction::trigger);
    connect(FExamSessionsListView, &TDrawGrid::OnDblClick, acResumeExam, &QAction::trigger);

    auto label = [](QWidget* AParent, const char* AName, QAction* AAction) {
        auto* l = new TFocusLabel(AParent);
        l->setObjectName(QString::fromLatin1(AName));
        l->SetAction(AAction);
        l->SetAutoSize(true);
        return l;
    };
    // The order of FHistoryLabels is their left-to-right order. The first label's height also sets
    // the label strip's height in LayoutControls.
    FHistoryLabels.push_back(label(FGeneralPanel, "ScoreReportZELLabel", acScoreReport));
    FHistoryLabels.push_back(label(FGeneralPanel, "AnswersZELLabel", acAnswers));
    FRetakeLabel = new TZELPopupLabel(FGeneralPanel);
    FRetakeLabel->setObjectName(QStringLiteral("RetakeZELLabel"));
    FRetakeLabel->SetAction(acRetake);
    FRetakeLabel->SetAutoSize(true);
    // Filtered so that a left press opens the menu directly in eventFilter.
    FRetakeLabel->installEventFilter(this);
    FHistoryLabels.push_back(FRetakeLabel);
    FHistoryLabels.push_back(label(FGeneralPanel, "PrintZELLabel", acPrint));
    FHistoryLabels.push_back(label(FGeneralPanel, "SaveasZELLabel", acSaveAs));
    FHistoryLabels.push_back(label(FGeneralPanel, "ExportZELLabel", acExport));
    FHistoryLabels.push_back(label(FGeneralPanel, "ClearZELLabel", acClearHistory));
    FSessionLabels.push_back(label(FSessionsPanel, "ResumeExamZELLabel", acResumeExam));
    FSessionLabels.push_back(label(FSessionsPanel, "ClearSessionsZELLabel", acClearSessions));

    FCloseButton = new TRectButton(FMainPanel);
    FCloseButton->setObjectName(QStringLiteral("CloseButton"));
    FCloseButton->SetCaption(Key("CloseButton"));
    FCloseButton->SetCancel(true);
    FCloseButton->resize(146, 30);
    connect(FCloseButton, &TRectButton::OnClick, this, &QDialog::reject);
    connect(FCloseButton, &TRectButton::OnCancel, this, &QDialog::reject);
    SetCancelButton(nullptr);

    FHistoryPopupMenu = new QMenu(this);
    FHistoryPopupMenu->setObjectName(QStringLiteral("HistoryPopupMenu"));
    FHistoryPopupMenu->addAction(acScoreReport);
    FHistoryPopupMenu->addAction(acAnswers);
    // The context menu reuses the action, together with its Delete shortcut.
    FHistoryPopupMenu->addAction(acDeleteHistoryItem);
    FHistoryPopupMenu->addSeparator();
    // The context menu uses the separate items, which UpdateActions captions from their own keys.
    // The retake menu shows the actions themselves.
    FHistoryPopupMenu->addAction(pmiTakeIncorrectOnly);
    FHistoryPopupMenu->addAction(pmiTakeMarkedOnly);
    FHistoryPopupMenu->addAction(pmiTakeIncompleteOnly);
    FSessionsPopupMenu = new QMenu(this);
    FSessionsPopupMenu->setObjectName(QStringLiteral("SessionsPopupMenu"));
    FSessionsPopupMenu->addAction(acResumeExam);
    FSessionsPopupMenu->addAction(acDeleteSession);
    FSessionsPopupMenu->addAction(acClearSessions);
    FRetakePopupMenu = new QMenu(this);
    FRetakePopupMenu->setObjectName(QStringLiteral("RetakePopupMenu"));
    // The style is parented to the menu, so it is released with the menu.
    auto* retakeStyle = new TRetakeMenuStyle;
    retakeStyle->setParent(FRetakePopupMenu);
    FRetakePopupMenu->setStyle(retakeStyle);
    FRetakePopupMenu->addAction(acTakeIncorrectOnly);
    FRetakePopupMenu->addAction(acTakeIncompleteOnly);
    FRetakePopupMenu->addAction(acTakeMarkedOnly);
}

void THistoryForm::AfterLocalization() {
    FCaptionLabel->SetCaption(Key("HistoryForm"));
    FCaptionLabel->adjustSize();
    setWindowTitle(Key("HistoryForm"));
    FFlatTabControl->SetTabs({Key("tsGeneral"), Key("tsSavedSessions")});
    FCloseButton->SetCaption(Key("CloseButton"));
    FHistoryListView->ProcessLocalizedText(Key("HistoryListView"));
    FExamSessionsListView->ProcessLocalizedText(Key("ExamSessionsListView"));
    // Labels are resized to their new captions before LayoutControls, because PlaceLabels spaces
    // them by their current widths.
    for (TFocusLabel* label : FHistoryLabels)
        label->SetAutoSize(true);
    for (TFocusLabel* label : FSessionLabels)
        label->SetAutoSize(true);
    UpdateActions();
    LayoutControls();
}

void THistoryForm::LayoutControls() {
    const int w = width();
    const int h = height();
    FMainPanel->setGeometry(0, 0, w, h);
    FCaptionLabel->move(22, 18);
    FCaptionCloseButton->setGeometry(w - 15 - 12, 4, 12, 12);
    // Space reserved below the tab control: 30 for the Close button plus 20 above and 20 below, 70
    // in all.
    const int bottom = 30 + 20 + 20;
    FCloseButton->move(w - FCloseButton->width() - 22, h - FCloseButton->height() - 20);
    FFlatTabControl->setGeometry(16, 56, w - 32, h - 56 - bottom);
    const QRect page = FFlatTabControl->contentsRect();
    // The label strip is the first history label's height plus 10 above and 10 below.
    // FHistoryLabels must not be empty here.
    const int labelsHeight = FHistoryLabels.front()->height() + 10 + 10;
    for (QWidget* panel : {FGeneralPanel, FSessionsPanel})
        panel->setGeometry(page);
    // The grids get the remaining height minus a 10-pixel top margin, never less than 60. A
    // 400-pixel page with 24-pixel labels gives 400 - 44 - 10 = 346.
    const int gridHeight = std::max(60, page.height() - labelsHeight - 10);
    // The grid leaves 10 pixels on each side plus 12 for the bar column. The 10-wide bar starts 20
    // pixels from the page's right edge.
    FHistoryListView->setGeometry(10, 10, page.width() - 20 - 12, gridHeight);
    FHistoryScrollBar->setGeometry(page.width() - 10 - 10, 10, 10, gridHeight);
    FExamSessionsListView->setGeometry(10, 10, page.width() - 20 - 12, gridHeight);
    FSessionsScrollBar->setGeometry(page.width() - 10 - 10, 10, 10, gridHeight);
    PlaceLabels(FHistoryLabels, 10, 10 + gridHeight + 10);
    PlaceLabels(FSessionLabels, 10, 10 + gridHeight + 10);
    FHistoryListView->AdjustColumns();
    FExamSessionsListView->AdjustColumns();
}

void THistoryForm::resizeEvent(QResizeEvent* AEvent) {
    TZELUIStateForm::resizeEvent(AEvent);
    LayoutControls();
}

void THistoryForm::SetActiveTab(int ATab) { FFlatTabControl->SetActiveTab(ATab); }
int THistoryForm::ActiveTab() const { return FFlatTabControl->ActiveTab(); }

TZELListItem* THistoryForm::CreateListItem(TZELHistoryItem* AItem) {
    TZELListItem* row = FHistoryListView->Add();
    // The caption shows the record's date formatted as dd.MM.yyyy hh:mm.
    row->Caption = AItem->ExamDate.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    row->ExamDate = AItem->ExamDate;
    row->ExamTime = AItem->ExamTime;
    row->Pass = AItem->Grade;
    row->CandidateScore = AItem->CandidateScore;
    row->PassingScore = AItem->PassingScore;
    FRowData.push_back(std::make_unique<THistoryRowData>(AItem));
    row->Data = FRowData.back().get();
    const QString number = AItem->ExamNumber.trimmed();
    // The exam column is prefixed with the trimmed exam number when there is one, so number " 7 "
    // and name "Safety" show "7 Safety".
    row->SubItems = {AItem->CandidateName,
                     number.isEmpty() ? AItem->ExamName : number + QLatin1Char(' ') + AItem->ExamName,
                     QString::number(AItem->CandidateScore), QString::number(AItem->PassingScore),
                     Key(AItem->Grade ? "GRADE_PASS" : "GRADE_FAIL")};
    // Image 1 marks a pass and image 0 a fail.
    row->ImageIndex = AItem->Grade ? 1 : 0;
    return row;
}

void THistoryForm::FillSessions() {
    FExamSessionsListView->Clear();
    FExamSessionsListView->SetItemCount(0);
    // With no session container, the grid stays empty.
    if (!ExamSessionsContainerLink)
        return;
    for (int i = 0; i < ExamSessionsContainerLink->Count(); ++i) {
        TExamSession* session = ExamSessionsContainerLink->GetExamSession(i);
        TZELListItem* row = FExamSessionsListView->Add();
        row->ImageIndex = 2;
        // The wrapper is created before the row text because the caption comes from its ExamDate.
        // Moving it into FRowData keeps the same object, so row->Data stays valid.
        auto data = std::make_unique<TSessionRowData>(session);
        row->Caption = data->ExamDate().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        row->ExamDate = session->ExamDate;
        row->ExamTime = session->ExamTime;
        row->SubItems = {session->CandidateName, session->ExamName,
                         QString::number(session->PercentComplete) + QLatin1Char('%')};
        row->Data = data.get();
        FRowData.push_back(std::move(data));
    }
}

namespace {

// The record a row shows, told apart by its database row where it has one:
// the rows are made anew from the stores, which may have read it again.
template <typename TData, typename TObject>
const TZELListItem* RowOf(const TZELDrawGrid& AGrid, const TObject* AObject, int AID) {
    if (!AObject)
        return nullptr;
    for (int i = 0; i < AGrid.ItemCount(); ++i) {
        TZELListItem* row = AGrid.GetZELListItem(i);
        auto* data = dynamic_cast<TData*>(row->Data);
        // Worked: a record with ID 12 finds the new row whose record has ID 12, even though it is
        // a different object. With an ID of 0, only the identical pointer matches.
        if (data && (AID > 0 ? data->Object()->ID == AID : data->Object() == AObject))
            return row;
    }
    return nullptr;
}

}  // namespace

void THistoryForm::LoadItems() {
    // The records selected stay selected when the rows are read again.
    const TZELHistoryItem* record = SelectedHistoryItem();
    // Only database records supply an ID. Any other record gets 0 and is matched by pointer in
    // RowOf.
    const int recordID = record && record->FromDB ? record->ID : 0;
    const TExamSession* session = SelectedSession();
    const int sessionID = session ? session->ID : 0;
    FHistoryListView->Clear();
    FHistoryListView->SetItemCount(0);
    if (HistoryManager)
        for (int i = HistoryManager->HistoryItemCount() - 1; i >= 0; --i)
            CreateListItem(HistoryManager->GetHistoryItem(i));
    FillSessions();
    // Rows read again (after answers, or a session left unfinished) come in
    // the order the headers' arrows show.
    if (FSortRestored) {
        FHistoryListView->SortByColumn(FHistoryListView->OrderCol, FHistoryListView->GetCurrentSortDirection());
        FExamSessionsListView->SortByColumn(FExamSessionsListView->OrderCol,
                                            FExamSessionsListView->GetCurrentSortDirection());
    }
    // Re-selection runs after sorting, so it finds each row in its final place.
    if (const TZELListItem* row = RowOf<THistoryRowData>(*FHistoryListView, record, recordID))
        FHistoryListView->SelectItem(row);
    if (const TZELListItem* row = RowOf<TSessionRowData>(*FExamSessionsListView, session, sessionID))
        FExamSessionsListView->SelectItem(row);
    // The columns follow the texts they show.
    FHistoryListView->AdjustColumns();
    UpdateActions();
}

TZELHistoryItem* THistoryForm::SelectedHistoryItem() const {
    TZELListItem* row = FHistoryListView->FirstSelected();
    // The dynamic_cast rejects rows whose Data has another type. With no selection, the result is
    // null.
    auto* data = row ? dynamic_cast<THistoryRowData*>(row->Data) : nullptr;
    return data ? data->Item : nullptr;
}

TExamSession* THistoryForm::SelectedSession() const {
    TZELListItem* row = FExamSessionsListView->FirstSelected();
    auto* data = row ? dynamic_cast<TSessionRowData*>(row->Data) : nullptr;
    return data ? data->Session : nullptr;
}

void THistoryForm::UpdateActions() {
    THistoryActionInput input;
    TZELHistoryItem* item = SelectedHistoryItem();
    input.HistorySelected = item != nullptr;
    // Answers need a database record whose full exam info was saved.
    input.SelectedHasFullExamInfo = item && item->FromDB && item->FullExamInfoIsSaved;
    input.HistoryRows = FHistoryListView->ItemCount();
    if (item) {
        input.IncorrectCount = item->IncorrectCount;
        input.IncompleteCount = item->IncompleteCount;
        input.MarkedCount = item->MarkedCount;
    }
    if (ManagerOptionsLink) {
        input.DisablePrintScoreReport = ManagerOptionsLink->DisablePrintScoreReport;
        input.DisableDeleteHistory = ManagerOptionsLink->DisableDeleteHistory;
    }
    input.SessionSelected = SelectedSession() != nullptr;
    input.SessionRows = FExamSessionsListView->ItemCount();
    const THistoryActionStates s = HistoryActionStates(input);
    acScoreReport->setEnabled(s.ScoreReport);
    acAnswers->setEnabled(s.Answers);
    acRetake->setEnabled(s.Retake);
    acPrint->setEnabled(s.Print);
    acSaveAs->setEnabled(s.SaveAs);
    acExport->setEnabled(s.Export);
    acClearHistory->setEnabled(s.ClearHistory);
    acDeleteHistoryItem->setEnabled(s.DeleteHistoryItem);
    acResumeExam->setEnabled(s.ResumeExam);
    acClearSessions->setEnabled(s.ClearSessions);
    acDeleteSession->setEnabled(s.DeleteSession);
    // Without a selected record the retake items keep their state.
    if (item) {
        // Both entries of a pair get the same enabled state but different captions: the action
        // from the _BUTTON key and the context item from the _Q_BUTTON key, each filled with the
        // count, such as "3".
        auto retake = [](QAction* AAction, QAction* AMenuItem, bool AEnabled, const char* AKey, const char* AMenuKey,
                         int ACount) {
            AAction->setEnabled(AEnabled);
            AAction->setText(FormatText(Key(AKey), {QString::number(ACount)}));
            AMenuItem->setEnabled(AEnabled);
            AMenuItem->setText(FormatText(Key(AMenuKey), {QString::number(ACount)}));
        };
        retake(acTakeIncorrectOnly, pmiTakeIncorrectOnly, s.TakeIncorrectOnly, "RETAKE_INCORRECT_ONLY_BUTTON",
               "RETAKE_INCORRECT_ONLY_Q_BUTTON", item->IncorrectCount);
        retake(acTakeIncompleteOnly, pmiTakeIncompleteOnly, s.TakeIncompleteOnly, "RETAKE_INCOMPLETE_ONLY_BUTTON",
               "RETAKE_INCOMPLETE_ONLY_Q_BUTTON", item->IncompleteCount);
        retake(acTakeMarkedOnly, pmiTakeMarkedOnly, s.TakeMarkedOnly, "RETAKE_MARKED_ONLY_BUTTON",
               "RETAKE_MARKED_ONLY_Q_BUTTON", item->MarkedCount);
    }
}

// ---- showing, sorting ----

void THistoryForm::showEvent(QShowEvent* AEvent) {
    TZELUIStateForm::showEvent(AEvent);
    // Only on the first show: row heights, centring, layout, the default sort and then the stored
    // sort. Later shows go straight to positioning and Activate.
    if (!FSortRestored) {
        FSortRestored = true;
        FHistoryListView->SetFixedRowHeight(35);
        FExamSessionsListView->SetFixedRowHeight(35);
        FHistoryListView->SetDefaultRowHeight(24);
        FExamSessionsListView->SetDefaultRowHeight(24);
        // Over the owner as it stands now, maximized or not: its frame,
        // not the place its normal geometry remembers; an owner near the
        // screen's edge would push the Close button off it.
        if (parentWidget()) {
            const QWidget* owner = parentWidget()->window();
            move(CentredIn(owner->frameGeometry(), frameGeometry().size(), WorkAreaOf(owner)));
        }
        LayoutControls();
        // The default sort runs first, so a stored sort is applied on top of it, and a missing or
        // unreadable one leaves the default in place.
        FHistoryListView->Sort();
        FExamSessionsListView->Sort();
        RestoreSortState();
    }
    // The window manager may leave the toolkit believing a corner of the
    // screen; the print dialog and the boxes placed over this window would
    // open there.
    KeepPlacedPosition(this);
    Activate();
}

namespace {

bool CreateSortTableIfMissing(TSQLiteDatabase& ADatabase) {
    // RestoreSortState treats the result as "the table was just made". The callback inserts a zero
    // row, which is id 1 in a fresh AUTOINCREMENT table and the row StoreHistorySortState's UPDATE
    // targets.
    return ADatabase.CreateTableIfMissing(
        THistoryForm::SortTableName,
        QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT,history_sort_index "
                       "INTEGER,history_sort_dir INTEGER,session_sort_index INTEGER,"
                       "session_sort_dir INTEGER)")
            .arg(THistoryForm::SortTableName),
        [&] {
            ADatabase.ExecSQL(QStringLiteral("INSERT INTO %1 (history_sort_index, history_sort_dir, "
                                             "session_sort_index, session_sort_dir) VALUES (?, ?, ?, ?)")
                                  .arg(THistoryForm::SortTableName),
                              {0, 0, 0, 0});
        });
}

}  // namespace

void StoreHistorySortState(TSQLiteDatabase& ADatabase, THistorySortState& AState) {
    // Writes only what is pending. Unsaved is cleared only after the UPDATE returns, so a throwing
    // ExecSQL leaves it set for a later attempt.
    if (!AState.Unsaved)
        return;
    CreateSortTableIfMissing(ADatabase);
    ADatabase.ExecSQL(QStringLiteral("UPDATE %1 SET history_sort_index = ?, history_sort_dir = ?, "
                                     "session_sort_index = ?, session_sort_dir = ? WHERE id = 1")
                          .arg(THistoryForm::SortTableName),
                      {AState.HistoryColumn, AState.HistoryDirection, AState.SessionColumn, AState.SessionDirection});
    AState.Unsaved = false;
}

void THistoryForm::RestoreSortState() {
    TSQLiteDatabase* db = HistoryManager ? HistoryManager->SQLiteDatabaseLink() : nullptr;
    THistorySortState& state = SortState();
    // The sort is worth no box: a database another program holds leaves the
    // grids as the run last had them, and the read or write to a later
    // occasion.
    if (db)
        RunCommand(this, [&] {
            RunUnlessDatabaseBusy(*db, [&] {
                const bool created = CreateSortTableIfMissing(*db);
                // A sort the run chose before the table could be made is
                // newer than the one just stored.
                if (created) {
                    // A known sort is marked for writing into the new table, while an unknown one
                    // stays unwritten.
                    state.Unsaved = state.Known;
                    return;
                }
                // The run's own sort, not yet written, is the newer one.
                if (state.Unsaved)
                    return;
                TSQLiteTable table = db->GetTable(QStringLiteral("SELECT history_sort_index, history_sort_dir, "
                                                                 "session_sort_index, session_sort_dir FROM %1")
                                                      .arg(SortTableName));
                // An empty table leaves the state as it was.
                if (table.Count() == 0)
                    return;
                state.HistoryColumn = int(table.FieldAsInteger(0));
                state.HistoryDirection = int(table.FieldAsInteger(1));
                state.SessionColumn = int(table.FieldAsInteger(2));
                state.SessionDirection = int(table.FieldAsInteger(3));
                state.Known = true;
            });
        });
    if (state.Known) {
        // Stored values are outside input: a column the grid lacks leaves
        // its sort as it is.
        if (state.HistoryColumn >= 0 && state.HistoryColumn < TZELHistoryList::HistoryColumnCount)
            FHistoryListView->SortByColumn(state.HistoryColumn, state.HistoryDirection == 1 ? 1 : 0);
        if (state.SessionColumn >= 0 && state.SessionColumn < TZELExamSessionList::SessionColumnCount)
            FExamSessionsListView->SortByColumn(state.SessionColumn, state.SessionDirection == 1 ? 1 : 0);
    }
    // Writes whatever the block above left pending, such as a known sort after the table was just
    // created.
    WriteSortState();
}

// Captures both grids' current sort and always marks it pending, so a write is attempted even when
// nothing changed. Called from done and before this window is left for an exam.
void THistoryForm::SaveSortState() {
    THistorySortState& state = SortState();
    state.HistoryColumn = FHistoryListView->OrderCol;
    state.HistoryDirection = FHistoryListView->GetCurrentSortDirection();
    state.SessionColumn = FExamSessionsListView->OrderCol;
    state.SessionDirection = FExamSessionsListView->GetCurrentSortDirection();
    state.Known = true;
    state.Unsaved = true;
    WriteSortState();
}

void THistoryForm::WriteSortState() {
    TSQLiteDatabase* db = HistoryManager ? HistoryManager->SQLiteDatabaseLink() : nullptr;
    THistorySortState& state = SortState();
    // With no database or nothing pending, there is nothing to do. A busy database leaves Unsaved
    // set for the next attempt.
    if (!db || !state.Unsaved)
        return;
    RunCommand(this, [&] { RunUnlessDatabaseBusy(*db, [&] { StoreHistorySortState(*db, state); }); });
}

void THistoryForm::Activate() {
    for (TZELDrawGrid* grid : {static_cast<TZELDrawGrid*>(FHistoryListView),
                               static_cast<TZELDrawGrid*>(FExamSessionsListView)}) {
        grid->update();
        // A grid with rows but no selection selects its first data row, the one right after the
        // fixed rows.
        if (grid->ItemCount() > 0 && grid->SelCount() == 0) {
            grid->SetRow(grid->FixedRows());
            grid->UpdateSelectedCells();
        }
    }
    (ActiveTab() == 1 ? static_cast<QWidget*>(FExamSessionsListView) : FHistoryListView)->setFocus();
    UpdateActions();
}

void THistoryForm::done(int AResult) {
    // Every way out (the Close button, the caption button, reject and accept) passes through here,
    // so each close saves the sort. An open score report viewer closes along with the dialog.
    SaveSortState();
    if (FScoreReportViewerForm->isVisible())
        FScoreReportViewerForm->reject();
    TZELUIStateForm::done(AResult);
}

// ---- input ----

bool THistoryForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The menu opens on the press, placed from the press's own screen point:
    // after the window came back from an exam the toolkit's idea of where
    // it stands may lag behind the window manager's, while the pointer's
    // screen and label coordinates come straight from the display.
    if (AWatched == FRetakeLabel &&
        (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseButtonDblClick ||
         AEvent->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        // Other buttons, and any press on a disabled label, fall through to normal handling.
        if (mouse->button() != Qt::LeftButton || !FRetakeLabel->isEnabled())
            return false;
        // The release is no second click: the press opened the menu.
        if (AEvent->type() != QEvent::MouseButtonRelease) {
            FRetakeLabel->setFocus(Qt::MouseFocusReason);
            // The global position minus the local position gives the label's top-left corner on
            // screen.
            PopupRetakeMenuAt(mouse->globalPosition().toPoint() - mouse->position().toPoint());
        }
        // Press, double-click and release are all consumed, so the label itself sees none of them.
        return true;
    }
    auto* grid = qobject_cast<TZELDrawGrid*>(AWatched);
    if (grid && AEvent->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(this, [this] { UpdateActions(); }, Qt::QueuedConnection);
    if (grid && AEvent->type() == QEvent::ContextMenu) {
        auto* event = static_cast<QContextMenuEvent*>(AEvent);
        // A right click selects the row under the pointer first.
        const QPoint cell = grid->MouseToCell(event->pos());
        // A right click on a fixed (header) row leaves the selection unchanged.
        if (cell.y() >= grid->FixedRows()) {
            grid->SetRow(cell.y());
            grid->UpdateSelectedCells();
        }
        UpdateActions();
        // With no selection, no menu opens. The event is consumed either way.
        if (grid->SelCount() > 0)
            (grid == FHistoryListView ? FHistoryPopupMenu : FSessionsPopupMenu)->popup(event->globalPos());
        return true;
    }
    return TZELUIStateForm::eventFilter(AWatched, AEvent);
}

int THistoryForm::MouseWheel(const QPoint& AGlobalPos, int AWheelDelta) {
    // While the viewer is open, the wheel goes only to its report frame, and only when the pointer
    // is over it. The grids get nothing, and 0 is returned.
    if (FScoreReportViewerForm->isVisible()) {
        TScoreReportFrame* frame = FScoreReportViewerForm->ScoreReportFrame();
        if (frame->rect().contains(frame->mapFromGlobal(AGlobalPos)))
            frame->ProcessMouseWheel(AGlobalPos, AWheelDelta);
        return 0;
    }
    auto over = [&](QWidget* AWidget) {
        return AWidget->isVisible() && AWidget->rect().contains(AWidget->mapFromGlobal(AGlobalPos));
    };
    TDrawGridSuperScrollBar* bar = nullptr;
    // The sessions grid counts only while its tab is active. Otherwise the history grid is
    // checked, by visibility and position.
    if (ActiveTab() == 1 && over(FExamSessionsListView))
        bar = FSessionsScrollBar;
    else if (over(FHistoryListView))
        bar = FHistoryScrollBar;
    if (!bar)
        return 0;
    // A delta below 1 (wheel down) moves one position forward, and a positive delta moves one
    // back. A delta of -120 scrolls down one step. The result is -1 only when a grid scrolled.
    bar->SetPosition(bar->Position() + (AWheelDelta < 1 ? 1 : -1));
    bar->PerformScroll();
    return -1;
}

QPoint THistoryForm::RetakeMenuPosition(const QPoint& ALabelTopLeft) const {
    const int items = int(FRetakePopupMenu->actions().size());
    // Places the menu above the label: items × 20 plus 6. Three items with the label's top-left at
    // (100, 500) give (100, 434).
    return ALabelTopLeft - QPoint(0, items * 20 + 6);
}

QPoint THistoryForm::RetakeMenuPosition() const { return RetakeMenuPosition(FRetakeLabel->mapToGlobal(QPoint(0, 0))); }

void THistoryForm::PopupRetakeMenu() { PopupRetakeMenuAt(FRetakeLabel->mapToGlobal(QPoint(0, 0))); }

void THistoryForm::PopupRetakeMenuAt(const QPoint& ALabelTopLeft) {
    // With no selected record, no menu opens, even when the label is enabled.
    if (!SelectedHistoryItem())
        return;
    FRetakePopupMenu->popup(RetakeMenuPosition(ALabelTopLeft));
}

// ---- commands ----

TScoreReportFrame* THistoryForm::LoadedScoreReport(TZELHistoryItem* AItem, bool AForRTF) {
    // Uses the viewer's own frame. Callers must Clear it when finished, as ScoreReport, SaveAs and
    // the print path do.
    TScoreReportFrame* frame = FScoreReportViewerForm->ScoreReportFrame();
    frame->LoadScoreInfo(AItem);
    frame->CreateScoreReport(AForRTF);
    return frame;
}

void THistoryForm::ScoreReport() {
    TZELHistoryItem* item = SelectedHistoryItem();
    if (!item)
        return;
    TScoreReportFrame* frame = LoadedScoreReport(item, false);
    FScoreReportViewerForm->IncorrectCount = item->IncorrectCount;
    FScoreReportViewerForm->HistoryFormLink = this;
    FScoreReportViewerForm->Localize();
    // exec blocks until the viewer closes, and only then is the frame cleared.
    FScoreReportViewerForm->exec();
    frame->Clear();
}

// Printing runs in the print module, opened on the first print.
void THistoryForm::Print() {
    // Without print entries, the printer-not-found error is shown instead.
    if (const TPlayerPrintEntries* print = PlayerPrintModule().Entries())
        print->PrintHistory(*this);
    else
        ShowError(this, Key("PRINTER_NOT_FOUND"));
}

QString THistoryForm::SaveFileName(const QString& ATitle, const QString& AFilter, const QString& AProposed,
                                   const QString& ASuffix) {
    // When OnSaveFileName is set, it replaces the dialog entirely.
    if (OnSaveFileName)
        return OnSaveFileName(ATitle, AFilter, AProposed, ASuffix);
    QFileDialog dialog(this, ATitle, AProposed, DialogFilter(AFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(ASuffix);
    // The overwrite confirmation stays on.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString name = dialog.selectedFiles().first();
    const QString suffix = FilterSuffix(AFilter, dialog.selectedNameFilter());
    // The chosen filter's extension is added only when the name has none: "report" with "RTF
    // (*.rtf)" becomes "report.rtf", while "report.txt" stays as it is.
    if (!suffix.isEmpty() && QFileInfo(name).suffix().compare(suffix, Qt::CaseInsensitive) != 0 &&
        QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + suffix;
    return name;
}

void THistoryForm::SaveAs() {
    TZELHistoryItem* item = SelectedHistoryItem();
    if (!item)
        return;
    const QString proposed =
        ScoreReportFileName(Key("SAVE_AS_SCORE_REPORT_FILENAME_PREFIX"), item->CandidateName, item->ExamNumber);
    // The dialog title is the action's caption without ampersands.
    const QString fileName = SaveFileName(Key("acSaveAs").remove(QLatin1Char('&')), Key("SCORE_REPORT_RTF_FILTER"),
                                          proposed, QStringLiteral("rtf"));
    if (fileName.isEmpty())
        return;
    TScoreReportFrame* frame = LoadedScoreReport(item, true);
    frame->DecreaseDiagramSize();
    const QByteArray rtf = WriteRTF(frame->ScoreReportRichView()->Document(), frame->ScoreReportStyle());
    // The frame is cleared before the write, so a failed write cannot leave it loaded.
    frame->Clear();
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit. Any failing
    // step shows the save error with the file name.
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size() || !file.commit())
        ShowError(this, FormatText(Key("SCORE_REPORT_SAVE_ERROR"), {fileName}));
}

void THistoryForm::Export() {
    if (!HistoryManager)
        return;
    const QString proposed =
        Key("SCORE_HISTORY_EXPORT_FILENAME") + QLatin1Char('_') + QDate::currentDate().toString(QStringLiteral("yyyy_MM_dd"));
    const QString fileName =
        SaveFileName(Key("acExport").remove(QLatin1Char('&')), Key("HISTORY_EXPORT_FILTER"), proposed, QString());
    if (!fileName.isEmpty())
        HistoryManager->ExportResults(fileName);
}

bool THistoryForm::OpenStoredExamFile(TStoredExamMode AMode, TZELHistoryItem* AItem, const QString& AFileName,
                                      TStream& AStream) {
    // A missing callback counts as failure. Each mode goes to its own callback, with the arguments
    // in that callback's own order.
    switch (AMode) {
        case TStoredExamMode::seAnswers:
            return ExamCalls.ViewAnswers && ExamCalls.ViewAnswers(AItem, AFileName, AStream);
        case TStoredExamMode::seIncorrectOnly:
            return ExamCalls.TakeIncorrectOnly && ExamCalls.TakeIncorrectOnly(AFileName, AStream, AItem);
        case TStoredExamMode::seIncompleteOnly:
            return ExamCalls.TakeIncompleteOnly && ExamCalls.TakeIncompleteOnly(AFileName, AStream, AItem);
        case TStoredExamMode::seMarkedOnly:
            return ExamCalls.TakeMarkedOnly && ExamCalls.TakeMarkedOnly(AFileName, AStream, AItem);
    }
    return false;
}

void THistoryForm::OpenStoredExam(TStoredExamMode AMode) {
    // The sort is saved first, because a successful open hides this window.
    SaveSortState();
    TZELHistoryItem* item = SelectedHistoryItem();
    if (!item)
        return;
    bool failureShown = false;
    // Only database records have stored exam info. Any other record goes straight to the error.
    std::unique_ptr<TMemoryStream> stream = item->FromDB ? item->FullExamInfo(&failureShown) : nullptr;
    if (!stream) {
        // A database that could not be read has said so and what to do.
        if (!failureShown)
            ShowError(this, Key("UNABLE_TO_VIEW_ANSWERS"));
        return;
    }
    // The record starts with its exam file's full path and checksum; a
    // record that does not (damaged in the database) has no file to look
    // for, and its answers cannot be shown.
    QString fileName;
    // afterName marks where the checksum starts, so it can be read again once a file is found.
    qint64 afterName = 0;
    try {
        fileName = ReadStreamString(*stream);
        afterName = stream->Position();
        // Read here only to prove the record holds a checksum. A throw from either read counts as
        // damage.
        ReadStreamInteger(*stream);
    } catch (const EZELException&) {
        fileName.clear();
    }
    // The stored name must be an absolute path with no control characters.
    const bool named = QDir::isAbsolutePath(fileName) &&
                       std::none_of(fileName.cbegin(), fileName.cend(), [](QChar AChar) { return AChar < u' '; });
    if (!named) {
        ShowError(this, Key("HISTORY_ANSWERS_DAMAGED"));
        return;
    }
    // Loops for as long as the file is missing and another one is located. A located file is
    // checked against the stored checksum exactly like the original.
    for (;;) {
        if (QFileInfo(fileName).isFile()) {
            stream->SetPosition(afterName);
            const quint32 stored = static_cast<quint32>(ReadStreamInteger(*stream));
            // A file whose checksum differs is refused with a warning naming it, before any
            // callback runs.
            if (stored != FileCRC32(fileName)) {
                ShowWarning(this, FormatText(LocalizedText(QStringLiteral("MESSAGE_EXAM_CRC_MISMATCH")), {fileName}));
                return;
            }
            const bool opened = OpenStoredExamFile(AMode, item, fileName, *stream);
            // The exam window is told whether this open came from history, which is true only on
            // success.
            if (ExamCalls.SetOpenedFromHistory)
                ExamCalls.SetOpenedFromHistory(opened);
            // Only a successful open hides this window. A failed one leaves it showing.
            if (opened)
                hide();
            return;
        }
        // Any answer other than Yes ends the attempt, as does an empty choice in the locate
        // dialog.
        if (ShowWarningYesNo(this, FormatText(Key("MESSAGE_EXAM_FILE_NOT_FOUND"), {fileName})) != IDYES)
            return;
        const QString located =
            OnOpenFileName ? OnOpenFileName(Key("LOCATE_EXAM_FILE_TITLE"), Key("LOCATE_EXAM_FILE_FILTER"))
                           : QFileDialog::getOpenFileName(this, Key("LOCATE_EXAM_FILE_TITLE"), QFileInfo(fileName).path(),
                                                          DialogFilter(Key("LOCATE_EXAM_FILE_FILTER")));
        if (located.isEmpty())
            return;
        fileName = located;
    }
}

void THistoryForm::ResumeExam() {
    TExamSession* session = SelectedSession();
    if (!session || !ExamSessionsContainerLink)
        return;
    std::unique_ptr<TMemoryStream> stream = ExamSessionsContainerLink->FullExamInfo(session);
    // With no stored stream, nothing happens and no message is shown.
    if (!stream)
        return;
    // Left hidden, the window may never close again (a resumed session that
    // ends with a score): its sort is kept now, as before answers.
    SaveSortState();
    // The flag is set before ResumeExam runs and is set back to false if the session is refused.
    if (ExamCalls.SetOpenedFromHistory)
        ExamCalls.SetOpenedFromHistory(true);
    const bool resumed = ExamCalls.ResumeExam && ExamCalls.ResumeExam(session, *stream);
    // A session the exam window refused (its file changed or went) leaves
    // this window where it is: hidden, it would hold the program modal with
    // nothing on screen.
    if (resumed)
        hide();
    else if (ExamCalls.SetOpenedFromHistory)
        ExamCalls.SetOpenedFromHistory(false);
}

void THistoryForm::DeleteHistoryItem() {
    TZELHistoryItem* item = SelectedHistoryItem();
    // The action's enabled state is rechecked, so DisableDeleteHistory holds even when this is
    // called directly.
    if (!item || !HistoryManager || !acDeleteHistoryItem->isEnabled())
        return;
    if (ShowWarningYesNo(this, Key("DELETE_HISTORY_ITEM_PROMT")) != IDYES)
        return;
    // The row is fetched before deletion, while it still shows the record.
    TZELListItem* row = FHistoryListView->FirstSelected();
    // The grid row is removed only when the store reports success.
    if (HistoryManager->DeleteHistoryItem(item)) {
        FHistoryListView->RemoveItem(row);
        FHistoryListView->SetItemCount(FHistoryListView->ItemCount() + 1);
        FHistoryListView->UpdateSelectedCells();
    }
    UpdateActions();
}

void THistoryForm::ClearHistory() {
    if (!HistoryManager || !acClearHistory->isEnabled())
        return;
    // The question box uses the window's caption as its title.
    if (ShowWarningYesNoCaption(this, Key("HistoryForm"), Key("ALL_HISTORY_RECORD_DELETE_ASK")) != IDYES)
        return;
    // The store is cleared first, then the grid.
    HistoryManager->ClearHistory();
    FHistoryListView->Clear();
    FHistoryListView->SetItemCount(0);
    UpdateActions();
}

void THistoryForm::DeleteSession() {
    TExamSession* session = SelectedSession();
    if (!session || !ExamSessionsContainerLink)
        return;
    if (ShowWarningYesNo(this, Key("DELETE_SESSION_PROMT")) != IDYES)
        return;
    // The row is taken before deletion and removed only when the container reports success.
    TZELListItem* row = FExamSessionsListView->FirstSelected();
    if (ExamSessionsContainerLink->DeleteSession(session)) {
        FExamSessionsListView->RemoveItem(row);
        FExamSessionsListView->SetItemCount(FExamSessionsListView->ItemCount() + 1);
        FExamSessionsListView->UpdateSelectedCells();
    }
    UpdateActions();
}

void THistoryForm::ClearSessions() {
    if (!ExamSessionsContainerLink)
        return;
    if (ShowWarningYesNoCaption(this, Key("HistoryForm"), Key("ALL_SESSIONS_RECORD_DELETE_ASK")) != IDYES)
        return;
    // The container is cleared before the grid, and the actions are then recomputed for the empty
    // list.
    ExamSessionsContainerLink->Clear();
    FExamSessionsListView->Clear();
    FExamSessionsListView->SetItemCount(0);
    UpdateActions();
}

}  // namespace zel
