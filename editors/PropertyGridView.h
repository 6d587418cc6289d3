#pragma once

// The property grid on screen: a two-column tree (name, value) over the
// screenless grid. Typed values go back to the grid, whose checks decide;
// a refused value shows the kept one again.

#include <QHash>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace zel {

class TPropertyGrid;
class TPropertyRow;

class TPropertyInspector : public QTreeWidget {
    Q_OBJECT
public:
    explicit TPropertyInspector(QWidget* AParent = nullptr);
    ~TPropertyInspector() override;

    void SetGrid(TPropertyGrid* AGrid);
    TPropertyGrid* Grid() const { return FGrid; }
    // Rebuilds the shown rows from the grid.
    void Refresh();

    TPropertyRow* RowOf(const QTreeWidgetItem* AItem) const;
    QTreeWidgetItem* ItemOf(const TPropertyRow* ARow) const;
    QTreeWidgetItem* ItemAt(const QModelIndex& AIndex) const { return itemFromIndex(AIndex); }

    // The name column's share of the width in percent (1-99, 50 at start);
    // a name is never cut, so the column may be wider. Dragging the column
    // edge sets it. Read, it is no more than leaves the values their
    // least width at the present width.
    int Divider() const;
    void SetDivider(int APercent);
    // The viewport width at which each of ANames, as the name of a row in a
    // category, shows whole beside the values' least width.
    int ViewportWidthForNames(const QStringList& ANames) const;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    bool edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) override;
    void currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) override;

private:
    // The value cell of a property row for its name cell; any other cell as it is.
    QModelIndex ValueCell(const QModelIndex& AIndex) const;
    void FollowSelection();
    bool RefreshInPlace();
    void ApplyDivider();
    QTreeWidgetItem* Add(TPropertyRow* ARow, QTreeWidgetItem* AParent);

    TPropertyGrid* FGrid = nullptr;
    // The grid row each item shows (kept beside the items: setting it on an
    // item would announce a change of the item to the view).
    QHash<const QTreeWidgetItem*, TPropertyRow*> FRows;
    bool FRefreshing = false;
    bool FRefreshQueued = false;
    bool FApplyingDivider = false;
    int FDivider = 50;
};

class TPropertyDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TPropertyDelegate(TPropertyInspector* AInspector);
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    TPropertyInspector* FInspector;
};

}  // namespace zel
