/*
 * Builds and runs the Proxy Settings dialog. The constructor creates the named controls, lays them
 * out and connects the check boxes to UpdateControlsState and the buttons to closing the dialog.
 * ProxySettingsCommand loads a TProxySettings from the database and copies it into the controls
 * with LoadControlsStates. It then runs the dialog modally and, on acceptance, copies the controls
 * back with SaveControlsStates and saves. OK closes the dialog as accepted only after
 * CheckControls finds the typed values usable.
 */
#include "services/ProxyFormUnit.h"

#include "platform/SQLite.h"
#include "services/ApplicationServices.h"
#include "services/CommandGuard.h"
#include "services/base/MessageBoxes.h"
#include "services/ProxySettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace zel {

namespace {

// Creates a widget of type T with AParent as its Qt parent, so it is deleted with the form, and
// gives it the object name AName.
template <class T>
T* Named(QWidget* AParent, const char* AName) {
    auto* widget = new T(AParent);
    widget->setObjectName(QString::fromLatin1(AName));
    return widget;
}

}  // namespace

TProxyForm::TProxyForm(QWidget* AOwner) : TZELUIStateForm(AOwner) {
    setObjectName(QStringLiteral("ProxyForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(421, 276);

    ProxyCommentText1 = Named<QLabel>(this, "ProxyCommentText1");
    ProxyCommentText1->setWordWrap(true);
    chkProxy = Named<QCheckBox>(this, "chkProxy");
    stProxyAddres = Named<QLabel>(this, "stProxyAddres");
    txtProxyAddres = Named<QLineEdit>(this, "txtProxyAddres");
    stProxyPort = Named<QLabel>(this, "stProxyPort");
    txtProxyPort = Named<QLineEdit>(this, "txtProxyPort");
    txtProxyPort->setMaximumWidth(70);
    stProxyProtocol = Named<QLabel>(this, "stProxyProtocol");
    cbProxyProtocol = Named<QComboBox>(this, "cbProxyProtocol");
    chkProxyAuth = Named<QCheckBox>(this, "chkProxyAuth");
    stProxyUsername = Named<QLabel>(this, "stProxyUsername");
    txtUsername = Named<QLineEdit>(this, "txtUsername");
    stProxyPassword = Named<QLabel>(this, "stProxyPassword");
    txtPassword = Named<QLineEdit>(this, "txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    OkButton = Named<QPushButton>(this, "OkButton");
    OkButton->setDefault(true);
    CancelButton = Named<QPushButton>(this, "CancelButton");
    SetCancelButton(CancelButton);

    // Buddies let each label's shortcut key move the focus to its field.
    stProxyAddres->setBuddy(txtProxyAddres);
    stProxyPort->setBuddy(txtProxyPort);
    stProxyProtocol->setBuddy(cbProxyProtocol);
    stProxyUsername->setBuddy(txtUsername);
    stProxyPassword->setBuddy(txtPassword);

    // The comment and the proxy check box sit on top. Below them a grid holds address and port on
    // row 0, protocol on row 1, the authentication box across all four columns on row 2, and user
    // name and password on rows 3 and 4. Column 1, the fields' column, takes the spare width, and
    // the stretch keeps the buttons at the bottom right.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProxyCommentText1);
    layout->addWidget(chkProxy);
    auto* grid = new QGridLayout;
    grid->addWidget(stProxyAddres, 0, 0);
    grid->addWidget(txtProxyAddres, 0, 1);
    grid->addWidget(stProxyPort, 0, 2);
    grid->addWidget(txtProxyPort, 0, 3);
    grid->addWidget(stProxyProtocol, 1, 0);
    grid->addWidget(cbProxyProtocol, 1, 1);
    grid->addWidget(chkProxyAuth, 2, 0, 1, 4);
    grid->addWidget(stProxyUsername, 3, 0);
    grid->addWidget(txtUsername, 3, 1);
    grid->addWidget(stProxyPassword, 4, 0);
    grid->addWidget(txtPassword, 4, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    ConnectCommand(chkProxy, &QCheckBox::toggled, this, [this] { UpdateControlsState(); });
    ConnectCommand(chkProxyAuth, &QCheckBox::toggled, this, [this] { UpdateControlsState(); });
    // While CheckControls reports a problem the dialog stays open; only valid input closes it as
    // accepted.
    ConnectCommand(OkButton, &QPushButton::clicked, this, [this] {
        if (CheckControls())
            done(QDialog::Accepted);
    });
    ConnectCommand(CancelButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Sets the starting enabled states, since no toggle has fired yet.
    UpdateControlsState();
}

// Once the pack has filled the list, the selection is put back on its first protocol.
void TProxyForm::AfterLocalization() {
    // The protocol names come from the pack as "HTTPS|SOCKS4|SOCKS5".
    cbProxyProtocol->setCurrentIndex(0);
}

void TProxyForm::UpdateControlsState() {
    const bool proxy = chkProxy->isChecked();
    // The authentication fields need both boxes, so with the proxy off they are disabled even when
    // chkProxyAuth is still checked.
    const bool auth = proxy && chkProxyAuth->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(stProxyAddres), static_cast<QWidget*>(txtProxyAddres),
                             static_cast<QWidget*>(stProxyPort), static_cast<QWidget*>(txtProxyPort),
                             static_cast<QWidget*>(stProxyProtocol), static_cast<QWidget*>(cbProxyProtocol),
                             static_cast<QWidget*>(chkProxyAuth)})
        control->setEnabled(proxy);
    for (QWidget* control : {static_cast<QWidget*>(stProxyUsername), static_cast<QWidget*>(txtUsername),
                             static_cast<QWidget*>(stProxyPassword), static_cast<QWidget*>(txtPassword)})
        control->setEnabled(auth);
}

void TProxyForm::LoadControlsStates(const TProxySettings& AProxySettings) {
    chkProxy->setChecked(AProxySettings.UseProxy);
    chkProxyAuth->setChecked(AProxySettings.ProxyAuth);
    // This is called directly because setChecked emits toggled only when the state changes.
    // Loading values equal to the current ones would otherwise leave the enabled states untouched.
    UpdateControlsState();
    txtProxyAddres->setText(AProxySettings.ProxyAddres);
    const int protocol = AProxySettings.ProxyProtocol;
    // A stored index outside the list falls back to the first entry. For example, 5 with three
    // entries, or -1, gives 0, and with an empty list every value gives 0.
    cbProxyProtocol->setCurrentIndex(protocol >= 0 && protocol < cbProxyProtocol->count() ? protocol : 0);
    txtProxyPort->setText(AProxySettings.ProxyPort);
    txtUsername->setText(AProxySettings.UserName);
    txtPassword->setText(AProxySettings.Password);
}

void TProxyForm::SaveControlsStates(TProxySettings& AProxySettings) const {
    AProxySettings.UseProxy = chkProxy->isChecked();
    AProxySettings.ProxyAuth = chkProxyAuth->isChecked();
    AProxySettings.ProxyAddres = txtProxyAddres->text();
    AProxySettings.ProxyPort = txtProxyPort->text();
    AProxySettings.UserName = txtUsername->text();
    AProxySettings.Password = txtPassword->text();
    // currentIndex is -1 when the list is empty, and that is stored as 0.
    AProxySettings.ProxyProtocol = std::max(0, cbProxyProtocol->currentIndex());
}

bool TProxyForm::CheckControls() {
    // A scratch copy, so the caller's settings stay untouched until the dialog is accepted; only
    // its fields are used here, with no database access.
    TProxySettings typed(nullptr);
    SaveControlsStates(typed);
    const QString problem = typed.Problem();
    if (problem.isEmpty())
        return true;
    // The focused field follows the order of the checks in Problem: an empty address first, then a
    // bad port, and otherwise the only remaining problem, an empty user name.
    ShowError(this, problem);
    // The field to mend gets the focus.
    QLineEdit* field = typed.ProxyAddres.trimmed().isEmpty() ? txtProxyAddres
                       : typed.ProxyPortNumber() == 0        ? txtProxyPort
                                                             : txtUsername;
    field->setFocus();
    field->selectAll();
    return false;
}

bool ProxySettingsCommand(QWidget* AOwner) {
    // Returns before any dialog when the shared database cannot be used.
    if (!SharedDatabaseAvailable(AOwner))
        return false;
    TProxySettings settings;
    try {
        // A read error ends the command before the dialog opens, so the user never edits values
        // that could not be loaded.
        settings.LoadProxySettings();
    } catch (const ESQLiteException& e) {
        ShowDatabaseException(AOwner, e);
        return false;
    }
    // The unique_ptr deletes the form on every return path.
    std::unique_ptr<TProxyForm> form(TZELUIStateForm::Create<TProxyForm>(AOwner));
    form->LoadControlsStates(settings);
    // Anything but acceptance leaves the stored settings as they were.
    if (form->exec() != QDialog::Accepted)
        return false;
    // Every field is copied back, and SaveProxySettings writes them together as row 1.
    form->SaveControlsStates(settings);
    try {
        settings.SaveProxySettings();
    } catch (const ESQLiteException& e) {
        ShowDatabaseException(AOwner, e);
        return false;
    }
    return true;
}

}  // namespace zel
