#include "support/ZelTest.h"

#include "model/PartialCredit.h"

namespace zel {
namespace {

struct TCreditCase {
    int Sum;
    int Count;
    int Points;
    int Expected;
};

class PartialCredit : public ::testing::TestWithParam<TCreditCase> {};

TEST_P(PartialCredit, RoundsHalvesToEvenInExtendedPrecision) {
    const TCreditCase& c = GetParam();
    EXPECT_EQ(PartialCreditScore(c.Sum, c.Count, c.Points), c.Expected)
        << c.Sum << "/" << c.Count << " of " << c.Points;
}

INSTANTIATE_TEST_SUITE_P(Table, PartialCredit,
                         ::testing::Values(TCreditCase{1, 2, 1, 0},  // 0.5 to even
                                           TCreditCase{1, 2, 2, 1},
                                           TCreditCase{1, 2, 3, 2},  // 1.5 to even
                                           TCreditCase{1, 3, 6, 2},  // a third times six stays 2
                                           TCreditCase{1, 3, 4, 1},
                                           TCreditCase{2, 4, 5, 2},  // 2.5 to even
                                           TCreditCase{3, 4, 10, 8},
                                           TCreditCase{203, 400, 1000, 508},  // a half only in extended precision
                                           TCreditCase{0, 5, 5, 0},
                                           TCreditCase{-3, 4, 5, 0},  // more wrong than right: never negative
                                           TCreditCase{7, 0, 6, 6},   // nothing expected: full points
                                           TCreditCase{-2, 0, 6, 6},
                                           TCreditCase{4, 4, 9, 9}));

}  // namespace
}  // namespace zel
