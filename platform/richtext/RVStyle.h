#pragma once

// Style sheet of rich-text documents: numbered text styles, paragraph styles
// and list styles. Documents refer to styles by number only, so the sheet is
// what gives a stored document its look. The first 17 text and paragraph
// styles are the standard set shared by both programs (MakeStyleMain); higher
// numbers are a document's own styles.

#include <QByteArray>
#include <QColor>
#include <QString>

#include <cstddef>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace zel {

class TStream;

// Number of standard text and paragraph styles at the start of every sheet.
constexpr int kStandardStyleCount = 17;
// Number of standard list styles (numbering, bullets, case-study bullets).
constexpr int kStandardListStyleCount = 3;

// Text style bits, in this order (bold is bit 0).
enum TRVFontStyle : unsigned {
    rvfsBold = 0x01,
    rvfsItalic = 0x02,
    rvfsUnderline = 0x04,
    rvfsStrikeOut = 0x08,
};

// Cursor number of hyperlinks (the jump cursor).
constexpr int crJump = 101;

// Character sets as stored with fonts (the RTF \fcharset numbers).
constexpr int kAnsiCharset = 0;
constexpr int kDefaultCharset = 1;
constexpr int kSymbolCharset = 2;

// One text style.
struct TFontInfo {
    QString StyleName;
    bool Standard = false;
    QString FontName = QStringLiteral("Arial");
    int Size = 10;       // points
    unsigned Style = 0;  // TRVFontStyle bits
    QColor Color = QColor(0, 0, 0);
    QColor BackColor;    // invalid: no back colour
    int VShift = 0;      // percent of the font height, positive raises
    bool Jump = false;   // hyperlink
    int JumpCursor = crJump;
    bool Unicode = true;
    int Charset = kDefaultCharset;

    bool Bold() const { return Style & rvfsBold; }
    bool Italic() const { return Style & rvfsItalic; }
    bool Underline() const { return Style & rvfsUnderline; }
    bool StrikeOut() const { return Style & rvfsStrikeOut; }
    void SetStyleBit(TRVFontStyle ABit, bool AOn) { Style = AOn ? (Style | ABit) : (Style & ~unsigned(ABit)); }

    // Equal in every formatting property. The name and the standard flag are
    // labels, not formatting, and are not compared.
    bool IsEqual(const TFontInfo& AOther) const;
    // Equal including the labels.
    bool operator==(const TFontInfo& AOther) const;
};

enum TRVAlignment { rvaLeft = 0, rvaRight = 1, rvaCenter = 2, rvaJustify = 3 };

// Paragraph options (no-wrap is bit 0).
enum TRVParaOption : unsigned {
    rvpaoNoWrap = 0x01,
    rvpaoReadOnly = 0x02,
    rvpaoStyleProtect = 0x04,
    rvpaoDoNotWantReturns = 0x08,
    rvpaoKeepLinesTogether = 0x10,
    rvpaoKeepWithNext = 0x20,
};

enum TRVBorderStyle { rvbNone = 0, rvbSingle = 1, rvbDouble = 2, rvbDotted = 3, rvbDashed = 4 };

// Sides of a border or of a table cell.
enum TRVSide : unsigned { rvsLeft = 0x01, rvsTop = 0x02, rvsRight = 0x04, rvsBottom = 0x08, rvsAllSides = 0x0F };

struct TRVBorder {
    TRVBorderStyle Style = rvbNone;
    int Width = 1;
    QColor Color = QColor(0, 0, 0);
    unsigned Sides = rvsAllSides;
    int InnerSpacing = 0;

    bool operator==(const TRVBorder&) const = default;
};

// One paragraph style. Lengths are pixels at 96 per inch.
struct TParaInfo {
    QString StyleName;
    bool Standard = false;
    TRVAlignment Alignment = rvaLeft;
    int FirstIndent = 0;
    int LeftIndent = 0;
    int RightIndent = 0;
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int LineSpacing = 100;  // percent
    unsigned Options = 0;   // TRVParaOption bits
    QColor BackColor;       // invalid: none
    TRVBorder Border;

    bool HasOption(TRVParaOption AOption) const { return Options & AOption; }
    void SetOption(TRVParaOption AOption, bool AOn) { Options = AOn ? (Options | AOption) : (Options & ~unsigned(AOption)); }

    bool IsEqual(const TParaInfo& AOther) const;
    bool operator==(const TParaInfo& AOther) const;
};

