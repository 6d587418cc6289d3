/*
 * Implements owner-painted rectangular push buttons and variants: coloured buttons, blue buttons
 * with arrow pictures, a picture-faced button, a pause/play toggle, a check button and a button
 * that opens a menu. TRectButton turns a left click released inside it, an Enter or Space press
 * and release, its caption's accelerator, or Enter or Escape reaching its window while it is
 * Default or Cancel into DoButtonClick or OnCancel. DoButtonClick emits OnBtnClick, triggers the
 * linked action or emits OnClick. The down, hover and focus states feed the virtual PaintButton,
 * which each variant overrides while reusing ShiftWhileDown, PaintGlyphs and the caption painters.
 * FPressedKey ties a key release to a press this button received, and the window filter follows
 * the Default and Cancel flags and the current top-level window.
 */
#include "views/controls/RectButtons.h"

#include "platform/Colors.h"
#include "services/base/ProgramGlobals.h"
#include "views/controls/PlayerSkin.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QShortcutEvent>

#include <algorithm>

namespace zel {

namespace {

// Return on the main keyboard and Enter on the keypad both count.
bool IsEnterKey(int AKey) { return AKey == Qt::Key_Return || AKey == Qt::Key_Enter; }

}  // namespace

// ---- TRectButton ----

TRectButton::TRectButton(QWidget* AOwner)
    : QWidget(AOwner), FMainColor(RGBColor(kMainColor)), FHoverColor(RGBColor(kHoverColor)) {
    // Strong focus lets Tab and clicks focus the button, so it receives Enter and Space.
    setFocusPolicy(Qt::StrongFocus);
    resize(26, 26);
    // Hover comes from enter and leave events, not hover events.
    setAttribute(Qt::WA_Hover, false);
}

TRectButton::~TRectButton() {
    // Detaches from the window it still watches.
    if (FWatchedWindow)
        FWatchedWindow->removeEventFilter(this);
}

void TRectButton::SetCaption(const QString& AValue) {
    // An equal caption returns early, so the accelerator is not registered again.
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    // The previous id is passed with the new caption; a non-zero result takes the current enabled
    // setting, so a caption change keeps SetAcceleratorEnabled's choice.
    FShortcutId = GrabCaptionAccelerator(this, FShortcutId, FCaption);
    if (FShortcutId)
        setShortcutEnabled(FShortcutId, FAcceleratorEnabled);
    CaptionChanged();
    update();
}

void TRectButton::SetAction(QAction* AAction) {
    // The lambda is how the link sets the caption; DoButtonClick later triggers Action().
    FActionLink.Link(this, AAction, [this](const QString& ACaption) { SetCaption(ACaption); });
}

void TRectButton::SetFontSize(int AValue) {
    FFontSize = AValue;
    // A new size is handled as a new caption is.
    CaptionChanged();
    update();
}

void TRectButton::SetMainColor(const QColor& AValue) {
    FMainColor = AValue;
    update();
}

void TRectButton::SetHoverColor(const QColor& AValue) {
    FHoverColor = AValue;
    update();
}

void TRectButton::SetDefault(bool AValue) {
    FDefault = AValue;
    // Either flag can start or stop watching the window for Enter and Escape.
    WatchWindow();
}

void TRectButton::SetCancel(bool AValue) {
    FCancel = AValue;
    WatchWindow();
}

// At 96 pixels per inch the stored size is used, at any other value 3 points less: 12 becomes 9.
int TRectButton::DisplayFontSize() const { return MainFormPixelsPerInch == 96 ? FFontSize : FFontSize - 3; }

QFont TRectButton::CaptionFont(int APointSize) const {
    QFont f = font();
    // Clamped to at least 1: size 3 at a non-96 density gives 0 and becomes 1.
    f.setPointSize(std::max(1, APointSize));
    return f;
}

int TRectButton::GetCaptionWidth() const {
    // Measured at FFontSize, not the display size, with 10 px added; ampersands do not count.
    return QFontMetrics(CaptionFont(FFontSize)).horizontalAdvance(StripAmpersands(FCaption)) + 10;
}

void TRectButton::AutoSize() {
    const QString text = StripAmpersands(FCaption);
    // Uses the display size and 20 px, so it may differ from GetCaptionWidth; only the width
    // changes, and an empty caption leaves the size alone.
    if (!text.isEmpty())
        resize(QFontMetrics(CaptionFont(DisplayFontSize())).horizontalAdvance(text) + 20, height());
}

bool TRectButton::CanTakeFocus() const {
    // Decides whether a click moves the focus and whether Enter or the accelerator may click.
    return focusPolicy() != Qt::NoFocus && isEnabled() && isVisible();
}

void TRectButton::DoButtonClick() {
    // The focus moves here, when it can, before any handler runs.
    if (CanTakeFocus())
        setFocus(Qt::OtherFocusReason);
    // A handler connected to OnBtnClick wins; when it is the action's own
    // trigger, that runs the action, once.
    if (isSignalConnected(QMetaMethod::fromSignal(&TRectButton::OnBtnClick)))
        Q_EMIT OnBtnClick();
    else if (QAction* action = Action())
        action->trigger();
    else
        Q_EMIT OnClick();
}

void TRectButton::SetDown(bool AValue) {
    // An unchanged state returns early, without a repaint.
    if (FDown == AValue)
        return;
    FDown = AValue;
    update();
}

void TRectButton::Repaint() {
    update();
    // update only schedules the paint, so OnPaint is emitted before the button is repainted.
    Q_EMIT OnPaint();
}

void TRectButton::PaintCaption(QPainter& APainter) { PaintCaptionIn(APainter, rect()); }

// Centres the caption in AFace and shifts it by the down offset both ways: a 100×26 face, text 40
// wide and 16 high gives x 30 + d and y 5 + d, with the baseline one ascent lower.
void TRectButton::PaintCaptionIn(QPainter& APainter, const QRect& AFace) {
    const QString text = StripAmpersands(FCaption);
    if (text.isEmpty())
        return;
    const QFont f = CaptionFont(DisplayFontSize());
    const QFontMetrics metrics(f);
    const int d = ShiftWhileDown();
    APainter.setFont(f);
    APainter.setPen(Qt::white);
    const int x = AFace.left() + (AFace.width() - metrics.horizontalAdvance(text)) / 2 + d;
    const int y = AFace.top() + (AFace.height() - metrics.height()) / 2 + d;
    APainter.drawText(x, y + metrics.ascent(), text);
}

void TRectButton::PaintButton(QPainter& APainter) {
    const int d = ShiftWhileDown();
    // Disabled wins over hover, hover over the main colour; the whole fill moves by the down
    // offset.
    const QColor fill = !isEnabled() ? RGBColor(kDisabledColor) : FMouseOnControl ? FHoverColor : FMainColor;
    FillPixels(APainter, d, d, d + width() - 1, d + height() - 1, fill);
    // The focus frame is left out while the button is held down.
    if (hasFocus() && !FDown)
        DottedFrame(APainter, 1, 1, width() - 2, height() - 2, RGBColor(kFocusColor));
    PaintGlyphs(APainter);
    PaintCaption(APainter);
}

void TRectButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintButton(painter);
}

