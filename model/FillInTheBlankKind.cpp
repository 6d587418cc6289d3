/*
 * Turns the fill-in-the-blank question blocks, accepted answers and answer state into bytes and
 * back, and scores a typed response. Question data and accepted answers go through the question's
 * codec. The answer state is one plain stream string. Matches normalises the response once,
 * trimming, collapsing spaces and folding A-Z as the options say, into a stack buffer. It then
 * compares that buffer with each accepted answer, folding only the answer's side.
 */
#include "model/FillInTheBlankKind.h"

#include "model/QuestionKinds.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"

#include <QVarLengthArray>

#include <algorithm>

namespace zel {

// The two scans stop at each other, so an all-blank string gives an empty result; "\t ab \n" ends
// with first 2, last 4, giving "ab".
QString TrimControlAndSpaces(const QString& AText) {
    qsizetype first = 0;
    qsizetype last = AText.size();
    while (first < last && AText[first].unicode() <= u' ')
        ++first;
    while (last > first && AText[last - 1].unicode() <= u' ')
        --last;
    return AText.mid(first, last - first);
}

// ---- data ----

TFillInTheBlankData TFillInTheBlankData::Decode(const QByteArray& AData, const TZELCodec& ACodec) {
    TFillInTheBlankData result;
    // No codec read runs for empty data, so both blocks stay empty and Encode gives empty bytes
    // back.
    if (AData.isEmpty()) {
        result.Written = false;
        return result;
    }
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
        TMemoryStream block;
        // The question text comes first and the explanation second, the order Encode writes them
        // in.
        ACodec.ReadBlob(data, block);
        result.QuestionText = block.Bytes();
        block.Clear();
        ACodec.ReadBlob(data, block);
        result.Explanation = block.Bytes();
    });
    return result;
}

TFillInTheBlankData TFillInTheBlankData::Decode(const TFillInTheBlankQuestion& AQuestion) {
    return Decode(AQuestion.QuestionData().Bytes(), AQuestion.DataCodec());
}

QByteArray TFillInTheBlankData::Encode(const TZELCodec& ACodec) const {
    // An unwritten question encodes as empty bytes, which Decode reads back as not written.
    if (!Written)
        return QByteArray();
    TMemoryStream data;
    TMemoryStream text(QuestionText);
    ACodec.WriteBlob(text, data);
    TMemoryStream explanation(Explanation);
    ACodec.WriteBlob(explanation, data);
    return data.Bytes();
}

// ---- correct answer ----

TFillInTheBlankCorrectAnswer TFillInTheBlankCorrectAnswer::Decode(const QByteArray& AData, const TZELCodec& ACodec,
                                                                  int ACount) {
    TFillInTheBlankCorrectAnswer result;
    // With no data or a non-positive count, the answer list stays empty and the options keep their
    // defaults.
    if (AData.isEmpty() || ACount <= 0)
        return result;
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
        // Each string takes at least MinItemSize bytes, so an impossible count fails before any
        // read. With count 1000 and a minimum of 5, the data needs 5000 bytes. The qint64 product
        // cannot overflow.
        if (qint64(ACount) * ACodec.MinItemSize() > data.Size())
            throw EZELIncorrectFileFormat();
        for (int i = 0; i < ACount; ++i)
            result.Answers << ACodec.ReadString(data);
    });
    return result;
}

TFillInTheBlankCorrectAnswer TFillInTheBlankCorrectAnswer::Decode(const TFillInTheBlankQuestion& AQuestion) {
    TFillInTheBlankCorrectAnswer result =
        Decode(AQuestion.CorrectAnswerData().Bytes(), AQuestion.DataCodec(), AQuestion.CorrectAnswerCount);
    // The options live in the question record, not in the answer bytes.
    result.CaseSensitive = AQuestion.CaseSensitive;
    result.IgnoreMultipleSpaces = AQuestion.IgnoreMultipleSpaces;
    result.TrimUserResponse = AQuestion.TrimUserResponse;
    return result;
}

QByteArray TFillInTheBlankCorrectAnswer::Encode(const TZELCodec& ACodec) const {
    // No count is written; Decode takes it from the question.
    TMemoryStream data;
    for (const QString& answer : Answers)
        ACodec.WriteString(answer, data);
    return data.Bytes();
}

namespace {

QChar LowerAsciiChar(QChar ACh) {
    // Only A-Z fold, so a letter such as 'Ä' compares as it is on both sides.
    return ACh >= QLatin1Char('A') && ACh <= QLatin1Char('Z') ? QChar(ACh.unicode() + (u'a' - u'A')) : ACh;
}

// The normalised response stays on the stack: a session compares thousands
// of these.
using TNormalisedResponse = QVarLengthArray<QChar, 64>;

// AAnswer as stored against the normalised response: A-Z folded on the
// answer's side too unless the case counts. No copy of the answer is made.
bool SameAnswer(const TNormalisedResponse& ANormalised, const QString& AAnswer, bool ACaseSensitive) {
    // Stored answers are neither trimmed nor collapsed, so they must equal the normalised
    // response's length exactly.
    if (ANormalised.size() != AAnswer.size())
        return false;
    if (ACaseSensitive)
        return std::equal(ANormalised.cbegin(), ANormalised.cend(), AAnswer.cbegin());
    // The response side was already folded in Matches.
    for (qsizetype i = 0; i < AAnswer.size(); ++i)
        if (LowerAsciiChar(AAnswer[i]) != ANormalised[i])
            return false;
    return true;
}

}  // namespace

bool TFillInTheBlankCorrectAnswer::Matches(const QString& AResponse) const {
    // The options in one pass: trim, collapse runs of spaces, fold A-Z.
    qsizetype first = 0;
    qsizetype last = AResponse.size();
    if (TrimUserResponse) {
        while (first < last && AResponse[first].unicode() <= u' ')
            ++first;
        while (last > first && AResponse[last - 1].unicode() <= u' ')
            --last;
    }
    TNormalisedResponse s;
    s.reserve(last - first);
    for (qsizetype i = first; i < last; ++i) {
        const QChar ch = AResponse[i];
        // Only U+0020 collapses, checked against the raw previous character: "a   b" becomes "a
        // b", and a tab is kept.
        if (IgnoreMultipleSpaces && ch == QLatin1Char(' ') && i > first && AResponse[i - 1] == QLatin1Char(' '))
            continue;
        s.append(CaseSensitive ? ch : LowerAsciiChar(ch));
    }
    // With no accepted answers, no response matches.
    for (const QString& answer : Answers)
        if (SameAnswer(s, answer, CaseSensitive))
            return true;
    return false;
}

// ---- answer state ----

std::optional<TFillInTheBlankAnswer> TFillInTheBlankAnswer::Decode(const QByteArray& AState) {
    if (AState.isEmpty())
        return std::nullopt;
    TFillInTheBlankAnswer result;
    const bool ok = DecodeStateBytes([&] {
        TMemoryStream state(AState);
        result.Response = ReadStreamString(state);
        return true;
    });
    // When DecodeStateBytes reports failure, the whole answer is dropped rather than half read.
    if (!ok)
        return std::nullopt;
    return result;
}

QByteArray TFillInTheBlankAnswer::Encode() const {
    TMemoryStream state;
    WriteStreamString(Response, state);
    return state.Bytes();
}

QString TFillInTheBlankAnswer::TrimmedResponse() const { return TrimControlAndSpaces(Response); }

}  // namespace zel
