#pragma once

// ZEL40Format items of exam files: 5-byte scrambled lengths with the fixed
// mixing pair, contents plain, XORed with the key block, or AES-256-CBC with
// key and IV taken from the key block. Also the 1024-byte key block itself
// and its RSA copy.
//
// Decryption is checked: bad padding, a ciphertext that is no whole number of
// blocks, or a key offset outside the key block raise EZELIncorrectFileFormat.

#include <QByteArray>
#include <QString>

#include <functional>

#include "platform/Streams.h"

namespace zel {

constexpr int KeyBlockSize = 1024;
constexpr int FillerBlockSize = 64;

// The key block of the file being loaded, scanned or saved.
TMemoryStream& CurrentKeyBlock();
// 64 random bytes drawn once per run, embedded in question headers.
TMemoryStream& FillerBlock();

// ---- sizes ----

// Bytes WriteAesBlob stores for ASource: padded length + 10.
qint64 GetAesBlobSize(const TStream& ASource);
qint64 GetAesStringSize(const QString& AText);

// ---- prefixes and plain items ----

qint32 ReadScrambledInt40(TStream& ASource);
qint32 WriteScrambledInt40(qint32 AValue, TStream& ADest);
// Returns the stored length.
qint32 SkipItem40(TStream& ASource);
// The flag byte of the next item; the stream stays where it was.
quint8 PeekItemFlag(TStream& ASource);

QString ReadScrambledString40(TStream& ASource);
qint32 WriteScrambledString40(const QString& AText, TStream& ADest);
// With L > 0 appends L bytes to ADest and sets its position to 0. Returns L.
qint32 ReadScrambledBlob40(TStream& ASource, TMemoryStream& ADest);
qint32 WriteScrambledBlob40(TStream& ASource, TStream& ADest);

// ---- encrypted items (readers append to ADest and set its position to 0) ----

qint32 ReadKeyXorBlob40(TStream& ASource, TMemoryStream& ADest);
QString ReadKeyXorString40(TStream& ASource);
qint32 ReadAesBlob60(TStream& ASource, TMemoryStream& ADest);
QString ReadAesString60(TStream& ASource);
qint32 ReadAesBlob(TStream& ASource, TMemoryStream& ADest);
QString ReadAesString(TStream& ASource);
// Writes all of ASource as an AES item under a random key offset; returns L.
qint32 WriteAesBlob(TStream& ASource, TStream& ADest);
qint32 WriteAesString(const QString& AText, TStream& ADest);

// The same items under a key block of the caller's, whatever the current
// one is: what a reader of one file uses while other files come and go.
qint32 ReadKeyXorBlob40(TStream& ASource, TMemoryStream& ADest, const TMemoryStream& AKeyBlock);
QString ReadKeyXorString40(TStream& ASource, const TMemoryStream& AKeyBlock);
qint32 ReadAesBlob60(TStream& ASource, TMemoryStream& ADest, const TMemoryStream& AKeyBlock);
QString ReadAesString60(TStream& ASource, const TMemoryStream& AKeyBlock);
qint32 ReadAesBlob(TStream& ASource, TMemoryStream& ADest, const TMemoryStream& AKeyBlock);
QString ReadAesString(TStream& ASource, const TMemoryStream& AKeyBlock);
qint32 WriteAesBlob(TStream& ASource, TStream& ADest, const TMemoryStream& AKeyBlock);
qint32 WriteAesString(const QString& AText, TStream& ADest, const TMemoryStream& AKeyBlock);

// The item WriteAesBlob writes for the bytes AWrite writes into the stream
// it gets (forward only), encrypted on their way into ADest without being
// held: AWrite runs twice, first to measure. A second run that writes
// another count raises EWriteError.
using TAesContentWriter = std::function<void(TStream& AOut)>;
qint32 WriteAesBlobOf(const TAesContentWriter& AWrite, TStream& ADest, const TMemoryStream& AKeyBlock);
qint32 WriteAesBlobOf(const TAesContentWriter& AWrite, TStream& ADest);

// Reads the item ReadAesBlob reads, decrypting its content into AOut, which
// has room for ARoom bytes (an item may use its whole ciphertext's length
// before the padding comes off). Returns the content's length, 0 for an
// empty item. Returns -1, the stream where it was, for an item whose
// ciphertext needs more room than that or than the short-item path takes:
// ReadAesBlob reads those. A damaged item raises as there.
qint64 ReadAesBlobInto(TStream& ASource, char* AOut, qint64 ARoom, const TMemoryStream& AKeyBlock);

// Decrypts ACount ciphertext bytes of ASource into ADest with key and IV at
// offset 0 of AKeyBlock.
void DecryptExamItem(TStream& ASource, TStream& ADest, const TMemoryStream& AKeyBlock, qint64 ACount);
// The same after reading the int32 key offset; ACount excludes the offset.
void DecryptExamItemAt(TStream& ASource, TStream& ADest, const TMemoryStream& AKeyBlock, qint64 ACount);
// Copies ACount bytes, byte k XORed with key byte k mod key size.
void XorWithKeyStream(TStream& ADest, TStream& ASource, const TMemoryStream& AKeyBlock, qint64 ACount);

// ---- key block ----

// 1024 bytes from the cryptographic generator. Raises when the generator
// fails: a file must never be saved under a guessable key.
void MakeKeyBlock(TMemoryStream& AKeyBlock);
// The key block encrypted with the public key of the certificate resource
// "EXAM_PUBLIC_KEY" (245-byte pieces, PKCS#1 v1.5, 256 bytes each). ADest
// receives it at position 0.
void EncryptKeyBlock(const TMemoryStream& AKeyBlock, TMemoryStream& ADest);
// Dest becomes a copy of Source; both end at position 0.
void AssignMemoryStream(TMemoryStream& ADest, TMemoryStream& ASource);
void CopyMemoryStream(TMemoryStream& ASource, TMemoryStream& ADest);

}  // namespace zel
