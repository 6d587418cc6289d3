#include "services/FirstPaintProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace zel {

const char* const QuitAfterFirstPaintVariable = "ZEL_QUIT_AFTER_FIRST_PAINT";

namespace {

// Ends the loop once the first paint of the window is over: the window
// itself gets no paint event where opaque children cover it, so any widget
// of the window counts, and the rest of that pass is painted before the
// queued exit runs.
class TFirstPaintProbe final : public QObject {
public:
    explicit TFirstPaintProbe(QWidget* AWindow) : QObject(AWindow), FWindow(AWindow) {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Paint && !FSeen && AWatched->isWidgetType() &&
            static_cast<QWidget*>(AWatched)->window() == FWindow) {
            FSeen = true;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                                      Qt::QueuedConnection);
            // Seen: the events left to the end pass unwatched.
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QWidget* FWindow;
    bool FSeen = false;
};

}  // namespace

bool QuitAfterFirstPaintWhenAsked(QWidget* AWindow) {
    if (!AWindow || qEnvironmentVariableIntValue(QuitAfterFirstPaintVariable) != 1)
        return false;
    QCoreApplication::instance()->installEventFilter(new TFirstPaintProbe(AWindow));
    return true;
}

}  // namespace zel
