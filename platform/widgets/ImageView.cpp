/*
 * Shows one picture, scaled and placed over a background colour, and paints it either onto the
 * widget or into an RGB32 buffer for PaintTo and Render. Each setter stores its value and returns
 * early when it is unchanged. Setters that move or resize the picture emit ScaleChange. Every
 * setter calls Changed, which repaints unless a BeginUpdate/EndUpdate bracket is open.
 * PaintContent is the one paint path: it fills the background, draws the picture into
 * GetBitmapRect, restores the painter and then calls PaintOverBitmap for a subclass's layers.
 */
#include "platform/widgets/ImageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace zel {

TImageView::TImageView(QWidget* AParent) : QWidget(AParent) {
    FColor = palette().color(QPalette::Window);
    // PaintContent sets every pixel of rect(), either by the fill or by the picture, so Qt need
    // not erase the widget before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageView::SetBitmap(const QImage& AImage) {
    // A picture without alpha stays as it is: it is copied, not blended,
    // at each paint.
    if (AImage.isNull())
        FBitmap = QImage();
    else if (AImage.format() == QImage::Format_RGB32)
        FBitmap = AImage;
    else
        FBitmap = AImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // sizeHint follows the picture's zoomed size, so layouts and scroll areas must be told again
    // even when only the pixels changed.
    updateGeometry();
    Q_EMIT ScaleChange();
    Changed();
}

void TImageView::SetScale(float AScale) {
    // Written as !(AScale > 0) so that NaN is rejected along with zero and negative values, which
    // keeps the divisions in ControlToBitmap safe.
    if (!(AScale > 0) || AScale == FScale)
        return;
    FScale = AScale;
    updateGeometry();
    Q_EMIT ScaleChange();
    Changed();
}

void TImageView::SetBitmapAlign(TBitmapAlign AAlign) {
    if (AAlign == FBitmapAlign)
        return;
    FBitmapAlign = AAlign;
    Q_EMIT ScaleChange();
    Changed();
}

void TImageView::SetOffsetHorz(float AValue) {
    if (AValue == FOffsetHorz)
        return;
    FOffsetHorz = AValue;
    Q_EMIT ScaleChange();
    Changed();
}

void TImageView::SetOffsetVert(float AValue) {
    if (AValue == FOffsetVert)
        return;
    FOffsetVert = AValue;
    Q_EMIT ScaleChange();
    Changed();
}

void TImageView::SetColor(const QColor& AColor) {
    if (AColor == FColor)
        return;
    FColor = AColor;
    Changed();
}

void TImageView::SetSmoothScaling(bool AValue) {
    if (AValue == FSmoothScaling)
        return;
    FSmoothScaling = AValue;
    Changed();
}

QSize TImageView::GetBitmapSize() const {
    if (BitmapEmpty())
        return QSize(0, 0);
    // Parts of a pixel are dropped: a 3 x 3 picture at scale 1.5 gives 4.5, which becomes 4 x 4.
    return QSize(int(std::floor(FBitmap.width() * FScale)), int(std::floor(FBitmap.height() * FScale)));
}

QRect TImageView::GetBitmapRect() const {
    const QSize size = GetBitmapSize();
    int left = 0;
    int top = 0;
    switch (FBitmapAlign) {
    case baTopLeft:
        break;
    case baCustom:
        left = int(std::floor(FOffsetHorz));
        top = int(std::floor(FOffsetVert));
        break;
    case baCenter:
        // Integer halving: a 150-wide picture in a 201-wide control starts at 25. A 300-wide
        // picture there uses the offset instead.
        left = size.width() <= width() ? (width() - size.width()) / 2 : int(std::floor(FOffsetHorz));
        top = size.height() <= height() ? (height() - size.height()) / 2 : int(std::floor(FOffsetVert));
        break;
    }
    return QRect(QPoint(left, top), size);
}

