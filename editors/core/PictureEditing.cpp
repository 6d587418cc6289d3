/*
 * Holds the rectangle arithmetic of the picture editors and the decoding of background pictures.
 * Rectangles stay as doubles while drawn or nudged and are cut toward zero by Trunc only for the
 * size tests, the edge excess and storage. DecodePicture decodes strictly by the stored kind
 * through DecodePictureBytes and keeps the last result per thread, so the several views of one
 * question decode the same bytes once. BackgroundFileError runs a candidate file through the same
 * path, which fills that cache for whichever view shows the picture next.
 */
#include "editors/core/PictureEditing.h"

#include "platform/Texts.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace zel {

namespace {

// Toward zero, not down: -0.7 gives 0 and 9.9 gives 9, so a width of 9.9 fails the 10-pixel
// minimum.
qint32 Trunc(double AValue) { return static_cast<qint32>(std::trunc(AValue)); }

// The Qt format name of an image kind; nullptr for ikNone and any unknown byte, which
// DecodePictureBytes reports as not a picture.
const char* FormatOfKind(quint8 AKind) {
    switch (AKind) {
    case ikGIF: return "gif";
    case ikJPEG: return "jpeg";
    case ikPNG: return "png";
    default: return nullptr;
    }
}

}  // namespace

TKindRect TPictureRect::Truncated() const { return {Trunc(Left), Trunc(Top), Trunc(Right), Trunc(Bottom)}; }

TPictureRect CreationRect(double AStartX, double AStartY, double AEndX, double AEndY) {
    return {std::min(AStartX, AEndX), std::min(AStartY, AEndY), std::max(AStartX, AEndX), std::max(AStartY, AEndY)};
}

TPictureRect NormalizeCreationRect(TPictureRect ARect, QSize APicture) {
    // The zero-side test comes before the minimum so that a plain click yields 20 x 20 rather than
    // 10 x 10. Example: a drag 4.6 wide truncates to 4 and is widened to 10; on a picture 100 wide
    // with Right at 105.5, d is 5 and the rectangle moves to end at 100.5, which truncates to 100
    // when stored.
    if (Trunc(ARect.Width()) == 0)
        ARect.Right = ARect.Left + 20;
    if (Trunc(ARect.Height()) == 0)
        ARect.Bottom = ARect.Top + 20;
    if (Trunc(ARect.Width()) < kMinPictureSide)
        ARect.Right = ARect.Left + kMinPictureSide;
    if (Trunc(ARect.Height()) < kMinPictureSide)
        ARect.Bottom = ARect.Top + kMinPictureSide;
    if (ARect.Right > APicture.width()) {
        const qint32 d = Trunc(ARect.Right) - APicture.width();
        ARect.Left -= d;
        ARect.Right -= d;
    }
    if (ARect.Bottom > APicture.height()) {
        const qint32 d = Trunc(ARect.Bottom) - APicture.height();
        ARect.Top -= d;
        ARect.Bottom -= d;
    }
    return ARect;
}

bool NudgeRect(TPictureRect& ARect, TNudgeKey AKey, bool AShift, QSize APicture) {
    // Works on a copy and writes back only when every bound holds, so a refused key leaves the
    // rectangle exactly as it was. Example: Shift+Left on a rectangle 10 wide makes it 9 wide and
    // is refused.
    TPictureRect r = ARect;
    switch (AKey) {
    case nkLeft:
        r.Right -= 1;
        if (!AShift)
            r.Left -= 1;
        break;
    case nkUp:
        r.Bottom -= 1;
        if (!AShift)
            r.Top -= 1;
        break;
    case nkRight:
        r.Right += 1;
        if (!AShift)
            r.Left += 1;
        break;
    case nkDown:
        r.Bottom += 1;
        if (!AShift)
            r.Top += 1;
        break;
    }
    if (Trunc(r.Width()) < kMinPictureSide || Trunc(r.Height()) < kMinPictureSide || r.Left < 0 || r.Top < 0 ||
        r.Right > APicture.width() || r.Bottom > APicture.height())
        return false;
    ARect = r;
    return true;
}

void MakeSameSize(std::vector<TPictureRect*>& ARects, int ASelected, QSize APicture) {
    // An index outside the list does nothing.
    if (ASelected < 0 || ASelected >= static_cast<int>(ARects.size()))
        return;
    const TPictureRect& model = *ARects[static_cast<size_t>(ASelected)];
    // The selected size is truncated first, so a width of 30.8 is copied as 30.
    const qint32 w = Trunc(model.Width());
    const qint32 h = Trunc(model.Height());
    for (int i = 0; i < static_cast<int>(ARects.size()); ++i) {
        if (i == ASelected)
            continue;
        TPictureRect& r = *ARects[static_cast<size_t>(i)];
        r.Right = r.Left + w;
        r.Bottom = r.Top + h;
        if (r.Right > APicture.width()) {
            const qint32 d = Trunc(r.Right) - APicture.width();
            r.Left -= d;
            r.Right -= d;
        }
        if (r.Bottom > APicture.height()) {
            const qint32 d = Trunc(r.Bottom) - APicture.height();
            r.Top -= d;
            r.Bottom -= d;
        }
    }
}

