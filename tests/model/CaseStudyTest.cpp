/*
 * Checks case-study pages, testlet headers and question records against stream generations 2, 3
 * and 4. Each generation has its own write, read and skip routine. The helpers below pick the
 * routine for a generation, so one loop can write a page tree, read it back and confirm that
 * skipping stops at the same byte as reading. Further cases feed hand-built streams to the readers
 * to see how they refuse deep nesting and oversized counts. The rest checks how testlet exhibit
 * data and the type byte of a question survive writing and reading.
 */
#include "support/model/ExamTreeFixture.h"
#include "support/model/QuestionFixtures.h"

#include "model/ZELExceptions.h"

using namespace zel;
using namespace zel::test;

namespace case_study_test {

class CaseStudy : public ::testing::Test {
protected:
    // Each case starts from the current key block and a fixed read scramble mode, so everything
    // written and read within a case uses the same settings.
    void SetUp() override {
        MakeKeyBlock(CurrentKeyBlock());
        SetReadScrambleMode(4);
    }
};

// Dispatches on generation: 2 and 3 have their own writers, and any other value, including 4,
// falls through to the ZEL40 writer.
void WritePage(const TCaseStudyPageData& APage, int AGeneration, TStream& ADest) {
    if (AGeneration == 2)
        APage.WriteToStream(ADest);
    else if (AGeneration == 3)
        APage.WriteToStreamZEL30Format(ADest);
    else
        APage.WriteToStreamZEL40Format(ADest);
}

// Mirrors WritePage value for value; the ZEL40 reader also takes a version argument, passed here
// as 63.
void ReadPage(TCaseStudyPageData& APage, int AGeneration, TStream& ASource) {
    if (AGeneration == 2)
        APage.ReadFromStream(ASource);
    else if (AGeneration == 3)
        APage.ReadFromStreamZEL30Format(ASource);
    else
        APage.ReadFromStreamZEL40Format(ASource, 63);
}

// Skips one page in the given generation without building it. The round trip compares where this
// leaves the stream with where ReadPage leaves it.
void PassPage(int AGeneration, TStream& ASource) {
    if (AGeneration == 2)
        TCaseStudyPageData::PastCaseItem(ASource);
    else if (AGeneration == 3)
        TCaseStudyPageData::PastCaseItemZEL30Format(ASource);
    else
        TCaseStudyPageData::PastCaseItemZEL40Format(ASource);
}

}  // namespace case_study_test
using namespace case_study_test;

// A parent with two text pages and one empty leaf is written in each generation, followed by a
// sentinel integer.
TEST_F(CaseStudy, PagesRoundTripAndSkipToTheSamePlace) {
    TCaseStudyPageData parent;
    parent.Caption = QStringLiteral("Parent");
    // Text set on a page that also has sub-pages; the read-back expects size 0, and FindText is
    // expected not to find it.
    parent.PageTextStream.SetBytes(RichText(QStringLiteral("never stored")));
    parent.AddItem(Page(QStringLiteral("First"), QStringLiteral("cats and dogs")));
    parent.AddItem(Page(QStringLiteral("Second"), QStringLiteral("dogs only")));
    auto empty = std::make_unique<TCaseStudyPageData>();
    empty->Caption = QStringLiteral("Empty leaf");
    parent.AddItem(std::move(empty));

    for (int generation = 2; generation <= 4; ++generation) {
        TMemoryStream stream;
        WritePage(parent, generation, stream);
        // The sentinel shows the reader consumed exactly the page bytes: reading too few or too
        // many would make the next integer something other than 99.
        WriteStreamInteger(99, stream);
        stream.SetPosition(0);
        TCaseStudyPageData read;
        ReadPage(read, generation, stream);
        // Position after the read and before the sentinel; the skip must land on this same offset.
        const qint64 afterRead = stream.Position();
        EXPECT_EQ(ReadStreamInteger(stream), 99);
        EXPECT_EQ(read.Caption, QStringLiteral("Parent"));
        EXPECT_EQ(read.PageTextStream.Size(), 0);  // a parent's own text is not stored
        ASSERT_EQ(read.PageCount(), 3);
        EXPECT_EQ(RichTextOf(read.GetPage(1)->PageTextStream.Bytes()), QStringLiteral("dogs only"));
        EXPECT_EQ(read.GetPage(2)->PageCount(), 0);
        EXPECT_EQ(read.GetPage(2)->PageTextStream.Size(), 0);

        // Rewind and skip the same bytes. If skip and read walk sub-pages differently, the
        // position differs, and the failure reports the generation.
        stream.SetPosition(0);
        PassPage(generation, stream);
        EXPECT_EQ(stream.Position(), afterRead) << generation;
    }

    // The first hit in page order; sub-pages are searched in order.
    EXPECT_TRUE(parent.FindText(QStringLiteral("dogs only"), 0));
    // Search ignores case by default: "CATS" matches "cats and dogs" with flags 0 and stops
    // matching once rvseoMatchCase is passed.
    EXPECT_TRUE(parent.FindText(QStringLiteral("CATS"), 0));
    EXPECT_FALSE(parent.FindText(QStringLiteral("never stored"), 0));
    EXPECT_FALSE(parent.FindText(QStringLiteral("CATS"), rvseoMatchCase));
}

