#include "views/controls/ZELQuestionPanel.h"

#include "platform/Colors.h"
#include "platform/Texts.h"
#include "services/base/ProgramGlobals.h"
#include "services/base/TextFormat.h"
#include "views/controls/PlayerSkin.h"
#include "views/controls/ZELEdits.h"

#include <QEvent>
#include <QPainter>

namespace zel {

namespace {

// The line edit keeps this much room inside each side of its text.
constexpr int kLineEditSideMargin = 2;

QString Parenthesis(const QString& AExam, const QString& AQuestion) {
    return QStringLiteral("(") + AExam + QStringLiteral(", ") + AQuestion + QStringLiteral(")");
}

}  // namespace

TZELQuestionPanel::TZELQuestionPanel(QWidget* AParent)
    : TZELBasePanel(AParent),
      FString1(LocalizedText(QStringLiteral("QUESTION_PANEL_QUESTION"))),
      FString2(LocalizedText(QStringLiteral("QUESTION_PANEL_OF_COUNT"))) {
    FCountText = FormatText(FString2, {QString::number(FCount)});
    FNumberField = new TMyEdit(this);
    FNumberField->setObjectName(QStringLiteral("NumberField"));
    FNumberField->setFrame(false);
    QPalette palette = FNumberField->palette();
    palette.setColor(QPalette::Base, Qt::white);
    FNumberField->setPalette(palette);
    QFont fieldFont(QStringLiteral("Segoe UI Semibold"), Win7LargeFonts ? 10 : 12);
    fieldFont.setBold(true);
    FNumberField->setFont(fieldFont);
    FNumberField->setText(FIndexText);
    connect(FNumberField, &QLineEdit::returnPressed, this, &TZELQuestionPanel::NumberEntered);
}

void TZELQuestionPanel::SetText(QString& AField, const QString& AValue) {
    // Measuring the line is the costly part of a move to another question:
    // a text that stays the same changes nothing.
    if (AField == AValue)
        return;
    AField = AValue;
    FLine.reset();
    PlaceField();
    update();
}

void TZELQuestionPanel::SetShowRealExamAndQuestionNumber(bool AValue) {
    if (FShowRealExamAndQuestionNumber == AValue)
        return;
    FShowRealExamAndQuestionNumber = AValue;
    FLine.reset();
    PlaceField();
    update();
}

void TZELQuestionPanel::SetString2(const QString& AValue) {
    FString2 = AValue;
    FCountText = FormatText(FString2, {QString::number(FCount)});
    FLine.reset();
    PlaceField();
    update();
}

void TZELQuestionPanel::SetCount(int AValue) {
    if (FCount == AValue)
        return;
    FCount = AValue;
    FCountText = FormatText(FString2, {QString::number(FCount)});
    FLine.reset();
    FFieldPlace.reset();  // the field holds the count's largest number
    PlaceField();
    update();
}

void TZELQuestionPanel::SetIndex(int AValue) {
    const QString text = QString::number(AValue);
    // What was typed into the field goes back to the number either way.
    FNumberField->setText(text);
    if (FIndexText == text)
        return;
    // The line does not hold the number: the field moves only as it shows
    // or hides for the captions of index 0 and -1.
    const bool caption = IsCaptionIndex();
    FIndexText = text;
    if (caption || IsCaptionIndex())
        PlaceField();
    update();
}

void TZELQuestionPanel::NumberEntered() {
    bool ok = false;
    const int number = FNumberField->text().trimmed().toInt(&ok);
    if (ok && number >= 1 && number <= FCount) {
        FIndexText = QString::number(number);
        Q_EMIT OnShowQuestion(number);
        FNumberField->setCursorPosition(0);
    } else {
        FNumberField->setText(FIndexText);
    }
}

QFont TZELQuestionPanel::LineFont() const {
    QFont result(QStringLiteral("Segoe UI Semibold"));
    result.setPointSizeF(font().pointSizeF());
    result.setBold(true);
    return result;
}

QFont TZELQuestionPanel::CountFont() const {
    QFont result(QStringLiteral("Segoe UI"));
    result.setPointSizeF(font().pointSizeF());
    return result;
}

int TZELQuestionPanel::LineAdvance(const QString& AText) const {
    // The line is measured on every move to another question, mostly in
    // texts measured before.
    const auto found = FLineAdvances.constFind(AText);
    if (found != FLineAdvances.cend())
        return *found;
    if (FLineAdvances.size() >= 512)
        FLineAdvances.clear();
    const int advance = QFontMetrics(LineFont()).horizontalAdvance(AText);
    FLineAdvances.insert(AText, advance);
    return advance;
}

bool TZELQuestionPanel::IsCaptionIndex() const {
    return FIndexText == QStringLiteral("0") || FIndexText == QStringLiteral("-1");
}

TZELQuestionPanel::TLine TZELQuestionPanel::LayOut() const {
    // Laid out again only when a text, the size, the font or the screen
    // settings changed: every paint places the field.
    const TLineKey key{size(), font().pointSizeF(), Win7LargeFonts, MainFormPixelsPerInch};
    if (!(FLineKey == key))
        FFieldPlace.reset();
    if (!FLine || !(FLineKey == key)) {
        FLine = LayOutLine();
        FLineKey = key;
    }
    return *FLine;
}

TZELQuestionPanel::TLine TZELQuestionPanel::LayOutLine() const {
    TLine line;
    line.Parenthesis = Parenthesis(FRealExamNumber, FRealQuestionNumber);
    // The field's width and the line's top follow the font and the size
    // only, not the texts that change on every move.
    if (!FFieldPlace) {
        const QFontMetrics metrics(LineFont());
        int fieldWidth = 3 * metrics.horizontalAdvance(QLatin1Char('0'));
        if (Win7LargeFonts && MainFormPixelsPerInch >= 144)
            fieldWidth = 36;
        else if (Win7LargeFonts && MainFormPixelsPerInch >= 120)
            fieldWidth = 30;
        // Three widths of "0" of the line hold three digits of the line's
        // font, not of the field's larger one: the field is never narrower
        // than the count's largest number (three digits at least) in its own
        // font, with the edit's side margins and caret. A cut number is no
        // number.
        const int digits = std::max(3, int(QString::number(std::max(FCount, 1)).size()));
        const QMargins margins = FNumberField->textMargins() + FNumberField->contentsMargins();
        const int whole = QFontMetrics(FNumberField->font()).horizontalAdvance(QString(digits, QLatin1Char('0'))) +
                          margins.left() + margins.right() + 2 * kLineEditSideMargin + 1;
        fieldWidth = std::max(fieldWidth, whole);
        FFieldPlace = std::pair(fieldWidth, (height() - metrics.height()) / 2);
    }
    line.FieldWidth = FFieldPlace->first;
    line.Y = FFieldPlace->second;
    const int s1 = LineAdvance(FString1);
    const int slot = std::max(line.FieldWidth + 6, 22);
    auto lineLeft = [&](const QString& AParenthesis) {
        const int extra = FShowRealExamAndQuestionNumber ? LineAdvance(QStringLiteral(" ") + AParenthesis) : 0;
        const int total = LineAdvance(FCountText) + slot + s1 + extra + 9;
        return (width() - total) / 2;
    };
    line.X = lineLeft(line.Parenthesis);
    if (FShowRealExamAndQuestionNumber) {
        // Cut the exam part until the line fits or nothing of it is left.
        QString exam = FRealExamNumber;
        while (line.X < 5 && !exam.isEmpty()) {
            exam.chop(1);
            line.Parenthesis = Parenthesis(exam + QStringLiteral("..."), FRealQuestionNumber);
            line.X = lineLeft(line.Parenthesis);
        }
    }
    return line;
}

QString TZELQuestionPanel::CountLineText() const {
    if (!FShowRealExamAndQuestionNumber)
        return FCountText;
    return FCountText + QStringLiteral(" ") + LayOut().Parenthesis;
}

int TZELQuestionPanel::LineLeft() const { return LayOut().X; }

void TZELQuestionPanel::PlaceField() {
    if (IsCaptionIndex()) {
        FNumberField->hide();
        return;
    }
    const TLine line = LayOut();
    const int s1 = LineAdvance(FString1);
    const QRect geometry(line.X + s1 + 10, FieldTop(line.Y), line.FieldWidth, FNumberField->sizeHint().height());
    if (FNumberField->geometry() != geometry)
        FNumberField->setGeometry(geometry);
    FNumberField->show();
}

int TZELQuestionPanel::FieldTop(int AY) const {
    if (Win7LargeFonts && MainFormPixelsPerInch >= 144)
        return AY - 3;
    if (Win7LargeFonts && MainFormPixelsPerInch >= 120)
        return AY;
    return AY + 1;
}

QRect TZELQuestionPanel::FieldBox(int AX, int AY, int AFieldWidth) const {
    const int fieldHeight = FNumberField->height();
    if (Win7LargeFonts && MainFormPixelsPerInch >= 144)
        return QRect(QPoint(AX + 5, AY - 4), QPoint(AX + 15 + AFieldWidth, AY + fieldHeight + 4));
    return QRect(QPoint(AX + 5, AY - 2), QPoint(AX + 15 + AFieldWidth, AY + fieldHeight + 6));
}

void TZELQuestionPanel::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    PlaceField();
}

