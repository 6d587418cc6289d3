/*
 * Keeps a tree of nodes under a hidden root, plus detached subtrees that the tree holds until they
 * are moved in or deleted. Each node owns its children through unique pointers and records its
 * parent and its index among its siblings, and every structural change renumbers the siblings it
 * shifts. Inserts, deletes, moves, reorders and Clear bracket themselves with paired before and
 * after observer calls, but only when the affected nodes hang under the hidden root; changes
 * inside detached subtrees are silent. Selection is kept twice, as a flag on each node and as a
 * tree-wide set, and detached nodes may sit in the set without being counted. A node's caption
 * number and image indexes can be left deferred and settled later from its holder.
 */
#include "platform/tree/NodeTree.h"

#include <QStringBuilder>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace zel {

// On 64-bit builds this stops compilation once a field added to TTreeNode pushes it past 72 bytes.
static_assert(sizeof(void*) != 8 || sizeof(TTreeNode) <= 72, "a node outgrew its allocator size class");

// ---- TTreeNode ----

TTreeNode::~TTreeNode() {
    // A selected node takes itself out of the tree's set, so the set never keeps a pointer to a
    // freed node; this is also how deleting selected nodes empties the set.
    if (FSelected && FTree)
        FTree->FSelectedSet.erase(this);
    // Children go before the holder, last first, so that a holder never
    // outlives the nodes below it.
    while (ChildCount() > 0)
        FChildren->pop_back();
    PutHolder(nullptr, false);
}

// Only an owned holder is deleted, and only when it differs from the new one, so putting the
// current owned holder back does not free it.
void TTreeNode::PutHolder(TTreeNodeData* AHolder, bool AOwned) {
    TTreeNodeData* previous = FOwnsHolder ? FHolder : nullptr;
    FHolder = AHolder;
    FOwnsHolder = AOwned && AHolder;
    if (previous != AHolder)
        delete previous;
}

void TTreeNode::SetText(const QString& AText) {
    if (Text() == AText)
        return;
    FText = AText;
    NotifyChanged();
}

// Deferred images are settled first, so the comparison is against the real value and a later
// settling cannot overwrite the index set here.
void TTreeNode::SetImageIndex(int AIndex) {
    ResolveImages();
    if (FImageIndex == AIndex)
        return;
    FImageIndex = AIndex;
    NotifyChanged();
}

void TTreeNode::SetSelectedIndex(int AIndex) {
    ResolveImages();
    if (FSelectedIndex == AIndex)
        return;
    FSelectedIndex = AIndex;
    NotifyChanged();
}

// The holder is stored unowned by SetDataLink, and ownership is claimed afterwards; a null holder
// leaves the node owning nothing.
void TTreeNode::SetData(const QString& AText, int AImageIndex, int ASelectedIndex,
                        std::unique_ptr<TTreeNodeData> AHolder) {
    TTreeNodeData* holder = AHolder.get();
    SetDataLink(AText, AImageIndex, ASelectedIndex, holder);
    FOwnsHolder = AHolder.release() != nullptr;
}

// The holder is only linked: the caller keeps ownership. Any owned holder the node had is freed
// here, and a pending caption number or image deferral is dropped.
void TTreeNode::SetDataLink(const QString& AText, int AImageIndex, int ASelectedIndex, TTreeNodeData* AHolder) {
    FText = AText;
    FTextNumber = -1;
    FImageIndex = AImageIndex;
    FSelectedIndex = ASelectedIndex;
    FImagesDeferred = false;
    PutHolder(AHolder, false);
    NotifyChanged();
}

void TTreeNode::SetHolder(std::unique_ptr<TTreeNodeData> AHolder) {
    ResolveImages();  // by the holder they were left to
    PutHolder(AHolder.release(), true);
}

void TTreeNode::SetDeferredData(const QString& AText, std::unique_ptr<TTreeNodeData> AHolder) {
    SetDeferredNumberedData(AText, -1, std::move(AHolder));
}

// The caption and number stay apart until ResolveText joins them; -1 means no number, which is
// what SetDeferredData passes.
void TTreeNode::SetDeferredNumberedData(const QString& ACaption, int ANumber, std::unique_ptr<TTreeNodeData> AHolder) {
    FText = ACaption;
    FTextNumber = ANumber;
    FImagesDeferred = true;
    PutHolder(AHolder.release(), true);
    NotifyChanged();
}

