/*
 * Builds the fixed-size password dialog widget by widget and checks the typed text when it closes.
 * OK and Cancel reach accept and reject through the command guard, and done stops an accept whose
 * text differs from the right password, warning and keeping the dialog open. SetFileName shows the
 * path shortened to the label's width, with the full path as its tooltip.
 */
#include "services/EnterPasswordFormUnit.h"

#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/base/MessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace zel {

namespace {
// Both the label's geometry and the elision limit use this width, so the shortened name always
// fits the label.
constexpr int kFileNameWidth = 230;
constexpr int kMaxPasswordLength = 30;
}  // namespace

TEnterPasswordForm::TEnterPasswordForm(QWidget* AOwner) : TUIStateForm(AOwner) {
    setObjectName(QStringLiteral("EnterPasswordForm"));
    setWindowTitle(QStringLiteral("Password"));
    setFixedSize(316, 121);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgKey"));
    picture->setGeometry(8, 8, 32, 32);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));

    auto* comment = new QLabel(QStringLiteral("Enter password to open file"), this);
    comment->setObjectName(QStringLiteral("stComment"));
    comment->setGeometry(56, 8, 250, 16);

    FFileNameLabel = new QLabel(this);
    FFileNameLabel->setObjectName(QStringLiteral("stFileName"));
    FFileNameLabel->setGeometry(56, 28, kFileNameWidth, 16);

    FPassword = new QLineEdit(this);
    FPassword->setObjectName(QStringLiteral("txtPassword"));
    FPassword->setMaxLength(kMaxPasswordLength);
    FPassword->setEchoMode(QLineEdit::Password);
    FPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    FPassword->setGeometry(120, 52, 186, 22);
    FPassword->setProperty("HelpContext", 538);

    auto* passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
    passwordLabel->setObjectName(QStringLiteral("stPassword"));
    passwordLabel->setBuddy(FPassword);
    passwordLabel->setGeometry(56, 55, 60, 16);

    FOK = new QPushButton(QStringLiteral("OK"), this);
    FOK->setObjectName(QStringLiteral("cmdOK"));
    FOK->setDefault(true);
    FOK->setProperty("HelpContext", 539);
    FOK->setGeometry(150, 88, 75, 25);
    // ConnectCommand calls accept on this form with none of clicked's arguments, and anything it
    // raises is shown in a box instead of leaving the slot.
    ConnectCommand(FOK, &QPushButton::clicked, this, &QDialog::accept);

    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("cmdCancel"));
    FCancel->setProperty("HelpContext", 540);
    FCancel->setGeometry(231, 88, 75, 25);
    ConnectCommand(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    SetCancelButton(FCancel);

    FPassword->setFocus();
}

void TEnterPasswordForm::SetFileName(const QString& AValue) {
    FFileName = AValue;
    // Long paths lose their middle, so the file's own name stays readable.
    FFileNameLabel->setText(FFileNameLabel->fontMetrics().elidedText(AValue, Qt::ElideMiddle, kFileNameWidth));
    FFileNameLabel->setToolTip(AValue);
}

void TEnterPasswordForm::done(int AResult) {
    // Only an accept is checked; reject and any other result close the dialog without looking at
    // the text. The comparison is exact, case and blanks included.
    if (AResult == QDialog::Accepted && FPassword->text() != FRightPassword) {
        ShowWarning(this, LocalizedText(QStringLiteral("INCORRECT_PASSWORD_MESSAGE")));
        FPassword->clear();
        // Focus is set only when the edit can take it, since the dialog may be hidden or the edit
        // disabled when done is called.
        if (FPassword->isEnabled() && FPassword->isVisible())
            FPassword->setFocus();
        return;
    }
    TUIStateForm::done(AResult);
}

}  // namespace zel
