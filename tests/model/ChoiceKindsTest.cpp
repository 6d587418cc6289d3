// The typed forms of multiple-choice and fill-in-the-blank questions,
// without a screen: data of every fixture version decoded and encoded back,
// answers decoded, scored and encoded back, and damage at every field.

#include "support/model/QuestionFixtures.h"

#include "model/FillInTheBlankKind.h"
#include "model/MultipleChoiceKind.h"
#include "model/ZELExceptions.h"
#include "model/ZELVersionStreams.h"

using namespace zel;
using namespace zel::test;

namespace choice_kinds_test {

class ChoiceKinds : public TQuestionTestBase {};

// Every form question data are held in: plain (versions outside the
// scrambled group), each pair of 31 to 34, the fixed pair of generation 4.
const int kFixtureVersions[] = {11, 21, 22, 31, 32, 33, 34, 50, 54, 60, 63};

// Pairs the in-memory codec of a version with that version's read scramble mode, so each version
// is coded as files of that version are.
const TZELCodec& CodecOf(int AVersion) { return InMemoryCodec(AVersion, ReadScrambleModeOfVersion(AVersion)); }

// Scrambled prefixes draw their lead bytes anew on every write: only the
// plain form can be compared byte for byte.
bool IsPlainForm(int AVersion) { return !IsScrambledGroupVersion(AVersion); }

// Writes each block in order through the codec's WriteBlob and returns the concatenation. The
// Decode methods below read exactly this layout.
QByteArray Blocks(const TZELCodec& ACodec, const QList<QByteArray>& ABlocks) {
    TMemoryStream data;
    for (const QByteArray& block : ABlocks) {
        TMemoryStream source(block);
        ACodec.WriteBlob(source, data);
    }
    return data.Bytes();
}

// Same layout for strings, through the codec's WriteString.
QByteArray Strings(const TZELCodec& ACodec, const QStringList& AStrings) {
    TMemoryStream data;
    for (const QString& text : AStrings)
        ACodec.WriteString(text, data);
    return data.Bytes();
}

// Builds a choice answer state: one 32-bit integer per row giving the display order, then the
// response letters as a string. For three rows the order takes 12 bytes.
QByteArray ChoiceState(std::initializer_list<qint32> AOrder, const QString& AResponse) {
    TMemoryStream state;
    for (qint32 n : AOrder)
        WriteStreamInteger(n, state);
    WriteStreamString(AResponse, state);
    return state.Bytes();
}

// A blank answer state is only the response string.
QByteArray TextState(const QString& AText) {
    TMemoryStream state;
    WriteStreamString(AText, state);
    return state.Bytes();
}

}  // namespace choice_kinds_test
using namespace choice_kinds_test;

// ---- multiple choice ----

TEST_F(ChoiceKinds, ChoiceDataOfEveryVersionDecodesAndEncodesBack) {
    // Six blocks: question, case study, three choices with the second one empty, and explanation.
    const QList<QByteArray> withCase = {RichBlock("Q"), RichBlock("case"), RichBlock("one"), {}, RichBlock("three"),
                                        RichBlock("why")};
    for (int version : kFixtureVersions) {
        SCOPED_TRACE(version);
        const TZELCodec& codec = CodecOf(version);
        const QByteArray bytes = Blocks(codec, withCase);
        // Decode takes the choice count and whether a case study is present; with true, the second
        // block is read as the case study.
        const TMultipleChoiceData data = TMultipleChoiceData::Decode(bytes, codec, 3, true);
        EXPECT_EQ(data.QuestionText, withCase[0]);
        EXPECT_EQ(data.CaseStudy, withCase[1]);
        EXPECT_EQ(data.Choices, (std::vector<QByteArray>{withCase[2], withCase[3], withCase[4]}));
        EXPECT_EQ(data.Explanation, withCase[5]);
        const QByteArray encoded = data.Encode(codec);
        // Only plain versions are compared byte for byte; for the others, decoding the re-encoded
        // bytes must give back the same fields.
        if (IsPlainForm(version)) {
            EXPECT_EQ(encoded, bytes);
        }
        const TMultipleChoiceData again = TMultipleChoiceData::Decode(encoded, codec, 3, true);
        EXPECT_EQ(again.Choices, data.Choices);
        EXPECT_EQ(again.Explanation, data.Explanation);
    }
    // Without a case study the second block is the first choice.
    const QByteArray plain = Blocks(PlainCodec(), {RichBlock("Q"), RichBlock("A"), RichBlock("why")});
    const TMultipleChoiceData noCase = TMultipleChoiceData::Decode(plain, PlainCodec(), 1, false);
    EXPECT_EQ(noCase.Choices, std::vector<QByteArray>{RichBlock("A")});
    EXPECT_EQ(noCase.Encode(PlainCodec()), plain);
    // Data never written stay unwritten.
    const TMultipleChoiceData empty = TMultipleChoiceData::Decode({}, PlainCodec(), 4, false);
    // Written is false for empty input, and Encode then produces nothing, so an absent field stays
    // absent instead of becoming empty blocks.
    EXPECT_FALSE(empty.Written);
    EXPECT_TRUE(empty.Encode(PlainCodec()).isEmpty());
}

