/*
 * Builds and runs the designer's exam properties page. It has three tabs that sit in one grid
 * cell: the exam's properties with a rich-text description, the section list, and the lab list.
 * InitializeControls builds the tabs and puts them into the base frame's page grid. It also
 * registers the page as the section collection's list view and chains onto the lab collection's
 * change callback. Properties move between the controls and TZELFileProperties through
 * LoadProperties and SaveProperties, and the description through LoadDescription and
 * SaveDescription; FLoading stops loads from counting as edits. FSectionRows maps each section to
 * its row, and AddRow, SetRowCaption, SetRowCount and RemoveRow keep it in step with the list.
 */
#include "designer/PropertiesFrameUnit.h"

#include "editors/ZELUpDownControl.h"
#include "editors/ZELdit.h"
#include "model/ZELLab.h"
#include "model/ZELLabCollection.h"
#include "model/ZELLabFile.h"
#include "platform/Texts.h"
#include "platform/richtext/RichDocument.h"
#include "platform/widgets/richtext/RichView.h"
#include "services/CommandGuard.h"
#include "services/WheelRouter.h"
#include "services/ZELRoutine.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zel {

namespace {

// Looks a text up in the localized texts by its Latin-1 key.
QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// A flat, two-column list with single-row selection and no edit triggers, so a row is edited only
// when editItem is called for it. The header texts are one localized text split at "|"; the first
// column stretches and the second stays 70 pixels wide.
QTreeWidget* MakeList(QWidget* AParent, const QString& AObjectName) {
    auto* list = new QTreeWidget(AParent);
    list->setObjectName(AObjectName);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnCount(2);
    list->setHeaderLabels(Text("SECTIONS_LISTVIEW_COLUMNS").split(QLatin1Char('|')));
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->resizeSection(1, 70);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

// A button with a localized caption, at least 75 pixels wide.
QPushButton* MakeButton(QWidget* AParent, const QString& AObjectName, const char* AKey) {
    auto* button = new QPushButton(Text(AKey), AParent);
    button->setObjectName(AObjectName);
    button->setMinimumWidth(75);
    return button;
}

}  // namespace

TPropertiesFrame::TPropertiesFrame(QWidget* AOwner) : TDesignFrame(AOwner) {
    setObjectName(QStringLiteral("PropertiesFrame"));
}

TPropertiesFrame::~TPropertiesFrame() {
    // Clears the link only while it still points at this page, so a collection that another page
    // has taken over keeps its link.
    if (SectionCollectionLink && SectionCollectionLink->SectionListViewLink == this)
        SectionCollectionLink->SectionListViewLink = nullptr;
}

void TPropertiesFrame::FillTabs(QStringList& ATabs) {
    // The tab order here must match GetPagedControl's indexes: 0 properties, 1 sections, 2 labs.
    ATabs << Text("PROPERTIES_TAB_TITLE") << Text("SECTIONS_TAB_TITLE") << Text("LABS_TAB_TITLE");
}

QWidget* TPropertiesFrame::GetPagedControl(int AIndex) {
    switch (AIndex) {
    case 0:
        return FPropertiesPanel;
    case 1:
        return FSectionsPanel;
    case 2:
        return FLabsPanel;
    default:
        return nullptr;
    }
}

// Builds a hidden tab panel: a header label drawn in the palette's highlighted-text colour on its
// dark colour, a word-wrapped comment, and an empty body widget that gets all the spare height.
// The body is handed back through ABody for the caller to fill.
QWidget* TPropertiesFrame::MakeTabPanel(const QString& ATitleKey, const QString& ADescKey, QWidget*& ABody) {
    auto* panel = new QWidget(this);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(5, 5, 5, 5);
    auto* header = new QLabel(LocalizedText(ATitleKey), panel);
    header->setObjectName(QStringLiteral("HeaderPanel"));
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Dark));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::HighlightedText));
    header->setPalette(palette);
    QFont font = header->font();
    font.setPointSize(10);
    header->setFont(font);
    header->setMargin(3);
    box->addWidget(header);
    auto* comment = new QLabel(LocalizedText(ADescKey), panel);
    comment->setObjectName(QStringLiteral("CommentLabel"));
    comment->setWordWrap(true);
    comment->setContentsMargins(5, 6, 5, 0);
    box->addWidget(comment);
    ABody = new QWidget(panel);
    box->addWidget(ABody, 1);
    panel->hide();
    return panel;
}

