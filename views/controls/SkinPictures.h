#pragma once

// The player's skin pictures by their resource names ("CAPTION_BG_1",
// "DROPDOWNBTN", ...). They are drawn by our own generator at build time and
// compiled in ready to paint; each image shares the program's bytes and is
// kept for the run. An unknown name gives a null image, so a control without
// its picture still lays out and paints the rest.

#include <QImage>
#include <QString>

namespace zel {

const QImage& SkinPicture(const QString& AName);

}  // namespace zel
