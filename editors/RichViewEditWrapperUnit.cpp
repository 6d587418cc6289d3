#include "editors/RichViewEditWrapperUnit.h"
#include "editors/CachedScrollBar.h"

#include "editors/core/EditorPrompter.h"
#include "editors/core/StyleConversions.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"
#include "platform/Texts.h"
#include "services/WheelRouter.h"
#include "services/ZELRoutine.h"

#include <QAbstractTextDocumentLayout>
#include <QAbstractUndoItem>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace zel {

namespace {

constexpr int kMinCellHeight = 40;
// What the stack shows around the caret it scrolls to.
constexpr int kCaretMargin = 4;
// The band inside the stack's top and bottom edge where held text drag
// scrolls it: a window at the screen's edge leaves no room beyond.
constexpr int kTextDragMargin = 16;

// The time to the next step of a scroll that a pointer held ADistance
// pixels beyond an edge drives: faster the farther out, as in a text
// editor.
int EdgeScrollInterval(int ADistance) {
    const int distance = std::max(std::abs(ADistance), 7);
    return std::max(4900 / (distance * distance), 5);
}

void FitCellHeight(TZELdit* ACell) {
    const qreal height = ACell->document()->documentLayout()->documentSize().height();
    const int wanted = std::max(kMinCellHeight, int(std::ceil(height)) + 2 * ACell->frameWidth() + 4);
    if (ACell->height() != wanted)
        ACell->setFixedHeight(wanted);
}

}  // namespace

// ---- TEditTable ----

TEditTable::TEditTable(const QString& ACaption, int ARowCount, const QString& ATag, QWidget* AParent)
    : QFrame(AParent), FTag(ATag) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QPalette frame = palette();
    frame.setColor(QPalette::WindowText, palette().color(QPalette::Mid));
    setPalette(frame);
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(1, 1, 1, 1);
    FLayout->setSpacing(1);
    FCaption = new QLabel(ACaption, this);
    FCaption->setObjectName(QStringLiteral("EditTableCaption"));
    FCaption->setAutoFillBackground(true);
    QPalette caption = FCaption->palette();
    caption.setColor(QPalette::Window, palette().color(QPalette::Mid));
    caption.setColor(QPalette::WindowText, palette().color(QPalette::Text));
    FCaption->setPalette(caption);
    QFont bold = FCaption->font();
    bold.setBold(true);
    FCaption->setFont(bold);
    FCaption->setContentsMargins(4, 2, 4, 2);
    FLayout->addWidget(FCaption);
    for (int row = 1; row < ARowCount; ++row)
        FCells.push_back(MakeCell());
}

TZELdit* TEditTable::MakeCell() {
    auto* cell = new TZELdit(this);
    cell->setFrameStyle(QFrame::NoFrame);
    cell->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cell->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetupQuestionEditor(cell, false);
    cell->setFixedHeight(kMinCellHeight);
    connect(cell->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, cell,
            [cell] { FitCellHeight(cell); });
    FLayout->addWidget(cell);
    return cell;
}

TZELdit* TEditTable::Cell(int ARow) const {
    return ARow >= 1 && ARow < RowCount() ? FCells.at(ARow - 1) : nullptr;
}

int TEditTable::RowOf(const TZELdit* ACell) const {
    for (size_t i = 0; i < FCells.size(); ++i)
        if (FCells[i] == ACell)
            return static_cast<int>(i) + 1;
    return -1;
}

TZELdit* TEditTable::AddRow() {
    TZELdit* cell = MakeCell();
    FCells.push_back(cell);
    Q_EMIT CellMade(cell);
    return cell;
}

void TEditTable::RemoveLastRow() {
    if (FCells.empty())
        return;
    delete FCells.back();
    FCells.pop_back();
}

// ---- TCellStack ----

TCellStack::TCellStack(QWidget* AParent) : QScrollArea(AParent) {
    setWidgetResizable(true);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that came and went with the text would change the width
    // of every cell, and every cell would lay its text out again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBar(new TCachedScrollBar(Qt::Vertical, this));
    FContent = new QWidget(this);
    FContent->setAutoFillBackground(true);
    QPalette palette = FContent->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    FContent->setPalette(palette);
    FLayout = new QVBoxLayout(FContent);
    FLayout->setContentsMargins(3, 3, 3, 3);
    FLayout->setSpacing(4);
    FLayout->addStretch(1);
    setWidget(FContent);
    // The caret is followed once the events of its move are through: the
    // match Find selects becomes the current cell only after the move, and
    // a new line at the bottom reaches the stack's range only through the
    // cell's layout requests.
    FFollowTimer = new QTimer(this);
    FFollowTimer->setSingleShot(true);
    FFollowTimer->setInterval(0);
    connect(FFollowTimer, &QTimer::timeout, this, &TCellStack::FollowCaret);
    FDragTimer = new QTimer(this);
    FDragTimer->setSingleShot(true);
    connect(FDragTimer, &QTimer::timeout, this, &TCellStack::DragScrollStep);
    FTextDragTimer = new QTimer(this);
    FTextDragTimer->setSingleShot(true);
    connect(FTextDragTimer, &QTimer::timeout, this, &TCellStack::TextDragScrollStep);
    FUndo = new TPageUndo(this);
    FUndo->OnShowCell = [this](TZELdit* ACell) { ShowUndoneCell(ACell); };
}

