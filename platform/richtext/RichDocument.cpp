/*
 * Keeps a rich-text document as a flat list of items (text, breaks, pictures, tables, list
 * markers, page breaks, controls), grouped into paragraphs by each item's start flag; table cells
 * hold whole nested documents. The building routines set each item's start flag and paragraph
 * style, and insertion, deletion, appending and loading finish with EnsureStructure so the
 * paragraph rules hold again. Saving writes the versioned binary format described below through
 * WriteBody and WritePayload, optionally renumbering styles on the way. Loading reads it back
 * through TRichDocumentReader, which checks lengths and depth and clamps numbers before the result
 * replaces the document. Search flattens the item tree into paragraphs of text and maps each hit
 * back to its document, item and offset.
 */
#include "platform/richtext/RichDocument.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <utility>

#include "platform/Streams.h"
#include "platform/WorkPoll.h"
#include "platform/richtext/RVBinaryIO.h"
#include "platform/richtext/RichItemIO.h"
#include "platform/richtext/ShownPicture.h"

// Document stream format, version 1.0 (all numbers little-endian):
//
//   magic "ZRVD", uint8 major version (1), uint8 minor version (0),
//   uint16 reserved (0), then a body.
//   body  = int32 item count, then the items.
//   item  = uint8 kind, int32 payload length, payload. A reader skips what a
//           later minor version adds at the end of a payload, and items of
//           kinds it does not know when the stream's minor version is newer.
//   payload = uint8 start (0 same paragraph, 1 new paragraph, 2 new line),
//           int32 paragraph style, string tag, then by kind:
//     text:      int32 text style, string text, int32 vertical shift
//     break:     int32 width, colour
//     picture:   uint8 format, bytes data, int32 width, int32 height, uint8 vertical alignment
//     table:     int32 rows, int32 columns, colour, int32 border width,
//                colour border, uint8 border style, int32 cell border width,
//                colour cell border, uint8 cell border style, int32 cell
//                h/v spacing, int32 border h/v spacing, int32 padding,
//                int32 best width, uint32 options, then rows x columns cells
//                in row order: colour, uint8 visible borders, int32 best
//                width, int32 best height, uint8 vertical alignment, int32
//                column span, int32 row span, body
//     list marker: int32 list style, int32 level, int32 start value, uint8 reset
//     page break: nothing more
//     control:   uint8 kind, string name, string text, uint8 checked,
//                int32 width, int32 height, uint8 vertical alignment
//   string = int32 byte count + UTF-8; bytes = int32 count + bytes;
//   colour = uint8 valid + uint32 ARGB.
// Every count and length is checked against the bytes left; tables nest at
// most kMaxDepth deep.

