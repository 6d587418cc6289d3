/*
 * Keeps a stack of drawable layers for a host control and routes mouse input and repaint notices
 * through it. The collection holds the layers in z-order, with the last item on top, and tells the
 * host about changes through optional callbacks. A layer joins a collection when it is constructed
 * or reassigned, through SetLayerCollection and InsertItem, and leaves it in its own destructor,
 * so deleting a layer is how it is removed. Changes are bracketed by Changing and Changed, and
 * nested BeginUpdate/EndUpdate pairs hold back the outer notice until the count returns to zero.
 * Positioned layers add a rectangle that can be mapped through the viewport's scale and shift, and
 * bitmap layers draw an image into that rectangle and can hit-test by alpha.
 */
#include "services/base/ImageLayers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zel {

namespace {

int RoundHalfEven(double AValue) { return int(std::nearbyint(AValue)); }

// Gives the button's bit in a layer's state mask. Any other button gives 0, so it neither sets nor
// clears capture state.
unsigned StateOfButton(Qt::MouseButton AButton) {
    switch (AButton) {
    case Qt::LeftButton:
        return lsMouseLeft;
    case Qt::RightButton:
        return lsMouseRight;
    case Qt::MiddleButton:
        return lsMouseMiddle;
    default:
        return 0;
    }
}

}  // namespace

// Each edge is rounded first, and width and height are taken from the rounded edges, so touching
// rectangles share an edge. Example: {0.5, 1.5, 10.5, 4.5} rounds to edges 0, 2, 10, 4, giving
// QRect(0, 2, 10, 2).
QRect RoundRect(const TFloatRect& ARect) {
    const int left = RoundHalfEven(ARect.Left);
    const int top = RoundHalfEven(ARect.Top);
    return QRect(left, top, RoundHalfEven(ARect.Right) - left, RoundHalfEven(ARect.Bottom) - top);
}

// The area the painter may draw into is its clip bounds widened to whole pixels, or the whole
// device when there is no clip, or an empty rect when the painter has no device.
QRect BufferClipRect(const QPainter& ABuffer) {
    if (ABuffer.hasClipping())
        return ABuffer.clipBoundingRect().toAlignedRect();
    const QPaintDevice* device = ABuffer.device();
    return device ? QRect(0, 0, device->width(), device->height()) : QRect();
}

// ---------------------------------------------------------------------------
// TLayerCollection

TLayerCollection::TLayerCollection(TLayerHost* AOwner) : FOwner(AOwner) {}

// The count is set to 1 without calling Changing, so the BeginUpdate/EndUpdate pair inside Clear
// never reaches zero and fires neither Changing nor Changed.
TLayerCollection::~TLayerCollection() {
    // Freeing the layers must not make the control repaint a half-gone list.
    FUpdateCount = 1;
    // The listener is dropped directly rather than through SetMouseListener, so no state is
    // written into a layer that is about to be deleted.
    FMouseListener = nullptr;
    Clear();
}

// The layer's constructor has already appended it through InsertItem, so it is normally last
// already. This sends lnLayerAdded with its final index.
void TLayerCollection::AddCreated(TCustomLayer* ALayer) {
    ALayer->SetIndex(Count() - 1);
    Notify(lnLayerAdded, ALayer, ALayer->Index());
}

// SetIndex clamps the layer's real position to the list bounds, but the notification carries
// AIndex exactly as it was given.
void TLayerCollection::InsertCreated(TCustomLayer* ALayer, int AIndex) {
    ALayer->SetIndex(AIndex);
    Notify(lnLayerInserted, ALayer, AIndex);
}

// Deleting the layer is enough, because its destructor calls RemoveItem. An index out of range
// throws through Items.
void TLayerCollection::Delete(int AIndex) { delete Items(AIndex); }

// Each destructor erases its layer from FItems, so the loop ends once the list is empty. Taking
// from the back avoids shifting the other items, and the update bracket gives one Changing/Changed
// pair for the whole clear.
void TLayerCollection::Clear() {
    BeginUpdate();
    while (!FItems.empty())
        delete FItems.back();
    Notify(lnCleared, nullptr, 0);
    EndUpdate();
}

