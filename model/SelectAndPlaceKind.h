#pragma once

// A family of small types: the typed form of select-and-place questions
// (type 2). Each has one decoder and one encoder of its bytes:
//  - TSelectAndPlaceData, the places: int32 n, then per place a type byte
//    (1 source object, 2 target place), int32 group and four int32 edges;
//  - TSelectAndPlaceCorrectAnswer, per place the index of the source
//    object that belongs there (-1: none): int32 n (the place count), then
//    n int32;
//  - TSelectAndPlaceAnswer, the answer state: int32 place count, per place
//    the index of the source object it holds (-1: empty), Boolean activity.
//    It begins with the correct answer's layout: the answer pictures read
//    that part of either with the correct answer's decoder.
// Source objects travel only within their group: moved in single instance
// (each sits in exactly one place), copied in multiple instance (each stays
// home). Partial credit over the target places.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include "model/QuestionKinds.h"

namespace zel {

class TImageQuestion;

enum TSelectAndPlacePlaceType : quint8 { sppSourceObject = 1, sppTargetPlace = 2 };

struct TSelectAndPlacePlace {
    quint8 PlaceType = 0;
    qint32 GroupIndex = 0;
    TKindRect Rect;
    friend bool operator==(const TSelectAndPlacePlace&, const TSelectAndPlacePlace&) = default;
};

struct TSelectAndPlaceData {
    std::vector<TSelectAndPlacePlace> Places;
    bool Written = true;

    // A count the bytes cannot hold, a place cut short or a rectangle no
    // picture has (inverted, or an edge beyond 32768) raises
    // EZELIncorrectFileFormat.
    static TSelectAndPlaceData Decode(const QByteArray& AData);
    QByteArray Encode() const;
    int PlaceCount() const { return static_cast<int>(Places.size()); }
};

struct TSelectAndPlaceCorrectAnswer {
    // Per place the source object that belongs there, -1 for none; empty
    // when none was written.
    std::vector<int> Holdings;
    bool Written = true;

    // A count other than APlaceCount or an index outside -1..APlaceCount-1
    // raises EZELIncorrectFileFormat.
    static TSelectAndPlaceCorrectAnswer Decode(const QByteArray& AData, int APlaceCount);
    // The editors' reading: one entry per place whatever the count says
    // (missing ones none, extra ones dropped), and an index that names no
    // place means none. A count past the bytes still raises.
    static TSelectAndPlaceCorrectAnswer DecodeTolerant(const QByteArray& AData, int APlaceCount);
    // Every source object on its own place, every target empty.
    static TSelectAndPlaceCorrectAnswer Default(const TSelectAndPlaceData& AData);
    QByteArray Encode() const;
    // The source object that belongs at a place, -1 for none.
    int RightObject(int APlace) const {
        return APlace >= 0 && APlace < static_cast<int>(Holdings.size()) ? Holdings[static_cast<size_t>(APlace)] : -1;
    }
};

struct TSelectAndPlaceAnswer {
    // Per place the source object it holds, -1 for empty.
    std::vector<int> Holdings;
    bool Activity = false;

    // Every source object at home, every target empty, no activity.
    static TSelectAndPlaceAnswer Unanswered(const TSelectAndPlaceData& AData);
    // Nothing for an empty or damaged state, or one that does not fit the
    // places or puts an object where no drag could (ASingleInstance: the
    // question's drag type).
    static std::optional<TSelectAndPlaceAnswer> Decode(const QByteArray& AState, const TSelectAndPlaceData& AData,
                                                       bool ASingleInstance);
    // Whether AHoldings fit the places and the drag rules.
    static bool HoldingsFit(const std::vector<int>& AHoldings, const TSelectAndPlaceData& AData,
                            bool ASingleInstance);
    QByteArray Encode() const;

    QString ReviewString() const;
    // Over the target places: n counts those with a right object and those
    // holding a wrong-placed object; s adds +1 per right object held, -1
    // per wrong one.
    int Score(const TSelectAndPlaceData& AData, const TSelectAndPlaceCorrectAnswer& ACorrect, int APoints) const;
};

// The typed forms of one question, decoded together.
struct TSelectAndPlaceQuestionForm {
    TSelectAndPlaceData Data;
    TSelectAndPlaceCorrectAnswer Correct;
    bool SingleInstance = true;
    static TSelectAndPlaceQuestionForm Decode(const TImageQuestion& AQuestion);
};

}  // namespace zel
