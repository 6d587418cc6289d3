#include "views/PlayerSkin.h"


namespace zel {

bool Win7LargeFonts = false;

void DottedFrame(QPainter& APainter, int ALeft, int ATop, int ARight, int ABottom, const QColor& AColor) {
    // Dots run around the frame from its top-left corner, so corners and
    // edges look alike at any size.
    auto dot = [&](int AX, int AY, int AIndex) {
        if (AIndex % 2 == 0)
            APainter.fillRect(AX, AY, 1, 1, AColor);
    };
    int index = 0;
    for (int x = ALeft; x < ARight - 1; ++x)
        dot(x, ATop, index++);
    for (int y = ATop; y < ABottom - 1; ++y)
        dot(ARight - 1, y, index++);
    for (int x = ARight - 1; x > ALeft; --x)
        dot(x, ABottom - 1, index++);
    for (int y = ABottom - 1; y > ATop; --y)
        dot(ALeft, y, index++);
}

}  // namespace zel