// A crafted file may nest pages without end; reading and skipping stop at a
// fixed depth instead of running out of stack.
TEST_F(CaseStudy, DeepNestingIsRefused) {
    TMemoryStream stream;
    // Builds 5000 levels, each a one-character caption with a sub-page count of 1, closed by a
    // leaf caption and two zero integers. Both the reader and the skipper are expected to throw
    // EZELIncorrectFileFormat.
    for (int i = 0; i < 5000; ++i) {
        WriteStreamStringXor(QStringLiteral("p"), stream);
        WriteStreamInteger(1, stream);
    }
    WriteStreamStringXor(QStringLiteral("leaf"), stream);
    WriteStreamInteger(0, stream);
    WriteStreamInteger(0, stream);
    stream.SetPosition(0);
    TCaseStudyPageData page;
    EXPECT_THROW(page.ReadFromStream(stream), EZELIncorrectFileFormat);
    stream.SetPosition(0);
    EXPECT_THROW(TCaseStudyPageData::PastCaseItem(stream), EZELIncorrectFileFormat);

    // A page count beyond the bytes left is refused before anything is built.
    TMemoryStream counted;
    // One caption with a count of 50000000 on a stream only a few bytes long. The reader throws
    // EReadError, not the format error used for nesting.
    WriteStreamStringXor(QStringLiteral("p"), counted);
    WriteStreamInteger(50000000, counted);
    counted.SetPosition(0);
    TCaseStudyPageData refused;
    EXPECT_THROW(refused.ReadFromStream(counted), EReadError);

    // A negative count is a page with neither sub-pages nor text.
    TMemoryStream negative;
    // Count -4 then 77: the reader consumes only the caption and the count, so 77 is the next
    // integer and no text was read either.
    WriteStreamStringXor(QStringLiteral("odd"), negative);
    WriteStreamInteger(-4, negative);
    WriteStreamInteger(77, negative);
    negative.SetPosition(0);
    TCaseStudyPageData odd;
    odd.ReadFromStream(negative);
    EXPECT_EQ(odd.PageCount(), 0);
    EXPECT_EQ(ReadStreamInteger(negative), 77);
}

TEST_F(CaseStudy, TestletHeaderAndExhibitConversion) {
    // Question-set type 2 has no class. New testlets and question sets start with the default
    // title key and a time limit of 20.
    EXPECT_THROW(GetQuestionSetClass(2), EZELUnknownQuestionSetType);
    EXPECT_EQ(TZELTestlet().Title, QStringLiteral("DEFAULT_TESTLET_TITLE"));
    EXPECT_EQ(TZELQuestionSet().TimeLimit, 20);

    // A version-22 testlet: plain exhibit list, converted when the designer
    // reads it, kept as stored when the player does.
    TZELTestlet source;
    // The source has a time limit, a title, two plain-form exhibits and one page. After the
    // header, 5 is appended to mark where the questions would begin.
    source.TimeLimit = 15;
    source.Title = QStringLiteral("Fabrikam");
    source.ExhibitCount = 2;
    source.ExhibitDataStream.SetBytes(ExhibitList({QStringLiteral("A"), QStringLiteral("B")}, TInnerForm::Plain));
    source.AddPageData(Page(QStringLiteral("Only"), QStringLiteral("text")));
    TMemoryStream header;
    source.WriteHeader(header);
    WriteStreamInteger(5, header);  // the questions follow

    TZELTestlet read;
    // The reader is told the stored version before ReadHeader runs. For 22 the exhibits come back
    // in scrambled form, with the stream rewound to 0, and the header ends exactly before the 5.
    read.FormatVersion = 22;
    header.SetPosition(0);
    read.ReadHeader(header);
    EXPECT_EQ(ReadStreamInteger(header), 5);
    EXPECT_EQ(read.TimeLimit, 15);
    EXPECT_EQ(read.Title, QStringLiteral("Fabrikam"));
    EXPECT_EQ(read.ExhibitDataStream.Position(), 0);
    EXPECT_EQ(DumpExhibits(read.ExhibitDataStream.Bytes(), 2, TInnerForm::Scrambled),
              QStringLiteral("exhibits A/0/picture of A,B/1/picture of B"));
    TZELTestlet player;
    player.FormatVersion = 22;
    header.SetPosition(0);
    // LoadOnlyCaseStudy reads the same header bytes and stops at the same place, but keeps the
    // exhibit bytes exactly as written.
    player.LoadOnlyCaseStudy(header);
    EXPECT_EQ(ReadStreamInteger(header), 5);
    EXPECT_EQ(player.Title, QStringLiteral("Fabrikam"));
    EXPECT_EQ(player.ExhibitDataStream.Bytes(), source.ExhibitDataStream.Bytes());

    // With no exhibits counted the stream is left as it is.
    TZELTestlet none;
    // Neither conversion parses these bytes, so non-exhibit content survives both calls.
    none.ExhibitDataStream.SetBytes(QByteArray("opaque"));
    none.ConvertExhibit_ZEL2_to_ZEL4();
    none.ConvertExhibit_ZEL3_to_ZEL4();
    EXPECT_EQ(none.ExhibitDataStream.Bytes(), QByteArray("opaque"));
}

