/*
 * Runs the dialog in which a candidate starts an exam: it takes a name, a way of picking questions
 * (the whole chosen exam, checked sections, a random count, a number range, or questions answered
 * wrong often enough), training mode and a timer. The controls are built once in the constructor,
 * but ConfigureDialog must run with a reader before the dialog is shown. It fills the number
 * ranges, the section rows and the exam list with each exam's time limit, and applies the exam
 * item's stored choices when they are loaded. ManagerOptionsLink, ExamItem, ExamLaunchOptions and
 * IncorrectQuestionsSQLiteTableLink are each used only when set. For case-study files the section
 * rows are kept aside in FHiddenSection and swapped in by the standard and case-study click
 * handlers. OK runs ValidateChoices, and only a passing check writes the choices into the launch
 * options and the stored options before the dialog closes.
 */
#include "player/StartExamFormUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "model/ZELReader.h"
#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/ZELRoutine.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"
#include "session/ExamSessionCore.h"
#include "session/IncorrectQuestionsSQLiteTable.h"
#include "session/ZELManagerExamList.h"
#include "session/ZELManagerOptions.h"

namespace zel {

namespace {

// Looks up the localized text for a key given as a plain C string.
QString Text(const char* AKey) {
    return LocalizedText(QLatin1String(AKey));
}

// The row of the questions without a section carries this id.
constexpr int kNoObjectRole = Qt::UserRole + 1;

}  // namespace

// The label for an exam in the exam box: its own title, or the localized word for exam followed by
// a letter counted from the index (index 0 gives A, index 2 gives C).
QString ExamBoxTitle(const QString& ATitle, int AIndex) {
    if (!ATitle.isEmpty())
        return ATitle;
    return Text("EXAM") + QLatin1Char(' ') + QChar(QLatin1Char('A').unicode() + AIndex);
}

// Builds every control at once, so the dialog exists before any file is known; ConfigureDialog
// fills it later.
TStartExamForm::TStartExamForm(QWidget* AOwner) : TZELUIStateForm(AOwner) {
    setObjectName(QStringLiteral("StartExamForm"));
    setWindowTitle(Text("StartExamForm"));
    BuildControls();
}

TStartExamForm::~TStartExamForm() = default;

// Most controls take as object name the key of their own localized text, so each one can be found
// by name and matched to its text.
void TStartExamForm::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    // The dialog is as large as its texts make it and no larger: a window
    // manager then draws no sizing edge under its buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(Text("CandidateNameStaticText"), this);
    nameLabel->setObjectName(QStringLiteral("CandidateNameStaticText"));
    FCandidateNameEdit = new QLineEdit(this);
    FCandidateNameEdit->setObjectName(QStringLiteral("CandidateNameEdit"));
    FCandidateNameEdit->setMaxLength(CandidateNameMaxLength);
    nameLabel->setBuddy(FCandidateNameEdit);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(FCandidateNameEdit, 1);
    layout->addLayout(nameRow);

    // The mode box is a five-column grid: each mode's radio sits in column 0 and its editors to
    // the right, and column 4 takes the spare width so the rest stay packed at the left.
    FModeGroupBox = new QGroupBox(Text("QuestionsSetModeGroupBox"), this);
    FModeGroupBox->setObjectName(QStringLiteral("QuestionsSetModeGroupBox"));
    auto* grid = new QGridLayout(FModeGroupBox);
    FSelectedExamRadioButton = new QRadioButton(Text("SelectedExamRadioButton"), FModeGroupBox);
    FSelectedExamRadioButton->setObjectName(QStringLiteral("SelectedExamRadioButton"));
    FSelectedExamComboBox = new QComboBox(FModeGroupBox);
    FSelectedExamComboBox->setObjectName(QStringLiteral("SelectedExamComboBox"));
    grid->addWidget(FSelectedExamRadioButton, 0, 0);
    grid->addWidget(FSelectedExamComboBox, 0, 1, 1, 4);

