/*
 * Connects the tree answer frame to the split view. It creates the frame and passes it the
 * question. State, colour scheme, reset and wheel events go to the base frame first, then to the
 * answer frame. The "Answer:" table is built from the frame's picture of the correct tree or list.
 * In the player build, each content change sends the current review string out through
 * OnUpdateReviewListAnswer, and score and review text come straight from the frame.
 */
#include "views/CreateATreeViewFrameUnit.h"

#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/ZELRoutine.h"
#include "services/ZELRoutineCore.h"
#include "views/controls/SuperRichView.h"
#include "platform/richtext/ShownPicture.h"


namespace zel {

namespace {

constexpr int kAnswerTextStyle = 7;
constexpr int kTitleTextStyle = 1;
constexpr int kPictureParaStyle = 10;

}  // namespace

TCreateATreeViewFrame::TCreateATreeViewFrame(QWidget* AOwner, TViewFrameBuild ABuild) : TSplitAnswerViewFrame(AOwner, ABuild) {
    InitializeFrame();
}

void TCreateATreeViewFrame::CreateControls() {
    FTreeFrame = new TCreateATreeAnswerFrame(this);
    FTreeFrame->setObjectName(QStringLiteral("TreeFrame"));
    CreateSplitControls(FTreeFrame);
    // Only the player build reports answer changes for the review list; the designer's preview
    // does not.
    if (Build() == TViewFrameBuild::vfbPlayer)
        connect(FTreeFrame, &TCreateATreeAnswerFrame::OnContentChanged, this,
                [this] { Q_EMIT OnUpdateReviewListAnswer(GetUserResponseForReview()); });
}

void TCreateATreeViewFrame::ClearAnswerControl() {
    if (FTreeFrame)
        FTreeFrame->Clear();
}

void TCreateATreeViewFrame::BuildBody(TQuestion& AQuestion) {
    auto* question = dynamic_cast<TTreeQuestion*>(&AQuestion);
    // A question of another kind is treated like damaged data, with the same exception
    // LoadQuestion raises.
    if (!question)
        throw EZELIncorrectFileFormat();
    // false: the correct answer is kept for scoring, not placed in the trees.
    FTreeFrame->LoadQuestion(*question, false);
}

void TCreateATreeViewFrame::AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream&) {
    const QImage picture = FTreeFrame->CreateAnswerPicture();
    // With no picture, neither title nor picture is added, so the cell keeps only what the caller
    // wrote before.
    if (picture.isNull())
        return;
    // In reorder-only build lists the source list itself holds the answer, so its title heads the
    // picture; every other case uses the target title.
    const QString title = FTreeFrame->QuestionType() == qtBuildListAndReorder && FTreeFrame->ReorderOnly() ? FTreeFrame->SourceTitle()
                                                                                      : FTreeFrame->TargetTitle();
    ACell.Document.AddText(title + QLatin1Char(':'), InfoTextStyle(kTitleTextStyle), kPictureParaStyle);
    ACell.Document.AddPicture(PictureToShow(picture), kPictureParaStyle);
}

void TCreateATreeViewFrame::AddAnswerBlock() {
    // Every scheme sets it: the view keeps its colour from exam to exam.
    QPalette palette = GetExplanationRichView()->palette();
    palette.setColor(QPalette::Base, SchemeBackgroundColor());
    GetExplanationRichView()->setPalette(palette);
    TRichTable table(1, 1);
    TRichTableCell& cell = table.Cell(0, 0);
    cell.Document.AddText(LocalizedText(QStringLiteral("ANSWER_BEGIN")), kAnswerTextStyle, 0);
    // The answer stream is passed on but unread; the picture comes from the frame's kept correct
    // answer.
    AddCorrectAnswer(cell, FAnswerData);
    SetInfoTableStyle(table);
    table.Cell(0, 0).VisibleBorders &= ~unsigned(rvsBottom);
    AppendAnswerTable(table);
}

QString TCreateATreeViewFrame::GetReviewString() const {
    return FTreeFrame ? FTreeFrame->ReviewString() : QString();
}

int TCreateATreeViewFrame::GetUserScore() const { return FTreeFrame->GetUserScore(ComplexityLevel()); }

QString TCreateATreeViewFrame::GetUserResponseForReview() const { return GetReviewString(); }

void TCreateATreeViewFrame::LoadState(TStream* ASourceStream) {
    TViewFrame::LoadState(ASourceStream);
    // A null stream restores only the base frame. A damaged stream leaves the tree frame
    // unchanged, and its false result is not passed on.
    if (ASourceStream)
        FTreeFrame->LoadState(*ASourceStream);
}

void TCreateATreeViewFrame::SaveState(TStream* ADestStream) {
    TViewFrame::SaveState(ADestStream);
    if (ADestStream)
        FTreeFrame->SaveState(*ADestStream);
}

void TCreateATreeViewFrame::SetColorSchemeMode(int AMode) {
    TViewFrame::SetColorSchemeMode(AMode);
    if (FTreeFrame)
        FTreeFrame->SetColorSchemeMode(AMode, CustomColorScheme);
}

void TCreateATreeViewFrame::Reset() {
    TViewFrame::Reset();
    FTreeFrame->Reset();
}

void TCreateATreeViewFrame::MouseWheel2(int X, int Y, int ALParam, int AWParam) {
    TViewFrame::MouseWheel2(X, Y, ALParam, AWParam);
    // Wheel events reach the trees only in the player build.
    if (Build() == TViewFrameBuild::vfbPlayer)
        FTreeFrame->MouseWheel2(X, Y, ALParam, AWParam);
}

}  // namespace zel
