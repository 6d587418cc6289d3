/*
 * Every message box goes through ShowMessageBoxCentred, and the Show helpers only choose the
 * owner, caption and flags. An installed answerer gets the request with its text unchanged.
 * Otherwise a presenter gets it with the text shortened by TextShownInBox. Failing both, a
 * QMessageBox built from the Windows-style flags runs modally, and the button that closed it is
 * mapped back to IDOK, IDYES, IDNO or IDCANCEL. The answerer and presenter live in two
 * function-local statics, and PlaceBoxOnOwnerScreen centres and clamps both the Qt box, on its
 * first show, and any dialog registered with PlaceDialogOnOwnerWhenShown, on every show.
 */
#include "services/base/MessageBoxes.h"

#include "platform/Texts.h"
#include "services/base/ProgramGlobals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLayout>
#include <QMainWindow>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace zel {

namespace {

// A function-local static is built on first use, so a handler can be set from any point of
// start-up without depending on the order in which globals are constructed.
TMessageBoxHandler& Presenter() {
    static TMessageBoxHandler handler;
    return handler;
}

TMessageBoxHandler& Answerer() {
    static TMessageBoxHandler handler;
    return handler;
}

// The screen under the rectangle's middle. When that middle lies on no screen, for instance off an
// edge, it falls back to the widget's screen and then to the primary screen, which can still be
// null; the callers handle that.
QScreen* ScreenOf(const QRect& ARect, const QWidget* AFallback) {
    if (QScreen* screen = QGuiApplication::screenAt(ARect.center()))
        return screen;
    if (AFallback && AFallback->screen())
        return AFallback->screen();
    return QGuiApplication::primaryScreen();
}

// A box that moves itself over the middle of its owner the moment it is
// shown, once per box, wholly on its owner's screen.
class TCentredMessageBox : public QMessageBox {
public:
    // What a title bar takes beside its text: icon, buttons, margins.
    static constexpr int kTitleBarRoom = 140;

    TCentredMessageBox(QWidget* AOwner) : QMessageBox(AOwner), FOwner(AOwner) {}

protected:
    void showEvent(QShowEvent* AEvent) override {
        // A short text makes a narrow box whose title the window manager
        // cuts ("ZEL D...igner"). The box sizes itself to its layout's
        // least width, so the button row, which spans the box, asks for room
        // for the title beside the title bar's icon and buttons.
        QFont titleFont = font();
        titleFont.setBold(true);
        // Example: a caption 150 pixels wide needs 290 pixels with the title bar's room; with
        // margins of 11 pixels on each side, the button box gets a minimum width of 268. std::max
        // keeps a minimum below zero from being set.
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarRoom;
        if (auto* buttons = findChild<QDialogButtonBox*>(); buttons && layout()) {
            const QMargins margins = layout()->contentsMargins();
            buttons->setMinimumWidth(std::max(0, titleWidth - margins.left() - margins.right()));
        }
        // The base show runs first, so the box is placed at the size it settles on rather than a
        // size from before layout.
        QMessageBox::showEvent(AEvent);
        // Only the first show places the box; a box hidden and shown again stays where it was.
        if (FCentred)
            return;
        FCentred = true;
        PlaceBoxOnOwnerScreen(this, FOwner);
    }

private:
    // QPointer turns null if the owner is destroyed while the box waits, and placement then
    // centres on the primary screen.
    QPointer<QWidget> FOwner;
    bool FCentred = false;
};

// Button text from the language pack, or Qt's own while no pack is there.
void LocalizeButton(QMessageBox& ABox, QMessageBox::StandardButton AButton, const QString& AKey) {
    QAbstractButton* button = ABox.button(AButton);
    if (!button)
        return;
    const QString text = LocalizedText(AKey);
    // An empty text, or the key coming back unchanged, counts as no translation, and Qt's button
    // text stays.
    if (!text.isEmpty() && text != AKey)
        button->setText(text);
}

// Every other result, Cancel among them, maps to IDCANCEL.
int ResultOf(int AButton) {
    switch (AButton) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return IDCANCEL;
    }
}

