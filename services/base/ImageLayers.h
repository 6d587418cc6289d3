#pragma once

// Layers over a picture: a z-ordered collection owned by an image control,
// layers with a location that can follow the control's zoom, and layers that
// draw their own bitmap. The picture questions and the designer's picture
// editors put their movable objects, targets and areas here.
//
// Nothing in this file needs a screen: the collection talks to its image
// control only through TLayerHost and through its scale and shift events, so
// tests and print routines run the model with a fake host or none.
//
// Ownership: the collection owns its layers (Delete, Clear and its own
// destruction free them); a layer deleted by its caller leaves the collection
// by itself. A bitmap layer owns its bitmap. All of it lives on the UI thread.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QPainter;

namespace zel {

class TCustomLayer;
class TLayerCollection;

// A rectangle of 32-bit floats, as layers keep their locations.
struct TFloatRect {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;

    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    QRectF ToQRectF() const { return QRectF(Left, Top, Right - Left, Bottom - Top); }
    static TFloatRect FromRect(const QRect& ARect) {
        return {float(ARect.left()), float(ARect.top()), float(ARect.left() + ARect.width()),
                float(ARect.top() + ARect.height())};
    }
    friend bool operator==(const TFloatRect&, const TFloatRect&) = default;
};

struct TFloatPoint {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

// Each coordinate rounded to the nearest whole number, halves to even.
QRect RoundRect(const TFloatRect& ARect);

enum TLayerListNotification { lnLayerAdded, lnLayerInserted, lnLayerDeleted, lnCleared };

// The mouse buttons held down over a layer.
enum TLayerState : unsigned { lsMouseLeft = 1, lsMouseRight = 2, lsMouseMiddle = 4 };
using TLayerStates = unsigned;

// Bits of TCustomLayer::LayerOptions.
constexpr std::uint32_t loVisible = 0x80000000u;
constexpr std::uint32_t loGDIOverlay = 0x40000000u;
constexpr std::uint32_t loMouseEvents = 0x20000000u;
constexpr std::uint32_t loNoUpdate = 0x10000000u;    // change signals suppressed
constexpr std::uint32_t loNoCapture = 0x08000000u;   // a press does not capture the mouse
constexpr std::uint32_t loInvalid = 0x04000000u;
constexpr std::uint32_t loForceUpdate = 0x02000000u; // update signals even while hidden
constexpr std::uint32_t loReserved = 0x01000000u;

// The image control as the layers see it. The control implements it; tests
// give a fake.
class TLayerHost {
public:
    virtual ~TLayerHost() = default;
    // Size of the picture under the layers, in picture pixels; empty when
    // there is none.
    virtual QSize HostBitmapSize() const = 0;
    // Where the picture sits on the control, in control coordinates.
    virtual QRect HostBitmapRect() const = 0;
    // The control's horizontal zoom.
    virtual float HostScaleX() const = 0;
    // True while the control paints itself into some other target than its
    // own back buffer (printing, grabbing).
    virtual bool HostPaintsToForeignTarget() const = 0;
    // The cursor the mouse shows over the control now.
    virtual void ShowCursor(Qt::CursorShape ACursor) = 0;
    // The control's own cursor, shown where no layer takes the mouse.
    virtual Qt::CursorShape ControlCursor() const = 0;
};

class TLayerCollection {
public:
    using TNotifyEvent = std::function<void(TLayerCollection* ASender)>;
    using TLayerListNotifyEvent = std::function<void(TLayerCollection* ASender, TLayerListNotification AAction,
                                                     TCustomLayer* ALayer, int AIndex)>;
    using TLayerUpdateEvent = std::function<void(TLayerCollection* ASender, TCustomLayer* ALayer)>;
    using TAreaUpdateEvent = std::function<void(TLayerCollection* ASender, const QRect& AArea, std::uint32_t AInfo)>;
    using TGetScaleEvent = std::function<void(TLayerCollection* ASender, float& AScaleX, float& AScaleY)>;
    using TGetShiftEvent = std::function<void(TLayerCollection* ASender, float& AShiftX, float& AShiftY)>;

