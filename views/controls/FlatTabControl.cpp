/*
 * Implements a flat tab strip above or below a framed page area. Recompute measures the captions
 * into FTabRects whenever the tabs, font, size, tab height, spacing or position change; painting
 * and hit testing read those rectangles, shifted by DrawnTabRect once the row is wider than the
 * control and scroll pictures appear at both ends. Each paint goes into a transparent buffer that
 * is then copied onto the widget. Clicks on drawn tabs and per-caption accelerator shortcuts both
 * switch tabs through SetActiveTab, which raises OnTabChanged. The page color can follow the
 * parent's background, and with advanced colors on the border color is derived from it.
 */
#include "views/controls/FlatTabControl.h"

#include "platform/Colors.h"
#include "views/controls/PlayerSkin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

#include <algorithm>

namespace zel {

namespace {

// The caption as measured: without its first accelerator mark.
QString MeasuredCaption(QString ACaption) {
    // "&Files" is measured as "Files"; drawing with TextShowMnemonic shows the mark as an
    // underline, not a character.
    const int amp = ACaption.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        ACaption.remove(amp, 1);
    return ACaption;
}

}  // namespace

TFlatTabControl::TFlatTabControl(QWidget* AOwner)
    : QWidget(AOwner),
      FColor(RGBColor(kDefaultColor)),
      FColorBorder(RGBColor(kDefaultBorderColor)),
      FColorUnselectedTab(RGBColor(kDefaultUnselectedColor)),
      FLeftPicture(SkinPicture(QStringLiteral("FLAT_TAB_LEFT"))),
      FRightPicture(SkinPicture(QStringLiteral("FLAT_TAB_RIGHT"))) {
    setFocusPolicy(Qt::ClickFocus);
    resize(193, 289);
    // The contents margins keep child layouts off the tab row and frame before any tab exists.
    UpdateMargins();
    Recompute();
}

void TFlatTabControl::SetTabs(const QStringList& ATabs) {
    FTabs = ATabs;
    // Captions are trimmed and the active index pulled back to the last caption; an empty list
    // resets it to 0.
    if (!FTabs.isEmpty()) {
        if (FActiveTab > FTabs.size() - 1)
            FActiveTab = int(FTabs.size()) - 1;
        for (QString& caption : FTabs)
            caption = caption.trimmed();
    } else {
        FActiveTab = 0;
    }
    FTabOffset = std::min(FTabOffset, std::max(0, int(FTabs.size()) - 1));
    // Shortcuts are registered again because they come from the new captions.
    GrabAccelerators();
    Recompute();
    update();
}

void TFlatTabControl::SetActiveTab(int AValue) {
    AValue = std::max(AValue, 0);
    // max comes first, so with no tabs the index becomes -1; OnTabChanged is raised on every call,
    // even for the tab already active.
    AValue = std::min(AValue, int(FTabs.size()) - 1);
    FActiveTab = AValue;
    Q_EMIT OnTabChanged();
    update();
}

void TFlatTabControl::SetTabHeight(int AValue) {
    FTabHeight = std::max(AValue, 0);
    UpdateMargins();
    Recompute();
    update();
}

void TFlatTabControl::SetTabSpacing(int AValue) {
    FTabSpacing = std::max(AValue, 1);
    Recompute();
    update();
}

void TFlatTabControl::SetTabPosition(TFlatTabPosition AValue) {
    if (FTabPosition == AValue)
        return;
    // The page area moves by a tab's height; so do the children on it.
    const int shift = AValue == tpTop ? FTabHeight : -FTabHeight;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            child->move(child->pos() + QPoint(0, shift));
    FTabPosition = AValue;
    UpdateMargins();
    Recompute();
    update();
}

void TFlatTabControl::SetBorderWidth(int AValue) {
    FBorderWidth = AValue;
    UpdateMargins();
    Recompute();
    update();
}

QColor TFlatTabControl::Color() const {
    // Read from the parent on each call, so the page follows the parent's palette; FColor is kept
    // but unused until SetColor switches this off.
    if (FParentColor && parentWidget())
        return parentWidget()->palette().color(parentWidget()->backgroundRole());
    return FColor;
}

void TFlatTabControl::SetColor(const QColor& AValue) {
    FColor = AValue;
    FParentColor = false;
    UpdateAdvColors();
    update();
}

void TFlatTabControl::SetParentColor(bool AValue) {
    FParentColor = AValue;
    UpdateAdvColors();
    update();
}

void TFlatTabControl::SetColorBorder(const QColor& AValue) {
    FColorBorder = AValue;
    update();
}

void TFlatTabControl::SetColorUnselectedTab(const QColor& AValue) {
    FColorUnselectedTab = AValue;
    update();
}

void TFlatTabControl::SetUseAdvColors(bool AValue) {
    if (FUseAdvColors == AValue)
        return;
    FUseAdvColors = AValue;
    // Advanced colors also make the page follow the parent's color, and turning them off stops
    // that.
    FParentColor = AValue;
    UpdateAdvColors();
    update();
}

void TFlatTabControl::SetAdvColorBorder(int AValue) {
    FAdvColorBorder = std::clamp(AValue, 0, 100);
    UpdateAdvColors();
    update();
}

void TFlatTabControl::UpdateAdvColors() {
    // When off, FColorBorder keeps whatever was last set; when on, a later call here overwrites a
    // color given to SetColorBorder.
    if (!FUseAdvColors)
        return;
    // Hue, saturation and lightness on a 0..240 scale, as the border was
    // designed with.
    const QColor base = Color().toHsl();
    // Qt reports hue -1 for greys; it is taken as 0.
    const double hue = std::max(base.hslHueF(), 0.0f) * 240.0;
    const double saturation = base.hslSaturationF() * 240.0;
    // Lightness drops by FAdvColorBorder - 10 on the 240 scale, kept within 0..240: white (240)
    // with FAdvColorBorder 50 gives 200, while hue and saturation stay.
    const double lightness = std::max(base.lightnessF() * 240.0 + 10 - FAdvColorBorder, 0.0);
    FColorBorder = QColor::fromHslF(float(hue / 240.0), float(saturation / 240.0), float(std::min(lightness, 240.0) / 240.0))
                       .toRgb();
}

QRect TFlatTabControl::AlignRect() const {
    const QRect client = rect();
    // One pixel for the frame line beyond the border width; the tab row is left out on its side.
    const int b = FBorderWidth + 1;
    if (FTabPosition == tpTop)
        return QRect(QPoint(client.left() + b, client.top() + FTabHeight + b),
                     QPoint(client.right() - b, client.bottom() - b));
    return QRect(QPoint(client.left() + b, client.top() + b), QPoint(client.right() - b, client.bottom() - FTabHeight - b));
}

void TFlatTabControl::UpdateMargins() {
    const int b = FBorderWidth + 1;
    if (FTabPosition == tpTop)
        setContentsMargins(b, FTabHeight + b, b, b);
    else
        setContentsMargins(b, b, b, FTabHeight + b);
}

void TFlatTabControl::Recompute() {
    FLayoutSize = size();
    const QFontMetrics metrics(font());
    FTabRects.clear();
    int x = 0;
    const int y = FTabPosition == tpTop ? 0 : height() - FTabHeight;
    for (const QString& caption : FTabs) {
        const int w = metrics.horizontalAdvance(MeasuredCaption(caption));
        // Each tab is its caption plus 20 pixels, followed by the spacing: captions 40 and 60 wide
        // with spacing 4 give tabs at x 0 (60 wide) and x 64 (80 wide).
        FTabRects.append(QRect(x, y, w + 20, FTabHeight));
        x += w + FTabSpacing + 20;
    }
    const int client = width();
    int total = 0;
    for (const QRect& r : FTabRects)
        total += r.width() + 4;
    FScrollNeeded = !FTabRects.isEmpty() && total >= client;
    // The first tab from which the rest of the row fits beside the buttons.
    FMaxOffset = int(FTabRects.size());
    int tail = 0;
    for (int i = int(FTabRects.size()) - 1; i >= 0; --i) {
        tail += FTabRects[i].width() + 4;
        if (tail < client - 40)
            FMaxOffset = i;
        else
            break;
    }
    FMaxOffset = std::min(FMaxOffset, std::max(0, int(FTabRects.size()) - 1));
    // Keeps the offset from pointing past the last useful start after the control narrows or tabs
    // are removed.
    FTabOffset = std::clamp(FTabOffset, 0, FMaxOffset);
}

QRect TFlatTabControl::TabRect(int AIndex) const {
    EnsureLayout();
    // The unshifted layout rectangle; empty for any index out of range, including -1.
    return AIndex >= 0 && AIndex < FTabRects.size() ? FTabRects[AIndex] : QRect();
}

int TFlatTabControl::ScrolledAway() const {
    int sum = 0;
    // Sums with the same 4-pixel step as Recompute.
    for (int i = 0; i < FTabOffset && i < FTabRects.size(); ++i)
        sum += FTabRects[i].width() + 4;
    return sum;
}

QRect TFlatTabControl::DrawnTabRect(int AIndex) const {
    const QRect r = TabRect(AIndex);
    // Unscrolled tabs are drawn where laid out; while scrolling, tabs before the offset are hidden
    // and the rest shift: with the tabs above, offset 1 and a left picture 20 wide, the second tab
    // moves from x 64 to 20.
    if (r.isNull() || !FScrollNeeded)
        return r;
    if (AIndex < FTabOffset)
        return QRect();
    return r.translated(FLeftPicture.width() - ScrolledAway(), 0);
}

void TFlatTabControl::PaintTab(QPainter& APainter, int AIndex, const QRect& ARect) {
    const int l = ARect.left();
    const int t0 = ARect.top();
    // r and b are one past the tab's last column and row, unlike QRect's inclusive right() and
    // bottom().
    const int r = ARect.left() + ARect.width();
    const int b = ARect.top() + ARect.height();
    QColor text = palette().color(QPalette::WindowText);
    if (AIndex == FActiveTab) {
        // The active tab is filled white and outlined on three sides, the side toward the page
        // left open; in the bottom position it starts one row higher, over the page's edge line.
        if (FTabPosition == tpTop) {
            FillPixels(APainter, l, t0, r - 1, b + 1, Qt::white);
            PaintLine(APainter, l, b, l, t0, FColorBorder);
            PaintLine(APainter, l, t0, r - 1, t0, FColorBorder);
            PaintLine(APainter, r - 1, t0, r - 1, b, FColorBorder);
        } else {
            FillPixels(APainter, l, t0 - 1, r - 1, b, Qt::white);
            PaintLine(APainter, l, t0 - 1, l, b - 1, FColorBorder);
            PaintLine(APainter, l, b - 1, r - 1, b - 1, FColorBorder);
            PaintLine(APainter, r - 1, b - 1, r - 1, t0 - 1, FColorBorder);
        }
        // A disabled control draws the active caption in the unselected color; inactive tabs are
        // filled with that color and keep the window text color.
        if (!isEnabled())
            text = FColorUnselectedTab;
    } else {
        FillPixels(APainter, l, t0, r, b, FColorUnselectedTab);
    }
    APainter.setPen(text);
    APainter.setFont(font());
    APainter.drawText(QRect(l, t0, r - l, b - t0), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                      FTabs[AIndex]);
}

void TFlatTabControl::paintEvent(QPaintEvent*) {
    EnsureLayout();
    const int w = width();
    const int h = height();
    // Transparent where nothing is drawn: the parent shows around the tabs.
    QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
    // Transparent start: only the tabs, frame and page cover the parent.
    buffer.fill(Qt::transparent);
    QPainter p(&buffer);
    const QColor page = Color();
    const int t = FTabHeight;
    if (FTabs.isEmpty()) {
        p.fillRect(rect(), page);
        FramePixels(p, 0, 0, w, h, FColorBorder);
    } else {
        const QRect active = TabRect(FActiveTab);
        // The edge line between tab row and page is broken under the active tab so that tab opens
        // onto the page; without an active rectangle it runs the full width.
        const int lineY = FTabPosition == tpTop ? t : h - t - 1;
        if (active.isNull()) {
            PaintLine(p, 0, lineY, w, lineY, FColorBorder);
        } else {
            if (active.left() != 0)
                PaintLine(p, 0, lineY, active.left(), lineY, FColorBorder);
            PaintLine(p, active.left() + active.width() - 1, lineY, w, lineY, FColorBorder);
        }
        if (FTabPosition == tpTop) {
            PaintLine(p, 0, t, 0, h - 1, FColorBorder);
            PaintLine(p, 0, h - 1, w - 1, h - 1, FColorBorder);
            PaintLine(p, w - 1, h - 1, w - 1, t, FColorBorder);
        } else {
            PaintLine(p, 0, h - t - 1, 0, 0, FColorBorder);
            PaintLine(p, 0, 0, w - 1, 0, FColorBorder);
            PaintLine(p, w - 1, 0, w - 1, h - t - 1, FColorBorder);
        }
    }
    if (FTabPosition == tpTop)
        FillPixels(p, 1, t + 1, w - 1, h - 1, page);
    else
        FillPixels(p, 1, 1, w - 1, h - t - 1, page);
    if (!FTabs.isEmpty()) {
        if (!FScrollNeeded) {
            for (int i = 0; i < FTabs.size(); ++i)
                PaintTab(p, i, FTabRects[i]);
        } else {
            // The left picture shifts one pixel while pressed; the right button's area is filled
            // with the page color first so tabs running under it are covered before its picture is
            // drawn.
            const int pressedLeft = FLeftPressed ? 1 : 0;
            p.drawImage(pressedLeft, pressedLeft, FLeftPicture);
            for (int i = FTabOffset; i < FTabs.size(); ++i)
                PaintTab(p, i, DrawnTabRect(i));
            FillPixels(p, w - 19, 0, w, t, page);
            if (FRightPressed)
                p.drawImage(w - 19, 1, FRightPicture);
            else
                p.drawImage(w - 20, 0, FRightPicture);
        }
    }
    p.end();
    QPainter(this).drawImage(0, 0, buffer);
}

void TFlatTabControl::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    // Whether scrolling is needed, and how far, depends on the width.
    Recompute();
}

