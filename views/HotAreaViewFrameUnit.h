#pragma once

// The hot-area view (type 9): rectangular areas on a picture that the
// candidate checks and unchecks by clicking. Each right area checked earns
// part of the points and each wrong one takes part away (never below 0); a
// question without right areas gives full points. The splitter between text
// and picture is shared with the other splitter views through the exam
// window.
//
// QuestionState: int32 area count, one Boolean Checked per area, Boolean
// activity. A state for another number of areas is no answer.

#include <memory>
#include <vector>

#include "model/HotAreaKind.h"
#include "model/ZELQuestion.h"
#include "views/PictureViewFrame.h"
#include "views/ZELObjectPlace.h"

namespace zel {

class TPositionedLayer;

class THotAreaViewFrame : public TPictureViewFrame {
    Q_OBJECT
public:
    explicit THotAreaViewFrame(QWidget* AOwner = nullptr, TViewFrameBuild ABuild = TViewFrameBuild::vfbPlayer);

    TObjectPlace* GetObjectPlace(int AIndex) const;
    int AreaCount() const { return static_cast<int>(FObjectPlaceList.size()); }
    bool WasActivity() const { return FWasActivity; }
    TPositionedLayer* HotAreaHoverLayer() const { return FHotAreaHoverLayer; }

    void SetSplitterHeight(int AValue) override;
    void SetColorSchemeMode(int AMode) override;
    void LoadState(TStream* ASourceStream) override;
    void SaveState(TStream* ADestStream) override;
    void Reset() override;
    void Clear() override;

protected:
    void CreateControls() override;
    void BuildBody(TQuestion& AQuestion) override;
    QImage MakeAnswerPicture() const override;
    void RefreshAnswerPart() override;
    int GetSplitterHeight() const override;
    QString GetReviewString() const override;
    QString GetUserResponseForReview() const override { return GetReviewString(); }
    int GetUserScore() const override;

    void ScrollViewMouseDown(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) override;
    void ScrollViewMouseMove(int AX, int AY, TCustomLayer* ALayer) override;
    void ScrollViewMouseUp(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) override;
    void ScrollViewMouseLeave() override;

private:
    // The candidate's answer as the areas hold it now.
    THotAreaAnswer CurrentAnswer() const;
    bool AcceptsInput() const;
    void PaintArea(TCustomLayer* ALayer, QPainter& ABuffer) const;
    void SetHover(const TFloatRect& ARect);

    TPositionedLayer* FHotAreaHoverLayer = nullptr;
    std::vector<std::unique_ptr<TObjectPlace>> FObjectPlaceList;
    THotAreaCorrectAnswer FCorrect;
    bool FWasActivity = false;
};

}  // namespace zel
