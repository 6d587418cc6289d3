#pragma once

// A family of small classes in one header.
//
// The grid of every player list (exam list, saved sessions, history, the
// exam window's review list). Row 0 is a header painted from CaptionList;
// every further row shows one TZELListItem of the grid's own list, so the
// row count is the item count plus the header. Descendants paint, sort and
// size their columns their own way.

#include "services/base/LocalizationStore.h"
#include "views/controls/DrawGrid.h"
#include "views/controls/SuperScrollBar.h"

#include <QDateTime>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <memory>
#include <vector>

namespace zel {

// What a row stands for: the owner's object (a history record, a saved
// session). The grid never owns it.
class TListItemData {
public:
    virtual ~TListItemData() = default;
};

// One row of a list grid.
class TZELListItem {
public:
    QString Caption;        // column 0
    QStringList SubItems;   // column c shows SubItems[c - 1]
    TListItemData* Data = nullptr;
    bool Selected = false;  // mirrored from the grid's selection
    bool Focused = false;
    int ImageIndex = 0;
    bool Incomplete = false;
    // History rows.
    bool Pass = false;
    int CandidateScore = 0;
    int PassingScore = 0;
    QDateTime ExamDate;
    QDateTime ExamTime;

    int Index() const { return FIndex; }
    // Also makes Caption the row's number (AValue + 1).
    void SetIndex(int AValue);
    // The review columns: ReviewString in SubItems[0], Marked as "1"/"0" in
    // SubItems[1], IsCorrect as "1"/"2" in SubItems[2]. The setters add
    // empty sub-items up to the one they write.
    bool Marked() const { return FMarked; }
    void SetMarked(bool AValue);
    bool IsCorrect() const { return FIsCorrect; }
    void SetIsCorrect(bool AValue);
    const QString& ReviewString() const { return FReviewString; }
    void SetReviewString(const QString& AValue);

    void MakeVisible() {}

private:
    void SetSubItem(int AIndex, const QString& AText);

    int FIndex = 0;
    bool FMarked = false;
    bool FIsCorrect = false;
    QString FReviewString;
};

// Text order of the lists: letters A-Z compare without case, everything
// else by character code; a prefix sorts first. Negative, 0 or positive.
int CompareListText(const QString& A, const QString& B);
// The order of the date columns: the date and time as written (no time-zone
// arithmetic per record); an invalid date sorts first.
qint64 ListDateKey(const QDateTime& ADate);

class TZELDrawGrid : public TDrawGrid, public TSuperScrollGrid, public TLocalizableComponent {
    Q_OBJECT
public:
    explicit TZELDrawGrid(QWidget* AParent = nullptr);
    ~TZELDrawGrid() override;

    const QFont& HeaderFont() const { return FHeaderFont; }
    void SetHeaderFont(const QFont& AValue);
    const QStringList& CaptionList() const { return FCaptionList; }
    void SetCaptionList(const QStringList& AValue);
    // A form's localization: column i takes piece i of the text split at
    // "|", for every column that has a piece.
    void ProcessLocalizedText(const QString& AText) override;
    // The height of row 0; 0 (and writes ignored) while the grid has no rows.
    int FixedRowHeight() const;
    void SetFixedRowHeight(int AValue);

    // The bar that scrolls the grid (not owned): it follows the top row and
    // is resized when the row count changes. The owner links the bar back
    // to the grid (a TDrawGridSuperScrollBar's DrawGridLink).
    TSuperScrollBar* SuperScrollBarLink() const;
    void SetSuperScrollBarLink(TSuperScrollBar* AValue);

    // Reads the number of items; writing sets the grid's row count (items
    // plus header rows), raises OnSetItemCount and resizes the linked bar.
    int ItemCount() const { return int(FItems.size()); }
    void SetItemCount(int AValue);
    int SelCount() const;
    TZELListItem* FirstSelected() const;
    // Makes the row showing AItem the current and selected one (nothing for
    // an item the grid does not hold).
    void SelectItem(const TZELListItem* AItem);

    int OrderCol = 0;         // column of the last sort request
    bool DrawCaption = true;  // header captions are drawn

    // Appends a new item and makes the row count items + 1.
    virtual TZELListItem* Add();
    // Free items; the row count stays until the owner sets ItemCount.
    void Clear();
    void RemoveItem(TZELListItem* AItem);
    // The item at a 0-based index, or none.
    TZELListItem* GetZELListItem(int AIndex) const;
    void SetZELListItem(int, TZELListItem*) {}
    void SelectAll();
    void UpdateSize();

    // Sorts by a column; ASortDirection -1 toggles the column's direction,
    // 1 is descending, anything else ascending. The base records OrderCol.
    virtual void SortByColumn(int ACol, int ASortDirection);
    virtual void AdjustColumns() {}
    // Sets the items' Selected from the grid's selection.
    virtual void UpdateSelectedCells();

    // What the bar asks of the grid.
    int GridRowCount() const override { return RowCount(); }
    int GridFixedRows() const override { return FixedRows(); }
    int GridVisibleRowCount() const override { return VisibleRowCount(); }
    void SetGridTopRow(int ARow) override { SetTopRow(ARow); }
    QWidget* GridWidget() override { return this; }

Q_SIGNALS:
    void OnSetItemCount();
    void OnColWidthsChange();

protected:
    virtual void PaintBorder(QPainter& APainter);
    void Paint(QPainter& APainter, const QRect& AUpdate) override;
    void DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) override;
    void ColWidthsChanged() override;
    void TopLeftChanged() override;
    void SizeChanged() override { AdjustColumns(); }
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;