    // The area-info word of an area update: only bit 31 is set.
    static constexpr std::uint32_t AREAINFO_RECT = 0x80000000u;

    explicit TLayerCollection(TLayerHost* AOwner = nullptr);
    virtual ~TLayerCollection();
    TLayerCollection(const TLayerCollection&) = delete;
    TLayerCollection& operator=(const TLayerCollection&) = delete;

    // Creates a layer of class T in this collection and keeps it last.
    template <class T, class... TArgs>
    T* Add(TArgs&&... AArgs) {
        T* layer = new T(this, std::forward<TArgs>(AArgs)...);
        AddCreated(layer);
        return layer;
    }
    // As Add, then moves the new layer to AIndex (clamped).
    template <class T, class... TArgs>
    T* Insert(int AIndex, TArgs&&... AArgs) {
        BeginUpdate();
        T* layer = Add<T>(std::forward<TArgs>(AArgs)...);
        InsertCreated(layer, AIndex);
        EndUpdate();
        return layer;
    }
    // Frees the layer at the index; raises std::out_of_range for a bad one.
    void Delete(int AIndex);
    // Frees every layer, from the last to the first.
    void Clear();
    // Frees every layer, then adds a layer of the same class for each layer
    // of the source and copies its state.
    void Assign(const TLayerCollection& ASource);

    int Count() const { return int(FItems.size()); }
    // The layer at the index; raises std::out_of_range for a bad one.
    TCustomLayer* Items(int AIndex) const;
    // Copies the state of ALayer into the layer at the index.
    void SetItems(int AIndex, const TCustomLayer& ALayer);
    int IndexOf(const TCustomLayer* ALayer) const;

    // The top-most layer whose options share a bit with AMask and whose hit
    // test takes the point; nullptr when none does.
    TCustomLayer* FindLayerAtPos(int AX, int AY, std::uint32_t AMask) const;

    QPointF LocalToViewport(const QPointF& APoint, bool AScaled) const;
    QPointF ViewportToLocal(const QPointF& APoint, bool AScaled) const;
    virtual void GetViewportScale(float& AScaleX, float& AScaleY) const;
    virtual void GetViewportShift(float& AShiftX, float& AShiftY) const;

    void BeginUpdate();
    // Raises std::logic_error("Unpaired EndUpdate") without a BeginUpdate.
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    void Changing();
    void Changed();
    void GDIUpdate();
    void DoUpdateLayer(TCustomLayer* ALayer);
    void DoUpdateArea(const QRect& AArea);

    bool MouseEvents() const { return FMouseEvents; }
    void SetMouseEvents(bool AValue);
    TCustomLayer* MouseListener() const { return FMouseListener; }
    void SetMouseListener(TCustomLayer* AValue);

    // Mouse routing in control coordinates; each returns the layer that got
    // the event, or nullptr.
    TCustomLayer* MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);
    TCustomLayer* MouseMove(Qt::KeyboardModifiers AShift, int AX, int AY);
    TCustomLayer* MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);

    TLayerHost* Owner() const { return FOwner; }

    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;
    TNotifyEvent OnGDIUpdate;
    TLayerListNotifyEvent OnListNotify;
    TLayerUpdateEvent OnLayerUpdated;
    TAreaUpdateEvent OnAreaUpdated;
    TGetScaleEvent OnGetViewportScale;
    TGetShiftEvent OnGetViewportShift;

private:
    friend class TCustomLayer;
    void AddCreated(TCustomLayer* ALayer);
    void InsertCreated(TCustomLayer* ALayer, int AIndex);
    void InsertItem(TCustomLayer* ALayer);
    void RemoveItem(TCustomLayer* ALayer);
    void Notify(TLayerListNotification AAction, TCustomLayer* ALayer, int AIndex);
    // The viewport's scale and shift.
    std::pair<QPointF, QPointF> Viewport() const;