TEST_F(CaseStudy, QuestionRecordsAndTypeBytes) {
    // Both lookups ignore bit 7, so every program opens the same files.
    EXPECT_EQ(TQuestion::GetQuestionClass(0x88), GetQuestionClassForType(8));
    // Type 6 is unknown to both lookups, while 0x88, with bit 7 set, still yields a non-null
    // class.
    EXPECT_THROW(TQuestion::GetQuestionClass(6), EZELUnknownQuestionType);
    EXPECT_THROW(GetQuestionClassForType(6), EZELUnknownQuestionType);
    EXPECT_NE(GetQuestionClassForType(0x88), nullptr);

    TZELExamDocument doc;
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    TQuestion* question = AddSampleQuestion(doc, exam, 8, 7, QStringLiteral("Record"), TInnerForm::Scrambled, 1);
    question->AssignQuestionType(0x88);  // bit 7 is kept as stored
    // Writes the question record in each generation and walks it field by field to check the
    // framing.
    for (int generation = 2; generation <= 4; ++generation) {
        TMemoryStream stream;
        if (generation == 2)
            question->WriteToStream(stream);
        else if (generation == 3)
            question->WriteToStreamZEL30Format(stream);
        else
            question->WriteToStreamZEL40Format(0, stream);
        // Bytes before the type byte. Generation 2 opens with a 4-byte integer holding the size of
        // what follows; generation 4 opens with a 5-byte scrambled integer of the same kind. The 6
        // bytes of generation 3 are only skipped here.
        const qint64 prefix = generation == 2 ? 4 : generation == 3 ? 6 : 5;
        stream.SetPosition(0);
        if (generation == 2) {
            EXPECT_EQ(ReadStreamInteger(stream), stream.Size() - 4);
        } else if (generation == 4) {
            EXPECT_EQ(ReadScrambledInt40(stream), stream.Size() - 5);
        }
        stream.SetPosition(prefix);
        if (generation == 4)
            SkipItem40(stream);  // the header item
        // The type byte is stored as assigned, bit 7 included.
        EXPECT_EQ(ReadStreamByte(stream), 0x88);
        const TQuestionClass cls = GetQuestionClassForType(0x88);
        // Generation 2 uses the plain skip, and 3 and 4 use the ZEL30 one. Each returns section id
        // 7 and must end exactly at the stream end, so nothing trails the record.
        const int section = generation == 2 ? cls->PassDataReading(stream) : cls->PassDataReadingZEL30Format(stream);
        EXPECT_EQ(section, 7);
        EXPECT_EQ(stream.Remaining(), 0) << generation;
    }
    // With DontWriteQuestionSize the first byte is the type byte itself, with neither the size nor
    // the header item in front of it.
    question->DontWriteQuestionSize = true;
    TMemoryStream bare;
    question->WriteToStreamZEL40Format(0, bare);
    EXPECT_EQ(static_cast<quint8>(bare.Bytes()[0]), 0x88);

    // Read back through a container as pasting does: bit 7 is ignored for
    // the class and kept in the byte.
    TMemoryStream record;
    // Size writing is switched back on before the plain record goes into a container with a
    // leading count of 1.
    question->DontWriteQuestionSize = false;
    WriteStreamInteger(1, record);
    question->WriteToStream(record);
    record.SetPosition(0);
    TZELExam* target = doc.ExamCollection().AddNewExam(etStandard);
    target->FormatVersion = 22;
    int deleted = -100;
    // Records the section id the exam reports when a question is about to be deleted; the value
    // -100 shows whether the callback ran.
    target->OnBeforeQuestionDeletedLink = [&](TQuestion*, int AID) { deleted = AID; };
    target->ReadFromStreamWithOutConvert(record);
    ASSERT_EQ(target->ItemCount(), 1);
    EXPECT_EQ(target->GetQuestion(0)->ObjectTypeByte(), 0x88);
    EXPECT_EQ(target->GetQuestion(0)->SectionID(), 7);
    // Deleting the read question's node through the tree fires the link with its section id 7,
    // showing the question was attached to the exam.
    doc.ExamTree().DeleteNode(target->GetQuestion(0)->VirtualNode());
    EXPECT_EQ(deleted, 7);
}
