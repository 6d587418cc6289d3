#include "support/ZelTest.h"

#include <QStringListModel>

#include "platform/tree/NodeTree.h"

using namespace zel;

namespace {

// Counts its own destruction.
class TCountedData : public TTreeNodeData {
public:
    explicit TCountedData(int& ACounter) : FCounter(ACounter) {}
    ~TCountedData() override { ++FCounter; }

private:
    int& FCounter;
};

class TTreeEventRecorder : public TNodeTreeObserver {
public:
    QStringList Log;
    static QString Name(TTreeNode* ANode) { return ANode ? ANode->Text() : QStringLiteral("top"); }
    void NodesAboutToBeInserted(TTreeNode* AParent, int AFirst, int) override {
        Log << QStringLiteral("insert? %1 %2").arg(Name(AParent)).arg(AFirst);
    }
    void NodesInserted(TTreeNode* AParent, int AFirst, int) override {
        Log << QStringLiteral("inserted %1 %2").arg(Name(AParent)).arg(AFirst);
    }
    void NodesAboutToBeRemoved(TTreeNode* AParent, int AFirst, int ALast) override {
        Log << QStringLiteral("remove? %1 %2-%3").arg(Name(AParent)).arg(AFirst).arg(ALast);
    }
    void NodesRemoved(TTreeNode* AParent, int AFirst, int ALast) override {
        Log << QStringLiteral("removed %1 %2-%3").arg(Name(AParent)).arg(AFirst).arg(ALast);
    }
    void NodesAboutToBeMoved(TTreeNode* AOld, int AFirst, int ALast, TTreeNode* ANew, int ANewIndex) override {
        const QString rows = AFirst == ALast ? QString::number(AFirst) : QStringLiteral("%1-%2").arg(AFirst).arg(ALast);
        Log << QStringLiteral("move? %1 %2 -> %3 %4").arg(Name(AOld), rows, Name(ANew)).arg(ANewIndex);
    }
    void NodesMoved(TTreeNode* ANew, int AFirst, int ALast) override {
        QStringList names;
        for (int i = AFirst; i <= ALast; ++i)
            names << Name(ANew ? ANew->Child(i) : nullptr);
        Log << QStringLiteral("moved %1").arg(names.join(QLatin1Char(',')));
    }
    void ChildrenAboutToBeReordered(TTreeNode* AParent) override { Log << QStringLiteral("reorder? %1").arg(Name(AParent)); }
    void ChildrenReordered(TTreeNode* AParent) override { Log << QStringLiteral("reordered %1").arg(Name(AParent)); }
    void NodeChanged(TTreeNode* ANode) override { Log << QStringLiteral("changed %1").arg(Name(ANode)); }
    void UpdateEnded() override { Log << QStringLiteral("update ended"); }
};

TTreeNode* Named(TNodeTree& ATree, TTreeNode* AParent, const QString& AText) {
    TTreeNode* node = ATree.AddChild(AParent);
    node->SetText(AText);
    return node;
}

QStringList Walk(const TNodeTree& ATree, bool AForward) {
    QStringList texts;
    for (TTreeNode* node = AForward ? ATree.GetFirst() : ATree.GetLast(); node;
         node = AForward ? ATree.GetNext(node) : ATree.GetPrevious(node))
        texts << node->Text();
    return texts;
}

// Decides its picture from a value the test changes, and counts the asks.
class TPictureData : public TTreeNodeData {
public:
    int Picture = 7;
    mutable int Asked = 0;
    int NodeImageIndex() const override {
        ++Asked;
        return Picture;
    }
};

}  // namespace

