/*
 * Shows the children of a loaded exam, case study exam or question set as rows of a three-column
 * list, and runs move, move-to, delete and properties on the selected rows. LoadObject fills the
 * rows from the object's virtual node, keeping in each row the child's holder and its 1-based
 * place; TExamFrameItem sorts column 0 by that place. Changes go to the tree through
 * OperationsLink and the window's callbacks, after which RenumberRows copies captions and places
 * back from the tree and SortBy reapplies the current sort. InitializeControls must run first: it
 * makes FListView and the actions that Action looks up.
 */
#include "designer/ExamFrameUnit.h"

#include "designer/document/ExamTreeOperations.h"
#include "model/ZELExam.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "services/WheelRouter.h"
#include "model/ZELSectionCollection.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"

#include <algorithm>
#include <unordered_set>

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zel {

namespace {

// Per-row data beyond Qt::UserRole: the child's holder pointer, and its 1-based place under the
// parent, which column 0 sorts by.
constexpr int kObjectRole = Qt::UserRole + 1;
constexpr int kOrderRole = Qt::UserRole + 2;

// Gives nullptr for a null item and for a row whose child had no holder.
TTreeNodeHolder* ObjectOf(const QTreeWidgetItem* AItem) {
    return AItem ? static_cast<TTreeNodeHolder*>(AItem->data(0, kObjectRole).value<void*>()) : nullptr;
}

// Column 0 sorts by the position under the parent, the others by text.
class TExamFrameItem final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Places compare as numbers, so rows at places 2 and 10 sort 2 before 10, where their captions
    // compared as text might not. Other columns use QString's operator<, which compares code units
    // and ignores the locale.
    bool operator<(const QTreeWidgetItem& AOther) const override {
        const int column = treeWidget() ? treeWidget()->header()->sortIndicatorSection() : 0;
        if (column == 0)
            return data(0, kOrderRole).toInt() < AOther.data(0, kOrderRole).toInt();
        return text(column) < AOther.text(column);
    }
};

// Enter in the list opens the child; the commands that need the list's
// focus follow it coming and going.
class TListKeys final : public QObject {
public:
    // The three callbacks run for Enter or Return, for focus gained or lost, and for an unmodified
    // Delete.
    TListKeys(QObject* AParent, std::function<void()> AOnEnter, std::function<void()> AOnFocus,
              std::function<void()> AOnDelete)
        : QObject(AParent), FOnEnter(std::move(AOnEnter)), FOnFocus(std::move(AOnFocus)),
          FOnDelete(std::move(AOnDelete)) {}

protected:
    // Focus events run FOnFocus but are not consumed, so they fall through to the base filter and
    // reach the list as usual.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::FocusIn || AEvent->type() == QEvent::FocusOut)
            FOnFocus();
        // Delete belongs to the list while it has the focus: the window's
        // own Delete would make the key ambiguous and neither would run.
        if (AEvent->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Delete &&
            static_cast<QKeyEvent*>(AEvent)->modifiers() == Qt::NoModifier) {
            AEvent->accept();
            return true;
        }
        if (AEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Delete &&
            static_cast<QKeyEvent*>(AEvent)->modifiers() == Qt::NoModifier) {
            FOnDelete();
            return true;
        }
        // The modifiers are not checked here, so Shift+Enter or Ctrl+Return opens the child as
        // well.
        if (AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(AEvent)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FOnEnter();
                return true;
            }
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    std::function<void()> FOnEnter;
    std::function<void()> FOnFocus;
    std::function<void()> FOnDelete;
};

}  // namespace

// Only names the frame; FListView stays null until InitializeControls, which is why Clear and
// UpdateActions check it.
TExamFrame::TExamFrame(QWidget* AOwner) : TDesignFrame(AOwner) { setObjectName(QStringLiteral("ExamFrame")); }

// Linear search by object name, nullptr for an unknown name; the callers below use the result
// directly, so they must pass names from the table in InitializeControls.
QAction* TExamFrame::Action(const QString& AName) const {
    for (QAction* action : FActions)
        if (action->objectName() == AName)
            return action;
    return nullptr;
}

