/*
 * Tests questions inside an exam document. It covers adding questions through the exam collection,
 * writing the whole collection in each generation and reading it back through the converting
 * reader, tree captions and image indexes, the clipboard form, text search that includes accepted
 * answers, and style remapping across all counted blocks. TQuestionDocument pairs a document with
 * one exam. AddExam must run before AddNewQuestion, because Exam starts as null. The scramble mode
 * is process-wide, so each test sets it around a write or read and puts it back to 4 afterwards.
 */
#include "support/model/QuestionFixtures.h"

#include "model/ReplaceStyleStorage.h"
#include "model/ZELClipboard.h"
#include "model/ZELClipboardFormats.h"
#include "model/ZELExamCollection.h"
#include "model/ZELExamDocument.h"
#include "model/ZELSectionCollection.h"

using namespace zel;
using namespace zel::test;

namespace zel_question_tree_test {

// These are all the type bytes that have a question class, so each kind passes through the
// container reader.
const quint8 kEveryTreeType[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};

// This is a document with a fixed file name. Exam holds the exam that AddExam created, or null
// before AddExam is called.
struct TQuestionDocument : TZELExamDocument {
    TZELExam* Exam = nullptr;

    TQuestionDocument() : TZELExamDocument(QStringLiteral("questions.zel")) {}

    void AddExam() { Exam = ExamCollection().AddNewExam(etStandard); }
};

class QuestionTreeTest : public TQuestionTestBase {};

}  // namespace zel_question_tree_test
using namespace zel_question_tree_test;

// Every kind goes into an exam, out through the writer of a generation and
// back through the converting container reader of a version of that
// generation, with the inner form that version's files hold: plain for 22,
// the file's own pair for 33, the fixed pair for 63. Every question comes
// back in the designer's form with the same contents.
TEST_F(QuestionTreeTest, EveryKindThroughTheConvertingContainerReader) {
    // Version is the file format the collection is read as. Pair is the scramble mode set for
    // writing and reading that version.
    struct Case {
        int Version;
        int Pair;
    };
    for (const Case& c : {Case{22, 4}, Case{33, 3}, Case{63, 4}}) {
        SCOPED_TRACE(c.Version);
        TQuestionDocument source;
        source.AddExam();
        QList<QStringList> expected;
        for (quint8 type : kEveryTreeType) {
            TQuestion* question = source.ExamCollection().AddNewQuestion(source.Exam, type);
            FillQuestion(*question);
            // A reference question filled the same way gives the expected contents, which do not
            // depend on how the tree question is later converted.
            auto reference = MakeFilled(type);
            expected << PlainContents(*reference);
            // Questions bound for versions below 34 are turned into the standard plain form and
            // marked 22, so that the writer produces what such files held.
            if (c.Version < 34) {
                question->ConvertToStandardVersion();
                question->FormatVersion = 22;
            }
            if (c.Version == 33) {
                // What an old designer held: its inner prefixes in the file's pair.
                SetWriteScrambleMode(c.Pair);
                question->Convert_ZEL2_to_ZEL4();
                // The mode goes back to 4 straight away, since later conversions and writes read
                // this global setting.
                SetWriteScrambleMode(4);
                question->FormatVersion = 33;
            }
        }

        TMemoryStream stream;
        // The writer is picked from the version, and the pair is in force only for the write.
        SetWriteScrambleMode(c.Pair);
        if (c.Version == 22)
            source.ExamCollection().WriteToStream(stream);
        else if (c.Version == 33)
            source.ExamCollection().WriteToStreamZEL30Format(stream);
        else
            source.ExamCollection().WriteToStreamZEL40Format(0, stream);
        SetWriteScrambleMode(4);

        TQuestionDocument target;
        // FileFormatVersion must be set before ReadFromStream, because it chooses which reader and
        // which conversion run.
        target.ExamCollection().FileFormatVersion = c.Version;
        stream.SetPosition(0);
        SetReadScrambleMode(c.Pair);
        target.ExamCollection().ReadFromStream(stream);
        SetReadScrambleMode(4);
        // The reader consumed the whole written stream.
        EXPECT_EQ(stream.Remaining(), 0);

        TZELExam* exam = target.ExamCollection().GetExam(0);
        ASSERT_EQ(exam->ItemCount(), static_cast<int>(std::size(kEveryTreeType)));
        for (int i = 0; i < exam->ItemCount(); ++i) {
            SCOPED_TRACE(i);
            TQuestion* question = exam->GetQuestion(i);
            // Whatever version was read, every question comes back converted to FormatVersion 40.
            EXPECT_EQ(question->FormatVersion, 40);
            EXPECT_NO_THROW(question->Check());
            // The tree node shows the same image index as the question it stands for.
            EXPECT_EQ(question->VirtualNode()->ImageIndex(), question->ImageIndex());
            EXPECT_EQ(PlainContents(*question), expected[i]);
        }
    }
}

