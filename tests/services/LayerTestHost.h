#pragma once

// An image control stand-in for the layer model: a picture size, a picture
// rectangle, a zoom and the cursor the layers asked for.

#include "services/base/ImageLayers.h"

namespace zel::test {

struct TFakeLayerHost : TLayerHost {
    QSize BitmapSize;
    QRect BitmapRect;
    float ScaleX = 1;
    bool Foreign = false;
    Qt::CursorShape Cursor = Qt::ArrowCursor;
    Qt::CursorShape OwnCursor = Qt::CrossCursor;

    QSize HostBitmapSize() const override { return BitmapSize; }
    QRect HostBitmapRect() const override { return BitmapRect; }
    float HostScaleX() const override { return ScaleX; }
    bool HostPaintsToForeignTarget() const override { return Foreign; }
    void ShowCursor(Qt::CursorShape ACursor) override { Cursor = ACursor; }
    Qt::CursorShape ControlCursor() const override { return OwnCursor; }
};

}  // namespace zel::test
