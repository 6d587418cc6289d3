#include "designer/ExamFrameUnit.h"
#include "designer/PropertiesFrameUnit.h"
#include "designer/ZELDesignerFrameCollection.h"

namespace zel {

// The editor pages this program has, by the kind of object they show. A
// kind without an entry shows the placeholder page.
void RegisterDesignerPages() {
    RegisterDesignerPage(TPageKind::pkProperties, [](QWidget* AOwner) { return new TPropertiesFrame(AOwner); });
    RegisterDesignerPage(TPageKind::pkExam, [](QWidget* AOwner) { return new TExamFrame(AOwner); });
}

}  // namespace zel
