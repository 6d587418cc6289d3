#include "services/FirstPaintProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace zel {

const char* const QuitAfterFirstPaintVariable = "ZEL_QUIT_AFTER_FIRST_PAINT";

namespace {

// Calls back once the first paint of the window is over: the window itself
// gets no paint event where opaque children cover it, so any widget of the
// window counts, and the rest of that pass is painted before the queued call
// runs.
class TFirstPaintProbe final : public QObject {
public:
    // AWindow nil: any window; AQueued false: AThen runs in the filter.
    TFirstPaintProbe(QObject* AOwner, QWidget* AWindow, std::function<void()> AThen, bool AQueued)
        : QObject(AOwner), FWindow(AWindow), FThen(std::move(AThen)), FQueued(AQueued) {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Paint && !FSeen && AWatched->isWidgetType() &&
            (!FWindow || static_cast<QWidget*>(AWatched)->window() == FWindow)) {
            FSeen = true;
            // Seen: the events left to the end pass unwatched.
            QCoreApplication::instance()->removeEventFilter(this);
            if (FQueued)
                QMetaObject::invokeMethod(this, FThen, Qt::QueuedConnection);
            else
                FThen();
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QWidget* FWindow;
    std::function<void()> FThen;
    bool FQueued;
    bool FSeen = false;
};

}  // namespace

void AfterFirstPaint(QWidget* AWindow, std::function<void()> AThen) {
    QCoreApplication::instance()->installEventFilter(new TFirstPaintProbe(AWindow, AWindow, std::move(AThen), true));
}

void AtFirstPaint(QObject* AOwner, std::function<void()> AThen) {
    QCoreApplication::instance()->installEventFilter(new TFirstPaintProbe(AOwner, nullptr, std::move(AThen), false));
}

bool QuitAfterFirstPaintWhenAsked(QWidget* AWindow) {
    if (!AWindow || qEnvironmentVariableIntValue(QuitAfterFirstPaintVariable) != 1)
        return false;
    AfterFirstPaint(AWindow, [] { QCoreApplication::exit(0); });
    return true;
}

}  // namespace zel
