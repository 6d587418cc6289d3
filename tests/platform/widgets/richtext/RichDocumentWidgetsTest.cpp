#include "support/ZelTest.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextDocument>

#include <algorithm>

#include "platform/richtext/RichFixtures.h"
#include "platform/richtext/RichRTF.h"
#include "platform/widgets/richtext/RichTextConvert.h"
#include "platform/widgets/richtext/RichView.h"

// Cases of the document and RTF code that go on through Qt's text documents
// and the editor, so they live with the widget side.

using namespace zel;
using namespace zel::test;

// A damaged or crafted stream may hold a table of the most rows the reader
// takes; every pass over it must stay linear, or such a table hangs the
// program. Half the rows are one merged cell, which the RTF writer and reader
// turn into a long vertical run.
TEST(RichDocumentTest, TallestTableGoesThroughEveryPass) {
    constexpr int kRows = 100000;
    constexpr int kMerged = kRows / 2;
    TRichTable table(kRows, 1);
    for (int r = 0; r < kMerged; ++r)
        table.Cell(r, 0).Document.AddText(QString::number(r), 0, 0);
    table.Cell(kMerged, 0).Document.AddText(QStringLiteral("merged"), 0, 0);
    table.MergeCells(kMerged, 0, 1, kRows - kMerged);
    TRichDocument doc;
    doc.AddTable(table, 0);
    doc.AddText(QStringLiteral("after"), 0, 0);
    const TRVStyle style = MakeStyleMain();

    const TRichDocument back = RoundTrip(doc, &style);
    ASSERT_EQ(back, doc);
    const std::vector<char> covered = back.Item(0).Table()->CoveredCells();
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), kRows - kMerged - 1);

    TRichSearchHit hit;
    ASSERT_TRUE(doc.FindText(QStringLiteral("merged"), rvseoDown, hit));
    EXPECT_EQ(hit.Document, &doc.Item(0).Table()->Cell(kMerged, 0).Document);
    EXPECT_TRUE(doc.ContainsText(QStringLiteral("after"), rvseoDown));

    QTextDocument qt;
    RichDocumentToQt(doc, style, qt);
    EXPECT_TRUE(qt.toPlainText().contains(QStringLiteral("merged")));

    const QByteArray rtf = WriteRTF(doc, style);
    TRVStyle readStyle = MakeStyleMain();
    TRichDocument fromRtf;
    ReadRTF(rtf, fromRtf, readStyle);
    ASSERT_GE(fromRtf.ItemCount(), 1);
    ASSERT_EQ(fromRtf.Item(0).Kind, rikTable);
    const TRichTable& read = *fromRtf.Item(0).Table();
    ASSERT_EQ(read.RowCount(), kRows);
    EXPECT_EQ(read.Cell(kMerged, 0).RowSpan, kRows - kMerged);
    EXPECT_EQ(read.Cell(kMerged - 1, 0).Document.PlainText(), QString::number(kMerged - 1));
    EXPECT_EQ(read.Cell(kMerged, 0).Document.PlainText(), QStringLiteral("merged"));
}

TEST(RichRTFTest, EditorsPasteAndCopyRtf) {
    TRVStyle style = MakeStyleMain();
    TRichViewEdit edit;
    edit.SetStyle(&style);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\b bold\\b0  text\\par}");
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    const TRichDocument doc = edit.GetDocument();
    ASSERT_GE(doc.ItemCount(), 2);
    EXPECT_EQ(doc.Item(0).Text, QStringLiteral("bold"));
    EXPECT_TRUE(style.TextStyles[size_t(doc.Item(0).StyleNo)].Bold());
    edit.selectAll();
    edit.copy();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied->hasFormat(QStringLiteral("text/rtf")));
    EXPECT_TRUE(copied->data(QStringLiteral("text/rtf")).contains("bold"));
}
