#include "platform/widgets/richtext/RichView.h"

#include <QAbstractTextDocumentLayout>
#include <QDrag>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>

#include "platform/Streams.h"
#include "platform/richtext/RichRTF.h"
#include "platform/richtext/RichStyleMapper.h"
#include "platform/widgets/richtext/RichViewAccessible.h"

namespace zel {

namespace {

QFont FontOfStyle(const TFontInfo& AStyle) {
    QFont font(AStyle.FontName);
    font.setPointSize(std::max(1, AStyle.Size));
    return font;
}

// The format of the character at a position (not before it).
QTextCharFormat FormatAt(const QTextDocument* ADoc, int APosition, bool* AFound = nullptr) {
    const QTextBlock block = ADoc->findBlock(APosition);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int position = APosition - attempt;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() <= position && position < fragment.position() + fragment.length()) {
                if (AFound)
                    *AFound = true;
                return fragment.charFormat();
            }
        }
        if (position <= block.position())
            break;
    }
    if (AFound)
        *AFound = false;
    return block.charFormat();
}

// Qt's search from the selection (or, without smart start, from the start or
// the end); the hit becomes the selection.
bool FindInEdit(QTextEdit* AEdit, const QString& AText, TRVESearchOptions AOptions) {
    if (AText.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (AOptions & rvseoMatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (AOptions & rvseoWholeWord)
        flags |= QTextDocument::FindWholeWords;
    const bool down = AOptions & rvseoDown;
    if (!down)
        flags |= QTextDocument::FindBackward;
    QTextCursor from = AEdit->textCursor();
    if (!from.hasSelection() && !(AOptions & rvseoSmartStart))
        from.movePosition(down ? QTextCursor::Start : QTextCursor::End);
    const QTextCursor found = AEdit->document()->find(AText, from, flags);
    if (found.isNull())
        return false;
    AEdit->setTextCursor(found);
    AEdit->ensureCursorVisible();
    return true;
}

std::atomic<quint64> gNextViewKey{1};

quint64 NewViewKey() { return gNextViewKey.fetch_add(1, std::memory_order_relaxed); }

void ApplyFrameMargins(QTextDocument* ADoc, const int AMargins[4]) {
    QTextFrameFormat f = ADoc->rootFrame()->frameFormat();
    f.setLeftMargin(AMargins[0]);
    f.setTopMargin(AMargins[1]);
    f.setRightMargin(AMargins[2]);
    f.setBottomMargin(AMargins[3]);
    ADoc->rootFrame()->setFrameFormat(f);
}

// A block of a cell as Qt laid it out: where its lines end, and which of
// them hold a picture or control that does not fit (Qt made such a line
// exactly as wide as its content). A line starts after its block's margins
// and indents (its x) and leaves the block's right margin free.
struct TCellBlock {
    QTextBlock Block;
    int Lines = 0;
    int Overflowing = 0;  // lines with a picture or control that does not fit
    qreal Has = -1;       // the cell's width, from the lines that fit; -1 when none does
    qreal Needs = 0;      // the width its widest line needs
};

TCellBlock MeasureBlock(QAbstractTextDocumentLayout* ALayout, const QTextBlock& ABlock) {
    TCellBlock result;
    result.Block = ABlock;
    ALayout->blockBoundingRect(ABlock);  // lays the block out if it is not yet
    const QTextLayout* layout = ABlock.layout();
    if (!layout || layout->lineCount() == 0)
        return result;
    result.Lines = layout->lineCount();
    std::vector<char> holdsObject(size_t(result.Lines), 0);
    for (QTextBlock::iterator it = ABlock.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().objectType() == QTextFormat::NoObject)
            continue;
        for (int i = 0; i < fragment.length(); ++i) {
            const QTextLine line = layout->lineForTextPosition(fragment.position() - ABlock.position() + i);
            if (line.isValid())
                holdsObject[size_t(line.lineNumber())] = 1;
        }
    }
    const qreal rightMargin = ABlock.blockFormat().rightMargin();
    for (int l = 0; l < result.Lines; ++l) {
        const QTextLine line = layout->lineAt(l);
        const qreal needs = line.x() + line.naturalTextWidth() + rightMargin;
        result.Needs = std::max(result.Needs, needs);
        if (holdsObject[size_t(l)] && line.naturalTextWidth() >= line.width() - 0.5) {
            ++result.Overflowing;
            continue;
        }
        const qreal has = line.x() + line.width() + rightMargin;
        result.Has = result.Has < 0 ? has : std::min(result.Has, has);
    }
    return result;
}

// What Qt adds to a cell's content to make its column's width, as far as
// the formats tell (borders between cells may add more: the next round
// finds that).
qreal CellPaddingOf(const QTextTableFormat& ATable, const QTextTableCell& ACell) {
    const QTextTableCellFormat f = ACell.format().toTableCellFormat();
    const qreal left = f.hasProperty(QTextFormat::TableCellLeftPadding) ? f.leftPadding() : ATable.cellPadding();
    const qreal right = f.hasProperty(QTextFormat::TableCellRightPadding) ? f.rightPadding() : ATable.cellPadding();
    return left + right;
}

void KeepLinesWhole(const QTextBlock& ABlock, TTableFit& AChanged) {
    QTextCursor cursor(ABlock);
    const QTextBlockFormat format = ABlock.blockFormat();
    AChanged.Blocks.emplace_back(cursor, format);
    QTextBlockFormat whole = format;
    whole.setNonBreakableLines(true);
    cursor.setBlockFormat(whole);
}

bool HoldsObject(const QTextBlock& ABlock) {
    for (QTextBlock::iterator it = ABlock.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().objectType() != QTextFormat::NoObject)
            return true;
    return false;
}

// Only a line with a picture or control can stand past its cell, so a table
// where none does keeps its widths and its text need not be measured: each
// measure makes Qt lay the document out as far as the cell, and a long
// document laid out table by table before its scroll bar shows is laid out
// again at the narrower width.
bool AnyLineOverflows(QTextTable* ATable, QAbstractTextDocumentLayout* ALayout) {
    for (int r = 0; r < ATable->rows(); ++r)
        for (int c = 0; c < ATable->columns(); ++c) {
            const QTextTableCell cell = ATable->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                const QTextBlock block = it.currentBlock();
                if (block.isValid() && HoldsObject(block) && MeasureBlock(ALayout, block).Overflowing > 0)
                    return true;
            }
        }
    return false;
}

// Keeps the format a table had before the fit changed it first, and
// answers it.
QTextTableFormat RememberTable(QTextTable* ATable, TTableFit& AChanged) {
    const auto found = std::find_if(AChanged.Tables.begin(), AChanged.Tables.end(),
                                    [ATable](const auto& AEntry) { return AEntry.first == ATable; });
    if (found != AChanged.Tables.end())
        return found->second;
    AChanged.Tables.emplace_back(ATable, ATable->format());
    return AChanged.Tables.back().second;
}

// One round over a table; false when nothing had to change. A paragraph of
// one line that does not fit keeps that line whole (Qt widens the column to
// it, over every column a cell spans). A longer one widens its column by
// what its widest line lacks, measured against the lines of the column that
// fit; a column with none of those keeps its lines whole too.
bool WidenTableOnce(QTextTable* ATable, QAbstractTextDocumentLayout* ALayout, TTableFit& AChanged) {
    if (!AnyLineOverflows(ATable, ALayout))
        return false;
    const int columns = ATable->columns();
    QTextTableFormat format = ATable->format();
    std::vector<qreal> has(size_t(columns), -1);    // the column's content width
    std::vector<qreal> width(size_t(columns), -1);  // the column's width, padding included
    std::vector<qreal> needs(size_t(columns), 0);
    std::vector<std::vector<QTextBlock>> longer{size_t(columns)};  // longer paragraphs that do not fit
    std::vector<QTextBlock> whole;
    for (int r = 0; r < ATable->rows(); ++r)
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = ATable->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            const bool spans = cell.columnSpan() > 1;
            const qreal padding = CellPaddingOf(format, cell);
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                // Tables inside were fitted before; Qt counts their columns.
                if (!it.currentBlock().isValid())
                    continue;
                const TCellBlock block = MeasureBlock(ALayout, it.currentBlock());
                if (block.Overflowing > 0 && (block.Lines == 1 || spans))
                    whole.push_back(block.Block);
                if (spans)
                    continue;
                if (block.Has >= 0 && (has[size_t(c)] < 0 || block.Has < has[size_t(c)])) {
                    has[size_t(c)] = block.Has;
                    width[size_t(c)] = block.Has + padding;
                }
                if (block.Overflowing > 0 && block.Lines > 1) {
                    longer[size_t(c)].push_back(block.Block);
                    needs[size_t(c)] = std::max(needs[size_t(c)], block.Needs);
                }
            }
        }
    for (const QTextBlock& block : whole)
        KeepLinesWhole(block, AChanged);
    if (!whole.empty())
        return true;  // measured again after Qt laid them out
    QList<QTextLength> constraints = format.columnWidthConstraints();
    constraints.resize(columns);
    bool grown = false;
    bool constrained = false;
    for (size_t c = 0; c < size_t(columns); ++c) {
        if (longer[c].empty())
            continue;
        if (has[c] < 0) {
            for (const QTextBlock& block : longer[c])
                KeepLinesWhole(block, AChanged);
            grown = true;
            continue;
        }
        if (needs[c] <= has[c] + 0.5)
            continue;
        QTextLength& constraint = constraints[qsizetype(c)];
        qreal now = width[c];
        if (constraint.type() == QTextLength::FixedLength)
            now = std::max(now, constraint.rawValue());
        constraint = QTextLength(QTextLength::FixedLength, std::ceil(now + needs[c] - has[c]));
        grown = constrained = true;
    }
    if (constrained) {
        RememberTable(ATable, AChanged);
        format.setColumnWidthConstraints(constraints);
        ATable->setFormat(format);
    }
    return grown;
}

