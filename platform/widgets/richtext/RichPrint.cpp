#include "platform/widgets/richtext/RichPrint.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include "platform/richtext/RichPageRow.h"
#include "platform/widgets/richtext/RichTextConvert.h"

namespace zel {

namespace {

// Lengths of the formats are pixels at 96 per inch. The layout scales
// fonts, pictures and tables for the printer once it is the device, and a
// paragraph's top and bottom margins by the device's resolution against the
// screen's (AVertical makes that 96 per inch), but takes its left and right
// margins and first-line indent as device pixels, which on a printer are a
// small fraction of the screen's (AHorizontal scales those). Scaled twice,
// a pasted web paragraph's spacing printed a dozen lines high; not at all,
// list items and indented paragraphs printed without their indent.
void ScaleParagraphLengths(QTextDocument& ADocument, qreal AHorizontal, qreal AVertical) {
    const bool horizontal = !qFuzzyCompare(AHorizontal, 1.0);
    const bool vertical = !qFuzzyCompare(AVertical, 1.0);
    if (!horizontal && !vertical)
        return;
    for (QTextBlock block = ADocument.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat f = block.blockFormat();
        if (f.leftMargin() == 0 && f.rightMargin() == 0 && f.textIndent() == 0 && f.topMargin() == 0 &&
            f.bottomMargin() == 0)
            continue;
        if (horizontal) {
            f.setLeftMargin(f.leftMargin() * AHorizontal);
            f.setRightMargin(f.rightMargin() * AHorizontal);
            f.setTextIndent(f.textIndent() * AHorizontal);
        }
        if (vertical) {
            f.setTopMargin(f.topMargin() * AVertical);
            f.setBottomMargin(f.bottomMargin() * AVertical);
        }
        QTextCursor(block).setBlockFormat(f);
    }
}

// What the layout makes of a paragraph's top and bottom margins on the
// device: it scales them by the device's resolution against the screen's.
qreal VerticalMarginScale(QPrinter& APrinter) {
    constexpr qreal kProbe = 1000;
    QTextDocument probe;
    probe.setDocumentMargin(0);
    QTextCursor cursor(&probe);
    QTextBlockFormat room;
    room.setLineHeight(0, QTextBlockFormat::FixedHeight);
    room.setBottomMargin(kProbe);
    cursor.setBlockFormat(room);
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("x"));
    probe.documentLayout()->setPaintDevice(&APrinter);
    probe.setPageSize(QSizeF(kProbe, 100 * kProbe));
    const qreal top = probe.documentLayout()->blockBoundingRect(probe.lastBlock()).top();
    return top > 0 ? top / kProbe : 1;
}

bool IsPageRow(const QTextFrame* AFrame) {
    const auto* table = qobject_cast<const QTextTable*>(AFrame);
    return table && table->format().property(rfpTag).toString() == RichPageRowTag;
}

// Qt lays a table out in a cell as wide as the cell, whatever width the
// table has of its own, but in a page at its width: a share of the page,
// or pixels. The cells of a page row are pages, so a table in one gets its
// width there as in the editor's page: what it leaves of the cell goes to
// its margins on the side its alignment leaves free. One wider than its
// cell fills it. Answers whether a table changed.
bool SizeTablesInPageRows(QTextDocument& ADocument) {
    QAbstractTextDocumentLayout* layout = ADocument.documentLayout();
    const QPaintDevice* device = layout->paintDevice();
    // The layout scales pixels for the device so.
    const qreal scale = device ? device->logicalDpiY() / 96.0 : 1;
    bool changed = false;
    for (QTextFrame* row : ADocument.rootFrame()->childFrames()) {
        if (!IsPageRow(row))
            continue;
        for (QTextFrame* child : row->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(child);
            if (!table)
                continue;
            QTextTableFormat format = table->format();
            const QTextLength length = format.width();
            const qreal has = layout->frameBoundingRect(table).width();
            qreal wants = has;
            if (length.type() == QTextLength::FixedLength)
                wants = length.rawValue() * scale;
            else if (length.type() == QTextLength::PercentageLength)
                wants = has * length.rawValue() / 100;
            if (has - wants <= 0.5)
                continue;
            // A table's margins are pixels too.
            const qreal spare = (has - wants) / scale;
            switch (format.alignment() & Qt::AlignHorizontal_Mask) {
            case Qt::AlignRight:
                format.setLeftMargin(format.leftMargin() + spare);
                break;
            case Qt::AlignHCenter:
                format.setLeftMargin(format.leftMargin() + spare / 2);
                format.setRightMargin(format.rightMargin() + spare / 2);
                break;
            default:
                format.setRightMargin(format.rightMargin() + spare);
                break;
            }
            table->setFormat(format);
            changed = true;
        }
    }
    return changed;
}

// A table wider than the column is printed whole, fitted to the column: its
// width and its columns of pixels become shares of it, so its columns
// shrink as those of a table of a share of the width do and its words wrap
// at their ends where they can. Outer tables first: a table inside one that
// was fitted is looked at again once that is laid out anew. Answers whether
// a table changed.
bool FitTablesToColumn(QTextFrame* AFrame, QAbstractTextDocumentLayout& ALayout, qreal AWidth, int ADepth = 0) {
    bool changed = false;
    for (QTextFrame* child : AFrame->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(child);
        // A page row spans the column already: what is wider is inside it.
        if (table && !IsPageRow(table) && ALayout.frameBoundingRect(table).right() > AWidth + 0.5) {
            QTextTableFormat format = table->format();
            bool fitted = false;
            if (format.width().type() != QTextLength::PercentageLength) {
                format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
                fitted = true;
            }
            QList<QTextLength> columns = format.columnWidthConstraints();
            qreal pixels = 0;
            for (const QTextLength& column : columns)
                if (column.type() == QTextLength::FixedLength)
                    pixels += column.rawValue();
            if (pixels > 0) {
                for (QTextLength& column : columns)
                    if (column.type() == QTextLength::FixedLength)
                        column = QTextLength(QTextLength::PercentageLength, column.rawValue() * 100 / pixels);
                format.setColumnWidthConstraints(columns);
                fitted = true;
            }
            if (fitted) {
                table->setFormat(format);
                changed = true;
                continue;
            }
        }
        if (ADepth < 16)
            changed = FitTablesToColumn(child, ALayout, AWidth, ADepth + 1) || changed;
    }
    return changed;
}

// Lays a part out on its pages with its tables at their widths (see
// SizeTablesInPageRows and FitTablesToColumn): a few layouts, whatever the
// number and depth of its tables.
void LayOutTables(QTextDocument& ABody, qreal AWidth) {
    QAbstractTextDocumentLayout& layout = *ABody.documentLayout();
    layout.documentSize();
    if (ABody.rootFrame()->childFrames().isEmpty())
        return;
    if (SizeTablesInPageRows(ABody))
        layout.documentSize();
    for (int round = 0; round < 3 && FitTablesToColumn(ABody.rootFrame(), layout, AWidth); ++round)
        layout.documentSize();
}

// AMarginScale: VerticalMarginScale of the printer.
std::unique_ptr<QTextDocument> MakeBody(const TRichDocument& ADocument, const TRVStyle& AStyle, QPrinter& APrinter,
                                        qreal AMarginScale, TRichQtMap* AMap = nullptr) {
    auto body = std::make_unique<QTextDocument>();
    // Never edited by hand: no undo to keep.
    body->setUndoRedoEnabled(false);
    // List markers take the document's font, as in the views: the body
    // text's, not the system's smaller one, which also sat above the line.
    const TFontInfo& text = AStyle.TextStyleOrDefault(0);
    QFont font(text.FontName);
    font.setPointSize(std::max(1, text.Size));
    body->setDefaultFont(font);
    // Written before the layout is made: a layout is told of every change.
    AttachRichPictureHandler(*body);
    FitRichPicturesToPage(*body);
    RichDocumentToQt(ADocument, AStyle, *body, AMap);
    ScaleParagraphLengths(*body, APrinter.logicalDpiX() / 96.0, APrinter.logicalDpiY() / 96.0 / AMarginScale);
    // A layout, once made, lays the text out at once for the screen and no
    // width, and all of it again for the printer's page; with a null page
    // it waits for the page set later.
    body->setPageSize(QSizeF(0, 0));
    RegisterRichControlHandler(*body, true);
    RegisterRichPictureHandler(*body);
    // The glyphs shaped for the layout are not kept to draw the page with:
    // the parts stay laid out while a print or preview lasts, and kept
    // glyphs would take half as much memory again for a tenth of the time.
    body->documentLayout()->setPaintDevice(&APrinter);
    return body;
}

// The map after characters went in at APositions (ascending, each as it was
// before any went in): an item from there on starts later, one that ends
// there keeps the character after it out.
void ShiftRichQtMap(TRichQtMap& AMap, const std::vector<int>& APositions) {
    const auto moved = [&APositions](int APosition, bool AEnd) {
        const auto before = AEnd ? std::lower_bound(APositions.begin(), APositions.end(), APosition)
                                 : std::upper_bound(APositions.begin(), APositions.end(), APosition);
        return APosition + int(before - APositions.begin());
    };
    for (TRichQtMap::TControlSite& control : AMap.Controls)
        control.Position = moved(control.Position, false);
    for (TRichQtMap::TTopItem& item : AMap.TopItems) {
        item.Start = moved(item.Start, false);
        item.End = std::max(item.Start, moved(item.End, true));
    }
    for (TRichQtMap::TItemRun& run : AMap.Runs) {
        run.Start = moved(run.Start, false);
        run.End = std::max(run.Start, moved(run.End, true));
    }
}

bool HasParaOption(int AParaNo, const TRVStyle& AStyle, TRVParaOption AOption) {
    return AParaNo >= 0 && AParaNo < AStyle.ParaStyleCount() && AStyle.ParaStyles[AParaNo].HasOption(AOption);
}

// Where the paragraphs of a laid-out part stand, in the part's coordinates.
class TPartGeometry {
public:
    TPartGeometry(QTextDocument& ABody, const TRichQtMap& AMap)
        : FBody(ABody), FLayout(*ABody.documentLayout()), FMap(AMap) {}

