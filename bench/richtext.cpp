// Rich-text layer: loading and showing a 200-page document, and converting
// it to a QTextDocument against Qt's own HTML import of the same content.
// Prints the ratio conversion / HTML import (should stay at or below 1).

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPrinter>
#include <QTextDocument>

#include <cstdio>
#include <map>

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

QString Escape(const QString& AText) { return AText.toHtmlEscaped(); }

// The same content as HTML, with the same fonts and looks written inline.
QString MakeHtml() {
    QString html = QStringLiteral("<html><body>");
    const QString plain = QStringLiteral("font-family:Arial; font-size:10pt; color:#000000");
    for (int s = 0; s < kSections; ++s) {
        html += QStringLiteral("<p align=center><span style='font-family:Arial; font-size:12pt; font-weight:bold'>") +
                QStringLiteral("Section %1").arg(s + 1) + QStringLiteral("</span></p>");
        for (int p = 0; p < kParagraphs; ++p) {
            html += QStringLiteral("<p><span style='%1'>").arg(plain) + Escape(kSentence + kSentence) +
                    QStringLiteral("</span><span style='%1; font-weight:bold'>Bold words</span>").arg(plain) +
                    QStringLiteral("<span style='%1'> and a </span>").arg(plain) +
                    QStringLiteral("<a href='http://example.org/%1'><span style='font-family:Arial; font-size:10pt; "
                                   "color:#0000ff; text-decoration:underline'>link</span></a>")
                        .arg(p) +
                    QStringLiteral("<span style='%1'>").arg(plain) + Escape(QStringLiteral(" then more text. ") + kSentence) +
                    QStringLiteral("</span></p>");
        }
        html += QStringLiteral("<ul>");
        for (int i = 0; i < 3; ++i)
            html += QStringLiteral("<li><span style='%1'>Listed point %2 of the section</span></li>").arg(plain).arg(i + 1);
        html += QStringLiteral("</ul><table border=1 cellspacing=0>");
        for (int r = 0; r < 3; ++r) {
            html += QStringLiteral("<tr>");
            for (int c = 0; c < 3; ++c)
                html += QStringLiteral("<td><span style='%1%2'>Cell %3.%4</span></td>")
                            .arg(plain, r == 0 ? QStringLiteral("; font-weight:bold") : QString())
                            .arg(r)
                            .arg(c);
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
    }
    return html + QStringLiteral("</body></html>");
}

struct TFixture {
    TRVStyle Style = MakeSheet();
    TRichDocument Document = MakeDocument();
    QByteArray Stream = Document.SaveToBytes();
    QString Html = MakeHtml();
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

void BM_QtHtmlImport(benchmark::State& AState) {
    TFixture& f = Fixture();
    for (auto _ : AState) {
        QTextDocument qt;
        qt.setHtml(f.Html);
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

BENCHMARK(BM_LoadStream)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_ConvertToQt)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_QtHtmlImport)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LoadAndDisplay)->Unit(benchmark::kMillisecond)->MinTime(0.5);

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& ARuns) override {
        for (const Run& run : ARuns)
            FTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(ARuns);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto convert = FTimes.find("BM_ConvertToQt/min_time:0.500");
        const auto html = FTimes.find("BM_QtHtmlImport/min_time:0.500");
        if (convert != FTimes.end() && html != FTimes.end() && html->second > 0)
            std::printf("Ratio conversion to QTextDocument / Qt HTML import: %.2f\n", convert->second / html->second);
    }

private:
    std::map<std::string, double> FTimes;
};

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
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
