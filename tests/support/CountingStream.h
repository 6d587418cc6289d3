#pragma once

// A memory stream that counts the reads and size queries it answers: what
// a file stream would pay for in system calls.

#include "platform/Streams.h"

namespace zel::test {

class TCountingStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    qint64 Read(void* ABuffer, qint64 ACount) override {
        ++Reads;
        return TMemoryStream::Read(ABuffer, ACount);
    }
    qint64 Size() const override {
        ++SizeQueries;
        return TMemoryStream::Size();
    }
    int Reads = 0;
    mutable int SizeQueries = 0;
};

}  // namespace zel::test
