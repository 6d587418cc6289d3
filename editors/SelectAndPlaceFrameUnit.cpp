/*
 * Implements the select-and-place editor page and its two editing tabs. The question tab edits the
 * places on the background picture through FPlaces and writes the places and the correct answer
 * together. The answer tab edits the correct holdings on a TPlaceBoardView and writes only the
 * correct answer. The page passes data between the tabs through the question object: leaving the
 * answer tab writes its answer, which the question tab re-reads, and entering the answer tab first
 * saves the question tab so the current places are decoded. The preview tab shows a
 * TSelectAndPlaceViewFrame refreshed from the saved question.
 */
#include "editors/SelectAndPlaceFrameUnit.h"

#include "editors/BackgroundImageFormUnit.h"
#include "editors/PlaceBoardView.h"
#include "editors/PictureScrollView.h"
#include "editors/RichViewEditWrapperUnit.h"
#include "editors/SelectAndPlaceFormUnit.h"
#include "editors/core/EditorPrompter.h"
#include "editors/core/PropertyGrid.h"
#include "editors/core/ZELPropertyManager.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "platform/Texts.h"
#include "services/TabSet.h"
#include "services/base/MessageBoxes.h"
#include "views/controls/SuperScrollBar.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace zel {

namespace {

QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// Source objects are outlined in blue and target places in red; the same colours show which tool
// is drawing.
const QColor kSourceColor(0, 0, 255);
const QColor kTargetColor(255, 0, 0);

}  // namespace

// ---- question tab ----

TSelectAndPlaceQuestionFrame::TSelectAndPlaceQuestionFrame(QWidget* AOwner, TEditorPrompter* APrompter)
    : TImageQuestionFrame(AOwner, APrompter) {
    setObjectName(QStringLiteral("SelectAndPlaceQuestionFrame"));
    // Two drawing tools, one for source objects and one for target places; AddPlace and
    // CreationColor follow the chosen tool.
    BuildPalette({{ptSourceObjectTool, QStringLiteral("tbAddSourceObject")},
                  {ptTargetPlaceTool, QStringLiteral("tbAddTargetPlace")}},
                 true);
}

void TSelectAndPlaceQuestionFrame::Clear() {
    TImageQuestionFrame::Clear();
    FPlaces.Clear();
    FDataDamaged = false;
}

void TSelectAndPlaceQuestionFrame::LoadQuestion(TImageQuestion* AQuestion) {
    const TPictureScrollView::THold hold(ScrollBox());
    Clear();
    if (!AQuestion)
        return;
    RichViewEditWrapper()->LoadQuestionTextOfVersion(AQuestion->QuestionTextStream(), AQuestion->FormatVersion);
    // Saving starts off and is turned on only when the places or the answer were not yet written,
    // so a question lacking them gets them on the next save.
    FRequireSaving = false;
    FQuestion = AQuestion;
    FPlaces.SingleInstance = AQuestion->DragDropType() == dtSingleInstance;
    const bool picture = LoadBackground();
    try {
        const bool written = FPlaces.ReadPlaces(AQuestion->QuestionData().Bytes(), picture);
        const bool answered = FPlaces.ReadCorrectAnswer(AQuestion->CorrectAnswerData().Bytes());
        if (!written || !answered)
            FRequireSaving = true;
    } catch (const EZELIncorrectFileFormat&) {
        // Damaged places are left as they are stored: no tools, no rewrite.
        FPlaces.Clear();
        FDataDamaged = true;
        ShowError(window(), LocalizedText(QStringLiteral("INVALID_FILE_FORMAT")));
    }
    // New places can be drawn only on a picture whose place data is intact.
    if (picture && !FDataDamaged)
        CreateCreationLayer();
    // Count is 0 after a damaged load, so no layers are made; otherwise layer i shows place i, and
    // the first one is selected.
    for (int i = 0; i < FPlaces.Count(); ++i)
        FPlaceLayers.push_back(AddPlaceLayer(FPlaces.Place(i).Rect, i));
    if (!FPlaceLayers.empty())
        SetSelectedLayer(FPlaceLayers.front());
}