TEditTable* TCellStack::AddTable(const QString& ACaption, int ARowCount, const QString& ATag, bool AKeepable) {
    for (auto spare = FSpareTables.begin(); AKeepable && spare != FSpareTables.end(); ++spare) {
        TEditTable* table = *spare;
        if (table->RowCount() != ARowCount || table->Tag() != ATag || table->CaptionLabel()->text() != ACaption)
            continue;
        FSpareTables.erase(spare);
        // Its cells were adopted when it was made; only their text goes.
        for (int row = 1; row < table->RowCount(); ++row)
            table->Cell(row)->Clear();
        FLayout->removeWidget(table);
        FLayout->insertWidget(FLayout->count() - 1, table);
        FTables.push_back(table);
        table->show();
        return table;
    }
    auto* table = new TEditTable(ACaption, ARowCount, ATag, FContent);
    FLayout->insertWidget(FLayout->count() - 1, table);
    FTables.push_back(table);
    if (!AKeepable)
        FUnkeptTables.push_back(table);
    for (int row = 1; row < table->RowCount(); ++row)
        AdoptCell(table, table->Cell(row));
    connect(table, &TEditTable::CellMade, this, [this, table](TZELdit* ACell) { AdoptCell(table, ACell); });
    table->show();
    return table;
}

void TCellStack::AdoptCell(TEditTable* /*ATable*/, TZELdit* ACell) {
    if (FStyle)
        ACell->SetStyle(FStyle);
    ACell->installEventFilter(this);
    ACell->viewport()->installEventFilter(this);
    FUndo->AddCell(ACell);
    connect(ACell, &TZELdit::TabPressed, this, [this, ACell](bool AForward) { CellTab(ACell, AForward); });
    connect(ACell, &TZELdit::Dropped, this,
            [this, ACell](QDropEvent* AEvent, int AUndoStepsBefore) { CellDropped(ACell, AEvent, AUndoStepsBefore); });
    connect(ACell, &QTextEdit::cursorPositionChanged, this, [this, ACell] {
        // A caret a load puts at the start of a text is not the author's:
        // the page opens at its top.
        if (!FAcceptFocus)
            return;
        if (ACell->IsPointerInput()) {
            // The author looks where the pointer is: the page stays, and a
            // follow still waiting is dropped for this newer caret.
            FCaretCell = nullptr;
            FFollowTimer->stop();
            return;
        }
        FCaretCell = ACell;
        FFollowTimer->start();
    });
    Q_EMIT CellMade(ACell);
}

TEditTable* TCellStack::TableOf(const TZELdit* ACell) const {
    for (TEditTable* table : FTables)
        if (table->RowOf(ACell) > 0)
            return table;
    return nullptr;
}

void TCellStack::LayoutTables() {
    FContent->resize(viewport()->width(), FContent->height());
    FLayout->activate();
}

void TCellStack::ClearTables() {
    FCurrentCell = nullptr;
    FUndo->Clear();
    for (TEditTable* table : FTables) {
        if (!FKeepsTables || std::find(FUnkeptTables.begin(), FUnkeptTables.end(), table) != FUnkeptTables.end()) {
            delete table;
            continue;
        }
        // A focused cell that hides would hand the focus on to the next
        // control; a deleted one would not.
        for (int row = 1; row < table->RowCount(); ++row)
            if (table->Cell(row)->hasFocus())
                table->Cell(row)->clearFocus();
        table->hide();
        FSpareTables.push_back(table);
    }
    FTables.clear();
    FUnkeptTables.clear();
}

std::vector<TZELdit*> TCellStack::Cells() const {
    std::vector<TZELdit*> cells;
    for (TEditTable* table : FTables)
        for (int row = 1; row < table->RowCount(); ++row)
            cells.push_back(table->Cell(row));
    return cells;
}

void TCellStack::StartEditing(TEditTable* ATable, int ARow) {
    TZELdit* cell = ATable ? ATable->Cell(ARow) : nullptr;
    if (!cell)
        return;
    FCurrentCell = cell;
    // A load names the cell to edit and leaves the page at its top. (It
    // mostly fills a page that is not shown, whose tables and size are
    // still those of its last show: scrolling by them threw the page to
    // wherever the cell had stood.)
    if (!FAcceptFocus || !isVisible())
        return;
    cell->setFocus(Qt::TabFocusReason);
    ensureWidgetVisible(cell, 0, 0);
}

void TCellStack::SetAcceptFocus(bool AValue) {
    FAcceptFocus = AValue;
    if (AValue)
        return;
    // A follow still waiting belongs to the text going away.
    FCaretCell = nullptr;
    FFollowTimer->stop();
}

void TCellStack::CellTab(TZELdit* ACell, bool AForward) {
    TEditTable* table = TableOf(ACell);
    if (!table)
        return;
    const int row = table->RowOf(ACell);
    const int next = AForward ? row + 1 : row - 1;
    if (next >= 1 && next < table->RowCount()) {
        StartEditing(table, next);
        return;
    }
    Q_EMIT TableLeft(table, AForward);
}

