/*
 * Checks how the history and session lists order their rows by column and how a header click
 * toggles the direction, how a delete after a sort follows the rows shown selected, and that a
 * long history list paints only the rows in view while a linked scroll bar, the wheel and keys
 * move it. Each row carries its id as a hidden text, so Order reads the row order as a string such
 * as "DBAC". The history tests build a fresh shown list through History, so no sort state passes
 * from one case to the next.
 */
#include "support/ZelTest.h"

#include "ListGridTestSupport.h"
#include "views/controls/ZELExamGrids.h"
#include "views/controls/ZELHistoryList.h"

#include <QSignalSpy>
#include <QWheelEvent>

#include <memory>
#include <set>

using namespace zel;
using namespace zel::test;

namespace {

// Four records whose captions, names and scores sort differently as text
// than as values, with a tie in every column.
struct THistoryRow {
    QString Id;
    QDateTime Date;
    QString Candidate;
    QString Exam;
    // Score and Passing are also stored as text, where "10" sorts before "9"; the expected orders
    // only hold when sorted as numbers.
    int Score;
    int Passing;
    bool Pass;
};

// Builds a date at a whole hour, minutes and seconds zero.
QDateTime At(int AYear, int AMonth, int ADay, int AHour) { return QDateTime(QDate(AYear, AMonth, ADay), QTime(AHour, 0)); }

// A and C share the date, the exam and, ignoring case, the name, giving ties in those columns.
const THistoryRow kHistoryRows[] = {
    {QStringLiteral("A"), At(2024, 1, 5, 10), QStringLiteral("bob"), QStringLiteral("Net 2"), 9, 10, false},
    {QStringLiteral("B"), At(2023, 12, 20, 9), QStringLiteral("alice"), QStringLiteral("Zeta"), 10, 10, true},
    {QStringLiteral("C"), At(2024, 1, 5, 10), QStringLiteral("Bob"), QStringLiteral("Net 2"), 100, 5, true},
    {QStringLiteral("D"), At(2023, 11, 30, 8), QStringLiteral("_x"), QStringLiteral("net 10"), 9, 70, false},
};

void FillHistory(TZELHistoryList& AList) {
    for (const THistoryRow& row : kHistoryRows) {
        TZELListItem* item = AList.Add();
        // The caption text is day first and so not chronological as text; ExamDate carries the
        // value.
        item->Caption = row.Date.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        item->ExamDate = row.Date;
        item->ExamTime = row.Date;
        item->CandidateScore = row.Score;
        item->PassingScore = row.Passing;
        item->Pass = row.Pass;
        item->ImageIndex = row.Pass ? 1 : 0;
        item->SubItems = {row.Candidate, row.Exam, QString::number(row.Score), QString::number(row.Passing),
                          row.Pass ? QStringLiteral("Pass") : QStringLiteral("Fail")};
        // SubItems index 5, after the five visible texts, which Order reads.
        item->SubItems.append(row.Id);  // a hidden seventh text names the row
    }
}

// Joins each row's text at AIdColumn; value() gives an empty string where a row has none, so such
// rows add nothing.
QString Order(const TZELDrawGrid& AGrid, int AIdColumn) {
    QString order;
    for (int i = 0; i < AGrid.ItemCount(); ++i)
        order += AGrid.GetZELListItem(i)->SubItems.value(AIdColumn);
    return order;
}

std::unique_ptr<TZELHistoryList> History() {
    auto list = std::make_unique<TZELHistoryList>();
    list->SetCaptionList({QStringLiteral("Date"), QStringLiteral("Name"), QStringLiteral("Exam"),
                          QStringLiteral("Score"), QStringLiteral("Passing"), QStringLiteral("Grade")});
    FillHistory(*list);
    // Shown so header cells can be clicked and painted.
    ShowGrid(*list, 779, 300);
    return list;
}

// A saved session as the session list sorts it.
class TSession : public TExamSessionListData {
public:
    // Holds the date and percent the session list reads through the two overrides.
    TSession(QDateTime ADate, int APercent) : FDate(std::move(ADate)), FPercent(APercent) {}
    QDateTime ExamDate() const override { return FDate; }
    int PercentComplete() const override { return FPercent; }

private:
    QDateTime FDate;
    int FPercent;
};

}  // namespace

