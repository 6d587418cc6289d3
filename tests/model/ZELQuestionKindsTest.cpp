/*
 * Exercises how each question kind edits and checks its own data: multiple choice, fill in the
 * blank, picture, drop-and-connect and tree questions. Tests lay out streams by hand, with local
 * helpers that pad texts to a fixed size, read back or append four-byte integers and build a small
 * tree, then call one editing or checking method and compare the resulting streams. Editing
 * methods have to keep the stored blocks consistent with counts such as ChoiceCount and flags such
 * as HasCaseStudy. Damaged counts or indexes must raise EZELIncorrectFileFormat or EReadError, and
 * where the tests look, the data stays as it was.
 */
#include "support/model/QuestionFixtures.h"

#include "model/MultipleChoiceKind.h"
#include "model/ZELExceptions.h"
#include "model/ZELStream.h"

#include <climits>

using namespace zel;
using namespace zel::test;

namespace zel_question_kinds_test {

class QuestionKindsTest : public TQuestionTestBase {};

// Pads with dots to 30 bytes so each document block has a known length, e.g. "text" becomes four
// letters and 26 dots; a text of 30 bytes or more is kept whole.
QByteArray Doc(const char* AText) { return QByteArray(AText).leftJustified(30, '.'); }

// A multiple-choice question with documents in every block.
std::unique_ptr<TMultipleChoiceQuestion> MakeChoiceQuestion(quint8 AType, int AChoices, bool ACaseStudy,
                                                            const QString& AAnswer) {
    auto question = std::make_unique<TMultipleChoiceQuestion>();
    question->AssignQuestionType(AType);
    question->ChoiceCount = AChoices;
    question->HasCaseStudy = ACaseStudy;
    // Block order is text, optional case study, one block per choice lettered from A, then the
    // explanation, with ChoiceCount and HasCaseStudy set to agree with it.
    QList<QByteArray> blocks = {Doc("text")};
    if (ACaseStudy)
        blocks << Doc("case");
    for (int i = 0; i < AChoices; ++i)
        blocks << Doc(QByteArray("choice ").append(char('A' + i)).constData());
    blocks << Doc("explanation");
    AppendBlocks(*question, question->QuestionData(), blocks);
    question->SetCorrectAnswerString(AAnswer);
    return question;
}

// Reads a copy so the caller's stream position is untouched; a tail of fewer than four bytes is
// ignored.
QList<qint32> Integers(const TMemoryStream& AStream) {
    TMemoryStream copy(AStream.Bytes());
    QList<qint32> values;
    while (copy.Remaining() >= 4)
        values << ReadStreamInteger(copy);
    return values;
}

// Seeks to the end first, so values append after existing data wherever an earlier read left the
// position.
void WriteIntegers(TMemoryStream& AStream, std::initializer_list<qint32> AValues) {
    AStream.Seek(0, TSeekOrigin::soEnd);
    for (qint32 v : AValues)
        WriteStreamInteger(v, AStream);
}

}  // namespace zel_question_kinds_test
using namespace zel_question_kinds_test;

// ---- multiple choice ----

