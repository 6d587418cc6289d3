/*
 * Decodes and encodes the three byte forms of a hot-area question: the area rectangles, the
 * per-area right flags and a taker's answer state. It also scores an answer against the right
 * flags. The question-side decoders run inside DecodeQuestionBytes, so a short read becomes
 * EZELIncorrectFileFormat; the answer decoder runs inside DecodeStateBytes and gives nullopt on
 * damage. The area count from THotAreaData bounds both the flags and the answer state, so
 * THotAreaQuestionForm::Decode decodes the data before the flags. Empty bytes decode as not
 * written and encode back to empty bytes.
 */
#include "model/HotAreaKind.h"

#include "model/PartialCredit.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"

#include <algorithm>
#include <cstdlib>

namespace zel {

namespace {

// Larger edges are no picture's: a damaged entry.
constexpr qint64 kMaxAreaExtent = 1 << 15;
// Four int32 edges per rectangle. ReadDataCount weighs the stored count against this entry size,
// so a count the remaining bytes cannot hold is refused before the reserve below.
constexpr qint64 kAreaEntrySize = 4 * 4;

}  // namespace

THotAreaData THotAreaData::Decode(const QByteArray& AData) {
    THotAreaData result;
    // Empty bytes mean never written, and Encode turns Written == false back into empty bytes. A
    // list of zero areas is different: it encodes as an int32 0.
    if (AData.isEmpty()) {
        result.Written = false;
        return result;
    }
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
        const qint32 count = TQuestion::ReadDataCount(data, kAreaEntrySize);
        // The count has already been weighed against the byte length, so this reservation is
        // bounded by the size of the data.
        result.Areas.reserve(static_cast<size_t>(count));
        for (qint32 i = 0; i < count; ++i) {
            TKindRect area;
            area.Left = ReadStreamInteger(data);
            area.Top = ReadStreamInteger(data);
            area.Right = ReadStreamInteger(data);
            area.Bottom = ReadStreamInteger(data);
            // Edges are widened to qint64 before std::abs, so even the most negative int32 has a
            // magnitude. One edge of 40000 exceeds 32768, and the whole decode raises.
            for (qint32 edge : {area.Left, area.Top, area.Right, area.Bottom})
                if (std::abs(qint64(edge)) > kMaxAreaExtent)
                    throw EZELIncorrectFileFormat();
            result.Areas.push_back(area);
        }
    });
    return result;
}

QByteArray THotAreaData::Encode() const {
    if (!Written)
        return QByteArray();
    TMemoryStream data;
    WriteStreamInteger(static_cast<qint32>(Areas.size()), data);
    for (const TKindRect& area : Areas)
        for (qint32 edge : {area.Left, area.Top, area.Right, area.Bottom})
            WriteStreamInteger(edge, data);
    return data.Bytes();
}

THotAreaCorrectAnswer THotAreaCorrectAnswer::Decode(const QByteArray& AData, int AAreaCount) {
    THotAreaCorrectAnswer result;
    if (AData.isEmpty()) {
        result.Written = false;
        return result;
    }
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
        // One byte per Boolean flag.
        const qint32 count = TQuestion::ReadDataCount(data, 1);
        // Fewer flags than areas load, and IsRight treats the missing ones as not right. With 3
        // areas, 2 flags load and 4 flags raise.
        if (count > AAreaCount)
            throw EZELIncorrectFileFormat();
        for (qint32 i = 0; i < count; ++i)
            result.Flags.push_back(ReadStreamBoolean(data));
    });
    return result;
}

THotAreaCorrectAnswer THotAreaCorrectAnswer::DecodeTolerant(const QByteArray& AData, int AAreaCount) {
    THotAreaCorrectAnswer result;
    if (AData.isEmpty()) {
        result.Written = false;
        return result;
    }
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
        const qint32 count = TQuestion::ReadDataCount(data, 1);
        // Every stored flag is still read, so a count past the bytes raises as in Decode; only
        // flags beyond AAreaCount are dropped.
        for (qint32 i = 0; i < count; ++i) {
            const bool flag = ReadStreamBoolean(data);
            if (i < AAreaCount)
                result.Flags.push_back(flag);
        }
    });
    // Pads with false to exactly one flag per area; std::max turns a negative count into an empty
    // list. With 5 areas and 2 flags the result is [f0, f1, false, false, false]; with 1 area and
    // 3 flags it is [f0].
    result.Flags.resize(static_cast<size_t>(std::max(AAreaCount, 0)), false);
    return result;
}

QByteArray THotAreaCorrectAnswer::Encode() const {
    if (!Written)
        return QByteArray();
    TMemoryStream data;
    WriteStreamInteger(static_cast<qint32>(Flags.size()), data);
    for (bool flag : Flags)
        WriteStreamBoolean(flag, data);
    return data.Bytes();
}

std::optional<THotAreaAnswer> THotAreaAnswer::Decode(const QByteArray& AState, int AAreaCount) {
    if (AState.isEmpty())
        return std::nullopt;
    THotAreaAnswer result;
    const bool ok = DecodeStateBytes([&] {
        TMemoryStream state(AState);
        // The state must begin with this question's area count and still hold count + 1 bytes: one
        // per Checked flag and one for Activity. A state for another number of areas, or a short
        // one, gives nullopt before any flag is read.
        if (ReadStreamInteger(state) != AAreaCount || qint64(AAreaCount) + 1 > state.Remaining())
            return false;
        for (int i = 0; i < AAreaCount; ++i)
            result.Checked.push_back(ReadStreamBoolean(state));
        result.Activity = ReadStreamBoolean(state);
        return true;
    });
    if (!ok)
        return std::nullopt;
    return result;
}

QByteArray THotAreaAnswer::Encode() const {
    TMemoryStream state;
    // Count, then one Boolean per area, then Activity: the same order Decode reads.
    WriteStreamInteger(static_cast<qint32>(Checked.size()), state);
    for (bool checked : Checked)
        WriteStreamBoolean(checked, state);
    WriteStreamBoolean(Activity, state);
    return state.Bytes();
}

QString THotAreaAnswer::ReviewString() const {
    return Activity ? LocalizedText(QStringLiteral("HOT_AREA")) : QString();
}

int THotAreaAnswer::Score(const THotAreaCorrectAnswer& ACorrect, int APoints) const {
    int n = 0;
    int s = 0;
    // Walks the longer of the two lists. Right areas beyond the answer still count toward n, and
    // checked areas beyond the flags count as wrong.
    const int areas = std::max(static_cast<int>(Checked.size()), static_cast<int>(ACorrect.Flags.size()));
    for (int i = 0; i < areas; ++i) {
        const bool right = ACorrect.IsRight(i);
        if (right)
            ++n;
        if (i < static_cast<int>(Checked.size()) && Checked[static_cast<size_t>(i)])
            s += right ? 1 : -1;
    }
    // n == 0 (no right areas) gives the full points, and a negative s is floored at 0.
    return PartialCreditScore(s, n, APoints);
}

THotAreaQuestionForm THotAreaQuestionForm::Decode(const TImageQuestion& AQuestion) {
    THotAreaQuestionForm form;
    form.Data = THotAreaData::Decode(AQuestion.QuestionData().Bytes());
    // The data are decoded first because their area count limits the flags. An exception from
    // either decoder leaves this function.
    form.Correct = THotAreaCorrectAnswer::Decode(AQuestion.CorrectAnswerData().Bytes(),
                                                 static_cast<int>(form.Data.Areas.size()));
    return form;
}

}  // namespace zel
