/*
 * Checks TCustomTabSet and TZELProgressBar by driving them directly and through simulated mouse
 * and key input, then reading back indices, geometry, emitted signals and grabbed pixels. A shared
 * fixture gives three tabs with distinct selected, unselected and background colours, so one pixel
 * tells which part was painted there. Geometry checks rest on the default start margin of 5 and a
 * 12-pixel edge between tabs. The press and paint tests take their coordinates from ItemRect, so
 * they follow the layout rather than fixed offsets.
 */
#include "support/ZelTest.h"

#include "LocalizationTestStore.h"
#include "platform/SystemColors.h"
#include "services/ProgramLocalizationStores.h"
#include "services/FrameDrawing.h"
#include "services/TabSet.h"

#include <QSignalSpy>
#include <QTest>

using namespace zel;

namespace tab_set_test {

// Each colour marks one part in the grabbed pictures, as set in SetUp: Red the selected tab, Blue
// the unselected ones, Green the background.
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Green(0, 160, 0);

// Three tabs on a tab set wide enough for all of them, in colours the
// checks can tell apart.
struct TTabSetFixture : ::testing::Test {
    TCustomTabSet Tabs;
    void SetUp() override {
        // 400 pixels is wide enough for all three captions, so LayoutPositionsAndHits can expect
        // three visible tabs; 21 matches the default height.
        Tabs.resize(400, 21);
        Tabs.SetSelectedColor(Red);
        Tabs.SetUnselectedColor(Blue);
        Tabs.SetBackgroundColor(Green);
        // Setting the tabs selects index 0, which the tests take as their starting state.
        Tabs.SetTabs({QStringLiteral("&General"), QStringLiteral("&Answer"), QStringLiteral("&Explanation")});
    }
    // grab renders the widget off screen, so pixel comparisons need no shown window.
    QImage Shot() { return Tabs.grab().toImage(); }
};

}  // namespace tab_set_test
using namespace tab_set_test;

TEST(TabSet, StartsEmpty) {
    TCustomTabSet tabs;
    EXPECT_EQ(tabs.TabIndex(), -1);
    // A fresh set has no selection and is 185 by 21 pixels, with 5-pixel margins and edge pictures
    // 12 wide and as tall as a tab.
    EXPECT_EQ(tabs.size(), QSize(185, 21));
    EXPECT_EQ(tabs.EffectiveTabHeight(), 20);
    EXPECT_EQ(tabs.StartMargin(), 5);
    EXPECT_EQ(tabs.EndMargin(), 5);
    EXPECT_EQ(tabs.TabHeight(), 20);
    EXPECT_EQ(tabs.Style(), tsStandard);
    EXPECT_EQ(tabs.EdgePictures()[0].size(), QSize(12, 20));
}

TEST_F(TTabSetFixture, TabIndexOutsideTheTabsIsRefused) {
    // The store is current only within this scope, so the exception text comes out in English and
    // can be compared literally.
    TDesignerLocalizationStore store(nullptr);
    store.SetCurrentLanguage(QStringLiteral("English"));
    zel::test::TGlobalStoreScope scope(&store);
    EXPECT_EQ(Tabs.TabIndex(), 0) << "setting the tabs selects the first";
    // -2 lies below the one allowed negative value, 3 is one past the last tab and 40 is far past
    // it; each must throw and leave the selection on 0.
    for (int bad : {-2, 3, 40}) {
        try {
            Tabs.SetTabIndex(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const ETabSetError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Tab index out of bounds"));
        }
        EXPECT_EQ(Tabs.TabIndex(), 0);
    }
    // -1 is the one out-of-range value that is accepted: it clears the selection without throwing.
    Tabs.SetTabIndex(-1);
    EXPECT_EQ(Tabs.TabIndex(), -1);
}

TEST_F(TTabSetFixture, AVetoedChangeLeavesTabAndPictureAlone) {
    QSignalSpy clicks(&Tabs, &TCustomTabSet::Click);
    int asked = -1;
    // The handler records the requested index and clears AAllow, so the set keeps tab 0, emits no
    // Click and paints nothing new, which the identical grab confirms.
    QObject::connect(&Tabs, &TCustomTabSet::Change, [&](int ANewTab, bool& AAllow) {
        asked = ANewTab;
        AAllow = false;
    });
    const QImage before = Shot();
    const QRect second = Tabs.ItemRect(1);
    QTest::mouseClick(&Tabs, Qt::LeftButton, {}, second.center());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Tabs.TabIndex(), 0);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(Shot(), before);

    // Allowed, the click selects it and the picture changes.
    QObject::disconnect(&Tabs, &TCustomTabSet::Change, nullptr, nullptr);
    // With every Change handler disconnected nothing can veto, so the same click now goes through.
    QTest::mouseClick(&Tabs, Qt::LeftButton, {}, second.center());
    EXPECT_EQ(Tabs.TabIndex(), 1);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_NE(Shot(), before);
}

