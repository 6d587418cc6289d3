/*
 * Runs the Exhibits dialog over the TExhibit records that FExhibits owns in order, with one list
 * row per record at the same index. Each command reads the selected index, changes the vector,
 * rewrites the affected rows through FillRow and then selects through SelectRow, which also
 * refreshes which actions are enabled. A title edit is a state held in FRenamedItem from Rename
 * until EndRename; while it runs, Rename, Remove and the F2 and Delete keys do nothing. Entries
 * come in through LoadEntries or the stream loaders and leave through Entries or SaveExhibitData.
 * RunExhibitDialog, behind the question and testlet entries, copies the list out only when the
 * dialog is accepted.
 */
#include "editors/ExhibitEditorFormUnit.h"

#include "editors/core/TextEditorRules.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELVersionStreams.h"
#include "platform/Texts.h"
#include "services/base/TextFormat.h"
#include "services/CommandGuard.h"
#include "services/base/MessageBoxes.h"
#include "views/ExhibitFormUnit.h"
#include "views/MultipleExhibitFormUnit.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zel {

namespace {

// Looks up the localized text for a Latin-1 key.
QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// Function-local static, built on first use; it stays an empty runner until SetExhibitDialogRunner
// stores one, and an empty runner makes RunExhibitDialog fall back to exec.
TExhibitDialogRunner& DefaultRunner() {
    static TExhibitDialogRunner runner;
    return runner;
}

}  // namespace

