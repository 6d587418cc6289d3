/*
 * Shows a picture with clickable rectangular areas over it: one positioned layer per area, plus an
 * optional hover layer, and one TObjectPlace per area that holds its Checked and RightChecked
 * flags and is found from a layer by its Tag. BuildBody decodes the question and creates the
 * layers and places, the mouse handlers toggle places and move the hover rectangle, and PaintArea
 * draws each layer from its place. The state saved, loaded and scored is a THotAreaAnswer built
 * from the places in area order.
 */
#include "views/HotAreaViewFrameUnit.h"

#include "model/ZELExceptions.h"
#include "platform/Texts.h"
#include "views/controls/SuperScrollBar.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QSplitter>

#include <cmath>

namespace zel {

namespace {

// The hover layer's Tag is negative, so mouse-down, which ignores tags below 0, and GetObjectPlace
// never take it for an area.
constexpr int kHoverTag = -7;

QColor WithAlpha(QColor AColor, int AAlpha) {
    // Only the upper end is clamped; a value of 300 becomes 255.
    AColor.setAlpha(std::min(AAlpha, 255));
    return AColor;
}

// The area's outline through its rounded corners, right and bottom inside.
QPolygon AreaPolygon(const TFloatRect& ARect) {
    const QRect r = RoundRect(ARect);
    // Right and bottom are the last pixels inside the area: for left 10 and width 20, right is 29,
    // so the outline stays within the area.
    const int right = r.left() + r.width() - 1;
    const int bottom = r.top() + r.height() - 1;
    return QPolygon({QPoint(r.left(), r.top()), QPoint(right, r.top()), QPoint(right, bottom), QPoint(r.left(), bottom)});
}

void DrawArea(QPainter& APainter, const TFloatRect& ARect, const QColor& AFill, const QColor& AOutline) {
    const QPolygon polygon = AreaPolygon(ARect);
    // An invalid colour means that part is not drawn: no pen, or no brush.
    APainter.setPen(AOutline.isValid() ? QPen(AOutline) : QPen(Qt::NoPen));
    APainter.setBrush(AFill.isValid() ? QBrush(AFill) : QBrush(Qt::NoBrush));
    APainter.drawPolygon(polygon);
}

}  // namespace

THotAreaViewFrame::THotAreaViewFrame(QWidget* AOwner, TViewFrameBuild ABuild)
    : TPictureViewFrame(AOwner, ABuild, 173) {
    FQuestionType = qtHotArea;
    InitializeFrame();
}

void THotAreaViewFrame::CreateControls() {
    TPictureViewFrame::CreateControls();
    // Each move of the splitter reports the question view's current height.
    connect(FSplitter, &QSplitter::splitterMoved, this, [this] { DoSplitterMoved(FQuestionView->height()); });
}

TObjectPlace* THotAreaViewFrame::GetObjectPlace(int AIndex) const {
    // Any index outside the places, the hover layer's negative tag included, gives no place.
    if (AIndex < 0 || AIndex >= AreaCount())
        return nullptr;
    return FObjectPlaceList[static_cast<size_t>(AIndex)].get();
}

int THotAreaViewFrame::GetSplitterHeight() const { return FSplitter->FirstPaneHeight(); }

void THotAreaViewFrame::SetSplitterHeight(int AValue) {
    FSplitter->SetFirstPaneHeight(AValue);
}

void THotAreaViewFrame::SetColorSchemeMode(int AMode) {
    TPictureViewFrame::SetColorSchemeMode(AMode);
    // A custom scheme too: the view outlives the exam whose scheme set it.
    PictureView()->SetColor(SchemeBackgroundColor());
}

// ---- building ----

void THotAreaViewFrame::BuildBody(TQuestion& AQuestion) {
    auto* question = dynamic_cast<TImageQuestion*>(&AQuestion);
    if (!question)
        throw EZELIncorrectFileFormat();
    TLayerCollection& layers = Layers();
    // The local struct's destructor ends the update even when Decode throws below, so the
    // collection is not left inside an update.
    layers.BeginUpdate();
    struct TEndUpdate {
        TLayerCollection& Layers;
        ~TEndUpdate() { Layers.EndUpdate(); }
    } endUpdate{layers};
    // The hover layer exists only when the background loads; otherwise FHotAreaHoverLayer stays
    // null and SetHover does nothing.
    if (LoadBackground(*question)) {
        FHotAreaHoverLayer = layers.Add<TPositionedLayer>();
        FHotAreaHoverLayer->SetScaled(true);
        // It starts empty, so nothing is shaded until the pointer is over an area.
        FHotAreaHoverLayer->SetLocation(TFloatRect{});
        FHotAreaHoverLayer->Tag = kHoverTag;
        FHotAreaHoverLayer->OnPaint = [this](TCustomLayer* ALayer, QPainter& ABuffer) { PaintArea(ALayer, ABuffer); };
    }
    // Damaged data raise before any area is made.
    const THotAreaQuestionForm form = THotAreaQuestionForm::Decode(*question);
    FCorrect = form.Correct;
    FObjectPlaceList.reserve(form.Data.Areas.size());
    for (int i = 0; i < static_cast<int>(form.Data.Areas.size()); ++i) {
        const TKindRect& area = form.Data.Areas[static_cast<size_t>(i)];
        auto place = std::make_unique<TObjectPlace>();
        auto* layer = layers.Add<TPositionedLayer>();
        layer->SetScaled(true);
        layer->SetLocation(TFloatRect{float(area.Left), float(area.Top), float(area.Right), float(area.Bottom)});
        layer->SetMouseEvents(true);
        // The Tag is the area's index, which links this layer back to its place in
        // FObjectPlaceList.
        layer->Tag = i;
        layer->OnPaint = [this](TCustomLayer* ALayer, QPainter& ABuffer) { PaintArea(ALayer, ABuffer); };
        place->Index = i;
        place->ImageLayer = layer;
        // SourceRect keeps the layer's location as set here; hover and the answer picture both use
        // it.
        place->SourceRect = layer->Location();
        place->PlaceType = ptHotArea;
        // Area k takes the k-th flag; areas past the stored flags are not right.
        place->RightChecked = FCorrect.IsRight(i);
        FObjectPlaceList.push_back(std::move(place));
    }
    FSuperScrollView->UpdateScrollInfo();
    // Building the question counts as no activity by the candidate.
    FWasActivity = false;
}

// ---- drawing ----

void THotAreaViewFrame::PaintArea(TCustomLayer* ALayer, QPainter& ABuffer) const {
    auto* layer = static_cast<TPositionedLayer*>(ALayer);
    const TFloatRect rect = layer->GetAdjustedLocation();
    // An empty rectangle, such as the hover layer while no area is under the pointer, draws
    // nothing.
    if (rect.IsEmpty())
        return;
    ABuffer.setRenderHint(QPainter::Antialiasing, false);
    if (ALayer == FHotAreaHoverLayer) {
        // The hover shade shows only while the answer is hidden.
        if (!FAnswerIsVisible)
            DrawArea(ABuffer, rect, WithAlpha(Qt::black, 30), QColor());
        return;
    }
    const TObjectPlace* place = GetObjectPlace(ALayer->Tag);
    if (!place)
        return;
    // With the answer shown, right areas are filled green; otherwise the candidate's checked areas
    // are filled grey. Every area keeps a faint outline.
    const bool filled = FAnswerIsVisible ? place->RightChecked : place->Checked;
    const QColor fill = FAnswerIsVisible ? WithAlpha(QColor(0, 127, 0), 60) : WithAlpha(Qt::black, 60);
    DrawArea(ABuffer, rect, filled ? fill : QColor(), WithAlpha(Qt::black, 40));
}

QImage THotAreaViewFrame::MakeAnswerPicture() const {
    QImage picture = AnswerCanvas();
    if (picture.isNull())
        return picture;
    QPainter painter(&picture);
    // Every area is outlined on the answer picture, mapped by ToAnswer, and the right ones are
    // filled green.
    for (const auto& place : FObjectPlaceList)
        DrawArea(painter, ToAnswer(place->SourceRect),
                 place->RightChecked ? WithAlpha(QColor(0, 127, 0), 60) : QColor(), WithAlpha(Qt::black, 40));
    return picture;
}

void THotAreaViewFrame::RefreshAnswerPart() {
    TPictureViewFrame::RefreshAnswerPart();
    // The view is marked changed so the areas are drawn again with the answer's colours.
    PictureView()->Changed();
}

// ---- scoring ----

THotAreaAnswer THotAreaViewFrame::CurrentAnswer() const {
    THotAreaAnswer answer;
    // Flag i of the answer belongs to area i.
    for (const auto& place : FObjectPlaceList)
        answer.Checked.push_back(place->Checked);
    answer.Activity = FWasActivity;
    return answer;
}

int THotAreaViewFrame::GetUserScore() const {
    // A frame that holds no question (or failed to load one) earns nothing.
    if (!FQuestionIsLoaded)
        return 0;
    return CurrentAnswer().Score(FCorrect, FComplexityLevel);
}

QString THotAreaViewFrame::GetReviewString() const { return CurrentAnswer().ReviewString(); }

// ---- the mouse ----

bool THotAreaViewFrame::AcceptsInput() const { return FQuestionIsLoaded && !FAnswerIsVisible && !ReadOnly() && HasPicture(); }

void THotAreaViewFrame::SetHover(const TFloatRect& ARect) {
    // The location is set only when it differs, so repeated moves over the same area leave the
    // layer alone.
    if (FHotAreaHoverLayer && !(FHotAreaHoverLayer->Location() == ARect))
        FHotAreaHoverLayer->SetLocation(ARect);
}

void THotAreaViewFrame::ScrollViewMouseDown(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) {
    (void)AX, (void)AY;
    // Only left clicks on a layer with an area index toggle anything.
    if (!AcceptsInput() || AButton != Qt::LeftButton || !ALayer || ALayer->Tag < 0)
        return;
    TObjectPlace* place = GetObjectPlace(ALayer->Tag);
    if (!place)
        return;
    PictureView()->BeginUpdate();
    // The flip sits between BeginUpdate and EndUpdate, then Changed repaints once.
    place->Checked = !place->Checked;
    PictureView()->EndUpdate();
    PictureView()->Changed();
    FWasActivity = true;
    // The review list gets the same text as GetReviewString.
    Q_EMIT OnUpdateReviewListAnswer(GetUserResponseForReview());
}

void THotAreaViewFrame::ScrollViewMouseMove(int AX, int AY, TCustomLayer* ALayer) {
    (void)ALayer;
    if (!AcceptsInput())
        return;
    // The hit test looks only at layers that take mouse events; a miss or a layer without a place
    // clears the hover.
    TCustomLayer* under = Layers().FindLayerAtPos(AX, AY, loMouseEvents);
    TObjectPlace* place = under ? GetObjectPlace(under->Tag) : nullptr;
    SetHover(place ? place->SourceRect : TFloatRect{});
}

void THotAreaViewFrame::ScrollViewMouseUp(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) {
    (void)AX, (void)AY, (void)ALayer;
    // Releasing the right button drops the layers' mouse listener when one is set.
    if (AButton == Qt::RightButton && Layers().MouseListener())
        Layers().SetMouseListener(nullptr);
}

void THotAreaViewFrame::ScrollViewMouseLeave() {
    if (AcceptsInput())
        SetHover(TFloatRect{});
}

// ---- states ----

void THotAreaViewFrame::LoadState(TStream* ASourceStream) {
    const QByteArray state = StateBytes(ASourceStream);
    if (state.isEmpty())
        return;
    // Reset runs before the result is checked, so a damaged or mismatched state leaves every area
    // unchecked with no activity.
    const auto answer = THotAreaAnswer::Decode(state, AreaCount());
    Reset();
    if (!answer)
        return;
    PictureView()->BeginUpdate();
    for (int i = 0; i < AreaCount(); ++i)
        FObjectPlaceList[static_cast<size_t>(i)]->Checked = answer->Checked[static_cast<size_t>(i)];
    PictureView()->EndUpdate();
    PictureView()->Changed();
    FWasActivity = answer->Activity;
}

void THotAreaViewFrame::SaveState(TStream* ADestStream) {
    // The base state comes first, then this view's answer bytes.
    TViewFrame::SaveState(ADestStream);
    WriteStateBytes(ADestStream, CurrentAnswer().Encode());
}

void THotAreaViewFrame::Reset() {
    for (const auto& place : FObjectPlaceList)
        place->Checked = false;
    PictureView()->Changed();
    FWasActivity = false;
}

void THotAreaViewFrame::Clear() {
    // The places and the hover pointer go before the base class's Clear runs, so neither is left
    // behind it.
    FObjectPlaceList.clear();
    FCorrect = THotAreaCorrectAnswer();
    FHotAreaHoverLayer = nullptr;
    TPictureViewFrame::Clear();
    FWasActivity = false;
}

}  // namespace zel
