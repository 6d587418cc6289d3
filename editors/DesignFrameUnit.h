#pragma once

// The base of every editor page: a tab strip at the bottom over the page's
// sub-pages (question text, answer, preview) with Ctrl+Tab cycling, the
// question text editor with live spelling and its popup section, links made
// of web addresses on Enter, and the grid rows every question, question set
// and testlet shows.

#include "editors/RichViewEditWrapperUnit.h"
#include "editors/core/DesignFrameRows.h"
#include "editors/core/ZELPropertyManager.h"
#include "services/TabSet.h"
#include "services/BaseFrameUnit.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

#include <QMenu>

namespace zel {

class TCustomTabSet;
class TEditorPrompter;
class TPropertyGrid;
class TQuestion;
class TRVStyle;
class TSpellChecker;
class TTreeNodeHolder;
class TZELPropertyManager;
class TZELQuestionSet;
class TZELRVFControlManager;
class TZELSectionCollection;
class TZELLabCollection;

enum TFrameTab { dtQuestion, dtAnswer, dtPreview };

// Whether the program scales its fonts: the tab strip is taller then.
extern bool HighDPIFonts;

class TDesignFrame : public TBaseFrame {
    Q_OBJECT
public:
    explicit TDesignFrame(QWidget* AOwner = nullptr);
    ~TDesignFrame() override;

    // Links handed over by the page collection before InitializeControls.
    TRVStyle* StyleLink = nullptr;
    QPointer<QMenu> TextEditorPopUpMenuLink;
    TPropertyGrid* PropertyInspectorLink = nullptr;
    TZELPropertyManager* PropertyManagerLink = nullptr;
    TZELRVFControlManager* RVFControlManagerLink = nullptr;
    TZELSectionCollection* SectionCollectionLink = nullptr;
    TZELLabCollection* LabCollectionLink = nullptr;
    TSpellChecker* RVAddictSpellLink = nullptr;
    TEditorPrompter* PrompterLink = nullptr;
    // Status-bar panel 2: the section of the current question.
    std::function<void(const QString&)> MainStatusBarLink;
    std::function<void(QObject*, int)> OnSplitterMovedLink;
    std::function<void(QObject*)> OnContentChangedLink;
    std::function<void(QObject*)> OnTextEnterLink;
    TFrameLeaveEvent OnFrameLeaveLink;

    TQuestion* Question() const { return FQuestion; }
    TZELQuestionSet* QuestionSet() const { return FZELQuestionSet; }
    TFrameTab CurrentTab() const { return FFrameTab; }
    // The kind of the tab on show. CurrentTab keeps a kind set by code that
    // the page has no tab for, for the next page; what the page does now
    // (the wheel) follows this one.
    TFrameTab ShownTab() { return FTabSet ? TabIndexToFrameTab(FTabSet->TabIndex()) : FFrameTab; }
    bool SpellChecking() const { return FSpellChecking; }
    bool PreviewIsActive() { return GetPreviewIsActive(); }
    QString SelectedText() { return GetSelectedText(); }
    bool AllowScroll() { return GetAllowScroll(); }
    TCustomTabSet* TabSet() const { return FTabSet; }
    TCellStack* RichViewEdit() const { return FRichViewEdit; }
    // The shared rows of the last LoadInspectorProperties (nullptr before).
    TDesignFrameRows* BaseRows() const { return FRows.get(); }

