#include "platform/widgets/richtext/RichViewAccessible.h"

#include <QAccessibleWidget>
#include <QScrollBar>

#include "platform/widgets/richtext/RichView.h"

namespace zel {

// The view as a read-only text edit whose text is that of its reading edit
// (TRichView::ReadingEdit), read by Qt's own text interface of that edit.
// Offsets are the reading document's; selection and caret stay the view's
// own, carried over through the places the two documents share; rectangles
// and points are moved between the two viewports. Nothing can be typed:
// the view shows a document that only its owner changes.
class TRichViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TRichViewAccessible(TRichView* AView) : QAccessibleWidget(AView, QAccessible::EditableText) {}

    // Qt asks each class of an object's line in turn; views that never show
    // rows as paragraphs are left to Qt's own reading.
    static QAccessibleInterface* Create(const QString& AClassName, QObject* AObject) {
        if (AClassName != QLatin1String(TRichView::staticMetaObject.className()))
            return nullptr;
        auto* view = qobject_cast<TRichView*>(AObject);
        if (!view || !view->FChoiceRowsAsParagraphs)
            return nullptr;
        return new TRichViewAccessible(view);
    }

    void* interface_cast(QAccessible::InterfaceType AType) override {
        if (AType == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(AType);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectableText = true;
        state.multiLine = true;
        if (View().isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        return state;
    }

    QString text(QAccessible::Text AText) const override {
        if (AText == QAccessible::Value)
            return Reading().text(QAccessible::Value);
        return QAccessibleWidget::text(AText);
    }

    // Selection and caret: the view's, in the read document's offsets.
    void selection(int AIndex, int* AStart, int* AEnd) const override {
        *AStart = *AEnd = 0;
        const QTextCursor selection = View().ReadingSelection();
        if (AIndex != 0 || !selection.hasSelection())
            return;
        *AStart = selection.selectionStart();
        *AEnd = selection.selectionEnd();
    }
    int selectionCount() const override { return View().textCursor().hasSelection() ? 1 : 0; }
    // One selection, as a text edit has.
    void addSelection(int AStart, int AEnd) override { setSelection(0, AStart, AEnd); }
    void removeSelection(int AIndex) override {
        if (AIndex != 0)
            return;
        QTextCursor cursor = View().textCursor();
        cursor.clearSelection();
        View().setTextCursor(cursor);
    }
    void setSelection(int AIndex, int AStart, int AEnd) override {
        if (AIndex != 0)
            return;
        QTextCursor cursor = View().textCursor();
        cursor.setPosition(View().ShownPlace(AStart));
        cursor.setPosition(View().ShownPlace(AEnd), QTextCursor::KeepAnchor);
        View().setTextCursor(cursor);
    }
    int cursorPosition() const override { return View().ReadingSelection().position(); }
    void setCursorPosition(int APosition) override {
        QTextCursor cursor = View().textCursor();
        cursor.setPosition(View().ShownPlace(APosition));
        View().setTextCursor(cursor);
    }

    // Text, boundaries and attributes: Qt's own over the read document.
    QString text(int AStart, int AEnd) const override { return ReadingText().text(AStart, AEnd); }
    QString textBeforeOffset(int AOffset, QAccessible::TextBoundaryType AType, int* AStart,
                             int* AEnd) const override {
        return ReadingText().textBeforeOffset(AOffset, AType, AStart, AEnd);
    }
    QString textAfterOffset(int AOffset, QAccessible::TextBoundaryType AType, int* AStart,
                            int* AEnd) const override {
        return ReadingText().textAfterOffset(AOffset, AType, AStart, AEnd);
    }
    QString textAtOffset(int AOffset, QAccessible::TextBoundaryType AType, int* AStart, int* AEnd) const override {
        return ReadingText().textAtOffset(AOffset, AType, AStart, AEnd);
    }
    int characterCount() const override { return ReadingText().characterCount(); }
    QString attributes(int AOffset, int* AStart, int* AEnd) const override {
        return ReadingText().attributes(AOffset, AStart, AEnd);
    }

    // Geometry: the read document is laid out as the view shows it, so a
    // place there stands where the view shows it, moved by the difference
    // between the two viewports' origins on the screen.
    QRect characterRect(int AOffset) const override {
        const QRect rect = ReadingText().characterRect(AOffset);
        return rect.isNull() ? rect : rect.translated(ReadingToView());
    }
    int offsetAtPoint(const QPoint& APoint) const override {
        return ReadingText().offsetAtPoint(APoint - ReadingToView());
    }
    void scrollToSubstring(int AStart, int AEnd) override {
        // As a text edit scrolls there: the rectangle from the first
        // place's caret to the last's, brought into view.
        TRichView& view = View();
        QTextCursor cursor(view.document());
        cursor.setPosition(view.ShownPlace(AStart));
        QRect rect = view.cursorRect(cursor);
        cursor.setPosition(view.ShownPlace(AEnd));
        rect.setBottomRight(view.cursorRect(cursor).bottomRight());
        rect.translate(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
        QMetaObject::invokeMethod(&view, "_q_ensureVisible", Q_ARG(QRectF, QRectF(rect)));
    }

private:
    TRichView& View() const { return *static_cast<TRichView*>(widget()); }
    QAccessibleInterface& Reading() const {
        return *QAccessible::queryAccessibleInterface(&View().ReadingEdit());
    }
    QAccessibleTextInterface& ReadingText() const { return *Reading().textInterface(); }
    static QPoint ScrolledOrigin(const QAbstractScrollArea& AArea) {
        return AArea.viewport()->mapToGlobal(QPoint(0, 0)) -
               QPoint(AArea.horizontalScrollBar()->value(), AArea.verticalScrollBar()->value());
    }
    QPoint ReadingToView() const { return ScrolledOrigin(View()) - ScrolledOrigin(View().ReadingEdit()); }
};

void InstallRichViewAccessible() {
    static const bool installed = (QAccessible::installFactory(&TRichViewAccessible::Create), true);
    (void)installed;
}

}  // namespace zel
