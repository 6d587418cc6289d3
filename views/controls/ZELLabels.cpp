/*
 * Hand-drawn labels. `TFocusLabel` paints its caption, with ampersands removed, over its
 * background colour and draws a dotted frame while focused. `TZELPopupLabel` adds a drop-down
 * arrow and emits the first character of each typed key. `TZELStaticText` paints a plain caption
 * over a background taken from its parent. `TZELLabel` is a plain-text `QLabel` that can size
 * itself to its text.
 */
#include "views/controls/ZELLabels.h"

#include "platform/Colors.h"
#include "views/controls/PlayerSkin.h"
#include "views/controls/ZELPanels.h"

#include <QScrollArea>
#include <QKeyEvent>
#include <QPainter>

namespace zel {

namespace {

// Grey for disabled text and for the focus frame.
const QColor kDisabledText = RGBColor(0xC0C0C0);

// The widget a scroll area scrolls (it sits in the area's viewport).
bool IsScrollAreaContent(QWidget* AWidget) {
    if (!AWidget || !AWidget->parentWidget())
        return false;
    // A scrolled widget's parent is the viewport, and the viewport's parent is the area. Checking
    // `widget()` leaves out other children of the viewport.
    auto* area = qobject_cast<QScrollArea*>(AWidget->parentWidget()->parentWidget());
    return area && area->widget() == AWidget;
}

}  // namespace

// ---- TFocusLabel ----

TFocusLabel::TFocusLabel(QWidget* AOwner) : TRectButton(AOwner), FBackgroundColor(Qt::white) {}

void TFocusLabel::SetAutoSize(bool AValue) {
    FAutoSize = AValue;
    // Turning auto-size off keeps the current size.
    if (AValue)
        SizeToCaption(4);
}

void TFocusLabel::SetBackgroundColor(const QColor& AValue) {
    FBackgroundColor = AValue;
    update();
}

void TFocusLabel::SizeToCaption(int AExtraWidth) {
    const QFontMetrics metrics(font());
    // A caption 60 pixels wide with 4 extra gives 64 × (font height + 2).
    resize(metrics.horizontalAdvance(StripAmpersands(Caption())) + AExtraWidth, metrics.height() + 2);
}

void TFocusLabel::CaptionChanged() { SizeToCaption(4); }

void TFocusLabel::PaintButton(QPainter& APainter) {
    // A label with no parent leaves its background unfilled.
    if (parentWidget())
        APainter.fillRect(rect(), FBackgroundColor);
    const QString text = StripAmpersands(Caption());
    const QFontMetrics metrics(font());
    if (!text.isEmpty()) {
        APainter.setFont(font());
        APainter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : kDisabledText);
        // The text is inset 2 pixels across and 1 down, inside the frame of text width + 4 by
        // height + 2.
        APainter.drawText(2, 1 + metrics.ascent(), text);
    }
    if (hasFocus())
        DottedFrame(APainter, 0, 0, metrics.horizontalAdvance(text) + 4, metrics.height() + 2, kDisabledText);
}

// ---- TZELPopupLabel ----

TZELPopupLabel::TZELPopupLabel(QWidget* AOwner)
    : TFocusLabel(AOwner),
      FArrow(SkinPicture(QStringLiteral("DROPDOWNBTN"))),
      FArrowDisabled(SkinPicture(QStringLiteral("DROPDOWNBTN_DL"))),
      FArrowHover(SkinPicture(QStringLiteral("DROPDOWNBTN_HOVER"))) {}

void TZELPopupLabel::SetAutoSize(bool AValue) {
    // The base call sizes to caption + 4, then this widens by 10 more for the arrow drawn at
    // `width() - 10`.
    TFocusLabel::SetAutoSize(AValue);
    // Room for the arrow.
    if (AValue)
        SizeToCaption(14);
}

void TZELPopupLabel::PaintButton(QPainter& APainter) {
    TFocusLabel::PaintButton(APainter);
    APainter.drawImage(width() - 10, 10, isEnabled() ? FArrow : FArrowDisabled);
}

void TZELPopupLabel::keyPressEvent(QKeyEvent* AEvent) {
    // Only keys that produce text are reported; keys like arrows emit nothing, and base handling
    // still runs.
    if (!AEvent->text().isEmpty())
        Q_EMIT OnKeyPress(AEvent->text().at(0));
    TFocusLabel::keyPressEvent(AEvent);
}

// ---- TZELStaticText ----

TZELStaticText::TZELStaticText(QWidget* AOwner) : QWidget(AOwner) {}

void TZELStaticText::SetCaption(const QString& AValue) {
    FCaption = AValue;
    update();
}

void TZELStaticText::changeEvent(QEvent* AEvent) {
    QWidget::changeEvent(AEvent);
    // Colour and metrics depend on these, so both trigger a repaint.
    if (AEvent->type() == QEvent::EnabledChange || AEvent->type() == QEvent::FontChange)
        update();
}

void TZELStaticText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // On a skinned panel the text takes the panel's colour, whatever its
    // own; elsewhere the parent shows through.
    QWidget* parent = parentWidget();
    if (qobject_cast<TZELWorkPanel*>(parent))
        painter.fillRect(rect(), static_cast<TZELWorkPanel*>(parent)->Color());
    else if (IsScrollAreaContent(parent))
        painter.fillRect(rect(), parent->palette().color(parent->backgroundRole()));
    // The background is still painted when there is no caption.
    if (FCaption.isEmpty())
        return;
    const QFontMetrics metrics(font());
    painter.setFont(font());
    painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : kDisabledText);
    // Centred on the baseline: height 20, font height 16 and ascent 12 put it at 2 + 12 = 14.
    painter.drawText(0, (height() - metrics.height()) / 2 + metrics.ascent(), FCaption);
}

// ---- TZELLabel ----

TZELLabel::TZELLabel(QWidget* AOwner) : QLabel(AOwner) {
    setMargin(0);
    setIndent(0);
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TZELLabel::SetCaption(const QString& AValue) {
    // With `FCleanCaption`, ampersands are removed before display.
    setText(FCleanCaption ? StripAmpersands(AValue) : AValue);
    if (FAutoSize)
        SizeToText();
}

void TZELLabel::SetAutoSize(bool AValue) {
    const bool was = FAutoSize;
    FAutoSize = AValue;
    // Only switching auto-size on resizes; setting it again does nothing.
    if (AValue && !was)
        SizeToText();
}

void TZELLabel::SizeToText() {
    const QFontMetrics metrics(font());
    // One pixel of border on each side, twice, as the label was designed.
    resize(metrics.horizontalAdvance(StripAmpersands(text())) + 4, metrics.height() + 4);
}

}  // namespace zel
