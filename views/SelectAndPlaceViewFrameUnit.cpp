/*
 * Implements both picture answer kinds in one class, switching on IsSelectAndPlace. In
 * select-and-place, objects cut from the background are carried between places; in
 * point-and-shoot, a click moves an aim. BuildBody loads the background, adds the marker or aim
 * layers and decodes the question, and ReadPlaces makes one layer per place whose tag is that
 * place's index in FObjectPlaceList, while markers and the aim carry negative tags. The mouse
 * handlers change the HaveObject and ParentObject links and call AnswerChanged. CurrentPlaceAnswer
 * and CurrentAimAnswer turn this state into the answer used for scoring, review and saving, and
 * LoadState rebuilds the state from it.
 */
#include "views/SelectAndPlaceViewFrameUnit.h"

#include "model/ZELExceptions.h"
#include "platform/Texts.h"
#include "services/FrameDrawing.h"
#include "views/controls/SuperScrollBar.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace zel {

namespace {

// Negative tags keep these layers apart from place layers, whose tags are indices of 0 or more, so
// hit tests can skip them.
constexpr int kTargetMarkerTag = -4;
constexpr int kSourceMarkerTag = -5;
constexpr int kAimTag = -6;
// The centre of the aim's first location {2, 2, 27, 27}, which BuildBody also passes to MoveAim.
const QPoint kAimHome(14, 14);

// The application palette's base colour fills emptied source slots and, in the answer picture,
// source places that end up empty.
QColor WindowColor() { return QGuiApplication::palette().color(QPalette::Base); }

// int() truncates toward zero, so 2.7 becomes 2 and -0.5 becomes 0.
QRect TruncatedRect(const TFloatRect& ARect) {
    return EdgeRect(int(ARect.Left), int(ARect.Top), int(ARect.Right), int(ARect.Bottom));
}

// A marker starts with an empty location and paints only while its location is non-empty, so
// setting TFloatRect{} hides it.
TPositionedLayer* AddMarker(TLayerCollection& ALayers, int ATag, const QColor& AColor) {
    auto* layer = ALayers.Add<TPositionedLayer>();
    layer->SetScaled(true);
    layer->SetLocation(TFloatRect{});
    layer->Tag = ATag;
    layer->OnPaint = [AColor](TCustomLayer* ASender, QPainter& ABuffer) {
        const TFloatRect rect = static_cast<TPositionedLayer*>(ASender)->GetAdjustedLocation();
        if (!rect.IsEmpty())
            DrawFrameRect(ABuffer, TruncatedRect(rect), AColor);
    };
    return layer;
}

// The aim: a red cross through the middle and a circle inside the square.
void PaintAim(TCustomLayer* ASender, QPainter& ABuffer) {
    const QRect r = TruncatedRect(static_cast<TPositionedLayer*>(ASender)->GetAdjustedLocation());
    if (r.isEmpty())
        return;
    ABuffer.setPen(QPen(QColor(255, 0, 0), 1));
    // cx and cy are the square's centre; the cross stops one pixel inside the right and bottom
    // edges, and the circle is inset 2 pixels.
    const int cx = r.left() + r.width() / 2;
    const int cy = r.top() + r.height() / 2;
    ABuffer.drawLine(r.left(), cy, RightOf(r) - 1, cy);
    ABuffer.drawLine(cx, r.top(), cx, BottomOf(r) - 1);
    ABuffer.setRenderHint(QPainter::Antialiasing, true);
    ABuffer.setBrush(Qt::NoBrush);
    ABuffer.drawEllipse(QRectF(r).adjusted(2, 2, -2, -2));
}

}  // namespace

TSelectAndPointViewFrame::TSelectAndPointViewFrame(QWidget* AOwner, TViewFrameBuild ABuild)
    : TPictureViewFrame(AOwner, ABuild, 147) {
    // The type starts as select-and-place; BuildBody replaces it with the question's own kind.
    FQuestionType = qtSelectAndPlace;
}

