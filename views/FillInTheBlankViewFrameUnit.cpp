#include "views/FillInTheBlankViewFrameUnit.h"

#include "model/ZELExceptions.h"
#include "services/ZELRoutineCore.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/PlainTextDrops.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <QValidator>
#include <QVBoxLayout>

namespace zel {

namespace {

constexpr int kCaptionTextStyle = 1;
constexpr int kCaptionParaStyle = 2;
constexpr int kEditHeight = 35;

QString CaptionText() { return LocalizedText(QStringLiteral("YOUR_RESPONSE_CAPTION")) + QLatin1Char(':'); }

// The field draws line breaks and other control characters (a tab aside)
// as blanks, so a pasted or dropped "New\nYork" reads "New York". The
// response is what the candidate sees: it takes the blanks too, whichever
// way the text came in (keys, the context menu, a drop, a stored state).
// A picture's stand-in brings no text: it goes.
QString ShownResponse(QString AText) {
    AText.remove(QChar::ObjectReplacementCharacter);
    for (QChar& c : AText)
        if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return AText;
}

class TShownResponse : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& AInput, int& APos) const override {
        // The caret stays after what it followed when stand-ins go.
        APos -= static_cast<int>(AInput.left(APos).count(QChar::ObjectReplacementCharacter));
        AInput = ShownResponse(AInput);
        return Acceptable;
    }
};

}  // namespace

TFillInTheBlankViewFrame::TFillInTheBlankViewFrame(QWidget* AOwner, TViewFrameBuild ABuild)
    : TViewFrame(AOwner, ABuild) {
    InitializeFrame();
}

void TFillInTheBlankViewFrame::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FQuestionView = CreateQuestionView(this, FQuestionSuperRichView, FQuestionRichView);
    layout->addWidget(FQuestionView);

    FUserResponseEdit = new QLineEdit(FQuestionRichView->viewport());
    FUserResponseEdit->setObjectName(QStringLiteral("UserResponseEdit"));
    // Where Courier New is missing, the system stands in a hairline Courier
    // whose grey strokes fade on darker schemes: a solid monospace comes
    // first then.
    QFont font(QStringLiteral("Courier New"), 10);
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono")});
    FUserResponseEdit->setFont(font);
    FUserResponseEdit->setValidator(new TShownResponse(FUserResponseEdit));
    // A drop or a paste takes the text as the field shows it, already: the
    // validator would set the text anew, and the field's undo history with
    // it.
    TPlainFieldDrops::Serve(FUserResponseEdit, ShownResponse);
    FUserResponseEdit->resize(200, kEditHeight);
    FUserResponseEdit->hide();
    ColourResponseEdit();
    // Every change the candidate makes (typing, Backspace, Delete, paste,
    // cut) reports the edit's real text.
    connect(FUserResponseEdit, &QLineEdit::textEdited, this,
            [this] { Q_EMIT OnUpdateReviewListAnswer(GetReviewString()); });
}

void TFillInTheBlankViewFrame::SetupQuestionRichView() {
    TViewFrame::SetupQuestionRichView();
    connect(FQuestionRichView->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { Adjust(); });
    connect(FQuestionRichView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Adjust(); });
    connect(FQuestionRichView, &TRichView::Formatted, this, [this] { Adjust(); });
    // A frame made on first use formats its question while still hidden,
    // where the response row has no place yet: the box is placed again
    // when the view comes to be shown or changes size.
    FQuestionRichView->viewport()->installEventFilter(this);
}

bool TFillInTheBlankViewFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (FQuestionRichView && AWatched == FQuestionRichView->viewport() &&
        (AEvent->type() == QEvent::Show || AEvent->type() == QEvent::Resize))
        Adjust();
    return TViewFrame::eventFilter(AWatched, AEvent);
}

