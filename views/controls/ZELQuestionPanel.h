#pragma once

// The question navigator in the exam window's status line: "Question", a
// field with the current number, "of N" and optionally the real exam and
// question number in parentheses, centred in the panel. Typing a number
// from 1 to Count and pressing Enter raises OnShowQuestion; anything else
// puts the current number back. Index 0 and -1 replace the line by Caption1
// and Caption2 (a case study, a testlet overview).

#include "views/controls/ZELPanels.h"

#include <QHash>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>

namespace zel {

class TMyEdit;

class TZELQuestionPanel : public TZELBasePanel {
    Q_OBJECT
public:
    explicit TZELQuestionPanel(QWidget* AParent = nullptr);

    // The text before the field and the format of the one after it ("%d"
    // takes the count; filled by the safe formatter).
    const QString& String1() const { return FString1; }
    void SetString1(const QString& AValue) { SetText(FString1, AValue); }
    const QString& String2() const { return FString2; }
    void SetString2(const QString& AValue);
    const QString& Caption1() const { return FCaption1; }
    void SetCaption1(const QString& AValue) { SetText(FCaption1, AValue); }
    const QString& Caption2() const { return FCaption2; }
    void SetCaption2(const QString& AValue) { SetText(FCaption2, AValue); }
    // The parenthesis "(exam, question)" after the count, when shown.
    const QString& RealExamNumber() const { return FRealExamNumber; }
    void SetRealExamNumber(const QString& AValue) { SetText(FRealExamNumber, AValue); }
    const QString& RealQuestionNumber() const { return FRealQuestionNumber; }
    void SetRealQuestionNumber(const QString& AValue) { SetText(FRealQuestionNumber, AValue); }
    bool ShowRealExamAndQuestionNumber() const { return FShowRealExamAndQuestionNumber; }
    void SetShowRealExamAndQuestionNumber(bool AValue);

    int Count() const { return FCount; }
    void SetCount(int AValue);
    // The current number, shown as it is (no range check).
    void SetIndex(int AValue);

    // As laid out for the last paint: the text of the count with the
    // parenthesis (the exam part shortened with "..." when the panel is
    // narrow) and the left end of the line.
    QString CountLineText() const;
    int LineLeft() const;

    TMyEdit* NumberField() const { return FNumberField; }

Q_SIGNALS:
    void OnShowQuestion(int AIndex);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    struct TLine {
        int X = 0;
        int Y = 0;
        int FieldWidth = 0;
        QString Parenthesis;
    };
    void SetText(QString& AField, const QString& AValue);
    void NumberEntered();
    QFont LineFont() const;
    // The width of a text in the line's font, remembered by text.
    int LineAdvance(const QString& AText) const;
    QFont CountFont() const;
    // The line as last laid out, or laid out afresh when what it depends
    // on changed.
    TLine LayOut() const;
    TLine LayOutLine() const;
    bool IsCaptionIndex() const;
    // The field's top and the box's top and bottom around it, by the
    // large-font setting and the screen's pixels per inch.
    int FieldTop(int AY) const;
    QRect FieldBox(int AX, int AY, int AFieldWidth) const;
    void PlaceField();

    QString FString1;
    QString FCaption1;
    QString FCaption2;
    QString FRealExamNumber;
    QString FRealQuestionNumber;
    bool FShowRealExamAndQuestionNumber = false;
    QString FIndexText = QStringLiteral("1");
    QString FCountText;
    QString FString2;
    int FCount = 12;
    TMyEdit* FNumberField = nullptr;
    mutable QHash<QString, int> FLineAdvances;
    struct TLineKey {
        QSize Size;
        qreal PointSize = 0;
        bool LargeFonts = false;
        int PixelsPerInch = 0;
        bool operator==(const TLineKey&) const = default;
    };
    mutable std::optional<TLine> FLine;
    mutable TLineKey FLineKey;
    // The field's width and the line's top for FLineKey.
    mutable std::optional<std::pair<int, int>> FFieldPlace;
};

}  // namespace zel
