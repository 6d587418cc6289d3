#pragma once

// The rich-text document: a flat list of items grouped into paragraphs. Every
// item says whether it starts a paragraph (or a new line inside one); a table
// is one item whose cells are documents of their own, so item numbers of a
// document count a table as one item. Documents are values: copying one
// copies its tables and cells.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichSearchOptions.h"

namespace zel {

class TStream;
class TRichTable;

enum TRichItemKind : uint8_t {
    rikText = 0,
    rikBreak = 1,  // horizontal line of a width (thickness) and colour, a paragraph of its own
    rikPicture = 2,
    rikTable = 3,
    rikListMarker = 4,  // first item of a list paragraph
    rikPageBreak = 5,   // a paragraph of its own; the next paragraph starts a page
    rikControl = 6,     // radio button, check box, line edit or button inside the text
};

// Item style numbers of the non-text items (text items have their text style).
constexpr int rvsBreak = -1;
constexpr int rvsPicture = -3;
constexpr int rvsComponent = -5;
constexpr int rvsPageBreak = -7;
constexpr int rvsTable = -60;
constexpr int rvsListMarker = -101;

enum TRichItemStart : uint8_t {
    risSameParagraph = 0,  // continues the paragraph of the item before
    risNewParagraph = 1,
    risNewLine = 2,  // continues the paragraph on a new line
};

enum TRichPictureFormat : uint8_t { rpfUnknown = 0, rpfGIF = 1, rpfJPEG = 2, rpfPNG = 3, rpfBMP = 4 };

enum TRVVAlign : uint8_t { rvvaBaseline = 0, rvvaMiddle = 1, rvvaTop = 2, rvvaBottom = 3 };

// Drawn over a decoded picture (an answer marked on a question's picture).
using TRichPictureOverlay = std::function<void(QImage& APicture)>;

// A picture keeps its original bytes; it is decoded only to be shown.
struct TRichPicture {
    TRichPictureFormat Format = rpfUnknown;
    QByteArray Data;
    // A picture drawn to be shown (PictureToShow) holds its pixels and no
    // bytes: it is encoded, as Format, only when something stores it. Held
    // by pointer, so the many items that are no such picture carry no image.
    std::shared_ptr<const QImage> Drawn;
    // Drawn over the decoded bytes each time they are decoded, so a marked
    // picture is printed from its own bytes, never kept decoded. Shared by
    // copies; stored (StoredData) as the picture it makes.
    std::shared_ptr<const TRichPictureOverlay> Overlay;
    int Width = 0;  // display size in pixels; 0 takes the picture's own
    int Height = 0;
    TRVVAlign VAlign = rvvaBaseline;

    static TRichPictureFormat DetectFormat(const QByteArray& AData);
    // A picture of the given bytes, its format taken from their signature.
    static TRichPicture FromData(const QByteArray& AData);
    // A picture encoded from an image (PNG, or JPEG of the given quality).
    static TRichPicture FromImage(const QImage& AImage, TRichPictureFormat AFormat = rpfPNG, int AQuality = 100);

    QImage Image() const;  // null when the bytes do not decode
    // Image() into AImage, whose pixels are written over where they are of
    // the picture's size and format and AImage holds them alone: pictures
    // drawn one after the other through one image are decoded without a
    // fresh allocation each. False, and AImage null, when the bytes do not
    // decode.
    bool DecodeInto(QImage& AImage) const;
    // No bytes and no drawn pixels: nothing to show.
    bool IsEmpty() const { return Data.isEmpty() && (!Drawn || Drawn->isNull()); }
    // The bytes to store: Data, or the drawn pixels encoded (with an
    // overlay, the picture it makes, encoded).
    QByteArray StoredData() const;
    QSize NaturalSize() const;
    QSize DisplaySize() const;
    // Drawn pictures compare by their pixels.
    bool operator==(const TRichPicture& AOther) const;
};

enum TRichControlKind : uint8_t { rckRadioButton = 0, rckCheckBox = 1, rckLineEdit = 2, rckButton = 3 };

// A control inside the text: what it is and the state it holds. The view
// that shows the document owns the widget of each control item.
struct TRichControl {
    TRichControlKind Kind = rckCheckBox;
    QString Name;
    QString Text;  // caption, or the text of a line edit
    bool Checked = false;
    int Width = 0;  // 0 takes the widget's size hint
    int Height = 0;
    TRVVAlign VAlign = rvvaBaseline;
    // Names the item to the view that shows it, so that the widget the view
    // keeps for it follows the item when items before it come and go (and a
    // copy of the item, shown elsewhere, is shown with a widget of its own).
    // Set by the view; neither stored nor compared.
    quint64 ViewKey = 0;

