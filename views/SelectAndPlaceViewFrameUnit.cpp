#include "views/SelectAndPlaceViewFrameUnit.h"

#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "services/FrameDrawing.h"
#include "model/PartialCredit.h"
#include "views/SuperScrollBar.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace zel {

namespace {

constexpr int kTargetMarkerTag = -4;
constexpr int kSourceMarkerTag = -5;
constexpr int kAimTag = -6;
// Type byte, group, and four edges.
constexpr qint64 kPlaceEntrySize = 1 + 5 * 4;
// Larger rectangles are no picture's: a damaged entry.
constexpr int kMaxPlaceExtent = 1 << 15;
const QPoint kAimHome(14, 14);

QColor WindowColor() { return QGuiApplication::palette().color(QPalette::Base); }

QRect TruncatedRect(const TFloatRect& ARect) {
    return EdgeRect(int(ARect.Left), int(ARect.Top), int(ARect.Right), int(ARect.Bottom));
}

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
    FQuestionType = qtSelectAndPlace;
}

TObjectPlace* TSelectAndPointViewFrame::GetObjectPlace(int AIndex) const {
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
    struct TEndUpdate {
        TLayerCollection& Layers;
        ~TEndUpdate() { Layers.EndUpdate(); }
    } endUpdate{layers};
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
    if (IsSelectAndPlace())
        ReadPlaces(*question);
    ReadCorrectAnswer(*question);
    FSuperScrollView->UpdateScrollInfo();
    FWasActivity = false;
}

QImage TSelectAndPointViewFrame::CutOut(const TFloatRect& ARect) const {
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
    layer->Tag = ATag;
    return layer;
}

void TSelectAndPointViewFrame::ReadPlaces(TImageQuestion& AQuestion) {
    if (AQuestion.QuestionData().Size() == 0)
        return;
    TMemoryStream data(AQuestion.QuestionData().Bytes());
    try {
        const qint32 count = TQuestion::ReadDataCount(data, kPlaceEntrySize);
        FObjectPlaceList.reserve(static_cast<size_t>(count));
        for (qint32 i = 0; i < count; ++i) {
            auto place = std::make_unique<TObjectPlace>();
            place->PlaceType = ReadStreamByte(data);
            place->GroupIndex = ReadStreamInteger(data);
            const qint32 left = ReadStreamInteger(data);
            const qint32 top = ReadStreamInteger(data);
            const qint32 right = ReadStreamInteger(data);
            const qint32 bottom = ReadStreamInteger(data);
            if (std::abs(qint64(left)) > kMaxPlaceExtent || std::abs(qint64(top)) > kMaxPlaceExtent ||
                right < left || bottom < top || right - left > kMaxPlaceExtent || bottom - top > kMaxPlaceExtent)
                throw EZELIncorrectFileFormat();
            const TFloatRect rect{float(left), float(top), float(right), float(bottom)};
            place->Index = i;
            place->ImageLayer = AddPlaceLayer(rect, CutOut(rect), i);
            place->SourceRect = place->ImageLayer->Location();
            if (place->PlaceType == ptSourceObject) {
                place->HaveObject = place.get();
                place->ParentObject = place.get();
            }
            FObjectPlaceList.push_back(std::move(place));
        }
    } catch (const EReadError&) {
        throw EZELIncorrectFileFormat();
    }
}

void TSelectAndPointViewFrame::ReadCorrectAnswer(TImageQuestion& AQuestion) {
    if (AQuestion.CorrectAnswerData().Size() == 0) {
        if (!IsSelectAndPlace())
            MoveAim(kAimHome);
        return;
    }
    TMemoryStream data(AQuestion.CorrectAnswerData().Bytes());
    try {
        if (IsSelectAndPlace()) {
            const qint32 count = TQuestion::ReadDataCount(data, 4);
            // One entry per place, each naming a place or none.
            if (count != PlaceCount())
                throw EZELIncorrectFileFormat();
            for (qint32 k = 0; k < count; ++k) {
                const qint32 j = ReadStreamInteger(data);
                if (j < -1 || j >= count)
                    throw EZELIncorrectFileFormat();
                FObjectPlaceList[static_cast<size_t>(k)]->RightHaveObject = j >= 0 ? GetObjectPlace(j) : nullptr;
            }
        } else {
            const qint32 left = ReadStreamInteger(data);
            const qint32 top = ReadStreamInteger(data);
            const qint32 right = ReadStreamInteger(data);
            const qint32 bottom = ReadStreamInteger(data);
            FAnswerRect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
            MoveAim(kAimHome);
        }
    } catch (const EReadError&) {
        throw EZELIncorrectFileFormat();
    }
}