TEST(NodeTree, DepthFirstOrderBothWays) {
    TNodeTree tree;
    TTreeNode* a = Named(tree, nullptr, QStringLiteral("a"));
    TTreeNode* a1 = Named(tree, a, QStringLiteral("a1"));
    Named(tree, a1, QStringLiteral("a1x"));
    Named(tree, a, QStringLiteral("a2"));
    TTreeNode* b = Named(tree, nullptr, QStringLiteral("b"));
    Named(tree, b, QStringLiteral("b1"));
    EXPECT_EQ(Walk(tree, true).join(QLatin1Char(' ')), QStringLiteral("a a1 a1x a2 b b1"));
    EXPECT_EQ(Walk(tree, false).join(QLatin1Char(' ')), QStringLiteral("b1 b a2 a1x a1 a"));
    EXPECT_EQ(a1->Parent(), a);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(b->Index(), 1);
    EXPECT_TRUE(a1->IsAttached());
}

TEST(NodeTree, NodesFreeTheHoldersTheyOwn) {
    int freed = 0;
    auto* kept = new TCountedData(freed);
    {
        TNodeTree tree;
        TTreeNode* root = tree.AddChild(nullptr);
        root->SetDataLink(QStringLiteral("root"), 1, 1, kept);
        TTreeNode* child = tree.AddChild(root);
        child->SetData(QStringLiteral("child"), 2, 3, std::make_unique<TCountedData>(freed));
        tree.AddChild(child)->SetHolder(std::make_unique<TCountedData>(freed));
        tree.DeleteNode(child);
        EXPECT_EQ(freed, 2);
        tree.AddChild(root)->SetHolder(std::make_unique<TCountedData>(freed));
        tree.CreateDetached()->SetHolder(std::make_unique<TCountedData>(freed));
        tree.Clear();
        EXPECT_EQ(freed, 4);
    }
    EXPECT_EQ(freed, 4);
    delete kept;
}

TEST(NodeTree, MovesDetachedNodesAndNotifications) {
    TNodeTree tree;
    TTreeEventRecorder recorder;
    TTreeNode* top = Named(tree, nullptr, QStringLiteral("top1"));
    TTreeNode* x = Named(tree, top, QStringLiteral("x"));
    TTreeNode* y = Named(tree, top, QStringLiteral("y"));
    tree.AddObserver(&recorder);

    TTreeNode* detached = tree.CreateDetached();
    detached->SetText(QStringLiteral("d"));
    Named(tree, detached, QStringLiteral("d1"));  // below a detached node: nothing to tell
    EXPECT_FALSE(detached->IsAttached());
    EXPECT_EQ(tree.GetNext(detached)->Text(), QStringLiteral("d1"));
    EXPECT_TRUE(recorder.Log.isEmpty());

    tree.BeginUpdate();
    EXPECT_TRUE(tree.MoveTo(detached, top));
    EXPECT_TRUE(tree.MoveTo(y, top, 0));
    EXPECT_FALSE(tree.MoveTo(top, x));  // not below itself
    tree.EndUpdate();
    EXPECT_EQ(recorder.Log, (QStringList{QStringLiteral("insert? top1 2"), QStringLiteral("inserted top1 2"),
                                         QStringLiteral("move? top1 1 -> top1 0"), QStringLiteral("moved y"),
                                         QStringLiteral("update ended")}));
    EXPECT_EQ(Walk(tree, true).join(QLatin1Char(' ')), QStringLiteral("top1 y x d d1"));
    EXPECT_EQ(x->Index(), 1);
    recorder.Log.clear();

    x->SetSelected(true);
    detached->SetSelected(true);
    ASSERT_EQ(tree.SelectedNodes().size(), 2u);
    EXPECT_EQ(tree.SelectedNodes().front(), x);
    tree.DeleteNode(x);
    EXPECT_EQ(recorder.Log.first(), QStringLiteral("remove? top1 1-1"));
    EXPECT_EQ(detached->Index(), 1);
    tree.ClearSelection();
    EXPECT_TRUE(tree.SelectedNodes().empty());
    tree.RemoveObserver(&recorder);
}

