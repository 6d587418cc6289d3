#pragma once

// Shared by the exam-file fuzz targets: every input is tried as it is and
// with its trailer made good, so that changes inside the file reach the
// parsers instead of stopping at the checksum.

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <typeinfo>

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

// The input as a stream that is not in memory, as a file on disk is: the
// loader and the reader then read it through their buffered view and check
// it in the same pass as they parse it.
class TOutsideStream : public TStream {
public:
    explicit TOutsideStream(QByteArray ABytes) : FBytes(std::move(ABytes)) {}
    qint64 Read(void* ABuffer, qint64 ACount) override {
        const qint64 n = std::max<qint64>(0, std::min(ACount, FBytes.size() - FPosition));
        if (n > 0)
            std::memcpy(ABuffer, FBytes.constData() + FPosition, static_cast<size_t>(n));
        FPosition += n;
        return n;
    }
    qint64 Write(const void*, qint64) override { throw EWriteError(QStringLiteral("Stream write error")); }
    qint64 Size() const override { return FBytes.size(); }
    void SetSize(qint64) override { throw EWriteError(QStringLiteral("Stream write error")); }

private:
    QByteArray FBytes;
};

// What a load or scan ended in, to compare the one-pass read with the read
// from memory: both must end alike.
template <typename TAction>
const char* Ending(TAction AAction) {
    try {
        return AAction() ? "read" : "refused";
    } catch (const EZELException& e) {
        return typeid(e).name();
    }
}

}  // namespace zel::fuzz
