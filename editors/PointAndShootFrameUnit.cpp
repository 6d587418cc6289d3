#include "editors/PointAndShootFrameUnit.h"

#include "editors/BackgroundImageFormUnit.h"
#include "editors/PictureScrollView.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/SelectAndPlaceFormUnit.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "platform/Texts.h"
#include "services/RubberbandLayer.h"
#include "services/TabSet.h"
#include "services/base/MessageBoxes.h"

namespace zel {

namespace {

QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

constexpr int kTargetBoxTag = -6;

}  // namespace

// ---- question and answer tab ----

TPointAndShootQuestionFrame::TPointAndShootQuestionFrame(QWidget* AOwner, TEditorPrompter* APrompter)
    : TImageQuestionFrame(AOwner, APrompter) {
    setObjectName(QStringLiteral("PointAndShootQuestionFrame"));
    FKeepHandlesOnEmptyClick = true;
    BuildPalette({}, false);
}

void TPointAndShootQuestionFrame::Clear() {
    TImageQuestionFrame::Clear();
    FTargetBoxLayer = nullptr;
    FAnswerDamaged = false;
}

TPictureRect TPointAndShootQuestionFrame::BoxRect() const {
    return FTargetBoxLayer ? LayerRect(FTargetBoxLayer) : TPictureRect{};
}

void TPointAndShootQuestionFrame::CreateBox(const TPictureRect& ARect) {
    FTargetBoxLayer = AddPlaceLayer(ARect, kTargetBoxTag);
    SetSelectedLayer(FTargetBoxLayer);
}

void TPointAndShootQuestionFrame::LoadQuestion(TImageQuestion* AQuestion) {
    const TPictureScrollView::THold hold(ScrollBox());
    Clear();
    if (!AQuestion)
        return;
    RichViewEditWrapper()->LoadQuestionTextOfVersion(AQuestion->QuestionTextStream(), AQuestion->FormatVersion);
    FRequireSaving = false;
    FQuestion = AQuestion;
    const bool picture = LoadBackground();
    EnableTools(picture);
    TTargetBox box;
    try {
        if (!box.ReadCorrectAnswer(AQuestion->CorrectAnswerData().Bytes()))
            FRequireSaving = true;
    } catch (const EZELIncorrectFileFormat&) {
        // A damaged box stays stored as it is until the author moves it.
        FAnswerDamaged = true;
        ShowError(window(), LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));
    }
    if (picture)
        CreateBox(box.Rect);
}

void TPointAndShootQuestionFrame::SaveQuestion(TImageQuestion* AQuestion) {
    if (!AQuestion)
        return;
    RichViewEditWrapper()->SaveQuestionText(AQuestion->QuestionTextStream());
    if (!FRequireSaving || PictureIsDamaged())
        return;
    AQuestion->CorrectAnswerData().Clear();
    if (FTargetBoxLayer) {
        TTargetBox box;
        box.Rect = BoxRect();
        AQuestion->CorrectAnswerData().SetBytes(box.WriteCorrectAnswer());
    }
}

void TPointAndShootQuestionFrame::ImageChanged() {
    ResetEditor();
    FTargetBoxLayer = nullptr;
    FAnswerDamaged = false;
    FQuestion->CorrectAnswerData().Clear();
    FQuestion->QuestionData().Clear();
    const bool picture = LoadBackground();
    EnableTools(picture);
    if (picture)
        CreateBox(TTargetBox::DefaultRect);
    DoContentChanged();
}

void TPointAndShootQuestionFrame::PaintPlace(TPositionedLayer* ALayer, QPainter& ABuffer) {
    PaintOutline(ABuffer, ALayer->GetAdjustedLocation(), QColor(255, 0, 0));
}

// ---- the page ----

TPointAndShootFrame::TPointAndShootFrame(QWidget* AOwner) : TDesignFrame(AOwner) {
    setObjectName(QStringLiteral("PointAndShootFrame"));
}

TImageQuestion* TPointAndShootFrame::ImageQuestion() const { return dynamic_cast<TImageQuestion*>(FQuestion); }

int TPointAndShootFrame::TabIndex() const { return FTabSet ? FTabSet->TabIndex() : 0; }

void TPointAndShootFrame::Clear() {
    TDesignFrame::Clear();
    // The grid's rows go with the object shown.
    FIImageItem = nullptr;
    if (FQuestionFrame)
        FQuestionFrame->IImageItemLink = nullptr;
    if (FQuestionFrame)
        FQuestionFrame->Clear();
    if (FPreviewFrame)
        FPreviewFrame->Clear();
}

bool TPointAndShootFrame::GetAllowScroll() { return !FPreviewFrame || !FPreviewFrame->OpenedWindow(); }

void TPointAndShootFrame::FillTabs(QStringList& ATabs) {
    ATabs << Text("QUESTION_AND_ANSWER_TAB_TITLE") << Text("PREVIEW_TAB_TITLE");
}

void TPointAndShootFrame::TabSetChange(int ANewTab, bool& AAllowChange) {
    if (ImageQuestion() && ANewTab == 1)
        UpdatePreview();
    TDesignFrame::TabSetChange(ANewTab, AAllowChange);
}

QWidget* TPointAndShootFrame::GetPagedControl(int AIndex) {
    return AIndex == 0 ? static_cast<QWidget*>(FQuestionFrame) : AIndex == 1 ? FPreviewFrame : nullptr;
}

