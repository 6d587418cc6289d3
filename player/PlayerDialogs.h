#pragma once

// The main window's small dialogs, all in the player's skinned look: a
// caption panel that moves the borderless window, a white work panel and a
// bottom panel with flat OK and Cancel buttons. About, Rename, File
// Properties and the administrator password.

#include "services/base/ZELUIStateForm.h"

#include <QPointer>

#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace zel {
class TRectButton;
class TZELWorkPanel;
class TZELLabel;
class TCloseCaptionBtn;
}  // namespace zel

namespace zel::player {

// The skinned frame every dialog of the main window shares.
class TPlayerDialog : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TPlayerDialog(QWidget* AOwner, const QString& AName, int AWidth);

    TZELWorkPanel* CaptionPanel() const { return FCaptionPanel; }
    TZELWorkPanel* MainPanel() const { return FMainPanel; }
    TZELWorkPanel* ButtonsPanel() const { return FButtonsPanel; }
    // Where the dialog's own controls go.
    QVBoxLayout* Body() const { return FBody; }
    TRectButton* OkButton() const { return FOkButton; }
    TRectButton* CancelButton() const { return FCancelButtonLink; }
    TCloseCaptionBtn* CloseButton() const { return FCloseButton; }
    // The caption drawn in the caption panel (the window title).
    QString CaptionText() const;

    // The width the dialog is designed for; it grows only for its texts.
    int DesignWidth() const { return FDesignWidth; }

protected:
    // OK runs this first; false keeps the dialog open.
    virtual bool CanClose() { return true; }
    // Shown in the middle of the screen instead of over its owner.
    void SetCentreOnScreen(bool AValue) { FCentreOnScreen = AValue; }
    // Adds the Cancel button next to OK.
    void AddCancelButton();
    void showEvent(QShowEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void PlaceCloseButton();

    TZELWorkPanel* FCaptionPanel;
    TZELWorkPanel* FMainPanel;
    TZELWorkPanel* FButtonsPanel;
    TZELLabel* FCaptionLabel;
    QVBoxLayout* FBody;
    QBoxLayout* FButtons;
    TRectButton* FOkButton;
    TRectButton* FCancelButtonLink = nullptr;
    TCloseCaptionBtn* FCloseButton;
    int FDesignWidth;
    bool FCentreOnScreen = false;
};

// "Rename": the title of one exam-list entry.
class TRenameForm : public TPlayerDialog {
    Q_OBJECT
public:
    explicit TRenameForm(QWidget* AOwner = nullptr);
    QLineEdit* RenameZELEdit() const { return FEdit; }

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    QLineEdit* FEdit;
};

// "Administration Protect": OK passes only with the right password; a
// wrong one is refused with INCORRECT_PASSWORD_MESSAGE, the edit emptied.
class TEnterPasswordForm : public TPlayerDialog {
    Q_OBJECT
public:
    explicit TEnterPasswordForm(QWidget* AOwner = nullptr);
    // Tells whether the typed text is the password (the options hold only
    // its hash).
    std::function<bool(const QString&)> CorrectPassword;
    QLineEdit* PasswordEdit() const { return FPasswordEdit; }

protected:
    bool CanClose() override;

private:
    QLineEdit* FPasswordEdit;
};

// "About": the program, its version, the maker's links.
class TAboutForm : public TPlayerDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* AOwner = nullptr);
    QLabel* AppNameStaticText() const { return FAppName; }

protected:
    void AfterLocalization() override;

private:
    QLabel* FAppName;
    QLabel* FCopyright;
};

// "Properties" of an exam file: header values and counts, read with the
// exam reader (read-only, other writers denied).
class TFilePropertiesForm : public TPlayerDialog {
    Q_OBJECT
public:
    explicit TFilePropertiesForm(QWidget* AOwner = nullptr);
    // Reads the file; the reader's errors reach the caller.
    void SetFileName(const QString& AFileName);
    // The value shown for a field, by the value edit's name.
    QString Value(const QString& AName) const;

private:
    QLineEdit* AddValue(QBoxLayout* AColumn, const QString& ALabelName, const QString& AEditName);
};

// Labels of AForm whose text holds an accelerator take the control after
// them as their buddy (the key then focuses it); one without such a control
// shows its text without the "&".
void AttachLabelBuddies(QWidget* AForm);

// The web page and support address the About box and the Help menu open.
extern const QString ProductWebPage;
extern const QString SupportEmail;
extern const QString PlayerVersionText;

}  // namespace zel::player
