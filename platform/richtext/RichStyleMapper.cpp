#include "platform/richtext/RichStyleMapper.h"

#include "platform/Streams.h"
#include "platform/WorkPoll.h"
#include "platform/richtext/RVBinaryIO.h"

namespace zel {

namespace {

// The carried set: a signature, a version, then the text, paragraph and
// list styles, each kind as a count and that many pairs of a number and a
// style record. A later minor version may add bytes after them.
constexpr char kSetMagic[4] = {'Z', 'R', 'S', 'S'};
constexpr uint8_t kSetMajorVersion = 1;
constexpr uint8_t kSetMinorVersion = 0;
// A number and the smallest record (signature and end marker).
constexpr qint64 kMinEntryBytes = 4 + 5;

template <typename T>
void WriteEntries(rvio::TWriter& w, TMemoryStream& AStream, const std::map<int, T>& AStyles) {
    w.I32(static_cast<int32_t>(AStyles.size()));
    for (const auto& [number, style] : AStyles) {
        w.I32(number);
        WriteStyleRecord(style, AStream);
    }
}

template <typename T>
void ReadEntries(rvio::TReader& r, TMemoryStream& AStream, std::map<int, T>& AStyles) {
    const int32_t count = r.Count(kMinEntryBytes);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t number = r.I32();
        rvio::Check(number >= 0);
        T style;
        ReadStyleRecord(style, AStream);
        rvio::Check(AStyles.emplace(number, std::move(style)).second);
    }
}

}  // namespace

// ---- the carried set ----

TRichStyleSet TRichStyleSet::UsedBy(const TRichDocument& ADocument, const TRVStyle& AStyle) {
    TRichStyleSet set;
    ADocument.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        const TRichItem& item = ADoc.Items[static_cast<size_t>(AItemNo)];
        if (!set.Para.count(item.ParaNo))
            set.Para.emplace(item.ParaNo, AStyle.ParaStyleOrDefault(item.ParaNo));
        if (item.IsText() && !set.Text.count(item.StyleNo))
            set.Text.emplace(item.StyleNo, AStyle.TextStyleOrDefault(item.StyleNo));
        const int list = item.Kind == rikListMarker ? item.Marker->ListNo : -1;
        if (list >= 0 && list < AStyle.ListStyleCount() && !set.List.count(list))
            set.List.emplace(list, AStyle.ListStyles[static_cast<size_t>(list)]);
        return true;
    });
    return set;
}

bool TRichStyleSet::Covers(const TRichDocument& ADocument) const {
    return ADocument.ForEachItem([this](const TRichDocument& ADoc, int AItemNo) {
        const TRichItem& item = ADoc.Items[static_cast<size_t>(AItemNo)];
        return Para.count(item.ParaNo) && (!item.IsText() || Text.count(item.StyleNo)) &&
               (item.Kind != rikListMarker || List.count(item.Marker->ListNo));
    });
}

QByteArray TRichStyleSet::SaveToBytes() const {
    TMemoryStream stream;
    rvio::TWriter w(stream);
    rvio::WriteHeader(w, kSetMagic, kSetMajorVersion, kSetMinorVersion);
    WriteEntries(w, stream, Text);
    WriteEntries(w, stream, Para);
    WriteEntries(w, stream, List);
    return stream.Bytes();
}

void TRichStyleSet::LoadFromBytes(const QByteArray& AData) {
    TMemoryStream stream(AData);
    rvio::TReader r(stream);
    rvio::ReadHeader(r, kSetMagic, kSetMajorVersion);
    TRichStyleSet loaded;
    ReadEntries(r, stream, loaded.Text);
    ReadEntries(r, stream, loaded.Para);
    ReadEntries(r, stream, loaded.List);
    *this = std::move(loaded);
}

// ---- mapping ----

namespace {

// The number a source number maps to, found or added once: AFindOrAdd
// takes the source's style (nullptr when it has none, which maps to 0).
template <typename T, typename TFindOrAdd>
int MapNumber(QHash<int, int>& AMapped, int ANo, const T* AStyle, TFindOrAdd AFindOrAdd) {
    auto it = AMapped.constFind(ANo);
    if (it != AMapped.constEnd())
        return *it;
    const int to = AStyle ? AFindOrAdd(*AStyle) : 0;
    AMapped.insert(ANo, to);
    return to;
}

template <typename T>
const T* Carried(const std::map<int, T>& AStyles, int ANo) {
    const auto it = AStyles.find(ANo);
    return it == AStyles.end() ? nullptr : &it->second;
}

}  // namespace

