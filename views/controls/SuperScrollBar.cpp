/*
 * Implements the owner-drawn scroll bars, their link classes and the picture scroll view that
 * holds two of them, plus the counter that turns wheel input into whole notches. The base bar
 * keeps the thumb as pixel coordinates inside a 2-pixel margin and turns them into a position by
 * percentage, keeping the exact value of the last SetPosition until the thumb moves. Each link
 * class supplies GetMax and applies the position in PerformScroll. For any bar, the usual order is
 * to set the maximum's source, call UpdateScrollerSize, then SetPosition, then PerformScroll.
 * TSuperScrollView lays out its bars and view, and routes the wheel through
 * ScrollViewByWheelDelta.
 */
#include "views/controls/SuperScrollBar.h"

#include "platform/Colors.h"
#include "platform/widgets/richtext/RichView.h"
#include "views/controls/PlayerSkin.h"
#include "views/controls/SuperRichView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace zel {

// ---- TWheelNotchCounter ----

int TWheelNotchCounter::Add(int ADelta) {
    if ((FRest > 0 && ADelta < 0) || (FRest < 0 && ADelta > 0))
        FRest = 0;
    // Example: with a rest of 90, Add(50) makes 140, which is one notch, leaves 20 and returns
    // 120; with a rest of -10, Add(-120) makes -130, returns -120 and keeps -10.
    FRest += ADelta;
    const int notches = FRest / kNotch;  // toward zero: the rest keeps its sign
    FRest -= notches * kNotch;
    return notches * kNotch;
}

// ---- TSuperScrollBar ----

