#pragma once

// A family of small types: what the picture editors edit, without a window.
//  - TPlaceList: the source objects and target places of a select-and-place
//    question with the correct answer (which object belongs where), kept
//    consistent while places are deleted or regrouped;
//  - THotAreaList: the areas of a hot-area question and their correct flags;
//  - TTargetBox: the one box of a point-and-shoot question.
// Each reads and writes its question's streams through the model's typed
// forms. Reading is tolerant where the editor can mend: an answer naming a
// place that does not exist means none, and there is exactly one entry (or
// flag) per place (or area). A count past the stream's end raises
// EZELIncorrectFileFormat.

#include <QByteArray>
#include <QSize>

#include <vector>

#include "editors/core/PictureEditing.h"
#include "model/SelectAndPlaceKind.h"

namespace zel {

struct TEditedPlace {
    quint8 PlaceType = 0;  // 1 source object, 2 target place
    int GroupIndex = 0;
    TPictureRect Rect;
    // The correct answer: the source object whose place belongs here, -1
    // for none. A source object at home holds itself.
    int HaveObject = -1;
};

class TPlaceList {
public:
    bool SingleInstance = true;

    int Count() const { return static_cast<int>(FPlaces.size()); }
    TEditedPlace& Place(int AIndex) { return FPlaces.at(static_cast<size_t>(AIndex)); }
    const TEditedPlace& Place(int AIndex) const { return FPlaces.at(static_cast<size_t>(AIndex)); }
    void Clear() { FPlaces.clear(); }

    // A new place at the end: a source object holds itself, a target
    // nothing. Its index.
    int Add(quint8 APlaceType, const TPictureRect& ARect, int AGroupIndex = 0);
    // Lets the place go from the correct answer, removes it and renumbers
    // the rest; places that held it hold nothing.
    void Delete(int AIndex);
    // Keeps the correct answer possible after a place changes: in multiple
    // instance the place holds nothing; in single instance a target's
    // object goes home, and a source object away from home goes home (from
    // wherever it stood), each object it finds there going home in turn.
    void ReleasePlaceFromAnswer(int AIndex);
    // A new group; every place then holding an object of another group is
    // released.
    void SetGroupIndex(int AIndex, int AGroup);
    // Every source object holds itself, every target nothing.
    void ResetCorrectAnswer();
    void MakeSameSize(int ASelected, QSize APicture);

    // QuestionData: the places. False when the bytes were empty (the editor
    // must then save). Without a picture no place is kept.
    bool ReadPlaces(const QByteArray& AData, bool AHasPicture);
    // CorrectAnswerData; false (and the default answer) when empty.
    bool ReadCorrectAnswer(const QByteArray& AData);
    QByteArray WritePlaces() const;
    QByteArray WriteCorrectAnswer() const;
    // The typed forms of what is edited now.
    TSelectAndPlaceData Data() const;
    TSelectAndPlaceCorrectAnswer CorrectAnswer() const;

private:
    // The object goes home; whatever stood there goes home in turn.
    void SendHome(int AObject);
    bool HoldsForeignGroup(int AIndex) const;

    std::vector<TEditedPlace> FPlaces;
};

struct TEditedArea {
    TPictureRect Rect;
    bool Checked = false;
};

class THotAreaList {
public:
    int Count() const { return static_cast<int>(FAreas.size()); }
    TEditedArea& Area(int AIndex) { return FAreas.at(static_cast<size_t>(AIndex)); }
    const TEditedArea& Area(int AIndex) const { return FAreas.at(static_cast<size_t>(AIndex)); }
    void Clear() { FAreas.clear(); }
    int Add(const TPictureRect& ARect);
    // The flags of the later areas move down with them.
    void Delete(int AIndex);
    void MakeSameSize(int ASelected, QSize APicture);

    // False when the bytes were empty. Without a picture no area is kept.
    bool ReadAreas(const QByteArray& AData, bool AHasPicture);
    // One flag per area; false (all unchecked) when empty.
    bool ReadCorrectAnswer(const QByteArray& AData);
    QByteArray WriteAreas() const;
    QByteArray WriteCorrectAnswer() const;

private:
    std::vector<TEditedArea> FAreas;
};

class TTargetBox {
public:
    static constexpr TPictureRect DefaultRect{10, 10, 50, 50};
    TPictureRect Rect = DefaultRect;

    // False (and the default box) when empty.
    bool ReadCorrectAnswer(const QByteArray& AData);
    QByteArray WriteCorrectAnswer() const;
};

}  // namespace zel
