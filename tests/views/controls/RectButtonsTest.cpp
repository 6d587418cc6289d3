/*
 * Tests the skinned buttons and check box, mainly which handler a click, key or accelerator runs
 * and when a press ends as a click. TButtonWindow builds a fresh window with a line edit and one
 * TRectButton for each case, and counts what ran. The wiring-by-input matrix checks that each
 * input runs exactly one handler, chosen by what is connected. KeyControls supplies the same key
 * and mouse tests to each kind of skinned control. Some tests change globals such as
 * MainFormPixelsPerInch and Win7LargeFonts and restore them before they end.
 */
#include "support/ZelTest.h"

#include "platform/Colors.h"
#include "services/base/ProgramGlobals.h"
#include "views/controls/CheckboxEx.h"
#include "views/controls/PlayerSkin.h"
#include "views/controls/RectButtons.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

using namespace zel;

namespace {

// A window with a line edit and one button wired as a case asks; counts
// what ran.
struct TButtonWindow {
    QWidget Window;
    QLineEdit* Edit;
    TRectButton* Button;
    QAction* Action = nullptr;
    // Counters bumped by the connected lambdas, compared as a whole after each input.
    int Actions = 0, BtnClicks = 0, Clicks = 0, Cancels = 0;

    TButtonWindow() {
        Window.resize(300, 100);
        Edit = new QLineEdit(&Window);
        Edit->setGeometry(10, 10, 100, 24);
        Button = new TRectButton(&Window);
        Button->setGeometry(150, 40, 100, 30);
        // The "&S" in the caption is what the Alt+S accelerator input relies on.
        Button->SetCaption(QStringLiteral("&Start"));
        // OnCancel is always counted, so every case can check that no input raised it by mistake.
        QObject::connect(Button, &TRectButton::OnCancel, [this] { ++Cancels; });
    }
    void LinkAction() {
        // The action's caption matches the button's, so linking it keeps the same accelerator.
        Action = new QAction(QStringLiteral("&Start"), &Window);
        QObject::connect(Action, &QAction::triggered, [this] { ++Actions; });
        Button->SetAction(Action);
    }
    void ConnectBtnClick() { QObject::connect(Button, &TRectButton::OnBtnClick, [this] { ++BtnClicks; }); }
    void ConnectClick() { QObject::connect(Button, &TRectButton::OnClick, [this] { ++Clicks; }); }
    // Waiting until the window is active matters because the keyboard inputs need focus in this
    // window.
    void Show() {
        Window.show();
        Window.activateWindow();
        (void)QTest::qWaitForWindowActive(&Window);
    }
};

// Counts of the three handlers, compared as one value so a failure shows all three.
struct TRan {
    int Action, BtnClick, Click;
    bool operator==(const TRan&) const = default;
};

// Lets the test framework print a TRan in failure messages instead of raw bytes.
void PrintTo(const TRan& ARan, std::ostream* AOut) {
    *AOut << "{action " << ARan.Action << ", OnBtnClick " << ARan.BtnClick << ", OnClick " << ARan.Click << "}";
}

}  // namespace

