/*
 * Builds update-description XML. FileEntry renders one element with the bytes' size and MD5, and
 * Description places such elements inside the files folder of a single update element.
 */
#include "support/services/UpdateDescriptions.h"

#include "services/md5.h"

namespace zel::test {

QString MD5Hex(const QByteArray& AData) { return MD5DigestToHex(MD5OfBuffer(AData)); }

// The arguments are inserted into the markup as given; size and MD5 are computed from AData
// itself.
QString FileEntry(const QString& AName, const QString& AArchName, const QByteArray& AData, const QString& AElement) {
    return QStringLiteral("<%1 name=\"%2\" arch_name=\"%3\" size=\"%4\" md5=\"%5\"/>")
        .arg(AElement, AName, AArchName, QString::number(AData.size()), MD5Hex(AData));
}

// The text is encoded as UTF-8 to match the encoding declared in its first line.
QByteArray Description(const QString& AProduct, const QString& AVersion, const QString& AFiles) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<updates>\n"
                          "  <update productname=\"%1\" version=\"%2\">\n"
                          "    <folder name=\"files\">%3</folder>\n  </update>\n</updates>\n")
        .arg(AProduct, AVersion, AFiles)
        .toUtf8();
}

}  // namespace zel::test
