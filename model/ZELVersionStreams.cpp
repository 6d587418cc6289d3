#include "model/ZELVersionStreams.h"

#include "model/ExamEncryption.h"
#include "model/ZELStream.h"

namespace zel {

TZELGeneration GenerationOfVersion(int AVersion) {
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
    return generation != TZELGeneration::ZEL2 && generation != TZELGeneration::ZEL30;
}

bool IsScrambledGroupVersion(int AVersion) { return GenerationOfVersion(AVersion) != TZELGeneration::ZEL2; }

QString ReadVersionString(TStream& ASource, int AVersion) {
    switch (GenerationOfVersion(AVersion)) {
    case TZELGeneration::ZEL2: return ReadStreamStringXor(ASource);
    case TZELGeneration::ZEL30: return ReadCipherString(ASource);
    case TZELGeneration::KeyXor40: return ReadKeyXorString40(ASource);
    case TZELGeneration::Aes60: return ReadAesString60(ASource);
    case TZELGeneration::Aes: return ReadAesString(ASource);
    }
    return QString();
}

void ReadVersionBlob(TStream& ASource, TMemoryStream& ADest, int AVersion) {
    ADest.Clear();
    switch (GenerationOfVersion(AVersion)) {
    case TZELGeneration::ZEL2: ReadStreamBlobXor(ASource, ADest); break;
    case TZELGeneration::ZEL30: ReadCipherBlob(ASource, ADest); break;
    case TZELGeneration::KeyXor40: ReadKeyXorBlob40(ASource, ADest); break;
    case TZELGeneration::Aes60: ReadAesBlob60(ASource, ADest); break;
    case TZELGeneration::Aes: ReadAesBlob(ASource, ADest); break;
    }
    ADest.SetPosition(0);
}

void SkipVersionString(TStream& ASource, int AVersion) {
    switch (GenerationOfVersion(AVersion)) {
    case TZELGeneration::ZEL2: SkipStreamString(ASource); break;
    case TZELGeneration::ZEL30: SkipScrambledString(ASource); break;
    default: SkipItem40(ASource); break;
    }
}

qint32 SkipVersionBlob(TStream& ASource, int AVersion) {
    switch (GenerationOfVersion(AVersion)) {
    case TZELGeneration::ZEL2: return SkipStreamBlob(ASource);
    case TZELGeneration::ZEL30: return SkipScrambledItem(ASource);
    default: return SkipItem40(ASource);
    }
}

}  // namespace zel
