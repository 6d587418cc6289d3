/*
 * Presents a TNodeTree to Qt views as a one-column item model whose indexes carry the node itself
 * as their internal pointer and its Index() as their row. As an observer of the tree, it turns
 * each pair of before and after notifications into the matching begin/end calls of
 * QAbstractItemModel. For this to work, the tree must call every AboutTo… callback before the
 * change and its partner after it. FMoving carries a move's outcome from one callback to the next,
 * and FReorderedIndexes holds the views' indexes across a reorder.
 */
#include "platform/widgets/NodeTreeModel.h"

namespace zel {

// Goes through SetTree, so the model registers as an observer only when a tree is given.
TNodeTreeModel::TNodeTreeModel(TNodeTree* ATree, QObject* AParent) : QAbstractItemModel(AParent) { SetTree(ATree); }

TNodeTreeModel::~TNodeTreeModel() {
    if (FTree)
        FTree->RemoveObserver(this);
}

void TNodeTreeModel::SetTree(TNodeTree* ATree) {
    if (ATree == FTree)
        return;
    // A reset around the switch makes views drop every index of the old tree before the observer
    // moves to the new one.
    beginResetModel();
    if (FTree)
        FTree->RemoveObserver(this);
    FTree = ATree;
    if (FTree)
        FTree->AddObserver(this);
    endResetModel();
}

QModelIndex TNodeTreeModel::IndexOf(const TTreeNode* ANode) const {
    // A null node yields the root index, which is how top-level nodes name their parent in insert,
    // remove and move calls. Nodes of another tree or detached nodes yield it too.
    if (!ANode || !FTree || ANode->Tree() != FTree || !ANode->IsAttached())
        return QModelIndex();
    return createIndex(ANode->Index(), 0, const_cast<TTreeNode*>(ANode));
}

TTreeNode* TNodeTreeModel::NodeOf(const QModelIndex& AIndex) const {
    // The model check stops an index of another model from having its pointer cast to a node.
    return AIndex.isValid() && AIndex.model() == this ? static_cast<TTreeNode*>(AIndex.internalPointer()) : nullptr;
}

QModelIndex TNodeTreeModel::index(int ARow, int AColumn, const QModelIndex& AParent) const {
    if (!FTree || AColumn != 0 || ARow < 0)
        return QModelIndex();
    TTreeNode* node = nullptr;
    // Falls to the top level only for the root index; a valid index from another model yields no
    // node.
    if (TTreeNode* parent = NodeOf(AParent))
        node = parent->Child(ARow);
    else if (!AParent.isValid() && ARow < FTree->TopCount())
        node = FTree->Top(ARow);
    return node ? createIndex(ARow, 0, node) : QModelIndex();
}

QModelIndex TNodeTreeModel::parent(const QModelIndex& AChild) const {
    TTreeNode* node = NodeOf(AChild);
    // A node whose Parent() is null gets the root index through IndexOf.
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TNodeTreeModel::rowCount(const QModelIndex& AParent) const {
    // As Qt requires, only column 0 has children.
    if (!FTree || AParent.column() > 0)
        return 0;
    if (!AParent.isValid())
        return FTree->TopCount();
    TTreeNode* node = NodeOf(AParent);
    return node ? node->ChildCount() : 0;
}

int TNodeTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TNodeTreeModel::data(const QModelIndex& AIndex, int ARole) const {
    TTreeNode* node = NodeOf(AIndex);
    if (!node)
        return QVariant();
    switch (ARole) {
    case Qt::DisplayRole:
        return OnGetText ? OnGetText(node) : node->Text();
    case Qt::DecorationRole:
        return OnGetDecoration ? OnGetDecoration(node) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags TNodeTreeModel::flags(const QModelIndex& AIndex) const {
    TTreeNode* node = NodeOf(AIndex);
    if (!node)
        return Qt::NoItemFlags;
    // Enabled and selectable always hold; OnGetFlags can only add flags.
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (OnGetFlags)
        result |= OnGetFlags(node);
    return result;
}

void TNodeTreeModel::NodesAboutToBeInserted(TTreeNode* AParent, int AFirst, int ALast) {
    beginInsertRows(IndexOf(AParent), AFirst, ALast);
}

void TNodeTreeModel::NodesInserted(TTreeNode*, int, int) { endInsertRows(); }

void TNodeTreeModel::NodesAboutToBeRemoved(TTreeNode* AParent, int AFirst, int ALast) {
    beginRemoveRows(IndexOf(AParent), AFirst, ALast);
}

void TNodeTreeModel::NodesRemoved(TTreeNode*, int, int) { endRemoveRows(); }

void TNodeTreeModel::NodesAboutToBeMoved(TTreeNode* AOldParent, int AFirst, int ALast, TTreeNode* ANewParent,
                                         int ADestination) {
    // beginMoveRows answers false for moves Qt will not express, such as a destination inside the
    // moved range; the reset then covers the move instead.
    FMoving = beginMoveRows(IndexOf(AOldParent), AFirst, ALast, IndexOf(ANewParent), ADestination);
    if (!FMoving) {
        // A move the model cannot express: start over after it.
        beginResetModel();
    }
}

// Closes whichever bracket NodesMoved' partner opened, then clears the flag for the next move.
void TNodeTreeModel::NodesMoved(TTreeNode*, int, int) {
    if (FMoving)
        endMoveRows();
    else
        endResetModel();
    FMoving = false;
}

void TNodeTreeModel::ChildrenAboutToBeReordered(TTreeNode* AParent) {
    QList<QPersistentModelIndex> parents;
    // Top-level reorders send an empty parent list, which Qt reads as a change that may touch the
    // whole model.
    if (AParent)
        parents << QPersistentModelIndex(IndexOf(AParent));
    Q_EMIT layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
    // All persistent indexes are kept, not only those under AParent, and each is later remapped by
    // its node's new row.
    FReorderedIndexes = persistentIndexList();
}

void TNodeTreeModel::ChildrenReordered(TTreeNode* AParent) {
    QModelIndexList moved;
    moved.reserve(FReorderedIndexes.size());
    for (const QModelIndex& index : std::as_const(FReorderedIndexes)) {
        auto* node = static_cast<TTreeNode*>(index.internalPointer());
        moved << createIndex(node->Index(), index.column(), node);
    }
    // The persistent indexes are remapped before layoutChanged, so the views see the new rows when
    // they relayout.
    changePersistentIndexList(FReorderedIndexes, moved);
    FReorderedIndexes.clear();
    QList<QPersistentModelIndex> parents;
    if (AParent)
        parents << QPersistentModelIndex(IndexOf(AParent));
    Q_EMIT layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
}

void TNodeTreeModel::NodeChanged(TTreeNode* ANode) {
    // Nodes of another tree or detached nodes give an invalid index and send no signal.
    const QModelIndex index = IndexOf(ANode);
    if (index.isValid())
        Q_EMIT dataChanged(index, index);
}

}  // namespace zel
