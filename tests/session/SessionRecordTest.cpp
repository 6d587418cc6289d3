// The session record: what is written now, read back, and every older
// body read from records made by hand.

#include "SessionFixtures.h"

#include "model/CRC32Fast.h"
#include "model/ZELStream.h"

#include <limits>

namespace zel::test {
namespace {

// Adds a second core, FView, that resumes records written by FCore.
class SessionRecord : public TSessionTest {
protected:
    // A second core that reads records of the same file, with the same
    // player options.
    bool ReadBack(const QByteArray& ARecord) {
        // The viewer opens its own stream over the kept file bytes, so both cores read the same
        // exam independently.
        FView = std::make_unique<TExamSessionCore>();
        FView->ManagerOptionsLink = &FOptions;
        FView->OnShowMessage = [this](TSessionMessageKind, const QString& AText) { FMessages << AText; };
        FViewFile = std::make_unique<TMemoryStream>(FFile);
        if (!FView->OpenExam(QString(), FViewFile.get()))
            return false;
        TMemoryStream record(ARecord);
        try {
            // Skips the file name and CRC, then reads the options, leaving the stream at the body
            // for StartSession. An option read that fails adds the message "options" instead.
            ReadStreamString(record);
            SkipStreamInteger(record);
            FView->ReadSessionOptions(record);
        } catch (const EReadError&) {
            FMessages << QStringLiteral("options");
            return false;
        }
        return FView->StartSession(&record);
    }

    // The prefix of a record of the open file as an older writer made it:
    // no file name, the file's CRC, the flags and the launch options.
    QByteArray Prefix(TQuestionSetMode AMode, bool ARandomQuestions, const QList<int>& ASections = {},
                      int AExamIndex = 0) {
        // The CRC is taken over the open file from offset 0. Tests also use this prefix's size as
        // the offset where a current record's body starts, which holds while the stored mode is
        // the selection one.
        TMemoryStream record;
        WriteStreamString(QString(), record);
        WriteStreamInteger(static_cast<qint32>(CRC32OfStream(*FFileStream, 0)), record);
        WriteStreamBoolean(false, record);
        WriteStreamBoolean(ARandomQuestions, record);
        TZELExamLaunchOptions options;
        options.QuestionSetMode = AMode;
        options.ExamIndex = AExamIndex;
        options.SelectedSections = ASections;
        options.SaveToStream(record, FCore.Reader()->SectionCollection());
        WriteStreamBoolean(true, record);
        return record.Bytes();
    }

    // Storage order of the viewed table as file numbers, then its answers.
    QStringList ViewDump() {
        QStringList lines;
        const TQuestionTableItemCollection& table = FView->QuestionTable();
        for (int i = 0; i < table.Count(); ++i) {
            const TQuestionTableItem& item = *table.GetQuestionTableItem(i);
            lines << QStringLiteral("e%1 q%2 s%3 p%4 '%5' %6%7%8")
                         .arg(item.RealExamNumber)
                         .arg(item.RealQuestionNumber)
                         .arg(item.UserScore)
                         .arg(item.Complexity)
                         .arg(item.ReviewString)
                         .arg(item.Incomplete ? QStringLiteral("I") : QString())
                         .arg(item.Marked ? QStringLiteral("M") : QString())
                         .arg(item.State ? QStringLiteral(" state ") + QString::fromLatin1(item.State->Bytes())
                                         : QString());
        }
        return lines;
    }

    // The older layout stores marked before incomplete and the current one the reverse; a false
    // boolean always closes the answer.
    static QByteArray AnswerRecord(int AScore, const QString& AText, bool AIncomplete, bool AMarked, bool AOlderLayout) {
        TMemoryStream record;
        WriteStreamInteger(AScore, record);
        WriteStreamString(AText, record);
        WriteStreamBoolean(AOlderLayout ? AMarked : AIncomplete, record);
        WriteStreamBoolean(AOlderLayout ? AIncomplete : AMarked, record);
        WriteStreamBoolean(false, record);
        return record.Bytes();
    }

    // Encodes one 4-byte integer exactly as the stream writer does.
    static QByteArray Int(qint32 AValue) {
        TMemoryStream bytes;
        WriteStreamInteger(AValue, bytes);
        return bytes.Bytes();
    }

