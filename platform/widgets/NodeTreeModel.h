#pragma once

// The item model a QTreeView shows a headless node tree through: one column,
// one index per attached node (its internal pointer is the node), following
// every insertion, removal, move and change the tree announces.
//
// The model does not own the tree; the tree must outlive it or be detached
// with SetTree(nullptr) first.

#include "platform/tree/NodeTree.h"

#include <QAbstractItemModel>

#include <functional>

namespace zel {

class TNodeTreeModel : public QAbstractItemModel, private TNodeTreeObserver {
    Q_OBJECT
public:
    explicit TNodeTreeModel(TNodeTree* ATree = nullptr, QObject* AParent = nullptr);
    ~TNodeTreeModel() override;

    TNodeTree* Tree() const { return FTree; }
    void SetTree(TNodeTree* ATree);

    QModelIndex IndexOf(const TTreeNode* ANode) const;
    TTreeNode* NodeOf(const QModelIndex& AIndex) const;

    // What the display and decoration roles show; by default the node's
    // Text and nothing.
    std::function<QString(TTreeNode*)> OnGetText;
    std::function<QVariant(TTreeNode*)> OnGetDecoration;
    // Item flags beyond enabled and selectable; none by default.
    std::function<Qt::ItemFlags(TTreeNode*)> OnGetFlags;

    QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& AChild) const override;
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

private:
    void NodesAboutToBeInserted(TTreeNode* AParent, int AFirst, int ALast) override;
    void NodesInserted(TTreeNode* AParent, int AFirst, int ALast) override;
    void NodesAboutToBeRemoved(TTreeNode* AParent, int AFirst, int ALast) override;
    void NodesRemoved(TTreeNode* AParent, int AFirst, int ALast) override;
    void NodesAboutToBeMoved(TTreeNode* AOldParent, int AFirst, int ALast, TTreeNode* ANewParent,
                             int ADestination) override;
    void NodesMoved(TTreeNode* ANewParent, int ANewFirst, int ANewLast) override;
    void NodeChanged(TTreeNode* ANode) override;
    void ChildrenAboutToBeReordered(TTreeNode* AParent) override;
    void ChildrenReordered(TTreeNode* AParent) override;

    TNodeTree* FTree = nullptr;
    bool FMoving = false;
    // The views' indexes while children change places: each names its node,
    // which knows its new row afterwards.
    QModelIndexList FReorderedIndexes;
};

}  // namespace zel
