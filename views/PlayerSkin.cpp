#include "views/PlayerSkin.h"

#include <QFile>

namespace zel {

bool Win7LargeFonts = false;

QImage LoadSkinPicture(const QString& AName) {
    QImage picture;
    const QString path = QStringLiteral(":/png/") + AName;
    if (QFile::exists(path) && picture.load(path, "PNG"))
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

}  // namespace zel
