#include "editors/PropertyGridView.h"

#include "editors/core/PropertyGrid.h"
#include "services/CommandGuard.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QToolButton>

namespace zel {

namespace {

// The value column never gets narrower than this while names are widened.
constexpr int kMinValueWidth = 90;
// Room the name column keeps past its longest name.
constexpr int kNamePadding = 12;

// The editor of a button row: the fixed text and its "..." button.
class TButtonRowEditor : public QWidget {
public:
    // AShown answers the row's text after the button did its work (the
    // dialog behind it usually changes the value).
    TButtonRowEditor(const QString& AText, std::function<void()> AOnClick, std::function<QString()> AShown,
                     QWidget* AParent)
        : QWidget(AParent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* text = new QLineEdit(AText, this);
        text->setReadOnly(true);
        text->setFrame(false);
        auto* button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        button->setObjectName(QStringLiteral("EditButton"));
        layout->addWidget(text, 1);
        layout->addWidget(button);
        ConnectCommand(button, &QToolButton::clicked, this, [AOnClick, AShown, shownText = QPointer<QLineEdit>(text)] {
            if (AOnClick)
                AOnClick();
            // The click may have reloaded the grid and taken this editor away.
            if (shownText && AShown)
                shownText->setText(AShown());
        });
        setAutoFillBackground(true);
    }
};

}  // namespace

TPropertyInspector::TPropertyInspector(QWidget* AParent) : QTreeWidget(AParent) {
    setObjectName(QStringLiteral("PropertyInspector"));
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setAlternatingRowColors(false);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    header()->setStretchLastSection(true);
    // The stretched value column would keep Qt's default width as its
    // least and push the rows past the edge: the grid never scrolls sideways.
    header()->setDefaultSectionSize(kMinValueWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegateForColumn(1, new TPropertyDelegate(this));
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* ACurrent) {
        if (FRefreshing || !FGrid)
            return;
        FGrid->Select(RowOf(ACurrent));
    });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* AItem) {
        if (TPropertyRow* row = RowOf(AItem); row && !FRefreshing)
            row->Expanded = true;
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* AItem) {
        if (TPropertyRow* row = RowOf(AItem); row && !FRefreshing)
            row->Expanded = false;
    });
    connect(header(), &QHeaderView::sectionResized, this, [this](int ASection, int, int ANewSize) {
        const int width = viewport()->width();
        if (ASection != 0 || FApplyingDivider || FRefreshing || width <= 0)
            return;
        FDivider = std::clamp((ANewSize * 100 + width / 2) / width, 1, 99);
    });
}

int TPropertyInspector::Divider() const {
    const int width = viewport()->width();
    if (!isVisible() || width <= kMinValueWidth)
        return FDivider;
    return std::clamp(std::min(FDivider, (width - kMinValueWidth) * 100 / width), 1, 99);
}

void TPropertyInspector::SetDivider(int APercent) {
    FDivider = std::clamp(APercent, 1, 99);
    ApplyDivider();
}

void TPropertyInspector::resizeEvent(QResizeEvent* AEvent) {
    QTreeWidget::resizeEvent(AEvent);
    ApplyDivider();
}

QModelIndex TPropertyInspector::ValueCell(const QModelIndex& AIndex) const {
    if (!AIndex.isValid() || AIndex.column() != 0)
        return AIndex;
    const TPropertyRow* row = RowOf(ItemAt(AIndex));
    return row && !row->IsCategory() ? AIndex.siblingAtColumn(1) : AIndex;
}

bool TPropertyInspector::edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) {
    // A row's name is the grid's, not the author's: a click or a key on it
    // edits the row's value, as the value cell would.
    return QTreeWidget::edit(ValueCell(AIndex), ATrigger, AEvent);
}

void TPropertyInspector::currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) {
    // The row left may have its editor in the value cell while its name was
    // current: that editor is the one to close.
    QTreeWidget::currentChanged(ACurrent, ValueCell(APrevious));
}

