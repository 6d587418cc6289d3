#pragma once

// What a field that keeps plain text alone takes of pasted or dropped data:
// the designer's plain cells, the player's typed response, the lines of
// both programs' windows and dialogs and the dialogs' plain text boxes go
// by the same rule. It takes the text; links, pictures, formatting, lists
// and tables stay out, so a move of data that holds them is answered as a
// copy and the program it came from keeps them. Data that brings no text is
// refused; rich data without plain text gives its text. A field of one line
// takes line breaks as blanks.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QDropEvent;
class QKeyEvent;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QWidget;

namespace zel {

class TRVStyle;

enum class TPlainTake { Nothing, Part, Whole };

// Reads only the plain text: asked at every move of a drag. Part: the text
// holds stand-ins for pictures, or a picture comes beside it.
TPlainTake PlainTextTake(const QMimeData& AData);
// True when a plain field leaves part of AData out: pictures, or links,
// pictures, formatting, lists or tables in its web page, RTF or our own
// format (read against a copy of AStyle). Reads all of the data: asked
// once as a drag enters.
bool PlainTextTakesOnlyPart(const QMimeData& AData, const TRVStyle& AStyle);
// The text a plain cell keeps: one line, no stand-ins for pictures or
// controls.
QString PlainCellText(const QString& AText);
// AText on one line: each line break (CR LF as one) between its lines a
// blank; those before its first line and after its last go.
QString LineBreaksAsBlanks(const QString& AText);

// Whether the web page of the data stands before any RTF: a rich field
// takes it as a web page then.
bool HtmlComesFirst(const QMimeData& AData);
// Data a plain field may take the text of when it brings no plain text: a
// web page, our own document or RTF.
bool HoldsRichText(const QMimeData& AData);
// The text of rich data, read as a rich field would read it (a web page
// before RTF when it comes first), its lines as the plain copy of the same
// text has them. Read against a copy of AStyle. A web page over
// AHtmlMaxBytes is not read: AHtmlTooLarge says so.
QString RichDataPlainText(const QMimeData& AData, const TRVStyle& AStyle, qint64 AHtmlMaxBytes,
                          bool& AHtmlTooLarge);
// The text a plain field takes of AData: its plain text, else the text of
// its rich data; stand-ins for pictures left out, line breaks kept.
QString PlainFieldText(const QMimeData& AData, const TRVStyle& AStyle);

// A scan of a web page for an anchor with an address (or a picture:
// APictures), not a parse of it.
bool HtmlHoldsHyperlinks(const QString& AHtml, bool APictures = false);
// Whether the rich document AData brings (our own format or RTF) holds a
// link (or a picture: APictures). AStyle is not changed.
bool RichDataHoldsHyperlinks(const QMimeData& AData, const TRVStyle& AStyle, bool APictures = false);
// Whether AData's web page, RTF or our own format holds what a plain field
// leaves out: a link, a picture, formatting of its words (bold, italic,
// underline, strike-out, a colour, a back colour, raised or lowered), a
// list, a line or a table. Fonts and sizes are not counted: all text has
// them. AStyle is not changed.
bool RichDataHoldsMoreThanText(const QMimeData& AData, const TRVStyle& AStyle);

// Drops and pastes into plain fields by that rule: line edits, and Qt's
// plain text boxes of the dialogs, by the keys, the field's menu and a
// drop. A drop or a paste is an undo step of its own; a drop leaves the
// window active and the keyboard in the field. A field's own text dragged
// within it, and a read-only or disabled field, go as Qt has them.
class TPlainFieldDrops : public QObject {
    Q_OBJECT
public:
    // Makes what a line edit keeps of a dropped or pasted text.
    using TShape = std::function<QString(const QString&)>;
    // Serves AEdit alone; its own rule comes before one of the application.
    static TPlainFieldDrops* Serve(QLineEdit* AEdit, TShape AShape = {});
    // Serves ABox alone: it holds at most AMaxLength characters (none when
    // 0), and one line when AOneLine. Input past the limit is cut, never
    // what the box holds; a move it keeps only in part is a copy.
    static TPlainFieldDrops* Serve(QPlainTextEdit* ABox, int AMaxLength, bool AOneLine);
    // Serves every line edit and plain text box of the application that has
    // no rule of its own, while it lives.
    explicit TPlainFieldDrops(QObject* AParent = nullptr);
    ~TPlainFieldDrops() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TPlainFieldDrops(QLineEdit* AEdit, TShape AShape);
    TPlainFieldDrops(QPlainTextEdit* ABox, int AMaxLength, bool AOneLine);
    bool Serves(const QLineEdit* AEdit) const;
    bool Serves(const QPlainTextEdit* ABox) const;
    // The characters ABox takes yet, in place of its selection when
    // AOverSelection.
    int RoomIn(const QPlainTextEdit& ABox, bool AOverSelection) const;
    // Typed text past the limit of a box is cut.
    bool TypeIntoTextBox(QPlainTextEdit& ABox, QEvent& AEvent);
    bool LineEditEvent(QLineEdit& AEdit, QEvent& AEvent);
    bool TextBoxEvent(QPlainTextEdit& AEdit, QWidget& AViewport, QEvent& AEvent);
    // Whether the drag over a field brings what it takes only in part: read
    // as the drag enters, kept until it leaves or drops.
    bool DragTakesOnlyPart(const QDropEvent* AEvent);
    // What a field takes of the drag's data, read once as well.
    QString DragText(const QDropEvent* AEvent, bool AOneLine);
    // A long web page without plain text: scanned, not read, as the drag
    // moves; read at the drop, and a move of it is a copy.
    bool DragIsLongPage(const QDropEvent* AEvent);
    // Whether the drag brings text a field takes.
    bool DragBringsText(const QDropEvent* AEvent);
    void ForgetDrag();
    // Lets the field show where the text would go, as for data with text.
    void ShowDropPlace(QWidget& AReceiver, QDropEvent& AEvent);
    void DropIntoLine(QLineEdit& AEdit, QDropEvent& AEvent);
    void DropIntoTextBox(QPlainTextEdit& AEdit, QWidget& AViewport, QDropEvent& AEvent);
    void PasteIntoLine(QLineEdit& AEdit);
    void PasteIntoTextBox(QPlainTextEdit& AEdit);
    // Qt's menu of a line, its Paste by this rule.
    void ShowLineMenu(QLineEdit& AEdit, const QPoint& AGlobal);
    // What a line edit keeps of a text.
    QString Kept(const QString& AText) const;

    QPointer<QLineEdit> FEdit;
    TShape FShape;
    QPointer<QPlainTextEdit> FBox;
    int FBoxMaxLength = 0;
    bool FBoxOneLine = false;
    bool FApplicationWide = false;
    // An event of ours on its way to a field through the application.
    bool FForwarding = false;
    std::optional<bool> FDragPart;
    std::optional<QString> FDragText;
    std::optional<bool> FDragLongPage;
    std::optional<bool> FDragShowsText;
};

}  // namespace zel