void TTreeNode::DeferImages() {
    FImagesDeferred = true;
    NotifyChanged();
}

// Both indexes take the holder's image index, or 0 without a holder; this runs on const nodes, so
// these fields are mutable.
void TTreeNode::ResolveDeferredImages() const {
    FImagesDeferred = false;
    FImageIndex = FSelectedIndex = FHolder ? FHolder->NodeImageIndex() : 0;
}

// For example, caption "Question" with number 3 becomes "Question 3"; the number is then reset to
// -1 so the join happens once.
void TTreeNode::ResolveText() const {
    FText = FText % QLatin1Char(' ') % QString::number(FTextNumber);
    FTextNumber = -1;
}

// Changes to nodes that are not under the hidden root reach no observer.
void TTreeNode::NotifyChanged() {
    if (IsAttached())
        FTree->Notify([this](TNodeTreeObserver& AObserver) { AObserver.NodeChanged(this); });
}

// Only an owned holder is handed back; an unowned link is forgotten and null is returned.
std::unique_ptr<TTreeNodeData> TTreeNode::ReleaseHolder() {
    ResolveImages();  // while the holder that decides them is still here
    std::unique_ptr<TTreeNodeData> owned(FOwnsHolder ? FHolder : nullptr);
    FHolder = nullptr;
    FOwnsHolder = false;
    return owned;
}

// Nodes directly under the hidden root report no parent, as does a detached root, whose FParent is
// null.
TTreeNode* TTreeNode::Parent() const { return FParent == FTree->FRoot.get() ? nullptr : FParent; }

TTreeNode* TTreeNode::Child(int AIndex) const {
    if (AIndex < 0 || AIndex >= ChildCount())
        return nullptr;
    return (*FChildren)[static_cast<size_t>(AIndex)].get();
}

// Works for top-level nodes because their FParent is the hidden root; a detached root has no
// siblings.
TTreeNode* TTreeNode::NextSibling() const { return FParent ? FParent->Child(FIndex + 1) : nullptr; }

TTreeNode* TTreeNode::PrevSibling() const { return FParent ? FParent->Child(FIndex - 1) : nullptr; }

// Walks to the top: the node is attached only if that top is the hidden root and the node is not
// the root itself. A detached subtree tops out at its detached root instead. Cost grows with
// depth.
bool TTreeNode::IsAttached() const {
    const TTreeNode* node = this;
    while (node->FParent)
        node = node->FParent;
    return node == FTree->FRoot.get() && node != this;
}

// The walk includes the hidden root, so every attached node has it as an ancestor.
bool TTreeNode::HasAsAncestor(const TTreeNode* ANode) const {
    for (const TTreeNode* node = FParent; node; node = node->FParent)
        if (node == ANode)
            return true;
    return false;
}

// The set follows the flag even for detached nodes; only a change to an attached node is
// announced.
void TTreeNode::SetSelected(bool ASelected) {
    if (FSelected == ASelected)
        return;
    FSelected = ASelected;
    if (ASelected)
        FTree->FSelectedSet.insert(this);
    else
        FTree->FSelectedSet.erase(this);
    if (IsAttached())
        FTree->Notify([](TNodeTreeObserver& AObserver) { AObserver.SelectionChanged(); });
}

void TTreeNode::SetExpanded(bool AExpanded) {
    if (FExpanded == AExpanded)
        return;
    FExpanded = AExpanded;
    NotifyChanged();
}

// ---- TNodeTree ----

TNodeTree::TNodeTree() : FRoot(new TTreeNode(this)) {}

// Observers are dropped first so nothing is told while nodes are torn down; detached subtrees go
// before the attached ones.
TNodeTree::~TNodeTree() {
    FObservers.clear();
    FDetached.clear();
    FRoot.reset();
}

// Also true for the hidden root itself, so callers rule the root out before asking.
bool TNodeTree::IsDetachedRoot(const TTreeNode* ANode) const { return ANode->FParent == nullptr; }

// A negative start is treated as 0, and indexes are rewritten from there to the end of the list.
void TNodeTree::Renumber(TTreeNode* AParent, int AFrom) {
    for (int i = std::max(0, AFrom); i < AParent->ChildCount(); ++i)
        (*AParent->FChildren)[static_cast<size_t>(i)]->FIndex = i;
}