// An author's table of a width of its own (a share of the room, or
// pixels) right inside a cell of a view's page table (rfpViewPage), with
// the format it was written with.
struct TPageTable {
    QTextTable* Table = nullptr;
    QTextTable* Page = nullptr;
    QTextLength Width;
    QTextTableFormat Written;
    qreal Room = -1;  // the cell's width before any column of the page grew
};

void CollectPageTables(QTextFrame* AFrame, TTableFit& AChanged, std::vector<TPageTable>& ATables, int ADepth) {
    for (QTextFrame* child : AFrame->childFrames()) {
        auto* page = qobject_cast<QTextTable*>(child);
        if (!page) {
            if (ADepth < 16)
                CollectPageTables(child, AChanged, ATables, ADepth + 1);
            continue;
        }
        // The author's tables and the view's others stand as Qt lays them
        // out, in the view as in the editor.
        if (!page->format().boolProperty(rfpViewPage))
            continue;
        for (QTextFrame* inner : page->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(inner);
            if (!table)
                continue;
            const QTextLength width = table->format().width();
            if (width.type() != QTextLength::FixedLength && width.type() != QTextLength::PercentageLength)
                continue;
            const auto sized = std::find_if(AChanged.Sized.begin(), AChanged.Sized.end(),
                                            [table](const auto& AEntry) { return AEntry.first == table; });
            ATables.push_back({table, page, width, sized != AChanged.Sized.end() ? sized->second : table->format()});
        }
    }
}

void WidenTablesIn(QTextFrame* AFrame, QAbstractTextDocumentLayout* ALayout, TTableFit& AChanged, int ADepth) {
    if (ADepth < 16)
        for (QTextFrame* child : AFrame->childFrames())
            WidenTablesIn(child, ALayout, AChanged, ADepth + 1);
    if (auto* table = qobject_cast<QTextTable*>(AFrame))
        // Later rounds take up what the one before left: lines kept whole
        // first, then the longer paragraphs, then what the formats did not
        // tell of a column's padding.
        for (int round = 0; round < 4 && WidenTableOnce(table, ALayout, AChanged); ++round) {
        }
}

// The document's lines over what the text edit drew, scrolled as it scrolls
// its document.
void DrawLinesOf(QTextEdit& AEdit, const QRect& ARect) {
    const QScrollBar* across = AEdit.horizontalScrollBar();
    const int dx = AEdit.isRightToLeft() ? across->maximum() - across->value() : across->value();
    const int dy = AEdit.verticalScrollBar()->value();
    QPainter painter(AEdit.viewport());
    painter.translate(-dx, -dy);
    DrawRichLines(painter, *AEdit.document(), QRectF(ARect.translated(dx, dy)));
}

}  // namespace

namespace {

// What a table leaves of its cell (ASpare) goes to its margins on the side
// its alignment leaves free; its format changes only where they differ.
void GiveWidth(const TPageTable& ATable, qreal ASpare, TTableFit& AChanged) {
    const qreal spare = std::max<qreal>(0, ASpare);
    qreal left = ATable.Written.leftMargin();
    qreal right = ATable.Written.rightMargin();
    switch (ATable.Written.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignRight:
        left += spare;
        break;
    case Qt::AlignHCenter:
    case Qt::AlignCenter:
        left += spare / 2;
        right += spare / 2;
        break;
    default:
        right += spare;
        break;
    }
    QTextTableFormat format = ATable.Table->format();
    if (std::abs(format.leftMargin() - left) < 0.25 && std::abs(format.rightMargin() - right) < 0.25)
        return;
    const auto sized = std::find_if(AChanged.Sized.begin(), AChanged.Sized.end(),
                                    [&ATable](const auto& AEntry) { return AEntry.first == ATable.Table; });
    if (sized == AChanged.Sized.end())
        AChanged.Sized.emplace_back(ATable.Table, ATable.Written);
    format.setLeftMargin(left);
    format.setRightMargin(right);
    ATable.Table->setFormat(format);
}

}  // namespace

// Qt lays a table out in a cell as wide as the cell, whatever width the
// table has of its own (its margins included), while the editor's page
// gives a table of its own its width: a share of the room, or pixels. The
// view's page cells do the same for the author's tables right in them:
// what a table leaves of the cell goes to its margins on the side its
// alignment leaves free, and a cell narrower than a table of pixels widens
// its column. One layout gives every cell's width, all the tables change
// at once, and a round more follows only where a column grew; tables
// deeper inside the author's own stand as the editor lays them out.
void SizeTablesInPages(QTextDocument& ADocument, TTableFit& AChanged) {
    std::vector<TPageTable> tables;
    CollectPageTables(ADocument.rootFrame(), AChanged, tables, 0);
    if (tables.empty())
        return;
    QAbstractTextDocumentLayout* layout = ADocument.documentLayout();
    for (int round = 0; round < 3; ++round) {
        std::vector<qreal> has(tables.size());
        for (size_t i = 0; i < tables.size(); ++i)
            has[i] = layout->frameBoundingRect(tables[i].Table).width();
        // The widest table of pixels of each cell that it does not hold.
        std::map<std::pair<QTextTable*, int>, qreal> columns;
        QTextCursor edit(&ADocument);
        edit.beginEditBlock();
        for (size_t i = 0; i < tables.size(); ++i) {
            TPageTable& table = tables[i];
            if (table.Room < 0)
                table.Room = has[i];
            // A share of the room the page gives, not of what a wider table
            // made of it.
            const qreal wants = table.Width.type() == QTextLength::FixedLength
                                    ? table.Width.rawValue()
                                    : table.Room * table.Width.rawValue() / 100;
            if (wants > has[i] + 0.5) {
                const QTextTableCell cell = table.Page->cellAt(table.Table->firstPosition());
                if (!cell.isValid() || cell.columnSpan() != 1)
                    continue;
                const QTextTableFormat format = table.Page->format();
                const QList<QTextLength> constraints = format.columnWidthConstraints();
                const QTextLength constraint =
                    cell.column() < constraints.size() ? constraints[cell.column()] : QTextLength();
                const qreal now = constraint.type() == QTextLength::FixedLength ? constraint.rawValue()
                                                                                 : has[i] + CellPaddingOf(format, cell);
                qreal& width = columns[{table.Page, cell.column()}];
                width = std::max(width, std::ceil(now + wants - has[i]));
                continue;
            }
            GiveWidth(table, has[i] - wants, AChanged);
        }
        for (const auto& [column, width] : columns) {
            QTextTable* page = column.first;
            RememberTable(page, AChanged);
            QTextTableFormat format = page->format();
            QList<QTextLength> constraints = format.columnWidthConstraints();
            constraints.resize(page->columns());
            constraints[column.second] = QTextLength(QTextLength::FixedLength, width);
            format.setColumnWidthConstraints(constraints);
            page->setFormat(format);
        }
        edit.endEditBlock();
        if (columns.empty())
            return;
    }
}

namespace {

// Before the view lays the document out at another width: the author's
// tables in the page cells get the margins that the cells' new width will
// ask for (a cell takes what the view gains or loses), with the page's
// layout held off meanwhile, so that Qt lays the document out once at the
// new width instead of once there and once more for the new margins. The
// fit measures them after all and puts right what was foreseen wrong.
void ForeseePageTables(QTextDocument& ADocument, TTableFit& AChanged, qreal AGain) {
    std::vector<TPageTable> tables;
    CollectPageTables(ADocument.rootFrame(), AChanged, tables, 0);
    if (tables.empty())
        return;
    QAbstractTextDocumentLayout* layout = ADocument.documentLayout();
    std::vector<qreal> has(tables.size());
    for (size_t i = 0; i < tables.size(); ++i) {
        // A page whose column grew for a table of pixels is measured anew.
        const bool grown = std::any_of(AChanged.Tables.begin(), AChanged.Tables.end(),
                                       [&](const auto& AEntry) { return AEntry.first == tables[i].Page; });
        if (grown)
            return;
        has[i] = layout->frameBoundingRect(tables[i].Table).width() + AGain;
    }
    // Qt lays nothing out while the page has no size; the view gives it
    // its new one right after.
    ADocument.setPageSize(QSizeF(0, 0));
    for (size_t i = 0; i < tables.size(); ++i) {
        const TPageTable& table = tables[i];
        const qreal wants = table.Width.type() == QTextLength::FixedLength ? table.Width.rawValue()
                                                                           : has[i] * table.Width.rawValue() / 100;
        if (has[i] > 0 && wants <= has[i] + 0.5)
            GiveWidth(table, has[i] - wants, AChanged);
    }
}

// The document the fit changed, for one edit block over all it puts back:
// Qt lays the document out once instead of once per format.
QTextDocument* DocumentOf(const TTableFit& AFit) {
    for (const auto& [table, format] : AFit.Sized)
        if (table)
            return table->document();
    for (const auto& [table, format] : AFit.Tables)
        if (table)
            return table->document();
    for (const auto& [cursor, format] : AFit.Blocks)
        if (cursor.document())
            return cursor.document();
    return nullptr;
}

}  // namespace

void TTableFit::Restore() {
    QTextDocument* document = DocumentOf(*this);
    if (!document) {
        Clear();
        return;
    }
    QTextCursor edit(document);
    edit.beginEditBlock();
    RestoreWidened();
    // Last: a table both sized and widened ends as it was written.
    for (auto it = Sized.rbegin(); it != Sized.rend(); ++it)
        if (it->first)
            it->first->setFormat(it->second);
    Sized.clear();
    edit.endEditBlock();
}

void TTableFit::RestoreWidened() {
    QTextDocument* document = DocumentOf(*this);
    if (!document) {
        Tables.clear();
        Blocks.clear();
        return;
    }
    QTextCursor edit(document);
    edit.beginEditBlock();
    // Newest first, so that a format changed twice ends as it began.
    for (auto it = Blocks.rbegin(); it != Blocks.rend(); ++it)
        it->first.setBlockFormat(it->second);
    for (auto it = Tables.rbegin(); it != Tables.rend(); ++it)
        if (it->first)
            it->first->setFormat(it->second);
    Tables.clear();
    Blocks.clear();
    edit.endEditBlock();
}

