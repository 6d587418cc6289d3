#include "model/FillInTheBlankKind.h"

#include "model/QuestionKinds.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"

namespace zel {

namespace {

// Runs of the space character (tabs and others stay) become one space.
QString CollapseSpaces(const QString& AText) {
    QString result;
    result.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i)
        if (AText[i] != QLatin1Char(' ') || i == 0 || AText[i - 1] != QLatin1Char(' '))
            result += AText[i];
    return result;
}

// Only A-Z are lowered: other letters keep their case.
QString LowerAscii(const QString& AText) {
    QString result = AText;
    for (QChar& ch : result)
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            ch = QChar(ch.unicode() + (u'a' - u'A'));
    return result;
}

}  // namespace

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
    if (AData.isEmpty()) {
        result.Written = false;
        return result;
    }
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
        TMemoryStream block;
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
    if (AData.isEmpty() || ACount <= 0)
        return result;
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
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
    result.CaseSensitive = AQuestion.CaseSensitive;
    result.IgnoreMultipleSpaces = AQuestion.IgnoreMultipleSpaces;
    result.TrimUserResponse = AQuestion.TrimUserResponse;
    return result;
}

QByteArray TFillInTheBlankCorrectAnswer::Encode(const TZELCodec& ACodec) const {
    TMemoryStream data;
    for (const QString& answer : Answers)
        ACodec.WriteString(answer, data);
    return data.Bytes();
}

bool TFillInTheBlankCorrectAnswer::Matches(const QString& AResponse) const {
    QString s = AResponse;
    if (TrimUserResponse)
        s = TrimControlAndSpaces(s);
    if (IgnoreMultipleSpaces)
        s = CollapseSpaces(s);
    if (!CaseSensitive)
        s = LowerAscii(s);
    for (const QString& answer : Answers)
        if ((CaseSensitive ? answer : LowerAscii(answer)) == s)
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