int ShowQtBox(const TMessageBoxRequest& ARequest) {
    TCentredMessageBox box(ARequest.Owner);
    box.setWindowTitle(ARequest.Caption);
    box.setText(ARequest.Text);
    box.setTextFormat(Qt::PlainText);
    // A type whose icon bits match none of the four cases shows no icon.
    switch (ARequest.Type & MB_ICONMASK) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    QList<QMessageBox::StandardButton> buttons;
    // MB_ABORTRETRYIGNORE, MB_RETRYCANCEL and MB_OK all fall to the default and show a single OK
    // button.
    switch (ARequest.Type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = {QMessageBox::Ok, QMessageBox::Cancel};
            break;
        case MB_YESNOCANCEL:
            buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
            break;
        case MB_YESNO:
            buttons = {QMessageBox::Yes, QMessageBox::No};
            break;
        default:
            buttons = {QMessageBox::Ok};
            break;
    }
    for (QMessageBox::StandardButton b : buttons)
        box.addButton(b);
    // MB_DEFBUTTON2 picks the second button, No in a Yes/No box. On an OK-only box, index 1 is
    // past the end, so no default is set here.
    const int defaultIndex = (ARequest.Type & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : 0;
    if (defaultIndex < buttons.size())
        box.setDefaultButton(buttons[defaultIndex]);
    LocalizeButton(box, QMessageBox::Ok, QStringLiteral("OkButton"));
    LocalizeButton(box, QMessageBox::Cancel, QStringLiteral("CancelButton"));
    LocalizeButton(box, QMessageBox::Yes, QStringLiteral("YesButton"));
    LocalizeButton(box, QMessageBox::No, QStringLiteral("NoButton"));
    // A Yes/No box cannot be cancelled; closing it otherwise answers No.
    if ((ARequest.Type & MB_TYPEMASK) == MB_YESNO)
        box.setEscapeButton(QMessageBox::No);
    // exec runs a nested event loop until the box closes and returns the StandardButton that
    // closed it.
    const int result = box.exec();
    return ResultOf(result);
}

// The first visible main window among the top-level widgets; null while none is shown.
QWidget* MainWindowOfApplication() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}

}  // namespace

void PlaceBoxOnOwnerScreen(QWidget* ABox, QWidget* AOwner) {
    // window() lifts a child control to its top-level window. An owner that is the box itself, or
    // a hidden one, counts as none, because centring on it would centre on nothing the user can
    // see.
    QWidget* owner = AOwner ? AOwner->window() : nullptr;
    if (owner == ABox || (owner && !owner->isVisible()))
        owner = nullptr;
    const QRect ownerRect = owner ? owner->frameGeometry() : QRect();
    QScreen* screen = owner ? ScreenOf(ownerRect, owner) : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Without an owner, the box is centred in the available area of the primary screen.
    const QRect around = owner ? ownerRect : area;
    const QSize box = ABox->frameGeometry().size();
    // Integer division truncates toward zero, as the offsets must.
    int left = around.left() + (around.width() - box.width()) / 2;
    int top = around.top() + (around.height() - box.height()) / 2;
    // A box larger than the screen keeps its top-left corner (and buttons
    // nearest to it) on the screen.
    left = std::max(area.left(), std::min(left, area.left() + area.width() - box.width()));
    top = std::max(area.top(), std::min(top, area.top() + area.height() - box.height()));
    ABox->move(left, top);
}

namespace {

// Moves its dialog while the show is under way, before the dialog centres
// itself: a dialog that was moved keeps the place.
class TOwnerPlacer : public QObject {
public:
    // The filter is the dialog's child and is deleted with it; each call adds another filter.
    explicit TOwnerPlacer(QWidget* ADialog) : QObject(ADialog), FDialog(ADialog) { ADialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AWatched == FDialog && AEvent->type() == QEvent::Show)
            PlaceBoxOnOwnerScreen(FDialog, FDialog->parentWidget());
        // Returning false lets the dialog still handle its own Show event.
        return false;
    }

private:
    QWidget* FDialog;
};

}  // namespace

void PlaceDialogOnOwnerWhenShown(QWidget* ADialog) {
    // Only windows are handled, because move() on a child widget takes its parent's coordinates,
    // not the screen's.
    if (ADialog && ADialog->isWindow())
        new TOwnerPlacer(ADialog);
}

bool BoxIsWhollyVisible(const QWidget* ABox) {
    const QRect box = ABox->frameGeometry();
    QScreen* screen = ScreenOf(box, ABox);
    // With no screen at all there is no area to fall outside of, so the box counts as visible.
    return !screen || screen->availableGeometry().contains(box);
}

void SetMessageBoxPresenter(TMessageBoxHandler APresenter) { Presenter() = std::move(APresenter); }

void SetMessageBoxAnswerer(TMessageBoxHandler AAnswerer) { Answerer() = std::move(AAnswerer); }

namespace {

// AText cut to ALength characters with an ellipsis in the middle; a cut
// never splits a surrogate pair.
QString CutInTheMiddle(const QString& AText, qsizetype ALength) {
    if (AText.size() <= ALength)
        return AText;
    // The ellipsis takes one of the ALength characters, and the head gets the smaller half.
    // Example: ALength 7 on "abcdefghij" gives head 3 and tail 3, "abc…hij".
    qsizetype head = (ALength - 1) / 2;
    qsizetype tail = ALength - 1 - head;
    // When a cut would split a surrogate pair, the half that is cut off is dropped as well, so the
    // result is one character shorter than ALength.
    if (head > 0 && AText[head - 1].isHighSurrogate())
        --head;
    if (AText[AText.size() - tail].isLowSurrogate())
        --tail;
    return AText.left(head) + QChar(0x2026) + AText.right(tail);
}

}  // namespace

