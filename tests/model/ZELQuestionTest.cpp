/*
 * Tests the question model: which class each type byte maps to, the defaults of new questions, the
 * section-change and deletion handlers and how long a shared handler lives, records in three
 * generations, refusal of damaged records, and searching and rewriting of text blocks. Questions
 * come from CreateQuestionOfType or MakeFilled and are written with WriteRecord. They are read
 * back by calling ReadPrefix and then ReadQuestionBody, in that order, because the body reader
 * expects the stream to sit behind the prefix. A read-back question is compared with its source by
 * comparing their Describe output.
 */
#include "support/model/QuestionFixtures.h"

#include "model/ZELExceptions.h"

using namespace zel;
using namespace zel::test;

namespace zel_question_test {

// Type 6 is absent because the lookup refuses it, as
// ClassLookupMasksBitSevenAndRefusesUnknownTypes shows.
const quint8 kAllTypes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9};
// The round trips cover each of these three generations.
const TQuestionGeneration kGenerations[] = {TQuestionGeneration::ZEL2, TQuestionGeneration::ZEL30,
                                            TQuestionGeneration::ZEL40};

class QuestionTest : public TQuestionTestBase {};

}  // namespace zel_question_test
using namespace zel_question_test;

// ---- class lookup ----

TEST_F(QuestionTest, ClassLookupMasksBitSevenAndRefusesUnknownTypes) {
    // The entries 0x80, 0x88 and 0x89 map like 0, 8 and 9, so bit seven is ignored when the class
    // is chosen. Types 0 and 1, 2, 3 and 9, and 4 and 5 share classes.
    const std::vector<std::pair<int, TQuestionClass>> known = {
        {0, &TMultipleChoiceQuestion::StaticClass},  {1, &TMultipleChoiceQuestion::StaticClass},
        {2, &TImageQuestion::StaticClass},           {3, &TImageQuestion::StaticClass},
        {4, &TTreeQuestion::StaticClass},            {5, &TTreeQuestion::StaticClass},
        {7, &TDropAndConnectQuestion::StaticClass},  {8, &TFillInTheBlankQuestion::StaticClass},
        {9, &TImageQuestion::StaticClass},           {0x88, &TFillInTheBlankQuestion::StaticClass},
        {0x80, &TMultipleChoiceQuestion::StaticClass}, {0x89, &TImageQuestion::StaticClass},
    };
    for (const auto& [type, expected] : known) {
        SCOPED_TRACE(type);
        EXPECT_EQ(GetQuestionClassForType(type), expected);
        // The designer's paste, the player's reader and the tree readers agree.
        EXPECT_EQ(TQuestion::GetQuestionClass(type), expected);
        // The question keeps the full byte, bit seven included, so ObjectTypeByte of a 0x88
        // question is 0x88, not 8.
        auto question = CreateQuestionOfType(type);
        EXPECT_EQ(question->QuestionClass(), expected);
        EXPECT_EQ(question->ObjectTypeByte(), type);
    }
    // 0xFF masks to 127, and 0x86 and 0x8A mask to 6 and 10, so all of these are unknown. Each
    // lookup must throw EZELUnknownQuestionType; returning normally counts as a failure.
    for (int type : {6, 10, 11, 127, 0x86, 0x8A, 0xFF}) {
        SCOPED_TRACE(type);
        for (auto lookup : {&GetQuestionClassForType, &TQuestion::GetQuestionClass}) {
            try {
                lookup(static_cast<quint8>(type));
                ADD_FAILURE() << "no exception";
            } catch (const EZELUnknownQuestionType& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Unknown question type."));
            }
        }
    }
}