TObjectPlace* TSelectAndPointViewFrame::GetObjectPlace(int AIndex) const {
    // An index out of range, such as a tag with no place behind it, gives null.
    if (AIndex < 0 || AIndex >= PlaceCount())
        return nullptr;
    return FObjectPlaceList[static_cast<size_t>(AIndex)].get();
}

// ---- building ----

void TSelectAndPointViewFrame::BuildBody(TQuestion& AQuestion) {
    auto* question = dynamic_cast<TImageQuestion*>(&AQuestion);
    if (!question)
        throw EZELIncorrectFileFormat();
    FQuestionType = question->QuestionKindType();
    FDragDropType = question->DragDropType();
    TLayerCollection& layers = Layers();
    layers.BeginUpdate();
    // Ends the layer update even when decoding below throws, so the collection is never left in
    // the middle of an update.
    struct TEndUpdate {
        TLayerCollection& Layers;
        ~TEndUpdate() { Layers.EndUpdate(); }
    } endUpdate{layers};
    // Markers and the aim are added only with a usable picture; without one, places still get
    // layers, but with null cut-outs.
    if (LoadBackground(*question)) {
        if (IsSelectAndPlace()) {
            FTargetMarkerLayer = AddMarker(layers, kTargetMarkerTag, QColor(255, 0, 0));
            FSourceMarkerLayer = AddMarker(layers, kSourceMarkerTag, QColor(0, 0, 255));
        } else {
            FAimLayer = layers.Add<TPositionedLayer>();
            FAimLayer->SetScaled(true);
            FAimLayer->SetLocation(TFloatRect{2, 2, 27, 27});
            FAimLayer->Tag = kAimTag;
            FAimLayer->OnPaint = PaintAim;
        }
    }
    // Damaged data raise before any place is made.
    if (IsSelectAndPlace()) {
        FPlaceForm = TSelectAndPlaceQuestionForm::Decode(*question);
        ReadPlaces(FPlaceForm);
    } else {
        FAimCorrect = TPointAndShootCorrectAnswer::Decode(*question);
        if (FAimCorrect.Written) {
            const TKindRect& r = FAimCorrect.Rect;
            // Right and Bottom are taken as one past the last pixel: 10, 10, 20, 20 becomes a 10 x
            // 10 QRect from (10, 10) to (19, 19).
            FAnswerRect = QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
        }
        // Puts the aim at its home; the move is skipped only if the aim already sits at that
        // point.
        MoveAim(kAimHome);
    }
    FSuperScrollView->UpdateScrollInfo();
    FWasActivity = false;
}

QImage TSelectAndPointViewFrame::CutOut(const TFloatRect& ARect) const {
    // Gives null when there is no background or the rounded rectangle is empty, and otherwise a
    // copy of that part of the background.
    const QRect rect = RoundRect(ARect);
    if (Background().isNull() || rect.isEmpty())
        return QImage();
    return Background().copy(rect);
}

TBitmapLayer* TSelectAndPointViewFrame::AddPlaceLayer(const TFloatRect& ARect, const QImage& AContent, int ATag) {
    auto* layer = Layers().Add<TBitmapLayer>();
    layer->SetScaled(true);
    layer->SetLocation(ARect);
    layer->SetBitmap(AContent);
    layer->SetMouseEvents(true);
    // The tag is the place index, so a hit on this layer leads back to its place.
    layer->Tag = ATag;
    return layer;
}

