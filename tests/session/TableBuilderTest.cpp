// The question table a new session builds in each question-set mode, for
// standard and case-study files, and finding a question by its position.

#include "SessionFixtures.h"

#include <QTemporaryDir>

#include <algorithm>

#include "model/ZELStream.h"
#include "platform/SQLite.h"
#include "platform/Texts.h"
#include "services/base/LocalizationStore.h"
#include "session/IncorrectQuestionsSQLiteTable.h"
#include "support/CountingStream.h"

namespace zel::test {
namespace {

// Adds helpers to TSessionTest for reading the table's display order and for storing per-question
// incorrect-answer counters that the emIncorrectOnly mode reads.
class TableBuilder : public TSessionTest {
protected:
    // Positions of the table's items in display order, as file numbers.
    std::vector<int> Shown() {
        // Each QuestionOrder entry indexes the table's storage, and FileNumbers is indexed the
        // same way. Example: an order {2, 0, 1} over stored file numbers {3, 4, 5} gives {5, 3,
        // 4}.
        const std::vector<int> numbers = FileNumbers();
        std::vector<int> shown;
        for (int entry : FCore.QuestionTable().QuestionOrder())
            shown.push_back(numbers[static_cast<size_t>(entry)]);
        return shown;
    }

    // Counters of the open exam, summed from the given sessions' flags.
    void StoreCounters(const std::vector<std::vector<int>>& ASessions) {
        // The counters live in their own file beside the exam. Every call opens that file again,
        // so tests that run several cases remove the file between them to start from an empty
        // table.
        FDatabase = std::make_unique<TSQLiteDatabase>(FDir.filePath(QStringLiteral("counters.db")));
        FCounters = std::make_unique<TIncorrectQuestionsSQLiteTable>(FDatabase.get());
        // The exam's hash is set before anything is inserted, so every stored session belongs to
        // the open exam.
        FCounters->ExamMD5 = FCore.ExamMD5Hex();
        // Each inner vector is one session's flags, one integer per question in file order. The
        // table sums them per question: {0,1,1,1}, {0,1,0,1} and {0,0,0,1} give 0, 2, 1 and 3.
        for (const auto& flags : ASessions) {
            TMemoryStream stream;
            for (int flag : flags)
                WriteStreamInteger(flag, stream);
            FCounters->InsertToDataBase(stream);
        }
        // The core keeps only a raw pointer, so the fixture's members must outlive every Start.
        // Loops clear this link before resetting them.
        FCore.IncorrectQuestionsSQLiteTableLink = FCounters.get();
    }

    std::unique_ptr<TSQLiteDatabase> FDatabase;
    std::unique_ptr<TIncorrectQuestionsSQLiteTable> FCounters;
};

// The table reads each question's header through a block of the file: far
// fewer reads of the file than questions, and the same items as reading
// each header from the file itself.
TEST_F(TableBuilder, ReadsQuestionHeadersThroughABlock) {
    TExamSpec spec;
    spec.Sections = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};
    // Each question's fields are its exam, type, section, complexity and a last value. Every
    // fourth question has section -1; type is 1 or 8 and complexity runs 1 to 9, so reading a
    // wrong header shows up as a mismatch.
    for (int q = 0; q < 600; ++q)
        spec.Questions.push_back({0, static_cast<quint8>(q % 3 == 0 ? 1 : 8), q % 4 == 3 ? -1 : q % 4 + 1, 1 + q % 9,
                                  q % 3 == 0 ? 4 : 0});
    const QByteArray file = StandardExamFile(spec);
    TCountingStream counted(file);
    ASSERT_TRUE(FCore.OpenExam(QString(), &counted));
    // Reads made while opening the exam are excluded; only reads made by building the table count.
    const int readsBefore = counted.Reads;
    ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
    const TQuestionTableItemCollection& table = FCore.QuestionTable();
    ASSERT_EQ(table.Count(), 600);
    // 600 questions in fewer than 150 reads means at most one read per four headers, which reading
    // each header separately could not achieve.
    EXPECT_LT(counted.Reads - readsBefore, 600 / 4);