TEST_F(ChoiceKinds, DamagedChoiceDataIsInvalidFormat) {
    for (int version : {22, 33, 63}) {
        SCOPED_TRACE(version);
        const TZELCodec& codec = CodecOf(version);
        const QByteArray bytes = Blocks(codec, {RichBlock("Q"), RichBlock("A"), RichBlock("B"), RichBlock("why")});
        // Four blocks fit exactly two choices with no case study: question, A, B, explanation.
        EXPECT_NO_THROW(TMultipleChoiceData::Decode(bytes, codec, 2, false));
        // One choice more than the blocks hold, or a case study that is not there.
        EXPECT_THROW(TMultipleChoiceData::Decode(bytes, codec, 3, false), EZELIncorrectFileFormat);
        EXPECT_THROW(TMultipleChoiceData::Decode(bytes, codec, 2, true), EZELIncorrectFileFormat);
        // A negative choice count is damage too, not an empty list.
        EXPECT_THROW(TMultipleChoiceData::Decode(bytes, codec, -1, false), EZELIncorrectFileFormat);
        // Every truncation must throw the format error. ASSERT stops at the first cut that does
        // not throw, and the message names that cut.
        for (qsizetype cut = 1; cut < bytes.size(); ++cut)
            ASSERT_THROW(TMultipleChoiceData::Decode(bytes.left(cut), codec, 2, false), EZELIncorrectFileFormat)
                << "cut at " << cut;
    }
}

TEST_F(ChoiceKinds, CorrectLettersMustNameChoicesOrLettersPastThem) {
    // Correct letters are stored as plain bytes, one per correct choice. Decode keeps them as
    // given, and Encode writes them back unchanged.
    const TMultipleChoiceCorrectAnswer correct = TMultipleChoiceCorrectAnswer::Decode("AC", 3);
    EXPECT_EQ(correct.Letters, QStringLiteral("AC"));
    EXPECT_EQ(correct.Encode(), QByteArray("AC"));
    EXPECT_EQ(TMultipleChoiceCorrectAnswer::Decode({}, 3).Letters, QString());
    for (const char* letters : {"@", "A@", "a", "[", "1"})  // before 'A', past 'Z'
        EXPECT_THROW(TMultipleChoiceCorrectAnswer::Decode(letters, 3), EZELIncorrectFileFormat) << letters;
    // A letter past the choices loads as stored and names no row.
    const TMultipleChoiceCorrectAnswer past = TMultipleChoiceCorrectAnswer::Decode("AD", 3);
    EXPECT_EQ(past.Encode(), QByteArray("AD"));
    // DisplayLetters maps each choice through the row order. With rows {3, 1, 2}, choice A is
    // shown in row 2 as B, and D, past the three choices, is dropped.
    EXPECT_EQ(past.DisplayLetters({3, 1, 2}), QStringLiteral("B"));
    // Z names no choice of three, so nothing is shown.
    EXPECT_EQ(TMultipleChoiceCorrectAnswer::Decode("Z", 3).DisplayLetters({1, 2, 3}), QString());
    // Rows shown 3, 1, 2: the first choice is the second row.
    EXPECT_EQ(TMultipleChoiceCorrectAnswer::Decode("A", 3).DisplayLetters({3, 1, 2}), QStringLiteral("B"));
    // AC with rows {3, 1, 2}: choice 1 sits in row 2 (B) and choice 3 in row 1 (A). The result
    // comes out in row order, AB rather than BA.
    EXPECT_EQ(correct.DisplayLetters({3, 1, 2}), QStringLiteral("AB"));
}

