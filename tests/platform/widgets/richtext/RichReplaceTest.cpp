// Replace All on a stored document against the same Replace All in an
// editor holding it: find, compare the selection with the text, type the
// new text over it, go on (upwards from the new text, found again). Both
// must end with the same characters in the same styles, paragraph by
// paragraph, after the same number of replacements.

#include "support/ZelTest.h"

#include <QApplication>
#include <QTest>

#include "platform/richtext/RichFixtures.h"
#include "platform/richtext/RichReplace.h"
#include "platform/widgets/richtext/RichView.h"

using namespace zel;
using namespace zel::test;

namespace rich_replace_test {

// Paragraph by paragraph, cells after their table: the paragraph style and
// each character with its text style; how the characters are cut into
// items is left out.
QStringList Looks(const TRichDocument& ADocument) {
    QStringList lines;
    const TRichDocument* in = nullptr;
    int style = -1;
    ADocument.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        const TRichItem& item = ADoc.Items[size_t(AItemNo)];
        if (item.Kind == rikTable)
            return true;
        if (item.StartsParagraph() || &ADoc != in) {
            lines << QStringLiteral("P%1|").arg(item.ParaNo);
            in = &ADoc;
            style = -1;
        } else if (item.Start == risNewLine) {
            lines.last() += QStringLiteral("/");
        }
        if (!item.IsText()) {
            lines.last() += QStringLiteral("#%1").arg(int(item.Kind));
            style = -1;
            return true;
        }
        if (item.Text.isEmpty())
            return true;
        if (item.StyleNo != style)
            lines.last() += QStringLiteral("<%1>").arg(item.StyleNo);
        style = item.StyleNo;
        lines.last() += item.Text;
        return true;
    });
    return lines;
}

// What the Replace dialog does in one editor: each match found is replaced
// when it reads as the text; upwards the new text is found again so that
// the search goes on in front of it.
int ReplaceInEditor(TRichViewEdit& AEdit, const QString& AText, const QString& AReplacement,
                    TRVESearchOptions AOptions) {
    const bool down = AOptions & rvseoDown;
    if (down)
        AEdit.MoveCaretToStart();
    else
        AEdit.MoveCaretToEnd();
    int count = 0;
    for (int guard = 0; guard < 200 && AEdit.FindText(AText, AOptions); ++guard) {
        const QString selected = AEdit.SelectedText();
        const bool same =
            (AOptions & rvseoMatchCase) ? selected == AText : selected.toUpper() == AText.toUpper();
        if (!same)
            continue;
        AEdit.InsertText(AReplacement);
        if (!AEdit.SelectedText().isEmpty())
            continue;  // a protected paragraph keeps its text
        ++count;
        if (!down && !AReplacement.isEmpty())
            AEdit.FindText(AReplacement, rvseoMatchCase | rvseoSmartStart);
    }
    return count;
}

class RichReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        style = MakeTestStyle();
        edit = std::make_unique<TRichViewEdit>();
        edit->SetStyle(&style);
        edit->resize(400, 300);
        edit->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
    }
    TRVStyle style;
    std::unique_ptr<TRichViewEdit> edit;
};

struct TCase {
    const char* Name;
    std::function<TRichDocument()> Make;
    QString Find;
    QString Replacement;
    TRVESearchOptions Options;  // besides multi-item and smart start, which the dialog always sets
    int Expected;               // replacements, either way
};

TRichDocument Runs(const std::vector<std::pair<QString, int>>& ARuns, int AParaNo = 0) {
    TRichDocument doc;
    bool first = true;
    for (const auto& [text, styleNo] : ARuns) {
        doc.AddText(text, styleNo, first ? AParaNo : -1);
        first = false;
    }
    return doc;
}

}  // namespace rich_replace_test
using namespace rich_replace_test;

