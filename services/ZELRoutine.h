#pragma once

#include "platform/Streams.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QImage;
class QWidget;

namespace zel {

// ---- process and windows ----

// Starts Handoff (found next to this program) with APath as its single
// argument, blanks written as "%20"; nothing when Handoff is missing.
void RunLauncher(const QString& APath);
QString EncodeSpaces(const QString& AText);

// Restores a minimized window and brings it to the front; true when it is
// the active window afterwards.
bool ForceForegroundWindow(QWidget* AHandle);
// Centres the form over the active window (without resizing or activating
// it), kept 10 pixels inside the work area and 10 pixels from the origin.
void CenterFormOverActiveWindow(QWidget* AForm);
void FocusIfPossible(QWidget* AControl);
int TextWidthPixels(const QString& AText, const QWidget* AHandle);
bool IsOldWindows();
inline int RectWidth(const QRect& ARect) { return ARect.width(); }
inline int RectHeight(const QRect& ARect) { return ARect.height(); }
double PointDistance(const QPoint& A, const QPoint& B);
// The point-and-shoot aim marker (red cross and circle) in the 25 x 25
// square ARect of ATarget, clipped to ATarget and to AReference's size.
void DrawPointMarker(QImage& ATarget, const QImage& AReference, const QRect& ARect);

// The node to select once ANode is deleted: its next sibling, else its
// previous sibling, else its parent. Works on any node with NextSibling,
// PrevSibling and Parent (the exam tree's nodes).
template <class TNode>
TNode* NextNodeAfterDelete(TNode* ANode) {
    if (!ANode)
        return nullptr;
    if (TNode* next = ANode->NextSibling())
        return next;
    if (TNode* previous = ANode->PrevSibling())
        return previous;
    return ANode->Parent();
}

// ---- files and texts ----

// Trimmed, made absolute, and each element spelled as on disk where only a
// different letter case exists there.
QString GetCorrectFileName(const QString& APath);
QString FileNameWithoutExt(const QString& APath);
QString ExtractFileTitle(const QString& APath);
QString RemoveAmpersands(const QString& AText);
QString FlattenLineBreaks(const QString& AText);
// 1-based position of the first occurrence of AWord when it stands between
// delimiters, else 0; later occurrences are not examined.
int FindWholeWord(const QString& AWord, const QString& AText);
// Localized name of a question type (bit 7 ignored); empty for unknown.
QString QuestionTypeName(int ATypeByte);
// Opens a link in the user's browser or mail client. Only http, https, ftp
// and mailto addresses are opened; a failure shows a localized error box.
bool OpenUrl(QWidget* AOwner, const QString& AUrl);
bool OpenMailClient(QWidget* AOwner, const QString& AAddress);
// Whether a link may be handed to the desktop: http, https, ftp, mailto.
bool IsOpenableUrl(const QString& AUrl);

// ---- exam files ----

// The file type stored in an exam file's header (0 standard, 1 case study),
// read the way the loader reads the header. A wrong signature or a file too
// short for its header raises EZELIncorrectFileFormat, version 64 and above
// EZELFileFormatNextVersion; a file that cannot be opened raises EFOpenError.
quint8 ReadExamFileType(const QString& AFileName);

// One answer choice: its rich-text document and whether it is correct.
class TChoice {
public:
    TChoice() = default;

    TMemoryStream& ChoiceData() { return FChoiceData; }
    const TMemoryStream& ChoiceData() const { return FChoiceData; }
    bool Correct() const { return FCorrect; }
    void SetCorrect(bool AValue) { FCorrect = AValue; }

    // Reads the document in the block form of the file version: a scrambled
    // blob for 31 to 34, a ZEL40Format plain item for 40 and above, a plain
    // blob otherwise. Correct is the caller's to set.
    void ReadFromStream(TStream& AStream, int AFormatVersion);

private:
    bool FCorrect = false;
    TMemoryStream FChoiceData;
};

// ---- window bounds ----

// The main window's position and size in the values "designer_startup_x",
// "designer_startup_y", "designer_startup_width" and
// "designer_startup_height" of the shared key ("player_startup_..." for the
// player); a missing value leaves that bound as it is.
void LoadDesignerWindowBounds(QWidget* AForm);
void SaveDesignerWindowBounds(QWidget* AForm);
void LoadPlayerWindowBounds(QWidget* AForm);

// ---- integer arrays ----

void DeleteIntArrayItem(std::vector<int>& AArray, int AIndex);
void ShuffleIntArray(std::vector<int>& AArray);

}  // namespace zel
