/*
 * Hosts an editor page's sub-pages, tab strip, question text editor, grid rows and live spelling.
 * InitializeControls puts the page's sub-pages in one grid cell with the tab strip below them, and
 * TabSetChange shows the new tab's control and hides the old one. LoadObject picks up the question
 * or question set, and LoadInspectorProperties then builds the shared rows for it. Spelling is
 * attached per text cell, and the popup menu gets a spelling section that is rebuilt on each
 * opening. ChangeSelectedPage runs the page switch in a fixed order.
 */
#include "editors/DesignFrameUnit.h"

#include "editors/ExhibitEditorFormUnit.h"
#include "editors/ZELRVFControlManager.h"
#include "editors/core/EditorPrompter.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/SpellChecker.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/TabSet.h"
#include "services/ZELRoutine.h"

#include <QGridLayout>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>

namespace zel {

// Read only when InitializeControls sizes the tab strip, so setting it later leaves strips already
// built at their height.
bool HighDPIFonts = false;

namespace {

// Checkers whose missing dictionary has been reported already: one message,
// however many pages start spelling.
QSet<const TSpellChecker*>& ReportedCheckers() {
    // Made on first use and only ever added to, so a checker reported once stays reported for as
    // long as the program runs.
    static QSet<const TSpellChecker*> checkers;
    return checkers;
}

}  // namespace

TDesignFrame::TDesignFrame(QWidget* AOwner) : TBaseFrame(AOwner) {}

TDesignFrame::~TDesignFrame() = default;

// Only the links to the shown object are dropped; the rows and the controls stay.
void TDesignFrame::Clear() {
    FQuestion = nullptr;
    FZELQuestionSet = nullptr;
}

void TDesignFrame::FillTabs(QStringList& ATabs) { ATabs.append(LocalizedText(QStringLiteral("QUESTION_TAB_TITLE"))); }

// The base page has one sub-page, the question editor at index 0. Any other index, or a page
// without a question editor, gives nullptr, and ShowPagedControl then shows nothing.
QWidget* TDesignFrame::GetPagedControl(int AIndex) { return AIndex == 0 ? FRichViewEdit.data() : nullptr; }

void TDesignFrame::SetCurrentTab(TFrameTab AValue) { FFrameTab = AValue; }

void TDesignFrame::ShowPagedControl(int AIndex) {
    QWidget* control = GetPagedControl(AIndex);
    if (!control)
        return;
    // The first item of the frame's layout is the pages grid made in InitializeControls. Each
    // sub-page goes into cell 0,0, so all of them stack in the same place and visibility picks the
    // one shown.
    auto* grid = qobject_cast<QGridLayout*>(layout() ? layout()->itemAt(0)->layout() : nullptr);
    if (grid && grid->indexOf(control) < 0)
        grid->addWidget(control, 0, 0);
    control->setVisible(true);
}

// A change is always allowed. FFrameTab follows the tab only when the author switched it; when
// SetCurrentTabByCode caused the switch, the kind it set is kept.
void TDesignFrame::TabSetChange(int ANewTab, bool& AAllowChange) {
    AAllowChange = true;
    if (!FFrameTabChangedByCode)
        FFrameTab = TabIndexToFrameTab(ANewTab);
    const int current = FTabSet ? FTabSet->TabIndex() : -1;
    if (ANewTab == current) {
        ShowPagedControl(ANewTab);
        return;
    }
    // Example on the base page, tab 0 to tab 1: the old control is the question editor, and index
    // 1 has no control, so nothing is shown and the editor is hidden. A control shared by both
    // tabs is left visible.
    QWidget* old = current >= 0 ? GetPagedControl(current) : nullptr;
    ShowPagedControl(ANewTab);
    if (old && old != GetPagedControl(ANewTab))
        old->setVisible(false);
}

void TDesignFrame::InitializeControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);
    auto* pages = new QGridLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    // The pages grid gets the stretch and is added before the tab strip, which puts the strip at
    // the bottom.
    outer->addLayout(pages, 1);
    if (HasTabSet()) {
        FTabSet = new TCustomTabSet(this);
        FTabSet->setObjectName(QStringLiteral("TabSet"));
        FTabSet->SetStartMargin(-3);
        FTabSet->SetSoftTop(false);
        FTabSet->setFixedHeight(HighDPIFonts ? 25 : 20);
        QStringList tabs;
        FillTabs(tabs);
        connect(FTabSet, &TCustomTabSet::Change, this, [this](int ANewTab, bool& AAllow) { TabSetChange(ANewTab, AAllow); });
        FTabSet->SetTabs(tabs);
        outer->addWidget(FTabSet);
        // Ctrl+Tab and Ctrl+Shift+Tab cycle through the tabs from anywhere
        // in the page, the text cells included.
        auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
        // This context fires the shortcut only while focus is inside this frame, so the shortcuts
        // of other pages' frames stay idle.
        next->setContext(Qt::WidgetWithChildrenShortcut);
        ConnectCommand(next, &QShortcut::activated, this, [this] {
            if (FTabSet && FTabSet->Tabs().Count() > 0)
                FTabSet->SelectNext(true);
        });
        // Qt reports Shift+Tab as Key_Backtab, so both sequences are bound.
        for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}) {
            auto* previous = new QShortcut(key, this);
            previous->setContext(Qt::WidgetWithChildrenShortcut);
            ConnectCommand(previous, &QShortcut::activated, this, [this] {
                if (FTabSet && FTabSet->Tabs().Count() > 0)
                    FTabSet->SelectNext(false);
            });
        }
    }
    if (HasQuestionEditor()) {
        // Made only for pages with a question editor; otherwise FRichViewEdit stays null and tab 0
        // has no control.
        FRichViewEdit = new TCellStack(this);
        FRichViewEdit->setObjectName(QStringLiteral("QuestionRichViewEdit"));
        FRichViewEdit->SetStyle(StyleLink);
        // Its text tables serve the next question of the same shape: making
        // a table's cells is most of what showing a question costs.
        FRichViewEdit->SetKeepsTables(true);
        pages->addWidget(FRichViewEdit, 0, 0);
        // Cells are made on demand, and this hook gives each new cell the popup menu and spelling.
        HookTextCells(FRichViewEdit);
        connect(FRichViewEdit, &TCellStack::CellMade, this, [](TZELdit* ACell) {
            // The cell is the connection's context, so the link handler goes away with the cell.
            connect(ACell, &TZELdit::EnterPressed, ACell, [ACell] { LinkUrlsInEditor(ACell); });
        });
    }
}

