#pragma once

// The selection rectangle with eight handles that the designer's picture
// editors lay over a picture to move and size an object. Its child layer (not
// owned) follows every change of its location. While dragging, the rectangle
// it computes is snapped to whole pixels and kept inside the picture with
// ClipLocation; the stippled frame shows only while the picture is enlarged.

#include "services/base/ImageLayers.h"

#include <QRgb>

#include <functional>
#include <vector>

namespace zel {

enum TDragState { dsNone, dsMove, dsSizeL, dsSizeT, dsSizeR, dsSizeB, dsSizeTL, dsSizeTR, dsSizeBL, dsSizeBR };

// Which handles the rubber band has and which of them are left out.
enum TRBHandle : unsigned {
    rhCenter = 1u << 0,
    rhSides = 1u << 1,
    rhCorners = 1u << 2,
    rhFrame = 1u << 3,
    rhNotLeftSide = 1u << 4,
    rhNotRightSide = 1u << 5,
    rhNotTopSide = 1u << 6,
    rhNotBottomSide = 1u << 7,
    rhNotTLCorner = 1u << 8,
    rhNotTRCorner = 1u << 9,
    rhNotBLCorner = 1u << 10,
    rhNotBRCorner = 1u << 11,
};
using TRBHandles = unsigned;

enum TRBOption : unsigned { roProportional = 1u << 0, roConstrained = 1u << 1 };
using TRBOptions = unsigned;

class TRubberbandLayer;

using TRBResizingEvent =
    std::function<void(TRubberbandLayer* ASender, const TFloatRect& AOldLocation, TFloatRect& ANewLocation,
                       TDragState ADragState, Qt::KeyboardModifiers AShift)>;

class TRubberbandLayer : public TPositionedLayer {
public:
    explicit TRubberbandLayer(TLayerCollection* ACollection);

    TPositionedLayer* ChildLayer() const { return FChildLayer; }
    // The rubber band takes the new child's location and Scaled. A child
    // that is freed is let go of by itself.
    void SetChildLayer(TPositionedLayer* AValue);

    TRBHandles Handles() const { return FHandles; }
    void SetHandles(TRBHandles AValue);
    int HandleSize() const { return FHandleSize; }
    // Values of 0 or less store 1.
    void SetHandleSize(int AValue);
    QRgb HandleFill() const { return FHandleFill; }
    void SetHandleFill(QRgb AValue);
    QRgb HandleFrame() const { return FHandleFrame; }
    void SetHandleFrame(QRgb AValue);
    const std::vector<QRgb>& FrameStipple() const { return FFrameStipple; }
    void SetFrameStipple(const std::vector<QRgb>& AValue);
    float FrameStippleStep() const { return FFrameStippleStep; }
    void SetFrameStippleStep(float AValue);
    float FrameStippleCounter() const { return FFrameStippleCounter; }
    void SetFrameStippleCounter(float AValue);

    TRBOptions Options() const { return FOptions; }
    void SetOptions(TRBOptions AValue) { FOptions = AValue; }
    // A maximum below its minimum means no maximum.
    float MinWidth = 10;
    float MaxHeight = 0;
    float MinHeight = 10;
    float MaxWidth = 0;

    bool IsDragging() const { return FIsDragging; }
    TDragState DragState() const { return FDragState; }
    const TFloatRect& OldLocation() const { return FOldLocation; }
    const TFloatPoint& MouseShift() const { return FMouseShift; }

    // The part of the rectangle under a point of the control.
    virtual TDragState GetDragState(int AX, int AY) const;

    // Keeps a new location inside the picture of the layer's image control:
    // a rubber band being moved is shifted back with its size kept, one
    // being sized has each edge clamped; any other layer, and any layer on a
    // control without a picture, gets ANew back unchanged.
    static TFloatRect ClipLocation(const TPositionedLayer* ALayer, const TFloatRect& ANew);
    // Shifts a rectangle back inside the picture, then cuts what is still
    // outside (a rectangle larger than the picture). Without a picture ANew
    // comes back unchanged.
    static TFloatRect GuardLocation(const TPositionedLayer* ALayer, const TFloatRect& ANew);

    void SetLayerOptions(std::uint32_t AValue) override;
    void MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY) override;
    void MouseMove(Qt::KeyboardModifiers AShift, int AX, int AY) override;
    void MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY) override;

    std::function<void(TRubberbandLayer* ASender)> OnUserChange;
    TRBResizingEvent OnResizing;
    TRBResizingEvent OnConstrain;

protected:
    bool DoHitTest(int AX, int AY) override;
    void Notification(TCustomLayer* ALayer) override;
    void Paint(QPainter& ABuffer) override;
    void DoSetLocation(const TFloatRect& AValue) override;
    virtual void DoResizing(const TFloatRect& AOldLocation, TFloatRect& ANewLocation, TDragState ADragState,
                            Qt::KeyboardModifiers AShift);
    virtual void DoConstrain(const TFloatRect& AOldLocation, TFloatRect& ANewLocation, TDragState ADragState,
                             Qt::KeyboardModifiers AShift);

private:
    void AskGDIUpdate();

    TPositionedLayer* FChildLayer = nullptr;
    std::vector<QRgb> FFrameStipple{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u};
    float FFrameStippleStep = 1.0f;
    float FFrameStippleCounter = 0;
    QRgb FHandleFrame = 0xFF000000u;
    QRgb FHandleFill = 0xFFFFFFFFu;
    TRBHandles FHandles = rhCenter | rhSides | rhCorners | rhFrame;
    int FHandleSize = 3;
    TRBOptions FOptions = 0;
    bool FIsDragging = false;
    TDragState FDragState = dsNone;
    TFloatRect FOldLocation;
    TFloatPoint FMouseShift;
};

// Draws the outline of ARect (right and bottom exclusive) pixel by pixel,
// clockwise from the top-left corner, taking colours from APattern: the
// pattern advances by AStep per pixel starting at ACounter, and a fractional
// position mixes the two neighbouring colours.
void DrawStippledFrame(QPainter& ABuffer, const QRect& ARect, const std::vector<QRgb>& APattern, float AStep,
                       float ACounter);

}  // namespace zel
