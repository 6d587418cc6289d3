#include "support/ZelTest.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <cstdlib>

#include "platform/richtext/RichFixtures.h"
#include "platform/widgets/richtext/RichPrint.h"
#include "platform/widgets/richtext/RichTextConvert.h"
#include "platform/widgets/richtext/RichView.h"
#include "support/RichViewChecks.h"

using namespace zel;
using namespace zel::test;

TEST(RichTextConvertTest, EveryItemKindSurvivesTheWayThroughQt) {
    TRVStyle style = MakeTestStyle();
    const TRVStyle before = style;
    const TRichDocument doc = MakeEveryKindDocument();
    QTextDocument qt;
    TRichQtMap map;
    RichDocumentToQt(doc, style, qt, &map);
    EXPECT_EQ(map.TopItems.size(), size_t(doc.ItemCount()));
    EXPECT_EQ(map.Controls.size(), 2u);
    const TRichDocument back = RichDocumentFromQt(qt, style);
    EXPECT_TRUE(style == before) << "no style was added";
    ASSERT_EQ(back.ItemCount(), doc.ItemCount());
    for (int i = 0; i < doc.ItemCount(); ++i)
        EXPECT_TRUE(back.Item(i) == doc.Item(i)) << "item " << i;
    EXPECT_TRUE(back == doc);
}

TEST(RichTextConvertTest, QtSeesTheFormatting) {
    const TRVStyle style = MakeTestStyle();
    const TRichDocument doc = MakeEveryKindDocument();
    QTextDocument qt;
    TRichQtMap map;
    RichDocumentToQt(doc, style, qt, &map);
    // Style numbers and tags are format properties; links are anchors.
    const QTextBlock first = qt.begin();
    const QTextCharFormat heading = first.begin().fragment().charFormat();
    EXPECT_EQ(heading.intProperty(rfpTextStyleNo), 1);
    EXPECT_EQ(heading.fontWeight(), QFont::Bold);
    EXPECT_EQ(heading.stringProperty(rfpTag), QStringLiteral("0"));
    EXPECT_EQ(first.blockFormat().intProperty(rfpParaStyleNo), 0);

    int tableNo = -1;
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.Item(i).Kind == rikTable)
            tableNo = i;
    QTextTable* table = map.TopItems[tableNo].Table;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->cellAt(1, 2).column(), 1);  // merged
    EXPECT_EQ(table->cellAt(0, 2).format().background().color(), QColor(163, 254, 161));
    QTextCursor link(table->cellAt(0, 2).firstCursorPosition());
    link.movePosition(QTextCursor::EndOfBlock);
    const QTextCharFormat linkFormat = link.charFormat();
    EXPECT_TRUE(linkFormat.isAnchor());
    EXPECT_EQ(linkFormat.anchorHref(), QStringLiteral("http://example.org/"));
    EXPECT_EQ(linkFormat.intProperty(rfpTextStyleNo), 18);

    // Text finds its way through Qt's own search, cells included.
    EXPECT_FALSE(qt.find(QStringLiteral("nested")).isNull());
    EXPECT_FALSE(qt.find(QStringLiteral("example.org"), 0, QTextDocument::FindWholeWords).isNull());
    EXPECT_TRUE(qt.find(QStringLiteral("HEADING"), 0, QTextDocument::FindCaseSensitively).isNull());
}

TEST(RichTextConvertTest, ForeignFormattingFindsOrAddsStyles) {
    TRVStyle style = MakeStyleMain();
    QTextDocument qt;
    qt.setHtml(QStringLiteral("<p>plain <b>bold</b> <a href=\"http://x.org\">link</a></p>"
                              "<p align=center><span style='font-family:Courier New; font-size:10pt'>mono</span></p>"));
    const TRichDocument doc = RichDocumentFromQt(qt, style);
    ASSERT_EQ(doc.ParagraphCount(), 2);
    const int bold = doc.Item(1).StyleNo;
    EXPECT_TRUE(style.TextStyles[bold].Bold());
    const TRichItem& link = doc.Item(3);
    EXPECT_EQ(link.Text, QStringLiteral("link"));
    EXPECT_EQ(link.Tag, QStringLiteral("http://x.org"));
    EXPECT_TRUE(style.TextStyles[link.StyleNo].Jump);
    const TRichItem& mono = doc.Item(doc.ParagraphFirstItem(1));
    EXPECT_EQ(style.TextStyles[mono.StyleNo].FontName, QStringLiteral("Courier New"));
    EXPECT_EQ(style.ParaStyles[mono.ParaNo].Alignment, rvaCenter);
    // Each distinct look is added once.
    const int count = style.TextStyleCount();
    RichDocumentFromQt(qt, style);
    EXPECT_EQ(style.TextStyleCount(), count);
}