TEST_F(ChoiceKinds, ChoiceAnswersScoreAllOrNothing) {
    struct TCase {
        const char* Name;
        bool Single;
        QByteArray Correct;
        QByteArray State;
        int Score;
        const char* Review;
    };
    // Each case gives the correct key, a stored state over 4 rows, the expected score out of 4 and
    // the expected display string.
    const TCase cases[] = {
        {"single, right", true, "B", ChoiceState({1, 2, 3, 4}, "B"), 4, "B"},
        {"single, wrong", true, "B", ChoiceState({1, 2, 3, 4}, "C"), 0, "C"},
        {"single keeps the first valid letter", true, "B", ChoiceState({1, 2, 3, 4}, "ZBC"), 4, "B"},
        {"multiple needs every right letter", false, "AC", ChoiceState({1, 2, 3, 4}, "ABC"), 0, "ABC"},
        {"multiple, right in any stored order", false, "AC", ChoiceState({1, 2, 3, 4}, " CA "), 4, "AC"},
        {"shuffled rows show the answer elsewhere", false, "A", ChoiceState({3, 1, 2, 4}, "B"), 4, "B"},
        {"letters past the rows are ignored", false, "A", ChoiceState({1, 2, 3, 4}, "AEZ"), 4, "A"},
        {"nothing checked, nothing right", false, "", ChoiceState({1, 2, 3, 4}, ""), 4, ""},
        {"nothing checked", false, "A", ChoiceState({1, 2, 3, 4}, ""), 0, ""},
    };
    // Worked cases. In "ZBC", single choice, Z is past the rows and B is the first valid letter,
    // so it scores. " CA " drops the spaces and displays as AC. With order {3, 1, 2, 4}, row B
    // shows choice 1, so B is right when A is correct. An empty key matched by an empty response
    // scores full.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Encode must give back the exact stored bytes, even where the display string drops or
        // reorders letters.
        const auto answer = TMultipleChoiceAnswer::Decode(c.State, 4);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->Encode(), c.State);
        // Scoring is all or nothing: the full 4 points or 0.
        EXPECT_EQ(answer->Score(TMultipleChoiceCorrectAnswer::Decode(c.Correct, 4), c.Single, 4), c.Score);
        EXPECT_EQ(answer->ReviewString(c.Single), QString::fromLatin1(c.Review));
    }
}

TEST_F(ChoiceKinds, DamagedChoiceStatesAreNoAnswer) {
    // Three rows in order 2, 1, 3 with letters AB: 12 bytes of order, then the string.
    const QByteArray good = ChoiceState({2, 1, 3}, "AB");
    ASSERT_TRUE(TMultipleChoiceAnswer::Decode(good, 3).has_value());
    EXPECT_FALSE(TMultipleChoiceAnswer::Decode({}, 3).has_value());
    // Every truncation yields no value rather than a throw, unlike the data decoders above.
    for (qsizetype cut = 1; cut < good.size(); ++cut)
        EXPECT_FALSE(TMultipleChoiceAnswer::Decode(good.left(cut), 3).has_value()) << "cut at " << cut;
    // The order must be a permutation of 1 to the row count.
    const QByteArray bad[] = {ChoiceState({2, 1, 4}, "A"),   // one past the choices
                              ChoiceState({0, 1, 2}, "A"),   // one before the first
                              ChoiceState({1, 1, 2}, "A")};  // not a permutation
    for (const QByteArray& state : bad)
        EXPECT_FALSE(TMultipleChoiceAnswer::Decode(state, 3).has_value());
    // The order alone is enough to fix the rows in advance.
    EXPECT_EQ(TMultipleChoiceAnswer::DecodeOrder(good.left(12), 3), (std::vector<int>{2, 1, 3}));
    // DecodeOrder needs all three 4-byte integers; eleven bytes leave the last one short by a
    // byte.
    EXPECT_FALSE(TMultipleChoiceAnswer::DecodeOrder(good.left(11), 3).has_value());
}

// ---- fill in the blank ----

