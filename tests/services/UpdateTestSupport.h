#pragma once

// Pieces the update client's tests share: a key pair made at test time,
// signed descriptions, containers on the test server, and the program's
// English texts while a test runs.

#include "support/TestHttpServer.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace zel {
class TDesignerLocalizationStore;
}

namespace zel::test {

// An Ed25519 key pair generated for this run; nothing of it is stored.
class TTestSigningKey {
public:
    TTestSigningKey();
    ~TTestSigningKey();
    QByteArray PublicKeyPem() const;
    // Base64 text of the detached signature, as served.
    QByteArray Sign(const QByteArray& AData) const;

private:
    void* FKey = nullptr;  // EVP_PKEY*
};

// The designer's English texts as the global store while it lives.
class TEnglishTexts {
public:
    TEnglishTexts();
    ~TEnglishTexts();

private:
    std::unique_ptr<TDesignerLocalizationStore> FStore;
};

// Upper-case hexadecimal MD5 of bytes.
QString MD5Hex(const QByteArray& AData);

// A "file" element for the bytes: name, container name, size and MD5.
QString FileEntry(const QString& AName, const QString& AArchName, const QByteArray& AData,
                  const QString& AElement = QStringLiteral("file"));

// The description of one product; AFiles goes inside the "files" folder.
QByteArray Description(const QString& AProduct, const QString& AVersion, const QString& AFiles);

// Serves the description at "update/update.xml" with its signature.
void PublishDescription(TTestHttpServer& AServer, const TTestSigningKey& AKey, const QByteArray& ADescription);

}  // namespace zel::test
