/*
 * Keeps the editable places, hot areas and point-and-shoot box of the picture questions and
 * converts them to and from the model's typed stream forms. In TPlaceList the correct answer lives
 * in each place's HaveObject, an index into the same vector, so a source object's index is also
 * the index of its home place. Add, Delete, SetGroupIndex and ReleasePlaceFromAnswer keep those
 * indices valid and route moves through SendHome. Places must be read before their correct answer,
 * since the answer is decoded against the current count, and rectangles are truncated only when
 * written.
 */
#include "editors/core/PicturePlaceLists.h"

#include "model/HotAreaKind.h"
#include "model/PointAndShootKind.h"

namespace zel {

// ---- places ----

int TPlaceList::Add(quint8 APlaceType, const TPictureRect& ARect, int AGroupIndex) {
    TEditedPlace place;
    place.PlaceType = APlaceType;
    place.GroupIndex = AGroupIndex;
    place.Rect = ARect;
    // Count() is taken before the push, so it is the new place's own index and a new source object
    // starts at home.
    place.HaveObject = APlaceType == sppSourceObject ? Count() : -1;
    FPlaces.push_back(place);
    return Count() - 1;
}

// Example with places 0 and 1 both sources, 0 holding 1 and 1 holding 0: SendHome(0) clears place
// 1, puts 0 at home and finds 1 displaced; the next step puts 1 at home, finds -1 and stops. A
// negative AObject does nothing.
void TPlaceList::SendHome(int AObject) {
    // Each step settles one object at home, so Count() steps end it.
    for (int guard = 0; AObject >= 0 && guard <= Count(); ++guard) {
        // Clearing every other holder first keeps each object on at most one place.
        for (int i = 0; i < Count(); ++i)
            if (i != AObject && FPlaces[size_t(i)].HaveObject == AObject)
                FPlaces[size_t(i)].HaveObject = -1;
        TEditedPlace& home = FPlaces[size_t(AObject)];
        const int displaced = home.HaveObject;
        home.HaveObject = AObject;
        if (displaced == AObject)
            return;
        AObject = displaced;
    }
}

void TPlaceList::ReleasePlaceFromAnswer(int AIndex) {
    if (AIndex < 0 || AIndex >= Count())
        return;
    TEditedPlace& place = FPlaces[size_t(AIndex)];
    // Multiple instance keeps no chains: only this place is reset to its default.
    if (!SingleInstance) {
        place.HaveObject = place.PlaceType == sppSourceObject ? AIndex : -1;
        return;
    }
    if (place.PlaceType == sppTargetPlace) {
        const int object = place.HaveObject;
        place.HaveObject = -1;
        SendHome(object);
    } else if (place.HaveObject != AIndex) {
        SendHome(AIndex);
    }
}

void TPlaceList::Delete(int AIndex) {
    if (AIndex < 0 || AIndex >= Count())
        return;
    // Released first, while the indices still match the answer, so any chain it starts settles
    // before the renumbering.
    ReleasePlaceFromAnswer(AIndex);
    for (TEditedPlace& place : FPlaces)
        if (place.HaveObject == AIndex)
            place.HaveObject = -1;
    FPlaces.erase(FPlaces.begin() + AIndex);
    // Example: after deleting place 2, a place that held object 5 holds 4.
    for (TEditedPlace& place : FPlaces)
        if (place.HaveObject > AIndex)
            --place.HaveObject;
}

bool TPlaceList::HoldsForeignGroup(int AIndex) const {
    const TEditedPlace& place = FPlaces[size_t(AIndex)];
    // An object's index is its home place's index, so the object's group is read from that place.
    return place.HaveObject >= 0 && FPlaces[size_t(place.HaveObject)].GroupIndex != place.GroupIndex;
}

void TPlaceList::SetGroupIndex(int AIndex, int AGroup) {
    if (AIndex < 0 || AIndex >= Count())
        return;
    FPlaces[size_t(AIndex)].GroupIndex = AGroup;
    // A release can move an object onto a place of another group only by
    // sending it home, where it is of its own group: one pass settles it,
    // the second only confirms.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < Count(); ++i)
            if (HoldsForeignGroup(i))
                ReleasePlaceFromAnswer(i);
}

void TPlaceList::ResetCorrectAnswer() {
    for (int i = 0; i < Count(); ++i)
        FPlaces[size_t(i)].HaveObject = FPlaces[size_t(i)].PlaceType == sppSourceObject ? i : -1;
}

void TPlaceList::MakeSameSize(int ASelected, QSize APicture) {
    std::vector<TPictureRect*> rects;
    for (TEditedPlace& place : FPlaces)
        rects.push_back(&place.Rect);
    zel::MakeSameSize(rects, ASelected, APicture);
}

bool TPlaceList::ReadPlaces(const QByteArray& AData, bool AHasPicture) {
    // Cleared first, so a read of empty bytes leaves no places from an earlier question. With data
    // but no picture the read succeeds with an empty list.
    FPlaces.clear();
    const TSelectAndPlaceData data = TSelectAndPlaceData::Decode(AData);
    if (!data.Written)
        return false;
    if (AHasPicture)
        for (const TSelectAndPlacePlace& place : data.Places)
            Add(place.PlaceType, TPictureRect::FromKind(place.Rect), place.GroupIndex);
    return true;
}

bool TPlaceList::ReadCorrectAnswer(const QByteArray& AData) {
    // Relies on the places being read already, since the answer is decoded against the current
    // count.
    const TSelectAndPlaceCorrectAnswer answer = TSelectAndPlaceCorrectAnswer::DecodeTolerant(AData, Count());
    if (!answer.Written) {
        ResetCorrectAnswer();
        return false;
    }
    for (int i = 0; i < Count(); ++i)
        FPlaces[size_t(i)].HaveObject = answer.Holdings[size_t(i)];
    return true;
}

TSelectAndPlaceData TPlaceList::Data() const {
    // Each edge is truncated toward zero here, so fractional positions from editing are lost when
    // the places are written.
    TSelectAndPlaceData data;
    for (const TEditedPlace& place : FPlaces)
        data.Places.push_back({place.PlaceType, place.GroupIndex, place.Rect.Truncated()});
    return data;
}

TSelectAndPlaceCorrectAnswer TPlaceList::CorrectAnswer() const {
    TSelectAndPlaceCorrectAnswer answer;
    for (const TEditedPlace& place : FPlaces)
        answer.Holdings.push_back(place.HaveObject);
    return answer;
}

QByteArray TPlaceList::WritePlaces() const { return Data().Encode(); }
QByteArray TPlaceList::WriteCorrectAnswer() const { return CorrectAnswer().Encode(); }

// ---- hot areas ----

int THotAreaList::Add(const TPictureRect& ARect) {
    FAreas.push_back({ARect, false});
    return Count() - 1;
}

void THotAreaList::Delete(int AIndex) {
    // An index outside the list is ignored.
    if (AIndex >= 0 && AIndex < Count())
        FAreas.erase(FAreas.begin() + AIndex);
}

void THotAreaList::MakeSameSize(int ASelected, QSize APicture) {
    std::vector<TPictureRect*> rects;
    for (TEditedArea& area : FAreas)
        rects.push_back(&area.Rect);
    zel::MakeSameSize(rects, ASelected, APicture);
}

bool THotAreaList::ReadAreas(const QByteArray& AData, bool AHasPicture) {
    FAreas.clear();
    const THotAreaData data = THotAreaData::Decode(AData);
    if (!data.Written)
        return false;
    if (AHasPicture)
        for (const TKindRect& rect : data.Areas)
            Add(TPictureRect::FromKind(rect));
    return true;
}

bool THotAreaList::ReadCorrectAnswer(const QByteArray& AData) {
    const THotAreaCorrectAnswer answer = THotAreaCorrectAnswer::DecodeTolerant(AData, Count());
    // The && short-circuit keeps an unwritten answer from indexing Flags and leaves every area
    // unchecked.
    for (int i = 0; i < Count(); ++i)
        FAreas[size_t(i)].Checked = answer.Written && answer.Flags[size_t(i)];
    return answer.Written;
}

QByteArray THotAreaList::WriteAreas() const {
    THotAreaData data;
    for (const TEditedArea& area : FAreas)
        data.Areas.push_back(area.Rect.Truncated());
    return data.Encode();
}

QByteArray THotAreaList::WriteCorrectAnswer() const {
    THotAreaCorrectAnswer answer;
    for (const TEditedArea& area : FAreas)
        answer.Flags.push_back(area.Checked);
    return answer.Encode();
}

// ---- the point-and-shoot box ----

bool TTargetBox::ReadCorrectAnswer(const QByteArray& AData) {
    const TPointAndShootCorrectAnswer answer = TPointAndShootCorrectAnswer::Decode(AData);
    // An unwritten answer resets the box to DefaultRect, discarding any earlier box.
    Rect = answer.Written ? TPictureRect::FromKind(answer.Rect) : DefaultRect;
    return answer.Written;
}

QByteArray TTargetBox::WriteCorrectAnswer() const {
    TPointAndShootCorrectAnswer answer;
    // The box is truncated toward zero only here, on write.
    answer.Rect = Rect.Truncated();
    return answer.Encode();
}

}  // namespace zel
