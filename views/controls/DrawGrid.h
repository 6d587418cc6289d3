#pragma once

// The owner-drawn grid that the player's lists are built on: rows and
// columns of cells that a descendant paints itself, fixed header rows on
// top, a current cell with a selection around it, keyboard and mouse
// navigation. It has no scroll bars of its own; whoever scrolls it sets
// TopRow (the player links one of its own scroll bars to it).
//
// Geometry: fixed rows (at most a few header rows) may have heights of
// their own; every other row is DefaultRowHeight high. Columns start at
// x 0 and never scroll sideways. There are no grid lines: a cell owns its
// whole rectangle.
//
// Selection: the current cell (Col, Row) and an anchor span the selection
// rectangle. With RowSelect it covers every column; with RangeSelect, Shift
// with keys or a drag with the left button widen it, otherwise it is the
// current row alone. Moving the current cell first asks SelectCell, which a
// descendant may refuse.

#include <QWidget>

#include <vector>

class QPainter;

namespace zel {

enum TGridDrawStateFlag : unsigned {
    gdSelected = 1,  // inside the selection
    gdFocused = 2,   // the current cell while the grid has the focus
    gdFixed = 4,     // a header cell
};
using TGridDrawState = unsigned;

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};

class TDrawGrid : public QWidget {
    Q_OBJECT
public:
    explicit TDrawGrid(QWidget* AParent = nullptr);

    int ColCount() const { return FColCount; }
    void SetColCount(int AValue);
    // At least the fixed rows; the current cell and the top row follow a
    // shrinking count.
    int RowCount() const { return FRowCount; }
    void SetRowCount(int AValue);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int AValue);

    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int AValue);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int AValue);
    // A fixed row may have its own height; the others are DefaultRowHeight
    // (writes to them are ignored).
    int RowHeights(int ARow) const;
    void SetRowHeights(int ARow, int AValue);
    int ColWidths(int ACol) const;
    // A change raises ColWidthsChanged; writing the same width does not.
    void SetColWidths(int ACol, int AValue);

    // The first scrollable row shown under the fixed rows; clamped so the
    // last page stays full.
    int TopRow() const { return FTopRow; }
    void SetTopRow(int AValue);
    // Scrollable rows wholly visible from TopRow on.
    int VisibleRowCount() const;
    // The largest TopRow.
    int MaxTopRow() const;

    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool AValue);
    bool RangeSelect() const { return FRangeSelect; }
    void SetRangeSelect(bool AValue) { FRangeSelect = AValue; }

    int Col() const { return FCurrentCol; }
    int Row() const { return FCurrentRow; }
    // Moves the current cell (and the anchor) there when SelectCell agrees.
    void SetRow(int AValue);
    void SetCol(int AValue);
    TGridRect Selection() const;
    // Sets anchor and current cell to the corners as given, without asking
    // SelectCell.
    void SetSelection(const TGridRect& AValue);

    QRect CellRect(int ACol, int ARow) const;
    // The cell under a point, or (-1, -1).
    QPoint MouseToCell(const QPoint& APoint) const;

Q_SIGNALS:
    // A handler may refuse the move by clearing *ACanSelect.
    void OnSelectCell(int ACol, int ARow, bool* ACanSelect);
    void OnTopLeftChanged();
    void OnDblClick();

protected:
    // Paints one cell; the painter is clipped to ARect and has the grid's
    // font. The base fills it white.
    virtual void DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState);
    // Paints the cells that meet AUpdate, then the area beyond them in white.
    virtual void Paint(QPainter& APainter, const QRect& AUpdate);
    // Asked before the current cell moves; the base raises OnSelectCell.
    virtual bool SelectCell(int ACol, int ARow);
    virtual void TopLeftChanged();
    virtual void ColWidthsChanged() {}
    // After every change of the grid's size.
    virtual void SizeChanged() {}

    // Moves the current cell, keeping or moving the anchor; false when
    // SelectCell refused.
    bool MoveCurrent(int ACol, int ARow, bool AMoveAnchor);

    void paintEvent(QPaintEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    int FixedHeight() const;
    int FullRowsFit() const;
    int RowTop(int ARow) const;
    int ColLeft(int ACol) const;
    void ClampCurrent();
    void ScrollInView(int ARow);

    int FColCount = 5;
    int FRowCount = 5;
    int FFixedRows = 1;
    int FDefaultRowHeight = 24;
    int FDefaultColWidth = 64;
    std::vector<int> FFixedRowHeights;  // 0 = default
    std::vector<int> FColWidths;
    int FTopRow = 1;
    int FCurrentCol = 0;
    int FCurrentRow = 1;
    int FAnchorCol = 0;
    int FAnchorRow = 1;
    bool FRowSelect = true;
    bool FRangeSelect = false;
};

}  // namespace zel
