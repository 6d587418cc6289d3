/*
 * Checks that questions stored in older record formats come out of Convert_ZEL2_to_ZEL4 or
 * Convert_ZEL3_to_ZEL4 in the version-40 layout with the same contents. Each test builds a
 * question with the shared fixtures, fills its streams directly or writes and rereads it as a
 * record of its generation, converts it, sets FormatVersion to 40 by hand and then reads the
 * streams back. The scramble modes set through SetWriteScrambleMode and SetReadScrambleMode are
 * shared state, so each test that changes one puts it back to 4 right after the step that needs
 * the old mode. Damaged input must raise EZELIncorrectFileFormat and leave the streams as they
 * were.
 */
#include "support/model/QuestionFixtures.h"

#include "model/ZELExceptions.h"

using namespace zel;
using namespace zel::test;

namespace zel_question_conversion_test {

// Empty fixture: the helpers used below, such as AppendBlocks, WriteRecord and MakeFilled, come
// from the shared question fixtures.
class QuestionConversionTest : public TQuestionTestBase {};

}  // namespace zel_question_conversion_test
using namespace zel_question_conversion_test;

TEST_F(QuestionConversionTest, Version21ChoiceQuestionBecomesSixScrambledBlocks) {
    TMultipleChoiceQuestion old;
    old.AssignQuestionType(1);
    old.FormatVersion = 21;
    old.ChoiceCount = 3;
    old.HasCaseStudy = true;
    // Six blocks to match ChoiceCount 3 with HasCaseStudy set: text, case study, three choices
    // (the second one empty) and the explanation.
    const QList<QByteArray> contents = {RichBlock(QStringLiteral("text")), RichBlock(QStringLiteral("case")),
                                        QByteArray("choice one"), QByteArray(), RichBlock(QStringLiteral("three")),
                                        RichBlock(QStringLiteral("why"))};
    AppendBlocks(old, old.QuestionData(), contents);
    qint64 contentSize = 0;
    for (const QByteArray& c : contents)
        contentSize += c.size();
    // In version 21 the six blocks add 24 bytes beyond their contents, four per block.
    ASSERT_EQ(old.QuestionData().Size(), contentSize + 6 * 4);

    // Through a version-21 record, as the container reads it.
    TMemoryStream record(WriteRecord(old, TQuestionGeneration::ZEL2));
    ReadPrefix(record, TQuestionGeneration::ZEL2);
    // The version is passed apart from the record, and FormatVersion is raised to 40 only after
    // conversion has finished with the version-21 data.
    auto read = ReadQuestionBody(record, TQuestionGeneration::ZEL2, 21);
    read->Convert_ZEL2_to_ZEL4();
    read->FormatVersion = 40;

    // After conversion the same six contents take 30 extra bytes instead of 24, while BlockLengths
    // still reports the original content lengths, so only the framing changed.
    EXPECT_EQ(read->QuestionData().Size(), contentSize + 6 * 5);
    QList<qint32> lengths;
    for (const QByteArray& c : contents)
        lengths << static_cast<qint32>(c.size());
    EXPECT_EQ(BlockLengths(read->QuestionData()), lengths);
    EXPECT_EQ(ReadAllBlocks(*read, read->QuestionData()), contents);
    EXPECT_NO_THROW(read->Check());
}

TEST_F(QuestionConversionTest, Version32AnswersReadBackInModeFour) {
    // A version-32 file wrote everything, its inner strings too, in pair 1.
    SetWriteScrambleMode(1);
    TFillInTheBlankQuestion old;
    old.AssignQuestionType(8);
    old.FormatVersion = 32;
    old.CorrectAnswerCount = 2;
    AppendStrings(old, old.CorrectAnswerData(), {QStringLiteral("router"), QStringLiteral("Маршрутизатор")});
    AppendBlocks(old, old.QuestionData(), {RichBlock(QStringLiteral("Name it")), RichBlock(QStringLiteral("So."))});
    const QByteArray bytes = WriteRecord(old, TQuestionGeneration::ZEL30);
    // Restored at once so the write mode does not leak into the reading half or into later tests.
    SetWriteScrambleMode(4);

    SetReadScrambleMode(1);
    TMemoryStream record(bytes);
    ReadPrefix(record, TQuestionGeneration::ZEL30);
    auto read = ReadQuestionBody(record, TQuestionGeneration::ZEL30, 32);
    // Conversion runs while the read mode is still 1, so the pair-1 data is decoded before it is
    // rewritten; the mode goes back to 4 only afterwards.
    read->Convert_ZEL3_to_ZEL4();
    read->FormatVersion = 40;
    SetReadScrambleMode(4);

    auto& fib = dynamic_cast<TFillInTheBlankQuestion&>(*read);
    EXPECT_EQ(fib.CorrectAnswers(), (QStringList{QStringLiteral("router"), QStringLiteral("Маршрутизатор")}));
    EXPECT_EQ(ReadAllBlocks(fib, fib.QuestionData()),
              (QList<QByteArray>{RichBlock(QStringLiteral("Name it")), RichBlock(QStringLiteral("So."))}));
    // The same data read as the mode-4 form of a version-34 question.
    fib.FormatVersion = 34;
    // The Cyrillic answer shows that non-ASCII text survives as well.
    EXPECT_EQ(fib.CorrectAnswers().at(1), QStringLiteral("Маршрутизатор"));
}