// The self-check is needed because clearing first would destroy the source's own layers.
// CreateSame builds a layer of the source's dynamic type, already registered here, and AssignFrom
// then copies its settings.
void TLayerCollection::Assign(const TLayerCollection& ASource) {
    if (&ASource == this)
        return;
    BeginUpdate();
    while (!FItems.empty())
        delete FItems.back();
    for (const TCustomLayer* source : ASource.FItems) {
        TCustomLayer* layer = source->CreateSame(this);
        AddCreated(layer);
        layer->AssignFrom(*source);
    }
    EndUpdate();
}

// Access is bounds-checked and throws std::out_of_range for a bad index.
TCustomLayer* TLayerCollection::Items(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        throw std::out_of_range("Layer index out of bounds");
    return FItems[size_t(AIndex)];
}

// Copies the properties into the existing layer instead of replacing the object, so the layer's
// identity and position stay the same.
void TLayerCollection::SetItems(int AIndex, const TCustomLayer& ALayer) { Items(AIndex)->AssignFrom(ALayer); }

int TLayerCollection::IndexOf(const TCustomLayer* ALayer) const {
    const auto it = std::find(FItems.begin(), FItems.end(), ALayer);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// Walks from the top layer down. The first layer whose options share a bit with AMask and whose
// HitTest passes wins, and HitTest may consult OnHitTest.
TCustomLayer* TLayerCollection::FindLayerAtPos(int AX, int AY, std::uint32_t AMask) const {
    for (int i = Count() - 1; i >= 0; --i) {
        TCustomLayer* layer = FItems[size_t(i)];
        if ((layer->LayerOptions() & AMask) && layer->HitTest(AX, AY))
            return layer;
    }
    return nullptr;
}

// With scale 2 and shift 10, x = 5 maps to 5 * 2 + 10 = 20. When AScaled is false the point is
// returned unchanged.
QPointF TLayerCollection::LocalToViewport(const QPointF& APoint, bool AScaled) const {
    if (!AScaled)
        return APoint;
    const auto [scale, shift] = Viewport();
    return QPointF(APoint.x() * scale.x() + shift.x(), APoint.y() * scale.y() + shift.y());
}

// The inverse of LocalToViewport: with scale 2 and shift 10, x = 20 maps back to (20 - 10) / 2 =
// 5.
QPointF TLayerCollection::ViewportToLocal(const QPointF& APoint, bool AScaled) const {
    if (!AScaled)
        return APoint;
    const auto [scale, shift] = Viewport();
    return QPointF((APoint.x() - shift.x()) / scale.x(), (APoint.y() - shift.y()) / scale.y());
}

std::pair<QPointF, QPointF> TLayerCollection::Viewport() const {
    float scaleX, scaleY, shiftX, shiftY;
    GetViewportScale(scaleX, scaleY);
    GetViewportShift(shiftX, shiftY);
    return {QPointF(scaleX, scaleY), QPointF(shiftX, shiftY)};
}

// Starts from the identity scale of 1, which a handler may overwrite. const_cast is used because
// the handler takes a non-const collection.
void TLayerCollection::GetViewportScale(float& AScaleX, float& AScaleY) const {
    AScaleX = 1;
    AScaleY = 1;
    if (OnGetViewportScale)
        OnGetViewportScale(const_cast<TLayerCollection*>(this), AScaleX, AScaleY);
}

// Starts from no shift, which a handler may overwrite.
void TLayerCollection::GetViewportShift(float& AShiftX, float& AShiftY) const {
    AShiftX = 0;
    AShiftY = 0;
    if (OnGetViewportShift)
        OnGetViewportShift(const_cast<TLayerCollection*>(this), AShiftX, AShiftY);
}

// Changing fires only when the count goes from 0 to 1, so nested brackets produce one notice.
void TLayerCollection::BeginUpdate() {
    if (FUpdateCount == 0)
        Changing();
    ++FUpdateCount;
}

// Changed fires only when the outermost bracket closes. An EndUpdate without a matching
// BeginUpdate throws std::logic_error.
void TLayerCollection::EndUpdate() {
    if (FUpdateCount <= 0)
        throw std::logic_error("Unpaired EndUpdate");
    if (--FUpdateCount == 0)
        Changed();
}

void TLayerCollection::Changing() {
    if (OnChanging)
        OnChanging(this);
}

void TLayerCollection::Changed() {
    if (OnChange)
        OnChange(this);
}

// Unlike Changed, which fires whenever it is called, this notice is skipped while any update
// bracket is open.
void TLayerCollection::GDIUpdate() {
    if (FUpdateCount == 0 && OnGDIUpdate)
        OnGDIUpdate(this);
}

// The specific layer is reported first, then the general change.
void TLayerCollection::DoUpdateLayer(TCustomLayer* ALayer) {
    if (OnLayerUpdated)
        OnLayerUpdated(this, ALayer);
    Changed();
}

void TLayerCollection::DoUpdateArea(const QRect& AArea) {
    if (OnAreaUpdated)
        OnAreaUpdated(this, AArea, AREAINFO_RECT);
    Changed();
}

// Changing the flag always releases any layer that holds the mouse.
void TLayerCollection::SetMouseEvents(bool AValue) {
    FMouseEvents = AValue;
    SetMouseListener(nullptr);
}

// The old listener's button bits are cleared, so a later capture starts with none pressed. Setting
// the same listener again does nothing.
void TLayerCollection::SetMouseListener(TCustomLayer* AValue) {
    if (AValue == FMouseListener)
        return;
    if (FMouseListener)
        FMouseListener->FLayerStates = 0;
    FMouseListener = AValue;
}

// A layer that already holds the mouse gets every press. Otherwise the press goes to the topmost
// mouse-enabled layer under the point.
TCustomLayer* TLayerCollection::MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY) {
    TCustomLayer* target = FMouseListener ? FMouseListener : FindLayerAtPos(AX, AY, loMouseEvents);
    // A no-capture layer is only reported to the control; it never holds
    // the mouse.
    if (target != FMouseListener && (!target || !(target->LayerOptions() & loNoCapture)))
        SetMouseListener(target);
    // Each press adds its button bit, and MouseUp clears it. Example: left down, right down, left
    // up keeps the capture; the following right up empties the mask and releases it.
    if (FMouseListener) {
        FMouseListener->FLayerStates |= StateOfButton(AButton);
        FMouseListener->MouseDown(AButton, AShift, AX, AY);
    }
    return target;
}