void TPropertiesFrame::InitializeControls() {
    TDesignFrame::InitializeControls();
    BuildPropertiesTab();
    BuildSectionsTab();
    BuildLabsTab();
    // All three panels go into cell (0,0) of the grid that is the first item of the frame's
    // layout, so they overlap and only the shown one is seen. When that item is not a grid, the
    // panels are not placed at all.
    if (auto* pages = qobject_cast<QGridLayout*>(layout() ? layout()->itemAt(0)->layout() : nullptr)) {
        pages->addWidget(FPropertiesPanel, 0, 0);
        pages->addWidget(FSectionsPanel, 0, 0);
        pages->addWidget(FLabsPanel, 0, 0);
    }
    // Only the properties panel starts visible; MakeTabPanel left all three hidden.
    FPropertiesPanel->show();
    if (SectionCollectionLink) {
        SectionCollectionLink->SectionListViewLink = this;
        // A page made after sections arrived (an import into a new
        // document makes them before the page is first asked for) lists
        // them at once.
        for (int i = 0; i < SectionCollectionLink->Count(); ++i) {
            TZELSection* section = SectionCollectionLink->GetSection(i);
            if (section->ListViewLink() != this) {
                section->CreateListItem(this);
                section->UpdateCountString();
            }
        }
    }
    if (LabCollectionLink) {
        auto previous = LabCollectionLink->OnContentChangedLink;
        // Chains onto any callback already set instead of replacing it: the lab list is rebuilt
        // first, then the earlier handler runs with the same sender.
        LabCollectionLink->OnContentChangedLink = [this, previous](TZELLabCollection* ASender) {
            RefreshLabs();
            if (previous)
                previous(ASender);
        };
    }
}

