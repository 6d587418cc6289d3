#pragma once

// Small drawing helpers of the owner-drawn controls and of the pictures they
// paint: rectangles given by their four edges (right and bottom exclusive, as
// the layouts are written), three-dimensional edges and push-button faces in
// the desktop's colours, and fonts sized in points for 96 pixels per inch, so
// that a picture comes out the same on any target.

#include <QFont>
#include <QRect>

class QPainter;

namespace zel {

// The rectangle from (ALeft, ATop) to (ARight, ABottom), right and bottom
// exclusive.
inline QRect EdgeRect(int ALeft, int ATop, int ARight, int ABottom) {
    return QRect(ALeft, ATop, ARight - ALeft, ABottom - ATop);
}
// The exclusive right and bottom edges of a rectangle.
inline int RightOf(const QRect& ARect) { return ARect.x() + ARect.width(); }
inline int BottomOf(const QRect& ARect) { return ARect.y() + ARect.height(); }
// Shrinks (negative: grows) a rectangle by ADx and ADy on each side.
inline QRect InflatedRect(const QRect& ARect, int ADx, int ADy) {
    return EdgeRect(ARect.x() - ADx, ARect.y() - ADy, RightOf(ARect) + ADx, BottomOf(ARect) + ADy);
}

// AWidth rings from the outside in, each with its top and left lines in
// ATop and its bottom and right lines in ABottom (which own the top-right
// and bottom-left corners). Returns the rectangle inside the rings.
QRect Frame3D(QPainter& APainter, QRect ARect, const QColor& ATop, const QColor& ABottom, int AWidth);
// A two-pixel raised edge: light above and left, dark below and right. The
// soft form (push buttons) has the brighter colour outside.
void DrawRaisedEdge(QPainter& APainter, const QRect& ARect, bool ASoft = false);
// A raised push button: the soft raised edge around a button-face fill.
void DrawPushButtonFace(QPainter& APainter, const QRect& ARect);
// An outline one pixel wide along the inside of ARect.
void DrawFrameRect(QPainter& APainter, const QRect& ARect, const QColor& AColor);

// A font of the family at APointSize points as a 96-dpi screen shows it.
QFont PictureFont(const QString& AFamily, int APointSize, bool ABold = false);

}  // namespace zel
