#include "services/base/UIStateForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>

namespace zel {

namespace {

// Key presses reach the focused child first; the form watches the whole
// application and picks out those aimed at its own window.
bool IsKeyPressFor(QWidget* AForm, QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(AWatched);
    return widget && widget->window() == AForm;
}

}  // namespace

// ---- TUIStateCues ----

void TUIStateCues::Reset(QWidget* AForm, bool AFocus) {
    FFocus = AFocus;
    FAccelerators = false;
    // Styles that hide focus frames until the keyboard is used read this.
    AForm->setAttribute(Qt::WA_KeyboardFocusChange, AFocus);
}

void TUIStateCues::Show(QWidget* AForm, bool AFocus, bool AAccelerators) {
    if (AFocus && !FFocus) {
        FFocus = true;
        AForm->setAttribute(Qt::WA_KeyboardFocusChange, true);
        AForm->update();
    }
    if (AAccelerators)
        FAccelerators = true;
}

void TUIStateCues::KeyPressed(QWidget* AForm, int AKey, bool AArrows) {
    switch (AKey) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            Show(AForm, true, false);
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (AArrows)
                Show(AForm, true, false);
            break;
        case Qt::Key_Alt:
            Show(AForm, true, true);
            break;
        default:
            break;
    }
}

void ApplyMessageFont(QWidget* AForm) {
    // The platform theme's message-box font; the application font when the
    // theme has none.
    AForm->setFont(QApplication::font("QMessageBox"));
}

// ---- TUIStateForm ----

TUIStateForm::TUIStateForm(QWidget* AOwner, Qt::WindowFlags AFlags) : QDialog(AOwner, AFlags) {
    ApplyMessageFont(this);
    qApp->installEventFilter(this);
}

TUIStateForm::~TUIStateForm() = default;

QAbstractButton* TUIStateForm::CancelButton() const {
    if (FCancelButton)
        return FCancelButton;
    for (QDialogButtonBox* box : findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QDialogButtonBox::RejectRole)
                return button;
    }
    return nullptr;
}

void TUIStateForm::showEvent(QShowEvent* AEvent) {
    // A dialog opened from the keyboard shows its cues at once, one opened
    // with the mouse waits for the first key.
    const QWidget* opener = parentWidget() ? parentWidget()->window() : nullptr;
    FCues.Reset(this, opener && opener->testAttribute(Qt::WA_KeyboardFocusChange));
    QDialog::showEvent(AEvent);
}

bool TUIStateForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (IsKeyPressFor(this, AWatched, AEvent))
        FCues.KeyPressed(this, static_cast<QKeyEvent*>(AEvent)->key(), true);
    return QDialog::eventFilter(AWatched, AEvent);
}

void TUIStateForm::keyPressEvent(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier) {
        EscapePressed();
        // Escape presses the Cancel button; a dialog without one stays open.
        QAbstractButton* cancel = CancelButton();
        if (cancel && cancel->isEnabled() && cancel->isVisible())
            cancel->click();
        AEvent->accept();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

// ---- TUIStateMainForm ----

TUIStateMainForm::TUIStateMainForm(QWidget* AOwner, Qt::WindowFlags AFlags) : QMainWindow(AOwner, AFlags) {
    ApplyMessageFont(this);
    qApp->installEventFilter(this);
}

TUIStateMainForm::~TUIStateMainForm() = default;

void TUIStateMainForm::showEvent(QShowEvent* AEvent) {
    if (!AEvent->spontaneous())
        FCues.Reset(this, false);
    QMainWindow::showEvent(AEvent);
}

bool TUIStateMainForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // In a main window only Tab shows the focus cues, not the arrow keys.
    if (IsKeyPressFor(this, AWatched, AEvent))
        FCues.KeyPressed(this, static_cast<QKeyEvent*>(AEvent)->key(), false);
    return QMainWindow::eventFilter(AWatched, AEvent);
}

}  // namespace zel
