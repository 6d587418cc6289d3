/*
 * An owner-drawn check box and, derived from it, an owner-drawn radio button. Both draw skin
 * pictures looked up by name from a list that the subclass overrides. Relayout sizes the widget to
 * the box plus padding plus the caption width, and splits it into a box rectangle and a text
 * rectangle that paintEvent uses. A left-button release inside the control, a Space release whose
 * press came here, or the caption's accelerator all end in DoToggle. DoToggle changes the state,
 * takes focus, repaints and runs the click handler. SetChecked changes the state without any
 * handler.
 */
#include "views/controls/CheckboxEx.h"

#include <utility>

#include "platform/Colors.h"
#include "views/controls/PlayerSkin.h"

#include <QAction>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QShortcutEvent>

namespace zel {

TCheckboxEx::TCheckboxEx(QWidget* AOwner) : QWidget(AOwner) {
    setFocusPolicy(Qt::StrongFocus);
    SetUpPictures();
}

TCheckboxEx::~TCheckboxEx() = default;

void TCheckboxEx::FillPictureNames(QStringList& ANames) {
    // Only entries 4 to 7 are read, as checked, unchecked, checked disabled and unchecked
    // disabled. The first four stay empty.
    ANames << QString() << QString() << QString() << QString() << QStringLiteral("CHECKBOX_CHECKED")
           << QStringLiteral("CHECKBOX_UNCHECKED") << QStringLiteral("CHECKBOX_CHECKED_DIS")
           << QStringLiteral("CHECKBOX_UNCHECKED_DIS");
}

void TCheckboxEx::SetUpPictures() {
    FPictureNames.clear();
    FillPictureNames(FPictureNames);
    auto picture = [&](int AIndex) {
        // A name list shorter than the index gives a null image. Relayout then falls back to a 13
        // by 13 box.
        return AIndex < FPictureNames.size() ? SkinPicture(FPictureNames[AIndex]) : QImage();
    };
    FCheckedPicture = picture(4);
    FUncheckedPicture = picture(5);
    FCheckedDisabledPicture = picture(6);
    FUncheckedDisabledPicture = picture(7);
    Relayout();
    update();
}

void TCheckboxEx::Relayout() {
    // Setting the width below sizes the control again, which comes back
    // here; the outer call finishes the layout.
    if (FInLayout)
        return;
    FInLayout = true;
    FBoxWidth = FCheckedPicture.isNull() ? 13 : FCheckedPicture.width();
    FBoxHeight = FCheckedPicture.isNull() ? 13 : FCheckedPicture.height();
    // Ampersands are stripped because they are mnemonic markers and are not drawn.
    const int text = QFontMetrics(font()).horizontalAdvance(StripAmpersands(FCaption));
    // Worked example: a caption 50 wide, a 13-wide box and padding 4 resize the control to 67
    // wide. The height is kept.
    resize(text + FBoxWidth + FPadding, height());
    const int h = height();
    // With height 17 and a 13-high box, the box spans rows 2 to 14, centred vertically.
    FBoxRect = QRect(QPoint(0, (h - FBoxHeight) / 2), QPoint(FBoxWidth - 1, (h + FBoxHeight) / 2 - 1));
    FTextRect = QRect(QPoint(FBoxWidth + FPadding, 0), QPoint(width() - 1, h - 1));
    FInLayout = false;
}

void TCheckboxEx::SetCaption(const QString& AValue) {
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    // The accelerator is re-registered from the new caption, and the previous id is passed in so
    // it can be replaced.
    FShortcutId = GrabCaptionAccelerator(this, FShortcutId, FCaption);
    Relayout();
    update();
}

void TCheckboxEx::SetChecked(bool AValue) {
    // No click handler runs here, unlike DoToggle.
    FChecked = AValue;
    update();
}

void TCheckboxEx::SetPadding(int AValue) {
    if (FPadding == AValue)
        return;
    FPadding = AValue;
    Relayout();
    update();
}

void TCheckboxEx::SetCrossType(TCrossType AValue) {
    FCrossType = AValue;
    // Only a checked box repaints.
    if (FChecked)
        update();
}

void TCheckboxEx::SetAction(QAction* AAction) {
    FActionLink.Link(this, AAction, [this](const QString& ACaption) { SetCaption(ACaption); });
}

void TCheckboxEx::RunClickHandler() {
    // A connected OnClick takes precedence. The action is triggered only when nothing listens to
    // OnClick.
    if (isSignalConnected(QMetaMethod::fromSignal(&TCheckboxEx::OnClick)))
        Q_EMIT OnClick();
    else if (QAction* action = Action())
        action->trigger();
}

void TCheckboxEx::DoToggle() {
    FChecked = !FChecked;
    if (focusPolicy() != Qt::NoFocus && isEnabled() && isVisible())
        setFocus(Qt::OtherFocusReason);
    update();
    RunClickHandler();
}

void TCheckboxEx::DrawBox(QPainter& APainter, bool AEnabled, bool AChecked, const QRect& ARect) {
    const QImage* picture;
    // While pressed, an enabled box draws the disabled picture of its current state as the pressed
    // look.
    if (AEnabled && AChecked)
        picture = FDown ? &FCheckedDisabledPicture : &FCheckedPicture;
    else if (AEnabled)
        picture = FDown ? &FUncheckedDisabledPicture : &FUncheckedPicture;
    else
        picture = AChecked ? &FCheckedDisabledPicture : &FUncheckedDisabledPicture;
    APainter.drawImage(ARect.topLeft(), *picture);
}

void TCheckboxEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawBox(painter, isEnabled(), FChecked, FBoxRect);
    painter.setFont(font());
    painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : RGBColor(0xC0C0C0));
    painter.drawText(FTextRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                     FCaption);
    if (hasFocus()) {
        const QFontMetrics metrics(font());
        const int h = height();
        const int left = FTextRect.left();
        // The focus frame surrounds the caption text only, vertically centred on one line of the
        // font.
        DottedFrame(painter, left - 1, (h - metrics.height()) / 2 + 1,
                    left + metrics.horizontalAdvance(StripAmpersands(FCaption)), (h + metrics.height()) / 2 - 1,
                    palette().color(QPalette::WindowText));
    }
}

