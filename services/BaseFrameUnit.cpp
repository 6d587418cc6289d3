/*
 * Keeps a frame's outer border style and calls the subclass hook only when the value changes.
 */
#include "services/BaseFrameUnit.h"

namespace zel {

TBaseFrame::TBaseFrame(QWidget* AOwner) : QWidget(AOwner) {}

void TBaseFrame::SetOuterBorderStyle(TFormBorderStyle AValue) {
    if (AValue == FOuterBorderStyle)
        return;
    FOuterBorderStyle = AValue;
    OuterBorderStyleChanged();
}

}  // namespace zel
