// The entries of the designer's print module, registered when it is loaded.

#include "designer/DesignerPrintModule.h"
#include "designer/ExamPrinting.h"
#include "designer/PrintPreviewFrameUnit.h"

#include <QAction>

namespace zel {

namespace {

// Every entry that takes a frame expects one the MakePreviewFrame entry returned; the static_cast
// does not check the type.
TPrintPreviewFrame* Frame(QWidget* AFrame) { return static_cast<TPrintPreviewFrame*>(AFrame); }

// Aggregate initialisation: the lambdas fill PageSetup, Print, MakePreviewFrame, EnterPreview,
// LeavePreview and PreviewPages in that order.
const TDesignerPrintEntries kEntries{
    [](TDesignerPrinting& APrinting, QWidget* AOwner) { APrinting.RunPageSetup(AOwner); },
    [](TDesignerPrinting& APrinting, QWidget* AOwner) { APrinting.RunPrint(AOwner); },
    [](QWidget* AParent, QAction* APrint, std::function<void()> AOnClose) -> QWidget* {
        auto* frame = new TPrintPreviewFrame(AParent);
        frame->SetPrintAction(APrint);
        frame->hide();
        // The frame is the connection's context, so AOnClose is dropped along with the frame.
        QObject::connect(frame, &TPrintPreviewFrame::CloseRequested, frame, std::move(AOnClose));
        return frame;
    },
    [](QWidget* AFrame, TRichDocument&& ADocument, const TRVStyle& AStyle, const QString& AFooterText,
       const TPrintMargins& AMargins, const TPrintPaper& APaper, const std::function<bool(int, double)>& AOnProgress) {
        return Frame(AFrame)->Enter(std::move(ADocument), AStyle, AFooterText, AMargins, APaper, AOnProgress);
    },
    [](QWidget* AFrame) { Frame(AFrame)->Leave(); },
    [](QWidget* AFrame) -> QWidget* { return Frame(AFrame)->Preview(); },
};

// The comma operator makes Register run while this constant is initialised, that is, when the
// module is loaded.
[[maybe_unused]] const bool kRegistered = (DesignerPrintModule().Register(&kEntries), true);

}  // namespace

}  // namespace zel
