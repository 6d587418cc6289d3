#include "designer/ExamFrameUnit.h"
#include "designer/PropertiesFrameUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/CaseStudyFrameUnit.h"
#include "editors/FillInTheBlankFrameUnit.h"
#include "editors/MultipleChoiceFrameUnit.h"

namespace zel {

// The editor pages this program has, by the kind of object they show. A
// kind without an entry shows the placeholder page.
void RegisterDesignerPages() {
    RegisterDesignerPage(TPageKind::pkProperties, [](QWidget* AOwner) { return new TPropertiesFrame(AOwner); });
    RegisterDesignerPage(TPageKind::pkExam, [](QWidget* AOwner) { return new TExamFrame(AOwner); });
    RegisterDesignerPage(TPageKind::pkCaseStudy, [](QWidget* AOwner) { return new designer::TCaseStudyFrame(AOwner); });
    RegisterDesignerPage(TPageKind::pkMultipleChoice, [](QWidget* AOwner) { return new TMultipleChoiceFrame(AOwner); });
    RegisterDesignerPage(TPageKind::pkFillInTheBlank, [](QWidget* AOwner) { return new TFillInTheBlankFrame(AOwner); });
}

}  // namespace zel
