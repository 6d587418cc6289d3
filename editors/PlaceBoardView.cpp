/*
 * Turns a select-and-place question into layers over the view's picture and moves them as FBoard
 * allows. Load resets through Clear, cuts the pieces, adds one layer per place plus holes and two
 * markers, then Sync puts every layer where the board says. The view's mouse signals drive
 * MouseDown, MouseMove and MouseUp, which share FDragged: the index of the place being dragged, or
 * -1. FPlaceLayers and FHoleLayers are indexed by place, and a hole entry stays null for any place
 * that is not a source object. A drop the board accepts ends in Sync and OnChanged.
 */
#include "editors/PlaceBoardView.h"

#include "services/FrameDrawing.h"
#include "views/controls/SuperScrollBar.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace zel {

namespace {

// Marker tags are negative, so the mouse handlers, which read Tag as a place index, pass over the
// markers.
constexpr int kTargetMarkerTag = -4;
constexpr int kSourceMarkerTag = -5;

// Read at each call, so a palette change shows from the next Load on.
QColor WindowColor() { return QGuiApplication::palette().color(QPalette::Base); }

// Used both for cutting and for sizing holes, so a piece and its hole always have the same size.
QRect PixelRect(const TKindRect& ARect) { return EdgeRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom); }

TFloatRect FloatRect(const TKindRect& ARect) {
    return {float(ARect.Left), float(ARect.Top), float(ARect.Right), float(ARect.Bottom)};
}

// The marker starts with an empty location, and the paint handler skips an empty one, so nothing
// is drawn until a drag places the marker.
TPositionedLayer* AddMarker(TLayerCollection& ALayers, int ATag, const QColor& AColor) {
    auto* layer = ALayers.Add<TPositionedLayer>();
    layer->SetScaled(true);
    layer->SetLocation(TFloatRect{});
    layer->Tag = ATag;
    layer->OnPaint = [AColor](TCustomLayer* ASender, QPainter& ABuffer) {
        const TFloatRect r = static_cast<TPositionedLayer*>(ASender)->GetAdjustedLocation();
        if (!r.IsEmpty())
            DrawFrameRect(ABuffer, EdgeRect(int(r.Left), int(r.Top), int(r.Right), int(r.Bottom)), AColor);
    };
    return layer;
}

}  // namespace

// Being parented to the view, this object goes when the view goes. Only the layer of a press and
// the coordinates of a move or release are passed on.
TPlaceBoardView::TPlaceBoardView(TNewScrollView32* AView, TPlaceBoard::TRules ARules)
    : QObject(AView), FView(AView), FRules(ARules) {
    connect(FView, &TLayerImageView::MouseDown, this,
            [this](Qt::MouseButton AButton, Qt::KeyboardModifiers, int, int, TCustomLayer* ALayer) {
                MouseDown(AButton, ALayer);
            });
    connect(FView, &TLayerImageView::MouseMove, this,
            [this](Qt::KeyboardModifiers, int AX, int AY, TCustomLayer*) { MouseMove(AX, AY); });
    connect(FView, &TLayerImageView::MouseUp, this,
            [this](Qt::MouseButton AButton, Qt::KeyboardModifiers, int AX, int AY, TCustomLayer*) {
                MouseUp(AButton, AX, AY);
            });
}

// With no rectangles kept, the next CutPlaces finds no match and cuts every piece again.
void TPlaceBoardView::ForgetCuts() {
    FCuts.clear();
    FCutRects.clear();
    FCutsPicture = 0;
}

// The view's layers are not touched, so the layer pointers dropped here must not be used again.
// FDragged at -1 ends any drag, so later moves and releases do nothing.
void TPlaceBoardView::Clear(bool AKeepCuts) {
    if (!AKeepCuts)
        ForgetCuts();
    FData = {};
    FBoard.Load({}, true, FRules);
    FPlaceLayers.clear();
    FHoleLayers.clear();
    FTargetMarkerLayer = FSourceMarkerLayer = nullptr;
    FDragged = -1;
}

// The kept piece is preferred; an index past the cache or a null piece falls back to a fresh cut.
// AIndex must be a valid place index, because the fallback reads FData.Places unchecked.
QImage TPlaceBoardView::CutOut(int AIndex) const {
    if (size_t(AIndex) < FCuts.size() && !FCuts[size_t(AIndex)].isNull())
        return FCuts[size_t(AIndex)];
    return CutOutOfPicture(PixelRect(FData.Places[size_t(AIndex)].Rect));
}

