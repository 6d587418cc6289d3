#pragma once

// The history window's grid of finished exams: six columns (date, candidate,
// exam, score, passing score, grade), each sortable both ways with an arrow
// in its header, centred cells, wheel scrolling one row per notch.

#include "views/controls/ZELDrawGrid.h"

namespace zel {

class TZELHistoryList : public TZELDrawGrid {
    Q_OBJECT
public:
    static constexpr int HistoryColumnCount = 6;

    explicit TZELHistoryList(QWidget* AParent = nullptr);

    using TZELDrawGrid::DeleteSelected;
    using TZELDrawGrid::GetCurrentSortDirection;
    using TZELDrawGrid::Selected;
    using TZELDrawGrid::Sort;

    // Column 0 by ExamDate, 1 and 2 by their texts, 3 by CandidateScore, 4
    // by PassingScore, 5 by Pass (failed first). A column beyond these only
    // records OrderCol and repaints.
    void SortByColumn(int ACol, int ASortDirection) override;
    // Column 0 is 125 pixels, the others share the rest; a one-column grid
    // gives its column the whole width. When an exam text is wider than its
    // share, the score and grade columns give it what they do not need.
    void AdjustColumns() override;

protected:
    void DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) override;
    void ColWidthsChanged() override {}
    void wheelEvent(QWheelEvent* AEvent) override;
};

}  // namespace zel
