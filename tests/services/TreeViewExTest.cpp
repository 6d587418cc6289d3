/*
 * Exercises TTreeViewEx through node building, drag rules and off-screen painting. AddNewNode
 * takes, after the caption, the image index, the structure flag, the accept flag, the tag and
 * whether to expand the parent, as the record checks show. Each node it makes carries a
 * TNodeRecord, read back through GetNodeRecord. Drag tests call DoDragAllowed and DoDragOver
 * directly and also send synthetic drag events to the viewport, where the mime data from
 * CreateDragData must still name its source tree. Painting is checked on a tree that is never
 * shown, by reading pixels of a QImage.
 */
#include "support/ZelTest.h"

#include "services/TreeViewEx.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>

#include <memory>

using namespace zel;

namespace {

// Lists the captions of the top-level nodes, or of AParent's children, in order, each read from
// the node's record.
QStringList Captions(TCustomTreeViewEx& ATree, TTreeNode* AParent = nullptr) {
    QStringList result;
    const int count = AParent ? AParent->ChildCount() : ATree.Nodes().TopCount();
    for (int i = 0; i < count; ++i) {
        TTreeNode* node = AParent ? AParent->Child(i) : ATree.Nodes().Top(i);
        result << TCustomTreeViewEx::GetNodeRecord(node)->Caption;
    }
    return result;
}

// A 16 by 16 pixmap in one colour, so any pixel inside the painted picture identifies it.
QPixmap Solid(const QColor& AColor) {
    QPixmap pixmap(16, 16);
    pixmap.fill(AColor);
    return pixmap;
}

// A drag event of AData at a viewport point, sent to the tree.
bool SendDrag(TCustomTreeViewEx& ATree, QEvent::Type AType, const QMimeData* AData, const QPoint& APoint) {
    // A drop is sent as a QDropEvent, while DragEnter and DragMove both go as a QDragMoveEvent
    // with the given type; item views handle drags on their viewport, so that is the receiver.
    if (AType == QEvent::Drop) {
        QDropEvent drop(APoint, Qt::MoveAction, AData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ATree.viewport(), &drop);
        return drop.isAccepted();
    }
    QDragMoveEvent move(APoint, Qt::MoveAction, AData, Qt::LeftButton, Qt::NoModifier, AType);
    QApplication::sendEvent(ATree.viewport(), &move);
    return move.isAccepted();
}

QPoint CentreOf(TCustomTreeViewEx& ATree, TTreeNode* ANode) {
    // The centre of the node's visual rect, a point that GetNodeAt maps back to the node while the
    // node is on screen.
    return ATree.visualRect(ATree.NodeModel()->IndexOf(ANode)).center();
}

}  // namespace

TEST(TreeViewEx, StartsWithTheTreesDefaults) {
    TTreeViewEx tree;
    // A fresh tree has indentation 23, a minimal node width of 80, a target panel that creates the
    // tree, a 10-point font and no drop indicator.
    EXPECT_EQ(tree.indentation(), 23);
    EXPECT_EQ(tree.MinimalNodeWidth(), 80);
    EXPECT_TRUE(tree.AllowUpdateHeight());
    EXPECT_EQ(tree.PanelType(), ptTarget);
    EXPECT_TRUE(tree.IsCreateTree());
    EXPECT_EQ(tree.font().pointSize(), 10);
    EXPECT_FALSE(tree.showDropIndicator());
}

