/*
 * Tests for the rich-text routines: colour schemes and recolouring, text styles for the yellow
 * note, choice and question tables, cell blocks read from and written to streams, turning web
 * addresses into links, and blocks for print previews. The helpers in the unnamed namespace build
 * the inputs (stored documents, plain text documents, PNG bytes) and read results back as text
 * with its colour. Most tests start from a fresh style made by MakeStyleMain.
 * MainFormPixelsPerInch and the program kind are globals, so the tests that change them set them
 * back before they end.
 */
#include "support/ZelTest.h"

#include "LocalizationTestStore.h"
#include "model/ExamEncryption.h"
#include "model/ZELStream.h"
#include "services/base/ProgramGlobals.h"
#include "services/ZELRoutineCore.h"

#include <QBuffer>
#include <QImage>

using namespace zel;

namespace {

using zel::test::L;

// Saves the document and rewinds the stream to position 0, so a reader given it starts at the
// first byte without seeking itself.
TMemoryStream Stored(const TRichDocument& ADocument) {
    TMemoryStream s;
    ADocument.SaveToStream(s);
    s.SetPosition(0);
    return s;
}

// Each text is added with 0 as the third argument; the linking test shows an item added that way
// starting a new paragraph, so each entry becomes its own paragraph in AStyle.
TRichDocument TextDocument(std::initializer_list<const char*> AParagraphs, int AStyle = 0) {
    TRichDocument d;
    for (const char* p : AParagraphs)
        d.AddText(L(p), AStyle, 0);
    return d;
}

// Encodes a 4 by 3 red image as PNG through a QBuffer writing into the byte array, giving a
// picture item real PNG data to carry through a copy.
QByteArray PngBytes() {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every text item with its colour, in reading order.
std::vector<std::pair<QString, QColor>> TextColours(const TRichDocument& ADocument, const TRVStyle& AStyle) {
    std::vector<std::pair<QString, QColor>> result;
    // The callback returns true to keep the walk going; the walk reaches text inside table cells
    // too, which the recolouring test needs to see the nested "deep" item.
    ADocument.ForEachItem([&](const TRichDocument& d, int i) {
        if (d.Item(i).IsText())
            result.emplace_back(d.Item(i).Text, AStyle.TextStyleOrDefault(d.Item(i).StyleNo).Color);
        return true;
    });
    return result;
}

}  // namespace

// Scheme 0 is black on white, 1 white on black and 2 the custom pair; ApplyColorScheme returns the
// background and colours styles 0 to 3 and the added ones, while style 5 keeps its colour.
TEST(RichRoutines, ColorSchemesColourStylesZeroToThreeAndCustomOnes) {
    TRVStyle style = MakeStyleMain();
    // Pads to 20 text styles so indexes 17 to 19 exist as styles beyond the standard ones.
    while (style.TextStyleCount() < 20)
        style.AddTextStyle(TFontInfo());
    // Taken before any scheme, so each case can check that style 5 is never recoloured.
    const QColor before5 = style.TextStyles[5].Color;
    const TCustomColorScheme custom{QColor(10, 20, 30), QColor(200, 210, 220)};
    const struct {
        int Scheme;
        QColor Text;
        QColor Background;
    } cases[] = {{0, Qt::black, Qt::white}, {1, Qt::white, Qt::black}, {2, custom.TextColor, custom.BackgroundColor}};
    for (const auto& c : cases) {
        EXPECT_EQ(ApplyColorScheme(style, c.Scheme, custom), c.Background) << c.Scheme;
        for (int i : {0, 1, 2, 3, 17, 18, 19})
            EXPECT_EQ(style.TextStyles[static_cast<size_t>(i)].Color, c.Text) << c.Scheme << " style " << i;
        EXPECT_EQ(style.TextStyles[5].Color, before5);
    }
    // A file's own lists go with its text styles, the standard three stay.
    style.AddListStyle(TRVListInfo());
    // Trimming leaves 17 text and 17 paragraph styles, and the extra list style is dropped back to
    // the list styles of a fresh main style.
    TrimRVStyles(style);
    EXPECT_EQ(style.TextStyleCount(), 17);
    EXPECT_EQ(style.ParaStyleCount(), 17);
    EXPECT_EQ(style.ListStyles, MakeStyleMain().ListStyles);
}

// Text on the note's yellow keeps its style while its colour reads there;
// a scheme colour too light for the yellow gives the same style in black,
// found again rather than added twice.
TEST(RichRoutines, NoteTextTakesBlackWhereTheSchemeColourWouldVanishOnTheYellow) {
    // Dark text keeps its style on the note; white, light yellow and grey would not stand apart
    // from the note colour, so those cases expect a black copy.
    const struct {
        QColor Text;
        bool KeepsStyle;
    } cases[] = {{Qt::black, true},
                 {QColor(0x6A, 0x1B, 0x1B), true},
                 {Qt::white, false},
                 {QColor(0xFF, 0xFF, 0x7F), false},
                 {QColor(0xA0, 0xA0, 0xA0), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.name().toStdString());
        TRVStyle style = MakeStyleMain();
        // Scheme 2 takes c.Text as its text colour, so the colour under test lands on the standard
        // styles before the note style is chosen.
        ApplyColorScheme(style, 2, TCustomColorScheme{c.Text, Qt::black});
        const int count = style.TextStyleCount();
        // Asks which style text of style 1 should use on the note; the answer must stand apart
        // from InfoTableColor in every case.
        const int note = InfoTableTextStyle(style, 1);
        EXPECT_TRUE(ColorsStandApart(style.TextStyles[size_t(note)].Color, InfoTableColor()));
        if (c.KeepsStyle) {
            EXPECT_EQ(note, 1);
            EXPECT_EQ(style.TextStyleCount(), count);
            continue;
        }
        // A black copy is added after the standard styles, keeping font name, style bits and size
        // of style 1.
        EXPECT_GE(note, kStandardStyleCount);
        TFontInfo expected = style.TextStyles[1];
        expected.Color = Qt::black;
        EXPECT_EQ(style.TextStyles[size_t(note)].FontName, expected.FontName);
        EXPECT_EQ(style.TextStyles[size_t(note)].Style, expected.Style);
        EXPECT_EQ(style.TextStyles[size_t(note)].Size, expected.Size);
        // A second call finds the black copy again, so the style count grows by exactly one.
        EXPECT_EQ(InfoTableTextStyle(style, 1), note);
        EXPECT_EQ(style.TextStyleCount(), count + 1);
    }
}

TEST(RichRoutines, RecolouringKeepsBlueTextAndHyperlinksAndReachesNestedCells) {
    TRVStyle style = MakeStyleMain();
    TFontInfo blue;
    blue.Color = QColor(0, 0, 255);
    const int blueStyle = style.AddTextStyle(blue);
    // HyperlinkTextStyle gives a link style based on style 0; it is then turned purple so the test
    // shows recolouring leaves links alone whatever their colour.
    const int linkStyle = HyperlinkTextStyle(style, 0);
    style.TextStyles[static_cast<size_t>(linkStyle)].Color = QColor(128, 0, 128);  // a visited-looking link

    TRichDocument document;
    document.AddText(L("plain"), 0, 0);
    document.AddText(L("blue"), blueStyle);
    document.AddText(L("link"), linkStyle);
    TRichTable inner(1, 1);
    inner.Cell(0, 0).Document = TextDocument({"deep"});
    TRichTable outer(1, 1);
    outer.Cell(0, 0).Document.AddTable(inner, 0);
    document.AddTable(outer, 0);
    // Counted before recolouring so the test can check that the plain and nested items share a
    // single new style.
    const int stylesBefore = style.TextStyleCount();

    const QColor green(0, 128, 0);
    RecolorRichText(document, style, green);
    const auto colours = TextColours(document, style);
    ASSERT_EQ(colours.size(), 4u);
    EXPECT_EQ(colours[0].second, green);
    EXPECT_EQ(colours[1].second, QColor(0, 0, 255));
    EXPECT_EQ(colours[2].second, QColor(128, 0, 128));
    EXPECT_EQ(colours[3], std::make_pair(L("deep"), green));
    // One new style serves every recoloured item, and recolouring again adds none.
    EXPECT_EQ(style.TextStyleCount(), stylesBefore + 1);
    // A second pass with the same colour reuses the style made by the first.
    RecolorRichText(document, style, green);
    EXPECT_EQ(style.TextStyleCount(), stylesBefore + 1);
    EXPECT_FALSE(style.TextStyles.back().Standard);
}

TEST(RichRoutines, RecolorCellDataKeepsPictures) {
    TRVStyle style = MakeStyleMain();
    TRichTableCell source;
    source.Document.AddText(L("choice"), 0, 0);
    source.Document.AddPicture(TRichPicture::FromData(PngBytes()), 0);
    TRichTableCell target;
    // The target gets a recoloured copy of the source cell; the picture is carried over as PNG,
    // and the source text stays black, so the source is left unchanged.
    RecolorCellData(source, target, style, QColor(255, 0, 0));
    ASSERT_EQ(target.Document.ItemCount(), 2);
    EXPECT_EQ(target.Document.Item(1).Kind, rikPicture);
    EXPECT_EQ(target.Document.Item(1).Picture->Format, rpfPNG);
    EXPECT_EQ(style.TextStyleOrDefault(target.Document.Item(0).StyleNo).Color, QColor(255, 0, 0));
    EXPECT_EQ(style.TextStyleOrDefault(source.Document.Item(0).StyleNo).Color, QColor(0, 0, 0));
}

TEST(RichRoutines, ChoiceTables) {
    TRVStyle style = MakeStyleMain();
    TMemoryStream empty;
    for (int ppi : {96, 120}) {
        // Checks both 96 and 120 pixels per inch, where the first two cells are 22 and 26 pixels
        // wide.
        MainFormPixelsPerInch = ppi;
        // An empty stream gives three empty columns, 4 pixels of horizontal border spacing, no
        // padding and no table colour.
        const TRichTable table = MakeChoiceTable(style, empty, false);
        ASSERT_EQ(table.ColCount(), 3);
        EXPECT_EQ(table.Cell(0, 0).BestWidth, ppi == 120 ? 26 : 22);
        EXPECT_EQ(table.Cell(0, 1).BestWidth, ppi == 120 ? 26 : 22);
        EXPECT_EQ(table.BorderHSpacing, 4);
        EXPECT_EQ(table.CellPadding, 0);
        EXPECT_FALSE(table.Color.isValid());
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(table.Cell(0, c).Document.IsEmpty());
    }
    // Sets the global back to 96 so the rest of this test and later tests see the usual value.
    MainFormPixelsPerInch = 96;

    TMemoryStream rvf = Stored(TextDocument({"Answer A"}));
    // Leaves the stream at its end so the call must read from the start itself.
    rvf.SetPosition(rvf.Size());  // read from the start whatever the position
    // With content and the third argument true, the table has one column, border spacing 5, and
    // the text in the given green.
    const TRichTable single = MakeChoiceTable(style, rvf, true, QColor(0, 128, 0));
    ASSERT_EQ(single.ColCount(), 1);
    EXPECT_EQ(single.BorderHSpacing, 5);
    const auto colours = TextColours(single.Cell(0, 0).Document, style);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0], std::make_pair(L("Answer A"), QColor(0, 128, 0)));

    // The player ignores the colour.
    SetProgramKind(TProgramKind::pkPlayer);
    const TRichTable player = MakeChoiceTable(style, rvf, true, QColor(0, 128, 0));
    // Sets the global program kind back to designer before the check, so a failed expectation
    // cannot leave the player kind behind.
    SetProgramKind(TProgramKind::pkDesigner);
    EXPECT_EQ(TextColours(player.Cell(0, 0).Document, style)[0].second, QColor(0, 0, 0));
}

