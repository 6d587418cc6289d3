/*
 * Tests for the exam tree, from the stream formats of three generations to the questions in
 * memory. They cover round trips through each writer and reader, generation-four size prefixes and
 * stored order, refusal of bad counts and unknown types, and freeing of half-built trees. They
 * also cover progress, captions and moves, text search, section ids, print previews and the
 * remapping of style numbers. WriteGeneration and ReadGeneration are the shared pair. Both work in
 * a fixed order (style block, sections, exams), and the reader must consume exactly what the
 * writer produced.
 */
#include "support/model/ExamTreeFixture.h"
#include "support/model/FreshKeyBlockTest.h"
#include "support/model/QuestionFixtures.h"

#include "model/ReplaceStyleStorage.h"
#include "model/ZELClipboard.h"
#include "model/RichTextRoutines.h"
#include "model/ZELExceptions.h"

#include <algorithm>
#include <numeric>
#include <vector>

using namespace zel;
using namespace zel::test;

namespace exam_tree_test {

// Writes styles, sections and the exam tree in one generation, as the
// exam-file writers of each era did.
QByteArray WriteGeneration(TZELExamDocument& ADoc, int AGeneration) {
    // The styles go to their own stream first, so each generation can wrap that block in its own
    // way (XOR, cipher or AES) ahead of the sections and exams. ReadGeneration unwraps them in the
    // same order.
    TMemoryStream stream;
    TMemoryStream styles;
    WriteCustomStyles(ADoc.Style(), styles);
    // Only 2 and 3 are named; every other number, 4 included, takes the AES and ZEL40 branch.
    switch (AGeneration) {
    case 2:
        WriteStreamBlobXor(styles, stream);
        ADoc.SectionCollection().WriteToStream(stream);
        ADoc.ExamCollection().WriteToStream(stream);
        break;
    case 3:
        WriteCipherBlob(styles, stream);
        ADoc.SectionCollection().WriteToStreamZEL30Format(stream);
        ADoc.ExamCollection().WriteToStreamZEL30Format(stream);
        break;
    default:
        WriteAesBlob(styles, stream);
        ADoc.SectionCollection().WriteToStreamZEL40Format(stream);
        ADoc.ExamCollection().WriteToStreamZEL40Format(0, stream);
        break;
    }
    return stream.Bytes();
}

// The version decides two things: how ReadVersionBlob unwraps the style block, and, through
// GenerationOfVersion, which section reader runs. Any version outside ZEL2 and ZEL30 goes to the
// ZEL40 reader, which also takes the exact version.
void ReadGeneration(TZELExamDocument& ADoc, const QByteArray& ABytes, int AVersion) {
    TMemoryStream stream(ABytes);
    TMemoryStream styles;
    ReadVersionBlob(stream, styles, AVersion);
    LoadRVStylesFromStream(ADoc.Style(), styles);
    switch (GenerationOfVersion(AVersion)) {
    case TZELGeneration::ZEL2: ADoc.SectionCollection().ReadFromStream(stream); break;
    case TZELGeneration::ZEL30: ADoc.SectionCollection().ReadFromStreamZEL30Format(stream); break;
    default: ADoc.SectionCollection().ReadFromStreamZEL40Format(stream, AVersion); break;
    }
    // The exam reader gets no version argument, so the collection must carry it before
    // ReadFromStream starts.
    ADoc.ExamCollection().FileFormatVersion = AVersion;
    ADoc.ExamCollection().ReadFromStream(stream);
    // Nothing may be left over. A trailing byte would mean the writer and reader of a generation
    // disagree on the layout.
    EXPECT_EQ(stream.Remaining(), 0);
}

// Adds nothing to TFreshKeyBlockTest; every ExamTree test runs with the setup and teardown of that
// base.
class ExamTree : public zel::test::TFreshKeyBlockTest {};

}  // namespace exam_tree_test
using namespace exam_tree_test;

// The sample document goes through each generation's writer and the reader
// of a version of that generation and comes back field for field.
TEST_F(ExamTree, EveryGenerationRoundTripsToAnEqualTree) {
    // Each case pairs a writer generation with one version of that generation (22, 34 and 63) and
    // gives the inner form the sample is built in.
    struct Case {
        int Generation;
        int Version;
        TInnerForm SourceForm;
    };
    for (const Case& c : {Case{2, 22, TInnerForm::Plain}, Case{3, 34, TInnerForm::Scrambled},
                          Case{4, 63, TInnerForm::Scrambled}}) {
        TZELExamDocument source;
        BuildSampleDocument(source, c.SourceForm);
        // The expected dump is taken in the source's own form. The target is dumped as Scrambled,
        // so even the plain-built generation-2 sample must come back equal after the read turns it
        // scrambled.
        const QStringList expected = DumpDocument(source, c.SourceForm);
        const QByteArray bytes = WriteGeneration(source, c.Generation);

        TZELExamDocument target;
        ReadGeneration(target, bytes, c.Version);
        // Read questions always end up in the designer's scrambled form.
        EXPECT_EQ(DumpDocument(target, TInnerForm::Scrambled), expected) << "generation " << c.Generation;
        EXPECT_EQ(target.Style(), source.Style()) << "generation " << c.Generation;
        // The sample document holds six questions in all, counting those inside the case study's
        // sets.
        EXPECT_EQ(target.ExamCollection().GetTotalQuestionCount(), 6);
        TQuestion* question = target.ExamCollection().GetExam(0)->GetQuestion(0);
        // Whatever the file version, a question that was read reports format version 40.
        EXPECT_EQ(question->FormatVersion, 40);
    }
}