void TCellStack::FollowCaret() {
    TZELdit* cell = FCaretCell;
    FCaretCell = nullptr;
    if (!cell || cell != FCurrentCell || !FAcceptFocus || !cell->isVisible())
        return;
    // A new line has made the cell taller, but its table and the stack take
    // the new height only at their layout requests, one event after the
    // other: they take it now, so the range reaches the new line.
    for (QWidget* holder = cell->parentWidget(); holder && holder != FContent; holder = holder->parentWidget())
        if (holder->layout())
            holder->layout()->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    FLayout->activate();
    const QRect caret = cell->cursorRect();
    const QPoint centre = cell->viewport()->mapTo(FContent, caret.center());
    ensureVisible(centre.x(), centre.y(), caret.width() / 2 + kCaretMargin, caret.height() / 2 + kCaretMargin);
    // On the cell's first line the caption over it comes into view too, as
    // the top of a text does, when both fit. Only the first cell of a table
    // stands right under its caption: the choices after the first one stand
    // under other choices, and the caption is far from them.
    TEditTable* table = TableOf(cell);
    if (!table || table->RowOf(cell) != 1 || caret.top() > cell->cursorRect(QTextCursor(cell->document())).top())
        return;
    const int top = std::max(0, table->mapTo(FContent, QPoint(0, 0)).y() - FLayout->contentsMargins().top());
    const int bottom = centre.y() + caret.height() / 2 + kCaretMargin;
    if (verticalScrollBar()->value() > top && bottom - top <= viewport()->height())
        verticalScrollBar()->setValue(top);
}

void TCellStack::PageCaret(TZELdit* ACell, bool ADown, bool AKeepAnchor) {
    // The cell is as tall as its text, so its own paging would run to the
    // text's end: the caret goes down (up) the lines that fit into what the
    // stack shows, and the stack scrolls as far, keeping the caret where it
    // was on the screen.
    ACell->FinishLoading();
    QTextCursor cursor = ACell->textCursor();
    const QTextCursor::MoveOperation step = ADown ? QTextCursor::Down : QTextCursor::Up;
    const QTextCursor::MoveMode mode = AKeepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    const int from = ACell->cursorRect(cursor).top();
    const int page = viewport()->height();
    for (QTextCursor next = cursor; next.movePosition(step, mode);) {
        if (std::abs(ACell->cursorRect(next).top() - from) > page)
            break;
        cursor = next;
    }
    const int moved = ACell->cursorRect(cursor).top() - from;
    ACell->setTextCursor(cursor);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + moved);
}

namespace {

// Closes the step a drop made, so that the keys typed right after the
// dropped text make a step of their own. Does nothing itself.
class TStepEnd final : public QAbstractUndoItem {
public:
    void undo() override {}
    void redo() override {}
};

}  // namespace

void TCellStack::CellDropped(TZELdit* ACell, QDropEvent* AEvent, int AUndoStepsBefore) {
    const int mark = std::exchange(FDropMark, -1);
    auto* from = qobject_cast<QWidget*>(AEvent->source());
    TZELdit* source = from ? qobject_cast<TZELdit*>(from->parentWidget()) : nullptr;
    if (source && source != ACell && TableOf(source) && TableOf(ACell)) {
        // The author goes on where the text went, the caret after it.
        if (FAcceptFocus && ACell->focusPolicy() != Qt::NoFocus)
            ACell->setFocus(Qt::MouseFocusReason);
        QTextDocument* target = ACell->document();
        QTextCursor taken = source->textCursor();
        if (AEvent->dropAction() == Qt::MoveAction && taken.hasSelection() &&
            target->availableUndoSteps() != AUndoStepsBefore) {
            // Qt takes a moved text out of its editor once the drag is over;
            // it is taken out here instead, within the drop, so that both
            // halves join one step of the page. (The source's selection is
            // gone then: Qt takes out nothing more.)
            taken.beginEditBlock();
            taken.removeSelectedText();
            taken.endEditBlock();
            QTextCursor joined(target);
            joined.joinPreviousEditBlock();
            target->appendUndoItem(new TStepEnd);
            joined.endEditBlock();
        }
    }
    if (mark >= 0)
        FUndo->JoinFrom(mark);
}

void TCellStack::ShowUndoneCell(TZELdit* ACell) {
    if (!ACell || !TableOf(ACell))
        return;
    FCurrentCell = ACell;
    // The keys follow the text when they were on the page: Undo from the
    // keys of one cell may change another.
    const QWidget* focus = QApplication::focusWidget();
    if (FAcceptFocus && focus && focus != ACell && isAncestorOf(focus) && ACell->isVisible() &&
        ACell->focusPolicy() != Qt::NoFocus)
        ACell->setFocus(Qt::OtherFocusReason);
    // The stack shows the caret where the cell's Undo or Redo puts it.
    FCaretCell = ACell;
    FFollowTimer->start();
}

// ---- TPageUndo ----

TPageUndo::TPageUndo(QObject* AParent) : TSharedUndo(AParent) {}

