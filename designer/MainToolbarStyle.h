#pragma once

// The look of the main window's tool bars, as Fusion draws it, at a lower
// cost:
// - Fusion draws a tool bar's light and dark edge lines pixel by pixel, and
//   Qt hands such long runs of single pixels to a pool of worker threads:
//   the window's first paint started seven threads and waited on them. The
//   same lines filled as one-pixel rectangles give the same pixels in one
//   pass.
// - The arrow of a bar's extension button is one of Qt's own pictures, read
//   by file name, and a read by name lets Qt load every image plugin to ask
//   whether one claims the suffix: every tool bar made at start paid for the
//   plugins and the libraries they pull in. Read here as what it is.
// - Fusion makes the pictures of a dock's title buttons from their pixel
//   text each time one is asked for, and a dock asks at every layout of its
//   title (twenty-odd times before the window's first paint). They never
//   change: made once here.
// - Fusion paints a combo box's frame, gradient and arrow with antialiased
//   rounded rectangles, once per width. Away from its two ends every column
//   of that picture is the same, so it is painted once at a narrow width per
//   height and look, and stretched by repeating its middle column.
// Any other look, area, element or picture goes to the base style.

#include <QIcon>
#include <QProxyStyle>

namespace zel {

class TMainToolbarStyle final : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                     const QWidget* AWidget = nullptr) const override;
    void drawComplexControl(ComplexControl AControl, const QStyleOptionComplex* AOption, QPainter* APainter,
                            const QWidget* AWidget = nullptr) const override;
    QIcon standardIcon(StandardPixmap AIcon, const QStyleOption* AOption = nullptr,
                       const QWidget* AWidget = nullptr) const override;

private:
    // The arrows: horizontal, horizontal right to left, vertical.
    mutable QIcon FArrows[3];
    // The title buttons' pictures: close, restore, minimize.
    mutable QIcon FTitleButtons[3];
};

}  // namespace zel
