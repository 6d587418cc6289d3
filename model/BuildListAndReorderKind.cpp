/*
 * Reads and writes the byte layouts of build-list-and-reorder questions and scores a candidate's
 * list. Decoders run their reads inside DecodeKindData or DecodeKindState. Answers and states are
 * checked against the choice count of already decoded question data, so that data must be decoded
 * first. Each Encode writes its fields in the order the matching Decode reads them. Score compares
 * a state's list with the order CorrectOrder picks.
 */
#include "model/BuildListAndReorderKind.h"

#include <algorithm>

#include "model/KindDecoding.h"
#include "model/PartialCredit.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"

namespace zel {

namespace {

// A count, then that many choice indexes, each naming one of AChoiceCount.
std::vector<qint32> ReadChoiceIndexes(TStream& ASource, int AChoiceCount) {
    // Each index is an int32, so the count is read with an item size of 4.
    const qint32 count = TQuestion::ReadDataCount(ASource, 4);
    std::vector<qint32> indexes;
    indexes.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        const qint32 index = ReadStreamInteger(ASource);
        if (!IndexInside(index, AChoiceCount))
            RaiseDamagedKindData();
        indexes.push_back(index);
    }
    return indexes;
}

void WriteIndexes(const std::vector<qint32>& AIndexes, TStream& ADest) {
    // Writes the count first, the layout ReadChoiceIndexes reads back.
    WriteStreamInteger(qint32(AIndexes.size()), ADest);
    for (qint32 index : AIndexes)
        WriteStreamInteger(index, ADest);
}

bool Contains(const std::vector<qint32>& AList, qint32 AItem) {
    return std::find(AList.begin(), AList.end(), AItem) != AList.end();
}

}  // namespace

QStringList ReadTreeChoices(TStream& ASource, const TZELCodec& ACodec) {
    const qint32 count = TQuestion::ReadDataCount(ASource, ACodec.MinItemSize());
    QStringList choices;
    choices.reserve(count);
    for (qint32 i = 0; i < count; ++i)
        choices << ACodec.ReadString(ASource);
    return choices;
}

void WriteTreeChoices(const QStringList& AChoices, const TZELCodec& ACodec, TStream& ADest) {
    WriteStreamInteger(qint32(AChoices.size()), ADest);
    for (const QString& choice : AChoices)
        ACodec.WriteString(choice, ADest);
}

// ---- question data ----

TBuildListData TBuildListData::Decode(const QByteArray& ABytes, const TZELCodec& ACodec) {
    if (ABytes.isEmpty())
        return {};
    return DecodeKindData([&] {
        TMemoryStream source(ABytes);
        return TBuildListData{ReadTreeChoices(source, ACodec)};
    });
}

QByteArray TBuildListData::Encode(const TZELCodec& ACodec) const {
    TMemoryStream dest;
    WriteTreeChoices(Choices, ACodec, dest);
    return dest.Bytes();
}

TBuildListData TBuildListData::Of(const TTreeQuestion& AQuestion) {
    return Decode(AQuestion.QuestionData().Bytes(), AQuestion.DataCodec());
}

// ---- correct answer ----

TBuildListAnswer TBuildListAnswer::Decode(const QByteArray& ABytes, const TBuildListData& AData) {
    return DecodeKindData([&] {
        TMemoryStream source(ABytes);
        return TBuildListAnswer{ReadChoiceIndexes(source, AData.ChoiceCount())};
    });
}

QByteArray TBuildListAnswer::Encode() const {
    TMemoryStream dest;
    WriteIndexes(Order, dest);
    return dest.Bytes();
}

std::optional<TBuildListAnswer> TBuildListAnswer::Of(const TTreeQuestion& AQuestion, const TBuildListData& AData) {
    // A stored answer of size zero means none, not an empty order.
    if (AQuestion.CorrectAnswerData().Size() == 0)
        return std::nullopt;
    return Decode(AQuestion.CorrectAnswerData().Bytes(), AData);
}

