#pragma once

// A scroll bar that remembers how it looked. The style draws a long bar
// slowly (a millisecond and more for the bars of a picture page, more than
// the picture itself), and a page that is loaded or shown again repaints
// its bars unchanged. While the mouse is away from the bar its look depends
// only on its size, range, position, state and palette, so the last drawing
// is shown again when none of them changed; under the mouse or while
// dragged the style draws it every time, hover and press included.

#include <QPixmap>
#include <QScrollBar>

namespace zel {

class TCachedScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit TCachedScrollBar(Qt::Orientation AOrientation, QWidget* AParent = nullptr);

    // Drawings made by the style since creation (what the cache saved).
    int StyleDrawings() const { return FStyleDrawings; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    struct TLook {
        QSize Size;
        int Minimum = 0;
        int Maximum = 0;
        int PageStep = 0;
        int Position = 0;
        int State = 0;
        qint64 Palette = 0;
        qreal Ratio = 0;
        const void* Style = nullptr;
        bool operator==(const TLook&) const = default;
    };

    QPixmap FCache;
    TLook FCachedLook;
    int FStyleDrawings = 0;
};

}  // namespace zel
