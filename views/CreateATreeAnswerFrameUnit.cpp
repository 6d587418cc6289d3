/*
 * Runs the answer area for two question kinds: building a tree by placing choices under fixed
 * structure nodes, and building or reordering a list, both shown as a target tree and a source
 * tree of choices. LoadQuestion decodes the question into parallel lists of TTargetNode and
 * TSourceNode objects, and every tree node's record Tag holds the index of its object in those
 * lists, which is how ChoiceOf and TargetOf map nodes back to objects. Buttons, the Delete
 * shortcut, double clicks and drops all end in MoveToTree, MoveInsideTree, RemoveFromTree,
 * MoveToList, ReturnToSource, Reorder or MoveUpDown. Each of these edits the trees and the
 * bookkeeping (BelongToNode or the have-nodes lists) together and then calls Changed, which raises
 * FRequireSave. LoadQuestion must come before LoadState, SaveQuestion and GetUserScore, since
 * those decode, encode or score against the data and correct answer kept at load time.
 */
#include "views/CreateATreeAnswerFrameUnit.h"

#include "model/QuestionKinds.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "platform/SystemColors.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/FlatPanels.h"
#include "services/FrameDrawing.h"
#include "services/base/LocalizationStore.h"
#include "services/TreeViewEx.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <set>

namespace zel {

namespace {

// How long a dragged item is held over a collapsed node before it opens.
constexpr int kDropExpandDelay = 1000;

// Shorthand for the tree view's per-node record lookup; every mapping from a tree node to its
// caption, image, Tag and flags goes through it.
TNodeRecord* Record(TTreeNode* ANode) { return TCustomTreeViewEx::GetNodeRecord(ANode); }

// A node whose record is missing counts as not being a structure node.
bool IsStructure(TTreeNode* ANode) {
    const TNodeRecord* record = Record(ANode);
    return record && record->IsStructureNode;
}

// Draws one 16x16 icon by index: 0 and 1 are triangles, 2 and 3 squares, 4 and 5 circles, and any
// other index is a folder. Index 7 adds a lighter flap so the folder looks open, which is what the
// 6/7 swap on expansion relies on.
QPixmap MakePicture(int AKind) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    // Fills the triangle first and then outlines it with the painter's current pen.
    auto triangle = [&](const QColor& AColor) {
        QPainterPath path;
        path.moveTo(8, 2);
        path.lineTo(14, 13);
        path.lineTo(2, 13);
        path.closeSubpath();
        painter.fillPath(path, AColor);
        painter.drawPath(path);
    };
    switch (AKind) {
    case 0: triangle(QColor(220, 40, 40)); break;
    case 1: triangle(QColor(120, 190, 240)); break;
    case 2: painter.fillRect(3, 3, 10, 10, QColor(20, 40, 140)); break;
    case 3: painter.fillRect(3, 3, 10, 10, QColor(250, 150, 30)); break;
    case 4: painter.setBrush(QColor(40, 170, 60)); painter.drawEllipse(3, 3, 10, 10); break;
    case 5: painter.setBrush(QColor(140, 60, 170)); painter.drawEllipse(3, 3, 10, 10); break;
    // Folder body plus tab; only index 7 gets the extra flap drawn over it.
    default: {
        const QColor folder(230, 190, 80);
        painter.setBrush(folder);
        painter.drawRect(1, 4, 13, 9);
        painter.drawRect(1, 3, 5, 2);
        if (AKind == 7) {
            QPainterPath flap;
            flap.moveTo(3, 7);
            flap.lineTo(15, 7);
            flap.lineTo(13, 13);
            flap.lineTo(1, 13);
            flap.closeSubpath();
            painter.fillPath(flap, folder.lighter(120));
            painter.drawPath(flap);
        }
    }
    }
    return pixmap;
}

// The child of ANode that shows choice AChoice; nullptr when none does.
TTreeNode* PlacedChoice(TTreeNode* ANode, int AChoice) {
    // Only direct children are checked, so one choice may sit under several different nodes. The
    // callers use the result to keep a choice at most once under any single node.
    for (int i = 0; i < ANode->ChildCount(); ++i) {
        const TNodeRecord* record = Record(ANode->Child(i));
        if (record && !record->IsStructureNode && record->Tag == AChoice)
            return ANode->Child(i);
    }
    return nullptr;
}

// Visits every node in GetFirst/GetNext order. FocusPosition and NodeAtPosition both count
// positions in this same order, so a saved focus position only means something if the walk order
// is unchanged.
void ForEachNode(TTreeViewEx* ATree, const std::function<void(TTreeNode*)>& AVisit) {
    for (TTreeNode* node = ATree->Nodes().GetFirst(); node; node = ATree->Nodes().GetNext(node))
        AVisit(node);
}

}  // namespace

// Removes only the first matching entry; a choice that is not in the list leaves it unchanged.
void TTargetNode::RemoveFromHaveNodesList(TSourceNode* ANode) {
    auto it = std::find(FHaveNodesList.begin(), FHaveNodesList.end(), ANode);
    if (it != FHaveNodesList.end())
        FHaveNodesList.erase(it);
}

// Built once on first use and shared by every frame. The eight pictures are MakePicture kinds 0 to
// 7, so an image index in a node record is a position in this list.
const QList<QPixmap>& TCreateATreeAnswerFrame::ImageListLocal() {
    static const QList<QPixmap> pictures = [] {
        QList<QPixmap> list;
        for (int i = 0; i < 8; ++i)
            list << MakePicture(i);
        return list;
    }();
    return pictures;
}

