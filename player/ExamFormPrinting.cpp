// The exam window's printing: the player's print module.

#include "player/ExamFormUnit.h"

#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <utility>

#include "platform/Texts.h"
#include "platform/ZELException.h"
#include "player/ScoreReportFrameUnit.h"
#include "services/base/MessageBoxes.h"
#include "views/print/QuestionPrint.h"

namespace zel {

bool TExamForm::SetupPrinter(QPrinter& APrinter) {
    if (OnSetupPrinter)
        return OnSetupPrinter(APrinter);
    FModalOpen = true;
    const bool accepted = ChooseReportPrinter(this, APrinter);
    FModalOpen = false;
    return accepted;
}

bool ChooseReportPrinter(QWidget* AParent, QPrinter& APrinter) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        QPrintDialog dialog(&APrinter, AParent);
        PlaceDialogOnOwnerWhenShown(&dialog);
        return dialog.exec() == QDialog::Accepted;
    }
    // No printer set up: the document goes to a PDF file, proposed under the
    // document's name in the user's documents folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QFileDialog dialog(AParent);
    dialog.setObjectName(QStringLiteral("PrintToFileDialog"));
    PlaceDialogOnOwnerWhenShown(&dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(folder);
    dialog.selectFile(PrintFileName(APrinter.docName()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    QString fileName = dialog.selectedFiles().constFirst();
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    APrinter.setOutputFormat(QPrinter::PdfFormat);
    APrinter.setOutputFileName(fileName);
    // A file has no unprintable border of its own: the report keeps the
    // margins a sheet from a printer would have.
    APrinter.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    return true;
}

QString PrintFileName(const QString& ADocName) {
    QString name = ADocName.trimmed();
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("ZEL"));
    return name + QStringLiteral(".pdf");
}

QString TExamForm::PrintJobTitle() const {
    if (!FCore.Reader())
        return QString();
    const TZELFileProperties& properties = FCore.Reader()->ZELFileProperties();
    return QuestionPrintTitle(properties.ExamNumber.trimmed(), properties.ExamTitle);
}

bool TExamForm::PrintReportOnPrinter() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(PrintJobTitle() + QStringLiteral(" - ") + LocalizedText(QStringLiteral("EXAMINATION_SCORE_REPORT")));
    if (!SetupPrinter(printer))
        return false;
    // A file has no unprintable border of its own: the report keeps the
    // margins a sheet from a printer would have, and fills the width
    // between them.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    const QImage report = FScoreReport->DrawForPrint();
    QPainter painter;
    if (report.isNull() || !painter.begin(&printer)) {
        ShowBox(TSessionMessageKind::smError, LocalizedText(QStringLiteral("PRINTER_NOT_FOUND")));
        return false;
    }
    const int sx = printer.logicalDpiX() / std::max(1, logicalDpiX());
    const int sy = printer.logicalDpiY() / std::max(1, logicalDpiY());
    painter.drawImage(ScoreReportPrintRect(report.size(), sx, sy, QSize(printer.width(), printer.height())), report);
    painter.end();
    return true;
}

bool TExamForm::PrintItemOnPrinter() {
    TQuestionTableItem* item = PlaceItem(FCore.CurrentQuestionIndex);
    if (!item || !FCore.Reader())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(PrintJobTitle());
    if (!SetupPrinter(printer))
        return false;
    try {
        std::unique_ptr<TQuestion> question = FCore.Reader()->GetQuestion(item->StreamPos);
        if (item->State)
            item->State->SetPosition(0);
        const TRichDocument document = BuildQuestionPrint(*question, FCore.CurrentQuestionIndex + 1, item->IsCorrect(),
                                                          item->State.get(), GetSectionName(item->SectionID));
        // The file's list styles are in the print sheet at the numbers
        // the shown text uses; its paragraph styles (a pasted paragraph's
        // spacing and indents) only in the screen sheet, whose fonts the
        // player's text size may have changed.
        TRVStyle style = FPrintStyle;
        for (int i = style.ParaStyleCount(); i < FStyleMain.ParaStyleCount(); ++i)
            style.AddParaStyle(std::as_const(FStyleMain.ParaStyles)[size_t(i)]);
        if (PrintDocument(printer, document, style, PrintJobTitle()) <= 0) {
            ShowBox(TSessionMessageKind::smError, LocalizedText(QStringLiteral("PRINTER_NOT_FOUND")));
            return false;
        }
    } catch (const EZELException&) {
        // A question that cannot be read (EReadError) fails the print too.
        ShowBox(TSessionMessageKind::smError, LocalizedText(QStringLiteral("PRINTER_NOT_FOUND")));
        return false;
    }
    return true;
}

}  // namespace zel
