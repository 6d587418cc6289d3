#pragma once

// The small window of long work on the open document that runs on the
// window's thread (Replace All, a save, a type change of many questions):
// what is being done, a bar, and Cancel where the work can stop part-way.
// Each step lets the events through every few milliseconds, so the windows
// repaint and Cancel is heard; the window is modal, so nothing else can be
// started meanwhile. Work that ends quickly never shows it.

#include "services/base/UIStateForm.h"

#include <QElapsedTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zel {

class TWorkProgressForm : public TUIStateForm {
    Q_OBJECT
public:
    // ATitleKey and the comment are the window's texts; ACancellable gives
    // it Cancel; it shows once the work has lasted AShowAfterMs.
    TWorkProgressForm(QWidget* AOwner, const QString& ATitleKey, const QString& AComment, bool ACancellable,
                      int AShowAfterMs);

    // The bar to APercent; the events go through at most every few
    // milliseconds (user input only once the window shows). False once
    // Cancel was chosen.
    bool Step(int APercent);
    bool Cancelled() const { return FCancelled; }
    // Runs each time a step lets the events through, before they go: the
    // windows can show where the work stands.
    std::function<void()> OnEventsDue;

    QLabel* CommentLabel() const { return FCommentLabel; }
    QProgressBar* ProgressBar() const { return FProgressBar; }
    QPushButton* CancelButton() const { return FCancelButton; }

    // Escape and the close button cancel work that can stop; the window
    // closes when the work has stopped.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* AEvent) override;

private:
    QLabel* FCommentLabel;
    QProgressBar* FProgressBar;
    QPushButton* FCancelButton = nullptr;
    bool FCancelled = false;
    int FShowAfterMs;
    QElapsedTimer FClock;
    qint64 FLastEvents = -1;
};

}  // namespace zel
