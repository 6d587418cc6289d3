#pragma once

// The places of a select-and-place question on a picture view, moved or
// copied by the mouse as the holding rules (TPlaceBoard) allow: what the
// Answer tab of the editor and the designer's answer dialog both show.
// Each place is a bitmap layer with the picture under it (Tag: its index);
// a source object away from home leaves a window-coloured hole (a layer of
// the same Tag); copies are drawn stretched over the whole target. A red
// frame marks where a drop would land, a blue one the object dragged.

#include "editors/core/PlaceBoard.h"

#include <QImage>
#include <QObject>
#include <QRect>

#include <functional>
#include <vector>

namespace zel {

class TBitmapLayer;
class TCustomLayer;
class TNewScrollView32;
class TPositionedLayer;

class TPlaceBoardView : public QObject {
    Q_OBJECT
public:
    TPlaceBoardView(TNewScrollView32* AView, TPlaceBoard::TRules ARules);

    // Builds the layers over the view's picture (which the caller set).
    void Load(const TSelectAndPlaceData& AData, bool ASingleInstance);
    // Forgets the places (the caller clears the view's layers). AKeepCuts:
    // the pieces cut from the picture are kept for a Load over the same
    // picture.
    void Clear(bool AKeepCuts = false);
    // Puts every layer where the board says.
    void Sync();

    TPlaceBoard& Board() { return FBoard; }
    const TPlaceBoard& Board() const { return FBoard; }
    const TSelectAndPlaceData& Data() const { return FData; }
    // While set the mouse changes nothing.
    bool ReadOnly = false;
    // After every change the mouse made.
    std::function<void()> OnChanged;

    bool IsDragging() const { return FDragged >= 0; }
    TBitmapLayer* PlaceLayer(int AIndex) const { return FPlaceLayers.at(size_t(AIndex)); }
    TBitmapLayer* HoleLayer(int AIndex) const { return FHoleLayers.at(size_t(AIndex)); }
    TPositionedLayer* TargetMarkerLayer() const { return FTargetMarkerLayer; }
    TPositionedLayer* SourceMarkerLayer() const { return FSourceMarkerLayer; }
    // The picture under a place's rectangle.
    QImage CutOut(int AIndex) const;

private:
    void MouseDown(Qt::MouseButton AButton, TCustomLayer* ALayer);
    void MouseMove(int AX, int AY);
    void MouseUp(Qt::MouseButton AButton, int AX, int AY);
    void HideMarkers();
    QImage CutOutOfPicture(const QRect& ARect) const;
    // Cuts every place out of the view's picture, reusing kept pieces.
    void CutPlaces();
    void ForgetCuts();

    TNewScrollView32* FView;
    TPlaceBoard FBoard;
    TPlaceBoard::TRules FRules;
    TSelectAndPlaceData FData;
    std::vector<TBitmapLayer*> FPlaceLayers;
    std::vector<TBitmapLayer*> FHoleLayers;
    TPositionedLayer* FTargetMarkerLayer = nullptr;
    TPositionedLayer* FSourceMarkerLayer = nullptr;
    int FDragged = -1;
    // The pieces under the places, their rectangles and the picture they
    // were cut from (its cache key).
    std::vector<QImage> FCuts;
    std::vector<QRect> FCutRects;
    qint64 FCutsPicture = 0;
};

}  // namespace zel
