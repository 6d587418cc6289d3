/*
 * Implements a rubber-band layer: a rectangle over a picture with a stippled frame and square
 * handles that the user drags to move or resize it. A mouse press picks a drag state with
 * GetDragState and remembers the starting location. Each move rebuilds the rectangle from that
 * start and the mouse, then applies size limits, rounding, ClipLocation, the constrain and
 * proportional options and the OnResizing hook. It then sets the location and calls OnUserChange.
 * A child layer, when set, follows every location change, and each visual setter asks for a
 * repaint only when its value changes.
 */
#include "services/RubberbandLayer.h"

#include "services/FrameDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zel {

namespace {

// The whole part of ACounter picks a pattern entry, wrapping in both directions, and the fraction
// blends it toward the next entry. With four entries, 5.25 gives entry 1 mixed 25% toward entry 2.
// With -1.5, the whole part -2 gives index 2, mixed half and half with entry 3.
QColor MixedStippleColor(const std::vector<QRgb>& APattern, double ACounter) {
    const int n = int(APattern.size());
    const double whole = std::floor(ACounter);
    const double frac = ACounter - whole;
    const int i = int(std::fmod(whole, n) + n) % n;
    const QRgb a = APattern[size_t(i)];
    if (frac == 0)
        return QColor::fromRgba(a);
    const QRgb b = APattern[size_t((i + 1) % n)];
    auto mix = [frac](int AFirst, int ASecond) { return int(std::lround(AFirst + (ASecond - AFirst) * frac)); };
    return QColor(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)),
                  mix(qAlpha(a), qAlpha(b)));
}

// These say which edges each drag state moves; a corner state moves two edges.
bool SizesLeft(TDragState AState) { return AState == dsSizeL || AState == dsSizeTL || AState == dsSizeBL; }
bool SizesRight(TDragState AState) { return AState == dsSizeR || AState == dsSizeTR || AState == dsSizeBR; }
bool SizesTop(TDragState AState) { return AState == dsSizeT || AState == dsSizeTL || AState == dsSizeTR; }
bool SizesBottom(TDragState AState) { return AState == dsSizeB || AState == dsSizeBL || AState == dsSizeBR; }

