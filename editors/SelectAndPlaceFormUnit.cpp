/*
 * Implements the answer dialog for picture questions and the designer preview page that opens it.
 * For select-and-place, the dialog loads the decoded places into a TPlaceBoardView over the
 * background picture. For point-and-shoot, it adds a red aim layer that left clicks move.
 * LoadQuestion must come before LoadState, SaveState, GetUserScore or CreateAnswerPicture, because
 * each of them branches on the question kind and uses the decoded form or answer box that
 * LoadQuestion stores. The preview page puts a button into its rich question view, opens the
 * dialog modally from a queued call, and forwards state, scoring, reset and review text to the
 * dialog.
 */
#include "editors/SelectAndPlaceFormUnit.h"

#include "editors/PictureScrollView.h"
#include "editors/PlaceBoardView.h"
#include "editors/core/PictureEditing.h"
#include "model/SelectAndPlaceKind.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/CommandGuard.h"
#include "services/FrameDrawing.h"
#include "services/ZELRoutine.h"
#include "services/ZELRoutineCore.h"
#include "services/base/LocalizationStore.h"
#include "services/base/MessageBoxes.h"
#include "views/controls/SuperScrollBar.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace zel {

namespace {

constexpr int kAimTag = -6;
// Margin on each side of the picture panel; LoadBackgroundImage adds it twice to the window's
// width and height, together with the bottom line and button panel heights below.
constexpr int kBorderWidth = 7;
constexpr int kButtonsHeight = 34;
constexpr int kBottomLineHeight = 2;
// Aim centre used after loading and on Reset; AimAt turns it into the box {2, 2, 27, 27}, the same
// box the aim layer is created with.
const QPoint kAimHome(14, 14);

QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }
QColor WindowColor() { return QGuiApplication::palette().color(QPalette::Base); }

// The int conversion truncates each edge toward zero, so 2.9 becomes 2.
QRect TruncatedRect(const TFloatRect& ARect) {
    return EdgeRect(int(ARect.Left), int(ARect.Top), int(ARect.Right), int(ARect.Bottom));
}

QRect PixelRect(const TKindRect& ARect) { return EdgeRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom); }

// Paints the aim in the layer's on-screen box: a one-pixel red cross through its centre and an
// antialiased circle inset by 2 pixels. For a 25-pixel box at left 88, cx is 88 + 25 / 2 = 100,
// the point AimAt centred it on.
void PaintAim(TCustomLayer* ASender, QPainter& ABuffer) {
    const QRect r = TruncatedRect(static_cast<TPositionedLayer*>(ASender)->GetAdjustedLocation());
    if (r.isEmpty())
        return;
    ABuffer.setPen(QPen(QColor(255, 0, 0), 1));
    const int cx = r.left() + r.width() / 2;
    const int cy = r.top() + r.height() / 2;
    ABuffer.drawLine(r.left(), cy, RightOf(r) - 1, cy);
    ABuffer.drawLine(cx, r.top(), cx, BottomOf(r) - 1);
    ABuffer.setRenderHint(QPainter::Antialiasing, true);
    ABuffer.setBrush(Qt::NoBrush);
    ABuffer.drawEllipse(QRectF(r).adjusted(2, 2, -2, -2));
}

}  // namespace

// ---- the answer dialog ----

