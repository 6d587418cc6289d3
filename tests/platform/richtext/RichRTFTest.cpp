/*
 * Tests reading and writing RTF. A few helpers load fixture files, flatten a document into text
 * runs with their fonts resolved from a given sheet, and find the first text item holding a
 * substring, so documents read into different sheets can be compared by look rather than by style
 * number. The tests round-trip a fixture document through WriteRTF and ReadRTF, read a
 * word-processor file, and check how ASCII stretches are read. They exercise the reader's options
 * and hooks, its refusal of non-RTF, its tolerance of damaged input and the writer's tolerance of
 * odd spans. Further tests check control-word equivalents and that old-style \pn numbering reads
 * into the same lists a list table gives. Each read gets a fresh MakeStyleMain sheet, because a
 * successful read adds the styles it meets to the sheet it is given.
 */
#include "support/ZelTest.h"

#include <QFile>

#include "platform/richtext/RichFixtures.h"
#include "platform/richtext/RVBinaryIO.h"
#include "platform/richtext/RichRTF.h"

using namespace zel;
using namespace zel::test;

namespace {

// Builds the path from ZEL_TEST_DATA_DIR plus "/richtext/". If the file cannot be opened, the
// failure is recorded with the file's name, but the function still returns what readAll gives an
// unopened file, an empty array.
QByteArray ReadTestFile(const QString& AName) {
    QFile file(QStringLiteral(ZEL_TEST_DATA_DIR "/richtext/") + AName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << AName.toStdString();
    return file.readAll();
}

// Text items with their style, paragraph by paragraph, for comparing documents
// whose sheets differ.
struct TRun {
    // The run's characters, never empty, since Runs skips empty text items.
    QString Text;
    // The font copied by value from the sheet, so runs from two sheets with different numbering
    // still compare equal.
    TFontInfo Font;
    // Compared only for hyperlink runs, the only ones whose tags RTF keeps.
    QString Tag;
};

// Visits each item ForEachItem walks and keeps only non-empty text items. It resolves each style
// number through the given sheet. Returning true from the callback keeps the walk going to the
// end.
std::vector<TRun> Runs(const TRichDocument& ADoc, const TRVStyle& AStyle) {
    std::vector<TRun> runs;
    ADoc.ForEachItem([&](const TRichDocument& D, int I) {
        const TRichItem& item = D.Items[size_t(I)];
        if (item.IsText() && !item.Text.isEmpty())
            runs.push_back({item.Text, AStyle.TextStyleOrDefault(item.StyleNo), item.Tag});
        return true;
    });
    return runs;
}

// Returns the first text item whose text contains AText, or nullptr when none does. Returning
// false stops the walk at that match. The pointer refers into the document's item storage, so it
// is only good while the document is left unchanged.
const TRichItem* FindText(const TRichDocument& ADoc, const QString& AText) {
    const TRichItem* found = nullptr;
    ADoc.ForEachItem([&](const TRichDocument& D, int I) {
        if (D.Items[size_t(I)].IsText() && D.Items[size_t(I)].Text.contains(AText)) {
            found = &D.Items[size_t(I)];
            return false;
        }
        return true;
    });
    return found;
}

}  // namespace

// Writes the fixture document with the test sheet, reads it back into a different sheet, and
// compares text, fonts, link tags, paragraph count, pictures, paragraph and list styles and the
// table by value.
TEST(RichRTFTest, WrittenRtfReadsBackWithTheSameTextStylesAndPictures) {
    const TRVStyle style = MakeTestStyle();
    TRichDocument doc = MakeEveryKindDocument();
    // Controls are written as text; leave them out of the comparison.
    doc.ForEachItem([](TRichDocument& D, int I) {
        if (D.Items[size_t(I)].Kind == rikControl) {
            // Only the first control found is deleted. The walk stops right after, since deleting
            // shifts the numbers of the items that follow.
            D.DeleteItems(I, 1);
            return false;
        }
        return true;
    });
    // Positions here count from the current end, so this deletion is done before the one below;
    // taking the last item afterwards still reaches the same item.
    doc.DeleteItems(doc.ItemCount() - 4, 1);
    // An item's own vertical shift becomes part of its style in RTF.
    doc.DeleteItems(doc.ItemCount() - 1, 1);
    // The third argument is an options aggregate with its first member set to true. Whatever it
    // selects, the output must open with the RTF header group.
    const QByteArray rtf = WriteRTF(doc, style, {true});
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));

    // Reading into the main sheet rather than the test sheet means style numbers differ, which is
    // why the checks below go through Runs and IsEqual.
    TRVStyle read = MakeStyleMain();
    TRichDocument back;
    ReadRTF(rtf, back, read);

    const std::vector<TRun> expected = Runs(doc, style);
    const std::vector<TRun> actual = Runs(back, read);
    // Stops here on a count mismatch so the loop below never indexes past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(actual[k].Text, expected[k].Text) << k;
        EXPECT_TRUE(actual[k].Font.IsEqual(expected[k].Font)) << k << " " << expected[k].Text.toStdString();
        // Only hyperlinks keep their tags in RTF.
        if (expected[k].Font.Jump) {
            EXPECT_EQ(actual[k].Tag, expected[k].Tag) << k;
        }
    }
    EXPECT_EQ(back.ParagraphCount(), doc.ParagraphCount());

    // Pictures keep their bytes (PNG, JPEG) or come back as PNG (GIF).
    std::vector<TRichPicture> pictures, readPictures;
    // Pictures are gathered in walk order from both documents, so the k-th written picture is
    // paired with the k-th read one.
    doc.ForEachItem([&](const TRichDocument& D, int I) {
        if (D.Items[size_t(I)].Kind == rikPicture)
            pictures.push_back(D.Items[size_t(I)].Picture);
        return true;
    });
    back.ForEachItem([&](const TRichDocument& D, int I) {
        if (D.Items[size_t(I)].Kind == rikPicture)
            readPictures.push_back(D.Items[size_t(I)].Picture);
        return true;
    });
    ASSERT_EQ(readPictures.size(), pictures.size());
    for (size_t k = 0; k < pictures.size(); ++k) {
        // A GIF is re-encoded on read, so its bytes cannot match; the pixel size is compared
        // instead.
        if (pictures[k].Format == rpfGIF) {
            EXPECT_EQ(readPictures[k].Format, rpfPNG);
            EXPECT_EQ(readPictures[k].Image().size(), pictures[k].Image().size());
        } else {
            EXPECT_EQ(readPictures[k].Data, pictures[k].Data) << k;
        }
        EXPECT_EQ(readPictures[k].DisplaySize(), pictures[k].DisplaySize()) << k;
    }

    // Paragraph styles, lists, the table and its merged and nested cells.
    const TRichItem* centred = FindText(back, QStringLiteral("Centred"));
    ASSERT_NE(centred, nullptr);
    // Entry 17 of the written sheet is compared by value with whatever number the reader gave the
    // centred paragraph.
    EXPECT_TRUE(read.ParaStyles[size_t(centred->ParaNo)].IsEqual(style.ParaStyles[17]));
    int markers = 0, tables = 0, breaks = 0, pages = 0;
    back.ForEachItem([&](const TRichDocument& D, int I) {
        const TRichItem& item = D.Items[size_t(I)];
        if (item.Kind == rikListMarker) {
            ++markers;
            // Markers are met in walk order, so the n-th marker read must match list style n-1 of
            // the written sheet; the lists are expected back in the order 0 then 1.
            EXPECT_TRUE(read.ListStyles[size_t(item.Marker->ListNo)].IsEqual(style.ListStyles[size_t(markers - 1)]));
        }
        // Each comparison adds 1 when true and 0 otherwise.
        tables += item.Kind == rikTable;
        breaks += item.Kind == rikBreak;
        pages += item.Kind == rikPageBreak;
        return true;
    });
    EXPECT_EQ(markers, 2);
    EXPECT_EQ(tables, 2);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(pages, 1);
    const TRichTable* table = nullptr;
    // Only top-level items are scanned here, so the table found is the last one in the outer
    // document, never the one nested in a cell.
    for (const TRichItem& item : back.Items)
        if (item.Kind == rikTable)
            table = item.Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->RowCount(), 2);
    EXPECT_EQ(table->ColCount(), 3);
    EXPECT_EQ(table->Cell(1, 1).ColSpan, 2);
    EXPECT_EQ(table->Cell(0, 2).Color, QColor(163, 254, 161));
    EXPECT_EQ(table->Cell(0, 2).VAlign, rvcvaMiddle);
    EXPECT_EQ(table->Cell(0, 0).BestWidth, 22);
    // The nested table is the first item of the lower-left cell's own document.
    EXPECT_EQ(table->Cell(1, 0).Document.Item(0).Kind, rikTable);
}

