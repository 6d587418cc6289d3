#include "views/PictureViewFrame.h"

#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "platform/Colors.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/ZELRoutine.h"
#include "views/controls/SuperRichView.h"
#include "views/controls/SuperScrollBar.h"
#include "platform/richtext/ShownPicture.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace zel {

namespace {

constexpr int kAnswerTextStyle = 7;
constexpr int kPictureParaStyle = 8;

const char* ImageFormatOfType(quint8 AImageType) {
    switch (AImageType) {
    case 1:
        return "GIF";
    case 2:
        return "JPEG";
    case 3:
        return "PNG";
    default:
        return nullptr;
    }
}

}  // namespace

TPictureViewFrame::TPictureViewFrame(QWidget* AOwner, TViewFrameBuild ABuild, int AQuestionHeight)
    : TViewFrame(AOwner, ABuild), FQuestionHeight(AQuestionHeight) {}

void TPictureViewFrame::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setObjectName(QStringLiteral("HorizontalSplitter"));
    FSplitter->setHandleWidth(3);
    FSplitter->setChildrenCollapsible(false);
    FSplitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: #BCBBB8; }"));
    layout->addWidget(FSplitter);

    FQuestionView = CreateQuestionView(FSplitter, FSuperRichView, FQuestionRichView);

    FWhitePanel = new QWidget(FSplitter);
    FWhitePanel->setObjectName(QStringLiteral("WhitePanel"));
    FWhitePanel->setAutoFillBackground(true);
    auto* stack = new QStackedLayout(FWhitePanel);
    stack->setContentsMargins(0, 0, 0, 0);
    FSuperScrollView = new TSuperScrollView(FWhitePanel);
    FSuperScrollView->setObjectName(QStringLiteral("SuperScrollView"));
    FSuperScrollView->ScrollView()->SetBitmapAlign(baCenter);
    stack->addWidget(FSuperScrollView);
    FExplanationRichView = new TSuperRichView(FWhitePanel);
    FAnswerRichView = FExplanationRichView->RichView();
    FAnswerRichView->setObjectName(QStringLiteral("ExplanationRichView"));
    FAnswerRichView->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    stack->addWidget(FExplanationRichView);
    stack->setCurrentWidget(FSuperScrollView);

    FSplitter->addWidget(FQuestionView);
    FSplitter->addWidget(FWhitePanel);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({FQuestionHeight, 400});

    SetupViewerRichView(FAnswerRichView, true);
    connect(FAnswerRichView, &TRichView::Jump, this, [this](const TRichItemRef&, const QString& ATag) {
        OpenUrl(this, ATag);
    });

    TNewScrollView32* picture = FSuperScrollView->ScrollView();
    connect(picture, &TLayerImageView::MouseDown, this,
            [this](Qt::MouseButton AButton, Qt::KeyboardModifiers, int AX, int AY, TCustomLayer* ALayer) {
                ScrollViewMouseDown(AButton, AX, AY, ALayer);
            });
    connect(picture, &TLayerImageView::MouseMove, this,
            [this](Qt::KeyboardModifiers, int AX, int AY, TCustomLayer* ALayer) { ScrollViewMouseMove(AX, AY, ALayer); });
    connect(picture, &TLayerImageView::MouseUp, this,
            [this](Qt::MouseButton AButton, Qt::KeyboardModifiers, int AX, int AY, TCustomLayer* ALayer) {
                ScrollViewMouseUp(AButton, AX, AY, ALayer);
            });
    connect(picture, &TLayerImageView::MouseLeave, this, [this] { ScrollViewMouseLeave(); });
}

TNewScrollView32* TPictureViewFrame::PictureView() const { return FSuperScrollView->ScrollView(); }

TLayerCollection& TPictureViewFrame::Layers() const { return FSuperScrollView->ScrollView()->Layers(); }

bool TPictureViewFrame::HasPicture() const { return !PictureView()->BitmapEmpty(); }

TMemoryStream& TPictureViewFrame::GetExplanationStream(TQuestion& AQuestion) {
    auto* question = dynamic_cast<TTextStreamQuestion*>(&AQuestion);
    if (!question)
        throw EZELIncorrectFileFormat();
    return question->QuestionTextStream();
}

