#pragma once

// What each format version of the exam file is: the facts that decide which
// parts a file carries, and the codec of its generation, the one object that
// reads, writes, skips and sizes the strings and blobs of that generation.
// Every choice between the plain, ZEL2, ZEL30 and ZEL40 forms is made here,
// once from the version; the readers and writers of the objects take a codec
// and do not look at version numbers themselves.

#include <QString>

#include "platform/Streams.h"

namespace zel {

enum class TZELGeneration {
    ZEL2,      // 11, 21, 22 and any version not listed below
    ZEL30,     // 31 to 34
    KeyXor40,  // 40, 42 to 45, 50 to 54
    Aes60,     // 60
    Aes,       // 61 to 63
};

constexpr int CurrentFileVersion = 63;

// ---- version facts ----

TZELGeneration GenerationOfVersion(int AVersion);
// 40, 42 to 45, 50 to 54, 60 to 63: items behind fixed-pair prefixes.
bool IsGeneration4Version(int AVersion);
// Versions whose in-memory question data use scrambled lengths (31 and up).
bool IsScrambledGroupVersion(int AVersion);
// 40 and 42 to 45: files of a generation this system no longer reads; they
// are refused with a warning, not an error.
bool IsPrevFileVersion(int AVersion);
// 11, 21, 22, 31 to 34, 50 to 54, 60 to 63.
bool IsReadableFileVersion(int AVersion);
// An int32 key version ahead of the key block (50 to 54, 60 to 63).
bool FileVersionHasKeyVersion(int AVersion);
// The key block and its RSA copy (every generation-4 version).
bool FileVersionHasKeyBlock(int AVersion);
// A lab list behind the sections (above 50).
bool FileVersionHasLabs(int AVersion);
// Exam titles in the exam records (every version but 11).
bool FileVersionHasExamTitles(int AVersion);
// Exams, and the sets of case-study exams, carry a size prefix (63).
bool FileVersionHasSizePrefix(int AVersion);
// Questions carry an order number, and the tree takes their stored order
// (54, 60 to 63).
bool FileVersionHasStoredOrder(int AVersion);
// A trailer of length, patch word and CRC-32 (every version but 11, whose
// trailer is the size alone).
bool FileVersionHasCrcTrailer(int AVersion);
// The scramble pair of a version's scrambled forms: 0 to 3 for 31 to 34, 4
// for the generation-4 versions, -1 for the others (no scrambled forms).
int ReadScrambleModeOfVersion(int AVersion);

// ---- codecs ----

// How one generation stores strings and blobs. Readers append to ADest and
// put it at position 0; writers store all of their source from its start and
// return the stored length; a stored length of 0 or below reads as empty;
// sizes are the bytes the writer stores.
class TZELCodec {
public:
    virtual ~TZELCodec() = default;