TSuperScrollBar::TSuperScrollBar(QWidget* AOwner)
    : QWidget(AOwner),
      FScrollerColor(RGBColor(kScrollerColor)),
      FHoverColor(RGBColor(kScrollerHoverColor)),
      FCurrentColor(FScrollerColor) {
    // Mouse tracking lets mouseMoveEvent arrive without a button held, which the hover colour
    // needs; the paint event fills every pixel, so Qt need not clear the background first.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TSuperScrollBar::ScrollerRect() const { return QRect(FLeft, FTop, FRight - FLeft, FBottom - FTop); }

void TSuperScrollBar::SetScrollScale(double AValue) {
    FScrollScale = AValue;
    UpdateScrollerSize();
    update();
}

void TSuperScrollBar::SetMinScrollerSize(int AValue) {
    FMinScrollerSize = AValue;
    UpdateScrollerSize();
    update();
}

void TSuperScrollBar::SetScrollBarType(TScrollBarType AValue) {
    if (FScrollBarType == AValue)
        return;
    FScrollBarType = AValue;
    // The thumb's along-axis coordinates switch pair with the type, so a cached exact position
    // would no longer match.
    ForgetExactPosition();
    UpdateScrollerSize();
    update();
}

// Only the pair along the bar changes; the pair across it is set by UpdateScrollerSize.
void TSuperScrollBar::SetThumbAlong(int AStart, int ALength) {
    if (Vertical()) {
        FTop = AStart;
        FBottom = AStart + ALength;
    } else {
        FLeft = AStart;
        FRight = AStart + ALength;
    }
}

// Keeps the length and shifts the thumb so it leaves the 2-pixel margin at both ends free.
void TSuperScrollBar::KeepThumbInTrack() {
    const int length = ThumbEnd() - ThumbStart();
    if (ThumbStart() < 2)
        SetThumbAlong(2, length);
    if (ThumbEnd() > BarLength() - 2)
        SetThumbAlong(BarLength() - 2 - length, length);
}

void TSuperScrollBar::UpdateScrollerSize() {
    // Across the bar the thumb fills the track; along it, it shrinks as the
    // maximum grows, down to its minimum.
    const int cross = Vertical() ? width() : height();
    if (Vertical()) {
        FLeft = 2;
        FRight = 2 + cross - 4;
    } else {
        FTop = 2;
        FBottom = 2 + cross - 4;
    }
    const int max = GetMax();
    // Example: bar 200, maximum 30, scale 2.0 gives 200 - 60 - 4 = 136; a maximum of 100 gives -4,
    // so the minimum of 30 applies. With a maximum of 0 or below, the thumb fills the track.
    int length = BarLength() - 4;
    if (max > 0)
        length = std::max(BarLength() - RoundHalfEven(static_cast<long double>(max) * FScrollScale) - 4,
                          FMinScrollerSize);
    // The thumb keeps its start, so a new length can push it past the end, which KeepThumbInTrack
    // then corrects.
    SetThumbAlong(ThumbStart(), length);
    KeepThumbInTrack();
}

int TSuperScrollBar::Position() const {
    const int bar = BarLength();
    const int thumb = ThumbEnd() - ThumbStart();
    const int max = GetMax();
    // The cached value is returned only while the maximum, thumb and bar are all as SetPosition
    // left them; otherwise the position is derived from the thumb again.
    if (FExactValid && FExactMax == max && FExactStart == ThumbStart() && FExactLength == thumb &&
        FExactBarLength == bar)
        return FExactPosition;
    // A free track of 0 or less would divide by zero below.
    if (bar - thumb < 5)
        return 0;
    // Example: bar 200, thumb 40, start 80 gives (8000 - 200) / 156 = 50 %, so a maximum of 300
    // gives 150.
    const int percent =
        RoundHalfEven((static_cast<long double>(ThumbStart()) * 100 - 200) / static_cast<long double>(bar - thumb - 4));
    return RoundHalfEven(static_cast<long double>(max) * percent / 100);
}

void TSuperScrollBar::SetPosition(int AValue) {
    const int max = GetMax();
    const int bar = BarLength();
    const int length = ThumbEnd() - ThumbStart();
    int exact = AValue;
    if (AValue >= 0 && AValue <= max) {
        if (max > 0) {
            // Inverse of Position: value 150 of 300 gives 50 %, and 50 × 156 / 100 = 78, so the
            // start is 80.
            const int percent = RoundHalfEven(static_cast<long double>(AValue) / max * 100);
            SetThumbAlong(RoundHalfEven(static_cast<long double>(percent) * (bar - length - 4) / 100) + 2, length);
            // The ends are exact: rounding must not leave a pixel of track
            // showing at the first or last position.
            if (ThumbStart() < 2 || AValue == 0)
                SetThumbAlong(2, length);
            if (ThumbEnd() > bar - 2 || AValue == max)
                SetThumbAlong(bar - 2 - length, length);
        }
    } else if (Vertical()) {
        if (AValue > max) {
            SetThumbAlong(bar - 2 - length, length);
            // A negative maximum yields 0 rather than a negative position.
            exact = std::max(max, 0);
        } else {
            SetThumbAlong(2, length);
            exact = 0;
        }
    } else {
        return;
    }
    // Caching what the thumb was set from lets Position return the value asked for, not one
    // rounded to 1 % of the maximum.
    FExactValid = true;
    FExactPosition = exact;
    FExactMax = max;
    FExactStart = ThumbStart();
    FExactLength = ThumbEnd() - ThumbStart();
    FExactBarLength = bar;
    update();
}

void TSuperScrollBar::PerformScroll() { Q_EMIT OnScroll(); }

// The position now comes from the thumb's pixels, so the exact value is dropped.
void TSuperScrollBar::VScrollAt(int AScrollStep) {
    if (!Vertical())
        return;
    ForgetExactPosition();
    SetThumbAlong(FTop + AScrollStep, FBottom - FTop);
    KeepThumbInTrack();
    PerformScroll();
    update();
}

void TSuperScrollBar::paintEvent(QPaintEvent*) {
    // One image of the bar's size, copied in one step: no flicker while
    // the thumb follows the mouse.
    QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(RGBColor(kTrackColor));
    // A thumb as long as the whole track means nothing to scroll, so only the track is shown.
    if (ThumbEnd() - ThumbStart() < BarLength() - 4) {
        QPainter painter(&buffer);
        painter.fillRect(ScrollerRect(), FCurrentColor);
    }
    QPainter(this).drawImage(0, 0, buffer);
}

void TSuperScrollBar::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    UpdateScrollerSize();
    update();
}

