#include "views/HotAreaViewFrameUnit.h"

#include "model/ZELExceptions.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "model/PartialCredit.h"
#include "views/SuperScrollBar.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QSplitter>

#include <cmath>

namespace zel {

namespace {

constexpr int kHoverTag = -7;
constexpr qint64 kAreaEntrySize = 4 * 4;
constexpr int kMaxAreaExtent = 1 << 15;

QColor WithAlpha(QColor AColor, int AAlpha) {
    AColor.setAlpha(std::min(AAlpha, 255));
    return AColor;
}

// The area's outline through its rounded corners, right and bottom inside.
QPolygon AreaPolygon(const TFloatRect& ARect) {
    const QRect r = RoundRect(ARect);
    const int right = r.left() + r.width() - 1;
    const int bottom = r.top() + r.height() - 1;
    return QPolygon({QPoint(r.left(), r.top()), QPoint(right, r.top()), QPoint(right, bottom), QPoint(r.left(), bottom)});
}

void DrawArea(QPainter& APainter, const TFloatRect& ARect, const QColor& AFill, const QColor& AOutline) {
    const QPolygon polygon = AreaPolygon(ARect);
    APainter.setPen(AOutline.isValid() ? QPen(AOutline) : QPen(Qt::NoPen));
    APainter.setBrush(AFill.isValid() ? QBrush(AFill) : QBrush(Qt::NoBrush));
    APainter.drawPolygon(polygon);
}

}  // namespace

THotAreaViewFrame::THotAreaViewFrame(QWidget* AOwner, TViewFrameBuild ABuild)
    : TPictureViewFrame(AOwner, ABuild, 173) {
    FQuestionType = qtHotArea;
    InitializeFrame();
}

void THotAreaViewFrame::CreateControls() {
    TPictureViewFrame::CreateControls();
    connect(FSplitter, &QSplitter::splitterMoved, this, [this] { DoSplitterMoved(FQuestionView->height()); });
}

TObjectPlace* THotAreaViewFrame::GetObjectPlace(int AIndex) const {
    if (AIndex < 0 || AIndex >= AreaCount())
        return nullptr;
    return FObjectPlaceList[static_cast<size_t>(AIndex)].get();
}

int THotAreaViewFrame::GetSplitterHeight() const { return FQuestionView->height(); }

void THotAreaViewFrame::SetSplitterHeight(int AValue) {
    const QList<int> sizes = FSplitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    FSplitter->setSizes({AValue, std::max(total - AValue, 1)});
}

void THotAreaViewFrame::SetColorSchemeMode(int AMode) {
    TPictureViewFrame::SetColorSchemeMode(AMode);
    if (AMode == csmStandard)
        PictureView()->SetColor(QGuiApplication::palette().color(QPalette::Base));
    else if (AMode == csmBlack)
        PictureView()->SetColor(QColor(0, 0, 0));
}

// ---- building ----

void THotAreaViewFrame::BuildBody(TQuestion& AQuestion) {
    auto* question = dynamic_cast<TImageQuestion*>(&AQuestion);
    if (!question)
        throw EZELIncorrectFileFormat();
    TLayerCollection& layers = Layers();
    layers.BeginUpdate();
    struct TEndUpdate {
        TLayerCollection& Layers;
        ~TEndUpdate() { Layers.EndUpdate(); }
    } endUpdate{layers};
    if (LoadBackground(*question)) {
        FHotAreaHoverLayer = layers.Add<TPositionedLayer>();
        FHotAreaHoverLayer->SetScaled(true);
        FHotAreaHoverLayer->SetLocation(TFloatRect{});
        FHotAreaHoverLayer->Tag = kHoverTag;
        FHotAreaHoverLayer->OnPaint = [this](TCustomLayer* ALayer, QPainter& ABuffer) { PaintArea(ALayer, ABuffer); };
    }
    try {
        if (question->QuestionData().Size() > 0) {
            TMemoryStream data(question->QuestionData().Bytes());
            const qint32 count = TQuestion::ReadDataCount(data, kAreaEntrySize);
            FObjectPlaceList.reserve(static_cast<size_t>(count));
            for (qint32 i = 0; i < count; ++i) {
                const qint32 left = ReadStreamInteger(data);
                const qint32 top = ReadStreamInteger(data);
                const qint32 right = ReadStreamInteger(data);
                const qint32 bottom = ReadStreamInteger(data);
                if (std::abs(qint64(left)) > kMaxAreaExtent || std::abs(qint64(top)) > kMaxAreaExtent ||
                    std::abs(qint64(right)) > kMaxAreaExtent || std::abs(qint64(bottom)) > kMaxAreaExtent)
                    throw EZELIncorrectFileFormat();
                auto place = std::make_unique<TObjectPlace>();
                auto* layer = layers.Add<TPositionedLayer>();
                layer->SetScaled(true);
                layer->SetLocation(TFloatRect{float(left), float(top), float(right), float(bottom)});
                layer->SetMouseEvents(true);
                layer->Tag = i;
                layer->OnPaint = [this](TCustomLayer* ALayer, QPainter& ABuffer) { PaintArea(ALayer, ABuffer); };
                place->Index = i;
                place->ImageLayer = layer;
                place->SourceRect = layer->Location();
                place->PlaceType = ptHotArea;
                FObjectPlaceList.push_back(std::move(place));
            }
        }
        if (question->CorrectAnswerData().Size() > 0) {
            TMemoryStream answer(question->CorrectAnswerData().Bytes());
            const qint32 count = TQuestion::ReadDataCount(answer, 1);
            if (count != AreaCount())
                throw EZELIncorrectFileFormat();
            for (const auto& place : FObjectPlaceList)
                place->RightChecked = ReadStreamBoolean(answer);
        }
    } catch (const EReadError&) {
        throw EZELIncorrectFileFormat();
    }
    FSuperScrollView->UpdateScrollInfo();
    FWasActivity = false;
}

// ---- drawing ----

void THotAreaViewFrame::PaintArea(TCustomLayer* ALayer, QPainter& ABuffer) const {
    auto* layer = static_cast<TPositionedLayer*>(ALayer);
    const TFloatRect rect = layer->GetAdjustedLocation();
    if (rect.IsEmpty())
        return;
    ABuffer.setRenderHint(QPainter::Antialiasing, false);
    if (ALayer == FHotAreaHoverLayer) {
        if (!FAnswerIsVisible)
            DrawArea(ABuffer, rect, WithAlpha(Qt::black, 30), QColor());
        return;
    }
    const TObjectPlace* place = GetObjectPlace(ALayer->Tag);
    if (!place)
        return;
    const bool filled = FAnswerIsVisible ? place->RightChecked : place->Checked;
    const QColor fill = FAnswerIsVisible ? WithAlpha(QColor(0, 127, 0), 60) : WithAlpha(Qt::black, 60);
    DrawArea(ABuffer, rect, filled ? fill : QColor(), WithAlpha(Qt::black, 40));
}

QImage THotAreaViewFrame::MakeAnswerPicture() const {
    if (Background().isNull())
        return QImage();
    QImage picture = Background().copy();
    QPainter painter(&picture);
    for (const auto& place : FObjectPlaceList)
        DrawArea(painter, place->SourceRect,
                 place->RightChecked ? WithAlpha(QColor(0, 127, 0), 60) : QColor(), WithAlpha(Qt::black, 40));
    return picture;
}

void THotAreaViewFrame::RefreshAnswerPart() {
    TPictureViewFrame::RefreshAnswerPart();
    PictureView()->Changed();
}

// ---- scoring ----

int THotAreaViewFrame::GetUserScore() const {
    int n = 0;
    int s = 0;
    for (const auto& place : FObjectPlaceList) {
        if (place->RightChecked)
            ++n;
        if (place->Checked)
            s += place->RightChecked ? 1 : -1;
    }
    return PartialCreditScore(s, n, FComplexityLevel);
}

QString THotAreaViewFrame::GetReviewString() const {
    return FWasActivity ? LocalizedText(QStringLiteral("HOT_AREA")) : QString();
}

// ---- the mouse ----

bool THotAreaViewFrame::AcceptsInput() const { return FQuestionIsLoaded && !FAnswerIsVisible && HasPicture(); }

void THotAreaViewFrame::SetHover(const TFloatRect& ARect) {
    if (FHotAreaHoverLayer && !(FHotAreaHoverLayer->Location() == ARect))
        FHotAreaHoverLayer->SetLocation(ARect);
}

void THotAreaViewFrame::ScrollViewMouseDown(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) {
    (void)AX, (void)AY;
    if (!AcceptsInput() || AButton != Qt::LeftButton || !ALayer || ALayer->Tag < 0)
        return;
    TObjectPlace* place = GetObjectPlace(ALayer->Tag);
    if (!place)
        return;
    PictureView()->BeginUpdate();
    place->Checked = !place->Checked;
    PictureView()->EndUpdate();
    PictureView()->Changed();
    FWasActivity = true;
    Q_EMIT OnUpdateReviewListAnswer(GetUserResponseForReview());
}

void THotAreaViewFrame::ScrollViewMouseMove(int AX, int AY, TCustomLayer* ALayer) {
    (void)ALayer;
    if (!AcceptsInput())
        return;
    TCustomLayer* under = Layers().FindLayerAtPos(AX, AY, loMouseEvents);
    TObjectPlace* place = under ? GetObjectPlace(under->Tag) : nullptr;
    SetHover(place ? place->SourceRect : TFloatRect{});
}

void THotAreaViewFrame::ScrollViewMouseUp(Qt::MouseButton AButton, int AX, int AY, TCustomLayer* ALayer) {
    (void)AX, (void)AY, (void)ALayer;
    if (AButton == Qt::RightButton && Layers().MouseListener())
        Layers().SetMouseListener(nullptr);
}

void THotAreaViewFrame::ScrollViewMouseLeave() {
    if (AcceptsInput())
        SetHover(TFloatRect{});
}

// ---- states ----

void THotAreaViewFrame::LoadState(TStream* ASourceStream) {
    if (!ASourceStream || ASourceStream->Size() == 0)
        return;
    std::vector<bool> checked;
    bool activity = false;
    const bool ok = TryParseState(*ASourceStream, [&](TStream& AStream) {
        if (ReadStreamInteger(AStream) != AreaCount())
            return false;
        for (int i = 0; i < AreaCount(); ++i)
            checked.push_back(ReadStreamBoolean(AStream));
        activity = ReadStreamBoolean(AStream);
        return true;
    });
    Reset();
    if (!ok)
        return;
    PictureView()->BeginUpdate();
    for (int i = 0; i < AreaCount(); ++i)
        FObjectPlaceList[static_cast<size_t>(i)]->Checked = checked[static_cast<size_t>(i)];
    PictureView()->EndUpdate();
    PictureView()->Changed();
    FWasActivity = activity;
}

void THotAreaViewFrame::SaveState(TStream* ADestStream) {
    TViewFrame::SaveState(ADestStream);
    if (!ADestStream)
        return;
    WriteStreamInteger(AreaCount(), *ADestStream);
    for (const auto& place : FObjectPlaceList)
        WriteStreamBoolean(place->Checked, *ADestStream);
    WriteStreamBoolean(FWasActivity, *ADestStream);
}

void THotAreaViewFrame::Reset() {
    for (const auto& place : FObjectPlaceList)
        place->Checked = false;
    PictureView()->Changed();
    FWasActivity = false;
}

void THotAreaViewFrame::Clear() {
    FObjectPlaceList.clear();
    FHotAreaHoverLayer = nullptr;
    TPictureViewFrame::Clear();
    FWasActivity = false;
}

}  // namespace zel
