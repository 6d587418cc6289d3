#include "services/PlainTextDrops.h"

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/PastedHtml.h"
#include "platform/widgets/richtext/RichView.h"

#include <QAbstractUndoItem>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>
#include <climits>
#include <utility>

namespace zel {

namespace {

// A web page a drop brings is read for its formatting up to this size; a
// larger one is taken to hold some, and a move of it is a copy, which loses
// nothing.
constexpr qint64 kHtmlScanMaxBytes = qint64(2) * 1024 * 1024;
// The largest web page whose text a plain field takes, as a plain cell
// reads one.
constexpr qint64 kHtmlTextMaxBytes = qint64(10) * 1024 * 1024;

bool MarksWords(const TFontInfo& AFont) {
    return AFont.Jump || AFont.Style != 0 || AFont.VShift != 0 ||
           (AFont.Color.isValid() && AFont.Color != QColor(Qt::black)) ||
           (AFont.BackColor.isValid() && AFont.BackColor.alpha() != 0 && AFont.BackColor != QColor(Qt::white));
}

bool HoldsMoreThanText(const TRichDocument& ADocument, const TRVStyle& AStyle) {
    bool found = false;
    ADocument.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        const TRichItem& item = ADoc.Item(AItemNo);
        switch (item.Kind) {
        case rikText:
            found = !item.Text.trimmed().isEmpty() && MarksWords(AStyle.TextStyleOrDefault(item.StyleNo));
            break;
        case rikPageBreak:
            // A break between lines, as a line break is.
            break;
        default:
            found = true;
        }
        return !found;
    });
    return found;
}

bool HoldsHyperlinks(const TRichDocument& ADocument, const TRVStyle& AStyle, bool APictures) {
    bool found = false;
    ADocument.ForEachItem([&](const TRichDocument& ADoc, int AItemNo) {
        const TRichItem& item = ADoc.Item(AItemNo);
        found = (item.IsText() && !item.Text.isEmpty() && AStyle.TextStyleOrDefault(item.StyleNo).Jump) ||
                (APictures && item.Kind == rikPicture);
        return !found;
    });
    return found;
}

bool MarksWords(const QTextCharFormat& AFormat) {
    if (AFormat.isImageFormat() || (AFormat.isAnchor() && !AFormat.anchorHref().isEmpty()))
        return true;
    if (AFormat.hasProperty(QTextFormat::FontWeight) && AFormat.fontWeight() >= QFont::DemiBold)
        return true;
    if (AFormat.fontItalic() || AFormat.fontUnderline() || AFormat.fontStrikeOut() || AFormat.fontOverline())
        return true;
    const QTextCharFormat::VerticalAlignment shift = AFormat.verticalAlignment();
    if (shift == QTextCharFormat::AlignSuperScript || shift == QTextCharFormat::AlignSubScript)
        return true;
    const QBrush fore = AFormat.foreground();
    if (fore.style() != Qt::NoBrush && fore.color() != QColor(Qt::black))
        return true;
    const QBrush back = AFormat.background();
    return back.style() != Qt::NoBrush && back.color().alpha() != 0 && back.color() != QColor(Qt::white);
}

// A web page up to this size is read by Qt as a rich field would read it,
// which takes about a millisecond for each kilobyte; a larger one is only
// scanned, so that a drag's answer never waits on it.
constexpr qsizetype kHtmlReadMaxChars = 16 * 1024;

bool IsHtmlNameChar(QChar AChar) {
    return AChar.isLetterOrNumber() || AChar == u'-' || AChar == u':' || AChar == u'_';
}

// Words of a style sheet or a style attribute that mark words.
bool StyleMarksWords(QStringView AStyle) {
    static const QRegularExpression marks(
        QStringLiteral("font-weight\\s*:\\s*(bold|bolder|[6-9]00)|font-style\\s*:\\s*(italic|oblique)|"
                       "text-decoration[^:;]*:[^;]*(underline|line-through|overline)|vertical-align\\s*:\\s*(super|sub)|"
                       "(^|[^-])color\\s*:|background"),
        QRegularExpression::CaseInsensitiveOption);
    return marks.match(AStyle).hasMatch();
}