void TPropertiesFrame::BuildPropertiesTab() {
    QWidget* body = nullptr;
    FPropertiesPanel = MakeTabPanel(QStringLiteral("PROPERTIES_TAB_TITLE"), QStringLiteral("PROPERTIES_TAB_DESC"), body);
    FPropertiesPanel->setObjectName(QStringLiteral("PropertiesPanel"));
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(5, 8, 5, 5);
    grid->setVerticalSpacing(8);
    // Each label's mnemonic focuses its buddy, and each label is kept in FMnemonicLabels for the
    // application-wide filter. The label is returned so that the time-limit label can be disabled
    // together with its editor.
    auto addRow = [&](int ARow, const char* AKey, QWidget* AEditor) {
        auto* label = new QLabel(Text(AKey), body);
        // An up-down takes no focus itself: its edit box does.
        auto* upDown = qobject_cast<TZELUpDown*>(AEditor);
        label->setBuddy(upDown ? upDown->Edit() : AEditor);
        FMnemonicLabels << label;
        grid->addWidget(label, ARow, 0);
        grid->addWidget(AEditor, ARow, 1);
        return label;
    };
    FExamTitleEdit = new QLineEdit(body);
    FExamTitleEdit->setObjectName(QStringLiteral("ExamTitleEdit"));
    FExamNumberEdit = new QLineEdit(body);
    FExamNumberEdit->setObjectName(QStringLiteral("ExamNumberEdit"));
    // The exam number takes at most 20 characters.
    FExamNumberEdit->setMaxLength(20);
    FFileVersionEdit = new QLineEdit(body);
    FFileVersionEdit->setObjectName(QStringLiteral("FileVersionEdit"));
    FPassingScoreUpDown = new TZELUpDown(body);
    FPassingScoreUpDown->setObjectName(QStringLiteral("PassingScoreUpDown"));
    // The passing score runs 0..1000 and the time limit 4..1200, both typed in at most four
    // digits.
    FPassingScoreUpDown->SetMin(0);
    FPassingScoreUpDown->SetMax(1000);
    FPassingScoreUpDown->SetMaxLength(4);
    FTimeLimitUpDown = new TZELUpDown(body);
    FTimeLimitUpDown->setObjectName(QStringLiteral("TimeLimitUpDown"));
    FTimeLimitUpDown->SetMin(4);
    FTimeLimitUpDown->SetMax(1200);
    FTimeLimitUpDown->SetMaxLength(4);
    addRow(0, "PROPERTIES_TITLE_LABEL_TEXT", FExamTitleEdit);
    addRow(1, "PROPERTIES_NUMBER_LABEL_TEXT", FExamNumberEdit);
    addRow(2, "PROPERTIES_FILE_VERSION_LABEL_TEXT", FFileVersionEdit);
    addRow(3, "PROPERTIES_PASSING_SCORE_LABEL_TEXT", FPassingScoreUpDown);
    // Kept so that ApplyFileType can disable the label together with the time-limit box.
    FTimeLimitStaticText = addRow(4, "PROPERTIES_TIME_LIMIT_LABEL_TEXT", FTimeLimitUpDown);
    FPassingScoreUpDown->setMaximumWidth(120);
    FTimeLimitUpDown->setMaximumWidth(120);

    // A tool-tip-coloured note shown only for case studies, by ApplyFileType.
    FCaseStudyCommentPanel = new QLabel(Text("PROPERTIES_TIME_CASESTUDY_COMMENT_TEXT"), body);
    FCaseStudyCommentPanel->setObjectName(QStringLiteral("CaseStudyCommentPanel"));
    FCaseStudyCommentPanel->setAutoFillBackground(true);
    QPalette tip = FCaseStudyCommentPanel->palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    FCaseStudyCommentPanel->setPalette(tip);
    static_cast<QLabel*>(FCaseStudyCommentPanel)->setWordWrap(true);
    static_cast<QLabel*>(FCaseStudyCommentPanel)->setMargin(2);
    FCaseStudyCommentPanel->hide();
    grid->addWidget(FCaseStudyCommentPanel, 5, 0, 1, 2);

    FShowDescriptionCheckBox = new QCheckBox(Text("PROPERTIES_TIME_DESCRIPTION_COMMENT_TEXT"), body);
    FShowDescriptionCheckBox->setObjectName(QStringLiteral("ShowDescriptionCheckBox"));
    grid->addWidget(FShowDescriptionCheckBox, 6, 0, 1, 2);
    auto* descLabel = new QLabel(Text("PROPERTIES_TIME_DESCRIPTION_LABEL_TEXT"), body);
    grid->addWidget(descLabel, 7, 0, 1, 2);
    // The description is a text cell like a question's: the Formatting bar,
    // the text popup menu, live spelling and links made on Enter.
    FDescriptionRichViewEdit = new TZELdit(body);
    FDescriptionRichViewEdit->setObjectName(QStringLiteral("DescriptionRichViewEdit"));
    FDescriptionRichViewEdit->SetStyle(StyleLink);
    HookTextCell(FDescriptionRichViewEdit);
    // Enter in the description turns the URLs typed there into links.
    connect(FDescriptionRichViewEdit, &TZELdit::EnterPressed, FDescriptionRichViewEdit,
            [this] { LinkUrlsInEditor(FDescriptionRichViewEdit); });
    descLabel->setBuddy(FDescriptionRichViewEdit);
    FMnemonicLabels << descLabel;
    // The labels' letters go before the menu bar's while the page shows
    // them ("D&escription:" and "&Edit" share E). A filter of its own: the
    // page's filter watches its own controls, and would hear their events
    // twice from the application.
    qApp->installEventFilter(new TMnemonicFilter(this));
    // The filter is a child of the page, so it is destroyed with the page; a deleted QObject
    // filter is dropped from the application's filters by Qt itself.
    grid->addWidget(FDescriptionRichViewEdit, 8, 0, 1, 2);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(1, 1);
    // Lets this page's eventFilter tell OnTextEnterLink when the description gets focus.
    FDescriptionRichViewEdit->installEventFilter(this);

    // textEdited, not textChanged: the setText calls in LoadProperties do not emit it, and Changed
    // also drops anything made while FLoading is set.
    connect(FExamTitleEdit, &QLineEdit::textEdited, this, [this] { Changed(); });
    connect(FExamNumberEdit, &QLineEdit::textEdited, this, [this] { Changed(); });
    connect(FFileVersionEdit, &QLineEdit::textEdited, this, [this] { Changed(); });
    // The up-downs report changes through their OnChange callbacks rather than signals.
    FPassingScoreUpDown->OnChange = [this](QObject*) { Changed(); };
    FTimeLimitUpDown->OnChange = [this](QObject*) { Changed(); };
    ConnectCommand(FShowDescriptionCheckBox, &QCheckBox::toggled, this, [this] { Changed(); });
    // Not textChanged: live spelling's marks change the document's formats
    // without changing the description.
    connect(FDescriptionRichViewEdit, &TRichViewEdit::ContentChanged, this, [this] { Changed(); });
}

