/*
 * Builds the rich-text formatting toolbar and the helpers behind its Insert Picture command.
 * TFormattingToolbar fills a QToolBar with two font boxes and checkable commands, and passes each
 * command's data tag to the TZELRVFControlManager to apply. It gets the caret's font, alignment
 * and list state back through callbacks it installs on the manager. UpdateActions turns everything
 * on or off, and clears it, according to RichTextMode. It runs at construction, on every
 * application focus change and when the manager reports a focused text cell. Picture files must
 * pass CheckPictureFile before InsertPictureFile puts their bytes into the editor.
 */
#include "designer/FormattingToolbarUnit.h"
#include "designer/ToolbarImagePixels.h"
#include "designer/ToolbarImages.h"

#include "designer/PaddedLabel.h"
#include "editors/ZELRVFControlManager.h"
#include "editors/ZELdit.h"
#include "platform/Texts.h"
#include "platform/ZELException.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "services/CommandGuard.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QToolBar>

namespace zel {

// ---- pictures ----

namespace {

// The kinds the insert command takes, by extension, and the picture format
// each one is.
TRichPictureFormat FormatOfExtension(const QString& ASuffix) {
    // The match ignores case, so "PNG" gives rpfPNG. Any other extension gives rpfUnknown.
    const QString suffix = ASuffix.toLower();
    if (suffix == QLatin1String("gif"))
        return rpfGIF;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return rpfJPEG;
    if (suffix == QLatin1String("png"))
        return rpfPNG;
    return rpfUnknown;
}

}  // namespace

TPictureFileCheck CheckPictureFile(const QString& AFileName, QByteArray& ABytes) {
    // ABytes is cleared first, so it holds data only when the result is pfcOk.
    ABytes.clear();
    const QFileInfo info(AFileName);
    const QString suffix = info.suffix().toLower();
    const TRichPictureFormat format = FormatOfExtension(suffix);
    // A picture kind the program knows but does not insert (BMP, ICO...).
    const bool otherKind =
        format == rpfUnknown && !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix.toLatin1());
    // A file with no extension, or with an extension no image reader knows, is rejected without
    // being opened.
    if (format == rpfUnknown && !otherKind)
        return pfcInvalid;
    // The size on disk is checked before reading. The read takes at most one byte more than the
    // limit, so a file that grew after the check is still caught here.
    if (info.size() > MaxInsertPictureBytes)
        return pfcTooLarge;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return pfcInvalid;
    QByteArray bytes = file.read(MaxInsertPictureBytes + 1);
    if (bytes.size() > MaxInsertPictureBytes)
        return pfcTooLarge;
    // The bytes must be a picture of the kind the extension names.
    const QByteArray kind = suffix == QLatin1String("jpg") ? QByteArray("jpeg") : suffix.toLatin1();
    {
        // The size is asked first, so a huge picture is never decoded.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, kind);
        reader.setDecideFormatFromContent(false);
        if (!reader.canRead())
            return pfcInvalid;
        const QSize size = reader.size();
        // Either side over MaxInsertPictureSide is enough to refuse the picture, before any pixels
        // are decoded.
        if (size.width() > MaxInsertPictureSide || size.height() > MaxInsertPictureSide)
            return pfcTooLarge;
    }
    // A new buffer and reader decode the whole picture from the first byte.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, kind);
    reader.setDecideFormatFromContent(false);
    if (reader.read().isNull())
        return pfcInvalid;
    // A known but unused kind is reported as unsupported only after it decodes. A damaged BMP, for
    // example, is reported as invalid instead.
    if (otherKind)
        return pfcUnsupported;
    ABytes = bytes;
    return pfcOk;
}

// pfcInvalid, and any value not listed, falls through to the invalid format text. The too-large
// text receives the side limit twice, once for width and once for height.
QString PictureFileCheckMessage(TPictureFileCheck ACheck) {
    switch (ACheck) {
        case pfcOk:
            return QString();
        case pfcUnsupported:
            return LocalizedText(QStringLiteral("UNSUPPORTED_IMAGE_FILE_FORMAT"));
        case pfcTooLarge:
            return FormatText(LocalizedText(QStringLiteral("INSERT_PICTURE_TOO_LARGE")),
                              {QString::number(MaxInsertPictureSide), QString::number(MaxInsertPictureSide)});
        case pfcInvalid:
            break;
    }
    return LocalizedText(QStringLiteral("INVALID_FILE_FORMAT"));
}

// Any failed check is raised as an EZELException carrying the same text PictureFileCheckMessage
// gives. The caller shows it.
void InsertPictureFile(TZELdit& AEditor, const QString& AFileName) {
    QByteArray bytes;
    const TPictureFileCheck check = CheckPictureFile(AFileName, bytes);
    if (check != pfcOk)
        throw EZELException(PictureFileCheckMessage(check));
    TRichPicture picture = TRichPicture::FromData(bytes);
    // The format comes from the extension, which CheckPictureFile has just confirmed matches the
    // content.
    picture.Format = FormatOfExtension(QFileInfo(AFileName).suffix());
    picture.VAlign = rvvaBaseline;
    AEditor.InsertPicture(picture);
}

