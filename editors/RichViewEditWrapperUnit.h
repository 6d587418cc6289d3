#pragma once

// The edit tables of an editor page and the wrapper that fills them from a
// question's text blocks and writes them back. An edit table is a grey
// caption over one or more editable cells; the tables stand one under the
// other in a scrolling stack, and Tab walks from cell to cell and out of
// the page at either end.

#include "editors/ZELdit.h"

#include <QFrame>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <map>
#include <vector>

class QLabel;
class QTextDocument;
class QTimer;
class QVBoxLayout;

namespace zel {

class TEditorPrompter;
class TStream;
class TRVStyle;

class TEditTable : public QFrame {
    Q_OBJECT
public:
    TEditTable(const QString& ACaption, int ARowCount, const QString& ATag, QWidget* AParent);

    // Rows: 0 the caption, 1 .. RowCount - 1 the cells.
    int RowCount() const { return static_cast<int>(FCells.size()) + 1; }
    TZELdit* Cell(int ARow) const;
    int RowOf(const TZELdit* ACell) const;
    QString Tag() const { return FTag; }
    QLabel* CaptionLabel() const { return FCaption; }
    // A new row at the end (its cell is made like the others).
    TZELdit* AddRow();
    void RemoveLastRow();

Q_SIGNALS:
    void CellMade(zel::TZELdit* ACell);

private:
    TZELdit* MakeCell();

    QLabel* FCaption;
    QVBoxLayout* FLayout;
    std::vector<TZELdit*> FCells;
    QString FTag;
};

// The undo history of a page: the steps of all its cells in the order they
// were made, a text moved from one cell into another one step. A step holds,
// for each cell it changed, where that cell's own history stood before and
// after it; Undo and Redo take the cells' histories there, so that a moved
// text is never taken back from one cell only.
class TPageUndo : public TSharedUndo {
    Q_OBJECT
public:
    explicit TPageUndo(QObject* AParent = nullptr);

    void AddCell(TZELdit* ACell);
    // Forgets every step (a question loaded).
    void Clear();
    // Forgets every step, the cells' own histories too: rows were added,
    // removed or made anew, and no step reaches back across that.
    void ClearWithCells();
    // The steps made after Mark() become one.
    int Mark() const { return static_cast<int>(FUndoSteps.size()); }
    void JoinFrom(int AMark);

    bool CanUndo() const override;
    bool CanRedo() const override;
    void Undo() override;
    void Redo() override;

    // The cell an Undo or Redo changed, to be shown.
    std::function<void(TZELdit*)> OnShowCell;

private:
    struct TPart {
        QPointer<TZELdit> Cell;
        QPointer<QTextDocument> Document;
        int Before = 0;
        int After = 0;
    };
    using TStep = std::vector<TPart>;
    enum class TState { Done, Undone, Broken };

    void StepAdded(TZELdit* ACell);
    // An edit was made: what was undone cannot be done again, in any cell.
    void NewEdit(QTextDocument* ADocument);
    static TState StateOf(const TStep& AStep);
    void Replay(const TStep& AStep, bool AUndo);

    std::vector<TStep> FUndoSteps;
    std::vector<TStep> FRedoSteps;
    std::vector<QPointer<TZELdit>> FCells;
    // Where each cell's history stood after the last step the page knows.
    std::map<const QTextDocument*, int> FStamps;
    bool FReplaying = false;
};

// The scrolling stack of edit tables: the page's text editor. The cells
// grow with their text and have no scroll range of their own, so the stack
// keeps the caret of the cell being edited in view and pages by its own
// height.
class TCellStack : public QScrollArea {
    Q_OBJECT
public:
    explicit TCellStack(QWidget* AParent = nullptr);

    void SetStyle(TRVStyle* AStyle) { FStyle = AStyle; }
    TRVStyle* Style() const { return FStyle; }

    // A table that is not AKeepable (its rows carry controls of their own)
    // is always made anew and deleted when removed.
    TEditTable* AddTable(const QString& ACaption, int ARowCount, const QString& ATag, bool AKeepable = true);
    int TableCount() const { return static_cast<int>(FTables.size()); }
    TEditTable* Table(int AIndex) const { return FTables.at(AIndex); }
    TEditTable* TableOf(const TZELdit* ACell) const;
    // Removes every table.
    void ClearTables();
    // With this set, removed tables are kept out of sight and AddTable gives
    // one back, emptied, for the same caption, rows and tag: making the
    // cells again was most of what loading a question's text cost. Only for
    // editors whose tables keep no state beyond their cells' text.
    void SetKeepsTables(bool AValue) { FKeepsTables = AValue; }
    // Gives the tables their geometry now instead of at the next show.
    void LayoutTables();
    std::vector<TZELdit*> Cells() const;