// Tags that bring nothing a plain field leaves out: the page's frame,
// paragraphs and line breaks, and spans and fonts when their attributes
// mark nothing.
bool IsPlainTag(QStringView AName) {
    static const QStringList plain = {
        QStringLiteral("html"),  QStringLiteral("head"),   QStringLiteral("body"),    QStringLiteral("meta"),
        QStringLiteral("title"), QStringLiteral("link"),   QStringLiteral("base"),    QStringLiteral("p"),
        QStringLiteral("br"),    QStringLiteral("div"),    QStringLiteral("span"),    QStringLiteral("font"),
        QStringLiteral("pre"),   QStringLiteral("code"),   QStringLiteral("tt"),      QStringLiteral("center"),
        QStringLiteral("a"),     QStringLiteral("nobr"),   QStringLiteral("wbr"),     QStringLiteral("o:p"),
        QStringLiteral("style"), QStringLiteral("script"), QStringLiteral("section"), QStringLiteral("article")};
    for (const QString& name : plain)
        if (AName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A scan of a web page, each tag once, for what a plain field leaves out:
// any tag but the plain ones (a table, a list, a line, bold or italic
// words...), or a colour or style that marks words. It may take a page for
// richer than it is: a move of it is then a copy, which loses nothing.
bool HtmlTagsMarkWords(QStringView AHtml) {
    const qsizetype size = AHtml.size();
    qsizetype at = 0;
    while ((at = AHtml.indexOf(u'<', at)) >= 0) {
        if (AHtml.mid(at).startsWith(QLatin1String("<!--"))) {
            const qsizetype end = AHtml.indexOf(u"-->", at + 4);
            if (end < 0)
                return false;
            at = end + 3;
            continue;
        }
        const qsizetype close = AHtml.indexOf(u'>', at + 1);
        if (close < 0)
            return false;
        const bool closing = at + 1 < size && AHtml.at(at + 1) == u'/';
        const qsizetype nameFrom = closing ? at + 2 : at + 1;
        qsizetype nameTo = nameFrom;
        while (nameTo < close && IsHtmlNameChar(AHtml.at(nameTo)))
            ++nameTo;
        const QStringView name = AHtml.mid(nameFrom, nameTo - nameFrom);
        // A declaration, or a lone "<" of the text.
        if (name.isEmpty()) {
            at = close + 1;
            continue;
        }
        if (!IsPlainTag(name))
            return true;
        const QStringView attributes = AHtml.mid(nameTo, close - nameTo);
        static const QRegularExpression marking(QStringLiteral("\\b(color|bgcolor)\\s*="),
                                                QRegularExpression::CaseInsensitiveOption);
        if (marking.match(attributes).hasMatch() || StyleMarksWords(attributes))
            return true;
        at = close + 1;
        if (!closing && (name.compare(u"style", Qt::CaseInsensitive) == 0 ||
                      name.compare(u"script", Qt::CaseInsensitive) == 0)) {
            // A style sheet is scanned for what marks words; a script's
            // text is nothing shown.
            const qsizetype end = AHtml.indexOf(QStringLiteral("</") + name.toString(), at, Qt::CaseInsensitive);
            const QStringView body = AHtml.mid(at, (end < 0 ? size : end) - at);
            if (name.compare(u"style", Qt::CaseInsensitive) == 0 && StyleMarksWords(body))
                return true;
            if (end < 0)
                return false;
            at = end;
        }
    }
    return false;
}

// Whether a web page shows any text: a scan for a letter outside its tags,
// its head, style sheets and scripts, not a parse of it.
bool HtmlShowsText(QStringView AHtml) {
    const qsizetype size = AHtml.size();
    qsizetype at = 0;
    while (at < size) {
        const QChar c = AHtml.at(at);
        if (c == u'<') {
            const QStringView rest = AHtml.mid(at);
            // What stands in a comment, the head, a style sheet or a script
            // is not shown.
            for (const auto& [open, close] : {std::pair{u"<!--", u"-->"}, std::pair{u"<head", u"</head"},
                                              std::pair{u"<style", u"</style"}, std::pair{u"<script", u"</script"}}) {
                const QStringView start(open);
                // A tag of that name alone, not one that begins with it.
                if (!rest.startsWith(start, Qt::CaseInsensitive) ||
                    (start.at(1) != u'!' && rest.size() > start.size() && IsHtmlNameChar(rest.at(start.size()))))
                    continue;
                const qsizetype end = AHtml.indexOf(QStringView(close), at + 1, Qt::CaseInsensitive);
                if (end < 0)
                    return false;
                at = end;
                break;
            }
            const qsizetype end = AHtml.indexOf(u'>', at + 1);
            if (end < 0)
                return false;
            at = end + 1;
            continue;
        }
        if (c == u'&') {
            const QStringView rest = AHtml.mid(at);
            if (rest.startsWith(u"&nbsp;", Qt::CaseInsensitive) || rest.startsWith(u"&#160;") ||
                rest.startsWith(u"&#xa0;", Qt::CaseInsensitive)) {
                at += 6;
                continue;
            }
            return true;
        }
        if (!c.isSpace())
            return true;
        ++at;
    }
    return false;
}

// A web page that comes without plain text and that a plain field would
// read for its text, too long to read while a drag moves: its text is read
// at the drop, and a move of it is a copy.
bool IsLongPageAlone(const QMimeData& AData) {
    if (AData.hasText() || !AData.hasHtml())
        return false;
    const bool richFirst = !HtmlComesFirst(AData) &&
                           (AData.hasFormat(QString::fromLatin1(kRichDocumentMimeType)) ||
                            AData.hasFormat(QStringLiteral("text/rtf")) ||
                            AData.hasFormat(QStringLiteral("application/rtf")));
    return !richFirst && AData.html().size() > kHtmlReadMaxChars;
}

bool HtmlHoldsMoreThanText(const QString& AHtml) {
    if (HtmlHoldsHyperlinks(AHtml, true))
        return true;
    if (AHtml.size() * qint64(sizeof(QChar)) > kHtmlScanMaxBytes)
        return true;
    if (AHtml.size() > kHtmlReadMaxChars)
        return HtmlTagsMarkWords(AHtml);
    QTextDocument document;
    document.setHtml(PastedHtmlAsShown(AHtml));
    // A table is a frame of its own.
    if (!document.rootFrame()->childFrames().isEmpty())
        return true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.textList() || block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            return true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if ((format.isImageFormat() || !fragment.text().trimmed().isEmpty()) && MarksWords(format))
                return true;
        }
    }
    return false;
}