// Every wiring is tried with every input, each on a fresh window so connections never accumulate.
// OnBtnClick takes precedence over the action, and the action over OnClick.
TEST(RectButton, EachInputRunsTheOneHandlerTheWiringSays) {
    struct TWiring {
        const char* Name;
        std::function<void(TButtonWindow&)> Wire;
        TRan Expected;
    };
    // When OnBtnClick is connected to the action's own trigger, the action runs once, and
    // OnBtnClick is not counted since no counting lambda is on it.
    const TWiring wirings[] = {
        {"action only", [](TButtonWindow& w) { w.LinkAction(); }, {1, 0, 0}},
        {"OnBtnClick only", [](TButtonWindow& w) { w.ConnectBtnClick(); }, {0, 1, 0}},
        {"OnClick only", [](TButtonWindow& w) { w.ConnectClick(); }, {0, 0, 1}},
        {"OnBtnClick wins over OnClick",
         [](TButtonWindow& w) {
             w.ConnectBtnClick();
             w.ConnectClick();
         },
         {0, 1, 0}},
        {"action and another OnBtnClick: only OnBtnClick",
         [](TButtonWindow& w) {
             w.LinkAction();
             w.ConnectBtnClick();
             w.ConnectClick();
         },
         {0, 1, 0}},
        {"OnBtnClick is the action's own trigger: the action once",
         [](TButtonWindow& w) {
             w.LinkAction();
             QObject::connect(w.Button, &TRectButton::OnBtnClick, w.Action, &QAction::trigger);
             w.ConnectClick();
         },
         {1, 0, 0}},
        {"action wins over OnClick",
         [](TButtonWindow& w) {
             w.LinkAction();
             w.ConnectClick();
         },
         {1, 0, 0}},
    };
    struct TInput {
        const char* Name;
        std::function<void(TButtonWindow&)> Do;
    };
    const TInput inputs[] = {
        {"mouse click", [](TButtonWindow& w) { QTest::mouseClick(w.Button, Qt::LeftButton, {}, QPoint(50, 15)); }},
        {"Enter on the focused button",
         [](TButtonWindow& w) {
             w.Button->setFocus();
             QTest::keyClick(w.Button, Qt::Key_Return);
         }},
        {"Space on the focused button",
         [](TButtonWindow& w) {
             w.Button->setFocus();
             QTest::keyClick(w.Button, Qt::Key_Space);
         }},
        {"Enter elsewhere on a Default button",
         [](TButtonWindow& w) {
             // The Default flag lets Enter typed in the line edit reach the button.
             w.Button->SetDefault(true);
             w.Edit->setFocus();
             QTest::keyClick(w.Edit, Qt::Key_Return);
         }},
        {"Alt and the accelerator",
         [](TButtonWindow& w) {
             w.Edit->setFocus();
             // Alt+S goes to the line edit, so only the accelerator can reach the button.
             QTest::keyClick(w.Edit, Qt::Key_S, Qt::AltModifier);
         }},
    };
    for (const TWiring& wiring : wirings) {
        for (const TInput& input : inputs) {
            SCOPED_TRACE(testing::Message() << wiring.Name << " / " << input.Name);
            TButtonWindow w;
            wiring.Wire(w);
            w.Show();
            input.Do(w);
            EXPECT_EQ((TRan{w.Actions, w.BtnClicks, w.Clicks}), wiring.Expected);
            EXPECT_EQ(w.Cancels, 0);
            // After every input the button must be back up, not stuck pressed.
            EXPECT_FALSE(w.Button->Down());
        }
    }
}

