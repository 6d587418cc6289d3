#pragma once

// Scores of a session from its question table: the score out of 1000, a
// section's percentage, and the per-question flags that feed the exam's
// incorrect-question counters.

#include <QtGlobal>

#include "platform/Streams.h"

namespace zel {

class TQuestionTableItemCollection;
class TZELReader;

// Round(AEarned / ATotal * AScale) in 80-bit extended arithmetic: the
// quotient rounded to a 64-bit significand, the product rounded again, then
// to the nearest integer with halves to even. ATotal must not be 0.
int ExtendedRatioRound(qint64 AEarned, qint64 ATotal, int AScale);

// Points earned by the answers that are not incomplete, out of all points,
// on a scale of 1000; 0 when the questions are worth nothing.
int ComputeScore(const TQuestionTableItemCollection& ATable);
// The same for one section on a scale of 100; -1 when its questions are
// worth nothing (or there are none).
int ComputeSectionPercent(const TQuestionTableItemCollection& ATable, int ASectionID);
int CountSectionQuestions(const TQuestionTableItemCollection& ATable, int ASectionID);
// Items whose score differs from their worth: unanswered questions count
// unless they are worth nothing.
int CountIncorrect(const TQuestionTableItemCollection& ATable);
// Percent of the items answered, on the same arithmetic; 0 for no items.
int ComputePercentComplete(int AItemCount, int AIncompleteCount);

// One int32 per question of the open file, in file order: 1 when an item of
// the table at the same position is not correct, else 0. Leaves ADest at 0.
void WriteIncorrectFlags(const TQuestionTableItemCollection& ATable, const TZELReader& AReader, TMemoryStream& ADest);

}  // namespace zel
