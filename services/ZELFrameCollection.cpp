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
        // The frame in front may have been hidden behind another page (the
        // score report): asked for again, it shows again.
        AFrame->show();
        if (AFrame == previous)
            return;
        if (previous)
            previous->hide();
    } else if (previous) {
        previous->hide();
    }
    FVisibleFrame = AFrame;
}

}  // namespace zel