    std::vector<TCustomLayer*> FItems;  // owned
    bool FMouseEvents = true;
    TCustomLayer* FMouseListener = nullptr;
    int FUpdateCount = 0;
    TLayerHost* FOwner;
};

class TCustomLayer {
public:
    using TNotifyEvent = std::function<void(TCustomLayer* ASender)>;
    using THitTestEvent = std::function<void(TCustomLayer* ASender, int AX, int AY, bool& APassed)>;
    using TMouseEvent = std::function<void(TCustomLayer* ASender, Qt::MouseButton AButton,
                                           Qt::KeyboardModifiers AShift, int AX, int AY)>;
    using TMouseMoveEvent =
        std::function<void(TCustomLayer* ASender, Qt::KeyboardModifiers AShift, int AX, int AY)>;
    using TPaintLayerEvent = std::function<void(TCustomLayer* ASender, QPainter& ABuffer)>;

    // Joins the collection at the end (none: a layer of its own).
    explicit TCustomLayer(TLayerCollection* ACollection);
    // Raises OnDestroy, tells the layers that asked for it, leaves the
    // collection.
    virtual ~TCustomLayer();
    TCustomLayer(const TCustomLayer&) = delete;
    TCustomLayer& operator=(const TCustomLayer&) = delete;

    // A new layer of the same class in ACollection (what Assign of a
    // collection uses); a subclass with state of its own overrides both.
    virtual TCustomLayer* CreateSame(TLayerCollection* ACollection) const;
    virtual void AssignFrom(const TCustomLayer& ASource);

    TLayerCollection* LayerCollection() const { return FLayerCollection; }
    virtual void SetLayerCollection(TLayerCollection* AValue);
    // Position in the collection; -1 without one.
    int Index() const;
    virtual void SetIndex(int AValue);
    void BringToFront();
    void SendToBack();

    std::uint32_t LayerOptions() const { return FLayerOptions; }
    virtual void SetLayerOptions(std::uint32_t AValue);
    bool Visible() const { return FLayerOptions & loVisible; }
    void SetVisible(bool AValue);
    bool MouseEvents() const { return FLayerOptions & loMouseEvents; }
    void SetMouseEvents(bool AValue);
    TLayerStates LayerStates() const { return FLayerStates; }

    Qt::CursorShape Cursor() const { return FCursor; }
    virtual void SetCursor(Qt::CursorShape AValue);
    // Captures the mouse and shows this layer's cursor.
    void SetAsMouseListener();

    // DoHitTest, then OnHitTest may change the answer.
    bool HitTest(int AX, int AY);

    // The layer's own bracket: while it is open Changed does nothing.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Changing();
    void Changed();
    void Changed(const QRect& ARect);
    void Update();
    void Update(const QRect& ARect);

    // Paint, then OnPaint. The control calls it for every visible layer.
    void PaintLayer(QPainter& ABuffer);

    // Free notification: ALayer hears Notification(this) when this layer is
    // destroyed, and this layer hears Notification(ALayer) when ALayer is, so
    // neither keeps a pointer to a freed layer. Adding twice does nothing.
    void AddNotification(TCustomLayer* ALayer);
    void RemoveNotification(TCustomLayer* ALayer);

    virtual void MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);
    virtual void MouseMove(Qt::KeyboardModifiers AShift, int AX, int AY);
    virtual void MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY);

    int Tag = 0;
    THitTestEvent OnHitTest;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TPaintLayerEvent OnPaint;
    TNotifyEvent OnDestroy;
    // Raised after a change of the layer itself, outside its own bracket.
    TNotifyEvent OnChange;