void TTableFit::Clear() {
    Tables.clear();
    Blocks.clear();
    Sized.clear();
}

void WidenTablesToContent(QTextDocument& ADocument, TTableFit& AChanged) {
    QTextFrame* root = ADocument.rootFrame();
    if (root->childFrames().isEmpty())
        return;
    SizeTablesInPages(ADocument, AChanged);
    WidenTablesIn(root, ADocument.documentLayout(), AChanged, 0);
}

// ---- TRichView ----

TRichView::TRichView(QWidget* AParent) : QTextEdit(AParent) {
    TTextPressEnd::Install();
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Text can be selected and copied, but nothing is typed here: no caret.
    setCursorWidth(0);
    setUndoRedoEnabled(false);
    InstallRichViewAccessible();
    RegisterRichControlHandler(*document(), false);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { PlaceControls(); });
    // Qt repaints what the selection covers in the shown document; over the
    // tables it may cover more (whole rows and cells).
    connect(this, &QTextEdit::selectionChanged, this, [this] {
        if (FPaintsTables || (textCursor().hasSelection() && ShowsRowParagraphs()))
            viewport()->update();
    });
    document()->setDefaultFont(FontOfStyle(Style()->TextStyleOrDefault(0)));
}

TRichView::~TRichView() = default;

void TRichView::SetStyle(TRVStyle* AStyle) {
    DropWrittenTables();
    FStyleLink = AStyle;
    document()->setDefaultFont(FontOfStyle(Style()->TextStyleOrDefault(0)));
}

TRVStyle* TRichView::Style() const {
    if (FStyleLink)
        return FStyleLink;
    if (!FOwnStyle)
        const_cast<TRichView*>(this)->FOwnStyle = std::make_unique<TRVStyle>(MakeStyleMain());
    return FOwnStyle.get();
}

void TRichView::Format() { ShowDocumentFrom(0); }

void TRichView::FormatTail(int AFirstChangedItem) {
    // Nothing shown yet, or a map that is not this document's: all of it.
    if (FMap.TopItems.empty())
        AFirstChangedItem = 0;
    ShowDocumentFrom(std::max(AFirstChangedItem, 0));
}

void TRichView::ShowDocumentFrom(int AFirstItem, bool AForgetRows) {
    SyncControls();
    DropWrittenTables();
    {
        // Cleared before Formatted(), and if the rewrite throws.
        const QScopedValueRollback<bool> formatting(FFormatting, true);
        TWidgetsByKey previous = std::move(FWidgets);
        FWidgets.clear();
        const TRichControlSizer sizer = [&previous](const TRichControl& AControl) {
            const auto found = previous.find(AControl.ViewKey);
            return RichControlSize(AControl, found != previous.end() ? found->second.data() : nullptr);
        };
        if (AFirstItem == 0) {
            FFit.Clear();
            // Font and margins first, so that the new content is laid out once.
            document()->clear();
            document()->setDocumentMargin(0);
            document()->setDefaultFont(FontOfStyle(Style()->TextStyleOrDefault(0)));
            ApplyMargins();
        }
        // The part kept is shown as Qt lays it out before the tail is
        // rewritten; the tables in page cells keep their widths, which the
        // fit measures again.
        FFit.RestoreWidened();
        const QColor rowBackground = FChoiceRowsAsParagraphs ? palette().color(QPalette::Base) : QColor();
        // Items rewritten as changed may stand as rows anew.
        if (AForgetRows)
            std::erase_if(FTableRows, [AFirstItem](int AItem) { return AItem >= AFirstItem; });
        RewriteRichDocumentTail(FDocument, AFirstItem, *Style(), *document(), FMap, sizer, rowBackground, FTableRows);
        FitTables(false);
        // Rows written as one line that wrap after all are written again as
        // their tables.
        for (int round = 0; round < 3 && TakeWrappedRows(); ++round) {
            FFit.RestoreWidened();
            RewriteRichDocumentTail(FDocument, FTableRows.front(), *Style(), *document(), FMap, sizer, rowBackground,
                                    FTableRows);
            FitTables(false);
        }
        AdoptControls(previous);
        // Controls whose items are gone go with them.
        for (const auto& [key, widget] : previous)
            if (widget) {
                widget->hide();
                widget->deleteLater();
            }
        for (const QPointer<QWidget>& widget : FReleased)
            if (widget)
                widget->hide();
        FReleased.clear();
        PlaceControls();
        if (AFirstItem == 0)
            CaretToStart();
    }
    Q_EMIT Formatted();
}

void TRichView::Clear() {
    FDocument.Clear();
    Format();
}

void TRichView::LoadFromStream(TStream& ASource) {
    TRichDocument loaded;
    loaded.LoadFromStream(ASource, Style());
    FDocument = std::move(loaded);
    Format();
}

void TRichView::SaveToStream(TStream& ADest) {
    SyncControls();
    FDocument.SaveToStream(ADest);
}

void TRichView::SyncControls() {
    // Widgets are found by the items' keys, not by where the items were, so
    // this stays right however the document changed since it was formatted.
    FDocument.ForEachItem([this](TRichDocument& ADoc, int AItemNo) {
        TRichItem& item = ADoc.Items[AItemNo];
        if (item.Kind != rikControl || !item.Control->ViewKey)
            return true;
        const auto found = FWidgets.find(item.Control->ViewKey);
        if (found == FWidgets.end() || !found->second)
            return true;
        if (auto* button = qobject_cast<QAbstractButton*>(found->second.data()))
            item.Control->Checked = button->isChecked();
        if (auto* edit = qobject_cast<QLineEdit*>(found->second.data()))
            item.Control->Text = edit->text();
        return true;
    });
}

quint64 TRichView::AddControlWidget(QWidget* AWidget) {
    if (!AWidget)
        return 0;
    const quint64 key = NewViewKey();
    if (AWidget->parent() != viewport())
        AWidget->setParent(viewport());
    const auto released = std::find(FReleased.begin(), FReleased.end(), AWidget);
    if (released != FReleased.end())
        FReleased.erase(released);
    else
        AWidget->hide();
    FWidgets[key] = AWidget;
    return key;
}

void TRichView::SetControlWidget(TRichDocument& ADocument, int AItemNo, QWidget* AWidget) {
    if (!AWidget || AItemNo < 0 || AItemNo >= ADocument.ItemCount() || ADocument.Items[AItemNo].Kind != rikControl)
        return;
    // A fresh key: the item may be a copy whose key another item still uses.
    ADocument.Items[AItemNo].Control->ViewKey = AddControlWidget(AWidget);
}

void TRichView::ReleaseControlWidget(QWidget* AWidget) {
    if (!AWidget)
        return;
    std::erase_if(FWidgets, [AWidget](const auto& AEntry) { return AEntry.second == AWidget; });
    for (TControlSite& site : FSites)
        if (site.Widget == AWidget)
            site.Widget = nullptr;
    FReleased.emplace_back(AWidget);
}

void TRichView::SetMargins(int ALeft, int ATop, int ARight, int ABottom) {
    // Side margins change the width the tables have.
    const bool sides = ALeft != FMargins[0] || ARight != FMargins[2];
    FMargins[0] = ALeft;
    FMargins[1] = ATop;
    FMargins[2] = ARight;
    FMargins[3] = ABottom;
    ApplyMargins();
    if (sides)
        FitTables(true);
    PlaceControls();
}

void TRichView::ApplyMargins() {
    DropWrittenTables();
    ApplyFrameMargins(document(), FMargins);
}

void TRichView::FitTables(bool AFromOriginal) {
    DropWrittenTables();
    // Putting formats back or widening lays the document out again, which
    // may show or hide a scroll bar and so change the width from inside
    // this call: that change is taken up by another round here.
    if (FFitting) {
        FFitAgain = true;
        return;
    }
    FFitting = true;
    for (int round = 0; round < 3; ++round) {
        FFitAgain = false;
        // At another width a table may need less, or nothing.
        // The widths given to tables in the page cells stay: the fit
        // measures the cells again all the same.
        if (AFromOriginal || round > 0)
            FFit.RestoreWidened();
        FFittedWidth = viewport()->width();
        WidenTablesToContent(*document(), FFit);
        if (!FFitAgain)
            break;
    }
    FFitting = false;
    // A choice row shown as a paragraph stands as its table only while its
    // text takes one line: at a width where it wraps, it is written again
    // (as its table, since it no longer fits).
    if (!FFormatting && TakeWrappedRows())
        ShowDocumentFrom(FTableRows.front(), false);
}

bool TRichView::TakeWrappedRows() {
    if (!FChoiceRowsAsParagraphs)
        return false;
    bool any = false;
    for (int i = 0; i < FDocument.ItemCount() && i < int(FMap.TopItems.size()); ++i) {
        const TRichQtMap::TTopItem& top = FMap.TopItems[size_t(i)];
        if (FDocument.Items[size_t(i)].Kind != rikTable || top.Frame)
            continue;
        const QTextBlock block = document()->findBlock(top.Start);
        document()->documentLayout()->blockBoundingRect(block);
        if (block.layout() && block.layout()->lineCount() > 1) {
            FTableRows.insert(std::upper_bound(FTableRows.begin(), FTableRows.end(), i), i);
            any = true;
        }
    }
    return any;
}

int TRichView::VScrollPos() const { return verticalScrollBar()->value(); }
void TRichView::SetVScrollPos(int APos) { verticalScrollBar()->setValue(APos); }
int TRichView::VScrollMax() const { return verticalScrollBar()->maximum(); }
int TRichView::HScrollPos() const { return horizontalScrollBar()->value(); }
void TRichView::SetHScrollPos(int APos) { horizontalScrollBar()->setValue(APos); }
int TRichView::HScrollMax() const { return horizontalScrollBar()->maximum(); }

