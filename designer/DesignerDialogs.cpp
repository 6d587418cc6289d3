/*
 * Builds the designer's small dialogs in code: auto-save interval, new question type, go to, move
 * to, find, replace and spelling options. Most captions are localized texts looked up by the
 * widget's object name. Each dialog takes its OK and Cancel from the Buttons helper and wires OK
 * itself, so Go To and Move To can check their fields before accepting. Find and Replace are
 * modeless children of the main window, found again by object name through FindDialog and
 * ReplaceDialog; they search through that window's text, stored-text and page methods. Replace All
 * walks the exam tree node by node under a progress form.
 */
#include "designer/DesignerDialogs.h"

#include "designer/ExamTreeView.h"
#include "designer/MainFormUnit.h"
#include "designer/WorkProgressFormUnit.h"
#include "editors/DesignerSpelling.h"
#include "editors/ZELRVFControlManager.h"
#include "model/TreeNodeHolder.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELQuestionContainer.h"
#include "platform/Texts.h"
#include "platform/tree/NodeTree.h"
#include "services/CommandGuard.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace zel {

namespace {

// Looks up a caption by a Latin-1 key in the current language.
QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// Only rejected is connected here. Each dialog connects accepted itself, so it can accept at once
// or check its fields first. AOk, when given, receives the OK button.
QDialogButtonBox* Buttons(QDialog* ADialog, const char* AOkKey, const char* ACancelKey, QPushButton** AOk = nullptr) {
    auto* box = new QDialogButtonBox(ADialog);
    QPushButton* ok = box->addButton(Text(AOkKey), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(Text(ACancelKey), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    QObject::connect(box, &QDialogButtonBox::rejected, ADialog, &QDialog::reject);
    if (AOk)
        *AOk = ok;
    return box;
}

// Exams are lettered by index from 'A': index 0 gives "A" and index 2 gives "C".
QString ExamCaption(int AIndex) { return Text("EXAM") + QLatin1Char(' ') + QChar(QLatin1Char('A').unicode() + AIndex); }


// A row whose label's "&" marks the key that moves to its field (without a
// field to go to, the label would show the "&" itself).
QLabel* AddLabelledRow(QFormLayout* AForm, const char* AKey, QWidget* AField) {
    auto* label = new QLabel(Text(AKey), AField->parentWidget());
    label->setObjectName(QString::fromLatin1(AKey));
    label->setBuddy(AField);
    AForm->addRow(label, AField);
    return label;
}

// Up and Down in a "Direction" box; the search starts downwards.
QGroupBox* MakeDirectionBox(QWidget* AParent, QRadioButton*& AUp, QRadioButton*& ADown) {
    auto* direction = new QGroupBox(Text("DirectionGroupBox"), AParent);
    direction->setObjectName(QStringLiteral("DirectionGroupBox"));
    auto* layout = new QHBoxLayout(direction);
    AUp = new QRadioButton(Text("UpRadioButton"), direction);
    AUp->setObjectName(QStringLiteral("UpRadioButton"));
    ADown = new QRadioButton(Text("DownRadioButton"), direction);
    ADown->setObjectName(QStringLiteral("DownRadioButton"));
    ADown->setChecked(true);
    layout->addWidget(AUp);
    layout->addWidget(ADown);
    return direction;
}

}  // namespace

// ---- auto-save interval ----

TAutoSaveIntervalForm::TAutoSaveIntervalForm(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("AutoSaveIntervalForm"));
    setWindowTitle(Text("AutoSaveIntervalForm"));
    auto* layout = new QVBoxLayout(this);
    FGroup = new QGroupBox(this);
    FGroup->setObjectName(QStringLiteral("MinutesGroupBox"));
    auto* groupLayout = new QVBoxLayout(FGroup);
    FTrackBar = new QSlider(Qt::Horizontal, FGroup);
    FTrackBar->setObjectName(QStringLiteral("MinutesTrackBar"));
    // The range is one to thirty minutes, and the value is five until SetPeriod sets another.
    FTrackBar->setRange(1, 30);
    FTrackBar->setValue(5);
    FTrackBar->setTickPosition(QSlider::TicksBelow);
    groupLayout->addWidget(FTrackBar);
    layout->addWidget(FGroup);
    QDialogButtonBox* box = Buttons(this, "OKButton", "CancelButton");
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(box);
    // The group's title shows the current minute count, so it is refreshed on every move of the
    // slider.
    connect(FTrackBar, &QSlider::valueChanged, this, [this] { UpdateCaption(); });
    UpdateCaption();
    setMinimumWidth(300);
}

void TAutoSaveIntervalForm::SetPeriod(int AMinutes) {
    // Zero or a negative period falls back to five minutes. A value above 30 is held by the slider
    // to its range, so 45 reads back as 30.
    FTrackBar->setValue(AMinutes > 0 ? AMinutes : 5);
    UpdateCaption();
}

int TAutoSaveIntervalForm::Period() const { return FTrackBar->value(); }

void TAutoSaveIntervalForm::UpdateCaption() {
    FGroup->setTitle(Text("MinutesGroupBox") + QLatin1Char(' ') + QString::number(FTrackBar->value()));
}

// ---- new question ----

namespace {
struct TNewQuestionChoice {
    const char* Name;
    const char* Key;
    quint8 Type;
    bool CaseStudy;
};
// Order matters. The radio buttons are built in this order and looked up by the same index, so
// SelectedQuestionType and HasCaseStudy read the entry at the checked button's position. The
// case-study rows reuse the type of their plain counterparts and differ only in CaseStudy.
constexpr TNewQuestionChoice kChoices[] = {
    {"SingleSelectRadioButton", "NEW_QUESTION_SINGLE_SELECT", 0, false},
    {"MultipleSelectRadioButton", "NEW_QUESTION_MULTIPLE_SELECT", 1, false},
    {"SingleSelectWithCaseRadioButton", "NEW_QUESTION_SINGLE_SELECT_CASE", 0, true},
    {"MultipleSelectWithCaseStudy", "NEW_QUESTION_MULTIPLE_SELECT_CASE", 1, true},
    {"FillInTheBlankRadioButton", "NEW_QUESTION_FILL_IN_THE_BLANK", 8, false},
    {"SelectAndPlaceRadioButton", "NEW_QUESTION_SELECT_AND_PLACE", 2, false},
    {"PointAndShootRadioButton", "NEW_QUESTION_POINT_AND_SHOOT", 3, false},
    {"HotAreaRadioButton", "NEW_QUESTION_HOT_AREA", 9, false},
    {"CreateTreeRadioButton", "NEW_QUESTION_CREATE_A_TREE", 4, false},
    {"BuildListAndReorderRadioButton", "NEW_QUESTION_BUILD_LIST", 5, false},
    {"DropAndConnectRadioButton", "NEW_QUESTION_DROP_AND_CONNECT", 7, false},
};
}  // namespace

TNewQuestionForm::TNewQuestionForm(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("NewQuestionForm"));
    setWindowTitle(Text("NewQuestionForm"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(Text("QuestionTypeGroupBox"), this);
    group->setObjectName(QStringLiteral("QuestionTypeGroupBox"));
    auto* groupLayout = new QVBoxLayout(group);
    for (const TNewQuestionChoice& choice : kChoices) {
        auto* button = new QRadioButton(Text(choice.Key), group);
        button->setObjectName(QString::fromLatin1(choice.Name));
        groupLayout->addWidget(button);
        FButtons << button;
    }
    // The first choice starts checked, so the dialog opens with a type chosen.
    FButtons.first()->setChecked(true);
    layout->addWidget(group);
    QDialogButtonBox* box = Buttons(this, "OKButton", "CancelButton");
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(box);
}

quint8 TNewQuestionForm::SelectedQuestionType() const {
    for (int i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->isChecked())
            return kChoices[i].Type;
    // Reached only when no button is checked.
    return 0;
}

bool TNewQuestionForm::HasCaseStudy() const {
    for (int i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->isChecked())
            return kChoices[i].CaseStudy;
    return false;
}

// ---- go to ----

TGoToForm::TGoToForm(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("GoToForm"));
    setWindowTitle(Text("GoToForm"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FExams = new QComboBox(this);
    FExams->setObjectName(QStringLiteral("ExamComboBox"));
    FSets = new QComboBox(this);
    FSets->setObjectName(QStringLiteral("QuestionSetComboBox"));
    FNumber = new QLineEdit(this);
    FNumber->setObjectName(QStringLiteral("QuestionNumberEdit"));
    AddLabelledRow(form, "GO_TO_EXAM_LABEL", FExams);
    FSetsLabel = AddLabelledRow(form, "GO_TO_SET_LABEL", FSets);
    AddLabelledRow(form, "GO_TO_NUMBER_LABEL", FNumber);
    layout->addLayout(form);
    QDialogButtonBox* box = Buttons(this, "GoToButton", "CloseButton", &FGo);
    FGo->setObjectName(QStringLiteral("GoToButton"));
    // GoToButtonClick decides whether to accept. If a check fails it shows a message, and the
    // dialog stays open.
    connect(box, &QDialogButtonBox::accepted, this, [this] { RunCommand(this, [this] { GoToButtonClick(); }); });
    layout->addWidget(box);
    connect(FExams, &QComboBox::currentIndexChanged, this, [this] { FillSets(); });
    setMinimumWidth(320);
    // The caller preselects the exam and set of the tree's selection, so the
    // number is what the author comes to type: Ctrl+G, the number, Enter.
    FNumber->setFocus();
}

// Call this before showing the dialog. It lists one entry per exam of the collection and enables
// the set combo and its label only for case-study navigation.
void TGoToForm::Initialize(TZELExamCollection& ACollection, bool ACaseStudy) {
    FCollection = &ACollection;
    FCaseStudy = ACaseStudy;
    FExams->clear();
    for (int i = 0; i < ACollection.ItemCount(); ++i)
        FExams->addItem(ExamCaption(i));
    FSets->setEnabled(ACaseStudy);
    FSetsLabel->setEnabled(ACaseStudy);
    FillSets();
}

void TGoToForm::FillSets() {
    // Without case study the set combo stays disabled and is not refilled; without a collection
    // there is nothing to list.
    if (!FCaseStudy || !FCollection)
        return;
    FSets->clear();
    TTreeNodeHolder* exam = FCollection->GetItem(FExams->currentIndex());
    for (int i = 0; exam && i < exam->ItemCount(); ++i) {
        // Testlets are captioned as such and other items as question sets, numbered from 1 by
        // position.
        const bool testlet = dynamic_cast<TZELTestlet*>(exam->GetItem(i));
        FSets->addItem(Text(testlet ? "TESTLET" : "QUESTION_SET") + QLatin1Char(' ') + QString::number(i + 1));
    }
    // Preselects the first set, so a typed number has a container to look in.
    if (FSets->count() > 0)
        FSets->setCurrentIndex(0);
}

// Refilling the sets resets them to the first one. The caller therefore sets the exam first and
// the set index after; the other order would lose the set choice.
void TGoToForm::SetCurrentExamIndex(int AIndex) {
    FExams->setCurrentIndex(AIndex);
    FillSets();
}

void TGoToForm::SetCurrentQuestionSetIndex(int AIndex) { FSets->setCurrentIndex(AIndex); }

bool TGoToForm::GoToButtonClick() {
    const QString text = FNumber->text().trimmed();
    const int exam = FExams->currentIndex();
    // An empty number goes to the exam itself, or to the set in case-study mode. FSelectedQuestion
    // -1 says that no question was chosen.
    if (text.isEmpty()) {
        if (exam < 0) {
            ShowInformation(this, Text("MOVE_GO_TO_PLEASE_SELECT_EXAM"));
            return false;
        }
        FSelectedExam = exam;
        FSelectedSet = FCaseStudy ? FSets->currentIndex() : -1;
        FSelectedQuestion = -1;
        accept();
        return true;
    }
    bool ok = false;
    const int number = text.toInt(&ok);
    // Only whole numbers from 1 up are accepted. Input such as "0", "-2" or "x" gets the warning,
    // and focus goes back to the field.
    if (!ok || number < 1) {
        ShowWarning(this, Text("AFTER_ZERO_MESSAGE"));
        FNumber->setFocus();
        return false;
    }
    if (exam < 0) {
        ShowInformation(this, Text("MOVE_GO_TO_PLEASE_SELECT_EXAM"));
        return false;
    }
    // The container is the exam, or in case-study mode the chosen set within it. For example, with
    // 5 items "6" is not found, while "5" gives FSelectedQuestion 4.
    TTreeNodeHolder* container = FCollection ? FCollection->GetItem(exam) : nullptr;
    int set = -1;
    if (FCaseStudy) {
        set = FSets->currentIndex();
        if (set < 0) {
            ShowInformation(this, Text("MOVE_GO_TO_PLEASE_SELECT_ITEM"));
            return false;
        }
        container = container ? container->GetItem(set) : nullptr;
    }
    if (!container || container->ItemCount() < number) {
        ShowInformation(this, Text("GO_TO_ITEM_NOT_FOUND"));
        FNumber->selectAll();
        return false;
    }
    FSelectedExam = exam;
    FSelectedSet = set;
    FSelectedQuestion = number - 1;
    accept();
    return true;
}

// ---- move to ----

TMoveToForm::TMoveToForm(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("MoveToForm"));
    setWindowTitle(Text("MoveToForm"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FExams = new QComboBox(this);
    FExams->setObjectName(QStringLiteral("ExamComboBox"));
    FSets = new QComboBox(this);
    FSets->setObjectName(QStringLiteral("QuestionSetComboBox"));
    AddLabelledRow(form, "GO_TO_EXAM_LABEL", FExams);
    FSetsLabel = AddLabelledRow(form, "GO_TO_SET_LABEL", FSets);
    layout->addLayout(form);
    QPushButton* move = nullptr;
    QDialogButtonBox* box = Buttons(this, "MoveButton", "CloseButton", &move);
    move->setObjectName(QStringLiteral("MoveButton"));
    connect(box, &QDialogButtonBox::accepted, this, [this] { RunCommand(this, [this] { MoveButtonClick(); }); });
    layout->addWidget(box);
    connect(FExams, &QComboBox::currentIndexChanged, this, [this] { FillSets(); });
    setMinimumWidth(320);
}

void TMoveToForm::Initialize(TNodeTree& ATree) {
    FTree = &ATree;
    FExams->clear();
    TTreeNode* root = ATree.FirstTop();
    // The entries are the children of the tree's first top node. Each carries its TTreeNode
    // pointer as item data, which FillSets and TargetObject read back.
    for (int i = 0; root && i < root->ChildCount(); ++i)
        FExams->addItem(root->Child(i)->Text(), QVariant::fromValue<void*>(root->Child(i)));
}

void TMoveToForm::SetQuestionSetComboEnabled(bool AValue) {
    FSets->setEnabled(AValue);
    FSetsLabel->setEnabled(AValue);
    // The sets are refilled at once, so enabling lists the current exam's children and disabling
    // empties the combo.
    FillSets();
}

bool TMoveToForm::QuestionSetComboEnabled() const { return FSets->isEnabled(); }

void TMoveToForm::FillSets() {
    // The combo is cleared before the enabled check, so a disabled set combo holds no items after
    // a refill.
    FSets->clear();
    if (!FSets->isEnabled())
        return;
    auto* exam = static_cast<TTreeNode*>(FExams->currentData().value<void*>());
    for (int i = 0; exam && i < exam->ChildCount(); ++i)
        FSets->addItem(exam->Child(i)->Text(), QVariant::fromValue<void*>(exam->Child(i)));
    if (FSets->count() > 0)
        FSets->setCurrentIndex(0);
}

void TMoveToForm::SetCurrentExamIndex(int AIndex) {
    FExams->setCurrentIndex(AIndex);
    FillSets();
}

void TMoveToForm::SetCurrentQuestionSetIndex(int AIndex) { FSets->setCurrentIndex(AIndex); }

TTreeNodeHolder* TMoveToForm::TargetObject() const {
    // The set is the target when its combo is enabled, otherwise the exam. The node pointer kept
    // as item data is mapped to its holder.
    QComboBox* box = FSets->isEnabled() ? FSets : FExams;
    return HolderOfNode(static_cast<TTreeNode*>(box->currentData().value<void*>()));
}

bool TMoveToForm::MoveButtonClick() {
    // The set is checked first: with sets enabled but none chosen, the set warning comes before
    // the exam warning.
    if (FSets->isEnabled() && FSets->currentIndex() < 0) {
        ShowWarning(this, Text("MOVE_GO_TO_PLEASE_SELECT_ITEM"));
        return false;
    }
    if (FExams->currentIndex() < 0) {
        ShowWarning(this, Text("MOVE_GO_TO_PLEASE_SELECT_EXAM"));
        return false;
    }
    accept();
    return true;
}

// ---- find ----

TFindDialogForm::TFindDialogForm(TZELDesignerMainForm* AWindow) : QDialog(AWindow), FWindow(AWindow) {
    setObjectName(QStringLiteral("FindDialogForm"));
    setWindowTitle(Text("FindDialogForm"));
    // Stays above the main window while the author goes on editing there.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(Text("FindTextLabel"), this);
    label->setObjectName(QStringLiteral("TextLabel"));
    FText = new QLineEdit(this);
    FText->setObjectName(QStringLiteral("FindTextEdit"));
    label->setBuddy(FText);
    row->addWidget(label);
    row->addWidget(FText, 1);
    left->addLayout(row);
    auto* options = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    FWholeWord = new QCheckBox(Text("MatchWholeWordCheckBox"), this);
    FWholeWord->setObjectName(QStringLiteral("MatchWholeWordCheckBox"));
    FMatchCase = new QCheckBox(Text("MatchCaseCheckBox"), this);
    FMatchCase->setObjectName(QStringLiteral("MatchCaseCheckBox"));
    checks->addWidget(FWholeWord);
    checks->addWidget(FMatchCase);
    options->addLayout(checks);
    options->addWidget(MakeDirectionBox(this, FUp, FDown));
    left->addLayout(options);
    layout->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    FFind = new QPushButton(Text("acFind"), this);
    FFind->setObjectName(QStringLiteral("FindButton"));
    FFind->setDefault(true);
    auto* cancel = new QPushButton(Text("CancelButton"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(FFind);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Cancel only hides the dialog, so FindDialog finds it again with its text and options kept.
    ConnectCommand(cancel, &QPushButton::clicked, this, &QDialog::hide);
    ConnectCommand(FFind, &QPushButton::clicked, this, [this] { acFindExecute(); });
    // Find stays disabled while the text is empty; running the lambda once here sets the initial
    // state.
    auto update = [this] { FFind->setEnabled(!FText->text().isEmpty()); };
    connect(FText, &QLineEdit::textChanged, this, update);
    update();
}

void TFindDialogForm::Show() {
    show();
    raise();
    activateWindow();
    // The main window's text control is disconnected each time the dialog shows, before the search
    // field takes focus.
    FWindow->RVFControlManager().DisconnectTextControl();
    FText->setFocus();
}

// Opens the dialog when there is nothing to search for. Otherwise it repeats the search with the
// dialog's current options, whether the dialog is shown or not.
void TFindDialogForm::FindNext() {
    if (FText->text().isEmpty())
        Show();
    else
        acFindExecute();
}

bool TFindDialogForm::acFindExecute() {
    if (FText->text().size() >= 128)
        FText->setText(FText->text().left(127));
    const QString text = FText->text();
    if (text.isEmpty())
        return false;
    // The multi-item and smart-start options always apply. Down is added unless Up is checked, and
    // the dialog starts with Down checked.
    unsigned options = rvseoMultiItem | rvseoSmartStart;
    if (!FUp->isChecked())
        options |= rvseoDown;
    if (FWholeWord->isChecked())
        options |= rvseoWholeWord;
    if (FMatchCase->isChecked())
        options |= rvseoMatchCase;
    const bool found = FWindow->FindText(text, TRVESearchOptions(options));
    if (found) {
        if (isVisible()) {
            FWindow->RVFControlManager().DisconnectTextControl();
            FText->setFocus();
        }
    } else {
        // The not-found message is owned by the dialog when it is visible and by the main window
        // otherwise, so a search repeated with the dialog hidden still reports on a visible
        // window.
        ShowInformation(isVisible() ? static_cast<QWidget*>(this) : FWindow,
                        FormatText(Text("CANNOT_FIND_TEXT_MESSAGE"), {text}));
    }
    // Command states are refreshed whether or not the text was found.
    FWindow->UpdateCommandStates();
    return found;
}

TFindDialogForm& FindDialog(TZELDesignerMainForm* AWindow) {
    // Looked up among direct children by the object name the constructor sets, so one dialog per
    // main window is kept and reused.
    auto* form = AWindow->findChild<TFindDialogForm*>(QStringLiteral("FindDialogForm"), Qt::FindDirectChildrenOnly);
    if (!form)
        form = new TFindDialogForm(AWindow);
    return *form;
}

// ---- replace ----

TReplaceDialogForm::TReplaceDialogForm(TZELDesignerMainForm* AWindow) : QDialog(AWindow), FWindow(AWindow) {
    setObjectName(QStringLiteral("ReplaceDialog"));
    setWindowTitle(Text("ReplaceDialog"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* fields = new QFormLayout;
    FFindText = new QLineEdit(this);
    FFindText->setObjectName(QStringLiteral("ReplaceFindTextEdit"));
    auto* findLabel = new QLabel(Text("ReplaceFindWhatLabel"), this);
    findLabel->setObjectName(QStringLiteral("ReplaceFindWhatLabel"));
    findLabel->setBuddy(FFindText);
    fields->addRow(findLabel, FFindText);
    FReplaceText = new QLineEdit(this);
    FReplaceText->setObjectName(QStringLiteral("ReplaceWithEdit"));
    auto* replaceLabel = new QLabel(Text("ReplaceWithLabel"), this);
    replaceLabel->setObjectName(QStringLiteral("ReplaceWithLabel"));
    replaceLabel->setBuddy(FReplaceText);
    fields->addRow(replaceLabel, FReplaceText);
    left->addLayout(fields);
    FWholeWord = new QCheckBox(Text("MatchWholeWordCheckBox"), this);
    FWholeWord->setObjectName(QStringLiteral("MatchWholeWordCheckBox"));
    FMatchCase = new QCheckBox(Text("MatchCaseCheckBox"), this);
    FMatchCase->setObjectName(QStringLiteral("MatchCaseCheckBox"));
    left->addWidget(FWholeWord);
    left->addWidget(FMatchCase);
    left->addWidget(MakeDirectionBox(this, FUp, FDown));
    left->addStretch(1);
    layout->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    FFindNext = new QPushButton(Text("ReplaceFindNextButton"), this);
    FFindNext->setObjectName(QStringLiteral("ReplaceFindNextButton"));
    FFindNext->setDefault(true);
    FReplace = new QPushButton(Text("ReplaceButton"), this);
    FReplace->setObjectName(QStringLiteral("ReplaceButton"));
    FReplaceAll = new QPushButton(Text("ReplaceAllButton"), this);
    FReplaceAll->setObjectName(QStringLiteral("ReplaceAllButton"));
    auto* cancel = new QPushButton(Text("CancelButton"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    for (QPushButton* button : {FFindNext, FReplace, FReplaceAll, cancel})
        buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    ConnectCommand(cancel, &QPushButton::clicked, this, &QDialog::hide);
    ConnectCommand(FFindNext, &QPushButton::clicked, this, [this] { FindNextExecute(); });
    ConnectCommand(FReplace, &QPushButton::clicked, this, [this] { ReplaceExecute(); });
    ConnectCommand(FReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAllExecute(); });
    connect(FFindText, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    UpdateButtons();
}

void TReplaceDialogForm::UpdateButtons() {
    // All three search commands need only some text to find.
    const bool any = !FFindText->text().isEmpty();
    FFindNext->setEnabled(any);
    FReplace->setEnabled(any);
    FReplaceAll->setEnabled(any);
}

void TReplaceDialogForm::Show() {
    // Centred on the main window the first time it shows.
    if (!isVisible()) {
        adjustSize();
        const QRect main = FWindow->frameGeometry();
        // For example, a main frame at x 100 that is 1000 wide and a dialog 400 wide give x = 100
        // + (1000 - 400) / 2 = 400.
        move(main.left() + (main.width() - width()) / 2, main.top() + (main.height() - height()) / 2);
    }
    show();
    raise();
    activateWindow();
    FFindText->setFocus();
}

// Shared by Find Next, Replace and Replace All, so all three search with the same options.
unsigned TReplaceDialogForm::SearchOptions() const {
    unsigned options = rvseoMultiItem | rvseoSmartStart;
    if (FDown->isChecked())
        options |= rvseoDown;
    if (FWholeWord->isChecked())
        options |= rvseoWholeWord;
    if (FMatchCase->isChecked())
        options |= rvseoMatchCase;
    return options;
}

bool TReplaceDialogForm::FindNextExecute() {
    const QString text = FFindText->text();
    if (text.isEmpty())
        return false;
    const bool found = FWindow->FindText(text, TRVESearchOptions(SearchOptions()));
    if (!found)
        ShowInformation(isVisible() ? static_cast<QWidget*>(this) : FWindow,
                        FormatText(Text("CANNOT_FIND_TEXT_MESSAGE"), {text}));
    FWindow->UpdateCommandStates();
    return found;
}

bool TReplaceDialogForm::ReplaceSelection() {
    const QString text = FFindText->text();
    const QString selected = FWindow->SelectedText();
    // The replace acts only if the current selection is the search text: an exact match with Match
    // Case, otherwise compared in upper case, so "Hello" matches "HELLO".
    const bool same = FMatchCase->isChecked() ? selected == text : selected.toUpper() == text.toUpper();
    if (!same || text.isEmpty())
        return false;
    const QString replacement = FReplaceText->text();
    FWindow->InsertText(replacement);
    // A protected paragraph takes nothing and keeps its selection.
    if (!FWindow->SelectedText().isEmpty())
        return false;
    // Upwards the search goes on before the new text, not into it: it is
    // selected, and a backward search starts at the selection's start.
    if (!FDown->isChecked() && !replacement.isEmpty())
        FWindow->SelectInsertedText(replacement);
    return true;
}

bool TReplaceDialogForm::ReplaceExecute() {
    if (FFindText->text().isEmpty())
        return false;
    // The selection is replaced only if it matches; then the search always moves on to the next
    // match. A click on an unmatched selection therefore just finds.
    ReplaceSelection();
    return FindNextExecute();
}

namespace {

// How far through the tree a node lies, in percent, reckoned level by level
// from its place among its siblings: a few steps, however large the tree.
int TreePercent(const TTreeNode* ANode, bool ADown) {
    if (!ANode || !ANode->Tree())
        return 0;
    std::vector<const TTreeNode*> path;
    for (const TTreeNode* node = ANode; node; node = node->Parent())
        path.push_back(node);
    double fraction = 0;
    double scale = 1;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const TTreeNode* parent = (*it)->Parent();
        const int siblings = parent ? parent->ChildCount() : (*it)->Tree()->TopCount();
        // A level with no siblings ends the reckoning with what has been added so far.
        if (siblings <= 0)
            break;
        // Each level adds its index over its sibling count, scaled by the levels above it. For
        // example, the second of four top nodes and then the third of five children give 1/4 + 1/4
        // * 2/5 = 0.35, which is 35 going down and 65 going up.
        fraction += scale * (*it)->Index() / siblings;
        scale /= siblings;
    }
    const int percent = std::clamp(int(fraction * 100 + 0.5), 0, 100);
    return ADown ? percent : 100 - percent;
}

}  // namespace

int TReplaceDialogForm::ReplaceAllExecute() {
    const QString text = FFindText->text();
    if (text.isEmpty())
        return 0;
    const QString replacement = FReplaceText->text();
    const TRVESearchOptions options(SearchOptions());
    const bool down = FDown->isChecked();
    int replaced = 0;
    bool cancelled = false;
    {
        TWorkProgressForm progress(this, QStringLiteral("ReplaceProgressForm"),
                                   FormatText(Text("REPLACE_PROGRESS_COMMENT"), {text}), true, 0);
        // While the events go through, the tree shows the question the
        // work has reached (or the collapsed item that holds it: nothing
        // opens for work passing by); its page loads only where the work
        // ends.
        TTreeNode* reached = nullptr;
        TTreeNode* shown = nullptr;
        progress.OnEventsDue = [&] {
            if (!reached || !reached->IsAttached())
                return;
            TTreeNode* visible = reached;
            // Going up, the last collapsed parent met is the outermost one, and that is the node
            // that gets selected.
            for (TTreeNode* parent = reached->Parent(); parent; parent = parent->Parent())
                if (!parent->Expanded())
                    visible = parent;
            // Selects only on a change, so repeated events at the same place cost nothing.
            if (visible != shown) {
                FWindow->SelectNodesWithoutPage({visible}, visible);
                shown = visible;
            }
        };
        int percent = 0;
        auto step = [&](TTreeNode* ANode) {
            reached = ANode;
            // The percentage only grows: the max keeps the bar from going back when a node's
            // position reckons lower.
            percent = std::max(percent, TreePercent(ANode, down));
            progress.Step(percent);
        };
        // In the page on show, from its caret on: it holds the newest text
        // of its object. The search only goes forward from the caret after
        // each replacement, so it ends even when the replacement holds the
        // text.
        auto replaceOnPage = [&](TTreeNode* ANode) {
            // A do-while, so the page's current selection is tried before any search on the page.
            do {
                if (ReplaceSelection())
                    ++replaced;
                step(ANode);
            } while (FWindow->FindTextInPage(text, options));
        };
        // The busy cursor covers the whole run. It is restored on both the normal and the
        // exception path, and the exception is rethrown.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        try {
            TNodeTree& tree = FWindow->ExamFile().ExamTree();
            // The work starts at the focused node. The selection is kept so it can be put back if
            // nothing is found after the start.
            TTreeNode* start = FWindow->ExamTreeView()->FocusedNode();
            const std::vector<TTreeNode*> selection = tree.SelectedNodes();
            replaceOnPage(start);
            // Then the objects after it in the search's direction, without
            // wrapping round. Each object found is replaced in once the next
            // is found: the last one found is replaced in on its page and
            // stays on show, as after a search. The others are replaced in
            // their stored texts where they can be, on their pages where
            // not. Cancel is taken at an object found: it is shown, its
            // texts untouched, and none is left replaced in part.
            TTreeNodeHolder* found = nullptr;
            bool foundOnPage = false;
            auto next = [&](TTreeNode* ANode) { return down ? tree.GetNext(ANode) : tree.GetPrevious(ANode); };
            // With no focused node the loop does not run, and only the replace on the start page
            // runs.
            for (TTreeNode* node = start ? next(start) : nullptr; node; node = next(node)) {
                step(node);
                TTreeNodeHolder* holder = HolderOfNode(node);
                if (!holder)
                    continue;
                const TPageTextSearch search = FWindow->FindStoredText(holder, text, options);
                // Objects without the text are skipped: either the stored search finds nothing, or
                // it is page-only and the holder's own search also misses.
                if (search == ptsNotFound || (search == ptsPageOnly && !holder->FindText(text, options)))
                    continue;
                // The work runs one object behind: the previous hit is replaced only now, once
                // this one is known, so the last hit is left for the end.
                if (found) {
                    if (progress.Cancelled()) {
                        cancelled = true;
                        break;
                    }
                    // A hit known only from its page, or a stored replace that returns a negative
                    // count, goes through its page. Otherwise the stored count is added.
                    const int inStored =
                        foundOnPage ? -1 : FWindow->ReplaceStoredText(found, text, replacement, options);
                    if (inStored >= 0) {
                        replaced += inStored;
                    } else {
                        FWindow->ShowFoundObject(found, text, options);
                        replaceOnPage(found->VirtualNode());
                    }
                }
                found = holder;
                foundOnPage = search == ptsPageOnly;
            }
            if (found) {
                // A cancel made after the last hit still counts, and then that hit is shown
                // untouched.
                cancelled = cancelled || progress.Cancelled();
                FWindow->ShowFoundObject(found, text, options);
                if (!cancelled)
                    replaceOnPage(found->VirtualNode());
            } else if (shown) {
                // Nothing found after the start: the selection is as it was.
                FWindow->SelectNodesWithoutPage(selection, start);
            }
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
    // The not-found message also ends a finished Replace All, after the progress form has closed
    // with its block. A cancelled run shows no message.
    if (!cancelled)
        ShowInformation(isVisible() ? static_cast<QWidget*>(this) : FWindow,
                        FormatText(Text("CANNOT_FIND_TEXT_MESSAGE"), {text}));
    FWindow->UpdateCommandStates();
    // Returns the number of replacements made, on pages and in stored texts.
    return replaced;
}

// ---- spelling options ----

TSpellingOptionsForm::TSpellingOptionsForm(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("SpellingOptionsForm"));
    setWindowTitle(Text("SpellingOptionsForm"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    FDictionaries = new QComboBox(this);
    FDictionaries->setObjectName(QStringLiteral("DictionaryComboBox"));
    FDictionaries->addItems(AvailableDictionaries());
    FInitial = ChosenDictionary();
    // A stored dictionary that is not in the list makes findText return -1, which falls back to
    // the first entry.
    FDictionaries->setCurrentIndex(std::max(0, FDictionaries->findText(FInitial)));
    auto* label = new QLabel(Text("DictionaryLabel"), this);
    label->setObjectName(QStringLiteral("DictionaryLabel"));
    label->setBuddy(FDictionaries);
    fields->addRow(label, FDictionaries);
    layout->addLayout(fields);
    auto* note = new QLabel(FormatText(Text("USER_DICTIONARY_NOTE"), {UserDictionaryFile()}), this);
    note->setObjectName(QStringLiteral("UserDictionaryNote"));
    note->setWordWrap(true);
    layout->addWidget(note);
    QDialogButtonBox* box = Buttons(this, "OKButton", "CancelButton");
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The window is only as wide as its fields, narrower than the Russian
    // caption, which title bars draw in bold; room is left beside it for the
    // title bar's icon and buttons so the caption shows whole.
    QFont bold = font();
    bold.setBold(true);
    // For example, a bold title 250 pixels wide needs a width of at least 360, unless the fields
    // need more.
    setMinimumWidth(std::max(minimumSizeHint().width(), QFontMetrics(bold).horizontalAdvance(windowTitle()) + 110));
}

bool TSpellingOptionsForm::Apply() {
    const QString chosen = FDictionaries->currentText();
    // Returns false when nothing is chosen or the choice is the one already stored. FInitial then
    // tracks the stored choice, so a second Apply with the same pick returns false.
    if (chosen.isEmpty() || chosen == FInitial)
        return false;
    StoreChosenDictionary(chosen);
    FInitial = chosen;
    return true;
}

TReplaceDialogForm& ReplaceDialog(TZELDesignerMainForm* AWindow) {
    // Reused the same way as FindDialog, keyed by the object name the constructor sets.
    auto* form = AWindow->findChild<TReplaceDialogForm*>(QStringLiteral("ReplaceDialog"), Qt::FindDirectChildrenOnly);
    if (!form)
        form = new TReplaceDialogForm(AWindow);
    return *form;
}

}  // namespace zel
