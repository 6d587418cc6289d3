#pragma once

// What every skinned control of the player shares: its pictures, the
// large-font switch and the rounding of its layout arithmetic.

#include <QImage>
#include <QString>

#include <cmath>

namespace zel {

// Caption buttons, glyphs and pop-ups take their larger sizes when set. The
// desktop this runs on never asks for them, so it starts False; tests and a
// future setting may switch it.
extern bool Win7LargeFonts;

// A skin picture by its resource name ("CAPTION_BG_1", "DROPDOWNBTN"); a
// null image when the program carries none of that name, so a control
// without its picture still lays out and paints the rest.
QImage LoadSkinPicture(const QString& AName);

// Round to the nearest whole number, halves to even, as the layouts of the
// controls were designed with.
inline int RoundHalfEven(long double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

}  // namespace zel
