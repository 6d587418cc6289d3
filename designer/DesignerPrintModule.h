#pragma once

// The designer's print module, "zeldesigner-print.so": printing, Page Setup
// and the print preview, the code that calls Qt's print support. The
// window's commands reach it through these entries; it is opened on the
// first of them.

#include <QString>

#include <functional>

#include "platform/ProgramModule.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

class QAction;
class QWidget;

namespace zel {

class TDesignerPrinting;
struct TPrintMargins;
struct TPrintPaper;

struct TDesignerPrintEntries {
    // TDesignerPrinting::RunPageSetup and RunPrint.
    void (*PageSetup)(TDesignerPrinting& APrinting, QWidget* AOwner);
    void (*Print)(TDesignerPrinting& APrinting, QWidget* AOwner);
    // A hidden preview frame (TPrintPreviewFrame) with APrint at the head of
    // its tool bar; AOnClose runs when its Close is chosen.
    QWidget* (*MakePreviewFrame)(QWidget* AParent, QAction* APrint, std::function<void()> AOnClose);
    // TPrintPreviewFrame::Enter and Leave of a frame made above, and the
    // page view that takes the focus in preview. The document is taken
    // over. AOnProgress is told of the pages laid out and the share of the
    // document gone through, and stops the layout with false (Enter then
    // answers false).
    bool (*EnterPreview)(QWidget* AFrame, TRichDocument&& ADocument, const TRVStyle& AStyle,
                         const QString& AFooterText, const TPrintMargins& AMargins, const TPrintPaper& APaper,
                         const std::function<bool(int APages, double AShare)>& AOnProgress);
    void (*LeavePreview)(QWidget* AFrame);
    QWidget* (*PreviewPages)(QWidget* AFrame);
};

TProgramModule<TDesignerPrintEntries>& DesignerPrintModule();

}  // namespace zel
