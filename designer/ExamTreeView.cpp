#include "designer/ExamTreeView.h"

#include "designer/document/ExamTreeOperations.h"
#include "model/TreeNodeHolder.h"
#include "model/ZELExam.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>

namespace zel {

bool TExamTreeModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
    TTreeNode* node = NodeOf(AIndex);
    if (ARole != Qt::EditRole || !node || !OnRename)
        return false;
    return OnRename(node, AValue.toString());
}

TExamTreeView::TExamTreeView(TNodeTree& ATree, QWidget* AParent) : QTreeView(AParent), FTree(ATree) {
    setObjectName(QStringLiteral("ExamTreeView"));
    FModel = new TExamTreeModel(&ATree, this);
    FModel->OnGetFlags = [](TTreeNode* ANode) {
        Qt::ItemFlags flags = Qt::ItemIsDropEnabled;
        TTreeNodeHolder* holder = HolderOfNode(ANode);
        if (ANode->Parent())
            flags |= Qt::ItemIsDragEnabled;
        if (dynamic_cast<TZELExam*>(holder))
            flags |= Qt::ItemIsEditable;
        return flags;
    };
    setModel(FModel);
    setHeaderHidden(true);
    // Every node is one line of the same font beside an image of the same
    // size: the view then places a row without measuring every row above it,
    // which for a question deep in an exam of thousands took milliseconds
    // at each change of the selection.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setAutoScroll(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    FTree.AddObserver(this);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& AIndex) {
        if (TTreeNode* node = FModel->NodeOf(AIndex))
            node->SetExpanded(true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& AIndex) {
        if (TTreeNode* node = FModel->NodeOf(AIndex))
            node->SetExpanded(false);
    });
}

TExamTreeView::~TExamTreeView() { FTree.RemoveObserver(this); }

TTreeNode* TExamTreeView::FocusedNode() const { return FModel->NodeOf(currentIndex()); }

