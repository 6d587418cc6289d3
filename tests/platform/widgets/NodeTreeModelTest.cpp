/*
 * Checks that a model over a node tree stays in step with it while nodes are added, renamed,
 * moved, attached, deleted and cleared. QAbstractItemModelTester watches every signal, and
 * TopTexts reads rows back through the model to compare them with the expected tree order.
 */
#include "support/ZelTest.h"

#include "platform/widgets/NodeTreeModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace zel;

namespace {

// Lists the column-0 display texts of AParent's rows, the top level by default, as the model
// reports them.
QStringList TopTexts(const TNodeTreeModel& AModel, const QModelIndex& AParent = QModelIndex()) {
    QStringList result;
    for (int i = 0; i < AModel.rowCount(AParent); ++i)
        result << AModel.data(AModel.index(i, 0, AParent)).toString();
    return result;
}

}  // namespace

// The model tester checks every signal against the model's answers, so each
// change of the tree below also proves the model stays consistent.
TEST(NodeTreeModel, FollowsEveryChangeOfTheTree) {
    TNodeTree tree;
    TNodeTreeModel model(&tree);
    // Fatal mode ends the test at the first signal that disagrees with the model's answers.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    TTreeNode* a = tree.AddChild(nullptr);
    a->SetText(QStringLiteral("a"));
    TTreeNode* b = tree.AddChild(nullptr);
    b->SetText(QStringLiteral("b"));
    TTreeNode* c = tree.AddChild(nullptr);
    c->SetText(QStringLiteral("c"));
    TTreeNode* a1 = tree.AddChild(a);
    a1->SetText(QStringLiteral("a1"));
    EXPECT_EQ(TopTexts(model), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(TopTexts(model, model.IndexOf(a)), (QStringList{"a1"}));
    EXPECT_EQ(model.NodeOf(model.index(0, 0, model.IndexOf(a))), a1);
    EXPECT_EQ(model.parent(model.IndexOf(a1)), model.IndexOf(a));

    // The spy starts after the nodes were named, so only the rename of b is counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    b->SetText(QStringLiteral("B"));
    EXPECT_EQ(changed.count(), 1);

    // Moves down and up within a parent, into another parent, to the top.
    tree.MoveTo(a, nullptr, 2);
    // MoveTo's index is the node's final row: a goes from row 0 of a, B, c to row 2.
    EXPECT_EQ(TopTexts(model), (QStringList{"B", "c", "a"}));
    tree.MoveTo(a, nullptr, 0);
    EXPECT_EQ(TopTexts(model), (QStringList{"a", "B", "c"}));
    tree.MoveTo(c, a1);
    EXPECT_EQ(TopTexts(model, model.IndexOf(a1)), (QStringList{"c"}));
    tree.MoveTo(c, nullptr, 1);
    EXPECT_EQ(TopTexts(model), (QStringList{"a", "c", "B"}));
    EXPECT_FALSE(tree.MoveTo(a, a1)) << "a node cannot go below itself";

    // A detached node joins and leaves.
    TTreeNode* loose = tree.CreateDetached();
    loose->SetText(QStringLiteral("loose"));
    // A detached node has no row until MoveTo attaches it under b.
    EXPECT_FALSE(model.IndexOf(loose).isValid());
    tree.MoveTo(loose, b);
    EXPECT_EQ(TopTexts(model, model.IndexOf(b)), (QStringList{"loose"}));

    tree.DeleteNode(a);
    EXPECT_EQ(TopTexts(model), (QStringList{"c", "B"}));
    tree.Clear();
    EXPECT_EQ(model.rowCount(), 0);

    // Hooks decide the texts shown.
    TTreeNode* d = tree.AddChild(nullptr);
    // The hook's text replaces the node's own, and d has none set.
    model.OnGetText = [](TTreeNode*) { return QStringLiteral("shown"); };
    EXPECT_EQ(model.data(model.IndexOf(d)).toString(), QStringLiteral("shown"));
    model.SetTree(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}
