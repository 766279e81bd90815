// The quantiles at the edges of their range: in their support from the
// smallest double to 1 - 1e-16 at every shape, and infinite where the true
// value lies beyond the largest double.  (Their values at the edges are
// cases of the distribution sweep, tests/unit/distribution_sweep_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "reference_data.h"
#include "yvprob.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();

} // namespace

// A quantile whose true value lies beyond the largest double is -Inf (or
// +Inf), never a finite value of the wrong size; between, every quantile
// lies in its support, on the side of the median that p says, and is
// never NaN.
TEST(DistributionEdges, QuantilesStayInTheirSupport)
{
    EXPECT_EQ(DQuanTD(1e-300, 0.3), -kInf);
    EXPECT_EQ(DQuanTD(1 - 1e-16, 1e-3), kInf);
    EXPECT_EQ(DQuanTD(1e-16, 1e-3), -kInf);
    const double ps[] = {4.9406564584124654e-324, 1e-300, 1e-100, 1e-16, 0.3, 0.5, 0.9, 1 - 1e-16};
    const double shapes[] = {1e-3, 0.5, 1, 3.5, 30, 1e4, 1e12, 1e300};
    for (double p : ps)
        for (double s : shapes) {
            const double c = DQuanChi(p, s);
            EXPECT_TRUE(c >= 0.0 && !std::isnan(c)) << p << " " << s;
            const double g = DQuanGamma(p, s, 2);
            EXPECT_TRUE(g >= 0.0 && !std::isnan(g)) << p << " " << s;
            for (double s2 : {1e-3, 2.0, 1e300}) {
                const double x = DQuanBeta(p, s, s2);
                EXPECT_TRUE(x >= 0.0 && x <= 1.0) << p << " " << s << " " << s2 << ": " << x;
            }
            const double t = DQuanTD(p, s);
            EXPECT_FALSE(std::isnan(t)) << p << " " << s;
            EXPECT_EQ(t < 0.0, p < 0.5) << p << " " << s;
            if (s >= 1.0)
                for (double s2 : {1.0, 7.5, 1e300}) {
                    const double f = DQuanF(p, s, s2);
                    EXPECT_TRUE(f >= 0.0 && !std::isnan(f)) << p << " " << s << " " << s2 << ": " << f;
                }
            if (s <= 1e4)
                for (double shape : {1e-3, 1.0, 1e3}) {
                    const double g = DQuanInvGaussian(p, s, shape);
                    EXPECT_TRUE(g >= 0.0 && !std::isnan(g)) << p << " " << s << " " << shape << ": " << g;
                }
        }
}

// log Gamma keeps 1e-15 relative accuracy over (0, 30], also next to its
// zeros at 1 and 2 (tests/data/edges/loggamma.csv, from mpmath).
TEST(DistributionEdges, LogGammaIsRelativeAccurateNearItsZeros)
{
    const std::vector<std::string> lines = yvtest::ReferenceLines("edges/loggamma.csv");
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        double x, expected;
        fields >> x >> expected;
        ASSERT_FALSE(fields.fail()) << line;
        EXPECT_NEAR(DLogGamma(x), expected, 1e-15 * std::fabs(expected)) << x;
    }
    EXPECT_GT(lines.size(), 350u);
}