void TSelectAndPlaceQuestionFrame::SaveQuestion(TImageQuestion* AQuestion) {
    if (!AQuestion)
        return;
    RichViewEditWrapper()->SaveQuestionText(AQuestion->QuestionTextStream());
    // The text is always saved. Places and answer are written only when changed and only if
    // neither the data nor the picture is damaged, so damaged bytes stay as stored.
    if (!FRequireSaving || FDataDamaged || PictureIsDamaged())
        return;
    AQuestion->QuestionData().SetBytes(FPlaces.WritePlaces());
    AQuestion->CorrectAnswerData().SetBytes(FPlaces.WriteCorrectAnswer());
    FRequireSaving = false;
}

// Re-reads the answer the answer tab has just written, so this tab's later rewrite keeps it; a
// damaged answer is replaced by the reset one and marked for writing.
void TSelectAndPlaceQuestionFrame::UpdateCorrectAnswerData(TImageQuestion* AQuestion) {
    if (!AQuestion || FDataDamaged)
        return;
    try {
        FPlaces.ReadCorrectAnswer(AQuestion->CorrectAnswerData().Bytes());
    } catch (const EZELIncorrectFileFormat&) {
        FPlaces.ResetCorrectAnswer();
        FRequireSaving = true;
    }
}

void TSelectAndPlaceQuestionFrame::ResetCorrectAnswer() {
    // The instance mode is refreshed from the question first, since SetDragDropType changes it on
    // the question before calling this.
    if (FQuestion)
        FPlaces.SingleInstance = FQuestion->DragDropType() == dtSingleInstance;
    FPlaces.ResetCorrectAnswer();
    FRequireSaving = true;
}

// A new picture invalidates every place, so both data streams are emptied; creation is offered
// again only if the picture loads. FQuestion must be set.
void TSelectAndPlaceQuestionFrame::ImageChanged() {
    ResetEditor();
    FPlaces.Clear();
    FDataDamaged = false;
    FQuestion->CorrectAnswerData().Clear();
    FQuestion->QuestionData().Clear();
    if (LoadBackground())
        CreateCreationLayer();
    DoContentChanged();
}

int TSelectAndPlaceQuestionFrame::GroupIndex() const {
    const TPositionedLayer* layer = SelectedLayer();
    // Gives -1 when no layer is selected or its tag is not a place index; the page shows the group
    // row only for 0 and up.
    return layer && layer->Tag >= 0 && layer->Tag < FPlaces.Count() ? FPlaces.Place(layer->Tag).GroupIndex : -1;
}

void TSelectAndPlaceQuestionFrame::SetGroupIndex(int AValue) {
    const TPositionedLayer* layer = SelectedLayer();
    if (!layer || layer->Tag < 0 || layer->Tag >= FPlaces.Count())
        return;
    FPlaces.SetGroupIndex(layer->Tag, AValue);
    // The view is repainted because the group number is drawn on the place.
    BackgroundScrollView()->Changed();
    DoContentChanged();
}

QColor TSelectAndPlaceQuestionFrame::CreationColor() const {
    return Tool() == ptSourceObjectTool ? kSourceColor : kTargetColor;
}

