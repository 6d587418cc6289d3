#pragma once

// The exit prompt: what to do when the candidate closes the exam window in
// the middle of a session. Close answers OK (1), Save Session and End Exam
// answer Retry (4) after running the window's command, Cancel answers 2.

#include <functional>

#include "services/base/ZELUIStateForm.h"

namespace zel {

class TRectButton;

class TExamExitPromptForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TExamExitPromptForm(QWidget* AOwner = nullptr);

    // The exam window's Save Session and End commands.
    std::function<void()> OnSaveSession;
    std::function<void()> OnEndExam;

    TRectButton* CloseButton() const { return FButtons[0]; }
    TRectButton* SaveSessionButton() const { return FButtons[1]; }
    TRectButton* EndExamButton() const { return FButtons[2]; }
    TRectButton* CancelButton() const { return FButtons[3]; }

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void LayoutButtons();
    TRectButton* FButtons[4];
};

}  // namespace zel
