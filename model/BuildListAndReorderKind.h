#pragma once

// A family of small types: what a build-list-and-reorder question stores
// and every answer to it, each with one decoder and one encoder of its byte
// layout, pure values that run without a screen. The choice list they start
// with is the tail of a create-a-tree question's data too.
//
// Layouts (int32 little-endian, Boolean one byte):
//   question data:  K, K x caption (the question's in-memory string form)
//   correct answer: n, n x choice index in the correct order
//   state:          n, n x choice index in list order, then the target
//                   list's focus (not with ReorderOnly), the source list's
//                   focus, WasActivity. A focus is a display position, -1
//                   for none.
// Question data and correct answers that do not hold together raise
// EZELIncorrectFileFormat; a damaged state decodes as "no answer".

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zel {

class TStream;
class TTreeQuestion;
class TZELCodec;

// The choice captions: a count, then the captions in ACodec's string form.
QStringList ReadTreeChoices(TStream& ASource, const TZELCodec& ACodec);
void WriteTreeChoices(const QStringList& AChoices, const TZELCodec& ACodec, TStream& ADest);

struct TBuildListData {
    QStringList Choices;

    int ChoiceCount() const { return int(Choices.size()); }
    // Empty bytes decode as no choices.
    static TBuildListData Decode(const QByteArray& ABytes, const TZELCodec& ACodec);
    QByteArray Encode(const TZELCodec& ACodec) const;
    static TBuildListData Of(const TTreeQuestion& AQuestion);
    bool operator==(const TBuildListData&) const = default;
};

struct TBuildListAnswer {
    std::vector<qint32> Order;

    static TBuildListAnswer Decode(const QByteArray& ABytes, const TBuildListData& AData);
    QByteArray Encode() const;
    // The stored correct answer; nullopt when none is stored.
    static std::optional<TBuildListAnswer> Of(const TTreeQuestion& AQuestion, const TBuildListData& AData);
    // The list scoring compares with: the stored one, or without one the
    // given order of a reorder-only question (nothing otherwise).
    static std::vector<qint32> CorrectOrder(const std::optional<TBuildListAnswer>& AAnswer, bool AReorderOnly,
                                            const TBuildListData& AData);
    bool operator==(const TBuildListAnswer&) const = default;
};

struct TBuildListState {
    bool ReorderOnly = false;
    // The candidate's list: the target list, or with ReorderOnly the source
    // list itself.
    std::vector<qint32> List;
    qint32 TargetFocus = -1;
    qint32 SourceFocus = -1;
    bool WasActivity = false;

    // Every index names a choice and stands once; a reorder-only list holds
    // every choice.
    static std::optional<TBuildListState> Decode(const QByteArray& ABytes, bool AReorderOnly,
                                                 const TBuildListData& AData);
    QByteArray Encode() const;
    // The list as the question starts: empty, or all choices in order.
    static TBuildListState Untouched(bool AReorderOnly, const TBuildListData& AData);

    // Empty until the candidate changed something, then the kind's name.
    QString ReviewString() const;
    // Against ACorrectOrder (see TBuildListAnswer::CorrectOrder): by
    // adjacent pairs when the order counts (always with ReorderOnly), else by
    // members; every item not in the correct list takes one off.
    int Score(const std::vector<qint32>& ACorrectOrder, bool AOrderIsImportant, int APoints) const;
    bool operator==(const TBuildListState&) const = default;
};

}  // namespace zel
