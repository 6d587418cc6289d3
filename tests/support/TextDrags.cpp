/*
 * Drives pointer and key input through Qt's window-system interface, so that the widgets under
 * test meet drags, clicks and drops the way a desktop delivers them, and reruns tests in child
 * processes on a platform whose drags run a loop of their own. DragText builds a list of timed
 * steps and chains them on single-shot timers. It then sends the press and the first move, and the
 * drag's nested loop fires the remaining steps up to the release. TDragCounter counts the QDrag
 * children of the viewport, and TStrayDragEnder ends drags still running above the test's loop
 * level. TAnotherProgram starts this same binary filtered to one test and reads its merged output
 * for prefixed lines. The click helpers pause past the double-click interval afterwards, and
 * TQuickDoubleClicks can shorten that interval for its lifetime.
 */
#include "support/TextDrags.h"
#include "support/LoadProofTime.h"

#include "support/WheelTurns.h"

#include <QApplication>
#include <QChildEvent>
#include <QDrag>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QAbstractScrollArea>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace zel::test {

// Only "minimal" and "xcb" count. Any other platform, offscreen included, gives false, and callers
// then rerun the test in a child.
bool OnDragPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("minimal") || platform == QLatin1String("xcb");
}

namespace {

// Must be called from inside a running test, because the current test's info supplies the filter;
// the child runs with APlatform as its Qt platform.
void RunChild(const QString& AProgram, QStringList AArguments, const QString& APlatform) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), APlatform);
    // The child runs this one test, whatever share of the tests this run has.
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter is the current test's Suite.Name, for example "--gtest_filter=Drags.Escape",
    // appended after any arguments the caller passed.
    AArguments << QStringLiteral("--gtest_filter=%1.%2")
                      .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
    child.start(AProgram, AArguments);
    ASSERT_TRUE(child.waitForStarted());
    // A child of many drags may take minutes on a loaded machine; it is
    // stopped still inside ctest's own limit, so that its output is shown.
    const bool ended = child.waitForFinished(270000);
    // On a timeout the child is killed and awaited, so that the output it wrote up to then can
    // still be read and shown with the failure.
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    // A pass needs all three conditions; a child whose filter matched no test prints no one-test
    // pass line and fails here.
    EXPECT_TRUE(ended && child.exitCode() == 0 && output.contains("[  PASSED  ] 1 test")) << output.constData();
}

}  // namespace

void RunInDragChild() {
    // The child is this same program, so the same test runs again in-process on the minimal
    // platform with fonts enabled.
    RunChild(QCoreApplication::applicationFilePath(), {}, QStringLiteral("minimal:enable_fonts"));
}

void RunInDesktopChild() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    // Without xvfb-run on the path, the minimal-platform child is used instead.
    if (xvfb.isEmpty())
        return RunInDragChild();
    // Tests that run at once each start their search for a free display
    // at a number of their own.
    const QString firstDisplay = QString::number(100 + QCoreApplication::applicationPid() % 4000);
    // -a takes the first free display from -n on, and -s hands the screen size and depth to the
    // server; RunChild appends the test filter after this binary's path.
    RunChild(xvfb,
             {QStringLiteral("-a"), QStringLiteral("-n"), firstDisplay, QStringLiteral("-s"),
              QStringLiteral("-screen 0 1400x1000x24"), QCoreApplication::applicationFilePath()},
             QStringLiteral("xcb"));
}

namespace {

// The pointer at a point of the screen, given to the source's window as
// the window system gives it while the button is held there.
void PointerAt(QWidget* AWindow, QEvent::Type AType, const QPoint& AGlobal, Qt::MouseButtons AButtons,
               Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers) {
    // The global point is mapped into AWindow's own coordinates, so a point outside the window
    // still goes to that window.
    SendPointer(AType, AWindow, AWindow->mapFromGlobal(AGlobal), AButtons, AButton, AModifiers);
}

}  // namespace

