/*
 * Checks how the exhibit windows size and show pictures. It covers the single-picture form: its
 * size against a fixed 1600 by 900 work area, its border, centring and wheel scrolling. It also
 * covers the multi-picture form: its size against the real primary screen, and how it switches
 * tabs, scrolls and closes. Picture() builds solid images whose size is all that matters to these
 * checks. Each test first builds a test::TEnglishPackTexts, and the caption checks expect the
 * English texts.
 */
#include "support/views/ViewsTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "views/ExhibitFormUnit.h"
#include "views/controls/FlatTabControl.h"
#include "views/MultipleExhibitFormUnit.h"
#include "views/controls/RectButtons.h"
#include "views/controls/SuperScrollBar.h"
#include "views/controls/ZELLabels.h"

namespace zel {
namespace {

constexpr int kPanels = 66 + 67;  // caption and buttons panels
constexpr int kEdges = 6;         // the two 3-pixel edge panels

// Builds a solid red RGB32 image; the tests only ever compare its size.
QImage Picture(int AWidth, int AHeight) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// One row of the sizing table: the picture's size, the window size expected for it, and whether
// the scroll box should draw a frame.
struct TSizeCase {
    QSize Picture;
    QSize Expected;  // window size
    bool Border;
};

class ExhibitFormSize : public ::testing::TestWithParam<TSizeCase> {};

// SetPicture gets the work area explicitly, so the expected sizes do not depend on the test
// machine's screen. The image widget must keep the picture's own size, whether the window grows to
// fit it or scrolls.
TEST_P(ExhibitFormSize, FitsThePictureWithinTheWorkArea) {
    test::TEnglishPackTexts texts;
    const TSizeCase& c = GetParam();
    TExhibitForm form;
    form.SetPicture(Picture(c.Picture.width(), c.Picture.height()), QSize(1600, 900));
    EXPECT_EQ(form.size(), c.Expected);
    EXPECT_EQ(form.HostScrollBox()->frameShape() != QFrame::NoFrame, c.Border);
    EXPECT_EQ(form.ExhibitImage()->size(), c.Picture);
}

// Worked numbers for the 1600 by 900 area: two fifths gives 640 by 360, and nine tenths gives 1440
// by 810. A 600 by 2000 picture is narrower than 640, so it keeps the 640 width. It is taller than
// the area, so its height stops at 900.
INSTANTIATE_TEST_SUITE_P(
    Table, ExhibitFormSize,
    ::testing::Values(
        // Small: two fifths of the area wide and high, plus the panels.
        TSizeCase{QSize(300, 200), QSize(640, 360 + kPanels + kEdges), false},
        // Taller than two fifths: its own height and the panels.
        TSizeCase{QSize(700, 500), QSize(714, 500 + 51 + kPanels + kEdges), false},
        // Larger than nine tenths: nine tenths, with a border and scrolling;
        // no taller than the work area with the panels.
        TSizeCase{QSize(2000, 1500), QSize(1440, 900), true},
        TSizeCase{QSize(600, 2000), QSize(640, 900), true}));

// The picture is far smaller than the window, so it is centred in the viewport. The window must
// re-centre it after a resize. A 3000 by 3000 picture then makes the box scroll, and each wheel
// notch moves it 16 pixels.
TEST(ExhibitForm, CentresASmallPictureAndScrollsSixteenPixelsANotch) {
    test::TEnglishPackTexts texts;
    TExhibitForm form;
    form.SetPicture(Picture(100, 80), QSize(1600, 900));
    form.show();
    // Geometry is only settled once the window is exposed, so the centre checks must wait for
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.Panels().CaptionStaticText->text(), QStringLiteral("Exhibit"));
    EXPECT_EQ(form.Panels().CloseButton->Caption(), QStringLiteral("Close"));
    const QRect box = form.HostScrollBox()->viewport()->rect();
    // The centre is compared within one pixel because an odd leftover margin cannot split evenly.
    EXPECT_NEAR(form.ExhibitImage()->geometry().center().x(), box.center().x(), 1);
    EXPECT_NEAR(form.ExhibitImage()->geometry().center().y(), box.center().y(), 1);
    form.resize(form.width() + 100, form.height() + 60);
    // The layout after the resize is applied through the event loop, so events are processed
    // before the centre is measured again.
    QApplication::processEvents();
    EXPECT_NEAR(form.ExhibitImage()->geometry().center().x(), form.HostScrollBox()->viewport()->rect().center().x(), 1);

