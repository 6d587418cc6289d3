#pragma once

// The two dialogs through which the author manages the boxes ("objects")
// and the connectors of a drop-and-connect question. Both change the
// engine at once (the drag area behind them shows it), so there is no
// Cancel. Rows mirror the engine's lists by position. Captions are edited
// in place, only when Add or Rename starts the edit.

#include "services/base/ZELUIStateForm.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zel {

class TDropAndConnectEngine;

// The most boxes a question may have.
constexpr int kMaxDropObjects = 30;

class TDropAndConnectListForm : public TZELUIStateForm {
    Q_OBJECT
public:
    QTreeWidget* ListView() const { return FListView; }
    QPushButton* AddButton() const { return FAddButton; }
    QPushButton* RenameButton() const { return FRenameButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* CloseButton() const { return FCloseButton; }
    int SelectedRow() const;
    void SelectRow(int ARow);
    // The edit of a row's caption ends with AText (what the editor holds).
    void EndEdit(int ARow, const QString& AText);
    bool Editing() const { return FEditingRow >= 0; }

    virtual void Add() = 0;
    void Rename();
    virtual void Delete() = 0;

protected:
    TDropAndConnectListForm(QWidget* AOwner, const QStringList& AColumns);
    void StartEdit(int ARow);
    virtual bool MayRename(int ARow) { (void)ARow; return true; }
    virtual void CaptionEdited(int ARow, const QString& AText) = 0;
    virtual void SelectionChanged() {}
    void UpdateActions();
    // After a row went: the one now at its place, else the one before.
    void SelectAfterRemoval(int ARow);
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    TDropAndConnectEngine* FEngine = nullptr;
    QTreeWidget* FListView;
    QPushButton* FAddButton;
    QPushButton* FRenameButton;
    QPushButton* FDeleteButton;
    QPushButton* FCloseButton;
    int FEditingRow = -1;
};

class TDropAndConnectObjectEditorForm : public TDropAndConnectListForm {
    Q_OBJECT
public:
    explicit TDropAndConnectObjectEditorForm(QWidget* AOwner = nullptr);
    void LoadObjects(TDropAndConnectEngine* AEngine);
    void Add() override;
    void Delete() override;

protected:
    void CaptionEdited(int ARow, const QString& AText) override;
};

class TDropAndConnectConnectorEditorForm : public TDropAndConnectListForm {
    Q_OBJECT
public:
    explicit TDropAndConnectConnectorEditorForm(QWidget* AOwner = nullptr);
    void LoadConnectors(TDropAndConnectEngine* AEngine);
    void Add() override;
    void Delete() override;
    // The type box chose a type for the selected connector.
    void SetSelectedType(int AType);
    QComboBox* ConnectorTypeComboBox() const { return FConnectorTypeComboBox; }

protected:
    bool MayRename(int ARow) override;
    void CaptionEdited(int ARow, const QString& AText) override;
    void SelectionChanged() override;

private:
    void ShowRow(int ARow);
    QLabel* FConnectorTypeStaticText;
    QComboBox* FConnectorTypeComboBox;
};

// The connector type names in the current language, by type.
QString ConnectorTypeName(int AType);

}  // namespace zel
