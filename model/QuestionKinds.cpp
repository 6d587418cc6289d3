/*
 * Puts the per-kind typed decoders behind one entry point for scoring and reviewing stored answer
 * states. TStoredAnswerReader decodes a question's correct-answer forms once, in its constructor
 * and only for wired kinds. Score and Review then decode each answer state against those forms. A
 * question whose data fail to decode leaves no forms, so every state scores 0 and reviews as
 * empty. The free functions build a new reader per call. DecodeQuestionBytes and DecodeStateBytes
 * set the two error rules: damaged question data raise, a damaged state yields false.
 */
#include "model/QuestionKinds.h"

#include "model/BuildListAndReorderKind.h"
#include "model/CreateATreeKind.h"
#include "model/DropAndConnectKind.h"
#include "model/FillInTheBlankKind.h"
#include "model/HotAreaKind.h"
#include "model/MultipleChoiceKind.h"
#include "model/PointAndShootKind.h"
#include "model/SelectAndPlaceKind.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "platform/Streams.h"

namespace zel {

// Copies the whole stream from position 0, whatever the current position, and leaves the stream
// rewound to 0. A null or empty stream gives empty bytes, which every decoder treats as no answer.
QByteArray StoredStateBytes(TStream* AStream) {
    if (!AStream || AStream->Size() <= 0)
        return QByteArray();
    QByteArray bytes(static_cast<qsizetype>(AStream->Size()), Qt::Uninitialized);
    AStream->SetPosition(0);
    AStream->ReadBuffer(bytes.data(), bytes.size());
    AStream->SetPosition(0);
    return bytes;
}

// Only EReadError, a short read, is turned into EZELIncorrectFileFormat; other exceptions pass
// through unchanged.
void DecodeQuestionBytes(const std::function<void()>& ADecode) {
    try {
        ADecode();
    } catch (const EReadError&) {
        throw EZELIncorrectFileFormat();
    }
}

// Stream errors and ZEL file exceptions both become false, so callers see a single outcome: no
// valid state. Other exceptions propagate.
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

// A question object of the wrong class for its type raises EZELIncorrectFileFormat instead of
// being used.
template <typename TQuestionClass>
const TQuestionClass& As(const TQuestion& AQuestion) {
    const auto* question = dynamic_cast<const TQuestionClass*>(&AQuestion);
    if (!question)
        throw EZELIncorrectFileFormat();
    return *question;
}

bool IsWired(quint8 AType) {
    switch (AType & 0x7F) {
    case qtSingleChoice:
    case qtMultipleChoice:
    case qtFillInTheBlank:
    case qtSelectAndPlace:
    case qtPointAndShoot:
    case qtHotArea:
    case qtDropAndConnect:
    case qtCreateATree:
    case qtBuildListAndReorder:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Only the forms of the question's own kind are filled.
struct TStoredAnswerReader::TForms {
    // The question's type byte, which picks the branch in Score and Review.
    quint8 Kind = 0;
    // ComplexityLevel serves as the question's points.
    int Points = 0;
    int ChoiceCount = 0;
    TMultipleChoiceCorrectAnswer Choice;
    TFillInTheBlankCorrectAnswer Blank;
    TSelectAndPlaceQuestionForm Places;
    TPointAndShootCorrectAnswer Aim;
    THotAreaQuestionForm Areas;
    TDropAndConnectData Connect;
    std::optional<TDropAndConnectAnswer> ConnectCorrect;
    TCreateATreeData Tree;
    TDragDropType TreeMode = dtSingleInstance;
    std::optional<TCreateATreeAnswer> TreeCorrect;
    TBuildListData List;
    std::vector<qint32> ListCorrect;
    bool ReorderOnly = false;
    bool OrderIsImportant = true;
};

TStoredAnswerReader::TStoredAnswerReader(const TQuestion& AQuestion) {
    if (!IsWired(AQuestion.QuestionKindType()))
        return;
    // The forms are built aside and moved into FForms only after every decode succeeded, so a
    // failure leaves FForms unset rather than half filled.
    auto forms = std::make_unique<TForms>();
    forms->Kind = AQuestion.QuestionKindType();
    forms->Points = AQuestion.ComplexityLevel;
    try {
        switch (forms->Kind) {
        case qtSingleChoice:
        case qtMultipleChoice: {
            const auto& question = As<TMultipleChoiceQuestion>(AQuestion);
            // Kept because answer states are decoded against this count later.
            forms->ChoiceCount = question.ChoiceCount;
            forms->Choice = TMultipleChoiceCorrectAnswer::Decode(question);
            break;
        }
        case qtFillInTheBlank:
            forms->Blank = TFillInTheBlankCorrectAnswer::Decode(As<TFillInTheBlankQuestion>(AQuestion));
            break;
        case qtSelectAndPlace:
            forms->Places = TSelectAndPlaceQuestionForm::Decode(As<TImageQuestion>(AQuestion));
            break;
        case qtPointAndShoot:
            forms->Aim = TPointAndShootCorrectAnswer::Decode(As<TImageQuestion>(AQuestion));
            break;
        case qtHotArea:
            forms->Areas = THotAreaQuestionForm::Decode(As<TImageQuestion>(AQuestion));
            break;
        case qtDropAndConnect: {
            const auto& question = As<TDropAndConnectQuestion>(AQuestion);
            forms->Connect = TDropAndConnectData::Of(question);
            forms->ConnectCorrect = TDropAndConnectAnswer::Of(question, forms->Connect);
            break;
        }
        case qtCreateATree: {
            const auto& question = As<TTreeQuestion>(AQuestion);
            forms->Tree = TCreateATreeData::Of(question);
            forms->TreeMode = question.DragDropType();
            forms->TreeCorrect = TCreateATreeAnswer::Of(question, forms->Tree);
            break;
        }
        case qtBuildListAndReorder: {
            const auto& question = As<TTreeQuestion>(AQuestion);
            forms->List = TBuildListData::Of(question);
            forms->ReorderOnly = question.ReorderOnly();
            forms->OrderIsImportant = question.OrderIsImportant;
            // The correct order is computed once here rather than for every state scored.
            forms->ListCorrect = TBuildListAnswer::CorrectOrder(TBuildListAnswer::Of(question, forms->List),
                                                                forms->ReorderOnly, forms->List);
            break;
        }
        default:
            return;
        }
    } catch (const EZELException&) {
        // Catches EZELException, so damaged data leave the reader formless instead of throwing to
        // the caller.
        return;  // damaged question data: nothing can be earned
    }
    FForms = std::move(forms);
}

TStoredAnswerReader::~TStoredAnswerReader() = default;
TStoredAnswerReader::TStoredAnswerReader(TStoredAnswerReader&&) noexcept = default;
TStoredAnswerReader& TStoredAnswerReader::operator=(TStoredAnswerReader&&) noexcept = default;

int TStoredAnswerReader::Score(const QByteArray& AState) const {
    // With no forms or an empty state, nothing is decoded and the score is 0.
    if (!FForms || AState.isEmpty())
        return 0;
    const TForms& f = *FForms;
    switch (f.Kind) {
    case qtSingleChoice:
    case qtMultipleChoice: {
        const auto answer = TMultipleChoiceAnswer::Decode(AState, f.ChoiceCount);
        // The single-choice type passes ASingle, so only the first valid letter of the response
        // counts.
        return answer ? answer->Score(f.Choice, f.Kind == qtSingleChoice, f.Points) : 0;
    }
    case qtFillInTheBlank: {
        const auto answer = TFillInTheBlankAnswer::Decode(AState);
        return answer ? answer->Score(f.Blank, f.Points) : 0;
    }
    case qtSelectAndPlace: {
        const auto answer = TSelectAndPlaceAnswer::Decode(AState, f.Places.Data, f.Places.SingleInstance);
        return answer ? answer->Score(f.Places.Data, f.Places.Correct, f.Points) : 0;
    }
    case qtPointAndShoot: {
        const auto answer = TPointAndShootAnswer::Decode(AState);
        return answer ? answer->Score(f.Aim, f.Points) : 0;
    }
    case qtHotArea: {
        // The area count comes from the question's data, so a state saved for a different number
        // of areas decodes as nothing.
        const auto answer = THotAreaAnswer::Decode(AState, static_cast<int>(f.Areas.Data.Areas.size()));
        return answer ? answer->Score(f.Areas.Correct, f.Points) : 0;
    }
    case qtDropAndConnect: {
        const auto answer = TDropAndConnectState::Decode(AState, f.Connect);
        return answer ? answer->Score(f.Connect, f.ConnectCorrect, f.Points) : 0;
    }
    case qtCreateATree: {
        const auto answer = TCreateATreeState::Decode(AState, f.TreeMode, f.Tree);
        return answer ? answer->Score(f.TreeCorrect, f.Points) : 0;
    }
    case qtBuildListAndReorder: {
        const auto answer = TBuildListState::Decode(AState, f.ReorderOnly, f.List);
        return answer ? answer->Score(f.ListCorrect, f.OrderIsImportant, f.Points) : 0;
    }
    default:
        return 0;
    }
}

// Uses the same dispatch and decoders as Score, returning an empty text wherever Score would
// return 0 for want of an answer.
QString TStoredAnswerReader::Review(const QByteArray& AState) const {
    if (!FForms || AState.isEmpty())
        return QString();
    const TForms& f = *FForms;
    switch (f.Kind) {
    case qtSingleChoice:
    case qtMultipleChoice: {
        const auto answer = TMultipleChoiceAnswer::Decode(AState, f.ChoiceCount);
        return answer ? answer->ReviewString(f.Kind == qtSingleChoice) : QString();
    }
    case qtFillInTheBlank: {
        const auto answer = TFillInTheBlankAnswer::Decode(AState);
        return answer ? answer->ReviewString() : QString();
    }
    case qtSelectAndPlace: {
        const auto answer = TSelectAndPlaceAnswer::Decode(AState, f.Places.Data, f.Places.SingleInstance);
        return answer ? answer->ReviewString() : QString();
    }
    case qtPointAndShoot: {
        const auto answer = TPointAndShootAnswer::Decode(AState);
        return answer ? answer->ReviewString() : QString();
    }
    case qtHotArea: {
        const auto answer = THotAreaAnswer::Decode(AState, static_cast<int>(f.Areas.Data.Areas.size()));
        return answer ? answer->ReviewString() : QString();
    }
    case qtDropAndConnect: {
        const auto answer = TDropAndConnectState::Decode(AState, f.Connect);
        return answer ? answer->ReviewString() : QString();
    }
    case qtCreateATree: {
        const auto answer = TCreateATreeState::Decode(AState, f.TreeMode, f.Tree);
        return answer ? answer->ReviewString() : QString();
    }
    case qtBuildListAndReorder: {
        const auto answer = TBuildListState::Decode(AState, f.ReorderOnly, f.List);
        return answer ? answer->ReviewString() : QString();
    }
    default:
        return QString();
    }
}

int ScoreStoredAnswer(const TQuestion& AQuestion, const QByteArray& AState) {
    // Builds a reader, and so decodes the question's forms again, on every call.
    return TStoredAnswerReader(AQuestion).Score(AState);
}

QString ReviewStoredAnswer(const TQuestion& AQuestion, const QByteArray& AState) {
    return TStoredAnswerReader(AQuestion).Review(AState);
}

bool StoredAnswerIsEmpty(const TQuestion& AQuestion, const QByteArray& AState) {
    return TStoredAnswerReader(AQuestion).IsEmpty(AState);
}

// True for any wired kind, whether or not that question's data decode.
bool StoredAnswerIsScorable(quint8 AType) { return IsWired(AType); }

}  // namespace zel