TEST_F(QuestionConversionTest, LegacyExhibitNamesBecomeUnicode) {
    TImageQuestion old;
    old.AssignQuestionType(3);
    old.FormatVersion = 11;
    // Old single-byte names without the marker, kinds 1 and 2.
    TMemoryStream& exhibits = old.ExhibitData();
    // Each item goes in the old layout: a four-byte length, the raw single-byte name, a kind byte
    // and a twenty-byte picture blob filled with the kind value.
    const QList<QPair<QByteArray, quint8>> items = {{QByteArray("Caf\xE9"), 1}, {QByteArray("Diagramm \x80"), 2}};
    for (const auto& [name, kind] : items) {
        WriteStreamInteger(name.size(), exhibits);
        exhibits.WriteBuffer(name.constData(), name.size());
        WriteStreamByte(kind, exhibits);
        TMemoryStream picture(QByteArray(20, static_cast<char>(kind)));
        WriteStreamBlob(picture, exhibits);
    }
    old.ExhibitCount = 2;
    // Conversion rewrites each name as a Unicode data string, and the kind byte and picture follow
    // in the new layout.
    old.Convert_ZEL2_to_ZEL4();
    old.FormatVersion = 40;

    TMemoryStream converted(old.ExhibitData().Bytes());
    EXPECT_EQ(old.ReadDataString(converted), QStringLiteral("Café"));
    EXPECT_EQ(ReadStreamByte(converted), 1);
    TMemoryStream picture;
    old.ReadDataBlock(converted, picture);
    EXPECT_EQ(picture.Bytes(), QByteArray(20, '\1'));
    EXPECT_EQ(old.ReadDataString(converted), QStringLiteral("Diagramm €"));
    EXPECT_EQ(ReadStreamByte(converted), 2);
    // After the second name and kind only its picture block is left: 20 picture bytes plus 5 bytes
    // of framing, so 25.
    EXPECT_EQ(converted.Remaining(), 5 + 20);
}

TEST_F(QuestionConversionTest, ConversionTouchesOnlyPrefixedItems) {
    // A fill-in-the-blank question without answers keeps its answer bytes.
    TFillInTheBlankQuestion noAnswers;
    noAnswers.FormatVersion = 22;
    noAnswers.CorrectAnswerCount = 0;
    // With an answer count of zero this stream is not converted, so its bytes come through
    // unchanged whatever they hold.
    noAnswers.CorrectAnswerData().SetBytes(QByteArray("\x07\x00\x00\x00stale", 9));
    noAnswers.Convert_ZEL2_to_ZEL4();
    EXPECT_EQ(noAnswers.CorrectAnswerData().Bytes(), QByteArray("\x07\x00\x00\x00stale", 9));

    // A picture question: background, coordinates and answer stay as stored.
    TImageQuestion picture;
    picture.AssignQuestionType(2);
    picture.FormatVersion = 22;
    AppendBlocks(picture, picture.QuestionTextStream(), {QByteArray("text"), QByteArray("why")});
    // 25 bytes in the picture layout used elsewhere in these tests: a count of 1, one type byte,
    // then twenty bytes.
    picture.QuestionData().SetBytes(QByteArray("\x01\x00\x00\x00\x01", 5) + QByteArray(20, 'c'));
    picture.CorrectAnswerData().SetBytes(QByteArray(8, 'a'));
    picture.BackgroundImage().SetBytes(QByteArray(50, 'b'));
    picture.Convert_ZEL2_to_ZEL4();
    picture.FormatVersion = 40;
    // The question text blocks are converted and read back, while the other three streams must
    // match byte for byte.
    EXPECT_EQ(ReadAllBlocks(picture, picture.QuestionTextStream()), (QList<QByteArray>{"text", "why"}));
    EXPECT_EQ(picture.QuestionData().Bytes(), QByteArray("\x01\x00\x00\x00\x01", 5) + QByteArray(20, 'c'));
    EXPECT_EQ(picture.CorrectAnswerData().Bytes(), QByteArray(8, 'a'));
    EXPECT_EQ(picture.BackgroundImage().Bytes(), QByteArray(50, 'b'));

    // Blocks behind the explanation are dropped; a never-written stream stays empty.
    TFillInTheBlankQuestion third;
    third.FormatVersion = 22;
    // Three blocks are stored, but only text and explanation survive, because whatever follows the
    // explanation is dropped.
    AppendBlocks(third, third.QuestionData(), {QByteArray("text"), QByteArray("why"), QByteArray("extra")});
    third.Convert_ZEL2_to_ZEL4();
    third.FormatVersion = 40;
    EXPECT_EQ(ReadAllBlocks(third, third.QuestionData()), (QList<QByteArray>{"text", "why"}));
    TDropAndConnectQuestion empty;
    empty.FormatVersion = 22;
    empty.Convert_ZEL2_to_ZEL4();
    EXPECT_EQ(empty.QuestionTextStream().Size(), 0);
    EXPECT_EQ(empty.QuestionData().Size(), 0);
}