void TRichView::ScrollToBegin() {
    SetVScrollPos(0);
    SetHScrollPos(0);
}

void TRichView::CaretToStart() {
    // Setting the caret brings it into view: at a viewport not laid out yet
    // that would scroll.
    const int vertical = VScrollPos();
    const int horizontal = HScrollPos();
    setTextCursor(QTextCursor(document()));
    SetVScrollPos(vertical);
    SetHScrollPos(horizontal);
}

void TRichView::AdoptControls(TWidgetsByKey& APrevious) {
    FSites.clear();
    for (const TRichQtMap::TControlSite& mapped : FMap.Controls) {
        TControlSite site;
        site.Document = const_cast<TRichDocument*>(mapped.Document);
        site.ItemNo = mapped.ItemNo;
        site.Position = mapped.Position;
        TRichControl& control = site.Document->Items[site.ItemNo].Control;
        site.VAlign = control.VAlign;
        // The widget the item had; a second item of the same key (a copy)
        // gets one of its own.
        QWidget* widget = nullptr;
        if (control.ViewKey && !FWidgets.count(control.ViewKey)) {
            const auto found = APrevious.find(control.ViewKey);
            if (found != APrevious.end()) {
                widget = found->second;
                APrevious.erase(found);
            }
        }
        if (!widget) {
            widget = MakeRichControlWidget(control).release();
            control.ViewKey = NewViewKey();
        }
        if (!widget)
            continue;
        FWidgets[control.ViewKey] = widget;
        if (widget->parent() != viewport())
            widget->setParent(viewport());
        widget->resize(RichControlSize(control, widget));
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            if (!radio->property("zelRadioHooked").toBool()) {
                radio->setAutoExclusive(false);
                radio->setProperty("zelRadioHooked", true);
                connect(radio, &QRadioButton::toggled, this,
                        [this, radio](bool AChecked) { RadioToggled(radio, AChecked); });
            }
        }
        widget->show();
        site.Widget = widget;
        FSites.push_back(site);
    }
}

void TRichView::RadioToggled(QWidget* ASender, bool AChecked) {
    if (!AChecked)
        return;
    for (const TControlSite& site : FSites)
        if (site.Widget && site.Widget != ASender)
            if (auto* radio = qobject_cast<QRadioButton*>(site.Widget.data()))
                radio->setChecked(false);
}

void TRichView::PlaceControls() {
    if (FSites.empty())
        return;
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const QPoint offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    for (const TControlSite& site : FSites) {
        if (!site.Widget)
            continue;
        const QTextBlock block = document()->findBlock(site.Position);
        const QRectF blockRect = layout->blockBoundingRect(block);
        QTextLayout* textLayout = block.layout();
        const int inBlock = site.Position - block.position();
        const QTextLine line = textLayout ? textLayout->lineForTextPosition(inBlock) : QTextLine();
        if (!line.isValid()) {
            site.Widget->hide();
            continue;
        }
        const QSize size = site.Widget->size();
        const qreal x = blockRect.left() + line.cursorToX(inBlock);
        qreal y = blockRect.top() + line.y();
        switch (site.VAlign) {
        case rvvaBaseline:
            y += line.ascent() - size.height();
            break;
        case rvvaMiddle:
            y += (line.height() - size.height()) / 2;
            break;
        case rvvaTop:
            break;
        case rvvaBottom:
            y += line.height() - size.height();
            break;
        }
        site.Widget->move(QPoint(int(std::lround(x)), int(std::lround(y))) + offset);
        site.Widget->show();
    }
}

QWidget* TRichView::ControlWidget(const TRichDocument* ADocument, int AItemNo) const {
    for (const TControlSite& site : FSites)
        if (site.Document == ADocument && site.ItemNo == AItemNo)
            return site.Widget;
    return nullptr;
}

QList<QWidget*> TRichView::ControlWidgets() const {
    QList<QWidget*> widgets;
    for (const TControlSite& site : FSites)
        if (site.Widget)
            widgets << site.Widget;
    return widgets;
}

namespace {

// True when ADoc is a cell document of the table, or of a table in one of
// its cells.
bool HoldsCellDocument(const TRichTable& ATable, const TRichDocument* ADoc, int ADepth) {
    for (int r = 0; r < ATable.RowCount(); ++r)
        for (int c = 0; c < ATable.ColCount(); ++c) {
            const TRichDocument& cell = ATable.Cell(r, c).Document;
            if (&cell == ADoc)
                return true;
            if (ADepth < 16)
                for (const TRichItem& item : cell.Items)
                    if (const TRichTable* table = item.Table())
                        if (HoldsCellDocument(*table, ADoc, ADepth + 1))
                            return true;
        }
    return false;
}

// How far the content of a frame reaches to the right, from its left
// edge; nullopt when a line of it wrapped, so that it takes the whole width.
std::optional<qreal> ContentWidth(QAbstractTextDocumentLayout* ALayout, QTextFrame* AFrame) {
    const qreal left = ALayout->frameBoundingRect(AFrame).left();
    qreal right = left;
    for (QTextFrame::iterator it = AFrame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            right = std::max(right, ALayout->frameBoundingRect(child).right());
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QTextLayout* textLayout = block.layout();
        if (!textLayout)
            continue;
        const QString text = block.text();
        const qreal blockLeft = ALayout->blockBoundingRect(block).left();
        const qreal rightMargin = block.blockFormat().rightMargin();
        for (int l = 0; l < textLayout->lineCount(); ++l) {
            const QTextLine line = textLayout->lineAt(l);
            const int last = line.textStart() + line.textLength() - 1;
            const bool broken = last >= 0 && last < text.size() && text.at(last) == QChar::LineSeparator;
            if (l + 1 < textLayout->lineCount() && !broken)
                return std::nullopt;
            right = std::max(right, blockLeft + line.x() + line.naturalTextWidth() + rightMargin);
        }
    }
    return right - left;
}

// Qt gives a table's rectangle from inside its top and left margins, and a
// table of automatic width is as wide as its content: the same for a
// one-cell table shown as a frame, so that what is placed by it stays put.
QRectF CellFrameRect(QAbstractTextDocumentLayout* ALayout, QTextFrame* AFrame) {
    const QRectF outer = ALayout->frameBoundingRect(AFrame);
    const QTextFrameFormat f = AFrame->frameFormat();
    // Content wider than the view (a picture) makes the table as wide.
    // A page of the view stands across it, as its table would.
    const std::optional<qreal> content =
        f.boolProperty(rfpViewPage) ? std::nullopt : ContentWidth(ALayout, AFrame);
    const qreal width = content ? *content + f.rightMargin() : outer.width();
    return QRectF(outer.left() + f.leftMargin(), outer.top() + f.topMargin(), width, outer.height());
}

// A choice row shown as a paragraph, as Qt gives its table's rectangle:
// from inside the table's top and left margins, as wide as its content
// (the whole width once its text wraps) with the margins on both sides,
// as tall as its lines with the margins above and below.
QRectF RowParagraphRect(QAbstractTextDocumentLayout* ALayout, const QTextBlock& ABlock) {
    const QRectF placed = ALayout->blockBoundingRect(ABlock);
    const QTextLayout* textLayout = ABlock.layout();
    if (!textLayout || textLayout->lineCount() == 0)
        return placed;
    const QTextBlockFormat format = ABlock.blockFormat();
    const QTextLine first = textLayout->lineAt(0);
    const QTextLine last = textLayout->lineAt(textLayout->lineCount() - 1);
    const qreal margin = format.rightMargin();
    qreal width = (textLayout->lineCount() > 1 ? first.width() : first.naturalTextWidth()) + 2 * margin;
    // A row of the view's page stands across it, as its table would.
    if (format.boolProperty(rfpViewPage))
        width = placed.width() + 2 * margin;
    const qreal top = placed.top() + first.y();
    return QRectF(placed.left() + first.x(), top, width, last.y() + last.height() - first.y() + 3 * margin);
}

// Where a position of one form of a document (AFrom, written as AFromMap
// says) stands in another form of the same document (ATo): at the same
// place of the same item, else (in a block that stands between items)
// after the same top item, else at the start; the end stays the end.
int SamePlaceIn(const QTextDocument& AFrom, const TRichQtMap& AFromMap, int APosition, const QTextDocument& ATo,
                const TRichQtMap& AToMap) {
    const int end = AFrom.characterCount() - 1;
    const int position = std::clamp(APosition, 0, end);
    if (position == end)
        return ATo.characterCount() - 1;
    if (const TRichQtMap::TItemRun* run = AFromMap.RunAt(position, AFrom.findBlock(position).position()))
        for (const TRichQtMap::TItemRun& same : AToMap.Runs)
            if (same.Document == run->Document && same.ItemNo == run->ItemNo)
                return same.Start + std::clamp(position - run->Start, 0, same.End - same.Start);
    int result = 0;
    const size_t count = std::min(AFromMap.TopItems.size(), AToMap.TopItems.size());
    for (size_t i = 0; i < count && AFromMap.TopItems[i].End <= position; ++i)
        result = AToMap.TopItems[i].End;
    return result;
}

}  // namespace

TRichItemRef TRichView::RefAtPosition(int APosition) const {
    // The map says which item of which document a position shows, in cells
    // too, whatever Qt made of a table; it is checked against the document
    // as it now is before it is trusted.
    const int position = std::clamp(APosition, 0, document()->characterCount() - 1);
    const QTextBlock block = document()->findBlock(position);
    const TRichQtMap::TItemRun* run = FMap.RunAt(position, block.position());
    if (!run || run->TopItemNo < 0 || run->TopItemNo >= FDocument.ItemCount())
        return {};
    if (run->Document != &FDocument) {
        const TRichTable* table = FDocument.Items[run->TopItemNo].Table();
        if (!table || !HoldsCellDocument(*table, run->Document, 0))
            return {};
    } else if (run->ItemNo != run->TopItemNo) {
        return {};
    }
    if (run->ItemNo < 0 || run->ItemNo >= run->Document->ItemCount())
        return {};
    TRichItemRef ref;
    ref.Document = const_cast<TRichDocument*>(run->Document);
    ref.ItemNo = run->ItemNo;
    ref.TopItemNo = run->TopItemNo;
    return ref;
}

