// The typed forms of the picture questions (hot area, select and place,
// point and shoot), without a screen: their bytes decoded and encoded back,
// answers scored, and damage at every count, index and field.

#include "support/model/QuestionFixtures.h"

#include "model/HotAreaKind.h"
#include "model/PointAndShootKind.h"
#include "model/SelectAndPlaceKind.h"
#include "model/ZELExceptions.h"

#include <limits>

using namespace zel;
using namespace zel::test;

namespace picture_kinds_test {

// Adds nothing to TQuestionTestBase; it only gives these tests their own fixture name.
class PictureKinds : public TQuestionTestBase {};

// Builds expected byte layouts by hand, one value at a time, through the same stream writers the
// kinds read with. A change in a kind's layout then shows up as a decode or round-trip mismatch.
// Each writer returns *this, so a whole layout can be written as one chained expression.
struct TBytes {
    TMemoryStream Stream;
    TBytes& Int(qint32 AValue) {
        WriteStreamInteger(AValue, Stream);
        return *this;
    }
    // Writes the values in list order with no count in front; callers that need a count write it
    // themselves first.
    TBytes& Ints(std::initializer_list<qint32> AValues) {
        for (qint32 v : AValues)
            Int(v);
        return *this;
    }
    TBytes& Byte(quint8 AValue) {
        WriteStreamByte(AValue, Stream);
        return *this;
    }
    TBytes& Bool(bool AValue) {
        WriteStreamBoolean(AValue, Stream);
        return *this;
    }
    TBytes& Double(double AValue) {
        WriteStreamDouble(AValue, Stream);
        return *this;
    }
    QByteArray Bytes() const { return Stream.Bytes(); }
};

// Three areas.
QByteArray ThreeAreas() { return TBytes().Ints({3, 0, 0, 10, 10, 20, 0, 30, 10, 0, 20, 10, 30}).Bytes(); }

// Layout of a hot-area correct answer: a count, then one boolean per area telling whether that
// area is right.
QByteArray Flags(std::initializer_list<bool> AFlags) {
    TBytes bytes;
    bytes.Int(static_cast<qint32>(AFlags.size()));
    for (bool flag : AFlags)
        bytes.Bool(flag);
    return bytes.Bytes();
}

// Layout of a hot-area answer state: the same count and one checked flag per area, followed by one
// more boolean for activity.
QByteArray HotState(std::initializer_list<bool> AChecked, bool AActivity) {
    TBytes bytes;
    bytes.Int(static_cast<qint32>(AChecked.size()));
    for (bool checked : AChecked)
        bytes.Bool(checked);
    return bytes.Bool(AActivity).Bytes();
}

// Places: two source objects of group 0, one of group 1, three targets
// (two of group 0, one of group 1).
QByteArray Places() {
    TBytes bytes;
    // Six places follow, and the one-past test below relies on this count matching what is
    // written.
    bytes.Int(6);
    // Type 1 marks a source object and type 2 a target, as the comment above says. Placing an
    // object into a target of another group is refused further down.
    const struct {
        quint8 Type;
        qint32 Group;
    } places[] = {{1, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 0}, {2, 1}};
    // Each place is its type byte, its group, then a 15 by 15 rectangle stepped 20 apart: place 5
    // gets 100, 0, 115, 15, the value the round-trip test expects.
    for (int i = 0; i < 6; ++i)
        bytes.Byte(places[i].Type).Int(places[i].Group).Ints({i * 20, 0, i * 20 + 15, 15});
    return bytes.Bytes();
}

// One entry per place giving the source it holds, or -1. Without an activity flag this is a
// correct-answer layout; with one it is an answer state.
QByteArray Holdings(std::initializer_list<qint32> AHoldings, std::optional<bool> AActivity = std::nullopt) {
    TBytes bytes;
    bytes.Int(static_cast<qint32>(AHoldings.size())).Ints(AHoldings);
    if (AActivity)
        bytes.Bool(*AActivity);
    return bytes.Bytes();
}

// Answer state for point and shoot: the aimed point, four doubles derived from AEdge (2, 2, 27, 27
// by default), then the activity flag. A bad AEdge damages all four doubles at once.
QByteArray AimState(qint32 AX, qint32 AY, bool AActivity, double AEdge = 2.0) {
    return TBytes().Ints({AX, AY}).Double(AEdge).Double(AEdge).Double(AEdge + 25).Double(AEdge + 25).Bool(AActivity).Bytes();
}

}  // namespace picture_kinds_test
using namespace picture_kinds_test;