    FSelectedSectionsRadioButton = new QRadioButton(Text("SelectedSectionsRadioButton"), FModeGroupBox);
    FSelectedSectionsRadioButton->setObjectName(QStringLiteral("SelectedSectionsRadioButton"));
    grid->addWidget(FSelectedSectionsRadioButton, 1, 0, 1, 5);
    FSectionListBox = new QListWidget(FModeGroupBox);
    FSectionListBox->setObjectName(QStringLiteral("SectionListBox"));
    // Keeps several section rows visible even when the file has few or none.
    FSectionListBox->setMinimumHeight(110);
    grid->addWidget(FSectionListBox, 2, 0, 1, 5);
    auto* sectionButtons = new QHBoxLayout;
    FSelectAllButton = new QPushButton(Text("SelectAllButton"), FModeGroupBox);
    FSelectAllButton->setObjectName(QStringLiteral("SelectAllButton"));
    FDeselectAllButton = new QPushButton(Text("DeselectAllButton"), FModeGroupBox);
    FDeselectAllButton->setObjectName(QStringLiteral("DeselectAllButton"));
    sectionButtons->addWidget(FSelectAllButton);
    sectionButtons->addSpacing(5);
    sectionButtons->addWidget(FDeselectAllButton);
    sectionButtons->addStretch(1);
    grid->addLayout(sectionButtons, 3, 0, 1, 5);

    FQuestionsCountRadioBox = new QRadioButton(Text("QuestionsCountRadioBox"), FModeGroupBox);
    FQuestionsCountRadioBox->setObjectName(QStringLiteral("QuestionsCountRadioBox"));
    FQuestionCountEdit = new QSpinBox(FModeGroupBox);
    FQuestionCountEdit->setObjectName(QStringLiteral("QuestionCountEdit"));
    FRandomQuestionsStaticText = new QLabel(Text("RandomQuestionsStaticText"), FModeGroupBox);
    FRandomQuestionsStaticText->setObjectName(QStringLiteral("RandomQuestionsStaticText"));
    FRandomQuestionsStaticText->setBuddy(FQuestionCountEdit);
    grid->addWidget(FQuestionsCountRadioBox, 4, 0);
    grid->addWidget(FQuestionCountEdit, 4, 1);
    grid->addWidget(FRandomQuestionsStaticText, 4, 2, 1, 3);

    FTakeQuestionRange = new QRadioButton(Text("rbTakeQuestionRange"), FModeGroupBox);
    FTakeQuestionRange->setObjectName(QStringLiteral("rbTakeQuestionRange"));
    FQuestionRange1Edit = new QSpinBox(FModeGroupBox);
    FQuestionRange1Edit->setObjectName(QStringLiteral("QuestionRange1Edit"));
    FTo = new QLabel(Text("rbTo"), FModeGroupBox);
    FTo->setObjectName(QStringLiteral("rbTo"));
    FQuestionRange2Edit = new QSpinBox(FModeGroupBox);
    FQuestionRange2Edit->setObjectName(QStringLiteral("QuestionRange2Edit"));
    grid->addWidget(FTakeQuestionRange, 5, 0);
    grid->addWidget(FQuestionRange1Edit, 5, 1);
    grid->addWidget(FTo, 5, 2);
    grid->addWidget(FQuestionRange2Edit, 5, 3);

    // The threshold spin runs from 0 to 100; the label after it gets its text, with the matching
    // question count, only from UpdateIncorrectCount.
    FTakeIncorrectOnly = new QRadioButton(Text("rbTakeIncorrectOnly"), FModeGroupBox);
    FTakeIncorrectOnly->setObjectName(QStringLiteral("rbTakeIncorrectOnly"));
    FIncorrectOnlyEdit = new QSpinBox(FModeGroupBox);
    FIncorrectOnlyEdit->setObjectName(QStringLiteral("IncorrectOnlyEdit"));
    FIncorrectOnlyEdit->setRange(0, 100);
    FOrMoreTimes = new QLabel(FModeGroupBox);
    FOrMoreTimes->setObjectName(QStringLiteral("rbOrMoreTimes"));
    grid->addWidget(FTakeIncorrectOnly, 6, 0, 1, 5);
    grid->addWidget(FIncorrectOnlyEdit, 7, 1);
    grid->addWidget(FOrMoreTimes, 7, 2, 1, 3);
    grid->setColumnStretch(4, 1);
    layout->addWidget(FModeGroupBox);

    FTrainingModeCheckBox = new QCheckBox(Text("TrainingModeCheckBox"), this);
    FTrainingModeCheckBox->setObjectName(QStringLiteral("TrainingModeCheckBox"));
    layout->addWidget(FTrainingModeCheckBox);

