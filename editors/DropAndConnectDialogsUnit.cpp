/*
 * Two modal dialogs for editing a drop-and-connect question: one lists the engine's boxes, the
 * other its connectors. They share TDropAndConnectListForm, which keeps the Add, Rename, Delete
 * and Close buttons, the single-selection list and the in-place caption edit. Each subclass fills
 * its rows from the engine by index and writes every change straight back to it. Row N always
 * stands for the engine's item N, so every insert and removal updates the engine and the list at
 * the same position. LoadObjects or LoadConnectors must run before the buttons do anything,
 * because each action returns early while FEngine is null.
 */
#include "editors/DropAndConnectDialogsUnit.h"

#include "platform/Texts.h"
#include "services/CommandGuard.h"
#include "services/base/MessageBoxes.h"
#include "services/base/TextFormat.h"
#include "views/DropAndConnectEngine.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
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

QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

}  // namespace

// Maps a type number to its localized name, for example 1 gives the text for "DIRECTED". Numbers
// outside 0..4 give an empty string, so no table read ever goes out of range.
QString ConnectorTypeName(int AType) {
    static const char* const keys[] = {"UNDIRECTED", "DIRECTED", "ONE_TO_ONE", "ONE_TO_MANY", "MANY_TO_MANY"};
    return AType >= 0 && AType < 5 ? Text(keys[AType]) : QString();
}

// ---- the shared list dialog ----

TDropAndConnectListForm::TDropAndConnectListForm(QWidget* AOwner, const QStringList& AColumns)
    : TZELUIStateForm(AOwner) {
    FListView = new QTreeWidget(this);
    FListView->setRootIsDecorated(false);
    FListView->setColumnCount(AColumns.size());
    FListView->setHeaderLabels(AColumns);
    FListView->header()->setSectionsClickable(false);
    FListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter turns F2 and Delete on the list into Rename and Delete, but only while no caption
    // edit runs (see eventFilter).
    FListView->installEventFilter(this);
    FAddButton = new QPushButton(this);
    FAddButton->setObjectName(QStringLiteral("AddButton"));
    FRenameButton = new QPushButton(this);
    FRenameButton->setObjectName(QStringLiteral("RenameButton"));
    FDeleteButton = new QPushButton(this);
    FDeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    FCloseButton = new QPushButton(Text("CloseButton"), this);
    FCloseButton->setObjectName(QStringLiteral("CloseButton"));
    // Close is the default button, so Enter closes the dialog; StartEdit turns this off while a
    // caption is edited and EndEdit turns it back on.
    FCloseButton->setDefault(true);
    SetCancelButton(FCloseButton);
    ConnectCommand(FAddButton, &QPushButton::clicked, this, [this] { Add(); });
    ConnectCommand(FRenameButton, &QPushButton::clicked, this, [this] { Rename(); });
    ConnectCommand(FDeleteButton, &QPushButton::clicked, this, [this] { Delete(); });
    ConnectCommand(FCloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // A selection change refreshes both the shared button states and the subclass's own controls,
    // such as the connector type box.
    connect(FListView, &QTreeWidget::itemSelectionChanged, this, [this] {
        UpdateActions();
        SelectionChanged();
    });
    ConnectCommand(FListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double-click renames only when Rename is allowed, which means a row is selected.
        if (FRenameButton->isEnabled())
            Rename();
    });
    // Each caption edit ends when the delegate closes its editor. The caption is passed on only
    // while FEditingRow marks a running edit, so editors closed outside StartEdit are ignored. A
    // non-line-edit editor gives an empty text.
    connect(FListView->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget* AEditor, QAbstractItemDelegate::EndEditHint) {
                auto* line = qobject_cast<QLineEdit*>(AEditor);
                if (FEditingRow >= 0)
                    EndEdit(FEditingRow, line ? line->text() : QString());
            });
}

int TDropAndConnectListForm::SelectedRow() const {
    const QList<QTreeWidgetItem*> items = FListView->selectedItems();
    // Returns -1 when nothing is selected; otherwise the index of the first selected top-level
    // item, which is the engine's index too.
    return items.isEmpty() ? -1 : FListView->indexOfTopLevelItem(items.first());
}

// The old selection is cleared first. An out-of-range ARow leaves nothing selected, and the
// buttons are still brought up to date.
void TDropAndConnectListForm::SelectRow(int ARow) {
    QTreeWidgetItem* item = FListView->topLevelItem(ARow);
    FListView->clearSelection();
    if (item) {
        FListView->setCurrentItem(item);
        item->setSelected(true);
    }
    UpdateActions();
}

