#pragma once

#include "services/base/UIStateForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zel {

// Asks for the password of an exam file. OK closes the dialog only when the
// typed text equals RightPassword exactly; a wrong one is reported, the
// edit emptied, and the dialog stays open.
class TEnterPasswordForm : public TUIStateForm {
    Q_OBJECT
public:
    explicit TEnterPasswordForm(QWidget* AOwner = nullptr);

    const QString& RightPassword() const { return FRightPassword; }
    void SetRightPassword(const QString& AValue) { FRightPassword = AValue; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& AValue);

    QLineEdit* txtPassword() const { return FPassword; }
    QPushButton* cmdOK() const { return FOK; }
    QPushButton* cmdCancel() const { return FCancel; }
    QLabel* stFileName() const { return FFileNameLabel; }

    void done(int AResult) override;

private:
    QString FRightPassword;
    QString FFileName;
    QLabel* FFileNameLabel;
    QLineEdit* FPassword;
    QPushButton* FOK;
    QPushButton* FCancel;
};

}  // namespace zel