void DragPointerAt(QWidget* AWindow, QEvent::Type AType, const QPoint& AGlobal, Qt::MouseButtons AButtons,
                   Qt::MouseButton AButton) {
    // The drag's picture window is found by its class name; the first visible one takes the event
    // at its own local point, and AWindow gets nothing.
    for (QWindow* picture : QGuiApplication::allWindows()) {
        if (!picture->isVisible() || qstrcmp(picture->metaObject()->className(), "QShapedPixmapWindow") != 0)
            continue;
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            picture, picture->mapFromGlobal(QPointF(AGlobal)), QPointF(AGlobal), AButtons, AButton, AType);
        return;
    }
    // With no picture window and a null AWindow, the event is dropped.
    if (AWindow)
        PointerAt(AWindow, AType, AGlobal, AButtons, AButton, Qt::NoModifier);
}

QString FirstLongWord(QTextEdit* AView, QPoint& AAt) {
    // Matches the first run of four or more word characters between word boundaries in the plain
    // text.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\b\\w{4,}\\b")).match(AView->toPlainText());
    if (!match.hasMatch())
        return {};
    QTextCursor at(AView->document());
    // Middle of the word: a match at 10 of length 5 gives position 12, and the cursor rectangle
    // there supplies the point.
    at.setPosition(int(match.capturedStart() + match.capturedLength() / 2));
    // AAt is written only on a match; when there is no match it keeps whatever the caller passed.
    AAt = AView->cursorRect(at).center();
    return match.captured();
}

QWidget* PointerSurface(QWidget* ASource) {
    // qobject_cast yields null for anything that is not a scroll area, so a label comes back as
    // itself.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(ASource))
        return area->viewport();
    return ASource;
}

// ACount is held by reference and must outlive this counter.
TDragCounter::TDragCounter(QWidget* AViewport, int& ACount) : FViewport(AViewport), FCount(ACount) {
    FViewport->installEventFilter(this);
}

TDragCounter::~TDragCounter() {
    // FViewport is a QPointer, so a viewport already destroyed is skipped here.
    if (FViewport)
        FViewport->removeEventFilter(this);
}

bool TDragCounter::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::ChildAdded) {
        // What a new child is shows once it is whole, in the drag's loop.
        QPointer<QObject> child = static_cast<QChildEvent*>(AEvent)->child();
        // The timer's context is this counter, so it is dropped if the counter dies first, and the
        // QPointer makes a child deleted before the timer fires count as nothing.
        QTimer::singleShot(0, this, [this, child] {
            if (qobject_cast<QDrag*>(child.data()))
                ++FCount;
        });
    }
    // Every event passes on; the filter only counts.
    return QObject::eventFilter(AWatched, AEvent);
}

