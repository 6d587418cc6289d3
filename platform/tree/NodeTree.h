#pragma once

// Headless tree of nodes, each carrying a caption, two picture numbers and a
// holder object. The exam document keeps its object tree here; a view shows it
// through an adapter that follows the tree's notifications. Nothing here needs
// a screen. A node knows its place among its siblings, so finding it costs
// no search.

#include <QString>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace zel {

class TNodeTree;

// Base of whatever a node carries. A node frees a holder it was handed with
// itself; a holder it only links to stays its owner's.
class TTreeNodeData {
public:
    virtual ~TTreeNodeData() = default;
    // The picture number of a node whose pictures were deferred to the
    // holder (TTreeNode::SetDeferredData).
    virtual int NodeImageIndex() const { return 0; }
};

class TTreeNode {
public:
    ~TTreeNode();
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    const QString& Text() const {
        if (FTextNumber >= 0)
            ResolveText();
        return FText;
    }
    int ImageIndex() const {
        ResolveImages();
        return FImageIndex;
    }
    int SelectedIndex() const {
        ResolveImages();
        return FSelectedIndex;
    }
    TTreeNodeData* Holder() const { return FHolder; }
    bool OwnsHolder() const { return FOwnsHolder; }
    void SetText(const QString& AText);
    void SetImageIndex(int AIndex);
    void SetSelectedIndex(int AIndex);
    // Sets the four fields of the node's record at once; the node owns the
    // holder (SetDataLink: the holder stays its owner's).
    void SetData(const QString& AText, int AImageIndex, int ASelectedIndex, std::unique_ptr<TTreeNodeData> AHolder);
    void SetDataLink(const QString& AText, int AImageIndex, int ASelectedIndex, TTreeNodeData* AHolder);
    // The same as SetData with both pictures left to the holder: its
    // NodeImageIndex is asked when a picture number is first read. Deciding a
    // picture can mean decoding what the holder keeps; a tree of thousands of
    // nodes is built far more often than all of its pictures are looked at.
    void SetDeferredData(const QString& AText, std::unique_ptr<TTreeNodeData> AHolder);
    // The same with the text ACaption, a space and ANumber, made when the
    // text is first read: a load numbers thousands of nodes that are never
    // looked at.
    void SetDeferredNumberedData(const QString& ACaption, int ANumber, std::unique_ptr<TTreeNodeData> AHolder);
    // Leaves both pictures to the holder again, as SetDeferredData does.
    void DeferImages();
    // A holder put in its place frees the one the node owned before.
    void SetHolder(std::unique_ptr<TTreeNodeData> AHolder);
    // Gives up the holder without freeing it: the caller owns it now
    // (nullptr when the node only linked to it).
    std::unique_ptr<TTreeNodeData> ReleaseHolder();

    TNodeTree* Tree() const { return FTree; }
    // Parent node; nullptr for a top-level or a detached node.
    TTreeNode* Parent() const;
    // Position among its siblings; -1 for a detached node.
    int Index() const { return FIndex; }
    int ChildCount() const { return FChildren ? static_cast<int>(FChildren->size()) : 0; }
    TTreeNode* Child(int AIndex) const;
    TTreeNode* FirstChild() const { return ChildCount() == 0 ? nullptr : FChildren->front().get(); }
    TTreeNode* LastChild() const { return ChildCount() == 0 ? nullptr : FChildren->back().get(); }
    TTreeNode* NextSibling() const;
    TTreeNode* PrevSibling() const;
    // True while the node hangs in the tree (not detached, nor below a
    // detached node).
    bool IsAttached() const;
    bool HasAsAncestor(const TTreeNode* ANode) const;

