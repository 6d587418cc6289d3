#include "views/controls/ZELHistoryList.h"

#include "views/controls/SkinPictures.h"

#include <QFontMetrics>
#include <QSet>
#include <QWheelEvent>

#include <algorithm>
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

void TZELHistoryList::AdjustColumns() {
    AdjustColumnsAfterFirst(*this, 125);
    if (ColCount() != HistoryColumnCount || ItemCount() == 0)
        return;
    // The widest of the column's texts (each distinct text measured once),
    // with the room a cell keeps around its text.
    const QFontMetrics metrics(font());
    auto widest = [&](int ACol) {
        QSet<QString> texts;
        for (int i = 0; i < ItemCount(); ++i)
            texts.insert(CellText(*GetZELListItem(i), ACol));
        int width = 0;
        for (const QString& text : texts)
            width = std::max(width, metrics.horizontalAdvance(text));
        return width + 8;
    };
    constexpr int kExam = 2;
    int missing = widest(kExam) - ColWidths(kExam);
    if (missing <= 0)
        return;
    // Exam texts that do not fit take the room the scores and the grade
    // leave over, down to what their captions (beside the sort arrow) and
    // values need.
    const QFontMetrics header(HeaderFont());
    const int arrow = SkinPicture(QStringLiteral("DROPDOWNBTN")).width();
    for (int col = 3; col < HistoryColumnCount && missing > 0; ++col) {
        const int caption = col < CaptionList().size() ? header.horizontalAdvance(CaptionList()[col]) : 0;
        const int needed = std::max(caption + 2 * (arrow + 5) + 2, widest(col));
        const int spare = std::clamp(ColWidths(col) - needed, 0, missing);
        SetColWidths(col, ColWidths(col) - spare);
        SetColWidths(kExam, ColWidths(kExam) + spare);
        missing -= spare;
    }
}

void TZELHistoryList::DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) {
    DrawSortableCell(APainter, ACol, ARow, ARect, AState);
}

void TZELHistoryList::wheelEvent(QWheelEvent* AEvent) { WheelByRows(AEvent); }

}  // namespace zel