namespace {

// Takes a move notification as an item model would: Qt refuses a
// destination that leaves the row where it is.
class TMoveProbe : public QStringListModel {
public:
    bool Accepts(int AFirst, int ADestination) {
        const bool accepted = beginMoveRows({}, AFirst, AFirst, {}, ADestination);
        if (accepted)
            endMoveRows();
        return accepted;
    }
};

// Records the move a single observer hears, with what an item model makes
// of it: the rows of the old parent with the node inserted before the
// destination row, then taken out of its old place.
class TMoveObserver : public TTreeEventRecorder {
public:
    TTreeNode* OldParent = nullptr;
    TTreeNode* NewParent = nullptr;
    int OldIndex = -1;
    int Destination = -1;
    int Moves = 0;
    void NodesAboutToBeMoved(TTreeNode* AOld, int AFirst, int ALast, TTreeNode* ANew, int ADestination) override {
        OldParent = AOld;
        NewParent = ANew;
        OldIndex = AFirst;
        EXPECT_EQ(ALast, AFirst);
        Destination = ADestination;
        ++Moves;
    }
};

QStringList ChildTexts(TTreeNode* AParent) {
    QStringList texts;
    for (int i = 0; i < AParent->ChildCount(); ++i)
        texts << AParent->Child(i)->Text();
    return texts;
}

}  // namespace

// Moves within a parent (up, down, to the end, onto itself) and into another
// parent: the indexes heard are what QAbstractItemModel::beginMoveRows
// expects, and replaying them on the old rows gives the tree's new rows.
TEST(NodeTree, MoveNotificationsFollowItemModelRows) {
    struct TCase {
        const char* Node;
        const char* Parent;  // "p" or "q"
        int Index;
        int Destination;     // -1: no notification
        const char* Rows;    // children of the new parent afterwards
    };
    const TCase cases[] = {
        {"a", "p", 1, 2, "b a c d"},   // down one
        {"a", "p", 2, 3, "b c a d"},   // down two
        {"a", "p", -1, 4, "b c d a"},  // to the end
        {"c", "p", 9, 4, "a b d c"},   // past the end
        {"d", "p", 0, 0, "d a b c"},   // up to the top
        {"c", "p", 1, 1, "a c b d"},   // up one
        {"b", "p", 1, -1, "a b c d"},  // where it is
        {"b", "q", 1, 1, "x b y"},     // into another parent
        {"b", "q", -1, 2, "x y b"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Node) + " to " + c.Parent + " " + std::to_string(c.Index));
        TNodeTree tree;
        TTreeNode* p = Named(tree, nullptr, QStringLiteral("p"));
        TTreeNode* q = Named(tree, nullptr, QStringLiteral("q"));
        for (const char* name : {"a", "b", "c", "d"})
            Named(tree, p, QString::fromLatin1(name));
        Named(tree, q, QStringLiteral("x"));
        Named(tree, q, QStringLiteral("y"));
        TTreeNode* node = p->Child(int(c.Node[0] - 'a'));
        TTreeNode* target = c.Parent[0] == 'p' ? p : q;
        const QStringList oldRows = ChildTexts(target);

        TMoveObserver observer;
        tree.AddObserver(&observer);
        ASSERT_TRUE(tree.MoveTo(node, target, c.Index));
        tree.RemoveObserver(&observer);
        EXPECT_EQ(ChildTexts(target).join(QLatin1Char(' ')), QString::fromLatin1(c.Rows));
        if (c.Destination < 0) {
            EXPECT_EQ(observer.Moves, 0);
            continue;
        }
        ASSERT_EQ(observer.Moves, 1);
        EXPECT_EQ(observer.OldParent, p);
        EXPECT_EQ(observer.NewParent, target);
        EXPECT_EQ(observer.OldIndex, int(c.Node[0] - 'a'));
        EXPECT_EQ(observer.Destination, c.Destination);

        if (target == p) {
            QStringList replayed = oldRows;
            replayed.insert(observer.Destination, QString::fromLatin1(c.Node));
            replayed.removeAt(observer.OldIndex < observer.Destination ? observer.OldIndex : observer.OldIndex + 1);
            EXPECT_EQ(replayed, ChildTexts(p));
            TMoveProbe probe;
            probe.setStringList(oldRows);
            EXPECT_TRUE(probe.Accepts(observer.OldIndex, observer.Destination));
        } else {
            QStringList replayed = oldRows;
            replayed.insert(observer.Destination, QString::fromLatin1(c.Node));
            EXPECT_EQ(replayed, ChildTexts(q));
        }
    }
}

