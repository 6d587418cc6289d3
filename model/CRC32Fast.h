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
// The raw register ACrc after AZeroBytes zero bytes more, in logarithmic
// time: what bytes changed far behind the end of a summed stream do to its
// register (the register is linear in the bytes summed).
quint32 CRC32Shift(quint32 ACrc, qint64 AZeroBytes);

// A stream that sums what is written to it with CRC-32 as the bytes go by,
// so that the sum of a stream too large to keep costs no second read.
class TCRC32SummingStream : public TStream {
public:
    // The CRC-32 of the whole stream as it stands.
    virtual quint32 WholeCRC32() = 0;
};

// Every inner loop this processor can run (the table loop, then each kind of
// carry-less folding), by name, so that the tests hold them all to the same
// results; CRC32Update runs the fastest of them.
using TCRC32Update = quint32 (*)(quint32 ACrc, const void* ABuffer, qint64 ALength);
std::vector<std::pair<const char*, TCRC32Update>> CRC32UpdateVariants();

}  // namespace zel