TEST(RichTextConvertTest, SelectionsAndInsertions) {
    TRVStyle style = MakeTestStyle();
    TRichDocument doc;
    doc.AddText(QStringLiteral("one "), 0, 0);
    doc.AddText(QStringLiteral("two"), 17, -1, QStringLiteral("t"));
    doc.AddText(QStringLiteral("three"), 1, 17);
    QTextDocument qt;
    RichDocumentToQt(doc, style, qt);
    QTextCursor cursor(&qt);
    cursor.setPosition(4);
    cursor.setPosition(qt.characterCount() - 1, QTextCursor::KeepAnchor);
    const TRichDocument part = RichDocumentFromSelection(cursor, style);
    ASSERT_EQ(part.ItemCount(), 2);
    EXPECT_EQ(part.Item(0).Text, QStringLiteral("two"));
    EXPECT_EQ(part.Item(0).StyleNo, 17);
    EXPECT_EQ(part.Item(0).Tag, QStringLiteral("t"));
    EXPECT_EQ(part.Item(1).ParaNo, 17);

    // Pasting a document with a picture brings the picture along.
    TRichDocument pasted;
    pasted.AddPicture(TRichPicture::FromImage(MakeTestImage(8, 8, Qt::red)), 0);
    QTextCursor end(&qt);
    end.movePosition(QTextCursor::End);
    InsertRichDocument(end, pasted, style);
    const TRichDocument after = RichDocumentFromQt(qt, style);
    EXPECT_EQ(after.Item(after.ItemCount() - 1).Kind, rikPicture);
    EXPECT_EQ(after.Item(after.ItemCount() - 1).Picture->Data, pasted.Item(0).Picture->Data);
}

TEST(RichTextConvertTest, EmptyParagraphsKeepTheirStyleAlsoInColouredCells) {
    TRVStyle style = MakeTestStyle();
    const int count = style.TextStyleCount();
    TRichDocument doc;
    doc.AddText(QString(), 17, 17);
    TRichTable table(1, 2);
    table.Cell(0, 0).Color = QColor(255, 249, 185);
    table.Cell(0, 0).Document.AddText(QString(), 1, 0);
    table.Cell(0, 0).Document.AddText(QStringLiteral("x"), 0, 0);
    doc.AddTable(table, 0);
    doc.AddTable(table, 0);
    QTextDocument qt;
    RichDocumentToQt(doc, style, qt);
    const TRichDocument back = RichDocumentFromQt(qt, style);
    EXPECT_TRUE(back == doc);
    EXPECT_EQ(style.TextStyleCount(), count);
    QTextDocument empty;
    RichDocumentToQt(TRichDocument(), style, empty);
    EXPECT_TRUE(RichDocumentFromQt(empty, style).IsEmpty());
}

