#pragma once

// A family of small types: the typed form of fill-in-the-blank questions
// (type 8). Each has one decoder and one encoder of its bytes:
//  - TFillInTheBlankData, the question's blocks: question text, explanation;
//  - TFillInTheBlankCorrectAnswer, the accepted answers (one stored string
//    each, as many as the question's count) with the comparison options
//    the question record carries;
//  - TFillInTheBlankAnswer, the answer state: the response exactly as
//    typed, as one string.
// A response is right when, after the options (trim, collapse runs of
// spaces, ignore the case of A-Z), it equals one of the accepted answers;
// all or nothing.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace zel {

class TFillInTheBlankQuestion;
class TZELCodec;

struct TFillInTheBlankData {
    QByteArray QuestionText;
    QByteArray Explanation;
    bool Written = true;

    // Raises EZELIncorrectFileFormat for blocks cut short; empty data decode
    // as not written.
    static TFillInTheBlankData Decode(const QByteArray& AData, const TZELCodec& ACodec);
    static TFillInTheBlankData Decode(const TFillInTheBlankQuestion& AQuestion);
    QByteArray Encode(const TZELCodec& ACodec) const;
};

struct TFillInTheBlankCorrectAnswer {
    QStringList Answers;
    bool CaseSensitive = false;
    bool IgnoreMultipleSpaces = true;
    bool TrimUserResponse = true;

    // AData holds ACount strings in ACodec's form (empty data: none stored).
    // A count the bytes cannot hold or a string cut short raises
    // EZELIncorrectFileFormat.
    static TFillInTheBlankCorrectAnswer Decode(const QByteArray& AData, const TZELCodec& ACodec, int ACount);
    // With the options of the question.
    static TFillInTheBlankCorrectAnswer Decode(const TFillInTheBlankQuestion& AQuestion);
    QByteArray Encode(const TZELCodec& ACodec) const;

    // Whether AResponse, after the options, equals one of the answers.
    bool Matches(const QString& AResponse) const;
};

struct TFillInTheBlankAnswer {
    QString Response;

    // Nothing for an empty or damaged state.
    static std::optional<TFillInTheBlankAnswer> Decode(const QByteArray& AState);
    QByteArray Encode() const;

    // The review text: the response as typed.
    QString ReviewString() const { return Response; }
    // The response as the answer review shows it: trimmed as the comparison
    // trims (characters up to code 32 at both ends).
    QString TrimmedResponse() const;
    int Score(const TFillInTheBlankCorrectAnswer& ACorrect, int APoints) const {
        return ACorrect.Matches(Response) ? APoints : 0;
    }
};

// Characters up to and including the space count as blanks at either end;
// a no-break space is kept.
QString TrimControlAndSpaces(const QString& AText);

}  // namespace zel
