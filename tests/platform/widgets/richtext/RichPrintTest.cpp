/*
 * Checks that TRichPrinter lays documents out into pages and prints them, judged from the output
 * itself. PDF files are checked by counting page and image objects in their raw bytes, a ruled
 * line by drawing one page into an image and measuring it, and very long documents by the text
 * extracted from each page. Each case that also builds a TRichPrintPreview expects it to lay out
 * the same number of pages as the printer.
 */
#include "support/ZelTest.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/richtext/RichFixtures.h"
#include "support/PdfText.h"
#include "platform/widgets/richtext/RichPrint.h"
#include "platform/widgets/richtext/RichPrintPreview.h"

using namespace zel;
using namespace zel::test;

namespace {

// Prints through a fresh high-resolution PDF printer into the given file, then reads the file
// back; if it cannot be opened, the failure is recorded without stopping the test.
QByteArray PrintToPdf(TRichPrinter& APrinter, const QString& AFile) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(AFile);
    APrinter.Print(printer);
    QFile file(AFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

int CountPages(const QByteArray& APdf) {
    // Latin-1 maps each byte to one character, so binary streams in the PDF cannot break the
    // match. The [^s] keeps the "/Type /Pages" tree node out of the count: "/Type /Page\n" counts,
    // "/Type /Pages" does not.
    return static_cast<int>(QString::fromLatin1(APdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

int CountImages(const QByteArray& APdf) {
    // Each embedded picture is one image object, so this counts pictures as drawn bitmaps.
    return static_cast<int>(QString::fromLatin1(APdf).count(QRegularExpression(QStringLiteral("/Subtype\\s*/Image"))));
}

}  // namespace

TEST(RichPrintTest, DocumentPrintsToPdfWithPicturesAndTables) {
    QTemporaryDir dir;
    const TRVStyle style = MakeTestStyle();
    const TRichDocument doc = MakeEveryKindDocument();
    TRichPrinter printer(doc, style);
    TRichDocument footer;
    footer.AddText(QStringLiteral("Footer text"), 0, 8);
    // The footer is set before printing, so it is laid out on every page of this run.
    printer.SetFooter(&footer);
    const QByteArray pdf = PrintToPdf(printer, dir.filePath(QStringLiteral("doc.pdf")));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // The page break gives a second page.
    EXPECT_EQ(printer.PageCount(), 2);
    EXPECT_EQ(CountPages(pdf), 2);
    // Four pictures: three in the text, one in a table cell (controls are drawn, not embedded).
    EXPECT_GE(CountImages(pdf), 4);

    // The same document without its pictures embeds none.
    TRichDocument plain;
    plain.AddText(QStringLiteral("text only"), 0, 0);
    TRichTable table(2, 2);
    table.Cell(0, 0).Document.AddText(QStringLiteral("cell"), 0, 0);
    plain.AddTable(table, 0);
    // Uses the same style as the first document, so only the missing pictures can account for the
    // zero image count.
    TRichPrinter plainPrinter(plain, style);
    const QByteArray plainPdf = PrintToPdf(plainPrinter, dir.filePath(QStringLiteral("plain.pdf")));
    EXPECT_EQ(CountImages(plainPdf), 0);
    EXPECT_EQ(CountPages(plainPdf), 1);
}

TEST(RichPrintTest, LongDocumentsRunOverPagesAndPreviewShowsThem) {
    const TRVStyle style = MakeStyleMain();
    TRichDocument doc;
    for (int i = 0; i < 300; ++i)
        doc.AddText(QStringLiteral("Line %1 of a long document").arg(i), 0, 0);
    TRichPrinter printer(doc, style);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // FormatPages only lays out the pages for the device and answers how many there are; nothing
    // is printed.
    const int pages = printer.FormatPages(pdf);
    EXPECT_GT(pages, 3);
    // Wider margins leave less room on each page, so the same 300 lines must need more pages.
    printer.SetMargins(40, 40, 40, 40);
    EXPECT_GT(printer.FormatPages(pdf), pages);

    QPrinter previewPrinter(QPrinter::HighResolution);
    previewPrinter.setOutputFormat(QPrinter::PdfFormat);
    previewPrinter.setPageSize(QPageSize(QPageSize::A4));
    TRichPrintPreview preview(&previewPrinter);
    preview.resize(400, 500);
    // SetSource answers true once the layout runs to its end; the preview's printer has the same
    // A4 size, so it must find the same page count.
    EXPECT_TRUE(preview.SetSource(std::make_unique<TRichPrinter>(doc, style)));
    preview.show();
    EXPECT_EQ(preview.PageCount(), pages);
    // Clearing the source leaves the preview with no pages.
    EXPECT_TRUE(preview.SetSource(nullptr));
    EXPECT_EQ(preview.PageCount(), 0);
}

TEST(RichPrintTest, ALineIsPrintedAsThickAsItsWidth) {
    const TRVStyle style = MakeStyleMain();
    const QColor color(0, 160, 0);
    for (const int width : {1, 2, 5}) {
        SCOPED_TRACE(width);
        TRichDocument doc;
        doc.AddText(QStringLiteral("Above the line"), 0, 0);
        doc.AddBreak(width, color);
        doc.AddText(QStringLiteral("Below the line"), 0, 0);
        TRichPrinter printer(doc, style);
        QPrinter device(QPrinter::HighResolution);
        device.setOutputFormat(QPrinter::PdfFormat);
        // At 192 dots per inch each 96-per-inch pixel of line width covers two device pixels.
        device.setResolution(192);
        ASSERT_EQ(printer.FormatPages(device), 1);
        // The top of the page is enough.
        QImage page(device.width(), device.height() / 3, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            printer.DrawPage(painter, 0);
        }
        // Samples one column at the page's middle and keeps every row whose colour exactly matches
        // the line's; for width 5 that must be 10 rows.
        const int x = page.width() / 2;
        std::vector<int> rows;
        for (int y = 0; y < page.height(); ++y)
            if (page.pixelColor(x, y) == color)
                rows.push_back(y);
        // Widths are pixels at 96 per inch: at 192 the line is twice as thick.
        ASSERT_EQ(rows.size(), static_cast<size_t>(2 * width));
        // The first and last matching rows must bound one unbroken band: 10 rows found from row 40
        // must end at row 49.
        EXPECT_EQ(rows.back() - rows.front() + 1, 2 * width) << "one band from row " << rows.front();
    }
}

// A document taller than one layout can place at the printer's resolution
// prints every page, each with its own text, to the last; the preview shows
// as many pages.
TEST(RichPrintTest, ADocumentTallerThanOneLayoutHoldsPrintsWhole) {
    // The per-page text comes from PdfPages, which needs the poppler tools.
    if (!HasPdfText())
        GTEST_SKIP() << "poppler-utils is not installed";
    // Pages a metre long: 800 of them are beyond what one layout holds.
    constexpr int kPages = 800;
    const TRVStyle style = MakeStyleMain();
    TRichDocument doc;
    for (int i = 1; i <= kPages; ++i) {
        if (i > 1)
            doc.AddPageBreak();
        doc.AddText(QStringLiteral("Sheet %1 top").arg(i), 0, 0);
        doc.AddText(QStringLiteral("Sheet %1 end").arg(i), 0, 0);
    }
    TRichPrinter printer(doc, style);
    int told = 0;
    // The count reported so far must never go down; returning true lets the layout go on.
    printer.OnPagesFormatted = [&told](int APages) {
        EXPECT_GE(APages, told);
        told = APages;
        return true;
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.pdf"));
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setResolution(1200);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    // At 1200 dots per inch a 1000 mm page is about 47244 device units tall, so 800 pages come to
    // about 37.8 million.
    pdf.setPageSize(QPageSize(QSizeF(210, 1000), QPageSize::Millimeter));
    printer.Print(pdf);
    EXPECT_EQ(printer.PageCount(), kPages);
    EXPECT_EQ(told, kPages);
    const QStringList pages = PdfPages(file);
    ASSERT_EQ(pages.size(), kPages);
    for (int i = 0; i < kPages; ++i) {
        const QString expected = QStringLiteral("Sheet %1 top\nSheet %1 end").arg(i + 1);
        // Stops at the first wrong page, so one bad layout reports once instead of hundreds of
        // times.
        if (pages[i].trimmed() != expected) {
            ADD_FAILURE() << "page " << i + 1 << ": " << pages[i].toStdString();
            break;
        }
    }

    // The preview lays out the same pages.
    QPrinter previewPrinter(QPrinter::HighResolution);
    previewPrinter.setResolution(1200);
    previewPrinter.setOutputFormat(QPrinter::PdfFormat);
    previewPrinter.setPageSize(QPageSize(QSizeF(210, 1000), QPageSize::Millimeter));
    TRichPrintPreview preview(&previewPrinter);
    EXPECT_TRUE(preview.SetSource(std::make_unique<TRichPrinter>(doc, style)));
    preview.show();
    EXPECT_EQ(preview.PageCount(), kPages);

    // Stopped from its progress, the layout answers no pages.
    TRichPrinter stopped(doc, style);
    // Answers true while fewer than 10 pages are done and false from the tenth on, which stops the
    // layout.
    stopped.OnPagesFormatted = [](int APages) { return APages < 10; };
    EXPECT_EQ(stopped.FormatPages(pdf), 0);
    EXPECT_EQ(stopped.PageCount(), 0);
}
