#pragma once

// A wheel turned by a person: the event enters through the window system at
// a screen point, so Qt picks the widget under the pointer, marks the event
// as coming from outside and offers it to the parents of a widget that
// ignores it, as it does with a real mouse. A QWheelEvent sent to a widget
// does none of that.

#include <QPoint>

class QWidget;

namespace zel::test {

// ANotches whole notches (negative: toward the user, which scrolls down)
// over ALocal of AOver, one event each; returns once each was handled.
void TurnWheel(QWidget* AOver, const QPoint& ALocal, int ANotches);

}  // namespace zel::test