    FTimerGroupBox = new QGroupBox(Text("TimerGroupBox"), this);
    FTimerGroupBox->setObjectName(QStringLiteral("TimerGroupBox"));
    auto* timerRow = new QHBoxLayout(FTimerGroupBox);
    FTimerOnCheckBox = new QCheckBox(Text("TimerOnCheckBox"), FTimerGroupBox);
    FTimerOnCheckBox->setObjectName(QStringLiteral("TimerOnCheckBox"));
    FTimeLimitLabel = new QLabel(Text("StartExamTimeLimitStaticText"), FTimerGroupBox);
    FTimeLimitLabel->setObjectName(QStringLiteral("StartExamTimeLimitStaticText"));
    FTimeLimitEdit = new QLineEdit(FTimerGroupBox);
    FTimeLimitEdit->setObjectName(QStringLiteral("TimeLimitEdit"));
    // Three characters fit the 1 to 999 minutes that ValidateChoices accepts.
    FTimeLimitEdit->setMaxLength(3);
    FTimeLimitEdit->setMaximumWidth(60);
    FTimeLimitLabel->setBuddy(FTimeLimitEdit);
    timerRow->addWidget(FTimerOnCheckBox);
    timerRow->addSpacing(20);
    timerRow->addWidget(FTimeLimitLabel);
    timerRow->addWidget(FTimeLimitEdit);
    timerRow->addStretch(1);
    layout->addWidget(FTimerGroupBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FOkButton = new QPushButton(Text("OkButton"), this);
    FOkButton->setObjectName(QStringLiteral("OkButton"));
    // Enter presses OK, which goes through the overridden accept and its checks.
    FOkButton->setDefault(true);
    FCancelButton = new QPushButton(Text("CancelButton"), this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(FOkButton);
    buttons->addWidget(FCancelButton);
    layout->addLayout(buttons);
    SetCancelButton(FCancelButton);

    // OK is wired to this class's accept, not the base one, so nothing is written before
    // validation passes.
    ConnectCommand(FOkButton, &QPushButton::clicked, this, &TStartExamForm::accept);
    ConnectCommand(FCancelButton, &QPushButton::clicked, this, &TStartExamForm::reject);
    // Each switch of mode emits toggled twice, once for the radio turned off and once for the one
    // turned on; acting only on the second runs ModeChanged once per switch.
    for (QRadioButton* radio : {FSelectedExamRadioButton, FSelectedSectionsRadioButton, FQuestionsCountRadioBox,
                                FTakeQuestionRange, FTakeIncorrectOnly})
        ConnectCommand(radio, &QRadioButton::toggled, this, [this](bool AOn) {
            if (AOn)
                ModeChanged();
        });
    // Choosing another exam shows that exam's time limit in the timer field.
    connect(FSelectedExamComboBox, &QComboBox::currentIndexChanged, this, [this] { ExamChanged(); });
    ConnectCommand(FTimerOnCheckBox, &QCheckBox::toggled, this, [this] { TimerChanged(); });
    // A new threshold asks the table again, so the shown count follows the spin value.
    connect(FIncorrectOnlyEdit, &QSpinBox::valueChanged, this, [this] { UpdateIncorrectCount(); });
    // Only checkable rows are touched, so a message row that replaces the sections is never given
    // a check box.
    ConnectCommand(FSelectAllButton, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < FSectionListBox->count(); ++i)
            if (FSectionListBox->item(i)->flags() & Qt::ItemIsUserCheckable)
                FSectionListBox->item(i)->setCheckState(Qt::Checked);
    });
    ConnectCommand(FDeselectAllButton, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < FSectionListBox->count(); ++i)
            if (FSectionListBox->item(i)->flags() & Qt::ItemIsUserCheckable)
                FSectionListBox->item(i)->setCheckState(Qt::Unchecked);
    });
    // A click into a name still at its default clears it.
    FCandidateNameEdit->installEventFilter(this);
    // Starts in whole-exam mode; the toggled signal runs ModeChanged for it.
    FSelectedExamRadioButton->setChecked(true);
}

// Maps a mode to its radio; whole-exam mode and any mode not listed fall to the whole-exam radio.
QRadioButton* TStartExamForm::ModeRadio(TQuestionSetMode AMode) const {
    switch (AMode) {
    case TQuestionSetMode::emSelectedSection:
        return FSelectedSectionsRadioButton;
    case TQuestionSetMode::emNumberOfQuestions:
        return FQuestionsCountRadioBox;
    case TQuestionSetMode::emQuestionRange:
        return FTakeQuestionRange;
    case TQuestionSetMode::emIncorrectOnly:
        return FTakeIncorrectOnly;
    default:
        return FSelectedExamRadioButton;
    }
}

