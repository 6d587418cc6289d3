#pragma once

// A family of small types: the typed form of point-and-shoot questions
// (type 3). The question data hold nothing of the kind. Each type has one
// decoder and one encoder of its bytes:
//  - TPointAndShootCorrectAnswer, the answer rectangle: four int32 edges;
//  - TPointAndShootAnswer, the answer state: int32 aim X and Y, four
//    doubles (left, top, right, bottom of the aim marker, or 0.0 without
//    one), Boolean activity.
// Right when the aim lies in the answer rectangle (left and top inside),
// all or nothing, and nothing before the first click.

#include <QByteArray>
#include <QString>

#include <optional>

#include "model/QuestionKinds.h"

namespace zel {

class TImageQuestion;

struct TPointAndShootCorrectAnswer {
    TKindRect Rect;
    // False when none was written: no point is inside.
    bool Written = true;

    // Fewer than 16 bytes (but some) raise EZELIncorrectFileFormat.
    static TPointAndShootCorrectAnswer Decode(const QByteArray& AData);
    static TPointAndShootCorrectAnswer Decode(const TImageQuestion& AQuestion);
    QByteArray Encode() const;
    bool Contains(qint32 AX, qint32 AY) const { return Written && Rect.Contains(AX, AY); }
};

struct TPointAndShootAnswer {
    qint32 X = -1;
    qint32 Y = -1;
    double AimLeft = 0;
    double AimTop = 0;
    double AimRight = 0;
    double AimBottom = 0;
    bool Activity = false;

    static constexpr qint64 StateSize = 4 + 4 + 4 * 8 + 1;

    // Nothing for an empty or damaged state (cut short, or an aim edge that
    // is not a number or lies beyond 32768).
    static std::optional<TPointAndShootAnswer> Decode(const QByteArray& AState);
    QByteArray Encode() const;

    QString ReviewString() const;
    int Score(const TPointAndShootCorrectAnswer& ACorrect, int APoints) const {
        return Activity && ACorrect.Contains(X, Y) ? APoints : 0;
    }
};

}  // namespace zel
