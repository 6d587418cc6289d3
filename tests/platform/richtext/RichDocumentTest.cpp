/*
 * Exercises the rich-text document model through its public calls: the stream format (round trips,
 * pinned bytes, UTF-8 texts, damaged input, skipping of later minor-version fields, a nesting
 * limit), paragraph bookkeeping, appending by copy or by move, the item walk, search, table cell
 * coverage, and pictures drawn for display. Most tests build documents with MakeEveryKindDocument
 * and MakeTestStyle from the fixtures header, or by hand with AddText and AddTable, then compare
 * through TRichDocument's equality or exact bytes. Streams are TMemoryStream objects that the
 * tests rewind with SetPosition(0) between writing and reading back.
 */
#include "support/ZelTest.h"

#include <algorithm>
#include <random>

#include <QImage>

#include "platform/richtext/RichFixtures.h"
#include "platform/Streams.h"
#include "platform/richtext/RVBinaryIO.h"
#include "platform/richtext/RichRTF.h"
#include "platform/richtext/ShownPicture.h"

using namespace zel;
using namespace zel::test;

namespace {

// Counts the items of one kind over the whole tree, table cells included, since ForEachItem enters
// cells; the callback always returns true, so the walk never stops early.
int CountKinds(const TRichDocument& ADoc, TRichItemKind AKind) {
    int n = 0;
    ADoc.ForEachItem([&](const TRichDocument& D, int I) {
        // The bool adds 1 on a match and 0 otherwise.
        n += D.Items[I].Kind == AKind;
        return true;
    });
    return n;
}

}  // namespace

TEST(RichDocumentTest, EveryItemKindRoundTripsThroughTheStream) {
    const TRVStyle style = MakeTestStyle();
    const TRichDocument doc = MakeEveryKindDocument();
    // Guards the fixture: each listed kind must really be present, or the round trip below would
    // not cover it.
    for (TRichItemKind kind : {rikText, rikBreak, rikPicture, rikTable, rikListMarker, rikPageBreak, rikControl})
        EXPECT_GT(CountKinds(doc, kind), 0) << int(kind);

    // Read back against the test sheet, so the custom numbers 17 and 18 are known and kept rather
    // than turned into 0.
    const TRichDocument back = RoundTrip(doc, &style);
    EXPECT_TRUE(back == doc);
    // The bytes are stable: saving the copy gives the same stream.
    EXPECT_EQ(back.SaveToBytes(), doc.SaveToBytes());
    // The stream opens with the same header bytes that StreamBytesArePinned lays out field by
    // field.
    EXPECT_TRUE(doc.SaveToBytes().startsWith(QByteArray("ZRVD\x01\x00", 6)));

    // Custom styles from 17 on survive, as do tags, links and picture bytes.
    EXPECT_EQ(back.Item(1).StyleNo, 17);
    // Item 3 is the fixture's centred paragraph, added with paragraph style 17.
    EXPECT_EQ(back.Item(3).ParaNo, 17);
    // Finds the table by scanning rather than by a fixed index; -1 when there is none, which the
    // ASSERT_GE below turns into a stop.
    const int tableNo = [&] {
        for (int i = 0; i < back.ItemCount(); ++i)
            if (back.Item(i).Kind == rikTable)
                return i;
        return -1;
    }();
    ASSERT_GE(tableNo, 0);
    const TRichTable& table = *back.Item(tableNo).Table();
    EXPECT_EQ(back.Item(tableNo).Tag, QStringLiteral("1"));
    // Cell (0, 2) item 1 is the link text, added with style 18 and its tag.
    EXPECT_EQ(table.Cell(0, 2).Document.Item(1).Tag, QStringLiteral("http://example.org/"));
    EXPECT_EQ(table.Cell(0, 2).Document.Item(1).StyleNo, 18);
    EXPECT_EQ(table.Cell(0, 1).Document.Item(0).Picture->Format, rpfPNG);
    EXPECT_FALSE(table.Cell(0, 1).Document.Item(0).Picture->Image().isNull());
    // The fixture's MergeCells(1, 1, 2, 1) gives cell (1, 1) a column span of 2, so cell (1, 2) is
    // covered.
    EXPECT_EQ(table.Cell(1, 1).ColSpan, 2);
    EXPECT_TRUE(table.IsCovered(1, 2));
    // Cell (1, 0) holds the inner one-cell table, so one level of nesting must survive the stream.
    EXPECT_EQ(table.Cell(1, 0).Document.Item(0).Table()->Cell(0, 0).Document.Item(0).Text, QStringLiteral("nested"));
}