void TPropertyInspector::ApplyDivider() {
    FApplyingDivider = true;
    // Names are not cut while the values keep room to be read: the column
    // grows to the longest name, short of the values' minimum.
    resizeColumnToContents(0);
    const int width = viewport()->width();
    const int names = std::min(columnWidth(0) + kNamePadding, width - kMinValueWidth);
    // A divider stored far to the right (a wider panel, a damaged setting)
    // still leaves the values their room.
    const int divided = std::min(width * FDivider / 100, width - kMinValueWidth);
    setColumnWidth(0, std::max({names, divided, 1}));
    // The hidden header stretches its last section from a stale width: the
    // values take exactly what is left, so no row runs past the edge.
    setColumnWidth(1, std::max(width - columnWidth(0), 1));
    FApplyingDivider = false;
}

int TPropertyInspector::ViewportWidthForNames(const QStringList& ANames) const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& name : ANames)
        widest = std::max(widest, metrics.horizontalAdvance(name));
    // As a row's cell measures it: the text between the style's margins,
    // two steps in (its category's branch and its own).
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    return 2 * indentation() + widest + margins + kNamePadding + kMinValueWidth;
}

TPropertyInspector::~TPropertyInspector() { SetGrid(nullptr); }

void TPropertyInspector::SetGrid(TPropertyGrid* AGrid) {
    if (FGrid) {
        FGrid->OnRowsChanged = nullptr;
        FGrid->OnSelectionChanged = nullptr;
    }
    FGrid = AGrid;
    if (FGrid) {
        // A change may come while an editor of this view commits: the rows
        // are rebuilt once control is back in the event loop.
        FGrid->OnRowsChanged = [this] {
            if (FRefreshQueued)
                return;
            FRefreshQueued = true;
            QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
        };
        FGrid->OnSelectionChanged = [this] { FollowSelection(); };
    }
    Refresh();
}

TPropertyRow* TPropertyInspector::RowOf(const QTreeWidgetItem* AItem) const {
    return AItem ? FRows.value(AItem) : nullptr;
}

QTreeWidgetItem* TPropertyInspector::ItemOf(const TPropertyRow* ARow) const {
    if (!ARow)
        return nullptr;
    for (QTreeWidgetItemIterator it(const_cast<TPropertyInspector*>(this)); *it; ++it)
        if (RowOf(*it) == ARow)
            return *it;
    return nullptr;
}

// The rows are made apart from the view and handed to it at once: a row
// spanned or expanded while in the view lays out every row again.
QTreeWidgetItem* TPropertyInspector::Add(TPropertyRow* ARow, QTreeWidgetItem* AParent) {
    auto* item = new QTreeWidgetItem;
    if (AParent)
        AParent->addChild(item);
    FRows.insert(item, ARow);
    item->setText(0, ARow->DisplayName);
    if (ARow->IsCategory()) {
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
        std::vector<TPropertyRow*> children;
        for (int i = 0; i < ARow->ChildCount(); ++i)
            children.push_back(ARow->Child(i));
        if (ARow->SortByName)
            std::stable_sort(children.begin(), children.end(), [](const TPropertyRow* A, const TPropertyRow* B) {
                return A->DisplayName.compare(B->DisplayName, Qt::CaseInsensitive) < 0;
            });
        for (TPropertyRow* child : children)
            Add(child, item);
    } else {
        item->setText(1, ARow->Blank ? QString() : ARow->Value);
        if (ARow->Enabled) {
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        } else {
            // Still selectable, so that its description can be read.
            const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
            item->setForeground(0, grey);
            item->setForeground(1, grey);
        }
    }
    return item;
}

namespace {

// The rows in the order they show, each with its depth.
void ShownOrder(const TPropertyRow& AParent, bool ASorted, int ADepth,
                std::vector<std::pair<TPropertyRow*, int>>& AOrder) {
    std::vector<TPropertyRow*> children;
    for (int i = 0; i < AParent.ChildCount(); ++i)
        children.push_back(AParent.Child(i));
    if (ASorted)
        std::stable_sort(children.begin(), children.end(), [](const TPropertyRow* A, const TPropertyRow* B) {
            return A->DisplayName.compare(B->DisplayName, Qt::CaseInsensitive) < 0;
        });
    for (TPropertyRow* child : children) {
        AOrder.emplace_back(child, ADepth);
        if (child->IsCategory())
            ShownOrder(*child, child->SortByName, ADepth + 1, AOrder);
    }
}

}  // namespace

