/*
 * Exercises the list grid and its item type through their public calls and through simulated
 * mouse, key and paint events. GridWithRows gives most tests a shown three-column grid of 20-pixel
 * rows, so clicks, keys and painting reach real cells. SelectedIndexes reads the selection back
 * from each item's Selected flag, not from the grid's cell selection, so the tests check that the
 * two agree. In grids with a header, grid row r holds item r - 1. Table-driven cases use
 * SCOPED_TRACE so that a failure names its case.
 */
#include "support/ZelTest.h"

#include "ListGridTestSupport.h"
#include "views/controls/ReviewListView.h"
#include "views/controls/ZELDrawGrid.h"
#include "views/controls/ZELExamGrids.h"
#include "views/controls/ZELHistoryList.h"

#include <QMouseEvent>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace zel;
using namespace zel::test;

namespace {

// Records the sort requests the header makes.
class TSortSpyGrid : public TZELDrawGrid {
public:
    // One (column, direction) pair per SortByColumn call, so a test can count the calls as well as
    // read their arguments.
    std::vector<std::pair<int, int>> SortRequests;
    void SortByColumn(int ACol, int ASortDirection) override {
        // Calling the base keeps the real sorting in place; the spy only observes.
        TZELDrawGrid::SortByColumn(ACol, ASortDirection);
        SortRequests.emplace_back(ACol, ASortDirection);
    }
};

// Items are captioned by their index, 0 to ARows - 1, and the grid is shown at 300x300 so that
// CellRect and the synthetic events work on real geometry.
std::unique_ptr<TSortSpyGrid> GridWithRows(int ARows) {
    auto grid = std::make_unique<TSortSpyGrid>();
    grid->SetColCount(3);
    grid->SetDefaultRowHeight(20);
    for (int i = 0; i < ARows; ++i)
        grid->Add()->Caption = QString::number(i);
    ShowGrid(*grid, 300, 300);
    return grid;
}

// Item indexes, not grid rows, in ascending order, so the header row can never appear here.
std::vector<int> SelectedIndexes(const TZELDrawGrid& AGrid) {
    std::vector<int> result;
    for (int i = 0; i < AGrid.ItemCount(); ++i)
        if (AGrid.GetZELListItem(i)->Selected)
            result.push_back(i);
    return result;
}

}  // namespace

// Each review setter writes one fixed slot of SubItems and pads the earlier slots with empty
// strings. The answer goes at 0, the marked flag at 1 as "1" or "0", and correctness at 2 as "1"
// for correct or "2" for incorrect.
TEST(ZELListItemTest, ReviewSettersGrowTheSubItemsTheyWrite) {
    struct Case {
        const char* Name;
        std::function<void(TZELListItem&)> Set;
        QStringList Expected;
    };
    const Case cases[] = {
        {"answer", [](TZELListItem& A) { A.SetReviewString(QStringLiteral("B, C")); }, {QStringLiteral("B, C")}},
        {"marked", [](TZELListItem& A) { A.SetMarked(true); }, {QString(), QStringLiteral("1")}},
        {"unmarked", [](TZELListItem& A) { A.SetMarked(false); }, {QString(), QStringLiteral("0")}},
        {"correct", [](TZELListItem& A) { A.SetIsCorrect(true); }, {QString(), QString(), QStringLiteral("1")}},
        {"incorrect", [](TZELListItem& A) { A.SetIsCorrect(false); }, {QString(), QString(), QStringLiteral("2")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh item for each case, so each starts with empty SubItems and the padding shows.
        TZELListItem item;
        c.Set(item);
        EXPECT_EQ(item.SubItems, c.Expected);
    }
    // Writing one column leaves the others alone.
    TZELListItem item;
    // A filled list, with a slot past the three review ones, shows that a setter overwrites in
    // place and neither truncates nor reorders.
    item.SubItems = {QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("extra")};
    item.SetMarked(true);
    EXPECT_EQ(item.SubItems,
              (QStringList{QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("extra")}));
    // SetIndex takes a zero-based index but shows it one-based: 41 gives the caption "42".
    item.SetIndex(41);
    EXPECT_EQ(item.Caption, QStringLiteral("42"));
}

// Only ASCII letters fold, and they fold to upper case, so "_x" sorts after "zz": '_' lies above
// 'Z', though below 'z'. Digits compare as characters, so "net 10" sorts before "Net 2". A prefix
// sorts first, and the accented pair stays unequal because folding does not reach it.
TEST(ZELListItemTest, ListTextOrderFoldsOnlyAsciiLetters) {
    struct Case {
        const char* A;
        const char* B;
        int Sign;
    };
    const Case cases[] = {
        {"abc", "ABC", 0},  {"a", "B", -1},  {"Zeta", "alpha", 1}, {"net 10", "Net 2", -1},
        {"_x", "zz", 1},    {"ab", "abc", -1}, {"", "", 0},         {"é", "É", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.A) + " vs " + c.B);
        const int result = CompareListText(QString::fromUtf8(c.A), QString::fromUtf8(c.B));
        // Only the sign is compared, since the result's magnitude is not fixed.
        EXPECT_EQ((result > 0) - (result < 0), c.Sign);
    }
}

// The base grid keeps one header row above its items and raises OnSetItemCount once per Add.
TEST(ZELDrawGridTest, RowsAreItemsPlusHeader) {
    TZELDrawGrid grid;
    QSignalSpy setCount(&grid, &TZELDrawGrid::OnSetItemCount);
    for (int i = 0; i < 3; ++i)
        grid.Add();
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.ItemCount(), 3);
    EXPECT_EQ(setCount.count(), 3);

    // Clear and RemoveItem leave the rows to the owner.
    grid.RemoveItem(grid.GetZELListItem(1));
    EXPECT_EQ(grid.ItemCount(), 2);
    grid.Clear();
    EXPECT_EQ(grid.ItemCount(), 0);
    // Clear empties the item list but leaves the row count at 4, and index 0 then yields nullptr.
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.GetZELListItem(0), nullptr);

    // The exam list has no header: rows are the items.
    TZELExamListDrawGrid examList;
    examList.Add();
    examList.Add();
    EXPECT_EQ(examList.RowCount(), 2);
    EXPECT_EQ(examList.ItemCount(), 2);
}