// Whether AText holds more than stand-ins for pictures and line breaks.
bool BringsText(const QString& AText) {
    return std::any_of(AText.begin(), AText.end(), [](QChar AChar) {
        return AChar != QChar::ObjectReplacementCharacter && AChar != u'\r' && AChar != u'\n' &&
               AChar != QChar::LineSeparator && AChar != QChar::ParagraphSeparator;
    });
}

QString WithoutStandIns(const QString& AText) { return QString(AText).remove(QChar::ObjectReplacementCharacter); }

// Lines as a text box keeps them: each break one line feed.
QString TextBoxLines(QString AText) {
    AText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    AText.replace(u'\r', u'\n');
    AText.replace(QChar::LineSeparator, u'\n');
    AText.replace(QChar::ParagraphSeparator, u'\n');
    return AText;
}

// Qt's line edit joins an insert to the typing beside it in one undo step
// unless the caret moved in between: a move away and back marks the
// border, as Qt's own paste does.
void EndUndoStep(QLineEdit& AEdit) {
    const int at = AEdit.cursorPosition();
    const int away = at > 0 ? at - 1 : at + 1;
    if (away > AEdit.text().size())
        return;
    AEdit.setCursorPosition(away);
    AEdit.setCursorPosition(at);
}

// Inserts AText at the caret, or over the selection, as an undo step of
// its own.
void InsertAsOwnStep(QLineEdit& AEdit, const QString& AText) {
    const int start = AEdit.selectionStart();
    const int length = AEdit.selectedText().size();
    EndUndoStep(AEdit);
    if (start >= 0 && length > 0)
        AEdit.setSelection(start, length);
    AEdit.insert(AText);
    EndUndoStep(AEdit);
}

// Qt's text box joins typing to an insert made in one edit block right
// before it in one undo step: a step that changes nothing closes the block
// and keeps them apart.
class TUndoBorder final : public QAbstractUndoItem {
public:
    void undo() override {}
    void redo() override {}
};

// Inserts AText at ACursor, over its selection, as an undo step of its own.
void InsertAsOwnStep(QTextCursor& ACursor, const QString& AText) {
    ACursor.beginEditBlock();
    ACursor.insertText(AText);
    ACursor.document()->appendUndoItem(new TUndoBorder);
    ACursor.endEditBlock();
}

bool HasRoomFor(const QLineEdit& AEdit, const QString& AText) {
    return AEdit.maxLength() - AEdit.text().size() >= AText.size();
}

void Refuse(QDropEvent& AEvent) {
    AEvent.setDropAction(Qt::IgnoreAction);
    AEvent.ignore();
}

// A move the field takes only in part is answered as a copy, or refused
// where the drag offers none.
void AnswerAsCopy(QDropEvent& AEvent) {
    if (AEvent.possibleActions() & Qt::CopyAction)
        AEvent.setDropAction(Qt::CopyAction);
    else
        Refuse(AEvent);
}