// Text items of one look share one Qt format however many there are (a
// format per item makes Qt's conversion and layout much slower), yet items
// of one look side by side stay apart on the way back, and the map finds
// every item by position.
TEST(RichTextConvertTest, ItemsShareFormatsAndTheMapFindsThem) {
    TRVStyle style = MakeTestStyle();
    TRichDocument doc;
    for (int p = 0; p < 50; ++p) {
        doc.AddText(QStringLiteral("plain "), 0, 0);
        doc.AddText(QStringLiteral("bold"), 1, -1);
        doc.AddText(QStringLiteral(" plain again"), 0, -1);
    }
    doc.AddText(QStringLiteral("one"), 0, 0);  // three items of one look side by side
    doc.AddText(QStringLiteral("two"), 0, -1);
    doc.AddText(QStringLiteral("three"), 0, -1);
    doc.AddTextNL(QStringLiteral("line\nnext line"), 0, -1);
    doc.AddListMarker(0, 0, 0);
    doc.AddText(QString(), 0, -1);
    doc.AddBreak();
    doc.AddText(QString(), 0, 0);

    QTextDocument qt;
    TRichQtMap map;
    RichDocumentToQt(doc, style, qt, &map);
    EXPECT_LT(qt.allFormats().size(), 30);
    EXPECT_TRUE(RichDocumentFromQt(qt, style) == doc);

    // Every item is found at each of its characters; items without any at
    // their paragraph.
    ASSERT_EQ(map.Runs.size(), size_t(doc.ItemCount()));
    for (int i = 0; i < doc.ItemCount(); ++i) {
        const TRichQtMap::TItemRun& run = map.Runs[size_t(i)];
        EXPECT_EQ(run.ItemNo, i);
        EXPECT_EQ(run.Document, &doc);
        const int blockStart = qt.findBlock(run.Start).position();
        for (int at = run.Start; at < run.End; ++at) {
            const TRichQtMap::TItemRun* found = map.RunAt(at, blockStart);
            ASSERT_NE(found, nullptr) << "item " << i << " at " << at;
            EXPECT_EQ(found->ItemNo, i) << "at " << at;
        }
        const bool firstThere = i == 0 || map.Runs[size_t(i) - 1].Start != run.Start;
        if (run.Start == run.End && firstThere && qt.findBlock(run.Start).length() == 1) {
            ASSERT_NE(map.RunAt(run.Start, blockStart), nullptr);
            EXPECT_EQ(map.RunAt(run.Start, blockStart)->ItemNo, i) << "empty paragraph of item " << i;
        }
    }
    // The end of a paragraph belongs to its last item ("line").
    const TRichQtMap::TItemRun& line = map.Runs[153];
    EXPECT_EQ(map.RunAt(line.End, qt.findBlock(line.Start).position())->ItemNo, 153);
}

// Items of one look stay apart on the way back also where an empty item
// stands between them, and where a rewrite of the end starts right after one.
TEST(RichTextConvertTest, ItemsOfOneLookStayApartAcrossEmptyItemsAndRewrites) {
    TRVStyle style = MakeTestStyle();
    TRichDocument doc;
    doc.AddText(QStringLiteral("one"), 0, 0);
    doc.AddText(QString(), 0, -1);
    doc.AddText(QStringLiteral("two"), 0, -1);
    TRichDocument withoutEmpty;
    withoutEmpty.AddText(QStringLiteral("one"), 0, 0);
    withoutEmpty.AddText(QStringLiteral("two"), 0, -1);
    QTextDocument qt;
    RichDocumentToQt(doc, style, qt);
    EXPECT_TRUE(RichDocumentFromQt(qt, style) == withoutEmpty);

    TRichDocument grown = withoutEmpty;
    grown.AddText(QStringLiteral("three"), 0, -1);
    grown.AddText(QStringLiteral("four"), 0, 0);
    for (int first : {1, 2, 3}) {
        SCOPED_TRACE(first);
        QTextDocument target;
        TRichQtMap map;
        RichDocumentToQt(withoutEmpty, style, target, &map);
        RewriteRichDocumentTail(grown, first, style, target, map);
        EXPECT_TRUE(RichDocumentFromQt(target, style) == grown);
        QTextDocument whole;
        TRichQtMap wholeMap;
        RichDocumentToQt(grown, style, whole, &wholeMap);
        ASSERT_EQ(map.Runs.size(), wholeMap.Runs.size());
        for (size_t i = 0; i < map.Runs.size(); ++i) {
            EXPECT_EQ(map.Runs[i].ItemNo, wholeMap.Runs[i].ItemNo);
            EXPECT_EQ(map.Runs[i].Start, wholeMap.Runs[i].Start);
            EXPECT_EQ(map.Runs[i].End, wholeMap.Runs[i].End);
        }
    }
}