TEST(HistoryListTest, EverySortableColumnAscendingThenDescendingOnAClick) {
    // Ascending is asked for; the header click that follows toggles the
    // stored direction to descending. Ties keep the order they had.
    struct Case {
        int Column;
        const char* Ascending;
        const char* Descending;
    };
    const Case cases[] = {
        {0, "DBAC", "ACBD"},  // dates as values: "30.11.2023" is the oldest
        {1, "BACD", "DACB"},  // "alice" < "bob" = "Bob" < "_x"
        {2, "DACB", "BACD"},  // "net 10" < "Net 2" < "Zeta"
        {3, "ADBC", "CBAD"},  // 9 = 9 < 10 < 100
        {4, "CABD", "DABC"},  // 5 < 10 = 10 < 70
        {5, "ADBC", "BCAD"},  // failed before passed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Column);
        auto list = History();
        // Direction 0 is ascending.
        list->SortByColumn(c.Column, 0);
        EXPECT_EQ(Order(*list, 5), QString::fromLatin1(c.Ascending));
        EXPECT_EQ(list->GetCurrentSortDirection(), 0);
        // Row 0 is the header; clicking it sorts the same column again in the toggled direction.
        ClickCell(*list, c.Column, 0);
        EXPECT_EQ(Order(*list, 5), QString::fromLatin1(c.Descending));
        EXPECT_EQ(list->OrderCol, c.Column);
        EXPECT_EQ(list->GetCurrentSortDirection(), 1);
        ClickCell(*list, c.Column, 0);
        // The third click is checked only for keeping four rows and toggling the direction back to
        // 0.
        EXPECT_EQ(Order(*list, 5).size(), 4);
        EXPECT_EQ(list->GetCurrentSortDirection(), 0);
    }
}

TEST(HistoryListTest, FirstSortPutsTheNewestFirstAndColumnsKeepTheirOwnDirection) {
    auto list = History();
    // With no arguments the date column sorts descending: A and C (tied, A stays first), then B,
    // then D.
    list->Sort();
    EXPECT_EQ(Order(*list, 5), QStringLiteral("ACBD"));
    EXPECT_EQ(list->GetCurrentSortDirection(), 1);

    // Column 3 descending puts the score 100 first, ascending a 9.
    list->SortByColumn(3, 1);
    EXPECT_EQ(list->GetZELListItem(0)->CandidateScore, 100);
    list->SortByColumn(3, 0);
    EXPECT_EQ(list->GetZELListItem(0)->CandidateScore, 9);

    // Back on the date column its own stored direction toggles.
    ClickCell(*list, 0, 0);
    EXPECT_EQ(list->GetCurrentSortDirection(), 0);
    EXPECT_EQ(list->GetZELListItem(0)->SubItems.value(5), QStringLiteral("D"));

    // A column beyond the six records the request and sorts nothing.
    const QString before = Order(*list, 5);
    // 7 and -1 are outside the sortable range; order and direction stay as they were.
    list->SortByColumn(7, -1);
    list->SortByColumn(-1, -1);
    EXPECT_EQ(Order(*list, 5), before);
    EXPECT_EQ(list->GetCurrentSortDirection(), 0);
}

TEST(HistoryListTest, TheSortArrowFollowsTheDirection) {
    auto list = History();
    // A fixed font keeps the header drawing the same from run to run.
    list->SetHeaderFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    const QRect header = list->CellRect(0, 0);
    // The arrow sits at (10, 15) of the header cell, 10 x 5: the descending
    // one is widest at its top row, the ascending one at its bottom row.
    auto inkAt = [&](int AY) {
        const QImage image = list->grab().toImage();
        int ink = 0;
        for (int x = 10; x < 20; ++x)
            if (image.pixelColor(header.left() + x, header.top() + AY) != QColor(0xFF, 0xFE, 0xFD))
                ++ink;
        return ink;
    };
    list->Sort();
    // After Sort the direction is descending, so row 15 is wider than row 19; the click reverses
    // this.
    EXPECT_GT(inkAt(15), inkAt(19));
    ClickCell(*list, 0, 0);
    EXPECT_LT(inkAt(15), inkAt(19));
}