// The radios are exclusive, so at most one is checked; with none checked the result is whole-exam
// mode.
TQuestionSetMode TStartExamForm::ChosenMode() const {
    if (FTakeIncorrectOnly->isChecked())
        return TQuestionSetMode::emIncorrectOnly;
    if (FTakeQuestionRange->isChecked())
        return TQuestionSetMode::emQuestionRange;
    if (FQuestionsCountRadioBox->isChecked())
        return TQuestionSetMode::emNumberOfQuestions;
    if (FSelectedSectionsRadioButton->isChecked())
        return TQuestionSetMode::emSelectedSection;
    return TQuestionSetMode::emSelectedExam;
}

// A disabled radio, such as sections when the file has none or count and range in a case study,
// falls back to whole-exam mode. ModeChanged is called directly because checking a radio that is
// already checked emits no toggled.
void TStartExamForm::ChooseMode(TQuestionSetMode AMode) {
    QRadioButton* radio = ModeRadio(AMode);
    if (!radio->isEnabled())
        radio = FSelectedExamRadioButton;
    radio->setChecked(true);
    ModeChanged();
}

// Enables only the editors of the chosen mode; when the options forbid choosing a mode, every
// editor stays off.
void TStartExamForm::ModeChanged() {
    const TQuestionSetMode mode = ChosenMode();
    const bool locked = ManagerOptionsLink && ManagerOptionsLink->DisableSelectingQuestionSetMode;
    FSelectedExamComboBox->setEnabled(!locked && mode == TQuestionSetMode::emSelectedExam);
    const bool sections = !locked && mode == TQuestionSetMode::emSelectedSection && !FNoOneSection;
    // Turning the section list off remembers its current row and clears it, and turning it back on
    // restores it: with row 2 current, a switch to count mode stores 2 and shows no current row,
    // and a return to sections makes row 2 current again.
    if (FSectionListBox->isEnabled() && !sections) {
        FSectionItemIndex = FSectionListBox->currentRow();
        FSectionListBox->setCurrentRow(-1);
    } else if (!FSectionListBox->isEnabled() && sections && FSectionItemIndex >= 0) {
        FSectionListBox->setCurrentRow(FSectionItemIndex);
    }
    FSectionListBox->setEnabled(sections);
    FSelectAllButton->setEnabled(sections);
    FDeselectAllButton->setEnabled(sections);
    FQuestionCountEdit->setEnabled(!locked && mode == TQuestionSetMode::emNumberOfQuestions);
    // Focus moves only when the dialog is on screen, so the initial setup in ConfigureDialog moves
    // no focus.
    if (mode == TQuestionSetMode::emNumberOfQuestions && isVisible())
        FQuestionCountEdit->setFocus();
    FQuestionRange1Edit->setEnabled(!locked && mode == TQuestionSetMode::emQuestionRange);
    FQuestionRange2Edit->setEnabled(!locked && mode == TQuestionSetMode::emQuestionRange);
    FIncorrectOnlyEdit->setEnabled(!locked && mode == TQuestionSetMode::emIncorrectOnly);
}

// Shows the stored limit of the chosen exam; an empty list (index -1) or an index past the limits
// leaves the field as it is.
void TStartExamForm::ExamChanged() {
    const int index = FSelectedExamComboBox->currentIndex();
    if (index < 0 || index >= static_cast<int>(FTimeLimits.size()))
        return;
    FTimeLimitEdit->setText(QString::number(FTimeLimits[static_cast<size_t>(index)]));
}

// When turning the timer off is forbidden, the limit label and field stay disabled whatever the
// check box shows.
void TStartExamForm::TimerChanged() {
    const bool locked = ManagerOptionsLink && ManagerOptionsLink->DisableTurnOffTimer;
    FTimeLimitLabel->setEnabled(!locked && FTimerOnCheckBox->isChecked());
    FTimeLimitEdit->setEnabled(!locked && FTimerOnCheckBox->isChecked());
}

