#include "editors/ZELdit.h"

#include "editors/core/SpellChecker.h"
#include "editors/core/StyleConversions.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace zel {

TZELdit::TZELdit(QWidget* AParent) : TRichViewEdit(AParent) {
    setTabChangesFocus(false);
}

void TZELdit::keyPressEvent(QKeyEvent* AEvent) {
    const int key = AEvent->key();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(AEvent->modifiers() & Qt::ControlModifier)) {
        Q_EMIT TabPressed(key == Qt::Key_Tab && !(AEvent->modifiers() & Qt::ShiftModifier));
        AEvent->accept();
        return;
    }
    TRichViewEdit::keyPressEvent(AEvent);
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Q_EMIT EnterPressed();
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

void TZELdit::mousePressEvent(QMouseEvent* AEvent) {
    Q_EMIT MouseDown(AEvent);
    TRichViewEdit::mousePressEvent(AEvent);
}

void TZELdit::mouseReleaseEvent(QMouseEvent* AEvent) {
    Q_EMIT MouseUp(AEvent);
    TRichViewEdit::mouseReleaseEvent(AEvent);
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

// Marks come and go without changing the text: none of it may tell the
// page (and so the document) that something changed.
TLiveSpelling::TLiveSpelling(TRichViewEdit* AEditor, TSpellChecker* AChecker)
    : QSyntaxHighlighter(static_cast<QObject*>(AEditor->document())), FChecker(AChecker) {
    const TMarksOnlyChange marks(AEditor->document());
    setDocument(AEditor->document());
}

TLiveSpelling::~TLiveSpelling() {
    // Taking the marks away is no change either; a document on its way out
    // has none to take.
    const TMarksOnlyChange marks(document());
    setDocument(nullptr);
}

void TLiveSpelling::Recheck() {
    const TMarksOnlyChange marks(document());
    rehighlight();
}

bool TLiveSpelling::event(QEvent* AEvent) {
    if (AEvent->type() == QEvent::MetaCall) {
        const TMarksOnlyChange marks(document());
        return QSyntaxHighlighter::event(AEvent);
    }
    return QSyntaxHighlighter::event(AEvent);
}

void TLiveSpelling::highlightBlock(const QString& AText) {
    if (!FChecker)
        return;
    QTextCharFormat mark;
    mark.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    mark.setUnderlineColor(Qt::red);
    for (const TWordSpan& word : MisspelledWords(AText, *FChecker))
        setFormat(word.Start, word.Length, mark);
}

QList<QPair<int, int>> TLiveSpelling::MarkedRanges(const QTextBlock& ABlock) {
    QList<QPair<int, int>> ranges;
    if (!ABlock.layout())
        return ranges;
    for (const QTextLayout::FormatRange& range : ABlock.layout()->formats())
        if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            ranges.append({range.start, range.length});
    return ranges;
}

}  // namespace zel
