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
#include "platform/Texts.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ReviewListView.h"
#include "views/controls/ZELEdits.h"
#include "views/controls/ZELQuestionPanel.h"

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

namespace {

// Whether the cell text fits the column as the list draws it (3 pixels
// each side, an ellipsis otherwise).
bool ShownWhole(const TReviewListView& AList, int ACol, const QString& AText) {
    const QFontMetrics metrics(AList.font());
    return metrics.elidedText(AText, Qt::ElideRight, std::max(0, AList.ColWidths(ACol) - 6)) == AText;
}

}  // namespace

// An exam of a thousand questions: the candidate types the last number into
// the question field and presses Enter. The list's number column shows every
// number whole, as the field does; there, with Next disabled, Alt+N types
// nothing into the field.
TEST_F(ExamWindowTest, FourDigitNumbersShowWholeAndADisabledHotKeyTypesNothing) {
    TWindowExamPlan plan;
    plan.Questions.assign(1000, TWindowQuestion{0, 5, -1});
    ASSERT_TRUE(Start(WindowExamFile(plan)));
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    TMyEdit* field = FForm->findChild<TZELQuestionPanel*>()->NumberField();
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("1000"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::qWait(50);
    ASSERT_EQ(FForm->Core().CurrentQuestionIndex, 999);
    EXPECT_FALSE(FForm->Action(QStringLiteral("acNextItem"))->isEnabled());

    TReviewListView* list = FForm->ReviewListView();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->ItemCount(), 1000);
    for (const int row : {0, 98, 998, 999})
        EXPECT_TRUE(ShownWhole(*list, 0, list->GetZELListItem(row)->Caption)) << row;
    EXPECT_LE(QFontMetrics(list->HeaderFont()).horizontalAdvance(list->CaptionList().value(0)), list->ColWidths(0));

    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());
    const QString before = field->text();
    QTest::keyClick(field, Qt::Key_N, Qt::AltModifier);
    QTest::qWait(20);
    QTest::keyClick(field, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(field->text(), before);
    EXPECT_EQ(FForm->Core().CurrentQuestionIndex, 999);
}

// A custom language of long words: the number column's caption shows whole,
// and the Show Answer check keeps its caption clear of its box and inside
// its face.
TEST_F(ExamWindowTest, ALongLanguageKeepsTheNumberCaptionAndTheCheckCaptionWhole) {
    SetTextProvider([](const QString& AKey) {
        if (AKey == QStringLiteral("ReviewListView"))
            return QStringLiteral("Fragennummer|Antwort|Markiert|Ergebnis");
        if (AKey == QStringLiteral("acShowAnswer"))
            return QStringLiteral("Richtige Antwort jetzt anzeigen");
        const QString text = English(AKey.toLatin1().constData());
        return text.isEmpty() ? AKey : text;
    });
    // The window is made in the language the program runs in.
    FForm = MakeForm();
    FForm->resize(1150, 675);
    FOptions->EnableShowAnswerButton = true;
    ASSERT_TRUE(Start(ChoiceExamFile({5, 5, 5})));
    QCoreApplication::processEvents();
    TReviewListView* list = FForm->ReviewListView();
    ASSERT_EQ(list->CaptionList().value(0), QStringLiteral("Fragennummer"));
    EXPECT_LE(QFontMetrics(list->HeaderFont()).horizontalAdvance(list->CaptionList().value(0)), list->ColWidths(0));
    int total = 0;
    for (int col = 0; col < list->ColCount(); ++col)
        total += list->ColWidths(col);
    EXPECT_LE(total, list->width());

    auto* check = FForm->findChild<TCheckButton*>(QStringLiteral("ShowAnswerCheckButton"));
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->isVisible());
    const QImage face = check->grab().toImage();
    // The caption is white on the face; the unchecked box, 13 wide from x
    // 10, is white inside; the face's last column is left to the ground.
    int first = face.width(), last = -1;
    for (int y = face.height() / 4; y < face.height() * 3 / 4; ++y)
        for (int x = 24; x < face.width() - 1; ++x) {
            const QColor c = face.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    ASSERT_GE(last, 0) << "no caption drawn";
    EXPECT_GE(first, 23 + 4) << "the caption touches its box";
    EXPECT_LE(last, face.width() - 4) << "the caption runs off the face";
}
