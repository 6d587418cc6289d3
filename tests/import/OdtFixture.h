#pragma once

// OpenDocument texts written by the tests: a content.xml around a body, and
// any other entries, zipped with libzip.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <map>

namespace zel::test {

// A content.xml whose body is ABody, with a few automatic styles: T1 bold,
// T2 italic, T3 underline, T4 Courier New, T5 superscript, L1 a bulleted
// list, L2 a numbered list.
QByteArray OdtContent(const QString& ABody);

struct TOdtFixture {
    std::map<QString, QByteArray> Entries;
    // Writes the archive; false when libzip refused.
    bool Write(const QString& APath) const;
};

QByteArray PngBytes(const QImage& AImage);
// A PNG whose header claims the size; its pixels are a few bytes only.
QByteArray PngHeaderOnly(quint32 AWidth, quint32 AHeight);
// A PNG written without compression: as large as its pixels, yet small in
// an archive when they are alike.
QByteArray StoredPng(const QImage& AImage);
// A PNG of noise, at least AMinBytes long (noise does not compress).
QByteArray NoisePng(qint64 AMinBytes);
// A zip whose only entry is stored deflated in a few bytes but claims
// AClaimedSize bytes unpacked.
QByteArray ZipClaimingSize(const QString& AName, quint32 AClaimedSize);

}  // namespace zel::test
