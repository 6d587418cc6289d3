#pragma once

// Update descriptions as the update server serves them, for the tests and
// the fuzz seed tool.

#include <QByteArray>
#include <QString>

namespace zel::test {

// Upper-case hexadecimal MD5 of bytes.
QString MD5Hex(const QByteArray& AData);

// A "file" element for the bytes: name, container name, size and MD5.
QString FileEntry(const QString& AName, const QString& AArchName, const QByteArray& AData,
                  const QString& AElement = QStringLiteral("file"));

// The description of one product; AFiles goes inside the "files" folder.
QByteArray Description(const QString& AProduct, const QString& AVersion, const QString& AFiles);

}  // namespace zel::test
