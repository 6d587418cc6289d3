/*
 * Implements the owner-drawn grid's geometry, selection, painting and input. Setters clamp their
 * value, re-clamp the current cell and TopRow where the change could leave them out of range, then
 * repaint. Geometry is computed on demand from FColWidths, the fixed-row heights and the one
 * default height, so RowTop, CellRect and MouseToCell all rely on every scrollable row being
 * DefaultRowHeight high. Keys, clicks and drags all end in MoveCurrent, which asks SelectCell
 * before moving the current cell and perhaps the anchor, then scrolls that row into view through
 * SetTopRow. Paint stacks the fixed rows, then the rows from TopRow, and passes each cell to
 * DrawCell with flags taken from Selection().
 */
#include "views/controls/DrawGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace zel {

TDrawGrid::TDrawGrid(QWidget* AParent) : QWidget(AParent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Painting and ColWidths index FColWidths directly, so it must hold one entry per column
    // before anything else runs.
    FColWidths.assign(FColCount, FDefaultColWidth);
}

// ---- geometry ----

void TDrawGrid::SetColCount(int AValue) {
    // At least one column keeps FColCount - 1 a valid bound for the clamps below; resize keeps
    // existing widths and gives new columns the default.
    AValue = std::max(AValue, 1);
    if (AValue == FColCount)
        return;
    FColCount = AValue;
    FColWidths.resize(FColCount, FDefaultColWidth);
    FCurrentCol = std::min(FCurrentCol, FColCount - 1);
    FAnchorCol = std::min(FAnchorCol, FColCount - 1);
    update();
}

void TDrawGrid::SetRowCount(int AValue) {
    // Shrinking also re-clamps TopRow against the new MaxTopRow: with 100 rows, TopRow 80 and 9
    // rows fitting, cutting to 50 rows gives MaxTopRow 41, so TopRow becomes 41.
    AValue = std::max(AValue, FFixedRows);
    if (AValue == FRowCount)
        return;
    FRowCount = AValue;
    ClampCurrent();
    SetTopRow(FTopRow);
    update();
}

void TDrawGrid::SetFixedRows(int AValue) {
    AValue = std::clamp(AValue, 0, FRowCount);
    if (AValue == FFixedRows)
        return;
    FFixedRows = AValue;
    ClampCurrent();
    SetTopRow(std::max(FTopRow, FFixedRows));
    update();
}

void TDrawGrid::SetDefaultRowHeight(int AValue) {
    AValue = std::max(AValue, 1);
    if (AValue == FDefaultRowHeight)
        return;
    FDefaultRowHeight = AValue;
    // The row height decides how many rows fit, so MaxTopRow moves and TopRow is clamped again.
    SetTopRow(FTopRow);
    update();
}

void TDrawGrid::SetDefaultColWidth(int AValue) {
    FDefaultColWidth = std::max(AValue, 0);
    // Replaces every column's width, discarding widths set one by one.
    FColWidths.assign(FColCount, FDefaultColWidth);
    ColWidthsChanged();
    update();
}

int TDrawGrid::RowHeights(int ARow) const {
    if (ARow < 0 || ARow >= FRowCount)
        return 0;
    // A missing entry or a stored 0 falls back to the default height.
    if (ARow < FFixedRows && ARow < int(FFixedRowHeights.size()) && FFixedRowHeights[ARow] > 0)
        return FFixedRowHeights[ARow];
    return FDefaultRowHeight;
}

void TDrawGrid::SetRowHeights(int ARow, int AValue) {
    if (ARow < 0 || ARow >= FFixedRows)
        return;
    if (ARow >= int(FFixedRowHeights.size()))
        FFixedRowHeights.resize(ARow + 1, 0);
    FFixedRowHeights[ARow] = std::max(AValue, 0);
    // A header's height changes how many rows fit below it, so TopRow is re-clamped.
    SetTopRow(FTopRow);
    update();
}

int TDrawGrid::ColWidths(int ACol) const {
    return ACol >= 0 && ACol < FColCount ? FColWidths[ACol] : 0;
}

void TDrawGrid::SetColWidths(int ACol, int AValue) {
    if (ACol < 0 || ACol >= FColCount)
        return;
    AValue = std::max(AValue, 0);
    if (FColWidths[ACol] == AValue)
        return;
    FColWidths[ACol] = AValue;
    ColWidthsChanged();
    update();
}

int TDrawGrid::FixedHeight() const {
    int height = 0;
    for (int row = 0; row < FFixedRows; ++row)
        height += RowHeights(row);
    return height;
}

