/*
 * Edits create-a-tree and list-building questions. A small Node dialog asks for a node's or
 * choice's text and, for nodes, its shape and whether it accepts choices. The question tab holds
 * the question text, the target tree and the source list, and the page joins that tab with the
 * answer and preview tabs and the property-grid rows. The question tab edits FTree, a working copy
 * read from the question on load: each command changes FTree, rebuilds both tree controls from it
 * and reports a change, and SaveQuestion writes FTree back. Leaving the answer tab saves the
 * answer into the question and reads it back into FTree, so the next write carries it.
 */
#include "editors/CreateATreeFrameUnit.h"
#include "views/ViewFrameUnit.h"

#include "editors/RichViewEditWrapperUnit.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/PlainTextDrops.h"
#include "services/TabSet.h"
#include "services/TreeViewEx.h"
#include "services/base/MessageBoxes.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/PaneSplitter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace zel {

namespace {

// Looks the key up in the localized text store.
QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// A function-local static, empty until SetAddNodeDialogRunner fills it; while it is empty,
// RunNodeDialog shows the dialog modally.
TAddNodeDialogRunner& NodeDialogRunner() {
    static TAddNodeDialogRunner runner;
    return runner;
}

// The shapes of tree nodes: index = picture index.
const char* const kShapeKeys[] = {"itemRoot", "itemRoot", "itemCategory", "itemCategory",
                                  "itemChild", "itemChild", "itemFolder"};

// A node's Tag is the index it was added under: a position in FTree.Nodes for the target tree, or
// in FTree.Choices for the source list. A node without a record gives -1.
int NodeIndexOf(const TTreeNode* ANode) {
    const TNodeRecord* record = TCustomTreeViewEx::GetNodeRecord(ANode);
    return record ? record->Tag : -1;
}

}  // namespace

// An empty runner brings back the modal exec.
void SetAddNodeDialogRunner(TAddNodeDialogRunner ARunner) { NodeDialogRunner() = std::move(ARunner); }

// ---- the Node dialog ----