// The keys go on where the text went.
void GiveKeys(QWidget& AField) {
    if (QWidget* window = AField.window(); !window->isActiveWindow())
        window->activateWindow();
    AField.setFocus(Qt::MouseFocusReason);
}

// The text a paste into a plain field takes of the clipboard.
QString ClipboardText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? PlainFieldText(*data, MakeStyleMain()) : QString();
}

// Qt's Paste of a field's menu does the paste of this rule instead, and is
// offered when the clipboard holds text the field takes.
// AQtContext: the context of Qt's own translation of the entry.
void RebindPaste(QMenu& AMenu, const char* AQtContext, bool AMayPaste, QObject* AContext,
                 std::function<void()> APaste) {
    // Qt names the entry in some versions only; its text, as Qt translates
    // it, names it in all (the keys may follow after a tab).
    auto* paste = AMenu.findChild<QAction*>(QStringLiteral("edit-paste"));
    const QString text = QCoreApplication::translate(AQtContext, "&Paste");
    for (QAction* action : AMenu.actions())
        if (!paste && action->text().section(QLatin1Char('\t'), 0, 0) == text)
            paste = action;
    if (!paste)
        return;
    QObject::disconnect(paste, &QAction::triggered, nullptr, nullptr);
    QObject::connect(paste, &QAction::triggered, AContext, std::move(APaste));
    paste->setEnabled(AMayPaste);
}

}  // namespace

TPlainTake PlainTextTake(const QMimeData& AData) {
    if (!AData.hasText())
        return TPlainTake::Nothing;
    const QString text = AData.text();
    if (!BringsText(text))
        return TPlainTake::Nothing;
    return text.contains(QChar::ObjectReplacementCharacter) || AData.hasImage() ? TPlainTake::Part
                                                                                 : TPlainTake::Whole;
}

bool PlainTextTakesOnlyPart(const QMimeData& AData, const TRVStyle& AStyle) {
    if (AData.hasText()) {
        switch (PlainTextTake(AData)) {
        case TPlainTake::Nothing:
            return false;
        case TPlainTake::Part:
            return true;
        case TPlainTake::Whole:
            break;
        }
    } else if (!HoldsRichText(AData)) {
        return false;
    }
    return RichDataHoldsMoreThanText(AData, AStyle);
}

QString LineBreaksAsBlanks(const QString& AText) {
    const auto isBreak = [](QChar AChar) {
        return AChar == u'\r' || AChar == u'\n' || AChar == QChar::LineSeparator || AChar == QChar::ParagraphSeparator;
    };
    // The breaks of a text's first and last lines (a whole paragraph, a
    // table on lines of its own) part it from nothing.
    qsizetype from = 0;
    qsizetype to = AText.size();
    while (from < to && isBreak(AText.at(from)))
        ++from;
    while (to > from && isBreak(AText.at(to - 1)))
        --to;
    QString result = AText.mid(from, to - from);
    result.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : result)
        if (isBreak(c))
            c = u' ';
    return result;
}

QString PlainCellText(const QString& AText) { return LineBreaksAsBlanks(WithoutStandIns(AText)); }

bool HtmlComesFirst(const QMimeData& AData) {
    const QStringList formats = AData.formats();
    const qsizetype html = formats.indexOf(QStringLiteral("text/html"));
    qsizetype rtf = -1;
    for (const QString& name : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}) {
        const qsizetype at = formats.indexOf(name);
        if (at >= 0 && (rtf < 0 || at < rtf))
            rtf = at;
    }
    return html >= 0 && (rtf < 0 || html < rtf);
}

bool HoldsRichText(const QMimeData& AData) {
    return AData.hasHtml() || AData.hasFormat(QString::fromLatin1(kRichDocumentMimeType)) ||
           AData.hasFormat(QStringLiteral("text/rtf")) || AData.hasFormat(QStringLiteral("application/rtf"));
}

QString RichDataPlainText(const QMimeData& AData, const TRVStyle& AStyle, qint64 AHtmlMaxBytes,
                          bool& AHtmlTooLarge) {
    AHtmlTooLarge = false;
    const auto html = [&] {
        const QString page = AData.html();
        AHtmlTooLarge = page.size() * qint64(sizeof(QChar)) > AHtmlMaxBytes;
        if (AHtmlTooLarge)
            return QString();
        QTextDocument document;
        document.setHtml(PastedHtmlAsShown(page));
        return document.toPlainText();
    };
    if (HtmlComesFirst(AData))
        return html();
    TRVStyle style = AStyle;
    TRichDocument document;
    if (ReadPastedDocument(AData, style, document))
        return document.PlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
    return AData.hasHtml() ? html() : QString();
}

