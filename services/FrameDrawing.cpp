#include "services/FrameDrawing.h"

#include "platform/SystemColors.h"

#include <QPainter>

namespace zel {

namespace {

// One bevel ring: the top and left lines in ALight, the bottom and right
// lines in ADark (the dark lines own the two far corners).
void DrawBevelRing(QPainter& APainter, const QRect& ARect, const QColor& ALight, const QColor& ADark) {
    const int l = ARect.x(), t = ARect.y(), r = RightOf(ARect) - 1, b = BottomOf(ARect) - 1;
    if (r < l || b < t)
        return;
    APainter.fillRect(EdgeRect(l, t, r, t + 1), ALight);
    APainter.fillRect(EdgeRect(l, t, l + 1, b), ALight);
    APainter.fillRect(EdgeRect(l, b, r + 1, b + 1), ADark);
    APainter.fillRect(EdgeRect(r, t, r + 1, b + 1), ADark);
}

}  // namespace

void DrawRaisedEdge(QPainter& APainter, const QRect& ARect, bool ASoft) {
    const QColor outerLight = ASoft ? SystemColor(clBtnHighlight) : SystemColor(cl3DLight);
    const QColor innerLight = ASoft ? SystemColor(cl3DLight) : SystemColor(clBtnHighlight);
    DrawBevelRing(APainter, ARect, outerLight, SystemColor(cl3DDkShadow));
    DrawBevelRing(APainter, InflatedRect(ARect, -1, -1), innerLight, SystemColor(clBtnShadow));
}

void DrawPushButtonFace(QPainter& APainter, const QRect& ARect) {
    APainter.fillRect(InflatedRect(ARect, -2, -2), SystemColor(clBtnFace));
    DrawRaisedEdge(APainter, ARect, true);
}

void DrawFrameRect(QPainter& APainter, const QRect& ARect, const QColor& AColor) {
    DrawBevelRing(APainter, ARect, AColor, AColor);
}

QFont PictureFont(const QString& AFamily, int APointSize, bool ABold) {
    QFont font(AFamily);
    font.setPixelSize((APointSize * 96 + 36) / 72);
    font.setBold(ABold);
    return font;
}

}  // namespace zel
