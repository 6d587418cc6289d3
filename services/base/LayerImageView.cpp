/*
 * The image control that hosts a layer collection, acting as its TLayerHost. The constructor
 * routes the collection's change and GDI-update signals to the control's Changed and supplies the
 * zoom and the picture's top-left as the viewport. Painting draws each visible layer in collection
 * order over the picture. Each mouse press, move and release goes through the collection first,
 * then is emitted with the layer that took it.
 */
#include "services/base/LayerImageView.h"

#include <QMouseEvent>
#include <QPainter>

namespace zel {

TLayerImageView::TLayerImageView(QWidget* AParent) : TImageView(AParent), FLayers(this) {
    setMouseTracking(true);
    FLayers.OnChange = [this](TLayerCollection*) { Changed(); };
    FLayers.OnGDIUpdate = [this](TLayerCollection*) { Changed(); };
    // One zoom serves both axes, so layers scale uniformly.
    FLayers.OnGetViewportScale = [this](TLayerCollection*, float& AScaleX, float& AScaleY) {
        AScaleX = Scale();
        AScaleY = Scale();
    };
    // The shift is the picture's top-left on the control, so a Scaled layer at picture pixel (0,0)
    // lands on the picture's corner.
    FLayers.OnGetViewportShift = [this](TLayerCollection*, float& AShiftX, float& AShiftY) {
        const QRect r = GetBitmapRect();
        AShiftX = float(r.left());
        AShiftY = float(r.top());
    };
}

TLayerImageView::~TLayerImageView() {
    // The layers go while the control they paint on is still whole.
    FLayers.OnChange = nullptr;
    // Both handlers are cleared first, so the deletions Clear makes never call Changed during
    // destruction.
    FLayers.OnGDIUpdate = nullptr;
    FLayers.Clear();
}

void TLayerImageView::SetControlCursor(Qt::CursorShape ACursor) {
    FControlCursor = ACursor;
    setCursor(ACursor);
}

QSize TLayerImageView::HostBitmapSize() const { return BitmapEmpty() ? QSize() : Bitmap().size(); }

void TLayerImageView::ShowCursor(Qt::CursorShape ACursor) {
    // Comparing first avoids resetting the widget cursor on every move over the same layer.
    if (cursor().shape() != ACursor)
        setCursor(ACursor);
}

void TLayerImageView::PaintOverBitmap(QPainter& ABuffer, bool) {
    for (int i = 0; i < FLayers.Count(); ++i) {
        TCustomLayer* layer = FLayers.Items(i);
        if (layer->Visible()) {
            // Saving and restoring around each layer keeps one layer's clip, pen or transform from
            // reaching the next.
            ABuffer.save();
            layer->PaintLayer(ABuffer);
            ABuffer.restore();
        }
    }
}

void TLayerImageView::mousePressEvent(QMouseEvent* AEvent) {
    const QPoint p = AEvent->position().toPoint();
    // With the collection's mouse events off, no layer sees the press and the signal carries
    // nullptr.
    TCustomLayer* layer = FLayers.MouseEvents()
                              ? FLayers.MouseDown(AEvent->button(), AEvent->modifiers(), p.x(), p.y())
                              : nullptr;
    Q_EMIT MouseDown(AEvent->button(), AEvent->modifiers(), p.x(), p.y(), layer);
}

void TLayerImageView::mouseMoveEvent(QMouseEvent* AEvent) {
    const QPoint p = AEvent->position().toPoint();
    TCustomLayer* layer = FLayers.MouseEvents() ? FLayers.MouseMove(AEvent->modifiers(), p.x(), p.y()) : nullptr;
    Q_EMIT MouseMove(AEvent->modifiers(), p.x(), p.y(), layer);
}

void TLayerImageView::mouseReleaseEvent(QMouseEvent* AEvent) {
    const QPoint p = AEvent->position().toPoint();
    TCustomLayer* layer = FLayers.MouseEvents()
                              ? FLayers.MouseUp(AEvent->button(), AEvent->modifiers(), p.x(), p.y())
                              : nullptr;
    Q_EMIT MouseUp(AEvent->button(), AEvent->modifiers(), p.x(), p.y(), layer);
}

void TLayerImageView::leaveEvent(QEvent* AEvent) {
    TImageView::leaveEvent(AEvent);
    Q_EMIT MouseLeave();
}

}  // namespace zel