// When no layer is hit and none holds the mouse, the host goes back to its own control cursor.
TCustomLayer* TLayerCollection::MouseMove(Qt::KeyboardModifiers AShift, int AX, int AY) {
    TCustomLayer* target = FMouseListener ? FMouseListener : FindLayerAtPos(AX, AY, loMouseEvents);
    if (target)
        target->MouseMove(AShift, AX, AY);
    else if (FOwner)
        FOwner->ShowCursor(FOwner->ControlCursor());
    return target;
}

// The button bit is cleared on whichever layer is targeted. Capture is released only when the
// listener has no bits left.
TCustomLayer* TLayerCollection::MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY) {
    TCustomLayer* target = FMouseListener ? FMouseListener : FindLayerAtPos(AX, AY, loMouseEvents);
    if (target) {
        target->FLayerStates &= ~StateOfButton(AButton);
        target->MouseUp(AButton, AShift, AX, AY);
    }
    if (FMouseListener && FMouseListener->FLayerStates == 0)
        SetMouseListener(nullptr);
    return target;
}

// New layers go on top. The back-pointer is set before the notice so that handlers see a
// consistent layer.
void TLayerCollection::InsertItem(TCustomLayer* ALayer) {
    BeginUpdate();
    FItems.push_back(ALayer);
    ALayer->FLayerCollection = this;
    Notify(lnLayerAdded, ALayer, Count() - 1);
    EndUpdate();
}

// A layer that is not in the list still produces a Changing/Changed pair, but no lnLayerDeleted
// notice. Clearing the back-pointer means a later destruction of the layer does not try to remove
// it again.
void TLayerCollection::RemoveItem(TCustomLayer* ALayer) {
    BeginUpdate();
    const int index = IndexOf(ALayer);
    if (index >= 0) {
        FItems.erase(FItems.begin() + index);
        ALayer->FLayerCollection = nullptr;
        Notify(lnLayerDeleted, ALayer, index);
    }
    EndUpdate();
}

void TLayerCollection::Notify(TLayerListNotification AAction, TCustomLayer* ALayer, int AIndex) {
    if (OnListNotify)
        OnListNotify(this, AAction, ALayer, AIndex);
}

// ---------------------------------------------------------------------------
// TCustomLayer

TCustomLayer::TCustomLayer(TLayerCollection* ACollection) { TCustomLayer::SetLayerCollection(ACollection); }