QString TextShownInBox(const QString& AText, int ALongestWord, int ALongestText) {
    QString result;
    // Cuts only shorten, so the text's own length is always enough room.
    result.reserve(std::min<qsizetype>(AText.size(), qsizetype(ALongestText) * 2));
    qsizetype start = 0;
    while (start < AText.size()) {
        qsizetype end = start;
        // A word is a run of non-space characters and is cut on its own. The whitespace after it
        // is copied unchanged, so line breaks survive.
        while (end < AText.size() && !AText[end].isSpace())
            ++end;
        result += CutInTheMiddle(AText.mid(start, end - start), ALongestWord);
        start = end;
        while (start < AText.size() && AText[start].isSpace())
            result += AText[start++];
    }
    // The whole text is cut after its words. Example: 3000 characters become 749, an ellipsis and
    // 750.
    return CutInTheMiddle(result, ALongestText);
}

QWidget* GetActiveWindowHandle() {
    if (QWidget* w = QApplication::activeWindow())
        return w;
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    return MainWindowOfApplication();
}

QWidget* GetOwnerWindowHandle(QWidget* AControl) {
    return AControl ? AControl->window() : GetActiveWindowHandle();
}

int ShowMessageBoxCentred(QWidget* AOwnerHandle, const QString& AText, const QString& ACaption, unsigned AType) {
    TMessageBoxRequest request;
    request.Owner = AOwnerHandle;
    request.Text = AText;
    request.Caption = ACaption;
    request.Type = AType;
    // The answerer sees exactly the text the caller passed, with no shortening.
    if (Answerer())
        return Answerer()(request);
    request.Text = TextShownInBox(AText);
    if (Presenter())
        return Presenter()(request);
    // Without a QApplication no widget can be made, so the call returns 0, which matches no button
    // id.
    if (!qApp)
        return 0;
    return ShowQtBox(request);
}

namespace {
int Show(QWidget* AControl, const QString& ACaption, const QString& AText, unsigned AType) {
    // Show takes the caption before the text, and ShowMessageBoxCentred takes them the other way
    // round; this call swaps them.
    return ShowMessageBoxCentred(GetOwnerWindowHandle(AControl), AText, ACaption, AType);
}
}  // namespace

int ShowWarningYesNoCancel(QWidget* AForm, const QString& AText) {
    return Show(AForm, ProgramName(), AText, MB_ICONWARNING | MB_YESNOCANCEL);
}
int ShowWarningYesNo(QWidget* AForm, const QString& AText) {
    return Show(AForm, ProgramName(), AText, MB_ICONWARNING | MB_YESNO);
}
int ShowWarningYesNoDefaultNo(QWidget* AForm, const QString& AText) {
    // MB_DEFBUTTON2 makes No the default button, so Enter answers No.
    return Show(AForm, ProgramName(), AText, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2);
}
int ShowWarningYesNoCaption(QWidget* AForm, const QString& ACaption, const QString& AText) {
    return Show(AForm, ACaption, AText, MB_ICONWARNING | MB_YESNO);
}
int ShowError(QWidget* AForm, const QString& AText) { return Show(AForm, ProgramName(), AText, MB_ICONERROR); }
int ShowErrorForHandle(QWidget* AHandle, const QString& AText) {
    return Show(AHandle, ProgramName(), AText, MB_ICONERROR);
}
int ShowErrorForHandleCaption(QWidget* AHandle, const QString& ACaption, const QString& AText) {
    return Show(AHandle, ACaption, AText, MB_ICONERROR);
}
int ShowErrorForControl(QWidget* AControl, const QString& AText) {
    return Show(AControl, ProgramName(), AText, MB_ICONERROR);
}
int ShowWarning(QWidget* AForm, const QString& AText) { return Show(AForm, ProgramName(), AText, MB_ICONWARNING); }
int ShowWarningCaption(QWidget* AForm, const QString& ACaption, const QString& AText) {
    return Show(AForm, ACaption, AText, MB_ICONWARNING);
}
int ShowInformation(QWidget* AForm, const QString& AText) {
    return Show(AForm, ProgramName(), AText, MB_ICONINFORMATION);
}
int ShowInformationForHandle(QWidget* AHandle, const QString& AText) {
    return Show(AHandle, ProgramName(), AText, MB_ICONINFORMATION);
}
int ShowInformationCaption(QWidget* AForm, const QString& ACaption, const QString& AText) {
    return Show(AForm, ACaption, AText, MB_ICONINFORMATION);
}

}  // namespace zel