int TDrawGrid::FullRowsFit() const {
    // Integer division leaves out a partly visible last row: height 250 with one 24-pixel header
    // and 24-pixel rows gives 226 / 24 = 9. A control shorter than its headers gives 0.
    return std::max((height() - FixedHeight()) / FDefaultRowHeight, 0);
}

int TDrawGrid::VisibleRowCount() const {
    return std::max(std::min(FullRowsFit(), FRowCount - FTopRow), 0);
}

int TDrawGrid::MaxTopRow() const {
    // With 100 rows, 1 fixed and 9 fitting this is 91, so rows 91..99 fill the last page; it is
    // never below FFixedRows, so the clamp in SetTopRow always has a valid range.
    return std::max(FFixedRows, FRowCount - std::max(FullRowsFit(), 1));
}

void TDrawGrid::SetTopRow(int AValue) {
    AValue = std::clamp(AValue, FFixedRows, MaxTopRow());
    if (AValue == FTopRow)
        return;
    FTopRow = AValue;
    update();
    // Runs only on a real change, so OnTopLeftChanged is not raised for a clamp that leaves TopRow
    // where it was.
    TopLeftChanged();
}

void TDrawGrid::TopLeftChanged() { Q_EMIT OnTopLeftChanged(); }

int TDrawGrid::RowTop(int ARow) const {
    if (ARow < FFixedRows) {
        int top = 0;
        for (int row = 0; row < ARow; ++row)
            top += RowHeights(row);
        return top;
    }
    // Rows above TopRow get negative offsets here; CellRect filters them out, while rows below the
    // visible area get tops past the bottom edge.
    return FixedHeight() + (ARow - FTopRow) * FDefaultRowHeight;
}

int TDrawGrid::ColLeft(int ACol) const {
    int left = 0;
    // ColLeft(FColCount) therefore yields the width of all columns together, which Paint and the
    // drag code use.
    for (int col = 0; col < ACol && col < FColCount; ++col)
        left += FColWidths[col];
    return left;
}

QRect TDrawGrid::CellRect(int ACol, int ARow) const {
    if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount)
        return {};
    // A scrollable row scrolled above TopRow has no rectangle; one below the visible area still
    // gets one beyond the widget.
    if (ARow >= FFixedRows && ARow < FTopRow)
        return {};
    return QRect(ColLeft(ACol), RowTop(ARow), FColWidths[ACol], RowHeights(ARow));
}

QPoint TDrawGrid::MouseToCell(const QPoint& APoint) const {
    if (APoint.x() < 0 || APoint.y() < 0)
        return {-1, -1};
    int col = -1;
    // A point right of the last column leaves col at -1, and a zero-width column can never be hit.
    for (int c = 0, left = 0; c < FColCount; left += FColWidths[c], ++c)
        if (APoint.x() < left + FColWidths[c]) {
            col = c;
            break;
        }
    int row = -1;
    const int fixedHeight = FixedHeight();
    if (APoint.y() < fixedHeight) {
        for (int r = 0, top = 0; r < FFixedRows; top += RowHeights(r), ++r)
            if (APoint.y() < top + RowHeights(r)) {
                row = r;
                break;
            }
    } else {
        // With a 24-pixel header, TopRow 10 and 24-pixel rows, y 80 gives 10 + 56 / 24 = 12;
        // points past the last row stay -1.
        const int candidate = FTopRow + (APoint.y() - fixedHeight) / FDefaultRowHeight;
        if (candidate < FRowCount)
            row = candidate;
    }
    if (col < 0 || row < 0)
        return {-1, -1};
    return {col, row};
}

// ---- selection ----

void TDrawGrid::SetRowSelect(bool AValue) {
    FRowSelect = AValue;
    update();
}

TGridRect TDrawGrid::Selection() const {
    TGridRect rect;
    // Normalised so Top <= Bottom whichever side of the anchor the current cell lies; with
    // RowSelect the columns are ignored.
    rect.Top = std::min(FAnchorRow, FCurrentRow);
    rect.Bottom = std::max(FAnchorRow, FCurrentRow);
    if (FRowSelect) {
        rect.Left = 0;
        rect.Right = FColCount - 1;
    } else {
        rect.Left = std::min(FAnchorCol, FCurrentCol);
        rect.Right = std::max(FAnchorCol, FCurrentCol);
    }
    return rect;
}

void TDrawGrid::SetSelection(const TGridRect& AValue) {
    // Left/Top become the anchor and Right/Bottom the current cell, clamped to existing cells
    // only; fixed rows are not excluded and SelectCell is not asked.
    FAnchorCol = std::clamp(AValue.Left, 0, FColCount - 1);
    FAnchorRow = std::clamp(AValue.Top, 0, std::max(FRowCount - 1, 0));
    FCurrentCol = std::clamp(AValue.Right, 0, FColCount - 1);
    FCurrentRow = std::clamp(AValue.Bottom, 0, std::max(FRowCount - 1, 0));
    update();
}

