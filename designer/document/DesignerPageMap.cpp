/*
 * Maps an object of the exam tree to the kind of editor page that shows it, and a question's type
 * byte to its page kind. An object or type byte with no page raises an exception instead of
 * returning a default.
 */
#include "designer/document/DesignerPageMap.h"

#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "platform/Texts.h"

namespace zel {

// The message is the localized text stored under the key shown.
EZELUnknownExamExplorerItemType::EZELUnknownExamExplorerItemType()
    : EZELException(LocalizedText(QStringLiteral("UNKNOWN_EXAM_EXPLORER_ITEM_TYPE"))) {}

// Only the low seven bits count, so 0x81 and 0x01 both give the multiple-choice page. Two values
// each lead to the multiple-choice and create-a-tree pages.
TPageKind PageKindForQuestionType(quint8 AType) {
    switch (AType & 0x7F) {
    case 0:
    case 1:
        return TPageKind::pkMultipleChoice;
    case 2:
        return TPageKind::pkSelectAndPlace;
    case 3:
        return TPageKind::pkPointAndShoot;
    case 4:
    case 5:
        return TPageKind::pkCreateATree;
    case 7:
        return TPageKind::pkDropAndConnect;
    case 8:
        return TPageKind::pkFillInTheBlank;
    case 9:
        return TPageKind::pkHotArea;
    default:
        throw EZELUnknownQuestionType();
    }
}

// The casts run in this order and the first match wins, so an object that is both a testlet and a
// question set gets the case-study page.
TPageKind PageKindForObject(TTreeNodeHolder* AObject) {
    if (dynamic_cast<TZELExamCollection*>(AObject))
        return TPageKind::pkProperties;
    if (dynamic_cast<TZELExam*>(AObject))
        return TPageKind::pkExam;
    if (dynamic_cast<TZELTestlet*>(AObject))
        return TPageKind::pkCaseStudy;
    if (dynamic_cast<TZELQuestionSet*>(AObject))
        return TPageKind::pkExam;
    if (auto* question = dynamic_cast<TQuestion*>(AObject))
        return PageKindForQuestionType(question->ObjectTypeByte());
    throw EZELUnknownExamExplorerItemType();
}

}  // namespace zel