TCreateATreeAnswerFrame::TCreateATreeAnswerFrame(QWidget* AOwner)
    : QWidget(AOwner), FTreePanel(new TFlatPanel(this)), FTargetTree(new TTreeViewEx(FTreePanel)),
      FSourceTree(new TTreeViewEx(FTreePanel)), FTargetStaticText(new QLabel(FTreePanel)),
      FSourceStaticText(new QLabel(FTreePanel)), FMoveButton(new QPushButton(FTreePanel)),
      FRemoveButton(new QPushButton(FTreePanel)), FCollapseExpandButton(new QPushButton(FTreePanel)),
      FUpDownButtonPanel(new QWidget(FTreePanel)), FUpButton(new TZELSpeedButton(FUpDownButtonPanel)),
      FDownButton(new TZELSpeedButton(FUpDownButtonPanel)), FacMove(new QAction(this)),
      FacRemove(new QAction(this)), FacCollapseExpand(new QAction(this)), FacMoveUp(new QAction(this)),
      FacMoveDown(new QAction(this)) {
    setObjectName(QStringLiteral("CreateATreeAnswerFrame"));
    resize(547, 330);
    FTreePanel->setObjectName(QStringLiteral("TreePanel"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    FTreePanel->setFont(font);
    // Lets the frame see the panel's resize events, so that eventFilter re-runs AdjustLayout
    // whenever the panel changes size.
    FTreePanel->installEventFilter(this);
    FTargetTree->setObjectName(QStringLiteral("TargetTree"));
    FSourceTree->setObjectName(QStringLiteral("SourceTree"));
    FCollapseExpandButton->setObjectName(QStringLiteral("CollapseExpandButton"));
    FMoveButton->setObjectName(QStringLiteral("CreateATreeMoveButton"));
    FRemoveButton->setObjectName(QStringLiteral("CreateATreeRemoveButton"));
    FTargetStaticText->setObjectName(QStringLiteral("TargetStaticText"));
    FSourceStaticText->setObjectName(QStringLiteral("SourceStaticText"));
    FUpDownButtonPanel->setObjectName(QStringLiteral("UpDownButtonPanel"));
    FUpButton->setObjectName(QStringLiteral("UpButton"));
    FDownButton->setObjectName(QStringLiteral("DownButton"));
    QFont bold = font;
    bold.setBold(true);
    FTargetStaticText->setFont(bold);
    FSourceStaticText->setFont(bold);
    FTargetStaticText->setGeometry(6, 6, 200, 18);
    FSourceStaticText->setGeometry(300, 6, 200, 18);
    FCollapseExpandButton->setGeometry(6, 26, 90, 24);
    // The captions of the other languages are longer than the English ones.
    const TLocalizationStore* store = GlobalLocalizationStore();
    const int buttonWidth = store && store->GetCurrentLanguageIndexWithOutAuto() > 0 ? 115 : 90;
    // AdjustLayout reads the Move button's width as the width of the gap between the two trees, so
    // this width has to be set before the first layout.
    FMoveButton->resize(buttonWidth, 25);
    FRemoveButton->resize(buttonWidth, 25);
    FUpDownButtonPanel->setGeometry(4, 60, 18, 37);
    FUpButton->setGeometry(0, 0, 18, 18);
    FDownButton->setGeometry(0, 19, 18, 18);
    FUpButton->setArrowType(Qt::UpArrow);
    FDownButton->setArrowType(Qt::DownArrow);
    // The source tree is a flat list of choices, so it shows no lines, no expand buttons and no
    // root.
    FSourceTree->SetPanelType(ptSource);
    FSourceTree->SetMargin(0);
    FSourceTree->SetShowLines(false);
    FSourceTree->SetShowButtons(false);
    FSourceTree->SetShowRoot(false);
    for (TTreeViewEx* tree : {FTargetTree, FSourceTree}) {
        tree->setDragEnabled(true);
        tree->setAcceptDrops(true);
        tree->viewport()->setAcceptDrops(true);
        tree->setDragDropMode(QAbstractItemView::DragDrop);
        tree->setExpandsOnDoubleClick(true);
        // A collapsed node held under a dragged item opens, so that the
        // item can be dropped on the nodes inside it.
        tree->setAutoExpandDelay(kDropExpandDelay);
    }
    FTargetTree->setProperty("Tag", 1);
    FSourceTree->setProperty("Tag", 2);
    // Target nodes show no image outside tree questions. A folder image follows the node's
    // expansion: a record stored with 6 or 7 shows 7 while expanded and 6 while collapsed.
    FTargetTree->OnGetImageIndex = [this](TTreeNode* ANode) {
        const TNodeRecord* record = Record(ANode);
        if (!record || FQuestionType != qtCreateATree)
            return -1;
        if (record->ImageIndex == 6 || record->ImageIndex == 7)
            return FTargetTree->Expanded(ANode) ? 7 : 6;
        return record->ImageIndex;
    };

    // Delete triggers Remove while the focus is anywhere inside the frame or its children.
    FacRemove->setShortcut(QKeySequence(Qt::Key_Delete));
    FacRemove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(FacRemove);
    // Each button only forwards its clicks to its action, and each action's changed signal mirrors
    // its enabled state back onto the button. Enabling an action is therefore enough to enable its
    // button.
    const std::vector<std::pair<QAbstractButton*, QAction*>> buttons{{FMoveButton, FacMove},
                                                                     {FRemoveButton, FacRemove},
                                                                     {FCollapseExpandButton, FacCollapseExpand},
                                                                     {FUpButton, FacMoveUp},
                                                                     {FDownButton, FacMoveDown}};
    for (const auto& [button, action] : buttons) {
        connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button = button, action = action] {
            button->setEnabled(action->isEnabled());
        });
    }
    // In tree questions the focused choice goes under the focused target node. In list questions
    // it is inserted after the focused target item, or appended when nothing there has focus.
    ConnectCommand(FacMove, &QAction::triggered, this, [this] {
        if (FQuestionType == qtCreateATree)
            MoveToTree(FSourceTree->FocusedNode(), FTargetTree->FocusedNode(), true);
        else
            MoveToList(FSourceTree->FocusedNode(), FTargetTree->FocusedNode(), true);
    });
    // Tree questions take the focused placed choice out of the tree; list questions send the
    // focused item back to the source list.
    ConnectCommand(FacRemove, &QAction::triggered, this, [this] {
        if (FQuestionType == qtCreateATree)
            RemoveFromTree(FTargetTree->FocusedNode(), true);
        else
            ReturnToSource(FTargetTree->FocusedNode(), true);
    });
    ConnectCommand(FacCollapseExpand, &QAction::triggered, this, [this] { CollapseExpand(); });
    ConnectCommand(FacMoveUp, &QAction::triggered, this, [this] { MoveUpDown(true); });
    ConnectCommand(FacMoveDown, &QAction::triggered, this, [this] { MoveUpDown(false); });

    // Drops are routed by the tree that received them; the tree passed in as the source tells
    // where the drag started.
    connect(FTargetTree, &TCustomTreeViewEx::DragDrop, this,
            [this](TCustomTreeViewEx* ASource, TTreeNode* ADropNode, const QPoint&) { TargetDragDrop(ASource, ADropNode); });
    connect(FSourceTree, &TCustomTreeViewEx::DragDrop, this,
            [this](TCustomTreeViewEx* ASource, TTreeNode* ADropNode, const QPoint&) { SourceDragDrop(ASource, ADropNode); });
    // A double click on a choice acts like the Move command.
    connect(FSourceTree, &TCustomTreeViewEx::NodeDblClick, this, [this](TTreeNode*) { SourceDblClick(); });
    // Any focus change in either tree can change which commands apply, so the enabled states are
    // recomputed.
    connect(FTargetTree, &TCustomTreeViewEx::FocusChanged, this, [this](TTreeNode*) { UpdateActions(); });
    connect(FSourceTree, &TCustomTreeViewEx::FocusChanged, this, [this](TTreeNode*) { UpdateActions(); });
    connect(FTargetTree, &TCustomTreeViewEx::NodeExpanded, this, [this](TTreeNode*) { UpdateActions(); });
    connect(FTargetTree, &TCustomTreeViewEx::NodeCollapsed, this, [this](TTreeNode* ANode) {
        // A focused node hidden by the collapse hands the focus to the
        // collapsed node.
        TTreeNode* focused = FTargetTree->FocusedNode();
        if (focused && focused != ANode && focused->HasAsAncestor(ANode))
            SelectAndFocus(FTargetTree, ANode);
        UpdateActions();
    });
    // Both run before any question is loaded, so the first layout uses the default question kind;
    // LoadQuestion calls ConfigureControls again once the kind is known.
    Localization();
    ConfigureControls();
}

TCreateATreeAnswerFrame::~TCreateATreeAnswerFrame() = default;

// Each button's caption is looked up under its object name, so renaming an object changes the text
// key it uses. UpdateActions then sets the collapse/expand caption to match the focused node's
// state.
void TCreateATreeAnswerFrame::Localization() {
    for (QPushButton* button : {FMoveButton, FRemoveButton, FCollapseExpandButton})
        button->setText(LocalizedText(button->objectName()));
    UpdateActions();
}

// Calls nest: only the outermost BeginUpdate turns repainting off and only the matching last
// EndUpdate turns it back on. For example, two BeginUpdate calls followed by one EndUpdate leave
// updates disabled, so every call must be paired.
void TCreateATreeAnswerFrame::BeginUpdate() {
    if (FUpdateCounter++ == 0)
        FTreePanel->setUpdatesEnabled(false);
}

void TCreateATreeAnswerFrame::EndUpdate() {
    if (--FUpdateCounter == 0)
        FTreePanel->setUpdatesEnabled(true);
}