void TPointAndShootFrame::SetCurrentTab(TFrameTab AValue) {
    TDesignFrame::SetCurrentTab(AValue);
    if (FTabSet && AValue != dtAnswer)
        FTabSet->SetTabIndex(AValue == dtPreview ? 1 : 0);
}

void TPointAndShootFrame::InspectorItemSelected() {
    TDesignFrame::InspectorItemSelected();
    if (PropertyManagerLink && PropertyInspectorLink && FIImageItem && PropertyInspectorLink->Selected() == FIImageItem)
        PropertyManagerLink->SetLabels(FIImageItem->DisplayName, Text("BACKGROUND_IMAGE_PROPERTY_DESC"));
}

bool TPointAndShootFrame::GetPreviewIsActive() { return TabIndex() == 1; }

int TPointAndShootFrame::GetSplitterHeight() { return FQuestionFrame ? FQuestionFrame->SplitterHeight() : 100; }

void TPointAndShootFrame::SetSplitterHeight(int AValue) {
    if (FQuestionFrame)
        FQuestionFrame->SetSplitterHeight(AValue);
}

TFrameTab TPointAndShootFrame::TabIndexToFrameTab(int AIndex) { return AIndex == 1 ? dtPreview : dtQuestion; }

TRichViewEditWrapper* TPointAndShootFrame::GetRichViewEditWrapper() {
    return FQuestionFrame ? FQuestionFrame->RichViewEditWrapper() : nullptr;
}

void TPointAndShootFrame::InitializeControls() {
    TDesignFrame::InitializeControls();
    FQuestionFrame = new TPointAndShootQuestionFrame(this, PrompterLink);
    FQuestionFrame->hide();
    FQuestionFrame->QuestionRichViewEdit()->SetStyle(StyleLink);
    FQuestionFrame->RVFControlManagerLink = RVFControlManagerLink;
    FQuestionFrame->OnContentChanged = [this] { ContentChanged(); };
    FQuestionFrame->OnSplitterMoved = [this](int AHeight) {
        if (OnSplitterMovedLink)
            OnSplitterMovedLink(this, AHeight);
    };
    TRichViewEditWrapper* wrapper = FQuestionFrame->RichViewEditWrapper();
    wrapper->OnTextEnter = OnTextEnterLink;
    wrapper->OnFrameLeave = OnFrameLeaveLink;
    HookTextCells(FQuestionFrame->QuestionRichViewEdit());
    FPreviewFrame = new designer::TPointAndShootViewFrame(this);
    FPreviewFrame->hide();
    FPreviewFrame->SetStyle(StyleLink);
    FPreviewFrame->ShowAnswerButtonVisible = true;
}

void TPointAndShootFrame::BeginEdit() {
    if (FQuestionFrame)
        FQuestionFrame->BeginEdit();
}

void TPointAndShootFrame::LoadObject(TTreeNodeHolder* AObject) {
    TDesignFrame::LoadObject(AObject);
    TImageQuestion* question = ImageQuestion();
    if (!question)
        return;
    FQuestionFrame->LoadQuestion(question);
    if (GetPreviewIsActive())
        UpdatePreview();
}

void TPointAndShootFrame::SaveObject(TTreeNodeHolder* AObject) {
    if (auto* question = dynamic_cast<TImageQuestion*>(AObject))
        FQuestionFrame->SaveQuestion(question);
}

void TPointAndShootFrame::UpdatePreview() {
    TImageQuestion* question = ImageQuestion();
    if (!question || !FPreviewFrame)
        return;
    FQuestionFrame->SaveQuestion(question);
    try {
        FPreviewFrame->LoadObject(question, QString(), nullptr, false, false);
    } catch (const EZELException& AError) {
        ShowError(window(), AError.Message());
    }
}

void TPointAndShootFrame::LoadInspectorProperties() {
    TDesignFrame::LoadInspectorProperties();
    FIImageItem = nullptr;
    TImageQuestion* question = ImageQuestion();
    TPropertyGrid* grid = PropertyInspectorLink;
    if (!question || !grid)
        return;
    TPropertyRow* parent = grid->CategoryType() == iktAlpha ? &grid->Root() : (FRows ? FRows->ParentRow() : nullptr);
    if (!parent)
        parent = &grid->Root();
    FIImageItem = grid->AddRow(parent, prkButton, Text("BACKGROUND_IMAGE_PROPERTY"),
                               BackgroundImageCaption(question->BackgroundImage().Bytes(), question->ImageType));
    FIImageItem->OnEditButton = [this] { EditBackgroundImage(); };
    FQuestionFrame->IImageItemLink = FIImageItem;
}

void TPointAndShootFrame::EditBackgroundImage() {
    TImageQuestion* question = ImageQuestion();
    if (!question || !EditQuestionBackground(this, *question))
        return;
    FQuestionFrame->ImageChanged();
    if (GetPreviewIsActive())
        UpdatePreview();
    if (FIImageItem)
        FIImageItem->SetValue(BackgroundImageCaption(question->BackgroundImage().Bytes(), question->ImageType));
    ContentChanged();
}

void TPointAndShootFrame::MouseWheel(int AX, int AY, int ADelta) {
    TDesignFrame::MouseWheel(AX, AY, ADelta);
    if (TabIndex() == 0)
        FQuestionFrame->MouseWheel(AX, AY, ADelta);
    else if (FPreviewFrame)
        FPreviewFrame->MouseWheel(AX, AY, ADelta, 0);
}

}  // namespace zel
