/*
 * Holds the property rows as a tree under a hidden root category and tells the view through
 * callbacks when anything shown changes. AddRow and its wrappers attach rows to a parent, the root
 * when none is given, which then owns them. VisibleRows flattens the tree depth-first and skips
 * the children of collapsed categories. Changed is the one place that raises OnRowsChanged, and it
 * holds the signal back while BeginUpdate calls outnumber EndUpdate calls. Typed values go through
 * EnterText: the row's check, then the store, then the row's notification and the view's.
 */
#include "editors/core/PropertyGrid.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace zel {

void TPropertyRow::SetValue(const QString& AText) {
    Value = AText;
    Blank = false;
    // A text outside Choices still becomes the value, but it leaves ChoiceIndex at -1.
    if (Kind == prkList)
        ChoiceIndex = static_cast<int>(Choices.indexOf(AText));
}

void TPropertyRow::SetChoice(int AIndex) {
    // Any index outside Choices clears the row: index 3 of three choices gives ChoiceIndex -1, an
    // empty value and Blank set.
    ChoiceIndex = AIndex >= 0 && AIndex < Choices.size() ? AIndex : -1;
    Value = ChoiceIndex >= 0 ? Choices.at(ChoiceIndex) : QString();
    Blank = ChoiceIndex < 0;
}

// The root is a category so that Collect and the category checks treat it like any other group.
TPropertyGrid::TPropertyGrid() { FRoot.Kind = prkCategory; }

TPropertyGrid::~TPropertyGrid() = default;

void TPropertyGrid::SetCategoryType(TInspectorCategoryType AValue) {
    if (AValue == FCategoryType)
        return;
    FCategoryType = AValue;
    if (OnCategoryTypeChanged)
        OnCategoryTypeChanged();
    Changed();
}

void TPropertyGrid::BeginUpdate() { ++FUpdateCount; }

void TPropertyGrid::EndUpdate() {
    // Only the outermost EndUpdate fires, and only if something changed in between; an EndUpdate
    // without a matching BeginUpdate does nothing. BeginUpdate, AddRow, AddRow, EndUpdate raises
    // OnRowsChanged once.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedInUpdate) {
        FChangedInUpdate = false;
        Changed();
    }
}

void TPropertyGrid::Changed() {
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    if (OnRowsChanged)
        OnRowsChanged();
}

TPropertyRow* TPropertyGrid::AddCategory(TPropertyRow* AParent, const QString& AName) {
    return AddRow(AParent, prkCategory, AName);
}

TPropertyRow* TPropertyGrid::AddRow(TPropertyRow* AParent, TPropertyRowKind AKind, const QString& AName,
                                    const QString& AValue) {
    // The new row is owned by its parent's child list; the returned pointer stays valid until
    // Clear frees the subtree, since growing the vector moves only the unique_ptrs.
    TPropertyRow* parent = AParent ? AParent : &FRoot;
    auto row = std::make_unique<TPropertyRow>();
    row->Kind = AKind;
    row->DisplayName = AName;
    row->Value = AValue;
    row->FParent = parent;
    TPropertyRow* result = row.get();
    parent->FChildren.push_back(std::move(row));
    Changed();
    return result;
}

TPropertyRow* TPropertyGrid::AddListRow(TPropertyRow* AParent, const QString& AName, const QStringList& AChoices,
                                        int AIndex) {
    TPropertyRow* row = AddRow(AParent, prkList, AName);
    row->Choices = AChoices;
    // SetChoice runs after Choices is set, so an index outside AChoices leaves the row blank.
    row->SetChoice(AIndex);
    return row;
}

void TPropertyGrid::Clear() {
    // The selection is dropped before the rows it may point into are freed, and the selection
    // callbacks run only when something was selected.
    const bool hadSelection = FSelected != nullptr;
    FSelected = nullptr;
    FRoot.FChildren.clear();
    FRoot.SortByName = false;
    if (hadSelection && OnItemSelected)
        OnItemSelected();
    if (hadSelection && OnSelectionChanged)
        OnSelectionChanged();
    Changed();
}

void TPropertyGrid::Collect(const TPropertyRow& AParent, std::vector<TPropertyRow*>& AOut) const {
    std::vector<TPropertyRow*> children;
    for (const auto& child : AParent.FChildren)
        children.push_back(child.get());
    if (AParent.SortByName)
        std::stable_sort(children.begin(), children.end(), [](const TPropertyRow* A, const TPropertyRow* B) {
            return A->DisplayName.compare(B->DisplayName, Qt::CaseInsensitive) < 0;
        });
    for (TPropertyRow* child : children) {
        AOut.push_back(child);
        // A collapsed category is listed but its children are not; the root itself is never
        // listed.
        if (child->IsCategory() && child->Expanded)
            Collect(*child, AOut);
    }
}

std::vector<TPropertyRow*> TPropertyGrid::VisibleRows() const {
    std::vector<TPropertyRow*> rows;
    Collect(FRoot, rows);
    return rows;
}

int TPropertyGrid::VisibleIndexOf(const TPropertyRow* ARow) const {
    if (!ARow)
        return -1;
    // Rebuilds the whole visible list on each call; a row under a collapsed category gives -1.
    const std::vector<TPropertyRow*> rows = VisibleRows();
    const auto at = std::find(rows.begin(), rows.end(), ARow);
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

void TPropertyGrid::Select(TPropertyRow* ARow) {
    // Selecting the current row again raises nothing.
    if (ARow == FSelected)
        return;
    FSelected = ARow;
    if (OnItemSelected)
        OnItemSelected();
    if (OnSelectionChanged)
        OnSelectionChanged();
}

void TPropertyGrid::SetRowEnabled(TPropertyRow* ARow, bool AEnabled) {
    if (!ARow || ARow->Enabled == AEnabled)
        return;
    ARow->Enabled = AEnabled;
    Changed();
}

bool TPropertyGrid::EnterText(TPropertyRow* ARow, const QString& ANewText) {
    if (!ARow || ARow->IsCategory() || !ARow->Enabled)
        return false;
    // The check sees the raw text before a list row compares it with Choices.
    if (ARow->OnAccept && !ARow->OnAccept(ANewText)) {
        Changed();  // the view shows the kept value again
        return false;
    }
    if (ARow->Kind == prkList) {
        // A list row takes only an exact entry of Choices; anything else answers false with no
        // notification.
        const int index = static_cast<int>(ARow->Choices.indexOf(ANewText));
        if (index < 0)
            return false;
        ARow->SetChoice(index);
    } else {
        ARow->SetValue(ANewText);
    }
    // The row's own handler runs before the view is told.
    if (ARow->OnChanged)
        ARow->OnChanged();
    Changed();
    return true;
}

bool TPropertyGrid::EnterChoice(TPropertyRow* ARow, int AIndex) {
    if (!ARow || ARow->Kind != prkList || AIndex < 0 || AIndex >= ARow->Choices.size())
        return false;
    // Goes through EnterText so that a chosen entry passes the same OnAccept check as typed text.
    return EnterText(ARow, ARow->Choices.at(AIndex));
}

bool ParseGridInteger(const QString& AText, int& AValue) {
    // At most ten ASCII digits keeps the text within qlonglong. The range check then rejects
    // ten-digit values past int, such as 3000000000, while -2147483648 passes.
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?[0-9]{1,10}\\s*$"));
    if (!pattern.match(AText).hasMatch())
        return false;
    bool ok = false;
    const qlonglong value = AText.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    AValue = static_cast<int>(value);
    return true;
}

}  // namespace zel