void TNodeTree::Notify(const std::function<void(TNodeTreeObserver&)>& ACall) {
    // A copy: an observer may unregister itself while being told.
    const std::vector<TNodeTreeObserver*> observers = FObservers;
    for (TNodeTreeObserver* observer : observers)
        ACall(*observer);
}

TTreeNode* TNodeTree::AddChild(TTreeNode* AParent) { return InsertChild(AParent, -1); }

// A count of zero or less does nothing.
void TNodeTree::ReserveChildren(TTreeNode* AParent, int ACount) {
    if (ACount > 0)
        ParentForApi(AParent)->Children().reserve(static_cast<size_t>(ACount));
}

// A negative or too large index appends: with 3 children, AIndex 7 gives index 3. Under a detached
// node the insert is not announced.
TTreeNode* TNodeTree::InsertChild(TTreeNode* AParent, int AIndex) {
    TTreeNode* parent = ParentForApi(AParent);
    const int count = parent->ChildCount();
    const int index = (AIndex < 0 || AIndex > count) ? count : AIndex;
    const bool attached = parent == FRoot.get() || parent->IsAttached();
    TTreeNode* observed = ParentForObserver(parent);
    if (attached)
        Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesAboutToBeInserted(observed, index, index); });
    std::unique_ptr<TTreeNode> node(new TTreeNode(this));
    TTreeNode* result = node.get();
    node->FParent = parent;
    auto& children = parent->Children();
    children.insert(children.begin() + index, std::move(node));
    Renumber(parent, index);
    if (attached)
        Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesInserted(observed, index, index); });
    return result;
}

// The new node is owned by FDetached until MoveTo, DeleteNode or Clear takes it out.
TTreeNode* TNodeTree::CreateDetached() {
    FDetached.emplace_back(new TTreeNode(this));
    return FDetached.back().get();
}

// Null and the hidden root are ignored. A detached root is moved out of FDetached before being
// freed, so the list is already consistent while its subtree is destroyed; a pointer not found
// there is left alone. Detached deletions are silent.
void TNodeTree::DeleteNode(TTreeNode* ANode) {
    if (!ANode || ANode == FRoot.get())
        return;
    if (IsDetachedRoot(ANode)) {
        auto it = std::find_if(FDetached.begin(), FDetached.end(),
                               [ANode](const std::unique_ptr<TTreeNode>& AItem) { return AItem.get() == ANode; });
        if (it != FDetached.end()) {
            std::unique_ptr<TTreeNode> node = std::move(*it);
            FDetached.erase(it);
        }
        return;
    }
    TTreeNode* parent = ANode->FParent;
    const int index = ANode->FIndex;
    const bool attached = ANode->IsAttached();
    TTreeNode* observed = ParentForObserver(parent);
    bool wasSelected = false;
    if (attached) {
        // A preorder walk over the doomed subtree, stopping at the first node outside it, decides
        // whether a SelectionChanged is due after the removal.
        for (TTreeNode* node = ANode; node && (node == ANode || node->HasAsAncestor(ANode)); node = GetNext(node))
            wasSelected = wasSelected || node->FSelected;
        Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesAboutToBeRemoved(observed, index, index); });
    }
    auto& siblings = *parent->FChildren;
    std::unique_ptr<TTreeNode> node = std::move(siblings[static_cast<size_t>(index)]);
    siblings.erase(siblings.begin() + index);
    Renumber(parent, index);
    // Cutting the link before freeing makes the whole subtree look detached while it is destroyed.
    node->FParent = nullptr;
    node->FIndex = -1;
    if (attached) {
        Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesRemoved(observed, index, index); });
        if (wasSelected)
            Notify([](TNodeTreeObserver& AObserver) { AObserver.SelectionChanged(); });
    }
    node.reset();
}

