/*
 * Implements a tree view over a node tree, and the painting it shares with TTreePicture, which
 * draws the same rows onto any painter without a view. The free functions give row height, node
 * width, the node face and the branch lines and buttons; both the view's delegate and TTreePicture
 * call them with a TTreeLook, so the two pictures match. TCustomTreeViewEx puts a TNodeTreeModel
 * over its own FNodes and copies expand and collapse back into the nodes' flags. It runs drags
 * only inside the program: a global source pointer and a serial number carried in the drag data
 * identify the drag. A drop only emits DragDrop, and the owner moves the nodes. PaintTree briefly
 * resizes the view so that the whole tree renders at once.
 */
#include "services/TreeViewEx.h"

#include "platform/widgets/NodeTreeModel.h"
#include "services/CommandGuard.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace zel {

// Format of in-program node drags; its only payload is the drag's serial number as text.
const QString TCustomTreeViewEx::NodeDragMimeType = QStringLiteral("application/x-zel-tree-node");

namespace {

// The drag now running inside the program: its source and a serial number
// that the drag data carries, so stale or foreign data names no source.
QPointer<TCustomTreeViewEx> gDragSource;
// Incremented at each drag start; DragSourceOf accepts only data carrying the current value, so
// data from an earlier drag names no source.
quint64 gDragSerial = 0;

// A node: its cell as the shared painting draws it, with the view's look.
class TNodeDelegate : public QStyledItemDelegate {
public:
    // Keeps the view so that every call reads the view's current look, text and image for the
    // node.
    explicit TNodeDelegate(TCustomTreeViewEx* ATree) : QStyledItemDelegate(ATree), FTree(ATree) {}

    // The option's font replaces the view's, so measuring and painting use the same font; an index
    // without a node is measured as empty text with no image, which is the margins alone.
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
        TTreeNode* node = FTree->NodeModel()->NodeOf(AIndex);
        TTreeLook look = FTree->Look();
        look.Font = AOption.font;
        const int width = node ? TreeNodeWidth(look, FTree->NodeText(node), FTree->NodeImageIndex(node))
                               : TreeNodeWidth(look, QString(), -1);
        return QSize(width, TreeRowHeight(AOption.font));
    }

    // An index without a node draws nothing; the palette comes from the option, so the state the
    // view passes in decides the colours.
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
        TTreeNode* node = FTree->NodeModel()->NodeOf(AIndex);
        if (!node)
            return;
        TTreeLook look = FTree->Look();
        look.Font = AOption.font;
        look.Palette = AOption.palette;
        PaintTreeNode(*APainter, look, AOption.rect, FTree->NodeText(node), FTree->NodeImageIndex(node),
                      AOption.state & QStyle::State_Selected, AOption.state & QStyle::State_HasFocus);
    }

private:
    TCustomTreeViewEx* FTree;
};

// Pictures are drawn 16 by 16 with 2 pixels before the text, and a row is never lower than 18
// pixels.
constexpr int ImageSize = 16;
constexpr int ImageSpacing = 2;
constexpr int DefaultNodeHeight = 18;

// Only indexes inside the look's image list count; -1 or any index past the list means no picture
// and no space kept for one.
bool HasImage(const TTreeLook& ALook, int AImageIndex) { return AImageIndex >= 0 && AImageIndex < ALook.Images.size(); }

}  // namespace

// For example, a font 13 pixels high gives 17, raised to 18; one 16 pixels high gives 20.
int TreeRowHeight(const QFont& AFont) { return std::max(DefaultNodeHeight, QFontMetrics(AFont).height() + 4); }

// For example, Margin 2, TextMargin 3, a caption 40 pixels wide and a valid image give 2 + 6 + 40
// + 18 = 66.
int TreeNodeWidth(const TTreeLook& ALook, const QString& AText, int AImageIndex) {
    int width = ALook.Margin + 2 * ALook.TextMargin + QFontMetrics(ALook.Font).horizontalAdvance(AText);
    if (HasImage(ALook, AImageIndex))
        width += ImageSize + ImageSpacing;
    return width;
}

