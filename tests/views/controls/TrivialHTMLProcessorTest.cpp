#include "support/ZelTest.h"

#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/base/LocalizationStore.h"
#include "views/controls/TrivialHTMLProcessor.h"

namespace zel {
namespace {

// One paragraph of the result: its list marker (list style, level; -1 for
// none) and its text items as "style:text".
struct TPara {
    int ListNo = -1;
    int Level = -1;
    QStringList Items;
    bool operator==(const TPara&) const = default;
};

void PrintTo(const TPara& APara, std::ostream* AOut) {
    *AOut << "{list " << APara.ListNo << "/" << APara.Level << " [" << APara.Items.join(QStringLiteral(", ")).toStdString()
          << "]}";
}

std::vector<TPara> Paragraphs(const TRichDocument& ADocument) {
    std::vector<TPara> result;
    for (const TRichItem& item : ADocument.Items) {
        if (item.StartsParagraph())
            result.emplace_back();
        if (result.empty())
            result.emplace_back();
        if (item.Kind == rikListMarker) {
            result.back().ListNo = item.Marker->ListNo;
            result.back().Level = item.Marker->Level;
        } else if (item.IsText()) {
            result.back().Items << QString::number(item.StyleNo) + QLatin1Char(':') + item.Text;
        }
    }
    return result;
}

std::vector<TPara> Process(const QString& AText) {
    TRichView view;
    TTrivialHTMLProcessor processor(&view);
    processor.AddHTMLFromString(AText);
    return Paragraphs(view.Document());
}

TPara P(QStringList AItems, int AListNo = -1, int ALevel = -1) { return TPara{AListNo, ALevel, std::move(AItems)}; }

TEST(TrivialHTMLProcessor, SpansGiveItemsOfOneParagraph) {
    EXPECT_EQ(Process(QStringLiteral("<b>Bold</b> rest")),
              (std::vector<TPara>{P({QStringLiteral("0:"), QStringLiteral("1:Bold"), QStringLiteral("0: rest")})}));
    // Upper-case tags count; three letters are no tag; m is style 2.
    EXPECT_EQ(Process(QStringLiteral("a <M>mark</m> <abc>")),
              (std::vector<TPara>{P({QStringLiteral("0:a "), QStringLiteral("2:mark"), QStringLiteral("0: <abc>")})}));
    // A span left open goes on in the next line.
    EXPECT_EQ(Process(QStringLiteral("<b>one\ntwo</b>\r\nthree")),
              (std::vector<TPara>{P({QStringLiteral("0:"), QStringLiteral("1:one")}),
                                  P({QStringLiteral("1:two"), QStringLiteral("0:")}), P({QStringLiteral("0:three")})}));
}

TEST(TrivialHTMLProcessor, ListsNestAndTagLinesAddNothing) {
    const std::vector<TPara> result = Process(QStringLiteral("<ol>\n<li>outer\n<ul>\n<li>inner\n</ul>\n<li>back\n</ol>\n"
                                                             "<li>lone\n\nend"));
    EXPECT_EQ(result, (std::vector<TPara>{P({QStringLiteral("0:outer")}, 4, 0), P({QStringLiteral("0:inner")}, 4, 1),
                                          P({QStringLiteral("0:back")}, 4, 0), P({QStringLiteral("0:lone")}, 1, 0),
                                          P({QStringLiteral("0:")}), P({QStringLiteral("0:end")})}));
    // Text in front of a list tag is not shown.
    EXPECT_EQ(Process(QStringLiteral("gone<li>kept")), (std::vector<TPara>{P({QStringLiteral("0:kept")}, 1, 0)}));
}

TEST(TrivialHTMLProcessor, StrayClosingTagsNeitherPopTheBaseStyleNorCloseAList) {
    // A closing span with nothing open keeps style 0 for the text after it;
    // a closing list tag with no list open leaves the next item a lone one.
    EXPECT_EQ(Process(QStringLiteral("</b>plain <b>bold</b>\n</ol>\n<li>item")),
              (std::vector<TPara>{P({QStringLiteral("0:"), QStringLiteral("0:plain "), QStringLiteral("1:bold"),
                                     QStringLiteral("0:")}),
                                  P({QStringLiteral("0:item")}, 1, 0)}));
}

TEST(TrivialHTMLProcessor, InstructionTextsOfBothPacksOpenWithTheirHeading) {
    // The exam window shows these texts: each starts with its type's name in
    // bold, and each closes what it opens, so a processor that goes on
    // after it starts again in plain text outside any list.
    const std::vector<std::pair<const char*, std::pair<const char*, const char*>>> texts = {
        {"MULTIPLE_CHOICE_INSTRUCTION_HTML", {"Multiple Choice", "\u041c\u043d\u043e\u0436\u0435\u0441\u0442\u0432\u0435\u043d\u043d\u044b\u0439 \u0432\u044b\u0431\u043e\u0440"}},
        {"FILL_IN_THE_BLANK_INSTRUCTION_HTML", {"Fill in the Blank", nullptr}},
        {"SELECT_AND_PLACE_INSTRUCTION_HTML", {"Select and Place", nullptr}},
        {"POINT_AND_SHOOT_INSTRUCTION_HTML", {"Point and Shoot", nullptr}},
        {"HOT_AREA_INSTRUCTIONS_HTML", {"Hot Area", nullptr}}};
    for (const char* packs : {"ENGLISH_COMMON;ENGLISH_PLAYER", "RUSSIAN_COMMON;RUSSIAN_PLAYER"}) {
        TStandartLanguage language(QString::fromLatin1(packs));
        for (const auto& [key, headings] : texts) {
            SCOPED_TRACE(std::string(packs) + " " + key);
            const QString text = language.GetString(QString::fromLatin1(key));
            ASSERT_FALSE(text.isEmpty());
            TRichView view;
            TTrivialHTMLProcessor processor(&view);
            processor.AddHTMLFromString(text + QStringLiteral("\nafter"));
            const std::vector<TPara> result = Paragraphs(view.Document());
            ASSERT_GE(result.size(), 2u);
            ASSERT_GE(result.front().Items.size(), 2);
            EXPECT_TRUE(result.front().Items[1].startsWith(QStringLiteral("1:")));
            if (QString::fromLatin1(packs).startsWith(QLatin1String("ENGLISH"))) {
                EXPECT_EQ(result.front().Items[1], QStringLiteral("1:") + QString::fromLatin1(headings.first));
            } else if (headings.second) {
                EXPECT_EQ(result.front().Items[1], QStringLiteral("1:") + QString::fromUtf8(headings.second));
            }
            EXPECT_EQ(result.back(), P({QStringLiteral("0:after")}));
        }
    }
}

TEST(TrivialHTMLProcessor, EachTextReplacesTheViewsContent) {
    TRichView view;
    TTrivialHTMLProcessor processor(&view);
    processor.AddHTMLFromString(QStringLiteral("first\nsecond"));
    processor.AddHTMLFromString(QStringLiteral("only"));
    EXPECT_EQ(Paragraphs(view.Document()), (std::vector<TPara>{P({QStringLiteral("0:only")})}));
}

}  // namespace
}  // namespace zel