TTextDragResult DragText(const TTextDrag& ADrag) {
    TTextDragResult result;
    QPointer<QWidget> viewport = PointerSurface(ADrag.Source);
    QPointer<QWidget> window = ADrag.Source->window();
    const Qt::KeyboardModifiers keys = ADrag.Modifiers;
    // The loop level before the press lets TStrayDragEnder tell a drag's nested loop from the
    // test's own.
    const int level = QThread::currentThread()->loopLevel();
    // The counter lives until return, so with EndStrayDrags it also counts drags that start during
    // the 400 ms watch.
    auto drags = std::make_unique<TDragCounter>(viewport, result.Drags);

    const QRect view = viewport->rect();
    QPoint first = ADrag.Press;
    // Up and Held jump to y = -30, above the viewport; Down jumps to 30 below it, e.g. y 230 for a
    // view 200 high. Left and Right change x the same way, and the other coordinate stays at the
    // press.
    switch (ADrag.First) {
    case TFirstMove::Up:
    case TFirstMove::Held: first.setY(-30); break;
    case TFirstMove::Down: first.setY(view.height() + 30); break;
    case TFirstMove::Left: first.setX(-30); break;
    case TFirstMove::Right: first.setX(view.width() + 30); break;
    }
    const QPoint firstGlobal = viewport->mapToGlobal(first);
    const QPoint restGlobal = viewport->mapToGlobal(view.center());
    const QRect frame = window->geometry();
    // DropOn wins over DropOnScreen; with neither set, the drop lands 80 pixels right of the
    // window frame at its middle height.
    const QPoint dropGlobal = ADrag.DropOn         ? ADrag.DropOn->mapToGlobal(ADrag.DropAt)
                              : ADrag.DropOnScreen ? *ADrag.DropOnScreen
                                                   : QPoint(frame.right() + 80, frame.center().y());

    // Only the press goes straight to the viewport; every later step goes to the top-level window
    // at screen points, since the pointer leaves the viewport.
    SendPointer(QEvent::MouseButtonPress, viewport, ADrag.Press, Qt::LeftButton, Qt::LeftButton, keys);
    // The drag runs in its own loop from the first move on: the rest of the
    // way is on timers set before it.
    bool released = false;
    // After is the delay in ms from the moment the previous step fired.
    struct TStep {
        int After;
        QEvent::Type Type;
        QPoint Global;
    };
    std::vector<TStep> way;
    // Context object for the step timers: it is destroyed on return, which drops any unfired timer
    // whose lambda refers to this function's locals.
    QObject steps;
    QElapsedTimer holding;
    holding.start();
    // Each step comes its time after the one before it: a person's hand
    // waits while the program builds the drag's data.
    std::function<void(size_t)> take = [&](size_t AStep) {
        // Each step schedules the next only when it fires, so step n comes at the sum of the After
        // values up to n.
        if (AStep >= way.size())
            return;
        QTimer::singleShot(way[AStep].After, &steps, [&, AStep] {
            const TStep& now = way[AStep];
            // With the window gone the chain stops; released stays false and the wait below runs
            // to its limit.
            if (!window)
                return;
            // The hand stays at the drop until the other side is ready.
            const bool ending = now.Type == QEvent::MouseButtonRelease || now.Type == QEvent::KeyPress;
            // The ending step retries every 50 ms until HoldUntil answers true or 60 s have passed
            // since the press; after that it goes ahead anyway.
            if (ending && ADrag.HoldUntil && !ADrag.HoldUntil() && holding.elapsed() < 60000) {
                way[AStep].After = 50;
                take(AStep);
                return;
            }
            // The next step is scheduled before this event is delivered, because a delivered move
            // may enter the drag's loop and not return until the drag ends.
            take(AStep + 1);
            if (now.Type == QEvent::KeyPress) {
                // The drag's loop takes its keys before any widget.
                QTest::keyClick(window, Qt::Key_Escape, keys);
            } else if (now.Type == QEvent::MouseButtonRelease) {
                // Set before the release is sent, so the wait loop sees it even if the send
                // blocks.
                released = true;
                PointerAt(window, now.Type, now.Global, Qt::NoButton, Qt::LeftButton, keys);
            } else {
                // Moves carry the left button as held, with no button changing.
                PointerAt(window, now.Type, now.Global, Qt::LeftButton, Qt::NoButton, keys);
            }
        });
    };
    auto step = [&](int AAfter, QEvent::Type AType, QPoint AGlobal) { way.push_back({AAfter, AType, AGlobal}); };
    // With Held, an extra first step fires startDragTime + 150 ms after the press (650 ms for a
    // 500 ms start time) and is the move that starts the drag.
    const bool held = ADrag.First == TFirstMove::Held;
    if (held)
        step(QApplication::startDragTime() + 150, QEvent::MouseMove, firstGlobal);
    step(100, QEvent::MouseMove, firstGlobal + QPoint(3, 3));
    if (ADrag.RestOverSource) {
        step(60, QEvent::MouseMove, restGlobal);
        step(200, QEvent::MouseMove, restGlobal + QPoint(4, 0));
    }
    // The target sees a move 12 pixels short of the drop before the move onto it.
    step(60, QEvent::MouseMove, dropGlobal - QPoint(12, 0));
    step(60, QEvent::MouseMove, dropGlobal);
    // With Escape, the hold comes before the key, e.g. HoldAtDropMs 500 puts the key 560 ms after
    // the last move and the release 60 ms after the key; without Escape, the hold delays the
    // release instead.
    if (ADrag.Escape)
        step(60 + ADrag.HoldAtDropMs, QEvent::KeyPress, dropGlobal);
    step(ADrag.Escape ? 60 : 60 + ADrag.HoldAtDropMs, QEvent::MouseButtonRelease, dropGlobal);
    // The timers start before the first move, so they are already pending in the drag's loop when
    // that move starts it.
    take(0);

    // Without Held, this synchronous move starts the drag and returns only when the drag is over.
    if (!held)
        PointerAt(window, QEvent::MouseMove, firstGlobal, Qt::LeftButton, Qt::NoButton, keys);
    QElapsedTimer clock;
    clock.start();
    // The limit is 5 s plus the hold, plus 60 s when HoldUntil is set; HoldAtDropMs 1000 without
    // HoldUntil gives 6000 ms.
    while (!released && clock.elapsed() < 5000 + ADrag.HoldAtDropMs + (ADrag.HoldUntil ? 60000 : 0))
        QTest::qWait(20);
    if (!ADrag.EndStrayDrags)
        return result;
    // A drag that runs on after its release holds the window in its own
    // loop: each one found is counted and ended, so that the test goes on.
    TStrayDragEnder ender(window, level);
    TTickCounter ticks;
    // Ticks are counted on the source widget itself, not on its viewport.
    ADrag.Source->installEventFilter(&ticks);
    QTest::qWait(400);
    ADrag.Source->removeEventFilter(&ticks);
    result.TicksAfter = ticks.Ticks;
    result.StrayDrags = ender.Ended();
    // The minimal platform makes every window it shows the active one, the
    // drag's picture too; a desktop leaves the window active.
    if (window)
        window->activateWindow();
    QTest::qWait(30);
    return result;
}