// Only the text box is highlighted, not the picture; the painter's state is saved around the font
// and pen changes, so callers keep their own pen.
void PaintTreeNode(QPainter& APainter, const TTreeLook& ALook, const QRect& ACell, const QString& AText,
                   int AImageIndex, bool ASelected, bool AFocused) {
    int x = ACell.x() + ALook.Margin;
    if (HasImage(ALook, AImageIndex)) {
        APainter.drawPixmap(QRect(x, ACell.y() + (ACell.height() - ImageSize) / 2, ImageSize, ImageSize),
                            ALook.Images[AImageIndex]);
        x += ImageSize + ImageSpacing;
    }
    const QFontMetrics metrics(ALook.Font);
    // The box spans the caption plus both text margins, the same text part TreeNodeWidth measures,
    // so the highlight fits the measured width.
    const QRect textRect(x, ACell.y(), metrics.horizontalAdvance(AText) + 2 * ALook.TextMargin, ACell.height());
    if (ASelected)
        APainter.fillRect(textRect, ALook.Palette.color(QPalette::Highlight));
    APainter.save();
    APainter.setFont(ALook.Font);
    APainter.setPen(ALook.Palette.color(ASelected ? QPalette::HighlightedText : QPalette::Text));
    APainter.drawText(textRect.adjusted(ALook.TextMargin, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, AText);
    if (AFocused) {
        // The node the keys act on, in the tree that has them: a dotted
        // frame, so that Tab shows where Space and the arrows will go.
        QPen pen(ALook.Palette.color(ASelected ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine);
        APainter.setPen(pen);
        APainter.setBrush(Qt::NoBrush);
        // Shrunk by one pixel so that the one-pixel frame stays inside the highlighted box.
        APainter.drawRect(textRect.adjusted(0, 0, -1, -1));
    }
    APainter.restore();
}

// ARect covers the indent columns left of the node: the rightmost indent-wide column belongs to
// the node, and each ancestor's column lies one indent further left.
void PaintTreeBranches(QPainter& APainter, const TTreeLook& ALook, const QRect& ARect, const TTreeNode& ANode,
                       bool AExpanded) {
    const int indent = ALook.Indent;
    const int right = ARect.x() + ARect.width();
    const int midY = ARect.y() + ARect.height() / 2;
    const QColor lineColor = ALook.Palette.color(QPalette::Mid);
    // Every other pixel, by the parity of its place, as the lines of a
    // classic tree view are dotted.
    auto dotted = [&](int AX1, int AY1, int AX2, int AY2) {
        // Steps x and y only in the direction their end is larger, so it draws horizontal and
        // vertical lines from the smaller end; the parity of x + y in painter coordinates keeps
        // the dots of neighbouring rows in step, so lines join across rows.
        for (int x = AX1, y = AY1;; x += (AX2 > AX1), y += (AY2 > AY1)) {
            if (((x + y) & 1) == 0)
                APainter.fillRect(x, y, 1, 1, lineColor);
            if (x >= AX2 && y >= AY2)
                break;
        }
    };
    if (ALook.ShowLines) {
        int column = right - indent;
        // For example, a rect at x 0 and 46 wide with indent 23 gives column 23 and ownMidX 34;
        // the connector runs from 34 to 45.
        const int ownMidX = column + indent / 2;
        const bool topLevel = !ANode.Parent();
        if (!topLevel || ALook.ShowRoot) {
            dotted(ownMidX, midY, column + indent - 1, midY);
            // The first top-level node's line starts at its middle, and a node with no next
            // sibling stops at its middle, which makes the corner of an L.
            const bool firstTop = topLevel && !ANode.PrevSibling();
            dotted(ownMidX, firstTop ? midY : ARect.y(), ownMidX,
                   ANode.NextSibling() ? ARect.y() + ARect.height() - 1 : midY);
        }
        // Each ancestor with a next sibling gets a full-height line in its column, since its
        // subtree goes on below this row; the top-level column is left out when roots are not
        // decorated.
        for (const TTreeNode* ancestor = ANode.Parent(); ancestor; ancestor = ancestor->Parent()) {
            column -= indent;
            if (!ancestor->Parent() && !ALook.ShowRoot)
                break;
            if (ancestor->NextSibling())
                dotted(column + indent / 2, ARect.y(), column + indent / 2, ARect.y() + ARect.height() - 1);
        }
    }
    // Only nodes with children get a button, top-level ones only when roots are decorated; the 9
    // by 9 box always has the minus, and a collapsed node adds the vertical bar to make a plus.
    if (ALook.ShowButtons && ANode.ChildCount() > 0 && (ANode.Parent() || ALook.ShowRoot)) {
        const int midX = right - indent + indent / 2;
        const QRect box(midX - 4, midY - 4, 9, 9);
        APainter.fillRect(box, ALook.Palette.color(QPalette::Base));
        APainter.setPen(ALook.Palette.color(QPalette::Dark));
        APainter.drawRect(box.adjusted(0, 0, -1, -1));
        APainter.setPen(ALook.Palette.color(QPalette::Text));
        APainter.drawLine(midX - 2, midY, midX + 2, midY);
        if (!AExpanded)
            APainter.drawLine(midX, midY - 2, midX, midY + 2);
    }
}

TTreePicture::TTreePicture(const TNodeTree& ANodes, TTreeLook ALook) : FNodes(ANodes), FLook(std::move(ALook)) {}

// The OnGetText callback wins; otherwise the node's record caption, empty for a node without a
// record.
QString TTreePicture::Text(const TTreeNode& ANode) const {
    if (OnGetText)
        return OnGetText(ANode);
    const TNodeRecord* record = TCustomTreeViewEx::GetNodeRecord(&ANode);
    return record ? record->Caption : QString();
}

int TTreePicture::ImageIndex(const TTreeNode& ANode) const {
    if (OnGetImageIndex)
        return OnGetImageIndex(ANode);
    const TNodeRecord* record = TCustomTreeViewEx::GetNodeRecord(&ANode);
    return record ? record->ImageIndex : -1;
}

// Depth-first, each node before its children, with top-level nodes at level 0; it descends only
// into nodes whose own Expanded flag is set.
void TTreePicture::ForEachShown(const std::function<void(const TTreeNode&, int)>& AVisit) const {
    std::function<void(const TTreeNode&, int)> visit = [&](const TTreeNode& ANode, int ALevel) {
        AVisit(ANode, ALevel);
        if (ANode.Expanded())
            for (int i = 0; i < ANode.ChildCount(); ++i)
                visit(*ANode.Child(i), ALevel + 1);
    };
    for (int i = 0; i < FNodes.TopCount(); ++i)
        visit(*FNodes.Top(i), 0);
}

// The height is the number of shown rows times the row height; the width is the furthest right
// edge of any node, placed at its level's left.
QRect TTreePicture::TreeRect() const {
    int width = 0;
    int rows = 0;
    ForEachShown([&](const TTreeNode& ANode, int ALevel) {
        width = std::max(width, LeftOf(ALevel) + TreeNodeWidth(FLook, Text(ANode), ImageIndex(ANode)));
        ++rows;
    });
    return QRect(0, 0, width, rows * TreeRowHeight(FLook.Font));
}

// Rows follow one another from ATarget; each row gets its branches left of the node and then the
// node face, painted unselected.
void TTreePicture::Paint(QPainter& APainter, const QPoint& ATarget) const {
    const int rowHeight = TreeRowHeight(FLook.Font);
    APainter.save();
    APainter.translate(ATarget);
    int y = 0;
    ForEachShown([&](const TTreeNode& ANode, int ALevel) {
        const int left = LeftOf(ALevel);
        const QString text = Text(ANode);
        const int image = ImageIndex(ANode);
        PaintTreeBranches(APainter, FLook, QRect(0, y, left, rowHeight), ANode, ANode.Expanded());
        PaintTreeNode(APainter, FLook, QRect(left, y, TreeNodeWidth(FLook, text, image), rowHeight), text, image,
                      false);
        y += rowHeight;
    });
    APainter.restore();
}

// The model reads captions through NodeText; every index may be dragged and dropped on, and
// dragMoveEvent decides whether a drop is taken.
TCustomTreeViewEx::TCustomTreeViewEx(QWidget* AParent) : QTreeView(AParent), FModel(new TNodeTreeModel(&FNodes, this)) {
    FModel->OnGetText = [this](TTreeNode* ANode) { return NodeText(ANode); };
    FModel->OnGetFlags = [](TTreeNode*) { return Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled; };
    setModel(FModel);
    setItemDelegate(new TNodeDelegate(this));
    setHeaderHidden(true);
    setFont(QFont(QStringLiteral("Arial"), 10));
    setIndentation(23);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAutoScroll(true);
    // Drags stay inside the program; the owner of the tree moves the nodes.
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // No indicator, since the owner of the tree decides where a dropped node goes.
    setDropIndicatorShown(false);

    // Copies the view's expand and collapse into the node's own flag, which ForEachShown reads, so
    // TTreePicture shows the same branches.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& AIndex) {
        if (TTreeNode* node = NodeOf(AIndex)) {
            node->SetExpanded(true);
            Q_EMIT NodeExpanded(node);
        }
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& AIndex) {
        if (TTreeNode* node = NodeOf(AIndex)) {
            node->SetExpanded(false);
            Q_EMIT NodeCollapsed(node);
        }
    });
    // FocusChanged carries null when the new current index has no node.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& ACurrent) { Q_EMIT FocusChanged(NodeOf(ACurrent)); });
    ConnectCommand(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        if (TTreeNode* node = NodeOf(AIndex))
            Q_EMIT NodeDblClick(node);
    });
}

