/*
 * Edits a hot-area image question on three tabs: the question tab draws rectangles over a
 * background picture, the answer tab toggles which rectangles are correct, and a preview tab.
 * Rectangles travel in `QuestionData` and their checked flags in `CorrectAnswerData`. Each tab
 * keeps its own `FAreas` copy, so switching tabs saves the tab being left and reloads the one
 * entered. Data that fails to parse sets `FDataDamaged`, which stops area writes until the image
 * is replaced.
 */
#include "editors/HotAreaFrameUnit.h"

#include "editors/BackgroundImageFormUnit.h"
#include "editors/PictureScrollView.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "platform/Texts.h"
#include "services/RubberbandLayer.h"
#include "services/TabSet.h"
#include "services/base/MessageBoxes.h"
#include "views/DesignerViewFrames.h"
#include "views/controls/SuperScrollBar.h"

#include <QPainter>
#include <QPolygon>
#include <QVBoxLayout>

#include <cmath>

namespace zel {

namespace {

// Looks up the localized string stored under a Latin-1 key.
QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// Negative, so the mouse handlers, which accept only tags from 0 to area count minus 1, never
// treat the hover layer as an area.
constexpr int kHoverTag = -7;

bool IsImageQuestion(TTreeNodeHolder* AObject) { return dynamic_cast<TImageQuestion*>(AObject) != nullptr; }

}  // namespace

// ---- question tab ----

THotAreaQuestionFrame::THotAreaQuestionFrame(QWidget* AOwner, TEditorPrompter* APrompter)
    : TImageQuestionFrame(AOwner, APrompter) {
    setObjectName(QStringLiteral("HotAreaQuestionFrame"));
    BuildPalette({{ptHotAreaTool, QStringLiteral("tbAddHotArea")}}, true);
}

// Besides the base reset, forgets the areas and the damage flag of the previous question.
void THotAreaQuestionFrame::Clear() {
    TImageQuestionFrame::Clear();
    FAreas.Clear();
    FDataDamaged = false;
}

// `FRequireSaving` is reset after the text load, so only the area reads below decide whether a
// rewrite is due. A read that returns false marks the question for saving. A format exception
// instead leaves no areas, no creation layer and no later area writes. The picture flag is passed
// to `ReadAreas`, and the creation layer needs both a picture and undamaged data.
void THotAreaQuestionFrame::LoadQuestion(TImageQuestion* AQuestion) {
    const TPictureScrollView::THold hold(ScrollBox());
    Clear();
    if (!AQuestion)
        return;
    RichViewEditWrapper()->LoadQuestionTextOfVersion(AQuestion->QuestionTextStream(), AQuestion->FormatVersion);
    FRequireSaving = false;
    FQuestion = AQuestion;
    const bool picture = LoadBackground();
    try {
        const bool written = FAreas.ReadAreas(AQuestion->QuestionData().Bytes(), picture);
        const bool answered = FAreas.ReadCorrectAnswer(AQuestion->CorrectAnswerData().Bytes());
        if (!written || !answered)
            FRequireSaving = true;
    } catch (const EZELIncorrectFileFormat&) {
        // Damaged areas are left as they are stored: no tools, no rewrite.
        FAreas.Clear();
        FDataDamaged = true;
        ShowError(window(), LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));
    }
    if (picture && !FDataDamaged)
        CreateCreationLayer();
    BuildLayers();
    if (!FPlaceLayers.empty())
        SetSelectedLayer(FPlaceLayers.front());
}

// One place layer per area, built from the area's rectangle and its index.
void THotAreaQuestionFrame::BuildLayers() {
    for (int i = 0; i < FAreas.Count(); ++i)
        FPlaceLayers.push_back(AddPlaceLayer(FAreas.Area(i).Rect, i));
}

// Question text is always written. Areas and their answer flags are written only when needed and
// when neither the area data nor the picture is damaged.
void THotAreaQuestionFrame::SaveQuestion(TImageQuestion* AQuestion) {
    if (!AQuestion)
        return;
    RichViewEditWrapper()->SaveQuestionText(AQuestion->QuestionTextStream());
    if (!FRequireSaving || FDataDamaged || PictureIsDamaged())
        return;
    AQuestion->QuestionData().SetBytes(FAreas.WriteAreas());
    AQuestion->CorrectAnswerData().SetBytes(FAreas.WriteCorrectAnswer());
}

// Re-reads the checked flags the answer tab has just written. The question tab's own
// `SaveQuestion` writes `CorrectAnswerData` too and would otherwise put back stale flags.
// Unreadable or incomplete data marks the question for rewriting instead.
void THotAreaQuestionFrame::UpdateCorrectAnswerData(TImageQuestion* AQuestion) {
    if (!AQuestion || FDataDamaged)
        return;
    try {
        if (!FAreas.ReadCorrectAnswer(AQuestion->CorrectAnswerData().Bytes()))
            FRequireSaving = true;
    } catch (const EZELIncorrectFileFormat&) {
        FRequireSaving = true;
    }
}

