/*
 * Paints the window's tool bars and combo boxes over whatever base style it wraps, and changes the
 * picture only when that base is Fusion; every other case goes straight to QProxyStyle. Top tool
 * bars of a main window get a gradient with edge lines. Plain framed combo boxes are drawn from a
 * picture cached in QPixmapCache: a narrow one is painted once per look and stretched to each
 * width. Title-bar buttons and tool-bar extension arrows are kept in the style's own icon arrays
 * after their first request.
 */
#include "designer/MainToolbarStyle.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionToolBar>

#include <algorithm>
#include <cstring>

namespace zel {

namespace {

// The columns a combo box's picture keeps at its left and right ends (the
// rounded corners, and the arrow at the right); all between are alike.
constexpr int kComboLeft = 6;
constexpr int kComboRight = 24;
// 6 + 1 + 24 = 31 columns: both fixed ends plus the single middle column that is repeated to widen
// the picture.
constexpr int kComboNarrow = kComboLeft + 1 + kComboRight;

// Compares names case-insensitively, so "Fusion" and "fusion" both match.
bool IsFusion(const QStyle* AStyle) {
    return AStyle->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

}  // namespace

void TMainToolbarStyle::drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                                    const QWidget* AWidget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionToolBar*>(AOption);
    // Only a horizontal tool bar in the top area whose parent is a QMainWindow, over a Fusion
    // base, is painted here; floating, side or bottom bars keep the base look.
    if (AElement != CE_ToolBar || !bar || bar->toolBarArea != Qt::TopToolBarArea ||
        !(AOption->state & State_Horizontal) || !AWidget || !qobject_cast<const QMainWindow*>(AWidget->parentWidget()) ||
        baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        QProxyStyle::drawControl(AElement, AOption, APainter, AWidget);
        return;
    }
    // Fusion's top tool bar: a soft gradient, a light line on top, a dark
    // line at the bottom (a dark over a light one under the last row).
    const QRect rect = AOption->rect;
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, AOption->palette.window().color().lighter(104));
    gradient.setColorAt(1, AOption->palette.window().color());
    APainter->fillRect(rect, gradient);
    const QColor light(255, 255, 255, 90);
    const QColor shadow(0, 0, 0, 60);
    const auto line = [&](int AY, const QColor& AColor) {
        APainter->fillRect(QRect(rect.left(), AY, rect.width(), 1), AColor);
    };
    // The last or only row gets the shadow one pixel above a light bottom line; earlier rows end
    // in a single shadow line.
    if (bar->positionOfLine == QStyleOptionToolBar::End || bar->positionOfLine == QStyleOptionToolBar::OnlyOne) {
        line(rect.bottom(), light);
        line(rect.bottom() - 1, shadow);
    } else {
        line(rect.bottom(), shadow);
    }
    // Drawn after the gradient, so the light top line sits over it.
    line(rect.top(), light);
}

