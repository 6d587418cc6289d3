// The drawn faces of the glyph buttons in their states (normal, hover,
// pressed, disabled), checked at the points their geometry gives.

#include "support/ZelTest.h"

#include "platform/Colors.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SkinPictures.h"
#include "views/controls/ZELCaptionPanel.h"
#include "views/controls/ZELEdits.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

using namespace zel;

namespace {

// The three mouse states DrawIn can produce; disabled faces are not among them and are grabbed
// straight after setEnabled(false).
enum class TState { Normal, Hover, Pressed };

// Gives the label SCOPED_TRACE prints, so a failing check names its state; any value other than
// Hover or Pressed reads as "normal".
const char* StateName(TState AState) {
    switch (AState) {
    case TState::Hover:
        return "hover";
    case TState::Pressed:
        return "pressed";
    default:
        return "normal";
    }
}

// Puts the widget into the state (the mouse over it, then the button down)
// and draws it.
QImage DrawIn(QWidget& AWidget, TState AState) {
    // Hover and pressed both start with the enter event, so a pressed face is drawn with the
    // pointer over the widget too; the point is the centre, e.g. (60, 15) for a 120 x 30 button.
    if (AState != TState::Normal) {
        const QPoint at(AWidget.width() / 2, AWidget.height() / 2);
        QEnterEvent enter(at, at, AWidget.mapToGlobal(QPointF(at)));
        QApplication::sendEvent(&AWidget, &enter);
    }
    // The press lands on the same centre point the enter event used.
    if (AState == TState::Pressed)
        QTest::mousePress(&AWidget, Qt::LeftButton, {}, QPoint(AWidget.width() / 2, AWidget.height() / 2));
    // The grab happens while the button is still down, so the pressed face is the one captured.
    QImage image = AWidget.grab().toImage();
    // Releasing after the grab, at a point outside the widget, leaves the captured image untouched
    // and takes the button out of its pressed state before the next call.
    if (AState == TState::Pressed)
        QTest::mouseRelease(&AWidget, Qt::LeftButton, {}, QPoint(-50, -50));
    // The leave event undoes the enter, so every call starts from the normal state and calls can
    // follow one another in any order.
    if (AState != TState::Normal) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&AWidget, &leave);
    }
    return image;
}

// True when the image holds the picture at the point, pixel for pixel
// where the picture is opaque (and not cut off by the image's edge).
bool HoldsPicture(const QImage& AImage, const QImage& APicture, QPoint AAt) {
    // Converted to ARGB32 so alpha and rgb read the same way whatever format the skin picture is
    // stored in.
    const QImage picture = APicture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor p = picture.pixelColor(x, y);
            // Partly transparent pixels are skipped because their drawn colour depends on what
            // lies beneath; pixels past the image's edge are skipped too, so only the part that
            // lands inside is compared.
            if (p.alpha() != 255 || !AImage.rect().contains(AAt + QPoint(x, y)))
                continue;
            // rgb() drops the alpha, so only red, green and blue have to match.
            if (AImage.pixelColor(AAt.x() + x, AAt.y() + y).rgb() != p.rgb())
                return false;
        }
    // A picture with no opaque pixel inside the image passes without any comparison.
    return true;
}

// A 400 x 200 parent window; widgets created through Add are its children and go with it when the
// test ends.
struct TGlyphWindow {
    QWidget Window;
    TGlyphWindow() { Window.resize(400, 200); }
    // Creates a T with Window as its parent and places it at the given geometry; T must take a
    // QWidget* parent.
    template <class T>
    T* Add(QRect AGeometry) {
        auto* widget = new T(&Window);
        widget->setGeometry(AGeometry);
        return widget;
    }
    // Waits until the window is exposed so later grabs see painted widgets; the wait's result is
    // ignored.
    void Show() {
        Window.show();
        (void)QTest::qWaitForWindowExposed(&Window);
    }
};

}  // namespace

