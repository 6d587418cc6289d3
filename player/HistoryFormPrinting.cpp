// The history window's printing: the player's print module.

#include "player/HistoryFormUnit.h"

#include "player/ExamFormUnit.h"

#include "platform/Texts.h"
#include "player/ScoreReportFrameUnit.h"
#include "player/ScoreReportViewerFormUnit.h"
#include "services/base/MessageBoxes.h"
#include "session/ZELHistory.h"
#include "views/print/QuestionPrint.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace zel {

// Prints the selected record's score report as a single image scaled from screen to printer
// resolution. Nothing happens when no record is selected or the print dialog is cancelled.
void THistoryForm::PrintOnPrinter() {
    TZELHistoryItem* item = SelectedHistoryItem();
    if (!item)
        return;
    TScoreReportFrame* frame = LoadedScoreReport(item, false);
    // The frame is cleared whatever happens.
    struct TClear {
        TScoreReportFrame* Frame;
        // Because the guard's destructor clears the frame, it is cleared on every return below,
        // including a cancelled dialog and the exception path.
        ~TClear() { Frame->Clear(); }
    } clear{frame};
    QPrinter printer(QPrinter::HighResolution);
    // Named as the exam window names the same report.
    printer.setDocName(QuestionPrintTitle(item->ExamNumber.trimmed(), item->ExamName) + QStringLiteral(" - ") +
                       LocalizedText(QStringLiteral("EXAMINATION_SCORE_REPORT")));
    // When OnPrintDialog is set, it replaces the interactive printer choice.
    const bool confirmed = OnPrintDialog ? OnPrintDialog(printer) : ChooseReportPrinter(this, printer);
    if (!confirmed)
        return;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    bool printed = false;
    try {
        QPainter painter;
        if (painter.begin(&printer)) {
            // The scale factors are integer ratios of printer DPI to screen DPI, at least 1. A
            // 1200 dpi printer over a 96 dpi screen gives 12, since integer division drops the .5.
            const int screen = std::max(1, OnScreenPixelsPerInch ? OnScreenPixelsPerInch() : logicalDpiX());
            const int sx = std::max(1, printer.logicalDpiX() / screen);
            const int sy = std::max(1, printer.logicalDpiY() / screen);
            QImage picture;
            frame->DrawScoreReport(picture, true);
            painter.drawImage(
                ScoreReportPrintRect(picture.size(), sx, sy, QSize(printer.width(), printer.height())), picture);
            // Success requires both begin and end to succeed. Otherwise the printer-not-found
            // error is shown.
            printed = painter.end();
        }
    } catch (const std::exception&) {
        printed = false;
    }
    if (!printed)
        ShowError(this, LocalizedText(QStringLiteral("PRINTER_NOT_FOUND")));
}

}  // namespace zel