// ---- hot area ----

TEST_F(PictureKinds, HotAreaBytesRoundTrip) {
    // Area 1 is the second group of four integers after the count, 20, 0, 30, 10.
    const THotAreaData data = THotAreaData::Decode(ThreeAreas());
    ASSERT_EQ(data.Areas.size(), 3u);
    EXPECT_EQ(data.Areas[1], (TKindRect{20, 0, 30, 10}));
    EXPECT_EQ(data.Encode(), ThreeAreas());
    // The area count is passed in so the flags can be checked against it.
    const THotAreaCorrectAnswer correct = THotAreaCorrectAnswer::Decode(Flags({true, false, true}), 3);
    EXPECT_EQ(correct.Encode(), Flags({true, false, true}));
    // State decoding reports damage as an empty optional rather than an exception, so has_value is
    // asserted before use.
    const auto answer = THotAreaAnswer::Decode(HotState({true, true, false}, true), 3);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->Encode(), HotState({true, true, false}, true));
    // Nothing written stays nothing.
    EXPECT_TRUE(THotAreaData::Decode({}).Encode().isEmpty());
    EXPECT_TRUE(THotAreaCorrectAnswer::Decode({}, 3).Encode().isEmpty());
}

// Area k takes the k-th flag; the areas past the stored flags are not right.
TEST_F(PictureKinds, HotAreaFewerFlagsThanAreasAreAccepted) {
    // Two flags for three areas: area 2 reads as not right, and re-encoding keeps just the two
    // flags written.
    const THotAreaCorrectAnswer correct = THotAreaCorrectAnswer::Decode(Flags({false, true}), 3);
    EXPECT_FALSE(correct.IsRight(0));
    EXPECT_TRUE(correct.IsRight(1));
    EXPECT_FALSE(correct.IsRight(2));
    EXPECT_EQ(correct.Encode(), Flags({false, true}));
    // Only the second area is right: checking it earns everything.
    EXPECT_EQ(THotAreaAnswer::Decode(HotState({false, true, false}, true), 3)->Score(correct, 6), 6);
    EXPECT_EQ(THotAreaAnswer::Decode(HotState({false, true, true}, true), 3)->Score(correct, 6), 0);
    // More flags than areas is damage, though fewer is not.
    EXPECT_THROW(THotAreaCorrectAnswer::Decode(Flags({true, true, true, true}), 3), EZELIncorrectFileFormat);
}

TEST_F(PictureKinds, HotAreaScoresPartialCredit) {
    struct TCase {
        QByteArray Correct;
        QByteArray State;
        int Points;
        int Score;
    };
    // Worked with the rule above: three right with two checked gives 6 · 2/3 = 4. Two wrong areas
    // checked against one right gives s = -2, clamped to 0. No right area at all makes n = 0 and
    // earns full points, even with nothing stored or nothing checked.
    const TCase cases[] = {
        {Flags({true, true, true}), HotState({true, true, false}, true), 6, 4},
        // Three right, two checked and one wrong: s = 1, n = 3.
        {Flags({true, true, true}), HotState({true, false, false}, true), 6, 2},
        {Flags({true, true, false}), HotState({true, false, false}, true), 1, 0},  // 0.5 to even
        {Flags({true, true, false}), HotState({true, false, false}, true), 3, 2},  // 1.5 to even
        {Flags({true, false, false}), HotState({false, true, true}, true), 5, 0},  // never below 0
        {Flags({false, false, false}), HotState({true, true, true}, true), 5, 5},  // nothing right: full points
        {QByteArray(), HotState({false, false, false}, false), 5, 5},
    };
    for (const TCase& c : cases) {
        // Each state is decoded against three areas, matching the three flags every state here
        // writes.
        const auto answer = THotAreaAnswer::Decode(c.State, 3);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->Score(THotAreaCorrectAnswer::Decode(c.Correct, 3), c.Points), c.Score)
            << c.State.toHex().constData();
    }
    // A state with activity reviews as the localized hot-area text; an untouched one reviews as an
    // empty string.
    EXPECT_EQ(THotAreaAnswer::Decode(HotState({true, false, false}, true), 3)->ReviewString(), LocalizedText("HOT_AREA"));
    EXPECT_EQ(THotAreaAnswer::Decode(HotState({false, false, false}, false), 3)->ReviewString(), QString());
}

