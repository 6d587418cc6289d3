#pragma once

// The property grid while several exam-tree nodes are selected: the rows
// all selected objects share, with their common value or a blank, the
// checks of typed values and the change applied to every selected object.
// For one selected node the grid belongs to that node's editor page; the
// manager then clears it, remembers and restores the selected row, and owns
// the name and description texts under the grid.

#include "editors/core/PropertyGrid.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zel {

class TEditorPrompter;
class TQuestion;
class TTreeNodeHolder;
class TZELSectionCollection;

enum TProperty {
    pDragTypeSelectAndPlace,
    pCaseSensitive,
    pCaseStudyTitle,
    pChoiceCount,
    pLastLetter,
    pLimitRightChoiceCount,
    pAnswerType,
    pSection,
    pComplexity,
    pTimeLimit,
    pTitle,
    pAllowReorderChoices,
    pIgnoreMultipleSpaces,
    pNumberOfAnswers,
    pTrimUsersResponse,
    pDragTypeCreateATree,
    pAnswerChoicesTitle,
    pTreeStructureTitle,
    pConnectorsTitle,
    pObjectWidth,
    pObjectHeight,
    pOrderIsImportant,
    pOrderedListTitle,
    pReorderOnly,
};
constexpr int kPropertyCount = 24;

// Bit n stands for property n.
class TPropertySet {
public:
    TPropertySet() = default;
    TPropertySet(std::initializer_list<TProperty> AProperties) {
        for (TProperty property : AProperties)
            Include(property);
    }
    static TPropertySet All() {
        TPropertySet set;
        set.FBits = (std::uint32_t(1) << kPropertyCount) - 1;
        return set;
    }
    bool Contains(TProperty AProperty) const { return FBits & (std::uint32_t(1) << AProperty); }
    void Include(TProperty AProperty) { FBits |= std::uint32_t(1) << AProperty; }
    void Exclude(TProperty AProperty) { FBits &= ~(std::uint32_t(1) << AProperty); }
    bool IsEmpty() const { return FBits == 0; }
    std::uint32_t Bits() const { return FBits; }
    TPropertySet operator*(const TPropertySet& AOther) const {
        TPropertySet set;
        set.FBits = FBits & AOther.FBits;
        return set;
    }
    bool operator==(const TPropertySet&) const = default;

private:
    std::uint32_t FBits = 0;
};

// One entry of the property table.
class TObjectProperties {
public:
    TObjectProperties(quint8 AObjectType, TPropertySet AProperties)
        : FObjectType(AObjectType), FProperties(AProperties) {}
    quint8 ObjectType() const { return FObjectType; }
    TPropertySet Properties() const { return FProperties; }

private:
    quint8 FObjectType;
    TPropertySet FProperties;
};

// The setters of the editor page that shows the focused question: a change
// to that question goes through its page so that the page's controls stay
// in step. Each answers false when the page does not handle it (the model
// object is changed directly then).
class TPropertyPageSetters {
public:
    virtual ~TPropertyPageSetters() = default;
    virtual bool SetQuestionType(TQuestion*, quint8) { return false; }
    virtual bool SetChoiceCount(TQuestion*, int) { return false; }
    virtual bool SetRightAnswerCount(TQuestion*, int) { return false; }
    virtual bool SetDragDropType(TQuestion*, int) { return false; }
    virtual bool SetTreeDragDropType(TQuestion*, int) { return false; }
    virtual bool SetSourceTitle(TQuestion*, const QString&) { return false; }
    virtual bool SetTargetTitle(TQuestion*, const QString&) { return false; }
    virtual bool SetConnectorsTitle(TQuestion*, const QString&) { return false; }
    virtual bool SetObjectWidth(TQuestion*, int) { return false; }
    virtual bool SetObjectHeight(TQuestion*, int) { return false; }
    virtual bool SetReorderOnly(TQuestion*, bool) { return false; }
};

// Whether the stored data of AObject decode as a change of AProperty needs
// them to (a change that rewrites them would stop half way on damaged
// bytes). Objects the property does not touch always take it.
bool StoredDataTakesChange(TProperty AProperty, TTreeNodeHolder* AObject);

