#pragma once

// The view of multiple-choice questions (types 0 and 1): the question text,
// an optional case study behind a button, and one row per choice with a
// radio button (type 0) or check box (type 1). The order in which the
// choices are shown, shuffled when the question allows it, travels in the
// QuestionState so that a revisited question keeps it; letters, the correct
// answer and the review text are display letters ('A' the first row shown).
// Scoring is all or nothing.
//
// QuestionState: ChoiceCount int32 (the question's choice number, 1-based,
// shown at each row), then the checked display letters as a string. A state
// whose order is not a permutation of 1..ChoiceCount, or that is cut short,
// is no answer.

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "model/MultipleChoiceKind.h"
#include "views/ViewFrameUnit.h"

namespace zel {

class TMultipleChoiceViewFrame;

// Opens the program's case-study window for the frame's Case Study button
// and returns it for a modal run (the caller frees it); nil opens nothing.
// The player and the designer install their own windows.
using TCaseStudyWindowFactory = std::function<QDialog*(TMultipleChoiceViewFrame& AFrame)>;
void SetCaseStudyWindowFactory(TCaseStudyWindowFactory AFactory);

class TMultipleChoiceViewFrame : public TViewFrame {
    Q_OBJECT
public:
    explicit TMultipleChoiceViewFrame(QWidget* AOwner = nullptr,
                                      TViewFrameBuild ABuild = TViewFrameBuild::vfbPlayer);

    // Shuffle the choices of a question shown without a state when the
    // question allows it (the player option RandomChoices).
    bool MakeChoiceReorder = false;

    int ChoiceCount() const { return FChoiceCount; }
    // The question's choice number (1-based) shown at each row.
    const std::vector<int>& ChoiceOrder() const { return FChoiceOrder; }
    bool AreChoicesReorderd() const;
    bool GetChoiceChecked(int AIndex) const;
    // Sets the state without the reaction of a click (no warning, no event).
    void SetChoiceChecked(int AIndex, bool AValue);
    // The radio button or check box of a row.
    QAbstractButton* ChoiceControl(int AIndex) const;
    // The item of the question document holding the first choice row.
    int FirstChoiceItemNo() const { return FFirstChoiceRVItemNumber; }

    bool HasCaseStudy() const { return FHasCaseStudy; }
    const QString& CaseStudyTitle() const { return FCaseStudyTitle; }
    const TMemoryStream& CaseStudyData() const { return FCaseStudyData; }
    QWidget* CaseStudyButton() const { return FCaseStudyButton; }
    // Opens the case-study window (the Case Study button).
    void ShowCaseStudy();

    void LoadState(TStream* ASourceStream) override;
    void SaveState(TStream* ADestStream) override;
    void Reset() override;
    void Clear() override;

    TRichView* GetQuestionRichView() const override { return FQuestionRichView; }
    TSuperRichView* GetQuestionSuperRichView() const override { return FQuestionSuperRichView; }
    QWidget* GetScrollControl() const override { return FQuestionView; }

protected:
    void CreateControls() override;
    void AssignQuestionData(TQuestion& AQuestion) override;
    void PrepareQuestion(TQuestion& AQuestion, TStream* AStateStream) override;
    void PreloadState(TQuestion& AQuestion, TStream* AStateStream) override;
    void BuildContent(TQuestion& AQuestion) override;
    void BuildBody(TQuestion& AQuestion) override;
    void AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) override;
    QString GetCorrectAnswer() const override { return FCorrectAnswer; }
    void RefreshAnswerPart() override;
    // The marks change the choice rows as well as the answer block.
    int FirstAnswerPartItem() const override { return FFirstChoiceRVItemNumber; }
    QString GetReviewString() const override;
    int GetUserScore() const override;
    QString GetUserResponseForReview() const override;
    QList<QWidget*> AnswerInputWidgets() const override;
    void ReadOnlyChanged() override;

private:
    bool IsSingleAnswer() const { return (FQuestionType & 0x7F) == 0; }
    bool ChoicesTakeInput() const;
    // The candidate's answer as the rows show it now.
    TMultipleChoiceAnswer CurrentAnswer() const;
    QString CheckedLetters() const;
    int CheckedCount() const;
    void ApplyResponse(const QString& AResponse);
    void UpdateChoiceMarks();
    // The maximum-checked warning; the box is left unchecked.
    void RefuseCheck(QAbstractButton* ABox);
    void ControlClicked(int AIndex, bool AChecked);
    void RowMouseDown(const TRichItemRef& AItem);
    void RaiseAnswerChanged();

    QWidget* FQuestionView = nullptr;
    TSuperRichView* FQuestionSuperRichView = nullptr;
    TRichView* FQuestionRichView = nullptr;
    int FChoiceCount = 0;
    bool FAllowReorderChoices = false;
    bool FLimitRightChoiceCount = false;
    // The correct letters in the question's order, and in display order.
    TMultipleChoiceCorrectAnswer FCorrect;
    QString FCorrectAnswer;
    bool FHasCaseStudy = false;
    QString FCaseStudyTitle;
    TMemoryStream FCaseStudyData;
    std::vector<QPointer<QAbstractButton>> FControls;
    // The controls of the question shown before, by row, kept hidden for the
    // next one: a row of the same kind takes its control back.
    std::vector<QPointer<QAbstractButton>> FSpareControls;
    QAbstractButton* TakeSpareControl(int AIndex, bool ASingle);
    std::vector<int> FChoiceOrder;
    int FFirstChoiceRVItemNumber = -1;
    QPointer<QWidget> FCaseStudyButton;
};

}  // namespace zel
