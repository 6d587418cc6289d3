/*
 * Gives model objects a place in a node tree: each holder is bound to one tree node, which owns
 * it. Through that node the holder reads its children, its index, its selection and its expansion.
 * Children are added bound or detached, captioned with their caption and a 1-based number, and
 * renumbered when they move. Streams write a count followed by each child; the ZEL40 form of
 * case-study exams and collections prefixes each child with its length. Reads go through per-child
 * virtuals that raise EAbstractCall in the base. TZELProgressNotifier chains the notifier children
 * added through its AddDetachedItem or AddItemWithTitle to its own progress handler.
 */
#include "model/TreeNodeHolder.h"

#include <QStringBuilder>

#include "model/ExamEncryption.h"
#include "model/ZELStream.h"
#include "platform/ZELException.h"

namespace zel {

EAbstractCall::EAbstractCall(const char* AOperation)
    : EZELException(QStringLiteral("Invalid call: %1").arg(QLatin1String(AOperation))) {}

namespace {

// Raised by each holder's constructor and lowered by each destructor, across all holder types.
int GLiveHolders = 0;

}  // namespace

TTreeNodeHolder::TTreeNodeHolder() { ++GLiveHolders; }

TTreeNodeHolder::~TTreeNodeHolder() { --GLiveHolders; }

int TTreeNodeHolder::LiveCount() { return GLiveHolders; }

TTreeNodeHolder* HolderOfNode(const TTreeNode* ANode) {
    // Null for a null node or for node data that is not a holder.
    return ANode ? dynamic_cast<TTreeNodeHolder*>(ANode->Holder()) : nullptr;
}

// ---- structure ----

TTreeNodeHolder* TTreeNodeHolder::GetItem(int AIndex) {
    // A holder not yet bound to a node has no children, index -1 and no parent, and is neither
    // selected nor expanded; the setters then do nothing.
    return FVirtualNode ? HolderOfNode(FVirtualNode->Child(AIndex)) : nullptr;
}

int TTreeNodeHolder::ItemCount() const { return FVirtualNode ? FVirtualNode->ChildCount() : 0; }

int TTreeNodeHolder::Index() const { return FVirtualNode ? FVirtualNode->Index() : -1; }

TTreeNodeHolder* TTreeNodeHolder::Parent() const {
    return FVirtualNode ? HolderOfNode(FVirtualNode->Parent()) : nullptr;
}

bool TTreeNodeHolder::Selected() const { return FVirtualNode && FVirtualNode->Selected(); }
void TTreeNodeHolder::SetSelected(bool ASelected) {
    if (FVirtualNode)
        FVirtualNode->SetSelected(ASelected);
}
bool TTreeNodeHolder::Expanded() const { return FVirtualNode && FVirtualNode->Expanded(); }
void TTreeNodeHolder::SetExpanded(bool AExpanded) {
    if (FVirtualNode)
        FVirtualNode->SetExpanded(AExpanded);
}

// Each of these raises unless a subclass overrides it.
int TTreeNodeHolder::NodeKind() const { throw EAbstractCall("NodeKind"); }

// Numbers are 1-based: index 0 reads 1.
QString TTreeNodeHolder::ItemNumberText(int AIndex) const { return QString::number(AIndex + 1); }

void TTreeNodeHolder::ReadItem(int, TStream&) { throw EAbstractCall("ReadItem"); }

void TTreeNodeHolder::ReadItemWithoutConvert(int, TStream&) { throw EAbstractCall("ReadItemWithoutConvert"); }

void TTreeNodeHolder::DoOnProgressNotify(TTreeNodeHolder*, TStream*, bool) { throw EAbstractCall("DoOnProgressNotify"); }

// A child index with no holder writes nothing.
void TTreeNodeHolder::WriteItem(int AIndex, TStream& ADest) {
    if (TTreeNodeHolder* item = GetItem(AIndex))
        item->WriteToStream(ADest);
}

void TTreeNodeHolder::WriteItemZEL30Format(int AIndex, TStream& ADest) {
    if (TTreeNodeHolder* item = GetItem(AIndex))
        item->WriteToStreamZEL30Format(ADest);
}

void TTreeNodeHolder::WriteItemZEL40Format(int AIndex, int ARealIndex, TStream& ADest) {
    if (TTreeNodeHolder* item = GetItem(AIndex))
        item->WriteToStreamZEL40Format(ARealIndex, ADest);
}

// ---- adding and captions ----

void TTreeNodeHolder::BindChild(TTreeNodeHolder* AItem, TTreeNode* ANode, const QString& AText) {
    // The child takes its parent's section link and tree before the node takes it over.
    AItem->FSectionCollectionLink = FSectionCollectionLink;
    AItem->FExamVirtualTreeView = FExamVirtualTreeView;
    AItem->FVirtualNode = ANode;
    // From here on the node owns the holder; its pictures are decided when
    // first read.
    ANode->SetDeferredData(AText, std::unique_ptr<TTreeNodeData>(AItem));
}

QString TTreeNodeHolder::AddItem(TTreeNodeHolder* AItem) {
    // Built in one piece: a load adds every question of a file here.
    const QString text = AItem->Caption() % QLatin1Char(' ') % ItemNumberText(ItemCount());
    AddItemWithTitle(AItem, text);
    return text;
}

void TTreeNodeHolder::AddNumberedItem(TTreeNodeHolder* AItem) {
    TNodeTree* tree = FExamVirtualTreeView;
    if (!tree || !FVirtualNode)
        throw EAbstractCall("AddItem on a holder outside the tree");
    // Fixed here, before AddChild makes the new node count among the children.
    const int number = ItemCount() + 1;
    TTreeNode* node = tree->AddChild(FVirtualNode);
    AItem->FSectionCollectionLink = FSectionCollectionLink;
    AItem->FExamVirtualTreeView = FExamVirtualTreeView;
    AItem->FVirtualNode = node;
    // Caption and number go to the node separately, rather than joined into one text as AddItem
    // does.
    node->SetDeferredNumberedData(AItem->Caption(), number, std::unique_ptr<TTreeNodeData>(AItem));
}

void TTreeNodeHolder::AddItemWithTitle(TTreeNodeHolder* AItem, const QString& ATitle) {
    TNodeTree* tree = FExamVirtualTreeView;
    // Without a bound node there is nowhere to keep the child; the caller
    // still owns it when this raises.
    if (!tree || !FVirtualNode)
        throw EAbstractCall("AddItem on a holder outside the tree");
    BindChild(AItem, tree->AddChild(FVirtualNode), ATitle);
}

void TTreeNodeHolder::AddDetachedItem(TTreeNodeHolder* AItem) {
    if (!FExamVirtualTreeView)
        throw EAbstractCall("AddDetachedItem without a tree");
    // A detached node is captioned without a number; AttachDetachedItem numbers it when it moves
    // under a parent.
    BindChild(AItem, FExamVirtualTreeView->CreateDetached(), AItem->Caption());
}

QString TTreeNodeHolder::AttachDetachedItem(TTreeNodeHolder* AItem) {
    // Numbered by the count before the move, so the child gets the next number. Without a tree, a
    // bound parent or a child node nothing moves, but the text is still returned.
    const QString text = AItem->Caption() + QLatin1Char(' ') + ItemNumberText(ItemCount());
    if (FExamVirtualTreeView && FVirtualNode && AItem->FVirtualNode) {
        FExamVirtualTreeView->MoveTo(AItem->FVirtualNode, FVirtualNode);
        AItem->FVirtualNode->SetText(text);
    }
    return text;
}

void TTreeNodeHolder::UpdateNodeText() {
    // Only children are renumbered; a holder with no parent keeps its text.
    if (!Parent() || !FVirtualNode)
        return;
    FVirtualNode->SetText(Caption() + QLatin1Char(' ') + QString::number(FVirtualNode->Index() + 1));
}

// ---- streams ----

void TTreeNodeHolder::WriteToStream(TStream& ADest) {
    const int count = ItemCount();
    WriteStreamInteger(count, ADest);
    for (int i = 0; i < count; ++i)
        WriteItem(i, ADest);
}

void TTreeNodeHolder::WriteToStreamZEL30Format(TStream& ADest) {
    const int count = ItemCount();
    WriteStreamInteger(count, ADest);
    for (int i = 0; i < count; ++i)
        WriteItemZEL30Format(i, ADest);
}

void TTreeNodeHolder::WriteToStreamZEL40Format(int /*ARealIndex*/, TStream& ADest) {
    // ARealIndex is not used: each child is written with its position i as its real index.
    const int kind = NodeKind();
    const bool sizePrefix = kind == nkCaseStudyExam || kind == nkExamCollection;
    const int count = ItemCount();
    WriteStreamInteger(count, ADest);
    for (int i = 0; i < count; ++i) {
        // A child may install a key block of its own while it writes.
        const QByteArray keyBlock = CurrentKeyBlock().Bytes();
        qint64 prefixAt = 0;
        if (sizePrefix) {
            prefixAt = ADest.Position();
            // A placeholder 0 reserves the 5 scrambled bytes, patched once the child's length is
            // known.
            WriteScrambledInt40(0, ADest);
        }
        WriteItemZEL40Format(i, i, ADest);
        if (sizePrefix) {
            const qint64 end = ADest.Position();
            ADest.SetPosition(prefixAt);
            // The length excludes the 5 prefix bytes; e.g. a prefix at 100 and an end at 345 store
            // 240. The stream then returns to the end for the next child.
            WriteScrambledInt40(static_cast<qint32>(end - prefixAt - 5), ADest);
            ADest.SetPosition(end);
        }
        // Putting the saved block back means every child starts from the parent's key block,
        // whatever the previous child installed.
        CurrentKeyBlock().SetBytes(keyBlock);
    }
}

namespace {

// Every stored child needs at least its type byte.
void ReadChildren(TTreeNodeHolder& AHolder, TStream& ASource, bool AConvert) {
    const qint32 count = ReadStreamInteger(ASource);
    scramble::CheckCount(ASource, count, 1);
    for (qint32 i = 0; i < count; ++i) {
        if (AConvert)
            AHolder.ReadItem(i, ASource);
        else
            AHolder.ReadItemWithoutConvert(i, ASource);
    }
}

}  // namespace

void TTreeNodeHolder::ReadFromStream(TStream& ASource) { ReadChildren(*this, ASource, true); }
void TTreeNodeHolder::ReadFromStreamWithOutConvert(TStream& ASource) { ReadChildren(*this, ASource, false); }
// The ZEL30 and ZEL40 readers are the converting read; only writing differs by format here.
void TTreeNodeHolder::ReadFromStreamZEL30Format(TStream& ASource) { ReadFromStream(ASource); }
void TTreeNodeHolder::ReadFromStreamZEL40Format(TStream& ASource) { ReadFromStream(ASource); }

// Recurses through every child, skipping indexes with no holder.
void TTreeNodeHolder::ReplaceStyle(TReplaceStyleStorage& AStorage) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i)
        if (TTreeNodeHolder* item = GetItem(i))
            item->ReplaceStyle(AStorage);
}

