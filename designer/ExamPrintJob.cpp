#include "designer/ExamPrinting.h"

#include "designer/PrintFormUnit.h"
#include "designer/PrintProgressFormUnit.h"
#include "designer/PrintRules.h"
#include "model/ZELFileSave.h"
#include "platform/Texts.h"
#include "platform/ZELException.h"
#include "platform/widgets/richtext/RichPrint.h"
#include "services/StartupHeap.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <sys/statvfs.h>

// The designer's print module: the print job and Page Setup on Qt's printer.

namespace zel {


void SetupDesignerPrinter(QPrinter& APrinter) {
    APrinter.setResolution(1200);
    APrinter.setFullPage(true);
}

void ApplyPrintPaper(QPrinter& APrinter, const TPrintPaper& APaper) {
    if (!APaper.Size.isValid())
        return;
    APrinter.setPageSize(APaper.Size);
    APrinter.setPageOrientation(APaper.Orientation);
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

namespace {

[[noreturn]] void RaiseFileWriteError(const QString& AFileName) {
    throw EZELException(
        FormatText(LocalizedText(QStringLiteral("PRINT_FILE_WRITE_ERROR")), {QDir::toNativeSeparators(AFileName)}));
}

// Qt's PDF writer reports no failed write: a file that does not end as
// every PDF file ends was cut short (a full disk, most likely).
bool EndsAsPdf(const QString& AFileName) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    file.seek(file.size() - 16);
    return file.read(16).trimmed().endsWith("%%EOF");
}

bool DiskFull(const QString& AFolder) {
    struct statvfs info {};
    // Less than a megabyte left is taken for a full disk.
    return ::statvfs(QFile::encodeName(AFolder).constData(), &info) == 0 &&
           static_cast<qulonglong>(info.f_bavail) * info.f_frsize < (1u << 20);
}

// Why the PDF file's temporary was cut short: the writer says nothing of
// it, so a write past the temporary's end, where the writer's failed, is
// tried again to learn the reason.
[[noreturn]] void RaiseCutShort(const QString& AFileName, const TReplacingFile* ATemporary) {
    const int error = ATemporary ? ATemporary->GrowthError() : 0;
    const auto raise = [&AFileName](const char* AKey) {
        throw EZELException(
            FormatText(LocalizedText(QLatin1String(AKey)), {QDir::toNativeSeparators(AFileName)}));
    };
    if (error == ENOSPC || error == EDQUOT || DiskFull(QFileInfo(AFileName).absolutePath()))
        raise("PRINT_DISK_FULL");
    // Larger than the system lets a file be there (a limit of the process
    // or of the disk's kind).
    if (error == EFBIG)
        raise("PRINT_FILE_TOO_LARGE");
    RaiseFileWriteError(AFileName);
}

// The temporary a PDF file is printed into, or the reason there is none.
std::unique_ptr<TReplacingFile> MakePdfTemporary(const QString& AFileName) {
    if (AFileName.isEmpty() || QFileInfo(AFileName).isDir())
        RaiseFileWriteError(AFileName);
    try {
        return std::make_unique<TReplacingFile>(AFileName);
    } catch (const EZELException&) {
        RaiseFileWriteError(AFileName);
    }
}

}  // namespace

int PrintRichDocument(QPrinter& APrinter, const TRichDocument& ADocument, const TRVStyle& AStyle,
                      const TRichDocument& AFooter, const TPrintJob& AJob) {
    // A PDF file is written as a temporary beside its name, which replaces
    // the file only once it is whole; whatever stops the print before
    // leaves the file of that name as it was.
    std::unique_ptr<TReplacingFile> pdf;
    const QString fileName = APrinter.outputFileName();
    if (APrinter.outputFormat() == QPrinter::PdfFormat) {
        pdf = MakePdfTemporary(fileName);
        APrinter.setOutputFileName(pdf->TemporaryName());
    }
    // The printer names the file asked for again, whatever happens.
    struct TOutputName {
        QPrinter& Printer;
        QString Name;
        bool Pdf;
        ~TOutputName() {
            if (Pdf)
                Printer.setOutputFileName(Name);
        }
    } outputName{APrinter, fileName, pdf != nullptr};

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

    QPainter painter;
    auto begin = [&] {
        if (painter.isActive())
            return;
        if (!painter.begin(&APrinter)) {
            if (pdf)
                RaiseFileWriteError(fileName);
            throw EZELException(LocalizedText(QStringLiteral("PRINT_ERROR_MESSAGE")));
        }
    };
    auto told = [&](int APrinted, double ADone) {
        if (AJob.OnPage && !AJob.OnPage(APrinted, std::clamp(ADone, 0.0, 1.0))) {
            // A printer drops the job; a PDF file goes with its temporary.
            if (painter.isActive()) {
                APrinter.abort();
                painter.end();
            }
            throw EPrintCancelled();
        }
    };
    int printed = 0;
    auto drawPage = [&](int APage, double ADone) {
        begin();
        if (printed > 0)
            APrinter.newPage();
        printer.DrawPage(painter, APage);
        ++printed;
        told(printed, ADone);
    };
    int pages = 0;
    if (AJob.Collate && ownCopies > 1) {
        // Every copy goes through all the pages: they are laid out first.
        printer.OnPagesFormatted = [&](int) {
            told(0, printer.FormattedShare() / 2);
            return true;
        };
        pages = printer.FormatPages(APrinter);
        const int total = pages * ownCopies;
        for (int copy = 0; copy < ownCopies; ++copy)
            for (int page = 0; page < pages; ++page)
                drawPage(page, 0.5 + 0.5 * (printed + 1) / std::max(1, total));
    } else {
        // Each page is printed as soon as the layout is past it, and the
        // layout behind it is freed: a long exam takes the memory of a few
        // pages, not of all of them, and its time grows with its pages.
        int drawn = 0;
        auto drawUpTo = [&](int AEnd) {
            for (; drawn < AEnd; ++drawn)
                for (int copy = 0; copy < ownCopies; ++copy)
                    drawPage(drawn, printer.FormattedShare());
            printer.ReleasePartsBefore(drawn);
        };
        printer.OnPagesFormatted = [&](int APages) {
            // The last page may still take the next part's first lines.
            if (APages - 1 > drawn)
                drawUpTo(APages - 1);
            else
                told(printed, printer.FormattedShare());
            return true;
        };
        pages = printer.FormatPages(APrinter);
        drawUpTo(pages);
        begin();
    }
    const bool ended = painter.end();
    if (pdf) {
        if (!ended || !EndsAsPdf(pdf->TemporaryName()))
            RaiseCutShort(fileName, pdf.get());
        try {
            pdf->Commit();
        } catch (const EWriteError&) {
            RaiseCutShort(fileName, nullptr);
        } catch (const EZELException&) {
            RaiseFileWriteError(fileName);
        }
    }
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
    // The paper shown is the one the prints take.
    if (Paper.Size.isValid()) {
        layout.setPageSize(Paper.Size, QMarginsF(1, 1, 1, 1));
        layout.setOrientation(Paper.Orientation);
    }
    printer.setPageLayout(layout);
    QPageSetupDialog dialog(&printer, AOwner);
    if (!RunPageSetupDialog || RunPageSetupDialog(dialog) != QDialog::Accepted)
        return;
    // Hundredths of a millimetre divided down to whole millimetres.
    const QMarginsF chosen = printer.pageLayout().margins(QPageLayout::Millimeter);
    auto whole = [](qreal AValue) { return double(qRound(AValue * 100) / 100); };
    Margins = {whole(chosen.left()), whole(chosen.top()), whole(chosen.right()), whole(chosen.bottom())};
    Paper = {printer.pageLayout().pageSize(), printer.pageLayout().orientation()};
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
    const int copies = form->CopyCount();
    QList<bool> exams;
    for (int i = 0; i < examCount; ++i)
        exams.append(form->ExamChecked(i));

    const QString documentName = DocumentName ? DocumentName() : QString();
    try {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(form->Printer().pageLayout());
        SetupDesignerPrinter(printer);
        ApplyPrintPaper(printer, Paper);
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
        form.reset();
        // A file that cannot be written is said before the pages are made.
        if (!fileName.isEmpty())
            MakePdfTemporary(fileName);

        // The window of the print under way, until its last page is out.
        TPrintProgressForm progress(AOwner, documentName);
        progress.show();
        FProgress = &progress;
        struct TProgressScope {
            TPrintProgressForm*& Link;
            ~TProgressScope() { Link = nullptr; }
        } scope{FProgress};
        progress.Step(0, {});

        TRichDocument document;
        if (GetPrintData)
            GetPrintData(document, PrintOptions, true, exams);
        TRVStyle style = StyleLink ? *StyleLink : MakeStyleMain();
        KeepHeadingsWithNext(document, style);
        if (!progress.Step(PrintDataProgressShare, {}))
            throw EPrintCancelled();
        TPrintJob job{documentName, copies, Collate, Margins};
        const QString pageText = LocalizedText(QStringLiteral("PRINT_PROGRESS_PAGE"));
        job.OnPage = [&](int APrinted, double ADone) {
            const int percent = PrintDataProgressShare + int((100 - PrintDataProgressShare) * ADone);
            if (OnPrintProgress)
                OnPrintProgress(percent);
            return progress.Step(percent, APrinted > 0 ? FormatText(pageText, {QString::number(APrinted)}) : QString());
        };
        FLastPageCount = PrintRichDocument(printer, document, style, footer, job);
        FLastOutputFile = fileName;
    } catch (const EPrintCancelled&) {
        // The author stopped it: nothing to say.
    } catch (const std::exception& AError) {
        ShowError(AOwner, QString::fromUtf8(AError.what()));
    }
    // The pages laid out for a long exam, freed, would stay with the process
    // and leave the next print a fragmented heap.
    GiveBackFreeHeap();
    if (OnPrintFinished)
        OnPrintFinished();
}

}  // namespace zel
