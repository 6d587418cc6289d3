#pragma once

// Scoring of the question kinds that give part of the points: a sum of +1
// per right and -1 per wrong answer against a count of expected answers.

namespace zel {

// Round(max(ASum, 0) / ACount x APoints), the division first, in extended
// precision with halves rounded to even; a count of 0 (or below) gives the
// full points.
int PartialCreditScore(int ASum, int ACount, int APoints);

}  // namespace zel
