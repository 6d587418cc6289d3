#pragma once

// What pictures an import may take in. One picture is told by its header,
// before anything of it is decoded: past the single-picture limit it is left
// out. Every picture the document will hold (each placed copy, each drawn
// table and formula, each picture decoded only to be drawn into another)
// counts against one bound per import: past it the import is refused before
// the work, so a small source can never make a long or huge import.

#include <QByteArray>
#include <QSize>
#include <QString>

class QImageReader;

namespace zel {

// Most pixels one picture may have: what a picture decodes to in 128 MiB at
// four bytes a pixel.
constexpr qint64 kMaxImportPicturePixels = 32LL * 1024 * 1024;
// Most pixels the pictures of one import may have together: what an
// ordinary desktop decodes, converts and stores in a few seconds.
constexpr qint64 kMaxImportTotalPixels = 100LL * 1000 * 1000;

// The size a picture's header tells; invalid when it tells none.
QSize PictureHeaderSize(const QString& APath);
QSize PictureHeaderSize(const QByteArray& AData);
// Pixels of a size; 0 for an invalid one.
qint64 PicturePixels(QSize ASize);
// Above the single-picture limit.
bool PictureTooLarge(QSize ASize);
// Lets AReader decode any picture within the single-picture limit, however
// deep its pixels are (a 16-bit picture takes eight bytes a pixel).
void AllowImportPictureSize(QImageReader& AReader);

class TPictureBudget {
public:
    void Reset() { FLeft = kMaxImportTotalPixels; }
    // Counts APixels; raises EZELImportError past the bound, and keeps
    // raising for every later count.
    void Spend(qint64 APixels);
    void Spend(QSize ASize) { Spend(PicturePixels(ASize)); }
    bool Exhausted() const { return FLeft < 0; }

private:
    qint64 FLeft = kMaxImportTotalPixels;
};

}  // namespace zel