// OnDestroy runs first, while the layer is still fully intact and registered.
TCustomLayer::~TCustomLayer() {
    if (OnDestroy)
        OnDestroy(this);
    // Each notified layer forgets this one as it is told; a handler may also
    // remove others, so the walk re-reads the list every step.
    for (size_t i = FFreeNotifies.size(); i > 0;) {
        if (FFreeNotifies.empty())
            break;
        // The index is cut back to the list's current size, because a handler may have shortened
        // the list since the last step.
        i = std::min(i, FFreeNotifies.size()) - 1;
        TCustomLayer* layer = FFreeNotifies[i];
        FFreeNotifies.erase(FFreeNotifies.begin() + long(i));
        layer->FFreeNotifies.erase(std::remove(layer->FFreeNotifies.begin(), layer->FFreeNotifies.end(), this),
                                   layer->FFreeNotifies.end());
        layer->Notification(this);
    }
    // The layer leaves its collection only after the notices. Capture is released first, so the
    // collection keeps no pointer to this layer.
    if (FLayerCollection) {
        if (FLayerCollection->FMouseListener == this)
            FLayerCollection->SetMouseListener(nullptr);
        FLayerCollection->RemoveItem(this);
    }
}

// Subclasses override this to return their own type, and Assign depends on that to copy layers of
// the right kind.
TCustomLayer* TCustomLayer::CreateSame(TLayerCollection* ACollection) const { return new TCustomLayer(ACollection); }

// Only the cursor, options and Tag are copied; the collection and the index stay as they are.
void TCustomLayer::AssignFrom(const TCustomLayer& ASource) {
    Changing();
    FCursor = ASource.FCursor;
    FLayerOptions = ASource.FLayerOptions;
    Tag = ASource.Tag;
    Changed();
}

// Moving a layer to a new collection releases its capture in the old one and appends it on top in
// the new one.
void TCustomLayer::SetLayerCollection(TLayerCollection* AValue) {
    if (FLayerCollection == AValue)
        return;
    if (FLayerCollection) {
        if (FLayerCollection->MouseListener() == this)
            FLayerCollection->SetMouseListener(nullptr);
        FLayerCollection->RemoveItem(this);
    }
    if (AValue)
        AValue->InsertItem(this);
}

int TCustomLayer::Index() const { return FLayerCollection ? FLayerCollection->IndexOf(this) : -1; }

// Has no effect for a layer outside any collection. The target is clamped, so with 3 layers
// SetIndex(10) moves the layer to 2. Only visible layers bracket the move with an update, and no
// list notification is sent.
void TCustomLayer::SetIndex(int AValue) {
    const int current = Index();
    if (current < 0 || current == AValue)
        return;
    AValue = std::clamp(AValue, 0, FLayerCollection->Count() - 1);
    if (AValue == current)
        return;
    TLayerCollection* collection = FLayerCollection;
    const bool visible = Visible();
    if (visible)
        collection->BeginUpdate();
    auto& items = collection->FItems;
    items.erase(items.begin() + current);
    items.insert(items.begin() + AValue, this);
    if (visible)
        collection->EndUpdate();
}

// Passing Count() is clamped to the last index, which is the top of the stack.
void TCustomLayer::BringToFront() {
    if (FLayerCollection)
        SetIndex(FLayerCollection->Count());
}

void TCustomLayer::SendToBack() { SetIndex(0); }

void TCustomLayer::SetLayerOptions(std::uint32_t AValue) {
    Changing();
    FLayerOptions = AValue;
    Changed();
}

void TCustomLayer::SetVisible(bool AValue) {
    if (AValue) {
        SetLayerOptions(FLayerOptions | loVisible);
        return;
    }
    // The force-update bit lets the hiding repaint the area it covered once.
    FLayerOptions |= loForceUpdate;
    SetLayerOptions(FLayerOptions & ~loVisible);
    // The force bit is cleared straight away, so it applies to this one change only.
    FLayerOptions &= ~loForceUpdate;
}

void TCustomLayer::SetMouseEvents(bool AValue) {
    SetLayerOptions(AValue ? FLayerOptions | loMouseEvents : FLayerOptions & ~loMouseEvents);
}

// The new cursor is shown at once only when this layer holds the mouse.
void TCustomLayer::SetCursor(Qt::CursorShape AValue) {
    if (AValue == FCursor)
        return;
    FCursor = AValue;
    if (FLayerCollection && FLayerCollection->MouseListener() == this)
        ShowScreenCursor(FCursor);
}

