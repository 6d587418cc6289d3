#pragma once

// The command pictures at 24 pixels (the size the tool bars show), kept as
// the pixels their drawings in ToolbarImages.cpp give: drawing them with
// antialiased paths cost more at start than anything else the tool bars
// show. Each picture is 24 rows of 24 pixels, a pixel one symbol (two for
// a picture of more colours than there are symbols, the first counting
// whole runs of symbols); a pixel's symbols give the place of its colour
// (premultiplied) in the picture's run of ToolbarPixelColours, each symbol
// counted by its place in ToolbarPixelSymbols.

#include <QRgb>

namespace zel {

constexpr int ToolbarPixelSide = 24;

struct TToolbarPixelPicture {
    int Index;        // the image number
    int FirstColour;  // where the picture's colours start in ToolbarPixelColours
    int Width;        // symbols per pixel
    const char* Pixels;
};

extern const char ToolbarPixelSymbols[];
extern const QRgb ToolbarPixelColours[];
extern const TToolbarPixelPicture ToolbarPixelPictures[];
extern const int ToolbarPixelPictureCount;
extern const int ToolbarPixelColourCount;

}  // namespace zel
