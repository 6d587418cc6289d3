// An answer item (or a word for the typed response) carried in a drag while
// the time runs out: the box that says so opens within the drag, the
// candidate lets go over the tree's node, the list or the response, under
// the box, then answers OK. What is stored, scored and shown is the answer
// given in time. The picture's objects and the drop-and-connect boxes are
// carried with the mouse held rather than in a drag: the same holds for them.

#include "PlayerTestSupport.h"

#include "player/ExamFormUnit.h"
#include "services/base/ImageLayers.h"
#include "services/base/MessageBoxes.h"
#include "support/LoadProofTime.h"
#include "support/TextDrags.h"
#include "support/WheelTurns.h"
#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/DropAndConnectViewFrameUnit.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/SelectAndPlaceViewFrameUnit.h"
#include "services/FlatPanels.h"
#include "platform/widgets/richtext/RichView.h"
#include "views/controls/PlayerMessageBox.h"
#include "views/controls/SuperScrollBar.h"
#include "views/controls/RectButtons.h"

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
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
    // The question alone in a testlet of a case-study exam.
    bool CaseStudy = false;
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
        // The object each place holds (-1: none).
        if (auto* places = dynamic_cast<TSelectAndPlaceViewFrame*>(AFrame)) {
            QStringList held;
            for (int k = 0; k < places->PlaceCount(); ++k) {
                const TObjectPlace* object = places->GetObjectPlace(k)->HaveObject;
                held << QString::number(object ? object->Index : -1);
            }
            return held;
        }
        // Where the boxes stand, and the relationships drawn.
        if (auto* connect = dynamic_cast<TDropAndConnectViewFrame*>(AFrame)) {
            QStringList drawn;
            const TDropAndConnectEngine* engine = connect->Engine();
            for (int i = 0; i < engine->BoxCount(); ++i) {
                const TBoxControl* box = engine->GetBox(i);
                drawn << QStringLiteral("%1 at %2,%3").arg(box->BoxCaption()).arg(box->x()).arg(box->y());
            }
            for (int i = 0; i < engine->RelationshipCount(); ++i) {
                const TRelationship* line = engine->GetRelationship(i);
                drawn << QStringLiteral("%1 %2 %3").arg(line->Box1()->BoxCaption(), line->Connector()->Caption(),
                                                        line->Box2()->BoxCaption());
            }
            return drawn;
        }
        return {QStringLiteral("no answer view")};
    }

    // Whether an item is carried now: the picture's object or the box held
    // over the area, or a drag under way.
    bool Carrying() const {
        TViewFrame* frame = FForm->VisibleFrame();
        if (auto* places = dynamic_cast<TSelectAndPlaceViewFrame*>(frame))
            return places->IsDragging();
        if (auto* connect = dynamic_cast<TDropAndConnectViewFrame*>(frame))
            return connect->Engine()->IsDragging() && connect->Engine()->AllowDrop();
        return FForm->findChild<QDrag*>() != nullptr;
    }

    // The exam of the case's question alone, on a timer of one minute whose
    // clock moves on the test's ticks.
    void StartTimed(const TDropCase& ACase) {
        TZELExamLaunchOptions launch;
        launch.TimerOn = true;
        launch.TimeLimitMin = 1;
        TWindowExamPlan plan;
        // A picture as wide as the view: its places lie beside the box, not
        // under it.
        plan.Questions = {{ACase.Type, 5, -1, {}, 0, 0, 900}};
        TCaseStudySetPlan testlet{true, QStringLiteral("Contoso")};
        testlet.Type = ACase.Type;
        ASSERT_TRUE(Start(ACase.CaseStudy ? CaseStudyWindowFile({{testlet}}) : WindowExamFile(plan), launch));
        ASSERT_EQ(FForm->ViewState(), ACase.CaseStudy ? vsCaseStudyQuestion : vsQuestion);
        FForm->Timer()->stop();
        FForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
        QTest::qWait(30);
    }

    // The carry of the views that carry with the button held: the picture's
    // second object over the place beside it, or box C across the area.
    void AimHeldCarry() {
        if (auto* places = dynamic_cast<TSelectAndPlaceViewFrame*>(FForm->VisibleFrame())) {
            FSource = places->PictureView();
            FStart = places->PictureView()->BitmapToControl(QPointF(40.25, 10.25)).toPoint();
            FTarget = FSource;
            FOver = places->PictureView()->BitmapToControl(QPointF(40.25, 60.25)).toPoint();
        } else if (auto* connect = dynamic_cast<TDropAndConnectViewFrame*>(FForm->VisibleFrame())) {
            FSource = connect->Engine()->GetBox(2);
            FStart = QPoint(10, 10);
            FTarget = connect->DragArea()->viewport();
            const int bottom = FTarget->height() - 30;
            FOver = EndAwayFromTheMiddle(FTarget, QRect(0, bottom, FTarget->width(), 10));
        }
    }

    // Presses the item at FStart, carries it over FOver while the clock runs
    // out, lets go there under the time-up box a moment after it opened, and
    // answers OK. AAtLastMove runs at the last move before the time ran out,
    // AAtBox as the box opens, AUnderBox after the release.
    void CarryThroughTheTimeOut(const std::function<void()>& AAtLastMove, const std::function<void()>& AAtBox,
                                const std::function<void()>& AUnderBox) {
        while (FForm->Core().TimeLimitSec - FForm->Core().ElapsedTimeSec > 1)
            FForm->TimerTick();
        QPointer<QWidget> window = FForm.get();
        QPointer<QWidget> sourceView = FSource;
        QPointer<QWidget> targetView = FTarget;
        const QPoint start = FStart;
        const QPoint over = FOver;

        const TRealPlayerBoxes boxes;
        QPointer<QWidget> box;
        bool released = false;
        bool inSight = false;
        bool carried = false;
        OnNextModal([&](QWidget* ADialog) {
            box = ADialog;
            if (AAtBox)
                AAtBox();
            const QPoint at = targetView ? targetView->mapToGlobal(over) : QPoint();
            inSight = !ADialog->frameGeometry().contains(at);
            // Let go where the pointer rests, under the box.
            QTimer::singleShot(250, ADialog, [&, at] {
                released = true;
                DragPointerAt(window, QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::LeftButton);
            });
            // A moment later: what the view shows, then OK.
            QTimer::singleShot(600, ADialog, [&, ADialog] {
                if (AUnderBox)
                    AUnderBox();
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
            carried = Carrying();
            if (AAtLastMove)
                AAtLastMove();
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
        ASSERT_TRUE(carried) << "nothing was carried as the time ran out";
        TStrayDragEnder ender(FForm.get(), QThread::currentThread()->loopLevel());
        QTest::qWait(300);
        EXPECT_EQ(ender.Ended(), 0) << "the drag ran on after the release";
    }

    // A carry with the button held as the view in front shows it: where it
    // is drawn (the engine's frame on its content widget, or the picture's
    // marker on the object carried), in which colour, and whether one runs.
    struct THeldCarry {
        QWidget* Drawing = nullptr;
        QRect Mark;
        QColor Color;
        bool Running = false;
    };
    THeldCarry HeldCarry() const {
        TViewFrame* frame = FForm->VisibleFrame();
        if (auto* places = dynamic_cast<TSelectAndPlaceViewFrame*>(frame)) {
            const TFloatRect marker = places->SourceMarkerLayer()->GetAdjustedLocation();
            return {places->PictureView(),
                    QRect(QPoint(int(marker.Left), int(marker.Top)), QPoint(int(marker.Right) - 1, int(marker.Bottom) - 1)),
                    QColor(0, 0, 255), places->IsDragging()};
        }
        if (auto* connect = dynamic_cast<TDropAndConnectViewFrame*>(frame)) {
            const TDropAndConnectEngine* engine = connect->Engine();
            return {engine->DragContent(), engine->DragRect(), QColor(136, 136, 153), engine->IsDragging()};
        }
        return {};
    }
    // Whether the view in front draws a carry at AMark.
    bool CarryDrawn(const QRect& AMark) const {
        const THeldCarry carry = HeldCarry();
        return FrameDrawn(carry.Drawing, AMark, carry.Color);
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
    ASSERT_NO_FATAL_FAILURE(StartTimed(c));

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
    } else if (auto* places = dynamic_cast<TSelectAndPlaceViewFrame*>(FForm->VisibleFrame())) {
        QWidget* picture = places->PictureView();
        auto pixel = [places](int AX, int AY) {
            return places->PictureView()->BitmapToControl(QPointF(AX + 0.25, AY + 0.25)).toPoint();
        };
        // In time: the first object carried on to its place; then the
        // second one pressed and carried over the place beside it.
        SendPointer(QEvent::MouseButtonPress, picture, pixel(10, 10), Qt::LeftButton, Qt::LeftButton);
        SendPointer(QEvent::MouseMove, picture, pixel(10, 35), Qt::LeftButton);
        SendPointer(QEvent::MouseMove, picture, pixel(10, 60), Qt::LeftButton);
        SendPointer(QEvent::MouseButtonRelease, picture, pixel(10, 60), Qt::NoButton, Qt::LeftButton);
        QTest::qWait(30);
        ASSERT_EQ(ShownAnswer(places), (QStringList{"-1", "1", "2", "0", "-1", "-1"}));
        AimHeldCarry();
    } else if (auto* connect = dynamic_cast<TDropAndConnectViewFrame*>(FForm->VisibleFrame())) {
        // In time: A calls B (a click on A, Shift+click on B, a click on
        // the connector); then C pressed and carried across the area.
        TDropAndConnectEngine* engine = connect->Engine();
        ClickAt(engine->GetBox(0), QPoint(5, 5));
        SendPointer(QEvent::MouseButtonPress, engine->GetBox(1), QPoint(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::ShiftModifier);
        SendPointer(QEvent::MouseButtonRelease, engine->GetBox(1), QPoint(5, 5), Qt::NoButton, Qt::LeftButton,
                    Qt::ShiftModifier);
        WaitPastDoubleClick();
        ASSERT_NO_FATAL_FAILURE(ClickNode(*engine->ConnectForm()->ConnectionsTree(), QStringLiteral("calls")));
        const QStringList drawn = ShownAnswer(connect);
        ASSERT_TRUE(drawn.contains(QStringLiteral("A calls B"))) << drawn.join(u'|').toStdString();
        AimHeldCarry();
    } else {
        FAIL() << "no view of the kind";
    }
    const QStringList inTimeShown = ShownAnswer(FForm->VisibleFrame());
    const int inTimeScore = FForm->VisibleFrame()->UserScore();
    QStringList shownUnderBox;
    // The answer as the time ran out: the press on the carried item may
    // have moved the focus, in time.
    TMemoryStream atTimeOut;
    ASSERT_NO_FATAL_FAILURE(CarryThroughTheTimeOut(
        {},
        [&] {
            if (TViewFrame* shown = FForm->VisibleFrame())
                shown->SaveState(&atTimeOut);
        },
        [&] { shownUnderBox = ShownAnswer(FForm->VisibleFrame()); }));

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
                      TDropCase{"response_on_x", qtFillInTheBlank, TDesk::Desktop},
                      TDropCase{"places", qtSelectAndPlace, TDesk::Minimal},
                      TDropCase{"connect", qtDropAndConnect, TDesk::Minimal},
                      TDropCase{"places_on_x", qtSelectAndPlace, TDesk::Desktop},
                      TDropCase{"connect_on_x", qtDropAndConnect, TDesk::Desktop},
                      TDropCase{"case_study_tree", qtCreateATree, TDesk::Minimal, true},
                      TDropCase{"case_study_tree_on_x", qtCreateATree, TDesk::Desktop, true}),
    [](const ::testing::TestParamInfo<TDropCase>& AInfo) { return std::string(AInfo.param.Name); });

class TimeOutCarry : public TimeOutDrop {};

// A box or a picture's object carried with the button held as the time
// runs out, let go under the box: nothing of the carry is left, not under
// the box, not in the review of the run, not when the question is taken
// again (the window keeps one view per kind), where a carry goes where it
// is let go as in any session.
TEST_P(TimeOutCarry, NothingOfTheCarryOutlivesTheTimeOut) {
    const TDropCase& c = GetParam();
    if (!OnDragPlatform())
        return c.Desk == TDesk::Desktop ? RunInDesktopChild() : RunInDragChild();
    FOptions->EnableViewAnswersButton = true;
    ASSERT_NO_FATAL_FAILURE(StartTimed(c));
    // Nothing answered in time: the question is one to take again.
    AimHeldCarry();
    QRect mark;
    bool drawnWhileCarried = false;
    bool drawnUnderBox = true;
    bool carriedUnderBox = true;
    ASSERT_NO_FATAL_FAILURE(CarryThroughTheTimeOut(
        [&] {
            mark = HeldCarry().Mark;
            drawnWhileCarried = CarryDrawn(mark);
        },
        {},
        [&] {
            drawnUnderBox = CarryDrawn(mark);
            carriedUnderBox = HeldCarry().Running;
        }));
    ASSERT_TRUE(drawnWhileCarried) << "the carry showed nowhere";
    EXPECT_FALSE(drawnUnderBox) << "the carry drawn under the box";
    EXPECT_FALSE(carriedUnderBox) << "still carried under the box";
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);

    // The review of the run, from the report's Review button.
    ASSERT_TRUE(ChooseFromMenu(PopupButton(*FForm, "ReviewPopupButton"), FForm->Action(QStringLiteral("acReviewAll"))));
    ASSERT_EQ(FForm->ViewState(), vsQuestion);
    QTest::qWait(30);
    EXPECT_FALSE(CarryDrawn(mark)) << "the carry drawn in the review";
    EXPECT_FALSE(HeldCarry().Running) << "still carried in the review";

    // Back to the report, and the question taken again.
    TRectButton* report = FForm->Button(QStringLiteral("ScoreReportButton"));
    ASSERT_NE(report, nullptr);
    QTest::mouseClick(report, Qt::LeftButton, {}, report->rect().center());
    ASSERT_EQ(FForm->ViewState(), vsScoreReport);
    ASSERT_TRUE(
        ChooseFromMenu(PopupButton(*FForm, "RetakePopupButton"), FForm->Action(QStringLiteral("acTakeIncorrectOnly"))));
    ASSERT_EQ(FForm->ViewState(), vsQuestion);
    FForm->Timer()->stop();
    QTest::qWait(30);
    EXPECT_FALSE(CarryDrawn(mark)) << "the carry drawn in the retake";
    EXPECT_FALSE(HeldCarry().Running) << "still carried in the retake";

    // A carry of the retake lands where it is let go.
    AimHeldCarry();
    const QStringList fresh = ShownAnswer(FForm->VisibleFrame());
    SendPointer(QEvent::MouseButtonPress, FSource, FStart, Qt::LeftButton, Qt::LeftButton);
    SendPointer(QEvent::MouseMove, FSource, FStart + QPoint(1, 0), Qt::LeftButton);
    SendPointer(QEvent::MouseMove, FTarget, FOver + QPoint(2, 0), Qt::LeftButton);
    SendPointer(QEvent::MouseMove, FTarget, FOver, Qt::LeftButton);
    EXPECT_TRUE(CarryDrawn(HeldCarry().Mark)) << "the retake's carry showed nowhere";
    SendPointer(QEvent::MouseButtonRelease, FTarget, FOver, Qt::NoButton, Qt::LeftButton);
    QTest::qWait(30);
    EXPECT_FALSE(HeldCarry().Running);
    EXPECT_NE(ShownAnswer(FForm->VisibleFrame()), fresh) << "the retake's carry changed nothing";
}

INSTANTIATE_TEST_SUITE_P(Kinds, TimeOutCarry,
                         ::testing::Values(TDropCase{"places", qtSelectAndPlace, TDesk::Minimal},
                                           TDropCase{"connect", qtDropAndConnect, TDesk::Minimal},
                                           TDropCase{"places_on_x", qtSelectAndPlace, TDesk::Desktop},
                                           TDropCase{"connect_on_x", qtDropAndConnect, TDesk::Desktop}),
                         [](const ::testing::TestParamInfo<TDropCase>& AInfo) { return std::string(AInfo.param.Name); });

}  // namespace time_out_drop_test
}  // namespace zel::test
