/*
 * Checks the flat-look widgets by rendering them with grab() and testing single pixels against
 * system colours, so each border variant is pinned by where its shadow, face and highlight pixels
 * land. A local helper sends synthetic wheel events to check whether a list view scrolls. Another
 * case checks how find-dialog flags map onto editor search flags. The scroll box and panel cases
 * also compare contents margins and viewport geometry, which show how many pixels each border
 * style takes from the client area.
 */
#include "support/ZelTest.h"

#include "support/PictureChecks.h"

#include "platform/SystemColors.h"
#include "services/FlatPanels.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

using namespace zel;
using zel::test::InkBox;

namespace {

// Sends one wheel event to the viewport's centre, the widget that takes scroll input in a
// QAbstractScrollArea; the event is delivered at once, so the scroll bar can be read right after
// the call returns.
void Wheel(QAbstractScrollArea& AArea, int ANotches) {
    const QPointF at(AArea.viewport()->width() / 2.0, AArea.viewport()->height() / 2.0);
    // Each notch is 120 units of angle delta, and the negative y means rolling toward the user,
    // which scrolls down: two notches give a y of -240.
    QWheelEvent event(at, AArea.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * ANotches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(AArea.viewport(), &event);
}

}  // namespace

TEST(FlatPanels, FindOptionsBecomeSearchOptions) {
    struct Case {
        TFindOptions Find;
        TRVESearchOptions Search;
    };
    // Every result carries these two flags whatever the input, so each expected value below is
    // built on top of them.
    const TRVESearchOptions always = rvseoMultiItem | rvseoSmartStart;
    // Only frDown adds rvseoDown; with it absent the search runs upward, and frMatchCase and
    // frWholeWord pass through one to one.
    const Case cases[] = {
        {0, always},
        {frMatchCase | frWholeWord, always | rvseoMatchCase | rvseoWholeWord},  // searching up
        {frDown, always | rvseoDown},
        {frDown | frMatchCase | frWholeWord, always | rvseoDown | rvseoMatchCase | rvseoWholeWord},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindOptionsToSearchOptions(c.Find), c.Search) << c.Find;
}

TEST(FlatPanels, ScrollBoxBorders) {
    // A box made with no arguments already has a 185 by 41 size and a single border.
    TFlatScrollBox box;
    EXPECT_EQ(box.size(), QSize(185, 41));
    EXPECT_EQ(box.BorderStyle(), bsSingle);
    box.resize(100, 60);
    box.viewport()->setAutoFillBackground(true);
    box.viewport()->setPalette(QPalette(Qt::white));

    // Flat: one grey pixel instead of the sunken edge.
    box.SetCtl3D(false);
    // With Ctl3D off, both the top-left and bottom-right corners are shadow-coloured, so the flat
    // border is one pixel wide and the viewport is inset by exactly one pixel on every side: 100
    // by 60 leaves 98 by 58.
    QImage shot = box.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), SystemColor(clBtnShadow));
    EXPECT_EQ(shot.pixelColor(99, 59), SystemColor(clBtnShadow));
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(box.viewport()->geometry(), QRect(1, 1, 98, 58));

    // The 3D edge is two pixels deep and sunken: shadow outside and dark shadow inside at the
    // top-left, highlight at the bottom-right, with the white viewport starting at (2, 2).
    box.SetCtl3D(true);
    shot = box.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), SystemColor(clBtnShadow));
    EXPECT_EQ(shot.pixelColor(1, 1), SystemColor(cl3DDkShadow));
    EXPECT_EQ(shot.pixelColor(99, 59), SystemColor(clBtnHighlight));
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::white));

    // bsNone drops the border entirely, so the viewport takes the whole 100 by 60 widget and its
    // fill reaches the corner pixel.
    box.SetBorderStyle(bsNone);
    EXPECT_EQ(box.viewport()->geometry(), QRect(0, 0, 100, 60));
    EXPECT_EQ(box.grab().toImage().pixelColor(0, 0), QColor(Qt::white));
}

TEST(FlatPanels, ListViewWheelOnlyWhenAllowed) {
    TFlatBorderListView list;
    list.resize(150, 100);
    list.setHeaderHidden(true);
    // A hundred rows in a 100-pixel-high view make sure the vertical scroll bar has a range; the
    // assertion stops the test if the wheel checks would have nothing to move.
    for (int i = 0; i < 100; ++i)
        new QTreeWidgetItem(&list, {QStringLiteral("row %1").arg(i)});
    list.show();
    ASSERT_GT(list.verticalScrollBar()->maximum(), 0);

    // With scrolling disallowed the wheel event must leave the scroll bar at 0; allowing it again
    // lets the same two notches move it.
    list.SetAllowScroll(false);
    Wheel(list, 2);
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
    list.SetAllowScroll(true);
    Wheel(list, 2);
    EXPECT_GT(list.verticalScrollBar()->value(), 0);

    // The flat border is drawn at the left edge, so pixel (0, 50) halfway down is shadow-coloured.
    list.SetCtl3D(false);
    EXPECT_EQ(list.grab().toImage().pixelColor(0, 50), SystemColor(clBtnShadow));
}

