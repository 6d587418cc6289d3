// RTF writing: fonts, colours and lists gathered first, then the document
// paragraph by paragraph, tables with their nesting, pictures as hex.

#include "platform/richtext/RichRTF.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/richtext/RVBinaryIO.h"

namespace zel {

namespace {

// Converts at a fixed 15 twips per pixel, so 10 pixels become 150 twips; negative pixel values
// stay negative.
int PixelsToTwips(int APixels) { return APixels * 15; }

// Holds references to the style and the options, so both must outlive the writer. FFonts, FColors
// and FLists only grow, and an entry's position in them is its number in the RTF tables. Collect
// fills them before anything is written, and the body writers call the same index helpers again to
// look up numbers already collected.
class TRTFWriter {
public:
    TRTFWriter(const TRVStyle& AStyle, const TRTFWriteOptions& AOptions) : S(AStyle), O(AOptions) {}

    // Collect must run before the header is built, because the font, colour and list tables are
    // written before any text that refers to them by number.
    QByteArray Write(const TRichDocument& ADoc) {
        Collect(ADoc);
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        // Fonts are numbered from 0, so \deff0 names the first collected font, which Collect makes
        // the default text style's font.
        for (size_t k = 0; k < FFonts.size(); ++k)
            out += "{\\f" + QByteArray::number(qulonglong(k)) + "\\fnil\\fcharset" +
                   QByteArray::number(FFonts[k].second) + ' ' + Escape(FFonts[k].first) + ";}";
        // The leading ';' is an empty entry that stands for the automatic colour at index 0. This
        // is why ColorIndex returns positions offset by one.
        out += "}\n{\\colortbl;";
        for (const QColor& color : FColors)
            out += "\\red" + QByteArray::number(color.red()) + "\\green" + QByteArray::number(color.green()) +
                   "\\blue" + QByteArray::number(color.blue()) + ';';
        out += "}\n";
        // Paragraph styles are numbered from 0 and character styles continue after them. For
        // example, 3 paragraph styles and 2 text styles give \s0 to \s2, then \cs3 and \cs4.
        if (O.SaveStyleSheet) {
            out += "{\\stylesheet";
            for (int k = 0; k < S.ParaStyleCount(); ++k)
                out += "{\\s" + QByteArray::number(k) + ' ' + Escape(S.ParaStyles[size_t(k)].StyleName) + ";}";
            for (int k = 0; k < S.TextStyleCount(); ++k)
                out += "{\\*\\cs" + QByteArray::number(S.ParaStyleCount() + k) + " \\additive " +
                       Escape(S.TextStyles[size_t(k)].StyleName) + ";}";
            out += "}\n";
        }
        // List k gets \listid and \ls equal to k + 1, which matches the 1-based numbers that
        // ListIndex hands to paragraphs.
        if (!FLists.empty()) {
            out += "{\\*\\listtable";
            for (size_t k = 0; k < FLists.size(); ++k) {
                const TRVListInfo& list = S.ListStyles[size_t(FLists[k])];
                out += "{\\list\\listtemplateid" + QByteArray::number(qulonglong(k + 1));
                // RTF lists hold at most nine levels, so any deeper levels of a list style are
                // dropped.
                for (size_t level = 0; level < list.Levels.size() && level < 9; ++level)
                    out += ListLevel(list.Levels[level], static_cast<int>(level));
                out += "\\listid" + QByteArray::number(qulonglong(k + 1)) + "}";
            }
            // Each override maps \ls n straight to \listid n and changes nothing, because
            // listoverridecount is 0.
            out += "}\n{\\*\\listoverridetable";
            for (size_t k = 0; k < FLists.size(); ++k)
                out += "{\\listoverride\\listid" + QByteArray::number(qulonglong(k + 1)) + "\\listoverridecount0\\ls" +
                       QByteArray::number(qulonglong(k + 1)) + "}";
            out += "}\n";
        }
        out += "\\viewkind4\n";
        // The body starts at level 0, which means it is outside any table.
        WriteDocument(out, ADoc, 0);
        out += "}\n";
        return out;
    }

private:
    static QByteArray Escape(const QString& AText) {
        QByteArray out;
        for (QChar ch : AText) {
            const char16_t u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (u == 0x2028 || u == '\n') {
                out += "\\line ";
            } else if (u >= 0x20 && u < 0x80) {
                out += char(u);
            } else if (u < 0x20) {
                // other control characters are left out
            } else {
                out += "\\u" + QByteArray::number(u > 32767 ? int(u) - 65536 : int(u)) + '?';
            }
        }
        return out;
    }