QPointF TImageView::ControlToBitmap(const QPointF& APoint) const {
    const QRect r = GetBitmapRect();
    // Divides by FScale rather than by the ratio of the floored rectangle, so the result can be a
    // fraction of a picture pixel.
    return QPointF((APoint.x() - r.left()) / FScale, (APoint.y() - r.top()) / FScale);
}

QPointF TImageView::BitmapToControl(const QPointF& APoint) const {
    const QRect r = GetBitmapRect();
    return QPointF(APoint.x() * FScale + r.left(), APoint.y() * FScale + r.top());
}

void TImageView::EndUpdate() {
    // The count never drops below zero, so an EndUpdate without a matching BeginUpdate does
    // nothing. The outermost end repaints the whole control even if nothing changed inside the
    // bracket.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        update();
}

void TImageView::Changed() {
    if (FUpdateCount == 0)
        update();
}

void TImageView::Changed(const QRect& AArea) {
    if (FUpdateCount == 0)
        update(AArea);
}

void TImageView::PaintTo(QPainter& ATarget, const QPoint& ATopLeft) {
    // The buffer starts uninitialised; PaintContent's Source-mode fills and the picture overwrite
    // all of it.
    QImage buffer(size(), QImage::Format_RGB32);
    FForeignPaint = true;
    PaintBuffer(buffer, true);
    FForeignPaint = false;
    ATarget.drawImage(ATopLeft, buffer);
}

QImage TImageView::Render() {
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    PaintTo(painter);
    return image;
}

QSize TImageView::sizeHint() const {
    const QSize size = GetBitmapSize();
    return size.isEmpty() ? QWidget::sizeHint() : size;
}

void TImageView::paintEvent(QPaintEvent* AEvent) {
    // The widget's backing store is the back buffer: the layers reach the
    // screen with the picture, and only the area asked for is painted
    // (clipped, so that the layers can pass over what lies outside it).
    QPainter painter(this);
    // The clip is set only for partial repaints, so a full repaint skips the clipping cost.
    if (AEvent->region() != QRegion(rect()))
        painter.setClipRegion(AEvent->region());
    PaintContent(painter, false);
}

void TImageView::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    // Centring depends on the control's size.
    if (FBitmapAlign == baCenter)
        Q_EMIT ScaleChange();
}

void TImageView::PaintOverBitmap(QPainter&, bool) {}

void TImageView::PaintBuffer(QImage& ABuffer, bool AForeign) {
    QPainter painter(&ABuffer);
    PaintContent(painter, AForeign);
}

void TImageView::PaintContent(QPainter& APainter, bool AForeign) {
    const QRect all = rect();
    APainter.save();
    // Source mode makes the fills replace pixels outright instead of blending over what the buffer
    // held.
    APainter.setCompositionMode(QPainter::CompositionMode_Source);
    if (BitmapEmpty()) {
        APainter.fillRect(all, FColor);
    } else {
        const QRect picture = GetBitmapRect();
        // An opaque picture covers its rectangle: the colour goes only
        // around it, and the picture is copied over what lies there.
        if (FBitmap.hasAlphaChannel()) {
            APainter.fillRect(all, FColor);
        } else {
            // The region left after subtracting the picture holds the strips around it. It holds
            // none when the picture covers the control.
            for (const QRect& around : QRegion(all).subtracted(QRegion(picture)))
                APainter.fillRect(around, FColor);
        }
        // The picture is blended over the colour, which matters for premultiplied ARGB pictures
        // with transparent parts.
        APainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        APainter.setRenderHint(QPainter::SmoothPixmapTransform, FSmoothScaling);
        APainter.drawImage(picture, FBitmap);
    }
    // Restored first, so PaintOverBitmap gets the painter's own composition mode and hints. It
    // still keeps any clip that paintEvent set before save.
    APainter.restore();
    PaintOverBitmap(APainter, AForeign);
}

}  // namespace zel
