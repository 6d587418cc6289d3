// Styles carried with a copied document: the set holds exactly the styles
// the document uses (cells too), survives its bytes, and a sheet of other
// numbers takes the document in with the same look, sharing the styles it
// already has.

#include "RichFixtures.h"

#include "platform/richtext/RichStyleMapper.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

// Every item's styles by value, in walk order: what a reader sees, whatever
// the numbers.
struct TItemLook {
    TRichItemKind Kind;
    QString Text;
    TFontInfo Font;
    TParaInfo Para;
    TRVListInfo List;
};

std::vector<TItemLook> LookOf(const TRichDocument& ADocument, const TRVStyle& AStyle) {
    std::vector<TItemLook> look;
    ADocument.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        const TRichItem& item = ADoc.Item(AItemNo);
        TItemLook one{item.Kind, item.Text, {}, AStyle.ParaStyleOrDefault(item.ParaNo), {}};
        if (item.IsText())
            one.Font = AStyle.TextStyleOrDefault(item.StyleNo);
        if (item.Kind == rikListMarker)
            one.List = AStyle.ListStyles.at(static_cast<size_t>(item.Marker->ListNo));
        look.push_back(one);
        return true;
    });
    return look;
}

void ExpectSameLook(const TRichDocument& AGot, const TRVStyle& AGotStyle, const TRichDocument& AWanted,
                    const TRVStyle& AWantedStyle) {
    const std::vector<TItemLook> got = LookOf(AGot, AGotStyle);
    const std::vector<TItemLook> wanted = LookOf(AWanted, AWantedStyle);
    ASSERT_EQ(got.size(), wanted.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "item " << i << " \"" << wanted[i].Text.toStdString() << '"');
        EXPECT_EQ(got[i].Kind, wanted[i].Kind);
        EXPECT_EQ(got[i].Text, wanted[i].Text);
        EXPECT_TRUE(got[i].Font.IsEqual(wanted[i].Font));
        EXPECT_TRUE(got[i].Para.IsEqual(wanted[i].Para));
        EXPECT_TRUE(got[i].List.IsEqual(wanted[i].List));
    }
}

// The standard sheet with custom styles of its own first, so that the
// numbers of the test sheet's custom styles mean other styles here; its
// last style equals the test sheet's link style 18.
TRVStyle MakeOtherSheet() {
    TRVStyle sheet = MakeStyleMain();
    for (const QColor colour : {QColor(Qt::darkGreen), QColor(Qt::magenta), QColor(Qt::cyan)}) {
        TFontInfo own = sheet.TextStyles[0];
        own.Color = colour;
        sheet.AddTextStyle(own);
    }
    TParaInfo right = sheet.ParaStyles[0];
    right.Alignment = rvaRight;
    sheet.AddParaStyle(right);
    sheet.AddTextStyle(test::MakeTestStyle().TextStyles[18]);
    return sheet;
}

TEST(RichStyleSet, HoldsTheStylesTheDocumentUsesInCellsTooAndSurvivesItsBytes) {
    const TRVStyle sheet = test::MakeTestStyle();
    const TRichDocument document = test::MakeEveryKindDocument();
    const TRichStyleSet set = TRichStyleSet::UsedBy(document, sheet);
    auto numbers = [](const auto& AStyles) {
        std::vector<int> keys;
        for (const auto& entry : AStyles)
            keys.push_back(entry.first);
        return keys;
    };
    // 18, the link, and 17 of the nested table stand only in cells.
    EXPECT_EQ(numbers(set.Text), (std::vector<int>{0, 1, 2, 17, 18}));
    EXPECT_EQ(numbers(set.Para), (std::vector<int>{0, 17}));
    EXPECT_EQ(numbers(set.List), (std::vector<int>{0, 1}));
    EXPECT_TRUE(set.Text.at(18) == sheet.TextStyles[18]);
    EXPECT_TRUE(set.Para.at(17) == sheet.ParaStyles[17]);
    EXPECT_TRUE(set.Covers(document));

    TRichStyleSet back;
    back.LoadFromBytes(set.SaveToBytes());
    EXPECT_TRUE(back == set);

    // A document with a number the set lacks is not covered.
    TRichDocument more = document;
    more.AddText(QStringLiteral("unknown"), 19, 0);
    EXPECT_FALSE(set.Covers(more));
}

TEST(RichStyleSet, ADocumentTakenIntoASheetOfOtherNumbersLooksTheSameAndSharesEqualStyles) {
    const TRVStyle sheet = test::MakeTestStyle();
    const TRichDocument document = test::MakeEveryKindDocument();
    const QByteArray styles = TRichStyleSet::UsedBy(document, sheet).SaveToBytes();
    TRVStyle other = MakeOtherSheet();
    const int textBefore = other.TextStyleCount();
    const int paraBefore = other.ParaStyleCount();
    const int listBefore = other.ListStyleCount();

    TRichDocument got;
    ASSERT_TRUE(LoadDocumentWithStyles(document.SaveToBytes(), styles, other, got));
    ExpectSameLook(got, other, document, sheet);
    // The red italic style and the centred paragraph were missing; the link
    // was there under another number.
    EXPECT_EQ(other.TextStyleCount(), textBefore + 1);
    EXPECT_EQ(other.ParaStyleCount(), paraBefore + 1);
    EXPECT_EQ(other.ListStyleCount(), listBefore);
    EXPECT_EQ(got.Items[1].StyleNo, textBefore);
    const TRichTable& table = *std::find_if(got.Items.begin(), got.Items.end(), [](const TRichItem& AItem) {
                                   return AItem.Kind == rikTable;
                               })->Table();
    EXPECT_EQ(table.Cell(0, 2).Document.Items[1].StyleNo, textBefore - 1);
    // Pictures and tables keep their own bytes and values.
    TRichDocument renumbered = document;
    TRichStyleMapper(sheet, other).MapDocument(renumbered);
    EXPECT_EQ(got, renumbered);

    // The same paste again adds nothing.
    TRichDocument again;
    ASSERT_TRUE(LoadDocumentWithStyles(document.SaveToBytes(), styles, other, again));
    EXPECT_EQ(again, got);
    EXPECT_EQ(other.TextStyleCount(), textBefore + 1);
}

}  // namespace
}  // namespace zel
