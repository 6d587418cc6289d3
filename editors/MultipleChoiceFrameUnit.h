#pragma once

// The editor page of multiple-choice questions (types 0 and 1): the
// question text, an optional case study, up to 26 choices lettered A to Z
// with a radio button (one answer) or check box (several answers) that
// marks the correct ones, and the explanation, in edit tables; the grid rows
// of the kind; and the question as the candidate sees it on the Preview tab.
//
// The page stands on its own: create it, set the links the page collection
// hands every page (StyleLink, PropertyInspectorLink, PropertyManagerLink,
// PrompterLink, RVFControlManagerLink, the events), call InitializeControls
// once, then LoadObject(question) to show a question and SaveObject(question)
// to write the edits back into its QuestionData and CorrectAnswerData.

#include "editors/TextKindFrame.h"
#include "views/DesignerViewFrames.h"

#include <QHash>
#include <QPointer>

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLabel;

namespace zel {

class TMultipleChoiceQuestion;
class TZELCodec;
class TZELRVFControlManager;

class TMultipleChoiceRichViewEditWrapper : public TRichViewEditWrapper {
    Q_OBJECT
public:
    explicit TMultipleChoiceRichViewEditWrapper(TCellStack* ARichViewEdit, TEditorPrompter* APrompter = nullptr);

    // Disconnected before the choice rows change.
    TZELRVFControlManager* RVFControlManager = nullptr;

    int ChoiceCount() const { return FChoiceCount; }
    quint8 QuestionType() const { return FQuestionType; }
    bool HasCaseStudy() const { return FHasCaseStudy; }
    TEditTable* CaseStudyTextTable() const { return FCaseStudyTextTable; }
    TEditTable* ChoiceListTable() const { return FChoiceListTable; }
    // The control and the text cell of the 0-based choice.
    QAbstractButton* ChoiceControl(int AIndex) const;
    QLabel* ChoiceLetterLabel(int AIndex) const;
    TZELdit* ChoiceCell(int AIndex) const;

    // The question's blocks in the plain coding (versions 11, 21, 22) or
    // the scrambled one, then its correct answer.
    void LoadQuestion(TMultipleChoiceQuestion& AQuestion);
    void LoadQuestionZEL30Format(TMultipleChoiceQuestion& AQuestion);
    // Only while something changed: type, count, blocks and letters.
    void SaveQuestion(TMultipleChoiceQuestion& AQuestion);
    void SaveQuestionText(TStream& ADestStream) override;

    // The letters of the checked controls (the first only for type 0).
    QString CorrectAnswerString() const;
    // Checks the controls of the letters; letters past the last choice are
    // ignored, type 0 keeps the first.
    void SetCorrectAnswerString(const QString& AText);
    // Clamped to 1..26; the letters of removed choices drop out.
    void SetChoiceCount(int AValue);
    void ChangeQuestionType(quint8 AType);
    void UpdateInnerControls();
    void Clear() override;

protected:
    void CellEditorCreated(TEditTable* ATable, int ARow, TZELdit* ACell) override;
    void CellMayBeEdited(TEditTable* ATable, int ARow, bool& AAllowed) override;
    void TableLeft(TEditTable* ATable, bool AForwards) override;
    void CreateTables() override;
    void LoadBody(TStream& AStream, bool AScrambled) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TChoiceRow {
        QWidget* Row = nullptr;
        QAbstractButton* Control = nullptr;
        QLabel* Letter = nullptr;
    };
    void Load(TMultipleChoiceQuestion& AQuestion, bool AScrambled);
    // The tables of the question shown before, kept when the next question
    // has the same layout: only their texts are replaced.
    bool ReloadInPlace(TStream& AStream, bool AScrambled);
    // One block: the bytes it was loaded from while its cell is unchanged.
    void WriteChoiceBlock(TStream& ADest, TEditTable* ATable, int ARow);
    void DecorateRow(int AIndex);
    // The heading of the choices for the question's type.
    QString ChoicesCaption() const;
    QAbstractButton* MakeControl(int AIndex, QWidget* AParent);
    void ToggleControl(int AIndex);
    void ControlClicked();
    void BeforeLayoutChange();
    int ChoiceIndexOf(const QObject* AObject) const;

    quint8 FQuestionType = 0;
    int FChoiceCount = 4;
    bool FHasCaseStudy = false;
    const TZELCodec* FCodec = nullptr;
    TEditTable* FCaseStudyTextTable = nullptr;
    TEditTable* FChoiceListTable = nullptr;
    std::vector<TChoiceRow> FControls;
    QButtonGroup* FRadioGroup = nullptr;
    // The stored block of each cell as loaded.
    QHash<const TZELdit*, QByteArray> FStoredBlocks;
    // A block of the last load held no document: said once the load is done.
    bool FBlockDamaged = false;
};

class TMultipleChoiceFrame : public TTextKindFrame {
    Q_OBJECT
public:
    explicit TMultipleChoiceFrame(QWidget* AOwner = nullptr);
    ~TMultipleChoiceFrame() override;

    TMultipleChoiceRichViewEditWrapper* Wrapper() const { return FRichViewEditWrapper; }
    designer::TMultipleChoiceViewFrame* PreviewFrame() const { return FQuestionPreviewFrame; }
    TPropertyRow* AnswerTypeRow() const { return FIAnswerTypeListItem; }
    TPropertyRow* ChoiceCountRow() const { return FIChoiceCountItem; }
    TPropertyRow* LastLetterRow() const { return FILastLetterItem; }
    TPropertyRow* LimitRightChoiceCountRow() const { return FILimitRightChoiceCountItem; }
    TPropertyRow* AllowReorderChoiceRow() const { return FIAllowReorderChoiceItem; }
    TPropertyRow* CaseStudyTitleRow() const { return FICaseStudyTitleItem; }

    void InspectorItemSelected() override;
    TRichViewEditWrapper* GetRichViewEditWrapper() override { return FRichViewEditWrapper; }
    void InitializeControls() override;
    void LoadObject(TTreeNodeHolder* AObject) override;
    void SaveObject(TTreeNodeHolder* AObject) override;
    void LoadInspectorProperties() override;

    // The property manager's setters for the focused question.
    bool SetQuestionType(TQuestion* AQuestion, quint8 AType) override;
    bool SetChoiceCount(TQuestion* AQuestion, int ANewChoiceCount) override;
    void UpdateInnerControls();

private:
    bool AskRemoval(int ANewCount);
    void FollowCount();

    TMultipleChoiceRichViewEditWrapper* FRichViewEditWrapper = nullptr;
    QPointer<designer::TMultipleChoiceViewFrame> FQuestionPreviewFrame;
    TPropertyRow* FCatChoice = nullptr;
    TPropertyRow* FIAnswerTypeListItem = nullptr;
    TPropertyRow* FIChoiceCountItem = nullptr;
    TPropertyRow* FILastLetterItem = nullptr;
    TPropertyRow* FILimitRightChoiceCountItem = nullptr;
    TPropertyRow* FIAllowReorderChoiceItem = nullptr;
    TPropertyRow* FICaseStudyTitleItem = nullptr;
};

}  // namespace zel