TEST_F(TTabSetFixture, TabListKeepsTheSelectionOnItsTab) {
    QSignalSpy clicks(&Tabs, &TCustomTabSet::Click);
    // Trace from tab 1: inserting at 0 gives new, General, Answer, Explanation with index 2 still
    // on Answer; inserting at 3 lies after it and leaves 2; deleting tab 0 keeps 2 as well, now on
    // "after", since an index below the count is kept as it is.
    Tabs.SetTabIndex(1);
    clicks.clear();
    Tabs.Tabs().Insert(0, QStringLiteral("new"));
    EXPECT_EQ(Tabs.TabIndex(), 2) << "inserted before the selection";
    Tabs.Tabs().Insert(3, QStringLiteral("after"));
    EXPECT_EQ(Tabs.TabIndex(), 2);
    Tabs.Tabs().Delete(0);
    EXPECT_EQ(Tabs.TabIndex(), 2) << "an index still below the count stays";
    // None of these steps reselects through a click, so the spy stays at zero.
    EXPECT_EQ(clicks.count(), 0);

    // Deleting the selected last tab selects the new last tab and clicks.
    Tabs.Tabs().Delete(3);
    Tabs.SetTabIndex(2);
    clicks.clear();
    // The list is General, Answer, after, with index 2; deleting tab 2 leaves two tabs, so the
    // index drops to the new last tab 1 and one Click is emitted.
    Tabs.Tabs().Delete(2);
    EXPECT_EQ(Tabs.Tabs().Count(), 2);
    EXPECT_EQ(Tabs.TabIndex(), 1);
    EXPECT_EQ(clicks.count(), 1);

    // A cleared or empty list leaves nothing to select, so the index falls to -1.
    Tabs.Tabs().Clear();
    EXPECT_EQ(Tabs.TabIndex(), -1);
    Tabs.SetTabs({});
    EXPECT_EQ(Tabs.TabIndex(), -1);
}

TEST_F(TTabSetFixture, SelectNextWraps) {
    struct Case {
        int From;
        bool Forward;
        int To;
    };
    // Each case steps once: back from 0 wraps to 2, forward from 2 wraps to 0, and from 1 both
    // neighbours are reached directly.
    for (const Case& c : {Case{0, false, 2}, Case{2, true, 0}, Case{1, true, 2}, Case{1, false, 0}}) {
        Tabs.SetTabIndex(c.From);
        Tabs.SelectNext(c.Forward);
        EXPECT_EQ(Tabs.TabIndex(), c.To) << c.From << (c.Forward ? " forward" : " back");
    }
    // With a single tab both directions land on the same tab, so the index stays 0.
    Tabs.SetTabs({QStringLiteral("only")});
    Tabs.SelectNext(true);
    EXPECT_EQ(Tabs.TabIndex(), 0);
}

TEST_F(TTabSetFixture, LayoutPositionsAndHits) {
    Tabs.LayoutTabs();
    ASSERT_EQ(Tabs.VisibleTabs(), 3);
    const auto& positions = Tabs.TabPositions();
    // The first tab starts after the 5-pixel margin and one 12-pixel edge, at x 17; each later tab
    // starts 12 pixels past the end of the one before.
    EXPECT_EQ(positions[0].first, 5 + 12);
    EXPECT_EQ(positions[0].second, Tabs.ItemWidth(0));
    EXPECT_EQ(positions[1].first, positions[0].first + positions[0].second + 12);
    // ItemRect widens the tab's span by one pixel on each side and runs from y 2 to 18; index 3
    // does not exist and gives an empty rect.
    EXPECT_EQ(Tabs.ItemRect(1), EdgeRect(positions[1].first - 1, 2, positions[1].first + positions[1].second + 1,
                                                 18));
    EXPECT_EQ(Tabs.ItemRect(3), QRect());
    EXPECT_EQ(Tabs.ItemAtPos(QPoint(positions[1].first, 5)), 1);
    // Three pixels left of tab 1 falls in the edge gap, and y 30 is below the 21-pixel control, so
    // both points miss every tab.
    EXPECT_EQ(Tabs.ItemAtPos(QPoint(positions[1].first - 3, 5)), -1) << "between tabs";
    EXPECT_EQ(Tabs.ItemAtPos(QPoint(positions[1].first, 30)), -1) << "below the control";
    // The minimum width is both margins plus each tab with its edge; MinClientRect(1) counts only
    // the first tab, which gives 10 + ItemWidth(0) + 12.
    int width = 5 + 5;
    for (int i = 0; i < 3; ++i)
        width += Tabs.ItemWidth(i) + 12;
    EXPECT_EQ(Tabs.MinClientRect(), QRect(0, 0, width, 25));
    EXPECT_EQ(Tabs.MinClientRect(1).width(), 10 + Tabs.ItemWidth(0) + 12);

    // Too narrow for its first tab: that one still shows, the rest do not.
    Tabs.resize(30, 21);
    Tabs.LayoutTabs();
    // At 30 pixels not even the first tab fits, yet it is still laid out, so exactly one tab is
    // visible.
    EXPECT_EQ(Tabs.VisibleTabs(), 1);
    // FirstIndex moves the layout; out-of-range values are ignored.
    Tabs.resize(400, 21);
    Tabs.SetFirstIndex(1);
    // With three tabs, 3 is past the last index and is ignored, leaving FirstIndex at 1; a layout
    // from tab 1 shows the two remaining tabs.
    Tabs.SetFirstIndex(3);
    EXPECT_EQ(Tabs.FirstIndex(), 1);
    Tabs.LayoutTabs();
    EXPECT_EQ(Tabs.VisibleTabs(), 2);
}