quint8 ImageKindOfFileName(const QString& AFileName) {
    const QString suffix = QFileInfo(AFileName).suffix().toLower();
    if (suffix == QLatin1String("gif"))
        return ikGIF;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return ikJPEG;
    if (suffix == QLatin1String("png"))
        return ikPNG;
    return ikNone;
}

namespace {

TPictureDecodeResult DecodePictureBytes(const QByteArray& ABytes, quint8 AKind, QImage& AImage) {
    const char* format = FormatOfKind(AKind);
    if (!format)
        return pdNotAPicture;
    // QBuffer needs a non-const array to read from.
    QByteArray bytes = ABytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With both switches off Qt tries only the handler of the kind's format, never one chosen from
    // the content.
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead())
        return pdNotAPicture;
    const QSize size = reader.size();
    // A size the header gives is tested before decoding; a format that gives none is tested again
    // after the decode below.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels)
        return pdTooLarge;
    // Qt's own guard would refuse our largest pictures; ours is above.
    reader.setAllocationLimit(int((kMaxPicturePixels * 4) >> 20) + 1);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return pdNotAPicture;
    if (qint64(image.width()) * image.height() > kMaxPicturePixels)
        return pdTooLarge;
    // In place: the decoded picture is ours alone. One without alpha stays
    // opaque, so that views copy it instead of blending it.
    const QImage::Format kept = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    AImage = std::move(image).convertToFormat(kept);
    return pdOk;
}

// The question tab, the answer tab and the dialogs of one question decode
// the same bytes one after the other; the last result is kept for them.
// Pictures above this many pixels are not kept, so a huge picture is not
// held after its question is gone.
constexpr qint64 kKeptPicturePixels = 16'000'000;

struct TDecodedPicture {
    QByteArray Bytes;
    quint8 Kind = 0;
    TPictureDecodeResult Result = pdEmpty;
    QImage Image;
};

// One entry per thread, so decodes on different threads neither race nor share a result.
thread_local TDecodedPicture LastDecoded;

}  // namespace

TPictureDecodeResult DecodePicture(const QByteArray& ABytes, quint8 AKind, QImage& AImage) {
    AImage = QImage();
    // Empty bytes are answered before the cache is consulted, so an empty array is never stored or
    // matched.
    if (ABytes.isEmpty())
        return pdEmpty;
    TDecodedPicture& last = LastDecoded;
    // Matches on kind and the full byte content; the same bytes under another kind decode afresh.
    // Failed results are stored too, so a bad picture is not decoded again for the next view.
    if (last.Kind == AKind && !last.Bytes.isEmpty() && last.Bytes == ABytes) {
        AImage = last.Image;
        return last.Result;
    }
    const TPictureDecodeResult result = DecodePictureBytes(ABytes, AKind, AImage);
    // Above kKeptPicturePixels the cache is emptied rather than left holding the previous picture.
    if (result == pdOk && qint64(AImage.width()) * AImage.height() > kKeptPicturePixels)
        last = TDecodedPicture();
    else
        last = TDecodedPicture{ABytes, AKind, result, AImage};
    return result;
}

QString BackgroundImageCaption(const QByteArray& ABytes, quint8 AKind) {
    if (ABytes.isEmpty())
        return LocalizedText(QStringLiteral("PROPERTY_EMPTY"));
    switch (AKind) {
    case ikGIF: return LocalizedText(QStringLiteral("(GIF Image)"));
    case ikJPEG: return LocalizedText(QStringLiteral("(JPEG Image)"));
    case ikPNG: return LocalizedText(QStringLiteral("(PNG Image)"));
    // Bytes of a kind outside the three give an empty caption.
    default: return QString();
    }
}

QString BackgroundFileError(const QString& AFileName, const QByteArray& ABytes) {
    // The kind comes from the extension and the bytes must decode as that kind, so content that
    // does not match its extension is refused.
    const quint8 kind = ImageKindOfFileName(AFileName);
    if (kind == ikNone)
        return LocalizedText(QStringLiteral("UNSUPPORTED_IMAGE_FILE_FORMAT"));
    QImage image;
    switch (DecodePicture(ABytes, kind, image)) {
    case pdOk: return QString();
    case pdTooLarge: return LocalizedText(QStringLiteral("PICTURE_TOO_LARGE_MESSAGE"));
    default: return LocalizedText(QStringLiteral("UNSUPPORTED_IMAGE_FILE_FORMAT"));
    }
}

}  // namespace zel
