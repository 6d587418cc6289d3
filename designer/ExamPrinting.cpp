#include "designer/ExamPrinting.h"

#include "designer/PrintFormUnit.h"
#include "designer/PrintRules.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELSectionCollection.h"
#include "platform/Texts.h"
#include "platform/ZELException.h"
#include "platform/widgets/richtext/RichPrint.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace zel {

namespace {

// The footer's paragraph: the centred "InteractiveButton" style.
constexpr int kFooterParaNo = 8;

// "Name (*.x)|*.x|All (*.*)|*" as a file dialog filter.
QString DialogFilter(const QString& AText) {
    const QStringList pieces = AText.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < pieces.size(); i += 2)
        filters.append(pieces[i]);
    return filters.join(QStringLiteral(";;"));
}

}  // namespace

namespace {

// Styles of the standard sheet used by the print document.
constexpr int kPrintTitleStyle = 5;
constexpr int kPrintTitlePara = 11;
constexpr int kPropertyLabelStyle = 6;
constexpr int kHeadingStyle = 1;
constexpr int kNumberingList = 0;

void AddEmptyParagraph(TRichDocument& AView) { AView.AddText(QString(), 0, 0, QStringLiteral("0")); }

void AddProperty(TRichDocument& AView, const QString& ALabel, const QString& AValue) {
    AView.AddText(ALabel, kPropertyLabelStyle, 0, QStringLiteral("0"));
    AView.AddText(QStringLiteral(": ") + AValue, 0, -1, QStringLiteral("0"));
}

}  // namespace

void GetPrintData(TZELExamDocument& ADocument, TRichDocument& AView, TZELPrintOptions APrintOptions, bool AForPrint,
                  const QList<bool>& AExamToPrint, const std::function<void(int)>& AOnQuestion) {
    AView.Clear();
    const TZELFileProperties& header = ADocument.FileProperties();
    AView.AddText(header.ExamTitle, kPrintTitleStyle, kPrintTitlePara, QStringLiteral("0"));
    AddEmptyParagraph(AView);
    AddEmptyParagraph(AView);
    if (APrintOptions & vpoExamFileProperties) {
        // These four labels are the same in every language.
        if (!header.ExamNumber.trimmed().isEmpty())
            AddProperty(AView, QStringLiteral("Number"), header.ExamNumber);
        AddProperty(AView, QStringLiteral("Passing Score"), QString::number(header.PassingScore));
        AddProperty(AView, QStringLiteral("Time Limit"), QString::number(header.TimeLimit) + QStringLiteral(" min"));
        if (!header.FileVersion.trimmed().isEmpty())
            AddProperty(AView, QStringLiteral("File Version"), header.FileVersion);
        AddEmptyParagraph(AView);
    }
    if (APrintOptions & vpoDescription) {
        AView.AppendDocument(ADocument.Description());
        AddEmptyParagraph(AView);
    }
    if (APrintOptions & vpoSectionList) {
        TZELSectionCollection& sections = ADocument.SectionCollection();
        if (sections.Count() > 0) {
            AView.AddText(LocalizedText(QStringLiteral("SECTIONS_CAPTION")), kHeadingStyle, 0, QStringLiteral("0"));
            for (int i = 0; i < sections.Count(); ++i) {
                AView.AddListMarker(kNumberingList, 0, 0, 1, i == 0);
                AView.AddText(sections.GetSection(i)->SectionTitle, 0, -1, QStringLiteral("0"));
            }
        }
        AddEmptyParagraph(AView);
    }
    int rendered = 0;
    TZELExamCollection& exams = ADocument.ExamCollection();
    const auto progress = exams.OnProgressNotify;
    exams.OnProgressNotify = [&](TTreeNodeHolder*, TStream*, bool) {
        ++rendered;
        if (AOnQuestion)
            AOnQuestion(rendered);
    };
    try {
        for (int i = 0; i < exams.ItemCount(); ++i) {
            TZELExam* exam = exams.GetExam(i);
            if (!exam || (AForPrint && !AExamToPrint.value(i)))
                continue;
            exam->SectionCollectionLink1 = &ADocument.SectionCollection();
            exam->GetPrintPreview(AView, APrintOptions);
        }
    } catch (...) {
        exams.OnProgressNotify = progress;
        throw;
    }
    exams.OnProgressNotify = progress;
}

TRichDocument MakePrintFooter(const QString& AText) {
    TRichDocument footer;
    if (!AText.isEmpty())
        footer.AddText(AText, 0, kFooterParaNo, QStringLiteral("0"));
    return footer;
}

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

// ---- TDesignerPrinting ----

TDesignerPrinting::TDesignerPrinting(QObject* AParent) : QObject(AParent) {
    RunPrintDialog = [](TPrintForm& AForm) { return AForm.exec(); };
    RunPageSetupDialog = [](QPageSetupDialog& ADialog) { return ADialog.exec(); };
    ChoosePrintFile = [](QWidget* AOwner, const QString& AFileName) {
        QFileDialog dialog(AOwner, LocalizedText(QStringLiteral("PrintToFileSave")), AFileName,
                           DialogFilter(LocalizedText(QStringLiteral("PRINT_TO_FILE_FILTER"))));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.setFileMode(QFileDialog::AnyFile);
        // The overwrite prompt is the dialog's own.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
}

void TDesignerPrinting::FilePageSetup(QWidget* AOwner) {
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

void TDesignerPrinting::FilePrint(QWidget* AOwner) {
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
        const TRVStyle style = StyleLink ? *StyleLink : MakeStyleMain();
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