TEST(HistoryListTest, DeletingAfterASortRemovesOnlyTheRowsShownSelected) {
    auto list = History();
    // Rows 1 and 2 are the first data rows, A and B in the order they were added; the shift-click
    // extends the selection to both.
    ClickCell(*list, 0, 1);
    ClickCell(*list, 0, 2, Qt::ShiftModifier);
    ASSERT_EQ(list->SelCount(), 2);  // A and B
    list->SortByColumn(3, 1);        // C B A D: rows 1 and 2 now show C and B
    list->DeleteSelected();
    // The delete takes the rows now shown at 1 and 2, C and B, leaving A and D.
    EXPECT_EQ(Order(*list, 5), QStringLiteral("AD"));
    EXPECT_EQ(list->Selected(), nullptr);
}

TEST(HistoryListTest, TenThousandRowsPaintOnlyWhatIsVisible) {
    class TCountingHistory : public TZELHistoryList {
    public:
        // Each row index DrawCell was called for, header row 0 included.
        std::set<int> PaintedRows;
        int PaintedCells = 0;

    protected:
        void DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) override {
            PaintedRows.insert(ARow);
            ++PaintedCells;
            TZELHistoryList::DrawCell(APainter, ACol, ARow, ARect, AState);
        }
    };
    // Linked as the history window links them, before the rows come.
    TCountingHistory list;
    TDrawGridSuperScrollBar bar;
    ShowGrid(bar, 10, 340);
    bar.SetDrawGridLink(&list);
    list.SetSuperScrollBarLink(&bar);
    // Data rows are 20 high under a 30-pixel header, so a height of 340 holds 15 whole rows and a
    // part of the next.
    list.SetDefaultRowHeight(20);
    list.SetFixedRowHeight(30);
    for (int i = 0; i < 10000; ++i) {
        TZELListItem* item = list.Add();
        item->Caption = QString::number(i);
        item->SubItems = {QStringLiteral("name"), QStringLiteral("exam"), QStringLiteral("1"), QStringLiteral("2"),
                          QStringLiteral("Pass")};
    }
    ShowGrid(list, 779, 30 + 20 * 15 + 10);  // 15 whole rows and a part
    EXPECT_EQ(list.VisibleRowCount(), 15);
    // The bar's range ends at 10000 - 15 = 9985.
    EXPECT_EQ(bar.Max(), 10000 - 15);

    // The counters are cleared after the scroll and before the grab, so only the paint that
    // follows is counted.
    auto paintedAfter = [&](const std::function<void()>& AScroll) {
        AScroll();
        list.PaintedRows.clear();
        list.PaintedCells = 0;
        (void)list.grab();
        return list.PaintedRows;
    };
    auto expectWindow = [&](const std::set<int>& ARows, int ATop) {
        // The header row 0 is always painted, plus rows ATop to ATop + 15 with the partial one,
        // capped at the last row 10000.
        std::set<int> expected{0};
        for (int row = ATop; row <= std::min(ATop + 15, 10000); ++row)
            expected.insert(row);
        EXPECT_EQ(ARows, expected);
        // Six columns are painted for every row.
        EXPECT_EQ(list.PaintedCells, 6 * int(expected.size()));
    };
    expectWindow(paintedAfter([] {}), 1);
    expectWindow(paintedAfter([&] {
                     // The top row is the bar position + 1, so 4999 shows row 5000 first.
                     bar.SetPosition(4999);
                     bar.PerformScroll();
                 }),
                 5000);

    // A wheel notch towards the user moves the bar a row on, and the grid
    // with it; small steps add up to a notch.
    auto wheel = [&](int ADelta) {
        QWheelEvent event(QPointF(50, 100), list.mapToGlobal(QPointF(50, 100)), QPoint(), QPoint(0, ADelta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&list, &event);
    };
    // -120 is one notch down: position 5000, top row 5001.
    expectWindow(paintedAfter([&] { wheel(-120); }), 5001);
    EXPECT_EQ(bar.Position(), 5000);
    // 60 + 60 + 120 = 240 is two notches up: 5000 becomes 4998, top row 4999.
    expectWindow(paintedAfter([&] { wheel(60); wheel(60); wheel(120); }), 4999);
    EXPECT_EQ(bar.Position(), 4998);

    // Keys move the rows; the bar follows the top row.
    expectWindow(paintedAfter([&] { QTest::keyClick(&list, Qt::Key_End); }), 10000 - 15 + 1);
    EXPECT_EQ(list.TopRow(), list.MaxTopRow());
    EXPECT_EQ(bar.Position(), bar.Max());
}

