#pragma once

// The history window's "Score Report Viewer": a borderless, sizeable player
// window around a score-report frame. The history window also uses the
// frame for printing and for saving the report as RTF.

#include "services/base/ZELUIStateForm.h"
#include "views/ExhibitFormUnit.h"

#include <QPointer>

namespace zel {

class TRectButton;
class TScoreReportFrame;

class TScoreReportViewerForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TScoreReportViewerForm(QWidget* AOwner = nullptr);

    TScoreReportFrame* ScoreReportFrame() const { return FScoreReportFrame; }
    int IncorrectCount = 0;
    QPointer<QWidget> HistoryFormLink;
    // The three extra buttons stay hidden and do nothing when clicked.
    bool ExportButtonVisible() const { return false; }
    bool PrintButtonVisible() const { return false; }

    const TExhibitWindowPanels& Panels() const { return FPanels; }
    QWidget* ParentPanel() const { return FParentPanel; }
    TRectButton* PrintButton() const { return FPrintButton; }
    TRectButton* ExportButton() const { return FExportButton; }
    TRectButton* TakeIncorrectOnlyButton() const { return FTakeIncorrectOnlyButton; }

    static constexpr int kMinWidth = 600;
    static constexpr int kMinHeight = 500;

    // Closing clears the frame.
    void done(int AResult) override;

protected:
    void AfterLocalization() override;
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    TExhibitWindowPanels FPanels;
    QWidget* FParentPanel;
    TScoreReportFrame* FScoreReportFrame;
    TRectButton* FPrintButton;
    TRectButton* FExportButton;
    TRectButton* FTakeIncorrectOnlyButton;
};

}  // namespace zel
