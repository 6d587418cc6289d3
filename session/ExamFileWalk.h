#pragma once

// The questions of an open exam file in file order: exam by exam, question
// by question in a standard file; case-study exam by case-study exam, set by
// set, question by question in a case-study file.

#include <type_traits>

#include "model/ZELReader.h"

namespace zel {

struct TQuestionPlace {
    int ExamIndex = 0;
    // -1 for a question of a standard exam.
    int QuestionSetIndex = -1;
    // Index within its exam (standard) or its set (case study).
    int QuestionIndex = 0;
    TQuestionRef* QuestionRef = nullptr;
    TQuestionSetRef* QuestionSetRef = nullptr;
};

// Calls AVisit for every question; a visitor that returns false stops the
// walk (a void visitor never does).
template <class TVisit>
void ForEachQuestion(const TZELReader& AReader, TVisit AVisit) {
    const auto visit = [&](TQuestionPlace& APlace) {
        if constexpr (std::is_same_v<decltype(AVisit(APlace)), void>) {
            AVisit(APlace);
            return true;
        } else {
            return static_cast<bool>(AVisit(APlace));
        }
    };
    for (int e = 0; e < AReader.ExamCount(); ++e) {
        TQuestionPlace place;
        place.ExamIndex = e;
        if (TCaseStudyExamRef* caseStudy = AReader.GetCaseStudyExamRef(e)) {
            for (int s = 0; s < caseStudy->QuestionSetCount(); ++s) {
                TQuestionSetRef* set = caseStudy->GetQuestionSetRef(s);
                place.QuestionSetIndex = s;
                place.QuestionSetRef = set;
                for (int q = 0; q < set->GetQuestionCount(); ++q) {
                    place.QuestionIndex = q;
                    place.QuestionRef = set->GetQuestionRef(q);
                    if (!visit(place))
                        return;
                }
            }
        } else {
            const TExamRef* exam = AReader.GetExamRef(e);
            for (int q = 0; q < exam->GetQuestionCount(); ++q) {
                place.QuestionIndex = q;
                place.QuestionRef = exam->GetQuestionRef(q);
                if (!visit(place))
                    return;
            }
        }
    }
}

}  // namespace zel
