#pragma once

// The look of the main window's tool bars, drawn without Qt's line drawer.
// Fusion draws a tool bar's light and dark edge lines pixel by pixel, and
// Qt hands such long runs of single pixels to a pool of worker threads: the
// window's first paint started seven threads and waited on them. The same
// lines filled as one-pixel rectangles give the same pixels in one pass.
// Any other look, area or element goes to the application's style.

#include <QProxyStyle>

namespace zel {

class TMainToolbarStyle final : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                     const QWidget* AWidget = nullptr) const override;
};

}  // namespace zel