// ---- the aim ----

void TSelectAndPointViewFrame::MoveAim(QPoint APoint) {
    const QImage& picture = PictureView()->Bitmap();
    if (APoint == FCurrentAimPosition || !FAimLayer || APoint.x() < 0 || APoint.x() > picture.width() ||
        APoint.y() < 0 || APoint.y() > picture.height())
        return;
    FAimLayer->SetLocation(TFloatRect{float(APoint.x() - 12), float(APoint.y() - 12), float(APoint.x() + 13),
                                      float(APoint.y() + 13)});
    FCurrentAimPosition = APoint;
}

// ---- scoring and the answer ----

int TSelectAndPointViewFrame::GetUserScore() const {
    if (IsSelectAndPlace()) {
        int n = 0;
        int s = 0;
        for (const auto& place : FObjectPlaceList) {
            if (place->PlaceType != ptTargetPlace)
                continue;
            if (place->RightHaveObject) {
                ++n;
                if (place->HaveObject)
                    s += place->HaveObject == place->RightHaveObject ? 1 : -1;
            } else if (place->HaveObject) {
                ++n;
                --s;
            }
        }
        return PartialCreditScore(s, n, FComplexityLevel);
    }
    // No click, no answer, wherever the aim starts.
    if (!FWasActivity)
        return 0;
    const QPoint p = FCurrentAimPosition;
    const bool inside = p.x() >= FAnswerRect.left() && p.x() < FAnswerRect.left() + FAnswerRect.width() &&
                        p.y() >= FAnswerRect.top() && p.y() < FAnswerRect.top() + FAnswerRect.height();
    return inside ? FComplexityLevel : 0;
}

QImage TSelectAndPointViewFrame::MakeAnswerPicture() const {
    if (Background().isNull())
        return QImage();
    QImage picture = Background().copy();
    QPainter painter(&picture);
    if (IsSelectAndPlace()) {
        for (const auto& place : FObjectPlaceList)
            if (place->RightHaveObject)
                painter.drawImage(RoundRect(place->SourceRect), Background(),
                                  RoundRect(place->RightHaveObject->SourceRect));
        if (IsSingleInstance())
            for (const auto& place : FObjectPlaceList)
                if (place->PlaceType == ptSourceObject && !place->RightHaveObject)
                    painter.fillRect(RoundRect(place->SourceRect), WindowColor());
    } else {
        const QColor green(0, 127, 0);
        DrawFrameRect(painter, FAnswerRect, green);
        DrawFrameRect(painter, FAnswerRect.adjusted(-1, -1, 1, 1), green);
    }
    return picture;
}

// ---- the mouse ----

bool TSelectAndPointViewFrame::AcceptsInput() const { return FQuestionIsLoaded && !FAnswerIsVisible; }

TObjectPlace* TSelectAndPointViewFrame::PlaceOfLayer(TCustomLayer* ALayer) const {
    return ALayer && ALayer->Tag >= 0 ? GetObjectPlace(ALayer->Tag) : nullptr;
}

void TSelectAndPointViewFrame::AnswerChanged() {
    FWasActivity = true;
    Q_EMIT OnUpdateReviewListAnswer(GetUserResponseForReview());
}

void TSelectAndPointViewFrame::HideMarkers() {
    if (FTargetMarkerLayer)
        FTargetMarkerLayer->SetLocation(TFloatRect{});
    if (FSourceMarkerLayer)
        FSourceMarkerLayer->SetLocation(TFloatRect{});
}

