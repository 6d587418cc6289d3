#include "model/QuestionKinds.h"

#include "model/FillInTheBlankKind.h"
#include "model/HotAreaKind.h"
#include "model/MultipleChoiceKind.h"
#include "model/PointAndShootKind.h"
#include "model/SelectAndPlaceKind.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"

namespace zel {

void DecodeQuestionBytes(const std::function<void()>& ADecode) {
    try {
        ADecode();
    } catch (const EReadError&) {
        throw EZELIncorrectFileFormat();
    }
}

bool DecodeStateBytes(const std::function<bool()>& ADecode) {
    try {
        return ADecode();
    } catch (const EStreamError&) {
        return false;
    } catch (const EZELFileException&) {
        return false;
    }
}

namespace {

// What a stored state comes to: its score and its review text.
struct TStoredAnswer {
    int Score = 0;
    QString Review;
};

template <typename TQuestionClass>
const TQuestionClass& As(const TQuestion& AQuestion) {
    const auto* question = dynamic_cast<const TQuestionClass*>(&AQuestion);
    if (!question)
        throw EZELIncorrectFileFormat();
    return *question;
}

TStoredAnswer ReadMultipleChoice(const TQuestion& AQuestion, const QByteArray& AState) {
    const auto& question = As<TMultipleChoiceQuestion>(AQuestion);
    const bool single = question.QuestionKindType() == qtSingleChoice;
    const TMultipleChoiceCorrectAnswer correct = TMultipleChoiceCorrectAnswer::Decode(question);
    const auto answer = TMultipleChoiceAnswer::Decode(AState, question.ChoiceCount);
    if (!answer)
        return {};
    return {answer->Score(correct, single, question.ComplexityLevel), answer->ReviewString(single)};
}

TStoredAnswer ReadFillInTheBlank(const TQuestion& AQuestion, const QByteArray& AState) {
    const auto& question = As<TFillInTheBlankQuestion>(AQuestion);
    const TFillInTheBlankCorrectAnswer correct = TFillInTheBlankCorrectAnswer::Decode(question);
    const auto answer = TFillInTheBlankAnswer::Decode(AState);
    if (!answer)
        return {};
    return {answer->Score(correct, question.ComplexityLevel), answer->ReviewString()};
}

TStoredAnswer ReadSelectAndPlace(const TQuestion& AQuestion, const QByteArray& AState) {
    const auto& question = As<TImageQuestion>(AQuestion);
    const TSelectAndPlaceQuestionForm form = TSelectAndPlaceQuestionForm::Decode(question);
    const auto answer = TSelectAndPlaceAnswer::Decode(AState, form.Data, form.SingleInstance);
    if (!answer)
        return {};
    return {answer->Score(form.Data, form.Correct, question.ComplexityLevel), answer->ReviewString()};
}

TStoredAnswer ReadPointAndShoot(const TQuestion& AQuestion, const QByteArray& AState) {
    const auto& question = As<TImageQuestion>(AQuestion);
    const TPointAndShootCorrectAnswer correct = TPointAndShootCorrectAnswer::Decode(question);
    const auto answer = TPointAndShootAnswer::Decode(AState);
    if (!answer)
        return {};
    return {answer->Score(correct, question.ComplexityLevel), answer->ReviewString()};
}

TStoredAnswer ReadHotArea(const TQuestion& AQuestion, const QByteArray& AState) {
    const auto& question = As<TImageQuestion>(AQuestion);
    const THotAreaQuestionForm form = THotAreaQuestionForm::Decode(question);
    const auto answer = THotAreaAnswer::Decode(AState, static_cast<int>(form.Data.Areas.size()));
    if (!answer)
        return {};
    return {answer->Score(form.Correct, question.ComplexityLevel), answer->ReviewString()};
}

using TStoredAnswerReader = TStoredAnswer (*)(const TQuestion&, const QByteArray&);

TStoredAnswerReader ReaderOf(quint8 AType) {
    switch (AType & 0x7F) {
    case qtSingleChoice:
    case qtMultipleChoice:
        return &ReadMultipleChoice;
    case qtFillInTheBlank:
        return &ReadFillInTheBlank;
    case qtSelectAndPlace:
        return &ReadSelectAndPlace;
    case qtPointAndShoot:
        return &ReadPointAndShoot;
    case qtHotArea:
        return &ReadHotArea;
    default:
        // Drop and connect and the tree kinds join here with their kind files.
        return nullptr;
    }
}

TStoredAnswer ReadStoredAnswer(const TQuestion& AQuestion, const QByteArray& AState) {
    const TStoredAnswerReader reader = ReaderOf(AQuestion.QuestionKindType());
    if (!reader || AState.isEmpty())
        return {};
    try {
        return reader(AQuestion, AState);
    } catch (const EZELException&) {
        return {};  // damaged question data: nothing can be earned
    }
}

}  // namespace

int ScoreStoredAnswer(const TQuestion& AQuestion, const QByteArray& AState) {
    return ReadStoredAnswer(AQuestion, AState).Score;
}

QString ReviewStoredAnswer(const TQuestion& AQuestion, const QByteArray& AState) {
    return ReadStoredAnswer(AQuestion, AState).Review;
}

bool StoredAnswerIsEmpty(const TQuestion& AQuestion, const QByteArray& AState) {
    return ReadStoredAnswer(AQuestion, AState).Review.isEmpty();
}

bool StoredAnswerIsScorable(quint8 AType) { return ReaderOf(AType) != nullptr; }

}  // namespace zel
