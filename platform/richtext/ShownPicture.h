#pragma once

// Pictures drawn to be shown at once (answer pictures): stored as PNG with
// light compression, and their image is remembered for a while, so that
// showing these bytes soon after needs no decoding.

#include <QImage>

#include "platform/richtext/RichDocument.h"

namespace zel {

TRichPicture PictureToShow(const QImage& AImage);

}  // namespace zel