void TTreeNodeHolder::ReplaceStyleZEL30Format(TReplaceStyleStorage& AStorage) {
    const int count = ItemCount();
    for (int i = 0; i < count; ++i)
        if (TTreeNodeHolder* item = GetItem(i))
            item->ReplaceStyleZEL30Format(AStorage);
}

// ---- moving ----

void MoveNodeUp(TNodeTree* ATree, TTreeNode* ANode) {
    if (!ATree || !ANode)
        return;
    TTreeNode* previous = ANode->PrevSibling();
    // A first child cannot go up and the call does nothing, as MoveNodeDown does for a last child.
    if (!previous)
        return;
    // Only the moved node and its former neighbour are renumbered here; the other siblings keep
    // their texts.
    ATree->MoveTo(ANode, ANode->Parent(), ANode->Index() - 1);
    if (TTreeNodeHolder* holder = HolderOfNode(ANode))
        holder->UpdateNodeText();
    if (TTreeNodeHolder* holder = HolderOfNode(previous))
        holder->UpdateNodeText();
}

void MoveNodeDown(TNodeTree* ATree, TTreeNode* ANode) {
    if (!ATree || !ANode)
        return;
    TTreeNode* next = ANode->NextSibling();
    if (!next)
        return;
    ATree->MoveTo(ANode, ANode->Parent(), ANode->Index() + 1);
    if (TTreeNodeHolder* holder = HolderOfNode(ANode))
        holder->UpdateNodeText();
    if (TTreeNodeHolder* holder = HolderOfNode(next))
        holder->UpdateNodeText();
}

