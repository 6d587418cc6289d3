/*
 * Exercises TFlatTabControl: the clamped active index and its change signal, tab rectangles
 * derived from font metrics, clicks and the Alt accelerator, scrolling by whole tabs when the
 * captions overflow, switching between top and bottom tabs, and painting and derived border
 * colours. Expected rectangles are computed with TextWidth from the control's own font, so the
 * checks hold for whatever font the platform supplies. Most tests use a standalone control; those
 * needing focus, an active window or a parent colour put it in a parent widget.
 */
#include "support/ZelTest.h"

#include "platform/Colors.h"
#include "views/controls/FlatTabControl.h"

#include <QSignalSpy>
#include <QTest>

using namespace zel;

namespace {

// Uses the control's own font so the expected widths follow the same metrics the control lays out
// with.
int TextWidth(const TFlatTabControl& ATabs, const QString& AText) {
    return QFontMetrics(ATabs.font()).horizontalAdvance(AText);
}

}  // namespace

TEST(FlatTabControl, ActiveTabIsClampedAndAlwaysReported) {
    TFlatTabControl tabs;
    QSignalSpy changed(&tabs, &TFlatTabControl::OnTabChanged);
    // Setting captions alone raises no change signal.
    tabs.SetTabs({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    EXPECT_EQ(changed.count(), 0) << "new captions raise nothing";
    struct TCase {
        int Set, Is;
    };
    // With three tabs, 7 clamps to the last index 2, -3 to 0, and 1 is kept; the repeated 1 checks
    // the signal even without a change.
    for (const TCase c : {TCase{7, 2}, TCase{-3, 0}, TCase{1, 1}, TCase{1, 1}}) {
        tabs.SetActiveTab(c.Set);
        EXPECT_EQ(tabs.ActiveTab(), c.Is) << c.Set;
    }
    EXPECT_EQ(changed.count(), 4) << "raised also when the value stays";
    tabs.SetActiveTab(2);
    tabs.SetTabs({QStringLiteral("Only")});
    EXPECT_EQ(tabs.ActiveTab(), 0) << "kept inside a shorter list";
    // An empty list keeps the index 0 left over; only the next SetActiveTab on it yields -1.
    tabs.SetTabs({});
    EXPECT_EQ(tabs.ActiveTab(), 0);
    tabs.SetActiveTab(3);
    EXPECT_EQ(tabs.ActiveTab(), -1) << "an empty list clamps to -1";
}

TEST(FlatTabControl, TabsAreTextWidthPlusTwentyWithSpacing) {
    TFlatTabControl tabs;
    tabs.resize(600, 200);
    tabs.SetTabHeight(21);
    tabs.SetTabs({QStringLiteral("  Exhibit 1 "), QStringLiteral("&Case"), QStringLiteral("Q&&A")});
    // Outer spaces are trimmed; the ampersands stay in the stored captions.
    EXPECT_EQ(tabs.Tabs(), (QStringList{"Exhibit 1", "&Case", "Q&&A"})) << "captions trimmed";
    const int w0 = TextWidth(tabs, QStringLiteral("Exhibit 1"));
    const int w1 = TextWidth(tabs, QStringLiteral("Case"));
    // "&Case" is measured as "Case" and "Q&&A" as "Q&A": one ampersand is removed at its first
    // place.
    const int w2 = TextWidth(tabs, QStringLiteral("Q&A")) ;  // only the first mark is dropped
    // Each tab is its text width + 20 wide, followed by a 4-pixel gap: tab 1 starts at (w0 + 20) +
    // 4, tab 2 at w0 + 24 + w1 + 20 + 4 = w0 + w1 + 48.
    EXPECT_EQ(tabs.TabRect(0), QRect(0, 0, w0 + 20, 21));
    EXPECT_EQ(tabs.TabRect(1), QRect(w0 + 24, 0, w1 + 20, 21));
    EXPECT_EQ(tabs.TabRect(2), QRect(w0 + w1 + 48, 0, w2 + 20, 21));
    tabs.SetTabSpacing(0);
    // Spacing is kept at least 1, so tab 1 then starts at w0 + 20 + 1.
    EXPECT_EQ(tabs.TabSpacing(), 1);
    EXPECT_EQ(tabs.TabRect(1).left(), w0 + 21);
    tabs.SetTabHeight(-4);
    // A negative height clamps to 0.
    EXPECT_EQ(tabs.TabHeight(), 0);
    tabs.SetTabHeight(21);
    tabs.SetTabPosition(tpBottom);
    // At the bottom the strip's top is the height less the tab height, 200 - 21 = 179.
    EXPECT_EQ(tabs.TabRect(0).top(), 200 - 21);
    // Three short captions fit in 600 pixels, so no scroll buttons appear.
    EXPECT_FALSE(tabs.ScrollButtonsShown());
}

TEST(FlatTabControl, PressActivatesTheTabUnderThePointer) {
    TFlatTabControl tabs;
    tabs.resize(600, 200);
    tabs.SetTabHeight(21);
    tabs.SetTabs({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")});
    QSignalSpy changed(&tabs, &TFlatTabControl::OnTabChanged);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.TabRect(2).center());
    EXPECT_EQ(tabs.ActiveTab(), 2);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.TabRect(2).center());
    // One change in total: the second click on the already active tab raises nothing.
    EXPECT_EQ(changed.count(), 1) << "the active tab is not activated again";
    // (300, 100) lies below the 21-pixel strip, on the page.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(300, 100));
    EXPECT_EQ(tabs.ActiveTab(), 2) << "the page is no tab";
}

// The window must be active for Alt+E to reach the "&Exhibits" accelerator; activating it also
// moves the focus to the control.
TEST(FlatTabControl, AltWithTheAcceleratorActivatesTheTab) {
    QWidget window;
    auto* tabs = new TFlatTabControl(&window);
    tabs->SetTabs({QStringLiteral("&Overview"), QStringLiteral("&Exhibits")});
    window.show();
    (void)QTest::qWaitForWindowActive(&window);
    QTest::keyClick(&window, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(tabs->ActiveTab(), 1);
    EXPECT_TRUE(tabs->hasFocus());
}

TEST(FlatTabControl, OverflowScrollsByWholeTabsAndHitsWhereTabsAreDrawn) {
    TFlatTabControl tabs;
    tabs.SetTabHeight(21);
    QStringList captions;
    for (int i = 1; i <= 8; ++i)
        captions << QStringLiteral("Exhibit %1").arg(i);
    tabs.SetTabs(captions);
    // One tab plus its 4-pixel gap; a width of three such steps plus 50 leaves the eight captions
    // overflowing.
    const int step = tabs.TabRect(0).width() + 4;
    tabs.resize(step * 3 + 50, 150);
    ASSERT_TRUE(tabs.ScrollButtonsShown());
    // The first tab from which the rest fits in the width less 40.
    int expectedMax = 7;
    int tail = 0;
    for (int i = 7; i >= 0; --i) {
        tail += tabs.TabRect(i).width() + 4;
        if (tail < tabs.width() - 40)
            expectedMax = i;
    }
    EXPECT_EQ(tabs.MaxTabOffset(), expectedMax);
    const QPoint right(tabs.width() - 10, 10);
    // Twelve clicks are more than the offset can take, so it must stop at the maximum.
    for (int i = 0; i < 12; ++i)
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, right);
    EXPECT_EQ(tabs.TabOffset(), expectedMax) << "stops at the maximum";
    // (5, 10) is on the left scroll button and steps back one tab.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(tabs.TabOffset(), expectedMax - 1);
    EXPECT_EQ(tabs.ActiveTab(), 0) << "the buttons activate no tab";

    // The first shown tab is drawn just after the left button; its first
    // pixels take the press (the original hit areas lay 4 pixels to the
    // left, so they would have missed).
    const int first = tabs.TabOffset();
    const QRect drawn = tabs.DrawnTabRect(first);
    // The first shown tab begins at x = 20, just after the left button.
    EXPECT_EQ(drawn.left(), 20);
    // A click one pixel inside the drawn left edge must hit that tab; the same holds for the next
    // one.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(drawn.left() + 1, 10));
    EXPECT_EQ(tabs.ActiveTab(), first);
    const QRect next = tabs.DrawnTabRect(first + 1);
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(next.left() + 1, 10));
    EXPECT_EQ(tabs.ActiveTab(), first + 1);
}

TEST(FlatTabControl, PositionSwitchMovesChildrenAndPageArea) {
    TFlatTabControl tabs;
    tabs.resize(300, 200);
    tabs.SetTabHeight(21);
    tabs.SetTabs({QStringLiteral("Page")});
    auto* child = new QWidget(&tabs);
    // AlignRect is the area given to children; the child fills the page below the top strip.
    child->setGeometry(tabs.AlignRect());
    // A 1-pixel frame and the 21-pixel strip above: top 1 + 21 = 22, height 200 - 22 - 1 = 177,
    // width 300 - 2 = 298.
    EXPECT_EQ(tabs.contentsRect(), QRect(1, 22, 298, 177));
    tabs.SetTabPosition(tpBottom);
    // Moving the strip to the bottom moves the child up by the tab height, from 22 to 1.
    EXPECT_EQ(child->y(), 22 - 21);
    EXPECT_EQ(tabs.contentsRect(), QRect(1, 1, 298, 177));
    EXPECT_EQ(tabs.AlignRect(), tabs.contentsRect());
}

TEST(FlatTabControl, PaintsActiveTabUnselectedTabsAndPage) {
    QWidget parent;
    // The green parent shows wherever the control paints nothing.
    parent.setAutoFillBackground(true);
    QPalette p = parent.palette();
    p.setColor(QPalette::Window, Qt::green);
    parent.setPalette(p);
    parent.resize(300, 200);
    auto* tabs = new TFlatTabControl(&parent);
    tabs->setGeometry(0, 0, 300, 200);
    tabs->SetTabHeight(21);
    tabs->SetTabs({QStringLiteral("One"), QStringLiteral("Two")});
    tabs->SetColor(RGBColor(0xF5F5F5));
    tabs->SetColorBorder(RGBColor(0xD7D6D2));
    tabs->SetColorUnselectedTab(RGBColor(0x336699));
    const QImage image = parent.grab().toImage();
    const QRect one = tabs->TabRect(0);
    const QRect two = tabs->TabRect(1);
    EXPECT_EQ(image.pixelColor(one.left() + 2, 2), QColor(Qt::white)) << "active tab";
    EXPECT_EQ(image.pixelColor(one.left(), 5), RGBColor(0xD7D6D2)) << "its outline";
    // y = 21 is the first row under the strip: white below the active tab, the border line under
    // the others.
    EXPECT_EQ(image.pixelColor(one.left() + 2, 21), QColor(Qt::white)) << "open towards the page";
    EXPECT_EQ(image.pixelColor(two.left() + 2, 2), RGBColor(0x336699));
    EXPECT_EQ(image.pixelColor(two.left() + 2, 21), RGBColor(0xD7D6D2)) << "line under the other tabs";
    // (290, 10) is in the strip past the two short tabs.
    EXPECT_EQ(image.pixelColor(290, 10), QColor(Qt::green)) << "the parent beside the tabs";
    EXPECT_EQ(image.pixelColor(150, 100), RGBColor(0xF5F5F5)) << "page";
    EXPECT_EQ(image.pixelColor(0, 100), RGBColor(0xD7D6D2)) << "page frame";
}

TEST(FlatTabControl, AdvancedColoursDeriveTheBorderFromTheParentColour) {
    QWidget parent;
    QPalette p = parent.palette();
    p.setColor(QPalette::Window, QColor::fromHsl(200, 120, 200));
    parent.setPalette(p);
    auto* tabs = new TFlatTabControl(&parent);
    // The designed border is remembered to show nothing changes before advanced colours are on.
    const QColor designed = tabs->ColorBorder();
    tabs->SetAdvColorBorder(50);
    EXPECT_EQ(tabs->ColorBorder(), designed) << "nothing derived while switched off";
    tabs->SetParentColor(false);
    // Switching advanced colours on sets ParentColor back to true even though it was just turned
    // off.
    tabs->SetUseAdvColors(true);
    EXPECT_TRUE(tabs->ParentColor()) << "switching on takes the parent's colour";
    // Lightness on the 0..240 scale: lowered by AdvColorBorder - 10.
    auto lightness240 = [](const QColor& AColor) { return AColor.toHsl().lightnessF() * 240.0; };
    auto check = [&](const QColor& APage, int AAdv) {
        SCOPED_TRACE(testing::Message() << APage.name().toStdString() << " adv " << AAdv);
        // Expected is the page's lightness + 10 - adv, floored at 0: fromHsl(200, 120, 200) has
        // 200 / 255 * 240 ≈ 188.2, so adv 50 gives about 148.2, within 1.
        EXPECT_NEAR(lightness240(tabs->ColorBorder()), std::max(lightness240(APage) + 10 - AAdv, 0.0), 1.0);
        // Hue is compared only above lightness 5, where a colour still carries a usable hue.
        if (lightness240(tabs->ColorBorder()) > 5) {
            EXPECT_NEAR(tabs->ColorBorder().toHsl().hslHue(), APage.toHsl().hslHue(), 2);
        }
    };
    check(QColor::fromHsl(200, 120, 200), 50);
    tabs->SetAdvColorBorder(100);
    check(QColor::fromHsl(200, 120, 200), 100);
    // A new parent colour gives a new border.
    p.setColor(QPalette::Window, QColor::fromHsl(30, 200, 40));
    // Only the parent's palette changes; the border must follow with no call on the control. For
    // fromHsl(30, 200, 40), 37.6 + 10 - 100 is below 0, so black.
    parent.setPalette(p);
    check(QColor::fromHsl(30, 200, 40), 100);
    EXPECT_EQ(tabs->ColorBorder().toHsl().lightness(), 0) << "never below black";
}