void TDrawGrid::ClampCurrent() {
    // last is at least FFixedRows so the clamp bounds stay ordered; with no scrollable rows the
    // current row lands on FFixedRows, which Paint and keyPressEvent treat as having no rows.
    const int last = std::max(FRowCount - 1, FFixedRows);
    FCurrentRow = std::clamp(FCurrentRow, FFixedRows, last);
    FAnchorRow = std::clamp(FAnchorRow, FFixedRows, last);
}

bool TDrawGrid::SelectCell(int ACol, int ARow) {
    bool canSelect = true;
    // canSelect starts true, so with nothing connected every move is allowed.
    Q_EMIT OnSelectCell(ACol, ARow, &canSelect);
    return canSelect;
}

bool TDrawGrid::MoveCurrent(int ACol, int ARow, bool AMoveAnchor) {
    // Headers and out-of-range cells are refused before SelectCell is asked.
    if (ARow < FFixedRows || ARow >= FRowCount || ACol < 0 || ACol >= FColCount)
        return false;
    if (!SelectCell(ACol, ARow))
        return false;
    FCurrentCol = ACol;
    FCurrentRow = ARow;
    // Without RangeSelect the anchor always follows, so the selection shrinks to the current cell
    // or row.
    if (AMoveAnchor || !FRangeSelect) {
        FAnchorCol = ACol;
        FAnchorRow = ARow;
    }
    ScrollInView(ARow);
    update();
    return true;
}

// Both move the anchor too, collapsing any range.
void TDrawGrid::SetRow(int AValue) { MoveCurrent(FCurrentCol, AValue, true); }
void TDrawGrid::SetCol(int AValue) { MoveCurrent(AValue, FCurrentRow, true); }

void TDrawGrid::ScrollInView(int ARow) {
    if (ARow < FFixedRows)
        return;
    // The smallest scroll: a row above TopRow becomes TopRow; a row past the page becomes its last
    // row, so with TopRow 10 and 9 rows fitting, row 19 gives TopRow 11.
    if (ARow < FTopRow)
        SetTopRow(ARow);
    else if (ARow >= FTopRow + std::max(FullRowsFit(), 1))
        SetTopRow(ARow - std::max(FullRowsFit(), 1) + 1);
}

// ---- painting ----

void TDrawGrid::DrawCell(QPainter& APainter, int, int, const QRect& ARect, TGridDrawState) {
    APainter.fillRect(ARect, Qt::white);
}

void TDrawGrid::Paint(QPainter& APainter, const QRect& AUpdate) {
    const TGridRect selection = Selection();
    // With no scrollable rows the current row names no real row, so nothing is marked selected or
    // focused.
    const bool hasRows = FRowCount > FFixedRows;
    int bottom = 0;
    int right = 0;
    auto paintRow = [&](int ARow, int ATop) {
        const int rowHeight = RowHeights(ARow);
        bottom = ATop + rowHeight;
        // QRect::bottom() is inclusive, hence the + 1.
        if (ATop >= AUpdate.bottom() + 1 || bottom <= AUpdate.top())
            return;
        int left = 0;
        for (int col = 0; col < FColCount && left < width(); ++col) {
            const QRect cell(left, ATop, FColWidths[col], rowHeight);
            left += FColWidths[col];
            if (cell.isEmpty() || !cell.intersects(AUpdate))
                continue;
            TGridDrawState state = 0;
            if (ARow < FFixedRows) {
                state |= gdFixed;
            } else if (hasRows) {
                if (ARow >= selection.Top && ARow <= selection.Bottom && col >= selection.Left &&
                    col <= selection.Right)
                    state |= gdSelected;
                if (ARow == FCurrentRow && col == FCurrentCol && hasFocus())
                    state |= gdFocused;
            }
            // save/restore keeps a DrawCell that changes pen, brush or clip from affecting the
            // next cell.
            APainter.save();
            APainter.setClipRect(cell);
            APainter.setFont(font());
            DrawCell(APainter, col, ARow, cell, state);
            APainter.restore();
        }
        right = std::max(right, left);
    };
    int top = 0;
    for (int row = 0; row < FFixedRows && top < height(); ++row) {
        paintRow(row, top);
        top += RowHeights(row);
    }
    // Stops once a row starts at or below the bottom edge, so a partly visible last row is still
    // painted.
    for (int row = FTopRow; row < FRowCount && top < height(); ++row) {
        paintRow(row, top);
        top += FDefaultRowHeight;
    }
    // Overwrites the lambda's value with the full column width; WA_OpaquePaintEvent means Qt
    // clears nothing, so the area right of the columns and below the rows is filled here.
    right = ColLeft(FColCount);
    if (right < width())
        APainter.fillRect(QRect(right, 0, width() - right, top), Qt::white);
    if (top < height())
        APainter.fillRect(QRect(0, top, width(), height() - top), Qt::white);
}