    // Keys on name and charset only, so styles that differ just in size or weight share one \f
    // entry. Returns the 0-based position, found by a linear search, or appends a new entry.
    int FontIndex(const TFontInfo& AFont) {
        const auto key = std::make_pair(AFont.FontName, AFont.Charset);
        const auto it = std::find(FFonts.begin(), FFonts.end(), key);
        if (it != FFonts.end())
            return static_cast<int>(it - FFonts.begin());
        FFonts.push_back(key);
        return static_cast<int>(FFonts.size()) - 1;
    }

    // An invalid colour maps to 0, the automatic colour. Alpha is dropped before matching, so red
    // at full alpha and red at alpha 128 share one entry. The first colour added returns 1.
    int ColorIndex(const QColor& AColor) {
        if (!AColor.isValid())
            return 0;
        const QColor opaque(AColor.red(), AColor.green(), AColor.blue());
        const auto it = std::find(FColors.begin(), FColors.end(), opaque);
        if (it != FColors.end())
            return static_cast<int>(it - FColors.begin()) + 1;
        FColors.push_back(opaque);
        return static_cast<int>(FColors.size());
    }

    // Numbers lists in the order they are first seen, starting at 1. For example, markers for
    // style lists 4 and then 2 get \ls1 and \ls2.
    int ListIndex(int AListNo) {
        const auto it = std::find(FLists.begin(), FLists.end(), AListNo);
        if (it != FLists.end())
            return static_cast<int>(it - FLists.begin()) + 1;
        FLists.push_back(AListNo);
        return static_cast<int>(FLists.size());
    }

    // Fonts, colours and lists first, so the tables come before the text.
    void Collect(const TRichDocument& ADoc) {
        // Registered first so that the default text style's font becomes \f0.
        FontIndex(S.TextStyleOrDefault(0));
        // The callback receives the document that holds each item, so items are looked up in D
        // rather than ADoc.
        ADoc.ForEachItem([&](const TRichDocument& D, int I) {
            const TRichItem& item = D.Items[size_t(I)];
            if (item.IsText()) {
                const TFontInfo& f = S.TextStyleOrDefault(item.StyleNo);
                FontIndex(f);
                ColorIndex(f.Color);
                ColorIndex(f.BackColor);
            } else if (item.Kind == rikBreak) {
                ColorIndex(item.Break->Color);
            } else if (item.Kind == rikTable) {
                // Collects the border colour and every cell's colour, covered cells included,
                // because WriteTable may emit any of them.
                const TRichTable& t = *item.Table();
                ColorIndex(t.CellBorderColor);
                for (int r = 0; r < t.RowCount(); ++r)
                    for (int c = 0; c < t.ColCount(); ++c)
                        ColorIndex(t.Cell(r, c).Color);
            } else if (item.Kind == rikListMarker && item.Marker->ListNo >= 0 &&
                       item.Marker->ListNo < S.ListStyleCount()) {
                ListIndex(item.Marker->ListNo);
            }
            // Every item's paragraph background is gathered, although ParaProps is only called
            // with the style of a paragraph's first item.
            const TParaInfo& p = S.ParaStyleOrDefault(item.ParaNo);
            ColorIndex(p.BackColor);
            return true;
        });
    }