namespace zel {

namespace {

// The first four bytes of every stream; ReadHeader is given them to check.
constexpr char kMagic[4] = {'Z', 'R', 'V', 'D'};
// A stream of another major version is not read; the minor version is written as kMinorVersion and
// read back to tell skippable kinds from damage.
constexpr uint8_t kMajorVersion = 1;
constexpr uint8_t kMinorVersion = 0;
// ReadBody accepts depth up to 16 but ReadTable only below 16, so a body at depth 16 may hold no
// table; top-level tables are read at depth 0.
constexpr int kMaxDepth = 16;
// Row and column limits are checked in ReadTable before any cells are allocated.
constexpr int kMaxTableRows = 100000;
constexpr int kMaxTableCols = 1000;

// Letters, digits and underscore count as word characters for whole-word search; everything else,
// including U+FFFC and U+2028, ends a word.
bool IsWordChar(QChar AChar) { return AChar.isLetterOrNumber() || AChar == u'_'; }

}  // namespace

// ---- pictures and controls ----

TRichPictureFormat TRichPicture::DetectFormat(const QByteArray& AData) {
    // The format is told only by the leading signature bytes of each known format; anything else,
    // empty data included, is rpfUnknown.
    if (AData.startsWith("GIF8"))
        return rpfGIF;
    if (AData.startsWith("\xFF\xD8\xFF"))
        return rpfJPEG;
    if (AData.startsWith("\x89PNG"))
        return rpfPNG;
    if (AData.startsWith("BM"))
        return rpfBMP;
    return rpfUnknown;
}

// The bytes are kept as given and only their format is sniffed, so damaged data shows up only when
// DecodeInto fails.
TRichPicture TRichPicture::FromData(const QByteArray& AData) {
    TRichPicture picture;
    picture.Format = DetectFormat(AData);
    picture.Data = AData;
    return picture;
}

// Encodes to JPEG only when AFormat asks for it, otherwise to PNG. JPEG has no alpha, so an image
// with alpha is flattened to RGB32 first; the quality is passed only to JPEG, PNG gets -1. When
// saving fails the picture is returned with no data and its default format.
TRichPicture TRichPicture::FromImage(const QImage& AImage, TRichPictureFormat AFormat, int AQuality) {
    TRichPicture picture;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    const bool jpeg = AFormat == rpfJPEG;
    const QImage source = jpeg && AImage.hasAlphaChannel() ? AImage.convertToFormat(QImage::Format_RGB32) : AImage;
    if (source.save(&buffer, jpeg ? "JPEG" : "PNG", jpeg ? AQuality : -1)) {
        picture.Format = jpeg ? rpfJPEG : rpfPNG;
        picture.Data = data;
    }
    return picture;
}

// Gives a picture that has pixels but no encoded data: DecodeInto hands back the shared pixels and
// StoredData encodes them only when the document is saved. Copies of the picture share the same
// QImage.
TRichPicture PictureToShow(const QImage& AImage) {
    TRichPicture picture;
    picture.Format = rpfPNG;
    picture.Drawn = std::make_shared<const QImage>(AImage);
    return picture;
}

// Decodes anew on every call; the result is null when the data cannot be read.
QImage TRichPicture::Image() const {
    QImage image;
    DecodeInto(image);
    return image;
}

// Fills AImage in place so that a caller can reuse its buffer across pictures. With no encoded
// data it yields the drawn pixels, or null when there are none, and the return says whether the
// image is non-null.
bool TRichPicture::DecodeInto(QImage& AImage) const {
    if (Data.isEmpty()) {
        AImage = Drawn ? *Drawn : QImage();
        return !AImage.isNull();
    }
    // Pixels another holds (a recorded page) are left to it, not copied.
    if (!AImage.isDetached())
        AImage = QImage();
    // QImageReader reads from the buffer's copy of Data; the picture itself is not changed.
    QBuffer buffer;
    buffer.setData(Data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A failed read may leave the pixels of the picture before.
    if (!reader.read(&AImage) || AImage.isNull()) {
        AImage = QImage();
        return false;
    }
    // The overlay runs only when it is set and callable, after a successful decode, so a failed
    // decode never reaches it.
    if (Overlay && *Overlay) {
        // The overlay paints on the pixels as decoded (a photo's RGB32, which
        // stays opaque and prints with no mask); only a format a painter
        // cannot paint on is converted, each conversion costing as much as
        // the decoding.
        switch (AImage.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            break;
        default:
            // The conversion keeps an alpha channel when there is one, so transparent pictures
            // stay transparent under the overlay.
            AImage = AImage.convertToFormat(AImage.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                     : QImage::Format_RGB32);
            break;
        }
        (*Overlay)(AImage);
    }
    return true;
}

// The bytes a stream stores. With data and an overlay, the picture is decoded, overlaid and
// encoded again so the overlay is saved with it (JPEG stays JPEG, every other format becomes PNG).
// Data without an overlay is stored as it is, and a picture with no usable pixels stores empty
// data.
QByteArray TRichPicture::StoredData() const {
    if (!Data.isEmpty() && Overlay && *Overlay)
        return FromImage(Image(), Format == rpfJPEG ? rpfJPEG : rpfPNG).Data;
    if (!Data.isEmpty() || !Drawn || Drawn->isNull())
        return Data;
    // Pixels without encoded data, from PictureToShow, are encoded only here.
    return FromImage(*Drawn, Format == rpfJPEG ? rpfJPEG : rpfPNG).Data;
}

// Pixels are compared only when the two pictures do not share the same drawn image; the overlay is
// compared as a handle, not by what it paints.
bool TRichPicture::operator==(const TRichPicture& AOther) const {
    const auto pixels = [](const TRichPicture& APicture) { return APicture.Drawn ? *APicture.Drawn : QImage(); };
    return Format == AOther.Format && Data == AOther.Data && Width == AOther.Width && Height == AOther.Height &&
           VAlign == AOther.VAlign && Overlay == AOther.Overlay &&
           (Drawn == AOther.Drawn || pixels(*this) == pixels(AOther));
}

// Asks the reader for the size held in the image header, which costs no decoding; only when the
// header gives none is the whole picture decoded. Data is copied first because QBuffer needs a
// non-const byte array.
QSize TRichPicture::NaturalSize() const {
    if (Data.isEmpty())
        return Drawn ? Drawn->size() : QSize();
    QByteArray data = Data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    return size.isValid() ? size : Image().size();
}

// A set width or height is kept and the other side follows the natural aspect ratio: a 400x300
// picture with Width 200 and Height 0 shows as 200x150. Integer division rounds down, and with
// neither side set the natural size is used.
QSize TRichPicture::DisplaySize() const {
    if (Width > 0 && Height > 0)
        return QSize(Width, Height);
    const QSize natural = NaturalSize();
    if (Width > 0 && natural.width() > 0)
        return QSize(Width, natural.height() * Width / natural.width());
    if (Height > 0 && natural.height() > 0)
        return QSize(natural.width() * Height / natural.height(), Height);
    return natural;
}

bool TRichControl::operator==(const TRichControl& AOther) const {
    return Kind == AOther.Kind && Name == AOther.Name && Text == AOther.Text && Checked == AOther.Checked &&
           Width == AOther.Width && Height == AOther.Height && VAlign == AOther.VAlign;
}

// ---- items ----

const QString& AsciiCharText(char16_t AChar) {
    // The 128 one-character strings are built once, on first use. The mask keeps every index in
    // range: 0xC1 & 0x7F gives 0x41, so any code above 127 maps onto a lower one.
    static const std::array<QString, 128> texts = [] {
        std::array<QString, 128> result;
        for (size_t c = 0; c < result.size(); ++c)
            result[c] = QString(QChar(static_cast<char16_t>(c)));
        return result;
    }();
    return texts[AChar & 0x7F];
}

TRichItem::TRichItem() = default;
TRichItem::TRichItem(TRichItemKind AKind) : Kind(AKind) {}
TRichItem::~TRichItem() = default;
TRichItem::TRichItem(TRichItem&& AOther) noexcept = default;
TRichItem& TRichItem::operator=(TRichItem&& AOther) noexcept = default;

// FTable is a unique pointer, so a copy gets its own deep copy of the table; every other member is
// copied as it is.
TRichItem::TRichItem(const TRichItem& AOther)
    : Kind(AOther.Kind),
      Start(AOther.Start),
      StyleNo(AOther.StyleNo),
      ParaNo(AOther.ParaNo),
      VShift(AOther.VShift),
      Tag(AOther.Tag),
      Text(AOther.Text),
      Break(AOther.Break),
      Picture(AOther.Picture),
      Marker(AOther.Marker),
      Control(AOther.Control),
      FTable(AOther.FTable ? std::make_unique<TRichTable>(*AOther.FTable) : nullptr) {}

// The copy is made before *this is touched, so a copy that throws leaves the item unchanged.
TRichItem& TRichItem::operator=(const TRichItem& AOther) {
    if (this != &AOther) {
        TRichItem copy(AOther);
        *this = std::move(copy);
    }
    return *this;
}

// Text items report their own text style number; every other kind reports the rvs constant of its
// kind. An out-of-range kind falls back to rvsBreak.
int TRichItem::ItemStyle() const {
    switch (Kind) {
    case rikText:
        return StyleNo;
    case rikBreak:
        return rvsBreak;
    case rikPicture:
        return rvsPicture;
    case rikTable:
        return rvsTable;
    case rikListMarker:
        return rvsListMarker;
    case rikPageBreak:
        return rvsPageBreak;
    case rikControl:
        return rvsComponent;
    }
    return rvsBreak;
}

// Both overloads replace any table the item held.
void TRichItem::SetTable(const TRichTable& ATable) { FTable = std::make_unique<TRichTable>(ATable); }
void TRichItem::SetTable(TRichTable&& ATable) { FTable = std::make_unique<TRichTable>(std::move(ATable)); }

// After the fields every item has, only the fields of the item's own kind are compared, so
// leftovers in fields of other kinds do not count. Two table items without a table are equal, and
// one with and one without are not.
bool TRichItem::operator==(const TRichItem& AOther) const {
    if (Kind != AOther.Kind || Start != AOther.Start || ParaNo != AOther.ParaNo || Tag != AOther.Tag)
        return false;
    switch (Kind) {
    case rikText:
        return StyleNo == AOther.StyleNo && Text == AOther.Text && VShift == AOther.VShift;
    case rikBreak:
        return Break == AOther.Break;
    case rikPicture:
        return Picture == AOther.Picture;
    case rikTable:
        return (FTable && AOther.FTable) ? *FTable == *AOther.FTable : FTable == AOther.FTable;
    case rikListMarker:
        return Marker == AOther.Marker;
    case rikPageBreak:
        return true;
    case rikControl:
        return Control == AOther.Control;
    }
    return false;
}

// ---- tables ----

TRichTable::TRichTable(int ARows, int ACols)
    : FRows(std::max(1, ARows)), FCols(std::max(1, ACols)), FCells(size_t(FRows) * size_t(FCols)) {}

// Cells are stored row by row; an index outside the table throws std::out_of_range instead of
// reading past the vector.
TRichTableCell& TRichTable::Cell(int ARow, int ACol) {
    if (ARow < 0 || ARow >= FRows || ACol < 0 || ACol >= FCols)
        throw std::out_of_range("table cell");
    return FCells[size_t(ARow) * size_t(FCols) + size_t(ACol)];
}

// Shares the bounds check of the mutable overload, which changes nothing.
const TRichTableCell& TRichTable::Cell(int ARow, int ACol) const {
    return const_cast<TRichTable*>(this)->Cell(ARow, ACol);
}

// The table stays at least 1x1. Cells within both sizes are moved to their place in the new
// row-major layout and all others are dropped with their content: shrinking 3x4 to 2x2 keeps rows
// 0-1, columns 0-1. Spans are normalized again because a kept span may now reach past the edge.
void TRichTable::SetSize(int ARows, int ACols) {
    ARows = std::max(1, ARows);
    ACols = std::max(1, ACols);
    std::vector<TRichTableCell> cells(size_t(ARows) * size_t(ACols));
    for (int r = 0; r < std::min(ARows, FRows); ++r)
        for (int c = 0; c < std::min(ACols, FCols); ++c)
            cells[size_t(r) * size_t(ACols) + size_t(c)] = std::move(Cell(r, c));
    FCells = std::move(cells);
    FRows = ARows;
    FCols = ACols;
    NormalizeSpans();
}

// An origin outside the table is ignored, and the spans are clamped to the table: ACol 1 with
// AColSpan 5 in three columns becomes a span of 2. Every other cell in the rectangle hands its
// content to the target, row by row, and is cleared back to 1x1.
void TRichTable::MergeCells(int ARow, int ACol, int AColSpan, int ARowSpan) {
    if (ARow < 0 || ARow >= FRows || ACol < 0 || ACol >= FCols)
        return;
    AColSpan = std::clamp(AColSpan, 1, FCols - ACol);
    ARowSpan = std::clamp(ARowSpan, 1, FRows - ARow);
    TRichTableCell& target = Cell(ARow, ACol);
    for (int r = ARow; r < ARow + ARowSpan; ++r)
        for (int c = ACol; c < ACol + AColSpan; ++c) {
            if (r == ARow && c == ACol)
                continue;
            TRichTableCell& other = Cell(r, c);
            if (!other.Document.IsEmpty())
                target.Document.AppendDocument(other.Document);
            other.Document.Clear();
            other.ColSpan = other.RowSpan = 1;
        }
    target.ColSpan = AColSpan;
    target.RowSpan = ARowSpan;
    NormalizeSpans();
}

// Checks every cell above and to the left whose span reaches this one, so each call costs up to
// rows x columns; CoveredCells answers for the whole table in one pass.
bool TRichTable::IsCovered(int ARow, int ACol) const {
    for (int r = 0; r <= ARow; ++r)
        for (int c = 0; c <= ACol; ++c) {
            if (r == ARow && c == ACol)
                continue;
            const TRichTableCell& cell = Cell(r, c);
            if (r + cell.RowSpan > ARow && c + cell.ColSpan > ACol)
                return true;
        }
    return false;
}

std::vector<char> TRichTable::CoveredCells() const {
    // Each cell's span is a rectangle clipped to the table; a cell is covered
    // when a rectangle other than its own holds it. The rectangles are counted
    // with a two-dimensional difference array, so overlapping or unnormalized
    // spans cost nothing extra.
    const size_t stride = size_t(FCols) + 1;
    // One extra row and column keep the -1 marks at r1 == FRows or c1 == FCols inside the array.
    std::vector<int> delta((size_t(FRows) + 1) * stride, 0);
    std::vector<char> self(FCells.size(), 0);
    for (int r = 0; r < FRows; ++r)
        for (int c = 0; c < FCols; ++c) {
            const TRichTableCell& cell = Cell(r, c);
            // A span below 1 adds no rectangle, and such a cell does not count as its own origin.
            if (cell.RowSpan < 1 || cell.ColSpan < 1)
                continue;
            // The sums are made in 64 bits so that a huge span cannot overflow int before it is
            // clipped to the table.
            const size_t r1 = size_t(std::min<qint64>(FRows, qint64(r) + cell.RowSpan));
            const size_t c1 = size_t(std::min<qint64>(FCols, qint64(c) + cell.ColSpan));
            delta[size_t(r) * stride + size_t(c)] += 1;
            delta[size_t(r) * stride + c1] -= 1;
            delta[r1 * stride + size_t(c)] -= 1;
            delta[r1 * stride + c1] += 1;
            // A cell's own rectangle always covers its origin; marking it here lets that one count
            // be taken off below.
            self[size_t(r) * FCols + c] = 1;
        }
    std::vector<char> covered(FCells.size(), 0);
    // A running sum down each column followed by one along the row gives, for each cell, the
    // number of rectangles holding it. In a 2x2 table whose cell (0,0) spans 2x2, cell (1,1)
    // counts 2 (its own 1x1 and (0,0)'s), minus 1 for itself, so it is covered, while (0,0) counts
    // 1 - 1 = 0.
    std::vector<int> column(size_t(FCols), 0);  // running sums down each column
    for (int r = 0; r < FRows; ++r) {
        int count = 0;
        for (int c = 0; c < FCols; ++c) {
            column[size_t(c)] += delta[size_t(r) * stride + size_t(c)];
            count += column[size_t(c)];
            const size_t at = size_t(r) * FCols + c;
            covered[at] = count - self[at] > 0;
        }
    }
    return covered;
}

// Scans row by row so an earlier origin wins. A cell already covered falls back to 1x1; an
// uncovered one has its span clamped to the table, and if the span would reach a cell already
// covered it falls back to 1x1 too. In a 1x3 row where (0,0) and (0,1) both span 2, (0,1) is
// covered and becomes 1x1, its content left where it was.
void TRichTable::NormalizeSpans() {
    std::vector<char> covered(FCells.size(), 0);
    for (int r = 0; r < FRows; ++r)
        for (int c = 0; c < FCols; ++c) {
            TRichTableCell& cell = Cell(r, c);
            if (covered[size_t(r) * FCols + c]) {
                cell.ColSpan = cell.RowSpan = 1;
                continue;
            }
            cell.ColSpan = std::clamp(cell.ColSpan, 1, FCols - c);
            cell.RowSpan = std::clamp(cell.RowSpan, 1, FRows - r);
            bool free = true;
            for (int rr = r; rr < r + cell.RowSpan && free; ++rr)
                for (int cc = c; cc < c + cell.ColSpan; ++cc)
                    if ((rr != r || cc != c) && covered[size_t(rr) * FCols + cc]) {
                        free = false;
                        break;
                    }
            if (!free)
                cell.ColSpan = cell.RowSpan = 1;
            for (int rr = r; rr < r + cell.RowSpan; ++rr)
                for (int cc = c; cc < c + cell.ColSpan; ++cc)
                    if (rr != r || cc != c)
                        covered[size_t(rr) * FCols + cc] = 1;
        }
}

// Cells are compared with their content and spans, followed by every format field of the table.
bool TRichTable::operator==(const TRichTable& AOther) const {
    return FRows == AOther.FRows && FCols == AOther.FCols && FCells == AOther.FCells && Color == AOther.Color &&
           BorderWidth == AOther.BorderWidth && BorderColor == AOther.BorderColor &&
           BorderStyle == AOther.BorderStyle && CellBorderWidth == AOther.CellBorderWidth &&
           CellBorderColor == AOther.CellBorderColor && CellBorderStyle == AOther.CellBorderStyle &&
           CellHSpacing == AOther.CellHSpacing && CellVSpacing == AOther.CellVSpacing &&
           BorderHSpacing == AOther.BorderHSpacing && BorderVSpacing == AOther.BorderVSpacing &&
           CellPadding == AOther.CellPadding && BestWidth == AOther.BestWidth && Options == AOther.Options;
}

// ---- building ----

namespace {

// Items of these kinds stand alone in their paragraph. List markers are checked beside them at the
// call sites, since a marker starts its paragraph but text may follow it there.
bool IsBlockKind(TRichItemKind AKind) { return AKind == rikTable || AKind == rikBreak || AKind == rikPageBreak; }

}  // namespace

// Sets the new item's start flag and paragraph style. The first item always starts a paragraph,
// with a style of at least 0. A style given in AParaNo starts a new paragraph with that style.
// Without one, the item takes the style of the item before and starts a paragraph only when it is
// a block or marker, or follows a block. Any other item keeps a risNewLine flag, and every other
// flag it carries, risNewParagraph included, becomes risSameParagraph.
int TRichDocument::AddItem(TRichItem AItem, int AParaNo) {
    const bool block = IsBlockKind(AItem.Kind) || AItem.Kind == rikListMarker;
    const bool afterBlock = !Items.empty() && IsBlockKind(Items.back().Kind);
    if (Items.empty()) {
        AItem.Start = risNewParagraph;
        AItem.ParaNo = std::max(0, AParaNo);
    } else if (AParaNo >= 0) {
        AItem.Start = risNewParagraph;
        AItem.ParaNo = AParaNo;
    } else {
        AItem.ParaNo = Items.back().ParaNo;
        if (block || afterBlock)
            AItem.Start = risNewParagraph;
        else if (AItem.Start != risNewLine)
            AItem.Start = risSameParagraph;
    }
    Items.push_back(std::move(AItem));
    return ItemCount() - 1;
}

int TRichDocument::AddText(const QString& AText, int AStyleNo, int AParaNo, const QString& ATag) {
    TRichItem item(rikText);
    item.Text = AText;
    item.StyleNo = AStyleNo;
    item.Tag = ATag;
    return AddItem(std::move(item), AParaNo);
}

// CRLF and lone CR become LF before splitting, so "a\r\nb" gives two text items. Each line after
// the first passes the style of the item before, which is at least 0, so it starts a new paragraph
// with that style. An empty string still adds one empty text item, and a trailing newline adds an
// empty paragraph. The return is the number of the first item added.
int TRichDocument::AddTextNL(const QString& AText, int AStyleNo, int AParaNo, const QString& ATag) {
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    int first = -1;
    for (int i = 0; i < lines.size(); ++i) {
        int para = AParaNo;
        if (i > 0)
            para = Items.back().ParaNo;
        const int index = AddText(lines[i], AStyleNo, para, ATag);
        if (first < 0)
            first = index;
    }
    return first;
}

// The width is at least 1. As a block, the break always opens its own paragraph, keeping the style
// of the item before.
int TRichDocument::AddBreak(int AWidth, const QColor& AColor) {
    TRichItem item(rikBreak);
    item.Break->Width = std::max(1, AWidth);
    item.Break->Color = AColor;
    return AddItem(std::move(item), -1);
}

int TRichDocument::AddPicture(const TRichPicture& APicture, int AParaNo, const QString& ATag) {
    TRichItem item(rikPicture);
    item.Picture = APicture;
    item.Tag = ATag;
    return AddItem(std::move(item), AParaNo);
}

int TRichDocument::AddTable(const TRichTable& ATable, int AParaNo, const QString& ATag) {
    TRichItem item(rikTable);
    item.SetTable(ATable);
    item.Tag = ATag;
    return AddItem(std::move(item), AParaNo);
}

int TRichDocument::AddTable(TRichTable&& ATable, int AParaNo, const QString& ATag) {
    TRichItem item(rikTable);
    item.SetTable(std::move(ATable));
    item.Tag = ATag;
    return AddItem(std::move(item), AParaNo);
}

// The level is at least 0 and StartFrom is stored unchecked. A marker always starts a paragraph,
// even with no style given.
int TRichDocument::AddListMarker(int AListNo, int ALevel, int AParaNo, int AStartFrom, bool AReset) {
    TRichItem item(rikListMarker);
    item.Marker->ListNo = AListNo;
    item.Marker->Level = std::max(0, ALevel);
    item.Marker->StartFrom = AStartFrom;
    item.Marker->Reset = AReset;
    return AddItem(std::move(item), AParaNo);
}

int TRichDocument::AddPageBreak() { return AddItem(TRichItem(rikPageBreak), -1); }

int TRichDocument::AddControl(const TRichControl& AControl, int AParaNo, const QString& ATag) {
    TRichItem item(rikControl);
    item.Control = AControl;
    item.Tag = ATag;
    return AddItem(std::move(item), AParaNo);
}

// Both overloads leave the appended part to FinishAppend; the moving one leaves AOther with no
// items.
void TRichDocument::AppendDocument(const TRichDocument& AOther) {
    const int first = ItemCount();
    Items.insert(Items.end(), AOther.Items.begin(), AOther.Items.end());
    FinishAppend(first);
}

void TRichDocument::AppendDocument(TRichDocument&& AOther) {
    const int first = ItemCount();
    Items.insert(Items.end(), std::make_move_iterator(AOther.Items.begin()),
                 std::make_move_iterator(AOther.Items.end()));
    AOther.Items.clear();
    FinishAppend(first);
}

// Forces the first appended item to start a paragraph, so it cannot run on into the last paragraph
// before it. Its style number is kept as it came.
void TRichDocument::FinishAppend(int AFirst) {
    const int first = AFirst;
    if (first < ItemCount())
        Items[first].Start = risNewParagraph;
    // The appended text's lists start anew: a text counts its own items
    // wherever it is put (question after question in a printout).
    std::set<std::pair<int, int>> started;
    // Only the first marker of each (list, level) pair in the appended part is marked Reset; later
    // markers of the same pair continue its numbering.
    for (int i = first; i < ItemCount(); ++i)
        if (Items[i].Kind == rikListMarker && started.insert({Items[i].Marker->ListNo, Items[i].Marker->Level}).second)
            Items[i].Marker->Reset = true;
    // What stood before already keeps to the rules: a print appends
    // thousands of texts, each checked alone.
    EnsureStructure(first);
}

// The index is clamped to the list, so any value inserts somewhere. An item that does not start a
// paragraph takes the style of the item before it, and the whole document is then checked, which
// also turns an item put first into a paragraph start.
void TRichDocument::InsertItem(int AIndex, TRichItem AItem) {
    AIndex = std::clamp(AIndex, 0, ItemCount());
    if (AItem.Start != risNewParagraph && AIndex > 0)
        AItem.ParaNo = Items[AIndex - 1].ParaNo;
    Items.insert(Items.begin() + AIndex, std::move(AItem));
    EnsureStructure();
}

// A range outside the list or a count of zero or less does nothing, and a count past the end is
// clipped. When the deleted run began a paragraph, the item after it takes over the start, so with
// items [A new, B same, C new] deleting A makes B start a paragraph with its own style instead of
// joining the paragraph before.
void TRichDocument::DeleteItems(int AIndex, int ACount) {
    if (AIndex < 0 || AIndex >= ItemCount() || ACount <= 0)
        return;
    ACount = std::min(ACount, ItemCount() - AIndex);
    const bool startedParagraph = Items[AIndex].Start == risNewParagraph;
    Items.erase(Items.begin() + AIndex, Items.begin() + AIndex + ACount);
    if (startedParagraph && AIndex < ItemCount() && Items[AIndex].Start != risNewParagraph)
        Items[AIndex].Start = risNewParagraph;
    EnsureStructure();
}

// Every document keeps to these rules: the first item starts a paragraph;
// tables, breaks and page breaks stand alone in their paragraph; a list
// marker starts its paragraph; the items of a paragraph share its style.
void TRichDocument::EnsureStructure(int AFrom) {
    // Runs from AFrom so an append need only check what it added; Items[i - 1] is read only for i
    // above 0.
    for (int i = std::max(0, AFrom); i < ItemCount(); ++i) {
        TRichItem& item = Items[i];
        const bool block = IsBlockKind(item.Kind) || item.Kind == rikListMarker;
        // Start flags are only ever raised here, never cleared, so a paragraph start set by a
        // caller survives.
        if (i == 0 || block || IsBlockKind(Items[i - 1].Kind))
            item.Start = risNewParagraph;
        // Each follower copies the style of the item before it, so one paragraph's style flows
        // from its first item through all the rest.
        if (item.Start != risNewParagraph)
            item.ParaNo = Items[i - 1].ParaNo;
    }
}

// ---- paragraphs ----

int TRichDocument::ParagraphCount() const {
    // Paragraphs are counted, not stored: each item that starts one adds one.
    return static_cast<int>(std::count_if(Items.begin(), Items.end(),
                                          [](const TRichItem& AItem) { return AItem.StartsParagraph(); }));
}

// The paragraph index is 0-based and found by counting starts up to the item. It is -1 for an item
// outside the list or when no item up to it starts a paragraph.
int TRichDocument::ParagraphOfItem(int AItemNo) const {
    if (AItemNo < 0 || AItemNo >= ItemCount())
        return -1;
    int paragraph = -1;
    for (int i = 0; i <= AItemNo; ++i)
        if (Items[i].StartsParagraph())
            ++paragraph;
    return paragraph;
}

// A linear scan for the start of the AParagraph-th paragraph; -1 when there are fewer paragraphs.
int TRichDocument::ParagraphFirstItem(int AParagraph) const {
    if (AParagraph < 0)
        return -1;
    int paragraph = -1;
    for (int i = 0; i < ItemCount(); ++i)
        if (Items[i].StartsParagraph() && ++paragraph == AParagraph)
            return i;
    return -1;
}

// Walks on from the paragraph's first item until the next item that starts a paragraph, or the
// end.
int TRichDocument::ParagraphLastItem(int AParagraph) const {
    const int first = ParagraphFirstItem(AParagraph);
    if (first < 0)
        return -1;
    int last = first;
    while (last + 1 < ItemCount() && !Items[last + 1].StartsParagraph())
        ++last;
    return last;
}

// Only text items add text, so a paragraph of a picture gives an empty string. A new line inside
// the paragraph becomes '\n'.
QString TRichDocument::ParagraphText(int AParagraph) const {
    const int first = ParagraphFirstItem(AParagraph);
    QString text;
    if (first < 0)
        return text;
    const int last = ParagraphLastItem(AParagraph);
    for (int i = first; i <= last; ++i) {
        if (i > first && Items[i].Start == risNewLine)
            text += u'\n';
        if (Items[i].IsText())
            text += Items[i].Text;
    }
    return text;
}

// The new style is not checked against any sheet. Walking back stops at item 0 even when it does
// not start a paragraph.
void TRichDocument::SetParaStyle(int AItemNo, int AParaNo) {
    if (AItemNo < 0 || AItemNo >= ItemCount())
        return;
    // From the paragraph's own start to its end, not from the document's:
    // a print styles thousands of paragraphs of one document.
    int first = AItemNo;
    while (first > 0 && !Items[first].StartsParagraph())
        --first;
    for (int i = first; i < ItemCount() && (i == first || !Items[i].StartsParagraph()); ++i)
        Items[i].ParaNo = AParaNo;
}

// Paragraphs are separated by '\n' and new lines inside a paragraph by U+2028. A table gives its
// rows separated by '\n' and its cells by tabs, each cell's text made the same way, and every
// other non-text item adds nothing.
QString TRichDocument::PlainText() const {
    QString text;
    for (int i = 0; i < ItemCount(); ++i) {
        const TRichItem& item = Items[i];
        if (i > 0 && item.StartsParagraph())
            text += u'\n';
        else if (i > 0 && item.Start == risNewLine)
            text += QChar(0x2028);
        if (item.IsText()) {
            text += item.Text;
        } else if (item.Kind == rikTable) {
            const TRichTable& table = *item.Table();
            for (int r = 0; r < table.RowCount(); ++r) {
                if (r > 0)
                    text += u'\n';
                for (int c = 0; c < table.ColCount(); ++c) {
                    if (c > 0)
                        text += u'\t';
                    text += table.Cell(r, c).Document.PlainText();
                }
            }
        }
    }
    return text;
}

// Copies paragraphs AFirst to ALast inclusive, clipped to the document: asking for 3 to 10 of five
// paragraphs copies 3 and 4. An empty or wholly out-of-range span gives an empty document.
TRichDocument TRichDocument::ExtractParagraphs(int AFirst, int ALast) const {
    TRichDocument result;
    const int first = ParagraphFirstItem(std::max(0, AFirst));
    const int last = ParagraphLastItem(std::min(ALast, ParagraphCount() - 1));
    if (first < 0 || last < first)
        return result;
    result.Items.assign(Items.begin() + first, Items.begin() + last + 1);
    result.EnsureStructure();
    return result;
}

// ---- walking ----

bool TRichDocument::ForEachItem(const std::function<bool(TRichDocument&, int)>& AVisitor) {
    // Visits each item, then the cells of a table item row by row, going down into each cell's
    // document before the next item. A visitor returning false stops the whole walk, and false is
    // returned up through every level.
    for (int i = 0; i < ItemCount(); ++i) {
        if (!AVisitor(*this, i))
            return false;
        // The count is checked again because the visitor may have deleted items, the one just
        // visited included.
        if (i < ItemCount() && Items[i].Kind == rikTable && Items[i].Table()) {
            TRichTable& table = *Items[i].Table();
            for (int r = 0; r < table.RowCount(); ++r)
                for (int c = 0; c < table.ColCount(); ++c)
                    if (!table.Cell(r, c).Document.ForEachItem(AVisitor))
                        return false;
        }
    }
    return true;
}

// The visitor gets each document as const; the walk itself changes nothing.
bool TRichDocument::ForEachItem(const std::function<bool(const TRichDocument&, int)>& AVisitor) const {
    return const_cast<TRichDocument*>(this)->ForEachItem(
        [&](TRichDocument& ADoc, int AItemNo) { return AVisitor(ADoc, AItemNo); });
}

// Resets every style number the sheet does not hold to 0, at every nesting level: text styles of
// text items, paragraph styles of every item and list styles of markers.
void TRichDocument::ConvertUnknownStylesToZero(const TRVStyle& AStyle) {
    ForEachItem([&](TRichDocument& ADoc, int AItemNo) {
        TRichItem& item = ADoc.Items[AItemNo];
        if (item.IsText() && (item.StyleNo < 0 || item.StyleNo >= AStyle.TextStyleCount()))
            item.StyleNo = 0;
        if (item.ParaNo < 0 || item.ParaNo >= AStyle.ParaStyleCount())
            item.ParaNo = 0;
        if (item.Kind == rikListMarker && (item.Marker->ListNo < 0 || item.Marker->ListNo >= AStyle.ListStyleCount()))
            item.Marker->ListNo = 0;
        return true;
    });
}

// ---- stream ----

namespace {

// Tables and cell documents write each other, so the body writer is declared ahead of WriteTable.
void WriteBody(rvio::TWriter& w, const TRichDocument& ADoc, const TRichStyleNumbers* ANumbers);

// A style number as written: changed by ANumbers' function when there is one.
int Numbered(int ANo, const TRichStyleNumbers* ANumbers, std::function<int(int)> TRichStyleNumbers::*AFunction) {
    // With no renumbering, or an empty function for this kind of style, the number is written
    // unchanged.
    return ANumbers && ANumbers->*AFunction ? (ANumbers->*AFunction)(ANo) : ANo;
}

// Spans are written as stored and are normalized only when read back.
void WriteTable(rvio::TWriter& w, const TRichTable& t, const TRichStyleNumbers* ANumbers) {
    w.I32(t.RowCount());
    w.I32(t.ColCount());
    rvio::WriteTableFormat(w, t);
    for (int r = 0; r < t.RowCount(); ++r)
        for (int c = 0; c < t.ColCount(); ++c) {
            const TRichTableCell& cell = t.Cell(r, c);
            rvio::WriteCellFormat(w, cell);
            w.I32(cell.ColSpan);
            w.I32(cell.RowSpan);
            WriteBody(w, cell.Document, ANumbers);
        }
}

// Writes the fields in the order the format comment lists, each style number passed through
// ANumbers. A picture writes StoredData, not Data, so overlays and drawn pixels are saved as
// images.
void WritePayload(rvio::TWriter& w, const TRichItem& AItem, const TRichStyleNumbers* ANumbers) {
    w.U8(AItem.Start);
    w.I32(Numbered(AItem.ParaNo, ANumbers, &TRichStyleNumbers::Para));
    w.String(AItem.Tag);
    switch (AItem.Kind) {
    case rikText:
        w.I32(Numbered(AItem.StyleNo, ANumbers, &TRichStyleNumbers::Text));
        w.String(AItem.Text);
        w.I32(AItem.VShift);
        break;
    case rikBreak:
        w.I32(AItem.Break->Width);
        w.Color(AItem.Break->Color);
        break;
    case rikPicture:
        w.U8(AItem.Picture->Format);
        w.Bytes(AItem.Picture->StoredData());
        w.I32(AItem.Picture->Width);
        w.I32(AItem.Picture->Height);
        w.U8(AItem.Picture->VAlign);
        break;
    case rikTable:
        WriteTable(w, *AItem.Table(), ANumbers);
        break;
    case rikListMarker:
        w.I32(Numbered(AItem.Marker->ListNo, ANumbers, &TRichStyleNumbers::List));
        w.I32(AItem.Marker->Level);
        w.I32(AItem.Marker->StartFrom);
        w.Bool(AItem.Marker->Reset);
        break;
    case rikPageBreak:
        break;
    case rikControl:
        rvio::WriteControl(w, AItem.Control);
        break;
    }
}

// PollWork is called once for each item, at every nesting level.
void WriteBody(rvio::TWriter& w, const TRichDocument& ADoc, const TRichStyleNumbers* ANumbers) {
    w.I32(ADoc.ItemCount());
    for (const TRichItem& item : ADoc.Items) {
        PollWork();
        // The payload goes straight behind its length, which is filled in
        // once the payload is written: no buffer per item.
        w.U8(item.Kind);
        const qint64 lengthAt = w.Offset();
        w.I32(0);
        WritePayload(w, item, ANumbers);
        // The length counts only the payload after the four length bytes: with the length at
        // offset 100 and the payload ending at 140, it is 140 - 100 - 4 = 36.
        w.PatchI32(lengthAt, static_cast<int32_t>(w.Offset() - lengthAt - 4));
    }
}

}  // namespace

// Reads one body at a time with its nested tables. Style numbers are checked against the sheet
// given, or only for being negative when there is none, and the stream's minor version decides
// whether an unknown kind is skipped.
class TRichDocumentReader {
public:
    TRichDocumentReader(TStream& AStream, const TRVStyle* AStyle, uint8_t AMinor)
        : r(AStream), FStyle(AStyle), FMinor(AMinor) {}

    void ReadBody(TRichDocument& ADoc, int ADepth) {
        rvio::Check(ADepth <= kMaxDepth);
        // 5 is the least size of an item, a kind byte plus its four-byte length.
        const int32_t count = r.Count(5);
        ADoc.Items.clear();
        // The count was checked against the bytes left, so the reservation cannot be far larger
        // than the stream.
        ADoc.Items.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            PollWork();
            const uint8_t kind = r.U8();
            const int32_t length = r.I32();
            rvio::Check(length >= 0 && length <= r.Remaining());
            const qint64 end = r.Stream().Position() + length;
            // A kind above rikControl is skipped by its length only when the stream is of a newer
            // minor version; in a stream of this version or older, the check fails.
            if (kind > rikControl) {
                // A kind from a later minor version: skipped; from our own it is damage.
                rvio::Check(FMinor > kMinorVersion);
                r.Skip(length);
                continue;
            }
            TRichItem item(static_cast<TRichItemKind>(kind));
            ReadPayload(item, ADepth);
            // Reading past the item's stated length is damage. Seeking to the end afterwards skips
            // any fields a newer minor version appends.
            rvio::Check(r.Stream().Position() <= end);
            r.Stream().SetPosition(end);
            ADoc.Items.push_back(std::move(item));
        }
        // Start flags and styles are repaired after reading, so a stream whose flags break the
        // paragraph rules still loads into a document that keeps them.
        ADoc.EnsureStructure();
    }

private:
    // A number outside the sheet becomes 0; with no sheet only negative numbers do.
    int TextStyle(int ANo) const {
        if (ANo < 0 || (FStyle && ANo >= FStyle->TextStyleCount()))
            return 0;
        return ANo;
    }
    int ParaStyle(int ANo) const {
        if (ANo < 0 || (FStyle && ANo >= FStyle->ParaStyleCount()))
            return 0;
        return ANo;
    }
    int ListStyle(int ANo) const {
        if (ANo < 0 || (FStyle && ANo >= FStyle->ListStyleCount()))
            return 0;
        return ANo;
    }

    // A start flag above risNewLine is damage. Other values are clamped instead of refused:
    // vertical shift to ±100, break width to 1-100, picture sides to 0-100000, an unknown picture
    // format to rpfUnknown, and list level to 0-8. StartFrom is taken as read.
    void ReadPayload(TRichItem& AItem, int ADepth) {
        const uint8_t start = r.U8();
        rvio::Check(start <= risNewLine);
        AItem.Start = static_cast<TRichItemStart>(start);
        AItem.ParaNo = ParaStyle(r.I32());
        AItem.Tag = r.String();
        switch (AItem.Kind) {
        case rikText:
            AItem.StyleNo = TextStyle(r.I32());
            AItem.Text = r.String();
            AItem.VShift = std::clamp(r.I32(), -100, 100);
            break;
        case rikBreak:
            AItem.Break->Width = std::clamp(r.I32(), 1, 100);
            AItem.Break->Color = r.Color();
            break;
        case rikPicture: {
            const uint8_t format = r.U8();
            AItem.Picture->Format = format <= rpfBMP ? TRichPictureFormat(format) : rpfUnknown;
            AItem.Picture->Data = r.Bytes();
            AItem.Picture->Width = std::clamp(r.I32(), 0, 100000);
            AItem.Picture->Height = std::clamp(r.I32(), 0, 100000);
            AItem.Picture->VAlign = rvio::ReadVAlign(r);
            break;
        }
        case rikTable:
            AItem.SetTable(ReadTable(ADepth));
            break;
        case rikListMarker:
            AItem.Marker->ListNo = ListStyle(r.I32());
            AItem.Marker->Level = std::clamp(r.I32(), 0, 8);
            AItem.Marker->StartFrom = r.I32();
            AItem.Marker->Reset = r.Bool();
            break;
        case rikPageBreak:
            break;
        case rikControl:
            rvio::ReadControl(r, AItem.Control);
            break;
        }
    }

    // Called with the depth of the body holding the table, so a table is refused once that depth
    // reaches kMaxDepth; its cells are read one level deeper.
    TRichTable ReadTable(int ADepth) {
        rvio::Check(ADepth < kMaxDepth);
        const int32_t rows = r.I32();
        const int32_t cols = r.I32();
        rvio::Check(rows >= 1 && rows <= kMaxTableRows && cols >= 1 && cols <= kMaxTableCols);
        // Each cell takes at least 27 bytes; refuse counts the stream cannot hold.
        rvio::Check(qint64(rows) * cols * 27 <= r.Remaining());
        TRichTable t(rows, cols);
        rvio::ReadTableFormat(r, t);
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col) {
                TRichTableCell& cell = t.Cell(row, col);
                rvio::ReadCellFormat(r, cell);
                // Spans are taken as read and made consistent by NormalizeSpans once every cell is
                // in.
                cell.ColSpan = r.I32();
                cell.RowSpan = r.I32();
                ReadBody(cell.Document, ADepth + 1);
            }
        t.NormalizeSpans();
        return t;
    }