void TCustomLayer::SetAsMouseListener() {
    if (!FLayerCollection)
        return;
    FLayerCollection->SetMouseListener(this);
    ShowScreenCursor(FCursor);
}

// DoHitTest's answer is passed to OnHitTest, which may overrule it.
bool TCustomLayer::HitTest(int AX, int AY) {
    bool passed = DoHitTest(AX, AY);
    if (OnHitTest)
        OnHitTest(this, AX, AY, passed);
    return passed;
}

bool TCustomLayer::DoHitTest(int, int) { return true; }

// Only lowers the count and does not call Changed. Callers such as AssignFrom call Changed
// themselves once the bracket is closed.
void TCustomLayer::EndUpdate() {
    if (FUpdateCount <= 0)
        throw std::logic_error("Unpaired EndUpdate");
    --FUpdateCount;
}

// Forwarded only when the layer is not inside an update, is visible, belongs to a collection and
// does not have loNoUpdate set.
void TCustomLayer::Changing() {
    if (FUpdateCount <= 0 && Visible() && FLayerCollection && !(FLayerOptions & loNoUpdate))
        FLayerCollection->Changing();
}

void TCustomLayer::Changed() { DoChanged(nullptr); }

void TCustomLayer::Changed(const QRect& ARect) { DoChanged(&ARect); }

// Skipped entirely while an update is open. This is why the nested AssignFrom calls produce a
// single final Changed.
void TCustomLayer::DoChanged(const QRect* ARect) {
    if (FUpdateCount > 0 || !FLayerCollection || (FLayerOptions & loNoUpdate))
        return;
    if (ARect)
        Update(*ARect);
    else
        Update();
    // A hidden layer still refreshes the host when it is a GDI overlay.
    if (Visible())
        FLayerCollection->Changed();
    else if (FLayerOptions & loGDIOverlay)
        FLayerCollection->GDIUpdate();
    if (OnChange)
        OnChange(this);
}

// Whole-layer updates need the layer to be visible or forced. Area updates below are sent
// regardless of visibility.
void TCustomLayer::Update() {
    if (FLayerCollection && (Visible() || (FLayerOptions & loForceUpdate)))
        FLayerCollection->DoUpdateLayer(this);
}

void TCustomLayer::Update(const QRect& ARect) {
    if (FLayerCollection)
        FLayerCollection->DoUpdateArea(ARect);
}

// The layer's own drawing comes first, and OnPaint draws over it.
void TCustomLayer::PaintLayer(QPainter& ABuffer) {
    Paint(ABuffer);
    if (OnPaint)
        OnPaint(this, ABuffer);
}

void TCustomLayer::Paint(QPainter&) {}

// A layer already in the list is not added twice.
void TCustomLayer::AddNotifier(TCustomLayer* ALayer) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), ALayer) == FFreeNotifies.end())
        FFreeNotifies.push_back(ALayer);
}

// The link is made in both directions, so whichever layer is destroyed first tells the other. A
// null layer or the layer itself is ignored.
void TCustomLayer::AddNotification(TCustomLayer* ALayer) {
    if (!ALayer || ALayer == this)
        return;
    AddNotifier(ALayer);
    ALayer->AddNotifier(this);
}

// Unlinks both directions, so neither layer will be told about the other's destruction.
void TCustomLayer::RemoveNotification(TCustomLayer* ALayer) {
    if (!ALayer)
        return;
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), ALayer), FFreeNotifies.end());
    ALayer->FFreeNotifies.erase(std::remove(ALayer->FFreeNotifies.begin(), ALayer->FFreeNotifies.end(), this),
                                ALayer->FFreeNotifies.end());
}

void TCustomLayer::Notification(TCustomLayer*) {}

void TCustomLayer::ShowScreenCursor(Qt::CursorShape ACursor) {
    if (TLayerHost* host = Host())
        host->ShowCursor(ACursor);
}

void TCustomLayer::MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY) {
    if (OnMouseDown)
        OnMouseDown(this, AButton, AShift, AX, AY);
}

// The layer's cursor is shown again on every move.
void TCustomLayer::MouseMove(Qt::KeyboardModifiers AShift, int AX, int AY) {
    ShowScreenCursor(FCursor);
    if (OnMouseMove)
        OnMouseMove(this, AShift, AX, AY);
}

// Releasing a button always returns the cursor to the arrow.
void TCustomLayer::MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY) {
    ShowScreenCursor(Qt::ArrowCursor);
    if (OnMouseUp)
        OnMouseUp(this, AButton, AShift, AX, AY);
}