TEST(TreeViewEx, AddNewNodeByAttachMode) {
    TTreeViewEx tree;
    // A is appended; B, inserted after a null node, also lands at the end; "first", inserted
    // before null, goes to the front; "before B" and "after A" go beside their anchors. The order
    // is first, A, after A, before B, B.
    TTreeNode* a = tree.AddNewNode(nullptr, amAddChildLast, QStringLiteral("A"), 1, true, true, 10, false);
    TTreeNode* b = tree.AddNewNode(nullptr, amInsertAfter, QStringLiteral("B"), 2, false, false, 11, false);
    tree.AddNewNode(nullptr, amInsertBefore, QStringLiteral("first"), 0, false, false, 0, false);
    tree.AddNewNode(b, amInsertBefore, QStringLiteral("before B"), 0, false, false, 0, false);
    tree.AddNewNode(a, amInsertAfter, QStringLiteral("after A"), 0, false, false, 0, false);
    EXPECT_EQ(Captions(tree), (QStringList{"first", "A", "after A", "before B", "B"}));

    // a2 is appended and a1 put in front of it, then a1b goes after a1; only that last call asks
    // for expansion, so a stays collapsed until then.
    tree.AddNewNode(a, amAddChildLast, QStringLiteral("a2"), 4, false, true, 7, false);
    TTreeNode* a1 = tree.AddNewNode(a, amAddChildFirst, QStringLiteral("a1"), 4, false, true, 8, false);
    EXPECT_EQ(Captions(tree, a), (QStringList{"a1", "a2"}));
    EXPECT_FALSE(tree.Expanded(a)) << "the parent stays as it was";
    tree.AddNewNode(a1, amInsertAfter, QStringLiteral("a1b"), 4, false, true, 9, true);
    EXPECT_EQ(Captions(tree, a), (QStringList{"a1", "a1b", "a2"}));
    EXPECT_TRUE(tree.Expanded(a)) << "expanded when asked";
    EXPECT_TRUE(a->Expanded());

    // amNoWhere places nothing and returns null, so the root count stays at the five nodes above.
    EXPECT_EQ(tree.AddNewNode(a, amNoWhere, QStringLiteral("lost"), 0, false, false, 0, true), nullptr);
    EXPECT_EQ(tree.RootNodeCount(), 5);

    const TNodeRecord* record = TCustomTreeViewEx::GetNodeRecord(a);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ImageIndex, 1);
    EXPECT_TRUE(record->IsStructureNode);
    EXPECT_TRUE(record->CanAcceptNode);
    EXPECT_EQ(record->Tag, 10);
    // Reserved is not an argument of AddNewNode and starts at 0.
    EXPECT_EQ(record->Reserved, 0);
    EXPECT_EQ(tree.NodeModel()->data(tree.NodeModel()->IndexOf(b)).toString(), QStringLiteral("B"));
}

TEST(TreeViewEx, OnlyItemNodesMayBeDragged) {
    TTreeViewEx tree;
    TTreeNode* structure = tree.AddNewNode(nullptr, amAddChildLast, QStringLiteral("s"), 0, true, true, 0, false);
    TTreeNode* item = tree.AddNewNode(structure, amAddChildLast, QStringLiteral("i"), 4, false, true, 0, true);
    // Nodes().AddChild goes around AddNewNode, so this node has no record; the rules below treat
    // it as a node that can be neither dragged nor dropped on.
    TTreeNode* bare = tree.Nodes().AddChild(nullptr);  // a node without a record
    // Only an item node, one with a record and no structure flag, may be dragged; a structure
    // node, a bare node and null are refused.
    EXPECT_FALSE(tree.DoDragAllowed(structure));
    EXPECT_TRUE(tree.DoDragAllowed(item));
    EXPECT_FALSE(tree.DoDragAllowed(bare));
    EXPECT_FALSE(tree.DoDragAllowed(nullptr));
}

TEST(TreeViewEx, DragOverRulesByPanelType) {
    TTreeViewEx tree;
    tree.resize(300, 300);
    TTreeNode* accepting = tree.AddNewNode(nullptr, amAddChildLast, QStringLiteral("yes"), 0, false, true, 0, false);
    TTreeNode* refusing = tree.AddNewNode(nullptr, amAddChildLast, QStringLiteral("no"), 0, false, false, 0, false);
    TTreeNode* structure = tree.AddNewNode(nullptr, amAddChildLast, QStringLiteral("s"), 0, true, false, 0, false);
    TTreeNode* bare = tree.Nodes().AddChild(nullptr);
    // (150, 290) lies below the four rows of the 300-pixel tree; the assertion in the loop
    // confirms that GetNodeAt finds nothing there.
    const QPoint empty(150, 290);

    struct Case {
        TPanelType Panel;
        bool CreateTree;
        TTreeNode* Over;  // nullptr: the empty area
        bool Accept;
    };
    // A source panel accepts everywhere. A target panel accepts the empty area only when it does
    // not create the tree, and over a node only when the node's record accepts nodes; that refuses
    // the refusing node, the non-accepting structure node and the bare node.
    const Case cases[] = {
        {ptTarget, true, nullptr, false},
        {ptTarget, false, nullptr, true},
        {ptSource, true, nullptr, true},
        {ptTarget, true, accepting, true},
        {ptTarget, true, refusing, false},
        {ptTarget, true, structure, false},  // a structure node that does not accept
        {ptTarget, true, bare, false},
        {ptSource, true, refusing, true},
        {ptSource, false, bare, true},
    };
    for (const Case& c : cases) {
        tree.SetPanelType(c.Panel);
        tree.SetIsCreateTree(c.CreateTree);
        const QPoint point = c.Over ? CentreOf(tree, c.Over) : empty;
        ASSERT_EQ(tree.GetNodeAt(point), c.Over);
        EXPECT_EQ(tree.DoDragOver(&tree, point), c.Accept)
            << "panel " << c.Panel << " create " << c.CreateTree << " over "
            << (c.Over ? TCustomTreeViewEx::GetNodeRecord(c.Over) ? "node" : "bare node" : "nothing");
    }

    // The tree's own drag-over event may change the answer.
    tree.SetPanelType(ptTarget);
    // The handler gets the source and the node under the point, and its AAccept replaces the
    // built-in answer, so the refusing node is accepted.
    tree.OnDragOver = [&](TCustomTreeViewEx*, QObject* ASource, TTreeNode* ANode, const QPoint&, bool& AAccept) {
        EXPECT_EQ(ASource, &tree);
        EXPECT_EQ(ANode, refusing);
        AAccept = true;
    };
    EXPECT_TRUE(tree.DoDragOver(&tree, CentreOf(tree, refusing)));
}