TEST(FlatPanels, PanelBordersOutsideTheClientArea) {
    struct Case {
        TBorderStyle Style;
        bool Ctl3D;
        bool WhiteLine;
        QMargins Margins;
        QColor Corner;       // pixel (0, 0)
        QColor InsideCorner; // pixel (1, 1)
    };
    const QColor shadow = SystemColor(clBtnShadow), face = SystemColor(clBtnFace),
                 light = SystemColor(clBtnHighlight);
    // Each row pairs a border setting with the margins it reserves and the colours of the two
    // outermost corner pixels; a flat single border is one shadow pixel, a 3D single border two
    // pixels starting with the face colour, and a panel with no border shows the raised bevel's
    // highlight at the corner.
    const Case cases[] = {
        {bsSingle, false, false, QMargins(1, 1, 1, 1), shadow, light},  // then the raised bevel
        {bsSingle, true, false, QMargins(2, 2, 2, 2), face, shadow},
        {bsNone, true, true, QMargins(0, 0, 0, 1), light, face},
        {bsNone, true, false, QMargins(), light, face},
    };
    for (const Case& c : cases) {
        TFlatPanel panel;
        panel.resize(80, 40);
        panel.SetBorderStyle(c.Style);
        panel.SetCtl3D(c.Ctl3D);
        panel.SetShowBottomWhiteLine(c.WhiteLine);
        EXPECT_EQ(panel.contentsMargins(), c.Margins) << c.Style << c.Ctl3D << c.WhiteLine;
        const QImage shot = panel.grab().toImage();
        EXPECT_EQ(shot.pixelColor(0, 0), c.Corner) << c.Style << c.Ctl3D << c.WhiteLine;
        EXPECT_EQ(shot.pixelColor(1, 1), c.InsideCorner) << c.Style << c.Ctl3D << c.WhiteLine;
        // The white line takes the bottom row (39) and pushes the raised bevel's bottom edge up by
        // one row, which is why that case has a bottom margin of 1.
        if (c.WhiteLine) {
            EXPECT_EQ(shot.pixelColor(40, 39), SystemColor(clWindow));
            EXPECT_EQ(shot.pixelColor(40, 38), shadow) << "the raised bevel's bottom, one row up";
        }
    }
}

TEST(FlatPanels, PanelBevelsBorderAndCaption) {
    TFlatPanel panel;
    panel.resize(120, 40);
    const QColor fill(200, 220, 240);
    panel.SetColor(fill);
    // Layers from the outside in: a one-pixel raised outer bevel, two pixels of border in the
    // panel colour, then a one-pixel lowered inner bevel, so the inner bevel starts at pixel 3 and
    // the free area starts at 4.
    panel.SetBorderWidth(2);
    panel.SetBevelInner(bvLowered);
    panel.SetCaption(QStringLiteral("Sources"));
    const QImage shot = panel.grab().toImage();
    const QColor shadow = SystemColor(clBtnShadow), light = SystemColor(clBtnHighlight);
    EXPECT_EQ(shot.pixelColor(0, 0), light) << "raised outer bevel";
    EXPECT_EQ(shot.pixelColor(119, 39), shadow);
    EXPECT_EQ(shot.pixelColor(1, 1), fill) << "border in the panel colour";
    EXPECT_EQ(shot.pixelColor(2, 2), fill);
    EXPECT_EQ(shot.pixelColor(3, 3), shadow) << "lowered inner bevel";
    EXPECT_EQ(shot.pixelColor(116, 36), light);
    // The search area QRect(4, 4, 112, 32) is the 120 by 40 panel minus four pixels per side
    // (bevel, border, bevel), so only caption pixels can differ from the fill there.
    const QRect ink = InkBox(shot, QRect(4, 4, 112, 32), fill);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), 60, 2) << "centred";
    EXPECT_NEAR(ink.center().y(), 20, 4);

    // With left alignment the caption has to start within a few pixels of the free area's left
    // edge at x = 4.
    panel.SetAlignment(Qt::AlignLeft);
    const QRect left = InkBox(panel.grab().toImage(), QRect(4, 4, 112, 32), fill);
    EXPECT_LT(left.left(), 8);
}
