/*
 * Tests the rich text routines that set up viewers and editors, apply colour schemes, turn web
 * addresses into links and recolour text. Each test builds a style with MakeStyleMain, attaches it
 * to a view or editor, loads a document, runs one routine and inspects the document afterwards.
 * TextItems flattens a document into text, tag and link-flag triples so that a whole result can be
 * compared in one EXPECT_EQ. The link tests also check that the caret stays put, that one undo
 * reverts every link and that the progress callback finishes at 100.
 */
#include "support/ZelTest.h"

#include "platform/widgets/richtext/RichView.h"
#include "services/ZELRoutine.h"

#include <QTextDocument>

using namespace zel;

namespace {

using zel::test::L;

// The text items of a document with their tags and whether they are links.
struct TTextItem {
    QString Text;
    QString Tag;
    bool Link = false;
    // The defaulted comparison checks all three fields, which lets EXPECT_EQ compare whole vectors
    // of items.
    bool operator==(const TTextItem&) const = default;
};

// Visits items through ForEachItem and keeps only text items with non-empty text, so zero-length
// leftovers of a split do not show up in the comparison. The link flag is the Jump bit of the
// item's text style, looked up with TextStyleOrDefault. The lambda returns true for every item.
std::vector<TTextItem> TextItems(const TRichDocument& ADocument, const TRVStyle& AStyle) {
    std::vector<TTextItem> result;
    ADocument.ForEachItem([&](const TRichDocument& d, int i) {
        const TRichItem& item = d.Item(i);
        if (item.IsText() && !item.Text.isEmpty())
            result.push_back({item.Text, item.Tag, AStyle.TextStyleOrDefault(item.StyleNo).Jump});
        return true;
    });
    return result;
}

// googletest finds this overload by argument-dependent lookup, so a failed comparison prints items
// as {text, tag, link} instead of raw bytes.
void PrintTo(const TTextItem& AItem, std::ostream* AOut) {
    *AOut << '{' << AItem.Text.toStdString() << ", " << AItem.Tag.toStdString() << ", " << AItem.Link << '}';
}

}  // namespace

