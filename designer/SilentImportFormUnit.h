#pragma once

// The small window of a command-line import: it shows the source and the
// progress while the source is parsed or scanned and imported into the open
// document (a new one named after the source when none is open), then closes
// itself. What the import left out stays listed until the author closes it;
// an error closes the window and is shown over the main window.

#include <QStringList>

#include "services/base/UIStateForm.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace zel {

class TIWCommandLineParser;
class TZELDesignerMainForm;

class TSilentImportForm : public TUIStateForm {
    Q_OBJECT
public:
    explicit TSilentImportForm(TZELDesignerMainForm& AOwner);

    const TIWCommandLineParser* IWCommandLineParser = nullptr;

    QLabel* SourceLabel() const { return FSourceLabel; }
    QLabel* CommentLabel() const { return FCommentLabel; }
    QProgressBar* ProgressBar() const { return FProgressBar; }
    QListWidget* WarningsList() const { return FWarnings; }
    QPushButton* CloseButton() const { return FCloseButton; }
    bool InProgress() const { return FInProgress; }
    // The error the import ended with; empty after a good one.
    const QString& ErrorMessage() const { return FError; }

    void reject() override;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void StartImport();
    void ShowComment(const QString& AText);
    void ShowWarnings(const QStringList& AWarnings);

    TZELDesignerMainForm& FOwner;
    QLabel* FSourceLabel;
    QLabel* FCommentLabel;
    QProgressBar* FProgressBar;
    QLabel* FWarningsLabel;
    QListWidget* FWarnings;
    QPushButton* FCloseButton;
    bool FInProgress = false;
    bool FStarted = false;
    QString FError;
};

// The main window's start with import switches: maximises the window and
// runs the import in the small window, modally. False when the arguments ask
// for no import.
bool RunCommandLineImport(TZELDesignerMainForm& AWindow, const QStringList& AArguments);

}  // namespace zel