void TSelectAndPlaceQuestionFrame::PaintPlace(TPositionedLayer* ALayer, QPainter& ABuffer) {
    // Layers whose tag is not a place index are not painted.
    if (ALayer->Tag < 0 || ALayer->Tag >= FPlaces.Count())
        return;
    const TEditedPlace& place = FPlaces.Place(ALayer->Tag);
    const QColor color = place.PlaceType == sppSourceObject ? kSourceColor : kTargetColor;
    const TFloatRect onScreen = ALayer->GetAdjustedLocation();
    const QFontMetrics metrics(ABuffer.font());
    // A place out of the area painted is skipped; its number (at most three
    // digits) may stand out of a small place.
    const QRect area = ABuffer.hasClipping() ? ABuffer.clipBoundingRect().toAlignedRect()
                                             : QRect(0, 0, ABuffer.device()->width(), ABuffer.device()->height());
    // Reach is the place's on-screen rect joined with room for a three-digit label at its
    // truncated top-left (three widest characters plus 2, by the line height plus 2), grown by one
    // pixel on each side for the outline.
    const QRect reach = QRectF(onScreen.Left, onScreen.Top, onScreen.Right - onScreen.Left, onScreen.Bottom - onScreen.Top)
                            .toAlignedRect()
                            .united(QRect(int(std::trunc(onScreen.Left)), int(std::trunc(onScreen.Top)),
                                          3 * metrics.maxWidth() + 2, metrics.height() + 2))
                            .adjusted(-1, -1, 1, 1);
    if (!reach.intersects(area))
        return;
    PaintOutline(ABuffer, onScreen, color);
    ABuffer.setPen(color);
    // The group number starts 1 pixel right of the left edge, with its baseline one ascent below
    // the top, inside the place.
    ABuffer.drawText(QPointF(std::trunc(onScreen.Left) + 1, std::trunc(onScreen.Top) + metrics.ascent()),
                     QString::number(place.GroupIndex));
}

int TSelectAndPlaceQuestionFrame::AddPlace(const TPictureRect& ARect) {
    // The current tool decides whether the new place is a source object or a target place.
    return FPlaces.Add(Tool() == ptSourceObjectTool ? sppSourceObject : sppTargetPlace, ARect);
}

// ---- answer tab ----

TSelectAndPlaceAnswerFrame::TSelectAndPlaceAnswerFrame(QWidget* AOwner) : QWidget(AOwner) {
    setObjectName(QStringLiteral("SelectAndPlaceAnswerFrame"));
    FScrollBox = new TPictureScrollView(this);
    FScrollView = FScrollBox->View();
    FScrollView->setObjectName(QStringLiteral("ScrollView"));
    FScrollView->SetColor(palette().color(QPalette::Dark));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FScrollBox);
    FPlaces = new TPlaceBoardView(FScrollView, TPlaceBoard::brAnswerTab);
    // Every board change marks the answer for writing and notifies the page.
    FPlaces->OnChanged = [this] {
        FRequireSaving = true;
        if (OnContentChanged)
            OnContentChanged();
    };
}

void TSelectAndPlaceAnswerFrame::Clear() { Clear(false); }

void TSelectAndPlaceAnswerFrame::Clear(bool AKeepCuts) {
    // AKeepCuts is passed to the board view's Clear; LoadQuestion passes true whenever a question
    // follows.
    FPlaces->Clear(AKeepCuts);
    FScrollView->Layers().SetMouseListener(nullptr);
    FScrollView->Layers().Clear();
    FScrollView->ClearBitmap();
    FRequireSaving = false;
    FDataDamaged = false;
}

void TSelectAndPlaceAnswerFrame::LoadQuestion(TImageQuestion* AQuestion) {
    const TPictureScrollView::THold hold(FScrollBox);
    Clear(AQuestion != nullptr);
    if (!AQuestion)
        return;
    QImage picture;
    // A picture that fails to decode leaves the bitmap empty, which then drops all places.
    if (DecodePicture(AQuestion->BackgroundImage().Bytes(), AQuestion->ImageType, picture) == pdOk)
        FScrollView->SetBitmap(picture);
    FScrollBox->ScrollTo(QPoint(0, 0));
    try {
        TSelectAndPlaceData data = TSelectAndPlaceData::Decode(AQuestion->QuestionData().Bytes());
        // Places are drawn only on a picture.
        if (FScrollView->BitmapEmpty())
            data.Places.clear();
        // The tolerant decode is sized by the place count. If the answer was never written, the
        // board keeps its reset holdings and these are marked for writing.
        const TSelectAndPlaceCorrectAnswer correct =
            TSelectAndPlaceCorrectAnswer::DecodeTolerant(AQuestion->CorrectAnswerData().Bytes(), data.PlaceCount());
        FPlaces->Load(data, AQuestion->DragDropType() == dtSingleInstance);
        if (correct.Written)
            FPlaces->Board().SetHoldings(correct.Holdings);
        else
            FRequireSaving = true;
        FPlaces->Sync();
    } catch (const EZELIncorrectFileFormat&) {
        // Damaged places leave an empty board, and SaveQuestion then writes nothing.
        FPlaces->Clear();
        FDataDamaged = true;
    }
}