    rvio::TReader r;
    const TRVStyle* FStyle;
    uint8_t FMinor;
};

// The whole document is built in memory first and handed to the stream in one write.
void TRichDocument::SaveToStream(TStream& ADest) const {
    const QByteArray bytes = SaveToBytes();
    ADest.WriteBuffer(bytes.constData(), bytes.size());
}

// The document is emptied first, and an empty stream loads as an empty document without a header.
// The body is read into a separate document and moved in only when reading succeeds, so an error
// leaves this one empty, not half loaded.
void TRichDocument::LoadFromStream(TStream& ASource, const TRVStyle* AStyle) {
    Clear();
    if (ASource.Remaining() == 0)
        return;
    rvio::TReader r(ASource);
    const uint8_t minor = rvio::ReadHeader(r, kMagic, kMajorVersion);
    TRichDocument loaded;
    TRichDocumentReader(ASource, AStyle, minor).ReadBody(loaded, 0);
    *this = std::move(loaded);
}

// Only EReadError is caught and turned into false with an empty document; any other exception
// passes through.
bool TRichDocument::TryLoadFromStream(TStream& ASource, const TRVStyle* AStyle) {
    try {
        LoadFromStream(ASource, AStyle);
        return true;
    } catch (const EReadError&) {
        Clear();
        return false;
    }
}

