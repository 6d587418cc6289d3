/*
 * Fills a property grid with the properties all selected designer objects share and carries each
 * accepted edit to every one of them. Activate snapshots the selection and intersects the property
 * sets of the objects' types, then BuildRows adds one row per shared property in kRowOrder, each
 * showing a value only when the objects agree. A row's OnAccept goes to Accept, which checks
 * ranges, test-decodes stored data and asks for confirmation; its OnChanged goes to Apply, which
 * writes the value to each matching object, through the focused editor page when one takes it, and
 * then to Applied. ClearInspector and SetInspectorCategoryType save the selected row so
 * RestoreSelectProperty can pick it again.
 */
#include "editors/core/ZELPropertyManager.h"

#include "editors/core/EditorPrompter.h"
#include "model/BuildListAndReorderKind.h"
#include "model/CreateATreeKind.h"
#include "model/FillInTheBlankKind.h"
#include "model/MultipleChoiceKind.h"
#include "model/SelectAndPlaceKind.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "model/ZELSectionCollection.h"
#include "platform/Texts.h"

#include <algorithm>

namespace zel {

namespace {

// Looks up a localized text by a Latin-1 key.
QString Text(const char* AKey) { return LocalizedText(QString::fromLatin1(AKey)); }

// Which set of entries a list row offers.
enum TListKind { lkNone, lkBool, lkDragType, lkAnswerType, lkSection };

// One row's caption key, editor kind and entry list.
struct TPropertyInfo {
    const char* Key;
    TPropertyRowKind Kind;
    TListKind List;
};

// Indexed by TProperty.
const TPropertyInfo kInfo[kPropertyCount] = {
    {"DRAG_TYPE_PROPERTY", prkList, lkDragType},
    {"CASE_SENSITIVE_PROPERTY", prkList, lkBool},
    {"CASE_STUDY_TITLE_PROPERTY", prkText, lkNone},
    {"CHOICE_COUNT_PROPERTY", prkInteger, lkNone},
    {"LAST_CHOICE_LETTER_PROPERTY", prkChar, lkNone},
    {"CHECKED_SELECTED_COUNT_PROPERTY", prkList, lkBool},
    {"ANSWER_TYPE_PROPERTY", prkList, lkAnswerType},
    {"SECTION_PROPERTY", prkList, lkSection},
    {"COMPLEXITY_PROPERTY", prkInteger, lkNone},
    {"TIME_LIMIT_PROPERTY", prkInteger, lkNone},
    {"TITLE_PROPERTY", prkText, lkNone},
    {"ALLOW_REORDER_CHOICES_PROPERTY", prkList, lkBool},
    {"IGNORE_MULTIPLE_SPACES_PROPERTY", prkList, lkBool},
    {"ANSWER_COUNT_PROPERTY", prkInteger, lkNone},
    {"TRIM_USER_RESPONSE_PROPERTY", prkList, lkBool},
    {"DRAG_TYPE_PROPERTY", prkList, lkDragType},
    {"ANSWER_CHOICES_TITLE_PROPERTY", prkText, lkNone},
    {"TREE_STRUCTURE_TITLE_PROPERTY", prkText, lkNone},
    {"CONNECTORS_TITLE_PROPERTY", prkText, lkNone},
    {"WIDTH_PROPERTY_PROPERTY", prkInteger, lkNone},
    {"HEIGHT_PROPERTY_PROPERTY", prkInteger, lkNone},
    {"ORDER_IS_IMPORTANT_PROPERTY", prkList, lkBool},
    {"ORDERED_LIST_TITLE_PROPERTY", prkText, lkNone},
    {"REORDER_ONLY_PROPERTY", prkList, lkBool},
};

// The order the rows are shown in.
const TProperty kRowOrder[kPropertyCount] = {
    pComplexity,          pSection,           pTitle,           pTimeLimit,           pAllowReorderChoices,
    pAnswerType,          pLimitRightChoiceCount, pChoiceCount, pLastLetter,          pCaseStudyTitle,
    pDragTypeSelectAndPlace, pCaseSensitive,  pIgnoreMultipleSpaces, pNumberOfAnswers, pTrimUsersResponse,
    pDragTypeCreateATree, pAnswerChoicesTitle, pTreeStructureTitle, pConnectorsTitle, pObjectWidth,
    pObjectHeight,        pOrderIsImportant,  pOrderedListTitle, pReorderOnly,
};

// Each cast gives null when the object is not of that type, and the callers then skip it.
auto* AsMC(TTreeNodeHolder* A) { return dynamic_cast<TMultipleChoiceQuestion*>(A); }
auto* AsFB(TTreeNodeHolder* A) { return dynamic_cast<TFillInTheBlankQuestion*>(A); }
auto* AsImage(TTreeNodeHolder* A) { return dynamic_cast<TImageQuestion*>(A); }
auto* AsTree(TTreeNodeHolder* A) { return dynamic_cast<TTreeQuestion*>(A); }
auto* AsDC(TTreeNodeHolder* A) { return dynamic_cast<TDropAndConnectQuestion*>(A); }
auto* AsSet(TTreeNodeHolder* A) { return dynamic_cast<TZELQuestionSet*>(A); }
auto* AsTestlet(TTreeNodeHolder* A) { return dynamic_cast<TZELTestlet*>(A); }
auto* AsQuestion(TTreeNodeHolder* A) { return dynamic_cast<TQuestion*>(A); }

QString Num(int AValue) { return QString::number(AValue); }

// The value of a property of an object: list rows as their entry number,
// other rows as their text. Empty for an object the property does not fit.
QString ValueOf(TProperty AProperty, TTreeNodeHolder* AObject, const TZELSectionCollection* ASections) {
    // List values are entry numbers, so 0 and 1 match the false/true and single/multiple entries;
    // a section is its index + 1, with 0 for none, matching the section list where entry 0 stands
    // for no section.
    switch (AProperty) {
    case pComplexity:
        if (auto* q = AsQuestion(AObject))
            return Num(q->ComplexityLevel);
        break;
    case pSection:
        if (auto* q = AsQuestion(AObject)) {
            if (q->SectionID() == NoSectionID || !ASections)
                return Num(0);
            return Num(ASections->GetSectionIndex(q->SectionID()) + 1);
        }
        break;
    case pTitle:
        if (auto* t = AsTestlet(AObject))
            return t->Title;
        break;
    case pTimeLimit:
        if (auto* s = AsSet(AObject))
            return Num(s->TimeLimit);
        break;
    case pAllowReorderChoices:
        if (auto* q = AsMC(AObject))
            return Num(q->AllowReorderChoice ? 1 : 0);
        break;
    case pAnswerType:
        if (auto* q = AsMC(AObject))
            return Num(q->QuestionKindType() == qtMultipleChoice ? 1 : 0);
        break;
    case pLimitRightChoiceCount:
        if (auto* q = AsMC(AObject))
            return Num(q->LimitRightChoiceCount ? 1 : 0);
        break;
    case pChoiceCount:
        if (auto* q = AsMC(AObject))
            return Num(q->ChoiceCount);
        break;
    case pLastLetter:
        // ChoiceCount + 64 is the letter: 1 gives 'A', 3 gives 'C'.
        if (auto* q = AsMC(AObject))
            return QString(QChar(q->ChoiceCount + 64));
        break;
    case pCaseStudyTitle:
        if (auto* q = AsMC(AObject))
            return q->CaseStudyTitle;
        break;
    case pDragTypeSelectAndPlace:
        if (auto* q = AsImage(AObject))
            return Num(q->DragDropType());
        break;
    case pCaseSensitive:
        if (auto* q = AsFB(AObject))
            return Num(q->CaseSensitive ? 1 : 0);
        break;
    case pIgnoreMultipleSpaces:
        if (auto* q = AsFB(AObject))
            return Num(q->IgnoreMultipleSpaces ? 1 : 0);
        break;
    case pNumberOfAnswers:
        if (auto* q = AsFB(AObject))
            return Num(q->CorrectAnswerCount);
        break;
    case pTrimUsersResponse:
        if (auto* q = AsFB(AObject))
            return Num(q->TrimUserResponse ? 1 : 0);
        break;
    case pDragTypeCreateATree:
        if (auto* q = AsTree(AObject))
            return Num(q->DragDropType());
        break;
    case pAnswerChoicesTitle:
        if (auto* q = AsTree(AObject))
            return q->SourceTitle;
        break;
    case pTreeStructureTitle:
    // Both titles live in TargetTitle, so a tree and a list edit the same field.
    case pOrderedListTitle:
        if (auto* q = AsTree(AObject))
            return q->TargetTitle;
        break;
    case pConnectorsTitle:
        if (auto* q = AsDC(AObject))
            return q->ConnectorWindowCaption;
        break;
    case pObjectWidth:
        if (auto* q = AsDC(AObject))
            return Num(q->BoxWidth);
        break;
    case pObjectHeight:
        if (auto* q = AsDC(AObject))
            return Num(q->BoxHeight);
        break;
    case pOrderIsImportant:
        if (auto* q = AsTree(AObject))
            return Num(q->OrderIsImportant ? 1 : 0);
        break;
    case pReorderOnly:
        if (auto* q = AsTree(AObject))
            return Num(q->ReorderOnly() ? 1 : 0);
        break;
    }
    return {};
}

}  // namespace

bool StoredDataTakesChange(TProperty AProperty, TTreeNodeHolder* AObject) {
    // Test-decodes the stored data a change of this property would rework and gives false when
    // decoding throws; the decoded results are dropped. Other properties and objects of another
    // type give true, and empty fill-in or select-and-place data are not decoded.
    try {
        switch (AProperty) {
        case pChoiceCount:
        case pLastLetter:
            if (auto* q = AsMC(AObject))
                TMultipleChoiceData::Decode(*q);
            break;
        case pNumberOfAnswers:
            if (auto* q = AsFB(AObject); q && q->CorrectAnswerData().Size() > 0)
                TFillInTheBlankCorrectAnswer::Decode(*q);
            break;
        case pDragTypeSelectAndPlace:
            if (auto* q = AsImage(AObject);
                q && q->QuestionKindType() == qtSelectAndPlace && q->QuestionData().Size() > 0)
                TSelectAndPlaceData::Decode(q->QuestionData().Bytes());
            break;
        case pDragTypeCreateATree:
            if (auto* q = AsTree(AObject); q && q->QuestionKindType() == qtCreateATree)
                TCreateATreeData::Of(*q);
            break;
        case pReorderOnly:
            if (auto* q = AsTree(AObject); q && q->QuestionKindType() == qtBuildListAndReorder)
                TBuildListData::Of(*q);
            break;
        default:
            break;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

TZELPropertyManager::TZELPropertyManager(TPropertyGrid& AInspector, TEditorPrompter* APrompter)
    : FInspector(AInspector), FPrompter(APrompter) {
    // Multiple choice differs from single choice only by the right-choice-count limit.
    const TPropertySet mc = {pChoiceCount, pLastLetter, pAnswerType, pSection, pComplexity, pAllowReorderChoices};
    TPropertySet mcMulti = mc;
    mcMulti.Include(pLimitRightChoiceCount);
    FQuestionProperties = {
        {qtSingleChoice, mc},
        {qtMultipleChoice, mcMulti},
        {qtSelectAndPlace, {pDragTypeSelectAndPlace, pSection, pComplexity}},
        {qtPointAndShoot, {pSection, pComplexity}},
        {qtCreateATree, {pSection, pComplexity, pDragTypeCreateATree, pAnswerChoicesTitle, pTreeStructureTitle}},
        {qtBuildListAndReorder,
         {pSection, pComplexity, pAnswerChoicesTitle, pOrderIsImportant, pOrderedListTitle, pReorderOnly}},
        {qtDropAndConnect, {pSection, pComplexity, pConnectorsTitle, pObjectWidth, pObjectHeight}},
        {qtFillInTheBlank,
         {pCaseSensitive, pSection, pComplexity, pIgnoreMultipleSpaces, pNumberOfAnswers, pTrimUsersResponse}},
        {qtHotArea, {pSection, pComplexity}},
    };
    // Sets and testlets share the time limit; only a testlet has a title.
    FQuestionSetProperties = {
        {qstQuestionSet, {pTimeLimit}},
        {qstTestlet, {pTimeLimit, pTitle}},
    };
}

TZELPropertyManager::~TZELPropertyManager() = default;

void TZELPropertyManager::SetLabels(const QString& AName, const QString& ADesc) {
    FPropertyName = AName;
    FPropertyDesc = ADesc;
    // Listeners hear of every label change, the clearing in ClearInspector included.
    if (OnLabelsChanged)
        OnLabelsChanged();
}

bool TZELPropertyManager::IsMultipleSelection() const {
    // True whenever the selection callback exists and returns at least one object.
    return SelectedObjects && !SelectedObjects().empty();
}

TPropertySet TZELPropertyManager::PropertiesOf(TTreeNodeHolder* AObject) const {
    const std::vector<TObjectProperties>* table = nullptr;
    quint8 type = 0;
    // A set is tested before a question; the table is searched by the object's type byte, and an
    // unlisted type or object gives the empty set.
    if (auto* set = AsSet(AObject)) {
        table = &FQuestionSetProperties;
        type = set->ObjectTypeByte();
    } else if (auto* question = AsQuestion(AObject)) {
        table = &FQuestionProperties;
        type = question->ObjectTypeByte();
    }
    if (table)
        for (const TObjectProperties& entry : *table)
            if (entry.ObjectType() == type)
                return entry.Properties();
    return {};
}

bool TZELPropertyManager::IsFocused(const TTreeNodeHolder* AObject) const {
    // False without page setters or a focus callback, so Apply then changes objects directly.
    return PageSetters && FocusedObject && FocusedObject() == AObject;
}

// The page may hold a value its question gets only when the page saves, so
// the shown question is never skipped for what the question object holds:
// its page decides.
bool TZELPropertyManager::ThroughPage(const TTreeNodeHolder* AObject, const std::function<bool()>& ASetter) const {
    // A false from the setter, or no focus, lets the caller change the object itself.
    return IsFocused(AObject) && ASetter();
}

template <class T>
std::vector<T*> TZELPropertyManager::SelectedOf() const {
    // Works on the snapshot taken in Activate, not on the live selection.
    std::vector<T*> result;
    for (TTreeNodeHolder* object : FSelectedObjects)
        if (auto* typed = dynamic_cast<T*>(object))
            result.push_back(typed);
    return result;
}

TPropertyRow* TZELPropertyManager::RowOf(TProperty AProperty) const { return FRows[AProperty]; }

void TZELPropertyManager::Activate() {
    FSelectedObjects = SelectedObjects ? SelectedObjects() : std::vector<TTreeNodeHolder*>{};
    // In multiple selection the labels stay empty and a change of order does
    // not rebuild the rows.
    FInspector.OnCategoryTypeChanged = [] {};
    FInspector.OnItemSelected = [] {};
    // Starts from every property and intersects per object; the case study title comes back only
    // when every selected object is a multiple-choice question with a case study, and an empty
    // selection never gets it.
    TPropertySet shared = TPropertySet::All();
    shared.Exclude(pCaseStudyTitle);
    bool allCaseStudies = !FSelectedObjects.empty();
    for (TTreeNodeHolder* object : FSelectedObjects) {
        shared = shared * PropertiesOf(object);
        auto* mc = AsMC(object);
        if (!mc || !mc->HasCaseStudy)
            allCaseStudies = false;
    }
    if (allCaseStudies)
        shared.Include(pCaseStudyTitle);
    FSharedPropertySet = shared;
    // No rows are built when the objects have nothing in common.
    if (!shared.IsEmpty())
        BuildRows();
    // Runs even without new rows; it leaves alone a selection the grid already holds.
    RestoreSelectProperty();
    FIsActive = true;
}

void TZELPropertyManager::Deactivate() {
    if (!FIsActive)
        return;
    // Only the snapshot and the shared set go here; the rows stay until ClearInspector.
    FSelectedObjects.clear();
    FSharedPropertySet = {};
    FIsActive = false;
}

void TZELPropertyManager::ClearInspector() {
    // Saved before the rows go, so the next RestoreSelectProperty can find the same property.
    SaveSelectedProperty();
    SetLabels({}, {});
    FInspector.OnCategoryTypeChanged = nullptr;
    FInspector.OnItemSelected = nullptr;
    // Null rows make Apply and Applied ignore a late change from a row of the old grid.
    std::fill(std::begin(FRows), std::end(FRows), nullptr);
    FCategoryItem = nullptr;
    if (FInspector.HasRows())
        FInspector.Clear();
}

void TZELPropertyManager::SaveSelectedProperty() {
    if (!FInspector.HasRows())
        return;
    if (TPropertyRow* row = FInspector.Selected()) {
        FSelectedPropertyExists = true;
        // Both the name and the visible place are kept: the name finds the same property, the
        // place a neighbour when it is absent.
        FSelectedPropertyVisibleIndex = FInspector.SelectedIndex();
        FSelectedPropertyDisplayName = row->DisplayName;
    } else {
        FSelectedPropertyExists = false;
        FSelectedPropertyVisibleIndex = -1;
        FSelectedPropertyDisplayName.clear();
    }
}

void TZELPropertyManager::RestoreSelectProperty() {
    if (FInspector.Selected())
        return;
    const std::vector<TPropertyRow*> rows = FInspector.VisibleRows();
    if (FSelectedPropertyExists) {
        // Every row with the saved name is selected in turn, so the last such row wins.
        for (TPropertyRow* row : rows)
            if (row->DisplayName == FSelectedPropertyDisplayName)
                FInspector.Select(row);
        if (!FInspector.Selected() && !rows.empty()) {
            // A saved place past the end picks the last row; a negative one selects nothing.
            if (FSelectedPropertyVisibleIndex >= static_cast<int>(rows.size()))
                FInspector.Select(rows.back());
            else if (FSelectedPropertyVisibleIndex >= 0)
                FInspector.Select(rows.at(FSelectedPropertyVisibleIndex));
        }
        return;
    }
    if (!FInspector.HasRows())
        return;
    // With nothing saved, category mode skips category rows and takes the first property row; the
    // other mode takes the first visible row.
    if (FInspector.CategoryType() == iktCategory) {
        for (TPropertyRow* row : rows)
            if (!row->IsCategory()) {
                FInspector.Select(row);
                return;
            }
    } else if (!rows.empty()) {
        FInspector.Select(rows.front());
    }
}

void TZELPropertyManager::SetInspectorCategoryType(TInspectorCategoryType AValue) {
    // Saved before the switch so RestoreSelectProperty can pick the same property afterwards.
    SaveSelectedProperty();
    FInspector.SetCategoryType(AValue);
}

void TZELPropertyManager::BuildRows() {
    FInspector.BeginUpdate();
    TPropertyRow* parent = &FInspector.Root();
    // Alphabetic mode sorts rows directly under the root; category mode puts them all in one
    // sorted category.
    if (FInspector.CategoryType() == iktAlpha) {
        FInspector.Root().SortByName = true;
    } else {
        FInspector.Root().SortByName = false;
        FCategoryItem = FInspector.AddCategory(nullptr, Text("PROPERTY_MANAGER_CATEGORY"));
        FCategoryItem->SortByName = true;
        parent = FCategoryItem;
    }
    // The largest choice and answer counts in the selection; AcceptCount compares a new count with
    // them to decide whether to ask.
    FIMaxChoiceCount = 0;
    FIMaxRightAnswerCount = 0;
    for (TTreeNodeHolder* object : FSelectedObjects) {
        if (auto* mc = AsMC(object))
            FIMaxChoiceCount = std::max(FIMaxChoiceCount, mc->ChoiceCount);
        if (auto* fb = AsFB(object))
            FIMaxRightAnswerCount = std::max(FIMaxRightAnswerCount, fb->CorrectAnswerCount);
    }
    for (TProperty property : kRowOrder)
        if (FSharedPropertySet.Contains(property))
            AddPropertyRow(property, parent);
    FInspector.EndUpdate();
}

void TZELPropertyManager::AddPropertyRow(TProperty AProperty, TPropertyRow* AParent) {
    const TPropertyInfo& info = kInfo[AProperty];
    // A row shows a value only when every object gives the same text; a list row then selects that
    // entry number, otherwise -1 selects none, and a text row stays blank.
    const QString first = FSelectedObjects.empty() ? QString() : ValueOf(AProperty, FSelectedObjects.front(), SectionCollection);
    bool identical = true;
    for (TTreeNodeHolder* object : FSelectedObjects)
        if (ValueOf(AProperty, object, SectionCollection) != first)
            identical = false;
    FIsIdentical[AProperty] = identical;

    TPropertyRow* row = nullptr;
    if (info.Kind == prkList) {
        QStringList choices;
        switch (info.List) {
        case lkBool:
            choices = {Text("FALSE_CAPTION"), Text("TRUE_CAPTION")};
            break;
        case lkDragType:
            choices = {Text("SINGLE_INSTANCE"), Text("MULTIPLE_INSTANCE")};
            break;
        case lkAnswerType:
            choices = {Text("SINGLE_SELECT"), Text("MULTIPLE_SELECT")};
            break;
        case lkSection:
            // Without a section collection the list offers only the null-section entry.
            if (SectionCollection)
                SectionCollection->FillSectionList(choices);
            else
                choices = {Text("NULL_SECTION_NAME")};
            break;
        case lkNone:
            break;
        }
        row = FInspector.AddListRow(AParent, Text(info.Key), choices, identical ? first.toInt() : -1);
        // The entry shown now, kept per property.
        FPreviousChoice[AProperty] = row->ChoiceIndex;
    } else {
        row = FInspector.AddRow(AParent, info.Kind, Text(info.Key), identical ? first : QString());
        row->Blank = !identical;
    }
    row->Tag = AProperty;
    // The callbacks capture this manager and the property, so the grid calls back here to check
    // and apply the edit.
    row->OnAccept = [this, AProperty](const QString& AText) { return Accept(AProperty, AText); };
    row->OnChanged = [this, AProperty] { Apply(AProperty); };
    FRows[AProperty] = row;
}

bool TZELPropertyManager::AcceptRange(const QString& AText, int AMin, int AMax, int& AValue) {
    // Not a number or out of range gives false, with the range warning only when a prompter
    // exists.
    if (ParseGridInteger(AText, AValue) && AValue >= AMin && AValue <= AMax)
        return true;
    if (FPrompter)
        FPrompter->ShowWarning(IntegerPropertyWarning(AMin, AMax));
    return false;
}

// A count below the largest of the selection drops choices or answers: the
// author confirms first.
bool TZELPropertyManager::AcceptCount(TProperty AProperty, int ANewCount) {
    const bool answers = AProperty == pNumberOfAnswers;
    int& largest = answers ? FIMaxRightAnswerCount : FIMaxChoiceCount;
    // With a largest count of 5, a new count of 3 asks first; once accepted, largest becomes 3, so
    // a later change to 3 or more asks nothing. Without a prompter a lowering is refused.
    if (ANewCount < largest) {
        const QString prompt = answers ? Text("REMOVE_ANSWER_DURING_PROPERTY_MULTI_EDIT")
                                       : Text("REMOVE_CHOICE_DURING_PROPERTY_MULTI_EDIT");
        if (!FPrompter || !FPrompter->AskYesNo(prompt))
            return false;
    }
    largest = ANewCount;
    return true;
}

bool TZELPropertyManager::SelectionTakesChange(TProperty AProperty) {
    // Stops at the first object whose data cannot be decoded, with one warning.
    for (TTreeNodeHolder* object : FSelectedObjects)
        if (!StoredDataTakesChange(AProperty, object)) {
            if (FPrompter)
                FPrompter->ShowWarning(Text("INVALID_FILE_FORMAT"));
            return false;
        }
    return true;
}

bool TZELPropertyManager::Accept(TProperty AProperty, const QString& AText) {
    int value = 0;
    // Complexity takes 1 to 10, the time limit 1 to 180, box sizes 20 to 200. For counts the range
    // comes first, then the data test, then the confirmation, so the author is never asked about a
    // change that cannot be made.
    switch (AProperty) {
    case pComplexity:
        return AcceptRange(AText, 1, 10, value);
    case pTimeLimit:
        return AcceptRange(AText, 1, 180, value);
    case pObjectWidth:
    case pObjectHeight:
        return AcceptRange(AText, 20, 200, value);
    case pChoiceCount:
        return AcceptRange(AText, 1, 26, value) && SelectionTakesChange(AProperty) &&
               AcceptCount(pChoiceCount, value);
    case pNumberOfAnswers:
        return AcceptRange(AText, 1, 10, value) && SelectionTakesChange(AProperty) &&
               AcceptCount(pNumberOfAnswers, value);
    case pLastLetter: {
        const QString letter = AText.trimmed().toUpper();
        // An invalid letter is refused without a warning; 'D' is 68 - 64 = 4 and is checked as a
        // choice count.
        if (letter.size() != 1 || letter.at(0) < QLatin1Char('A') || letter.at(0) > QLatin1Char('Z'))
            return false;
        return SelectionTakesChange(AProperty) && AcceptCount(pChoiceCount, letter.at(0).unicode() - 64);
    }
    case pDragTypeSelectAndPlace:
    case pDragTypeCreateATree:
        // These changes reset the correct answer, so they need a prompter and a Yes; without a
        // prompter they are refused.
        return SelectionTakesChange(AProperty) && FPrompter && FPrompter->AskYesNo(Text("DRAG_TYPE_RESET_ANSWER"));
    case pReorderOnly:
        return SelectionTakesChange(AProperty) && FPrompter && FPrompter->AskYesNo(Text("REORDER_ONLY_RESET_ANSWER"));
    default:
        return true;
    }
}

void TZELPropertyManager::Applied(TProperty AProperty) {
    // The value now holds for every selected object, so the row loses its blank state and its
    // entry becomes the remembered one.
    FIsIdentical[AProperty] = true;
    if (FRows[AProperty]) {
        FRows[AProperty]->Blank = false;
        if (FRows[AProperty]->Kind == prkList)
            FPreviousChoice[AProperty] = FRows[AProperty]->ChoiceIndex;
    }
    if (OnContentChanged)
        OnContentChanged();
}

void TZELPropertyManager::ApplyChoiceCount(int ACount) {
    for (auto* q : SelectedOf<TMultipleChoiceQuestion>())
        if (!ThroughPage(q, [&] { return PageSetters->SetChoiceCount(q, ACount); }) && q->ChoiceCount != ACount)
            q->ChangeChoiceCount(ACount);
    const QString letter(QChar(ACount + 64));
    // Both rows show the new count, since either can set it: 4 shows 4 and 'D'.
    if (FRows[pLastLetter])
        FRows[pLastLetter]->SetValue(letter);
    if (FRows[pChoiceCount])
        FRows[pChoiceCount]->SetValue(Num(ACount));
    FIsIdentical[pChoiceCount] = FIsIdentical[pLastLetter] = true;
}

void TZELPropertyManager::Apply(TProperty AProperty) {
    TPropertyRow* row = FRows[AProperty];
    if (!row)
        return;
    // The value comes from the row; value stays 0 when the text is not a number, and list rows use
    // the entry index instead.
    const QString text = row->Value;
    const int choice = row->ChoiceIndex;
    int value = 0;
    ParseGridInteger(text, value);
    switch (AProperty) {
    case pComplexity:
        for (auto* q : SelectedOf<TQuestion>())
            if (q->ComplexityLevel != value)
                q->ComplexityLevel = value;
        break;
    case pSection: {
        int id = NoSectionID;
        // Entry 0 is no section; entry n is the section at index n - 1, and a missing section also
        // means none.
        if (choice > 0 && SectionCollection)
            if (TZELSection* section = SectionCollection->GetSection(choice - 1))
                id = section->SectionID;
        for (auto* q : SelectedOf<TQuestion>())
            if (q->SectionID() != id)
                q->SetSectionID(id);
        // OnStatusSection receives the row's text.
        if (OnStatusSection)
            OnStatusSection(text);
        break;
    }
    case pTitle:
        for (auto* t : SelectedOf<TZELTestlet>())
            if (t->Title != text)
                t->Title = text;
        break;
    case pTimeLimit:
        for (auto* s : SelectedOf<TZELQuestionSet>())
            if (s->TimeLimit != value)
                s->TimeLimit = value;
        break;
    case pAllowReorderChoices:
        // For list rows, entry 1 means true.
        for (auto* q : SelectedOf<TMultipleChoiceQuestion>())
            q->AllowReorderChoice = choice == 1;
        break;
    case pAnswerType: {
        // Entry 1 is multiple select.
        const quint8 type = choice == 1 ? qtMultipleChoice : qtSingleChoice;
        for (auto* q : SelectedOf<TMultipleChoiceQuestion>())
            if (!ThroughPage(q, [&] { return PageSetters->SetQuestionType(q, type); }) &&
                q->QuestionKindType() != type)
                q->ChangeQuestionType(type);
        break;
    }
    case pLimitRightChoiceCount:
        for (auto* q : SelectedOf<TMultipleChoiceQuestion>())
            q->LimitRightChoiceCount = choice == 1;
        break;
    case pChoiceCount:
        ApplyChoiceCount(value);
        break;
    case pLastLetter:
        // Relies on Accept having checked that the text is one letter A to Z; the letter minus 64
        // is the count.
        ApplyChoiceCount(text.trimmed().toUpper().at(0).unicode() - 64);
        break;
    case pCaseStudyTitle:
        for (auto* q : SelectedOf<TMultipleChoiceQuestion>())
            if (q->CaseStudyTitle != text)
                q->CaseStudyTitle = text;
        break;
    case pDragTypeSelectAndPlace:
        for (auto* q : SelectedOf<TImageQuestion>())
            if (!ThroughPage(q, [&] { return PageSetters->SetDragDropType(q, choice); }) &&
                q->DragDropType() != choice)
                q->SetDragDropType(static_cast<TDragDropType>(choice));
        break;
    case pCaseSensitive:
        for (auto* q : SelectedOf<TFillInTheBlankQuestion>())
            q->CaseSensitive = choice == 1;
        break;
    case pIgnoreMultipleSpaces:
        for (auto* q : SelectedOf<TFillInTheBlankQuestion>())
            q->IgnoreMultipleSpaces = choice == 1;
        break;
    case pTrimUsersResponse:
        for (auto* q : SelectedOf<TFillInTheBlankQuestion>())
            q->TrimUserResponse = choice == 1;
        break;
    case pNumberOfAnswers:
        for (auto* q : SelectedOf<TFillInTheBlankQuestion>())
            if (!ThroughPage(q, [&] { return PageSetters->SetRightAnswerCount(q, value); }) &&
                q->CorrectAnswerCount != value)
                q->SetRightAnswerCount(value);
        break;
    case pDragTypeCreateATree:
        for (auto* q : SelectedOf<TTreeQuestion>())
            if (!ThroughPage(q, [&] { return PageSetters->SetTreeDragDropType(q, choice); }) &&
                q->DragDropType() != choice)
                q->SetDragDropType(static_cast<TDragDropType>(choice));
        break;
    case pAnswerChoicesTitle:
        for (auto* q : SelectedOf<TTreeQuestion>())
            if (!ThroughPage(q, [&] { return PageSetters->SetSourceTitle(q, text); }) && q->SourceTitle != text)
                q->SourceTitle = text;
        break;
    case pTreeStructureTitle:
    case pOrderedListTitle:
        for (auto* q : SelectedOf<TTreeQuestion>())
            if (!ThroughPage(q, [&] { return PageSetters->SetTargetTitle(q, text); }) && q->TargetTitle != text)
                q->TargetTitle = text;
        break;
    case pConnectorsTitle:
        for (auto* q : SelectedOf<TDropAndConnectQuestion>())
            if (!ThroughPage(q, [&] { return PageSetters->SetConnectorsTitle(q, text); }) &&
                q->ConnectorWindowCaption != text)
                q->ConnectorWindowCaption = text;
        break;
    case pObjectWidth:
        for (auto* q : SelectedOf<TDropAndConnectQuestion>())
            if (!ThroughPage(q, [&] { return PageSetters->SetObjectWidth(q, value); }) && q->BoxWidth != value)
                q->BoxWidth = value;
        break;
    case pObjectHeight:
        for (auto* q : SelectedOf<TDropAndConnectQuestion>())
            if (!ThroughPage(q, [&] { return PageSetters->SetObjectHeight(q, value); }) && q->BoxHeight != value)
                q->BoxHeight = value;
        break;
    case pOrderIsImportant:
        for (auto* q : SelectedOf<TTreeQuestion>())
            q->OrderIsImportant = choice == 1;
        break;
    case pReorderOnly:
        for (auto* q : SelectedOf<TTreeQuestion>())
            if (!ThroughPage(q, [&] { return PageSetters->SetReorderOnly(q, choice == 1); }) &&
                q->ReorderOnly() != (choice == 1))
                q->SetReorderOnly(choice == 1);
        break;
    }
    // Runs for every property once all objects are updated.
    Applied(AProperty);
}

}  // namespace zel
