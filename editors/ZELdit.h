#pragma once

// The program's rich-text editor: the platform editor with the three marks
// the formatting commands read (plain text only, choice cell, link forcing)
// and the mouse events the pages listen to. Live spelling underlines the
// words the checker refuses, paragraph by paragraph as they change.

#include "platform/widgets/richtext/RichView.h"

#include <QPointer>
#include <QSyntaxHighlighter>

#include <QMenu>

namespace zel {

class TSpellChecker;

class TZELdit : public TRichViewEdit {
    Q_OBJECT
public:
    explicit TZELdit(QWidget* AParent = nullptr);

    // -100: the editor takes plain text only.
    int PlainTextMark = 0;
    // 1: rich text pasted loses its hyperlinks.
    int ChoiceCellMark = 0;
    // 128 while the address linker makes a link.
    int LinkForcingMark = 0;

    // The shared text popup menu; shown on a right click when set.
    void SetPopupMenu(QMenu* AMenu) { FPopupMenu = AMenu; }
    QMenu* PopupMenu() const { return FPopupMenu; }

    // The misspelled word at the caret, selected, when there is no
    // selection; empty otherwise.
    QString SelectMisspelledWordAtCaret(TSpellChecker& AChecker);

Q_SIGNALS:
    void MouseDown(QMouseEvent* AEvent);
    void MouseUp(QMouseEvent* AEvent);
    // Enter (character 13) was typed.
    void EnterPressed();
    // The popup menu is about to open for this editor.
    void PopupRequested(zel::TZELdit* AEditor);
    // Tab and Shift+Tab leave the cell instead of typing a tab.
    void TabPressed(bool AForward);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    bool focusNextPrevChild(bool ANext) override;
    // A plain-text cell puts plain text only on the clipboard.
    QMimeData* createMimeDataFromSelection() const override;

private:
    QPointer<QMenu> FPopupMenu;
};

// Marks misspelled words of one editor with a red wavy underline. The marks
// are drawn over the text and never become part of the document.
class TLiveSpelling : public QSyntaxHighlighter {
    Q_OBJECT
public:
    TLiveSpelling(TRichViewEdit* AEditor, TSpellChecker* AChecker);
    ~TLiveSpelling() override;
    void SetChecker(TSpellChecker* AChecker) { FChecker = AChecker; }
    // Checks every paragraph again (a word learned, another checker).
    void Recheck();
    // The paragraph ranges marked in the block, for checks.
    static QList<QPair<int, int>> MarkedRanges(const QTextBlock& ABlock);

protected:
    void highlightBlock(const QString& AText) override;
    // The first check of a new editor's text comes as a queued call.
    bool event(QEvent* AEvent) override;

private:
    TSpellChecker* FChecker;
};

}  // namespace zel
