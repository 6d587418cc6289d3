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

class TExamParser;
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
    // Stops the parse of a text, RTF or OpenDocument source (one that waits
    // for its bytes too) or the adding of its questions; nothing is
    // imported and nothing is said. Escape and closing the window do the
    // same; once every question is in, it is disabled.
    QPushButton* CancelButton() const { return FCancelButton; }
    bool InProgress() const { return FInProgress; }
    // The error the import ended with; empty after a good one.
    const QString& ErrorMessage() const { return FError; }

    void reject() override;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void StartImport();
    // Cancel, Escape and a close request while the import can still be
    // stopped.
    void RequestCancel();
    void ShowComment(const QString& AText);
    void ShowWarnings(const QStringList& AWarnings);

    TZELDesignerMainForm& FOwner;
    QLabel* FSourceLabel;
    QLabel* FCommentLabel;
    QProgressBar* FProgressBar;
    QLabel* FWarningsLabel;
    QListWidget* FWarnings;
    QPushButton* FCloseButton;
    QPushButton* FCancelButton;
    // The parser whose parse runs now, for Cancel.
    TExamParser* FParsing = nullptr;
    // The questions of a parsed source are being added to the document.
    bool FAddingQuestions = false;
    bool FCancelled = false;
    bool FInProgress = false;
    bool FStarted = false;
    QString FError;
};

// Maximises AWindow and returns once the window system has done so (at most
// two seconds later): what is then centred on the window is centred on its
// maximised bounds, not on the ones it had before.
void ShowMaximizedAndWait(QWidget& AWindow);

// The main window's start with import switches: maximises the window and
// runs the import in the small window, modally. False when the arguments ask
// for no import.
bool RunCommandLineImport(TZELDesignerMainForm& AWindow, const QStringList& AArguments);

}  // namespace zel
