#pragma once

// The page of an exam or a question set: its children in a sortable list
// (item, type, section) with the commands that work on several of them at
// once. The page never edits a child's content; moves and deletes go
// through the document's tree operations.

#include "editors/DesignFrameUnit.h"

#include <functional>
#include <vector>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace zel {

class TExamTreeOperations;
class TTreeNode;

class TExamFrame final : public TDesignFrame {
    Q_OBJECT
public:
    explicit TExamFrame(QWidget* AOwner = nullptr);

    TExamTreeOperations* OperationsLink = nullptr;
    std::function<void(QObject*)> OnAddQuestionLink;
    std::function<void(QObject*)> OnAddQuestionSetLink;
    std::function<void(QObject*)> OnAddTestletLink;
    std::function<void(QObject*)> OnShowPropertiesLink;
    // Move To: the window's dialog picks the new parent (nullptr: cancelled).
    std::function<TTreeNodeHolder*(TTreeNodeHolder* ALoadedObject)> OnChooseNewParentLink;
    // Focus and select a child's node in the exam tree.
    std::function<void(TTreeNode* ANode, bool AFocusTree)> OnSelectInExamTreeLink;

    QTreeWidget* ListView() const { return FListView; }
    TTreeNodeHolder* LoadedObject() const { return FLoadedObject; }
    QAction* Action(const QString& AName) const;
    // Refreshes the enabled states of the local commands.
    void UpdateActions();

    void Clear() override;
    bool HasTabSet() override { return false; }
    bool HasQuestionEditor() override { return false; }
    void InitializeControls() override;
    void LoadObject(TTreeNodeHolder* AObject) override;
    void LoadInspectorProperties() override;
    bool MouseWheel(int AX, int AY, int ADelta) override;

    void acMoveExecute(int ADirection);
    void acMoveToExecute();
    void acDeleteExecute();
    void acPropertiesExecute();
    void SelectInExamTree(bool AFocusTree);

private:
    std::vector<QTreeWidgetItem*> SelectedRows() const;
    std::vector<TTreeNode*> NodesOf(const std::vector<QTreeWidgetItem*>& ARows) const;
    void PopupMenuPopup();
    void SortBy(int AColumn, Qt::SortOrder AOrder);
    void HeaderClick(int AColumn);
    // Rows take the captions and places their children have in the tree.
    void RenumberRows();
    // Takes ARows out of the list and frees them.
    void RemoveRows(const std::vector<QTreeWidgetItem*>& ARows);

    QTreeWidget* FListView = nullptr;
    TTreeNodeHolder* FLoadedObject = nullptr;
    QList<QAction*> FActions;
    int FSortColumn = 0;
    Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};

}  // namespace zel