void TSuperScrollBar::mousePressEvent(QMouseEvent* AEvent) {
    const QPoint p = AEvent->position().toPoint();
    // The track outside the thumb has no page steps.
    if (ScrollerRect().contains(p)) {
        FLastX = p.x();
        FLastY = p.y();
        // Drag coordinates are kept per event, so each move applies only the distance since the
        // last one.
        FDragging = true;
    }
    // Accepting keeps the press from reaching the parent widget.
    AEvent->accept();
}

void TSuperScrollBar::mouseMoveEvent(QMouseEvent* AEvent) {
    const QPoint p = AEvent->position().toPoint();
    bool repaint = false;
    const QColor colour = ScrollerRect().contains(p) ? FHoverColor : FScrollerColor;
    if (colour != FCurrentColor) {
        FCurrentColor = colour;
        repaint = true;
    }
    if (FDragging) {
        const int delta = Vertical() ? p.y() - FLastY : p.x() - FLastX;
        if (delta != 0) {
            const int before = ThumbStart();
            ForgetExactPosition();
            SetThumbAlong(before + delta, ThumbEnd() - before);
            KeepThumbInTrack();
            repaint = repaint || ThumbStart() != before;
        }
        // OnScroll and the link's scroll are raised on every move while dragging, even when the
        // thumb did not move.
        PerformScroll();
        FLastX = p.x();
        FLastY = p.y();
    }
    if (repaint)
        update();
}

// A release anywhere ends the drag.
void TSuperScrollBar::mouseReleaseEvent(QMouseEvent* AEvent) {
    FDragging = false;
    AEvent->accept();
}

void TSuperScrollBar::leaveEvent(QEvent* AEvent) {
    QWidget::leaveEvent(AEvent);
    if (FCurrentColor != FScrollerColor) {
        FCurrentColor = FScrollerColor;
        update();
    }
}

// ---- TDrawGridSuperScrollBar ----

TDrawGridSuperScrollBar::TDrawGridSuperScrollBar(QWidget* AOwner) : TSuperScrollBar(AOwner) {}

// The widget pointer is a QPointer and becomes null once the grid's widget is destroyed, so no
// call reaches a grid whose widget is gone.
TSuperScrollGrid* TDrawGridSuperScrollBar::DrawGridLink() const { return FGridWidget ? FGrid : nullptr; }

void TDrawGridSuperScrollBar::SetDrawGridLink(TSuperScrollGrid* AGrid) {
    FGrid = AGrid;
    FGridWidget = AGrid ? AGrid->GridWidget() : nullptr;
}

int TDrawGridSuperScrollBar::GetMax() const {
    const TSuperScrollGrid* grid = DrawGridLink();
    if (!grid)
        return 0;
    // Example: 50 rows, 1 fixed and 20 visible give a maximum of 29.
    return grid->GridRowCount() - grid->GridFixedRows() - grid->GridVisibleRowCount();
}

void TDrawGridSuperScrollBar::SetPosition(int AValue) {
    if (!FLocked)
        TSuperScrollBar::SetPosition(AValue);
}

void TDrawGridSuperScrollBar::PerformScroll() {
    TSuperScrollBar::PerformScroll();
    TSuperScrollGrid* grid = DrawGridLink();
    if (!grid)
        return;
    // Setting the top row can make the grid report its new position back through SetPosition; the
    // lock makes that call do nothing.
    FLocked = true;
    grid->SetGridTopRow(Position() + grid->GridFixedRows());
    FLocked = false;
    UpdateScrollerSize();
    if (QWidget* widget = grid->GridWidget())
        widget->update();
}