TEST(SessionListTest, EverySortableColumnAscendingThenDescendingOnAClick) {
    struct TRow {
        const char* Id;
        QDateTime Date;
        const char* Candidate;
        const char* Exam;
        int Percent;
        bool WithSession;
    };
    const TRow rows[] = {
        {"A", At(2024, 1, 5, 10), "bob", "Net 2", 9, true},
        {"B", At(2023, 12, 20, 9), "alice", "Zeta", 100, true},
        {"C", At(2024, 1, 5, 10), "Bob", "Net 2", 9, true},
        {"D", QDateTime(), "_x", "net 10", 0, false},  // no session behind it
    };
    struct Case {
        int Column;
        const char* Ascending;
        const char* Descending;
    };
    const Case cases[] = {
        {0, "DBAC", "ACBD"},
        {1, "BACD", "DACB"},
        {2, "DACB", "BACD"},
        {3, "DACB", "BACD"},  // 9 = 9 < 100, the row without a session first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Column);
        // Declared before the list, so the sessions are destroyed after it and the items' Data
        // pointers stay valid while the list lives.
        std::vector<std::unique_ptr<TSession>> sessions;
        TZELExamSessionList list;
        for (const TRow& row : rows) {
            TZELListItem* item = list.Add();
            item->Caption = row.Date.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
            item->SubItems = {QString::fromLatin1(row.Candidate), QString::fromLatin1(row.Exam),
                              QString::number(row.Percent) + QLatin1Char('%'), QString::fromLatin1(row.Id)};
            if (row.WithSession) {
                sessions.push_back(std::make_unique<TSession>(row.Date, row.Percent));
                item->Data = sessions.back().get();
            }
        }
        ShowGrid(list, 625, 200);
        list.SortByColumn(c.Column, 0);
        EXPECT_EQ(Order(list, 3), QString::fromLatin1(c.Ascending));
        ClickCell(list, c.Column, 0);
        EXPECT_EQ(Order(list, 3), QString::fromLatin1(c.Descending));
        EXPECT_EQ(list.GetCurrentSortDirection(), 1);
    }
}

TEST(SessionListTest, FirstSortNewestFirstAndMostCompleteOnRequest) {
    TSession older(At(2023, 1, 1, 1), 80);
    TSession newer(At(2024, 1, 1, 1), 20);
    TZELExamSessionList list;
    for (TSession* session : {&older, &newer}) {
        TZELListItem* item = list.Add();
        item->Data = session;
        // Three empty texts, so only the sessions behind the items decide the order.
        item->SubItems = {QString(), QString(), QString()};
    }
    // Sort puts the newer session first and leaves the direction at 1.
    list.Sort();
    EXPECT_EQ(list.GetZELListItem(0)->Data, &newer);
    EXPECT_EQ(list.GetCurrentSortDirection(), 1);
    // Column 3 descending puts 80 % ahead of 20 %.
    list.SortByColumn(3, 1);
    EXPECT_EQ(list.GetZELListItem(0)->Data, &older);
    // Column 9 is out of range: OrderCol still records 9, and the direction reads 0.
    list.SortByColumn(9, 1);
    EXPECT_EQ(list.OrderCol, 9);
    EXPECT_EQ(list.GetCurrentSortDirection(), 0);
}
