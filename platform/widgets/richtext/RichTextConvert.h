#pragma once

// Conversion between our documents and QTextDocument, which does the layout,
// drawing, editing, undo and printing. Style numbers, tags, item numbers and
// the exact item data travel as format properties, so a document converted
// to Qt and back is the same document; text that an editor formatted without
// a style number gets a style found in (or added to) the sheet.

#include <QRectF>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextListFormat>

#include <functional>
#include <memory>
#include <vector>

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"

class QTextFrame;
class QTextTable;

class QPainter;

namespace zel {

// Format properties of the converted document.
enum TRichFormatProperty {
    rfpTextStyleNo = QTextFormat::UserProperty + 0x5A00,
    rfpParaStyleNo,     // block and table formats
    rfpTag,             // item tag
    rfpItemNo,          // number of the item in its own document (block items and tables)
    rfpItemKind,        // TRichItemKind of blocks that are items (break, page break)
    rfpVShift,          // the item's own vertical shift
    rfpPictureFormat,   // TRichPictureFormat
    rfpPictureData,     // the picture's original bytes
    rfpPictureSize,     // QSize: the picture item's own Width and Height
    rfpControlIndex,    // index into TRichQtMap::Controls
    rfpControlData,     // the control item, serialized
    rfpControlSize,     // QSizeF of the control object, pixels at 96 per inch
    rfpTableData,       // the table's properties, serialized
    rfpCellData,        // a cell's properties, serialized (see rfpCellsData)
    rfpListStyleNo,     // list formats
    rfpListLevel,
    rfpListStart,
    rfpListReset,
    rfpListIndent,      // indent a list level added to its block's left margin
    rfpBreakWidth,
    rfpBreakColor,
    rfpLineColor,       // the colour a break is drawn in: its own, else the text's
    rfpItemBoundary,    // set on every other of adjacent text items of one look
    rfpCellsData,       // a shown table's cells' properties, row by row (QByteArrayList)
    rfpRowParaStyles,   // a choice row shown as a paragraph: its cells' paragraph styles (QList<int>)
    rfpRowParaNo,       // ... and the paragraph style of the row's table item
    rfpRowSpacer,       // an empty block that keeps a row paragraph's room
    rfpViewPage,        // a shown table whose cells stand as the editor's page (TRichTable::ViewPage)
};

// Object type of control items in the converted document.
constexpr int kRichControlObjectType = QTextFormat::UserObject + 0x5A;

// Character and block formats of styles, and styles of formats (properties
// that Qt formats cannot hold come from ABase).
QTextCharFormat CharFormatOf(const TFontInfo& AStyle);
QTextBlockFormat BlockFormatOf(const TParaInfo& AStyle);
TFontInfo FontInfoOf(const QTextCharFormat& AFormat, const TFontInfo& ABase);
TParaInfo ParaInfoOf(const QTextBlockFormat& AFormat, const TParaInfo& ABase);

// The style number of a format: the number it carries while the format still
// has that style's look, else a style of the look found in (or added to) the
// sheet.
int TextStyleNoOf(const QTextCharFormat& AFormat, TRVStyle& AStyle);
int ParaStyleNoOf(const QTextBlockFormat& AFormat, TRVStyle& AStyle);

// Where the converted items ended up in the QTextDocument. The position of
// an item is kept here rather than in its format, so that text items of one
// look share a format.
struct TRichQtMap {
    struct TControlSite {
        const TRichDocument* Document = nullptr;
        int ItemNo = -1;
        int Position = -1;  // of the object character
    };
    struct TTopItem {
        int Start = 0;  // first position
        int End = 0;    // position after the item
        QTextFrame* Frame = nullptr;  // of a table item: a QTextTable, or a plain frame (see RewriteRichDocumentTail)
        QTextTable* Table = nullptr;  // of a table item shown as a QTextTable
    };
    // An item other than a table, in any document (the top one or a cell's):
    // its characters run from Start to End; items that hold none (list
    // markers, breaks, empty text) have Start == End at their paragraph.
    struct TItemRun {
        const TRichDocument* Document = nullptr;
        int ItemNo = -1;
        int TopItemNo = -1;  // the item of the converted document that holds it
        int Start = 0;
        int End = 0;
    };
    std::vector<TControlSite> Controls;
    std::vector<TTopItem> TopItems;  // one per item of the converted document
    std::vector<TItemRun> Runs;      // in order of position
    // The run of the item at APosition, within the block from ABlockStart:
    // the item of the character at the position, else of the one before it,
    // else the first item of an empty paragraph; nullptr when none.
    const TItemRun* RunAt(int APosition, int ABlockStart) const;
};

// Size of a control item as laid out; see RichControlSize.
using TRichControlSizer = std::function<QSize(const TRichControl&)>;

// Replaces the content of ATarget by the document. Pictures become image
// resources of ATarget; control items become objects of kRichControlObjectType
// whose size ASizer gives (RichControlSize without one). ATarget's document
// margin becomes 0.
void RichDocumentToQt(const TRichDocument& ADoc, const TRVStyle& AStyle, QTextDocument& ATarget,
                      TRichQtMap* AMap = nullptr, const TRichControlSizer& ASizer = {});
// A long document can go into a target in parts, between which the target
// already shows the ones before, when it has no tables, lists or controls.
bool RichDocumentWritesInParts(const TRichDocument& ADoc);
// Writes the part of such a document from item AFirst on, whole paragraphs
// of at least ACharacters characters in all (the rest when fewer), after
// the parts before it; from item 0 it replaces ATarget's content as
// RichDocumentToQt does. Returns the first item not yet written, the item
// count once all are.
int WriteRichDocumentPart(const TRichDocument& ADoc, int AFirst, qsizetype ACharacters, const TRVStyle& AStyle,
                          QTextDocument& ATarget);
// Shows a document whose items changed from AFirstItem on, in a target that
// shows it as it was up to there (AMap says where): what the target shows
// from there on is removed and the items from there to the end are written
// in its place, so the rest is neither converted nor laid out again. The
// rewrite starts earlier where it must: never right after a table (Qt gives
// the block after a table a format of its own) nor inside a list. Returns
// the item it started from; 0 rewrites everything into the target as it is
// (the caller empties it first). The target is only shown, never edited:
// a borderless one-cell table may stand in it as a plain QTextFrame that
// looks, and stands, as the table would (AMap has the frame, no table), and
// tables keep their cells' data in the table format (rfpCellsData); with
// ARowBackground, the colour the target shows under the document, a choice
// row of that colour whose text seems to take one line may stand as one
// paragraph that looks, and stands, as its table would (AMap has neither
// frame nor table for it) while its text takes one line; ATableRows
// (ascending) names rows that stay tables, found to wrap at this width.
// What is shown still reads back as the document.
int RewriteRichDocumentTail(const TRichDocument& ADoc, int AFirstItem, const TRVStyle& AStyle,
                            QTextDocument& ATarget, TRichQtMap& AMap, const TRichControlSizer& ASizer = {},
                            const QColor& ARowBackground = QColor(), const std::vector<int>& ATableRows = {});
// Inserts the document at the cursor (paste); its first paragraph joins the
// cursor's paragraph.
void InsertRichDocument(QTextCursor& ACursor, const TRichDocument& ADoc, const TRVStyle& AStyle);
// The document of a QTextDocument, or of a selection. Styles that the sheet
// lacks are appended to it.
TRichDocument RichDocumentFromQt(const QTextDocument& ASource, TRVStyle& AStyle);
TRichDocument RichDocumentFromSelection(const QTextCursor& ASelection, TRVStyle& AStyle);

// The Qt list format of a list marker's style and level.
QTextListFormat ListFormatOf(const TRVStyle& AStyle, const TRichListMarker& AMarker);
// Left indent that a list marker's level gives its paragraph.
int ListIndentOf(const TRVStyle& AStyle, const TRichListMarker& AMarker);

// A widget of the control's kind with its caption or text, check state and
// name; nothing for an unknown kind.
std::unique_ptr<QWidget> MakeRichControlWidget(const TRichControl& AControl);

// Size of a control item: its own Width and Height where set, else the size
// hint of AWidget, the widget that shows it (or of a widget of its kind made
// for the purpose).
QSize RichControlSize(const TRichControl& AControl, const QWidget* AWidget = nullptr);

// Control objects in a QTextDocument are laid out by this handler; with
// ADraw it also draws them (printing), otherwise the view's widgets cover
// them. Registers the handler on ADocument's layout.
void RegisterRichControlHandler(QTextDocument& ADocument, bool ADraw);

// Pictures of ADocument, converted into it afterwards, are laid out by the
// size their items give and decoded only while they are drawn, each time;
// the document holds their bytes alone (printing: memory does not grow with
// the pages). Registers the handler on ADocument's layout.
void RegisterRichPictureHandler(QTextDocument& ADocument);
// The same handler without the layout yet: a document written before its
// layout is made takes its pictures so, and registers the handler after.
void AttachRichPictureHandler(QTextDocument& ADocument);

// Pictures of a document laid out on pages (printing) are shown no wider
// than their paragraph's room on the page and no taller than the page,
// scaled down in their proportions; the document's page size gives both.
void FitRichPicturesToPage(QTextDocument& ADocument);

// Pictures of an edited document (image resources) are shown no wider than
// the text's room, scaled down in their proportions for display alone; the
// document's text width gives the room. Registers the handler on ADocument's
// layout.
void FitRichImagesToWidth(QTextDocument& ADocument);

// Qt lays a line out as tall as a picture or control that did not fit at its
// end and went on to the next line: the text before it stands as far above
// its line as the object is tall. A line break put before each such object
// between AFrom and ATo keeps that line as tall as its own text; ADocument
// is laid out as far as needed first. With AJoinPreviousEdit the breaks join
// the last undo step. Answers where the breaks went, ascending, each
// position as it was before any break went in.
std::vector<int> BreakBeforeWrappedObjects(QTextDocument& ADocument, int AFrom = 0, int ATo = -1,
                                           bool AJoinPreviousEdit = false);

// Draws the document's lines (break items). Qt would fill a line's block
// over the text line of its font, whose height the installed fonts decide;
// these fill the height the layout gives the block, the line's own width.
// Call right after the document layout has drawn, with the same painter;
// AClip is in document coordinates, a null one draws every line.
void DrawRichLines(QPainter& APainter, const QTextDocument& ADocument, const QRectF& AClip = {});

}  // namespace zel
