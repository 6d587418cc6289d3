/*
 * Implements the list grid. Its list items keep their review flags in sub-items, and two free
 * functions give the text order and the date order. The TDrawGrid descendant owns its items and
 * maps each row below the fixed rows to one item by position. After key presses, mouse actions,
 * sorting and painting it copies the grid's selection into the items' Selected flags. Scrolling
 * goes through an optional linked super scroll bar, and without one the grid moves its own top
 * row. TZELDrawGrid1 splits the width evenly and draws every cell centred.
 */
#include "views/controls/ZELDrawGrid.h"

#include "platform/Colors.h"
#include "views/controls/SkinPictures.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace zel {

namespace {

const QColor kWhite = RGBColor(0xFFFFFF);
const QColor kSelectedFill = RGBColor(0xFFF0D9);
const QColor kHeaderFill = RGBColor(0xFFFEFD);
const QColor kHeaderHatch = RGBColor(0xBED8E9);
const QColor kHeaderLine = RGBColor(0xBFDBEC);
const QColor kBorder = RGBColor(0xD2D5D8);
const QColor kTopLine = RGBColor(0x0262AF);

// Folds only ASCII a to z by subtracting 32, e.g. 'q' (113) becomes 'Q' (81); every other
// character, accented letters included, comes back unchanged, so the order does not depend on the
// locale.
QChar UpperAscii(QChar AChar) {
    const char16_t code = AChar.unicode();
    return code >= u'a' && code <= u'z' ? QChar(char16_t(code - 32)) : AChar;
}

// Draws AText with its top-left corner at (AX, AY).
void DrawTextAt(QPainter& APainter, int AX, int AY, const QString& AText) {
    // The rectangle is one line high and one pixel wider than the text's advance, so with top-left
    // alignment the text begins exactly at (AX, AY).
    const QFontMetrics metrics(APainter.font());
    APainter.drawText(QRect(AX, AY, metrics.horizontalAdvance(AText) + 1, metrics.height()),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, AText);
}

}  // namespace

// ---- list items ----

void TZELListItem::SetIndex(int AValue) {
    FIndex = AValue;
    // The index is widened to 64 bits before adding one, so INT_MAX cannot overflow; index 0 shows
    // as "1".
    Caption = QString::number(qint64(AValue) + 1);
}

void TZELListItem::SetSubItem(int AIndex, const QString& AText) {
    // Pads with empty strings until AIndex exists, e.g. writing index 2 into an empty list leaves
    // ["", "", AText].
    while (SubItems.size() <= AIndex)
        SubItems.append(QString());
    SubItems[AIndex] = AText;
}

