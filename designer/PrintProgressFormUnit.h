#pragma once

// The small window of a print under way: what is being done (the pages being
// made, then "Page n of m"), a bar that moves to the end of the last page, and
// Cancel; Print Preview shows it too while it lays its pages out. The work
// runs on the window's thread and lets the events through at each step, so
// the windows repaint and Cancel is heard; the window is modal, so nothing
// else can be started meanwhile.

#include "services/base/UIStateForm.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zel {

class TPrintProgressForm : public TUIStateForm {
    Q_OBJECT
public:
    // APreview: the window of a preview being made, with texts of its own.
    explicit TPrintProgressForm(QWidget* AOwner, const QString& ADocumentName, bool APreview = false);

    // Shows the step and lets pending events through: at a new text (a new
    // page), else at most every few milliseconds, so that a print of many
    // small steps is not slowed by it. False once Cancel was chosen.
    bool Step(int APercent, const QString& AText);
    bool Cancelled() const { return FCancelled; }

    QLabel* CommentLabel() const { return FCommentLabel; }
    QProgressBar* ProgressBar() const { return FProgressBar; }
    QPushButton* CancelButton() const { return FCancelButton; }

    // Escape and the close button cancel; the window closes when the print
    // has stopped.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* AEvent) override;

private:
    QLabel* FDocumentLabel;
    QLabel* FCommentLabel;
    QProgressBar* FProgressBar;
    QPushButton* FCancelButton;
    bool FPreview;
    bool FCancelled = false;
    qint64 FLastEvents = -1;
};

}  // namespace zel