// With true, SetupViewerRichView gives tag -2, no frame and margins of 10, 8, 10 and 0; with
// false, only the top margin is shown to drop to 0.
TEST(RichWidgetRoutines, ViewerAndEditorSetUp) {
    TRichView view;
    SetupViewerRichView(&view, true);
    EXPECT_EQ(view.property("Tag").toInt(), -2);
    EXPECT_EQ(view.frameStyle(), int(QFrame::NoFrame));
    EXPECT_EQ(view.LeftMargin(), 10);
    EXPECT_EQ(view.TopMargin(), 8);
    EXPECT_EQ(view.RightMargin(), 10);
    EXPECT_EQ(view.BottomMargin(), 0);
    SetupViewerRichView(&view, false);
    EXPECT_EQ(view.TopMargin(), 0);

    TRichViewEdit editor;
    SetupEditor(&editor);
    EXPECT_EQ(editor.UndoLimit(), 500);
    TRichViewEdit question;
    // The question editor starts read-only, so the test shows that SetupQuestionEditor clears that
    // flag.
    question.setReadOnly(true);
    SetupQuestionEditor(&question, true);
    EXPECT_EQ(question.property("Tag").toInt(), -2);
    EXPECT_FALSE(question.isReadOnly());
    EXPECT_EQ(question.viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(question.UndoLimit(), 500);
}

// Scheme 1 paints the view's base black and writes white into the style's first text style itself,
// so the caller's style object is changed in place. Scheme 2 takes the base colour from the second
// colour of the custom scheme.
TEST(RichWidgetRoutines, ColourSchemeOfAView) {
    TRVStyle style = MakeStyleMain();
    TRichView view;
    view.SetStyle(&style);
    view.Document().AddText(L("text"), 0, 0);
    view.Format();
    ApplyColorScheme(&view, 1, TCustomColorScheme());
    EXPECT_EQ(view.palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(style.TextStyles[0].Color, QColor(255, 255, 255));
    ApplyColorScheme(&view, 2, TCustomColorScheme{QColor(1, 2, 3), QColor(4, 5, 6)});
    EXPECT_EQ(view.palette().color(QPalette::Base), QColor(4, 5, 6));
}

TEST(RichWidgetRoutines, EditorLinksAddressesAsOneUndoStep) {
    TRVStyle style = MakeStyleMain();
    TRichViewEdit editor;
    editor.SetStyle(&style);
    TRichDocument document;
    document.AddText(L("visit http://example.com/a and https://example.org today"), 0, 0);
    document.AddText(L("nothing"), 0, 0);
    editor.LoadDocument(document);
    // Position 3 lies inside "visit", before the first address; it must be the same after the
    // items are split.
    editor.SetCaretPosition(3);

    LinkUrlsInEditor(&editor);
    EXPECT_EQ(editor.CaretPosition(), 3);
    const std::vector<TTextItem> expected{{L("visit "), QString(), false},
                                          {L("http://example.com/a"), L("http://example.com/a"), true},
                                          {L(" and "), QString(), false},
                                          {L("https://example.org"), L("https://example.org"), true},
                                          {L(" today"), QString(), false},
                                          {L("nothing"), QString(), false}};
    EXPECT_EQ(TextItems(editor.GetDocument(), style), expected);

    // One undo takes every link back.
    editor.document()->undo();
    const std::vector<TTextItem> plain{{L("visit http://example.com/a and https://example.org today"), QString(), false},
                                       {L("nothing"), QString(), false}};
    EXPECT_EQ(TextItems(editor.GetDocument(), style), plain);
}

// An existing link whose tag differs from its text keeps both when links are skipped. An address
// split across a plain and a bold item is joined into one link item.
TEST(RichWidgetRoutines, EditorSkipsLinksAndJoinsAddressesOfAParagraph) {
    TRVStyle style = MakeStyleMain();
    const int link = HyperlinkTextStyle(style, 0);
    TFontInfo bold = style.TextStyles[0];
    bold.SetStyleBit(rvfsBold, true);
    const int boldStyle = style.FindOrAddTextStyle(bold);

    TRichViewEdit editor;
    editor.SetStyle(&style);
    TRichDocument document;
    // The fourth argument is the tag; making it differ from the visible address shows that the
    // target is not overwritten.
    document.AddText(L("http://kept.example.com"), link, 0, L("http://target.example.com"));
    editor.LoadDocument(document);
    LinkUrlsInEditorSkipLinks(&editor);
    EXPECT_EQ(TextItems(editor.GetDocument(), style),
              (std::vector<TTextItem>{{L("http://kept.example.com"), L("http://target.example.com"), true}}));

    TRichDocument split;
    split.AddText(L("see http://exa"), 0, 0);
    split.AddText(L("mple.com/x"), boldStyle);
    split.AddText(L(" now"), 0);
    editor.LoadDocument(split);
    std::vector<int> progress;
    LinkUrlsInParagraphs(&editor, [&](int p) { progress.push_back(p); });
    EXPECT_EQ(TextItems(editor.GetDocument(), style),
              (std::vector<TTextItem>{{L("see "), QString(), false},
                                      {L("http://example.com/x"), L("http://example.com/x"), true},
                                      {L(" now"), QString(), false}}));
    ASSERT_FALSE(progress.empty());
    // Progress is reported as a percentage, and the last call must be 100 even for a one-paragraph
    // document.
    EXPECT_EQ(progress.back(), 100);
}

TEST(RichWidgetRoutines, EditorRecolouring) {
    TRVStyle style = MakeStyleMain();
    TRichViewEdit editor;
    editor.SetStyle(&style);
    TRichDocument document;
    document.AddText(L("choice"), 0, 0);
    editor.LoadDocument(document);
    RecolorRichText(&editor, QColor(0, 128, 0));
    const TRichDocument recoloured = editor.GetDocument();
    ASSERT_GE(recoloured.ItemCount(), 1);
    // The new colour is checked through the item's style number, and the text is checked to be
    // unchanged.
    EXPECT_EQ(style.TextStyleOrDefault(recoloured.Item(0).StyleNo).Color, QColor(0, 128, 0));
    EXPECT_EQ(recoloured.Item(0).Text, L("choice"));
}
