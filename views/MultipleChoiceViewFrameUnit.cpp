#include "views/MultipleChoiceViewFrameUnit.h"

#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichTextConvert.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/CommandGuard.h"
#include "services/base/MessageBoxes.h"
#include "services/base/ProgramGlobals.h"
#include "services/base/TextFormat.h"
#include "views/controls/RectButtons.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zel {

namespace {

constexpr int kAnswerTextStyle = 7;

TCaseStudyWindowFactory& CaseStudyWindowFactory() {
    static TCaseStudyWindowFactory factory;
    return factory;
}

QChar LetterOf(int AIndex) { return QChar(u'A' + AIndex); }

// Only the button's own mouse grab is released; Qt takes it back itself
// once the button is released.
void ReleaseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

}  // namespace

void SetCaseStudyWindowFactory(TCaseStudyWindowFactory AFactory) { CaseStudyWindowFactory() = std::move(AFactory); }

TMultipleChoiceViewFrame::TMultipleChoiceViewFrame(QWidget* AOwner, TViewFrameBuild ABuild)
    : TViewFrame(AOwner, ABuild) {
    InitializeFrame();
}

void TMultipleChoiceViewFrame::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FQuestionView = CreateQuestionView(this, FQuestionSuperRichView, FQuestionRichView);
    // Rows drawn in the view's own colour (no answer shown) cost Qt less as paragraphs.
    FQuestionRichView->SetChoiceRowsAsParagraphs(true);
    layout->addWidget(FQuestionView);
    connect(FQuestionRichView, &TRichView::ItemMouseDown, this,
            [this](const TRichItemRef& AItem, Qt::MouseButton) { RowMouseDown(AItem); });
}

// ---- loading ----

void TMultipleChoiceViewFrame::AssignQuestionData(TQuestion& AQuestion) {
    TViewFrame::AssignQuestionData(AQuestion);
    auto* question = dynamic_cast<TMultipleChoiceQuestion*>(&AQuestion);
    if (!question)
        throw EZELIncorrectFileFormat();
    FChoiceCount = question->ChoiceCount;
    FAllowReorderChoices = question->AllowReorderChoice;
    FHasCaseStudy = question->HasCaseStudy;
    FCaseStudyTitle = question->CaseStudyTitle;
    FLimitRightChoiceCount = question->LimitRightChoiceCount;
    // Every choice is a block of the question data: a count the data cannot
    // hold is damage, not a reason to allocate.
    if (FChoiceCount < 0 ||
        static_cast<qint64>(FChoiceCount) * question->DataItemMinSize() > question->QuestionData().Size())
        throw EZELIncorrectFileFormat();
}

void TMultipleChoiceViewFrame::PrepareQuestion(TQuestion& AQuestion, TStream* AStateStream) {
    (void)AQuestion, (void)AStateStream;
    FChoiceOrder.resize(static_cast<size_t>(FChoiceCount));
    for (int i = 0; i < FChoiceCount; ++i)
        FChoiceOrder[static_cast<size_t>(i)] = i + 1;
    if (FAllowReorderChoices && MakeChoiceReorder)
        ShuffleIntArray(FChoiceOrder);
}

void TMultipleChoiceViewFrame::PreloadState(TQuestion& AQuestion, TStream* AStateStream) {
    (void)AQuestion;
    // A damaged order keeps the prepared one.
    if (auto order = TMultipleChoiceAnswer::DecodeOrder(StateBytes(AStateStream), FChoiceCount))
        FChoiceOrder = std::move(*order);
}

void TMultipleChoiceViewFrame::BuildContent(TQuestion& AQuestion) {
    FCorrect = TMultipleChoiceCorrectAnswer::Decode(FAnswerData.Bytes(), FChoiceCount);
    FCorrectAnswer = FCorrect.Letters;
    TViewFrame::BuildContent(AQuestion);
}