void TPropertiesFrame::BuildSectionsTab() {
    QWidget* body = nullptr;
    FSectionsPanel = MakeTabPanel(QStringLiteral("SECTIONS_TAB_TITLE"), QStringLiteral("SECTIONS_TAB_DESC"), body);
    FSectionsPanel->setObjectName(QStringLiteral("SectionsPanel"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(5, 8, 5, 5);
    FSectionsListView = MakeList(body, QStringLiteral("SectionsListView"));
    FSectionsListView->installEventFilter(this);
    row->addWidget(FSectionsListView, 1);
    auto* buttons = new QVBoxLayout;
    FSectionsNewButton = MakeButton(body, QStringLiteral("SectionsNewButton"), "acSectionNew");
    FSectionRenameButton = MakeButton(body, QStringLiteral("SectionRenameButton"), "acSectionRename");
    FSectionDeleteButton = MakeButton(body, QStringLiteral("SectionDeleteButton"), "acSectionDelete");
    FSectionMoveUpButton = MakeButton(body, QStringLiteral("SectionMoveUpButton"), "acSectionMoveUp");
    FSectionMoveDownButton = MakeButton(body, QStringLiteral("SectionMoveDownButton"), "acSectionMoveDown");
    buttons->addWidget(FSectionsNewButton);
    buttons->addSpacing(4);
    buttons->addWidget(FSectionRenameButton);
    buttons->addWidget(FSectionDeleteButton);
    buttons->addSpacing(4);
    buttons->addWidget(FSectionMoveUpButton);
    buttons->addWidget(FSectionMoveDownButton);
    buttons->addStretch(1);
    row->addLayout(buttons);
    ConnectCommand(FSectionsNewButton, &QPushButton::clicked, this, [this] { acSectionNewExecute(); });
    ConnectCommand(FSectionRenameButton, &QPushButton::clicked, this, [this] { acSectionRenameExecute(); });
    ConnectCommand(FSectionDeleteButton, &QPushButton::clicked, this, [this] { acSectionDeleteExecute(); });
    // 1 moves the section up, 2 down; acSectionMoveExecute treats 1 as the row above and any other
    // value as the row below.
    ConnectCommand(FSectionMoveUpButton, &QPushButton::clicked, this, [this] { acSectionMoveExecute(1); });
    ConnectCommand(FSectionMoveDownButton, &QPushButton::clicked, this, [this] { acSectionMoveExecute(2); });
    connect(FSectionsListView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateSectionButtons(); });
    // Only the title column counts. A row not in FSectionRows, or one whose text still equals the
    // section's title, is ignored; SetRowCaption's own changes never get here because it blocks
    // the list's signals.
    connect(FSectionsListView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* AItem, int AColumn) {
        if (AColumn != 0)
            return;
        TZELSection* section = FSectionRows.key(AItem, nullptr);
        if (!section || AItem->text(0) == section->SectionTitle)
            return;
        // The row is set back to the stored title, with signals blocked, and loses its edit flag
        // before the name is checked. AcceptSectionName then sets the new caption only on success,
        // so a refused name leaves the old title shown.
        RunCommand(this, [&] {
            const QString typed = AItem->text(0);
            const QSignalBlocker blocker(FSectionsListView);
            AItem->setText(0, section->SectionTitle);
            AItem->setFlags(AItem->flags() & ~Qt::ItemIsEditable);
            AcceptSectionName(section, typed);
        });
    });
    // With nothing selected yet, only New is enabled.
    UpdateSectionButtons();
}

void TPropertiesFrame::BuildLabsTab() {
    QWidget* body = nullptr;
    FLabsPanel = MakeTabPanel(QStringLiteral("LABS_TAB_TITLE"), QStringLiteral("LABS_TAB_DESC"), body);
    FLabsPanel->setObjectName(QStringLiteral("LabsPanel"));
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(5, 8, 5, 5);
    FLabsListView = MakeList(body, QStringLiteral("LabsListView"));
    grid->addWidget(FLabsListView, 0, 0);
    auto* buttons = new QVBoxLayout;
    auto* labNew = MakeButton(body, QStringLiteral("LabsNewButton"), "acLabNew");
    FLabsPreviewButton = MakeButton(body, QStringLiteral("LabsPreviewButton"), "acLabPreview");
    FLabsDeleteButton = MakeButton(body, QStringLiteral("LabsDeleteButton"), "acLabDelete");
    buttons->addWidget(labNew);
    buttons->addWidget(FLabsPreviewButton);
    buttons->addWidget(FLabsDeleteButton);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 1);
    auto* note = new QLabel(Text("LABS_TAB_DESC_NOTE"), body);
    note->setObjectName(QStringLiteral("LabsComment"));
    note->setWordWrap(true);
    note->setAutoFillBackground(true);
    QPalette tip = note->palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    note->setPalette(tip);
    note->setMargin(2);
    grid->addWidget(note, 1, 0, 1, 2);
    ConnectCommand(labNew, &QPushButton::clicked, this, [this] { acLabNewExecute(); });
    ConnectCommand(FLabsPreviewButton, &QPushButton::clicked, this, [this] { acLabPreviewExecute(); });
    ConnectCommand(FLabsDeleteButton, &QPushButton::clicked, this, [this] { acLabDeleteExecute(); });
    // Preview and Delete need a current lab; New stays enabled always.
    auto update = [this] {
        const bool selected = FLabsListView->currentItem() != nullptr;
        FLabsPreviewButton->setEnabled(selected);
        FLabsDeleteButton->setEnabled(selected);
    };
    connect(FLabsListView, &QTreeWidget::itemSelectionChanged, this, update);
    update();
}