    // A plain stream gives a reference reading of each header, taken straight from its position in
    // the file.
    TMemoryStream plain(file);
    for (int i = 0; i < table.Count(); ++i) {
        const TQuestionTableItem& item = *table.GetQuestionTableItem(i);
        TQuestionTableItem direct;
        direct.FetchInfo(item.StreamPos, plain, FCore.Reader()->FileFormatVersion());
        EXPECT_EQ(item.QuestionType, direct.QuestionType) << i;
        EXPECT_EQ(item.SectionID, direct.SectionID) << i;
        EXPECT_EQ(item.Complexity, direct.Complexity) << i;
    }
    // Question 0 has q % 3 == 0, so its type is 1; question 5 has complexity 1 + 5 % 9 = 6.
    EXPECT_EQ(table.GetQuestionTableItem(0)->QuestionType, 1);
    EXPECT_EQ(table.GetQuestionTableItem(5)->Complexity, 6);
}

TEST_F(TableBuilder, RangeBeyondItsEndMatchesNoQuestion) {
    ASSERT_TRUE(Open(StandardExamFile(PlainExam(6))));
    // The English texts are installed so the message can be compared as the player shows it. The
    // provider is removed right after Start so that later tests see keys again.
    SetTextProvider([](const QString& AKey) {
        static TStandartLanguage english(QStringLiteral("ENGLISH_COMMON;ENGLISH_PLAYER"));
        const QString text = english.GetString(AKey);
        return text.isEmpty() ? AKey : text;
    });
    // A range from 5 to 3 is empty, so it selects nothing, Start fails and the table stays empty.
    FCore.ExamLaunchOptions().QuestionRangeFrom = 5;
    FCore.ExamLaunchOptions().QuestionRangeTo = 3;
    const bool started = Start(TQuestionSetMode::emQuestionRange);
    SetTextProvider(nullptr);
    EXPECT_FALSE(started);
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("No questions match the specified criteria.")});
    EXPECT_EQ(FCore.QuestionTable().Count(), 0);
}

TEST_F(TableBuilder, RangeNumbersTheQuestionsOfTheWholeFile) {
    TExamSpec spec = PlainExam(5);
    spec.Exams = 2;
    // The fourth and fifth questions of the file belong to exam 1, so range 3..4 spans both exams.
    spec.Questions[3].Exam = 1;
    spec.Questions[4].Exam = 1;
    ASSERT_TRUE(Open(StandardExamFile(spec)));
    FCore.ExamLaunchOptions().QuestionRangeFrom = 3;
    FCore.ExamLaunchOptions().QuestionRangeTo = 4;
    ASSERT_TRUE(Start(TQuestionSetMode::emQuestionRange));
    EXPECT_EQ(FileNumbers(), (std::vector<int>{3, 4}));
    const TQuestionTableItem& second = *FCore.QuestionTable().GetQuestionTableItem(1);
    // QuestionIndex is the item's place in the table (1). File question 4 is the first question of
    // exam 1, hence exam 1 and question 0.
    EXPECT_EQ(second.QuestionIndex, 1);
    EXPECT_EQ(second.RealExamNumber, 1);
    EXPECT_EQ(second.RealQuestionNumber, 0);
}