TStrayDragEnder::TStrayDragEnder(QWidget* AWindow, int ALevel, int AAfterMs) : FTimer(new QTimer) {
    FTimer->setInterval(120);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(FTimer, &QTimer::timeout, [this, window = QPointer<QWidget>(AWindow), ALevel, AAfterMs, clock] {
        // It acts only while the window lives, a loop above ALevel is running and AAfterMs have
        // passed since construction; the copied clock keeps its start time.
        if (!window || QThread::currentThread()->loopLevel() <= ALevel || clock.elapsed() < AAfterMs)
            return;
        // Each tick that still finds a raised loop adds one, so one drag that survives two ticks
        // counts twice.
        ++FEnded;
        const QRect frame = window->geometry();
        // The release lands 80 pixels right of and below the frame's bottom-right corner, outside
        // the window.
        PointerAt(window, QEvent::MouseButtonRelease, QPoint(frame.right() + 80, frame.bottom() + 80), Qt::NoButton,
                  Qt::LeftButton, Qt::NoModifier);
    });
    FTimer->start();
}

// Deleting the timer stops it, so its lambda, which refers to this object, no longer runs.
TStrayDragEnder::~TStrayDragEnder() { delete FTimer; }

bool DropFromAnotherProgram(QWidget* AOver, const QPoint& ALocal, const QMimeData& AData) {
    QWidget* top = AOver->window();
    QWindow* window = top->windowHandle();
    // A widget not yet shown has no window handle: nothing is sent and the result is false.
    if (!window)
        return false;
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // Drag and drop positions are in the top-level window's coordinates, starting 12 pixels to the
    // left of the target point.
    const QPoint at = AOver->mapTo(top, ALocal);
    QWindowSystemInterface::handleDrag(window, &AData, at - QPoint(12, 0), actions, Qt::LeftButton, Qt::NoModifier);
    QTest::qWait(30);
    QWindowSystemInterface::handleDrag(window, &AData, at, actions, Qt::LeftButton, Qt::NoModifier);
    QTest::qWait(30);
    const QPlatformDropQtResponse taken =
        QWindowSystemInterface::handleDrop(window, &AData, at, actions, Qt::NoButton, Qt::NoModifier);
    QTest::qWait(30);
    return taken.isAccepted();
}

