#pragma once

// What the decoders of the question kinds share: a short read of stored
// question data is a damaged question like any other, and a damaged answer
// state is no answer at all.

#include <optional>

#include "model/ZELExceptions.h"
#include "platform/Streams.h"

namespace zel {

[[noreturn]] inline void RaiseDamagedKindData() { throw EZELIncorrectFileFormat(); }

inline bool IndexInside(qint32 AIndex, int ACount) { return AIndex >= 0 && AIndex < ACount; }

// ARead's result; a short read raises EZELIncorrectFileFormat.
template <typename F>
auto DecodeKindData(F ARead) {
    try {
        return ARead();
    } catch (const EReadError&) {
        RaiseDamagedKindData();
    }
}

// ARead's result, or nullopt when the bytes are damaged in any way.
template <typename T, typename F>
std::optional<T> DecodeKindState(F ARead) {
    try {
        return ARead();
    } catch (const EReadError&) {
        return std::nullopt;
    } catch (const EZELIncorrectFileFormat&) {
        return std::nullopt;
    }
}

}  // namespace zel