// Only watches the panel's resizes and still passes every event on to the base handler.
bool TCreateATreeAnswerFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == FTreePanel && AEvent->type() == QEvent::Resize)
        AdjustLayout();
    return QWidget::eventFilter(AWatched, AEvent);
}


// Resizing the panel here raises the Resize event that eventFilter turns into AdjustLayout.
void TCreateATreeAnswerFrame::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    FTreePanel->setGeometry(rect());
}

void TCreateATreeAnswerFrame::SetColorSchemeMode(int AValue, const TCustomColorScheme& ACustomColors) {
    FColorSchemeMode = AValue;
    // Every scheme sets both colours: the frame lives for the whole run, and
    // a custom scheme after Night Mode must not keep Night's black.
    const TCustomColorScheme colours = AValue == 0 ? TCustomColorScheme{SystemColor(clWindowText), SystemColor(clWindow)}
                                                   : SchemeColours(AValue, ACustomColors);
    // Both trees get the same mode and the same base and text colours.
    for (TTreeViewEx* tree : {FTargetTree, FSourceTree}) {
        tree->SetColorSchemeMode(AValue);
        QPalette palette = tree->palette();
        palette.setColor(QPalette::Base, colours.BackgroundColor);
        palette.setColor(QPalette::Text, colours.TextColor);
        tree->setPalette(palette);
    }
}

// ---- layout ----

void TCreateATreeAnswerFrame::ConfigureControls() {
    // For the two kinds handled here exactly one of these flags holds. A tree question shows the
    // collapse/expand button and hides the up/down panel, and reorder-only shows just the source
    // list.
    const bool tree = FQuestionType == qtCreateATree;
    const bool list = FQuestionType == qtBuildListAndReorder && !FReorderOnly;
    const bool reorder = FQuestionType == qtBuildListAndReorder && FReorderOnly;
    FTargetStaticText->setVisible(!reorder);
    FCollapseExpandButton->setVisible(tree);
    FTargetTree->setVisible(!reorder);
    FMoveButton->setVisible(!reorder);
    FRemoveButton->setVisible(!reorder);
    FSourceStaticText->setVisible(true);
    FUpDownButtonPanel->setVisible(!tree);
    // Only tree questions use the icon list; list modes draw their items without pictures.
    FTargetTree->SetImages(tree ? ImageListLocal() : QList<QPixmap>());
    FTargetTree->SetIsCreateTree(tree);
    FTargetTree->SetMargin(tree ? 4 : 0);
    FTargetTree->SetShowButtons(tree);
    FTargetTree->SetShowLines(tree);
    FTargetTree->SetShowRoot(tree);
    FSourceTree->SetImages(tree ? ImageListLocal() : QList<QPixmap>());
    // In reorder-only mode the source tree is the one list being edited, so it takes the target
    // panel type.
    FSourceTree->SetPanelType(reorder ? ptTarget : ptSource);
    FSourceTree->SetIsCreateTree(true);
    (void)list;
    // The panel is fitted to the frame before the layout, because AdjustLayout measures the panel.
    FTreePanel->setGeometry(rect());
    AdjustLayout();
}

// Places the trees around a central gap as wide as the Move button plus 12 pixels. With the
// collapse button at y 26 and height 24, top is 49 + 1 + 4 = 54. For a 547-wide tree question with
// M = 90, mid is 273, the target spans 6..222 and the source spans 324..541.
void TCreateATreeAnswerFrame::AdjustLayout() {
    const int W = FTreePanel->width();
    const int H = FTreePanel->height();
    const int M = FMoveButton->width();
    const int top = FCollapseExpandButton->geometry().bottom() + 1 + 4;
    auto place = [](QWidget* AWidget, int ALeft, int ATop, int ARight, int ABottom) {
        AWidget->setGeometry(ALeft, ATop, std::max(0, ARight - ALeft), std::max(0, ABottom - ATop));
    };
    int mid = W / 2;
    if (FQuestionType == qtCreateATree) {
        place(FTargetTree, 6, top, mid - M / 2 - 6, H - 6);
        place(FSourceTree, mid + M / 2 + 6, top, W - 6, H - 6);
    } else if (!FReorderOnly) {
        // The lists start right of the up/down panel: its geometry (4, 60, 18, 37) gives right()
        // 21, so P is 22, and for W = 547 mid becomes 22 + 262 = 284.
        const int P = FUpDownButtonPanel->geometry().right() + 1;
        mid = P + (W - P) / 2;
        // The collapse button is hidden in list modes, so the lists start at its top edge instead
        // of below it.
        const int listTop = FCollapseExpandButton->y();
        place(FTargetTree, P + 2, listTop, mid - M / 2 - 6, H - 6);
        place(FSourceTree, mid + M / 2 + 6, listTop, W - 6, H - 6);
    } else {
        const int P = FUpDownButtonPanel->geometry().right() + 1;
        place(FSourceTree, P + 2, FCollapseExpandButton->y(), W - 6, H - 6);
    }
    // Titles keep their own y and height but follow their tree's left edge and width.
    for (auto [title, tree] : {std::pair{FTargetStaticText, FTargetTree}, std::pair{FSourceStaticText, FSourceTree}})
        title->setGeometry(tree->x() + 2, title->y(), std::max(0, tree->width() - 2), title->height());
    if (!(FQuestionType == qtBuildListAndReorder && FReorderOnly)) {
        // The Move button sits around mid-height but never closer than 30 pixels to the source
        // tree's top. With H = 330 and a 25-high button, max(140, 84) = 140. Remove goes 6 pixels
        // below it.
        FMoveButton->move(mid - M / 2, std::max(H / 2 - FMoveButton->height(), FSourceTree->y() + 30));
        FRemoveButton->move(mid - M / 2, FMoveButton->geometry().bottom() + 1 + 6);
    }
}

// ---- loading ----

void TCreateATreeAnswerFrame::Clear() {
    // Empties both trees and all bookkeeping, forgets the kept correct answer and drops any
    // pending save.
    FTargetTree->Clear();
    FSourceTree->Clear();
    FTargetNodeList.clear();
    FSourceNodeList.clear();
    FOrderItems.clear();
    FData = TCreateATreeData();
    FCorrectTree.reset();
    FRequireSave = false;
    UpdateActions();
}

// Appends the choice as a top-level source item whose Tag is the choice's index, and points the
// choice at its new node. The arguments after the image are the structure flag (false), whether
// drops are accepted, and the Tag.
TTreeNode* TCreateATreeAnswerFrame::AddSourceItem(TSourceNode* AChoice, int AImage, bool ACanAccept) {
    TTreeNode* node = FSourceTree->AddNewNode(nullptr, amAddChildLast, AChoice->NodeCaption, AImage, false, ACanAccept,
                                              AChoice->Index, false);
    AChoice->TreeNode = node;
    return node;
}

