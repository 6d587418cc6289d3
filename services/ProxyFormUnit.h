#pragma once

#include "services/base/ZELUIStateForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zel {

class TProxySettings;

// The Proxy Settings dialog. The address, port and protocol with their
// labels, and the authentication check box, are enabled exactly when a
// proxy is used; the user name and password only when the proxy also asks
// for authentication. The password is shown as "*" only.
class TProxyForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TProxyForm(QWidget* AOwner = nullptr);

    void LoadControlsStates(const TProxySettings& AProxySettings);
    void SaveControlsStates(TProxySettings& AProxySettings) const;
    // True when the typed settings can be stored; otherwise says what is
    // wrong and puts the focus on the field to mend.
    bool CheckControls();

    QLabel* ProxyCommentText1;
    QCheckBox* chkProxy;
    QLabel* stProxyAddres;
    QLineEdit* txtProxyAddres;
    QLabel* stProxyPort;
    QLineEdit* txtProxyPort;
    QLabel* stProxyProtocol;
    QComboBox* cbProxyProtocol;
    QCheckBox* chkProxyAuth;
    QLabel* stProxyUsername;
    QLineEdit* txtUsername;
    QLabel* stProxyPassword;
    QLineEdit* txtPassword;
    QPushButton* OkButton;
    QPushButton* CancelButton;

protected:
    void AfterLocalization() override;

private:
    void UpdateControlsState();
};

// The Proxy Settings command: load the stored settings, show the dialog
// and save on OK. A database error is shown in the "SQLite Exception" box
// and nothing is saved. True when saved.
bool ProxySettingsCommand(QWidget* AOwner);

}  // namespace zel