QString PlainFieldText(const QMimeData& AData, const TRVStyle& AStyle) {
    if (AData.hasText())
        return WithoutStandIns(AData.text());
    if (!HoldsRichText(AData))
        return {};
    bool tooLarge = false;
    return WithoutStandIns(RichDataPlainText(AData, AStyle, kHtmlTextMaxBytes, tooLarge));
}

bool RichDataHoldsMoreThanText(const QMimeData& AData, const TRVStyle& AStyle) {
    if (AData.hasHtml() && HtmlHoldsMoreThanText(AData.html()))
        return true;
    // Asking must not add styles to the caller's sheet.
    TRVStyle style = AStyle;
    TRichDocument document;
    return ReadPastedDocument(AData, style, document) && HoldsMoreThanText(document, style);
}

bool HtmlHoldsHyperlinks(const QString& AHtml, bool APictures) {
    // One in a comment takes a move as a copy, which loses nothing.
    static const QRegularExpression anchor(QStringLiteral("<a\\s[^>]*\\bhref\\s*="),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression picture(QStringLiteral("<img\\b"), QRegularExpression::CaseInsensitiveOption);
    return anchor.match(AHtml).hasMatch() || (APictures && picture.match(AHtml).hasMatch());
}

bool RichDataHoldsHyperlinks(const QMimeData& AData, const TRVStyle& AStyle, bool APictures) {
    // Asking must not add styles to the caller's sheet.
    TRVStyle style = AStyle;
    TRichDocument document;
    return ReadPastedDocument(AData, style, document) && HoldsHyperlinks(document, style, APictures);
}

// ---- TPlainFieldDrops ----

TPlainFieldDrops* TPlainFieldDrops::Serve(QLineEdit* AEdit, TShape AShape) {
    auto* rule = new TPlainFieldDrops(AEdit, std::move(AShape));
    AEdit->installEventFilter(rule);
    return rule;
}

TPlainFieldDrops::TPlainFieldDrops(QLineEdit* AEdit, TShape AShape)
    : QObject(AEdit), FEdit(AEdit), FShape(std::move(AShape)) {}

TPlainFieldDrops* TPlainFieldDrops::Serve(QPlainTextEdit* ABox, int AMaxLength, bool AOneLine) {
    auto* rule = new TPlainFieldDrops(ABox, AMaxLength, AOneLine);
    ABox->installEventFilter(rule);
    ABox->viewport()->installEventFilter(rule);
    return rule;
}

TPlainFieldDrops::TPlainFieldDrops(QPlainTextEdit* ABox, int AMaxLength, bool AOneLine)
    : QObject(ABox), FBox(ABox), FBoxMaxLength(std::max(0, AMaxLength)), FBoxOneLine(AOneLine) {}

TPlainFieldDrops::TPlainFieldDrops(QObject* AParent) : QObject(AParent), FApplicationWide(true) {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

TPlainFieldDrops::~TPlainFieldDrops() {
    if (QCoreApplication* application = QCoreApplication::instance(); FApplicationWide && application)
        application->removeEventFilter(this);
}

bool TPlainFieldDrops::Serves(const QLineEdit* AEdit) const {
    if (!FApplicationWide)
        return AEdit == FEdit;
    return !AEdit->findChild<TPlainFieldDrops*>(QString(), Qt::FindDirectChildrenOnly);
}

bool TPlainFieldDrops::Serves(const QPlainTextEdit* ABox) const {
    if (!FApplicationWide)
        return ABox == FBox;
    return !ABox->findChild<TPlainFieldDrops*>(QString(), Qt::FindDirectChildrenOnly);
}

int TPlainFieldDrops::RoomIn(const QPlainTextEdit& ABox, bool AOverSelection) const {
    if (&ABox != FBox || FBoxMaxLength <= 0)
        return INT_MAX;
    const QTextCursor cursor = ABox.textCursor();
    const int selected = AOverSelection ? cursor.selectionEnd() - cursor.selectionStart() : 0;
    // The document counts the end of its last line as a character.
    const int held = ABox.document()->characterCount() - 1 - selected;
    return std::max(0, FBoxMaxLength - held);
}

bool TPlainFieldDrops::TypeIntoTextBox(QPlainTextEdit& ABox, QEvent& AEvent) {
    if (AEvent.type() == QEvent::InputMethod) {
        auto& input = static_cast<QInputMethodEvent&>(AEvent);
        const int room = RoomIn(ABox, true);
        if (input.commitString().size() > room)
            input.setCommitString(input.commitString().left(room), input.replacementStart(),
                                  input.replacementLength());
        return false;
    }
    const auto& key = static_cast<QKeyEvent&>(AEvent);
    const QString text = key.text();
    // Ctrl with a letter is a command; Ctrl+Alt types as AltGr does.
    const bool command = (key.modifiers() & Qt::ControlModifier) && !(key.modifiers() & Qt::AltModifier);
    if (text.isEmpty() || command || !text.at(0).isPrint())
        return false;
    const int room = RoomIn(ABox, true);
    if (text.size() <= room)
        return false;
    if (room > 0) {
        QTextCursor cursor = ABox.textCursor();
        cursor.insertText(text.left(room));
        ABox.setTextCursor(cursor);
    }
    return true;
}

QString TPlainFieldDrops::Kept(const QString& AText) const {
    const QString line = LineBreaksAsBlanks(AText);
    return FShape ? FShape(line) : line;
}

bool TPlainFieldDrops::DragIsLongPage(const QDropEvent* AEvent) {
    if (!FDragLongPage) {
        const QMimeData* data = AEvent->mimeData();
        FDragLongPage = data && IsLongPageAlone(*data);
    }
    return *FDragLongPage;
}

bool TPlainFieldDrops::DragBringsText(const QDropEvent* AEvent) {
    if (!AEvent->mimeData())
        return false;
    if (DragIsLongPage(AEvent)) {
        if (!FDragShowsText)
            FDragShowsText = HtmlShowsText(AEvent->mimeData()->html());
        return *FDragShowsText;
    }
    return BringsText(DragText(AEvent, false));
}

bool TPlainFieldDrops::DragTakesOnlyPart(const QDropEvent* AEvent) {
    if (!FDragPart) {
        const QMimeData* data = AEvent->mimeData();
        FDragPart = data && PlainTextTakesOnlyPart(*data, MakeStyleMain());
    }
    return *FDragPart;
}

QString TPlainFieldDrops::DragText(const QDropEvent* AEvent, bool AOneLine) {
    if (!FDragText) {
        const QMimeData* data = AEvent->mimeData();
        FDragText = data ? PlainFieldText(*data, MakeStyleMain()) : QString();
    }
    return AOneLine ? Kept(*FDragText) : TextBoxLines(*FDragText);
}

void TPlainFieldDrops::ForgetDrag() {
    FDragPart.reset();
    FDragText.reset();
    FDragLongPage.reset();
    FDragShowsText.reset();
}

void TPlainFieldDrops::ShowDropPlace(QWidget& AReceiver, QDropEvent& AEvent) {
    FForwarding = true;
    if (AEvent.mimeData()->hasFormat(QStringLiteral("text/plain"))) {
        QCoreApplication::sendEvent(&AReceiver, &AEvent);
        FForwarding = false;
        return;
    }
    // Qt's fields show the drop's place only for data with plain text: data
    // without it shows there as a text would.
    QMimeData standIn;
    standIn.setText(QStringLiteral(" "));
    const QPoint at = AEvent.position().toPoint();
    QDragEnterEvent enter(at, AEvent.possibleActions(), &standIn, AEvent.buttons(), AEvent.modifiers());
    QDragMoveEvent move(at, AEvent.possibleActions(), &standIn, AEvent.buttons(), AEvent.modifiers());
    QDropEvent& shown = AEvent.type() == QEvent::DragEnter ? static_cast<QDropEvent&>(enter) : move;
    shown.ignore();
    QCoreApplication::sendEvent(&AReceiver, &shown);
    FForwarding = false;
    // The fields take what the drag proposes.
    if (shown.isAccepted())
        AEvent.acceptProposedAction();
    else
        AEvent.ignore();
}

bool TPlainFieldDrops::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (FForwarding)
        return false;
    const QEvent::Type type = AEvent->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave &&
        type != QEvent::Drop && type != QEvent::KeyPress && type != QEvent::ContextMenu &&
        type != QEvent::InputMethod)
        return false;
    if (auto* edit = qobject_cast<QLineEdit*>(AWatched))
        return type != QEvent::InputMethod && Serves(edit) && LineEditEvent(*edit, *AEvent);
    if (!FApplicationWide && !FBox)
        return false;
    if (auto* combo = FApplicationWide ? qobject_cast<QComboBox*>(AWatched) : nullptr) {
        // An editable list box hands its keys to its line straight.
        QLineEdit* line = combo->lineEdit();
        return type == QEvent::KeyPress && line && Serves(line) && LineEditEvent(*line, *AEvent);
    }
    // Keys and the menu key come to the box, the pointer's events to its
    // viewport.
    if (auto* box = qobject_cast<QPlainTextEdit*>(AWatched)) {
        const bool keys = type == QEvent::KeyPress || type == QEvent::InputMethod ||
                          (type == QEvent::ContextMenu &&
                           static_cast<QContextMenuEvent*>(AEvent)->reason() == QContextMenuEvent::Keyboard);
        return keys && Serves(box) && TextBoxEvent(*box, *box->viewport(), *AEvent);
    }
    auto* viewport = qobject_cast<QWidget*>(AWatched);
    auto* box = viewport ? qobject_cast<QPlainTextEdit*>(viewport->parentWidget()) : nullptr;
    return box && box->viewport() == viewport && type != QEvent::KeyPress && type != QEvent::InputMethod &&
           Serves(box) && TextBoxEvent(*box, *viewport, *AEvent);
}