// When a sheet is given, numbers the sheet lacks are read as 0; for example item 0's text style 25
// and paragraph style 30 both come back as 0, while the standard sheet also lacks 17.
TEST(RichDocumentTest, UnknownStyleNumbersReadAsZero) {
    TRichDocument doc;
    doc.AddText(QStringLiteral("a"), 25, 30);
    doc.AddListMarker(9, 0, 0);
    doc.AddText(QStringLiteral("b"), 17, -1);
    TRichTable table;
    table.Cell(0, 0).Document.AddText(QStringLiteral("c"), 40, 0);
    doc.AddTable(table, 0);

    const TRVStyle standard = MakeStyleMain();
    const TRichDocument back = RoundTrip(doc, &standard);
    EXPECT_EQ(back.Item(0).StyleNo, 0);
    EXPECT_EQ(back.Item(0).ParaNo, 0);
    // The list marker's list number 9 is checked against the sheet too.
    EXPECT_EQ(back.Item(1).Marker->ListNo, 0);
    EXPECT_EQ(back.Item(2).StyleNo, 0);
    // The replacement also reaches items inside table cells.
    EXPECT_EQ(back.Item(3).Table()->Cell(0, 0).Document.Item(0).StyleNo, 0);

    // Without a sheet the numbers stay as they are.
    EXPECT_EQ(RoundTrip(doc).Item(0).StyleNo, 25);
}

// Damaged or cut-off streams must end in an exception or a false result and an empty document,
// never a crash or a half-loaded one.
TEST(RichDocumentTest, DamagedStreamsAreRefusedNeverCrash) {
    const QByteArray bytes = MakeEveryKindDocument().SaveToBytes();
    // Every truncation is refused with a read error.
    for (int n = 1; n < bytes.size(); n += (n < 200 ? 1 : 97)) {
        TMemoryStream stream(bytes.left(n));
        TRichDocument doc;
        EXPECT_THROW(doc.LoadFromStream(stream), EReadError) << "length " << n;
        // A failed load must leave the document empty, not partly filled.
        EXPECT_TRUE(doc.IsEmpty());
    }
    // Flipped bytes either load or are refused, but never crash.
    for (int i = 0; i < bytes.size(); i += 7) {
        QByteArray damaged = bytes;
        // XOR with a nonzero mask always changes the byte.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
        TMemoryStream stream(damaged);
        TRichDocument doc;
        // The result is ignored: only that loading returns without crashing is checked.
        doc.TryLoadFromStream(stream);
    }
    struct Case {
        const char* Name;
        QByteArray Data;
    };
    // Short hand-built streams, each refused for the reason its name gives.
    const Case cases[] = {
        {"wrong magic", QByteArray("ZRVX\x01\x00\x00\x00\x00\x00\x00\x00", 12)},
        {"newer major version", QByteArray("ZRVD\x02\x00\x00\x00\x00\x00\x00\x00", 12)},
        {"huge item count", QByteArray("ZRVD\x01\x00\x00\x00\xff\xff\xff\x7f", 12)},
        {"negative item count", QByteArray("ZRVD\x01\x00\x00\x00\xff\xff\xff\xff", 12)},
        {"payload past the end", QByteArray("ZRVD\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x10\x00\x00", 17)},
        {"unknown item kind", QByteArray("ZRVD\x01\x00\x00\x00\x01\x00\x00\x00\x09\x00\x00\x00\x00", 17)},
        {"filler of five bytes", QByteArray("\x12\x34\x56\x78\x9a", 5)},
    };
    for (const Case& c : cases) {
        TMemoryStream stream(c.Data);
        TRichDocument doc;
        // Each case is tried with the throwing loader and then, after rewinding, with the
        // non-throwing one.
        EXPECT_THROW(doc.LoadFromStream(stream), ERichTextError) << c.Name;
        stream.SetPosition(0);
        EXPECT_FALSE(doc.TryLoadFromStream(stream)) << c.Name;
        EXPECT_TRUE(doc.IsEmpty()) << c.Name;
    }
    // An empty stream is an empty document.
    TMemoryStream empty;
    // Starts from a filled document so that loading zero bytes is seen to clear it.
    TRichDocument doc = MakeEveryKindDocument();
    doc.LoadFromStream(empty);
    EXPECT_TRUE(doc.IsEmpty());
}