    bool Selected() const { return FSelected; }
    bool Expanded() const { return FExpanded; }
    void SetSelected(bool ASelected);
    void SetExpanded(bool AExpanded);

private:
    friend class TNodeTree;
    explicit TTreeNode(TNodeTree* ATree) : FTree(ATree) {}
    // Tells the observers, while the node hangs in the tree.
    void NotifyChanged();
    void ResolveImages() const {
        if (FImagesDeferred)
            ResolveDeferredImages();
    }
    void ResolveDeferredImages() const;
    void ResolveText() const;
    // Puts AHolder in place (owned or linked) and then frees the holder the
    // node owned before.
    void PutHolder(TTreeNodeData* AHolder, bool AOwned);

    // A file's worth of nodes is made at once: the small fields are packed
    // behind the large ones, into 72 bytes (a node of 73 to 88 bytes costs
    // the allocator as much as one of 88).
    TNodeTree* FTree;
    TTreeNode* FParent = nullptr;  // the tree's invisible root for top-level nodes
    // Made with the first child: most nodes of a file are questions, which
    // never have any (a list in place would cost 16 bytes more per node).
    std::unique_ptr<std::vector<std::unique_ptr<TTreeNode>>> FChildren;
    std::vector<std::unique_ptr<TTreeNode>>& Children() {
        if (!FChildren)
            FChildren = std::make_unique<std::vector<std::unique_ptr<TTreeNode>>>();
        return *FChildren;
    }
    // The caption alone while FTextNumber, the number still to be added,
    // is not negative.
    mutable QString FText;
    // Freed with the node while FOwnsHolder; otherwise someone else's.
    TTreeNodeData* FHolder = nullptr;
    int FIndex = -1;
    mutable int FImageIndex = 0;
    mutable int FSelectedIndex = 0;
    // Numbers of nodes among their siblings: far inside 28 bits.
    mutable int FTextNumber : 28 = -1;
    mutable bool FImagesDeferred : 1 = false;
    bool FSelected : 1 = false;
    bool FExpanded : 1 = false;
    bool FOwnsHolder : 1 = false;
};

// What a view needs to follow the tree. Structural changes come in pairs
// around the change; a nullptr parent means the top level. A move names the
// row before which the node goes counted while it still stands in its old
// place, as QAbstractItemModel::beginMoveRows takes it (moving a node down
// among its siblings names the row after its final one).
class TNodeTreeObserver {
public:
    virtual ~TNodeTreeObserver() = default;
    virtual void NodesAboutToBeInserted(TTreeNode* AParent, int AFirst, int ALast) = 0;
    virtual void NodesInserted(TTreeNode* AParent, int AFirst, int ALast) = 0;
    virtual void NodesAboutToBeRemoved(TTreeNode* AParent, int AFirst, int ALast) = 0;
    virtual void NodesRemoved(TTreeNode* AParent, int AFirst, int ALast) = 0;
    // Nodes AFirst..ALast of AOldParent move, in their order, to stand
    // before ADestination of ANewParent; then they stand at ANewFirst..
    // ANewLast of ANewParent.
    virtual void NodesAboutToBeMoved(TTreeNode* AOldParent, int AFirst, int ALast, TTreeNode* ANewParent,
                                     int ADestination) = 0;
    virtual void NodesMoved(TTreeNode* ANewParent, int ANewFirst, int ANewLast) = 0;
    virtual void NodeChanged(TTreeNode* ANode) = 0;
    // The children of AParent change places among themselves, all at once
    // (ReorderChildren); none comes or goes.
    virtual void ChildrenAboutToBeReordered(TTreeNode* /*AParent*/) {}
    virtual void ChildrenReordered(TTreeNode* /*AParent*/) {}
    virtual void SelectionChanged() {}
    virtual void UpdateEnded() {}
};

class TNodeTree {
public:
    TNodeTree();
    ~TNodeTree();
    TNodeTree(const TNodeTree&) = delete;
    TNodeTree& operator=(const TNodeTree&) = delete;

    int TopCount() const { return FRoot->ChildCount(); }
    TTreeNode* Top(int AIndex) const { return FRoot->Child(AIndex); }
    TTreeNode* FirstTop() const { return FRoot->FirstChild(); }