Qt::DropAction DragInFromAnotherProgram(QWidget* AOver, const QPoint& ALocal, QMimeData* AData,
                                        Qt::DropActions AActions) {
    QObject otherProgram;
    // The drag's parent is the local object, so the drag is deleted when this function returns.
    auto* drag = new QDrag(&otherProgram);
    drag->setMimeData(AData);
    bool released = false;
    SendPointer(QEvent::MouseMove, AOver, QPoint(2, 2), Qt::LeftButton);
    // These timers fire inside exec's loop, 100, 200 and 300 ms from now: a move 4 pixels short, a
    // move onto the point, then the release.
    QTimer::singleShot(100, [&] { SendPointer(QEvent::MouseMove, AOver, ALocal - QPoint(4, 0), Qt::LeftButton); });
    QTimer::singleShot(200, [&] { SendPointer(QEvent::MouseMove, AOver, ALocal, Qt::LeftButton); });
    QTimer::singleShot(300, [&] {
        released = true;
        SendPointer(QEvent::MouseButtonRelease, AOver, ALocal, Qt::NoButton, Qt::LeftButton);
    });
    // Move is the default action; the return value is the action the drop reported.
    const Qt::DropAction done = drag->exec(AActions, Qt::MoveAction);
    QElapsedTimer clock;
    clock.start();
    // If exec returned before the release timer fired, this waits for it, since that lambda refers
    // to locals of this function; after 3 s the test fails.
    while (!released && clock.elapsed() < 3000)
        QTest::qWait(20);
    EXPECT_TRUE(released);
    // The minimal platform makes the drag's picture the active window.
    AOver->window()->activateWindow();
    QTest::qWait(100);
    return done;
}

TAnotherProgram::TAnotherProgram(const QString& ATest, const QList<QPair<QString, QString>>& AVariables)
    : FProcess(std::make_unique<QProcess>()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // AVariables override this program's values; the shard variables are removed so the child runs
    // ATest whatever share this run has.
    for (const auto& [name, value] : AVariables)
        environment.insert(name, value);
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    FProcess->setProcessEnvironment(environment);
    FProcess->setProcessChannelMode(QProcess::MergedChannels);
    FProcess->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + ATest});
    EXPECT_TRUE(FProcess->waitForStarted(10000));
}

TAnotherProgram::~TAnotherProgram() {
    // A child still running is killed and awaited, so none outlives this object.
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished();
    }
}

// Output builds up in FOutput across calls, and a line counts only once a newline ends it: "READY"
// matches "READY 42\n" but not an unfinished "READY 4".
bool TAnotherProgram::HasLine(const QString& APrefix) {
    const QString start = APrefix + QLatin1Char(' ');
    FOutput += QString::fromLocal8Bit(FProcess->readAll());
    for (const QString& line : FOutput.split(QLatin1Char('\n')))
        if (line.startsWith(start) && FOutput.contains(line + QLatin1Char('\n')))
            return true;
    return false;
}

// Lines are scanned from the start, so a repeated prefix always yields its earliest line; e.g.
// "PORT  5000 \n" with APrefix "PORT" gives "5000". Waiting stops early when the child exits.
std::optional<QString> TAnotherProgram::WaitForLine(const QString& APrefix, int AMs) {
    const QString start = APrefix + QLatin1Char(' ');
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        FOutput += QString::fromLocal8Bit(FProcess->readAll());
        for (const QString& line : FOutput.split(QLatin1Char('\n')))
            if (line.startsWith(start) && FOutput.contains(line + QLatin1Char('\n')))
                return line.mid(start.size()).trimmed();
        if (FProcess->state() == QProcess::NotRunning || clock.elapsed() > AMs)
            break;
        QTest::qWait(20);
    }
    ADD_FAILURE() << "no line " << APrefix.toStdString() << " from the other program:\n" << FOutput.toStdString();
    return std::nullopt;
}

