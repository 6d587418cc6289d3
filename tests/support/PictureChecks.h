#pragma once

// Checks of drawn pictures that do not depend on font metrics: where the ink
// is, and whether a colour is near a point.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

namespace zel::test {

// The pixels of AImage within AArea (the part of it inside the image) whose
// colour AAccept takes.
template <class TAccept>
int CountPixels(const QImage& AImage, const QRect& AArea, TAccept AAccept) {
    const QRect area = AArea.intersected(AImage.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += AAccept(AImage.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// The bounding box of the pixels inside AArea that differ from AGround;
// empty when there are none.
inline QRect InkBox(const QImage& AImage, const QRect& AArea, const QColor& AGround) {
    QRect box;
    for (int y = AArea.top(); y <= AArea.bottom(); ++y)
        for (int x = AArea.left(); x <= AArea.right(); ++x)
            if (AImage.pixelColor(x, y) != AGround)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The bounding box of the pixels of exactly AColor; empty when there are
// none.
inline QRect ColorBox(const QImage& AImage, const QColor& AColor) {
    QRect box;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (AImage.pixelColor(x, y) == AColor)
                box |= QRect(x, y, 1, 1);
    return box;
}

// True when a pixel of the 3 x 3 square around APoint has AColor.
inline bool InkNear(const QImage& AImage, const QPoint& APoint, const QColor& AColor) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (AImage.pixelColor(APoint + QPoint(dx, dy)) == AColor)
                return true;
    return false;
}

}  // namespace zel::test
