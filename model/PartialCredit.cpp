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
    return static_cast<int>(std::nearbyint(ratio * static_cast<long double>(APoints)));
}

}  // namespace zel
