#pragma once

// The designer's File Properties dialog: the header of the open exam file,
// its statistics, and the password that the designer asks for when the file
// is opened again. The stored password is never put into the dialog: the two
// edits show placeholders until the author types over them.

#include <QList>
#include <QPair>
#include <QString>

#include "services/base/ZELUIStateForm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace zel {

class TZELFileProperties;

namespace designer {

// One row of the statistics page: caption and value.
using TStatisticsRow = QPair<QString, QString>;

// The placeholders shown for a stored password (20 characters each).
extern const QString PasswordPlaceholder1;
extern const QString PasswordPlaceholder2;

// Compares two passwords in a time that does not depend on where they
// differ.
bool PasswordsEqual(const QString& A, const QString& B);

class TFilePropertiesForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TFilePropertiesForm(QWidget* AOwner = nullptr);

    // Fills the dialog: AFileName is empty for a document not saved yet.
    void LoadProperties(const TZELFileProperties& AProperties, const QString& AFileName,
                        const QString& ADocumentName, const QList<TStatisticsRow>& AStatistics);

    bool GetUsePassword() const;
    QString GetEnteredPassword() const;
    // Either password edit was changed after the dialog was shown.
    bool PasswordWasChanged() const { return FPasswordWasChanged; }
    // The document's password when the dialog was filled.
    const QString& SavedPassword() const { return FSavedPassword; }

    QTabWidget* PropertiesPageControl() const { return FPages; }
    QCheckBox* PasswordProtectCheckBox() const { return FPasswordProtectCheckBox; }
    QLineEdit* PasswordEdit() const { return FPasswordEdit; }
    QLineEdit* ConfirmPasswordEdit() const { return FConfirmPasswordEdit; }
    QTreeWidget* StatisticsListView() const { return FStatisticsListView; }
    QLineEdit* ValueEdit(const QString& AName) const;
    QPushButton* OKButton() const { return FOKButton; }

    void done(int AResult) override;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void UpdatePasswordControls();

    bool FPasswordWasChanged = false;
    bool FFilling = false;
    QString FSavedPassword;
    QTabWidget* FPages;
    QWidget* FPasswordPage;
    QCheckBox* FPasswordProtectCheckBox;
    QList<QWidget*> FPasswordControls;
    QLineEdit* FPasswordEdit;
    QLineEdit* FConfirmPasswordEdit;
    QTreeWidget* FStatisticsListView;
    QList<QLineEdit*> FValueEdits;
    QPushButton* FOKButton;
    QPushButton* FCancelButton;
};

// Takes the dialog's password choice into the file's header after OK;
// true when the document changed.
bool ApplyPasswordChoice(const TFilePropertiesForm& AForm, TZELFileProperties& AProperties);

}  // namespace designer
}  // namespace zel
