#pragma once

// Documents carried from one style sheet to another: the styles a fragment
// uses travel with it by the numbers it uses them under, and the receiving
// sheet takes each in by value (an equal style is shared, another is
// appended), the document renumbered to match. A number means nothing
// outside the sheet it came from.

#include <QByteArray>
#include <QHash>

#include <map>

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

namespace zel {

class TMemoryStream;

// The text, paragraph and list styles of a document, by the numbers its
// items (cells included) use.
struct TRichStyleSet {
    std::map<int, TFontInfo> Text;
    std::map<int, TParaInfo> Para;
    std::map<int, TRVListInfo> List;

    // The styles of AStyle that ADocument uses; a list number outside the
    // sheet is left out.
    static TRichStyleSet UsedBy(const TRichDocument& ADocument, const TRVStyle& AStyle);
    // Whether every number ADocument uses has its style here.
    bool Covers(const TRichDocument& ADocument) const;

    // Style records behind their numbers. Load raises ERichTextError on
    // damage (a wrong count, a number out of range or given twice, a
    // truncated record) and leaves the set as it was.
    QByteArray SaveToBytes() const;
    void LoadFromBytes(const QByteArray& AData);

    bool operator==(const TRichStyleSet&) const = default;
};

// Maps the style numbers of documents made on one sheet (or carried with
// their styles) onto another sheet, adding the styles the target lacks;
// each number is looked up once. A number the source lacks reads as the
// source's style 0 (a sheet) or becomes 0 (a carried set: check Covers
// first).
class TRichStyleMapper {
public:
    TRichStyleMapper(const TRVStyle& ASource, TRVStyle& ATarget) : FSheet(&ASource), FTarget(ATarget) {}
    TRichStyleMapper(const TRichStyleSet& ASource, TRVStyle& ATarget) : FSet(&ASource), FTarget(ATarget) {}
    // True when a style number changed.
    bool MapDocument(TRichDocument& ADocument);
    void MapStream(TMemoryStream& AStream);
    // The stored form of ADocument with its styles mapped; a document whose
    // styles keep their numbers is stored as it is, without a copy.
    QByteArray MapToBytes(const TRichDocument& ADocument);

private:
    int MapText(int ANo);
    int MapPara(int ANo);
    int MapList(int ANo);
    // Whether any style number of ADocument changes; the styles met are
    // found or added in the target as MapDocument would, in the same order.
    bool Changes(const TRichDocument& ADocument);

    const TRVStyle* FSheet = nullptr;
    const TRichStyleSet* FSet = nullptr;
    TRVStyle& FTarget;
    QHash<int, int> FText;
    QHash<int, int> FPara;
    QHash<int, int> FList;
};

// A document of another sheet, stored (ADocument) with the styles it uses
// (AStyles), read into AResult with its styles taken into ATarget. False,
// and ATarget untouched, when either is damaged or the styles do not cover
// the document.
bool LoadDocumentWithStyles(const QByteArray& ADocument, const QByteArray& AStyles, TRVStyle& ATarget,
                            TRichDocument& AResult);

}  // namespace zel