// Clears the global source while this is still a tree view, so later drag data names no view being
// destroyed.
TCustomTreeViewEx::~TCustomTreeViewEx() {
    if (gDragSource == this)
        gDragSource = nullptr;
    // The model stops following the tree before the tree goes.
    FModel->SetTree(nullptr);
}

// Gives the holder only when it is a TNodeRecord; other holders and a null node give null.
TNodeRecord* TCustomTreeViewEx::GetNodeRecord(const TTreeNode* ANode) {
    return ANode ? dynamic_cast<TNodeRecord*>(ANode->Holder()) : nullptr;
}

QModelIndex TCustomTreeViewEx::IndexOf(const TTreeNode* ANode) const { return FModel->IndexOf(ANode); }

TTreeNode* TCustomTreeViewEx::NodeOf(const QModelIndex& AIndex) const { return FModel->NodeOf(AIndex); }

QString TCustomTreeViewEx::NodeText(TTreeNode* ANode) const {
    if (OnGetText)
        return OnGetText(ANode);
    const TNodeRecord* record = GetNodeRecord(ANode);
    return record ? record->Caption : QString();
}

int TCustomTreeViewEx::NodeImageIndex(TTreeNode* ANode) const {
    if (OnGetImageIndex)
        return OnGetImageIndex(ANode);
    const TNodeRecord* record = GetNodeRecord(ANode);
    return record ? record->ImageIndex : -1;
}

