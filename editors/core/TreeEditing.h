#pragma once

// The tree and its answer forms as the create-a-tree and build-list editors
// edit them, without a window: tree nodes (caption, shape, whether they
// accept choices, children in order), the answer choices, and the correct
// answer in the question's form: for a tree in single instance the node of
// every choice, in multiple instance the choices of every node in the order
// they were added, for a list the choices in the correct order. Every edit
// keeps the correct answer naming what exists.
//
// Reading is tolerant where the editor can mend: a parent that does not
// name a node read before puts the node at the top level, and answer
// positions that name nothing mean none. A count past the stream's end
// raises EZELIncorrectFileFormat. Writing puts parents before their
// children (renumbering both streams), so a node dragged under a later one
// stays nested.

#include <QByteArray>
#include <QString>

#include <vector>

#include "model/ZELQuestion.h"

namespace zel {

class TZELCodec;

struct TEditedTreeNode {
    QString Caption;
    int ImageIndex = 0;
    bool AcceptsChoices = false;
    int Parent = -1;
    // Children in their order.
    std::vector<int> Children;
    // Multiple instance: the correct choices, in the order they were added.
    std::vector<int> CorrectChoices;
};

struct TEditedChoice {
    QString Caption;
    // Single instance: the correct node, -1 for none.
    int CorrectNode = -1;
};

class TTreeEdit {
public:
    quint8 QuestionType = qtCreateATree;  // 4, or 5 for build list
    TDragDropType Mode = dtSingleInstance;
    bool ReorderOnly = false;

    std::vector<TEditedTreeNode> Nodes;
    std::vector<int> TopLevel;
    std::vector<TEditedChoice> Choices;
    // Build list: the choices in the correct order.
    std::vector<int> CorrectOrder;

    void Clear();
    int NodeCount() const { return static_cast<int>(Nodes.size()); }
    int ChoiceCount() const { return static_cast<int>(Choices.size()); }

    // A node at the end of its parent's children (-1: the top level).
    int AddNode(const QString& ACaption, int AImageIndex, bool AAcceptsChoices, int AParent = -1);
    // Removes the node with its descendants; choices that belonged to any
    // of them belong to none.
    void RemoveNode(int ANode);
    // A node dragged onto another: with different parents it becomes the
    // target's first child, among siblings it goes before the target when
    // the target comes earlier, after it otherwise. False when the move is
    // refused (the target does not accept choices, or lies under the node).
    bool MoveNode(int ANode, int ATarget);
    bool IsDescendant(int ANode, int AOf) const;

    // A choice at the end; with Reorder Only it joins the correct order.
    int AddChoice(const QString& ACaption);
    // The choice leaves the correct answer everywhere.
    void RemoveChoice(int AChoice);
    // Build list: the captions of a choice and its neighbour swap, and so
    // do their places in the correct order. False at either end.
    bool MoveChoice(int AChoice, bool AUp);

    // A tree: no choice belongs anywhere; a list: the order empties, or
    // with Reorder Only holds every choice in list order.
    void ResetCorrectAnswer();

    // QuestionData in the question's form (plain or scrambled by its
    // version); false when empty.
    bool ReadData(const QByteArray& AData, const TZELCodec& ACodec);
    // CorrectAnswerData; false when empty (the default answer then).
    bool ReadCorrectAnswer(const QByteArray& AData);
    // Reads both of a question (its type, mode and Reorder Only first).
    // True when either stream was empty and must be written.
    bool Read(const TTreeQuestion& AQuestion);
    // Both streams, strings scrambled, parents first.
    QByteArray WriteData() const;
    QByteArray WriteCorrectAnswer() const;
    void Write(TTreeQuestion& AQuestion) const;
    // The nodes in the order they are written: parents before children.
    std::vector<int> WriteOrder() const;

private:
    void RemoveFromParent(int ANode);
    void Renumber(const std::vector<int>& ANewIndex);
};

}  // namespace zel