QImage TPlaceBoardView::CutOutOfPicture(const QRect& ARect) const {
    const QImage& picture = FView->Bitmap();
    // A plain copy: what lies beyond the picture comes out transparent, as
    // drawing it would leave it (an opaque picture's copy would be black
    // there).
    if (!ARect.isEmpty() && picture.format() == QImage::Format_ARGB32_Premultiplied)
        return picture.copy(ARect);
    // An RGB32 picture is copied only when the rectangle lies wholly inside it; otherwise the
    // fallback below is used, so nothing comes out black.
    if (!ARect.isEmpty() && picture.format() == QImage::Format_RGB32 && picture.rect().contains(ARect)) {
        // RGB32 pixels are stored with an opaque alpha already.
        QImage piece = picture.copy(ARect);
        piece.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        return piece;
    }
    // The fallback also covers other formats and empty rectangles. The image is at least 1×1, so a
    // rectangle with no width or height still gives a usable image.
    QImage image(std::max(ARect.width(), 1), std::max(ARect.height(), 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawImage(QPoint(0, 0), picture, ARect);
    return image;
}

void TPlaceBoardView::CutPlaces() {
    // The answer tab loads the same question again after each change of
    // its drag type: pieces of the same picture under the same rectangles
    // are not cut again.
    const qint64 picture = FView->Bitmap().cacheKey();
    // A piece is reused only when both the picture key and the rectangle match. For example, after
    // a load with places at rectangles A and B, a load of the same picture with B and C reuses B's
    // piece and cuts only C.
    const size_t n = FData.Places.size();
    std::vector<QImage> cuts(n);
    std::vector<QRect> rects(n);
    for (size_t i = 0; i < n; ++i) {
        rects[i] = PixelRect(FData.Places[i].Rect);
        const auto kept = std::find(FCutRects.begin(), FCutRects.end(), rects[i]);
        cuts[i] = picture == FCutsPicture && kept != FCutRects.end() ? FCuts[size_t(kept - FCutRects.begin())]
                                                                    : CutOutOfPicture(rects[i]);
    }
    // The cache is replaced rather than merged, so it holds exactly the pieces of the current
    // places.
    FCuts = std::move(cuts);
    FCutRects = std::move(rects);
    FCutsPicture = picture;
}

// Clear(true) keeps the cache for CutPlaces. Without a picture the board still loads, but no
// layers are made and Sync is not called.
void TPlaceBoardView::Load(const TSelectAndPlaceData& AData, bool ASingleInstance) {
    Clear(true);
    FData = AData;
    FBoard.Load(AData, ASingleInstance, FRules);
    if (FView->BitmapEmpty()) {
        ForgetCuts();
        return;
    }
    CutPlaces();
    TLayerCollection& layers = FView->Layers();
    const int n = AData.PlaceCount();
    // Each layer sits on its own place's rectangle, and its Tag carries the place index that the
    // mouse handlers read back.
    const auto addLayer = [&](int AIndex, const QImage& AContent) {
        auto* layer = layers.Add<TBitmapLayer>();
        layer->SetScaled(true);
        layer->SetMouseEvents(true);
        layer->SetBitmap(AContent);
        layer->SetLocation(FloatRect(FData.Places[size_t(AIndex)].Rect));
        layer->Tag = AIndex;
        return layer;
    };
    // One slot per place. FPlaceLayers is filled over the two loops below, while FHoleLayers is
    // filled only for source objects.
    FPlaceLayers.assign(size_t(n), nullptr);
    FHoleLayers.assign(size_t(n), nullptr);
    // Targets and holes below, the objects above them.
    for (int i = 0; i < n; ++i) {
        if (FData.Places[size_t(i)].PlaceType == sppSourceObject) {
            const QRect r = PixelRect(FData.Places[size_t(i)].Rect);
            // A hole the size of its piece, at least 1×1.
            QImage slot(std::max(r.width(), 1), std::max(r.height(), 1), QImage::Format_ARGB32_Premultiplied);
            slot.fill(WindowColor());
            FHoleLayers[size_t(i)] = addLayer(i, slot);
        } else {
            FPlaceLayers[size_t(i)] = addLayer(i, CutOut(i));
        }
    }
    for (int i = 0; i < n; ++i)
        if (FData.Places[size_t(i)].PlaceType == sppSourceObject)
            FPlaceLayers[size_t(i)] = addLayer(i, CutOut(i));
    // Made last, so the markers start above every place. Sync raises them again after it restacks
    // objects.
    FTargetMarkerLayer = AddMarker(layers, kTargetMarkerTag, QColor(255, 0, 0));
    FSourceMarkerLayer = AddMarker(layers, kSourceMarkerTag, QColor(0, 0, 255));
    Sync();
}

void TPlaceBoardView::Sync() {
    // The minimum guards data loaded without layers. For example, 5 places on an empty picture
    // give n = 0: nothing is placed, but the view is still told that it changed.
    const int n = std::min<int>(FData.PlaceCount(), int(FPlaceLayers.size()));
    for (int i = 0; i < n; ++i) {
        TBitmapLayer* layer = FPlaceLayers[size_t(i)];
        if (FData.Places[size_t(i)].PlaceType == sppSourceObject) {
            FHoleLayers[size_t(i)]->SetVisible(FBoard.ShowsHole(i));
            // In single-instance mode an object stands where the board puts it, or at home when
            // StandsOn is negative. For example, StandsOn(2) = 4 moves layer 2 onto place 4's
            // rectangle and raises it over that target. Otherwise objects stay at home, and the
            // targets show copies instead.
            const int standsOn = FBoard.SingleInstance() ? FBoard.StandsOn(i) : i;
            const int at = standsOn >= 0 ? standsOn : i;
            layer->SetLocation(FloatRect(FData.Places[size_t(at)].Rect));
            if (at != i)
                layer->BringToFront();
        } else if (!FBoard.SingleInstance()) {
            // A copy is drawn stretched over the whole place, as a live drop.
            QImage content = CutOut(i);
            const int held = FBoard.Holding(i);
            if (held >= 0) {
                QPainter painter(&content);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter.drawImage(content.rect(), CutOut(held));
            }
            layer->SetBitmap(content);
        }
    }
    // Raised objects may now cover the frames, so the frames are raised again. The null check
    // covers a Load that had no picture.
    if (FTargetMarkerLayer) {
        FTargetMarkerLayer->BringToFront();
        FSourceMarkerLayer->BringToFront();
    }
    FView->Changed();
}

void TPlaceBoardView::HideMarkers() {
    if (FTargetMarkerLayer) {
        FTargetMarkerLayer->SetLocation(TFloatRect{});
        FSourceMarkerLayer->SetLocation(TFloatRect{});
    }
}

void TPlaceBoardView::MouseDown(Qt::MouseButton AButton, TCustomLayer* ALayer) {
    // FDragged >= 0 makes a second press during a drag do nothing.
    if (ReadOnly || AButton != Qt::LeftButton || FDragged >= 0 || FView->BitmapEmpty())
        return;
    if (!ALayer || ALayer->Tag < 0 || ALayer->Tag >= int(FPlaceLayers.size()))
        return;
    const int place = ALayer->Tag;
    // Only a place's own layer starts a drag. A hole shares the Tag of its place but is not
    // FPlaceLayers[Tag], so pressing on a hole does nothing.
    if (ALayer != FPlaceLayers[size_t(place)] || !FBoard.CanDrag(place))
        return;
    FDragged = place;
    ALayer->SetCursor(Qt::DragMoveCursor);
    // The source frame covers the layer's current location, which is where Sync last put the
    // layer.
    FSourceMarkerLayer->SetLocation(static_cast<TPositionedLayer*>(ALayer)->Location());
    FSourceMarkerLayer->BringToFront();
}

void TPlaceBoardView::MouseMove(int AX, int AY) {
    if (FDragged < 0)
        return;
    TBitmapLayer* dragged = FPlaceLayers[size_t(FDragged)];
    TCustomLayer* under = FView->Layers().FindLayerAtPos(AX, AY, loVisible);
    // Over no layer, the target frame is hidden. Over a marker (negative Tag), the frame and
    // cursor stay as they were.
    if (!under) {
        FTargetMarkerLayer->SetLocation(TFloatRect{});
        dragged->SetCursor(Qt::DragMoveCursor);
        return;
    }
    if (under->Tag < 0)
        return;
    const int target = under->Tag;
    // The hole shares the Tag of place target; comparing the layer itself tells the board whether
    // the pointer is over that hole or over the place.
    const bool onHole = under == FHoleLayers[size_t(target)];
    // The frame moves only when the board marks the target; otherwise it keeps its last position.
    if (FBoard.MarksTarget(FDragged, target, onHole)) {
        FTargetMarkerLayer->SetLocation(FloatRect(FData.Places[size_t(target)].Rect));
        FTargetMarkerLayer->BringToFront();
    }
    dragged->SetCursor(FBoard.SameGroup(FDragged, target) ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TPlaceBoardView::MouseUp(Qt::MouseButton AButton, int AX, int AY) {
    if (AButton == Qt::RightButton)
        FView->Layers().SetMouseListener(nullptr);
    if (FDragged < 0)
        return;
    // FDragged is reset first, so every path below leaves no drag behind.
    const int dragged = FDragged;
    FDragged = -1;
    FPlaceLayers[size_t(dragged)]->SetCursor(Qt::ArrowCursor);
    HideMarkers();
    FView->Layers().SetMouseListener(nullptr);
    TCustomLayer* found = FView->Layers().FindLayerAtPos(AX, AY, loVisible);
    bool changed = false;
    // A drop on the dragged object's own layer or on a marker changes nothing; no layer at all is
    // left to DropOnGround.
    if (!found) {
        changed = FBoard.DropOnGround(dragged);
    } else if (found->Tag >= 0 && found != FPlaceLayers[size_t(dragged)]) {
        const int target = found->Tag;
        changed = FBoard.Drop(dragged, target, found == FHoleLayers[size_t(target)]);
    }
    // Sync and OnChanged run only when the board reports a change.
    if (changed) {
        Sync();
        if (OnChanged)
            OnChanged();
    }
}

}  // namespace zel