void TExamFrame::InitializeControls() {
    TDesignFrame::InitializeControls();
    FListView = new QTreeWidget(this);
    FListView->setObjectName(QStringLiteral("ListView"));
    FListView->setRootIsDecorated(false);
    FListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FListView->setColumnCount(3);
    FListView->setHeaderLabels({LocalizedText(QStringLiteral("EXAM_FRAME_LIST_VIEW_COLUMN_ITEM")),
                                LocalizedText(QStringLiteral("EXAM_FRAME_LIST_VIEW_COLUMN_TYPE")),
                                LocalizedText(QStringLiteral("EXAM_FRAME_LIST_VIEW_COLUMN_SECTION"))});
    // Widths in pixels; column 1 may be widened later by LoadObject.
    FListView->header()->resizeSection(0, 150);
    FListView->header()->resizeSection(1, 200);
    FListView->header()->setStretchLastSection(true);
    // The list sorts when it is loaded and when a header is clicked, never
    // by itself: moved rows stay where the move put them.
    FListView->setSortingEnabled(false);
    FListView->header()->setSectionsClickable(true);
    FListView->header()->setSortIndicatorShown(true);
    FListView->header()->setSortIndicator(0, Qt::AscendingOrder);
    // With sorting off, a header click does nothing by itself; this handler sorts and sets the
    // indicator.
    connect(FListView->header(), &QHeaderView::sectionClicked, this, [this](int AColumn) { HeaderClick(AColumn); });
    FListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list goes first in the base frame's box layout with stretch 1, taking its spare height;
    // if that layout is not a box layout, the list is placed in none.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, FListView, 1);

    struct TActionInfo {
        const char* Name;
        const char* Key;
        std::function<void()> Run;
    };
    // Name is the object name Action looks up, Key the text key for the caption. The table's order
    // becomes FActions' order, which the context menu's separators count on.
    const TActionInfo actions[] = {
        {"acNewQuestion", "acExamNewQuestion", [this] { if (OnAddQuestionLink) OnAddQuestionLink(this); }},
        {"acNewTestlet", "acExamNewTestlet", [this] { if (OnAddTestletLink) OnAddTestletLink(this); }},
        {"acNewQuestionSet", "acExamNewQuestionSet", [this] { if (OnAddQuestionSetLink) OnAddQuestionSetLink(this); }},
        {"acMoveUp", "acExamMoveUp", [this] { acMoveExecute(1); }},
        {"acMoveDown", "acExamMoveDown", [this] { acMoveExecute(2); }},
        {"acMoveTo", "acExamMoveTo", [this] { acMoveToExecute(); }},
        {"acDelete", "acDelete", [this] { acDeleteExecute(); }},
        {"acProperties", "acFileProperties", [this] { acPropertiesExecute(); }},
    };
    for (const TActionInfo& info : actions) {
        auto* action = new QAction(LocalizedText(QString::fromLatin1(info.Key)), this);
        action->setObjectName(QString::fromLatin1(info.Name));
        ConnectCommand(action, &QAction::triggered, this, info.Run);
        FActions << action;
    }
    Action(QStringLiteral("acMoveUp"))->setData(1);
    Action(QStringLiteral("acMoveDown"))->setData(2);
    QAction* remove = Action(QStringLiteral("acDelete"));
    // Shown in the menu; the list's key filter runs it.
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    remove->setShortcutContext(Qt::WidgetShortcut);

    ConnectCommand(FListView, &QTreeWidget::itemDoubleClicked, this, [this] { SelectInExamTree(true); });
    // The filter is parented to the list and is deleted with it. Focus changes refresh the actions
    // because Move To, Delete and Properties need the list's focus; Delete runs only while it is
    // enabled.
    FListView->installEventFilter(new TListKeys(
        FListView, [this] { SelectInExamTree(true); }, [this] { UpdateActions(); },
        [this] {
            if (QAction* remove = Action(QStringLiteral("acDelete")); remove->isEnabled())
                remove->trigger();
        }));
    connect(FListView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    connect(FListView, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    // PopupMenuPopup sets which New commands are visible before the menu is built; the menu is
    // local and exec blocks until it closes.
    connect(FListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        PopupMenuPopup();
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("PopupMenu"));
        int i = 0;
        for (QAction* action : FActions) {
            // With the table's eight actions this gives four groups: the three New commands, the
            // three moves, Delete, then Properties.
            if (i == 3 || i == 6 || i == 7)
                menu.addSeparator();
            menu.addAction(action);
            ++i;
        }
        menu.exec(FListView->viewport()->mapToGlobal(APos));
    });
    UpdateActions();
}

