/*
 * Style sheet logic: equality for text, paragraph and list styles, list marker text, value hashes,
 * and a hash index inside TStyleList that Find builds on demand. TRVStyle's find, add and delete
 * methods work on those lists. MakeStyleMain builds the fixed standard sheet. The style-record
 * functions write one style as a signed list of named, typed values and read it back, clamping
 * what they read into ranges. The index trusts a hash only where StyleValueHash reports it exact;
 * styles it cannot hash exactly are kept on a separate ascending list and are always compared with
 * IsEqual.
 */
#include "platform/richtext/RVStyle.h"

#include "platform/richtext/RVBinaryIO.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <map>

namespace zel {

// ---- equality ----

bool TFontInfo::IsEqual(const TFontInfo& AOther) const {
    // IsEqual leaves out StyleName and Standard and compares FontName without regard to case.
    // operator== adds the exact name and those two fields, so two styles can be IsEqual yet not
    // ==.
    return FontName.compare(AOther.FontName, Qt::CaseInsensitive) == 0 && Size == AOther.Size &&
           Style == AOther.Style && Color == AOther.Color && BackColor == AOther.BackColor &&
           VShift == AOther.VShift && Jump == AOther.Jump && JumpCursor == AOther.JumpCursor &&
           Unicode == AOther.Unicode && Charset == AOther.Charset;
}

bool TFontInfo::operator==(const TFontInfo& AOther) const {
    return IsEqual(AOther) && FontName == AOther.FontName && StyleName == AOther.StyleName &&
           Standard == AOther.Standard;
}

bool TParaInfo::IsEqual(const TParaInfo& AOther) const {
    return Alignment == AOther.Alignment && FirstIndent == AOther.FirstIndent && LeftIndent == AOther.LeftIndent &&
           RightIndent == AOther.RightIndent && SpaceBefore == AOther.SpaceBefore &&
           SpaceAfter == AOther.SpaceAfter && LineSpacing == AOther.LineSpacing && Options == AOther.Options &&
           BackColor == AOther.BackColor && Border == AOther.Border;
}

bool TParaInfo::operator==(const TParaInfo& AOther) const {
    return IsEqual(AOther) && StyleName == AOther.StyleName && Standard == AOther.Standard;
}

namespace {

QString ToRoman(int AValue, bool AUpper) {
    if (AValue <= 0 || AValue >= 4000)
        return QString::number(AValue);
    static const std::pair<int, const char*> table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                        {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                        {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                        {1, "i"}};
    QString result;
    // Greedy subtraction over the table. Example: 1994 gives m (994 left), cm (94), xc (4), iv,
    // which is "mcmxciv".
    for (const auto& [value, text] : table)
        while (AValue >= value) {
            result += QLatin1String(text);
            AValue -= value;
        }
    return AUpper ? result.toUpper() : result;
}

QString ToAlpha(int AValue, bool AUpper) {
    if (AValue <= 0)
        return QString::number(AValue);
    QString result;
    while (AValue > 0) {
        // Decrementing before each digit makes the numbering bijective: 26 gives "z", and 27 goes
        // 26 → "a", then 0 → "a", which is "aa".
        --AValue;
        result.prepend(QChar(u'a' + AValue % 26));
        AValue /= 26;
    }
    return AUpper ? result.toUpper() : result;
}

}  // namespace

QString TRVListLevel::MarkerText(int ANumber) const {
    QString number;
    switch (ListType) {
    case rvlstBullet:
    case rvlstPicture:
        // Bullet and picture markers ignore ANumber. Numbered types replace every "%s" in
        // FormatString; for example "%s." with 3 in lower roman gives "iii.".
        return FormatString;
    case rvlstDecimal:
        number = QString::number(ANumber);
        break;
    case rvlstLowerAlpha:
    case rvlstUpperAlpha:
        number = ToAlpha(ANumber, ListType == rvlstUpperAlpha);
        break;
    case rvlstLowerRoman:
    case rvlstUpperRoman:
        number = ToRoman(ANumber, ListType == rvlstUpperRoman);
        break;
    }
    QString text = FormatString;
    return text.replace(QStringLiteral("%s"), number);
}

// Only the first level decides.
bool TRVListInfo::HasNumbering() const { return !Levels.empty() && Levels.front().IsNumbered(); }

bool TRVListInfo::IsEqual(const TRVListInfo& AOther) const { return Levels == AOther.Levels; }

bool TRVListInfo::operator==(const TRVListInfo& AOther) const {
    return IsEqual(AOther) && StyleName == AOther.StyleName && Standard == AOther.Standard;
}

// ---- value hashes ----

namespace {

void Mix(size_t& AHash, size_t AValue) {
    // 64-bit mix (splitmix finaliser) so that small integers spread.
    uint64_t x = uint64_t(AHash) ^ (uint64_t(AValue) + 0x9e3779b97f4a7c15ULL + (uint64_t(AHash) << 6) + (uint64_t(AHash) >> 2));
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    AHash = size_t(x);
}

// Font names compare without case, unit by unit as QString::compare folds
// them (a low surrogate after a high one folds as the whole code point).
void MixFoldedName(size_t& AHash, const QString& AName) {
    // The length goes in first, and each unit is mixed after case folding. last holds the raw
    // previous unit, not the combined code point.
    Mix(AHash, size_t(AName.size()));
    char32_t last = 0;
    for (const QChar c : AName) {
        char32_t unit = c.unicode();
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
            unit = QChar::surrogateToUcs4(char16_t(last), char16_t(unit));
        last = c.unicode();
        Mix(AHash, QChar::toCaseFolded(unit));
    }
}

}  // namespace

bool ColorValueHash(const QColor& AColor, size_t& AHash) {
    const QColor::Spec spec = AColor.spec();
    switch (spec) {
    case QColor::Rgb:
        // Two plain RGB colours are equal exactly in their 16-bit parts.
        Mix(AHash, 1);
        // Plain RGB colours carry tag 1 and other kinds carry 16 plus their spec, so colours of
        // different kinds never share a hash.
        Mix(AHash, size_t(quint64(AColor.rgba64())));
        return true;
    case QColor::ExtendedRgb:
        // Compared with a tolerance, also against plain RGB colours.
        return false;
    default:
        // Invalid, HSV, HSL, CMYK: equal only within their own kind; the
        // parts are left to the comparison.
        Mix(AHash, 16 + size_t(spec));
        return true;
    }
}

bool StyleValueHash(const TFontInfo& AStyle, size_t& AHash) {
    size_t h = 0x46;
    MixFoldedName(h, AStyle.FontName);
    Mix(h, size_t(AStyle.Size));
    Mix(h, AStyle.Style);
    Mix(h, size_t(AStyle.VShift));
    Mix(h, AStyle.Jump);
    Mix(h, size_t(AStyle.JumpCursor));
    Mix(h, AStyle.Unicode);
    Mix(h, size_t(AStyle.Charset));
    // && stops at the first inexact colour. The hash then goes unused by the index, so the missing
    // BackColor mix does no harm.
    const bool exact = ColorValueHash(AStyle.Color, h) && ColorValueHash(AStyle.BackColor, h);
    AHash = h;
    return exact;
}

// Every field hashed here must be one that IsEqual compares. Hashing a field it ignores would put
// equal styles on different chains, and Find would miss them.
bool StyleValueHash(const TParaInfo& AStyle, size_t& AHash) {
    size_t h = 0x50;
    for (const int value : {int(AStyle.Alignment), AStyle.FirstIndent, AStyle.LeftIndent, AStyle.RightIndent,
                            AStyle.SpaceBefore, AStyle.SpaceAfter, AStyle.LineSpacing, int(AStyle.Options),
                            int(AStyle.Border.Style), AStyle.Border.Width, int(AStyle.Border.Sides),
                            AStyle.Border.InnerSpacing})
        Mix(h, size_t(value));
    const bool exact = ColorValueHash(AStyle.BackColor, h) && ColorValueHash(AStyle.Border.Color, h);
    AHash = h;
    return exact;
}

bool StyleValueHash(const TRVListInfo& AStyle, size_t& AHash) {
    size_t h = 0x4C;
    Mix(h, AStyle.Levels.size());
    bool exact = true;
    for (const TRVListLevel& L : AStyle.Levels) {
        for (const int value : {int(L.ListType), L.LeftIndent, L.MarkerIndent, L.FirstIndent, L.FontSize, L.StartFrom})
            Mix(h, size_t(value));
        // qHash is exact and case-sensitive, so these strings must also compare exactly in the
        // level's equality.
        Mix(h, qHash(L.FormatString));
        Mix(h, qHash(L.FontName));
        Mix(h, qHash(L.Picture));
        // The colour call comes first, so the colour of every level is mixed even after an earlier
        // level turned out inexact.
        exact = ColorValueHash(L.Color, h) && exact;
    }
    AHash = h;
    return exact;
}

// ---- style lists ----

template <typename T>
void TStyleList<T>::DropIndex() const {
    // Everything is cleared, so the next CatchUp rebuilds the index from item 0.
    FIndexed = 0;
    FFirst.clear();
    FHashes.clear();
    FNext.clear();
    FUnhashed.clear();
}

template <typename T>
void TStyleList<T>::CatchUp() const {
    // Tails of the chains touched, so that a long catch-up stays linear.
    std::unordered_map<size_t, int> tails;
    // Indexes the items from FIndexed to the end. Each item gets its hash and an FNext of -1.
    // Exact items join the singly linked chain headed by FFirst[hash] in index order, and inexact
    // items go onto FUnhashed in ascending order.
    for (; FIndexed < FItems.size(); ++FIndexed) {
        const int no = static_cast<int>(FIndexed);
        size_t hash = 0;
        const bool exact = StyleValueHash(FItems[FIndexed], hash);
        FHashes.push_back(hash);
        FNext.push_back(-1);
        if (!exact) {
            FUnhashed.push_back(no);
            continue;
        }
        const auto [first, added] = FFirst.emplace(hash, no);
        if (added) {
            tails[hash] = no;
            continue;
        }
        auto tail = tails.find(hash);
        // tails only knows the chains touched in this call. An older chain is walked once from its
        // head, and after that its tail is known. Example: 0→3 already chained; adding 5 walks to
        // 3 and links 3→5, and then 7 links straight after 5.
        int last = tail != tails.end() ? tail->second : first->second;
        while (FNext[size_t(last)] >= 0)
            last = FNext[size_t(last)];
        FNext[size_t(last)] = no;
        tails[hash] = no;
    }
}

template <typename T>
int TStyleList<T>::Find(const T& AStyle) const {
    size_t hash = 0;
    // Both paths return the lowest index whose style IsEqual. For an inexact value that is the
    // first match of the linear scan.
    if (!StyleValueHash(AStyle, hash)) {
        // A fuzzy value may equal a style of any hash.
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].IsEqual(AStyle))
                return static_cast<int>(i);
        return -1;
    }
    CatchUp();
    int found = -1;
    if (const auto first = FFirst.find(hash); first != FFirst.end())
        for (int no = first->second; no >= 0; no = FNext[size_t(no)])
            if (FItems[size_t(no)].IsEqual(AStyle)) {
                found = no;
                break;
            }
    // Hashed styles may still equal unhashed ones, so FUnhashed is checked too. It is ascending,
    // so the scan stops at the first entry past a chain match, and a lower equal unhashed entry
    // wins.
    for (const int no : FUnhashed) {
        if (found >= 0 && no > found)
            break;
        if (FItems[size_t(no)].IsEqual(AStyle))
            return no;
    }
    return found;
}