void TSelectAndPointViewFrame::ReadPlaces(const TSelectAndPlaceQuestionForm& AForm) {
    const int count = AForm.Data.PlaceCount();
    FObjectPlaceList.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const TSelectAndPlacePlace& stored = AForm.Data.Places[static_cast<size_t>(i)];
        auto place = std::make_unique<TObjectPlace>();
        place->PlaceType = stored.PlaceType;
        place->GroupIndex = stored.GroupIndex;
        const TFloatRect rect{float(stored.Rect.Left), float(stored.Rect.Top), float(stored.Rect.Right),
                              float(stored.Rect.Bottom)};
        place->Index = i;
        place->ImageLayer = AddPlaceLayer(rect, CutOut(rect), i);
        place->SourceRect = place->ImageLayer->Location();
        // A source place starts holding its own object at home, and it is that object's parent.
        if (place->PlaceType == ptSourceObject) {
            place->HaveObject = place.get();
            place->ParentObject = place.get();
        }
        FObjectPlaceList.push_back(std::move(place));
    }
    // RightHaveObject is linked in a second loop because it may point to a place that comes later
    // in the list; a negative index from the correct answer means that nothing belongs there.
    for (int k = 0; k < count; ++k) {
        const int j = AForm.Correct.RightObject(k);
        FObjectPlaceList[static_cast<size_t>(k)]->RightHaveObject = j >= 0 ? GetObjectPlace(j) : nullptr;
    }
}

// ---- the aim ----

void TSelectAndPointViewFrame::MoveAim(QPoint APoint) {
    const QImage& picture = PictureView()->Bitmap();
    // Points up to and including the bitmap's width and height are accepted; repeating the current
    // point, or having no aim layer, changes nothing.
    if (APoint == FCurrentAimPosition || !FAimLayer || APoint.x() < 0 || APoint.x() > picture.width() ||
        APoint.y() < 0 || APoint.y() > picture.height())
        return;
    // A 25-pixel square around the point: for (100, 50) it spans 88..113 by 38..63.
    FAimLayer->SetLocation(TFloatRect{float(APoint.x() - 12), float(APoint.y() - 12), float(APoint.x() + 13),
                                      float(APoint.y() + 13)});
    FCurrentAimPosition = APoint;
}

// ---- scoring and the answer ----

TSelectAndPlaceAnswer TSelectAndPointViewFrame::CurrentPlaceAnswer() const {
    TSelectAndPlaceAnswer answer;
    for (const auto& place : FObjectPlaceList)
        answer.Holdings.push_back(place->HaveObject ? place->HaveObject->Index : -1);
    answer.Activity = FWasActivity;
    return answer;
}

TPointAndShootAnswer TSelectAndPointViewFrame::CurrentAimAnswer() const {
    TPointAndShootAnswer answer;
    answer.X = FCurrentAimPosition.x();
    answer.Y = FCurrentAimPosition.y();
    // Without an aim layer, the rectangle fields keep their defaults.
    if (FAimLayer) {
        const TFloatRect aim = FAimLayer->Location();
        answer.AimLeft = aim.Left;
        answer.AimTop = aim.Top;
        answer.AimRight = aim.Right;
        answer.AimBottom = aim.Bottom;
    }
    answer.Activity = FWasActivity;
    return answer;
}

int TSelectAndPointViewFrame::GetUserScore() const {
    // A frame that holds no question (or failed to load one) earns nothing.
    if (!FQuestionIsLoaded)
        return 0;
    if (IsSelectAndPlace())
        return CurrentPlaceAnswer().Score(FPlaceForm.Data, FPlaceForm.Correct, FComplexityLevel);
    // No click, no answer, wherever the aim starts.
    return CurrentAimAnswer().Score(FAimCorrect, FComplexityLevel);
}

QString TSelectAndPointViewFrame::GetReviewString() const {
    // The kind's name once answered: the typed answers give the same text.
    return IsSelectAndPlace() ? CurrentPlaceAnswer().ReviewString() : CurrentAimAnswer().ReviewString();
}