void TDropAndConnectListForm::UpdateActions() {
    const bool selected = SelectedRow() >= 0;
    FRenameButton->setEnabled(selected);
    FDeleteButton->setEnabled(selected);
}

// The item is editable only for this one edit; NoEditTriggers and the flag removed in EndEdit stop
// any other way into editing. FEditingRow is set before editItem so the closeEditor handler knows
// which row ends.
void TDropAndConnectListForm::StartEdit(int ARow) {
    QTreeWidgetItem* item = FListView->topLevelItem(ARow);
    if (!item)
        return;
    FEditingRow = ARow;
    // Enter and Escape reach the edit while it runs.
    FCloseButton->setDefault(false);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    FListView->editItem(item, 0);
}

// FEditingRow is reset first, so Editing() is already false when CaptionEdited runs. The text is
// trimmed, so a caption of only spaces arrives empty and is rejected by the subclass.
void TDropAndConnectListForm::EndEdit(int ARow, const QString& AText) {
    FEditingRow = -1;
    FCloseButton->setDefault(true);
    if (QTreeWidgetItem* item = FListView->topLevelItem(ARow))
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    CaptionEdited(ARow, AText.trimmed());
}

void TDropAndConnectListForm::Rename() {
    const int row = SelectedRow();
    // Nothing happens with no selection or while an edit already runs; a subclass can also refuse
    // the rename through MayRename.
    if (row < 0 || Editing() || !MayRename(row))
        return;
    StartEdit(row);
}

// Example: with rows 0..2, removing row 2 leaves a count of 2, so row 1 gets selected; removing
// row 0 selects the new row 0. With no rows left, both updates are called here, since no SelectRow
// follows to trigger them.
void TDropAndConnectListForm::SelectAfterRemoval(int ARow) {
    const int count = FListView->topLevelItemCount();
    if (count == 0) {
        FListView->clearSelection();
        UpdateActions();
        SelectionChanged();
        return;
    }
    SelectRow(ARow < count ? ARow : count - 1);
}

bool TDropAndConnectListForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // While an edit runs, the keys are left to the line edit. Returning true consumes F2 and
    // Delete so the list does not handle them too.
    if (AWatched == FListView && AEvent->type() == QEvent::KeyPress && !Editing()) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_F2) {
            Rename();
            return true;
        }
        if (key == Qt::Key_Delete) {
            Delete();
            return true;
        }
    }
    return TZELUIStateForm::eventFilter(AWatched, AEvent);
}

// ---- objects ----