protected:
    virtual bool DoHitTest(int AX, int AY);
    virtual void Notification(TCustomLayer* ALayer);
    virtual void Paint(QPainter& ABuffer);
    // Sets the cursor the mouse shows now (the host's), when there is a host.
    void ShowScreenCursor(Qt::CursorShape ACursor);
    TLayerHost* Host() const { return FLayerCollection ? FLayerCollection->Owner() : nullptr; }

    std::uint32_t FLayerOptions = loVisible;

private:
    friend class TLayerCollection;
    void AddNotifier(TCustomLayer* ALayer);
    void DoChanged(const QRect* ARect);

    Qt::CursorShape FCursor = Qt::ArrowCursor;
    std::vector<TCustomLayer*> FFreeNotifies;  // not owned
    TLayerCollection* FLayerCollection = nullptr;
    TLayerStates FLayerStates = 0;
    int FUpdateCount = 0;
};

// A layer with a location. While Scaled the location is in picture pixels
// and follows the control's zoom and offset.
class TPositionedLayer : public TCustomLayer {
public:
    using TNotifyEvent = TCustomLayer::TNotifyEvent;

    explicit TPositionedLayer(TLayerCollection* ACollection);
    TCustomLayer* CreateSame(TLayerCollection* ACollection) const override;
    void AssignFrom(const TCustomLayer& ASource) override;

    const TFloatRect& Location() const { return FLocation; }
    // Signals changing, stores (each coordinate truncated toward zero),
    // signals changed.
    void SetLocation(const TFloatRect& AValue);
    bool Scaled() const { return FScaled; }
    void SetScaled(bool AValue);
    // The rectangle on the control: mapped through the viewport while
    // Scaled and in a collection, else unchanged.
    virtual TFloatRect GetAdjustedRect(const TFloatRect& ARect) const;
    TFloatRect GetAdjustedLocation() const { return GetAdjustedRect(FLocation); }

    // Raised on every drag step of a rubber band that moves this layer.
    TNotifyEvent OnMoving;

protected:
    bool DoHitTest(int AX, int AY) override;
    virtual void DoSetLocation(const TFloatRect& AValue);
    void DoMoving();

    TFloatRect FLocation{0, 0, 64, 64};
    bool FScaled = false;
};

// How a bitmap layer puts its pixels on the buffer.
enum TDrawMode { dmOpaque, dmBlend };
enum TLayerResampler { rsNearest, rsLinear };

// A positioned layer that draws its own 32-bit bitmap stretched over its
// location.
class TBitmapLayer : public TPositionedLayer {
public:
    explicit TBitmapLayer(TLayerCollection* ACollection);
    TCustomLayer* CreateSame(TLayerCollection* ACollection) const override;
    void AssignFrom(const TCustomLayer& ASource) override;

    // ARGB32 premultiplied. Draw into Bitmap() and call BitmapAreaChanged
    // with what was drawn, so the control repaints it.
    QImage& Bitmap() { return FBitmap; }
    const QImage& Bitmap() const { return FBitmap; }
    // Copies the picture into the layer's own bitmap.
    void SetBitmap(const QImage& AValue);
    void BitmapAreaChanged(const QRect& AArea);

    bool AlphaHit() const { return FAlphaHit; }
    void SetAlphaHit(bool AValue) { FAlphaHit = AValue; }
    bool Cropped() const { return FCropped; }
    void SetCropped(bool AValue);
    TDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode AValue);
    TLayerResampler Resampler() const { return FResampler; }
    void SetResampler(TLayerResampler AValue);

protected:
    bool DoHitTest(int AX, int AY) override;
    void Paint(QPainter& ABuffer) override;

private:
    QImage FBitmap;
    bool FAlphaHit = false;
    bool FCropped = false;
    TDrawMode FDrawMode = dmOpaque;
    TLayerResampler FResampler = rsNearest;
};

// The clip rectangle of a painter: its clip when it clips, else its device.
QRect BufferClipRect(const QPainter& ABuffer);

}  // namespace zel
