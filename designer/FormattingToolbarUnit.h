#pragma once

// The designer's Formatting tool bar: font style and size boxes, bold,
// italic, underline, alignment, lists, indents, super- and subscript and the
// hyperlink command, every one acting through the rich-text controller on
// the text cell with the focus, and showing the formatting at its caret.
// Also the Insert Picture command, which puts a GIF, JPEG or PNG file into
// that cell.

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QToolBar;

namespace zel {

class TZELRVFControlManager;
class TZELdit;
struct TFontInfo;

// Why a picture file cannot be inserted; the localized message is the
// text of the exception raised.
enum TPictureFileCheck { pfcOk, pfcUnsupported, pfcInvalid, pfcTooLarge };
// The largest picture taken: pixels a side and bytes of the file.
constexpr int MaxInsertPictureSide = 10000;
constexpr qint64 MaxInsertPictureBytes = qint64(32) * 1024 * 1024;
// Checks a picture file the way the insert command reads it: its kind is
// named by its extension, and its bytes must be a picture of that kind.
// On pfcOk ABytes holds the file.
TPictureFileCheck CheckPictureFile(const QString& AFileName, QByteArray& ABytes);
// The Formatting bar's picture numbers, and each picture as it is drawn
// (16 pixels), never taken from its kept pixels (ToolbarImagePixels.h).
QList<int> FormattingToolbarPictureIndexes();
QPixmap DrawFormattingToolbarPicture(int AIcon);
// The message box text of a refused check.
QString PictureFileCheckMessage(TPictureFileCheck ACheck);
// Inserts the picture file at the editor's caret (baseline aligned). A
// refused file raises with its message; the editor is then unchanged.
void InsertPictureFile(TZELdit& AEditor, const QString& AFileName);

// The commands of the Formatting tool bar, put on the window's bar (named
// "FormattingToolbar"); the object lives as long as the bar.
class TFormattingToolbar : public QObject {
    Q_OBJECT
public:
    // Fills the bar and binds the controller's caret events to it.
    TFormattingToolbar(TZELRVFControlManager* AManager, QToolBar* ABar);

    QToolBar* Bar() const { return FBar; }

    // The window is in design view (true until told otherwise).
    std::function<bool()> InDesignView;
    // Runs the picture dialog in AFolder; answers the chosen file or nothing.
    std::function<QString(QWidget* AOwner, const QString& AFolder)> ChoosePictureFile;
    // Where the picture dialog starts before a picture was chosen (the
    // window's folder of the last exam file); unset: the home folder.
    std::function<QString()> InitialFolder;

    // Commands without a button (Ctrl+M, Shift+Ctrl+F, Shift+Ctrl+P) and
    // Insert Picture: the window adds them to itself and its menus.
    QList<QAction*> HotKeyActions() const;
    QAction* acEditInsertPicture() const { return FInsertPicture; }

    // Every command's enabled and checked state from the controller's mode
    // (the window's idle update).
    void UpdateActions();

    QAction* Action(const QString& AName) const;
    QComboBox* FontStyleBox() const { return FFontStyle; }
    QComboBox* FontSizeBox() const { return FFontSize; }
    QLabel* FontStyleLabel() const { return FFontStyleLabel; }

    // The controller's events.
    void UpdateFont(const TFontInfo& AFont);
    void UpdateAlign(int AAlignment);
    void UpdateList(bool ANumbering, bool ABullets);

    // Insert Picture: the picture dialog, then the chosen file at the caret.
    void InsertPictureExecute();

private:
    QAction* AddCommand(const char* AName, const char* AText, int ATag, int AHelp, const QKeySequence& AKey,
                        int AIcon);
    void FontStyleExecute(QAction* AAction);
    void ParaStyleExecute(QAction* AAction);
    void ListStyleExecute(QAction* AAction);
    void FontStyleBoxChosen(int AIndex);
    void FontSizeBoxChosen(int AIndex);
    void EditBox(QComboBox* ABox);
    // The focus back in the text cell the boxes format.
    void BackToText();
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void SetInactiveSelection(bool AHighlighted);
    bool RichTextMode() const;

    QPointer<TZELRVFControlManager> FManager;
    QToolBar* FBar;
    QLabel* FFontStyleLabel;
    QComboBox* FFontStyle;
    QComboBox* FFontSize;
    QActionGroup* FAlignGroup;
    QActionGroup* FListGroup;
    QList<QAction*> FFormatActions;  // every command unchecked when disabled
    QAction* FHyperlink;
    QAction* FMonowidth;
    QAction* FFontStyleHotKey;
    QAction* FFontSizeHotKey;
    QAction* FInsertPicture;
    bool FSelectionShown = false;  // the cell's selection keeps its colours
    QString FPictureFolder;        // of the picture chosen last
};

}  // namespace zel