// ---- icons ----

namespace {

// The values are the icon numbers passed to KeptPixelIcon and listed by
// FormattingToolbarPictureIndexes, which walks from icNone + 1 to icPicture. Adding or reordering
// entries shifts those numbers.
enum TIcon {
    icNone,
    icBold,
    icItalic,
    icUnderline,
    icLeft,
    icCenter,
    icRight,
    icJustify,
    icNumbering,
    icBullets,
    icIndentDec,
    icIndentInc,
    icSuperscript,
    icSubscript,
    icLink,
    icPicture
};

// The pictures that hold letters, as the coverage of each pixel (16 rows
// of 16) of black letters drawn once in DejaVu Sans: drawing them at start
// loaded four more faces of the font, for a few pixels that never change.
constexpr int kLetterSide = 16;
// Each string holds 256 bytes, one per pixel and row by row, plus the terminating zero that the
// literal adds. CommandPixmap picks entries by their position in this list.
constexpr char kLetterCoverage[][kLetterSide * kLetterSide + 1] = {
    // bold
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\xA4\xFF\xFF\xFF\xF5\xCB\x47\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\xA4\xFF\xD7\x98\xC8\xFF\xF6\x0B\x00\x00\x00\x00"
    "\x00\x00\x00\x00\xA4\xFF\x9C\x00\x1D\xFF\xFF\x2A\x00\x00\x00\x00"
    "\x00\x00\x00\x00\xA4\xFF\xD7\x98\xC8\xFF\xD0\x04\x00\x00\x00\x00"
    "\x00\x00\x00\x00\xA4\xFF\xFF\xFF\xFF\xFF\x96\x02\x00\x00\x00\x00"
    "\x00\x00\x00\x00\xA4\xFF\x9C\x00\x1D\xE3\xFF\x5A\x00\x00\x00\x00"
    "\x00\x00\x00\x00\xA4\xFF\x9C\x00\x00\xC7\xFF\x80\x00\x00\x00\x00"
    "\x00\x00\x00\x00\xA4\xFF\xD7\x98\xB5\xFF\xFF\x48\x00\x00\x00\x00"
    "\x00\x00\x00\x00\xA4\xFF\xFF\xFF\xF5\xD4\x67\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
    // italic
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\xD1\x5F\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x06\xFA\x2F\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x31\xF9\x05\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x62\xCE\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x92\x9D\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\xC3\x6D\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x01\xF1\x3C\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x24\xFE\x0D\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x54\xDC\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
    // underline
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x74\xBC\x00\x00\x00\x00\xF4\x3C\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x74\xBC\x00\x00\x00\x00\xF4\x3C\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x74\xBC\x00\x00\x00\x00\xF4\x3C\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x74\xBC\x00\x00\x00\x00\xF4\x3C\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x74\xBC\x00\x00\x00\x00\xF4\x3C\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x6F\xC1\x00\x00\x00\x00\xF9\x37\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x51\xE1\x00\x00\x00\x1C\xFF\x18\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x0F\xE9\x77\x0F\x19\xA8\xC0\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x32\xBE\xF0\xE9\xA7\x19\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\xD7\xD7\xD7\xD7\xD7\xD7\xD7\xD7\xD7\x00\x00\x00\x00"
    "\x00\x00\x00\x28\x28\x28\x28\x28\x28\x28\x28\x28\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
    // numbering
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x6C\xB0\x00\x00\x3F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x3F"
    "\x00\x00\x94\x00\x00\x40\x80\x80\x80\x80\x80\x80\x80\x80\x80\x40"
    "\x00\x00\x94\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x54\xC3\x55\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x04\x7B\x86\x61\x00\x3F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x3F"
    "\x00\x00\x16\x88\x00\x40\x80\x80\x80\x80\x80\x80\x80\x80\x80\x40"
    "\x00\x17\x8E\x0C\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x07\xCE\x78\x50\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x62\x79\x71\x00\x3F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x3F"
    "\x00\x1F\x93\x6C\x00\x40\x80\x80\x80\x80\x80\x80\x80\x80\x80\x40"
    "\x00\x00\x00\x7F\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x06\x7D\x7C\x75\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
    // superscript
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x22\x9E\xA6\x80\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xB2\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x51\x73\x00\x00"
    "\x00\x97\xAC\x00\x00\x89\xBD\x01\x00\x00\x00\x52\x7D\x00\x00\x00"
    "\x00\x0A\xDA\x60\x3D\xEC\x1C\x00\x00\x00\x2A\xE6\x98\x98\x00\x00"
    "\x00\x00\x36\xEE\xE1\x59\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\xCC\xE2\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x6B\xD3\xC8\x79\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x26\xEF\x2F\x25\xEF\x30\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x04\xCA\x78\x00\x00\x69\xD3\x07\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
    // subscript
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x97\xAC\x00\x00\x89\xBD\x01\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x0A\xDA\x60\x3D\xEC\x1C\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x36\xEE\xE1\x59\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\xCC\xE2\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x6B\xD3\xC8\x79\x00\x00\x00\x00\x22\x9E\xA6\x80\x00\x00"
    "\x00\x26\xEF\x2F\x25\xEF\x30\x00\x00\x00\x00\x00\x00\xB2\x00\x00"
    "\x04\xCA\x78\x00\x00\x69\xD3\x07\x00\x00\x00\x00\x51\x73\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x52\x7D\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x2A\xE6\x98\x98\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
};

// The picture of the AIndex-th entry of kLetterCoverage.
QPixmap LetterPixmap(int AIndex) {
    // Each byte becomes the alpha of a black pixel. With zero colour channels, premultiplied black
    // is just alpha in the top byte: 0xFF gives opaque 0xFF000000, and 0x80 gives half-transparent
    // black.
    const auto* coverage = reinterpret_cast<const uchar*>(kLetterCoverage[AIndex]);
    QImage image(kLetterSide, kLetterSide, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kLetterSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kLetterSide; ++x)
            line[x] = QRgb(coverage[y * kLetterSide + x]) << 24;  // black, premultiplied
    }
    return QPixmap::fromImage(image);
}

