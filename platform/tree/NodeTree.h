#pragma once

// Headless tree of nodes, each carrying a caption, two picture numbers and a
// holder object. The exam document keeps its object tree here; a view shows it
// through an adapter that follows the tree's notifications. Nothing here needs
// a screen.

#include <QString>

#include <functional>
#include <memory>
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
    virtual void NodeAboutToBeMoved(TTreeNode* AOldParent, int AOldIndex, TTreeNode* ANewParent,
                                    int ADestination) = 0;
    virtual void NodeMoved(TTreeNode* ANode) = 0;
    virtual void NodeChanged(TTreeNode* ANode) = 0;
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
    // Moves a node (or a detached one) under ANewParent at AIndex (-1 or past
    // the end: last). Moving a node below itself is refused (returns false).
    bool MoveTo(TTreeNode* ANode, TTreeNode* ANewParent, int AIndex = -1);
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

    // Selected nodes in tree order.
    std::vector<TTreeNode*> SelectedNodes() const;
    void ClearSelection();

    void AddObserver(TNodeTreeObserver* AObserver);
    void RemoveObserver(TNodeTreeObserver* AObserver);

private:
    friend class TTreeNode;
    TTreeNode* ParentForApi(TTreeNode* AParent) const { return AParent ? AParent : FRoot.get(); }
    TTreeNode* ParentForObserver(TTreeNode* AParent) const { return AParent == FRoot.get() ? nullptr : AParent; }
    bool IsDetachedRoot(const TTreeNode* ANode) const;
    void Renumber(TTreeNode* AParent, int AFrom);
    void Notify(const std::function<void(TNodeTreeObserver&)>& ACall);

    std::unique_ptr<TTreeNode> FRoot;
    std::vector<std::unique_ptr<TTreeNode>> FDetached;
    std::vector<TNodeTreeObserver*> FObservers;
    int FUpdateCount = 0;
};

}  // namespace zel