QImage TSelectAndPointViewFrame::MakeAnswerPicture() const {
    QImage picture = AnswerCanvas();
    if (picture.isNull())
        return picture;
    QPainter painter(&picture);
    if (IsSelectAndPlace()) {
        // Objects come from the full picture, drawn to the canvas's size.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Each place with a correct object gets that object's pixels from the full background,
        // drawn into the place's rectangle mapped to the canvas scale.
        for (const auto& place : FObjectPlaceList)
            if (place->RightHaveObject)
                painter.drawImage(ToAnswer(RoundRect(place->SourceRect)), Background(),
                                  RoundRect(place->RightHaveObject->SourceRect));
        // In single-instance mode, a source place whose correct content is nothing ends up empty,
        // so it is painted over with the window colour.
        if (IsSingleInstance())
            for (const auto& place : FObjectPlaceList)
                if (place->PlaceType == ptSourceObject && !place->RightHaveObject)
                    painter.fillRect(ToAnswer(RoundRect(place->SourceRect)), WindowColor());
    } else {
        // The correct rectangle is framed twice, once on its edge and once a pixel outside it,
        // which gives a two-pixel green frame.
        const QColor green(0, 127, 0);
        const QRect answer = ToAnswer(FAnswerRect);
        DrawFrameRect(painter, answer, green);
        DrawFrameRect(painter, answer.adjusted(-1, -1, 1, 1), green);
    }
    return picture;
}

// ---- the mouse ----

bool TSelectAndPointViewFrame::AcceptsInput() const { return FQuestionIsLoaded && !FAnswerIsVisible && !ReadOnly(); }

TObjectPlace* TSelectAndPointViewFrame::PlaceOfLayer(TCustomLayer* ALayer) const {
    // Only place layers, with tags of 0 or more, lead to a place; markers and the aim give null.
    return ALayer && ALayer->Tag >= 0 ? GetObjectPlace(ALayer->Tag) : nullptr;
}

void TSelectAndPointViewFrame::AnswerChanged() {
    // Marks the view as used, so that scoring and saving see activity, then sends the new review
    // text.
    FWasActivity = true;
    Q_EMIT OnUpdateReviewListAnswer(GetUserResponseForReview());
}

void TSelectAndPointViewFrame::HideMarkers() {
    if (FTargetMarkerLayer)
        FTargetMarkerLayer->SetLocation(TFloatRect{});
    if (FSourceMarkerLayer)
        FSourceMarkerLayer->SetLocation(TFloatRect{});
}

void TSelectAndPointViewFrame::EndCarry() {
    // Restores the arrow cursor on the carried layer and hides both markers; with nothing carried,
    // it only hides the markers.
    if (FDragged && FDragged->ImageLayer)
        FDragged->ImageLayer->SetCursor(Qt::ArrowCursor);
    FIsDragging = false;
    FDragged = nullptr;
    HideMarkers();
}

void TSelectAndPointViewFrame::ReadOnlyChanged() {
    // An object still carried when the view stops taking input stays home:
    // its release may never come (the time-up box takes it), so the layer
    // pressed lets go of the mouse as well.
    if (!ReadOnly())
        return;
    EndCarry();
    Layers().SetMouseListener(nullptr);
}

void TSelectAndPointViewFrame::ScrollViewMouseDown(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) {
    // Only a left press, with input allowed and no carry in progress, starts anything.
    if (!AcceptsInput() || AButton != Qt::LeftButton || FIsDragging)
        return;
    if (!IsSelectAndPlace()) {
        // Control coordinates become bitmap coordinates and are floored: 12.7 gives 12 and -0.3
        // gives -1, which MoveAim refuses.
        const QPointF point = PictureView()->ControlToBitmap(QPointF(AX, AY));
        MoveAim(QPoint(int(std::floor(point.x())), int(std::floor(point.y()))));
        AnswerChanged();
        return;
    }
    // Without a picture there are no markers to show a drag: nothing moves.
    if (!HasPicture())
        return;
    TObjectPlace* place = PlaceOfLayer(ALayer);
    // The press must land on the place's own image layer, not on an empty slot that shares its
    // tag.
    if (!place || ALayer != place->ImageLayer)
        return;
    // In single-instance mode, only source places, whose image layer is the object itself, can be
    // picked up. In copy mode, any place that holds an object can be picked up, so a filled target
    // can be dragged back onto its source to clear it.
    const bool canDrag = IsSingleInstance() ? place->PlaceType == ptSourceObject && place->ParentObject
                                            : place->HaveObject != nullptr;
    if (!canDrag)
        return;
    FIsDragging = true;
    FDragged = place;
    ALayer->SetCursor(Qt::DragMoveCursor);
    // The blue source marker frames the picked object and is raised above it.
    if (FSourceMarkerLayer) {
        FSourceMarkerLayer->SetLocation(place->ImageLayer->Location());
        FSourceMarkerLayer->BringToFront();
    }
}

