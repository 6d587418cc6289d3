#include "services/WheelRouter.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>

namespace zel {

namespace {
constexpr int kNotch = 120;
}

TWheelRouter::TWheelRouter(std::function<TWheelClaim(QWidget*)> AClaim,
                           std::function<void(const QPoint&, int)> ARoute, QObject* AParent)
    : QObject(AParent), FClaim(std::move(AClaim)), FRoute(std::move(ARoute)) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TWheelRouter::~TWheelRouter() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TWheelRouter::SetEnabled(bool AValue) {
    FEnabled = AValue;
    FPending = 0;
}

bool TWheelRouter::eventFilter(QObject* AWatched, QEvent* AEvent) {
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
    FSeen = true;
    FSeenTimestamp = AEvent->timestamp();
    FSeenGlobal = AEvent->globalPosition();
    FSeenDelta = AEvent->angleDelta();
    FSeenReceiver = AReceiver;

    const TWheelClaim claim = FClaim ? FClaim(AReceiver) : TWheelClaim::wcNone;
    // Only the vertical wheel is routed; a sideways turn scrolls as usual.
    const int delta = AEvent->angleDelta().y();
    if (claim == TWheelClaim::wcNone || delta == 0)
        return false;
    if (AReceiver != FPendingReceiver || (FPending != 0 && (FPending < 0) != (delta < 0)))
        FPending = 0;
    FPendingReceiver = AReceiver;
    FPending += delta;
    const QPoint global = AEvent->globalPosition().toPoint();
    while (std::abs(FPending) >= kNotch) {
        const int notch = FPending < 0 ? -kNotch : kNotch;
        FPending -= notch;
        if (FRoute)
            FRoute(global, notch);
    }
    if (claim == TWheelClaim::wcRoute) {
        AEvent->accept();
        return true;
    }
    return false;
}

}  // namespace zel
