/*
 * A digits-only up/down box. A line edit fills the whole widget, and two arrow buttons are laid
 * over its right edge. The widget keeps an integer position clamped to Min..Max. Typing updates
 * the position whenever the text parses, and reports every text change. An arrow click steps from
 * the typed value by Delta and reports once. Losing focus rewrites the edit to show the position.
 * Layout must run again after each resize.
 */
#include "editors/ZELUpDownControl.h"

#include "services/CommandGuard.h"

#include <QEvent>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>

namespace zel {

TNumEdit::TNumEdit(QWidget* AParent) : QLineEdit(AParent) {
    // Digits only, as typed or pasted; the validator refuses anything else.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

TZELUpDown::TZELUpDown(QWidget* AParent) : QWidget(AParent) {
    FEdit = new TNumEdit(this);
    FEdit->setObjectName(QStringLiteral("Edit"));
    FUp = new QToolButton(this);
    FDown = new QToolButton(this);
    FUp->setObjectName(QStringLiteral("UpButton"));
    FDown->setObjectName(QStringLiteral("DownButton"));
    FUp->setArrowType(Qt::UpArrow);
    FDown->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {FUp, FDown}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(6, 6));
    }
    ConnectCommand(FUp, &QToolButton::clicked, this, [this] { Step(1); });
    ConnectCommand(FDown, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(FEdit, &QLineEdit::textChanged, this, [this] {
        if (FSettingText)
            return;
        bool ok = false;
        const int value = FEdit->text().toInt(&ok);
        // Text that does not parse, such as an empty box, leaves FPosition as it was, but the
        // change is still reported.
        if (ok)
            FPosition = std::clamp(value, FMin, FMax);
        Changed();
    });
    FEdit->installEventFilter(this);
    setFocusProxy(FEdit);
    resize(100, 21);
    Layout();
}

void TZELUpDown::Changed() {
    if (OnChange)
        OnChange(this);
}

QString TZELUpDown::Text() const { return FEdit->text(); }

void TZELUpDown::SetText(const QString& AText) { FEdit->setText(AText); }

void TZELUpDown::SetMin(int AValue) {
    FMin = AValue;
    FPosition = std::max(FPosition, FMin);
}

void TZELUpDown::SetMax(int AValue) {
    FMax = AValue;
    FPosition = std::min(FPosition, FMax);
}

int TZELUpDown::Position() const { return FPosition; }

void TZELUpDown::SetPosition(int AValue) {
    // The upper bound is at least FMin, so a Max set below Min gives Min.
    FPosition = std::clamp(AValue, FMin, std::max(FMin, FMax));
    FEdit->setText(QString::number(FPosition));
}

void TZELUpDown::Step(int ASign) {
    bool ok = false;
    const int typed = FEdit->text().toInt(&ok);
    // The step starts from what is typed rather than from the stored position. For example, with
    // range 0..100, Delta 5 and "98" typed, Up gives 103, which is clamped to 100.
    const int from = ok ? std::clamp(typed, FMin, FMax) : FPosition;
    FPosition = std::clamp(from + ASign * FDelta, FMin, std::max(FMin, FMax));
    // One change per click: the edit's own change report stays quiet.
    FSettingText = true;
    FEdit->setText(QString::number(FPosition));
    FSettingText = false;
    Changed();
}

int TZELUpDown::UpDownWidth() const { return FUpDownWidth; }

void TZELUpDown::SetUpDownWidth(int AValue) {
    FUpDownWidth = AValue;
    Layout();
}

int TZELUpDown::MaxLength() const { return FEdit->maxLength(); }

void TZELUpDown::SetMaxLength(int AValue) { FEdit->setMaxLength(AValue); }

void TZELUpDown::Layout() {
    // The arrows stand inside the edit's border at its right edge.
    FUpDownWidth = 17;
    FEdit->setGeometry(0, 0, width(), height());
    FEdit->setTextMargins(0, 0, FUpDownWidth, 0);
    // The height is taken less a one-pixel border above and below, with at least 2 kept. At height
    // 21 this gives 19, so Up gets 9 rows and Down gets 10 rows, starting at y 10.
    const int inner = std::max(2, height() - 2);
    const int left = width() - FUpDownWidth - 1;
    FUp->setGeometry(left, 1, FUpDownWidth, inner / 2);
    FDown->setGeometry(left, 1 + inner / 2, FUpDownWidth, inner - inner / 2);
    // The edit covers the whole widget, so the buttons are raised to stay on top and clickable.
    FUp->raise();
    FDown->raise();
}

void TZELUpDown::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    Layout();
}

void TZELUpDown::changeEvent(QEvent* AEvent) {
    if (AEvent->type() == QEvent::EnabledChange) {
        FEdit->setEnabled(isEnabled());
        FUp->setEnabled(isEnabled());
        FDown->setEnabled(isEnabled());
    }
    QWidget::changeEvent(AEvent);
}

bool TZELUpDown::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // On leaving, the edit shows the clamped position; typed "250" with Max 100 becomes "100", and
    // no change is reported.
    if (AWatched == FEdit && AEvent->type() == QEvent::FocusOut) {
        FSettingText = true;
        FEdit->setText(QString::number(FPosition));
        FSettingText = false;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

}  // namespace zel