TRichItemRef TRichView::ItemAt(const QPoint& APos) const {
    const QPointF docPoint = APos + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(docPoint, Qt::FuzzyHit);
    if (position < 0)
        return {};
    const TRichItemRef ref = RefAtPosition(position);
    if (!ref.IsValid() || !ItemRect(ref.TopItemNo).adjusted(-1, -1, 1, 1).contains(APos))
        return {};
    return ref;
}

QRect TRichView::ItemRect(int ATopItemNo) const {
    if (ATopItemNo < 0 || ATopItemNo >= static_cast<int>(FMap.TopItems.size()))
        return {};
    const TRichQtMap::TTopItem& item = FMap.TopItems[ATopItemNo];
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    QRectF rect;
    if (item.Frame && !item.Table) {
        rect = CellFrameRect(layout, item.Frame);
    } else if (!item.Frame && ATopItemNo < FDocument.ItemCount() && FDocument.Items[ATopItemNo].Kind == rikTable) {
        rect = RowParagraphRect(layout, document()->findBlock(item.Start));
    } else if (item.Frame) {
        rect = layout->frameBoundingRect(item.Frame);
    } else {
        const QTextBlock first = document()->findBlock(item.Start);
        const QTextBlock last = document()->findBlock(std::max(item.Start, item.End - 1));
        const TRichItemKind kind = ATopItemNo < FDocument.ItemCount() ? FDocument.Items[ATopItemNo].Kind : rikBreak;
        const bool inlineItem = kind == rikText || kind == rikPicture || kind == rikControl;
        if (inlineItem && first == last && item.End > item.Start && first.layout()) {
            const QRectF blockRect = layout->blockBoundingRect(first);
            const int a = item.Start - first.position();
            const int b = item.End - first.position();
            const QTextLine l1 = first.layout()->lineForTextPosition(a);
            const QTextLine l2 = first.layout()->lineForTextPosition(std::max(a, b - 1));
            if (l1.isValid() && l2.isValid() && l1.lineNumber() == l2.lineNumber()) {
                const qreal x1 = l1.cursorToX(a);
                const qreal x2 = l1.cursorToX(b);
                rect = QRectF(blockRect.left() + x1, blockRect.top() + l1.y(), x2 - x1, l1.height());
            } else {
                rect = blockRect;
            }
        } else {
            for (QTextBlock block = first; block.isValid(); block = block.next()) {
                rect = rect.united(layout->blockBoundingRect(block));
                if (block == last)
                    break;
            }
        }
    }
    rect.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    return rect.toAlignedRect();
}

bool TRichView::IsJump(const TRichItemRef& ARef) const {
    const TRichItem* item = ARef.Item();
    return item && item->IsText() && Style()->TextStyleOrDefault(item->StyleNo).Jump;
}

bool TRichView::FindText(const QString& AText, TRVESearchOptions AOptions) {
    return FindInEdit(this, AText, AOptions);
}

QString TRichView::SelectedText() const {
    QTextDocument tables;
    QTextCursor selection;
    QString text = SelectionInTables(tables, selection) ? selection.selectedText() : textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

QMimeData* TRichView::createMimeDataFromSelection() const {
    QTextDocument tables;
    QTextCursor selection;
    if (!SelectionInTables(tables, selection))
        selection = textCursor();
    // The boxes a view shows to answer with are its own, not the text's.
    TRVStyle style = *Style();
    return SelectionData(selection, style, false);
}

bool TRichView::ShowsRowParagraphs() const {
    // A map that is not the document's (changed since it was shown) shows
    // nothing the document can say.
    if (FMap.TopItems.size() != size_t(FDocument.ItemCount()))
        return false;
    for (size_t i = 0; i < FMap.TopItems.size(); ++i)
        if (FDocument.Items[i].Kind == rikTable && !FMap.TopItems[i].Frame && !FMap.TopItems[i].Table)
            return true;
    return false;
}

QSize TRichView::ControlSize(const TRichControl& AControl) const {
    const auto found = FWidgets.find(AControl.ViewKey);
    return RichControlSize(AControl, found != FWidgets.end() ? found->second.data() : nullptr);
}

bool TRichView::SelectionInTables(QTextDocument& ATables, QTextCursor& ASelection) const {
    // A row shown as a paragraph holds its box, letter and text on one line
    // between tabs; its table holds them in cells, which Qt copies as
    // cells. What is read of the selection comes from the tables, written
    // and fitted as a view that shows them would, over the same items.
    if (!ShowsRowParagraphs())
        return false;
    TRichQtMap map;
    WriteAsTables(ATables, map);
    ASelection = SelectionIn(ATables, map);
    return true;
}

void TRichView::WriteAsTables(QTextDocument& ATables, TRichQtMap& AMap) const {
    const QTextDocument& shown = *document();
    RegisterRichControlHandler(ATables, false);
    ATables.setDefaultFont(shown.defaultFont());
    ATables.setDefaultTextOption(shown.defaultTextOption());
    ATables.setDocumentMargin(0);
    ATables.rootFrame()->setFrameFormat(shown.rootFrame()->frameFormat());
    ATables.setTextWidth(shown.textWidth());
    RewriteRichDocumentTail(FDocument, 0, *Style(), ATables, AMap,
                            [this](const TRichControl& AControl) { return ControlSize(AControl); });
    TTableFit fit;
    WidenTablesToContent(ATables, fit);
}

QTextCursor TRichView::SelectionIn(QTextDocument& ATables, const TRichQtMap& AMap) const {
    const QTextCursor selection = textCursor();
    QTextCursor result(&ATables);
    result.setPosition(SamePlaceIn(*document(), FMap, selection.anchor(), ATables, AMap));
    result.setPosition(SamePlaceIn(*document(), FMap, selection.position(), ATables, AMap), QTextCursor::KeepAnchor);
    return result;
}

bool TRichView::PaintAsTables(QPaintEvent* AEvent) {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() || !extraSelections().isEmpty() || lineWrapMode() != WidgetWidth ||
        !ShowsRowParagraphs())
        return false;
    QTextDocument& tables = WrittenTables();
    // As Qt's text edit paints itself, with the selection made over the
    // tables: the caret is never drawn here.
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    QAbstractTextDocumentLayout::Selection selection;
    selection.cursor = SelectionIn(tables, FTablesMap);
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    selection.format.setBackground(context.palette.brush(group, QPalette::Highlight));
    selection.format.setForeground(context.palette.brush(group, QPalette::HighlightedText));
    QStyleOption option;
    option.initFrom(this);
    if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this))
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    context.selections.append(selection);

    const int dx = isRightToLeft() ? horizontalScrollBar()->maximum() - horizontalScrollBar()->value()
                                   : horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    QPainter painter(viewport());
    painter.translate(-dx, -dy);
    const QRect clip = AEvent->rect().translated(dx, dy);
    painter.setClipRect(clip, Qt::IntersectClip);
    context.clip = clip;
    tables.documentLayout()->draw(&painter, context);
    return true;
}

QTextDocument& TRichView::WrittenTables() const {
    if (!FTables || FTables->textWidth() != document()->textWidth()) {
        FReadingEdit.reset();
        FTables = std::make_unique<QTextDocument>();
        FTablesMap = {};
        WriteAsTables(*FTables, FTablesMap);
    }
    return *FTables;
}

void TRichView::DropWrittenTables() {
    FReadingEdit.reset();
    FTables.reset();
    FTablesMap = {};
}

QTextEdit& TRichView::ReadingEdit() const {
    QTextDocument& tables = WrittenTables();
    if (!FReadingEdit) {
        // Qt's own reading of a text edit, over the tables at the view's
        // width: the edit lays its document out at the width it is given.
        FReadingEdit = std::make_unique<QTextEdit>();
        FReadingEdit->setReadOnly(isReadOnly());
        FReadingEdit->setLineWrapMode(QTextEdit::FixedPixelWidth);
        FReadingEdit->setLineWrapColumnOrWidth(int(tables.textWidth()));
        FReadingEdit->setWordWrapMode(wordWrapMode());
        FReadingEdit->setDocument(&tables);
    }
    return *FReadingEdit;
}

int TRichView::ShownPlace(int AReadingPosition) const {
    return SamePlaceIn(WrittenTables(), FTablesMap, AReadingPosition, *document(), FMap);
}

QTextCursor TRichView::ReadingSelection() const {
    return SelectionIn(WrittenTables(), FTablesMap);
}

void TRichView::mousePressEvent(QMouseEvent* AEvent) {
    FPressPos = AEvent->position().toPoint();
    FPressed = true;
    const TRichItemRef ref = ItemAt(FPressPos);
    Q_EMIT ItemMouseDown(ref, AEvent->button());
    QTextEdit::mousePressEvent(AEvent);
}

void TRichView::mouseReleaseEvent(QMouseEvent* AEvent) {
    QTextEdit::mouseReleaseEvent(AEvent);
    const QPoint pos = AEvent->position().toPoint();
    if (FPressed && AEvent->button() == Qt::LeftButton && (pos - FPressPos).manhattanLength() < 5) {
        const TRichItemRef ref = ItemAt(pos);
        if (IsJump(ref))
            Q_EMIT Jump(ref, ref.Item()->Tag);
    }
    FPressed = false;
}

void TRichView::mouseMoveEvent(QMouseEvent* AEvent) {
    QTextEdit::mouseMoveEvent(AEvent);
    if (AEvent->buttons() == Qt::NoButton)
        viewport()->setCursor(IsJump(ItemAt(AEvent->position().toPoint())) ? Qt::PointingHandCursor
                                                                              : Qt::IBeamCursor);
}

