/*
 * Reads and writes the byte forms of four things: a drop-and-connect question's data, its correct
 * answer, the designer's layout of that answer, and a candidate's state. It also scores a drawing.
 * Every box and connector index read is checked against the question data, so that data must be
 * decoded first and passed to the answer and state decoders. The correct answer and the layout are
 * stored apart and joined by position into one state; Layout and Answer split a state back into
 * those two halves. Scoring drops label positions and matches each drawn relationship against the
 * correct ones not yet used.
 */
#include "model/DropAndConnectKind.h"

#include "model/KindDecoding.h"
#include "model/PartialCredit.h"
#include "model/ZELExceptions.h"
#include "model/ZELQuestion.h"
#include "model/ZELStream.h"
#include "platform/Texts.h"

namespace zel {

namespace {

// Box 1, box 2, connector, Direct.
constexpr qint64 kRelationshipSize = 13;
// Two int32 coordinates; the relationship size above is three int32 indexes plus a one-byte
// Boolean, 3 x 4 + 1 = 13.
constexpr qint64 kPointSize = 8;

[[noreturn]] void RaiseBadData() { RaiseDamagedKindData(); }

bool Inside(qint32 AIndex, int ACount) { return IndexInside(AIndex, ACount); }

// x is read in its own statement because the two arguments of one call have no fixed evaluation
// order in C++. Reading both inline could swap x and y.
QPoint ReadPoint(TStream& ASource) {
    const qint32 x = ReadStreamInteger(ASource);
    return QPoint(x, ReadStreamInteger(ASource));
}

void WritePoint(const QPoint& APoint, TStream& ADest) {
    WriteStreamInteger(APoint.x(), ADest);
    WriteStreamInteger(APoint.y(), ADest);
}

TDropRelationship ReadRelationship(TStream& ASource, const TDropAndConnectData& AData) {
    TDropRelationship relationship;
    relationship.Box1 = ReadStreamInteger(ASource);
    relationship.Box2 = ReadStreamInteger(ASource);
    relationship.Connector = ReadStreamInteger(ASource);
    relationship.Direct = ReadStreamBoolean(ASource);
    // All four fields are read before the check, so a damaged index raises only after the stream
    // has moved past the whole 13-byte record.
    if (!Inside(relationship.Box1, AData.BoxCount()) || !Inside(relationship.Box2, AData.BoxCount()) ||
        !Inside(relationship.Connector, AData.ConnectorCount()))
        RaiseBadData();
    return relationship;
}

void WriteRelationship(const TDropRelationship& ARelationship, TStream& ADest) {
    WriteStreamInteger(ARelationship.Box1, ADest);
    WriteStreamInteger(ARelationship.Box2, ADest);
    WriteStreamInteger(ARelationship.Connector, ADest);
    WriteStreamBoolean(ARelationship.Direct, ADest);
}

}  // namespace

// Only types 1 and 3 count as directional; every other type is matched with its boxes in either
// order.
bool DropConnectorHasDirection(quint8 AType) { return AType == 1 || AType == 3; }

// ---- question data ----

TDropAndConnectData TDropAndConnectData::Decode(const QByteArray& ABytes, const TZELCodec& ACodec) {
    TDropAndConnectData data;
    // Empty bytes give an empty question without reading anything, so a question with no stored
    // data has no boxes and no connectors.
    if (ABytes.isEmpty())
        return data;
    return DecodeKindData([&] {
        TMemoryStream source(ABytes);
        const qint64 minString = ACodec.MinItemSize();
        // The second argument is the fewest bytes one connector can take: a string of the codec's
        // smallest size plus its type byte.
        const qint32 connectors = TQuestion::ReadDataCount(source, minString + 1);
        data.Connectors.reserve(connectors);
        for (qint32 i = 0; i < connectors; ++i) {
            TDropConnectorData connector;
            connector.Caption = ACodec.ReadString(source);
            connector.Type = ReadStreamByte(source);
            // The type is unsigned, so this one bound check rejects every value outside 0..4.
            if (connector.Type >= DropConnectorTypeCount)
                RaiseBadData();
            data.Connectors.push_back(connector);
        }
        // A box is a bare caption, so its least size has no extra type byte.
        const qint32 boxes = TQuestion::ReadDataCount(source, minString);
        data.Boxes.reserve(boxes);
        for (qint32 i = 0; i < boxes; ++i)
            data.Boxes << ACodec.ReadString(source);
        return data;
    });
}

QByteArray TDropAndConnectData::Encode(const TZELCodec& ACodec) const {
    TMemoryStream dest;
    // Counts and fields go out in the same order Decode reads them, so Decode(Encode(d)) gives d
    // back under the same codec.
    WriteStreamInteger(ConnectorCount(), dest);
    for (const TDropConnectorData& connector : Connectors) {
        ACodec.WriteString(connector.Caption, dest);
        WriteStreamByte(connector.Type, dest);
    }
    WriteStreamInteger(BoxCount(), dest);
    for (const QString& box : Boxes)
        ACodec.WriteString(box, dest);
    return dest.Bytes();
}

TDropAndConnectData TDropAndConnectData::Of(const TDropAndConnectQuestion& AQuestion) {
    return Decode(AQuestion.QuestionData().Bytes(), AQuestion.DataCodec());
}

// ---- correct answer ----

TDropAndConnectAnswer TDropAndConnectAnswer::Decode(const QByteArray& ABytes, const TDropAndConnectData& AData) {
    return DecodeKindData([&] {
        TDropAndConnectAnswer answer;
        TMemoryStream source(ABytes);
        // Each relationship takes exactly kRelationshipSize bytes. Unlike the question data, empty
        // bytes are not special here; Of screens out an empty stored answer before calling Decode.
        const qint32 count = TQuestion::ReadDataCount(source, kRelationshipSize);
        answer.Relationships.reserve(count);
        for (qint32 i = 0; i < count; ++i)
            answer.Relationships.push_back(ReadRelationship(source, AData));
        return answer;
    });
}

QByteArray TDropAndConnectAnswer::Encode() const {
    TMemoryStream dest;
    WriteStreamInteger(qint32(Relationships.size()), dest);
    for (const TDropRelationship& relationship : Relationships)
        WriteRelationship(relationship, dest);
    return dest.Bytes();
}

std::optional<TDropAndConnectAnswer> TDropAndConnectAnswer::Of(const TDropAndConnectQuestion& AQuestion,
                                                               const TDropAndConnectData& AData) {
    if (AQuestion.CorrectAnswerData().Size() == 0)
        return std::nullopt;
    return Decode(AQuestion.CorrectAnswerData().Bytes(), AData);
}

// ---- the designer's layout ----

TDropAndConnectLayout TDropAndConnectLayout::Decode(const QByteArray& ABytes, int ABoxCount,
                                                    int ARelationshipCount) {
    // The size is checked up front in 64 bits, so no sum can overflow. For example, 3 boxes and 2
    // relationships need (3 + 2) x 8 = 40 bytes. Bytes past that are ignored.
    if (ABoxCount < 0 || ARelationshipCount < 0 ||
        qint64(ABoxCount + qint64(ARelationshipCount)) * kPointSize > ABytes.size())
        RaiseBadData();
    TDropAndConnectLayout layout;
    TMemoryStream source(ABytes);
    for (int i = 0; i < ABoxCount; ++i)
        layout.Boxes.push_back(ReadPoint(source));
    for (int i = 0; i < ARelationshipCount; ++i)
        layout.Labels.push_back(ReadPoint(source));
    return layout;
}

QByteArray TDropAndConnectLayout::Encode() const {
    TMemoryStream dest;
    for (const QPoint& box : Boxes)
        WritePoint(box, dest);
    for (const QPoint& label : Labels)
        WritePoint(label, dest);
    return dest.Bytes();
}

// ---- the candidate's state ----

std::optional<TDropAndConnectState> TDropAndConnectState::Decode(const QByteArray& ABytes,
                                                                 const TDropAndConnectData& AData) {
    // Empty bytes mean the candidate has not answered yet.
    if (ABytes.isEmpty())
        return std::nullopt;
    return DecodeKindState<TDropAndConnectState>([&]() -> std::optional<TDropAndConnectState> {
        TDropAndConnectState state;
        TMemoryStream source(ABytes);
        // The box count is not stored; it comes from AData. Encode therefore has to be given
        // exactly AData.BoxCount() box points for the state to read back.
        for (int i = 0; i < AData.BoxCount(); ++i)
            state.Boxes.push_back(ReadPoint(source));
        // Each placed relationship takes 13 + 8 = 21 bytes: the relationship followed by its label
        // point.
        const qint32 count = TQuestion::ReadDataCount(source, kRelationshipSize + kPointSize);
        state.Relationships.reserve(count);
        for (qint32 i = 0; i < count; ++i) {
            TDropPlacedRelationship placed;
            placed.Relationship = ReadRelationship(source, AData);
            placed.Label = ReadPoint(source);
            state.Relationships.push_back(placed);
        }
        state.SelectedBox1 = ReadStreamInteger(source);
        state.SelectedBox2 = ReadStreamInteger(source);
        state.SelectedRelationship = ReadStreamInteger(source);
        state.WasActivity = ReadStreamBoolean(source);
        // -1 means nothing is selected. The selected relationship is checked against the count
        // just read from the state itself, not against the correct answer.
        const auto valid = [](qint32 AIndex, int ACount) { return AIndex == -1 || Inside(AIndex, ACount); };
        if (!valid(state.SelectedBox1, AData.BoxCount()) || !valid(state.SelectedBox2, AData.BoxCount()) ||
            !valid(state.SelectedRelationship, count))
            return std::nullopt;
        return state;
    });
}

QByteArray TDropAndConnectState::Encode() const {
    TMemoryStream dest;
    for (const QPoint& box : Boxes)
        WritePoint(box, dest);
    WriteStreamInteger(qint32(Relationships.size()), dest);
    for (const TDropPlacedRelationship& placed : Relationships) {
        WriteRelationship(placed.Relationship, dest);
        WritePoint(placed.Label, dest);
    }
    WriteStreamInteger(SelectedBox1, dest);
    WriteStreamInteger(SelectedBox2, dest);
    WriteStreamInteger(SelectedRelationship, dest);
    WriteStreamBoolean(WasActivity, dest);
    return dest.Bytes();
}

// Label i belongs to correct relationship i. A layout with fewer labels places the missing ones at
// QPoint(), and extra labels are dropped. The selection fields keep their -1 defaults.
TDropAndConnectState TDropAndConnectState::OfCorrectAnswer(const TDropAndConnectLayout& ALayout,
                                                           const TDropAndConnectAnswer& AAnswer) {
    TDropAndConnectState drawing;
    drawing.Boxes = ALayout.Boxes;
    for (size_t i = 0; i < AAnswer.Relationships.size(); ++i)
        drawing.Relationships.push_back(
            {AAnswer.Relationships[i], i < ALayout.Labels.size() ? ALayout.Labels[i] : QPoint()});
    return drawing;
}

std::optional<TDropAndConnectState> TDropAndConnectState::CorrectDrawing(const TDropAndConnectQuestion& AQuestion,
                                                                         const TDropAndConnectData& AData) {
    const std::optional<TDropAndConnectAnswer> answer = TDropAndConnectAnswer::Of(AQuestion, AData);
    // Both parts must be stored. A damaged answer or layout raises from its decoder rather than
    // returning nullopt.
    if (!answer || AQuestion.AnswerStateDataStream().Size() == 0)
        return std::nullopt;
    const TDropAndConnectLayout layout = TDropAndConnectLayout::Decode(
        AQuestion.AnswerStateDataStream().Bytes(), AData.BoxCount(), int(answer->Relationships.size()));
    return OfCorrectAnswer(layout, *answer);
}

// This is the inverse of OfCorrectAnswer: label i here stays paired with relationship i in
// Answer().
TDropAndConnectLayout TDropAndConnectState::Layout() const {
    TDropAndConnectLayout layout;
    layout.Boxes = Boxes;
    for (const TDropPlacedRelationship& placed : Relationships)
        layout.Labels.push_back(placed.Label);
    return layout;
}

TDropAndConnectAnswer TDropAndConnectState::Answer() const {
    TDropAndConnectAnswer answer;
    for (const TDropPlacedRelationship& placed : Relationships)
        answer.Relationships.push_back(placed.Relationship);
    return answer;
}

QString TDropAndConnectState::ReviewString() const {
    // A state with only moved boxes and no relationship still counts as empty for review.
    return Relationships.empty() ? QString() : LocalizedText(QStringLiteral("DROP_AND_CONNECT"));
}

int TDropAndConnectState::Score(const TDropAndConnectData& AData,
                                const std::optional<TDropAndConnectAnswer>& ACorrect, int APoints) const {
    std::vector<TDropRelationship> drawn;
    drawn.reserve(Relationships.size());
    for (const TDropPlacedRelationship& placed : Relationships)
        drawn.push_back(placed.Relationship);
    // A missing correct answer is passed as nullptr, which DropAndConnectScore scores as full
    // points.
    return DropAndConnectScore(drawn, ACorrect ? &*ACorrect : nullptr, AData, APoints);
}

// ---- scoring ----

bool DropRelationshipMatches(const TDropRelationship& ADrawn, const TDropRelationship& ACorrect,
                             bool AConnectorHasDirection) {
    // Drawing the right boxes through a different connector never matches.
    if (ADrawn.Connector != ACorrect.Connector)
        return false;
    if (AConnectorHasDirection) {
        // Each relationship is normalised to its (from, to) pair. For example, drawn {Box1 2, Box2
        // 5, Direct false} becomes (5, 2) and matches correct {Box1 5, Box2 2, Direct true}.
        const auto ends = [](const TDropRelationship& R) {
            return R.Direct ? std::pair(R.Box1, R.Box2) : std::pair(R.Box2, R.Box1);
        };
        return ends(ADrawn) == ends(ACorrect);
    }
    // Without a direction, Direct is ignored and the boxes may be in either order.
    return (ADrawn.Box1 == ACorrect.Box1 && ADrawn.Box2 == ACorrect.Box2) ||
           (ADrawn.Box1 == ACorrect.Box2 && ADrawn.Box2 == ACorrect.Box1);
}

int DropAndConnectScore(const std::vector<TDropRelationship>& ADrawn, const TDropAndConnectAnswer* ACorrect,
                        const TDropAndConnectData& AData, int APoints) {
    const int n = ACorrect ? int(ACorrect->Relationships.size()) : 0;
    // With no correct relationships, any drawing, including an empty one, earns all APoints.
    if (n == 0)
        return APoints;
    // Each correct relationship is matched once at most: a drawn duplicate
    // counts as a wrong one, so the sum never exceeds n.
    std::vector<bool> used(ACorrect->Relationships.size());
    int sum = 0;
    for (const TDropRelationship& relationship : ADrawn) {
        // The direction comes from the drawn relationship's connector. An index outside the
        // question's connectors is treated as undirected instead of being read past the end.
        const bool direction = Inside(relationship.Connector, AData.ConnectorCount()) &&
                               DropConnectorHasDirection(AData.Connectors[relationship.Connector].Type);
        bool matched = false;
        // Matching is first-fit: the earliest unused correct relationship that matches is taken
        // and marked used.
        for (size_t c = 0; c < used.size() && !matched; ++c) {
            if (!used[c] && DropRelationshipMatches(relationship, ACorrect->Relationships[c], direction))
                used[c] = matched = true;
        }
        // For example, with correct {0-1, 1-2} and drawn {0-1, 0-1, 2-3}, the marks are +1, -1,
        // -1. The sum of -1 goes to PartialCreditScore with n = 2.
        sum += matched ? 1 : -1;
    }
    return PartialCreditScore(sum, n, APoints);
}

}  // namespace zel
