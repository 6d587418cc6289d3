/*
 * Decodes and encodes the correct-answer rectangle and the answer state of a point-and-shoot
 * question, and gives its review text. The rectangle is read through DecodeQuestionBytes, so 1 to
 * 15 bytes raise EZELIncorrectFileFormat; the state is read through DecodeStateBytes, so damage
 * gives nullopt. Empty rectangle bytes decode as not written, and Contains then places no point
 * inside.
 */
#include "model/PointAndShootKind.h"

#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"

#include <cmath>

namespace zel {

namespace {

// The largest aim-edge magnitude accepted, 32768.
constexpr double kMaxAimExtent = 1 << 15;

}  // namespace

TPointAndShootCorrectAnswer TPointAndShootCorrectAnswer::Decode(const QByteArray& AData) {
    TPointAndShootCorrectAnswer result;
    if (AData.isEmpty()) {
        result.Written = false;
        return result;
    }
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
        result.Rect.Left = ReadStreamInteger(data);
        result.Rect.Top = ReadStreamInteger(data);
        result.Rect.Right = ReadStreamInteger(data);
        result.Rect.Bottom = ReadStreamInteger(data);
    });
    return result;
}

TPointAndShootCorrectAnswer TPointAndShootCorrectAnswer::Decode(const TImageQuestion& AQuestion) {
    return Decode(AQuestion.CorrectAnswerData().Bytes());
}

QByteArray TPointAndShootCorrectAnswer::Encode() const {
    if (!Written)
        return QByteArray();
    TMemoryStream data;
    for (qint32 edge : {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom})
        WriteStreamInteger(edge, data);
    return data.Bytes();
}

std::optional<TPointAndShootAnswer> TPointAndShootAnswer::Decode(const QByteArray& AState) {
    if (AState.isEmpty())
        return std::nullopt;
    TPointAndShootAnswer result;
    const bool ok = DecodeStateBytes([&] {
        TMemoryStream state(AState);
        result.X = ReadStreamInteger(state);
        result.Y = ReadStreamInteger(state);
        for (double* edge : {&result.AimLeft, &result.AimTop, &result.AimRight, &result.AimBottom}) {
            *edge = ReadStreamDouble(state);
            // A NaN, an infinity or a magnitude above 32768 in any edge rejects the whole state;
            // an edge of 40000.0 gives nullopt.
            if (!std::isfinite(*edge) || std::abs(*edge) > kMaxAimExtent)
                return false;
        }
        // Activity comes last, after X, Y and the four edges, in the same order Encode writes
        // them.
        result.Activity = ReadStreamBoolean(state);
        return true;
    });
    if (!ok)
        return std::nullopt;
    return result;
}

QByteArray TPointAndShootAnswer::Encode() const {
    TMemoryStream state;
    WriteStreamInteger(X, state);
    WriteStreamInteger(Y, state);
    for (double edge : {AimLeft, AimTop, AimRight, AimBottom})
        WriteStreamDouble(edge, state);
    WriteStreamBoolean(Activity, state);
    return state.Bytes();
}

QString TPointAndShootAnswer::ReviewString() const {
    // Empty until the first click sets Activity.
    return Activity ? LocalizedText(QStringLiteral("POINT_AND_SHOT")) : QString();
}

}  // namespace zel