// Lists that other paragraphs interrupt: numbers run on, bullets look and
// read back the same whether Qt holds them in one list or several.
TEST(RichTextConvertTest, InterruptedListsKeepNumbersAndReadBackTheSame) {
    TRVStyle style = MakeTestStyle();  // list style 0 numbers, 1 bullets
    TRichDocument doc;
    for (int run = 0; run < 3; ++run) {
        for (int listNo : {0, 1}) {
            doc.AddListMarker(listNo, 0, 0, 1, run == 0);
            doc.AddText(QStringLiteral("item %1 of list %2").arg(run).arg(listNo), 0, -1);
        }
        doc.AddText(QStringLiteral("between"), 0, 0);
    }
    doc.AddListMarker(1, 0, 0, 1, true);  // a bullet list started anew
    doc.AddText(QStringLiteral("new list"), 0, -1);

    QTextDocument qt;
    RichDocumentToQt(doc, style, qt);
    EXPECT_TRUE(RichDocumentFromQt(qt, style) == doc);
    QStringList markers;
    for (QTextBlock block = qt.begin(); block.isValid(); block = block.next())
        if (QTextList* list = block.textList())
            markers << (list->format().style() == QTextListFormat::ListDecimal ? list->itemText(block)
                                                                                : QStringLiteral("bullet"));
    EXPECT_EQ(markers, QStringList({"1.", "bullet", "2.", "bullet", "3.", "bullet", "bullet"}));
}

TEST(RichTextConvertTest, EditorsAndPrintingGetOneCellTablesAsTables) {
    // The view may show a borderless one-cell table as a plain frame; the
    // editors (which add rows and columns) and printing get a real table.
    const TRVStyle style = MakeTestStyle();
    TRichDocument doc;
    TRichTable table(1, 1);
    table.BorderHSpacing = 5;
    table.SetCellSpacing(0);
    table.CellPadding = 0;
    table.Cell(0, 0).Document.AddText(QStringLiteral("Which one?"), 0, 0);
    doc.AddTable(table, 0);
    doc.AddBreak(2, QColor(255, 255, 255));
    QTextDocument qt;
    TRichQtMap map;
    RichDocumentToQt(doc, style, qt, &map);
    ASSERT_NE(map.TopItems[0].Table, nullptr);
    EXPECT_EQ(map.TopItems[0].Frame, map.TopItems[0].Table);
    EXPECT_EQ(map.TopItems[0].Table->columns(), 1);

    QTextDocument shown;
    TRichQtMap shownMap;
    RewriteRichDocumentTail(doc, 0, style, shown, shownMap);
    ASSERT_NE(shownMap.TopItems[0].Frame, nullptr);
    EXPECT_EQ(shownMap.TopItems[0].Table, nullptr);
    TRVStyle readStyle = style;
    EXPECT_TRUE(RichDocumentFromQt(shown, readStyle) == doc);
}