// Replaces whatever holder the node had; the node's own text copies the caption.
void SetNodeRecord(TTreeNode& ANode, const QString& ACaption, int AImageIndex, bool AIsStructureNode,
                   bool ACanAcceptNode, int ATag) {
    auto record = std::make_unique<TNodeRecord>();
    record->ImageIndex = AImageIndex;
    record->Caption = ACaption;
    record->IsStructureNode = AIsStructureNode;
    record->CanAcceptNode = ACanAcceptNode;
    record->Tag = ATag;
    ANode.SetHolder(std::move(record));
    ANode.SetText(ACaption);
}

// amNoWhere adds nothing. With a null ANode the new node goes at the top level, first or last. For
// example, a node at index 2 with amInsertAfter puts the new node at index 3 under the same
// parent. Only a node with a parent can have its parent expanded.
TTreeNode* TCustomTreeViewEx::AddNewNode(TTreeNode* ANode, TVTNodeAttachMode AMode, const QString& ACaption,
                                         int AImageIndex, bool AIsStrucutreNode, bool ACanAcceptNode, int ATag,
                                         bool AExpandParent) {
    if (AMode == amNoWhere)
        return nullptr;
    if (!ANode) {
        // The top level has no siblings to stand before or after.
        if (AMode == amInsertBefore)
            AMode = amAddChildFirst;
        else if (AMode == amInsertAfter)
            AMode = amAddChildLast;
    }
    TTreeNode* node = nullptr;
    switch (AMode) {
    case amInsertBefore:
        node = FNodes.InsertChild(ANode->Parent(), ANode->Index());
        break;
    case amInsertAfter:
        node = FNodes.InsertChild(ANode->Parent(), ANode->Index() + 1);
        break;
    case amAddChildFirst:
        node = FNodes.InsertChild(ANode, 0);
        break;
    case amAddChildLast:
        node = FNodes.AddChild(ANode);
        break;
    case amNoWhere:
        return nullptr;
    }
    SetNodeRecord(*node, ACaption, AImageIndex, AIsStrucutreNode, ACanAcceptNode, ATag);
    if (AExpandParent && node->Parent())
        SetExpanded(node->Parent(), true);
    return node;
}