// May run before InitializeControls, when there is no list yet.
void TExamFrame::Clear() {
    TDesignFrame::Clear();
    if (FListView)
        FListView->clear();
}

bool TExamFrame::MouseWheel(int AX, int AY, int ADelta) {
    // The base frame gets the wheel first; the list scrolls only if the base did not take it.
    return TDesignFrame::MouseWheel(AX, AY, ADelta) || WheelScrollLine(FListView, QPoint(AX, AY), ADelta);
}

void TExamFrame::LoadInspectorProperties() {
    // Question sets and testlets show their rows; exams have none.
    if (FZELQuestionSet)
        TDesignFrame::LoadInspectorProperties();
}

// Rows are made in the node's child order with places 1, 2, 3 and so on. A child with no holder
// still gets its caption, but no type and no object, so ObjectOf and NodesOf pass it over.
void TExamFrame::LoadObject(TTreeNodeHolder* AObject) {
    TDesignFrame::LoadObject(AObject);
    FListView->clear();
    FLoadedObject = AObject;
    if (AObject && AObject->VirtualNode()) {
        TTreeNode* node = AObject->VirtualNode();
        for (int i = 0; i < node->ChildCount(); ++i) {
            TTreeNode* child = node->Child(i);
            TTreeNodeHolder* holder = HolderOfNode(child);
            auto* item = new TExamFrameItem(FListView);
            item->setText(0, child->Text());
            item->setData(0, kOrderRole, i + 1);
            item->setData(0, kObjectRole, QVariant::fromValue<void*>(holder));
            if (holder)
                item->setText(1, holder->TypeAsString().remove(QLatin1Char('&')));
            if (auto* question = dynamic_cast<TQuestion*>(holder); question && SectionCollectionLink)
                item->setText(2, SectionCollectionLink->GetSectionTitle(question->SectionID()));
        }
    }
    // Type names of some languages are longer than the column's first
    // width: it widens to the longest shown, and is never made narrower
    // than the author left it.
    int typeWidth = 0;
    // Size hints are read for column 1 only, one per row; an empty list leaves typeWidth at 0 and
    // the column unchanged.
    for (int i = 0; i < FListView->topLevelItemCount(); ++i)
        typeWidth = std::max(typeWidth,
                             FListView->sizeHintForIndex(FListView->model()->index(i, 1)).width());
    if (typeWidth > FListView->header()->sectionSize(1))
        FListView->header()->resizeSection(1, typeWidth);
    // Each load returns to place order ascending, whatever column the author sorted by before.
    SortBy(0, Qt::AscendingOrder);
    UpdateActions();
}

void TExamFrame::SortBy(int AColumn, Qt::SortOrder AOrder) {
    // Kept so HeaderClick can flip the direction and moves can re-sort the same way.
    FSortColumn = AColumn;
    FSortOrder = AOrder;
    FListView->header()->setSortIndicator(AColumn, AOrder);
    FListView->sortItems(AColumn, AOrder);
}

void TExamFrame::HeaderClick(int AColumn) {
    // The same column flips its direction; another one keeps it.
    Qt::SortOrder order = FSortOrder;
    // Sorted by column 0 ascending, a click on 0 gives descending; a click on 2 then sorts column
    // 2 descending too.
    if (AColumn == FSortColumn)
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    SortBy(AColumn, order);
}

// Walks the rows as shown, so front and back are the selected rows highest and lowest in the
// current sort.
std::vector<QTreeWidgetItem*> TExamFrame::SelectedRows() const {
    std::vector<QTreeWidgetItem*> rows;
    for (int i = 0; i < FListView->topLevelItemCount(); ++i)
        if (FListView->topLevelItem(i)->isSelected())
            rows.push_back(FListView->topLevelItem(i));
    return rows;
}

