#pragma once

// The designer's previews of select-and-place and point-and-shoot
// questions: the question view shows the text and a button that opens the
// answer dialog, TSelectAndPlaceForm, where the author answers as a
// candidate would. The dialog keeps its answer in the windowless holding
// rules (TPlaceBoard) and writes and scores it through the model's typed
// answer forms, the same bytes and points as the player's views.

#include "services/base/UIStateForm.h"
#include "editors/core/PlaceBoard.h"
#include "model/PointAndShootKind.h"
#include "model/ZELQuestion.h"
#include "views/ViewFrameUnit.h"

#include <QImage>
#include <QPoint>

#include <vector>

class QPushButton;

namespace zel {

class TBitmapLayer;
class TPlaceBoardView;
class TCustomLayer;
class TNewScrollView32;
class TPictureScrollView;
class TPositionedLayer;
class TRichView;

class TSelectAndPlaceForm : public TUIStateForm {
    Q_OBJECT
public:
    explicit TSelectAndPlaceForm(QWidget* AOwner = nullptr);
    ~TSelectAndPlaceForm() override;

    bool IsShow = false;
    bool AnswerIsVisible = false;

    // Raises EZELIncorrectFileFormat for damaged places or answers.
    void LoadQuestion(TImageQuestion& AQuestion);
    // Forgets the question, its answer box and aim and any drag.
    void Clear();
    // A damaged or empty state leaves the answer as it is.
    void LoadState(TStream* ASourceStream);
    void SaveState(TStream* ADestStream) const;
    void Reset();
    int GetUserScore(int AComplexity) const;
    bool PointAndShotIsRight() const;
    QImage CreateAnswerPicture() const;
    QString ReviewString() const;

    bool WasActivity() const { return FWasActivity; }
    quint8 QuestionType() const { return FQuestionType; }
    const TPlaceBoard& Board() const;
    TPlaceBoardView* Places() const { return FPlaces; }
    QPoint CurrentAimPosition() const { return FCurrentAimPosition; }
    TNewScrollView32* ScrollView() const { return FScrollView; }
    TPictureScrollView* ScrollBox() const { return FScrollBox; }
    QPushButton* ResetButton() const { return FResetButton; }
    TPositionedLayer* AimLayer() const { return FAimLayer; }
    void AimAt(QPoint APoint);

protected:
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    void LoadBackgroundImage(const TMemoryStream& AImage, quint8 AType);
    void MouseDown(Qt::MouseButton AButton, int AX, int AY);

    TPictureScrollView* FScrollBox;
    TNewScrollView32* FScrollView;
    QPushButton* FResetButton;
    QPushButton* FOKButton;
    QImage FBackground;
    TDragDropType FDragDropType = dtSingleInstance;
    quint8 FQuestionType = qtSelectAndPlace;
    bool FWasActivity = false;
    TSelectAndPlaceQuestionForm FForm;
    TPlaceBoardView* FPlaces;
    TPositionedLayer* FAimLayer = nullptr;
    QPoint FCurrentAimPosition{-1, -1};
    TPointAndShootCorrectAnswer FAnswerRect;
};

namespace designer {

// The preview page of both kinds: the question view with the answer button.
class TPictureAnswerViewFrame : public TViewFrame {
    Q_OBJECT
public:
    TSelectAndPlaceForm* SelectAndPlaceForm() const { return FSelectAndPlaceForm; }
    QWidget* AnswerButton() const { return FAnswerButton; }

    void Clear() override;
    TRichView* GetQuestionRichView() const override { return FQuestionRichView; }
    TMemoryStream& GetExplanationStream(TQuestion& AQuestion) override;
    void LoadState(TStream* ASourceStream) override;
    void SaveState(TStream* ADestStream) override;
    void Reset() override;
    void CloseModalWindows() override;
    // Opens the dialog (what the button's click leads to).
    void ShowAnswerDialog();

protected:
    TPictureAnswerViewFrame(QWidget* AOwner, quint8 AKind);
    ~TPictureAnswerViewFrame() override;

    void CreateControls() override;
    void BuildBody(TQuestion& AQuestion) override;
    void BuildBodyGrouped(TQuestion& AQuestion) override { BuildBody(AQuestion); }
    void AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) override;
    QString GetReviewString() const override;
    int GetUserScore() const override;
    QString GetUserResponseForReview() const override;

    TRichView* FQuestionRichView = nullptr;
    TSelectAndPlaceForm* FSelectAndPlaceForm;
    QWidget* FAnswerButton = nullptr;
    quint8 FKind;
};

class TSelectAndPlaceViewFrame : public TPictureAnswerViewFrame {
    Q_OBJECT
public:
    explicit TSelectAndPlaceViewFrame(QWidget* AOwner = nullptr);
};

class TPointAndShootViewFrame : public TPictureAnswerViewFrame {
    Q_OBJECT
public:
    explicit TPointAndShootViewFrame(QWidget* AOwner = nullptr);
};

}  // namespace designer

}  // namespace zel