void TRichView::EndPressAfterDrag(QMouseEvent* ARelease) {
    FPressed = false;
    QTextEdit::mouseReleaseEvent(ARelease);
}

void TRichView::resizeEvent(QResizeEvent* AEvent) {
    // Qt sends the viewport's resize here before the view's own, and each
    // new width lays the whole document out again, even at the width it
    // already has. When the document already stands at the viewport's width,
    // only its extent is brought up to date.
    const bool widthChanged = AEvent->oldSize().width() != AEvent->size().width() && lineWrapMode() == WidgetWidth;
    if (widthChanged && !FFitting && !FFit.Sized.empty() && document()->pageSize().width() > 0 &&
        document()->pageSize().width() != viewport()->width())
        ForeseePageTables(*document(), FFit, viewport()->width() - document()->pageSize().width());
    if (widthChanged && document()->pageSize().width() == viewport()->width()) {
        QResizeEvent sameWidth(AEvent->size(), QSize(AEvent->size().width(), AEvent->oldSize().height()));
        QTextEdit::resizeEvent(&sameWidth);
    } else {
        QTextEdit::resizeEvent(AEvent);
    }
    // The page is given its size back, should Qt have left it without.
    if (document()->pageSize().isNull())
        document()->setPageSize(QSizeF(viewport()->width(), -1));
    // Qt sends the viewport's resizes here too (a scroll bar shown or hidden).
    if (viewport()->width() != FFittedWidth)
        FitTables(true);
    PlaceControls();
}

void TRichView::paintEvent(QPaintEvent* AEvent) {
    FPaintsTables = PaintAsTables(AEvent);
    if (!FPaintsTables)
        QTextEdit::paintEvent(AEvent);
    DrawLinesOf(*this, AEvent->rect());
}

void TRichView::focusInEvent(QFocusEvent* AEvent) {
    QTextEdit::focusInEvent(AEvent);
    // The selection's colour follows the focus.
    if (FPaintsTables)
        viewport()->update();
}

void TRichView::focusOutEvent(QFocusEvent* AEvent) {
    QTextEdit::focusOutEvent(AEvent);
    if (FPaintsTables)
        viewport()->update();
}

void TRichView::scrollContentsBy(int ADx, int ADy) {
    QTextEdit::scrollContentsBy(ADx, ADy);
    PlaceControls();
}

// ---- TRichViewEdit ----

namespace {
// Characters of a text that Qt lays out in steps when it is loaded, and
// that goes in in parts.
constexpr qsizetype kLongTextCharacters = 200000;
// Characters written at a time while a long text goes in in parts, and the
// longest a step of writing them holds the event loop.
constexpr qsizetype kLoadPartCharacters = 50000;
constexpr qint64 kLoadStepMilliseconds = 20;

// Qt lays out at once whatever goes into a document it lays out; without
// a page while a long text goes in, it lays out nothing, and the page
// given back starts its layout in steps from the top.
class TLayoutPause {
public:
    TLayoutPause(QTextDocument* ADocument, bool APause) : FDocument(APause ? ADocument : nullptr) {
        if (FDocument) {
            FPage = FDocument->pageSize();
            FDocument->setPageSize(QSizeF(0, 0));
        }
    }
    ~TLayoutPause() {
        if (FDocument)
            FDocument->setPageSize(FPage);
    }
    TLayoutPause(const TLayoutPause&) = delete;
    TLayoutPause& operator=(const TLayoutPause&) = delete;

private:
    QTextDocument* FDocument;
    QSizeF FPage;
};
}  // namespace

TRichViewEdit::TRichViewEdit(QWidget* AParent) : QTextEdit(AParent) {
    TTextPressEnd::Install();
    setAcceptRichText(true);
    RegisterRichControlHandler(*document(), true);
    FitRichImagesToWidth(*document());
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!FLoading)
            Q_EMIT ContentChanged();
    });
    // Qt lays a long text out in steps from the top. An edit while those
    // steps are under way lays out the edited paragraphs and then ends the
    // layout, leaving every paragraph the steps had not reached without
    // lines: the text after them could not be seen, scrolled to or reached
    // by keys. The change is told before Qt lays it out, so the steps are
    // finished first: a key in the first seconds waits for the layout, as
    // Ctrl+End would, and the text stays whole on screen.
    connect(document(), &QTextDocument::contentsChange, this, [this](int AFrom, int, int AAdded) {
        const QTextBlock last = document()->lastBlock();
        if (AFrom + AAdded < last.position() && last.layout() && last.layout()->lineCount() == 0)
            document()->documentLayout()->blockBoundingRect(last);
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { OnCursorMoved(); });
    FLoadTimer = new QTimer(this);
    FLoadTimer->setInterval(0);
    connect(FLoadTimer, &QTimer::timeout, this, [this] { LoadParts(kLoadStepMilliseconds); });
    PrepareEmpty();
}

TRichViewEdit::~TRichViewEdit() = default;

void TRichViewEdit::SetStyle(TRVStyle* AStyle) {
    FStyleLink = AStyle;
    document()->setDefaultFont(FontOfStyle(Style()->TextStyleOrDefault(0)));
}

TRVStyle* TRichViewEdit::Style() const {
    if (FStyleLink)
        return FStyleLink;
    if (!FOwnStyle)
        const_cast<TRichViewEdit*>(this)->FOwnStyle = std::make_unique<TRVStyle>(MakeStyleMain());
    return FOwnStyle.get();
}

void TRichViewEdit::PrepareEmpty(int AStyleNo, int AParaNo) {
    const QFont font = FontOfStyle(Style()->TextStyleOrDefault(0));
    if (document()->defaultFont() != font)
        document()->setDefaultFont(font);
    ApplyFrameMargins(document(), FMargins);
    if (document()->isEmpty()) {
        QTextCursor cursor(document());
        cursor.setBlockFormat(StyleBlockFormat(AParaNo));
        cursor.setBlockCharFormat(StyleCharFormat(AStyleNo));
        setCurrentCharFormat(StyleCharFormat(AStyleNo));
    }
}

void TRichViewEdit::LoadDocument(const TRichDocument& ADocument) {
    FLoadRest.reset();
    FLoadTimer->stop();
    FLoading = true;
    // Setting the font or the margins after the text is there would lay all
    // of it out again: the font goes first, and the margins join the text's
    // own edit, which Qt lays out once when it ends.
    const QFont font = FontOfStyle(Style()->TextStyleOrDefault(0));
    if (document()->defaultFont() != font)
        document()->setDefaultFont(font);
    // A long text is laid out the way Qt lays out a new width: from the top,
    // in steps between events; it goes in in parts between events too,
    // where it can, the first one now.
    qsizetype characters = 0;
    for (const TRichItem& item : ADocument.Items)
        characters += item.Text.size();
    const bool longText = characters > kLongTextCharacters;
    std::optional<TLayoutPause> pause;
    pause.emplace(document(), longText);
    QTextCursor edit(document());
    edit.beginEditBlock();
    {
        // The conversion empties the document first, which Qt lays out at
        // once; the size it reports then only makes the editor shrink and
        // grow again. The size after the edit is the one that counts.
        const QSignalBlocker quiet(document()->documentLayout());
        if (longText && RichDocumentWritesInParts(ADocument)) {
            FLoadNext = WriteRichDocumentPart(ADocument, 0, kLoadPartCharacters, *Style(), *document());
            if (FLoadNext < ADocument.ItemCount())
                FLoadRest = std::make_unique<TRichDocument>(ADocument);
        } else {
            RichDocumentToQt(ADocument, *Style(), *document());
        }
    }
    // A document of one empty text item leaves nothing in Qt's: what is
    // typed there takes that item's styles (an answer cell's own), not the
    // first ones.
    const bool loneEmptyText =
        ADocument.ItemCount() == 1 && ADocument.Items[0].IsText() && ADocument.Items[0].Text.isEmpty();
    PrepareEmpty(loneEmptyText ? ADocument.Items[0].StyleNo : 0, loneEmptyText ? ADocument.Items[0].ParaNo : 0);
    // The caret goes to the start while the edit is open: its place on the
    // line is then taken from the layout the edit ends with, instead of
    // shaping the first line a second time.
    moveCursor(QTextCursor::Start);
    // Qt tells a size only when it differs from the last one it laid out,
    // and that was the emptied document's: a text as small as that would
    // leave the editor at the size of the text before, so it is told then.
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    bool told = false;
    const QMetaObject::Connection watch =
        connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [&told] { told = true; });
    edit.endEditBlock();
    pause.reset();
    disconnect(watch);
    // (Asking a long text's size would lay all of it out at once; its steps
    // tell the size as they go.)
    if (!told && !longText)
        Q_EMIT layout->documentSizeChanged(layout->documentSize());
    document()->clearUndoRedoStacks();
    document()->setModified(false);
    FLoading = false;
    FLastTextStyle = FLastParaStyle = -1;
    OnCursorMoved();
    if (FLoadRest)
        FLoadTimer->start();
}

void TRichViewEdit::LoadParts(qint64 AMilliseconds) {
    if (!FLoadRest)
        return;
    QElapsedTimer clock;
    clock.start();
    const QScopedValueRollback loading(FLoading, true);
    // The parts are the load's, not edits: nothing to undo, nothing changed
    // that was not before. (Any edit writes the rest first, so the undo
    // history is still empty here.)
    const bool modified = document()->isModified();
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    {
        const TLayoutPause pause(document(), true);
        QTextCursor edit(document());
        edit.beginEditBlock();
        do {
            FLoadNext = WriteRichDocumentPart(*FLoadRest, FLoadNext, kLoadPartCharacters, *Style(), *document());
        } while (FLoadNext < FLoadRest->ItemCount() && (AMilliseconds < 0 || clock.elapsed() < AMilliseconds));
        edit.endEditBlock();
    }
    document()->setUndoRedoEnabled(undo);
    document()->setModified(modified);
    if (FLoadNext >= FLoadRest->ItemCount()) {
        FLoadRest.reset();
        FLoadTimer->stop();
    }
}

