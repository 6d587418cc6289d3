/*
 * Draws flat, bordered versions of standard controls: a panel that paints its own border, bevels
 * and caption; a scroll area and a tree list whose border is reserved as the Qt frame and painted
 * over after the base class paints; a speed button that repaints on hover; and a mapping from find
 * flags to search options. One helper gives the border thickness, so the space reserved and the
 * frame drawn agree.
 */
#include "services/FlatPanels.h"

#include "platform/SystemColors.h"
#include "services/FrameDrawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace zel {

namespace {

// bsSingle with Ctl3D gives 2 pixels (two nested one-pixel rings), bsSingle without it 1, and any
// other style 0.
int BorderThickness(TBorderStyle AStyle, bool ACtl3D) { return AStyle == bsSingle ? (ACtl3D ? 2 : 1) : 0; }

// Reserves the border of a scrolling control as its frame, which the
// scroll bars and the viewport keep clear of; PaintScrollingBorder then
// paints it.
// The caller then lays its viewport out again (setViewportMargins), so the
// change shows at once.
void ReserveScrollingBorder(QAbstractScrollArea* AArea, TBorderStyle AStyle, bool ACtl3D) {
    const int edge = BorderThickness(AStyle, ACtl3D);
    // A plain box frame with a line width of edge makes the scroll area keep that many pixels
    // clear on each side for the border.
    AArea->setFrameStyle(edge > 0 ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    AArea->setLineWidth(edge);
    AArea->update();
}

// The border of a scrolling control, outside its client area: a one-pixel
// shadow frame when flat, the sunken edge otherwise.
void PaintScrollingBorder(QWidget* AWidget, TBorderStyle AStyle, bool ACtl3D) {
    if (AStyle != bsSingle)
        return;
    QPainter painter(AWidget);
    const QRect whole = AWidget->rect();
    if (!ACtl3D) {
        DrawFrameRect(painter, whole, SystemColor(clBtnShadow));
        return;
    }
    // Two one-pixel rings fill the 2 reserved pixels: shadow and highlight outside, then dark
    // shadow and 3D light on the rectangle Frame3D leaves inside.
    const QRect inner = Frame3D(painter, whole, SystemColor(clBtnShadow), SystemColor(clBtnHighlight), 1);
    Frame3D(painter, inner, SystemColor(cl3DDkShadow), SystemColor(cl3DLight), 1);
}

}  // namespace

TRVESearchOptions FindOptionsToSearchOptions(TFindOptions AFindOptions) {
    // Multi-item search and smart start are always on; each set flag adds its option, e.g.
    // frMatchCase|frDown adds rvseoMatchCase and rvseoDown.
    TRVESearchOptions result = rvseoMultiItem | rvseoSmartStart;
    if (AFindOptions & frMatchCase)
        result |= rvseoMatchCase;
    if (AFindOptions & frDown)
        result |= rvseoDown;
    if (AFindOptions & frWholeWord)
        result |= rvseoWholeWord;
    return result;
}

// ---------------------------------------------------------------------------
// TFlatPanel

TFlatPanel::TFlatPanel(QWidget* AParent) : QWidget(AParent), FColor(SystemColor(clBtnFace)) { UpdateBorder(); }

void TFlatPanel::UpdateBorder() {
    const int edge = BorderThickness(FBorderStyle, FCtl3D);
    // A border keeps that many pixels on every side; without one the only margin is a bottom pixel
    // for the white line when it is shown.
    if (edge > 0)
        setContentsMargins(edge, edge, edge, edge);
    else
        setContentsMargins(0, 0, 0, FShowBottomWhiteLine ? 1 : 0);
    update();
}

void TFlatPanel::SetBevelOuter(TPanelBevel AValue) {
    FBevelOuter = AValue;
    update();
}

void TFlatPanel::SetBevelInner(TPanelBevel AValue) {
    FBevelInner = AValue;
    update();
}

void TFlatPanel::SetBevelWidth(int AValue) {
    // Widths are clamped, bevels to at least 1 pixel and the border ring to at least 0.
    FBevelWidth = std::max(AValue, 1);
    update();
}

void TFlatPanel::SetBorderWidth(int AValue) {
    FBorderWidth = std::max(AValue, 0);
    update();
}

void TFlatPanel::SetBorderStyle(TBorderStyle AValue) {
    FBorderStyle = AValue;
    UpdateBorder();
}

void TFlatPanel::SetCtl3D(bool AValue) {
    FCtl3D = AValue;
    UpdateBorder();
}

void TFlatPanel::SetColor(const QColor& AValue) {
    FColor = AValue;
    update();
}

void TFlatPanel::SetCaption(const QString& AValue) {
    FCaption = AValue;
    update();
}

void TFlatPanel::SetAlignment(Qt::Alignment AValue) {
    FAlignment = AValue;
    update();
}

void TFlatPanel::SetEraseBkgnd(bool AValue) {
    FEraseBkgnd = AValue;
    // The panel paints every pixel itself; without erasing nothing is
    // cleared first, which keeps large panels from flickering.
    setAttribute(Qt::WA_OpaquePaintEvent, !AValue);
    setAttribute(Qt::WA_NoSystemBackground, !AValue);
}

void TFlatPanel::SetShowBottomWhiteLine(bool AValue) {
    FShowBottomWhiteLine = AValue;
    UpdateBorder();
}

void TFlatPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The border outside the client area.
    const QRect whole = rect();
    // Flat single border: one shadow ring. 3D single: a face-coloured outer ring with a shadow
    // ring inside, the 2 pixels UpdateBorder reserves. No border: only the optional white bottom
    // row.
    if (FBorderStyle == bsSingle && !FCtl3D) {
        DrawFrameRect(painter, whole, SystemColor(clBtnShadow));
    } else if (FBorderStyle == bsSingle) {
        DrawFrameRect(painter, whole, SystemColor(clBtnFace));
        DrawFrameRect(painter, InflatedRect(whole, -1, -1), SystemColor(clBtnShadow));
    } else if (FShowBottomWhiteLine) {
        painter.fillRect(QRect(0, height() - 1, width(), 1), SystemColor(clWindow));
    }

