#pragma once

// The views of two picture question types, which share fields, layout and
// behaviour, chosen by the type of the question loaded:
//  - select and place (type 2): cut-outs of the picture are source objects
//    that the candidate drags onto target places of their own group (moved
//    in single instance, copied in multiple instance); partial credit;
//  - point and shoot (type 3): the candidate clicks a point, shown by an aim
//    marker; right when it lies in the answer rectangle (left and top
//    inclusive), all or nothing, and nothing before the first click.
//
// QuestionState, type 2: int32 place count, per place the int32 Index of
// the source object it holds (-1: empty), then Boolean activity. Type 3:
// int32 aim X and Y, four doubles (left, top, right, bottom of the aim
// marker, or 0.0 without one), then Boolean activity. A state that does not
// fit the question's places (or puts an object where no drag could) is no
// answer.

#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "model/PointAndShootKind.h"
#include "model/SelectAndPlaceKind.h"
#include "model/ZELQuestion.h"
#include "views/PictureViewFrame.h"
#include "views/ZELObjectPlace.h"

namespace zel {

class TBitmapLayer;
class TPositionedLayer;

class TSelectAndPointViewFrame : public TPictureViewFrame {
    Q_OBJECT
public:
    // The place at an index; nil out of range.
    TObjectPlace* GetObjectPlace(int AIndex) const;
    int PlaceCount() const { return static_cast<int>(FObjectPlaceList.size()); }
    bool WasActivity() const { return FWasActivity; }
    TDragDropType DragDropType() const { return FDragDropType; }
    bool IsDragging() const { return FIsDragging; }
    QPoint CurrentAimPosition() const { return FCurrentAimPosition; }
    QRect AnswerRect() const { return FAnswerRect; }
    TPositionedLayer* AimLayer() const { return FAimLayer; }
    TPositionedLayer* TargetMarkerLayer() const { return FTargetMarkerLayer; }
    TPositionedLayer* SourceMarkerLayer() const { return FSourceMarkerLayer; }

    void LoadState(TStream* ASourceStream) override;
    void SaveState(TStream* ADestStream) override;
    void Reset() override;
    void Clear() override;

protected:
    TSelectAndPointViewFrame(QWidget* AOwner, TViewFrameBuild ABuild);

    // The localized name of the kind: the review text once answered.
    virtual QString KindName() const = 0;

    void BuildBody(TQuestion& AQuestion) override;
    QImage MakeAnswerPicture() const override;
    QString GetReviewString() const override;
    QString GetUserResponseForReview() const override { return GetReviewString(); }
    int GetUserScore() const override;

    void ScrollViewMouseDown(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) override;
    void ScrollViewMouseMove(int AX, int AY, TCustomLayer* ALayer) override;
    void ScrollViewMouseUp(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) override;
    void ReadOnlyChanged() override;

private:
    bool IsSelectAndPlace() const { return FQuestionType == qtSelectAndPlace; }
    bool IsSingleInstance() const { return FDragDropType == dtSingleInstance; }
    void ReadPlaces(const TSelectAndPlaceQuestionForm& AForm);
    // The candidate's answer as the places or the aim show it now.
    TSelectAndPlaceAnswer CurrentPlaceAnswer() const;
    TPointAndShootAnswer CurrentAimAnswer() const;
    void MoveAim(QPoint APoint);
    // Whether the mouse may change the answer now.
    bool AcceptsInput() const;
    TObjectPlace* PlaceOfLayer(TCustomLayer* ALayer) const;
    // A layer at the place's rectangle showing the background (empty slot,
    // window colour) or a cut-out of it.
    TBitmapLayer* AddPlaceLayer(const TFloatRect& ARect, const QImage& AContent, int ATag);
    QImage CutOut(const TFloatRect& ARect) const;
    void GiveEmptySlot(TObjectPlace& APlace);
    void DropEmptySlot(TObjectPlace& APlace);
    void MoveObjectTo(TObjectPlace& AObject, TObjectPlace& ATarget);
    void CopyObjectTo(TObjectPlace& AObject, TObjectPlace& ATarget);
    void ClearCopy(TObjectPlace& ATarget);
    void HideMarkers();
    // Ends a carry without a drop: the object stays where it stood.
    void EndCarry();
    void AnswerChanged();

    TDragDropType FDragDropType = dtSingleInstance;
    bool FWasActivity = false;
    std::vector<std::unique_ptr<TObjectPlace>> FObjectPlaceList;
    TPositionedLayer* FTargetMarkerLayer = nullptr;
    TPositionedLayer* FSourceMarkerLayer = nullptr;
    TPositionedLayer* FAimLayer = nullptr;
    bool FIsDragging = false;
    TObjectPlace* FDragged = nullptr;
    QPoint FCurrentAimPosition{-1, -1};
    QRect FAnswerRect;
    // The typed question of the kind loaded.
    TSelectAndPlaceQuestionForm FPlaceForm;
    TPointAndShootCorrectAnswer FAimCorrect;
};

class TSelectAndPlaceViewFrame : public TSelectAndPointViewFrame {
    Q_OBJECT
public:
    explicit TSelectAndPlaceViewFrame(QWidget* AOwner = nullptr,
                                      TViewFrameBuild ABuild = TViewFrameBuild::vfbPlayer);

protected:
    QString KindName() const override;
};

}  // namespace zel
