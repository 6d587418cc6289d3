#pragma once

// A family of small types: the typed form of multiple-choice questions
// (types 0 and 1). Each has one decoder and one encoder of its bytes:
//  - TMultipleChoiceData, the question's blocks: question text, the case
//    study when the question has one, one document per choice, explanation;
//  - TMultipleChoiceCorrectAnswer, the letters of the correct choices in
//    the question's own order ('A' the first choice), one byte each;
//  - TMultipleChoiceAnswer, the answer state: the 1-based choice shown at
//    each row (one int32 per choice), then the checked display letters as a
//    string ('A' the first row shown).
// Scoring is all or nothing: the checked letters must equal the correct
// letters as the rows show them.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace zel {

class TMultipleChoiceQuestion;
class TZELCodec;

struct TMultipleChoiceData {
    QByteArray QuestionText;
    bool HasCaseStudy = false;
    QByteArray CaseStudy;
    std::vector<QByteArray> Choices;
    QByteArray Explanation;
    // False for a question whose blocks were never written (empty data).
    bool Written = true;

    // The blocks of AData in ACodec's form. A count the bytes cannot hold, a
    // block cut short or bytes behind the explanation are damage and raise
    // EZELIncorrectFileFormat. Empty data decode as not written.
    static TMultipleChoiceData Decode(const QByteArray& AData, const TZELCodec& ACodec, int AChoiceCount,
                                      bool AHasCaseStudy);
    static TMultipleChoiceData Decode(const TMultipleChoiceQuestion& AQuestion);
    QByteArray Encode(const TZELCodec& ACodec) const;
};

// True for the filler a question made from another kind's texts holds as
// each choice: the content of an empty block written as a block of its own
// (a scrambled zero, five bytes). It holds no document and stands for an
// empty choice; files may hold it instead of an empty block.
bool IsFillerChoiceBlock(const QByteArray& ABlock);

struct TMultipleChoiceCorrectAnswer {
    QString Letters;

    // A letter past the choices loads and names none; any other character
    // that names no choice raises EZELIncorrectFileFormat.
    static TMultipleChoiceCorrectAnswer Decode(const QByteArray& ABytes, int AChoiceCount);
    static TMultipleChoiceCorrectAnswer Decode(const TMultipleChoiceQuestion& AQuestion);
    QByteArray Encode() const;
    // The letters of the rows that show a correct choice, ascending, for
    // the rows' order (AOrder[i]: the 1-based choice shown at row i).
    QString DisplayLetters(const std::vector<int>& AOrder) const;
};

struct TMultipleChoiceAnswer {
    // The 1-based choice shown at each row: a permutation of 1..ChoiceCount.
    std::vector<int> Order;
    // The display letters as stored; CheckedLetters gives what they check.
    QString Response;

    // The unshuffled order of AChoiceCount rows, nothing checked.
    static TMultipleChoiceAnswer Unanswered(int AChoiceCount);
    // Nothing for no answer: empty, cut short, or an order that is not a
    // permutation of 1..AChoiceCount.
    static std::optional<TMultipleChoiceAnswer> Decode(const QByteArray& AState, int AChoiceCount);
    // The order at the front of a state, whatever follows it (a state may
    // fix a shuffled order in advance); nothing when it is no permutation.
    static std::optional<std::vector<int>> DecodeOrder(const QByteArray& AState, int AChoiceCount);
    // The response behind AChoiceCount order entries, whatever they hold
    // (printing shows what was answered even beside a damaged order);
    // nothing when the state is empty or cut short.
    static std::optional<QString> DecodeResponse(const QByteArray& AState, int AChoiceCount);
    QByteArray Encode() const;

    // The rows the response checks, as ascending display letters: the
    // response trimmed, letters past the rows ignored, and for a single
    // answer (ASingle) only the first valid letter.
    QString CheckedLetters(bool ASingle) const;
    // The review text: the checked letters.
    QString ReviewString(bool ASingle) const { return CheckedLetters(ASingle); }
    int Score(const TMultipleChoiceCorrectAnswer& ACorrect, bool ASingle, int APoints) const;
};

}  // namespace zel