TEST(RichTextConvertTest, ShownTablesKeepTheirCellsDataInTheTableFormat) {
    // Qt copies a cell's format whenever its layout asks for it, so a shown
    // table keeps its cells' own properties in the table's format; they still
    // read back, also those Qt has no format for.
    TRVStyle style = MakeTestStyle();
    TRichDocument doc;
    TRichTable table(2, 2);
    table.Cell(0, 1).BestHeight = 40;
    table.Cell(1, 0).VisibleBorders = rvsLeft;
    table.Cell(1, 1).Color = QColor(0xA1, 0xFE, 0xA3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            table.Cell(r, c).Document.AddText(QStringLiteral("cell %1%2").arg(r).arg(c), 0, 0);
    doc.AddTable(table, 0);
    QTextDocument shown;
    TRichQtMap map;
    RewriteRichDocumentTail(doc, 0, style, shown, map);
    ASSERT_NE(map.TopItems[0].Table, nullptr);
    EXPECT_FALSE(map.TopItems[0].Table->cellAt(1, 0).format().hasProperty(rfpCellData));
    EXPECT_TRUE(RichDocumentFromQt(shown, style) == doc);
}

namespace {

// A choice row as the views build it: box, letter, text, each cell AColour.
TRichTable ColouredRow(const QString& ALetter, const QString& AText, const QColor& AColour) {
    TRichTable table(1, 3);
    table.SetCellSpacing(0);
    table.BorderHSpacing = 4;
    table.CellPadding = 0;
    table.Cell(0, 0).BestWidth = 22;
    table.Cell(0, 1).BestWidth = 22;
    TRichControl box;
    box.Kind = rckCheckBox;
    box.Width = 14;
    box.Height = 16;
    box.VAlign = rvvaTop;
    table.Cell(0, 0).Document.AddControl(box, 0);
    table.Cell(0, 1).Document.AddText(ALetter, 0, 0);
    if (!AText.isEmpty())
        table.Cell(0, 2).Document.AddText(AText, 0, 0);
    for (int c = 0; c < 3; ++c)
        table.Cell(0, c).Color = AColour;
    return table;
}

}  // namespace

TEST(RichTextConvertTest, ShownRowsAndCellsLookAndStandAsTablesWould) {
    // A shown cell whose first paragraph holds characters keeps no character
    // format of its own, and a row whose touching cells share one colour is
    // coloured as a whole: the view must still draw and place everything as
    // plain tables would, and read back as its document.
    TRVStyle style = MakeTestStyle();
    TRichView view;
    view.SetStyle(&style);
    view.resize(320, 480);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QString longText =
        QStringLiteral("A branch office reaches the main site over a protected link. ").repeated(3);
    const QColor green(0xA1, 0xFE, 0xA3);
    const QColor white(255, 255, 255);
    TRichDocument& doc = view.Document();
    doc.AddText(QStringLiteral("Which one?"), 1, 0);
    doc.AddTable(ColouredRow(QStringLiteral("A."), QStringLiteral("One line"), green), 0, QStringLiteral("1"));
    // Wrapped over several lines: the colour fills the whole row.
    doc.AddTable(ColouredRow(QStringLiteral("B."), longText, green), 0, QStringLiteral("2"));
    // An empty first paragraph keeps its larger style's height.
    TRichTable heading = ColouredRow(QStringLiteral("C."), QString(), white);
    heading.Cell(0, 2).Document.AddText(QString(), 1, 0);
    heading.Cell(0, 2).Document.AddText(QStringLiteral("under an empty heading line"), 0, 0);
    doc.AddTable(heading, 0, QStringLiteral("3"));
    // A tall box makes the row taller than its texts.
    TRichTable tall = ColouredRow(QStringLiteral("D."), QStringLiteral("tall box"), green);
    tall.Cell(0, 0).Document.Items[0].Control->Height = 40;
    tall.CellPadding = 3;
    doc.AddTable(tall, 0, QStringLiteral("4"));
    // Kept per cell: two colours, spacing between the cells, a border.
    TRichTable mixed = ColouredRow(QStringLiteral("E."), QStringLiteral("two colours"), green);
    mixed.Cell(0, 1).Color = white;
    doc.AddTable(mixed, 0, QStringLiteral("5"));
    TRichTable spaced = ColouredRow(QStringLiteral("F."), QStringLiteral("spaced"), green);
    spaced.SetCellSpacing(3);
    doc.AddTable(spaced, 0, QStringLiteral("6"));
    TRichTable bordered = ColouredRow(QStringLiteral("G."), QStringLiteral("bordered"), green);
    bordered.BorderWidth = 1;
    doc.AddTable(bordered, 0, QStringLiteral("7"));
    view.Format();

    test::ExpectShownAsTables(view);
    EXPECT_TRUE(RichDocumentFromQt(*view.document(), style) == view.Document());
    // The rows of one colour took it as a whole; the others per cell.
    std::vector<QTextTable*> rows;
    for (QTextFrame* frame : view.document()->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            rows.push_back(table);
    ASSERT_EQ(rows.size(), 7u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const bool whole = i < 4;
        EXPECT_EQ(rows[i]->format().hasProperty(QTextFormat::BackgroundBrush), whole);
        EXPECT_EQ(rows[i]->cellAt(0, 2).format().hasProperty(QTextFormat::BackgroundBrush), !whole);
    }
}

namespace {

QByteArray JpegOf(const QSize& ASize, QColor AColor) {
    QImage image(ASize, QImage::Format_RGB32);
    image.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

bool NearColour(QRgb APixel, QColor AColor) {
    return std::abs(qRed(APixel) - AColor.red()) < 24 && std::abs(qGreen(APixel) - AColor.green()) < 24 &&
           std::abs(qBlue(APixel) - AColor.blue()) < 24;
}

}  // namespace

// A document whose pictures are decoded only when drawn holds no decoded
// picture: each is laid out by the size its bytes' header gives (or the
// item's own size) and drawn from its bytes, with its overlay, each time.
// Pictures and controls each on a line of their own: the break before one
// is no part of the object before it, so each comes back once, on its line,
// from the editor's document, a view's and a pasted part. A break that
// stands in an object's format is read as the break Qt shows.
TEST(RichTextConvertTest, ObjectsOnLinesOfTheirOwnComeBackOnceOnTheirLines) {
    TRVStyle style = MakeTestStyle();
    TRichDocument doc;
    const auto onNewLine = [&doc](TRichItem AItem) {
        AItem.Start = risNewLine;
        doc.AddItem(std::move(AItem), -1);
    };
    doc.AddPicture(TRichPicture::FromImage(MakeTestImage(300, 20, Qt::green)), 0);
    TRichItem picture(rikPicture);
    picture.Picture = TRichPicture::FromImage(MakeTestImage(30, 20, Qt::red));
    onNewLine(picture);
    TRichItem control(rikControl);
    control.Control->Kind = rckCheckBox;
    control.Control->Width = 14;
    control.Control->Height = 16;
    onNewLine(control);
    picture.Picture = TRichPicture::FromImage(MakeTestImage(30, 20, Qt::blue));
    onNewLine(picture);
    TRichItem text(rikText);
    text.Text = QStringLiteral("after");
    onNewLine(text);

    const auto objectsAlone = [](const QTextDocument& AQt) {
        for (QTextBlock block = AQt.begin(); block.isValid(); block = block.next())
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().objectType() != QTextFormat::NoObject &&
                    it.fragment().text() != QString(it.fragment().length(), QChar::ObjectReplacementCharacter))
                    return false;
        return true;
    };
    QTextDocument edited;
    RichDocumentToQt(doc, style, edited);
    EXPECT_TRUE(objectsAlone(edited));
    EXPECT_TRUE(RichDocumentFromQt(edited, style) == doc);
    QTextDocument shown;
    TRichQtMap map;
    RewriteRichDocumentTail(doc, 0, style, shown, map);
    EXPECT_TRUE(objectsAlone(shown));
    EXPECT_TRUE(RichDocumentFromQt(shown, style) == doc);
    QTextDocument pasted;
    QTextCursor cursor(&pasted);
    InsertRichDocument(cursor, doc, style);
    EXPECT_TRUE(objectsAlone(pasted));
    EXPECT_TRUE(RichDocumentFromQt(pasted, style) == doc);

    QTextDocument joined;
    QTextCursor at(&joined);
    QTextImageFormat image;
    image.setName(QStringLiteral("green"));
    joined.addResource(QTextDocument::ImageResource, QUrl(image.name()), MakeTestImage(30, 20, Qt::green));
    at.insertText(QString(QChar::ObjectReplacementCharacter) + QChar::LineSeparator, image);
    at.insertImage(image);
    const TRichDocument read = RichDocumentFromQt(joined, style);
    ASSERT_EQ(read.ItemCount(), 2);
    EXPECT_EQ(read.Item(0).Kind, rikPicture);
    EXPECT_EQ(read.Item(1).Kind, rikPicture);
    EXPECT_EQ(read.Item(1).Start, risNewLine);
}

TEST(RichTextConvertTest, PicturesDecodedWhenDrawnAreLaidOutBySizeAndDrawnFromTheirBytes) {
    const TRVStyle style = MakeTestStyle();
    TRichDocument doc;
    TRichPicture plain = TRichPicture::FromData(JpegOf(QSize(120, 60), Qt::blue));
    doc.AddPicture(plain, 0);
    TRichPicture scaled = TRichPicture::FromData(JpegOf(QSize(200, 100), Qt::red));
    scaled.Width = 100;  // the height follows
    doc.AddPicture(scaled, 0);
    TRichPicture marked = TRichPicture::FromData(JpegOf(QSize(80, 80), Qt::white));
    marked.Overlay = std::make_shared<const TRichPictureOverlay>(
        [](QImage& APicture) { APicture.setPixelColor(QPoint(0, 0), Qt::black); QPainter(&APicture).fillRect(40, 40, 40, 40, Qt::green); });
    doc.AddPicture(marked, 0);

    QTextDocument qt;
    RegisterRichPictureHandler(qt);
    RichDocumentToQt(doc, style, qt);
    QList<QTextImageFormat> images;
    for (QTextBlock block = qt.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.append(it.fragment().charFormat().toImageFormat());
    ASSERT_EQ(images.size(), 3);
    for (const QTextImageFormat& image : images)
        EXPECT_FALSE(qt.resource(QTextDocument::ImageResource, QUrl(image.name())).isValid()) << "kept decoded";
    EXPECT_EQ(QSize(qRound(images[0].width()), qRound(images[0].height())), QSize(120, 60));
    EXPECT_EQ(QSize(qRound(images[1].width()), qRound(images[1].height())), QSize(100, 50));

    qt.setTextWidth(1000);
    const QSizeF size = qt.size();
    EXPECT_GE(size.height(), 80);
    QImage page(size.toSize(), QImage::Format_RGB32);
    page.fill(Qt::gray);
    {
        QPainter painter(&page);
        qt.drawContents(&painter);
    }
    // Each picture covers its laid-out size once: the blue one whole, the
    // red one at half its size, the white one but for the green square its
    // overlay drew.
    const auto covered = [&page](QColor AColor) {
        int count = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                count += NearColour(page.pixel(x, y), AColor) ? 1 : 0;
        return count;
    };
    EXPECT_NEAR(covered(Qt::blue), 120 * 60, 400);
    EXPECT_NEAR(covered(Qt::red), 100 * 50, 400);
    EXPECT_NEAR(covered(Qt::green), 40 * 40, 200);
    EXPECT_NEAR(covered(Qt::white), 80 * 80 - 40 * 40, 400);
    // Read back, the pictures are the same bytes.
    TRVStyle sheet = style;
    const TRichDocument back = RichDocumentFromQt(qt, sheet);
    ASSERT_EQ(back.ItemCount(), 3);
    EXPECT_EQ(back.Item(0).Picture->Data, plain.Data);
    EXPECT_EQ(back.Item(1).Picture->Width, 100);
}

// Pictures of one size drawn in turn are decoded into the same pixels; each
// must still show its own: on the page, on a page recorded before the next
// picture was decoded (as a preview records its pages), and as an image of
// its own in a PDF file. A picture whose bytes do not decode shows nothing,
// not the picture before it.
TEST(RichTextConvertTest, PicturesOfOneSizeDrawnInTurnEachShowTheirOwnPixels) {
    const TRVStyle style = MakeTestStyle();
    TRichDocument doc;
    doc.AddPicture(TRichPicture::FromData(JpegOf(QSize(120, 60), Qt::red)), 0);
    doc.AddPicture(TRichPicture::FromData(JpegOf(QSize(120, 60), Qt::blue)), 0);
    TRichPicture broken = TRichPicture::FromData(QByteArray("\xFF\xD8\xFF\xE0 not a picture"));
    broken.Width = 120;
    broken.Height = 60;
    doc.AddPicture(broken, 0);
    TRichPicture marked = TRichPicture::FromData(JpegOf(QSize(120, 60), Qt::green));
    marked.Overlay = std::make_shared<const TRichPictureOverlay>(
        [](QImage& APicture) { QPainter(&APicture).fillRect(0, 0, 60, 60, Qt::black); });
    doc.AddPicture(marked, 0);

    QTextDocument qt;
    RegisterRichPictureHandler(qt);
    RichDocumentToQt(doc, style, qt);
    qt.setTextWidth(1000);
    const QSize size = qt.size().toSize();
    QPicture recorded;
    {
        QPainter painter(&recorded);
        qt.drawContents(&painter);
    }
    const auto page = [&size](const std::function<void(QPainter&)>& ADraw) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        ADraw(painter);
        return image;
    };
    const QImage drawn = page([&qt](QPainter& APainter) { qt.drawContents(&APainter); });
    const QImage replayed = page([&recorded](QPainter& APainter) { APainter.drawPicture(0, 0, recorded); });
    for (const QImage* image : {&drawn, &replayed}) {
        SCOPED_TRACE(image == &drawn ? "drawn" : "recorded");
        const auto covered = [image](QColor AColor) {
            int count = 0;
            for (int y = 0; y < image->height(); ++y)
                for (int x = 0; x < image->width(); ++x)
                    count += NearColour(image->pixel(x, y), AColor) ? 1 : 0;
            return count;
        };
        EXPECT_NEAR(covered(Qt::red), 120 * 60, 400);
        EXPECT_NEAR(covered(Qt::blue), 120 * 60, 400);
        EXPECT_NEAR(covered(Qt::green), 60 * 60, 300);
        EXPECT_NEAR(covered(Qt::black), 60 * 60, 300);
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pictures.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        TRichPrinter(doc, style).Print(printer);
    }
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(pdf.readAll()).count(QRegularExpression(QStringLiteral("/Subtype\\s*/Image"))), 3);
}
