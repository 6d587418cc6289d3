#include "platform/widgets/ImageView.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace zel {

TImageView::TImageView(QWidget* AParent) : QWidget(AParent) {
    FColor = palette().color(QPalette::Window);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImageView::SetBitmap(const QImage& AImage) {
    FBitmap = AImage.isNull() ? QImage() : AImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    updateGeometry();
    Q_EMIT ScaleChange();
    Changed();
}

void TImageView::SetScale(float AScale) {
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
        left = size.width() <= width() ? (width() - size.width()) / 2 : int(std::floor(FOffsetHorz));
        top = size.height() <= height() ? (height() - size.height()) / 2 : int(std::floor(FOffsetVert));
        break;
    }
    return QRect(QPoint(left, top), size);
}

QPointF TImageView::ControlToBitmap(const QPointF& APoint) const {
    const QRect r = GetBitmapRect();
    return QPointF((APoint.x() - r.left()) / FScale, (APoint.y() - r.top()) / FScale);
}

QPointF TImageView::BitmapToControl(const QPointF& APoint) const {
    const QRect r = GetBitmapRect();
    return QPointF(APoint.x() * FScale + r.left(), APoint.y() * FScale + r.top());
}

void TImageView::EndUpdate() {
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

void TImageView::paintEvent(QPaintEvent*) {
    // The buffer is kept between paints: a drag repaints many times a
    // second, and a new buffer each time costs more than painting it.
    if (FPaintBuffer.size() != size())
        FPaintBuffer = QImage(size(), QImage::Format_RGB32);
    PaintBuffer(FPaintBuffer, false);
    QPainter painter(this);
    painter.drawImage(0, 0, FPaintBuffer);
}

void TImageView::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    // Centring depends on the control's size.
    if (FBitmapAlign == baCenter)
        Q_EMIT ScaleChange();
}

void TImageView::PaintOverBitmap(QPainter&, bool) {}

void TImageView::PaintBuffer(QImage& ABuffer, bool AForeign) {
    ABuffer.fill(FColor);
    QPainter painter(&ABuffer);
    if (!BitmapEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, FSmoothScaling);
        painter.drawImage(GetBitmapRect(), FBitmap);
        painter.restore();
    }
    PaintOverBitmap(painter, AForeign);
}

}  // namespace zel