template <typename T>
void TStyleList<T>::Truncate(size_t AFrom) {
    if (AFrom >= FItems.size())
        return;
    // Unindexed styles go as they are; indexed ones leave their chains from
    // the top down, so each is the last of its chain when it goes.
    for (size_t i = std::min(FIndexed, FItems.size()); i-- > AFrom;) {
        const int no = static_cast<int>(i);
        if (!FUnhashed.empty() && FUnhashed.back() == no) {
            FUnhashed.pop_back();
            continue;
        }
        const auto first = FFirst.find(FHashes[i]);
        if (first == FFirst.end()) {
            // A hash with no chain means the index no longer matches the items. It is dropped
            // whole, FIndexed becomes 0, and the resize below is skipped.
            DropIndex();
            break;
        }
        if (first->second == no) {
            FFirst.erase(first);
        } else {
            int previous = first->second;
            while (FNext[size_t(previous)] >= 0 && FNext[size_t(previous)] != no)
                previous = FNext[size_t(previous)];
            FNext[size_t(previous)] = -1;
        }
    }
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(AFrom), FItems.end());
    if (FIndexed > AFrom) {
        FIndexed = AFrom;
        FHashes.resize(AFrom);
        FNext.resize(AFrom);
    }
}

// Explicit instantiations provide the members defined here for the three style types that TRVStyle
// stores.
template class TStyleList<TFontInfo>;
template class TStyleList<TParaInfo>;
template class TStyleList<TRVListInfo>;

