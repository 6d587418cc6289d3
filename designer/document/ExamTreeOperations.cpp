/*
 * Carries out the edits the designer makes on the exam tree of one TExamFile: moving rows up,
 * down, beside a target or under a new parent, drag and drop, deleting, clipboard copy and paste,
 * select-all, and changing a question's type with one step of undo and redo. Tree changes are
 * grouped in a TTreeUpdate. Moves and multiple deletes set the file's ProcessMoving flag through a
 * TFlagScope. Each edit that changes the tree calls the file's OnFileChangedProc and then, where
 * set, the OnRefreshFocused or OnSelectNodes callback. The undo state is one node plus the
 * questions swapped in and out of it.
 */
#include "designer/document/ExamTreeOperations.h"

#include "designer/document/ZELExamFile.h"
#include "model/ZELClipboard.h"
#include "model/ZELExam.h"
#include "model/ZELExamCollection.h"
#include "model/ZELQuestion.h"
#include "model/ZELQuestionContainer.h"
#include "platform/Streams.h"
#include "platform/Texts.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

namespace zel {

namespace {

// Keeps a flag set for a scope, also when it ends by an exception.
class TFlagScope {
public:
    // The old value is restored rather than cleared, so scopes can nest: when an inner scope ends,
    // the outer scope's true stays in place.
    explicit TFlagScope(bool& AFlag) : FFlag(AFlag), FOld(AFlag) { FFlag = true; }
    ~TFlagScope() { FFlag = FOld; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

class TTreeUpdate {
public:
    // BeginUpdate and EndUpdate stay paired even when the code between them throws.
    explicit TTreeUpdate(TNodeTree& ATree) : FTree(ATree) { FTree.BeginUpdate(); }
    ~TTreeUpdate() { FTree.EndUpdate(); }
    TTreeUpdate(const TTreeUpdate&) = delete;
    TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
    TNodeTree& FTree;
};

// Each test is a dynamic_cast, so a null pointer gives false.
bool IsQuestion(const TTreeNodeHolder* A) { return dynamic_cast<const TQuestion*>(A); }
bool IsExam(const TTreeNodeHolder* A) { return dynamic_cast<const TZELExam*>(A); }
bool IsSet(const TTreeNodeHolder* A) { return dynamic_cast<const TZELQuestionSet*>(A); }
bool IsCollection(const TTreeNodeHolder* A) { return dynamic_cast<const TZELExamCollection*>(A); }

struct TTagInfo {
    quint8 Type;
    bool CaseStudy;
};
// Indexed by a tag. Each entry holds a question type byte and whether the question has a case
// study; the entries are read through QuestionTypeOfTag and CaseStudyOfTag.
constexpr TTagInfo kTags[] = {{0, false}, {1, false}, {0, true}, {1, true}, {8, false}, {2, false},
                              {3, false}, {9, false}, {4, false}, {5, false}, {7, false}};

}  // namespace

// Holds the file by reference, so the file must outlive this object.
TExamTreeOperations::TExamTreeOperations(TExamFile& AFile) : FFile(AFile) {}

TExamTreeOperations::~TExamTreeOperations() = default;

std::vector<TTreeNode*> TExamTreeOperations::SortedSelection() const { return FFile.ExamTree().SelectedNodes(); }

// A null parent (the top level) does nothing. Captions are rebuilt from each child's holder after
// children change places.
void TExamTreeOperations::Renumber(TTreeNode* AParent) {
    if (!AParent)
        return;
    for (int i = 0; i < AParent->ChildCount(); ++i)
        if (TTreeNodeHolder* holder = HolderOfNode(AParent->Child(i)))
            holder->UpdateNodeText();
}

// ---- moves ----

void TExamTreeOperations::MoveNodes(const std::vector<TTreeNode*>& ANodes, int ADirection) {
    // Each node steps past its neighbour in turn, as one step at a time
    // would have it, played on a copy of each parent's rows; the tree then
    // takes each parent's new order at once. A node that changed places has
    // its caption rewritten, and so has the neighbour it passed.
    TNodeTree& tree = FFile.ExamTree();
    // A working copy of one parent's children. Changed spares unchanged parents a reorder.
    struct TRows {
        std::vector<TTreeNode*> Order;
        bool Changed = false;
    };
    // Keyed by parent, with nullptr for top-level rows. parents keeps first-seen order, place
    // tracks each row's index in its copy, and touched lists the moved rows once each.
    std::unordered_map<TTreeNode*, TRows> rowsOf;
    std::vector<TTreeNode*> parents;
    std::unordered_map<TTreeNode*, int> place;
    std::vector<TTreeNode*> touched;
    std::unordered_set<TTreeNode*> touchedSet;
    auto touch = [&](TTreeNode* ANode) {
        if (touchedSet.insert(ANode).second)
            touched.push_back(ANode);
    };
    // A detached or null node is skipped, and so is a step past either end. For rows A,B,C with B
    // and C moving up: B swaps with A to give B,A,C; then C at 2 swaps with A to give B,C,A.
    auto step = [&](TTreeNode* ANode, int AStep) {
        if (!ANode || !ANode->IsAttached())
            return;
        TTreeNode* parent = ANode->Parent();
        auto [it, added] = rowsOf.try_emplace(parent);
        TRows& rows = it->second;
        if (added) {
            parents.push_back(parent);
            const int count = parent ? parent->ChildCount() : tree.TopCount();
            rows.Order.reserve(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                TTreeNode* child = parent ? parent->Child(i) : tree.Top(i);
                rows.Order.push_back(child);
                place[child] = i;
            }
        }
        const int from = place[ANode];
        const int to = from + AStep;
        if (to < 0 || to >= static_cast<int>(rows.Order.size()))
            return;
        TTreeNode* other = rows.Order[static_cast<size_t>(to)];
        std::swap(rows.Order[static_cast<size_t>(from)], rows.Order[static_cast<size_t>(to)]);
        place[ANode] = to;
        place[other] = from;
        rows.Changed = true;
        touch(ANode);
        touch(other);
    };
    {
        TTreeUpdate update(tree);
        // Direction 1 steps up, and any other value steps down. Walking the nodes in reverse when
        // stepping down lets the lower node move first and make room for the one above.
        if (ADirection == 1) {
            for (TTreeNode* node : ANodes)
                step(node, -1);
        } else {
            for (auto it = ANodes.rbegin(); it != ANodes.rend(); ++it)
                step(*it, 1);
        }
        // Each changed parent takes its final order in one call, inside the update.
        for (TTreeNode* parent : parents)
            if (rowsOf[parent].Changed)
                tree.ReorderChildren(parent, rowsOf[parent].Order);
        for (TTreeNode* node : touched)
            if (TTreeNodeHolder* holder = HolderOfNode(node))
                holder->UpdateNodeText();
    }
    // Signalled after the update scope has closed.
    FFile.OnFileChangedProc();
}

void TExamTreeOperations::MoveSelection(int ADirection) {
    {
        // The flag is back to its old value before the window refreshes.
        TFlagScope moving(FFile.ProcessMoving);
        MoveNodes(SortedSelection(), ADirection);
    }
    if (OnRefreshFocused)
        OnRefreshFocused();
}

bool TExamTreeOperations::MoveNodesToNewParent(const std::vector<TTreeNode*>& ANodes, TTreeNode* ANewParent,
                                               TAttachMode AMode) {
    // Returns false for an empty list, a null parent, or nodes already under it. Only the first
    // node's parent is checked.
    if (ANodes.empty() || !ANewParent || ANodes.front()->Parent() == ANewParent)
        return false;
    TNodeTree& tree = FFile.ExamTree();
    TTreeNode* oldParent = ANodes.front()->Parent();
    {
        TTreeUpdate update(tree);
        // Appended as runs of neighbours, each in one change.
        if (AMode != TAttachMode::amAddChildLast || !tree.MoveNodes(ANodes, ANewParent, -1)) {
            for (TTreeNode* node : ANodes) {
                if (AMode == TAttachMode::amAddChildLast)
                    tree.MoveTo(node, ANewParent, -1);
                else
                    tree.MoveTo(node, ANewParent->Parent(),
                                ANewParent->Index() + (AMode == TAttachMode::amInsertAfter ? 1 : 0));
            }
        }
        // Both the receiving parent and the old parent get their captions rebuilt.
        Renumber(AMode == TAttachMode::amAddChildLast ? ANewParent : ANewParent->Parent());
        Renumber(oldParent);
    }
    // The containers keep their child lists in tree order.
    for (TTreeNode* parent : {ANewParent, oldParent})
        if (TTreeNodeHolder* holder = HolderOfNode(parent))
            holder->RebuildDirectItemsList();
    FFile.OnFileChangedProc();
    return true;
}

// Any std::exception becomes false; the flag is restored during unwinding. A null parent also
// gives false.
bool TExamTreeOperations::MoveObjectsToNewParent(const std::vector<TTreeNode*>& ANodes, TTreeNodeHolder* ANewParent) {
    try {
        TFlagScope moving(FFile.ProcessMoving);
        return ANewParent && MoveNodesToNewParent(ANodes, ANewParent->VirtualNode(), TAttachMode::amAddChildLast);
    } catch (const std::exception&) {
        return false;
    }
}

// A null target does nothing.
void TExamTreeOperations::MoveSelectionTo(TTreeNode* ATarget, TAttachMode AMode) {
    if (!ATarget)
        return;
    TNodeTree& tree = FFile.ExamTree();
    const std::vector<TTreeNode*> nodes = SortedSelection();
    {
        TFlagScope moving(FFile.ProcessMoving);
        TTreeUpdate update(tree);
        // The tree takes the index a node has once it sits in its place:
        // a node taken from before the target shifts the target down.
        auto finalIndex = [ATarget](TTreeNode* ANode, bool AAfter) {
            // With the target at 5 and a node at 2 under the same parent, after gives 5 and before
            // gives 4. A node from elsewhere gives 6 and 5.
            const int target = ATarget->Index();
            const bool before = ANode->Parent() == ATarget->Parent() && ANode->Index() < target;
            return AAfter ? (before ? target : target + 1) : (before ? target - 1 : target);
        };
        TTreeNode* parent = ATarget->Parent();
        const bool siblings = std::all_of(nodes.begin(), nodes.end(),
                                          [parent](TTreeNode* ANode) { return ANode->Parent() == parent; });
        // The append mode never takes this path.
        if (siblings && AMode != TAttachMode::amAddChildLast) {
            // One by one, each next to the target, leaves the moved nodes
            // together in their order beside it: the parent takes that order
            // in one change.
            std::unordered_set<TTreeNode*> moving(nodes.begin(), nodes.end());
            // A target that is itself selected stays in place as the anchor.
            moving.erase(ATarget);
            std::vector<TTreeNode*> block;
            for (TTreeNode* node : nodes)
                if (moving.count(node))
                    block.push_back(node);
            // For rows A,B,C,D,E with B and D selected and "after A", the order built is
            // A,B,D,C,E.
            const int count = parent ? parent->ChildCount() : tree.TopCount();
            std::vector<TTreeNode*> order;
            order.reserve(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                TTreeNode* child = parent ? parent->Child(i) : tree.Top(i);
                if (moving.count(child))
                    continue;
                if (child == ATarget && AMode == TAttachMode::amInsertBefore)
                    order.insert(order.end(), block.begin(), block.end());
                order.push_back(child);
                if (child == ATarget && AMode == TAttachMode::amInsertAfter)
                    order.insert(order.end(), block.begin(), block.end());
            }
            tree.ReorderChildren(parent, order);
        } else if (AMode == TAttachMode::amInsertAfter) {
            // Walking backward, each node lands right after the target, so the selection keeps its
            // order there.
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
                if (*it != ATarget)
                    tree.MoveTo(*it, ATarget->Parent(), finalIndex(*it, true));
        } else {
            // Going forward, each node goes just before the target, after the previous one.
            for (TTreeNode* node : nodes)
                if (node != ATarget)
                    tree.MoveTo(node, ATarget->Parent(), finalIndex(node, false));
        }
        if (TTreeNodeHolder* parent = HolderOfNode(ATarget->Parent()))
            parent->RebuildDirectItemsList();
    }
    FFile.OnFileChangedProc();
    if (OnRefreshFocused)
        OnRefreshFocused();
}

// Expands and refreshes only when something moved.
void TExamTreeOperations::MoveSelectionToNewParent(TTreeNode* ANewParent, TAttachMode AMode) {
    {
        TFlagScope moving(FFile.ProcessMoving);
        if (!MoveNodesToNewParent(SortedSelection(), ANewParent, AMode))
            return;
        ANewParent->SetExpanded(true);
    }
    if (OnRefreshFocused)
        OnRefreshFocused();
}

// Refuses an empty selection, a top-level first node, a target without a holder, the collection,
// and any target that is a selected node or lies inside one. The first selected node's class alone
// decides the rest.
bool TExamTreeOperations::DragAccepted(TTreeNode* ATarget) const {
    const std::vector<TTreeNode*> selection = SortedSelection();
    if (selection.empty() || !selection.front()->Parent() || !ATarget)
        return false;
    TTreeNode* source = selection.front();
    TTreeNodeHolder* dragged = HolderOfNode(source);
    TTreeNodeHolder* target = HolderOfNode(ATarget);
    if (!target || IsCollection(target))
        return false;
    const bool sameParent = ATarget->Parent() == source->Parent();
    for (TTreeNode* node : selection)
        if (ATarget == node || ATarget->HasAsAncestor(node))
            return false;
    // Standard files: a question goes onto an exam or beside a sibling, an exam goes onto anything
    // but a question, and anything else goes anywhere.
    if (FFile.FileType() == vftStandard) {
        if (IsQuestion(dragged))
            return IsExam(target) || sameParent;
        if (IsExam(dragged))
            return !IsQuestion(target);
        return true;
    }
    // Case-study files: a question goes onto a set or a sibling, an exam goes onto neither a
    // question nor a set, and a set goes onto an exam or a sibling.
    if (IsQuestion(dragged))
        return IsSet(target) || sameParent;
    if (IsExam(dragged))
        return !IsQuestion(target) && !IsSet(target);
    if (IsSet(dragged))
        return IsExam(target) || sameParent;
    return true;
}

void TExamTreeOperations::Drop(TTreeNode* ATarget, bool AAbove) {
    const std::vector<TTreeNode*> selection = SortedSelection();
    if (!ATarget || selection.empty() || !DragAccepted(ATarget))
        return;
    // When the first node shares the target's parent, it lands above or below the target;
    // otherwise it becomes the target's last child.
    if (selection.front()->Parent() == ATarget->Parent())
        MoveSelectionTo(ATarget, AAbove ? TAttachMode::amInsertBefore : TAttachMode::amInsertAfter);
    else
        MoveSelectionToNewParent(ATarget, TAttachMode::amAddChildLast);
}

// ---- deletes ----

bool TExamTreeOperations::DeleteSingleItem(TTreeNodeHolder* AObject, bool ANeedConfirmation, bool ABatchProcessing) {
    // The collection and objects without a node are refused.
    if (!AObject || !AObject->VirtualNode() || IsCollection(AObject))
        return false;
    if (ANeedConfirmation && !FFile.Prompter().AskYesNo(AObject->TitleForDelete(), AObject->PromptForDelete()))
        return false;
    TNodeTree& tree = FFile.ExamTree();
    TTreeNode* node = AObject->VirtualNode();
    TTreeNode* parent = node->Parent();
    TTreeNode* next = nullptr;
    {
        TTreeUpdate update(tree);
        // The row to select next is picked before the deletion: the next sibling, else the
        // previous one, else the parent. In batch mode none is picked.
        if (!ABatchProcessing) {
            next = node->NextSibling();
            if (!next)
                next = node->PrevSibling();
            if (!next)
                next = parent;
        }
        // Undo state and the file's current node are dropped while the node still exists.
        NodeAboutToBeRemoved(node);
        FFile.ForgetCurrentNode(node);
        tree.DeleteNode(node);
        // Only a collection parent has its captions renumbered.
        if (TTreeNodeHolder* holder = HolderOfNode(parent)) {
            holder->RebuildDirectItemsList();
            if (IsCollection(holder))
                Renumber(parent);
        }
    }
    FFile.OnFileChangedProc();
    // Selection follows the change signal.
    if (next && OnSelectNodes)
        OnSelectNodes({next}, next);
    return true;
}

// One prompt covers all the nodes. The last node goes through DeleteSingleItem without a prompt,
// so that call picks the next selection and gives the return value.
bool TExamTreeOperations::DeleteMultipleItems(const std::vector<TTreeNode*>& ANodes, bool ANeedConfirmation,
                                              bool ABatchProcessing) {
    if (ANodes.empty())
        return false;
    if (ANeedConfirmation && !FFile.Prompter().AskYesNo(LocalizedText(QStringLiteral("DELETE_ITEMS_TITLE")),
                                                        LocalizedText(QStringLiteral("DELETE_ITEMS_PROMPT"))))
        return false;
    TNodeTree& tree = FFile.ExamTree();
    // Held across the final DeleteSingleItem call as well.
    TTreeUpdate update(tree);
    {
        // All but the last go as a batch, in as few changes as they make
        // runs of neighbours.
        TFlagScope moving(FFile.ProcessMoving);
        std::vector<TTreeNode*> batch;
        std::vector<TTreeNode*> parents;
        batch.reserve(ANodes.size());
        for (std::size_t i = 0; i + 1 < ANodes.size(); ++i) {
            TTreeNodeHolder* holder = HolderOfNode(ANodes[i]);
            // Skips collections and nodes whose holder is bound to another node.
            if (!holder || IsCollection(holder) || holder->VirtualNode() != ANodes[i])
                continue;
            NodeAboutToBeRemoved(ANodes[i]);
            FFile.ForgetCurrentNode(ANodes[i]);
            batch.push_back(ANodes[i]);
            if (std::find(parents.begin(), parents.end(), ANodes[i]->Parent()) == parents.end())
                parents.push_back(ANodes[i]->Parent());
        }
        tree.DeleteNodes(batch);
        for (TTreeNode* parent : parents)
            if (TTreeNodeHolder* holder = HolderOfNode(parent); holder && IsCollection(holder))
                Renumber(parent);
        // An empty batch does not signal a change; the last item's deletion still signals one.
        if (!batch.empty())
            FFile.OnFileChangedProc();
    }
    return DeleteSingleItem(HolderOfNode(ANodes.back()), false, ABatchProcessing);
}

void TExamTreeOperations::DeleteSelectedItems(bool AConfirm) {
    const std::vector<TTreeNode*> selection = SortedSelection();
    // The focused node is preferred over the selection when the callback is set.
    if (selection.size() == 1)
        DeleteSingleItem(HolderOfNode(FocusedNode ? FocusedNode() : selection.front()), AConfirm, false);
    else if (selection.size() > 1)
        DeleteMultipleItems(selection, AConfirm, false);
}

// ---- clipboard ----

QString TExamTreeOperations::CopySelectedItems(TMemoryStream& APayload) {
    // Collections are left out. With nothing left, an empty string is returned and the payload is
    // untouched.
    std::vector<TTreeNodeHolder*> objects;
    for (TTreeNode* node : SortedSelection())
        if (TTreeNodeHolder* holder = HolderOfNode(node); holder && !IsCollection(holder))
            objects.push_back(holder);
    if (objects.empty())
        return QString();
    // Pending editor edits are saved first so that they are copied too.
    FFile.SaveCurrentItem();
    return WriteClipboardPayload(objects, FFile.Document().Style(), APayload);
}

QString TExamTreeOperations::ChoosePasteFormat(const QStringList& AFormats) const {
    // The file's own exam format is tried first, then a set, then a question. If the clipboard
    // offers both a question and a set, the set wins. The result is empty when none is present.
    const QString own = FFile.FileType() == vftCaseStudy ? ClipboardFormatCaseStudyExam : ClipboardFormatExam;
    for (const QString& format : {own, ClipboardFormatQuestionSet, ClipboardFormatQuestion})
        if (AFormats.contains(format))
            return format;
    return QString();
}

// A null focus gives null for every format.
TTreeNodeHolder* TExamTreeOperations::PasteParent(const QString& AFormat, TTreeNodeHolder* AFocused) const {
    if (!AFocused)
        return nullptr;
    if (AFormat == ClipboardFormatExam || AFormat == ClipboardFormatCaseStudyExam)
        return &FFile.ExamCollection();
    if (AFormat == ClipboardFormatQuestionSet) {
        // typeid matches the exact class only, so a derived class of TZELCaseStudyExam or TZELExam
        // is not a match here.
        if (typeid(*AFocused) == typeid(TZELCaseStudyExam))
            return AFocused;
        if (IsSet(AFocused))
            return AFocused->Parent();
        // A question's set sits one level higher, so its grandparent is returned.
        if (IsQuestion(AFocused) && AFocused->Parent())
            return AFocused->Parent()->Parent();
        return nullptr;
    }
    if (AFormat == ClipboardFormatQuestion) {
        if (typeid(*AFocused) == typeid(TZELExam) || IsSet(AFocused))
            return AFocused;
        if (IsQuestion(AFocused))
            return AFocused->Parent();
    }
    return nullptr;
}

// With no place to paste, nothing is saved and an empty list is returned.
std::vector<TTreeNodeHolder*> TExamTreeOperations::PasteItems(const QString& AFormat, TMemoryStream& APayload) {
    TTreeNode* focused = FocusedNode ? FocusedNode() : nullptr;
    TTreeNodeHolder* parent = PasteParent(AFormat, HolderOfNode(focused));
    if (!parent)
        return {};
    FFile.SaveCurrentItem();
    std::vector<TTreeNodeHolder*> pasted;
    {
        TTreeUpdate update(FFile.ExamTree());
        try {
            // Any std::exception from reading is rethrown as a damaged-data error; the update
            // scope still closes.
            pasted = ReadClipboardPayload(AFormat, APayload, parent, FFile.Document().Style());
        } catch (const std::exception&) {
            throw EZELException(LocalizedText(QStringLiteral("CLIPBOARD_DATA_DAMAGED")));
        }
        // An empty result returns without signalling a change.
        if (pasted.empty())
            return pasted;
        FFile.SetFormatVersion(22);
        parent->RebuildDirectItemsList();
        if (parent->VirtualNode())
            parent->VirtualNode()->SetExpanded(true);
    }
    FFile.OnFileChangedProc();
    std::vector<TTreeNode*> nodes;
    for (TTreeNodeHolder* object : pasted)
        nodes.push_back(object->VirtualNode());
    // The first pasted node takes the focus.
    if (OnSelectNodes)
        OnSelectNodes(nodes, nodes.front());
    return pasted;
}

// ---- selection ----

std::vector<TTreeNode*> TExamTreeOperations::SelectAllNodes(TTreeNodeHolder* AFocused) const {
    // A question selects its siblings, itself included. An exam or the collection selects every
    // child of the collection. Anything else, null included, gives an empty list.
    TTreeNode* parent = nullptr;
    if (IsQuestion(AFocused) && AFocused->VirtualNode())
        parent = AFocused->VirtualNode()->Parent();
    else if (IsExam(AFocused) || IsCollection(AFocused))
        parent = FFile.ExamCollection().VirtualNode();
    std::vector<TTreeNode*> nodes;
    for (int i = 0; parent && i < parent->ChildCount(); ++i)
        nodes.push_back(parent->Child(i));
    return nodes;
}

// ---- question type ----

quint8 TExamTreeOperations::QuestionTypeOfTag(int ATag) { return kTags[std::clamp(ATag, 0, 10)].Type; }

// Out-of-range tags are clamped, so -3 reads entry 0 and 15 reads entry 10.
bool TExamTreeOperations::CaseStudyOfTag(int ATag) { return kTags[std::clamp(ATag, 0, 10)].CaseStudy; }

std::unique_ptr<TQuestion> TExamTreeOperations::SwapInto(TTreeNode* ANode, std::unique_ptr<TQuestion> AQuestion) {
    // The old holder is kept only if it is a question; otherwise the released pointer deletes it
    // on return.
    std::unique_ptr<TTreeNodeData> released = ANode->ReleaseHolder();
    std::unique_ptr<TQuestion> result(dynamic_cast<TQuestion*>(released.get()));
    if (result)
        released.release();
    TTreeNodeHolder* parent = HolderOfNode(ANode->Parent());
    // The new question is bound to the node, tree, section collection and container links before
    // the node takes ownership of it.
    AQuestion->SetVirtualNode(ANode);
    AQuestion->SetExamVirtualTreeView(&FFile.ExamTree());
    AQuestion->SetSectionCollectionLink(&FFile.SectionCollection());
    if (auto* container = dynamic_cast<TZELQuestionContainer*>(parent))
        container->HandOverLinks(AQuestion.get());
    TQuestion* question = AQuestion.get();
    ANode->SetHolder(std::move(AQuestion));
    ANode->SetImageIndex(question->ImageIndex());
    ANode->SetSelectedIndex(question->ImageIndex());
    if (result) {
        // Out of the tree the old question counts in no section.
        if (result->SectionID() != question->SectionID())
            FFile.SectionCollection().ProcessSectionChange(result->SectionID(), question->SectionID());
        // The old question is cut off from its containers' callbacks. It is returned to the
        // caller, who owns it.
        result->OnBeforeQuestionDeletedLink = nullptr;
        result->OnQuestionSectionChangedLink = nullptr;
    }
    return result;
}

std::unique_ptr<TQuestion> TExamTreeOperations::ConvertQuestion(TTreeNode* ANode, int ATag) {
    auto* old = dynamic_cast<TQuestion*>(HolderOfNode(ANode));
    if (!old)
        return nullptr;
    TMemoryStream text;
    TMemoryStream explanation;
    TMemoryStream whole;
    // The flag is forced on for the writes and then put back.
    const bool dontWrite = std::exchange(old->DontWriteQuestionSize, true);
    old->WriteQuestionText(text);
    old->WriteExplanationText(explanation);
    auto* oldChoice = dynamic_cast<TMultipleChoiceQuestion*>(old);
    const bool hadCaseStudy = oldChoice && oldChoice->HasCaseStudy;
    // The whole question is written only for a multiple-choice question, so whole is empty for
    // other kinds.
    if (oldChoice)
        old->WriteToStream(whole);
    old->DontWriteQuestionSize = dontWrite;

    const quint8 type = QuestionTypeOfTag(ATag);
    std::unique_ptr<TQuestion> question = TQuestion::GetQuestionClass(type)();
    question->AssignQuestionType(type);
    question->FormatVersion = old->FormatVersion;
    // For tags up to 3 with a multiple-choice source, the whole record is read again, skipping its
    // first byte. The type is then set again over what was read, and the case study is added or
    // removed to match the tag.
    if (ATag <= 3 && whole.Size() > 0) {
        whole.SetPosition(1);
        question->ReadFromStream(whole);
        question->AssignQuestionType(type);
        auto* choice = static_cast<TMultipleChoiceQuestion*>(question.get());
        choice->HasCaseStudy = CaseStudyOfTag(ATag);
        if (hadCaseStudy && !choice->HasCaseStudy)
            choice->DeleteCaseStudy();
        else if (!hadCaseStudy && choice->HasCaseStudy)
            choice->InsertCaseStudy();
    } else {
        // A kind with a case study chosen for another kind's question gets
        // one, empty, as the item promises.
        if (auto* choice = dynamic_cast<TMultipleChoiceQuestion*>(question.get()))
            choice->HasCaseStudy = CaseStudyOfTag(ATag);
        text.SetPosition(0);
        explanation.SetPosition(0);
        question->InsertQuestionTextAndExplanation(text, explanation);
    }
    // Section and complexity carry over whichever path was taken.
    question->SetSectionID(old->SectionID());
    question->ComplexityLevel = old->ComplexityLevel;
    return SwapInto(ANode, std::move(question));
}

// Does nothing unless the focused node holds a question.
void TExamTreeOperations::ChangeQuestionType(int ATag) {
    TTreeNode* focused = FocusedNode ? FocusedNode() : nullptr;
    if (!dynamic_cast<TQuestion*>(HolderOfNode(focused)))
        return;
    FFile.SaveCurrentItem();
    std::vector<TTreeNode*> others;
    for (TTreeNode* node : SortedSelection())
        if (node != focused && dynamic_cast<TQuestion*>(HolderOfNode(node)))
            others.push_back(node);
    FRedoQuestion.reset();
    // Only the focused question's old version is kept for undo; the other replaced questions are
    // discarded.
    FUndoQuestion = ConvertQuestion(focused, ATag);
    FUndoNode = focused;
    const int total = int(others.size()) + 1;
    int done = 1;
    for (TTreeNode* node : others) {
        ConvertQuestion(node, ATag);
        // Progress counts from 2, since the focused node is already done.
        if (OnTypeChangeProgress)
            OnTypeChangeProgress(++done, total);
    }
    // A change across several questions cannot be undone.
    if (!others.empty())
        ForgetUndo();
    FFile.ReloadCurrentNode(focused);
    FFile.OnFileChangedProc();
    if (OnSelectNodes)
        OnSelectNodes({focused}, focused);
}

void TExamTreeOperations::UndoTypeChange() {
    if (!FUndoQuestion || !FUndoNode)
        return;
    FFile.SaveCurrentItem();
    TTreeNode* node = FUndoNode;
    // The question currently in the node becomes the redo copy. Undo and redo alternate by
    // swapping through the same node.
    FRedoQuestion = SwapInto(node, std::move(FUndoQuestion));
    FFile.ReloadCurrentNode(node);
    FFile.OnFileChangedProc();
    if (OnSelectNodes)
        OnSelectNodes({node}, node);
}

void TExamTreeOperations::RedoTypeChange() {
    if (!FRedoQuestion || !FUndoNode)
        return;
    FFile.SaveCurrentItem();
    TTreeNode* node = FUndoNode;
    // Mirrors UndoTypeChange with the slots reversed.
    FUndoQuestion = SwapInto(node, std::move(FRedoQuestion));
    FFile.ReloadCurrentNode(node);
    FFile.OnFileChangedProc();
    if (OnSelectNodes)
        OnSelectNodes({node}, node);
}

void TExamTreeOperations::ForgetUndo() {
    FUndoQuestion.reset();
    FRedoQuestion.reset();
    FUndoNode = nullptr;
}

void TExamTreeOperations::NodeAboutToBeRemoved(TTreeNode* ANode) {
    // The stored questions belong to this node, so removing it or an ancestor drops the undo
    // state.
    if (FUndoNode && (FUndoNode == ANode || FUndoNode->HasAsAncestor(ANode)))
        ForgetUndo();
}

}  // namespace zel