TEST_F(RichReplaceTest, StoredDocumentsEndAsTheEditorLeavesThem) {
    const std::vector<TCase> cases = {
        // A match across two runs takes the look of its last character.
        {"split run", [] { return Runs({{"a po", 0}, {"rt here", 1}}); }, "port", "dock", 0, 1},
        {"split run, three items", [] { return Runs({{"re", 0}, {"p", 17}, {"ort", 1}, {"!", 0}}); }, "report",
         "R", 0, 1},
        {"whole word", [] { return Runs({{"report port sport port_a a-port", 0}}); }, "port", "dock",
         rvseoWholeWord, 3},
        {"whole word across runs", [] { return Runs({{"the ca", 0}, {"t sat on a cat", 1}, {"s", 0}}); }, "cat",
         "dog", rvseoWholeWord, 1},
        {"match case", [] { return Runs({{"Cat cat CAT cAt", 0}}); }, "cat", "dog", rvseoMatchCase, 1},
        {"any case", [] { return Runs({{"Cat cat CAT cAt", 0}}); }, "cat", "dog", 0, 4},
        {"new text holds the text", [] { return Runs({{"cat and cat", 0}}); }, "cat", "cats", 0, 2},
        {"new text empties items",
         [] {
             TRichDocument doc = Runs({{"cat", 1}, {" sat, ", 0}, {"cat", 17}});
             doc.AddText(QStringLiteral("cat"), 1, -1);
             doc.Items.back().Start = risNewLine;
             doc.AddText(QStringLiteral(" end"), 0, -1);
             return doc;
         },
         "cat", "", 0, 3},
        {"overlapping matches", [] { return Runs({{"aaaaa", 0}}); }, "aa", "b", 0, 2},
        {"no-break space found, not replaced", [] { return Runs({{QStringLiteral("a\u00A0cat, a cat"), 0}}); },
         "a cat", "dog", 0, 1},
        {"protected paragraph",
         [] {
             TRichDocument doc = Runs({{"cat kept", 0}}, 3);
             doc.AddText(QStringLiteral("cat gone"), 0, 0);
             return doc;
         },
         "cat", "dog", 0, 1},
        {"paragraphs, a line break, a picture and a table",
         [] {
             TRichDocument doc = Runs({{"one cat", 0}});
             doc.AddText(QStringLiteral("cat two"), 1, -1);
             doc.Items.back().Start = risNewLine;
             doc.AddPicture(TRichPicture::FromData(TinyGif()), -1);
             doc.AddText(QStringLiteral("cat"), 0, -1);
             TRichTable table(1, 2);
             table.Cell(0, 0).Document.AddText(QStringLiteral("a cat in a cell"), 17, 0);
             table.Cell(0, 1).Document.AddText(QStringLiteral("none"), 0, 0);
             doc.AddTable(table, 0);
             doc.AddText(QStringLiteral("last cat"), 0, 0);
             return doc;
         },
         "cat", "lion", 0, 5},
    };
    for (const TCase& c : cases) {
        for (bool down : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (down ? ", down" : ", up"));
            const TRVESearchOptions options = c.Options | rvseoMultiItem | rvseoSmartStart | (down ? unsigned(rvseoDown) : 0u);
            const TRichDocument original = c.Make();
            edit->LoadDocument(original);
            const int inEditor = ReplaceInEditor(*edit, c.Find, c.Replacement, options);
            const QStringList expected = Looks(edit->GetDocument());

            TRichDocument stored = RoundTrip(original, &style);
            EXPECT_TRUE(EditorFindsText(stored, c.Find, options));
            const int inStored = EditorReplaceText(stored, c.Find, c.Replacement, options, &style);
            EXPECT_EQ(inStored, inEditor);
            EXPECT_EQ(inStored, c.Expected);
            EXPECT_EQ(Looks(stored), expected);
            // What is left reads as a document of our format.
            EXPECT_EQ(Looks(RoundTrip(stored, &style)), expected);
        }
    }
}

TEST_F(RichReplaceTest, PlainTextsAndTextsThatCannotBeMatchedSafely) {
    struct TPlain {
        QString In;
        QString Find;
        QString Replacement;
        TRVESearchOptions Options;
        QString Out;
    };
    for (const TPlain& c : {
             TPlain{"cat", "cat", "dog", rvseoDown, "dog"},
             TPlain{"Cat cats", "cat", "dog", rvseoDown | rvseoWholeWord, "dog cats"},
             TPlain{"Cat cats", "cat", "dog", rvseoDown | rvseoMatchCase, "Cat dogs"},
             TPlain{"aaa", "aa", "b", rvseoDown, "ba"},
             TPlain{"aaa", "aa", "b", 0, "ab"},
         }) {
        SCOPED_TRACE(c.In.toStdString() + " / " + c.Find.toStdString());
        QString text = c.In;
        EXPECT_TRUE(EditorFindsInPlainText(text, c.Find, c.Options));
        EditorReplaceInPlainText(text, c.Find, c.Replacement, c.Options);
        EXPECT_EQ(text, c.Out);
    }
    EXPECT_FALSE(EditorFindsInPlainText(QStringLiteral("concat"), QStringLiteral("cat"), rvseoWholeWord));
    EXPECT_FALSE(EditorFindsText(Runs({{"nothing here", 0}}), QStringLiteral("cat"), rvseoDown));
    EXPECT_TRUE(EditorSearchableText(QStringLiteral("a cat")));
    for (const QString& text : {QStringLiteral("a\ncat"), QString(QChar::Nbsp), QString(QChar::LineSeparator),
                                QString(QChar(0xFFFC))})
        EXPECT_FALSE(EditorSearchableText(text));
}
