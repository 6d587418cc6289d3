#pragma once

// The image control with its layer collection: paints the visible layers in
// order over the picture, feeds the collection its zoom and the picture's
// position as the viewport, and routes the mouse through the collection
// before reporting it with the layer that took it.

#include "platform/widgets/ImageView.h"
#include "services/base/ImageLayers.h"

namespace zel {

class TLayerImageView : public TImageView, public TLayerHost {
    Q_OBJECT
public:
    explicit TLayerImageView(QWidget* AParent = nullptr);
    ~TLayerImageView() override;

    TLayerCollection& Layers() { return FLayers; }
    const TLayerCollection& Layers() const { return FLayers; }

    // The cursor shown where no layer takes the mouse.
    void SetControlCursor(Qt::CursorShape ACursor);

    // TLayerHost
    QSize HostBitmapSize() const override;
    QRect HostBitmapRect() const override { return GetBitmapRect(); }
    float HostScaleX() const override { return Scale(); }
    bool HostPaintsToForeignTarget() const override { return PaintingToForeignTarget(); }
    void ShowCursor(Qt::CursorShape ACursor) override;
    Qt::CursorShape ControlCursor() const override { return FControlCursor; }

Q_SIGNALS:
    // Mouse events in control coordinates, after the layers had them, with
    // the layer that took the event (nullptr: none).
    void MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY, zel::TCustomLayer* ALayer);
    void MouseMove(Qt::KeyboardModifiers AShift, int AX, int AY, zel::TCustomLayer* ALayer);
    void MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY, zel::TCustomLayer* ALayer);
    void MouseLeave();

protected:
    void PaintOverBitmap(QPainter& ABuffer, bool AForeign) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;

private:
    TLayerCollection FLayers;
    Qt::CursorShape FControlCursor = Qt::ArrowCursor;
};

}  // namespace zel
