#pragma once

// The view of fill-in-the-blank questions (type 8): the question text, then
// a response row with a one-line edit. The response is right when, after
// the question's options (trim, collapse runs of spaces, ignore the case of
// A-Z), it equals one of the accepted answers; all or nothing.
//
// QuestionState: the edit's text exactly as typed, as one string. A damaged
// state is no answer (an empty edit).

#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include "model/FillInTheBlankKind.h"
#include "views/ViewFrameUnit.h"

namespace zel {

class TFillInTheBlankViewFrame : public TViewFrame {
    Q_OBJECT
public:
    explicit TFillInTheBlankViewFrame(QWidget* AOwner = nullptr,
                                      TViewFrameBuild ABuild = TViewFrameBuild::vfbPlayer);

    QLineEdit* UserResponseEdit() const { return FUserResponseEdit; }
    const QStringList& CorrectAnswers() const { return FCorrect.Answers; }
    // The item of the question document holding the response row; -1 when none.
    int UserResponseTableItemNo() const { return FUserReponseTableItemNo; }

    void LoadState(TStream* ASourceStream) override;
    void SaveState(TStream* ADestStream) override;
    void Reset() override;
    void Clear() override;
    void FocusAnswerInput() override;
    void SetColorSchemeMode(int AMode) override;

    TRichView* GetQuestionRichView() const override { return FQuestionRichView; }
    TSuperRichView* GetQuestionSuperRichView() const override { return FQuestionSuperRichView; }
    QWidget* GetScrollControl() const override { return FQuestionView; }

    // The comparison of the view: AResponse after the options against each
    // accepted answer (lowered with the case option, otherwise as stored).
    static bool ResponseMatches(const QString& AResponse, const QStringList& AAnswers, bool ATrim,
                                bool AIgnoreMultipleSpaces, bool ACaseSensitive);

protected:
    void CreateControls() override;
    void SetupQuestionRichView() override;
    void AssignQuestionData(TQuestion& AQuestion) override;
    void BuildContent(TQuestion& AQuestion) override;
    void BuildBody(TQuestion& AQuestion) override;
    void AddCorrectAnswer(TRichTableCell& ACell, TMemoryStream& AAnswerData) override;
    void AfterContentBuilt() override { Adjust(); }
    QString GetCorrectAnswer() const override;
    void RefreshAnswerPart() override;
    QString GetReviewString() const override;
    int GetUserScore() const override;
    QString GetUserResponseForReview() const override;
    QList<QWidget*> AnswerInputWidgets() const override { return {FUserResponseEdit.data()}; }
    void ReadOnlyChanged() override;
    void Adjust() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QWidget* FQuestionView = nullptr;
    TSuperRichView* FQuestionSuperRichView = nullptr;
    TRichView* FQuestionRichView = nullptr;
    QPointer<QLineEdit> FUserResponseEdit;
    // The candidate's answer as the edit holds it now.
    TFillInTheBlankAnswer CurrentAnswer() const;
    // The accepted answers with the question's comparison options.
    TFillInTheBlankCorrectAnswer FCorrect;
    int FUserReponseTableItemNo = -1;
    void ColourResponseEdit();
    // The caption's width for the font it was measured in: the edit is
    // placed after every formatting and scroll, the font changes only with
    // the zoom.
    int CaptionWidth();
    QFont FCaptionFont;
    QString FCaptionText;
    int FCaptionWidth = -1;
};

}  // namespace zel