    // Appends a child (AParent nullptr: a top-level node).
    TTreeNode* AddChild(TTreeNode* AParent);
    // Room for ACount children of AParent in all, before they are added.
    void ReserveChildren(TTreeNode* AParent, int ACount);
    TTreeNode* InsertChild(TTreeNode* AParent, int AIndex);
    // A node outside the tree. It can take children, and joins the tree with
    // MoveTo; until then the tree keeps it and frees it with itself.
    TTreeNode* CreateDetached();
    // Frees the node, its subtree and the holders they own.
    void DeleteNode(TTreeNode* ANode);
    // The same for many nodes at once: each run of neighbouring siblings
    // goes in one change, so that a view follows a selection of thousands
    // in a few steps instead of one per node. Nodes below another node of
    // the list go with it.
    void DeleteNodes(const std::vector<TTreeNode*>& ANodes);
    // Moves a node (or a detached one) under ANewParent at AIndex (-1 or past
    // the end: last). Moving a node below itself is refused (returns false).
    bool MoveTo(TTreeNode* ANode, TTreeNode* ANewParent, int AIndex = -1);
    // Moves attached nodes, in the order given, under ANewParent (which is
    // neither one of them nor below one) to stand together from AIndex on
    // (-1: last), counted among the children that stay. Each run of
    // neighbouring siblings moves in one change.
    bool MoveNodes(const std::vector<TTreeNode*>& ANodes, TTreeNode* ANewParent, int AIndex = -1);
    // Puts the children of AParent (nullptr: the top level) in the order of
    // ANewOrder, which holds each of them once, in one change.
    void ReorderChildren(TTreeNode* AParent, const std::vector<TTreeNode*>& ANewOrder);
    // Deletes every node, detached ones too.
    void Clear();

    // Depth-first order over attached nodes: a node, then its children.
    TTreeNode* GetNext(const TTreeNode* ANode) const;
    TTreeNode* GetPrevious(const TTreeNode* ANode) const;
    TTreeNode* GetFirst() const { return FirstTop(); }
    TTreeNode* GetLast() const;

    // Update bracket: observers hear UpdateEnded when the outermost closes.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Selected nodes in tree order. The tree keeps its selected nodes
    // apart: asking for them, counting or clearing them costs the size of
    // the selection, not of the tree (commands ask on every idle pass, and
    // a search selects one node after another through thousands).
    std::vector<TTreeNode*> SelectedNodes() const;
    int SelectedCount() const;
    void ClearSelection();

    void AddObserver(TNodeTreeObserver* AObserver);
    void RemoveObserver(TNodeTreeObserver* AObserver);

private:
    friend class TTreeNode;
    TTreeNode* ParentForApi(TTreeNode* AParent) const { return AParent ? AParent : FRoot.get(); }
    TTreeNode* ParentForObserver(TTreeNode* AParent) const { return AParent == FRoot.get() ? nullptr : AParent; }
    bool IsDetachedRoot(const TTreeNode* ANode) const;
    void Renumber(TTreeNode* AParent, int AFrom);
    // Takes children AFirst..ALast of AParent out in one change and frees
    // them; true when one of them or below them was selected.
    bool RemoveRun(TTreeNode* AParent, int AFirst, int ALast);
    void MoveRun(TTreeNode* AOldParent, int AFirst, int ALast, TTreeNode* ANewParent, int AIndex);
    void Notify(const std::function<void(TNodeTreeObserver&)>& ACall);

    std::unique_ptr<TTreeNode> FRoot;
    std::vector<std::unique_ptr<TTreeNode>> FDetached;
    std::vector<TNodeTreeObserver*> FObservers;
    // Every node whose flag is set, attached or not; a node leaves it when
    // its flag is cleared or it is freed.
    std::unordered_set<TTreeNode*> FSelectedSet;
    int FUpdateCount = 0;
};

}  // namespace zel