    // Builds one \listlevel group: the number format, the start value, the level text and the
    // indents.
    QByteArray ListLevel(const TRVListLevel& L, int ALevel) {
        int nfc = 0;
        switch (L.ListType) {
        case rvlstDecimal:
            nfc = 0;
            break;
        case rvlstUpperRoman:
            nfc = 1;
            break;
        case rvlstLowerRoman:
            nfc = 2;
            break;
        case rvlstUpperAlpha:
            nfc = 3;
            break;
        case rvlstLowerAlpha:
            nfc = 4;
            break;
        default:
            // A bullet without text shows no marker, as 255 says.
            nfc = L.FormatString.isEmpty() && L.ListType == rvlstBullet ? 255 : 23;
            break;
        }
        // In \leveltext, the first \'NN byte gives the text length, and \'0L marks where the
        // number of level L goes.
        QByteArray text;
        int length = 0;
        if (L.IsNumbered()) {
            const int at = L.FormatString.indexOf(QStringLiteral("%s"));
            const QString before = at >= 0 ? L.FormatString.left(at) : QString();
            const QString after = at >= 0 ? L.FormatString.mid(at + 2) : QStringLiteral(".");
            // For example, FormatString "%s)" at level 0 gives before "" and after ")". The text
            // is then \'00) with a length of 2, written as \'02. Without a %s, "." is appended
            // after the number.
            text = Escape(before) + "\\'" + QByteArray::number(ALevel, 16).rightJustified(2, '0') + Escape(after);
            // The length counts UTF-16 units before escaping, plus one for the number placeholder.
            length = static_cast<int>(before.size() + 1 + after.size());
        } else {
            text = Escape(L.FormatString);
            length = static_cast<int>(L.FormatString.size());
        }
        // \fi is the negative gap between LeftIndent and MarkerIndent, floored at 0. For example,
        // LeftIndent 24 and MarkerIndent 0 give \fi-360\li360.
        return "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\leveljc0\\levelstartat" +
               QByteArray::number(L.StartFrom) + "{\\leveltext\\'" +
               QByteArray::number(length, 16).rightJustified(2, '0') + text + ";}{\\levelnumbers;}\\fi" +
               QByteArray::number(-std::max(0, PixelsToTwips(L.LeftIndent - L.MarkerIndent))) + "\\li" +
               QByteArray::number(PixelsToTwips(L.LeftIndent)) + "}";
    }

    // \plain clears inherited character formatting first. The item's shift is added to the style's
    // shift and kept within ±100. \fs is in half points, so size 10 becomes \fs20.
    QByteArray CharProps(const TFontInfo& AStyle, int AItemShift = 0) {
        TFontInfo f = AStyle;
        f.VShift = std::clamp(f.VShift + AItemShift, -100, 100);
        QByteArray out = "\\plain\\f" + QByteArray::number(FontIndex(f)) + "\\fs" + QByteArray::number(f.Size * 2);
        if (f.Bold())
            out += "\\b";
        if (f.Italic())
            out += "\\i";
        if (f.Underline())
            out += "\\ul";
        if (f.StrikeOut())
            out += "\\strike";
        // \cf is always written, and an invalid colour gives \cf0, the automatic colour.
        out += "\\cf" + QByteArray::number(ColorIndex(f.Color));
        if (f.BackColor.isValid()) {
            const QByteArray back = QByteArray::number(ColorIndex(f.BackColor));
            out += "\\chcbpat" + back + "\\cb" + back;
        }
        if (f.VShift == 30)
            out += "\\super";
        else if (f.VShift == -30)
            out += "\\sub";
        else if (f.VShift > 0)
            out += "\\up" + QByteArray::number(std::lround(f.VShift * f.Size * 2 / 100.0));
        else if (f.VShift < 0)
            out += "\\dn" + QByteArray::number(std::lround(-f.VShift * f.Size * 2 / 100.0));
        // The trailing space ends the last control word, so the text that follows is not read as
        // part of it.
        return out + ' ';
    }