void TCreateATreeAnswerFrame::LoadQuestion(TTreeQuestion& AQuestion, bool AEditAnswer) {
    // The local guard's destructor calls EndUpdate, so the panel's updates come back even when
    // loading throws.
    BeginUpdate();
    struct TEnd {
        TCreateATreeAnswerFrame* Frame;
        ~TEnd() { Frame->EndUpdate(); }
    } end{this};
    Clear();
    FQuestionType = AQuestion.QuestionKindType();
    FDragDropType = AQuestion.DragDropType();
    FReorderOnly = AQuestion.ReorderOnly();
    FOrderIsImportant = AQuestion.OrderIsImportant;
    // The controls are configured for the new kind before any nodes are built, so images, lines
    // and the layout already fit it.
    ConfigureControls();
    SetSourceTitle(AQuestion.SourceTitle);
    SetTargetTitle(AQuestion.TargetTitle);

    // Decoded and checked whole first: damaged data leave the frame empty.
    TCreateATreeData parts = FQuestionType == qtCreateATree ? TCreateATreeData::Of(AQuestion)
                                                           : TCreateATreeData{{}, TBuildListData::Of(AQuestion).Choices};
    try {
        // A question with no data yet loads no nodes and is marked as needing a save.
        if (AQuestion.QuestionData().Size() == 0)
            FRequireSave = true;
        else
            LoadQuestionData(parts);
        // FData has to be in place before the correct answer is read, because both answer decoders
        // check against it.
        FData = std::move(parts);
        // When editing, the stored correct answer is placed as the current answer so it can be
        // changed; otherwise it is only kept for scoring and for the answer picture.
        if (AEditAnswer)
            PlaceCorrectAnswer(AQuestion);
        else
            KeepCorrectAnswer(AQuestion);
    } catch (...) {
        // On any failure the frame is emptied before the error goes on to the caller.
        Clear();
        throw;
    }
    SelectAndFocus(FSourceTree, FSourceTree->Nodes().FirstTop());
    SelectAndFocus(FTargetTree, FTargetTree->Nodes().FirstTop());
    UpdateActions();
}

void TCreateATreeAnswerFrame::LoadQuestionData(const TCreateATreeData& AParts) {
    FTargetTree->BeginUpdate();
    for (const TTreeStructureNode& node : AParts.Nodes) {
        auto target = std::make_unique<TTargetNode>();
        // A target's Index equals its position in FTargetNodeList and becomes its node's Tag,
        // which TargetOf relies on.
        target->Index = int(FTargetNodeList.size());
        // The data's parents always come before their children.
        TTreeNode* parent = node.Parent >= 0 ? FTargetNodeList[node.Parent]->TreeNode : nullptr;
        target->TreeNode = FTargetTree->AddNewNode(parent, amAddChildLast, node.Caption, node.ImageIndex, true,
                                                   node.AcceptsChoices, target->Index, true);
        FTargetNodeList.push_back(std::move(target));
    }
    FTargetTree->EndUpdate();
    FSourceTree->BeginUpdate();
    for (const QString& caption : AParts.Choices) {
        auto choice = std::make_unique<TSourceNode>();
        choice->Index = int(FSourceNodeList.size());
        choice->NodeCaption = caption;
        FSourceNodeList.push_back(std::move(choice));
        // Choices get image 4 and accept drops only in reorder-only mode, where items are dropped
        // on one another to reorder them.
        AddSourceItem(FSourceNodeList.back().get(), 4, FReorderOnly);
    }
    FSourceTree->EndUpdate();
}

void TCreateATreeAnswerFrame::KeepCorrectAnswer(const TTreeQuestion& AQuestion) {
    if (FQuestionType == qtCreateATree) {
        // NodeOfChoice is indexed by choice, with a negative entry for a choice that belongs
        // nowhere; ChoicesOfNode lists each target's choice indices. Both are copied into the
        // Correct fields, which CreateAnswerPicture draws from.
        FCorrectTree = TCreateATreeAnswer::Of(AQuestion, FData);
        if (FCorrectTree) {
            // The picture of the correct answer draws from these.
            const TCreateATreePlacement& placement = FCorrectTree->Placement;
            for (size_t k = 0; k < placement.NodeOfChoice.size(); ++k) {
                const qint32 t = placement.NodeOfChoice[k];
                FSourceNodeList[k]->CorrectBelongToNode = t < 0 ? nullptr : FTargetNodeList[t].get();
            }
            for (size_t t = 0; t < placement.ChoicesOfNode.size(); ++t)
                for (qint32 k : placement.ChoicesOfNode[t])
                    FTargetNodeList[t]->AddToCorrectHaveNodesList(FSourceNodeList[k].get());
        }
    } else {
        // For lists the correct order is kept as choice indices in FOrderItems, which GetUserScore
        // and the picture use.
        const TBuildListData choices{FData.Choices};
        const std::optional<TBuildListAnswer> answer = TBuildListAnswer::Of(AQuestion, choices);
        FOrderItems = TBuildListAnswer::CorrectOrder(answer, FReorderOnly, choices);
    }
    // A question with no correct answer stored yet must be saved even if nothing is changed.
    if (AQuestion.CorrectAnswerData().Size() == 0)
        FRequireSave = true;
}

// Rebuilds the source list in AOrder. AddSourceItem re-points each listed choice at its new node,
// so stale node pointers do not survive the clear.
void TCreateATreeAnswerFrame::RefillSourceList(const std::vector<int>& AOrder, bool ACanAccept, int AImage) {
    FSourceTree->BeginUpdate();
    FSourceTree->Clear();
    for (int k : AOrder)
        AddSourceItem(FSourceNodeList[k].get(), AImage, ACanAccept);
    FSourceTree->EndUpdate();
}

// Without stored answer data nothing is placed and a save is requested.
void TCreateATreeAnswerFrame::PlaceCorrectAnswer(const TTreeQuestion& AQuestion) {
    if (AQuestion.CorrectAnswerData().Size() == 0) {
        FRequireSave = true;
        return;
    }
    // Decoded and checked as the player keeps it, then placed.
    if (FQuestionType == qtCreateATree) {
        const std::optional<TCreateATreeAnswer> answer = TCreateATreeAnswer::Of(AQuestion, FData);
        PlaceChoices(answer->Placement);
    } else {
        const TBuildListAnswer answer = *TBuildListAnswer::Of(AQuestion, TBuildListData{FData.Choices});
        PlaceList(answer.Order);
    }
}

// A placement fills NodeOfChoice in single-instance mode and ChoicesOfNode in multiple-instance
// mode, so in practice only one loop does work. In multiple-instance mode the source item stays
// put, so the same item can be placed under several nodes.
void TCreateATreeAnswerFrame::PlaceChoices(const TCreateATreePlacement& APlacement) {
    for (size_t k = 0; k < APlacement.NodeOfChoice.size(); ++k)
        if (APlacement.NodeOfChoice[k] >= 0)
            MoveToTree(FSourceNodeList[k]->TreeNode, FTargetNodeList[APlacement.NodeOfChoice[k]]->TreeNode, false);
    for (size_t t = 0; t < APlacement.ChoicesOfNode.size(); ++t)
        for (qint32 k : APlacement.ChoicesOfNode[t])
            MoveToTree(FSourceNodeList[k]->TreeNode, FTargetNodeList[t]->TreeNode, false);
}

void TCreateATreeAnswerFrame::PlaceList(const std::vector<qint32>& AList) {
    // Reorder-only has no target list: the source list is simply rebuilt in the stored order, with
    // drops accepted.
    if (FReorderOnly) {
        RefillSourceList(std::vector<int>(AList.begin(), AList.end()), true, 4);
        return;
    }
    for (qint32 k : AList) {
        TTreeNode* item = FSourceNodeList[k]->TreeNode;
        // After the first move a choice's TreeNode points into the target tree, so a repeated
        // index in AList is not moved twice.
        if (item && item->Tree() == &FSourceTree->Nodes())
            MoveToList(item, nullptr, false);
    }
}