void TPageUndo::AddCell(TZELdit* ACell) {
    FCells.push_back(ACell);
    ACell->SetSharedUndo(this);
    QTextDocument* document = ACell->document();
    FStamps[document] = document->availableUndoSteps();
    connect(document, &QTextDocument::undoCommandAdded, this, [this, ACell] {
        if (FReplaying)
            return;
        NewEdit(ACell->document());
        StepAdded(ACell);
    });
    // Typing that joins the last step of a cell adds no step, but takes
    // away what was undone there.
    connect(document, &QTextDocument::redoAvailable, this, [this, document](bool AAvailable) {
        if (!AAvailable && !FReplaying)
            NewEdit(document);
    });
    // A cell's history emptied from outside the page (its text loaded): the
    // page's steps no longer match the cells'.
    connect(document, &QTextDocument::undoAvailable, this, [this](bool AAvailable) {
        if (!AAvailable && !FReplaying)
            Clear();
    });
    connect(ACell, &QObject::destroyed, this, [this] {
        std::erase_if(FCells, [](const QPointer<TZELdit>& ACell) { return !ACell; });
        Clear();
    });
}

void TPageUndo::Clear() {
    FUndoSteps.clear();
    FRedoSteps.clear();
    FStamps.clear();
    for (const QPointer<TZELdit>& cell : FCells)
        if (cell) {
            FStamps[cell->document()] = cell->document()->availableUndoSteps();
            cell->StartNewStep();
        }
}

void TPageUndo::ClearWithCells() {
    {
        const QScopedValueRollback replaying(FReplaying, true);
        for (const QPointer<TZELdit>& cell : FCells)
            if (cell)
                cell->document()->clearUndoRedoStacks();
    }
    Clear();
}

void TPageUndo::StepAdded(TZELdit* ACell) {
    QTextDocument* document = ACell->document();
    const int now = document->availableUndoSteps();
    int& stamp = FStamps[document];
    // A run of deletions that went on in the page's last step is told
    // again as it grows.
    if (now == stamp && !FUndoSteps.empty() && FUndoSteps.back().size() == 1 &&
        FUndoSteps.back().front().Document == document && FUndoSteps.back().front().After == now)
        return;
    TPart part{ACell, document, std::min(stamp, now - 1), now};
    stamp = now;
    FUndoSteps.push_back({part});
    // The step lies over the others' last typing: theirs goes on in a step
    // of its own.
    for (const QPointer<TZELdit>& cell : FCells)
        if (cell && cell != ACell)
            cell->StartNewStep();
}

void TPageUndo::NewEdit(QTextDocument* ADocument) {
    if (FReplaying)
        return;
    FRedoSteps.clear();
    const QScopedValueRollback replaying(FReplaying, true);
    for (const QPointer<TZELdit>& cell : FCells)
        if (cell && cell->document() != ADocument && cell->document()->isRedoAvailable())
            cell->document()->clearUndoRedoStacks(QTextDocument::RedoStack);
}

void TPageUndo::JoinFrom(int AMark) {
    if (AMark < 0 || AMark + 1 >= static_cast<int>(FUndoSteps.size()))
        return;
    TStep joined;
    for (auto step = FUndoSteps.begin() + AMark; step != FUndoSteps.end(); ++step)
        for (const TPart& part : *step) {
            auto same = std::find_if(joined.begin(), joined.end(),
                                     [&part](const TPart& AJoined) { return AJoined.Document == part.Document; });
            if (same == joined.end())
                joined.push_back(part);
            else
                same->After = part.After;
        }
    FUndoSteps.erase(FUndoSteps.begin() + AMark, FUndoSteps.end());
    FUndoSteps.push_back(std::move(joined));
}

TPageUndo::TState TPageUndo::StateOf(const TStep& AStep) {
    bool done = true;
    bool undone = true;
    for (const TPart& part : AStep) {
        if (!part.Cell || part.Cell->document() != part.Document)
            return TState::Broken;
        const int now = part.Document->availableUndoSteps();
        done = done && now >= part.After;
        undone = undone && now <= part.Before;
    }
    return done ? TState::Done : undone ? TState::Undone : TState::Broken;
}

bool TPageUndo::CanUndo() const {
    for (auto step = FUndoSteps.rbegin(); step != FUndoSteps.rend(); ++step)
        switch (StateOf(*step)) {
        case TState::Done:
            return true;
        case TState::Undone:
            continue;
        case TState::Broken:
            return false;
        }
    return false;
}

bool TPageUndo::CanRedo() const {
    for (auto step = FRedoSteps.rbegin(); step != FRedoSteps.rend(); ++step)
        switch (StateOf(*step)) {
        case TState::Undone:
            return true;
        case TState::Done:
            continue;
        case TState::Broken:
            return false;
        }
    return false;
}

void TPageUndo::Undo() {
    while (!FUndoSteps.empty()) {
        TStep step = std::move(FUndoSteps.back());
        FUndoSteps.pop_back();
        const TState state = StateOf(step);
        if (state == TState::Broken) {
            // Part of the step is gone or was taken back on its own: taking
            // back the rest could leave a moved text in two cells or none.
            Clear();
            return;
        }
        FRedoSteps.push_back(step);
        // A step told twice (an edit that joined the one before) was taken
        // back with that one.
        if (state == TState::Done) {
            Replay(step, true);
            return;
        }
    }
}

void TPageUndo::Redo() {
    while (!FRedoSteps.empty()) {
        TStep step = std::move(FRedoSteps.back());
        FRedoSteps.pop_back();
        const TState state = StateOf(step);
        if (state == TState::Broken) {
            Clear();
            return;
        }
        FUndoSteps.push_back(step);
        if (state == TState::Undone) {
            Replay(step, false);
            return;
        }
    }
}

