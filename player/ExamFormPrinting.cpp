// The exam window's printing: the player's print module.

#include "player/ExamFormUnit.h"

#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/Texts.h"
#include "platform/ZELException.h"
#include "player/ScoreReportFrameUnit.h"
#include "views/print/QuestionPrint.h"

namespace zel {

bool TExamForm::SetupPrinter(QPrinter& APrinter) {
    if (OnSetupPrinter)
        return OnSetupPrinter(APrinter);
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        QPrintDialog dialog(&APrinter, this);
        FModalOpen = true;
        const bool accepted = dialog.exec() == QDialog::Accepted;
        FModalOpen = false;
        return accepted;
    }
    // No printer set up: the document goes to a PDF file.
    FModalOpen = true;
    QString fileName = QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("PDF (*.pdf)"));
    FModalOpen = false;
    if (fileName.isEmpty())
        return false;
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    APrinter.setOutputFormat(QPrinter::PdfFormat);
    APrinter.setOutputFileName(fileName);
    return true;
}

bool TExamForm::PrintReportOnPrinter() {
    QPrinter printer(QPrinter::HighResolution);
    if (!SetupPrinter(printer))
        return false;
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
    if (!SetupPrinter(printer))
        return false;
    try {
        std::unique_ptr<TQuestion> question = FCore.Reader()->GetQuestion(item->StreamPos);
        if (item->State)
            item->State->SetPosition(0);
        const TRichDocument document = BuildQuestionPrint(*question, FCore.CurrentQuestionIndex + 1, item->IsCorrect(),
                                                          item->State.get(), GetSectionName(item->SectionID));
        const TZELFileProperties& properties = FCore.Reader()->ZELFileProperties();
        const TRVStyle style = QuestionPrintStyle();
        if (PrintDocument(printer, document, style,
                          QuestionPrintTitle(properties.ExamNumber.trimmed(), properties.ExamTitle)) <= 0) {
            ShowBox(TSessionMessageKind::smError, LocalizedText(QStringLiteral("PRINTER_NOT_FOUND")));
            return false;
        }
    } catch (const EZELException&) {
        ShowBox(TSessionMessageKind::smError, LocalizedText(QStringLiteral("PRINTER_NOT_FOUND")));
        return false;
    } catch (const EReadError&) {
        ShowBox(TSessionMessageKind::smError, LocalizedText(QStringLiteral("PRINTER_NOT_FOUND")));
        return false;
    }
    return true;
}

}  // namespace zel
