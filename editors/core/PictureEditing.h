#pragma once

// A family of small rules the picture editors share, without a window:
// rectangles in picture pixels (kept as floating point while editing and
// stored truncated toward zero), drawing a new rectangle, nudging one with
// the arrow keys, Same Size, and the background picture's file kinds,
// decoding and caption.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

#include "model/QuestionKinds.h"

namespace zel {

// A rectangle in picture pixels, right and bottom exclusive.
struct TPictureRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;

    double Width() const { return Right - Left; }
    double Height() const { return Bottom - Top; }
    // Each edge truncated toward zero, as the streams store it.
    TKindRect Truncated() const;
    static TPictureRect FromKind(const TKindRect& ARect) { return {double(ARect.Left), double(ARect.Top),
                                                                   double(ARect.Right), double(ARect.Bottom)}; }
    friend bool operator==(const TPictureRect&, const TPictureRect&) = default;
};

// The smallest side a place, an area or the box may have.
constexpr double kMinPictureSide = 10;

// The rectangle a drag from AStart to AEnd draws: the one between the two
// points, whichever way the pointer went.
TPictureRect CreationRect(double AStartX, double AStartY, double AEndX, double AEndY);

// A drawn rectangle made a place: a side of 0 becomes 20 (a click gives a
// 20 x 20 place), a side below 10 becomes 10, and a rectangle past the
// picture's right or bottom edge moves back by the truncated excess.
TPictureRect NormalizeCreationRect(TPictureRect ARect, QSize APicture);

enum TNudgeKey { nkLeft, nkUp, nkRight, nkDown };
// An arrow key on a selected rectangle: plain arrows move it one picture
// pixel, with Shift only the right (Left/Right) or bottom (Up/Down) edge
// moves. False, and ARect unchanged, when the result would be smaller than
// 10 pixels or leave the picture.
bool NudgeRect(TPictureRect& ARect, TNudgeKey AKey, bool AShift, QSize APicture);

// Same Size: every rectangle but ASelected keeps its left and top and takes
// the selected one's truncated width and height, moved back inside the
// picture by the truncated excess.
void MakeSameSize(std::vector<TPictureRect*>& ARects, int ASelected, QSize APicture);

// ---- the background picture ----

enum TImageKind : quint8 { ikNone = 0, ikGIF = 1, ikJPEG = 2, ikPNG = 3 };

// The kind of a file by its whole extension, any case: ".gif" 1, ".jpg" and
// ".jpeg" 2, ".png" 3; anything else (".jp" included) 0.
quint8 ImageKindOfFileName(const QString& AFileName);

// Pictures above this many pixels are refused before they are decoded.
constexpr qint64 kMaxPicturePixels = 100'000'000;
// The smallest background: 100 x 100.
constexpr int kMinBackgroundSide = 100;

enum TPictureDecodeResult { pdOk, pdEmpty, pdNotAPicture, pdTooLarge };
// Decodes the bytes as the kind says, and only as that kind: a JPEG stored
// as PNG does not decode. AImage is null unless the result is pdOk; it is
// RGB32 when the picture has no alpha, else ARGB32 premultiplied.
TPictureDecodeResult DecodePicture(const QByteArray& ABytes, quint8 AKind, QImage& AImage);

// The Background Image row's text: "(GIF Image)", "(JPEG Image)",
// "(PNG Image)" for a picture by kind, "(empty)" without one.
QString BackgroundImageCaption(const QByteArray& ABytes, quint8 AKind);

// The error text of a file that cannot be the background; empty when it
// can: an extension outside the four, content that is not a picture of that
// kind, or a picture over 100 megapixels.
QString BackgroundFileError(const QString& AFileName, const QByteArray& ABytes);

}  // namespace zel
