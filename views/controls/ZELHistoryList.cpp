#include "views/controls/ZELHistoryList.h"

#include <QWheelEvent>

#include <functional>

namespace zel {

TZELHistoryList::TZELHistoryList(QWidget* AParent) : TZELDrawGrid(AParent) {
    SetColCount(HistoryColumnCount);
    SetSortableColumns(HistoryColumnCount);
    SetRangeSelect(true);
}

void TZELHistoryList::SortByColumn(int ACol, int ASortDirection) {
    if (!TakeSortRequest(ACol, ASortDirection))
        return;
    const bool descending = SortDescending(ACol);
    const std::less<> less;
    switch (ACol) {
    case 0:
        SortItems([](const TZELListItem& A) { return ListDateKey(A.ExamDate); }, less, descending);
        break;
    case 1:
    case 2:
        SortBySubItemText(ACol - 1, descending);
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

void TZELHistoryList::AdjustColumns() { AdjustColumnsAfterFirst(*this, 125); }

void TZELHistoryList::DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) {
    DrawSortableCell(APainter, ACol, ARow, ARect, AState);
}

void TZELHistoryList::wheelEvent(QWheelEvent* AEvent) { WheelByRows(AEvent); }

}  // namespace zel
