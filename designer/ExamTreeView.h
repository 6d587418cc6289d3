#pragma once

// The exam tree on screen: a QTreeView over the document's node tree whose
// selection and the nodes' selected flags follow each other, selection
// limited to the siblings of the first selected node, drag and drop by the
// tree operations' rules, and in-place renaming of exams.

#include "platform/tree/NodeTree.h"
#include "platform/widgets/NodeTreeModel.h"

#include <QTreeView>

#include <functional>

namespace zel {

class TExamTreeOperations;

class TExamTreeModel final : public TNodeTreeModel {
    Q_OBJECT
public:
    using TNodeTreeModel::TNodeTreeModel;
    // The rename of an exam's caption; true when taken.
    std::function<bool(TTreeNode*, const QString&)> OnRename;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
};

class TExamTreeView final : public QTreeView, private TNodeTreeObserver {
    Q_OBJECT
public:
    TExamTreeView(TNodeTree& ATree, QWidget* AParent = nullptr);
    ~TExamTreeView() override;

    TExamTreeModel* Model() const { return FModel; }
    TExamTreeOperations* OperationsLink = nullptr;
    std::function<void(TTreeNode*)> OnNodesAboutToBeRemoved;
    TTreeNode* FocusedNode() const;
    // Selects exactly ANodes and makes AFocus current.
    void SelectNodes(const std::vector<TTreeNode*>& ANodes, TTreeNode* AFocus);
    // Off: selecting a node drops the others.
    void SetMultiSelect(bool AValue);

Q_SIGNALS:
    // The focused node or the selection changed (not while syncing).
    void NodeSelectionChanged(zel::TTreeNode* AFocused);

protected:
    void selectionChanged(const QItemSelection& ASelected, const QItemSelection& ADeselected) override;
    void currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    void startDrag(Qt::DropActions ASupportedActions) override;

private:
    void NodesAboutToBeInserted(TTreeNode*, int, int) override {}
    void NodesInserted(TTreeNode*, int, int) override {}
    void NodesAboutToBeRemoved(TTreeNode* AParent, int AFirst, int ALast) override;
    void NodesRemoved(TTreeNode*, int, int) override {}
    void NodesAboutToBeMoved(TTreeNode*, int, int, TTreeNode*, int) override {}
    void NodesMoved(TTreeNode*, int, int) override {}
    void NodeChanged(TTreeNode* ANode) override;
    void SelectionChanged() override;
    void UpdateEnded() override;
    void SyncFromTree();
    // The nodes' flags and the focus follow the view's selection.
    void SyncFromView();
    QItemSelection SelectionOf(const std::vector<TTreeNode*>& ANodes) const;

    TNodeTree& FTree;
    TExamTreeModel* FModel;
    int FSyncing = 0;
    bool FPending = false;
    bool FViewSelectionPending = false;
};

}  // namespace zel
