/*
 * Checks that TMainToolbarStyle, built around a Fusion style, gives exactly what plain Fusion
 * gives for tool-bar windows, the tool-bar extension arrows, title and dock button pictures, and
 * combo boxes in many states. Each test builds the same scene twice, once through plain Fusion and
 * once through the wrapper, then compares images pixel by pixel or compares icon sizes and
 * pixmaps. The window grabs take a style factory, so each widget gets its own style object, which
 * a local vector keeps alive until the widgets using it are deleted. Several checks ask twice, so
 * that pictures kept from a first call are compared as well as fresh ones.
 */
#include "designer/MainToolbarStyle.h"
#include "support/ZelTest.h"

#include <QAction>
#include <QComboBox>
#include <QPainter>
#include <QVBoxLayout>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>

#include <gtest/gtest.h>

namespace zel {
namespace {

// Tool bars in every position Fusion tells apart: two on the first row,
// one alone on the last, one at the left (left to Fusion itself).
QImage GrabToolbars(const std::function<QStyle*()>& AStyle) {
    QMainWindow window;
    // Declared after the window, so the styles are destroyed before the window; the tool bars are
    // therefore deleted by hand before returning, so none outlives the style it was given.
    std::vector<std::unique_ptr<QStyle>> styles;
    // Each call makes a tool bar with a fresh style from AStyle and three actions, for example
    // "first 0", "first 1" and "first 2".
    const auto bar = [&](Qt::ToolBarArea AArea, const char* AName) {
        auto* toolbar = new QToolBar(QString::fromLatin1(AName), &window);
        styles.emplace_back(AStyle());
        toolbar->setStyle(styles.back().get());
        for (int i = 0; i < 3; ++i)
            toolbar->addAction(QStringLiteral("%1 %2").arg(QLatin1String(AName)).arg(i));
        window.addToolBar(AArea, toolbar);
    };
    bar(Qt::TopToolBarArea, "first");
    bar(Qt::TopToolBarArea, "second");
    // The break starts a new row in the top area, so the third bar sits alone on the last row
    // while the first two share the first.
    window.addToolBarBreak();
    bar(Qt::TopToolBarArea, "third");
    bar(Qt::LeftToolBarArea, "left");
    // A fixed size gives both grabs the same dimensions, which the pixel comparison needs.
    window.resize(700, 300);
    window.show();
    // Lets showing and layout finish before the window is grabbed.
    QApplication::processEvents();
    QImage image = window.grab().toImage();
    // Removes every widget that points at a style in the vector before the vector is destroyed.
    for (QToolBar* toolbar : window.findChildren<QToolBar*>())
        delete toolbar;
    return image;
}

TEST(MainToolbarStyle, DrawsTheSamePixelsAsFusion) {
    const QImage fusion = GrabToolbars([] { return QStyleFactory::create(QStringLiteral("Fusion")); });
    const QImage ours =
        GrabToolbars([] { return new TMainToolbarStyle(QStyleFactory::create(QStringLiteral("Fusion"))); });
    ASSERT_FALSE(fusion.isNull());
    // The pixel loop walks Fusion's dimensions, so the sizes must match before it runs.
    ASSERT_EQ(fusion.size(), ours.size());
    // Counting differing pixels, rather than comparing the images whole, reports how far apart the
    // two drawings are.
    int differing = 0;
    for (int y = 0; y < fusion.height(); ++y)
        for (int x = 0; x < fusion.width(); ++x)
            differing += fusion.pixel(x, y) != ours.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST(MainToolbarStyle, GivesTheExtensionArrowsFusionGives) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    TMainToolbarStyle ours(QStyleFactory::create(QStringLiteral("Fusion")));
    // Both directions are asked, since an extension arrow may point the other way in right-to-left
    // layouts.
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    QStyleOption leftToRight;
    leftToRight.direction = Qt::LeftToRight;
    for (QStyle::StandardPixmap kind : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
        for (const QStyleOption* option : {&leftToRight, &rightToLeft}) {
            const QIcon expected = fusion->standardIcon(kind, option);
            const QIcon icon = ours.standardIcon(kind, option);
            ASSERT_FALSE(icon.isNull());
            EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
            // Wide and tall sizes in both orientations, as well as square ones, test how each icon
            // scales to any aspect.
            for (const QSize size : {QSize(5, 8), QSize(8, 5), QSize(10, 16), QSize(16, 10), QSize(12, 12),
                                     QSize(20, 32), QSize(32, 20), QSize(48, 48)})
                for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                    SCOPED_TRACE(testing::Message() << int(kind) << " " << size.width() << "x" << size.height());
                    EXPECT_EQ(icon.pixmap(size, mode).toImage(), expected.pixmap(size, mode).toImage());
                }
        }
    // Other pictures are the base style's.
    EXPECT_EQ(ours.standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(11, 13).toImage(),
              fusion->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(11, 13).toImage());
}

// The title buttons' pictures are made once and handed out again: each
// answer, first or later, is Fusion's, whatever option or widget asks.
TEST(MainToolbarStyle, GivesTheTitleButtonPicturesFusionGivesEveryTime) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    TMainToolbarStyle ours(QStyleFactory::create(QStringLiteral("Fusion")));
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    QWidget widget;
    // The first round may make and keep the pictures; the second must hand out the kept ones
    // unchanged.
    for (int round = 0; round < 2; ++round)
        for (QStyle::StandardPixmap kind : {QStyle::SP_TitleBarCloseButton, QStyle::SP_DockWidgetCloseButton,
                                            QStyle::SP_TitleBarNormalButton, QStyle::SP_TitleBarMinButton})
            for (const QStyleOption* option : std::initializer_list<const QStyleOption*>{nullptr, &rightToLeft})
                for (const QWidget* asker : std::initializer_list<const QWidget*>{nullptr, &widget}) {
                    const QIcon expected = fusion->standardIcon(kind, option, asker);
                    const QIcon icon = ours.standardIcon(kind, option, asker);
                    ASSERT_FALSE(icon.isNull());
                    EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
                    for (const QSize size : {QSize(10, 10), QSize(11, 13), QSize(16, 16), QSize(32, 32)})
                        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                            SCOPED_TRACE(testing::Message() << round << " " << int(kind) << " " << size.width());
                            // The reported size is compared as well as the pixels, because an icon
                            // can return matching pixels at a different size.
                            EXPECT_EQ(icon.actualSize(size, mode), expected.actualSize(size, mode));
                            EXPECT_EQ(icon.pixmap(size, mode).toImage(), expected.pixmap(size, mode).toImage());
                        }
                }
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// A combo box as ASTyle draws it over a filled background at an offset.
QImage DrawCombo(QStyle& AStyle, const QComboBox& ABox, const QStyleOptionComboBox& AOption) {
    // The image extends three pixels beyond the rectangle on the right and bottom; for the rect
    // (7, 3, 30, 22), right() is 36 and bottom() is 24, giving a 40 by 28 image.
    QImage image(AOption.rect.right() + 4, AOption.rect.bottom() + 4, QImage::Format_ARGB32_Premultiplied);
    // A half-transparent fill means any difference in how the drawing blends onto its background
    // shows up in the compared pixels.
    image.fill(QColor(40, 120, 200, 160));
    QPainter painter(&image);
    AStyle.drawComplexControl(QStyle::CC_ComboBox, &AOption, &painter, &ABox);
    return image;
}

// Every look a closed box has, at widths on both sides of where the picture
// starts to be stretched, and heights the bars and dialogs use.
TEST(MainToolbarStyle, DrawsComboBoxesWithTheSamePixelsAsFusion) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    TMainToolbarStyle ours(QStyleFactory::create(QStringLiteral("Fusion")));
    QComboBox box;
    box.addItem(QStringLiteral("Item"));
    struct TLook {
        const char* Name;
        QStyle::State State;
        QStyle::SubControls Active;
        QPalette::ColorGroup Group = QPalette::Active;
    };
    // Enabled and active together are the normal state; the looks below add to or remove from it.
    const QStyle::State enabled = QStyle::State_Enabled | QStyle::State_Active;
    const TLook looks[] = {
        {"normal", enabled, QStyle::SC_None},
        // A palette's key leaves out its current group, which widgets set
        // as their state says.
        {"disabled", QStyle::State_Active, QStyle::SC_None, QPalette::Disabled},
        {"inactive window", QStyle::State_Enabled, QStyle::SC_None, QPalette::Inactive},
        {"hovered", enabled | QStyle::State_MouseOver, QStyle::SC_ComboBoxArrow},
        {"open", enabled | QStyle::State_On | QStyle::State_Sunken, QStyle::SC_ComboBoxArrow},
        {"focused", enabled | QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange, QStyle::SC_None},
    };
    // Six looks times four heights times ten widths give 240 cases, each drawn twice by the
    // wrapper.
    for (const TLook& look : looks)
        for (int height : {18, 22, 25, 31})
            for (int width : {12, 30, 31, 32, 33, 34, 60, 97, 150, 301}) {
                SCOPED_TRACE(testing::Message() << look.Name << " " << width << "x" << height);
                QStyleOptionComboBox option;
                option.initFrom(&box);
                // The offset rectangle checks that drawing follows the rect's origin rather than
                // assuming (0, 0).
                option.rect = QRect(7, 3, width, height);
                option.state = look.State;
                option.subControls = QStyle::SC_All;
                option.activeSubControls = look.Active;
                // Sets the colour group by hand, since a bare option does not change its palette
                // group to match its state.
                option.palette.setCurrentColorGroup(look.Group);
                // Twice: the second comes from the kept pictures.
                for (int round = 0; round < 2; ++round)
                    EXPECT_EQ(DrawCombo(ours, box, option), DrawCombo(*fusion, box, option));
            }
}