void TDesignFrame::HookTextCell(TZELdit* ACell) {
    ACell->SetPopupMenu(TextEditorPopUpMenuLink);
    connect(ACell, &TZELdit::PopupRequested, this, [this](TZELdit* AEditor) { SpellingPopup(AEditor); });
    AttachSpelling(ACell);
}

void TDesignFrame::HookTextCells(TCellStack* AStack) {
    connect(AStack, &TCellStack::CellMade, this, [this](TZELdit* ACell) { HookTextCell(ACell); });
}

// Puts tab 0's control on show without moving the strip's index. FFrameTab becomes tab 0's kind
// unless code is setting the tab.
void TDesignFrame::UpdateActiveTab() {
    if (FTabSet) {
        bool allow = true;
        TabSetChange(0, allow);
    }
}

void TDesignFrame::SetCurrentTabByCode(TFrameTab AValue) {
    // Raised so that a TabSetChange set off by an overriding SetCurrentTab keeps AValue. It is
    // lowered on both the normal and the exception path, and the exception is rethrown.
    FFrameTabChangedByCode = true;
    try {
        SetCurrentTab(AValue);
    } catch (...) {
        FFrameTabChangedByCode = false;
        throw;
    }
    FFrameTabChangedByCode = false;
}

void TDesignFrame::ResetEditorScroll() {
    if (FRichViewEdit) {
        FRichViewEdit->verticalScrollBar()->setValue(0);
        FRichViewEdit->horizontalScrollBar()->setValue(0);
    }
}