// Builds the placement from the bookkeeping, not from the trees. Single-instance stores each
// choice's target index or -1; multiple-instance stores each target's choices in placing order.
// Both rely on Index fields matching list positions, which SaveState restores.
TCreateATreePlacement TCreateATreeAnswerFrame::CurrentPlacement() const {
    TCreateATreePlacement placement;
    placement.Mode = FDragDropType;
    if (FDragDropType == dtSingleInstance) {
        for (const auto& choice : FSourceNodeList)
            placement.NodeOfChoice.push_back(choice->BelongToNode ? choice->BelongToNode->Index : -1);
    } else {
        for (const auto& target : FTargetNodeList) {
            std::vector<qint32>& choices = placement.ChoicesOfNode.emplace_back();
            for (int i = 0; i < target->HaveNodesCount(); ++i)
                choices.push_back(target->GetHaveNode(i)->Index);
        }
    }
    return placement;
}

TCreateATreeState TCreateATreeAnswerFrame::CurrentTreeState() const {
    // Focus is stored as walk positions from FocusPosition, and FRequireSave is stored as the
    // activity flag.
    return TCreateATreeState{CurrentPlacement(), FocusPosition(FTargetTree), FocusPosition(FSourceTree),
                             FRequireSave};
}

TBuildListState TCreateATreeAnswerFrame::CurrentListState() const {
    // Items are read from whichever list is being edited, in display order. Reorder-only has no
    // target tree, so its target focus is stored as -1.
    const std::vector<int> items = ListChoices(ListInUse());
    return TBuildListState{FReorderOnly, std::vector<qint32>(items.begin(), items.end()),
                           FReorderOnly ? -1 : FocusPosition(FTargetTree), FocusPosition(FSourceTree), FRequireSave};
}

QString TCreateATreeAnswerFrame::ReviewString() const {
    return FQuestionType == qtCreateATree ? CurrentTreeState().ReviewString() : CurrentListState().ReviewString();
}

void TCreateATreeAnswerFrame::SaveQuestion(TTreeQuestion& AQuestion) {
    // Nothing is written unless something changed or the question had no correct answer; after
    // writing, the flag is cleared.
    if (!FRequireSave)
        return;
    // The current arrangement becomes the question's correct answer.
    AQuestion.CorrectAnswerData().SetBytes(FQuestionType == qtCreateATree
                                               ? TCreateATreeAnswer{CurrentPlacement()}.Encode()
                                               : TBuildListAnswer{CurrentListState().List}.Encode());
    FRequireSave = false;
}

// ---- helpers ----

TTreeViewEx* TCreateATreeAnswerFrame::ListInUse() const { return FReorderOnly ? FSourceTree : FTargetTree; }

// Maps a node to its choice through the record's Tag. Structure nodes, nodes without a record and
// out-of-range tags give nullptr.
TSourceNode* TCreateATreeAnswerFrame::ChoiceOf(TTreeNode* ANode) const {
    const TNodeRecord* record = Record(ANode);
    if (!record || record->IsStructureNode || record->Tag < 0 || record->Tag >= SourceNodeCount())
        return nullptr;
    return FSourceNodeList[record->Tag].get();
}

// The mirror of ChoiceOf: only structure nodes with an in-range Tag map to a target.
TTargetNode* TCreateATreeAnswerFrame::TargetOf(TTreeNode* ANode) const {
    const TNodeRecord* record = Record(ANode);
    if (!record || !record->IsStructureNode || record->Tag < 0 || record->Tag >= TargetNodeCount())
        return nullptr;
    return FTargetNodeList[record->Tag].get();
}

// Reads only top-level items, in display order, and skips any item whose Tag is not a valid choice
// index.
std::vector<int> TCreateATreeAnswerFrame::ListChoices(TTreeViewEx* ATree) const {
    std::vector<int> result;
    for (int i = 0; i < ATree->Nodes().TopCount(); ++i)
        if (const TNodeRecord* record = Record(ATree->Nodes().Top(i)))
            if (record->Tag >= 0 && record->Tag < SourceNodeCount())
                result.push_back(record->Tag);
    return result;
}

// Counts nodes in ForEachNode order, so a focused third node gives 2. No focused node, or one the
// walk never reaches, gives -1.
int TCreateATreeAnswerFrame::FocusPosition(TTreeViewEx* ATree) {
    TTreeNode* focused = ATree->FocusedNode();
    int position = 0, found = -1;
    ForEachNode(ATree, [&](TTreeNode* ANode) {
        if (ANode == focused)
            found = position;
        ++position;
    });
    return found;
}

// The inverse of FocusPosition; a position past the last node gives nullptr.
TTreeNode* TCreateATreeAnswerFrame::NodeAtPosition(TTreeViewEx* ATree, int APosition) {
    int position = 0;
    TTreeNode* found = nullptr;
    ForEachNode(ATree, [&](TTreeNode* ANode) {
        if (position++ == APosition)
            found = ANode;
    });
    return found;
}

void TCreateATreeAnswerFrame::SelectAndFocus(TTreeViewEx* ATree, TTreeNode* ANode) {
    // A null node is ignored, so callers may pass the result of lookups that can fail.
    if (!ANode)
        return;
    ATree->SetFocusedNode(ANode);
    ATree->SetSelected(ANode, true);
}

// Only when the deleted node has the focus and the move is interactive does the focus pass on: to
// the next sibling, else the previous one, else the parent. Otherwise the focus is left to the
// tree.
void TCreateATreeAnswerFrame::DeleteWithNeighbourFocus(TTreeViewEx* ATree, TTreeNode* ANode, bool AInteractive) {
    if (AInteractive && ATree->FocusedNode() == ANode) {
        TTreeNode* next = ANode->NextSibling();
        if (!next)
            next = ANode->PrevSibling();
        if (!next)
            next = ANode->Parent();
        SelectAndFocus(ATree, next);
    }
    ATree->DeleteNode(ANode);
}

// Every interactive edit ends here, so it is what marks the answer for saving and tells listeners
// about it.
void TCreateATreeAnswerFrame::Changed() {
    FRequireSave = true;
    UpdateActions();
    Q_EMIT OnContentChanged();
}

void TCreateATreeAnswerFrame::SetReadOnly(bool AValue) {
    FReadOnly = AValue;
    UpdateActions();
}

// In tree questions, Move needs a focused choice and a focused target whose record accepts
// choices. Placed choices are created accepting drops, so a focused placed choice also enables
// Move, and MoveToTree then uses its parent.
void TCreateATreeAnswerFrame::UpdateActions() {
    TTreeNode* source = FSourceTree->FocusedNode();
    TTreeNode* target = FTargetTree->FocusedNode();
    if (FQuestionType == qtCreateATree) {
        const TNodeRecord* record = Record(target);
        FacMove->setEnabled(source && record && record->CanAcceptNode);
    } else {
        FacMove->setEnabled(source != nullptr && !FReorderOnly);
    }
    // Only placed choices or list items can be removed; structure nodes and the reorder-only list
    // cannot.
    FacRemove->setEnabled(target && !IsStructure(target) && !(FQuestionType == qtBuildListAndReorder && FReorderOnly));
    // This must pick the same list as MoveUpDown, or the up/down buttons would be enabled for the
    // wrong list.
    TTreeViewEx* list = FQuestionType == qtBuildListAndReorder && !FReorderOnly ? FTargetTree : FSourceTree;
    TTreeNode* item = list->FocusedNode();
    FacMoveUp->setEnabled(item && item->PrevSibling());
    FacMoveDown->setEnabled(item && item->NextSibling());
    FacCollapseExpand->setEnabled(target != nullptr);
    // Read-only overrides every rule above, so this has to come after them.
    if (FReadOnly)
        for (QAction* action : {FacMove, FacRemove, FacMoveUp, FacMoveDown, FacCollapseExpand})
            action->setEnabled(false);
    // The caption offers Expand only for a focused node that has children and is collapsed; in
    // every other case it offers Collapse.
    const bool expandText = target && target->ChildCount() > 0 && !FTargetTree->Expanded(target);
    FacCollapseExpand->setText(LocalizedText(expandText ? QStringLiteral("EXPAND_BUTTON_STATE")
                                                        : QStringLiteral("COLLAPSE_BUTTON_STATE")));
    FCollapseExpandButton->setText(FacCollapseExpand->text());
    // Buttons are synced here as well, so they also match actions whose enabled state did not
    // change.
    for (const auto& [button, action] : {std::pair<QAbstractButton*, QAction*>{FMoveButton, FacMove},
                                         {FRemoveButton, FacRemove},
                                         {FCollapseExpandButton, FacCollapseExpand},
                                         {FUpButton, FacMoveUp},
                                         {FDownButton, FacMoveDown}})
        button->setEnabled(action->isEnabled());
}

