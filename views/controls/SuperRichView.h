#pragma once

// The panel every rich-text document of the player lives in: a read-only
// rich view without system scroll bars, driven by two of the player's own
// bars (vertical on the right, horizontal along the bottom) that show only
// when there is something to scroll. Two routines route the mouse wheel:
// into a picture view nested in a document, or else to the document's own
// vertical bar.

#include "views/controls/SuperScrollBar.h"

#include <QColor>
#include <QPoint>
#include <QWidget>

namespace zel {

class TRichView;

class TSuperRichView : public QWidget {
    Q_OBJECT
public:
    explicit TSuperRichView(QWidget* AOwner = nullptr);

    TRichView* RichView() const { return FRichView; }
    TRichViewSuperScrollBar* VSuperScrollBar() const { return FVSuperScrollBar; }
    TRichViewSuperScrollBar* HSuperScrollBar() const { return FHSuperScrollBar; }

    // Brings the bars in line with the document; runs by itself after every
    // formatting and whenever the document's extent changes.
    void UpdateScrollInfo();

    // A one-pixel flat border of this colour around the document and its
    // bars; an invalid colour (the default) draws none.
    void SetBorderColor(const QColor& AColor);
    QColor BorderColor() const { return FBorderColor; }

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void LayoutChildren();
    void ApplyScrollInfo();
    void RichViewVScrolled(int AValue);
    void RichViewHScrolled(int AValue);

    // A navigation key was pressed in the view: its next horizontal scroll
    // is shown on the horizontal bar.
    bool FKeyPress = false;
    TRichView* FRichView;
    TRichViewSuperScrollBar* FVSuperScrollBar;
    TRichViewSuperScrollBar* FHSuperScrollBar;
    TWheelNotchCounter FWheelNotches;
    bool FUpdating = false;
    bool FUpdateAgain = false;
    QColor FBorderColor;
};

// A wheel delta at screen point APoint over AView: a picture view nested in
// the document under the point, with its vertical bar showing, takes it;
// otherwise a delta of at least 33 moves the document by 1 % of its maximum
// (at least 5), down for a delta of 0 or below, up above 0.
void ScrollNestedViewByWheel(const QPoint& APoint, TSuperRichView* AView, int AWheelDelta);

// A wheel delta over a picture view: -120 moves 45 positions down, +120 45
// up, clamped to the ends.
void ScrollViewByWheelDelta(TSuperScrollView* AView, int AWheelDelta);

}  // namespace zel