void TPropertiesFrame::SetSpellChecking(bool AValue) {
    TDesignFrame::SetSpellChecking(AValue);
    // Spelling is attached to the description again after the base frame changes the setting.
    AttachSpelling(FDescriptionRichViewEdit);
}

void TPropertiesFrame::Changed() {
    // Every editor's change reaches this; edits are reported only when no load is running.
    if (!FLoading)
        ContentChanged();
}

void TPropertiesFrame::ApplyFileType(TZELFileType AType) {
    FZELFileType = AType;
    // A case study shows its note and disables the time-limit label and box. The type is kept
    // because LoadProperties and SaveProperties handle the time limit only for standard files.
    const bool caseStudy = AType == vftCaseStudy;
    FCaseStudyCommentPanel->setVisible(caseStudy);
    FTimeLimitStaticText->setEnabled(!caseStudy);
    FTimeLimitUpDown->setEnabled(!caseStudy);
}

void TPropertiesFrame::LoadProperties(const TZELFileProperties& AFileProperties) {
    // FLoading covers all the loads below, so the controls' change callbacks fire without marking
    // the document changed.
    FLoading = true;
    // Called first so that FZELFileType is current before the time-limit test below.
    ApplyFileType(AFileProperties.FileType);
    FExamNumberEdit->setText(AFileProperties.ExamNumber);
    FExamTitleEdit->setText(AFileProperties.ExamTitle);
    FFileVersionEdit->setText(AFileProperties.FileVersion);
    FPassingScoreUpDown->SetPosition(AFileProperties.PassingScore);
    FShowDescriptionCheckBox->setChecked(AFileProperties.ShowDescription);
    // For any other file type, the box keeps whatever value it showed before.
    if (FZELFileType == vftStandard)
        FTimeLimitUpDown->SetPosition(AFileProperties.TimeLimit);
    FLoading = false;
}

void TPropertiesFrame::SaveProperties(TZELFileProperties& AFileProperties) {
    AFileProperties.ExamNumber = FExamNumberEdit->text();
    AFileProperties.ExamTitle = FExamTitleEdit->text();
    AFileProperties.FileVersion = FFileVersionEdit->text();
    AFileProperties.PassingScore = FPassingScoreUpDown->Position();
    AFileProperties.ShowDescription = FShowDescriptionCheckBox->isChecked();
    // For a non-standard file, the time limit already in AFileProperties is left as it was.
    if (FZELFileType == vftStandard)
        AFileProperties.TimeLimit = FTimeLimitUpDown->Position();
}

void TPropertiesFrame::LoadDescription() {
    FLoading = true;
    // Without a description document, the editor is emptied instead.
    if (DescriptionLink)
        FDescriptionRichViewEdit->LoadDocument(*DescriptionLink);
    else
        FDescriptionRichViewEdit->Clear();
    FLoading = false;
}

void TPropertiesFrame::SaveDescription() {
    if (DescriptionLink)
        *DescriptionLink = FDescriptionRichViewEdit->GetDocument();
}

void TPropertiesFrame::ToInitialState() {
    TDesignFrame::ToInitialState();
    // Clearing the editor triggers its change signal; FLoading keeps this from counting as an
    // edit.
    FLoading = true;
    FDescriptionRichViewEdit->Clear();
    FLoading = false;
}

void TPropertiesFrame::LoadObject(TTreeNodeHolder* AObject) {
    TDesignFrame::LoadObject(AObject);
    // A newly loaded object shows its description from the top.
    FDescriptionRichViewEdit->MoveCaretToStart();
}

