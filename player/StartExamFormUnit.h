#pragma once

// The Exam Mode dialog shown before a normal start: the candidate's name,
// which questions to take (a whole exam of the file, chosen sections, a
// number of random questions, a range, or the questions answered wrongly at
// least a given number of times), training mode and the timer. It opens
// with the choices last stored for the exam-list entry and, on OK, writes
// the new ones into both the session's and the entry's launch options.
// The dialog never offers the case-study exam mode: what it writes always
// holds emStandard.

#include <QString>

#include <memory>
#include <vector>

#include "model/ZELFileProperties.h"
#include "model/ZELSectionCollection.h"
#include "services/base/ZELUIStateForm.h"
#include "session/ZELExamLaunchOptions.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zel {

class TExamItem;
class TIncorrectQuestionsSQLiteTable;
class TManagerOptions;
class TZELReader;

// The candidate name the dialog accepts: at most this many characters.
constexpr int CandidateNameMaxLength = 18;

// The title an exam shows in the exam box: its own, or "Exam" and the
// letter of its position.
QString ExamBoxTitle(const QString& ATitle, int AIndex);

class TStartExamForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TStartExamForm(QWidget* AOwner = nullptr);
    ~TStartExamForm() override;

    QString ExamMD5;
    TExamItem* ExamItem = nullptr;
    TZELFileType ZELFileType = vftStandard;
    TManagerOptions* ManagerOptionsLink = nullptr;
    TZELExamLaunchOptions* ExamLaunchOptions = nullptr;
    TIncorrectQuestionsSQLiteTable* IncorrectQuestionsSQLiteTableLink = nullptr;

    // Fills the dialog from the scanned file (kept for the section counts)
    // and the entry's stored choices.
    void ConfigureDialog(TZELReader& AZELReader);

    // The close query of OK: every check in order, each failure shown.
    bool ValidateChoices();
    // OK checks, then writes the choices and closes.
    void accept() override;
    // The choice shown (emSelectedQuestions never).
    TQuestionSetMode ChosenMode() const;
    void ChooseMode(TQuestionSetMode AMode);
    // The incorrect-only row's text with its count, asked afresh.
    void UpdateIncorrectCount();

    QLineEdit* CandidateNameEdit() const { return FCandidateNameEdit; }
    QRadioButton* ModeRadio(TQuestionSetMode AMode) const;
    QComboBox* SelectedExamComboBox() const { return FSelectedExamComboBox; }
    QListWidget* SectionListBox() const { return FSectionListBox; }
    QSpinBox* QuestionCountEdit() const { return FQuestionCountEdit; }
    QSpinBox* QuestionRange1Edit() const { return FQuestionRange1Edit; }
    QSpinBox* QuestionRange2Edit() const { return FQuestionRange2Edit; }
    QSpinBox* IncorrectOnlyEdit() const { return FIncorrectOnlyEdit; }
    QLabel* OrMoreTimesLabel() const { return FOrMoreTimes; }
    QCheckBox* TrainingModeCheckBox() const { return FTrainingModeCheckBox; }
    QCheckBox* TimerOnCheckBox() const { return FTimerOnCheckBox; }
    QLineEdit* TimeLimitEdit() const { return FTimeLimitEdit; }
    QPushButton* SelectAllButton() const { return FSelectAllButton; }
    QPushButton* DeselectAllButton() const { return FDeselectAllButton; }
    QPushButton* OkButton() const { return FOkButton; }
    QPushButton* CancelButton() const { return FCancelButton; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildControls();
    void ModeChanged();
    void ExamChanged();
    void TimerChanged();
    void LoadStoredOptions();
    void WriteChoices(TZELExamLaunchOptions& AOptions) const;
    QList<int> CheckedSectionIDs() const;
    void SetNoSectionRow(const QString& AKey);

    TZELReader* FReaderLink = nullptr;
    TZELFileType FFileType = vftStandard;
    std::vector<int> FTimeLimits;
    // A check row of the section list: the section, its title and count.
    struct TSectionRow {
        int ID;
        QString Title;
        int Count;
    };
    std::vector<TSectionRow> FileSectionRows() const;
    void ShowSectionRows(const std::vector<TSectionRow>& ARows);
    // What stored choices of a case-study file run: the standard exam mode
    // offers the file's sections, the case-study one takes whole exams only.
    void StandardExamModeRadioButtonExClick();
    void CaseStudyExamModeRadioButtonExClick();
    // The case-study file's sections with their question counts.
    std::vector<TSectionRow> FHiddenSection;
    bool FNoOneSection = false;
    int FSectionItemIndex = -1;
    int FTotalQuestions = 0;

    QLineEdit* FCandidateNameEdit = nullptr;
    QGroupBox* FModeGroupBox = nullptr;
    QRadioButton* FSelectedExamRadioButton = nullptr;
    QComboBox* FSelectedExamComboBox = nullptr;
    QRadioButton* FSelectedSectionsRadioButton = nullptr;
    QListWidget* FSectionListBox = nullptr;
    QPushButton* FSelectAllButton = nullptr;
    QPushButton* FDeselectAllButton = nullptr;
    QRadioButton* FQuestionsCountRadioBox = nullptr;
    QSpinBox* FQuestionCountEdit = nullptr;
    QLabel* FRandomQuestionsStaticText = nullptr;
    QRadioButton* FTakeQuestionRange = nullptr;
    QSpinBox* FQuestionRange1Edit = nullptr;
    QLabel* FTo = nullptr;
    QSpinBox* FQuestionRange2Edit = nullptr;
    QRadioButton* FTakeIncorrectOnly = nullptr;
    QSpinBox* FIncorrectOnlyEdit = nullptr;
    QLabel* FOrMoreTimes = nullptr;
    QCheckBox* FTrainingModeCheckBox = nullptr;
    QGroupBox* FTimerGroupBox = nullptr;
    QCheckBox* FTimerOnCheckBox = nullptr;
    QLabel* FTimeLimitLabel = nullptr;
    QLineEdit* FTimeLimitEdit = nullptr;
    QPushButton* FOkButton = nullptr;
    QPushButton* FCancelButton = nullptr;
};

}  // namespace zel
