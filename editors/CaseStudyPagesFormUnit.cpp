/*
 * Runs the Tabs dialog: the left list mirrors the case-study editor's pages and the right list
 * mirrors the items of the selected page, and each command edits the testlet's page data and the
 * editor at once. SetTestlet and SetCaseStudyEditFrame come first, then FillPagesList. Selecting a
 * tab row switches the editor's tab and refills the item list, and selecting an item row checks
 * that item's radio button on the page. A rename runs in place on a row: StartRename opens it, and
 * the delegate's closeEditor ends it in EndRename, which writes the trimmed caption into the data
 * and the page. FLoadingInProgress and LoadingItems keep the selection handlers from acting while
 * code changes rows.
 */
#include "editors/CaseStudyPagesFormUnit.h"

#include "editors/CaseStudyFrameUnit.h"
#include "editors/ZELdit.h"
#include "editors/core/TextEditorRules.h"
#include "model/CaseStudyPageData.h"
#include "model/ZELQuestionContainer.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/base/MessageBoxes.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zel::designer {

namespace {

// Row pictures drawn here: a tab page for each tab row; for the item rows a
// pointer at the selected item and a small mark at the others.
QIcon TabRowPicture() {
    // The lambda runs once, on the first call, and every tab row shares the resulting icon.
    // Half-pixel coordinates put the 1-pixel pen on pixel centres, so the antialiased outline
    // stays sharp on the transparent 16×16 pixmap.
    static const QIcon icon = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x40, 0x58, 0x80), 1));
        QPainterPath tab;
        // The outline runs up the left side, across a raised part at the top left, steps down
        // between x 7.5 and 8.5, and closes around the page body.
        tab.moveTo(1.5, 14.5);
        tab.lineTo(1.5, 3.5);
        tab.lineTo(7.5, 3.5);
        tab.lineTo(8.5, 5.5);
        tab.lineTo(14.5, 5.5);
        tab.lineTo(14.5, 14.5);
        tab.closeSubpath();
        painter.setBrush(QColor(0xF4, 0xE3, 0xA6));
        painter.drawPath(tab);
        // A line under the raised part separates it from the body of the page.
        painter.drawLine(QPointF(1.5, 7.5), QPointF(14.5, 7.5));
        return QIcon(pixmap);
    }();
    return icon;
}

// Each of the two pictures is drawn once, the first time this is called; ASelected only picks
// between them.
QIcon ItemRowPicture(bool ASelected) {
    auto draw = [](bool ASelectedMark) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (ASelectedMark) {
            painter.setBrush(QColor(0x20, 0x50, 0xA0));
            // The selected row gets a right-pointing triangle; the other rows get a small grey
            // dot.
            painter.drawPolygon(QPolygonF({QPointF(5, 3.5), QPointF(12, 8), QPointF(5, 12.5)}));
        } else {
            painter.setBrush(QColor(0x90, 0x90, 0x90));
            painter.drawEllipse(QPointF(8, 8), 2.5, 2.5);
        }
        return QIcon(pixmap);
    };
    static const QIcon selected = draw(true);
    static const QIcon other = draw(false);
    return ASelected ? selected : other;
}