void TZELListItem::SetMarked(bool AValue) {
    FMarked = AValue;
    SetSubItem(1, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

void TZELListItem::SetIsCorrect(bool AValue) {
    FIsCorrect = AValue;
    SetSubItem(2, AValue ? QStringLiteral("1") : QStringLiteral("2"));
}

void TZELListItem::SetReviewString(const QString& AValue) {
    FReviewString = AValue;
    SetSubItem(0, AValue);
}

int CompareListText(const QString& A, const QString& B) {
    // Compares up to the shorter length and returns the code difference of the first pair that
    // differs after folding: "abc" against "ABD" gives 'C' - 'D' = -1, while "ab" against "abc"
    // reaches the length test and gives -1.
    const qsizetype length = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < length; ++i) {
        const int difference = int(UpperAscii(A[i]).unicode()) - int(UpperAscii(B[i]).unicode());
        if (difference != 0)
            return difference;
    }
    return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

// ---- the grid ----

TZELDrawGrid::TZELDrawGrid(QWidget* AParent) : TDrawGrid(AParent), FHeaderFont(font()) {
    // Starts with only the fixed rows, so an empty grid shows just the header and item 0 lands on
    // row FixedRows().
    SetRowCount(FixedRows());
}

TZELDrawGrid::~TZELDrawGrid() = default;

void TZELDrawGrid::SetHeaderFont(const QFont& AValue) {
    FHeaderFont = AValue;
    update();
}

void TZELDrawGrid::SetCaptionList(const QStringList& AValue) {
    FCaptionList = AValue;
    update();
}

void TZELDrawGrid::ProcessLocalizedText(const QString& AText) {
    const QStringList pieces = AText.split(QLatin1Char('|'));
    // Stops at the smaller of column count and piece count: "A|B|C" on two columns sets captions 0
    // and 1 and drops "C", and captions beyond the pieces keep their old text.
    for (int col = 0; col < ColCount() && col < pieces.size(); ++col) {
        while (FCaptionList.size() <= col)
            FCaptionList.append(QString());
        FCaptionList[col] = pieces[col];
    }
    update();
}

int TZELDrawGrid::FixedRowHeight() const { return RowCount() > 0 ? RowHeights(0) : 0; }

void TZELDrawGrid::SetFixedRowHeight(int AValue) {
    if (RowCount() > 0)
        SetRowHeights(0, AValue);
}

TSuperScrollBar* TZELDrawGrid::SuperScrollBarLink() const { return FSuperScrollBarLink; }
void TZELDrawGrid::SetSuperScrollBarLink(TSuperScrollBar* AValue) { FSuperScrollBarLink = AValue; }

void TZELDrawGrid::SetItemCount(int AValue) {
    // The linked bar is resized after the row count changes, so its scroller can follow the new
    // count.
    SetRowCount(AValue);
    Q_EMIT OnSetItemCount();
    if (FSuperScrollBarLink)
        FSuperScrollBarLink->UpdateScrollerSize();
}

int TZELDrawGrid::SelCount() const {
    // Counts the items' own Selected flags, which UpdateSelectedCells and DrawCentredDataCell copy
    // from the grid, rather than reading the grid's selection.
    return int(std::count_if(FItems.begin(), FItems.end(), [](const auto& AItem) { return AItem->Selected; }));
}

TZELListItem* TZELDrawGrid::FirstSelected() const {
    // Item order is row order, so this is the topmost selected row.
    for (const auto& item : FItems)
        if (item->Selected)
            return item.get();
    return nullptr;
}

TZELListItem* TZELDrawGrid::Add() {
    // The grid owns the item; the returned pointer survives sorting, because sorting moves the
    // owning pointers and not the items, but it is freed by Clear, RemoveItem or DeleteSelected.
    FItems.push_back(std::make_unique<TZELListItem>());
    TZELListItem* item = FItems.back().get();
    // ItemCount already includes the new item, so the extra one is the header row: going from
    // three items to four makes the row count 5.
    SetItemCount(ItemCount() + 1);
    return item;
}

void TZELDrawGrid::Clear() {
    FItems.clear();
    update();
}

void TZELDrawGrid::RemoveItem(TZELListItem* AItem) {
    // Matches by address, so an item this grid does not hold is ignored.
    const auto found =
        std::find_if(FItems.begin(), FItems.end(), [AItem](const auto& AOwned) { return AOwned.get() == AItem; });
    if (found != FItems.end())
        FItems.erase(found);
    update();
}

void TZELDrawGrid::DeleteSelected() {
    // Erases by the Selected flags, so they must already mirror the grid's selection.
    std::erase_if(FItems, [](const auto& AItem) { return AItem->Selected; });
    update();
}

TZELListItem* TZELDrawGrid::GetZELListItem(int AIndex) const {
    // Index 0 is the first item, not the first grid row; a negative or past-the-end index gives
    // nullptr.
    return AIndex >= 0 && AIndex < ItemCount() ? FItems[AIndex].get() : nullptr;
}

void TZELDrawGrid::SelectAll() {
    for (const auto& item : FItems)
        item->Selected = true;
    // Covers the rows from FixedRows() to the last item row across all columns, e.g. one fixed row
    // and 3 items gives rows 1 to 3.
    if (ItemCount() > 0)
        SetSelection({0, FixedRows(), ColCount() - 1, FixedRows() + ItemCount() - 1});
}

void TZELDrawGrid::UpdateSize() {
    // A single column takes the whole width; otherwise column 0 gets half, e.g. 301 pixels gives
    // 150.
    SetColWidths(0, ColCount() < 2 ? width() : width() / 2);
}

void TZELDrawGrid::SortByColumn(int ACol, int) { OrderCol = ACol; }

qint64 ListDateKey(const QDateTime& ADate) {
    if (!ADate.isValid())
        return std::numeric_limits<qint64>::min();
    // Milliseconds from the Julian day plus the time of day: 00:00:01 on one day sorts 2000 ms
    // after 23:59:59 on the day before.
    return ADate.date().toJulianDay() * 86400000 + ADate.time().msecsSinceStartOfDay();
}

int TZELDrawGrid::NextSortDirection(int AStored, int ASortDirection) {
    // With -1 a column stored at 0 goes 1, 0, 1 on repeated requests, so the first toggle of a
    // fresh column is descending.
    if (ASortDirection == -1)
        return AStored != 0 ? 0 : 1;
    return ASortDirection;
}

bool TZELDrawGrid::TakeSortRequest(int ACol, int ASortDirection) {
    // The qualified call runs the base version, which only records OrderCol, so a descendant's
    // override that calls this cannot recurse into itself.
    TZELDrawGrid::SortByColumn(ACol, ASortDirection);
    if (ACol < 0 || ACol >= int(FSortDirections.size())) {
        // The repaint shows the header under the new OrderCol even though no direction is stored
        // for it.
        update();
        return false;
    }
    FSortDirections[ACol] = NextSortDirection(FSortDirections[ACol], ASortDirection);
    return true;
}

void TZELDrawGrid::SortBySubItemText(int ASubItem, bool ADescending) {
    // SubItemText supplies each key once, so rows short of ASubItem sort as empty text, which
    // comes before any non-empty text in ascending order.
    SortItems([ASubItem](const TZELListItem& A) { return SubItemText(A, ASubItem); },
              [](const QString& A, const QString& B) { return CompareListText(A, B) < 0; }, ADescending);
}

void TZELDrawGrid::SelectItem(const TZELListItem* AItem) {
    const auto found =
        std::find_if(FItems.begin(), FItems.end(), [AItem](const auto& AOwned) { return AOwned.get() == AItem; });
    if (found == FItems.end())
        return;
    // The row is FixedRows() plus the item's place in the list; after the current row moves, the
    // flags are read back from the new selection.
    SetRow(FixedRows() + int(found - FItems.begin()));
    UpdateSelectedCells();
}

int TZELDrawGrid::SortDirection(int ACol) const {
    // An unknown column reads as 0, which counts as ascending.
    return ACol >= 0 && ACol < int(FSortDirections.size()) ? FSortDirections[ACol] : 0;
}

void TZELDrawGrid::DrawSortableCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                    TGridDrawState AState) {
    // Only OrderCol passes its stored direction as an arrow; every other header passes -1 and
    // draws none.
    if (AState & gdFixed)
        DrawCentredHeaderCell(APainter, ACol, ARect, ACol == OrderCol ? GetCurrentSortDirection() : -1);
    else
        DrawCentredDataCell(APainter, ACol, ARow, ARect, AState);
}

void TZELDrawGrid::WheelByRows(QWheelEvent* AEvent) {
    // Negated so that a notch turned away from the user moves up a row; ignoring the event lets Qt
    // pass it on to the parent widget.
    StepScrollBarPosition(-TakeWheelNotches(AEvent));
    AEvent->ignore();
}

void TZELDrawGrid::UpdateSelectedCells() {
    if (FItems.empty())
        return;
    for (const auto& item : FItems)
        item->Selected = false;
    const TGridRect selection = Selection();
    for (int row = selection.Top; row <= selection.Bottom; ++row)
        if (TZELListItem* item = RowItem(row))
            item->Selected = true;
}

void TZELDrawGrid::ColWidthsChanged() {
    // One column fills the width; otherwise column 1 takes whatever column 0 leaves, and any
    // further columns keep their widths.
    if (ColCount() < 2)
        SetColWidths(0, width());
    else
        SetColWidths(1, width() - ColWidths(0));
    Q_EMIT OnColWidthsChange();
}

void TZELDrawGrid::TopLeftChanged() {
    // The base runs first, so TopRow already holds the new row; the bar counts item rows, e.g. top
    // row 5 with one fixed row gives position 4.
    TDrawGrid::TopLeftChanged();
    if (FSuperScrollBarLink)
        FSuperScrollBarLink->SetPosition(TopRow() - FixedRows());
}

// ---- input ----

void TZELDrawGrid::keyPressEvent(QKeyEvent* AEvent) {
    // A key may move or extend the selection, so the flags are read again after the base has
    // handled it.
    TDrawGrid::keyPressEvent(AEvent);
    UpdateSelectedCells();
    update();
}

void TZELDrawGrid::mousePressEvent(QMouseEvent* AEvent) {
    // The base updates the selection first; a left click in a fixed row with non-negative
    // coordinates then counts as a header click and toggles that column's sort.
    TDrawGrid::mousePressEvent(AEvent);
    UpdateSelectedCells();
    const QPoint cell = MouseToCell(AEvent->position().toPoint());
    if (AEvent->button() == Qt::LeftButton && cell.x() >= 0 && cell.y() >= 0 && cell.y() < FixedRows())
        SortByColumn(cell.x(), -1);
}

void TZELDrawGrid::mouseMoveEvent(QMouseEvent* AEvent) {
    TDrawGrid::mouseMoveEvent(AEvent);
    // Only while dragging with the left button, when the selection can grow row by row.
    if (AEvent->buttons().testFlag(Qt::LeftButton))
        UpdateSelectedCells();
}

// ---- painting ----

void TZELDrawGrid::Paint(QPainter& APainter, const QRect& AUpdate) {
    TDrawGrid::Paint(APainter, AUpdate);
    // save and restore keep PaintBorder's pen and brush from reaching later painting.
    APainter.save();
    PaintBorder(APainter);
    APainter.restore();
}

void TZELDrawGrid::PaintBorder(QPainter& APainter) {
    APainter.setBrush(Qt::NoBrush);
    APainter.setPen(kBorder);
    // One is taken off the width and height because a one-pixel pen draws one pixel past the
    // rectangle; the two lines that follow make the top edge two pixels thick.
    APainter.drawRect(QRect(0, 0, width() - 1, height() - 1));
    APainter.setPen(kTopLine);
    APainter.drawLine(0, 0, width() - 1, 0);
    APainter.drawLine(0, 1, width() - 1, 1);
}

void TZELDrawGrid::FillDataCell(QPainter& APainter, const QRect& ARect, TGridDrawState AState) const {
    // With no items the selection fill is never used, whatever the draw state says.
    const bool selected = (AState & gdSelected) && !FItems.empty();
    APainter.fillRect(ARect, selected ? kSelectedFill : kWhite);
}

QString TZELDrawGrid::CellText(const TZELListItem& AItem, int ACol) {
    if (ACol == 0)
        return AItem.Caption;
    // Column c maps to SubItems[c - 1], e.g. column 3 of an item with 2 sub-items gives empty
    // text.
    return ACol <= AItem.SubItems.size() ? AItem.SubItems[ACol - 1] : QString();
}

QString TZELDrawGrid::SubItemText(const TZELListItem& AItem, int AIndex) {
    return AIndex >= 0 && AIndex < AItem.SubItems.size() ? AItem.SubItems[AIndex] : QString();
}

int TZELDrawGrid::TakeWheelNotches(const QWheelEvent* AEvent) {
    // Integer division by kNotch keeps only whole notches, truncated toward zero in either
    // direction.
    return FWheelNotches.Add(AEvent->angleDelta().y()) / TWheelNotchCounter::kNotch;
}

void TZELDrawGrid::StepScrollBarPosition(int ARows) {
    if (ARows == 0)
        return;
    if (!FSuperScrollBarLink) {
        SetTopRow(TopRow() + ARows);
        return;
    }
    // The bar is moved first and then asked to scroll the grid to match it.
    FSuperScrollBarLink->SetPosition(FSuperScrollBarLink->Position() + ARows);
    FSuperScrollBarLink->PerformScroll();
}

void TZELDrawGrid::StepScrollBarThumb(int APixels) {
    if (APixels == 0)
        return;
    if (FSuperScrollBarLink)
        FSuperScrollBarLink->VScrollAt(APixels);
    else
        SetTopRow(TopRow() + (APixels > 0 ? 1 : -1));
}

void TZELDrawGrid::DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) {
    if (AState & gdFixed) {
        const int w = ARect.width();
        const int h = ARect.height();
        // From here on the header is drawn in cell-local coordinates.
        APainter.translate(ARect.topLeft());
        APainter.setFont(FHeaderFont);
        APainter.fillRect(QRect(0, 0, w, h), kHeaderFill);
        APainter.setPen(kHeaderHatch);
        // Diagonal hatch lines every 4 pixels start at -h so the slant also covers the left
        // corner, e.g. h 20 and w 50 draw from x = -20 to 48.
        for (int x = -h; x < w; x += 4)
            APainter.drawLine(x + h, 0, x, h);
        APainter.setPen(kHeaderFill);
        // Column 0 gets its fill-coloured line on the right and other columns on the left; the
        // border-coloured line goes on the opposite side, from y 2 downward.
        const int separator = ACol > 0 ? 0 : w - 1;
        APainter.drawLine(separator, 0, separator, h - 1);
        APainter.setPen(kBorder);
        const int edge = ACol > 0 ? w - 1 : 0;
        APainter.drawLine(edge, 2, edge, h - 1);
        APainter.setPen(kHeaderHatch);
        APainter.drawLine(1, h - 1, w - 1, h - 1);
        if (ACol < FCaptionList.size() && DrawCaption) {
            const QString& caption = FCaptionList[ACol];
            const QFontMetrics metrics(FHeaderFont);
            const int x = (w - metrics.horizontalAdvance(caption)) / 2;
            const int y = (h - metrics.height()) / 2;
            // A box 4 pixels wider on each side and 2 taller is filled under the caption so the
            // hatch does not run through the text.
            APainter.fillRect(QRect(x - 4, y - 2, metrics.horizontalAdvance(caption) + 8, metrics.height() + 4),
                              kHeaderFill);
            APainter.setPen(Qt::black);
            DrawTextAt(APainter, x, y, caption);
        }
        return;
    }
    FillDataCell(APainter, ARect, AState);
    const TZELListItem* item = RowItem(ARow);
    if (!item)
        return;
    APainter.setPen(Qt::black);
    QFont font = APainter.font();
    // Column 0: upright text after an icon chosen by selection state, both centred vertically,
    // with the text 10 pixels past the icon.
    if (ACol == 0) {
        font.setItalic(false);
        APainter.setFont(font);
        const QImage& icon = SkinPicture((AState & gdSelected) ? QStringLiteral("EXAM_ICO_SEL") : QStringLiteral("EXAM_ICO"));
        APainter.drawImage(ARect.left() + 10, ARect.top() + (ARect.height() - icon.height()) / 2, icon);
        const int textHeight = QFontMetrics(font).height();
        DrawTextAt(APainter, ARect.left() + 10 + icon.width() + 10, ARect.top() + (ARect.height() - textHeight) / 2,
                   item->Caption);
    } else if (ACol <= item->SubItems.size()) {
        font.setItalic(true);
        APainter.setFont(font);
        const int textHeight = QFontMetrics(font).height();
        DrawTextAt(APainter, ARect.left() + 20, ARect.top() + (ARect.height() - textHeight) / 2,
                   item->SubItems[ACol - 1]);
    }
}

