#pragma once

// The answering part of the two tree kinds. Create a tree (type 4): the
// candidate moves choices from the source list under the structure nodes of
// the target tree that accept them; a choice of a single-instance question
// is placed once and leaves the list, one of a multiple-instance question
// stays and may go under several nodes, once per node. Build list and
// reorder (type 5): choices move into a target list and are ordered there,
// or with ReorderOnly the source list itself is reordered.
//
// The frame loads the question, keeps the correct answer for scoring (or,
// for the designer, places it in the trees and writes it back), saves and
// restores the candidate's state and draws the correct answer as a picture.
//
// The question's data, its correct answer and the candidate's state are
// read and written through the typed forms of model/CreateATreeKind.h and
// model/BuildListAndReorderKind.h: damaged question data or correct answers
// raise EZELIncorrectFileFormat, a damaged state is no answer.

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "model/BuildListAndReorderKind.h"
#include "model/CreateATreeKind.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"
#include "services/ZELRoutineCore.h"

namespace zel {

class TCustomTreeViewEx;
class TFlatPanel;
class TTreeNode;
class TTreeViewEx;
class TZELSpeedButton;
class TTargetNode;

// One answer choice.
class TSourceNode {
public:
    int Index = 0;
    QString NodeCaption;
    // The node showing the choice: in the source list, or placed in the
    // target tree (single instance), or in the target list.
    TTreeNode* TreeNode = nullptr;
    bool CorrectlyAdded = false;
    TTargetNode* BelongToNode = nullptr;
    TTargetNode* CorrectBelongToNode = nullptr;
};

// One structure node of a create-a-tree question.
class TTargetNode {
public:
    int Index = 0;
    TTreeNode* TreeNode = nullptr;

    void AddToHaveNodesList(TSourceNode* ANode) { FHaveNodesList.push_back(ANode); }
    void RemoveFromHaveNodesList(TSourceNode* ANode);
    void ClearHaveNodesList() { FHaveNodesList.clear(); }
    TSourceNode* GetHaveNode(int AIndex) const { return FHaveNodesList.at(AIndex); }
    int HaveNodesCount() const { return int(FHaveNodesList.size()); }
    void AddToCorrectHaveNodesList(TSourceNode* ANode) { FCorrectHaveNodesList.push_back(ANode); }
    void ClearCorrectHaveNodesList() { FCorrectHaveNodesList.clear(); }
    TSourceNode* GetCorrectHaveNode(int AIndex) const { return FCorrectHaveNodesList.at(AIndex); }
    int CorrectHaveNodesCount() const { return int(FCorrectHaveNodesList.size()); }

private:
    std::vector<TSourceNode*> FHaveNodesList;
    std::vector<TSourceNode*> FCorrectHaveNodesList;
};

class TCreateATreeAnswerFrame : public QWidget {
    Q_OBJECT
public:
    explicit TCreateATreeAnswerFrame(QWidget* AOwner = nullptr);
    ~TCreateATreeAnswerFrame() override;

    // Damaged question data or correct answer raise EZELIncorrectFileFormat
    // and leave the frame cleared. AEditAnswer places the correct answer in
    // the trees (designer); otherwise it is kept for scoring.
    void LoadQuestion(TTreeQuestion& AQuestion, bool AEditAnswer);
    // Writes the trees as the correct answer when something changed.
    void SaveQuestion(TTreeQuestion& AQuestion);
    // A damaged state leaves the frame as it is (result false).
    bool LoadState(TStream& ASourceStream);
    void SaveState(TStream& ADestStream);
    int GetUserScore(int AComplexityLevel) const;
    // The candidate's answer as it stands, in its stored form (one of the
    // two by the question type), and its review text.
    TCreateATreeState CurrentTreeState() const;
    TBuildListState CurrentListState() const;
    QString ReviewString() const;
    // The correct answer drawn as the target tree shows it, without a view.
    QImage CreateAnswerPicture();
    void Reset();
    void Clear();
    void Localization();
    // Wheel routing: scrolls the tree under the screen point one line.
    void MouseWheel2(int X, int Y, int ALParam, int AWParam);

    QString SourceTitle() const { return FSourceStaticText->text(); }
    QString TargetTitle() const { return FTargetStaticText->text(); }
    void SetSourceTitle(const QString& AValue) { FSourceStaticText->setText(AValue); }
    void SetTargetTitle(const QString& AValue) { FTargetStaticText->setText(AValue); }
    bool ReorderOnly() const { return FReorderOnly; }
    bool OrderIsImportant() const { return FOrderIsImportant; }
    quint8 QuestionType() const { return FQuestionType; }
    TDragDropType DragDropType() const { return FDragDropType; }
    bool WasActivity() const { return FRequireSave; }
    int ColorSchemeMode() const { return FColorSchemeMode; }
    // The trees take the scheme's colours; ACustomColors are those of
    // scheme 2.
    void SetColorSchemeMode(int AValue, const TCustomColorScheme& ACustomColors = {});
    // An answer that is only looked at: every command (and so its button,
    // mnemonic and shortcut) stays off.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);

    TTargetNode* GetTargetNode(int AIndex) const { return FTargetNodeList.at(AIndex).get(); }
    TSourceNode* GetSourceNode(int AIndex) const { return FSourceNodeList.at(AIndex).get(); }
    int TargetNodeCount() const { return int(FTargetNodeList.size()); }
    int SourceNodeCount() const { return int(FSourceNodeList.size()); }
    const std::vector<int>& OrderItems() const { return FOrderItems; }

