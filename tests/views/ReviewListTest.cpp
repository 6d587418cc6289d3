#include "support/ZelTest.h"

#include "views/controls/ListGridTestSupport.h"
#include "views/ItemReview.h"
#include "views/controls/ReviewListView.h"

#include <QWheelEvent>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace zel;
using namespace zel::test;

namespace {

// A review list with rows as the exam window fills them, and a record of
// the selection events it raises.
struct TReviewFixture {
    TReviewListView List;
    TItemReview Review;
    std::vector<int> SelectedRows;

    explicit TReviewFixture(int ARows) {
        Review.SetReviewListViewLink(&List);
        Review.SetItemCount(ARows);
        for (int i = 0; i < ARows; ++i)
            List.GetZELListItem(i)->SetIndex(i);
        QObject::connect(&List, &TDrawGrid::OnSelectCell,
                         [this](int, int ARow, bool*) { SelectedRows.push_back(ARow); });
        ShowGrid(List, 302, 30 + 17 * 10);
    }
};

QColor Background(TReviewListView& AList, int ARow) {
    return PixelAt(AList, AList.CellRect(0, ARow).topLeft() + QPoint(2, 2));
}

// Pixels of a cell that differ from its background.
int InkIn(TReviewListView& AList, int ACol, int ARow) {
    const QImage image = AList.grab().toImage();
    const QRect cell = AList.CellRect(ACol, ARow);
    const QColor background = image.pixelColor(cell.topLeft() + QPoint(1, 1));
    int ink = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (image.pixelColor(x, y) != background)
                ++ink;
    return ink;
}

}  // namespace

TEST(ReviewListTest, MouseAndKeysRaiseSelectionButQuestionIndexDoesNot) {
    TReviewFixture f(20);
    ClickCell(f.List, 1, 3);
    EXPECT_EQ(f.SelectedRows, (std::vector<int>{3}));
    ClickCell(f.List, 2, 3);  // the row already reported
    EXPECT_EQ(f.SelectedRows, (std::vector<int>{3}));
    QTest::keyClick(&f.List, Qt::Key_Down);
    EXPECT_EQ(f.SelectedRows, (std::vector<int>{3, 4}));

    f.List.SetQuestionIndex(7);
    EXPECT_EQ(f.List.Row(), 7);
    EXPECT_EQ(f.List.QuestionIndex(), 7);
    EXPECT_TRUE(f.List.GetZELListItem(6)->Selected);
    EXPECT_EQ(f.SelectedRows, (std::vector<int>{3, 4}));
    EXPECT_TRUE(f.List.AllowSelectCell);

    // Far down the list the grid scrolls the row into view.
    f.List.SetQuestionIndex(20);
    EXPECT_EQ(f.List.Row(), 20);
    EXPECT_GT(f.List.TopRow(), 1);
    EXPECT_EQ(f.SelectedRows, (std::vector<int>{3, 4}));

    // A handler may refuse the move.
    QObject::connect(&f.List, &TDrawGrid::OnSelectCell, [](int, int, bool* ACanSelect) { *ACanSelect = false; });
    f.List.SetQuestionIndex(2);
    ClickCell(f.List, 0, 5);
    EXPECT_EQ(f.SelectedRows.back(), 5);
    EXPECT_EQ(f.List.Row(), 2);
}

// The owner's move (Next) changes the row in front: the row clicked before
// is a new choice again, and the row in front is not.
TEST(ReviewListTest, ARowLeftByTheOwnersMoveIsReportedWhenClickedAgain) {
    TReviewFixture f(10);
    ClickCell(f.List, 1, 3);
    f.List.SetQuestionIndex(4);
    ClickCell(f.List, 1, 3);
    EXPECT_EQ(f.SelectedRows, (std::vector<int>{3, 3}));
    f.List.SetQuestionIndex(6);
    ClickCell(f.List, 1, 6);
    QTest::keyClick(&f.List, Qt::Key_Up);
    EXPECT_EQ(f.SelectedRows, (std::vector<int>{3, 3, 5}));
}

