#pragma once

// The part of the shared routines that needs nothing above the exam model:
// text helpers, answer choices, and the helpers that build, recolour,
// search and print rich-text documents. The model's own printing and
// searching use them as much as the views do.

#include "model/RichTextRoutines.h"
#include "model/ZELTextRoutines.h"
#include "platform/Streams.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RVStyle.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QImage;

namespace zel {

// ---- texts ----

QString EncodeSpaces(const QString& AText);
// The first "a?b?c" of three digit runs, each pair separated by one other
// character, as "a.b.c", or "a.b" when c is "0"; text around it is dropped.
// A text without one is returned unchanged.
QString NormalizeVersionText(const QString& AVersion);
QString FileNameWithoutExt(const QString& APath);
QString ExtractFileTitle(const QString& APath);
QString RemoveAmpersands(const QString& AText);
QString FlattenLineBreaks(const QString& AText);
// FindWholeWord and QuestionTypeName: model/ZELTextRoutines.h.
// Whether a link may be handed to the desktop: http, https, ftp, mailto.
bool IsOpenableUrl(const QString& AUrl);
// The address a link's tag opens: the URL scan tags "www." and "ftp."
// addresses without a scheme, which open as http:// and ftp:// addresses.
// Empty when the tag is no address that may be opened (IsOpenableUrl).
QString OpenableAddress(const QString& ATag);

// ---- geometry and pictures ----

inline int RectWidth(const QRect& ARect) { return ARect.width(); }
inline int RectHeight(const QRect& ARect) { return ARect.height(); }
double PointDistance(const QPoint& A, const QPoint& B);
// The point-and-shoot aim marker (red cross and circle) in the 25 x 25
// square ARect of ATarget, clipped to ATarget and to AReference's size.
void DrawPointMarker(QImage& ATarget, const QImage& AReference, const QRect& ARect);

// The node to select once ANode is deleted: its next sibling, else its
// previous sibling, else its parent. Works on any node with NextSibling,
// PrevSibling and Parent (the exam tree's nodes).
template <class TNode>
TNode* NextNodeAfterDelete(TNode* ANode) {
    if (!ANode)
        return nullptr;
    if (TNode* next = ANode->NextSibling())
        return next;
    if (TNode* previous = ANode->PrevSibling())
        return previous;
    return ANode->Parent();
}

// ---- integer arrays ----

void DeleteIntArrayItem(std::vector<int>& AArray, int AIndex);
void ShuffleIntArray(std::vector<int>& AArray);

// ---- answer choices ----

// One answer choice: its rich-text document and whether it is correct.
class TChoice {
public:
    TChoice() = default;

    TMemoryStream& ChoiceData() { return FChoiceData; }
    const TMemoryStream& ChoiceData() const { return FChoiceData; }
    bool Correct() const { return FCorrect; }
    void SetCorrect(bool AValue) { FCorrect = AValue; }