TEST_F(QuestionKindsTest, ChangeChoiceCountRebuildsBlocksAndFiltersLetters) {
    // Four choices to two: blocks C and D go, and the answer keeps only letters that still name a
    // choice, so "AD" becomes "A".
    auto fewer = MakeChoiceQuestion(1, 4, true, QStringLiteral("AD"));
    fewer->ChangeChoiceCount(2);
    EXPECT_EQ(ReadAllBlocks(*fewer, fewer->QuestionData()),
              (QList<QByteArray>{Doc("text"), Doc("case"), Doc("choice A"), Doc("choice B"), Doc("explanation")}));
    EXPECT_EQ(fewer->CorrectAnswerString(), QStringLiteral("A"));
    EXPECT_EQ(fewer->TextBlockCount(), 5);

    // Growing adds empty blocks after the last choice, ahead of the explanation.
    auto more = MakeChoiceQuestion(1, 2, false, QStringLiteral("B"));
    more->ChangeChoiceCount(4);
    EXPECT_EQ(ReadAllBlocks(*more, more->QuestionData()),
              (QList<QByteArray>{Doc("text"), Doc("choice A"), Doc("choice B"), {}, {}, Doc("explanation")}));
    EXPECT_EQ(BlockLengths(more->QuestionData()).mid(3, 2), (QList<qint32>{0, 0}));
    EXPECT_EQ(more->CorrectAnswerString(), QStringLiteral("B"));

    // With the same count the blocks stay byte for byte, but the answer is still filtered,
    // dropping E, which names none of four choices.
    auto same = MakeChoiceQuestion(1, 4, false, QStringLiteral("AE"));
    const QByteArray before = same->QuestionData().Bytes();
    same->ChangeChoiceCount(4);
    EXPECT_EQ(same->QuestionData().Bytes(), before);
    EXPECT_EQ(same->CorrectAnswerString(), QStringLiteral("A"));

    // A stream with fewer blocks than announced raises and stays as it was.
    auto damaged = MakeChoiceQuestion(1, 4, false, QStringLiteral("A"));
    // ChoiceCount claims six choices while four are stored, so walking the blocks runs past the
    // end.
    damaged->ChoiceCount = 6;
    const QByteArray kept = damaged->QuestionData().Bytes();
    EXPECT_THROW(damaged->ChangeChoiceCount(3), EReadError);
    EXPECT_EQ(damaged->QuestionData().Bytes(), kept);
}

TEST_F(QuestionKindsTest, ChangeQuestionTypeKeepsTheFirstLetter) {
    // Switching to type 0 keeps only the first letter, so "BD" becomes "B".
    auto multiple = MakeChoiceQuestion(1, 4, false, QStringLiteral("BD"));
    multiple->ChangeQuestionType(0);
    EXPECT_EQ(multiple->ObjectTypeByte(), 0);
    EXPECT_EQ(multiple->CorrectAnswerString(), QStringLiteral("B"));
    auto single = MakeChoiceQuestion(0, 4, false, QStringLiteral("C"));
    single->ChangeQuestionType(1);
    EXPECT_EQ(single->CorrectAnswerString(), QStringLiteral("C"));
    single->SetCorrectAnswerString(QStringLiteral("CD"));
    single->ChangeQuestionType(1);  // same type: nothing happens
    EXPECT_EQ(single->CorrectAnswerString(), QStringLiteral("CD"));
}

TEST_F(QuestionKindsTest, CaseStudyBlockInsertedAndDeleted) {
    auto question = MakeChoiceQuestion(0, 3, false, QStringLiteral("A"));
    EXPECT_EQ(question->TextBlockCount(), 5);
    // InsertCaseStudy adds an empty block at index 1 but leaves HasCaseStudy alone, and
    // TextBlockCount follows the flag, not the stream.
    question->InsertCaseStudy();
    EXPECT_EQ(question->TextBlockCount(), 5);  // the flag is the caller's
    question->HasCaseStudy = true;
    EXPECT_EQ(question->TextBlockCount(), 6);
    const auto blocks = ReadAllBlocks(*question, question->QuestionData());
    ASSERT_EQ(blocks.size(), 6);
    EXPECT_TRUE(blocks[1].isEmpty());
    EXPECT_EQ(blocks[2], Doc("choice A"));

    // The flag is cleared before DeleteCaseStudy, which then removes block 1 and leaves the stream
    // at position 0.
    question->HasCaseStudy = false;
    question->DeleteCaseStudy();
    EXPECT_EQ(ReadAllBlocks(*question, question->QuestionData()),
              (QList<QByteArray>{Doc("text"), Doc("choice A"), Doc("choice B"), Doc("choice C"), Doc("explanation")}));
    EXPECT_EQ(question->QuestionData().Position(), 0);
}