std::vector<qint32> TBuildListAnswer::CorrectOrder(const std::optional<TBuildListAnswer>& AAnswer, bool AReorderOnly,
                                                   const TBuildListData& AData) {
    if (AAnswer)
        return AAnswer->Order;
    // For three choices a reorder-only question gets 0, 1, 2.
    std::vector<qint32> order;
    if (AReorderOnly)
        for (qint32 k = 0; k < AData.ChoiceCount(); ++k)
            order.push_back(k);
    return order;
}

// ---- the candidate's state ----

std::optional<TBuildListState> TBuildListState::Decode(const QByteArray& ABytes, bool AReorderOnly,
                                                       const TBuildListData& AData) {
    if (ABytes.isEmpty())
        return std::nullopt;
    return DecodeKindState<TBuildListState>([&]() -> std::optional<TBuildListState> {
        TMemoryStream source(ABytes);
        TBuildListState state;
        state.ReorderOnly = AReorderOnly;
        state.List = ReadChoiceIndexes(source, AData.ChoiceCount());
        // A choice stands in one place only; a reordered list keeps them all.
        std::vector<bool> seen(AData.ChoiceCount());
        for (qint32 k : state.List) {
            if (seen[k])
                return std::nullopt;
            seen[k] = true;
        }
        if (AReorderOnly && int(state.List.size()) != AData.ChoiceCount())
            return std::nullopt;
        // Reads follow Encode's order; TargetFocus exists only in the build-list layout, so
        // reading it for a reorder-only state would shift the later fields by four bytes.
        if (!AReorderOnly)
            state.TargetFocus = ReadStreamInteger(source);
        state.SourceFocus = ReadStreamInteger(source);
        state.WasActivity = ReadStreamBoolean(source);
        return state;
    });
}

QByteArray TBuildListState::Encode() const {
    TMemoryStream dest;
    WriteIndexes(List, dest);
    if (!ReorderOnly)
        WriteStreamInteger(TargetFocus, dest);
    WriteStreamInteger(SourceFocus, dest);
    WriteStreamBoolean(WasActivity, dest);
    return dest.Bytes();
}

TBuildListState TBuildListState::Untouched(bool AReorderOnly, const TBuildListData& AData) {
    TBuildListState state;
    state.ReorderOnly = AReorderOnly;
    // Reuses CorrectOrder's fallback to get 0..K-1.
    if (AReorderOnly)
        state.List = TBuildListAnswer::CorrectOrder(std::nullopt, true, AData);
    return state;
}

QString TBuildListState::ReviewString() const {
    return WasActivity ? LocalizedText(QStringLiteral("BUILD_LIST_AND_REORDER")) : QString();
}

int TBuildListState::Score(const std::vector<qint32>& ACorrectOrder, bool AOrderIsImportant, int APoints) const {
    const std::vector<qint32>& C = ACorrectOrder;
    const std::vector<qint32>& L = List;
    int s = 0, n = 0;
    if (ReorderOnly || AOrderIsImportant) {
        // Adjacent pairs of the correct list found adjacent in the answer.
        n = C.empty() ? 0 : int(C.size()) - 1;
        for (size_t i = 0; i + 1 < C.size(); ++i)
            for (size_t j = 0; j + 1 < L.size(); ++j)
                if (L[j] == C[i] && L[j + 1] == C[i + 1]) {
                    ++s;
                    // Each correct pair counts at most once.
                    break;
                }
    } else {
        // Order ignored: one point for each correct item present, so correct [0, 1, 2] and answer
        // [1, 0, 5] give s = 2, n = 3.
        n = int(C.size());
        for (qint32 c : C)
            if (Contains(L, c))
                ++s;
    }
    // The penalty applies in both modes: 3 in the first example and 5 in the second each take s
    // down by one, to 0 and to 1.
    for (qint32 l : L)
        if (!Contains(C, l))
            --s;
    return PartialCreditScore(s, n, APoints);
}

}  // namespace zel