    // The top and bottom of the first line of the paragraph that starts at
    // the item: a line that did not fit on a page may have been moved down
    // to the next one inside its block, and a tall one (a picture) may reach
    // over into the next page.
    std::pair<qreal, qreal> FirstLine(int AItem) const {
        const TRichQtMap::TTopItem& top = FMap.TopItems[size_t(AItem)];
        if (top.Frame) {
            const QRectF frame = FLayout.frameBoundingRect(top.Frame);
            const QTextBlock cell = top.Frame->firstCursorPosition().block();
            const auto line = Lines(cell);
            return {frame.top(), line ? line->second : frame.bottom()};
        }
        const auto line = Lines(Block(AItem));
        return line ? std::pair{line->first, line->second} : std::pair{0.0, 0.0};
    }
    // The bottom of the paragraph's last line (of a table: its bottom).
    qreal LastBottom(int AItem) const {
        const TRichQtMap::TTopItem& top = FMap.TopItems[size_t(AItem)];
        if (top.Frame)
            return FLayout.frameBoundingRect(top.Frame).bottom();
        const auto line = Lines(Block(AItem), true);
        return line ? line->second : 0;
    }
    bool IsTable(int AItem) const { return FMap.TopItems[size_t(AItem)].Frame != nullptr; }
    QTextDocument& Document() const { return FBody; }
    // The block of a paragraph's first item: the item is mapped from where
    // the paragraph before it ended, its own block is where it ends.
    QTextBlock Block(int AItem) const { return FBody.findBlock(FMap.TopItems[size_t(AItem)].End); }

private:
    std::optional<std::pair<qreal, qreal>> Lines(const QTextBlock& ABlock, bool ALast = false) const {
        if (!ABlock.isValid())
            return std::nullopt;
        const QRectF bounds = FLayout.blockBoundingRect(ABlock);
        const QTextLayout* lines = ABlock.layout();
        if (!lines || lines->lineCount() == 0)
            return std::pair{bounds.top(), bounds.bottom()};
        const QTextLine line = lines->lineAt(ALast ? lines->lineCount() - 1 : 0);
        const qreal top = bounds.top() + line.y() - lines->boundingRect().top();
        return std::pair{top, top + line.height()};
    }

