#pragma once

// The view of create-a-tree (type 4) and build-list-and-reorder (type 5)
// questions: the question text above a splitter, the tree answer frame
// below. While the answer shows, the explanation view (the "Answer:" table
// with the title and picture of the correct tree or list) takes the answer
// frame's place; the candidate's placements stay meanwhile.
//
// QuestionState: the answer frame's. A damaged state is no answer.

#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/ViewFrameUnit.h"

class QSplitter;

namespace zel {

class TCreateATreeViewFrame : public TViewFrame {
    Q_OBJECT
public:
    explicit TCreateATreeViewFrame(QWidget* AOwner = nullptr, TViewFrameBuild ABuild = TViewFrameBuild::vfbPlayer);

    TCreateATreeAnswerFrame* TreeFrame() const { return FTreeFrame; }
    QSplitter* HorizontalSplitter() const { return FHorizontalSplitter; }
    QWidget* ExplanationView() const { return FExplanationView; }

    void LoadState(TStream* ASourceStream) override;
    void SaveState(TStream* ADestStream) override;
    void Reset() override;
    void Clear() override;
    void SetStyle(TRVStyle* AStyle) override;
    void SetColorSchemeMode(int AMode) override;
    void SetSplitterHeight(int AValue) override;
    void SetScrollToBegin() override;
    void MouseWheel2(int X, int Y, int ALParam, int AWParam) override;

    TRichView* GetQuestionRichView() const override { return FQuestionRichView; }
    TSuperRichView* GetQuestionSuperRichView() const override { return FQuestionSuperRichView; }
    TRichView* GetExplanationRichView() const override { return FExplanationRichView; }
    TSuperRichView* GetExplanationSuperRichView() const override { return FExplanationSuperRichView; }
    QWidget* GetScrollControl() const override { return FQuestionView; }
    TMemoryStream& GetExplanationStream(TQuestion& AQuestion) override;

protected:
    void CreateControls() override;
    void BuildBody(TQuestion& AQuestion) override;
    void AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) override;
    void LoadExplanation(TQuestion& AQuestion) override;
    void RefreshAnswerPart() override;
    void AddAnswerBlock() override;
    void AfterAnswerBlock() override {}
    void RemoveAnswerBlock() override {}
    int GetSplitterHeight() const override;
    QString GetReviewString() const override;
    int GetUserScore() const override;
    QString GetUserResponseForReview() const override;

private:
    QSplitter* FHorizontalSplitter = nullptr;
    QWidget* FQuestionView = nullptr;
    TSuperRichView* FQuestionSuperRichView = nullptr;
    TRichView* FQuestionRichView = nullptr;
    QWidget* FExplanationView = nullptr;
    TSuperRichView* FExplanationSuperRichView = nullptr;
    TRichView* FExplanationRichView = nullptr;
    TCreateATreeAnswerFrame* FTreeFrame = nullptr;
};

}  // namespace zel