TEST_F(TTabSetFixture, PressReachesAFewPixelsPastATab) {
    Tabs.SetTabIndex(1);
    // ItemRect reaches one pixel left of the tab, so start is where tab 0 itself begins, x 17 in
    // this layout.
    const int start = Tabs.ItemRect(0).left() + 1;
    struct Case {
        QPoint At;
        int Selected;
    };
    // A press left of tab 0 still selects it, and the reach grows further down: at y 3, x 13
    // selects it and x 12 does not; at y 15, x 11 selects it and x 10 does not.
    const Case cases[] = {
        {{start - 5, 3}, 1},   // upper half: 4 pixels of reach
        {{start - 4, 3}, 0},
        {{start - 7, 15}, 1},  // lower half: 6 pixels
        {{start - 6, 15}, 0},
    };
    for (const Case& c : cases) {
        // Going back to tab 1 before each press makes a change to tab 0 visible.
        Tabs.SetTabIndex(1);
        QTest::mousePress(&Tabs, Qt::LeftButton, {}, c.At);
        QTest::mouseRelease(&Tabs, Qt::LeftButton, {}, c.At);
        EXPECT_EQ(Tabs.TabIndex(), c.Selected) << c.At.x() << "," << c.At.y();
    }
}

TEST_F(TTabSetFixture, EdgePicturesAreDrawnAtRunTime) {
    const QColor frame = SystemColor(clWindowFrame);
    const auto& pictures = Tabs.EdgePictures();
    struct Case {
        int Picture;
        QPoint At;
        QColor Color;  // invalid: transparent
    };
    // The pictures are drawn from the current colours, so the fixture's Red and Blue appear in
    // them beside the system frame colour.
    const Case cases[] = {
        {0, {0, 0}, Red},   {0, {11, 2}, Red},  {0, {3, 1}, frame},  {0, {0, 5}, QColor()},
        {1, {5, 0}, Red},   {1, {11, 3}, Blue}, {1, {6, 1}, frame},  {1, {0, 5}, QColor()},
        {2, {1, 2}, Red},   {2, {11, 1}, frame}, {2, {11, 10}, QColor()},
        {3, {5, 0}, Red},   {3, {2, 3}, Blue},  {3, {6, 1}, frame},  {3, {11, 10}, QColor()},
    };
    for (const Case& c : cases) {
        const QColor pixel = pictures[size_t(c.Picture)].pixelColor(c.At);
        if (c.Color.isValid())
            EXPECT_EQ(pixel, c.Color) << "picture " << c.Picture << " at " << c.At.x() << "," << c.At.y();
        else
            EXPECT_EQ(pixel.alpha(), 0) << "picture " << c.Picture << " at " << c.At.x() << "," << c.At.y();
    }
    // A soft top leaves out the selected right picture's top stroke.
    Tabs.SetSoftTop(true);
    EXPECT_EQ(Tabs.EdgePictures()[2].pixelColor(11, 1).alpha(), 0);
    // Owner-drawn tabs take their own height.
    Tabs.SetStyle(tsOwnerDraw);
    // In owner-draw style the pictures take TabHeight, so 30 replaces the default 20.
    Tabs.SetTabHeight(30);
    EXPECT_EQ(Tabs.EdgePictures()[0].height(), 30);
}