void TPageUndo::Replay(const TStep& AStep, bool AUndo) {
    // Undo shows where the step's last change was taken back (a moved text
    // back in its cell), Redo where its first one is made again.
    TZELdit* shown = AUndo ? AStep.back().Cell : AStep.front().Cell;
    {
        const QScopedValueRollback replaying(FReplaying, true);
        // The cell's own Undo and Redo move its caret to the change.
        auto walk = [](const TPart& APart, bool ABack) {
            QTextDocument* document = APart.Document;
            for (;;) {
                const int now = document->availableUndoSteps();
                if (ABack ? now <= APart.Before || !document->isUndoAvailable()
                          : now >= APart.After || !document->isRedoAvailable())
                    return;
                if (ABack)
                    APart.Cell->undo();
                else
                    APart.Cell->redo();
                if (document->availableUndoSteps() == now)
                    return;
            }
        };
        if (AUndo)
            for (auto part = AStep.rbegin(); part != AStep.rend(); ++part)
                walk(*part, true);
        else
            for (const TPart& part : AStep)
                walk(part, false);
    }
    for (const TPart& part : AStep)
        FStamps[part.Document.data()] = part.Document->availableUndoSteps();
    // What is typed next goes on no step that was taken back or done again.
    for (const QPointer<TZELdit>& cell : FCells)
        if (cell)
            cell->StartNewStep();
    if (OnShowCell)
        OnShowCell(shown);
}

bool TCellStack::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::KeyPress)
        if (auto* cell = qobject_cast<TZELdit*>(AWatched)) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            const bool down = key->matches(QKeySequence::MoveToNextPage) || key->matches(QKeySequence::SelectNextPage);
            const bool up =
                key->matches(QKeySequence::MoveToPreviousPage) || key->matches(QKeySequence::SelectPreviousPage);
            if (down || up) {
                PageCaret(cell, down,
                          key->matches(QKeySequence::SelectNextPage) || key->matches(QKeySequence::SelectPreviousPage));
                return true;
            }
        }
    if (AEvent->type() == QEvent::FocusIn)
        if (auto* cell = qobject_cast<TZELdit*>(AWatched)) {
            if (!FAcceptFocus)
                return false;
            FCurrentCell = cell;
            Q_EMIT CellEntered(cell);
        }
    if (auto* cell = qobject_cast<TZELdit*>(AWatched->parent()); cell && AWatched == cell->viewport()) {
        TextDragEvent(AEvent);
        if (AEvent->type() == QEvent::Drop)
            FDropMark = FUndo->Mark();
        if (DragSelectEvent(cell, AEvent))
            return true;
    }
    return QScrollArea::eventFilter(AWatched, AEvent);
}

bool TCellStack::DragSelectEvent(TZELdit* ACell, QEvent* AEvent) {
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        FDragTimer->stop();
        FDragCell = nullptr;
        if (static_cast<QMouseEvent*>(AEvent)->button() != Qt::LeftButton)
            return false;
        FDragCell = ACell;
        const QTextCursor cursor = ACell->textCursor();
        FPressAnchor = cursor.anchor();
        FPressPosition = cursor.position();
        return false;
    }
    case QEvent::MouseButtonRelease:
        FDragTimer->stop();
        FDragCell = nullptr;
        return false;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        if (FSendingDrag || ACell != FDragCell)
            return false;
        if (!(mouse->buttons() & Qt::LeftButton)) {
            FDragTimer->stop();
            FDragCell = nullptr;
            return false;
        }
        // A press that left a selection as it was is on the selection: the
        // move drags the text away, and that drag is the editor's own.
        const QTextCursor cursor = ACell->textCursor();
        if (cursor.hasSelection() && cursor.anchor() == FPressAnchor && cursor.position() == FPressPosition)
            return false;
        const QPoint global = mouse->globalPosition().toPoint();
        const int y = viewport()->mapFromGlobal(global).y();
        if (y >= 0 && y < viewport()->height()) {
            FDragTimer->stop();
            return false;
        }
        // Beyond the edge the selection ends at the edge, in view, and the
        // stack scrolls toward the pointer while it is held there.
        FDragPos = global;
        FDragModifiers = mouse->modifiers();
        ExtendDragSelection();
        if (!FDragTimer->isActive())
            FDragTimer->start(100);
        return true;
    }
    default:
        return false;
    }
}

void TCellStack::DragScrollStep() {
    TZELdit* cell = FDragCell;
    // The release may have gone elsewhere (a popup, another window): the
    // scroll never outlives the button.
    if (!cell || !cell->isVisible() || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        FDragCell = nullptr;
        return;
    }
    const int y = viewport()->mapFromGlobal(FDragPos).y();
    const int beyond = y < 0 ? -y : y - viewport()->height() + 1;
    if (beyond <= 0)
        return;
    // The selection stays in its cell: past the cell's edge there is
    // nothing more to select, and the stack stops there.
    const int top = cell->mapTo(viewport(), QPoint(0, 0)).y();
    const int step = y < 0 ? -std::min(verticalScrollBar()->singleStep(), std::max(0, -top))
                           : std::min(verticalScrollBar()->singleStep(),
                                      std::max(0, top + cell->height() - viewport()->height()));
    if (step == 0)
        return;
    verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
    ExtendDragSelection();
    FDragTimer->start(EdgeScrollInterval(beyond));
}