void TDrawGrid::paintEvent(QPaintEvent* AEvent) {
    QPainter painter(this);
    Paint(painter, AEvent->rect());
}

// ---- input ----

void TDrawGrid::keyPressEvent(QKeyEvent* AEvent) {
    // With no scrollable rows there is nothing to move through, and every key goes on to QWidget.
    if (FRowCount <= FFixedRows) {
        QWidget::keyPressEvent(AEvent);
        return;
    }
    // PageDown from row 5 with 9 rows fitting gives 14, then clamped to the last row.
    const int page = std::max(FullRowsFit(), 1);
    const int first = FFixedRows;
    const int last = FRowCount - 1;
    int row = FCurrentRow;
    int col = FCurrentCol;
    switch (AEvent->key()) {
    case Qt::Key_Up: row -= 1; break;
    case Qt::Key_Down: row += 1; break;
    case Qt::Key_PageUp: row -= page; break;
    case Qt::Key_PageDown: row += page; break;
    case Qt::Key_Home: row = first; break;
    case Qt::Key_End: row = last; break;
    case Qt::Key_Left:
        // Under RowSelect Left and Right are not taken, leaving them to QWidget.
        if (FRowSelect) {
            QWidget::keyPressEvent(AEvent);
            return;
        }
        col -= 1;
        break;
    case Qt::Key_Right:
        if (FRowSelect) {
            QWidget::keyPressEvent(AEvent);
            return;
        }
        col += 1;
        break;
    default:
        QWidget::keyPressEvent(AEvent);
        return;
    }
    row = std::clamp(row, first, last);
    col = std::clamp(col, 0, FColCount - 1);
    const bool extend = FRangeSelect && AEvent->modifiers().testFlag(Qt::ShiftModifier);
    // A key that leaves the cell unchanged, such as Up on the first row, does not ask SelectCell,
    // yet the event is still accepted.
    if (row != FCurrentRow || col != FCurrentCol)
        MoveCurrent(col, row, !extend);
    AEvent->accept();
}

void TDrawGrid::mousePressEvent(QMouseEvent* AEvent) {
    const QPoint cell = MouseToCell(AEvent->position().toPoint());
    // MouseToCell gives -1 for both parts on a miss, so misses and header clicks move nothing; the
    // event is accepted either way.
    if (AEvent->button() == Qt::LeftButton && cell.y() >= FFixedRows) {
        const bool extend = FRangeSelect && AEvent->modifiers().testFlag(Qt::ShiftModifier);
        MoveCurrent(cell.x(), cell.y(), !extend);
    }
    AEvent->accept();
}

void TDrawGrid::mouseMoveEvent(QMouseEvent* AEvent) {
    if (!AEvent->buttons().testFlag(Qt::LeftButton) || FRowCount <= FFixedRows)
        return;
    // A drag beyond the rows shown scrolls one row on.
    const QPoint point = AEvent->position().toPoint();
    const int fixedHeight = FixedHeight();
    int row;
    // Above the scrollable rows the target is the row before TopRow; with TopRow 10 and 9 rows
    // fitting, a point just below the ninth row gives 19 and ScrollInView makes TopRow 11.
    if (point.y() < fixedHeight)
        row = FTopRow - 1;
    else
        row = FTopRow + (point.y() - fixedHeight) / FDefaultRowHeight;
    row = std::clamp(row, FFixedRows, FRowCount - 1);
    // x is clamped into the columns so a pointer left or right of the grid picks the first or last
    // column; only the column part of the result is used.
    int col = MouseToCell(QPoint(std::clamp(point.x(), 0, std::max(ColLeft(FColCount) - 1, 0)), 0)).x();
    if (col < 0 || FRowSelect)
        col = FCurrentCol;
    if (row != FCurrentRow || col != FCurrentCol)
        MoveCurrent(col, row, !FRangeSelect);
}

void TDrawGrid::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    // Handled as a press first, so OnDblClick sees the clicked cell as current.
    mousePressEvent(AEvent);
    Q_EMIT OnDblClick();
}

void TDrawGrid::wheelEvent(QWheelEvent* AEvent) {
    // Whoever scrolls the grid turns the wheel into positions.
    AEvent->ignore();
}

void TDrawGrid::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    SetTopRow(FTopRow);
    // The rows that fit change with the height, so TopRow is re-clamped before SizeChanged runs.
    SizeChanged();
}

}  // namespace zel
