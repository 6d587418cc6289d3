/*
 * Turns stored question-type bytes into one of seven view-frame kinds and keeps at most one frame
 * per kind on the parent view area. Frame finds a kind's frame in FByKind or builds it through
 * MakeFrame, so frames appear only when first asked for, unless InitializeFrames makes them all.
 * Each setter stores its value in an optional and also pushes it to every frame made so far;
 * MakeFrame replays the stored values on frames made later. The hot-area, drop-and-connect and
 * tree frames share one splitter height: a move in any of them comes back through
 * SetSplitterHeight, which sets all three.
 */
#include "player/ZELManagerFrameCollection.h"

#include "model/ZELExceptions.h"
#include "services/base/LocalizationStore.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/DropAndConnectViewFrameUnit.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/HotAreaViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/PointAndShootViewFrameUnit.h"
#include "views/SelectAndPlaceViewFrameUnit.h"

namespace zel {

// Only the low seven bits choose the kind, so 0x81 and 0x01 both give the multiple-choice frame.
// Codes 0 and 1 share that frame and 4 and 5 share the tree frame; 6, and anything from 10 up, has
// no case and throws.
TPlayerFrameKind FrameKindOfQuestionType(quint8 AType) {
    switch (AType & 0x7F) {
    case 0:
    case 1:
        return TPlayerFrameKind::pfkMultipleChoice;
    case 2:
        return TPlayerFrameKind::pfkSelectAndPlace;
    case 3:
        return TPlayerFrameKind::pfkPointAndShoot;
    case 4:
    case 5:
        return TPlayerFrameKind::pfkCreateATree;
    case 7:
        return TPlayerFrameKind::pfkDropAndConnect;
    case 8:
        return TPlayerFrameKind::pfkFillInTheBlank;
    case 9:
        return TPlayerFrameKind::pfkHotArea;
    default:
        throw EZELUnknownQuestionType();
    }
}

TManagerFrameCollection::TManagerFrameCollection(QWidget* AParentControl) : TZELFrameCollection(AParentControl) {}

TManagerFrameCollection::~TManagerFrameCollection() = default;

// Casting each index from 0 to 6 relies on the enum's values running from zero in declaration
// order; Frame makes only the kinds not yet made.
void TManagerFrameCollection::InitializeFrames() {
    for (size_t kind = 0; kind < kFrameKinds; ++kind)
        Frame(static_cast<TPlayerFrameKind>(kind));
}

// Called only from Frame after it has found no frame of the kind, so each kind is built at most
// once.
TViewFrame* TManagerFrameCollection::MakeFrame(TPlayerFrameKind AKind) {
    QWidget* parent = ParentControl();
    TViewFrame* frame = nullptr;
    switch (AKind) {
    case TPlayerFrameKind::pfkMultipleChoice:
        frame = new TMultipleChoiceViewFrame(parent);
        break;
    case TPlayerFrameKind::pfkFillInTheBlank:
        frame = new TFillInTheBlankViewFrame(parent);
        break;
    case TPlayerFrameKind::pfkSelectAndPlace:
        frame = new TSelectAndPlaceViewFrame(parent);
        break;
    case TPlayerFrameKind::pfkPointAndShoot:
        frame = new TPointAndShootViewFrame(parent);
        break;
    case TPlayerFrameKind::pfkHotArea:
        frame = new THotAreaViewFrame(parent);
        break;
    case TPlayerFrameKind::pfkDropAndConnect:
        frame = new TDropAndConnectViewFrame(parent);
        break;
    case TPlayerFrameKind::pfkCreateATree:
        frame = new TCreateATreeViewFrame(parent);
        break;
    }
    // Starts hidden and sized to the whole view area, so it stays out of sight until
    // SetVisibleFrame shows it.
    frame->hide();
    frame->setGeometry(parent->rect());
    if (Style)
        frame->SetStyle(Style);
    // Named parts of the frame take the texts of the language in use, as the
    // window's own did when it was localized.
    if (TLocalizationStore* store = GlobalLocalizationStore())
        store->LocalizeForm(frame);
    // Each stored setting is applied only when a setter has run; an unset optional leaves the new
    // frame's own default.
    if (FCustomColorScheme)
        frame->CustomColorScheme = *FCustomColorScheme;
    if (FColorSchemeMode)
        frame->SetColorSchemeMode(*FColorSchemeMode);
    if (FShowAnswerButtonIsVisible)
        frame->ShowAnswerButtonVisible = *FShowAnswerButtonIsVisible;
    if (FCalcButtonIsVisible)
        frame->CalcButtonVisible = *FCalcButtonIsVisible;
    if (FLabsButtonIsVisible)
        frame->LabsButtonVisible = *FLabsButtonIsVisible;
    if (FAnswerIsVisible)
        frame->SetAnswerIsVisible(*FAnswerIsVisible);
    // Only the three split frames take the shared height.
    if (FSplitterHeight && (AKind == TPlayerFrameKind::pfkHotArea || AKind == TPlayerFrameKind::pfkDropAndConnect ||
                            AKind == TPlayerFrameKind::pfkCreateATree))
        frame->SetSplitterHeight(*FSplitterHeight);
    // Every frame's own splitter move feeds back into SetSplitterHeight, which then sets that
    // height on the other split frames.
    QObject::connect(frame, &TViewFrame::OnSplitterMoved, parent, [this](int APos) { SetSplitterHeight(APos); });
    if (OnShowLabsEvent)
        QObject::connect(frame, &TViewFrame::OnShowLabsEvent, parent, OnShowLabsEvent);
    if (OnScaleChangeEvent)
        QObject::connect(frame, &TViewFrame::OnScaleChangeEvent, parent, OnScaleChangeEvent);
    if (OnUpdateReviewListAnswer)
        QObject::connect(frame, &TViewFrame::OnUpdateReviewListAnswer, parent, OnUpdateReviewListAnswer);
    // The int lock becomes a bool. FOnLockWheelExamForm is read when the signal fires, not when
    // the frame is made, so a handler set later still reaches frames made earlier.
    QObject::connect(frame, &TViewFrame::OnLockWheelExamForm, parent, [this](int ALock) {
        if (FOnLockWheelExamForm)
            FOnLockWheelExamForm(ALock != 0);
    });
    // FByKind lets Frame find the frame again; FFrames keeps creation order for the broadcast
    // loops below.
    FByKind[static_cast<size_t>(AKind)] = frame;
    FFrames.push_back(frame);
    return frame;
}

void TManagerFrameCollection::SetOnLockWheelExamForm(std::function<void(bool)> AEvent) {
    FOnLockWheelExamForm = std::move(AEvent);
}

// Unlike Frame, this never builds a frame: it returns null for a kind not made yet.
TViewFrame* TManagerFrameCollection::MadeFrame(TPlayerFrameKind AKind) const {
    const auto index = static_cast<size_t>(AKind);
    return index < kFrameKinds ? FByKind[index] : nullptr;
}

TViewFrame* TManagerFrameCollection::Frame(TPlayerFrameKind AKind) {
    const auto index = static_cast<size_t>(AKind);
    if (index >= kFrameKinds)
        return nullptr;
    return FByKind[index] ? FByKind[index] : MakeFrame(AKind);
}

TViewFrame* TManagerFrameCollection::GetFrameObjectByQuestionType(quint8 AType) {
    return Frame(FrameKindOfQuestionType(AType));
}

// Gives null when no frame is visible or the visible one is not a TViewFrame.
TViewFrame* TManagerFrameCollection::VisibleViewFrame() const {
    return dynamic_cast<TViewFrame*>(VisibleFrame());
}

// Resized before showing, because the view area may have changed size since the frame was made.
void TManagerFrameCollection::SetVisibleFrame(TViewFrame* AFrame) {
    if (AFrame)
        AFrame->setGeometry(ParentControl()->rect());
    TZELFrameCollection::SetVisibleFrame(AFrame);
}

// This loop and the ones below reach only the frames made so far; later frames get the stored
// values instead.
void TManagerFrameCollection::Clear() {
    for (TViewFrame* frame : FFrames)
        frame->Clear();
}

void TManagerFrameCollection::CloseCalculator() {
    for (TViewFrame* frame : FFrames)
        frame->CloseCalculator();
}

void TManagerFrameCollection::CloseModalWindows() {
    for (TViewFrame* frame : FFrames)
        frame->CloseModalWindows();
}

void TManagerFrameCollection::SetColorSchemeMode(int AMode) {
    FColorSchemeMode = AMode;
    for (TViewFrame* frame : FFrames)
        frame->SetColorSchemeMode(AMode);
}

void TManagerFrameCollection::SetCustomColorScheme(const TCustomColorScheme& AColors) {
    FCustomColorScheme = AColors;
    for (TViewFrame* frame : FFrames)
        frame->CustomColorScheme = AColors;
}

void TManagerFrameCollection::SetShowAnswerButtonIsVisible(bool AValue) {
    FShowAnswerButtonIsVisible = AValue;
    for (TViewFrame* frame : FFrames)
        frame->ShowAnswerButtonVisible = AValue;
}

void TManagerFrameCollection::SetCalcButtonIsVisible(bool AValue) {
    FCalcButtonIsVisible = AValue;
    for (TViewFrame* frame : FFrames)
        frame->CalcButtonVisible = AValue;
}

void TManagerFrameCollection::SetLabsButtonIsVisible(bool AValue) {
    FLabsButtonIsVisible = AValue;
    for (TViewFrame* frame : FFrames)
        frame->LabsButtonVisible = AValue;
}

void TManagerFrameCollection::SetAnswerIsVisible(bool AValue) {
    FAnswerIsVisible = AValue;
    for (TViewFrame* frame : FFrames)
        frame->SetAnswerIsVisible(AValue);
}

// The height of the first split frame already made wins, checked in the order hot area, drop and
// connect, tree. With none made, it falls back to the stored height or, failing that, the minimum.
int TManagerFrameCollection::GetSplitterHeight() const {
    for (TPlayerFrameKind kind :
         {TPlayerFrameKind::pfkHotArea, TPlayerFrameKind::pfkDropAndConnect, TPlayerFrameKind::pfkCreateATree})
        if (TViewFrame* frame = MadeFrame(kind))
            return frame->SplitterHeight();
    return FSplitterHeight.value_or(MinPlayerSplitterHeight);
}

void TManagerFrameCollection::SetSplitterHeight(int AValue) {
    // The frames report their own move back: set them once per drag.
    if (FSettingSplitter)
        return;
    FSettingSplitter = true;
    // Heights below the minimum are raised to it: a drag to 12 stores and sets 30.
    const int height = std::max(AValue, MinPlayerSplitterHeight);
    FSplitterHeight = height;
    for (TPlayerFrameKind kind :
         {TPlayerFrameKind::pfkHotArea, TPlayerFrameKind::pfkDropAndConnect, TPlayerFrameKind::pfkCreateATree})
        if (TViewFrame* frame = MadeFrame(kind))
            frame->SetSplitterHeight(height);
    FSettingSplitter = false;
}

// The static_cast relies on Frame returning, for this kind, the object MakeFrame built with this
// class.
TMultipleChoiceViewFrame* TManagerFrameCollection::MultipleChoiceViewFrame() {
    return static_cast<TMultipleChoiceViewFrame*>(Frame(TPlayerFrameKind::pfkMultipleChoice));
}
TFillInTheBlankViewFrame* TManagerFrameCollection::FillInTheBlankViewFrame() {
    return static_cast<TFillInTheBlankViewFrame*>(Frame(TPlayerFrameKind::pfkFillInTheBlank));
}
TSelectAndPlaceViewFrame* TManagerFrameCollection::SelectAndPlaceViewFrame() {
    return static_cast<TSelectAndPlaceViewFrame*>(Frame(TPlayerFrameKind::pfkSelectAndPlace));
}
TPointAndShootViewFrame* TManagerFrameCollection::PointAndShootViewFrame() {
    return static_cast<TPointAndShootViewFrame*>(Frame(TPlayerFrameKind::pfkPointAndShoot));
}
THotAreaViewFrame* TManagerFrameCollection::HotAreaViewFrame() {
    return static_cast<THotAreaViewFrame*>(Frame(TPlayerFrameKind::pfkHotArea));
}
TDropAndConnectViewFrame* TManagerFrameCollection::DropAndConnectViewFrame() {
    return static_cast<TDropAndConnectViewFrame*>(Frame(TPlayerFrameKind::pfkDropAndConnect));
}
TCreateATreeViewFrame* TManagerFrameCollection::CreateATreeViewFrame() {
    return static_cast<TCreateATreeViewFrame*>(Frame(TPlayerFrameKind::pfkCreateATree));
}

}  // namespace zel
