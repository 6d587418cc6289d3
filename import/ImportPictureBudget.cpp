/*
 * Reads a picture's size from its header with QImageReader, from a file or from bytes, without
 * decoding it, and charges pixel counts against a total for each import that throws an import
 * error once it is overspent.
 */
#include "import/ImportPictureBudget.h"

#include <QBuffer>
#include <QImageReader>

#include "import/RTFExamParser.h"
#include "platform/Texts.h"
#include "services/base/TextFormat.h"

namespace zel {

QSize PictureHeaderSize(const QString& APath) { return QImageReader(APath).size(); }

QSize PictureHeaderSize(const QByteArray& AData) {
    QByteArray data = AData;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

qint64 PicturePixels(QSize ASize) { return ASize.isValid() ? qint64(ASize.width()) * ASize.height() : 0; }

bool PictureTooLarge(QSize ASize) { return PicturePixels(ASize) > kMaxImportPicturePixels; }

void AllowImportPictureSize(QImageReader& AReader) {
    // The limit is in MiB: the single-picture bound at eight bytes a pixel, plus one, so 32 Mi
    // pixels give 256 + 1 = 257 MiB.
    AReader.setAllocationLimit(static_cast<int>(kMaxImportPicturePixels * 8 / (1024 * 1024)) + 1);
}

void TPictureBudget::Spend(qint64 APixels) {
    FLeft -= std::max<qint64>(APixels, 0);
    if (FLeft < 0)
        throw EZELImportError(FormatText(LocalizedText(QStringLiteral("IMPORT_TOO_MANY_PICTURES")),
                                         {LocalizedNumber(kMaxImportTotalPixels / 1000000)}));
}

}  // namespace zel
