#include "services/ZELFrameCollection.h"

#include "services/BaseFrameUnit.h"

namespace zel {

TZELFrameCollection::TZELFrameCollection(QWidget* AParentControl)
    : FParentForm(AParentControl ? AParentControl->window() : nullptr), FParentControl(AParentControl) {}

TZELFrameCollection::~TZELFrameCollection() = default;

TBaseFrame* TZELFrameCollection::VisibleFrame() const { return static_cast<TBaseFrame*>(FVisibleFrame.data()); }

void TZELFrameCollection::SetVisibleFrame(TBaseFrame* AFrame) {
    TBaseFrame* previous = VisibleFrame();
    if (AFrame) {
        if (AFrame == previous)
            return;
        AFrame->show();
        if (previous)
            previous->hide();
    } else if (previous) {
        previous->hide();
    }
    FVisibleFrame = AFrame;
}

}  // namespace zel
