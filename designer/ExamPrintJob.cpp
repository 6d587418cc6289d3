#include "designer/ExamPrinting.h"

#include "designer/PrintFormUnit.h"
#include "designer/PrintRules.h"
#include "platform/Texts.h"
#include "platform/ZELException.h"
#include "platform/widgets/richtext/RichPrint.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <memory>

// The designer's print module: the print job and Page Setup on Qt's printer.

namespace zel {

void SetupDesignerPrinter(QPrinter& APrinter) {
    APrinter.setResolution(1200);
    APrinter.setFullPage(true);
}

void SetPrinterOutput(QPrinter& APrinter, const QString& APrinterName, const QString& AFileName) {
    if (!AFileName.isEmpty()) {
        APrinter.setOutputFormat(QPrinter::PdfFormat);
        APrinter.setOutputFileName(AFileName);
        return;
    }
    if (APrinterName.isEmpty() || QPrinterInfo::printerInfo(APrinterName).isNull())
        throw EZELException(LocalizedText(QStringLiteral("NO_PRINTER_MESSAGE")));
    APrinter.setOutputFormat(QPrinter::NativeFormat);
    APrinter.setOutputFileName(QString());
    APrinter.setPrinterName(APrinterName);
}

int PrintRichDocument(QPrinter& APrinter, const TRichDocument& ADocument, const TRVStyle& AStyle,
                      const TRichDocument& AFooter, const TPrintJob& AJob) {
    if (APrinter.outputFormat() == QPrinter::PdfFormat) {
        // Qt reports an unwritable PDF file only as a painter that does not
        // start; the file is tried first so the message can name it.
        const QFileInfo target(APrinter.outputFileName());
        if (APrinter.outputFileName().isEmpty() || target.isDir() || !target.dir().exists() ||
            (target.exists() && !target.isWritable()))
            throw EZELException(FormatText(LocalizedText(QStringLiteral("PRINT_FILE_WRITE_ERROR")),
                                           {QDir::toNativeSeparators(APrinter.outputFileName())}));
    }
    TRichPrinter printer(ADocument, AStyle);
    printer.SetMargins(AJob.Margins.Left, AJob.Margins.Top, AJob.Margins.Right, AJob.Margins.Bottom);
    printer.SetFooter(&AFooter);
    APrinter.setDocName(AJob.Title);
    const int copies = std::clamp(AJob.Copies, MinCopyCount, MaxCopyCount);
    APrinter.setCollateCopies(AJob.Collate);
    // Copies the printer does not make itself are drawn here.
    const bool printerCopies = APrinter.supportsMultipleCopies();
    APrinter.setCopyCount(printerCopies ? copies : 1);
    const int ownCopies = printerCopies ? 1 : copies;

    const int pages = printer.FormatPages(APrinter);
    QPainter painter;
    if (!painter.begin(&APrinter)) {
        if (APrinter.outputFormat() == QPrinter::PdfFormat)
            throw EZELException(FormatText(LocalizedText(QStringLiteral("PRINT_FILE_WRITE_ERROR")),
                                           {QDir::toNativeSeparators(APrinter.outputFileName())}));
        throw EZELException(LocalizedText(QStringLiteral("PRINT_ERROR_MESSAGE")));
    }
    bool first = true;
    auto drawPage = [&](int APage) {
        if (!first)
            APrinter.newPage();
        first = false;
        printer.DrawPage(painter, APage);
    };
    if (AJob.Collate) {
        for (int copy = 0; copy < ownCopies; ++copy)
            for (int page = 0; page < pages; ++page)
                drawPage(page);
    } else {
        for (int page = 0; page < pages; ++page)
            for (int copy = 0; copy < ownCopies; ++copy)
                drawPage(page);
    }
    if (!painter.end() && APrinter.outputFormat() == QPrinter::PdfFormat)
        throw EZELException(FormatText(LocalizedText(QStringLiteral("PRINT_FILE_WRITE_ERROR")),
                                       {QDir::toNativeSeparators(APrinter.outputFileName())}));
    return pages;
}

// ---- TDesignerPrinting: the commands' work ----

void TDesignerPrinting::RunPageSetup(QWidget* AOwner) {
    QPrinter printer(QPrinter::HighResolution);
    QPageLayout layout = printer.pageLayout();
    // The dialog always opens at 20 mm, whatever was chosen before.
    layout.setUnits(QPageLayout::Millimeter);
    layout.setMinimumMargins(QMarginsF(1, 1, 1, 1));
    layout.setMargins(QMarginsF(20, 20, 20, 20));
    printer.setPageLayout(layout);
    QPageSetupDialog dialog(&printer, AOwner);
    if (!RunPageSetupDialog || RunPageSetupDialog(dialog) != QDialog::Accepted)
        return;
    // Hundredths of a millimetre divided down to whole millimetres.
    const QMarginsF chosen = printer.pageLayout().margins(QPageLayout::Millimeter);
    auto whole = [](qreal AValue) { return double(qRound(AValue * 100) / 100); };
    Margins = {whole(chosen.left()), whole(chosen.top()), whole(chosen.right()), whole(chosen.bottom())};
}

void TDesignerPrinting::RunPrint(QWidget* AOwner) {
    FLastOutputFile.clear();
    FLastPageCount = 0;
    std::unique_ptr<TPrintForm> form;
    try {
        form = TZELUIStateForm::Create<TPrintForm>(AOwner);
    } catch (...) {
        // The printers could not be read: there is nothing to choose from.
        return;
    }
    if (form->CannotShow())
        return;
    const int examCount = ExamCount ? ExamCount() : 0;
    form->SetPrintOptions(PrintOptions);
    form->SetBottomLine(PrintBottomLineText);
    form->SetExamCount(examCount);
    form->SetPrintToFile(PrintToFile);
    form->SetCollate(Collate);
    if (!RunPrintDialog || RunPrintDialog(*form) != QDialog::Accepted)
        return;

    PrintBottomLineText = form->BottomLine();
    const TRichDocument footer = MakePrintFooter(PrintBottomLineText);
    PrintToFile = form->PrintToFile();
    Collate = form->Collate();
    PrintOptions = form->PrintOptions();

    const QString documentName = DocumentName ? DocumentName() : QString();
    try {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(form->Printer().pageLayout());
        SetupDesignerPrinter(printer);
        QString fileName;
        if (PrintToFile) {
            fileName = ChoosePrintFile ? ChoosePrintFile(AOwner, documentName + QStringLiteral(".pdf")) : QString();
            if (fileName.isEmpty()) {
                if (OnPrintFinished)
                    OnPrintFinished();
                return;
            }
        }
        SetPrinterOutput(printer, form->PrinterName(), fileName);

        QList<bool> exams;
        for (int i = 0; i < examCount; ++i)
            exams.append(form->ExamChecked(i));
        TRichDocument document;
        if (GetPrintData)
            GetPrintData(document, PrintOptions, true, exams);
        TRVStyle style = StyleLink ? *StyleLink : MakeStyleMain();
        KeepHeadingsWithNext(document, style);
        TPrintJob job{documentName, form->CopyCount(), Collate, Margins};
        FLastPageCount = PrintRichDocument(printer, document, style, footer, job);
        FLastOutputFile = fileName;
    } catch (const std::exception& AError) {
        ShowError(AOwner, QString::fromUtf8(AError.what()));
    }
    if (OnPrintFinished)
        OnPrintFinished();
}

}  // namespace zel