TEST(RichRoutines, CellsFromAndToBlocks) {
    const TRichDocument document = TextDocument({"cell text"});
    TRichTableCell cell;
    cell.Document = document;
    TMemoryStream scrambled;
    // Round trip through the scrambled form must give back an equal document.
    SaveCellToScrambledBlob(scrambled, cell);
    scrambled.SetPosition(0);
    TRichTableCell back;
    LoadCellFromScrambledBlob(scrambled, back);
    EXPECT_EQ(back.Document, document);

    TMemoryStream content = Stored(document);
    TMemoryStream plain;
    // Wraps the stored document as a plain block, which LoadCellFromBlob must read back unchanged.
    WriteStreamBlob(content, plain);
    plain.SetPosition(0);
    TRichTableCell fromPlain;
    LoadCellFromBlob(plain, fromPlain);
    EXPECT_EQ(fromPlain.Document, document);

    // Empty and damaged blocks give one empty paragraph.
    TMemoryStream emptyBlob;
    // Writes two blocks in a row: a zero, then bytes that are no document; the loop below reads
    // them in turn.
    WriteStreamInteger(0, emptyBlob);
    TMemoryStream damagedContent(QByteArray("not a document"));
    WriteStreamBlob(damagedContent, emptyBlob);
    emptyBlob.SetPosition(0);
    for (int i = 0; i < 2; ++i) {
        TRichTableCell c;
        // Each read gives a cell with one empty text item rather than failing.
        LoadCellFromBlob(emptyBlob, c);
        ASSERT_EQ(c.Document.ItemCount(), 1) << i;
        EXPECT_TRUE(c.Document.Item(0).IsText());
        EXPECT_TRUE(c.Document.Item(0).Text.isEmpty());
    }
}

