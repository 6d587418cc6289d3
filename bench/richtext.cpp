// Rich-text layer: a 200-page document loaded, converted to a QTextDocument
// and shown. The conversion's floor is the same content built with
// QTextCursor; the display's floor is a plain QTextEdit laying out that
// content. Prints both ratios.

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>

#include <cstdio>

#include "bench/BenchRatio.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichPrint.h"
#include "platform/widgets/richtext/RichTextConvert.h"
#include "platform/widgets/richtext/RichView.h"

using namespace zel;

namespace {

constexpr int kSections = 200;  // about one printed page each
constexpr int kParagraphs = 9;

TRVStyle MakeSheet() {
    TRVStyle style = MakeStyleMain();
    TFontInfo link = style.TextStyles[0];
    link.Jump = true;
    link.Color = QColor(0, 0, 255);
    link.Style = rvfsUnderline;
    style.AddTextStyle(link);  // 17
    return style;
}

const QString kSentence = QStringLiteral(
    "The candidate configures the network so that every branch office reaches the main site "
    "over a protected link and the routing tables stay small. ");

TRichDocument MakeDocument() {
    TRichDocument doc;
    for (int s = 0; s < kSections; ++s) {
        doc.AddText(QStringLiteral("Section %1").arg(s + 1), 5, 11);
        for (int p = 0; p < kParagraphs; ++p) {
            doc.AddText(kSentence + kSentence, 0, 0);
            doc.AddText(QStringLiteral("Bold words"), 1, -1);
            doc.AddText(QStringLiteral(" and a "), 0, -1);
            doc.AddText(QStringLiteral("link"), 17, -1, QStringLiteral("http://example.org/%1").arg(p));
            doc.AddText(QStringLiteral(" then more text. ") + kSentence, 0, -1);
        }
        for (int i = 0; i < 3; ++i) {
            doc.AddListMarker(1, 0, 0);
            doc.AddText(QStringLiteral("Listed point %1 of the section").arg(i + 1), 0, -1);
        }
        TRichTable table(3, 3);
        table.CellBorderWidth = 1;
        table.SetCellSpacing(0);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                table.Cell(r, c).Document.AddText(QStringLiteral("Cell %1.%2").arg(r).arg(c), r == 0 ? 1 : 0, 0);
        doc.AddTable(table, 0);
    }
    return doc;
}

// The floor: the same content built straight into a QTextDocument with
// QTextCursor, the plainest way Qt offers, with the same fonts and looks.
struct TCursorFormats {
    QTextCharFormat Plain;
    QTextCharFormat Bold;
    QTextCharFormat Heading;
    QTextCharFormat Link;
    QTextBlockFormat Paragraph;
    QTextBlockFormat Centred;
    QTextListFormat List;
    QTextTableFormat Table;

    TCursorFormats() {
        Plain.setFontFamilies({QStringLiteral("Arial")});
        Plain.setFontPointSize(10);
        Plain.setForeground(QBrush(QColor(0, 0, 0)));
        Bold = Plain;
        Bold.setFontWeight(QFont::Bold);
        Heading = Bold;
        Heading.setFontPointSize(12);
        Link = Plain;
        Link.setForeground(QBrush(QColor(0, 0, 255)));
        Link.setFontUnderline(true);
        Link.setAnchor(true);
        Centred.setAlignment(Qt::AlignHCenter);
        List.setStyle(QTextListFormat::ListDisc);
        Table.setBorder(0);
        Table.setCellSpacing(0);
        Table.setBorderCollapse(true);
    }
};

void BuildWithCursor(QTextDocument& ADoc) {
    const TCursorFormats f;
    ADoc.clear();
    ADoc.setDocumentMargin(0);
    QTextCursor cursor(&ADoc);
    cursor.beginEditBlock();
    bool first = true;
    auto paragraph = [&](const QTextBlockFormat& ABlock, const QTextCharFormat& AChar) {
        if (first) {
            cursor.setBlockFormat(ABlock);
            cursor.setBlockCharFormat(AChar);
            first = false;
        } else {
            cursor.insertBlock(ABlock, AChar);
        }
    };
    for (int s = 0; s < kSections; ++s) {
        paragraph(f.Centred, f.Heading);
        cursor.insertText(QStringLiteral("Section %1").arg(s + 1), f.Heading);
        for (int p = 0; p < kParagraphs; ++p) {
            paragraph(f.Paragraph, f.Plain);
            cursor.insertText(kSentence + kSentence, f.Plain);
            cursor.insertText(QStringLiteral("Bold words"), f.Bold);
            cursor.insertText(QStringLiteral(" and a "), f.Plain);
            QTextCharFormat link = f.Link;
            link.setAnchorHref(QStringLiteral("http://example.org/%1").arg(p));
            cursor.insertText(QStringLiteral("link"), link);
            cursor.insertText(QStringLiteral(" then more text. ") + kSentence, f.Plain);
        }
        QTextList* list = nullptr;
        for (int i = 0; i < 3; ++i) {
            paragraph(f.Paragraph, f.Plain);
            if (!list)
                list = cursor.createList(f.List);
            else
                list->add(cursor.block());
            cursor.insertText(QStringLiteral("Listed point %1 of the section").arg(i + 1), f.Plain);
        }
        paragraph(f.Paragraph, f.Plain);
        QTextTable* table = cursor.insertTable(3, 3, f.Table);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                QTextTableCellFormat cf = cell.format().toTableCellFormat();
                cf.setBorder(1);
                cf.setBorderBrush(QBrush(QColor(0, 0, 0)));
                cell.setFormat(cf);
                QTextCursor inCell = cell.firstCursorPosition();
                inCell.insertText(QStringLiteral("Cell %1.%2").arg(r).arg(c), r == 0 ? f.Bold : f.Plain);
            }
        cursor.setPosition(table->lastPosition() + 1);
        first = true;  // the block after a table stands ready
    }
    cursor.endEditBlock();
}

