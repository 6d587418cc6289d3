#pragma once

// What every skinned control of the player shares: its pictures, the
// large-font switch and the rounding of its layout arithmetic.

#include <QAction>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QString>

#include "views/controls/SkinPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>


class QWidget;

namespace zel {

// Caption buttons, glyphs and pop-ups take their larger sizes when set. The
// desktop this runs on never asks for them, so it starts False; tests and a
// future setting may switch it.
extern bool Win7LargeFonts;

// Round to the nearest whole number, halves to even, as the layouts of the
// controls were designed with.
inline int RoundHalfEven(long double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

// The controls' drawings are given as pixel rectangles whose right and
// bottom lie just outside, and as lines whose last point is not drawn.
// These draw exactly those pixels, with no antialiasing.

// Fills (ALeft, ATop)-(ARight, ABottom), right and bottom exclusive.
inline void FillPixels(QPainter& APainter, int ALeft, int ATop, int ARight, int ABottom, const QColor& AColor) {
    if (ARight > ALeft && ABottom > ATop)
        APainter.fillRect(ALeft, ATop, ARight - ALeft, ABottom - ATop, AColor);
}

// A one-pixel frame around (ALeft, ATop)-(ARight, ABottom), exclusive.
inline void FramePixels(QPainter& APainter, int ALeft, int ATop, int ARight, int ABottom, const QColor& AColor) {
    if (ARight <= ALeft || ABottom <= ATop)
        return;
    APainter.fillRect(ALeft, ATop, ARight - ALeft, 1, AColor);
    APainter.fillRect(ALeft, ABottom - 1, ARight - ALeft, 1, AColor);
    APainter.fillRect(ALeft, ATop, 1, ABottom - ATop, AColor);
    APainter.fillRect(ARight - 1, ATop, 1, ABottom - ATop, AColor);
}

// A filled rectangle with its outline: the outline in APen, the inside in
// AFill.
inline void PaintRectangle(QPainter& APainter, int ALeft, int ATop, int ARight, int ABottom, const QColor& APen,
                           const QColor& AFill) {
    FillPixels(APainter, ALeft, ATop, ARight, ABottom, AFill);
    FramePixels(APainter, ALeft, ATop, ARight, ABottom, APen);
}

// A dotted one-pixel frame (every other pixel), as focus frames are drawn.
void DottedFrame(QPainter& APainter, int ALeft, int ATop, int ARight, int ABottom, const QColor& AColor);

// A horizontal or vertical line from (AX1, AY1) towards (AX2, AY2), the end
// point itself not drawn.
inline void PaintLine(QPainter& APainter, int AX1, int AY1, int AX2, int AY2, const QColor& AColor) {
    if (AY1 == AY2)
        FillPixels(APainter, std::min(AX1, AX2 + 1), AY1, std::max(AX1 + 1, AX2), AY1 + 1, AColor);
    else if (AX1 == AX2)
        FillPixels(APainter, AX1, std::min(AY1, AY2 + 1), AX1 + 1, std::max(AY1 + 1, AY2), AColor);
}

// A click counts only when the button is released strictly inside the
// control, not on its outermost pixel row or column.
inline bool ReleasedInside(QPoint APoint, QSize ASize) {
    return APoint.x() > 0 && APoint.x() < ASize.width() - 1 && APoint.y() > 0 && APoint.y() < ASize.height() - 1;
}

// Makes the caption's accelerator ("&Review": Alt+R) a shortcut of
// AControl in place of AOldId; returns the new id, 0 when there is none.
int GrabCaptionAccelerator(QWidget* AControl, int AOldId, const QString& ACaption);

// Keeps a control in step with its action: the action's text goes to the
// caption setter, its enabled state, visibility and hint to the control.
class TControlActionLink {
public:
    QAction* Action() const { return FAction; }
    void Link(QWidget* AControl, QAction* AAction, std::function<void(const QString&)> ASetCaption);

private:
    QPointer<QAction> FAction;
    QMetaObject::Connection FConnection;
};

// The caption of a control without its accelerator marks.
inline QString StripAmpersands(QString AText) { return AText.remove(QLatin1Char('&')); }

}  // namespace zel
