/*
 * Paints a scroll bar from a pixmap kept since the style last drew it. The bar is redrawn only
 * when a field of TLook differs, or while the mouse is over it or its slider is held.
 */
#include "editors/CachedScrollBar.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace zel {

TCachedScrollBar::TCachedScrollBar(Qt::Orientation AOrientation, QWidget* AParent)
    : QScrollBar(AOrientation, AParent) {}

void TCachedScrollBar::paintEvent(QPaintEvent* AEvent) {
    // Hover and press are known only to the bar itself: there the style
    // draws as usual.
    if (underMouse() || isSliderDown()) {
        // Dropping the cache makes the first paint after hover or a drag draw the bar anew.
        FCache = QPixmap();
        ++FStyleDrawings;
        QScrollBar::paintEvent(AEvent);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Marking every subcontrol as drawn and none as active keeps hover highlights out of the
    // cached image.
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const TLook look{size(),
                     option.minimum,
                     option.maximum,
                     option.pageStep,
                     option.sliderPosition,
                     int(option.state),
                     palette().cacheKey(),
                     devicePixelRatioF(),
                     style()};
    if (FCache.isNull() || !(look == FCachedLook)) {
        // The pixmap is sized in device pixels. For example, a 200 x 16 bar at ratio 2 gets a 400
        // x 32 pixmap.
        FCache = QPixmap(size() * look.Ratio);
        FCache.setDevicePixelRatio(look.Ratio);
        FCache.fill(Qt::transparent);
        QPainter painter(&FCache);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        FCachedLook = look;
        ++FStyleDrawings;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, FCache);
}

}  // namespace zel
