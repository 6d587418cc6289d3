/*
 * Builds and runs the shared part of the picture question views: a vertical splitter with the
 * question view on top and, below it, a stacked panel that shows the picture view, a too-large
 * message or the answer view. LoadBackground decodes the question's picture once into a file-wide
 * cache, sets the view's bitmap and works out the reduced scale for answer pictures. Subclasses
 * then draw their answer on AnswerCanvas, using ToAnswer coordinates. The answer view is built
 * lazily: LoadExplanation marks the question built, and the first ShowAnswerView(true) after that
 * builds the answer table with MakeAnswerPicture. Clear resets every picture field and both build
 * flags.
 */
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
#include "services/base/TextFormat.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QPalette>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zel {

namespace {

constexpr int kAnswerTextStyle = 7;
constexpr int kPictureParaStyle = 8;

// Maps the stored image type onto a Qt reader format name; any other value gives null, which
// LoadBackground treats as no picture.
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

// Whether a picture of ASize, read as AFormat, fits what the views hold: its
// pixels within our limit, and the image the reader makes within Qt's own
// allocation limit (a reader format deeper than ours, such as 16-bit
// channels, needs more than the shown copy).
bool PictureFits(const QSize& ASize, QImage::Format AFormat) {
    if (!ASize.isValid())
        return true;  // the reader cannot tell: let decoding decide
    // 64-bit arithmetic keeps the product from overflowing int. Worked: 8000 x 6000 is 48,000,000
    // pixels, above kMaxPicturePixels, so the picture is refused without being decoded.
    const qint64 pixels = qint64(ASize.width()) * ASize.height();
    if (pixels > TPictureViewFrame::kMaxPicturePixels)
        return false;
    // Bits per pixel of the reader's format, never less than 32 because the shown copy is 32-bit
    // ARGB; an unknown format counts as 32, and a 64-bit format doubles the byte estimate.
    const int depth =
        AFormat == QImage::Format_Invalid ? 32 : std::max<int>(QImage::toPixelFormat(AFormat).bitsPerPixel(), 32);
    // allocationLimit() is in megabytes, and a value of 0 or less means no limit, so only the
    // pixel count applies then. Worked: 5000 x 4000 at depth 32 needs 80,000,000 bytes, which fits
    // under a limit of 256 (268,435,456 bytes).
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    return limit <= 0 || pixels * depth / 8 <= limit;
}

// The last background decoded, with the bytes and type it came from: a
// question shown again (a zoom step reloads it, and candidates go back and
// forth) takes the picture from here instead of decoding it again. One
// picture for all the views, so holding it never adds a second large one.
struct TDecodedBackground {
    // Bytes and ImageType are the cache key; Size and TooLarge are kept as well, so a refused
    // picture is not read again either, and Image stays null for it.
    QByteArray Bytes;
    quint8 ImageType = 0;
    QImage Image;
    QSize Size;
    bool TooLarge = false;
};

// A function-local static, created on first use and shared by every frame in the program.
TDecodedBackground& LastDecodedBackground() {
    static TDecodedBackground last;
    return last;
}

}  // namespace

// AQuestionHeight is only stored here; CreateControls gives it to the splitter as the top pane's
// height, so it takes effect once the controls exist.
TPictureViewFrame::TPictureViewFrame(QWidget* AOwner, TViewFrameBuild ABuild, int AQuestionHeight)
    : TViewFrame(AOwner, ABuild), FQuestionHeight(AQuestionHeight) {}