// An exam added without a title is captioned by its position, so the third becomes "EXAM C". Its
// title is then cleared before writing, to check that the read gives back the lettered caption and
// also stores it as the title.
TEST_F(ExamTree, ExamsWithoutTitleAreLettered) {
    TZELExamDocument source;
    for (int i = 0; i < 3; ++i)
        source.ExamCollection().AddNewExam(etStandard);
    EXPECT_EQ(source.ExamCollection().GetExam(2)->ExamTitle, QStringLiteral("EXAM C"));
    source.ExamCollection().GetExam(0)->ExamTitle = QStringLiteral("First");
    source.ExamCollection().GetExam(1)->ExamTitle = QStringLiteral("Second");
    source.ExamCollection().GetExam(2)->ExamTitle.clear();
    TMemoryStream stream;
    source.ExamCollection().WriteToStreamZEL40Format(0, stream);

    // The same generation-four bytes are read both as version 62 and as version 63.
    for (int version : {62, 63}) {
        TZELExamDocument target;
        target.ExamCollection().FileFormatVersion = version;
        stream.SetPosition(0);
        if (version == 62) {
            // Version 62 carries no size prefix before an exam: strip them.
            TMemoryStream stripped;
            // The exam count is copied unchanged. Then, for each of the three exams, the size is
            // read and exactly that many bytes are copied, which leaves the body without its
            // prefix.
            WriteStreamInteger(ReadStreamInteger(stream), stripped);
            for (int i = 0; i < 3; ++i) {
                const qint32 size = ReadScrambledInt40(stream);
                stripped.CopyFrom(stream, size);
            }
            // Rewinds so that the reader starts at the exam count.
            stripped.SetPosition(0);
            target.ExamCollection().ReadFromStream(stripped);
        } else {
            target.ExamCollection().ReadFromStream(stream);
        }
        // The caption follows a set title. The empty third title comes back lettered, both in the
        // caption and in ExamTitle.
        EXPECT_EQ(target.ExamCollection().GetExam(0)->VirtualNode()->Text(), QStringLiteral("First"));
        EXPECT_EQ(target.ExamCollection().GetExam(2)->VirtualNode()->Text(), QStringLiteral("EXAM C"));
        EXPECT_EQ(target.ExamCollection().GetExam(2)->ExamTitle, QStringLiteral("EXAM C"));
    }
}

// The size prefix of an exam counts every byte from its type byte to the end
// of its last child; a case-study exam prefixes its sets the same way.
TEST_F(ExamTree, GenerationFourSizePrefixes) {
    // The layout checked is a count, then for each exam a scrambled size followed by that many
    // bytes, starting at the exam's type byte.
    TZELExamDocument doc;
    BuildSampleDocument(doc, TInnerForm::Scrambled);
    TMemoryStream stream;
    doc.ExamCollection().WriteToStreamZEL40Format(0, stream);
    stream.SetPosition(0);
    // The sample has two exams: the standard one and the case study.
    EXPECT_EQ(ReadStreamInteger(stream), 2);
    const qint32 first = ReadScrambledInt40(stream);
    const qint64 firstStart = stream.Position();
    EXPECT_EQ(ReadStreamByte(stream), etStandard);
    // Jumping over the first exam by its prefix lands exactly on the second exam's prefix.
    stream.SetPosition(firstStart + first);
    const qint32 second = ReadScrambledInt40(stream);
    // The second exam's prefix reaches exactly to the end of the stream, so it covers the type
    // byte, the title, the set count and both sets.
    EXPECT_EQ(stream.Position() + second, stream.Size());
    EXPECT_EQ(ReadStreamByte(stream), etCaseStudyBased);
    EXPECT_EQ(ReadAesString(stream), QStringLiteral("Beta case study"));
    // The case study holds two sets, and each is prefixed just as an exam is.
    EXPECT_EQ(ReadStreamInteger(stream), 2);
    const qint32 testletSize = ReadScrambledInt40(stream);
    const qint64 testletStart = stream.Position();
    EXPECT_EQ(ReadStreamByte(stream), qstTestlet);
    // Jumping over the testlet by its prefix reaches the next set's prefix. Its value is
    // discarded; only the type byte after it is checked.
    stream.SetPosition(testletStart + testletSize);
    ReadScrambledInt40(stream);
    EXPECT_EQ(ReadStreamByte(stream), qstQuestionSet);

    // An empty container writes only its count, in every generation.
    TZELExam* empty = doc.ExamCollection().AddNewExam(etStandard);
    // The base-class writers are called explicitly, so the bytes come from the container part
    // alone. The result is four zero bytes, the count, in every generation.
    for (int generation = 2; generation <= 4; ++generation) {
        TMemoryStream out;
        if (generation == 2)
            empty->TZELQuestionContainer::WriteToStream(out);
        else if (generation == 3)
            empty->TZELQuestionContainer::WriteToStreamZEL30Format(out);
        else
            empty->TZELQuestionContainer::WriteToStreamZEL40Format(0, out);
        EXPECT_EQ(out.Bytes(), zel::test::Bytes({0, 0, 0, 0})) << generation;
    }
}

