/*
 * A framed picture view with its own scroll bars. TNewScrollView32 draws the picture at an offset,
 * and the two bars hold the scroll position in pixels of the scaled picture. UpdateBars places the
 * view, the bars and the corner from the contents rect and the scaled picture size; it runs on
 * resize and on the view's ScaleChange. A bar move sets the view's offsets to the negated bar
 * values. FUpdating keeps the layout pass and the bar handler from re-entering each other, and
 * while FHolds is above zero no layout is done.
 */
#include "editors/PictureScrollView.h"

#include "editors/CachedScrollBar.h"
#include "views/controls/SuperScrollBar.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zel {

TPictureScrollView::TPictureScrollView(QWidget* AOwner)
    : QFrame(AOwner),
      FView(new TNewScrollView32(this)),
      FHBar(new TCachedScrollBar(Qt::Horizontal, this)),
      FVBar(new TCachedScrollBar(Qt::Vertical, this)),
      FCorner(new QWidget(this)) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    FView->SetBitmapAlign(baCustom);
    FCorner->setAutoFillBackground(true);
    for (QScrollBar* bar : {FHBar, FVBar}) {
        bar->setSingleStep(kLineStep);
        // Empty and hidden until UpdateBars sizes them.
        bar->setRange(0, 0);
        bar->hide();
        // Both offsets are set from both bars, so a move on one axis never loses the other's
        // position; UpdateBars sets the offsets itself, so the handler is skipped while it runs.
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (FUpdating)
                return;
            FView->SetOffsetHorz(float(-FHBar->value()));
            FView->SetOffsetVert(float(-FVBar->value()));
        });
    }
    FCorner->hide();
    // The picture or its zoom changed: the bars follow.
    connect(FView, &TImageView::ScaleChange, this, [this] { UpdateBars(); });
    UpdateBars();
}

// The top-left of the visible part, in scaled picture pixels.
QPoint TPictureScrollView::ScrollPosition() const { return QPoint(FHBar->value(), FVBar->value()); }

void TPictureScrollView::ScrollTo(const QPoint& APosition) {
    FHBar->setValue(APosition.x());
    FVBar->setValue(APosition.y());
}

void TPictureScrollView::ScrollBy(int ADX, int ADY) { ScrollTo(ScrollPosition() + QPoint(ADX, ADY)); }

// Puts APicturePoint (picture coordinates) at APoint in the view: at scale 2, picture point
// (100,50) and view point (30,20), the scroll becomes (170,80); QScrollBar clamps values outside
// its range.
void TPictureScrollView::ScrollPictureTo(const QPointF& APicturePoint, const QPointF& APoint) {
    const double scale = FView->Scale();
    ScrollTo(QPoint(int(std::lround(APicturePoint.x() * scale - APoint.x())),
                    int(std::lround(APicturePoint.y() * scale - APoint.y()))));
}

QPointF TPictureScrollView::VisiblePictureCentre() const {
    const QSize shown = FView->GetBitmapSize();
    // The middle of the view when the picture is larger, or of the picture when it is smaller,
    // mapped back to picture coordinates.
    const QPointF centre(std::min(FView->width(), shown.width()) / 2.0,
                         std::min(FView->height(), shown.height()) / 2.0);
    return FView->ControlToBitmap(centre);
}

bool TPictureScrollView::WheelLine(const QPoint& AGlobalPos, int ADelta) {
    // False when hidden or the point is outside, so the caller can pass the wheel on.
    if (!isVisible() || !rect().contains(mapFromGlobal(AGlobalPos)))
        return false;
    // Only a delta of exactly ±120 moves the vertical bar by one line; any other delta is still
    // taken without scrolling.
    if (ADelta == -120)
        FVBar->setValue(FVBar->value() + FVBar->singleStep());
    else if (ADelta == 120)
        FVBar->setValue(FVBar->value() - FVBar->singleStep());
    return true;
}

void TPictureScrollView::resizeEvent(QResizeEvent* AEvent) {
    QFrame::resizeEvent(AEvent);
    UpdateBars();
}

void TPictureScrollView::wheelEvent(QWheelEvent* AEvent) {
    // As a scroll area does: the wheel goes to the bar it turns.
    const bool horizontal = AEvent->angleDelta().x() != 0 && AEvent->angleDelta().y() == 0;
    QApplication::sendEvent(horizontal ? FHBar : FVBar, AEvent);
    AEvent->accept();
}

void TPictureScrollView::UpdateBars() {
    if (FUpdating || FHolds > 0)
        return;
    FUpdating = true;
    const QRect area = contentsRect();
    const QSize extent = FView->GetBitmapSize();
    const int barWidth = FVBar->sizeHint().width();
    const int barHeight = FHBar->sizeHint().height();
    // A bar that shows takes room from the other direction.
    bool needH = extent.width() > area.width();
    bool needV = extent.height() > area.height();
    needV = needV || (needH && extent.height() > area.height() - barHeight);
    needH = needH || (needV && extent.width() > area.width() - barWidth);
    const int viewWidth = std::max(0, area.width() - (needV ? barWidth : 0));
    const int viewHeight = std::max(0, area.height() - (needH ? barHeight : 0));
    FView->setGeometry(area.left(), area.top(), viewWidth, viewHeight);
    FHBar->setVisible(needH);
    FVBar->setVisible(needV);
    FCorner->setVisible(needH && needV);
    if (needH)
        FHBar->setGeometry(area.left(), area.top() + viewHeight, viewWidth, barHeight);
    if (needV)
        FVBar->setGeometry(area.left() + viewWidth, area.top(), barWidth, viewHeight);
    if (needH && needV)
        FCorner->setGeometry(area.left() + viewWidth, area.top() + viewHeight, barWidth, barHeight);
    // The range is the hidden part, so value 0 shows the left or top edge; the page step is the
    // view size, at least 1.
    FHBar->setRange(0, std::max(0, extent.width() - viewWidth));
    FHBar->setPageStep(std::max(1, viewWidth));
    FVBar->setRange(0, std::max(0, extent.height() - viewHeight));
    FVBar->setPageStep(std::max(1, viewHeight));
    // setRange may have clamped the values while the handler was blocked, so the offsets are
    // applied here.
    FView->SetOffsetHorz(float(-FHBar->value()));
    FView->SetOffsetVert(float(-FVBar->value()));
    FUpdating = false;
}

void TPictureScrollView::BeginViewUpdate() { FView->BeginUpdate(); }

void TPictureScrollView::EndViewUpdate() { FView->EndUpdate(); }

}  // namespace zel
