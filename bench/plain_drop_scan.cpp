// The answer of a plain field (the Find line, a dialog's Text box) to a
// drag that brings a web page of about 1 MB beside its plain text: what the
// field would leave out is looked for as the drag enters, and the answer
// waits on it. Two pages: a long table, and as many plain paragraphs of the
// spans another Qt program writes, which must be scanned to their end. The
// floor walks the same page's tags with one regular expression, the
// plainest scan of a page with Qt's own library.

#include "BenchRatio.h"
#include "platform/richtext/RVStyle.h"
#include "services/PlainTextDrops.h"

#include <QApplication>
#include <QMimeData>
#include <QRegularExpression>

#include <cstdio>

using namespace zel;

namespace {

QString LongTable() {
    QString html = QStringLiteral("<html><body><table border=\"1\">");
    for (int row = 0; html.size() < 1000 * 1000; ++row)
        html += QStringLiteral("<tr><td>row %1 first cell</td><td>second cell of row %1</td></tr>").arg(row);
    return html + QStringLiteral("</table></body></html>");
}

QString PlainParagraphs() {
    QString html = QStringLiteral(
        "<html><head><style type=\"text/css\">p, li { white-space: pre-wrap; }</style></head>"
        "<body style=\" font-family:'Sans'; font-size:9pt; font-weight:400; font-style:normal;\">");
    for (int line = 0; html.size() < 1000 * 1000; ++line)
        html += QStringLiteral("<p style=\" margin-top:0px; margin-bottom:0px;\"><span style=\" font-family:'Sans';\">"
                               "Line %1 of plain words that carry no mark.</span></p>")
                    .arg(line);
    return html + QStringLiteral("</body></html>");
}

QMimeData* Data(const QString& AHtml) {
    auto* data = new QMimeData;
    data->setHtml(AHtml);
    data->setText(QStringLiteral("the page's plain text"));
    return data;
}

const QMimeData& TableData() {
    static const QMimeData* data = Data(LongTable());
    return *data;
}

const QMimeData& ParagraphData() {
    static const QMimeData* data = Data(PlainParagraphs());
    return *data;
}

const TRVStyle& Style() {
    static const TRVStyle style = MakeStyleMain();
    return style;
}

// The floor: every tag of the page found by one regular expression.
int TagsWithRegularExpression(const QString& AHtml) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    int tags = 0;
    for (auto it = tag.globalMatch(AHtml); it.hasNext(); it.next())
        ++tags;
    return tags;
}

void BM_AnswerToATableDrag(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(PlainTextTakesOnlyPart(TableData(), Style()));
}

void BM_TableTagsWithRegularExpression(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(TagsWithRegularExpression(TableData().html()));
}

void BM_AnswerToAParagraphsDrag(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(PlainTextTakesOnlyPart(ParagraphData(), Style()));
}

void BM_ParagraphTagsWithRegularExpression(benchmark::State& AState) {
    for (auto _ : AState)
        benchmark::DoNotOptimize(TagsWithRegularExpression(ParagraphData().html()));
}

}  // namespace

BENCHMARK(BM_AnswerToATableDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableTagsWithRegularExpression)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnswerToAParagraphsDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParagraphTagsWithRegularExpression)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::RunBenchProgram<QApplication>(
        argc, argv,
        [] {
            TableData();
            ParagraphData();
        },
        [](const bench::TRatioReporter& AReporter) {
            AReporter.PrintRatio("1 MB table: a plain field's answer vs the page's tags by a regular expression",
                                 "BM_AnswerToATableDrag", "BM_TableTagsWithRegularExpression");
            AReporter.PrintRatio("1 MB of plain paragraphs: a plain field's answer vs the page's tags by a regular "
                                 "expression",
                                 "BM_AnswerToAParagraphsDrag", "BM_ParagraphTagsWithRegularExpression");
        });
}