// Wraps a text in 20 levels of one-cell tables: saving accepts that depth, but loading must refuse
// it with an error.
TEST(RichDocumentTest, TablesNestOnlySoDeep) {
    TRichDocument doc;
    doc.AddText(QStringLiteral("core"), 0, 0);
    for (int depth = 0; depth < 20; ++depth) {
        TRichTable table;
        // The current document is copied into the cell before Clear; clearing first would nest an
        // empty document.
        table.Cell(0, 0).Document = doc;
        doc.Clear();
        doc.AddTable(table, 0);
    }
    TMemoryStream stream;
    doc.SaveToStream(stream);
    stream.SetPosition(0);
    TRichDocument back;
    EXPECT_THROW(back.LoadFromStream(stream), ERichTextError);
}

// Hand-writes a stream of version 1.3: the header, an item count of 2, then each item as a kind
// byte, a 32-bit payload length and the payload. The reader must rely on each length to skip a
// field it does not know and a whole item of unknown kind, whereas
// DamagedStreamsAreRefusedNeverCrash expects an unknown kind to be refused at minor version 0.
TEST(RichDocumentTest, LaterMinorVersionsSkipWhatTheyAdd) {
    // One text item with an extra trailing field, one item of an unknown kind.
    TMemoryStream stream;
    rvio::TWriter w(stream);
    w.Raw("ZRVD", 4);
    // Major version 1, then minor version 3.
    w.U8(1);
    w.U8(3);
    // The 16-bit reserved field, written as zero.
    w.U16(0);
    // Two items are announced, though only the text one should be kept.
    w.I32(2);
    TMemoryStream payload;
    rvio::TWriter p(payload);
    // The text fields in the order StreamBytesArePinned shows: start, paragraph style, tag, text
    // style, text, vertical shift.
    p.U8(risNewParagraph);
    p.I32(0);
    p.String(QStringLiteral("tag"));
    p.I32(1);
    p.String(QStringLiteral("text"));
    p.I32(0);
    p.I32(12345);  // a field of the later version
    w.U8(rikText);
    // The length includes the extra 4-byte field, so the reader reaches the next item only by
    // trusting this length.
    w.I32(static_cast<int32_t>(payload.Size()));
    w.Raw(payload.Memory(), payload.Size());
    // Kind 42 with a 3-byte payload.
    w.U8(42);
    w.I32(3);
    w.Raw("abc", 3);
    stream.SetPosition(0);
    TRichDocument doc;
    doc.LoadFromStream(stream);
    // The item of unknown kind is dropped rather than loaded.
    ASSERT_EQ(doc.ItemCount(), 1);
    EXPECT_EQ(doc.Item(0).Text, QStringLiteral("text"));
    EXPECT_EQ(doc.Item(0).Tag, QStringLiteral("tag"));
    EXPECT_EQ(doc.Item(0).StyleNo, 1);
}