TEST_F(TableBuilder, NumberOfQuestionsEqualToTheCountTakesEveryQuestionShuffled) {
    ASSERT_TRUE(Open(StandardExamFile(PlainExam(8))));
    // The shuffle comes from taking every question at random, not from the RandomQuestions option,
    // which is off here.
    FOptions.RandomQuestions = false;
    FCore.ExamLaunchOptions().QuestionNumberLimit = 8;
    const std::vector<int> fileOrder = {1, 2, 3, 4, 5, 6, 7, 8};
    bool shuffled = false;
    // Five attempts make the file order by chance, each time, vanishingly unlikely: (1/40320)^5
    // for 8 questions.
    for (int attempt = 0; attempt < 5 && !shuffled; ++attempt) {
        ASSERT_TRUE(Start(TQuestionSetMode::emNumberOfQuestions));
        std::vector<int> numbers = FileNumbers();
        // The random pick is the storage order, shown as it is.
        EXPECT_EQ(Shown(), numbers);
        shuffled = numbers != fileOrder;
        // Sorted, the picks must be each question exactly once, with none dropped or repeated.
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(numbers, fileOrder);
    }
    EXPECT_TRUE(shuffled);

    FCore.ExamLaunchOptions().QuestionNumberLimit = 3;
    ASSERT_TRUE(Start(TQuestionSetMode::emNumberOfQuestions));
    EXPECT_EQ(FCore.QuestionTable().Count(), 3);
}