bool TPropertiesFrame::FindText(const QString& ATextToFind, TRVESearchOptions AOptions) {
    // Searches the description only. On a hit, the editor takes focus when it is visible and does
    // not have it yet, and OnTextEnterLink is told, as a focus-in would tell it.
    if (!FDescriptionRichViewEdit->FindText(ATextToFind, AOptions))
        return false;
    if (FDescriptionRichViewEdit->isVisible() && !FDescriptionRichViewEdit->hasFocus()) {
        FDescriptionRichViewEdit->setFocus();
        if (OnTextEnterLink)
            OnTextEnterLink(FDescriptionRichViewEdit);
    }
    return true;
}

void TPropertiesFrame::MoveCursorToBottom() { FDescriptionRichViewEdit->MoveCaretToEnd(); }

QString TPropertiesFrame::GetSelectedText() { return FDescriptionRichViewEdit->SelectedText(); }

void TPropertiesFrame::InsertText(const QString& AText) { FDescriptionRichViewEdit->insertPlainText(AText); }

// Each view is visible only on its own tab.
bool TPropertiesFrame::MouseWheel(int AX, int AY, int ADelta) {
    // The description takes the wheel first, passing 2 as its step count, else the section list
    // scrolls by line; true when either one used it.
    const QPoint at(AX, AY);
    return WheelScrollSteps(FDescriptionRichViewEdit, at, ADelta, 2) || WheelScrollLine(FSectionsListView, at, ADelta);
}

QLabel* TPropertiesFrame::MnemonicLabelFor(QEvent* AEvent) const {
    // AEvent must be a key event. Only Alt, with the keypad flag ignored, counts, and only while
    // the page is visible in the active window. The first visible, enabled label whose buddy is
    // enabled and whose "&" letter matches wins: "D&escription:" matches Alt+E.
    const auto* key = static_cast<QKeyEvent*>(AEvent);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || !isVisible() || !isActiveWindow())
        return nullptr;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key->key())));
    for (QLabel* label : FMnemonicLabels)
        if (label->isVisible() && label->isEnabled() && label->buddy() && label->buddy()->isEnabled() &&
            QKeySequence::mnemonic(label->text()) == pressed)
            return label;
    return nullptr;
}

bool TPropertiesFrame::TMnemonicFilter::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // Accepting ShortcutOverride makes the menu bar's shortcut give way, so the same key then
    // arrives as the KeyPress handled below.
    if (AEvent->type() == QEvent::ShortcutOverride && FPage->MnemonicLabelFor(AEvent)) {
        AEvent->accept();
        return true;
    }
    // The KeyPress moves focus to the label's buddy, selects all of a line edit's text, and is
    // eaten; only presses sent to widgets are handled.
    if (AEvent->type() == QEvent::KeyPress && AWatched->isWidgetType())
        if (QLabel* label = FPage->MnemonicLabelFor(AEvent)) {
            label->buddy()->setFocus(Qt::ShortcutFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(label->buddy()))
                edit->selectAll();
            return true;
        }
    return false;
}

bool TPropertiesFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == FDescriptionRichViewEdit && AEvent->type() == QEvent::FocusIn && OnTextEnterLink)
        OnTextEnterLink(FDescriptionRichViewEdit);
    // F2 renames and Delete deletes the selected section; both keys are eaten, and all other
    // events go on to the base frame.
    if (AWatched == FSectionsListView && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_F2 || key == Qt::Key_Delete) {
            RunCommand(this, [&] { key == Qt::Key_F2 ? acSectionRenameExecute() : acSectionDeleteExecute(); });
            return true;
        }
    }
    return TDesignFrame::eventFilter(AWatched, AEvent);
}

// ---- sections ----

void TPropertiesFrame::AddRow(TZELSection* ASection) {
    // Adds the row at the end of the list with the title and question count, and maps it in
    // FSectionRows so that later captions and lookups find it.
    auto* item = new QTreeWidgetItem(FSectionsListView, {ASection->SectionTitle, QString::number(ASection->QuestionCount)});
    FSectionRows.insert(ASection, item);
    UpdateSectionButtons();
}

void TPropertiesFrame::RemoveRow(TZELSection* ASection) {
    // take removes the mapping and returns the item, or nullptr when there is none; deleting the
    // item removes it from the list.
    delete FSectionRows.take(ASection);
    UpdateSectionButtons();
}

