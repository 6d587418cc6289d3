#include "views/DropAndConnectViewFrameUnit.h"

#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/SystemColors.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/richtext/RichView.h"
#include "services/FlatPanels.h"
#include "services/ZELRoutine.h"
#include "services/ZELRoutineCore.h"
#include "views/SuperRichView.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace zel {

namespace {

constexpr int kAnswerTextStyle = 7;
constexpr int kPictureParaStyle = 8;

QColor SchemeColor(int AMode, const TCustomColorScheme& AScheme) {
    if (AMode == 1)
        return Qt::black;
    if (AMode == 2)
        return AScheme.BackgroundColor;
    return SystemColor(clWindow);
}

}  // namespace

TDropAndConnectViewFrame::TDropAndConnectViewFrame(QWidget* AOwner, TViewFrameBuild ABuild)
    : TViewFrame(AOwner, ABuild) {
    InitializeFrame();
    LoadConnectorTypeNames();
}

TDropAndConnectViewFrame::~TDropAndConnectViewFrame() { FDropAndConnectEngine.reset(); }

void TDropAndConnectViewFrame::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FHorizontalSplitter = new QSplitter(Qt::Vertical, this);
    FHorizontalSplitter->setObjectName(QStringLiteral("HorizontalSplitter"));
    FHorizontalSplitter->setHandleWidth(3);
    FHorizontalSplitter->setChildrenCollapsible(false);
    layout->addWidget(FHorizontalSplitter);
    FQuestionView = CreateQuestionView(FHorizontalSplitter, FQuestionSuperRichView, FQuestionRichView);
    FHorizontalSplitter->addWidget(FQuestionView);

    FAnswerPart = new QWidget(FHorizontalSplitter);
    auto* answerLayout = new QVBoxLayout(FAnswerPart);
    answerLayout->setContentsMargins(0, 0, 0, 0);
    FDragArea = new TFlatScrollBox(FAnswerPart);
    FDragArea->setObjectName(QStringLiteral("DragArea"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    FDragArea->setFont(font);
    FDragArea->setFocusPolicy(Qt::StrongFocus);
    answerLayout->addWidget(FDragArea);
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
    FHorizontalSplitter->setStretchFactor(1, 1);
    FHorizontalSplitter->setSizes({173, 300});
    connect(FHorizontalSplitter, &QSplitter::splitterMoved, this, [this] { DoSplitterMoved(GetSplitterHeight()); });

    FRelationshipPopupMenu = new QMenu(this);
    FRelationshipPopupMenu->setObjectName(QStringLiteral("RelationshipPopupMenu"));
    FmnuRelationshipReverse = FRelationshipPopupMenu->addAction(LocalizedText(QStringLiteral("mnuRelationshipReverse")));
    FmnuRelationshipReverse->setObjectName(QStringLiteral("mnuRelationshipReverse"));
    FacRelationshipDelete = new QAction(LocalizedText(QStringLiteral("mnuRelationshipDelete")), this);
    FacRelationshipDelete->setObjectName(QStringLiteral("acRelationshipDelete"));
    FmnuRelationshipDelete = FacRelationshipDelete;
    FRelationshipPopupMenu->addAction(FacRelationshipDelete);
    if (Build() == TViewFrameBuild::vfbPlayer) {
        FacRelationshipDelete->setShortcut(QKeySequence(Qt::Key_Delete));
        FacRelationshipDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        FDragArea->addAction(FacRelationshipDelete);
    }
    connect(FmnuRelationshipReverse, &QAction::triggered, this, [this] {
        if (TRelationship* relationship = FDropAndConnectEngine->SelectedRelationship())
            FDropAndConnectEngine->ReverseRelationship(relationship);
    });
    connect(FacRelationshipDelete, &QAction::triggered, this, [this] {
        if (TRelationship* relationship = FDropAndConnectEngine->SelectedRelationship())
            FDropAndConnectEngine->DeleteRelationship(relationship);
    });

    FDropAndConnectEngine = std::make_unique<TDropAndConnectEngine>(this, FDragArea, FRelationshipPopupMenu, nullptr);
    FDropAndConnectEngine->SetCustomColorScheme(CustomColorScheme);
    FDropAndConnectEngine->SetColorSchemeMode(ColorSchemeMode());
    if (Build() == TViewFrameBuild::vfbPlayer)
        FDropAndConnectEngine->OnContentChanged = [this](QObject*) { AnswerChanged(); };
}

void TDropAndConnectViewFrame::AnswerChanged() { Q_EMIT OnUpdateReviewListAnswer(GetUserResponseForReview()); }

void TDropAndConnectViewFrame::Clear() {
    TViewFrame::Clear();
    if (FExplanationRichView)
        FExplanationRichView->Clear();
    if (FDropAndConnectEngine)
        FDropAndConnectEngine->Clear();
    RefreshAnswerPart();
}

void TDropAndConnectViewFrame::SetStyle(TRVStyle* AStyle) {
    TViewFrame::SetStyle(AStyle);
    FExplanationRichView->SetStyle(AStyle);
}

TMemoryStream& TDropAndConnectViewFrame::GetExplanationStream(TQuestion& AQuestion) {
    if (auto* question = dynamic_cast<TTextStreamQuestion*>(&AQuestion))
        return question->QuestionTextStream();
    return TViewFrame::GetExplanationStream(AQuestion);
}

void TDropAndConnectViewFrame::BuildBody(TQuestion& AQuestion) {
    auto* question = dynamic_cast<TDropAndConnectQuestion*>(&AQuestion);
    if (!question)
        throw EZELIncorrectFileFormat();
    FDropAndConnectEngine->LoadQuestionData(*question, question->FormatVersion);
    FDropAndConnectEngine->StoreCorrectAnswerData(*question);
}

void TDropAndConnectViewFrame::AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream&) {
    const QImage picture = FDropAndConnectEngine->CreateAnswerPicture();
    if (!picture.isNull())
        ACell.Document.AddPicture(TRichPicture::FromImage(picture), kPictureParaStyle);
}