void TSelectAndPointViewFrame::ScrollViewMouseMove(int AX, int AY, TCustomLayer* ALayer) {
    (void)ALayer;
    if (!FIsDragging || !FDragged)
        return;
    TCustomLayer* found = Layers().FindLayerAtPos(AX, AY, loVisible);
    // Off every layer, the target marker hides and the cursor stays the drag cursor.
    if (!found) {
        if (FTargetMarkerLayer)
            FTargetMarkerLayer->SetLocation(TFloatRect{});
        FDragged->ImageLayer->SetCursor(Qt::DragMoveCursor);
        return;
    }
    if (found->Tag < 0)
        return;
    TObjectPlace* target = GetObjectPlace(found->Tag);
    if (!target)
        return;
    // In single-instance mode, an empty source slot or any target place is marked. In copy mode,
    // the mark goes to the source that the dragged copy came from, or to a target place while a
    // source object is dragged.
    const bool markTarget =
        IsSingleInstance()
            ? (target->PlaceType == ptSourceObject && found == target->SourceEmptyLayer) ||
                  target->PlaceType == ptTargetPlace
            : (target->PlaceType == ptSourceObject && FDragged->HaveObject == target) ||
                  (target->PlaceType == ptTargetPlace && FDragged->PlaceType == ptSourceObject);
    if (markTarget && FTargetMarkerLayer) {
        FTargetMarkerLayer->SetLocation(target->SourceRect);
        FTargetMarkerLayer->BringToFront();
    }
    // A place in another group shows the forbidden cursor, and the drop handler refuses such a
    // place as well.
    FDragged->ImageLayer->SetCursor(FDragged->GroupIndex == target->GroupIndex ? Qt::DragMoveCursor
                                                                               : Qt::ForbiddenCursor);
}

void TSelectAndPointViewFrame::ScrollViewMouseUp(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) {
    (void)ALayer;
    // A right release drops any layer's mouse capture instead of ending a carry.
    if (AButton == Qt::RightButton && Layers().MouseListener()) {
        Layers().SetMouseListener(nullptr);
        return;
    }
    if (!FIsDragging || !FDragged)
        return;
    TObjectPlace* dragged = FDragged;
    // The carry ends and the markers hide whatever the drop's outcome.
    EndCarry();
    TCustomLayer* found = Layers().FindLayerAtPos(AX, AY, loVisible);
    // Dropping onto nothing, onto a marker or onto the object's own layer changes nothing.
    if (!found || found->Tag < 0 || found == dragged->ImageLayer)
        return;
    TObjectPlace* target = GetObjectPlace(found->Tag);
    if (!target || target->GroupIndex != dragged->GroupIndex)
        return;
    bool changed = false;
    if (IsSingleInstance()) {
        // The target must be empty and must be either a target place or the empty slot of a source
        // place; a hit on a source's image layer is its object, not its slot.
        if (!target->HaveObject && (target->PlaceType == ptTargetPlace || found != target->ImageLayer)) {
            MoveObjectTo(*dragged, *target);
            changed = true;
        }
    } else if (target->PlaceType == ptSourceObject && dragged->HaveObject == target) {
        ClearCopy(*dragged);
        changed = true;
    } else if (target->PlaceType == ptTargetPlace && dragged->PlaceType == ptSourceObject) {
        CopyObjectTo(*dragged, *target);
        changed = true;
    }
    if (changed)
        AnswerChanged();
}

// ---- moving objects ----

