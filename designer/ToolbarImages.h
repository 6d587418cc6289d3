#pragma once

// The pictures of the designer's commands, drawn by this program (no
// picture files): one per image number of the command set. Disabled
// commands show Qt's greyed form of the same picture. At 24 pixels, the
// size the tool bars show, the pictures come from their kept pixels.

#include <QIcon>

#include <functional>

namespace zel {

// An icon whose picture is drawn by ADraw the first time a size of it is
// shown, at each of ASizes as a set of pixmaps would offer them (the
// smallest at least as large as asked, else the largest). Menus and bars
// hold many commands whose pictures a start never shows.
QIcon DrawnIcon(std::function<QPixmap(int ASize)> ADraw, QList<int> ASizes);

struct TToolbarPixelSet;
// An icon as DrawnIcon makes it, whose ASet.Side pixmap is picture AIndex
// of the kept pixels ASet (when the set has it), greyed for a disabled
// command through colours the style greys once.
QIcon KeptPixelIcon(std::function<QPixmap(int ASize)> ADraw, QList<int> ASizes, const TToolbarPixelSet& ASet,
                    int AIndex);

// The picture of image number AIndex; a null icon for a number without one.
QIcon DesignerToolbarIcon(int AIndex);
// The image numbers that have a picture.
QList<int> DesignerToolbarImageIndexes();
// Picture AIndex drawn at ASize pixels, never taken from the pixels kept
// for 24 (ToolbarImagePixels.h): what those must equal.
QPixmap DrawDesignerToolbarPicture(int AIndex, int ASize);

}  // namespace zel
