// Importing the questions of another exam file.

#include "ImportTestSupport.h"

#include "import/SilentImport.h"
#include "import/ImportWizardCommandLineParser.h"
#include "import/ZELImportParser.h"
#include "model/ZELReader.h"
#include "support/model/ExamFileFixture.h"
#include "support/model/ExamTreeFixture.h"
#include "support/model/OldFormatWriters.h"

using namespace zel;
using namespace zel::test;

namespace {

// Exam A: a routing question and a switching question; exam B: one
// question without a section.
void BuildSource(TZELExamDocument& ADoc) {
    // The sections are added first so that their IDs can be given to the questions. B's question
    // is passed -1 for its section.
    TZELSectionCollection& sections = ADoc.SectionCollection();
    const int routing = sections.AddNewSection(QStringLiteral("Routing"))->SectionID;
    const int switching = sections.AddNewSection(QStringLiteral("Switching"))->SectionID;
    TZELExam* a = ADoc.ExamCollection().AddNewExam(etStandard);
    AddSampleQuestion(ADoc, a, 0, routing, QStringLiteral("Route"), TInnerForm::Scrambled);
    AddSampleQuestion(ADoc, a, 8, switching, QStringLiteral("Switch"), TInnerForm::Scrambled);
    TZELExam* b = ADoc.ExamCollection().AddNewExam(etStandard);
    AddSampleQuestion(ADoc, b, 1, -1, QStringLiteral("Bee"), TInnerForm::Scrambled);
}

// Reads the first block of the question's text stream into a stream of its own and returns that
// block's rich text as a string.
QString QuestionText(TQuestion& AQuestion) {
    TMemoryStream data(AQuestion.StreamWithQuestionText().Bytes());
    TMemoryStream block;
    AQuestion.ReadDataBlock(data, block);
    return RichTextOf(block.Bytes());
}

// One ZEL import: Scan must run before Import, because Scan fills in the source file's name and
// type that Import's processor reads. Warnings collects the processor's warnings and Changed
// counts how often it reports the file changed.
struct TZelRun {
    QTemporaryDir Dir;
    TZELExamDocument Target;
    TIWOptions Options;
    TZELImportParser Source;
    QStringList Warnings;
    int Changed = 0;