    TTreeViewEx* TargetTree() const { return FTargetTree; }
    TTreeViewEx* SourceTree() const { return FSourceTree; }
    QPushButton* MoveButton() const { return FMoveButton; }
    QPushButton* RemoveButton() const { return FRemoveButton; }
    QPushButton* CollapseExpandButton() const { return FCollapseExpandButton; }
    TZELSpeedButton* UpButton() const { return FUpButton; }
    TZELSpeedButton* DownButton() const { return FDownButton; }
    QAction* acMove() const { return FacMove; }
    QAction* acRemove() const { return FacRemove; }
    QAction* acCollapseExpand() const { return FacCollapseExpand; }
    QAction* acMoveUp() const { return FacMoveUp; }
    QAction* acMoveDown() const { return FacMoveDown; }
    // The node pictures of create-a-tree trees.
    static const QList<QPixmap>& ImageListLocal();

    // Re-places the controls for the panel's size.
    void AdjustLayout();

Q_SIGNALS:
    // The candidate changed the answer.
    void OnContentChanged();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void ConfigureControls();
    void LoadQuestionData(const TCreateATreeData& AParts);
    void KeepCorrectAnswer(const TTreeQuestion& AQuestion);
    void PlaceCorrectAnswer(const TTreeQuestion& AQuestion);
    // Non-interactive moves that put choices where a stored answer has them.
    void PlaceChoices(const TCreateATreePlacement& APlacement);
    void PlaceList(const std::vector<qint32>& AList);
    TCreateATreePlacement CurrentPlacement() const;
    TTreeNode* AddSourceItem(TSourceNode* AChoice, int AImage, bool ACanAccept);
    void RefillSourceList(const std::vector<int>& AOrder, bool ACanAccept, int AImage);

    // The moves; AInteractive: focus, keyboard focus and OnContentChanged.
    void MoveToTree(TTreeNode* ASourceItem, TTreeNode* ATargetNode, bool AInteractive);
    void MoveInsideTree(TTreeNode* ADragged, TTreeNode* ADropNode);
    // A new node of AChoice under the structure node ANode, where the
    // answer keeps it.
    TTreeNode* AddPlacedChoice(TTreeNode* ANode, TSourceNode* AChoice, int AImage);
    void RemoveFromTree(TTreeNode* ATargetNode, bool AInteractive);
    void MoveToList(TTreeNode* ASourceItem, TTreeNode* AAfterItem, bool AInteractive);
    void ReturnToSource(TTreeNode* ATargetItem, bool AInteractive);
    void Reorder(TTreeViewEx* ATree, TTreeNode* ADragged, TTreeNode* ADropItem);
    void MoveUpDown(bool AUp);
    void CollapseExpand();
    void DeleteWithNeighbourFocus(TTreeViewEx* ATree, TTreeNode* ANode, bool AInteractive);
    void Changed();
    void UpdateActions();

    void TargetDragDrop(TCustomTreeViewEx* ASource, TTreeNode* ADropNode);
    void SourceDragDrop(TCustomTreeViewEx* ASource, TTreeNode* ADropNode);
    void SourceDblClick();

    TTreeViewEx* ListInUse() const;
    TSourceNode* ChoiceOf(TTreeNode* ANode) const;
    TTargetNode* TargetOf(TTreeNode* ANode) const;
    std::vector<int> ListChoices(TTreeViewEx* ATree) const;
    static int FocusPosition(TTreeViewEx* ATree);
    static TTreeNode* NodeAtPosition(TTreeViewEx* ATree, int APosition);
    static void SelectAndFocus(TTreeViewEx* ATree, TTreeNode* ANode);
    void BeginUpdate();
    void EndUpdate();

    int FColorSchemeMode = 0;
    quint8 FQuestionType = qtCreateATree;
    TDragDropType FDragDropType = dtSingleInstance;
    bool FReorderOnly = false;
    bool FOrderIsImportant = true;
    std::vector<std::unique_ptr<TTargetNode>> FTargetNodeList;
    std::vector<std::unique_ptr<TSourceNode>> FSourceNodeList;
    std::vector<int> FOrderItems;
    bool FRequireSave = false;
    bool FReadOnly = false;
    int FUpdateCounter = 0;
    // The loaded question data (no nodes for a build list) and, for create
    // a tree, the kept correct answer.
    TCreateATreeData FData;
    std::optional<TCreateATreeAnswer> FCorrectTree;

    TFlatPanel* FTreePanel;
    TTreeViewEx* FTargetTree;
    TTreeViewEx* FSourceTree;
    QLabel* FTargetStaticText;
    QLabel* FSourceStaticText;
    QPushButton* FMoveButton;
    QPushButton* FRemoveButton;
    QPushButton* FCollapseExpandButton;
    QWidget* FUpDownButtonPanel;
    TZELSpeedButton* FUpButton;
    TZELSpeedButton* FDownButton;
    QAction* FacMove;
    QAction* FacRemove;
    QAction* FacCollapseExpand;
    QAction* FacMoveUp;
    QAction* FacMoveDown;
};

}  // namespace zel