// Files from version 54 on store an order number per question; the tree
// shows the questions in that order, not in record order. Records in order
// take their place as they are read; from the first one out of order on,
// every record of the exam is sorted, equal orders keeping record order.
TEST_F(ExamTree, StoredOrderDecidesTheTreeOrderFromVersion54) {
    // Each vector lists the stored order of record i. For {2, 0, 1}, record 0 has order 2, so the
    // tree shows record1, record2, record0, captioned QUESTION 1 to 3.
    const std::vector<std::vector<int>> cases = {
        {2, 0, 1}, {0, 1, 2}, {0, 1, 3, 2}, {0, 1, 1, 0}, {1, 1, 0, 2}, {5, 5, 5}, {3, 2, 1, 0}, {0, 2, 2, 1, 4, 3},
    };
    for (const std::vector<int>& orders : cases) {
        const int count = static_cast<int>(orders.size());
        TZELExamDocument source;
        TZELExam* exam = source.ExamCollection().AddNewExam(etStandard);
        for (int i = 0; i < count; ++i)
            AddSampleQuestion(source, exam, 0, -1, QStringLiteral("record%1").arg(i), TInnerForm::Scrambled);
        // An exam record built by hand: type byte, AES title, question count, then each question
        // written with its chosen order number.
        TMemoryStream record;
        WriteStreamByte(etStandard, record);
        WriteAesString(QStringLiteral("Ordered"), record);
        WriteStreamInteger(count, record);
        for (int i = 0; i < count; ++i)
            exam->GetQuestion(i)->WriteToStreamZEL40Format(orders[size_t(i)], record);

        // Wraps the record as a file of one exam: a count of 1, then the record's size as a
        // scrambled prefix, then the record. The record is rewound first so that all its bytes
        // follow the prefix.
        TMemoryStream file;
        WriteStreamInteger(1, file);
        WriteScrambledInt40(static_cast<qint32>(record.Size()), file);
        record.SetPosition(0);
        file.CopyFrom(record, 0);
        file.SetPosition(0);
        TZELExamDocument target;
        // Version 63 is at least 54, so the stored order numbers decide the tree order.
        target.ExamCollection().FileFormatVersion = 63;
        target.ExamCollection().ReadFromStream(file);
        TZELExam* read = target.ExamCollection().GetExam(0);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->ItemCount(), count);
        // After a complete read, no question is left waiting in the hidden list.
        EXPECT_EQ(read->HiddenQuestionCount(), 0);

        // The expected order comes from a stable sort of the record indices by order number. For
        // example {0, 1, 1, 0} gives 0, 3, 1, 2: equal orders keep record order.
        std::vector<int> byOrder(orders.size());
        std::iota(byOrder.begin(), byOrder.end(), 0);
        std::stable_sort(byOrder.begin(), byOrder.end(), [&](int A, int B) { return orders[size_t(A)] < orders[size_t(B)]; });
        QStringList texts, expected;
        for (int i = 0; i < count; ++i) {
            const TQuestion* question = read->GetQuestion(i);
            ASSERT_NE(question, nullptr);
            texts << AnswerText(*question);
            expected << QStringLiteral("answer:record%1").arg(byOrder[size_t(i)]);
            // Each question keeps the order number it was stored with. Its node is the exam node's
            // child at the same index, and the caption numbers by tree position, not by record.
            EXPECT_EQ(question->Order, orders[size_t(byOrder[size_t(i)])]);
            EXPECT_EQ(question->VirtualNode(), read->VirtualNode()->Child(i));
            EXPECT_EQ(question->VirtualNode()->Text(), QStringLiteral("QUESTION %1").arg(i + 1));
        }
        EXPECT_EQ(texts, expected) << ::testing::PrintToString(orders);
    }
}

