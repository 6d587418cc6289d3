#pragma once

// The desktop's standard colours under the names the drawing code uses
// (button face, shadows, window, highlight, captions). They come from the
// application's palette, so owner-drawn controls and the pictures they paint
// match the rest of the desktop; colours the palette has no role for keep
// the classic values.

#include <QColor>

namespace zel {

enum TSystemColor {
    clBtnFace,
    clBtnShadow,
    clBtnHighlight,
    cl3DLight,
    cl3DDkShadow,
    clWindow,
    clWindowText,
    clWindowFrame,
    clHighlight,
    clHighlightText,
    clInactiveCaption,
    clInactiveCaptionText,
    clAppWorkSpace,
    clBtnText,
};

QColor SystemColor(TSystemColor AColor);

}  // namespace zel