// Paragraph numbers, starts, texts and styles must follow from the items as they are added,
// restyled, deleted, extracted and appended.
TEST(RichDocumentTest, ParagraphsFollowTheItems) {
    TRichDocument doc;
    EXPECT_EQ(doc.AddText(QStringLiteral("a"), 0, -1), 0);  // first item starts a paragraph
    EXPECT_TRUE(doc.Item(0).StartsParagraph());
    doc.AddText(QStringLiteral("b"), 1, -1);
    // AddTextNL splits at "\r\n" and at a lone "\r", adding "c", "d" and "e" as items 2 to 4, each
    // starting a paragraph with style 3.
    doc.AddTextNL(QStringLiteral("c\r\nd\re"), 2, 3);
    doc.AddBreak();
    doc.AddText(QStringLiteral("f"), 0, -1);  // after a break: a paragraph of its own
    // The six are "ab", "c", "d", "e", the break and "f"; the break gives the empty line in
    // PlainText.
    EXPECT_EQ(doc.ParagraphCount(), 6);
    EXPECT_EQ(doc.ParagraphText(0), QStringLiteral("ab"));
    EXPECT_EQ(doc.ParagraphText(2), QStringLiteral("d"));
    EXPECT_EQ(doc.Item(3).ParaNo, 3);
    EXPECT_EQ(doc.Item(4).ParaNo, 3);
    EXPECT_TRUE(doc.Item(6).StartsParagraph());
    EXPECT_EQ(doc.PlainText(), QStringLiteral("ab\nc\nd\ne\n\nf"));

    // Styling through item 1 changes the whole paragraph that item is in, items 0 and 1.
    doc.SetParaStyle(1, 5);
    EXPECT_EQ(doc.Item(0).ParaNo, 5);
    EXPECT_EQ(doc.Item(1).ParaNo, 5);
    EXPECT_EQ(doc.Item(2).ParaNo, 3);  // the next paragraph keeps its own

    // Deleting a paragraph's first item passes the start on.
    doc.DeleteItems(0, 1);
    EXPECT_TRUE(doc.Item(0).StartsParagraph());
    EXPECT_EQ(doc.ParagraphText(0), QStringLiteral("b"));

    // Paragraphs 1 and 2 of what is now "b", "c", "d", "e", the break and "f".
    const TRichDocument part = doc.ExtractParagraphs(1, 2);
    EXPECT_EQ(part.PlainText(), QStringLiteral("c\nd"));

    TRichDocument other;
    other.AddText(QStringLiteral("g"), 0, -1);
    other.AddText(QStringLiteral("h"), 0, -1);
    const int before = doc.ItemCount();
    doc.AppendDocument(other);
    // The first appended item starts a paragraph; the second keeps its continuation.
    EXPECT_TRUE(doc.Item(before).StartsParagraph());
    EXPECT_FALSE(doc.Item(before + 1).StartsParagraph());
}

// Taking another document's items over, as a print does with each text it
// has just read, makes what copying them makes (paragraph starts, the rules
// after a table, lists counted anew) and leaves the other empty; a table
// taken over likewise.
TEST(RichDocumentTest, AppendingByMoveMakesWhatCopyingMakes) {
    // Run once after text and once after a table, since appending after a table follows its own
    // rules.
    for (const bool afterTable : {false, true}) {
        SCOPED_TRACE(afterTable ? "after a table" : "after text");
        TRichDocument base;
        base.AddText(QStringLiteral("Before"), 0, 0);
        if (afterTable)
            base.AddTable(TRichTable(1, 2), 0);
        TRichDocument source = MakeEveryKindDocument();
        // Starting inside a paragraph, with its lists counted on.
        source.Items.front().Start = risSameParagraph;
        for (TRichItem& item : source.Items)
            if (item.Kind == rikListMarker)
                item.Marker->Reset = false;
        TRichDocument copied = base;
        copied.AppendDocument(source);
        // Appended twice, so the second append meets what the first left behind.
        copied.AppendDocument(source);
        TRichDocument moved = base;
        for (int i = 0; i < 2; ++i) {
            // A fresh copy each time, because the move empties it.
            TRichDocument taken = source;
            moved.AppendDocument(std::move(taken));
            EXPECT_TRUE(taken.IsEmpty());
        }
        EXPECT_EQ(moved, copied);
        EXPECT_EQ(moved.PlainText(), copied.PlainText());
    }
    // The same check for a table: adding it by move must equal adding a copy with the same tag.
    TRichTable table(1, 2);
    table.Cell(0, 1).Document = MakeEveryKindDocument();
    TRichDocument copied;
    copied.AddText(QStringLiteral("Before"), 0, 0);
    TRichDocument moved = copied;
    copied.AddTable(table, -1, QStringLiteral("7"));
    TRichTable taken = table;
    moved.AddTable(std::move(taken), -1, QStringLiteral("7"));
    EXPECT_EQ(moved, copied);
    // The table after "Before" starts a paragraph even with -1, as in
    // InsertIntoCellAndAppendKeepStructure.
    EXPECT_TRUE(moved.Item(1).StartsParagraph());
}

