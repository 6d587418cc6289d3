#pragma once

// The program's rich-text editor: the platform editor with the three marks
// the formatting commands read (plain text only, choice cell, link forcing)
// and the mouse events the pages listen to. Live spelling underlines the
// words the checker refuses, paragraph by paragraph as they change.

#include "platform/widgets/richtext/RichView.h"

#include <QDropEvent>
#include <QPointer>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTimer>

#include <QMenu>

#include <functional>
#include <optional>

namespace zel {

class TSpellChecker;
class TZELdit;

// The rules a paste and a drop into a cell go through (plain cells on one
// line, choices without links, pictures, pasted web pages), always for the
// cell the data goes into: during a drag the focus is still in the cell the
// text came from.
class TCellPasteRules {
public:
    virtual ~TCellPasteRules() = default;
    // True when the rules took the data: they inserted what the cell keeps
    // of it, or nothing at all.
    virtual bool PasteInto(TZELdit& ACell, const QMimeData& AData) = 0;
    enum class TTake { Nothing, Part, Whole, AsEditor };
    // What a paste of AData into ACell would insert: nothing, a part of it
    // (a plain cell leaves pictures out), all of it, or what the editor's
    // own paste makes of it.
    virtual TTake Takes(const TZELdit& ACell, const QMimeData& AData) const = 0;
    // True when a paste of AData into ACell leaves part of it out: a plain
    // cell its links and pictures, a choice its links. Asked once as a drag
    // enters a cell: it may read all of the data, which Takes, asked at
    // every move of a drag and every update of the commands, does not.
    virtual bool TakesOnlyPart(const TZELdit& ACell, const QMimeData& AData) const = 0;
};

// One undo history that several editors share (the cells of a page): Undo
// and Redo in any of them take back or do again the history's last step,
// in whichever editor it lies.
class TSharedUndo : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
};

class TZELdit : public TRichViewEdit {
    Q_OBJECT
public:
    explicit TZELdit(QWidget* AParent = nullptr);

    // -100: the editor takes plain text only.
    int PlainTextMark = 0;
    // 1: rich text pasted loses its hyperlinks.
    int ChoiceCellMark = 0;
    // 128 while the address linker makes a link.
    int LinkForcingMark = 0;

    // The shared text popup menu; shown on a right click when set.
    void SetPopupMenu(QMenu* AMenu) { FPopupMenu = AMenu; }
    QMenu* PopupMenu() const { return FPopupMenu; }

    // The misspelled word at the caret, selected, when there is no
    // selection; empty otherwise.
    QString SelectMisspelledWordAtCaret(TSpellChecker& AChecker);

    // True while the editor handles the pointer (a click, a drag, a drop,
    // the popup menu): a caret moved then is where the author points, so
    // nothing scrolls to it.
    bool IsPointerInput() const { return FPointerDepth > 0; }

    // The rules every cell pastes and takes drops by; the newest installed
    // that is still there serves.
    static void AddPasteRules(TCellPasteRules* ARules);
    static void RemovePasteRules(TCellPasteRules* ARules);
    static TCellPasteRules* PasteRules();

    // Undo and Redo by keys, the tool bar and the menu go to the history the
    // editor shares with others when it has one, else to its own document's.
    void SetSharedUndo(TSharedUndo* AHistory) { FSharedUndo = AHistory; }
    TSharedUndo* SharedUndo() const { return FSharedUndo; }
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();

    // The caret the drag's end keeps is where the author pointed.
    void AsPointerInput(const std::function<void()>& AWork) override;