// Small pictures of our own for the commands.
QPixmap CommandPixmap(int AIcon) {
    // Letter icons come from the coverage table. Every other icon is drawn with QPainter below.
    switch (AIcon) {
        case icBold:
            return LetterPixmap(0);
        case icItalic:
            return LetterPixmap(1);
        case icUnderline:
            return LetterPixmap(2);
        case icNumbering:
            return LetterPixmap(3);
        case icSuperscript:
            return LetterPixmap(4);
        case icSubscript:
            return LetterPixmap(5);
        default:
            break;
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each span is one horizontal line. The first is at y = 3 and each next one is 3 pixels lower,
    // so four spans fall on y = 3, 6, 9 and 12. For example, Center draws 1–14, 4–11, 1–14, 4–11.
    auto lines = [&](const QList<QPair<int, int>>& ASpans) {
        painter.setPen(QPen(Qt::black, 1));
        int y = 3;
        for (const auto& [left, right] : ASpans) {
            painter.drawLine(left, y, right, y);
            y += 3;
        }
    };
    switch (AIcon) {
        case icLeft:
            lines({{1, 14}, {1, 9}, {1, 14}, {1, 9}});
            break;
        case icCenter:
            lines({{1, 14}, {4, 11}, {1, 14}, {4, 11}});
            break;
        case icRight:
            lines({{1, 14}, {6, 14}, {1, 14}, {6, 14}});
            break;
        case icJustify:
            lines({{1, 14}, {1, 14}, {1, 14}, {1, 14}});
            break;
        // Three rows at y = 3, 8 and 13: a small dot at x = 2.5 and a line from 6 to 15.
        case icBullets:
            painter.setPen(Qt::black);
            for (int i = 0; i < 3; ++i) {
                const int y = 3 + i * 5;
                painter.drawEllipse(QPointF(2.5, y), 1.3, 1.3);
                painter.drawLine(6, y, 15, y);
            }
            break;
        case icIndentDec:
        case icIndentInc: {
            // The two middle lines start at x = 7 to leave room for a blue triangle between x = 1
            // and 5. The triangle points right for increase and left for decrease.
            lines({{1, 14}, {7, 14}, {7, 14}, {1, 14}});
            painter.setBrush(Qt::blue);
            painter.setPen(Qt::NoPen);
            const QPolygonF arrow = AIcon == icIndentInc
                                        ? QPolygonF({QPointF(1, 5), QPointF(5, 7.5), QPointF(1, 10)})
                                        : QPolygonF({QPointF(5, 5), QPointF(1, 7.5), QPointF(5, 10)});
            painter.drawPolygon(arrow);
            break;
        }
        case icLink:
            painter.setPen(QPen(Qt::blue, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(1.5, 5.5, 8, 5), 2.5, 2.5);
            painter.drawRoundedRect(QRectF(6.5, 5.5, 8, 5), 2.5, 2.5);
            break;
        case icPicture:
            painter.setPen(Qt::black);
            painter.setBrush(QColor(0xC8, 0xE0, 0xF8));
            painter.drawRect(QRectF(1.5, 2.5, 13, 11));
            painter.setBrush(QColor(0x30, 0x90, 0x30));
            painter.drawPolygon(QPolygonF({QPointF(2, 13), QPointF(7, 7), QPointF(11, 13)}));
            break;
        default:
            break;
    }
    // Painting is ended before the pixmap is returned, since the painter is still active on it
    // until then.
    painter.end();
    return pixmap;
}

// Drawn when first shown, or taken from the kept pixels.
QIcon CommandIcon(int AIcon) {
    // icNone has no icon. Every other icon goes to KeptPixelIcon with its number as the index and
    // a 16-pixel drawing callback.
    if (AIcon == icNone)
        return {};
    return KeptPixelIcon([AIcon](int) { return CommandPixmap(AIcon); }, {16}, FormattingToolbarPixels, AIcon);
}

}  // namespace

// Gives icon numbers 1 to 15, icBold through icPicture, leaving out icNone.
QList<int> FormattingToolbarPictureIndexes() {
    QList<int> indexes;
    for (int icon = icNone + 1; icon <= icPicture; ++icon)
        indexes << icon;
    return indexes;
}

QPixmap DrawFormattingToolbarPicture(int AIcon) { return CommandPixmap(AIcon); }

// ---- TFormattingToolbar ----

TFormattingToolbar::TFormattingToolbar(TZELRVFControlManager* AManager, QToolBar* ABar)
    : QObject(ABar), FManager(AManager), FBar(ABar) {
    FBar->setObjectName(QStringLiteral("FormattingToolbar"));
    FBar->setWindowTitle(QStringLiteral("Formatting"));
    // By default InDesignView always answers true, so RichTextMode depends only on the manager
    // until a caller replaces this.
    InDesignView = [] { return true; };

    FFontStyleLabel = new TPaddedLabel(QStringLiteral("tbFormattingFontStyleLabel"), QStringLiteral("Font Style:"), 1, 1, FBar);
    FBar->addWidget(FFontStyleLabel);
    FFontStyle = new QComboBox(FBar);
    FFontStyle->setObjectName(QStringLiteral("tbFormattingFontStyle"));
    FFontStyle->addItems({QStringLiteral("Ordinary Font"), QStringLiteral("Monospaced Font")});
    FFontStyle->setMinimumWidth(140);
    FFontStyle->setToolTip(LocalizedText(QStringLiteral("FONT_STYLE_BOX_HINT")));
    FFontStyle->setProperty("HelpContext", 115);
    FBar->addWidget(FFontStyle);
    FFontSize = new QComboBox(FBar);
    FFontSize->setObjectName(QStringLiteral("tbFormattingFontSize"));
    FFontSize->addItems({QStringLiteral("Small"), QStringLiteral("Normal"), QStringLiteral("Large")});
    FFontSize->setMinimumWidth(100);
    FFontSize->setToolTip(LocalizedText(QStringLiteral("FONT_SIZE_BOX_HINT")));
    FFontSize->setProperty("HelpContext", 116);
    FBar->addWidget(FFontSize);
    FBar->addSeparator();
    // No text cell is edited yet: the boxes start off and empty, as they
    // are whenever the bar is off.
    for (QComboBox* box : {FFontStyle, FFontSize}) {
        box->setCurrentIndex(-1);
        box->setEnabled(false);
        // A box with the focus still formats the text cell it came from.
        TZELRVFControlManager::KeepTextEditWhileFocused(box);
        // The filter reacts to FocusIn and Escape on the box itself.
        box->installEventFilter(this);
        // Escape in the open list reaches its view, not the box.
        box->view()->installEventFilter(this);
    }
    FFontStyleLabel->setEnabled(false);

    // The commands join the bar last, once captioned, localized and set on
    // or off: each change to a command on the bar is passed on to its
    // button. Null stands for a separator.
    QList<QAction*> buttons;
    // Each command's data is the tag that the manager's style conversion reads when the command is
    // applied.
    QAction* bold = AddCommand("acFormattingBold", "Bold", tccBold, 100, QKeySequence(Qt::CTRL | Qt::Key_B), icBold);
    QAction* italic =
        AddCommand("acFormattingItalic", "Italic", tccItalic, 101, QKeySequence(Qt::CTRL | Qt::Key_I), icItalic);
    QAction* underline = AddCommand("acFormattingUnderline", "Underline", tccUnderline, 307,
                                    QKeySequence(Qt::CTRL | Qt::Key_U), icUnderline);
    // A null entry in buttons stands for a separator.
    buttons << bold << italic << underline << nullptr;
    for (QAction* action : {bold, italic, underline})
        ConnectCommand(action, &QAction::triggered, this, [this, action] { FontStyleExecute(action); });

    FAlignGroup = new QActionGroup(this);
    // ExclusiveOptional allows at most one checked alignment, and lets the checked one be
    // unchecked so that none is checked.
    FAlignGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const struct {
        const char* Name;
        const char* Text;
        int Help;
        Qt::Key Key;
        int Icon;
    } aligns[] = {{"acFormattingAlignLeft", "Align Left", 314, Qt::Key_L, icLeft},
                  {"acFormattingAlignCenter", "Center", 316, Qt::Key_E, icCenter},
                  {"acFormattingAlignRight", "Align Right", 315, Qt::Key_R, icRight},
                  {"acFormattingAlignJustify", "Justify", 317, Qt::Key_J, icJustify}};
    for (const auto& align : aligns) {
        QAction* action =
            AddCommand(align.Name, align.Text, pccAlignment, align.Help, QKeySequence(Qt::CTRL | align.Key), align.Icon);
        FAlignGroup->addAction(action);
        buttons << action;
        ConnectCommand(action, &QAction::triggered, this, [this, action] { ParaStyleExecute(action); });
    }
    buttons << nullptr;

    FListGroup = new QActionGroup(this);
    FListGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // The list commands carry 0 for numbering and 1 for bullets instead of a conversion tag.
    // ListStyleExecute passes that number on as the list kind.
    QAction* numbering = AddCommand("acFormattingNumbering", "Numbering", 0, 308, {}, icNumbering);
    QAction* bullets = AddCommand("acFormattingMarkedList", "Bullets", 1, 309, {}, icBullets);
    for (QAction* action : {numbering, bullets}) {
        FListGroup->addAction(action);
        ConnectCommand(action, &QAction::triggered, this, [this, action] { ListStyleExecute(action); });
    }
    QAction* indentDec = AddCommand("acFormattingIndentDec", "Decrease Indent", pccDecreaseIndent, 310, {}, icIndentDec);
    QAction* indentInc = AddCommand("acFormattingIndentInc", "Increase Indent", pccIncreaseIndent, 311, {}, icIndentInc);
    for (QAction* action : {indentDec, indentInc}) {
        // Indent commands act once rather than toggle. Being non-checkable, they are also skipped
        // when UpdateActions unchecks commands.
        action->setCheckable(false);
        ConnectCommand(action, &QAction::triggered, this, [this, action] { ParaStyleExecute(action); });
    }
    buttons << numbering << bullets << indentDec << indentInc << nullptr;
    QAction* superscript = AddCommand("acFormattingSuperscript", "Superscript", tccSuperscript, 312, {}, icSuperscript);
    QAction* subscript = AddCommand("acFormattingSubscript", "Subscript", tccSubscript, 313, {}, icSubscript);
    for (QAction* action : {superscript, subscript})
        ConnectCommand(action, &QAction::triggered, this, [this, action] { FontStyleExecute(action); });
    buttons << superscript << subscript << nullptr;

    // The hyperlink command is not made by AddCommand, so it is not in FFormatActions.
    // UpdateActions enables it separately.
    FHyperlink = new QAction(CommandIcon(icLink), QStringLiteral("Insert Hyperlink"), FBar);
    FHyperlink->setObjectName(QStringLiteral("acInsertHyperLink"));
    FHyperlink->setData(tccHyperlink);
    FHyperlink->setCheckable(true);
    FHyperlink->setProperty("HelpContext", 600);
    ConnectCommand(FHyperlink, &QAction::triggered, this, [this] {
        if (FManager)
            FManager->InsertHyperLink(FHyperlink);
    });
    buttons << FHyperlink;

    // Commands without a button.
    FMonowidth = new QAction(this);
    FMonowidth->setObjectName(QStringLiteral("acFormattingFontMonowidthHotKey"));
    FMonowidth->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    FMonowidth->setCheckable(true);
    ConnectCommand(FMonowidth, &QAction::triggered, this, [this] {
        // The tag is chosen from the new checked state: checked asks for Courier New, unchecked
        // for Arial.
        FMonowidth->setData(FMonowidth->isChecked() ? tccFontCourierNew : tccFontArial);
        FontStyleExecute(FMonowidth);
    });
    FFontStyleHotKey = new QAction(this);
    FFontStyleHotKey->setObjectName(QStringLiteral("acFormattingFontStyleEditHotKey"));
    FFontStyleHotKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F));
    ConnectCommand(FFontStyleHotKey, &QAction::triggered, this, [this] { EditBox(FFontStyle); });
    FFontSizeHotKey = new QAction(this);
    FFontSizeHotKey->setObjectName(QStringLiteral("acFormattingFontSizeEditHotKey"));
    FFontSizeHotKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_P));
    ConnectCommand(FFontSizeHotKey, &QAction::triggered, this, [this] { EditBox(FFontSize); });
    // These three have no button here. HotKeyActions hands them out, and window context lets their
    // shortcuts work anywhere in the window they are added to.
    for (QAction* action : {FMonowidth, FFontStyleHotKey, FFontSizeHotKey})
        action->setShortcutContext(Qt::WindowShortcut);
    // Listing them in FFormatActions lets UpdateActions disable them, and uncheck FMonowidth,
    // outside rich text.
    FFormatActions.append(FMonowidth);
    FFormatActions.append(FFontStyleHotKey);
    FFormatActions.append(FFontSizeHotKey);

    // Parented to this rather than to the bar. Action() checks it first by name.
    FInsertPicture = new QAction(CommandIcon(icPicture), QStringLiteral("Insert Picture..."), this);
    FInsertPicture->setObjectName(QStringLiteral("acEditInsertPicture"));
    ConnectCommand(FInsertPicture, &QAction::triggered, this, &TFormattingToolbar::InsertPictureExecute);
    // The default file chooser. Callers may replace ChoosePictureFile, and an empty result means
    // nothing was chosen.
    ChoosePictureFile = [](QWidget* AOwner, const QString& AFolder) {
        const auto filter = [](const char* AKey, const char* APatterns) {
            // Name filters separate patterns with spaces, so "*.jpg;*.jpeg" becomes "*.jpg
            // *.jpeg".
            QString patterns = QString::fromLatin1(APatterns);
            return FormatText(QStringLiteral("%s (%s)"),
                              {LocalizedText(QString::fromLatin1(AKey)), patterns.replace(QLatin1Char(';'), QLatin1Char(' '))});
        };
        const QStringList filters = {filter("INSERT_PICTURE_DIALOG_FILTER_ALL", "*.gif;*.jpg;*.jpeg;*.png"),
                                     filter("INSERT_PICTURE_DIALOG_FILTER_GIF", "*.gif"),
                                     filter("INSERT_PICTURE_DIALOG_FILTER_JPEG", "*.jpg;*.jpeg"),
                                     filter("INSERT_PICTURE_DIALOG_FILTER_PNG", "*.png")};
        QFileDialog dialog(AOwner, LocalizedText(QStringLiteral("INSERT_PICTURE_DIALOG_BOX_CAPTION")), AFolder);
        dialog.setNameFilters(filters);
        // The dialog starts on the filter that shows all insertable kinds.
        dialog.selectNameFilter(filters.first());
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };

    // activated fires only on a user's choice, not on the setCurrentIndex calls in UpdateFont.
    // Showing the caret's font therefore never applies a style.
    ConnectCommand(FFontStyle, &QComboBox::activated, this, &TFormattingToolbar::FontStyleBoxChosen);
    ConnectCommand(FFontSize, &QComboBox::activated, this, &TFormattingToolbar::FontSizeBoxChosen);

    if (FManager) {
        FManager->OnUpdateFont = [this](const TFontInfo& AFont) { UpdateFont(AFont); };
        FManager->OnUpdateAlign = [this](TRVAlignment AAlignment) { UpdateAlign(AAlignment); };
        FManager->OnUpdateList = [this](bool ANumbering, bool ABullets) { UpdateList(ANumbering, ABullets); };
        // Lets the manager read the chosen size index (0 Small, 1 Normal, 2 Large) when it applies
        // tccFontSize.
        FManager->OnGetFontItemIndex = [this](int& AItemIndex) { AItemIndex = FFontSize->currentIndex(); };
        FManager->OnTextFocused = [this](QObject*) {
            SetInactiveSelection(false);
            UpdateActions();
        };
    }
    if (TLocalizationStore* store = GlobalLocalizationStore()) {
        store->LocalizeComponent(FBar);
        store->LocalizeFrame(FBar);
    }
    UpdateActions();
    for (QAction* action : std::as_const(buttons))
        action ? FBar->addAction(action) : (void)FBar->addSeparator();
    // The hyperlink's tool button gets its own object name so it can be found by name.
    if (QWidget* button = FBar->widgetForAction(FHyperlink))
        button->setObjectName(QStringLiteral("tbInsertHyperLink"));
    // The commands follow the focus: leaving a text cell disables them.
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); });
}

