/*
 * Tests the four byte forms of the drop-and-connect kind: the question data (connectors, each with
 * a type byte, then box names, through a codec), the correct answer (relationship records), the
 * layout (a point per box and per label) and the candidate's state (layout, drawn relationships,
 * selection, activity flag). Each test writes the bytes field by field, decodes them, compares and
 * encodes them again, then decodes copies with one field overwritten and every truncation. Data
 * and answer decoding throw EZELIncorrectFileFormat on damage, while state decoding returns an
 * empty optional. Answer and state decoding take the question data, so their box and connector
 * indexes are checked against its counts.
 */
#include "support/model/QuestionFixtures.h"

#include "KindTableSupport.h"
#include "model/DropAndConnectKind.h"
#include "model/ZELExceptions.h"

using namespace zel;
using namespace zel::test;

namespace drop_and_connect_kind_test {

class DropAndConnectKindTest : public TQuestionTestBase {};

// Two connectors ("uses" points one way, "links" does not) and three boxes,
// written field by field; the offsets of the counts and the type byte are
// kept for the damage table.
struct TDataFixture {
    QByteArray Bytes;
    // Zero, since the connector count is the first field written.
    int ConnectorCountAt = 0;
    // Offset of the type byte of "uses"; it moves with the width the codec gives that string, so
    // it is read from the stream, not computed.
    int FirstTypeAt = 0;
    int BoxCountAt = 0;
};

// Every offset is taken from the stream position just before its field, so the damage table stays
// right for any codec form.
TDataFixture WriteData(const TZELCodec& ACodec) {
    TDataFixture fixture;
    TMemoryStream s;
    fixture.ConnectorCountAt = int(s.Position());
    WriteStreamInteger(2, s);
    ACodec.WriteString(QStringLiteral("uses"), s);
    fixture.FirstTypeAt = int(s.Position());
    // Type 1 for "uses", 0 for "links"; overwriting it with DropConnectorTypeCount must be
    // refused.
    WriteStreamByte(1, s);
    ACodec.WriteString(QStringLiteral("links"), s);
    WriteStreamByte(0, s);
    fixture.BoxCountAt = int(s.Position());
    WriteStreamInteger(3, s);
    for (const char* box : {"Client", "Server", "Cache"})
        ACodec.WriteString(QString::fromLatin1(box), s);
    fixture.Bytes = s.Bytes();
    return fixture;
}

// What WriteData decodes to in every form.
TDropAndConnectData ExpectedData() {
    TDropAndConnectData data;
    data.Connectors = {{QStringLiteral("uses"), 1}, {QStringLiteral("links"), 0}};
    data.Boxes = QStringList{QStringLiteral("Client"), QStringLiteral("Server"), QStringLiteral("Cache")};
    return data;
}

// R, then box 1, box 2, connector, Direct per relationship.
QByteArray AnswerBytes(const std::vector<TDropRelationship>& ARelationships) {
    // A 4-byte count, then 13 bytes per record (three integers and a boolean); kCorrect gives 4 +
    // 2 x 13 = 30 bytes.
    TMemoryStream s;
    WriteStreamInteger(qint32(ARelationships.size()), s);
    for (const TDropRelationship& r : ARelationships) {
        for (qint32 v : {r.Box1, r.Box2, r.Connector})
            WriteStreamInteger(v, s);
        WriteStreamBoolean(r.Direct, s);
    }
    return s.Bytes();
}

// Client uses Server; Server links Cache.
const std::vector<TDropRelationship> kCorrect = {{0, 1, 0, true}, {1, 2, 1, false}};

// Three boxes, the two relationships with their labels, box 0 and
// relationship 1 selected, WasActivity.
QByteArray StateBytes() {
    TMemoryStream s;
    // Three box points as x, y pairs: (5,5), (5,80), (100,5), 24 bytes.
    for (qint32 v : {5, 5, 5, 80, 100, 5})
        WriteStreamInteger(v, s);
    WriteStreamInteger(2, s);
    // The label point of each relationship, written right after its record.
    const qint32 labels[2][2] = {{40, 30}, {60, 50}};
    for (size_t i = 0; i < kCorrect.size(); ++i) {
        for (qint32 v : {kCorrect[i].Box1, kCorrect[i].Box2, kCorrect[i].Connector})
            WriteStreamInteger(v, s);
        WriteStreamBoolean(kCorrect[i].Direct, s);
        WriteStreamInteger(labels[i][0], s);
        WriteStreamInteger(labels[i][1], s);
    }
    // SelectedBox1 0, SelectedBox2 -1, SelectedRelationship 1, then the WasActivity flag.
    for (qint32 v : {0, -1, 1})
        WriteStreamInteger(v, s);
    WriteStreamBoolean(true, s);
    return s.Bytes();
}

}  // namespace drop_and_connect_kind_test
using namespace drop_and_connect_kind_test;

