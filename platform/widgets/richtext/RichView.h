#pragma once

// The read-only view and the editor of rich-text documents. Both lay out and
// draw through QTextEdit; the view shows a TRichDocument that the caller
// builds and then formats, the editor edits a QTextDocument and gives the
// document back on request.

#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichTextConvert.h"
#include "platform/widgets/richtext/TextPressEnd.h"

class QMimeData;
class QTimer;

namespace zel {

class TStream;

// MIME type under which the editors put documents on the clipboard.
inline constexpr const char* kRichDocumentMimeType = "application/x-zel-richtext";
// Beside it, which run of a program wrote the document: its style numbers
// beyond the standard ones are that run's, and another designer's mean
// other styles here.
inline constexpr const char* kRichDocumentWriterMimeType = "application/x-zel-richtext-writer";
// Beside it too, the styles the document uses by its numbers: another run
// takes them into its own sheet and reads the document by them.
inline constexpr const char* kRichDocumentStylesMimeType = "application/x-zel-richtext-styles";


// The document a paste of AData brings, read against AStyle: our own format
// when this run wrote it or the data does not say who did; our own format
// with the styles it carries taken into AStyle when another run wrote it;
// else the RTF beside it. False when none reads.
bool ReadPastedDocument(const QMimeData& AData, TRVStyle& AStyle, TRichDocument& ADocument);
// Puts ADocument, made on AStyle, into AData in our own format, with the
// styles it uses and the mark of this run.
void WriteRichDocumentData(QMimeData& AData, const TRichDocument& ADocument, const TRVStyle& AStyle);
// What a copy or a drag of ASelection gives, from an editor and a view
// alike: its plain text without stand-ins, our own format and RTF, read
// against AStyle. A view's boxes to answer with (AControls false) are left
// out.
QMimeData* SelectionData(const QTextCursor& ASelection, TRVStyle& AStyle, bool AControls);

// An item of a shown document: the document that holds it (the view's own or
// a cell's), its number there, and the number of the item of the view's own
// document that holds it (a table for items in cells).
struct TRichItemRef {
    TRichDocument* Document = nullptr;
    int ItemNo = -1;
    int TopItemNo = -1;

    bool IsValid() const { return Document && ItemNo >= 0 && ItemNo < Document->ItemCount(); }
    TRichItem* Item() const { return IsValid() ? &Document->Items[ItemNo] : nullptr; }
};

// What WidenTablesToContent changed in a document, with the formats it
// replaced: the caller puts them back before it changes the document or
// fits it again at another width.
struct TTableFit {
    std::vector<std::pair<QPointer<QTextTable>, QTextTableFormat>> Tables;
    std::vector<std::pair<QTextCursor, QTextBlockFormat>> Blocks;
    // The author's tables in a view's page cells given their own width.
    std::vector<std::pair<QPointer<QTextTable>, QTextTableFormat>> Sized;

    bool IsEmpty() const { return Tables.empty() && Blocks.empty() && Sized.empty(); }
    void Restore();
    // Puts back what was widened to content, keeping the widths of Sized:
    // a fit at another width measures their cells again anyway, and Qt
    // lays the document out once less.
    void RestoreWidened();
    // Forgets the changes without putting anything back (the document was
    // emptied).
    void Clear();
};

// A view's page tables (TRichTable::ViewPage) stand across the view, and
// the author's tables right in their cells get the width the editor's page
// gives them (a share of the room, or pixels); the author's tables inside
// those stand as Qt lays them out, in the view as in the editor.
// Qt sizes table columns by what their text needs and leaves pictures and
// controls out: a cell line that holds one wider than the cell runs past
// the cell's edge and is cut there. Such tables grow to hold their widest
// picture or control, as a paragraph's width does: a paragraph whose one
// line holds it keeps that line whole (Qt counts such a line), the column
// of a longer paragraph gets a fixed width. Inner tables go first.
void WidenTablesToContent(QTextDocument& ADocument, TTableFit& AChanged);
// Its first part: the author's tables right in the page cells get the
// width the editor's page gives them, all from one layout per width (one
// more where a table of pixels widens its cell).
void SizeTablesInPages(QTextDocument& ADocument, TTableFit& AChanged);

// Read-only view. Build Document(), then Format() to show it. Control items
// are shown by real widgets that the view owns, children of the viewport, that
// follow the layout and the scrolling; radio buttons of one view are exclusive
// as a group, but may all be unchecked by code. A widget stays with its item
// while the item stays in the document and goes with it.
class TRichView : public QTextEdit, public TPressEndTarget {
    Q_OBJECT
public:
    explicit TRichView(QWidget* AParent = nullptr);
    ~TRichView() override;