// Looks the key up in the localized text store.
QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// A flat, one-column list: root decoration is off because every row is top-level, and single
// selection lets SelectedTab and SelectedItem read at most one row. No edit trigger is set, so a
// rename starts only through StartRename, and header clicks do nothing.
QTreeWidget* MakeList(QWidget* AParent, const char* AName) {
    auto* list = new QTreeWidget(AParent);
    list->setObjectName(QString::fromLatin1(AName));
    list->setColumnCount(1);
    list->setHeaderLabels({QStringLiteral("Title")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setSectionsClickable(false);
    list->setColumnWidth(0, 210);
    return list;
}

}  // namespace

TCaseStudyPagesForm::TCaseStudyPagesForm(QWidget* AOwner) : TZELUIStateForm(AOwner) {
    setObjectName(QStringLiteral("CaseStudyPagesForm"));
    setWindowTitle(QStringLiteral("Tabs"));
    resize(562, 284);

    auto* tabsLabel = new QLabel(QStringLiteral("Tabs:"), this);
    tabsLabel->setObjectName(QStringLiteral("TabsLabel"));
    auto* itemsLabel = new QLabel(QStringLiteral("Tab items:"), this);
    itemsLabel->setObjectName(QStringLiteral("TabItemsLabel"));
    FTabsListView = MakeList(this, "TabsListView");
    FTabItemsListView = MakeList(this, "TabItemsListView");
    // The filter lets eventFilter turn F2 and Delete on either list into the rename and delete
    // commands.
    FTabsListView->installEventFilter(this);
    FTabItemsListView->installEventFilter(this);
    connect(FTabsListView, &QTreeWidget::itemSelectionChanged, this, [this] { TabsSelectionChanged(); });
    connect(FTabItemsListView, &QTreeWidget::itemSelectionChanged, this, [this] { ItemsSelectionChanged(); });
    // closeEditor fires when the in-place editor closes, whether its text was committed or not, so
    // EndRename keeps whatever the row holds at that moment.
    for (QTreeWidget* list : {FTabsListView, FTabItemsListView})
        connect(list->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { EndRename(); });

    // Each action gets an object name, which Action() later uses to find it with findChild; it is
    // added to the form, and its handler is connected through ConnectCommand.
    auto action = [this](const char* AName, const QString& AText, auto AHandler) {
        auto* a = new QAction(AText, this);
        a->setObjectName(QString::fromLatin1(AName));
        ConnectCommand(a, &QAction::triggered, this, AHandler);
        addAction(a);
        return a;
    };
    // The push button follows its action: a click triggers the action, and the action's changed
    // signal copies its text and enabled state, so UpdateActions greys the button too. autoDefault
    // is off so these buttons do not take the Enter key from the default button.
    auto button = [this](const char* AName, QAction* AAction) {
        auto* b = new QPushButton(AAction->text(), this);
        b->setObjectName(QString::fromLatin1(AName));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, AAction, &QAction::trigger);
        connect(AAction, &QAction::changed, b, [b, AAction] {
            b->setText(AAction->text());
            b->setEnabled(AAction->isEnabled());
        });
        return b;
    };
    // setDefaultAction makes the tool button trigger the action and follow its enabled state. The
    // Tag value is stored as a property on the button.
    auto arrow = [this](const char* AName, QAction* AAction, Qt::ArrowType AArrow, int ATag) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(AName));
        b->setArrowType(AArrow);
        b->setDefaultAction(AAction);
        b->setAutoRaise(true);
        b->setProperty("Tag", ATag);
        return b;
    };
    QAction* addTab = action("acAddTab", QStringLiteral("&Add"), [this] { AddTab(); });
    QAction* renameTab = action("acRenameTab", QStringLiteral("&Rename"), [this] { RenameTab(); });
    QAction* deleteTab = action("acDeleteTab", QStringLiteral("D&elete"), [this] { DeleteTab(); });
    QAction* addItem = action("acAddItem", QStringLiteral("A&dd"), [this] { AddItem(); });
    QAction* renameItem = action("acRenameItem", QStringLiteral("Re&name"), [this] { RenameItem(); });
    QAction* deleteItem = action("acDeleteItem", QStringLiteral("De&lete"), [this] { DeleteItem(); });
    // The move actions have no text; their tool buttons show only arrows.
    QAction* tabUp = action("acTabMoveUp", QString(), [this] { MoveTab(true); });
    QAction* tabDown = action("acTabMoveDown", QString(), [this] { MoveTab(false); });
    QAction* itemUp = action("acItemMoveUp", QString(), [this] { MoveItem(true); });
    QAction* itemDown = action("acItemMoveDown", QString(), [this] { MoveItem(false); });

    // Close accepts the dialog. It is the default button and is also registered as the cancel
    // button, until a rename takes both roles away.
    FCloseButton = new QPushButton(QStringLiteral("Close"), this);
    FCloseButton->setObjectName(QStringLiteral("CloseButton"));
    FCloseButton->setDefault(true);
    ConnectCommand(FCloseButton, &QPushButton::clicked, this, &QDialog::accept);
    SetCancelButton(FCloseButton);

    // Grid columns: 0 the tab list, 1 its arrows, 2 the item list, 3 its arrows; the Close row
    // spans all four columns.
    auto* grid = new QGridLayout(this);
    grid->addWidget(tabsLabel, 0, 0);
    grid->addWidget(itemsLabel, 0, 2);
    grid->addWidget(FTabsListView, 1, 0);
    auto* tabArrows = new QVBoxLayout;
    tabArrows->addStretch(1);
    tabArrows->addWidget(arrow("sbPageMoveUp", tabUp, Qt::UpArrow, 494));
    tabArrows->addWidget(arrow("sbPageMoveDown", tabDown, Qt::DownArrow, 495));
    tabArrows->addStretch(1);
    grid->addLayout(tabArrows, 1, 1);
    grid->addWidget(FTabItemsListView, 1, 2);
    auto* itemArrows = new QVBoxLayout;
    itemArrows->addStretch(1);
    itemArrows->addWidget(arrow("sbSubitemsMoveUp", itemUp, Qt::UpArrow, 496));
    itemArrows->addWidget(arrow("sbSubitemsMoveDown", itemDown, Qt::DownArrow, 497));
    itemArrows->addStretch(1);
    grid->addLayout(itemArrows, 1, 3);
    auto* tabButtons = new QHBoxLayout;
    tabButtons->addWidget(button("AddTabButton", addTab));
    tabButtons->addWidget(button("RenameTabButton", renameTab));
    tabButtons->addWidget(button("DeleteTabButton", deleteTab));
    grid->addLayout(tabButtons, 2, 0);
    auto* itemButtons = new QHBoxLayout;
    itemButtons->addWidget(button("AddTabItemButton", addItem));
    itemButtons->addWidget(button("RenameTabItemButton", renameItem));
    itemButtons->addWidget(button("DeleteTabItemButton", deleteItem));
    grid->addLayout(itemButtons, 2, 2);
    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(FCloseButton);
    grid->addLayout(closing, 3, 0, 1, 4);
    // Nothing is selected yet, so every action UpdateActions governs starts disabled; Add Tab is
    // not among them and stays enabled.
    UpdateActions();
}

