#pragma once

// The holding rules of a select-and-place answer as a candidate performs it,
// without a window: the designer's Answer tab (where the author performs the
// correct answer) and its answer dialog (the preview) move or copy source
// objects between places by these rules and only draw what they say. The
// state bytes and the score are the model's (TSelectAndPlaceAnswer), as the
// player's view writes and scores them.
//
// Single instance: each source object stands in exactly one place; leaving
// its own place leaves a hole there that only it (or another object of its
// group) can fill. Multiple instance: source objects stay home and targets
// take copies.

#include <vector>

#include "model/SelectAndPlaceKind.h"

namespace zel {

class TPlaceBoard {
public:
    // The Answer tab also empties a target whose copy is dragged away (in
    // multiple instance); the candidate's dialog only takes a copy back
    // onto its own source object.
    enum TRules { brAnswerTab, brCandidate };

    void Load(const TSelectAndPlaceData& AData, bool ASingleInstance, TRules ARules);
    // Every object home, every target empty.
    void Reset();
    // Holdings from a stored answer or state. Entries that name no place,
    // or an object where no drag could put it, mean none; a single-instance
    // object that then stands nowhere goes home. False when the count did
    // not fit (the holdings are still usable).
    bool SetHoldings(const std::vector<int>& AHoldings);

    int Count() const { return static_cast<int>(FHoldings.size()); }
    bool SingleInstance() const { return FSingleInstance; }
    // The object the place holds now, -1 for none.
    int Holding(int APlace) const;
    // Single instance: where the object stands (its home or a target).
    int StandsOn(int AObject) const;
    // A source object's own place shows a hole while its object is away.
    bool ShowsHole(int APlace) const;
    const std::vector<int>& Holdings() const { return FHoldings; }

    // Whether a press on APlace's own picture starts a drag.
    bool CanDrag(int APlace) const;
    // Whether the target marker goes over ATarget while APlace is dragged
    // there (AOnHole: the pointer is over ATarget's hole).
    bool MarksTarget(int ADragged, int ATarget, bool AOnHole) const;
    // Whether dropping there is allowed (same group).
    bool SameGroup(int ADragged, int ATarget) const;
    // A drop of ADragged onto ATarget; AOnHole as above. True when the
    // holdings changed.
    bool Drop(int ADragged, int ATarget, bool AOnHole);
    // A drop on empty ground. True when the holdings changed.
    bool DropOnGround(int ADragged);

    TSelectAndPlaceAnswer Answer(bool AActivity) const { return {FHoldings, AActivity}; }

private:
    bool IsSource(int APlace) const;
    bool Valid(int APlace) const { return APlace >= 0 && APlace < Count(); }

    TSelectAndPlaceData FData;
    bool FSingleInstance = true;
    TRules FRules = brCandidate;
    std::vector<int> FHoldings;
};

}  // namespace zel