// ---- moves ----

void TCreateATreeAnswerFrame::MoveToTree(TTreeNode* ASourceItem, TTreeNode* ATargetNode, bool AInteractive) {
    // The target may be a structure node or a placed choice, in which case its parent is used.
    // Anything that is not a choice, or a question that is not a tree, is ignored.
    TSourceNode* choice = ChoiceOf(ASourceItem);
    if (!choice || !ATargetNode || FQuestionType != qtCreateATree)
        return;
    TTreeNode* node = IsStructure(ATargetNode) ? ATargetNode : ATargetNode->Parent();
    TTargetNode* target = TargetOf(node);
    if (!target)
        return;
    TTreeNode* present = PlacedChoice(node, choice->Index);
    // A choice already under that node is not added again. An interactive call still focuses the
    // existing copy and counts as a change.
    if (!present) {
        FTargetTree->BeginUpdate();
        present = AddPlacedChoice(node, choice, 4);
        FTargetTree->EndUpdate();
        // Single-instance moves the choice out of the source list and points its TreeNode into the
        // target tree. Multiple-instance leaves the source item in place and only records the
        // choice under the target.
        if (FDragDropType == dtSingleInstance) {
            choice->TreeNode = present;
            choice->BelongToNode = target;
            DeleteWithNeighbourFocus(FSourceTree, ASourceItem, AInteractive);
        } else {
            target->AddToHaveNodesList(choice);
        }
    }
    // Non-interactive calls, used while loading, leave the focus and the save flag alone.
    if (AInteractive) {
        SelectAndFocus(FTargetTree, present);
        Changed();
        FTargetTree->setFocus();
    }
}

TTreeNode* TCreateATreeAnswerFrame::AddPlacedChoice(TTreeNode* ANode, TSourceNode* AChoice, int AImage) {
    // A single-instance answer, stored or the candidate's, keeps only the
    // node of every choice: shown again, a node lists its choices in the
    // question's order, so a placed choice takes its place in that order
    // at once. A multiple-instance answer keeps every node's choices in
    // placing order: a new one comes last.
    TTreeNode* before = nullptr;
    // With children tagged 1, 3 and 5, placing choice 4 stops at 5 and inserts before it, giving
    // 1, 3, 4, 5. Structure children are skipped, and when no tag is larger the choice is appended
    // after all children.
    if (FDragDropType == dtSingleInstance)
        for (int i = 0; i < ANode->ChildCount() && !before; ++i) {
            const TNodeRecord* record = Record(ANode->Child(i));
            if (record && !record->IsStructureNode && record->Tag > AChoice->Index)
                before = ANode->Child(i);
        }
    return before ? FTargetTree->AddNewNode(before, amInsertBefore, AChoice->NodeCaption, AImage, false, true,
                                            AChoice->Index, true)
                  : FTargetTree->AddNewNode(ANode, amAddChildLast, AChoice->NodeCaption, AImage, false, true,
                                            AChoice->Index, true);
}

void TCreateATreeAnswerFrame::MoveInsideTree(TTreeNode* ADragged, TTreeNode* ADropNode) {
    TSourceNode* choice = ChoiceOf(ADragged);
    // Dropping a choice on itself or on its own parent does nothing and is not counted as a
    // change.
    if (!choice || !ADropNode || ADragged == ADropNode || ADragged->Parent() == ADropNode)
        return;
    TTreeNode* node = IsStructure(ADropNode) ? ADropNode : ADropNode->Parent();
    TTargetNode* target = TargetOf(node);
    if (!target)
        return;
    // If the target already holds this choice, nothing moves, but the focus still goes to the
    // existing copy. Dropping on a sibling choice lands here, because its parent is the dragged
    // item's own parent.
    TTreeNode* present = PlacedChoice(node, choice->Index);
    if (!present) {
        TTargetNode* oldTarget = TargetOf(ADragged->Parent());
        FTargetTree->BeginUpdate();
        // A new node is made under the target and the dragged one deleted afterwards, keeping the
        // dragged node's image. In multiple-instance mode the choice also moves from the old
        // target's list to the new one.
        present = AddPlacedChoice(node, choice, Record(ADragged)->ImageIndex);
        if (FDragDropType == dtSingleInstance) {
            choice->TreeNode = present;
            choice->BelongToNode = target;
        } else {
            if (oldTarget)
                oldTarget->RemoveFromHaveNodesList(choice);
            target->AddToHaveNodesList(choice);
        }
        FTargetTree->DeleteNode(ADragged);
        FTargetTree->EndUpdate();
    }
    SelectAndFocus(FTargetTree, present);
    Changed();
    FTargetTree->setFocus();
}

void TCreateATreeAnswerFrame::RemoveFromTree(TTreeNode* ATargetNode, bool AInteractive) {
    // Structure nodes cannot be removed, and list questions use ReturnToSource instead.
    if (!ATargetNode || IsStructure(ATargetNode) || FQuestionType != qtCreateATree)
        return;
    TSourceNode* choice = ChoiceOf(ATargetNode);
    if (choice) {
        // Single-instance puts the choice back at the end of the source list, not at its first
        // position. Multiple-instance only drops it from its parent's list, because its source
        // item never left.
        if (FDragDropType == dtSingleInstance) {
            FSourceTree->BeginUpdate();
            AddSourceItem(choice, 4, false);
            FSourceTree->EndUpdate();
            choice->BelongToNode = nullptr;
        } else if (TTargetNode* parent = TargetOf(ATargetNode->Parent())) {
            parent->RemoveFromHaveNodesList(choice);
        }
    }
    DeleteWithNeighbourFocus(FTargetTree, ATargetNode, AInteractive);
    if (AInteractive) {
        Changed();
        FTargetTree->setFocus();
    }
}

void TCreateATreeAnswerFrame::MoveToList(TTreeNode* ASourceItem, TTreeNode* AAfterItem, bool AInteractive) {
    // Reorder-only has no target list, so moves into it are ignored there.
    const TNodeRecord* record = Record(ASourceItem);
    if (!record || FReorderOnly || FQuestionType != qtBuildListAndReorder)
        return;
    // Inserted after AAfterItem when one is given, otherwise appended. The copy keeps the caption
    // and Tag, uses image 0 and accepts drops.
    TTreeNode* node = AAfterItem ? FTargetTree->AddNewNode(AAfterItem, amInsertAfter, record->Caption, 0, false, true,
                                                           record->Tag, false)
                                 : FTargetTree->AddNewNode(nullptr, amAddChildLast, record->Caption, 0, false, true,
                                                           record->Tag, false);
    // The choice follows its item into the target list, so later lookups through TreeNode find the
    // new node.
    if (TSourceNode* choice = ChoiceOf(node))
        choice->TreeNode = node;
    if (AInteractive) {
        SelectAndFocus(FTargetTree, node);
        FTargetTree->setFocus();
    }
    // The source item is deleted last, after the new node exists and has the focus.
    DeleteWithNeighbourFocus(FSourceTree, ASourceItem, AInteractive);
    if (AInteractive)
        Changed();
}

