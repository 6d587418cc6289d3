#pragma once

// The image control: shows one 32-bit picture at a zoom and an offset over a
// background colour; whatever a subclass paints over the picture (the
// layers) arrives with it in one step, through the widget's backing store.
//
// Placement of the picture (GetBitmapRect): baTopLeft puts it at (0, 0);
// baCustom at (OffsetHorz, OffsetVert); baCenter centres it on each axis
// where it fits in the control and uses the offset on an axis where it does
// not, which is how an outside scroll bar scrolls it (offset = -position).
// The control's preferred size is the zoomed picture, so a QScrollArea can
// host it as a scroll view.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace zel {

enum TBitmapAlign { baTopLeft, baCenter, baCustom };

class TImageView : public QWidget {
    Q_OBJECT
public:
    explicit TImageView(QWidget* AParent = nullptr);

    // ARGB32 premultiplied, or RGB32 when given so (a picture without
    // alpha). After drawing into Bitmap() call Changed().
    QImage& Bitmap() { return FBitmap; }
    const QImage& Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage& AImage);
    // An empty picture (0 x 0).
    void ClearBitmap() { SetBitmap(QImage()); }
    bool BitmapEmpty() const { return FBitmap.isNull() || FBitmap.width() == 0 || FBitmap.height() == 0; }

    float Scale() const { return FScale; }
    // Zoom of the picture; values of 0 or less are ignored.
    void SetScale(float AScale);
    TBitmapAlign BitmapAlign() const { return FBitmapAlign; }
    void SetBitmapAlign(TBitmapAlign AAlign);
    float OffsetHorz() const { return FOffsetHorz; }
    float OffsetVert() const { return FOffsetVert; }
    void SetOffsetHorz(float AValue);
    void SetOffsetVert(float AValue);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& AColor);
    // Smooth stretching of the picture instead of nearest pixels.
    bool SmoothScaling() const { return FSmoothScaling; }
    void SetSmoothScaling(bool AValue);

    // The zoomed picture's size and its rectangle on the control.
    QSize GetBitmapSize() const;
    QRect GetBitmapRect() const;
    QPointF ControlToBitmap(const QPointF& APoint) const;
    QPointF BitmapToControl(const QPointF& APoint) const;

    // Repaints wait while an update bracket is open; the outermost end
    // repaints once.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    // Asks for a repaint (unless updates are suspended).
    void Changed();
    void Changed(const QRect& AArea);

    // Paints the whole control (background, picture, what subclasses add)
    // into ATarget at ATopLeft, as it would show on screen.
    void PaintTo(QPainter& ATarget, const QPoint& ATopLeft = QPoint());
    // The control as an image of its size.
    QImage Render();

    QSize sizeHint() const override;

Q_SIGNALS:
    // The picture, its zoom or its placement changed.
    void ScaleChange();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    // Draws over the picture on the back buffer; AForeign is true when the
    // buffer is not the control's own (PaintTo).
    virtual void PaintOverBitmap(QPainter& ABuffer, bool AForeign);
    // True while PaintTo runs.
    bool PaintingToForeignTarget() const { return FForeignPaint; }

private:
    void PaintBuffer(QImage& ABuffer, bool AForeign);
    void PaintContent(QPainter& APainter, bool AForeign);

    QImage FBitmap;
    float FScale = 1.0f;
    TBitmapAlign FBitmapAlign = baCenter;
    float FOffsetHorz = 0;
    float FOffsetVert = 0;
    QColor FColor;  // the palette's window colour until set
    bool FSmoothScaling = false;
    int FUpdateCount = 0;
    bool FForeignPaint = false;
};

}  // namespace zel