// A new image makes the old rectangles meaningless, so both data streams are emptied and the
// damage flag is lifted, letting new areas be saved. Dereferences `FQuestion`, so a question must
// be loaded.
void THotAreaQuestionFrame::ImageChanged() {
    ResetEditor();
    FAreas.Clear();
    FDataDamaged = false;
    FQuestion->CorrectAnswerData().Clear();
    FQuestion->QuestionData().Clear();
    if (LoadBackground())
        CreateCreationLayer();
    DoContentChanged();
}

// Placed areas are drawn as a red outline.
void THotAreaQuestionFrame::PaintPlace(TPositionedLayer* ALayer, QPainter& ABuffer) {
    PaintOutline(ABuffer, ALayer->GetAdjustedLocation(), QColor(255, 0, 0));
}

// ---- answer tab ----

THotAreaAnswerFrame::THotAreaAnswerFrame(QWidget* AOwner) : QWidget(AOwner) {
    setObjectName(QStringLiteral("HotAreaAnswerFrame"));
    FScrollBox = new TPictureScrollView(this);
    FScrollView = FScrollBox->View();
    FScrollView->setObjectName(QStringLiteral("ScrollView"));
    FScrollView->SetColor(palette().color(QPalette::Dark));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FScrollBox);
    // Left clicks on an area layer flip its checked flag. Clicks with no picture, or on layers
    // whose tag is out of area range (such as the hover layer), are ignored. Setting
    // `FRequireSaving` is what lets `SaveQuestion` write the flags.
    connect(FScrollView, &TLayerImageView::MouseDown, this,
            [this](Qt::MouseButton AButton, Qt::KeyboardModifiers, int, int, TCustomLayer* ALayer) {
                if (AButton != Qt::LeftButton || FScrollView->BitmapEmpty() || !ALayer || ALayer->Tag < 0 ||
                    ALayer->Tag >= FAreas.Count())
                    return;
                TEditedArea& area = FAreas.Area(ALayer->Tag);
                area.Checked = !area.Checked;
                FScrollView->Layers().SetMouseListener(nullptr);
                FScrollView->Changed();
                FRequireSaving = true;
                if (OnContentChanged)
                    OnContentChanged();
            });
    // The hover layer takes the location of the mouse-enabled area under the cursor, or an empty
    // rectangle when there is none. Its location is set only when it differs.
    connect(FScrollView, &TLayerImageView::MouseMove, this,
            [this](Qt::KeyboardModifiers, int AX, int AY, TCustomLayer*) {
                if (!FHotAreaHoverLayer)
                    return;
                TCustomLayer* under = FScrollView->Layers().FindLayerAtPos(AX, AY, loMouseEvents);
                const TFloatRect rect = under && under->Tag >= 0
                                            ? static_cast<TPositionedLayer*>(under)->Location()
                                            : TFloatRect{0, 0, 0, 0};
                if (!(rect == FHotAreaHoverLayer->Location()))
                    FHotAreaHoverLayer->SetLocation(rect);
            });
    // An empty rectangle makes `PaintArea` draw nothing, which hides the hover shade.
    connect(FScrollView, &TLayerImageView::MouseLeave, this, [this] {
        if (FHotAreaHoverLayer)
            FHotAreaHoverLayer->SetLocation({0, 0, 0, 0});
    });
}

// The hover pointer is nulled before the layers it points into are cleared.
void THotAreaAnswerFrame::Clear() {
    FAreas.Clear();
    FAreaLayers.clear();
    FHotAreaHoverLayer = nullptr;
    FScrollView->Layers().SetMouseListener(nullptr);
    FScrollView->Layers().Clear();
    FScrollView->ClearBitmap();
    FRequireSaving = false;
    FDataDamaged = false;
}

// Right and bottom edges are pulled in by one pixel; for example, a rectangle from 10,10 to 20,20
// becomes the corners (10,10), (19,10), (19,19) and (10,19). An alpha of 0 skips the fill; the
// outline is faint black. Antialiasing is turned off for crisp edges.
void THotAreaAnswerFrame::PaintArea(TPositionedLayer* ALayer, QPainter& ABuffer, int AAlpha, bool AOutline) {
    const TFloatRect r = ALayer->GetAdjustedLocation();
    if (r.IsEmpty())
        return;
    const auto round = [](float AValue) { return int(std::nearbyint(AValue)); };
    const QPolygon polygon({QPoint(round(r.Left), round(r.Top)), QPoint(round(r.Right - 1), round(r.Top)),
                            QPoint(round(r.Right - 1), round(r.Bottom - 1)), QPoint(round(r.Left), round(r.Bottom - 1))});
    ABuffer.setRenderHint(QPainter::Antialiasing, false);
    if (AAlpha > 0) {
        ABuffer.setPen(Qt::NoPen);
        ABuffer.setBrush(QColor(0, 0, 0, AAlpha));
        ABuffer.drawPolygon(polygon);
    }
    if (AOutline) {
        ABuffer.setBrush(Qt::NoBrush);
        ABuffer.setPen(QColor(0, 0, 0, 40));
        ABuffer.drawPolygon(polygon);
    }
}