    bool operator==(const TRichControl& AOther) const;
};

struct TRichListMarker {
    int ListNo = 0;
    int Level = 0;
    int StartFrom = 1;
    bool Reset = false;  // numbering starts again at StartFrom
    bool operator==(const TRichListMarker&) const = default;
};

struct TRichBreak {
    int Width = 1;
    QColor Color;  // invalid: the text colour
    bool operator==(const TRichBreak&) const = default;
};

// A member that most items do without, held by pointer and made on first
// write: a text item (the bulk of any document) carries no picture, control,
// line or list fields, which keeps a document of many short runs small.
// Reading an absent part gives its default value.
template <typename T>
class TRichItemPart {
public:
    TRichItemPart() = default;
    TRichItemPart(const TRichItemPart& AOther) : FValue(AOther.FValue ? std::make_unique<T>(*AOther.FValue) : nullptr) {}
    TRichItemPart(TRichItemPart&&) noexcept = default;
    TRichItemPart& operator=(const TRichItemPart& AOther) {
        if (this != &AOther)
            FValue = AOther.FValue ? std::make_unique<T>(*AOther.FValue) : nullptr;
        return *this;
    }
    TRichItemPart& operator=(TRichItemPart&&) noexcept = default;
    TRichItemPart& operator=(const T& AValue) {
        Value() = AValue;
        return *this;
    }
    TRichItemPart& operator=(T&& AValue) {
        Value() = std::move(AValue);
        return *this;
    }

    const T& operator*() const { return FValue ? *FValue : Default(); }
    T& operator*() { return Value(); }
    const T* operator->() const { return &**this; }
    T* operator->() { return &Value(); }
    operator const T&() const { return **this; }
    operator T&() { return Value(); }
    bool operator==(const TRichItemPart& AOther) const { return **this == *AOther; }
    bool operator==(const T& AValue) const { return **this == AValue; }

private:
    T& Value() {
        if (!FValue)
            FValue = std::make_unique<T>();
        return *FValue;
    }
    static const T& Default() {
        static const T value;
        return value;
    }
    std::unique_ptr<T> FValue;
};

class TRichItem {
public:
    TRichItem();
    explicit TRichItem(TRichItemKind AKind);
    TRichItem(const TRichItem& AOther);
    TRichItem(TRichItem&& AOther) noexcept;
    TRichItem& operator=(const TRichItem& AOther);
    TRichItem& operator=(TRichItem&& AOther) noexcept;
    ~TRichItem();

    TRichItemKind Kind = rikText;
    TRichItemStart Start = risNewParagraph;
    int StyleNo = 0;  // text style (text items)
    int ParaNo = 0;   // paragraph style of the item's paragraph
    int VShift = 0;   // extra vertical shift of this item, percent of the font height
    QString Tag;
    QString Text;     // text items
    TRichItemPart<TRichBreak> Break;
    TRichItemPart<TRichPicture> Picture;
    TRichItemPart<TRichListMarker> Marker;
    TRichItemPart<TRichControl> Control;

    bool IsText() const { return Kind == rikText; }
    bool StartsParagraph() const { return Start == risNewParagraph; }
    // The text style of a text item, else the rvs* number of its kind.
    int ItemStyle() const;

    TRichTable* Table() { return FTable.get(); }
    const TRichTable* Table() const { return FTable.get(); }
    void SetTable(const TRichTable& ATable);
    void SetTable(TRichTable&& ATable);