void TSelectAndPointViewFrame::ScrollViewMouseDown(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) {
    if (!AcceptsInput() || AButton != Qt::LeftButton || FIsDragging)
        return;
    if (!IsSelectAndPlace()) {
        const QPointF point = PictureView()->ControlToBitmap(QPointF(AX, AY));
        MoveAim(QPoint(int(std::floor(point.x())), int(std::floor(point.y()))));
        AnswerChanged();
        return;
    }
    // Without a picture there are no markers to show a drag: nothing moves.
    if (!HasPicture())
        return;
    TObjectPlace* place = PlaceOfLayer(ALayer);
    if (!place || ALayer != place->ImageLayer)
        return;
    const bool canDrag = IsSingleInstance() ? place->PlaceType == ptSourceObject && place->ParentObject
                                            : place->HaveObject != nullptr;
    if (!canDrag)
        return;
    FIsDragging = true;
    FDragged = place;
    ALayer->SetCursor(Qt::DragMoveCursor);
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
    FDragged->ImageLayer->SetCursor(FDragged->GroupIndex == target->GroupIndex ? Qt::DragMoveCursor
                                                                               : Qt::ForbiddenCursor);
}

void TSelectAndPointViewFrame::ScrollViewMouseUp(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) {
    (void)ALayer;
    if (AButton == Qt::RightButton && Layers().MouseListener()) {
        Layers().SetMouseListener(nullptr);
        return;
    }
    if (!FIsDragging || !FDragged)
        return;
    TObjectPlace* dragged = FDragged;
    FIsDragging = false;
    FDragged = nullptr;
    dragged->ImageLayer->SetCursor(Qt::ArrowCursor);
    HideMarkers();
    TCustomLayer* found = Layers().FindLayerAtPos(AX, AY, loVisible);
    if (!found || found->Tag < 0 || found == dragged->ImageLayer)
        return;
    TObjectPlace* target = GetObjectPlace(found->Tag);
    if (!target || target->GroupIndex != dragged->GroupIndex)
        return;
    bool changed = false;
    if (IsSingleInstance()) {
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
    if (APlace.SourceEmptyLayer)
        return;
    const QRect rect = RoundRect(APlace.SourceRect);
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
    TObjectPlace* home = AObject.ParentObject;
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
    if (!source->Bitmap().isNull() && !target->Bitmap().isNull()) {
        QPainter painter(&target->Bitmap());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target->Bitmap().rect(), source->Bitmap());
        painter.end();
        target->BitmapAreaChanged(target->Bitmap().rect());
    }
    ATarget.HaveObject = &AObject;
}

void TSelectAndPointViewFrame::ClearCopy(TObjectPlace& ATarget) {
    auto* layer = static_cast<TBitmapLayer*>(ATarget.ImageLayer);
    layer->SetBitmap(CutOut(ATarget.SourceRect));
    ATarget.HaveObject = nullptr;
}

// ---- states ----

std::optional<std::vector<int>> TSelectAndPointViewFrame::CheckedHoldings(const std::vector<int>& AHoldings) const {
    const int n = PlaceCount();
    if (static_cast<int>(AHoldings.size()) != n)
        return std::nullopt;
    std::vector<int> uses(static_cast<size_t>(n), 0);
    for (int k = 0; k < n; ++k) {
        const int j = AHoldings[static_cast<size_t>(k)];
        if (j < -1 || j >= n)
            return std::nullopt;
        const TObjectPlace& place = *FObjectPlaceList[static_cast<size_t>(k)];
        if (j < 0)
            continue;
        const TObjectPlace& object = *FObjectPlaceList[static_cast<size_t>(j)];
        // Only source objects travel, and only within their group.
        if (object.PlaceType != ptSourceObject || object.GroupIndex != place.GroupIndex)
            return std::nullopt;
        if (place.PlaceType != ptSourceObject && place.PlaceType != ptTargetPlace)
            return std::nullopt;
        ++uses[static_cast<size_t>(j)];
    }
    for (int k = 0; k < n; ++k) {
        const TObjectPlace& place = *FObjectPlaceList[static_cast<size_t>(k)];
        if (place.PlaceType != ptSourceObject)
            continue;
        // A moved object sits in exactly one place; a copied one stays home.
        if (IsSingleInstance() ? uses[static_cast<size_t>(k)] != 1 : AHoldings[static_cast<size_t>(k)] != k)
            return std::nullopt;
    }
    return AHoldings;
}

