#include "model/ReplaceStyleStorage.h"

#include "model/ZELStream.h"
#include "platform/richtext/RichDocument.h"

namespace zel {

void TReplaceStyleStorage::AddReplacedItem(TReplacedItemType AType, int AFrom, int ATo) {
    if (AType == riFont) {
        FReplacedFonts.push_back({AFrom, ATo});
        FFontHash.insert(AFrom, ATo);
    } else {
        FReplacedParas.push_back({AFrom, ATo});
        FParaHash.insert(AFrom, ATo);
    }
}

void TReplaceStyleStorage::ProcessCustomStyles(TRVStyle& AStyle, TStream* AStylesDataStream) {
    if (!AStylesDataStream)
        return;
    FStyle.TextStyles = AStyle.TextStyles;
    FStyle.ParaStyles = AStyle.ParaStyles;
    TStream& source = *AStylesDataStream;
    source.SetPosition(0);
    // Read whole first: a damaged block leaves AStyle as it was.
    std::vector<TFontInfo> texts;
    std::vector<TParaInfo> paras;
    ReadCustomStyleBlock(source, texts, paras);

    for (size_t k = 0; k < texts.size(); ++k) {
        const TFontInfo& style = texts[k];
        FStyle.AddTextStyle(style);
        const int from = kStandardStyleCount + static_cast<int>(k);
        int to = AStyle.FindTextStyle(style);
        if (to < 0)
            to = AStyle.AddTextStyle(style);
        if (to != from)
            AddReplacedItem(riFont, from, to);
    }

    for (size_t k = 0; k < paras.size(); ++k) {
        const TParaInfo& style = paras[k];
        FStyle.AddParaStyle(style);
        const int from = kStandardStyleCount + static_cast<int>(k);
        int to = AStyle.FindParaStyle(style);
        if (to < 0)
            to = AStyle.AddParaStyle(style);
        if (to != from)
            AddReplacedItem(riPara, from, to);
    }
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
        if (item.IsText()) {
            const auto font = FFontHash.constFind(item.StyleNo);
            if (font != FFontHash.constEnd())
                item.StyleNo = font.value();
        }
        const auto para = FParaHash.constFind(item.ParaNo);
        if (para != FParaHash.constEnd())
            item.ParaNo = para.value();
        return true;
    });
    ARVFStream.Clear();
    document.SaveToStream(ARVFStream);
    ARVFStream.SetPosition(0);
}

void ReplaceRVFStyle(TMemoryStream& ARVFStream, const TReplaceStyleStorage& AStorage) {
    AStorage.ReplaceRVFStream(ARVFStream);
}

}  // namespace zel
