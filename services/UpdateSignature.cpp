/*
 * Wraps OpenSSL's one-shot Ed25519 verification: the PEM key is read from a memory BIO, checked to
 * be Ed25519, and used with EVP_DigestVerify over the raw description bytes. Each OpenSSL object
 * is held by a unique_ptr with its matching free deleter, so every early return releases whatever
 * was made.
 */
#include "services/UpdateSignature.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace zel {

namespace {

// Deleters for std::unique_ptr; each calls the OpenSSL free function of its type.
struct TBioFree {
    void operator()(BIO* ABio) const { BIO_free(ABio); }
};
struct TKeyFree {
    void operator()(EVP_PKEY* AKey) const { EVP_PKEY_free(AKey); }
};
struct TContextFree {
    void operator()(EVP_MD_CTX* AContext) const { EVP_MD_CTX_free(AContext); }
};

}  // namespace

QByteArray BuiltInUpdatePublicKey() {
    QFile file(QStringLiteral(":/UPDATE_PUBLIC_KEY"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray DecodeSignatureText(const QByteArray& AText) {
    QByteArray text = AText;
    // Whitespace is stripped first because AbortOnBase64DecodingErrors fails on any character
    // outside the Base64 alphabet.
    text.replace(' ', "").replace('\r', "").replace('\n', "").replace('\t', "");
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    return result ? *result : QByteArray();
}

bool VerifyUpdateSignature(const QByteArray& AData, const QByteArray& ASignature, const QByteArray& APublicKeyPem) {
    if (ASignature.isEmpty() || APublicKeyPem.isEmpty())
        return false;
    std::unique_ptr<BIO, TBioFree> bio(BIO_new_mem_buf(APublicKeyPem.constData(), int(APublicKeyPem.size())));
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, TKeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return false;
    std::unique_ptr<EVP_MD_CTX, TContextFree> context(EVP_MD_CTX_new());
    // No digest is named: Ed25519 hashes internally and works only with the one-shot
    // EVP_DigestVerify, not with update calls.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only a result of 1 counts; 0 for a wrong signature and a negative error value both give
    // false.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(ASignature.constData()),
                            size_t(ASignature.size()), reinterpret_cast<const unsigned char*>(AData.constData()),
                            size_t(AData.size())) == 1;
}

}  // namespace zel