// Editable, frameless and right-to-left boxes, which Fusion draws in other
// ways, are still drawn as Fusion draws them.
TEST(MainToolbarStyle, DrawsOtherComboBoxesAsFusionDoes) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    TMainToolbarStyle ours(QStyleFactory::create(QStringLiteral("Fusion")));
    QComboBox box;
    // Kind 0 is editable and framed, kind 1 non-editable and frameless, and kind 2 non-editable,
    // framed and right-to-left.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        QStyleOptionComboBox option;
        option.initFrom(&box);
        option.rect = QRect(2, 2, 120, 24);
        option.subControls = QStyle::SC_All;
        option.editable = kind == 0;
        option.frame = kind != 1;
        option.direction = kind == 2 ? Qt::RightToLeft : Qt::LeftToRight;
        EXPECT_EQ(DrawCombo(ours, box, option), DrawCombo(*fusion, box, option));
    }
}

// Real boxes of several widths, one disabled, in a window grabbed whole.
QImage GrabComboBoxes(const std::function<QStyle*()>& AStyle) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // As in GrabToolbars, the styles must outlive the boxes, which are deleted before returning.
    std::vector<std::unique_ptr<QStyle>> styles;
    for (int width : {50, 90, 160, 240}) {
        auto* box = new QComboBox(&window);
        styles.emplace_back(AStyle());
        box->setStyle(styles.back().get());
        box->addItems({QStringLiteral("Normal"), QStringLiteral("Heading 1")});
        box->setFixedWidth(width);
        // Only the 90-pixel box is disabled, so one grab covers both the enabled and disabled
        // looks.
        box->setEnabled(width != 90);
        layout->addWidget(box);
    }
    window.resize(300, 200);
    window.show();
    QApplication::processEvents();
    QImage image = window.grab().toImage();
    // Deletes the boxes while the styles they point at still exist.
    for (QComboBox* box : window.findChildren<QComboBox*>())
        delete box;
    return image;
}

TEST(MainToolbarStyle, ComboBoxWindowLooksAsUnderFusion) {
    const QImage fusion = GrabComboBoxes([] { return QStyleFactory::create(QStringLiteral("Fusion")); });
    const QImage ours =
        GrabComboBoxes([] { return new TMainToolbarStyle(QStyleFactory::create(QStringLiteral("Fusion"))); });
    ASSERT_FALSE(fusion.isNull());
    // Sizes must agree before the loop reads Fusion's dimensions from both images.
    ASSERT_EQ(ours.size(), fusion.size());
    int differing = 0;
    for (int y = 0; y < fusion.height(); ++y)
        for (int x = 0; x < fusion.width(); ++x)
            differing += fusion.pixel(x, y) != ours.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace zel
