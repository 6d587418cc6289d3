#pragma once

// Time checks that hold on a machine shared with other work. A bound in
// milliseconds fails there as soon as something else takes the processors
// (a build beside the tests, a run of all test programs on two cores); the
// same work measured in the same run, on the same machine at the same
// moment, stretches with it, so the checks bound against such a floor.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QObject>
#include <QStyleHints>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zel::test {

// The longest time the event loop held while work ran: a 10 ms timer notes
// the largest gap between two of its ticks, from its making on. OnTick, when
// set, sees the work's state at every tick, to measure its steps in the
// work's own units.
class TLoopHolds {
public:
    std::function<void()> OnTick;

    TLoopHolds() {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
        FClock.start();
        FTimer.start();
    }
    TLoopHolds(const TLoopHolds&) = delete;
    TLoopHolds& operator=(const TLoopHolds&) = delete;

    qint64 Longest() const { return FLongest; }
    // Counts from now on, as if made now.
    void Restart() {
        Tick();
        FLongest = 0;
    }

private:
    void Tick() {
        const qint64 now = FClock.elapsed();
        FLongest = std::max(FLongest, now - FLast);
        FLast = now;
        if (OnTick)
            OnTick();
    }

    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
};

// The wall-clock time AWork takes, in ms: the least of ARuns runs, which is
// the time of the work itself with the least of what else ran beside it.
inline qint64 LeastTimeOf(const std::function<void()>& AWork, int ARuns = 3) {
    qint64 least = -1;
    for (int i = 0; i < ARuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        AWork();
        const qint64 took = clock.elapsed();
        least = least < 0 ? took : std::min(least, took);
    }
    return least;
}

// Whether AHeldMs, the longest hold of the window while work ran, stayed
// under ATimes AFloorMs, what a plain work of the same size takes in the
// same run: load stretches both alike.
inline ::testing::AssertionResult HeldUnder(qint64 AHeldMs, qint64 AFloorMs, double ATimes) {
    if (double(AHeldMs) < ATimes * double(AFloorMs))
        return ::testing::AssertionSuccess() << "held " << AHeldMs << " ms";
    return ::testing::AssertionFailure() << "held " << AHeldMs << " ms, " << ATimes << " times the " << AFloorMs
                                         << " ms of the plain work timed beside it or more";
}

// Waits until a press is no longer part of a double or triple click: the
// interval and AMarginMs of real time, and the loop has served the timers
// the click started (a text's triple-click timer, a view's delayed editor).
// A wait by the clock alone may end on a loaded machine without the turn
// that serves them, and the next press then selects the paragraph. The loop
// serves timers in the order they fall due, so once this one, set after the
// click and due after its timers, has run, they have run too.
inline void WaitPastDoubleClick(int AMarginMs = 60) {
    QObject scope;
    bool served = false;
    QTimer::singleShot(QGuiApplication::styleHints()->mouseDoubleClickInterval() + AMarginMs, Qt::PreciseTimer,
                       &scope, [&served] { served = true; });
    EXPECT_TRUE(QTest::qWaitFor([&served] { return served; }, 60000)) << "the loop served no timer for a minute";
}

}  // namespace zel::test