    QTextDocument& FBody;
    QAbstractTextDocumentLayout& FLayout;
    const TRichQtMap& FMap;
};

// How much of a part's layout stands: its pages up to the paragraph the next
// part starts with.
struct TPartCut {
    int NextParagraph = -1;  // -1: the part ends the document
    int Page = 0;            // the page the next part goes on, from Top
    qreal Top = 0;           // (page coordinates)
    bool NewPage = false;    // the next part starts a page of its own
};

// Parts are laid out about this many pages at a time: what follows the end
// of a part (a paragraph that goes over, the last paragraphs) is laid out
// again with the next.
constexpr int kPartPages = 3;
// Paragraphs between two items of a list, within which it is one list.
constexpr int kListGap = 64;

// Lays the part of the paragraphs AFirst to AEnd (before it) out for its
// pages and answers how much of it stands; its first paragraph starts at
// ATop of its first page, under what the part before left there. A run of
// paragraphs kept with the next one (a heading; a question's number and
// text before its picture) does not end a page while the paragraph after
// it starts the following page: the run goes over with it where the run
// and that paragraph's first line fit on one page. Where they do not, each
// paragraph of the run goes over with the one after it where the two fit
// on one page, unless it already heads its page. A paragraph that goes over is answered with NewPage: it
// starts a page of its own, which the caller gives it. Otherwise a part that does not
// end the document ends before the last paragraph that may start one
// (ACuttable) past its first page: the next part lays it out from where it
// stands here. NextParagraph == AFirst without NewPage where there is none.
// The paragraphs before AFrom are settled: AFrom was given a page of its
// own in this part, and the scan goes on from it as a part that opened
// with it would.
TPartCut CutPart(const TPartGeometry& AGeometry, const std::vector<int>& AParaItems, const std::vector<char>& AKeeps,
                 const std::vector<char>& AWhole, const std::vector<char>& ACuttable, int AFirst, int AFrom, int AEnd,
                 bool ALast, qreal ATop, int ASpacers, qreal APageHeight) {
    const int firstItem = AParaItems[size_t(AFirst)] - ASpacers;
    const auto item = [&](int AParagraph) { return AParaItems[size_t(AParagraph)] - firstItem; };
    const auto pageOf = [APageHeight](qreal AY) { return static_cast<int>(std::floor(AY / APageHeight)); };
    const auto top = [&](int AParagraph) { return AGeometry.FirstLine(item(AParagraph)).first; };
    // Nothing stands above it on its page.
    const auto headsPage = [&](int AParagraph) {
        const int page = pageOf(top(AParagraph));
        if (AParagraph == AFirst)
            return page > 0 || ATop <= 1;
        return AGeometry.LastBottom(item(AParagraph - 1)) <= page * APageHeight + 1;
    };
    // What must stand on one page with what is kept with it: the first line
    // of a paragraph, all of one kept whole (a text ending in a picture).
    const auto bottom = [&](int AParagraph) {
        return AWhole[size_t(AParagraph)] ? AGeometry.LastBottom(item(AParagraph))
                                          : AGeometry.FirstLine(item(AParagraph)).second;
    };
    // Ends on the page it starts with the first line of the paragraph after
    // it, or heads its page: nothing to move.
    const auto stays = [&](int AParagraph, int ANext) {
        const int page = pageOf(top(AParagraph));
        return pageOf(bottom(ANext) - 1) <= page || headsPage(AParagraph);
    };
    const auto goesOver = [&](int AParagraph) {
        const qreal at = top(AParagraph);
        const int page = pageOf(at);
        return TPartCut{AParagraph, page, at - page * APageHeight, true};
    };
    for (int p = AFrom; p < AEnd;) {
        if (!AKeeps[size_t(p)]) {
            // A paragraph kept whole that the page's foot would part goes
            // over where it fits on one page.
            if (AWhole[size_t(p)] && !AGeometry.IsTable(item(p)) && !stays(p, p) &&
                bottom(p) - top(p) <= APageHeight)
                return goesOver(p);
            ++p;
            continue;
        }
        int next = p;
        while (next < AEnd && AKeeps[size_t(next)])
            ++next;
        if (next >= AEnd)
            break;
        if (!stays(p, next) && bottom(next) - top(p) <= APageHeight) {
            if (!AGeometry.IsTable(item(p)))
                return goesOver(p);
            p = next;
            continue;
        }
        // A paragraph the page's foot already parts goes on over there:
        // moved whole, it would leave what is kept with it behind alone.
        const auto parted = [&](int AParagraph) {
            return pageOf(AGeometry.LastBottom(item(AParagraph)) - 1) > pageOf(top(AParagraph));
        };
        // Nor does one go over with a paragraph that cannot stand on one
        // page with it (a picture as high as a page): it would stand there
        // alone, parted from what it is kept with before it all the same.
        for (int kept = p; kept < next; ++kept)
            if (!stays(kept, kept + 1) && !AGeometry.IsTable(item(kept)) && !parted(kept) &&
                bottom(kept + 1) - top(kept) <= APageHeight)
                return goesOver(kept);
        p = next;
    }
    if (ALast)
        return TPartCut{};
    // At least a page past where the scan started.
    const int least = AFrom == AFirst ? 1 : pageOf(top(AFrom)) + 1;
    for (int p = AEnd - 1; p > AFrom; --p) {
        if (!ACuttable[size_t(p)] || AKeeps[size_t(p - 1)])
            continue;
        const qreal at = top(p);
        const int page = pageOf(at);
        if (page >= least)
            return TPartCut{p, page, at - page * APageHeight};
    }
    return TPartCut{AFirst, 0, 0};
}

}  // namespace

