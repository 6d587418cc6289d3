#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zel {

// Box types and results keep the Windows values: callers compare results
// with these numbers and some store them.
constexpr unsigned MB_OK = 0x00000000;
constexpr unsigned MB_OKCANCEL = 0x00000001;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x00000002;
constexpr unsigned MB_YESNOCANCEL = 0x00000003;
constexpr unsigned MB_YESNO = 0x00000004;
constexpr unsigned MB_RETRYCANCEL = 0x00000005;
constexpr unsigned MB_ICONERROR = 0x00000010;
constexpr unsigned MB_ICONQUESTION = 0x00000020;
constexpr unsigned MB_ICONWARNING = 0x00000030;
constexpr unsigned MB_ICONINFORMATION = 0x00000040;
constexpr unsigned MB_DEFBUTTON2 = 0x00000100;

constexpr unsigned MB_TYPEMASK = 0x0000000F;
constexpr unsigned MB_ICONMASK = 0x000000F0;
constexpr unsigned MB_DEFMASK = 0x00000F00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY = 4;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// One box as asked for: the owner window it is centred on (already
// resolved), the localized text, the caption and the type flags.
struct TMessageBoxRequest {
    QWidget* Owner = nullptr;
    QString Text;
    QString Caption;
    unsigned Type = MB_OK;
};

// Moves a top-level box over the middle of its owner's window (the middle
// of the primary screen without a visible owner) and then, wherever that
// falls, wholly onto the screen the owner is on: a modal box that cannot be
// reached leaves the program looking frozen.
void PlaceBoxOnOwnerScreen(QWidget* ABox, QWidget* AOwner);
// Places a dialog as PlaceBoxOnOwnerScreen places a box, over its parent's
// window, every time it is shown; otherwise the toolkit centres it by a
// guess at the title bar's size, or on a screen corner the owner never had.
void PlaceDialogOnOwnerWhenShown(QWidget* ADialog);
// True when the box's frame lies wholly inside the available area of the
// screen its middle is on.
bool BoxIsWhollyVisible(const QWidget* ABox);

// Shows a box and returns the id of the button that closed it.
using TMessageBoxHandler = std::function<int(const TMessageBoxRequest&)>;

// The player draws its own skinned box; it installs it here at start-up.
// Without a presenter the standard Qt box is shown.
void SetMessageBoxPresenter(TMessageBoxHandler APresenter);

// Test programs answer boxes instead of showing them. An answerer wins over
// the presenter. Pass an empty handler to remove it.
void SetMessageBoxAnswerer(TMessageBoxHandler AAnswerer);

// The window a box without an owner belongs to: the active window, else the
// active modal window, else the main window.
QWidget* GetActiveWindowHandle();
// The window of the control, or GetActiveWindowHandle without one.
QWidget* GetOwnerWindowHandle(QWidget* AControl);

// The text a box shows: every word longer than ALongestWord characters (a
// path, a file name) cut in its middle to that length with an ellipsis, and
// the whole text likewise to ALongestText, so no box outgrows the screen.
// The answers of test programs get the text as given.
QString TextShownInBox(const QString& AText, int ALongestWord = 120, int ALongestText = 1500);

// Shows one modal box centred on its owner and returns the button id
// (0 when no box could be shown).
int ShowMessageBoxCentred(QWidget* AOwnerHandle, const QString& AText, const QString& ACaption, unsigned AType);

// The family every message of both programs goes through. Texts are
// localized by the caller; the caption is the program's name unless given.
int ShowWarningYesNoCancel(QWidget* AForm, const QString& AText);
int ShowWarningYesNo(QWidget* AForm, const QString& AText);
int ShowWarningYesNoDefaultNo(QWidget* AForm, const QString& AText);
int ShowWarningYesNoCaption(QWidget* AForm, const QString& ACaption, const QString& AText);
int ShowError(QWidget* AForm, const QString& AText);
int ShowErrorForHandle(QWidget* AHandle, const QString& AText);
int ShowErrorForHandleCaption(QWidget* AHandle, const QString& ACaption, const QString& AText);
int ShowErrorForControl(QWidget* AControl, const QString& AText);
int ShowWarning(QWidget* AForm, const QString& AText);
int ShowWarningCaption(QWidget* AForm, const QString& ACaption, const QString& AText);
int ShowInformation(QWidget* AForm, const QString& AText);
int ShowInformationForHandle(QWidget* AHandle, const QString& AText);
int ShowInformationCaption(QWidget* AForm, const QString& ACaption, const QString& AText);

}  // namespace zel
