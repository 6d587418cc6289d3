/*
 * Tests the skinned checkbox and radio button, checking behaviour only through their public calls,
 * signals and grabbed pictures. The width test traces how the control sizes itself from its box,
 * padding and caption. The remaining tests use a shown window holding one checkbox and one radio
 * button, so that synthetic mouse and key events, focus and widget grabs reach real, exposed
 * widgets. They cover toggling by mouse, Space and the Alt accelerator; OnClick being raised for
 * user input but not for SetChecked; the action used when nothing listens to OnClick; and which
 * skin picture the box shows when held or disabled.
 */
#include "support/ZelTest.h"

#include "views/controls/CheckboxEx.h"
#include "views/controls/PlayerSkin.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

using namespace zel;

namespace {

// Fixture whose Window owns both controls as Qt children; the constructor waits for exposure
// because mouse clicks, focus and grab need a mapped window.
struct TBoxWindow {
    QWidget Window;
    TCheckboxEx* Box;
    TRadioButtonEx* Radio;
    TBoxWindow() {
        Window.resize(300, 100);
        Box = new TCheckboxEx(&Window);
        Box->setGeometry(10, 10, 100, 21);
        Box->SetCaption(QStringLiteral("&Mark"));
        Radio = new TRadioButtonEx(&Window);
        Radio->setGeometry(10, 50, 100, 21);
        Radio->SetCaption(QStringLiteral("&Exam mode"));
        Window.show();
        (void)QTest::qWaitForWindowExposed(&Window);
    }
};

}  // namespace

// Worked example: the ampersand is not measured, so "&Mark" costs the advance of "Mark". A
// 15-pixel box plus the default 3-pixel padding gives width = text + 18. The box sits at y = 3,
// which is (21 - 15) / 2 in a 21-pixel height, and the text starts at x = 15 + 3 = 18. Padding 8
// widens it to text + 23, and a new caption resizes it again.
TEST(CheckboxEx, WidthIsBoxPaddingAndCaption) {
    TCheckboxEx box;
    box.resize(10, 21);
    box.SetCaption(QStringLiteral("&Mark"));
    const int text = QFontMetrics(box.font()).horizontalAdvance(QStringLiteral("Mark"));
    EXPECT_EQ(box.width(), text + 15 + 3);
    EXPECT_EQ(box.BoxRect(), QRect(0, 3, 15, 15));
    EXPECT_EQ(box.TextRect(), QRect(18, 0, text, 21));
    box.SetPadding(8);
    EXPECT_EQ(box.width(), text + 15 + 8);
    box.SetCaption(QStringLiteral("Mark for review"));
    EXPECT_EQ(box.width(), QFontMetrics(box.font()).horizontalAdvance(QStringLiteral("Mark for review")) + 23);
}

// OnClick is counted three times, for the click, the Space key and Alt+M. The two SetChecked calls
// raise nothing.
TEST(CheckboxEx, ClicksToggleAndRaiseOnClickButCodeDoesNot) {
    TBoxWindow w;
    QSignalSpy boxClicks(w.Box, &TCheckboxEx::OnClick);
    QSignalSpy radioClicks(w.Radio, &TCheckboxEx::OnClick);
    w.Box->SetChecked(true);
    w.Box->SetChecked(false);
    EXPECT_EQ(boxClicks.count(), 0) << "setting Checked in code raises nothing";

    QTest::mouseClick(w.Box, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(w.Box->Checked());
    EXPECT_TRUE(w.Box->hasFocus());
    QTest::keyClick(w.Box, Qt::Key_Space);
    EXPECT_FALSE(w.Box->Checked());
    QTest::keyClick(w.Box, Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(w.Box->Checked());
    EXPECT_EQ(boxClicks.count(), 3);

    // A radio button only checks, and still reports the click.
    QTest::mouseClick(w.Radio, Qt::LeftButton, {}, QPoint(5, 10));
    // Clicking the already checked radio button leaves it checked, yet both clicks are still
    // counted.
    QTest::mouseClick(w.Radio, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(w.Radio->Checked());
    EXPECT_EQ(radioClicks.count(), 2);

    // Released outside (or on the outermost pixels) it does not toggle.
    QTest::mousePress(w.Box, Qt::LeftButton, {}, QPoint(5, 10));
    // Releasing on column 0 counts as outside the control. The check state stays as it was, and
    // Down is cleared all the same.
    QTest::mouseRelease(w.Box, Qt::LeftButton, {}, QPoint(0, 10));
    EXPECT_TRUE(w.Box->Checked());
    EXPECT_FALSE(w.Box->Down());
}

// With no receiver on OnClick, a click runs the assigned action, and SetAction also copies the
// action's text into Caption. Once a receiver is connected, the click goes to it alone and the
// action count stays at 1.
TEST(CheckboxEx, ActionRunsWhenNoOnClickIsConnected) {
    TBoxWindow w;
    QAction action(QStringLiteral("&Timer"));
    int ran = 0;
    QObject::connect(&action, &QAction::triggered, [&] { ++ran; });
    w.Box->SetAction(&action);
    EXPECT_EQ(w.Box->Caption(), QStringLiteral("&Timer"));
    QTest::mouseClick(w.Box, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(w.Box->Checked()) << "toggled before the action ran";
    int clicks = 0;
    QObject::connect(w.Box, &TCheckboxEx::OnClick, [&] { ++clicks; });
    QTest::mouseClick(w.Box, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(clicks, 1);
}

// While the mouse is held down, the box shows the disabled picture of its current state, then
// switches to the picture of the new state on release. A disabled control also uses the _DIS
// picture, and the radio button has its own unchecked picture.
TEST(CheckboxEx, HeldBoxShowsTheDisabledPicture) {
    TBoxWindow w;
    const QRect r = w.Box->BoxRect();
    auto boxImage = [&] { return w.Box->grab().toImage().copy(r); };
    auto same = [](const QImage& AShown, const QImage& APicture) {
        // The box picture is drawn over the parent; compare its opaque
        // pixels only.
        for (int y = 0; y < APicture.height(); ++y)
            for (int x = 0; x < APicture.width(); ++x)
                if (qAlpha(APicture.pixel(x, y)) == 255 && AShown.pixel(x, y) != APicture.pixel(x, y))
                    return false;
        return true;
    };
    EXPECT_TRUE(same(boxImage(), SkinPicture(QStringLiteral("CHECKBOX_UNCHECKED"))));
    QTest::mousePress(w.Box, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(w.Box->Down());
    EXPECT_TRUE(same(boxImage(), SkinPicture(QStringLiteral("CHECKBOX_UNCHECKED_DIS"))));
    QTest::mouseRelease(w.Box, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(same(boxImage(), SkinPicture(QStringLiteral("CHECKBOX_CHECKED"))));
    w.Box->setEnabled(false);
    EXPECT_TRUE(same(boxImage(), SkinPicture(QStringLiteral("CHECKBOX_CHECKED_DIS"))));
    EXPECT_TRUE(same(w.Radio->grab().toImage().copy(w.Radio->BoxRect()), SkinPicture(QStringLiteral("RADIO_UNCHECKED"))));
}