// ---- sheet ----

namespace {

template <typename T>
int FindEqual(const TStyleList<T>& AList, const T& AStyle, int ABase) {
    // The base style is tried first as a cheap check, so the result can be ABase even when a lower
    // index is also equal.
    if (ABase >= 0 && ABase < static_cast<int>(AList.size()) && AList[size_t(ABase)].IsEqual(AStyle))
        return ABase;
    return AList.Find(AStyle);
}

template <typename T>
int Append(TStyleList<T>& AList, const T& AStyle) {
    T style = AStyle;
    // An added style never counts as standard. IsEqual ignores Standard, so FindOrAdd still
    // matches the standard styles.
    style.Standard = false;
    AList.push_back(std::move(style));
    return static_cast<int>(AList.size()) - 1;
}

template <typename T>
void TrimFrom(TStyleList<T>& AList, int AFrom) {
    // A negative start is taken as 0, which empties the list.
    AList.Truncate(static_cast<size_t>(std::max(AFrom, 0)));
}

}  // namespace

int TRVStyle::FindTextStyle(const TFontInfo& AStyle, int ABaseStyle) const {
    return FindEqual(TextStyles, AStyle, ABaseStyle);
}
int TRVStyle::FindParaStyle(const TParaInfo& AStyle, int ABaseStyle) const {
    return FindEqual(ParaStyles, AStyle, ABaseStyle);
}
int TRVStyle::FindListStyle(const TRVListInfo& AStyle) const { return FindEqual(ListStyles, AStyle, -1); }