void TZELDrawGrid::DrawCentredHeaderCell(QPainter& APainter, int ACol, const QRect& ARect, int AArrow) {
    const int w = ARect.width();
    const int h = ARect.height();
    APainter.translate(ARect.topLeft());
    APainter.setFont(FHeaderFont);
    APainter.fillRect(QRect(0, 0, w, h), kHeaderFill);
    APainter.setPen(kHeaderLine);
    // The separator stops 5 pixels below the top and 4 above the bottom.
    APainter.drawLine(w - 1, 5, w - 1, h - 4);
    APainter.drawLine(0, h - 1, w, h - 1);
    // A column without a caption keeps the plain cell and gets no arrow.
    if (ACol >= FCaptionList.size())
        return;
    const QString& caption = FCaptionList[ACol];
    const QFontMetrics metrics(FHeaderFont);
    int x = (w - metrics.horizontalAdvance(caption)) / 2;
    const int y = (h - metrics.height()) / 2;
    if (AArrow != -1) {
        const QImage& arrow = SkinPicture(AArrow == 1 ? QStringLiteral("DROPDOWNBTN") : QStringLiteral("DROPDOWNBTN2"));
        APainter.drawImage(10, 15, arrow);
        // A caption centred over the arrow moves right, clear of it.
        const int clear = 10 + arrow.width() + 5;
        // E.g. an arrow 9 wide gives clear = 24, so a caption centred at x 12 is drawn at 24.
        if (x < clear)
            x = clear;
    }
    APainter.setPen(Qt::black);
    DrawTextAt(APainter, x, y, caption);
}