// Finds the action by the object name the constructor gave it; an unknown name gives null.
QAction* TCaseStudyPagesForm::Action(const char* AName) const {
    return findChild<QAction*>(QString::fromLatin1(AName));
}

// Null while no editor frame is set, so the commands that start from a page do nothing.
TCaseStudyPage* TCaseStudyPagesForm::GetPage(int AIndex) const {
    return FCaseStudyEditFrame ? FCaseStudyEditFrame->Page(AIndex) : nullptr;
}

// Gives -1 with no selected row; otherwise the row index, which equals the page index because rows
// are added in page order.
int TCaseStudyPagesForm::SelectedTab() const {
    const QList<QTreeWidgetItem*> rows = FTabsListView->selectedItems();
    return rows.isEmpty() ? -1 : FTabsListView->indexOfTopLevelItem(rows.first());
}

int TCaseStudyPagesForm::SelectedItem() const {
    const QList<QTreeWidgetItem*> rows = FTabItemsListView->selectedItems();
    return rows.isEmpty() ? -1 : FTabItemsListView->indexOfTopLevelItem(rows.first());
}

// Clearing first keeps one row selected at most; an index out of range, such as -1, leaves no row
// selected. The selection signal reaches TabsSelectionChanged unless FLoadingInProgress mutes its
// tab switch.
void TCaseStudyPagesForm::SelectTabRow(int AIndex) {
    FTabsListView->clearSelection();
    if (QTreeWidgetItem* row = FTabsListView->topLevelItem(AIndex)) {
        row->setSelected(true);
        FTabsListView->setCurrentItem(row);
        FTabsListView->scrollToItem(row);
    }
    UpdateActions();
}

void TCaseStudyPagesForm::SelectItemRow(int AIndex) {
    FTabItemsListView->clearSelection();
    if (QTreeWidgetItem* row = FTabItemsListView->topLevelItem(AIndex)) {
        row->setSelected(true);
        FTabItemsListView->setCurrentItem(row);
    }
    UpdateActions();
}

