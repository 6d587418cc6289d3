/*
 * Decodes, checks and re-encodes the three byte forms of a select-and-place question (the places,
 * the correct answer and a candidate's answer state), and scores that state. The place count from
 * TSelectAndPlaceData sizes and bounds the other two forms. The data are therefore decoded first
 * and their count passed on, as TSelectAndPlaceQuestionForm::Decode does. An empty blob decodes to
 * an unwritten form that encodes back to empty bytes. Question bytes that fail the checks raise
 * EZELIncorrectFileFormat, while an answer state that fails them yields no answer. HoldingsFit
 * holds the drag rules that any accepted answer state must meet.
 */
#include "model/SelectAndPlaceKind.h"

#include "model/PartialCredit.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"

#include <algorithm>
#include <cstdlib>

namespace zel {

namespace {

// Type byte, group, and four edges.
constexpr qint64 kPlaceEntrySize = 1 + 5 * 4;
// Larger rectangles are no picture's: a damaged entry.
constexpr qint64 kMaxPlaceExtent = 1 << 15;

}  // namespace

// ---- data ----

TSelectAndPlaceData TSelectAndPlaceData::Decode(const QByteArray& AData) {
    TSelectAndPlaceData result;
    // Written false marks data never stored, so Encode writes nothing back rather than a zero
    // count.
    if (AData.isEmpty()) {
        result.Written = false;
        return result;
    }
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
        // Each entry is 21 bytes (the type byte plus five int32), the size ReadDataCount is given
        // for the count.
        const qint32 count = TQuestion::ReadDataCount(data, kPlaceEntrySize);
        result.Places.reserve(static_cast<size_t>(count));
        for (qint32 i = 0; i < count; ++i) {
            TSelectAndPlacePlace place;
            place.PlaceType = ReadStreamByte(data);
            place.GroupIndex = ReadStreamInteger(data);
            TKindRect& r = place.Rect;
            r.Left = ReadStreamInteger(data);
            r.Top = ReadStreamInteger(data);
            r.Right = ReadStreamInteger(data);
            r.Bottom = ReadStreamInteger(data);
            // Edges are widened to 64 bits so that abs and the width subtraction cannot overflow.
            // Only Left and Top are bounded directly; Right and Bottom are bounded through the
            // width and height. E.g. Left -30000 and Right 30000 pass the edge checks, but the
            // width 60000 exceeds 32768 and raises.
            if (std::abs(qint64(r.Left)) > kMaxPlaceExtent || std::abs(qint64(r.Top)) > kMaxPlaceExtent ||
                r.Right < r.Left || r.Bottom < r.Top || qint64(r.Right) - r.Left > kMaxPlaceExtent ||
                qint64(r.Bottom) - r.Top > kMaxPlaceExtent)
                throw EZELIncorrectFileFormat();
            result.Places.push_back(place);
        }
    });
    return result;
}

QByteArray TSelectAndPlaceData::Encode() const {
    if (!Written)
        return QByteArray();
    TMemoryStream data;
    WriteStreamInteger(PlaceCount(), data);
    for (const TSelectAndPlacePlace& place : Places) {
        WriteStreamByte(place.PlaceType, data);
        WriteStreamInteger(place.GroupIndex, data);
        for (qint32 edge : {place.Rect.Left, place.Rect.Top, place.Rect.Right, place.Rect.Bottom})
            WriteStreamInteger(edge, data);
    }
    return data.Bytes();
}

// ---- correct answer ----

TSelectAndPlaceCorrectAnswer TSelectAndPlaceCorrectAnswer::Decode(const QByteArray& AData, int APlaceCount) {
    TSelectAndPlaceCorrectAnswer result;
    if (AData.isEmpty()) {
        result.Written = false;
        return result;
    }
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
        const qint32 count = TQuestion::ReadDataCount(data, 4);
        // One entry per place, each naming a place or none.
        if (count != APlaceCount)
            throw EZELIncorrectFileFormat();
        for (qint32 k = 0; k < count; ++k) {
            const qint32 j = ReadStreamInteger(data);
            // Only the range is checked, not the type of the place j names.
            if (j < -1 || j >= count)
                throw EZELIncorrectFileFormat();
            result.Holdings.push_back(j);
        }
    });
    return result;
}

