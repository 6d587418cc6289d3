/*
 * Edits the single target box of a point-and-shoot question. TPointAndShootQuestionFrame loads the
 * question text, the background picture and the box read from the correct-answer bytes, and keeps
 * the box as a place layer. It writes the box back on save only when FRequireSaving is set and the
 * picture is not damaged. TPointAndShootFrame is the page around it. InitializeControls creates
 * the question frame and the preview, and must run before LoadObject, SaveObject or
 * LoadInspectorProperties, which use FQuestionFrame unchecked. The page also links the grid's
 * Background Image row to the question frame.
 */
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

// Looks up the localized text for a Latin-1 key.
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

// The box pointer and the damage flag are dropped with the rest, so BoxRect answers an empty
// rectangle until a box is made again.
void TPointAndShootQuestionFrame::Clear() {
    TImageQuestionFrame::Clear();
    FTargetBoxLayer = nullptr;
    FAnswerDamaged = false;
}

TPictureRect TPointAndShootQuestionFrame::BoxRect() const {
    return FTargetBoxLayer ? LayerRect(FTargetBoxLayer) : TPictureRect{};
}

void TPointAndShootQuestionFrame::CreateBox(const TPictureRect& ARect) {
    // The box is added as a place layer under kTargetBoxTag and becomes the selected layer.
    FTargetBoxLayer = AddPlaceLayer(ARect, kTargetBoxTag);
    SetSelectedLayer(FTargetBoxLayer);
}

void TPointAndShootQuestionFrame::LoadQuestion(TImageQuestion* AQuestion) {
    // The hold spans clearing and reloading, so the scroll bars are laid out once, at the end.
    const TPictureScrollView::THold hold(ScrollBox());
    Clear();
    if (!AQuestion)
        return;
    RichViewEditWrapper()->LoadQuestionTextOfVersion(AQuestion->QuestionTextStream(), AQuestion->FormatVersion);
    // Reset after the text loads. A box read that returns false sets it again, so SaveQuestion
    // then writes the box even if nothing else changes.
    FRequireSaving = false;
    FQuestion = AQuestion;
    const bool picture = LoadBackground();
    EnableTools(picture);
    TTargetBox box;
    // After a format error the box is still created, from whatever box.Rect holds.
    try {
        if (!box.ReadCorrectAnswer(AQuestion->CorrectAnswerData().Bytes()))
            FRequireSaving = true;
    } catch (const EZELIncorrectFileFormat&) {
        // A damaged box stays stored as it is until the author moves it.
        FAnswerDamaged = true;
        ShowError(window(), LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));
    }
    // Without a picture no box is made: BoxRect stays empty, and a save leaves no answer bytes.
    if (picture)
        CreateBox(box.Rect);
}

void TPointAndShootQuestionFrame::SaveQuestion(TImageQuestion* AQuestion) {
    if (!AQuestion)
        return;
    RichViewEditWrapper()->SaveQuestionText(AQuestion->QuestionTextStream());
    // When the picture is damaged, the stored answer bytes are left as they are.
    if (!FRequireSaving || PictureIsDamaged())
        return;
    // Cleared first, so a question without a box is saved with no answer bytes.
    AQuestion->CorrectAnswerData().Clear();
    if (FTargetBoxLayer) {
        TTargetBox box;
        box.Rect = BoxRect();
        AQuestion->CorrectAnswerData().SetBytes(box.WriteCorrectAnswer());
    }
}

// FQuestion must already be set by LoadQuestion. A new picture voids the old box and the question
// data; both are cleared, and a default box is placed over the new picture.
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

TPointAndShootFrame::TPointAndShootFrame(QWidget* AOwner) : TPictureKindFrame(AOwner, false) {
    setObjectName(QStringLiteral("PointAndShootFrame"));
}

// Null when the object shown is not an image question, which several methods below check for.
TImageQuestion* TPointAndShootFrame::ImageQuestion() const { return dynamic_cast<TImageQuestion*>(FQuestion); }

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

void TPointAndShootFrame::TabSetChange(int ANewTab, bool& AAllowChange) {
    // Switching to tab 1 refreshes the preview before the base handles the change.
    if (ImageQuestion() && ANewTab == 1)
        UpdatePreview();
    TDesignFrame::TabSetChange(ANewTab, AAllowChange);
}

void TPointAndShootFrame::InspectorItemSelected() {
    TDesignFrame::InspectorItemSelected();
    // The Background Image row gets its own name and description in the property manager while it
    // is selected.
    if (PropertyManagerLink && PropertyInspectorLink && FIImageItem && PropertyInspectorLink->Selected() == FIImageItem)
        PropertyManagerLink->SetLabels(FIImageItem->DisplayName, Text("BACKGROUND_IMAGE_PROPERTY_DESC"));
}

void TPointAndShootFrame::InitializeControls() {
    TDesignFrame::InitializeControls();
    FQuestionFrame = new TPointAndShootQuestionFrame(this, PrompterLink);
    FollowImageRow(FQuestionFrame);
    FQuestionFrame->RVFControlManagerLink = RVFControlManagerLink;
    // Wheel events on the tab are handed to the question frame's MouseWheel.
    AdoptQuestionTab(FQuestionFrame,
                     [this](int AX, int AY, int ADelta) { return FQuestionFrame->MouseWheel(AX, AY, ADelta); });
    FPreviewFrame = new designer::TPointAndShootViewFrame(this);
    AdoptPreviewTab(FPreviewFrame, false);
}

void TPointAndShootFrame::LoadObject(TTreeNodeHolder* AObject) {
    const TImageQuestionFrame::TLoadHold hold(FQuestionFrame);
    TDesignFrame::LoadObject(AObject);
    TImageQuestion* question = ImageQuestion();
    if (!question)
        return;
    FQuestionFrame->LoadQuestion(question);
    // The preview is rebuilt here only while it is on show; otherwise TabSetChange rebuilds it on
    // the switch.
    if (GetPreviewIsActive())
        UpdatePreview();
}

void TPointAndShootFrame::SaveObject(TTreeNodeHolder* AObject) {
    if (auto* question = dynamic_cast<TImageQuestion*>(AObject))
        FQuestionFrame->SaveQuestion(question);
}

void TPointAndShootFrame::UpdatePreview() {
    TImageQuestion* question = ImageQuestion();
    // LoadPreview receives a callback that saves the frame's current edits into the question.
    LoadPreview(question, [&] { FQuestionFrame->SaveQuestion(question); });
}

void TPointAndShootFrame::LoadInspectorProperties() {
    TDesignFrame::LoadInspectorProperties();
    FIImageItem = nullptr;
    TImageQuestion* question = ImageQuestion();
    TPropertyGrid* grid = PropertyInspectorLink;
    if (!question || !grid)
        return;
    // The row's button calls EditBackgroundImage. The question frame keeps a link to the row,
    // which Clear drops again.
    FIImageItem = AddBackgroundImageRow(*question, [this] { EditBackgroundImage(); });
    FQuestionFrame->IImageItemLink = FIImageItem;
}

void TPointAndShootFrame::EditBackgroundImage() {
    ChangeBackgroundImage(FQuestionFrame);
}

}  // namespace zel