TEST_F(ExamTree, CountsAndUnknownTypesFromFilesAreRefused) {
    // A child count far beyond the bytes left.
    TMemoryStream counts;
    // A child count near the 32-bit limit with only three bytes behind it must raise EReadError,
    // and no exam may have been added.
    WriteStreamInteger(0x7FFFFFF0, counts);
    counts.WriteBuffer("abc", 3);
    counts.SetPosition(0);
    TZELExamDocument doc;
    doc.ExamCollection().FileFormatVersion = 63;
    EXPECT_THROW(doc.ExamCollection().ReadFromStream(counts), EReadError);
    EXPECT_EQ(doc.ExamCollection().ItemCount(), 0);

    struct Case {
        quint8 ExamType;
        quint8 ChildType;  // set type for a case-study exam, question type otherwise
        const char* Expected;
    };
    // Type 2 is an unknown exam type. Exam type 1 is the case study, whose child 5 is an unknown
    // set type. Exam type 0 takes questions, and 6 and 12 are unknown question types.
    for (const Case& c : {Case{2, 0, "exam"}, Case{1, 5, "set"}, Case{0, 6, "question"}, Case{0, 12, "question"}}) {
        TMemoryStream stream;
        WriteStreamInteger(1, stream);
        WriteStreamByte(c.ExamType, stream);
        WriteStreamStringXor(QStringLiteral("T"), stream);
        WriteStreamInteger(1, stream);
        // Only the exam of type 0 writes a size prefix before its child's type byte.
        if (c.ExamType == 0)
            WriteStreamInteger(40, stream);  // the question's size prefix
        WriteStreamByte(c.ChildType, stream);
        // Forty padding bytes make sure the read fails on the type byte, not on running out of
        // stream.
        stream.WriteBuffer(QByteArray(40, '\0').constData(), 40);
        stream.SetPosition(0);
        TZELExamDocument target;
        // Version 22 selects the generation-2 layout, which matches the XOR title written above.
        target.ExamCollection().FileFormatVersion = 22;
        const std::string kind = c.Expected;
        if (kind == "exam")
            EXPECT_THROW(target.ExamCollection().ReadFromStream(stream), EZELUnknownExamType);
        else if (kind == "set")
            EXPECT_THROW(target.ExamCollection().ReadFromStream(stream), EZELUnknownQuestionSetType);
        else
            EXPECT_THROW(target.ExamCollection().ReadFromStream(stream), EZELUnknownQuestionType);
        // What was read before the error stays in the tree.
        EXPECT_EQ(target.ExamCollection().ItemCount(), kind == "exam" ? 0 : 1);
    }
}

// A stream that breaks off inside a version-63 exam: the questions read so
// far wait in the exam's hidden list and go with the exam, so nothing the
// read built outlives the document.
TEST_F(ExamTree, HalfReadObjectsAreFreed) {
    // The cuts fall at a third, at half, and seven bytes before the end of the generation-four
    // bytes, so each read breaks off partway through.
    TZELExamDocument source;
    BuildSampleDocument(source, TInnerForm::Scrambled);
    const QByteArray bytes = WriteGeneration(source, 4);
    const int alive = TTreeNodeHolder::LiveCount();
    for (qsizetype cut : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 7}) {
        {
            TZELExamDocument target;
            EXPECT_THROW(ReadGeneration(target, bytes.left(cut), 63), EReadError) << cut;
            // More than one holder above the baseline shows that the failed read had built part of
            // a tree.
            EXPECT_GT(TTreeNodeHolder::LiveCount(), alive + 1) << cut;  // a part was built
        }
        // Once target leaves its scope, the live count is back at the baseline, so the half-read
        // objects went with the document.
        EXPECT_EQ(TTreeNodeHolder::LiveCount(), alive) << cut;
    }
}

// The handler throws on every call. The read must still finish, with six calls and all six
// questions present, which shows that each failure of the handler is ignored.
TEST_F(ExamTree, ProgressBubblesToTheRootAndItsFailuresAreIgnored) {
    TZELExamDocument source;
    BuildSampleDocument(source, TInnerForm::Scrambled);
    const QByteArray bytes = WriteGeneration(source, 4);
    TZELExamDocument target;
    int calls = 0;
    target.ExamCollection().OnProgressNotify = [&](TTreeNodeHolder* ASender, TStream* AStream, bool AIsReading) {
        ++calls;
        // The sender is the collection itself, even though the read is deeper in the tree: the
        // notice reaches the root.
        EXPECT_EQ(ASender, &target.ExamCollection());
        EXPECT_NE(AStream, nullptr);
        EXPECT_TRUE(AIsReading);
        throw std::runtime_error("progress display failed");
    };
    ReadGeneration(target, bytes, 63);
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(target.ExamCollection().GetTotalQuestionCount(), 6);
}

