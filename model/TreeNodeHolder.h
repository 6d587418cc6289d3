#pragma once

// Base of every persistent object of the designer's exam document. A holder is
// bound to one node of the document's node tree, and its children are the
// holders of that node's children, in tree order: the tree is the object
// tree, nothing else keeps a child list.

#include <QString>

#include <functional>
#include <vector>

#include "platform/Streams.h"
#include "platform/richtext/RichSearchOptions.h"
#include "platform/tree/NodeTree.h"

namespace zel {

class TTreeNodeHolder;
class TReplaceStyleStorage;
class TZELSectionCollection;

using TOnProgressNotifyEvent = std::function<void(TTreeNodeHolder* ASender, TStream* AStream, bool AIsReading)>;

// Kind bytes of the containers.
enum TZELNodeKind : int {
    nkExam = 0,
    nkCaseStudyExam = 1,
    nkQuestionSet = 2,
    nkTestlet = 3,
    nkExamCollection = 4,
};

// A call the holder cannot take: an operation only containers have, or a
// child added to a holder that is not in a tree. A programming error.
class EAbstractCall : public EZELException {
public:
    explicit EAbstractCall(const char* AOperation);
};

class TTreeNodeHolder : public TTreeNodeData {
public:
    TTreeNodeHolder();
    ~TTreeNodeHolder() override;
    TTreeNodeHolder(const TTreeNodeHolder&) = delete;
    TTreeNodeHolder& operator=(const TTreeNodeHolder&) = delete;

    // Holders alive in the process: a read that fails part-way must free
    // everything it built, and this is how that is checked.
    static int LiveCount();

    // Child AIndex in current tree order (nullptr out of range).
    TTreeNodeHolder* GetItem(int AIndex);
    TTreeNodeHolder* Items(int AIndex) { return GetItem(AIndex); }
    int ItemCount() const;
    int Index() const;
    TTreeNodeHolder* Parent() const;

    TTreeNode* VirtualNode() const { return FVirtualNode; }
    void SetVirtualNode(TTreeNode* ANode) { FVirtualNode = ANode; }
    TNodeTree* ExamVirtualTreeView() const { return FExamVirtualTreeView; }
    void SetExamVirtualTreeView(TNodeTree* ATree) { FExamVirtualTreeView = ATree; }
    TZELSectionCollection* SectionCollectionLink() const { return FSectionCollectionLink; }
    void SetSectionCollectionLink(TZELSectionCollection* ALink) { FSectionCollectionLink = ALink; }

    bool Selected() const;
    void SetSelected(bool ASelected);
    bool Expanded() const;
    void SetExpanded(bool AExpanded);

    virtual QString Caption() const = 0;
    virtual quint8 ObjectTypeByte() const = 0;
    virtual int ImageIndex() const = 0;
    int NodeImageIndex() const override { return ImageIndex(); }
    virtual int NodeKind() const;
    virtual QString TypeAsString() const { return QString(); }
    virtual QString ItemNumberText(int AIndex) const;
    virtual void ReadItem(int AIndex, TStream& ASource);
    virtual void ReadItemWithoutConvert(int AIndex, TStream& ASource);
    virtual void WriteItem(int AIndex, TStream& ADest);
    virtual void WriteItemZEL30Format(int AIndex, TStream& ADest);
    virtual void WriteItemZEL40Format(int AIndex, int ARealIndex, TStream& ADest);
    virtual bool HasChild() const = 0;
    virtual QString PromptForDelete() const = 0;
    virtual QString TitleForDelete() const = 0;
    virtual void Clear() {}
    virtual void ReadFromStream(TStream& ASource);
    virtual void ReadFromStreamWithOutConvert(TStream& ASource);
    virtual void WriteToStream(TStream& ADest);
    virtual void WriteToStreamZEL30Format(TStream& ADest);
    virtual void WriteToStreamZEL40Format(int ARealIndex, TStream& ADest);
    virtual void ReadFromStreamZEL30Format(TStream& ASource);
    virtual void ReadFromStreamZEL40Format(TStream& ASource);
    virtual void DoOnProgressNotify(TTreeNodeHolder* ASender, TStream* AStream, bool AIsReadingProcess);
    // Binds AItem as the last child; returns the caption given to its node.
    virtual QString AddItem(TTreeNodeHolder* AItem);
    virtual void AddItemWithTitle(TTreeNodeHolder* AItem, const QString& ATitle);
    virtual void DeleteItem(int /*AIndexToDelete*/) {}
    virtual void UpdateNodeText();
    virtual void SwapNodes(TTreeNode* /*ANode1*/, TTreeNode* /*ANode2*/) {}
    virtual void NodeMoveToNewParent(TTreeNode* /*ANodeToMove*/, TTreeNode* /*ANewParentNode*/) {}
    virtual void SaveForClipboard(TStream& /*ADest*/) {}
    virtual void ReadItemSectionsForClipboard(TStream& /*ASource*/) {}
    virtual void SaveItemSectionsForClipboard(TStream& /*ADest*/) {}
    virtual bool FindText(const QString& /*ATextToFind*/, TRVESearchOptions /*AOptions*/) { return false; }
    virtual void ReplaceStyle(TReplaceStyleStorage& AStorage);
    virtual void ReplaceStyleZEL30Format(TReplaceStyleStorage& AStorage);
    // The clipboard format of the class ("ZELObject: ..."); empty when the
    // object cannot go to the clipboard.
    virtual QString ClipboardFormat() const { return QString(); }

    // The tree is the child list: nothing to refill. Kept for the callers
    // that ask for it after moving nodes.
    void RebuildDirectItemsList() {}

    // Building objects away from the tree (pasting): AItem gets this holder's
    // links and a node outside the tree that can take children. Attaching
    // moves that node under this holder's node as the last child and gives it
    // its caption, as AddItem would; returns the caption.
    virtual void AddDetachedItem(TTreeNodeHolder* AItem);
    QString AttachDetachedItem(TTreeNodeHolder* AItem);

protected:
    void BindChild(TTreeNodeHolder* AItem, TTreeNode* ANode, const QString& AText);
    // As AddItem for an item that takes no progress chain (a question) under
    // a holder that numbers its children 1, 2, 3...: the node's text, the
    // item's caption and its number, is made when first read.
    void AddNumberedItem(TTreeNodeHolder* AItem);

    TTreeNode* FVirtualNode = nullptr;
    TNodeTree* FExamVirtualTreeView = nullptr;
    TZELSectionCollection* FSectionCollectionLink = nullptr;
};

// Holder of a node; nullptr for a null node or one without a holder.
TTreeNodeHolder* HolderOfNode(const TTreeNode* ANode);

// Move a node before its previous / after its next sibling and renumber both
// moved holders; nothing at the ends.
void MoveNodeUp(TNodeTree* ATree, TTreeNode* ANode);
void MoveNodeDown(TNodeTree* ATree, TTreeNode* ANode);

// Containers pass progress up to their parent, so one handler on the root
// sees all of it.
class TZELProgressNotifier : public TTreeNodeHolder {
public:
    TOnProgressNotifyEvent OnProgressNotify;

    void DoOnProgressNotify(TTreeNodeHolder* ASender, TStream* AStream, bool AIsReadingProcess) override;
    // Adding goes through AddItemWithTitle, which chains the progress.
    void AddItemWithTitle(TTreeNodeHolder* AItem, const QString& ATitle) override;
    void AddDetachedItem(TTreeNodeHolder* AItem) override;

protected:
    void ChainProgress(TTreeNodeHolder* AItem);
};

}  // namespace zel