TRichPrinter::TRichPrinter(const TRichDocument& ADocument, const TRVStyle& AStyle)
    : FDocument(ADocument), FStyle(AStyle) {}

TRichPrinter::TRichPrinter(TRichDocument&& ADocument, const TRVStyle& AStyle)
    : FDocument(std::move(ADocument)), FStyle(AStyle) {}

TRichPrinter::~TRichPrinter() = default;

void TRichPrinter::SetMargins(double ALeft, double ATop, double ARight, double ABottom) {
    FMargins[0] = ALeft;
    FMargins[1] = ATop;
    FMargins[2] = ARight;
    FMargins[3] = ABottom;
}

void TRichPrinter::SetFooter(const TRichDocument* AFooter) {
    FFooter = AFooter && !AFooter->IsEmpty() ? std::make_unique<TRichDocument>(*AFooter) : nullptr;
}

int TRichPrinter::FormatPages(QPrinter& APrinter) {
    APrinter.setFullPage(true);
    const int dpiX = APrinter.logicalDpiX();
    const int dpiY = APrinter.logicalDpiY();
    FPageSize = QSizeF(APrinter.width(), APrinter.height());
    const qreal left = FMargins[0] / 25.4 * dpiX;
    const qreal top = FMargins[1] / 25.4 * dpiY;
    const qreal right = FMargins[2] / 25.4 * dpiX;
    const qreal bottom = FMargins[3] / 25.4 * dpiY;
    const qreal width = std::max<qreal>(1, FPageSize.width() - left - right);

    const qreal marginScale = VerticalMarginScale(APrinter);
    FFooterHeight = 0;
    FFooterBody.reset();
    if (FFooter) {
        FFooterBody = MakeBody(*FFooter, FStyle, APrinter, marginScale);
        FFooterBody->setTextWidth(width);
        FFooterHeight = FFooterBody->size().height() + dpiY / 10.0;
    }
    // Whole device pixels: the layout puts a paragraph that opens a page at
    // its page's top in its own fixed-point steps, and a fractional height
    // would leave a sliver of it at the foot of the page before.
    const qreal height = std::floor(std::max<qreal>(dpiY, FPageSize.height() - top - bottom - FFooterHeight));
    FBodyRect = QRectF(left, top, width, height);
    FParts.clear();
    FPages.clear();
    FPageCount = 0;
    FFormattedShare = 0;

    // The paragraphs: their first items (and the end), whether each is
    // kept with the next, and whether a part may start with it: not where
    // a list goes on, whose numbers would start again.
    std::vector<int> paraItems;
    std::vector<char> keeps;
    std::vector<char> whole;
    std::vector<char> cuttable;
    std::map<std::pair<int, int>, int> lastMarker;
    const int itemCount = FDocument.ItemCount();
    for (int i = 0; i < itemCount; ++i) {
        const TRichItem& item = FDocument.Items[size_t(i)];
        if (i > 0 && !item.StartsParagraph())
            continue;
        const int paragraph = static_cast<int>(paraItems.size());
        paraItems.push_back(i);
        keeps.push_back(HasParaOption(item.ParaNo, FStyle, rvpaoKeepWithNext));
        whole.push_back(HasParaOption(item.ParaNo, FStyle, rvpaoKeepLinesTogether));
        cuttable.push_back(true);
        if (item.Kind != rikListMarker)
            continue;
        int& last = lastMarker.try_emplace({item.Marker->ListNo, item.Marker->Level}, -1).first->second;
        // A list interrupted by a few paragraphs goes on after them.
        if (!item.Marker->Reset && last >= 0 && paragraph - last <= kListGap)
            std::fill(cuttable.begin() + last + 1, cuttable.end(), char(false));
        cuttable.back() = cuttable.back() && item.Marker->Reset;
        last = paragraph;
    }
    const int paragraphs = static_cast<int>(keeps.size());
    paraItems.push_back(itemCount);
    // Nor next to a table: Qt sets a table under the paragraph before it,
    // and the paragraph after it into the block it keeps after every table,
    // each its own way.
    const auto isTable = [&](int AParagraph) {
        return AParagraph >= 0 && AParagraph < paragraphs &&
               FDocument.Items[size_t(paraItems[size_t(AParagraph)])].Kind == rikTable;
    };
    for (int p = 0; p < paragraphs; ++p)
        if (isTable(p - 1) || isTable(p) || isTable(p + 1))
            cuttable[size_t(p)] = false;

    int first = 0;
    int span = 64;
    // Where the part's first paragraph starts on the page the part before
    // left open.
    qreal partTop = 0;
    bool joins = false;
    do {
        const int end = std::min(paragraphs, first + span);
        const bool last = end == paragraphs;
        TRichDocument part;
        part.Items.assign(FDocument.Items.begin() + paraItems[size_t(first)],
                          FDocument.Items.begin() + paraItems[size_t(end)]);
        // A part after the first opens with an empty paragraph that takes
        // the room above its first paragraph on the page it goes on.
        const int spacers = first > 0 ? 1 : 0;
        if (spacers)
            part.Items.insert(part.Items.begin(), TRichItem());
        TRichQtMap map;
        std::unique_ptr<QTextDocument> body = MakeBody(part, FStyle, APrinter, marginScale, &map);
        if (spacers) {
            QTextBlockFormat room;
            room.setLineHeight(0, QTextBlockFormat::FixedHeight);
            room.setBottomMargin(partTop / marginScale);
            QTextCursor(body->findBlock(map.TopItems[0].End)).setBlockFormat(room);
            QTextCursor opening(body->findBlock(map.TopItems[1].End));
            QTextBlockFormat format = opening.blockFormat();
            format.setTopMargin(0);
            opening.setBlockFormat(format);
        }
        body->setPageSize(QSizeF(width, height));
        LayOutTables(*body, width);
        if (const std::vector<int> breaks = BreakBeforeWrappedObjects(*body); !breaks.empty()) {
            ShiftRichQtMap(map, breaks);
            body->documentLayout()->documentSize();
        }
        TPartCut cut;
        if (paragraphs > 0) {
            const TPartGeometry geometry(*body, map);
            // A paragraph that goes over inside the part gets its page
            // here: the layout moves what follows it down, where a part of
            // its own would lay all of that out again.
            TPartCut moved;
            for (int from = first;;) {
                cut = CutPart(geometry, paraItems, keeps, whole, cuttable, first, from, end, last, partTop, spacers,
                              height);
                if (cut.NewPage && cut.NextParagraph > from) {
                    moved = cut;
                    from = cut.NextParagraph;
                    QTextCursor opening(geometry.Block(paraItems[size_t(from)] - paraItems[size_t(first)] + spacers));
                    QTextBlockFormat format = opening.blockFormat();
                    format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
                    format.setTopMargin(0);
                    opening.setBlockFormat(format);
                    continue;
                }
                // Nowhere to end it past the paragraph moved: the part ends
                // before it, and the next starts with it.
                if (from > first && cut.NextParagraph == first && !cut.NewPage)
                    cut = moved;
                break;
            }
        }
        if (cut.NextParagraph == first && !cut.NewPage) {
            // Nowhere to end it: a longer part.
            span *= 2;
            continue;
        }
        const bool ends = cut.NextParagraph < 0;
        const int partNo = static_cast<int>(FParts.size());
        const int pages = ends ? body->pageCount() : cut.Page + 1;
        for (int page = 0; page < pages; ++page) {
            const TSlice slice{partNo, page, page == 0 ? partTop : 0, !ends && page == cut.Page ? cut.Top : height};
            // The first page goes on the page the part before left open.
            if (page == 0 && joins)
                FPages.back().push_back(slice);
            else
                FPages.push_back({slice});
        }
        joins = !ends && !cut.NewPage;
        FParts.push_back(std::move(body));
        const int next = ends ? paragraphs : cut.NextParagraph;
        // The next part takes about as many pages, at the rate of this one.
        if (next > first)
            span = std::clamp((next - first) * kPartPages / std::max(1, pages - 1) + 1, 8, 1 << 20);
        first = next;
        partTop = joins ? cut.Top : 0;
        FFormattedShare = paragraphs > 0 ? double(first) / paragraphs : 1;
        if (OnPagesFormatted && !OnPagesFormatted(static_cast<int>(FPages.size()))) {
            FParts.clear();
            FPages.clear();
            return 0;
        }
    } while (first < paragraphs);
    FPageCount = static_cast<int>(FPages.size());
    return FPageCount;
}