TEST_F(ExamTree, CaptionsNumbersAndMoves) {
    TZELExamDocument doc;
    TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
    // The first exam added is captioned "EXAM A".
    EXPECT_EQ(exam->VirtualNode()->Text(), QStringLiteral("EXAM A"));
    for (const char* text : {"one", "two", "three"})
        AddSampleQuestion(doc, exam, 0, -1, QString::fromLatin1(text), TInnerForm::Scrambled);
    EXPECT_EQ(exam->GetQuestion(2)->VirtualNode()->Text(), QStringLiteral("QUESTION 3"));
    EXPECT_EQ(exam->GetQuestion(2)->Index(), 2);
    EXPECT_EQ(exam->GetQuestion(2)->Parent(), exam);

    TTreeNode* first = exam->GetQuestion(0)->VirtualNode();
    // Moving the first child up, or the last one down, changes nothing, as the unchanged node at
    // index 0 shows.
    MoveNodeUp(&doc.ExamTree(), first);  // the first child stays
    TTreeNode* last = exam->GetQuestion(2)->VirtualNode();
    MoveNodeDown(&doc.ExamTree(), last);  // so does the last
    EXPECT_EQ(exam->GetQuestion(0)->VirtualNode(), first);

    // Moving the first question down swaps it with the second. The answers trade places while the
    // captions are renumbered by position.
    MoveNodeDown(&doc.ExamTree(), first);
    EXPECT_EQ(AnswerText(*exam->GetQuestion(0)), QStringLiteral("answer:two"));
    EXPECT_EQ(AnswerText(*exam->GetQuestion(1)), QStringLiteral("answer:one"));
    EXPECT_EQ(exam->GetQuestion(0)->VirtualNode()->Text(), QStringLiteral("QUESTION 1"));
    EXPECT_EQ(exam->GetQuestion(1)->VirtualNode()->Text(), QStringLiteral("QUESTION 2"));

    // Sets only go under case-study exams.
    EXPECT_EQ(doc.ExamCollection().AddNewQuestionSet(exam, qstQuestionSet), nullptr);
    int changes = 0;
    // Three changes follow: the case-study exam, the testlet and the question each report one.
    doc.ExamCollection().OnFileChangedLink = [&](TTreeNodeHolder*) { ++changes; };
    auto* cs = dynamic_cast<TZELCaseStudyExam*>(doc.ExamCollection().AddNewExam(etCaseStudyBased));
    TZELQuestionSet* set = doc.ExamCollection().AddNewQuestionSet(cs, qstTestlet);
    doc.ExamCollection().AddNewQuestion(set, 0);
    EXPECT_EQ(changes, 3);
    // The testlet is the first set of its exam; the case study is the second exam, so "EXAM B".
    EXPECT_EQ(set->VirtualNode()->Text(), QStringLiteral("TESTLET 1"));
    EXPECT_EQ(cs->VirtualNode()->Text(), QStringLiteral("EXAM B"));
}

// The direction flag rvseoDown searches forward and 0 searches backward. Matching ignores case
// unless rvseoMatchCase is given.
TEST_F(ExamTree, FindObjectWithTextWalksBothWaysExcludingTheStart) {
    TZELExamDocument doc;
    BuildSampleDocument(doc, TInnerForm::Scrambled);
    TZELExam* alpha = doc.ExamCollection().GetExam(0);
    auto* beta = dynamic_cast<TZELCaseStudyExam*>(doc.ExamCollection().GetExam(1));
    TQuestion* first = alpha->GetQuestion(0);   // "Which port"
    TQuestion* third = alpha->GetQuestion(2);   // "Hot spot"
    auto* testlet = dynamic_cast<TZELTestlet*>(beta->GetItem(0));
    TQuestion* lastQuestion = beta->GetQuestionSet(1)->GetQuestion(0);  // "Build tree"

    EXPECT_EQ(doc.ExamCollection().FindObjectWithText(QStringLiteral("hot spot"), first, rvseoDown), third);
    // Searching backward from the third question reaches the first.
    EXPECT_EQ(doc.ExamCollection().FindObjectWithText(QStringLiteral("which port"), third, 0), first);
    // The start node is never asked.
    EXPECT_EQ(doc.ExamCollection().FindObjectWithText(QStringLiteral("hot spot"), third, rvseoDown), nullptr);
    EXPECT_EQ(doc.ExamCollection().FindObjectWithText(QStringLiteral("hot spot"), third, 0), nullptr);
    // Testlets answer for their case study, sub-pages included.
    EXPECT_EQ(doc.ExamCollection().FindObjectWithText(QStringLiteral("keep backups"), first, rvseoDown), testlet);
    EXPECT_EQ(doc.ExamCollection().FindObjectWithText(QStringLiteral("Keep Backups"), first, rvseoDown | rvseoMatchCase),
              nullptr);
    // Nothing after the last question holds "explained", so the downward search finds nothing.
    EXPECT_EQ(doc.ExamCollection().FindObjectWithText(QStringLiteral("explained"), lastQuestion, rvseoDown), nullptr);
    // The collection searches the description, which the document lends it.
    doc.ExamCollection().DescriptionSourceLink = [](TMemoryStream& ADest) {
        ADest.SetBytes(RichText(QStringLiteral("About this file")));
    };
    EXPECT_EQ(doc.ExamCollection().FindObjectWithText(QStringLiteral("about"), first, 0), &doc.ExamCollection());
}

