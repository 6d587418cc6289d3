#pragma once

// Routes the mouse wheel of a whole program through one place: a main
// window decides, for each turn, which of its windows scrolls and what. The
// router watches every wheel event of the application (an event filter on
// the application object), adds small deltas of fine-grained wheels and
// touchpads up into whole 120-unit notches, and hands each notch to the
// owner with the pointer's screen position.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QAbstractScrollArea;
class QWheelEvent;
class QWidget;

namespace zel {

// What the owner does with wheel turns aimed at a widget.
enum class TWheelClaim {
    wcNone,     // not the router's business: the widget handles it as usual
    wcRoute,    // routed, and the widget under the pointer does not see it
    wcObserve,  // routed, then the widget under the pointer handles it too
};

class TWheelRouter final : public QObject {
    Q_OBJECT
public:
    // AClaim tells, for the widget the wheel event is aimed at and the
    // pointer's screen position, whether the router takes it; ARoute gets each whole notch (+120 away from the
    // user, -120 toward) with the pointer's screen position. Installs itself
    // on the running application.
    TWheelRouter(std::function<TWheelClaim(QWidget* AReceiver, const QPoint& AGlobalPos)> AClaim,
                 std::function<void(const QPoint& AGlobalPos, int AWheelDelta)> ARoute, QObject* AParent = nullptr);
    ~TWheelRouter() override;

    // While disabled the router stays out (a file dialog is open, say).
    void SetEnabled(bool AValue);
    bool Enabled() const { return FEnabled; }

    // Feeds one wheel event as if it had reached the filter: true when the
    // event is consumed. The filter calls it; it is public so that a window
    // can hand over wheel events it receives some other way.
    bool Handle(QWidget* AReceiver, QWheelEvent* AEvent);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    std::function<TWheelClaim(QWidget*, const QPoint&)> FClaim;
    std::function<void(const QPoint&, int)> FRoute;
    bool FEnabled = true;
    // The part of a notch not handed on yet, and the widget it was turned
    // over (a turn over another widget starts again from nothing).
    int FPending = 0;
    QPointer<QWidget> FPendingReceiver;
    // Qt offers a wheel event the widget under the pointer ignored to its
    // parents as copies; the copies of the last event seen are not new turns.
    bool FSeen = false;
    quint64 FSeenTimestamp = 0;
    QPointF FSeenGlobal;
    QPoint FSeenDelta;
    QPointer<QWidget> FSeenReceiver;
};

// What a routed notch does to the view it lands on. Each answers whether
// AGlobalPos lies over the visible view, whatever the delta, so that a delta
// of 0 only asks; -120 (down) and +120 (up) scroll.
// AArea by ASteps single steps of its vertical bar:
bool WheelScrollSteps(QAbstractScrollArea* AArea, const QPoint& AGlobalPos, int AWheelDelta, int ASteps);
// AView by one row, whether it scrolls by rows or by pixels:
bool WheelScrollLine(QAbstractItemView* AView, const QPoint& AGlobalPos, int AWheelDelta);

}  // namespace zel