TEST(RectButton, EscapeRaisesOnCancelOfACancelButtonOnly) {
    TButtonWindow w;
    w.ConnectBtnClick();
    w.ConnectClick();
    w.Show();
    w.Edit->setFocus();
    // Escape from the edit raises nothing while the button is not a Cancel button.
    QTest::keyClick(w.Edit, Qt::Key_Escape);
    EXPECT_EQ(w.Cancels, 0) << "not a Cancel button";
    w.Button->SetCancel(true);
    QTest::keyClick(w.Edit, Qt::Key_Escape);
    w.Button->setFocus();
    QTest::keyClick(w.Button, Qt::Key_Escape);
    // After SetCancel, Escape raises OnCancel twice: once from the edit and once on the focused
    // button.
    EXPECT_EQ(w.Cancels, 2);
    EXPECT_EQ(w.BtnClicks + w.Clicks, 0) << "Escape never clicks";
    // Enter with a modifier does not click a Default button.
    w.Button->SetDefault(true);
    w.Edit->setFocus();
    // Shift+Enter is not accepted as the plain Enter that clicks a Default button.
    QTest::keyClick(w.Edit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(w.BtnClicks, 0);
}

TEST(RectButton, ReleaseOutsideOrOnTheOutermostPixelsDoesNotClick) {
    TButtonWindow w;
    w.ConnectBtnClick();
    w.Show();
    // On a 100 by 30 button, x 0 and 99 and y 0 and 29 are the outermost pixels; the others are
    // outside.
    const QPoint points[] = {{0, 15}, {99, 15}, {50, 0}, {50, 29}, {150, 15}, {-5, -5}};
    for (QPoint p : points) {
        QTest::mousePress(w.Button, Qt::LeftButton, {}, QPoint(50, 15));
        EXPECT_TRUE(w.Button->Down());
        // Each release ends the press, but none of these points clicks.
        QTest::mouseRelease(w.Button, Qt::LeftButton, {}, p);
        EXPECT_FALSE(w.Button->Down());
    }
    EXPECT_EQ(w.BtnClicks, 0);
    // (1,1) and (98,28), one pixel in from the edges, do click.
    QTest::mouseClick(w.Button, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseClick(w.Button, Qt::LeftButton, {}, QPoint(98, 28));
    EXPECT_EQ(w.BtnClicks, 2);
}

TEST(RectButton, DisabledButtonNeitherPressesNorClicks) {
    TButtonWindow w;
    w.ConnectBtnClick();
    w.Button->SetDefault(true);
    w.Show();
    // The button is disabled after showing, so Default and the accelerator are set but must not
    // act.
    w.Button->setEnabled(false);
    QTest::mouseClick(w.Button, Qt::LeftButton, {}, QPoint(50, 15));
    w.Edit->setFocus();
    QTest::keyClick(w.Edit, Qt::Key_Return);
    QTest::keyClick(w.Edit, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(w.BtnClicks, 0);
    EXPECT_FALSE(w.Button->Down());
    // The disabled fill colour is read at (50, 2), inside the top rows and away from the caption.
    EXPECT_EQ(w.Button->grab().toImage().pixelColor(50, 2), RGBColor(0xC4CED7));
}

TEST(RectButton, ActionGivesCaptionAndState) {
    TButtonWindow w;
    w.LinkAction();
    EXPECT_EQ(w.Button->Caption(), QStringLiteral("&Start"));
    // Changing the action's text and enabled state updates the button at once.
    w.Action->setText(QStringLiteral("&Go"));
    w.Action->setEnabled(false);
    EXPECT_EQ(w.Button->Caption(), QStringLiteral("&Go"));
    EXPECT_FALSE(w.Button->isEnabled());
}

TEST(RectButton, PaintsFillShiftFocusAndCaption) {
    TButtonWindow w;
    w.Show();
    TRectButton* b = w.Button;
    auto pixel = [&](int AX, int AY) { return b->grab().toImage().pixelColor(AX, AY); };
    const QColor main = RGBColor(0x215884);
    EXPECT_EQ(pixel(50, 2), main);
    // The normal fill does not reach the last column and row.
    EXPECT_NE(pixel(99, 29), main) << "the fill stops a pixel short of the right and bottom";
    EXPECT_NE(pixel(50, 15), main) << "the white caption in the middle";

    QSignalSpy entered(b, &TRectButton::OnMouseEnter);
    // A synthetic enter event makes the button hover and raise OnMouseEnter once, and the fill
    // takes the hover colour.
    QEnterEvent enter(QPointF(50, 5), QPointF(50, 5), QPointF(b->mapToGlobal(QPoint(50, 5))));
    QApplication::sendEvent(b, &enter);
    EXPECT_TRUE(b->MouseOnControl());
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(pixel(50, 2), RGBColor(0x376991));

    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(50, 5));
    // While pressed the fill shifts one pixel right and down: (0,0) is no longer fill, and the far
    // corner (99,29) now is.
    EXPECT_NE(pixel(0, 0), pixel(1, 1)) << "pressed: the fill moves one pixel";
    EXPECT_EQ(pixel(99, 29), pixel(1, 1));
    // Releasing outside ends the press without a click.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(200, 200));

    w.Edit->setFocus();
    const QImage unfocused = b->grab().toImage();
    b->setFocus();
    const QImage focused = b->grab().toImage();
    // The focused button draws a dotted frame whose pixel at (1,1) has the frame colour and
    // differs from the unfocused image.
    EXPECT_EQ(focused.pixelColor(1, 1), RGBColor(0xC0C0C0)) << "dotted frame";
    EXPECT_NE(focused.pixelColor(1, 1), unfocused.pixelColor(1, 1));
}

TEST(RectButton, CaptionWidthsUseTheFontInUse) {
    TRectButton button;
    button.SetCaption(QStringLiteral("&Review"));
    QFont at13 = button.font();
    at13.setPointSize(13);
    // Widths are measured at 13 points without the "&", which only marks the accelerator.
    const int text = QFontMetrics(at13).horizontalAdvance(QStringLiteral("Review"));
    EXPECT_EQ(button.CaptionWidth(), text + 10);
    button.resize(text + 24, 30);
    // The boundary is exact: a width of the caption's text plus 24 still counts, and plus 25 no
    // longer does.
    EXPECT_TRUE(button.CaptionDontIntermeddle());
    button.resize(text + 25, 30);
    EXPECT_FALSE(button.CaptionDontIntermeddle());

    const int saved = MainFormPixelsPerInch;
    // At 120 pixels per inch the display size drops to 10 points, and AutoSize uses that size: the
    // text at 10 points plus 20.
    MainFormPixelsPerInch = 120;
    EXPECT_EQ(button.DisplayFontSize(), 10);
    QFont at10 = button.font();
    at10.setPointSize(10);
    button.AutoSize();
    EXPECT_EQ(button.width(), QFontMetrics(at10).horizontalAdvance(QStringLiteral("Review")) + 20);
    // Restores the global so later tests see the usual pixels per inch.
    MainFormPixelsPerInch = saved;
}

TEST(CheckButton, ToggleComesBeforeTheHandler) {
    TCheckButton button;
    button.resize(120, 30);
    std::vector<bool> seen;
    // The handler records Checked as it runs, so the recorded values show the toggle already done:
    // true after the first click, false after the second.
    QObject::connect(&button, &TRectButton::OnBtnClick, [&] { seen.push_back(button.Checked()); });
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(60, 15));
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(60, 15));
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    button.SetCaption(QStringLiteral("&Mark"));
    QFont at13 = button.font();
    at13.setPointSize(13);
    // The caption keeps 6 pixels from the box and from the right edge.
    EXPECT_EQ(button.CaptionWidth(), QFontMetrics(at13).horizontalAdvance(QStringLiteral("Mark")) + 23 + 12);
}