void TRichViewEdit::FinishLoading() { LoadParts(-1); }

bool TRichViewEdit::event(QEvent* AEvent) {
    switch (AEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
        FinishLoading();
        break;
    default:
        break;
    }
    return QTextEdit::event(AEvent);
}

bool TRichViewEdit::viewportEvent(QEvent* AEvent) {
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
        FinishLoading();
        break;
    default:
        break;
    }
    return QTextEdit::viewportEvent(AEvent);
}

void TRichViewEdit::EndPressAfterDrag(QMouseEvent* ARelease) { QTextEdit::mouseReleaseEvent(ARelease); }

TRichDocument TRichViewEdit::GetDocument() {
    FinishLoading();
    return RichDocumentFromQt(*document(), *Style());
}

void TRichViewEdit::LoadFromStream(TStream& ASource) {
    TRichDocument loaded;
    loaded.LoadFromStream(ASource, Style());
    LoadDocument(loaded);
}

void TRichViewEdit::SaveToStream(TStream& ADest) { GetDocument().SaveToStream(ADest); }

void TRichViewEdit::Clear() { LoadDocument(TRichDocument()); }

void TRichViewEdit::SetMargins(int ALeft, int ATop, int ARight, int ABottom) {
    FMargins[0] = ALeft;
    FMargins[1] = ATop;
    FMargins[2] = ARight;
    FMargins[3] = ABottom;
    ApplyFrameMargins(document(), FMargins);
}

void TRichViewEdit::SetUndoLimit(int ALimit) {
    FUndoLimit = ALimit;
    setUndoRedoEnabled(ALimit != 0);
}

int TRichViewEdit::CaretPosition() const { return textCursor().position(); }

void TRichViewEdit::SetCaretPosition(int APosition, bool AKeepAnchor) {
    FinishLoading();
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::clamp(APosition, 0, document()->characterCount() - 1),
                       AKeepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
}

bool TRichViewEdit::HasSelection() const { return textCursor().hasSelection(); }

QString TRichViewEdit::SelectedText() const {
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void TRichViewEdit::SelectCurrentWord() {
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::WordUnderCursor);
    setTextCursor(cursor);
}

void TRichViewEdit::SelectCurrentItem() {
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const int position = cursor.position();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() <= position && position <= fragment.position() + fragment.length()) {
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            if (position < fragment.position() + fragment.length())
                break;
        }
    }
    setTextCursor(cursor);
}

bool TRichViewEdit::FindText(const QString& AText, TRVESearchOptions AOptions) {
    FinishLoading();
    return FindInEdit(this, AText, AOptions);
}

void TRichViewEdit::DeleteSelection() {
    FinishLoading();
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() && MayEdit(cursor))
        cursor.removeSelectedText();
}

void TRichViewEdit::MoveCaretToStart() { moveCursor(QTextCursor::Start); }
void TRichViewEdit::MoveCaretToEnd() {
    FinishLoading();
    moveCursor(QTextCursor::End);
}

QTextCharFormat TRichViewEdit::StyleCharFormat(int AStyleNo) const {
    QTextCharFormat f = CharFormatOf(Style()->TextStyleOrDefault(AStyleNo));
    f.setProperty(rfpTextStyleNo, AStyleNo);
    return f;
}

QTextBlockFormat TRichViewEdit::StyleBlockFormat(int AParaNo) const {
    QTextBlockFormat f = BlockFormatOf(Style()->ParaStyleOrDefault(AParaNo));
    f.setProperty(rfpParaStyleNo, AParaNo);
    return f;
}

int TRichViewEdit::CurrentTextStyleNo() {
    const QTextCursor cursor = textCursor();
    // A selection shows the look of its first character, whichever end the
    // caret is at; a bare caret the look that typing there takes.
    if (cursor.hasSelection()) {
        QTextCursor first(document());
        first.setPosition(cursor.selectionStart() + 1);
        return TextStyleNoOf(first.charFormat(), *Style());
    }
    return TextStyleNoOf(cursor.charFormat(), *Style());
}

int TRichViewEdit::CurrentParaStyleNo() { return ParaStyleNoOf(textCursor().blockFormat(), *Style()); }

QString TRichViewEdit::CurrentItemTag() const {
    const QTextCharFormat f = textCursor().charFormat();
    if (f.hasProperty(rfpTag))
        return f.stringProperty(rfpTag);
    return f.isAnchor() ? f.anchorHref() : QString();
}

bool TRichViewEdit::CurrentListMarker(int& AListNo, int& ALevel) const {
    const QTextList* list = textCursor().block().textList();
    if (!list)
        return false;
    AListNo = list->format().intProperty(rfpListStyleNo);
    ALevel = list->format().intProperty(rfpListLevel);
    return true;
}

void TRichViewEdit::ReplaceCharStyles(const std::function<int(int)>& AMap) {
    QTextCursor cursor = textCursor();
    auto converted = [&](const QTextCharFormat& AOld) {
        const int styleNo = AMap(TextStyleNoOf(AOld, *Style()));
        QTextCharFormat f = StyleCharFormat(styleNo);
        for (int property : {int(rfpTag), int(rfpItemBoundary), int(rfpVShift)})
            if (AOld.hasProperty(property))
                f.setProperty(property, AOld.property(property));
        if (f.isAnchor())
            f.setAnchorHref(AOld.stringProperty(rfpTag));
        const int itemShift = AOld.intProperty(rfpVShift);
        if (itemShift != 0)
            f.setBaselineOffset(Style()->TextStyleOrDefault(styleNo).VShift + itemShift);
        return f;
    };
    if (!cursor.hasSelection()) {
        setCurrentCharFormat(converted(cursor.charFormat()));
        return;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    struct TRange {
        int From, To;
        QTextCharFormat Format;
    };
    std::vector<TRange> ranges;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            const QTextCharFormat format = fragment.charFormat();
            if (from >= to || format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
                continue;
            ranges.push_back({from, to, converted(format)});
        }
    cursor.beginEditBlock();
    for (const TRange& range : ranges) {
        QTextCursor part(document());
        part.setPosition(range.From);
        part.setPosition(range.To, QTextCursor::KeepAnchor);
        part.setCharFormat(range.Format);
    }
    cursor.endEditBlock();
    OnCursorMoved();
}

void TRichViewEdit::ReplaceParaStyles(const std::function<int(int)>& AMap) {
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    std::vector<QTextBlock> blocks;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next())
        blocks.push_back(block);
    cursor.beginEditBlock();
    for (const QTextBlock& block : blocks) {
        const QTextBlockFormat old = block.blockFormat();
        if (old.hasProperty(rfpItemKind))
            continue;
        const int oldNo = old.hasProperty(rfpParaStyleNo) ? old.intProperty(rfpParaStyleNo) : 0;
        const int newNo = AMap(oldNo);
        QTextBlockFormat f = StyleBlockFormat(newNo);
        const int indent = old.intProperty(rfpListIndent);
        if (indent != 0) {
            f.setLeftMargin(f.leftMargin() + indent);
            f.setProperty(rfpListIndent, indent);
        }
        // A list line stays in its list: a new block format without the
        // list's object would take the line out of it, marker and all.
        if (old.objectIndex() >= 0 && block.textList())
            f.setObjectIndex(old.objectIndex());
        QTextCursor part(block);
        part.setBlockFormat(f);
    }
    cursor.endEditBlock();
    OnCursorMoved();
}

void TRichViewEdit::ApplyTextStyle(int AStyleNo) {
    FinishLoading();
    ReplaceCharStyles([&](int) { return AStyleNo; });
}

void TRichViewEdit::ApplyParaStyle(int AParaNo) {
    FinishLoading();
    ReplaceParaStyles([&](int) { return AParaNo; });
}

void TRichViewEdit::ApplyStyleConversion(int AUserData) {
    FinishLoading();
    if (!OnStyleConversion)
        return;
    ReplaceCharStyles([&](int AStyleNo) { return OnStyleConversion(AStyleNo, AUserData); });
}

void TRichViewEdit::ApplyParaStyleConversion(int AUserData) {
    FinishLoading();
    if (!OnParaStyleConversion)
        return;
    ReplaceParaStyles([&](int AParaNo) { return OnParaStyleConversion(AParaNo, AUserData); });
}

void TRichViewEdit::ApplyListStyle(int AListNo, int ALevel) {
    FinishLoading();
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    std::vector<QTextBlock> blocks;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next())
        if (!block.blockFormat().hasProperty(rfpItemKind))
            blocks.push_back(block);
    if (blocks.empty())
        return;
    cursor.beginEditBlock();
    RemoveLists();
    TRichListMarker marker;
    marker.ListNo = AListNo;
    marker.Level = ALevel;
    const int indent = ListIndentOf(*Style(), marker);
    QTextList* list = nullptr;
    for (const QTextBlock& block : blocks) {
        QTextCursor part(block);
        QTextBlockFormat f = block.blockFormat();
        f.setLeftMargin(f.leftMargin() + indent);
        f.setProperty(rfpListIndent, indent);
        part.setBlockFormat(f);
        if (!list)
            list = part.createList(ListFormatOf(*Style(), marker));
        else
            list->add(part.block());
    }
    cursor.endEditBlock();
    OnCursorMoved();
}

void TRichViewEdit::RemoveLists() {
    FinishLoading();
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    cursor.beginEditBlock();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        QTextList* list = block.textList();
        if (!list)
            continue;
        list->remove(block);
        QTextBlockFormat f = block.blockFormat();
        f.setLeftMargin(f.leftMargin() - f.intProperty(rfpListIndent));
        f.clearProperty(rfpListIndent);
        f.setIndent(0);
        QTextCursor(block).setBlockFormat(f);
    }
    cursor.endEditBlock();
}

