#pragma once

// The structural operations on the open document's exam tree, without a
// screen: moves with renumbering, drag acceptance, deletes with their
// prompts, copy and paste through the clipboard payload, Select All, and
// the one-step undoable change of a question's type. The window shows the
// results (selection, focus, pages) through the hooks.

#include "model/ZELFileProperties.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zel {

class TExamFile;
class TMemoryStream;
class TQuestion;
class TTreeNode;
class TTreeNodeHolder;

enum class TAttachMode { amInsertBefore, amInsertAfter, amAddChildLast };

class TExamTreeOperations {
public:
    explicit TExamTreeOperations(TExamFile& AFile);
    ~TExamTreeOperations();
    TExamTreeOperations(const TExamTreeOperations&) = delete;
    TExamTreeOperations& operator=(const TExamTreeOperations&) = delete;

    // The exam tree's focused node (the window's current index).
    std::function<TTreeNode*()> FocusedNode;
    // Select exactly these nodes and focus AFocus (the selection protocol
    // then runs for it).
    std::function<void(const std::vector<TTreeNode*>& ANodes, TTreeNode* AFocus)> OnSelectNodes;
    // The focused item's page refreshes and the status bar follows.
    std::function<void()> OnRefreshFocused;

    // The selected nodes in tree order.
    std::vector<TTreeNode*> SortedSelection() const;

    // ---- moves ----
    // ADirection 1 up, 2 down; the document is marked changed in any case.
    void MoveNodes(const std::vector<TTreeNode*>& ANodes, int ADirection);
    void MoveSelection(int ADirection);
    bool MoveNodesToNewParent(const std::vector<TTreeNode*>& ANodes, TTreeNode* ANewParent, TAttachMode AMode);
    bool MoveObjectsToNewParent(const std::vector<TTreeNode*>& ANodes, TTreeNodeHolder* ANewParent);
    void MoveSelectionTo(TTreeNode* ATarget, TAttachMode AMode);
    void MoveSelectionToNewParent(TTreeNode* ANewParent, TAttachMode AMode);
    // Whether the selection may be dropped on ATarget.
    bool DragAccepted(TTreeNode* ATarget) const;
    // A drop on ATarget: before it when above its middle, else after it
    // (same parent), or as the last child of it (another parent).
    void Drop(TTreeNode* ATarget, bool AAbove);

    // ---- deletes ----
    bool DeleteSingleItem(TTreeNodeHolder* AObject, bool ANeedConfirmation, bool ABatchProcessing);
    bool DeleteMultipleItems(const std::vector<TTreeNode*>& ANodes, bool ANeedConfirmation, bool ABatchProcessing);
    void DeleteSelectedItems(bool AConfirm);

    // ---- clipboard ----
    // The payload of the selection; its format, empty when nothing can go.
    QString CopySelectedItems(TMemoryStream& APayload);
    // The format a paste takes from those present, and the parent it goes
    // under (nullptr: no paste here).
    QString ChoosePasteFormat(const QStringList& AFormats) const;
    TTreeNodeHolder* PasteParent(const QString& AFormat, TTreeNodeHolder* AFocused) const;
    // Reads a payload under the parent chosen for the focused object; the
    // objects pasted are selected. A payload that does not read (damaged,
    // from another program, counts past its end) adds nothing and raises
    // with CLIPBOARD_DATA_DAMAGED.
    std::vector<TTreeNodeHolder*> PasteItems(const QString& AFormat, TMemoryStream& APayload);

    // ---- selection ----
    // The nodes Select All selects for the focused object.
    std::vector<TTreeNode*> SelectAllNodes(TTreeNodeHolder* AFocused) const;

    // ---- question type ----
    // The target type and case-study flag of a Question Type item (0-10).
    static quint8 QuestionTypeOfTag(int ATag);
    static bool CaseStudyOfTag(int ATag);
    // Changes the selected questions (the focused one first); with one
    // question the old one can come back with UndoTypeChange.
    void ChangeQuestionType(int ATag);
    // After each question of a type change of several: how many of how
    // many are done.
    std::function<void(int ADone, int ATotal)> OnTypeChangeProgress;
    bool CanUndo() const { return bool(FUndoQuestion); }
    bool CanRedo() const { return bool(FRedoQuestion); }
    void UndoTypeChange();
    void RedoTypeChange();
    // Frees both slots (the document closed or the question went).
    void ForgetUndo();
    // The slots hold questions of nodes: a node that goes takes them along.
    void NodeAboutToBeRemoved(TTreeNode* ANode);

private:
    std::unique_ptr<TQuestion> ConvertQuestion(TTreeNode* ANode, int ATag);
    std::unique_ptr<TQuestion> SwapInto(TTreeNode* ANode, std::unique_ptr<TQuestion> AQuestion);
    void Renumber(TTreeNode* AParent);

    TExamFile& FFile;
    std::unique_ptr<TQuestion> FUndoQuestion;
    std::unique_ptr<TQuestion> FRedoQuestion;
    TTreeNode* FUndoNode = nullptr;
};

}  // namespace zel