    // If Parse throws, as for a damaged file, the file type is never copied into Options.
    void Scan(const QByteArray& AFile) {
        Options.ImportedType = itZEL;
        Options.ZELSourceFileName = WriteSourceFile(Dir, QStringLiteral("source.zel"), AFile);
        Source.Parse(Options.ZELSourceFileName);
        Options.ZELFileType = Source.ZELReader()->ZELFileProperties().FileType;
    }
    // ARows, when given, holds one checked flag per row of Source.ItemRows(). AToNewFile is passed
    // straight to ImportZEL.
    void Import(bool AToNewFile, const std::vector<bool>* ARows = nullptr) {
        TImportProcessor processor(Target);
        processor.Options = &Options;
        processor.ImportParserLink = &Source;
        processor.NewCheckListBox = ARows;
        processor.OnWarning = [this](const QString& AText) { Warnings << AText; };
        processor.OnFileChangedLink = [this](TTreeNodeHolder*) { ++Changed; };
        processor.ImportZEL(AToNewFile);
    }
};

// The target already has "Other", "Routing" and one exam, and the import goes into this open file
// (false).
TEST(ExamFileImport, SectionsMergeByTitleAndQuestionsKeepTheirSections) {
    TZELExamDocument source;
    BuildSource(source);
    TZelRun run;
    run.Target.SectionCollection().AddNewSection(QStringLiteral("Other"));
    const int routing = run.Target.SectionCollection().AddNewSection(QStringLiteral("Routing"))->SectionID;
    run.Target.ExamCollection().AddNewExam(etStandard);
    run.Scan(SaveToBytes(source));
    run.Import(false);

    const TZELSectionCollection& sections = run.Target.SectionCollection();
    // "Routing" is matched by title and reused, and only "Switching" is appended, so there are
    // three sections.
    ASSERT_EQ(sections.Count(), 3);  // Other, Routing, and the new Switching
    const int switching = sections.GetSectionID(QStringLiteral("Switching"));
    ASSERT_NE(switching, NoSectionID);
    // Structure kept: exams A and B arrive as exams of their own.
    ASSERT_EQ(run.Target.ExamCollection().ItemCount(), 3);
    // The target's own exam stays at index 0, so A lands at 1 and B at 2.
    TZELExam* a = run.Target.ExamCollection().GetExam(1);
    ASSERT_EQ(a->ItemCount(), 2);
    EXPECT_EQ(a->GetQuestion(0)->SectionID(), routing);
    EXPECT_EQ(a->GetQuestion(1)->SectionID(), switching);
    EXPECT_EQ(QuestionText(*a->GetQuestion(1)), QStringLiteral("Switch"));
    EXPECT_EQ(run.Target.ExamCollection().GetExam(2)->GetQuestion(0)->SectionID(), NoSectionID);
    // One import reports the changed file once.
    EXPECT_EQ(run.Changed, 1);
    // An open file keeps its own properties and description.
    EXPECT_TRUE(run.Target.FileProperties().ExamNumber.isEmpty());

    // With sections off, a new file gets no sections and the question loses its section.
    TZelRun without;
    without.Options.ZELImportSections = false;
    without.Scan(SaveToBytes(source));
    without.Import(true);
    EXPECT_EQ(without.Target.SectionCollection().Count(), 0);
    EXPECT_EQ(without.Target.ExamCollection().GetExam(0)->GetQuestion(0)->SectionID(), NoSectionID);
}

// The same check runs with structure on and off. Only the checked rows arrive, and either way the
// result is one exam holding "Bee".
TEST(ExamFileImport, OnlyTheCheckedExamArrivesWithOrWithoutStructure) {
    TZELExamDocument source;
    BuildSource(source);
    for (bool structure : {true, false}) {
        SCOPED_TRACE(structure);
        TZelRun run;
        run.Options.ZELImportExamStructure = structure;
        run.Scan(SaveToBytes(source));
        const auto rows = run.Source.ItemRows();
        // Five rows: exam A with its two questions, then exam B at level 0 (row 3) with its
        // question (row 4).
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[0].Text, QStringLiteral("EXAM A"));
        EXPECT_EQ(rows[3].Level, 0);
        EXPECT_EQ(rows[4].Text, QStringLiteral("QUESTION 1"));
        // Checks only exam B's row and its question's row.
        const std::vector<bool> onlyB = {false, false, false, true, true};
        run.Import(true, &onlyB);
        ASSERT_EQ(run.Target.ExamCollection().ItemCount(), 1);
        TZELExam* exam = run.Target.ExamCollection().GetExam(0);
        ASSERT_EQ(exam->ItemCount(), 1);
        EXPECT_EQ(QuestionText(*exam->GetQuestion(0)), QStringLiteral("Bee"));
    }
}