TEST(RichDocumentTest, WalkVisitsCellsAndStops) {
    const TRichDocument doc = MakeEveryKindDocument();
    QStringList texts;
    doc.ForEachItem([&](const TRichDocument& D, int I) {
        if (D.Items[I].IsText())
            texts << D.Items[I].Text;
        return true;
    });
    EXPECT_TRUE(texts.contains(QStringLiteral("nested")));
    EXPECT_TRUE(texts.contains(QStringLiteral("example.org")));
    // Items come in document order: the cell's "A." is visited at the table's place, before the
    // text after the page break.
    EXPECT_LT(texts.indexOf(QStringLiteral("A.")), texts.indexOf(QStringLiteral("After the page break")));
    int visited = 0;
    // The callback returns false on its third call, so the walk visits exactly three items and
    // reports that it was stopped.
    EXPECT_FALSE(doc.ForEachItem([&](const TRichDocument&, int) { return ++visited < 3; }));
    EXPECT_EQ(visited, 3);

    // Rewriting tags through the walk reaches every cell.
    TRichDocument copy = doc;
    // The non-const walk lets the callback change items, those in cells included.
    copy.ForEachItem([](TRichDocument& D, int I) {
        D.Items[I].Tag = QStringLiteral("x");
        return true;
    });
    copy.ForEachItem([](const TRichDocument& D, int I) {
        EXPECT_EQ(D.Items[I].Tag, QStringLiteral("x"));
        return true;
    });
}

TEST(RichDocumentTest, InsertIntoCellAndAppendKeepStructure) {
    TRichDocument choice;
    choice.AddText(QStringLiteral("Choice text"), 0, 0);
    TRichTable table(1, 3);
    // A cell's document can be filled by appending a whole document to it.
    table.Cell(0, 2).Document.AppendDocument(choice);
    table.Cell(0, 1).Document.AddText(QStringLiteral("A."), 0, 0);
    TRichDocument doc;
    doc.AddTable(table, 0, QStringLiteral("1"));
    doc.AddTable(table, -1, QStringLiteral("2"));
    EXPECT_EQ(doc.ItemCount(), 2);  // each table is one item
    EXPECT_TRUE(doc.Item(1).StartsParagraph());
    EXPECT_EQ(doc.Item(1).Table()->Cell(0, 2).Document.Item(0).Text, QStringLiteral("Choice text"));
    // A reference into the table that item 0 owns, so the control lands in the document itself,
    // not in the local table.
    TRichTableCell& cell = doc.Item(0).Table()->Cell(0, 0);
    TRichControl radio;
    radio.Kind = rckRadioButton;
    cell.Document.AddControl(radio, 0);
    EXPECT_EQ(doc.Item(0).Table()->Cell(0, 0).Document.Item(0).Kind, rikControl);
    // The copy owns its own table.
    TRichDocument copy = doc;
    // Clearing a cell in the copy must not touch the original: copying a document copies its
    // tables too.
    copy.Item(0).Table()->Cell(0, 2).Document.Clear();
    EXPECT_FALSE(doc.Item(0).Table()->Cell(0, 2).Document.IsEmpty());
}