QString TAnotherProgram::Finish(int AMs) {
    QElapsedTimer clock;
    clock.start();
    // This program's loop keeps running while waiting, so it can still answer the child's
    // clipboard and drag requests.
    while (FProcess->state() != QProcess::NotRunning && clock.elapsed() < AMs)
        QTest::qWait(20);
    if (FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished();
    }
    FOutput += QString::fromLocal8Bit(FProcess->readAll());
    EXPECT_TRUE(FOutput.contains(QStringLiteral("[  PASSED  ] 1 test"))) << FOutput.toStdString();
    return FOutput;
}

QString RunAnotherProgram(const QString& ATest, const QList<QPair<QString, QString>>& AVariables) {
    // The temporary is destroyed after Finish, when its process is no longer running.
    return TAnotherProgram(ATest, AVariables).Finish(60000);
}

bool DragSelectionToScreenPoint(QTextEdit* AEdit, const QPoint& APress, const QPoint& AGlobal) {
    bool released = false;
    // Each timer counts from this call, not from the step before: moves at 150, 300 and 450 ms and
    // the release at 650 ms, all with AEdit as the context object.
    auto along = [&](int AAfter, QEvent::Type AType, const QPoint& AAt) {
        QTimer::singleShot(AAfter, AEdit, [&, AType, AAt] {
            const bool release = AType == QEvent::MouseButtonRelease;
            released = released || release;
            // The global point is mapped into AEdit's coordinates and SendPointer maps it back to
            // the screen, so the event reaches the window at AGlobal.
            SendPointer(AType, AEdit, AEdit->mapFromGlobal(AAt), release ? Qt::NoButton : Qt::LeftButton,
                        release ? Qt::LeftButton : Qt::NoButton);
        });
    };
    along(150, QEvent::MouseMove, AGlobal - QPoint(30, 0));
    along(300, QEvent::MouseMove, AGlobal - QPoint(4, 0));
    along(450, QEvent::MouseMove, AGlobal);
    along(650, QEvent::MouseButtonRelease, AGlobal);
    SendPointer(QEvent::MouseButtonPress, AEdit->viewport(), APress, Qt::LeftButton, Qt::LeftButton);
    // A move 20 pixels below the press starts the drag, and this call returns only when the drag
    // has ended.
    SendPointer(QEvent::MouseMove, AEdit->viewport(), APress + QPoint(0, 20), Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    while (!released && clock.elapsed() < 5000)
        QTest::qWait(20);
    return released;
}

void ClickAt(QWidget* AOver, const QPoint& ALocal) {
    SendPointer(QEvent::MouseButtonPress, AOver, ALocal, Qt::LeftButton, Qt::LeftButton);
    SendPointer(QEvent::MouseButtonRelease, AOver, ALocal, Qt::NoButton, Qt::LeftButton);
    WaitPastDoubleClick();
}

void DoubleClickAt(QWidget* AOver, const QPoint& ALocal) {
    QWindow* handle = AOver->window()->windowHandle();
    // A widget whose window is not yet shown gets no clicks.
    if (!handle)
        return;
    // The window system stamps the two presses a moment apart: however late
    // a loaded machine delivers the second, it is part of the double click.
    const ulong at = ulong(QWindowSystemInterfacePrivate::eventTime.elapsed());
    const QPointF global(AOver->mapToGlobal(ALocal));
    const QPointF local = handle->mapFromGlobal(global);
    for (ulong i = 0; i < 2; ++i) {
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            handle, at + i, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            handle, at + i, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    }
    WaitPastDoubleClick();
}

// The previous interval is saved here and restored by the destructor; copying is deleted, so it is
// restored only once.
TQuickDoubleClicks::TQuickDoubleClicks(int AMs) : FWas(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(AMs);
}

TQuickDoubleClicks::~TQuickDoubleClicks() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(FWas); }

}  // namespace zel::test
