#pragma once

// The exam window's question views: one frame of each kind on the window's
// view area, the frame for a question type, exactly one of them visible, and
// the window's settings and events handed to all of them at once.

#include <QString>

#include <functional>
#include <vector>

#include "services/ZELFrameCollection.h"
#include "services/ZELRoutineCore.h"

namespace zel {

class TCreateATreeViewFrame;
class TDropAndConnectViewFrame;
class TFillInTheBlankViewFrame;
class THotAreaViewFrame;
class TMultipleChoiceViewFrame;
class TPointAndShootViewFrame;
class TRVStyle;
class TSelectAndPlaceViewFrame;
class TViewFrame;

// The frames in creation order.
enum class TPlayerFrameKind {
    pfkMultipleChoice,
    pfkFillInTheBlank,
    pfkSelectAndPlace,
    pfkPointAndShoot,
    pfkHotArea,
    pfkDropAndConnect,
    pfkCreateATree,
};

// The frame kind of a stored type byte (bit 7 ignored); a type no frame
// shows raises EZELUnknownQuestionType.
TPlayerFrameKind FrameKindOfQuestionType(quint8 AType);

// The smallest splitter height the three split frames share.
constexpr int MinPlayerSplitterHeight = 30;

class TManagerFrameCollection : public TZELFrameCollection {
public:
    // AParentControl is the view area; the frames belong to it.
    explicit TManagerFrameCollection(QWidget* AParentControl);
    ~TManagerFrameCollection() override;

    // Handed to every frame when the frames are created.
    TRVStyle* Style = nullptr;
    std::function<void()> OnShowLabsEvent;
    std::function<void(int AStep)> OnScaleChangeEvent;
    std::function<void(const QString& AAnswer)> OnUpdateReviewListAnswer;
    // Set after creation: applies to every frame at once.
    void SetOnLockWheelExamForm(std::function<void(bool ALock)> AEvent);

    void InitializeFrames() override;
    const std::vector<TViewFrame*>& Frames() const { return FFrames; }
    TViewFrame* GetFrameObjectByQuestionType(quint8 AType) const;
    TViewFrame* Frame(TPlayerFrameKind AKind) const;

    TViewFrame* VisibleViewFrame() const;
    void SetVisibleFrame(TViewFrame* AFrame);

    void Clear() override;
    void CloseCalculator() override;
    void CloseModalWindows();
    void ToInitialState() override {}

    void SetColorSchemeMode(int AMode);
    void SetCustomColorScheme(const TCustomColorScheme& AColors);
    void SetShowAnswerButtonIsVisible(bool AValue);
    void SetCalcButtonIsVisible(bool AValue);
    void SetLabsButtonIsVisible(bool AValue);
    void SetAnswerIsVisible(bool AValue);

    int GetSplitterHeight() const override;
    void SetSplitterHeight(int AValue) override;

    TMultipleChoiceViewFrame* MultipleChoiceViewFrame() const;
    TFillInTheBlankViewFrame* FillInTheBlankViewFrame() const;
    TSelectAndPlaceViewFrame* SelectAndPlaceViewFrame() const;
    TPointAndShootViewFrame* PointAndShootViewFrame() const;
    THotAreaViewFrame* HotAreaViewFrame() const;
    TDropAndConnectViewFrame* DropAndConnectViewFrame() const;
    TCreateATreeViewFrame* CreateATreeViewFrame() const;

private:
    std::vector<TViewFrame*> FFrames;
    std::function<void(bool)> FOnLockWheelExamForm;
    bool FSettingSplitter = false;
};

}  // namespace zel