TEST_F(QuestionKindsTest, TextAndExplanationOfAChoiceQuestion) {
    auto question = MakeChoiceQuestion(1, 3, true, QStringLiteral("A"));
    TMemoryStream text;
    TMemoryStream explanation;
    // Both writers copy raw block contents without framing, skipping the case study and the
    // choices.
    question->WriteQuestionText(text);
    question->WriteExplanationText(explanation);
    EXPECT_EQ(text.Bytes(), Doc("text"));
    EXPECT_EQ(explanation.Bytes(), Doc("explanation"));

    // A question made from another kind's text gets filler choices.
    TMultipleChoiceQuestion made;
    made.AssignQuestionType(0);
    // Four five-byte filler choices sit between the copied text and explanation, so the lengths
    // are 30, 5, 5, 5, 5, 30.
    made.InsertQuestionTextAndExplanation(text, explanation);
    const auto lengths = BlockLengths(made.QuestionData());
    EXPECT_EQ(lengths, (QList<qint32>{30, 5, 5, 5, 5, 30}));
    EXPECT_EQ(ReadAllBlocks(made, made.QuestionData())[5], Doc("explanation"));
    // Fillers give the same 53 as a question with no data.
    EXPECT_EQ(made.ImageIndex(), 53);
    // Each filler is known as an empty choice, in whichever pair it was
    // scrambled (a question of an older file keeps that file's pair).
    const QList<QByteArray> blocks = ReadAllBlocks(made, made.QuestionData());
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(IsFillerChoiceBlock(blocks[i])) << i;
    for (int pair = 0; pair <= 4; ++pair) {
        TMemoryStream zero;
        scramble::WriteInt(pair, 0, zero);
        EXPECT_TRUE(IsFillerChoiceBlock(zero.Bytes())) << pair;
    }
    TMemoryStream five;
    scramble::WriteInt(4, 5, five);
    // A scrambled five is not a filler, and neither is an empty block or a text block.
    EXPECT_FALSE(IsFillerChoiceBlock(five.Bytes()));
    EXPECT_FALSE(IsFillerChoiceBlock(QByteArray()));
    EXPECT_FALSE(IsFillerChoiceBlock(blocks[0]));
}

TEST_F(QuestionKindsTest, ImageIndexMarksShortChoicesAndMissingAnswers) {
    auto question = std::make_unique<TMultipleChoiceQuestion>();
    question->AssignQuestionType(1);
    EXPECT_EQ(question->ImageIndex(), 53);  // no data at all
    question->ChoiceCount = 3;
    AppendBlocks(*question, question->QuestionData(),
                 {Doc("text"), QByteArray(40, 'a'), QByteArray(23, 'b'), QByteArray(40, 'c'), Doc("explanation")});
    question->SetCorrectAnswerString(QStringLiteral("A"));
    // The 23-byte second choice gives 53 here, while the 24-byte one below gives 45, so the cut
    // lies between these lengths.
    EXPECT_EQ(question->ImageIndex(), 53);

    question->QuestionData().Clear();
    AppendBlocks(*question, question->QuestionData(),
                 {Doc("text"), QByteArray(40, 'a'), QByteArray(24, 'b'), QByteArray(40, 'c'), Doc("explanation")});
    EXPECT_EQ(question->ImageIndex(), 45);
    // ImageIndex walks the blocks but leaves the position at 0.
    EXPECT_EQ(question->QuestionData().Position(), 0);
    question->SetCorrectAnswerString(QString());
    // An empty answer string turns 45 into 52.
    EXPECT_EQ(question->ImageIndex(), 52);

    // Other kinds: answered or not.
    auto fib = CreateQuestionOfType(8);
    EXPECT_EQ(fib->ImageIndex(), 52);
    AppendStrings(*fib, fib->CorrectAnswerData(), {QStringLiteral("x")});
    EXPECT_EQ(fib->ImageIndex(), 45);
}

TEST_F(QuestionKindsTest, ChoiceTypeNames) {
    TMultipleChoiceQuestion question;
    question.AssignQuestionType(0);
    // The name depends on both the type byte and HasCaseStudy; an installed text is returned where
    // present, otherwise its key.
    EXPECT_EQ(question.TypeAsString(), QStringLiteral("Multiple Choice (&Single Select)"));
    question.HasCaseStudy = true;
    EXPECT_EQ(question.TypeAsString(), QStringLiteral("SingleSelectWithCaseRadioButton"));  // key shown: no text installed
    question.AssignQuestionType(1);
    EXPECT_EQ(question.TypeAsString(), QStringLiteral("M&ultiple Choice (Multiple Select) with Case Study"));
    question.HasCaseStudy = false;
    EXPECT_EQ(question.TypeAsString(), QStringLiteral("MultipleSelectRadioButton"));
}