// Each diagonal cursor serves two opposite corners, and dsMove and dsNone fall back to the arrow.
Qt::CursorShape CursorOfState(TDragState AState) {
    switch (AState) {
    case dsSizeL:
    case dsSizeR:
        return Qt::SizeHorCursor;
    case dsSizeT:
    case dsSizeB:
        return Qt::SizeVerCursor;
    case dsSizeTL:
    case dsSizeBR:
        return Qt::SizeFDiagCursor;
    case dsSizeTR:
    case dsSizeBL:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// The picture size of the control that owns the layer's collection; empty
// when there is no control or no picture.
QSize PictureSize(const TPositionedLayer* ALayer) {
    const TLayerCollection* collection = ALayer ? ALayer->LayerCollection() : nullptr;
    const TLayerHost* host = collection ? collection->Owner() : nullptr;
    return host ? host->HostBitmapSize() : QSize();
}

// Shifts a rectangle back inside the picture, keeping its whole size.
TFloatRect ShiftInside(TFloatRect ARect, const QSize& APicture) {
    const float pw = float(APicture.width());
    const float ph = float(APicture.height());
    // Width and height are cut to whole pixels. In a 100 by 80 picture, a rectangle from -5 to
    // 20.7 across becomes 0 to 25. A rectangle wider than the picture is left partly outside.
    const float w = std::trunc(ARect.Width());
    const float h = std::trunc(ARect.Height());
    if (ARect.Left < 0) {
        ARect.Left = 0;
        ARect.Right = w;
    }
    if (ARect.Right > pw) {
        ARect.Right = pw;
        ARect.Left = pw - w;
    }
    if (ARect.Top < 0) {
        ARect.Top = 0;
        ARect.Bottom = h;
    }
    if (ARect.Bottom > ph) {
        ARect.Bottom = ph;
        ARect.Top = ph - h;
    }
    return ARect;
}

// Moves each edge that lies outside the picture onto its border.
TFloatRect ClampInside(TFloatRect ARect, const QSize& APicture) {
    const float pw = float(APicture.width());
    const float ph = float(APicture.height());
    // In a 100-wide picture, Left -3 and Right 120 become 0 and 100, so unlike ShiftInside the
    // width can change.
    ARect.Left = std::clamp(ARect.Left, 0.0f, pw);
    ARect.Right = std::clamp(ARect.Right, 0.0f, pw);
    ARect.Top = std::clamp(ARect.Top, 0.0f, ph);
    ARect.Bottom = std::clamp(ARect.Bottom, 0.0f, ph);
    return ARect;
}

}  // namespace

// Walks the frame clockwise from the top-left pixel and paints each pixel with the stipple colour
// for a counter that grows by AStep per pixel. Raising ACounter by one shifts the pattern by one
// entry. In a rectangle at least two pixels each way every border pixel is visited once; a 4 by 3
// rectangle gives 3 + 2 + 3 + 2 = 10 pixels.
void DrawStippledFrame(QPainter& ABuffer, const QRect& ARect, const std::vector<QRgb>& APattern, float AStep,
                       float ACounter) {
    if (APattern.empty() || ARect.width() <= 0 || ARect.height() <= 0)
        return;
    const int l = ARect.left(), t = ARect.top(), r = ARect.left() + ARect.width() - 1,
              b = ARect.top() + ARect.height() - 1;
    std::vector<QPoint> walk;
    for (int x = l; x < r; ++x)
        walk.emplace_back(x, t);
    for (int y = t; y < b; ++y)
        walk.emplace_back(r, y);
    for (int x = r; x > l; --x)
        walk.emplace_back(x, b);
    for (int y = b; y > t; --y)
        walk.emplace_back(l, y);
    if (walk.empty())  // a one-pixel rectangle
        walk.emplace_back(l, t);
    double counter = ACounter;
    for (const QPoint& p : walk) {
        ABuffer.fillRect(QRect(p, QSize(1, 1)), MixedStippleColor(APattern, counter));
        counter += AStep;
    }
}

TRubberbandLayer::TRubberbandLayer(TLayerCollection* ACollection) : TPositionedLayer(ACollection) {
    // The band is visible and takes mouse events from the start.
    FLayerOptions = loVisible | loMouseEvents;
}

// The old child is unregistered first. The new one lends its location and scaling to the band and
// is registered, so that Notification can clear FChildLayer.
void TRubberbandLayer::SetChildLayer(TPositionedLayer* AValue) {
    if (FChildLayer)
        RemoveNotification(FChildLayer);
    FChildLayer = AValue;
    if (AValue) {
        SetLocation(AValue->Location());
        SetScaled(AValue->Scaled());
        AddNotification(AValue);
    }
}

// Without a collection there is nothing to repaint.
void TRubberbandLayer::AskGDIUpdate() {
    if (LayerCollection())
        LayerCollection()->GDIUpdate();
}

void TRubberbandLayer::SetHandles(TRBHandles AValue) {
    if (AValue == FHandles)
        return;
    FHandles = AValue;
    AskGDIUpdate();
}

void TRubberbandLayer::SetHandleSize(int AValue) {
    // Sizes of zero or less become 1, so the handles and the hit margin never vanish.
    if (AValue <= 0)
        AValue = 1;
    if (AValue == FHandleSize)
        return;
    FHandleSize = AValue;
    AskGDIUpdate();
}

void TRubberbandLayer::SetHandleFill(QRgb AValue) {
    if (AValue == FHandleFill)
        return;
    FHandleFill = AValue;
    AskGDIUpdate();
}

void TRubberbandLayer::SetHandleFrame(QRgb AValue) {
    if (AValue == FHandleFrame)
        return;
    FHandleFrame = AValue;
    AskGDIUpdate();
}

void TRubberbandLayer::SetFrameStipple(const std::vector<QRgb>& AValue) {
    if (AValue == FFrameStipple)
        return;
    FFrameStipple = AValue;
    AskGDIUpdate();
}

void TRubberbandLayer::SetFrameStippleStep(float AValue) {
    if (AValue == FFrameStippleStep)
        return;
    FFrameStippleStep = AValue;
    AskGDIUpdate();
}

void TRubberbandLayer::SetFrameStippleCounter(float AValue) {
    if (AValue == FFrameStippleCounter)
        return;
    FFrameStippleCounter = AValue;
    AskGDIUpdate();
}

void TRubberbandLayer::SetLayerOptions(std::uint32_t AValue) {
    // A rubber band always repaints as it moves.
    TPositionedLayer::SetLayerOptions(AValue & ~loNoUpdate);
}

// The hit margin s is one more than the handle size, and right and bottom are the last pixel
// inside. Corners are tested before sides, bottom-right first, so on a small band a corner wins.
// Take left 10, width 100 (right 109), top 20, height 60 (bottom 79, centre 49) and handle size 3.
// The point (107, 50) lies within 4 of the right edge and the centre row, so it gives dsSizeR when
// sides are on.
TDragState TRubberbandLayer::GetDragState(int AX, int AY) const {
    const int s = FHandleSize + 1;
    const QRect rounded = RoundRect(GetAdjustedRect(FLocation));
    const int left = rounded.left();
    const int top = rounded.top();
    const int right = rounded.left() + rounded.width() - 1;
    const int bottom = rounded.top() + rounded.height() - 1;

    const bool nearLeft = std::abs(left - AX) <= s;
    const bool nearRight = std::abs(right - AX) <= s;
    const bool nearCentreX = std::abs((left + right) / 2 - AX) <= s;
    const bool nearTop = std::abs(top - AY) <= s;
    const bool nearBottom = std::abs(bottom - AY) <= s;
    const bool nearCentreY = std::abs((top + bottom) / 2 - AY) <= s;

    const bool corners = FHandles & rhCorners;
    const bool sides = FHandles & rhSides;
    if (corners && nearRight && nearBottom && !(FHandles & rhNotBRCorner))
        return dsSizeBR;
    if (corners && nearLeft && nearBottom && !(FHandles & rhNotBLCorner))
        return dsSizeBL;
    if (corners && nearRight && nearTop && !(FHandles & rhNotTRCorner))
        return dsSizeTR;
    if (corners && nearLeft && nearTop && !(FHandles & rhNotTLCorner))
        return dsSizeTL;
    if (sides && nearRight && nearCentreY && !(FHandles & rhNotRightSide))
        return dsSizeR;
    if (sides && nearBottom && nearCentreX && !(FHandles & rhNotBottomSide))
        return dsSizeB;
    if (sides && nearLeft && nearCentreY && !(FHandles & rhNotLeftSide))
        return dsSizeL;
    if (sides && nearTop && nearCentreX && !(FHandles & rhNotTopSide))
        return dsSizeT;
    // The move area leaves out the last column and the last row.
    if ((FHandles & rhCenter) && left <= AX && AX < right && top <= AY && AY < bottom)
        return dsMove;
    return dsNone;
}

// The layer counts as hit only where GetDragState finds a handle or the move area.
bool TRubberbandLayer::DoHitTest(int AX, int AY) { return GetDragState(AX, AY) != dsNone; }

// Forgets the child once it reports, so DoSetLocation no longer touches it.
void TRubberbandLayer::Notification(TCustomLayer* ALayer) {
    if (ALayer == FChildLayer)
        FChildLayer = nullptr;
}

void TRubberbandLayer::DoSetLocation(const TFloatRect& AValue) {
    TPositionedLayer::DoSetLocation(AValue);
    // Keeps the child on the band's location.
    if (FChildLayer)
        FChildLayer->SetLocation(AValue);
}

void TRubberbandLayer::DoResizing(const TFloatRect& AOldLocation, TFloatRect& ANewLocation, TDragState ADragState,
                                  Qt::KeyboardModifiers AShift) {
    if (OnResizing)
        OnResizing(this, AOldLocation, ANewLocation, ADragState, AShift);
}

void TRubberbandLayer::DoConstrain(const TFloatRect& AOldLocation, TFloatRect& ANewLocation, TDragState ADragState,
                                   Qt::KeyboardModifiers AShift) {
    if (OnConstrain)
        OnConstrain(this, AOldLocation, ANewLocation, ADragState, AShift);
}

void TRubberbandLayer::MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY) {
    // A second press during a drag is ignored.
    if (FIsDragging)
        return;
    FDragState = GetDragState(AX, AY);
    FIsDragging = FDragState != dsNone;
    if (FIsDragging) {
        // Every later move is computed from this anchor, not from the current location.
        FOldLocation = FLocation;
        if (FDragState == dsMove) {
            const TFloatRect a = GetAdjustedRect(FLocation);
            // Moving keeps the grip point under the cursor through this offset from the band's
            // top-left, in adjusted coordinates. Resizing puts the edge at the mouse itself.
            FMouseShift = {AX - a.Left, AY - a.Top};
            SetCursor(Qt::SizeAllCursor);
        } else {
            FMouseShift = {0, 0};
        }
    }
    TCustomLayer::MouseDown(AButton, AShift, AX, AY);
}