TEST_F(ExamTree, SectionChangesReachEveryQuestionWithoutEvents) {
    TZELExamDocument doc;
    BuildSampleDocument(doc, TInnerForm::Scrambled);
    int events = 0;
    TQuestion* sample = doc.ExamCollection().GetExam(0)->GetQuestion(0);
    sample->OnQuestionSectionChangedLink = [&](TQuestion*, int, int) { ++events; };
    // Walks the whole tree in display order and collects the section id of each question node. For
    // the sample this gives {1, 2, -1, 2, 1, 3}.
    auto sections = [&] {
        QList<int> ids;
        for (TTreeNode* node = doc.ExamTree().GetFirst(); node; node = doc.ExamTree().GetNext(node))
            if (auto* question = dynamic_cast<TQuestion*>(HolderOfNode(node)))
                ids << question->SectionID();
        return ids;
    };
    EXPECT_EQ(sections(), (QList<int>{1, 2, -1, 2, 1, 3}));
    // SwapSections exchanges ids 1 and 2 on every question, and ReplaceSectionID then moves
    // section 1 to -1. Neither raises the question's own event.
    doc.ExamCollection().SwapSections(1, 2);
    EXPECT_EQ(sections(), (QList<int>{2, 1, -1, 1, 2, 3}));
    doc.ExamCollection().ReplaceSectionID(1, -1);
    EXPECT_EQ(sections(), (QList<int>{2, -1, -1, -1, 2, 3}));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(sample->OnQuestionSectionChangedLink != nullptr, true);
    // The sample goes from 2 to 3, which fires the event once; setting 3 again is no change and
    // fires nothing.
    sample->SetSectionID(3);
    sample->SetSectionID(3);
    EXPECT_EQ(events, 1);
}

TEST_F(ExamTree, PrintPreviews) {
    TZELExamDocument doc;
    TZELExam* empty = doc.ExamCollection().AddNewExam(etStandard);
    empty->ExamTitle = QStringLiteral("Empty exam");
    TRichDocument view;
    // An exam with no questions previews as its title followed by one empty line.
    empty->GetPrintPreview(view, vpoQuestion);
    // Its title and one empty line.
    ASSERT_EQ(view.ItemCount(), 2);
    EXPECT_EQ(view.Item(0).Text, QStringLiteral("Empty exam"));
    EXPECT_TRUE(view.Item(1).Text.isEmpty());

    auto* cs = dynamic_cast<TZELCaseStudyExam*>(doc.ExamCollection().AddNewExam(etCaseStudyBased));
    cs->ExamTitle = QStringLiteral("Case");
    auto* testlet = dynamic_cast<TZELTestlet*>(doc.ExamCollection().AddNewQuestionSet(cs, qstTestlet));
    AddSampleQuestion(doc, testlet, 0, -1, QStringLiteral("Only question"), TInnerForm::Scrambled);
    TZELQuestionSet* set = doc.ExamCollection().AddNewQuestionSet(cs, qstQuestionSet);
    TRichDocument printed;
    // Previewing the whole collection puts each set of the case study on a new page, headed by the
    // exam title and then the set caption.
    doc.ExamCollection().GetPrintPreview(printed, 0);
    QStringList headings;
    int pageBreaks = 0;
    for (const TRichItem& item : printed.Items) {
        if (item.Kind == rikPageBreak)
            ++pageBreaks;
        if (item.IsText() && item.StyleNo == PreviewHeadingStyle)
            headings << item.Text;
    }
    // Each set on a page of its own, headed by the exam title and its caption.
    EXPECT_EQ(pageBreaks, 2);
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Empty exam"), QStringLiteral("Case"), QStringLiteral("TESTLET 1"),
                                     QStringLiteral("Case"), QStringLiteral("QUESTION_SET 2")}));
    // The preview also records the exam title as the set's SubExamName.
    EXPECT_EQ(set->SubExamName, QStringLiteral("Case"));

    // A testlet without overview and exhibits but with questions ends its
    // case study with one empty line.
    TRichDocument info;
    // This testlet has one question but no overview and no exhibits.
    testlet->PrintAdditionalInfo(info, 0);
    ASSERT_GT(info.ItemCount(), 0);
    EXPECT_TRUE(info.Items.back().IsText());
    EXPECT_TRUE(info.Items.back().Text.isEmpty());
    EXPECT_TRUE(info.Items[info.ItemCount() - 2].Text.isEmpty());  // the line after the set heading
}

