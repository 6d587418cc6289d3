#pragma once

// A family of small types: the typed form of hot-area questions (type 9).
// Each has one decoder and one encoder of its bytes:
//  - THotAreaData, the areas: int32 n, then n rectangles (four int32);
//  - THotAreaCorrectAnswer, the right areas: int32 n, then n Booleans;
//    area k takes the k-th flag, areas past the stored flags are not right;
//  - THotAreaAnswer, the answer state: int32 area count, one Boolean
//    Checked per area, Boolean activity. It begins with the correct
//    answer's layout: the answer pictures read that part of either with the
//    correct answer's decoder.
// Each right area checked earns part of the points and each wrong one takes
// part away (never below 0); a question without right areas gives full
// points.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include "model/QuestionKinds.h"

namespace zel {

class TImageQuestion;

struct THotAreaData {
    std::vector<TKindRect> Areas;
    // False for data never written (empty bytes).
    bool Written = true;

    // A count the bytes cannot hold, an area cut short or an edge beyond
    // any picture raises EZELIncorrectFileFormat.
    static THotAreaData Decode(const QByteArray& AData);
    QByteArray Encode() const;
};

struct THotAreaCorrectAnswer {
    // The flags as stored: at most one per area.
    std::vector<bool> Flags;
    bool Written = true;

    // More flags than AAreaCount areas, or a flag cut short, raises
    // EZELIncorrectFileFormat; fewer are accepted.
    static THotAreaCorrectAnswer Decode(const QByteArray& AData, int AAreaCount);
    // The editors' reading: exactly one flag per area (missing ones false,
    // extra ones dropped). A count past the bytes still raises.
    static THotAreaCorrectAnswer DecodeTolerant(const QByteArray& AData, int AAreaCount);
    QByteArray Encode() const;
    bool IsRight(int AArea) const {
        return AArea >= 0 && AArea < static_cast<int>(Flags.size()) && Flags[static_cast<size_t>(AArea)];
    }
};

struct THotAreaAnswer {
    std::vector<bool> Checked;
    bool Activity = false;

    static THotAreaAnswer Unanswered(int AAreaCount) { return {std::vector<bool>(static_cast<size_t>(AAreaCount)), false}; }
    // Nothing for an empty or damaged state, or one for another number of
    // areas.
    static std::optional<THotAreaAnswer> Decode(const QByteArray& AState, int AAreaCount);
    QByteArray Encode() const;

    // The localized kind name once an area was clicked, else "".
    QString ReviewString() const;
    int Score(const THotAreaCorrectAnswer& ACorrect, int APoints) const;
};

// The three typed forms of one question, decoded together.
struct THotAreaQuestionForm {
    THotAreaData Data;
    THotAreaCorrectAnswer Correct;
    static THotAreaQuestionForm Decode(const TImageQuestion& AQuestion);
};

}  // namespace zel