int TRVStyle::FindOrAddTextStyle(const TFontInfo& AStyle, int ABaseStyle) {
    const int found = FindTextStyle(AStyle, ABaseStyle);
    return found >= 0 ? found : AddTextStyle(AStyle);
}
int TRVStyle::FindOrAddParaStyle(const TParaInfo& AStyle, int ABaseStyle) {
    const int found = FindParaStyle(AStyle, ABaseStyle);
    return found >= 0 ? found : AddParaStyle(AStyle);
}
int TRVStyle::FindOrAddListStyle(const TRVListInfo& AStyle) {
    const int found = FindListStyle(AStyle);
    return found >= 0 ? found : AddListStyle(AStyle);
}

int TRVStyle::AddTextStyle(const TFontInfo& AStyle) { return Append(TextStyles, AStyle); }
int TRVStyle::AddParaStyle(const TParaInfo& AStyle) { return Append(ParaStyles, AStyle); }
int TRVStyle::AddListStyle(const TRVListInfo& AStyle) { return Append(ListStyles, AStyle); }

void TRVStyle::DeleteTextStylesFrom(int AFrom) { TrimFrom(TextStyles, AFrom); }
void TRVStyle::DeleteParaStylesFrom(int AFrom) { TrimFrom(ParaStyles, AFrom); }
void TRVStyle::DeleteListStylesFrom(int AFrom) { TrimFrom(ListStyles, AFrom); }
// List styles are left as they are.
void TRVStyle::DeleteStylesFrom(int AFrom) {
    DeleteTextStylesFrom(AFrom);
    DeleteParaStylesFrom(AFrom);
}

const TFontInfo& TRVStyle::TextStyleOrDefault(int ANo) const {
    static const TFontInfo fallback;
    if (ANo >= 0 && ANo < TextStyleCount())
        return TextStyles[size_t(ANo)];
    // An index out of range gives the first style, or a default-constructed static one when the
    // list is empty.
    return TextStyles.empty() ? fallback : TextStyles.front();
}

const TParaInfo& TRVStyle::ParaStyleOrDefault(int ANo) const {
    static const TParaInfo fallback;
    if (ANo >= 0 && ANo < ParaStyleCount())
        return ParaStyles[size_t(ANo)];
    return ParaStyles.empty() ? fallback : ParaStyles.front();
}

bool TRVStyle::operator==(const TRVStyle& AOther) const {
    return TextStyles == AOther.TextStyles && ParaStyles == AOther.ParaStyles && ListStyles == AOther.ListStyles &&
           InactiveSelColor == AOther.InactiveSelColor && InactiveSelTextColor == AOther.InactiveSelTextColor;
}

// ---- the standard sheet ----