// Replaces the list with one row that is only enabled, not checkable, showing the message for the
// key. FNoOneSection then keeps sections mode off in ModeChanged and keeps WriteChoices from
// overwriting the stored sections.
void TStartExamForm::SetNoSectionRow(const QString& AKey) {
    FSectionListBox->clear();
    auto* row = new QListWidgetItem(LocalizedText(AKey), FSectionListBox);
    row->setFlags(Qt::ItemIsEnabled);
    FNoOneSection = true;
    FSelectedSectionsRadioButton->setEnabled(false);
}

// One row per section with its question count, plus a row for questions without a section when
// there are any. A file with no sections gives no rows at all, even if it has questions without a
// section.
std::vector<TStartExamForm::TSectionRow> TStartExamForm::FileSectionRows() const {
    std::vector<TSectionRow> rows;
    TZELSectionCollection& sections = FReaderLink->SectionCollection();
    if (sections.Count() == 0)
        return rows;
    for (int i = 0; i < sections.Count(); ++i) {
        const TZELSection* section = sections.GetSection(i);
        rows.push_back({section->SectionID, section->SectionTitle,
                        FReaderLink->GetQuestionCountForSection(section->SectionID)});
    }
    const int without = FReaderLink->GetQuestionCountForSection(NoSectionID);
    if (without > 0)
        rows.push_back({NoSectionID, LocalizedText(QStringLiteral("WITHOUT_SECTION")), without});
    return rows;
}

// Each row shows the title and count split by a tab and keeps the section id under Qt::UserRole;
// no rows at all give the message row instead.
void TStartExamForm::ShowSectionRows(const std::vector<TSectionRow>& ARows) {
    FSectionListBox->clear();
    FNoOneSection = false;
    if (ARows.empty()) {
        SetNoSectionRow(QStringLiteral("NO_ONE_SECTION"));
        return;
    }
    for (const TSectionRow& section : ARows) {
        auto* row = new QListWidgetItem(QStringLiteral("%1\t%2").arg(section.Title).arg(section.Count), FSectionListBox);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        row->setCheckState(Qt::Unchecked);
        row->setData(Qt::UserRole, section.ID);
        // Marks the row that collects the questions without a section.
        if (section.ID == NoSectionID)
            row->setData(kNoObjectRole, true);
    }
    FSelectedSectionsRadioButton->setEnabled(true);
}

// Brings back the count and range modes and the section rows kept aside by ConfigureDialog, then
// shows the chosen exam's limit again.
void TStartExamForm::StandardExamModeRadioButtonExClick() {
    FQuestionsCountRadioBox->setEnabled(true);
    FTakeQuestionRange->setEnabled(true);
    ShowSectionRows(FHiddenSection);
    ExamChanged();
}

// Case studies allow neither sections, count nor range. Checking the whole-exam radio runs
// ModeChanged through its toggled signal.
void TStartExamForm::CaseStudyExamModeRadioButtonExClick() {
    SetNoSectionRow(QStringLiteral("NOT_ALLOWED_FOR_CASE_STUDY"));
    FQuestionsCountRadioBox->setEnabled(false);
    FTakeQuestionRange->setEnabled(false);
    const TQuestionSetMode mode = ChosenMode();
    if (mode == TQuestionSetMode::emSelectedSection || mode == TQuestionSetMode::emNumberOfQuestions ||
        mode == TQuestionSetMode::emQuestionRange)
        FSelectedExamRadioButton->setChecked(true);
}