    // The item shown in a row, or none.
    TZELListItem* RowItem(int ARow) const { return GetZELListItem(ARow - FixedRows()); }
    // The stored direction after a sort request: -1 toggles (non-zero
    // becomes 0, 0 becomes 1), any other value is taken as it is.
    static int NextSortDirection(int AStored, int ASortDirection);
    // Sorts the items by the keys AKeyOf takes from them, ordered by ALess
    // (ascending form); equal keys keep their order. A single row selected
    // before stays selected wherever it moves, then the grid repaints.
    template <typename TKeyOf, typename TLess>
    void SortItems(TKeyOf AKeyOf, TLess ALess, bool ADescending);
    // The text columns: by SubItems[ASubItem] in the list text order.
    void SortBySubItemText(int ASubItem, bool ADescending);

    // The header of the centred grids: a light cell with a separator and a
    // bottom line, the caption centred; AArrow -1 draws no sort arrow, 1
    // the descending one, anything else the ascending one.
    void DrawCentredHeaderCell(QPainter& APainter, int ACol, const QRect& ARect, int AArrow);
    // A data cell of the centred grids: the item's text centred both ways.
    void DrawCentredDataCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState);
    // The fill of a data cell: white without a state or items, else the
    // selection colour when selected.
    void FillDataCell(QPainter& APainter, const QRect& ARect, TGridDrawState AState) const;
    static QString CellText(const TZELListItem& AItem, int ACol);
    // SubItems[AIndex], or an empty text for a row that has fewer.
    static QString SubItemText(const TZELListItem& AItem, int AIndex);
    // Whole wheel notches in an event (positive: turned away from the
    // user); smaller deltas add up across events.
    int TakeWheelNotches(const QWheelEvent* AEvent);
    // Moves the linked bar's position by ARows and lets it scroll the grid
    // (without a bar the grid moves by itself).
    void StepScrollBarPosition(int ARows);
    // Moves the linked bar's thumb by APixels and lets it scroll the grid
    // (without a bar the grid moves a row).
    void StepScrollBarThumb(int APixels);

    // For the grids that sort by their columns: a stored direction per
    // sortable column (1 descending, anything else ascending).
    void SetSortableColumns(int ACount) { FSortDirections.assign(ACount, 0); }
    // Records OrderCol and stores the direction the request leaves for
    // ACol; false, after a repaint, for a column that does not sort.
    bool TakeSortRequest(int ACol, int ASortDirection);
    int SortDirection(int ACol) const;
    bool SortDescending(int ACol) const { return SortDirection(ACol) == 1; }
    // The stored direction of OrderCol; Sort asks for column 0 toggled,
    // which the first time puts the newest rows first.
    int GetCurrentSortDirection() const { return SortDirection(OrderCol); }
    void Sort() { SortByColumn(0, -1); }
    // Centred cells under a header with the sort arrow in OrderCol.
    void DrawSortableCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState);
    // A row per wheel notch through the linked bar, towards the user moving
    // down; the wheel is reported as not handled.
    void WheelByRows(QWheelEvent* AEvent);

    // For the grids that offer them: the first selected item, and removing
    // (and freeing) the selected items.
    TZELListItem* Selected() const { return FirstSelected(); }
    void DeleteSelected();

    std::vector<std::unique_ptr<TZELListItem>> FItems;

private:
    QFont FHeaderFont;
    QStringList FCaptionList;
    QPointer<TSuperScrollBar> FSuperScrollBarLink;
    std::vector<int> FSortDirections;
    TWheelNotchCounter FWheelNotches;
};

template <typename TKeyOf, typename TLess>
void TZELDrawGrid::SortItems(TKeyOf AKeyOf, TLess ALess, bool ADescending) {
    // Each key is taken once; the sort then moves keys and rows together.
    using TKey = std::decay_t<decltype(AKeyOf(std::declval<const TZELListItem&>()))>;
    using TKeyed = std::pair<TKey, std::unique_ptr<TZELListItem>>;
    // One record picked keeps its selection wherever it moves; a range of
    // rows stays the range shown (a range of records would scatter); no
    // selection stays none, so that the first row shown can be chosen
    // once the order is final.
    const int selectedCount = SelCount();
    const TZELListItem* selected = selectedCount == 1 ? FirstSelected() : nullptr;
    std::vector<TKeyed> keyed;
    keyed.reserve(FItems.size());
    for (auto& item : FItems) {
        TKey key = AKeyOf(*item);
        keyed.emplace_back(std::move(key), std::move(item));
    }
    if (ADescending)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const TKeyed& A, const TKeyed& B) { return ALess(B.first, A.first); });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const TKeyed& A, const TKeyed& B) { return ALess(A.first, B.first); });
    for (size_t i = 0; i < keyed.size(); ++i)
        FItems[i] = std::move(keyed[i].second);
    // The selection belongs to the record, not to the place it stood in.
    if (selected)
        SelectItem(selected);
    else if (selectedCount > 1)
        UpdateSelectedCells();
    update();
}

// Column 0 AFirstWidth wide, the others (width - AFirstWidth) div (count -
// 1) each, a positive remainder on the last; a single column takes the
// whole width.
void AdjustColumnsAfterFirst(TDrawGrid& AGrid, int AFirstWidth);

// The centred variant: equal column widths, every cell centred, no icons.
class TZELDrawGrid1 : public TZELDrawGrid {
    Q_OBJECT
public:
    explicit TZELDrawGrid1(QWidget* AParent = nullptr);

    using TZELDrawGrid::DeleteSelected;
    using TZELDrawGrid::Selected;
    // Every column width div column count; the remainder goes to the last.
    void AdjustColumns() override;

protected:
    void DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) override;
    void ColWidthsChanged() override {}
};

}  // namespace zel