// Example: with 3 tab rows and row 2 selected, Move Up is enabled and Move Down is not, since 2 <
// 3 − 1 fails. The item actions also need a selected tab.
void TCaseStudyPagesForm::UpdateActions() {
    const int tab = SelectedTab();
    const int item = SelectedItem();
    Action("acRenameTab")->setEnabled(tab >= 0);
    Action("acDeleteTab")->setEnabled(tab >= 0);
    Action("acTabMoveUp")->setEnabled(tab > 0);
    Action("acTabMoveDown")->setEnabled(tab >= 0 && tab < FTabsListView->topLevelItemCount() - 1);
    Action("acAddItem")->setEnabled(tab >= 0);
    Action("acRenameItem")->setEnabled(tab >= 0 && item >= 0);
    Action("acDeleteItem")->setEnabled(tab >= 0 && item >= 0);
    Action("acItemMoveUp")->setEnabled(tab >= 0 && item > 0);
    Action("acItemMoveDown")->setEnabled(tab >= 0 && item >= 0 && item < FTabItemsListView->topLevelItemCount() - 1);
}

// Out-of-range indexes and a missing editor are ignored. When the tab is already current,
// setCurrentIndex would emit no change, so SetActivePage is called directly, and it reloads the
// page without saving.
void TCaseStudyPagesForm::ActivateTab(int AIndex) {
    QTabWidget* control = FCaseStudyEditFrame ? FCaseStudyEditFrame->CaseStudyPageControl() : nullptr;
    if (!control || AIndex < 0 || AIndex >= control->count())
        return;
    // Through the editor's change handler, which saves the tab left and
    // loads this one.
    if (control->currentIndex() != AIndex)
        control->setCurrentIndex(AIndex);
    else
        FCaseStudyEditFrame->SetActivePage(AIndex);
}

// Row captions come from the pages in order. FLoadingInProgress stops the row selection below from
// switching the editor's tab again.
void TCaseStudyPagesForm::FillPagesList() {
    if (!FCaseStudyEditFrame)
        return;
    FLoadingInProgress = true;
    FTabsListView->clear();
    for (TCaseStudyPage* page : FCaseStudyEditFrame->Pages())
        (new QTreeWidgetItem(FTabsListView, {page->Caption()}))->setIcon(0, TabRowPicture());
    QTabWidget* control = FCaseStudyEditFrame->CaseStudyPageControl();
    const int rows = FTabsListView->topLevelItemCount();
    // When the editor shows a tab past the last page row, the first page is activated first.
    // Example: 2 pages and current index 2 give ActivateTab(0), then row min(0, 1) = 0. With no
    // pages, min(current, -1) selects nothing.
    if (rows > 0 && control->currentIndex() >= rows)
        ActivateTab(0);
    SelectTabRow(std::min(control->currentIndex(), rows - 1));
    FLoadingInProgress = false;
    // RefreshItems runs after the flag is cleared, so the item list matches the tab row just
    // chosen.
    RefreshItems();
}

// Only a user's selection of a tab other than the shown one switches the editor; the item list is
// refreshed in every case.
void TCaseStudyPagesForm::TabsSelectionChanged() {
    const int tab = SelectedTab();
    if (tab >= 0 && !FLoadingInProgress && FCaseStudyEditFrame &&
        FCaseStudyEditFrame->CaseStudyPageControl()->currentIndex() != tab)
        ActivateTab(tab);
    RefreshItems();
}

// LoadingItems keeps ItemsSelectionChanged from re-checking the page's radio button while the rows
// are rebuilt. A page without items leaves the list empty.
void TCaseStudyPagesForm::RefreshItems() {
    LoadingItems = true;
    FTabItemsListView->clear();
    TCaseStudyPage* page = GetPage(SelectedTab());
    if (page && page->SubPageCount() > 0) {
        for (int i = 0; i < page->SubPageCount(); ++i)
            new QTreeWidgetItem(FTabItemsListView, {page->CaseStudyPageData()->GetPage(i)->Caption});
        // The stored selection is clamped into the row range. Example: SelectedPageIndex 5 with 3
        // items selects row 2, and -1 selects row 0.
        SelectItemRow(std::clamp(page->CaseStudyPageData()->SelectedPageIndex, 0, page->SubPageCount() - 1));
    }
    LoadingItems = false;
    UpdateItemPictures();
    UpdateActions();
}