TRVStyle MakeStyleMain() {
    // Styles are pushed in a fixed order, and their positions are their numbers: 17 text styles (7
    // named, 10 reserved), 17 paragraph styles (12 named, 5 reserved) and 3 list styles. They
    // bypass Add, so Standard stays true.
    TRVStyle sheet;
    auto text = [&](const char* AName, const char* AFont, int ASize, unsigned AStyle, QColor AColor) {
        TFontInfo f;
        f.StyleName = QString::fromLatin1(AName);
        f.Standard = true;
        f.FontName = QString::fromLatin1(AFont);
        f.Size = ASize;
        f.Style = AStyle;
        f.Color = AColor;
        sheet.TextStyles.push_back(f);
    };
    const QColor black(0, 0, 0);
    // The highlight-text colour is fixed so that every program has the same sheet.
    const QColor highlightText(255, 255, 255);
    text("Main Text", "Arial", 10, 0, black);
    text("Main Text Bold", "Arial", 10, rvfsBold, black);
    text("Monowidth Font", "Courier New", 10, 0, black);
    text("Main Text Hightlight", "Arial", 10, 0, highlightText);
    text("Monowidth Bold", "Courier New", 10, rvfsBold, black);
    text("Print Title", "Arial", 12, rvfsBold, black);
    text("Underline", "Arial", 10, rvfsUnderline, black);
    for (int i = 1; i <= 10; ++i)
        text(qPrintable(QStringLiteral("Reserved %1").arg(i)), "Arial", 10, 0, black);

    auto para = [&](const char* AName, auto ASetup) {
        TParaInfo p;
        p.StyleName = QString::fromLatin1(AName);
        p.Standard = true;
        ASetup(p);
        sheet.ParaStyles.push_back(p);
    };
    auto none = [](TParaInfo&) {};
    para("Normal Text", none);
    para("Item Number", [](TParaInfo& p) { p.Options = rvpaoNoWrap; });
    para("NoBreak", [](TParaInfo& p) { p.Options = rvpaoNoWrap | rvpaoReadOnly | rvpaoStyleProtect; });
    para("ProtectedData", [](TParaInfo& p) { p.Options = rvpaoReadOnly | rvpaoStyleProtect; });
    para("Case Study Header", [](TParaInfo& p) {
        p.SpaceBefore = 12;
        p.SpaceAfter = 8;
    });
    para("Case Study Header With Subitem", [](TParaInfo& p) {
        p.SpaceBefore = 12;
        p.SpaceAfter = 2;
    });
    para("Case Study SubHeader", [](TParaInfo& p) {
        p.SpaceBefore = 6;
        p.SpaceAfter = 6;
    });
    para("Explanation", [](TParaInfo& p) { p.SpaceAfter = 3; });
    para("InteractiveButton", [](TParaInfo& p) {
        p.Alignment = rvaCenter;
        p.Options = rvpaoReadOnly;
    });
    para("No Return", [](TParaInfo& p) { p.Options = rvpaoDoNotWantReturns; });
    para("ExplanationPara", [](TParaInfo& p) { p.LeftIndent = 30; });
    para("Print Title", [](TParaInfo& p) { p.Alignment = rvaCenter; });
    for (int i = 1; i <= 5; ++i)
        para(qPrintable(QStringLiteral("Reserved %1").arg(i)), none);

    auto list = [&](const char* AName, TRVListLevel ALevel) {
        TRVListInfo l;
        l.StyleName = QString::fromLatin1(AName);
        l.Standard = true;
        l.Levels.push_back(ALevel);
        sheet.ListStyles.push_back(l);
    };
    TRVListLevel numbering;
    numbering.ListType = rvlstDecimal;
    numbering.FormatString = QStringLiteral("%s.");
    numbering.LeftIndent = 20;
    list("Numbering", numbering);
    // Marker pictures are drawn as characters of the marker font.
    TRVListLevel bullets;
    bullets.ListType = rvlstBullet;
    bullets.FormatString = QString(QChar(0x2022));
    bullets.LeftIndent = 20;
    list("Bullets", bullets);
    TRVListLevel subHeader;
    subHeader.ListType = rvlstBullet;
    subHeader.FormatString = QString(QChar(0x25AA));
    subHeader.LeftIndent = 25;
    subHeader.MarkerIndent = 10;
    list("CaseStudySubHeader", subHeader);
    return sheet;
}

// ---- style records ----
//
// Record: 4-byte signature "ZSR" + kind ('T' text, 'P' paragraph, 'L' list),
// then name/value pairs, then an empty name as the end marker. A name is a
// byte length (1..255) and ASCII; a value is a type byte and its payload.

