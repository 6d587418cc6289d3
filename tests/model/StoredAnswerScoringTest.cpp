/*
 * Checks ScoreStoredAnswer, ReviewStoredAnswer and StoredAnswerIsEmpty on one question of every
 * kind, working only from stored state bytes. Helper functions build each question through
 * CreateQuestionOfType and fill its question data and correct answer, either through the kind
 * types or as raw integers. They also set ComplexityLevel, which the tables treat as the full
 * points. The With* helpers append strings, booleans and doubles to integer buffers to spell out
 * state layouts. Each full state must score and review as listed; an empty or one-byte-short state
 * must score 0, review empty and count as empty.
 */
#include "support/StreamFixtures.h"
// Scoring from stored bytes with the model alone: a question of every kind,
// its stored answer state, the points and review text the view would give.

#include "support/model/QuestionFixtures.h"

#include "model/BuildListAndReorderKind.h"
#include "model/CreateATreeKind.h"
#include "model/DropAndConnectKind.h"
#include "model/QuestionKinds.h"
#include "model/ZELExceptions.h"

using namespace zel;
using namespace zel::test;

namespace stored_answer_scoring_test {

class StoredAnswers : public TQuestionTestBase {};

using zel::test::Ints;

// Seeks to the end before writing, so the string is appended after the integers already in ABytes
// instead of overwriting them.
QByteArray WithString(QByteArray ABytes, const QString& AText) {
    TMemoryStream stream(ABytes);
    stream.Seek(0, TSeekOrigin::soEnd);
    WriteStreamString(AText, stream);
    return stream.Bytes();
}

// Appends each value as a single byte, 1 or 0, with no count.
QByteArray WithBools(QByteArray ABytes, std::initializer_list<bool> AValues) {
    for (bool v : AValues)
        ABytes.append(char(v ? 1 : 0));
    return ABytes;
}

// Appends doubles after the existing bytes, the same way WithString appends a string.
QByteArray WithDoubles(QByteArray ABytes, std::initializer_list<double> AValues) {
    TMemoryStream stream(ABytes);
    stream.Seek(0, TSeekOrigin::soEnd);
    for (double v : AValues)
        WriteStreamDouble(v, stream);
    return stream.Bytes();
}

std::unique_ptr<TQuestion> ChoiceQuestion(quint8 AType, const char* ACorrect) {
    auto question = CreateQuestionOfType(AType);
    // The reference form of dynamic_cast throws std::bad_cast if the type byte does not build a
    // multiple-choice question.
    auto& choice = dynamic_cast<TMultipleChoiceQuestion&>(*question);
    choice.ChoiceCount = 3;
    // Five blocks: the question text, one for each of the three choices, then one more after them.
    AppendBlocks(choice, choice.QuestionData(),
                 {RichBlock(QStringLiteral("Q")), RichBlock(QStringLiteral("a")), RichBlock(QStringLiteral("b")),
                  RichBlock(QStringLiteral("c")), RichBlock(QStringLiteral("why"))});
    choice.SetCorrectAnswerString(QString::fromLatin1(ACorrect));
    // ComplexityLevel is what a fully right answer scores in the tables below.
    choice.ComplexityLevel = 4;
    return question;
}

std::unique_ptr<TQuestion> BlankQuestion() {
    auto question = CreateQuestionOfType(qtFillInTheBlank);
    auto& blank = dynamic_cast<TFillInTheBlankQuestion&>(*question);
    // Either string is accepted; the table matches " lutetia " to Lutetia, so case and surrounding
    // spaces are ignored.
    blank.CorrectAnswerCount = 2;
    AppendStrings(blank, blank.CorrectAnswerData(), {QStringLiteral("Paris"), QStringLiteral("Lutetia")});
    blank.ComplexityLevel = 3;
    return question;
}

std::unique_ptr<TQuestion> PictureQuestion(quint8 AType, const QByteArray& AData, const QByteArray& ACorrect) {
    auto question = CreateQuestionOfType(AType);
    question->QuestionData().SetBytes(AData);
    question->CorrectAnswerData().SetBytes(ACorrect);
    question->ComplexityLevel = 6;
    return question;
}

// A source (type 1) at 0, 0, 10, 10 and a target (type 2) at 20, 0, 30, 10, both in group 0.
QByteArray TwoPlaces() {
    TMemoryStream data;
    WriteStreamInteger(2, data);
    WriteStreamByte(1, data);
    for (qint32 v : {0, 0, 0, 10, 10})
        WriteStreamInteger(v, data);
    WriteStreamByte(2, data);
    for (qint32 v : {0, 20, 0, 30, 10})
        WriteStreamInteger(v, data);
    return data.Bytes();
}

// Boxes A and B, A "uses" B (a connector with a direction).
std::unique_ptr<TQuestion> ConnectQuestion() {
    auto question = CreateQuestionOfType(qtDropAndConnect);
    TDropAndConnectData data;
    data.Connectors = {{QStringLiteral("uses"), 1}};
    data.Boxes = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    question->QuestionData().SetBytes(data.Encode(question->DataCodec()));
    question->CorrectAnswerData().SetBytes(TDropAndConnectAnswer{{{0, 1, 0, true}}}.Encode());
    question->ComplexityLevel = 5;
    return question;
}

// A B reversed with Direct off: still A uses B.
QByteArray ConnectState() {
    TDropAndConnectState state;
    state.Boxes = {{5, 5}, {5, 80}};
    state.Relationships = {{{1, 0, 0, false}, {40, 40}}};
    state.WasActivity = true;
    return state.Encode();
}

// One root node; x belongs under it, y is a distractor.
std::unique_ptr<TQuestion> TreeQuestion() {
    auto question = CreateQuestionOfType(qtCreateATree);
    TCreateATreeData data;
    data.Nodes = {{QStringLiteral("Root"), 0, true, -1}};
    data.Choices = QStringList{QStringLiteral("x"), QStringLiteral("y")};
    question->QuestionData().SetBytes(data.Encode(question->DataCodec()));
    // Two choices: x goes under node 0, and y stays off the tree.
    question->CorrectAnswerData().SetBytes(Ints({2, 0, -1}));
    question->ComplexityLevel = 6;
    return question;
}

// A reorder-only list of three with no stored answer: the given order is
// the correct one.
std::unique_ptr<TQuestion> ListQuestion() {
    auto question = CreateQuestionOfType(qtBuildListAndReorder);
    auto& list = dynamic_cast<TTreeQuestion&>(*question);
    list.QuestionData().SetBytes(TBuildListData{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}.Encode(
        list.DataCodec()));
    list.SetReorderOnly(true);
    // With no correct answer stored, a reorder-only list takes the given order a, b, c as correct.
    list.CorrectAnswerData().Clear();
    list.ComplexityLevel = 4;
    return question;
}

}  // namespace stored_answer_scoring_test
using namespace stored_answer_scoring_test;