TEST_F(PictureKinds, DamagedHotAreaBytes) {
    // One area more than the bytes hold, an edge beyond any picture, and every cut.
    EXPECT_THROW(THotAreaData::Decode(TBytes().Ints({2, 0, 0, 1, 1}).Bytes()), EZELIncorrectFileFormat);
    // A right edge of 40000 is refused even though the rectangle is well ordered.
    EXPECT_THROW(THotAreaData::Decode(TBytes().Ints({1, 0, 0, 40000, 1}).Bytes()), EZELIncorrectFileFormat);
    EXPECT_THROW(THotAreaData::Decode(TBytes().Int(-1).Bytes()), EZELIncorrectFileFormat);
    const QByteArray areas = ThreeAreas();
    // Cuts start at one byte because an empty buffer is valid data; every shorter non-empty prefix
    // must throw rather than yield a partial list.
    for (qsizetype cut = 1; cut < areas.size(); ++cut)
        ASSERT_THROW(THotAreaData::Decode(areas.left(cut)), EZELIncorrectFileFormat) << "cut at " << cut;
    const QByteArray flags = Flags({true, false, true});
    for (qsizetype cut = 1; cut < flags.size(); ++cut)
        ASSERT_THROW(THotAreaCorrectAnswer::Decode(flags.left(cut), 3), EZELIncorrectFileFormat) << "cut at " << cut;

    const QByteArray state = HotState({true, false, true}, true);
    // For states the cut starts at zero: an empty state is also no answer, and every prefix gives
    // an empty optional instead of throwing.
    for (qsizetype cut = 0; cut < state.size(); ++cut)
        EXPECT_FALSE(THotAreaAnswer::Decode(state.left(cut), 3).has_value()) << "cut at " << cut;
    // Unlike the correct answer, a state must hold exactly one flag per area: four or two flags
    // for three areas give no answer.
    EXPECT_FALSE(THotAreaAnswer::Decode(HotState({true, false, true, false}, true), 3).has_value());  // one past
    EXPECT_FALSE(THotAreaAnswer::Decode(HotState({true, false}, true), 3).has_value());
}

// ---- select and place ----

TEST_F(PictureKinds, SelectAndPlaceBytesRoundTrip) {
    const TSelectAndPlaceData data = TSelectAndPlaceData::Decode(Places());
    ASSERT_EQ(data.PlaceCount(), 6);
    EXPECT_EQ(data.Places[5], (TSelectAndPlacePlace{2, 1, {100, 0, 115, 15}}));
    EXPECT_EQ(data.Encode(), Places());
    // Sources 0 to 2 hold nothing (-1); target 3 holds source 1, target 4 holds source 0 and
    // target 5 holds source 2, each within its own group.
    const QByteArray correctBytes = Holdings({-1, -1, -1, 1, 0, 2});
    const TSelectAndPlaceCorrectAnswer correct = TSelectAndPlaceCorrectAnswer::Decode(correctBytes, 6);
    EXPECT_EQ(correct.Encode(), correctBytes);
    // The default correct answer leaves every source holding itself and every target empty.
    EXPECT_EQ(TSelectAndPlaceCorrectAnswer::Default(data).Holdings, (std::vector<int>{0, 1, 2, -1, -1, -1}));
    // Source 0 has moved to target 3, so its own entry is -1; sources 1 and 2 still hold
    // themselves.
    const QByteArray stateBytes = Holdings({-1, 1, 2, 0, -1, -1}, true);
    // The last argument selects single-instance mode, where a moved object leaves its place.
    const auto answer = TSelectAndPlaceAnswer::Decode(stateBytes, data, true);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->Encode(), stateBytes);
    // Unanswered is the default holdings with activity false.
    EXPECT_EQ(TSelectAndPlaceAnswer::Unanswered(data).Encode(), Holdings({0, 1, 2, -1, -1, -1}, false));
}