TExhibitEditorForm::TExhibitEditorForm(QWidget* AOwner) : TZELUIStateForm(AOwner) {
    setObjectName(QStringLiteral("ExhibitEditorForm"));
    setWindowTitle(QStringLiteral("Exhibits"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(478, 361);

    auto* top = new QLabel(this);
    top->setObjectName(QStringLiteral("TopDescLable"));
    top->setWordWrap(true);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("ExhibitListTitleLabel"));

    // Single selection of whole rows is what SelectedIndex relies on. Titles are not editable by
    // default: Rename turns editing on for one item only while its edit runs.
    FListView = new QTreeWidget(this);
    FListView->setObjectName(QStringLiteral("ExhibitListView"));
    FListView->setColumnCount(4);
    FListView->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Resolution"), QStringLiteral("Type"),
                                QStringLiteral("Size")});
    FListView->setRootIsDecorated(false);
    FListView->setSelectionMode(QAbstractItemView::SingleSelection);
    FListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FListView->header()->setSectionsClickable(false);
    FListView->header()->setStretchLastSection(false);
    FListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FListView->setColumnWidth(1, 100);
    FListView->setColumnWidth(2, 60);
    FListView->setColumnWidth(3, 60);
    // The filter handles F2 and Delete on the list.
    FListView->installEventFilter(this);
    connect(FListView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    // Closing the in-place editor, whether committed or cancelled, always ends the rename, so the
    // editable flag and the OK and Cancel roles come back.
    connect(FListView->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { EndRename(); });

    // Each command is a form action, so its shortcut works anywhere in the dialog, and it is
    // routed through ConnectCommand.
    auto makeAction = [this](const char* AName, const QString& AText, auto AHandler) {
        auto* action = new QAction(AText, this);
        action->setObjectName(QString::fromLatin1(AName));
        ConnectCommand(action, &QAction::triggered, this, AHandler);
        addAction(action);
        return action;
    };
    acAddExhibit = makeAction("acAddExhibit", QStringLiteral("&Add..."), [this] { AddExhibit(); });
    acRename = makeAction("acRename", QStringLiteral("&Rename"), [this] { Rename(); });
    acRemove = makeAction("acRemove", QStringLiteral("Re&move"), [this] { Remove(); });
    acMoveUp = makeAction("acMoveUp", QString(), [this] { MoveUp(); });
    acMoveDown = makeAction("acMoveDown", QString(), [this] { MoveDown(); });
    acSaveAs = makeAction("acSaveAs", QStringLiteral("Save &As..."), [this] { SaveAs(); });
    acExhibitPreview = makeAction("acExhibitPreview", QStringLiteral("&Preview"), [this] { Preview(); });

    // Push buttons trigger their action and copy its text and enabled state whenever it changes,
    // so UpdateActions only has to touch the actions.
    auto button = [this](const char* AName, QAction* AAction) {
        auto* b = new QPushButton(AAction->text(), this);
        b->setObjectName(QString::fromLatin1(AName));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, AAction, &QAction::trigger);
        connect(AAction, &QAction::changed, b, [b, AAction] {
            b->setText(AAction->text());
            b->setEnabled(AAction->isEnabled());
        });
        return b;
    };
    FAddButton = button("AddButton", acAddExhibit);
    FRenameButton = button("RenameButton", acRename);
    FRemoveButton = button("RemoveButton", acRemove);
    FSaveAsButton = button("SaveAsButton", acSaveAs);
    FPreviewButton = button("PreviewButton", acExhibitPreview);
    auto arrow = [this](const char* AName, QAction* AAction, Qt::ArrowType AArrow, int ATag) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(AName));
        b->setArrowType(AArrow);
        b->setDefaultAction(AAction);
        b->setProperty("Tag", ATag);
        b->setAutoRaise(true);
        return b;
    };
    QToolButton* up = arrow("MoveUpSpeedButton", acMoveUp, Qt::UpArrow, 409);
    QToolButton* down = arrow("MoveDownSpeedButton", acMoveDown, Qt::DownArrow, 410);
    auto* previewDesc = new QLabel(this);
    previewDesc->setObjectName(QStringLiteral("PreviewButtonDesc"));
    previewDesc->setWordWrap(true);
    FOKButton = new QPushButton(QStringLiteral("OK"), this);
    FOKButton->setObjectName(QStringLiteral("OKButton"));
    FOKButton->setDefault(true);
    // OK is the default button, so Enter accepts the dialog unless a title edit is running.
    ConnectCommand(FOKButton, &QPushButton::clicked, this, &QDialog::accept);
    FCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    FCancelButton->setAutoDefault(false);
    ConnectCommand(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    SetCancelButton(FCancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(title);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(FListView, 1);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(up);
    arrows->addWidget(down);
    arrows->addStretch(1);
    listRow->addLayout(arrows);
    layout->addLayout(listRow, 1);
    auto* commands = new QHBoxLayout;
    commands->addWidget(FAddButton);
    commands->addWidget(FRenameButton);
    commands->addWidget(FRemoveButton);
    commands->addStretch(1);
    commands->addWidget(FSaveAsButton);
    layout->addLayout(commands);
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(FPreviewButton, 0, Qt::AlignTop);
    previewRow->addWidget(previewDesc, 1);
    layout->addLayout(previewRow);
    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(FOKButton);
    closing->addWidget(FCancelButton);
    layout->addLayout(closing);

    // Without an exhibit, every command that needs a selection starts disabled.
    UpdateActions();
}

TExhibitEditorForm::~TExhibitEditorForm() {
    // The rows go before the exhibits they point at.
    FListView->clear();
}

void TExhibitEditorForm::AfterLocalization() {
    // Run after the texts are localized, so a longer translated caption widens its button instead
    // of being cut off.
    for (QPushButton* b : {FAddButton, FRenameButton, FRemoveButton, FSaveAsButton, FPreviewButton})
        b->setMinimumWidth(b->sizeHint().width());
}

void TExhibitEditorForm::showEvent(QShowEvent* AEvent) {
    TZELUIStateForm::showEvent(AEvent);
    // Refreshed on show because entries may have been loaded before the dialog appeared.
    UpdateActions();
}

TExhibit* TExhibitEditorForm::GetExhibitItem(int AIndex) const {
    // Null for any index out of range, including the -1 of no selection.
    return AIndex >= 0 && AIndex < ExhibitCount() ? FExhibits[AIndex].get() : nullptr;
}

int TExhibitEditorForm::SelectedIndex() const {
    const QList<QTreeWidgetItem*> selected = FListView->selectedItems();
    // Only the first selected item counts; the single-selection mode allows no more than one.
    return selected.isEmpty() ? -1 : FListView->indexOfTopLevelItem(selected.first());
}

void TExhibitEditorForm::SelectRow(int AIndex) {
    FListView->clearSelection();
    // An index out of range, such as -1, finds no item, so the call only clears the selection.
    if (QTreeWidgetItem* item = FListView->topLevelItem(AIndex)) {
        item->setSelected(true);
        FListView->setCurrentItem(item);
    }
    UpdateActions();
}

void TExhibitEditorForm::UpdateActions() {
    // With three exhibits and row 2 selected, Move Down is disabled (2 < 2 fails); with no
    // selection only Add and Preview can be enabled, and Preview only needs one exhibit.
    const int selected = SelectedIndex();
    const bool any = selected >= 0;
    acRename->setEnabled(any);
    acRemove->setEnabled(any);
    acSaveAs->setEnabled(any);
    acMoveUp->setEnabled(any && selected > 0);
    acMoveDown->setEnabled(any && selected < ExhibitCount() - 1);
    acExhibitPreview->setEnabled(ExhibitCount() > 0);
}

void TExhibitEditorForm::FillRow(int AIndex) {
    TExhibit* exhibit = GetExhibitItem(AIndex);
    QTreeWidgetItem* item = FListView->topLevelItem(AIndex);
    if (!exhibit || !item)
        return;
    // The exhibit keeps a pointer to the row that currently shows it; SwapWith relinks both rows
    // through this.
    exhibit->ListItem = item;
    item->setText(0, exhibit->NameCaption);
    // A picture that did not decode shows "-" as its resolution.
    item->setText(1, exhibit->Picture.isNull() ? QStringLiteral("-")
                                               : QStringLiteral("%1 x %2")
                                                     .arg(exhibit->Picture.width())
                                                     .arg(exhibit->Picture.height()));
    item->setText(2, ExhibitKindText(exhibit->ImageType));
    item->setText(3, ExhibitSizeText(exhibit->Data.size()));
}

void TExhibitEditorForm::AddEntry(const TExhibitEntry& AEntry) {
    auto exhibit = std::make_unique<TExhibit>();
    exhibit->NameCaption = AEntry.Title;
    exhibit->ImageType = AEntry.Kind;
    exhibit->Data = AEntry.Picture;
    // Only kinds up to ekPng are decoded into Picture; any other kind keeps a null Picture, while
    // Data still holds its bytes.
    if (AEntry.Kind <= ekPng)
        exhibit->Picture = QImage::fromData(AEntry.Picture);
    FExhibits.push_back(std::move(exhibit));
    FListView->addTopLevelItem(new QTreeWidgetItem());
    // The row is added before FillRow, which needs both the exhibit and the row at the same index.
    FillRow(ExhibitCount() - 1);
}

void TExhibitEditorForm::LoadEntries(const std::vector<TExhibitEntry>& AEntries) {
    // Appends to any exhibits already listed rather than replacing them.
    for (const TExhibitEntry& entry : AEntries)
        AddEntry(entry);
    if (ExhibitCount() > 0)
        SelectRow(0);
    UpdateActions();
}

void TExhibitEditorForm::LoadExhibitData(TStream& ASourceStream, int AExhibitCount) {
    // The whole stream is read from its start regardless of its current position.
    ASourceStream.SetPosition(0);
    QByteArray bytes(static_cast<int>(ASourceStream.Size()), Qt::Uninitialized);
    ASourceStream.ReadBuffer(bytes.data(), bytes.size());
    LoadEntries(ReadExhibitEntries(bytes, PlainCodec(), AExhibitCount));
}

void TExhibitEditorForm::LoadExhibitDataZEL30Format(TStream& ASourceStream, int AExhibitCount) {
    ASourceStream.SetPosition(0);
    QByteArray bytes(static_cast<int>(ASourceStream.Size()), Qt::Uninitialized);
    ASourceStream.ReadBuffer(bytes.data(), bytes.size());
    LoadEntries(ReadExhibitEntries(bytes, ModeScrambledCodec(), AExhibitCount));
}

void TExhibitEditorForm::LoadExhibitDataZEL40Format(TStream& ASourceStream, int AExhibitCount) {
    ASourceStream.SetPosition(0);
    QByteArray bytes(static_cast<int>(ASourceStream.Size()), Qt::Uninitialized);
    ASourceStream.ReadBuffer(bytes.data(), bytes.size());
    LoadEntries(ReadExhibitEntries(bytes, ScrambledCodec(4), AExhibitCount));
}

// Title, kind and file bytes are copied; the decoded Picture and the row link stay behind.
std::vector<TExhibitEntry> TExhibitEditorForm::Entries() const {
    std::vector<TExhibitEntry> entries;
    for (const auto& exhibit : FExhibits)
        entries.push_back({exhibit->NameCaption, exhibit->ImageType, exhibit->Data});
    return entries;
}

void TExhibitEditorForm::SaveExhibitData(TStream& ADestStream) const {
    // Emptied first so that a shorter list leaves no old bytes after it; an empty encoding leaves
    // the stream empty.
    ADestStream.SetSize(0);
    ADestStream.SetPosition(0);
    const QByteArray bytes = WriteExhibitEntries(Entries());
    if (!bytes.isEmpty())
        ADestStream.WriteBuffer(bytes.constData(), bytes.size());
}

void TExhibitEditorForm::AddExhibit() {
    // The limit is checked before a file is asked for, so the author is not asked for one that
    // could not be added.
    if (ExhibitCount() >= kMaxExhibitCount) {
        ShowWarning(this, FillPlaceholders(Text("MAX_EXHIBIT_MESSAGE"), {QString::number(kMaxExhibitCount)}));
        return;
    }
    QString fileName;
    // The hook replaces the file dialog when set; an empty name means the author cancelled.
    if (AskOpenFileName) {
        fileName = AskOpenFileName();
    } else {
        fileName = QFileDialog::getOpenFileName(this, Text("AddExhibitDialog"), QString(),
                                                DialogFilterOf(Text("ADD_EXHIBIT_DIALOG_FILTER")));
    }
    if (fileName.isEmpty())
        return;
    AddExhibitFile(fileName);
    // Focus goes back to the list only when the dialog is on screen.
    if (isVisible() && !FListView->hasFocus())
        FListView->setFocus();
}

bool TExhibitEditorForm::AddExhibitFile(const QString& AFileName) {
    if (ExhibitCount() >= kMaxExhibitCount)
        return false;
    TExhibitEntry entry;
    QString error;
    if (!LoadExhibitFile(AFileName, entry, error)) {
        ShowError(this, error);
        return false;
    }
    // A picture its own kind's reader refuses is no exhibit either.
    if (QImage::fromData(entry.Picture).isNull()) {
        ShowError(this, Text("UNSUPPORTED_IMAGE_FILE_FORMAT"));
        return false;
    }
    AddEntry(entry);
    // The new exhibit is the last one, so selecting it scrolls the author to what was just added.
    SelectRow(ExhibitCount() - 1);
    return true;
}

void TExhibitEditorForm::Rename() {
    const int index = SelectedIndex();
    // A second rename is ignored while one is running.
    if (index < 0 || FRenamedItem)
        return;
    QTreeWidgetItem* item = FListView->topLevelItem(index);
    FListTag = 1;
    FRenamedItem = item;
    FOldTitle = item->text(0);
    // Editable only for the length of this edit; EndRename clears the flag again.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // Enter and Escape belong to the edit while it runs.
    FOKButton->setDefault(false);
    SetCancelButton(nullptr);
    FListTag = 0;
    FListView->editItem(item, 0);
}

void TExhibitEditorForm::FinishRename(const QString& AText) {
    if (!FRenamedItem)
        return;
    // Puts the typed text in the row as the editor would before the common ending runs.
    FRenamedItem->setText(0, AText);
    EndRename();
}

void TExhibitEditorForm::EndRename() {
    QTreeWidgetItem* item = FRenamedItem;
    if (!item)
        return;
    // Cleared before anything else, so a later call for the same edit, such as the delegate's
    // closeEditor, returns at once.
    FRenamedItem = nullptr;
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    const int index = FListView->indexOfTopLevelItem(item);
    // Surrounding spaces are dropped; a title that is empty after trimming restores the old one
    // and warns instead of being stored.
    const QString text = item->text(0).trimmed();
    if (TExhibit* exhibit = GetExhibitItem(index)) {
        if (text.isEmpty()) {
            item->setText(0, FOldTitle);
            ShowWarning(this, Text("MUST_TYPE_TITLE"));
        } else {
            exhibit->NameCaption = text;
            item->setText(0, text);
        }
    }
    // Enter and Escape go back to OK and Cancel.
    FOKButton->setDefault(true);
    SetCancelButton(FCancelButton);
}

void TExhibitEditorForm::Remove() {
    const int index = SelectedIndex();
    if (index < 0 || FRenamedItem)
        return;
    // Anything other than Yes leaves the list unchanged.
    if (ShowWarningYesNoCaption(this, Text("REMOVE_EXHIBIT_TITLE"), Text("REMOVE_EXHIBIT_PROMPT")) != IDYES)
        return;
    // The row to select after removal: the following one if any, otherwise the preceding one,
    // otherwise none.
    int next = -1;
    if (index == 0)
        next = ExhibitCount() > 1 ? 1 : -1;
    else
        next = index + 1 < ExhibitCount() ? index + 1 : index - 1;
    delete FListView->takeTopLevelItem(index);
    FExhibits.erase(FExhibits.begin() + index);
    // Erasing shifts later rows down by one. With three rows and row 0 removed, next is 1 and
    // becomes 0; with row 2 removed, next is 1 and stays 1.
    if (next > index)
        --next;
    SelectRow(next);
}

void TExhibitEditorForm::SwapWith(int AIndex, int AOther) {
    // Only the records swap; the rows stay in place and FillRow rewrites each row's texts and
    // ListItem link.
    std::swap(FExhibits[AIndex], FExhibits[AOther]);
    FillRow(AIndex);
    FillRow(AOther);
    // The selection follows the moved exhibit: with row 2 selected, Move Up swaps 2 and 1 and
    // selects 1.
    SelectRow(AOther);
}

void TExhibitEditorForm::MoveUp() {
    const int index = SelectedIndex();
    // A running title edit is ended first, so the typed title is stored into the exhibit on that
    // row before the rows swap.
    if (FRenamedItem)
        FListView->closePersistentEditor(FRenamedItem, 0), EndRename();
    if (index > 0)
        SwapWith(index, index - 1);
}

void TExhibitEditorForm::MoveDown() {
    const int index = SelectedIndex();
    if (FRenamedItem)
        FListView->closePersistentEditor(FRenamedItem, 0), EndRename();
    if (index >= 0 && index < ExhibitCount() - 1) {
        SwapWith(index, index + 1);
        FListView->setFocus();
    }
}

QString TExhibitEditorForm::SaveFilter(int AIndex) const {
    const TExhibit* exhibit = GetExhibitItem(AIndex);
    if (!exhibit)
        return {};
    switch (exhibit->ImageType) {
    case ekGif: return Text("INSERT_PICTURE_DIALOG_FILTER_GIF") + QStringLiteral(" (*.gif)");
    case ekJpeg: return Text("INSERT_PICTURE_DIALOG_FILTER_JPEG") + QStringLiteral(" (*.jpg *.jpeg)");
    case ekPng: return Text("INSERT_PICTURE_DIALOG_FILTER_PNG") + QStringLiteral(" (*.png)");
    default: return {};
    }
}

bool TExhibitEditorForm::SaveExhibitToFile(int AIndex, const QString& AFileName) const {
    const TExhibit* exhibit = GetExhibitItem(AIndex);
    if (!exhibit || AFileName.isEmpty())
        return false;
    // The picture as it was added: its file's own bytes.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(exhibit->Data) != exhibit->Data.size() || !file.commit()) {
        ShowError(const_cast<TExhibitEditorForm*>(this), file.errorString());
        return false;
    }
    return true;
}