void TCreateATreeAnswerFrame::ReturnToSource(TTreeNode* ATargetItem, bool AInteractive) {
    const TNodeRecord* record = Record(ATargetItem);
    if (!record || FReorderOnly || FQuestionType != qtBuildListAndReorder)
        return;
    // The item always goes back to the end of the source list, and it does not accept drops there.
    TTreeNode* node =
        FSourceTree->AddNewNode(nullptr, amAddChildLast, record->Caption, 0, false, false, record->Tag, false);
    if (TSourceNode* choice = ChoiceOf(node))
        choice->TreeNode = node;
    if (AInteractive) {
        SelectAndFocus(FSourceTree, node);
        FSourceTree->setFocus();
    }
    DeleteWithNeighbourFocus(FTargetTree, ATargetItem, AInteractive);
    if (AInteractive)
        Changed();
}

void TCreateATreeAnswerFrame::Reorder(TTreeViewEx* ATree, TTreeNode* ADragged, TTreeNode* ADropItem) {
    if (!ADragged || !ADropItem)
        return;
    // Dropping an item on itself still counts as a change.
    if (ADragged == ADropItem) {
        Changed();
        return;
    }
    // The record is copied by value, because the dragged node and its record are deleted below.
    const TNodeRecord record = *Record(ADragged);
    // Moving up among siblings inserts before the drop item; any other drop inserts after it. With
    // A, B, C, D, dragging D onto B gives A, D, B, C, and dragging A onto C gives B, C, A, D.
    const bool before = ADropItem->Parent() == ADragged->Parent() && ADropItem->Index() < ADragged->Index();
    TTreeNode* copy = ATree->AddNewNode(ADropItem, before ? amInsertBefore : amInsertAfter, record.Caption,
                                        record.ImageIndex, record.IsStructureNode, record.CanAcceptNode, record.Tag,
                                        false);
    if (TSourceNode* choice = ChoiceOf(copy))
        choice->TreeNode = copy;
    DeleteWithNeighbourFocus(ATree, ADragged, true);
    SelectAndFocus(ATree, copy);
    Changed();
}

void TCreateATreeAnswerFrame::MoveUpDown(bool AUp) {
    TTreeViewEx* list = FQuestionType == qtBuildListAndReorder && !FReorderOnly ? FTargetTree : FSourceTree;
    TTreeNode* item = list->FocusedNode();
    TTreeNode* other = item ? (AUp ? item->PrevSibling() : item->NextSibling()) : nullptr;
    TNodeRecord* a = Record(item);
    TNodeRecord* b = Record(other);
    if (!a || !b)
        return;
    // Neighbours swap Tag and Caption instead of swapping nodes, so the nodes stay where they are
    // and only their contents trade places. Images are not swapped.
    std::swap(a->Tag, b->Tag);
    std::swap(a->Caption, b->Caption);
    // Each choice is re-pointed at the node that now carries its Tag.
    if (TSourceNode* choice = ChoiceOf(item))
        choice->TreeNode = item;
    if (TSourceNode* choice = ChoiceOf(other))
        choice->TreeNode = other;
    list->viewport()->update();
    // The focus follows the moved content to the neighbour node.
    list->SetSelected(item, false);
    SelectAndFocus(list, other);
    list->setFocus();
    Changed();
}

void TCreateATreeAnswerFrame::CollapseExpand() {
    TTreeNode* node = FTargetTree->FocusedNode();
    if (!node)
        return;
    // On a leaf the toggle acts on its parent; a top-level leaf has no parent, so nothing toggles.
    if (node->ChildCount() == 0)
        node = node->Parent();
    if (node)
        FTargetTree->SetExpanded(node, !FTargetTree->Expanded(node));
    FTargetTree->setFocus();
    UpdateActions();
}

// ---- drops ----

void TCreateATreeAnswerFrame::TargetDragDrop(TCustomTreeViewEx* ASource, TTreeNode* ADropNode) {
    // Drops with no known origin are ignored.
    if (!ASource)
        return;
    TTreeNode* dragged = ASource->DraggedNode();
    if (FQuestionType == qtCreateATree) {
        if (ASource == FSourceTree)
            MoveToTree(dragged, ADropNode, true);
        else if (ASource == FTargetTree)
            MoveInsideTree(dragged, ADropNode);
    } else if (!FReorderOnly) {
        if (ASource == FSourceTree)
            MoveToList(dragged, ADropNode, true);
        else if (ASource == FTargetTree)
            Reorder(FTargetTree, dragged, ADropNode);
    }
}

void TCreateATreeAnswerFrame::SourceDragDrop(TCustomTreeViewEx* ASource, TTreeNode* ADropNode) {
    if (!ASource)
        return;
    TTreeNode* dragged = ASource->DraggedNode();
    // Anything dragged from the target tree back to the source goes back to the source: tree
    // questions remove it, list questions return it.
    if (ASource == FTargetTree) {
        if (FQuestionType == qtCreateATree)
            RemoveFromTree(dragged, true);
        else
            ReturnToSource(dragged, true);
    } else if (ASource == FSourceTree && FQuestionType == qtBuildListAndReorder && FReorderOnly) {
        Reorder(FSourceTree, dragged, ADropNode);
    }
}

// This does not check the Move action's enabled state; MoveToTree and MoveToList do their own
// checks on what they are given.
void TCreateATreeAnswerFrame::SourceDblClick() {
    if (FQuestionType == qtCreateATree)
        MoveToTree(FSourceTree->FocusedNode(), FTargetTree->FocusedNode(), true);
    else
        MoveToList(FSourceTree->FocusedNode(), FTargetTree->FocusedNode(), true);
}

// ---- state ----

void TCreateATreeAnswerFrame::SaveState(TStream& ADestStream) {
    // Indices are renumbered to list positions so that the encoded placement and the picture index
    // the lists correctly.
    for (int i = 0; i < SourceNodeCount(); ++i)
        FSourceNodeList[i]->Index = i;
    for (int i = 0; i < TargetNodeCount(); ++i)
        FTargetNodeList[i]->Index = i;
    const QByteArray bytes =
        FQuestionType == qtCreateATree ? CurrentTreeState().Encode() : CurrentListState().Encode();
    // The stream's old contents are discarded and replaced by the encoded state.
    ADestStream.SetSize(0);
    ADestStream.SetPosition(0);
    ADestStream.WriteBuffer(bytes.constData(), bytes.size());
}