    std::unique_ptr<TExamSessionCore> FView;
    std::unique_ptr<TMemoryStream> FViewFile;
};

// The order is loaded after the start, and the four items cover incomplete with an empty review,
// marked, and stored state. This checks that each survives writing and reading.
TEST_F(SessionRecord, RoundTripKeepsItemsAnswersMarksStatesAndOrder) {
    FOptions.RandomQuestions = true;
    FOptions.RandomChoices = true;
    TExamSpec spec = PlainExam(4);
    spec.Questions[1].Points = 3;
    ASSERT_TRUE(Open(StandardExamFile(spec)));
    FCore.ExamLaunchOptions().QuestionNumberLimit = 4;
    ASSERT_TRUE(Start(TQuestionSetMode::emNumberOfQuestions));
    // What the exam list stored when the candidate started.
    TZELExamLaunchOptions listed;
    // A copy taken before Record, which turns the live options' mode into a selection.
    listed.Assign(FCore.ExamLaunchOptions());
    TQuestionTableItemCollection& table = FCore.QuestionTable();
    table.LoadQuestionOrder({2, 0, 3, 1});
    Answer({5, 0, 5, 2});
    table.GetQuestionTableItem(1)->Incomplete = true;
    table.GetQuestionTableItem(1)->ReviewString.clear();
    table.GetQuestionTableItem(2)->Marked = true;
    table.GetQuestionTableItem(3)->State = std::make_unique<TMemoryStream>(QByteArray("answer-state"));

    QStringList expected;
    for (int i = 0; i < 4; ++i) {
        const TQuestionTableItem& item = *table.GetQuestionTableItem(i);
        expected << QStringLiteral("e0 q%1").arg(item.RealQuestionNumber);
    }
    const QByteArray record = Record();
    // Empty file name, CRC, two flags, then the launch options: candidate
    // name (empty) and the mode byte of a selection.
    EXPECT_EQ(static_cast<quint8>(record[14]), 4);
    EXPECT_EQ(FCore.ExamLaunchOptions().QuestionSetMode, TQuestionSetMode::emSelectedQuestions);
    EXPECT_EQ(listed.QuestionSetMode, TQuestionSetMode::emNumberOfQuestions);

    ASSERT_TRUE(ReadBack(record)) << FMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(FView->RandomizeChoices);
    EXPECT_TRUE(FView->RandomizeQuestions);
    EXPECT_TRUE(FView->JustViewResults);
    EXPECT_EQ(FView->QuestionTable().QuestionOrder(), (std::vector<int>{2, 0, 3, 1}));
    const QStringList dump = ViewDump();
    ASSERT_EQ(dump.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const TQuestionTableItem& original = *table.GetQuestionTableItem(i);
        const TQuestionTableItem& read = *FView->QuestionTable().GetQuestionTableItem(i);
        EXPECT_EQ(read.StreamPos, original.StreamPos);
        EXPECT_EQ(read.RealQuestionNumber, original.RealQuestionNumber);
        // Items read back are renumbered by storage index.
        EXPECT_EQ(read.QuestionIndex, i);
        EXPECT_EQ(read.Complexity, original.Complexity);
        EXPECT_EQ(read.UserScore, original.UserScore);
        EXPECT_EQ(read.ReviewString, original.ReviewString);
        EXPECT_EQ(read.Incomplete, original.Incomplete);
        EXPECT_EQ(read.Marked, original.Marked);
        EXPECT_EQ(read.State != nullptr, original.State != nullptr);
    }
    EXPECT_EQ(FView->QuestionTable().GetQuestionTableItem(3)->State->Bytes(), QByteArray("answer-state"));
}

// A record's time limit comes back within the range a candidate may choose:
// one stored past it (a damaged record or an older build) gives the longest
// clock there is, never one that wraps, and a retake of it the same.
TEST_F(SessionRecord, StoredTimeLimitsAreSaturatedOnReadingBack) {
    // One core starts a session per case. Each limit is read back through a fresh viewer, then
    // through a retake of incorrect answers.
    ASSERT_TRUE(Open(StandardExamFile(PlainExam(3))));
    struct TCase {
        qint32 Stored;
        int Seconds;
    };
    const TCase cases[] = {
        {90, 90 * 60},
        {MaxTimeLimitMin, MaxTimeLimitMin * 60},
        {MaxTimeLimitMin + 1, MaxTimeLimitMin * 60},
        {40000000, MaxTimeLimitMin * 60},
        {std::numeric_limits<qint32>::max(), MaxTimeLimitMin * 60},
        {-7, 0},
        {std::numeric_limits<qint32>::min(), 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
        FCore.ExamLaunchOptions().TimerOn = true;
        FCore.ExamLaunchOptions().TimeLimitMin = c.Stored;
        const QByteArray record = Record();
        ASSERT_TRUE(ReadBack(record)) << FMessages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(FView->TimeLimitSec, c.Seconds);
        EXPECT_EQ(FView->RemainingTimeSec(), c.Seconds);
        TMemoryStream retake(record);
        // The retake reads the same record from the start again, skipping the name and CRC just as
        // ReadBack does.
        ReadStreamString(retake);
        SkipStreamInteger(retake);
        FView->ReadSessionOptions(retake);
        ASSERT_TRUE(FView->StartRetake(retake, TRetakeKind::rkIncorrect));
        EXPECT_EQ(FView->TimeLimitSec, c.Seconds);
    }
}

// An empty name is just its zero length, with no characters, so the CRC follows at offset 4.
TEST_F(SessionRecord, EmptyFileNameIsTheZeroLengthAloneThenTheFileCRC) {
    ASSERT_TRUE(Open(StandardExamFile(PlainExam(2))));
    ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
    const QByteArray record = Record();
    TMemoryStream stream(record);
    EXPECT_EQ(ReadStreamInteger(stream), 0);
    EXPECT_EQ(static_cast<quint32>(ReadStreamInteger(stream)), CRC32OfStream(*FFileStream, 0));
}

TEST_F(SessionRecord, WithoutRandomQuestionsThereIsNoOrderAndTheOptionDecidesOnReading) {
    TExamSpec spec = PlainExam(8);
    ASSERT_TRUE(Open(StandardExamFile(spec)));
    ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
    const QByteArray record = Record();
    // The prefix, N and eight positioned empty answers; nothing after them.
    const qint64 item = 8 + 4 + 4 + 3;
    EXPECT_EQ(record.size(), Prefix(TQuestionSetMode::emSelectedQuestions, false).size() + 4 + 8 * item);

    const std::vector<int> identity = {0, 1, 2, 3, 4, 5, 6, 7};
    FOptions.RandomQuestions = false;
    ASSERT_TRUE(ReadBack(record));
    EXPECT_EQ(FView->QuestionTable().QuestionOrder(), identity);
    // A stored record without an order is shuffled on reading when the option is on. Up to five
    // attempts are allowed, since one shuffle of eight items can return the identity.
    FOptions.RandomQuestions = true;
    bool shuffled = false;
    for (int attempt = 0; attempt < 5 && !shuffled; ++attempt) {
        ASSERT_TRUE(ReadBack(record));
        shuffled = FView->QuestionTable().QuestionOrder() != identity;
    }
    EXPECT_TRUE(shuffled);
}

// The sets {2, -3} give items 0 and 1 in a question set and items 2 to 4 in a testlet. The body
// holds one block naming the table's set and its five items, then a zero byte, then the order
// entries.
TEST_F(SessionRecord, CaseStudyRecordHasOneBlockWithTestletByteZero) {
    FOptions.RandomQuestions = true;
    ASSERT_TRUE(Open(CaseStudyExamFile({2, -3})));
    FCore.ExamLaunchOptions().ExamMode = TExamMode::emCaseStudy;
    ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
    ASSERT_EQ(FCore.QuestionTable().Count(), 5);
    FCore.QuestionTable().LoadQuestionOrder({4, 3, 2, 1, 0});
    Answer({4, 0, 4, 4, 1});
    const QByteArray record = Record();
    const qint64 prefix = Prefix(TQuestionSetMode::emSelectedQuestions, true).size();
    TMemoryStream stream(record);
    stream.SetPosition(prefix);
    EXPECT_EQ(ReadStreamInteger(stream), 1);  // blocks
    EXPECT_EQ(ReadStreamInteger(stream), 0);  // the table's set
    EXPECT_EQ(ReadStreamInteger(stream), 5);
    EXPECT_EQ(ReadStreamByte(stream), 0);
    EXPECT_EQ(ReadStreamInteger(stream), 4);  // order entry of item 0

    ASSERT_TRUE(ReadBack(record));
    const TQuestionTableItemCollection& read = FView->QuestionTable();
    EXPECT_EQ(read.QuestionOrder(), (std::vector<int>{4, 3, 2, 1, 0}));
    ASSERT_EQ(read.Count(), 5);
    // Item 3 is the second question of the testlet, so it is question 1 of set 1.
    EXPECT_EQ(read.GetQuestionTableItem(3)->QuestionSetIndex, 1);
    EXPECT_EQ(read.GetQuestionTableItem(3)->QuestionSetType, qstTestlet);
    EXPECT_EQ(read.GetQuestionTableItem(3)->RealQuestionNumber, 1);
    EXPECT_EQ(read.GetQuestionTableItem(4)->UserScore, 1);
}

// A case-study record cut anywhere in its body, or naming more blocks than
// it holds, ends in the message and shows nothing.
TEST_F(SessionRecord, DamagedCaseStudyRecordsEndInAMessage) {
    FOptions.RandomQuestions = true;
    ASSERT_TRUE(Open(CaseStudyExamFile({2, -3})));
    FCore.ExamLaunchOptions().ExamMode = TExamMode::emCaseStudy;
    ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
    Answer({4, 0, 4, 4, 1});
    const QByteArray record = Record();
    const qint64 body = Prefix(TQuestionSetMode::emSelectedQuestions, true).size();
    std::vector<QByteArray> damaged;
    for (qint64 cut = body; cut < record.size(); ++cut)
        damaged.push_back(record.left(cut));
    QByteArray moreBlocks = record;
    // The block count is the first integer of the body.
    moreBlocks.replace(int(body), 4, Int(3));
    damaged.push_back(moreBlocks);
    for (size_t i = 0; i < damaged.size(); ++i) {
        FMessages.clear();
        EXPECT_FALSE(ReadBack(damaged[i])) << i;
        EXPECT_EQ(FMessages, QStringList{QStringLiteral("INVALID_FILE_FORMAT")}) << i;
    }
}

// Exam 0 holds questions in sections A, B, B and exam 1 holds questions in B, A, so selections by
// exam and by section pick different items. The cases use older bodies that a current writer no
// longer makes.
TEST_F(SessionRecord, OlderStandardBodies) {
    TExamSpec spec;
    spec.Exams = 2;
    spec.Sections = {QStringLiteral("A"), QStringLiteral("B")};
    spec.Questions = {{0, 8, 1, 5}, {0, 8, 2, 5}, {0, 8, 2, 5}, {1, 8, 2, 5}, {1, 8, 1, 5}};
    ASSERT_TRUE(Open(StandardExamFile(spec)));
    struct TCase {
        const char* Name;
        QByteArray Record;
        QStringList Items;
        std::vector<int> Order;
    };
    std::vector<TCase> cases;
    // Exam index 1 selects the second exam's two questions. The answers use the older flag order,
    // and the two integers after them are the order.
    cases.push_back({"whole exam: the first N questions of the chosen exam, marked stored first",
                     Prefix(TQuestionSetMode::emSelectedExam, true, {}, 1) + Int(2) +
                         AnswerRecord(5, QStringLiteral("x"), false, true, true) +
                         AnswerRecord(0, QString(), true, false, true) + Int(1) + Int(0),
                     {QStringLiteral("e1 q0 s5 p5 'x' M"), QStringLiteral("e1 q1 s0 p5 '' I")},
                     {1, 0}});
    cases.push_back({"sections: answers applied when the counts agree",
                     Prefix(TQuestionSetMode::emSelectedSection, false, {2}) + Int(3) +
                         AnswerRecord(1, QStringLiteral("a"), false, false, true) +
                         AnswerRecord(2, QStringLiteral("b"), false, true, true) +
                         AnswerRecord(3, QStringLiteral("c"), false, false, true),
                     {QStringLiteral("e0 q1 s1 p5 'a' "), QStringLiteral("e0 q2 s2 p5 'b' M"),
                      QStringLiteral("e1 q0 s3 p5 'c' ")},
                     {0, 1, 2}});
    // Section A has two questions but the record stores one answer, so none is applied and both
    // items stay unanswered and incomplete.
    cases.push_back({"sections: answers of another count are not applied",
                     Prefix(TQuestionSetMode::emSelectedSection, false, {1}) + Int(1) +
                         AnswerRecord(1, QStringLiteral("a"), false, false, true),
                     {QStringLiteral("e0 q0 s0 p5 '' I"), QStringLiteral("e1 q1 s0 p5 '' I")},
                     {0, 1}});
    // Each numbered item is written as a byte 9, the exam and question, two -7 integers, then an
    // answer in the current flag order.
    QByteArray numbered = Prefix(TQuestionSetMode::emNumberOfQuestions, false) + Int(2);
    for (const auto& [exam, question, score] : std::vector<std::tuple<int, int, int>>{{1, 0, 4}, {0, 2, 5}}) {
        numbered += Bytes({9}) + Int(exam) + Int(question) + Int(-7) + Int(-7) +
                    AnswerRecord(score, QStringLiteral("n"), false, false, false);
    }
    cases.push_back({"number of questions: each item names exam and question",
                     numbered,
                     {QStringLiteral("e1 q0 s4 p5 'n' "), QStringLiteral("e0 q2 s5 p5 'n' ")},
                     {0, 1}});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FMessages.clear();
        ASSERT_TRUE(ReadBack(c.Record)) << FMessages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ViewDump(), c.Items);
        EXPECT_EQ(FView->QuestionTable().QuestionOrder(), c.Order);
    }
}

// Range and incorrect-only bodies store no item list. The trailing answer is left unread, and the
// table is rebuilt from options the viewer already holds.
TEST_F(SessionRecord, OlderRangeAndIncorrectOnlyBodiesRebuildWithoutAnswers) {
    ASSERT_TRUE(Open(StandardExamFile(PlainExam(6))));
    for (TQuestionSetMode mode : {TQuestionSetMode::emQuestionRange, TQuestionSetMode::emIncorrectOnly}) {
        SCOPED_TRACE(int(mode));
        const QByteArray record = Prefix(mode, false) + AnswerRecord(5, QStringLiteral("ignored"), false, true, false);
        FView = std::make_unique<TExamSessionCore>();
        FView->ManagerOptionsLink = &FOptions;
        FViewFile = std::make_unique<TMemoryStream>(FFile);
        ASSERT_TRUE(FView->OpenExam(QString(), FViewFile.get()));
        // Set before the options are read, to show they survive it.
        FView->ExamLaunchOptions().QuestionRangeFrom = 2;
        FView->ExamLaunchOptions().QuestionRangeTo = 4;
        TMemoryStream stream(record);
        ReadStreamString(stream);
        SkipStreamInteger(stream);
        FView->ReadSessionOptions(stream);
        // Range and threshold are not part of the record: they stay.
        EXPECT_EQ(FView->ExamLaunchOptions().QuestionRangeTo, 4);
        const bool started = FView->StartSession(&stream);
        if (mode == TQuestionSetMode::emQuestionRange) {
            ASSERT_TRUE(started);
            // Range 2 to 4 is 1-based, giving the 0-based questions 1 to 3.
            EXPECT_EQ(ViewDump(), (QStringList{QStringLiteral("e0 q1 s0 p5 '' I"), QStringLiteral("e0 q2 s0 p5 '' I"),
                                               QStringLiteral("e0 q3 s0 p5 '' I")}));
        } else {
            // No counters are linked: no question qualifies.
            EXPECT_FALSE(started);
        }
    }
}

// Two sets of two questions give four items. The three stored answers land on items 0, 1 and 2 in
// turn, and their leading integers 2, 0 and 1 become the order, with the unanswered item 3 placed
// last.
TEST_F(SessionRecord, OlderCaseStudyBodyAppliesAnswersToTheRebuiltTable) {
    ASSERT_TRUE(Open(CaseStudyExamFile({2, -2})));
    QByteArray record = Prefix(TQuestionSetMode::emSelectedExam, true) + Int(99) + Int(3);
    record += Int(2) + AnswerRecord(4, QStringLiteral("one"), false, false, false);
    record += Int(0) + AnswerRecord(0, QString(), true, true, false);
    record += Int(1) + AnswerRecord(2, QStringLiteral("three"), false, false, false);
    ASSERT_TRUE(ReadBack(record)) << FMessages.join(QLatin1Char('\n')).toStdString();
    const QStringList dump = ViewDump();
    ASSERT_EQ(dump.size(), 4);
    EXPECT_EQ(dump[0], QStringLiteral("e0 q0 s4 p4 'one' "));
    EXPECT_EQ(dump[1], QStringLiteral("e0 q1 s0 p4 '' IM"));
    EXPECT_EQ(dump[2], QStringLiteral("e0 q0 s2 p4 'three' "));
    EXPECT_EQ(dump[3], QStringLiteral("e0 q1 s0 p4 '' I"));
    EXPECT_EQ(FView->QuestionTable().QuestionOrder(), (std::vector<int>{2, 0, 1, 3}));

    // More stored answers than the rebuilt table has items is damage.
    QByteArray tooMany = Prefix(TQuestionSetMode::emSelectedExam, false) + Int(0) + Int(5);
    for (int i = 0; i < 5; ++i)
        tooMany += AnswerRecord(1, QString(), false, false, false);
    FMessages.clear();
    EXPECT_FALSE(ReadBack(tooMany));
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("INVALID_FILE_FORMAT")});
}

