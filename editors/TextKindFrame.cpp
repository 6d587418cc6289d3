/*
 * Shared behaviour of the text-kind editor pages: the page forwards its wrapper's events to its
 * own links and keeps one hidden preview. The pages have two tabs, 0 for question and answer and 1
 * for the preview. Before the preview loads the question, the page writes its edits into it, so
 * the preview matches the tables. Clear either empties the wrapper's tables or, while
 * LoadKeepingTables runs, only drops their saving flag.
 */
#include "editors/TextKindFrame.h"

#include "editors/core/PropertyGrid.h"
#include "model/ZELQuestion.h"
#include "platform/Texts.h"
#include "services/TabSet.h"

namespace zel {

TTextKindFrame::TTextKindFrame(QWidget* AOwner) : TDesignFrame(AOwner) {}

TTextKindFrame::~TTextKindFrame() = default;

void TTextKindFrame::AttachWrapper(TRichViewEditWrapper* AWrapper) {
    FWrapper = AWrapper;
    // The links are checked when an event fires, not when the wrapper is attached, so they may be
    // set or changed later.
    FWrapper->OnContentChanged = [this](QObject*) { ContentChanged(); };
    FWrapper->OnTextEnter = [this](QObject* ASender) {
        if (OnTextEnterLink)
            OnTextEnterLink(ASender);
    };
    FWrapper->OnFrameLeave = [this](QObject* ASender, bool ANext) {
        if (OnFrameLeaveLink)
            OnFrameLeaveLink(ASender, ANext);
    };
}

void TTextKindFrame::AttachPreview(TViewFrame* APreview) {
    FPreview = APreview;
    FPreview->setObjectName(QStringLiteral("QuestionPreviewFrame"));
    FPreview->SetStyle(StyleLink);
    FPreview->ShowAnswerButtonVisible = true;
    FPreview->hide();
}

void TTextKindFrame::Clear() {
    TDesignFrame::Clear();
    if (FWrapper) {
        // FKeepTables is true only inside LoadKeepingTables, so outside it a Clear always empties
        // the wrapper.
        if (FKeepTables)
            FWrapper->SetRequireSaving(false);  // the next question's load replaces the texts
        else
            FWrapper->Clear();
    }
    if (FPreview)
        FPreview->Clear();
}

void TTextKindFrame::CloseCalculator() {
    TDesignFrame::CloseCalculator();
    if (FPreview)
        FPreview->CloseCalculator();
}

// Scrolling is refused while the preview has a window of its own open.
bool TTextKindFrame::GetAllowScroll() { return !(FPreview && FPreview->OpenedWindow()); }

void TTextKindFrame::FillTabs(QStringList& ATabs) {
    ATabs.append(LocalizedText(QStringLiteral("QUESTION_AND_ANSWER_TAB_TITLE")));
    ATabs.append(LocalizedText(QStringLiteral("PREVIEW_TAB_TITLE")));
}

void TTextKindFrame::TabSetChange(int ANewTab, bool& AAllowChange) {
    // The preview shows what the tables hold now.
    if (FQuestion && ANewTab == 1)
        UpdatePreview();
    TDesignFrame::TabSetChange(ANewTab, AAllowChange);
}

QWidget* TTextKindFrame::GetPagedControl(int AIndex) {
    if (AIndex == 1)
        return FPreview;
    return TDesignFrame::GetPagedControl(AIndex);
}

// Tab 1 is chosen only for dtPreview; every other frame tab maps to tab 0.
void TTextKindFrame::SetCurrentTab(TFrameTab AValue) {
    TDesignFrame::SetCurrentTab(AValue);
    if (FTabSet)
        FTabSet->SetTabIndex(AValue == dtPreview ? 1 : 0);
}

void TTextKindFrame::ResetEditorScroll() {
    TDesignFrame::ResetEditorScroll();
    if (FPreview)
        FPreview->SetScrollToBegin();
}

bool TTextKindFrame::GetPreviewIsActive() { return FTabSet && FTabSet->TabIndex() == 1; }

TFrameTab TTextKindFrame::TabIndexToFrameTab(int AIndex) {
    if (AIndex == 0)
        return dtQuestion;
    if (AIndex == 1)
        return dtPreview;
    return TDesignFrame::TabIndexToFrameTab(AIndex);
}

void TTextKindFrame::BeginEdit() {
    if (FWrapper)
        FWrapper->BeginEdit();
}

void TTextKindFrame::UpdatePreview() {
    if (!FQuestion || !FPreview || !FWrapper)
        return;
    // Saving comes first so the preview loads what the tables hold now, not the question as it was
    // last loaded.
    SaveObject(FQuestion);
    try {
        FPreview->LoadObject(FQuestion, FQuestion->SectionTitle, nullptr, false, false);
    } catch (const std::exception&) {
        // Damaged data: the page has said so on loading; the preview stays empty.
        FPreview->Clear();
    }
}

void TTextKindFrame::UpdatePreviewWhenActive() {
    if (GetPreviewIsActive())
        UpdatePreview();
}

bool TTextKindFrame::MouseWheel(int AX, int AY, int ADelta) {
    if (TDesignFrame::MouseWheel(AX, AY, ADelta))
        return true;
    // The base frame gets the wheel first; the preview gets it only when its tab is shown and the
    // base frame did not use it.
    return ShownTab() == dtPreview && FPreview && FPreview->MouseWheel(AX, AY, ADelta, 0);
}

void TTextKindFrame::LoadKeepingTables(TTreeNodeHolder* AObject) {
    // The flag is reset on both the normal and the exception path, and the exception is rethrown.
    // Without this, a failed load would leave every later Clear keeping the tables.
    FKeepTables = true;
    try {
        TDesignFrame::LoadObject(AObject);
    } catch (...) {
        FKeepTables = false;
        throw;
    }
    FKeepTables = false;
}

void TTextKindFrame::ShowDescription(const TPropertyRow* ARow, const QString& AKey) {
    // Without a property manager or a row, nothing is shown.
    if (PropertyManagerLink && ARow)
        PropertyManagerLink->SetLabels(ARow->DisplayName, LocalizedText(AKey));
}

}  // namespace zel