void TPictureViewFrame::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FSplitter = new TPaneSplitter(Qt::Vertical, this);
    FSplitter->setObjectName(QStringLiteral("HorizontalSplitter"));
    FSplitter->setHandleWidth(3);
    layout->addWidget(FSplitter);

    FQuestionView = CreateQuestionView(FSplitter, FSuperRichView, FQuestionRichView);

    FWhitePanel = new QWidget(FSplitter);
    FWhitePanel->setObjectName(QStringLiteral("WhitePanel"));
    FWhitePanel->setAutoFillBackground(true);
    // The stack's three pages are the picture view, the too-large message and the answer view, in
    // that order; ShowAnswerView picks among them, and the picture view is current at the start.
    auto* stack = new QStackedLayout(FWhitePanel);
    stack->setContentsMargins(0, 0, 0, 0);
    FSuperScrollView = new TSuperScrollView(FWhitePanel);
    FSuperScrollView->setObjectName(QStringLiteral("SuperScrollView"));
    FSuperScrollView->ScrollView()->SetBitmapAlign(baCenter);
    stack->addWidget(FSuperScrollView);
    FPictureMessage = new QLabel(FWhitePanel);
    FPictureMessage->setObjectName(QStringLiteral("PictureMessageLabel"));
    FPictureMessage->setAlignment(Qt::AlignCenter);
    FPictureMessage->setWordWrap(true);
    FPictureMessage->setMargin(20);
    stack->addWidget(FPictureMessage);
    FExplanationRichView = new TSuperRichView(FWhitePanel);
    // FAnswerRichView is the rich view inside the explanation's super view, so both names refer to
    // the answer page.
    FAnswerRichView = FExplanationRichView->RichView();
    FAnswerRichView->setObjectName(QStringLiteral("ExplanationRichView"));
    FAnswerRichView->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    stack->addWidget(FExplanationRichView);
    stack->setCurrentWidget(FSuperScrollView);

    FSplitter->addWidget(FQuestionView);
    FSplitter->addWidget(FWhitePanel);
    // Stretch factor 1 on the lower pane gives it all the extra height on a resize, so the
    // question pane keeps the height it was given.
    FSplitter->setStretchFactor(1, 1);
    FSplitter->SetFirstPaneHeight(FQuestionHeight);
    // The handle is coloured through its palette: a style sheet on the
    // splitter would hand the views below it to the style-sheet style, which
    // puts their own palettes back over the colour scheme's.
    QSplitterHandle* handle = FSplitter->handle(1);
    QPalette handlePalette = handle->palette();
    handlePalette.setColor(QPalette::Window, QColor(0xBC, 0xBB, 0xB8));
    handle->setPalette(handlePalette);
    handle->setAutoFillBackground(true);

    SetupViewerRichView(FAnswerRichView, true);
    // Links in the answer view open through OpenUrl, using the item's tag as the address.
    connect(FAnswerRichView, &TRichView::Jump, this, [this](const TRichItemRef&, const QString& ATag) {
        OpenUrl(this, ATag);
    });

    TNewScrollView32* picture = FSuperScrollView->ScrollView();
    // The picture view's mouse signals are forwarded to the subclass hooks, dropping the modifiers
    // that the hooks don't take.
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

// Throws EZELIncorrectFileFormat when the question carries no text stream, so a question of the
// wrong kind stops the load instead of giving an empty explanation.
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
    // After the base update, both the horizontal bar and the view's own offset go back to 0, so a
    // new question starts at the picture's left edge and the bar agrees with the view.
    TScrollViewSuperScrollBar* bar = FSuperScrollView->HSuperScrollBar();
    bar->SetPosition(0);
    bar->PerformScroll();
    PictureView()->SetOffsetHorz(0);
}

