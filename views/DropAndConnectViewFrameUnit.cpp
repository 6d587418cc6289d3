/*
 * Builds the drop-and-connect question view and forwards most of its work to the engine.
 * CreateControls makes the drag area, the relationship menu with its reverse and delete actions,
 * and the engine that drives them. BuildBody loads the question's data and then keeps its correct
 * answer, which AddAnswerBlock later shows as a picture. The state overrides let the base class
 * read or write its part of the stream first and then hand the same stream to the engine. Only the
 * player's build binds the Delete key and reports each content change as a new review answer.
 */
#include "views/DropAndConnectViewFrameUnit.h"

#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/SystemColors.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/CommandGuard.h"
#include "services/FlatPanels.h"
#include "services/ZELRoutine.h"
#include "services/ZELRoutineCore.h"
#include "views/controls/SuperRichView.h"
#include "platform/richtext/ShownPicture.h"

#include <QAction>
#include <QMenu>

namespace zel {

namespace {

constexpr int kAnswerTextStyle = 7;
constexpr int kPictureParaStyle = 8;

// The explanation view's background: mode 1 gives black, mode 2 the custom scheme's background
// colour, and any other mode the system window colour.
QColor SchemeColor(int AMode, const TCustomColorScheme& AScheme) {
    if (AMode == 1)
        return Qt::black;
    if (AMode == 2)
        return AScheme.BackgroundColor;
    return SystemColor(clWindow);
}

}  // namespace

TDropAndConnectViewFrame::TDropAndConnectViewFrame(QWidget* AOwner, TViewFrameBuild ABuild)
    : TSplitAnswerViewFrame(AOwner, ABuild) {
    InitializeFrame();
    LoadConnectorTypeNames();
}

// Releasing the engine in the body means it goes while the drag area and the menus, which are
// children of this widget, still exist.
TDropAndConnectViewFrame::~TDropAndConnectViewFrame() { FDropAndConnectEngine.reset(); }

void TDropAndConnectViewFrame::CreateControls() {
    FDragArea = new TFlatScrollBox(this);
    FDragArea->setObjectName(QStringLiteral("DragArea"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    FDragArea->setFont(font);
    FDragArea->setFocusPolicy(Qt::StrongFocus);
    CreateSplitControls(FDragArea);

    FRelationshipPopupMenu = new QMenu(this);
    FRelationshipPopupMenu->setObjectName(QStringLiteral("RelationshipPopupMenu"));
    FmnuRelationshipReverse = FRelationshipPopupMenu->addAction(LocalizedText(QStringLiteral("mnuRelationshipReverse")));
    FmnuRelationshipReverse->setObjectName(QStringLiteral("mnuRelationshipReverse"));
    FacRelationshipDelete = new QAction(LocalizedText(QStringLiteral("mnuRelationshipDelete")), this);
    FacRelationshipDelete->setObjectName(QStringLiteral("acRelationshipDelete"));
    FRelationshipPopupMenu->addAction(FacRelationshipDelete);
    // Only in the player's build, the delete action is added to the drag area with a
    // widget-with-children shortcut, so Delete acts only while focus is inside the drag area.
    if (Build() == TViewFrameBuild::vfbPlayer) {
        FacRelationshipDelete->setShortcut(QKeySequence(Qt::Key_Delete));
        FacRelationshipDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        FDragArea->addAction(FacRelationshipDelete);
    }
    // Both handlers look up the engine when they fire and do nothing when no relationship is
    // selected.
    ConnectCommand(FmnuRelationshipReverse, &QAction::triggered, this, [this] {
        if (TRelationship* relationship = FDropAndConnectEngine->SelectedRelationship())
            FDropAndConnectEngine->ReverseRelationship(relationship);
    });
    ConnectCommand(FacRelationshipDelete, &QAction::triggered, this, [this] {
        if (TRelationship* relationship = FDropAndConnectEngine->SelectedRelationship())
            FDropAndConnectEngine->DeleteRelationship(relationship);
    });

    // The engine gets no box menu. In the player's build, each content change re-emits the review
    // answer, so the review list follows every edit.
    FDropAndConnectEngine = std::make_unique<TDropAndConnectEngine>(this, FDragArea, FRelationshipPopupMenu, nullptr);
    FDropAndConnectEngine->SetCustomColorScheme(CustomColorScheme);
    FDropAndConnectEngine->SetColorSchemeMode(ColorSchemeMode());
    if (Build() == TViewFrameBuild::vfbPlayer)
        FDropAndConnectEngine->OnContentChanged = [this](QObject*) {
            Q_EMIT OnUpdateReviewListAnswer(GetUserResponseForReview());
        };
}

QWidget* TDropAndConnectViewFrame::AnswerControl() const { return FDragArea; }

// Does nothing while no engine exists.
void TDropAndConnectViewFrame::ClearAnswerControl() {
    if (FDropAndConnectEngine)
        FDropAndConnectEngine->Clear();
}

void TDropAndConnectViewFrame::ReadOnlyChanged() {
    FmnuRelationshipReverse->setEnabled(!ReadOnly());
    // Disabling both actions also disables the Delete shortcut, so a read-only view cannot change
    // relationships from either the menu or the key.
    FacRelationshipDelete->setEnabled(!ReadOnly());
    // A box or label still carried when the view stops taking input stays
    // where it stood: its release may never reach the engine (the time-up
    // box takes it).
    if (ReadOnly() && FDropAndConnectEngine)
        FDropAndConnectEngine->CancelDrag();
}

void TDropAndConnectViewFrame::BuildBody(TQuestion& AQuestion) {
    auto* question = dynamic_cast<TDropAndConnectQuestion*>(&AQuestion);
    // A question of another kind raises the same error as damaged data. The question data is
    // loaded before the correct answer is stored, and storing raises on a damaged answer.
    if (!question)
        throw EZELIncorrectFileFormat();
    FDropAndConnectEngine->LoadQuestionData(*question, question->FormatVersion);
    FDropAndConnectEngine->StoreCorrectAnswerData(*question);
}

// The answer data stream is not used. A null picture (no correct answer or no layout) leaves the
// cell with only its text.
void TDropAndConnectViewFrame::AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream&) {
    const QImage picture = FDropAndConnectEngine->CreateAnswerPicture();
    if (!picture.isNull())
        ACell.Document.AddPicture(PictureToShow(picture), kPictureParaStyle);
}

void TDropAndConnectViewFrame::AddAnswerBlock() {
    // The explanation view takes the scheme's background. The single cell loses its bottom border
    // and gets the heading text followed by the picture.
    QPalette palette = GetExplanationRichView()->palette();
    palette.setColor(QPalette::Base, SchemeColor(ColorSchemeMode(), CustomColorScheme));
    GetExplanationRichView()->setPalette(palette);
    TRichTable table(1, 1);
    SetInfoTableStyle(table);
    TRichTableCell& cell = table.Cell(0, 0);
    cell.VisibleBorders &= ~unsigned(rvsBottom);
    cell.Document.AddText(LocalizedText(QStringLiteral("ANSWER_BEGIN")), kAnswerTextStyle, 0);
    AddCorrectAnswer(cell, FAnswerData);
    AppendAnswerTable(table);
}

QString TDropAndConnectViewFrame::GetReviewString() const {
    return FDropAndConnectEngine ? FDropAndConnectEngine->CurrentDrawing().ReviewString() : QString();
}

int TDropAndConnectViewFrame::GetUserScore() const { return FDropAndConnectEngine->GetUserScore(ComplexityLevel()); }

// Outside the player's build, an empty drawing gives "[]", which is shown as the localized
// none-response text instead.
QString TDropAndConnectViewFrame::GetUserResponseForReview() const {
    if (Build() == TViewFrameBuild::vfbPlayer)
        return GetReviewString();
    const QString review = QLatin1Char('[') + GetReviewString() + QLatin1Char(']');
    return review == QStringLiteral("[]") ? LocalizedText(QStringLiteral("NONE_RESPONSE")) : review;
}

void TDropAndConnectViewFrame::LoadState(TStream* ASourceStream) {
    TViewFrame::LoadState(ASourceStream);
    // One stream is passed twice: the engine reads what follows the base class's part. SaveState
    // writes in the same order, and a null stream skips the engine.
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
    // The engine may not exist yet when the mode is set, so it is updated only when present.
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