struct TFixture {
    TRVStyle Style = MakeSheet();
    TRichDocument Document = MakeDocument();
    QByteArray Stream = Document.SaveToBytes();
};

TFixture& Fixture() {
    static TFixture fixture;
    return fixture;
}

void BM_LoadStream(benchmark::State& AState) {
    TFixture& f = Fixture();
    for (auto _ : AState) {
        TRichDocument doc;
        doc.LoadFromBytes(f.Stream, &f.Style);
        benchmark::DoNotOptimize(doc.ItemCount());
    }
    AState.counters["bytes"] = static_cast<double>(f.Stream.size());
}

void BM_ConvertToQt(benchmark::State& AState) {
    TFixture& f = Fixture();
    for (auto _ : AState) {
        QTextDocument qt;
        RichDocumentToQt(f.Document, f.Style, qt);
        benchmark::DoNotOptimize(qt.blockCount());
    }
}

void BM_CursorBuild(benchmark::State& AState) {
    for (auto _ : AState) {
        QTextDocument qt;
        BuildWithCursor(qt);
        benchmark::DoNotOptimize(qt.blockCount());
    }
}

// Loading from the stream and laying the whole document out in a view.
void BM_LoadAndDisplay(benchmark::State& AState) {
    TFixture& f = Fixture();
    TRichView view;
    view.SetStyle(&f.Style);
    view.resize(800, 600);
    view.show();
    int pages = 0;
    for (auto _ : AState) {
        view.Document().LoadFromBytes(f.Stream, &f.Style);
        view.Format();
        const QSizeF size = view.document()->documentLayout()->documentSize();
        benchmark::DoNotOptimize(size);
        pages = static_cast<int>(size.height() / 1000.0);
    }
    AState.counters["pages_of_1000px"] = pages;
}

// The display's floor: a plain QTextEdit of the same size laying out the
// same content, built with QTextCursor.
void BM_PlainEditDisplay(benchmark::State& AState) {
    QTextEdit edit;
    edit.setReadOnly(true);
    edit.resize(800, 600);
    edit.show();
    for (auto _ : AState) {
        BuildWithCursor(*edit.document());
        const QSizeF size = edit.document()->documentLayout()->documentSize();
        benchmark::DoNotOptimize(size);
    }
}

BENCHMARK(BM_LoadStream)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_ConvertToQt)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CursorBuild)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LoadAndDisplay)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PlainEditDisplay)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        TRichPrinter pages(Fixture().Document, Fixture().Style);
        std::printf("Document: %d items, %d printed A4 pages\n", Fixture().Document.ItemCount(),
                    pages.FormatPages(printer));
    }
    zel::bench::TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Conversion vs QTextCursor build (goal 2)", "BM_ConvertToQt", "BM_CursorBuild");
    reporter.PrintRatio("Load and display vs plain QTextEdit (goal 1.2)", "BM_LoadAndDisplay", "BM_PlainEditDisplay");
    benchmark::Shutdown();
    return 0;
}