// ---- TRichViewSuperScrollBar ----

TRichViewSuperScrollBar::TRichViewSuperScrollBar(QWidget* AOwner) : TSuperScrollBar(AOwner) {}

int TRichViewSuperScrollBar::GetMax() const {
    if (!FRichView)
        return 0;
    return ScrollBarType() == stVertical ? FRichView->VScrollMax() : FRichView->HScrollMax();
}

void TRichViewSuperScrollBar::PerformScroll() {
    if (FRichView) {
        // The view is moved before OnScroll is raised, so its handlers see the view already
        // scrolled.
        if (ScrollBarType() == stVertical)
            FRichView->SetVScrollPos(Position());
        else
            FRichView->SetHScrollPos(Position());
    }
    TSuperScrollBar::PerformScroll();
}

// ---- TNewScrollView32 ----

TNewScrollView32::TNewScrollView32(QWidget* AOwner) : TLayerImageView(AOwner) {}

// An ignored wheel event goes on to the parent widget, such as TSuperScrollView::wheelEvent.
void TNewScrollView32::wheelEvent(QWheelEvent* AEvent) {
    // The owner decides what the wheel scrolls.
    AEvent->ignore();
}

// ---- TScrollViewSuperScrollBar ----

TScrollViewSuperScrollBar::TScrollViewSuperScrollBar(QWidget* AOwner) : TSuperScrollBar(AOwner) {}

int TScrollViewSuperScrollBar::GetMax() const {
    if (!FScrollView)
        return 0;
    // The picture as shown, at its zoom.
    const QSize picture = FScrollView->GetBitmapSize();
    // Example: a picture 500 high under a bar 300 high gives a maximum of 201.
    if (ScrollBarType() == stVertical)
        return picture.height() + 1 - height();
    return picture.width() + 1 - FScrollView->width();
}

void TScrollViewSuperScrollBar::PerformScroll() {
    if (!FScrollView)
        return;
    if (ScrollBarType() == stVertical)
        FScrollView->SetOffsetVert(-Position());
    else
        FScrollView->SetOffsetHorz(-Position());
}

void TScrollViewSuperScrollBar::UpdateScrollerSize() {
    TSuperScrollBar::UpdateScrollerSize();
    // Without this a picture emptied and loaded again put the thumb back at
    // the top while the view kept the offset of the picture before.
    PerformScroll();
}

// ---- TPaintBoxSuperScrollBar ----

TPaintBoxSuperScrollBar::TPaintBoxSuperScrollBar(QWidget* AOwner) : TSuperScrollBar(AOwner) {}

void TPaintBoxSuperScrollBar::SetPaintBox(QWidget* APaintBox) {
    // The filter moves from the old box to the new one, so only the current box is painted on.
    if (FPaintBox)
        FPaintBox->removeEventFilter(this);
    FPaintBox = APaintBox;
    if (FPaintBox) {
        FPaintBox->installEventFilter(this);
        FPaintBox->update();
    }
}

void TPaintBoxSuperScrollBar::SetPaintBuffer(const QImage* ABuffer) {
    FPaintBuffer = ABuffer;
    if (FPaintBox)
        FPaintBox->update();
}

int TPaintBoxSuperScrollBar::GetMax() const {
    if (!FPaintBox || !FPaintBuffer)
        return 0;
    // Example: a buffer 800 wide in a box 600 wide gives a maximum of 200.
    if (ScrollBarType() == stHorizontal)
        return FPaintBuffer->width() - FPaintBox->width();
    return FPaintBuffer->height() - FPaintBox->height();
}

