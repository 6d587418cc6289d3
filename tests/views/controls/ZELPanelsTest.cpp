/*
 * Tests the sizeable, movable panel and the styled work panel. ChooseCommand is first checked as a
 * pure function of point, size, enabled zones and the move flag. TPanelWindow then hosts a panel
 * that fills a frameless window. Its presses, moves and releases carry explicit screen positions,
 * and the window's geometry is compared after each drag. The work-panel tests grab the painted
 * image and compare single pixels with the expected colours for each draw style and for captions.
 */
#include "support/ZelTest.h"

#include "platform/Colors.h"
#include "views/controls/ZELPanels.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace zel;

// On a 100x60 panel, the left and top bands are 7 pixels wide (0 to 6) and the right and bottom
// bands 6 (94 to 99 and 54 to 59). Where two side bands overlap and only the sides are enabled,
// left plus top yields top and right plus bottom yields bottom. An enabled corner beats both
// sides. A point in a band with no enabled zone falls back to move when moving is allowed.
TEST(ZELBasePanel, ZonesAreTestedInTheirFixedOrder) {
    const QSize size(100, 60);
    const TSizeableType all{stLeft, stLeftTop, stTop, stRightTop, stRight, stRightBottom, stBottom, stLeftBottom};
    struct TCase {
        const char* Name;
        QPoint Point;
        TSizeableType Sizeable;
        bool Move;
        TSizeMoveCommand Expected;
    };
    const TCase cases[] = {
        {"left band is 7 pixels", {6, 30}, all, false, smSizeLeft},
        {"past the left band", {7, 30}, all, false, smNone},
        {"right band is 6 pixels", {94, 30}, all, false, smSizeRight},
        {"before the right band", {93, 30}, all, false, smNone},
        {"top band is 7 pixels", {50, 6}, all, false, smSizeTop},
        {"bottom band is 6 pixels", {50, 54}, all, false, smSizeBottom},
        {"above the bottom band", {50, 53}, all, false, smNone},
        {"top comes after left", {3, 3}, {stLeft, stTop}, false, smSizeTop},
        {"an enabled corner wins", {3, 3}, {stLeft, stTop, stLeftTop}, false, smSizeTopLeft},
        {"top-right corner", {97, 3}, all, false, smSizeTopRight},
        {"bottom-left corner", {3, 57}, all, false, smSizeBottomLeft},
        {"bottom-right corner", {97, 57}, all, false, smSizeBottomRight},
        {"bottom comes after right", {97, 57}, {stRight, stBottom}, false, smSizeBottom},
        {"a disabled zone leaves the move", {3, 30}, {stTop}, true, smMove},
        {"an enabled zone wins over the move", {3, 30}, {stLeft}, true, smSizeLeft},
        {"no zone and no move", {50, 30}, all, false, smNone},
        {"the middle moves", {50, 30}, all, true, smMove},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TZELBasePanel::ChooseCommand(c.Point, size, c.Sizeable, c.Move), c.Expected);
    }
}

namespace {

// A borderless window filled by a panel; presses and moves carry explicit
// screen positions, since the window moves under the mouse.
class TPanelWindow {
public:
    // The panel covers the whole 300x200 window at (100, 100), so panel coordinates equal the
    // window's client coordinates.
    TPanelWindow() : Panel(new TZELBasePanel(&Window)) {
        Window.setWindowFlags(Qt::FramelessWindowHint);
        Window.setGeometry(100, 100, 300, 200);
        Panel->setGeometry(0, 0, 300, 200);
        Window.show();
        (void)QTest::qWaitForWindowExposed(&Window);
    }

