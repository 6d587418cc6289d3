/*
 * Draws the exam window's pop-up menu items itself, through a proxy style over its own Fusion
 * instance. sizeFromContents gives every item the width of the menu's widest caption (ampersands
 * removed) plus PopupMenuWidthExtra, and takes its height from PopupItemHeight. pixelMetric and
 * drawPrimitive remove the margins, frame and panel, so the item strips fill the whole menu.
 * drawControl paints each strip in the colours PopupItemLook chooses, with a bottom line and a
 * centred caption. MakeOwnerDrawnMenu attaches the style to a menu and parents it there, so the
 * style lives as long as the menu does.
 */
#include "player/ExamPopupMenu.h"

#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "platform/Colors.h"
#include "views/controls/PlayerSkin.h"

namespace zel {

// Selection tints the background only when the list is not empty, so a hovered empty item keeps
// the plain colour: (true, false) gives PopupItemColorBGR and grey text, while (true, true) gives
// the selected colour and white text.
TPopupItemLook PopupItemLook(bool ASelected, bool AListNotEmpty) {
    TPopupItemLook look;
    look.Background = ASelected && AListNotEmpty ? PopupSelectedItemColorBGR : PopupItemColorBGR;
    look.Text = AListNotEmpty ? QColor(Qt::white) : QColor(Qt::gray);
    return look;
}

// Worked: with large fonts off the result is 20 at any DPI. With them on, 144 gives 27 and 130
// gives 24, while 96 returns APlatformHeight. The bands are tested from the highest DPI down, so
// 144 never falls into the 120 band.
int PopupItemHeight(bool AHighDPIFonts, int APixelsPerInch, int APlatformHeight) {
    if (!AHighDPIFonts)
        return 20;
    if (APixelsPerInch >= 144)
        return 27;
    if (APixelsPerInch >= 120)
        return 24;
    return APlatformHeight;
}

QString StripMenuAmpersands(const QString& ACaption) {
    QString result;
    result.reserve(ACaption.size());
    for (qsizetype i = 0; i < ACaption.size(); ++i) {
        if (ACaption[i] == QLatin1Char('&')) {
            // A lone '&' is dropped, and a doubled one keeps its second '&' by stepping i past it.
            // For example, "Re&take && go" becomes "Retake & go". A trailing '&' is dropped.
            if (i + 1 < ACaption.size() && ACaption[i + 1] == QLatin1Char('&'))
                result += ACaption[++i];
            continue;
        }
        result += ACaption[i];
    }
    return result;
}

TExamPopupMenuStyle::TExamPopupMenuStyle(const QFont& AFont)
    // A style of its own: the application's may be shared and is not ours to wrap.
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), FFont(AFont) {}

void TExamPopupMenuStyle::drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                                      const QWidget* AWidget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(AOption);
    if (AElement != CE_MenuItem || !item) {
        QProxyStyle::drawControl(AElement, AOption, APainter, AWidget);
        return;
    }
    const QRect r = item->rect;
    // The enabled flag is passed on as PopupItemLook's list-not-empty flag.
    const bool enabled = item->state & State_Enabled;
    const bool selected = item->state & State_Selected;
    const TPopupItemLook look = PopupItemLook(selected, enabled);
    // save and restore keep the fill, pen and font set here from leaking into whatever the painter
    // draws next.
    APainter->save();
    APainter->fillRect(r, BGRColor(look.Background));
    APainter->setPen(BGRColor(PopupItemLineColorBGR));
    // A line along each strip's bottom edge separates stacked items.
    APainter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    APainter->setFont(FFont);
    APainter->setPen(look.Text);
    QString text = item->text;
    // Cuts off any shortcut text after a tab, so "Retake\tCtrl+R" draws "Retake". With no tab the
    // whole caption stays.
    text = text.left(text.indexOf(QLatin1Char('\t')) < 0 ? text.size() : text.indexOf(QLatin1Char('\t')));
    APainter->drawText(r, Qt::AlignCenter | Qt::TextSingleLine, StripMenuAmpersands(text));
    APainter->restore();
}

void TExamPopupMenuStyle::drawPrimitive(PrimitiveElement AElement, const QStyleOption* AOption, QPainter* APainter,
                                        const QWidget* AWidget) const {
    // The items cover the menu: no frame or panel around them.
    if (AElement == PE_FrameMenu || AElement == PE_PanelMenu)
        return;
    QProxyStyle::drawPrimitive(AElement, AOption, APainter, AWidget);
}

QSize TExamPopupMenuStyle::sizeFromContents(ContentsType AType, const QStyleOption* AOption, const QSize& ASize,
                                            const QWidget* AWidget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(AOption);
    if (AType != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(AType, AOption, ASize, AWidget);
    const QSize platform = QProxyStyle::sizeFromContents(AType, AOption, ASize, AWidget);
    // Without a widget the DPI falls back to 96. With large fonts on, that lands in
    // PopupItemHeight's platform-height branch.
    const int ppi = AWidget ? AWidget->logicalDpiY() : 96;
    // Every item asks for the menu's width; the menu takes the largest.
    const QFontMetrics metrics(FFont);
    int widest = 0;
    // Inside a QMenu, every visible non-separator action is measured, so all items report the same
    // width. Without a menu, only this item's caption is measured.
    if (const auto* menu = qobject_cast<const QMenu*>(AWidget)) {
        for (const QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                widest = std::max(widest, metrics.horizontalAdvance(StripMenuAmpersands(action->text())));
    } else {
        widest = metrics.horizontalAdvance(StripMenuAmpersands(item->text));
    }
    return QSize(widest + PopupMenuWidthExtra, PopupItemHeight(Win7LargeFonts, ppi, platform.height()));
}

int TExamPopupMenuStyle::pixelMetric(PixelMetric AMetric, const QStyleOption* AOption, const QWidget* AWidget) const {
    // Zeroing these removes border, margins, tear-off and scroller space, so the strips reach the
    // menu's edges.
    switch (AMetric) {
    case PM_MenuPanelWidth:
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuDesktopFrameWidth:
    case PM_MenuTearoffHeight:
    case PM_MenuScrollerHeight:
        return 0;
    default:
        return QProxyStyle::pixelMetric(AMetric, AOption, AWidget);
    }
}

// Parenting ties the style's lifetime to the menu. The menu's font is set to the same font the
// style measures and draws with.
TExamPopupMenuStyle* MakeOwnerDrawnMenu(QMenu* AMenu, const QFont& AButtonFont) {
    auto* style = new TExamPopupMenuStyle(AButtonFont);
    style->setParent(AMenu);
    AMenu->setStyle(style);
    AMenu->setFont(AButtonFont);
    return style;
}

}  // namespace zel