// Refuses the hidden root and any move into the node itself or below it; a move to the place the
// node already holds succeeds without notifications.
bool TNodeTree::MoveTo(TTreeNode* ANode, TTreeNode* ANewParent, int AIndex) {
    if (!ANode || ANode == FRoot.get())
        return false;
    TTreeNode* newParent = ParentForApi(ANewParent);
    if (newParent == ANode || newParent->HasAsAncestor(ANode))
        return false;

    const bool fromDetachedRoot = IsDetachedRoot(ANode);
    TTreeNode* oldParent = ANode->FParent;
    const int oldIndex = ANode->FIndex;
    const bool wasAttached = ANode->IsAttached();
    const bool willBeAttached = newParent == FRoot.get() || newParent->IsAttached();

    // The index the node will have once it sits in the new parent.
    int count = newParent->ChildCount();
    // Within the same parent the node's own slot does not count: with 4 children, moving index 1
    // to AIndex 10 gives newIndex 3, the last place.
    if (oldParent == newParent)
        --count;
    const int newIndex = (AIndex < 0 || AIndex > count) ? count : AIndex;
    if (oldParent == newParent && oldIndex == newIndex)
        return true;

    TTreeNode* observedOld = ParentForObserver(oldParent);
    TTreeNode* observedNew = ParentForObserver(newParent);
    // Observers count the destination before the node leaves its place.
    const int destination = oldParent == newParent && newIndex > oldIndex ? newIndex + 1 : newIndex;
    if (wasAttached && willBeAttached)
        Notify([&](TNodeTreeObserver& AObserver) {
            AObserver.NodesAboutToBeMoved(observedOld, oldIndex, oldIndex, observedNew, destination);
        });
    else if (wasAttached)
        Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesAboutToBeRemoved(observedOld, oldIndex, oldIndex); });
    else if (willBeAttached)
        Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesAboutToBeInserted(observedNew, newIndex, newIndex); });

    std::unique_ptr<TTreeNode> node;
    // A node moving in from outside the tree is taken out of FDetached, which hands its ownership
    // to the new parent.
    if (fromDetachedRoot) {
        auto it = std::find_if(FDetached.begin(), FDetached.end(),
                               [ANode](const std::unique_ptr<TTreeNode>& AItem) { return AItem.get() == ANode; });
        node = std::move(*it);
        FDetached.erase(it);
    } else {
        auto& siblings = *oldParent->FChildren;
        node = std::move(siblings[static_cast<size_t>(oldIndex)]);
        siblings.erase(siblings.begin() + oldIndex);
        Renumber(oldParent, oldIndex);
    }
    node->FParent = newParent;
    auto& children = newParent->Children();
    children.insert(children.begin() + newIndex, std::move(node));
    // All children are renumbered, because with the same parent both the old and the new slots
    // shift indexes.
    Renumber(newParent, 0);

    if (wasAttached && willBeAttached)
        Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesMoved(observedNew, newIndex, newIndex); });
    else if (wasAttached)
        Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesRemoved(observedOld, oldIndex, oldIndex); });
    else if (willBeAttached)
        Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesInserted(observedNew, newIndex, newIndex); });
    return true;
}

namespace {

// True if the node or anything below it is selected.
bool AnySelectedIn(const TTreeNode* ANode) {
    if (ANode->Selected())
        return true;
    for (int i = 0; i < ANode->ChildCount(); ++i)
        if (AnySelectedIn(ANode->Child(i)))
            return true;
    return false;
}

}  // namespace

// Expects AFirst..ALast to be valid indexes of an attached parent, because it always notifies. It
// returns whether anything in the run's subtrees was selected, so the caller can send one
// SelectionChanged for everything it removes.
bool TNodeTree::RemoveRun(TTreeNode* AParent, int AFirst, int ALast) {
    TTreeNode* observed = ParentForObserver(AParent);
    bool wasSelected = false;
    for (int i = AFirst; i <= ALast && !wasSelected; ++i)
        wasSelected = AnySelectedIn(AParent->Child(i));
    Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesAboutToBeRemoved(observed, AFirst, ALast); });
    auto& siblings = *AParent->FChildren;
    std::vector<std::unique_ptr<TTreeNode>> removed;
    removed.reserve(static_cast<size_t>(ALast - AFirst + 1));
    for (int i = AFirst; i <= ALast; ++i) {
        removed.push_back(std::move(siblings[static_cast<size_t>(i)]));
        removed.back()->FParent = nullptr;
        removed.back()->FIndex = -1;
    }
    siblings.erase(siblings.begin() + AFirst, siblings.begin() + ALast + 1);
    Renumber(AParent, AFirst);
    Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesRemoved(observed, AFirst, ALast); });
    // Freed after the observers let go of them, last first as a parent
    // frees its children.
    while (!removed.empty())
        removed.pop_back();
    return wasSelected;
}

