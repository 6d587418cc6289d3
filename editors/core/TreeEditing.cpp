/*
 * Keeps the editable tree of nodes, the answer choices and the correct answer of a create-a-tree
 * or build-list question, and converts them to and from the question's two byte streams. Nodes
 * live in one vector addressed by index, each naming its Parent and ordered Children, with
 * TopLevel holding the roots; choices are named by index from CorrectNode, CorrectChoices and
 * CorrectOrder. Edits that remove or move entries renumber these references in the same step. Read
 * sets the type, mode and Reorder Only before parsing, because both readers branch on them.
 */
#include "editors/core/TreeEditing.h"

#include "model/QuestionKinds.h"
#include "model/ZELStream.h"
#include "model/ZELVersionStreams.h"

#include <algorithm>
#include <functional>

namespace zel {

namespace {

// True for 0 to ACount - 1; used to drop any index that names nothing.
bool Inside(int AIndex, int ACount) { return AIndex >= 0 && AIndex < ACount; }

// Removes every occurrence, not just the first.
void EraseValue(std::vector<int>& AList, int AValue) {
    AList.erase(std::remove(AList.begin(), AList.end(), AValue), AList.end());
}

}  // namespace

void TTreeEdit::Clear() {
    Nodes.clear();
    TopLevel.clear();
    Choices.clear();
    CorrectOrder.clear();
}

int TTreeEdit::AddNode(const QString& ACaption, int AImageIndex, bool AAcceptsChoices, int AParent) {
    TEditedTreeNode node;
    node.Caption = ACaption;
    node.ImageIndex = AImageIndex;
    node.AcceptsChoices = AAcceptsChoices;
    // A parent outside the current nodes, -1 included, makes a top-level node.
    node.Parent = Inside(AParent, NodeCount()) ? AParent : -1;
    Nodes.push_back(node);
    const int index = NodeCount() - 1;
    (node.Parent >= 0 ? Nodes[size_t(node.Parent)].Children : TopLevel).push_back(index);
    return index;
}

bool TTreeEdit::IsDescendant(int ANode, int AOf) const {
    // Walks the parent chain upward from ANode's parent, so a node is not its own descendant; the
    // guard ends the walk after NodeCount() + 1 steps even if the parent links form a loop.
    for (int p = Inside(ANode, NodeCount()) ? Nodes[size_t(ANode)].Parent : -1, guard = 0; p >= 0 && guard <= NodeCount();
         p = Nodes[size_t(p)].Parent, ++guard)
        if (p == AOf)
            return true;
    return false;
}

void TTreeEdit::RemoveFromParent(int ANode) {
    const int parent = Nodes[size_t(ANode)].Parent;
    EraseValue(parent >= 0 ? Nodes[size_t(parent)].Children : TopLevel, ANode);
}

void TTreeEdit::Renumber(const std::vector<int>& ANewIndex) {
    // Maps an old index to its new one; -1 and any index outside the table map to -1, which means
    // gone.
    const auto map = [&](int AOld) { return Inside(AOld, int(ANewIndex.size())) ? ANewIndex[size_t(AOld)] : -1; };
    std::vector<TEditedTreeNode> kept;
    for (int i = 0; i < NodeCount(); ++i)
        if (ANewIndex[size_t(i)] >= 0)
            kept.push_back(std::move(Nodes[size_t(i)]));
    Nodes = std::move(kept);
    const auto mapList = [&](std::vector<int>& AList) {
        std::vector<int> mapped;
        for (int old : AList)
            if (map(old) >= 0)
                mapped.push_back(map(old));
        AList = std::move(mapped);
    };
    // Parents, children and TopLevel drop removed nodes and take the new numbers; a choice whose
    // correct node went belongs to none.
    for (TEditedTreeNode& node : Nodes) {
        node.Parent = map(node.Parent);
        mapList(node.Children);
    }
    mapList(TopLevel);
    for (TEditedChoice& choice : Choices)
        choice.CorrectNode = map(choice.CorrectNode);
}

void TTreeEdit::RemoveNode(int ANode) {
    if (!Inside(ANode, NodeCount()))
        return;
    // Detached first so the parent's list no longer names it. Five nodes, removing node 1 whose
    // child is 3, gives new indexes [0, -1, 1, -1, 2].
    RemoveFromParent(ANode);
    std::vector<int> newIndex(size_t(NodeCount()), 0);
    for (int i = 0; i < NodeCount(); ++i)
        if (i == ANode || IsDescendant(i, ANode))
            newIndex[size_t(i)] = -1;
    int next = 0;
    for (int& index : newIndex)
        if (index >= 0)
            index = next++;
    Renumber(newIndex);
}

bool TTreeEdit::MoveNode(int ANode, int ATarget) {
    if (!Inside(ANode, NodeCount()) || !Inside(ATarget, NodeCount()) || ANode == ATarget ||
        !Nodes[size_t(ATarget)].AcceptsChoices || IsDescendant(ATarget, ANode))
        return false;
    TEditedTreeNode& node = Nodes[size_t(ANode)];
    const int targetParent = Nodes[size_t(ATarget)].Parent;
    // With a different parent the node becomes the target's first child, so the target itself
    // becomes the parent.
    if (node.Parent != targetParent) {
        RemoveFromParent(ANode);
        node.Parent = ATarget;
        auto& children = Nodes[size_t(ATarget)].Children;
        children.insert(children.begin(), ANode);
        return true;
    }
    std::vector<int>& siblings = targetParent >= 0 ? Nodes[size_t(targetParent)].Children : TopLevel;
    const auto at = [&](int AIndex) { return int(std::find(siblings.begin(), siblings.end(), AIndex) - siblings.begin()); };
    // Measured before the erase. Siblings [a, b, c]: dropping c on a inserts before a, giving [c,
    // a, b]; dropping a on c erases a to [b, c], t is 1, and a goes in at 2, giving [b, c, a].
    const bool targetEarlier = at(ATarget) < at(ANode);
    EraseValue(siblings, ANode);
    const int t = at(ATarget);
    siblings.insert(siblings.begin() + (targetEarlier ? t : t + 1), ANode);
    return true;
}

int TTreeEdit::AddChoice(const QString& ACaption) {
    Choices.push_back({ACaption, -1});
    const int index = ChoiceCount() - 1;
    // With Reorder Only the correct order holds every choice, so a new choice joins its end.
    if (QuestionType == qtBuildListAndReorder && ReorderOnly)
        CorrectOrder.push_back(index);
    return index;
}

void TTreeEdit::RemoveChoice(int AChoice) {
    if (!Inside(AChoice, ChoiceCount()))
        return;
    // Erases the choice and moves later numbers down one: removing 1 from [0, 2, 1] gives [0, 1].
    const auto renumber = [AChoice](std::vector<int>& AList) {
        EraseValue(AList, AChoice);
        for (int& c : AList)
            if (c > AChoice)
                --c;
    };
    for (TEditedTreeNode& node : Nodes)
        renumber(node.CorrectChoices);
    renumber(CorrectOrder);
    Choices.erase(Choices.begin() + AChoice);
}

bool TTreeEdit::MoveChoice(int AChoice, bool AUp) {
    const int other = AUp ? AChoice - 1 : AChoice + 1;
    if (!Inside(AChoice, ChoiceCount()) || !Inside(other, ChoiceCount()))
        return false;
    // Only captions trade places, so CorrectNode and CorrectChoices keep their slots while
    // CorrectOrder is remapped: [2, 0, 1] with choice 0 moved down becomes [2, 1, 0].
    std::swap(Choices[size_t(AChoice)].Caption, Choices[size_t(other)].Caption);
    // The order follows the texts.
    for (int& c : CorrectOrder)
        c = c == AChoice ? other : c == other ? AChoice : c;
    return true;
}

void TTreeEdit::ResetCorrectAnswer() {
    for (TEditedChoice& choice : Choices)
        choice.CorrectNode = -1;
    for (TEditedTreeNode& node : Nodes)
        node.CorrectChoices.clear();
    CorrectOrder.clear();
    if (QuestionType == qtBuildListAndReorder && ReorderOnly)
        for (int i = 0; i < ChoiceCount(); ++i)
            CorrectOrder.push_back(i);
}

bool TTreeEdit::ReadData(const QByteArray& AData, const TZELCodec& ACodec) {
    // Clearing first means an empty stream leaves no nodes and no choices.
    Clear();
    if (AData.isEmpty())
        return false;
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
        if (QuestionType == qtCreateATree) {
            const qint32 count = TQuestion::ReadDataCount(data, ACodec.MinItemSize() + 9);
            for (qint32 i = 0; i < count; ++i) {
                const QString caption = ACodec.ReadString(data);
                const qint32 image = ReadStreamInteger(data);
                const bool accepts = ReadStreamBoolean(data);
                const qint32 parent = ReadStreamInteger(data);
                // A parent not read before: the top level.
                AddNode(caption, image, accepts, parent < i ? parent : -1);
            }
        }
        // The choices follow the nodes in both question types.
        const qint32 count = TQuestion::ReadDataCount(data, ACodec.MinItemSize());
        for (qint32 i = 0; i < count; ++i)
            Choices.push_back({ACodec.ReadString(data), -1});
    });
    return true;
}