// Damaged records must produce exactly one INVALID_FILE_FORMAT message, however they are damaged.
TEST_F(SessionRecord, DamagedRecordsEndInAMessageNeverInACrashOrAHugeAllocation) {
    FOptions.RandomQuestions = true;
    ASSERT_TRUE(Open(StandardExamFile(PlainExam(3))));
    ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
    Answer({5, 0, 5});
    FCore.QuestionTable().GetQuestionTableItem(0)->State = std::make_unique<TMemoryStream>(QByteArray("st"));
    const QByteArray record = Record();
    // Cuts start at the body, since a shorter cut would fail while reading the options.
    const qint64 body = Prefix(TQuestionSetMode::emSelectedQuestions, true).size();

    // Every cut of the record.
    for (int cut = body; cut < record.size(); ++cut) {
        FMessages.clear();
        EXPECT_FALSE(ReadBack(record.left(cut))) << cut;
        EXPECT_EQ(FMessages, QStringList{QStringLiteral("INVALID_FILE_FORMAT")}) << cut;
    }
    // Counts far beyond the bytes, negative counts, and a position where
    // no question starts.
    struct TDamage {
        const char* Name;
        int Offset;
        QByteArray Bytes;
    };
    // The count is the body's first integer, and the first item's 8-byte position follows it.
    const std::vector<TDamage> damages = {
        {"huge count", int(body), Int(0x7FFFFFF0)},
        {"negative count", int(body), Int(-1)},
        {"position of no question", int(body) + 4, Bytes({1, 0, 0, 0, 0, 0, 0, 0})},
        {"position past the file", int(body) + 4, Bytes({0, 0, 0, 0, 0, 0, 0, 0x40})},
    };
    for (const TDamage& damage : damages) {
        SCOPED_TRACE(damage.Name);
        QByteArray damaged = record;
        damaged.replace(damage.Offset, damage.Bytes.size(), damage.Bytes);
        FMessages.clear();
        EXPECT_FALSE(ReadBack(damaged));
        EXPECT_EQ(FMessages, QStringList{QStringLiteral("INVALID_FILE_FORMAT")});
    }
    // A damaged order is not taken: the storage order stays.
    QByteArray badOrder = record;
    // The last integer is the final order entry. A 7 is out of range for three items, so the
    // record still reads but its order is dropped.
    badOrder.replace(badOrder.size() - 4, 4, Int(7));
    ASSERT_TRUE(ReadBack(badOrder));
    EXPECT_EQ(FView->QuestionTable().QuestionOrder(), (std::vector<int>{0, 1, 2}));
    // Every single flipped bit reads or is refused, never more.
    for (int byte = 0; byte < record.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray flipped = record;
            flipped[byte] = char(flipped[byte] ^ (1 << bit));
            // Each ReadBack replaces the viewer, so every flip is read by a fresh core.
            ReadBack(flipped);
        }
    }
}

}  // namespace
}  // namespace zel::test