// Reads a fixture produced by a word processor and checks charset decoding, character and
// paragraph formatting, links, line breaks, old and new list markers, a table, picture choice and
// a page break.
TEST(RichRTFTest, WordProcessorFileReadsWithItsFormatting) {
    TRVStyle style = MakeStyleMain();
    TRichDocument doc;
    std::vector<QString> paragraphs;
    TRTFReadOptions options;
    // Collects each finished paragraph's text in order; the first entry is checked against the
    // title at the end.
    options.OnParagraphEnd = [&](const QString& AText) { paragraphs.push_back(AText); };
    ReadRTF(ReadTestFile(QStringLiteral("wordproc.rtf")), doc, style, options);

    // Cyrillic from the code page of the font, bold, 16 points, centred.
    const TRichItem* title = FindText(doc, QStringLiteral("Sample \u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(style.TextStyles[size_t(title->StyleNo)].Bold());
    EXPECT_EQ(style.TextStyles[size_t(title->StyleNo)].Size, 16);
    EXPECT_EQ(style.TextStyles[size_t(title->StyleNo)].FontName, QStringLiteral("Arial"));
    // 204 is the Windows Cyrillic charset, the one the title's font carries in the file.
    EXPECT_EQ(style.TextStyles[size_t(title->StyleNo)].Charset, 204);
    EXPECT_EQ(style.ParaStyles[size_t(title->ParaNo)].Alignment, rvaCenter);

    // Pairs a piece of text with a check on the font its item resolves to.
    struct Case {
        const char* Text;
        std::function<bool(const TFontInfo&)> Check;
    };
    const Case cases[] = {
        {"italic", [](const TFontInfo& F) { return F.Italic() && !F.Bold(); }},
        {"underlined", [](const TFontInfo& F) { return F.Underline(); }},
        {"struck", [](const TFontInfo& F) { return F.StrikeOut(); }},
        {"red", [](const TFontInfo& F) { return F.Color == QColor(255, 0, 0); }},
        {"marked", [](const TFontInfo& F) { return F.BackColor == QColor(255, 255, 0); }},
        {"mono", [](const TFontInfo& F) { return F.FontName == QStringLiteral("Courier New"); }},
        {"Plain", [](const TFontInfo& F) { return F.Size == 11 && F.Style == 0 && F.Color == QColor(0, 0, 0); }},
        {"green", [](const TFontInfo& F) { return F.Color == QColor(0, 128, 0); }},
        {"the site", [](const TFontInfo& F) { return F.Jump && F.Underline() && F.Color == QColor(0, 0, 255); }},
    };
    // The ASSERT ends the test at the first missing text, before its null item is dereferenced.
    for (const Case& c : cases) {
        const TRichItem* item = FindText(doc, QString::fromLatin1(c.Text));
        ASSERT_NE(item, nullptr) << c.Text;
        EXPECT_TRUE(c.Check(style.TextStyles[size_t(item->StyleNo)])) << c.Text;
    }
    // Sub- and superscript.
    const TRichItem* h2o = FindText(doc, QStringLiteral("O, x"));
    ASSERT_NE(h2o, nullptr);
    bool sub = false, super = false;
    doc.ForEachItem([&](const TRichDocument& D, int I) {
        const TRichItem& item = D.Items[size_t(I)];
        // Both a subscript and a superscript "2" are expected. The flags are OR'd, so the order in
        // which the two items are met does not matter.
        if (item.IsText() && item.Text == QStringLiteral("2")) {
            sub = sub || style.TextStyles[size_t(item.StyleNo)].VShift < 0;
            super = super || style.TextStyles[size_t(item.StyleNo)].VShift > 0;
        }
        return true;
    });
    EXPECT_TRUE(sub);
    EXPECT_TRUE(super);
    // Symbols, \u with its fallback skipped, tabs.
    EXPECT_NE(FindText(doc, QStringLiteral("\u2014 and ")), nullptr);
    EXPECT_NE(FindText(doc, QStringLiteral("\t\u201cq\u201d \u20ac end")), nullptr);
    // The link's target is its tag; the line break stays inside the paragraph.
    EXPECT_EQ(FindText(doc, QStringLiteral("the site"))->Tag, QStringLiteral("http://www.example.com/page"));
    const TRichItem* second = FindText(doc, QStringLiteral("second line"));
    ASSERT_NE(second, nullptr);
    // risNewLine marks a line break inside the paragraph rather than the start of a new one.
    EXPECT_EQ(second->Start, risNewLine);

    // Lists: bullets, then numbers from three; the marker text is not read as text.
    std::vector<TRichListMarker> markers;
    doc.ForEachItem([&](const TRichDocument& D, int I) {
        if (D.Items[size_t(I)].Kind == rikListMarker)
            markers.push_back(D.Items[size_t(I)].Marker);
        return true;
    });
    // Two bullet markers and one numbered marker, in document order.
    ASSERT_EQ(markers.size(), 3u);
    const TRVListInfo& bullets = style.ListStyles[size_t(markers[0].ListNo)];
    EXPECT_EQ(bullets.Levels[0].ListType, rvlstBullet);
    EXPECT_EQ(bullets.Levels[0].FormatString, QString(QChar(0x2022)));
    EXPECT_EQ(bullets.Levels[0].LeftIndent, 48);
    // The first bullet starts its list afresh; the second reuses the same list and continues it.
    EXPECT_TRUE(markers[0].Reset);
    EXPECT_EQ(markers[1].ListNo, markers[0].ListNo);
    EXPECT_FALSE(markers[1].Reset);
    const TRVListInfo& numbers = style.ListStyles[size_t(markers[2].ListNo)];
    EXPECT_EQ(numbers.Levels[0].ListType, rvlstDecimal);
    EXPECT_EQ(numbers.Levels[0].FormatString, QStringLiteral("%s."));
    EXPECT_EQ(markers[2].StartFrom, 3);
    // The marker's literal text in the file must not show up among the text items.
    EXPECT_EQ(FindText(doc, QStringLiteral("\u00b7")), nullptr);

    // The table: two rows, two columns, shading, borders, a centred cell.
    const TRichTable* table = nullptr;
    // The table is again looked for among top-level items only.
    for (const TRichItem& item : doc.Items)
        if (item.Kind == rikTable)
            table = item.Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->RowCount(), 2);
    EXPECT_EQ(table->ColCount(), 2);
    EXPECT_EQ(table->Cell(0, 0).Document.PlainText(), QStringLiteral("Name"));
    EXPECT_EQ(table->Cell(1, 1).Document.PlainText(), QStringLiteral("green"));
    EXPECT_EQ(table->Cell(0, 0).Color, QColor(192, 192, 192));
    EXPECT_EQ(table->Cell(0, 1).VAlign, rvcvaMiddle);
    EXPECT_EQ(table->Cell(0, 0).VisibleBorders, unsigned(rvsAllSides));
    EXPECT_EQ(table->CellBorderWidth, 1);
    // Cell widths are read in twips and divided by 15, the same factor the picture check uses (60
    // / 15 = 4). 2000 / 15 is 133 after integer division.
    EXPECT_EQ(table->Cell(0, 0).BestWidth, 2000 / 15);

    // One picture (the PNG, not the metafile fallback), 60 x 45 twips = 4 x 3 pixels.
    int pictures = 0;
    doc.ForEachItem([&](const TRichDocument& D, int I) {
        const TRichItem& item = D.Items[size_t(I)];
        if (item.Kind == rikPicture) {
            ++pictures;
            // The PNG is kept over the metafile offered as its alternative.
            EXPECT_EQ(item.Picture->Format, rpfPNG);
            EXPECT_EQ(item.Picture->Image().size(), QSize(4, 3));
            EXPECT_EQ(item.Picture->DisplaySize(), QSize(4, 3));
        }
        return true;
    });
    EXPECT_EQ(pictures, 1);
    // The page break and the text after it.
    bool page = false;
    // Only top-level items are scanned for the page break.
    for (const TRichItem& item : doc.Items)
        page = page || item.Kind == rikPageBreak;
    EXPECT_TRUE(page);
    EXPECT_NE(FindText(doc, QStringLiteral("Last page.")), nullptr);
    EXPECT_FALSE(paragraphs.empty());
    // The first paragraph reported is the title, so the hook is called in document order.
    EXPECT_EQ(paragraphs.front(), QStringLiteral("Sample \u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442"));
}

// Plain ASCII text is taken in stretches; what borders a stretch (code-page
// bytes raw or escaped, \u and its fallback, hidden text, braces, tabs, a
// stretch longer than one step) reads as it does character by character.
TEST(RichRTFTest, TextReadsAlikeWhateverBordersItsAsciiStretches) {
    const QString a = QStringLiteral("\u0430");  // 0xE0 in code page 1251
    const QString b = QStringLiteral("\u0431");  // 0xE1
    // 600 characters, enough to exceed a single stretch so that one stretch ends mid-run.
    const QByteArray many(600, 'x');
    struct TCase {
        QByteArray Body;
        QString Text;
    };
    const std::vector<TCase> cases = {
        {"abc\\'e0def", "abc" + a + "def"},
        {"ab\xe0" "cd", "ab" + a + "cd"},
        {"\xe0\xe1" "abc\\'e0", a + b + "abc" + a},
        {"x\\u8212?y", QStringLiteral("x\u2014y")},
        {"a\\uc2\\u8364??z", QStringLiteral("a\u20acz")},
        {"a{\\v hidden}b{\\b c}d", "abcd"},
        {"a\tb\\tab c", "a\tb\tc"},
        {many + "\\'e0" + many, QString::fromLatin1(many) + a + QString::fromLatin1(many)},
        {"one\ntwo\r\nthree", "onetwothree"},
    };
    for (const TCase& c : cases) {
        TRVStyle style = MakeStyleMain();
        TRichDocument doc;
        // Each body is wrapped in a header declaring code page 1251 and one font. A new sheet per
        // case keeps styles from earlier cases out.
        ReadRTF("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\pard " + c.Body + "\\par}", doc, style);
        // Only the first 40 bytes of the body go into the failure message, to keep the 600-byte
        // case readable.
        EXPECT_EQ(doc.PlainText(), c.Text) << c.Body.left(40).toStdString();
    }
}

TEST(RichRTFTest, OptionsAndHooks) {
    // One centred paragraph with a \line, then a paragraph holding a hex-encoded PNG scaled to 150
    // by 150 twips.
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\qc one\\line two\\par"
        "{\\pict\\pngblip\\picwgoal150\\pichgoal150 " +
        TRichPicture::FromImage(MakeTestImage(20, 20, Qt::red)).Data.toHex() + "}\\par}";
    TRVStyle style = MakeStyleMain();
    TRichDocument doc;
    TRTFReadOptions options;
    // Forces paragraph style 0 on every paragraph, so the \qc centring does not produce a style of
    // its own.
    options.ParaStyleNo = 0;
    // Turns \line into a paragraph break. That gives three paragraphs: "one", "two" and the
    // picture's.
    options.LineBreaksAsParagraphs = true;
    int seen = 0;
    // The hook may replace the picture in place; its int argument is not used here.
    options.OnPicture = [&](TRichPicture& APicture, int) {
        ++seen;
        // Import turns pictures into JPEG.
        APicture = TRichPicture::FromImage(APicture.Image(), rpfJPEG, 90);
    };
    // Starts at -1 so the later check proves the hook was called at least once.
    int progress = -1;
    options.OnProgress = [&](int APercent) { progress = APercent; };
    ReadRTF(rtf, doc, style, options);
    EXPECT_EQ(doc.ParagraphCount(), 3);
    // Paragraph style 0 even though the source centred this paragraph.
    EXPECT_EQ(doc.Item(0).ParaNo, 0);
    EXPECT_EQ(doc.ParagraphText(1), QStringLiteral("two"));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(doc.Item(doc.ItemCount() - 1).Picture->Format, rpfJPEG);
    EXPECT_GE(progress, 0);

    // A hook that drops a picture by clearing it.
    options.OnPicture = [](TRichPicture& APicture, int) { APicture.Data.clear(); };
    // The same document is read into again. Its old content does not survive a successful read, so
    // no picture item may remain.
    ReadRTF(rtf, doc, style, options);
    for (const TRichItem& item : doc.Items)
        EXPECT_NE(item.Kind, rikPicture);
}

// The bound on items counts every kind a source can repeat without end:
// runs of one paragraph, empty paragraphs, list paragraphs, border lines.
TEST(RichRTFTest, TheItemBoundStopsTheReadingAtTheItemPastIt) {
    struct TCase {
        const char* Name;
        QByteArray Body;
        int Items;  // items the body gives
    };
    const std::vector<TCase> cases = {
        {"runs of one paragraph", "{\\b a}{\\i b}{\\b c}{\\i d}\\par", 4},
        {"empty paragraphs", "\\par\\par\\par\\par", 4},
        {"border lines", "\\pard\\brdrb\\brdrs\\brdrw10\\par\\pard\\brdrb\\brdrs\\brdrw10\\par", 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + c.Body + "}";
        TRVStyle style = MakeStyleMain();
        TRichDocument doc;
        TRTFReadOptions options;
        int told = 0;
        // The hook throws, and the test expects that exception to leave ReadRTF.
        options.OnTooManyItems = [&] {
            ++told;
            throw EReadError(QStringLiteral("too many"));
        };
        options.MaxItems = c.Items;
        ReadRTF(rtf, doc, style, options);
        // At exactly the bound the hook is not called.
        EXPECT_EQ(told, 0);
        EXPECT_EQ(doc.ItemCount(), c.Items);
        options.MaxItems = c.Items - 1;
        EXPECT_THROW(ReadRTF(rtf, doc, style, options), EReadError);
        // Past the bound the hook is called once, and the read ends by its exception.
        EXPECT_EQ(told, 1);
    }
}

// Non-RTF input is refused and empty input fails. Truncated or malformed RTF must still read
// without failing, while excessive nesting is refused.
TEST(RichRTFTest, NonRtfIsRefusedAndDamagedRtfDoesNotCrash) {
    TRVStyle style = MakeStyleMain();
    TRichDocument doc;
    // ReadRTF throws on input without an RTF header, and TryReadRTF reports an empty input as
    // false.
    EXPECT_THROW(ReadRTF("plain text", doc, style), ERichTextError);
    EXPECT_FALSE(TryReadRTF(QByteArray(), doc, style));
    const QByteArray good = ReadTestFile(QStringLiteral("wordproc.rtf"));
    // Prefixes from 6 bytes up, in steps of 37, so files cut off in many places must each read
    // successfully.
    for (int n = 6; n < good.size(); n += 37) {
        TRichDocument part;
        EXPECT_TRUE(TryReadRTF(good.left(n), part, style)) << n;
    }
    const QByteArray nasty[] = {
        "{\\rtf1 }}}}}} text",
        "{\\rtf1 \\bin999999999 abc}",
        "{\\rtf1 \\u-99999999999999 \\'zz \\'4",
        "{\\rtf1 \\intbl a\\cell\\row\\nestrow\\nestcell\\itap99 b\\nestcell\\nestrow}",
        "{\\rtf1 {\\*\\nesttableprops\\trowd\\cellx-5\\cellx-9\\nestrow}\\cell\\row}",
        "{\\rtf1 \\trowd\\clvmrg\\cellx100\\clvmrg\\cellx50\\intbl x\\cell y\\cell\\row}",
        "{\\rtf1 {\\pict\\pngblip 0g1h2}{\\field{\\*\\fldinst HYPERLINK}{\\fldrslt x}}}",
        "{\\rtf1 \\ls5\\ilvl200 item\\par{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'05;}}}}}",
    };
    for (const QByteArray& input : nasty) {
        TRichDocument part;
        EXPECT_TRUE(TryReadRTF(input, part, style)) << input.constData();
    }
    // "{\rtf1 " followed by 5000 open braces, none closed; the read must return false.
    QByteArray deep = "{\\rtf1 ";
    deep += QByteArray(5000, '{');
    EXPECT_FALSE(TryReadRTF(deep, doc, style));
}

// Spans set by hand need not be normalized; the writer still finishes and
// gives every cell its own column.
TEST(RichRTFTest, WriterTakesUnnormalizedSpans) {
    TRVStyle style = MakeStyleMain();
    TRichTable table(2, 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            table.Cell(r, c).Document.AddText(QStringLiteral("cell%1%2").arg(r).arg(c), 0, 0);
    table.Cell(0, 0).ColSpan = 0;
    table.Cell(1, 1).ColSpan = -3;
    TRichDocument doc;
    doc.AddTable(table, 0);
    const QByteArray rtf = WriteRTF(doc, style);
    EXPECT_EQ(rtf.count("\\cellx"), 6);
    TRichDocument back;
    TRVStyle backStyle = MakeStyleMain();
    ReadRTF(rtf, back, backStyle);
    for (const char* text : {"cell00", "cell01", "cell02", "cell10", "cell11", "cell12"})
        EXPECT_NE(FindText(back, QString::fromLatin1(text)), nullptr) << text;
}

// Control words that stand for a character, and spellings that act alike:
// each reads as its counterpart does.
TEST(RichRTFTest, ControlWordsOfTheTable) {
    // Wraps a body with one font and a colour table. The table's leading empty entry is the
    // default colour, so \cf1 or \cb1 names red.
    const auto read = [](const QByteArray& ABody, TRVStyle& AStyle) {
        TRichDocument doc;
        ReadRTF("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}" + ABody + "}", doc,
                AStyle);
        return doc;
    };
    const struct {
        const char* Word;
        char16_t Char;
    } symbols[] = {{"emdash", 0x2014}, {"endash", 0x2013}, {"bullet", 0x2022}, {"lquote", 0x2018},
                   {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
                   {"enspace", 0x2002}, {"qmspace", 0x2005}, {"tab", u'\t'}};
    for (const auto& s : symbols) {
        TRVStyle style = MakeStyleMain();
        // The space after the control word only ends the word and is not text, so "a\emdash b"
        // reads as "a", the dash, then "b".
        const TRichDocument doc = read(QByteArray("a\\") + s.Word + " b\\par", style);
        EXPECT_EQ(doc.PlainText(), QStringLiteral("a") + QChar(s.Char) + QStringLiteral("b")) << s.Word;
    }

    const struct {
        const char* Spelling;
        const char* Counterpart;
    } alike[] = {{"\\uldb", "\\ul"},        {"\\ulwave", "\\ul"},     {"\\striked1", "\\strike"},
                 {"\\highlight1", "\\cb1"}, {"\\chcbpat1", "\\cb1"},  {"\\qd", "\\qj"},
                 {"\\rin300", "\\ri300"},   {"\\lin300", "\\li300"},  {"\\brdrdb\\brdrb", "\\brdrs\\brdrb"},
                 {"{\\*\\footnote hidden}\\plain", "\\plain"}, {"{\\*\\unknownword hidden}\\plain", "\\plain"}};
    for (const auto& a : alike) {
        TRVStyle style = MakeStyleMain();
        const TRichDocument spelled = read(QByteArray("\\pard") + a.Spelling + " text\\par", style);
        const TRichDocument counterpart = read(QByteArray("\\pard") + a.Counterpart + " text\\par", style);
        // Both spellings are read into the same sheet. Equal formatting then yields equal style
        // numbers, so whole documents can be compared with ==.
        EXPECT_EQ(spelled, counterpart) << a.Spelling;
        EXPECT_EQ(spelled.PlainText(), QStringLiteral("text")) << a.Spelling;
    }
}

// Reading asks its poll within the first steps and every few milliseconds
// after, whether or not a whole per cent was read; a poll that raises stops
// the read and leaves the target document as it was. Runs of distinct
// formats each get one style, found again when they repeat.
TEST(RichRTFTest, APollThatRaisesStopsTheReadAndDistinctRunsGetAStyleEach) {
    // Builds 200 colour table entries after the default one, then two rounds of 200 one-letter
    // runs using \cf1 through \cf200.
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;";
    for (int c = 0; c < 200; ++c)
        rtf += "\\red" + QByteArray::number(c) + "\\green0\\blue0;";
    rtf += "}\\pard ";
    for (int round = 0; round < 2; ++round)
        for (int c = 1; c <= 200; ++c)
            rtf += "{\\cf" + QByteArray::number(c) + " r}";
    rtf += "\\par}";

    TRVStyle style = MakeStyleMain();
    TRichDocument doc;
    // Content placed beforehand, to show that a read stopped by its poll leaves the document as it
    // was.
    doc.AddTextNL(QStringLiteral("kept"), 0, 0);
    struct EStop {};
    TRTFReadOptions options;
    int polls = 0;
    // Throws on the first poll, so the count of 1 shows the reader polls early and stops at once.
    options.OnPoll = [&] {
        ++polls;
        throw EStop();
    };
    EXPECT_THROW(ReadRTF(rtf, doc, style, options), EStop);
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(doc.PlainText(), QStringLiteral("kept"));

    // A poll that only counts lets the read finish.
    options.OnPoll = [&] { ++polls; };
    ReadRTF(rtf, doc, style, options);
    // One new style per colour; the second round finds the styles the first one added.
    EXPECT_EQ(style.TextStyleCount(), kStandardStyleCount + 200);
    // 400 runs, each of another colour than the one before: 400 items.
    EXPECT_EQ(doc.ItemCount(), 400);
    // Items 0 and 200 both use \cf1 and so share a style.
    EXPECT_EQ(doc.Item(0).StyleNo, doc.Item(200).StyleNo);
    EXPECT_NE(doc.Item(0).StyleNo, doc.Item(1).StyleNo);
}

namespace {

// The paragraphs of a read document as a reader compares them: the text,
// the paragraph's look and, for an item, the level its marker shows with
// the numbering it takes.
QStringList ListParagraphs(const TRichDocument& ADoc, const TRVStyle& AStyle) {
    QStringList lines;
    QString line;
    // Pushes the line being built, unless it is still null. Clearing makes it null again, so the
    // call before the first paragraph adds nothing.
    auto flush = [&] {
        if (!line.isNull())
            lines << line;
        line.clear();
    };
    for (const TRichItem& item : ADoc.Items) {
        // A paragraph's line opens with its left indent, first-line indent and alignment as
        // numbers.
        if (item.StartsParagraph()) {
            flush();
            const TParaInfo& p = AStyle.ParaStyleOrDefault(item.ParaNo);
            line = QStringLiteral("para %1 %2 %3|").arg(p.LeftIndent).arg(p.FirstIndent).arg(int(p.Alignment));
        }
        if (item.Kind == rikListMarker) {
            const auto& levels = AStyle.ListStyles[size_t(item.Marker->ListNo)].Levels;
            // The marker's level indexes into the levels of its list style.
            const TRVListLevel& l = levels[size_t(item.Marker->Level)];
            line += QStringLiteral("marker %1 '%2' %3/%4 from %5 reset %6 level %7|")
                        .arg(int(l.ListType))
                        .arg(l.FormatString)
                        .arg(l.LeftIndent)
                        .arg(l.MarkerIndent)
                        .arg(item.Marker->StartFrom)
                        .arg(item.Marker->Reset)
                        .arg(item.Marker->Level);
        } else if (item.IsText()) {
            line += item.Text;
        }
    }
    flush();
    return lines;
}

// A paragraph of an old-style list: the marker text the writer adds before
// it, the number group and the text.
QByteArray PnItem(const QByteArray& AMarkerText, const QByteArray& APn, const QByteArray& AText) {
    // An empty APn leaves out the \pn group, so the paragraph continues with the numbering
    // properties already in force.
    return "{\\pntext\\f0 " + AMarkerText + "\\tab}" + (APn.isEmpty() ? QByteArray() : "{\\*\\pn" + APn + "}") +
           AText + "\\par\n";
}

QByteArray RtfOf(const QByteArray& ABody, const QByteArray& ALists = {}) {
    // Font 0 is Arial and font 1 a Symbol font with charset 2. The list tables go between the
    // header and the body.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}" + ALists + "\n" + ABody + "}";
}

// A single list with id 5 and AOverrides overrides \ls1, \ls2 and so on, all referring to it, so
// separate overrides can number separately.
QByteArray ListTable(const QByteArray& ALevels, int AOverrides = 1) {
    QByteArray overrides;
    for (int k = 1; k <= AOverrides; ++k)
        overrides += "{\\listoverride\\listid5\\listoverridecount0\\ls" + QByteArray::number(k) + "}";
    return "{\\*\\listtable{\\list\\listtemplateid7" + ALevels + "\\listid5}}{\\*\\listoverridetable" + overrides + "}";
}

// One list level with number format ANfc, the start number, the level text, and the first-line and
// left indents. The defaults are 720 left, -360 first line and a start of 1.
QByteArray TableLevel(int ANfc, const QByteArray& AText, int ALeft = 720, int AFirst = -360, int AStart = 1) {
    return "{\\listlevel\\levelnfc" + QByteArray::number(ANfc) + "\\levelstartat" + QByteArray::number(AStart) +
           "{\\leveltext" + AText + ";}{\\levelnumbers;}\\fi" + QByteArray::number(AFirst) + "\\li" +
           QByteArray::number(ALeft) + "}";
}

// One list written two ways: with old-style \pn groups and with a list table. Both must read
// alike.
struct TPnCase {
    const char* Name;
    QByteArray OldStyle;
    QByteArray ListTable;
};

// The cases cover bullets, each number kind, a start other than one, a lone number indent, two
// lists split by a plain paragraph, and two levels.
const TPnCase kPnCases[] = {
    // As a simple word processor writes bullets: the number group on the
    // first item only, the rest going on with the paragraph's properties.
    {"Bullets",
     RtfOf("\\pard" + PnItem("\\f1\\'B7", "\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}", "\\fi-360\\li720 one") +
           PnItem("\\f1\\'B7", "", "two") + "\\pard after\\par"),
     RtfOf("\\pard\\ls1\\fi-360\\li720 one\\par two\\par\\pard after\\par", ListTable(TableLevel(23, "\\'01\\u8226 ?")))},
    {"Decimal",
     RtfOf("\\pard" + PnItem("1.", "\\pnlvlbody\\pnindent360\\pnstart1\\pndec{\\pntxta .}", "\\fi-360\\li720 one") +
           PnItem("2.", "\\pnlvlbody\\pnindent360\\pnstart1\\pndec{\\pntxta .}", "two") + "\\pard after\\par"),
     RtfOf("\\pard\\ls1\\fi-360\\li720 one\\par two\\par\\pard after\\par", ListTable(TableLevel(0, "\\'02\\'00.")))},
    {"LowerAlphaInBrackets",
     RtfOf("\\pard" + PnItem("(a)", "\\pnlvlbody\\pnlcltr{\\pntxtb (}{\\pntxta )}", "\\fi-360\\li720 one") +
           PnItem("(b)", "", "two")),
     RtfOf("\\pard\\ls1\\fi-360\\li720 one\\par two\\par", ListTable(TableLevel(4, "\\'03(\\'00)")))},
    {"UpperAlpha",
     RtfOf("\\pard" + PnItem("A.", "\\pnlvlbody\\pnucltr{\\pntxta .}", "\\fi-360\\li720 one") + PnItem("B.", "", "two")),
     RtfOf("\\pard\\ls1\\fi-360\\li720 one\\par two\\par", ListTable(TableLevel(3, "\\'02\\'00.")))},
    {"LowerRoman",
     RtfOf("\\pard" + PnItem("i.", "\\pnlvlbody\\pnlcrm{\\pntxta .}", "\\fi-360\\li720 one") + PnItem("ii.", "", "two")),
     RtfOf("\\pard\\ls1\\fi-360\\li720 one\\par two\\par", ListTable(TableLevel(2, "\\'02\\'00.")))},
    {"UpperRomanFromThree",
     RtfOf("\\pard" + PnItem("III.", "\\pnlvlbody\\pnucrm\\pnstart3{\\pntxta .}", "\\fi-360\\li720 one") +
           PnItem("IV.", "", "two")),
     RtfOf("\\pard\\ls1\\fi-360\\li720 one\\par two\\par", ListTable(TableLevel(1, "\\'02\\'00.", 720, -360, 3)))},
    // Only the number's indent given: the text stands there, the marker at
    // the margin.
    {"IndentOfTheNumberAlone",
     RtfOf("\\pard" + PnItem("1.", "\\pnlvlbody\\pndec\\pnindent360{\\pntxta .}", "one")),
     RtfOf("\\pard\\ls1 one\\par", ListTable(TableLevel(0, "\\'02\\'00.", 360, -360)))},
    // A plain paragraph ends a list: the next one counts from its start.
    {"TwoListsApart",
     RtfOf("\\pard" + PnItem("1.", "\\pnlvlbody\\pndec{\\pntxta .}", "\\fi-360\\li720 one") + "\\pard between\\par" +
           PnItem("1.", "\\pnlvlbody\\pndec{\\pntxta .}", "\\fi-360\\li720 again")),
     RtfOf("\\pard\\ls1\\fi-360\\li720 one\\par\\pard between\\par\\pard\\ls2\\fi-360\\li720 again\\par",
           ListTable(TableLevel(0, "\\'02\\'00."), 2))},
    {"TwoLevels",
     RtfOf("\\pard" + PnItem("1.", "\\pnlvl1\\pndec{\\pntxta .}", "\\fi-360\\li720 top") +
           PnItem("a)", "\\pnlvl2\\pnlcltr{\\pntxta )}", "\\fi-360\\li1440 sub") +
           PnItem("2.", "\\pnlvl1\\pndec{\\pntxta .}", "\\fi-360\\li720 next")),
     RtfOf("\\pard\\ls1\\ilvl0\\fi-360\\li720 top\\par\\ls1\\ilvl1\\fi-360\\li1440 sub\\par\\ls1\\ilvl0\\fi-360\\li720 next\\par",
           ListTable(TableLevel(0, "\\'02\\'00.") + TableLevel(4, "\\'02\\'01)", 1440)))},
};

}  // namespace

// Old-style numbers (\pn) read into the lists a list table gives for the
// same kind, texts and indents, their literal marker text left out.
TEST(RichRTFTest, OldStyleNumbersReadAsTheListTableGivesThem) {
    for (const TPnCase& c : kPnCases) {
        SCOPED_TRACE(c.Name);
        TRVStyle oldStyle = MakeStyleMain();
        TRichDocument oldDoc;
        ReadRTF(c.OldStyle, oldDoc, oldStyle);
        TRVStyle tableStyle = MakeStyleMain();
        TRichDocument tableDoc;
        ReadRTF(c.ListTable, tableDoc, tableStyle);
        // The list-table reading is taken as the reference for the \pn reading.
        const QStringList expected = ListParagraphs(tableDoc, tableStyle);
        // Guards against both readings lacking markers, which would make the comparison pass
        // vacuously.
        ASSERT_TRUE(expected.join(QString()).contains(QStringLiteral("marker")));
        EXPECT_EQ(ListParagraphs(oldDoc, oldStyle), expected);
    }
}

// A list without markers keeps none through the RTF we write.
TEST(RichRTFTest, ListWithoutMarkersKeepsNoneThroughWrittenRtf) {
    TRVStyle style = MakeStyleMain();
    TRichDocument doc;
    // A list level whose format code is 255 and whose level text is empty, so its markers show
    // nothing.
    ReadRTF(RtfOf("\\pard\\ls1\\fi-360\\li720 one\\par two\\par", ListTable(TableLevel(255, "\\'00"))), doc, style);
    TRVStyle back = MakeStyleMain();
    TRichDocument read;
    // The read document is written and read again into a fresh sheet.
    ReadRTF(WriteRTF(doc, style), read, back);
    const QStringList lines = ListParagraphs(read, back);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines, ListParagraphs(doc, style));
    // List type 0 with an empty format string must survive the round trip.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("marker 0 ''"))) << lines[0].toStdString();
}
