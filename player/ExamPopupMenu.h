#pragma once

// The exam window's two pop-up menus (review and retake) draw their items
// themselves: a strip per item in the colours of the bottom line's buttons,
// the caption centred in white, or grey when the item's list is empty. An
// item is enabled exactly when its list holds something, so the enabled
// state carries "not empty" here.

#include <QColor>
#include <QFont>
#include <QProxyStyle>
#include <QString>

class QMenu;

namespace zel {

// Colours as BGR.
constexpr unsigned PopupItemColorBGR = 6727383;
constexpr unsigned PopupSelectedItemColorBGR = 11822855;
constexpr unsigned PopupItemLineColorBGR = 4096177;

struct TPopupItemLook {
    unsigned Background = PopupItemColorBGR;
    // White, or grey for an empty list.
    QColor Text;
};
// The highlight shows only on an item whose list is not empty.
TPopupItemLook PopupItemLook(bool ASelected, bool AListNotEmpty);

// Item height: 20 pixels; with the large fonts 24 from 120 to 143 pixels per
// inch, 27 from 144, and below 120 what the platform measures.
int PopupItemHeight(bool AHighDPIFonts, int APixelsPerInch, int APlatformHeight);
// The menu's width: the widest caption (ampersands removed) + 25.
constexpr int PopupMenuWidthExtra = 25;

// A caption with its mnemonic ampersands removed ("&&" stays one "&").
QString StripMenuAmpersands(const QString& ACaption);

// The style the two menus draw with; AFont is the font of the button that
// opens the menu.
class TExamPopupMenuStyle : public QProxyStyle {
public:
    explicit TExamPopupMenuStyle(const QFont& AFont);

    void SetFont(const QFont& AFont) { FFont = AFont; }
    const QFont& Font() const { return FFont; }

    void drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                     const QWidget* AWidget = nullptr) const override;
    void drawPrimitive(PrimitiveElement AElement, const QStyleOption* AOption, QPainter* APainter,
                       const QWidget* AWidget = nullptr) const override;
    QSize sizeFromContents(ContentsType AType, const QStyleOption* AOption, const QSize& ASize,
                           const QWidget* AWidget = nullptr) const override;
    int pixelMetric(PixelMetric AMetric, const QStyleOption* AOption = nullptr,
                    const QWidget* AWidget = nullptr) const override;

private:
    QFont FFont;
};

// Gives AMenu the style (owned by the menu) with the button's font.
TExamPopupMenuStyle* MakeOwnerDrawnMenu(QMenu* AMenu, const QFont& AButtonFont);

}  // namespace zel