    // Reads the document in the block form of the file version: a scrambled
    // blob for 31 to 34, a ZEL40Format plain item for 40 and above, a plain
    // blob otherwise. Correct is the caller's to set.
    void ReadFromStream(TStream& AStream, int AFormatVersion);

private:
    bool FCorrect = false;
    TMemoryStream FChoiceData;
};

// ---- rich text: styles and colour schemes ----

// Colours of colour scheme 2.
struct TCustomColorScheme {
    QColor TextColor = QColor(0, 0, 0);
    QColor BackgroundColor = QColor(255, 255, 255);
};

// Number of a text style equal to AFontInfo (ABaseStyle tried first); when
// none is, a copy is appended as a non-standard Unicode style.
int FindOrAddTextStyle(TRVStyle& AStyle, int ABaseStyle, const TFontInfo& AFontInfo);
// Deletes the text and paragraph styles from 17 on and the list styles
// from 3 on: what one exam file brought, so the next starts clean.
void TrimRVStyles(TRVStyle& AStyle);
// Colours a view's style sheet for a colour scheme and returns the view's
// background: 0 white with black text, 1 black with white text, 2 the
// custom colours. Text styles 0 to 3 and the custom ones (17 on) take the
// text colour; 4 to 16 keep theirs.
QColor ApplyColorScheme(TRVStyle& AStyle, int AScheme, const TCustomColorScheme& ACustomColors);
// The text and background colours a scheme gives the views, as above.
TCustomColorScheme SchemeColours(int AScheme, const TCustomColorScheme& ACustomColors);

// ---- rich text: tables ----

void SetChoiceTableSpacing(TRichTable& ATable);
// SetPreviewTableSpacing is the model's, in model/RichTextRoutines.h.
// The note table: a light yellow first cell on the tooltip colour, borders
// in the button-shadow colour, padding 4.
void SetInfoTableStyle(TRichTable& ATable);
// The light yellow of the note table's cell.
QColor InfoTableColor();
// Whether text in colour AText reads on ABackground: a contrast ratio of
// luminances of 4.5 or more.
bool ColorsStandApart(const QColor& AText, const QColor& ABackground);
// The text style for text on the note's yellow, whatever the colour scheme
// made of AStyleNo: AStyleNo itself when its colour reads there, else the
// same style in black (found in the sheet or appended to it).
int InfoTableTextStyle(TRVStyle& AStyle, int AStyleNo);
void SetQuestionTableBorders(TRichTable& ATable);
void SetCellBorders(TRichTableCell& ACell, bool AVisible);

// A one-row table for one answer choice, not yet inserted: one column, or
// three whose first two (the marker and the letter) are 26 pixels wide at
// 120 pixels per inch and 22 otherwise. The document ARVF (from its start)
// goes into the last cell; a valid AColor other than the window text colour
// recolours it (the designer's choices; the player passes none). The
// table stands across the view, its last cell as the editor's page.
TRichTable MakeChoiceTable(TRVStyle& AStyle, TStream& ARVF, bool ASingleColumn, const QColor& AColor = QColor());

// Cell contents from and to exam-stream blocks. An empty or unreadable
// block leaves the cell with one empty paragraph.
void LoadCellFromBlob(TStream& ASource, TRichTableCell& ACell);
void LoadCellFromScrambledBlob(TStream& ASource, TRichTableCell& ACell);
void SaveCellToScrambledBlob(TStream& ADest, const TRichTableCell& ACell);

// ---- rich text: recolouring ----

// Gives every text item the colour AColor, except pure blue text and
// hyperlinks; the styles needed are found in or added to AStyle. Cells of
// tables, nested ones too, are recoloured as well.
void RecolorRichText(TRichDocument& ADocument, TRVStyle& AStyle, const QColor& AColor);
// Every picture, in table cells too, shown at its own size plus AStep x 10
// pixels each way (0 puts the own size back).
void ZoomDocumentPictures(TRichDocument& ADocument, int AStep);
void RecolorTableCell(TRichTableCell& ACell, TRVStyle& AStyle, const QColor& AColor);
// Copies the items of one cell into another with the same colour rule.
void RecolorCellData(const TRichTableCell& ASourceCell, TRichTableCell& ATargetCell, TRVStyle& AStyle,
                     const QColor& AColor);

// ---- rich text: web addresses ----

// The web-address pattern; the variant allows blanks inside the address.
const QString& WebAddressPattern(bool AAllowBlanks);
// The hyperlink form of a text style: jump, pure blue, underlined.
int HyperlinkTextStyle(TRVStyle& AStyle, int ABaseStyle);
// In every text item that holds a web address, the first address becomes a
// hyperlink item whose tag is the address. ASkipLinks leaves hyperlink
// items alone and allows blanks in addresses.
void LinkUrlsInDocument(TRichDocument& ADocument, TRVStyle& AStyle, bool ASkipLinks);
// As above, the blanks chosen apart: an address that may hold blanks also
// takes the words after it.
void LinkUrlsInDocument(TRichDocument& ADocument, TRVStyle& AStyle, bool ASkipLinks, bool AAllowBlanks);
// The same per paragraph, across the text items of a paragraph: an address
// spread over several items becomes one hyperlink item. AOnProgress gets
// the percent done after every item.
void LinkUrlsInParagraphs(TRichDocument& ADocument, TRVStyle& AStyle,
                          const std::function<void(int)>& AOnProgress = {});

// ---- rich text: print previews ----
// (SearchTextInRVF, FindTextInScrambledRVF, AddRVFBlockToPreview and
// AddExhibitsToPreview are the model's, in model/RichTextRoutines.h.)

}  // namespace zel
