#include "designer/MainToolbarStyle.h"
#include "support/ZelTest.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QStyleFactory>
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

}  // namespace
}  // namespace zel