TEST(TreeViewEx, DropsComeFromALiveDragOfThisProgram) {
    TTreeViewEx source;
    source.SetPanelType(ptSource);
    TTreeNode* item = source.AddNewNode(nullptr, amAddChildLast, QStringLiteral("item"), 4, false, false, 3, false);
    TTreeViewEx target;
    target.resize(300, 300);
    TTreeNode* open = target.AddNewNode(nullptr, amAddChildLast, QStringLiteral("open"), 0, true, true, 0, false);
    TTreeNode* closed = target.AddNewNode(nullptr, amAddChildLast, QStringLiteral("closed"), 0, true, false, 1, false);
    QSignalSpy drops(&target, &TCustomTreeViewEx::DragDrop);

    // CreateDragData records the dragged node and ties the data to its tree, which DragSourceOf
    // resolves back to the source.
    std::unique_ptr<QMimeData> data(source.CreateDragData(item));
    EXPECT_EQ(TCustomTreeViewEx::DragSourceOf(data.get()), &source);
    EXPECT_EQ(source.DraggedNode(), item);
    EXPECT_TRUE(SendDrag(target, QEvent::DragEnter, data.get(), CentreOf(target, open)));
    EXPECT_TRUE(SendDrag(target, QEvent::DragMove, data.get(), CentreOf(target, open)));
    // The closed node's record refuses nodes, so moving over it and dropping on it fail and no
    // DragDrop is emitted.
    EXPECT_FALSE(SendDrag(target, QEvent::DragMove, data.get(), CentreOf(target, closed)));
    EXPECT_FALSE(SendDrag(target, QEvent::Drop, data.get(), CentreOf(target, closed)));
    EXPECT_EQ(drops.count(), 0);
    // A drop ends the drag: the next one enters anew.
    EXPECT_TRUE(SendDrag(target, QEvent::DragEnter, data.get(), CentreOf(target, open)));
    // DragDrop carries the source tree and the target node, checked below by argument position.
    EXPECT_TRUE(SendDrag(target, QEvent::Drop, data.get(), CentreOf(target, open)));
    ASSERT_EQ(drops.count(), 1);
    EXPECT_EQ(drops[0][0].value<TCustomTreeViewEx*>(), &source);
    EXPECT_EQ(drops[0][1].value<TTreeNode*>(), open);

    // Data of an earlier drag, or made up elsewhere, names no source.
    QMimeData forged;
    forged.setData(TCustomTreeViewEx::NodeDragMimeType, QByteArrayLiteral("1"));
    // New drag data replaces the old: the earlier data now names no source, and forged data that
    // carries only the mime type was never tied to one; entering with either is refused.
    std::unique_ptr<QMimeData> newer(source.CreateDragData(item));
    EXPECT_EQ(TCustomTreeViewEx::DragSourceOf(data.get()), nullptr);
    EXPECT_EQ(TCustomTreeViewEx::DragSourceOf(&forged), nullptr);
    EXPECT_FALSE(SendDrag(target, QEvent::DragEnter, &forged, CentreOf(target, open)));
    EXPECT_FALSE(SendDrag(target, QEvent::DragEnter, data.get(), CentreOf(target, open)));
    EXPECT_EQ(drops.count(), 1);

    // Deleting the dragged node forgets it.
    source.DeleteNode(item);
    EXPECT_EQ(source.DraggedNode(), nullptr);
}

