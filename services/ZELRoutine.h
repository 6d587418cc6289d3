#pragma once

// The shared routines of both programs; those that need nothing above the
// exam model are in ZELRoutineCore.h.

#include "services/ZELRoutineCore.h"

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace zel {

class TRichView;
class TRichViewEdit;

// ---- process and windows ----

// Starts Handoff (found next to this program) with APath as its single
// argument, blanks written as "%20"; nothing when Handoff is missing. Handoff
// and the program it starts run in this program's working folder.
void RunLauncher(const QString& APath);
// The same with Handoff looked for in AFolder; false when it is missing or
// could not be started.
bool RunLauncherFrom(const QString& AFolder, const QString& APath);

// Restores a minimized window and brings it to the front; true when it is
// the active window afterwards.
bool ForceForegroundWindow(QWidget* AHandle);
// The top left corner that centres a frame of ASize over AArea, kept within
// AWork when one is given: a frame larger than AWork keeps its top left
// corner there, with the controls nearest to it.
QPoint CentredIn(const QRect& AArea, const QSize& ASize, const QRect& AWork = QRect());
// The work area of the screen a window stands on: the one under the middle
// of its frame, else the one Qt gives it.
QRect WorkAreaOf(const QWidget* AWindow);
// Centres the form over the active window (without resizing or activating
// it), kept 10 pixels inside the work area and 10 pixels from the origin.
void CenterFormOverActiveWindow(QWidget* AForm);
void FocusIfPossible(QWidget* AControl);
int TextWidthPixels(const QString& AText, const QWidget* AHandle);
bool IsOldWindows();

// ---- files and texts ----

// Trimmed, made absolute, and each element spelled as on disk where only a
// different letter case exists there.
QString GetCorrectFileName(const QString& APath);
// Opens a link in the user's browser or mail client. Only http, https, ftp
// and mailto addresses are opened; a failure shows a localized error box.
bool OpenUrl(QWidget* AOwner, const QString& AUrl);
bool OpenMailClient(QWidget* AOwner, const QString& AAddress);

// ---- exam files ----

// The file type stored in an exam file's header (0 standard, 1 case study),
// read with the loader's own header reader. A wrong signature, a version no
// writer made or a file too short for its header raises
// EZELIncorrectFileFormat, version 64 and above EZELFileFormatNextVersion; a
// file that cannot be opened raises EFOpenError.
quint8 ReadExamFileType(const QString& AFileName);

// ---- rich-text views and editors ----

// A read-only viewer: no frame, the window colour, margins 10 left and
// right, 8 at the top when asked (else 0), 0 at the bottom.
void SetupViewerRichView(TRichView* AView, bool AWithTopMargin);
// Margins 2, 2, 2 and 1 at the bottom; undo on.
void SetupEditor(TRichViewEdit* AEditor);
// The question editors: no frame, margins 3, 3, 3 and 0, editable, undo on;
// with ADefaultCursor the arrow instead of the text cursor.
void SetupQuestionEditor(TRichViewEdit* AEditor, bool ADefaultCursor);
// Colours the view's style sheet and background for a colour scheme and
// shows the document again.
void ApplyColorScheme(TRichView* AView, int AScheme, const TCustomColorScheme& ACustomColors);
void MoveCaretToEnd(TRichViewEdit* AEditor);
void MoveCaretToStart(TRichViewEdit* AEditor);
// The editor's document in the text colour AColor (blue text and
// hyperlinks keep theirs).
void RecolorRichText(TRichViewEdit* AEditor, const QColor& AColor);
// A choice table with the view's style sheet.
TRichTable MakeChoiceTable(TRichView* AView, TStream& ARVF, bool ASingleColumn, const QColor& AColor = QColor());
// Web addresses of the editor's document become hyperlinks (see
// LinkUrlsInDocument); the caret stays where it was.
void LinkUrlsInEditor(TRichViewEdit* AEditor);
void LinkUrlsInEditorSkipLinks(TRichViewEdit* AEditor);
void LinkUrlsInParagraphs(TRichViewEdit* AEditor, const std::function<void(int)>& AOnProgress = {});

// ---- window bounds ----

// Window bounds moved onto a screen: the one whose work area (AAvailable)
// they overlap most, else APrimary; at most that work area's size, shifted
// inside it. Bounds that fit where they are come back unchanged. A window
// closed on a monitor that was unplugged since thus opens where it is seen.
// The stored position and size come separately: values read from a file
// may be too large for a QRect to hold their far edge.
// ATopLeft is the frame's corner and ASize the client size, as a window's
// pos() and size() give them; AFrame (the title bar and borders) is what
// the frame adds to the client, so that the whole frame fits. The result
// is again the frame's corner with the client size.
QRect KeepWindowBoundsOnScreen(QPoint ATopLeft, QSize ASize, const QList<QRect>& AAvailable, const QRect& APrimary,
                               const QMargins& AFrame = QMargins());

// The main window's position and size in the values "designer_startup_x",
// "designer_startup_y", "designer_startup_width" and
// "designer_startup_height" of the shared key ("player_startup_..." for the
// player); a missing value leaves that bound as it is. Bounds no screen
// shows whole are kept on one (KeepWindowBoundsOnScreen), frame included:
// a frame the window system adds only when the window first appears is
// fitted once more then.
void LoadDesignerWindowBounds(QWidget* AForm);
void SaveDesignerWindowBounds(QWidget* AForm);
void LoadPlayerWindowBounds(QWidget* AForm);

// A window manager places a new window after it was shown, and the native
// window may then be left believing a place the window never had (the
// screen's corner) while the widget knows the right one: menus, lists and
// boxes placed from it open far from their owner. Called once the program
// has placed the shown window, this tells both the same place again after
// the window was first exposed whenever either of them differs.
void KeepPlacedPosition(QWidget* AWindow);

}  // namespace zel