void TCheckboxEx::mousePressEvent(QMouseEvent* AEvent) {
    QWidget::mousePressEvent(AEvent);
    AEvent->accept();
    // Only an enabled control and the left button mark the press.
    if (isEnabled() && AEvent->button() == Qt::LeftButton)
        FDown = true;
    update();
}

void TCheckboxEx::mouseReleaseEvent(QMouseEvent* AEvent) {
    QWidget::mouseReleaseEvent(AEvent);
    AEvent->accept();
    if (isEnabled() && AEvent->button() == Qt::LeftButton) {
        FDown = false;
        // A press that ends outside the control, per ReleasedInside, clears the pressed look
        // without toggling.
        if (ReleasedInside(AEvent->position().toPoint(), size()))
            DoToggle();
    }
    update();
}

void TCheckboxEx::keyPressEvent(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Space) {
        // An auto-repeated press keeps the pressed look but does not count as a new press.
        if (!AEvent->isAutoRepeat())
            FSpacePressed = true;
        FDown = true;
        update();
        AEvent->accept();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

void TCheckboxEx::keyReleaseEvent(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Space) {
        AEvent->accept();
        // Auto-repeated releases are swallowed, so holding Space toggles once, on the real
        // release.
        if (AEvent->isAutoRepeat())
            return;
        FDown = false;
        // A release whose press went to another control is not a click.
        if (std::exchange(FSpacePressed, false))
            DoToggle();
        update();
        return;
    }
    QWidget::keyReleaseEvent(AEvent);
}

void TCheckboxEx::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    Relayout();
    update();
}

void TCheckboxEx::changeEvent(QEvent* AEvent) {
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::FontChange) {
        Relayout();
        update();
    } else if (AEvent->type() == QEvent::EnabledChange) {
        update();
    }
}

void TCheckboxEx::focusInEvent(QFocusEvent* AEvent) {
    QWidget::focusInEvent(AEvent);
    update();
}

void TCheckboxEx::focusOutEvent(QFocusEvent* AEvent) {
    QWidget::focusOutEvent(AEvent);
    // Losing focus mid-press cancels it, so a later Space release here does not toggle.
    if (std::exchange(FSpacePressed, false))
        FDown = false;
    update();
}

bool TCheckboxEx::event(QEvent* AEvent) {
    // Only this control's own accelerator id is handled. The event is consumed either way.
    if (AEvent->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(AEvent)->shortcutId() == FShortcutId) {
        if (focusPolicy() != Qt::NoFocus && isEnabled() && isVisible()) {
            setFocus(Qt::ShortcutFocusReason);
            // Shared with another shown control, the accelerator only
            // brings the focus here; Space then toggles.
            if (hasFocus() && !static_cast<QShortcutEvent*>(AEvent)->isAmbiguous())
                DoToggle();
        }
        update();
        return true;
    }
    return QWidget::event(AEvent);
}

// ---- TRadioButtonEx ----

TRadioButtonEx::TRadioButtonEx(QWidget* AOwner) : TCheckboxEx(AOwner) {
    // The base could not reach the radio pictures while it was being built.
    SetUpPictures();
}

// This returns the same layout of indices as the base list with radio pictures, so SetUpPictures
// reads them unchanged.
void TRadioButtonEx::FillPictureNames(QStringList& ANames) {
    ANames << QString() << QString() << QString() << QString() << QStringLiteral("RADIO_CHECKED")
           << QStringLiteral("RADIO_UNCHECKED") << QStringLiteral("RADIO_CHECKED_DIS")
           << QStringLiteral("RADIO_UNCHECKED_DIS");
}

void TRadioButtonEx::DoToggle() {
    // A radio is only ever set, never cleared by the user. Clicking a checked one still runs the
    // click handler.
    FChecked = true;
    if (focusPolicy() != Qt::NoFocus && isEnabled() && isVisible())
        setFocus(Qt::OtherFocusReason);
    update();
    RunClickHandler();
}

}  // namespace zel