// Skips null, the hidden root, nodes of another tree, repeated nodes and nodes below another
// listed node, which go with their ancestor. Detached nodes are set aside; attached ones are
// grouped by parent as index lists.
void TNodeTree::DeleteNodes(const std::vector<TTreeNode*>& ANodes) {
    const std::unordered_set<const TTreeNode*> listed(ANodes.begin(), ANodes.end());
    auto belowListed = [&listed](const TTreeNode* ANode) {
        for (const TTreeNode* node = ANode->FParent; node; node = node->FParent)
            if (listed.count(node))
                return true;
        return false;
    };
    // Rows to take out, by parent in the order the parents first come.
    std::vector<TTreeNode*> parents;
    std::unordered_map<TTreeNode*, std::vector<int>> rows;
    std::vector<TTreeNode*> outside;
    std::unordered_set<const TTreeNode*> seen;
    for (TTreeNode* node : ANodes) {
        if (!node || node == FRoot.get() || node->FTree != this || !seen.insert(node).second || belowListed(node))
            continue;
        if (!node->IsAttached()) {
            outside.push_back(node);
            continue;
        }
        auto [it, added] = rows.try_emplace(node->FParent);
        if (added)
            parents.push_back(node->FParent);
        it->second.push_back(node->FIndex);
    }
    bool wasSelected = false;
    for (TTreeNode* parent : parents) {
        std::vector<int>& indexes = rows[parent];
        // From the last run back, so that the rows before keep their numbers.
        std::sort(indexes.begin(), indexes.end(), std::greater<int>());
        for (size_t i = 0; i < indexes.size();) {
            const int last = indexes[i];
            size_t j = i + 1;
            while (j < indexes.size() && indexes[j] == indexes[j - 1] - 1)
                ++j;
            wasSelected = RemoveRun(parent, indexes[j - 1], last) || wasSelected;
            i = j;
        }
    }
    // These are detached, so DeleteNode removes them silently; a single SelectionChanged covers
    // every attached removal.
    for (TTreeNode* node : outside)
        DeleteNode(node);
    if (wasSelected)
        Notify([](TNodeTreeObserver& AObserver) { AObserver.SelectionChanged(); });
}

// The new parent must differ from the old one, so AIndex into its list is unaffected by the
// removal. The moved nodes get their indexes from the renumbering of the new parent.
void TNodeTree::MoveRun(TTreeNode* AOldParent, int AFirst, int ALast, TTreeNode* ANewParent, int AIndex) {
    TTreeNode* observedOld = ParentForObserver(AOldParent);
    TTreeNode* observedNew = ParentForObserver(ANewParent);
    const int count = ALast - AFirst + 1;
    Notify([&](TNodeTreeObserver& AObserver) {
        AObserver.NodesAboutToBeMoved(observedOld, AFirst, ALast, observedNew, AIndex);
    });
    auto& siblings = *AOldParent->FChildren;
    std::vector<std::unique_ptr<TTreeNode>> moving;
    moving.reserve(static_cast<size_t>(count));
    for (int i = AFirst; i <= ALast; ++i) {
        moving.push_back(std::move(siblings[static_cast<size_t>(i)]));
        moving.back()->FParent = ANewParent;
    }
    siblings.erase(siblings.begin() + AFirst, siblings.begin() + ALast + 1);
    Renumber(AOldParent, AFirst);
    auto& children = ANewParent->Children();
    children.insert(children.begin() + AIndex, std::make_move_iterator(moving.begin()),
                    std::make_move_iterator(moving.end()));
    Renumber(ANewParent, AIndex);
    Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesMoved(observedNew, AIndex, AIndex + count - 1); });
}