    bool operator==(const TRichItem& AOther) const;

private:
    std::unique_ptr<TRichTable> FTable;
};

class TRichDocument;

// One shared text per ASCII character (AChar below 128), for items of one
// character: a source of millions of one-letter lines or runs would hold an
// allocation of its own for each.
const QString& AsciiCharText(char16_t AChar);

// Style numbers changed on the way to storage (text, paragraph and list
// styles; a missing function keeps the number).
struct TRichStyleNumbers {
    std::function<int(int)> Text;
    std::function<int(int)> Para;
    std::function<int(int)> List;
};

// Where a search found its text: the document (the top one or a cell's),
// the item and character offset where the match starts, its length, and the
// paragraph in reading order (over cells too) that a following search
// continues from.
struct TRichSearchHit {
    const TRichDocument* Document = nullptr;
    int ItemNo = -1;
    int Offset = 0;
    int Length = 0;
    int TopItemNo = -1;  // the item of the searched document that holds the match
    int Paragraph = -1;
    int ParaOffset = 0;
};

class TRichDocument {
public:
    std::vector<TRichItem> Items;

    int ItemCount() const { return static_cast<int>(Items.size()); }
    bool IsEmpty() const { return Items.empty(); }
    TRichItem& Item(int AIndex) { return Items.at(AIndex); }
    const TRichItem& Item(int AIndex) const { return Items.at(AIndex); }
    void Clear() { Items.clear(); }

    // Adding at the end. AParaNo >= 0 starts a new paragraph of that style,
    // -1 continues the last paragraph (a first item always starts one, of
    // style 0). Each returns the number of the (first) item added.
    int AddText(const QString& AText, int AStyleNo, int AParaNo = -1, const QString& ATag = {});
    // As AddText, with CR, LF and CR LF starting new paragraphs of the same style.
    int AddTextNL(const QString& AText, int AStyleNo, int AParaNo = -1, const QString& ATag = {});
    int AddBreak(int AWidth = 1, const QColor& AColor = {});
    int AddPicture(const TRichPicture& APicture, int AParaNo = -1, const QString& ATag = {});
    // Tables, breaks and page breaks always start a paragraph; with -1 it is
    // of the last paragraph's style.
    int AddTable(const TRichTable& ATable, int AParaNo = -1, const QString& ATag = {});
    int AddTable(TRichTable&& ATable, int AParaNo = -1, const QString& ATag = {});
    int AddListMarker(int AListNo, int ALevel, int AParaNo, int AStartFrom = 1, bool AReset = false);
    int AddPageBreak();
    int AddControl(const TRichControl& AControl, int AParaNo = -1, const QString& ATag = {});
    int AddItem(TRichItem AItem, int AParaNo);
    // Appends another document; its first item starts a new paragraph.
    void AppendDocument(const TRichDocument& AOther);
    // The same, taking the other's items over; it is left empty.
    void AppendDocument(TRichDocument&& AOther);

    // Inserting and deleting keep the paragraph structure whole: an item
    // that followed a deleted paragraph start starts the paragraph itself.
    void InsertItem(int AIndex, TRichItem AItem);
    void DeleteItems(int AIndex, int ACount);

    // Paragraphs (numbered from 0 in this document; tables count as one).
    int ParagraphCount() const;
    int ParagraphOfItem(int AItemNo) const;
    int ParagraphFirstItem(int AParagraph) const;
    int ParagraphLastItem(int AParagraph) const;
    // Texts of the paragraph's text items joined.
    QString ParagraphText(int AParagraph) const;
    // The paragraph style of the paragraph holding the item, for all its items.
    void SetParaStyle(int AItemNo, int AParaNo);
    // Plain text: paragraphs ended by line feeds, cells by tabs.
    QString PlainText() const;
    // A copy of the paragraphs AFirst..ALast.
    TRichDocument ExtractParagraphs(int AFirst, int ALast) const;

    // Depth-first walk over every item, the items of table cells right after
    // their table. The visitor returns false to stop; the result says whether
    // the walk ran to the end.
    bool ForEachItem(const std::function<bool(TRichDocument&, int)>& AVisitor);
    bool ForEachItem(const std::function<bool(const TRichDocument&, int)>& AVisitor) const;

    // Style numbers outside the sheet become 0 (text, paragraph and list
    // styles), in cells too.
    void ConvertUnknownStylesToZero(const TRVStyle& AStyle);

