#include "views/controls/PlayerSkin.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include <memory>


namespace zel {

bool Win7LargeFonts = false;

int GrabCaptionAccelerator(QWidget* AControl, int AOldId, const QString& ACaption) {
    if (AOldId != 0)
        AControl->releaseShortcut(AOldId);
    const QKeySequence accelerator = QKeySequence::mnemonic(ACaption);
    return accelerator.isEmpty() ? 0 : AControl->grabShortcut(accelerator);
}

void TControlActionLink::Link(QWidget* AControl, QAction* AAction, std::function<void(const QString&)> ASetCaption) {
    QObject::disconnect(FConnection);
    FAction = AAction;
    if (!FAction)
        return;
    // The window's layout shows and hides the control itself; the action's
    // visibility is followed only when it changes, so that a new caption or
    // enabled state does not bring back a control the layout has hidden.
    auto shownByAction = std::make_shared<bool>(FAction->isVisible());
    auto follow = [AControl, action = FAction, ASetCaption, shownByAction] {
        if (!action)
            return;
        ASetCaption(action->text());
        AControl->setEnabled(action->isEnabled());
        if (action->isVisible() != *shownByAction) {
            *shownByAction = action->isVisible();
            AControl->setVisible(*shownByAction);
        }
        // Qt makes the text the hint of an action without one.
        const QString hint = action->toolTip();
        AControl->setToolTip(hint == StripAmpersands(action->text()) ? QString() : hint);
    };
    FConnection = QObject::connect(FAction, &QAction::changed, AControl, follow);
    AControl->setVisible(*shownByAction);
    follow();
}

void DottedFrame(QPainter& APainter, int ALeft, int ATop, int ARight, int ABottom, const QColor& AColor) {
    // Dots run around the frame from its top-left corner, so corners and
    // edges look alike at any size.
    auto dot = [&](int AX, int AY, int AIndex) {
        if (AIndex % 2 == 0)
            APainter.fillRect(AX, AY, 1, 1, AColor);
    };
    int index = 0;
    for (int x = ALeft; x < ARight - 1; ++x)
        dot(x, ATop, index++);
    for (int y = ATop; y < ABottom - 1; ++y)
        dot(ARight - 1, y, index++);
    for (int x = ARight - 1; x > ALeft; --x)
        dot(x, ABottom - 1, index++);
    for (int y = ABottom - 1; y > ATop; --y)
        dot(ALeft, y, index++);
}

}  // namespace zel
