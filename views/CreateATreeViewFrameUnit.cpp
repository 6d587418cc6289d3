#include "views/CreateATreeViewFrameUnit.h"

#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "platform/SystemColors.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichView.h"
#include "services/ZELRoutine.h"
#include "services/ZELRoutineCore.h"
#include "views/SuperRichView.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace zel {

namespace {

constexpr int kAnswerTextStyle = 7;
constexpr int kTitleTextStyle = 1;
constexpr int kPictureParaStyle = 10;

}  // namespace

TCreateATreeViewFrame::TCreateATreeViewFrame(QWidget* AOwner, TViewFrameBuild ABuild) : TViewFrame(AOwner, ABuild) {
    InitializeFrame();
}

void TCreateATreeViewFrame::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FHorizontalSplitter = new QSplitter(Qt::Vertical, this);
    FHorizontalSplitter->setObjectName(QStringLiteral("HorizontalSplitter"));
    FHorizontalSplitter->setHandleWidth(3);
    FHorizontalSplitter->setChildrenCollapsible(false);
    layout->addWidget(FHorizontalSplitter);
    FQuestionView = CreateQuestionView(FHorizontalSplitter, FQuestionSuperRichView, FQuestionRichView);
    FHorizontalSplitter->addWidget(FQuestionView);

    auto* answerPart = new QWidget(FHorizontalSplitter);
    auto* answerLayout = new QVBoxLayout(answerPart);
    answerLayout->setContentsMargins(0, 0, 0, 0);
    FTreeFrame = new TCreateATreeAnswerFrame(answerPart);
    answerLayout->addWidget(FTreeFrame);
    if (Build() == TViewFrameBuild::vfbPlayer) {
        FExplanationSuperRichView = new TSuperRichView(answerPart);
        FExplanationRichView = FExplanationSuperRichView->RichView();
        FExplanationView = FExplanationSuperRichView;
    } else {
        FExplanationRichView = new TRichView(answerPart);
        FExplanationView = FExplanationRichView;
    }
    FExplanationRichView->setObjectName(QStringLiteral("ExplanationRichView"));
    SetupViewerRichView(FExplanationRichView, true);
    FExplanationView->hide();
    answerLayout->addWidget(FExplanationView);
    FHorizontalSplitter->addWidget(answerPart);
    FHorizontalSplitter->setStretchFactor(1, 1);
    FHorizontalSplitter->setSizes({173, 300});
    connect(FHorizontalSplitter, &QSplitter::splitterMoved, this, [this] { DoSplitterMoved(GetSplitterHeight()); });
    if (Build() == TViewFrameBuild::vfbPlayer)
        connect(FTreeFrame, &TCreateATreeAnswerFrame::OnContentChanged, this,
                [this] { Q_EMIT OnUpdateReviewListAnswer(GetUserResponseForReview()); });
}

void TCreateATreeViewFrame::Clear() {
    TViewFrame::Clear();
    if (FExplanationRichView)
        FExplanationRichView->Clear();
    if (FTreeFrame)
        FTreeFrame->Clear();
    RefreshAnswerPart();
}

void TCreateATreeViewFrame::SetStyle(TRVStyle* AStyle) {
    TViewFrame::SetStyle(AStyle);
    FExplanationRichView->SetStyle(AStyle);
}

TMemoryStream& TCreateATreeViewFrame::GetExplanationStream(TQuestion& AQuestion) {
    if (auto* question = dynamic_cast<TTextStreamQuestion*>(&AQuestion))
        return question->QuestionTextStream();
    return TViewFrame::GetExplanationStream(AQuestion);
}

void TCreateATreeViewFrame::BuildBody(TQuestion& AQuestion) {
    auto* question = dynamic_cast<TTreeQuestion*>(&AQuestion);
    if (!question)
        throw EZELIncorrectFileFormat();
    FTreeFrame->LoadQuestion(*question, false);
}