// A long exam's print data is the print of each question in turn, whether
// its first questions are longer than the rest or shorter: what the list of
// items does to make room changes none of them.
TEST_F(ExamTree, ALongExamPrintsAsItsQuestionsDoOneByOne) {
    struct Case {
        const char* Name;
        int LongQuestions;  // the first ones run over many paragraphs
    };
    // In "long first" the first twelve questions are long. In "short first" (LongQuestions 0)
    // questions 60 to 89 are long instead, as worked out in the isLong line.
    for (const Case& c : {Case{"long first", 12}, Case{"short first", 0}}) {
        SCOPED_TRACE(c.Name);
        TZELExamDocument doc;
        TZELExam* exam = doc.ExamCollection().AddNewExam(etStandard);
        exam->ExamTitle = QStringLiteral("Long");
        constexpr int kQuestions = 90;
        for (int i = 0; i < kQuestions; ++i) {
            const bool isLong = c.LongQuestions > 0 ? i < c.LongQuestions : i >= 60;
            TQuestion* question = AddSampleQuestion(doc, exam, 8, -1, QStringLiteral("Question %1").arg(i + 1),
                                                    TInnerForm::Scrambled, i % 3);
            // The question text is replaced: the stream is cleared, then given a text block and an
            // explanation block.
            question->StreamWithQuestionText().Clear();
            TRichDocument text;
            for (int p = 0; p < (isLong ? 40 : 1); ++p)
                text.AddText(QStringLiteral("Paragraph %1 of question %2").arg(p + 1).arg(i + 1), 0, 0);
            WriteBlock(text.SaveToBytes(), question->StreamWithQuestionText(), TInnerForm::Scrambled);
            WriteBlock(RichText(QStringLiteral("Explained")), question->StreamWithQuestionText(),
                       TInnerForm::Scrambled);
        }
        const TZELPrintOptions options = vpoQuestion | vpoCorrectAnswer | vpoExhibits | vpoExplanation;
        TRichDocument printed;
        doc.ExamCollection().GetPrintPreview(printed, options);

        // Expected output: the exam title heading on a new page and an empty line, then each
        // question's own preview numbered i + 1, with an empty line between questions.
        TRichDocument expected;
        AddPreviewHeadingOnNewPage(expected, exam->ExamTitle);
        AddPreviewEmptyLine(expected);
        for (int i = 0; i < kQuestions; ++i) {
            if (i > 0)
                AddPreviewEmptyLine(expected);
            TQuestion* question = exam->GetQuestion(i);
            TRichDocument one;
            question->GetPrintPreview(one, options, i + 1, false, nullptr, question->SectionTitle);
            expected.AppendDocument(one);
        }
        // More than 300 items makes sure the comparison covers a long print, not just a few
        // questions.
        ASSERT_GT(printed.ItemCount(), 60 * 5);
        EXPECT_EQ(printed.ItemCount(), expected.ItemCount());
        EXPECT_TRUE(printed == expected);
        EXPECT_EQ(printed.PlainText(), expected.PlainText());
    }
}