// Every kind: to the plain form and back, and through a pair-2 file form,
// gives the same contents (captions, answers, exhibits, text blocks).
TEST_F(QuestionConversionTest, EveryKindConvertsBackAndForth) {
    // For each listed type, three fresh MakeFilled questions are used: a reference for the plain
    // contents, one converted from the plain form, and one taken through the file form.
    for (quint8 type : {0, 1, 2, 3, 4, 5, 7, 8, 9}) {
        SCOPED_TRACE(int(type));
        auto reference = MakeFilled(type);
        const QStringList plain = PlainContents(*reference);

        auto question = MakeFilled(type);
        // ConvertToStandardVersion yields the version-22 plain form, whose Describe output must
        // already equal the reference's PlainContents.
        question->ConvertToStandardVersion();
        question->FormatVersion = 22;
        EXPECT_EQ(Describe(*question), plain);
        question->Convert_ZEL2_to_ZEL4();
        question->FormatVersion = 40;
        EXPECT_NO_THROW(question->Check());
        EXPECT_EQ(PlainContents(*question), plain);

        // The scrambled writers follow the write mode: converting plain data
        // under pair 2 gives what a version-33 file holds.
        auto fileForm = MakeFilled(type);
        fileForm->ConvertToStandardVersion();
        SetWriteScrambleMode(2);
        fileForm->Convert_ZEL2_to_ZEL4();
        SetWriteScrambleMode(4);
        SetReadScrambleMode(2);
        // Marked 33 so Check and Convert_ZEL3_to_ZEL4 treat it as a scrambled file, read under
        // mode 2 to match the pair it was written in.
        fileForm->FormatVersion = 33;
        EXPECT_NO_THROW(fileForm->Check());
        fileForm->Convert_ZEL3_to_ZEL4();
        SetReadScrambleMode(4);
        fileForm->FormatVersion = 40;
        EXPECT_EQ(PlainContents(*fileForm), plain);
    }
}

TEST_F(QuestionConversionTest, DamagedDataLeavesTheQuestionAsRead) {
    auto question = MakeFilled(0);
    question->ConvertToStandardVersion();
    question->FormatVersion = 22;
    // The last choice block claims more bytes than the stream holds.
    QByteArray data = question->QuestionData().Bytes();
    // Dropping three bytes leaves the last block shorter than its stored length.
    data.chop(3);
    question->QuestionData().SetBytes(data);
    const QByteArray answer = question->CorrectAnswerData().Bytes();
    const QByteArray exhibits = question->ExhibitData().Bytes();
    // The snapshots above are taken after the damage, so the throw must come before any stream is
    // replaced.
    EXPECT_THROW(question->Convert_ZEL2_to_ZEL4(), EZELIncorrectFileFormat);
    EXPECT_EQ(question->QuestionData().Bytes(), data);
    EXPECT_EQ(question->CorrectAnswerData().Bytes(), answer);
    EXPECT_EQ(question->ExhibitData().Bytes(), exhibits);

    // A caption count no stream could hold is refused before anything is read.
    TTreeQuestion tree;
    tree.AssignQuestionType(5);
    tree.FormatVersion = 22;
    // A count of 70000000 is written with nothing after it.
    WriteStreamInteger(70000000, tree.QuestionData());
    EXPECT_THROW(tree.Convert_ZEL2_to_ZEL4(), EZELIncorrectFileFormat);
    // The four bytes of the count are still all the stream holds.
    EXPECT_EQ(tree.QuestionData().Size(), 4);
}