TEST(NodeTree, DeferredPicturesAreAskedOnceWhenFirstRead) {
    TNodeTree tree;
    TTreeEventRecorder recorder;
    tree.AddObserver(&recorder);
    TTreeNode* node = tree.AddChild(nullptr);
    auto* data = new TPictureData;
    node->SetDeferredData(QStringLiteral("question"), std::unique_ptr<TTreeNodeData>(data));
    EXPECT_EQ(data->Asked, 0);
    EXPECT_EQ(recorder.Log.last(), QStringLiteral("changed question"));

    data->Picture = 52;  // what holds when the picture is first looked at counts
    EXPECT_EQ(node->SelectedIndex(), 52);
    EXPECT_EQ(node->ImageIndex(), 52);
    data->Picture = 45;
    EXPECT_EQ(node->ImageIndex(), 52);  // decided once
    EXPECT_EQ(data->Asked, 1);

    // Deferred again: the next read asks again, and observers hear of it.
    node->DeferImages();
    EXPECT_EQ(recorder.Log.last(), QStringLiteral("changed question"));
    EXPECT_EQ(node->ImageIndex(), 45);
    EXPECT_EQ(data->Asked, 2);

    // Set explicitly while deferred: the other picture is still the holder's.
    node->DeferImages();
    data->Picture = 53;
    node->SetImageIndex(1);
    EXPECT_EQ(node->ImageIndex(), 1);
    EXPECT_EQ(node->SelectedIndex(), 53);

    // SetData ends the deferral without asking.
    node->DeferImages();
    auto* fresh = new TPictureData;
    node->SetData(QStringLiteral("question"), 3, 4, std::unique_ptr<TTreeNodeData>(fresh));
    EXPECT_EQ(node->ImageIndex(), 3);
    EXPECT_EQ(node->SelectedIndex(), 4);
    EXPECT_EQ(fresh->Asked, 0);
    tree.RemoveObserver(&recorder);
}

// A numbered text is made when first read, and reads the same whichever way
// it is reached: read, compared by SetText, or replaced before it was read.
TEST(NodeTree, NumberedTextsAreMadeWhenFirstRead) {
    TNodeTree tree;
    TTreeEventRecorder recorder;
    tree.AddObserver(&recorder);
    TTreeNode* node = tree.AddChild(nullptr);
    node->SetDeferredNumberedData(QStringLiteral("Question"), 12, nullptr);
    EXPECT_EQ(node->Text(), QStringLiteral("Question 12"));
    EXPECT_EQ(node->Text(), QStringLiteral("Question 12"));

    TTreeNode* same = tree.AddChild(nullptr);
    same->SetDeferredNumberedData(QStringLiteral("Question"), 3, nullptr);
    const qsizetype heard = recorder.Log.size();
    same->SetText(QStringLiteral("Question 3"));  // unchanged: nobody is told
    EXPECT_EQ(recorder.Log.size(), heard);
    same->SetText(QStringLiteral("Question"));
    EXPECT_EQ(same->Text(), QStringLiteral("Question"));
    EXPECT_EQ(recorder.Log.size(), heard + 1);

    TTreeNode* replaced = tree.AddChild(nullptr);
    replaced->SetDeferredNumberedData(QStringLiteral("Question"), 4, nullptr);
    replaced->SetDataLink(QStringLiteral("Exam"), 1, 1, nullptr);
    EXPECT_EQ(replaced->Text(), QStringLiteral("Exam"));
    replaced->SetDeferredData(QStringLiteral("Set 2"), nullptr);
    EXPECT_EQ(replaced->Text(), QStringLiteral("Set 2"));
    tree.RemoveObserver(&recorder);
}