    // Past the view's own click: a drag's end is no click on a link.
    void EndPressAfterDrag(QMouseEvent* ARelease) override;

    // The style sheet (not owned); the standard sheet until one is set.
    void SetStyle(TRVStyle* AStyle);
    TRVStyle* Style() const;

    TRichDocument& Document() { return FDocument; }
    const TRichDocument& Document() const { return FDocument; }
    // Shows the document as it now is.
    void Format();
    // The same after changes that touched only the items from
    // AFirstChangedItem on (appended, deleted or altered at the end): the
    // part before stays as it is shown and laid out.
    void FormatTail(int AFirstChangedItem);
    // Empties the document (its control widgets go with it) and the display.
    void Clear();
    // Replace the document from a stream (unknown styles become 0) and format;
    // save writes it with the live state of its controls.
    void LoadFromStream(TStream& ASource);
    void SaveToStream(TStream& ADest);
    // Copies the state of the control widgets (checked, text) into the items.
    void SyncControls();

    void SetMargins(int ALeft, int ATop, int ARight, int ABottom);
    int LeftMargin() const { return FMargins[0]; }
    int TopMargin() const { return FMargins[1]; }
    int RightMargin() const { return FMargins[2]; }
    int BottomMargin() const { return FMargins[3]; }

    int VScrollPos() const;
    void SetVScrollPos(int APos);
    int VScrollMax() const;
    int HScrollPos() const;
    void SetHScrollPos(int APos);
    int HScrollMax() const;
    void ScrollToBegin();

    // Control items are shown by widgets the view makes of their kind unless
    // the caller gives its own: AddControlWidget takes AWidget as the view's
    // own and answers the key to set as the ViewKey of the control items it is
    // to show (before or after they are added to the document);
    // SetControlWidget does both for an item already in Document() or in a
    // cell of it. Either takes effect at the next Format().
    quint64 AddControlWidget(QWidget* AWidget);
    void SetControlWidget(TRichDocument& ADocument, int AItemNo, QWidget* AWidget);
    // Gives a widget of the view back to the caller, still a child of the
    // viewport: formatting no longer shows it nor deletes it. A caller that
    // shows the same kind of control for each new document keeps its
    // widgets this way instead of making new ones every time. The widget
    // stays as it is until the next Format(), which hides it unless
    // AddControlWidget took it back first: a control that stays on screen
    // from one document to the next is neither hidden nor shown again.
    void ReleaseControlWidget(QWidget* AWidget);
    // The widget of a control item, nullptr when the item is none or not shown.
    QWidget* ControlWidget(const TRichDocument* ADocument, int AItemNo) const;
    QList<QWidget*> ControlWidgets() const;

    // The item under a point of the viewport; invalid when none.
    TRichItemRef ItemAt(const QPoint& APos) const;
    // Rectangle of an item of the view's own document, in viewport coordinates.
    QRect ItemRect(int ATopItemNo) const;

    // Searches the shown text from the current selection (or from the start
    // or end); a hit is selected and scrolled into view.
    bool FindText(const QString& AText, TRVESearchOptions AOptions);
    QString SelectedText() const;

    // Choice rows that draw no colour over the view may be shown as
    // paragraphs instead of tables (see RewriteRichDocumentTail): they look
    // and stand the same and cost Qt's layout less, and what is copied or
    // read of the selection is what their tables give, to assistive
    // technology too. Off until set (set it before the view is first read
    // by assistive technology); takes effect at the next Format().
    void SetChoiceRowsAsParagraphs(bool AValue) { FChoiceRowsAsParagraphs = AValue; }