// Rows without a holder or node are skipped, so the result can be shorter than ARows.
std::vector<TTreeNode*> TExamFrame::NodesOf(const std::vector<QTreeWidgetItem*>& ARows) const {
    std::vector<TTreeNode*> nodes;
    for (QTreeWidgetItem* row : ARows)
        if (TTreeNodeHolder* holder = ObjectOf(row); holder && holder->VirtualNode())
            nodes.push_back(holder->VirtualNode());
    return nodes;
}

// Move Up needs the highest selected row not to be first and Move Down the lowest not to be last,
// by place in the list as shown: with five rows and rows 0 and 3 selected, Up is off and Down on.
// The other three need a current row and the list's focus.
void TExamFrame::UpdateActions() {
    if (!FListView)
        return;
    const std::vector<QTreeWidgetItem*> rows = SelectedRows();
    const int count = FListView->topLevelItemCount();
    Action(QStringLiteral("acMoveUp"))->setEnabled(!rows.empty() && FListView->indexOfTopLevelItem(rows.front()) > 0);
    Action(QStringLiteral("acMoveDown"))
        ->setEnabled(!rows.empty() && FListView->indexOfTopLevelItem(rows.back()) < count - 1);
    const bool focused = FListView->currentItem() != nullptr && FListView->hasFocus();
    for (const char* name : {"acMoveTo", "acDelete", "acProperties"})
        Action(QString::fromLatin1(name))->setEnabled(focused);
}

void TExamFrame::PopupMenuPopup() {
    // exam is false for a case study exam, so New Question shows for plain exams and question
    // sets, and New Testlet and New Question Set only for case study exams.
    const bool caseStudyExam = dynamic_cast<TZELCaseStudyExam*>(FLoadedObject);
    const bool exam = !caseStudyExam && dynamic_cast<TZELExam*>(FLoadedObject);
    const bool set = dynamic_cast<TZELQuestionSet*>(FLoadedObject);
    Action(QStringLiteral("acNewQuestion"))->setVisible(exam || set);
    Action(QStringLiteral("acNewTestlet"))->setVisible(caseStudyExam);
    Action(QStringLiteral("acNewQuestionSet"))->setVisible(caseStudyExam);
    UpdateActions();
}

// Without OperationsLink the rows are still renumbered and re-sorted, but no node moves.
void TExamFrame::acMoveExecute(int ADirection) {
    const std::vector<QTreeWidgetItem*> rows = SelectedRows();
    if (rows.empty())
        return;
    if (OperationsLink) {
        // The nodes step in the tree's order, as the tree's own command
        // moves them, whatever column the list sorts by.
        std::vector<TTreeNode*> nodes = NodesOf(rows);
        std::sort(nodes.begin(), nodes.end(), [](TTreeNode* A, TTreeNode* B) { return A->Index() < B->Index(); });
        OperationsLink->MoveNodes(nodes, ADirection);
    }
    // The rows keep their objects; they show the new places and sort by
    // them as the list sorts.
    RenumberRows();
    SortBy(FSortColumn, FSortOrder);
    // NoUpdate makes the first moved row current while leaving the selection as it was.
    FListView->setCurrentItem(rows.front(), 0, QItemSelectionModel::NoUpdate);
    UpdateActions();
}