// The menu opens above the button at a distance set by its item count, and a press that opens the
// menu ends as one click when the menu closes.
TEST(PopupButton, MenuOpensAboveTheButtonAndTheReleaseClicks) {
    QWidget window;
    window.setGeometry(100, 300, 300, 200);
    auto* button = new TPopupButton(&window);
    button->setGeometry(20, 100, 120, 30);
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    menu.addAction(QStringLiteral("Two"));
    menu.addAction(QStringLiteral("Three"));
    button->SetPopupMenu(&menu);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    // By default the menu opens 66 pixels above the button's top left, for both argument values.
    EXPECT_EQ(button->PopupPoint(true), origin - QPoint(0, 66));
    EXPECT_EQ(button->PopupPoint(false), origin - QPoint(0, 66));
    Win7LargeFonts = true;
    const int saved = MainFormPixelsPerInch;
    MainFormPixelsPerInch = 120;
    // With large fonts the offset is three times a per-item height plus 6, 24 at 120 pixels per
    // inch and 27 at 144. The default 66 fits the same form with 20.
    EXPECT_EQ(button->PopupPoint(true), origin - QPoint(0, 3 * 24 + 6));
    MainFormPixelsPerInch = 144;
    EXPECT_EQ(button->PopupPoint(true), origin - QPoint(0, 3 * 27 + 6));
    EXPECT_EQ(button->PopupPoint(false), origin - QPoint(0, 66)) << "the Space key keeps the default step";
    // Both globals are restored before the click part of the test.
    MainFormPixelsPerInch = saved;
    Win7LargeFonts = false;

    int clicks = 0;
    QObject::connect(button, &TRectButton::OnClick, [&] { ++clicks; });
    bool shown = false;
    // The press blocks while the menu is open; this timer records that it is visible, then closes
    // it.
    QTimer::singleShot(0, [&] {
        shown = menu.isVisible();
        menu.close();
    });
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(60, 15));
    EXPECT_TRUE(shown);
    // Closing the menu ends the press as a single OnClick, and the button comes back up.
    EXPECT_EQ(clicks, 1) << "closing the menu ends the press as a click";
    EXPECT_FALSE(button->Down());
}

namespace {

// One skinned control under a key test: how to make it, the key that
// presses it, and what counts as its click.
struct TKeyControl {
    const char* Name;
    Qt::Key Key;
    std::function<QWidget*(QWidget* AParent, int& AClicks)> Make;
};

// Each entry makes its control in the given parent and connects a counter to what counts as that
// control's click.
std::vector<TKeyControl> KeyControls() {
    // Generic over the button types, so TRectButton and TCheckButton share one OnClick hookup. The
    // counter is taken by reference and must outlive the control.
    auto button = [](auto* AControl, int& AClicks) {
        QObject::connect(AControl, &TRectButton::OnClick, [&AClicks] { ++AClicks; });
        return AControl;
    };
    return {
        {"button, Enter", Qt::Key_Return, [=](QWidget* P, int& C) { return button(new TRectButton(P), C); }},
        {"button, Space", Qt::Key_Space, [=](QWidget* P, int& C) { return button(new TRectButton(P), C); }},
        {"toggle button, Enter", Qt::Key_Return, [=](QWidget* P, int& C) { return button(new TCheckButton(P), C); }},
        {"check box, Space", Qt::Key_Space,
         [](QWidget* P, int& C) {
             auto* box = new TCheckboxEx(P);
             QObject::connect(box, &TCheckboxEx::OnClick, [&C] { ++C; });
             return box;
         }},
        {"popup button, Space", Qt::Key_Space,
         [](QWidget* P, int& C) {
             auto* popup = new TPopupButton(P);
             auto* menu = new QMenu(popup);
             menu->addAction(QStringLiteral("One"));
             // The menu counts as the click; it closes as it opens.
             QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &C] {
                 ++C;
                 QTimer::singleShot(0, menu, &QMenu::close);
             });
             popup->SetPopupMenu(menu);
             return popup;
         }},
    };
}

}  // namespace

