/*
 * Tests the designer's exam printing: building print data from an exam document, the footer,
 * printing a rich document to PDF, copies and collation, list markers, printer and file errors,
 * keeping headings with the pictures after them, and the print and page-setup commands.
 * ExamPrintingTest fills a document with an exam of every kind and turns it into a TRichDocument
 * with GetPrintData. It prints that to a PDF in a temporary folder and reads each page's text back
 * with PdfPages, or renders pages with pdftoppm. Tests that need pdftotext or pdftoppm skip when
 * the tool is not found. PrintCommandTest adds a second exam and swaps TDesignerPrinting's
 * dialogs, printer list and data source for lambdas that record what the command passes, so each
 * command runs with no user input.
 */
#include "DesignerPrintTestSupport.h"

#include "designer/ExamPrinting.h"
#include "designer/PrintFormUnit.h"
#include "designer/PrintPreviewFrameUnit.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELQuestion.h"
#include "model/ZELSectionCollection.h"
#include "platform/ZELException.h"
#include "support/model/ExamFileFixture.h"
#include "support/model/ExamTreeFixture.h"
#include "support/model/QuestionFixtures.h"
#include "support/PdfText.h"
#include "views/print/AnswerPictures.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zel;
using zel::test::L;
using zel::test::PdfPages;

namespace {

// The dialog test expects the print form to offer exactly this mask, and
// EachOptionOffLeavesItsPartOut clears its option bits one at a time from it.
constexpr TZELPrintOptions kAll = 0x0BFF;
// Questions, correct answers and explanations.
constexpr TZELPrintOptions kQuestionsAnswersExplanations = vpoItemCaseStudy | vpoQuestion | vpoCorrectAnswer |
                                                           vpoExplanation;

// True when QStandardPaths finds an executable of that name on the search path; the PDF tests use
// it to skip when poppler-utils is absent.
bool HasTool(const char* AName) { return !QStandardPaths::findExecutable(QString::fromLatin1(AName)).isEmpty(); }

// The second page of a PDF file as a picture (the first holds the title).
QImage PdfPicture(const QString& AFileName, const QString& AFolder) {
    // Only page 2 is rendered (-f 2 -l 2), at 40 dpi to keep the picture small. The exit code is
    // ignored: a failed run shows up as no file and a null image.
    const QString prefix = AFolder + QStringLiteral("/page");
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                                                   QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
                                                   QStringLiteral("-png"), AFileName, prefix});
    // The folder is listed rather than a file name built, because pdftoppm pads the page number in
    // its output name to the width of the page count.
    const QStringList found = QDir(AFolder).entryList({QStringLiteral("page*.png")});
    return found.isEmpty() ? QImage() : QImage(AFolder + QLatin1Char('/') + found.first());
}