bool TPictureViewFrame::LoadBackground(TImageQuestion& AQuestion) {
    // Every picture field is reset first, so a question without a usable picture keeps nothing
    // from the previous one.
    FBackground = QImage();
    FPictureTooLarge = false;
    FPictureSize = QSize();
    FAnswerScale = 1.0;
    const char* format = ImageFormatOfType(AQuestion.ImageType);
    if (format && AQuestion.BackgroundImage().Size() > 0) {
        QByteArray bytes = AQuestion.BackgroundImage().Bytes();
        TDecodedBackground& last = LastDecodedBackground();
        // A cache hit needs both the type and the bytes to match; the stored QImage is then
        // reused, and because QImage shares its data, no pixels are copied.
        if (last.ImageType != AQuestion.ImageType || last.Bytes != bytes) {
            // The picture kept before goes first, so two never live at once.
            last = TDecodedBackground();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, format);
            // Only the header is read here, for the size and format; the full decode below happens
            // only when the picture fits.
            last.Size = reader.size();
            last.TooLarge = !PictureFits(last.Size, reader.imageFormat());
            // Converted where it lies when the depth allows, so no second
            // full-size copy is made.
            if (!last.TooLarge)
                last.Image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            last.Bytes = bytes;
            last.ImageType = AQuestion.ImageType;
        }
        // FPictureSize comes from the header even for a refused picture, so the message can quote
        // its dimensions.
        FPictureSize = last.Size;
        FPictureTooLarge = last.TooLarge;
        FBackground = last.Image;
    }
    if (!FBackground.isNull()) {
        // Worked: a 4096 x 3000 picture has a longest side of 4096, above kMaxAnswerSide 2048, so
        // FAnswerScale is 0.5 and the answer canvas is 2048 x 1500; a 1500 x 1000 picture keeps
        // scale 1.
        const int side = std::max(FBackground.width(), FBackground.height());
        if (side > kMaxAnswerSide)
            FAnswerScale = double(kMaxAnswerSide) / side;
    }
    // A null image is set too, which clears the bitmap of the previous question.
    PictureView()->SetBitmap(FBackground);
    if (FPictureTooLarge) {
        // The message sits where the picture would, in the picture's colours.
        QPalette palette = FPictureMessage->palette();
        const QColor back = PictureView()->Color();
        palette.setColor(QPalette::Window, back);
        // The text contrasts with the view's background colour: white when the lightness is below
        // 128, black otherwise.
        palette.setColor(QPalette::WindowText, back.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black));
        FPictureMessage->setPalette(palette);
        FPictureMessage->setAutoFillBackground(true);
        FPictureMessage->setText(PictureMessageText());
    }
    FPictureMessage->setVisible(FPictureTooLarge);
    // A refused picture returns false just like a missing one, so BuildBody adds no marker or aim
    // layers for it.
    return !FBackground.isNull();
}

QString TPictureViewFrame::PictureMessageText() const {
    // Fills the localized template's placeholders with the width and height that the file
    // declares.
    return FormatText(LocalizedText(QStringLiteral("PICTURE_TOO_LARGE_MESSAGE")),
                      {QString::number(FPictureSize.width()), QString::number(FPictureSize.height())});
}

