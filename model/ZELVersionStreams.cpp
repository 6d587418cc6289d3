/*
 * Maps each file version number to its generation and to the facts of which parts its files carry,
 * then hands out codecs. There are shared static objects for the plain, scrambled, ZEL2, ZEL30 and
 * generation-4 forms, and TZELFileCodec, which binds one file's version, scramble pair and key
 * block. Most fixed forms are TRoutineCodec objects that forward each call to a constant table of
 * free functions; the scrambled in-memory forms are TScrambledCodec objects bound to a pair.
 * CodecOfVersion and TZELFileCodec switch on the generation that GenerationOfVersion gives, and
 * the static codecs live for the whole process, so callers may keep their references.
 */
#include "model/ZELVersionStreams.h"

#include "model/ExamEncryption.h"
#include "model/ZELStream.h"

namespace zel {

// ---- version facts ----

TZELGeneration GenerationOfVersion(int AVersion) {
    // Any version not matched here, such as 41, 46 to 49, 55 to 59 or 64 and up, falls to ZEL2 at
    // the end, so an unknown number gets the oldest form rather than a refusal; whether a number
    // is read at all is the separate test IsReadableFileVersion.
    if (AVersion >= 31 && AVersion <= 34)
        return TZELGeneration::ZEL30;
    if (AVersion == 40 || (AVersion >= 42 && AVersion <= 45) || (AVersion >= 50 && AVersion <= 54))
        return TZELGeneration::KeyXor40;
    if (AVersion == 60)
        return TZELGeneration::Aes60;
    if (AVersion >= 61 && AVersion <= 63)
        return TZELGeneration::Aes;
    return TZELGeneration::ZEL2;
}

bool IsGeneration4Version(int AVersion) {
    const TZELGeneration generation = GenerationOfVersion(AVersion);
    // Counts KeyXor40, Aes60 and Aes, so 40 and 42 to 45 are generation 4 here even though
    // IsReadableFileVersion rejects them.
    return generation != TZELGeneration::ZEL2 && generation != TZELGeneration::ZEL30;
}

// True for every generation from ZEL30 on, so for 31 to 34 as well as all generation-4 versions.
bool IsScrambledGroupVersion(int AVersion) { return GenerationOfVersion(AVersion) != TZELGeneration::ZEL2; }

bool IsPrevFileVersion(int AVersion) { return AVersion == 40 || (AVersion >= 42 && AVersion <= 45); }

bool IsReadableFileVersion(int AVersion) {
    // Leaves out 40 and 42 to 45 (IsPrevFileVersion) and any number outside the listed ranges,
    // even though GenerationOfVersion still gives those a generation.
    return AVersion == 11 || AVersion == 21 || AVersion == 22 || (AVersion >= 31 && AVersion <= 34) ||
           (AVersion >= 50 && AVersion <= 54) || (AVersion >= 60 && AVersion <= 63);
}

bool FileVersionHasKeyVersion(int AVersion) {
    return (AVersion >= 50 && AVersion <= 54) || (AVersion >= 60 && AVersion <= 63);
}

// Every generation-4 version: the older key-XOR ones through IsPrevFileVersion, plus those
// carrying a key version.
bool FileVersionHasKeyBlock(int AVersion) { return IsPrevFileVersion(AVersion) || FileVersionHasKeyVersion(AVersion); }

// A plain comparison: 51 to 54 and 60 to 63 among the readable versions, but also any higher
// number.
bool FileVersionHasLabs(int AVersion) { return AVersion > 50; }

bool FileVersionHasExamTitles(int AVersion) { return AVersion != 11; }

bool FileVersionHasSizePrefix(int AVersion) { return AVersion >= 63; }

// 54 passes the generation check, while 55 to 59 fail it because they are ZEL2, so the result is
// 54 and 60 to 63.
bool FileVersionHasStoredOrder(int AVersion) { return AVersion >= 54 && IsGeneration4Version(AVersion); }

bool FileVersionHasCrcTrailer(int AVersion) { return AVersion != 11; }

int ReadScrambleModeOfVersion(int AVersion) {
    // Example: 33 gives 2, 50 gives 4 (kFixedPair below), 22 gives -1.
    if (GenerationOfVersion(AVersion) == TZELGeneration::ZEL30)
        return AVersion - 31;
    if (IsGeneration4Version(AVersion))
        return 4;
    return -1;
}

// ---- codecs ----

namespace {

// Index of the fixed generation-4 pair, one past the pairs 0 to 3 of versions 31 to 34;
// ScrambledCodec also falls back to it for any pair out of range.
constexpr int kFixedPair = 4;

// The routines of one form.
struct TCodecRoutines {
    // One entry per TZELCodec operation; a single Skip serves both SkipBlob and SkipString, and
    // MinItemSize is the length-prefix size, 4 for int32 lengths and 5 for scrambled ones.
    qint32 (*ReadBlob)(TStream& ASource, TMemoryStream& ADest);
    QString (*ReadString)(TStream& ASource);
    qint32 (*WriteBlob)(TStream& ASource, TStream& ADest);
    qint32 (*WriteString)(const QString& AText, TStream& ADest);
    qint32 (*Skip)(TStream& ASource);
    qint64 (*BlobSize)(const TStream& ASource);
    qint64 (*StringSize)(const QString& AText);
    qint64 MinItemSize;
};

class TRoutineCodec final : public TZELCodec {
public:
    // Keeps only a reference to the table, so the table must outlive the codec; every table below
    // is a namespace-scope constant. ScramblePair and ReadBlobInto keep their base defaults.
    explicit constexpr TRoutineCodec(const TCodecRoutines& ARoutines) : FRoutines(ARoutines) {}