void TRectButton::mousePressEvent(QMouseEvent* AEvent) {
    QWidget::mousePressEvent(AEvent);
    // Accepted, so the press does not travel on to the parent.
    AEvent->accept();
    // Only the left button presses; a right click is no command.
    if (isEnabled() && AEvent->button() == Qt::LeftButton)
        SetDown(true);
    // Every press repaints and emits OnPaint, a disabled or non-left one too.
    Repaint();
}

void TRectButton::mouseReleaseEvent(QMouseEvent* AEvent) {
    QWidget::mouseReleaseEvent(AEvent);
    AEvent->accept();
    if (isEnabled() && AEvent->button() == Qt::LeftButton) {
        // Down is cleared before the click, so handlers see the button up.
        SetDown(false);
        // The outermost pixel row and column do not count as inside.
        if (ReleasedInside(AEvent->position().toPoint(), size()))
            DoButtonClick();
    }
    Repaint();
}

void TRectButton::SetMouseOnControl(bool AValue) {
    // Stored even when disabled, so the colour is right once enabled again; only the enter and
    // leave signals are withheld.
    FMouseOnControl = AValue;
    if (isEnabled()) {
        if (AValue)
            Q_EMIT OnMouseEnter();
        else
            Q_EMIT OnMouseLeave();
    }
    Repaint();
}

