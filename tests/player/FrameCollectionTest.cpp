/*
 * Tests the collection that owns the exam window's question views. Each view is a hidden child of
 * one area widget and is looked up by a question type code whose bit seven is ignored; codes with
 * no view raise EZELUnknownQuestionType. The collection keeps one view visible at a time, gives
 * one splitter height to the three split views, forwards each view's signals to its own callbacks,
 * and passes every setting it was given on to views it makes later. InitializeFrames makes all
 * seven views at once, while Frame or a type lookup makes a single view the first time it is
 * needed.
 */
#include "PlayerTestSupport.h"

#include <QApplication>

#include "model/ZELExceptions.h"
#include "player/ZELManagerFrameCollection.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/DropAndConnectViewFrameUnit.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/HotAreaViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/PointAndShootViewFrameUnit.h"
#include "views/SelectAndPlaceViewFrameUnit.h"

using namespace zel;
using namespace zel::test;

namespace {

// Members are built in declaration order, so Style and Window exist before Area, and Area exists
// before Frames, which is built with Area as its parent; Window owns Area and deletes it.
struct TFrameCollectionFixture {
    TEnglishPackTexts Texts;
    TRVStyle Style = MakeStyleMain();
    QWidget Window;
    QWidget* Area = new QWidget(&Window);
    TManagerFrameCollection Frames{Area};

    TFrameCollectionFixture() {
        Window.resize(800, 600);
        Area->setGeometry(0, 0, 800, 600);
        // The style pointer is set before InitializeFrames makes the views.
        Frames.Style = &Style;
        Frames.InitializeFrames();
    }
};

}  // namespace

TEST(FrameCollectionTest, TypeCodesMapToTheirFramesWithOrWithoutBitSeven) {
    TFrameCollectionFixture f;
    // Codes 0 and 1 share the multiple-choice view, and codes 4 and 5 share the tree view, so
    // these nine codes lead to seven distinct views.
    const std::vector<std::pair<quint8, QWidget*>> table = {
        {0, f.Frames.MultipleChoiceViewFrame()},  {1, f.Frames.MultipleChoiceViewFrame()},
        {2, f.Frames.SelectAndPlaceViewFrame()},  {3, f.Frames.PointAndShootViewFrame()},
        {4, f.Frames.CreateATreeViewFrame()},     {5, f.Frames.CreateATreeViewFrame()},
        {7, f.Frames.DropAndConnectViewFrame()},  {8, f.Frames.FillInTheBlankViewFrame()},
        {9, f.Frames.HotAreaViewFrame()},
    };
    ASSERT_EQ(f.Frames.Frames().size(), 7u);
    for (const auto& [type, frame] : table) {
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(f.Frames.GetFrameObjectByQuestionType(type), frame) << int(type);
        // Setting bit seven leaves the lookup unchanged: 8 | 0x80 = 136 still yields the
        // fill-in-the-blank view.
        EXPECT_EQ(f.Frames.GetFrameObjectByQuestionType(quint8(type | 0x80)), frame) << int(type | 0x80);
        EXPECT_EQ(frame->parentWidget(), f.Area);
        // Window is never shown in this test, so isVisibleTo checks only the frame's own hidden
        // state relative to Area.
        EXPECT_FALSE(frame->isVisibleTo(f.Area));
    }
}

TEST(FrameCollectionTest, TypesWithoutAFrameRaiseTheUnknownTypeError) {
    TFrameCollectionFixture f;
    // 0x86 is 6 with bit seven set, so it fails just as 6 does; 10 and 127 have no entry at all.
    for (quint8 type : {quint8(6), quint8(10), quint8(0x86), quint8(127)}) {
        try {
            f.Frames.GetFrameObjectByQuestionType(type);
            // ADD_FAILURE is not fatal, so the loop goes on to check the remaining codes.
            ADD_FAILURE() << "no error for " << int(type);
        } catch (const EZELUnknownQuestionType& error) {
            EXPECT_EQ(error.Message(), English("UNKNOWN_QUESTION_TYPE"));
        }
    }
}