TEST(ReviewListTest, WheelMovesTheBarThumbAPixel) {
    TReviewFixture f(200);
    TDrawGridSuperScrollBar bar;
    ShowGrid(bar, 10, 200);
    bar.SetDrawGridLink(&f.List);
    f.List.SetSuperScrollBarLink(&bar);
    f.List.SetItemCount(f.List.ItemCount() + 1);  // the owner's count sizes the thumb
    const int thumbTop = bar.ScrollerRect().top();
    auto wheel = [&](int ADelta) {
        QWheelEvent event(QPointF(20, 50), f.List.mapToGlobal(QPointF(20, 50)), QPoint(), QPoint(0, ADelta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&f.List, &event);
    };
    for (int i = 0; i < 10; ++i)
        wheel(-120);
    EXPECT_EQ(bar.ScrollerRect().top(), thumbTop + 10);
    EXPECT_GT(f.List.TopRow(), 1);
    EXPECT_EQ(f.List.TopRow(), bar.Position() + 1);
    for (int i = 0; i < 10; ++i)
        wheel(120);
    EXPECT_EQ(bar.ScrollerRect().top(), thumbTop);
    EXPECT_EQ(f.List.TopRow(), 1);
    EXPECT_TRUE(f.SelectedRows.empty());
}

TEST(ReviewListTest, ResultColumnSwitchesColumnsAndWidths) {
    TReviewListView list;
    list.resize(300, 200);
    auto widths = [&] {
        std::vector<int> result;
        for (int col = 0; col < list.ColCount(); ++col)
            result.push_back(list.ColWidths(col));
        return result;
    };
    EXPECT_EQ(widths(), (std::vector<int>{30, 136, 65}));
    EXPECT_EQ(list.FixedRowHeight(), 30);
    list.SetDefaultColWidths(2, 50);
    list.SetShowResultCol(true);
    EXPECT_EQ(widths(), (std::vector<int>{30, 65, 50, 71}));
    list.SetShowResultCol(false);
    EXPECT_EQ(widths(), (std::vector<int>{30, 136, 50}));
    list.resize(500, 200);
    EXPECT_EQ(widths(), (std::vector<int>{30, 136, 50}));
    EXPECT_EQ(list.DefaultColWidths(4), 0);
    // Narrower than its columns: the answer column gives the room.
    list.SetDefaultColWidths(2, 65);
    list.resize(212, 200);
    list.AdjustColumns();  // hidden: the resize event waits for a show
    EXPECT_EQ(widths(), (std::vector<int>{30, 117, 65}));
    // With the result column the marked column gives first, down to its
    // caption, then the answer column.
    list.ProcessLocalizedText(QStringLiteral("Num|Answer|Marked|Result"));
    EXPECT_EQ(list.CaptionList(), (QStringList{QStringLiteral("Num"), QStringLiteral("Answer"),
                                               QStringLiteral("Marked"), QStringLiteral("Result")}))
        << "the result column's caption is kept while it is hidden";
    const int marked = QFontMetrics(list.HeaderFont()).horizontalAdvance(QStringLiteral("Marked")) + 10;
    ASSERT_LT(marked, 65);
    list.SetShowResultCol(true);
    const int given = std::min(19, 65 - marked);  // 19: 231 wide in 212
    EXPECT_EQ(widths(), (std::vector<int>{30, 65 - (19 - given), 65 - given, 71}));
    list.resize(150, 200);
    list.AdjustColumns();
    EXPECT_EQ(widths(), (std::vector<int>{30, 40, marked, 71})) << "never below 40";
}

TEST(ReviewListTest, RowsShowNumberAnswerMarkAndResult) {
    TReviewFixture f(6);
    f.List.SetShowResultCol(true);
    f.List.SetQuestionIndex(6);  // keep the selection away from the rows below

    // Unselected rows alternate; the selected row has its own fill.
    EXPECT_EQ(Background(f.List, 2), QColor(Qt::white));
    EXPECT_EQ(Background(f.List, 3), QColor(0xF0, 0xF5, 0xF9));
    EXPECT_EQ(Background(f.List, 6), QColor(0xFF, 0xF0, 0xD9));

    // A new row: its number, no answer, no mark, no result.
    EXPECT_GT(InkIn(f.List, 0, 1), 0);
    EXPECT_EQ(InkIn(f.List, 1, 1), 0);
    EXPECT_EQ(InkIn(f.List, 2, 1), 0);
    EXPECT_EQ(InkIn(f.List, 3, 1), 0);

    struct Case {
        const char* Name;
        QString Answer;
        bool Marked;
        bool Correct;
        bool AnswerInk;
    };
    const Case cases[] = {
        {"answered, marked, correct", QStringLiteral("B, D"), true, true, true},
        {"answer text 0 is not drawn", QStringLiteral("0"), true, false, false},
    };
    int row = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TZELListItem* item = f.List.GetZELListItem(row - 1);
        item->SetReviewString(c.Answer);
        item->SetMarked(c.Marked);
        item->SetIsCorrect(c.Correct);
        EXPECT_EQ(InkIn(f.List, 1, row) > 0, c.AnswerInk);
        EXPECT_GT(InkIn(f.List, 2, row), 0);
        EXPECT_GT(InkIn(f.List, 3, row), 0);
        ++row;
    }
    // Correct and incorrect pictures differ, and so do their Russian ones.
    auto resultCell = [&](int ARow) {
        const QImage image = f.List.grab().toImage();
        return image.copy(f.List.CellRect(3, ARow));
    };
    EXPECT_NE(resultCell(2), resultCell(3));
    const QImage english = resultCell(2);
    f.List.RussianLanguage = true;
    EXPECT_NE(resultCell(2), english);

    // Unmarking clears the check; hiding the result column drops the picture.
    f.List.GetZELListItem(1)->SetMarked(false);
    EXPECT_EQ(InkIn(f.List, 2, 2), 0);
    f.List.SetShowResultCol(false);
    EXPECT_EQ(f.List.ColCount(), 3);
}

