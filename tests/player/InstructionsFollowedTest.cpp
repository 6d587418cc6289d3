/*
 * GUI tests that check each of three question kinds against its English instruction text, then
 * carry out those instructions with simulated clicks. They confirm the text names the on-screen
 * buttons and sides. Anonymous helpers find tree nodes by caption, click them, read top-level
 * captions, strip mnemonic markers and compare horizontal positions. Each test first calls
 * StartKind, so the exam window is active before any input is sent.
 */
#include "PlayerTestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "services/TreeViewEx.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/DropAndConnectEngine.h"
#include "views/DropAndConnectViewFrameUnit.h"
#include "views/ZELDragObject.h"
#include "services/FlatPanels.h"

using namespace zel;
using namespace zel::test;

namespace {

// Walks every node in GetFirst/GetNext order and returns the first whose caption matches exactly,
// so a duplicate caption yields the earlier node; returns nullptr when none matches.
TTreeNode* Find(TCustomTreeViewEx* ATree, const QString& ACaption) {
    for (TTreeNode* node = ATree->Nodes().GetFirst(); node; node = ATree->Nodes().GetNext(node))
        if (TCustomTreeViewEx::GetNodeRecord(node)->Caption == ACaption)
            return node;
    return nullptr;
}

void ClickNode(TCustomTreeViewEx* ATree, const QString& ACaption, Qt::KeyboardModifiers AModifiers = {}) {
    TTreeNode* node = Find(ATree, ACaption);
    // Inside a void helper the fatal assertion returns only from this helper; the test is still
    // marked failed, but its following steps go on running.
    ASSERT_NE(node, nullptr) << ACaption.toStdString();
    // Item views take mouse input on their viewport, so the click lands there, at the centre of
    // the node's visual rectangle.
    QTest::mouseClick(ATree->viewport(), Qt::LeftButton, AModifiers,
                      ATree->visualRect(ATree->NodeModel()->IndexOf(node)).center());
    // Lets the selection change settle before the caller presses a button that acts on it.
    QCoreApplication::processEvents();
}

// Lists only top-level nodes, in display order; children are ignored, which suits the flat list of
// Build List and Reorder.
QStringList TopCaptions(TCustomTreeViewEx* ATree) {
    QStringList captions;
    for (int i = 0; i < ATree->Nodes().TopCount(); ++i)
        captions << TCustomTreeViewEx::GetNodeRecord(ATree->Nodes().Top(i))->Caption;
    return captions;
}

// Drops every '&' so a caption such as "&Move" compares with the text the user actually sees.
QString Shown(const QString& ACaption) { return QString(ACaption).remove(QLatin1Char('&')); }

// Global coordinates let widgets with different parents be compared left to right.
int GlobalLeft(const QWidget* AWidget) { return AWidget->mapToGlobal(QPoint(0, 0)).x(); }

}  // namespace

class InstructionsFollowed : public ExamWindowTest {
protected:
    // The exam of one question of the kind, started with the window active.
    void StartKind(quint8 AType) {
        TWindowExamPlan plan;
        plan.Questions = {{AType, 5, -1}};
        ASSERT_TRUE(Start(WindowExamFile(plan)));
        // Clicks and key presses from QTest reach the window reliably only once it is active,
        // hence the wait below.
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    }
};