TEST_F(PictureKinds, SelectAndPlaceScoresTheTargets) {
    const TSelectAndPlaceData data = TSelectAndPlaceData::Decode(Places());
    struct TCase {
        const char* Name;
        QByteArray Correct;
        QByteArray State;
        bool Single;
        int Points;
        int Score;
    };
    const QByteArray correct = Holdings({-1, -1, -1, 1, 0, 2});
    const QByteArray targetsEmpty = Holdings({0, 1, 2, -1, -1, -1});
    // Same rule as for hot areas, with n = 3 targets to fill. One of three right gives 6 · 1/3 =
    // 2. Two targets holding the wrong source and one right gives s = -1, so 0. In the copies case
    // targets 3 and 5 are right and 4 is wrong, so s = 1 and 3 · 1/3 = 1. When every target should
    // stay empty, leaving them empty earns everything and placing anything earns nothing.
    const TCase cases[] = {
        {"all right", correct, Holdings({-1, -1, -1, 1, 0, 2}, true), true, 6, 6},
        {"one of three", correct, Holdings({0, -1, 2, 1, -1, -1}, true), true, 6, 2},
        {"two swapped, one right", correct, Holdings({-1, -1, -1, 0, 1, 2}, true), true, 6, 0},
        {"nothing placed", correct, Holdings({0, 1, 2, -1, -1, -1}, false), true, 6, 0},
        {"empty targets wanted, nothing placed", targetsEmpty, Holdings({0, 1, 2, -1, -1, -1}, false), true, 4, 4},
        {"empty targets wanted, one placed", targetsEmpty, Holdings({0, -1, 2, 1, -1, -1}, true), true, 4, 0},
        {"copies", correct, Holdings({0, 1, 2, 1, 1, 2}, true), false, 3, 1},  // a third of 3 stays 1
        {"no correct answer written", QByteArray(), Holdings({0, 1, 2, -1, -1, -1}, true), true, 5, 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // c.Single chooses between moving objects and placing copies; only the copies case passes
        // false.
        const auto answer = TSelectAndPlaceAnswer::Decode(c.State, data, c.Single);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->Score(data, TSelectAndPlaceCorrectAnswer::Decode(c.Correct, 6), c.Points), c.Score);
    }
}

TEST_F(PictureKinds, DamagedSelectAndPlaceBytes) {
    const QByteArray places = Places();
    // Overwriting the first byte of the leading count makes it disagree with the six places
    // written, and decoding must throw.
    QByteArray onePast = places;
    onePast[0] = 7;
    EXPECT_THROW(TSelectAndPlaceData::Decode(onePast), EZELIncorrectFileFormat);
    for (qsizetype cut = 1; cut < places.size(); ++cut)
        ASSERT_THROW(TSelectAndPlaceData::Decode(places.left(cut)), EZELIncorrectFileFormat) << "cut at " << cut;
    // Inverted and oversized rectangles are no picture's.
    EXPECT_THROW(TSelectAndPlaceData::Decode(TBytes().Int(1).Byte(1).Ints({0, 10, 0, 5, 5}).Bytes()),
                 EZELIncorrectFileFormat);
    // A coordinate of 40000 is refused here too.
    EXPECT_THROW(TSelectAndPlaceData::Decode(TBytes().Int(1).Byte(1).Ints({0, 0, 0, 40000, 5}).Bytes()),
                 EZELIncorrectFileFormat);

    // The correct answer has one entry per place, each a place or none.
    for (const QByteArray& bad : {Holdings({-1, -1, -1, 1, 0, 6}), Holdings({-2, -1, -1, 1, 0, 2}),
                                  Holdings({-1, -1, -1, 1, 0, 2, -1}), Holdings({-1, -1, -1, 1, 0})})
        EXPECT_THROW(TSelectAndPlaceCorrectAnswer::Decode(bad, 6), EZELIncorrectFileFormat) << bad.toHex().constData();
    // Every cut of a valid correct answer throws, since a short one would hold fewer entries than
    // places.
    const QByteArray correct = Holdings({-1, -1, -1, 1, 0, 2});
    for (qsizetype cut = 1; cut < correct.size(); ++cut)
        ASSERT_THROW(TSelectAndPlaceCorrectAnswer::Decode(correct.left(cut), 6), EZELIncorrectFileFormat);

    const TSelectAndPlaceData data = TSelectAndPlaceData::Decode(places);
    const QByteArray state = Holdings({-1, 1, 2, 0, -1, -1}, true);
    // State prefixes from zero bytes up all give no answer instead of throwing.
    for (qsizetype cut = 0; cut < state.size(); ++cut)
        EXPECT_FALSE(TSelectAndPlaceAnswer::Decode(state.left(cut), data, true).has_value()) << "cut at " << cut;
    const QByteArray bad[] = {
        Holdings({-1, 1, 2, 6, -1, -1}, true),      // one past the places
        Holdings({-1, 1, 2, 0, -1, -1, -1}, true),  // one place more
        Holdings({-1, 1, 2, -1, -1, 0}, true),      // into another group
        Holdings({-1, 1, 2, 3, -1, -1}, true),      // a target is no object
        Holdings({0, 1, 2, 0, -1, -1}, true),       // moved, yet still home
    };
    for (const QByteArray& s : bad)
        EXPECT_FALSE(TSelectAndPlaceAnswer::Decode(s, data, true).has_value()) << s.toHex().constData();
    // Copies leave their objects at home.
    EXPECT_FALSE(TSelectAndPlaceAnswer::Decode(Holdings({-1, 1, 2, 0, -1, -1}, true), data, false).has_value());
    // In copies mode every source keeps holding itself, so two targets may both hold copies of
    // source 0.
    EXPECT_TRUE(TSelectAndPlaceAnswer::Decode(Holdings({0, 1, 2, 0, 0, -1}, true), data, false).has_value());
}