// Every command made here is checkable. Its shortcut works window-wide only when one is given, and
// it joins FFormatActions so UpdateActions controls it.
QAction* TFormattingToolbar::AddCommand(const char* AName, const char* AText, int ATag, int AHelp,
                                        const QKeySequence& AKey, int AIcon) {
    // The constructor puts it on the bar.
    auto* action = new QAction(CommandIcon(AIcon), QString::fromLatin1(AText), FBar);
    action->setObjectName(QString::fromLatin1(AName));
    action->setData(ATag);
    action->setCheckable(true);
    action->setProperty("HelpContext", AHelp);
    if (!AKey.isEmpty()) {
        action->setShortcut(AKey);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    FFormatActions.append(action);
    return action;
}

QList<QAction*> TFormattingToolbar::HotKeyActions() const { return {FMonowidth, FFontStyleHotKey, FFontSizeHotKey}; }

// Looks first at FInsertPicture, then at this object's children, then at the bar's children. It
// returns null if none matches. UpdateFont, UpdateAlign, UpdateList and ParaStyleExecute use the
// result directly, so the names they pass must match the object names set in the constructor.
QAction* TFormattingToolbar::Action(const QString& AName) const {
    if (AName == FInsertPicture->objectName())
        return FInsertPicture;
    if (QAction* own = findChild<QAction*>(AName))
        return own;
    return FBar->findChild<QAction*>(AName);
}

bool TFormattingToolbar::RichTextMode() const {
    // All three must hold: a manager exists, it edits in rich text mode, and InDesignView, when
    // set, answers true.
    return FManager && FManager->EditInRichTextMode() && (!InDesignView || InDesignView());
}

void TFormattingToolbar::UpdateActions() {
    const bool on = RichTextMode();
    // Outside rich text, every command is disabled and every checkable one is unchecked, so no
    // stale state stays lit.
    for (QAction* action : FFormatActions) {
        action->setEnabled(on);
        if (!on && action->isCheckable())
            action->setChecked(false);
    }
    FHyperlink->setEnabled(on);
    FInsertPicture->setEnabled(on);
    FFontStyleLabel->setEnabled(on);
    FFontStyle->setEnabled(on);
    FFontSize->setEnabled(on);
    if (!on) {
        FFontStyle->setCurrentIndex(-1);
        FFontSize->setCurrentIndex(-1);
        if (FSelectionShown)
            SetInactiveSelection(false);
    } else if (FFontStyle->currentIndex() < 0 && FManager) {
        // Back in a text cell: show its caret's look again.
        FManager->UpdateFontElements();
        FManager->UpdateParaAlignElements();
        FManager->UpdateParaListElements();
    }
}

void TFormattingToolbar::UpdateFont(const TFontInfo& AFont) {
    // Only these two font names are recognized. Any other name leaves the style box and FMonowidth
    // as they were.
    if (AFont.FontName == QLatin1String("Arial")) {
        FFontStyle->setCurrentIndex(0);
        FMonowidth->setChecked(false);
    } else if (AFont.FontName == QLatin1String("Courier New")) {
        FFontStyle->setCurrentIndex(1);
        FMonowidth->setChecked(true);
    }
    // The style bits read 1 for bold, 2 for italic and 4 for underline. For example, Style 5
    // checks Bold and Underline and unchecks Italic.
    Action(QStringLiteral("acFormattingBold"))->setChecked(AFont.Style & 0x1);
    Action(QStringLiteral("acFormattingItalic"))->setChecked(AFont.Style & 0x2);
    Action(QStringLiteral("acFormattingUnderline"))->setChecked(AFont.Style & 0x4);
    // Pure blue text is what checks the hyperlink button.
    FHyperlink->setChecked(AFont.Color == QColor(0, 0, 255));
    Action(QStringLiteral("acFormattingSuperscript"))->setChecked(AFont.VShift == 30);
    Action(QStringLiteral("acFormattingSubscript"))->setChecked(AFont.VShift == -30);
    // Sizes 8, 10 and 12 select Small, Normal and Large. Any other size leaves the box as it was.
    if (AFont.Size == 8)
        FFontSize->setCurrentIndex(0);
    else if (AFont.Size == 10)
        FFontSize->setCurrentIndex(1);
    else if (AFont.Size == 12)
        FFontSize->setCurrentIndex(2);
}

void TFormattingToolbar::UpdateAlign(int AAlignment) {
    static const char* const kNames[] = {"acFormattingAlignLeft", "acFormattingAlignRight", "acFormattingAlignCenter",
                                         "acFormattingAlignJustify"};
    // 0 to 3 select the names in kNames order: left, right, center, justify. Other values change
    // nothing. The exclusive group unchecks the previous alignment.
    if (AAlignment >= 0 && AAlignment < 4)
        Action(QString::fromLatin1(kNames[AAlignment]))->setChecked(true);
}

void TFormattingToolbar::UpdateList(bool ANumbering, bool ABullets) {
    Action(QStringLiteral("acFormattingNumbering"))->setChecked(ANumbering);
    Action(QStringLiteral("acFormattingMarkedList"))->setChecked(ABullets);
}

void TFormattingToolbar::FontStyleExecute(QAction* AAction) {
    if (FManager)
        FManager->ApplyStyleConversion(AAction);
}

// The group's state after the click decides the alignment. Example: clicking Center checks it and
// gives rvaCenter. Clicking it again unchecks it, none is checked, and the result is rvaLeft. For
// indent clicks, the current alignment is passed along unchanged.
void TFormattingToolbar::ParaStyleExecute(QAction* AAction) {
    if (!FManager)
        return;
    TRVAlignment alignment = rvaLeft;
    if (Action(QStringLiteral("acFormattingAlignRight"))->isChecked())
        alignment = rvaRight;
    else if (Action(QStringLiteral("acFormattingAlignCenter"))->isChecked())
        alignment = rvaCenter;
    else if (Action(QStringLiteral("acFormattingAlignJustify"))->isChecked())
        alignment = rvaJustify;
    FManager->ApplyParaStyleConversion(AAction, alignment);
}

void TFormattingToolbar::ListStyleExecute(QAction* AAction) {
    // Passes the new checked state and the command's list kind, 0 or 1.
    if (FManager)
        FManager->ApplyListStyle(AAction->isChecked(), AAction->data().toInt());
}

void TFormattingToolbar::FontStyleBoxChosen(int AIndex) {
    if (!FManager || AIndex < 0)
        return;
    // A temporary action only carries the tag. Index 1 asks for Courier New, any other index for
    // Arial, and a negative index was already ignored.
    QAction command;
    command.setData(AIndex == 1 ? tccFontCourierNew : tccFontArial);
    FManager->ApplyStyleConversion(&command);
    BackToText();
}

void TFormattingToolbar::FontSizeBoxChosen(int AIndex) {
    if (!FManager || AIndex < 0)
        return;
    QAction command;
    // Only the tag is passed. The manager reads the chosen size through OnGetFontItemIndex.
    command.setData(tccFontSize);
    FManager->ApplyStyleConversion(&command);
    BackToText();
}

void TFormattingToolbar::BackToText() {
    // The author goes on typing where the text was: the choice made, the
    // cell takes the focus back (which gives the selection its own colours).
    TZELdit* editor = FManager ? FManager->EditorControl() : nullptr;
    // The focus goes back only while an edit is in progress and the editor can take the focus.
    if (editor && FManager->EditInProgress() && editor->isVisible() && editor->isEnabled())
        editor->setFocus(Qt::OtherFocusReason);
}

bool TFormattingToolbar::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // Escape leaves a box as a choice does, changing nothing: the list
    // closes and the keys go back to the text cell with its selection, so
    // that what the author types next neither picks an entry nor is lost.
    const bool escape =
        AEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Escape;
    // An Escape pressed in an open list is consumed here, so the box never sees it.
    for (QComboBox* box : {FFontStyle, FFontSize})
        if (escape && AWatched == box->view()) {
            box->hidePopup();
            BackToText();
            return true;
        }
    if (AWatched == FFontStyle || AWatched == FFontSize) {
        auto* box = static_cast<QComboBox*>(AWatched);
        if (AEvent->type() == QEvent::FocusIn && RichTextMode()) {
            // Clicked, the box begins its edit: the text's selection stays
            // in sight meanwhile.
            SetInactiveSelection(true);
        } else if (escape && !box->view()->isVisible()) {
            BackToText();
            return true;
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

// Used by the Shift+Ctrl+F and Shift+Ctrl+P hot keys. A disabled box, outside rich text, is
// ignored.
void TFormattingToolbar::EditBox(QComboBox* ABox) {
    if (!ABox->isEnabled())
        return;
    // The editor's selection stays visible while the box has the focus.
    SetInactiveSelection(true);
    ABox->setFocus(Qt::ShortcutFocusReason);
    ABox->showPopup();
}

// Only the editor's Inactive colours change. When true, they take the system's active highlight,
// so the selection looks the same while a box holds the focus. When false, they fall back to
// button and window-text colours. FSelectionShown records the state so UpdateActions can undo it.
void TFormattingToolbar::SetInactiveSelection(bool AHighlighted) {
    TZELdit* editor = FManager ? FManager->EditorControl() : nullptr;
    if (!editor)
        return;
    FSelectionShown = AHighlighted;
    QPalette palette = editor->palette();
    const QPalette system = QApplication::palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     AHighlighted ? system.color(QPalette::Active, QPalette::Highlight)
                                  : system.color(QPalette::Active, QPalette::Button));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     AHighlighted ? system.color(QPalette::Active, QPalette::HighlightedText)
                                  : system.color(QPalette::Active, QPalette::WindowText));
    editor->setPalette(palette);
}

void TFormattingToolbar::InsertPictureExecute() {
    if (!RichTextMode() || !ChoosePictureFile)
        return;
    // The dialog is modal, and the editor may be deleted while it is open. The QPointer becomes
    // null then, and the insert is dropped.
    QPointer<TZELdit> editor = FManager->EditorControl();
    // The pictures of an exam are usually kept together: the dialog starts
    // where the last one was, before that where the exam file is.
    QString folder = FPictureFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = InitialFolder ? InitialFolder() : QDir::homePath();
    const QString fileName = ChoosePictureFile(FBar->window(), folder);
    if (fileName.isEmpty() || !editor)
        return;
    // The folder is remembered even if the file is then refused, so the next dialog opens in the
    // same place.
    FPictureFolder = QFileInfo(fileName).absolutePath();
    try {
        InsertPictureFile(*editor, fileName);
    } catch (const EZELException& AError) {
        // A refused picture is reported in a message box, and the document is left unchanged.
        ShowError(FBar->window(), AError.Message());
    }
}

}  // namespace zel