void TExhibitEditorForm::SaveAs() {
    const int index = SelectedIndex();
    const QString filter = SaveFilter(index);
    if (index < 0 || filter.isEmpty())
        return;
    // Not null here: a non-empty filter is only returned for an existing exhibit.
    const TExhibit* exhibit = GetExhibitItem(index);
    const QString suffix = exhibit->ImageType == ekGif ? QStringLiteral("gif")
                           : exhibit->ImageType == ekJpeg ? QStringLiteral("jpg")
                                                          : QStringLiteral("png");
    QString fileName;
    // The hook replaces the dialog when set; a cancelled dialog leaves the name empty, and
    // SaveExhibitToFile then returns without writing.
    if (AskSaveFileName) {
        fileName = AskSaveFileName(filter, suffix, exhibit->NameCaption);
    } else {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(filter);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(exhibit->NameCaption);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            fileName = dialog.selectedFiles().first();
    }
    SaveExhibitToFile(index, fileName);
}

void TExhibitEditorForm::Preview() {
    if (ExhibitCount() == 0)
        return;
    // The hook runs the preview instead of exec when set.
    auto run = [this](QDialog& ADialog) {
        if (RunPreview)
            RunPreview(ADialog);
        else
            ADialog.exec();
    };
    // A single exhibit gets the single-picture window; two or more get the window that lists them
    // with their titles.
    if (ExhibitCount() == 1) {
        auto form = TZELUIStateForm::Create<TExhibitForm>(this);
        form->SetPicture(FExhibits.front()->Picture);
        run(*form);
        return;
    }
    auto form = TZELUIStateForm::Create<TMultipleExhibitForm>(this);
    for (const auto& exhibit : FExhibits)
        form->AddExhibit(exhibit->Picture, exhibit->NameCaption);
    form->AdjustFormSize();
    run(*form);
}