// Everything is checked before anything moves, so the call either moves all the nodes or none.
// Nodes already under the target parent are refused.
bool TNodeTree::MoveNodes(const std::vector<TTreeNode*>& ANodes, TTreeNode* ANewParent, int AIndex) {
    TTreeNode* newParent = ParentForApi(ANewParent);
    if (newParent != FRoot.get() && !newParent->IsAttached())
        return false;
    for (TTreeNode* node : ANodes)
        if (!node || node == FRoot.get() || node->FTree != this || !node->IsAttached() ||
            node->FParent == newParent || newParent == node || newParent->HasAsAncestor(node))
            return false;
    const int count = newParent->ChildCount();
    int index = (AIndex < 0 || AIndex > count) ? count : AIndex;
    for (size_t i = 0; i < ANodes.size();) {
        // A run: siblings that follow one another in the list and the tree.
        TTreeNode* parent = ANodes[i]->FParent;
        size_t j = i + 1;
        while (j < ANodes.size() && ANodes[j]->FParent == parent && ANodes[j]->FIndex == ANodes[j - 1]->FIndex + 1)
            ++j;
        // Indexes are read as the runs are reached, after earlier runs have left. For example,
        // with A at 2, B at 3 and C at 7 under P, moved into Q at 1, run 2..3 lands at 1, C is
        // renumbered to 5, then lands at 3.
        const int first = ANodes[i]->FIndex;
        const int last = ANodes[j - 1]->FIndex;
        MoveRun(parent, first, last, newParent, index);
        index += last - first + 1;
        i = j;
    }
    return true;
}

// ANewOrder must be an exact permutation of the current children, or nothing happens; an order
// equal to the current one is not announced.
void TNodeTree::ReorderChildren(TTreeNode* AParent, const std::vector<TTreeNode*>& ANewOrder) {
    TTreeNode* parent = ParentForApi(AParent);
    const int count = parent->ChildCount();
    if (static_cast<int>(ANewOrder.size()) != count)
        return;
    std::vector<bool> taken(static_cast<size_t>(count), false);
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        TTreeNode* node = ANewOrder[static_cast<size_t>(i)];
        if (!node || node->FParent != parent || taken[static_cast<size_t>(node->FIndex)])
            return;
        taken[static_cast<size_t>(node->FIndex)] = true;
        changed = changed || node->FIndex != i;
    }
    if (!changed)
        return;
    const bool attached = parent == FRoot.get() || parent->IsAttached();
    TTreeNode* observed = ParentForObserver(parent);
    if (attached)
        Notify([&](TNodeTreeObserver& AObserver) { AObserver.ChildrenAboutToBeReordered(observed); });
    auto& children = *parent->FChildren;
    std::vector<std::unique_ptr<TTreeNode>> reordered(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TTreeNode* node = ANewOrder[static_cast<size_t>(i)];
        // FIndex still holds each node's old slot here, which is what lets it be taken from the
        // old list.
        reordered[static_cast<size_t>(i)] = std::move(children[static_cast<size_t>(node->FIndex)]);
    }
    children = std::move(reordered);
    Renumber(parent, 0);
    if (attached)
        Notify([&](TNodeTreeObserver& AObserver) { AObserver.ChildrenReordered(observed); });
}

// The whole child list is taken at once and each node's FParent is cut, so nodes being freed look
// detached; they are freed last first. Observers get nullptr for the hidden root. Detached
// subtrees are then freed without notification.
void TNodeTree::Clear() {
    const int count = FRoot->ChildCount();
    if (count > 0) {
        Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesAboutToBeRemoved(nullptr, 0, count - 1); });
        std::vector<std::unique_ptr<TTreeNode>> nodes = std::move(*FRoot->FChildren);
        FRoot->FChildren.reset();
        for (auto& node : nodes)
            node->FParent = nullptr;
        while (!nodes.empty())
            nodes.pop_back();
        Notify([&](TNodeTreeObserver& AObserver) { AObserver.NodesRemoved(nullptr, 0, count - 1); });
    }
    while (!FDetached.empty())
        FDetached.pop_back();
}

// Preorder: the first child, else the next sibling of the nearest ancestor that has one, never
// stepping past the hidden root. Within a detached subtree the walk ends at its root, which has no
// siblings. Returns nullptr after the last node.
TTreeNode* TNodeTree::GetNext(const TTreeNode* ANode) const {
    if (!ANode)
        return nullptr;
    if (ANode->ChildCount() > 0)
        return ANode->FirstChild();
    for (const TTreeNode* node = ANode; node && node != FRoot.get(); node = node->FParent) {
        if (TTreeNode* next = node->NextSibling(); next && node->FParent != nullptr)
            return next;
    }
    return nullptr;
}

