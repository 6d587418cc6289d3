/*
 * Builds, for any question, the encoded answer state that earns its full points. It switches on
 * the question's kind, casts the question to the class that kind uses, and decodes the question's
 * own correct-answer data into the kind's answer or state type. Where that type has an activity
 * flag, it is set. The result is the type's Encode() bytes, which SampleExamTest passes to
 * ScoreStoredAnswer alongside empty bytes for the no-answer case.
 */
#pragma once

// The answer state a candidate who knows every answer leaves, built from a
// question's own correct answer, for every kind.

#include "model/BuildListAndReorderKind.h"
#include "model/CreateATreeKind.h"
#include "model/DropAndConnectKind.h"
#include "model/FillInTheBlankKind.h"
#include "model/HotAreaKind.h"
#include "model/MultipleChoiceKind.h"
#include "model/PointAndShootKind.h"
#include "model/SelectAndPlaceKind.h"
#include "model/ZELQuestion.h"

namespace zel::player::test {

inline QByteArray RightAnswerState(const TQuestion& AQuestion) {
    // Bit 7 of the type byte is masked off, so two type bytes that differ only there pick the same
    // case.
    switch (AQuestion.ObjectTypeByte() & 0x7F) {
    case qtSingleChoice:
    case qtMultipleChoice: {
        const auto& choice = dynamic_cast<const TMultipleChoiceQuestion&>(AQuestion);
        // The answer starts with one empty slot per choice; only its Response is then replaced by
        // the correct letters.
        TMultipleChoiceAnswer answer = TMultipleChoiceAnswer::Unanswered(choice.ChoiceCount);
        answer.Response = TMultipleChoiceCorrectAnswer::Decode(choice).Letters;
        return answer.Encode();
    }
    case qtFillInTheBlank: {
        const auto& blank = dynamic_cast<const TFillInTheBlankQuestion&>(AQuestion);
        // Only the first accepted answer is used, which is enough for full points.
        return TFillInTheBlankAnswer{TFillInTheBlankCorrectAnswer::Decode(blank).Answers.value(0)}.Encode();
    }
    case qtHotArea: {
        const THotAreaQuestionForm form = THotAreaQuestionForm::Decode(dynamic_cast<const TImageQuestion&>(AQuestion));
        THotAreaAnswer answer = THotAreaAnswer::Unanswered(int(form.Data.Areas.size()));
        // Each area gets exactly the checked state the correct answer gives it, so right areas are
        // checked and wrong ones left clear.
        for (size_t i = 0; i < answer.Checked.size(); ++i)
            answer.Checked[i] = form.Correct.IsRight(int(i));
        answer.Activity = true;
        return answer.Encode();
    }
    case qtPointAndShoot: {
        const auto aim = TPointAndShootCorrectAnswer::Decode(dynamic_cast<const TImageQuestion&>(AQuestion));
        TPointAndShootAnswer answer;
        // The aim is the centre of the target rectangle, by integer division: Left 10 and Right 31
        // give X 20.
        answer.X = (aim.Rect.Left + aim.Rect.Right) / 2;
        answer.Y = (aim.Rect.Top + aim.Rect.Bottom) / 2;
        answer.Activity = true;
        return answer.Encode();
    }
    case qtSelectAndPlace: {
        const auto form = TSelectAndPlaceQuestionForm::Decode(dynamic_cast<const TImageQuestion&>(AQuestion));
        return TSelectAndPlaceAnswer{form.Correct.Holdings, true}.Encode();
    }
    case qtDropAndConnect: {
        const auto& connect = dynamic_cast<const TDropAndConnectQuestion&>(AQuestion);
        const TDropAndConnectData data = TDropAndConnectData::Of(connect);
        TDropAndConnectState state;
        // The box positions do not come from the answer: box i sits at (10, 10 + 100·i), so box 2
        // is at (10, 210). Only the relationships carry the answer.
        for (int i = 0; i < data.BoxCount(); ++i)
            state.Boxes.push_back(QPoint(10, 10 + 100 * i));
        const std::optional<TDropAndConnectAnswer> right = TDropAndConnectAnswer::Of(connect, data);
        for (const TDropRelationship& relationship : right->Relationships)
            state.Relationships.push_back({relationship, QPoint(50, 50)});
        state.WasActivity = true;
        return state.Encode();
    }
    case qtCreateATree: {
        const auto& tree = dynamic_cast<const TTreeQuestion&>(AQuestion);
        TCreateATreeState state;
        state.Placement = TCreateATreeAnswer::Of(tree, TCreateATreeData::Of(tree))->Placement;
        state.WasActivity = true;
        return state.Encode();
    }
    case qtBuildListAndReorder: {
        const auto& list = dynamic_cast<const TTreeQuestion&>(AQuestion);
        const TBuildListData data = TBuildListData::Of(list);
        TBuildListState state;
        state.ReorderOnly = list.ReorderOnly();
        // For a reorder-only list the correct order is built with that flag, which is also kept in
        // the state.
        state.List = TBuildListAnswer::CorrectOrder(TBuildListAnswer::Of(list, data), list.ReorderOnly(), data);
        state.WasActivity = true;
        return state.Encode();
    }
    default:
        // A kind without a case yields empty bytes, the same input the sample test scores as no
        // answer.
        return QByteArray();
    }
}

}  // namespace zel::player::test