// Null without a background. At scale 1 it returns a detached copy, so drawing on it never touches
// FBackground, which the picture view and the cache share.
QImage TPictureViewFrame::AnswerCanvas() const {
    if (FBackground.isNull())
        return QImage();
    if (FAnswerScale >= 1.0)
        return FBackground.copy();
    // Each side is rounded and kept at 1 or more, so a very thin picture never scales to zero
    // width or height.
    const QSize size(std::max(1, int(std::lround(FBackground.width() * FAnswerScale))),
                     std::max(1, int(std::lround(FBackground.height() * FAnswerScale))));
    return FBackground.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TFloatRect TPictureViewFrame::ToAnswer(const TFloatRect& ARect) const {
    if (FAnswerScale >= 1.0)
        return ARect;
    // Corners scale as floats without rounding, by the same factor that made the canvas.
    const auto s = float(FAnswerScale);
    return TFloatRect{ARect.Left * s, ARect.Top * s, ARect.Right * s, ARect.Bottom * s};
}

QRect TPictureViewFrame::ToAnswer(const QRect& ARect) const {
    if (FAnswerScale >= 1.0 || ARect.isNull())
        return ARect;
    // Edges map, so neighbouring rectangles stay neighbours.
    const auto edge = [this](int AValue) { return int(std::lround(AValue * FAnswerScale)); };
    // Worked: left 10 and width 5 at scale 0.5 give edges lround(5) = 5 and lround(7.5) = 8, so
    // the result spans 5..7; a neighbour starting at 15 also maps to 8, leaving no gap or overlap.
    // A null rect stays null.
    return QRect(QPoint(edge(ARect.left()), edge(ARect.top())),
                 QPoint(edge(ARect.left() + ARect.width()) - 1, edge(ARect.top() + ARect.height()) - 1));
}

void TPictureViewFrame::Clear() {
    // The base clears first, then the answer view, the layers and the bitmap. Both build flags go
    // false, so the next question's answer is built fresh, and the picture page is shown again.
    TViewFrame::Clear();
    FAnswerRichView->Clear();
    Layers().Clear();
    PictureView()->ClearBitmap();
    FBackground = QImage();
    FPictureTooLarge = false;
    FPictureSize = QSize();
    FAnswerScale = 1.0;
    FPictureMessage->clear();
    FSuperScrollView->UpdateScrollInfo();
    FQuestionBuilt = false;
    FAnswerBuilt = false;
    ShowAnswerView(false);
}

void TPictureViewFrame::LoadExplanation(TQuestion& AQuestion) {
    // The answer is only marked stale here: ShowAnswerView rebuilds it at once if the answer is
    // visible, and otherwise at its next showing.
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
    palette.setColor(QPalette::Base, SchemeBackgroundColor());
    FAnswerRichView->setPalette(palette);
    TRichDocument& document = FAnswerRichView->Document();
    document.Clear();
    TRichTable table(1, 1);
    TRichTableCell& cell = table.Cell(0, 0);
    cell.Document.AddText(LocalizedText(QStringLiteral("ANSWER_BEGIN")), kAnswerTextStyle, 0);
    AddCorrectAnswer(cell, FAnswerData);
    // The section line is added only when there is a title and that title is not the localized
    // no-section name.
    if (!FSectionTitle.isEmpty() && FSectionTitle != LocalizedText(QStringLiteral("WITHOUT_SECTION")))
        cell.Document.AddText(LocalizedText(QStringLiteral("SECTION")) + QStringLiteral(": ") + FSectionTitle,
                              kAnswerTextStyle, 0);
    SetInfoTableStyle(table);
    // Cleared after SetInfoTableStyle, so the style cannot turn the cell's bottom border back on.
    cell.VisibleBorders &= ~unsigned(rvsBottom);
    document.AddTable(table, 0);
    FAnswerRichView->Format();
    FAnswerRichView->ScrollToBegin();
}

void TPictureViewFrame::AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) {
    (void)AAnswerData;
    // For a refused picture, the answer shows the same size message instead of an answer picture;
    // a missing picture adds nothing.
    if (FPictureTooLarge) {
        ACell.Document.AddText(PictureMessageText(), InfoTextStyle(0), kPictureParaStyle);
        return;
    }
    const QImage picture = MakeAnswerPicture();
    if (!picture.isNull())
        ACell.Document.AddPicture(PictureToShow(picture), kPictureParaStyle);
}

void TPictureViewFrame::ShowAnswerView(bool AVisible) {
    // Builds only when the answer is being shown, is not built yet and a question's explanation is
    // loaded; hiding never builds.
    if (AVisible && !FAnswerBuilt && FQuestionBuilt)
        BuildAnswerView();
    auto* stack = static_cast<QStackedLayout*>(FWhitePanel->layout());
    // When the answer is hidden, the page shown is the message for a refused picture and the
    // picture view otherwise.
    QWidget* picture = FPictureTooLarge ? static_cast<QWidget*>(FPictureMessage)
                                        : static_cast<QWidget*>(FSuperScrollView);
    stack->setCurrentWidget(AVisible ? static_cast<QWidget*>(FExplanationRichView) : picture);
}

// Re-applies the current visibility, which rebuilds the answer if it went stale while shown.
void TPictureViewFrame::RefreshAnswerPart() { ShowAnswerView(FAnswerIsVisible); }

}  // namespace zel