void TFlatTabControl::mousePressEvent(QMouseEvent* AEvent) {
    QWidget::mousePressEvent(AEvent);
    AEvent->accept();
    const QPoint p = AEvent->position().toPoint();
    const int w = width();
    EnsureLayout();
    if (FScrollNeeded) {
        // Both buttons take fixed 20 x 21 areas at the ends; the left one lowers the offset to no
        // less than 0, the right one raises it to no more than FMaxOffset.
        if (QRect(0, 0, 20, 21).contains(p)) {
            FLeftPressed = true;
            FTabOffset = std::max(FTabOffset - 1, 0);
            update();
        }
        if (QRect(w - 20, 0, 20, 21).contains(p)) {
            FRightPressed = true;
            FTabOffset = std::min(FTabOffset + 1, FMaxOffset);
            update();
        }
    }
    // Hits are taken where the tabs are drawn.
    const QRect rightButton(w - 20, 0, 20, 21);
    // Tabs are hit where they are drawn; a hit inside the right button's area is not a tab, and
    // clicking the active tab changes nothing.
    for (int i = FScrollNeeded ? FTabOffset : 0; i < FTabs.size(); ++i) {
        if (!DrawnTabRect(i).contains(p))
            continue;
        if (FScrollNeeded && rightButton.contains(p))
            break;
        if (i != FActiveTab) {
            SetActiveTab(i);
            setFocus(Qt::MouseFocusReason);
        }
        break;
    }
}