TSelectAndPlaceForm::TSelectAndPlaceForm(QWidget* AOwner) : TUIStateForm(AOwner) {
    setObjectName(QStringLiteral("SelectAndPlaceForm"));
    setWindowTitle(Text("SELECT_AND_PLACE"));
    resize(625, 421);
    auto* whitePanel = new QFrame(this);
    whitePanel->setObjectName(QStringLiteral("WhitePanel"));
    whitePanel->setAutoFillBackground(true);
    whitePanel->setBackgroundRole(QPalette::Base);
    // A picture larger than the screen scrolls; the view is only as large
    // as what shows, at any size of picture.
    FScrollBox = new TPictureScrollView(whitePanel);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FScrollBox->setFrameStyle(QFrame::NoFrame);
    FScrollView = FScrollBox->View();
    FScrollView->setObjectName(QStringLiteral("ScrollView"));
    FScrollView->SetColor(WindowColor());
    auto* panelLayout = new QVBoxLayout(whitePanel);
    panelLayout->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    panelLayout->addWidget(FScrollBox);
    auto* bottomLine = new QFrame(this);
    bottomLine->setObjectName(QStringLiteral("BottomLine"));
    bottomLine->setFrameShape(QFrame::HLine);
    bottomLine->setFixedHeight(kBottomLineHeight);
    auto* buttonsPanel = new QWidget(this);
    buttonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    buttonsPanel->setFixedHeight(kButtonsHeight);
    FResetButton = new QPushButton(Text("acReset"), buttonsPanel);
    FResetButton->setObjectName(QStringLiteral("ResetButton"));
    FOKButton = new QPushButton(Text("OKButton"), buttonsPanel);
    FOKButton->setObjectName(QStringLiteral("OKButton"));
    FOKButton->setDefault(true);
    // OK is registered as the cancel button as well; the dialog has no separate cancel button.
    SetCancelButton(FOKButton);
    auto* buttons = new QHBoxLayout(buttonsPanel);
    buttons->setContentsMargins(6, 2, 6, 2);
    buttons->addWidget(FResetButton);
    buttons->addStretch(1);
    buttons->addWidget(FOKButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(whitePanel, 1);
    layout->addWidget(bottomLine);
    layout->addWidget(buttonsPanel);
    ConnectCommand(FOKButton, &QPushButton::clicked, this, &QDialog::accept);
    // Reset runs only after the user confirms the warning with Yes.
    ConnectCommand(FResetButton, &QPushButton::clicked, this, [this] {
        if (ShowWarningYesNoCaption(this, windowTitle(), Text("RESET_QUESTION_PROMPT")) == IDYES)
            Reset();
    });
    // The board view shows and moves the places on the scroll view in candidate mode; every change
    // it reports counts as activity.
    FPlaces = new TPlaceBoardView(FScrollView, TPlaceBoard::brCandidate);
    FPlaces->OnChanged = [this] { FWasActivity = true; };
    // Only the button and the control coordinates of a press on the view are passed on; the
    // modifiers and the hit layer are ignored.
    connect(FScrollView, &TLayerImageView::MouseDown, this,
            [this](Qt::MouseButton AButton, Qt::KeyboardModifiers, int AX, int AY, TCustomLayer*) {
                MouseDown(AButton, AX, AY);
            });
}

// Empties the layer list while the scroll view, a child widget, still exists, before Qt deletes
// the children.
TSelectAndPlaceForm::~TSelectAndPlaceForm() { FScrollView->Layers().Clear(); }

// Returns the dialog to its just-built state so the next LoadQuestion starts from nothing; the
// mouse listener is dropped before the layers are freed.
void TSelectAndPlaceForm::Clear() {
    FScrollView->Layers().SetMouseListener(nullptr);
    FScrollView->Layers().Clear();
    FScrollView->ClearBitmap();
    FBackground = QImage();
    FPlaces->Clear();
    // The aim layer was freed with the other layers, so only the pointer is reset.
    FAimLayer = nullptr;
    AnswerIsVisible = false;
    FPlaces->ReadOnly = false;
    FDragDropType = dtSingleInstance;
    FQuestionType = qtSelectAndPlace;
    FWasActivity = false;
    FForm = {};
    // An empty answer is never judged by the last question's box.
    FCurrentAimPosition = QPoint(-1, -1);
    FAnswerRect = TPointAndShootCorrectAnswer{};
    FAnswerRect.Written = false;
}

// For point-and-shoot, AimAt must run after LoadBackgroundImage because only that call creates the
// aim layer; with no usable picture there is no layer, and the aim stays at (-1, -1).
void TSelectAndPlaceForm::LoadQuestion(TImageQuestion& AQuestion) {
    FQuestionType = AQuestion.QuestionKindType();
    FDragDropType = AQuestion.DragDropType();
    if (FQuestionType == qtSelectAndPlace) {
        FForm = TSelectAndPlaceQuestionForm::Decode(AQuestion);
        LoadBackgroundImage(AQuestion.BackgroundImage(), AQuestion.ImageType);
        FPlaces->Load(FForm.Data, FForm.SingleInstance);
    } else {
        FAnswerRect = TPointAndShootCorrectAnswer::Decode(AQuestion);
        LoadBackgroundImage(AQuestion.BackgroundImage(), AQuestion.ImageType);
        AimAt(kAimHome);
    }
    // A freshly loaded question counts as untouched even though loading placed the aim or filled
    // the board.
    FWasActivity = false;
}

// The scroll box is hidden when the question has no image bytes. Bytes that fail to decode leave
// FBackground null, so the window is not resized and no aim layer is made.
void TSelectAndPlaceForm::LoadBackgroundImage(const TMemoryStream& AImage, quint8 AType) {
    FBackground = QImage();
    if (!AImage.Bytes().isEmpty())
        DecodePicture(AImage.Bytes(), AType, FBackground);
    FScrollBox->setVisible(!AImage.Bytes().isEmpty());
    FScrollView->SetBitmap(FBackground);
    FScrollBox->ScrollTo(QPoint(0, 0));
    if (!FBackground.isNull()) {
        // The picture's size, as far as the screen allows; the rest scrolls.
        QSize size(FBackground.width() + 2 * kBorderWidth,
                   FBackground.height() + kBottomLineHeight + kButtonsHeight + 2 * kBorderWidth);
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // Room is the screen's available area less the window frame, but never below 200 by
            // 150, so a small screen still gets a usable window.
            const QSize room = screen->availableGeometry().size() - (frameGeometry().size() - geometry().size());
            size = size.boundedTo(room.expandedTo(QSize(200, 150)));
        }
        resize(size);
        if (FQuestionType == qtPointAndShoot) {
            // The aim layer scales with the bitmap, so its location is in bitmap pixels; it starts
            // at the home box.
            FAimLayer = FScrollView->Layers().Add<TPositionedLayer>();
            FAimLayer->SetScaled(true);
            FAimLayer->SetLocation(TFloatRect{2, 2, 27, 27});
            FAimLayer->Tag = kAimTag;
            FAimLayer->OnPaint = PaintAim;
        }
    }
}

