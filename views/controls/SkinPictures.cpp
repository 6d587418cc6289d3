#include "views/controls/SkinPictures.h"

#include <QFile>
#include <QHash>

namespace zel {

const QImage& SkinPicture(const QString& AName) {
    static QHash<QString, QImage> cache;
    const auto cached = cache.constFind(AName);
    if (cached != cache.constEnd())
        return *cached;
    QImage picture;
    const QString path = QStringLiteral(":/png/") + AName;
    if (QFile::exists(path) && picture.load(path, "PNG"))
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return *cache.insert(AName, picture);
}

}  // namespace zel
