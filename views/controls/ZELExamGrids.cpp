/*
 * Two grids share this file. The exam list has one column whose cells each show an exam icon and
 * the item's caption, elided to fit, and `Add` keeps the items in `FItems`. The session list sorts
 * its rows with key functions that read the saved session from a row's `Data` by `dynamic_cast`.
 * Rows whose `Data` is not a session get a fallback key. Painting, column sizing and wheel
 * scrolling go to shared helpers.
 */
#include "views/controls/ZELExamGrids.h"

#include "platform/Colors.h"
#include "views/controls/PlayerSkin.h"

#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

namespace zel {

namespace {
// Room kept between an exam's name and the list's right edge.
constexpr int ExamListTextMargin = 6;
}  // namespace

// ---- exam list ----

TZELExamListDrawGrid::TZELExamListDrawGrid(QWidget* AParent) : TZELDrawGrid(AParent) {
    SetColCount(1);
    SetFixedRows(0);
    SetRowCount(0);
    SetDefaultRowHeight(32);
}

// The new item is owned by `FItems`; the caller gets a pointer to fill in. The count is set again
// so the grid's rows follow the list.
TZELListItem* TZELExamListDrawGrid::Add() {
    FItems.push_back(std::make_unique<TZELListItem>());
    TZELListItem* item = FItems.back().get();
    SetItemCount(ItemCount());
    return item;
}

void TZELExamListDrawGrid::PaintBorder(QPainter& APainter) {
    APainter.setBrush(Qt::NoBrush);
    APainter.setPen(RGBColor(0xD2D5D8));
    // `width() - 1` and `height() - 1` put the outline on the last pixel row and column, not past
    // them.
    APainter.drawRect(QRect(0, 0, width() - 1, height() - 1));
}

void TZELExamListDrawGrid::DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                    TGridDrawState AState) {
    // Fixed cells and columns other than 0 get nothing from this method.
    if ((AState & gdFixed) || ACol != 0)
        return;
    FillDataCell(APainter, ARect, AState);
    const TZELListItem* item = RowItem(ARow);
    // A row with no item, or with empty `SubItems`, shows only the filled background.
    if (!item || item->SubItems.isEmpty())
        return;
    QFont font = APainter.font();
    font.setBold(false);
    font.setItalic(false);
    if (Win7LargeFonts)
        font.setPointSizeF(font.pointSizeF() + 2);
    APainter.setFont(font);
    const QImage& icon = SkinPicture((AState & gdSelected) ? QStringLiteral("EXAM_ICO_SEL") : QStringLiteral("EXAM_ICO"));
    // With a 16-pixel icon, the text starts at left + 36 and the icon is drawn at left + 10,
    // leaving a 10-pixel gap.
    const int x = ARect.left() + icon.width() + 20;
    APainter.drawImage(x - icon.width() - 10, ARect.top() + (ARect.height() - icon.height()) / 2, icon);
    const QFontMetrics metrics(font);
    APainter.setPen(Qt::black);
    // A name longer than the column ends in an ellipsis clear of the frame
    // instead of running into it.
    const int width = std::max(0, ARect.right() - x + 1 - ExamListTextMargin);
    // With a cell from 0 to 199 and x = 36, the text gets 200 − 36 − 6 = 158 pixels; `std::max`
    // keeps a narrow cell from getting a negative width.
    APainter.drawText(QRect(x, ARect.top() + (ARect.height() - metrics.height()) / 2, width, metrics.height()),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      metrics.elidedText(item->Caption, Qt::ElideRight, width));
}

// ---- saved sessions ----

namespace {

const TExamSessionListData* Session(const TZELListItem& AItem) {
    return dynamic_cast<const TExamSessionListData*>(AItem.Data);
}

qint64 SessionDateKey(const TZELListItem& AItem) {
    const TExamSessionListData* session = Session(AItem);
    return ListDateKey(session ? session->ExamDate() : QDateTime());
}

int SessionPercentKey(const TZELListItem& AItem) {
    const TExamSessionListData* session = Session(AItem);
    // `int` minimum makes rows without a session come before every real percentage when ascending.
    return session ? session->PercentComplete() : std::numeric_limits<int>::min();
}

}  // namespace

TZELExamSessionList::TZELExamSessionList(QWidget* AParent) : TZELDrawGrid1(AParent) {
    SetColCount(SessionColumnCount);
    SetSortableColumns(SessionColumnCount);
    SetRangeSelect(true);
}

void TZELExamSessionList::SortByColumn(int ACol, int ASortDirection) {
    // A refused request leaves the order as it is.
    if (!TakeSortRequest(ACol, ASortDirection))
        return;
    const bool descending = SortDescending(ACol);
    const std::less<> less;
    switch (ACol) {
    case 0:
        SortItems(SessionDateKey, less, descending);
        break;
    case 1:
    case 2:
        // Columns 1 and 2 sort by `SubItems` 0 and 1.
        SortBySubItemText(ACol - 1, descending);
        break;
    // Column 3, and any column past it, sorts by percent complete.
    default:
        SortItems(SessionPercentKey, less, descending);
        break;
    }
}

void TZELExamSessionList::AdjustColumns() { AdjustColumnsAfterFirst(*this, 125); }

void TZELExamSessionList::DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                   TGridDrawState AState) {
    DrawSortableCell(APainter, ACol, ARow, ARect, AState);
}

void TZELExamSessionList::wheelEvent(QWheelEvent* AEvent) { WheelByRows(AEvent); }

}  // namespace zel