const TPlaceBoard& TSelectAndPlaceForm::Board() const { return FPlaces->Board(); }

// Left clicks move the aim only for point-and-shoot and only while the answer is not being shown.
void TSelectAndPlaceForm::MouseDown(Qt::MouseButton AButton, int AX, int AY) {
    if (AnswerIsVisible || AButton != Qt::LeftButton || FQuestionType != qtPointAndShoot)
        return;
    // Control coordinates are mapped to bitmap pixels and floored, so 10.7 becomes 10 and -0.3
    // becomes -1, which AimAt rejects; even a rejected click sets activity.
    const QPointF p = FScrollView->ControlToBitmap(QPointF(AX, AY));
    AimAt(QPoint(int(std::floor(p.x())), int(std::floor(p.y()))));
    FWasActivity = true;
}

// Ignores a repeat of the current point, a missing aim layer, and points outside 0 to the
// picture's width or height, both ends included. Otherwise the layer becomes a 25 by 25 box from
// x-12 to x+13, so point (100, 50) gives {88, 38, 113, 63}.
void TSelectAndPlaceForm::AimAt(QPoint APoint) {
    if (APoint == FCurrentAimPosition || !FAimLayer || APoint.x() < 0 || APoint.x() > FBackground.width() ||
        APoint.y() < 0 || APoint.y() > FBackground.height())
        return;
    FAimLayer->SetLocation(TFloatRect{float(APoint.x() - 12), float(APoint.y() - 12), float(APoint.x() + 13),
                                      float(APoint.y() + 13)});
    FCurrentAimPosition = APoint;
}

// Restores the unanswered state of the loaded question: an empty board, or the aim back at home.
void TSelectAndPlaceForm::Reset() {
    if (FQuestionType == qtSelectAndPlace) {
        FPlaces->Board().Reset();
        FPlaces->Sync();
    } else {
        AimAt(kAimHome);
    }
    FWasActivity = false;
}

