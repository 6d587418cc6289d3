#pragma once

// One controller for the whole designer that ties the edit and formatting
// commands to the text cell that has the focus: bold, fonts, alignment,
// lists, hyperlinks, undo and paste act on that cell, and the toolbar is
// told the look at its caret. A cell that takes plain text only ignores the
// formatting and gets pasted text without line breaks. The paste rules
// serve every cell, each for itself: a drop is pasted by the rules of the
// cell it lands in, not of the one being edited.

#include "editors/ZELdit.h"
#include "editors/core/StyleConversions.h"
#include "platform/richtext/RVStyle.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QMimeData;
class QWidget;

namespace zel {

class TEditorPrompter;
class TInsertHyperLinkForm;
struct TRichPicture;

class TZELRVFControlManager : public QObject, public TCellPasteRules {
    Q_OBJECT
public:
    explicit TZELRVFControlManager(TRVStyle* AStyle, TEditorPrompter* APrompter = nullptr);
    ~TZELRVFControlManager() override;

    TZELdit* EditorControl() const { return FEditorControl; }
    bool EditInProgress() const { return FEditInProgress; }
    bool EditInRichTextMode() const { return FEditInProgress && !FPlainTextMode; }

    std::function<void(const TFontInfo&)> OnUpdateFont;
    std::function<void(TRVAlignment)> OnUpdateAlign;
    std::function<void(bool ANumber, bool ABullet)> OnUpdateList;
    std::function<void(int& AItemIndex)> OnGetFontItemIndex;
    std::function<void(QObject*)> OnTextFocused;
    // Runs the link dialog and answers its result (tests answer for it).
    std::function<int(TInsertHyperLinkForm&)> RunHyperlinkDialog;

    // Limits of pictures fetched for a pasted web page.
    int PictureTimeoutMs = 10000;
    qint64 PictureMaxBytes = qint64(8) * 1024 * 1024;
    qint64 HtmlMaxBytes = qint64(10) * 1024 * 1024;

    // A widget that edits the text cell's formatting from outside it (the
    // font boxes of the Formatting bar): the cell's edit goes on while the
    // focus is there, and ends when the focus leaves it for anything but a
    // text cell or another such widget.
    static void KeepTextEditWhileFocused(QWidget* AWidget);
    static bool KeepsTextEdit(const QWidget* AWidget);

    // A text cell got the focus.
    void OnTextEnter(QObject* ASender);
    void OnTextExit();
    void DisconnectTextControl();

    // A command's code is its action's data (the Tag).
    void ApplyStyleConversion(QAction* ASender);
    void ApplyParaStyleConversion(QAction* ASender, TRVAlignment AAlignment);
    void ApplyListStyle(bool AValue, int AListStyleNo);
    void InsertHyperLink(QAction* ASender);
    // 1 undo, 2 cut, 3 copy, 4 paste, 5 delete the selection, 6 select all, 7 redo.
    void ExecuteTextAction(int ATextOperation);

    void UpdateFontElements();
    void UpdateParaAlignElements();
    void UpdateParaListElements();

    // The paste rules of a cell: true when they took the paste.
    bool PasteInto(TZELdit& ACell, const QMimeData& AData) override;
    TTake Takes(const TZELdit& ACell, const QMimeData& AData) const override;
    bool TakesOnlyPart(const TZELdit& ACell, const QMimeData& AData) const override;
    // A paste into the cell being edited.
    bool OnPaste(const QMimeData* AData);
    // Fetches a picture of a pasted web page: http and https only, within the
    // time and size limits, through a temporary file of its own. An empty
    // picture when it cannot be had.
    TRichPicture OnImportPicture(const QString& ALocation);
    // A clicked hyperlink: only web and mail addresses are opened.
    void OnRichViewEditJump(const QString& ATarget);

private:
    bool Ready() const;
    void Freeze(bool AOn);
    int StyleConversion(int AStyleNo, int ACode);
    int ParaStyleConversion(int AParaNo, int ACode);
    bool PasteHtml(TZELdit& ACell, const QString& AHtml);
    void Warn(const TZELdit& ACell, const QString& AKey);
    void Bind(TZELdit* AEditor);
    void Unbind();
    // The focus moved while a text cell is being edited.
    void FocusMoved(QWidget* AOld, QWidget* ANow);

    TRVStyle* FStyle;
    TEditorPrompter* FPrompter;
    QPointer<TZELdit> FEditorControl;
    bool FEditInProgress = false;
    bool FPlainTextMode = false;
    bool FIgnoreChanges = false;
    QPointer<QAction> FSenderAction;
    bool FSenderChecked = false;
    TRVAlignment FAlignment = rvaLeft;
    bool FOversizePictureSeen = false;
    std::vector<QMetaObject::Connection> FConnections;
};

// The code of a formatting command.
int ActionTag(const QAction* AAction);

}  // namespace zel
