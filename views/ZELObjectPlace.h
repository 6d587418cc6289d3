#pragma once

// One source object, target place or hot area of a picture question. The
// record links to its layer (owned by the layer collection) and to other
// places of the same view (owned by the view's place list); it owns
// nothing.

#include "services/base/ImageLayers.h"

#include <QtGlobal>

namespace zel {

enum TPlaceType : quint8 { ptSourceObject = 1, ptTargetPlace = 2, ptHotArea = 3 };

class TObjectPlace {
public:
    TObjectPlace() = default;

    // Position in the view's place list; also the Tag of its layer.
    int Index = 0;
    // The source object this place holds now (a source object at home holds
    // itself); nil: empty.
    TObjectPlace* HaveObject = nullptr;
    // The place's rectangle in picture pixels.
    TFloatRect SourceRect;
    // The layer that shows the place.
    TPositionedLayer* ImageLayer = nullptr;
    quint8 PlaceType = 0;
    // Single instance: the empty slot shown where a source object has left
    // its home.
    TPositionedLayer* SourceEmptyLayer = nullptr;
    // Single instance: where the source object sits (its home or a target).
    TObjectPlace* ParentObject = nullptr;
    // Objects go only to places of their own group.
    int GroupIndex = 0;
    // The source object that belongs here by the correct answer; nil: none.
    TObjectPlace* RightHaveObject = nullptr;
    // Hot areas: chosen by the candidate, and correct.
    bool Checked = false;
    bool RightChecked = false;
};

}  // namespace zel
