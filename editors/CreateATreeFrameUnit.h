#pragma once

// The editor page of create-a-tree (type 4) and build-list-and-reorder
// (type 5) questions, TCreateATreeFrame: the question tab (the target tree
// and the answer choices, built with the Node dialog), the answer tab (the
// views' create-a-tree answer frame in edit mode, where the author performs
// the correct answer) and the preview. The tree and the correct answer are
// kept by the windowless TTreeEdit; the question tab only shows them.
//
// Driving it without the designer: set the TDesignFrame links (at least
// PrompterLink; PropertyInspectorLink for the rows), InitializeControls(),
// then LoadObject(question), SaveObject(question), LoadInspectorProperties().
// The property manager uses SetDragDropType, SetReorderOnly, SetSourceTitle
// and SetTargetTitle for several questions.

#include "editors/PictureKindFrame.h"
#include "editors/core/TreeEditing.h"
#include "editors/core/ZELPropertyManager.h"
#include "services/base/ZELUIStateForm.h"

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zel {

class TCreateATreeAnswerFrame;
class TPaneSplitter;
class TCreateATreeViewFrame;
class TTreeViewEx;
class TTreeNode;

// The "Node" dialog: a tree node's text, whether it accepts choices and its
// shape, or a choice's text only.
class TAddNodeForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TAddNodeForm(QWidget* AOwner = nullptr);

    static constexpr int kMaxTextLength = 250;

    QString NodeText() const;
    void SetNodeText(const QString& AValue);
    int NodeImage() const;
    void SetNodeImage(int AValue);
    bool CanAcceptNode() const;
    void SetCanAcceptNode(bool AValue);
    bool EditTarget() const { return FEditTarget; }
    void SetEditTarget(bool AValue);
    QPlainTextEdit* TextEdit() const { return FText; }

    void done(int AResult) override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    bool FEditTarget = true;
    QPlainTextEdit* FText;
    QLabel* FAcceptLabel;
    QComboBox* FAccept;
    QLabel* FImageLabel;
    QComboBox* FImage;
};

// Shows the Node dialog modally; tests put their own runner in its place.
using TAddNodeDialogRunner = std::function<int(TAddNodeForm& AForm)>;
void SetAddNodeDialogRunner(TAddNodeDialogRunner ARunner);

class TCreateATreeQuestionFrame : public QWidget {
    Q_OBJECT
public:
    TCreateATreeQuestionFrame(QWidget* AOwner, TEditorPrompter* APrompter);

    std::function<void()> OnContentChanged;
    std::function<void(int)> OnSplitterMoved;

    void Clear();
    void LoadQuestion(TTreeQuestion* AQuestion);
    void SaveQuestion(TTreeQuestion* AQuestion);
    // The correct answer again from the question (after the answer tab).
    void UpdateCorrectAnswerData(TTreeQuestion* AQuestion);
    void ResetCorrectAnswer();
    void BeginEdit();
    void LayoutForType();

    // The commands of the buttons and menus.
    void AddTarget();
    void AddChildTarget();
    void ChangeTarget();
    void RemoveTarget();
    void AddSource();
    void ChangeSource();
    void RemoveSource();
    void MoveUp();
    void MoveDown();
    // A node dropped on another in the tree.
    void DropTarget(int ANode, int AOnto);

    const TTreeEdit& Tree() const { return FTree; }
    TTreeEdit& Tree() { return FTree; }
    bool RequireSaving() const { return FRequireSaving; }
    TTreeViewEx* TargetTree() const { return FTargetTree; }
    TTreeViewEx* SourceTree() const { return FSourceTree; }
    QPushButton* MoveUpButton() const { return FMoveUpButton; }
    QPushButton* MoveDownButton() const { return FMoveDownButton; }
    TRichViewEditWrapper* RichViewEditWrapper() const { return FRichViewEditWrapper; }
    TCellStack* QuestionRichViewEdit() const { return FQuestionRichViewEdit; }
    int SplitterHeight() const;
    void SetSplitterHeight(int AValue);
    QString SourceTitle() const;
    void SetSourceTitle(const QString& AValue);
    QString TargetTitle() const;
    void SetTargetTitle(const QString& AValue);
    // The focused node and choice, -1 for none.
    int FocusedTarget() const;
    int FocusedSource() const;
    void FocusTarget(int ANode);
    void FocusSource(int AChoice);

private:
    void Rebuild(int AFocusTarget, int AFocusSource);
    void AddTreeNode(int ANode, TTreeNode* AParent);
    void Changed();
    void UpdateButtons();
    // Runs the dialog; false on Cancel.
    bool RunNodeDialog(TAddNodeForm& AForm);