// A running drag forgets its node when that node or one of its ancestors is deleted, so
// FDraggedNode never points at a deleted node.
void TCustomTreeViewEx::DeleteNode(TTreeNode* ANode) {
    if (!ANode)
        return;
    if (FDraggedNode && (FDraggedNode == ANode || FDraggedNode->HasAsAncestor(ANode)))
        FDraggedNode = nullptr;
    FNodes.DeleteNode(ANode);
}

void TCustomTreeViewEx::Clear() {
    FDraggedNode = nullptr;
    FNodes.Clear();
}

// Calls nest: only the outermost pair turns painting off and on, while each call also nests the
// node tree's update; an EndUpdate with no open BeginUpdate does nothing.
void TCustomTreeViewEx::BeginUpdate() {
    if (FUpdateCount++ == 0)
        setUpdatesEnabled(false);
    FNodes.BeginUpdate();
}

void TCustomTreeViewEx::EndUpdate() {
    if (FUpdateCount == 0)
        return;
    FNodes.EndUpdate();
    if (--FUpdateCount == 0)
        setUpdatesEnabled(true);
}

TTreeNode* TCustomTreeViewEx::FocusedNode() const { return NodeOf(currentIndex()); }

// Moves the current node without changing the selection.
void TCustomTreeViewEx::SetFocusedNode(TTreeNode* ANode) {
    selectionModel()->setCurrentIndex(IndexOf(ANode), QItemSelectionModel::NoUpdate);
}

bool TCustomTreeViewEx::Selected(const TTreeNode* ANode) const {
    const QModelIndex index = IndexOf(ANode);
    return index.isValid() && selectionModel()->isSelected(index);
}

// Selecting clears every other selection; deselecting touches only this node. Nodes with no index
// are ignored.
void TCustomTreeViewEx::SetSelected(TTreeNode* ANode, bool AValue) {
    const QModelIndex index = IndexOf(ANode);
    if (index.isValid())
        selectionModel()->select(index, AValue ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Deselect);
}

bool TCustomTreeViewEx::Expanded(const TTreeNode* ANode) const {
    const QModelIndex index = IndexOf(ANode);
    return index.isValid() && isExpanded(index);
}

void TCustomTreeViewEx::SetExpanded(TTreeNode* ANode, bool AValue) {
    const QModelIndex index = IndexOf(ANode);
    if (index.isValid())
        setExpanded(index, AValue);
}

// A null node expands the whole tree; otherwise the node and every descendant, recursively.
void TCustomTreeViewEx::FullExpand(TTreeNode* ANode) {
    if (!ANode) {
        expandAll();
        return;
    }
    SetExpanded(ANode, true);
    for (int i = 0; i < ANode->ChildCount(); ++i)
        FullExpand(ANode->Child(i));
}

// Visible means attached with every ancestor expanded in the view; the node's own state and the
// scroll position do not matter.
bool TCustomTreeViewEx::IsVisibleNode(const TTreeNode* ANode) const {
    if (!ANode || !ANode->IsAttached())
        return false;
    for (const TTreeNode* parent = ANode->Parent(); parent; parent = parent->Parent())
        if (!Expanded(parent))
            return false;
    return true;
}

TTreeNode* TCustomTreeViewEx::GetNodeAt(const QPoint& APoint) const { return NodeOf(indexAt(APoint)); }

void TCustomTreeViewEx::ScrollIntoView(TTreeNode* ANode) {
    const QModelIndex index = IndexOf(ANode);
    if (index.isValid())
        scrollTo(index);
}

