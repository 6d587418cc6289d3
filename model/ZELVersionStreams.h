#pragma once

// Which string and blob encoding a format version uses, and the readers and
// skippers of the tree objects chosen by it.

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

TZELGeneration GenerationOfVersion(int AVersion);
bool IsGeneration4Version(int AVersion);
// Versions whose in-memory question data use scrambled lengths.
bool IsScrambledGroupVersion(int AVersion);

QString ReadVersionString(TStream& ASource, int AVersion);
// Replaces ADest's content with the blob and sets its position to 0.
void ReadVersionBlob(TStream& ASource, TMemoryStream& ADest, int AVersion);
void SkipVersionString(TStream& ASource, int AVersion);
// Returns the stored length.
qint32 SkipVersionBlob(TStream& ASource, int AVersion);

}  // namespace zel