// Each state is checked twice, first on the pause bars and then on the play triangle, at points
// measured from the left edge and the vertical middle and all moved by the case's shift.
TEST(ControlGlyphs, PauseButtonDrawsPlayAndPauseInPenColoursWithThePressedShift) {
    TGlyphWindow w;
    auto* button = w.Add<TPauseButton>(QRect(10, 10, 120, 30));
    w.Show();
    // The vertical middle is h / 2, 15 for the 30-pixel height set above.
    const int h = button->height();
    const QColor fill = RGBColor(0xF5F5F5);
    struct TCase {
        TState State;
        QColor Pen;
        // The pressed shift: 1 moves every checked point one pixel right and down, so the bar line
        // at x = 6 is read at (7, 16) when pressed.
        int D;
    };
    const TCase cases[] = {{TState::Normal, RGBColor(0x214F78), 0},
                           {TState::Hover, RGBColor(0x496D96), 0},
                           {TState::Pressed, RGBColor(0x496D96), 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(StateName(c.State));
        // false shows the two pause bars; SetPause(true) further on shows the play triangle.
        button->SetPause(false);
        const QImage pause = DrawIn(*button, c.State);
        // Two bars of three lines each, with the fill between them.
        for (int x : {6, 7, 8, 13, 14, 15})
            EXPECT_EQ(pause.pixelColor(c.D + x, c.D + h / 2), c.Pen) << "bar line at " << x;
        // Column 10 lies between the bars (8 and 13) and column 5 just left of the first bar; both
        // must show the fill.
        EXPECT_EQ(pause.pixelColor(c.D + 10, c.D + h / 2), fill);
        EXPECT_EQ(pause.pixelColor(c.D + 5, c.D + h / 2), fill);

        button->SetPause(true);
        const QImage play = DrawIn(*button, c.State);
        // The triangle is filled in the normal pen colour from inside; its
        // outline follows the state's pen.
        EXPECT_EQ(play.pixelColor(c.D + 6, c.D + h / 2), c.Pen) << "the upright side";
        EXPECT_EQ(play.pixelColor(c.D + 14, c.D + 4), fill) << "outside the slope";
        // Here every state expects 0x214F78, the normal pen, while the upright side at column 6
        // takes the state's pen.
        EXPECT_EQ(play.pixelColor(c.D + 10, c.D + h / 2), RGBColor(0x214F78)) << "inside the triangle";
    }
}

// The box is a 13-pixel square at x = 10, centred vertically; its inside and the fill below it
// tell the states apart.
TEST(ControlGlyphs, CheckButtonBoxShowsItsStateAndDisabledShowsNone) {
    TGlyphWindow w;
    auto* button = w.Add<TCheckButton>(QRect(10, 10, 120, 30));
    button->SetCaption(QStringLiteral("&Mark"));
    w.Show();
    // For the 30-pixel height the top is (30 - 13) / 2 = 8 by integer division, so the box corner
    // is (10, 8) and the inside point (16, 14).
    const QPoint box(10, (button->height() - 13) / 2);
    const QPoint inside = box + QPoint(6, 6);
    const QColor edge = RGBColor(0xD7D6D2);

    const QImage normal = DrawIn(*button, TState::Normal);
    EXPECT_EQ(normal.pixelColor(box), edge);
    EXPECT_EQ(normal.pixelColor(inside), QColor(Qt::white));
    // (10, 28), twenty pixels below the box corner, lies on the button face outside the box, where
    // the state's fill shows.
    EXPECT_EQ(normal.pixelColor(box + QPoint(0, 20)), RGBColor(0xFFB85C)) << "the fill below the box";

    const QImage hover = DrawIn(*button, TState::Hover);
    EXPECT_EQ(hover.pixelColor(box + QPoint(0, 20)), RGBColor(0xFFD67A));
    EXPECT_EQ(hover.pixelColor(inside), QColor(Qt::white));

    const QImage pressed = DrawIn(*button, TState::Pressed);
    // Unlike the pause and blue buttons, the pressed check box is not moved by a pixel, so its
    // edge is read at the same point.
    EXPECT_EQ(pressed.pixelColor(box), edge) << "no pressed shift";
    EXPECT_NE(pressed.pixelColor(inside), QColor(Qt::white));
    EXPECT_EQ(pressed.pixelColor(inside), RGBColor(0x808080)) << "grey while down";

    // Once checked, the box shows a skin picture one pixel inside its edge; normal and pressed use
    // different pictures.
    button->SetChecked(true);
    EXPECT_TRUE(HoldsPicture(DrawIn(*button, TState::Normal), SkinPicture(QStringLiteral("CHECKED_BTN_1")),
                             box + QPoint(1, 1)));
    EXPECT_TRUE(HoldsPicture(DrawIn(*button, TState::Pressed), SkinPicture(QStringLiteral("CHECKED_BTN_2")),
                             box + QPoint(1, 1)));

    button->setEnabled(false);
    // Grabbed directly: a disabled face shows no hover or press, so DrawIn's events are not
    // needed.
    const QImage disabled = button->grab().toImage();
    EXPECT_NE(disabled.pixelColor(box), edge);
    // Without a box, the inside point shows the same face colour as the point below the box.
    EXPECT_EQ(disabled.pixelColor(inside), disabled.pixelColor(box + QPoint(0, 20))) << "no box";
}

TEST(ControlGlyphs, StartButtonShowsThePictureOfItsStateAtThePressedOffset) {
    TGlyphWindow w;
    // Created directly rather than through Add because its size comes from its picture; only its
    // position is set.
    auto* button = new TPNGButton(&w.Window);
    button->move(10, 10);
    w.Show();
    // Without the focus frame over the picture (a press would focus it).
    button->setFocusPolicy(Qt::NoFocus);
    button->clearFocus();
    const QImage& normal = SkinPicture(QStringLiteral("BUTTON_START"));
    // The button takes exactly the size of its normal picture.
    EXPECT_EQ(button->size(), normal.size());
    EXPECT_TRUE(HoldsPicture(DrawIn(*button, TState::Normal), normal, QPoint(0, 0)));
    EXPECT_TRUE(HoldsPicture(DrawIn(*button, TState::Hover), SkinPicture(QStringLiteral("BUTTON_START_HOVER")),
                             QPoint(0, 0)));
    // Pressed shows the hover picture moved one pixel right and down.
    EXPECT_TRUE(HoldsPicture(DrawIn(*button, TState::Pressed), SkinPicture(QStringLiteral("BUTTON_START_HOVER")),
                             QPoint(1, 1)));
    button->setEnabled(false);
    EXPECT_TRUE(HoldsPicture(button->grab().toImage(), SkinPicture(QStringLiteral("BUTTON_START_DISABLED")),
                             QPoint(0, 0)));
}

TEST(ControlGlyphs, NextAndPreviousArrowsStandBesideTheShiftedCaption) {
    TGlyphWindow w;
    auto* previous = w.Add<TBlueButton>(QRect(10, 10, 120, 30));
    previous->SetCaption(QStringLiteral("Previous"));
    previous->SetPrevIco(true);
    auto* next = w.Add<TBlueButton>(QRect(10, 60, 120, 30));
    next->SetCaption(QStringLiteral("Next"));
    next->SetNextIco(true);
    w.Show();
    const QImage& left = SkinPicture(QStringLiteral("PREV_BTN_ICO"));
    const QImage& right = SkinPicture(QStringLiteral("NEXT_BTN_ICO"));
    const int h = previous->height();
    for (const TState state : {TState::Normal, TState::Hover, TState::Pressed}) {
        SCOPED_TRACE(StateName(state));
        // Only the pressed state shifts both arrows, one pixel right and down.
        const int d = state == TState::Pressed ? 1 : 0;
        // The left arrow starts 8 pixels from the left edge; its top is (h - picture height) / 2.
        EXPECT_TRUE(HoldsPicture(DrawIn(*previous, state), left, QPoint(d + 8, d + (h - left.height()) / 2)));
        // The right arrow ends 10 pixels short of the right edge, so its left is width - picture
        // width - 10.
        EXPECT_TRUE(
            HoldsPicture(DrawIn(*next, state), right, QPoint(d + next->width() - right.width() - 10,
                                                              d + (h - right.height()) / 2)));
    }
    previous->setEnabled(false);
    // The disabled picture takes the unshifted left-arrow place, measured with the enabled
    // picture's height.
    EXPECT_TRUE(HoldsPicture(previous->grab().toImage(), SkinPicture(QStringLiteral("PREV_BTN_D_ICO")),
                             QPoint(8, (h - left.height()) / 2)));

    // The caption moves right of the left arrow and stays left of the right
    // one: the first white column of each caption.
    const auto firstWhite = [](const QImage& AImage) {
        // Scans column by column, so the result is the leftmost column holding any pure white
        // pixel, or -1 when none does.
        for (int x = 0; x < AImage.width(); ++x)
            for (int y = 0; y < AImage.height(); ++y)
                if (AImage.pixelColor(x, y) == QColor(Qt::white))
                    return x;
        return -1;
    };
    // Drawn before re-enabling, so this is the disabled face with its arrow; the plain face that
    // follows is enabled and has no arrow.
    const QImage prevFace = DrawIn(*previous, TState::Normal);
    previous->setEnabled(true);
    previous->SetPrevIco(false);
    const QImage plainFace = DrawIn(*previous, TState::Normal);
    // Only asks that the next button's caption has white somewhere right of column 0.
    EXPECT_GT(firstWhite(DrawIn(*next, TState::Normal)), 0);
    // Only asks that the two first white columns differ, not by how much.
    EXPECT_NE(firstWhite(prevFace), firstWhite(plainFace)) << "the arrow shifts the caption";
}

TEST(ControlGlyphs, CaptionBarGlyphsChangeWithHoverAndPress) {
    TGlyphWindow w;
    auto* bar = w.Add<TZELCaptionPanel>(QRect(0, 0, 380, 76));
    bar->SetMinButton(true);
    bar->SetMaxButton(true);
    w.Show();
    // findChildren searches all descendants of the panel; with minimise and maximise switched on,
    // three buttons are expected.
    const auto buttons = bar->findChildren<TZELSysBtn*>();
    ASSERT_EQ(buttons.size(), 3);
    for (TZELSysBtn* button : buttons) {
        // The class name tells which button's face failed.
        SCOPED_TRACE(button->metaObject()->className());
        const QImage normal = DrawIn(*button, TState::Normal);
        const QImage hover = DrawIn(*button, TState::Hover);
        const QImage pressed = DrawIn(*button, TState::Pressed);
        // Each face draws a glyph (more than one colour) and the states can
        // be told apart.
        const auto colours = [](const QImage& AImage) {
            // Counts distinct raw QRgb values, alpha included.
            QSet<QRgb> seen;
            for (int y = 0; y < AImage.height(); ++y)
                for (int x = 0; x < AImage.width(); ++x)
                    seen.insert(AImage.pixel(x, y));
            return seen.size();
        };
        EXPECT_GT(colours(normal), 1);
        // QImage equality compares contents, so unequal means the faces differ in at least one
        // pixel.
        EXPECT_NE(normal, hover);
        EXPECT_NE(hover, pressed);
    }
}

TEST(ControlGlyphs, UpDownArrowsShowHoverPressAndDisabledPictures) {
    TGlyphWindow w;
    auto* arrows = w.Add<TZELUpDown1>(QRect(10, 10, 16, 25));
    w.Show();
    const QImage& up = SkinPicture(QStringLiteral("DROPDOWNBTN2"));
    const QImage& upHover = SkinPicture(QStringLiteral("DROPDOWNBTN_HOVER2"));
    const QImage& down = SkinPicture(QStringLiteral("DROPDOWNBTN"));
    const QImage& downHover = SkinPicture(QStringLiteral("DROPDOWNBTN_HOVER"));
    // The 10 x 5 picture gives upAt (3, 5): (16 - 10) / 2 = 3 across, and its own height, 5, down;
    // downAt's top is 25 - 5 - 5 = 15.
    ASSERT_EQ(up.size(), QSize(10, 5));
    ASSERT_NE(up, upHover);
    ASSERT_NE(down, downHover);
    // Centred across the width; the up arrow its own height from the top,
    // the down arrow five pixels above its height from the bottom.
    const QPoint upAt(3, 5);
    const QPoint downAt(3, 25 - 5 - 5);
    // (8, 3) lies in the upper arrow's zone and (8, 22) in the lower one's.
    const QPoint inUp(8, 3);
    const QPoint inDown(8, 22);
    const QPoint between(8, 12);  // in neither zone

    struct TCase {
        const char* Name;
        QPoint MoveTo;
        bool Press;
        QPoint PressAt;
        // The references bind to the pictures above, which outlive the cases.
        const QImage& Up;
        QPoint UpShift;
        const QImage& Down;
        QPoint DownShift;
    };
    const TCase cases[] = {
        {"normal", between, false, {}, up, {}, down, {}},
        {"up hover", inUp, false, {}, upHover, {}, down, {}},
        {"down hover", inDown, false, {}, up, {}, downHover, {}},
        {"up pressed", inUp, true, inUp, upHover, {1, 1}, down, {}},
        {"down pressed", inDown, true, inDown, up, {}, downHover, {1, 1}},
        // Pressed, then dragged off the arrow: no hover, so no shift.
        {"up pressed, mouse off", between, true, inUp, up, {}, down, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The pointer moves onto the press point first, so the widget sees it over the zone before
        // the button goes down.
        if (c.Press) {
            QTest::mouseMove(arrows, c.PressAt);
            QTest::mousePress(arrows, Qt::LeftButton, {}, c.PressAt);
        }
        // Moving after the press to a different point gives the dragged-off case.
        QTest::mouseMove(arrows, c.MoveTo);
        const QImage face = arrows->grab().toImage();
        if (c.Press)
            QTest::mouseRelease(arrows, Qt::LeftButton, {}, c.MoveTo);
        EXPECT_TRUE(HoldsPicture(face, c.Up, upAt + c.UpShift));
        EXPECT_TRUE(HoldsPicture(face, c.Down, downAt + c.DownShift));
        // The unshifted place is left to the background where a shift moved the arrow off it.
        if (!c.UpShift.isNull()) {
            // (3, 9) is in the last row of the unshifted up picture; shifted by (1, 1) the picture
            // starts at column 4, so this pixel must show the background.
            EXPECT_EQ(face.pixelColor(upAt + QPoint(0, 4)), QColor(Qt::white));
        }
        EXPECT_EQ(face.pixelColor(0, 0), QColor(Qt::white));
        EXPECT_EQ(face.pixelColor(8, 12), QColor(Qt::white));
    }
    // The last case leaves the pointer between the zones; the leave event ends any hover so the
    // plain up picture shows again.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(arrows, &leave);
    EXPECT_TRUE(HoldsPicture(arrows->grab().toImage(), up, upAt));

    // Disabled: the disabled pictures in the normal places, whatever the mouse does.
    arrows->setEnabled(false);
    // Hover and press are tried on the up arrow while disabled; the press must not register and
    // the faces must not change.
    QTest::mouseMove(arrows, inUp);
    QTest::mousePress(arrows, Qt::LeftButton, {}, inUp);
    const QImage disabled = arrows->grab().toImage();
    QTest::mouseRelease(arrows, Qt::LeftButton, {}, inUp);
    EXPECT_FALSE(arrows->UpPressed());
    EXPECT_TRUE(HoldsPicture(disabled, SkinPicture(QStringLiteral("DROPDOWNBTN_D2")), upAt));
    EXPECT_TRUE(HoldsPicture(disabled, SkinPicture(QStringLiteral("DROPDOWNBTN_D")), downAt));
}