TEST_F(QuestionTest, TypeByteWithBitSevenSurvivesARecord) {
    auto question = CreateQuestionOfType(0x88);
    TMemoryStream stream(WriteRecord(*question, TQuestionGeneration::ZEL40));
    ReadPrefix(stream, TQuestionGeneration::ZEL40);
    // 63 is the version given for a ZEL40 body here, the same value a new question's FormatVersion
    // holds.
    auto read = ReadQuestionBody(stream, TQuestionGeneration::ZEL40, 63);
    EXPECT_NE(dynamic_cast<TFillInTheBlankQuestion*>(read.get()), nullptr);
    EXPECT_EQ(read->ObjectTypeByte(), 0x88);
    // The caption depends on the masked type, so 0x88 reads as a fill-in-the-blank question.
    EXPECT_EQ(read->TypeAsString(), QStringLiteral("Fill in the Blank"));
}

// ---- defaults and events ----

TEST_F(QuestionTest, NewQuestionsCarryTheirDefaults) {
    // A multiple-choice question starts with four choices and six text blocks. SectionID -1 is the
    // id that GetQuestionCountForSection(-1) in the reader tests counts as no section.
    auto mc = CreateQuestionOfType(0);
    EXPECT_EQ(mc->FormatVersion, 63);
    EXPECT_EQ(mc->SectionID(), -1);
    EXPECT_EQ(mc->ComplexityLevel, 5);
    EXPECT_EQ(mc->SectionTitle, QStringLiteral("[none]"));
    EXPECT_EQ(mc->Caption(), QStringLiteral("Question"));
    EXPECT_FALSE(mc->HasChild());
    auto& choice = dynamic_cast<TMultipleChoiceQuestion&>(*mc);
    EXPECT_EQ(choice.ChoiceCount, 4);
    EXPECT_EQ(choice.CaseStudyTitle, QStringLiteral("Case Study Title"));
    EXPECT_EQ(choice.TextBlockCount(), 6);
    auto dnc = CreateQuestionOfType(7);
    EXPECT_EQ(dynamic_cast<TDropAndConnectQuestion&>(*dnc).ConnectorWindowCaption, QStringLiteral("Connectors"));
    auto tree = CreateQuestionOfType(5);
    auto& t = dynamic_cast<TTreeQuestion&>(*tree);
    EXPECT_EQ(t.SourceTitle, QStringLiteral("Answer Choices Title"));
    EXPECT_EQ(t.TargetTitle, QStringLiteral("Ordered List Title"));
    EXPECT_TRUE(t.OrderIsImportant);
}

TEST_F(QuestionTest, SectionChangeAndDeletionFireTheirHandlers) {
    // The fourth element records SectionID() as it was inside the handler call, which shows when
    // the new id is stored.
    std::vector<std::tuple<TQuestion*, int, int, int>> changes;  // sender, prev, new, id seen during the call
    std::vector<int> deleted;
    {
        auto question = CreateQuestionOfType(8);
        TQuestion* q = question.get();
        question->SetSectionID(3);  // no handler yet: only stored
        question->OnQuestionSectionChangedLink = [&changes](TQuestion* ASender, int APrev, int ANew) {
            changes.emplace_back(ASender, APrev, ANew, ASender->SectionID());
        };
        question->OnBeforeQuestionDeletedLink = [&deleted](TQuestion*, int AID) { deleted.push_back(AID); };
        // Setting the id it already holds calls no handler, so changes stays empty.
        question->SetSectionID(3);
        EXPECT_TRUE(changes.empty());
        question->SetSectionID(5);
        ASSERT_EQ(changes.size(), 1u);
        // Moving from 3 to 5 gives one call with prev 3 and new 5. The id seen inside the call is
        // still 3, so the handler runs before the new value is stored.
        EXPECT_EQ(changes[0], std::make_tuple(q, 3, 5, 3));
        EXPECT_EQ(question->SectionID(), 5);
        // The id 7 set here is what the deletion handler receives when the question is destroyed
        // at the closing brace.
        question->SetSectionID(7);
    }
    // Destruction called the deletion handler once and passed the current section id, not a
    // question number.
    EXPECT_EQ(deleted, std::vector<int>{7});
}