// Must run before the dialog is shown and after the option links are set, since it reads them.
void TStartExamForm::ConfigureDialog(TZELReader& AZELReader) {
    FReaderLink = &AZELReader;
    FFileType = AZELReader.ZELFileProperties().FileType;
    setWindowTitle(Text(FFileType == vftCaseStudy ? "EXAM_MODE_CASE_STUDY" : "EXAM_MODE_STANDARD"));
    FTo->setEnabled(FFileType == vftStandard);
    if (ManagerOptionsLink) {
        // With ResetCandidateName set the field starts from the default name, otherwise from the
        // last name stored.
        FCandidateNameEdit->setText(ManagerOptionsLink->ResetCandidateName ? ManagerOptionsLink->DefaultCandidateName
                                                                           : ManagerOptionsLink->CandidateName);
        if (ManagerOptionsLink->DisableTurnOffTimer) {
            FTimerOnCheckBox->setEnabled(false);
            FTimeLimitEdit->setEnabled(false);
            FTimeLimitLabel->setEnabled(false);
        }
    }
    FTotalQuestions = AZELReader.TotalQuestionCount();
    // Keeps the spin ranges valid for a file without questions: a total of 0 gives the range 1 to
    // 1 with both values at 1.
    const int total = std::max(FTotalQuestions, 1);
    FQuestionCountEdit->setRange(1, total);
    FQuestionCountEdit->setValue(total);
    FQuestionRange1Edit->setRange(1, total);
    FQuestionRange1Edit->setValue(1);
    FQuestionRange2Edit->setRange(1, total);
    FQuestionRange2Edit->setValue(total);
    if (FFileType == vftStandard) {
        ShowSectionRows(FileSectionRows());
    } else {
        // A case study leaves the count field empty, since its mode cannot be chosen there.
        FQuestionCountEdit->clear();
        // The sections are kept aside for StandardExamModeRadioButtonExClick while the list shows
        // the case-study message.
        FHiddenSection = FileSectionRows();
        SetNoSectionRow(QStringLiteral("NOT_ALLOWED_FOR_CASE_STUDY"));
    }
    FTimeLimits.clear();
    FSelectedExamComboBox->clear();
    // FTimeLimits stays parallel to the exam box: entry i holds the limit shown when item i is
    // chosen.
    for (int i = 0; i < AZELReader.ExamCount(); ++i) {
        TExamRef* exam = AZELReader.GetExamRef(i);
        FSelectedExamComboBox->addItem(ExamBoxTitle(exam->ExamTitle, i));
        int limit = AZELReader.ZELFileProperties().TimeLimit;
        // A case-study exam's own total is never filled in by a scan: the
        // file's limit stands in for it, rather than a 0 the timer refuses.
        if (FFileType == vftCaseStudy)
            if (TCaseStudyExamRef* caseExam = AZELReader.GetCaseStudyExamRef(i); caseExam && caseExam->TotalTimeLimit > 0)
                limit = caseExam->TotalTimeLimit;
        FTimeLimits.push_back(limit);
    }
    if (FSelectedExamComboBox->count() > 0)
        FSelectedExamComboBox->setCurrentIndex(0);
    // Called directly because filling the box may already have made item 0 current, which leaves
    // no later change signal to fill the timer field.
    ExamChanged();
    // Stored choices override the file's defaults only when the exam item has them loaded.
    if (ExamItem && ExamItem->ExamLaunchOptionsIsLoaded)
        LoadStoredOptions();
    // These run last so the enabled states, timer field and incorrect count follow every value set
    // above.
    ModeChanged();
    TimerChanged();
    UpdateIncorrectCount();
}

// Applies the stored choices in order: exam first, then the section rows for the stored exam type,
// then checks, numbers, timer, and the mode last.
void TStartExamForm::LoadStoredOptions() {
    const TZELExamLaunchOptions& stored = ExamItem->ZELExamLaunchOptions();
    if (stored.ExamIndex >= 0 && stored.ExamIndex < FSelectedExamComboBox->count())
        FSelectedExamComboBox->setCurrentIndex(stored.ExamIndex);
    // The section rows the stored mode brings must be there before the
    // stored sections are checked in them.
    if (FFileType == vftCaseStudy) {
        if (stored.ExamMode == TExamMode::emCaseStudy)
            CaseStudyExamModeRadioButtonExClick();
        else
            StandardExamModeRadioButtonExClick();
    }
    for (int i = 0; i < FSectionListBox->count(); ++i) {
        QListWidgetItem* row = FSectionListBox->item(i);
        if (!(row->flags() & Qt::ItemIsUserCheckable))
            continue;
        // A row is checked exactly when its id is among the stored sections; rows missing from the
        // stored list end up unchecked.
        row->setCheckState(stored.SelectedSections.contains(row->data(Qt::UserRole).toInt()) ? Qt::Checked
                                                                                              : Qt::Unchecked);
    }
    // Stored numbers outside 1 to the file's total keep the defaults: with 40 questions, a stored
    // count of 50 leaves the spin at 40.
    auto inFile = [this](int AValue) { return AValue > 0 && AValue <= FTotalQuestions; };
    if (inFile(stored.QuestionNumberLimit))
        FQuestionCountEdit->setValue(stored.QuestionNumberLimit);
    if (inFile(stored.QuestionRangeFrom))
        FQuestionRange1Edit->setValue(stored.QuestionRangeFrom);
    if (inFile(stored.QuestionRangeTo))
        FQuestionRange2Edit->setValue(stored.QuestionRangeTo);
    // The spin box clamps the stored threshold into 0 to 100.
    FIncorrectOnlyEdit->setValue(stored.IncorrectCount);
    FTrainingModeCheckBox->setChecked(stored.TrainingMode);
    // A stored timer state is ignored when turning off the timer is forbidden.
    if (!(ManagerOptionsLink && ManagerOptionsLink->DisableTurnOffTimer))
        FTimerOnCheckBox->setChecked(stored.TimerOn);
    const int index = FSelectedExamComboBox->currentIndex();
    if (index >= 0 && index < static_cast<int>(FTimeLimits.size()))
        FTimeLimits[static_cast<size_t>(index)] = stored.TimeLimitMin;
    FTimeLimitEdit->setText(QString::number(stored.TimeLimitMin));
    // Choosing the mode last lets ChooseMode fall back to whole-exam mode when the stored mode's
    // radio was disabled above.
    ChooseMode(stored.QuestionSetMode);
}

