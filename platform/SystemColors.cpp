/*
 * Maps each desktop colour name to a role of the application palette, or to a fixed colour for the
 * three caption and workspace names the palette has no role for, and hands the result out with
 * eight bits per channel. The palette is read again on every call from the running GUI
 * application; without one, a palette built from one fixed button colour is used.
 */
#include "platform/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace zel {

namespace {

QColor PaletteColor(TSystemColor AColor) {
    // A process with no QGuiApplication (none at all, or only a QCoreApplication) cannot ask for
    // the desktop palette, so one derived from a single fixed colour is used.
    const QPalette palette = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                 ? QGuiApplication::palette()
                                 : QPalette(QColor(0xF0, 0xF0, 0xF0));
    switch (AColor) {
    case clBtnFace:
        return palette.color(QPalette::Active, QPalette::Button);
    case clBtnShadow:
        return palette.color(QPalette::Active, QPalette::Dark);
    case clBtnHighlight:
        return palette.color(QPalette::Active, QPalette::Light);
    case cl3DLight:
        return palette.color(QPalette::Active, QPalette::Midlight);
    case cl3DDkShadow:
        return palette.color(QPalette::Active, QPalette::Shadow);
    case clWindow:
        return palette.color(QPalette::Active, QPalette::Base);
    case clWindowText:
        return palette.color(QPalette::Active, QPalette::Text);
    case clWindowFrame:
        return palette.color(QPalette::Active, QPalette::WindowText);
    case clHighlight:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case clHighlightText:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case clBtnText:
        return palette.color(QPalette::Active, QPalette::ButtonText);
    case clInactiveCaption:
        return QColor(0xBF, 0xCD, 0xDB);
    case clInactiveCaptionText:
        return QColor(0x43, 0x4E, 0x54);
    case clAppWorkSpace:
        return QColor(0xAB, 0xAB, 0xAB);
    }
    // Reached only for a value outside the enumeration; the colour is then invalid.
    return QColor();
}

}  // namespace

// Eight bits a channel, as pixels hold them, so drawn colours compare equal.
QColor SystemColor(TSystemColor AColor) { return QColor::fromRgb(PaletteColor(AColor).rgb()); }

}  // namespace zel