void TPropertiesFrame::SetRowCaption(TZELSection* ASection, const QString& ACaption) {
    if (QTreeWidgetItem* item = FSectionRows.value(ASection)) {
        // Signals are blocked so that a caption set by code does not reach the itemChanged handler
        // as a typed name.
        const QSignalBlocker blocker(FSectionsListView);
        item->setText(0, ACaption);
    }
}

void TPropertiesFrame::SetRowCount(TZELSection* ASection, const QString& ACountText) {
    if (QTreeWidgetItem* item = FSectionRows.value(ASection)) {
        const QSignalBlocker blocker(FSectionsListView);
        item->setText(1, ACountText);
    }
}

TZELSection* TPropertiesFrame::SelectedSection() const {
    // A reverse lookup of the current item through the map; nullptr when no row is current.
    return FSectionRows.key(FSectionsListView->currentItem(), nullptr);
}

void TPropertiesFrame::SelectSectionRow(int ARow) {
    // The row is clamped to the last one: asking for row 5 after a delete leaves 5 rows gives row
    // 4. With an empty list, nothing is selected.
    if (ARow >= FSectionsListView->topLevelItemCount())
        ARow = FSectionsListView->topLevelItemCount() - 1;
    if (ARow >= 0)
        FSectionsListView->setCurrentItem(FSectionsListView->topLevelItem(ARow));
    UpdateSectionButtons();
}

void TPropertiesFrame::UpdateSectionButtons() {
    // Does nothing until the rename button exists.
    if (!FSectionRenameButton)
        return;
    QTreeWidgetItem* item = FSectionsListView->currentItem();
    const int row = item ? FSectionsListView->indexOfTopLevelItem(item) : -1;
    FSectionRenameButton->setEnabled(row >= 0);
    FSectionDeleteButton->setEnabled(row >= 0);
    FSectionMoveUpButton->setEnabled(row > 0);
    // Up needs a row above and Down a row below: with 3 rows, row 0 enables only Down and row 2
    // only Up.
    FSectionMoveDownButton->setEnabled(row >= 0 && row < FSectionsListView->topLevelItemCount() - 1);
}

QString TPropertiesFrame::NewSectionName() const {
    // Returns the base name when it is free; otherwise "base (2)", "base (3)" and so on, whichever
    // comes first that no section has. FormatText fills the %s and %d.
    const QString base = Text("DEFAULT_SECTION_NAME");
    if (!SectionCollectionLink || !SectionCollectionLink->IsPresentSectionWithName(base))
        return base;
    for (int n = 2;; ++n) {
        const QString name = FormatText(QStringLiteral("%s (%d)"), {base, QString::number(n)});
        if (!SectionCollectionLink->IsPresentSectionWithName(name))
            return name;
    }
}

void TPropertiesFrame::acSectionNewExecute() {
    if (!SectionCollectionLink)
        return;
    // A new section is refused, with a warning giving the limit, once the collection holds
    // MaxSectionCount sections.
    if (SectionCollectionLink->Count() >= MaxSectionCount) {
        ShowWarning(window(), FormatText(Text("MAX_SECTION_COUNT_MESSAGE"), {QString::number(MaxSectionCount)}));
        return;
    }
    TZELSection* section = SectionCollectionLink->AddNewSection(NewSectionName());
    // When the new section has a row on this page, that row is selected, focused and opened for
    // editing at once.
    if (QTreeWidgetItem* item = FSectionRows.value(section)) {
        FSectionsListView->setCurrentItem(item);
        FSectionsListView->setFocus();
        FSectionEditAllowed = true;
        acSectionRenameExecute();
    }
}