// The release of a key clicks only the control that took its press: the
// Enter that closed a dialog, or a press that went elsewhere before the
// focus came here, ends without a click.
TEST(SkinnedControls, AKeyReleaseClicksOnlyTheControlThatTookItsPress) {
    // For each control kind, three cases must not click: a release with no press of its own, and a
    // press whose focus left before the release. Its own press and release clicks once, and key
    // repeats add nothing.
    for (const TKeyControl& c : KeyControls()) {
        SCOPED_TRACE(c.Name);
        QWidget window;
        window.resize(300, 120);
        auto* edit = new QLineEdit(&window);
        edit->setGeometry(10, 10, 100, 24);
        int clicks = 0;
        QWidget* control = c.Make(&window, clicks);
        control->setGeometry(150, 40, 120, 30);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);

        // A dialog opened over the focused control takes the press of Enter
        // (its Default button closes it); the release reaches the control.
        control->setFocus();
        {
            // The dialog takes the Enter press: its Default button accepts it while the control
            // below still has the focus.
            QDialog dialog(&window);
            auto* ok = new TRectButton(&dialog);
            ok->SetDefault(true);
            QObject::connect(ok, &TRectButton::OnClick, &dialog, &QDialog::accept);
            auto* name = new QLineEdit(&dialog);
            QTimer::singleShot(0, [&] {
                name->setFocus();
                // Only the press is sent; the release is left for the control below.
                QTest::keyPress(name, Qt::Key_Return);
            });
            ASSERT_EQ(dialog.exec(), QDialog::Accepted);
        }
        control->setFocus();
        // Both keys are released, since for some controls the key under test is Space and not
        // Enter.
        QTest::keyRelease(control, Qt::Key_Return);
        QTest::keyRelease(control, c.Key);
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, 0) << "a release without its press";

        // A press that left with the focus ends unclicked too.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        control->setFocus();
        ASSERT_TRUE(control->hasFocus());
        QTest::keyPress(control, c.Key);
        // The focus goes to the edit and back between press and release, which must drop the
        // pending press.
        edit->setFocus();
        control->setFocus();
        QTest::keyRelease(control, c.Key);
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, 0) << "the focus left between press and release";

        // Its own press and release: one click.
        QTest::keyClick(control, c.Key);
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, 1);
        // A held key repeats its press, not its click.
        QTest::keyPress(control, c.Key);
        for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
            // The autorepeat flag marks these as the repeats of a held key. Neither repeat may
            // click, so only the final real release adds the second click.
            QKeyEvent repeat(type, c.Key, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(control, &repeat);
        }
        QTest::keyRelease(control, c.Key);
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, 2);
    }
}

// Only the left button clicks: a right click on a command button (Rename,
// Properties) or a check box runs nothing.
TEST(SkinnedControls, ARightOrMiddleClickRunsNothing) {
    // Runs the same control kinds as the key test, each in a fresh window.
    for (const TKeyControl& c : KeyControls()) {
        SCOPED_TRACE(c.Name);
        QWidget window;
        window.resize(300, 120);
        int clicks = 0;
        QWidget* control = c.Make(&window, clicks);
        control->setGeometry(150, 40, 120, 30);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        const QPoint inside = control->rect().center();
        // The click goes to the control's centre, so any click of the control would land inside
        // it.
        QTest::mouseClick(control, Qt::RightButton, {}, inside);
        QTest::mouseClick(control, Qt::MiddleButton, {}, inside);
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks, 0);
        QTest::mouseClick(control, Qt::LeftButton, {}, inside);
        QCoreApplication::processEvents();
        // One left click counts exactly once after the right and middle clicks counted nothing.
        EXPECT_EQ(clicks, 1);
    }
}
