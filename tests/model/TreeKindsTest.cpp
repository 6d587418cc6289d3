/*
 * Tests the create-a-tree and build-list-and-reorder kinds from bytes alone. Data layouts are
 * written field by field in every codec form from EveryKindForm, then decoded, compared with the
 * expected value and encoded again; byte-for-byte equality is required only when the form is
 * exact. Damage comes from rewriting integers at known offsets and from cutting buffers short.
 * Data and correct answers then throw EZELIncorrectFileFormat, while candidate states decode to an
 * empty optional. Score tables pin the partial-credit rules, and the last test reads both kinds
 * from filled questions.
 */
#include "support/model/QuestionFixtures.h"

#include "KindTableSupport.h"
#include "model/BuildListAndReorderKind.h"
#include "model/CreateATreeKind.h"
#include "model/ZELExceptions.h"

using namespace zel;
using namespace zel::test;

namespace tree_kinds_test {

class TreeKindsTest : public TQuestionTestBase {};

// Integers followed by one byte, 1 or 0, used as the trailing boolean of a state.
QByteArray WithBoolean(std::initializer_list<qint32> AValues, bool AFlag) {
    QByteArray bytes = Integers(AValues);
    bytes.append(char(AFlag ? 1 : 0));
    return bytes;
}

// Four choices shared by the tree data, the list data and every offset used below.
const QStringList kChoices = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};

// A root with two children, then the four choices, written field by field;
// the offsets the damage table needs are kept.
struct TTreeFixture {
    // The bytes as written, before any damage.
    QByteArray Bytes;
    // Zero because the node count is the first field.
    int NodeCountAt = 0;
    // The offset of each node's parent integer, one per node. Node names are codec strings whose
    // length varies by form, so offsets are taken from the stream position rather than computed.
    std::vector<int> ParentAt;
    int ChoiceCountAt = 0;
};

TTreeFixture WriteTree(const TZELCodec& ACodec) {
    TTreeFixture fixture;
    TMemoryStream s;
    WriteStreamInteger(3, s);
    const qint32 parents[] = {-1, 0, 0};
    const qint32 images[] = {6, 2, 3};
    for (int i = 0; i < 3; ++i) {
        ACodec.WriteString(QStringLiteral("node %1").arg(i), s);
        WriteStreamInteger(images[i], s);
        // The root gets false and both children true, matching ExpectedTree.
        WriteStreamBoolean(i > 0, s);
        // Recorded just before the parent is written, so rewriting at this offset changes only
        // that node's parent.
        fixture.ParentAt.push_back(int(s.Position()));
        WriteStreamInteger(parents[i], s);
    }
    // The choice count follows the last node's parent.
    fixture.ChoiceCountAt = int(s.Position());
    WriteStreamInteger(4, s);
    for (const QString& choice : kChoices)
        ACodec.WriteString(choice, s);
    fixture.Bytes = s.Bytes();
    return fixture;
}

TCreateATreeData ExpectedTree() {
    TCreateATreeData data;
    data.Nodes = {{QStringLiteral("node 0"), 6, false, -1},
                  {QStringLiteral("node 1"), 2, true, 0},
                  {QStringLiteral("node 2"), 3, true, 0}};
    data.Choices = kChoices;
    return data;
}

}  // namespace tree_kinds_test
using namespace tree_kinds_test;

// ---- create a tree ----

