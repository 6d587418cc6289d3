#pragma once

// The exam window's review list: one row per question with its number, the
// candidate's answer as a short text, a mark check and, once answers are
// shown, a correct or incorrect picture. Selecting a row (mouse or keys)
// raises OnSelectCell so the window can go to that question; the window
// moving the row itself (QuestionIndex) raises nothing.

#include "views/controls/ZELDrawGrid.h"

#include <array>

namespace zel {

class TReviewListView : public TZELDrawGrid {
    Q_OBJECT
public:
    explicit TReviewListView(QWidget* AParent = nullptr);

    // The grid's Add, with the three review sub-items (answer, mark,
    // result) present and empty.
    TZELListItem* Add() override;
    // ACount rows like Add's, the row count set once: a refill of thousands
    // of questions lays the list out once, not once per row.
    void AddRows(int ACount);
    // All four column captions, whatever the columns shown now: the result
    // column comes and goes.
    void ProcessLocalizedText(const QString& AText) override;

    // The row the owner put in front (question index + 1: rows count from 1
    // under the header). Setting it moves the current row without an event.
    int QuestionIndex() const { return FQuestionIndex; }
    void SetQuestionIndex(int AValue);
    // Four columns with the result column, three without.
    bool ShowResultCol() const { return FShowResultCol; }
    void SetShowResultCol(bool AValue);
    // Widths of columns 0 to 3 (30, 136, 65, 71); out of range reads 0.
    int DefaultColWidths(int AIndex) const;
    void SetDefaultColWidths(int AIndex, int AValue);

    // False keeps row changes from raising OnSelectCell.
    bool AllowSelectCell = true;
    // The result pictures in Russian.
    bool RussianLanguage = false;

    // Header 30 high; the number column as wide as its default, its caption
    // and the largest row number need; the result column as its default and
    // the widest result picture need; the other widths from
    // DefaultColWidths with the answer column
    // at 65 (four columns) or 136 (three). An answer text wider than its
    // column takes the marked column's room (down to its caption's width)
    // and then what the list has beyond its columns; columns that would
    // reach past the list's width give back: the answer column's unused
    // room (three columns only), the marked column (down to its caption's
    // width), then the answer column (down to 40).
    // Rerun it when the answers change.
    void AdjustColumns() override;
    // The list's width at which no answer and no caption is cut.
    int WidthNeeded() const;

    // The exam window's wheel over the list (negative: towards the user)
    // scrolls the rows under the highlight, which stays on its question:
    // the thumb moves by the visible row count less 10 pixels, and the rows
    // by at least one. The list's own wheel handler moves it a pixel.
    void ScrollByWheel(int AWheelDelta);

protected:
    // Raises OnSelectCell only for a row other than the one in front, and
    // only while AllowSelectCell is on.
    bool SelectCell(int ACol, int ARow) override;
    void PaintBorder(QPainter& APainter) override;
    void DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) override;
    void ColWidthsChanged() override {}
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    int MarkedColumnLeast() const;
    int NumberColumnNeed() const;
    int ResultColumnNeed() const;
    // Measures every row's answer: once per layout.
    int AnswerColumnNeed() const;

    bool FShowResultCol = false;
    int FQuestionIndex = 0;
    std::array<int, 4> FDefaultColWidths{30, 136, 65, 71};
};

}  // namespace zel