class TZELPropertyManager {
public:
    TZELPropertyManager(TPropertyGrid& AInspector, TEditorPrompter* APrompter);
    ~TZELPropertyManager();
    TZELPropertyManager(const TZELPropertyManager&) = delete;
    TZELPropertyManager& operator=(const TZELPropertyManager&) = delete;

    TPropertyGrid& PropertyInspector() { return FInspector; }

    // The exam tree's selection, in selection order, and its focused node's
    // object.
    std::function<std::vector<TTreeNodeHolder*>()> SelectedObjects;
    std::function<TTreeNodeHolder*()> FocusedObject;
    // The focused question's page (may be none).
    TPropertyPageSetters* PageSetters = nullptr;
    TZELSectionCollection* SectionCollection = nullptr;
    std::function<void()> OnContentChanged;
    // Status-bar panel 2 after a section change.
    std::function<void(const QString&)> OnStatusSection;
    // The name and description texts under the grid changed.
    std::function<void()> OnLabelsChanged;

    QString PropertyName() const { return FPropertyName; }
    QString PropertyDesc() const { return FPropertyDesc; }
    void SetLabels(const QString& AName, const QString& ADesc);

    bool IsActive() const { return FIsActive; }
    bool IsMultipleSelection() const;
    TPropertySet SharedPropertySet() const { return FSharedPropertySet; }

    // The property table.
    const std::vector<TObjectProperties>& QuestionProperties() const { return FQuestionProperties; }
    const std::vector<TObjectProperties>& QuestionSetProperties() const { return FQuestionSetProperties; }
    // Properties of one object; empty for kinds and type bytes the table lacks.
    TPropertySet PropertiesOf(TTreeNodeHolder* AObject) const;

    void Activate();
    void Deactivate();
    void ClearInspector();
    void SaveSelectedProperty();
    void RestoreSelectProperty();
    void SetInspectorCategoryType(TInspectorCategoryType AValue);

    // The row of a property while shown; nullptr otherwise.
    TPropertyRow* RowOf(TProperty AProperty) const;

private:
    struct TRowState;
    void BuildRows();
    void AddPropertyRow(TProperty AProperty, TPropertyRow* AParent);
    bool Accept(TProperty AProperty, const QString& AText);
    void Apply(TProperty AProperty);
    bool AcceptRange(const QString& AText, int AMin, int AMax, int& AValue);
    bool AcceptCount(TProperty AProperty, int ANewCount);
    // Every selected object can take a change that rewrites its stored
    // data; otherwise the author is told and nothing is written.
    bool SelectionTakesChange(TProperty AProperty);
    void ApplyChoiceCount(int ACount);
    void Applied(TProperty AProperty);
    bool IsFocused(const TTreeNodeHolder* AObject) const;
    // The change made by the shown question's page; false for any other.
    bool ThroughPage(const TTreeNodeHolder* AObject, const std::function<bool()>& ASetter) const;
    template <class T>
    std::vector<T*> SelectedOf() const;

    TPropertyGrid& FInspector;
    TEditorPrompter* FPrompter;
    std::vector<TTreeNodeHolder*> FSelectedObjects;
    TPropertySet FSharedPropertySet;
    std::vector<TObjectProperties> FQuestionProperties;
    std::vector<TObjectProperties> FQuestionSetProperties;
    TPropertyRow* FCategoryItem = nullptr;
    bool FIsActive = false;
    bool FSelectedPropertyExists = false;
    QString FSelectedPropertyDisplayName;
    int FSelectedPropertyVisibleIndex = -1;
    QString FPropertyName;
    QString FPropertyDesc;

    TPropertyRow* FRows[kPropertyCount] = {};
    bool FIsIdentical[kPropertyCount] = {};
    int FIMaxChoiceCount = 0;
    int FIMaxRightAnswerCount = 0;
    // The list entry shown before the last change (list rows that ask first).
    int FPreviousChoice[kPropertyCount] = {};
};

}  // namespace zel