// The row pictures depend on selection, so they are redrawn after every selection change.
void TCaseStudyPagesForm::UpdateItemPictures() {
    for (int i = 0; i < FTabItemsListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = FTabItemsListView->topLevelItem(i);
        row->setIcon(0, ItemRowPicture(row->isSelected()));
    }
}

// Pictures and actions follow the selection even during loading, but only a user's choice checks
// the item's radio button. That stores the text shown on the page into its item and loads the
// chosen one.
void TCaseStudyPagesForm::ItemsSelectionChanged() {
    UpdateItemPictures();
    UpdateActions();
    if (LoadingItems)
        return;
    TCaseStudyPage* page = GetPage(SelectedTab());
    const int item = SelectedItem();
    if (page && item >= 0)
        page->SetSelectedRadioSubItemIndex(item);
}

// A second rename is ignored while one runs, and so is a missing row (for example
// topLevelItem(-1)). The old caption is kept for restoring, and the row is editable only for this
// edit.
void TCaseStudyPagesForm::StartRename(QTreeWidget* AList, QTreeWidgetItem* AItem) {
    if (!AItem || FRenamedItem)
        return;
    FRenamedItem = AItem;
    FRenamedList = AList;
    FOldCaption = AItem->text(0);
    AItem->setFlags(AItem->flags() | Qt::ItemIsEditable);
    // Enter and Escape belong to the edit from now on.
    FCloseButton->setDefault(false);
    SetCancelButton(nullptr);
    AList->editItem(AItem, 0);
}

// Puts the text on the row and ends the rename as if it had been typed, including trimming and the
// empty-text check.
void TCaseStudyPagesForm::FinishRename(const QString& AText) {
    if (!FRenamedItem)
        return;
    FRenamedItem->setText(0, AText);
    EndRename();
}

// Closes the editor, restores the old caption and leaves the data untouched. The moves call it so
// a running edit does not land on a row whose text is being swapped.
void TCaseStudyPagesForm::CancelRename() {
    if (!FRenamedItem)
        return;
    FRenamedList->closePersistentEditor(FRenamedItem, 0);
    FRenamedItem->setText(0, FOldCaption);
    FRenamedItem->setFlags(FRenamedItem->flags() & ~Qt::ItemIsEditable);
    FRenamedItem = nullptr;
}

// FRenamedItem is cleared before anything else, so a later closeEditor for the same edit finds no
// rename and returns. A caption that is empty after trimming restores the old one and warns;
// otherwise, for example, "  Intro " is stored as "Intro" on the row, in the data and on the
// editor.
void TCaseStudyPagesForm::EndRename() {
    QTreeWidgetItem* row = FRenamedItem;
    QTreeWidget* list = FRenamedList;
    if (!row)
        return;
    FRenamedItem = nullptr;
    row->setFlags(row->flags() & ~Qt::ItemIsEditable);
    const QString text = row->text(0).trimmed();
    const int index = list->indexOfTopLevelItem(row);
    if (text.isEmpty()) {
        row->setText(0, FOldCaption);
        ShowWarning(this, Text("MUST_TYPE_TITLE"));
        return;
    }
    row->setText(0, text);
    // A tab row's index is its page; an item row belongs to the selected tab, and its index is the
    // item's.
    TCaseStudyPage* page = GetPage(list == FTabsListView ? index : SelectedTab());
    if (!page)
        return;
    if (list == FTabsListView) {
        page->CaseStudyPageData()->Caption = text;
        page->SetCaption(text);
    } else if (TCaseStudyPageData* item = page->CaseStudyPageData()->GetPage(index)) {
        item->Caption = text;
        page->SetItemCaption(index, text);
    }
}