void TPictureViewFrame::SetStyle(TRVStyle* AStyle) {
    TViewFrame::SetStyle(AStyle);
    FAnswerRichView->SetStyle(AStyle);
}

void TPictureViewFrame::SetScrollToBegin() {
    TViewFrame::SetScrollToBegin();
    FAnswerRichView->ScrollToBegin();
}

void TPictureViewFrame::UpdateScrollView() {
    TViewFrame::UpdateScrollView();
    TScrollViewSuperScrollBar* bar = FSuperScrollView->HSuperScrollBar();
    bar->SetPosition(0);
    bar->PerformScroll();
    PictureView()->SetOffsetHorz(0);
}

bool TPictureViewFrame::LoadBackground(TImageQuestion& AQuestion) {
    FBackground = QImage();
    const char* format = ImageFormatOfType(AQuestion.ImageType);
    if (format && AQuestion.BackgroundImage().Size() > 0)
        FBackground = QImage::fromData(AQuestion.BackgroundImage().Bytes(), format);
    if (!FBackground.isNull())
        FBackground = FBackground.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    PictureView()->SetBitmap(FBackground);
    return !FBackground.isNull();
}

void TPictureViewFrame::Clear() {
    TViewFrame::Clear();
    FAnswerRichView->Clear();
    Layers().Clear();
    PictureView()->ClearBitmap();
    FBackground = QImage();
    FSuperScrollView->UpdateScrollInfo();
    FQuestionBuilt = false;
    FAnswerBuilt = false;
    ShowAnswerView(false);
}

void TPictureViewFrame::LoadExplanation(TQuestion& AQuestion) {
    ReadTextBlock(AQuestion, GetExplanationStream(AQuestion), FExplanationData);
    FQuestionBuilt = true;
    FAnswerBuilt = false;
    ShowAnswerView(FAnswerIsVisible);
}

void TPictureViewFrame::BuildAnswerView() {
    // The answer depends on the question alone: it is built the first time it
    // is shown (encoding its picture is the slow part) and only shown or
    // hidden afterwards.
    FAnswerBuilt = true;
    QPalette palette = FAnswerRichView->palette();
    palette.setColor(QPalette::Base, FColorSchemeMode == csmBlack ? QColor(0, 0, 0)
                                                                   : QGuiApplication::palette().color(QPalette::Base));
    FAnswerRichView->setPalette(palette);
    TRichDocument& document = FAnswerRichView->Document();
    document.Clear();
    TRichTable table(1, 1);
    TRichTableCell& cell = table.Cell(0, 0);
    cell.Document.AddText(LocalizedText(QStringLiteral("ANSWER_BEGIN")), kAnswerTextStyle, 0);
    AddCorrectAnswer(cell, FAnswerData);
    if (!FSectionTitle.isEmpty() && FSectionTitle != LocalizedText(QStringLiteral("WITHOUT_SECTION")))
        cell.Document.AddText(LocalizedText(QStringLiteral("SECTION")) + QStringLiteral(": ") + FSectionTitle,
                              kAnswerTextStyle, 0);
    SetInfoTableStyle(table);
    cell.VisibleBorders &= ~unsigned(rvsBottom);
    document.AddTable(table, 0);
    FAnswerRichView->Format();
}

void TPictureViewFrame::AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) {
    (void)AAnswerData;
    const QImage picture = MakeAnswerPicture();
    if (!picture.isNull())
        ACell.Document.AddPicture(PictureToShow(picture), kPictureParaStyle);
}

void TPictureViewFrame::ShowAnswerView(bool AVisible) {
    if (AVisible && !FAnswerBuilt && FQuestionBuilt)
        BuildAnswerView();
    auto* stack = static_cast<QStackedLayout*>(FWhitePanel->layout());
    stack->setCurrentWidget(AVisible ? static_cast<QWidget*>(FExplanationRichView)
                                     : static_cast<QWidget*>(FSuperScrollView));
}

void TPictureViewFrame::RefreshAnswerPart() { ShowAnswerView(FAnswerIsVisible); }

}  // namespace zel
