#pragma once

// Pictures drawn to be shown at once (answer pictures): the picture keeps the
// drawn pixels and is encoded (as PNG) only if its document is stored.

#include <QImage>

#include "platform/richtext/RichDocument.h"

namespace zel {

TRichPicture PictureToShow(const QImage& AImage);

}  // namespace zel
