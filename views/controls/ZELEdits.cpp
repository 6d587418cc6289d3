/*
 * Provides the player's edit controls. TMyEdit passes Alt key presses made without Ctrl on
 * unhandled. TZELEdit1 paints its own border in one or two colours, and its digits-only variant
 * reports its caret after each key, input-method or left-click event. TZELUpDown1 draws two arrow
 * pictures, steps a clamped position on clicks with auto-repeat, and treats its buddy edit's text
 * as the value. TZELUpDown2 lays a TZELUpDown1 over a TNumEdit1, restores the caret after arrow
 * clicks, and rewrites the text as the clamped position when focus leaves it.
 */
#include "views/controls/ZELEdits.h"

#include "platform/Colors.h"
#include "platform/SystemColors.h"
#include "views/controls/PlayerSkin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace zel {

void TMyEdit::keyPressEvent(QKeyEvent* AEvent) {
    const Qt::KeyboardModifiers modifiers = AEvent->modifiers();
    // Alt without Ctrl is ignored so the event goes to the parent instead of being typed; Ctrl+Alt
    // combinations still reach the line edit.
    if (modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier)) {
        AEvent->ignore();
        return;
    }
    QLineEdit::keyPressEvent(AEvent);
}

// ---- TZELEdit1 ----

TZELEdit1::TZELEdit1(QWidget* AOwner) : QLineEdit(AOwner), FBorderColor(RGBColor(kBorderColor)) {
    // The border is drawn here; the text keeps clear of it.
    setFrame(false);
    setTextMargins(3, 0, 3, 0);
    resize(226, 27);
    ApplyColours();
}

void TZELEdit1::SetBorderColor(const QColor& AValue) {
    FBorderColor = AValue;
    update();
}

void TZELEdit1::SetDoubleBorderColor(bool AValue) {
    FDoubleBorderColor = AValue;
    update();
}

// The width becomes the text's advance plus 10 pixels, and the height is kept.
void TZELEdit1::SetAutoSize() { resize(fontMetrics().horizontalAdvance(text()) + 10, height()); }

void TZELEdit1::ApplyColours() {
    // A disabled edit shows the button face behind its text.
    QPalette p = palette();
    p.setColor(QPalette::Disabled, QPalette::Base, SystemColor(clBtnFace));
    setPalette(p);
}

void TZELEdit1::changeEvent(QEvent* AEvent) {
    QLineEdit::changeEvent(AEvent);
    // The border colour painted depends on the enabled state, so a change of that state forces a
    // repaint.
    if (AEvent->type() == QEvent::EnabledChange)
        update();
}

void TZELEdit1::paintEvent(QPaintEvent* AEvent) {
    QLineEdit::paintEvent(AEvent);
    QPainter painter(this);
    const QColor outer = isEnabled() ? FBorderColor : SystemColor(clBtnShadow);
    // An outer frame first, then a second frame one pixel in, which repeats the outer colour when
    // DoubleBorderColor is set and is white otherwise.
    FramePixels(painter, 0, 0, width(), height(), outer);
    FramePixels(painter, 1, 1, width() - 1, height() - 1, FDoubleBorderColor ? outer : QColor(Qt::white));
}

// ---- TNumEdit1 ----