TEST(FrameCollectionTest, OneFrameVisibleAndShowingItAgainKeepsIt) {
    TFrameCollectionFixture f;
    // The window must be shown for isVisible to report true on the frames below.
    f.Window.show();
    TViewFrame* choice = f.Frames.GetFrameObjectByQuestionType(0);
    TViewFrame* blank = f.Frames.GetFrameObjectByQuestionType(8);
    f.Frames.SetVisibleFrame(choice);
    EXPECT_TRUE(choice->isVisible());
    // Showing the view that is already visible must not hide it.
    f.Frames.SetVisibleFrame(choice);
    EXPECT_TRUE(choice->isVisible());
    f.Frames.SetVisibleFrame(blank);
    EXPECT_TRUE(blank->isVisible());
    EXPECT_FALSE(choice->isVisible());
    EXPECT_EQ(f.Frames.VisibleViewFrame(), blank);
    // A null frame hides the current view and shows none.
    f.Frames.SetVisibleFrame(nullptr);
    EXPECT_FALSE(blank->isVisible());
}

TEST(FrameCollectionTest, TheSplitFramesShareOneSplitterOfAtLeastThirty) {
    TFrameCollectionFixture f;
    f.Window.show();
    // The three frames laid out side by side, as each is when shown.
    for (TViewFrame* frame : {static_cast<TViewFrame*>(f.Frames.HotAreaViewFrame()),
                              static_cast<TViewFrame*>(f.Frames.DropAndConnectViewFrame()),
                              static_cast<TViewFrame*>(f.Frames.CreateATreeViewFrame())}) {
        // Each split view is sized and shown, and events are processed, so the splitter has a real
        // layout before any height is set.
        frame->setGeometry(0, 0, 800, 600);
        frame->show();
    }
    QApplication::processEvents();
    // 10 is below the minimum, so all three split views hold MinPlayerSplitterHeight instead.
    f.Frames.SetSplitterHeight(10);
    EXPECT_EQ(f.Frames.HotAreaViewFrame()->SplitterHeight(), MinPlayerSplitterHeight);
    EXPECT_EQ(f.Frames.DropAndConnectViewFrame()->SplitterHeight(), MinPlayerSplitterHeight);
    EXPECT_EQ(f.Frames.CreateATreeViewFrame()->SplitterHeight(), MinPlayerSplitterHeight);
    f.Frames.SetSplitterHeight(140);
    EXPECT_EQ(f.Frames.GetSplitterHeight(), 140);
    EXPECT_EQ(f.Frames.DropAndConnectViewFrame()->SplitterHeight(), 140);
    EXPECT_EQ(f.Frames.CreateATreeViewFrame()->SplitterHeight(), 140);
}

TEST(FrameCollectionTest, EventsOfEveryFrameReachTheWindow) {
    TFrameCollectionFixture f;
    // This second collection sets its callbacks before InitializeFrames, so the views made there
    // are connected to them.
    QWidget window2;
    QWidget* area = new QWidget(&window2);
    TManagerFrameCollection frames(area);
    int labs = 0;
    std::vector<int> steps;
    QStringList answers;
    frames.OnShowLabsEvent = [&] { ++labs; };
    frames.OnScaleChangeEvent = [&](int AStep) { steps.push_back(AStep); };
    frames.OnUpdateReviewListAnswer = [&](const QString& AAnswer) { answers << AAnswer; };
    frames.InitializeFrames();
    std::vector<bool> locks;
    // The wheel-lock callback goes in through a setter called after the views exist, so it must
    // also reach views already made.
    frames.SetOnLockWheelExamForm([&](bool ALock) { locks.push_back(ALock); });
    for (TViewFrame* frame : frames.Frames()) {
        Q_EMIT frame->OnShowLabsEvent();
        Q_EMIT frame->OnScaleChangeEvent(1);
        Q_EMIT frame->OnUpdateReviewListAnswer(QStringLiteral("B"));
        // The int 1 reaches the callback as the bool true.
        Q_EMIT frame->OnLockWheelExamForm(1);
    }
    // Seven of each means one call per view, with none lost or doubled.
    EXPECT_EQ(labs, 7);
    EXPECT_EQ(steps.size(), 7u);
    EXPECT_EQ(answers.size(), 7);
    EXPECT_EQ(locks, std::vector<bool>(7, true));
}