// A container's handler is shared by all its questions: it lives while any
// of them (or the container) still holds it, is freed once when the last
// one lets go, and a question given another keeps it apart from the rest.
TEST_F(QuestionTest, ASharedHandlerLivesAsLongAsItsLastHolder) {
    // TProbe counts live copies through Alive and calls through Calls. Because it has a copy
    // constructor, any copy of the handler object raises alive, so the count shows whether the
    // event shares the object or copies it.
    struct TProbe {
        int* Alive;
        int* Calls;
        explicit TProbe(int* AAlive, int* ACalls) : Alive(AAlive), Calls(ACalls) { ++*Alive; }
        TProbe(const TProbe& AOther) : Alive(AOther.Alive), Calls(AOther.Calls) { ++*Alive; }
        ~TProbe() { --*Alive; }
        void operator()(TQuestion*, int) const { ++*Calls; }
    };
    int alive = 0, calls = 0, otherCalls = 0;
    // The temporary probe is copied into the event and then destroyed, which leaves exactly one
    // live probe.
    auto container = std::make_unique<TOnBeforeQuestionDeletedEvent>(TProbe(&alive, &calls));
    EXPECT_EQ(alive, 1);
    std::vector<std::unique_ptr<TQuestion>> questions;
    for (quint8 type : {0, 8, 8})
        questions.push_back(CreateQuestionOfType(type));
    for (auto& question : questions)
        question->OnBeforeQuestionDeletedLink = *container;
    EXPECT_EQ(alive, 1);  // shared, not copied
    // Moved out and back, assigned to itself: still one handler, held.
    TOnBeforeQuestionDeletedEvent moved = std::move(questions[0]->OnBeforeQuestionDeletedLink);
    // A moved-from link compares equal to nullptr, so deleting that question would call nothing.
    EXPECT_TRUE(questions[0]->OnBeforeQuestionDeletedLink == nullptr);
    questions[0]->OnBeforeQuestionDeletedLink = std::move(moved);
    const TOnBeforeQuestionDeletedEvent& itself = questions[0]->OnBeforeQuestionDeletedLink;
    // Assigning the link to itself must keep the probe; if it dropped the probe, alive would fall
    // below 1.
    questions[0]->OnBeforeQuestionDeletedLink = itself;
    // Question 2 gets its own handler, so its deletion increments otherCalls and leaves the shared
    // probe alone.
    questions[2]->OnBeforeQuestionDeletedLink = [&otherCalls](TQuestion*, int) { ++otherCalls; };
    container.reset();
    // Releasing the container does not free the probe, because questions 0 and 1 still hold it.
    EXPECT_EQ(alive, 1);
    questions.erase(questions.begin());
    // Erasing question 0 destroys it and fires the shared probe once. Question 1 keeps the probe
    // alive.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(alive, 1);
    // Destroying question 2 fires only its own lambda.
    questions.pop_back();
    EXPECT_EQ(otherCalls, 1);
    EXPECT_EQ(alive, 1);
    questions.clear();
    // Question 1 was the last holder: its deletion makes the second call and frees the probe, so
    // alive reaches 0.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(alive, 0);
}

// ---- records ----

TEST_F(QuestionTest, NewFillInTheBlankRecordIsExactlyThirtyTwoBytes) {
    auto question = CreateQuestionOfType(8);
    // The leading four bytes hold 28, the value GetStreamSize reports, so the whole record is 4 +
    // 28 = 32 bytes.
    const QByteArray expected = Bytes({28, 0, 0, 0, 8, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1});
    EXPECT_EQ(WriteRecord(*question, TQuestionGeneration::ZEL2), expected);
    EXPECT_EQ(question->GetStreamSize(), 28);
}