void TCellStack::ExtendDragSelection() {
    TZELdit* cell = FDragCell;
    if (!cell)
        return;
    QWidget* target = cell->viewport();
    QPoint at = target->mapFromGlobal(FDragPos);
    const QRect shown = QRect(target->mapFrom(viewport(), QPoint(0, 0)), viewport()->size()).intersected(target->rect());
    if (shown.isEmpty())
        return;
    at.setX(std::clamp(at.x(), shown.left(), shown.right()));
    at.setY(std::clamp(at.y(), shown.top(), shown.bottom()));
    // A line the edge cuts is left for the next step: the selection ends on
    // the last line shown whole.
    QTextCursor hit = cell->cursorForPosition(at);
    const QRect line = cell->cursorRect(hit);
    const bool cutBelow = line.bottom() > shown.bottom();
    if (cutBelow != (line.top() < shown.top()) && hit.movePosition(cutBelow ? QTextCursor::Up : QTextCursor::Down)) {
        const QRect inner = cell->cursorRect(hit);
        if (inner.top() >= shown.top() && inner.bottom() <= shown.bottom())
            at.setY(inner.center().y());
    }
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                     FDragModifiers);
    FSendingDrag = true;
    QCoreApplication::sendEvent(target, &move);
    FSendingDrag = false;
}

void TCellStack::TextDragEvent(QEvent* AEvent) {
    switch (AEvent->type()) {
    case QEvent::DragMove: {
        // Moves come only to a cell that takes what is dragged. Qt makes a
        // drag of this program a child of its source and lets it go once
        // the drag is over: the newest one is the drag under way.
        QObject* source = static_cast<QDragMoveEvent*>(AEvent)->source();
        const QList<QDrag*> drags =
            source ? source->findChildren<QDrag*>(QString(), Qt::FindDirectChildrenOnly) : QList<QDrag*>();
        FTextDrag = drags.isEmpty() ? nullptr : drags.back();
        FTextDragIsOurs = FTextDrag != nullptr;
        FTextDragOverCell = true;
        if (TextDragReach() == 0)
            FTextDragTimer->stop();
        else if (!FTextDragTimer->isActive())
            FTextDragTimer->start(100);
        return;
    }
    case QEvent::DragLeave:
        FTextDragOverCell = false;
        // Perhaps across the stack's edge, where the cells hear no more of
        // the drag: the timer follows the pointer while the button is held.
        // A drag from another program is heard only over the cells.
        if (!FTextDragIsOurs)
            StopTextDragScroll();
        else if (!FTextDragTimer->isActive())
            FTextDragTimer->start(100);
        return;
    case QEvent::Drop:
        StopTextDragScroll();
        return;
    default:
        return;
    }
}

int TCellStack::TextDragReach() const {
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    // Beside the stack (over the tree or the property grid) the drag is
    // not for the page.
    if (at.x() < 0 || at.x() >= viewport()->width())
        return 0;
    const int margin = std::min(kTextDragMargin, viewport()->height() / 4);
    if (at.y() < margin)
        return at.y() - margin;
    if (at.y() >= viewport()->height() - margin)
        return at.y() - (viewport()->height() - margin) + 1;
    return 0;
}

