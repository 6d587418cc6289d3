#pragma once

// The stored type bytes of exams and of the sets of case-study exams, shared
// by the document's objects and the reader's references. The type bytes of
// questions are TQuestionTypeCode in ZELQuestion.h.

#include <QtGlobal>

namespace zel {

enum TExamType : quint8 { etStandard = 0, etCaseStudyBased = 1 };

enum TQuestionSetType : quint8 { qstQuestionSet = 0, qstTestlet = 1 };

}  // namespace zel
