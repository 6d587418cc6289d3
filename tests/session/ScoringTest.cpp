// Scores, section percentages and incorrect flags of a finished session.

#include "SessionFixtures.h"

#include "model/ZELStream.h"
#include "session/SessionScoring.h"
#include "session/ZELHistory.h"

namespace zel::test {
namespace {

// One question for the scoring table: Points becomes the item's Complexity and Score its
// UserScore, and Section -1 leaves the question outside every section.
struct TScored {
    int Points;
    int Score;
    int Section = -1;
    bool Incomplete = false;
};

// Appends one table item per entry, in the given order, so the storage indexes follow the vector.
void Fill(TQuestionTableItemCollection& ATable, const std::vector<TScored>& AItems) {
    for (const TScored& scored : AItems) {
        TQuestionTableItem* item = ATable.NewQuestionTableItem();
        item->Complexity = scored.Points;
        item->UserScore = scored.Score;
        item->SectionID = scored.Section;
        item->Incomplete = scored.Incomplete;
    }
}

// Scores are per mille of the points earned and section figures are percents. For "8 of 15", 5+3
// earned of 5+5+3+2 gives 0.5333, so the score is 533 and the percent is 53. A section whose
// questions are worth nothing reports -1, and an incomplete item adds its points to the total but
// not its score (5 of 10 gives 500).
TEST(SessionScoring, ScoresAndPercentagesRoundAsExtendedArithmeticDoes) {
    struct TCase {
        const char* Name;
        std::vector<TScored> Items;
        int Score;
        int Section1Percent;
    };
    const std::vector<TCase> cases = {
        {"8 of 15", {{5, 5, 1}, {5, 0, 1}, {3, 3, 1}, {2, 0, 1}}, 533, 53},
        {"1 of 16 gives 62.5, halves to even", {{16, 1, 1}}, 62, 6},
        {"203 of 400 gives 507.5, up to the even 508", {{400, 203, 1}}, 508, 51},
        {"23 of 40 in one section", {{40, 23, 1}}, 575, 58},
        {"59 of 200: the product lies just below 29.5", {{200, 59, 1}}, 295, 29},
        {"questions worth nothing", {{0, 0, 1}, {0, 0, 1}}, 0, -1},
        {"an incomplete answer earns nothing", {{5, 5, 1, true}, {5, 5, 1}}, 500, 50},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TQuestionTableItemCollection table;
        Fill(table, c.Items);
        EXPECT_EQ(ComputeScore(table), c.Score);
        EXPECT_EQ(ComputeSectionPercent(table, 1), c.Section1Percent);
    }
}

// Ties go to the even neighbour: 62.5 becomes 62 and 507.5 becomes 508, while 59/200 stays at 29
// because the product is taken in extended precision.
TEST(SessionScoring, ExtendedRoundingDiffersFromDoubleWhereItMatters) {
    // In double 0.295 * 100 lies above 29.5 and would round to 30.
    EXPECT_EQ(ExtendedRatioRound(59, 200, 100), 29);
    EXPECT_EQ(ExtendedRatioRound(203, 400, 1000), 508);
    EXPECT_EQ(ExtendedRatioRound(1, 16, 1000), 62);
    EXPECT_EQ(ExtendedRatioRound(3, 16, 1000), 188);  // 187.5 to the even 188
    EXPECT_EQ(ComputePercentComplete(3, 1), 67);
    // With a zero count the result is 0; nothing is divided by zero.
    EXPECT_EQ(ComputePercentComplete(0, 0), 0);
}

// The items are one correct answer, one scored 0 of 5, one worth nothing, and one partial (1 of
// 3). The second and fourth are counted, so partial credit still counts as incorrect.
TEST(SessionScoring, CountsIncorrectAndSectionQuestions) {
    TQuestionTableItemCollection table;
    // Unanswered questions are incorrect unless they are worth nothing.
    Fill(table, {{5, 5, 1}, {5, 0, 1}, {0, 0, 2}, {3, 1, -1}});
    EXPECT_EQ(CountIncorrect(table), 2);
    EXPECT_EQ(CountSectionQuestions(table, 1), 2);
    EXPECT_EQ(CountSectionQuestions(table, 2), 1);
    EXPECT_EQ(CountSectionQuestions(table, 7), 0);
    // Section 7 has no questions, so its percent is -1 rather than 0.
    EXPECT_EQ(ComputeSectionPercent(table, 7), -1);
}

class SessionEnding : public TSessionTest {};

// Answers 5, 0, 3 and 0 earn 8 of 15 points, giving 533, which reaches the passing 500. The zeros
// on the second and fourth questions make two incorrect. Routing earns 5 of 10 for 50, Unused has
// no questions for -1, Security earns 3 of 3 for 100, and the sectionless question earns 0 of 2.
// That sectionless question gets its own fourth entry after the three titled sections.
TEST_F(SessionEnding, HistoryRecordHoldsEverySectionAndTheQuestionsWithoutOne) {
    TExamSpec spec;
    spec.Sections = {QStringLiteral("Routing"), QStringLiteral("Unused"), QStringLiteral("Security")};
    spec.PassingScore = 500;
    spec.Questions = {{0, 8, 1, 5}, {0, 8, 1, 5}, {0, 8, 3, 3}, {0, 8, -1, 2}};
    ASSERT_TRUE(Open(StandardExamFile(spec)));
    FCore.ExamLaunchOptions().CandidateName = QStringLiteral("Candidate Name");
    ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
    Answer({5, 0, 3, 0});
    FCore.ElapsedTimeSec = 321;
    // A fixed clock, so the record's time does not depend on when the test runs.
    FCore.NowLink = [] { return QDateTime(QDate(2024, 2, 1), QTime(9, 5, 3)); };

    TZELHistoryItem* item = FCore.BuildHistoryItem();
    EXPECT_EQ(item->CandidateScore, 533);
    EXPECT_TRUE(item->Grade);
    EXPECT_EQ(item->PassingScore, 500);
    EXPECT_EQ(item->IncorrectCount, 2);
    EXPECT_TRUE(item->CandidateName.isEmpty()) << "the dialog's default name is stored empty";
    EXPECT_EQ(item->SubExamName, QStringLiteral("Exam 1"));
    EXPECT_EQ(item->ElapsedSec, 321);
    EXPECT_EQ(item->ExamName, QStringLiteral("Networks"));
    ASSERT_EQ(item->SectionHistoryItemCount(), 4);
    const auto section = [&](int AIndex) {
        const TSectionHistoryItem* s = item->GetSectionHistoryItem(AIndex);
        return QStringLiteral("%1 %2 %3").arg(s->SectionTitle).arg(s->QuestionCount).arg(s->PercentCorrect);
    };
    EXPECT_EQ(section(0), QStringLiteral("Routing 2 50"));
    EXPECT_EQ(section(1), QStringLiteral("Unused 0 -1"));
    EXPECT_EQ(section(2), QStringLiteral("Security 1 100"));
    EXPECT_EQ(section(3), QStringLiteral("WITHOUT_SECTION 1 0"));
}

// With no points in the exam the score is 0, and the grade passes only when the score reaches the
// passing mark. Here that means only when the passing mark is 0.
TEST_F(SessionEnding, AllQuestionsWorthNothingScoreZeroAndPassOnlyAtZero) {
    for (int passing : {0, 1}) {
        SCOPED_TRACE(passing);
        TExamSpec spec;
        spec.Sections = {QStringLiteral("Only")};
        spec.PassingScore = passing;
        spec.Questions = {{0, 8, 1, 0}, {0, 8, 1, 0}};
        ASSERT_TRUE(Open(StandardExamFile(spec)));
        ASSERT_TRUE(Start(TQuestionSetMode::emSelectedExam));
        TZELHistoryItem* item = FCore.BuildHistoryItem();
        EXPECT_EQ(item->CandidateScore, 0);
        EXPECT_EQ(item->Grade, passing == 0);
        EXPECT_EQ(item->GetSectionHistoryItem(0)->PercentCorrect, -1);
        // Resets the core so the next iteration can open and start a fresh session.
        FCore.ClearState();
    }
}

// The range 3 to 6 picks four of the ten questions. Scores 0 and 2 (of 5) fall on file questions 4
// and 6, so entries 3 and 5 are flagged. Each of the ten entries is a 4-byte integer, giving 40
// bytes, and the stream is left rewound to 0.
TEST_F(SessionEnding, IncorrectFlagsHaveOneEntryPerQuestionOfTheFile) {
    TExamSpec spec = PlainExam(10);
    ASSERT_TRUE(Open(StandardExamFile(spec)));
    FCore.ExamLaunchOptions().QuestionRangeFrom = 3;
    FCore.ExamLaunchOptions().QuestionRangeTo = 6;
    ASSERT_TRUE(Start(TQuestionSetMode::emQuestionRange));
    ASSERT_EQ(FCore.QuestionTable().Count(), 4);
    Answer({5, 0, 5, 2});
    TMemoryStream flags;
    WriteIncorrectFlags(FCore.QuestionTable(), *FCore.Reader(), flags);
    ASSERT_EQ(flags.Size(), 40);
    EXPECT_EQ(flags.Position(), 0);
    std::vector<int> values;
    while (flags.Remaining() > 0)
        values.push_back(ReadStreamInteger(flags));
    EXPECT_EQ(values, (std::vector<int>{0, 0, 0, 1, 0, 1, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace zel::test