namespace {

// Type bytes of a value. Any other byte makes ReadValue fail.
enum TValueType : uint8_t { vtInt = 1, vtString = 2, vtBool = 3, vtColor = 4, vtBytes = 5, vtList = 6 };

struct TValue;
using TProperties = std::vector<std::pair<QByteArray, TValue>>;

// Only the member that matches Type is filled; a bool is stored in Int as 0 or 1.
struct TValue {
    uint8_t Type = 0;
    int32_t Int = 0;
    QString Str;
    QColor Color;
    QByteArray Data;
    std::vector<TProperties> List;
};

// Top-level properties are at depth 0. A list there holds property sets at depth 1, which may hold
// one more list, and a list at depth 2 throws, bounding recursion on damaged input.
constexpr int kMaxListDepth = 2;

TProperties ReadProperties(rvio::TReader& r, int ADepth);

TValue ReadValue(rvio::TReader& r, int ADepth) {
    TValue v;
    v.Type = r.U8();
    switch (v.Type) {
    case vtInt:
        v.Int = r.I32();
        break;
    case vtString:
        v.Str = r.String();
        break;
    case vtBool:
        v.Int = r.Bool() ? 1 : 0;
        break;
    case vtColor:
        v.Color = r.Color();
        break;
    case vtBytes:
        v.Data = r.Bytes();
        break;
    case vtList: {
        rvio::Check(ADepth < kMaxListDepth);
        // Each property set needs at least its end byte, so the count cannot exceed the bytes
        // left.
        const int32_t n = r.Count(1);
        for (int32_t i = 0; i < n; ++i)
            v.List.push_back(ReadProperties(r, ADepth + 1));
        break;
    }
    default:
        rvio::Fail();
    }
    return v;
}

TProperties ReadProperties(rvio::TReader& r, int ADepth) {
    TProperties props;
    for (;;) {
        const uint8_t len = r.U8();
        if (len == 0)
            return props;
        // Raw checks len against the bytes left. Names are not checked for ASCII or duplicates;
        // TPropReader keeps the last of any duplicates.
        QByteArray name(len, Qt::Uninitialized);
        r.Raw(name.data(), len);
        TValue value = ReadValue(r, ADepth);
        props.emplace_back(std::move(name), std::move(value));
    }
}

void ReadSignature(rvio::TReader& r, char AKind) {
    char sig[4];
    r.Raw(sig, 4);
    rvio::Check(sig[0] == 'Z' && sig[1] == 'S' && sig[2] == 'R' && sig[3] == AKind);
}

class TPropWriter {
public:
    explicit TPropWriter(rvio::TWriter& AWriter) : w(AWriter) {}
    // Length byte, then the bytes with no terminator. An empty name would read back as the end
    // marker.
    void Name(const char* AName) {
        const QByteArray name(AName);
        w.U8(static_cast<uint8_t>(name.size()));
        w.Raw(name.constData(), name.size());
    }
    void Int(const char* AName, int AValue) {
        Name(AName);
        w.U8(vtInt);
        w.I32(AValue);
    }
    void Str(const char* AName, const QString& AValue) {
        Name(AName);
        w.U8(vtString);
        w.String(AValue);
    }
    void Bool(const char* AName, bool AValue) {
        Name(AName);
        w.U8(vtBool);
        w.Bool(AValue);
    }
    void Color(const char* AName, const QColor& AValue) {
        Name(AName);
        w.U8(vtColor);
        w.Color(AValue);
    }
    void Bytes(const char* AName, const QByteArray& AValue) {
        Name(AName);
        w.U8(vtBytes);
        w.Bytes(AValue);
    }
    void End() { w.U8(0); }
    rvio::TWriter& w;
};

// Applies the values of known names; a value of the wrong type is ignored.
class TPropReader {
public:
    // Stores pointers into AProps, so the properties must outlive the reader. A later duplicate
    // name overwrites an earlier one.
    explicit TPropReader(const TProperties& AProps) {
        for (const auto& [name, value] : AProps)
            FMap[name] = &value;
    }
    const TValue* Get(const char* AName, uint8_t AType) const {
        const auto it = FMap.find(QByteArray(AName));
        return it != FMap.end() && it->second->Type == AType ? it->second : nullptr;
    }
    void Int(const char* AName, int& ATarget) const {
        if (const TValue* v = Get(AName, vtInt))
            ATarget = v->Int;
    }
    void Str(const char* AName, QString& ATarget) const {
        if (const TValue* v = Get(AName, vtString))
            ATarget = v->Str;
    }
    void Bool(const char* AName, bool& ATarget) const {
        if (const TValue* v = Get(AName, vtBool))
            ATarget = v->Int != 0;
    }
    void Color(const char* AName, QColor& ATarget) const {
        if (const TValue* v = Get(AName, vtColor))
            ATarget = v->Color;
    }
    void Bytes(const char* AName, QByteArray& ATarget) const {
        if (const TValue* v = Get(AName, vtBytes))
            ATarget = v->Data;
    }
    // Sets or clears one bit. If the name is absent, the bit keeps its prior value.
    void Bit(const char* AName, unsigned& ABits, unsigned ABit) const {
        if (const TValue* v = Get(AName, vtBool))
            ABits = v->Int ? (ABits | ABit) : (ABits & ~ABit);
    }

private:
    std::map<QByteArray, const TValue*> FMap;
};

int Clamp(int AValue, int ALow, int AHigh) { return std::clamp(AValue, ALow, AHigh); }

// Lengths (pixels) beyond this are damage.
constexpr int kMaxLength = 100000;

void WriteSignature(rvio::TWriter& w, char AKind) {
    const char sig[4] = {'Z', 'S', 'R', AKind};
    w.Raw(sig, 4);
}

void WriteLevel(TPropWriter& p, const TRVListLevel& L) {
    p.Int("ListType", L.ListType);
    p.Str("FormatString", L.FormatString);
    p.Int("LeftIndent", L.LeftIndent);
    p.Int("MarkerIndent", L.MarkerIndent);
    p.Int("FirstIndent", L.FirstIndent);
    p.Str("FontName", L.FontName);
    p.Int("FontSize", L.FontSize);
    p.Color("Color", L.Color);
    p.Int("StartFrom", L.StartFrom);
    p.Bytes("Picture", L.Picture);
    p.End();
}

TRVListLevel ReadLevel(const TProperties& AProps) {
    TPropReader p(AProps);
    TRVListLevel L;
    int type = L.ListType;
    p.Int("ListType", type);
    // An unknown list type becomes a bullet. Absent names keep the defaults of a new TRVListLevel.
    L.ListType = (type >= rvlstBullet && type <= rvlstPicture) ? TRVListType(type) : rvlstBullet;
    p.Str("FormatString", L.FormatString);
    p.Int("LeftIndent", L.LeftIndent);
    p.Int("MarkerIndent", L.MarkerIndent);
    p.Int("FirstIndent", L.FirstIndent);
    for (int* length : {&L.LeftIndent, &L.MarkerIndent, &L.FirstIndent})
        *length = Clamp(*length, -kMaxLength, kMaxLength);
    p.Str("FontName", L.FontName);
    p.Int("FontSize", L.FontSize);
    // FontSize is held to 1..1638, so a stored 0 reads as 1. StartFrom is taken unclamped.
    L.FontSize = Clamp(L.FontSize, 1, 1638);
    p.Color("Color", L.Color);
    p.Int("StartFrom", L.StartFrom);
    p.Bytes("Picture", L.Picture);
    return L;
}

}  // namespace

