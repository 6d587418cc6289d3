/*
 * Lays out a question view above a splitter and, below it, a part holding the kind's answer
 * control and a hidden explanation view, then swaps which of those two shows. The explanation text
 * is read on each load, but the answer table is added only when the answer is visible and not yet
 * built; FAnswerBlockBuilt records that until the next load or Clear. RefreshAnswerPart is where
 * the block is built on demand and where both visibilities are set.
 */
#include "views/SplitAnswerViewFrame.h"

#include "model/ZELQuestion.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/ZELRoutine.h"
#include "views/controls/SuperRichView.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace zel {

void TSplitAnswerViewFrame::CreateSplitControls(QWidget* AAnswerControl) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Qt::Vertical stacks the panes top to bottom: the question view first, the answer part
    // second.
    FHorizontalSplitter = new TPaneSplitter(Qt::Vertical, this);
    FHorizontalSplitter->setObjectName(QStringLiteral("HorizontalSplitter"));
    FHorizontalSplitter->setHandleWidth(3);
    layout->addWidget(FHorizontalSplitter);
    FQuestionView = CreateQuestionView(FHorizontalSplitter, FQuestionSuperRichView, FQuestionRichView);
    FHorizontalSplitter->addWidget(FQuestionView);

    FAnswerPart = new QWidget(FHorizontalSplitter);
    auto* answerLayout = new QVBoxLayout(FAnswerPart);
    answerLayout->setContentsMargins(0, 0, 0, 0);
    AAnswerControl->setParent(FAnswerPart);
    answerLayout->addWidget(AAnswerControl);
    // The player build wraps the rich view in a super rich view; in either build
    // FExplanationRichView is the inner view and FExplanationView the widget placed in the layout.
    if (Build() == TViewFrameBuild::vfbPlayer) {
        FExplanationSuperRichView = new TSuperRichView(FAnswerPart);
        FExplanationRichView = FExplanationSuperRichView->RichView();
        FExplanationView = FExplanationSuperRichView;
    } else {
        FExplanationRichView = new TRichView(FAnswerPart);
        FExplanationView = FExplanationRichView;
    }
    FExplanationRichView->setObjectName(QStringLiteral("ExplanationRichView"));
    SetupViewerRichView(FExplanationRichView, true);
    FExplanationView->hide();
    answerLayout->addWidget(FExplanationView);
    FHorizontalSplitter->addWidget(FAnswerPart);
    // Extra height goes to the answer part, so resizing the frame keeps the question pane at its
    // set height.
    FHorizontalSplitter->setStretchFactor(1, 1);
    FHorizontalSplitter->SetFirstPaneHeight(173);
    // Each drag of the handle reports the new first-pane height to DoSplitterMoved.
    connect(FHorizontalSplitter, &QSplitter::splitterMoved, this, [this] { DoSplitterMoved(GetSplitterHeight()); });
}

void TSplitAnswerViewFrame::Clear() {
    TViewFrame::Clear();
    if (FExplanationRichView)
        FExplanationRichView->Clear();
    // Reset so the answer table is built again for the next question; the explanation text was
    // emptied just above.
    FAnswerBlockBuilt = false;
    ClearAnswerControl();
    RefreshAnswerPart();
}

void TSplitAnswerViewFrame::SetStyle(TRVStyle* AStyle) {
    TViewFrame::SetStyle(AStyle);
    if (FExplanationRichView)
        FExplanationRichView->SetStyle(AStyle);
}

void TSplitAnswerViewFrame::SetScrollToBegin() {
    TViewFrame::SetScrollToBegin();
    if (FExplanationRichView)
        FExplanationRichView->ScrollToBegin();
}

TMemoryStream& TSplitAnswerViewFrame::GetExplanationStream(TQuestion& AQuestion) {
    if (auto* question = dynamic_cast<TTextStreamQuestion*>(&AQuestion))
        return question->QuestionTextStream();
    return TViewFrame::GetExplanationStream(AQuestion);
}

void TSplitAnswerViewFrame::LoadExplanation(TQuestion& AQuestion) {
    // The answer table (with its drawn picture) is built when the answer
    // first shows: most questions are answered without it.
    ReadTextBlock(AQuestion, GetExplanationStream(AQuestion), FExplanationData);
    FAnswerBlockBuilt = false;
    if (AnswerIsVisible())
        BuildAnswerBlock();
}

void TSplitAnswerViewFrame::BuildAnswerBlock() {
    FAnswerBlockBuilt = true;
    AddAnswerBlock();
    AfterAnswerBlock();
}

void TSplitAnswerViewFrame::AppendAnswerTable(TRichTable& ATable) {
    FExplanationRichView->Document().AddTable(ATable, 0);
    FExplanationRichView->Format();
}

void TSplitAnswerViewFrame::RefreshAnswerPart() {
    QWidget* answer = AnswerControl();
    // Nothing to do before CreateSplitControls has run or while the kind has no answer control.
    if (!FExplanationView || !answer)
        return;
    if (AnswerIsVisible() && QuestionIsLoaded() && !FAnswerBlockBuilt)
        BuildAnswerBlock();
    // Exactly one of the two is shown; hiding the answer control leaves its contents as the
    // candidate left them.
    FExplanationView->setVisible(AnswerIsVisible());
    answer->setVisible(!AnswerIsVisible());
}

int TSplitAnswerViewFrame::GetSplitterHeight() const {
    // Zero before the splitter exists; SetSplitterHeight below has no such check and needs
    // CreateSplitControls to have run.
    return FHorizontalSplitter ? FHorizontalSplitter->FirstPaneHeight() : 0;
}

void TSplitAnswerViewFrame::SetSplitterHeight(int AValue) {
    FHorizontalSplitter->SetFirstPaneHeight(AValue);
}

}  // namespace zel