TEST(NodeTree, DeferredPicturesAreDecidedBeforeTheHolderGoes) {
    TNodeTree tree;
    TTreeNode* node = tree.AddChild(nullptr);
    auto* data = new TPictureData;
    data->Picture = 45;
    node->SetDeferredData(QStringLiteral("question"), std::unique_ptr<TTreeNodeData>(data));
    std::unique_ptr<TTreeNodeData> released(node->ReleaseHolder());
    data->Picture = 52;
    EXPECT_EQ(node->ImageIndex(), 45);

    auto* other = new TPictureData;
    other->Picture = 9;
    node->SetDeferredData(QStringLiteral("question"), std::unique_ptr<TTreeNodeData>(other));
    node->SetHolder(nullptr);  // decided by the holder it was left to, which goes with it
    EXPECT_EQ(node->ImageIndex(), 9);

    // Without a holder a deferred picture is 0.
    TTreeNode* bare = tree.AddChild(nullptr);
    bare->SetDeferredData(QStringLiteral("bare"), nullptr);
    EXPECT_EQ(bare->ImageIndex(), 0);
}

// The selection is kept apart from the nodes: whatever happens to the nodes
// (moves, reorders, deletes of them or of their parents, a detach), it
// lists the attached selected nodes in tree order and counts them.
TEST(NodeTree, SelectionFollowsMovesDeletesAndDetachedNodes) {
    TNodeTree tree;
    TTreeNode* a = Named(tree, nullptr, QStringLiteral("a"));
    TTreeNode* b = Named(tree, nullptr, QStringLiteral("b"));
    std::vector<TTreeNode*> as;
    std::vector<TTreeNode*> bs;
    for (int i = 0; i < 5; ++i) {
        as.push_back(Named(tree, a, QStringLiteral("a%1").arg(i)));
        bs.push_back(Named(tree, b, QStringLiteral("b%1").arg(i)));
    }
    const auto names = [&tree] {
        QStringList result;
        for (TTreeNode* node : tree.SelectedNodes())
            result << node->Text();
        return result.join(QLatin1Char(' '));
    };
    // Selected in an order other than the tree's, across parents and levels.
    for (TTreeNode* node : {bs[3], as[4], b, as[0], bs[1]})
        node->SetSelected(true);
    EXPECT_EQ(names(), QStringLiteral("a0 a4 b b1 b3"));
    EXPECT_EQ(tree.SelectedCount(), 5);

    tree.MoveTo(as[4], a, 0);  // a4 now first of a
    tree.MoveTo(bs[1], b);     // b1 now last of b
    EXPECT_EQ(names(), QStringLiteral("a4 a0 b b3 b1"));

    tree.DeleteNode(as[0]);
    EXPECT_EQ(names(), QStringLiteral("a4 b b3 b1"));
    // A parent's delete takes its selected children along.
    tree.DeleteNode(b);
    EXPECT_EQ(names(), QStringLiteral("a4"));
    EXPECT_EQ(tree.SelectedCount(), 1);

    // A selected node outside the tree is not listed until it joins it.
    TTreeNode* loose = tree.CreateDetached();
    loose->SetText(QStringLiteral("loose"));
    loose->SetSelected(true);
    EXPECT_EQ(names(), QStringLiteral("a4"));
    EXPECT_EQ(tree.SelectedCount(), 1);
    tree.MoveTo(loose, a, 1);
    EXPECT_EQ(names(), QStringLiteral("a4 loose"));

    // Siblings alone sort by their places, also after a reorder.
    as[1]->SetSelected(true);
    tree.ReorderChildren(a, {as[1], loose, as[4], as[2], as[3]});
    EXPECT_EQ(names(), QStringLiteral("a1 loose a4"));

    tree.ClearSelection();
    EXPECT_EQ(names(), QString());
    EXPECT_EQ(tree.SelectedCount(), 0);
    EXPECT_FALSE(as[4]->Selected());
    // Cleared flags stay cleared: a node selected again is listed once.
    as[4]->SetSelected(true);
    as[4]->SetSelected(true);
    EXPECT_EQ(names(), QStringLiteral("a4"));
    tree.Clear();
    EXPECT_EQ(tree.SelectedCount(), 0);
}