    qint32 ReadBlob(TStream& ASource, TMemoryStream& ADest) const override {
        return FRoutines.ReadBlob(ASource, ADest);
    }
    QString ReadString(TStream& ASource) const override { return FRoutines.ReadString(ASource); }
    qint32 WriteBlob(TStream& ASource, TStream& ADest) const override { return FRoutines.WriteBlob(ASource, ADest); }
    qint32 WriteString(const QString& AText, TStream& ADest) const override {
        return FRoutines.WriteString(AText, ADest);
    }
    qint32 SkipBlob(TStream& ASource) const override { return FRoutines.Skip(ASource); }
    qint32 SkipString(TStream& ASource) const override { return FRoutines.Skip(ASource); }
    qint64 BlobSize(const TStream& ASource) const override { return FRoutines.BlobSize(ASource); }
    qint64 StringSize(const QString& AText) const override { return FRoutines.StringSize(AText); }
    qint64 MinItemSize() const override { return FRoutines.MinItemSize; }

private:
    const TCodecRoutines& FRoutines;
};

// Scrambled lengths in a pair of its own, plain contents.
class TScrambledCodec final : public TZELCodec {
public:
    // The pair drives reads, writes and skips; the two size queries do not depend on it, and
    // ScramblePair reports it.
    explicit constexpr TScrambledCodec(int APair) : FPair(APair) {}

