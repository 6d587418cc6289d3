/*
 * Shared tab handling for the picture-kind editor pages. The tab strip gets two or three titles,
 * and indexes 0, 1 and PreviewTabIndex map both to the adopted tab widgets and to the frame tab
 * values. Sizing, begin-edit and wheel calls go to the callbacks a kind stored when adopting its
 * tabs, so until then they do nothing or return a default. Loading the preview and the Background
 * Image row rely on the links the page collection sets (StyleLink, PropertyInspectorLink) and on
 * FQuestion.
 */
#include "editors/PictureKindFrame.h"

#include "editors/BackgroundImageFormUnit.h"
#include "editors/ImageQuestionFrameUnit.h"
#include "editors/core/PictureEditing.h"
#include "editors/core/PropertyGrid.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "platform/Texts.h"
#include "services/TabSet.h"
#include "services/base/MessageBoxes.h"
#include "views/ViewFrameUnit.h"

namespace zel {

namespace {

QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

}  // namespace

// With no tab set the question tab, 0, is reported, so GetPreviewIsActive reads false.
int TPictureKindFrame::TabIndex() const { return FTabSet ? FTabSet->TabIndex() : 0; }

void TPictureKindFrame::AdoptAnswerTab(QWidget* AFrame, std::function<bool(int, int, int)> AWheel) {
    AFrame->hide();
    FAnswerTab = AFrame;
    FAnswerWheel = std::move(AWheel);
}

void TPictureKindFrame::AdoptPreviewTab(TViewFrame* APreview, bool AFollowsSplitter) {
    APreview->hide();
    APreview->SetStyle(StyleLink);
    APreview->ShowAnswerButtonVisible = true;
    FPreviewTab = APreview;
    FPreviewFollowsSplitter = AFollowsSplitter;
    // Only a preview that follows the splitter passes its own moves to the page, through
    // SplitterMoved on to OnSplitterMovedLink.
    if (AFollowsSplitter)
        connect(APreview, &TViewFrame::OnSplitterMoved, this, [this](int AHeight) { SplitterMoved(AHeight); });
}

void TPictureKindFrame::SplitterMoved(int AHeight) {
    if (OnSplitterMovedLink)
        OnSplitterMovedLink(this, AHeight);
}

// Scrolling is refused while the preview has a window open; with no preview tab it is allowed.
bool TPictureKindFrame::GetAllowScroll() { return !FPreviewTab || !FPreviewTab->OpenedWindow(); }

void TPictureKindFrame::FillTabs(QStringList& ATabs) {
    // Three titles with an answer tab, two without, matching PreviewTabIndex (2 or 1).
    if (FHasAnswerTab)
        ATabs << Text("QUESTION_TAB_TITLE") << Text("ANSWER_TAB_TITLE");
    else
        ATabs << Text("QUESTION_AND_ANSWER_TAB_TITLE");
    ATabs << Text("PREVIEW_TAB_TITLE");
}

QWidget* TPictureKindFrame::GetPagedControl(int AIndex) {
    if (AIndex == 0)
        return FQuestionTab;
    if (AIndex == PreviewTabIndex())
        return FPreviewTab;
    // Index 1 is the answer tab only when there is one, because without it index 1 is the preview
    // and was caught above; indexes past the preview give null.
    return AIndex == 1 ? FAnswerTab : nullptr;
}

void TPictureKindFrame::SetCurrentTab(TFrameTab AValue) {
    TDesignFrame::SetCurrentTab(AValue);
    if (!FTabSet)
        return;
    if (AValue == dtPreview)
        FTabSet->SetTabIndex(PreviewTabIndex());
    else if (AValue == dtQuestion)
        FTabSet->SetTabIndex(0);
    else if (FHasAnswerTab)
        FTabSet->SetTabIndex(1);
}

TFrameTab TPictureKindFrame::TabIndexToFrameTab(int AIndex) {
    if (AIndex == PreviewTabIndex())
        return dtPreview;
    // Without an answer tab, index 1 equals PreviewTabIndex and gives dtPreview; with one, 1 gives
    // dtAnswer and 2 gives dtPreview.
    return AIndex == 1 && FHasAnswerTab ? dtAnswer : dtQuestion;
}

bool TPictureKindFrame::GetPreviewIsActive() { return TabIndex() == PreviewTabIndex(); }

// 100 until a question tab has been adopted.
int TPictureKindFrame::GetSplitterHeight() { return FSplitterHeight ? FSplitterHeight() : 100; }

void TPictureKindFrame::SetSplitterHeight(int AValue) {
    if (FSetSplitterHeight)
        FSetSplitterHeight(AValue);
    if (FPreviewTab && FPreviewFollowsSplitter)
        FPreviewTab->SetSplitterHeight(AValue);
}

TRichViewEditWrapper* TPictureKindFrame::GetRichViewEditWrapper() { return FQuestionWrapper; }

void TPictureKindFrame::BeginEdit() {
    if (FBeginEdit)
        FBeginEdit();
}

bool TPictureKindFrame::MouseWheel(int AX, int AY, int ADelta) {
    // The base frame gets the wheel first; after that the current tab's handler does, and a tab
    // without a handler returns false so the wheel is not taken.
    if (TDesignFrame::MouseWheel(AX, AY, ADelta))
        return true;
    const int tab = TabIndex();
    if (tab == PreviewTabIndex())
        return FPreviewTab && FPreviewTab->MouseWheel(AX, AY, ADelta, 0);
    if (tab == 0)
        return FQuestionWheel && FQuestionWheel(AX, AY, ADelta);
    return FAnswerWheel && FAnswerWheel(AX, AY, ADelta);
}

void TPictureKindFrame::LoadPreview(TQuestion* AQuestion, const std::function<void()>& ASaveQuestionTab) {
    if (!AQuestion || !FPreviewTab)
        return;
    // The question tab is written into the question before loading, so the preview shows the
    // current edits.
    ASaveQuestionTab();
    try {
        FPreviewTab->LoadObject(AQuestion, QString(), nullptr, false, false);
    } catch (const EZELException& AError) {
        // A question the preview refuses shows an error box instead of letting the exception leave
        // this call.
        ShowError(window(), AError.Message());
    }
}

TPropertyRow* TPictureKindFrame::KindRowsParent() const {
    TPropertyGrid* grid = PropertyInspectorLink;
    if (!grid)
        return nullptr;
    // Sorted by name, the rows go under the root; otherwise they go under FRows' parent, falling
    // back to the root when FRows or its parent is missing.
    TPropertyRow* parent = grid->CategoryType() == iktAlpha ? &grid->Root() : (FRows ? FRows->ParentRow() : nullptr);
    return parent ? parent : &grid->Root();
}

TPropertyRow* TPictureKindFrame::AddBackgroundImageRow(TImageQuestion& AQuestion, std::function<void()> AEdit) {
    TPropertyGrid* grid = PropertyInspectorLink;
    if (!grid)
        return nullptr;
    // The row's caption comes from the stored picture bytes and the image type.
    TPropertyRow* row = grid->AddRow(KindRowsParent(), prkButton, Text("BACKGROUND_IMAGE_PROPERTY"),
                                     BackgroundImageCaption(AQuestion.BackgroundImage().Bytes(), AQuestion.ImageType));
    row->OnEditButton = std::move(AEdit);
    return row;
}

void TPictureKindFrame::FollowImageRow(TImageQuestionFrame* AFrame) {
    // The grid view shows the row's new text even when no editor of the row
    // is open (a dropped picture, or an editor that closed while the dialog
    // was up).
    AFrame->OnImageRowChanged = [this] {
        if (PropertyInspectorLink && PropertyInspectorLink->OnRowsChanged)
            PropertyInspectorLink->OnRowsChanged();
    };
}

void TPictureKindFrame::ChangeBackgroundImage(TImageQuestionFrame* AFrame) {
    auto* question = dynamic_cast<TImageQuestion*>(FQuestion);
    // Nothing changes when the page's question is not an image question or the dialog returns
    // false.
    if (!question || !EditQuestionBackground(this, *question))
        return;
    AFrame->ImageChanged();
    // Only the view that shows is refreshed: the answer tab when it is current, otherwise the
    // preview when it is active.
    if (FHasAnswerTab && TabIndex() == 1)
        ReloadAnswerTab();
    else if (GetPreviewIsActive())
        UpdatePreview();
    // The frame's row is the grid's current one.
    AFrame->RefreshImageRow();
    // The page is marked changed last, once every view has the new picture.
    ContentChanged();
}

}  // namespace zel
