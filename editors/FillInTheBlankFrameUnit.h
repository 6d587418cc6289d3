#pragma once

// The editor page of fill-in-the-blank questions (type 8): the question
// text, up to 10 accepted answers in plain-text rows of a "Correct
// Answer(s)" table, the explanation, the comparison options in the grid and
// the question as the candidate sees it on the Preview tab.
//
// The page stands on its own: create it, set the links the page collection
// hands every page, call InitializeControls once, then LoadObject(question)
// to show a question and SaveObject(question) to write the edits back into
// its QuestionData, CorrectAnswerData and CorrectAnswerCount.

#include "editors/TextKindFrame.h"
#include "views/DesignerViewFrames.h"

#include <QPointer>

namespace zel {

class TFillInTheBlankQuestion;
class TZELRVFControlManager;

class TFillInTheBlankRichViewEditWrapper : public TRichViewEditWrapper {
    Q_OBJECT
public:
    explicit TFillInTheBlankRichViewEditWrapper(TCellStack* ARichViewEdit, TEditorPrompter* APrompter = nullptr);

    TZELRVFControlManager* RVFControlManager = nullptr;

    int CorrectAnswerCount() const { return FCorrectAnswerCount; }
    TEditTable* CorrectAnswerTable() const { return FCorrectAnswerTable; }
    // The cell of the 0-based answer.
    TZELdit* AnswerCell(int AIndex) const;
    // The answers as they would be stored: each row's first line, trimmed.
    QStringList Answers() const;

    // Blocks and answers in the plain coding (versions 11, 21, 22) or the
    // scrambled one.
    void LoadQuestion(TFillInTheBlankQuestion& AQuestion);
    void LoadQuestionZEL30Format(TFillInTheBlankQuestion& AQuestion);
    // Only while something changed: count, blocks and answers.
    void SaveQuesiton(TFillInTheBlankQuestion& AQuestion);
    // Every answer row as a scrambled string.
    void SaveCorrectAnswerData(TStream& ADestStream) const;
    // Clamped to 1..10.
    void SetCorrectAnswerCount(int AValue);
    void Clear() override;

protected:
    void CellEditorCreated(TEditTable* ATable, int ARow, TZELdit* ACell) override;
    void CellMayBeEdited(TEditTable* ATable, int ARow, bool& AAllowed) override;
    void TableLeft(TEditTable* ATable, bool AForwards) override;
    void CreateTables() override;
    void LoadBody(TStream& AStream, bool AScrambled) override;

private:
    void Load(TFillInTheBlankQuestion& AQuestion, bool AScrambled);
    void LoadAnswers(TFillInTheBlankQuestion& AQuestion, bool AScrambled);
    void SetAnswerText(int AIndex, const QString& AText);

    TEditTable* FCorrectAnswerTable = nullptr;
    int FCorrectAnswerCount = 1;
    // The blocks did not decode: nothing is written unless the author edits.
    bool FBodyFailed = false;
};

class TFillInTheBlankFrame : public TTextKindFrame {
    Q_OBJECT
public:
    explicit TFillInTheBlankFrame(QWidget* AOwner = nullptr);
    ~TFillInTheBlankFrame() override;

    TFillInTheBlankRichViewEditWrapper* Wrapper() const { return FRichViewEditWrapper; }
    designer::TFillInTheBlankViewFrame* PreviewFrame() const { return FQuestionPreviewFrame; }
    TPropertyRow* RightAnswerCountRow() const { return FIRightAnswerCountItem; }
    TPropertyRow* CaseSensitiveRow() const { return FICaseSensitiveItem; }
    TPropertyRow* IgnoreMultipleSpacesRow() const { return FIIgnoreMultipleSpacesItem; }
    TPropertyRow* TrimUserResponseRow() const { return FITrimUserResponseItem; }

    void InspectorItemSelected() override;
    TRichViewEditWrapper* GetRichViewEditWrapper() override { return FRichViewEditWrapper; }
    void InitializeControls() override;
    void LoadObject(TTreeNodeHolder* AObject) override;
    void SaveObject(TTreeNodeHolder* AObject) override;
    void LoadInspectorProperties() override;

    // The property manager's setter for the focused question.
    bool SetRightAnswerCount(TQuestion* AQuestion, int AValue) override;
    void SetRightAnswerCount(int AValue);

private:
    TFillInTheBlankRichViewEditWrapper* FRichViewEditWrapper = nullptr;
    QPointer<designer::TFillInTheBlankViewFrame> FQuestionPreviewFrame;
    TPropertyRow* FCatAnswer = nullptr;
    TPropertyRow* FIRightAnswerCountItem = nullptr;
    TPropertyRow* FICaseSensitiveItem = nullptr;
    TPropertyRow* FIIgnoreMultipleSpacesItem = nullptr;
    TPropertyRow* FITrimUserResponseItem = nullptr;
};

}  // namespace zel