void TDropAndConnectViewFrame::LoadExplanation(TQuestion& AQuestion) {
    TMemoryStream& texts = GetExplanationStream(AQuestion);
    ReadTextBlock(AQuestion, texts, FExplanationData);
    AddAnswerBlock();
    AfterAnswerBlock();
}

void TDropAndConnectViewFrame::AddAnswerBlock() {
    QPalette palette = FExplanationRichView->palette();
    palette.setColor(QPalette::Base, SchemeColor(ColorSchemeMode(), CustomColorScheme));
    FExplanationRichView->setPalette(palette);
    TRichTable table(1, 1);
    SetInfoTableStyle(table);
    TRichTableCell& cell = table.Cell(0, 0);
    cell.VisibleBorders &= ~unsigned(rvsBottom);
    cell.Document.AddText(LocalizedText(QStringLiteral("ANSWER_BEGIN")), kAnswerTextStyle, 0);
    AddCorrectAnswer(cell, FAnswerData);
    FExplanationRichView->Document().AddTable(table, 0);
    FExplanationRichView->Format();
}

void TDropAndConnectViewFrame::RefreshAnswerPart() {
    // Nothing is rebuilt: the two parts only trade places.
    if (!FExplanationView || !FDragArea)
        return;
    FExplanationView->setVisible(AnswerIsVisible());
    FDragArea->setVisible(!AnswerIsVisible());
}

int TDropAndConnectViewFrame::GetSplitterHeight() const { return FQuestionView ? FQuestionView->height() : 0; }

void TDropAndConnectViewFrame::SetSplitterHeight(int AValue) {
    const QList<int> sizes = FHorizontalSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    FHorizontalSplitter->setSizes({AValue, std::max(0, total - AValue)});
}

QString TDropAndConnectViewFrame::GetReviewString() const {
    if (!FDropAndConnectEngine || FDropAndConnectEngine->Incomplete())
        return QString();
    return LocalizedText(QStringLiteral("DROP_AND_CONNECT"));
}

int TDropAndConnectViewFrame::GetUserScore() const { return FDropAndConnectEngine->GetUserScore(ComplexityLevel()); }

QString TDropAndConnectViewFrame::GetUserResponseForReview() const {
    if (Build() == TViewFrameBuild::vfbPlayer)
        return GetReviewString();
    const QString review = QLatin1Char('[') + GetReviewString() + QLatin1Char(']');
    return review == QStringLiteral("[]") ? LocalizedText(QStringLiteral("NONE_RESPONSE")) : review;
}

void TDropAndConnectViewFrame::LoadState(TStream* ASourceStream) {
    TViewFrame::LoadState(ASourceStream);
    if (ASourceStream)
        FDropAndConnectEngine->LoadState(*ASourceStream, *ASourceStream);
}

void TDropAndConnectViewFrame::SaveState(TStream* ADestStream) {
    TViewFrame::SaveState(ADestStream);
    if (ADestStream)
        FDropAndConnectEngine->SaveState(*ADestStream, *ADestStream);
}

void TDropAndConnectViewFrame::SetColorSchemeMode(int AMode) {
    TViewFrame::SetColorSchemeMode(AMode);
    if (FDropAndConnectEngine) {
        FDropAndConnectEngine->SetCustomColorScheme(CustomColorScheme);
        FDropAndConnectEngine->SetColorSchemeMode(AMode);
    }
}

void TDropAndConnectViewFrame::Reset() {
    TViewFrame::Reset();
    FDropAndConnectEngine->Reset();
}

}  // namespace zel