bool TPropertyInspector::RefreshInPlace() {
    // Selecting the next question of a kind gives rows of the same names:
    // they take the new values where they stand, and nothing is laid out.
    if (!FGrid || state() == QAbstractItemView::EditingState ||
        rootIsDecorated() != !FGrid->Root().SortByName)
        return false;
    std::vector<std::pair<TPropertyRow*, int>> order;
    ShownOrder(FGrid->Root(), FGrid->Root().SortByName, 0, order);
    std::vector<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        items.push_back(*it);
    if (items.size() != order.size() || items.empty())
        return false;
    for (size_t i = 0; i < items.size(); ++i) {
        int depth = 0;
        for (QTreeWidgetItem* parent = items[i]->parent(); parent; parent = parent->parent())
            ++depth;
        // The rows the items stood for may be gone: only the items are read.
        const TPropertyRow* row = order[i].first;
        if (depth != order[i].second || items[i]->text(0) != row->DisplayName ||
            items[i]->isFirstColumnSpanned() != row->IsCategory())
            return false;
    }
    const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
    for (size_t i = 0; i < items.size(); ++i) {
        QTreeWidgetItem* item = items[i];
        TPropertyRow* row = order[i].first;
        // Each change of an item is announced to the view: only what
        // differs is set.
        FRows.insert(item, row);
        if (item->isExpanded() != row->Expanded && (row->IsCategory() || !row->Expanded))
            item->setExpanded(row->Expanded);
        if (row->IsCategory())
            continue;
        const QString value = row->Blank ? QString() : row->Value;
        if (item->text(1) != value)
            item->setText(1, value);
        const bool editable = item->flags() & Qt::ItemIsEditable;
        if (row->Enabled == editable)
            continue;
        if (row->Enabled) {
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            item->setData(0, Qt::ForegroundRole, QVariant());
            item->setData(1, Qt::ForegroundRole, QVariant());
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setForeground(0, grey);
            item->setForeground(1, grey);
        }
    }
    return true;
}

void TPropertyInspector::Refresh() {
    FRefreshQueued = false;
    FRefreshing = true;
    if (RefreshInPlace()) {
        FRefreshing = false;
        FollowSelection();
        return;
    }
    clear();
    FRows.clear();
    if (FGrid) {
        TPropertyRow& root = FGrid->Root();
        std::vector<TPropertyRow*> children;
        for (int i = 0; i < root.ChildCount(); ++i)
            children.push_back(root.Child(i));
        if (root.SortByName)
            std::stable_sort(children.begin(), children.end(), [](const TPropertyRow* A, const TPropertyRow* B) {
                return A->DisplayName.compare(B->DisplayName, Qt::CaseInsensitive) < 0;
            });
        QList<QTreeWidgetItem*> items;
        for (TPropertyRow* row : children)
            items.append(Add(row, nullptr));
        addTopLevelItems(items);
        setRootIsDecorated(!root.SortByName);
        // Expanded while the view's layout is still to come, spanned after
        // it: each then costs no layout of its own.
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            (*it)->setExpanded(RowOf(*it) ? RowOf(*it)->Expanded : true);
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            if (RowOf(*it) && RowOf(*it)->IsCategory())
                (*it)->setFirstColumnSpanned(true);
    }
    ApplyDivider();
    FRefreshing = false;
    FollowSelection();
}