    // \pard resets paragraph properties first. Alignment values other than the four listed emit
    // nothing.
    QByteArray ParaProps(const TParaInfo& p, int ALevel, bool AList) {
        QByteArray out = "\\pard";
        switch (p.Alignment) {
        case rvaLeft:
            out += "\\ql";
            break;
        case rvaRight:
            out += "\\qr";
            break;
        case rvaCenter:
            out += "\\qc";
            break;
        case rvaJustify:
            out += "\\qj";
            break;
        }
        // List paragraphs leave out \li and \fi, because the list level already supplies those
        // indents.
        if (!AList) {
            if (p.LeftIndent)
                out += "\\li" + QByteArray::number(PixelsToTwips(p.LeftIndent));
            if (p.FirstIndent)
                out += "\\fi" + QByteArray::number(PixelsToTwips(p.FirstIndent));
        }
        if (p.RightIndent)
            out += "\\ri" + QByteArray::number(PixelsToTwips(p.RightIndent));
        if (p.SpaceBefore)
            out += "\\sb" + QByteArray::number(PixelsToTwips(p.SpaceBefore));
        if (p.SpaceAfter)
            out += "\\sa" + QByteArray::number(PixelsToTwips(p.SpaceAfter));
        // LineSpacing is a percentage of single spacing (240 twips), so 150 gives \sl360\slmult1.
        if (p.LineSpacing != 100)
            out += "\\sl" + QByteArray::number(p.LineSpacing * 240 / 100) + "\\slmult1";
        if (p.HasOption(rvpaoKeepLinesTogether))
            out += "\\keep";
        if (p.HasOption(rvpaoKeepWithNext))
            out += "\\keepn";
        if (p.BackColor.isValid())
            out += "\\cbpat" + QByteArray::number(ColorIndex(p.BackColor));
        // Any positive level marks the paragraph as in a table; \itap gives the nesting depth when
        // it is deeper than 1.
        if (ALevel > 0) {
            out += "\\intbl";
            if (ALevel > 1)
                out += "\\itap" + QByteArray::number(ALevel);
        }
        return out + ' ';
    }

    // Cells of top-level tables end with \cell, and cells of nested tables end with \nestcell.
    static QByteArray CellEnd(int ALevel) { return ALevel > 1 ? "\\nestcell" : "\\cell"; }

    // Writes a document; in a cell (ALevel > 0) the last paragraph ends the
    // cell instead of with \par.
    void WriteDocument(QByteArray& out, const TRichDocument& ADoc, int ALevel) {
        const int count = ADoc.ItemCount();
        // An empty cell still needs one paragraph that ends the cell, otherwise the row would have
        // fewer cells than its definition.
        if (count == 0 && ALevel > 0) {
            out += "\\pard\\intbl";
            if (ALevel > 1)
                out += "\\itap" + QByteArray::number(ALevel);
            out += ' ' + CellEnd(ALevel) + '\n';
            return;
        }
        int i = 0;
        // A paragraph runs from i up to the item before the next item that starts a paragraph. For
        // example, items A (start), B, C (start) form the ranges [0,1] and [2,2].
        while (i < count) {
            int last = i;
            while (last + 1 < count && !ADoc.Items[size_t(last + 1)].StartsParagraph())
                ++last;
            const bool lastParagraph = last + 1 >= count;
            const TRichItem& first = ADoc.Items[size_t(i)];
            // Only the first item decides how a range is written. For tables, page breaks and
            // rules, the other items in the range produce no output.
            if (first.Kind == rikTable) {
                WriteTable(out, *first.Table(), ALevel + 1);
                // A nested table cannot close its enclosing cell, so when it is the cell's last
                // paragraph, an empty in-table paragraph ends that cell.
                if (lastParagraph && ALevel > 0)
                    out += "\\pard\\intbl" + (ALevel > 1 ? "\\itap" + QByteArray::number(ALevel) : QByteArray()) +
                           ' ' + CellEnd(ALevel) + '\n';
            } else if (first.Kind == rikPageBreak) {
                // Inside a table, \pard is left out so that the cell's paragraph state is kept.
                out += ALevel > 0 ? QByteArray("\\page\n") : QByteArray("\\pard\\page\n");
                if (lastParagraph && ALevel > 0)
                    out += "\\pard\\intbl " + CellEnd(ALevel) + '\n';
            } else if (first.Kind == rikBreak) {
                // A rule is written as an empty paragraph with default properties and a single
                // bottom border, its width converted to twips.
                out += ParaProps(TParaInfo(), ALevel, false) + "\\brdrb\\brdrs\\brdrw" +
                       QByteArray::number(PixelsToTwips(first.Break->Width)) + "\\brdrcf" +
                       QByteArray::number(ColorIndex(first.Break->Color)) + ' ' +
                       (lastParagraph && ALevel > 0 ? CellEnd(ALevel) : QByteArray("\\par")) + '\n';
            } else {
                WriteParagraph(out, ADoc, i, last, ALevel, lastParagraph);
            }
            i = last + 1;
        }
    }

