/*
 * Builds a frameless dialog that holds a score-report frame inside a parent panel, wrapped in the
 * exhibit window panels, with a close button that accepts the dialog. Mouse wheel input on the
 * form goes to the frame. Closing the dialog by any path clears the frame before the dialog ends.
 */
#include "player/ScoreReportViewerFormUnit.h"

#include "platform/Texts.h"
#include "player/ScoreReportFrameUnit.h"
#include "views/controls/RectButtons.h"
#include "views/controls/ZELLabels.h"
#include "views/controls/ZELPanels.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace zel {

TScoreReportViewerForm::TScoreReportViewerForm(QWidget* AOwner)
    : TZELUIStateForm(AOwner, Qt::Dialog | Qt::FramelessWindowHint),
      FParentPanel(new QWidget(this)),
      FScoreReportFrame(new TScoreReportFrame(FParentPanel)) {
    setObjectName(QStringLiteral("ScoreReportViewerForm"));
    FParentPanel->setObjectName(QStringLiteral("ParentPanel"));
    auto* layout = new QVBoxLayout(FParentPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FScoreReportFrame);
    FPanels = BuildExhibitWindowPanels(this, FParentPanel);
    // Close ends the viewer with OK, as its default and cancel button.
    QObject::disconnect(FPanels.CloseButton, nullptr, this, nullptr);
    connect(FPanels.CloseButton, &TRectButton::OnClick, this, &QDialog::accept);
    connect(FPanels.CloseButton, &TRectButton::OnCancel, this, &QDialog::accept);

    // Each extra button is parented to the buttons work panel and hidden at once, so it can be
    // found by name without being shown.
    auto hiddenButton = [this](const char* AName) {
        auto* button = new TRectButton(FPanels.ButtonsWorkPanel);
        button->setObjectName(QString::fromLatin1(AName));
        button->hide();
        return button;
    };
    FPrintButton = hiddenButton("PrintButton");
    FExportButton = hiddenButton("ExportButton");
    FTakeIncorrectOnlyButton = hiddenButton("TakeIncorrectOnlyButton");

    setMinimumSize(kMinWidth, kMinHeight);
    resize(840, 700);
}

void TScoreReportViewerForm::AfterLocalization() {
    const QString caption = LocalizedText(QStringLiteral("ScoreReportViewerForm"));
    setWindowTitle(caption);
    FPanels.CaptionStaticText->SetCaption(caption);
    FPanels.CaptionStaticText->adjustSize();
}

void TScoreReportViewerForm::wheelEvent(QWheelEvent* AEvent) {
    // Only the vertical wheel delta is passed on, with the cursor position in form coordinates;
    // accepting the event keeps it from reaching the owner.
    FScoreReportFrame->ProcessMouseWheel(AEvent->position().toPoint(), AEvent->angleDelta().y());
    AEvent->accept();
}

void TScoreReportViewerForm::done(int AResult) {
    // The frame is cleared before the base call, so it is emptied whether the dialog ends by
    // accept or reject.
    FScoreReportFrame->Clear();
    TZELUIStateForm::done(AResult);
}

}  // namespace zel