TEST_F(TTabSetFixture, PaintsTabsOverTheBackground) {
    Tabs.SetTabIndex(1);
    const QImage shot = Shot();
    const QRect first = Tabs.ItemRect(0), second = Tabs.ItemRect(1);
    const QColor frame = SystemColor(clWindowFrame);
    // Row 17 lies inside the tab faces and row 19 on the line below them; on row 1 the frame line
    // crosses the unselected tabs, but the selected tab covers it in its own colour.
    EXPECT_EQ(shot.pixelColor(first.left() + 2, 17), Blue) << "unselected face";
    EXPECT_EQ(shot.pixelColor(second.left() + 2, 17), Red) << "selected face";
    EXPECT_EQ(shot.pixelColor(first.left() + 2, 19), frame) << "line under a face";
    EXPECT_EQ(shot.pixelColor(first.left() + 2, 1), frame) << "unselected tabs hang from the frame line";
    EXPECT_EQ(shot.pixelColor(second.left() + 2, 1), Red) << "the selected tab joins the page";
    EXPECT_EQ(shot.pixelColor(1, 0), Red);
    // x 380 is to the right of all three tabs: the frame line still runs along row 1, while row 10
    // shows the background.
    EXPECT_EQ(shot.pixelColor(380, 1), frame);
    EXPECT_EQ(shot.pixelColor(380, 10), Green) << "background right of the tabs";

    // A dithered background alternates with white.
    Tabs.SetDitherBackground(true);
    // The dither brush starts with white at (0, 0) and alternates with the background colour along
    // the row.
    EXPECT_EQ(Tabs.BrushBitmap().pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(Tabs.BrushBitmap().pixelColor(1, 0), Green);
}

TEST_F(TTabSetFixture, AcceleratorsSelectTheirTab) {
    // Alt shortcuts reach the widget only when its window is active, so the window is shown and
    // activated before any key is sent.
    Tabs.show();
    Tabs.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Tabs));
    QSignalSpy clicks(&Tabs, &TCustomTabSet::Click);
    // Alt+E matches the marked E of "&Explanation", the third tab.
    QTest::keyClick(&Tabs, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(Tabs.TabIndex(), 2);
    QTest::keyClick(&Tabs, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1) << "the selected tab is not selected again";
    QTest::keyClick(&Tabs, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(Tabs.TabIndex(), 0);
}

TEST(ZELProgressBar, FillsItsShareOfTheInnerWidth) {
    struct Case {
        int Width, Min, Max, Position, Filled;
    };
    // FilledWidth scales the inner width, two pixels less than the control, by (Position - Min) /
    // (Max - Min) and rounds halves to even: width 5 leaves 3, and 1.5 becomes 2; width 7 leaves
    // 5, and 2.5 also becomes 2. When Max equals Min the bar is empty.
    const Case cases[] = {
        {102, 0, 100, 50, 50},  {102, 0, 100, 0, 0},  {102, 0, 100, 100, 100}, {102, 10, 20, 15, 50},
        {5, 0, 100, 50, 2},     // 1.5 rounds to even
        {7, 0, 100, 50, 2},     // 2.5 rounds to even
        {102, 0, 0, 50, 0},     // no range: empty
        {102, 5, 5, 5, 0},
    };
    TZELProgressBar bar;
    // A new bar starts at Position 20.
    EXPECT_EQ(bar.Position(), 20);
    for (const Case& c : cases) {
        bar.resize(c.Width, 10);
        bar.SetMin(c.Min);
        bar.SetMax(c.Max);
        bar.SetPosition(c.Position);
        EXPECT_EQ(bar.FilledWidth(), c.Filled) << c.Width << " " << c.Min << ".." << c.Max << " at " << c.Position;
    }

    bar.resize(102, 10);
    bar.SetMin(0);
    bar.SetMax(100);
    bar.SetPosition(50);
    // At width 102 and half position, x 1 to 50 carry the highlight (50 filled pixels), while the
    // border pixel at x 0 and x 51 onwards show the button face.
    QImage shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, 5), SystemColor(clHighlight));
    EXPECT_EQ(shot.pixelColor(50, 5), SystemColor(clHighlight));
    EXPECT_EQ(shot.pixelColor(51, 5), SystemColor(clBtnFace));
    EXPECT_EQ(shot.pixelColor(0, 0), SystemColor(clBtnFace));
    bar.SetMax(0);
    shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, 5), SystemColor(clBtnFace)) << "Max equal to Min draws empty";
}