    qint32 ReadBlob(TStream& ASource, TMemoryStream& ADest) const override {
        return scramble::ReadBlob(FPair, ASource, ADest);
    }
    QString ReadString(TStream& ASource) const override { return scramble::ReadString(FPair, ASource); }
    qint32 WriteBlob(TStream& ASource, TStream& ADest) const override {
        return scramble::WriteBlob(FPair, ASource, ADest);
    }
    qint32 WriteString(const QString& AText, TStream& ADest) const override {
        return scramble::WriteString(FPair, AText, ADest);
    }
    qint32 SkipBlob(TStream& ASource) const override { return scramble::SkipItem(FPair, ASource); }
    qint32 SkipString(TStream& ASource) const override { return scramble::SkipItem(FPair, ASource); }
    qint64 BlobSize(const TStream& ASource) const override { return GetScrambledBlobSize(ASource); }
    qint64 StringSize(const QString& AText) const override { return GetScrambledStringSize(AText); }
    qint64 MinItemSize() const override { return 5; }
    int ScramblePair() const override { return FPair; }

private:
    int FPair;
};

// Appends the ACount bytes behind an int32 length, through the position XOR
// or not.
template <bool AXor>
qint32 ReadInt32LengthBlob(TStream& ASource, TMemoryStream& ADest) {
    // A length of 0 or below reads nothing, leaves ADest and its position as they were, and is
    // returned as is, so callers needing position 0 set it themselves, as ReadCodecBlob does.
    const qint32 n = ReadStreamInteger(ASource);
    if (n > 0) {
        // The length is checked against the source through scramble::CheckAvailable before ADest
        // is touched.
        scramble::CheckAvailable(ASource, n);
        // Seeking to the end makes the read append to whatever ADest already holds.
        ADest.Seek(0, TSeekOrigin::soEnd);
        if constexpr (AXor)
            XorCopyStream(ADest, ASource, n);
        else
            ADest.CopyFrom(ASource, n);
        ADest.SetPosition(0);
    }
    return n;
}

// The empty string is stored as its int32 length alone.
qint64 Int32LengthStringSize(const QString& AText) { return AText.isEmpty() ? 4 : GetStreamStringSize(AText); }

// Fields follow TCodecRoutines: read blob, read string, write blob, write string, skip, blob size,
// string size, minimum item size. kPlain and kZEL2 share the skip and sizes and differ only in
// whether contents pass through the position XOR.
constexpr TCodecRoutines kPlain = {
    &ReadInt32LengthBlob<false>, &ReadStreamString, &WriteStreamBlob,       &WriteStreamString,
    &SkipStreamBlob,             &GetStreamBlobSize, &Int32LengthStringSize, 4};
constexpr TCodecRoutines kZEL2 = {
    &ReadInt32LengthBlob<true>, &ReadStreamStringXor, &WriteStreamBlobXor,    &WriteStreamStringXor,
    &SkipStreamBlob,            &GetStreamBlobSize,   &Int32LengthStringSize, 4};
// Scrambled lengths in the pair of the process-wide modes: plain contents
// (in-memory data whose pair was never recorded), or contents through the
// running-state cipher (generation 3).
constexpr TCodecRoutines kModeScrambled = {
    &ReadScrambledBlob, &ReadScrambledString,  &WriteScrambledBlob,     &WriteScrambledString,
    &SkipScrambledItem, &GetScrambledBlobSize, &GetScrambledStringSize, 5};
// Same skip and sizes as kModeScrambled, but the contents go through the cipher routines.
constexpr TCodecRoutines kZEL30 = {
    &ReadCipherBlob,    &ReadCipherString,     &WriteCipherBlob,        &WriteCipherString,
    &SkipScrambledItem, &GetScrambledBlobSize, &GetScrambledStringSize, 5};
// Generation 4 writes the AES form of 61 to 63 whatever form it reads.
constexpr TCodecRoutines kKeyXor40 = {
    &ReadKeyXorBlob40, &ReadKeyXorString40, &WriteAesBlob, &WriteAesString, &SkipItem40, &GetAesBlobSize,
    &GetAesStringSize, 5};
// Differs from kKeyXor40 only in its two readers; the writers, skip and sizes are the AES ones it
// shares with kAes.
constexpr TCodecRoutines kAes60 = {
    &ReadAesBlob60, &ReadAesString60, &WriteAesBlob, &WriteAesString, &SkipItem40, &GetAesBlobSize,
    &GetAesStringSize, 5};
constexpr TCodecRoutines kAes = {
    &ReadAesBlob, &ReadAesString, &WriteAesBlob, &WriteAesString, &SkipItem40, &GetAesBlobSize,
    &GetAesStringSize, 5};

}  // namespace

const TZELCodec& PlainCodec() {
    static const TRoutineCodec codec(kPlain);
    return codec;
}

const TZELCodec& ScrambledCodec(int APair) {
    static const TScrambledCodec codecs[] = {TScrambledCodec(0), TScrambledCodec(1), TScrambledCodec(2),
                                             TScrambledCodec(3), TScrambledCodec(kFixedPair)};
    // Pairs 0 to 3 pick their own codec; 4, -1 or any other value picks the fixed-pair codec, so
    // ScrambledCodec(-1) is the same object as ScrambledCodec(4).
    return codecs[(APair >= 0 && APair < kFixedPair) ? APair : kFixedPair];
}

const TZELCodec& ModeScrambledCodec() {
    static const TRoutineCodec codec(kModeScrambled);
    return codec;
}

const TZELCodec& InMemoryScrambledCodec(int AFormatVersion, int AScramblePair) {
    // Generation 4 always uses the fixed pair, whatever AScramblePair holds; otherwise -1 means
    // the pair was never recorded and the process-wide modes decide.
    if (IsGeneration4Version(AFormatVersion))
        return ScrambledCodec(kFixedPair);
    return AScramblePair >= 0 ? ScrambledCodec(AScramblePair) : ModeScrambledCodec();
}

const TZELCodec& InMemoryCodec(int AFormatVersion, int AScramblePair) {
    // ZEL2-generation versions, unknown numbers included, hold plain in-memory data and ignore
    // AScramblePair.
    return IsScrambledGroupVersion(AFormatVersion) ? InMemoryScrambledCodec(AFormatVersion, AScramblePair)
                                                   : PlainCodec();
}

const TZELCodec& ZEL2Codec() {
    static const TRoutineCodec codec(kZEL2);
    return codec;
}

const TZELCodec& ZEL30Codec() {
    static const TRoutineCodec codec(kZEL30);
    return codec;
}

const TZELCodec& ZEL40Codec(int AVersion) {
    // Any version asked for the generation-4 form that is not one of its
    // older ones reads as the key-XOR form, as the first readers of that
    // generation did.
    static const TRoutineCodec keyXor(kKeyXor40);
    static const TRoutineCodec aes60(kAes60);
    static const TRoutineCodec aes(kAes);
    // Example: 63 gives aes, 60 gives aes60, and 50 or even 11 gives keyXor; CodecOfVersion calls
    // this only for generation-4 versions.
    if (AVersion > 60)
        return aes;
    return AVersion == 60 ? static_cast<const TZELCodec&>(aes60) : keyXor;
}

const TZELCodec& CodecOfVersion(int AVersion) {
    switch (GenerationOfVersion(AVersion)) {
    case TZELGeneration::ZEL2: return ZEL2Codec();
    case TZELGeneration::ZEL30: return ZEL30Codec();
    // The default covers KeyXor40, Aes60 and Aes.
    default: return ZEL40Codec(AVersion);
    }
}

// ---- the items of one file ----

TZELFileCodec::TZELFileCodec(int AVersion, const QByteArray& AKeyBlock)
    : FVersion(AVersion),
      FGeneration(GenerationOfVersion(AVersion)),
      FPair(ReadScrambleModeOfVersion(AVersion)),
      FKeyBlock(AKeyBlock) {}

// Unlike ZEL30Codec, the ZEL30 read uses the file's own pair rather than the process-wide read
// mode, and the generation-4 reads use the file's key block rather than the current one.
qint32 TZELFileCodec::ReadBlob(TStream& ASource, TMemoryStream& ADest) const {
    switch (FGeneration) {
    case TZELGeneration::ZEL2: return ZEL2Codec().ReadBlob(ASource, ADest);
    case TZELGeneration::ZEL30: return scramble::ReadCipherBlob(FPair, ASource, ADest);
    case TZELGeneration::KeyXor40: return ReadKeyXorBlob40(ASource, ADest, FKeyBlock);
    case TZELGeneration::Aes60: return ReadAesBlob60(ASource, ADest, FKeyBlock);
    // Aes breaks out so that the AES read after the switch also serves any value outside the
    // enumeration.
    case TZELGeneration::Aes: break;
    }
    return ReadAesBlob(ASource, ADest, FKeyBlock);
}

qint64 TZELFileCodec::ReadBlobInto(TStream& ASource, char* AOut, qint64 ARoom) const {
    // Every other generation returns -1 without reading, leaving the stream unchanged for a
    // ReadBlob that follows.
    return FGeneration == TZELGeneration::Aes ? ReadAesBlobInto(ASource, AOut, ARoom, FKeyBlock) : -1;
}

QString TZELFileCodec::ReadString(TStream& ASource) const {
    switch (FGeneration) {
    case TZELGeneration::ZEL2: return ZEL2Codec().ReadString(ASource);
    case TZELGeneration::ZEL30: return scramble::ReadCipherString(FPair, ASource);
    case TZELGeneration::KeyXor40: return ReadKeyXorString40(ASource, FKeyBlock);
    case TZELGeneration::Aes60: return ReadAesString60(ASource, FKeyBlock);
    case TZELGeneration::Aes: break;
    }
    return ReadAesString(ASource, FKeyBlock);
}

qint32 TZELFileCodec::WriteBlob(TStream& ASource, TStream& ADest) const {
    switch (FGeneration) {
    case TZELGeneration::ZEL2: return ZEL2Codec().WriteBlob(ASource, ADest);
    case TZELGeneration::ZEL30: return scramble::WriteCipherBlob(FPair, ASource, ADest);
    // KeyXor40, Aes60 and Aes all write the AES form of 61 to 63 under the file's key block, so a
    // file read in an older generation-4 form is written back in the newest one.
    default: return WriteAesBlob(ASource, ADest, FKeyBlock);
    }
}

qint32 TZELFileCodec::WriteString(const QString& AText, TStream& ADest) const {
    switch (FGeneration) {
    case TZELGeneration::ZEL2: return ZEL2Codec().WriteString(AText, ADest);
    case TZELGeneration::ZEL30: return scramble::WriteCipherString(FPair, AText, ADest);
    default: return WriteAesString(AText, ADest, FKeyBlock);
    }
}

qint32 TZELFileCodec::SkipBlob(TStream& ASource) const {
    switch (FGeneration) {
    case TZELGeneration::ZEL2: return ZEL2Codec().SkipBlob(ASource);
    case TZELGeneration::ZEL30: return scramble::SkipItem(FPair, ASource);
    // Every generation-4 form skips with SkipItem40, whichever reader it uses.
    default: return SkipItem40(ASource);
    }
}

qint64 TZELFileCodec::BlobSize(const TStream& ASource) const {
    switch (FGeneration) {
    case TZELGeneration::ZEL2: return ZEL2Codec().BlobSize(ASource);
    case TZELGeneration::ZEL30: return GetScrambledBlobSize(ASource);
    default: return GetAesBlobSize(ASource);
    }
}

qint64 TZELFileCodec::StringSize(const QString& AText) const {
    switch (FGeneration) {
    case TZELGeneration::ZEL2: return ZEL2Codec().StringSize(AText);
    case TZELGeneration::ZEL30: return GetScrambledStringSize(AText);
    default: return GetAesStringSize(AText);
    }
}

// A ZEL2 item is at least its int32 length; every scrambled or generation-4 item is at least its
// 5-byte prefix.
qint64 TZELFileCodec::MinItemSize() const { return FGeneration == TZELGeneration::ZEL2 ? 4 : 5; }

// A default-constructed codec has version 0 and pair -1, which give the plain codec.
const TZELCodec& TZELFileCodec::InMemory() const { return InMemoryCodec(FVersion, FPair); }

void ReadCodecBlob(TStream& ASource, TMemoryStream& ADest, const TZELCodec& ACodec) {
    // Cleared first because codec readers append, and rewound after because the plain and ZEL2
    // readers set position 0 only when they read content.
    ADest.Clear();
    ACodec.ReadBlob(ASource, ADest);
    ADest.SetPosition(0);
}

// ---- items of a version ----

QString ReadVersionString(TStream& ASource, int AVersion) { return CodecOfVersion(AVersion).ReadString(ASource); }

void ReadVersionBlob(TStream& ASource, TMemoryStream& ADest, int AVersion) {
    ADest.Clear();
    // Same clearing and rewinding as ReadCodecBlob, with the codec from CodecOfVersion, so
    // generation 4 reads under the current key block and ZEL30 in the process-wide read mode.
    CodecOfVersion(AVersion).ReadBlob(ASource, ADest);
    ADest.SetPosition(0);
}

// The stored length SkipString returns is dropped here.
void SkipVersionString(TStream& ASource, int AVersion) { CodecOfVersion(AVersion).SkipString(ASource); }

qint32 SkipVersionBlob(TStream& ASource, int AVersion) { return CodecOfVersion(AVersion).SkipBlob(ASource); }

}  // namespace zel
