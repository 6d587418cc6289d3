// An answer item carried in a drag while the time runs out: the box that
// says so opens within the drag, the candidate lets go over the tree's node
// or the list under the box, then answers OK. What is stored, scored and
// shown is the answer given in time.

#include "PlayerTestSupport.h"

#include "player/ExamFormUnit.h"
#include "services/base/MessageBoxes.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/controls/PlayerMessageBox.h"
#include "views/controls/RectButtons.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace zel::test {
namespace time_out_drop_test {

enum class TDesk { Minimal, Desktop };

struct TDropCase {
    const char* Name;
    quint8 Type;
    // The minimal platform's drag loop, or an X server's.
    TDesk Desk;
};

void PrintTo(const TDropCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class TimeOutDrop : public ExamWindowTest, public ::testing::WithParamInterface<TDropCase> {
protected:
    // A click on a node, then a pause longer than a double click's.
    static void ClickNode(TCustomTreeViewEx& ATree, const QString& ACaption) {
        TTreeNode* node = FindNode(ATree, ACaption);
        ASSERT_NE(node, nullptr) << ACaption.toStdString();
        ClickAt(ATree.viewport(), NodeCentre(ATree, node));
    }
};

TEST_P(TimeOutDrop, ADropUnderTheBoxChangesNoAnswer) {
    const TDropCase& c = GetParam();
    if (!OnDragPlatform())
        return c.Desk == TDesk::Desktop ? RunInDesktopChild() : RunInDragChild();
    const bool tree = c.Type == qtCreateATree;
    TZELExamLaunchOptions launch;
    launch.TimerOn = true;
    launch.TimeLimitMin = 1;
    TWindowExamPlan plan;
    plan.Questions = {{c.Type, 5}};
    ASSERT_TRUE(Start(WindowExamFile(plan), launch));
    // The clock moves on the test's ticks until the last second.
    FForm->Timer()->stop();
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    QTest::qWait(30);
    auto* frame = dynamic_cast<TCreateATreeViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(frame, nullptr);
    TTreeViewEx* target = frame->TreeFrame()->TargetTree();
    TTreeViewEx* source = frame->TreeFrame()->SourceTree();

    // In time: one item placed with the Move button.
    ASSERT_NO_FATAL_FAILURE(ClickNode(*source, tree ? QStringLiteral("Dog") : QStringLiteral("one")));
    if (tree) {
        ASSERT_NO_FATAL_FAILURE(ClickNode(*target, QStringLiteral("Animals")));
    }
    QPushButton* move = frame->TreeFrame()->MoveButton();
    QTest::mouseClick(move, Qt::LeftButton, {}, move->rect().center());
    QTest::qWait(30);
    const QString onTarget = tree ? QStringLiteral("Animals") : QString();
    auto placed = [&] {
        TTreeNode* node = onTarget.isEmpty() ? nullptr : FindNode(*target, onTarget);
        return ChildCaptions(*target, node);
    };
    const QStringList inTimePlaced = placed();
    ASSERT_EQ(inTimePlaced, QStringList{tree ? QStringLiteral("Dog") : QStringLiteral("one")});
    for (int i = 0; i < 59; ++i)
        FForm->TimerTick();
    const int inTimeScore = FForm->VisibleFrame()->UserScore();

    // The next item carried over the node (or the item placed) and held
    // there while the last second runs out.
    const QString carried = tree ? QStringLiteral("Cat") : QStringLiteral("two");
    TTreeNode* carriedNode = FindNode(*source, carried);
    TTreeNode* overNode = FindNode(*target, tree ? QStringLiteral("Animals") : QStringLiteral("one"));
    ASSERT_NE(carriedNode, nullptr);
    ASSERT_NE(overNode, nullptr);
    const QPoint start = NodeCentre(*source, carriedNode);
    // Held at the end of the node's row away from the window's middle,
    // where the box that opens there leaves it in sight.
    const QRect row = target->visualRect(target->NodeModel()->IndexOf(overNode));
    const QPoint rowEnds[] = {QPoint(row.left() + 3, row.center().y()), QPoint(row.right() - 3, row.center().y())};
    const int middle = FForm->geometry().center().x();
    const QPoint over = std::abs(target->viewport()->mapToGlobal(rowEnds[0]).x() - middle) >
                                std::abs(target->viewport()->mapToGlobal(rowEnds[1]).x() - middle)
                            ? rowEnds[0]
                            : rowEnds[1];
    QPointer<QWidget> sourceView = source->viewport();
    QPointer<QWidget> targetView = target->viewport();
    QPointer<QWidget> window = FForm.get();

    SetMessageBoxAnswerer({});
    InstallPlayerMessageBoxes();
    struct TPresenterReset {
        ~TPresenterReset() { SetMessageBoxPresenter({}); }
    } presenterReset;
    QPointer<QWidget> box;
    bool released = false;
    bool inSight = false;
    QStringList shownUnderBox;
    // The answer as the time ran out: the press on the carried item moved
    // the focus, in time.
    TMemoryStream atTimeOut;
    OnNextModal([&](QWidget* ADialog) {
        box = ADialog;
        if (TViewFrame* shown = FForm->VisibleFrame())
            shown->SaveState(&atTimeOut);
        const QPoint at = targetView ? targetView->mapToGlobal(over) : QPoint();
        inSight = !ADialog->frameGeometry().contains(at);
        // Let go where the pointer rests, under the box.
        QTimer::singleShot(250, ADialog, [&, at] {
            released = true;
            DragPointerAt(window, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::LeftButton);
        });
        // A moment later: what the view shows, then OK.
        QTimer::singleShot(600, ADialog, [&, ADialog] {
            shownUnderBox = placed();
            auto* ok = ADialog->findChild<TRectButton*>(QStringLiteral("OkButton"));
            if (ok && ok->isVisible())
                ClickAt(ok, ok->rect().center());
            else
                ADD_FAILURE() << "no OK in the box";
        });
    });
    SendPointer(QEvent::MouseButtonPress, sourceView, start, Qt::LeftButton, Qt::LeftButton);
    SendPointer(QEvent::MouseMove, sourceView, start + QPoint(1, 0), Qt::LeftButton);
    QTimer::singleShot(50, FForm.get(), [this] { FForm->Timer()->start(); });
    QTimer::singleShot(150, FForm.get(), [&] {
        if (targetView)
            SendPointer(QEvent::MouseMove, targetView, over + QPoint(2, 0), Qt::LeftButton);
    });
    QTimer::singleShot(300, FForm.get(), [&] {
        if (targetView)
            SendPointer(QEvent::MouseMove, targetView, over, Qt::LeftButton);
    });
    // This move starts the drag; it returns once the drag is over.
    SendPointer(QEvent::MouseMove, sourceView, start + QPoint(0, 30), Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    while ((!box || box->isVisible()) && clock.elapsed() < 5000)
        QTest::qWait(20);
    ASSERT_TRUE(box.isNull() || !box->isVisible()) << "the box is still open";
    ASSERT_TRUE(released);
    ASSERT_TRUE(inSight) << "the box hides the whole row";
    TStrayDragEnder ender(FForm.get(), QThread::currentThread()->loopLevel());
    QTest::qWait(300);
    EXPECT_EQ(ender.Ended(), 0) << "the drag ran on after the release";

    EXPECT_EQ(shownUnderBox, inTimePlaced) << "the view under the box";
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    const TQuestionTableItem* item = FForm->Core().QuestionTable().GetQuestionTableUsingOrder(0);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->State, nullptr);
    EXPECT_EQ(item->State->Bytes(), atTimeOut.Bytes()) << "the stored answer";
    EXPECT_EQ(item->UserScore, inTimeScore);
    TZELHistoryItem* record = FForm->Core().HistoryItem;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->CandidateScore, int(std::lround(inTimeScore * 1000.0 / 5)));

    // The review of the finished session shows the answer given in time.
    FForm->ViewAnswersOfFinished();
    auto* shown = dynamic_cast<TCreateATreeViewFrame*>(FForm->VisibleFrame());
    ASSERT_NE(shown, nullptr);
    TTreeViewEx* reviewed = shown->TreeFrame()->TargetTree();
    EXPECT_EQ(ChildCaptions(*reviewed, onTarget.isEmpty() ? nullptr : FindNode(*reviewed, onTarget)), inTimePlaced);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TimeOutDrop,
    ::testing::Values(TDropCase{"tree", qtCreateATree, TDesk::Minimal}, TDropCase{"list", qtBuildListAndReorder, TDesk::Minimal},
                      TDropCase{"tree_on_x", qtCreateATree, TDesk::Desktop},
                      TDropCase{"list_on_x", qtBuildListAndReorder, TDesk::Desktop}),
    [](const ::testing::TestParamInfo<TDropCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace time_out_drop_test
}  // namespace zel::test
