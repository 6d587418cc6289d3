/*
 * Runs a modal progress window for a print, or for a preview while its pages are laid out. The
 * constructor builds a document line, a comment line, a 0–100 bar and Cancel. The caller's work
 * loop calls Step at each step, which updates the bar and text and lets pending events through so
 * the windows repaint and Cancel is heard. Cancel, Escape and the close button all end in reject,
 * which only sets FCancelled and shows a cancelling text. From then on Step returns false, and the
 * work must stop and close the window itself.
 */
#include "designer/PrintProgressFormUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Texts.h"
#include "services/base/TextFormat.h"

namespace zel {

namespace {

// Looks a text up in the localized texts by its Latin-1 key.
QString T(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// The window's fixed width; the document label cuts its text to this less 16 pixels, 409 − 16 =
// 393, which is the room left by the layout's two 8-pixel margins.
constexpr int kClientWidth = 409;
// Events go through at least this often while the print runs.
constexpr qint64 kEventsEveryMs = 30;

}  // namespace

TPrintProgressForm::TPrintProgressForm(QWidget* AOwner, const QString& ADocumentName, bool APreview)
    : TUIStateForm(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint),
      FPreview(APreview) {
    setObjectName(QStringLiteral("PrintProgressForm"));
    setWindowTitle(T(APreview ? "PreviewProgressForm" : "PrintProgressForm"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    const QString document =
        FormatText(T(APreview ? "PREVIEW_PROGRESS_DOCUMENT" : "PRINT_PROGRESS_DOCUMENT"), {ADocumentName});
    FDocumentLabel = new QLabel(this);
    FDocumentLabel->setObjectName(QStringLiteral("DocumentLabel"));
    // A long name is cut in the middle rather than widening the window.
    FDocumentLabel->setMinimumWidth(1);
    // Elided once, here, with the label's font; the tool tip keeps the whole text, so a name cut
    // in the middle can still be read in full.
    FDocumentLabel->setText(FDocumentLabel->fontMetrics().elidedText(document, Qt::ElideMiddle, kClientWidth - 16));
    FDocumentLabel->setToolTip(document);
    FCommentLabel = new QLabel(T("PRINT_PROGRESS_PREPARING"), this);
    FCommentLabel->setObjectName(QStringLiteral("CommentLabel"));
    FCommentLabel->setMinimumWidth(1);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    FCancelButton = new QPushButton(T("CancelButton"), this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    SetCancelButton(FCancelButton);
    layout->addWidget(FDocumentLabel);
    layout->addWidget(FCommentLabel);
    auto* row = new QHBoxLayout;
    row->addWidget(FProgressBar, 1);
    row->addWidget(FCancelButton);
    layout->addLayout(row);
    // The button calls reject instead of closing the dialog, so the window stays up until the work
    // loop sees the cancel at its next Step.
    connect(FCancelButton, &QPushButton::clicked, this, [this] { reject(); });
    setFixedWidth(kClientWidth);
}

// The bar is set only when the percentage changed. The text is set only when it is non-empty,
// differs from the shown one, and Cancel has not been chosen, so the cancelling text stays once
// shown.
bool TPrintProgressForm::Step(int APercent, const QString& AText) {
    if (FProgressBar->value() != APercent)
        FProgressBar->setValue(APercent);
    const bool newText = !AText.isEmpty() && !FCancelled && FCommentLabel->text() != AText;
    if (newText)
        FCommentLabel->setText(AText);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Events go through on a new text, on the first call (FLastEvents starts at -1), or once 30 ms
    // have passed: last at 1000 ms, a call at 1020 skips them and one at 1030 lets them through.
    if (newText || FLastEvents < 0 || now - FLastEvents >= kEventsEveryMs) {
        FLastEvents = now;
        QApplication::processEvents();
    }
    return !FCancelled;
}

void TPrintProgressForm::reject() {
    // A second Cancel or close does nothing, so the cancelling text and the disabled button are
    // set only once.
    if (FCancelled)
        return;
    FCancelled = true;
    FCancelButton->setEnabled(false);
    FCommentLabel->setText(T(FPreview ? "PREVIEW_PROGRESS_CANCELLING" : "PRINT_PROGRESS_CANCELLING"));
}

void TPrintProgressForm::closeEvent(QCloseEvent* AEvent) {
    // The print stops at its next step and closes the window itself.
    AEvent->ignore();
    reject();
}

}  // namespace zel