void TFillInTheBlankViewFrame::AssignQuestionData(TQuestion& AQuestion) {
    TViewFrame::AssignQuestionData(AQuestion);
    if (!dynamic_cast<TFillInTheBlankQuestion*>(&AQuestion))
        throw EZELIncorrectFileFormat();
}

void TFillInTheBlankViewFrame::BuildContent(TQuestion& AQuestion) {
    // Damaged answers raise: the question cannot be shown.
    FCorrect = TFillInTheBlankCorrectAnswer::Decode(dynamic_cast<TFillInTheBlankQuestion&>(AQuestion));
    TViewFrame::BuildContent(AQuestion);
}

void TFillInTheBlankViewFrame::BuildBody(TQuestion& AQuestion) {
    (void)AQuestion;
    TRichDocument& document = FQuestionRichView->Document();
    TRichTable table(1, 1);
    table.Color = QColor();
    SetChoiceTableSpacing(table);
    TRichTableCell& cell = table.Cell(0, 0);
    cell.VAlign = rvcvaMiddle;
    const int itemNo = cell.Document.AddText(CaptionText(), kCaptionTextStyle, kCaptionParaStyle);
    cell.Document.Items[itemNo].VShift = -35;
    FUserReponseTableItemNo = document.AddTable(table, 0);
    AddSeparator(document);
    FUserResponseEdit->setEnabled(!FAnswerIsVisible);
}

void TFillInTheBlankViewFrame::SetColorSchemeMode(int AMode) {
    TViewFrame::SetColorSchemeMode(AMode);
    ColourResponseEdit();
}

void TFillInTheBlankViewFrame::ColourResponseEdit() {
    if (!FUserResponseEdit)
        return;
    // The box is the scheme's, in every state: while the answer shows it is
    // closed to typing, yet the candidate reads the response against the
    // answer, so it is not greyed.
    const TCustomColorScheme colours = SchemeColours(FColorSchemeMode, CustomColorScheme);
    QPalette palette = FUserResponseEdit->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, colours.BackgroundColor);
        palette.setColor(group, QPalette::Text, colours.TextColor);
    }
    FUserResponseEdit->setPalette(palette);
}

void TFillInTheBlankViewFrame::FocusAnswerInput() {
    if (FUserResponseEdit && FUserResponseEdit->isEnabled() && !ReadOnly())
        FUserResponseEdit->setFocus(Qt::OtherFocusReason);
}

void TFillInTheBlankViewFrame::ReadOnlyChanged() {
    // Typing, pasting and input methods all stop at a read-only edit.
    if (FUserResponseEdit)
        FUserResponseEdit->setReadOnly(ReadOnly());
}

void TFillInTheBlankViewFrame::Adjust() {
    if (!FUserResponseEdit || !FQuestionRichView)
        return;
    const TRichDocument& document = FQuestionRichView->Document();
    if (FUserReponseTableItemNo < 0 || FUserReponseTableItemNo >= document.ItemCount()) {
        FUserResponseEdit->hide();
        return;
    }
    const QRect row = FQuestionRichView->ItemRect(FUserReponseTableItemNo);
    if (row.isNull()) {
        FUserResponseEdit->hide();
        return;
    }
    const int left = row.left() + CaptionWidth() + 15;
    const int right = FQuestionRichView->HScrollMax() + FQuestionRichView->viewport()->width() -
                      FQuestionRichView->HScrollPos() - FQuestionRichView->RightMargin() - 4;
    FUserResponseEdit->setGeometry(left, row.top(), std::max(40, right - left), kEditHeight);
    FUserResponseEdit->show();
}

int TFillInTheBlankViewFrame::CaptionWidth() {
    const TFontInfo& captionStyle = FQuestionRichView->Style()->TextStyleOrDefault(kCaptionTextStyle);
    QFont font(captionStyle.FontName);
    font.setPointSize(std::max(1, captionStyle.Size));
    font.setBold(captionStyle.Bold());
    font.setItalic(captionStyle.Italic());
    const QString caption = CaptionText();
    if (FCaptionWidth < 0 || font != FCaptionFont || caption != FCaptionText) {
        FCaptionFont = font;
        FCaptionText = caption;
        FCaptionWidth = QFontMetrics(font).horizontalAdvance(caption);
    }
    return FCaptionWidth;
}