void TMultipleChoiceViewFrame::BuildBody(TQuestion& AQuestion) {
    TRichDocument& document = FQuestionRichView->Document();
    TRVStyle& style = *FQuestionRichView->Style();
    TMemoryStream& texts = GetExplanationStream(AQuestion);
    if (FHasCaseStudy) {
        ReadTextBlock(AQuestion, texts, FCaseStudyData);
        TRectButton* button = MakeRowButton(LocalizedText(QStringLiteral("CASE_STUDY_BUTTON_CAPTION")),
                                            QStringLiteral("CaseStudyButton"));
        // The case study is built from the question's stored blocks, which
        // may be damaged: the command guard reports that and the exam goes on.
        ConnectCommand(button, &TRectButton::OnClick, this, [this] { ShowCaseStudy(); });
        FCaseStudyButton = button;
        AddButtonRow(document, button);
        AddSeparator(document);
    }
    FFirstChoiceRVItemNumber = document.ItemCount();

    std::vector<TMemoryStream> choices(static_cast<size_t>(FChoiceCount));
    for (int k = 0; k < FChoiceCount; ++k)
        ReadTextBlock(AQuestion, texts, choices[static_cast<size_t>(k)]);

    const bool single = IsSingleAnswer();
    // The letter column is as wide as the widest letter of the question
    // and a blank need in the letters' own font: a large font breaks "C."
    // in two otherwise.
    const QFontMetricsF letterMetrics(CharFormatOf(style.TextStyleOrDefault(0)).font());
    int letterWidth = 0;
    for (int i = 0; i < FChoiceCount; ++i)
        letterWidth = std::max(letterWidth, static_cast<int>(std::ceil(letterMetrics.horizontalAdvance(
                                                QString(LetterOf(i)) + QStringLiteral(". ")))) + 2);
    FControls.clear();
    for (int i = 0; i < FChoiceCount; ++i) {
        const int c = FChoiceOrder[static_cast<size_t>(i)] - 1;
        TRichTable table = MakeChoiceTable(style, choices[static_cast<size_t>(c)], false);
        table.Cell(0, 1).BestWidth = std::max(table.Cell(0, 1).BestWidth, letterWidth);
        table.Cell(0, 1).Document.AddText(QString(LetterOf(i)) + QLatin1Char('.'), 0, 0);

        QAbstractButton* control = TakeSpareControl(i, single);
        if (!control) {
            if (single)
                control = new QRadioButton(FQuestionRichView->viewport());
            else
                control = new QCheckBox(FQuestionRichView->viewport());
            control->setText(QLatin1Char('&') + LetterOf(i));
            control->resize(14, 16);
            control->hide();
            ConnectCommand(control, &QAbstractButton::clicked, this,
                    [this, i](bool AChecked) { ControlClicked(i, AChecked); });
        }
        control->setObjectName(QStringLiteral("Choice") + LetterOf(i));
        FControls.emplace_back(control);

        TRichControl item;
        item.Kind = single ? rckRadioButton : rckCheckBox;
        item.Width = 14;
        item.Height = 16;
        item.VAlign = rvvaTop;
        item.ViewKey = FQuestionRichView->AddControlWidget(control);
        table.Cell(0, 0).Document.AddControl(item, 0);
        document.AddTable(table, 0, QString::number(i + 1));
    }
    // From here on the correct answer, the response and the review text all
    // use display letters.
    FCorrectAnswer = FCorrect.DisplayLetters(FChoiceOrder);
    // Spares no row took back go.
    for (QPointer<QAbstractButton>& spare : FSpareControls)
        if (spare)
            spare->deleteLater();
    FSpareControls.clear();
    UpdateChoiceMarks();
}