void TRichPrinter::ReleasePartsBefore(int APage) {
    const int pages = static_cast<int>(FPages.size());
    if (APage <= 0)
        return;
    // Parts go in page order: those before the first part of the page are
    // shown on no page from there on.
    const int firstKept = APage < pages ? FPages[size_t(APage)].front().Part : static_cast<int>(FParts.size());
    for (int part = firstKept - 1; part >= 0 && FParts[size_t(part)]; --part)
        FParts[size_t(part)].reset();
}

void TRichPrinter::DrawPage(QPainter& APainter, int APage) {
    if (APage < 0 || APage >= static_cast<int>(FPages.size()))
        return;
    const qreal height = FBodyRect.height();
    for (const TSlice& slice : FPages[size_t(APage)]) {
        if (slice.Bottom <= slice.Top || !FParts[size_t(slice.Part)])
            continue;
        QTextDocument& body = *FParts[size_t(slice.Part)];
        const qreal pageTop = slice.Index * height;
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        APainter.save();
        APainter.translate(FBodyRect.left(), FBodyRect.top() - pageTop);
        // List markers stand left of their text: the clip takes in the left
        // margin so a marker of a text with little indent is not cut off.
        context.clip = QRectF(-FBodyRect.left(), pageTop + slice.Top, FBodyRect.width() + FBodyRect.left(),
                              slice.Bottom - slice.Top);
        APainter.setClipRect(context.clip);
        // A line that opens what follows touches the foot of what is drawn:
        // the layout is asked for what lies above it only, so its text is
        // not put here too.
        context.clip.setHeight(slice.Bottom - slice.Top - 1);
        body.documentLayout()->draw(&APainter, context);
        DrawRichLines(APainter, body, context.clip);
        APainter.restore();
    }
    if (FFooterBody) {
        APainter.save();
        APainter.translate(FBodyRect.left(), FBodyRect.bottom() + FFooterHeight - FFooterBody->size().height());
        QAbstractTextDocumentLayout::PaintContext footer;
        footer.palette.setColor(QPalette::Text, Qt::black);
        FFooterBody->documentLayout()->draw(&APainter, footer);
        DrawRichLines(APainter, *FFooterBody);
        APainter.restore();
    }
}

void TRichPrinter::Print(QPrinter& APrinter) {
    FormatPages(APrinter);
    QPainter painter;
    if (!painter.begin(&APrinter))
        return;
    int from = 0;
    int to = FPageCount - 1;
    if (APrinter.printRange() == QPrinter::PageRange && APrinter.fromPage() > 0) {
        from = std::max(0, APrinter.fromPage() - 1);
        to = std::min(to, APrinter.toPage() - 1);
    }
    for (int page = from; page <= to; ++page) {
        if (page > from)
            APrinter.newPage();
        DrawPage(painter, page);
    }
    painter.end();
}

}  // namespace zel
