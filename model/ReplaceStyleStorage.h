#pragma once

// Merging a foreign custom style block into a document's style sheet, and
// renumbering foreign documents to match.

#include <QHash>

#include <vector>

#include "platform/Streams.h"
#include "platform/richtext/RVStyle.h"

namespace zel {

enum TReplacedItemType { riFont, riPara, riList };

struct TReplaceStyleItem {
    int ReplaceFrom = 0;
    int ReplaceTo = 0;
};

class TReplaceStyleStorage {
public:
    void AddReplacedItem(TReplacedItemType AType, int AFrom, int ATo);
    const TReplaceStyleItem& GetReplacedFont(int AIndex) const { return FReplacedFonts.at(static_cast<size_t>(AIndex)); }
    const TReplaceStyleItem& GetReplacedPara(int AIndex) const { return FReplacedParas.at(static_cast<size_t>(AIndex)); }
    const TReplaceStyleItem& GetReplacedList(int AIndex) const { return FReplacedLists.at(static_cast<size_t>(AIndex)); }
    int FontCount() const { return static_cast<int>(FReplacedFonts.size()); }
    int ParaCount() const { return static_cast<int>(FReplacedParas.size()); }
    int ListCount() const { return static_cast<int>(FReplacedLists.size()); }
    bool NeedReplace() const { return !FReplacedFonts.empty() || !FReplacedParas.empty() || !FReplacedLists.empty(); }
    const QHash<int, int>& FontHash() const { return FFontHash; }
    const QHash<int, int>& ParaHash() const { return FParaHash; }
    const QHash<int, int>& ListHash() const { return FListHash; }
    // Target styles followed by the foreign custom styles.
    const TRVStyle& Style() const { return FStyle; }

    // Reads the block from its start: styles equal to one of AStyle's share
    // its number, the others are appended to AStyle; every number that
    // changes is recorded. Nothing happens for a null stream.
    void ProcessCustomStyles(TRVStyle& AStyle, TStream* AStylesDataStream);
    // Rewrites the stored document in ARVFStream with the recorded numbers,
    // the items of table cells included.
    void ReplaceRVFStream(TMemoryStream& ARVFStream) const;

private:
    TRVStyle FStyle;
    std::vector<TReplaceStyleItem> FReplacedFonts;
    std::vector<TReplaceStyleItem> FReplacedParas;
    std::vector<TReplaceStyleItem> FReplacedLists;
    QHash<int, int> FFontHash;
    QHash<int, int> FParaHash;
    QHash<int, int> FListHash;
};

// The style-replacement entry point the model objects call for each of their
// documents.
void ReplaceRVFStyle(TMemoryStream& ARVFStream, const TReplaceStyleStorage& AStorage);

}  // namespace zel
