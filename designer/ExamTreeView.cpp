#include "designer/ExamTreeView.h"

#include "designer/document/ExamTreeOperations.h"
#include "model/TreeNodeHolder.h"
#include "model/ZELExam.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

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

void TExamTreeView::SelectNodes(const std::vector<TTreeNode*>& ANodes, TTreeNode* AFocus) {
    ++FSyncing;
    FTree.ClearSelection();
    QItemSelection selection;
    for (TTreeNode* node : ANodes) {
        node->SetSelected(true);
        const QModelIndex index = FModel->IndexOf(node);
        selection.select(index, index);
        for (TTreeNode* parent = node->Parent(); parent; parent = parent->Parent())
            expand(FModel->IndexOf(parent));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (AFocus) {
        const QModelIndex index = FModel->IndexOf(AFocus);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        scrollTo(index);
    }
    --FSyncing;
    Q_EMIT NodeSelectionChanged(AFocus);
}

void TExamTreeView::selectionChanged(const QItemSelection& ASelected, const QItemSelection& ADeselected) {
    QTreeView::selectionChanged(ASelected, ADeselected);
    if (FSyncing)
        return;
    ++FSyncing;
    // Only siblings of the first selected node stay selected.
    const QModelIndexList rows = selectionModel()->selectedRows();
    const QModelIndex anchor = currentIndex().isValid() ? currentIndex() : (rows.isEmpty() ? QModelIndex() : rows.first());
    for (const QModelIndex& index : rows)
        if (index.parent() != anchor.parent())
            selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // A Ctrl+click that drops a node leaves the focus on it; the page, the
    // grid and the commands go by the focused node, so it moves to the first
    // node still selected.
    const QModelIndexList kept = selectionModel()->selectedRows();
    if (!kept.isEmpty() && !kept.contains(currentIndex().siblingAtColumn(0))) {
        QModelIndex first = kept.first();
        for (const QModelIndex& index : kept)
            if (index.row() < first.row())
                first = index;
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    }
    FTree.ClearSelection();
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (TTreeNode* node = FModel->NodeOf(index))
            node->SetSelected(true);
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
}

void TExamTreeView::SyncFromTree() {
    ++FSyncing;
    QItemSelection selection;
    for (TTreeNode* node : FTree.SelectedNodes()) {
        const QModelIndex index = FModel->IndexOf(node);
        selection.select(index, index);
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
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