bool TPlainFieldDrops::LineEditEvent(QLineEdit& AEdit, QEvent& AEvent) {
    const QEvent::Type type = AEvent.type();
    const bool editable = !AEdit.isReadOnly() && AEdit.isEnabled();
    switch (type) {
    case QEvent::DragLeave:
        ForgetDrag();
        return false;
    case QEvent::KeyPress:
        if (!editable || !static_cast<QKeyEvent&>(AEvent).matches(QKeySequence::Paste))
            return false;
        PasteIntoLine(AEdit);
        return true;
    case QEvent::ContextMenu:
        // A line with a menu of its own, or none, keeps it.
        if (AEdit.contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        ShowLineMenu(AEdit, static_cast<QContextMenuEvent&>(AEvent).globalPos());
        return true;
    default:
        break;
    }
    auto& event = static_cast<QDropEvent&>(AEvent);
    if (!editable || event.source() == &AEdit)
        return false;
    if (type == QEvent::DragEnter)
        ForgetDrag();
    if (!DragBringsText(&event)) {
        // Nothing to take: the drag shows it cannot be dropped here.
        Refuse(event);
        return true;
    }
    if (type == QEvent::Drop) {
        DropIntoLine(AEdit, event);
        return true;
    }
    // The edit shows where the text would go; the other program reads the
    // answer to the drag's last move for what a drop would do.
    ShowDropPlace(AEdit, event);
    if (event.isAccepted() && event.dropAction() == Qt::MoveAction &&
        (DragIsLongPage(&event) || DragTakesOnlyPart(&event) || !HasRoomFor(AEdit, DragText(&event, true))))
        AnswerAsCopy(event);
    return true;
}

void TPlainFieldDrops::DropIntoLine(QLineEdit& AEdit, QDropEvent& AEvent) {
    const QString text = DragText(&AEvent, true);
    const QString before = AEdit.text();
    // A move the edit takes only in part is taken as a copy: what it leaves
    // out, or the end of a text longer than the room left, stays where it
    // was.
    Qt::DropAction action = AEvent.dropAction();
    const bool part = action == Qt::MoveAction &&
                      (DragIsLongPage(&AEvent) || DragTakesOnlyPart(&AEvent) || !HasRoomFor(AEdit, text));
    ForgetDrag();
    // The edit's own drop caret goes, whatever comes of the drop.
    QDragLeaveEvent leave;
    static_cast<QObject*>(&AEdit)->event(&leave);
    if (part && !(AEvent.possibleActions() & Qt::CopyAction))
        return Refuse(AEvent);
    if (part)
        action = Qt::CopyAction;
    const int at = AEdit.cursorPositionAt(AEvent.position().toPoint());
    AEdit.deselect();
    EndUndoStep(AEdit);
    AEdit.setCursorPosition(at);
    AEdit.insert(text);
    EndUndoStep(AEdit);
    // A drop that inserted nothing (a validator or the length refused it)
    // takes nothing away from where it came from either.
    if (AEdit.text() == before)
        return Refuse(AEvent);
    AEvent.setDropAction(action);
    AEvent.accept();
    GiveKeys(AEdit);
}

void TPlainFieldDrops::PasteIntoLine(QLineEdit& AEdit) {
    // Data the rule refuses changes nothing, the selection included.
    const QString clip = ClipboardText();
    if (!BringsText(clip))
        return;
    InsertAsOwnStep(AEdit, Kept(clip));
}

void TPlainFieldDrops::ShowLineMenu(QLineEdit& AEdit, const QPoint& AGlobal) {
    QMenu* menu = AEdit.createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !AEdit.isReadOnly() && AEdit.isEnabled();
    QPointer<QLineEdit> edit(&AEdit);
    RebindPaste(*menu, "QLineEdit", editable && BringsText(ClipboardText()), this, [this, edit] {
        if (edit && !edit->isReadOnly())
            PasteIntoLine(*edit);
    });
    menu->popup(AGlobal);
}

bool TPlainFieldDrops::TextBoxEvent(QPlainTextEdit& AEdit, QWidget& AViewport, QEvent& AEvent) {
    const QEvent::Type type = AEvent.type();
    const bool editable = !AEdit.isReadOnly() && AEdit.isEnabled();
    switch (type) {
    case QEvent::DragLeave:
        ForgetDrag();
        return false;
    case QEvent::InputMethod:
        return editable && TypeIntoTextBox(AEdit, AEvent);
    case QEvent::KeyPress:
        if (!editable)
            return false;
        if (!static_cast<QKeyEvent&>(AEvent).matches(QKeySequence::Paste))
            return TypeIntoTextBox(AEdit, AEvent);
        PasteIntoTextBox(AEdit);
        return true;
    case QEvent::ContextMenu: {
        if (AEdit.contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        const auto& event = static_cast<QContextMenuEvent&>(AEvent);
        QMenu* menu = AEdit.createStandardContextMenu(event.pos());
        if (!menu)
            return true;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QPlainTextEdit> edit(&AEdit);
        RebindPaste(*menu, "QWidgetTextControl", editable && BringsText(ClipboardText()), this, [this, edit] {
            if (edit && !edit->isReadOnly())
                PasteIntoTextBox(*edit);
        });
        menu->popup(event.globalPos());
        return true;
    }
    default:
        break;
    }
    auto& event = static_cast<QDropEvent&>(AEvent);
    // The box's own text moved within it goes as Qt has it; a copy of it
    // goes by the limit.
    const bool own = event.source() == &AViewport &&
                     (event.dropAction() == Qt::MoveAction || RoomIn(AEdit, false) == INT_MAX);
    if (!editable || own)
        return false;
    if (type == QEvent::DragEnter)
        ForgetDrag();
    if (!DragBringsText(&event) || RoomIn(AEdit, false) == 0) {
        Refuse(event);
        return true;
    }
    if (type == QEvent::Drop) {
        DropIntoTextBox(AEdit, AViewport, event);
        return true;
    }
    ShowDropPlace(AViewport, event);
    if (event.isAccepted() && event.dropAction() == Qt::MoveAction &&
        (DragIsLongPage(&event) || DragTakesOnlyPart(&event) ||
         DragText(&event, FBoxOneLine && &AEdit == FBox).size() > RoomIn(AEdit, false)))
        AnswerAsCopy(event);
    return true;
}

void TPlainFieldDrops::DropIntoTextBox(QPlainTextEdit& AEdit, QWidget& AViewport, QDropEvent& AEvent) {
    const QString whole = DragText(&AEvent, FBoxOneLine && &AEdit == FBox);
    // A limit cuts what comes in; the source keeps what was cut.
    const QString text = whole.left(RoomIn(AEdit, false));
    const bool part = AEvent.dropAction() == Qt::MoveAction &&
                      (DragIsLongPage(&AEvent) || DragTakesOnlyPart(&AEvent) || text.size() < whole.size());
    ForgetDrag();
    // The box's own drop caret goes, whatever comes of the drop.
    QDragLeaveEvent leave;
    FForwarding = true;
    QCoreApplication::sendEvent(&AViewport, &leave);
    FForwarding = false;
    if (part && !(AEvent.possibleActions() & Qt::CopyAction))
        return Refuse(AEvent);
    if (text.isEmpty())
        return Refuse(AEvent);
    QTextCursor cursor = AEdit.cursorForPosition(AEvent.position().toPoint());
    InsertAsOwnStep(cursor, text);
    AEdit.setTextCursor(cursor);
    AEdit.ensureCursorVisible();
    AEvent.setDropAction(part ? Qt::CopyAction : AEvent.dropAction());
    AEvent.accept();
    GiveKeys(AEdit);
}

void TPlainFieldDrops::PasteIntoTextBox(QPlainTextEdit& AEdit) {
    // Data the rule refuses changes nothing, the selection included.
    const QString clip = ClipboardText();
    if (!BringsText(clip))
        return;
    const bool oneLine = FBoxOneLine && &AEdit == FBox;
    const int room = RoomIn(AEdit, true);
    const QString text = (oneLine ? Kept(clip) : TextBoxLines(clip)).left(room);
    if (text.isEmpty())
        return;
    QTextCursor cursor = AEdit.textCursor();
    InsertAsOwnStep(cursor, text);
    AEdit.setTextCursor(cursor);
    AEdit.ensureCursorVisible();
}

}  // namespace zel