namespace {

// Header, body and then Finish on the writer, all into one byte array.
QByteArray SaveDocument(const TRichDocument& ADocument, const TRichStyleNumbers* ANumbers) {
    QByteArray bytes;
    rvio::TWriter w(bytes);
    rvio::WriteHeader(w, kMagic, kMajorVersion, kMinorVersion);
    WriteBody(w, ADocument, ANumbers);
    w.Finish();
    return bytes;
}

}  // namespace

QByteArray TRichDocument::SaveToBytes() const { return SaveDocument(*this, nullptr); }

QByteArray TRichDocument::SaveToBytes(const TRichStyleNumbers& ANumbers) const { return SaveDocument(*this, &ANumbers); }

// The byte array is read through a memory stream, with the same checks as any stream.
void TRichDocument::LoadFromBytes(const QByteArray& AData, const TRVStyle* AStyle) {
    TMemoryStream stream(AData);
    LoadFromStream(stream, AStyle);
}

// ---- search ----

namespace {

// One paragraph of the reading order with its text. Items other than text
// stand as U+FFFC, which no search text matches; a new line inside the
// paragraph is U+2028.
struct TFlatParagraph {
    // The document whose items this paragraph's text comes from, a cell's document or the
    // top-level one.
    const TRichDocument* Document = nullptr;
    // The top-level item that holds the paragraph: the item itself, or the outermost table when
    // the text lies in a cell.
    int TopItemNo = -1;
    QString Text;
    std::vector<std::pair<int, int>> Items;  // (offset in Text, item number)
};

// Walks the items in reading order. A table is replaced by the paragraphs of its uncovered cells,
// row by row, with the outermost table kept as the top item for every nested level. A new flat
// paragraph begins at every paragraph start and also whenever the last one belongs to another
// document, as after returning from a table's cells. Each item records where its text begins
// before that text is added.
void Flatten(const TRichDocument& ADoc, int ATopItemNo, std::vector<TFlatParagraph>& AOut) {
    for (int i = 0; i < ADoc.ItemCount(); ++i) {
        const TRichItem& item = ADoc.Items[i];
        const int top = ATopItemNo >= 0 ? ATopItemNo : i;
        if (item.Kind == rikTable) {
            const TRichTable& table = *item.Table();
            const std::vector<char> covered = table.CoveredCells();
            for (int r = 0; r < table.RowCount(); ++r)
                for (int c = 0; c < table.ColCount(); ++c)
                    if (!covered[size_t(r) * table.ColCount() + c])
                        Flatten(table.Cell(r, c).Document, top, AOut);
            continue;
        }
        if (item.StartsParagraph() || AOut.empty() || AOut.back().Document != &ADoc) {
            TFlatParagraph paragraph;
            paragraph.Document = &ADoc;
            paragraph.TopItemNo = top;
            AOut.push_back(std::move(paragraph));
        } else if (item.Start == risNewLine) {
            AOut.back().Text += QChar(0x2028);
        }
        TFlatParagraph& paragraph = AOut.back();
        paragraph.Items.emplace_back(static_cast<int>(paragraph.Text.size()), i);
        paragraph.Text += item.IsText() ? item.Text : QString(QChar(0xFFFC));
    }
}

// The last item whose text begins at or before AOffset, found by a linear scan; 0 when there is
// none. With items at offsets 0 and 5, offset 7 lies in the second.
int ItemIndexAt(const TFlatParagraph& AParagraph, int AOffset) {
    int index = 0;
    for (int k = 0; k < static_cast<int>(AParagraph.Items.size()); ++k)
        if (AParagraph.Items[k].first <= AOffset)
            index = k;
    return index;
}

// Whole-word matches need a non-word character, or the paragraph's edge, on both sides. Unless
// rvseoMultiItem is set, the first and last characters of the match must lie in one item.
bool Acceptable(const TFlatParagraph& P, int AStart, int ALength, TRVESearchOptions AOptions) {
    if (AOptions & rvseoWholeWord) {
        if (AStart > 0 && IsWordChar(P.Text[AStart - 1]))
            return false;
        if (AStart + ALength < P.Text.size() && IsWordChar(P.Text[AStart + ALength]))
            return false;
    }
    if (!(AOptions & rvseoMultiItem))
        return ItemIndexAt(P, AStart) == ItemIndexAt(P, AStart + ALength - 1);
    return true;
}

}  // namespace

