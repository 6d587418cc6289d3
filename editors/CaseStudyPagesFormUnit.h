#pragma once

// The Tabs dialog of a testlet's case study: the tabs (pages) on the left,
// the items of the selected tab on the right, and the commands that add,
// rename, delete and move both. Every command changes the testlet and the
// case-study editor at once; closing only ends the dialog.

#include "services/base/ZELUIStateForm.h"

#include <QPointer>

class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zel {

class TZELTestlet;

namespace designer {

class TCaseStudyEditFrame;
class TCaseStudyPage;

constexpr int kMaxCaseStudyPages = 30;
constexpr int kMaxCaseStudyPageItems = 30;

class TCaseStudyPagesForm : public TZELUIStateForm {
    Q_OBJECT
public:
    explicit TCaseStudyPagesForm(QWidget* AOwner = nullptr);

    TZELTestlet* Testlet() const { return FTestlet; }
    void SetTestlet(TZELTestlet* AValue) { FTestlet = AValue; }
    TCaseStudyEditFrame* CaseStudyEditFrame() const { return FCaseStudyEditFrame; }
    void SetCaseStudyEditFrame(TCaseStudyEditFrame* AValue) { FCaseStudyEditFrame = AValue; }

    // The tab rows of the editor's pages; activates the first tab when
    // "All" is shown.
    void FillPagesList();
    TCaseStudyPage* GetPage(int AIndex) const;

    QTreeWidget* TabsListView() const { return FTabsListView; }
    QTreeWidget* TabItemsListView() const { return FTabItemsListView; }
    int SelectedTab() const;
    int SelectedItem() const;
    void SelectTabRow(int AIndex);
    void SelectItemRow(int AIndex);

    // The commands, as the buttons run them.
    void AddTab();
    void RenameTab();
    void DeleteTab();
    void MoveTab(bool AUp);
    void AddItem();
    void RenameItem();
    void DeleteItem();
    void MoveItem(bool AUp);
    // Ends a running rename with the text typed.
    void FinishRename(const QString& AText);
    bool RenameRunning() const { return FRenamedItem != nullptr; }

    QAction* Action(const char* AName) const;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void TabsSelectionChanged();
    void ItemsSelectionChanged();
    // The selected item row's picture differs from the others'.
    void UpdateItemPictures();
    void RefreshItems();
    void StartRename(QTreeWidget* AList, QTreeWidgetItem* AItem);
    void EndRename();
    void ActivateTab(int AIndex);
    void UpdateActions();
    void CancelRename();

    TZELTestlet* FTestlet = nullptr;
    QPointer<TCaseStudyEditFrame> FCaseStudyEditFrame;
    QTreeWidget* FTabsListView = nullptr;
    QTreeWidget* FTabItemsListView = nullptr;
    QPushButton* FCloseButton = nullptr;
    bool FLoadingInProgress = false;
    bool LoadingItems = false;
    QTreeWidgetItem* FRenamedItem = nullptr;
    QTreeWidget* FRenamedList = nullptr;
    QString FOldCaption;
};

}  // namespace designer
}  // namespace zel