TEST_F(DropAndConnectKindTest, QuestionDataRoundTripsInEveryForm) {
    for (const TKindForm& form : EveryKindForm()) {
        SCOPED_TRACE(form.Name);
        const TDataFixture fixture = WriteData(*form.Codec);
        const TDropAndConnectData data = TDropAndConnectData::Decode(fixture.Bytes, *form.Codec);
        EXPECT_EQ(data, ExpectedData());
        const QByteArray again = data.Encode(*form.Codec);
        // Forms that are not exact need only the same size and the same decoded data.
        if (form.Exact) {
            EXPECT_EQ(again, fixture.Bytes);
        }
        EXPECT_EQ(again.size(), fixture.Bytes.size());
        EXPECT_EQ(TDropAndConnectData::Decode(again, *form.Codec), data);

        const std::vector<TDamage> damaged = {
            {"one connector more", WithInteger(fixture.Bytes, fixture.ConnectorCountAt, 3)},
            {"negative connector count", WithInteger(fixture.Bytes, fixture.ConnectorCountAt, -1)},
            {"one box more", WithInteger(fixture.Bytes, fixture.BoxCountAt, 4)},
            {"connector type past the last", WithByte(fixture.Bytes, fixture.FirstTypeAt, DropConnectorTypeCount)},
        };
        for (const TDamage& damage : damaged)
            EXPECT_THROW(TDropAndConnectData::Decode(damage.Bytes, *form.Codec), EZELIncorrectFileFormat)
                << damage.What;
        // Lengths start at 1: an empty input is not damage but decodes to default data, as checked
        // below.
        for (int length = 1; length < fixture.Bytes.size(); ++length)
            EXPECT_THROW(TDropAndConnectData::Decode(fixture.Bytes.left(length), *form.Codec),
                         EZELIncorrectFileFormat)
                << "cut at " << length;
    }
    EXPECT_EQ(TDropAndConnectData::Decode(QByteArray(), PlainCodec()), TDropAndConnectData());
}

