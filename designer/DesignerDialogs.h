#pragma once

// The designer's small dialogs: the auto-save interval, New Question, Go To,
// Move To and the Find window. Each checks its own input; the main window
// acts on the results.

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace zel {

class TNodeTree;
class TTreeNode;
class TTreeNodeHolder;
class TZELDesignerMainForm;
class TZELExamCollection;

class TAutoSaveIntervalForm final : public QDialog {
    Q_OBJECT
public:
    explicit TAutoSaveIntervalForm(QWidget* AOwner = nullptr);
    // 0 shows the default of 5.
    void SetPeriod(int AMinutes);
    int Period() const;
    QSlider* MinutesTrackBar() const { return FTrackBar; }
    QGroupBox* MinutesGroupBox() const { return FGroup; }

private:
    void UpdateCaption();
    QGroupBox* FGroup;
    QSlider* FTrackBar;
};

class TNewQuestionForm final : public QDialog {
    Q_OBJECT
public:
    explicit TNewQuestionForm(QWidget* AOwner = nullptr);
    quint8 SelectedQuestionType() const;
    bool HasCaseStudy() const;
    QRadioButton* RadioButton(int AIndex) const { return FButtons.value(AIndex); }

private:
    QList<QRadioButton*> FButtons;
};

// Go To: by exam, question set and question number.
class TGoToForm final : public QDialog {
    Q_OBJECT
public:
    explicit TGoToForm(QWidget* AOwner = nullptr);
    void Initialize(TZELExamCollection& ACollection, bool ACaseStudy);
    void SetCurrentExamIndex(int AIndex);
    void SetCurrentQuestionSetIndex(int AIndex);
    int SelectedExamIndex() const { return FSelectedExam; }
    int SelectedQuestionSetIndex() const { return FSelectedSet; }
    int SelectedQuestionIndex() const { return FSelectedQuestion; }
    QComboBox* ExamComboBox() const { return FExams; }
    QComboBox* QuestionSetComboBox() const { return FSets; }
    QLineEdit* QuestionNumberEdit() const { return FNumber; }
    QPushButton* GoToButton() const { return FGo; }
    // The Go button: true when the dialog closed with OK.
    bool GoToButtonClick();

private:
    void FillSets();
    TZELExamCollection* FCollection = nullptr;
    bool FCaseStudy = false;
    QComboBox* FExams;
    QComboBox* FSets;
    QLabel* FSetsLabel;
    QLineEdit* FNumber;
    QPushButton* FGo;
    int FSelectedExam = -1;
    int FSelectedSet = -1;
    int FSelectedQuestion = -1;
};

// Move To: a new parent among the root's exams (and their sets).
class TMoveToForm final : public QDialog {
    Q_OBJECT
public:
    explicit TMoveToForm(QWidget* AOwner = nullptr);
    void Initialize(TNodeTree& ATree);
    void SetQuestionSetComboEnabled(bool AValue);
    bool QuestionSetComboEnabled() const;
    void SetCurrentExamIndex(int AIndex);
    void SetCurrentQuestionSetIndex(int AIndex);
    TTreeNodeHolder* TargetObject() const;
    QComboBox* ExamComboBox() const { return FExams; }
    QComboBox* QuestionSetComboBox() const { return FSets; }
    bool MoveButtonClick();

private:
    void FillSets();
    TNodeTree* FTree = nullptr;
    QComboBox* FExams;
    QComboBox* FSets;
    QLabel* FSetsLabel;
};

// The stay-on-top Find window, one per main window.
class TFindDialogForm final : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialogForm(TZELDesignerMainForm* AWindow);
    QLineEdit* FindTextEdit() const { return FText; }
    QCheckBox* MatchWholeWordCheckBox() const { return FWholeWord; }
    QCheckBox* MatchCaseCheckBox() const { return FMatchCase; }
    QRadioButton* UpRadioButton() const { return FUp; }
    QPushButton* FindButton() const { return FFind; }
    void Show();
    // Find Next: the search with the current settings, or the window when
    // there is no text.
    void FindNext();
    // The search; false (after the message) when nothing was found.
    bool acFindExecute();

private:
    TZELDesignerMainForm* FWindow;
    QLineEdit* FText;
    QCheckBox* FWholeWord;
    QCheckBox* FMatchCase;
    QRadioButton* FUp;
    QRadioButton* FDown;
    QPushButton* FFind;
};

// The window's Find window, created on first use.
TFindDialogForm& FindDialog(TZELDesignerMainForm* AWindow);

// The Replace dialog: the text to find and its replacement, whole word,
// match case and the direction (downwards at first) through the whole
// document. It stays
// open (not modal) while the author works.
class TReplaceDialogForm final : public QDialog {
    Q_OBJECT
public:
    explicit TReplaceDialogForm(TZELDesignerMainForm* AWindow);
    QLineEdit* FindTextEdit() const { return FFindText; }
    QLineEdit* ReplaceTextEdit() const { return FReplaceText; }
    QCheckBox* MatchWholeWordCheckBox() const { return FWholeWord; }
    QCheckBox* MatchCaseCheckBox() const { return FMatchCase; }
    QRadioButton* UpRadioButton() const { return FUp; }
    QRadioButton* DownRadioButton() const { return FDown; }
    QPushButton* FindNextButton() const { return FFindNext; }
    QPushButton* ReplaceButton() const { return FReplace; }
    QPushButton* ReplaceAllButton() const { return FReplaceAll; }
    void Show();
    // The search options of the dialog's state.
    unsigned SearchOptions() const;
    // The three buttons; Find Next and Replace return whether the next
    // occurrence was found, Replace All how many it replaced.
    bool FindNextExecute();
    bool ReplaceExecute();
    int ReplaceAllExecute();

private:
    // Replaces the document's selection when it is the text to find.
    bool ReplaceSelection();
    void UpdateButtons();
    TZELDesignerMainForm* FWindow;
    QLineEdit* FFindText;
    QLineEdit* FReplaceText;
    QCheckBox* FWholeWord;
    QCheckBox* FMatchCase;
    QRadioButton* FUp;
    QRadioButton* FDown;
    QPushButton* FFindNext;
    QPushButton* FReplace;
    QPushButton* FReplaceAll;
};

// Spelling options: the dictionary live spelling checks against, among
// those installed with the system.
class TSpellingOptionsForm final : public QDialog {
    Q_OBJECT
public:
    explicit TSpellingOptionsForm(QWidget* AOwner = nullptr);
    QComboBox* DictionaryComboBox() const { return FDictionaries; }
    // Stores the choice; true when it changed.
    bool Apply();

private:
    QComboBox* FDictionaries;
    QString FInitial;
};

// The window's Replace dialog, created on first use.
TReplaceDialogForm& ReplaceDialog(TZELDesignerMainForm* AWindow);

}  // namespace zel