TSelectAndPlaceCorrectAnswer TSelectAndPlaceCorrectAnswer::DecodeTolerant(const QByteArray& AData, int APlaceCount) {
    TSelectAndPlaceCorrectAnswer result;
    if (AData.isEmpty()) {
        result.Written = false;
        return result;
    }
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
        const qint32 count = TQuestion::ReadDataCount(data, 4);
        // Every stored entry is read, even past APlaceCount, so a count beyond the bytes still
        // raises; indexes outside the places become -1.
        for (qint32 k = 0; k < count; ++k) {
            const qint32 j = ReadStreamInteger(data);
            if (k < APlaceCount)
                result.Holdings.push_back(j >= 0 && j < APlaceCount ? j : -1);
        }
    });
    // Pads a short list with -1 up to exactly APlaceCount; max guards against a negative count.
    // E.g. APlaceCount 3 with stored [0, 7] gives [0, -1, -1], and stored [2, 1, 0, 1] gives [2,
    // 1, 0].
    result.Holdings.resize(static_cast<size_t>(std::max(APlaceCount, 0)), -1);
    return result;
}

TSelectAndPlaceCorrectAnswer TSelectAndPlaceCorrectAnswer::Default(const TSelectAndPlaceData& AData) {
    TSelectAndPlaceCorrectAnswer result;
    // Same holdings as TSelectAndPlaceAnswer::Unanswered: each source object holds its own index,
    // and targets hold -1.
    for (int i = 0; i < AData.PlaceCount(); ++i)
        result.Holdings.push_back(AData.Places[static_cast<size_t>(i)].PlaceType == sppSourceObject ? i : -1);
    return result;
}

QByteArray TSelectAndPlaceCorrectAnswer::Encode() const {
    if (!Written)
        return QByteArray();
    TMemoryStream data;
    WriteStreamInteger(static_cast<qint32>(Holdings.size()), data);
    for (int j : Holdings)
        WriteStreamInteger(j, data);
    return data.Bytes();
}

// ---- answer state ----

TSelectAndPlaceAnswer TSelectAndPlaceAnswer::Unanswered(const TSelectAndPlaceData& AData) {
    TSelectAndPlaceAnswer result;
    // Each source object starts in its own place, and Activity stays false.
    for (int i = 0; i < AData.PlaceCount(); ++i)
        result.Holdings.push_back(AData.Places[static_cast<size_t>(i)].PlaceType == sppSourceObject ? i : -1);
    return result;
}

bool TSelectAndPlaceAnswer::HoldingsFit(const std::vector<int>& AHoldings, const TSelectAndPlaceData& AData,
                                        bool ASingleInstance) {
    const int n = AData.PlaceCount();
    // The length must match the place count before any index is used.
    if (static_cast<int>(AHoldings.size()) != n)
        return false;
    std::vector<int> uses(static_cast<size_t>(n), 0);
    for (int k = 0; k < n; ++k) {
        const int j = AHoldings[static_cast<size_t>(k)];
        if (j < -1 || j >= n)
            return false;
        if (j < 0)
            continue;
        const TSelectAndPlacePlace& place = AData.Places[static_cast<size_t>(k)];
        const TSelectAndPlacePlace& object = AData.Places[static_cast<size_t>(j)];
        // Only source objects travel, and only within their group.
        if (object.PlaceType != sppSourceObject || object.GroupIndex != place.GroupIndex)
            return false;
        // The holding place must itself be a source or a target; a place with any other type byte
        // may hold nothing.
        if (place.PlaceType != sppSourceObject && place.PlaceType != sppTargetPlace)
            return false;
        // uses counts, per source object, how many places hold it.
        ++uses[static_cast<size_t>(j)];
    }
    // Take place 0 as a source and 1 as a target of one group. Single instance accepts [-1, 0]
    // (moved) and rejects [0, 0] (two uses). Multiple instance accepts [0, 0] and rejects [-1, 0]
    // (object not at home).
    for (int k = 0; k < n; ++k) {
        if (AData.Places[static_cast<size_t>(k)].PlaceType != sppSourceObject)
            continue;
        // A moved object sits in exactly one place; a copied one stays home.
        if (ASingleInstance ? uses[static_cast<size_t>(k)] != 1 : AHoldings[static_cast<size_t>(k)] != k)
            return false;
    }
    return true;
}

