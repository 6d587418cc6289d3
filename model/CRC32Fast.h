#pragma once

// Standard CRC-32 (reflected polynomial 0xEDB88320, the value zlib's crc32
// gives) and the patch word that makes a whole exam file self-checking.

#include <QtGlobal>

#include <utility>
#include <vector>

#include "platform/Streams.h"

namespace zel {

// Raw register update: no initial or final complement.
quint32 CRC32Update(quint32 ACrc, const void* ABuffer, qint64 ALength);
// CRC-32 of the whole stream from position 0 (ASize 0) or of the next ASize
// bytes from the current position. Raises EReadError when they are not there.
quint32 CRC32OfStream(TStream& AStream, qint64 ASize);
// The word P such that CRC-32(data, P, C) == C when CRC-32(data) == C, both
// words stored little-endian.
quint32 CRC32PatchWord(quint32 ACrc);

// Every inner loop this processor can run (the table loop, then each kind of
// carry-less folding), by name, so that the tests hold them all to the same
// results; CRC32Update runs the fastest of them.
using TCRC32Update = quint32 (*)(quint32 ACrc, const void* ABuffer, qint64 ALength);
std::vector<std::pair<const char*, TCRC32Update>> CRC32UpdateVariants();

}  // namespace zel