void TCellStack::TextDragScrollStep() {
    // Our drag is over once its object goes (dropped, released elsewhere,
    // given up with Escape); the scroll never outlives the button either.
    const bool over = FTextDragIsOurs ? !FTextDrag || !(QGuiApplication::mouseButtons() & Qt::LeftButton)
                                      : !FTextDragOverCell;
    const int reach = over || !isVisible() ? 0 : TextDragReach();
    if (reach == 0) {
        // Back among the cells a move near the edge starts it again.
        StopTextDragScroll();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + (reach < 0 ? -bar->singleStep() : bar->singleStep()));
    if (bar->value() != before && FTextDragIsOurs) {
        // Another cell may be under the pointer now: the drag looks again
        // where the pointer is, as after a move, so that the drop goes
        // there and shows where it will land.
        QMouseEvent still(QEvent::MouseMove, QPointF(viewport()->mapFromGlobal(QCursor::pos())),
                          QPointF(QCursor::pos()), Qt::NoButton, QGuiApplication::mouseButtons(),
                          QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(viewport(), &still);
    }
    FTextDragTimer->start(EdgeScrollInterval(reach));
}

void TCellStack::StopTextDragScroll() {
    FTextDragTimer->stop();
    FTextDrag = nullptr;
    FTextDragIsOurs = false;
    FTextDragOverCell = false;
}

// ---- TRichViewEditWrapper ----

TRichViewEditWrapper::TRichViewEditWrapper(TCellStack* ARichViewEdit, TEditorPrompter* APrompter)
    : QObject(ARichViewEdit), FQuestionRichViewEdit(ARichViewEdit), FPrompter(APrompter) {
    connect(FQuestionRichViewEdit, &TCellStack::CellMade, this, [this](TZELdit* ACell) { HookCell(ACell); });
    connect(FQuestionRichViewEdit, &TCellStack::CellEntered, this, [this](TZELdit* ACell) {
        if (FOnTextEnterIsEnabled && OnTextEnter)
            OnTextEnter(ACell);
    });
    connect(FQuestionRichViewEdit, &TCellStack::TableLeft, this,
            [this](TEditTable* ATable, bool AForwards) { TableLeft(ATable, AForwards); });
    FOnTextEnterIsEnabled = true;
}

TRichViewEditWrapper::~TRichViewEditWrapper() = default;

void TRichViewEditWrapper::HookCell(TZELdit* ACell) {
    TEditTable* table = FQuestionRichViewEdit->TableOf(ACell);
    if (!table) {
        // Made while its table is built: wait until the stack has it.
        QMetaObject::invokeMethod(this, [this, cell = QPointer<TZELdit>(ACell)] {
            if (cell && FQuestionRichViewEdit->TableOf(cell))
                HookCell(cell);
        }, Qt::QueuedConnection);
        return;
    }
    CellEditorCreated(table, table->RowOf(ACell), ACell);
}

void TRichViewEditWrapper::CellEditorCreated(TEditTable* ATable, int ARow, TZELdit* ACell) {
    if (!ATable->Tag().isEmpty())
        ACell->PlainTextMark = ATable->Tag().toInt();
    bool allowed = true;
    CellMayBeEdited(ATable, ARow, allowed);
    ACell->setReadOnly(!allowed);
    connect(ACell, &TRichViewEdit::ContentChanged, this, [this] {
        if (!FOnTextEnterIsEnabled)
            return;  // loading
        FRequireSaving = true;
        if (OnContentChanged)
            OnContentChanged(this);
    });
    connect(ACell, &TZELdit::MouseDown, ACell, [ACell] {
        if (!ACell->hasFocus() && ACell->focusPolicy() != Qt::NoFocus)
            ACell->setFocus(Qt::MouseFocusReason);
    });
    ACell->viewport()->setCursor(Qt::IBeamCursor);
}

void TRichViewEditWrapper::CellMayBeEdited(TEditTable* ATable, int ARow, bool& AAllowed) {
    if (ATable == FQuestionTextTable || ATable == FExplanationTextTable)
        AAllowed = ARow == 1;
}

void TRichViewEditWrapper::TableLeft(TEditTable* ATable, bool AForwards) {
    if (ATable == FQuestionTextTable) {
        if (AForwards)
            FQuestionRichViewEdit->StartEditing(FExplanationTextTable, 1);
        else if (OnFrameLeave)
            OnFrameLeave(FQuestionRichViewEdit, false);
    } else if (ATable == FExplanationTextTable) {
        if (AForwards) {
            if (OnFrameLeave)
                OnFrameLeave(FQuestionRichViewEdit, true);
        } else {
            FQuestionRichViewEdit->StartEditing(FQuestionTextTable, 1);
        }
    }
}

void TRichViewEditWrapper::CreateTables() {
    FQuestionTextTable = FQuestionRichViewEdit->AddTable(
        LocalizedText(QStringLiteral("QUESTION_TEXT_EDIT_TABLE_CAPTION")), 2, QStringLiteral("0"));
    FExplanationTextTable = FQuestionRichViewEdit->AddTable(
        LocalizedText(QStringLiteral("EXPLANATION_TEXT_EDIT_TABLE_CAPTION")), 2, QStringLiteral("0"));
}

bool TRichViewEditWrapper::ReadBlock(TStream& AStream, bool AScrambled, TRichDocument& ADocument) const {
    TMemoryStream block;
    const qint32 length = AScrambled ? ReadScrambledBlob(AStream, block) : ReadStreamBlob(AStream, block);
    ADocument.Clear();
    if (length <= 0) {
        ADocument.AddText(QString(), 0, 0, QStringLiteral("0"));
        return true;
    }
    block.SetPosition(0);
    return ADocument.TryLoadFromStream(block, FQuestionRichViewEdit->Style());
}

void TRichViewEditWrapper::WriteBlock(TStream& ADest, TEditTable* ATable, int ARow) const {
    TRichTableCell cell;
    cell.Document = CellDocument(ATable, ARow);
    SaveCellToScrambledBlob(ADest, cell);
}

void TRichViewEditWrapper::SetCellDocument(TEditTable* ATable, int ARow, const TRichDocument& ADocument) {
    if (TZELdit* cell = ATable ? ATable->Cell(ARow) : nullptr)
        cell->LoadDocument(ADocument);
}

TRichDocument TRichViewEditWrapper::CellDocument(TEditTable* ATable, int ARow) const {
    TZELdit* cell = ATable ? ATable->Cell(ARow) : nullptr;
    return cell ? cell->GetDocument() : TRichDocument();
}

void TRichViewEditWrapper::LoadBody(TStream& AStream, bool AScrambled) {
    if (AStream.Size() == 0) {
        // Written at the next save, so the question gets its two blocks.
        FRequireSaving = true;
        return;
    }
    AStream.SetPosition(0);
    TRichDocument question;
    TRichDocument explanation;
    if (!ReadBlock(AStream, AScrambled, question) || !ReadBlock(AStream, AScrambled, explanation))
        throw EZELIncorrectFileFormat();
    SetCellDocument(FQuestionTextTable, 1, question);
    SetCellDocument(FExplanationTextTable, 1, explanation);
}

void TRichViewEditWrapper::Load(TStream& ASourceStream, bool AScrambled) {
    FRequireSaving = false;
    FOnTextEnterIsEnabled = false;
    FQuestionRichViewEdit->SetAcceptFocus(false);
    FQuestionRichViewEdit->setUpdatesEnabled(false);
    FQuestionRichViewEdit->ClearTables();
    FQuestionTextTable = FExplanationTextTable = nullptr;
    QString failure;
    try {
        FQuestionRichViewEdit->verticalScrollBar()->setValue(0);
        CreateTables();
        // The cells take their width before they take their text, so the
        // text is laid out once, at that width.
        FQuestionRichViewEdit->LayoutTables();
        LoadBody(ASourceStream, AScrambled);
    } catch (const std::exception&) {
        failure = LocalizedText(QStringLiteral("INVALID_FILE_FORMAT"));
    }
    if (!failure.isEmpty()) {
        // Nothing of the damaged blocks is shown, and nothing is written
        // back over them unless the author types.
        for (TZELdit* cell : FQuestionRichViewEdit->Cells())
            cell->Clear();
        FRequireSaving = false;
    }
    FQuestionRichViewEdit->setUpdatesEnabled(true);
    // The first cell becomes the one to edit, but the keyboard stays where
    // it was: after a click on a tree node, Delete is for the tree.
    FQuestionRichViewEdit->StartEditing(FQuestionTextTable, 1);
    FQuestionRichViewEdit->SetAcceptFocus(true);
    FQuestionRichViewEdit->UndoHistory()->Clear();
    FOnTextEnterIsEnabled = true;
    if (!failure.isEmpty() && FPrompter)
        FPrompter->ShowWarning(failure);
}

void TRichViewEditWrapper::LoadQuestionText(TStream& ASourceStream) { Load(ASourceStream, false); }

void TRichViewEditWrapper::LoadQuestionTextZEL30Format(TStream& ASourceStream) { Load(ASourceStream, true); }

void TRichViewEditWrapper::LoadQuestionTextOfVersion(TStream& ASourceStream, int AFormatVersion) {
    Load(ASourceStream, IsScrambledGroupVersion(AFormatVersion) || IsGeneration4Version(AFormatVersion));
}

void TRichViewEditWrapper::SaveQuestionText(TStream& ADestStream) {
    if (!FRequireSaving || !FQuestionTextTable || !FExplanationTextTable)
        return;
    ADestStream.SetSize(0);
    ADestStream.SetPosition(0);
    WriteBlock(ADestStream, FQuestionTextTable, 1);
    WriteBlock(ADestStream, FExplanationTextTable, 1);
    FRequireSaving = false;
}

bool TRichViewEditWrapper::FindText(const QString& ATextToFind, TRVESearchOptions ASearchOptions) {
    // From the caret of the current cell on through the cells in the search's
    // direction, each of the others from its near end. The cell that holds
    // the match becomes the current one: replacing reads and writes there.
    const bool down = ASearchOptions & rvseoDown;
    std::vector<TZELdit*> cells = FQuestionRichViewEdit->Cells();
    if (!down)
        std::reverse(cells.begin(), cells.end());
    auto start = std::find(cells.begin(), cells.end(), FQuestionRichViewEdit->CurrentCell());
    if (start == cells.end())
        start = cells.begin();
    for (auto it = start; it != cells.end(); ++it) {
        TZELdit* cell = *it;
        if (it != start) {
            if (down)
                cell->MoveCaretToStart();
            else
                cell->MoveCaretToEnd();
        }
        if (cell->FindText(ATextToFind, ASearchOptions)) {
            FQuestionRichViewEdit->SetCurrentCell(cell);
            if (!cell->hasFocus() && cell->isVisible())
                cell->setFocus();
            return true;
        }
    }
    return false;
}

void TRichViewEditWrapper::Clear() {
    FOnTextEnterIsEnabled = false;
    FQuestionRichViewEdit->SetAcceptFocus(false);
    FQuestionRichViewEdit->ClearTables();
    FQuestionTextTable = FExplanationTextTable = nullptr;
    FQuestionRichViewEdit->SetAcceptFocus(true);
    FOnTextEnterIsEnabled = true;
    FRequireSaving = false;
}

void TRichViewEditWrapper::BeginEdit() {
    if (FQuestionTextTable)
        FQuestionRichViewEdit->StartEditing(FQuestionTextTable, 1);
}

void TRichViewEditWrapper::ScrollToBegin() {
    FQuestionRichViewEdit->verticalScrollBar()->setValue(0);
    FQuestionRichViewEdit->horizontalScrollBar()->setValue(0);
}

bool TRichViewEditWrapper::MouseWheel(int AX, int AY, int ADelta) {
    return WheelScrollSteps(FQuestionRichViewEdit, QPoint(AX, AY), ADelta, 2);
}

void TRichViewEditWrapper::MoveCursorToBottom() {
    if (!FExplanationTextTable)
        return;
    FQuestionRichViewEdit->StartEditing(FExplanationTextTable, 1);
    if (TZELdit* cell = FExplanationTextTable->Cell(1))
        cell->MoveCaretToEnd();
}

void TRichViewEditWrapper::InsertText(const QString& AText) {
    if (TZELdit* cell = FQuestionRichViewEdit->CurrentCell())
        cell->InsertText(AText);
}

QString TRichViewEditWrapper::SelectedText() const {
    TZELdit* cell = FQuestionRichViewEdit->CurrentCell();
    return cell ? cell->SelectedText() : QString();
}

}  // namespace zel
