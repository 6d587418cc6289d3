#pragma once

// The view of create-a-tree (type 4) and build-list-and-reorder (type 5)
// questions: the question text above a splitter, the tree answer frame
// below. While the answer shows, the explanation view (the "Answer:" table
// with the title and picture of the correct tree or list) takes the answer
// frame's place; the candidate's placements stay meanwhile.
//
// QuestionState: the answer frame's. A damaged state is no answer.

#include "views/CreateATreeAnswerFrameUnit.h"
#include "views/SplitAnswerViewFrame.h"

namespace zel {

class TCreateATreeViewFrame : public TSplitAnswerViewFrame {
    Q_OBJECT
public:
    explicit TCreateATreeViewFrame(QWidget* AOwner = nullptr, TViewFrameBuild ABuild = TViewFrameBuild::vfbPlayer);

    TCreateATreeAnswerFrame* TreeFrame() const { return FTreeFrame; }

    void LoadState(TStream* ASourceStream) override;
    void SaveState(TStream* ADestStream) override;
    void Reset() override;
    void SetColorSchemeMode(int AMode) override;
    void MouseWheel2(int X, int Y, int ALParam, int AWParam) override;

protected:
    void CreateControls() override;
    QWidget* AnswerControl() const override { return FTreeFrame; }
    void ClearAnswerControl() override;
    void ReadOnlyChanged() override { FTreeFrame->SetReadOnly(ReadOnly()); }
    void BuildBody(TQuestion& AQuestion) override;
    void AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) override;
    void AddAnswerBlock() override;
    QString GetReviewString() const override;
    int GetUserScore() const override;
    QString GetUserResponseForReview() const override;

private:
    TCreateATreeAnswerFrame* FTreeFrame = nullptr;
};

}  // namespace zel