void TRectButton::enterEvent(QEnterEvent* AEvent) {
    QWidget::enterEvent(AEvent);
    SetMouseOnControl(true);
}

void TRectButton::leaveEvent(QEvent* AEvent) {
    QWidget::leaveEvent(AEvent);
    SetMouseOnControl(false);
}

void TRectButton::keyPressEvent(QKeyEvent* AEvent) {
    const int key = AEvent->key();
    // Accepting the key stops it reaching the window, so a Default button's window filter does not
    // click as well.
    if ((IsEnterKey(key) && isEnabled()) || key == Qt::Key_Space) {
        // Only a first press is recorded; repeats just keep the button down.
        if (!AEvent->isAutoRepeat())
            FPressedKey = key;
        SetDown(true);
        AEvent->accept();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

bool TRectButton::TakeKeyRelease(int AKey) {
    // True once, for the key pressed here, and the record is cleared; 0 means no press was
    // recorded.
    if (FPressedKey == 0 || FPressedKey != AKey)
        return false;
    FPressedKey = 0;
    return true;
}

void TRectButton::keyReleaseEvent(QKeyEvent* AEvent) {
    const int key = AEvent->key();
    if ((IsEnterKey(key) && isEnabled()) || key == Qt::Key_Space) {
        AEvent->accept();
        // A held key repeats its press, not its click.
        if (AEvent->isAutoRepeat())
            return;
        SetDown(false);
        // A release whose press went elsewhere (to the dialog it closed) is
        // not a click here.
        if (TakeKeyRelease(key))
            DoButtonClick();
        update();
        return;
    }
    QWidget::keyReleaseEvent(AEvent);
}

void TRectButton::focusInEvent(QFocusEvent* AEvent) {
    QWidget::focusInEvent(AEvent);
    // Repaints for the focus frame.
    update();
}

void TRectButton::focusOutEvent(QFocusEvent* AEvent) {
    QWidget::focusOutEvent(AEvent);
    // A press that lost the focus before its release ends without a click.
    if (FPressedKey != 0) {
        FPressedKey = 0;
        SetDown(false);
    }
    update();
}

void TRectButton::changeEvent(QEvent* AEvent) {
    QWidget::changeEvent(AEvent);
    switch (AEvent->type()) {
        case QEvent::EnabledChange:
            // Painted with the next frame: painting at once would paint
            // every pending change of the window too (a question being
            // loaded behind the button).
            update();
            break;
        case QEvent::FontChange:
            CaptionChanged();
            update();
            break;
        case QEvent::ParentChange:
            // A new parent can mean a new top-level window, so the watched window is chosen again.
            WatchWindow();
            break;
        default:
            break;
    }
}

void TRectButton::SetAcceleratorEnabled(bool AValue) {
    // Kept even without a shortcut, so SetCaption can apply it to one registered later.
    FAcceleratorEnabled = AValue;
    if (FShortcutId)
        setShortcutEnabled(FShortcutId, AValue);
}

bool TRectButton::event(QEvent* AEvent) {
    if (AEvent->type() == QEvent::Shortcut) {
        auto* shortcut = static_cast<QShortcutEvent*>(AEvent);
        // Only this button's accelerator is handled, and it is always consumed, even when the
        // button cannot take focus.
        if (shortcut->shortcutId() == FShortcutId) {
            // An accelerator that two shown controls share only moves the
            // focus between them: a press must not run the other's command.
            if (shortcut->isAmbiguous()) {
                if (CanTakeFocus())
                    setFocus(Qt::ShortcutFocusReason);
            } else if (CanTakeFocus()) {
                DoButtonClick();
            }
            return true;
        }
    }
    // window() may differ once shown, so the watched window is checked again.
    if (AEvent->type() == QEvent::Show)
        WatchWindow();
    return QWidget::event(AEvent);
}

void TRectButton::WatchWindow() {
    // Enter and Escape reach the window when the focused control does not
    // use them; a Default or Cancel button listens there.
    QWidget* target = (FDefault || FCancel) ? window() : nullptr;
    // The same target returns early, so the filter is never installed twice.
    if (target == FWatchedWindow)
        return;
    if (FWatchedWindow)
        FWatchedWindow->removeEventFilter(this);
    FWatchedWindow = target;
    if (FWatchedWindow)
        FWatchedWindow->installEventFilter(this);
}

bool TRectButton::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == FWatchedWindow && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // Only Shift, Control and Alt count, so the keypad flag on keypad Enter does not stop a
        // Default click.
        const Qt::KeyboardModifiers modifiers =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // Handled keys are consumed so the window does nothing more with them; Default needs a
        // button that can take focus, Cancel only a visible one.
        if (FDefault && IsEnterKey(key->key()) && modifiers == Qt::NoModifier && CanTakeFocus()) {
            DoButtonClick();
            update();
            return true;
        }
        if (FCancel && key->key() == Qt::Key_Escape && isVisible()) {
            Q_EMIT OnCancel();
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// ---- TDarkBlueButton ----

TDarkBlueButton::TDarkBlueButton(QWidget* AOwner) : TRectButton(AOwner) {
    SetMainColor(RGBColor(0x1A354A));
    SetHoverColor(RGBColor(0x245368));
}

// ---- TBlueButton ----

TBlueButton::TBlueButton(QWidget* AOwner)
    : TRectButton(AOwner),
      FPrev(SkinPicture(QStringLiteral("PREV_BTN_ICO"))),
      FNext(SkinPicture(QStringLiteral("NEXT_BTN_ICO"))),
      FPrevDisabled(SkinPicture(QStringLiteral("PREV_BTN_D_ICO"))),
      FNextDisabled(SkinPicture(QStringLiteral("NEXT_BTN_D_ICO"))) {
    SetMainColor(RGBColor(0x0767B4));
    SetHoverColor(RGBColor(0x2585D2));
}

void TBlueButton::SetPrevIco(bool AValue) {
    FPrevIco = AValue;
    update();
}

void TBlueButton::SetNextIco(bool AValue) {
    FNextIco = AValue;
    update();
}

// The previous arrow stands 8 px from the left edge, the next arrow 10 px from the right, both
// centred vertically and moved by the down offset; disabled pictures are used when disabled.
void TBlueButton::PaintGlyphs(QPainter& APainter) {
    const int d = ShiftWhileDown();
    const bool enabled = isEnabled();
    if (FPrevIco) {
        const QImage& arrow = enabled ? FPrev : FPrevDisabled;
        APainter.drawImage(d + 8, d + (height() - arrow.height()) / 2, arrow);
    }
    if (FNextIco) {
        const QImage& arrow = enabled ? FNext : FNextDisabled;
        APainter.drawImage(d + width() - arrow.width() - 10, d + (height() - arrow.height()) / 2, arrow);
    }
}

void TBlueButton::PaintButton(QPainter& APainter) {
    // With neither arrow the base painting is used unchanged.
    if (!FPrevIco && !FNextIco) {
        TRectButton::PaintButton(APainter);
        return;
    }
    // The frame and arrows as usual; the caption moves beside the arrow.
    const int d = ShiftWhileDown();
    const QColor fill =
        !isEnabled() ? RGBColor(kDisabledColor) : MouseOnControl() ? HoverColor() : MainColor();
    FillPixels(APainter, d, d, d + width() - 1, d + height() - 1, fill);
    if (hasFocus() && !Down())
        DottedFrame(APainter, 1, 1, width() - 2, height() - 2, RGBColor(kFocusColor));
    PaintGlyphs(APainter);
    const QString text = StripAmpersands(Caption());
    if (text.isEmpty())
        return;
    const QFont f = CaptionFont(DisplayFontSize());
    const QFontMetrics metrics(f);
    APainter.setFont(f);
    APainter.setPen(Qt::white);
    // x0 centres a block of FPrev's width, an 8 px gap and the text: width 120, picture 10 and
    // text 60 give x0 21, so the text starts at 39 with the previous arrow and at 21 with the next
    // one.
    const int x0 = (width() - (FPrev.width() + metrics.horizontalAdvance(text) + 8)) / 2;
    const int y = (height() - metrics.height()) / 2 + d + metrics.ascent();
    if (FPrevIco)
        APainter.drawText(x0 + FPrev.width() + 8 + d, y, text);
    if (FNextIco)
        APainter.drawText(x0 + d, y, text);
}

// ---- TPNGButton ----

TPNGButton::TPNGButton(QWidget* AOwner) : TRectButton(AOwner) {
    // The button paints every pixel itself through PaintBackground, so Qt does not clear behind it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    LoadPictures();
    // Sized to the normal picture when it loaded; otherwise it stays 26×26.
    if (!FNormal.isNull())
        resize(FNormal.size());
}

void TPNGButton::LoadPictures() {
    FNormal = SkinPicture(QStringLiteral("BUTTON_START"));
    FHover = SkinPicture(QStringLiteral("BUTTON_START_HOVER"));
    FDisabled = SkinPicture(QStringLiteral("BUTTON_START_DISABLED"));
}

void TPNGButton::PaintBackground(QPainter& APainter) { FillPixels(APainter, 0, 0, width(), height(), RGBColor(0xF5F5F5)); }

void TPNGButton::PaintButton(QPainter& APainter) {
    const int d = ShiftWhileDown();
    PaintBackground(APainter);
    const QImage& face = !isEnabled() ? FDisabled : MouseOnControl() ? FHover : FNormal;
    // A button wider than its picture (beside buttons widened for their
    // captions) stretches the face between its rounded ends.
    const int faceWidth = std::max(face.width(), width());
    // A null picture, or a button no wider than its picture, is drawn unscaled at the down offset.
    if (face.isNull() || faceWidth == face.width()) {
        APainter.drawImage(d, d, face);
    } else {
        // A 100 px picture on a 140 px button keeps its 8 px ends and stretches the 84 px middle
        // to 124.
        const int end = std::min(8, face.width() / 2);
        const int h = face.height();
        APainter.drawImage(QRect(d, d, end, h), face, QRect(0, 0, end, h));
        APainter.drawImage(QRect(d + end, d, faceWidth - 2 * end, h), face, QRect(end, 0, face.width() - 2 * end, h));
        APainter.drawImage(QRect(d + faceWidth - end, d, end, h), face, QRect(face.width() - end, 0, end, h));
    }
    // Unlike the base button, the focus frame also shows while held down.
    if (hasFocus())
        DottedFrame(APainter, 1, 1, width() - 2, height() - 2, RGBColor(kFocusColor));
    // The caption sits in the middle of the face, which may be lower than
    // the button.
    PaintCaptionIn(APainter, face.isNull() ? rect() : QRect(0, 0, faceWidth, face.height()).intersected(rect()));
}

// ---- TPauseButton ----

TPauseButton::TPauseButton(QWidget* AOwner) : TRectButton(AOwner) {
    SetMainColor(RGBColor(0x214F78));
    SetHoverColor(RGBColor(0x496D96));
}

void TPauseButton::SetPause(bool AValue) {
    FPause = AValue;
    update();
}

void TPauseButton::PaintButton(QPainter& APainter) {
    const int d = ShiftWhileDown();
    const int w = width();
    const int h = height();
    const QColor pen = MouseOnControl() ? HoverColor() : MainColor();
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing);
    APainter.setPen(pen);
    APainter.setBrush(RGBColor(0xF5F5F5));
    // The frame does not move with the down offset; the half-pixel rect lines the antialiased pen
    // up with pixel edges.
    APainter.drawRoundedRect(QRectF(0.5, 0.5, w - 2, h - 2), 4, 4);
    APainter.restore();
    if (FPause) {
        // The play glyph: outlined in the state's pen, filled in the glyph
        // colour, with hard edges as the bars have.
        QPainterPath triangle;
        triangle.moveTo(d + 6, d + 3);
        triangle.lineTo(d + 16, d + h - 9);
        triangle.lineTo(d + 6, d + h - 3);
        triangle.closeSubpath();
        APainter.save();
        APainter.setRenderHint(QPainter::Antialiasing, false);
        APainter.setPen(pen);
        APainter.setBrush(RGBColor(0x214F78));
        APainter.drawPath(triangle);
        APainter.restore();
    } else {
        // Two pause bars, three pixels wide each, at x 6–8 and 13–15.
        for (int x : {6, 7, 8, 13, 14, 15})
            PaintLine(APainter, d + x, d + 3, d + x, d + h - 3, pen);
    }
    const QString text = StripAmpersands(Caption());
    if (text.isEmpty())
        return;
    // The caption size is fixed, 10 points at 96 pixels per inch and 7 otherwise, and the text
    // starts 22 px in, right of the glyph.
    const QFont f = CaptionFont(MainFormPixelsPerInch == 96 ? 10 : 7);
    const QFontMetrics metrics(f);
    APainter.setFont(f);
    APainter.setPen(pen);
    APainter.drawText(22 + d, (h - metrics.height()) / 2 + d + metrics.ascent(), text);
}

// ---- TCheckButton ----

TCheckButton::TCheckButton(QWidget* AOwner)
    : TRectButton(AOwner),
      FChecked1(SkinPicture(QStringLiteral("CHECKED_BTN_1"))),
      FChecked2(SkinPicture(QStringLiteral("CHECKED_BTN_2"))) {
    SetMainColor(RGBColor(0xFFB85C));
    SetHoverColor(RGBColor(0xFFD67A));
}

void TCheckButton::SetChecked(bool AValue) {
    FChecked = AValue;
    update();
}

void TCheckButton::DoButtonClick() {
    // The handler sees the new state.
    FChecked = !FChecked;
    update();
    TRectButton::DoButtonClick();
}

namespace {

// The check box stands 10 pixels in and is 13 wide; its caption keeps this
// gap from it and as much from the right edge.
constexpr int kCheckCaptionLeft = 10 + 13 + 6;
constexpr int kCheckCaptionRight = 6;

}  // namespace

int TCheckButton::GetCaptionWidth() const {
    // Text width at FontSize plus 29 px on the left and 6 on the right.
    return QFontMetrics(CaptionFont(FontSize())).horizontalAdvance(StripAmpersands(Caption())) + kCheckCaptionLeft +
           kCheckCaptionRight;
}

void TCheckButton::PaintButton(QPainter& APainter) {
    const int w = width();
    const int h = height();
    const QColor fill = !isEnabled() ? RGBColor(kDisabledColor) : MouseOnControl() ? HoverColor() : MainColor();
    FillPixels(APainter, 0, 0, w - 1, h - 1, fill);
    if (hasFocus())
        DottedFrame(APainter, 1, 1, w - 2, h - 2, Qt::black);
    // The 13 px box is centred vertically: a height of 26 puts its top at 6.
    const int boxTop = (h - 13) / 2;
    // A disabled button draws no box at all.
    if (isEnabled()) {
        // Checked pictures sit one pixel inside the box; Down picks the pressed picture, or the
        // grey fill for an unchecked box.
        if (FChecked)
            APainter.drawImage(10 + 1, boxTop + 1, Down() ? FChecked2 : FChecked1);
        else
            PaintRectangle(APainter, 10, boxTop, 23, boxTop + 13, RGBColor(0xD7D6D2), Down() ? RGBColor(0x808080) : QColor(Qt::white));
    }
    const QString text = StripAmpersands(Caption());
    if (text.isEmpty())
        return;
    const QFont f = CaptionFont(DisplayFontSize());
    const QFontMetrics metrics(f);
    APainter.setFont(f);
    APainter.setPen(Qt::white);
    // Centred in the room right of the box, never closer to it than the gap.
    const int x = kCheckCaptionLeft +
                  std::max(0, (w - kCheckCaptionLeft - kCheckCaptionRight - metrics.horizontalAdvance(text)) / 2);
    APainter.drawText(x, (h - metrics.height()) / 2 + metrics.ascent(), text);
}

// ---- TPopupButton ----

TPopupButton::TPopupButton(QWidget* AOwner) : TRectButton(AOwner), FPicture(SkinPicture(QStringLiteral("POPUP_BTN_ICO"))) {
    SetMainColor(RGBColor(0xFFB85C));
    SetHoverColor(RGBColor(0xFFD67A));
}

int TPopupButton::GetCaptionWidth() const {
    // Text width at FontSize plus the picture's width and 10 px.
    return QFontMetrics(CaptionFont(FontSize())).horizontalAdvance(StripAmpersands(Caption())) + FPicture.width() + 10;
}

void TPopupButton::PaintButton(QPainter& APainter) {
    const int d = ShiftWhileDown();
    const int w = width();
    const int h = height();
    const QColor fill = !isEnabled() ? RGBColor(kDisabledColor) : MouseOnControl() ? HoverColor() : MainColor();
    FillPixels(APainter, 0, 0, w - 1, h - 1, fill);
    if (hasFocus())
        DottedFrame(APainter, 1, 1, w - 2, h - 2, Qt::black);
    // The picture stands 10 px from the right edge and moves with the down offset.
    APainter.drawImage(d + w - FPicture.width() - 10, (h - FPicture.height()) / 2 + d, FPicture);
    PaintCaption(APainter);
}

QPoint TPopupButton::PopupPoint(bool AByMouse) const {
    // No menu counts as no items, so the point is 6 px above the button.
    const int items = FPopupMenu ? int(FPopupMenu->actions().size()) : 0;
    int step = 20;
    // Larger steps are used only for a mouse opening with Win7LargeFonts set, at 120 or 144 pixels
    // per inch.
    if (AByMouse && Win7LargeFonts) {
        if (MainFormPixelsPerInch >= 144)
            step = 27;
        else if (MainFormPixelsPerInch >= 120)
            step = 24;
    }
    // The menu's top is placed above the button by items times step plus 6: five items at 20 px
    // put it 106 px above.
    return mapToGlobal(QPoint(0, 0)) - QPoint(0, items * step + 6);
}

void TPopupButton::mousePressEvent(QMouseEvent* AEvent) {
    TRectButton::mousePressEvent(AEvent);
    if (!FPopupMenu || AEvent->button() != Qt::LeftButton || !isEnabled())
        return;
    const QPointF pressed = AEvent->position();
    // exec blocks until the menu closes, so the release below comes afterwards.
    FPopupMenu->exec(PopupPoint(true));
    // The release went to the menu; the button takes it as its own, at the
    // point it was pressed, which clicks it.
    QMouseEvent release(QEvent::MouseButtonRelease, pressed, mapToGlobal(pressed), AEvent->button(), Qt::NoButton,
                        AEvent->modifiers());
    TRectButton::mouseReleaseEvent(&release);
}

void TPopupButton::keyReleaseEvent(QKeyEvent* AEvent) {
    // Only a Space press this button took opens the menu.
    const bool opens = AEvent->key() == Qt::Key_Space && !AEvent->isAutoRepeat() && PressedKey() == Qt::Key_Space;
    TRectButton::keyReleaseEvent(AEvent);
    // The menu opens after the base release has already clicked the button.
    if (opens && FPopupMenu)
        FPopupMenu->exec(PopupPoint(false));
}

}  // namespace zel