TEST_F(QuestionKindsTest, ChoiceCheckFindsMissingBlocksAndForeignLetters) {
    auto good = MakeChoiceQuestion(1, 3, true, QStringLiteral("AC"));
    // Check must put the stream position back where it found it.
    const qint64 position = good->QuestionData().Position();
    EXPECT_NO_THROW(good->Check());
    EXPECT_EQ(good->QuestionData().Position(), position);

    auto missing = MakeChoiceQuestion(1, 3, false, QStringLiteral("A"));
    // The flag asks for a case-study block the stream lacks, so the blocks run out.
    missing->HasCaseStudy = true;
    EXPECT_THROW(missing->Check(), EZELIncorrectFileFormat);

    // "@" is not a letter from A upwards and counts as damage, unlike "D" below.
    auto letters = MakeChoiceQuestion(1, 3, false, QStringLiteral("A@"));
    EXPECT_THROW(letters->Check(), EZELIncorrectFileFormat);
    // A letter past the choices names none of them but is no damage.
    auto past = MakeChoiceQuestion(1, 3, false, QStringLiteral("AD"));
    EXPECT_NO_THROW(past->Check());
}

// A stored count of any size: nothing overflows, nothing runs wild.
TEST_F(QuestionKindsTest, ExtremeChoiceCountsStayHarmless) {
    for (int count : {INT_MAX, INT_MIN, -1}) {
        SCOPED_TRACE(count);
        TMultipleChoiceQuestion question;
        question.AssignQuestionType(1);
        question.ChoiceCount = count;
        question.HasCaseStudy = true;
        // For INT_MAX the count plus its three extra blocks must not wrap negative, and for
        // negative counts the result must stay at least INT_MIN + 3.
        EXPECT_GE(question.TextBlockCount(), count < 0 ? INT_MIN + 3 : 3);
        EXPECT_EQ(question.ImageIndex(), 53);
        TMemoryStream record(WriteRecord(question, TQuestionGeneration::ZEL2));
        ReadPrefix(record, TQuestionGeneration::ZEL2);
        auto read = ReadQuestionBody(record, TQuestionGeneration::ZEL2, 31);
        // The count comes back unchanged through a record, even at the extremes.
        EXPECT_EQ(dynamic_cast<TMultipleChoiceQuestion&>(*read).ChoiceCount, count);
        AppendBlocks(question, question.QuestionData(), {Doc("text"), Doc("case"), Doc("explanation")});
        TMemoryStream explanation;
        // A negative count means no choice blocks, so the explanation is the third block; with
        // INT_MAX the reader looks for choices that are not there and fails.
        if (count < 0) {
            question.WriteExplanationText(explanation);
            EXPECT_EQ(explanation.Bytes(), Doc("explanation"));
            // Growing from a negative count adds exactly the new choices.
            question.ChangeChoiceCount(2);
            EXPECT_EQ(ReadAllBlocks(question, question.QuestionData()),
                      (QList<QByteArray>{Doc("text"), Doc("case"), {}, {}, Doc("explanation")}));
        } else {
            EXPECT_THROW(question.WriteExplanationText(explanation), EReadError);
            EXPECT_THROW(question.Check(), EZELIncorrectFileFormat);
        }
    }
}

// ---- fill in the blank ----

