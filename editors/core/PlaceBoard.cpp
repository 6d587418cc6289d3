/*
 * Keeps, for each place of a select-and-place item, the object it holds (-1 for none) in one
 * vector and applies the drag rules to that vector. Load stores the data, the instance mode and
 * the rule set, then resets the vector to the model's unanswered holdings. SetHoldings rebuilds
 * the vector from stored values. CanDrag, MarksTarget, Drop and DropOnGround answer drags and
 * perform them against it, checking indexes with Valid before reading. Answer hands the vector
 * back to the model.
 */
#include "editors/core/PlaceBoard.h"

namespace zel {

void TPlaceBoard::Load(const TSelectAndPlaceData& AData, bool ASingleInstance, TRules ARules) {
    FData = AData;
    FSingleInstance = ASingleInstance;
    FRules = ARules;
    // Reset must follow the stores, because the unanswered holdings are built from the new FData
    // and FHoldings' size, which Count returns, comes only from there.
    Reset();
}

void TPlaceBoard::Reset() { FHoldings = TSelectAndPlaceAnswer::Unanswered(FData).Holdings; }

bool TPlaceBoard::IsSource(int APlace) const {
    return Valid(APlace) && FData.Places[size_t(APlace)].PlaceType == sppSourceObject;
}

bool TPlaceBoard::SameGroup(int ADragged, int ATarget) const {
    return Valid(ADragged) && Valid(ATarget) &&
           FData.Places[size_t(ADragged)].GroupIndex == FData.Places[size_t(ATarget)].GroupIndex;
}

int TPlaceBoard::Holding(int APlace) const { return Valid(APlace) ? FHoldings[size_t(APlace)] : -1; }

// Linear scan that returns the first place found holding AObject, or -1 when it stands nowhere.
int TPlaceBoard::StandsOn(int AObject) const {
    for (int i = 0; i < Count(); ++i)
        if (FHoldings[size_t(i)] == AObject)
            return i;
    return -1;
}

bool TPlaceBoard::ShowsHole(int APlace) const {
    // A source place whose holding is not itself shows a hole. For example, object 2 dragged to
    // target 5 leaves FHoldings[2] = -1, so place 2 shows a hole.
    return FSingleInstance && IsSource(APlace) && FHoldings[size_t(APlace)] != APlace;
}

bool TPlaceBoard::SetHoldings(const std::vector<int>& AHoldings) {
    // Starts from the unanswered holdings so that places left untouched below keep them; the
    // return value only reports whether AHoldings had one entry per place.
    Reset();
    const int n = Count();
    const bool fits = static_cast<int>(AHoldings.size()) == n;
    std::vector<int> wanted(size_t(n), -1);
    // Extra entries are ignored and missing ones leave -1 in wanted. A negative value or one past
    // Count fails IsSource and is dropped.
    for (int i = 0; i < n && i < static_cast<int>(AHoldings.size()); ++i) {
        const int j = AHoldings[size_t(i)];
        // Only a source object of the same group can be held.
        if (IsSource(j) && SameGroup(j, i))
            wanted[size_t(i)] = j;
    }
    // Multiple instance: sources keep their unanswered holding and each target takes its wanted
    // copy, so one object may fill several targets.
    if (!FSingleInstance) {
        for (int i = 0; i < n; ++i)
            if (!IsSource(i))
                FHoldings[size_t(i)] = wanted[size_t(i)];
        return fits;
    }
    // Each object stands in one place: the first that names it wins; an
    // object no place names goes home when its home is free.
    std::vector<bool> placed(size_t(n), false);
    // First pass: a place gets its wanted object unless an earlier place already took it. With
    // wanted {3, -1, 3}, place 0 gets 3 and place 2 gets -1.
    for (int i = 0; i < n; ++i) {
        const int j = wanted[size_t(i)];
        if (j >= 0 && !placed[size_t(j)]) {
            FHoldings[size_t(i)] = j;
            placed[size_t(j)] = true;
        } else {
            FHoldings[size_t(i)] = -1;
        }
    }
    // Second pass: an object no place took returns to its own place if that place was left empty.
    for (int j = 0; j < n; ++j)
        if (IsSource(j) && !placed[size_t(j)]) {
            if (FHoldings[size_t(j)] < 0) {
                FHoldings[size_t(j)] = j;
                placed[size_t(j)] = true;
            }
        }
    // A home taken by another object leaves its own object nowhere: it then
    // takes the first free place of its group that can hold it, its home
    // being taken; failing that the stored answer was not a possible one.
    for (int j = 0; j < n; ++j)
        if (IsSource(j) && !placed[size_t(j)]) {
            for (int i = 0; i < n; ++i)
                if (FHoldings[size_t(i)] < 0 && IsSource(i) && SameGroup(j, i)) {
                    FHoldings[size_t(i)] = j;
                    placed[size_t(j)] = true;
                    break;
                }
            // No free source place of its group is left, so every holding goes back to unanswered
            // and the call fails.
            if (!placed[size_t(j)]) {
                Reset();
                return false;
            }
        }
    return fits;
}

bool TPlaceBoard::CanDrag(int APlace) const {
    if (!Valid(APlace))
        return false;
    // Single instance drags objects, so only a source whose object stands somewhere starts a drag;
    // multiple instance drags from any place that currently holds something.
    if (FSingleInstance)
        return IsSource(APlace) && StandsOn(APlace) >= 0;
    return FHoldings[size_t(APlace)] >= 0;
}

bool TPlaceBoard::MarksTarget(int ADragged, int ATarget, bool AOnHole) const {
    if (!Valid(ADragged) || !Valid(ATarget))
        return false;
    if (FSingleInstance)
        return !IsSource(ATarget) || AOnHole;
    // Candidate rule: a target holding a copy of ATarget marks that source, since dropping it
    // there takes the copy back.
    if (FRules == brCandidate && IsSource(ATarget) && FHoldings[size_t(ADragged)] == ATarget && ADragged != ATarget)
        return true;
    return !IsSource(ATarget) && IsSource(ADragged);
}

bool TPlaceBoard::Drop(int ADragged, int ATarget, bool AOnHole) {
    // A drop on itself is refused unless the pointer is over its own hole, which puts a
    // single-instance object back home.
    if (!Valid(ADragged) || !Valid(ATarget) || (ADragged == ATarget && !AOnHole) || !SameGroup(ADragged, ATarget))
        return false;
    if (FSingleInstance) {
        // An occupied place refuses the drop, and a source place takes an object only through its
        // hole.
        if (FHoldings[size_t(ATarget)] >= 0 || (IsSource(ATarget) && !AOnHole))
            return false;
        // The old place is emptied before the new one is set, so the object never stands in two
        // places.
        const int from = StandsOn(ADragged);
        if (from >= 0)
            FHoldings[size_t(from)] = -1;
        FHoldings[size_t(ATarget)] = ADragged;
        return true;
    }
    bool changed = false;
    if (FRules == brAnswerTab) {
        // Answer tab: a filled target that is dragged away is emptied first, before any copy is
        // placed.
        if (!IsSource(ADragged) && FHoldings[size_t(ADragged)] >= 0) {
            FHoldings[size_t(ADragged)] = -1;
            changed = true;
        }
    } else if (IsSource(ATarget) && FHoldings[size_t(ADragged)] == ATarget) {
        FHoldings[size_t(ADragged)] = -1;
        return true;
    }
    // A copy of a source goes onto a target, replacing whatever the target held.
    if (!IsSource(ATarget) && IsSource(ADragged)) {
        FHoldings[size_t(ATarget)] = ADragged;
        changed = true;
    }
    return changed;
}

bool TPlaceBoard::DropOnGround(int ADragged) {
    // Only the Answer tab in multiple instance lets a filled target be emptied by dropping its
    // copy on empty ground.
    if (FSingleInstance || FRules != brAnswerTab || !Valid(ADragged) || IsSource(ADragged) ||
        FHoldings[size_t(ADragged)] < 0)
        return false;
    FHoldings[size_t(ADragged)] = -1;
    return true;
}

}  // namespace zel