// ---------------------------------------------------------------------------
// TPositionedLayer

TPositionedLayer::TPositionedLayer(TLayerCollection* ACollection) : TCustomLayer(ACollection) {
    // Positioned layers start visible and receiving mouse events.
    FLayerOptions = loVisible | loMouseEvents;
}

TCustomLayer* TPositionedLayer::CreateSame(TLayerCollection* ACollection) const {
    return new TPositionedLayer(ACollection);
}

// Location and scaling are copied only when the source is also a positioned layer. Any other
// source passes on only the base fields.
void TPositionedLayer::AssignFrom(const TCustomLayer& ASource) {
    BeginUpdate();
    TCustomLayer::AssignFrom(ASource);
    if (const auto* source = dynamic_cast<const TPositionedLayer*>(&ASource)) {
        FLocation = source->FLocation;
        FScaled = source->FScaled;
    }
    EndUpdate();
    Changed();
}

void TPositionedLayer::SetLocation(const TFloatRect& AValue) {
    Changing();
    DoSetLocation(AValue);
    Changed();
}

void TPositionedLayer::DoSetLocation(const TFloatRect& AValue) {
    // Locations are whole pixels: 2.7 becomes 2 and -0.5 becomes 0.
    FLocation = {std::trunc(AValue.Left), std::trunc(AValue.Top), std::trunc(AValue.Right),
                 std::trunc(AValue.Bottom)};
    // std::trunc(-0.5) gives -0.0, and adding +0.0 turns it into +0.0.
    FLocation.Left += 0.0f;  // -0 reads as 0
    FLocation.Top += 0.0f;
    FLocation.Right += 0.0f;
    FLocation.Bottom += 0.0f;
}

// Setting the same value returns early, so it causes no repaint.
void TPositionedLayer::SetScaled(bool AValue) {
    if (AValue == FScaled)
        return;
    Changing();
    FScaled = AValue;
    Changed();
}

// The rectangle is mapped only when it is scaled and belongs to a collection. Example: {1, 1, 3,
// 3} with scale 2 and shift 5 becomes {7, 7, 11, 11}.
TFloatRect TPositionedLayer::GetAdjustedRect(const TFloatRect& ARect) const {
    if (!FScaled || !LayerCollection())
        return ARect;
    float scaleX, scaleY, shiftX, shiftY;
    LayerCollection()->GetViewportShift(shiftX, shiftY);
    LayerCollection()->GetViewportScale(scaleX, scaleY);
    return {ARect.Left * scaleX + shiftX, ARect.Top * scaleY + shiftY, ARect.Right * scaleX + shiftX,
            ARect.Bottom * scaleY + shiftY};
}

// The test is half-open: left and top are inside, right and bottom are not. For {7, 7, 11, 11}, x
// = 7 hits and x = 11 misses.
bool TPositionedLayer::DoHitTest(int AX, int AY) {
    const TFloatRect a = GetAdjustedRect(FLocation);
    return a.Left <= AX && AX < a.Right && a.Top <= AY && AY < a.Bottom;
}

void TPositionedLayer::DoMoving() {
    if (OnMoving)
        OnMoving(this);
}

// ---------------------------------------------------------------------------
// TBitmapLayer

TBitmapLayer::TBitmapLayer(TLayerCollection* ACollection) : TPositionedLayer(ACollection) {}

TCustomLayer* TBitmapLayer::CreateSame(TLayerCollection* ACollection) const { return new TBitmapLayer(ACollection); }

void TBitmapLayer::AssignFrom(const TCustomLayer& ASource) {
    BeginUpdate();
    TPositionedLayer::AssignFrom(ASource);
    if (const auto* source = dynamic_cast<const TBitmapLayer*>(&ASource)) {
        FBitmap = source->FBitmap;
        FAlphaHit = source->FAlphaHit;
        FCropped = source->FCropped;
        FDrawMode = source->FDrawMode;
        FResampler = source->FResampler;
    }
    EndUpdate();
    Changed();
}

void TBitmapLayer::SetBitmap(const QImage& AValue) {
    // A non-null image is stored as premultiplied ARGB. A null image clears the bitmap and
    // triggers a plain repaint.
    FBitmap = AValue.isNull() ? QImage() : AValue.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (FBitmap.isNull())
        Changed();
    else
        BitmapAreaChanged(FBitmap.rect());
}