    // The next edit makes an undo step of its own instead of joining the
    // last one: the caret came from elsewhere, or another step was made or
    // taken back in between. (Qt joins typing that goes on from a text's
    // last typing to that typing's step, wherever the history is now.)
    void StartNewStep() {
        FNewStep = true;
        FDeleting = 0;
    }

Q_SIGNALS:
    void MouseDown(QMouseEvent* AEvent);
    void MouseUp(QMouseEvent* AEvent);
    // Enter (character 13) was typed.
    void EnterPressed();
    // The popup menu is about to open for this editor.
    void PopupRequested(zel::TZELdit* AEditor);
    // Tab and Shift+Tab leave the cell instead of typing a tab.
    void TabPressed(bool AForward);
    // A drop was taken; the document had AUndoStepsBefore undo steps
    // before it.
    void Dropped(QDropEvent* AEvent, int AUndoStepsBefore);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void inputMethodEvent(QInputMethodEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    bool viewportEvent(QEvent* AEvent) override;
    // The editor's own timer drags a selection on while the pointer is
    // outside.
    void timerEvent(QTimerEvent* AEvent) override;
    bool focusNextPrevChild(bool ANext) override;
    // Live spelling's marks go over the text.
    void paintEvent(QPaintEvent* AEvent) override;
    // A plain-text cell puts plain text only on the clipboard.
    QMimeData* createMimeDataFromSelection() const override;
    // A drop is a paste into this cell: the cell's rules decide what it
    // takes, and the drag is refused where they take nothing. A move the
    // cell takes only in part is answered as a copy from the drag's entry
    // to its drop, so that the program it comes from keeps what the cell
    // leaves out.
    bool canInsertFromMimeData(const QMimeData* ASource) const override;
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    // A paste, by keys or by command, and a drop.
    void insertFromMimeData(const QMimeData* ASource) override;

private:
    // Makes AEdit a step of its own when one is due. ADeletion: the key of
    // a plain Backspace or Delete, whose run goes on in the step it began.
    void Edit(const std::function<void()>& AEdit, int ADeletion = 0);
    // Whether the drag over the cell brings what the cell takes only in
    // part: read as the drag enters, kept until it leaves or drops.
    bool DragTakesOnlyPart(const QDropEvent* AEvent);
    // A move the cell takes only in part becomes a copy.
    void AnswerPartAsCopy(QDropEvent* AEvent);
    // The drop brings the cell's own selection back inside it or to an edge.
    bool DropsOntoSelection(const QDropEvent* AEvent) const;

    QPointer<QMenu> FPopupMenu;
    QPointer<TSharedUndo> FSharedUndo;
    std::optional<bool> FDragPart;
    int FPointerDepth = 0;
    bool FNewStep = true;
    // The key of the plain deletions the last step began with and still
    // makes; 0: none.
    int FDeleting = 0;
    bool FEditing = false;
    // The edit under way pasted or dropped data.
    bool FInsertedData = false;
    // The document's revision at the last edit or caret move: a caret that
    // moves at the same revision moved without an edit.
    int FCaretRevision = -1;
};

// Marks misspelled words of one editor with a red wavy underline. The marks
// are kept beside the paragraphs and drawn over the text: they never become
// part of the document, nor make it lay anything out again. A small
// edit is checked at once; a large text (a loaded description, a paste) is
// checked in short steps between events, the paragraphs in view first, so
// that the window keeps answering however long the text is. Whenever the
// view moves, what it shows now is checked before the steps go on.
class TLiveSpelling : public QObject {
    Q_OBJECT
public:
    TLiveSpelling(TZELdit* AEditor, TSpellChecker* AChecker);
    ~TLiveSpelling() override;
    // Every paragraph checks against AChecker from now on.
    void SetChecker(TSpellChecker* AChecker);
    // Checks every paragraph again (a word learned, another checker): those
    // in view at once, the rest in steps. An editor shown after the checker
    // learned or ignored a word does this by itself.
    void Recheck();
    // No paragraph waits for its check.
    bool IsComplete() const { return FSweepFrom < 0; }
    // The paragraph ranges marked in the block, for checks.
    static QList<QPair<int, int>> MarkedRanges(const QTextBlock& ABlock);
    // Draws the marks of the paragraphs within ARect of the editor's viewport.
    void PaintMarks(const QRect& ARect);

private:
    void ContentsChange(int AFrom, int ARemoved, int AAdded);
    void Step();
    // The editor scrolled or grew: what it shows is checked now, within a
    // step's time, and the steps go on with the rest of it first.
    void ViewMoved();
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    // Checks the unchecked paragraphs the editor shows; false when the
    // step's time ran out.
    bool CheckInView(const QElapsedTimer& AClock);
    bool IsChecked(const QTextBlock& ABlock) const { return ABlock.userState() == FGeneration; }
    void CheckBlock(QTextBlock ABlock);
    void Schedule(int ABlockNumber);
    // Marks that changed in view are drawn.
    void RepaintChanged();

    QPointer<TZELdit> FEditor;
    QPointer<QTextDocument> FDocument;
    TSpellChecker* FChecker;
    QTimer* FTimer;
    // A paragraph is checked when its user state is this; a recheck moves
    // it on, so that no paragraph has to be visited to forget its check.
    int FGeneration = 1;
    // The checker's words generation the marks were made with.
    int FCheckerWords = 0;
    // The first paragraph that may still wait for its check; -1: none.
    int FSweepFrom = -1;
    bool FMarksChanged = false;
    // A check of the view is under way or waits for the next pass.
    bool FCheckingView = false;
    bool FViewCheckPosted = false;
};

}  // namespace zel
