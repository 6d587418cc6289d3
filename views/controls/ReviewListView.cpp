#include "views/controls/ReviewListView.h"

#include <algorithm>

#include "platform/Colors.h"
#include "views/controls/PlayerSkin.h"

#include <QMetaMethod>
#include <QPainter>
#include <QWheelEvent>

namespace zel {

TReviewListView::TReviewListView(QWidget* AParent) : TZELDrawGrid(AParent) {
    SetColCount(3);
    SetDefaultRowHeight(17);
    AdjustColumns();
}

TZELListItem* TReviewListView::Add() {
    TZELListItem* item = TZELDrawGrid::Add();
    while (item->SubItems.size() < 3)
        item->SubItems.append(QString());
    return item;
}

void TReviewListView::AddRows(int ACount) {
    if (ACount <= 0)
        return;
    FItems.reserve(FItems.size() + size_t(ACount));
    for (int i = 0; i < ACount; ++i) {
        auto item = std::make_unique<TZELListItem>();
        item->SubItems = {QString(), QString(), QString()};
        FItems.push_back(std::move(item));
    }
    SetItemCount(ItemCount() + FixedRows());
}

void TReviewListView::ProcessLocalizedText(const QString& AText) {
    SetCaptionList(AText.split(QLatin1Char('|')));
    AdjustColumns();
}

void TReviewListView::SetQuestionIndex(int AValue) {
    AllowSelectCell = false;
    FQuestionIndex = AValue;
    SetRow(AValue);
    UpdateSelectedCells();
    AllowSelectCell = true;
}

void TReviewListView::SetShowResultCol(bool AValue) {
    FShowResultCol = AValue;
    SetColCount(AValue ? 4 : 3);
    AdjustColumns();
}

int TReviewListView::DefaultColWidths(int AIndex) const {
    return AIndex >= 0 && AIndex < int(FDefaultColWidths.size()) ? FDefaultColWidths[AIndex] : 0;
}

void TReviewListView::SetDefaultColWidths(int AIndex, int AValue) {
    if (AIndex >= 0 && AIndex < int(FDefaultColWidths.size()))
        FDefaultColWidths[AIndex] = AValue;
}

int TReviewListView::MarkedColumnLeast() const {
    const QString caption = CaptionList().value(2);
    return std::max(QFontMetrics(HeaderFont()).horizontalAdvance(caption),
                    SkinPicture(QStringLiteral("CHECK_ICO")).width()) + 10;
}

int TReviewListView::ResultColumnNeed() const {
    // The badges are as wide as their words need; the column never cuts one,
    // whichever language's the list shows.
    int widest = 0;
    for (const char* name : {"CORRECT_ICO", "INCORRECT_ICO", "CORRECT_RU_ICO", "INCORRECT_RU_ICO"})
        widest = std::max(widest, SkinPicture(QString::fromLatin1(name)).width());
    return std::max(FDefaultColWidths[3], widest + 6);
}

int TReviewListView::NumberColumnNeed() const {
    // The largest number has as many digits as the row count; each digit is
    // taken as wide as the widest one.
    const QFontMetrics metrics(font());
    int digit = 0;
    for (char16_t c = u'0'; c <= u'9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QChar(c)));
    const int numbers = int(QString::number(std::max(ItemCount(), 1)).size()) * digit + 8;
    // The caption is drawn centred: a pixel each side is enough.
    const int caption = QFontMetrics(HeaderFont()).horizontalAdvance(CaptionList().value(0)) + 2;
    return std::max({FDefaultColWidths[0], numbers, caption});
}

int TReviewListView::AnswerColumnNeed() const {
    // The cell draws its text in the list's own font with 3 pixels each side.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < ItemCount(); ++i)
        if (const TZELListItem* item = GetZELListItem(i))
            widest = std::max(widest, metrics.horizontalAdvance(CellText(*item, 1)));
    return widest > 0 ? widest + 8 : 0;
}

int TReviewListView::WidthNeeded() const {
    const int answer = std::max(ColCount() == 4 ? 65 : FDefaultColWidths[1], AnswerColumnNeed());
    const int result = ColCount() == 4 ? ResultColumnNeed() : 0;
    return NumberColumnNeed() + answer + MarkedColumnLeast() + result;
}

void TReviewListView::AdjustColumns() {
    if (Win7LargeFonts)
        SetDefaultRowHeight(30);
    SetFixedRowHeight(30);
    const int need = AnswerColumnNeed();
    SetColWidths(0, NumberColumnNeed());
    if (ColCount() == 4) {
        SetColWidths(1, 65);
        SetColWidths(2, FDefaultColWidths[2]);
        SetColWidths(3, ResultColumnNeed());
    } else {
        SetColWidths(1, 136);
        SetColWidths(2, FDefaultColWidths[2]);
    }
    // The marked column holds a small check: an answer that its column cuts
    // takes the marked column's room first, down to that column's caption.
    const int least = MarkedColumnLeast();
    const int lacking = need - ColWidths(1);
    if (lacking > 0) {
        const int given = std::clamp(lacking, 0, std::max(0, ColWidths(2) - least));
        SetColWidths(2, ColWidths(2) - given);
        SetColWidths(1, ColWidths(1) + given);
    }
    int total = 0;
    for (int col = 0; col < ColCount(); ++col)
        total += ColWidths(col);
    // A list wider than the columns (the window widened it for its answers)
    // gives the answers what they still lack.
    if (width() > total && need > ColWidths(1)) {
        const int grown = std::min(width() - total, need - ColWidths(1));
        SetColWidths(1, ColWidths(1) + grown);
        total += grown;
    }
    // A narrow list (beside its scroll bar) takes the room from the columns
    // so that the last column's header is not cut off: without the result
    // column from the answers' unused room first; then from the marked
    // column, then from the answer column.
    if (width() > 0 && total > width() && ColCount() == 3) {
        const int spare = std::max(0, ColWidths(1) - std::max(40, need));
        const int given = std::min(total - width(), spare);
        SetColWidths(1, ColWidths(1) - given);
        total -= given;
    }
    if (width() > 0 && total > width()) {
        const int given = std::clamp(total - width(), 0, std::max(0, ColWidths(2) - least));
        SetColWidths(2, ColWidths(2) - given);
        total -= given;
    }
    if (width() > 0 && total > width())
        SetColWidths(1, std::max(40, ColWidths(1) - (total - width())));
}

bool TReviewListView::SelectCell(int ACol, int ARow) {
    bool canSelect = true;
    // Compared with the row in front, which the owner's moves set too: a
    // row clicked before and left by Next is a new choice.
    if (AllowSelectCell && isSignalConnected(QMetaMethod::fromSignal(&TDrawGrid::OnSelectCell)) && ARow != Row())
        Q_EMIT OnSelectCell(ACol, ARow, &canSelect);
    return canSelect;
}

void TReviewListView::PaintBorder(QPainter& APainter) {
    APainter.setPen(RGBColor(0xD7D6D2));
    APainter.drawLine(0, 0, width(), 0);
    APainter.drawLine(0, 0, 0, height());
}

void TReviewListView::DrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState) {
    if (AState & gdFixed) {
        APainter.setFont(HeaderFont());
        APainter.fillRect(ARect, RGBColor(0xFFFEFD));
        APainter.setPen(RGBColor(0xCDCDCD));
        APainter.drawLine(ARect.left(), ARect.bottom(), ARect.right() + 1, ARect.bottom());
        if (ACol < CaptionList().size()) {
            APainter.setPen(Qt::black);
            APainter.drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, CaptionList()[ACol]);
        }
        return;
    }
    TZELListItem* item = RowItem(ARow);
    if (item)
        item->Selected = (AState & gdSelected) != 0;
    if (AState == 0)
        APainter.fillRect(ARect, ARow % 2 == 1 ? RGBColor(0xF0F5F9) : RGBColor(0xFFFFFF));
    else
        APainter.fillRect(ARect, RGBColor(0xFFF0D9));
    if (!item || (ACol > 0 && ACol > item->SubItems.size()))
        return;
    const QString text = CellText(*item, ACol);
    const QFontMetrics metrics(APainter.font());
    APainter.setPen(Qt::black);
    auto centredLeft = [&](const QString& AText) {
        return ARect.left() + std::max((ARect.width() - metrics.horizontalAdvance(AText)) / 2, 0);
    };
    const int textTop = ARect.top() + (ARect.height() - metrics.height()) / 2;
    switch (ACol) {
    case 0:
    case 1: {
        if (ACol == 1 && text == QStringLiteral("0"))
            return;
        // An answer wider than its column ends in an ellipsis rather than a
        // word cut off at the cell's edge.
        const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, ARect.width() - 6));
        APainter.drawText(QRect(centredLeft(shown), textTop, metrics.horizontalAdvance(shown) + 1, metrics.height()),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
        return;
    }
    case 2:
        if (text == QStringLiteral("1")) {
            const QImage& check = SkinPicture(QStringLiteral("CHECK_ICO"));
            APainter.drawImage(centredLeft(text), ARect.top() + (ARect.height() - check.height()) / 2, check);
        }
        return;
    default: {
        QString picture;
        if (text == QStringLiteral("1"))
            picture = RussianLanguage ? QStringLiteral("CORRECT_RU_ICO") : QStringLiteral("CORRECT_ICO");
        else if (text == QStringLiteral("2"))
            picture = RussianLanguage ? QStringLiteral("INCORRECT_RU_ICO") : QStringLiteral("INCORRECT_ICO");
        if (picture.isEmpty())
            return;
        const QImage& badge = SkinPicture(picture);
        APainter.drawImage(ARect.left() + (ARect.width() - badge.width()) / 2,
                           ARect.top() + (ARect.height() - badge.height()) / 2, badge);
        return;
    }
    }
}

void TReviewListView::ScrollByWheel(int AWheelDelta) {
    if (AWheelDelta == 0)
        return;
    const int direction = AWheelDelta < 0 ? 1 : -1;
    const int top = TopRow();
    if ((direction > 0 && top >= MaxTopRow()) || (direction < 0 && top <= FixedRows()))
        return;
    StepScrollBarThumb(direction * std::max(1, VisibleRowCount() - 10));
    if (TopRow() == top)
        StepScrollBarPosition(direction);
}

void TReviewListView::wheelEvent(QWheelEvent* AEvent) {
    const int notches = TakeWheelNotches(AEvent);
    if (notches != 0)
        StepScrollBarThumb(notches > 0 ? -1 : 1);
    AEvent->accept();
}

}  // namespace zel