void TExamTreeView::SetMultiSelect(bool AValue) {
    setSelectionMode(AValue ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QItemSelection TExamTreeView::SelectionOf(const std::vector<TTreeNode*>& ANodes) const {
    // Neighbouring siblings make one range: a selection of thousands of
    // single rows costs the selection model time in the square of their
    // number at every change.
    std::vector<TTreeNode*> nodes;
    nodes.reserve(ANodes.size());
    for (TTreeNode* node : ANodes)
        if (node && node->IsAttached())
            nodes.push_back(node);
    std::stable_sort(nodes.begin(), nodes.end(), [](TTreeNode* A, TTreeNode* B) {
        return A->Parent() == B->Parent() ? A->Index() < B->Index() : std::less<TTreeNode*>()(A->Parent(), B->Parent());
    });
    QItemSelection selection;
    for (std::size_t i = 0; i < nodes.size();) {
        std::size_t j = i + 1;
        while (j < nodes.size() && nodes[j]->Parent() == nodes[i]->Parent() &&
               nodes[j]->Index() <= nodes[j - 1]->Index() + 1)
            ++j;
        selection.select(FModel->IndexOf(nodes[i]), FModel->IndexOf(nodes[j - 1]));
        i = j;
    }
    return selection;
}

void TExamTreeView::SelectNodes(const std::vector<TTreeNode*>& ANodes, TTreeNode* AFocus) {
    ++FSyncing;
    FViewSelectionPending = false;
    FTree.ClearSelection();
    std::vector<TTreeNode*> opened;
    for (TTreeNode* node : ANodes) {
        node->SetSelected(true);
        for (TTreeNode* parent = node->Parent(); parent; parent = parent->Parent()) {
            if (std::find(opened.begin(), opened.end(), parent) != opened.end())
                break;
            opened.push_back(parent);
        }
    }
    for (TTreeNode* parent : opened)
        expand(FModel->IndexOf(parent));
    if (AFocus) {
        // The view's own current-index setter is the one that moves the
        // keyboard's anchor: Shift+End or a Shift+click after Go To or Next
        // Item extends from the node gone to, not from the one last clicked.
        // A single selection makes it select that node alone, whatever keys
        // are held while the command runs; the whole selection follows.
        const QModelIndex index = FModel->IndexOf(AFocus);
        const SelectionMode mode = selectionMode();
        setSelectionMode(QAbstractItemView::SingleSelection);
        setCurrentIndex(index);
        setSelectionMode(mode);
        scrollTo(index);
    }
    selectionModel()->select(SelectionOf(ANodes), QItemSelectionModel::ClearAndSelect);
    --FSyncing;
    Q_EMIT NodeSelectionChanged(AFocus);
}

void TExamTreeView::selectionChanged(const QItemSelection& ASelected, const QItemSelection& ADeselected) {
    QTreeView::selectionChanged(ASelected, ADeselected);
    if (FSyncing)
        return;
    // Rows going or moving in an operation change the view's selection
    // again and again: it is read once, when the operation ends.
    if (FTree.UpdateCount() > 0) {
        FViewSelectionPending = true;
        return;
    }
    SyncFromView();
}

void TExamTreeView::SyncFromView() {
    ++FSyncing;
    // Only siblings of the first selected node stay selected. The ranges
    // are read as ranges: a row at a time would cost a search of them all.
    const QItemSelection ranges = selectionModel()->selection();
    QModelIndex anchor = currentIndex();
    if (!anchor.isValid() && !ranges.isEmpty())
        anchor = ranges.first().topLeft();
    QItemSelection foreign;
    for (const QItemSelectionRange& range : ranges)
        if (range.parent() != anchor.parent())
            foreign.append(range);
    if (!foreign.isEmpty())
        selectionModel()->select(foreign, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // A Ctrl+click that drops a node leaves the focus on it; the page, the
    // grid and the commands go by the focused node, so it moves to the first
    // node still selected.
    const QItemSelection kept = selectionModel()->selection();
    if (!kept.isEmpty() && !kept.contains(currentIndex().siblingAtColumn(0))) {
        QModelIndex first;
        for (const QItemSelectionRange& range : kept)
            if (!first.isValid() || range.top() < first.row())
                first = QModelIndex(range.topLeft()).siblingAtColumn(0);
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    }
    FTree.ClearSelection();
    for (const QItemSelectionRange& range : kept) {
        TTreeNode* parent = FModel->NodeOf(range.parent());
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (TTreeNode* node = parent ? parent->Child(row) : (range.parent().isValid() ? nullptr : FTree.Top(row)))
                node->SetSelected(true);
    }
    --FSyncing;
    Q_EMIT NodeSelectionChanged(FocusedNode());
}

void TExamTreeView::currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) {
    QTreeView::currentChanged(ACurrent, APrevious);
    if (!FSyncing && selectionMode() == QAbstractItemView::SingleSelection)
        return;  // the selection change that follows reports it
}

void TExamTreeView::NodeChanged(TTreeNode* ANode) {
    // The document expands a new parent after a move by setting the node's
    // flag; the view shows what the flag says.
    const QModelIndex index = FModel->IndexOf(ANode);
    if (index.isValid() && ANode->Expanded() && !isExpanded(index))
        expand(index);
}

void TExamTreeView::NodesAboutToBeRemoved(TTreeNode* AParent, int AFirst, int ALast) {
    if (!OnNodesAboutToBeRemoved)
        return;
    for (int i = AFirst; i <= ALast; ++i) {
        TTreeNode* node = AParent ? AParent->Child(i) : FTree.Top(i);
        if (node)
            OnNodesAboutToBeRemoved(node);
    }
}

void TExamTreeView::SelectionChanged() {
    if (FSyncing)
        return;
    if (FTree.UpdateCount() > 0) {
        FPending = true;
        return;
    }
    SyncFromTree();
}

void TExamTreeView::UpdateEnded() {
    if (FPending) {
        FPending = false;
        SyncFromTree();
    }
    if (FViewSelectionPending) {
        FViewSelectionPending = false;
        SyncFromView();
    }
}

void TExamTreeView::SyncFromTree() {
    ++FSyncing;
    selectionModel()->select(SelectionOf(FTree.SelectedNodes()), QItemSelectionModel::ClearAndSelect);
    --FSyncing;
}

void TExamTreeView::startDrag(Qt::DropActions ASupportedActions) {
    if (!OperationsLink || OperationsLink->SortedSelection().empty())
        return;
    QTreeView::startDrag(ASupportedActions);
}

void TExamTreeView::dragMoveEvent(QDragMoveEvent* AEvent) {
    QTreeView::dragMoveEvent(AEvent);
    TTreeNode* target = FModel->NodeOf(indexAt(AEvent->position().toPoint()));
    if (AEvent->source() == this && OperationsLink && OperationsLink->DragAccepted(target))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TExamTreeView::dropEvent(QDropEvent* AEvent) {
    const QPoint point = AEvent->position().toPoint();
    const QModelIndex index = indexAt(point);
    TTreeNode* target = FModel->NodeOf(index);
    AEvent->setDropAction(Qt::IgnoreAction);
    AEvent->accept();
    if (!target || !OperationsLink || AEvent->source() != this)
        return;
    const QRect rect = visualRect(index);
    OperationsLink->Drop(target, point.y() < rect.center().y());
}

}  // namespace zel
