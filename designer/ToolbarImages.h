#pragma once

// The pictures of the designer's commands, drawn by this program (no
// picture files): one per image number of the command set. Disabled
// commands show Qt's greyed form of the same picture.

#include <QIcon>

namespace zel {

// The picture of image number AIndex; a null icon for a number without one.
QIcon DesignerToolbarIcon(int AIndex);
// The image numbers that have a picture.
QList<int> DesignerToolbarImageIndexes();

}  // namespace zel