void TFlatTabControl::mouseReleaseEvent(QMouseEvent* AEvent) {
    QWidget::mouseReleaseEvent(AEvent);
    // Any release clears both pressed looks, wherever the pointer is.
    FLeftPressed = false;
    FRightPressed = false;
    update();
}

void TFlatTabControl::changeEvent(QEvent* AEvent) {
    QWidget::changeEvent(AEvent);
    switch (AEvent->type()) {
        case QEvent::FontChange:
            // The font changes the caption widths.
            Recompute();
            update();
            break;
        case QEvent::EnabledChange:
            update();
            break;
        case QEvent::ParentChange:
        case QEvent::PaletteChange:
            // A new parent or palette can change the page color the border is derived from.
            UpdateAdvColors();
            update();
            break;
        default:
            break;
    }
}

void TFlatTabControl::GrabAccelerators() {
    // Each old id is handed back with an empty caption, then one id per caption is stored in tab
    // order, so event() can map a shortcut id to its tab index.
    for (int id : std::as_const(FShortcutIds))
        GrabCaptionAccelerator(this, id, QString());
    FShortcutIds.clear();
    for (const QString& caption : std::as_const(FTabs))
        FShortcutIds.append(GrabCaptionAccelerator(this, 0, caption));
}

bool TFlatTabControl::event(QEvent* AEvent) {
    if (AEvent->type() == QEvent::Shortcut) {
        const int index = int(FShortcutIds.indexOf(static_cast<QShortcutEvent*>(AEvent)->shortcutId()));
        if (index >= 0) {
            if (index != FActiveTab) {
                SetActiveTab(index);
                setFocus(Qt::ShortcutFocusReason);
            }
            // The shortcut is consumed even when its tab is already active.
            return true;
        }
    }
    return QWidget::event(AEvent);
}

}  // namespace zel