// The source is written in an older format (34). Read back, it keeps its questions, yet the title
// comes from the file name "source" rather than "Old", and the number reads "000-000".
TEST(ExamFileImport, OlderVersionSourceIsReadAndWrittenInTheCurrentForm) {
    TZELExamDocument source;
    BuildSource(source);
    source.FileProperties().ExamTitle = QStringLiteral("Old");
    TZelRun run;
    run.Scan(WriteOldExamFile(source, 34));
    run.Import(true);
    EXPECT_EQ(ReadScrambleMode(), 4);
    EXPECT_EQ(run.Target.FileProperties().ExamTitle, QStringLiteral("source"));
    EXPECT_EQ(run.Target.FileProperties().ExamNumber, QStringLiteral("000-000"));

    // Saving and loading again gives format version 63, with both exams.
    TZELExamDocument loaded;
    ASSERT_TRUE(LoadFromBytes(loaded, SaveToBytes(run.Target)));
    EXPECT_EQ(loaded.FileFormatVersion(), 63);
    ASSERT_EQ(loaded.ExamCollection().ItemCount(), 2);
    TZELExam* a = loaded.ExamCollection().GetExam(0);
    ASSERT_EQ(a->ItemCount(), 2);
    // (The sample choice question's answer bytes are no letters, so only
    // the fill-in question's data are checked whole.)
    EXPECT_NO_THROW(a->GetQuestion(1)->Check());
    // Question 0 keeps its text, and question 1, a fill-in question, keeps the answer
    // "answer:Switch".
    EXPECT_EQ(QuestionText(*a->GetQuestion(0)), QStringLiteral("Route"));
    EXPECT_EQ(dynamic_cast<TFillInTheBlankQuestion*>(a->GetQuestion(1))->CorrectAnswers(),
              QStringList{QStringLiteral("answer:Switch")});
}

// A section whose title is empty is not created in the target, and its question gets no section.
TEST(ExamFileImport, EmptySectionTitleMapsToNoSection) {
    TZELExamDocument source;
    TZELExam* exam = source.ExamCollection().AddNewExam(etStandard);
    const int blank = source.SectionCollection().AddNewSection(QString())->SectionID;
    AddSampleQuestion(source, exam, 0, blank, QStringLiteral("Q"), TInnerForm::Scrambled);
    TZelRun run;
    run.Scan(SaveToBytes(source));
    run.Import(true);
    EXPECT_EQ(run.Target.SectionCollection().Count(), 0);
    EXPECT_EQ(run.Target.ExamCollection().GetExam(0)->GetQuestion(0)->SectionID(), NoSectionID);
}

// A protected source run from the command line: with no OnAskPassword hook it is refused with
// status 1 and nothing arrives.
TEST(ExamFileImport, ProtectedSourceAsksItsPasswordAlsoFromTheCommandLine) {
    TZELExamDocument source;
    BuildSource(source);
    source.FileProperties().UsePassword = true;
    source.FileProperties().Password = QStringLiteral("s3cret");
    QTemporaryDir dir;
    const QString file = WriteSourceFile(dir, QStringLiteral("locked.zel"), SaveToBytes(source));
    TIWCommandLineParser parser;
    parser.ParseCommandLine({QStringLiteral("/i:") + file});

    TZELExamDocument refused;
    QStringList errors;
    TImportHooks hooks;
    hooks.OnError = [&](const QString& AText) { errors << AText; };
    EXPECT_EQ(RunSilentImport(parser, refused, true, hooks), 1);
    EXPECT_EQ(errors, QStringList{QStringLiteral("IMPORT_PASSWORD_REFUSED")});
    EXPECT_EQ(refused.ExamCollection().ItemCount(), 0);

    TZELExamDocument accepted;
    QString asked;
    // The hook receives the file's password as its second argument. Returning true lets the import
    // run.
    hooks.OnAskPassword = [&](const QString&, const QString& APassword) {
        asked = APassword;
        return true;
    };
    EXPECT_EQ(RunSilentImport(parser, accepted, true, hooks), 0);
    EXPECT_EQ(asked, QStringLiteral("s3cret"));
    // Without /is there is no structure, so A's two questions and B's one land in a single exam.
    EXPECT_EQ(accepted.ExamCollection().ItemCount(), 1);  // no structure from the command line without /is
    EXPECT_EQ(accepted.ExamCollection().GetExam(0)->ItemCount(), 3);
}

