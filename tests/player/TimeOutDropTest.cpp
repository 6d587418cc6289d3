// An answer item (or a word for the typed response) carried in a drag while
// the time runs out: the box that says so opens within the drag, the
// candidate lets go over the tree's node, the list or the response, under
// the box, then answers OK. What is stored, scored and shown is the answer
// given in time.

#include "PlayerTestSupport.h"

#include "player/ExamFormUnit.h"
#include "services/base/MessageBoxes.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "platform/widgets/richtext/RichView.h"
#include "views/controls/PlayerMessageBox.h"
#include "views/controls/RectButtons.h"

#include <QApplication>
#include <QLineEdit>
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
    // The end of ARect (in AView) away from the window's middle, where the
    // box that opens there leaves it in sight.
    QPoint EndAwayFromTheMiddle(QWidget* AView, const QRect& ARect) const {
        const QPoint ends[] = {QPoint(ARect.left() + 3, ARect.center().y()), QPoint(ARect.right() - 3, ARect.center().y())};
        const int middle = FForm->geometry().center().x();
        return std::abs(AView->mapToGlobal(ends[0]).x() - middle) > std::abs(AView->mapToGlobal(ends[1]).x() - middle)
                   ? ends[0]
                   : ends[1];
    }
    // What the view shows of the answer: the items under the tree's node
    // (the list's items), or the response typed.
    static QStringList ShownAnswer(TViewFrame* AFrame) {
        if (auto* trees = dynamic_cast<TCreateATreeViewFrame*>(AFrame)) {
            TTreeViewEx* target = trees->TreeFrame()->TargetTree();
            TTreeNode* node = FindNode(*target, QStringLiteral("Animals"));
            return ChildCaptions(*target, node);
        }
        if (auto* blank = dynamic_cast<TFillInTheBlankViewFrame*>(AFrame))
            return {blank->UserResponseEdit()->text()};
        return {QStringLiteral("no answer view")};
    }

    // Where the carried item (or word) is pressed, and where it is held.
    QPointer<QWidget> FSource;
    QPoint FStart;
    QPointer<QWidget> FTarget;
    QPoint FOver;
};

TEST_P(TimeOutDrop, ADropUnderTheBoxChangesNoAnswer) {
    const TDropCase& c = GetParam();
    if (!OnDragPlatform())
        return c.Desk == TDesk::Desktop ? RunInDesktopChild() : RunInDragChild();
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

    if (auto* frame = dynamic_cast<TCreateATreeViewFrame*>(FForm->VisibleFrame())) {
        const bool tree = c.Type == qtCreateATree;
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
        ASSERT_EQ(ShownAnswer(frame), QStringList{tree ? QStringLiteral("Dog") : QStringLiteral("one")});
        // The next item carried over the node (or the item placed).
        TTreeNode* carried = FindNode(*source, tree ? QStringLiteral("Cat") : QStringLiteral("two"));
        TTreeNode* over = FindNode(*target, tree ? QStringLiteral("Animals") : QStringLiteral("one"));
        ASSERT_NE(carried, nullptr);
        ASSERT_NE(over, nullptr);
        FSource = source->viewport();
        FStart = NodeCentre(*source, carried);
        FTarget = target->viewport();
        FOver = EndAwayFromTheMiddle(FTarget, target->visualRect(target->NodeModel()->IndexOf(over)));
    } else if (auto* blank = dynamic_cast<TFillInTheBlankViewFrame*>(FForm->VisibleFrame())) {
        // In time: a start typed; then a word of the question, selected,
        // carried on to the response.
        QLineEdit* response = blank->UserResponseEdit();
        ClickAt(response, response->rect().center());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Par"));
        ASSERT_EQ(ShownAnswer(blank), QStringList{QStringLiteral("Par")});
        TRichView* question = blank->QuestionRichView();
        ASSERT_FALSE(FirstLongWord(question, FStart).isEmpty()) << question->toPlainText().toStdString();
        DoubleClickAt(question->viewport(), FStart);
        ASSERT_TRUE(question->textCursor().hasSelection());
        FSource = question->viewport();
        FTarget = response;
        FOver = EndAwayFromTheMiddle(response, response->rect());
    } else {
        FAIL() << "no view of the kind";
    }
    for (int i = 0; i < 59; ++i)
        FForm->TimerTick();
    const QStringList inTimeShown = ShownAnswer(FForm->VisibleFrame());
    const int inTimeScore = FForm->VisibleFrame()->UserScore();
    QPointer<QWidget> window = FForm.get();
    QPointer<QWidget> sourceView = FSource;
    QPointer<QWidget> targetView = FTarget;
    const QPoint start = FStart;
    const QPoint over = FOver;

    const TRealPlayerBoxes boxes;
    QPointer<QWidget> box;
    bool released = false;
    bool inSight = false;
    QStringList shownUnderBox;
    // The answer as the time ran out: the press on the carried item may
    // have moved the focus, in time.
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
            shownUnderBox = ShownAnswer(FForm->VisibleFrame());
            ClickBoxButton(ADialog, QStringLiteral("OkButton"));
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
    ASSERT_TRUE(inSight) << "the box hides where the drop was held";
    TStrayDragEnder ender(FForm.get(), QThread::currentThread()->loopLevel());
    QTest::qWait(300);
    EXPECT_EQ(ender.Ended(), 0) << "the drag ran on after the release";

    EXPECT_EQ(shownUnderBox, inTimeShown) << "the view under the box";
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
    EXPECT_EQ(ShownAnswer(FForm->VisibleFrame()), inTimeShown) << "the review";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TimeOutDrop,
    ::testing::Values(TDropCase{"tree", qtCreateATree, TDesk::Minimal}, TDropCase{"list", qtBuildListAndReorder, TDesk::Minimal},
                      TDropCase{"response", qtFillInTheBlank, TDesk::Minimal},
                      TDropCase{"tree_on_x", qtCreateATree, TDesk::Desktop},
                      TDropCase{"list_on_x", qtBuildListAndReorder, TDesk::Desktop},
                      TDropCase{"response_on_x", qtFillInTheBlank, TDesk::Desktop}),
    [](const ::testing::TestParamInfo<TDropCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace time_out_drop_test
}  // namespace zel::test