// Images and margins change node widths, so the layout is redone; the line and button setters only
// repaint.
void TCustomTreeViewEx::SetImages(const QList<QPixmap>& AImages) {
    FImages = AImages;
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void TCustomTreeViewEx::SetMargin(int AValue) {
    FMargin = AValue;
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void TCustomTreeViewEx::SetTextMargin(int AValue) {
    FTextMargin = AValue;
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void TCustomTreeViewEx::SetShowButtons(bool AValue) {
    FShowButtons = AValue;
    viewport()->update();
}

void TCustomTreeViewEx::SetShowLines(bool AValue) {
    FShowLines = AValue;
    viewport()->update();
}

// The view keeps root decoration itself, and Look reads it back from there.
void TCustomTreeViewEx::SetShowRoot(bool AValue) { setRootIsDecorated(AValue); }

void TCustomTreeViewEx::SetPanelType(TPanelType AValue) {
    if (AValue == FPanelType)
        return;
    FPanelType = AValue;
    viewport()->update();
}

// Only nodes with a record not marked as a structure node can be dragged; null and record-less
// nodes cannot.
bool TCustomTreeViewEx::DoDragAllowed(TTreeNode* ANode) const {
    const TNodeRecord* record = GetNodeRecord(ANode);
    return record && !record->IsStructureNode;
}

// Over empty space a source panel accepts, and other panels accept only when FIsCreateTree is
// false; over a node a source panel accepts anything, other panels only nodes whose record has
// CanAcceptNode. OnDragOver sees the verdict and may change it.
bool TCustomTreeViewEx::DoDragOver(QObject* ASource, const QPoint& APoint) {
    TTreeNode* node = GetNodeAt(APoint);
    bool accept;
    if (!node) {
        accept = FPanelType == ptSource || !FIsCreateTree;
    } else if (FPanelType == ptSource) {
        accept = true;
    } else {
        const TNodeRecord* record = GetNodeRecord(node);
        accept = record && record->CanAcceptNode;
    }
    if (OnDragOver)
        OnDragOver(this, ASource, node, APoint, accept);
    return accept;
}

// Records the source and the dragged node before the drag runs, and gives the drag a new serial.
QMimeData* TCustomTreeViewEx::CreateDragData(TTreeNode* ADragged) {
    gDragSource = this;
    FDraggedNode = ADragged;
    auto* data = new QMimeData;
    data->setData(NodeDragMimeType, QByteArray::number(++gDragSerial));
    return data;
}

// Names the source only when the data has this format and the current serial and the source view
// still exists.
TCustomTreeViewEx* TCustomTreeViewEx::DragSourceOf(const QMimeData* AData) {
    if (!AData || !AData->hasFormat(NodeDragMimeType) || !gDragSource)
        return nullptr;
    return AData->data(NodeDragMimeType) == QByteArray::number(gDragSerial) ? gDragSource.data() : nullptr;
}

// Drags the current node, not necessarily the one under the mouse. exec blocks until the drop, and
// the view may be destroyed meanwhile; then no member is touched. The global source is cleared
// only if no later drag has replaced it.
void TCustomTreeViewEx::startDrag(Qt::DropActions) {
    TTreeNode* node = FocusedNode();
    if (!DoDragAllowed(node))
        return;
    QPointer<TCustomTreeViewEx> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(CreateDragData(node));
    drag->exec(Qt::MoveAction);
    if (!self)
        return;
    if (gDragSource == this)
        gDragSource = nullptr;
    FDraggedNode = nullptr;
}

void TCustomTreeViewEx::dragEnterEvent(QDragEnterEvent* AEvent) {
    if (!DragSourceOf(AEvent->mimeData())) {
        AEvent->ignore();
        return;
    }
    // A tree takes the drag in and answers position by position. The view
    // opens a collapsed node held under the drag (its auto-expand delay)
    // only while it knows a drag is over it.
    setState(DraggingState);
    AEvent->acceptProposedAction();
}

// Each move asks DoDragOver again for the node under the pointer, so the verdict changes from
// position to position.
void TCustomTreeViewEx::dragMoveEvent(QDragMoveEvent* AEvent) {
    TCustomTreeViewEx* source = DragSourceOf(AEvent->mimeData());
    if (!source) {
        AEvent->ignore();
        return;
    }
    QTreeView::dragMoveEvent(AEvent);  // scrolls near the edges
    const QPoint point = AEvent->position().toPoint();
    if (DoDragOver(source, point)) {
        AEvent->setDropAction(Qt::MoveAction);
        AEvent->accept();
    } else {
        AEvent->ignore();
    }
}

// Auto-scroll and the dragging state end before the verdict, whether the drop is taken or not. The
// verdict is asked again at the drop point, and DragDrop gets a null target over empty space.
void TCustomTreeViewEx::dropEvent(QDropEvent* AEvent) {
    TCustomTreeViewEx* source = DragSourceOf(AEvent->mimeData());
    const QPoint point = AEvent->position().toPoint();
    stopAutoScroll();
    setState(NoState);
    if (!source || !DoDragOver(source, point)) {
        AEvent->ignore();
        return;
    }
    AEvent->setDropAction(Qt::MoveAction);
    AEvent->accept();
    Q_EMIT DragDrop(source, GetNodeAt(point), point);
}

void TCustomTreeViewEx::mouseReleaseEvent(QMouseEvent* AEvent) {
    QTreeView::mouseReleaseEvent(AEvent);
    // Emitted after the base handling, so selection and current index already reflect the click.
    Q_EMIT MouseUp(AEvent->button(), AEvent->modifiers(), AEvent->position().toPoint());
}

// Replaces the style's branch drawing with the shared painting; an index without a node gets none.
void TCustomTreeViewEx::drawBranches(QPainter* APainter, const QRect& ARect, const QModelIndex& AIndex) const {
    if (TTreeNode* node = NodeOf(AIndex))
        PaintTreeBranches(*APainter, Look(), ARect, *node, isExpanded(AIndex));
}

// A snapshot of the view's settings at call time; the delegate replaces its font and palette with
// the option's.
TTreeLook TCustomTreeViewEx::Look() const {
    TTreeLook look;
    look.Font = font();
    look.Palette = palette();
    look.Images = FImages;
    look.Indent = indentation();
    look.Margin = FMargin;
    look.TextMargin = FTextMargin;
    look.ShowButtons = FShowButtons;
    look.ShowLines = FShowLines;
    look.ShowRoot = rootIsDecorated();
    return look;
}

// Pending layout is done first so that visual rects are current, and the scroll offsets are added
// to give content coordinates. Only nodes whose ancestors are all expanded count; the width is the
// furthest node end and the height the bottom of the lowest row.
QRect TCustomTreeViewEx::GetTreeRect() {
    executeDelayedItemsLayout();
    int width = 0;
    int height = 0;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (TTreeNode* node = FNodes.GetFirst(); node; node = FNodes.GetNext(node)) {
        if (!IsVisibleNode(node))
            continue;
        const QModelIndex index = IndexOf(node);
        const QRect r = visualRect(index);
        const int left = r.x() + horizontalOffset();
        width = std::max(width, left + itemDelegate()->sizeHint(option, index).width());
        height = std::max(height, r.y() + verticalOffset() + r.height());
    }
    return QRect(0, 0, width, height);
}

// Nothing is painted for an empty tree. The width never drops below the current width.
void TCustomTreeViewEx::PaintTree(QPainter& APainter, const QPoint& ATarget) {
    const QRect tree = GetTreeRect();
    if (tree.isEmpty())
        return;
    // Lay the whole tree out in the viewport for the moment of the paint.
    const QSize savedSize = size();
    const Qt::ScrollBarPolicy savedHorizontal = horizontalScrollBarPolicy();
    const Qt::ScrollBarPolicy savedVertical = verticalScrollBarPolicy();
    const int savedX = horizontalScrollBar()->value();
    const int savedY = verticalScrollBar()->value();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * frameWidth();
    // Sized to the tree plus the frame on both sides, so that with the scroll bars off every row
    // lies in the viewport.
    resize(std::max(savedSize.width(), tree.width() + frame), tree.height() + frame);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    executeDelayedItemsLayout();
    viewport()->render(&APainter, ATarget, QRegion(tree), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // The size is restored before the scroll values, so the scroll ranges are back and the old
    // values can be set again.
    setHorizontalScrollBarPolicy(savedHorizontal);
    setVerticalScrollBarPolicy(savedVertical);
    resize(savedSize);
    horizontalScrollBar()->setValue(savedX);
    verticalScrollBar()->setValue(savedY);
}

}  // namespace zel
