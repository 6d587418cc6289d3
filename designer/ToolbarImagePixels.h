#pragma once

// The command pictures at the size the tool bars show them, kept as the
// pixels their drawings (ToolbarImages.cpp, FormattingToolbarUnit.cpp)
// give: drawing them with antialiased paths cost more at start than
// anything else the tool bars show. A picture is rows of pixels, a pixel
// one symbol (two for a picture of more colours than there are symbols,
// the first counting whole runs of symbols); a pixel's symbols give the
// place of its colour (premultiplied) in the picture's run of the set's
// colours, each symbol counted by its place in ToolbarPixelSymbols.

#include <QRgb>

namespace zel {

struct TToolbarPixelPicture {
    int Index;        // the image number
    int FirstColour;  // where the picture's colours start in the set's colours
    int Width;        // symbols per pixel
    const char* Pixels;
};

// Kept pictures of one size.
struct TToolbarPixelSet {
    int Side;
    const QRgb* Colours;
    int ColourCount;
    const TToolbarPixelPicture* Pictures;
    int PictureCount;
};

extern const char ToolbarPixelSymbols[];
// The main tool bars' pictures (DesignerToolbarIcon) at 24 pixels.
extern const TToolbarPixelSet MainToolbarPixels;
// The Formatting bar's pictures at 16 pixels, numbered by its commands.
extern const TToolbarPixelSet FormattingToolbarPixels;

}  // namespace zel