    TEditorPrompter* FPrompter;
    TTreeQuestion* FQuestion = nullptr;
    TTreeEdit FTree;
    bool FRequireSaving = false;
    bool FDataDamaged = false;
    TCellStack* FQuestionRichViewEdit;
    TRichViewEditWrapper* FRichViewEditWrapper;
    TPaneSplitter* FSplitter;
    QLabel* FTargetStaticText;
    QLabel* FSourceStaticText;
    TTreeViewEx* FTargetTree;
    TTreeViewEx* FSourceTree;
    QWidget* FTargetButtons;
    QPushButton* FAddTarget;
    QPushButton* FAddChildTarget;
    QPushButton* FChangeTarget;
    QPushButton* FDeleteTarget;
    QPushButton* FAddSource;
    QPushButton* FChangeSource;
    QPushButton* FDeleteSource;
    QWidget* FUpDownButtonPanel;
    QPushButton* FMoveUpButton;
    QPushButton* FMoveDownButton;
};

class TCreateATreeFrame : public TPictureKindFrame, public TPropertyPageSetters {
    Q_OBJECT
public:
    explicit TCreateATreeFrame(QWidget* AOwner = nullptr);

    TCreateATreeQuestionFrame* QuestionFrame() const { return FQuestionFrame; }
    TCreateATreeAnswerFrame* CorrectAnswerFrame() const { return FCorrectAnswerFrame; }
    TCreateATreeViewFrame* PreviewFrame() const { return FPreviewFrame; }
    TTreeQuestion* TreeQuestion() const;
    TPropertyRow* DragTypeItem() const { return FIDragObjectTypeListItem; }
    TPropertyRow* OrderIsImportantItem() const { return FIOrderIsImportantItem; }
    TPropertyRow* ReorderOnlyItem() const { return FIReorderOnlyItem; }
    TPropertyRow* TargetTitleItem() const { return FITargetTitleItem; }
    TPropertyRow* SourceTitleItem() const { return FISourceTitleItem; }
    // Whether the rows that Reorder Only turns off are on.
    bool OrderRowsEnabled() const { return FOrderRowsEnabled; }

    void SetDragDropType(TDragDropType AValue);
    void SetReorderOnly(bool AValue);
    void SetSourceTitle(const QString& AValue);
    void SetTargetTitle(const QString& AValue);
    // The same for the property manager, when AQuestion is the one shown.
    bool SetTreeDragDropType(TQuestion* AQuestion, int AValue) override;
    bool SetReorderOnly(TQuestion* AQuestion, bool AValue) override;
    bool SetSourceTitle(TQuestion* AQuestion, const QString& AValue) override;
    bool SetTargetTitle(TQuestion* AQuestion, const QString& AValue) override;

    void Clear() override;
    void TabSetChange(int ANewTab, bool& AAllowChange) override;
    bool HasQuestionEditor() override { return false; }
    void InspectorItemSelected() override;
    void InitializeControls() override;
    void LoadObject(TTreeNodeHolder* AObject) override;
    void SaveObject(TTreeNodeHolder* AObject) override;
    void UpdatePreview() override;
    void LoadInspectorProperties() override;

private:
    void ShowAnswerTab();
    // Order Is Important and Ordered List Title, off under Reorder Only.
    void SetOrderRowsEnabled(bool AEnabled);

    TCreateATreeQuestionFrame* FQuestionFrame = nullptr;
    TCreateATreeAnswerFrame* FCorrectAnswerFrame = nullptr;
    TCreateATreeViewFrame* FPreviewFrame = nullptr;
    TPropertyRow* FIDragObjectTypeListItem = nullptr;
    TPropertyRow* FISourceTitleItem = nullptr;
    TPropertyRow* FITargetTitleItem = nullptr;
    TPropertyRow* FIOrderIsImportantItem = nullptr;
    TPropertyRow* FIReorderOnlyItem = nullptr;
    bool FOrderRowsEnabled = true;
};

}  // namespace zel
