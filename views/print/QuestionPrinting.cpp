// Printing a question on a printer, into a PDF file or in a preview: the
// player's print module.

#include "views/print/QuestionPrint.h"

#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "platform/widgets/richtext/RichPrint.h"

namespace zel {

namespace {

void ApplyMargins(TRichPrinter& APrinter, double ATopMarginMM) {
    // Only the top margin varies; the left, right and bottom margins are fixed at 20.
    APrinter.SetMargins(20, ATopMarginMM, 20, 20);
}

}  // namespace

int PrintDocument(QPrinter& APrinter, const TRichDocument& ADocument, const TRVStyle& AStyle, const QString& ATitle,
                  double ATopMarginMM) {
    TRichPrinter printer(ADocument, AStyle);
    ApplyMargins(printer, ATopMarginMM);
    APrinter.setDocName(ATitle);
    printer.Print(APrinter);
    // The page count is read after Print has laid out the pages.
    return printer.PageCount();
}

int PrintDocumentToPdf(const QString& AFileName, const TRichDocument& ADocument, const TRVStyle& AStyle,
                       const QString& ATitle, double ATopMarginMM) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(AFileName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    const int pages = PrintDocument(printer, ADocument, AStyle, ATitle, ATopMarginMM);
    // The file's size decides the result: a missing or empty file answers 0, whatever page count
    // printing reported.
    return QFileInfo(AFileName).size() > 0 ? pages : 0;
}

void PreviewDocument(QWidget* AParent, const TRichDocument& ADocument, const TRVStyle& AStyle, const QString& ATitle,
                     double ATopMarginMM) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ATitle);
    // The source stays alive through the modal exec, so the lambda's reference to it holds; each
    // paint request prints the whole document again onto the preview's printer.
    TRichPrinter source(ADocument, AStyle);
    ApplyMargins(source, ATopMarginMM);
    QPrintPreviewDialog dialog(&printer, AParent);
    dialog.setWindowTitle(ATitle);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&source](QPrinter* APrinter) { source.Print(*APrinter); });
    dialog.exec();
}

}  // namespace zel