TEST_F(StoredAnswers, EveryKindScoresFromStoredBytes) {
    struct TCase {
        const char* Name;
        std::unique_ptr<TQuestion> Question;
        QByteArray State;
        int Score;
        QString Review;
    };
    // Two areas for the hot-area case: 0, 0, 10, 10 and 20, 0, 30, 10.
    const QByteArray areas = Ints({2, 0, 0, 10, 10, 20, 0, 30, 10});
    std::vector<TCase> cases;
    // The state is the shown order of choices followed by the chosen letters. With order 3, 1, 2,
    // rows A and B show choices c and a, which is the correct AC. With the unshuffled order, AB
    // means a and b.
    cases.push_back({"single choice", ChoiceQuestion(qtSingleChoice, "B"), WithString(Ints({1, 2, 3}), "B"), 4, "B"});
    cases.push_back({"shuffled multiple choice", ChoiceQuestion(qtMultipleChoice, "AC"),
                     WithString(Ints({3, 1, 2}), "AB"), 4, "AB"});
    cases.push_back({"wrong multiple choice", ChoiceQuestion(qtMultipleChoice, "AC"),
                     WithString(Ints({1, 2, 3}), "AB"), 0, "AB"});
    cases.push_back({"fill in the blank", BlankQuestion(), WithString({}, " lutetia "), 3, " lutetia "});
    // Two areas, both right, with one of the two checked: 6 · 1/2 = 3.
    cases.push_back({"hot area", PictureQuestion(qtHotArea, areas, WithBools(Ints({2}), {true, true})),
                     WithBools(Ints({2}), {true, false, true}), 3, LocalizedText("HOT_AREA")});
    cases.push_back({"select and place", PictureQuestion(qtSelectAndPlace, TwoPlaces(), Ints({2, -1, 0})),
                     WithBools(Ints({2, -1, 0}), {true}), 6, LocalizedText("SELECT_AND_PLACE")});
    cases.push_back({"point and shoot", PictureQuestion(qtPointAndShoot, {}, Ints({10, 10, 20, 20})),
                     WithBools(WithDoubles(Ints({12, 19}), {0, 0, 25, 25}), {true}), 6,
                     LocalizedText("POINT_AND_SHOT")});
    cases.push_back({"drop and connect", ConnectQuestion(), ConnectState(), 5, LocalizedText("DROP_AND_CONNECT")});
    // Both choices sit under node 0: x is right and the distractor y is placed, so n = 2 and s =
    // 1, giving 6 · 1/2 = 3.
    cases.push_back({"create a tree with a placed distractor", TreeQuestion(), WithBools(Ints({2, 0, 0, 0, -1}), {true}),
                     3, LocalizedText("CREATE_A_TREE")});
    // The reorder-only order 1, 2, 0 keeps the pair (1, 2) of the two pairs in 0, 1, 2: 4 · 1/2 =
    // 2.
    cases.push_back({"reorder only, one pair of two", ListQuestion(), WithBools(Ints({3, 1, 2, 0, 0}), {true}), 2,
                     LocalizedText("BUILD_LIST_AND_REORDER")});
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ScoreStoredAnswer(*c.Question, c.State), c.Score);
        EXPECT_EQ(ReviewStoredAnswer(*c.Question, c.State), c.Review);
        EXPECT_FALSE(StoredAnswerIsEmpty(*c.Question, c.State));
        // The type byte with its high bit set is reported scorable for each kind in the table.
        EXPECT_TRUE(StoredAnswerIsScorable(c.Question->ObjectTypeByte() | 0x80));
        // No state, or a damaged one, is no answer and earns nothing.
        for (const QByteArray& none : {QByteArray(), c.State.left(c.State.size() - 1)}) {
            EXPECT_EQ(ScoreStoredAnswer(*c.Question, none), 0);
            EXPECT_EQ(ReviewStoredAnswer(*c.Question, none), QString());
            EXPECT_TRUE(StoredAnswerIsEmpty(*c.Question, none));
        }
    }
}