// Points the table at this exam and the typed name, then asks it for the number of questions
// matching the threshold in the spin.
void TStartExamForm::UpdateIncorrectCount() {
    int count = 0;
    if (IncorrectQuestionsSQLiteTableLink) {
        try {
            IncorrectQuestionsSQLiteTableLink->ExamMD5 = ExamMD5;
            IncorrectQuestionsSQLiteTableLink->CandidateName = FCandidateNameEdit->text().trimmed();
            count = IncorrectQuestionsSQLiteTableLink->QuestionCount(FIncorrectOnlyEdit->value());
        } catch (...) {
            // The count is a hint: a failed query leaves it at 0.
            count = 0;
        }
    }
    // Fills the count into the localized label text.
    FOrMoreTimes->setText(FormatText(Text("rbOrMoreTimes"), {QString::number(count)}));
}

void TStartExamForm::showEvent(QShowEvent* AEvent) {
    // The exam window that owns the dialog is still hidden before a start
    // (and never placed before the first): the dialog sits over the window
    // the candidate started from, whole on its screen.
    CenterFormOverActiveWindow(this);
    TZELUIStateForm::showEvent(AEvent);
    // When the options forbid choosing a mode, every mode control, labels included, is turned off
    // after the base show, over the states ModeChanged set.
    if (ManagerOptionsLink && ManagerOptionsLink->DisableSelectingQuestionSetMode) {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 FSelectedExamRadioButton, FSelectedSectionsRadioButton, FQuestionsCountRadioBox, FTakeQuestionRange,
                 FTakeIncorrectOnly, FSelectedExamComboBox, FSectionListBox, FSelectAllButton, FDeselectAllButton,
                 FQuestionCountEdit, FQuestionRange1Edit, FQuestionRange2Edit, FIncorrectOnlyEdit,
                 FRandomQuestionsStaticText, FTo, FOrMoreTimes})
            control->setEnabled(false);
    }
    FSelectedExamComboBox->setFocus();
    KeepPlacedPosition(this);
}

// Watches only the name field, which the constructor installed this filter on.
bool TStartExamForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == FCandidateNameEdit && AEvent->type() == QEvent::MouseButtonPress) {
        // The default texts stand for no name at all.
        const QString name = FCandidateNameEdit->text();
        // Clears the field when the stored form of the name is empty; the event still goes on to
        // the base filter, so the click also places the cursor.
        if (!name.isEmpty() && StoredCandidateName(name).isEmpty())
            FCandidateNameEdit->clear();
    }
    return TZELUIStateForm::eventFilter(AWatched, AEvent);
}

// Only checkable rows count, so a message row is never taken for a section.
QList<int> TStartExamForm::CheckedSectionIDs() const {
    QList<int> ids;
    for (int i = 0; i < FSectionListBox->count(); ++i) {
        QListWidgetItem* row = FSectionListBox->item(i);
        if ((row->flags() & Qt::ItemIsUserCheckable) && row->checkState() == Qt::Checked)
            ids << row->data(Qt::UserRole).toInt();
    }
    return ids;
}