// Signals are blocked while the list is rebuilt, so selection and current-item handlers do not run
// part-way; callers call UpdateActions afterwards.
void TExamFrame::RemoveRows(const std::vector<QTreeWidgetItem*>& ARows) {
    // All rows out and those that stay back in, two changes of the list
    // instead of one per row, each of which would search the list.
    const std::unordered_set<QTreeWidgetItem*> gone(ARows.begin(), ARows.end());
    const QSignalBlocker blocker(FListView);
    const QList<QTreeWidgetItem*> all = FListView->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> kept;
    kept.reserve(all.size());
    int firstGone = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // firstGone is counted in the kept rows: with A B C D and B, C removed, kept is A D,
        // firstGone is 1 and D becomes current; removing only D gives firstGone 3, clamped to 2,
        // so C.
        if (gone.count(all[i])) {
            if (firstGone < 0)
                firstGone = int(kept.size());
            // Rows taken out of the list are owned here; each removed one is freed.
            delete all[i];
        } else {
            kept << all[i];
        }
    }
    FListView->addTopLevelItems(kept);
    // The focus stays where the first row went, as it would row by row.
    if (!kept.isEmpty() && firstGone >= 0)
        FListView->setCurrentItem(kept[std::min<qsizetype>(firstGone, kept.size() - 1)], 0,
                                  QItemSelectionModel::NoUpdate);
}

void TExamFrame::acMoveToExecute() {
    if (!FListView->currentItem() || !OnChooseNewParentLink || !OperationsLink)
        return;
    // The window's dialog may run here; it returns nullptr when cancelled.
    TTreeNodeHolder* parent = OnChooseNewParentLink(FLoadedObject);
    const std::vector<QTreeWidgetItem*> rows = SelectedRows();
    TTreeNodeHolder* focused = ObjectOf(FListView->currentItem());
    // Only the current row's parent is compared: choosing the parent it already has does nothing.
    if (!parent || rows.empty() || !focused || parent == focused->Parent())
        return;
    std::vector<TTreeNode*> nodes = NodesOf(rows);
    std::sort(nodes.begin(), nodes.end(), [](TTreeNode* A, TTreeNode* B) { return A->Index() < B->Index(); });
    // Rows leave the list only if the tree accepted the move; the new parent is expanded in the
    // tree.
    if (OperationsLink->MoveObjectsToNewParent(nodes, parent)) {
        RemoveRows(rows);
        if (parent->VirtualNode())
            parent->VirtualNode()->SetExpanded(true);
        RenumberRows();
    }
    UpdateActions();
}

// Does not re-sort; callers that need the new order call SortBy.
void TExamFrame::RenumberRows() {
    // The tree renumbered the children left behind: the rows show its
    // captions and sort by the new places.
    for (int i = 0; i < FListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = FListView->topLevelItem(i);
        if (TTreeNodeHolder* holder = ObjectOf(row); holder && holder->VirtualNode()) {
            row->setText(0, holder->VirtualNode()->Text());
            // Index is 0-based, so the +1 matches the places LoadObject gave.
            row->setData(0, kOrderRole, holder->VirtualNode()->Index() + 1);
        }
    }
}

void TExamFrame::acDeleteExecute() {
    const std::vector<QTreeWidgetItem*> rows = SelectedRows();
    if (rows.empty() || !OperationsLink)
        return;
    std::vector<TTreeNode*> nodes = NodesOf(rows);
    std::sort(nodes.begin(), nodes.end(), [](TTreeNode* A, TTreeNode* B) { return A->Index() < B->Index(); });
    // With one row selected, DeleteSingleItem gets the current row's holder; with several,
    // DeleteMultipleItems gets the nodes in tree order.
    const bool done = rows.size() == 1 ? OperationsLink->DeleteSingleItem(ObjectOf(FListView->currentItem()), true, true)
                                       : OperationsLink->DeleteMultipleItems(nodes, true, true);
    if (done) {
        RemoveRows(rows);
        RenumberRows();
    }
    UpdateActions();
}

// Does nothing when there is no current row, the row has no node, or no callback is set.
void TExamFrame::SelectInExamTree(bool AFocusTree) {
    QTreeWidgetItem* row = FListView->currentItem();
    TTreeNodeHolder* holder = ObjectOf(row);
    if (holder && holder->VirtualNode() && OnSelectInExamTreeLink)
        OnSelectInExamTreeLink(holder->VirtualNode(), AFocusTree);
}

void TExamFrame::acPropertiesExecute() {
    // The child is selected in the tree without taking the focus there before the window is asked
    // to show properties.
    SelectInExamTree(false);
    if (OnShowPropertiesLink)
        OnShowPropertiesLink(this);
}

}  // namespace zel