TEST(RichDocumentTest, SearchOptions) {
    TRichDocument doc;
    doc.AddText(QStringLiteral("The concatenated "), 0, 0);
    // "cat" between "concatenated " and "alog" makes "catalog" only across items 1 and 2.
    doc.AddText(QStringLiteral("cat"), 1, -1);
    doc.AddText(QStringLiteral("alog"), 0, -1);
    doc.AddText(QStringLiteral("Cat sat."), 0, 0);
    TRichTable table;
    table.Cell(0, 0).Document.AddText(QStringLiteral("a cat in a cell"), 0, 0);
    doc.AddTable(table, 0);
    doc.AddText(QStringLiteral("last cat"), 0, 0);

    struct Case {
        QString Text;
        TRVESearchOptions Options;
        bool Found;
    };
    const Case cases[] = {
        {QStringLiteral("catalog"), rvseoDown, false},  // runs over items
        {QStringLiteral("catalog"), rvseoDown | rvseoMultiItem, true},
        {QStringLiteral("CAT SAT"), rvseoDown, true},
        {QStringLiteral("CAT SAT"), rvseoDown | rvseoMatchCase, false},
        {QStringLiteral("in a cell"), rvseoDown | rvseoWholeWord, true},
        {QStringLiteral("conca"), rvseoDown | rvseoWholeWord, false},
        {QStringLiteral("missing"), rvseoDown, false},
    };
    // Without rvseoMultiItem "catalog" is not found; "CAT SAT" matches "Cat sat." only while case
    // is ignored; "conca" is only part of a word.
    for (const Case& c : cases)
        EXPECT_EQ(doc.ContainsText(c.Text, c.Options), c.Found) << c.Text.toStdString();

    // Whole words, downwards: "Cat", the cell's cat, the last cat.
    TRichSearchHit hit;
    const TRVESearchOptions down = rvseoDown | rvseoWholeWord | rvseoMultiItem;
    // Item 0's "concatenated" is not a whole word, and item 1's "cat" runs on into "alog", so the
    // first hit is item 3's "Cat", matched without case.
    ASSERT_TRUE(doc.FindText(QStringLiteral("cat"), down, hit));
    EXPECT_EQ(hit.Document, &doc);
    EXPECT_EQ(hit.ItemNo, 3);
    EXPECT_EQ(hit.Offset, 0);
    ASSERT_TRUE(doc.FindText(QStringLiteral("cat"), down, hit));
    // For a hit in a cell, Document is the cell's document and TopItemNo the top-level table item.
    EXPECT_EQ(hit.Document, &doc.Item(4).Table()->Cell(0, 0).Document);
    EXPECT_EQ(hit.TopItemNo, 4);
    EXPECT_EQ(hit.Offset, 2);
    ASSERT_TRUE(doc.FindText(QStringLiteral("cat"), down, hit));
    // "last cat" at item 5; after it nothing is left.
    EXPECT_EQ(hit.ItemNo, 5);
    EXPECT_FALSE(doc.FindText(QStringLiteral("cat"), down, hit));

    // Upwards from the end, without whole words: last, cell, Cat, the inner "cat" item, concatenated.
    TRichSearchHit up;
    // Without rvseoDown the search runs upwards from the end, and without whole words item 1's
    // "cat" and the "cat" inside "concatenated" (offset 7) count.
    const TRVESearchOptions upOptions = rvseoMultiItem;
    std::vector<std::pair<int, int>> found;
    while (doc.FindText(QStringLiteral("cat"), upOptions, up))
        found.emplace_back(up.TopItemNo, up.Offset);
    const std::vector<std::pair<int, int>> expected = {{5, 5}, {4, 2}, {3, 0}, {1, 0}, {0, 7}};
    EXPECT_EQ(found, expected);
}

TEST(RichDocumentTest, StreamBytesArePinned) {
    // Stored documents must stay readable: this is the exact form of version 1.0.
    TRichDocument doc;
    // One text item with text style 1, paragraph style 0 and tag "t".
    doc.AddText(QStringLiteral("Hi"), 1, 0, QStringLiteral("t"));
    const QByteArray expected = test::Bytes({
        'Z', 'R', 'V', 'D', 1, 0, 0, 0,  // magic, version 1.0, reserved
        1, 0, 0, 0,                      // one item
        0, 24, 0, 0, 0,                  // text, payload of 24 bytes
        1,                               // starts a paragraph
        0, 0, 0, 0,                      // paragraph style 0
        1, 0, 0, 0, 't',                 // tag
        1, 0, 0, 0,                      // text style 1
        2, 0, 0, 0, 'H', 'i',            // text
        0, 0, 0, 0,                      // no vertical shift
    });
    // The payload length 24 is 1 + 4 + (4 + 1) + 4 + (4 + 2) + 4: start, paragraph style, tag with
    // length, text style, text with length, vertical shift.
    EXPECT_EQ(doc.SaveToBytes(), expected);
    TRichDocument back;
    back.LoadFromBytes(expected);
    EXPECT_TRUE(back == doc);

    TMemoryStream record;
    WriteStyleRecord(MakeStyleMain().TextStyles[0], record);
    // Only the opening of a style record and its final zero byte are pinned, not its whole
    // content.
    EXPECT_TRUE(record.Bytes().startsWith(QByteArray("ZSRT\x09StyleName\x02", 15)));
    EXPECT_TRUE(record.Bytes().endsWith(QByteArray("\x00", 1)));
}

