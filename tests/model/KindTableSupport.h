#pragma once

// Helpers of the question-kind tables: the in-memory forms every stored
// version uses, and damaged copies of good bytes.

#include <QByteArray>
#include <QtEndian>

#include <initializer_list>
#include <string>
#include <vector>

#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "platform/Streams.h"

namespace zel::test {

struct TKindForm {
    const char* Name;
    const TZELCodec* Codec;
    // Scrambled lengths start with a random byte: only the plain form
    // writes the same bytes twice.
    bool Exact;
};

// Plain (versions 11 to 22, 41) and scrambled in each pair (31 to 34 in
// pairs 0 to 3, generation 4 in the fixed pair 4).
inline std::vector<TKindForm> EveryKindForm() {
    std::vector<TKindForm> forms{{"plain", &PlainCodec(), true}};
    static const char* const names[] = {"pair 0", "pair 1", "pair 2", "pair 3", "pair 4"};
    for (int pair = 0; pair <= 4; ++pair)
        forms.push_back({names[pair], &ScrambledCodec(pair), false});
    return forms;
}

// AValues as the stream writes int32s, one after another.
inline QByteArray Integers(std::initializer_list<qint32> AValues) {
    TMemoryStream s;
    for (qint32 v : AValues)
        WriteStreamInteger(v, s);
    return s.Bytes();
}

// AValue written over the int32 at AOffset.
inline QByteArray WithInteger(QByteArray ABytes, int AOffset, qint32 AValue) {
    qToLittleEndian<qint32>(AValue, ABytes.data() + AOffset);
    return ABytes;
}

inline QByteArray WithByte(QByteArray ABytes, int AOffset, quint8 AValue) {
    ABytes[AOffset] = char(AValue);
    return ABytes;
}

// A damaged copy and what it shows.
struct TDamage {
    std::string What;
    QByteArray Bytes;
};

}  // namespace zel::test