bool TExhibitEditorForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The keys act only while no title is being edited, so they reach the in-place editor during a
    // rename.
    if (AWatched == FListView && AEvent->type() == QEvent::KeyPress && !FRenamedItem) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_F2) {
            Rename();
            return true;
        }
        if (key == Qt::Key_Delete) {
            Remove();
            return true;
        }
    }
    return TZELUIStateForm::eventFilter(AWatched, AEvent);
}

// ---- entries of the pages ----

void SetExhibitDialogRunner(TExhibitDialogRunner ARun) { DefaultRunner() = std::move(ARun); }

namespace {

bool RunExhibitDialog(QWidget* AOwner, const std::vector<TExhibitEntry>& AEntries,
                      const TExhibitDialogRunner& ARun, std::vector<TExhibitEntry>& AResult) {
    auto form = TZELUIStateForm::Create<TExhibitEditorForm>(AOwner);
    form->LoadEntries(AEntries);
    // The runner passed in wins, then the one set through SetExhibitDialogRunner, then a plain
    // modal exec.
    const TExhibitDialogRunner& run = ARun ? ARun : DefaultRunner();
    const int result = run ? run(*form) : form->exec();
    if (result != QDialog::Accepted)
        return false;
    // The list is copied out only after OK; a cancelled dialog returns false and the caller writes
    // nothing.
    AResult = form->Entries();
    return true;
}

}  // namespace