TEST_F(TableBuilder, SectionMinusOneTakesTheQuestionsWithoutASection) {
    TExamSpec spec;
    spec.Exams = 2;
    spec.Sections = {QStringLiteral("A")};
    // Questions 1 and 3 have section -1, one in each exam. Selecting -1 therefore takes both
    // across exam boundaries, and {1, -1} takes all four in file order.
    spec.Questions = {{0, 8, -1}, {0, 8, 1}, {1, 8, -1}, {1, 8, 1}};
    ASSERT_TRUE(Open(StandardExamFile(spec)));
    FCore.ExamLaunchOptions().SelectedSections = {-1};
    ASSERT_TRUE(Start(TQuestionSetMode::emSelectedSection));
    EXPECT_EQ(FileNumbers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(FCore.QuestionTable().GetQuestionTableItem(1)->SectionID, -1);
    FCore.ExamLaunchOptions().SelectedSections = {1, -1};
    ASSERT_TRUE(Start(TQuestionSetMode::emSelectedSection));
    EXPECT_EQ(FileNumbers(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(TableBuilder, WholeExamTakesTheChosenExamAndShufflesOnlyWhenAsked) {
    TExamSpec spec = PlainExam(6);
    spec.Exams = 2;
    for (int i = 2; i < 6; ++i)
        spec.Questions[static_cast<size_t>(i)].Exam = 1;
    ASSERT_TRUE(Open(StandardExamFile(spec)));
    FCore.ExamLaunchOptions().ExamIndex = 1;
    ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
    EXPECT_EQ(FileNumbers(), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(Shown(), (std::vector<int>{3, 4, 5, 6}));
    // QuestionIndex counts within the table, so the third item is 2 even though it is file
    // question 5.
    EXPECT_EQ(FCore.QuestionTable().GetQuestionTableItem(2)->QuestionIndex, 2);

    FOptions.RandomQuestions = true;
    std::vector<std::vector<int>> orders;
    // Six starts with four questions: all six orders matching has probability (1/24)^5.
    for (int attempt = 0; attempt < 6; ++attempt) {
        ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
        EXPECT_EQ(FileNumbers(), (std::vector<int>{3, 4, 5, 6})) << "storage stays in file order";
        orders.push_back(Shown());
    }
    EXPECT_TRUE(std::any_of(orders.begin(), orders.end(), [&](const auto& AOrder) { return AOrder != orders[0]; }));
}

TEST_F(TableBuilder, IncorrectOnlyTakesTheQuestionsWhoseCounterReachesTheThreshold) {
    ASSERT_TRUE(Open(StandardExamFile(PlainExam(4))));
    StoreCounters({{0, 1, 1, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}});  // counters 0, 2, 1, 3
    FCore.ExamLaunchOptions().IncorrectCount = 2;
    ASSERT_TRUE(Start(TQuestionSetMode::emIncorrectOnly));
    // With a threshold of 2, the counters 0, 2, 1 and 3 keep questions 2 and 4. The second of
    // these is question index 3 within its exam.
    EXPECT_EQ(FileNumbers(), (std::vector<int>{2, 4}));
    EXPECT_EQ(FCore.QuestionTable().GetQuestionTableItem(1)->QuestionIndex, 1);
    EXPECT_EQ(FCore.QuestionTable().GetQuestionTableItem(1)->RealQuestionNumber, 3);
}

TEST_F(TableBuilder, IncorrectOnlyGivesEachQuestionOneCounterAtMost) {
    struct TCase {
        const char* Name;
        std::vector<int> Counters;
        int Threshold;
        std::vector<int> Taken;
    };
    const std::vector<TCase> cases = {
        // The file grew since: the new questions have no counter and count 0.
        {"fewer counters than questions", {2, 0}, 0, {1, 2, 3, 4}},
        {"fewer counters, threshold 1", {2, 0}, 1, {1}},
        // The file shrank: surplus counters name no question and never take
        // a question twice.
        {"more counters than questions", {1, 1, 1, 1, 1, 1}, 1, {1, 2, 3, 4}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Open(StandardExamFile(PlainExam(4))));
        StoreCounters({c.Counters});
        FCore.ExamLaunchOptions().IncorrectCount = c.Threshold;
        ASSERT_TRUE(Start(TQuestionSetMode::emIncorrectOnly));
        EXPECT_EQ(FileNumbers(), c.Taken);
        // The link is cleared before the objects it points to are destroyed. The file is then
        // removed so the next case's counters are not added to this case's.
        FCore.IncorrectQuestionsSQLiteTableLink = nullptr;
        FCounters.reset();
        FDatabase.reset();
        QFile::remove(FDir.filePath(QStringLiteral("counters.db")));
    }
}

TEST_F(TableBuilder, IncorrectOnlyWithoutCountersTakesNothing) {
    ASSERT_TRUE(Open(StandardExamFile(PlainExam(4))));
    // A counter table with no sessions at all yields nothing even at threshold 0, unlike a stored
    // counter of 0. The expected message is the bare key because no English texts are installed in
    // this test.
    StoreCounters({});
    FCore.ExamLaunchOptions().IncorrectCount = 0;
    EXPECT_FALSE(Start(TQuestionSetMode::emIncorrectOnly));
    EXPECT_EQ(FMessages, QStringList{QStringLiteral("SELECTED_PARAM_NOT_INCLUDE_QUESTIONS")});
}

// A case-study file takes its counters only when they are exactly one per
// question: counters of another length were written for another file.
TEST_F(TableBuilder, CaseStudyIncorrectOnlyRefusesCountersOfAnotherLength) {
    struct TCase {
        const char* Name;
        std::vector<int> Counters;
        std::vector<int> Taken;
    };
    const std::vector<TCase> cases = {
        {"one per question", {1, 0, 1}, {1, 3}},
        {"fewer than the questions", {1, 0}, {}},
        {"more than the questions", {1, 0, 1, 1}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Messages from the previous case are cleared so each case compares only its own.
        FMessages.clear();
        // This file has three questions, so only the first case's counter count matches.
        ASSERT_TRUE(Open(CaseStudyExamFile({1, -2})));
        FCore.ExamLaunchOptions().ExamMode = TExamMode::emCaseStudy;
        StoreCounters({c.Counters});
        FCore.ExamLaunchOptions().IncorrectCount = 1;
        const bool started = Start(TQuestionSetMode::emIncorrectOnly);
        // Start succeeds exactly when some question is taken; otherwise the refusal message must
        // appear.
        EXPECT_EQ(started, !c.Taken.empty());
        if (started)
            EXPECT_EQ(FileNumbers(), c.Taken);
        else
            EXPECT_EQ(FMessages, QStringList{QStringLiteral("SELECTED_PARAM_NOT_INCLUDE_QUESTIONS")});
        FCore.IncorrectQuestionsSQLiteTableLink = nullptr;
        FCounters.reset();
        FDatabase.reset();
        QFile::remove(FDir.filePath(QStringLiteral("counters.db")));
    }
}

TEST_F(TableBuilder, CaseStudyFilesWalkSetBySetAndSkipEmptySets) {
    // A positive number is a set of that many S questions and a negative one a testlet of that
    // many questions; 0 is an empty set. Here that gives 2 + 0 + 1 + 2 = 5 items, and set 1
    // appears nowhere.
    ASSERT_TRUE(Open(CaseStudyExamFile({2, 0, -1, -2})));
    FCore.ExamLaunchOptions().ExamMode = TExamMode::emCaseStudy;
    FCore.ExamLaunchOptions().TimerOn = true;
    ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
    const TQuestionTableItemCollection& table = FCore.QuestionTable();
    ASSERT_EQ(table.Count(), 5);
    QStringList items;
    for (int i = 0; i < table.Count(); ++i) {
        const TQuestionTableItem& item = *table.GetQuestionTableItem(i);
        items << QStringLiteral("%1:%2 %3 #%4")
                     .arg(item.QuestionSetIndex)
                     .arg(item.RealQuestionNumber)
                     .arg(item.QuestionSetType == qstTestlet ? QStringLiteral("T") : QStringLiteral("S"))
                     .arg(item.QuestionIndex);
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("0:0 S #0"), QStringLiteral("0:1 S #1"), QStringLiteral("2:0 T #2"),
                                  QStringLiteral("3:0 T #3"), QStringLiteral("3:1 T #4")}));
    // The first set is in front with its own time limit.
    EXPECT_EQ(FCore.CurrentQuestionSetIndex, 0);
    EXPECT_EQ(FCore.TimeLimitSec, 10 * 60);

    FCore.ExamLaunchOptions().QuestionRangeFrom = 2;
    FCore.ExamLaunchOptions().QuestionRangeTo = 3;
    // The empty set 1 does not shift the numbering: the range's later question lies in set 2.
    ASSERT_TRUE(Start(TQuestionSetMode::emQuestionRange));
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.GetQuestionTableItem(0)->QuestionIndex, 2) << "the range keeps the question's number";
    EXPECT_EQ(table.GetQuestionTableItem(1)->QuestionSetIndex, 2);
}

TEST_F(TableBuilder, LocateQuestionFindsExamSetAndIndexByPosition) {
    TExamSpec spec = PlainExam(3);
    spec.Exams = 2;
    spec.Questions[2].Exam = 1;
    ASSERT_TRUE(Open(StandardExamFile(spec)));
    // This is the stream position of the first question of exam 1, the third question in the file.
    const qint64 third = FCore.Reader()->GetExamRef(1)->GetQuestionRef(0)->StreamPos();
    int exam = -1;
    int set = 42;
    int question = -1;
    EXPECT_TRUE(FCore.LocateQuestion(third, exam, set, question));
    EXPECT_EQ(exam, 1);
    EXPECT_EQ(set, 42) << "a standard file leaves the set alone";
    EXPECT_EQ(question, 0);
    // A position one byte past that question's start matches no question. LocateQuestion then
    // returns false and leaves exam and question at 0.
    EXPECT_FALSE(FCore.LocateQuestion(third + 1, exam, set, question));
    EXPECT_EQ(exam, 0);
    EXPECT_EQ(question, 0);

    ASSERT_TRUE(Open(CaseStudyExamFile({1, -2})));
    // In case-study file {1, -2}, set 1 is the testlet, and its second question is the last in the
    // file.
    const qint64 last = FCore.Reader()->GetCaseStudyExamRef(0)->GetQuestionSetRef(1)->GetQuestionRef(1)->StreamPos();
    EXPECT_TRUE(FCore.LocateQuestion(last, exam, set, question));
    EXPECT_EQ(exam, 0);
    EXPECT_EQ(set, 1);
    EXPECT_EQ(question, 1);
}

}  // namespace
}  // namespace zel::test
