#include "designer/WorkProgressFormUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Texts.h"

namespace zel {

namespace {

constexpr int kClientWidth = 409;
// Events go through at least this often while the work runs.
constexpr qint64 kEventsEveryMs = 30;

}  // namespace

TWorkProgressForm::TWorkProgressForm(QWidget* AOwner, const QString& ATitleKey, const QString& AComment,
                                     bool ACancellable, int AShowAfterMs)
    : TUIStateForm(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               (ACancellable ? Qt::WindowCloseButtonHint : Qt::WindowType(0))),
      FShowAfterMs(AShowAfterMs) {
    setObjectName(QStringLiteral("WorkProgressForm"));
    setWindowTitle(LocalizedText(ATitleKey));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    FCommentLabel = new QLabel(this);
    FCommentLabel->setObjectName(QStringLiteral("CommentLabel"));
    // A long text is cut in the middle rather than widening the window.
    FCommentLabel->setMinimumWidth(1);
    FCommentLabel->setText(FCommentLabel->fontMetrics().elidedText(AComment, Qt::ElideMiddle, kClientWidth - 16));
    FCommentLabel->setToolTip(AComment);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    layout->addWidget(FCommentLabel);
    auto* row = new QHBoxLayout;
    row->addWidget(FProgressBar, 1);
    if (ACancellable) {
        FCancelButton = new QPushButton(LocalizedText(QStringLiteral("CancelButton")), this);
        FCancelButton->setObjectName(QStringLiteral("CancelButton"));
        SetCancelButton(FCancelButton);
        connect(FCancelButton, &QPushButton::clicked, this, [this] { reject(); });
        row->addWidget(FCancelButton);
    }
    layout->addLayout(row);
    setFixedWidth(kClientWidth);
    FClock.start();
    if (FShowAfterMs <= 0)
        show();
}

bool TWorkProgressForm::Step(int APercent) {
    if (FProgressBar->value() != APercent)
        FProgressBar->setValue(APercent);
    const qint64 now = FClock.elapsed();
    if (FLastEvents >= 0 && now - FLastEvents < kEventsEveryMs)
        return !FCancelled;
    FLastEvents = now;
    if (!isVisible() && now >= FShowAfterMs) {
        show();
        raise();
        activateWindow();
    }
    if (OnEventsDue)
        OnEventsDue();
    // Until the window shows and blocks the others, a click or a key would
    // reach the document that the work is changing.
    QApplication::processEvents(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !FCancelled;
}

void TWorkProgressForm::reject() {
    if (!FCancelButton || FCancelled)
        return;
    FCancelled = true;
    FCancelButton->setEnabled(false);
    FCommentLabel->setText(LocalizedText(QStringLiteral("WORK_PROGRESS_CANCELLING")));
}

void TWorkProgressForm::closeEvent(QCloseEvent* AEvent) {
    // The work stops at its next step and closes the window itself.
    AEvent->ignore();
    reject();
}

}  // namespace zel