    // After the picture is replaced, events are processed so the scroll bar gets its new range
    // before the wheel is turned.
    form.SetPicture(Picture(3000, 3000), QSize(1600, 900));
    QApplication::processEvents();
    QScrollBar* bar = form.HostScrollBox()->verticalScrollBar();
    form.MouseWheel(0);  // no delta scrolls down
    EXPECT_EQ(bar->value(), 16);
    // A negative delta scrolls down, from 16 to 32. The positive delta that follows brings it back
    // to 16, so one notch is 16 either way.
    form.MouseWheel(-120);
    EXPECT_EQ(bar->value(), 32);
    form.MouseWheel(120);
    EXPECT_EQ(bar->value(), 16);
    QTest::mouseClick(form.Panels().CloseButton, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

// The designer's preview sizes the window to its pictures: the largest one
// fits the page when the screen has room, and the window stays on the screen.
TEST(MultipleExhibitForm, AdjustFormSizeFitsTheLargestPictureWithinTheScreen) {
    // Unlike the table above, this uses the real available screen area, so the cases are fractions
    // and multiples of whatever that screen is.
    test::TEnglishPackTexts texts;
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    const struct {
        const char* Name;
        QSize Largest;
        bool Fits;
    } cases[] = {
        {"fits", QSize(area.width() / 2, area.height() / 2), true},
        {"larger than the screen", QSize(area.width() * 2, area.height() * 2), false},
    };
    for (const auto& c : cases) {
        TMultipleExhibitForm form;
        // The small first picture shows that the largest picture, not the first one, decides the
        // size.
        form.AddExhibit(Picture(40, 30), QStringLiteral("Small"));
        form.AddExhibit(Picture(c.Largest.width(), c.Largest.height()), QStringLiteral("Large"));
        form.AdjustFormSize();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form)) << c.Name;
        const QRect page = form.PageControl()->AlignRect();
        // Only a picture that fits must fit inside the page. One twice the screen's size can only
        // be shown by scrolling.
        if (c.Fits) {
            EXPECT_GE(page.width(), c.Largest.width()) << c.Name;
            EXPECT_GE(page.height(), c.Largest.height()) << c.Name;
        }
        // In both cases the width stays between two fifths of the screen and the whole screen.
        EXPECT_LE(form.width(), area.width()) << c.Name;
        EXPECT_GE(form.width(), area.width() * 2 / 5) << c.Name;
    }
}

TEST(MultipleExhibitForm, ShowsThePictureOfTheActiveTabOnly) {
    test::TEnglishPackTexts texts;
    TMultipleExhibitForm form;
    // Three pictures, one per tab; the 2000-pixel one on the second tab is large enough to need
    // scrolling.
    form.AddExhibit(Picture(50, 50), QStringLiteral("Plan"));
    form.AddExhibit(Picture(2000, 2000), QStringLiteral("Map"));
    form.AddExhibit(Picture(20, 20), QStringLiteral("Key"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.PageControl()->Tabs(), (QStringList{"Plan", "Map", "Key"}));
    // Collects each scroll box's visibility in tab order, so the vector shows which tab's picture
    // is on screen.
    auto visible = [&] {
        std::vector<bool> result;
        for (TSuperScrollView* view : form.ScrollBoxes())
            result.push_back(view->isVisible());
        return result;
    };
    EXPECT_EQ(visible(), (std::vector<bool>{true, false, false}));
    // The pictures lie on the tab control's page, inside its frame.
    for (TSuperScrollView* view : form.ScrollBoxes()) {
        EXPECT_EQ(view->parentWidget(), form.PageControl());
        EXPECT_EQ(view->geometry(), form.PageControl()->AlignRect());
    }
    // Clicks the centre of the second tab as drawn, which should show the "Map" picture alone.
    QTest::mouseClick(form.PageControl(), Qt::LeftButton, {}, form.PageControl()->DrawnTabRect(1).center());
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false}));

    TScrollViewSuperScrollBar* bar = form.ScrollBoxes()[1]->VSuperScrollBar();
    // The wheel goes to the active tab's box. One notch down puts the bar at 16 and the scroll
    // view's vertical offset at -16, the same distance with the opposite sign.
    form.ProcessMouseWheel(QPoint(), -120);
    EXPECT_EQ(bar->Position(), 16);
    EXPECT_EQ(form.ScrollBoxes()[1]->ScrollView()->OffsetVert(), -16);
    form.ProcessMouseWheel(QPoint(), 120);
    EXPECT_EQ(bar->Position(), 0);
    // Escape closes the window like its Close button.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    form.show();
    // After Escape hid it, the window is shown again so the Close button can be pressed, and the
    // dialog must end as rejected.
    QTest::mouseClick(form.Panels().CloseButton, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace zel
