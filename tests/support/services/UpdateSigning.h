#pragma once

// A signing key made at test time and descriptions served with their
// signatures: what the update checks of both programs verify.

#include "support/TestHttpServer.h"

#include <QByteArray>

namespace zel::test {

// An Ed25519 key pair generated for this run; nothing of it is stored.
class TTestSigningKey {
public:
    TTestSigningKey();
    ~TTestSigningKey();
    TTestSigningKey(const TTestSigningKey&) = delete;
    TTestSigningKey& operator=(const TTestSigningKey&) = delete;
    QByteArray PublicKeyPem() const;
    // Base64 text of the detached signature, as served.
    QByteArray Sign(const QByteArray& AData) const;

private:
    void* FKey = nullptr;  // EVP_PKEY*
};

// Serves the description at "update/update.xml" with its signature.
void PublishDescription(TTestHttpServer& AServer, const TTestSigningKey& AKey, const QByteArray& ADescription);

}  // namespace zel::test