void TRichViewEdit::SetCurrentItemTag(const QString& ATag) {
    FinishLoading();
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        const QTextBlock block = cursor.block();
        const int position = cursor.position();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() < position && position <= fragment.position() + fragment.length()) {
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                break;
            }
        }
        if (!cursor.hasSelection())
            return;
    }
    QTextCharFormat f;
    f.setProperty(rfpTag, ATag);
    if (cursor.charFormat().isAnchor())
        f.setAnchorHref(ATag);
    cursor.mergeCharFormat(f);
}

void TRichViewEdit::InsertText(const QString& AText, int AStyleNo, const QString& ATag) {
    FinishLoading();
    QTextCursor cursor = textCursor();
    if (!MayEdit(cursor))
        return;
    QTextCharFormat f = AStyleNo >= 0 ? StyleCharFormat(AStyleNo) : cursor.charFormat();
    if (!ATag.isEmpty()) {
        f.setProperty(rfpTag, ATag);
        if (f.isAnchor())
            f.setAnchorHref(ATag);
    }
    cursor.insertText(AText, f);
    setTextCursor(cursor);
}

void TRichViewEdit::InsertPicture(const TRichPicture& APicture) {
    FinishLoading();
    TRichDocument doc;
    doc.AddPicture(APicture, -1);
    const int start = textCursor().selectionStart();
    InsertDocument(doc);
    // One that does not fit beside the text before it goes on a line of its
    // own, as it is shown, in the same undo step.
    BreakBeforeWrappedObjects(*document(), start, textCursor().position(), true);
}

void TRichViewEdit::InsertDocument(const TRichDocument& ADocument) {
    FinishLoading();
    QTextCursor cursor = textCursor();
    if (!MayEdit(cursor))
        return;
    InsertRichDocument(cursor, ADocument, *Style());
    setTextCursor(cursor);
}

bool TRichViewEdit::MayEdit(const QTextCursor& ACursor) const {
    const int start = ACursor.selectionStart();
    const int end = ACursor.selectionEnd();
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        const QTextBlockFormat f = block.blockFormat();
        if (f.hasProperty(rfpParaStyleNo) &&
            Style()->ParaStyleOrDefault(f.intProperty(rfpParaStyleNo)).HasOption(rvpaoReadOnly))
            return false;
    }
    return !OnMayEdit || OnMayEdit(ACursor);
}

void TRichViewEdit::paintEvent(QPaintEvent* AEvent) {
    QTextEdit::paintEvent(AEvent);
    DrawLinesOf(*this, AEvent->rect());
}

void TRichViewEdit::keyPressEvent(QKeyEvent* AEvent) {
    const int key = AEvent->key();
    const bool control = AEvent->modifiers() & Qt::ControlModifier;
    const bool edits = key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Return ||
                       key == Qt::Key_Enter || key == Qt::Key_Tab || AEvent->matches(QKeySequence::Cut) ||
                       AEvent->matches(QKeySequence::Paste) ||
                       (!control && !AEvent->text().isEmpty() && AEvent->text().at(0).isPrint());
    if (edits && !isReadOnly()) {
        QTextCursor cursor = textCursor();
        // Backspace and Delete reach over a paragraph's edge.
        if (!cursor.hasSelection() && key == Qt::Key_Backspace && cursor.position() > 0)
            cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        else if (!cursor.hasSelection() && key == Qt::Key_Delete)
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        if (!MayEdit(cursor))
            return;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QTextBlockFormat f = textCursor().blockFormat();
            if (Style()->ParaStyleOrDefault(f.intProperty(rfpParaStyleNo)).HasOption(rvpaoDoNotWantReturns))
                return;
        }
    }
    QTextEdit::keyPressEvent(AEvent);
}

void TRichViewEdit::mouseReleaseEvent(QMouseEvent* AEvent) {
    QTextEdit::mouseReleaseEvent(AEvent);
    if (AEvent->button() != Qt::LeftButton || !(AEvent->modifiers() & Qt::ControlModifier))
        return;
    const QTextCursor at = cursorForPosition(AEvent->position().toPoint());
    const QTextCharFormat f = FormatAt(document(), at.position());
    if (f.isAnchor()) {
        const QString tag = f.hasProperty(rfpTag) ? f.stringProperty(rfpTag) : f.anchorHref();
        Q_EMIT Jump(tag);
    }
}

void TRichViewEdit::focusInEvent(QFocusEvent* AEvent) {
    QTextEdit::focusInEvent(AEvent);
    Q_EMIT Entered();
}

void TRichViewEdit::focusOutEvent(QFocusEvent* AEvent) {
    QTextEdit::focusOutEvent(AEvent);
    Q_EMIT Exited();
}

namespace {

const QByteArray& ThisRun() {
    static const QByteArray run = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return run;
}

bool IsOwnRichDocument(const QMimeData& AData) {
    const QString writer = QString::fromLatin1(kRichDocumentWriterMimeType);
    return !AData.hasFormat(writer) || AData.data(writer) == ThisRun();
}

}  // namespace

QMimeData* SelectionData(const QTextCursor& ASelection, TRVStyle& AStyle, bool AControls) {
    auto* data = new QMimeData;
    // Other programs take the plain text as it reads: a picture stands
    // there in our own format and the RTF, whose pictures any program
    // opens, not as a stand-in character. Qt's web page and Markdown would
    // name pictures by addresses only this run knows.
    data->setText(ASelection.selection().toPlainText().remove(QChar::ObjectReplacementCharacter));
    TRichDocument doc = RichDocumentFromSelection(ASelection, AStyle);
    if (!AControls)
        doc.ForEachItem([](TRichDocument& ADocument, int AItemNo) {
            TRichItem& item = ADocument.Items[AItemNo];
            if (item.Kind == rikControl) {
                const TRichItemStart start = item.Start;
                const int paraNo = item.ParaNo;
                item = TRichItem(rikText);
                item.Start = start;
                item.ParaNo = paraNo;
            }
            return true;
        });
    WriteRichDocumentData(*data, doc, AStyle);
    data->setData(QStringLiteral("text/rtf"), WriteRTF(doc, AStyle));
    return data;
}

void WriteRichDocumentData(QMimeData& AData, const TRichDocument& ADocument, const TRVStyle& AStyle) {
    AData.setData(QString::fromLatin1(kRichDocumentMimeType), ADocument.SaveToBytes());
    AData.setData(QString::fromLatin1(kRichDocumentStylesMimeType),
                  TRichStyleSet::UsedBy(ADocument, AStyle).SaveToBytes());
    AData.setData(QString::fromLatin1(kRichDocumentWriterMimeType), ThisRun());
}

bool ReadPastedDocument(const QMimeData& AData, TRVStyle& AStyle, TRichDocument& ADocument) {
    const QString ours = QString::fromLatin1(kRichDocumentMimeType);
    const QString styles = QString::fromLatin1(kRichDocumentStylesMimeType);
    if (AData.hasFormat(ours) && AData.hasFormat(styles)) {
        // The styles come along and are taken in by value, also from this
        // run: since the copy another file may have replaced the sheet's
        // own styles. An equal style keeps its number.
        if (LoadDocumentWithStyles(AData.data(ours), AData.data(styles), AStyle, ADocument))
            return true;
    } else if (AData.hasFormat(ours) && IsOwnRichDocument(AData)) {
        TRichDocument doc;
        TMemoryStream stream(AData.data(ours));
        if (doc.TryLoadFromStream(stream, &AStyle)) {
            ADocument = std::move(doc);
            return true;
        }
    }
    // Another run's numbers without its styles (an older build): the RTF
    // serves.
    for (const QString& rtf : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")})
        if (AData.hasFormat(rtf)) {
            TRichDocument doc;
            if (TryReadRTF(AData.data(rtf), doc, AStyle)) {
                ADocument = std::move(doc);
                return true;
            }
        }
    return false;
}

bool TRichViewEdit::canInsertFromMimeData(const QMimeData* ASource) const {
    return ASource->hasFormat(QString::fromLatin1(kRichDocumentMimeType)) ||
           ASource->hasFormat(QStringLiteral("text/rtf")) || ASource->hasFormat(QStringLiteral("application/rtf")) ||
           QTextEdit::canInsertFromMimeData(ASource);
}

void TRichViewEdit::insertFromMimeData(const QMimeData* ASource) {
    if (isReadOnly() || !MayEdit(textCursor()))
        return;
    if (OnPaste && OnPaste(ASource))
        return;
    // A pasted or dropped picture that does not fit beside the text before
    // it goes on a line of its own, as an inserted one does.
    const int start = textCursor().selectionStart();
    const auto insert = [&](const TRichDocument& ADocument) {
        InsertDocument(ADocument);
        BreakBeforeWrappedObjects(*document(), start, textCursor().position(), true);
    };
    if (TRichDocument doc; ReadPastedDocument(*ASource, *Style(), doc)) {
        insert(doc);
        return;
    }
    if (ASource->hasImage()) {
        const QImage image = qvariant_cast<QImage>(ASource->imageData());
        if (!image.isNull()) {
            InsertPicture(TRichPicture::FromImage(image));
            return;
        }
    }
    if (ASource->hasText()) {
        QTextCursor cursor = textCursor();
        cursor.insertText(ASource->text());
        setTextCursor(cursor);
    }
}

QMimeData* TRichViewEdit::createMimeDataFromSelection() const { return SelectionData(textCursor(), *Style(), true); }

void TRichViewEdit::OnCursorMoved() {
    if (FLoading)
        return;
    Q_EMIT CaretMoved();
    const int text = CurrentTextStyleNo();
    if (text != FLastTextStyle) {
        FLastTextStyle = text;
        Q_EMIT CurrentTextStyleChanged();
    }
    const int para = CurrentParaStyleNo();
    if (para != FLastParaStyle) {
        FLastParaStyle = para;
        Q_EMIT CurrentParaStyleChanged();
    }
}

}  // namespace zel