// Damage offsets follow the record layout: box 2 of record 1 is at 4 + 13 + 4 = 21, the connector
// of record 0 at 4 + 8 = 12.
TEST_F(DropAndConnectKindTest, CorrectAnswerAndLayoutIndexesStayInsideTheData) {
    const TDropAndConnectData data = ExpectedData();
    const QByteArray bytes = AnswerBytes(kCorrect);
    const TDropAndConnectAnswer answer = TDropAndConnectAnswer::Decode(bytes, data);
    EXPECT_EQ(answer.Relationships, kCorrect);
    EXPECT_EQ(answer.Encode(), bytes);

    // Record i starts at 4 + 13 i: box 1, box 2, connector.
    const std::vector<TDamage> damaged = {
        {"one relationship more", WithInteger(bytes, 0, 3)},
        {"negative count", WithInteger(bytes, 0, -1)},
        {"box 1 past the boxes", WithInteger(bytes, 4, 3)},
        {"box 1 negative", WithInteger(bytes, 4, -1)},
        {"box 2 past the boxes", WithInteger(bytes, 4 + 13 + 4, 3)},
        {"connector past the connectors", WithInteger(bytes, 4 + 8, 2)},
    };
    for (const TDamage& damage : damaged)
        EXPECT_THROW(TDropAndConnectAnswer::Decode(damage.Bytes, data), EZELIncorrectFileFormat) << damage.What;
    // Length 0 is included here: unlike the data, an empty answer is refused.
    for (int length = 0; length < bytes.size(); ++length)
        EXPECT_THROW(TDropAndConnectAnswer::Decode(bytes.left(length), data), EZELIncorrectFileFormat)
            << "cut at " << length;

    // The layout: a point per box, then one per relationship label.
    const QByteArray layoutBytes = Integers({5, 5, 5, 80, 100, 5, 40, 30, 60, 50});
    // The box and label counts come from the caller, so the bytes hold only points: 10 integers,
    // 40 bytes.
    const TDropAndConnectLayout layout = TDropAndConnectLayout::Decode(layoutBytes, 3, 2);
    EXPECT_EQ(layout.Boxes, (std::vector<QPoint>{{5, 5}, {5, 80}, {100, 5}}));
    EXPECT_EQ(layout.Labels, (std::vector<QPoint>{{40, 30}, {60, 50}}));
    EXPECT_EQ(layout.Encode(), layoutBytes);
    for (int length = 0; length < layoutBytes.size(); ++length)
        EXPECT_THROW(TDropAndConnectLayout::Decode(layoutBytes.left(length), 3, 2), EZELIncorrectFileFormat)
            << "cut at " << length;
}

TEST_F(DropAndConnectKindTest, StateRoundTripsAndDamageIsNoAnswer) {
    const TDropAndConnectData data = ExpectedData();
    const QByteArray bytes = StateBytes();
    const std::optional<TDropAndConnectState> state = TDropAndConnectState::Decode(bytes, data);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->Boxes, (std::vector<QPoint>{{5, 5}, {5, 80}, {100, 5}}));
    ASSERT_EQ(state->Relationships.size(), 2u);
    EXPECT_EQ(state->Relationships[1].Relationship, kCorrect[1]);
    EXPECT_EQ(state->Relationships[1].Label, QPoint(60, 50));
    EXPECT_EQ(state->SelectedBox1, 0);
    EXPECT_EQ(state->SelectedBox2, -1);
    EXPECT_EQ(state->SelectedRelationship, 1);
    EXPECT_TRUE(state->WasActivity);
    EXPECT_EQ(state->Encode(), bytes);
    // Two boxes and nothing drawn: 2 x 8 + 4 + 3 x 4 + 1 bytes.
    TDropAndConnectState small;
    small.Boxes = {{5, 5}, {5, 80}};
    // 2 x 8 for the points, 4 for the relationship count, 3 x 4 for the selection, 1 for the flag:
    // 33.
    EXPECT_EQ(small.Encode().size(), 33);

    // Boxes take 24 bytes, the count 4, each relationship 21; the
    // selection follows at 24 + 4 + 42.
    const int tail = 24 + 4 + 42;
    // Relationship 0 starts at 28 and each takes 13 + 8 = 21 bytes, so box 2 of relationship 1 is
    // at 28 + 21 + 4 and the selection at 70. A selected box may be -1 but not -2.
    const std::vector<TDamage> damaged = {
        {"one relationship more", WithInteger(bytes, 24, 3)},
        {"negative count", WithInteger(bytes, 24, -1)},
        {"box 1 past the boxes", WithInteger(bytes, 28, 3)},
        {"box 2 past the boxes", WithInteger(bytes, 28 + 21 + 4, 3)},
        {"connector past the connectors", WithInteger(bytes, 28 + 8, 2)},
        {"first selected box past the boxes", WithInteger(bytes, tail, 3)},
        {"second selected box past the boxes", WithInteger(bytes, tail + 4, 3)},
        {"selected box below -1", WithInteger(bytes, tail + 4, -2)},
        {"selected relationship past the drawn ones", WithInteger(bytes, tail + 8, 2)},
    };
    for (const TDamage& damage : damaged)
        EXPECT_FALSE(TDropAndConnectState::Decode(damage.Bytes, data)) << damage.What;
    // Even an empty input decodes to no state.
    for (int length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(TDropAndConnectState::Decode(bytes.left(length), data)) << "cut at " << length;
}

