/*
 * Builds the bytes of the test archives and pictures. OdtContent wraps a body in a content.xml
 * with fixed namespaces and automatic styles. TOdtFixture::Write zips its entries through the
 * loaded libzip. The PNG helpers make pictures that are real, claimed by their header only,
 * written uncompressed, or of noise. ZipClaimingSize lays out a zip by hand, field by field, so
 * that its headers can state a size that a real packer would not write. No state is shared between
 * calls, and NoisePng seeds its generator, so the same minimum always gives the same bytes.
 */
#include "OdtFixture.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>

#include "model/CRC32Fast.h"
#include "platform/ZipLibrary.h"

namespace zel::test {

// The body goes in as it is, without escaping, so it must be XML that uses only the prefixes
// declared here: office, style, text, table, draw, fo and xlink.
QByteArray OdtContent(const QString& ABody) {
    return (QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
                "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\">"
                "<office:automatic-styles>"
                "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
                "<style:style style:name=\"T2\" style:family=\"text\"><style:text-properties fo:font-style=\"italic\"/></style:style>"
                "<style:style style:name=\"T3\" style:family=\"text\"><style:text-properties style:text-underline-style=\"solid\"/></style:style>"
                "<style:style style:name=\"T4\" style:family=\"text\"><style:text-properties style:font-name=\"Courier New\"/></style:style>"
                "<style:style style:name=\"T5\" style:family=\"text\"><style:text-properties style:text-position=\"super 58%\"/></style:style>"
                "<text:list-style style:name=\"L1\"><text:list-level-style-bullet text:level=\"1\"/></text:list-style>"
                "<text:list-style style:name=\"L2\"><text:list-level-style-number text:level=\"1\"/></text:list-style>"
                "</office:automatic-styles><office:body><office:text>") +
            ABody + QStringLiteral("</office:text></office:body></office:document-content>"))
        .toUtf8();
}

// Entries go into the archive in the map's key order. The first failure returns false: libzip not
// loaded, the archive not opened, or an entry not added. In the last case the archive is discarded
// without being written.
bool TOdtFixture::Write(const QString& APath) const {
    const TZipLibrary& zip = ZipLibrary();
    if (!zip.Loaded)
        return false;
    int error = 0;
    // ZIP_CREATE with ZIP_TRUNCATE creates the file, or empties one that is already there.
    zip_t* archive = zip.Open(QFile::encodeName(APath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, bytes] : Entries) {
        // libzip reads the buffer when the archive closes; it keeps a copy.
        void* copy = malloc(static_cast<size_t>(bytes.size()) + 1);
        memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
        // The final 1 hands the buffer to libzip, which frees it together with its source.
        zip_source_t* source = zip.SourceBuffer(archive, copy, zip_uint64_t(bytes.size()), 1);
        const zip_int64_t index = zip.FileAdd(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source that was not added still belongs to the caller, so it is freed here before
            // the archive is dropped.
            zip.SourceFree(source);
            zip.Discard(archive);
            return false;
        }
        // Large pictures of noise are stored; XML and pictures of alike
        // pixels shrink.
        const bool store = bytes.size() > 100000 && !name.endsWith(QStringLiteral(".xml")) &&
                           qCompress(bytes, 1).size() > bytes.size() / 2;
        // A large noise picture still deflates to more than half its size at level 1, so it is
        // stored. A StoredPng of alike pixels deflates well, which keeps the archive small.
        zip.SetFileCompression(archive, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // libzip reads the buffers and writes the file only at this point; a result of 0 means the
    // archive was written.
    return zip.Close(archive) == 0;
}

QByteArray PngBytes(const QImage& AImage) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    AImage.save(&buffer, "PNG");
    return bytes;
}

// Each chunk follows the PNG layout: a big-endian length, the type, the data, and a CRC over the
// type and the data together.
QByteArray PngHeaderOnly(quint32 AWidth, quint32 AHeight) {
    auto chunk = [](const QByteArray& AType, const QByteArray& AData) {
        QByteArray out;
        const quint32 length = AData.size();
        out.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
        const QByteArray body = AType + AData;
        out += body;
        // Starting from all ones and inverting at the end gives the standard CRC-32 that PNG uses.
        const quint32 crc = ~CRC32Update(0xFFFFFFFFu, body.constData(), body.size());
        out.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
        return out;
    };
    QByteArray ihdr;
    for (quint32 v : {AWidth, AHeight})
        ihdr.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    // Bit depth 8 and colour type 2, then zero for compression, filter and interlace.
    ihdr.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    // qCompress puts a four-byte length before its zlib stream, and mid(4) keeps only the stream.
    // Sixteen zero bytes are far fewer than the claimed size needs, so only a reader of the header
    // learns a size.
    QByteArray idat = qCompress(QByteArray(16, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", {});
}

QByteArray StoredPng(const QImage& AImage) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    AImage.save(&buffer, "PNG", 100);
    return bytes;
}

QByteArray NoisePng(qint64 AMinBytes) {
    int side = 400;
    // The seed is fixed, so a given minimum always ends at the same side and the same bytes. Each
    // pass the side grows by 200 pixels until the PNG is long enough.
    for (;;) {
        QImage image(side, side, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < side; ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < side; ++x)
                line[x] = random.generate() | 0xFF000000u;
        }
        const QByteArray bytes = PngBytes(image);
        if (bytes.size() >= AMinBytes)
            return bytes;
        side += 200;
    }
}

namespace {
// Little-endian, which is the byte order of zip headers.
void Put16(QByteArray& AOut, quint16 AValue) { AOut.append(char(AValue & 0xFF)).append(char(AValue >> 8)); }
void Put32(QByteArray& AOut, quint32 AValue) {
    Put16(AOut, quint16(AValue & 0xFFFF));
    Put16(AOut, quint16(AValue >> 16));
}
}  // namespace

QByteArray ZipClaimingSize(const QString& AName, quint32 AClaimedSize) {
    const QByteArray name = AName.toUtf8();
    // qCompress adds a four-byte length and a two-byte zlib header, and mid(6) drops both. What
    // remains is the deflate data with zlib's trailing checksum.
    const QByteArray data = qCompress(QByteArray(1000, 'a')).mid(6);  // a raw deflate stream, give or take
    QByteArray out;
    // The local header: signature, version 20, no flags, method 8 (deflate), zero time and date, a
    // zero CRC, the packed size and the claimed size, then the name's length and no extra field.
    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, 8);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, quint32(data.size()));
    Put32(out, AClaimedSize);
    Put16(out, quint16(name.size()));
    Put16(out, 0);
    out += name;
    out += data;
    // The offset where the central directory starts; the end record below points at it.
    const quint32 central = quint32(out.size());
    // The central entry repeats the local fields, including the claimed size. It adds zero comment
    // length, disk and attributes, and the local header's offset 0.
    Put32(out, 0x02014b50);
    Put16(out, 20);
    Put16(out, 20);
    Put16(out, 0);
    Put16(out, 8);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, quint32(data.size()));
    Put32(out, AClaimedSize);
    Put16(out, quint16(name.size()));
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    out += name;
    const quint32 centralSize = quint32(out.size()) - central;
    // The end record: disk numbers 0, one entry on this disk and one in all, then the directory's
    // size and offset, and no comment.
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, centralSize);
    Put32(out, central);
    Put16(out, 0);
    return out;
}

}  // namespace zel::test
