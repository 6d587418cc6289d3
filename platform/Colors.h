#pragma once

#include <QColor>

namespace zel {

// The two ways colours are written down for this system: "#RRGGBB" (red in
// the high byte) and the stored "BGR $BBGGRR" (blue in the high byte). Every
// literal colour goes through one of these, so the two never get mixed up.
constexpr QRgb RGBValue(unsigned ARRGGBB) { return 0xFF000000u | (ARRGGBB & 0xFFFFFFu); }
inline QColor RGBColor(unsigned ARRGGBB) { return QColor::fromRgb(RGBValue(ARRGGBB)); }
inline QColor BGRColor(unsigned ABBGGRR) {
    return QColor(int(ABBGGRR & 0xFF), int((ABBGGRR >> 8) & 0xFF), int((ABBGGRR >> 16) & 0xFF));
}
// The stored BGR value of a colour.
inline unsigned ColorToBGR(const QColor& AColor) {
    return unsigned(AColor.red()) | (unsigned(AColor.green()) << 8) | (unsigned(AColor.blue()) << 16);
}

}  // namespace zel