// Each result badge holds its mark and its whole word, in English and in
// Russian: inside the frame, columns of the plate's fill alone stand between
// the frame and the mark, between the mark and the word, and between the
// word and the frame; the column shows the whole badge.
TEST(ReviewListTest, EachResultBadgeHoldsItsMarkAndItsWholeWord) {
    TReviewFixture f(3);
    f.List.SetShowResultCol(true);
    f.List.SetQuestionIndex(3);
    f.List.GetZELListItem(0)->SetIsCorrect(true);
    f.List.GetZELListItem(1)->SetIsCorrect(false);
    for (const bool russian : {false, true}) {
        f.List.RussianLanguage = russian;
        const QImage image = f.List.grab().toImage();
        for (const int row : {1, 2}) {
            SCOPED_TRACE(testing::Message() << (russian ? "Russian" : "English") << (row == 1 ? " correct" : " incorrect"));
            const QRect cell = f.List.CellRect(3, row);
            const QRgb background = image.pixel(cell.topLeft() + QPoint(1, 1));
            QRect badge;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    if (image.pixel(x, y) != background)
                        badge |= QRect(x, y, 1, 1);
            ASSERT_FALSE(badge.isEmpty());
            EXPECT_GT(badge.left(), cell.left()) << "the column cuts the badge";
            EXPECT_LT(badge.right(), cell.right()) << "the column cuts the badge";
            // The plate's fill is its commonest colour.
            std::map<QRgb, int> colours;
            for (int y = badge.top() + 1; y < badge.bottom(); ++y)
                for (int x = badge.left() + 1; x < badge.right(); ++x)
                    ++colours[image.pixel(x, y)];
            const QRgb fill = std::max_element(colours.begin(), colours.end(), [](const auto& A, const auto& B) {
                                  return A.second < B.second;
                              })->first;
            // Columns with ink between the frame's sides, over the rows the
            // frame runs straight.
            std::vector<bool> ink;
            for (int x = badge.left() + 1; x < badge.right(); ++x) {
                bool any = false;
                for (int y = badge.top() + 4; y <= badge.bottom() - 4; ++y)
                    any = any || image.pixel(x, y) != fill;
                ink.push_back(any);
            }
            ASSERT_GE(ink.size(), 4u);
            EXPECT_FALSE(ink.front()) << "the mark touches the frame";
            EXPECT_FALSE(ink.back()) << "the word runs under the frame";
            // The first run of ink is the mark alone, narrow, and the word
            // follows it after a clear column.
            const auto markStart = std::find(ink.begin(), ink.end(), true);
            const auto markEnd = std::find(markStart, ink.end(), false);
            EXPECT_LE(markEnd - markStart, 10) << "the mark runs into the word";
            EXPECT_NE(std::find(markEnd, ink.end(), true), ink.end()) << "no word after the mark";
        }
    }
}