// ---- answer and scoring ----

bool TFillInTheBlankViewFrame::ResponseMatches(const QString& AResponse, const QStringList& AAnswers, bool ATrim,
                                               bool AIgnoreMultipleSpaces, bool ACaseSensitive) {
    TFillInTheBlankCorrectAnswer correct;
    correct.Answers = AAnswers;
    correct.TrimUserResponse = ATrim;
    correct.IgnoreMultipleSpaces = AIgnoreMultipleSpaces;
    correct.CaseSensitive = ACaseSensitive;
    return correct.Matches(AResponse);
}

TFillInTheBlankAnswer TFillInTheBlankViewFrame::CurrentAnswer() const {
    return {FUserResponseEdit ? FUserResponseEdit->text() : QString()};
}

int TFillInTheBlankViewFrame::GetUserScore() const {
    // A frame that holds no question (or failed to load one) earns nothing.
    if (!FQuestionIsLoaded)
        return 0;
    return CurrentAnswer().Score(FCorrect, FComplexityLevel);
}

QString TFillInTheBlankViewFrame::GetReviewString() const { return CurrentAnswer().ReviewString(); }

QString TFillInTheBlankViewFrame::GetUserResponseForReview() const {
    // Trimmed as the comparison trims: a no-break space stays.
    const QString trimmed = CurrentAnswer().TrimmedResponse();
    return trimmed.isEmpty() ? LocalizedText(QStringLiteral("NONE_RESPONSE")) : trimmed;
}

QString TFillInTheBlankViewFrame::GetCorrectAnswer() const {
    // Packs trim their values, so the blanks around the separator are ours.
    const QString separator =
        QLatin1Char(' ') + LocalizedText(QStringLiteral("FILL_IN_THE_BLANK_ANSWER_SEP")).trimmed() + QLatin1Char(' ');
    return FCorrect.Answers.join(separator);
}

void TFillInTheBlankViewFrame::AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) {
    (void)AAnswerData;
    const QString answer = GetCorrectAnswer();
    if (answer.isEmpty())
        return;
    // Style 2 takes the scheme's text colour, which a custom scheme may make
    // too light for the note; the black scheme has a style of its own.
    ACell.Document.AddText(answer, FColorSchemeMode == csmBlack ? 9 : InfoTextStyle(2), -1);
}

void TFillInTheBlankViewFrame::RefreshAnswerPart() {
    TViewFrame::RefreshAnswerPart();
    if (FUserResponseEdit)
        FUserResponseEdit->setEnabled(!FAnswerIsVisible);
}

// ---- states ----

void TFillInTheBlankViewFrame::LoadState(TStream* ASourceStream) {
    const QByteArray state = StateBytes(ASourceStream);
    if (state.isEmpty() || !FUserResponseEdit)
        return;
    if (const auto answer = TFillInTheBlankAnswer::Decode(state))
        FUserResponseEdit->setText(answer->Response);
    else
        Reset();
}

void TFillInTheBlankViewFrame::SaveState(TStream* ADestStream) {
    TViewFrame::SaveState(ADestStream);
    WriteStateBytes(ADestStream, CurrentAnswer().Encode());
}

void TFillInTheBlankViewFrame::Reset() {
    if (FUserResponseEdit)
        FUserResponseEdit->clear();
}

void TFillInTheBlankViewFrame::Clear() {
    TViewFrame::Clear();
    FCorrect = TFillInTheBlankCorrectAnswer();
    FUserReponseTableItemNo = -1;
    if (FUserResponseEdit) {
        FUserResponseEdit->clear();
        FUserResponseEdit->hide();
    }
}

}  // namespace zel