TNumEdit1::TNumEdit1(QWidget* AOwner) : TZELEdit1(AOwner) {
    // Accepts only ASCII digits, empty text included; the validator is parented to the edit, which
    // frees it.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

// With a selection its start is reported, otherwise the caret position.
void TNumEdit1::ReportCaret() { Q_EMIT OnCaretPosChangeEvent(this, hasSelectedText() ? selectionStart() : cursorPosition()); }

void TNumEdit1::keyPressEvent(QKeyEvent* AEvent) {
    TZELEdit1::keyPressEvent(AEvent);
    ReportCaret();
}

void TNumEdit1::keyReleaseEvent(QKeyEvent* AEvent) {
    TZELEdit1::keyReleaseEvent(AEvent);
    ReportCaret();
}

void TNumEdit1::inputMethodEvent(QInputMethodEvent* AEvent) {
    TZELEdit1::inputMethodEvent(AEvent);
    ReportCaret();
}

void TNumEdit1::mousePressEvent(QMouseEvent* AEvent) {
    TZELEdit1::mousePressEvent(AEvent);
    // Only left presses report, since those are the ones that place the caret.
    if (AEvent->button() == Qt::LeftButton)
        ReportCaret();
}

// ---- TZELUpDown1 ----

TZELUpDown1::TZELUpDown1(QWidget* AOwner)
    : QWidget(AOwner),
      FUp(SkinPicture(QStringLiteral("DROPDOWNBTN2"))),
      FUpHoverPicture(SkinPicture(QStringLiteral("DROPDOWNBTN_HOVER2"))),
      FUpDisabled(SkinPicture(QStringLiteral("DROPDOWNBTN_D2"))),
      FDown(SkinPicture(QStringLiteral("DROPDOWNBTN"))),
      FDownHoverPicture(SkinPicture(QStringLiteral("DROPDOWNBTN_HOVER"))),
      FDownDisabled(SkinPicture(QStringLiteral("DROPDOWNBTN_D"))) {
    // Mouse tracking delivers moves with no button held, which the hover pictures need.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    resize(16, 25);
    // The first shot waits 400 ms (set in mousePressEvent), after which Repeat shortens the
    // interval to 60 ms.
    connect(&FRepeat, &QTimer::timeout, this, &TZELUpDown1::Repeat);
}

void TZELUpDown1::SetMin(int AValue) {
    FMin = AValue;
    // The bounds may come in either order: min 10, max 0 and position 15 clamps to 10.
    FPosition = std::clamp(FPosition, std::min(FMin, FMax), std::max(FMin, FMax));
}

void TZELUpDown1::SetMax(int AValue) {
    FMax = AValue;
    FPosition = std::clamp(FPosition, std::min(FMin, FMax), std::max(FMin, FMax));
}

int TZELUpDown1::Position() const {
    // Text in the buddy that parses as a number wins, clamped to the range, e.g. "250" with max 99
    // gives 99; empty or unparsable text falls back to the stored position.
    if (FBuddy) {
        bool ok = false;
        const int typed = FBuddy->text().toInt(&ok);
        if (ok)
            return std::clamp(typed, std::min(FMin, FMax), std::max(FMin, FMax));
    }
    return FPosition;
}

void TZELUpDown1::SetPosition(int AValue) {
    FPosition = std::clamp(AValue, std::min(FMin, FMax), std::max(FMin, FMax));
    // The buddy is given the clamped value, which may differ from AValue.
    if (FBuddy)
        FBuddy->setText(QString::number(FPosition));
}

// The up zone is the picture's height plus 7 at the top; DownZone mirrors it at the bottom.
QRect TZELUpDown1::UpZone() const { return QRect(0, 0, width(), FUp.height() + 7); }

QRect TZELUpDown1::DownZone() const {
    const int top = height() - FDown.height() - 7;
    return QRect(0, top, width(), height() - top);
}

void TZELUpDown1::Step(bool AUp) {
    // Starts from the buddy-based position, so a typed value is stepped: typed 7, increment 5,
    // down gives 2, then clamped.
    const int from = Position();
    SetPosition(AUp ? from + FIncrement : from - FIncrement);
    Q_EMIT OnClick(AUp);
}

void TZELUpDown1::Repeat() {
    FRepeat.setInterval(60);
    // Keeps stepping while a zone is held and stops the timer once neither is pressed.
    if (FUpPressed)
        Step(true);
    else if (FDownPressed)
        Step(false);
    else
        FRepeat.stop();
}

void TZELUpDown1::mousePressEvent(QMouseEvent* AEvent) {
    AEvent->accept();
    if (!isEnabled() || AEvent->button() != Qt::LeftButton)
        return;
    const QPoint p = AEvent->position().toPoint();
    FUpPressed = UpZone().contains(p);
    // Where the zones overlap on a short widget, up wins.
    FDownPressed = DownZone().contains(p) && !FUpPressed;
    if (FUpPressed || FDownPressed) {
        Step(FUpPressed);
        FRepeat.start(400);
    }
    update();
}

void TZELUpDown1::mouseReleaseEvent(QMouseEvent* AEvent) {
    AEvent->accept();
    FRepeat.stop();
    // The timer stops either way, but a disabled control keeps its pressed flags.
    if (isEnabled())
        FUpPressed = FDownPressed = false;
    update();
}

void TZELUpDown1::mouseMoveEvent(QMouseEvent* AEvent) {
    const QPoint p = AEvent->position().toPoint();
    FUpHover = UpZone().contains(p);
    FDownHover = DownZone().contains(p);
    update();
}

void TZELUpDown1::leaveEvent(QEvent* AEvent) {
    QWidget::leaveEvent(AEvent);
    FUpHover = FDownHover = false;
    update();
}

void TZELUpDown1::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int upTop = FUp.height();
    const int downTop = h - FDown.height() - 5;
    if (isEnabled()) {
        // A hovered and pressed arrow shifts one pixel right and down to look pushed.
        const int up = FUpHover && FUpPressed ? 1 : 0;
        const int down = FDownHover && FDownPressed ? 1 : 0;
        painter.drawImage((w - FUp.width()) / 2 + up, upTop + up, FUpHover ? FUpHoverPicture : FUp);
        painter.drawImage((w - FDown.width()) / 2 + down, downTop + down, FDownHover ? FDownHoverPicture : FDown);
    } else {
        painter.drawImage((w - FUp.width()) / 2, upTop, FUpDisabled);
        painter.drawImage((w - FDown.width()) / 2, downTop, FDownDisabled);
    }
}