// Create a Tree as its instructions say: the tree is on the left, the
// choices on the right; a node, a choice and "<< Move" put the choice under
// the node, and "Remove >>" takes it out again.
TEST_F(InstructionsFollowed, CreateATree) {
    StartKind(4);
    // A null cast means the visible frame is not the kind this test expects.
    auto* view = dynamic_cast<TCreateATreeViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(view, nullptr);
    TCreateATreeAnswerFrame* frame = view->TreeFrame();
    const QString text = English("CREATE_TREE_INSTRUCTION_HTML");
    EXPECT_TRUE(text.contains(QStringLiteral("tree on the left from the choices on the right")));
    // "Left" and "right" in the text are checked against where the trees really sit.
    EXPECT_LT(GlobalLeft(frame->TargetTree()), GlobalLeft(frame->SourceTree()));
    EXPECT_TRUE(text.contains(QStringLiteral("<b>") + Shown(frame->MoveButton()->text()) + QStringLiteral("</b>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<b>") + Shown(frame->RemoveButton()->text()) + QStringLiteral("</b>")));

    // The target node is selected first, so Move has a parent to put the chosen choice under.
    ClickNode(frame->TargetTree(), QStringLiteral("Animals"));
    ClickNode(frame->SourceTree(), QStringLiteral("Cat"));
    QTest::mouseClick(frame->MoveButton(), Qt::LeftButton);
    TTreeNode* placed = Find(frame->TargetTree(), QStringLiteral("Cat"));
    ASSERT_NE(placed, nullptr) << "the choice is in the tree";
    ASSERT_NE(placed->Parent(), nullptr);
    EXPECT_EQ(TCustomTreeViewEx::GetNodeRecord(placed->Parent())->Caption, QStringLiteral("Animals"));
    EXPECT_FALSE(view->ReviewString().isEmpty());

    ClickNode(frame->TargetTree(), QStringLiteral("Cat"));
    QTest::mouseClick(frame->RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(Find(frame->TargetTree(), QStringLiteral("Cat")), nullptr);
    // Remove sends the choice back to the source tree rather than discarding it.
    EXPECT_NE(Find(frame->SourceTree(), QStringLiteral("Cat")), nullptr);
}

// Build List and Reorder as its instructions say: the list is on the left,
// the choices on the right; a choice and "<< Move" put it after the item
// selected in the list, the arrows move an item, "Remove >>" takes it out.
TEST_F(InstructionsFollowed, BuildListAndReorder) {
    StartKind(5);
    auto* view = dynamic_cast<TCreateATreeViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(view, nullptr);
    TCreateATreeAnswerFrame* frame = view->TreeFrame();
    const QString text = English("BUILD_LIST_AND_REORDER_INSTRUCTION_HTML");
    EXPECT_TRUE(text.contains(QStringLiteral("list on the left from the choices on the right")));
    EXPECT_LT(GlobalLeft(frame->TargetTree()), GlobalLeft(frame->SourceTree()));
    EXPECT_TRUE(text.contains(QStringLiteral("<b>") + Shown(frame->MoveButton()->text()) + QStringLiteral("</b>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<b>") + Shown(frame->RemoveButton()->text()) + QStringLiteral("</b>")));
    EXPECT_TRUE(frame->UpButton()->isVisible());

    // With the list empty, "two" becomes its only item. "one" then goes after the item selected in
    // the list, giving two, one.
    ClickNode(frame->SourceTree(), QStringLiteral("two"));
    QTest::mouseClick(frame->MoveButton(), Qt::LeftButton);
    ClickNode(frame->SourceTree(), QStringLiteral("one"));
    QTest::mouseClick(frame->MoveButton(), Qt::LeftButton);
    EXPECT_EQ(TopCaptions(frame->TargetTree()), (QStringList{QStringLiteral("two"), QStringLiteral("one")}))
        << "after the item selected in the list";
    ClickNode(frame->TargetTree(), QStringLiteral("one"));
    // "one" is selected, so Up swaps it above "two", giving one, two.
    QTest::mouseClick(frame->UpButton(), Qt::LeftButton);
    EXPECT_EQ(TopCaptions(frame->TargetTree()), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_FALSE(view->ReviewString().isEmpty());

    ClickNode(frame->TargetTree(), QStringLiteral("two"));
    QTest::mouseClick(frame->RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(TopCaptions(frame->TargetTree()), QStringList{QStringLiteral("one")});
}

// Drop and Connect as its instructions say: the first object clicked, the
// second Shift+clicked, a connector clicked in the connector list make the
// connection; its name clicked and Delete remove it.
TEST_F(InstructionsFollowed, DropAndConnect) {
    StartKind(7);
    auto* view = dynamic_cast<TDropAndConnectViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(view, nullptr);
    TDropAndConnectEngine* engine = view->Engine();
    // A connection needs two distinct boxes.
    ASSERT_GE(engine->BoxCount(), 2);
    const QString text = English("DROP_AND_CONNECT_INSTRUCTION_HTML");
    EXPECT_TRUE(text.contains(QStringLiteral("Hold down Shift and click the second object")));
    EXPECT_TRUE(text.contains(QStringLiteral("<b>") + English("mnuRelationshipDelete").remove(QLatin1Char('&')) +
                              QStringLiteral("</b>")));
    // Nothing is answered yet, so there is nothing to review.
    EXPECT_TRUE(view->ReviewString().isEmpty());

    // The point (5, 5) lies inside the box, near its top-left corner.
    QTest::mouseClick(engine->GetBox(0), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(engine->GetBox(1), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    TTreeViewEx* connectors = engine->ConnectForm()->ConnectionsTree();
    // The connector list must be showing after the Shift+click, or clicking a connector would find
    // nothing.
    ASSERT_TRUE(connectors->isVisible());
    ClickNode(connectors, QStringLiteral("calls"));
    ASSERT_EQ(engine->RelationshipCount(), 1);
    EXPECT_FALSE(view->ReviewString().isEmpty());
    EXPECT_EQ(view->UserScore(), 5);

    QLabel* name = engine->GetRelationship(0)->CaptionLabel();
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(3, 3));
    // Delete goes to whichever widget took the focus when the name was clicked.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(engine->RelationshipCount(), 0);
}