    // From the contents rectangle inward: outer bevel, a BorderWidth ring in the panel colour,
    // inner bevel, then the rest is filled; each Frame3D returns the rectangle left inside its
    // ring.
    QRect client = contentsRect();
    auto bevel = [&](TPanelBevel ABevel) {
        const bool raised = ABevel == bvRaised;
        client = Frame3D(painter, client, SystemColor(raised ? clBtnHighlight : clBtnShadow),
                         SystemColor(raised ? clBtnShadow : clBtnHighlight), FBevelWidth);
    };
    if (FBevelOuter != bvNone)
        bevel(FBevelOuter);
    client = Frame3D(painter, client, FColor, FColor, FBorderWidth);
    if (FBevelInner != bvNone)
        bevel(FBevelInner);
    painter.fillRect(client, FColor);
    if (!FCaption.isEmpty()) {
        const QFontMetrics metrics(font());
        // The caption is centred vertically by hand, e.g. a 40-pixel client and a 16-pixel line
        // put its top 12 pixels down; only the horizontal part of Alignment is used.
        const int top = client.y() + (client.height() - metrics.height()) / 2;
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(client.x(), top, client.width(), metrics.height()),
                         int(FAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine |
                             Qt::TextExpandTabs,
                         FCaption);
    }
}

// ---------------------------------------------------------------------------
// TFlatScrollBox

TFlatScrollBox::TFlatScrollBox(QWidget* AParent) : QScrollArea(AParent) {
    resize(185, 41);
    SetBorderStyle(bsSingle);
}

void TFlatScrollBox::SetBorderStyle(TBorderStyle AValue) {
    FBorderStyle = AValue;
    ReserveScrollingBorder(this, FBorderStyle, FCtl3D);
    // Setting the same margins again makes the scroll area lay its viewport out within the new
    // frame width.
    setViewportMargins(viewportMargins());
}

void TFlatScrollBox::SetCtl3D(bool AValue) {
    FCtl3D = AValue;
    SetBorderStyle(FBorderStyle);
}

bool TFlatScrollBox::event(QEvent* AEvent) {
    // The border is drawn after the base class has handled the paint, so it covers the frame the
    // base class drew.
    const bool result = QScrollArea::event(AEvent);
    if (AEvent->type() == QEvent::Paint)
        PaintScrollingBorder(this, FBorderStyle, FCtl3D);
    return result;
}

void TFlatScrollBox::mouseReleaseEvent(QMouseEvent* AEvent) {
    QScrollArea::mouseReleaseEvent(AEvent);
    // Click fires only on a left-button release; DblClick fires for any button.
    if (AEvent->button() == Qt::LeftButton)
        Q_EMIT Click();
}

void TFlatScrollBox::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    QScrollArea::mouseDoubleClickEvent(AEvent);
    Q_EMIT DblClick();
}

// ---------------------------------------------------------------------------
// TFlatBorderListView

TFlatBorderListView::TFlatBorderListView(QWidget* AParent) : QTreeWidget(AParent) {
    setRootIsDecorated(false);
    // The list always uses a single border; only its 3D look can change.
    SetCtl3D(true);
}

void TFlatBorderListView::SetCtl3D(bool AValue) {
    FCtl3D = AValue;
    ReserveScrollingBorder(this, bsSingle, FCtl3D);
    setViewportMargins(viewportMargins());
}

bool TFlatBorderListView::event(QEvent* AEvent) {
    const bool result = QTreeWidget::event(AEvent);
    if (AEvent->type() == QEvent::Paint)
        PaintScrollingBorder(this, bsSingle, FCtl3D);
    return result;
}

void TFlatBorderListView::wheelEvent(QWheelEvent* AEvent) {
    if (!FAllowScroll) {
        // Swallowed: neither the list nor a parent scrolls.
        AEvent->accept();
        return;
    }
    QTreeWidget::wheelEvent(AEvent);
}

// ---------------------------------------------------------------------------
// TZELSpeedButton

TZELSpeedButton::TZELSpeedButton(QWidget* AParent) : QToolButton(AParent) { setAutoRaise(true); }

void TZELSpeedButton::enterEvent(QEnterEvent* AEvent) {
    // A repaint is asked on entering and leaving so the hover look is redrawn; the base handler
    // still runs.
    update();
    QToolButton::enterEvent(AEvent);
}

void TZELSpeedButton::leaveEvent(QEvent* AEvent) {
    update();
    QToolButton::leaveEvent(AEvent);
}

}  // namespace zel
