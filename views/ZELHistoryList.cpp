#include "views/ZELHistoryList.h"

#include <QWheelEvent>

namespace zel {

namespace {

qint64 DateKey(const QDateTime& ADate) {
    return ADate.isValid() ? ADate.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

}  // namespace

TZELHistoryList::TZELHistoryList(QWidget* AParent) : TZELDrawGrid(AParent) {
    SetColCount(HistoryColumnCount);
    SetRangeSelect(true);
}

void TZELHistoryList::SortByColumn(int ACol, int ASortDirection) {
    TZELDrawGrid::SortByColumn(ACol, ASortDirection);
    if (ACol < 0 || ACol >= HistoryColumnCount) {
        update();
        return;
    }
    FSortDirections[ACol] = NextSortDirection(FSortDirections[ACol], ASortDirection);
    const bool descending = FSortDirections[ACol] == 1;
    switch (ACol) {
    case 0:
        SortItems([](const TZELListItem& A, const TZELListItem& B) { return DateKey(A.ExamDate) < DateKey(B.ExamDate); },
                  descending);
        break;
    case 1:
    case 2:
        SortItems(
            [ACol](const TZELListItem& A, const TZELListItem& B) {
                return CompareListText(SubItemText(A, ACol - 1), SubItemText(B, ACol - 1)) < 0;
            },
            descending);
        break;
    case 3:
        SortItems([](const TZELListItem& A, const TZELListItem& B) { return A.CandidateScore < B.CandidateScore; },
                  descending);
        break;
    case 4:
        SortItems([](const TZELListItem& A, const TZELListItem& B) { return A.PassingScore < B.PassingScore; },
                  descending);
        break;
    default:
        SortItems([](const TZELListItem& A, const TZELListItem& B) { return A.Pass < B.Pass; }, descending);
        break;
    }
}

int TZELHistoryList::GetCurrentSortDirection() const {
    return OrderCol >= 0 && OrderCol < HistoryColumnCount ? FSortDirections[OrderCol] : 0;
}

void TZELHistoryList::AdjustColumns() { AdjustColumnsAfterFirst(*this, 125); }

void TZELHistoryList::DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) {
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