// Counts pixels whose gray level is below 128, the middle of 0..255; a blank white page gives 0.
int DarkPixels(const QImage& AImage) {
    int dark = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qGray(AImage.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

// The fixture holds one document, one style sheet and a temporary folder per test; PDFs written
// under the same name within a test overwrite each other there.
class ExamPrintingTest : public test::DesignerDialogTest {
protected:
    // Runs the base set-up first, then installs the answer pictures before any print data is
    // built. It stops the test if the temporary folder could not be made, because every PDF is
    // written there.
    void SetUp() override {
        DesignerDialogTest::SetUp();
        InstallAnswerPictures();
        ASSERT_TRUE(Folder.isValid());
        test::AddEveryKindExam(Document);
    }
    // The document's print data, counted.
    void PrintData(TRichDocument& AView, TZELPrintOptions AOptions, bool AForPrint, const QList<bool>& AExams) {
        // Goes through GetPrintData and counts each call, so CancelledDialogsPrintNothing can
        // prove that no print data was built.
        GetPrintData(Document, AView, AOptions, AForPrint, AExams);
        ++PrintDataCalls;
    }
    // Builds the preview form of the print data (AForPrint false) with an empty exam list.
    TRichDocument PrintDocumentOf(TZELPrintOptions AOptions) {
        TRichDocument view;
        PrintData(view, AOptions, false, {});
        return view;
    }
    // Prints to a PDF file; answers its pages' texts.
    QStringList PrintToPdf(const TRichDocument& ADocument, const QString& AFooter, const QString& AName,
                           int ACopies = 1, bool ACollate = true) {
        // A high-resolution printer set up as the designer does. An empty printer name plus a file
        // path sends the output to a PDF.
        QPrinter printer(QPrinter::HighResolution);
        SetupDesignerPrinter(printer);
        const QString file = Folder.filePath(AName);
        SetPrinterOutput(printer, QString(), file);
        // The last argument carries the job name, the number of copies and the collate flag.
        PrintRichDocument(printer, ADocument, Style, MakePrintFooter(AFooter), {AName, ACopies, ACollate, {}});
        // One string per printed page, in page order.
        return PdfPages(file);
    }

    QTemporaryDir Folder;
    TZELExamDocument Document;
    // The shared style sheet; tests that run KeepHeadingsWithNext work on a copy, since it adds
    // paragraph styles to the sheet it is given.
    TRVStyle Style = MakeStyleMain();
    int PrintDataCalls = 0;
};

// The footer is a single text item in text style 0, paragraph style 8, tagged "0".
TEST_F(ExamPrintingTest, TheFooterIsOneCentredParagraphOfItsOwn) {
    const TRichDocument footer = MakePrintFooter(L("Practice copy"));
    ASSERT_EQ(footer.ItemCount(), 1);
    EXPECT_EQ(footer.Item(0).Text, L("Practice copy"));
    EXPECT_EQ(footer.Item(0).StyleNo, 0);
    EXPECT_EQ(footer.Item(0).ParaNo, 8);
    EXPECT_EQ(footer.Item(0).Tag, L("0"));
    // An empty footer text gives an empty document, not an empty paragraph.
    EXPECT_TRUE(MakePrintFooter(QString()).IsEmpty());
}

TEST_F(ExamPrintingTest, AnExamOfEveryKindPrintsToPdfWithTheFooterOnEveryPageAsThePreviewCountsThem) {
    if (!HasTool("pdftotext") || !HasTool("pdftoppm"))
        GTEST_SKIP() << "poppler-utils is not installed";
    // The same document feeds both the PDF and the preview below, so their page counts can be
    // compared.
    const TRichDocument document = PrintDocumentOf(kQuestionsAnswersExplanations);
    const QStringList pages = PrintToPdf(document, L("Practice copy 7"), L("every.pdf"));
    // At least two pages, because the first holds the title.
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i].contains(L("Practice copy 7"))) << "page " << i + 1;
    const QString all = pages.join(QLatin1Char('\n'));
    EXPECT_EQ(all.count(L("Which one?")), 9);  // every question kind
    EXPECT_TRUE(all.contains(L("Correct Answer:")));
    EXPECT_TRUE(all.contains(L("Because.")));

    // The preview gets a fixed size and is shown so that it lays out its pages. Its count must
    // equal the PDF's, so preview and print paginate alike.
    TPrintPreviewFrame preview;
    preview.resize(700, 800);
    preview.show();
    preview.Enter(document, Style, L("Practice copy 7"), {});
    EXPECT_EQ(preview.PageCount(), pages.size());
    // The panel text starts with two spaces and counts the same pages as the PDF.
    EXPECT_EQ(preview.PagePanel()->text(), L("  Page 1 of %1").arg(pages.size()));

    // The first exam's page carries text, not a blank sheet.
    const QImage first = PdfPicture(Folder.filePath(L("every.pdf")), Folder.path());
    ASSERT_FALSE(first.isNull());
    // At 40 dpi, more than 500 dark pixels separates a page of text from a blank sheet.
    EXPECT_GT(DarkPixels(first), 500);
}

