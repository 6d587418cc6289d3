/*
 * Decodes and encodes multiple-choice questions in three forms: the codec-wrapped text blocks of
 * the question data, the letters of the correct answer, and the answer state. The state is a
 * shuffled row order followed by the response string. Scoring is all or nothing. Question-side
 * decoders raise EZELIncorrectFileFormat through DecodeQuestionBytes, while state decoders return
 * nullopt through DecodeStateBytes. Correct letters name choices in the question's own order and
 * the response names display rows, so scoring maps each row through Order before comparing the
 * two.
 */
#include "model/MultipleChoiceKind.h"

#include "model/QuestionKinds.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"

#include <QVarLengthArray>

#include <algorithm>

namespace zel {

namespace {

// ACodec.ReadBlob moves one block from ASource into a fresh memory stream, so each block comes
// back as a QByteArray of its own.
QByteArray ReadBlock(const TZELCodec& ACodec, TStream& ASource) {
    TMemoryStream block;
    ACodec.ReadBlob(ASource, block);
    return block.Bytes();
}

void WriteBlock(const TZELCodec& ACodec, const QByteArray& ABlock, TStream& ADest) {
    TMemoryStream block(ABlock);
    ACodec.WriteBlob(block, ADest);
}

}  // namespace

// ---- data ----

bool IsFillerChoiceBlock(const QByteArray& ABlock) {
    // Only a block of exactly five bytes can be the filler.
    if (ABlock.size() != 5)
        return false;
    // Written in the pair of the mode in force; a question of an older file
    // keeps the pair of the file that wrote it.
    for (int pair = 0; pair <= 4; ++pair) {
        // Each attempt needs a fresh stream read from the block's start; the first pair whose read
        // returns 0 identifies the filler.
        TMemoryStream block(ABlock);
        quint8 state = 0;
        if (scramble::ReadInt(pair, block, state) == 0)
            return true;
    }
    return false;
}

TMultipleChoiceData TMultipleChoiceData::Decode(const QByteArray& AData, const TZELCodec& ACodec, int AChoiceCount,
                                                bool AHasCaseStudy) {
    TMultipleChoiceData result;
    result.HasCaseStudy = AHasCaseStudy;
    // A negative count raises even when the data are empty.
    if (AChoiceCount < 0)
        throw EZELIncorrectFileFormat();
    if (AData.isEmpty()) {
        result.Written = false;
        return result;
    }
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
        // Every block takes at least its length prefix.
        const qint64 blocks = qint64(AChoiceCount) + 2 + (AHasCaseStudy ? 1 : 0);
        if (blocks * ACodec.MinItemSize() > data.Size())
            throw EZELIncorrectFileFormat();
        // Block order must match Encode: text, case study, choices, explanation.
        result.QuestionText = ReadBlock(ACodec, data);
        if (AHasCaseStudy)
            result.CaseStudy = ReadBlock(ACodec, data);
        result.Choices.reserve(static_cast<size_t>(AChoiceCount));
        for (int i = 0; i < AChoiceCount; ++i)
            result.Choices.push_back(ReadBlock(ACodec, data));
        result.Explanation = ReadBlock(ACodec, data);
    });
    return result;
}

TMultipleChoiceData TMultipleChoiceData::Decode(const TMultipleChoiceQuestion& AQuestion) {
    return Decode(AQuestion.QuestionData().Bytes(), AQuestion.DataCodec(), AQuestion.ChoiceCount,
                  AQuestion.HasCaseStudy);
}

QByteArray TMultipleChoiceData::Encode(const TZELCodec& ACodec) const {
    if (!Written)
        return QByteArray();
    TMemoryStream data;
    WriteBlock(ACodec, QuestionText, data);
    if (HasCaseStudy)
        WriteBlock(ACodec, CaseStudy, data);
    for (const QByteArray& choice : Choices)
        WriteBlock(ACodec, choice, data);
    WriteBlock(ACodec, Explanation, data);
    return data.Bytes();
}

// ---- correct answer ----

TMultipleChoiceCorrectAnswer TMultipleChoiceCorrectAnswer::Decode(const QByteArray& ABytes, int AChoiceCount) {
    TMultipleChoiceCorrectAnswer result;
    // One Latin-1 byte per letter.
    result.Letters = QString::fromLatin1(ABytes);
    // A letter past the choices names none of them and never matches;
    // changing the choice count drops it.
    for (QChar letter : result.Letters) {
        const int number = letter.unicode() - u'A' + 1;
        // A character below 'A' raises. A number past the choice count raises only when the
        // character also lies after 'Z'. With 3 choices, 'E' loads and names nothing, while '['
        // raises.
        if (number < 1 || (number > AChoiceCount && letter > u'Z'))
            throw EZELIncorrectFileFormat();
    }
    return result;
}

TMultipleChoiceCorrectAnswer TMultipleChoiceCorrectAnswer::Decode(const TMultipleChoiceQuestion& AQuestion) {
    return Decode(AQuestion.CorrectAnswerData().Bytes(), AQuestion.ChoiceCount);
}

QByteArray TMultipleChoiceCorrectAnswer::Encode() const { return Letters.toLatin1(); }

// Row i gets its letter when the choice shown there, AOrder[i], is among Letters. Letters "B" with
// Order [3, 1, 2] gives "C", since row 2 shows choice 2.
QString TMultipleChoiceCorrectAnswer::DisplayLetters(const std::vector<int>& AOrder) const {
    QString shown;
    for (size_t i = 0; i < AOrder.size(); ++i)
        if (Letters.contains(QChar(char16_t(u'A' + AOrder[i] - 1))))
            shown += QChar(char16_t(u'A' + i));
    return shown;
}