// Checks the timer, then the name, then what the mode needs; the first failure shows its message
// and keeps the dialog open.
bool TStartExamForm::ValidateChoices() {
    if (FTimerOnCheckBox->isChecked()) {
        bool number = false;
        const int limit = FTimeLimitEdit->text().trimmed().toInt(&number);
        // Accepts whole minutes from 1 to 999: an empty field, text, 0 or 1000 all fail.
        if (!number || limit < 1 || limit > 999) {
            ShowError(this, Text("TIMER_LIMIT_ERROR"));
            return false;
        }
    }
    const QString name = FCandidateNameEdit->text().trimmed();
    if (name.isEmpty()) {
        ShowWarning(this, Text("PLEASE_SPECIFY_CANDIDATE_NAME"));
        FCandidateNameEdit->setFocus();
        return false;
    }
    switch (ChosenMode()) {
    case TQuestionSetMode::emSelectedExam:
        if (FSelectedExamComboBox->currentIndex() < 0) {
            ShowInformation(this, Text("PLEASE_SELECT_EXAM"));
            FSelectedExamComboBox->setFocus();
            return false;
        }
        // Here the typed name becomes the stored last name unless the options reset it each time.
        if (ManagerOptionsLink && !ManagerOptionsLink->ResetCandidateName)
            ManagerOptionsLink->CandidateName = name;
        break;
    case TQuestionSetMode::emSelectedSection: {
        const QList<int> ids = CheckedSectionIDs();
        if (ids.isEmpty()) {
            ShowWarning(this, Text("PLEASE_SELECT_SECTION"));
            return false;
        }
        // Checked sections that hold no questions, or a missing reader, block the start.
        if (!FReaderLink || FReaderLink->GetQuestionCountForSelectedSections(ids) < 1) {
            ShowWarningCaption(this, Text("EXAM_MODE_TITLE"), Text("EMPTY_EXAM_MODE_SET"));
            return false;
        }
        break;
    }
    case TQuestionSetMode::emIncorrectOnly: {
        // The count is asked for the typed name and threshold, as UpdateIncorrectCount does;
        // without a table it stays 0 and the start is refused.
        int count = 0;
        if (IncorrectQuestionsSQLiteTableLink) {
            IncorrectQuestionsSQLiteTableLink->ExamMD5 = ExamMD5;
            IncorrectQuestionsSQLiteTableLink->CandidateName = name;
            count = IncorrectQuestionsSQLiteTableLink->QuestionCount(FIncorrectOnlyEdit->value());
        }
        if (count < 1) {
            ShowWarningCaption(this, QStringLiteral("ZEL Player"), Text("SELECTED_PARAM_NOT_INCLUDE_QUESTIONS"));
            return false;
        }
        break;
    }
    default:
        break;
    }
    return true;
}

// Copies the controls into the given options. The time limit is read even with the timer off, and
// text that is not a number becomes 0.
void TStartExamForm::WriteChoices(TZELExamLaunchOptions& AOptions) const {
    AOptions.CandidateName = FCandidateNameEdit->text().trimmed();
    AOptions.QuestionSetMode = ChosenMode();
    AOptions.ExamIndex = FSelectedExamComboBox->currentIndex();
    // While the message row is shown, the sections already in the options are left as they were.
    if (!FNoOneSection)
        AOptions.SelectedSections = CheckedSectionIDs();
    AOptions.QuestionNumberLimit = FQuestionCountEdit->value();
    AOptions.QuestionRangeFrom = FQuestionRange1Edit->value();
    AOptions.QuestionRangeTo = FQuestionRange2Edit->value();
    AOptions.IncorrectCount = FIncorrectOnlyEdit->value();
    AOptions.TimeLimitMin = FTimeLimitEdit->text().trimmed().toInt();
    AOptions.TimerOn = FTimerOnCheckBox->isChecked();
    AOptions.TrainingMode = FTrainingModeCheckBox->isChecked();
    // The exam type is always written as standard, whatever kind of file is open.
    AOptions.ExamMode = TExamMode::emStandard;
}

// A failed check returns early and leaves the dialog open; otherwise the choices go to the launch
// options and to the exam item's stored options, each only when present, before the dialog closes.
void TStartExamForm::accept() {
    if (!ValidateChoices())
        return;
    if (ExamLaunchOptions)
        WriteChoices(*ExamLaunchOptions);
    if (ExamItem)
        WriteChoices(ExamItem->ZELExamLaunchOptions());
    TZELUIStateForm::accept();
}

}  // namespace zel