    // Writes one paragraph. The paragraph style comes from the first item, and a leading list
    // marker makes the paragraph a list paragraph numbered by \ls and \ilvl.
    void WriteParagraph(QByteArray& out, const TRichDocument& ADoc, int AFirst, int ALast, int ALevel, bool ALastParagraph) {
        const TRichItem& first = ADoc.Items[size_t(AFirst)];
        const bool list = first.Kind == rikListMarker;
        out += ParaProps(S.ParaStyleOrDefault(first.ParaNo), ALevel, list);
        if (list) {
            const TRichListMarker& m = first.Marker;
            out += "\\ls" + QByteArray::number(ListIndex(m.ListNo)) + "\\ilvl" + QByteArray::number(m.Level) + ' ';
        }
        for (int k = AFirst; k <= ALast; ++k) {
            const TRichItem& item = ADoc.Items[size_t(k)];
            // The first item is skipped here, because the paragraph itself already starts on a new
            // line.
            if (k > AFirst && item.Start == risNewLine)
                out += "\\line ";
            switch (item.Kind) {
            case rikText: {
                const TFontInfo& f = S.TextStyleOrDefault(item.StyleNo);
                // A text item whose style has Jump and whose Tag is not empty becomes a HYPERLINK
                // field, with the formatted text as the shown result.
                if (f.Jump && !item.Tag.isEmpty())
                    out += "{\\field{\\*\\fldinst{HYPERLINK \"" + Escape(item.Tag) + "\"}}{\\fldrslt{" +
                           CharProps(f, item.VShift) + Escape(item.Text) + "}}}";
                else
                    out += '{' + CharProps(f, item.VShift) + Escape(item.Text) + '}';
                break;
            }
            case rikPicture:
                out += Picture(item.Picture);
                break;
            case rikControl: {
                QString text = item.Control->Text;
                // Ampersands are removed from the control's caption.
                text.remove(u'&');
                if (item.Control->Kind == rckCheckBox || item.Control->Kind == rckRadioButton)
                    text = QString(QChar(item.Control->Checked ? 0x2612 : 0x2610)) + u' ' + text;
                out += '{' + CharProps(S.TextStyleOrDefault(0)) + Escape(text) + '}';
                break;
            }
            // List markers and other kinds write nothing here; the list table supplies the marker.
            default:
                break;
            }
        }
        out += (ALastParagraph && ALevel > 0 ? CellEnd(ALevel) : QByteArray("\\par")) + '\n';
    }

    // Pictures that are not PNG or JPEG are re-encoded as PNG from their image. If that gives no
    // data, the picture is dropped and nothing is written.
    QByteArray Picture(const TRichPicture& APicture) {
        QByteArray data = APicture.StoredData();
        TRichPictureFormat format = APicture.Format;
        if (format != rpfPNG && format != rpfJPEG) {
            // RTF carries PNG and JPEG; other pictures go as PNG.
            const TRichPicture png = TRichPicture::FromImage(APicture.Image());
            if (png.Data.isEmpty())
                return QByteArray();
            data = png.Data;
            format = rpfPNG;
        }
        const QSize natural = APicture.NaturalSize();
        const QSize shown = APicture.DisplaySize();
        QByteArray out = format == rpfPNG ? "{\\pict\\pngblip" : "{\\pict\\jpegblip";
        out += "\\picw" + QByteArray::number(natural.width()) + "\\pich" + QByteArray::number(natural.height());
        // The display size in twips is written only when Width or Height was set explicitly;
        // otherwise only the natural pixel size is given.
        if (APicture.Width > 0 || APicture.Height > 0)
            out += "\\picwgoal" + QByteArray::number(PixelsToTwips(shown.width())) + "\\pichgoal" +
                   QByteArray::number(PixelsToTwips(shown.height()));
        out += '\n';
        const QByteArray hex = data.toHex();
        // The hex is split into lines of 128 characters, which is 64 bytes each.
        for (qsizetype k = 0; k < hex.size(); k += 128)
            out += hex.mid(k, 128) + '\n';
        return out + '}';
    }

