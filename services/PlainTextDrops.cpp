#include "services/PlainTextDrops.h"

#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/ZELRoutineCore.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>

namespace zel {

namespace {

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

QString WithoutStandIns(const QString& AText) { return QString(AText).remove(QChar::ObjectReplacementCharacter); }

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

bool HasRoomFor(const QLineEdit& AEdit, const QString& AText) {
    return AEdit.maxLength() - AEdit.text().size() >= AText.size();
}

void Refuse(QDropEvent& AEvent) {
    AEvent.setDropAction(Qt::IgnoreAction);
    AEvent.ignore();
}

}  // namespace

TPlainTake PlainTextTake(const QMimeData& AData) {
    if (!AData.hasText())
        return TPlainTake::Nothing;
    const QString text = AData.text();
    if (PlainCellText(text).isEmpty())
        return TPlainTake::Nothing;
    return text.contains(QChar::ObjectReplacementCharacter) || AData.hasImage() ? TPlainTake::Part
                                                                                 : TPlainTake::Whole;
}

bool PlainTextTakesOnlyPart(const QMimeData& AData, const TRVStyle& AStyle) {
    switch (PlainTextTake(AData)) {
    case TPlainTake::Nothing:
        return false;
    case TPlainTake::Part:
        return true;
    case TPlainTake::Whole:
        break;
    }
    return RichDataHoldsLinksOrPictures(AData, AStyle);
}

bool RichDataHoldsLinksOrPictures(const QMimeData& AData, const TRVStyle& AStyle) {
    return (AData.hasHtml() && HtmlHoldsHyperlinks(AData.html(), true)) || RichDataHoldsHyperlinks(AData, AStyle, true);
}

QString PlainCellText(const QString& AText) { return WithoutStandIns(FlattenLineBreaks(AText)); }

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

// ---- TLineEditDrops ----

TLineEditDrops* TLineEditDrops::Serve(QLineEdit* AEdit, TShape AShape) {
    auto* rule = new TLineEditDrops(AEdit, std::move(AShape));
    AEdit->installEventFilter(rule);
    return rule;
}

TLineEditDrops::TLineEditDrops(QLineEdit* AEdit, TShape AShape)
    : QObject(AEdit), FEdit(AEdit), FShape(std::move(AShape)) {}

TLineEditDrops::TLineEditDrops(QObject* AParent) : QObject(AParent), FApplicationWide(true) {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

TLineEditDrops::~TLineEditDrops() {
    if (QCoreApplication* application = QCoreApplication::instance(); FApplicationWide && application)
        application->removeEventFilter(this);
}

bool TLineEditDrops::Serves(const QLineEdit* AEdit) const {
    if (!FApplicationWide)
        return AEdit == FEdit;
    return !AEdit->findChild<TLineEditDrops*>(QString(), Qt::FindDirectChildrenOnly);
}

QString TLineEditDrops::Kept(const QString& AText) const {
    return FShape ? FShape(AText) : WithoutStandIns(AText);
}

bool TLineEditDrops::DragTakesOnlyPart(const QDropEvent* AEvent) {
    if (!FDragPart) {
        const QMimeData* data = AEvent->mimeData();
        FDragPart = data && PlainTextTakesOnlyPart(*data, MakeStyleMain());
    }
    return *FDragPart;
}

bool TLineEditDrops::eventFilter(QObject* AWatched, QEvent* AEvent) {
    const QEvent::Type type = AEvent->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave && type != QEvent::Drop)
        return false;
    auto* edit = qobject_cast<QLineEdit*>(AWatched);
    if (!edit || !Serves(edit))
        return false;
    if (type == QEvent::DragLeave) {
        FDragPart.reset();
        return false;
    }
    auto* event = static_cast<QDropEvent*>(AEvent);
    if (edit->isReadOnly() || !edit->isEnabled() || event->source() == edit)
        return false;
    if (type == QEvent::DragEnter)
        FDragPart.reset();
    const QMimeData* data = event->mimeData();
    if (!data || PlainTextTake(*data) == TPlainTake::Nothing) {
        // Nothing to take: the drag shows it cannot be dropped here.
        Refuse(*event);
        return true;
    }
    if (type == QEvent::Drop) {
        Drop(*edit, *event);
        return true;
    }
    // The edit shows where the text would go; the other program reads the
    // answer to the drag's last move for what a drop would do.
    static_cast<QObject*>(edit)->event(AEvent);
    if (event->isAccepted() && event->dropAction() == Qt::MoveAction &&
        (DragTakesOnlyPart(event) || !HasRoomFor(*edit, Kept(data->text())))) {
        if (event->possibleActions() & Qt::CopyAction)
            event->setDropAction(Qt::CopyAction);
        else
            Refuse(*event);
    }
    return true;
}

void TLineEditDrops::Drop(QLineEdit& AEdit, QDropEvent& AEvent) {
    const QString text = Kept(AEvent.mimeData()->text());
    const QString before = AEdit.text();
    // A move the edit takes only in part is taken as a copy: the links and
    // pictures it leaves out, or the end of a text longer than the room
    // left, stay where they were.
    Qt::DropAction action = AEvent.dropAction();
    const bool part = action == Qt::MoveAction && (DragTakesOnlyPart(&AEvent) || !HasRoomFor(AEdit, text));
    FDragPart.reset();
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
    // The keys go on where the text went.
    if (QWidget* window = AEdit.window(); !window->isActiveWindow())
        window->activateWindow();
    AEdit.setFocus(Qt::MouseFocusReason);
}

}  // namespace zel
