#pragma once

// The designer's build of the question views, the preview pages of its
// editors: the document starts with a header row (item number, Calculator,
// Exhibit, Show answer and Labs buttons), there is no zoom box, the item
// number comes from the question's place in its parent, and the style
// sheet's link colours are left as the author set them.

#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/HotAreaViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"

namespace zel::designer {

class TMultipleChoiceViewFrame : public zel::TMultipleChoiceViewFrame {
    Q_OBJECT
public:
    explicit TMultipleChoiceViewFrame(QWidget* AOwner = nullptr)
        : zel::TMultipleChoiceViewFrame(AOwner, TViewFrameBuild::vfbDesigner) {}
};

class TFillInTheBlankViewFrame : public zel::TFillInTheBlankViewFrame {
    Q_OBJECT
public:
    explicit TFillInTheBlankViewFrame(QWidget* AOwner = nullptr)
        : zel::TFillInTheBlankViewFrame(AOwner, TViewFrameBuild::vfbDesigner) {}
};

// The preview of the hot-area editor. (The select-and-place and
// point-and-shoot previews are the designer's own frames.)
class THotAreaViewFrame : public zel::THotAreaViewFrame {
    Q_OBJECT
public:
    explicit THotAreaViewFrame(QWidget* AOwner = nullptr)
        : zel::THotAreaViewFrame(AOwner, TViewFrameBuild::vfbDesigner) {}
};

}  // namespace zel::designer
