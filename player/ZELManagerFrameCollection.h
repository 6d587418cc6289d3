#pragma once

// The exam window's question views: one frame of each kind on the window's
// view area, the frame for a question type, exactly one of them visible, and
// the window's settings and events handed to all of them at once. A frame is
// made when it is first asked for (most exams use few kinds, and the window
// is built at the player's start); it gets the settings given so far.

#include <QString>

#include <array>
#include <functional>
#include <optional>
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

    // Handed to every frame when it is made.
    TRVStyle* Style = nullptr;
    std::function<void()> OnShowLabsEvent;
    std::function<void(int AStep)> OnScaleChangeEvent;
    std::function<void(const QString& AAnswer)> OnUpdateReviewListAnswer;
    // Set after creation: applies to every frame at once.
    void SetOnLockWheelExamForm(std::function<void(bool ALock)> AEvent);

    // Makes every frame now.
    void InitializeFrames() override;
    // The frames made so far, in the order they were made.
    const std::vector<TViewFrame*>& Frames() const { return FFrames; }
    // The frame of a kind, made on first use.
    TViewFrame* GetFrameObjectByQuestionType(quint8 AType);
    TViewFrame* Frame(TPlayerFrameKind AKind);
    // The frame of a kind when it was made, else nil.
    TViewFrame* MadeFrame(TPlayerFrameKind AKind) const;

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

    TMultipleChoiceViewFrame* MultipleChoiceViewFrame();
    TFillInTheBlankViewFrame* FillInTheBlankViewFrame();
    TSelectAndPlaceViewFrame* SelectAndPlaceViewFrame();
    TPointAndShootViewFrame* PointAndShootViewFrame();
    THotAreaViewFrame* HotAreaViewFrame();
    TDropAndConnectViewFrame* DropAndConnectViewFrame();
    TCreateATreeViewFrame* CreateATreeViewFrame();

private:
    static constexpr size_t kFrameKinds = 7;
    TViewFrame* MakeFrame(TPlayerFrameKind AKind);

    std::array<TViewFrame*, kFrameKinds> FByKind{};
    std::vector<TViewFrame*> FFrames;
    std::function<void(bool)> FOnLockWheelExamForm;
    bool FSettingSplitter = false;
    // The settings given so far, for the frames made later; unset ones keep
    // a new frame's own.
    std::optional<int> FColorSchemeMode;
    std::optional<TCustomColorScheme> FCustomColorScheme;
    std::optional<bool> FShowAnswerButtonIsVisible;
    std::optional<bool> FCalcButtonIsVisible;
    std::optional<bool> FLabsButtonIsVisible;
    std::optional<bool> FAnswerIsVisible;
    std::optional<int> FSplitterHeight;
};

}  // namespace zel