// The stream is truncated and rewritten from the start, so it holds exactly one encoded answer.
// Point-and-shoot stores the aim point and, if the layer exists, its box, so LoadState can restore
// both.
void TSelectAndPlaceForm::SaveState(TStream* ADestStream) const {
    if (!ADestStream)
        return;
    QByteArray bytes;
    if (FQuestionType == qtSelectAndPlace) {
        bytes = Board().Answer(FWasActivity).Encode();
    } else {
        TPointAndShootAnswer answer;
        answer.X = FCurrentAimPosition.x();
        answer.Y = FCurrentAimPosition.y();
        if (FAimLayer) {
            const TFloatRect aim = FAimLayer->Location();
            answer.AimLeft = aim.Left;
            answer.AimTop = aim.Top;
            answer.AimRight = aim.Right;
            answer.AimBottom = aim.Bottom;
        }
        answer.Activity = FWasActivity;
        bytes = answer.Encode();
    }
    ADestStream->SetSize(0);
    ADestStream->SetPosition(0);
    ADestStream->WriteBuffer(bytes.constData(), bytes.size());
}

// Must follow LoadQuestion, because decoding select-and-place holdings needs the places and
// instance mode in FForm. An empty or undecodable state returns before anything changes.
void TSelectAndPlaceForm::LoadState(TStream* ASourceStream) {
    const QByteArray bytes = StoredStateBytes(ASourceStream);
    if (bytes.isEmpty())
        return;
    if (FQuestionType == qtSelectAndPlace) {
        const auto answer = TSelectAndPlaceAnswer::Decode(bytes, FForm.Data, FForm.SingleInstance);
        if (!answer)
            return;
        FPlaces->Board().SetHoldings(answer->Holdings);
        FWasActivity = answer->Activity;
        FPlaces->Sync();
    } else {
        const auto answer = TPointAndShootAnswer::Decode(bytes);
        if (!answer)
            return;
        if (FAimLayer)
            FAimLayer->SetLocation(TFloatRect{float(answer->AimLeft), float(answer->AimTop), float(answer->AimRight),
                                              float(answer->AimBottom)});
        // Forgetting the current point stops AimAt's repeat check from skipping a stored point
        // equal to it. A stored point outside the picture therefore leaves the position at (-1,
        // -1) while the layer keeps the stored box.
        FCurrentAimPosition = QPoint(-1, -1);
        AimAt(QPoint(answer->X, answer->Y));
        FWasActivity = answer->Activity;
    }
}

bool TSelectAndPlaceForm::PointAndShotIsRight() const {
    // Tests the current aim point against the answer box decoded in LoadQuestion.
    return FAnswerRect.Contains(FCurrentAimPosition.x(), FCurrentAimPosition.y());
}

// Select-and-place scoring is delegated to the answer, checked against the correct holdings.
// Point-and-shoot earns all of AComplexity or nothing, and any other kind gets AComplexity.
int TSelectAndPlaceForm::GetUserScore(int AComplexity) const {
    if (FQuestionType == qtSelectAndPlace)
        return Board().Answer(FWasActivity).Score(FForm.Data, FForm.Correct, AComplexity);
    if (FQuestionType == qtPointAndShoot)
        return PointAndShotIsRight() ? AComplexity : 0;
    return AComplexity;
}

QString TSelectAndPlaceForm::ReviewString() const {
    // An empty string means the user has not touched the question; the preview frame turns it into
    // its no-response text.
    if (!FWasActivity)
        return QString();
    return Text(FQuestionType == qtPointAndShoot ? "POINT_AND_SHOT" : "SELECT_AND_PLACE");
}