    // True while Format() rewrites the document: the extent it reports
    // meanwhile is not final, and Formatted() follows.
    bool Formatting() const { return FFormatting; }

Q_SIGNALS:
    // A hyperlink item was clicked.
    void Jump(const zel::TRichItemRef& AItem, const QString& ATag);
    // A mouse button went down over the document.
    void ItemMouseDown(const zel::TRichItemRef& AItem, Qt::MouseButton AButton);
    // Format() has shown the document.
    void Formatted();

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    // Copy, drag and the selection clipboard.
    QMimeData* createMimeDataFromSelection() const override;

private:
    void ShowDocumentFrom(int AFirstItem, bool AForgetRows = true);
    // True when a choice row is shown as a paragraph.
    bool ShowsRowParagraphs() const;
    // The shown document written with every choice row as its table, into
    // ATables (empty), and the view's selection there, made as in a view
    // that shows the tables; false (ATables untouched) when no row is
    // shown as a paragraph.
    bool SelectionInTables(QTextDocument& ATables, QTextCursor& ASelection) const;
    // The shown document written into ATables (empty) with every choice row
    // as its table, fitted as a view that shows the tables fits it.
    void WriteAsTables(QTextDocument& ATables, TRichQtMap& AMap) const;
    // The view's selection made over ATables (written as AMap says).
    QTextCursor SelectionIn(QTextDocument& ATables, const TRichQtMap& AMap) const;
    // While a selection touches a view that shows rows as paragraphs, the
    // view is painted from its tables, so the selection is highlighted as
    // Qt highlights it over tables (whole rows, whole cells); false when
    // the view paints itself as usual.
    bool PaintAsTables(QPaintEvent* AEvent);
    // The shown document written with every choice row as its table
    // (WriteAsTables), kept until the document or its layout changes;
    // DropWrittenTables forgets it.
    QTextDocument& WrittenTables() const;
    void DropWrittenTables();
    // What assistive technology reads (RichViewAccessible.cpp): the written
    // tables in a text edit of its own that is never shown, laid out at the
    // view's width.
    QTextEdit& ReadingEdit() const;
    // The same place of the read document in the shown one.
    int ShownPlace(int AReadingPosition) const;
    // The view's selection made over the read document.
    QTextCursor ReadingSelection() const;
    friend class TRichViewAccessible;
    QSize ControlSize(const TRichControl& AControl) const;
    struct TControlSite {
        TRichDocument* Document = nullptr;
        int ItemNo = -1;
        int Position = -1;
        TRVVAlign VAlign = rvvaBaseline;
        QPointer<QWidget> Widget;
    };
    void ApplyMargins();
    // Tables grown to what their cells hold, at the view's present width.
    void FitTables(bool AFromOriginal);
    // Adds the choice rows shown as paragraphs whose text wraps to
    // FTableRows; false when there are none.
    bool TakeWrappedRows();
    using TWidgetsByKey = std::unordered_map<quint64, QPointer<QWidget>>;
    void AdoptControls(TWidgetsByKey& APrevious);
    void PlaceControls();
    // A new document went in at the caret, which Qt moves along to its end,
    // and the view's first show scrolls to the caret: it goes back to the
    // start, the view staying where it is.
    void CaretToStart();
    void RadioToggled(QWidget* ASender, bool AChecked);
    TRichItemRef RefAtPosition(int APosition) const;
    bool IsJump(const TRichItemRef& ARef) const;

    TRVStyle* FStyleLink = nullptr;
    std::unique_ptr<TRVStyle> FOwnStyle;
    TRichDocument FDocument;
    TRichQtMap FMap;
    std::vector<TControlSite> FSites;
    TWidgetsByKey FWidgets;  // of the control items, by their ViewKey
    std::vector<QPointer<QWidget>> FReleased;  // given back, to be hidden at the next Format()
    TTableFit FFit;
    int FFittedWidth = -1;  // the viewport's width the tables were fitted at
    bool FFormatting = false;
    bool FChoiceRowsAsParagraphs = false;
    std::vector<int> FTableRows;  // choice rows found to wrap as paragraphs, ascending
    // The document written with every row as its table (WrittenTables),
    // painted while a selection is shown and read; the edit that reads it
    // goes before it.
    mutable std::unique_ptr<QTextDocument> FTables;
    mutable TRichQtMap FTablesMap;
    mutable std::unique_ptr<QTextEdit> FReadingEdit;
    bool FPaintsTables = false;  // the last paint came from FTables
    bool FFitting = false;
    bool FFitAgain = false;
    int FMargins[4] = {0, 0, 0, 0};
    QPoint FPressPos;
    bool FPressed = false;
};

// The editor. Load a document, edit, take the document back; new text and
// formatting keep style numbers, and the sheet grows where editing made a
// look it lacked.
class TRichViewEdit : public QTextEdit, public TPressEndTarget {
    Q_OBJECT
public:
    explicit TRichViewEdit(QWidget* AParent = nullptr);
    ~TRichViewEdit() override;

    // Past what a cell adds to a release of its own.
    void EndPressAfterDrag(QMouseEvent* ARelease) override;

    void SetStyle(TRVStyle* AStyle);
    TRVStyle* Style() const;

