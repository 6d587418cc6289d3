#pragma once

// Shared by the exam-file fuzz targets: every input is tried as it is and
// with its trailer made good, so that changes inside the file reach the
// parsers instead of stopping at the checksum.

#include <QByteArray>

#include "model/ZELStreamProcessor.h"
#include "model/ZELStream.h"

namespace zel::fuzz {

inline QByteArray WithGoodTrailer(const QByteArray& AInput) {
    if (AInput.size() < 8)
        return AInput;
    const bool versionEleven = AInput[2] == 1 && AInput[3] == 1;
    TMemoryStream stream(AInput.left(AInput.size() - (versionEleven ? 4 : ZELTrailerSize)));
    stream.Seek(0, TSeekOrigin::soEnd);
    if (versionEleven)
        WriteStreamInteger(static_cast<qint32>(stream.Size()), stream);
    else
        WriteExamFileTrailer(stream);
    return stream.Bytes();
}

}  // namespace zel::fuzz