void TSelectAndPlaceAnswerFrame::SaveQuestion(TImageQuestion* AQuestion) {
    if (!AQuestion || !FRequireSaving || FDataDamaged)
        return;
    // Writes only the holdings; the places stay as the question tab wrote them.
    TSelectAndPlaceCorrectAnswer correct;
    correct.Holdings = FPlaces->Board().Holdings();
    AQuestion->CorrectAnswerData().SetBytes(correct.Encode());
    FRequireSaving = false;
}

void TSelectAndPlaceAnswerFrame::Reset() {
    FPlaces->Board().Reset();
    FPlaces->Sync();
    // A reset counts as a change to write.
    FRequireSaving = true;
    if (OnContentChanged)
        OnContentChanged();
}

bool TSelectAndPlaceAnswerFrame::MouseWheel(int AX, int AY, int ADelta) {
    // Returns whether the scroll box used the wheel step.
    return FScrollBox->WheelLine(QPoint(AX, AY), ADelta);
}

// ---- the page ----

TSelectAndPlaceFrame::TSelectAndPlaceFrame(QWidget* AOwner) : TPictureKindFrame(AOwner, true) {
    setObjectName(QStringLiteral("SelectAndPlaceFrame"));
}

TImageQuestion* TSelectAndPlaceFrame::ImageQuestion() const { return dynamic_cast<TImageQuestion*>(FQuestion); }

void TSelectAndPlaceFrame::Clear() {
    TDesignFrame::Clear();
    // The grid's rows go with the object shown.
    FIImageItem = FIDragObjectTypeListItem = FIGroupIndexItem = FCatSelectedObject = nullptr;
    // Each tab is cleared only if it has been created.
    if (FQuestionFrame)
        FQuestionFrame->IImageItemLink = nullptr;
    if (FQuestionFrame)
        FQuestionFrame->Clear();
    if (FCorrectAnswerFrame)
        FCorrectAnswerFrame->Clear();
    if (FPreviewFrame)
        FPreviewFrame->Clear();
}

void TSelectAndPlaceFrame::ShowAnswerTab() {
    TImageQuestion* question = ImageQuestion();
    if (!question)
        return;
    // The question tab saves first so the answer tab decodes the current places and picture.
    FQuestionFrame->SaveQuestion(question);
    FCorrectAnswerFrame->LoadQuestion(question);
}

void TSelectAndPlaceFrame::TabSetChange(int ANewTab, bool& AAllowChange) {
    if (TImageQuestion* question = ImageQuestion()) {
        // Tab 1 is the answer tab and tab 2 the preview. Leaving tab 1 writes its answer and has
        // the question tab re-read it before any other tab loads from the question; the base class
        // then switches tabs.
        if (TabIndex() == 1 && ANewTab != 1) {
            FCorrectAnswerFrame->SaveQuestion(question);
            FQuestionFrame->UpdateCorrectAnswerData(question);
        }
        if (ANewTab == 1)
            ShowAnswerTab();
        else if (ANewTab == 2)
            UpdatePreview();
    }
    TDesignFrame::TabSetChange(ANewTab, AAllowChange);
}

void TSelectAndPlaceFrame::InspectorItemSelected() {
    TDesignFrame::InspectorItemSelected();
    // Shows a description only when the selected row is one of this page's rows.
    if (!PropertyManagerLink || !PropertyInspectorLink)
        return;
    const TPropertyRow* row = PropertyInspectorLink->Selected();
    if (!row)
        return;
    if (row == FIImageItem)
        PropertyManagerLink->SetLabels(row->DisplayName, Text("BACKGROUND_IMAGE_PROPERTY_DESC"));
    else if (row == FIDragObjectTypeListItem)
        PropertyManagerLink->SetLabels(row->DisplayName, Text("DRAG_TYPE_PROPERTY_DESC"));
    else if (row == FIGroupIndexItem)
        PropertyManagerLink->SetLabels(row->DisplayName, Text("GROUP_INDEX_PROPERTY_DESC"));
}