// The kind is reset before Clear, and ToBeginPage comes last so that tab 0 is the one shown.
void TDesignFrame::ToInitialState() {
    FFrameTab = dtQuestion;
    CloseCalculator();
    Clear();
    ResetEditorScroll();
    ToBeginPage();
}

void TDesignFrame::ToBeginPage() {
    if (FTabSet && FTabSet->Tabs().Count() > 0) {
        // Setting the index to the one it already has would switch nothing, so tab 0's control is
        // shown directly.
        if (FTabSet->TabIndex() == 0) {
            bool allow = true;
            TabSetChange(0, allow);
        } else {
            FTabSet->SetTabIndex(0);
        }
    }
}

void TDesignFrame::LoadObject(TTreeNodeHolder* AObject) {
    Clear();
    ResetEditorScroll();
    // At most one cast succeeds; any other holder leaves both links null.
    FQuestion = dynamic_cast<TQuestion*>(AObject);
    FZELQuestionSet = dynamic_cast<TZELQuestionSet*>(AObject);
}

QString TDesignFrame::GetSelectedText() {
    TRichViewEditWrapper* wrapper = GetRichViewEditWrapper();
    return wrapper ? wrapper->SelectedText() : QString();
}

void TDesignFrame::InsertText(const QString& AText) {
    if (TRichViewEditWrapper* wrapper = GetRichViewEditWrapper())
        wrapper->InsertText(AText);
}

bool TDesignFrame::FindText(const QString& ATextToFind, TRVESearchOptions ASearchOptions) {
    TRichViewEditWrapper* wrapper = GetRichViewEditWrapper();
    return wrapper && wrapper->FindText(ATextToFind, ASearchOptions);
}

void TDesignFrame::MoveCursorToBottom() {
    if (TRichViewEditWrapper* wrapper = GetRichViewEditWrapper())
        wrapper->MoveCursorToBottom();
}

// Follows the tab on show, not CurrentTab, so a kind kept by code for another page does not decide
// it.
bool TDesignFrame::MouseWheel(int AX, int AY, int ADelta) {
    if (ShownTab() != dtQuestion)
        return false;
    TRichViewEditWrapper* wrapper = GetRichViewEditWrapper();
    return wrapper && wrapper->MouseWheel(AX, AY, ADelta);
}

void TDesignFrame::ContentChanged() {
    if (OnContentChangedLink)
        OnContentChangedLink(this);
}

void TDesignFrame::LoadInspectorProperties() {
    TPropertyGrid* grid = PropertyInspectorLink;
    if (!grid)
        return;
    // Set again on each call. A change of category type empties the grid and rebuilds it through
    // this method inside one update, then the manager reselects the row that was selected.
    grid->OnCategoryTypeChanged = [this, grid] {
        grid->BeginUpdate();
        grid->Clear();
        LoadInspectorProperties();
        grid->EndUpdate();
        if (PropertyManagerLink)
            PropertyManagerLink->RestoreSelectProperty();
    };
    grid->OnItemSelected = [this] { InspectorItemSelected(); };
    // Replaces, and so destroys, the rows of any earlier call; the callers shown clear the grid
    // first.
    FRows = std::make_unique<TDesignFrameRows>(*grid, PrompterLink);
    FRows->Question = FQuestion;
    FRows->QuestionSet = FZELQuestionSet;
    FRows->SectionCollection = SectionCollectionLink;
    FRows->OnContentChanged = [this] { ContentChanged(); };
    FRows->OnSectionShown = [this](const QString& AText) {
        if (MainStatusBarLink)
            MainStatusBarLink(AText);
    };
    FRows->OnExhibitsButton = [this] { ExhibitsButtonClicked(); };
    FRows->Load();
}

bool TDesignFrame::DataTakesChange(TProperty AProperty) {
    // With no question there is nothing stored to break, so the change goes ahead.
    if (!FQuestion || StoredDataTakesChange(AProperty, FQuestion))
        return true;
    if (PrompterLink)
        PrompterLink->ShowWarning(LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));
    return false;
}