void TRubberbandLayer::MouseMove(Qt::KeyboardModifiers AShift, int AX, int AY) {
    // Hovering only updates the drag state and shows the matching cursor; dsMove shows the layer's
    // own Cursor().
    if (!FIsDragging) {
        FDragState = GetDragState(AX, AY);
        ShowScreenCursor(FDragState == dsMove ? Cursor() : CursorOfState(FDragState));
        return;
    }

    float mx = AX - FMouseShift.X;
    float my = AY - FMouseShift.Y;
    // A scaled band converts the mouse from adjusted to layer coordinates by the ratio of the two
    // rectangles. A location of 0 to 100 shown at 0 to 200 maps mx 50 to 25. A band with no
    // adjusted width or height is skipped, avoiding a division by zero.
    if (FScaled) {
        const TFloatRect a = GetAdjustedRect(FLocation);
        if (a.Right == a.Left || a.Bottom == a.Top)
            return;
        mx = FLocation.Left + (mx - a.Left) / (a.Right - a.Left) * (FLocation.Right - FLocation.Left);
        my = FLocation.Top + (my - a.Top) / (a.Bottom - a.Top) * (FLocation.Bottom - FLocation.Top);
    }

    float l = FOldLocation.Left, t = FOldLocation.Top, r = FOldLocation.Right, b = FOldLocation.Bottom;
    const float w = r - l;
    const float h = b - t;
    if (FDragState == dsMove) {
        l = mx;
        t = my;
        r = l + w;
        b = t + h;
    } else {
        // Each moved edge goes to the mouse and is then held to the size limits by moving that
        // same edge, while the opposite edge stays at the anchor. Dragging the left edge to 95
        // with right 100 and MinWidth 10 gives left 90. A maximum below the minimum means no
        // maximum.
        if (SizesLeft(FDragState)) {
            l = mx;
            if (r - l < MinWidth)
                l = r - MinWidth;
            if (MaxWidth >= MinWidth && r - l > MaxWidth)
                l = r - MaxWidth;
        }
        if (SizesRight(FDragState)) {
            r = mx;
            if (r - l < MinWidth)
                r = l + MinWidth;
            if (MaxWidth >= MinWidth && r - l > MaxWidth)
                r = l + MaxWidth;
        }
        if (SizesTop(FDragState)) {
            t = my;
            if (b - t < MinHeight)
                t = b - MinHeight;
            if (MaxHeight >= MinHeight && b - t > MaxHeight)
                t = b - MaxHeight;
        }
        if (SizesBottom(FDragState)) {
            b = my;
            if (b - t < MinHeight)
                b = t + MinHeight;
            if (MaxHeight >= MinHeight && b - t > MaxHeight)
                b = t + MaxHeight;
        }
    }

    // Left and top round down and right and bottom toward zero, so 10.6 to 20.9 becomes 10 to 20.
    TFloatRect next{std::floor(l), std::floor(t), std::trunc(r), std::trunc(b)};
    // Clipping runs before the constrain hook and the proportional rule, so both see the clipped
    // rectangle.
    next = ClipLocation(this, next);
    if (FOptions & roConstrained)
        DoConstrain(FOldLocation, next, FDragState, AShift);
    // The other dimension follows the anchor's aspect ratio, measured from its fixed side. An
    // anchor 100 by 50 dragged by dsSizeBR to a height of 60 gets Right = old Left + 120.
    if (FOptions & roProportional) {
        const TFloatRect& old = FOldLocation;
        const float oldW = old.Width();
        const float oldH = old.Height();
        // A side of no length at the press gives no ratio to keep.
        switch (FDragState) {
        case dsSizeB:
        case dsSizeBR:
            if (oldH != 0)
                next.Right = old.Left + oldW * next.Height() / oldH;
            break;
        case dsSizeT:
        case dsSizeTL:
            if (oldH != 0)
                next.Left = old.Right - oldW * next.Height() / oldH;
            break;
        case dsSizeR:
        case dsSizeBL:
            if (oldW != 0)
                next.Bottom = old.Top + oldH * next.Width() / oldW;
            break;
        case dsSizeL:
        case dsSizeTR:
            if (oldW != 0)
                next.Top = old.Bottom - oldH * next.Width() / oldW;
            break;
        default:
            break;
        }
    }
    DoResizing(FOldLocation, next, FDragState, AShift);
    DoMoving();

    // A move that lands on the current location sets nothing and fires nothing.
    if (next != FLocation) {
        SetLocation(next);
        if (OnUserChange)
            OnUserChange(this);
    }
}