// An answer wider than its column ends in an ellipsis inside the cell: no
// letter is cut at the edge, none runs into the mark column.
TEST(ReviewListTest, ALongAnswerStaysInsideItsCell) {
    TReviewFixture f(4);
    f.List.SetQuestionIndex(4);
    for (const bool result : {false, true}) {
        SCOPED_TRACE(result ? "with the result column" : "without");
        f.List.SetShowResultCol(result);
        f.List.GetZELListItem(1)->SetReviewString(QStringLiteral("Build List and Reorder, then some more words"));
        const QImage image = f.List.grab().toImage();
        const QRect cell = f.List.CellRect(1, 2);
        const QColor background = image.pixelColor(cell.topLeft() + QPoint(1, 1));
        auto inkIn = [&](const QRect& ARect) {
            int ink = 0;
            for (int y = ARect.top(); y <= ARect.bottom(); ++y)
                for (int x = ARect.left(); x <= ARect.right(); ++x)
                    ink += image.pixelColor(x, y) != background;
            return ink;
        };
        EXPECT_GT(inkIn(cell), 20);
        EXPECT_EQ(inkIn(QRect(cell.right() - 1, cell.top(), 2, cell.height())), 0) << "nothing at the edge";
        EXPECT_EQ(InkIn(f.List, 2, 2), 0) << "nothing in the unmarked mark column";
    }
}

TEST(ItemReviewTest, SameCountKeepsStatesAnyOtherRebuildsFresh) {
    TReviewFixture f(4);
    TReviewItem* first = f.Review.GetReviewItem(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Incomplete);
    EXPECT_FALSE(first->Marked || first->IsCorrect || first->NotNum || first->StaticItem);
    first->Marked = true;
    first->Incomplete = false;
    first->ReviewString = QStringLiteral("A");
    f.List.GetZELListItem(0)->SetReviewString(QStringLiteral("A"));

    f.Review.SetItemCount(4);
    EXPECT_EQ(f.Review.GetReviewItem(0), first);
    EXPECT_TRUE(first->Marked);
    EXPECT_EQ(f.List.GetZELListItem(0)->ReviewString(), QStringLiteral("A"));

    ClickCell(f.List, 0, 3);
    const auto eventsBefore = f.SelectedRows;
    for (int count : {9, 2}) {
        SCOPED_TRACE(count);
        f.Review.SetItemCount(count);
        EXPECT_EQ(f.Review.ItemCount(), count);
        EXPECT_EQ(f.List.ItemCount(), count);
        EXPECT_EQ(f.List.RowCount(), count + 1);
        for (int i = 0; i < count; ++i) {
            const TReviewItem* item = f.Review.GetReviewItem(i);
            EXPECT_TRUE(item->Incomplete);
            EXPECT_FALSE(item->Marked);
            EXPECT_TRUE(item->ReviewString.isEmpty());
            EXPECT_EQ(f.List.GetZELListItem(i)->SubItems, (QStringList{QString(), QString(), QString()}));
        }
        EXPECT_TRUE(f.List.AllowSelectCell);
    }
    EXPECT_EQ(f.SelectedRows, eventsBefore);
    EXPECT_EQ(f.Review.GetReviewItem(2), nullptr);
    EXPECT_EQ(f.Review.GetReviewItem(-1), nullptr);

    // Emptied, the list keeps no rows that could still be clicked.
    f.Review.Clear();
    EXPECT_EQ(f.Review.ItemCount(), 0);
    EXPECT_EQ(f.List.RowCount(), 1);
    ClickCell(f.List, 0, 1);
    EXPECT_EQ(f.SelectedRows, eventsBefore);
}

TEST(ItemReviewTest, WorksWithoutAListAndForgetsAFreedOne) {
    TItemReview review;
    review.SetItemCount(3);
    EXPECT_EQ(review.ItemCount(), 3);
    {
        TReviewListView list;
        review.SetReviewListViewLink(&list);
        review.SetItemCount(5);
        EXPECT_EQ(list.ItemCount(), 5);
    }
    EXPECT_EQ(review.ReviewListViewLink(), nullptr);
    review.SetItemCount(1);
    EXPECT_EQ(review.ItemCount(), 1);
}
