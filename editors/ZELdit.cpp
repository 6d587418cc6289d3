#include "editors/ZELdit.h"

#include "editors/core/SpellChecker.h"
#include "editors/core/StyleConversions.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace zel {

namespace {

std::vector<TCellPasteRules*>& InstalledPasteRules() {
    static std::vector<TCellPasteRules*> rules;
    return rules;
}

}  // namespace

void TZELdit::AddPasteRules(TCellPasteRules* ARules) {
    if (ARules)
        InstalledPasteRules().push_back(ARules);
}

void TZELdit::RemovePasteRules(TCellPasteRules* ARules) {
    std::vector<TCellPasteRules*>& rules = InstalledPasteRules();
    rules.erase(std::remove(rules.begin(), rules.end(), ARules), rules.end());
}

TCellPasteRules* TZELdit::PasteRules() {
    const std::vector<TCellPasteRules*>& rules = InstalledPasteRules();
    return rules.empty() ? nullptr : rules.back();
}

TZELdit::TZELdit(QWidget* AParent) : TRichViewEdit(AParent) {
    setTabChangesFocus(false);
    // A paste and a drop both end here, each with this cell as the target.
    OnPaste = [this](const QMimeData* AData) {
        TCellPasteRules* rules = PasteRules();
        return rules && AData && rules->PasteInto(*this, *AData);
    };
    // A caret moved without an edit (a click, a caret key, a search) leaves
    // the place the last typing would go on from.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        const int revision = document()->revision();
        if (!FEditing && revision == FCaretRevision)
            StartNewStep();
        FCaretRevision = revision;
    });
}