// Stops at kMaxCaseStudyPages with a warning. The data's ownership moves to the testlet, while
// `added` keeps pointing at the same object for the editor and the row.
void TCaseStudyPagesForm::AddTab() {
    if (!FTestlet || !FCaseStudyEditFrame)
        return;
    if (FCaseStudyEditFrame->PageCount() >= kMaxCaseStudyPages) {
        ShowWarning(this, FillPlaceholders(Text("MAX_PAGE_MESSAGE"), {QString::number(kMaxCaseStudyPages)}));
        return;
    }
    auto data = std::make_unique<TCaseStudyPageData>();
    data->Caption = Text("DEFAULT_PAGE_CAPTION");
    TCaseStudyPageData* added = data.get();
    // The page being left keeps what was typed on it.
    FCaseStudyEditFrame->SaveCurrentPage();
    FTestlet->AddPageData(std::move(data));
    FCaseStudyEditFrame->AddPage(added, true);
    // The new row is selected with the tab switch muted, and the rename starts right away so the
    // default caption can be typed over. RefreshItems then shows the new page's empty item list.
    FLoadingInProgress = true;
    (new QTreeWidgetItem(FTabsListView, {added->Caption}))->setIcon(0, TabRowPicture());
    SelectTabRow(FTabsListView->topLevelItemCount() - 1);
    FTabsListView->setFocus();
    FLoadingInProgress = false;
    StartRename(FTabsListView, FTabsListView->topLevelItem(FTabsListView->topLevelItemCount() - 1));
    RefreshItems();
}

// With no selected tab, topLevelItem(-1) is null and StartRename ignores it.
void TCaseStudyPagesForm::RenameTab() {
    if (FRenamedItem)
        return;
    StartRename(FTabsListView, FTabsListView->topLevelItem(SelectedTab()));
}

// Runs only after the user confirms, and not during a rename.
void TCaseStudyPagesForm::DeleteTab() {
    const int tab = SelectedTab();
    if (tab < 0 || FRenamedItem || !FCaseStudyEditFrame)
        return;
    if (ShowWarningYesNo(this, Text("DELETE_PAGE_ASK")) != IDYES)
        return;
    const int rows = FTabsListView->topLevelItemCount();
    // The row that will be selected is chosen before deleting: the next row, else the previous
    // one. Example: deleting row 1 of 3 picks row 2, which becomes row 1 once the row is taken;
    // deleting the only row picks -1, so nothing is selected.
    const int next = tab + 1 < rows ? tab + 1 : tab - 1;
    FLoadingInProgress = true;
    SelectTabRow(next);
    FCaseStudyEditFrame->DeletePage(tab);
    delete FTabsListView->takeTopLevelItem(tab);
    FLoadingInProgress = false;
    // The index of the selected row shifted with the deletion, so the page is activated by its new
    // index.
    const int selected = SelectedTab();
    if (selected >= 0 && selected < FCaseStudyEditFrame->CaseStudyPageControl()->count())
        ActivateTab(selected);
    // With no pages left, the preview tab is refreshed explicitly.
    if (FCaseStudyEditFrame->PageCount() == 0)
        FCaseStudyEditFrame->UpdatePreviewTab();
    RefreshItems();
}

// Only the row texts are swapped, since every tab row carries the same picture. The selection then
// follows the moved page, and ActivateTab shows it at its new position.
void TCaseStudyPagesForm::MoveTab(bool AUp) {
    const int tab = SelectedTab();
    const int other = AUp ? tab - 1 : tab + 1;
    if (tab < 0 || other < 0 || other >= FTabsListView->topLevelItemCount() || !FCaseStudyEditFrame)
        return;
    CancelRename();
    FCaseStudyEditFrame->SwapPage(tab, other);
    QTreeWidgetItem* first = FTabsListView->topLevelItem(tab);
    QTreeWidgetItem* second = FTabsListView->topLevelItem(other);
    const QString caption = first->text(0);
    first->setText(0, second->text(0));
    second->setText(0, caption);
    FLoadingInProgress = true;
    SelectTabRow(other);
    FLoadingInProgress = false;
    ActivateTab(other);
    RefreshItems();
}