void TSelectAndPlaceFrame::InitializeControls() {
    TDesignFrame::InitializeControls();
    FQuestionFrame = new TSelectAndPlaceQuestionFrame(this, PrompterLink);
    FollowImageRow(FQuestionFrame);
    FQuestionFrame->RVFControlManagerLink = RVFControlManagerLink;
    // The question tab's selection changes drive the group row, the answer tab's edits mark the
    // page changed, and each tab's wheel events go to its own scroll handler.
    FQuestionFrame->OnBlockSelectionChanged = [this] { SelectionChanged(); };
    AdoptQuestionTab(FQuestionFrame,
                     [this](int AX, int AY, int ADelta) { return FQuestionFrame->MouseWheel(AX, AY, ADelta); });
    FCorrectAnswerFrame = new TSelectAndPlaceAnswerFrame(this);
    FCorrectAnswerFrame->OnContentChanged = [this] { ContentChanged(); };
    AdoptAnswerTab(FCorrectAnswerFrame,
                   [this](int AX, int AY, int ADelta) { return FCorrectAnswerFrame->MouseWheel(AX, AY, ADelta); });
    FPreviewFrame = new designer::TSelectAndPlaceViewFrame(this);
    AdoptPreviewTab(FPreviewFrame, false);
}

void TSelectAndPlaceFrame::LoadObject(TTreeNodeHolder* AObject) {
    const TImageQuestionFrame::TLoadHold hold(FQuestionFrame);
    TDesignFrame::LoadObject(AObject);
    TImageQuestion* question = ImageQuestion();
    if (!question)
        return;
    // The question tab always loads; the answer tab and the preview reload only if they are
    // showing, since entering them loads them anyway.
    FQuestionFrame->LoadQuestion(question);
    if (TabIndex() == 1)
        ShowAnswerTab();
    if (GetPreviewIsActive())
        UpdatePreview();
}

void TSelectAndPlaceFrame::SaveObject(TTreeNodeHolder* AObject) {
    auto* question = dynamic_cast<TImageQuestion*>(AObject);
    if (!question)
        return;
    // When the answer tab is showing, its answer is written and re-read by the question tab first,
    // so the question tab's save cannot overwrite it with an older one.
    if (TabIndex() == 1) {
        FCorrectAnswerFrame->SaveQuestion(question);
        FQuestionFrame->UpdateCorrectAnswerData(question);
    }
    FQuestionFrame->SaveQuestion(question);
}

void TSelectAndPlaceFrame::UpdatePreview() {
    TImageQuestion* question = ImageQuestion();
    // The callback, passed to LoadPreview, saves the question tab.
    LoadPreview(question, [&] { FQuestionFrame->SaveQuestion(question); });
}

void TSelectAndPlaceFrame::SetDragDropType(TDragDropType AValue) {
    TImageQuestion* question = ImageQuestion();
    // The same type again keeps the answer.
    if (!question || question->DragDropType() == AValue)
        return;
    // A new type resets the correct answer and writes the places and answer at once, then reloads
    // whichever of the answer tab and the preview is showing.
    question->SetDragDropType(AValue);
    FQuestionFrame->ResetCorrectAnswer();
    FQuestionFrame->SaveQuestion(question);
    if (TabIndex() == 1)
        FCorrectAnswerFrame->LoadQuestion(question);
    if (GetPreviewIsActive())
        UpdatePreview();
    ContentChanged();
}

bool TSelectAndPlaceFrame::SetDragDropType(TQuestion* AQuestion, int AValue) {
    // Int form of the setter, run through ChangeShownQuestion for the given question.
    return ChangeShownQuestion(AQuestion, [&] { SetDragDropType(static_cast<TDragDropType>(AValue)); });
}