// Style replacement remaps items inside table cells too.
TEST(ReplaceStyleStorage, RemapsTopLevelItemsAndTableCells) {
    // The main sheet plus three fillers puts the wanted font at number 20.
    TRVStyle target = MakeStyleMain();
    TFontInfo wanted;
    wanted.FontName = QStringLiteral("Georgia");
    wanted.Size = 15;
    for (int i = 0; i < 3; ++i) {
        TFontInfo filler;
        filler.Size = 20 + i;
        target.AddTextStyle(filler);
    }
    target.AddTextStyle(wanted);  // number 20
    TParaInfo para;
    para.LeftIndent = 33;

    TRVStyle foreign = MakeStyleMain();
    foreign.AddTextStyle(wanted);  // 17, equal to the target's 20
    TFontInfo fresh;
    fresh.FontName = QStringLiteral("Courier New");
    fresh.Size = 77;
    foreign.AddTextStyle(fresh);  // 18, unknown to the target
    foreign.AddParaStyle(para);   // 17, appended as 17 too: nothing to record
    TMemoryStream block;
    WriteCustomStyles(foreign, block);

    TReplaceStyleStorage storage;
    // Font 17 of the foreign block equals the target's 20 and is mapped onto it. Font 18 is
    // unknown, so it is appended as 21 and mapped there. The paragraph style lands at the same
    // number, so none is recorded.
    storage.ProcessCustomStyles(target, &block);
    ASSERT_EQ(storage.FontCount(), 2);
    EXPECT_EQ(storage.GetReplacedFont(0).ReplaceFrom, 17);
    EXPECT_EQ(storage.GetReplacedFont(0).ReplaceTo, 20);
    EXPECT_EQ(storage.GetReplacedFont(1).ReplaceFrom, 18);
    EXPECT_EQ(storage.GetReplacedFont(1).ReplaceTo, 21);
    EXPECT_EQ(storage.ParaCount(), 0);
    EXPECT_EQ(target.TextStyleCount(), 22);
    EXPECT_TRUE(storage.NeedReplace());

    TRichDocument document;
    document.AddText(QStringLiteral("top"), 17, 0);
    TRichTable table(1, 2);
    table.Cell(0, 0).Document.AddText(QStringLiteral("cell"), 18, 0);
    table.Cell(0, 1).Document.AddText(QStringLiteral("standard"), 3, 0);
    document.AddTable(table, 0);
    TMemoryStream stream(document.SaveToBytes());
    // ReplaceRVFStyle rewrites the style numbers in the saved stream: 17 becomes 20 at top level,
    // 18 becomes 21 inside the cell, and 3, a main style, is left alone.
    ReplaceRVFStyle(stream, storage);
    TRichDocument result;
    result.LoadFromBytes(stream.Bytes());
    EXPECT_EQ(result.Item(0).StyleNo, 20);
    EXPECT_EQ(result.Item(1).Table()->Cell(0, 0).Document.Item(0).StyleNo, 21);
    EXPECT_EQ(result.Item(1).Table()->Cell(0, 1).Document.Item(0).StyleNo, 3);

    // The same styles in the same order record nothing; no stream leaves the
    // storage empty.
    TMemoryStream own;
    WriteCustomStyles(target, own);
    TReplaceStyleStorage same;
    same.ProcessCustomStyles(target, &own);
    EXPECT_EQ(same.FontCount(), 0);
    EXPECT_EQ(target.TextStyleCount(), 22);
    TReplaceStyleStorage none;
    // With no stream, the storage records nothing and needs no replacement.
    none.ProcessCustomStyles(target, nullptr);
    EXPECT_FALSE(none.NeedReplace());

    // A block cut inside its paragraph styles adds none of its text styles.
    TRVStyle other = MakeStyleMain();
    TFontInfo unknown;
    unknown.Size = 91;
    other.AddTextStyle(unknown);
    other.AddParaStyle(para);
    TMemoryStream whole;
    WriteCustomStyles(other, whole);
    TMemoryStream cut(whole.Bytes().left(whole.Size() - 1));
    TReplaceStyleStorage damaged;
    // The block is one byte short, inside its paragraph styles. The read throws, and the text
    // style counted before the damage is not added to the target.
    EXPECT_THROW(damaged.ProcessCustomStyles(target, &cut), EReadError);
    EXPECT_EQ(target.TextStyleCount(), 22);
    EXPECT_FALSE(damaged.NeedReplace());
}

TEST(StyleBlocks, StandardSheetIsEightBytesAndLoadingReplacesCustomStyles) {
    TRVStyle standard = MakeStyleMain();
    TMemoryStream block;
    WriteCustomStyles(standard, block);
    EXPECT_EQ(block.Bytes(), zel::test::Bytes({0, 0, 0, 0, 0, 0, 0, 0}));

    TRVStyle source = MakeStyleMain();
    TFontInfo a;
    a.Size = 31;
    source.AddTextStyle(a);
    TParaInfo p;
    p.RightIndent = 12;
    source.AddParaStyle(p);
    TMemoryStream custom;
    WriteCustomStyles(source, custom);

    // The target gets two extra styles first, to check that loading replaces the custom styles
    // rather than adding to them: afterwards it equals the source.
    TRVStyle target = MakeStyleMain();
    TFontInfo old;
    old.Size = 99;
    target.AddTextStyle(old);
    target.AddTextStyle(old);
    LoadRVStylesFromStream(target, custom);
    EXPECT_EQ(target, source);

    TRVStyle screen = MakeStyleMain();
    TRVStyle print = MakeStyleMain();
    // The two-sheet load gives both the screen and the print sheet the one custom font on top of
    // the main styles.
    LoadRVStylesFromStream(screen, print, custom);
    EXPECT_EQ(screen.TextStyleCount(), 18);
    EXPECT_EQ(print.TextStyleCount(), 18);
    EXPECT_EQ(print.ParaStyleCount(), 17);

    // A damaged block leaves the sheet as it was.
    TMemoryStream damaged(custom.Bytes().left(custom.Size() - 3));
    TRVStyle untouched = target;
    EXPECT_THROW(LoadRVStylesFromStream(target, damaged), EReadError);
    EXPECT_EQ(target, untouched);
}
