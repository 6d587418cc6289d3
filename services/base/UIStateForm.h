#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QAbstractButton>
#include <QPointer>


namespace zel {

// Focus and accelerator cues of a form: hidden until the keyboard is used,
// then shown for as long as the form is.
class TUIStateCues {
public:
    bool Focus() const { return FFocus; }
    bool Accelerators() const { return FAccelerators; }
    // Accelerator cues hidden, focus cues as given.
    void Reset(QWidget* AForm, bool AFocus);
    // Tab (and with AArrows the arrow keys) shows the focus cues, Alt both.
    void KeyPressed(QWidget* AForm, int AKey, bool AArrows);

private:
    void Show(QWidget* AForm, bool AFocus, bool AAccelerators);

    bool FFocus = false;
    bool FAccelerators = false;
};

// Base of every dialog: the system's message font, focus and accelerator
// cues that appear once the keyboard is used, and Escape routed to
// EscapePressed before the dialog's Cancel button reacts to it.
class TUIStateForm : public QDialog {
    Q_OBJECT
public:
    explicit TUIStateForm(QWidget* AOwner = nullptr, Qt::WindowFlags AFlags = {});
    ~TUIStateForm() override;

    // The button that Escape presses (the dialog's Cancel button). A
    // reject button of a QDialogButtonBox serves when none is set.
    void SetCancelButton(QAbstractButton* AButton) { FCancelButton = AButton; }
    QAbstractButton* CancelButton() const;

    bool FocusCuesVisible() const { return FCues.Focus(); }
    bool AcceleratorCuesVisible() const { return FCues.Accelerators(); }

protected:
    virtual void EscapePressed() {}

    void keyPressEvent(QKeyEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QPointer<QAbstractButton> FCancelButton;
    TUIStateCues FCues;
};

// Base of every main window: message font, cues hidden until Tab or Alt.
class TUIStateMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TUIStateMainForm(QWidget* AOwner = nullptr, Qt::WindowFlags AFlags = {});
    ~TUIStateMainForm() override;

    bool FocusCuesVisible() const { return FCues.Focus(); }
    bool AcceleratorCuesVisible() const { return FCues.Accelerators(); }

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TUIStateCues FCues;
};

// Applies the system's message font to a form.
void ApplyMessageFont(QWidget* AForm);

}  // namespace zel