void TDesignFrame::ExhibitsButtonClicked() {
    if (!FQuestion)
        return;
    // The page's edits go first: the dialog may convert an old question's
    // data to the form the editors write.
    SaveObject(FQuestion);
    // On Cancel nothing else changes. On OK the Exhibits row takes the new count, the content is
    // marked changed, and the preview is rebuilt only while it is shown.
    if (!EditQuestionExhibits(this, *FQuestion))
        return;
    if (FRows)
        FRows->SetExhibitCount(FQuestion->ExhibitCount);
    ContentChanged();
    if (GetPreviewIsActive())
        UpdatePreview();
}

void TDesignFrame::InspectorItemSelected() {
    if (!PropertyManagerLink || !PropertyInspectorLink)
        return;
    const TPropertyRow* row = PropertyInspectorLink->Selected();
    // With no row selected, the manager's labels are emptied.
    if (!row)
        PropertyManagerLink->SetLabels({}, {});
    else
        PropertyManagerLink->SetLabels(row->DisplayName, FRows ? FRows->DescriptionOf(row) : QString());
}

void TDesignFrame::AttachSpelling(TZELdit* ACell) {
    if (!ACell)
        return;
    // Keeps at most one live speller per cell document: one is made only when none exists, and it
    // is deleted when spelling is not wanted.
    auto* existing = ACell->document()->findChild<TLiveSpelling*>();
    const bool wanted = FSpellChecking && RVAddictSpellLink && RVAddictSpellLink->IsAvailable();
    if (wanted && !existing)
        new TLiveSpelling(ACell, RVAddictSpellLink);
    else if (!wanted && existing)
        delete existing;  // its marks go with it
}

void TDesignFrame::SetSpellChecking(bool AValue) {
    // Applied straight away to every cell the stack holds.
    FSpellChecking = AValue;
    if (FRichViewEdit)
        for (TZELdit* cell : FRichViewEdit->Cells())
            AttachSpelling(cell);
}

void TDesignFrame::StartSpellChecking() {
    // An unavailable checker turns spelling off for this page. The warning appears once per
    // checker, across all pages, because the checker is recorded before the message is shown.
    if (RVAddictSpellLink && !RVAddictSpellLink->IsAvailable()) {
        FSpellChecking = false;
        if (!ReportedCheckers().contains(RVAddictSpellLink)) {
            ReportedCheckers().insert(RVAddictSpellLink);
            if (PrompterLink)
                PrompterLink->ShowWarning(LocalizedText(QStringLiteral("SPELL_CHECKER_UNAVAILABLE")));
        }
    }
    // Runs whether or not spelling was just turned off, so spellers are removed from or added to
    // the existing cells.
    if (FRichViewEdit)
        for (TZELdit* cell : FRichViewEdit->Cells())
            AttachSpelling(cell);
}

void TDesignFrame::EndSpellChecking() { FPopupEditor = nullptr; }