TEST(RichDocumentTest, TextsAreStoredAsTheirUtf8AtAnyPlaceOfAStream) {
    // Texts are encoded straight into the stored form: the bytes must be
    // those of QString::toUtf8, broken surrogates included.
    const QString texts[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("\u0421\u0435\u0442\u044c \u00e9t\u00e9"),
        QString::fromUtf16(u"pair \U0001F600 end"),
        QString(QChar(0xD800)) + QStringLiteral("lone high"),
        QStringLiteral("lone low ") + QChar(0xDC00),
        QStringLiteral("ends high ") + QChar(0xD83D),
        QString(QChar(0xD83D)) + QChar(u'x') + QChar(0xDE00),
        QString(70000, QChar(0x4E2D)),
        QString(300, QChar(u'a')) + QStringLiteral("\u00e9 after a long ASCII run"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.size());
        TRichDocument doc;
        doc.AddText(text, 0, 0);
        // Lengths in the stored form are UTF-8 byte counts, not QString sizes.
        const QByteArray utf8 = text.toUtf8();
        // Little-endian 32 bits, low byte first: 24 gives 18 00 00 00 in hex.
        auto le32 = [](qint64 AValue) {
            QByteArray out;
            for (int i = 0; i < 4; ++i)
                out.append(char((AValue >> (8 * i)) & 0xFF));
            return out;
        };
        const QByteArray expected = QByteArray("ZRVD\x01\x00\x00\x00", 8) + le32(1) + QByteArray(1, '\0') +
                                    le32(1 + 4 + 4 + 4 + 4 + utf8.size() + 4) + QByteArray(1, '\1') + le32(0) +
                                    le32(0) + le32(0) + le32(utf8.size()) + utf8 + le32(0);
        EXPECT_EQ(doc.SaveToBytes(), expected);
        TMemoryStream stream;
        // "abc" is written first so the document starts at a nonzero position; its bytes must be
        // the same there.
        stream.WriteBuffer("abc", 3);
        doc.SaveToStream(stream);
        EXPECT_EQ(stream.Bytes(), QByteArray("abc") + expected);
    }
}

TEST(RichDocumentTest, ADocumentWrittenWhileItsBufferGrowsKeepsEveryByte) {
    // The buffer grows while a document is written into it (between items,
    // inside a text, inside a table's cells): the bytes must be those the
    // format lays down field by field.
    auto le32 = [](qint64 AValue) {
        QByteArray out;
        for (int i = 0; i < 4; ++i)
            out.append(char((AValue >> (8 * i)) & 0xFF));
        return out;
    };
    auto string = [&](const QString& AText) { return le32(AText.toUtf8().size()) + AText.toUtf8(); };
    TRichDocument doc;
    // The header and an item count of 60; each item's bytes are appended in the loop below.
    QByteArray expected = QByteArray("ZRVD\x01\x00\x00\x00", 8) + le32(60);
    for (int i = 0; i < 60; ++i) {
        // Text lengths grow by 7 characters per item, from 0 to 413, so the buffer grows many
        // times while one document is written.
        QString text(i * 7, QChar(u'a' + i % 26));
        if (i % 5 == 0)
            text += QStringLiteral("\u0416\u00e9");
        // Every fourth item has a tag, every fifth text ends in two non-ASCII characters, the text
        // style cycles through 0 to 2, and even items start a paragraph.
        const QString tag = i % 4 == 0 ? QStringLiteral("tag%1").arg(i) : QString();
        doc.AddText(text, i % 3, i % 2 == 0 ? 0 : -1, tag);
        // The start byte is 1 for even items, added with paragraph style 0, and 0 for odd ones,
        // added with -1.
        const QByteArray payload = QByteArray(1, i % 2 == 0 ? '\1' : '\0') + le32(0) + string(tag) + le32(i % 3) +
                                   string(text) + le32(0);
        expected += QByteArray(1, '\0') + le32(payload.size()) + payload;
    }
    EXPECT_EQ(doc.SaveToBytes(), expected);

    // A table and a long text added afterwards are checked by round trip only, not byte by byte.
    TRichTable table(2, 2);
    table.Cell(1, 1).Document.AddText(QString(500, QChar(u'z')), 0, 0);
    doc.AddTable(table);
    doc.AddText(QString(300, QChar(u'y')), 0, 0);
    TRichDocument back;
    back.LoadFromBytes(doc.SaveToBytes());
    EXPECT_TRUE(back == doc);
}