    // Slots in order.
    void Clear() override;
    void CloseCalculator() override {}
    virtual bool GetPreviewAnswerIsVisible() { return false; }
    virtual void SetPreviewAnswerIsVisible(bool) {}
    virtual bool GetAllowScroll() { return true; }
    virtual void FillTabs(QStringList& ATabs);
    virtual void TabSetChange(int ANewTab, bool& AAllowChange);
    virtual bool UseOwnRichEdit() { return true; }
    virtual bool HasTabSet() { return true; }
    virtual bool HasQuestionEditor() { return true; }
    virtual QWidget* GetPagedControl(int AIndex);
    virtual void SetCurrentTab(TFrameTab AValue);
    virtual void SetSpellChecking(bool AValue);
    virtual void ResetEditorScroll();
    virtual void InspectorItemSelected();
    virtual bool GetPreviewIsActive() { return false; }
    virtual int GetSplitterHeight() { return 100; }
    virtual void SetSplitterHeight(int) {}
    virtual TFrameTab TabIndexToFrameTab(int) { return dtQuestion; }
    virtual TRichViewEditWrapper* GetRichViewEditWrapper() { return nullptr; }
    virtual QString GetSelectedText();
    virtual void InitializeControls();
    virtual void InsertText(const QString& AText);
    virtual void ToInitialState();
    virtual void ToBeginPage();
    virtual void BeginEdit() {}
    virtual void LoadObject(TTreeNodeHolder* AObject);
    virtual void SaveObject(TTreeNodeHolder*) {}
    virtual void UpdatePreview() {}
    virtual bool FindText(const QString& ATextToFind, TRVESearchOptions ASearchOptions);
    virtual void MoveCursorToBottom();
    virtual void LoadInspectorProperties();
    // A wheel notch (ADelta -120 or +120) at the screen point AX, AY scrolls
    // what the page lets the wheel scroll there. True when the point lies
    // over such a view: the main window then keeps the turn from the widget,
    // which would scroll it once more. A delta of 0 only asks.
    virtual bool MouseWheel(int AX, int AY, int ADelta);

    void SetCurrentTabByCode(TFrameTab AValue);
    void UpdateActiveTab();
    void StartSpellChecking();
    void EndSpellChecking();
    // The text popup menu opens: the spelling section for the word at the
    // caret of the editor that asked (the current cell by default).
    void SpellingPopup(TZELdit* AEditor = nullptr);

protected:
    // The Exhibits row's button of a question: the dialog, and on OK the row
    // and the preview follow (the testlet page has its own).
    virtual void ExhibitsButtonClicked();
    void ContentChanged();
    // Whether the shown question's stored data can take a change of
    // AProperty that rewrites them; otherwise the author is told, and
    // nothing changes.
    bool DataTakesChange(TProperty AProperty);
    // A change the property manager sends for AQuestion: made by AChange
    // when AQuestion is the one shown, so that the page's controls follow;
    // false for any other question (the manager changes it itself).
    template <class TChange>
    bool ChangeShownQuestion(const TQuestion* AQuestion, TChange&& AChange) {
        if (!AQuestion || AQuestion != FQuestion)
            return false;
        AChange();
        return true;
    }
    void AttachSpelling(TZELdit* ACell);
    // A text cell gets the text popup menu and spelling.
    void HookTextCell(TZELdit* ACell);
    // Every cell the stack makes is hooked so.
    void HookTextCells(TCellStack* AStack);

    QPointer<TCustomTabSet> FTabSet;
    QPointer<TCellStack> FRichViewEdit;
    TQuestion* FQuestion = nullptr;
    TZELQuestionSet* FZELQuestionSet = nullptr;
    bool FSpellChecking = true;
    bool FFrameTabChangedByCode = false;
    TFrameTab FFrameTab = dtQuestion;
    std::unique_ptr<TDesignFrameRows> FRows;

private:
    void ShowPagedControl(int AIndex);
    QPointer<TZELdit> FPopupEditor;
};

// What the open document does when the exam-tree selection changes, in its
// order: the old page saves, the grid and the text controller let go, the
// new page is set up, loaded and shown, then the grid is filled by the page
// (one node) or shared by the manager (several).
struct TPageSelectionChange {
    TDesignFrame* OldPage = nullptr;
    TTreeNodeHolder* OldObject = nullptr;
    TDesignFrame* NewPage = nullptr;
    TTreeNodeHolder* NewObject = nullptr;
    bool NodeJustCreated = false;
    TFrameTab LastTab = dtQuestion;
    bool PreviewAnswerIsVisible = false;
    int SelectedCount = 1;
    // The window's View > Spell Checking.
    bool SpellChecking = true;
    std::function<void(TDesignFrame*)> ShowPage;
};
void ChangeSelectedPage(const TPageSelectionChange& AChange, TZELPropertyManager* APropertyManager,
                        TZELRVFControlManager* AControlManager);

}  // namespace zel
