// The noncentral distribution functions where their usual methods stop:
// t beyond t = 1e150 (t^2 overflows) and where 1 - t^2/(t^2 + df) underflows
// below df = 1, infinite t, degrees of freedom below 1e-20 (T is +-Inf with
// the sign of Z + delta but for some df log(t^2/df)), beta above the upper
// end of its Poisson weights (where Lenth's series stalls or runs out),
// chi-squared values below 1e-16 and at x or df below 2^-1021 (where halving
// them leaves the normal doubles), and F where df1 x overflows or the beta
// variable rounds to 1.  References: mpmath, from
// tests/data/noncentral/make_reference.py, which the sweep of the
// distributions checks over its whole grid, and for the far scales from
// tests/data/noncentral/make_limits.py.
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
        // Below 1e-20 degrees of freedom: Phi(-delta) + a J (exact at 1e-21,
        // Q(a, z) = a E1(z) below).
        {"probt(2.5, 1e-21, 40)", DProbTNc(2.5, 1e-21, 40), 2.1462833305608016e-20},
        {"probt(1e10, 1e-21, 8)", DProbTNc(1e10, 1e-21, 8), 6.2214124695182887e-16},
        {"probt(2.5, 1e-100, 1e10)", DProbTNc(2.5, 1e-100, 1e10), 9.3077660209465191e-99},
        {"probt(1e300, 1e-100, 1e300)", DProbTNc(1e300, 1e-100, 1e300), 1.1518722040753149e-98},
        {"probt(1, 1e-100, 20)", DProbTNc(1, 1e-100, 20), 2.7536241197281611e-89},
        {"probt(-2.5, 1e-100, -40)", DProbTNc(-2.5, 1e-100, -40), 1.0},
        {"probt(2.5, 5e-324, 0)", DProbTNc(2.5, 5e-324, 0), 0.5},
        // x or df below 2^-1021.
        {"probchi(5e-324, 1)", DProbChi(5e-324, 1), 1.7735048886036273e-162},
        {"probchi(1, 5e-324)", DProbChi(1, 5e-324), 1.0},
        {"tailchi(0.5, 1e-21)", DTailProbChi(0.5, 1e-21), 5.2214131722186905e-22},
        {"probchinc(5e-324, 1, 3)", DProbChiNc(5e-324, 1, 3), 3.9572242981815056e-163},
        {"probchinc(5e-324, 5e-324, 0)", DProbChiNc(5e-324, 5e-324, 0), 1.0},
        {"probchinc(3e-310, 0.3, 2)", DProbChiNc(3e-310, 0.3, 2), 1.3250080321029439e-47},
        {"probchinc(10, 0.5, 1e308)", DProbChiNc(10, 0.5, 1e308), 0.0},
        {"probchinc(1e308, 1e308, 1e308)", DProbChiNc(1e308, 1e308, 1e308), 0.0},
        // F where df1 x overflows or the beta variable rounds to 1.
        {"probfnc(1e308, 2.5, 1e-100, 0.5)", DProbFNc(1e308, 2.5, 1e-100, 0.5), 4.699159060320379e-98},
        {"probfnc(1e300, 10, 1e-25, 2.5)", DProbFNc(1e300, 10, 1e-25, 2.5), 3.7416633760901807e-23},
        {"probfnc(1e308, 2.5, 0.5, 0)", DProbFNc(1e308, 2.5, 0.5, 0), 1.0},
        {"probfnc(1e308, 2.5, 5e-324, 0)", DProbFNc(1e308, 2.5, 5e-324, 0), 0.0},
        {"probfnc(1.5, 1e300, 1e300, 1e300)", DProbFNc(1.5, 1e300, 1e300, 1e300), 0.0},
        {"probfnc(2.5, 1e300, 1e300, 1e300)", DProbFNc(2.5, 1e300, 1e300, 1e300), 1.0},
    };
    for (const Case &c : cases) {
        if (c.want == 0.0 || c.want == 1.0)
            EXPECT_EQ(c.got, c.want) << c.what;
        else
            EXPECT_NEAR(c.got, c.want, 1e-12 * c.want) << c.what;
    }
}