// ---- progress ----

void TZELProgressNotifier::DoOnProgressNotify(TTreeNodeHolder* /*ASender*/, TStream* AStream, bool AIsReadingProcess) {
    // With no handler set, nothing is reported.
    if (!OnProgressNotify)
        return;
    // A failing progress display must not stop a load or a save; a Cancel
    // chosen there stops the work.
    try {
        OnProgressNotify(this, AStream, AIsReadingProcess);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
    }
}

void TZELProgressNotifier::ChainProgress(TTreeNodeHolder* AItem) {
    if (auto* notifier = dynamic_cast<TZELProgressNotifier*>(AItem))
        notifier->OnProgressNotify = [this](TTreeNodeHolder* ASender, TStream* AStream, bool AIsReading) {
            DoOnProgressNotify(ASender, AStream, AIsReading);
        };
}

void TZELProgressNotifier::AddDetachedItem(TTreeNodeHolder* AItem) {
    TTreeNodeHolder::AddDetachedItem(AItem);
    // Chained after the base call, which raises without a tree, so a failed add chains nothing.
    ChainProgress(AItem);
}

void TZELProgressNotifier::AddItemWithTitle(TTreeNodeHolder* AItem, const QString& ATitle) {
    TTreeNodeHolder::AddItemWithTitle(AItem, ATitle);
    ChainProgress(AItem);
}

}  // namespace zel