    // A long document goes in in parts between events; what asks for the
    // document or edits it (the user's input included) gets the rest
    // written first. FinishLoading writes it now, for callers that read or
    // edit document() themselves.
    void LoadDocument(const TRichDocument& ADocument);
    void FinishLoading();
    bool IsLoading() const { return FLoadRest != nullptr; }
    TRichDocument GetDocument();
    void LoadFromStream(TStream& ASource);
    void SaveToStream(TStream& ADest);
    // Empties the document and the undo history.
    void Clear();
    void SetMargins(int ALeft, int ATop, int ARight, int ABottom);

    // 0 switches undo off. Qt keeps every step of an enabled history, so a
    // positive limit only says that undo is on.
    void SetUndoLimit(int ALimit);
    int UndoLimit() const { return FUndoLimit; }

    // Caret and selection; positions are linear character positions.
    int CaretPosition() const;
    void SetCaretPosition(int APosition, bool AKeepAnchor = false);
    bool HasSelection() const;
    QString SelectedText() const;
    void SelectCurrentWord();
    // Selects the whole item (run of one look and tag) the caret is in.
    void SelectCurrentItem();
    void DeleteSelection();
    // As TRichView::FindText, in the edited text.
    bool FindText(const QString& AText, TRVESearchOptions AOptions);
    void MoveCaretToStart();
    void MoveCaretToEnd();

    // Styles at the caret (of the character before it; with a selection,
    // the text style of its first character).
    int CurrentTextStyleNo();
    int CurrentParaStyleNo();
    QString CurrentItemTag() const;
    // True with the list style and level when the caret's paragraph is in a list.
    bool CurrentListMarker(int& AListNo, int& ALevel) const;

    // Formatting the selection (or, without one, what is typed next).
    void ApplyTextStyle(int AStyleNo);
    void ApplyParaStyle(int AParaNo);
    // Calls OnStyleConversion (OnParaStyleConversion) for each text (paragraph)
    // style in the selection and applies the number it answers.
    void ApplyStyleConversion(int AUserData);
    void ApplyParaStyleConversion(int AUserData);
    std::function<int(int AStyleNo, int AUserData)> OnStyleConversion;
    std::function<int(int AParaNo, int AUserData)> OnParaStyleConversion;
    void ApplyListStyle(int AListNo, int ALevel = 0);
    void RemoveLists();
    // Sets the tag of the selected items (or the item at the caret).
    void SetCurrentItemTag(const QString& ATag);

    // Inserting at the caret (replacing the selection).
    void InsertText(const QString& AText, int AStyleNo = -1, const QString& ATag = {});
    void InsertPicture(const TRichPicture& APicture);
    void InsertDocument(const TRichDocument& ADocument);

    // Asked before every change made by typing, pasting, cutting or
    // dropping; false refuses it. Paragraphs of read-only styles refuse
    // changes anyway.
    std::function<bool(const QTextCursor&)> OnMayEdit;
    // Asked first when something is pasted or dropped; true means handled.
    // Otherwise our own documents, RTF, pictures and plain text are taken,
    // in that order.
    std::function<bool(const QMimeData*)> OnPaste;

Q_SIGNALS:
    void CaretMoved();
    void CurrentTextStyleChanged();
    void CurrentParaStyleChanged();
    void ContentChanged();
    // Ctrl+click on a hyperlink.
    void Jump(const QString& ATag);
    void Entered();
    void Exited();

protected:
    bool event(QEvent* AEvent) override;
    bool viewportEvent(QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    bool canInsertFromMimeData(const QMimeData* ASource) const override;
    void insertFromMimeData(const QMimeData* ASource) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    bool MayEdit(const QTextCursor& ACursor) const;
    QTextCharFormat StyleCharFormat(int AStyleNo) const;
    QTextBlockFormat StyleBlockFormat(int AParaNo) const;
    void ReplaceCharStyles(const std::function<int(int)>& AMap);
    void ReplaceParaStyles(const std::function<int(int)>& AMap);
    void OnCursorMoved();
    void PrepareEmpty(int AStyleNo = 0, int AParaNo = 0);
    // Writes parts of the loading document for at most AMilliseconds, or
    // all that is left with a negative one.
    void LoadParts(qint64 AMilliseconds);

    TRVStyle* FStyleLink = nullptr;
    std::unique_ptr<TRVStyle> FOwnStyle;
    int FMargins[4] = {0, 0, 0, 0};
    int FUndoLimit = -1;
    int FLastTextStyle = -1;
    int FLastParaStyle = -1;
    bool FLoading = false;
    std::unique_ptr<TRichDocument> FLoadRest;  // the document still loading
    int FLoadNext = 0;                         // its first item not yet written
    QTimer* FLoadTimer = nullptr;
};

}  // namespace zel

Q_DECLARE_METATYPE(zel::TRichItemRef)