bool EditQuestionExhibits(QWidget* AOwner, TQuestion& AQuestion, const TExhibitDialogRunner& ARun) {
    std::vector<TExhibitEntry> entries;
    // A list that cannot be read shows the invalid-format error and no dialog is opened.
    try {
        entries = ReadQuestionExhibits(AQuestion);
    } catch (const std::exception&) {
        ShowError(AOwner, Text("INVALID_FILE_FORMAT"));
        return false;
    }
    std::vector<TExhibitEntry> result;
    if (!RunExhibitDialog(AOwner, entries, ARun, result))
        return false;
    // The list is written scrambled: a plain old question moves to the
    // scrambled form first, so its record says what its bytes are.
    PrepareForEditorWrite(AQuestion);
    // Reached only when the dialog ended with OK.
    StoreQuestionExhibits(AQuestion, result);
    return true;
}

bool EditTestletExhibits(QWidget* AOwner, TZELTestlet& ATestlet, const TExhibitDialogRunner& ARun) {
    std::vector<TExhibitEntry> entries;
    try {
        entries = ReadTestletExhibits(ATestlet);
    } catch (const std::exception&) {
        ShowError(AOwner, Text("INVALID_FILE_FORMAT"));
        return false;
    }
    std::vector<TExhibitEntry> result;
    if (!RunExhibitDialog(AOwner, entries, ARun, result))
        return false;
    // The testlet is stored directly, without the preparation step the question path takes.
    StoreTestletExhibits(ATestlet, result);
    return true;
}

}  // namespace zel
