/*
 * Parameterized tests for the address scan. Each case puts one text item with style 0 and tag "t"
 * into a document, runs ScanDocumentForAddresses with a link-style callback, and compares the
 * resulting items with the expected pieces. Further tests cover items tagged NoLinkTag, table
 * cells whose documents are scanned as well, text already in its link style, and the flag that
 * leaves tags untouched. The last test covers the delimiter and word-end helpers. The scan's
 * return value reports whether any item was split.
 */
#include "support/ZelTest.h"

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "views/URLScan.h"

namespace zel {
namespace {

// Style number that every linked piece is expected to carry; LinkStyleOf maps any style to it when
// asked for hypertext.
constexpr int kLinkStyle = 42;

// The hypertext style of every style is 42; 42 is its own.
int LinkStyleOf(int AStyleNo, bool AToHypertext) { return AToHypertext ? kLinkStyle : AStyleNo; }

// One expected item after the split. Plain pieces keep the source item's tag "t"; link pieces
// carry the address as tag, with "mailto:" put in front for a mail address, as the cases show.
struct TPieceSpec {
    QString Text;
    int Style;
    QString Tag;
};

struct TScanCase {
    const char* Name;
    QString Text;
    std::vector<TPieceSpec> Pieces;  // empty: the item stays whole
};

// Lets gtest label a failing case by its Name instead of dumping the struct's bytes.
void PrintTo(const TScanCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class URLScan : public ::testing::TestWithParam<TScanCase> {};

TEST_P(URLScan, SplitsTextItemsAtAddresses) {
    const TScanCase& c = GetParam();
    TRichDocument document;
    // A single item with style 0, paragraph start 0 and tag "t"; every plain piece of a split case
    // expects to inherit this tag.
    document.AddText(c.Text, 0, 0, QStringLiteral("t"));
    // true asks the scan to write the address into the tags of link pieces; a later test passes
    // false.
    const bool split = ScanDocumentForAddresses(document, true, LinkStyleOf);
    // No expected pieces: the scan must report no split and leave text, style and item count as
    // they were.
    if (c.Pieces.empty()) {
        EXPECT_FALSE(split);
        ASSERT_EQ(document.ItemCount(), 1);
        EXPECT_EQ(document.Items[0].Text, c.Text);
        EXPECT_EQ(document.Items[0].StyleNo, 0);
        return;
    }
    EXPECT_TRUE(split);
    // ASSERT rather than EXPECT, so a wrong count stops the test before the loop indexes Pieces
    // past its end.
    ASSERT_EQ(document.ItemCount(), static_cast<int>(c.Pieces.size()));
    for (int i = 0; i < document.ItemCount(); ++i) {
        const TRichItem& item = document.Items[i];
        const TPieceSpec& piece = c.Pieces[static_cast<size_t>(i)];
        EXPECT_EQ(item.Text, piece.Text) << i;
        EXPECT_EQ(item.StyleNo, piece.Style) << i;
        EXPECT_EQ(item.Tag, piece.Tag) << i;
        // One paragraph: only the first piece starts it.
        EXPECT_EQ(item.Start, i == 0 ? risNewParagraph : risSameParagraph) << i;
    }
}

// Tag of the source item, which each non-link piece must keep.
const QString T = QStringLiteral("t");

INSTANTIATE_TEST_SUITE_P(
    Cases, URLScan,
    ::testing::Values(
        TScanCase{"SentenceEndingWithAddress",
                  QStringLiteral("Visit www.example.com."),
                  {{QStringLiteral("Visit "), 0, T},
                   {QStringLiteral("www.example.com"), kLinkStyle, QStringLiteral("www.example.com")},
                   {QStringLiteral("."), 0, T}}},
        TScanCase{"MailInParentheses",
                  QStringLiteral("(a@b.org)"),
                  {{QStringLiteral("("), 0, T},
                   {QStringLiteral("a@b.org"), kLinkStyle, QStringLiteral("mailto:a@b.org")},
                   {QStringLiteral(")"), 0, T}}},
        TScanCase{"VersionNumber", QStringLiteral("Version 1.2.3 is out"), {}},
        TScanCase{"BareHostName", QStringLiteral("see example.com today"), {}},
        TScanCase{"ParenthesisInsidePath",
                  QStringLiteral("http://x.org/a_(b)"),
                  {{QStringLiteral("http://x.org/a_(b)"), kLinkStyle, QStringLiteral("http://x.org/a_(b)")}}},
        TScanCase{"AddressInParentheses",
                  QStringLiteral("(http://x.org/a)"),
                  {{QStringLiteral("("), 0, T},
                   {QStringLiteral("http://x.org/a"), kLinkStyle, QStringLiteral("http://x.org/a")},
                   {QStringLiteral(")"), 0, T}}},
        TScanCase{"TwoAddressesAndQuotes",
                  QStringLiteral("\"ftp.x.net\", mail me@y.com"),
                  {{QStringLiteral("\""), 0, T},
                   {QStringLiteral("ftp.x.net"), kLinkStyle, QStringLiteral("ftp.x.net")},
                   {QStringLiteral("\", mail "), 0, T},
                   {QStringLiteral("me@y.com"), kLinkStyle, QStringLiteral("mailto:me@y.com")}}},
        TScanCase{"PrefixAlone", QStringLiteral("type www. then the name"), {}},
        TScanCase{"CapitalPrefix",
                  QStringLiteral("See WWW.Example.COM now"),
                  {{QStringLiteral("See "), 0, T},
                   {QStringLiteral("WWW.Example.COM"), kLinkStyle, QStringLiteral("WWW.Example.COM")},
                   {QStringLiteral(" now"), 0, T}}},
        TScanCase{"MailtoPrefixIsAWebAddress",
                  QStringLiteral("mailto:me@y.com"),
                  {{QStringLiteral("mailto:me@y.com"), kLinkStyle, QStringLiteral("mailto:me@y.com")}}}));

TEST(URLScanDocument, LeavesNoLinkItemsAndLinksInsideCells) {
    TRichDocument document;
    document.AddText(QStringLiteral("www.kept.org"), 0, 0, NoLinkTag);
    TRichTable table(1, 2);
    table.Cell(0, 1).Document.AddText(QStringLiteral("at www.cell.org"), 0, 0);
    document.AddTable(table, 0);
    EXPECT_TRUE(ScanDocumentForAddresses(document, true, LinkStyleOf));
    ASSERT_EQ(document.ItemCount(), 2);
    EXPECT_EQ(document.Items[0].Text, QStringLiteral("www.kept.org"));
    EXPECT_EQ(document.Items[0].StyleNo, 0);
    // Items[1] is the table added after the text item; its cell (0, 1) holds the scanned document.
    const TRichDocument& cell = document.Items[1].Table()->Cell(0, 1).Document;
    ASSERT_EQ(cell.ItemCount(), 2);
    EXPECT_EQ(cell.Items[1].Text, QStringLiteral("www.cell.org"));
    EXPECT_EQ(cell.Items[1].StyleNo, kLinkStyle);
}

// Text already in kLinkStyle is its own hypertext style, since LinkStyleOf returns 42 for 42. It
// is therefore left whole and the scan returns false.
TEST(URLScanDocument, TextAlreadyInItsLinkStyleStaysWholeAndTagsAreOptional) {
    TRichDocument document;
    document.AddText(QStringLiteral("go to www.x.org now"), kLinkStyle, 0);
    EXPECT_FALSE(ScanDocumentForAddresses(document, true, LinkStyleOf));
    EXPECT_EQ(document.ItemCount(), 1);

    TRichDocument untagged;
    untagged.AddText(QStringLiteral("www.x.org"), 0, 0, QStringLiteral("keep"));
    // With tagging off, the address is still split out and reported, but the piece keeps the
    // source tag "keep".
    EXPECT_TRUE(ScanDocumentForAddresses(untagged, false, LinkStyleOf));
    EXPECT_EQ(untagged.Items[0].Tag, QStringLiteral("keep"));
}

// '[' is a delimiter with all flags off; '(' is one with the first flag set but not with only the
// second and third; ']' with the second; ':' with the third. '.' and space are not delimiters
// under the flags tried. U+201C counts by default but not when the fifth argument is false, while
// the control character 0x1C still does.
TEST(URLScanDelimiters, ClassesFollowTheFlags) {
    EXPECT_TRUE(IsAddressDelimiter(u'[', false, false, false));
    EXPECT_TRUE(IsAddressDelimiter(QChar(0x201C), false, false, false));
    EXPECT_FALSE(IsAddressDelimiter(QChar(0x201C), false, false, false, false));
    EXPECT_TRUE(IsAddressDelimiter(QChar(0x1C), false, false, false, false));
    EXPECT_FALSE(IsAddressDelimiter(u'(', false, true, true));
    EXPECT_TRUE(IsAddressDelimiter(u'(', true, false, false));
    EXPECT_TRUE(IsAddressDelimiter(u']', false, true, false));
    EXPECT_FALSE(IsAddressDelimiter(u'.', true, true, false));
    EXPECT_TRUE(IsAddressDelimiter(u':', false, false, true));
    EXPECT_FALSE(IsAddressDelimiter(u' ', true, true, true));
    // FindWordEnd(text, start, length) returns the index just past a space or semicolon that ends
    // the word: 3 for "ab cd" and "ab;cd". It returns 0 when no such end lies in the range, as for
    // "ab.cd" or the two characters "cd" from 3.
    EXPECT_EQ(FindWordEnd(QStringLiteral("ab cd"), 0, 5), 3);
    EXPECT_EQ(FindWordEnd(QStringLiteral("ab;cd"), 0, 5), 3);
    EXPECT_EQ(FindWordEnd(QStringLiteral("ab.cd"), 0, 5), 0);
    EXPECT_EQ(FindWordEnd(QStringLiteral("ab cd"), 3, 2), 0);
}

}  // namespace
}  // namespace zel