void TSelectAndPointViewFrame::LoadState(TStream* ASourceStream) {
    if (!ASourceStream || ASourceStream->Size() == 0)
        return;
    if (IsSelectAndPlace()) {
        std::vector<int> holdings;
        bool activity = false;
        const bool ok = TryParseState(*ASourceStream, [&](TStream& AStream) {
            const qint32 count = ReadStreamInteger(AStream);
            if (count != PlaceCount())
                return false;
            for (qint32 k = 0; k < count; ++k)
                holdings.push_back(ReadStreamInteger(AStream));
            activity = ReadStreamBoolean(AStream);
            return CheckedHoldings(holdings).has_value();
        });
        Reset();
        if (!ok)
            return;
        for (int k = 0; k < PlaceCount(); ++k) {
            TObjectPlace& place = *FObjectPlaceList[static_cast<size_t>(k)];
            const int j = holdings[static_cast<size_t>(k)];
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
        FWasActivity = activity;
        return;
    }
    QPoint aim;
    double edges[4] = {0, 0, 0, 0};
    bool activity = false;
    const bool ok = TryParseState(*ASourceStream, [&](TStream& AStream) {
        aim.setX(ReadStreamInteger(AStream));
        aim.setY(ReadStreamInteger(AStream));
        for (double& edge : edges) {
            edge = ReadStreamDouble(AStream);
            if (!std::isfinite(edge) || std::abs(edge) > kMaxPlaceExtent)
                return false;
        }
        activity = ReadStreamBoolean(AStream);
        return true;
    });
    if (!ok) {
        Reset();
        return;
    }
    if (FAimLayer)
        FAimLayer->SetLocation(TFloatRect{float(edges[0]), float(edges[1]), float(edges[2]), float(edges[3])});
    MoveAim(aim);
    FWasActivity = activity;
}

void TSelectAndPointViewFrame::SaveState(TStream* ADestStream) {
    TViewFrame::SaveState(ADestStream);
    if (!ADestStream)
        return;
    if (IsSelectAndPlace()) {
        WriteStreamInteger(PlaceCount(), *ADestStream);
        for (const auto& place : FObjectPlaceList)
            WriteStreamInteger(place->HaveObject ? place->HaveObject->Index : -1, *ADestStream);
    } else {
        WriteStreamInteger(FCurrentAimPosition.x(), *ADestStream);
        WriteStreamInteger(FCurrentAimPosition.y(), *ADestStream);
        const TFloatRect aim = FAimLayer ? FAimLayer->Location() : TFloatRect{};
        for (float edge : {aim.Left, aim.Top, aim.Right, aim.Bottom})
            WriteStreamDouble(FAimLayer ? double(edge) : 0.0, *ADestStream);
    }
    WriteStreamBoolean(FWasActivity, *ADestStream);
}

void TSelectAndPointViewFrame::Reset() {
    if (IsSelectAndPlace()) {
        for (const auto& place : FObjectPlaceList) {
            if (place->PlaceType == ptSourceObject) {
                DropEmptySlot(*place);
                place->ImageLayer->SetLocation(place->SourceRect);
                place->HaveObject = place.get();
                place->ParentObject = place.get();
            } else {
                place->HaveObject = nullptr;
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
    FCurrentAimPosition = QPoint(-1, -1);
    FAnswerRect = QRect();
}

// ---- the select-and-place view ----

TSelectAndPlaceViewFrame::TSelectAndPlaceViewFrame(QWidget* AOwner, TViewFrameBuild ABuild)
    : TSelectAndPointViewFrame(AOwner, ABuild) {
    InitializeFrame();
}

QString TSelectAndPlaceViewFrame::KindName() const { return LocalizedText(QStringLiteral("SELECT_AND_PLACE")); }

}  // namespace zel
