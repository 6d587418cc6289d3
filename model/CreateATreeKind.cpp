/*
 * Decodes and encodes what a create-a-tree question stores, its correct answer and the candidate's
 * state, and scores a state. The question data must be decoded first, because every placement is
 * checked against its node and choice counts through ReadIndex. Question data and answers decode
 * inside DecodeKindData and the state inside DecodeKindState, whose lambda also returns nullopt
 * when a node holds a choice twice. Score compares the state's placement with the answer's entry
 * by entry and hands the tally s and the count n to PartialCreditScore.
 */
#include "model/CreateATreeKind.h"

#include <algorithm>

#include "model/BuildListAndReorderKind.h"
#include "model/KindDecoding.h"
#include "model/PartialCredit.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"

namespace zel {

namespace {

// Caption, image index, accepts-choices byte, parent index.
qint64 NodeMinSize(const TZELCodec& ACodec) { return ACodec.MinItemSize() + 4 + 1 + 4; }

// Accepts ALow up to ACount - 1; for example, ReadIndex(source, -1, 3) accepts -1, 0, 1 and 2 and
// rejects 3.
qint32 ReadIndex(TStream& ASource, qint32 ALow, int ACount) {
    const qint32 index = ReadStreamInteger(ASource);
    if (index < ALow || index >= ACount)
        RaiseDamagedKindData();
    return index;
}

}  // namespace

// ---- question data ----

TCreateATreeData TCreateATreeData::Decode(const QByteArray& ABytes, const TZELCodec& ACodec) {
    // Empty bytes give no nodes and no choices without reading anything.
    if (ABytes.isEmpty())
        return {};
    return DecodeKindData([&] {
        TCreateATreeData data;
        TMemoryStream source(ABytes);
        // The count is read through TQuestion::ReadDataCount with the smallest node size, that is,
        // the codec's smallest item plus 9 bytes.
        const qint32 count = TQuestion::ReadDataCount(source, NodeMinSize(ACodec));
        data.Nodes.reserve(count);
        for (qint32 i = 0; i < count; ++i) {
            TTreeStructureNode node;
            node.Caption = ACodec.ReadString(source);
            node.ImageIndex = ReadStreamInteger(source);
            node.AcceptsChoices = ReadStreamBoolean(source);
            // Parents come before their children.
            node.Parent = ReadIndex(source, -1, i);
            data.Nodes.push_back(node);
        }
        data.Choices = ReadTreeChoices(source, ACodec);
        return data;
    });
}

QByteArray TCreateATreeData::Encode(const TZELCodec& ACodec) const {
    TMemoryStream dest;
    // Written in Decode's order, but the parents-before-children rule is not checked on the way
    // out.
    WriteStreamInteger(NodeCount(), dest);
    for (const TTreeStructureNode& node : Nodes) {
        ACodec.WriteString(node.Caption, dest);
        WriteStreamInteger(node.ImageIndex, dest);
        WriteStreamBoolean(node.AcceptsChoices, dest);
        WriteStreamInteger(node.Parent, dest);
    }
    WriteTreeChoices(Choices, ACodec, dest);
    return dest.Bytes();
}

TCreateATreeData TCreateATreeData::Of(const TTreeQuestion& AQuestion) {
    return Decode(AQuestion.QuestionData().Bytes(), AQuestion.DataCodec());
}

// ---- placement ----

TCreateATreePlacement TCreateATreePlacement::Empty(TDragDropType AMode, const TCreateATreeData& AData) {
    TCreateATreePlacement placement;
    placement.Mode = AMode;
    // Single instance gets one -1 per choice; multiple instance gets one empty list per node.
    if (AMode == dtSingleInstance)
        placement.NodeOfChoice.assign(AData.ChoiceCount(), -1);
    else
        placement.ChoicesOfNode.resize(AData.NodeCount());
    return placement;
}

TCreateATreePlacement TCreateATreePlacement::Read(TStream& ASource, TDragDropType AMode,
                                                  const TCreateATreeData& AData, bool AFewerChoices) {
    TCreateATreePlacement placement;
    placement.Mode = AMode;
    const qint32 count = TQuestion::ReadDataCount(ASource, 4);
    if (AMode == dtSingleInstance) {
        // With 5 choices, a count of 3 passes only with AFewerChoices and a count of 6 always
        // fails.
        if (count > AData.ChoiceCount() || (count < AData.ChoiceCount() && !AFewerChoices))
            RaiseDamagedKindData();
        for (qint32 k = 0; k < count; ++k)
            placement.NodeOfChoice.push_back(ReadIndex(ASource, -1, AData.NodeCount()));
        // Padding with -1 leaves NodeOfChoice with exactly ChoiceCount entries, so a short stored
        // answer reads back at full length.
        placement.NodeOfChoice.resize(static_cast<size_t>(AData.ChoiceCount()), -1);
    } else {
        // Multiple instance needs exactly one list per node.
        if (count != AData.NodeCount())
            RaiseDamagedKindData();
        placement.ChoicesOfNode.resize(count);
        for (qint32 t = 0; t < count; ++t) {
            const qint32 m = TQuestion::ReadDataCount(ASource, 4);
            for (qint32 i = 0; i < m; ++i)
                placement.ChoicesOfNode[t].push_back(ReadIndex(ASource, 0, AData.ChoiceCount()));
        }
    }
    return placement;
}

void TCreateATreePlacement::Write(TStream& ADest) const {
    if (Mode == dtSingleInstance) {
        // After Read this size equals ChoiceCount, so a short answer is written back padded.
        WriteStreamInteger(qint32(NodeOfChoice.size()), ADest);
        for (qint32 node : NodeOfChoice)
            WriteStreamInteger(node, ADest);
        return;
    }
    WriteStreamInteger(qint32(ChoicesOfNode.size()), ADest);
    for (const std::vector<qint32>& choices : ChoicesOfNode) {
        WriteStreamInteger(qint32(choices.size()), ADest);
        for (qint32 choice : choices)
            WriteStreamInteger(choice, ADest);
    }
}

// ---- correct answer ----

TCreateATreeAnswer TCreateATreeAnswer::Decode(const QByteArray& ABytes, TDragDropType AMode,
                                              const TCreateATreeData& AData) {
    return DecodeKindData([&] {
        TMemoryStream source(ABytes);
        // AFewerChoices is true only here, for correct answers.
        return TCreateATreeAnswer{TCreateATreePlacement::Read(source, AMode, AData, true)};
    });
}

QByteArray TCreateATreeAnswer::Encode() const {
    TMemoryStream dest;
    Placement.Write(dest);
    return dest.Bytes();
}

std::optional<TCreateATreeAnswer> TCreateATreeAnswer::Of(const TTreeQuestion& AQuestion,
                                                         const TCreateATreeData& AData) {
    // A stored answer of zero size means no correct answer, and Score then treats every choice as
    // a distractor.
    if (AQuestion.CorrectAnswerData().Size() == 0)
        return std::nullopt;
    return Decode(AQuestion.CorrectAnswerData().Bytes(), AQuestion.DragDropType(), AData);
}

// ---- the candidate's state ----

std::optional<TCreateATreeState> TCreateATreeState::Decode(const QByteArray& ABytes, TDragDropType AMode,
                                                           const TCreateATreeData& AData) {
    if (ABytes.isEmpty())
        return std::nullopt;
    return DecodeKindState<TCreateATreeState>([&]() -> std::optional<TCreateATreeState> {
        TMemoryStream source(ABytes);
        TCreateATreeState state;
        // A state's single-instance placement must hold one entry for every choice.
        state.Placement = TCreateATreePlacement::Read(source, AMode, AData);
        // Each list is copied so that sorting does not disturb the stored placing order;
        // single-instance placements have no lists and skip this loop.
        for (std::vector<qint32> choices : state.Placement.ChoicesOfNode) {
            std::sort(choices.begin(), choices.end());
            if (std::adjacent_find(choices.begin(), choices.end()) != choices.end())
                return std::nullopt;
        }
        state.TargetFocus = ReadStreamInteger(source);
        state.SourceFocus = ReadStreamInteger(source);
        state.WasActivity = ReadStreamBoolean(source);
        return state;
    });
}

QByteArray TCreateATreeState::Encode() const {
    TMemoryStream dest;
    Placement.Write(dest);
    WriteStreamInteger(TargetFocus, dest);
    WriteStreamInteger(SourceFocus, dest);
    WriteStreamBoolean(WasActivity, dest);
    return dest.Bytes();
}

TCreateATreeState TCreateATreeState::Untouched(TDragDropType AMode, const TCreateATreeData& AData) {
    // Focus starts at -1 and WasActivity at false, from the field defaults.
    return TCreateATreeState{TCreateATreePlacement::Empty(AMode, AData)};
}

QString TCreateATreeState::ReviewString() const {
    return WasActivity ? LocalizedText(QStringLiteral("CREATE_A_TREE")) : QString();
}

int TCreateATreeState::Score(const std::optional<TCreateATreeAnswer>& ACorrect, int APoints) const {
    int s = 0, n = 0;
    if (Placement.Mode == dtSingleInstance) {
        const std::vector<qint32>* correct = ACorrect ? &ACorrect->Placement.NodeOfChoice : nullptr;
        for (size_t k = 0; k < Placement.NodeOfChoice.size(); ++k) {
            const qint32 placed = Placement.NodeOfChoice[k];
            // A choice past the end of the correct entries, or every choice when there is no
            // answer, counts as a distractor.
            const qint32 wanted = correct && k < correct->size() ? (*correct)[k] : -1;
            if (wanted >= 0) {
                ++n;
                if (placed == wanted)
                    ++s;
                else if (placed >= 0)
                    --s;
            } else if (placed >= 0) {
                ++n;  // a placed distractor
            }
        }
    } else if (ACorrect) {
        const auto& correct = ACorrect->Placement.ChoicesOfNode;
        for (size_t t = 0; t < Placement.ChoicesOfNode.size(); ++t) {
            const std::vector<qint32>& placed = Placement.ChoicesOfNode[t];
            // marked makes each placed entry match one correct choice at most.
            std::vector<bool> marked(placed.size());
            if (t < correct.size()) {
                for (qint32 choice : correct[t]) {
                    ++n;
                    for (size_t p = 0; p < placed.size(); ++p)
                        if (!marked[p] && placed[p] == choice) {
                            marked[p] = true;
                            ++s;
                            break;
                        }
                }
            }
            // Every placed entry left unmatched takes 1 off; for example, correct {1, 2} against
            // placed {2, 3} gives n = 2 and s = 1 - 1 = 0.
            s -= int(std::count(marked.begin(), marked.end(), false));
        }
    }
    return PartialCreditScore(s, n, APoints);
}

}  // namespace zel