void WriteStyleRecord(const TFontInfo& AStyle, TStream& ADest) {
    rvio::TWriter w(ADest);
    WriteSignature(w, 'T');
    TPropWriter p(w);
    p.Str("StyleName", AStyle.StyleName);
    p.Bool("Standard", AStyle.Standard);
    p.Str("FontName", AStyle.FontName);
    p.Int("Size", AStyle.Size);
    // Style is written as four booleans, so only those four bits survive a round trip.
    p.Bool("Bold", AStyle.Bold());
    p.Bool("Italic", AStyle.Italic());
    p.Bool("Underline", AStyle.Underline());
    p.Bool("StrikeOut", AStyle.StrikeOut());
    p.Color("Color", AStyle.Color);
    p.Color("BackColor", AStyle.BackColor);
    p.Int("VShift", AStyle.VShift);
    p.Bool("Jump", AStyle.Jump);
    p.Int("JumpCursor", AStyle.JumpCursor);
    p.Bool("Unicode", AStyle.Unicode);
    p.Int("Charset", AStyle.Charset);
    p.End();
}

void ReadStyleRecord(TFontInfo& AStyle, TStream& ASource) {
    rvio::TReader r(ASource);
    ReadSignature(r, 'T');
    const TProperties props = ReadProperties(r, 0);
    TPropReader p(props);
    // Reading goes into a fresh TFontInfo that is moved into AStyle only at the end, so a throw
    // leaves AStyle untouched. Absent names keep TFontInfo defaults, not AStyle's old values.
    TFontInfo s;
    p.Str("StyleName", s.StyleName);
    p.Bool("Standard", s.Standard);
    p.Str("FontName", s.FontName);
    p.Int("Size", s.Size);
    s.Size = Clamp(s.Size, 1, 1638);
    p.Bit("Bold", s.Style, rvfsBold);
    p.Bit("Italic", s.Style, rvfsItalic);
    p.Bit("Underline", s.Style, rvfsUnderline);
    p.Bit("StrikeOut", s.Style, rvfsStrikeOut);
    p.Color("Color", s.Color);
    p.Color("BackColor", s.BackColor);
    p.Int("VShift", s.VShift);
    // VShift outside -100..100 is clamped, so 250 becomes 100.
    s.VShift = Clamp(s.VShift, -100, 100);
    p.Bool("Jump", s.Jump);
    p.Int("JumpCursor", s.JumpCursor);
    p.Bool("Unicode", s.Unicode);
    p.Int("Charset", s.Charset);
    s.Charset = Clamp(s.Charset, 0, 255);
    AStyle = std::move(s);
}

void WriteStyleRecord(const TParaInfo& AStyle, TStream& ADest) {
    rvio::TWriter w(ADest);
    WriteSignature(w, 'P');
    TPropWriter p(w);
    p.Str("StyleName", AStyle.StyleName);
    p.Bool("Standard", AStyle.Standard);
    p.Int("Alignment", AStyle.Alignment);
    p.Int("FirstIndent", AStyle.FirstIndent);
    p.Int("LeftIndent", AStyle.LeftIndent);
    p.Int("RightIndent", AStyle.RightIndent);
    p.Int("SpaceBefore", AStyle.SpaceBefore);
    p.Int("SpaceAfter", AStyle.SpaceAfter);
    p.Int("LineSpacing", AStyle.LineSpacing);
    p.Bool("NoWrap", AStyle.HasOption(rvpaoNoWrap));
    p.Bool("ReadOnly", AStyle.HasOption(rvpaoReadOnly));
    p.Bool("StyleProtect", AStyle.HasOption(rvpaoStyleProtect));
    p.Bool("DoNotWantReturns", AStyle.HasOption(rvpaoDoNotWantReturns));
    p.Bool("KeepLinesTogether", AStyle.HasOption(rvpaoKeepLinesTogether));
    p.Bool("KeepWithNext", AStyle.HasOption(rvpaoKeepWithNext));
    p.Color("BackColor", AStyle.BackColor);
    p.Int("BorderStyle", AStyle.Border.Style);
    p.Int("BorderWidth", AStyle.Border.Width);
    p.Color("BorderColor", AStyle.Border.Color);
    p.Int("BorderSides", static_cast<int>(AStyle.Border.Sides));
    p.Int("BorderSpacing", AStyle.Border.InnerSpacing);
    p.End();
}

