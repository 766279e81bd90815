// polygamma at every order 0 .. 2^31 - 1 and arguments from 1e-300 to
// 1e300, against 50-digit values (tests/data/polygamma/polygamma.csv, made
// by make_polygamma.py beside it): results beyond the doubles are
// infinities of the right sign, results below them 0, never a NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "reference_data.h"
#include "yvprob.h"

namespace {

// The result moves by about n + 1 of its ulps per ulp of x; the n factors
// of n! x^-(n+1) up to order 1000, and its logarithm beyond, cost about
// that much.
double Tolerance(int n)
{
    if (n == 0)
        return 2e-15;
    return 4e-15 + (n <= 1000 ? 6e-17 : 3e-16) * n;
}

TEST(PolyGamma, MatchesReferenceAtEveryOrderAndScale)
{
    const std::vector<std::string> lines = yvtest::ReferenceLines("polygamma/polygamma.csv");
    ASSERT_FALSE(lines.empty());
    int rows = 0, finite = 0;
    for (size_t k = 1; k < lines.size(); ++k) { // past the header
        std::istringstream fields(lines[k]);
        int n;
        double x;
        std::string text;
        fields >> n >> x >> text;
        const double want = std::stod(text);
        const double got = DPolyGamma(x, n);
        ++rows;
        if (std::isinf(want) || want == 0.0) {
            EXPECT_EQ(got, want) << "n = " << n << ", x = " << x;
            continue;
        }
        ++finite;
        // Digamma near its zero at 1.4616 is measured against 1; results
        // below the smallest normal double in units of it.
        const double scale = std::fmax(std::fabs(want), n == 0 ? 1.0 : 0x1p-1022);
        const double err = std::fabs(got - want) / scale;
        EXPECT_LE(err, Tolerance(n)) << "n = " << n << ", x = " << x << ": " << got << ", want " << want;
    }
    EXPECT_GT(rows, 800);
    EXPECT_GT(finite, 450);
}

} // namespace