TEST_F(TreeKindsTest, TreeDataRoundTripsInEveryForm) {
    for (const TKindForm& form : EveryKindForm()) {
        SCOPED_TRACE(form.Name);
        const TTreeFixture fixture = WriteTree(*form.Codec);
        const TCreateATreeData data = TCreateATreeData::Decode(fixture.Bytes, *form.Codec);
        EXPECT_EQ(data, ExpectedTree());
        const QByteArray again = data.Encode(*form.Codec);
        // Only exact forms must give back the same bytes; the others must keep the size and decode
        // to the same tree.
        if (form.Exact) {
            EXPECT_EQ(again, fixture.Bytes);
        }
        EXPECT_EQ(again.size(), fixture.Bytes.size());
        EXPECT_EQ(TCreateATreeData::Decode(again, *form.Codec), data);

        // Node 1 naming itself as parent is refused, as is a parent of -2. Counts of 4 nodes or 5
        // choices claim more than was written.
        const std::vector<TDamage> damaged = {
            {"one node more", WithInteger(fixture.Bytes, fixture.NodeCountAt, 4)},
            {"negative node count", WithInteger(fixture.Bytes, fixture.NodeCountAt, -1)},
            {"a parent after its child", WithInteger(fixture.Bytes, fixture.ParentAt[1], 1)},
            {"a parent below -1", WithInteger(fixture.Bytes, fixture.ParentAt[2], -2)},
            {"one choice more", WithInteger(fixture.Bytes, fixture.ChoiceCountAt, 5)},
        };
        for (const TDamage& damage : damaged)
            EXPECT_THROW(TCreateATreeData::Decode(damage.Bytes, *form.Codec), EZELIncorrectFileFormat) << damage.What;
        // Cuts start at one byte; an empty buffer is not tried here.
        for (int length = 1; length < fixture.Bytes.size(); ++length)
            EXPECT_THROW(TCreateATreeData::Decode(fixture.Bytes.left(length), *form.Codec), EZELIncorrectFileFormat)
                << "cut at " << length;
    }
}

