#include "player/ZELManagerFrameCollection.h"

#include "model/ZELExceptions.h"
#include "views/CreateATreeViewFrameUnit.h"
#include "views/DropAndConnectViewFrameUnit.h"
#include "views/FillInTheBlankViewFrameUnit.h"
#include "views/HotAreaViewFrameUnit.h"
#include "views/MultipleChoiceViewFrameUnit.h"
#include "views/PointAndShootViewFrameUnit.h"
#include "views/SelectAndPlaceViewFrameUnit.h"

namespace zel {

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

void TManagerFrameCollection::InitializeFrames() {
    if (!FFrames.empty())
        return;
    QWidget* parent = ParentControl();
    FFrames = {new TMultipleChoiceViewFrame(parent), new TFillInTheBlankViewFrame(parent),
               new TSelectAndPlaceViewFrame(parent), new TPointAndShootViewFrame(parent),
               new THotAreaViewFrame(parent),        new TDropAndConnectViewFrame(parent),
               new TCreateATreeViewFrame(parent)};
    for (TViewFrame* frame : FFrames) {
        frame->hide();
        frame->setGeometry(parent->rect());
        if (Style)
            frame->SetStyle(Style);
        QObject::connect(frame, &TViewFrame::OnSplitterMoved, parent, [this](int APos) { SetSplitterHeight(APos); });
        // The events as they are now: the window sets them before the frames.
        if (OnShowLabsEvent)
            QObject::connect(frame, &TViewFrame::OnShowLabsEvent, parent, OnShowLabsEvent);
        if (OnScaleChangeEvent)
            QObject::connect(frame, &TViewFrame::OnScaleChangeEvent, parent, OnScaleChangeEvent);
        if (OnUpdateReviewListAnswer)
            QObject::connect(frame, &TViewFrame::OnUpdateReviewListAnswer, parent, OnUpdateReviewListAnswer);
        QObject::connect(frame, &TViewFrame::OnLockWheelExamForm, parent, [this](int ALock) {
            if (FOnLockWheelExamForm)
                FOnLockWheelExamForm(ALock != 0);
        });
    }
}

void TManagerFrameCollection::SetOnLockWheelExamForm(std::function<void(bool)> AEvent) {
    FOnLockWheelExamForm = std::move(AEvent);
}

TViewFrame* TManagerFrameCollection::Frame(TPlayerFrameKind AKind) const {
    const auto index = static_cast<size_t>(AKind);
    return index < FFrames.size() ? FFrames[index] : nullptr;
}

TViewFrame* TManagerFrameCollection::GetFrameObjectByQuestionType(quint8 AType) const {
    return Frame(FrameKindOfQuestionType(AType));
}

TViewFrame* TManagerFrameCollection::VisibleViewFrame() const {
    return dynamic_cast<TViewFrame*>(VisibleFrame());
}

void TManagerFrameCollection::SetVisibleFrame(TViewFrame* AFrame) {
    if (AFrame)
        AFrame->setGeometry(ParentControl()->rect());
    TZELFrameCollection::SetVisibleFrame(AFrame);
}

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
    for (TViewFrame* frame : FFrames)
        frame->SetColorSchemeMode(AMode);
}

void TManagerFrameCollection::SetCustomColorScheme(const TCustomColorScheme& AColors) {
    for (TViewFrame* frame : FFrames)
        frame->CustomColorScheme = AColors;
}

void TManagerFrameCollection::SetShowAnswerButtonIsVisible(bool AValue) {
    for (TViewFrame* frame : FFrames)
        frame->ShowAnswerButtonVisible = AValue;
}

void TManagerFrameCollection::SetCalcButtonIsVisible(bool AValue) {
    for (TViewFrame* frame : FFrames)
        frame->CalcButtonVisible = AValue;
}

void TManagerFrameCollection::SetLabsButtonIsVisible(bool AValue) {
    for (TViewFrame* frame : FFrames)
        frame->LabsButtonVisible = AValue;
}

void TManagerFrameCollection::SetAnswerIsVisible(bool AValue) {
    for (TViewFrame* frame : FFrames)
        frame->SetAnswerIsVisible(AValue);
}

int TManagerFrameCollection::GetSplitterHeight() const {
    TViewFrame* hotArea = Frame(TPlayerFrameKind::pfkHotArea);
    return hotArea ? hotArea->SplitterHeight() : MinPlayerSplitterHeight;
}

void TManagerFrameCollection::SetSplitterHeight(int AValue) {
    // The frames report their own move back: set them once per drag.
    if (FSettingSplitter)
        return;
    FSettingSplitter = true;
    const int height = std::max(AValue, MinPlayerSplitterHeight);
    for (TPlayerFrameKind kind :
         {TPlayerFrameKind::pfkHotArea, TPlayerFrameKind::pfkDropAndConnect, TPlayerFrameKind::pfkCreateATree})
        if (TViewFrame* frame = Frame(kind))
            frame->SetSplitterHeight(height);
    FSettingSplitter = false;
}

TMultipleChoiceViewFrame* TManagerFrameCollection::MultipleChoiceViewFrame() const {
    return static_cast<TMultipleChoiceViewFrame*>(Frame(TPlayerFrameKind::pfkMultipleChoice));
}
TFillInTheBlankViewFrame* TManagerFrameCollection::FillInTheBlankViewFrame() const {
    return static_cast<TFillInTheBlankViewFrame*>(Frame(TPlayerFrameKind::pfkFillInTheBlank));
}
TSelectAndPlaceViewFrame* TManagerFrameCollection::SelectAndPlaceViewFrame() const {
    return static_cast<TSelectAndPlaceViewFrame*>(Frame(TPlayerFrameKind::pfkSelectAndPlace));
}
TPointAndShootViewFrame* TManagerFrameCollection::PointAndShootViewFrame() const {
    return static_cast<TPointAndShootViewFrame*>(Frame(TPlayerFrameKind::pfkPointAndShoot));
}
THotAreaViewFrame* TManagerFrameCollection::HotAreaViewFrame() const {
    return static_cast<THotAreaViewFrame*>(Frame(TPlayerFrameKind::pfkHotArea));
}
TDropAndConnectViewFrame* TManagerFrameCollection::DropAndConnectViewFrame() const {
    return static_cast<TDropAndConnectViewFrame*>(Frame(TPlayerFrameKind::pfkDropAndConnect));
}
TCreateATreeViewFrame* TManagerFrameCollection::CreateATreeViewFrame() const {
    return static_cast<TCreateATreeViewFrame*>(Frame(TPlayerFrameKind::pfkCreateATree));
}

}  // namespace zel