void TSelectAndPlaceFrame::LoadInspectorProperties() {
    TDesignFrame::LoadInspectorProperties();
    // Row pointers are cleared first, so none survives when the method returns early.
    FIImageItem = FIDragObjectTypeListItem = FIGroupIndexItem = FCatSelectedObject = nullptr;
    TImageQuestion* question = ImageQuestion();
    TPropertyGrid* grid = PropertyInspectorLink;
    if (!question || !grid)
        return;
    TPropertyRow* parent = KindRowsParent();
    FIImageItem = AddBackgroundImageRow(*question, [this] { EditBackgroundImage(); });
    FQuestionFrame->IImageItemLink = FIImageItem;
    FIDragObjectTypeListItem =
        grid->AddListRow(parent, Text("DRAG_TYPE_PROPERTY"), {Text("SINGLE_INSTANCE"), Text("MULTIPLE_INSTANCE")},
                         question->DragDropType() == dtSingleInstance ? 0 : 1);
    FIDragObjectTypeListItem->OnAccept = [this](const QString& AText) {
        TImageQuestion* q = ImageQuestion();
        if (!q)
            return false;
        // Choosing the current type is accepted without any change. Any other choice must pass
        // DataTakesChange and a warning that the answer will be reset.
        const TDragDropType wanted = AText == Text("MULTIPLE_INSTANCE") ? dtMultiplyInstance : dtSingleInstance;
        if (wanted == q->DragDropType())
            return true;
        if (!DataTakesChange(pDragTypeSelectAndPlace))
            return false;
        if (ShowWarningYesNo(window(), Text("DRAG_TYPE_RESET_ANSWER")) != IDYES)
            return false;
        SetDragDropType(wanted);
        return true;
    };
    // The group row exists only while a place is selected; in alphabetic mode it goes under the
    // root, otherwise under a new category sorted by name.
    if (FQuestionFrame->GroupIndex() >= 0) {
        TPropertyRow* groupParent = grid->CategoryType() == iktAlpha
                                        ? &grid->Root()
                                        : (FCatSelectedObject = grid->AddCategory(&grid->Root(),
                                                                                  Text("PROPERTY_CATEGORY_SELECTED_OBJECT")));
        if (FCatSelectedObject)
            FCatSelectedObject->SortByName = true;
        FIGroupIndexItem = grid->AddRow(groupParent, prkInteger, Text("GROUP_INDEX_PROPERTY"),
                                        QString::number(FQuestionFrame->GroupIndex()));
        FIGroupIndexItem->OnAccept = [this](const QString& AText) {
            int value = 0;
            // Only integers from 0 to 100 are accepted.
            if (!ParseGridInteger(AText, value) || value < 0 || value > 100) {
                ShowWarning(window(), IntegerPropertyWarning(0, 100));
                return false;
            }
            FQuestionFrame->SetGroupIndex(value);
            return true;
        };
    }
}

void TSelectAndPlaceFrame::SelectionChanged() {
    TPropertyGrid* grid = PropertyInspectorLink;
    if (!ImageQuestion() || !grid || !FIImageItem)
        return;
    // With a place selected and the row present, only its value is updated; when the row must
    // appear or disappear, the whole grid is rebuilt inside one update.
    const bool selected = FQuestionFrame->GroupIndex() >= 0;
    if (selected && FIGroupIndexItem) {
        FIGroupIndexItem->SetValue(QString::number(FQuestionFrame->GroupIndex()));
        return;
    }
    if (!selected && !FIGroupIndexItem)
        return;
    // The row comes or goes: the grid is built again.
    grid->BeginUpdate();
    grid->Clear();
    LoadInspectorProperties();
    grid->EndUpdate();
}

void TSelectAndPlaceFrame::EditBackgroundImage() {
    ChangeBackgroundImage(FQuestionFrame);
}

void TSelectAndPlaceFrame::ReloadAnswerTab() {
    // Reloads the answer tab from the question as it is stored now.
    if (TImageQuestion* question = ImageQuestion())
        FCorrectAnswerFrame->LoadQuestion(question);
}

}  // namespace zel
