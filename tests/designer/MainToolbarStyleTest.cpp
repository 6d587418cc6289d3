#include "designer/MainToolbarStyle.h"
#include "support/ZelTest.h"

#include <QAction>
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
    std::vector<std::unique_ptr<QStyle>> styles;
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
    window.addToolBarBreak();
    bar(Qt::TopToolBarArea, "third");
    bar(Qt::LeftToolBarArea, "left");
    window.resize(700, 300);
    window.show();
    QApplication::processEvents();
    QImage image = window.grab().toImage();
    for (QToolBar* toolbar : window.findChildren<QToolBar*>())
        delete toolbar;
    return image;
}

TEST(MainToolbarStyle, DrawsTheSamePixelsAsFusion) {
    const QImage fusion = GrabToolbars([] { return QStyleFactory::create(QStringLiteral("Fusion")); });
    const QImage ours =
        GrabToolbars([] { return new TMainToolbarStyle(QStyleFactory::create(QStringLiteral("Fusion"))); });
    ASSERT_FALSE(fusion.isNull());
    ASSERT_EQ(fusion.size(), ours.size());
    int differing = 0;
    for (int y = 0; y < fusion.height(); ++y)
        for (int x = 0; x < fusion.width(); ++x)
            differing += fusion.pixel(x, y) != ours.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST(MainToolbarStyle, GivesTheExtensionArrowsFusionGives) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    TMainToolbarStyle ours(QStyleFactory::create(QStringLiteral("Fusion")));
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
                            EXPECT_EQ(icon.actualSize(size, mode), expected.actualSize(size, mode));
                            EXPECT_EQ(icon.pixmap(size, mode).toImage(), expected.pixmap(size, mode).toImage());
                        }
                }
}

}  // namespace
}  // namespace zel