// ---- answer state ----

TMultipleChoiceAnswer TMultipleChoiceAnswer::Unanswered(int AChoiceCount) {
    TMultipleChoiceAnswer result;
    for (int i = 1; i <= AChoiceCount; ++i)
        result.Order.push_back(i);
    return result;
}

namespace {

bool ReadOrder(TStream& AState, int AChoiceCount, std::vector<int>& AOrder) {
    // Each entry is an int32, so a count whose entries cannot fit in the stream is refused before
    // the allocation below; a negative count is refused too.
    if (AChoiceCount < 0 || qint64(AChoiceCount) * 4 > AState.Size())
        return false;
    std::vector<bool> seen(static_cast<size_t>(AChoiceCount), false);
    AOrder.clear();
    AOrder.reserve(static_cast<size_t>(AChoiceCount));
    for (int i = 0; i < AChoiceCount; ++i) {
        const qint32 number = ReadStreamInteger(AState);
        // An out-of-range or repeated number means the order is no permutation of 1..AChoiceCount.
        if (number < 1 || number > AChoiceCount || seen[static_cast<size_t>(number - 1)])
            return false;
        seen[static_cast<size_t>(number - 1)] = true;
        AOrder.push_back(number);
    }
    return true;
}

}  // namespace

std::optional<TMultipleChoiceAnswer> TMultipleChoiceAnswer::Decode(const QByteArray& AState, int AChoiceCount) {
    if (AState.isEmpty())
        return std::nullopt;
    TMultipleChoiceAnswer result;
    const bool ok = DecodeStateBytes([&] {
        TMemoryStream state(AState);
        // The response string follows the order entries directly.
        if (!ReadOrder(state, AChoiceCount, result.Order))
            return false;
        result.Response = ReadStreamString(state);
        return true;
    });
    if (!ok)
        return std::nullopt;
    return result;
}

std::optional<std::vector<int>> TMultipleChoiceAnswer::DecodeOrder(const QByteArray& AState, int AChoiceCount) {
    std::vector<int> order;
    // The && short-circuits, so an empty state never reaches the decoder.
    const bool ok = !AState.isEmpty() && DecodeStateBytes([&] {
        TMemoryStream state(AState);
        return ReadOrder(state, AChoiceCount, order);
    });
    if (!ok)
        return std::nullopt;
    return order;
}

std::optional<QString> TMultipleChoiceAnswer::DecodeResponse(const QByteArray& AState, int AChoiceCount) {
    QString response;
    const bool ok = !AState.isEmpty() && DecodeStateBytes([&] {
        TMemoryStream state(AState);
        // Skips AChoiceCount int32 entries without checking them, treating a negative count as
        // zero, so the response is read even when the order is damaged.
        state.SetPosition(qint64(std::max(AChoiceCount, 0)) * 4);
        response = ReadStreamString(state);
        return true;
    });
    if (!ok)
        return std::nullopt;
    return response;
}

QByteArray TMultipleChoiceAnswer::Encode() const {
    TMemoryStream state;
    // Writes the order entries, then the string, in the layout that ReadOrder and ReadStreamString
    // expect.
    for (int number : Order)
        WriteStreamInteger(number, state);
    WriteStreamString(Response, state);
    return state.Bytes();
}

namespace {

// The rows a response checks: letters past the rows ignored, only the
// first valid one for a single answer. Blanks are no letters, so the
// response needs no trimming first.
QVarLengthArray<bool, 32> CheckedRows(const QString& AResponse, int ARows, bool ASingle) {
    QVarLengthArray<bool, 32> checked(ARows, false);
    for (QChar ch : AResponse) {
        // 'A' is row 0. Blanks and any character outside the rows fall out of range and are
        // skipped.
        const int index = ch.unicode() - u'A';
        if (index < 0 || index >= ARows)
            continue;
        checked[index] = true;
        // For a single answer only the first valid letter counts: "CA" with 3 rows checks only row
        // C.
        if (ASingle)
            break;
    }
    return checked;
}

}  // namespace

QString TMultipleChoiceAnswer::CheckedLetters(bool ASingle) const {
    const int rows = static_cast<int>(Order.size());
    const auto checked = CheckedRows(Response, rows, ASingle);
    QString letters;
    for (int i = 0; i < rows; ++i)
        if (checked[i])
            letters += QChar(char16_t(u'A' + i));
    return letters;
}

int TMultipleChoiceAnswer::Score(const TMultipleChoiceCorrectAnswer& ACorrect, bool ASingle, int APoints) const {
    // CheckedLetters() == ACorrect.DisplayLetters(Order), row by row without
    // building either text: a session scores thousands of these.
    const int rows = static_cast<int>(Order.size());
    const auto checked = CheckedRows(Response, rows, ASingle);
    // The right choices once, by number, instead of a search per row.
    QVarLengthArray<bool, 32> right(rows + 1, false);
    for (QChar ch : ACorrect.Letters) {
        const int number = ch.unicode() - u'A' + 1;
        // Letters past the rows are left out here, just as DisplayLetters never matches them.
        if (number >= 1 && number <= rows)
            right[number] = true;
    }
    for (int i = 0; i < rows; ++i) {
        const int number = Order[static_cast<size_t>(i)];
        // Every row must be checked exactly when the choice it shows is right, and any mismatch
        // gives 0. Correct "A", Order [2, 1] and response "B" earn the full points: row 1 shows
        // choice 1 and is checked.
        if ((number >= 1 && number <= rows && right[number]) != checked[i])
            return 0;
    }
    return APoints;
}

}  // namespace zel
