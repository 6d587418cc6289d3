/*
 * Shows the exam history as a grid with range selection. A click on a header column sorts the rows
 * by that column's key. Each column keeps its own sort direction, and the header of the ordered
 * column draws that direction.
 */
#include "views/ZELHistoryList.h"

#include <QWheelEvent>

#include <functional>

namespace zel {

TZELHistoryList::TZELHistoryList(QWidget* AParent) : TZELDrawGrid(AParent) {
    SetColCount(HistoryColumnCount);
    SetRangeSelect(true);
}

// The base grid handles the click first, and a column outside the history's columns only repaints.
// Otherwise the column's stored direction is advanced from ASortDirection, and a stored 1 means
// descending. Columns 1 and 2 compare sub-item text 0 and 1, and every column past 4 sorts by
// Pass.
void TZELHistoryList::SortByColumn(int ACol, int ASortDirection) {
    TZELDrawGrid::SortByColumn(ACol, ASortDirection);
    if (ACol < 0 || ACol >= HistoryColumnCount) {
        update();
        return;
    }
    FSortDirections[ACol] = NextSortDirection(FSortDirections[ACol], ASortDirection);
    const bool descending = FSortDirections[ACol] == 1;
    const std::less<> less;
    switch (ACol) {
    case 0:
        SortItems([](const TZELListItem& A) { return ListDateKey(A.ExamDate); }, less, descending);
        break;
    case 1:
    case 2:
        SortItems([ACol](const TZELListItem& A) { return SubItemText(A, ACol - 1); }, TextLess, descending);
        break;
    case 3:
        SortItems([](const TZELListItem& A) { return A.CandidateScore; }, less, descending);
        break;
    case 4:
        SortItems([](const TZELListItem& A) { return A.PassingScore; }, less, descending);
        break;
    default:
        SortItems([](const TZELListItem& A) { return A.Pass; }, less, descending);
        break;
    }
}

int TZELHistoryList::GetCurrentSortDirection() const {
    // 0 when OrderCol lies outside 0 to HistoryColumnCount - 1.
    return OrderCol >= 0 && OrderCol < HistoryColumnCount ? FSortDirections[OrderCol] : 0;
}

void TZELHistoryList::AdjustColumns() { AdjustColumnsAfterFirst(*this, 125); }

void TZELHistoryList::DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) {
    // Only the ordered column's header gets a sort direction; every other header gets -1.
    if (AState & gdFixed)
        DrawCentredHeaderCell(APainter, ACol, ARect, ACol == OrderCol ? GetCurrentSortDirection() : -1);
    else
        DrawCentredDataCell(APainter, ACol, ARow, ARect, AState);
}

void TZELHistoryList::wheelEvent(QWheelEvent* AEvent) {
    // A row per notch, towards the user moving down; reported as not handled.
    StepScrollBarPosition(-TakeWheelNotches(AEvent));
    AEvent->ignore();
}

}  // namespace zel