// A click on header cell (2, 0) requests a sort of column 2 with direction -1 and leaves OrderCol
// at 2. The later clicks on body cells, including column 0 of row 1, add no request.
TEST(ZELDrawGridTest, HeaderClickTogglesSortOfThatColumnOnly) {
    auto grid = GridWithRows(5);
    ClickCell(*grid, 2, 0);
    ASSERT_EQ(grid->SortRequests.size(), 1u);
    EXPECT_EQ(grid->SortRequests[0], std::make_pair(2, -1));
    EXPECT_EQ(grid->OrderCol, 2);
    ClickCell(*grid, 1, 3);
    ClickCell(*grid, 0, 1);
    EXPECT_EQ(grid->SortRequests.size(), 1u);
}

TEST(ZELDrawGridTest, MouseAndKeysMirrorTheSelectionIntoTheItems) {
    auto grid = GridWithRows(8);
    // Multi-row selection paths are off until this call; the next test checks them without it.
    grid->SetRangeSelect(true);

    // Press on row 2, drag to row 4.
    const QPoint from = grid->CellRect(0, 2).center();
    const QPoint to = grid->CellRect(0, 4).center();
    QTest::mousePress(grid.get(), Qt::LeftButton, {}, from);
    // The move names no button but holds the left one, so the grid takes it as a drag continuing
    // the press.
    QMouseEvent drag(QEvent::MouseMove, to, grid->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid.get(), &drag);
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, to);
    // Grid rows 2 to 4 are items 1 to 3, one less for the header, and FirstSelected is the lowest
    // of them.
    EXPECT_EQ(SelectedIndexes(*grid), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(grid->SelCount(), 3);
    EXPECT_EQ(grid->FirstSelected(), grid->GetZELListItem(1));

    // A plain click selects one row; Shift+Down widens; Down alone moves.
    ClickCell(*grid, 1, 6);
    EXPECT_EQ(SelectedIndexes(*grid), (std::vector<int>{5}));
    QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedIndexes(*grid), (std::vector<int>{5, 6, 7}));
    // An unshifted key collapses the selection to one row: Up from item 7 lands on item 6.
    QTest::keyClick(grid.get(), Qt::Key_Up);
    EXPECT_EQ(SelectedIndexes(*grid), (std::vector<int>{6}));
    // Home and End go to the first and last items, never to the header row.
    QTest::keyClick(grid.get(), Qt::Key_Home);
    EXPECT_EQ(SelectedIndexes(*grid), (std::vector<int>{0}));
    QTest::keyClick(grid.get(), Qt::Key_End);
    EXPECT_EQ(SelectedIndexes(*grid), (std::vector<int>{7}));

    // Shift+click range; the header row is never an item.
    ClickCell(*grid, 0, 2);
    // Shift+click extends from the row of the plain click: rows 2 and 3, so items 1 and 2.
    ClickCell(*grid, 0, 3, Qt::ShiftModifier);
    EXPECT_EQ(SelectedIndexes(*grid), (std::vector<int>{1, 2}));
    grid->SelectAll();
    EXPECT_EQ(grid->SelCount(), 8);
    // The cell selection made by SelectAll starts at row 1, below the header.
    EXPECT_EQ(grid->Selection().Top, 1);
    // Copying the cell selection back into the items again marks all eight.
    grid->UpdateSelectedCells();
    EXPECT_EQ(grid->SelCount(), 8);
}

