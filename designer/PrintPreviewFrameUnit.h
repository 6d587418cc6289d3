#pragma once

// The designer's print preview: the pages of the print document as they
// will be printed, the preview tool bar (Print, zoom box, first, previous,
// next and last page, Close) and the status bar with "Page n of m". The
// window shows this frame in place of its pages while it is in preview.

#include <QPrinter>
#include <QWidget>

#include <functional>
#include <memory>

#include "designer/ExamPrinting.h"
#include "designer/PrintRules.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichPrintPreview.h"

class QAction;
class QComboBox;
class QLabel;
class QStatusBar;
class QToolBar;

namespace zel {

// Told while the pages are laid out: the pages made so far and the share
// of the document gone through (0 to 1); false stops the layout.
using TPreviewProgress = std::function<bool(int APages, double AShare)>;

// The page view: the document laid out by the print engine on a printer
// set up as the real print is.
class TDesignerPrintPreview : public TRichPrintPreview {
    Q_OBJECT
public:
    explicit TDesignerPrintPreview(QWidget* AParent = nullptr);
    ~TDesignerPrintPreview() override;

    // Lays out and shows the document (taken over) with the footer; false,
    // and nothing shown, when AOnProgress stopped the layout. SetSource
    // (nullptr) clears the view.
    bool ShowDocument(TRichDocument ADocument, const TRVStyle& AStyle, const TRichDocument& AFooter,
                      const TPrintMargins& AMargins, const TPrintPaper& APaper = {},
                      const TPreviewProgress& AOnProgress = {});
    bool HasSource() const { return Source() != nullptr; }
    // The document shown; nullptr when none.
    const TRichDocument* SourceDocument() const;
    QPrinter& Printer() { return *FPrinter; }

private:
    TDesignerPrintPreview(QPrinter* APrinter, QWidget* AParent);

    std::unique_ptr<QPrinter> FPrinter;
};

class TPrintPreviewFrame : public QWidget {
    Q_OBJECT
public:
    explicit TPrintPreviewFrame(QWidget* AParent = nullptr);
    ~TPrintPreviewFrame() override;

    // Puts the window's Print command at the head of the tool bar.
    void SetPrintAction(QAction* AAction);

    // Lays the document out (taken over) and shows it from its first page
    // at 100 %. False, and nothing shown, when AOnProgress stopped the
    // layout.
    bool Enter(TRichDocument ADocument, const TRVStyle& AStyle, const QString& AFooterText,
               const TPrintMargins& AMargins, const TPrintPaper& APaper = {},
               const TPreviewProgress& AOnProgress = {});
    // Forgets the document.
    void Leave();
    bool InPreview() const { return FInPreview; }

    int CurrentPage() const;
    int PageCount() const;
    int ZoomPercent() const;
    void SetZoom(const TPreviewZoom& AZoom);
    // A zoom box item chosen (0..9).
    void ChooseZoomItem(int AIndex);
    // A typed zoom accepted; false when it was refused.
    bool AcceptZoomText(const QString& AText);

    TDesignerPrintPreview* Preview() const { return FPreview; }
    QToolBar* PreviewToolbar() const { return FToolbar; }
    QStatusBar* StatusBarForPrintPreview() const { return FStatusBar; }
    QComboBox* ZoomBox() const { return FZoomBox; }
    QLabel* PagePanel() const { return FPagePanel; }
    QAction* acPreviewFirstPage() const { return FFirst; }
    QAction* acPreviewPreviousPage() const { return FPrevious; }
    QAction* acPreviewNextPage() const { return FNext; }
    QAction* acPreviewLastPage() const { return FLast; }
    QAction* acPreviewClose() const { return FClose; }

    // Enables the page commands as the page and page count allow.
    void UpdateCommands();

Q_SIGNALS:
    void CloseRequested();

private:
    void GoToPage(int APage);
    void ShowZoomText();
    void ShowPageText();

    bool FInPreview = false;
    // The page gone to by the commands, or scrolled to; 0 when none.
    int FPage = 0;
    bool FGoingToPage = false;
    // The zoom the box shows; a fitting mode changes it with the view.
    int FShownZoom = 0;
    TDesignerPrintPreview* FPreview;
    QToolBar* FToolbar;
    QAction* FPrintSeparator = nullptr;
    QComboBox* FZoomBox;
    QStatusBar* FStatusBar;
    QLabel* FPagePanel;
    QAction* FFirst;
    QAction* FPrevious;
    QAction* FNext;
    QAction* FLast;
    QAction* FClose;
};

}  // namespace zel
