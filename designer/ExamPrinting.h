#pragma once

// Printing the exam document: the page footer, one print job on a printer
// or into a PDF file (copies and collation included), Page Setup's margins,
// and the Print command's flow from the dialog to the printed pages. The
// document's print data comes from the window through a hook, so the flow
// runs without a main window in tests.

#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QString>

#include <functional>

#include "model/ZELPrintOptions.h"
#include "platform/ZELException.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

class QPageSetupDialog;
class QPrinter;
class QWidget;

namespace zel {

class TPrintForm;
class TPrintProgressForm;
class TZELExamDocument;

// The print document of an exam file: its title, then with the options the
// header's numbers (bit 0), the description (bit 1) and the section list
// (bit 2), then the exams; with AForPrint only those marked in
// AExamToPrint. AOnQuestion is told of every question rendered.
void GetPrintData(TZELExamDocument& ADocument, TRichDocument& AView, TZELPrintOptions APrintOptions, bool AForPrint,
                  const QList<bool>& AExamToPrint, const std::function<void(int ARendered)>& AOnQuestion = {});

// A heading of the print document (a paragraph of heading text alone, as
// "Select and Place:" above its picture) is never printed alone at the foot
// of a page: its paragraph gets a style of ASheet, the print's own copy of
// the sheet, that keeps it with the paragraph after it. So do a question's
// number and the paragraphs of its text where the heading after them opens
// a picture (an exhibit, the question's picture): they go over to the
// picture's page with it where all of it fits on one page.
void KeepHeadingsWithNext(TRichDocument& ADocument, TRVStyle& ASheet);

// The footer of printed pages: the text as one centred paragraph (text
// style 0, paragraph style 8, tag "0"); an empty document for no text.
TRichDocument MakePrintFooter(const QString& AText);

// Page margins in millimetres.
struct TPrintMargins {
    double Left = 20;
    double Top = 20;
    double Right = 20;
    double Bottom = 20;
    bool operator==(const TPrintMargins&) const = default;
};

// The paper and its orientation chosen in Page Setup; kept, as the margins
// are, for every print and preview after. An invalid paper leaves the
// printer's own page.
struct TPrintPaper {
    QPageSize Size;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    bool operator==(const TPrintPaper&) const = default;
};

// Puts the chosen paper and orientation on the printer (nothing for none).
void ApplyPrintPaper(QPrinter& APrinter, const TPrintPaper& APaper);

struct TPrintJob {
    QString Title;  // the job's title: the document name
    int Copies = 1;
    bool Collate = true;
    TPrintMargins Margins;
    // Told of each page printed (of all the copies drawn here), and now and
    // then while pages are laid out, with the share of the whole print done
    // (0 to 1); false stops the print with EPrintCancelled.
    std::function<bool(int APrinted, double ADone)> OnPage = {};
};

// The part of a print's progress that its print data fills; its pages fill
// the rest.
constexpr int PrintDataProgressShare = 20;

// A print or preview stopped by its Cancel; nothing is said of it.
class EPrintCancelled : public EAbort {};

// A printer at the resolution every print and preview of the designer is
// laid out for, so the preview's pages are the printed ones.
void SetupDesignerPrinter(QPrinter& APrinter);

// Points the printer at a PDF file (AFileName not empty) or at the named
// printer. No printer at all raises NO_PRINTER_MESSAGE.
void SetPrinterOutput(QPrinter& APrinter, const QString& APrinterName, const QString& AFileName);

// Prints the document with the footer on every page. A printer that
// cannot print its copies itself gets them page by page (collated: the
// whole document again; not: each page again). Answers the pages of one
// copy. A PDF file is written beside its name and takes its place only
// when it is whole: a print that fails or is stopped (AJob.OnPage, or
// SIGTERM) leaves a file of that name as it was. A printer or file that
// cannot be written raises with a localized message; nothing is changed
// then.
int PrintRichDocument(QPrinter& APrinter, const TRichDocument& ADocument, const TRVStyle& AStyle,
                      const TRichDocument& AFooter, const TPrintJob& AJob);

// The designer's print settings and its Page Setup and Print commands.
class TDesignerPrinting : public QObject {
    Q_OBJECT
public:
    explicit TDesignerPrinting(QObject* AParent = nullptr);

    // Settings that live as long as the window (the footer is also stored
    // by the window as a setting).
    TZELPrintOptions PrintOptions = 0x0BFF;
    bool PrintToFile = false;
    bool Collate = true;
    QString PrintBottomLineText;
    TPrintMargins Margins;
    TPrintPaper Paper;

    // What the window provides.
    TRVStyle* StyleLink = nullptr;
    // Fills the document with the print data: the options, whether only the
    // marked exams are printed, one mark per exam.
    std::function<void(TRichDocument&, TZELPrintOptions, bool AForPrint, const QList<bool>& AExamToPrint)>
        GetPrintData;
    std::function<int()> ExamCount;
    std::function<QString()> DocumentName;
    // The progress of a print or preview in percent, for the window's bar.
    std::function<void(int APercent)> OnPrintProgress;
    // The progress bar goes back to 0 after every print.
    std::function<void()> OnPrintFinished;

    // Called by the print data as each question is rendered: moves the
    // progress, and raises EPrintCancelled once the print's Cancel was
    // chosen.
    void QuestionRendered(int ARendered, int ATotal);

    // The modal parts; tests answer for them.
    std::function<int(TPrintForm&)> RunPrintDialog;
    std::function<QString(QWidget* AOwner, const QString& AFileName)> ChoosePrintFile;
    std::function<int(QPageSetupDialog&)> RunPageSetupDialog;

    // Page Setup: the dialog opens at 20 mm margins (1 mm at least) on the
    // paper chosen before; OK takes its margins in whole millimetres, its
    // paper and its orientation.
    void FilePageSetup(QWidget* AOwner);
    // Print: the dialog, then the print of the chosen exams and parts.
    // Errors are shown in a box owned by AOwner.
    void FilePrint(QWidget* AOwner);
    // Both commands run in the print module (DesignerPrintModule.h), which
    // is opened on the first; without it they show PRINT_ERROR_MESSAGE.
    // These are the module's side of them.
    void RunPageSetup(QWidget* AOwner);
    void RunPrint(QWidget* AOwner);

    // The last job's output file and page count (for the window's status).
    const QString& LastOutputFile() const { return FLastOutputFile; }
    int LastPageCount() const { return FLastPageCount; }

    // The progress window of the print under way; null when none.
    TPrintProgressForm* ProgressForm() const { return FProgress; }
    // The progress window of a preview being made, which QuestionRendered
    // moves and whose Cancel it answers; null when it is gone.
    void SetProgressForm(TPrintProgressForm* AForm) { FProgress = AForm; }

private:
    QString FLastOutputFile;
    int FLastPageCount = 0;
    TPrintProgressForm* FProgress = nullptr;
};

}  // namespace zel