// Without SetRangeSelect, Shift+click and Shift+Down only move the single selection: from row 1 to
// row 3, then down to row 4, leaving only item 3.
TEST(ZELDrawGridTest, WithoutRangeSelectOneRowIsSelected) {
    auto grid = GridWithRows(5);
    ClickCell(*grid, 0, 1);
    ClickCell(*grid, 0, 3, Qt::ShiftModifier);
    QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedIndexes(*grid), (std::vector<int>{3}));
}

// Clear keeps the rows, so the row that was selected stays on screen but paints white once it has
// no item behind it.
TEST(ZELDrawGridTest, ClearedRowsPaintWhiteUntilTheOwnerResetsTheCount) {
    auto grid = GridWithRows(4);
    ClickCell(*grid, 0, 2);
    const QPoint inSelectedRow = grid->CellRect(0, 2).topLeft() + QPoint(3, 3);
    // The colour a selected row shows, sampled just inside its cell.
    EXPECT_EQ(PixelAt(*grid, inSelectedRow), QColor(0xFF, 0xF0, 0xD9));
    grid->Clear();
    EXPECT_EQ(PixelAt(*grid, inSelectedRow), QColor(Qt::white));
}

TEST(ZELDrawGridTest, ColumnWidthsOfEachGrid) {
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<TZELDrawGrid>()> Make;
        int Columns;
        int Width;
        std::vector<int> Expected;
    };
    // Worked widths. The centred grid gives 779 / 4 = 194 to each column, and the last takes the
    // remaining 197. History and sessions give column 0 a width of 125 and split the rest: (779 -
    // 125) / 5 = 130 with 134 last, and (625 - 125) / 3 = 166 with 168 last. When the width is
    // below 125, the other columns clamp to 0.
    const Case cases[] = {
        {"centred grid", [] { return std::make_unique<TZELDrawGrid1>(); }, 4, 779, {194, 194, 194, 197}},
        {"history", [] { return std::make_unique<TZELHistoryList>(); }, 6, 779, {125, 130, 130, 130, 130, 134}},
        {"sessions", [] { return std::make_unique<TZELExamSessionList>(); }, 4, 625, {125, 166, 166, 168}},
        // A single column never divides by the other columns' count.
        {"history, one column", [] { return std::make_unique<TZELHistoryList>(); }, 1, 300, {300}},
        {"sessions, one column", [] { return std::make_unique<TZELExamSessionList>(); }, 1, 300, {300}},
        // Narrower than the first column: nothing goes negative.
        {"history, narrow", [] { return std::make_unique<TZELHistoryList>(); }, 3, 100, {125, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto grid = c.Make();
        grid->SetColCount(c.Columns);
        grid->resize(c.Width, 200);
        // Every case's widths add up to the resized width, except the narrow one, where column 0
        // stays at 125.
        grid->AdjustColumns();
        std::vector<int> widths;
        for (int col = 0; col < grid->ColCount(); ++col)
            widths.push_back(grid->ColWidths(col));
        EXPECT_EQ(widths, c.Expected);
    }
}

// Setting column 0 of the base grid hands column 1 the rest, 400 - 150 = 250, and raises
// OnColWidthsChange. With one column, a request of 10 still leaves it at the full 400.
TEST(ZELDrawGridTest, BaseGridGivesTheSecondColumnTheRest) {
    TZELDrawGrid grid;
    grid.SetColCount(2);
    grid.resize(400, 100);
    QSignalSpy changed(&grid, &TZELDrawGrid::OnColWidthsChange);
    grid.SetColWidths(0, 150);
    EXPECT_EQ(grid.ColWidths(1), 250);
    EXPECT_GE(changed.count(), 1);
    grid.SetColCount(1);
    grid.SetColWidths(0, 10);
    EXPECT_EQ(grid.ColWidths(0), 400);
}

TEST(ZELDrawGridTest, LocalizedTextGivesTheColumnCaptions) {
    TZELHistoryList list;
    list.setObjectName(QStringLiteral("HistoryListView"));
    list.SetCaptionList({QStringLiteral("old date")});
    // The text splits on '|' into captions, and pieces past the six columns are dropped.
    list.ProcessLocalizedText(QStringLiteral("Date|Name|Exam|Score|Passing|Grade|extra piece"));
    EXPECT_EQ(list.CaptionList(), (QStringList{QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Exam"),
                                               QStringLiteral("Score"), QStringLiteral("Passing"),
                                               QStringLiteral("Grade")}));
    // A shorter string replaces only the leading captions and keeps the rest, so "Exam" survives
    // at index 2.
    list.ProcessLocalizedText(QStringLiteral("Datum|Name"));
    EXPECT_EQ(list.CaptionList().value(0), QStringLiteral("Datum"));
    EXPECT_EQ(list.CaptionList().value(2), QStringLiteral("Exam"));
}

// A row whose item has no SubItems paints its background only, while a row with a path draws ink.
TEST(ZELDrawGridTest, ExamListRowWithoutSubItemsDrawsOnlyItsBackground) {
    TZELExamListDrawGrid list;
    EXPECT_EQ(list.FixedRowHeight(), 0);  // no rows yet
    TZELListItem* bare = list.Add();
    bare->Caption = QStringLiteral("Networking");
    TZELListItem* full = list.Add();
    full->Caption = QStringLiteral("Networking");
    full->SubItems = {QStringLiteral("/exams/net.zel")};
    ShowGrid(list, 300, 100);
    list.UpdateSize();
    EXPECT_EQ(list.ColWidths(0), 300);
    QTest::keyClick(&list, Qt::Key_End);  // the selection away from the bare row
    const QImage image = list.grab().toImage();
    // Counts pixels inside the cell, one pixel in from each edge, that differ from its top-left
    // pixel, which stands for the background.
    auto inkIn = [&](int ARow) {
        const QRect cell = list.CellRect(0, ARow).adjusted(1, 1, -1, -1);
        int ink = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, y) != image.pixelColor(cell.topLeft()))
                    ++ink;
        return ink;
    };
    EXPECT_EQ(inkIn(0), 0);
    EXPECT_GT(inkIn(1), 0);
    // The selected second row shows the selected-row colour checked in the base grid test.
    EXPECT_EQ(image.pixelColor(list.CellRect(0, 1).topLeft() + QPoint(3, 3)), QColor(0xFF, 0xF0, 0xD9));
}