// The file is cut to half its bytes. Scan throws EZELException and the parser is left without a
// reader.
TEST(ExamFileImport, DamagedSourceIsRefusedWithAMessage) {
    TZELExamDocument source;
    BuildSource(source);
    QByteArray bytes = SaveToBytes(source);
    bytes.truncate(bytes.size() / 2);
    TZelRun run;
    EXPECT_THROW(run.Scan(bytes), EZELException);
    EXPECT_EQ(run.Source.ZELReader(), nullptr);
}

// The source's own list styles come along: its documents' markers name the
// target's equal list or one appended to it, in the questions and in the
// description of a new file.
TEST(ExamFileImport, ListsKeepTheirStylesInTheTarget) {
    // Builds a list style of one level with the given type and format and an indent of 33.
    const auto list = [](TRVListType AType, const char* AFormat) {
        TRVListLevel level;
        level.ListType = AType;
        level.FormatString = QString::fromLatin1(AFormat);
        level.LeftIndent = 33;
        TRVListInfo style;
        style.Levels = {level};
        return style;
    };
    const TRVListInfo dashes = list(rvlstBullet, "-");
    const TRVListInfo roman = list(rvlstUpperRoman, "(%s)");
    const TRVListInfo letters = list(rvlstLowerAlpha, "%s)");
    // Returns the list number of the first marker in the document, or -1 when it has none.
    const auto markerOf = [](const TRichDocument& ADocument) {
        for (const TRichItem& item : ADocument.Items)
            if (item.Kind == rikListMarker)
                return item.Marker->ListNo;
        return -1;
    };
    TZELExamDocument source;
    BuildSource(source);
    // The comments give the indices these styles take, after the three the sheet already holds.
    source.Style().AddListStyle(dashes);  // 3
    source.Style().AddListStyle(roman);   // 4
    TQuestion* question = source.ExamCollection().GetExam(1)->GetQuestion(0);
    TRichDocument text;
    // B's question text is replaced by two blocks: the text with a marker for list 4 (roman), then
    // an explanation.
    text.AddListMarker(4, 0, 0);
    text.AddText(QStringLiteral("Bee"), 0, -1);
    question->StreamWithQuestionText().Clear();
    WriteBlock(text.SaveToBytes(), question->StreamWithQuestionText(), TInnerForm::Scrambled);
    WriteBlock(RichText(QStringLiteral("explained")), question->StreamWithQuestionText(), TInnerForm::Scrambled);
    source.Description().AddListMarker(3, 0, 0);
    source.Description().AddText(QStringLiteral("described"), 0, -1);

    TZelRun run;
    // In the target, index 3 is "letters", which equals neither source list.
    run.Target.Style().AddListStyle(letters);  // 3
    run.Target.ExamCollection().AddNewExam(etStandard);
    run.Scan(SaveToBytes(source));
    run.Import(false);
    TRVStyle& sheet = run.Target.Style();
    // Six styles: the target's four plus both source lists appended.
    ASSERT_EQ(sheet.ListStyleCount(), 6);
    // B's question lands in exam 2. Its marker must now name a target index whose style equals
    // roman.
    TQuestion* landed = run.Target.ExamCollection().GetExam(2)->GetQuestion(0);
    TMemoryStream data(landed->StreamWithQuestionText().Bytes());
    TMemoryStream block;
    landed->ReadDataBlock(data, block);
    TRichDocument landedText;
    landedText.LoadFromBytes(block.Bytes());
    const int no = markerOf(landedText);
    ASSERT_GE(no, 0);
    EXPECT_TRUE(sheet.ListStyles[size_t(no)].IsEqual(roman));

    // Importing the description into a new file carries its marker too, and that marker names a
    // style equal to dashes.
    TZelRun fresh;
    fresh.Options.ZELImportDescription = true;
    fresh.Scan(SaveToBytes(source));
    fresh.Import(true);
    const int described = markerOf(fresh.Target.Description());
    ASSERT_GE(described, 0);
    EXPECT_TRUE(fresh.Target.Style().ListStyles[size_t(described)].IsEqual(dashes));
}

}  // namespace