TEST_F(TreeKindsTest, TreeAnswersHoldOneEntryPerChoiceOrNode) {
    const TCreateATreeData data = ExpectedTree();
    struct TCase {
        TDragDropType Mode;
        QByteArray Bytes;
        std::vector<TDamage> Damaged;
    };
    // Single instance: a count of 4 choices, then each choice's node. Here a goes under 0, b under
    // 1, c off the tree and d under 2.
    const QByteArray single = Integers({4, 0, 1, -1, 2});
    // Multiple instance: one list per node, each a count followed by its choices. Node 0 holds a,
    // node 1 holds b and c, node 2 holds nothing.
    const QByteArray multiple = Integers({3, 1, 0, 2, 1, 2, 0});
    // The offsets count four bytes per integer. In single, offset 8 is b's node. In multiple,
    // offset 8 is a, 20 is c and 24 is node 2's empty count, so setting 24 to 1 claims a choice
    // the bytes do not hold.
    const std::vector<TCase> cases = {
        {dtSingleInstance, single,
         {{"one entry more", WithInteger(single, 0, 5)},
          {"one entry more, written", Integers({5, 0, 1, -1, 2, 0})},
          {"node past the nodes", WithInteger(single, 8, 3)},
          {"node below -1", WithInteger(single, 8, -2)}}},
        {dtMultiplyInstance, multiple,
         {{"one list more", WithInteger(multiple, 0, 4)},
          {"one list fewer than nodes", Integers({2, 1, 0, 2, 1, 2})},
          {"a list longer than the bytes", WithInteger(multiple, 24, 1)},
          {"choice past the choices", WithInteger(multiple, 20, 4)},
          {"negative choice", WithInteger(multiple, 8, -1)}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        const TCreateATreeAnswer answer = TCreateATreeAnswer::Decode(c.Bytes, c.Mode, data);
        EXPECT_EQ(answer.Encode(), c.Bytes);
        for (const TDamage& damage : c.Damaged)
            EXPECT_THROW(TCreateATreeAnswer::Decode(damage.Bytes, c.Mode, data), EZELIncorrectFileFormat)
                << damage.What;
        for (int length = 0; length < c.Bytes.size(); ++length)
            EXPECT_THROW(TCreateATreeAnswer::Decode(c.Bytes.left(length), c.Mode, data), EZELIncorrectFileFormat)
                << "cut at " << length;

        // The state: the same placement, two focus positions, WasActivity.
        QByteArray state = c.Bytes + Integers({2, 1});
        state.append(char(1));
        const auto decoded = TCreateATreeState::Decode(state, c.Mode, data);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->Placement, answer.Placement);
        EXPECT_EQ(decoded->TargetFocus, 2);
        EXPECT_EQ(decoded->SourceFocus, 1);
        EXPECT_TRUE(decoded->WasActivity);
        EXPECT_EQ(decoded->Encode(), state);
        // A damaged placement with the valid tail after it must give an empty optional instead of
        // throwing.
        for (const TDamage& damage : c.Damaged)
            EXPECT_FALSE(TCreateATreeState::Decode(damage.Bytes + state.mid(c.Bytes.size()), c.Mode, data))
                << damage.What;
        for (int length = 0; length < state.size(); ++length)
            EXPECT_FALSE(TCreateATreeState::Decode(state.left(length), c.Mode, data)) << "cut at " << length;
    }
    // A single-instance correct answer may end before the last choices:
    // they are distractors. The candidate's state holds every choice.
    const QByteArray shortAnswer = Integers({2, 0, 1});
    EXPECT_EQ(TCreateATreeAnswer::Decode(shortAnswer, dtSingleInstance, data).Placement.NodeOfChoice,
              (std::vector<qint32>{0, 1, -1, -1}));
    EXPECT_EQ(TCreateATreeAnswer::Decode(Integers({0}), dtSingleInstance, data).Placement.NodeOfChoice,
              (std::vector<qint32>{-1, -1, -1, -1}));
    // The same two entries as a state are refused, since a state must hold every choice.
    EXPECT_FALSE(TCreateATreeState::Decode(WithBoolean({2, 0, 1, 0, 0}, false), dtSingleInstance, data));
    // A choice placed twice under one node is not something the frame can
    // show.
    EXPECT_FALSE(TCreateATreeState::Decode(WithBoolean({3, 2, 0, 0, 0, 0, -1, -1}, false), dtMultiplyInstance, data));
}

TEST_F(TreeKindsTest, TreeScores) {
    const TCreateATreeData data = ExpectedTree();
    // Single instance: a under node 0, b under 1, c a distractor, d under 2.
    const TCreateATreeAnswer single{{dtSingleInstance, {0, 1, -1, 2}, {}}};
    // Multiple instance: a under node 0, b and c under node 1.
    const TCreateATreeAnswer multiple{{dtMultiplyInstance, {}, {{0}, {1, 2}, {}}}};
    struct TCase {
        const char* What;
        TCreateATreePlacement Placed;
        std::optional<TCreateATreeAnswer> Correct;
        int Points;
        int Expected;
    };
    // Here s = right minus wrong, and n = choices the correct answer places plus any distractor
    // placed. Placing c too gives n = 4, s = 3 and 8 · 3/4 = 6; b under node 2 gives s = 2 - 1 =
    // 1, n = 3 and 2. With no answer stored, an untouched single-instance state scores full and
    // placing anything scores 0, but a multiple-instance placement still scores full.
    const std::vector<TCase> cases = {
        {"untouched", {dtSingleInstance, {-1, -1, -1, -1}, {}}, single, 6, 0},
        {"all right", {dtSingleInstance, {0, 1, -1, 2}, {}}, single, 6, 6},
        {"a placed distractor counts in n", {dtSingleInstance, {0, 1, 0, 2}, {}}, single, 8, 6},
        {"a wrong node takes one off", {dtSingleInstance, {0, 2, -1, 2}, {}}, single, 6, 2},
        {"no answer stored, untouched", {dtSingleInstance, {-1, -1, -1, -1}, {}}, std::nullopt, 6, 6},
        {"no answer stored, anything placed", {dtSingleInstance, {-1, -1, 1, -1}, {}}, std::nullopt, 6, 0},
        {"multiple, all right", {dtMultiplyInstance, {}, {{0}, {2, 1}, {}}}, multiple, 6, 6},
        {"multiple, one under the wrong node", {dtMultiplyInstance, {}, {{0, 1}, {2}, {}}}, multiple, 6, 2},
        {"multiple, untouched", {dtMultiplyInstance, {}, {{}, {}, {}}}, multiple, 6, 0},
        {"multiple, no answer stored", {dtMultiplyInstance, {}, {{3}, {}, {}}}, std::nullopt, 6, 6},
    };
    for (const TCase& c : cases) {
        // Only the placement matters for scoring, so a default state with it set is enough.
        TCreateATreeState state;
        state.Placement = c.Placed;
        EXPECT_EQ(state.Score(c.Correct, c.Points), c.Expected) << c.What;
    }
    // An untouched single-instance state has every choice off the tree and reviews empty until
    // WasActivity is set.
    TCreateATreeState touched = TCreateATreeState::Untouched(dtSingleInstance, data);
    EXPECT_EQ(touched.Placement.NodeOfChoice, (std::vector<qint32>{-1, -1, -1, -1}));
    EXPECT_EQ(touched.ReviewString(), QString());
    touched.WasActivity = true;
    EXPECT_EQ(touched.ReviewString(), LocalizedText(QStringLiteral("CREATE_A_TREE")));
}

// ---- build list and reorder ----

TEST_F(TreeKindsTest, ChoiceListRoundTripsInEveryForm) {
    for (const TKindForm& form : EveryKindForm()) {
        SCOPED_TRACE(form.Name);
        TMemoryStream s;
        WriteStreamInteger(4, s);
        for (const QString& choice : kChoices)
            form.Codec->WriteString(choice, s);
        const QByteArray bytes = s.Bytes();
        const TBuildListData data = TBuildListData::Decode(bytes, *form.Codec);
        EXPECT_EQ(data.Choices, kChoices);
        if (form.Exact) {
            EXPECT_EQ(data.Encode(*form.Codec), bytes);
        }
        EXPECT_EQ(TBuildListData::Decode(data.Encode(*form.Codec), *form.Codec), data);
        // A count of 5 for four written choices throws.
        EXPECT_THROW(TBuildListData::Decode(WithInteger(bytes, 0, 5), *form.Codec), EZELIncorrectFileFormat);
        for (int length = 1; length < bytes.size(); ++length)
            EXPECT_THROW(TBuildListData::Decode(bytes.left(length), *form.Codec), EZELIncorrectFileFormat)
                << "cut at " << length;
    }
}

TEST_F(TreeKindsTest, ListAnswersAndStates) {
    const TBuildListData data{kChoices};
    // Count 3, then choices 2, 0, 3; offset 8 below is the second entry, 0.
    const QByteArray order = Integers({3, 2, 0, 3});
    EXPECT_EQ(TBuildListAnswer::Decode(order, data).Order, (std::vector<qint32>{2, 0, 3}));
    EXPECT_EQ(TBuildListAnswer::Decode(order, data).Encode(), order);
    for (const TDamage& damage : std::vector<TDamage>{{"one more", WithInteger(order, 0, 4)},
                                                      {"choice past the choices", WithInteger(order, 8, 4)},
                                                      {"negative choice", WithInteger(order, 8, -1)}})
        EXPECT_THROW(TBuildListAnswer::Decode(damage.Bytes, data), EZELIncorrectFileFormat) << damage.What;
    for (int length = 0; length < order.size(); ++length)
        EXPECT_THROW(TBuildListAnswer::Decode(order.left(length), data), EZELIncorrectFileFormat);

    struct TCase {
        bool ReorderOnly;
        QByteArray Bytes;
        TBuildListState Expected;
        std::vector<TDamage> Damaged;
    };
    // Built list: count 2, items 1 and 3, two more integers and a true byte, decoded as the
    // expected state's fields in order.
    const QByteArray built = WithBoolean({2, 1, 3, 1, 0}, true);
    // Reorder-only: all four choices in the order 3, 2, 1, 0, then a single integer 2; the field
    // not stored decodes as -1.
    const QByteArray reordered = WithBoolean({4, 3, 2, 1, 0, 2}, false);
    // A built list may not repeat a choice or name one past the four. A reorder-only list must
    // also hold every choice, so three items fail.
    const std::vector<TCase> cases = {
        {false, built, {false, {1, 3}, 1, 0, true},
         {{"one item more", WithInteger(built, 0, 3)},
          {"choice past the choices", WithInteger(built, 4, 4)},
          {"a choice twice", WithInteger(built, 8, 1)}}},
        {true, reordered, {true, {3, 2, 1, 0}, -1, 2, false},
         {{"a choice left out", WithBoolean({3, 3, 2, 1, 2}, false)},
          {"a choice twice", WithInteger(reordered, 8, 3)},
          {"choice past the choices", WithInteger(reordered, 16, 4)}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ReorderOnly);
        const auto state = TBuildListState::Decode(c.Bytes, c.ReorderOnly, data);
        ASSERT_TRUE(state);
        EXPECT_EQ(*state, c.Expected);
        EXPECT_EQ(state->Encode(), c.Bytes);
        for (const TDamage& damage : c.Damaged)
            EXPECT_FALSE(TBuildListState::Decode(damage.Bytes, c.ReorderOnly, data)) << damage.What;
        for (int length = 0; length < c.Bytes.size(); ++length)
            EXPECT_FALSE(TBuildListState::Decode(c.Bytes.left(length), c.ReorderOnly, data)) << "cut at " << length;
    }
}

TEST_F(TreeKindsTest, ListScores) {
    const TBuildListData data{kChoices};
    struct TCase {
        const char* What;
        bool ReorderOnly;
        bool OrderIsImportant;
        std::vector<qint32> Correct;
        std::vector<qint32> List;
        int Points;
        int Expected;
    };
    // With order counted, credit goes by adjacent pairs of the correct order: 0, 1, 2, 3 has
    // three, and 0, 1, 3, 2 keeps only (0, 1), giving 6 · 1/3 = 2. Members only counts right items
    // minus wrong: 0, 1, 3 against 0, 1, 2 gives s = 1, n = 3 and 2. A single correct item has no
    // pairs, so n = 0 and full points.
    const std::vector<TCase> cases = {
        {"order counts: one pair of three", false, true, {0, 1, 2, 3}, {0, 1, 3, 2}, 6, 2},
        {"order counts: two pairs of three", false, true, {0, 1, 2, 3}, {1, 2, 3, 0}, 6, 4},
        {"order counts: all pairs", false, true, {0, 1, 2, 3}, {0, 1, 2, 3}, 6, 6},
        {"members only: one item too many", false, false, {0, 1, 2}, {0, 1, 3}, 6, 2},
        {"members only: all members in any order", false, false, {0, 1, 2}, {2, 0, 1}, 6, 6},
        {"nothing built", false, true, {0, 1, 2, 3}, {}, 6, 0},
        {"reorder only counts pairs even when order is off", true, false, {0, 1, 2, 3}, {1, 2, 3, 0}, 6, 4},
        {"one correct item has no pairs: full points", false, true, {2}, {0, 1}, 6, 6},
    };
    for (const TCase& c : cases) {
        TBuildListState state;
        state.ReorderOnly = c.ReorderOnly;
        state.List = c.List;
        EXPECT_EQ(state.Score(c.Correct, c.OrderIsImportant, c.Points), c.Expected) << c.What;
    }
    // Without a stored answer a reorder-only question takes the given order
    // as correct: untouched scores full.
    const std::vector<qint32> given = TBuildListAnswer::CorrectOrder(std::nullopt, true, data);
    EXPECT_EQ(given, (std::vector<qint32>{0, 1, 2, 3}));
    EXPECT_EQ(TBuildListState::Untouched(true, data).Score(given, true, 5), 5);
    EXPECT_TRUE(TBuildListAnswer::CorrectOrder(std::nullopt, false, data).empty());
    TBuildListState state = TBuildListState::Untouched(false, data);
    EXPECT_EQ(state.ReviewString(), QString());
    state.WasActivity = true;
    EXPECT_EQ(state.ReviewString(), LocalizedText(QStringLiteral("BUILD_LIST_AND_REORDER")));
}

TEST_F(TreeKindsTest, ReadsQuestionsInTheirOwnForm) {
    // MakeFilled gives a tree with one node and the choices first and second, which Of reads
    // through the question's own codec.
    auto tree = MakeFilled(qtCreateATree);
    auto& createATree = dynamic_cast<TTreeQuestion&>(*tree);
    const TCreateATreeData data = TCreateATreeData::Of(createATree);
    EXPECT_EQ(data.NodeCount(), 1);
    EXPECT_EQ(data.Choices, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    const auto answer = TCreateATreeAnswer::Of(createATree, data);
    ASSERT_TRUE(answer);
    // Re-encoding the decoded answer reproduces the stored bytes exactly.
    EXPECT_EQ(answer->Encode(), createATree.CorrectAnswerData().Bytes());

    auto list = MakeFilled(qtBuildListAndReorder);
    auto& buildList = dynamic_cast<TTreeQuestion&>(*list);
    const TBuildListData choices = TBuildListData::Of(buildList);
    EXPECT_EQ(choices.ChoiceCount(), 2);
    const auto order = TBuildListAnswer::Of(buildList, choices);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->Order, (std::vector<qint32>{0, 1}));
    // Once the correct answer is cleared, Of yields nothing rather than an empty order.
    buildList.CorrectAnswerData().Clear();
    EXPECT_FALSE(TBuildListAnswer::Of(buildList, choices));
}