// A name wider than the list ends in an ellipsis that keeps clear of the
// list's right edge, as at the player's smallest window.
TEST(ZELDrawGridTest, ALongExamNameEndsInAnEllipsisClearOfTheEdge) {
    TZELExamListDrawGrid list;
    TZELListItem* item = list.Add();
    item->Caption = QStringLiteral("ZEL-102 Case Study Sample With A Long Name");
    item->SubItems = {QStringLiteral("/exams/case.zel")};
    TZELListItem* other = list.Add();
    other->Caption = QStringLiteral("ZEL-101");
    other->SubItems = {QStringLiteral("/exams/one.zel")};
    ShowGrid(list, 200, 100);
    list.UpdateSize();
    QTest::keyClick(&list, Qt::Key_End);  // the long name's row unselected
    const QImage image = list.grab().toImage();
    // The one-pixel inset keeps the cell's edge pixels out of the scan.
    const QRect cell = list.CellRect(0, 0).adjusted(1, 1, -1, -1);
    const QColor paper = image.pixelColor(cell.topLeft());
    int lastInk = -1;
    // Scanning column by column leaves lastInk at the rightmost x with any non-paper pixel.
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if (image.pixelColor(x, y) != paper)
                lastInk = x;
    ASSERT_GT(lastInk, cell.left() + cell.width() / 2);  // the name fills the column
    EXPECT_LE(lastInk, list.CellRect(0, 0).right() - 4);  // and stops short of the edge
}