// Every kind in every generation: the prefix counts the bytes behind it, the
// record reads back to equal fields, and the scanner's skip routine returns
// the section id and stops exactly behind the record.
TEST_F(QuestionTest, EveryKindRoundTripsAndSkipsInEveryGeneration) {
    for (quint8 type : kAllTypes) {
        for (TQuestionGeneration generation : kGenerations) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << ' ' << GenerationName(generation));
            auto original = MakeFilled(type);
            // Order 4 is written into the record; only the ZEL40 prefix carries it back, as
            // checked below.
            const QByteArray bytes = WriteRecord(*original, generation, 4);
            // The trailer sits behind the record, so any reader that consumes more than the record
            // would move past bytes.size().
            const QByteArray trailer = Bytes({0xEE, 0xEE});

            TMemoryStream stream(bytes + trailer);
            const TRecordPrefix prefix = ReadPrefix(stream, generation);
            const qint64 recordStart = stream.Position();
            // The prefix size excludes the size field: 4 bytes in ZEL2 and ZEL40, 6 bytes in
            // ZEL30, and one more byte in ZEL40. For example, a 100-byte ZEL30 record must report
            // a size of 94.
            EXPECT_EQ(prefix.Size, bytes.size() - (generation == TQuestionGeneration::ZEL30 ? 6 : 4) -
                                       (generation == TQuestionGeneration::ZEL40 ? 1 : 0));
            if (generation == TQuestionGeneration::ZEL40) {
                EXPECT_EQ(prefix.Order, 4);
            }
            // recordSize runs from the end of the prefix to the end of the record, and each
            // generation's size method must equal it.
            const qint64 recordSize = bytes.size() - recordStart;
            switch (generation) {
            case TQuestionGeneration::ZEL2:
                EXPECT_EQ(original->GetStreamSize(), recordSize);
                break;
            case TQuestionGeneration::ZEL30:
                EXPECT_EQ(original->GetStreamSizeZEL30Format(), recordSize);
                break;
            case TQuestionGeneration::ZEL40:
                EXPECT_EQ(original->GetStreamSizeZEL40Format(), recordSize);
                break;
            }

            auto read = ReadQuestionBody(stream, generation, VersionOf(generation));
            // The body reader stops exactly at the end of the record and leaves the 0xEE trailer
            // unread.
            EXPECT_EQ(stream.Position(), bytes.size());
            EXPECT_EQ(Describe(*read), Describe(*original));
            EXPECT_NO_THROW(read->Check());

            // Second pass: rewind to the body, read the type byte, and let the class's static skip
            // routine pass over the body. ZEL2 uses PassDataReading; ZEL30 and ZEL40 both use
            // PassDataReadingZEL30Format.
            stream.SetPosition(recordStart);
            const quint8 storedType = ReadStreamByte(stream);
            EXPECT_EQ(storedType, type);
            TQuestionClass cls = GetQuestionClassForType(storedType);
            const qint32 section = generation == TQuestionGeneration::ZEL2 ? cls->PassDataReading(stream)
                                                                           : cls->PassDataReadingZEL30Format(stream);
            // The skip routine returns the section id, which is 3 in the questions MakeFilled
            // produces.
            EXPECT_EQ(section, 3);
            EXPECT_EQ(stream.Position(), bytes.size());
        }
    }
}

TEST_F(QuestionTest, ZEL40PrefixCountsHeaderAndRecord) {
    auto question = MakeFilled(8);
    const QByteArray bytes = WriteRecord(*question, TQuestionGeneration::ZEL40, 9);
    TMemoryStream stream(bytes);
    // The leading scrambled number counts every byte of the record except five.
    EXPECT_EQ(ReadScrambledInt40(stream), bytes.size() - 5);
}