    // The cell that has or last had the focus, or where a search found its
    // text (the search may run from another window, so no focus arrives).
    TZELdit* CurrentCell() const { return FCurrentCell; }
    void SetCurrentCell(TZELdit* ACell) { FCurrentCell = ACell; }
    // Starts editing a cell: the focus goes there and the stack shows it,
    // when the stack is shown and may take the focus.
    void StartEditing(TEditTable* ATable, int ARow);
    // While false (loading) the cells do not take the focus and the stack
    // follows no caret.
    void SetAcceptFocus(bool AValue);
    // The one undo history of all the cells.
    TPageUndo* UndoHistory() const { return FUndo; }

Q_SIGNALS:
    void CellMade(zel::TZELdit* ACell);
    void CellEntered(zel::TZELdit* ACell);
    void TableLeft(zel::TEditTable* ATable, bool AForwards);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void AdoptCell(TEditTable* ATable, TZELdit* ACell);
    void CellTab(TZELdit* ACell, bool AForward);
    // A drag-selection held beyond the stack's top or bottom edge scrolls
    // the stack toward the pointer, as a text editor's does; true when the
    // event was taken.
    bool DragSelectEvent(TZELdit* ACell, QEvent* AEvent);
    void DragScrollStep();
    // The selection is extended to the pointer, held within what is shown.
    void ExtendDragSelection();
    // Text dragged over the cells and held near or beyond the stack's top
    // or bottom edge scrolls the stack toward the pointer, so that it can be
    // dropped into a cell out of view.
    void TextDragEvent(QEvent* AEvent);
    // How far the pointer stands into the band at the top (negative) or the
    // bottom edge that scrolls a text drag; 0 elsewhere.
    int TextDragReach() const;
    void TextDragScrollStep();
    void StopTextDragScroll();
    // Scrolls the caret of the cell it last moved in into view, when that
    // cell is the one being edited.
    void FollowCaret();
    // Page Up and Down of a cell: the caret moves by what the stack shows.
    void PageCaret(TZELdit* ACell, bool ADown, bool AKeepAnchor);
    // Text was dropped into ACell, from another cell, the same one or
    // another program.
    void CellDropped(TZELdit* ACell, QDropEvent* AEvent, int AUndoStepsBefore);
    // The cell an Undo or Redo changed becomes the current one.
    void ShowUndoneCell(TZELdit* ACell);

    QWidget* FContent;
    QVBoxLayout* FLayout;
    std::vector<TEditTable*> FTables;
    std::vector<TEditTable*> FSpareTables;
    std::vector<TEditTable*> FUnkeptTables;
    bool FKeepsTables = false;
    QPointer<TZELdit> FCurrentCell;
    QPointer<TZELdit> FCaretCell;
    QTimer* FFollowTimer;
    // The cell the left button was pressed in, its selection before the
    // press, and where the pointer is while its drag is beyond an edge.
    QPointer<TZELdit> FDragCell;
    int FPressAnchor = -1;
    int FPressPosition = -1;
    QPoint FDragPos;
    Qt::KeyboardModifiers FDragModifiers;
    QTimer* FDragTimer;
    bool FSendingDrag = false;
    // The text drag over the cells: the drag object, when this program runs
    // it, and the timer of its scroll.
    QPointer<QObject> FTextDrag;
    bool FTextDragIsOurs = false;
    bool FTextDragOverCell = false;
    QTimer* FTextDragTimer;
    TRVStyle* FStyle = nullptr;
    bool FAcceptFocus = true;
    TPageUndo* FUndo;
    // The page's steps when the drop under way began: they and the drop's
    // own become one.
    int FDropMark = -1;
};

using TFrameLeaveEvent = std::function<void(QObject* ASender, bool AGoToNextTabItem)>;

class TRichViewEditWrapper : public QObject {
    Q_OBJECT
public:
    explicit TRichViewEditWrapper(TCellStack* ARichViewEdit, TEditorPrompter* APrompter = nullptr);
    ~TRichViewEditWrapper() override;

    std::function<void(QObject*)> OnTextEnter;
    std::function<void(QObject*)> OnContentChanged;
    TFrameLeaveEvent OnFrameLeave;

    bool RequireSaving() const { return FRequireSaving; }
    void SetRequireSaving(bool AValue) { FRequireSaving = AValue; }
    QString SelectedText() const;

    TCellStack* Editor() const { return FQuestionRichViewEdit; }
    TEditTable* QuestionTextTable() const { return FQuestionTextTable; }
    TEditTable* ExplanationTextTable() const { return FExplanationTextTable; }

    // The blocks in plain-length coding (versions 11, 21, 22) or in the
    // scrambled one; LoadQuestionTextOfVersion chooses by the version.
    void LoadQuestionText(TStream& ASourceStream);
    void LoadQuestionTextZEL30Format(TStream& ASourceStream);
    void LoadQuestionTextOfVersion(TStream& ASourceStream, int AFormatVersion);
    // Writes both blocks, scrambled, when the cells changed.
    virtual void SaveQuestionText(TStream& ADestStream);
    virtual bool FindText(const QString& ATextToFind, TRVESearchOptions ASearchOptions);
    virtual void Clear();
    void BeginEdit();
    void ScrollToBegin();
    // A wheel notch over the editor scrolls it two steps.
    bool MouseWheel(int AX, int AY, int ADelta);
    void MoveCursorToBottom();
    void InsertText(const QString& AText);

protected:
    virtual void CellEditorCreated(TEditTable* ATable, int ARow, TZELdit* ACell);
    virtual void CellMayBeEdited(TEditTable* ATable, int ARow, bool& AAllowed);
    virtual void TableLeft(TEditTable* ATable, bool AForwards);
    virtual void CreateTables();
    virtual void LoadBody(TStream& AStream, bool AScrambled);

    // Fills a cell from a document and the document of a cell.
    void SetCellDocument(TEditTable* ATable, int ARow, const TRichDocument& ADocument);
    TRichDocument CellDocument(TEditTable* ATable, int ARow) const;
    // Reads one block in the coding given; false when it does not decode.
    bool ReadBlock(TStream& AStream, bool AScrambled, TRichDocument& ADocument) const;
    void WriteBlock(TStream& ADest, TEditTable* ATable, int ARow) const;

    TCellStack* FQuestionRichViewEdit;
    TEditorPrompter* FPrompter;
    TEditTable* FQuestionTextTable = nullptr;
    TEditTable* FExplanationTextTable = nullptr;
    bool FOnTextEnterIsEnabled = false;
    bool FRequireSaving = false;

private:
    void Load(TStream& ASourceStream, bool AScrambled);
    void HookCell(TZELdit* ACell);
};

}  // namespace zel