namespace {

// Keys that may change the text: they type, delete, break a line, cut or
// paste. (Tab reaches here only with Ctrl, which types a tab.)
bool MayEditByKey(const QKeyEvent* AEvent) {
    switch (AEvent->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    for (const QKeySequence::StandardKey edit :
         {QKeySequence::Cut, QKeySequence::Paste, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
          QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine, QKeySequence::InsertParagraphSeparator,
          QKeySequence::InsertLineSeparator})
        if (AEvent->matches(edit))
            return true;
    const QString text = AEvent->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

void TZELdit::Edit(const std::function<void()>& AEdit, int ADeletion) {
    if (FEditing) {
        AEdit();
        return;
    }
    FInsertedData = false;
    QTextDocument* edited = document();
    const bool join = !FNewStep && ADeletion != 0 && ADeletion == FDeleting;
    if (!edited->isUndoRedoEnabled() || (!FNewStep && !join)) {
        FDeleting = 0;
        AEdit();
        FCaretRevision = edited->revision();
        if (FInsertedData)
            StartNewStep();
        return;
    }
    // The rest of a text still loading is the load's, not this step's.
    FinishLoading();
    const int steps = edited->availableUndoSteps();
    const int characters = edited->characterCount();
    // Qt never joins the first change of an edit block to the step before
    // it, and tells the step when the block ends; typing that goes on from
    // the block joins it as it joins typing. The block starts at the caret,
    // where Undo puts it back.
    QTextCursor step = textCursor();
    if (join)
        step.joinPreviousEditBlock();
    else
        step.beginEditBlock();
    {
        const QScopedValueRollback editing(FEditing, true);
        AEdit();
    }
    const bool changed = edited->availableUndoSteps() != steps || edited->characterCount() != characters;
    if (changed) {
        step.endEditBlock();
        // What is typed after a paste or a drop is a step of its own.
        FNewStep = FInsertedData;
        FDeleting = FInsertedData ? 0 : ADeletion;
    } else {
        // An empty block would still tell of a change: the page would count
        // as edited.
        const QSignalBlocker quiet(edited);
        step.endEditBlock();
    }
    FCaretRevision = edited->revision();
}

void TZELdit::keyPressEvent(QKeyEvent* AEvent) {
    const int key = AEvent->key();
    const bool undoKey = AEvent->matches(QKeySequence::Undo) || AEvent->matches(QKeySequence::Redo);
    if (FSharedUndo && undoKey) {
        // Qt's editor would take back its own document's last step, which
        // need not be the page's.
        if (AEvent->matches(QKeySequence::Undo))
            Undo();
        else
            Redo();
        AEvent->accept();
        return;
    }
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(AEvent->modifiers() & Qt::ControlModifier)) {
        Q_EMIT TabPressed(key == Qt::Key_Tab && !(AEvent->modifiers() & Qt::ShiftModifier));
        AEvent->accept();
        return;
    }
    if (undoKey) {
        TRichViewEdit::keyPressEvent(AEvent);
        StartNewStep();
    } else if (MayEditByKey(AEvent)) {
        const bool plain =
            (AEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !textCursor().hasSelection();
        Edit([&] { TRichViewEdit::keyPressEvent(AEvent); },
             plain && (key == Qt::Key_Backspace || key == Qt::Key_Delete) ? key : 0);
    } else {
        TRichViewEdit::keyPressEvent(AEvent);
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Q_EMIT EnterPressed();
}

void TZELdit::inputMethodEvent(QInputMethodEvent* AEvent) {
    // Only a commit changes the text; what is being composed is shown
    // beside it.
    if (AEvent->commitString().isEmpty() && AEvent->replacementLength() == 0) {
        TRichViewEdit::inputMethodEvent(AEvent);
        return;
    }
    Edit([&] { TRichViewEdit::inputMethodEvent(AEvent); });
}

void TZELdit::insertFromMimeData(const QMimeData* ASource) {
    // A paste or a drop is a step of its own, whatever came before it: Qt
    // would add a line of plain text to the typing it follows, and the
    // typing after it to it.
    if (!FEditing)
        StartNewStep();
    Edit([&] { TRichViewEdit::insertFromMimeData(ASource); });
    FInsertedData = true;
    StartNewStep();
}

void TZELdit::focusInEvent(QFocusEvent* AEvent) {
    // The caret comes from elsewhere; a menu or another window that closes
    // leaves it where it was.
    if (AEvent->reason() != Qt::PopupFocusReason && AEvent->reason() != Qt::ActiveWindowFocusReason)
        StartNewStep();
    TRichViewEdit::focusInEvent(AEvent);
}

bool TZELdit::CanUndo() const {
    return FSharedUndo ? FSharedUndo->CanUndo() : document()->isUndoAvailable();
}

bool TZELdit::CanRedo() const {
    return FSharedUndo ? FSharedUndo->CanRedo() : document()->isRedoAvailable();
}

void TZELdit::Undo() {
    if (FSharedUndo) {
        FSharedUndo->Undo();
        return;
    }
    undo();
    StartNewStep();
}

void TZELdit::Redo() {
    if (FSharedUndo) {
        FSharedUndo->Redo();
        return;
    }
    redo();
    StartNewStep();
}

bool TZELdit::focusNextPrevChild(bool ANext) {
    Q_EMIT TabPressed(ANext);
    return true;
}

QMimeData* TZELdit::createMimeDataFromSelection() const {
    if (PlainTextMark != kPlainTextMark)
        return TRichViewEdit::createMimeDataFromSelection();
    auto* data = new QMimeData;
    data->setText(SelectedText());
    return data;
}

bool TZELdit::canInsertFromMimeData(const QMimeData* ASource) const {
    TCellPasteRules* rules = PasteRules();
    if (!rules || !ASource)
        return TRichViewEdit::canInsertFromMimeData(ASource);
    switch (rules->Takes(*this, *ASource)) {
    case TCellPasteRules::TTake::Nothing:
        return false;
    case TCellPasteRules::TTake::AsEditor:
        return TRichViewEdit::canInsertFromMimeData(ASource);
    default:
        return true;
    }
}

bool TZELdit::DragTakesOnlyPart(const QDropEvent* AEvent) {
    if (!FDragPart) {
        TCellPasteRules* rules = PasteRules();
        const QMimeData* data = AEvent->mimeData();
        FDragPart = rules && data && rules->TakesOnlyPart(*this, *data);
    }
    return *FDragPart;
}

void TZELdit::AnswerPartAsCopy(QDropEvent* AEvent) {
    // Another program takes the answer to its drag's last move, or to its
    // drop, for what the drop did: a move would delete what this cell left
    // out.
    if (!AEvent->isAccepted() || AEvent->dropAction() != Qt::MoveAction || !DragTakesOnlyPart(AEvent))
        return;
    if (AEvent->possibleActions() & Qt::CopyAction) {
        AEvent->setDropAction(Qt::CopyAction);
    } else {
        AEvent->setDropAction(Qt::IgnoreAction);
        AEvent->ignore();
    }
}

void TZELdit::dragEnterEvent(QDragEnterEvent* AEvent) {
    // Each drag brings data of its own (another program's come in one
    // object that Qt fills anew for each).
    FDragPart.reset();
    TRichViewEdit::dragEnterEvent(AEvent);
    AnswerPartAsCopy(AEvent);
}

void TZELdit::dragMoveEvent(QDragMoveEvent* AEvent) {
    TRichViewEdit::dragMoveEvent(AEvent);
    AnswerPartAsCopy(AEvent);
}

void TZELdit::dragLeaveEvent(QDragLeaveEvent* AEvent) {
    FDragPart.reset();
    TRichViewEdit::dragLeaveEvent(AEvent);
}

bool TZELdit::DropsOntoSelection(const QDropEvent* AEvent) const {
    const QTextCursor selection = textCursor();
    if (AEvent->source() != viewport() || !selection.hasSelection())
        return false;
    const int at = cursorForPosition(AEvent->position().toPoint()).position();
    return selection.selectionStart() <= at && at <= selection.selectionEnd();
}

void TZELdit::dropEvent(QDropEvent* AEvent) {
    // The selection moved onto itself, inside it or at an edge, stays as it
    // is: Qt's editor would take it out and put it back, an edit that
    // changes nothing but the exam's state and the history. (A copy there
    // is made as Qt makes it.)
    if (AEvent->dropAction() == Qt::MoveAction && DropsOntoSelection(AEvent)) {
        QDragLeaveEvent leave;
        TRichViewEdit::dragLeaveEvent(&leave);
        FDragPart.reset();
        AEvent->acceptProposedAction();
        return;
    }
    // A move this cell takes only in part (a plain cell leaves a link or a
    // picture out, a choice a link) is taken as a copy: what the cell
    // leaves stays where it was.
    const bool part = AEvent->dropAction() == Qt::MoveAction && DragTakesOnlyPart(AEvent);
    FDragPart.reset();
    if (part && !(AEvent->possibleActions() & Qt::CopyAction)) {
        // A drag that may only move takes nothing here: it ends as one
        // that left the cell.
        QDragLeaveEvent leave;
        TRichViewEdit::dragLeaveEvent(&leave);
        AEvent->setDropAction(Qt::IgnoreAction);
        AEvent->ignore();
        return;
    }
    if (part)
        AEvent->setDropAction(Qt::CopyAction);
    const bool fromHere = AEvent->source() == viewport();
    const int steps = document()->availableUndoSteps();
    TRichViewEdit::dropEvent(AEvent);
    if (!AEvent->isAccepted())
        return;
    if (part)
        AEvent->setDropAction(Qt::CopyAction);
    // A drop that inserted nothing takes nothing away from where it came
    // from either.
    if (!fromHere && document()->availableUndoSteps() == steps) {
        AEvent->setDropAction(Qt::IgnoreAction);
        AEvent->ignore();
        return;
    }
    // The author goes on typing here, also after a drop from another
    // window or program: the desktop leaves the keys where the drag came
    // from.
    if (!fromHere && focusPolicy() != Qt::NoFocus && !isReadOnly()) {
        if (QWidget* top = window(); !top->isActiveWindow())
            top->activateWindow();
        setFocus(Qt::MouseFocusReason);
    }
}

void TZELdit::paintEvent(QPaintEvent* AEvent) {
    TRichViewEdit::paintEvent(AEvent);
    if (auto* spelling = document()->findChild<TLiveSpelling*>(QString(), Qt::FindDirectChildrenOnly))
        spelling->PaintMarks(AEvent->rect());
}

void TZELdit::mousePressEvent(QMouseEvent* AEvent) {
    StartNewStep();
    Q_EMIT MouseDown(AEvent);
    TRichViewEdit::mousePressEvent(AEvent);
}

void TZELdit::mouseReleaseEvent(QMouseEvent* AEvent) {
    Q_EMIT MouseUp(AEvent);
    TRichViewEdit::mouseReleaseEvent(AEvent);
}

namespace {

bool IsPointerEvent(QEvent::Type AType) {
    switch (AType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Counts a pointer event in for as long as it is handled.
class TPointerScope {
public:
    explicit TPointerScope(int& ADepth) : FDepth(ADepth) { ++FDepth; }
    ~TPointerScope() { --FDepth; }
    TPointerScope(const TPointerScope&) = delete;
    TPointerScope& operator=(const TPointerScope&) = delete;

private:
    int& FDepth;
};

}  // namespace

bool TZELdit::viewportEvent(QEvent* AEvent) {
    if (!IsPointerEvent(AEvent->type()))
        return TRichViewEdit::viewportEvent(AEvent);
    TPointerScope scope(FPointerDepth);
    if (AEvent->type() != QEvent::Drop)
        return TRichViewEdit::viewportEvent(AEvent);
    const int steps = document()->availableUndoSteps();
    const bool handled = TRichViewEdit::viewportEvent(AEvent);
    if (AEvent->isAccepted())
        Q_EMIT Dropped(static_cast<QDropEvent*>(AEvent), steps);
    return handled;
}

void TZELdit::AsPointerInput(const std::function<void()>& AWork) {
    TPointerScope scope(FPointerDepth);
    AWork();
}

void TZELdit::timerEvent(QTimerEvent* AEvent) {
    // The auto-scroll tick moves the pointer on as a move does.
    TPointerScope scope(FPointerDepth);
    TRichViewEdit::timerEvent(AEvent);
}

void TZELdit::contextMenuEvent(QContextMenuEvent* AEvent) {
    if (!FPopupMenu) {
        TRichViewEdit::contextMenuEvent(AEvent);
        return;
    }
    if (!textCursor().hasSelection())
        setTextCursor(cursorForPosition(AEvent->pos()));
    Q_EMIT PopupRequested(this);
    FPopupMenu->popup(AEvent->globalPos());
}

QString TZELdit::SelectMisspelledWordAtCaret(TSpellChecker& AChecker) {
    QTextCursor cursor = textCursor();
    if (!AChecker.IsAvailable())
        return {};
    const QTextBlock block = cursor.block();
    const QString text = block.text();
    const int at = cursor.position() - block.position();
    // A selection counts only when it is the word itself (the menu opened on
    // it before).
    const int anchor = cursor.anchor() - block.position();
    for (const TWordSpan& word : MisspelledWords(text, AChecker))
        if (cursor.hasSelection() ? (std::min(at, anchor) == word.Start && std::max(at, anchor) == word.Start + word.Length)
                                  : (word.Start <= at && at <= word.Start + word.Length)) {
            cursor.setPosition(block.position() + word.Start);
            cursor.setPosition(block.position() + word.Start + word.Length, QTextCursor::KeepAnchor);
            setTextCursor(cursor);
            return text.mid(word.Start, word.Length);
        }
    return {};
}

namespace {

// The longest a step of checking holds the event loop.
constexpr qint64 kStepMilliseconds = 20;
// An edit of at most this many characters of paragraphs is checked at
// once, so that a typed word is marked before the next key; a larger one
// (a loaded text, a paste) waits for the steps.
constexpr int kCheckedAtOnce = 20000;

// Each check pass of every editor has its own number, so that a state one
// pass left on a paragraph never passes for another's.
int NewGeneration() {
    static int last = 0;
    if (++last < 1)
        last = 1;
    return last;
}

// The misspelled words of a paragraph, kept with it.
class TSpellingMarks final : public QTextBlockUserData {
public:
    explicit TSpellingMarks(QList<QPair<int, int>> ARanges) : Ranges(std::move(ARanges)) {}
    QList<QPair<int, int>> Ranges;
};

void DrawWave(QPainter& APainter, qreal AFrom, qreal ATo, qreal AY) {
    constexpr qreal kHalf = 1.5;
    QPainterPath path(QPointF(AFrom, AY));
    bool up = true;
    for (qreal x = AFrom + 2 * kHalf; x - 2 * kHalf < ATo; x += 2 * kHalf, up = !up)
        path.lineTo(std::min(x, ATo), AY + (up ? -kHalf : kHalf));
    APainter.drawPath(path);
}

}  // namespace

TLiveSpelling::TLiveSpelling(TZELdit* AEditor, TSpellChecker* AChecker)
    : QObject(AEditor->document()),
      FEditor(AEditor),
      FDocument(AEditor->document()),
      FChecker(AChecker),
      FTimer(new QTimer(this)),
      FGeneration(NewGeneration()) {
    FTimer->setInterval(0);
    connect(FTimer, &QTimer::timeout, this, &TLiveSpelling::Step);
    connect(FDocument, &QTextDocument::contentsChange, this, &TLiveSpelling::ContentsChange);
    // A scroll (the bar, the wheel, Ctrl+End, Page Down) moves the view
    // before anything paints it; the steps from the top would reach the
    // paragraphs it shows only seconds later in a long text.
    connect(AEditor->verticalScrollBar(), &QScrollBar::valueChanged, this, &TLiveSpelling::ViewMoved);
    connect(AEditor->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TLiveSpelling::ViewMoved);
    AEditor->viewport()->installEventFilter(this);
    // A page on show may hold marks of words learned while it was hidden.
    AEditor->installEventFilter(this);
    FCheckerWords = AChecker ? AChecker->WordsGeneration() : 0;
    // The text already there is checked from the first step on.
    Schedule(0);
}

TLiveSpelling::~TLiveSpelling() {
    if (!FDocument)
        return;
    for (QTextBlock block = FDocument->begin(); block.isValid(); block = block.next())
        if (dynamic_cast<TSpellingMarks*>(block.userData())) {
            block.setUserData(nullptr);
            FMarksChanged = true;
        }
    RepaintChanged();
}

void TLiveSpelling::SetChecker(TSpellChecker* AChecker) { FChecker = AChecker; }

void TLiveSpelling::Recheck() {
    FGeneration = NewGeneration();
    FCheckerWords = FChecker ? FChecker->WordsGeneration() : 0;
    Schedule(0);
    // What the author sees changes before the menu has closed.
    Step();
}

void TLiveSpelling::Schedule(int ABlockNumber) {
    FSweepFrom = FSweepFrom < 0 ? ABlockNumber : std::min(FSweepFrom, ABlockNumber);
    if (!FTimer->isActive())
        FTimer->start();
}

void TLiveSpelling::RepaintChanged() {
    if (FMarksChanged && FEditor && FEditor->isVisible())
        FEditor->viewport()->update();
    FMarksChanged = false;
}

void TLiveSpelling::ContentsChange(int AFrom, int /*ARemoved*/, int AAdded) {
    if (!FDocument)
        return;
    const QTextBlock first = FDocument->findBlock(AFrom);
    if (!first.isValid())
        return;
    QTextBlock last = FDocument->findBlock(AFrom + AAdded);
    if (!last.isValid())
        last = FDocument->lastBlock();
    const bool atOnce = last.position() + last.length() - first.position() <= kCheckedAtOnce;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (atOnce) {
            CheckBlock(block);
        } else {
            block.setUserState(-1);
            if (dynamic_cast<TSpellingMarks*>(block.userData()))
                block.setUserData(nullptr);
        }
        if (block == last)
            break;
    }
    if (!atOnce)
        Schedule(first.blockNumber());
    RepaintChanged();
}

bool TLiveSpelling::CheckInView(const QElapsedTimer& AClock) {
    if (!FEditor || !FEditor->isVisible())
        return true;
    // A cell in a scrolled stack shows only part of itself.
    const QRect shown = FEditor->viewport()->visibleRegion().boundingRect();
    if (shown.isEmpty())
        return true;
    QTextBlock block = FEditor->cursorForPosition(shown.topLeft()).block();
    const QTextBlock last = FEditor->cursorForPosition(shown.bottomRight()).block();
    for (; block.isValid(); block = block.next()) {
        if (!IsChecked(block)) {
            CheckBlock(block);
            if (AClock.elapsed() >= kStepMilliseconds)
                return false;
        }
        if (block == last)
            break;
    }
    return true;
}

void TLiveSpelling::ViewMoved() {
    if (FSweepFrom < 0 || FCheckingView)
        return;
    FCheckingView = true;
    QElapsedTimer clock;
    clock.start();
    // What does not fit the step's time is the next step's first work.
    CheckInView(clock);
    FCheckingView = false;
    RepaintChanged();
}

bool TLiveSpelling::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::Show && FEditor && AWatched == FEditor.data() && FChecker &&
        FChecker->WordsGeneration() != FCheckerWords)
        Recheck();
    // The editor lays itself out for a new size after this; what it shows
    // then is checked at the start of the next pass, before the steps.
    if (AEvent->type() == QEvent::Resize && FEditor && AWatched == FEditor->viewport() && !FViewCheckPosted) {
        FViewCheckPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                FViewCheckPosted = false;
                ViewMoved();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(AWatched, AEvent);
}

void TLiveSpelling::Step() {
    if (!FDocument || FSweepFrom < 0) {
        FTimer->stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const bool inViewDone = CheckInView(clock);
    // Only what is in view needs drawing; the rest shows its marks when it
    // scrolls in.
    RepaintChanged();
    if (!inViewDone)
        return;
    int visited = 0;
    for (QTextBlock block = FDocument->findBlockByNumber(FSweepFrom); block.isValid(); block = block.next()) {
        if (!IsChecked(block))
            CheckBlock(block);
        else if (++visited % 512 != 0)
            continue;
        if (clock.elapsed() >= kStepMilliseconds) {
            FSweepFrom = block.next().isValid() ? block.blockNumber() + 1 : -1;
            if (FSweepFrom < 0)
                FTimer->stop();
            FMarksChanged = false;
            return;
        }
    }
    FSweepFrom = -1;
    FMarksChanged = false;
    FTimer->stop();
}

void TLiveSpelling::CheckBlock(QTextBlock ABlock) {
    ABlock.setUserState(FGeneration);
    QList<QPair<int, int>> ranges;
    if (FChecker)
        for (const TWordSpan& word : MisspelledWords(ABlock.text(), *FChecker))
            ranges.append({word.Start, word.Length});
    auto* marks = dynamic_cast<TSpellingMarks*>(ABlock.userData());
    if (marks ? marks->Ranges == ranges : ranges.isEmpty())
        return;
    FMarksChanged = true;
    if (ranges.isEmpty())
        ABlock.setUserData(nullptr);
    else if (marks)
        marks->Ranges = std::move(ranges);
    else
        ABlock.setUserData(new TSpellingMarks(std::move(ranges)));
}

void TLiveSpelling::PaintMarks(const QRect& ARect) {
    if (!FEditor || !FDocument)
        return;
    QTextBlock block = FEditor->cursorForPosition(ARect.topLeft()).block();
    const QTextBlock last = FEditor->cursorForPosition(ARect.bottomRight()).block();
    QAbstractTextDocumentLayout* documentLayout = FDocument->documentLayout();
    const QScrollBar* across = FEditor->horizontalScrollBar();
    const int dx = FEditor->isRightToLeft() ? across->maximum() - across->value() : across->value();
    const int dy = FEditor->verticalScrollBar()->value();
    QPainter painter(FEditor->viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, 1));
    painter.translate(-dx, -dy);
    for (; block.isValid(); block = block.next()) {
        const auto* marks = dynamic_cast<const TSpellingMarks*>(block.userData());
        QTextLayout* layout = block.layout();
        if (marks && layout && block.isVisible()) {
            const QPointF origin = documentLayout->blockBoundingRect(block).topLeft();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int lineEnd = line.textStart() + line.textLength();
                for (const auto& [start, length] : marks->Ranges) {
                    const int from = std::max(start, line.textStart());
                    const int to = std::min(start + length, lineEnd);
                    if (from < to)
                        DrawWave(painter, origin.x() + line.cursorToX(from), origin.x() + line.cursorToX(to),
                                 origin.y() + line.y() + line.ascent() + 2);
                }
            }
        }
        if (block == last)
            break;
    }
}

QList<QPair<int, int>> TLiveSpelling::MarkedRanges(const QTextBlock& ABlock) {
    const auto* marks = dynamic_cast<const TSpellingMarks*>(ABlock.userData());
    return marks ? marks->Ranges : QList<QPair<int, int>>();
}

}  // namespace zel