void TSelectAndPointViewFrame::GiveEmptySlot(TObjectPlace& APlace) {
    // One slot per source place: further calls keep the first slot.
    if (APlace.SourceEmptyLayer)
        return;
    const QRect rect = RoundRect(APlace.SourceRect);
    // Sized from the rounded source rectangle, at least 1 x 1, and tagged with the place index so
    // that drops onto it find the place.
    QImage slot(std::max(rect.width(), 1), std::max(rect.height(), 1), QImage::Format_ARGB32_Premultiplied);
    slot.fill(WindowColor());
    APlace.SourceEmptyLayer = AddPlaceLayer(APlace.SourceRect, slot, APlace.Index);
}

void TSelectAndPointViewFrame::DropEmptySlot(TObjectPlace& APlace) {
    if (!APlace.SourceEmptyLayer)
        return;
    delete APlace.SourceEmptyLayer;  // leaves the collection by itself
    APlace.SourceEmptyLayer = nullptr;
}

void TSelectAndPointViewFrame::MoveObjectTo(TObjectPlace& AObject, TObjectPlace& ATarget) {
    // home is where the object sits now; for an object at home, that is its own place.
    TObjectPlace* home = AObject.ParentObject;
    // A source place being left gets an empty slot to drop back into, and a source place receiving
    // an object loses its slot, so moving back home removes the slot made on leaving.
    if (home && home->PlaceType == ptSourceObject && home != &ATarget)
        GiveEmptySlot(*home);
    if (ATarget.PlaceType == ptSourceObject)
        DropEmptySlot(ATarget);
    ATarget.HaveObject = &AObject;
    if (home && home != &ATarget)
        home->HaveObject = nullptr;
    AObject.ImageLayer->SetLocation(ATarget.SourceRect);
    AObject.ImageLayer->BringToFront();
    AObject.ParentObject = &ATarget;
}

void TSelectAndPointViewFrame::CopyObjectTo(TObjectPlace& AObject, TObjectPlace& ATarget) {
    auto* source = static_cast<TBitmapLayer*>(AObject.ImageLayer);
    auto* target = static_cast<TBitmapLayer*>(ATarget.ImageLayer);
    // The source's pixels are scaled over the target's bitmap, then the whole area is marked
    // changed so that the layer repaints.
    if (!source->Bitmap().isNull() && !target->Bitmap().isNull()) {
        QPainter painter(&target->Bitmap());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target->Bitmap().rect(), source->Bitmap());
        painter.end();
        target->BitmapAreaChanged(target->Bitmap().rect());
    }
    // The holding is recorded even when a bitmap is null and nothing was drawn.
    ATarget.HaveObject = &AObject;
}

void TSelectAndPointViewFrame::ClearCopy(TObjectPlace& ATarget) {
    auto* layer = static_cast<TBitmapLayer*>(ATarget.ImageLayer);
    // Puts the target's own background cut-out back, which undoes any copy drawn on it.
    layer->SetBitmap(CutOut(ATarget.SourceRect));
    ATarget.HaveObject = nullptr;
}

// ---- states ----

