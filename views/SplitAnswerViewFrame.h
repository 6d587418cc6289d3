#pragma once

// Common part of the drop-and-connect and tree views: the question text
// above a splitter and, below it, the kind's answer control or, while the
// answer shows, the explanation view with the "Answer:" table. The answer
// table is built once per question; showing and hiding the answer only
// trades the two places, so the candidate's answer stays as it is. The
// table is built when the answer first shows.

#include "views/PaneSplitter.h"
#include "views/ViewFrameUnit.h"

namespace zel {

class TSplitAnswerViewFrame : public TViewFrame {
    Q_OBJECT
public:
    QSplitter* HorizontalSplitter() const { return FHorizontalSplitter; }
    QWidget* ExplanationView() const { return FExplanationView; }

    void Clear() override;
    void SetStyle(TRVStyle* AStyle) override;
    void SetSplitterHeight(int AValue) override;
    void SetScrollToBegin() override;

    TRichView* GetQuestionRichView() const override { return FQuestionRichView; }
    TSuperRichView* GetQuestionSuperRichView() const override { return FQuestionSuperRichView; }
    TRichView* GetExplanationRichView() const override { return FExplanationRichView; }
    TSuperRichView* GetExplanationSuperRichView() const override { return FExplanationSuperRichView; }
    QWidget* GetScrollControl() const override { return FQuestionView; }
    // The question's text stream: question text, then the explanation.
    TMemoryStream& GetExplanationStream(TQuestion& AQuestion) override;

protected:
    QList<QWidget*> AnswerInputWidgets() const override { return {AnswerControl()}; }
    using TViewFrame::TViewFrame;

    // Builds the splitter with the question view above and, below, the
    // kind's answer control with the hidden explanation view.
    void CreateSplitControls(QWidget* AAnswerControl);
    // The kind's answer control; the explanation view takes its place.
    virtual QWidget* AnswerControl() const = 0;
    // The kind empties its answer control.
    virtual void ClearAnswerControl() = 0;

    void LoadExplanation(TQuestion& AQuestion) override;
    void RefreshAnswerPart() override;
    void AfterAnswerBlock() override {}
    void RemoveAnswerBlock() override {}
    int GetSplitterHeight() const override;
    // Appends the kind's answer table to the explanation view and formats
    // it.
    void AppendAnswerTable(TRichTable& ATable);

private:
    void BuildAnswerBlock();
    bool FAnswerBlockBuilt = false;
    TPaneSplitter* FHorizontalSplitter = nullptr;
    QWidget* FQuestionView = nullptr;
    TSuperRichView* FQuestionSuperRichView = nullptr;
    TRichView* FQuestionRichView = nullptr;
    QWidget* FAnswerPart = nullptr;
    QWidget* FExplanationView = nullptr;
    TSuperRichView* FExplanationSuperRichView = nullptr;
    TRichView* FExplanationRichView = nullptr;
};

}  // namespace zel
