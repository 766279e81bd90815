// The noncentral distribution functions where their usual methods stop:
// t beyond t = 1e150 (t^2 overflows) and where 1 - t^2/(t^2 + df) underflows
// below df = 1, infinite t, degrees of freedom below 1e-20 (T is +-Inf with
// the sign of Z + delta but for some df log(t^2/df)), beta above the upper
// end of its Poisson weights (where Lenth's series stalls or runs out), and
// chi-squared values below 1e-16.  References: mpmath, from
// tests/data/noncentral/make_reference.py, which the sweep of the
// distributions checks over its whole grid.
#include <gtest/gtest.h>

#include <cmath>

#include "yvprob.h"

TEST(NoncentralLimits, ValuesWhereTheSeriesStop)
{
    struct Case {
        const char *what;
        double got, want;
    };
    const double inf = INFINITY;
    const Case cases[] = {
        {"probt(inf, 5e-324, 0)", DProbTNc(inf, 5e-324, 0), 1.0},
        {"probt(-inf, 5e-324, 0)", DProbTNc(-inf, 5e-324, 0), 0.0},
        {"probt(2.5, 1e-300, 10)", DProbTNc(2.5, 1e-300, 10), DProbNormal(-10)},
        {"probt(2.5, 5e-324, -1)", DProbTNc(2.5, 5e-324, -1), DProbNormal(1)},
        {"probt(1e300, 1e-300, 3)", DProbTNc(1e300, 1e-300, 3), DProbNormal(-3)},
        {"probt(1e300, 0.5, 42)", DProbTNc(1e300, 0.5, 42), 1.0},
        {"tailt(1e300, 0.5, 42)", DTailProbTNc(1e300, 0.5, 42), 5.0554261590276591e-150},
        {"tailt(1e300, 1, 1470)", DTailProbTNc(1e300, 1, 1470), 1.172890304380212e-297},
        {"tailt(3.4200499999999998e+101, 3, 41)", DTailProbTNc(3.4200499999999998e+101, 3, 41), 2.385224528079633e-300},
        {"probt(1.4405699999999999, 1, 65)", DProbTNc(1.4405699999999999, 1, 65), 9.984904072982271e-301},
        {"probt(35.908799999999999, 1e6, 39)", DProbTNc(35.908799999999999, 1e6, 39), 0.0010000651457941006},
        {"probbetanc(0.99936, 1.5, 1.5, 34)", DProbBetaNc(0.99936000000000003, 1.5, 1.5, 34), 0.99900068053043145},
        {"probbetanc(0.999972, 1.5, 0.25, 3160)", DProbBetaNc(0.99997199999999997, 1.5, 0.25, 3160),
         0.49838575788185691},
        {"probbetanc(0.999991, 5e5, 5, 27)", DProbBetaNc(0.99999099999999996, 500000, 5, 27), 0.53207325474827649},
        {"probchinc(1e-300, 0.5, 0)", DProbChiNc(1e-300, 0.5, 0), 9.2772960857900079e-76},
    };
    for (const Case &c : cases) {
        if (c.want == 0.0 || c.want == 1.0)
            EXPECT_EQ(c.got, c.want) << c.what;
        else
            EXPECT_NEAR(c.got, c.want, 1e-12 * c.want) << c.what;
    }
    // Below 1e-20 degrees of freedom, where Phi(-delta) is not exact to the
    // last digit, there is no method.
    EXPECT_TRUE(std::isnan(DProbTNc(2.5, 1e-21, 40)));
}