// A correct letter past the choices names none of them: the rows that
// show a right choice are the whole answer.
TEST_F(StoredAnswers, ACorrectLetterPastTheChoicesNeverMatches) {
    auto choice = ChoiceQuestion(qtMultipleChoice, "AD");
    // With order 2, 1, 3, row B shows choice A and row D shows nothing. D is ignored, so B and BD
    // both score; AB adds choice B and scores nothing.
    EXPECT_EQ(ScoreStoredAnswer(*choice, WithString(Ints({2, 1, 3}), "B")), 4);
    EXPECT_EQ(ScoreStoredAnswer(*choice, WithString(Ints({2, 1, 3}), "BD")), 4) << "D shows no row";
    EXPECT_EQ(ScoreStoredAnswer(*choice, WithString(Ints({2, 1, 3}), "AB")), 0);
}

// Question data the kind cannot read earn nothing, whatever the state says.
TEST_F(StoredAnswers, DamagedQuestionDataScoreNothing) {
    auto choice = ChoiceQuestion(qtSingleChoice, "@");  // no letter at all
    EXPECT_EQ(ScoreStoredAnswer(*choice, WithString(Ints({1, 2, 3}), "")), 0);
    // One area but two correct flags: more flags than areas makes the correct answer unreadable.
    auto hot = PictureQuestion(qtHotArea, Ints({1, 0, 0, 10, 10}), WithBools(Ints({2}), {true, true}));
    EXPECT_EQ(ScoreStoredAnswer(*hot, WithBools(Ints({1}), {true, true})), 0);
    // The target holds place 2, where only places 0 and 1 exist.
    auto place = PictureQuestion(qtSelectAndPlace, TwoPlaces(), Ints({2, -1, 2}));
    EXPECT_EQ(ScoreStoredAnswer(*place, WithBools(Ints({2, -1, 0}), {true})), 0);
    auto connect = ConnectQuestion();
    connect->CorrectAnswerData().SetBytes(TDropAndConnectAnswer{{{0, 2, 0, true}}}.Encode());  // no box 2
    EXPECT_EQ(ScoreStoredAnswer(*connect, ConnectState()), 0);
    auto tree = TreeQuestion();
    tree->CorrectAnswerData().SetBytes(Ints({2, 1, -1}));  // no node 1
    EXPECT_EQ(ScoreStoredAnswer(*tree, WithBools(Ints({2, 0, -1, 0, -1}), {true})), 0);
}