TEST(RichRoutines, TableStyles) {
    TRichTable info(1, 2);
    // Only the first cell turns the note yellow (255, 249, 185); the second keeps no colour.
    SetInfoTableStyle(info);
    EXPECT_EQ(info.Cell(0, 0).Color, QColor(255, 249, 185));
    EXPECT_FALSE(info.Cell(0, 1).Color.isValid());
    EXPECT_EQ(info.CellPadding, 4);
    EXPECT_EQ(info.CellHSpacing, 0);
    TRichTable question(2, 2);
    // Question tables get 4 pixels of vertical cell spacing, a 2-pixel table border, 1-pixel cell
    // borders and no sizing, selection or grid lines.
    SetQuestionTableBorders(question);
    EXPECT_EQ(question.CellVSpacing, 4);
    EXPECT_EQ(question.CellHSpacing, 0);
    EXPECT_EQ(question.BorderWidth, 2);
    EXPECT_EQ(question.CellBorderWidth, 1);
    EXPECT_TRUE(question.Options & rvtoNoSizing);
    EXPECT_TRUE(question.Options & rvtoNoSelection);
    EXPECT_TRUE(question.Options & rvtoHideGridLines);
    // Cell borders are switched off to 0 and on again to all sides.
    SetCellBorders(question.Cell(1, 1), false);
    EXPECT_EQ(question.Cell(1, 1).VisibleBorders, 0u);
    SetCellBorders(question.Cell(1, 1), true);
    EXPECT_EQ(question.Cell(1, 1).VisibleBorders, unsigned(rvsAllSides));
}

