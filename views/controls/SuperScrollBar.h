#pragma once

// A family of small classes in one header.
//
// The player shows no system scroll bars. Every scrollable area gets a thin
// owner-drawn bar bound to the control it scrolls by one of the link
// classes below; the bar knows nothing of the content's units: the link
// class tells it the maximum and applies a position to the control.
//
// Position and thumb are tied by a percentage, so a dragged thumb resolves
// positions in steps of 1 % of the maximum. A position set in code is kept
// exactly for as long as the thumb stays where it put it.

#include "platform/widgets/richtext/RichView.h"
#include "services/base/LayerImageView.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

namespace zel {

// Wheels report notches of 120; touchpads report small steps that add up.
// The scrolling rules are written for notches, so the steps are added up
// here and handed on only as whole notches (a multiple of 120). A turn the
// other way drops what was gathered the first way.
class TWheelNotchCounter {
public:
    static constexpr int kNotch = 120;
    // The whole notches reached with this delta (0 when none yet), as a
    // delta; the rest waits for the next call.
    int Add(int ADelta);
    void Reset() { FRest = 0; }
    int Rest() const { return FRest; }

private:
    int FRest = 0;
};

enum TScrollBarType { stVertical, stHorizontal };

class TSuperScrollBar : public QWidget {
    Q_OBJECT
public:
    explicit TSuperScrollBar(QWidget* AOwner = nullptr);

    // The largest position; 0 or below means nothing to scroll.
    int Max() const { return GetMax(); }
    int Position() const;
    // Moves the thumb only; the caller then applies it with PerformScroll
    // (the paint-box bar does both at once). Out of range, a vertical bar
    // goes to the nearer end and a horizontal bar ignores the value.
    virtual void SetPosition(int AValue);
    // Applies the position to the linked control; the base raises OnScroll.
    virtual void PerformScroll();
    // Recomputes the thumb's length from the maximum: call after the content
    // changed (a resize does it by itself).
    virtual void UpdateScrollerSize();
    // Wheel input reaches the bars only through their users.
    virtual void MouseWheel(int /*AWheelDelta*/) {}

    // Moves a vertical bar's thumb by AScrollStep pixels inside the track,
    // then scrolls.
    void VScrollAt(int AScrollStep);

    // Pixels of thumb length taken off per unit of maximum.
    double ScrollScale() const { return FScrollScale; }
    void SetScrollScale(double AValue);
    int MinScrollerSize() const { return FMinScrollerSize; }
    void SetMinScrollerSize(int AValue);
    TScrollBarType ScrollBarType() const { return FScrollBarType; }
    void SetScrollBarType(TScrollBarType AValue);

    // The thumb in bar coordinates (right and bottom exclusive).
    QRect ScrollerRect() const;
    bool Dragging() const { return FDragging; }
    QColor CurrentScrollerColor() const { return FCurrentColor; }

    static constexpr unsigned kScrollerColor = 0x0C416B;
    static constexpr unsigned kScrollerHoverColor = 0x205F89;
    static constexpr unsigned kTrackColor = 0xBCBBB8;

Q_SIGNALS:
    void OnScroll();

protected:
    virtual int GetMax() const { return 0; }

    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void leaveEvent(QEvent* AEvent) override;

private:
    bool Vertical() const { return FScrollBarType == stVertical; }
    // Length of the bar along its direction and of the thumb.
    int BarLength() const { return Vertical() ? height() : width(); }
    int ThumbStart() const { return Vertical() ? FTop : FLeft; }
    int ThumbEnd() const { return Vertical() ? FBottom : FRight; }
    void SetThumbAlong(int AStart, int ALength);
    void KeepThumbInTrack();
    void ForgetExactPosition() { FExactValid = false; }

    int FLastX = 0;
    int FLastY = 0;
    double FScrollScale = 1.0;
    int FLeft = 2, FTop = 2, FRight = 2, FBottom = 2;
    QColor FScrollerColor;
    bool FDragging = false;
    int FMinScrollerSize = 30;
    QColor FHoverColor;
    QColor FCurrentColor;
    TScrollBarType FScrollBarType = stVertical;

    // The exact value of the last SetPosition and what it depended on.
    bool FExactValid = false;
    int FExactPosition = 0;
    int FExactMax = 0;
    int FExactStart = 0;
    int FExactLength = 0;
    int FExactBarLength = 0;
};

// What a grid offers the bar that scrolls it. The player's list grids
// implement it; the bar holds it as a link, not owned.
class TSuperScrollGrid {
public:
    virtual ~TSuperScrollGrid() = default;
    virtual int GridRowCount() const = 0;
    virtual int GridFixedRows() const = 0;
    virtual int GridVisibleRowCount() const = 0;
    virtual void SetGridTopRow(int ARow) = 0;
    virtual QWidget* GridWidget() = 0;
};

// Scrolls a grid by rows: position 0 shows the first row after the fixed
// ones. While the bar itself sets the grid's top row it ignores positions
// the grid reports back.
class TDrawGridSuperScrollBar : public TSuperScrollBar {
    Q_OBJECT
public:
    explicit TDrawGridSuperScrollBar(QWidget* AOwner = nullptr);

