#pragma once

// The player's skin pictures, drawn by our own code the first time they are
// asked for and kept for the run. Names are the resource names the controls
// use ("EXAM_ICO", "DROPDOWNBTN", ...); an unknown name gives a null image.

#include <QImage>
#include <QString>

namespace zel {

const QImage& SkinPicture(const QString& AName);

}  // namespace zel