// If the picture does not decode, the view stays empty: no hover layer is made and clicks are
// ignored. Only the correct-answer read can mark saving here. Damaged data leaves no area layers
// and disables saving. Checked areas are filled at alpha 60, unchecked ones only outlined, and the
// hover shade is filled at alpha 30.
void THotAreaAnswerFrame::LoadQuestion(TImageQuestion* AQuestion) {
    const TPictureScrollView::THold hold(FScrollBox);
    Clear();
    if (!AQuestion)
        return;
    QImage picture;
    if (DecodePicture(AQuestion->BackgroundImage().Bytes(), AQuestion->ImageType, picture) == pdOk)
        FScrollView->SetBitmap(picture);
    FScrollBox->ScrollTo(QPoint(0, 0));
    const bool hasPicture = !FScrollView->BitmapEmpty();
    try {
        FAreas.ReadAreas(AQuestion->QuestionData().Bytes(), hasPicture);
        if (!FAreas.ReadCorrectAnswer(AQuestion->CorrectAnswerData().Bytes()))
            FRequireSaving = true;
    } catch (const EZELIncorrectFileFormat&) {
        FAreas.Clear();
        FDataDamaged = true;
        FRequireSaving = false;
    }
    if (hasPicture) {
        FHotAreaHoverLayer = FScrollView->Layers().Add<TPositionedLayer>();
        FHotAreaHoverLayer->Tag = kHoverTag;
        FHotAreaHoverLayer->SetScaled(true);
        FHotAreaHoverLayer->SetLocation({0, 0, 0, 0});
        FHotAreaHoverLayer->OnPaint = [this](TCustomLayer* ALayer, QPainter& ABuffer) {
            PaintArea(static_cast<TPositionedLayer*>(ALayer), ABuffer, 30, false);
        };
    }
    for (int i = 0; i < FAreas.Count(); ++i) {
        auto* layer = FScrollView->Layers().Add<TPositionedLayer>();
        layer->Tag = i;
        layer->SetScaled(true);
        layer->SetMouseEvents(true);
        const TPictureRect& r = FAreas.Area(i).Rect;
        layer->SetLocation({float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)});
        layer->OnPaint = [this](TCustomLayer* ALayer, QPainter& ABuffer) {
            const int index = ALayer->Tag;
            const bool checked = index >= 0 && index < FAreas.Count() && FAreas.Area(index).Checked;
            PaintArea(static_cast<TPositionedLayer*>(ALayer), ABuffer, checked ? 60 : 0, true);
        };
        FAreaLayers.push_back(layer);
    }
}

// Writes only the checked flags; the rectangles in `QuestionData` belong to the question tab.
void THotAreaAnswerFrame::SaveQuestion(TImageQuestion* AQuestion) {
    if (!AQuestion || !FRequireSaving || FDataDamaged)
        return;
    AQuestion->CorrectAnswerData().SetBytes(FAreas.WriteCorrectAnswer());
}

bool THotAreaAnswerFrame::MouseWheel(int AX, int AY, int ADelta) {
    return FScrollBox->WheelLine(QPoint(AX, AY), ADelta);
}

// ---- the page ----

THotAreaFrame::THotAreaFrame(QWidget* AOwner) : TPictureKindFrame(AOwner, true) { setObjectName(QStringLiteral("HotAreaFrame")); }

// Null when the shown object is not an image question.
TImageQuestion* THotAreaFrame::ImageQuestion() const { return dynamic_cast<TImageQuestion*>(FQuestion); }

// The image row belongs to the grid of the object shown, so both this page and the question tab
// drop their pointer to it.
void THotAreaFrame::Clear() {
    TDesignFrame::Clear();
    // The grid's rows go with the object shown.
    FIImageItem = nullptr;
    if (FQuestionFrame)
        FQuestionFrame->IImageItemLink = nullptr;
    if (FQuestionFrame)
        FQuestionFrame->Clear();
    if (FCorrectAnswerFrame)
        FCorrectAnswerFrame->Clear();
    if (FPreviewFrame)
        FPreviewFrame->Clear();
}