TDropAndConnectObjectEditorForm::TDropAndConnectObjectEditorForm(QWidget* AOwner)
    : TDropAndConnectListForm(AOwner, {Text("ObjectsListViewCaption")}) {
    setObjectName(QStringLiteral("DropAndConnectObjectEditorForm"));
    setWindowTitle(Text("DropAndConnectObjectEditorForm"));
    FListView->setObjectName(QStringLiteral("ObjectsListView"));
    FAddButton->setText(Text("acAddObject"));
    FRenameButton->setText(Text("acRenameObject"));
    FDeleteButton->setText(Text("acDeleteObject"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FAddButton);
    buttons->addWidget(FRenameButton);
    buttons->addWidget(FDeleteButton);
    buttons->addStretch(1);
    buttons->addWidget(FCloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FListView, 1);
    layout->addLayout(buttons);
    resize(484, 273);
    UpdateActions();
}

// The list is rebuilt from the engine's boxes in order. The row selected first is the first
// selected box, then the second, then row 0. Each box index is checked against BoxCount before it
// is used as a row.
void TDropAndConnectObjectEditorForm::LoadObjects(TDropAndConnectEngine* AEngine) {
    FEngine = AEngine;
    FListView->clear();
    for (int i = 0; i < FEngine->BoxCount(); ++i)
        new QTreeWidgetItem(FListView, {FEngine->GetBox(i)->BoxCaption()});
    int row = -1;
    if (TBoxControl* box = FEngine->SelectedBox1(); box && box->Index() < FEngine->BoxCount())
        row = box->Index();
    else if (TBoxControl* second = FEngine->SelectedBox2(); second && second->Index() < FEngine->BoxCount())
        row = second->Index();
    else if (FEngine->BoxCount() > 0)
        row = 0;
    if (row >= 0)
        SelectRow(row);
    UpdateActions();
}

void TDropAndConnectObjectEditorForm::Add() {
    if (!FEngine || Editing())
        return;
    // The number of boxes is capped at kMaxDropObjects (30); above the cap the user only sees a
    // warning naming the limit.
    if (FEngine->BoxCount() >= kMaxDropObjects) {
        ShowWarning(this, FormatText(Text("MAX_DROP_BLOCK_COUNT_MESSAGE"), {QString::number(kMaxDropObjects)}));
        return;
    }
    // The default caption numbers the box after the current count; for example, with 2 boxes it is
    // the DROP_OBJECT text followed by " 3".
    const QString caption = Text("DROP_OBJECT") + QLatin1Char(' ') + QString::number(FEngine->BoxCount() + 1);
    // The engine gets the box before the list gets its row, so the new row's index matches the
    // box's index; the edit then starts at once so the author can name it.
    FEngine->CreateNewBox(caption, true);
    new QTreeWidgetItem(FListView, {caption});
    SelectRow(FListView->topLevelItemCount() - 1);
    StartEdit(FListView->topLevelItemCount() - 1);
}

void TDropAndConnectObjectEditorForm::CaptionEdited(int ARow, const QString& AText) {
    if (!FEngine || ARow < 0 || ARow >= FEngine->BoxCount())
        return;
    TBoxControl* box = FEngine->GetBox(ARow);
    // An empty caption is refused with a warning and the box keeps its old one. An unchanged
    // caption is not written and raises no change notice.
    if (AText.isEmpty()) {
        ShowWarning(this, Text("OBJECT_CAPTION_MESSAGE"));
    } else if (AText != box->BoxCaption()) {
        box->SetBoxCaption(AText);
        FEngine->OnContentChangedLocal(this);
    }
    // The row is always reset from the engine, so after a refused edit it shows the stored caption
    // again, not the typed text.
    FListView->topLevelItem(ARow)->setText(0, box->BoxCaption());
}

void TDropAndConnectObjectEditorForm::Delete() {
    const int row = SelectedRow();
    if (!FEngine || row < 0 || Editing())
        return;
    // Only an explicit Yes deletes.
    if (ShowWarningYesNo(this, Text("DELETE_OBJECT_ASK")) != IDYES)
        return;
    // The box leaves the engine first and then its row leaves the list at the same index, keeping
    // both lists aligned.
    FEngine->DeleteBox(FEngine->GetBox(row));
    delete FListView->takeTopLevelItem(row);
    SelectAfterRemoval(row);
}

// ---- connectors ----

TDropAndConnectConnectorEditorForm::TDropAndConnectConnectorEditorForm(QWidget* AOwner)
    : TDropAndConnectListForm(AOwner, {Text("ConnectorsListViewTitle"), Text("ConnectorsListViewType")}) {
    setObjectName(QStringLiteral("DropAndConnectConnectorEditorForm"));
    setWindowTitle(Text("DropAndConnectConnectorEditorForm"));
    FListView->setObjectName(QStringLiteral("ConnectorsListView"));
    FListView->setColumnWidth(0, 315);
    FAddButton->setText(Text("acAddConnector"));
    FRenameButton->setText(Text("acRename"));
    FDeleteButton->setText(Text("acDelete"));
    FConnectorTypeStaticText = new QLabel(Text("ConnectorTypeStaticText"), this);
    FConnectorTypeStaticText->setObjectName(QStringLiteral("ConnectorTypeStaticText"));
    FConnectorTypeComboBox = new QComboBox(this);
    FConnectorTypeComboBox->setObjectName(QStringLiteral("ConnectorTypeComboBox"));
    // The five combo entries sit at indexes 0..4, which are the values passed to ConnectorTypeName
    // and to SetSelectedType.
    for (int type = 0; type < 5; ++type)
        FConnectorTypeComboBox->addItem(ConnectorTypeName(type));
    FConnectorTypeStaticText->setBuddy(FConnectorTypeComboBox);
    // activated fires only on the user's choice, not on setCurrentIndex in SelectionChanged, so
    // showing a connector's type never changes it.
    ConnectCommand(FConnectorTypeComboBox, &QComboBox::activated, this, [this](int AIndex) { SetSelectedType(AIndex); });
    auto* type = new QHBoxLayout;
    type->addWidget(FConnectorTypeStaticText);
    type->addWidget(FConnectorTypeComboBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FAddButton);
    buttons->addWidget(FRenameButton);
    buttons->addWidget(FDeleteButton);
    buttons->addStretch(1);
    buttons->addWidget(FCloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FListView, 1);
    layout->addLayout(type);
    layout->addLayout(buttons);
    resize(505, 273);
    SelectionChanged();
    UpdateActions();
}

// Fills both columns of a row from the engine's connector; the row must already exist.
void TDropAndConnectConnectorEditorForm::ShowRow(int ARow) {
    TConnector* connector = FEngine->GetConnector(ARow);
    QTreeWidgetItem* item = FListView->topLevelItem(ARow);
    item->setText(0, connector->Caption());
    item->setText(1, ConnectorTypeName(connector->ConnectorType()));
}

void TDropAndConnectConnectorEditorForm::LoadConnectors(TDropAndConnectEngine* AEngine) {
    FEngine = AEngine;
    // The type names are set again on each load, so they follow the current language.
    for (int type = 0; type < 5; ++type)
        FConnectorTypeComboBox->setItemText(type, ConnectorTypeName(type));
    FListView->clear();
    for (int i = 0; i < FEngine->ConnectorCount(); ++i) {
        new QTreeWidgetItem(FListView);
        ShowRow(i);
    }
    int row = -1;
    // The row selected first holds the connector of the selected relationship; if several rows
    // match, the loop keeps the last one. Without a match, row 0 is selected if any connector
    // exists.
    if (TRelationship* relationship = FEngine->SelectedRelationship())
        for (int i = 0; i < FEngine->ConnectorCount(); ++i)
            if (FEngine->GetConnector(i) == relationship->Connector())
                row = i;
    if (row < 0 && FEngine->ConnectorCount() > 0)
        row = 0;
    if (row >= 0)
        SelectRow(row);
    SelectionChanged();
}

void TDropAndConnectConnectorEditorForm::SelectionChanged() {
    const int row = SelectedRow();
    // With no row or no engine, the type controls are disabled and the combo shows no entry (index
    // -1).
    const bool selected = row >= 0 && FEngine;
    FConnectorTypeStaticText->setEnabled(selected);
    FConnectorTypeComboBox->setEnabled(selected);
    FConnectorTypeComboBox->setCurrentIndex(selected ? int(FEngine->GetConnector(row)->ConnectorType()) : -1);
}

void TDropAndConnectConnectorEditorForm::Add() {
    if (!FEngine || Editing())
        return;
    const QString caption = Text("DROP_CONNECTOR") + QLatin1Char(' ') + QString::number(FEngine->ConnectorCount() + 1);
    // New connectors start as ctNotDirectional, one of the two types that can be renamed, so the
    // edit started below is allowed.
    FEngine->CreateNewConnector(caption, ctNotDirectional);
    new QTreeWidgetItem(FListView);
    ShowRow(FListView->topLevelItemCount() - 1);
    SelectRow(FListView->topLevelItemCount() - 1);
    StartEdit(FListView->topLevelItemCount() - 1);
}

bool TDropAndConnectConnectorEditorForm::MayRename(int ARow) {
    // Only ctNotDirectional and ctDirectional connectors take a caption from the author; the other
    // types refuse the rename with a warning.
    const TConnectorType type = FEngine->GetConnector(ARow)->ConnectorType();
    if (type == ctNotDirectional || type == ctDirectional)
        return true;
    ShowWarningCaption(this, Text("CONNECTORS_PROPERTY"), Text("CANNOT_RENAME_CONNECTOR"));
    return false;
}

void TDropAndConnectConnectorEditorForm::CaptionEdited(int ARow, const QString& AText) {
    if (!FEngine || ARow < 0 || ARow >= FEngine->ConnectorCount())
        return;
    TConnector* connector = FEngine->GetConnector(ARow);
    // The type check is repeated here, so only a renamable connector gets a new caption through
    // RenameConnector. ShowRow afterwards restores the engine's text whenever the edit was
    // refused.
    if (AText.isEmpty())
        ShowWarning(this, Text("CONNECTOR_CAPTION_MESSAGE"));
    else if ((connector->ConnectorType() == ctNotDirectional || connector->ConnectorType() == ctDirectional) &&
             AText != connector->Caption())
        FEngine->RenameConnector(ARow, AText);
    ShowRow(ARow);
}

void TDropAndConnectConnectorEditorForm::SetSelectedType(int AType) {
    const int row = SelectedRow();
    // Values outside the five combo entries are ignored.
    if (!FEngine || row < 0 || AType < 0 || AType > 4)
        return;
    TConnector* connector = FEngine->GetConnector(row);
    connector->SetConnectorType(TConnectorType(AType));
    ShowRow(row);
    // Refreshes the connector window and the labels, and tells the page.
    FEngine->RenameConnector(row, connector->Caption());
    FEngine->OnContentChangedLocal(this);
}

void TDropAndConnectConnectorEditorForm::Delete() {
    const int row = SelectedRow();
    if (!FEngine || row < 0 || Editing())
        return;
    if (ShowWarningYesNo(this, Text("DELETE_CONNECTOR_ASK")) != IDYES)
        return;
    // As with boxes, the engine loses the connector before the list loses its row, at the same
    // index.
    FEngine->DeleteConnector(row);
    delete FListView->takeTopLevelItem(row);
    SelectAfterRemoval(row);
}

}  // namespace zel