TEST_F(QuestionTest, HeaderItemsOfOneRunShareTheFillerBlock) {
    auto first = MakeFilled(0);
    auto second = MakeFilled(9);
    // Two different kinds are written with orders 0 and 1, so that any header bytes they share
    // cannot come from the question's contents.
    TMemoryStream a(WriteRecord(*first, TQuestionGeneration::ZEL40, 0));
    TMemoryStream b(WriteRecord(*second, TQuestionGeneration::ZEL40, 1));
    const TRecordPrefix pa = ReadPrefix(a, TQuestionGeneration::ZEL40);
    const TRecordPrefix pb = ReadPrefix(b, TQuestionGeneration::ZEL40);
    EXPECT_EQ(pa.Order, 0);
    EXPECT_EQ(pb.Order, 1);
    // The header is a four-byte field, then another four bytes, then the filler block. From offset
    // 4 onward it is identical for both items, so only the first four bytes differ between items
    // of one run.
    ASSERT_EQ(pa.Header.size(), 4 + 4 + FillerBlockSize);
    EXPECT_EQ(pa.Header.mid(4, 4), Bytes({64, 0, 0, 0}));
    EXPECT_EQ(pa.Header.mid(8), FillerBlock().Bytes());
    EXPECT_EQ(pb.Header.mid(4), pa.Header.mid(4));
}

TEST_F(QuestionTest, DontWriteQuestionSizeStartsWithTheTypeByte) {
    for (TQuestionGeneration generation : kGenerations) {
        SCOPED_TRACE(GenerationName(generation));
        auto question = MakeFilled(2);
        // With DontWriteQuestionSize set, no size field is written, so the body reader starts at
        // position 0 on the type byte and must consume every byte.
        question->DontWriteQuestionSize = true;
        const QByteArray bytes = WriteRecord(*question, generation);
        EXPECT_EQ(static_cast<quint8>(bytes.at(0)), 2);
        TMemoryStream stream(bytes);
        auto read = ReadQuestionBody(stream, generation, VersionOf(generation));
        EXPECT_EQ(Describe(*read), Describe(*question));
        EXPECT_EQ(stream.Remaining(), 0);
    }
}

TEST_F(QuestionTest, ExhibitBlockOnlyWithExhibits) {
    auto question = CreateQuestionOfType(8);
    question->DontWriteQuestionSize = true;
    // Two empty blobs behind the three int32, then the 7-byte kind part.
    EXPECT_EQ(WriteRecord(*question, TQuestionGeneration::ZEL2).size(), 13 + 8 + 7);
    FillExhibits(*question);
    // Once there are exhibits, the middle part grows from 8 to 12 bytes plus the exhibit data.
    EXPECT_EQ(WriteRecord(*question, TQuestionGeneration::ZEL2).size(), 13 + 12 + question->ExhibitData().Size() + 7);

    // A stored exhibit count of 0 reads no exhibit block even when the bytes
    // behind the record would make one.
    question->ExhibitCount = 0;
    QByteArray bytes = WriteRecord(*question, TQuestionGeneration::ZEL2);
    // The appended bytes have the shape of a 3-byte blob. The reader must ignore them because the
    // stored count is 0, and the position check below proves it did.
    TMemoryStream stream(bytes + Bytes({3, 0, 0, 0, 1, 2, 3}));
    auto read = ReadQuestionBody(stream, TQuestionGeneration::ZEL2, 22);
    EXPECT_EQ(read->ExhibitData().Size(), 0);
    EXPECT_EQ(stream.Position(), bytes.size());
}

// With an empty CaseStudyTitle, GetStreamSize must still equal the written bytes minus the 4-byte
// size field.
TEST_F(QuestionTest, EmptyTitleKeepsTheZEL2SizeHonest) {
    auto question = CreateQuestionOfType(0);
    dynamic_cast<TMultipleChoiceQuestion&>(*question).CaseStudyTitle = QString();
    const QByteArray bytes = WriteRecord(*question, TQuestionGeneration::ZEL2);
    EXPECT_EQ(question->GetStreamSize(), bytes.size() - 4);
}