// The exam window makes a question view only when a question of its kind
// first shows: a view made late must look and behave as if it had been made
// with the window and been given every setting since.
TEST(FrameCollectionTest, AFrameMadeOnFirstUseTakesTheSettingsGivenBeforeIt) {
    TEnglishPackTexts texts;
    TRVStyle style = MakeStyleMain();
    QWidget window;
    window.resize(800, 600);
    QWidget* area = new QWidget(&window);
    area->setGeometry(0, 0, 800, 600);
    TManagerFrameCollection frames(area);
    frames.Style = &style;
    int labs = 0;
    frames.OnShowLabsEvent = [&] { ++labs; };
    std::vector<bool> locks;
    frames.SetOnLockWheelExamForm([&](bool ALock) { locks.push_back(ALock); });
    window.show();

    // A type lookup makes only the view it needs.
    TViewFrame* choice = frames.GetFrameObjectByQuestionType(1);
    ASSERT_EQ(frames.Frames(), std::vector<TViewFrame*>{choice});
    // MadeFrame returns nullptr for a kind that has not been made yet.
    EXPECT_EQ(frames.MadeFrame(TPlayerFrameKind::pfkHotArea), nullptr);

    TCustomColorScheme custom;
    custom.TextColor = QColor(0x12, 0x34, 0x56);
    custom.BackgroundColor = QColor(0xAB, 0xCD, 0xEF);
    frames.SetCustomColorScheme(custom);
    frames.SetColorSchemeMode(csmCustom);
    frames.SetShowAnswerButtonIsVisible(false);
    frames.SetCalcButtonIsVisible(false);
    frames.SetLabsButtonIsVisible(true);
    frames.SetAnswerIsVisible(false);
    // Every setting here, including the splitter height, is given while only the choice view
    // exists.
    frames.SetSplitterHeight(140);

    for (TPlayerFrameKind kind : {TPlayerFrameKind::pfkHotArea, TPlayerFrameKind::pfkFillInTheBlank}) {
        TViewFrame* late = frames.Frame(kind);
        ASSERT_NE(late, nullptr);
        // A second Frame call returns the same view rather than making another.
        EXPECT_EQ(frames.Frame(kind), late) << "made once";
        EXPECT_EQ(late->parentWidget(), area);
        EXPECT_FALSE(late->isVisibleTo(area));
        EXPECT_EQ(late->Style(), &style);
        EXPECT_EQ(late->ColorSchemeMode(), csmCustom);
        EXPECT_EQ(late->CustomColorScheme.TextColor, custom.TextColor);
        EXPECT_EQ(late->CustomColorScheme.BackgroundColor, custom.BackgroundColor);
        EXPECT_FALSE(late->ShowAnswerButtonVisible);
        EXPECT_FALSE(late->CalcButtonVisible);
        EXPECT_TRUE(late->LabsButtonVisible);
        EXPECT_FALSE(late->AnswerIsVisible());
        Q_EMIT late->OnShowLabsEvent();
        Q_EMIT late->OnLockWheelExamForm(1);
    }
    // Each of the two late views signalled once, so both callbacks ran twice.
    EXPECT_EQ(labs, 2);
    EXPECT_EQ(locks, std::vector<bool>(2, true));
    // The collection now holds the choice view and the two late views.
    EXPECT_EQ(frames.Frames().size(), 3u);
    // The frame made before the settings was given them as they came.
    EXPECT_EQ(choice->ColorSchemeMode(), csmCustom);
    EXPECT_FALSE(choice->ShowAnswerButtonVisible);

    // The splitter given before the split frames existed holds once they show.
    TViewFrame* hotArea = frames.HotAreaViewFrame();
    // The stored height reaches a split view when it is shown, not when it is made.
    frames.SetVisibleFrame(hotArea);
    QApplication::processEvents();
    EXPECT_EQ(hotArea->SplitterHeight(), 140);
    EXPECT_EQ(frames.GetSplitterHeight(), 140);
    TViewFrame* tree = frames.CreateATreeViewFrame();
    frames.SetVisibleFrame(tree);
    QApplication::processEvents();
    EXPECT_EQ(tree->SplitterHeight(), 140);
}
