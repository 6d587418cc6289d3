#pragma once

// What a field that keeps plain text alone takes of pasted or dropped data:
// the designer's plain cells, the player's typed response and the lines of
// both programs' dialogs go by the same rule. It takes the text; links and
// pictures stay out, so a move of data that holds them is answered as a
// copy and the program it came from keeps them. Data that brings no text
// is refused.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QDropEvent;
class QLineEdit;
class QMimeData;

namespace zel {

class TRVStyle;

enum class TPlainTake { Nothing, Part, Whole };

// Reads only the text: asked at every move of a drag. Part: the text holds
// stand-ins for pictures, or a picture comes beside it.
TPlainTake PlainTextTake(const QMimeData& AData);
// True when a plain field leaves part of AData out: pictures, or links and
// pictures in its web page, RTF or our own format (read against a copy of
// AStyle). Reads all of the data: asked once as a drag enters.
bool PlainTextTakesOnlyPart(const QMimeData& AData, const TRVStyle& AStyle);
// The text a plain cell keeps: one line, no stand-ins for pictures or
// controls.
QString PlainCellText(const QString& AText);

// A scan of a web page for an anchor with an address (or a picture:
// APictures), not a parse of it.
bool HtmlHoldsHyperlinks(const QString& AHtml, bool APictures = false);
// Whether the rich document AData brings (our own format or RTF) holds a
// link (or a picture: APictures). AStyle is not changed.
bool RichDataHoldsHyperlinks(const QMimeData& AData, const TRVStyle& AStyle, bool APictures = false);
// Whether AData's web page, RTF or our own format holds a link or a
// picture, which a plain field leaves out. AStyle is not changed.
bool RichDataHoldsLinksOrPictures(const QMimeData& AData, const TRVStyle& AStyle);

// Drops into line edits by that rule. A drop is an undo step of its own,
// as a paste is there, and leaves the keyboard in the edit. An edit's own
// text dragged within it, and a read-only or disabled edit, go as Qt has
// them.
class TLineEditDrops : public QObject {
    Q_OBJECT
public:
    // Makes what AEdit keeps of a dropped text.
    using TShape = std::function<QString(const QString&)>;
    // Serves AEdit alone; its own rule comes before one of the application.
    static TLineEditDrops* Serve(QLineEdit* AEdit, TShape AShape = {});
    // Serves every line edit of the application that has no rule of its
    // own, while it lives.
    explicit TLineEditDrops(QObject* AParent = nullptr);
    ~TLineEditDrops() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TLineEditDrops(QLineEdit* AEdit, TShape AShape);
    bool Serves(const QLineEdit* AEdit) const;
    // Whether the drag over AEdit brings what it takes only in part: read
    // as the drag enters, kept until it leaves or drops.
    bool DragTakesOnlyPart(const QDropEvent* AEvent);
    void Drop(QLineEdit& AEdit, QDropEvent& AEvent);
    // What the edit keeps of a dropped text.
    QString Kept(const QString& AText) const;

    QPointer<QLineEdit> FEdit;
    TShape FShape;
    bool FApplicationWide = false;
    std::optional<bool> FDragPart;
};

}  // namespace zel