int TRichStyleMapper::MapText(int ANo) {
    const TFontInfo* style = FSheet ? &FSheet->TextStyleOrDefault(ANo) : Carried(FSet->Text, ANo);
    return MapNumber(FText, ANo, style,
                     [&](const TFontInfo& AStyle) { return FTarget.FindOrAddTextStyle(AStyle, ANo); });
}

int TRichStyleMapper::MapPara(int ANo) {
    const TParaInfo* style = FSheet ? &FSheet->ParaStyleOrDefault(ANo) : Carried(FSet->Para, ANo);
    return MapNumber(FPara, ANo, style,
                     [&](const TParaInfo& AStyle) { return FTarget.FindOrAddParaStyle(AStyle, ANo); });
}

int TRichStyleMapper::MapList(int ANo) {
    const TRVListInfo* style = nullptr;
    if (!FSheet)
        style = Carried(FSet->List, ANo);
    else if (ANo >= 0 && ANo < FSheet->ListStyleCount())
        style = &FSheet->ListStyles[static_cast<size_t>(ANo)];
    return MapNumber(FList, ANo, style, [&](const TRVListInfo& AStyle) { return FTarget.FindOrAddListStyle(AStyle); });
}

bool TRichStyleMapper::MapDocument(TRichDocument& ADocument) {
    bool changed = false;
    ADocument.ForEachItem([&](TRichDocument& ADoc, int AItemNo) {
        PollWork();
        TRichItem& item = ADoc.Items[static_cast<size_t>(AItemNo)];
        const int para = MapPara(item.ParaNo);
        changed = changed || para != item.ParaNo;
        item.ParaNo = para;
        if (item.IsText()) {
            const int text = MapText(item.StyleNo);
            changed = changed || text != item.StyleNo;
            item.StyleNo = text;
        }
        if (item.Kind == rikListMarker) {
            const int list = MapList(item.Marker->ListNo);
            changed = changed || list != item.Marker->ListNo;
            item.Marker->ListNo = list;
        }
        return true;
    });
    return changed;
}

bool TRichStyleMapper::Changes(const TRichDocument& ADocument) {
    bool changed = false;
    ADocument.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        const TRichItem& item = ADoc.Items[static_cast<size_t>(AItemNo)];
        changed = MapPara(item.ParaNo) != item.ParaNo || (item.IsText() && MapText(item.StyleNo) != item.StyleNo) ||
                  (item.Kind == rikListMarker && MapList(item.Marker->ListNo) != item.Marker->ListNo);
        return !changed;
    });
    return changed;
}

void TRichStyleMapper::MapStream(TMemoryStream& AStream) {
    if (AStream.Size() == 0)
        return;
    TRichDocument document;
    document.LoadFromBytes(AStream.Bytes());
    // A document whose styles keep their numbers keeps its bytes.
    if (MapDocument(document))
        AStream.SetBytes(document.SaveToBytes());
}

QByteArray TRichStyleMapper::MapToBytes(const TRichDocument& ADocument) {
    if (!Changes(ADocument))
        return ADocument.SaveToBytes();
    // Every style met is found or added in the target first, in the order
    // MapDocument meets them; the numbers then change as the items are
    // stored. A source of many formats has most of its pieces renumbered,
    // and a renumbered copy of each would be made and dropped at once.
    ADocument.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        PollWork();
        const TRichItem& item = ADoc.Items[static_cast<size_t>(AItemNo)];
        MapPara(item.ParaNo);
        if (item.IsText())
            MapText(item.StyleNo);
        if (item.Kind == rikListMarker)
            MapList(item.Marker->ListNo);
        return true;
    });
    TRichStyleNumbers numbers;
    numbers.Text = [this](int ANo) { return MapText(ANo); };
    numbers.Para = [this](int ANo) { return MapPara(ANo); };
    numbers.List = [this](int ANo) { return MapList(ANo); };
    return ADocument.SaveToBytes(numbers);
}

bool LoadDocumentWithStyles(const QByteArray& ADocument, const QByteArray& AStyles, TRVStyle& ATarget,
                            TRichDocument& AResult) {
    TRichStyleSet styles;
    try {
        styles.LoadFromBytes(AStyles);
    } catch (const EReadError&) {
        return false;
    }
    // Read by the numbers of the sheet it was made on; they are mapped below.
    TRichDocument document;
    TMemoryStream stream(ADocument);
    if (!document.TryLoadFromStream(stream, nullptr) || !styles.Covers(document))
        return false;
    TRichStyleMapper(styles, ATarget).MapDocument(document);
    AResult = std::move(document);
    return true;
}

}  // namespace zel
