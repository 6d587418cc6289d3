#pragma once

// The property grid without its window: rows of a few kinds under category
// rows, shown grouped or in alphabetical order, with the check that decides
// whether a typed value is taken. A refused value leaves the row as it was.
// The view on screen only draws these rows and hands typed text back.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace zel {

enum TInspectorCategoryType { iktCategory, iktAlpha };

enum TPropertyRowKind {
    prkCategory,  // a group of rows
    prkInteger,
    prkText,
    prkList,    // one of Choices
    prkChar,    // one character
    prkButton,  // a fixed text with an edit button
};

class TPropertyGrid;

class TPropertyRow {
public:
    TPropertyRowKind Kind = prkText;
    QString DisplayName;
    // Shown text; for list rows the chosen entry (empty for none).
    QString Value;
    // The value cell shows nothing (the selected objects differ).
    bool Blank = false;
    QStringList Choices;
    int ChoiceIndex = -1;
    bool Expanded = true;
    // Children are shown by name instead of in the order they were added.
    bool SortByName = false;
    // Set by the owner: which property the row stands for.
    int Tag = -1;
    // A disabled row is shown greyed and takes no value.
    bool Enabled = true;

    // Asked with the new text before it is taken; false refuses it and the
    // row keeps its value.
    std::function<bool(const QString& AText)> OnAccept;
    // After a value was taken.
    std::function<void()> OnChanged;
    // The edit button of a button row.
    std::function<void()> OnEditButton;

    TPropertyRow* Parent() const { return FParent; }
    int ChildCount() const { return static_cast<int>(FChildren.size()); }
    TPropertyRow* Child(int AIndex) const { return FChildren.at(AIndex).get(); }
    bool IsCategory() const { return Kind == prkCategory; }

    // Sets the shown value without checks (the owner filling the row).
    void SetValue(const QString& AText);
    void SetChoice(int AIndex);

private:
    friend class TPropertyGrid;
    TPropertyRow* FParent = nullptr;
    std::vector<std::unique_ptr<TPropertyRow>> FChildren;
};

class TPropertyGrid {
public:
    TPropertyGrid();
    ~TPropertyGrid();
    TPropertyGrid(const TPropertyGrid&) = delete;
    TPropertyGrid& operator=(const TPropertyGrid&) = delete;

    TPropertyRow& Root() { return FRoot; }
    bool HasRows() const { return FRoot.ChildCount() > 0; }

    TInspectorCategoryType CategoryType() const { return FCategoryType; }
    // Raises OnCategoryTypeChanged when the mode changes.
    void SetCategoryType(TInspectorCategoryType AValue);

    // Rows added between BeginUpdate and the last EndUpdate are announced
    // to the view once.
    void BeginUpdate();
    void EndUpdate();

    TPropertyRow* AddCategory(TPropertyRow* AParent, const QString& AName);
    TPropertyRow* AddRow(TPropertyRow* AParent, TPropertyRowKind AKind, const QString& AName,
                         const QString& AValue = {});
    TPropertyRow* AddListRow(TPropertyRow* AParent, const QString& AName, const QStringList& AChoices, int AIndex);
    // Enables or disables a row and lets the view know.
    void SetRowEnabled(TPropertyRow* ARow, bool AEnabled);
    // Removes every row; nothing is selected afterwards.
    void Clear();

    // Rows as shown: categories with their (expanded) children, each level in
    // insertion order or by name.
    std::vector<TPropertyRow*> VisibleRows() const;
    int VisibleIndexOf(const TPropertyRow* ARow) const;

    TPropertyRow* Selected() const { return FSelected; }
    // -1 without a selection.
    int SelectedIndex() const { return VisibleIndexOf(FSelected); }
    // Raises OnItemSelected when the selection changes.
    void Select(TPropertyRow* ARow);

    // The author typed ANewText (or chose entry AIndex): the row's check is
    // asked; a refusal (or a disabled row) leaves the row as it was and
    // answers false.
    bool EnterText(TPropertyRow* ARow, const QString& ANewText);
    bool EnterChoice(TPropertyRow* ARow, int AIndex);

    std::function<void()> OnCategoryTypeChanged;
    std::function<void()> OnItemSelected;
    // The rows or a shown value changed: the view redraws.
    std::function<void()> OnRowsChanged;
    // The selection changed (by the author or by code): the view follows.
    std::function<void()> OnSelectionChanged;

private:
    void Changed();
    void Collect(const TPropertyRow& AParent, std::vector<TPropertyRow*>& AOut) const;

    TPropertyRow FRoot;
    TInspectorCategoryType FCategoryType = iktCategory;
    TPropertyRow* FSelected = nullptr;
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
};

// Integer text of a row: ASCII digits with an optional sign, blanks around
// them allowed; anything else (decimals, other scripts' digits, values past
// the integer range) is no integer.
bool ParseGridInteger(const QString& AText, int& AValue);

}  // namespace zel