// Stops at kMaxCaseStudyPageItems with a warning.
void TCaseStudyPagesForm::AddItem() {
    TCaseStudyPage* page = GetPage(SelectedTab());
    if (!page)
        return;
    if (page->SubPageCount() >= kMaxCaseStudyPageItems) {
        ShowWarning(this, FillPlaceholders(Text("MAX_PAGE_ITEM_MESSAGE"), {QString::number(kMaxCaseStudyPageItems)}));
        return;
    }
    TCaseStudyPageData* data = page->CaseStudyPageData();
    auto item = std::make_unique<TCaseStudyPageData>();
    item->Caption = Text("DEFAULT_PAGE_ITEM_CAPTION");
    TCaseStudyPageData* added = item.get();
    if (data->PageCount() == 0) {
        // The first item takes over the page's text, typed text included.
        page->Save();
        // Saving first puts the text typed on the page into its stream, which is then copied to
        // the first item; the page's own stream is emptied because the text now lives in the item.
        added->PageTextStream.SetBytes(data->PageTextStream.Bytes());
        data->PageTextStream.Clear();
    }
    data->AddItem(std::move(item));
    // The new item's radio button is added checked. Its row is selected with LoadingItems set so
    // the selection does not check it a second time, and then the rename starts.
    page->AddRadioSubItem(added, true, true);
    LoadingItems = true;
    new QTreeWidgetItem(FTabItemsListView, {added->Caption});
    SelectItemRow(FTabItemsListView->topLevelItemCount() - 1);
    FTabItemsListView->setFocus();
    LoadingItems = false;
    StartRename(FTabItemsListView, FTabItemsListView->topLevelItem(FTabItemsListView->topLevelItemCount() - 1));
}

void TCaseStudyPagesForm::RenameItem() {
    if (FRenamedItem)
        return;
    StartRename(FTabItemsListView, FTabItemsListView->topLevelItem(SelectedItem()));
}

// Runs only after the user confirms, and not during a rename. The page decides which item is
// selected after the deletion, and the row selection follows it; index -1 becomes row 0.
void TCaseStudyPagesForm::DeleteItem() {
    TCaseStudyPage* page = GetPage(SelectedTab());
    const int item = SelectedItem();
    if (!page || item < 0 || FRenamedItem)
        return;
    if (ShowWarningYesNo(this, Text("DELETE_PAGE_ITEM_ASK")) != IDYES)
        return;
    LoadingItems = true;
    FTabItemsListView->clearSelection();
    page->DeleteItem(item);
    delete FTabItemsListView->takeTopLevelItem(item);
    if (FTabItemsListView->topLevelItemCount() > 0)
        SelectItemRow(std::max(0, page->SelectedRadioSubItemIndex()));
    LoadingItems = false;
    // Called here as well because selecting no row, when the last item goes, emits no change that
    // would update the actions.
    UpdateActions();
}

// The page swaps the items, and the row texts are swapped to match. LoadingItems keeps the new row
// selection from re-checking the radio button.
void TCaseStudyPagesForm::MoveItem(bool AUp) {
    TCaseStudyPage* page = GetPage(SelectedTab());
    const int item = SelectedItem();
    const int other = AUp ? item - 1 : item + 1;
    if (!page || item < 0 || other < 0 || other >= FTabItemsListView->topLevelItemCount())
        return;
    CancelRename();
    LoadingItems = true;
    page->SwapItems(item, other);
    QTreeWidgetItem* first = FTabItemsListView->topLevelItem(item);
    QTreeWidgetItem* second = FTabItemsListView->topLevelItem(other);
    const QString caption = first->text(0);
    first->setText(0, second->text(0));
    second->setText(0, caption);
    SelectItemRow(other);
    LoadingItems = false;
    UpdateActions();
}

// F2 and Delete on either list run that list's rename or delete command and are consumed; while a
// rename runs, every key goes on to the base filter.
bool TCaseStudyPagesForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::KeyPress && !FRenamedItem) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (AWatched == FTabsListView && key == Qt::Key_F2) {
            RenameTab();
            return true;
        }
        if (AWatched == FTabsListView && key == Qt::Key_Delete) {
            DeleteTab();
            return true;
        }
        if (AWatched == FTabItemsListView && key == Qt::Key_F2) {
            RenameItem();
            return true;
        }
        if (AWatched == FTabItemsListView && key == Qt::Key_Delete) {
            DeleteItem();
            return true;
        }
    }
    return TZELUIStateForm::eventFilter(AWatched, AEvent);
}

}  // namespace zel::designer
