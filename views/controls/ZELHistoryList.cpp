#include "views/controls/ZELHistoryList.h"

#include "views/controls/SkinPictures.h"

#include <QFontMetrics>
#include <QSet>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <vector>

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
    if (ColCount() != HistoryColumnCount)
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
    // What a column needs: its caption beside the sort arrow, and its values.
    const QFontMetrics header(HeaderFont());
    const int arrow = SkinPicture(QStringLiteral("DROPDOWNBTN")).width();
    auto captionRoom = [&](int ACol) {
        const int caption = ACol < CaptionList().size() ? header.horizontalAdvance(CaptionList()[ACol]) : 0;
        // The arrow's left margin, the arrow, the gap after it, the caption
        // and the room before the dividing line.
        return caption > 0 ? 10 + arrow + 5 + caption + 6 : 0;
    };
    std::vector<int> needed(HistoryColumnCount, 0);
    for (int col = 1; col < HistoryColumnCount; ++col)
        needed[col] = std::max(captionRoom(col), ItemCount() > 0 ? widest(col) : 0);
    // Moves up to AWanted pixels into ACol from the columns after the date
    // that have more than they need, the roomiest first.
    auto takeRoom = [&](int ACol, int AWanted) {
        while (AWanted > 0) {
            int donor = -1;
            int spare = 0;
            for (int col = 1; col < HistoryColumnCount; ++col)
                if (col != ACol && ColWidths(col) - needed[col] > spare) {
                    donor = col;
                    spare = ColWidths(col) - needed[col];
                }
            if (donor < 0)
                return;
            const int moved = std::min(spare, AWanted);
            SetColWidths(donor, ColWidths(donor) - moved);
            SetColWidths(ACol, ColWidths(ACol) + moved);
            AWanted -= moved;
        }
    };
    // A caption cut at its column's edge reads as a fault: captions first.
    for (int col = 1; col < HistoryColumnCount; ++col)
        takeRoom(col, captionRoom(col) - ColWidths(col));
    // Exam texts that do not fit take the room the others leave over.
    constexpr int kExam = 2;
    if (ItemCount() > 0)
        takeRoom(kExam, needed[kExam] - ColWidths(kExam));
}

void TZELHistoryList::DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) {
    DrawSortableCell(APainter, ACol, ARow, ARect, AState);
}

void TZELHistoryList::wheelEvent(QWheelEvent* AEvent) { WheelByRows(AEvent); }

}  // namespace zel