enum TRVListType {
    rvlstBullet = 0,  // FormatString holds the bullet text
    rvlstDecimal = 1,
    rvlstLowerAlpha = 2,
    rvlstUpperAlpha = 3,
    rvlstLowerRoman = 4,
    rvlstUpperRoman = 5,
    rvlstPicture = 6,  // Picture holds the marker (PNG)
};

struct TRVListLevel {
    TRVListType ListType = rvlstBullet;
    QString FormatString = QStringLiteral("%s.");  // "%s" stands for the number
    int LeftIndent = 0;    // of the text
    int MarkerIndent = 0;  // of the marker
    int FirstIndent = 0;
    QString FontName = QStringLiteral("Arial");
    int FontSize = 10;
    QColor Color = QColor(0, 0, 0);
    int StartFrom = 1;
    QByteArray Picture;

    bool IsNumbered() const { return ListType >= rvlstDecimal && ListType <= rvlstUpperRoman; }
    // The marker text of the given number (1-based) or the bullet text.
    QString MarkerText(int ANumber) const;
    bool operator==(const TRVListLevel&) const = default;
};

struct TRVListInfo {
    QString StyleName;
    bool Standard = false;
    std::vector<TRVListLevel> Levels;

    // True when level 0 (or the first level) is numbered.
    bool HasNumbering() const;
    bool IsEqual(const TRVListInfo& AOther) const;
    bool operator==(const TRVListInfo& AOther) const;
};

// The styles of one kind in number order, with an index by their values, so
// that finding a style costs the same in a sheet of twenty styles or of a
// hundred thousand (a source of many formats). It reads like a vector. Any
// mutable access to the styles may change one, so it drops the index, which
// is built again at the next search; appending keeps it. A reference taken
// through mutable access must not be written through after a search. Like a
// vector, one list is not searched from two threads at once.
template <typename T>
class TStyleList {
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    TStyleList() = default;
    TStyleList(std::initializer_list<T> AItems) : FItems(AItems) {}
    TStyleList(const TStyleList& AOther) : FItems(AOther.FItems) {}
    TStyleList(TStyleList&& AOther) noexcept : FItems(std::move(AOther.FItems)) { AOther.DropIndex(); }
    TStyleList& operator=(const TStyleList& AOther) {
        if (this != &AOther) {
            FItems = AOther.FItems;
            DropIndex();
        }
        return *this;
    }
    TStyleList& operator=(TStyleList&& AOther) noexcept {
        if (this != &AOther) {
            FItems = std::move(AOther.FItems);
            DropIndex();
            AOther.DropIndex();
        }
        return *this;
    }
    TStyleList& operator=(std::vector<T> AItems) {
        FItems = std::move(AItems);
        DropIndex();
        return *this;
    }

    const std::vector<T>& Items() const { return FItems; }
    operator const std::vector<T>&() const { return FItems; }

    size_t size() const { return FItems.size(); }
    bool empty() const { return FItems.empty(); }
    const T& operator[](size_t AIndex) const { return FItems[AIndex]; }
    const T& at(size_t AIndex) const { return FItems.at(AIndex); }
    const T& front() const { return FItems.front(); }
    const T& back() const { return FItems.back(); }
    const_iterator begin() const { return FItems.begin(); }
    const_iterator end() const { return FItems.end(); }
    const_iterator cbegin() const { return FItems.cbegin(); }
    const_iterator cend() const { return FItems.cend(); }

    T& operator[](size_t AIndex) { return Changing()[AIndex]; }
    T& at(size_t AIndex) { return Changing().at(AIndex); }
    T& front() { return Changing().front(); }
    T& back() { return Changing().back(); }
    iterator begin() { return Changing().begin(); }
    iterator end() { return Changing().end(); }

    void push_back(const T& AStyle) { FItems.push_back(AStyle); }
    void push_back(T&& AStyle) { FItems.push_back(std::move(AStyle)); }
    template <typename... TArgs>
    T& emplace_back(TArgs&&... AArgs) {
        FItems.emplace_back(std::forward<TArgs>(AArgs)...);
        return Changing().back();
    }
    void reserve(size_t ACount) { FItems.reserve(ACount); }
    void clear() {
        FItems.clear();
        DropIndex();
    }
    iterator erase(const_iterator AFirst, const_iterator ALast) { return Changing().erase(AFirst, ALast); }
    iterator erase(const_iterator APosition) { return Changing().erase(APosition); }
    // Drops the styles numbered AFrom and above, keeping the index.
    void Truncate(size_t AFrom);

    // The lowest number of a style equal (IsEqual) to AStyle, -1 when none.
    int Find(const T& AStyle) const;