TEST_F(QuestionKindsTest, AnswerCountAndJoinedText) {
    TFillInTheBlankQuestion question;
    question.AssignQuestionType(8);
    question.CorrectAnswerCount = 3;
    AppendStrings(question, question.CorrectAnswerData(),
                  {QStringLiteral("cat"), QStringLiteral("feline"), QStringLiteral("kitty")});
    EXPECT_EQ(question.GetCorrectAnswerText(), QStringLiteral("cat -or- feline -or- kitty"));
    // Shrinking drops answers from the end; growing appends empty strings, which show as empty
    // parts around the " -or- " joins.
    question.SetRightAnswerCount(1);
    EXPECT_EQ(question.CorrectAnswers(), QStringList{QStringLiteral("cat")});
    question.SetRightAnswerCount(3);
    EXPECT_EQ(question.CorrectAnswers(), (QStringList{QStringLiteral("cat"), QString(), QString()}));
    EXPECT_EQ(question.GetCorrectAnswerText(), QStringLiteral("cat -or-  -or- "));
    EXPECT_EQ(question.CorrectAnswerCount, 3);

    // No stored answers: only the count changes.
    TFillInTheBlankQuestion fresh;
    // Without stored answers there is nothing to trim or pad.
    fresh.SetRightAnswerCount(3);
    EXPECT_EQ(fresh.CorrectAnswerCount, 3);
    EXPECT_EQ(fresh.CorrectAnswerData().Size(), 0);
    EXPECT_TRUE(fresh.AnwerIsEmpty());
}

TEST_F(QuestionKindsTest, EmptyAnswersAndTheSeparator) {
    TFillInTheBlankQuestion one;
    AppendStrings(one, one.CorrectAnswerData(), {QString()});
    // One empty answer counts as none, but two empty answers under a count of 2 do not, and their
    // joined text is just the separator.
    EXPECT_TRUE(one.AnwerIsEmpty());
    TFillInTheBlankQuestion two;
    two.CorrectAnswerCount = 2;
    AppendStrings(two, two.CorrectAnswerData(), {QString(), QString()});
    EXPECT_FALSE(two.AnwerIsEmpty());
    EXPECT_EQ(two.GetCorrectAnswerText(), QStringLiteral(" -or- "));
}