TAddNodeForm::TAddNodeForm(QWidget* AOwner) : TZELUIStateForm(AOwner) {
    setObjectName(QStringLiteral("AddNodeForm"));
    setWindowTitle(Text("AddNodeForm"));
    auto* textLabel = new QLabel(Text("stText"), this);
    textLabel->setObjectName(QStringLiteral("stText"));
    FText = new QPlainTextEdit(this);
    FText->setObjectName(QStringLiteral("txtText"));
    // The fixed height shows a short line of text; Enter and Escape are handled in eventFilter.
    FText->setFixedHeight(45);
    // A node's text is one line: Tab moves on to the next control.
    FText->setTabChangesFocus(true);
    FText->installEventFilter(this);
    // Typed, pasted and dropped text goes by the rule of plain fields: on
    // one line, and cut where the limit comes.
    TPlainFieldDrops::Serve(FText, kMaxTextLength, true);
    textLabel->setBuddy(FText);
    // setPlainText emits textChanged again, and the blocker keeps that from re-entering. Example:
    // pasting text five characters over the limit keeps its first kMaxTextLength characters, with
    // the cursor at the end.
    connect(FText, &QPlainTextEdit::textChanged, this, [this] {
        // A text set longer than the limit is kept to it.
        const QString text = FText->toPlainText();
        if (text.size() > kMaxTextLength) {
            const QSignalBlocker block(FText);
            FText->setPlainText(text.left(kMaxTextLength));
            FText->moveCursor(QTextCursor::End);
        }
    });
    FAcceptLabel = new QLabel(Text("stCanAcceptNode"), this);
    FAcceptLabel->setObjectName(QStringLiteral("stCanAcceptNode"));
    FAccept = new QComboBox(this);
    FAccept->setObjectName(QStringLiteral("cbCanAcceptNode"));
    // The choices come from one localized string split at '|'. Entry 0 counts as "accepts choices"
    // in CanAcceptNode, so the order of that string decides the meaning.
    FAccept->addItems(Text("cbCanAcceptNode").split(QLatin1Char('|')));
    FAcceptLabel->setBuddy(FAccept);
    FAccept->installEventFilter(this);
    FImageLabel = new QLabel(Text("stImage"), this);
    FImageLabel->setObjectName(QStringLiteral("stImage"));
    FImage = new QComboBox(this);
    FImage->setObjectName(QStringLiteral("cbNodeImage"));
    // Each shape with the picture the trees draw for it.
    const QList<QPixmap>& shapes = TCreateATreeAnswerFrame::ImageListLocal();
    for (int i = 0; i < int(std::size(kShapeKeys)); ++i)
        FImage->addItem(i < shapes.size() ? QIcon(shapes.at(i)) : QIcon(), Text(kShapeKeys[i]));
    FImageLabel->setBuddy(FImage);
    // OK is the default button, but the text field's filter accepts Enter itself before it reaches
    // the field.
    auto* ok = new QPushButton(Text("OKButton"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(Text("CancelButton"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    SetCancelButton(cancel);
    ConnectCommand(ok, &QPushButton::clicked, this, &QDialog::accept);
    ConnectCommand(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* grid = new QGridLayout;
    grid->addWidget(textLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(FText, 0, 1);
    grid->addWidget(FAcceptLabel, 1, 0);
    grid->addWidget(FAccept, 1, 1);
    grid->addWidget(FImageLabel, 2, 0);
    grid->addWidget(FImage, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // This is the height for a node; SetEditTarget(false) shrinks the dialog to 130 for a choice.
    resize(427, 185);
    // Localized now, not when first shown: the store's texts would replace
    // the title and the choice the page sets before showing it.
    Localize();
    // A fresh dialog accepts choices and shows shape 0; the callers set their own defaults
    // afterwards.
    SetCanAcceptNode(true);
    SetNodeImage(0);
}

// Trimmed, so a text made only of spaces counts as empty in done().
QString TAddNodeForm::NodeText() const { return FText->toPlainText().trimmed(); }

void TAddNodeForm::SetNodeText(const QString& AValue) {
    // Selecting all lets the first keystroke replace the old caption.
    FText->setPlainText(AValue);
    FText->selectAll();
}

int TAddNodeForm::NodeImage() const { return FImage->currentIndex(); }
// The combo has entries 0 to 6; 7 is the picture of an expanded folder, so it selects the folder
// entry 6.
void TAddNodeForm::SetNodeImage(int AValue) { FImage->setCurrentIndex(AValue == 7 ? 6 : AValue); }
bool TAddNodeForm::CanAcceptNode() const { return FAccept->currentIndex() == 0; }
void TAddNodeForm::SetCanAcceptNode(bool AValue) { FAccept->setCurrentIndex(AValue ? 0 : 1); }

// For choices (false) only the text row shows, and the dialog gets shorter; nodes show all three
// rows.
void TAddNodeForm::SetEditTarget(bool AValue) {
    FEditTarget = AValue;
    FAcceptLabel->setVisible(AValue);
    FAccept->setVisible(AValue);
    FImageLabel->setVisible(AValue);
    FImage->setVisible(AValue);
    resize(width(), AValue ? 185 : 130);
}

bool TAddNodeForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The memo holds one line: Enter closes with OK and Escape cancels,
    // neither reaching the text.
    if (AWatched == FText && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    // True or False: the arrow keys go round, so Down changes the answer
    // from either end as it does from the other.
    if (AWatched == FAccept && AEvent->type() == QEvent::KeyPress && FAccept->count() > 1) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        const int last = FAccept->count() - 1;
        // Alt or Ctrl with an arrow is left to the combo itself, for example Alt+Down to open the
        // list.
        const bool plain = !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
        if (plain && key->key() == Qt::Key_Down && FAccept->currentIndex() == last) {
            FAccept->setCurrentIndex(0);
            return true;
        }
        if (plain && key->key() == Qt::Key_Up && FAccept->currentIndex() == 0) {
            FAccept->setCurrentIndex(last);
            return true;
        }
    }
    return TZELUIStateForm::eventFilter(AWatched, AEvent);
}

// OK with empty text clears the field, puts the focus there, warns, and keeps the dialog open.
// Cancel closes without the check.
void TAddNodeForm::done(int AResult) {
    if (AResult == QDialog::Accepted && NodeText().isEmpty()) {
        FText->clear();
        FText->setFocus();
        ShowWarning(this, Text("YOU_MUST_ENTER_TEXT"));
        return;
    }
    TZELUIStateForm::done(AResult);
}

// ---- question tab ----

TCreateATreeQuestionFrame::TCreateATreeQuestionFrame(QWidget* AOwner, TEditorPrompter* APrompter)
    : QWidget(AOwner), FPrompter(APrompter) {
    setObjectName(QStringLiteral("CreateATreeQuestionFrame"));
    FSplitter = new TPaneSplitter(Qt::Vertical, this);
    FSplitter->setObjectName(QStringLiteral("HorizontalSplitter"));
    FQuestionRichViewEdit = new TCellStack(FSplitter);
    FQuestionRichViewEdit->setObjectName(QStringLiteral("QuestionRichViewEdit"));
    // setParent gives the wrapper to this frame, so Qt deletes it with the frame.
    FRichViewEditWrapper = new TRichViewEditWrapper(FQuestionRichViewEdit, APrompter);
    FRichViewEditWrapper->setParent(this);
    // The wrapper's object argument is dropped; the frame reports only that something changed.
    FRichViewEditWrapper->OnContentChanged = [this](QObject*) {
        if (OnContentChanged)
            OnContentChanged();
    };
    auto* panel = new QWidget(FSplitter);
    panel->setObjectName(QStringLiteral("TreePanel"));
    FTargetStaticText = new QLabel(panel);
    FTargetStaticText->setObjectName(QStringLiteral("TargetStaticText"));
    FSourceStaticText = new QLabel(panel);
    FSourceStaticText->setObjectName(QStringLiteral("SourceStaticText"));
    FTargetTree = new TTreeViewEx(panel);
    FTargetTree->setObjectName(QStringLiteral("TargetTree"));
    FTargetTree->SetPanelType(ptTarget);
    FTargetTree->SetIsCreateTree(true);
    FTargetTree->SetImages(TCreateATreeAnswerFrame::ImageListLocal());
    // A node without a record gets no picture; other nodes draw their stored shape.
    FTargetTree->OnGetImageIndex = [this](TTreeNode* ANode) {
        const TNodeRecord* record = FTargetTree->GetNodeRecord(ANode);
        if (!record)
            return -1;
        // A folder shows open while expanded.
        if (record->ImageIndex == 6 || record->ImageIndex == 7)
            return FTargetTree->Expanded(ANode) ? 7 : 6;
        return record->ImageIndex;
    };
    // The source list draws no root and cannot be dragged from, so the target tree's drop handler
    // only moves nodes within the target tree.
    FSourceTree = new TTreeViewEx(panel);
    FSourceTree->setObjectName(QStringLiteral("SourceTreeControl"));
    FSourceTree->SetPanelType(ptSource);
    FSourceTree->SetShowRoot(false);
    FSourceTree->setDragEnabled(false);
    const auto button = [panel](const char* AName, const char* AKey) {
        auto* b = new QPushButton(Text(AKey), panel);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    FAddTarget = button("cmdAddTarget", "CAPTION_ADD");
    FAddChildTarget = button("cmdAddChildTarget", "CAPTION_ADD_CHILD");
    FChangeTarget = button("cmdChangeTarget", "CAPTION_CHANGE");
    FDeleteTarget = button("cmdDeleteTarget", "CAPTION_REMOVE");
    FAddSource = button("cmdAddSource", "CAPTION_ADD");
    FChangeSource = button("cmdChangeSource", "CAPTION_CHANGE");
    FDeleteSource = button("cmdDeleteSource", "CAPTION_REMOVE");
    FMoveUpButton = button("MoveUpButton", "MOVE_UP_CAPTION");
    FMoveDownButton = button("MoveDownButton", "MOVE_DOWN_CAPTION");
    ConnectCommand(FAddTarget, &QPushButton::clicked, this, [this] { AddTarget(); });
    ConnectCommand(FAddChildTarget, &QPushButton::clicked, this, [this] { AddChildTarget(); });
    ConnectCommand(FChangeTarget, &QPushButton::clicked, this, [this] { ChangeTarget(); });
    ConnectCommand(FDeleteTarget, &QPushButton::clicked, this, [this] { RemoveTarget(); });
    ConnectCommand(FAddSource, &QPushButton::clicked, this, [this] { AddSource(); });
    ConnectCommand(FChangeSource, &QPushButton::clicked, this, [this] { ChangeSource(); });
    ConnectCommand(FDeleteSource, &QPushButton::clicked, this, [this] { RemoveSource(); });
    ConnectCommand(FMoveUpButton, &QPushButton::clicked, this, [this] { MoveUp(); });
    ConnectCommand(FMoveDownButton, &QPushButton::clicked, this, [this] { MoveDown(); });
    connect(FTargetTree, &TCustomTreeViewEx::NodeDblClick, this, [this] { ChangeTarget(); });
    connect(FSourceTree, &TCustomTreeViewEx::NodeDblClick, this, [this] { ChangeSource(); });
    connect(FTargetTree, &TCustomTreeViewEx::FocusChanged, this, [this] { UpdateButtons(); });
    connect(FSourceTree, &TCustomTreeViewEx::FocusChanged, this, [this] { UpdateButtons(); });
    // Only drags inside the target tree onto a node count; a drop on empty space has no drop node
    // and is ignored. The tree nodes are turned into FTree indexes by their tags.
    connect(FTargetTree, &TCustomTreeViewEx::DragDrop, this,
            [this](TCustomTreeViewEx* ASource, TTreeNode* ADropNode, const QPoint&) {
                if (ASource == FTargetTree && FTargetTree->DraggedNode() && ADropNode)
                    DropTarget(NodeIndexOf(FTargetTree->DraggedNode()), NodeIndexOf(ADropNode));
            });

    FTargetButtons = new QWidget(panel);
    auto* targetButtons = new QVBoxLayout(FTargetButtons);
    targetButtons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {FAddTarget, FAddChildTarget, FChangeTarget, FDeleteTarget})
        targetButtons->addWidget(b);
    targetButtons->addStretch(1);
    FUpDownButtonPanel = new QWidget(panel);
    FUpDownButtonPanel->setObjectName(QStringLiteral("UpDownButtonPanel"));
    auto* upDown = new QVBoxLayout(FUpDownButtonPanel);
    upDown->setContentsMargins(0, 0, 0, 0);
    upDown->addStretch(1);
    upDown->addWidget(FMoveUpButton);
    upDown->addWidget(FMoveDownButton);
    upDown->addStretch(1);
    auto* sourceButtons = new QVBoxLayout;
    for (QPushButton* b : {FAddSource, FChangeSource, FDeleteSource})
        sourceButtons->addWidget(b);
    sourceButtons->addStretch(1);
    // Grid columns: 0 the target tree, 1 its buttons, 2 the up/down panel, 3 the source list, 4
    // its buttons; the two lists take the spare width.
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->addWidget(FTargetStaticText, 0, 0);
    grid->addWidget(FTargetTree, 1, 0);
    grid->addWidget(FTargetButtons, 1, 1);
    grid->addWidget(FUpDownButtonPanel, 1, 2);
    grid->addWidget(FSourceStaticText, 0, 3);
    grid->addWidget(FSourceTree, 1, 3);
    grid->addLayout(sourceButtons, 1, 4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    FSplitter->addWidget(FQuestionRichViewEdit);
    FSplitter->addWidget(panel);
    FSplitter->SetFirstPaneHeight(135);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FSplitter);
    // Reports the new first-pane height to whoever set OnSplitterMoved.
    connect(FSplitter, &QSplitter::splitterMoved, this, [this] {
        if (OnSplitterMoved)
            OnSplitterMoved(SplitterHeight());
    });
    // Lays the panel out for FTree's present type; LoadQuestion does it again for the loaded
    // question.
    LayoutForType();
}

int TCreateATreeQuestionFrame::SplitterHeight() const { return FSplitter->FirstPaneHeight(); }

void TCreateATreeQuestionFrame::SetSplitterHeight(int AValue) {
    FSplitter->SetFirstPaneHeight(AValue);
}

QString TCreateATreeQuestionFrame::SourceTitle() const { return FSourceStaticText->text(); }
void TCreateATreeQuestionFrame::SetSourceTitle(const QString& AValue) { FSourceStaticText->setText(AValue); }
QString TCreateATreeQuestionFrame::TargetTitle() const { return FTargetStaticText->text(); }
void TCreateATreeQuestionFrame::SetTargetTitle(const QString& AValue) { FTargetStaticText->setText(AValue); }

// A create-a-tree question shows the target tree with its buttons; the other kinds hide them and
// show the up/down buttons that reorder the choices.
void TCreateATreeQuestionFrame::LayoutForType() {
    const bool tree = FTree.QuestionType == qtCreateATree;
    FTargetStaticText->setVisible(tree);
    FTargetTree->setVisible(tree);
    FTargetButtons->setVisible(tree);
    FUpDownButtonPanel->setVisible(!tree);
    UpdateButtons();
}

// FQuestion becomes null, so the commands that check it do nothing until LoadQuestion sets a
// question again.
void TCreateATreeQuestionFrame::Clear() {
    FRichViewEditWrapper->Clear();
    FTree.Clear();
    FTargetTree->Clear();
    FSourceTree->Clear();
    FQuestion = nullptr;
    FRequireSaving = false;
    FDataDamaged = false;
}

// Adds the node, then its children in order, depth first; each tree node is tagged with its index
// in FTree.Nodes.
void TCreateATreeQuestionFrame::AddTreeNode(int ANode, TTreeNode* AParent) {
    const TEditedTreeNode& node = FTree.Nodes[size_t(ANode)];
    TTreeNode* item = FTargetTree->AddNewNode(AParent, amAddChildLast, node.Caption, node.ImageIndex, false,
                                              node.AcceptsChoices, ANode, true);
    for (int child : node.Children)
        AddTreeNode(child, item);
}

// Both controls are rebuilt from FTree, each inside Begin/EndUpdate so it repaints once. Source
// nodes are tagged with their index in Choices.
void TCreateATreeQuestionFrame::Rebuild(int AFocusTarget, int AFocusSource) {
    FTargetTree->BeginUpdate();
    FTargetTree->Clear();
    for (int top : FTree.TopLevel)
        AddTreeNode(top, nullptr);
    FTargetTree->FullExpand();
    FTargetTree->EndUpdate();
    FSourceTree->BeginUpdate();
    FSourceTree->Clear();
    for (int i = 0; i < FTree.ChoiceCount(); ++i)
        FSourceTree->AddNewNode(nullptr, amAddChildLast, FTree.Choices[size_t(i)].Caption,
                                FTree.QuestionType == qtCreateATree ? 4 : 0, true, false, i, false);
    FSourceTree->EndUpdate();
    // Focus is set once both controls are full; an index of -1 focuses nothing.
    FocusTarget(AFocusTarget);
    FocusSource(AFocusSource);
    UpdateButtons();
}

namespace {

// Searches depth first, the node before its children.
TTreeNode* FindByTag(TTreeNode* ANode, int ATag) {
    if (!ANode)
        return nullptr;
    if (NodeIndexOf(ANode) == ATag)
        return ANode;
    for (int i = 0; i < ANode->ChildCount(); ++i)
        if (TTreeNode* found = FindByTag(ANode->Child(i), ATag))
            return found;
    return nullptr;
}

// A negative tag returns null without searching.
TTreeNode* FindInTree(TTreeViewEx* ATree, int ATag) {
    for (int i = 0; ATag >= 0 && i < ATree->Nodes().TopCount(); ++i)
        if (TTreeNode* found = FindByTag(ATree->Nodes().Top(i), ATag))
            return found;
    return nullptr;
}

}  // namespace

int TCreateATreeQuestionFrame::FocusedTarget() const { return NodeIndexOf(FTargetTree->FocusedNode()); }
int TCreateATreeQuestionFrame::FocusedSource() const { return NodeIndexOf(FSourceTree->FocusedNode()); }

void TCreateATreeQuestionFrame::FocusTarget(int ANode) {
    if (TTreeNode* node = FindInTree(FTargetTree, ANode)) {
        FTargetTree->SetFocusedNode(node);
        FTargetTree->SetSelected(node, true);
    }
}

void TCreateATreeQuestionFrame::FocusSource(int AChoice) {
    if (TTreeNode* node = FindInTree(FSourceTree, AChoice)) {
        FSourceTree->SetFocusedNode(node);
        FSourceTree->SetSelected(node, true);
    }
}

// Add Target and Add Source stay enabled. Example: with 3 choices and choice 2 focused, Move Up is
// enabled and Move Down is not.
void TCreateATreeQuestionFrame::UpdateButtons() {
    const bool target = FocusedTarget() >= 0;
    const int source = FocusedSource();
    FAddChildTarget->setEnabled(target);
    FChangeTarget->setEnabled(target);
    FDeleteTarget->setEnabled(target);
    FChangeSource->setEnabled(source >= 0);
    FDeleteSource->setEnabled(source >= 0);
    FMoveUpButton->setEnabled(source > 0);
    FMoveDownButton->setEnabled(source >= 0 && source < FTree.ChoiceCount() - 1);
}

void TCreateATreeQuestionFrame::Changed() {
    FRequireSaving = true;
    if (OnContentChanged)
        OnContentChanged();
}

// Clear first, so a null question leaves an empty frame. Read reports whether the copy already
// differs from the stored data; that result becomes FRequireSaving.
void TCreateATreeQuestionFrame::LoadQuestion(TTreeQuestion* AQuestion) {
    Clear();
    if (!AQuestion)
        return;
    FRichViewEditWrapper->LoadQuestionTextOfVersion(AQuestion->QuestionTextStream(), AQuestion->FormatVersion);
    SetSourceTitle(AQuestion->SourceTitle);
    SetTargetTitle(AQuestion->TargetTitle);
    try {
        FRequireSaving = FTree.Read(*AQuestion);
    } catch (const EZELIncorrectFileFormat&) {
        // Damaged data stay stored as they are: nothing is shown to edit.
        FTree.Clear();
        FDataDamaged = true;
        ShowError(window(), LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));
    }
    // The question is kept even when its tree is damaged, so its text can still be edited and
    // saved.
    FQuestion = AQuestion;
    LayoutForType();
    // The first top-level node and the first choice get the focus, when there are any.
    Rebuild(FTree.TopLevel.empty() ? -1 : FTree.TopLevel.front(), FTree.ChoiceCount() > 0 ? 0 : -1);
}

void TCreateATreeQuestionFrame::SaveQuestion(TTreeQuestion* AQuestion) {
    if (!AQuestion)
        return;
    // The question text is written on every call; the tree only when it changed, is not damaged,
    // and belongs to this question, so a frame loaded with another question writes no tree into
    // this one.
    FRichViewEditWrapper->SaveQuestionText(AQuestion->QuestionTextStream());
    if (!FRequireSaving || FDataDamaged || AQuestion != FQuestion)
        return;
    // order[i] != i means a node gets a new number on writing. Example: order {0, 2, 1} sets
    // renumbered, while {0, 1, 2} does not.
    const std::vector<int> order = FTree.WriteOrder();
    bool renumbered = false;
    for (int i = 0; i < int(order.size()); ++i)
        renumbered = renumbered || order[size_t(i)] != i;
    FTree.Write(*AQuestion);
    FRequireSaving = false;
    // Written parents first: the tree takes the numbers the question now
    // has, which the answer tab reads.
    if (renumbered) {
        // Rereading gives FTree, and the tags set by Rebuild, the numbers the question now stores.
        FTree.Read(*AQuestion);
        Rebuild(FTree.TopLevel.empty() ? -1 : FTree.TopLevel.front(), FocusedSource());
    }
}

void TCreateATreeQuestionFrame::UpdateCorrectAnswerData(TTreeQuestion* AQuestion) {
    if (!AQuestion || FDataDamaged)
        return;
    // The answer is read under the question's current mode and reorder setting.
    FTree.Mode = AQuestion->DragDropType();
    FTree.ReorderOnly = AQuestion->ReorderOnly();
    try {
        // The answer tab wrote it parents first, as the tree now stands.
        FTree.ReadCorrectAnswer(AQuestion->CorrectAnswerData().Bytes());
    } catch (const EZELIncorrectFileFormat&) {
        // An unreadable answer is replaced by a reset one and marked for saving, so the next
        // SaveQuestion writes a valid answer.
        FTree.ResetCorrectAnswer();
        FRequireSaving = true;
    }
}

void TCreateATreeQuestionFrame::ResetCorrectAnswer() {
    // The mode and reorder setting come from the loaded question when there is one; the reset
    // answer is marked to be written.
    if (FQuestion) {
        FTree.Mode = FQuestion->DragDropType();
        FTree.ReorderOnly = FQuestion->ReorderOnly();
    }
    FTree.ResetCorrectAnswer();
    FRequireSaving = true;
}

void TCreateATreeQuestionFrame::BeginEdit() { FRichViewEditWrapper->BeginEdit(); }

bool TCreateATreeQuestionFrame::RunNodeDialog(TAddNodeForm& AForm) {
    // With a runner set, its result counts as the dialog's result; only Accepted adds or changes
    // anything.
    const int result = NodeDialogRunner() ? NodeDialogRunner()(AForm) : AForm.exec();
    return result == QDialog::Accepted;
}

void TCreateATreeQuestionFrame::AddTarget() {
    if (!FQuestion || FDataDamaged)
        return;
    TAddNodeForm form(this);
    form.setWindowTitle(Text("ADD_NODE"));
    // A new top-level node starts with shape 0 and does not accept choices; the focus moves to it,
    // and the source focus stays.
    form.SetCanAcceptNode(false);
    form.SetNodeImage(0);
    if (!RunNodeDialog(form))
        return;
    const int node = FTree.AddNode(form.NodeText(), form.NodeImage(), form.CanAcceptNode());
    Rebuild(node, FocusedSource());
    Changed();
}

void TCreateATreeQuestionFrame::AddChildTarget() {
    const int parent = FocusedTarget();
    if (!FQuestion || parent < 0)
        return;
    TAddNodeForm form(this);
    form.setWindowTitle(Text("ADD_CHILD_NODE"));
    const int shape = FTree.Nodes[size_t(parent)].ImageIndex;
    // The default shape follows the parent: under a folder (6 or 7) it is the folder entry 6,
    // otherwise entry 2. Children accept choices by default.
    form.SetNodeImage(shape == 6 || shape == 7 ? 6 : 2);
    form.SetCanAcceptNode(true);
    if (!RunNodeDialog(form))
        return;
    const int node = FTree.AddNode(form.NodeText(), form.NodeImage(), form.CanAcceptNode(), parent);
    Rebuild(node, FocusedSource());
    Changed();
}

void TCreateATreeQuestionFrame::ChangeTarget() {
    const int index = FocusedTarget();
    if (!FQuestion || index < 0)
        return;
    // The reference stays valid while the dialog runs, since nothing changes FTree until the
    // dialog closes.
    TEditedTreeNode& node = FTree.Nodes[size_t(index)];
    TAddNodeForm form(this);
    form.setWindowTitle(Text("NODE_PROPERTIES"));
    form.SetNodeText(node.Caption);
    form.SetCanAcceptNode(node.AcceptsChoices);
    form.SetNodeImage(node.ImageIndex);
    if (!RunNodeDialog(form))
        return;
    node.Caption = form.NodeText();
    node.AcceptsChoices = form.CanAcceptNode();
    node.ImageIndex = form.NodeImage();
    Rebuild(index, FocusedSource());
    Changed();
}

// Runs only after the user confirms.
void TCreateATreeQuestionFrame::RemoveTarget() {
    const int index = FocusedTarget();
    if (!FQuestion || index < 0)
        return;
    if (ShowWarningYesNo(window(), Text("DELETE_NODE_ASK")) != IDYES)
        return;
    // The focus goes to the next sibling, else the previous one, else the parent.
    const int parent = FTree.Nodes[size_t(index)].Parent;
    const std::vector<int>& siblings = parent >= 0 ? FTree.Nodes[size_t(parent)].Children : FTree.TopLevel;
    const auto at = std::find(siblings.begin(), siblings.end(), index);
    int focus = parent;
    if (at != siblings.end() && at + 1 != siblings.end())
        focus = *(at + 1);
    else if (at != siblings.begin() && at != siblings.end())
        focus = *(at - 1);
    // The nodes keep their order when the subtree goes: the focus moves
    // down by the removed nodes before it.
    int removedBefore = 0;
    // Example: nodes 0 to 5, removing node 2 with its child 3, focus on 4: nodes 2 and 3 lie
    // before it, so the focus becomes 4 − 2 = 2.
    for (int i = 0; focus >= 0 && i < focus; ++i)
        if (i == index || FTree.IsDescendant(i, index))
            ++removedBefore;
    FTree.RemoveNode(index);
    const int newFocus = focus >= 0 ? focus - removedBefore : -1;
    // When nothing is left to focus, the first top-level node gets the focus, if there is one.
    Rebuild(newFocus >= 0 ? newFocus : (FTree.TopLevel.empty() ? -1 : FTree.TopLevel.front()), FocusedSource());
    Changed();
}

void TCreateATreeQuestionFrame::DropTarget(int ANode, int AOnto) {
    // A move that MoveNode refuses changes nothing and reports no change; otherwise the moved node
    // keeps the focus.
    if (!FQuestion || !FTree.MoveNode(ANode, AOnto))
        return;
    Rebuild(ANode, FocusedSource());
    Changed();
}

void TCreateATreeQuestionFrame::AddSource() {
    if (!FQuestion || FDataDamaged)
        return;
    TAddNodeForm form(this);
    // A choice has only a text; it is appended and then focused.
    form.SetEditTarget(false);
    form.setWindowTitle(Text("ADD_ITEM"));
    if (!RunNodeDialog(form))
        return;
    const int choice = FTree.AddChoice(form.NodeText());
    Rebuild(FocusedTarget(), choice);
    Changed();
}

void TCreateATreeQuestionFrame::ChangeSource() {
    const int index = FocusedSource();
    if (!FQuestion || index < 0)
        return;
    // Only the caption changes, and the choice keeps the focus.
    TAddNodeForm form(this);
    form.SetEditTarget(false);
    form.setWindowTitle(Text("ITEM_RPOPERTIES"));
    form.SetNodeText(FTree.Choices[size_t(index)].Caption);
    if (!RunNodeDialog(form))
        return;
    FTree.Choices[size_t(index)].Caption = form.NodeText();
    Rebuild(FocusedTarget(), index);
    Changed();
}

void TCreateATreeQuestionFrame::RemoveSource() {
    const int index = FocusedSource();
    if (!FQuestion || index < 0)
        return;
    // Runs only after the user confirms.
    if (ShowWarningYesNo(window(), Text("DELETE_ITEM_ASK")) != IDYES)
        return;
    FTree.RemoveChoice(index);
    // The focus stays at the same position, or falls to the last choice. Example: with 3 choices,
    // removing choice 2 focuses 1; removing the only one focuses -1.
    Rebuild(FocusedTarget(), std::min(index, FTree.ChoiceCount() - 1));
    Changed();
}

void TCreateATreeQuestionFrame::MoveUp() {
    const int index = FocusedSource();
    // Only list-building-and-reordering questions reorder choices, and MoveChoice refuses a move
    // past either end. The focus follows the moved choice.
    if (FTree.QuestionType != qtBuildListAndReorder || !FTree.MoveChoice(index, true))
        return;
    Rebuild(FocusedTarget(), index - 1);
    Changed();
}

void TCreateATreeQuestionFrame::MoveDown() {
    const int index = FocusedSource();
    if (FTree.QuestionType != qtBuildListAndReorder || !FTree.MoveChoice(index, false))
        return;
    Rebuild(FocusedTarget(), index + 1);
    Changed();
}

// ---- the page ----

TCreateATreeFrame::TCreateATreeFrame(QWidget* AOwner) : TPictureKindFrame(AOwner, true) {
    setObjectName(QStringLiteral("CreateATreeFrame"));
}

// Null while the loaded object is not a tree question; every page method then does nothing.
TTreeQuestion* TCreateATreeFrame::TreeQuestion() const { return dynamic_cast<TTreeQuestion*>(FQuestion); }

// The row pointers are forgotten with the grid's rows. The tab frames may not exist yet when this
// runs before InitializeControls.
void TCreateATreeFrame::Clear() {
    TDesignFrame::Clear();
    FIDragObjectTypeListItem = FISourceTitleItem = FITargetTitleItem = FIOrderIsImportantItem = FIReorderOnlyItem =
        nullptr;
    if (FQuestionFrame)
        FQuestionFrame->Clear();
    if (FCorrectAnswerFrame)
        FCorrectAnswerFrame->Clear();
    if (FPreviewFrame)
        FPreviewFrame->Clear();
}

// The question tab is written first, so the answer tab reads the current tree and its numbering. A
// load error is shown as a message, and the tab stays.
void TCreateATreeFrame::ShowAnswerTab() {
    TTreeQuestion* question = TreeQuestion();
    if (!question)
        return;
    FQuestionFrame->SaveQuestion(question);
    try {
        FCorrectAnswerFrame->LoadQuestion(*question, true);
    } catch (const EZELException& AError) {
        ShowError(window(), AError.Message());
    }
}

// Tab 1 is the answer tab and tab 2 the preview. Leaving the answer tab saves the answer into the
// question and reads it back into FTree before anything else writes the question.
void TCreateATreeFrame::TabSetChange(int ANewTab, bool& AAllowChange) {
    if (TTreeQuestion* question = TreeQuestion()) {
        if (TabIndex() == 1 && ANewTab != 1) {
            FCorrectAnswerFrame->SaveQuestion(*question);
            FQuestionFrame->UpdateCorrectAnswerData(question);
        }
        if (ANewTab == 1)
            ShowAnswerTab();
        else if (ANewTab == 2)
            UpdatePreview();
    }
    TDesignFrame::TabSetChange(ANewTab, AAllowChange);
}

// Shows the description that belongs to this page's own rows; other rows keep what the base class
// set.
void TCreateATreeFrame::InspectorItemSelected() {
    TDesignFrame::InspectorItemSelected();
    if (!PropertyManagerLink || !PropertyInspectorLink)
        return;
    const TPropertyRow* row = PropertyInspectorLink->Selected();
    TTreeQuestion* question = TreeQuestion();
    if (!row || !question)
        return;
    const char* key = row == FIDragObjectTypeListItem ? "DRAG_TYPE_PROPERTY_DESC"
                      : row == FISourceTitleItem     ? "ANSWER_CHOICE_TITLE_PROPERTY_DESC"
                      : row == FITargetTitleItem
                          ? (question->QuestionKindType() == qtCreateATree ? "TREE_STRUCTURE_TITLE_PROPERTY_DESC"
                                                                           : "ORDERED_LIST_TITLE_PROPERTY_DESC")
                      : row == FIOrderIsImportantItem ? "ORDER_IS_IMPORTANT_PROPERTY_DESC"
                      : row == FIReorderOnlyItem      ? "REORDER_ONLY_PROPERTY_DESC"
                                                      : nullptr;
    if (key)
        PropertyManagerLink->SetLabels(row->DisplayName, Text(key));
}

// Creates the three tab frames, which LoadObject and the other methods use, so it must run before
// LoadObject.
void TCreateATreeFrame::InitializeControls() {
    TDesignFrame::InitializeControls();
    FQuestionFrame = new TCreateATreeQuestionFrame(this, PrompterLink);
    AdoptQuestionTab(FQuestionFrame);
    FCorrectAnswerFrame = new TCreateATreeAnswerFrame(this);
    AdoptAnswerTab(FCorrectAnswerFrame, {});
    FPreviewFrame = new TCreateATreeViewFrame(this, TViewFrameBuild::vfbDesigner);
    AdoptPreviewTab(FPreviewFrame, true);
}

void TCreateATreeFrame::LoadObject(TTreeNodeHolder* AObject) {
    TDesignFrame::LoadObject(AObject);
    TTreeQuestion* question = TreeQuestion();
    if (!question)
        return;
    // Loads the question tab first, then refreshes whichever of the answer tab or the preview is
    // showing.
    FQuestionFrame->LoadQuestion(question);
    if (TabIndex() == 1)
        ShowAnswerTab();
    if (GetPreviewIsActive())
        UpdatePreview();
}

void TCreateATreeFrame::SaveObject(TTreeNodeHolder* AObject) {
    // On the answer tab, the answer goes into the question and back into FTree first, so the tree
    // written next carries it.
    auto* question = dynamic_cast<TTreeQuestion*>(AObject);
    if (!question)
        return;
    if (TabIndex() == 1) {
        FCorrectAnswerFrame->SaveQuestion(*question);
        FQuestionFrame->UpdateCorrectAnswerData(question);
    }
    FQuestionFrame->SaveQuestion(question);
}

void TCreateATreeFrame::UpdatePreview() {
    TTreeQuestion* question = TreeQuestion();
    // LoadPreview gets a step that writes the question tab into the question.
    LoadPreview(question, [&] { FQuestionFrame->SaveQuestion(question); });
}

void TCreateATreeFrame::SetDragDropType(TDragDropType AValue) {
    TTreeQuestion* question = TreeQuestion();
    // An unchanged value does nothing. A new mode resets the correct answer, which is written at
    // once, and then the tab on show is refreshed.
    if (!question || question->DragDropType() == AValue)
        return;
    question->SetDragDropType(AValue);
    FQuestionFrame->ResetCorrectAnswer();
    FQuestionFrame->SaveQuestion(question);
    if (TabIndex() == 1)
        ShowAnswerTab();
    else if (GetPreviewIsActive())
        UpdatePreview();
    ContentChanged();
}

void TCreateATreeFrame::SetReorderOnly(bool AValue) {
    TTreeQuestion* question = TreeQuestion();
    // Same course as SetDragDropType: reset the answer, write the question, refresh the tab on
    // show.
    if (!question || question->ReorderOnly() == AValue)
        return;
    question->SetReorderOnly(AValue);
    FQuestionFrame->ResetCorrectAnswer();
    FQuestionFrame->SaveQuestion(question);
    if (TabIndex() == 1)
        ShowAnswerTab();
    else if (GetPreviewIsActive())
        UpdatePreview();
    ContentChanged();
}

void TCreateATreeFrame::SetSourceTitle(const QString& AValue) {
    TTreeQuestion* question = TreeQuestion();
    if (!question)
        return;
    // Stored in the question and shown on the question tab. The answer tab, when showing, takes
    // the title directly; otherwise an active preview is rebuilt.
    question->SourceTitle = AValue;
    FQuestionFrame->SetSourceTitle(AValue);
    if (TabIndex() == 1)
        FCorrectAnswerFrame->SetSourceTitle(AValue);
    else if (GetPreviewIsActive())
        UpdatePreview();
    ContentChanged();
}

void TCreateATreeFrame::SetTargetTitle(const QString& AValue) {
    TTreeQuestion* question = TreeQuestion();
    if (!question)
        return;
    question->TargetTitle = AValue;
    FQuestionFrame->SetTargetTitle(AValue);
    if (TabIndex() == 1)
        FCorrectAnswerFrame->SetTargetTitle(AValue);
    else if (GetPreviewIsActive())
        UpdatePreview();
    ContentChanged();
}

bool TCreateATreeFrame::SetTreeDragDropType(TQuestion* AQuestion, int AValue) {
    // The four overloads run the setter through ChangeShownQuestion with the given question and
    // return its result.
    return ChangeShownQuestion(AQuestion, [&] { SetDragDropType(static_cast<TDragDropType>(AValue)); });
}

bool TCreateATreeFrame::SetReorderOnly(TQuestion* AQuestion, bool AValue) {
    return ChangeShownQuestion(AQuestion, [&] { SetReorderOnly(AValue); });
}

bool TCreateATreeFrame::SetSourceTitle(TQuestion* AQuestion, const QString& AValue) {
    return ChangeShownQuestion(AQuestion, [&] { SetSourceTitle(AValue); });
}

bool TCreateATreeFrame::SetTargetTitle(TQuestion* AQuestion, const QString& AValue) {
    return ChangeShownQuestion(AQuestion, [&] { SetTargetTitle(AValue); });
}

void TCreateATreeFrame::SetOrderRowsEnabled(bool AEnabled) {
    // The flag is also checked by the rows' accept handlers, so these rows refuse edits while it
    // is off.
    FOrderRowsEnabled = AEnabled;
    if (PropertyInspectorLink) {
        PropertyInspectorLink->SetRowEnabled(FIOrderIsImportantItem, AEnabled);
        PropertyInspectorLink->SetRowEnabled(FITargetTitleItem, AEnabled);
    }
}

void TCreateATreeFrame::LoadInspectorProperties() {
    TDesignFrame::LoadInspectorProperties();
    // The old row pointers go first, since the base call rebuilds the grid and no rows are added
    // when there is no question or grid.
    FIDragObjectTypeListItem = FISourceTitleItem = FITargetTitleItem = FIOrderIsImportantItem = FIReorderOnlyItem =
        nullptr;
    TTreeQuestion* question = TreeQuestion();
    TPropertyGrid* grid = PropertyInspectorLink;
    if (!question || !grid)
        return;
    TPropertyRow* parent = KindRowsParent();
    // Index 0 is false and index 1 is true, matching the choice numbers the rows are given.
    const QStringList booleans{Text("FALSE_CAPTION"), Text("TRUE_CAPTION")};
    if (question->QuestionKindType() == qtCreateATree) {
        FIDragObjectTypeListItem =
            grid->AddListRow(parent, Text("DRAG_TYPE_PROPERTY"), {Text("SINGLE_INSTANCE"), Text("MULTIPLE_INSTANCE")},
                             question->DragDropType() == dtSingleInstance ? 0 : 1);
        // Returning false refuses the edit. An unchanged choice is accepted as it is; a change
        // needs DataTakesChange to allow it and the user to confirm that the answer is reset.
        FIDragObjectTypeListItem->OnAccept = [this](const QString& AText) {
            TTreeQuestion* q = TreeQuestion();
            const TDragDropType wanted = AText == Text("MULTIPLE_INSTANCE") ? dtMultiplyInstance : dtSingleInstance;
            if (!q || wanted == q->DragDropType())
                return true;
            if (!DataTakesChange(pDragTypeCreateATree))
                return false;
            if (ShowWarningYesNo(window(), Text("DRAG_TYPE_RESET_ANSWER")) != IDYES)
                return false;
            SetDragDropType(wanted);
            return true;
        };
        // Create-a-tree questions get the drag-type row and the tree-title row; the other kinds
        // get the two order rows and the list-title row.
        FITargetTitleItem = grid->AddRow(parent, prkText, Text("TREE_STRUCTURE_TITLE_PROPERTY"), question->TargetTitle);
    } else {
        FIOrderIsImportantItem = grid->AddListRow(parent, Text("ORDER_IS_IMPORTANT_PROPERTY"), booleans,
                                                  question->OrderIsImportant ? 1 : 0);
        // Refused while reorder-only is on, since the order rows are disabled then.
        FIOrderIsImportantItem->OnAccept = [this](const QString& AText) {
            TTreeQuestion* q = TreeQuestion();
            if (!q || !FOrderRowsEnabled)
                return false;
            q->OrderIsImportant = AText == Text("TRUE_CAPTION");
            ContentChanged();
            return true;
        };
        FIReorderOnlyItem =
            grid->AddListRow(parent, Text("REORDER_ONLY_PROPERTY"), booleans, question->ReorderOnly() ? 1 : 0);
        // Same checks as the drag-type row. Turning reorder-only on also sets order-is-important
        // to true and shows it; the order rows are disabled while it is on and enabled again when
        // it goes off.
        FIReorderOnlyItem->OnAccept = [this](const QString& AText) {
            TTreeQuestion* q = TreeQuestion();
            const bool wanted = AText == Text("TRUE_CAPTION");
            if (!q || wanted == q->ReorderOnly())
                return true;
            if (!DataTakesChange(pReorderOnly))
                return false;
            if (ShowWarningYesNo(window(), Text("REORDER_ONLY_RESET_ANSWER")) != IDYES)
                return false;
            SetReorderOnly(wanted);
            if (wanted) {
                q->OrderIsImportant = true;
                if (FIOrderIsImportantItem)
                    FIOrderIsImportantItem->SetChoice(1);
            }
            SetOrderRowsEnabled(!wanted);
            return true;
        };
        FITargetTitleItem = grid->AddRow(parent, prkText, Text("ORDERED_LIST_TITLE_PROPERTY"), question->TargetTitle);
        // The order rows start enabled only when the question is not reorder-only.
        SetOrderRowsEnabled(!question->ReorderOnly());
    }
    FITargetTitleItem->OnAccept = [this](const QString& AText) {
        // FIOrderIsImportantItem exists only for the list kinds, so this refusal never applies to
        // create-a-tree questions.
        if (FIOrderIsImportantItem && !FOrderRowsEnabled)
            return false;
        SetTargetTitle(AText);
        return true;
    };
    // Every kind gets the source-title row last.
    FISourceTitleItem = grid->AddRow(parent, prkText, Text("ANSWER_CHOICES_TITLE_PROPERTY"), question->SourceTitle);
    FISourceTitleItem->OnAccept = [this](const QString& AText) {
        SetSourceTitle(AText);
        return true;
    };
}

}  // namespace zel
