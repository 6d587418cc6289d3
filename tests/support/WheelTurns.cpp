/*
 * Injects wheel turns and mouse events through QWindowSystemInterface at screen points inside a
 * widget's top-level window, delivering each one before returning; a window without a native
 * handle receives nothing.
 */
#include "support/WheelTurns.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <cstdlib>

namespace zel::test {

void TurnWheel(QWidget* AOver, const QPoint& ALocal, int ANotches) {
    QWindow* handle = AOver->window()->windowHandle();
    if (!handle)
        return;
    const QPoint global = AOver->mapToGlobal(ALocal);
    const QPointF local = handle->mapFromGlobal(QPointF(global));
    // One event per notch with an angle delta of ±120 and no pixel delta: -3 sends three events of
    // -120, and 0 sends none.
    for (int i = 0; i < std::abs(ANotches); ++i) {
        QWindowSystemInterface::handleWheelEvent(handle, local, QPointF(global), QPoint(),
                                                 QPoint(0, ANotches < 0 ? -120 : 120));
        // Flushing and then processing events delivers each turn before the next is queued.
        QWindowSystemInterface::flushWindowSystemEvents();
        QApplication::processEvents();
    }
}

void SendPointer(QEvent::Type AType, QWidget* AOver, const QPoint& ALocal, Qt::MouseButtons AButtons,
                 Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers) {
    QWindow* handle = AOver->window()->windowHandle();
    if (!handle)
        return;
    const QPointF global(AOver->mapToGlobal(ALocal));
    // Synchronous delivery makes the call return only after Qt has handled the event.
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        handle, handle->mapFromGlobal(global), global, AButtons, AButton, AType, AModifiers);
}

}  // namespace zel::test
