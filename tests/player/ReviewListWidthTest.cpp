#include "PlayerTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "services/TreeViewEx.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/DropAndConnectEngine.h"
#include "views/DropAndConnectViewFrameUnit.h"
#include "views/controls/ReviewListView.h"

using namespace zel;
using namespace zel::test;

namespace {

// What the review list cuts: answers drawn with an ellipsis, header
// captions wider than their columns, columns past the list's edge.
QStringList CutInReviewList(const TReviewListView& AList) {
    QStringList cut;
    const QFontMetrics rows(AList.font());
    const QFontMetrics header(AList.HeaderFont());
    int total = 0;
    for (int col = 0; col < AList.ColCount(); ++col) {
        total += AList.ColWidths(col);
        const QString caption = AList.CaptionList().value(col);
        if (header.horizontalAdvance(caption) > AList.ColWidths(col))
            cut << QStringLiteral("header ") + caption;
    }
    if (total > AList.width())
        cut << QStringLiteral("columns %1 past a list of %2").arg(total).arg(AList.width());
    for (int i = 0; i < AList.ItemCount(); ++i) {
        const QString answer = AList.GetZELListItem(i)->SubItems.value(0);
        if (rows.elidedText(answer, Qt::ElideRight, std::max(0, AList.ColWidths(1) - 6)) != answer)
            cut << answer;
    }
    return cut;
}

TTreeNode* FirstNode(TCustomTreeViewEx* ATree, const std::function<bool(TTreeNode*)>& AWanted) {
    for (TTreeNode* node = ATree->Nodes().GetFirst(); node; node = ATree->Nodes().GetNext(node))
        if (AWanted(node))
            return node;
    return nullptr;
}

void ClickAt(TCustomTreeViewEx* ATree, TTreeNode* ANode) {
    ASSERT_NE(ANode, nullptr);
    QTest::mouseClick(ATree->viewport(), Qt::LeftButton, {},
                      ATree->visualRect(ATree->NodeModel()->IndexOf(ANode)).center());
}

}  // namespace

// A tree, a list and a connection answered: the kind names they show in the
// review list are whole while the exam runs and after it ends, when the
// result column joins the list; no header is cut either.
TEST_F(ExamWindowTest, TheReviewListShowsTheKindNamesWhole) {
    TWindowExamPlan plan;
    plan.Questions = {{4, 5, -1}, {5, 5, -1}, {7, 5, -1}, {0, 5, -1}};
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    TReviewListView* list = FForm->ReviewListView();
    ASSERT_TRUE(list->isVisible());

    auto* tree = dynamic_cast<TCreateATreeViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(tree, nullptr);
    TCreateATreeAnswerFrame* treeFrame = tree->TreeFrame();
    ClickAt(treeFrame->TargetTree(), FirstNode(treeFrame->TargetTree(), [](TTreeNode* ANode) {
                return TCustomTreeViewEx::GetNodeRecord(ANode)->CanAcceptNode;
            }));
    ClickAt(treeFrame->SourceTree(), treeFrame->SourceTree()->Nodes().GetFirst());
    QTest::mouseClick(treeFrame->MoveButton(), Qt::LeftButton);
    FForm->NextItem();

    auto* listView = dynamic_cast<TCreateATreeViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(listView, nullptr);
    TCreateATreeAnswerFrame* listFrame = listView->TreeFrame();
    ClickAt(listFrame->SourceTree(), listFrame->SourceTree()->Nodes().GetFirst());
    QTest::mouseClick(listFrame->MoveButton(), Qt::LeftButton);
    FForm->NextItem();

    auto* connect = dynamic_cast<TDropAndConnectViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(connect, nullptr);
    QTest::mouseClick(connect->Engine()->GetBox(0), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(connect->Engine()->GetBox(1), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 5));
    connect->Engine()->ConnectorSelected(0);
    FForm->NextItem();
    QCoreApplication::processEvents();

    const QStringList kinds{English("CREATE_A_TREE"), English("BUILD_LIST_AND_REORDER"), English("DROP_AND_CONNECT")};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(list->GetZELListItem(i)->SubItems.value(0), kinds[i]);
    EXPECT_EQ(CutInReviewList(*list), QStringList()) << "while the exam runs";

    ViewBoxes().Answers = {IDYES};
    FForm->End();
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    // Review > Review All, as the candidate looks at the results.
    FForm->Action(QStringLiteral("acReviewAll"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->ColCount(), 4);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(list->GetZELListItem(i)->SubItems.value(0), kinds[i]);
    EXPECT_EQ(CutInReviewList(*list), QStringList()) << "after the end";
    // The view beside the list starts where the list's panel ends.
    EXPECT_LE(FForm->ReviewPanel()->geometry().right(), FForm->width() / 3);
}

// Review All after the end brings the first question back beside the list,
// also when its view is the one the score report covered at the end (the
// exam ended on a question of the same kind).
TEST_F(ExamWindowTest, ReviewAfterTheEndShowsTheQuestionInTheViewTheReportCovered) {
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5})));
    QCoreApplication::processEvents();
    ViewBoxes().Answers = {IDYES};
    FForm->End();
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    FForm->Action(QStringLiteral("acReviewAll"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(FForm->ViewState(), vsQuestion);
    EXPECT_TRUE(FForm->ReviewListView()->isVisible());
    TViewFrame* frame = FForm->VisibleFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_GT(frame->width(), 100);
    EXPECT_GT(frame->height(), 100);
    EXPECT_GE(frame->mapTo(FForm.get(), QPoint(0, 0)).x(), FForm->ReviewPanel()->geometry().right());
}
