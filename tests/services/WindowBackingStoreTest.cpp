#include "support/KernelPopulate.h"
#include "support/ZelTest.h"

#include "services/WindowBackingStore.h"

#include <QApplication>
#include <QBackingStore>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace zel;

namespace {

// A main window with a bar, text and an edit, as the programs' windows are
// made of.
std::unique_ptr<QMainWindow> MakeWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    QToolBar* bar = window->addToolBar(QStringLiteral("Bar"));
    bar->addAction(QStringLiteral("One"));
    bar->addWidget(new QComboBox);
    window->setCentralWidget(new QLineEdit(QStringLiteral("text")));
    window->statusBar()->addWidget(new QLabel(QStringLiteral("Ready")));
    window->resize(320, 200);
    return window;
}

// The pixels of AWindow's backing store once its first paint is over.
QImage FirstPaint(QMainWindow& AWindow) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&AWindow));
    QApplication::processEvents();
    QPaintDevice* device = AWindow.backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return {};
    return *static_cast<QImage*>(device);
}

}  // namespace

TEST(WindowBackingStore, APreparedWindowPaintsItsFirstPaintAsAnUnpreparedOne) {
    auto plain = MakeWindow();
    plain->show();
    const QImage expected = FirstPaint(*plain);
    ASSERT_FALSE(expected.isNull());
    plain.reset();

    auto prepared = MakeWindow();
    // Not shown yet: nothing to prepare.
    EXPECT_FALSE(PrepareFirstPaintBackingStore(prepared.get()));
    prepared->show();
    const bool asked = PrepareFirstPaintBackingStore(prepared.get());
    if (test::KernelPopulatesRanges()) {
        EXPECT_TRUE(asked);
    }
    EXPECT_EQ(prepared->backingStore()->size(), prepared->size());
    // Sized ahead of Qt, the store must still get every pixel painted.
    const QImage painted = FirstPaint(*prepared);
    ASSERT_EQ(painted.size(), expected.size());
    EXPECT_TRUE(painted == expected);

    // A child is no window of its own.
    EXPECT_FALSE(PrepareFirstPaintBackingStore(prepared->centralWidget()));
    EXPECT_FALSE(PrepareFirstPaintBackingStore(nullptr));
}
