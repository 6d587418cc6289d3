#include "support/ZelTest.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/richtext/RichFixtures.h"
#include "platform/widgets/richtext/RichPrint.h"

using namespace zel;
using namespace zel::test;

namespace {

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
    return static_cast<int>(QString::fromLatin1(APdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

int CountImages(const QByteArray& APdf) {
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
    const int pages = printer.FormatPages(pdf);
    EXPECT_GT(pages, 3);
    printer.SetMargins(40, 40, 40, 40);
    EXPECT_GT(printer.FormatPages(pdf), pages);

    QPrinter previewPrinter(QPrinter::HighResolution);
    previewPrinter.setOutputFormat(QPrinter::PdfFormat);
    previewPrinter.setPageSize(QPageSize(QPageSize::A4));
    TRichPrintPreview preview(&previewPrinter);
    preview.resize(400, 500);
    preview.SetSource(&doc, &style);
    preview.show();
    preview.updatePreview();
    EXPECT_EQ(preview.pageCount(), pages);
    preview.SetSource(nullptr, nullptr);
    EXPECT_EQ(preview.pageCount(), 1);
}