void TCreateATreeViewFrame::AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream&) {
    const QImage picture = FTreeFrame->CreateAnswerPicture();
    if (picture.isNull())
        return;
    const QString title = FTreeFrame->QuestionType() == 5 && FTreeFrame->ReorderOnly() ? FTreeFrame->SourceTitle()
                                                                                      : FTreeFrame->TargetTitle();
    ACell.Document.AddText(title + QLatin1Char(':'), kTitleTextStyle, kPictureParaStyle);
    ACell.Document.AddPicture(TRichPicture::FromImage(picture), kPictureParaStyle);
}

void TCreateATreeViewFrame::LoadExplanation(TQuestion& AQuestion) {
    TMemoryStream& texts = GetExplanationStream(AQuestion);
    ReadTextBlock(AQuestion, texts, FExplanationData);
    AddAnswerBlock();
    AfterAnswerBlock();
}

void TCreateATreeViewFrame::AddAnswerBlock() {
    if (ColorSchemeMode() == 0 || ColorSchemeMode() == 1) {
        QPalette palette = FExplanationRichView->palette();
        palette.setColor(QPalette::Base, ColorSchemeMode() == 0 ? SystemColor(clWindow) : QColor(Qt::black));
        FExplanationRichView->setPalette(palette);
    }
    TRichTable table(1, 1);
    TRichTableCell& cell = table.Cell(0, 0);
    cell.Document.AddText(LocalizedText(QStringLiteral("ANSWER_BEGIN")), kAnswerTextStyle, 0);
    AddCorrectAnswer(cell, FAnswerData);
    SetInfoTableStyle(table);
    table.Cell(0, 0).VisibleBorders &= ~unsigned(rvsBottom);
    FExplanationRichView->Document().AddTable(table, 0);
    FExplanationRichView->Format();
}

void TCreateATreeViewFrame::RefreshAnswerPart() {
    if (!FExplanationView || !FTreeFrame)
        return;
    FExplanationView->setVisible(AnswerIsVisible());
    FTreeFrame->setVisible(!AnswerIsVisible());
}

int TCreateATreeViewFrame::GetSplitterHeight() const { return FQuestionView ? FQuestionView->height() : 0; }

void TCreateATreeViewFrame::SetSplitterHeight(int AValue) {
    const QList<int> sizes = FHorizontalSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    FHorizontalSplitter->setSizes({AValue, std::max(0, total - AValue)});
}

void TCreateATreeViewFrame::SetScrollToBegin() {
    TViewFrame::SetScrollToBegin();
    if (FExplanationRichView)
        FExplanationRichView->ScrollToBegin();
}

QString TCreateATreeViewFrame::GetReviewString() const {
    if (!FTreeFrame || !FTreeFrame->WasActivity())
        return QString();
    return LocalizedText(FTreeFrame->QuestionType() == 4 ? QStringLiteral("CREATE_A_TREE")
                                                        : QStringLiteral("BUILD_LIST_AND_REORDER"));
}

int TCreateATreeViewFrame::GetUserScore() const { return FTreeFrame->GetUserScore(ComplexityLevel()); }

QString TCreateATreeViewFrame::GetUserResponseForReview() const { return GetReviewString(); }

void TCreateATreeViewFrame::LoadState(TStream* ASourceStream) {
    TViewFrame::LoadState(ASourceStream);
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
        FTreeFrame->SetColorSchemeMode(AMode);
}

void TCreateATreeViewFrame::Reset() {
    TViewFrame::Reset();
    FTreeFrame->Reset();
}

void TCreateATreeViewFrame::MouseWheel2(int X, int Y, int ALParam, int AWParam) {
    TViewFrame::MouseWheel2(X, Y, ALParam, AWParam);
    if (Build() == TViewFrameBuild::vfbPlayer)
        FTreeFrame->MouseWheel2(X, Y, ALParam, AWParam);
}

}  // namespace zel