// Coverage of the whole table at once answers as the single query does, also
// for spans that overlap or stick out before they are normalized.
TEST(RichDocumentTest, CoverageOfAllCellsMatchesSingleQueries) {
    // A fixed seed, so a failing round repeats the same tables.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const int rows = 1 + int(random() % 6), cols = 1 + int(random() % 6);
        TRichTable table(rows, cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (random() % 3 == 0) {
                    // Spans from -1 to 6 include zero, negative values and spans that reach past
                    // the table's edge.
                    table.Cell(r, c).RowSpan = int(random() % 8) - 1;
                    table.Cell(r, c).ColSpan = int(random() % 8) - 1;
                }
        for (int pass = 0; pass < 2; ++pass) {
            // The first pass checks raw spans and the second the spans after NormalizeSpans;
            // covered is row-major, so with 3 columns cell (1, 2) is at index 5.
            const std::vector<char> covered = table.CoveredCells();
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    ASSERT_EQ(covered[size_t(r) * cols + c] != 0, table.IsCovered(r, c))
                        << "round " << round << " pass " << pass << " cell " << r << "," << c;
            table.NormalizeSpans();
        }
    }
}

// Pictures drawn to be shown keep their pixels and no bytes: they show what
// was drawn, and a document that holds one is stored with the picture
// encoded, so that reading it back (stream or RTF) gives the same pixels.
TEST(RichDocumentTest, PicturesMadeToShowAreEncodedOnlyWhenStored) {
    QImage drawn(40, 24, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            drawn.setPixelColor(x, y, QColor(x * 6, y * 10, 200, (x * 7 + y * 3) % 256));
    // Three source formats, each of which must come back with the same pixels.
    for (const QImage& source : {drawn, drawn.convertToFormat(QImage::Format_RGB32),
                                 drawn.convertToFormat(QImage::Format_Indexed8)}) {
        SCOPED_TRACE(source.format());
        const TRichPicture picture = PictureToShow(source);
        // A picture made to show holds only its image: no encoded bytes, and the image equals the
        // source.
        EXPECT_TRUE(picture.Data.isEmpty());
        EXPECT_EQ(picture.Image(), source);
        EXPECT_EQ(picture.DisplaySize(), QSize(40, 24));

        TRichDocument document;
        document.AddPicture(picture, 0);
        TMemoryStream stream;
        // With no bytes to store, saving has to encode the picture, as PNG according to the checks
        // below.
        document.SaveToStream(stream);
        TRichDocument back;
        stream.SetPosition(0);
        back.LoadFromStream(stream);
        ASSERT_EQ(back.ItemCount(), 1);
        const TRichPicture& stored = back.Items[0].Picture;
        EXPECT_EQ(stored.Format, rpfPNG);
        EXPECT_EQ(TRichPicture::DetectFormat(stored.Data), rpfPNG);
        // Both sides are converted to ARGB32 so that only pixels are compared, not the formats of
        // the source and the decoded image.
        EXPECT_EQ(stored.Image().convertToFormat(QImage::Format_ARGB32),
                  source.convertToFormat(QImage::Format_ARGB32));
    }
}
