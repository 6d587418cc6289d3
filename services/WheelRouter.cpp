/*
 * Filters every wheel event of the application into Handle. Handle drops Qt's propagated copies,
 * asks the claim callback, adds vertical deltas up per receiver and passes each whole 120-unit
 * notch to the route callback. The two helpers are typical route targets: they first test whether
 * the pointer lies over a visible view, then move its vertical scroll bar.
 */
#include "services/WheelRouter.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>

namespace zel {

namespace {
// One standard wheel detent in angleDelta units, which are eighths of a degree.
constexpr int kNotch = 120;
}

TWheelRouter::TWheelRouter(std::function<TWheelClaim(QWidget*, const QPoint&)> AClaim,
                           std::function<void(const QPoint&, int)> ARoute, QObject* AParent)
    : QObject(AParent), FClaim(std::move(AClaim)), FRoute(std::move(ARoute)) {
    // Without an application object the router filters nothing, so it has to be created after
    // QCoreApplication.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TWheelRouter::~TWheelRouter() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TWheelRouter::SetEnabled(bool AValue) {
    FEnabled = AValue;
    // Drops a partly turned notch, so a turn begun before disabling cannot complete after enabling
    // again.
    FPending = 0;
}

bool TWheelRouter::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // Returning false lets every other event, and wheel events on objects that are not widgets, go
    // on unchanged.
    if (AEvent->type() != QEvent::Wheel || !AWatched->isWidgetType())
        return false;
    return Handle(static_cast<QWidget*>(AWatched), static_cast<QWheelEvent*>(AEvent));
}

bool TWheelRouter::Handle(QWidget* AReceiver, QWheelEvent* AEvent) {
    if (!FEnabled || !AReceiver)
        return false;
    // A copy offered to a parent after the widget under the pointer ignored
    // the event is the same turn: it was routed (or not) the first time.
    const bool copy = FSeen && !AEvent->spontaneous() && AEvent->timestamp() == FSeenTimestamp &&
                      AEvent->globalPosition() == FSeenGlobal && AEvent->angleDelta() == FSeenDelta &&
                      FSeenReceiver && AReceiver != FSeenReceiver && AReceiver->isAncestorOf(FSeenReceiver);
    if (copy)
        return false;
    // Recorded before the claim is asked, so even a turn that is not routed marks its later copies
    // as seen.
    FSeen = true;
    FSeenTimestamp = AEvent->timestamp();
    FSeenGlobal = AEvent->globalPosition();
    FSeenDelta = AEvent->angleDelta();
    FSeenReceiver = AReceiver;

    // Only the vertical wheel is routed; a sideways turn scrolls as usual.
    const int delta = AEvent->angleDelta().y();
    if (delta == 0)
        return false;
    const QPoint global = AEvent->globalPosition().toPoint();
    const TWheelClaim claim = FClaim ? FClaim(AReceiver, global) : TWheelClaim::wcNone;
    if (claim == TWheelClaim::wcNone)
        return false;
    // Starts again on a new receiver or when the direction flips: pending +90 followed by a -30
    // turn leaves -30, not +60.
    if (AReceiver != FPendingReceiver || (FPending != 0 && (FPending < 0) != (delta < 0)))
        FPending = 0;
    FPendingReceiver = AReceiver;
    FPending += delta;
    // A large delta gives several notches: 250 hands on two of +120 and keeps 10. Without FRoute
    // the notches are still taken off.
    while (std::abs(FPending) >= kNotch) {
        const int notch = FPending < 0 ? -kNotch : kNotch;
        FPending -= notch;
        if (FRoute)
            FRoute(global, notch);
    }
    // wcObserve returns false after routing, so Qt still delivers the event to the widget.
    if (claim == TWheelClaim::wcRoute) {
        AEvent->accept();
        return true;
    }
    return false;
}

namespace {

bool Over(QWidget* AWidget, const QPoint& AGlobalPos) {
    // mapFromGlobal gives widget-local coordinates, which are tested against rect() starting at
    // 0,0.
    return AWidget && AWidget->isVisible() && AWidget->rect().contains(AWidget->mapFromGlobal(AGlobalPos));
}

}  // namespace

bool WheelScrollSteps(QAbstractScrollArea* AArea, const QPoint& AGlobalPos, int AWheelDelta, int ASteps) {
    if (!Over(AArea, AGlobalPos))
        return false;
    QScrollBar* bar = AArea->verticalScrollBar();
    // Down adds ASteps single steps and up subtracts them; QScrollBar::setValue clamps the result
    // to the bar's range.
    if (AWheelDelta == -kNotch)
        bar->setValue(bar->value() + ASteps * bar->singleStep());
    else if (AWheelDelta == kNotch)
        bar->setValue(bar->value() - ASteps * bar->singleStep());
    return true;
}

bool WheelScrollLine(QAbstractItemView* AView, const QPoint& AGlobalPos, int AWheelDelta) {
    if (!Over(AView, AGlobalPos))
        return false;
    if (AWheelDelta != -kNotch && AWheelDelta != kNotch)
        return true;
    QScrollBar* bar = AView->verticalScrollBar();
    int step = 1;
    // In pixel mode one row is the height of the item at the viewport's point 1,1, or the bar's
    // single step when no item lies there. In item mode one step is already one row.
    if (AView->verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
        const QModelIndex top = AView->indexAt(QPoint(1, 1));
        step = top.isValid() ? AView->visualRect(top).height() : bar->singleStep();
    }
    bar->setValue(bar->value() + (AWheelDelta < 0 ? step : -step));
    return true;
}

}  // namespace zel