    // Our stream format (see RichDocument.cpp). Load replaces the content,
    // reading one document from the stream's position; an empty remainder is
    // an empty document. With a style sheet unknown style numbers become 0.
    void SaveToStream(TStream& ADest) const;
    void LoadFromStream(TStream& ASource, const TRVStyle* AStyle = nullptr);
    // As LoadFromStream, but a damaged stream leaves the document empty and
    // answers false instead of raising.
    bool TryLoadFromStream(TStream& ASource, const TRVStyle* AStyle = nullptr);
    QByteArray SaveToBytes() const;
    // As SaveToBytes, with the style numbers written as ANumbers gives them.
    QByteArray SaveToBytes(const TRichStyleNumbers& ANumbers) const;
    void LoadFromBytes(const QByteArray& AData, const TRVStyle* AStyle = nullptr);

    // Search. FindText continues after (down) or before (up) AHit; a hit
    // with no document starts at the beginning (down) or the end (up).
    bool FindText(const QString& AText, TRVESearchOptions AOptions, TRichSearchHit& AHit) const;
    bool ContainsText(const QString& AText, TRVESearchOptions AOptions) const;

    bool operator==(const TRichDocument& AOther) const { return Items == AOther.Items; }

private:
    // The rules from item AFrom on; the items before it keep to them.
    void EnsureStructure(int AFrom = 0);
    // The rules for items appended from AFirst on.
    void FinishAppend(int AFirst);
    friend class TRichDocumentReader;
};

enum TRVCellVAlign : uint8_t { rvcvaTop = 0, rvcvaMiddle = 1, rvcvaBottom = 2 };

struct TRichTableCell {
    TRichDocument Document;
    QColor Color;  // invalid: no colour
    unsigned VisibleBorders = rvsAllSides;
    int BestWidth = 0;  // > 0 pixels, < 0 percent of the table, 0 automatic
    int BestHeight = 0;
    TRVCellVAlign VAlign = rvcvaTop;
    int ColSpan = 1;
    int RowSpan = 1;

    bool operator==(const TRichTableCell&) const = default;
};

// Table options.
enum TRichTableOption : unsigned {
    rvtoHideGridLines = 0x01,
    rvtoNoRowAdding = 0x02,
    rvtoNoSizing = 0x04,
    rvtoNoSelection = 0x08,
};

class TRichTable {
public:
    explicit TRichTable(int ARows = 1, int ACols = 1);

    int RowCount() const { return FRows; }
    int ColCount() const { return FCols; }
    TRichTableCell& Cell(int ARow, int ACol);
    const TRichTableCell& Cell(int ARow, int ACol) const;
    // Resizes, keeping the cells that stay.
    void SetSize(int ARows, int ACols);
    // Joins a block of cells into its top-left cell, whose document receives
    // the others' items; spans are clipped to the table.
    void MergeCells(int ARow, int ACol, int AColSpan, int ARowSpan);
    // True for a cell hidden under another cell's span.
    bool IsCovered(int ARow, int ACol) const;
    // IsCovered for every cell at once, row by row, in time linear in the
    // cell count whatever the spans are; passes over the whole table use it.
    std::vector<char> CoveredCells() const;
    // Makes spans fit the table and not overlap (a span that would overlap
    // an earlier one is dropped).
    void NormalizeSpans();

    QColor Color;  // invalid: none
    int BorderWidth = 0;
    QColor BorderColor = QColor(0, 0, 0);
    TRVBorderStyle BorderStyle = rvbSingle;
    int CellBorderWidth = 0;
    QColor CellBorderColor = QColor(0, 0, 0);
    TRVBorderStyle CellBorderStyle = rvbSingle;
    int CellHSpacing = 2;
    int CellVSpacing = 2;
    int BorderHSpacing = 2;
    int BorderVSpacing = 2;
    int CellPadding = 1;
    int BestWidth = 0;  // > 0 pixels, < 0 percent, 0 automatic
    unsigned Options = 0;
    // Made by a read-only view around a text of the author's (the question,
    // a choice): shown across the view, its cells stand as the editor's
    // page does. Neither stored nor compared, so a copy out of a view is a
    // plain table.
    bool ViewPage = false;

    void SetCellSpacing(int AValue) { CellHSpacing = CellVSpacing = AValue; }

    bool operator==(const TRichTable& AOther) const;

private:
    int FRows;
    int FCols;
    std::vector<TRichTableCell> FCells;
};

}  // namespace zel