// Empty search text finds nothing. The document is flattened on every call, and a hit continues
// only when its paragraph index fits the new flattening, so the document should not change between
// calls. AHit is filled only on success.
bool TRichDocument::FindText(const QString& AText, TRVESearchOptions AOptions, TRichSearchHit& AHit) const {
    if (AText.isEmpty())
        return false;
    std::vector<TFlatParagraph> paragraphs;
    Flatten(*this, -1, paragraphs);
    const int count = static_cast<int>(paragraphs.size());
    const Qt::CaseSensitivity cs = (AOptions & rvseoMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool down = AOptions & rvseoDown;
    const bool continuing = AHit.Document != nullptr && AHit.Paragraph >= 0 && AHit.Paragraph < count;

    // The offset is made relative to the item holding the match's first character, and the top
    // item is the hit item itself when that item lies in this document.
    auto report = [&](int AParagraph, int AStart) {
        const TFlatParagraph& p = paragraphs[AParagraph];
        const auto& [itemOffset, itemNo] = p.Items[ItemIndexAt(p, AStart)];
        AHit.Document = p.Document;
        AHit.ItemNo = itemNo;
        AHit.Offset = AStart - itemOffset;
        AHit.Length = static_cast<int>(AText.size());
        AHit.TopItemNo = p.Document == this ? itemNo : p.TopItemNo;
        AHit.Paragraph = AParagraph;
        AHit.ParaOffset = AStart;
        return true;
    };

    if (down) {
        int paragraph = continuing ? AHit.Paragraph : 0;
        // Searching down resumes after the previous hit, at least one character on, so the same
        // hit is never found twice: a hit at 5 of length 3 resumes at 8.
        int from = continuing ? AHit.ParaOffset + std::max(1, AHit.Length) : 0;
        for (; paragraph < count; ++paragraph, from = 0) {
            const TFlatParagraph& p = paragraphs[paragraph];
            // After a rejected match the search moves on by one character, so overlapping
            // candidates are still tried.
            for (int at = p.Text.indexOf(AText, from, cs); at >= 0; at = p.Text.indexOf(AText, at + 1, cs))
                if (Acceptable(p, at, static_cast<int>(AText.size()), AOptions))
                    return report(paragraph, at);
        }
    } else {
        int paragraph = continuing ? AHit.Paragraph : count - 1;
        int from = continuing ? AHit.ParaOffset - 1 : -1;
        for (; paragraph >= 0; --paragraph, from = -1) {
            const TFlatParagraph& p = paragraphs[paragraph];
            // A previous hit at offset 0 leaves nothing before it in its paragraph, and -1 would
            // make lastIndexOf search from the paragraph's end, so that paragraph is skipped.
            if (continuing && paragraph == AHit.Paragraph && from < 0)
                continue;
            // Stopping at 0 keeps lastIndexOf from being called with -1, which would start over
            // from the end of the text.
            for (int at = p.Text.lastIndexOf(AText, from, cs); at >= 0;
                 at = at > 0 ? p.Text.lastIndexOf(AText, at - 1, cs) : -1)
                if (Acceptable(p, at, static_cast<int>(AText.size()), AOptions))
                    return report(paragraph, at);
        }
    }
    return false;
}

// Always searches forward from the start with a fresh hit, so any earlier search has no effect.
bool TRichDocument::ContainsText(const QString& AText, TRVESearchOptions AOptions) const {
    TRichSearchHit hit;
    return FindText(AText, AOptions | rvseoDown, hit);
}

}  // namespace zel
