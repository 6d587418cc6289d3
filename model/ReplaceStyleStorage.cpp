/*
 * Merges a foreign block of custom text, paragraph and list styles into a target style sheet, then
 * renumbers stored documents so that their items point at the merged styles. ProcessCustomStyles
 * must run first: it fills the three from→to maps that ReplaceRVFStream later applies to each
 * document. Each map is kept twice: as an ordered list of pairs for the Get/Count accessors, and
 * as a hash for lookup. FStyle ends as a snapshot of the target's styles with every foreign style
 * appended after them.
 */
#include "model/ReplaceStyleStorage.h"

#include "model/ZELStream.h"
#include "platform/richtext/RichDocument.h"

namespace zel {

// The pair goes into both the list and the hash. QHash::insert overwrites, so for a repeated AFrom
// the hash holds the last target while the list keeps every pair.
void TReplaceStyleStorage::AddReplacedItem(TReplacedItemType AType, int AFrom, int ATo) {
    switch (AType) {
    case riFont:
        FReplacedFonts.push_back({AFrom, ATo});
        FFontHash.insert(AFrom, ATo);
        break;
    case riPara:
        FReplacedParas.push_back({AFrom, ATo});
        FParaHash.insert(AFrom, ATo);
        break;
    case riList:
        FReplacedLists.push_back({AFrom, ATo});
        FListHash.insert(AFrom, ATo);
        break;
    }
}

namespace {

// Each foreign style, numbered from AFirst on, takes the number of an equal
// style of the target, or is appended to it; the numbers that change are
// recorded.
template <typename T>
void MergeStyles(TReplaceStyleStorage& AStorage, TReplacedItemType AType, const std::vector<T>& AForeign, int AFirst,
                 TStyleList<T>& ATarget, TStyleList<T>& AScratch) {
    // Foreign style k carries number AFirst + k in its own documents. It is matched by Find with
    // Standard as stored, but the kept copy is marked non-standard.
    for (size_t k = 0; k < AForeign.size(); ++k) {
        const T& style = AForeign[k];
        T copy = style;
        copy.Standard = false;
        AScratch.push_back(copy);
        const int from = AFirst + static_cast<int>(k);
        int to = ATarget.Find(style);
        if (to < 0) {
            ATarget.push_back(copy);
            to = static_cast<int>(ATarget.size()) - 1;
        }
        // Only changed numbers are recorded. E.g. with AFirst 5, a style k = 0 found at target 5
        // records nothing, while one appended to a target of 8 styles becomes 8 and records 5→8.
        if (to != from)
            AStorage.AddReplacedItem(AType, from, to);
    }
}

}  // namespace

void TReplaceStyleStorage::ProcessCustomStyles(TRVStyle& AStyle, TStream* AStylesDataStream) {
    if (!AStylesDataStream)
        return;
    TStream& source = *AStylesDataStream;
    source.SetPosition(0);
    // Read whole first: a damaged block leaves AStyle as it was.
    const TCustomStyles styles = ReadCustomStyleBlock(source);
    // The snapshot is taken before merging, so FStyle starts with the target's original styles and
    // MergeStyles appends every foreign style to it through AScratch.
    FStyle.TextStyles = AStyle.TextStyles;
    FStyle.ParaStyles = AStyle.ParaStyles;
    FStyle.ListStyles = AStyle.ListStyles;
    MergeStyles(*this, riFont, styles.TextStyles, kStandardStyleCount, AStyle.TextStyles, FStyle.TextStyles);
    MergeStyles(*this, riPara, styles.ParaStyles, kStandardStyleCount, AStyle.ParaStyles, FStyle.ParaStyles);
    // List numbers start after their own count of standard lists, not the text and paragraph
    // count.
    MergeStyles(*this, riList, styles.ListStyles, kStandardListStyleCount, AStyle.ListStyles, FStyle.ListStyles);
}

void TReplaceStyleStorage::ReplaceRVFStream(TMemoryStream& ARVFStream) const {
    if (ARVFStream.Size() == 0)
        return;
    ARVFStream.SetPosition(0);
    TRichDocument document;
    document.LoadFromStream(ARVFStream);
    // Every item, in table cells too: a cell left with foreign numbers would
    // show the wrong styles in the target document.
    document.ForEachItem([this](TRichDocument& ADocument, int AItemNo) {
        TRichItem& item = ADocument.Item(AItemNo);
        // Only text items carry a text style number to remap; the paragraph number below is
        // remapped on every item.
        if (item.IsText()) {
            const auto font = FFontHash.constFind(item.StyleNo);
            if (font != FFontHash.constEnd())
                item.StyleNo = font.value();
        }
        const auto para = FParaHash.constFind(item.ParaNo);
        if (para != FParaHash.constEnd())
            item.ParaNo = para.value();
        // List markers keep their list number in their marker data.
        if (item.Kind == rikListMarker) {
            const auto list = FListHash.constFind(item.Marker->ListNo);
            if (list != FListHash.constEnd())
                item.Marker->ListNo = list.value();
        }
        return true;
    });
    // Emptied before saving so no bytes of the old document remain past the new one, then rewound
    // for the caller to read.
    ARVFStream.Clear();
    document.SaveToStream(ARVFStream);
    ARVFStream.SetPosition(0);
}

void ReplaceRVFStyle(TMemoryStream& ARVFStream, const TReplaceStyleStorage& AStorage) {
    AStorage.ReplaceRVFStream(ARVFStream);
}

}  // namespace zel