void TBitmapLayer::BitmapAreaChanged(const QRect& AArea) {
    if (FBitmap.isNull() || FBitmap.width() == 0 || FBitmap.height() == 0 || !LayerCollection() ||
        (FLayerOptions & loNoUpdate))
        return;
    // Maps bitmap pixels to screen pixels, using floor and ceil so that partly covered pixels are
    // included. Example: a 100-pixel-wide bitmap shown 200 wide gives sx = 2, and area left 10,
    // width 5 spans 20 to 30, then grows to x = 18, width 14.
    const TFloatRect a = GetAdjustedLocation();
    const double sx = double(a.Right - a.Left) / FBitmap.width();
    const double sy = double(a.Bottom - a.Top) / FBitmap.height();
    const int left = int(std::floor(a.Left + AArea.left() * sx));
    const int top = int(std::floor(a.Top + AArea.top() * sy));
    const int right = int(std::ceil(a.Left + (AArea.left() + AArea.width()) * sx));
    const int bottom = int(std::ceil(a.Top + (AArea.top() + AArea.height()) * sy));
    // Both resamplers reach one pixel around a source pixel.
    const int inflate = 1 + 1;
    Changed(QRect(left - inflate, top - inflate, right - left + 2 * inflate, bottom - top + 2 * inflate));
}

void TBitmapLayer::SetCropped(bool AValue) {
    if (AValue == FCropped)
        return;
    FCropped = AValue;
    Changed();
}

void TBitmapLayer::SetDrawMode(TDrawMode AValue) {
    if (AValue == FDrawMode)
        return;
    FDrawMode = AValue;
    Changed();
}

void TBitmapLayer::SetResampler(TLayerResampler AValue) {
    if (AValue == FResampler)
        return;
    FResampler = AValue;
    Changed();
}

bool TBitmapLayer::DoHitTest(int AX, int AY) {
    if (!TPositionedLayer::DoHitTest(AX, AY))
        return false;
    if (!FAlphaHit)
        return true;
    // Example: a bitmap 100 wide shown 200 wide, with AX at a.Left + 51, gives 51 * 100 / 200 =
    // 25.5, which rounds to pixel 26. A size below 1 is rejected before it is used as a divisor.
    const TFloatRect a = GetAdjustedLocation();
    const int w = RoundHalfEven(a.Right - a.Left);
    const int h = RoundHalfEven(a.Bottom - a.Top);
    if (w < 1 || h < 1)
        return false;
    const int x = RoundHalfEven((AX - a.Left) * double(FBitmap.width()) / w);
    const int y = RoundHalfEven((AY - a.Top) * double(FBitmap.height()) / h);
    // Outside the bitmap counts as transparent.
    if (x < 0 || y < 0 || x >= FBitmap.width() || y >= FBitmap.height())
        return false;
    return qAlpha(FBitmap.pixel(x, y)) != 0;
}

// Nothing is drawn for an empty bitmap or for a target that lies outside the clip.
void TBitmapLayer::Paint(QPainter& ABuffer) {
    if (FBitmap.isNull() || FBitmap.width() == 0 || FBitmap.height() == 0)
        return;
    const QRect dst = RoundRect(GetAdjustedLocation());
    QRect clip = BufferClipRect(ABuffer);
    if (!clip.intersects(dst))
        return;
    TLayerHost* host = Host();
    // Cropping limits drawing to the host's bitmap area, but only when the host paints into its
    // own bitmap.
    if (FCropped && host && !host->HostPaintsToForeignTarget()) {
        if (dst.width() < 1 || dst.height() < 1)
            return;
        clip = clip.intersected(host->HostBitmapRect());
        if (clip.isEmpty())
            return;
    }
    // save and restore keep this layer's clip, composition mode and smoothing from affecting later
    // layers. dmOpaque replaces the destination pixels, alpha included; other modes blend over
    // them.
    ABuffer.save();
    ABuffer.setClipRect(clip, Qt::IntersectClip);
    ABuffer.setCompositionMode(FDrawMode == dmOpaque ? QPainter::CompositionMode_Source
                                                      : QPainter::CompositionMode_SourceOver);
    ABuffer.setRenderHint(QPainter::SmoothPixmapTransform, FResampler == rsLinear);
    ABuffer.drawImage(dst, FBitmap);
    ABuffer.restore();
}

}  // namespace zel
