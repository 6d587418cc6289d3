#include "designer/MainToolbarStyle.h"

#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QStyleOptionToolBar>

namespace zel {

void TMainToolbarStyle::drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                                    const QWidget* AWidget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionToolBar*>(AOption);
    if (AElement != CE_ToolBar || !bar || bar->toolBarArea != Qt::TopToolBarArea ||
        !(AOption->state & State_Horizontal) || !AWidget || !qobject_cast<const QMainWindow*>(AWidget->parentWidget()) ||
        baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        QProxyStyle::drawControl(AElement, AOption, APainter, AWidget);
        return;
    }
    // Fusion's top tool bar: a soft gradient, a light line on top, a dark
    // line at the bottom (a dark over a light one under the last row).
    const QRect rect = AOption->rect;
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, AOption->palette.window().color().lighter(104));
    gradient.setColorAt(1, AOption->palette.window().color());
    APainter->fillRect(rect, gradient);
    const QColor light(255, 255, 255, 90);
    const QColor shadow(0, 0, 0, 60);
    const auto line = [&](int AY, const QColor& AColor) {
        APainter->fillRect(QRect(rect.left(), AY, rect.width(), 1), AColor);
    };
    if (bar->positionOfLine == QStyleOptionToolBar::End || bar->positionOfLine == QStyleOptionToolBar::OnlyOne) {
        line(rect.bottom(), light);
        line(rect.bottom() - 1, shadow);
    } else {
        line(rect.bottom(), shadow);
    }
    line(rect.top(), light);
}

}  // namespace zel