TEST_F(ChoiceKinds, BlankDataAndAnswersOfEveryVersionRoundTrip) {
    // Three answers: the middle one is empty and the last holds a non-ASCII letter.
    const QStringList answers = {QStringLiteral("Paris"), QString(), QStringLiteral("Lutèce")};
    for (int version : kFixtureVersions) {
        SCOPED_TRACE(version);
        const TZELCodec& codec = CodecOf(version);
        const QByteArray blocks = Blocks(codec, {RichBlock("Which city?"), RichBlock("Because.")});
        // Blank data is two blocks, question text and explanation.
        const TFillInTheBlankData data = TFillInTheBlankData::Decode(blocks, codec);
        EXPECT_EQ(data.QuestionText, RichBlock("Which city?"));
        EXPECT_EQ(data.Explanation, RichBlock("Because."));
        const QByteArray strings = Strings(codec, answers);
        // The correct answers are decoded with the expected count 3.
        const TFillInTheBlankCorrectAnswer correct = TFillInTheBlankCorrectAnswer::Decode(strings, codec, 3);
        EXPECT_EQ(correct.Answers, answers);
        if (IsPlainForm(version)) {
            EXPECT_EQ(data.Encode(codec), blocks);
            EXPECT_EQ(correct.Encode(codec), strings);
        }
        // For every version, the re-encoded answers and data decode back to the same values.
        EXPECT_EQ(TFillInTheBlankCorrectAnswer::Decode(correct.Encode(codec), codec, 3).Answers, answers);
        EXPECT_EQ(TFillInTheBlankData::Decode(data.Encode(codec), codec).Explanation, data.Explanation);

        // One answer more than stored, and every cut, are damage.
        EXPECT_THROW(TFillInTheBlankCorrectAnswer::Decode(strings, codec, 4), EZELIncorrectFileFormat);
        for (qsizetype cut = 1; cut < strings.size(); ++cut)
            ASSERT_THROW(TFillInTheBlankCorrectAnswer::Decode(strings.left(cut), codec, 3), EZELIncorrectFileFormat)
                << "cut at " << cut;
        for (qsizetype cut = 1; cut < blocks.size(); ++cut)
            ASSERT_THROW(TFillInTheBlankData::Decode(blocks.left(cut), codec), EZELIncorrectFileFormat)
                << "cut at " << cut;
    }
}

TEST_F(ChoiceKinds, BlankResponsesMatchAfterTheOptions) {
    struct TCase {
        const char* Response;
        bool Trim;
        bool Collapse;
        bool CaseSensitive;
        bool Right;
    };
    // Correct answers are New York and école. With trimming, space collapsing and no case
    // sensitivity, "  NEW   York\t" matches. A no-break space counts neither as a space nor as
    // trimmable. Only A-Z fold, so "ÉCOLE" misses école while "école" matches.
    const TCase cases[] = {
        {"new york", true, true, false, true},
        {"  NEW   York\t", true, true, false, true},
        {"  new york", false, true, false, false},    // untrimmed
        {"new  york", true, false, false, false},     // spaces kept
        {"New York", true, true, true, true},
        {"new york", true, true, true, false},        // case counts
        {"new\xC2\xA0york", true, true, false, false},  // a no-break space is no space
        {"\xC2\xA0new york", true, true, false, false},  // and is not trimmed
        {"ÉCOLE", true, true, false, false},           // only A-Z lose their case
        {"école", true, true, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Response);
        TFillInTheBlankCorrectAnswer correct;
        correct.Answers = {QStringLiteral("New York"), QStringLiteral("école")};
        correct.TrimUserResponse = c.Trim;
        correct.IgnoreMultipleSpaces = c.Collapse;
        correct.CaseSensitive = c.CaseSensitive;
        // The display string is the response as stored, unchanged by the matching options.
        const auto answer = TFillInTheBlankAnswer::Decode(TextState(QString::fromUtf8(c.Response)));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->ReviewString(), QString::fromUtf8(c.Response));
        // Scored out of 3, all or nothing.
        EXPECT_EQ(answer->Score(correct, 3), c.Right ? 3 : 0);
        // Encoding gives back the same state bytes.
        EXPECT_EQ(answer->Encode(), TextState(QString::fromUtf8(c.Response)));
    }
}

TEST_F(ChoiceKinds, BlankReviewTrimsAsTheComparisonDoes) {
    // The leading control character and space go, as do the trailing tab and space, but the
    // no-break spaces stay, as in the comparison above.
    TFillInTheBlankAnswer answer{QString::fromUtf8("\x01 \xC2\xA0Rome\xC2\xA0\t ")};
    EXPECT_EQ(answer.TrimmedResponse(), QString::fromUtf8("\xC2\xA0Rome\xC2\xA0"));
    const QByteArray state = TextState(QStringLiteral("Rome"));
    // Any cut of a stored string, and an empty state, give no answer.
    for (qsizetype cut = 1; cut < state.size(); ++cut)
        EXPECT_FALSE(TFillInTheBlankAnswer::Decode(state.left(cut)).has_value()) << "cut at " << cut;
    EXPECT_FALSE(TFillInTheBlankAnswer::Decode({}).has_value());
}