void TZELQuestionPanel::changeEvent(QEvent* AEvent) {
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::FontChange) {
        FLineAdvances.clear();
        FLine.reset();
        FFieldPlace.reset();
        PlaceField();
    }
}

void TZELQuestionPanel::paintEvent(QPaintEvent*) {
    PlaceField();
    QPainter painter(this);
    painter.setFont(LineFont());
    painter.setPen(Qt::black);
    const TLine line = LayOut();
    const QFontMetrics metrics(LineFont());
    auto drawAt = [&](int AX, int AY, const QString& AText, const QFontMetrics& AMetrics) {
        painter.drawText(QRect(AX, AY, AMetrics.horizontalAdvance(AText) + 1, AMetrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, AText);
    };
    if (FIndexText == QStringLiteral("0") || FIndexText == QStringLiteral("-1")) {
        drawAt(line.X, line.Y, FIndexText == QStringLiteral("0") ? FCaption1 : FCaption2, metrics);
        return;
    }
    drawAt(line.X, line.Y, FString1, metrics);
    const int x = line.X + metrics.horizontalAdvance(FString1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(RGBColor(0x000080));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(FieldBox(x, line.Y, line.FieldWidth), 4, 4);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    painter.setFont(CountFont());
    QString tail = FCountText;
    if (FShowRealExamAndQuestionNumber)
        tail += QStringLiteral(" ") + line.Parenthesis;
    drawAt(x + 15 + line.FieldWidth + 9, line.Y, tail, QFontMetrics(CountFont()));
}

}  // namespace zel
