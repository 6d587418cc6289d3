#pragma once

// A wheel turned by a person: the event enters through the window system at
// a screen point, so Qt picks the widget under the pointer, marks the event
// as coming from outside and offers it to the parents of a widget that
// ignores it, as it does with a real mouse. A QWheelEvent sent to a widget
// does none of that.

#include <QEvent>
#include <QPoint>

class QWidget;

namespace zel::test {

// ANotches whole notches (negative: toward the user, which scrolls down)
// over ALocal of AOver, one event each; returns once each was handled.
void TurnWheel(QWidget* AOver, const QPoint& ALocal, int ANotches);

// A press, release or move of the mouse at ALocal of AOver, entering the
// same way: AButtons are the buttons down after it, AButton the one that
// changed. Returns once it was handled; for the move that starts a drag
// that is when the drag is over, so what the drag meets meanwhile goes on
// timers set before.
void SendPointer(QEvent::Type AType, QWidget* AOver, const QPoint& ALocal, Qt::MouseButtons AButtons,
                 Qt::MouseButton AButton = Qt::NoButton, Qt::KeyboardModifiers AModifiers = {});

}  // namespace zel::test