QAbstractButton* TMultipleChoiceViewFrame::TakeSpareControl(int AIndex, bool ASingle) {
    if (AIndex < 0 || AIndex >= static_cast<int>(FSpareControls.size()))
        return nullptr;
    QAbstractButton* spare = FSpareControls[static_cast<size_t>(AIndex)];
    if (!spare || ASingle != (qobject_cast<QRadioButton*>(spare) != nullptr))
        return nullptr;
    FSpareControls[static_cast<size_t>(AIndex)] = nullptr;
    // As a new control: unchecked and enabled; the marks set the colours.
    spare->setChecked(false);
    spare->setEnabled(true);
    return spare;
}

// ---- states ----

void TMultipleChoiceViewFrame::LoadState(TStream* ASourceStream) {
    const QByteArray state = StateBytes(ASourceStream);
    if (state.isEmpty())
        return;
    const auto answer = TMultipleChoiceAnswer::Decode(state, FChoiceCount);
    // The rows stay in the order they were built in; a state for another
    // order, or a damaged one, is no answer.
    if (!answer || answer->Order != FChoiceOrder) {
        Reset();
        return;
    }
    ApplyResponse(answer->CheckedLetters(IsSingleAnswer()));
}

void TMultipleChoiceViewFrame::SaveState(TStream* ADestStream) {
    TViewFrame::SaveState(ADestStream);
    WriteStateBytes(ADestStream, CurrentAnswer().Encode());
}

void TMultipleChoiceViewFrame::Reset() { ApplyResponse(QString()); }

// AResponse: checked display letters, as the typed answer gives them.
void TMultipleChoiceViewFrame::ApplyResponse(const QString& AResponse) {
    for (int i = 0; i < static_cast<int>(FControls.size()); ++i)
        SetChoiceChecked(i, false);
    for (int i = 0; i < static_cast<int>(FControls.size()); ++i)
        if (AResponse.contains(LetterOf(i)))
            SetChoiceChecked(i, true);
}

void TMultipleChoiceViewFrame::Clear() {
    // The controls stay for the next question instead of being made anew:
    // out of the view, nameless while spare.
    if (FSpareControls.size() < FControls.size())
        FSpareControls.resize(FControls.size());
    for (size_t i = 0; i < FControls.size(); ++i) {
        QAbstractButton* control = FControls[i];
        if (!control)
            continue;
        FQuestionRichView->ReleaseControlWidget(control);
        control->setObjectName(QString());
        if (FSpareControls[i] && FSpareControls[i] != control)
            FSpareControls[i]->deleteLater();
        FSpareControls[i] = control;
    }
    TViewFrame::Clear();
    FControls.clear();
    FChoiceOrder.clear();
    FCaseStudyData.Clear();
    FCaseStudyButton = nullptr;
    FFirstChoiceRVItemNumber = -1;
}

// ---- choices ----

bool TMultipleChoiceViewFrame::AreChoicesReorderd() const {
    for (size_t i = 0; i < FChoiceOrder.size(); ++i)
        if (FChoiceOrder[i] != static_cast<int>(i) + 1)
            return true;
    return false;
}

QAbstractButton* TMultipleChoiceViewFrame::ChoiceControl(int AIndex) const {
    if (AIndex < 0 || AIndex >= static_cast<int>(FControls.size()))
        return nullptr;
    return FControls[static_cast<size_t>(AIndex)];
}

void TMultipleChoiceViewFrame::ReadOnlyChanged() {
    for (QAbstractButton* control : FControls)
        if (control)
            control->setEnabled(ChoicesTakeInput());
}

// A box that is off takes no click, row click or mnemonic key.
bool TMultipleChoiceViewFrame::ChoicesTakeInput() const { return !FAnswerIsVisible && !ReadOnly(); }

QList<QWidget*> TMultipleChoiceViewFrame::AnswerInputWidgets() const {
    QList<QWidget*> controls;
    for (QAbstractButton* control : FControls)
        if (control)
            controls << control;
    return controls;
}