    bool operator==(const TStyleList& AOther) const { return FItems == AOther.FItems; }

private:
    std::vector<T>& Changing() {
        DropIndex();
        return FItems;
    }
    void DropIndex() const;
    // Brings the index up to the end of the list.
    void CatchUp() const;

    std::vector<T> FItems;
    // The index covers styles [0, FIndexed): by value hash the lowest number
    // of that hash, each style's hash and the next higher number of the
    // same hash (-1 at the end). Styles whose equality no hash can follow
    // (fuzzy colours) are listed apart in FUnhashed, in order.
    mutable size_t FIndexed = 0;
    mutable std::unordered_map<size_t, int> FFirst;
    mutable std::vector<size_t> FHashes;
    mutable std::vector<int> FNext;
    mutable std::vector<int> FUnhashed;
};

extern template class TStyleList<TFontInfo>;
extern template class TStyleList<TParaInfo>;
extern template class TStyleList<TRVListInfo>;

// Hash of the values a style's IsEqual compares (equal styles hash alike);
// false when the style has a value whose equality is fuzzy (a colour of
// extended range), which no hash can follow.
bool StyleValueHash(const TFontInfo& AStyle, size_t& AHash);
bool StyleValueHash(const TParaInfo& AStyle, size_t& AHash);
bool StyleValueHash(const TRVListInfo& AStyle, size_t& AHash);
// The same for one colour, mixed into AHash.
bool ColorValueHash(const QColor& AColor, size_t& AHash);

// The style sheet.
class TRVStyle {
public:
    TStyleList<TFontInfo> TextStyles;
    TStyleList<TParaInfo> ParaStyles;
    TStyleList<TRVListInfo> ListStyles;
    // Colours of a selection while the view has no focus.
    QColor InactiveSelColor = QColor(240, 240, 240);
    QColor InactiveSelTextColor = QColor(0, 0, 0);

    int TextStyleCount() const { return static_cast<int>(TextStyles.size()); }
    int ParaStyleCount() const { return static_cast<int>(ParaStyles.size()); }
    int ListStyleCount() const { return static_cast<int>(ListStyles.size()); }

    // Number of a style equal in all formatting properties, -1 when none.
    // ABaseStyle, when valid, is tried first; then all styles in order.
    int FindTextStyle(const TFontInfo& AStyle, int ABaseStyle = -1) const;
    int FindParaStyle(const TParaInfo& AStyle, int ABaseStyle = -1) const;
    int FindListStyle(const TRVListInfo& AStyle) const;
    // As the Find routines; when none is equal a copy is appended as a
    // non-standard style and its number returned.
    int FindOrAddTextStyle(const TFontInfo& AStyle, int ABaseStyle = -1);
    int FindOrAddParaStyle(const TParaInfo& AStyle, int ABaseStyle = -1);
    int FindOrAddListStyle(const TRVListInfo& AStyle);
    // Append a copy as a non-standard style; returns its number.
    int AddTextStyle(const TFontInfo& AStyle);
    int AddParaStyle(const TParaInfo& AStyle);
    int AddListStyle(const TRVListInfo& AStyle);

    // Delete the styles numbered AFrom and above (nothing when AFrom is past
    // the end). DeleteStylesFrom does it for text and paragraph styles.
    void DeleteTextStylesFrom(int AFrom);
    void DeleteParaStylesFrom(int AFrom);
    void DeleteListStylesFrom(int AFrom);
    void DeleteStylesFrom(int AFrom);

    // Style of a number, falling back to style 0 (or a default style when the
    // sheet is empty) for a number out of range.
    const TFontInfo& TextStyleOrDefault(int ANo) const;
    const TParaInfo& ParaStyleOrDefault(int ANo) const;

    bool operator==(const TRVStyle& AOther) const;
};

// The standard style sheet of both programs: text styles 0-16, paragraph
// styles 0-16 and list styles 0-2. Defined here once.
TRVStyle MakeStyleMain();

// One style record: a signature, name/value pairs and an end marker. Readers
// skip names they do not know and refuse damaged records with ERichTextError.
void WriteStyleRecord(const TFontInfo& AStyle, TStream& ADest);
void WriteStyleRecord(const TParaInfo& AStyle, TStream& ADest);
void WriteStyleRecord(const TRVListInfo& AStyle, TStream& ADest);
void ReadStyleRecord(TFontInfo& AStyle, TStream& ASource);
void ReadStyleRecord(TParaInfo& AStyle, TStream& ASource);
void ReadStyleRecord(TRVListInfo& AStyle, TStream& ASource);

}  // namespace zel
