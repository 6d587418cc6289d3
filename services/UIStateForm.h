#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QAbstractButton>
#include <QPointer>


namespace zel {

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

    bool FocusCuesVisible() const { return FFocusCues; }
    bool AcceleratorCuesVisible() const { return FAcceleratorCues; }

protected:
    virtual void EscapePressed() {}

    void keyPressEvent(QKeyEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ShowCues(bool AFocus, bool AAccelerators);

    QPointer<QAbstractButton> FCancelButton;
    bool FFocusCues = false;
    bool FAcceleratorCues = false;
};

// Base of every main window: message font, cues hidden until Tab or Alt.
class TUIStateMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TUIStateMainForm(QWidget* AOwner = nullptr, Qt::WindowFlags AFlags = {});
    ~TUIStateMainForm() override;

    bool FocusCuesVisible() const { return FFocusCues; }
    bool AcceleratorCuesVisible() const { return FAcceleratorCues; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ShowCues(bool AFocus, bool AAccelerators);

    bool FFocusCues = false;
    bool FAcceleratorCues = false;
};

// Applies the system's message font to a form.
void ApplyMessageFont(QWidget* AForm);

}  // namespace zel