bool TCreateATreeAnswerFrame::LoadState(TStream& ASourceStream) {
    // An empty stream counts as success and leaves the frame as it is.
    if (ASourceStream.Size() == 0)
        return true;
    const QByteArray bytes = StoredStateBytes(&ASourceStream);
    // The whole state is decoded and checked before anything changes.
    std::optional<TCreateATreeState> tree;
    std::optional<TBuildListState> list;
    if (FQuestionType == qtCreateATree)
        tree = TCreateATreeState::Decode(bytes, FDragDropType, FData);
    else
        list = TBuildListState::Decode(bytes, FReorderOnly, TBuildListData{FData.Choices});
    if (!tree && !list)
        return false;

    BeginUpdate();
    FTargetTree->BeginUpdate();
    FSourceTree->BeginUpdate();
    // The stored arrangement is replayed from the initial layout, so nothing from the current
    // arrangement survives.
    Reset();
    if (tree)
        PlaceChoices(tree->Placement);
    else
        PlaceList(list->List);
    const qint32 targetFocus = tree ? tree->TargetFocus : list->TargetFocus;
    const qint32 sourceFocus = tree ? tree->SourceFocus : list->SourceFocus;
    // Focus comes back by walk position. A position past the last node finds nothing, and
    // SelectAndFocus then does nothing.
    if (targetFocus >= 0)
        SelectAndFocus(FTargetTree, NodeAtPosition(FTargetTree, targetFocus));
    if (sourceFocus >= 0)
        SelectAndFocus(FSourceTree, NodeAtPosition(FSourceTree, sourceFocus));
    // Set after Reset, which clears it, so the restored activity decides whether a save is due.
    FRequireSave = tree ? tree->WasActivity : list->WasActivity;
    FSourceTree->EndUpdate();
    FTargetTree->EndUpdate();
    EndUpdate();
    UpdateActions();
    return true;
}

void TCreateATreeAnswerFrame::Reset() {
    FTargetTree->BeginUpdate();
    FSourceTree->BeginUpdate();
    std::vector<int> order;
    // The initial order is simply question order: 0, 1, 2 and so on.
    for (int k = 0; k < SourceNodeCount(); ++k)
        order.push_back(k);
    if (FQuestionType == qtCreateATree) {
        std::vector<TTreeNode*> placed;
        // Placed choices are all collected before any is deleted, so the walk never steps from a
        // deleted node.
        ForEachNode(FTargetTree, [&](TTreeNode* ANode) {
            if (!IsStructure(ANode))
                placed.push_back(ANode);
        });
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
            FTargetTree->DeleteNode(*it);
        // Choice lists are cleared in both modes. Only single-instance rebuilds the source list,
        // since multiple-instance never takes items out of it.
        for (const auto& target : FTargetNodeList)
            target->ClearHaveNodesList();
        if (FDragDropType == dtSingleInstance) {
            for (const auto& choice : FSourceNodeList)
                choice->BelongToNode = nullptr;
            RefillSourceList(order, false, 4);
        }
    } else {
        // Build-list moves everything back to the source list. Reorder-only rebuilds its one list
        // in question order, accepting drops and using image 4.
        if (!FReorderOnly)
            FTargetTree->Clear();
        RefillSourceList(order, FReorderOnly, FReorderOnly ? 4 : 0);
    }
    SelectAndFocus(FSourceTree, FSourceTree->Nodes().FirstTop());
    if (!(FQuestionType == qtBuildListAndReorder && FReorderOnly))
        SelectAndFocus(FTargetTree, FTargetTree->Nodes().FirstTop());
    FRequireSave = false;
    FSourceTree->EndUpdate();
    FTargetTree->EndUpdate();
    UpdateActions();
}

// ---- scoring ----

int TCreateATreeAnswerFrame::GetUserScore(int AComplexityLevel) const {
    // Tree questions are scored against the correct tree kept at load time, and lists against
    // FOrderItems, taking into account whether order matters.
    if (FQuestionType == qtCreateATree)
        return CurrentTreeState().Score(FCorrectTree, AComplexityLevel);
    return CurrentListState().Score(FOrderItems, FOrderIsImportant, AComplexityLevel);
}

// ---- picture ----

QImage TCreateATreeAnswerFrame::CreateAnswerPicture() {
    // The picture is only ever drawn: its nodes live in a headless tree and
    // are painted as the target tree paints them, with no view behind them.
    TNodeTree nodes;
    // Each copy's record carries its caption, image and structure flag; -1 is passed for the Tag,
    // since only CreateAnswerPicture uses these copies.
    auto add = [&nodes](TTreeNode* AParent, const QString& ACaption, int AImageIndex, bool AStructure) {
        TTreeNode* node = nodes.AddChild(AParent);
        SetNodeRecord(*node, ACaption, AImageIndex, AStructure, false, -1);
        return node;
    };
    TTreeLook look;
    look.Font = FTargetTree->font();
    look.Palette = palette();
    if (FQuestionType == qtCreateATree) {
        look.Images = ImageListLocal();
        std::vector<TTreeNode*> copies;
        // Structure copies are made in FTargetNodeList order, where parents always come first, so
        // copies[parentTarget->Index] already exists. This relies on each Index matching its list
        // position.
        for (const auto& target : FTargetNodeList) {
            const TNodeRecord* record = Record(target->TreeNode);
            TTreeNode* parent = nullptr;
            if (TTargetNode* parentTarget = TargetOf(target->TreeNode->Parent()))
                parent = copies[parentTarget->Index];
            copies.push_back(add(parent, record->Caption, record->ImageIndex, true));
        }
        // The choices drawn come from the correct answer kept at load time, not from the
        // candidate's current placement.
        if (FDragDropType == dtSingleInstance) {
            for (const auto& choice : FSourceNodeList)
                if (choice->CorrectBelongToNode)
                    add(copies[choice->CorrectBelongToNode->Index], choice->NodeCaption, 4, false);
        } else {
            for (const auto& target : FTargetNodeList)
                for (int i = 0; i < target->CorrectHaveNodesCount(); ++i)
                    add(copies[target->Index], target->GetCorrectHaveNode(i)->NodeCaption, 4, false);
        }
        // Every copy is open, so a folder shows open even without children.
        for (TTreeNode* node = nodes.GetFirst(); node; node = nodes.GetNext(node))
            node->SetExpanded(true);
    } else {
        // List pictures are flat, with no margin, buttons, lines or root, and no images.
        look.Margin = 0;
        look.ShowButtons = false;
        look.ShowLines = false;
        look.ShowRoot = false;
        for (int k : FOrderItems)
            add(nullptr, FSourceNodeList[k]->NodeCaption, -1, false);
    }
    TTreePicture tree(nodes, look);
    // Same 6/7 folder rule as the target tree's image callback, but based on the copy's own
    // expanded flag.
    tree.OnGetImageIndex = [](const TTreeNode& ANode) {
        const TNodeRecord* record = TCustomTreeViewEx::GetNodeRecord(&ANode);
        if (!record)
            return -1;
        if (record->ImageIndex == 6 || record->ImageIndex == 7)
            return ANode.Expanded() ? 7 : 6;
        return record->ImageIndex;
    };
    const QRect R = tree.TreeRect();
    // The image is one pixel wider than the tree and at least 30 plus 3 pixels high. A 200x12 tree
    // gives a 201x33 image, with the tree drawn at (1, 1) inside a frame.
    QImage picture(R.width() + 1, std::max(R.height(), 30) + 3, QImage::Format_RGB32);
    picture.fill(SystemColor(clWindow));
    QPainter painter(&picture);
    tree.Paint(painter, QPoint(1, 1));
    DrawFrameRect(painter, picture.rect(), SystemColor(clBtnShadow));
    return picture;
}

void TCreateATreeAnswerFrame::MouseWheel2(int X, int Y, int ALParam, int AWParam) {
    (void)AWParam;
    // X and Y are taken as global screen coordinates, matching the viewport area mapped to global
    // below.
    const QPoint point(X, Y);
    for (TTreeViewEx* tree : {FTargetTree, FSourceTree}) {
        if (!tree->isVisible())
            continue;
        const QRect area(tree->viewport()->mapToGlobal(QPoint(0, 0)), tree->viewport()->size());
        // Every visible tree whose viewport contains the point scrolls one step: up for a positive
        // ALParam, down otherwise.
        if (area.contains(point))
            tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->value() + (ALParam > 0 ? -1 : 1));
    }
}

}  // namespace zel