TEST(RichRoutines, WebAddressesBecomeLinks) {
    TRVStyle style = MakeStyleMain();
    TRichDocument document;
    document.AddText(L("See http://example.com/a?b=1 and ftp://files.example.org/x now"), 0, 0);
    document.AddText(L("no address here"), 0, 0);
    TRichTable table(1, 1);
    table.Cell(0, 0).Document = TextDocument({"https://www.example.net"});
    document.AddTable(table, 0);
    // The first item splits into five: text, link, text, link, text; with the plain item and the
    // table that makes seven.
    LinkUrlsInDocument(document, style, false);

    // Every address of the item became a link; the rest kept its style.
    ASSERT_EQ(document.ItemCount(), 7);
    const QStringList texts{L("See "), L("http://example.com/a?b=1"), L(" and "), L("ftp://files.example.org/x"),
                            L(" now"), L("no address here")};
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(document.Item(i).Text, texts[i]) << i;
    for (int i : {1, 3}) {
        const TFontInfo& link = style.TextStyleOrDefault(document.Item(i).StyleNo);
        EXPECT_TRUE(link.Jump);
        EXPECT_TRUE(link.Underline());
        EXPECT_EQ(link.Color, QColor(0, 0, 255));
        // Each link keeps its address as the tag and stays in the paragraph of the text it came
        // from.
        EXPECT_EQ(document.Item(i).Tag, document.Item(i).Text);
        EXPECT_EQ(document.Item(i).Start, risSameParagraph);
    }
    EXPECT_EQ(document.Item(0).Start, risNewParagraph);
    EXPECT_FALSE(style.TextStyleOrDefault(document.Item(2).StyleNo).Jump);
    const TRichDocument& cell = document.Item(6).Table()->Cell(0, 0).Document;
    ASSERT_EQ(cell.ItemCount(), 1);
    EXPECT_EQ(cell.Item(0).Tag, L("https://www.example.net"));

    // Linking again changes nothing.
    const TRichDocument once = document;
    // Running again finds only links and leaves the document equal to the copy.
    LinkUrlsInDocument(document, style, false);
    EXPECT_EQ(document, once);
}

TEST(RichRoutines, SkippingLinksAllowsBlanksInAddresses) {
    TRVStyle style = MakeStyleMain();
    const int link = HyperlinkTextStyle(style, 0);
    TRichDocument document;
    document.AddText(L("http://old.example.com"), link, 0);
    document.Item(0).Tag = L("http://elsewhere.example.com");
    document.AddText(L("http://example.com/my file.html"), 0, 0);
    // With the last argument true the existing link keeps its other tag, and the second item,
    // blank included, becomes one link whose tag is the whole text.
    LinkUrlsInDocument(document, style, true);
    EXPECT_EQ(document.Item(0).Tag, L("http://elsewhere.example.com"));
    ASSERT_EQ(document.ItemCount(), 2);
    EXPECT_EQ(document.Item(1).Tag, L("http://example.com/my file.html"));
}

