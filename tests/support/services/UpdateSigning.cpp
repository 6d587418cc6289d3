/*
 * Generates an Ed25519 key for each TTestSigningKey, exports its public half as PEM, and signs
 * bytes with it. PublishDescription puts a description and its signature on the test server as
 * update.xml and update.xml.sig.
 */
#include "support/services/UpdateSigning.h"

#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace zel::test {

// If the context cannot be created or keygen init fails, FKey is left null.
TTestSigningKey::TTestSigningKey() {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY* key = nullptr;
    if (context && EVP_PKEY_keygen_init(context) == 1)
        EVP_PKEY_keygen(context, &key);
    EVP_PKEY_CTX_free(context);
    FKey = key;
}

TTestSigningKey::~TTestSigningKey() { EVP_PKEY_free(static_cast<EVP_PKEY*>(FKey)); }

QByteArray TTestSigningKey::PublicKeyPem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, static_cast<EVP_PKEY*>(FKey));
    char* data = nullptr;
    // BIO_get_mem_data points into the BIO's own buffer, so the bytes are copied into the
    // QByteArray before BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

// Ed25519 signs the whole message in one EVP_DigestSign call with no digest named. The 64-byte
// buffer is resized to the length OpenSSL reports, then returned as base64 with a trailing
// newline.
QByteArray TTestSigningKey::Sign(const QByteArray& AData) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t size = size_t(signature.size());
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(FKey));
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(AData.constData()), size_t(AData.size()));
    EVP_MD_CTX_free(context);
    signature.resize(qsizetype(size));
    return signature.toBase64() + "\n";
}

void PublishDescription(TTestHttpServer& AServer, const TTestSigningKey& AKey, const QByteArray& ADescription) {
    AServer.PutFile(QStringLiteral("update/update.xml"), ADescription);
    AServer.PutFile(QStringLiteral("update/update.xml.sig"), AKey.Sign(ADescription));
}

}  // namespace zel::test
