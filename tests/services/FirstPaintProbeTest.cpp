#include "support/ZelTest.h"

#include "services/FirstPaintProbe.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace zel;

namespace {

// Sets the variable for one test and puts the old value back.
class TProbeVariable {
public:
    explicit TProbeVariable(const QByteArray& AValue) : FOld(qgetenv(QuitAfterFirstPaintVariable)) {
        qputenv(QuitAfterFirstPaintVariable, AValue);
    }
    ~TProbeVariable() { qputenv(QuitAfterFirstPaintVariable, FOld); }

private:
    QByteArray FOld;
};

// Runs the loop until it ends or AMilliseconds pass; the loop's result, or
// -1 when it had to be stopped.
int RunLoop(int AMilliseconds) {
    bool stopped = false;
    QTimer::singleShot(AMilliseconds, qApp, [&] {
        stopped = true;
        QCoreApplication::exit(-1);
    });
    const int result = QCoreApplication::exec();
    return stopped ? -1 : result;
}

}  // namespace

TEST(FirstPaintProbe, EndsTheLoopAfterTheWindowsFirstPaintOnlyWhenAsked) {
    // A window whose client is covered by an opaque child: the window itself
    // gets no paint event, its child does.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QLabel(QStringLiteral("text"));
    child->setAutoFillBackground(true);
    layout->addWidget(child);
    window.resize(200, 100);
    {
        TProbeVariable off(QByteArray("0"));
        EXPECT_FALSE(QuitAfterFirstPaintWhenAsked(&window));
    }
    {
        TProbeVariable on(QByteArray("1"));
        EXPECT_TRUE(QuitAfterFirstPaintWhenAsked(&window));
        window.show();
        EXPECT_EQ(RunLoop(5000), 0);
    }
    // Once painted the probe is done: later paints end nothing.
    window.update();
    EXPECT_EQ(RunLoop(200), -1);
}