    TSuperScrollGrid* DrawGridLink() const;
    void SetDrawGridLink(TSuperScrollGrid* AGrid);
    bool PositionLocked() const { return FLocked; }

    void SetPosition(int AValue) override;
    void PerformScroll() override;

protected:
    int GetMax() const override;

private:
    TSuperScrollGrid* FGrid = nullptr;
    QPointer<QWidget> FGridWidget;
    bool FLocked = false;
};

// Scrolls a rich view vertically or horizontally, in its own pixels.
class TRichViewSuperScrollBar : public TSuperScrollBar {
    Q_OBJECT
public:
    explicit TRichViewSuperScrollBar(QWidget* AOwner = nullptr);

    TRichView* RichViewLink() const { return FRichView; }
    void SetRichViewLink(TRichView* AView) { FRichView = AView; }

    void PerformScroll() override;

protected:
    int GetMax() const override;

private:
    QPointer<TRichView> FRichView;
};

// The picture scroll view: the image control with its layers, scrolled by
// the offsets its bars set (0 or negative). It has no scroll bars of its
// own and leaves the wheel to its owner.
class TNewScrollView32 : public TLayerImageView {
    Q_OBJECT
public:
    explicit TNewScrollView32(QWidget* AOwner = nullptr);

protected:
    void wheelEvent(QWheelEvent* AEvent) override;
};

// Scrolls a picture scroll view. The vertical maximum is measured against
// the bar's own height, the horizontal one against the view's width.
class TScrollViewSuperScrollBar : public TSuperScrollBar {
    Q_OBJECT
public:
    explicit TScrollViewSuperScrollBar(QWidget* AOwner = nullptr);

    TNewScrollView32* ScrollViewLink() const { return FScrollView; }
    void SetScrollViewLink(TNewScrollView32* AView) { FScrollView = AView; }

    // Moves the view; OnScroll is not raised.
    void PerformScroll() override;
    // The thumb may move with the maximum (a new picture, a resize): the
    // view follows it, so what shows is always where the thumb says.
    void UpdateScrollerSize() override;

protected:
    int GetMax() const override;

private:
    QPointer<TNewScrollView32> FScrollView;
};

// Scrolls a picture drawn on a paint box: the bar paints the buffer on the
// box, moved up by the position, whenever the box paints. Setting the
// position scrolls at once. A horizontal bar of the same kind may be paired
// with a vertical one (SetHorizontalBar): it measures the picture's width
// and leaves the painting to the vertical bar, which moves the picture left
// by its position too.
class TPaintBoxSuperScrollBar : public TSuperScrollBar {
    Q_OBJECT
public:
    explicit TPaintBoxSuperScrollBar(QWidget* AOwner = nullptr);

    TPaintBoxSuperScrollBar* HorizontalBar() const { return FHorizontalBar; }
    void SetHorizontalBar(TPaintBoxSuperScrollBar* ABar) { FHorizontalBar = ABar; }

    QWidget* PaintBox() const { return FPaintBox; }
    void SetPaintBox(QWidget* APaintBox);
    // The picture (not owned; it must outlive the link or be unlinked).
    const QImage* PaintBuffer() const { return FPaintBuffer; }
    void SetPaintBuffer(const QImage* ABuffer);

    void SetPosition(int AValue) override;
    void PerformScroll() override;

protected:
    int GetMax() const override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QPointer<QWidget> FPaintBox;
    const QImage* FPaintBuffer = nullptr;
    int FShownPosition = 0;
    QPointer<TPaintBoxSuperScrollBar> FHorizontalBar;
};

// A picture scroll view with its two bars: the vertical one on the right,
// the horizontal one along the bottom, shown only when the picture is wider
// than the view. A wheel over it scrolls the picture.
class TSuperScrollView : public QWidget {
    Q_OBJECT
public:
    explicit TSuperScrollView(QWidget* AOwner = nullptr);

    TNewScrollView32* ScrollView() const { return FScrollView; }
    TScrollViewSuperScrollBar* VSuperScrollBar() const { return FVBar; }
    TScrollViewSuperScrollBar* HSuperScrollBar() const { return FHBar; }

    // Brings the bars in line with the picture: call after changing it.
    void UpdateScrollInfo();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    void LayoutChildren();

    TScrollViewSuperScrollBar* FVBar;
    TScrollViewSuperScrollBar* FHBar;
    TNewScrollView32* FScrollView;
    TWheelNotchCounter FWheelNotches;
};

}  // namespace zel