void TPaintBoxSuperScrollBar::SetPosition(int AValue) {
    TSuperScrollBar::SetPosition(AValue);
    // For a horizontal bar given an out-of-range value, the thumb stays where it was, but the
    // scroll still runs with the old position.
    PerformScroll();
}

void TPaintBoxSuperScrollBar::PerformScroll() {
    // The paint uses this stored value, and a vertical bar reads it from its paired horizontal
    // bar.
    FShownPosition = Position();
    if (FPaintBox)
        FPaintBox->update();
    TSuperScrollBar::PerformScroll();
}

bool TPaintBoxSuperScrollBar::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // A widget can only be painted on while it paints itself, so the
    // buffer is drawn from inside the box's paint event.
    if (AWatched == FPaintBox && AEvent->type() == QEvent::Paint && FPaintBuffer &&
        ScrollBarType() == stVertical) {
        QPainter painter(FPaintBox);
        // A picture that fits the width again keeps no sideways offset.
        const int x = FHorizontalBar && FHorizontalBar->GetMax() > 0 ? FHorizontalBar->FShownPosition : 0;
        painter.drawImage(-x, -FShownPosition, *FPaintBuffer);
    }
    // The base QObject filter returns false, so the box still receives its own paint event.
    return TSuperScrollBar::eventFilter(AWatched, AEvent);
}

// ---- TSuperScrollView ----

TSuperScrollView::TSuperScrollView(QWidget* AOwner)
    : QWidget(AOwner),
      FVBar(new TScrollViewSuperScrollBar(this)),
      FHBar(new TScrollViewSuperScrollBar(this)),
      FScrollView(new TNewScrollView32(this)) {
    FVBar->SetScrollBarType(stVertical);
    // The vertical thumb loses a quarter pixel per unit of maximum: a maximum of 400 takes 100
    // pixels off its length.
    FVBar->SetScrollScale(0.25);
    FVBar->resize(10, height());
    FHBar->SetScrollBarType(stHorizontal);
    FHBar->SetScrollScale(2.0);
    FHBar->resize(width(), 10);
    FVBar->SetScrollViewLink(FScrollView);
    FHBar->SetScrollViewLink(FScrollView);
    LayoutChildren();
}

void TSuperScrollView::LayoutChildren() {
    // The bottom bar spans the whole width; the right bar stands above it.
    const int w = width();
    const int h = height();
    const int bottom = FHBar->isVisibleTo(this) ? FHBar->height() : 0;
    const int right = FVBar->isVisibleTo(this) ? FVBar->width() : 0;
    FHBar->setGeometry(0, h - FHBar->height(), w, FHBar->height());
    FVBar->setGeometry(w - FVBar->width(), 0, FVBar->width(), h - bottom);
    FScrollView->setGeometry(0, 0, w - right, h - bottom);
}

void TSuperScrollView::UpdateScrollInfo() {
    FVBar->UpdateScrollerSize();
    FVBar->update();
    const bool horizontal = FHBar->Max() > 0;
    FHBar->setVisible(horizontal);
    LayoutChildren();
    if (horizontal) {
        // A changed picture starts at the left; SetPosition only moves the thumb, so PerformScroll
        // moves the view as well.
        FHBar->SetPosition(0);
        FHBar->PerformScroll();
        FHBar->UpdateScrollerSize();
        FHBar->update();
    }
}

void TSuperScrollView::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    // The first layout gives the view its current width, which the horizontal maximum is measured
    // against; the second one uses the new visibility of the bar.
    LayoutChildren();
    FHBar->setVisible(FHBar->Max() > 0);
    LayoutChildren();
}

void TSuperScrollView::wheelEvent(QWheelEvent* AEvent) {
    const int notches = FWheelNotches.Add(AEvent->angleDelta().y());
    if (notches != 0)
        ScrollViewByWheelDelta(this, notches);
    // Accepting stops the wheel from also reaching the parent, which would scroll the document
    // around the picture.
    AEvent->accept();
}

}  // namespace zel