std::optional<TSelectAndPlaceAnswer> TSelectAndPlaceAnswer::Decode(const QByteArray& AState,
                                                                   const TSelectAndPlaceData& AData,
                                                                   bool ASingleInstance) {
    if (AState.isEmpty())
        return std::nullopt;
    TSelectAndPlaceAnswer result;
    const bool ok = DecodeStateBytes([&] {
        TMemoryStream state(AState);
        const qint32 count = ReadStreamInteger(state);
        // The bytes must hold count int32 holdings plus one Boolean byte, and qint64 keeps count *
        // 4 from overflowing. A count other than the place count rejects the state.
        if (count != AData.PlaceCount() || qint64(count) * 4 + 1 > state.Remaining())
            return false;
        for (qint32 k = 0; k < count; ++k)
            result.Holdings.push_back(ReadStreamInteger(state));
        result.Activity = ReadStreamBoolean(state);
        // A state that reads fully but breaks the drag rules is rejected like a damaged one.
        return HoldingsFit(result.Holdings, AData, ASingleInstance);
    });
    if (!ok)
        return std::nullopt;
    return result;
}

QByteArray TSelectAndPlaceAnswer::Encode() const {
    TMemoryStream state;
    // There is no Written flag here: an answer always encodes, even with no places.
    WriteStreamInteger(static_cast<qint32>(Holdings.size()), state);
    for (int j : Holdings)
        WriteStreamInteger(j, state);
    WriteStreamBoolean(Activity, state);
    return state.Bytes();
}

QString TSelectAndPlaceAnswer::ReviewString() const {
    return Activity ? LocalizedText(QStringLiteral("SELECT_AND_PLACE")) : QString();
}

int TSelectAndPlaceAnswer::Score(const TSelectAndPlaceData& AData, const TSelectAndPlaceCorrectAnswer& ACorrect,
                                 int APoints) const {
    int n = 0;
    int s = 0;
    // Only target places are scored; source places are skipped even when they hold an object.
    for (int k = 0; k < AData.PlaceCount(); ++k) {
        if (AData.Places[static_cast<size_t>(k)].PlaceType != sppTargetPlace)
            continue;
        const int right = ACorrect.RightObject(k);
        // Holdings shorter than the places count as empty for the missing targets.
        const int held = k < static_cast<int>(Holdings.size()) ? Holdings[static_cast<size_t>(k)] : -1;
        // E.g. in multiple instance, take three targets with right objects 0, 1 and none, holding
        // 0, 0 and 1. This gives n 3 and s 1 - 1 - 1 = -1.
        if (right >= 0) {
            ++n;
            if (held >= 0)
                s += held == right ? 1 : -1;
        } else if (held >= 0) {
            ++n;
            --s;
        }
    }
    return PartialCreditScore(s, n, APoints);
}

TSelectAndPlaceQuestionForm TSelectAndPlaceQuestionForm::Decode(const TImageQuestion& AQuestion) {
    TSelectAndPlaceQuestionForm form;
    form.Data = TSelectAndPlaceData::Decode(AQuestion.QuestionData().Bytes());
    // The strict decoder is used here, so a correct answer whose count differs from the place
    // count raises.
    form.Correct = TSelectAndPlaceCorrectAnswer::Decode(AQuestion.CorrectAnswerData().Bytes(), form.Data.PlaceCount());
    // Any drag type other than dtSingleInstance counts as multiple instance.
    form.SingleInstance = AQuestion.DragDropType() == dtSingleInstance;
    return form;
}

}  // namespace zel
