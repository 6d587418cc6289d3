#pragma once

// The point-and-shoot view (type 3): the select-and-place view's build for
// clicks on the picture; see SelectAndPlaceViewFrameUnit.h.

#include "views/SelectAndPlaceViewFrameUnit.h"

namespace zel {

class TPointAndShootViewFrame : public TSelectAndPointViewFrame {
    Q_OBJECT
public:
    explicit TPointAndShootViewFrame(QWidget* AOwner = nullptr,
                                     TViewFrameBuild ABuild = TViewFrameBuild::vfbPlayer);

protected:
    QString KindName() const override;
};

}  // namespace zel