void TZELDrawGrid::DrawCentredDataCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                       TGridDrawState AState) {
    TZELListItem* item = RowItem(ARow);
    // Painting writes the item's Selected flag from the draw state, so the flags follow whichever
    // rows were last painted.
    if (item)
        item->Selected = (AState & gdSelected) != 0;
    FillDataCell(APainter, ARect, AState);
    // Column 0 always draws text; a column past the item's sub-items gets only the fill.
    if (!item || (ACol > 0 && ACol > item->SubItems.size()))
        return;
    const QFontMetrics metrics(APainter.font());
    // A text wider than its column ends in an ellipsis, not in a cut letter.
    const QString text = metrics.elidedText(CellText(*item, ACol), Qt::ElideRight, std::max(0, ARect.width() - 6));
    // Clamping to 0 keeps an elided text from starting left of the cell.
    const int x = ARect.left() + std::max((ARect.width() - metrics.horizontalAdvance(text)) / 2, 0);
    const int y = ARect.top() + (ARect.height() - metrics.height()) / 2;
    APainter.setPen(Qt::black);
    DrawTextAt(APainter, x, y, text);
}

void AdjustColumnsAfterFirst(TDrawGrid& AGrid, int AFirstWidth) {
    const int count = AGrid.ColCount();
    const int width = AGrid.width();
    if (count < 2) {
        AGrid.SetColWidths(0, width);
        return;
    }
    AGrid.SetColWidths(0, AFirstWidth);
    const int rest = width - AFirstWidth;
    // E.g. width 400, first column 100 and 4 columns: rest 300, each 100, remainder 0; at width
    // 401 the last column gets 101.
    const int each = rest / (count - 1);
    for (int col = 1; col < count; ++col)
        AGrid.SetColWidths(col, each);
    const int remainder = rest % (count - 1);
    if (remainder > 0)
        AGrid.SetColWidths(count - 1, each + remainder);
}

// ---- the centred variant ----

TZELDrawGrid1::TZELDrawGrid1(QWidget* AParent) : TZELDrawGrid(AParent) {}

void TZELDrawGrid1::AdjustColumns() {
    const int count = ColCount();
    // E.g. width 301 over 3 columns gives 100 each and 101 for the last.
    const int each = width() / count;
    for (int col = 0; col < count; ++col)
        SetColWidths(col, each);
    SetColWidths(count - 1, each + width() % count);
}

void TZELDrawGrid1::DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) {
    // This variant never draws a sort arrow: every header passes -1.
    if (AState & gdFixed)
        DrawCentredHeaderCell(APainter, ACol, ARect, -1);
    else
        DrawCentredDataCell(APainter, ACol, ARow, ARect, AState);
}

}  // namespace zel
