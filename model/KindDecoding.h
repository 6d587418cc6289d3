#pragma once

// Value-returning forms of the shared decoding rules of QuestionKinds.h for
// the kinds whose decoders build and return their typed values: damaged
// question data raise the invalid-format error, a damaged answer state is no
// answer at all.

#include <optional>

#include "model/QuestionKinds.h"
#include "model/ZELExceptions.h"

namespace zel {

[[noreturn]] inline void RaiseDamagedKindData() { throw EZELIncorrectFileFormat(); }

inline bool IndexInside(qint32 AIndex, int ACount) { return AIndex >= 0 && AIndex < ACount; }

// ARead's result; a short read raises EZELIncorrectFileFormat.
template <typename F>
auto DecodeKindData(F ARead) {
    decltype(ARead()) result;
    DecodeQuestionBytes([&] { result = ARead(); });
    return result;
}

// ARead's result, or nullopt when the bytes are damaged in any way.
template <typename T, typename F>
std::optional<T> DecodeKindState(F ARead) {
    std::optional<T> result;
    DecodeStateBytes([&] {
        result = ARead();
        return result.has_value();
    });
    return result;
}

}  // namespace zel