void TSelectAndPointViewFrame::LoadState(TStream* ASourceStream) {
    const QByteArray state = StateBytes(ASourceStream);
    // An empty state leaves the view as it was built.
    if (state.isEmpty())
        return;
    if (IsSelectAndPlace()) {
        // Decoded before Reset, and the view is reset either way, so a state that fails to decode
        // leaves the view at its start.
        const auto answer = TSelectAndPlaceAnswer::Decode(state, FPlaceForm.Data, IsSingleInstance());
        Reset();
        if (!answer)
            return;
        // Holdings apply place by place. j equal to k means the object is at home, which Reset
        // already made so, and a source place holding nothing gets its empty slot. The home a
        // moved object left is set by that home's own entry.
        for (int k = 0; k < PlaceCount(); ++k) {
            TObjectPlace& place = *FObjectPlaceList[static_cast<size_t>(k)];
            const int j = answer->Holdings[static_cast<size_t>(k)];
            if (IsSingleInstance()) {
                if (j >= 0 && j != k) {
                    TObjectPlace& object = *FObjectPlaceList[static_cast<size_t>(j)];
                    place.HaveObject = &object;
                    object.ParentObject = &place;
                    object.ImageLayer->SetLocation(place.SourceRect);
                    object.ImageLayer->BringToFront();
                } else if (j < 0 && place.PlaceType == ptSourceObject) {
                    place.HaveObject = nullptr;
                    GiveEmptySlot(place);
                }
            } else if (j >= 0 && place.PlaceType == ptTargetPlace) {
                CopyObjectTo(*FObjectPlaceList[static_cast<size_t>(j)], place);
            }
        }
        FWasActivity = answer->Activity;
        return;
    }
    const auto answer = TPointAndShootAnswer::Decode(state);
    if (!answer) {
        // A state that does not decode puts the aim back at its home.
        Reset();
        return;
    }
    // The saved rectangle is set directly, so it stands even when MoveAim declines the saved point
    // as a repeat.
    if (FAimLayer)
        FAimLayer->SetLocation(TFloatRect{float(answer->AimLeft), float(answer->AimTop), float(answer->AimRight),
                                          float(answer->AimBottom)});
    MoveAim(QPoint(answer->X, answer->Y));
    FWasActivity = answer->Activity;
}

void TSelectAndPointViewFrame::SaveState(TStream* ADestStream) {
    // The base state is written first, then the encoded answer of whichever kind this view is.
    TViewFrame::SaveState(ADestStream);
    WriteStateBytes(ADestStream, IsSelectAndPlace() ? CurrentPlaceAnswer().Encode() : CurrentAimAnswer().Encode());
}

void TSelectAndPointViewFrame::Reset() {
    // Any carry ends first, so no drag outlives the reset.
    EndCarry();
    if (IsSelectAndPlace()) {
        for (const auto& place : FObjectPlaceList) {
            if (place->PlaceType == ptSourceObject) {
                // Source objects go home: the slot is dropped, the layer goes back to its
                // rectangle, and the place holds its own object again.
                DropEmptySlot(*place);
                place->ImageLayer->SetLocation(place->SourceRect);
                place->HaveObject = place.get();
                place->ParentObject = place.get();
            } else {
                place->HaveObject = nullptr;
                // In copy mode, a target's drawn copy is wiped by restoring its cut-out.
                if (!IsSingleInstance())
                    static_cast<TBitmapLayer*>(place->ImageLayer)->SetBitmap(CutOut(place->SourceRect));
            }
        }
    } else {
        MoveAim(kAimHome);
    }
    FWasActivity = false;
}

void TSelectAndPointViewFrame::Clear() {
    // The layers go with the base's Clear; forget every link to them first.
    FObjectPlaceList.clear();
    FTargetMarkerLayer = nullptr;
    FSourceMarkerLayer = nullptr;
    FAimLayer = nullptr;
    FIsDragging = false;
    FDragged = nullptr;
    TPictureViewFrame::Clear();
    FQuestionType = qtSelectAndPlace;
    FDragDropType = dtSingleInstance;
    FWasActivity = false;
    // (-1, -1) is off the picture, so the next MoveAim to home is never skipped as a repeat.
    FCurrentAimPosition = QPoint(-1, -1);
    FAnswerRect = QRect();
    FPlaceForm = TSelectAndPlaceQuestionForm();
    FAimCorrect = TPointAndShootCorrectAnswer();
}

// ---- the select-and-place view ----

TSelectAndPlaceViewFrame::TSelectAndPlaceViewFrame(QWidget* AOwner, TViewFrameBuild ABuild)
    : TSelectAndPointViewFrame(AOwner, ABuild) {
    // InitializeFrame is called here rather than in the shared base, so it runs once this class is
    // constructed.
    InitializeFrame();
}

QString TSelectAndPlaceViewFrame::KindName() const { return LocalizedText(QStringLiteral("SELECT_AND_PLACE")); }

}  // namespace zel