// Builds the correct-answer image; without a picture there is none. Each place with a right object
// in range gets that object's pixels, scaled into the place's rect.
QImage TSelectAndPlaceForm::CreateAnswerPicture() const {
    if (FBackground.isNull())
        return QImage();
    QImage picture = FBackground.copy();
    QPainter painter(&picture);
    if (FQuestionType == qtSelectAndPlace) {
        const int n = FForm.Data.PlaceCount();
        for (int i = 0; i < n; ++i) {
            const int right = FForm.Correct.RightObject(i);
            if (right >= 0 && right < n)
                painter.drawImage(PixelRect(FForm.Data.Places[size_t(i)].Rect), FBackground,
                                  PixelRect(FForm.Data.Places[size_t(right)].Rect));
        }
        // In single-instance mode, source places whose RightObject is negative are painted over
        // with the window colour.
        if (FForm.SingleInstance)
            for (int i = 0; i < n; ++i)
                if (FForm.Data.Places[size_t(i)].PlaceType == sppSourceObject && FForm.Correct.RightObject(i) < 0)
                    painter.fillRect(PixelRect(FForm.Data.Places[size_t(i)].Rect), WindowColor());
    } else if (FAnswerRect.Written) {
        const QColor green(0, 127, 0);
        const QRect box = PixelRect(FAnswerRect.Rect);
        // Two one-pixel frames, the second one pixel larger on each side, give a two-pixel green
        // border; it is drawn only if the answer box was written.
        DrawFrameRect(painter, box, green);
        DrawFrameRect(painter, box.adjusted(-1, -1, 1, 1), green);
    }
    return picture;
}

void TSelectAndPlaceForm::showEvent(QShowEvent* AEvent) {
    // The caption, the Reset button and the board's read-only flag are all set from
    // AnswerIsVisible on each show, so the frame must set that flag before exec.
    QString caption = Text(FQuestionType == qtPointAndShoot ? "POINT_AND_SHOT" : "SELECT_AND_PLACE");
    if (AnswerIsVisible)
        caption += QStringLiteral(" - ") + Text("YOUR_RESPONSE_CAPTION");
    setWindowTitle(caption);
    FResetButton->setEnabled(!AnswerIsVisible);
    FPlaces->ReadOnly = AnswerIsVisible;
    FResetButton->setText(Text("acReset"));
    FScrollView->setFocus();
    TUIStateForm::showEvent(AEvent);
}

void TSelectAndPlaceForm::hideEvent(QHideEvent* AEvent) {
    // IsShow is cleared on every hide; ShowAnswerDialog sets it again before each show.
    IsShow = false;
    TUIStateForm::hideEvent(AEvent);
}

// ---- the preview pages ----

namespace designer {

TPictureAnswerViewFrame::TPictureAnswerViewFrame(QWidget* AOwner, quint8 AKind)
    : TViewFrame(AOwner, TViewFrameBuild::vfbDesigner), FKind(AKind) {
    FSelectAndPlaceForm = new TSelectAndPlaceForm(this);
    // The dialog is a child of the frame but flagged as a dialog window, so it opens as its own
    // window instead of inside the page.
    FSelectAndPlaceForm->setWindowFlag(Qt::Dialog);
    InitializeFrame();
}

TPictureAnswerViewFrame::~TPictureAnswerViewFrame() = default;

void TPictureAnswerViewFrame::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TSuperRichView* super = nullptr;
    layout->addWidget(CreateQuestionView(this, super, FQuestionRichView));
}

void TPictureAnswerViewFrame::Clear() {
    TViewFrame::Clear();
    FSelectAndPlaceForm->Clear();
    // The button lived in the question document, so only the pointer is dropped here.
    FAnswerButton = nullptr;
}

TMemoryStream& TPictureAnswerViewFrame::GetExplanationStream(TQuestion& AQuestion) {
    // Raises EZELIncorrectFileFormat when the question carries no text stream.
    auto* question = dynamic_cast<TTextStreamQuestion*>(&AQuestion);
    if (!question)
        throw EZELIncorrectFileFormat();
    return question->QuestionTextStream();
}

