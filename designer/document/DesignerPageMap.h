#pragma once

// Which editor page shows an object of the exam tree. The window's page
// collection keeps one page per kind; this is the rule that picks it.

#include "platform/ZELException.h"

#include <QtGlobal>

namespace zel {

class TTreeNodeHolder;

enum class TPageKind {
    pkProperties,
    pkCaseStudy,
    pkExam,
    pkMultipleChoice,
    pkFillInTheBlank,
    pkSelectAndPlace,
    pkPointAndShoot,
    pkHotArea,
    pkCreateATree,
    pkDropAndConnect,
};
constexpr int PageKindCount = 10;

// An object of a kind no page shows.
class EZELUnknownExamExplorerItemType : public EZELException {
public:
    EZELUnknownExamExplorerItemType();
};

// By the type byte's low seven bits; 6 and above 9 raise
// EZELUnknownQuestionType.
TPageKind PageKindForQuestionType(quint8 AType);
// The exam collection: properties; an exam or a plain question set: the
// exam page; a testlet: the case-study page; a question: by its type.
TPageKind PageKindForObject(TTreeNodeHolder* AObject);

}  // namespace zel