void TRubberbandLayer::MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX, int AY) {
    // Ends any drag and restores the arrow after the all-directions cursor set on a move press.
    FIsDragging = false;
    SetCursor(Qt::ArrowCursor);
    TCustomLayer::MouseUp(AButton, AShift, AX, AY);
}

// Right and bottom here are one past the last pixel, and the handles are centred on these edges.
void TRubberbandLayer::Paint(QPainter& ABuffer) {
    const QRect r = RoundRect(GetAdjustedRect(FLocation));
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();

    if (FHandles & rhFrame) {
        // At 1:1 the frame would hide the object's own edge pixels.
        const TLayerHost* host = Host();
        if (host && host->HostScaleX() > 1.0f)
            DrawStippledFrame(ABuffer, r, FFrameStipple, FFrameStippleStep, FFrameStippleCounter);
    }

    const QRect clip = BufferClipRect(ABuffer);
    // Each handle is a square, twice the handle size across, centred on its point and painted
    // inside the buffer's clip with source-over blending. save and restore keep that clip and mode
    // out of later painting.
    auto handle = [&](int AX, int AY) {
        const QRect square(AX - FHandleSize, AY - FHandleSize, 2 * FHandleSize, 2 * FHandleSize);
        ABuffer.save();
        ABuffer.setClipRect(clip, Qt::IntersectClip);
        ABuffer.setCompositionMode(QPainter::CompositionMode_SourceOver);
        ABuffer.fillRect(square, QColor::fromRgba(FHandleFill));
        DrawFrameRect(ABuffer, square, QColor::fromRgba(FHandleFrame));
        ABuffer.restore();
    };
    if (FHandles & rhCorners) {
        if (!(FHandles & rhNotTLCorner))
            handle(left, top);
        if (!(FHandles & rhNotTRCorner))
            handle(right, top);
        if (!(FHandles & rhNotBLCorner))
            handle(left, bottom);
        if (!(FHandles & rhNotBRCorner))
            handle(right, bottom);
    }
    if (FHandles & rhSides) {
        const int cx = (left + right) / 2;
        const int cy = (top + bottom) / 2;
        if (!(FHandles & rhNotTopSide))
            handle(cx, top);
        if (!(FHandles & rhNotLeftSide))
            handle(left, cy);
        if (!(FHandles & rhNotRightSide))
            handle(right, cy);
        if (!(FHandles & rhNotBottomSide))
            handle(cx, bottom);
    }
}

