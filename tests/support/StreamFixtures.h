#pragma once

// Stored-data fixtures shared by the tests of several folders.

#include "model/ZELStream.h"
#include "platform/Streams.h"

#include <QByteArray>

#include <initializer_list>

namespace zel::test {

// Whole numbers as the exam format stores them, one after another.
inline QByteArray Ints(std::initializer_list<qint32> AValues) {
    TMemoryStream stream;
    for (qint32 value : AValues)
        WriteStreamInteger(value, stream);
    return stream.Bytes();
}

}  // namespace zel::test
