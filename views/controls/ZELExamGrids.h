#pragma once

// A family of small classes in one header.
//
// The main window's exam list and the history window's list of saved,
// unfinished sessions.

#include "views/controls/ZELDrawGrid.h"

namespace zel {

// One column, no header: an exam icon and the exam's title per row. Rows
// are filled by the player shell (Caption = title, SubItems[0] = file name,
// Data = the exam item).
class TZELExamListDrawGrid : public TZELDrawGrid {
    Q_OBJECT
public:
    explicit TZELExamListDrawGrid(QWidget* AParent = nullptr);

    // Appends an item; the row count is the item count (no header).
    TZELListItem* Add() override;

protected:
    void PaintBorder(QPainter& APainter) override;
    void DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) override;
};

// What the session list sorts by in a row's Data: the saved session.
class TExamSessionListData : public TListItemData {
public:
    virtual QDateTime ExamDate() const = 0;
    virtual int PercentComplete() const = 0;
};

// Four columns under a header (date, candidate, exam, percent complete),
// each sortable both ways, wheel scrolling one row per notch.
class TZELExamSessionList : public TZELDrawGrid1 {
    Q_OBJECT
public:
    static constexpr int SessionColumnCount = 4;

    explicit TZELExamSessionList(QWidget* AParent = nullptr);

    // Column 0 by the session's ExamDate, 1 and 2 by the candidate and exam
    // names, 3 by the percent complete; rows without a session sort first.
    void SortByColumn(int ACol, int ASortDirection) override;
    using TZELDrawGrid::GetCurrentSortDirection;
    using TZELDrawGrid::Sort;
    // Column 0 is 125 pixels, the others share the rest.
    void AdjustColumns() override;

protected:
    void DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) override;
    void wheelEvent(QWheelEvent* AEvent) override;
};

}  // namespace zel