void TDesignFrame::SpellingPopup(TZELdit* AEditor) {
    QMenu* menu = TextEditorPopUpMenuLink;
    if (!menu)
        return;
    // Removes the section left by the previous opening. The loop runs over the list that actions()
    // returned before any removal.
    for (QAction* action : menu->actions())
        if (action->property("Tag").toInt() == kSpellingMenuTag) {
            menu->removeAction(action);
            delete action;
        }
    TZELdit* editor = AEditor ? AEditor : (FRichViewEdit ? FRichViewEdit->CurrentCell() : nullptr);
    FPopupEditor = editor;
    TSpellChecker* checker = RVAddictSpellLink;
    // In any of these cases the menu opens with no spelling section.
    if (!editor || !checker || !FSpellChecking || !checker->IsAvailable())
        return;
    const QString word = editor->SelectMisspelledWordAtCaret(*checker);
    if (word.isEmpty())
        return;
    const std::vector<TSpellingMenuEntry> section =
        SpellingPopupMenu({}, checker->Suggestions(word, kMaxSuggestions));
    // The section goes in front of the menu's first action, in order; on an empty menu first is
    // null and insertAction appends. Example: [Cut, Copy] with entries [s1, separator, Add]
    // becomes [s1, separator, Add, Cut, Copy].
    QAction* first = menu->actions().value(0);
    // Guarded, so an action chosen after its cell is deleted does nothing to it.
    QPointer<TZELdit> target(editor);
    // The word learned or ignored may stand in any cell of the page (the
    // question, a choice, the explanation): each is checked again.
    auto revalidate = [this] {
        for (TLiveSpelling* spelling : findChildren<TLiveSpelling*>())
            spelling->Recheck();
    };
    for (const TSpellingMenuEntry& entry : section) {
        auto* action = new QAction(entry.Caption, menu);
        action->setProperty("Tag", kSpellingMenuTag);
        action->setEnabled(entry.Enabled);
        switch (entry.Kind) {
        case sekSeparator:
            action->setSeparator(true);
            break;
        case sekSuggestion:
            ConnectCommand(action, &QAction::triggered, this, [target, caption = entry.Caption] {
                if (target)
                    target->InsertText(caption);
            });
            break;
        case sekAddToDictionary:
            ConnectCommand(action, &QAction::triggered, this, [target, checker, revalidate] {
                if (target)
                    checker->AddToDictionary(target->SelectedText());
                revalidate();
            });
            break;
        case sekIgnore:
            ConnectCommand(action, &QAction::triggered, this, [target, checker, revalidate] {
                if (target)
                    checker->Ignore(target->SelectedText());
                revalidate();
            });
            break;
        default:
            break;
        }
        menu->insertAction(first, action);
    }
}

void ChangeSelectedPage(const TPageSelectionChange& AChange, TZELPropertyManager* APropertyManager,
                        TZELRVFControlManager* AControlManager) {
    // The old page saves only when it had an object, and this happens before the grid is cleared.
    if (AChange.OldPage && AChange.OldObject)
        AChange.OldPage->SaveObject(AChange.OldObject);
    if (APropertyManager)
        APropertyManager->ClearInspector();
    if (AControlManager)
        AControlManager->DisconnectTextControl();
    TDesignFrame* page = AChange.NewPage;
    // With no new page, the old page is saved but neither its calculator is closed nor the page
    // cleared.
    if (!page)
        return;
    if (AChange.OldPage)
        AChange.OldPage->CloseCalculator();
    page->SetPreviewAnswerIsVisible(AChange.PreviewAnswerIsVisible);
    // A new node starts on the question tab from a cleared page; otherwise the last tab kind is
    // carried over by code, so it survives the tab switch.
    if (AChange.NodeJustCreated)
        page->ToInitialState();
    else
        page->SetCurrentTabByCode(AChange.LastTab);
    page->LoadObject(AChange.NewObject);
    if (AChange.ShowPage)
        AChange.ShowPage(page);
    // The old page is cleared only after the new one is shown, and not when the same page is
    // reused, since it now holds the new object.
    if (AChange.OldPage && AChange.OldPage != page)
        AChange.OldPage->Clear();
    // With one node the page fills the grid, inside one grid update and with the manager inactive,
    // and spelling starts after the rows are built. With none or several the manager takes the
    // grid.
    if (AChange.SelectedCount == 1) {
        if (APropertyManager) {
            APropertyManager->Deactivate();
            TPropertyGrid& grid = APropertyManager->PropertyInspector();
            grid.Clear();
            grid.BeginUpdate();
            page->LoadInspectorProperties();
            grid.EndUpdate();
        } else {
            page->LoadInspectorProperties();
        }
        page->SetSpellChecking(AChange.SpellChecking);
        page->StartSpellChecking();
        if (APropertyManager)
            APropertyManager->RestoreSelectProperty();
    } else if (APropertyManager) {
        APropertyManager->Activate();
    }
}

}  // namespace zel