TEST_F(ExamPrintingTest, EachOptionOffLeavesItsPartOut) {
    if (!HasTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils is not installed";
    // A case-study exam whose testlet has an overview and a page.
    TZELExamCollection& exams = Document.ExamCollection();
    // The dynamic_cast checks that the collection made the case-study subclass; the ASSERT stops
    // the test if it did not.
    auto* caseStudy = dynamic_cast<TZELCaseStudyExam*>(exams.AddNewExam(etCaseStudyBased));
    ASSERT_TRUE(caseStudy);
    auto* testlet = dynamic_cast<TZELTestlet*>(exams.AddNewQuestionSet(caseStudy, qstTestlet));
    ASSERT_TRUE(testlet);
    // The overview and the page each get their own text, so vpoCaseStudyOverview and vpoCaseStudy
    // can be checked apart.
    testlet->OverviewTextStream.SetBytes(test::RichText(L("Contoso overview")));
    testlet->AddPageData(test::Page(L("Background"), L("Contoso has branches")));
    test::FillQuestion(*exams.AddNewQuestion(testlet, 0));
    TZELFileProperties& header = Document.FileProperties();
    header.ExamTitle = L("Routing and Switching");
    header.ExamNumber = L("070-642");
    header.PassingScore = 700;
    header.FileVersion = L("2.5");
    Document.Description().AddText(L("Read every question twice"), 0, 0);
    QString unusedSection;
    // The section-list marker is the title of the first section whose SectionID is not 3. The
    // vpoSectionList case expects that title to vanish once the bit is cleared.
    for (const char* title : {"Networking", "Security", "Wireless", "Storage"}) {
        TZELSection* section = Document.SectionCollection().AddNewSection(L(title));
        if (section->SectionID != 3 && unusedSection.isEmpty())
            unusedSection = section->SectionTitle;
    }
    // One option bit and a text that the full print holds and the print without that bit must not.
    struct TCase {
        unsigned Bit;
        QString Marker;
    };
    const TCase cases[] = {
        {vpoExamFileProperties, L("Passing Score: 700")},
        {vpoDescription, L("Read every question twice")},
        {vpoSectionList, unusedSection},
        {vpoCaseStudyOverview, L("Contoso overview")},
        {vpoCaseStudy, L("Contoso has branches")},
        {vpoQuestion, L("Which one?")},
        {vpoExhibits, L("(exhibit)")},
        {vpoQuestionSection, L("Section:")},
        {vpoCorrectAnswer, L("Correct Answer:")},
        {vpoExplanation, L("Because.")},
    };
    // Everything printed, with no footer, so no footer text can match a marker.
    const QString all = PrintToPdf(PrintDocumentOf(kAll), QString(), L("all.pdf")).join(QLatin1Char('\n'));
    // The file properties come first, opening with the exam title.
    EXPECT_TRUE(all.startsWith(L("Routing and Switching")));
    // Each case prints twice: the marker must appear with every option on, and disappear from a
    // print with just its bit cleared. That makes ten extra PDFs, all written to without.pdf.
    for (const TCase& c : cases) {
        EXPECT_TRUE(all.contains(c.Marker)) << c.Marker.toStdString();
        const QString without =
            PrintToPdf(PrintDocumentOf(kAll & ~c.Bit), QString(), L("without.pdf")).join(QLatin1Char('\n'));
        EXPECT_FALSE(without.contains(c.Marker)) << c.Marker.toStdString();
    }
}

TEST_F(ExamPrintingTest, CopiesArePrintedCollatedOrPageByPage) {
    if (!HasTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils is not installed";
    // Two pages, split by an explicit page break; each page holds one word that marks it.
    TRichDocument twoPages;
    twoPages.AddText(L("FIRSTPAGE"), 0, 0);
    twoPages.AddPageBreak();
    twoPages.AddText(L("SECONDPAGE"), 0, 0);
    // Maps each printed page to "1" or "2" by its marker word, so the page order reads as one
    // string.
    auto order = [](const QStringList& APages) {
        QStringList result;
        for (const QString& page : APages)
            result.append(page.contains(L("FIRSTPAGE")) ? L("1") : L("2"));
        return result.join(QString());
    };
    // One copy gives "12"; two collated copies repeat the whole document ("1212"); two uncollated
    // copies repeat each page ("1122").
    EXPECT_EQ(order(PrintToPdf(twoPages, QString(), L("one.pdf"))), L("12"));
    EXPECT_EQ(order(PrintToPdf(twoPages, QString(), L("collated.pdf"), 2, true)), L("1212"));
    EXPECT_EQ(order(PrintToPdf(twoPages, QString(), L("uncollated.pdf"), 2, false)), L("1122"));
}

// Lists print as they show: each text's numbered list counts from 1 even
// where the texts follow one another in the printout, the markers stand on
// the page left of their text, and the text is indented.
TEST_F(ExamPrintingTest, ListsPrintTheirMarkersAndEachTextsListCountsFromOne) {
    if (!HasTool("pdftotext") || !HasTool("pdftoppm"))
        GTEST_SKIP() << "poppler-utils is not installed";
    // Two texts, each with a numbered list as the editor stores it (no
    // restart mark), and a bulleted item.
    auto text = [](const char* AFirst, const char* ASecond) {
        TRichDocument document;
        document.AddText(L("Heading"), 0, 0);
        for (const char* item : {AFirst, ASecond}) {
            document.AddListMarker(0, 0, 0);
            document.AddText(L(item), 0, -1);
        }
        return document;
    };
    // The two texts are appended back to back, so a numbering that ran on across them would label
    // Gamma "3.".
    TRichDocument printout;
    printout.AppendDocument(text("Alpha", "Beta"));
    printout.AppendDocument(text("Gamma", "Delta"));
    // A list marker of another kind, for the bullet check at the end.
    printout.AddListMarker(1, 0, 0);
    printout.AddText(L("Bulleted"), 0, -1);
    const QString file = Folder.filePath(L("lists.pdf"));
    PrintToPdf(printout, QString(), L("lists.pdf"));

    // Words and their boxes, in points.
    QMap<QString, QRectF> words;
    QStringList order;
    // A word seen a second time is stored as "word#2", which keeps the box of the first "1." apart
    // from the second. A third copy would overwrite "#2".
    for (const test::TPdfWord& word : test::PdfWords(file)) {
        const QString key = words.contains(word.Text) ? word.Text + L("#2") : word.Text;
        words[key] = word.Box;
        order << key;
    }
    // The numbering must restart: "1." and "2." appear again before Gamma and Delta.
    const QStringList expected = {L("1."), L("Alpha"), L("2."), L("Beta"), L("1.#2"), L("Gamma"), L("2.#2"), L("Delta")};
    QStringList listed;
    // Keeps only the list words, in print order, so other words on the page do not disturb the
    // comparison.
    for (const QString& key : order)
        if (expected.contains(key))
            listed << key;
    EXPECT_EQ(listed, expected);
    // 20 mm of margin, then 20 pixels (15 points) of indent for the text;
    // the number left of it, on the page.
    const double margin = 20 / 25.4 * 72;
    EXPECT_NEAR(words[L("Alpha")].left(), margin + 15, 2);
    EXPECT_NEAR(words[L("Heading")].left(), margin, 2);
    // The marker is on the page (left of 0 would be off it) and ends before its text begins.
    EXPECT_GT(words[L("1.")].left(), 0);
    EXPECT_LT(words[L("1.")].right(), words[L("Alpha")].left());

    // The bullet is drawn, not written: dark pixels left of its text.
    const QString prefix = Folder.filePath(L("lists"));
    // Page 1 is rendered at 72 dpi, so one pixel is one point and the word boxes from the PDF
    // index the image directly.
    QProcess::execute(L("pdftoppm"), {L("-r"), L("72"), L("-f"), L("1"), L("-l"), L("1"), L("-png"), file, prefix});
    const QStringList found = QDir(Folder.path()).entryList({L("lists*.png")});
    ASSERT_FALSE(found.isEmpty());
    const QImage page(Folder.filePath(found.first()));
    const QRectF bulleted = words[L("Bulleted")];
    int dark = 0;
    // Scans the rows of the "Bulleted" line, from 10 pixels left of the margin to 1 pixel before
    // the word, where only the bullet can be.
    for (int y = int(bulleted.top()); y < int(bulleted.bottom()); ++y)
        for (int x = int(margin) - 10; x < int(bulleted.left()) - 1; ++x)
            if (qGray(page.pixel(x, y)) < 128)
                ++dark;
    // More than 4 dark pixels means a bullet was drawn there.
    EXPECT_GT(dark, 4);
}

TEST_F(ExamPrintingTest, APrinterOrFileThatCannotBeUsedIsReported) {
    QPrinter printer(QPrinter::HighResolution);
    try {
        // With neither a printer name nor a file, setting the output throws with this message.
        SetPrinterOutput(printer, QString(), QString());
        ADD_FAILURE() << "no printer accepted";
    } catch (const EZELException& AError) {
        EXPECT_EQ(AError.Message(),
                  L("There is no printer to print to. Check \"Print to file\" to print into a PDF file."));
    }
    // A printer name that no installed printer matches also throws.
    EXPECT_THROW(SetPrinterOutput(printer, L("No Such Printer 42"), QString()), EZELException);

    const QString unwritable = Folder.filePath(L("missing/folder/out.pdf"));
    // A file in a missing folder is accepted when the output is set; the error only comes when
    // printing starts.
    SetPrinterOutput(printer, QString(), unwritable);
    try {
        PrintRichDocument(printer, PrintDocumentOf(kAll), Style, {}, {});
        ADD_FAILURE() << "an unwritable file accepted";
    } catch (const EZELException& AError) {
        EXPECT_EQ(AError.Message(), L("The file \"%1\" cannot be written.").arg(unwritable));
    }
    // The failed print leaves no file behind.
    EXPECT_FALSE(QFile::exists(unwritable));
}

// The print's headings ("Select and Place:" above its picture and the
// like) are kept with what follows, and so are a question's number and text
// where a picture follows them; other paragraphs are left alone, and nothing
// but paragraph styles changes.
TEST_F(ExamPrintingTest, HeadingsOfThePrintAreKeptWithWhatFollows) {
    const TRichDocument plain = PrintDocumentOf(kAll);
    TRichDocument document = plain;
    // KeepHeadingsWithNext changes this copy's paragraph styles; the check at the end proves that
    // Style itself keeps its count.
    TRVStyle sheet = Style;
    const int standardStyles = sheet.ParaStyleCount();
    KeepHeadingsWithNext(document, sheet);
    // The item count must not change. The loop below checks that kind, text and text style stay
    // the same for each item, so only paragraph numbers may differ.
    ASSERT_EQ(document.ItemCount(), plain.ItemCount());
    QStringList kept;
    for (int i = 0; i < document.ItemCount(); ++i) {
        const TRichItem& item = document.Item(i);
        EXPECT_TRUE(item.Kind == plain.Item(i).Kind && item.Text == plain.Item(i).Text &&
                    item.StyleNo == plain.Item(i).StyleNo);
        // Only the first item of a paragraph carries the paragraph's style, so only those items
        // are checked.
        if (!item.StartsParagraph())
            continue;
        const QString text = document.ParagraphText(document.ParagraphOfItem(i));
        if (!sheet.ParaStyles[item.ParaNo].HasOption(rvpaoKeepWithNext))
            continue;
        kept << text;
        // A kept paragraph must be a non-empty heading in text style 1, the question text "Which
        // one?", or an empty text paragraph.
        const bool heading = item.IsText() && item.StyleNo == 1 && !text.isEmpty();
        const bool questionText = text == L("Which one?") || (item.IsText() && text.isEmpty());
        EXPECT_TRUE(heading || questionText) << text.toStdString();
    }
    const QString heading = LocalizedText(L("SELECT_AND_PLACE")) + QLatin1Char(':');
    EXPECT_TRUE(kept.contains(heading)) << kept.join(L(" | ")).toStdString();
    // The explanation text must never be kept with what follows it.
    EXPECT_FALSE(kept.contains(L("Because.")));
    // One kept style per paragraph style kept.
    EXPECT_LE(sheet.ParaStyleCount(), standardStyles + 2);
    EXPECT_EQ(Style.ParaStyleCount(), standardStyles);
}

// A heading that would end a page with its picture on the next goes over
// to the next page with it, and so do a question's number and text before
// that heading, and a question's number or the explanation's title and the
// text before a picture in that text; where all of it fits, it stays. A
// text too long for one page leaves its heading with the picture and its
// number with its first line.
TEST_F(ExamPrintingTest, AHeadingThatWouldEndAPageGoesOverWithItsPicture) {
    if (!HasTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils is not installed";
    // A solid 300 by 400 picture, tall enough that it often cannot share a page with the lines
    // above it.
    QImage image(300, 400, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    const QString heading = L("Select and Place:");
    const QString number = LocalizedText(L("QUESTION_UPPER")) + L(" 7");
    const QString explanation = LocalizedText(L("EXPLANATION_REFERENCE_TITLE")) + L(":");
    // What opens the block to keep: the heading alone, a question number with a heading after its
    // text, or a number or explanation title whose text holds the picture.
    enum TOpening { opHeading, opNumber, opNumberInText, opExplanationInText };
    struct TShape {
        const char* Name;
        TOpening Opening;
        int TextLines;
        bool FitsOnAPage;
    };
    // Each shape gives its opening, its number of text lines and whether the whole block fits on
    // one page; 70 lines does not.
    const TShape shapes[] = {
        {"heading and picture", opHeading, 0, true},
        {"question number, text, heading and picture", opNumber, 4, true},
        {"question whose text is longer than a page", opNumber, 70, false},
        {"question whose text holds a picture", opNumberInText, 3, true},
        {"explanation whose text holds a picture", opExplanationInText, 2, true},
    };
    const auto opening = [&](const TShape& AShape) {
        return AShape.Opening == opHeading ? heading : AShape.Opening == opExplanationInText ? explanation : number;
    };
    // Filler lines first push the block down the page. The opening is written in text style 1. For
    // opNumber, an empty style-1 paragraph and the heading come between the text and the picture.
    const auto build = [&](const TShape& AShape, int AFillers) {
        TRichDocument document;
        for (int i = 1; i <= AFillers; ++i)
            document.AddText(L("Filler line %1").arg(i), 0, 0, L("0"));
        if (AShape.Opening != opHeading) {
            document.AddText(opening(AShape), 1, 0, L("0"));
            for (int i = 1; i <= AShape.TextLines; ++i)
                document.AddText(L("Text line %1").arg(i), 0, 0, L("0"));
        }
        if (AShape.Opening == opNumber)
            document.AddText(QString(), 1, 0, L("0"));
        if (AShape.Opening == opHeading || AShape.Opening == opNumber)
            document.AddText(heading, 1, 0, L("0"));
        const bool headed = AShape.Opening == opHeading || AShape.Opening == opNumber;
        // Headed pictures get paragraph style 8, the others 0; the " picture end" text after the
        // picture marks the picture's page.
        document.AddPicture(TRichPicture::FromImage(image), headed ? 8 : 0, L("0"));
        document.AddText(L(" picture end"), 0, -1, L("0"));
        if (AShape.Opening == opNumberInText)
            document.AddText(L("Text after the picture"), 0, 0, L("0"));
        return document;
    };
    // Gives the 1-based number of the first page holding the text, or 0 when no page does.
    const auto pageOf = [](const QStringList& APages, const QString& AText) {
        for (int i = 0; i < APages.size(); ++i)
            if (APages[i].contains(AText))
                return i + 1;
        return 0;
    };
    // The document is taken by value and the style copied, so keeping headings never changes the
    // built document or the shared sheet. No footer is printed.
    const auto print = [&](TRichDocument ADocument, bool AKeep, const QString& AName) {
        TRVStyle sheet = Style;
        if (AKeep)
            KeepHeadingsWithNext(ADocument, sheet);
        QPrinter printer(QPrinter::HighResolution);
        SetupDesignerPrinter(printer);
        const QString file = Folder.filePath(AName);
        SetPrinterOutput(printer, QString(), file);
        PrintRichDocument(printer, ADocument, sheet, {}, {AName, 1, true, {}});
        return PdfPages(file);
    };
    for (const TShape& shape : shapes) {
        SCOPED_TRACE(shape.Name);
        // The first part kept together: the number or title, or the heading
        // alone.
        const QString first = opening(shape);
        bool fitted = false;
        int splits = 0;
        // Adds 4 filler lines per step, up to 60, until the block has crossed a page break six
        // times. This moves the break through every point of the block.
        for (int fillers = 0; fillers <= 60 && splits < 6; fillers += 4) {
            SCOPED_TRACE(fillers);
            const QStringList plain = print(build(shape, fillers), false, L("plain.pdf"));
            const int openingPage = pageOf(plain, first);
            const int picturePage = pageOf(plain, L("picture end"));
            ASSERT_GT(openingPage, 0);
            const QStringList kept = print(build(shape, fillers), true, L("kept.pdf"));
            // The opening and the picture share a page in the plain print, so no split is in play.
            if (openingPage == picturePage) {
                // All on one page: keeping changes nothing.
                fitted = true;
                // Then the print with headings kept must equal the plain one, page for page.
                EXPECT_EQ(kept, plain);
                continue;
            }
            ++splits;
            if (shape.Opening == opHeading || shape.Opening == opNumber) {
                // Across a split, the heading must land on the picture's page.
                EXPECT_EQ(pageOf(kept, heading), pageOf(kept, L("picture end")));
            }
            if (shape.Opening != opHeading) {
                EXPECT_EQ(pageOf(kept, first), pageOf(kept, L("Text line 1\n")));
            }
            // When the block fits, the opening moves to the picture's page and the last filler
            // stays where it was, so only the block moved.
            if (shape.FitsOnAPage) {
                EXPECT_EQ(pageOf(kept, first), picturePage);
                EXPECT_EQ(pageOf(kept, L("picture end")), picturePage);
                if (fillers > 0) {
                    EXPECT_EQ(pageOf(kept, L("Filler line %1\n").arg(fillers)), openingPage);
                }
            }
            // Nothing is lost on the way.
            EXPECT_GT(pageOf(kept, L("picture end")), 0);
            // The item printed last must be on the last page: nothing was dropped or pushed past
            // it.
            EXPECT_EQ(pageOf(kept, shape.Opening == opNumberInText ? L("Text after the picture") : L("picture end")),
                      kept.size());
        }
        // Every shape that fits must have fitted on some step, and every shape must have split at
        // least once.
        EXPECT_TRUE(fitted || !shape.FitsOnAPage);
        EXPECT_GT(splits, 0);
    }
}

// A question's number and text are kept with the heading after them where
// that heading opens a picture (an exhibit, the question's picture); other
// kinds keep their headings only.
TEST_F(ExamPrintingTest, AQuestionsNumberAndTextAreKeptWhereAPictureFollowsThem) {
    // Type holds the raw question type; Kept is whether "Which one?" must be kept with the
    // paragraph after it.
    struct TCase {
        const char* Name;
        quint8 Type;
        bool Exhibit;
        bool CaseStudy;
        bool Kept;
    };
    const TCase cases[] = {
        {"select and place", 2, false, false, true},
        {"create a tree after an exhibit that shows no picture", 4, false, false, true},
        {"hot area with an exhibit", 9, true, false, true},
        {"drop and connect", 7, false, false, true},
        {"multiple choice", 0, false, false, false},
        {"multiple choice with an exhibit", 1, true, false, true},
        {"multiple choice with a case study before its exhibit", 0, true, true, true},
        {"fill in the blank", 8, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TZELExamDocument document;
        TZELExam* exam = document.ExamCollection().AddNewExam(etStandard);
        TQuestion* question = document.ExamCollection().AddNewQuestion(exam, c.Type);
        test::FillQuestion(*question);
        // Clears the exhibits FillQuestion wrote, so each case adds only its own.
        TMemoryStream& exhibits = question->ExhibitData();
        exhibits.Clear();
        question->ExhibitCount = 0;
        // Only multiple-choice questions have the case-study flag.
        if (auto* mc = dynamic_cast<TMultipleChoiceQuestion*>(question))
            mc->HasCaseStudy = c.CaseStudy;
        // For type 4: a "Plan" heading, the byte 1 and a data block that is no picture, as the
        // case name says.
        if (c.Type == 4) {
            // Its heading, then the question's own picture.
            question->WriteDataString(L("Plan"), exhibits);
            WriteStreamByte(1, exhibits);
            TMemoryStream picture(QByteArray("not a picture"));
            question->WriteDataBlock(picture, exhibits);
            // The stream is rewound and the count set, so the print data reads the exhibit from
            // the start.
            exhibits.SetPosition(0);
            question->ExhibitCount = 1;
        }
        if (c.Exhibit) {
            question->WriteDataString(L("Plan"), exhibits);
            WriteStreamByte(1, exhibits);
            // A real 40 by 30 JPEG exhibit.
            TMemoryStream picture(test::PictureFile(40, 30, "JPEG"));
            question->WriteDataBlock(picture, exhibits);
            exhibits.SetPosition(0);
            question->ExhibitCount = 1;
        }
        TRichDocument view;
        GetPrintData(document, view, kAll, false, {});
        TRVStyle sheet = Style;
        KeepHeadingsWithNext(view, sheet);
        // Maps each paragraph's text to whether its style keeps it with the next; a repeated text
        // keeps the flag of its last paragraph.
        QMap<QString, bool> keeps;
        for (int i = 0; i < view.ItemCount(); ++i)
            if (view.Item(i).StartsParagraph())
                keeps[view.ParagraphText(view.ParagraphOfItem(i))] =
                    sheet.ParaStyles[view.Item(i).ParaNo].HasOption(rvpaoKeepWithNext);
        ASSERT_TRUE(keeps.contains(LocalizedText(L("QUESTION_UPPER")) + L(" 1")));
        ASSERT_TRUE(keeps.contains(L("Which one?")));
        // The question number is kept in every case.
        EXPECT_TRUE(keeps[LocalizedText(L("QUESTION_UPPER")) + L(" 1")]);
        EXPECT_EQ(keeps[L("Which one?")], c.Kept);
        // The explanation is never kept with what follows it.
        EXPECT_FALSE(keeps[L("Because.")]);
    }
}


class PrintCommandTest : public ExamPrintingTest {
protected:
    void SetUp() override {
        ExamPrintingTest::SetUp();
        // The second exam makes the form list two exams, so one can be unchecked.
        Document.ExamCollection().AddNewExam(etStandard);  // a second exam, B
        // PrinterSource is static: it is saved here and restored in TearDown, so the empty list of
        // printers does not reach other tests.
        FSavedSource = TPrintForm::PrinterSource;
        // With no printers, the form must fall back to printing to a file.
        TPrintForm::PrinterSource = [] { return QList<TPrintForm::TPrinterEntry>{}; };
        Printing.StyleLink = &Style;
        Printing.ExamCount = [this] { return Document.ExamCollection().ItemCount(); };
        Printing.DocumentName = [] { return L("Networks"); };
        Printing.GetPrintData = [this](TRichDocument& AView, TZELPrintOptions AOptions, bool AForPrint,
                                       const QList<bool>& AExams) {
            LastOptions = AOptions;
            LastForPrint = AForPrint;
            LastExams = AExams;
            PrintData(AView, AOptions, AForPrint, AExams);
        };
        Printing.OnPrintFinished = [this] { ++Finished; };
    }
    void TearDown() override {
        TPrintForm::PrinterSource = FSavedSource;
        ExamPrintingTest::TearDown();
    }

    TDesignerPrinting Printing;
    TZELPrintOptions LastOptions = 0;
    bool LastForPrint = false;
    QList<bool> LastExams;
    int Finished = 0;

private:
    std::function<QList<TPrintForm::TPrinterEntry>()> FSavedSource;
};


// Runs the whole print command: the stub dialog checks the form's defaults, then changes them as a
// user would.
TEST_F(PrintCommandTest, TheDialogsChoicesPrintTheMarkedExamsToTheChosenFile) {
    if (!HasTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils is not installed";
    Printing.PrintBottomLineText = L("Old footer");
    QString offeredName;
    Printing.RunPrintDialog = [&](TPrintForm& AForm) {
        EXPECT_EQ(AForm.PrintOptions(), 0x0BFFu);
        EXPECT_EQ(AForm.BottomLineEdit()->text(), L("Old footer"));
        EXPECT_EQ(AForm.ExamCount(), 2);
        EXPECT_TRUE(AForm.PrintToFile());  // no printer: a file it is
        AForm.SetPrintOptions(kQuestionsAnswersExplanations);
        AForm.SetExamChecked(1, false);
        // The spaces around the footer text are trimmed before it is stored.
        AForm.SetBottomLine(L("   Room 12   "));
        AForm.SetPrintToFile(true);
        return int(QDialog::Accepted);
    };
    // Records the name offered, the document name plus ".pdf", and answers a path in the temporary
    // folder.
    Printing.ChoosePrintFile = [&](QWidget*, const QString& AName) {
        offeredName = AName;
        return Folder.filePath(L("job.pdf"));
    };
    // The document is dumped before and after, proving that printing leaves it unchanged.
    const QStringList before = test::DumpAll(Document);
    Printing.FilePrint(nullptr);
    // Boxes lists the message boxes shown; a clean run shows none.
    EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(L("; ")).toStdString();
    EXPECT_EQ(offeredName, L("Networks.pdf"));
    EXPECT_EQ(LastOptions, kQuestionsAnswersExplanations);
    EXPECT_TRUE(LastForPrint);
    // Unchecking exam 1 reaches GetPrintData as one flag per exam.
    EXPECT_EQ(LastExams, (QList<bool>{true, false}));
    EXPECT_EQ(Printing.PrintBottomLineText, L("Room 12"));
    EXPECT_TRUE(Printing.PrintToFile);
    EXPECT_EQ(Printing.PrintOptions, kQuestionsAnswersExplanations);
    EXPECT_EQ(Finished, 1);
    const QStringList pages = PdfPages(Folder.filePath(L("job.pdf")));
    ASSERT_FALSE(pages.isEmpty());
    // The page count the command keeps matches the pages in the file.
    EXPECT_EQ(pages.size(), Printing.LastPageCount());
    for (const QString& page : pages)
        EXPECT_TRUE(page.contains(L("Room 12")));
    EXPECT_EQ(test::DumpAll(Document), before);
}

TEST_F(PrintCommandTest, CancelledDialogsPrintNothing) {
    // A rejected print dialog builds no print data.
    Printing.RunPrintDialog = [](TPrintForm&) { return int(QDialog::Rejected); };
    Printing.FilePrint(nullptr);
    EXPECT_EQ(PrintDataCalls, 0);

    // The file dialog cancelled: the choices are kept, nothing is printed.
    Printing.RunPrintDialog = [](TPrintForm& AForm) {
        AForm.SetPrintToFile(true);
        AForm.SetCollate(false);
        return int(QDialog::Accepted);
    };
    // An empty path stands for a cancelled file dialog.
    Printing.ChoosePrintFile = [](QWidget*, const QString&) { return QString(); };
    Printing.FilePrint(nullptr);
    EXPECT_EQ(PrintDataCalls, 0);
    // The choices from the accepted dialog are stored even though nothing was printed.
    EXPECT_TRUE(Printing.PrintToFile);
    EXPECT_FALSE(Printing.Collate);
    EXPECT_TRUE(Boxes.isEmpty());
}

TEST_F(PrintCommandTest, PrintingErrorsAreShownAndTheDocumentStays) {
    const QStringList before = test::DumpAll(Document);
    // No printer: the print goes to a file, whatever was remembered.
    Printing.PrintToFile = false;
    Printing.RunPrintDialog = [](TPrintForm&) { return int(QDialog::Accepted); };
    const QString unwritable = Folder.filePath(L("gone/out.pdf"));
    Printing.ChoosePrintFile = [&](QWidget*, const QString&) { return unwritable; };
    // The write error is shown as one message box, and OnPrintFinished still runs once.
    Printing.FilePrint(nullptr);
    EXPECT_EQ(Boxes, QStringList{L("The file \"%1\" cannot be written.").arg(unwritable)});
    EXPECT_EQ(Finished, 1);
    EXPECT_EQ(test::DumpAll(Document), before);
}

TEST_F(PrintCommandTest, PageSetupOpensAt20MillimetresAndKeepsWholeMillimetres) {
    int opened = 0;
    // Checks that the dialog opens with 20 mm left and bottom margins, then sets fractional
    // margins in millimetres.
    Printing.RunPageSetupDialog = [&](QPageSetupDialog& ADialog) {
        ++opened;
        const QMarginsF margins = ADialog.printer()->pageLayout().margins(QPageLayout::Millimeter);
        EXPECT_NEAR(margins.left(), 20, 0.01);
        EXPECT_NEAR(margins.bottom(), 20, 0.01);
        QPageLayout layout = ADialog.printer()->pageLayout();
        layout.setUnits(QPageLayout::Millimeter);
        layout.setMargins(QMarginsF(25.4, 12.7, 30, 15.99));
        ADialog.printer()->setPageLayout(layout);
        return int(QDialog::Accepted);
    };
    Printing.FilePageSetup(nullptr);
    // Margins are cut to whole millimetres, not rounded: 25.4 gives 25, 12.7 gives 12 and 15.99
    // gives 15.
    EXPECT_EQ(Printing.Margins, (TPrintMargins{25, 12, 30, 15}));
    // The stub's checks run again, so the dialog opens at 20 mm left and bottom a second time,
    // although Margins now holds 25 and 15.
    Printing.FilePageSetup(nullptr);
    EXPECT_EQ(opened, 2);
    Printing.RunPageSetupDialog = [](QPageSetupDialog&) { return int(QDialog::Rejected); };
    // A rejected dialog leaves the stored margins as they were.
    Printing.FilePageSetup(nullptr);
    EXPECT_EQ(Printing.Margins, (TPrintMargins{25, 12, 30, 15}));
}

}  // namespace