bool TMultipleChoiceViewFrame::GetChoiceChecked(int AIndex) const {
    QAbstractButton* control = ChoiceControl(AIndex);
    return control && control->isChecked();
}

void TMultipleChoiceViewFrame::SetChoiceChecked(int AIndex, bool AValue) {
    // setChecked raises no click: only the view's own radio grouping hears it.
    if (QAbstractButton* control = ChoiceControl(AIndex))
        control->setChecked(AValue);
}

QString TMultipleChoiceViewFrame::CheckedLetters() const {
    QString letters;
    for (int i = 0; i < static_cast<int>(FControls.size()); ++i)
        if (GetChoiceChecked(i)) {
            letters += LetterOf(i);
            if (IsSingleAnswer())
                break;
        }
    return letters;
}

int TMultipleChoiceViewFrame::CheckedCount() const { return static_cast<int>(CheckedLetters().size()); }

TMultipleChoiceAnswer TMultipleChoiceViewFrame::CurrentAnswer() const { return {FChoiceOrder, CheckedLetters()}; }

QString TMultipleChoiceViewFrame::GetReviewString() const { return CurrentAnswer().ReviewString(IsSingleAnswer()); }

int TMultipleChoiceViewFrame::GetUserScore() const {
    // A frame that holds no question (or failed to load one) earns nothing.
    if (!FQuestionIsLoaded)
        return 0;
    return CurrentAnswer().Score(FCorrect, IsSingleAnswer(), FComplexityLevel);
}

QString TMultipleChoiceViewFrame::GetUserResponseForReview() const {
    const QString letters = CheckedLetters();
    return letters.isEmpty() ? LocalizedText(QStringLiteral("NONE_RESPONSE")) : letters;
}

void TMultipleChoiceViewFrame::RaiseAnswerChanged() { Q_EMIT OnUpdateReviewListAnswer(CheckedLetters()); }

void TMultipleChoiceViewFrame::RefuseCheck(QAbstractButton* ABox) {
    ReleaseCapture();
    ABox->setChecked(true);
    ShowWarningCaption(this, LocalizedText(QStringLiteral("MULTIPLE_CHOICE")),
                       FormatText(LocalizedText(QStringLiteral("MULTIPLE_CHOICE_MAXIMUM_CHECKED")),
                                  {QString::number(FCorrectAnswer.size())}));
    ABox->setChecked(false);
    ReleaseCapture();
}

void TMultipleChoiceViewFrame::ControlClicked(int AIndex, bool AChecked) {
    QAbstractButton* control = ChoiceControl(AIndex);
    if (!control)
        return;
    if (IsSingleAnswer()) {
        // A radio button is not unchecked by clicking it.
        if (!AChecked)
            control->setChecked(true);
    } else if (AChecked && FLimitRightChoiceCount && CheckedCount() > FCorrectAnswer.size()) {
        control->setChecked(false);
        RefuseCheck(control);
    }
    RaiseAnswerChanged();
}

void TMultipleChoiceViewFrame::RowMouseDown(const TRichItemRef& AItem) {
    if (!AItem.IsValid() || AItem.TopItemNo <= 0)
        return;
    const TRichDocument& document = FQuestionRichView->Document();
    if (AItem.TopItemNo >= document.ItemCount())
        return;
    bool ok = false;
    const int n = document.Items[AItem.TopItemNo].Tag.toInt(&ok);
    if (!ok || n < 1 || n > FChoiceCount)
        return;
    QAbstractButton* control = ChoiceControl(n - 1);
    if (!control || !control->isEnabled())
        return;
    if (control->isChecked()) {
        control->setChecked(false);
    } else if (IsSingleAnswer() || !FLimitRightChoiceCount || CheckedCount() < FCorrectAnswer.size()) {
        control->setChecked(true);
    } else {
        RefuseCheck(control);
    }
    RaiseAnswerChanged();
}

// ---- the answer ----