TEST(RichRoutines, AddressAcrossItemsOfAParagraphBecomesOneLink) {
    TRVStyle style = MakeStyleMain();
    TFontInfo bold = style.TextStyles[0];
    bold.SetStyleBit(rvfsBold, true);
    const int boldStyle = style.FindOrAddTextStyle(bold);
    TRichDocument document;
    document.AddText(L("go to http://exa"), 0, 0);
    document.AddText(L("mple.com/pa"), boldStyle);
    document.AddText(L("ge today"), 0);
    document.AddText(L("http://second.example.com"), 0, 0);
    std::vector<int> progress;
    // The address spans three items in two styles, yet becomes one link item; the callback gets
    // progress values, ending at 100.
    LinkUrlsInParagraphs(document, style, [&](int p) { progress.push_back(p); });

    ASSERT_EQ(document.ItemCount(), 4);
    EXPECT_EQ(document.Item(0).Text, L("go to "));
    EXPECT_EQ(document.Item(1).Text, L("http://example.com/page"));
    EXPECT_EQ(document.Item(1).Tag, L("http://example.com/page"));
    EXPECT_TRUE(style.TextStyleOrDefault(document.Item(1).StyleNo).Jump);
    EXPECT_EQ(document.Item(2).Text, L(" today"));
    EXPECT_EQ(document.Item(3).Tag, L("http://second.example.com"));
    // The second paragraph starts a new paragraph, so the document still has two.
    EXPECT_EQ(document.Item(3).Start, risNewParagraph);
    EXPECT_EQ(document.ParagraphCount(), 2);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
}

TEST(RichRoutines, BlocksForPrintPreviews) {
    zel::test::TTestLocalizationStore store(
        {{L("EN"),
          {L("LANGUAGE_TITLE=English"), L("QUESTION_UPPER=QUESTION"), L("EXPLANATION_REFERENCE_TITLE=Explanation/Reference"),
           L("EXHIBIT_BEGIN=Exhibit:"), L("EXHIBIT_AFTER=(exhibit):")}}},
        {L("EN")});
    // Keeps the test store from saving settings, and the scope makes it the global store only
    // while the test runs.
    store.SetSaveSettingsOnDestroy(false);
    zel::test::TGlobalStoreScope scope(&store);

    TMemoryStream block = Stored(TextDocument({"Which is right?"}));
    TRichDocument view;
    // With the third argument true, number 3 adds a "QUESTION 3" heading in style 1 before the
    // text and returns no table.
    EXPECT_EQ(AddRVFBlockToPreview(view, block, true, 3), nullptr);
    ASSERT_EQ(view.ItemCount(), 2);
    EXPECT_EQ(view.Item(0).Text, L("QUESTION 3"));
    EXPECT_EQ(view.Item(0).StyleNo, 1);
    EXPECT_EQ(view.Item(1).Text, L("Which is right?"));
    // Number 0 adds the explanation heading instead; number -1 then adds only the text, bringing
    // the count to 5.
    AddRVFBlockToPreview(view, block, true, 0);
    EXPECT_EQ(view.Item(2).Text, L("Explanation/Reference:"));
    AddRVFBlockToPreview(view, block, true, -1);
    EXPECT_EQ(view.ItemCount(), 5);
    TMemoryStream nothing;
    // An empty stream adds nothing to the view.
    AddRVFBlockToPreview(view, nothing, true, 4);
    EXPECT_EQ(view.ItemCount(), 5);

    // With the third argument false the block comes back as a two-column table, first cell 21
    // wide, and the view is left as it was.
    std::unique_ptr<TRichTable> table = AddRVFBlockToPreview(view, block, false, 1);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(view.ItemCount(), 5);
    EXPECT_EQ(table->ColCount(), 2);
    EXPECT_EQ(table->Cell(0, 0).BestWidth, 21);
    EXPECT_EQ(table->Cell(0, 1).Document.Item(0).Text, L("Which is right?"));
    EXPECT_EQ(table->BorderVSpacing, 2);
    // An empty stream still gives a table, with an empty second cell.
    std::unique_ptr<TRichTable> emptyTable = AddRVFBlockToPreview(view, nothing, false, 1);
    ASSERT_NE(emptyTable, nullptr);
    EXPECT_TRUE(emptyTable->Cell(0, 1).Document.IsEmpty());
}
