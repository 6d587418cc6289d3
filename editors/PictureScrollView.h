#pragma once

// The picture scroll view of the editor pages and dialogs: a bordered box
// with two scroll bars around a TNewScrollView32 that is kept at the size of
// what shows. The zoomed picture is never laid out whole; the bars move the
// view's offsets, so a repaint costs the visible pixels only, at any zoom.
//
// The picture sits at the top left when it fits. Control coordinates of the
// view (mouse events, layers) are those of what shows; ControlToBitmap and
// BitmapToControl of the view account for the scrolling.

#include <QFrame>

class QScrollBar;

namespace zel {

class TNewScrollView32;

class TPictureScrollView : public QFrame {
    Q_OBJECT
public:
    explicit TPictureScrollView(QWidget* AOwner = nullptr);

    TNewScrollView32* View() const { return FView; }
    QScrollBar* HorizontalScrollBar() const { return FHBar; }
    QScrollBar* VerticalScrollBar() const { return FVBar; }

    // Pixels of the zoomed picture scrolled out of sight at the left and top.
    QPoint ScrollPosition() const;
    // Clamped to what the bars allow.
    void ScrollTo(const QPoint& APosition);
    void ScrollBy(int ADX, int ADY);
    // Scrolls so that the picture point (in picture pixels) shows at the
    // view's point APoint, as far as the bars allow.
    void ScrollPictureTo(const QPointF& APicturePoint, const QPointF& APoint);
    // The picture point at the centre of what shows of the picture.
    QPointF VisiblePictureCentre() const;
    // One wheel notch (+120 up, -120 down) at the screen point AGlobalPos
    // scrolls a line; other deltas do nothing. True when the point lies over
    // the box on show, so that a delta of 0 only asks.
    bool WheelLine(const QPoint& AGlobalPos, int ADelta);

    static constexpr int kLineStep = 20;

    // Keeps the bars and the view's place as they are while a page clears
    // and loads its picture again; the end of the outermost hold lays them
    // out once. Without it the bars would be hidden and shown in between.
    // The view asks for one repaint at the end, not one per layer.
    class THold {
    public:
        explicit THold(TPictureScrollView* ABox) : FBox(ABox) {
            ++FBox->FHolds;
            FBox->BeginViewUpdate();
        }
        ~THold() {
            if (--FBox->FHolds == 0)
                FBox->UpdateBars();
            FBox->EndViewUpdate();
        }
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        TPictureScrollView* FBox;
    };

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    // Places the view and the bars for the picture's zoomed size and applies
    // the bars' positions to the view.
    void UpdateBars();
    void BeginViewUpdate();
    void EndViewUpdate();

    TNewScrollView32* FView;
    QScrollBar* FHBar;
    QScrollBar* FVBar;
    QWidget* FCorner;
    bool FUpdating = false;
    int FHolds = 0;
};

}  // namespace zel