void ReadStyleRecord(TParaInfo& AStyle, TStream& ASource) {
    rvio::TReader r(ASource);
    ReadSignature(r, 'P');
    const TProperties props = ReadProperties(r, 0);
    TPropReader p(props);
    TParaInfo s;
    p.Str("StyleName", s.StyleName);
    p.Bool("Standard", s.Standard);
    int alignment = s.Alignment;
    p.Int("Alignment", alignment);
    // Values outside rvaLeft..rvaJustify fall back to rvaLeft.
    s.Alignment = (alignment >= rvaLeft && alignment <= rvaJustify) ? TRVAlignment(alignment) : rvaLeft;
    p.Int("FirstIndent", s.FirstIndent);
    p.Int("LeftIndent", s.LeftIndent);
    p.Int("RightIndent", s.RightIndent);
    p.Int("SpaceBefore", s.SpaceBefore);
    p.Int("SpaceAfter", s.SpaceAfter);
    for (int* length : {&s.FirstIndent, &s.LeftIndent, &s.RightIndent, &s.SpaceBefore, &s.SpaceAfter})
        *length = Clamp(*length, -kMaxLength, kMaxLength);
    p.Int("LineSpacing", s.LineSpacing);
    // LineSpacing is held to 10..1000, so a stored 0 reads as 10.
    s.LineSpacing = Clamp(s.LineSpacing, 10, 1000);
    p.Bit("NoWrap", s.Options, rvpaoNoWrap);
    p.Bit("ReadOnly", s.Options, rvpaoReadOnly);
    p.Bit("StyleProtect", s.Options, rvpaoStyleProtect);
    p.Bit("DoNotWantReturns", s.Options, rvpaoDoNotWantReturns);
    p.Bit("KeepLinesTogether", s.Options, rvpaoKeepLinesTogether);
    p.Bit("KeepWithNext", s.Options, rvpaoKeepWithNext);
    p.Color("BackColor", s.BackColor);
    int border = s.Border.Style;
    p.Int("BorderStyle", border);
    s.Border.Style = (border >= rvbNone && border <= rvbDashed) ? TRVBorderStyle(border) : rvbNone;
    p.Int("BorderWidth", s.Border.Width);
    s.Border.Width = Clamp(s.Border.Width, 0, 100);
    p.Color("BorderColor", s.Border.Color);
    int sides = static_cast<int>(s.Border.Sides);
    p.Int("BorderSides", sides);
    // Bits outside rvsAllSides are dropped, so a stray high bit cannot reach the paragraph.
    s.Border.Sides = static_cast<unsigned>(sides) & rvsAllSides;
    p.Int("BorderSpacing", s.Border.InnerSpacing);
    s.Border.InnerSpacing = Clamp(s.Border.InnerSpacing, 0, kMaxLength);
    AStyle = std::move(s);
}

void WriteStyleRecord(const TRVListInfo& AStyle, TStream& ADest) {
    rvio::TWriter w(ADest);
    WriteSignature(w, 'L');
    TPropWriter p(w);
    p.Str("StyleName", AStyle.StyleName);
    p.Bool("Standard", AStyle.Standard);
    // The list value is written by hand to match ReadValue's vtList branch: the name, the type
    // byte and the count. Each level then gets its own property set closed by WriteLevel's End,
    // and the outer End follows.
    p.Name("Levels");
    w.U8(vtList);
    w.I32(static_cast<int32_t>(AStyle.Levels.size()));
    for (const TRVListLevel& level : AStyle.Levels)
        WriteLevel(p, level);
    p.End();
}

void ReadStyleRecord(TRVListInfo& AStyle, TStream& ASource) {
    rvio::TReader r(ASource);
    ReadSignature(r, 'L');
    const TProperties props = ReadProperties(r, 0);
    TPropReader p(props);
    TRVListInfo s;
    p.Str("StyleName", s.StyleName);
    p.Bool("Standard", s.Standard);
    // A missing Levels value, or one of the wrong type, leaves the style with no levels.
    if (const TValue* levels = p.Get("Levels", vtList))
        for (const TProperties& level : levels->List)
            s.Levels.push_back(ReadLevel(level));
    AStyle = std::move(s);
}

}  // namespace zel