// ---- point and shoot ----

TEST_F(PictureKinds, PointAndShootScoresInsideTheRectangle) {
    // Four integers, read by the cases below as left 10, top 20, right 30, bottom 40.
    const QByteArray rect = TBytes().Ints({10, 20, 30, 40}).Bytes();
    const TPointAndShootCorrectAnswer correct = TPointAndShootCorrectAnswer::Decode(rect);
    EXPECT_EQ(correct.Encode(), rect);
    struct TCase {
        qint32 X;
        qint32 Y;
        bool Activity;
        int Score;
    };
    // The cases pin the hit test as 10 <= x < 30 and 20 <= y < 40, so the right and bottom edges
    // fall outside.
    const TCase cases[] = {
        {10, 20, true, 5},   // left and top edges are inside
        {29, 39, true, 5},
        {30, 25, true, 0},   // right edge outside
        {15, 40, true, 0},   // bottom edge outside
        {15, 25, false, 0},  // no click, no answer
    };
    for (const TCase& c : cases) {
        // AimState uses its default edge, so the doubles are valid and only the point and activity
        // differ between cases.
        const auto answer = TPointAndShootAnswer::Decode(AimState(c.X, c.Y, c.Activity));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->Score(correct, 5), c.Score) << c.X << "," << c.Y;
        EXPECT_EQ(answer->Encode(), AimState(c.X, c.Y, c.Activity));
        // The no-activity case scores 0 and reviews empty even though its point lies inside the
        // rectangle.
        EXPECT_EQ(answer->ReviewString(), c.Activity ? LocalizedText("POINT_AND_SHOT") : QString());
    }
    // Without a correct answer no point is right.
    EXPECT_EQ(TPointAndShootAnswer::Decode(AimState(0, 0, true))->Score(TPointAndShootCorrectAnswer::Decode(QByteArray()), 5), 0);
}

TEST_F(PictureKinds, DamagedPointAndShootBytes) {
    const QByteArray rect = TBytes().Ints({10, 20, 30, 40}).Bytes();
    // Cuts start at one byte, since an empty buffer decodes to a correct answer that accepts no
    // point.
    for (qsizetype cut = 1; cut < rect.size(); ++cut)
        ASSERT_THROW(TPointAndShootCorrectAnswer::Decode(rect.left(cut)), EZELIncorrectFileFormat) << cut;
    const QByteArray state = AimState(15, 25, true);
    // The state has a fixed size, so asserting it first makes sure the cut loop covers every
    // field.
    ASSERT_EQ(state.size(), TPointAndShootAnswer::StateSize);
    for (qsizetype cut = 0; cut < state.size(); ++cut)
        EXPECT_FALSE(TPointAndShootAnswer::Decode(state.left(cut)).has_value()) << "cut at " << cut;
    // A NaN, an infinity or an oversized value in the four doubles makes the state unreadable, so
    // decoding gives no answer.
    for (double edge : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 40000.0})
        EXPECT_FALSE(TPointAndShootAnswer::Decode(AimState(15, 25, true, edge)).has_value()) << edge;
}
