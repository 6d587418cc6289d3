#include "views/controls/SkinPictures.h"

#include <QHash>
#include <QResource>

#include <cstring>

namespace zel {

namespace {

quint32 LittleEndian32(const uchar* AData) {
    return quint32(AData[0]) | quint32(AData[1]) << 8 | quint32(AData[2]) << 16 | quint32(AData[3]) << 24;
}

// The picture over the program's own bytes (":/skin/NAME": width, height,
// then premultiplied rows), without decoding or copying them; null when the
// name is unknown or its bytes do not hold a whole picture.
QImage ReadyPicture(const QString& AName) {
    const QResource resource(QStringLiteral(":/skin/") + AName);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    const uchar* data = resource.data();
    const qint64 size = resource.size();
    if (!data || size < 8)
        return {};
    const quint32 width = LittleEndian32(data);
    const quint32 height = LittleEndian32(data + 4);
    if (width == 0 || height == 0 || width > 0x4000 || height > 0x4000 ||
        qint64(width) * height * 4 != size - 8)
        return {};
    const uchar* pixels = data + 8;
    const int bytesPerLine = int(width) * 4;
    // Painting reads whole pixels: bytes that do not lie on a pixel boundary
    // are copied once.
    if (reinterpret_cast<quintptr>(pixels) % alignof(quint32) != 0) {
        QImage copy(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < int(height); ++y)
            std::memcpy(copy.scanLine(y), pixels + qsizetype(y) * bytesPerLine, size_t(bytesPerLine));
        return copy;
    }
    return QImage(pixels, int(width), int(height), bytesPerLine, QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

const QImage& SkinPicture(const QString& AName) {
    static QHash<QString, QImage> cache;
    const auto cached = cache.constFind(AName);
    if (cached != cache.constEnd())
        return *cached;
    return *cache.insert(AName, ReadyPicture(AName));
}

}  // namespace zel