TEST(TreeViewEx, PaintsTheWholeTreeIntoAPictureWithoutAWindow) {
    TTreeViewEx tree;
    tree.resize(245, 60);  // shorter than the tree: the picture shows all of it anyway
    tree.SetImages({Solid(Qt::red), Solid(Qt::green)});
    tree.SetMargin(4);
    TTreeNode* top = tree.AddNewNode(nullptr, amAddChildLast, QStringLiteral("Network"), 0, true, true, 0, false);
    // Each child passes true last, which expands Network; "folded" passes false, so Device 3 stays
    // collapsed and its child is not on a visible row.
    for (int i = 0; i < 4; ++i)
        tree.AddNewNode(top, amAddChildLast, QStringLiteral("Device %1").arg(i), 1, false, true, i, true);
    TTreeNode* hidden = tree.AddNewNode(tree.Nodes().Top(0)->Child(3), amAddChildLast, QStringLiteral("folded"), 1,
                                        false, true, 9, false);
    ASSERT_FALSE(tree.isVisible());

    // GetTreeRect covers every visible row, whatever the widget's height: here five rows of equal
    // height, starting at the origin.
    const QRect rect = tree.GetTreeRect();
    const int rowHeight = tree.visualRect(tree.NodeModel()->IndexOf(top)).height();
    ASSERT_GT(rowHeight, 0);
    EXPECT_EQ(rect.topLeft(), QPoint(0, 0));
    EXPECT_EQ(rect.height(), 5 * rowHeight) << "the folded node is not counted";
    // The lower bound is two indentation steps, the 4-pixel margin and a 16-pixel picture, the
    // least a child row needs before its text.
    EXPECT_GT(rect.width(), 2 * 23 + 4 + 16) << "indented children with pictures and text";

    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    {
        QPainter painter(&picture);
        // PaintTree draws at (10, 77) in the painter's device; the magenta fill shows which pixels
        // it left untouched.
        tree.PaintTree(painter, QPoint(10, 77));
    }
    // Pictures sit after the indentation and the margin, centred in their rows.
    const int topImageX = 10 + 23 + 4 + 8;
    EXPECT_EQ(picture.pixelColor(topImageX, 77 + rowHeight / 2), QColor(Qt::red));
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(picture.pixelColor(topImageX + 23, 77 + row * rowHeight + rowHeight / 2), QColor(Qt::green))
            << row;
    EXPECT_EQ(picture.pixelColor(9, 100), QColor(Qt::magenta)) << "nothing left of the target point";
    EXPECT_EQ(picture.pixelColor(20, 77 + rect.height()), QColor(Qt::magenta)) << "nothing below the tree";
    // The far top corner of the tree rect is painted with the tree's background, not left magenta.
    EXPECT_NE(picture.pixelColor(10 + rect.width() - 1, 77 + 1), QColor(Qt::magenta)) << "the tree's ground";
    EXPECT_EQ(tree.size(), QSize(245, 60)) << "the view is given back its size";

    // Unfolded, the tree grows by one row.
    tree.SetExpanded(hidden->Parent(), true);
    // Expanding Device 3 reveals "folded" as a sixth row; after Clear there are no rows and the
    // rect is empty.
    EXPECT_EQ(tree.GetTreeRect().height(), 6 * rowHeight);
    tree.Clear();
    EXPECT_TRUE(tree.GetTreeRect().isEmpty());
}

TEST(TreeViewEx, FocusSelectionAndExpansionFollowTheNodes) {
    TTreeViewEx tree;
    tree.resize(200, 200);
    TTreeNode* parent = tree.AddNewNode(nullptr, amAddChildLast, QStringLiteral("p"), 0, true, true, 0, false);
    TTreeNode* child = tree.AddNewNode(parent, amAddChildLast, QStringLiteral("c"), 0, false, true, 0, false);
    QSignalSpy focus(&tree, &TCustomTreeViewEx::FocusChanged);
    QSignalSpy collapsed(&tree, &TCustomTreeViewEx::NodeCollapsed);
    // Each focus change emits one FocusChanged; the child is hidden until FullExpand opens its
    // parent, and collapsing the parent emits NodeCollapsed once.
    tree.SetFocusedNode(parent);
    EXPECT_EQ(tree.FocusedNode(), parent);
    EXPECT_EQ(focus.count(), 1);
    tree.SetSelected(parent, true);
    EXPECT_TRUE(tree.Selected(parent));
    EXPECT_FALSE(tree.IsVisibleNode(child));
    tree.FullExpand();
    EXPECT_TRUE(tree.IsVisibleNode(child));
    EXPECT_EQ(tree.GetNodeAt(CentreOf(tree, child)), child);
    tree.SetExpanded(parent, false);
    EXPECT_EQ(collapsed.count(), 1);
    EXPECT_FALSE(parent->Expanded());
    // Deleting the focused node also clears FocusedNode, so it never points at a removed node.
    tree.DeleteNode(parent);
    EXPECT_EQ(tree.RootNodeCount(), 0);
    EXPECT_EQ(tree.FocusedNode(), nullptr);
}