// Tab 0 is the question, 1 the answer, 2 the preview. For example, 0 to 1 saves the question tab
// and then reloads the answer tab from the saved areas. Leaving tab 1 saves the flags and lets the
// question tab re-read them before anything else uses them. Entering tab 2 rebuilds the preview.
void THotAreaFrame::TabSetChange(int ANewTab, bool& AAllowChange) {
    if (TImageQuestion* question = ImageQuestion()) {
        const int current = TabIndex();
        if (current == 0 && ANewTab != 0)
            FQuestionFrame->SaveQuestion(question);
        if (current == 1 && ANewTab != 1) {
            FCorrectAnswerFrame->SaveQuestion(question);
            FQuestionFrame->UpdateCorrectAnswerData(question);
        }
        if (ANewTab == 1 && current != 1)
            FCorrectAnswerFrame->LoadQuestion(question);
        else if (ANewTab == 2)
            UpdatePreview();
    }
    TDesignFrame::TabSetChange(ANewTab, AAllowChange);
}

void THotAreaFrame::InspectorItemSelected() {
    TDesignFrame::InspectorItemSelected();
    if (PropertyManagerLink && PropertyInspectorLink && FIImageItem && PropertyInspectorLink->Selected() == FIImageItem)
        PropertyManagerLink->SetLabels(FIImageItem->DisplayName, Text("BACKGROUND_IMAGE_PROPERTY_DESC"));
}

// Both tabs forward wheel events to their own scroll box. Answer-tab toggles reach the page
// through `ContentChanged`.
void THotAreaFrame::InitializeControls() {
    TDesignFrame::InitializeControls();
    FQuestionFrame = new THotAreaQuestionFrame(this, PrompterLink);
    FollowImageRow(FQuestionFrame);
    FQuestionFrame->RVFControlManagerLink = RVFControlManagerLink;
    AdoptQuestionTab(FQuestionFrame,
                     [this](int AX, int AY, int ADelta) { return FQuestionFrame->MouseWheel(AX, AY, ADelta); });
    FCorrectAnswerFrame = new THotAreaAnswerFrame(this);
    FCorrectAnswerFrame->OnContentChanged = [this] { ContentChanged(); };
    AdoptAnswerTab(FCorrectAnswerFrame,
                   [this](int AX, int AY, int ADelta) { return FCorrectAnswerFrame->MouseWheel(AX, AY, ADelta); });
    FPreviewFrame = new designer::THotAreaViewFrame(this);
    AdoptPreviewTab(FPreviewFrame, true);
}

// When the answer tab is showing, the question tab saves first, so any rewrite marked during its
// load is written before the answer tab reads the data.
void THotAreaFrame::LoadObject(TTreeNodeHolder* AObject) {
    const TImageQuestionFrame::TLoadHold hold(FQuestionFrame);
    TDesignFrame::LoadObject(AObject);
    TImageQuestion* question = ImageQuestion();
    if (!question)
        return;
    FQuestionFrame->LoadQuestion(question);
    if (TabIndex() == 1) {
        FQuestionFrame->SaveQuestion(question);
        FCorrectAnswerFrame->LoadQuestion(question);
    }
    if (GetPreviewIsActive())
        UpdatePreview();
}

// The answer tab saves before the question tab re-reads, and only then does the question tab
// write. Reversing these steps would overwrite the answer tab's flags with the question tab's
// older copy.
void THotAreaFrame::SaveObject(TTreeNodeHolder* AObject) {
    auto* question = dynamic_cast<TImageQuestion*>(AObject);
    if (!question || !IsImageQuestion(AObject))
        return;
    if (TabIndex() == 1) {
        FCorrectAnswerFrame->SaveQuestion(question);
        FQuestionFrame->UpdateCorrectAnswerData(question);
    }
    FQuestionFrame->SaveQuestion(question);
}

// The callback writes the question tab's areas before the preview reads the question.
void THotAreaFrame::UpdatePreview() {
    TImageQuestion* question = ImageQuestion();
    LoadPreview(question, [&] { FQuestionFrame->SaveQuestion(question); });
}

// The new image row is handed to the question tab as well, so it can refer to the row shown.
void THotAreaFrame::LoadInspectorProperties() {
    TDesignFrame::LoadInspectorProperties();
    FIImageItem = nullptr;
    TImageQuestion* question = ImageQuestion();
    TPropertyGrid* grid = PropertyInspectorLink;
    if (!question || !grid)
        return;
    FIImageItem = AddBackgroundImageRow(*question, [this] { EditBackgroundImage(); });
    FQuestionFrame->IImageItemLink = FIImageItem;
}

void THotAreaFrame::EditBackgroundImage() {
    ChangeBackgroundImage(FQuestionFrame);
}

// Rebuilds the answer tab from the question's stored data.
void THotAreaFrame::ReloadAnswerTab() {
    if (TImageQuestion* question = ImageQuestion())
        FCorrectAnswerFrame->LoadQuestion(question);
}

}  // namespace zel