TEST_F(QuestionKindsTest, SearchingAcceptedAnswers) {
    TFillInTheBlankQuestion question;
    question.CorrectAnswerCount = 2;
    AppendStrings(question, question.CorrectAnswerData(), {QStringLiteral("catalog"), QStringLiteral("cat")});
    struct Case {
        const char* Text;
        TRVESearchOptions Options;
        bool Found;
    };
    // Matching ignores case by default and finds substrings, e.g. "TALO" inside "catalog";
    // whole-word "cat" succeeds only because the second answer is exactly that word.
    const Case cases[] = {
        {"CAT", 0, true},
        {"CAT", rvseoMatchCase, false},
        {"cat", rvseoWholeWord, true},
        {"catal", rvseoWholeWord, false},
        {"TALO", 0, true},
        {"dog", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(question.FindTextInAnswers(QString::fromLatin1(c.Text), c.Options), c.Found);
    }
    TFillInTheBlankQuestion only;
    AppendStrings(only, only.CorrectAnswerData(), {QStringLiteral("catalog")});
    // Whole-word "cat" inside "catalog" alone is no match.
    EXPECT_FALSE(only.FindTextInAnswers(QStringLiteral("cat"), rvseoWholeWord));
}

TEST_F(QuestionKindsTest, FillInTheBlankCheck) {
    auto question = MakeFilled(8);
    EXPECT_NO_THROW(question->Check());
    auto& fib = dynamic_cast<TFillInTheBlankQuestion&>(*question);
    fib.CorrectAnswerCount = 3;  // one more than stored
    // Check compares the count with the strings actually stored.
    EXPECT_THROW(question->Check(), EZELIncorrectFileFormat);
}

// ---- picture questions ----

TEST_F(QuestionKindsTest, SelectAndPlaceDefaultAnswer) {
    TImageQuestion question;
    question.AssignQuestionType(2);
    // Layout here: a four-byte item count, then per item a place-type byte and five integers.
    WriteIntegers(question.QuestionData(), {3});
    for (quint8 placeType : {1, 2, 1}) {
        WriteStreamByte(placeType, question.QuestionData());
        WriteIntegers(question.QuestionData(), {0, 1, 2, 3, 4});
    }
    // From an empty answer, multiply-instance writes the count and one entry per item, its index
    // for place type 1 and -1 for type 2, giving 3, 0, -1, 2.
    question.SetDragDropType(dtMultiplyInstance);
    EXPECT_EQ(Integers(question.CorrectAnswerData()), (QList<qint32>{3, 0, -1, 2}));
    EXPECT_NO_THROW(question.Check());

    question.CorrectAnswerData().Clear();
    // An answer already present is kept as written.
    WriteIntegers(question.CorrectAnswerData(), {3, 2, -1, 0});
    question.SetDragDropType(dtMultiplyInstance);
    EXPECT_EQ(Integers(question.CorrectAnswerData()), (QList<qint32>{3, 2, -1, 0}));

    // Other picture types keep their data when the drag type changes.
    TImageQuestion hotArea;
    hotArea.AssignQuestionType(9);
    WriteIntegers(hotArea.CorrectAnswerData(), {0});
    // Type 9 answers are not rebuilt.
    hotArea.SetDragDropType(dtMultiplyInstance);
    EXPECT_EQ(Integers(hotArea.CorrectAnswerData()), QList<qint32>{0});
}

TEST_F(QuestionKindsTest, PictureAnswerEmptiness) {
    TImageQuestion point;
    point.AssignQuestionType(3);
    // Type 3 counts as answered once any data is stored, even zeros; type 9 looks at its first
    // integer, where 0 means empty and 2 does not.
    EXPECT_TRUE(point.AnwerIsEmpty());
    WriteIntegers(point.CorrectAnswerData(), {0, 0, 0, 0});
    EXPECT_FALSE(point.AnwerIsEmpty());
    TImageQuestion hot;
    hot.AssignQuestionType(9);
    WriteIntegers(hot.CorrectAnswerData(), {0});
    EXPECT_TRUE(hot.AnwerIsEmpty());
    hot.CorrectAnswerData().Clear();
    WriteIntegers(hot.CorrectAnswerData(), {2});
    EXPECT_FALSE(hot.AnwerIsEmpty());
}

TEST_F(QuestionKindsTest, BackgroundPictureMustDecodeAsItsType) {
    TImageQuestion question;
    question.AssignQuestionType(3);
    const std::vector<std::pair<quint8, const char*>> types = {{1, "GIF"}, {2, "JPEG"}, {3, "PNG"}};
    for (const auto& [type, format] : types) {
        SCOPED_TRACE(format);
        // ImageType picks the decoder: 1, 2 and 3 must decode as GIF, JPEG and PNG, and 64 bytes
        // of "x" decode as none of them.
        question.ImageType = type;
        question.BackgroundImage().SetBytes(PictureBytes(format));
        EXPECT_NO_THROW(question.Check());
        question.BackgroundImage().SetBytes(QByteArray(64, 'x'));
        EXPECT_THROW(question.Check(), EZELIncorrectFileFormat);
    }
    question.ImageType = 0;  // no picture type: nothing decoded
    EXPECT_NO_THROW(question.Check());
}

// Counts and indexes inside picture data: refused instead of walked blindly.
TEST_F(QuestionKindsTest, DamagedPictureDataIsRefused) {
    TImageQuestion huge;
    huge.AssignQuestionType(2);
    // A count of 100000000 is refused before any item is read, and the stored answer stays 7.
    WriteIntegers(huge.QuestionData(), {100000000, 1, 2});
    WriteIntegers(huge.CorrectAnswerData(), {7});
    EXPECT_THROW(huge.SetDragDropType(dtMultiplyInstance), EZELIncorrectFileFormat);
    EXPECT_EQ(Integers(huge.CorrectAnswerData()), QList<qint32>{7});
    EXPECT_THROW(huge.Check(), EZELIncorrectFileFormat);

    TImageQuestion place;
    place.AssignQuestionType(2);
    // One item with place type 1 and integers 0, 0, 0, 5, 5.
    WriteIntegers(place.QuestionData(), {1});
    WriteStreamByte(1, place.QuestionData());
    WriteIntegers(place.QuestionData(), {0, 0, 0, 5, 5});
    // Each answer breaks a rule: index 1 with only one item, -2 below the -1 marker, and a count
    // of 2 for one item.
    for (const QList<qint32>& answer : {QList<qint32>{1, 1}, QList<qint32>{1, -2}, QList<qint32>{2, 0, 0}}) {
        SCOPED_TRACE(answer.size());
        place.CorrectAnswerData().Clear();
        for (qint32 v : answer)
            WriteStreamInteger(v, place.CorrectAnswerData());
        EXPECT_THROW(place.Check(), EZELIncorrectFileFormat);
    }

    TImageQuestion hot;
    hot.AssignQuestionType(9);
    // Two areas of four integers each, then an answer count of 3 followed by three flag bytes,
    // more flags than areas.
    WriteIntegers(hot.QuestionData(), {2, 0, 0, 1, 1, 2, 2, 3, 3});
    WriteIntegers(hot.CorrectAnswerData(), {3});
    hot.CorrectAnswerData().WriteBuffer("\1\0\1", 3);
    EXPECT_THROW(hot.Check(), EZELIncorrectFileFormat);
    // Fewer flags than areas: the areas past them are simply not right.
    hot.CorrectAnswerData().Clear();
    WriteIntegers(hot.CorrectAnswerData(), {1});
    hot.CorrectAnswerData().WriteBuffer("\1", 1);
    EXPECT_NO_THROW(hot.Check());
}

// ---- drop and connect ----

TEST_F(QuestionKindsTest, DropAndConnectStoresHeightBeforeWidth) {
    auto question = CreateQuestionOfType(7);
    const QByteArray bytes = WriteRecord(*question, TQuestionGeneration::ZEL2);
    // The record ends with two four-byte little-endian integers, 70 then 90.
    EXPECT_EQ(bytes.right(8), Bytes({70, 0, 0, 0, 90, 0, 0, 0}));
    EXPECT_TRUE(question->AnwerIsEmpty());
    WriteIntegers(question->CorrectAnswerData(), {0});
    // A stored zero count still leaves the answer empty.
    EXPECT_TRUE(question->AnwerIsEmpty());
}

TEST_F(QuestionKindsTest, DropAndConnectCheckFollowsTheIndexes) {
    auto question = MakeFilled(7);  // 1 connector, 2 boxes, one relationship
    EXPECT_NO_THROW(question->Check());
    // Each entry is a count, two box indexes and a connector index, with one zero byte appended
    // below: box 2 of two, box -1, connector 1 of one, and a count of 5 with one stored.
    const std::vector<QList<qint32>> bad = {{1, 2, 0, 0}, {1, 0, -1, 0}, {1, 0, 1, 1}, {5, 0, 1, 0}};
    for (const QList<qint32>& relationship : bad) {
        // The trace number packs count, first box and connector, e.g. {1, 0, 1, 1} shows as 101.
        SCOPED_TRACE(relationship[0] * 100 + relationship[1] * 10 + relationship[3]);
        question->CorrectAnswerData().Clear();
        for (qint32 v : relationship)
            WriteStreamInteger(v, question->CorrectAnswerData());
        WriteStreamByte(0, question->CorrectAnswerData());
        EXPECT_THROW(question->Check(), EZELIncorrectFileFormat);
    }
}

// ---- tree questions ----

namespace {

// Three nodes (a root with two children) and four choices.
void FillTree(TTreeQuestion& AQuestion) {
    TMemoryStream& data = AQuestion.QuestionData();
    WriteIntegers(data, {3});
    // Each node is a caption, an integer 1, a byte 1 and its parent index, -1 for the root, so
    // nodes 1 and 2 hang under node 0.
    const qint32 parents[] = {-1, 0, 0};
    for (qint32 parent : parents) {
        AppendStrings(AQuestion, data, {QStringLiteral("node")});
        WriteIntegers(data, {1});
        WriteStreamByte(1, data);
        WriteIntegers(data, {parent});
    }
    // Four choices follow the nodes, each as a data string.
    WriteIntegers(data, {4});
    AppendStrings(AQuestion, data, {"a", "b", "c", "d"});
}

}  // namespace

TEST_F(QuestionKindsTest, CreateATreeResetsItsAnswer) {
    TTreeQuestion question;
    question.AssignQuestionType(4);
    // AssignQuestionType gives each type its own default TargetTitle.
    EXPECT_EQ(question.TargetTitle, QStringLiteral("Tree Structure Title"));
    FillTree(question);
    // The single-instance reset writes the choice count 4 and then -1 for each choice.
    question.ResetCorrectAnswer();
    EXPECT_EQ(Integers(question.CorrectAnswerData()), (QList<qint32>{4, -1, -1, -1, -1}));
    EXPECT_FALSE(question.AnwerIsEmpty());
    EXPECT_NO_THROW(question.Check());
    // Multiply-instance instead stores the node count 3 and a zero per node.
    question.SetDragDropType(dtMultiplyInstance);
    EXPECT_EQ(Integers(question.CorrectAnswerData()), (QList<qint32>{3, 0, 0, 0}));
    EXPECT_NO_THROW(question.Check());
}

TEST_F(QuestionKindsTest, BuildListResetsItsAnswer) {
    TTreeQuestion question;
    question.AssignQuestionType(5);
    EXPECT_EQ(question.TargetTitle, QStringLiteral("Ordered List Title"));
    WriteIntegers(question.QuestionData(), {3});
    AppendStrings(question, question.QuestionData(), {"x", "y", "z"});
    // Reorder-only stores the items in their own order, 0, 1, 2, after the count; turning it off
    // leaves just a zero count, which reads as empty.
    question.SetReorderOnly(true);
    EXPECT_EQ(Integers(question.CorrectAnswerData()), (QList<qint32>{3, 0, 1, 2}));
    EXPECT_FALSE(question.AnwerIsEmpty());
    question.SetReorderOnly(false);
    EXPECT_EQ(Integers(question.CorrectAnswerData()), QList<qint32>{0});
    EXPECT_TRUE(question.AnwerIsEmpty());

    // A stored record overwrites the title the type gave.
    auto stored = MakeFilled(5);
    TMemoryStream record(WriteRecord(*stored, TQuestionGeneration::ZEL2));
    ReadPrefix(record, TQuestionGeneration::ZEL2);
    auto read = ReadQuestionBody(record, TQuestionGeneration::ZEL2, 31);
    EXPECT_EQ(dynamic_cast<TTreeQuestion&>(*read).TargetTitle, QStringLiteral("Build here"));
}

TEST_F(QuestionKindsTest, DamagedTreeDataIsRefused) {
    TTreeQuestion huge;
    huge.AssignQuestionType(4);
    WriteIntegers(huge.QuestionData(), {50000000});
    // 50000000 nodes are refused by both calls before any node is read.
    EXPECT_THROW(huge.ResetCorrectAnswer(), EZELIncorrectFileFormat);
    EXPECT_THROW(huge.Check(), EZELIncorrectFileFormat);

    TTreeQuestion late;  // a parent stored after its child
    late.AssignQuestionType(4);
    WriteIntegers(late.QuestionData(), {2});
    // Node 0 names node 1 as its parent before node 1 is stored, and node 1 is the root.
    for (qint32 parent : {1, -1}) {
        AppendStrings(late, late.QuestionData(), {"n"});
        WriteIntegers(late.QuestionData(), {0});
        WriteStreamByte(0, late.QuestionData());
        WriteIntegers(late.QuestionData(), {parent});
    }
    WriteIntegers(late.QuestionData(), {0});
    EXPECT_THROW(late.Check(), EZELIncorrectFileFormat);

    TTreeQuestion answers;
    answers.AssignQuestionType(4);
    FillTree(answers);
    const std::vector<std::pair<TDragDropType, QList<qint32>>> bad = {
        {dtSingleInstance, {4, -1, 3, -1, -1}},  // no node 3
        {dtSingleInstance, {5, -1, 0, -1, 0, 1}},  // at most one entry per choice
        {dtMultiplyInstance, {3, 1, 4, 0, 0}},   // no choice 4
        {dtMultiplyInstance, {2, 0, 0}},         // one list per node
    };
    for (const auto& [dragType, values] : bad) {
        SCOPED_TRACE(values.size());
        // The drag type is set first, so each bad answer is checked under the layout of that type.
        answers.SetDragDropType(dragType);
        answers.CorrectAnswerData().Clear();
        for (qint32 v : values)
            WriteStreamInteger(v, answers.CorrectAnswerData());
        EXPECT_THROW(answers.Check(), EZELIncorrectFileFormat);
    }
}