void TPropertiesFrame::acSectionRenameExecute() {
    QTreeWidgetItem* item = FSectionsListView->currentItem();
    if (!item)
        return;
    FSectionEditAllowed = false;
    {
        const QSignalBlocker blocker(FSectionsListView);
        // Signals are blocked while the edit flag is set, so the flag change does not reach the
        // itemChanged handler.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    FSectionsListView->editItem(item, 0);
}

bool TPropertiesFrame::AcceptSectionName(TZELSection* ASection, const QString& AText) {
    // Leading and trailing blanks are dropped before any check, so "  A  " is taken as "A".
    const QString name = AText.trimmed();
    if (name.isEmpty()) {
        ShowWarning(window(), Text("MUST_TYPE_SECTION_NAME"));
        return false;
    }
    // The section's own name is no clash: accepting the proposed name as it
    // stands keeps it without a warning.
    if (name == ASection->SectionTitle)
        return true;
    // A name another section already has is refused. Otherwise the section is renamed by its index
    // in the collection, and the row shows the title as the collection stored it.
    if (SectionCollectionLink->IsPresentSectionWithName(name)) {
        ShowWarningCaption(window(), Text("CANNOT_RENAME_SECTION_TITLE"), Text("CANNOT_RENAME_SECTION"));
        return false;
    }
    SectionCollectionLink->RenameSection(SectionCollectionLink->GetSectionIndex(ASection->SectionID), name);
    SetRowCaption(ASection, ASection->SectionTitle);
    return true;
}

void TPropertiesFrame::acSectionDeleteExecute() {
    TZELSection* section = SelectedSection();
    if (!section)
        return;
    // The row is taken before the delete, so that the same position, or the new last row, is
    // selected afterwards.
    const int row = FSectionsListView->indexOfTopLevelItem(FSectionRows.value(section));
    const QString prompt = FormatText(Text("DELETE_SECTION_PROMPT"), {QString::number(section->QuestionCount)});
    // Anything but Yes leaves the section as it was.
    if (ShowWarningYesNoCaption(window(), Text("DELETE_SECTION_TITLE"), prompt) != IDYES)
        return;
    SectionCollectionLink->DeleteSection(section);
    SelectSectionRow(row);
}

void TPropertiesFrame::acSectionMoveExecute(int ADirection) {
    TZELSection* section = SelectedSection();
    if (!section)
        return;
    const int row = FSectionsListView->indexOfTopLevelItem(FSectionRows.value(section));
    // 1 targets the row above and any other value the row below; a target outside the collection
    // does nothing, such as Up on row 0, which gives -1.
    const int other = ADirection == 1 ? row - 1 : row + 1;
    if (other < 0 || other >= SectionCollectionLink->Count())
        return;
    // List rows are used as collection indexes, so the list's order must match the collection's.
    SectionCollectionLink->SwapSection(SectionCollectionLink->GetSection(row), SectionCollectionLink->GetSection(other));
    // Titles and counts changed places; the rows follow the list's order.
    for (int i = 0; i < SectionCollectionLink->Count(); ++i) {
        TZELSection* each = SectionCollectionLink->GetSection(i);
        SetRowCaption(each, each->SectionTitle);
        SetRowCount(each, QString::number(each->QuestionCount));
    }
    // The selection follows the moved section to its new row.
    SelectSectionRow(other);
}

// ---- labs ----

void TPropertiesFrame::RefreshLabs() {
    // The list is rebuilt from the collection, in its order, with each lab's title and Param1; the
    // selection is lost, so callers set it again.
    FLabsListView->clear();
    if (!LabCollectionLink)
        return;
    for (int i = 0; i < LabCollectionLink->Count(); ++i) {
        TZELLab* lab = LabCollectionLink->GetLab(i);
        new QTreeWidgetItem(FLabsListView, {lab->LabTitle, lab->Param1});
    }
}

void TPropertiesFrame::acLabNewExecute() {
    if (!LabCollectionLink)
        return;
    // Each chosen HTML file becomes a lab; when the dialog is cancelled the list is empty, and
    // only the refresh runs.
    const QStringList files = QFileDialog::getOpenFileNames(window(), QString(), QString(),
                                                            QStringLiteral("HTML (*.htm *.html)"));
    for (const QString& file : files)
        AddNewLab(*LabCollectionLink, file);
    RefreshLabs();
}

void TPropertiesFrame::acLabDeleteExecute() {
    QTreeWidgetItem* item = FLabsListView->currentItem();
    if (!item || !LabCollectionLink)
        return;
    // The list row is the lab's index in the collection, which holds because RefreshLabs builds
    // the rows in collection order.
    const int row = FLabsListView->indexOfTopLevelItem(item);
    LabCollectionLink->DeleteLab(LabCollectionLink->GetLab(row));
    RefreshLabs();
    const int count = FLabsListView->topLevelItemCount();
    if (count > 0)
        FLabsListView->setCurrentItem(FLabsListView->topLevelItem(std::min(row, count - 1)));
}

// Needs a selected lab, and then shows only an information message.
void TPropertiesFrame::acLabPreviewExecute() {
    if (!FLabsListView->currentItem())
        return;
    // No movie player for these labs exists on this system.
    ShowInformation(window(), Text("LAB_PREVIEW_NOT_AVAILABLE"));
}

}  // namespace zel
