/*
 * Fills the page registry with one factory per page kind, each a lambda that builds its editor
 * frame from the owner widget it is given. Nothing here checks for repeats, so what calling this
 * twice does depends on RegisterDesignerPage.
 */
#include "designer/ExamFrameUnit.h"
#include "designer/PropertiesFrameUnit.h"
#include "designer/ZELDesignerFrameCollection.h"
#include "editors/CaseStudyFrameUnit.h"
#include "editors/CreateATreeFrameUnit.h"
#include "editors/DropAndConnectFrameUnit.h"
#include "editors/FillInTheBlankFrameUnit.h"
#include "editors/HotAreaFrameUnit.h"
#include "editors/MultipleChoiceFrameUnit.h"
#include "editors/PointAndShootFrameUnit.h"
#include "editors/SelectAndPlaceFrameUnit.h"

namespace zel {

// The editor pages this program has, by the kind of object they show. A
// kind without an entry shows the placeholder page.
void RegisterDesignerPages() {
    // Each call of a factory makes a new frame and passes AOwner to its constructor; the caller
    // receives the raw pointer.
    RegisterDesignerPage(TPageKind::pkProperties, [](QWidget* AOwner) { return new TPropertiesFrame(AOwner); });
    RegisterDesignerPage(TPageKind::pkExam, [](QWidget* AOwner) { return new TExamFrame(AOwner); });
    // Only the case study frame comes from the nested designer namespace; the other frames are
    // named in zel.
    RegisterDesignerPage(TPageKind::pkCaseStudy, [](QWidget* AOwner) { return new designer::TCaseStudyFrame(AOwner); });
    RegisterDesignerPage(TPageKind::pkMultipleChoice, [](QWidget* AOwner) { return new TMultipleChoiceFrame(AOwner); });
    RegisterDesignerPage(TPageKind::pkFillInTheBlank, [](QWidget* AOwner) { return new TFillInTheBlankFrame(AOwner); });
    RegisterDesignerPage(TPageKind::pkSelectAndPlace, [](QWidget* AOwner) { return new TSelectAndPlaceFrame(AOwner); });
    RegisterDesignerPage(TPageKind::pkPointAndShoot, [](QWidget* AOwner) { return new TPointAndShootFrame(AOwner); });
    RegisterDesignerPage(TPageKind::pkHotArea, [](QWidget* AOwner) { return new THotAreaFrame(AOwner); });
    RegisterDesignerPage(TPageKind::pkCreateATree, [](QWidget* AOwner) { return new TCreateATreeFrame(AOwner); });
    RegisterDesignerPage(TPageKind::pkDropAndConnect, [](QWidget* AOwner) { return new TDropAndConnectFrame(AOwner); });
}

}  // namespace zel