// The deepest last descendant of the previous sibling, else the parent, but never the hidden root;
// a detached root gives nullptr.
TTreeNode* TNodeTree::GetPrevious(const TTreeNode* ANode) const {
    if (!ANode || !ANode->FParent)
        return nullptr;
    if (TTreeNode* previous = ANode->PrevSibling()) {
        while (previous->ChildCount() > 0)
            previous = previous->LastChild();
        return previous;
    }
    return ANode->FParent == FRoot.get() ? nullptr : ANode->FParent;
}

// The last node in preorder, or nullptr when the tree is empty.
TTreeNode* TNodeTree::GetLast() const {
    TTreeNode* node = FRoot->LastChild();
    while (node && node->ChildCount() > 0)
        node = node->LastChild();
    return node;
}

// An EndUpdate with no open update does nothing; UpdateEnded comes only when the outermost update
// closes.
void TNodeTree::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Notify([](TNodeTreeObserver& AObserver) { AObserver.UpdateEnded(); });
}

namespace {

// The places of a node and its ancestors among their siblings, from the top.
void PathOf(const TTreeNode* ANode, std::vector<int>& APath) {
    // Parent() stops below the hidden root, so the path starts with a top-level index: child 0 of
    // top-level node 2 gives [2,0].
    APath.clear();
    for (const TTreeNode* node = ANode; node; node = node->Parent())
        APath.push_back(node->Index());
    std::reverse(APath.begin(), APath.end());
}

}  // namespace

// Selected detached nodes are left out, and the result is sorted because the set's order is not
// tree order.
std::vector<TTreeNode*> TNodeTree::SelectedNodes() const {
    std::vector<TTreeNode*> result;
    result.reserve(FSelectedSet.size());
    // Without detached nodes every living node hangs in the tree.
    for (TTreeNode* node : FSelectedSet)
        if (FDetached.empty() || node->IsAttached())
            result.push_back(node);
    if (result.size() < 2)
        return result;
    // Siblings (the usual selection) sort by their places alone; others by
    // their paths from the top.
    const TTreeNode* parent = result.front()->FParent;
    const bool siblings =
        std::all_of(result.begin(), result.end(), [parent](const TTreeNode* ANode) { return ANode->FParent == parent; });
    if (siblings) {
        std::sort(result.begin(), result.end(),
                  [](const TTreeNode* A, const TTreeNode* B) { return A->FIndex < B->FIndex; });
        return result;
    }
    std::vector<std::pair<std::vector<int>, TTreeNode*>> keyed;
    keyed.reserve(result.size());
    for (TTreeNode* node : result) {
        keyed.emplace_back(std::vector<int>(), node);
        PathOf(node, keyed.back().first);
    }
    // Comparing paths as sequences gives preorder: an ancestor's path [2] is a prefix of, and
    // sorts before, its child's [2,0].
    std::sort(keyed.begin(), keyed.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        result[i] = keyed[i].second;
    return result;
}

// Counts the same nodes that SelectedNodes returns.
int TNodeTree::SelectedCount() const {
    if (FDetached.empty())
        return int(FSelectedSet.size());
    int count = 0;
    for (TTreeNode* node : FSelectedSet)
        count += node->IsAttached() ? 1 : 0;
    return count;
}

// Every flag is cleared, detached nodes included, but a SelectionChanged goes out only if an
// attached node was selected.
void TNodeTree::ClearSelection() {
    bool changed = false;
    for (TTreeNode* node : FSelectedSet) {
        changed = changed || node->IsAttached();
        node->FSelected = false;
    }
    FSelectedSet.clear();
    if (changed)
        Notify([](TNodeTreeObserver& AObserver) { AObserver.SelectionChanged(); });
}

// Null and an observer already registered are ignored.
void TNodeTree::AddObserver(TNodeTreeObserver* AObserver) {
    if (AObserver && std::find(FObservers.begin(), FObservers.end(), AObserver) == FObservers.end())
        FObservers.push_back(AObserver);
}

// Removing an observer that is not registered does nothing; while a Notify is running, it walks
// its own copy of the list.
void TNodeTree::RemoveObserver(TNodeTreeObserver* AObserver) {
    FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), AObserver), FObservers.end());
}

}  // namespace zel