    // A move names no button but holds it, and a release names the button but holds none, matching
    // how Qt reports these events.
    void Send(QEvent::Type AType, QPoint ALocal, QPoint AGlobal, Qt::MouseButton AButton = Qt::LeftButton) {
        const Qt::MouseButtons held = AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(AButton);
        QMouseEvent event(AType, ALocal, AGlobal, AType == QEvent::MouseMove ? Qt::NoButton : AButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(Panel, &event);
    }

    // Presses at ALocal, drags by ADelta and releases.
    void Drag(QPoint ALocal, QPoint ADelta, Qt::MouseButton AButton = Qt::LeftButton) {
        // The screen position is taken once, before the press. A later mapToGlobal would already
        // reflect the window's new position.
        const QPoint global = Panel->mapToGlobal(ALocal);
        Send(QEvent::MouseButtonPress, ALocal, global, AButton);
        Send(QEvent::MouseMove, ALocal + ADelta, global + ADelta, AButton);
        Send(QEvent::MouseButtonRelease, ALocal + ADelta, global + ADelta, AButton);
    }

    QWidget Window;
    TZELBasePanel* Panel;
};

}  // namespace

// Each case drags by (10, 20) from (100, 100, 300, 200). Sizing left moves the left edge to 110
// and narrows the window to 290, and sizing top moves the top edge to 120 and shortens it to 180.
// A move shifts the position only.
TEST(ZELBasePanel, PressInEachZoneMovesOrResizesTheWindow) {
    struct TCase {
        const char* Name;
        QPoint Press;
        TSizeMoveCommand Command;
        QRect After;  // from (100, 100, 300, 200), dragged by (10, 20)
    };
    const TCase cases[] = {
        {"left", {2, 100}, smSizeLeft, QRect(110, 100, 290, 200)},
        {"right", {297, 100}, smSizeRight, QRect(100, 100, 310, 200)},
        {"top", {150, 2}, smSizeTop, QRect(100, 120, 300, 180)},
        {"bottom", {150, 197}, smSizeBottom, QRect(100, 100, 300, 220)},
        {"top-left", {2, 2}, smSizeTopLeft, QRect(110, 120, 290, 180)},
        {"top-right", {297, 2}, smSizeTopRight, QRect(100, 120, 310, 180)},
        {"bottom-left", {2, 197}, smSizeBottomLeft, QRect(110, 100, 290, 220)},
        {"bottom-right", {297, 197}, smSizeBottomRight, QRect(100, 100, 310, 220)},
        {"move", {150, 100}, smMove, QRect(110, 120, 300, 200)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPanelWindow w;
        w.Panel->SetSizeableType({stLeft, stLeftTop, stTop, stRightTop, stRight, stRightBottom, stBottom, stLeftBottom});
        w.Panel->SetMoveParentWithPanel(true);
        w.Drag(c.Press, QPoint(10, 20));
        EXPECT_EQ(w.Panel->LastCommand(), c.Command);
        EXPECT_EQ(w.Window.geometry(), c.After);
        EXPECT_EQ(w.Panel->ParentForm(), &w.Window) << "the parent is taken and kept";
    }
}

// No command starts, and the geometry stays put, in three cases: the pressed band's zone is
// disabled and moving is off, the press uses the right button, or the window is maximised.
TEST(ZELBasePanel, NothingStartsWithoutAZoneOrOnAMaximisedWindow) {
    {
        SCOPED_TRACE("no enabled zone, no move");
        TPanelWindow w;
        w.Panel->SetSizeableType({stBottom});
        w.Drag(QPoint(2, 100), QPoint(10, 20));
        EXPECT_EQ(w.Panel->LastCommand(), smNone);
        EXPECT_EQ(w.Window.geometry(), QRect(100, 100, 300, 200));
    }
    {
        SCOPED_TRACE("right button");
        TPanelWindow w;
        w.Panel->SetMoveParentWithPanel(true);
        w.Drag(QPoint(150, 100), QPoint(10, 20), Qt::RightButton);
        EXPECT_EQ(w.Panel->LastCommand(), smNone);
        EXPECT_EQ(w.Window.geometry(), QRect(100, 100, 300, 200));
    }
    {
        SCOPED_TRACE("maximised");
        TPanelWindow w;
        w.Panel->SetMoveParentWithPanel(true);
        w.Panel->SetSizeableType({stLeft});
        w.Window.setWindowState(Qt::WindowMaximized);
        // The geometry is read after maximising, so the comparison uses the maximised rectangle.
        const QRect maximised = w.Window.geometry();
        w.Drag(QPoint(150, 100), QPoint(10, 20));
        w.Drag(QPoint(2, 100), QPoint(10, 20));
        EXPECT_EQ(w.Panel->LastCommand(), smNone);
        EXPECT_EQ(w.Window.geometry(), maximised);
    }
}

// The inner panel's parent is a panel, not a window, so dragging it does nothing until
// SetParentForm names the window. The same drag then moves the window by (10, 20).
TEST(ZELBasePanel, NestedPanelWaitsForItsOwnerToNameTheWindow) {
    TPanelWindow w;
    auto* inner = new TZELBasePanel(w.Panel);
    inner->setGeometry(50, 50, 100, 50);
    inner->show();
    inner->SetMoveParentWithPanel(true);
    auto drag = [&] {
        const QPoint local(50, 25);
        const QPoint global = inner->mapToGlobal(local);
        for (auto [type, delta] : {std::pair{QEvent::MouseButtonPress, QPoint()},
                                   std::pair{QEvent::MouseMove, QPoint(10, 20)},
                                   std::pair{QEvent::MouseButtonRelease, QPoint(10, 20)}}) {
            // Built inline rather than through Send, because Send always targets the outer panel.
            QMouseEvent event(type, local + delta, global + delta, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(inner, &event);
        }
    };
    drag();
    EXPECT_EQ(w.Window.geometry(), QRect(100, 100, 300, 200)) << "its parent is a panel, not a window";
    inner->SetParentForm(&w.Window);
    drag();
    EXPECT_EQ(w.Window.geometry(), QRect(110, 120, 300, 200));
}

TEST(ZELBasePanel, CursorShowsTheEnabledZoneUnderThePointer) {
    TPanelWindow w;
    // With only the bottom and bottom-right zones enabled, the bottom band shows a vertical cursor
    // along its whole length, the corner a diagonal one, and the middle an arrow.
    w.Panel->SetSizeableType({stBottom, stRightBottom});
    auto at = [&](QPoint APoint) {
        w.Send(QEvent::MouseMove, APoint, w.Panel->mapToGlobal(APoint), Qt::NoButton);
        return w.Panel->cursor().shape();
    };
    EXPECT_EQ(at({150, 197}), Qt::SizeVerCursor);
    EXPECT_EQ(at({2, 197}), Qt::SizeVerCursor) << "the bottom band holds along its whole length";
    EXPECT_EQ(at({297, 197}), Qt::SizeFDiagCursor);
    EXPECT_EQ(at({2, 100}), Qt::SizeFDiagCursor) << "a band without an enabled zone keeps the cursor";
    EXPECT_EQ(at({150, 100}), Qt::ArrowCursor);
    w.Window.setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(at({150, w.Panel->height() - 2}), Qt::ArrowCursor) << "a maximised window shows no sizing cursor";
}

namespace {

// Renders the panel off screen so single pixels can be checked.
QImage Draw(TZELWorkPanel& APanel) { return APanel.grab().toImage(); }

}  // namespace

// The default style is dsSimple with a light grey colour, and OnPaint fires for the first grab.
// Each style change is followed by a fresh grab before its pixels are checked.
TEST(ZELWorkPanel, EachDrawStylePaintsItsLook) {
    const QColor background = RGBColor(0xF5F5F5);
    const QColor border = RGBColor(0x839096);
    const QColor light = RGBColor(0xD1D5D6);
    TZELWorkPanel panel;
    panel.resize(120, 40);
    EXPECT_EQ(panel.DrawStyle(), dsSimple);
    EXPECT_EQ(panel.Color(), background);
    QSignalSpy painted(&panel, &TZELWorkPanel::OnPaint);

    QImage image = Draw(panel);
    EXPECT_EQ(image.pixelColor(60, 20), RGBColor(0x0061B0));
    EXPECT_EQ(painted.count(), 1);

    panel.SetDrawStyle(dsWork);
    image = Draw(panel);
    EXPECT_EQ(image.pixelColor(0, 20), border);
    EXPECT_EQ(image.pixelColor(119, 20), border);
    EXPECT_EQ(image.pixelColor(60, 39), background) << "no bottom line unless asked";
    EXPECT_EQ(image.pixelColor(60, 0), background);
    panel.SetBottomLine(true);
    EXPECT_EQ(Draw(panel).pixelColor(60, 39), border);
    panel.SetBottomLine(false);

    // At 120x20 the border corners are light, and a hatch line passes through (10, 10) but not
    // (12, 10).
    panel.SetDrawStyle(dsBDiagonal);
    panel.resize(120, 20);
    image = Draw(panel);
    EXPECT_EQ(image.pixelColor(0, 0), light);
    EXPECT_EQ(image.pixelColor(119, 19), light);
    EXPECT_EQ(image.pixelColor(10, 10), RGBColor(0xC4C4C4)) << "the hatch line from (20, 0) to (0, 20)";
    EXPECT_EQ(image.pixelColor(12, 10), RGBColor(0xF4F4F4));

    panel.SetDrawStyle(dsWorkTop);
    panel.SetWorkPanelBorderColor(Qt::red);
    image = Draw(panel);
    EXPECT_EQ(image.pixelColor(60, 0), light) << "the work-top edges ignore the border colour";
    EXPECT_EQ(image.pixelColor(0, 10), light);
    EXPECT_EQ(image.pixelColor(60, 10), background);
    // The border colour is restored so that later styles start from the defaults.
    panel.SetWorkPanelBorderColor(border);

    panel.SetDrawStyle(dsClean);
    panel.SetColor(Qt::green);
    EXPECT_EQ(Draw(panel).pixelColor(0, 0), QColor(Qt::green));
    // The default colour is restored after the green check.
    panel.SetColor(background);
}

// With neither icon nor text, dsCaption draws only the border-coloured left edge and leaves
// everything from x 1 to 398 in the background colour.
TEST(ZELWorkPanel, CaptionStyleShowsIconAndText) {
    TZELWorkPanel panel;
    panel.resize(400, 50);
    panel.SetDrawStyle(dsCaption);
    const QColor background = panel.Color();
    // Nothing but the edges without an icon or text.
    QImage image = Draw(panel);
    EXPECT_EQ(image.pixelColor(0, 25), RGBColor(0x839096));
    for (int x = 1; x < 399; ++x)
        for (int y = 0; y < 50; ++y)
            ASSERT_EQ(image.pixelColor(x, y), background) << x << "," << y;

    auto inkIn = [](const QImage& AImage, QRect ARect, QColor ABackground) {
        for (int x = ARect.left(); x <= ARect.right(); ++x)
            for (int y = ARect.top(); y <= ARect.bottom(); ++y)
                if (AImage.pixelColor(x, y) != ABackground)
                    return true;
        return false;
    };
    panel.SetCaption(QStringLiteral("Warning"));
    image = Draw(panel);
    // Without an icon, the text starts near x 11.
    EXPECT_TRUE(inkIn(image, QRect(11, 5, 30, 40), background)) << "text at x 11 without an icon";

    // pcsWarning adds a 48-pixel icon at x 11 and pushes the text to x 70 (48 + 22). The left
    // margin stays empty, and the caption is drawn at a weight other than normal.
    panel.SetPanelCaptionStyle(pcsWarning);
    image = Draw(panel);
    EXPECT_TRUE(inkIn(image, QRect(11, 1, 48, 48), background)) << "the icon at x 11";
    EXPECT_FALSE(inkIn(image, QRect(1, 1, 9, 48), background));
    EXPECT_TRUE(inkIn(image, QRect(48 + 22, 5, 30, 40), background)) << "the text after the icon";
    EXPECT_NE(panel.CanvasFont().weight(), QFont::Normal);
}