TEST_F(QuestionTest, OlderZEL40FormsChooseTheirReaders) {
    // Version 54 items are key-XOR items; write one by hand: the common part
    // with three empty items and the kind part of a fill-in-the-blank question.
    TMemoryStream stream;
    // From what the asserts below read back, the first number is the section id (2) and the second
    // the complexity level (6).
    WriteStreamInteger(2, stream);
    WriteStreamInteger(6, stream);
    WriteStreamInteger(0, stream);
    for (int i = 0; i < 2; ++i) {
        WriteScrambledInt40(1, stream);  // flag byte only
        WriteStreamByte(0, stream);
    }
    WriteStreamInteger(1, stream);
    // These three booleans form the kind part; CaseSensitive reads back from the first of them as
    // false.
    for (int i = 0; i < 3; ++i)
        WriteStreamBoolean(false, stream);
    stream.SetPosition(0);
    auto question = CreateQuestionOfType(8);
    // FormatVersion 54 makes ReadFromStreamZEL40Format take the key-XOR path for its items.
    question->FormatVersion = 54;
    question->ReadFromStreamZEL40Format(stream);
    EXPECT_EQ(question->SectionID(), 2);
    EXPECT_EQ(question->ComplexityLevel, 6);
    EXPECT_FALSE(dynamic_cast<TFillInTheBlankQuestion&>(*question).CaseSensitive);
    // The reader consumed exactly the hand-built bytes, no more and no less.
    EXPECT_EQ(stream.Remaining(), 0);
}

// ---- damaged records ----

TEST_F(QuestionTest, DamagedRecordsRaise) {
    // Cut anywhere inside the record: a short read, never a partial success.
    auto question = MakeFilled(7);
    const QByteArray bytes = WriteRecord(*question, TQuestionGeneration::ZEL2);
    // Cut 5 leaves only the size field and the type byte. The last cut removes only the final
    // byte.
    for (qsizetype cut : {5, 17, 40, static_cast<int>(bytes.size()) - 1}) {
        SCOPED_TRACE(cut);
        TMemoryStream stream(bytes.left(cut));
        // The 4-byte size field is consumed by hand so that the body read starts on the type byte,
        // as it would behind a real prefix.
        ReadStreamInteger(stream);
        EXPECT_THROW(ReadQuestionBody(stream, TQuestionGeneration::ZEL2, 22), EReadError);
        // Rewinding to the type byte and reading it lets the static skip routine run on the same
        // truncated bytes. It must also throw instead of returning a section id.
        stream.SetPosition(4);
        ReadStreamByte(stream);
        EXPECT_THROW(TDropAndConnectQuestion::PassDataReading(stream), EReadError);
    }

    // A choice count the stored blocks cannot hold is refused on reading.
    auto mc = MakeFilled(0);
    // The count is written as it stands, and it is the reader that must refuse it when it finds
    // too few stored blocks.
    dynamic_cast<TMultipleChoiceQuestion&>(*mc).ChoiceCount = 5000;
    TMemoryStream stream(WriteRecord(*mc, TQuestionGeneration::ZEL40));
    ReadPrefix(stream, TQuestionGeneration::ZEL40);
    EXPECT_THROW(ReadQuestionBody(stream, TQuestionGeneration::ZEL40, 63), EZELIncorrectFileFormat);

    // So is an answer count the stored answers cannot hold, and an exhibit
    // count the exhibit list cannot hold.
    auto fib = MakeFilled(8);
    dynamic_cast<TFillInTheBlankQuestion&>(*fib).CorrectAnswerCount = 1000;
    TMemoryStream fibStream(WriteRecord(*fib, TQuestionGeneration::ZEL30));
    ReadPrefix(fibStream, TQuestionGeneration::ZEL30);
    // 34 is the version used for ZEL30 bodies here, and 22 below for ZEL2.
    EXPECT_THROW(ReadQuestionBody(fibStream, TQuestionGeneration::ZEL30, 34), EZELIncorrectFileFormat);
    auto image = MakeFilled(9);
    // MakeFilled produces fewer than 100 exhibits, so the stored list is shorter than this count.
    image->ExhibitCount = 100;
    TMemoryStream imageStream(WriteRecord(*image, TQuestionGeneration::ZEL2));
    ReadPrefix(imageStream, TQuestionGeneration::ZEL2);
    EXPECT_THROW(ReadQuestionBody(imageStream, TQuestionGeneration::ZEL2, 22), EZELIncorrectFileFormat);
}