    // Writes a table one row at a time: column widths first, then the owners of covered cells,
    // then for each row a definition and the cell documents.
    void WriteTable(QByteArray& out, const TRichTable& t, int ALevel) {
        const int columns = t.ColCount();
        std::vector<int> widths(size_t(columns), 0);
        // With no BestWidth, the table falls back to a fixed total of 9360 twips.
        const int tableWidth = t.BestWidth > 0 ? PixelsToTwips(t.BestWidth) : 9360;
        const std::vector<char> coveredCells = t.CoveredCells();
        // coveredCells is stored row-major with a stride of columns.
        auto isCovered = [&](int ARow, int ACol) { return coveredCells[size_t(ARow) * columns + ACol] != 0; };
        // Each column takes its width from the first visible, single-column cell in it that has a
        // BestWidth.
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < t.RowCount(); ++r)
                if (!isCovered(r, c) && t.Cell(r, c).ColSpan == 1 && t.Cell(r, c).BestWidth > 0) {
                    widths[size_t(c)] = PixelsToTwips(t.Cell(r, c).BestWidth);
                    break;
                }
        }
        int fixed = 0, open = 0;
        for (int w : widths) {
            fixed += w;
            open += w == 0;
        }
        // Columns without a width share what is left equally, with a minimum of 300 twips. For
        // example, 9360 with widths [1500,0,0] gives (9360-1500)/2 = 3930 for each open column.
        for (int& w : widths)
            if (w == 0)
                w = std::max(300, (tableWidth - fixed) / std::max(1, open));
        // The owner of a covered cell is the nearest visible cell above whose
        // row span reaches it. One stack per column keeps the candidates that
        // may still own a later row (nearer ones first), so a tall table
        // costs no more than its cells.
        std::vector<int> owners(coveredCells.size(), -1);
        {
            std::vector<std::vector<std::pair<int, qint64>>> open(static_cast<size_t>(columns));  // (row, end row)
            for (int r = 0; r < t.RowCount(); ++r)
                for (int c = 0; c < columns; ++c) {
                    auto& stack = open[size_t(c)];
                    // end is exclusive, so an entry whose end is at or before r no longer covers
                    // this row.
                    while (!stack.empty() && stack.back().second <= r)
                        stack.pop_back();
                    const TRichTableCell& cell = t.Cell(r, c);
                    // For example, a cell at row 0 with RowSpan 3 pushes (0,3); rows 1 and 2 then
                    // take row 0 as their owner, and at row 3 the entry is popped.
                    if (isCovered(r, c)) {
                        if (!stack.empty())
                            owners[size_t(r) * columns + c] = stack.back().first;
                    } else if (cell.ColSpan >= 1) {
                        const qint64 end = qint64(r) + cell.RowSpan;
                        // Older entries that end no later than the new cell are dominated by it,
                        // since it is nearer and reaches as far. After the push, ends decrease
                        // towards the top of the stack.
                        while (!stack.empty() && stack.back().second <= end)
                            stack.pop_back();
                        stack.emplace_back(r, end);
                    }
                }
        }
        const int gap = PixelsToTwips(t.CellPadding);
        for (int r = 0; r < t.RowCount(); ++r) {
            // \cellx is a cumulative right edge, so widths 1500, 3930 and 3930 give \cellx1500,
            // \cellx5430 and \cellx9360.
            QByteArray def = "\\trowd\\trgaph" + QByteArray::number(gap) + "\\trleft0";
            int right = 0;
            std::vector<int> cellsInRow;
            for (int c = 0; c < columns; ++c) {
                const bool covered = isCovered(r, c);
                // A cell under a vertical span is written as a merged cell;
                // under a horizontal span it is part of the wider cell.
                const int owner = covered ? owners[size_t(r) * columns + c] : -1;
                // A covered cell with no owner in its column is skipped; its width is counted by
                // the spanning cell to its left.
                if (covered && owner < 0)
                    continue;
                // A merged continuation reuses its owner's properties, so its borders, shading and
                // alignment match.
                const TRichTableCell& cell = covered ? t.Cell(owner, c) : t.Cell(r, c);
                // Spans set by hand may be unnormalized; a cell always takes at
                // least its own column.
                const int span = std::clamp(cell.ColSpan, 1, columns - c);
                int width = 0;
                for (int k = c; k < c + span; ++k)
                    width += widths[size_t(k)];
                right += width;
                // \clvmgf starts a vertical merge and \clvmrg continues one.
                if (covered)
                    def += "\\clvmrg";
                else if (cell.RowSpan > 1)
                    def += "\\clvmgf";
                if (cell.VAlign == rvcvaMiddle)
                    def += "\\clvertalc";
                else if (cell.VAlign == rvcvaBottom)
                    def += "\\clvertalb";
                if (t.CellBorderWidth > 0) {
                    const QByteArray border = "\\brdrs\\brdrw" + QByteArray::number(PixelsToTwips(t.CellBorderWidth)) +
                                              "\\brdrcf" + QByteArray::number(ColorIndex(t.CellBorderColor));
                    if (cell.VisibleBorders & rvsTop)
                        def += "\\clbrdrt" + border;
                    if (cell.VisibleBorders & rvsLeft)
                        def += "\\clbrdrl" + border;
                    if (cell.VisibleBorders & rvsBottom)
                        def += "\\clbrdrb" + border;
                    if (cell.VisibleBorders & rvsRight)
                        def += "\\clbrdrr" + border;
                }
                if (cell.Color.isValid())
                    def += "\\clcbpat" + QByteArray::number(ColorIndex(cell.Color));
                def += "\\cellx" + QByteArray::number(right);
                // -1 marks a merged continuation, which is written as an empty cell.
                cellsInRow.push_back(covered ? -1 : c);
                // Skips the columns that this cell's span has consumed.
                c += span - 1;
            }
            // A top-level row puts its definition before the cells and ends with \row. A nested
            // row puts it after the cells, inside \nesttableprops, and ends with \nestrow.
            if (ALevel == 1)
                out += def + '\n';
            for (int c : cellsInRow) {
                if (c < 0)
                    WriteDocument(out, TRichDocument(), ALevel);
                else
                    WriteDocument(out, t.Cell(r, c).Document, ALevel);
            }
            if (ALevel == 1)
                out += "\\row\n";
            else
                out += "{\\*\\nesttableprops" + def + "\\nestrow}\n";
        }
    }

    // S and O are references, so the style and options must outlive the writer.
    const TRVStyle& S;
    const TRTFWriteOptions& O;
    // Pairs of font name and charset; the position of each pair is its \f number.
    std::vector<std::pair<QString, int>> FFonts;
    // Stores colours without the automatic entry, so a colour's \cf number is its position plus
    // one.
    std::vector<QColor> FColors;
    // Style list numbers in the order of their \ls numbers, which start at 1.
    std::vector<int> FLists;
};

}  // namespace

// Each call uses a fresh writer, so the font, colour and list tables start empty every time.
QByteArray WriteRTF(const TRichDocument& ADoc, const TRVStyle& AStyle, const TRTFWriteOptions& AOptions) {
    TRTFWriter writer(AStyle, AOptions);
    return writer.Write(ADoc);
}

}  // namespace zel
