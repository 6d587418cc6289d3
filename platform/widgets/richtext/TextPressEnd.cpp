#include "platform/widgets/richtext/TextPressEnd.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QChildEvent>
#include <QDrag>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>
#include <QThread>

#include <algorithm>
#include <utility>

namespace zel {

namespace {

QPointer<TTextPressEnd>& Installed() {
    static QPointer<TTextPressEnd> installed;
    return installed;
}

// The text widget whose pointer surface AWidget is, if any.
QWidget* TextWidgetOf(QWidget* AWidget) {
    if (qobject_cast<QLabel*>(AWidget))
        return AWidget;
    auto* area = qobject_cast<QAbstractScrollArea*>(AWidget->parentWidget());
    if (!area || area->viewport() != AWidget)
        return nullptr;
    if (qobject_cast<QTextEdit*>(area) || qobject_cast<QPlainTextEdit*>(area))
        return area;
    return nullptr;
}

// Every scroll position of the widget and of the areas it stands in.
class TScrollPlaces {
public:
    explicit TScrollPlaces(QWidget* AWidget) {
        for (QWidget* widget = AWidget; widget; widget = widget->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
                for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
                    FPlaces.emplace_back(bar, bar->value());
    }
    void Restore() const {
        for (const auto& [bar, value] : FPlaces)
            if (bar && bar->value() != value)
                bar->setValue(value);
    }

private:
    std::vector<std::pair<QPointer<QScrollBar>, int>> FPlaces;
};

bool SameCursor(const QTextCursor& A, const QTextCursor& B) {
    return A.position() == B.position() && A.anchor() == B.anchor();
}

template <typename TEdit>
void EndPressOfEdit(TEdit* AEdit) {
    const QTextCursor kept = AEdit->textCursor();
    QWidget* surface = AEdit->viewport();
    // Where the caret is, so that the control keeps it; but off the text
    // where a click on a link would follow it.
    QPoint at = AEdit->cursorRect(kept).center();
    if (AEdit->textInteractionFlags() & Qt::LinksAccessibleByMouse)
        at = QPoint(-1, -1);
    QMouseEvent release(QEvent::MouseButtonRelease, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    const QPointer<TEdit> edit = AEdit;
    auto* own = dynamic_cast<TPressEndTarget*>(AEdit);
    auto end = [&] {
        if (own)
            own->EndPressAfterDrag(&release);
        else
            QCoreApplication::sendEvent(surface, &release);
        // A cursor compares by its position alone: the selection's anchor
        // counts too, or a drag that moved nothing loses the selection.
        if (edit && !SameCursor(edit->textCursor(), kept))
            edit->setTextCursor(kept);
    };
    if (own)
        own->AsPointerInput(end);
    else
        end();
}

void InstallAtStart() { TTextPressEnd::Install(); }

}  // namespace

// Every program and test that shows text has the rule before its first
// widget; the views install it too, for an application made later.
Q_COREAPP_STARTUP_FUNCTION(InstallAtStart)

TTextPressEnd::TTextPressEnd(QObject* AParent) : QObject(AParent) {}

void TTextPressEnd::Install() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || Installed())
        return;
    Installed() = new TTextPressEnd(application);
    application->installEventFilter(Installed());
}

bool TTextPressEnd::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (!FNewChildren.empty()) {
        // Inside a loop run since a child was made, the child is whole.
        const int level = QThread::currentThread()->loopLevel();
        for (const std::shared_ptr<TNewChild>& made : FNewChildren)
            if (!made->Drag && level > made->Level && qobject_cast<QDrag*>(made->Child.data()))
                made->Drag = true;
    }
    if (AEvent->type() != QEvent::ChildAdded || !AWatched->isWidgetType())
        return false;
    QObject* child = static_cast<QChildEvent*>(AEvent)->child();
    if (!child || child->isWidgetType())
        return false;
    if (QWidget* text = TextWidgetOf(static_cast<QWidget*>(AWatched)))
        Watch(text, child);
    return false;
}

void TTextPressEnd::Watch(QWidget* AText, QObject* AChild) {
    auto made = std::make_shared<TNewChild>();
    made->Text = AText;
    made->Child = AChild;
    made->Level = QThread::currentThread()->loopLevel();
    FNewChildren.push_back(made);
    // The child is still being made: what it is shows later. A deferred
    // delete runs once control is back in the loop it was asked from, past
    // the handler that made the child and any drag loop it ran.
    auto* returned = new QObject;
    connect(returned, &QObject::destroyed, this, [this, made] {
        std::erase(FNewChildren, made);
        if (made->Text && (made->Drag || qobject_cast<QDrag*>(made->Child.data())))
            EndPress(made->Text);
    });
    returned->deleteLater();
}

void TTextPressEnd::EndPress(QWidget* AText) {
    const TScrollPlaces places(AText);
    if (auto* edit = qobject_cast<QTextEdit*>(AText)) {
        EndPressOfEdit(edit);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(AText)) {
        EndPressOfEdit(plain);
    } else if (auto* label = qobject_cast<QLabel*>(AText)) {
        const int start = label->selectionStart();
        const int length = int(label->selectedText().size());
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1, -1), label->mapToGlobal(QPointF(-1, -1)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &release);
        if (start >= 0 && length > 0)
            label->setSelection(start, length);
    }
    places.Restore();
}

}  // namespace zel
