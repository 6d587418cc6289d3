#pragma once

// A family of small types: what a create-a-tree question stores and every
// answer to it, each with one decoder and one encoder of its byte layout,
// pure values that run without a screen.
//
// Layouts (int32 little-endian, Boolean one byte):
//   question data:  N, N x (caption, image index, accepts-choices byte,
//                   parent index or -1; parents before children), then the
//                   choice list of BuildListAndReorderKind.h
//   placement:      single instance: K, K x node index or -1 (one entry
//                   per choice); multiple instance: N, N x (m, m x choice
//                   index in placing order) (one list per node)
//   correct answer: a placement; a single-instance one may end early, the
//                   choices past its entries being distractors
//   state:          a placement, target focus, source focus, WasActivity
// Question data and correct answers that do not hold together raise
// EZELIncorrectFileFormat; a damaged state decodes as "no answer".

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "model/ZELQuestion.h"

namespace zel {

class TStream;
class TZELCodec;

struct TTreeStructureNode {
    QString Caption;
    qint32 ImageIndex = 0;
    bool AcceptsChoices = false;
    qint32 Parent = -1;
    bool operator==(const TTreeStructureNode&) const = default;
};

struct TCreateATreeData {
    std::vector<TTreeStructureNode> Nodes;
    QStringList Choices;

    int NodeCount() const { return int(Nodes.size()); }
    int ChoiceCount() const { return int(Choices.size()); }
    // Empty bytes decode as no nodes and no choices.
    static TCreateATreeData Decode(const QByteArray& ABytes, const TZELCodec& ACodec);
    QByteArray Encode(const TZELCodec& ACodec) const;
    static TCreateATreeData Of(const TTreeQuestion& AQuestion);
    bool operator==(const TCreateATreeData&) const = default;
};

// Where choices stand under the nodes.
struct TCreateATreePlacement {
    TDragDropType Mode = dtSingleInstance;
    // Single instance: the node of every choice, -1 when it is not placed
    // (in a correct answer: a distractor).
    std::vector<qint32> NodeOfChoice;
    // Multiple instance: the choices under every node, in placing order.
    std::vector<std::vector<qint32>> ChoicesOfNode;

    // Nothing placed.
    static TCreateATreePlacement Empty(TDragDropType AMode, const TCreateATreeData& AData);
    // One entry per choice or one list per node of AData, every index
    // naming an entry; raises EZELIncorrectFileFormat otherwise. With
    // AFewerChoices a single-instance placement may hold fewer entries than
    // there are choices: the choices past them are unplaced.
    static TCreateATreePlacement Read(TStream& ASource, TDragDropType AMode, const TCreateATreeData& AData,
                                      bool AFewerChoices = false);
    void Write(TStream& ADest) const;
    bool operator==(const TCreateATreePlacement&) const = default;
};

struct TCreateATreeAnswer {
    TCreateATreePlacement Placement;

    static TCreateATreeAnswer Decode(const QByteArray& ABytes, TDragDropType AMode, const TCreateATreeData& AData);
    QByteArray Encode() const;
    // The stored correct answer; nullopt when none is stored.
    static std::optional<TCreateATreeAnswer> Of(const TTreeQuestion& AQuestion, const TCreateATreeData& AData);
    bool operator==(const TCreateATreeAnswer&) const = default;
};

struct TCreateATreeState {
    TCreateATreePlacement Placement;
    qint32 TargetFocus = -1;
    qint32 SourceFocus = -1;
    bool WasActivity = false;

    // A choice stands under a node once at most.
    static std::optional<TCreateATreeState> Decode(const QByteArray& ABytes, TDragDropType AMode,
                                                   const TCreateATreeData& AData);
    QByteArray Encode() const;
    static TCreateATreeState Untouched(TDragDropType AMode, const TCreateATreeData& AData);

    // Empty until the candidate changed something, then the kind's name.
    QString ReviewString() const;
    // Single instance, per choice: a choice with a correct node counts in n
    // and adds 1 under that node, takes 1 off under another; a distractor
    // (every choice when no answer is stored) counts in n once placed.
    // Multiple instance, per node: every correct choice counts in n and adds
    // 1 when placed there; every other placed choice takes 1 off.
    int Score(const std::optional<TCreateATreeAnswer>& ACorrect, int APoints) const;
    bool operator==(const TCreateATreeState&) const = default;
};

}  // namespace zel
