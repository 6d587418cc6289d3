#pragma once

// A family of small types: everything a drop-and-connect question stores
// and every answer to it, each with one decoder and one encoder of its byte
// layout. They hold values only and run without a screen; the engine, the
// answer pictures, printing and the question's own checks read and write
// the layouts through them and nowhere else.
//
// Layouts (int32 little-endian, Boolean one byte):
//   question data:  C, C x (caption, type byte 0..4), B, B x caption;
//                   captions in the question's in-memory string form
//   correct answer: R, R x (box 1, box 2, connector, Direct)
//   layout:         B x (Left, Top), R x (label Left, label Top): the
//                   designer's drawing of the correct answer
//   state:          B x (Left, Top), R, R x (box 1, box 2, connector,
//                   Direct, label Left, label Top), selected box 1,
//                   selected box 2, selected relationship (-1: none),
//                   WasActivity
// Decoders of question data, correct answer and layout raise
// EZELIncorrectFileFormat on any count or index past its bound or any
// truncation; the state decoder gives "no answer" instead.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zel {

class TZELCodec;
class TDropAndConnectQuestion;

// Connector types as stored: 0 not directional, 1 directional, 2 one to
// one, 3 one to many, 4 many to many.
constexpr int DropConnectorTypeCount = 5;
// Whether a relationship through a connector of AType points one way.
bool DropConnectorHasDirection(quint8 AType);

struct TDropConnectorData {
    QString Caption;
    quint8 Type = 0;
    bool operator==(const TDropConnectorData&) const = default;
};

// The question data: connectors and box captions.
struct TDropAndConnectData {
    std::vector<TDropConnectorData> Connectors;
    QStringList Boxes;

    int ConnectorCount() const { return int(Connectors.size()); }
    int BoxCount() const { return int(Boxes.size()); }

    // Captions in ACodec's string form. Empty bytes decode as no connectors
    // and no boxes.
    static TDropAndConnectData Decode(const QByteArray& ABytes, const TZELCodec& ACodec);
    QByteArray Encode(const TZELCodec& ACodec) const;
    // The question's data in its own in-memory form.
    static TDropAndConnectData Of(const TDropAndConnectQuestion& AQuestion);
    bool operator==(const TDropAndConnectData&) const = default;
};

// One relationship: Direct means it points from box 1 to box 2.
struct TDropRelationship {
    qint32 Box1 = 0;
    qint32 Box2 = 0;
    qint32 Connector = 0;
    bool Direct = false;
    bool operator==(const TDropRelationship&) const = default;
};

// The correct answer: the relationships the author drew.
struct TDropAndConnectAnswer {
    std::vector<TDropRelationship> Relationships;

    // Every index must name a box or connector of AData.
    static TDropAndConnectAnswer Decode(const QByteArray& ABytes, const TDropAndConnectData& AData);
    QByteArray Encode() const;
    // The question's correct answer; nullopt when none is stored.
    static std::optional<TDropAndConnectAnswer> Of(const TDropAndConnectQuestion& AQuestion,
                                                   const TDropAndConnectData& AData);
    bool operator==(const TDropAndConnectAnswer&) const = default;
};

// The designer's drawing of the correct answer: a position per box and a
// label position per correct relationship.
struct TDropAndConnectLayout {
    std::vector<QPoint> Boxes;
    std::vector<QPoint> Labels;

    static TDropAndConnectLayout Decode(const QByteArray& ABytes, int ABoxCount, int ARelationshipCount);
    QByteArray Encode() const;
    bool operator==(const TDropAndConnectLayout&) const = default;
};

// A relationship as drawn, with its label's place.
struct TDropPlacedRelationship {
    TDropRelationship Relationship;
    QPoint Label;
    bool operator==(const TDropPlacedRelationship&) const = default;
};

// The candidate's answer.
struct TDropAndConnectState {
    std::vector<QPoint> Boxes;
    std::vector<TDropPlacedRelationship> Relationships;
    qint32 SelectedBox1 = -1;
    qint32 SelectedBox2 = -1;
    qint32 SelectedRelationship = -1;
    bool WasActivity = false;

    // nullopt ("no answer") for empty or damaged bytes: a count or index
    // past what AData and the state itself hold, or a short read.
    static std::optional<TDropAndConnectState> Decode(const QByteArray& ABytes, const TDropAndConnectData& AData);
    QByteArray Encode() const;

    // The designer's drawing of the correct answer in the same form:
    // ALayout's points with AAnswer's relationships, nothing selected.
    static TDropAndConnectState OfCorrectAnswer(const TDropAndConnectLayout& ALayout,
                                                const TDropAndConnectAnswer& AAnswer);
    // The question's correct drawing; nullopt unless both the correct
    // answer and the layout are stored. Damaged ones raise.
    static std::optional<TDropAndConnectState> CorrectDrawing(const TDropAndConnectQuestion& AQuestion,
                                                              const TDropAndConnectData& AData);
    // The two halves the designer stores.
    TDropAndConnectLayout Layout() const;
    TDropAndConnectAnswer Answer() const;

    // Empty until something is connected, then the kind's name.
    QString ReviewString() const;
    // +1 for every drawn relationship that matches a correct one not yet
    // matched, -1 for every other; no correct relationship: full points.
    int Score(const TDropAndConnectData& AData, const std::optional<TDropAndConnectAnswer>& ACorrect,
              int APoints) const;
    bool operator==(const TDropAndConnectState&) const = default;
};

// Whether a drawn relationship through a connector of AConnectorType is the
// correct ACorrect: same connector, and the same pair of boxes (in either
// order without a direction, the same from and to with one).
bool DropRelationshipMatches(const TDropRelationship& ADrawn, const TDropRelationship& ACorrect,
                             bool AConnectorHasDirection);

// The score of drawn relationships against the correct ones (nullptr: none
// stored); the connectors' directions come from AData.
int DropAndConnectScore(const std::vector<TDropRelationship>& ADrawn, const TDropAndConnectAnswer* ACorrect,
                        const TDropAndConnectData& AData, int APoints);

}  // namespace zel