bool TTreeEdit::ReadCorrectAnswer(const QByteArray& AData) {
    // The reset gives the default answer that stays when the stream is empty; the order is then
    // cleared so a read list replaces the Reorder Only default instead of adding to it.
    ResetCorrectAnswer();
    if (AData.isEmpty())
        return false;
    CorrectOrder.clear();
    DecodeQuestionBytes([&] {
        TMemoryStream data(AData);
        if (QuestionType == qtBuildListAndReorder) {
            const qint32 count = TQuestion::ReadDataCount(data, 4);
            for (qint32 i = 0; i < count; ++i) {
                const qint32 c = ReadStreamInteger(data);
                // Choices out of range and repeats are dropped.
                if (Inside(c, ChoiceCount()) &&
                    std::find(CorrectOrder.begin(), CorrectOrder.end(), c) == CorrectOrder.end())
                    CorrectOrder.push_back(c);
            }
        } else if (Mode == dtSingleInstance) {
            const qint32 count = TQuestion::ReadDataCount(data, 4);
            for (qint32 i = 0; i < count; ++i) {
                const qint32 node = ReadStreamInteger(data);
                // Entry i is the node of choice i; entries past the last choice are read and
                // ignored, and an invalid node means none.
                if (i < ChoiceCount())
                    Choices[size_t(i)].CorrectNode = Inside(node, NodeCount()) ? node : -1;
            }
        } else {
            const qint32 count = TQuestion::ReadDataCount(data, 4);
            for (qint32 i = 0; i < count; ++i) {
                const qint32 k = TQuestion::ReadDataCount(data, 4);
                for (qint32 j = 0; j < k; ++j) {
                    const qint32 c = ReadStreamInteger(data);
                    // Entries for nodes past the last one are still read, so the stream stays
                    // aligned, and then dropped.
                    if (i < NodeCount() && Inside(c, ChoiceCount())) {
                        std::vector<int>& list = Nodes[size_t(i)].CorrectChoices;
                        if (std::find(list.begin(), list.end(), c) == list.end())
                            list.push_back(c);
                    }
                }
            }
        }
    });
    return true;
}