// By the table, a wrong or duplicate relationship cancels a right one: one right and one wrong
// score 0 of 4, two right and a duplicate score 2. Half of 3 is 1.5 and half of 5 is 2.5; both
// give 2, rounding to even. A connector of type 0 matches either box order, and Direct false with
// swapped boxes points the same way as Direct true.
TEST_F(DropAndConnectKindTest, ScoresMatchEachCorrectRelationshipOnce) {
    const TDropAndConnectData data = ExpectedData();
    const TDropAndConnectAnswer correct{kCorrect};
    struct TCase {
        const char* What;
        std::vector<TDropRelationship> Drawn;
        int Points;
        int Expected;
    };
    const std::vector<TCase> cases = {
        {"nothing drawn", {}, 4, 0},
        {"both right", {{0, 1, 0, true}, {1, 2, 1, false}}, 4, 4},
        {"reversed boxes with Direct off point the same way", {{1, 0, 0, false}, {1, 2, 1, false}}, 4, 4},
        {"the other way round is wrong", {{1, 0, 0, true}, {1, 2, 1, false}}, 4, 0},
        {"no direction: either order", {{2, 1, 1, true}}, 4, 2},
        {"wrong connector", {{0, 1, 1, true}}, 4, 0},
        {"a duplicate counts as wrong", {{0, 1, 0, true}, {0, 1, 0, true}, {1, 2, 1, false}}, 4, 2},
        {"half of 3 rounds to even", {{0, 1, 0, true}}, 3, 2},
        {"half of 5 rounds to even", {{0, 1, 0, true}}, 5, 2},
    };
    for (const TCase& c : cases) {
        TDropAndConnectState state;
        for (const TDropRelationship& r : c.Drawn)
            state.Relationships.push_back({r, QPoint()});
        EXPECT_EQ(state.Score(data, correct, c.Points), c.Expected) << c.What;
    }
    // Box 0 is not in kCorrect, so the full marks below come from there being nothing to compare
    // against, not from a match.
    TDropAndConnectState drawn;
    drawn.Relationships.push_back({{2, 0, 1, true}, QPoint()});
    EXPECT_EQ(drawn.Score(data, std::nullopt, 6), 6) << "no correct answer stored";
    EXPECT_EQ(drawn.Score(data, TDropAndConnectAnswer{}, 6), 6) << "no correct relationship";

    // The review text is empty only when nothing is drawn.
    EXPECT_EQ(TDropAndConnectState().ReviewString(), QString());
    EXPECT_EQ(drawn.ReviewString(), LocalizedText(QStringLiteral("DROP_AND_CONNECT")));
}

TEST_F(DropAndConnectKindTest, ReadsAQuestionInItsOwnForm) {
    // The filled question has one connector and the boxes Client and Server, as checked next.
    auto question = MakeFilled(qtDropAndConnect);
    auto& dnc = dynamic_cast<TDropAndConnectQuestion&>(*question);
    const TDropAndConnectData data = TDropAndConnectData::Of(dnc);
    EXPECT_EQ(data.ConnectorCount(), 1);
    EXPECT_EQ(data.Boxes, (QStringList{QStringLiteral("Client"), QStringLiteral("Server")}));
    EXPECT_EQ(TDropAndConnectData::Decode(data.Encode(dnc.DataCodec()), dnc.DataCodec()), data);
    const auto answer = TDropAndConnectAnswer::Of(dnc, data);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Encode(), dnc.CorrectAnswerData().Bytes());
    // With the stored correct answer cleared, Of gives no answer rather than an empty one.
    dnc.CorrectAnswerData().Clear();
    EXPECT_FALSE(TDropAndConnectAnswer::Of(dnc, data));
}