void TPropertyInspector::FollowSelection() {
    FRefreshing = true;
    // A row made current for the page on show opens no editor unless the
    // grid has the focus: the editor would take the focus, and the keys
    // meant for the exam tree (Delete) would change the row.
    const EditTriggers triggers = editTriggers();
    if (!hasFocus())
        setEditTriggers(triggers & ~QAbstractItemView::CurrentChanged);
    // The row the author just clicked keeps the cell clicked: moving to its
    // name would open an editor there.
    QTreeWidgetItem* selected = FGrid ? ItemOf(FGrid->Selected()) : nullptr;
    if (currentItem() != selected || !selected)
        setCurrentItem(selected);
    setEditTriggers(triggers);
    FRefreshing = false;
}

TPropertyDelegate::TPropertyDelegate(TPropertyInspector* AInspector)
    : QStyledItemDelegate(AInspector), FInspector(AInspector) {}

QWidget* TPropertyDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                                         const QModelIndex& AIndex) const {
    TPropertyRow* row = FInspector->RowOf(FInspector->ItemAt(AIndex));
    if (!row || row->IsCategory() || !row->Enabled)
        return nullptr;
    switch (row->Kind) {
    case prkList: {
        auto* combo = new QComboBox(AParent);
        combo->addItems(row->Choices);
        // A choice picked from the list is the row's new value at once, not
        // when the row is left.
        auto* self = const_cast<TPropertyDelegate*>(this);
        connect(combo, &QComboBox::activated, self, [self, combo] {
            Q_EMIT self->commitData(combo);
            Q_EMIT self->closeEditor(combo, QAbstractItemDelegate::NoHint);
        });
        return combo;
    }
    case prkButton: {
        auto shown = [inspector = QPointer<TPropertyInspector>(FInspector), index = QPersistentModelIndex(AIndex)] {
            QTreeWidgetItem* item = inspector && index.isValid() ? inspector->ItemAt(index) : nullptr;
            TPropertyRow* shownRow = item ? inspector->RowOf(item) : nullptr;
            const QString text = shownRow && !shownRow->Blank ? shownRow->Value : QString();
            if (item)
                item->setText(1, text);
            return text;
        };
        return new TButtonRowEditor(row->Value, row->OnEditButton, shown, AParent);
    }
    case prkChar: {
        auto* edit = new QLineEdit(AParent);
        edit->setMaxLength(1);
        return edit;
    }
    default:
        return QStyledItemDelegate::createEditor(AParent, AOption, AIndex);
    }
}

bool TPropertyDelegate::eventFilter(QObject* AObject, QEvent* AEvent) {
    // Up and Down walk the rows from a list row as from any other: its value
    // changes only through its list, never by passing over it.
    auto* combo = qobject_cast<QComboBox*>(AObject);
    if (combo && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
            !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
            Q_EMIT commitData(combo);
            Q_EMIT closeEditor(combo, QAbstractItemDelegate::NoHint);
            QKeyEvent walk(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(FInspector, &walk);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(AObject, AEvent);
}

void TPropertyDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
    TPropertyRow* row = FInspector->RowOf(FInspector->ItemAt(AIndex));
    if (!row)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(AEditor))
        combo->setCurrentIndex(row->Blank ? -1 : row->ChoiceIndex);
    else if (auto* edit = qobject_cast<QLineEdit*>(AEditor))
        edit->setText(row->Blank ? QString() : row->Value);
}

void TPropertyDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* /*AModel*/, const QModelIndex& AIndex) const {
    TPropertyRow* row = FInspector->RowOf(FInspector->ItemAt(AIndex));
    TPropertyGrid* grid = FInspector->Grid();
    if (!row || !grid)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(AEditor)) {
        if (combo->currentIndex() >= 0 && combo->currentIndex() != row->ChoiceIndex)
            grid->EnterChoice(row, combo->currentIndex());
    } else if (auto* edit = qobject_cast<QLineEdit*>(AEditor)) {
        if (edit->text() != row->Value || row->Blank)
            grid->EnterText(row, edit->text());
    }
    // The grid decides what is shown: a refused text goes back to the value.
    if (QTreeWidgetItem* item = FInspector->ItemAt(AIndex))
        item->setText(1, row->Blank ? QString() : row->Value);
}

}  // namespace zel
