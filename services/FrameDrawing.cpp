/*
 * Paints rings, raised edges, push-button faces and outlines with the desktop's colours, and makes
 * fonts sized for pictures. Frame3D does the painting: each of the other drawing helpers calls it
 * and passes the rectangle it returns inward for the next ring.
 */
#include "services/FrameDrawing.h"

#include "platform/SystemColors.h"

#include <QPainter>

namespace zel {

QRect Frame3D(QPainter& APainter, QRect ARect, const QColor& ATop, const QColor& ABottom, int AWidth) {
    // The loop also stops once the rectangle has no width or height left, so a ring wider than a
    // small rectangle never paints past its middle.
    for (int i = 0; i < AWidth && ARect.width() > 0 && ARect.height() > 0; ++i) {
        const int l = ARect.x(), t = ARect.y(), r = RightOf(ARect) - 1, b = BottomOf(ARect) - 1;
        APainter.fillRect(EdgeRect(l, t, r, t + 1), ATop);
        APainter.fillRect(EdgeRect(l, t, l + 1, b), ATop);
        APainter.fillRect(EdgeRect(l, b, r + 1, b + 1), ABottom);
        APainter.fillRect(EdgeRect(r, t, r + 1, b + 1), ABottom);
        ARect = InflatedRect(ARect, -1, -1);
    }
    return ARect;
}

void DrawRaisedEdge(QPainter& APainter, const QRect& ARect, bool ASoft) {
    const QColor outerLight = ASoft ? SystemColor(clBtnHighlight) : SystemColor(cl3DLight);
    const QColor innerLight = ASoft ? SystemColor(cl3DLight) : SystemColor(clBtnHighlight);
    // The outer ring is drawn first; the rectangle it returns is where the second ring goes.
    const QRect inner = Frame3D(APainter, ARect, outerLight, SystemColor(cl3DDkShadow), 1);
    Frame3D(APainter, inner, innerLight, SystemColor(clBtnShadow), 1);
}

void DrawPushButtonFace(QPainter& APainter, const QRect& ARect) {
    // An inset of 2 on each side fills exactly the area inside the two rings that DrawRaisedEdge
    // paints.
    APainter.fillRect(InflatedRect(ARect, -2, -2), SystemColor(clBtnFace));
    DrawRaisedEdge(APainter, ARect, true);
}

void DrawFrameRect(QPainter& APainter, const QRect& ARect, const QColor& AColor) {
    Frame3D(APainter, ARect, AColor, AColor, 1);
}

QFont PictureFont(const QString& AFamily, int APointSize, bool ABold) {
    QFont font(AFamily);
    // Points become pixels at 96 per inch, rounded to the nearest pixel by adding half of 72. For
    // example, 10 points gives (960 + 36) / 72 = 13.
    font.setPixelSize((APointSize * 96 + 36) / 72);
    font.setBold(ABold);
    return font;
}

}  // namespace zel
