/*
 * Computes a session's scores from its question table. SumPoints walks the table in storage order
 * and adds up worth and earned points over the items a filter lets through. ComputeScore takes
 * every item on a scale of 1000 and ComputeSectionPercent takes one section on a scale of 100.
 * Both hand the sums to ExtendedRatioRound, which ComputePercentComplete also uses.
 * WriteIncorrectFlags gathers the stream positions of the wrong items, then walks the exam file
 * and writes one flag per question it meets.
 */
#include "session/SessionScoring.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include "model/ZELReader.h"
#include "model/ZELStream.h"
#include "session/ExamFileWalk.h"
#include "session/QuestionTableItem.h"

namespace zel {

// Scores must come out as the extended arithmetic gives them: 59 of 200
// points is 29 %, because the product lies just below 29.5 there.
static_assert(std::numeric_limits<long double>::digits == 64,
              "scores need an 80-bit extended long double (64-bit significand)");

// Each caller here guards the divisor: ComputeScore and ComputeSectionPercent return before a zero
// total, and ComputePercentComplete returns before a zero item count.
int ExtendedRatioRound(qint64 AEarned, qint64 ATotal, int AScale) {
    // volatile keeps each step rounded to the extended format, as stored.
    volatile long double quotient = static_cast<long double>(AEarned) / static_cast<long double>(ATotal);
    volatile long double product = quotient * static_cast<long double>(AScale);
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    return static_cast<int>(std::nearbyint(static_cast<long double>(product)));
}

namespace {

// The sums are 64-bit, wider than the int fields they add up.
struct TPoints {
    qint64 Earned = 0;
    qint64 Total = 0;
};

template <class TFilter>
TPoints SumPoints(const TQuestionTableItemCollection& ATable, TFilter AFilter) {
    TPoints points;
    for (int i = 0; i < ATable.Count(); ++i) {
        // Dereferenced unchecked, because i stays below Count().
        const TQuestionTableItem& item = *ATable.GetQuestionTableItem(i);
        if (!AFilter(item))
            continue;
        // An incomplete item adds its worth to Total but nothing to Earned, so an unanswered
        // question lowers the result: items worth 2 and 3 with the 3 unanswered give 2 of 5, which
        // is 400 on ComputeScore's scale.
        points.Total += item.Complexity;
        if (!item.Incomplete)
            points.Earned += item.UserScore;
    }
    return points;
}

}  // namespace

int ComputeScore(const TQuestionTableItemCollection& ATable) {
    const TPoints points = SumPoints(ATable, [](const TQuestionTableItem&) { return true; });
    if (points.Total == 0)
        return 0;
    // Example: 7 points earned of 8 gives 0.875 * 1000 = 875.
    return ExtendedRatioRound(points.Earned, points.Total, 1000);
}

int ComputeSectionPercent(const TQuestionTableItemCollection& ATable, int ASectionID) {
    const TPoints points =
        SumPoints(ATable, [ASectionID](const TQuestionTableItem& AItem) { return AItem.SectionID == ASectionID; });
    if (points.Total == 0)
        return -1;
    return ExtendedRatioRound(points.Earned, points.Total, 100);
}

int CountSectionQuestions(const TQuestionTableItemCollection& ATable, int ASectionID) {
    int count = 0;
    for (int i = 0; i < ATable.Count(); ++i)
        count += ATable.GetQuestionTableItem(i)->SectionID == ASectionID;
    return count;
}

int CountIncorrect(const TQuestionTableItemCollection& ATable) {
    int count = 0;
    for (int i = 0; i < ATable.Count(); ++i)
        count += !ATable.GetQuestionTableItem(i)->IsCorrect();
    return count;
}

int ComputePercentComplete(int AItemCount, int AIncompleteCount) {
    if (AItemCount <= 0)
        return 0;
    // Example: 10 items with 3 incomplete give 7 / 10 * 100 = 70.
    return ExtendedRatioRound(AItemCount - AIncompleteCount, AItemCount, 100);
}

void WriteIncorrectFlags(const TQuestionTableItemCollection& ATable, const TZELReader& AReader, TMemoryStream& ADest) {
    // A set of positions, so every question of the file is looked up in constant time and items
    // sharing a position count once.
    std::unordered_set<qint64> incorrect;
    for (int i = 0; i < ATable.Count(); ++i) {
        const TQuestionTableItem& item = *ATable.GetQuestionTableItem(i);
        if (!item.IsCorrect())
            incorrect.insert(item.StreamPos);
    }
    ForEachQuestion(AReader, [&](const TQuestionPlace& APlace) {
        // A file question that no wrong item names writes 0, so the output holds exactly one int32
        // per question the walk visits, whatever the table's size.
        WriteStreamInteger(incorrect.count(APlace.QuestionRef->StreamPos()) ? 1 : 0, ADest);
    });
    ADest.SetPosition(0);
}

}  // namespace zel