void TMainToolbarStyle::drawComplexControl(ComplexControl AControl, const QStyleOptionComplex* AOption,
                                           QPainter* APainter, const QWidget* AWidget) const {
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(AOption);
    // Fusion draws the whole box as one picture (its own cached pixmap) at
    // the box's top left; the same picture is made here from a narrow one.
    if (AControl != CC_ComboBox || !combo || combo->editable || !combo->frame ||
        combo->direction != Qt::LeftToRight || combo->rect.width() <= kComboNarrow || combo->rect.height() <= 0 ||
        qGuiApp->devicePixelRatio() != 1.0 || APainter->device()->devicePixelRatio() != 1.0 ||
        !IsFusion(baseStyle())) {
        QProxyStyle::drawComplexControl(AControl, AOption, APainter, AWidget);
        return;
    }
    // A palette's key leaves out which of its groups is current.
    const QString look = QStringLiteral("zel-combo-%1-%2-%3-%4-%5-%6")
                             .arg(uint(combo->state))
                             .arg(int(combo->palette.currentColorGroup()))
                             .arg(uint(combo->subControls))
                             .arg(uint(combo->activeSubControls))
                             .arg(combo->rect.height())
                             .arg(combo->palette.cacheKey());
    // The stretched picture is cached per width on top of the look.
    const QString key = look + QLatin1Char('-') + QString::number(combo->rect.width());
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        QPixmap narrowPicture;
        if (!QPixmapCache::find(look, &narrowPicture)) {
            // Fusion paints its complete combo box into a transparent image 31 columns wide.
            QImage narrow(kComboNarrow, combo->rect.height(), QImage::Format_ARGB32_Premultiplied);
            narrow.fill(Qt::transparent);
            QStyleOptionComboBox option = *combo;
            option.rect = narrow.rect();
            {
                QPainter painter(&narrow);
                QProxyStyle::drawComplexControl(AControl, &option, &painter, AWidget);
            }
            narrowPicture = QPixmap::fromImage(std::move(narrow));
            QPixmapCache::insert(look, narrowPicture);
        }
        const QImage narrow = narrowPicture.toImage();
        const int width = combo->rect.width();
        QImage wide(width, combo->rect.height(), QImage::Format_ARGB32_Premultiplied);
        // For a box 120 wide: columns 0–5 are copied, columns 6–95 take the colour of narrow
        // column 6, and columns 96–119 come from narrow columns 7–30.
        for (int y = 0; y < wide.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(narrow.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(wide.scanLine(y));
            std::memcpy(to, from, kComboLeft * sizeof(QRgb));
            std::fill(to + kComboLeft, to + width - kComboRight, from[kComboLeft]);
            std::memcpy(to + width - kComboRight, from + kComboLeft + 1, kComboRight * sizeof(QRgb));
        }
        picture = QPixmap::fromImage(std::move(wide));
        QPixmapCache::insert(key, picture);
    }
    // The picture already has the box's full size, so it is drawn unscaled at its top left.
    APainter->drawPixmap(combo->rect.topLeft(), picture);
}

QIcon TMainToolbarStyle::standardIcon(StandardPixmap AIcon, const QStyleOption* AOption, const QWidget* AWidget) const {
    // Slot 0 holds both close buttons (title bar and dock), 1 the restore button, 2 the minimize
    // button; -1 means any other icon.
    const int titleButton = AIcon == SP_TitleBarCloseButton || AIcon == SP_DockWidgetCloseButton ? 0
                            : AIcon == SP_TitleBarNormalButton                                   ? 1
                            : AIcon == SP_TitleBarMinButton                                      ? 2
                                                                                                 : -1;
    if (titleButton >= 0 && baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {
        // Filled on the first request and reused afterwards, whatever option or widget later calls
        // pass.
        QIcon& icon = FTitleButtons[titleButton];
        if (icon.isNull())
            icon = QProxyStyle::standardIcon(AIcon, AOption, AWidget);
        return icon;
    }
    const bool horizontal = AIcon == SP_ToolBarHorizontalExtensionButton;
    if ((!horizontal && AIcon != SP_ToolBarVerticalExtensionButton) ||
        baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return QProxyStyle::standardIcon(AIcon, AOption, AWidget);
    const Qt::LayoutDirection direction =
        AOption ? AOption->direction : AWidget ? AWidget->layoutDirection() : QGuiApplication::layoutDirection();
    // Read once: every tool bar asks for its arrow.
    QIcon& icon = FArrows[horizontal ? direction == Qt::RightToLeft ? 1 : 0 : 2];
    if (!icon.isNull())
        return icon;
    // For a left-to-right horizontal arrow at size 16 the file read is the prefix ending
    // "toolbar-ext-h-" followed by "16.png".
    const QString prefix = QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-") +
                           (horizontal ? direction == Qt::RightToLeft ? QStringLiteral("h-rtl-") : QStringLiteral("h-")
                                       : QStringLiteral("v-"));
    // Horizontal arrows come in 8, 16 and 32 pixels, vertical ones in 5, 10 and 20.
    for (int size : horizontal ? QList<int>{8, 16, 32} : QList<int>{5, 10, 20}) {
        QImageReader reader(prefix + QString::number(size) + QStringLiteral(".png"), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        // Qt's pictures moved: its own reading finds them.
        if (image.isNull()) {
            icon = QIcon();
            return QProxyStyle::standardIcon(AIcon, AOption, AWidget);
        }
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace zel
