#pragma once

// The update description is trusted only with a detached signature made by
// the maker's private key: Ed25519 over the exact bytes of the description,
// published next to it as Base64 text ("update.xml.sig"). The programs carry
// the public half in their resources; no private key is part of them.

#include <QByteArray>

namespace zel {

// The public key built into the programs (PEM).
QByteArray BuiltInUpdatePublicKey();

// The signature bytes of a signature file's Base64 text (blanks and line
// breaks allowed); empty when the text is no Base64.
QByteArray DecodeSignatureText(const QByteArray& AText);

// True only when ASignature is a valid Ed25519 signature of AData by the
// PEM public key; a key that cannot be read, or is not Ed25519, verifies
// nothing.
bool VerifyUpdateSignature(const QByteArray& AData, const QByteArray& ASignature, const QByteArray& APublicKeyPem);

}  // namespace zel