// ---- TZELUpDown2 ----

TZELUpDown2::TZELUpDown2(QWidget* AOwner)
    : QWidget(AOwner), FEdit(new TNumEdit1(this)), FUpDown(new TZELUpDown1(this)) {
    FEdit->setText(QString());
    FUpDown->SetBuddy(FEdit);
    // Puts the arrows above the edit, which LayoutChildren sizes to the whole control.
    FUpDown->raise();
    connect(FEdit, &QLineEdit::textChanged, this, &TZELUpDown2::EditChanged);
    connect(FEdit, &TNumEdit1::OnCaretPosChangeEvent, this, [this](QObject*, int APos) { FCaretPos = APos; });
    connect(FUpDown, &TZELUpDown1::OnClick, this, &TZELUpDown2::UpDownClicked);
    // Focus changes anywhere in the application are watched so that leaving the control is noticed
    // however focus moves; the destructor drops this connection.
    connect(qApp, &QApplication::focusChanged, this, &TZELUpDown2::FocusChanged);
    setFocusProxy(FEdit);
    resize(68, 27);
    LayoutChildren();
}

TZELUpDown2::~TZELUpDown2() { disconnect(qApp, nullptr, this, nullptr); }

QString TZELUpDown2::Text() const { return FEdit->text(); }
void TZELUpDown2::SetText(const QString& AValue) { FEdit->setText(AValue); }
int TZELUpDown2::Min() const { return FUpDown->Min(); }
void TZELUpDown2::SetMin(int AValue) { FUpDown->SetMin(AValue); }
int TZELUpDown2::Max() const { return FUpDown->Max(); }
void TZELUpDown2::SetMax(int AValue) { FUpDown->SetMax(AValue); }
int TZELUpDown2::Delta() const { return FUpDown->Increment(); }
void TZELUpDown2::SetDelta(int AValue) { FUpDown->SetIncrement(AValue); }
int TZELUpDown2::MaxLength() const { return FEdit->maxLength(); }
void TZELUpDown2::SetMaxLength(int AValue) { FEdit->setMaxLength(AValue); }
int TZELUpDown2::UpDownWidth() const { return FUpDown->width(); }

void TZELUpDown2::SetUpDownWidth(int AValue) {
    FUpDown->resize(AValue, FUpDown->height());
    LayoutChildren();
}

int TZELUpDown2::Position() const {
    // Puts the caret back at the tracked position before reading the value.
    FEdit->setCursorPosition(FCaretPos);
    return FUpDown->Position();
}

void TZELUpDown2::SetPosition(int AValue) { FUpDown->SetPosition(AValue); }

void TZELUpDown2::LayoutChildren() {
    // The arrows take 16 pixels at the right, inset by one pixel, e.g. width 68 places them at x
    // 51.
    FUpDown->setGeometry(width() - 16 - 1, 1, 16, height() - 2);
    FEdit->setGeometry(0, 0, width(), height());
    // The digits stay clear of the arrows.
    FEdit->setTextMargins(3, 0, 16 + 2, 0);
}

void TZELUpDown2::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    LayoutChildren();
}

void TZELUpDown2::EditChanged(const QString& AText) {
    // Typing at the end moves the caret with the text.
    if (AText.size() > FPreviousText.size())
        FCaretPos = int(AText.size());
    // Only growth moves the tracked caret; deletions leave it to the edit's own reports.
    FPreviousText = AText;
    Q_EMIT OnChange();
}

void TZELUpDown2::UpDownClicked() {
    Q_EMIT OnChange();
    // OnChange is raised first; then the caret returns to where the user left it, since the step's
    // setText moved it.
    FEdit->setCursorPosition(FCaretPos);
}

void TZELUpDown2::FocusChanged(QWidget* AOld, QWidget* ANew) {
    // isAncestorOf covers the inner edit and the arrows, so moving focus between them does not
    // count as leaving.
    const bool wasInside = AOld && (AOld == this || isAncestorOf(AOld));
    const bool isInside = ANew && (ANew == this || isAncestorOf(ANew));
    // Leaving rewrites the text as the clamped position, so out-of-range or empty input shows the
    // value actually in use, unless FDontCMExit is set.
    if (wasInside && !isInside && !FDontCMExit)
        FEdit->setText(QString::number(FUpDown->Position()));
}

}  // namespace zel