bool TTreeEdit::Read(const TTreeQuestion& AQuestion) {
    // These three come first: ReadData and ReadCorrectAnswer branch on them.
    QuestionType = AQuestion.QuestionKindType();
    Mode = AQuestion.DragDropType();
    ReorderOnly = AQuestion.ReorderOnly();
    const bool data = ReadData(AQuestion.QuestionData().Bytes(), AQuestion.DataCodec());
    const bool answer = ReadCorrectAnswer(AQuestion.CorrectAnswerData().Bytes());
    return !data || !answer;
}

std::vector<int> TTreeEdit::WriteOrder() const {
    std::vector<int> order;
    // Depth-first, each parent before its children in Children order; only nodes reachable from
    // TopLevel are listed.
    std::function<void(int)> visit = [&](int ANode) {
        order.push_back(ANode);
        for (int child : Nodes[size_t(ANode)].Children)
            visit(child);
    };
    for (int top : TopLevel)
        visit(top);
    return order;
}

QByteArray TTreeEdit::WriteData() const {
    const TZELCodec& codec = ModeScrambledCodec();
    TMemoryStream data;
    if (QuestionType == qtCreateATree) {
        const std::vector<int> order = WriteOrder();
        // position[i] is node i's place in the written order; parents are written as that place,
        // so on reading every parent comes before its child.
        std::vector<int> position(size_t(NodeCount()), -1);
        for (int i = 0; i < int(order.size()); ++i)
            position[size_t(order[size_t(i)])] = i;
        WriteStreamInteger(qint32(order.size()), data);
        for (int index : order) {
            const TEditedTreeNode& node = Nodes[size_t(index)];
            codec.WriteString(node.Caption, data);
            WriteStreamInteger(node.ImageIndex, data);
            WriteStreamBoolean(node.AcceptsChoices, data);
            WriteStreamInteger(node.Parent >= 0 ? position[size_t(node.Parent)] : -1, data);
        }
    }
    WriteStreamInteger(ChoiceCount(), data);
    for (const TEditedChoice& choice : Choices)
        codec.WriteString(choice.Caption, data);
    return data.Bytes();
}

QByteArray TTreeEdit::WriteCorrectAnswer() const {
    TMemoryStream data;
    if (QuestionType == qtBuildListAndReorder) {
        WriteStreamInteger(qint32(CorrectOrder.size()), data);
        for (int c : CorrectOrder)
            WriteStreamInteger(c, data);
        return data.Bytes();
    }
    // Nodes are renumbered by write order here too, so node numbers in the answer match WriteData;
    // choice numbers need no mapping.
    const std::vector<int> order = WriteOrder();
    std::vector<int> position(size_t(NodeCount()), -1);
    for (int i = 0; i < int(order.size()); ++i)
        position[size_t(order[size_t(i)])] = i;
    if (Mode == dtSingleInstance) {
        WriteStreamInteger(ChoiceCount(), data);
        for (const TEditedChoice& choice : Choices)
            WriteStreamInteger(Inside(choice.CorrectNode, NodeCount()) ? position[size_t(choice.CorrectNode)] : -1,
                               data);
    } else {
        WriteStreamInteger(qint32(order.size()), data);
        for (int index : order) {
            const std::vector<int>& list = Nodes[size_t(index)].CorrectChoices;
            WriteStreamInteger(qint32(list.size()), data);
            for (int c : list)
                WriteStreamInteger(c, data);
        }
    }
    return data.Bytes();
}

void TTreeEdit::Write(TTreeQuestion& AQuestion) const {
    AQuestion.QuestionData().SetBytes(WriteData());
    AQuestion.CorrectAnswerData().SetBytes(WriteCorrectAnswer());
}

}  // namespace zel