// Puts the button into the question document and then loads the question into the dialog, so state
// and scoring work even if the dialog is never opened.
void TPictureAnswerViewFrame::BuildBody(TQuestion& AQuestion) {
    auto* question = dynamic_cast<TImageQuestion*>(&AQuestion);
    if (!question)
        throw EZELIncorrectFileFormat();
    const QString caption = LocalizedText(FKind == qtPointAndShoot ? QStringLiteral("POINT_AND_SHOT")
                                                                   : QStringLiteral("SELECT_AND_PLACE"));
    auto* button = new QPushButton(caption, FQuestionRichView->viewport());
    button->setObjectName(QStringLiteral("AnswerButton"));
    button->setFont(QFont(QStringLiteral("Arial"), 10));
    // Width is the caption's pixel width plus 10; for select-and-place, one language index adds 35
    // more.
    int width = TextWidthPixels(caption, button) + 10;
    if (FKind == qtSelectAndPlace && GlobalLocalizationStore() &&
        GlobalLocalizationStore()->GetCurrentLanguageIndexWithOutAuto() == 3)
        width += 35;
    button->resize(width, 23);
    button->hide();
    FAnswerButton = button;
    // The dialog opens once the click has returned.
    ConnectCommand(button, &QPushButton::clicked, this, [this] {
        QMetaObject::invokeMethod(this, &TPictureAnswerViewFrame::ShowAnswerDialog, Qt::QueuedConnection);
    });
    TRichDocument& document = FQuestionRichView->Document();
    AddButtonRow(document, button);
    AddSeparator(document);
    FSelectAndPlaceForm->LoadQuestion(*question);
}

void TPictureAnswerViewFrame::ShowAnswerDialog() {
    // The wheel lock is held only while exec runs its modal loop. After exec returns, the
    // opened-window record is cleared and the review list gets the new response.
    CenterFormOverActiveWindow(FSelectAndPlaceForm);
    FSelectAndPlaceForm->AnswerIsVisible = FAnswerIsVisible;
    FSelectAndPlaceForm->IsShow = FKind == qtPointAndShoot;
    SetOpenedWindow(FSelectAndPlaceForm);
    Q_EMIT OnLockWheelExamForm(1);
    FSelectAndPlaceForm->exec();
    Q_EMIT OnLockWheelExamForm(0);
    SetOpenedWindow(nullptr);
    Q_EMIT OnUpdateReviewListAnswer(GetUserResponseForReview());
}

void TPictureAnswerViewFrame::AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) {
    (void)AAnswerData;
    const QImage picture = FSelectAndPlaceForm->CreateAnswerPicture();
    if (!picture.isNull())
        ACell.Document.AddPicture(TRichPicture::FromImage(picture), 0);
}

QString TPictureAnswerViewFrame::GetReviewString() const { return FSelectAndPlaceForm->ReviewString(); }

int TPictureAnswerViewFrame::GetUserScore() const { return FSelectAndPlaceForm->GetUserScore(FComplexityLevel); }

QString TPictureAnswerViewFrame::GetUserResponseForReview() const {
    // With no activity the text is "[]", which is replaced by the no-response text.
    const QString text = QStringLiteral("[%1]").arg(GetReviewString());
    return text == QLatin1String("[]") ? LocalizedText(QStringLiteral("NONE_RESPONSE")) : text;
}

void TPictureAnswerViewFrame::LoadState(TStream* ASourceStream) {
    if (ASourceStream)
        FSelectAndPlaceForm->LoadState(ASourceStream);
}

void TPictureAnswerViewFrame::SaveState(TStream* ADestStream) {
    if (ADestStream)
        FSelectAndPlaceForm->SaveState(ADestStream);
}

void TPictureAnswerViewFrame::Reset() {
    TViewFrame::Reset();
    FSelectAndPlaceForm->Reset();
}

void TPictureAnswerViewFrame::CloseModalWindows() {
    TViewFrame::CloseModalWindows();
    // Accepting ends the dialog's exec, so ShowAnswerDialog goes on to release the wheel lock and
    // send the review update.
    if (FSelectAndPlaceForm->isVisible())
        FSelectAndPlaceForm->done(QDialog::Accepted);
}

TSelectAndPlaceViewFrame::TSelectAndPlaceViewFrame(QWidget* AOwner)
    : TPictureAnswerViewFrame(AOwner, qtSelectAndPlace) {}

TPointAndShootViewFrame::TPointAndShootViewFrame(QWidget* AOwner) : TPictureAnswerViewFrame(AOwner, qtPointAndShoot) {}

}  // namespace designer

}  // namespace zel