void TMultipleChoiceViewFrame::AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) {
    (void)AAnswerData;
    if (FCorrectAnswer.isEmpty())
        ACell.Document.AddText(QLatin1Char(' ') + LocalizedText(QStringLiteral("NONE_RESPONSE")), kAnswerTextStyle, -1);
    else
        ACell.Document.AddText(FCorrectAnswer, kAnswerTextStyle, -1);
}

void TMultipleChoiceViewFrame::RefreshAnswerPart() {
    if (!FQuestionIsLoaded)
        return;
    UpdateChoiceMarks();
    TViewFrame::RefreshAnswerPart();
}

void TMultipleChoiceViewFrame::UpdateChoiceMarks() {
    TRichDocument& document = FQuestionRichView->Document();
    TRVStyle& style = *FQuestionRichView->Style();
    const QColor windowText = QGuiApplication::palette().color(QPalette::WindowText);
    for (int i = 0; i < FChoiceCount; ++i) {
        const int itemNo = FFirstChoiceRVItemNumber + i;
        if (itemNo < 0 || itemNo >= document.ItemCount())
            break;
        TRichTable* table = document.Items[itemNo].Table();
        if (!table || table->ColCount() < 3)
            continue;
        QAbstractButton* control = ChoiceControl(i);
        if (control)
            control->setEnabled(ChoicesTakeInput());
        QColor rowColor;
        QColor textColor;
        if (FAnswerIsVisible && FCorrectAnswer.contains(LetterOf(i))) {
            rowColor = QColor(0xA1, 0xFE, 0xA3);
            textColor = windowText;
        } else if (FAnswerIsVisible && control && control->isChecked()) {
            rowColor = QColor(0xFF, 0x8D, 0x8D);
            textColor = windowText;
        } else if (FColorSchemeMode == csmBlack) {
            rowColor = QColor(0, 0, 0);
            textColor = QColor(255, 255, 255);
        } else if (FColorSchemeMode == csmCustom) {
            // The custom text colour, as the other schemes give theirs: a
            // row left with the colours it had would keep the black that an
            // earlier showing of the answer gave the right choices.
            rowColor = CustomColorScheme.BackgroundColor;
            textColor = CustomColorScheme.TextColor;
        } else {
            rowColor = QColor(255, 255, 255);
            textColor = windowText;
        }
        for (int c = 0; c < 3; ++c)
            table->Cell(0, c).Color = rowColor;
        if (textColor.isValid()) {
            RecolorTableCell(table->Cell(0, 2), style, textColor);
            RecolorTableCell(table->Cell(0, 1), style, textColor);
        }
        if (control) {
            control->setAutoFillBackground(true);
            QPalette palette = control->palette();
            palette.setColor(QPalette::Window, rowColor);
            palette.setColor(QPalette::Button, rowColor);
            // The box itself keeps its light face and dark mark whatever the
            // row's colour, or it vanishes on a dark row.
            palette.setColor(QPalette::Base, QColor(255, 255, 255));
            palette.setColor(QPalette::Text, QColor(0, 0, 0));
            palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
            // A control taken back from the question before mostly has its
            // colours already, and setting a palette walks the widget.
            if (!control->testAttribute(Qt::WA_SetPalette) || palette != control->palette())
                control->setPalette(palette);
        }
    }
}

// ---- case study ----

void TMultipleChoiceViewFrame::ShowCaseStudy() {
    if (!CaseStudyWindowFactory() || OpenedWindow())
        return;
    // Built before the wheel is locked, so a window that cannot be built
    // leaves the wheel as it was.
    std::unique_ptr<QDialog> window(CaseStudyWindowFactory()(*this));
    if (!window)
        return;
    Q_EMIT OnLockWheelExamForm(1);
    SetOpenedWindow(window.get());
    window->exec();
    SetOpenedWindow(nullptr);
    window.reset();
    Q_EMIT OnLockWheelExamForm(0);
}

}  // namespace zel
