#include "model/PartialCredit.h"

#include <algorithm>
#include <cmath>

namespace zel {

int PartialCreditScore(int ASum, int ACount, int APoints) {
    if (ACount <= 0)
        return APoints;
    // Extended precision matters: 1/3 x 6 must land on 2 and a true half
    // must stay a half so that it rounds to even.
    const long double ratio = static_cast<long double>(std::max(ASum, 0)) / static_cast<long double>(ACount);
    // rint rounds as nearbyint does in the default mode (to nearest, halves
    // to even) without saving and restoring the floating-point environment
    // around it, which cost more than the rest of a score; the inexact flag
    // it may raise is never looked at.
    return static_cast<int>(std::rint(ratio * static_cast<long double>(APoints)));
}

}  // namespace zel