    virtual qint32 ReadBlob(TStream& ASource, TMemoryStream& ADest) const = 0;
    virtual QString ReadString(TStream& ASource) const = 0;
    virtual qint32 WriteBlob(TStream& ASource, TStream& ADest) const = 0;
    virtual qint32 WriteString(const QString& AText, TStream& ADest) const = 0;
    // Return the stored length.
    virtual qint32 SkipBlob(TStream& ASource) const = 0;
    virtual qint32 SkipString(TStream& ASource) const = 0;
    virtual qint64 BlobSize(const TStream& ASource) const = 0;
    virtual qint64 StringSize(const QString& AText) const = 0;
    // The fewest bytes a stored blob or string takes: its length prefix.
    virtual qint64 MinItemSize() const = 0;
    // Scrambled-length forms: the pair they mix with; -1 for the others.
    virtual int ScramblePair() const { return -1; }
    // Reads a blob's content into memory the caller holds, ARoom bytes of
    // it, as ReadBlob would read it. Returns the content's length, or -1
    // with the stream where it was when this form cannot do that or the
    // blob needs more room (up to its stored length): read it with ReadBlob
    // then.
    virtual qint64 ReadBlobInto(TStream& /*ASource*/, char* /*AOut*/, qint64 /*ARoom*/) const { return -1; }
    // Whether ReadBlobInto reads this form's blobs at all.
    virtual bool ReadsBlobsInto() const { return false; }
};

// In-memory question data: int32 lengths, plain contents; strings with the
// UTF-8 marker.
const TZELCodec& PlainCodec();
// In-memory question data of the scrambled versions: 5-byte lengths mixed
// with APair (0 to 4; 4 is the fixed pair of generation 4), plain contents.
const TZELCodec& ScrambledCodec(int APair);
// The same in the pair of the process-wide modes (the read mode to read, the
// write mode to write): data whose pair was never recorded.
const TZELCodec& ModeScrambledCodec();
// The form in-memory data of a version hold: plain for versions outside the
// scrambled group, the fixed pair for generation 4, else scrambled in
// AScramblePair (the modes when it is -1).
const TZELCodec& InMemoryCodec(int AFormatVersion, int AScramblePair);
// The same for data that are scrambled whatever the version says.
const TZELCodec& InMemoryScrambledCodec(int AFormatVersion, int AScramblePair);
// File items of generation 2: int32 lengths, contents through the position
// XOR.
const TZELCodec& ZEL2Codec();
// File items of generation 3: scrambled lengths, contents through the
// running-state cipher, both in the pair of the process-wide modes (the read
// mode to read, the write mode to write). The loader and the reader read a
// file with a TZELFileCodec instead, which names the file's pair.
const TZELCodec& ZEL30Codec();
// File items of generation 4 as AVersion stores them (key XOR below 60, AES
// at offset 0 at 60, AES with a stored offset above 60); every one writes the
// form of 61 to 63. These take the current key block.
const TZELCodec& ZEL40Codec(int AVersion);
// The file items of a version.
const TZELCodec& CodecOfVersion(int AVersion);

// The items of one exam file with that file's own scramble pair and key
// block, chosen from its version and the key block read from it: what the
// loader and the reader of a file decode with, so that no other file loaded,
// scanned or saved meanwhile, and no process-wide mode or current key block,
// changes how the file decodes. Writes go in the same pair and under the
// same key block (generation 4 writes the form of 61 to 63).
class TZELFileCodec final : public TZELCodec {
public:
    // ZEL2 items (a version without scrambled forms).
    TZELFileCodec() = default;
    TZELFileCodec(int AVersion, const QByteArray& AKeyBlock);

    int Version() const { return FVersion; }
    TZELGeneration Generation() const { return FGeneration; }
    const TMemoryStream& KeyBlock() const { return FKeyBlock; }

    qint32 ReadBlob(TStream& ASource, TMemoryStream& ADest) const override;
    QString ReadString(TStream& ASource) const override;
    qint32 WriteBlob(TStream& ASource, TStream& ADest) const override;
    qint32 WriteString(const QString& AText, TStream& ADest) const override;
    qint32 SkipBlob(TStream& ASource) const override;
    qint32 SkipString(TStream& ASource) const override { return SkipBlob(ASource); }
    // The AES items of 61 to 63 only.
    qint64 ReadBlobInto(TStream& ASource, char* AOut, qint64 ARoom) const override;
    bool ReadsBlobsInto() const override { return FGeneration == TZELGeneration::Aes; }
    qint64 BlobSize(const TStream& ASource) const override;
    qint64 StringSize(const QString& AText) const override;
    qint64 MinItemSize() const override;
    // The file's pair: 0 to 3 for 31 to 34, 4 for generation 4, -1 for ZEL2.
    int ScramblePair() const override { return FPair; }

    // In-memory question data read from this file: plain outside the
    // scrambled group, else scrambled in the file's pair.
    const TZELCodec& InMemory() const;

private:
    int FVersion = 0;
    TZELGeneration FGeneration = TZELGeneration::ZEL2;
    int FPair = -1;
    TMemoryStream FKeyBlock;
};

// Replaces ADest's content with a blob of ACodec and sets its position to 0.
void ReadCodecBlob(TStream& ASource, TMemoryStream& ADest, const TZELCodec& ACodec);

// ---- items of a version ----

QString ReadVersionString(TStream& ASource, int AVersion);
// Replaces ADest's content with the blob and sets its position to 0.
void ReadVersionBlob(TStream& ASource, TMemoryStream& ADest, int AVersion);
void SkipVersionString(TStream& ASource, int AVersion);
// Returns the stored length.
qint32 SkipVersionBlob(TStream& ASource, int AVersion);

}  // namespace zel