// ---- text blocks ----

TEST_F(QuestionTest, FindsTextInTheCountedBlocksOnly) {
    auto question = CreateQuestionOfType(3);
    auto& image = dynamic_cast<TImageQuestion&>(*question);
    // A new question has no blocks, so even a case-insensitive search finds nothing.
    EXPECT_FALSE(question->FindTextInBlocks(QStringLiteral("router"), 0));  // nothing written yet
    // Three blocks are appended, but the search covers only the blocks the question counts, so the
    // third stays hidden.
    AppendBlocks(*question, image.QuestionTextStream(),
                 {RichBlock(QStringLiteral("Click the router")), RichBlock(QStringLiteral("The Switch is wrong")),
                  RichBlock(QStringLiteral("hidden third"))});
    // Search options of 0 match without regard to case, so "ROUTER" finds "router". rvseoMatchCase
    // turns that off.
    EXPECT_TRUE(question->FindTextInBlocks(QStringLiteral("ROUTER"), 0));
    EXPECT_FALSE(question->FindTextInBlocks(QStringLiteral("ROUTER"), rvseoMatchCase));
    // Whole-word matching finds "Switch" as a separate word.
    EXPECT_TRUE(question->FindTextInBlocks(QStringLiteral("Switch"), rvseoMatchCase | rvseoWholeWord));
    EXPECT_FALSE(question->FindTextInBlocks(QStringLiteral("hidden"), 0));
}

TEST_F(QuestionTest, ReplaceTextBlocksRewritesCountedBlocksAndDropsTheRest) {
    auto question = CreateQuestionOfType(8);
    AppendBlocks(*question, question->QuestionData(),
                 {QByteArray("one"), QByteArray("two"), QByteArray("three")});
    // ReplaceTextBlocks rewrites each counted block in place. Reading back only "ONE" and "TWO"
    // shows that this question counts two blocks and that the uncounted third is dropped from
    // QuestionData.
    question->ReplaceTextBlocks([](TMemoryStream& ABlock) { ABlock.SetBytes(ABlock.Bytes().toUpper()); });
    EXPECT_EQ(ReadAllBlocks(*question, question->QuestionData()), (QList<QByteArray>{"ONE", "TWO"}));
}

TEST_F(QuestionTest, WritesQuestionTextAndExplanation) {
    for (quint8 type : {7, 8, 4}) {
        SCOPED_TRACE(int(type));
        auto question = CreateQuestionOfType(type);
        TMemoryStream text(QByteArray("question"));
        TMemoryStream explanation(QByteArray("explanation"));
        question->InsertQuestionTextAndExplanation(text, explanation);
        // The output starts as ">". Ending as ">question" at position 0 shows that the text is
        // added behind the existing bytes and the stream is rewound.
        TMemoryStream outText(QByteArray(">"));
        TMemoryStream outExplanation;
        question->WriteQuestionText(outText);
        question->WriteExplanationText(outExplanation);
        EXPECT_EQ(outText.Bytes(), QByteArray(">question"));
        EXPECT_EQ(outText.Position(), 0);
        EXPECT_EQ(outExplanation.Bytes(), QByteArray("explanation"));
        // The question's own text stream is also left at position 0 after being written out.
        EXPECT_EQ(question->StreamWithQuestionText().Position(), 0);
    }
}