// Only a rubber band over a non-empty picture is changed; anything else passes through. A move
// shifts the whole rectangle inside, keeping its size, while sizing clamps the edges. In a 100 by
// 80 picture, sizing to Left -4 and Right 120 gives 0 and 100.
TFloatRect TRubberbandLayer::ClipLocation(const TPositionedLayer* ALayer, const TFloatRect& ANew) {
    const auto* band = dynamic_cast<const TRubberbandLayer*>(ALayer);
    const QSize picture = PictureSize(ALayer);
    if (!band || picture.isEmpty())
        return ANew;
    if (band->FDragState == dsMove)
        return ShiftInside(ANew, picture);
    // Sizing: only an edge past its own border moves.
    TFloatRect result = ANew;
    result.Left = std::max(result.Left, 0.0f);
    result.Right = std::min(result.Right, float(picture.width()));
    result.Top = std::max(result.Top, 0.0f);
    result.Bottom = std::min(result.Bottom, float(picture.height()));
    return result;
}

// Unlike ClipLocation, this takes any positioned layer and ignores the drag state: the rectangle
// is shifted in, then clamped. In a 100-wide picture, a rectangle 150 wide starting at 10 is
// shifted to -50 to 100 and then clamped to 0 to 100.
TFloatRect TRubberbandLayer::GuardLocation(const TPositionedLayer* ALayer, const TFloatRect& ANew) {
    const QSize picture = PictureSize(ALayer);
    if (!ALayer || picture.isEmpty())
        return ANew;
    // A rectangle larger than the picture is cut to it after the shift.
    return ClampInside(ShiftInside(ANew, picture), picture);
}

}  // namespace zel