TEST_F(QuestionTreeTest, QuestionsInTheTree) {
    TQuestionDocument doc;
    doc.AddExam();
    doc.SectionCollection().AddNewSection(QStringLiteral("Routing"));
    TQuestion* first = doc.ExamCollection().AddNewQuestion(doc.Exam, 8);
    TQuestion* second = doc.ExamCollection().AddNewQuestion(doc.Exam, 0);
    // New questions are captioned by their position in the exam, starting at 1.
    EXPECT_EQ(first->VirtualNode()->Text(), QStringLiteral("Question 1"));
    EXPECT_EQ(second->VirtualNode()->Text(), QStringLiteral("Question 2"));
    EXPECT_EQ(second->VirtualNode()->ImageIndex(), 53);  // no choices written yet
    EXPECT_EQ(first->ClipboardFormat(), ClipboardFormatQuestion);
    EXPECT_EQ(first->Parent(), doc.Exam);

    // The clipboard form: the ZEL2 record and the section's title.
    first->SetSectionID(1);
    TMemoryStream clip;
    first->SaveForClipboard(clip);
    TMemoryStream record;
    first->WriteToStream(record);
    // The clipboard bytes begin with exactly the ZEL2 record that WriteToStream produces, and the
    // section title string comes right behind it.
    EXPECT_EQ(clip.Bytes().left(record.Size()), record.Bytes());
    clip.SetPosition(record.Size());
    EXPECT_EQ(ReadStreamString(clip), QStringLiteral("Routing"));
}

TEST_F(QuestionTreeTest, FindTextLooksIntoBlocksAndAcceptedAnswers) {
    TQuestionDocument doc;
    doc.AddExam();
    auto* blank = dynamic_cast<TFillInTheBlankQuestion*>(doc.ExamCollection().AddNewQuestion(doc.Exam, 8));
    AppendBlocks(*blank, blank->QuestionData(),
                 {RichBlock(QStringLiteral("Name the protocol")), RichBlock(QStringLiteral("It routes."))});
    // The answer count is set to match the two strings, so both answers are searched.
    blank->CorrectAnswerCount = 2;
    AppendStrings(*blank, blank->CorrectAnswerData(), {QStringLiteral("OSPF"), QStringLiteral("Open Shortest Path")});
    // FindText is called through the TTreeNodeHolder base, which searches the question blocks and
    // then the accepted answers.
    TTreeNodeHolder* holder = blank;
    EXPECT_TRUE(holder->FindText(QStringLiteral("protocol"), 0));
    // "shortest" matches "Shortest" only because search is case-insensitive by default; with
    // rvseoMatchCase it fails.
    EXPECT_TRUE(holder->FindText(QStringLiteral("shortest"), 0));
    EXPECT_FALSE(holder->FindText(QStringLiteral("shortest"), rvseoMatchCase));
    EXPECT_FALSE(holder->FindText(QStringLiteral("BGP"), 0));
}

TEST_F(QuestionTreeTest, ReplaceStyleRemapsEveryCountedBlock) {
    // The foreign block: style 17 equals the target's 18.
    TRVStyle target = MakeStyleMain();
    TFontInfo filler;
    filler.Size = 40;
    target.AddTextStyle(filler);  // 17
    TFontInfo wanted;
    wanted.Size = 21;
    wanted.FontName = QStringLiteral("Verdana");
    target.AddTextStyle(wanted);  // 18
    TRVStyle foreign = MakeStyleMain();
    foreign.AddTextStyle(wanted);  // 17
    TMemoryStream block;
    WriteCustomStyles(foreign, block);
    TReplaceStyleStorage storage;
    // ProcessCustomStyles compares the foreign block's custom styles with the target and records
    // that foreign 17 becomes 18.
    storage.ProcessCustomStyles(target, &block);
    ASSERT_TRUE(storage.NeedReplace());

    auto question = CreateQuestionOfType(0);
    auto& choice = dynamic_cast<TMultipleChoiceQuestion&>(*question);
    // The choice count is set to 2, and all four appended blocks are still remapped.
    choice.ChoiceCount = 2;
    const auto styled = [](int AStyle) {
        TRichDocument document;
        document.AddText(QStringLiteral("x"), AStyle, 0);
        return document.SaveToBytes();
    };
    AppendBlocks(choice, choice.QuestionData(), {styled(17), styled(17), styled(0), styled(17)});
    question->ReplaceStyle(storage);
    QList<int> styles;
    for (const QByteArray& bytes : ReadAllBlocks(choice, choice.QuestionData())) {
        TRichDocument document;
        document.LoadFromBytes(bytes);
        styles << document.Item(0).StyleNo;
    }
    // Every style-17 item became 18, while style 0 was left as it was.
    EXPECT_EQ(styles, (QList<int>{18, 18, 0, 18}));
}
