// The distribution functions, densities and quantiles at the edges of
// their range, against mpmath (tests/data/edges/reference.csv, made by
// make_reference.py beside it): quantiles far into both tails and at
// huge degrees of freedom, t tails of real degrees of freedom, densities
// as df grows without bound, the noncentral chi-squared far below its
// mean, the noncentral beta and F far below theirs, and the normal tail
// down to the subnormal doubles.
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

double Evaluate(const std::string &fn, double x, double a, double b, double c)
{
    if (fn == "probBetaNc")
        return DProbBetaNc(x, a, b, c);
    if (fn == "probFNc")
        return DProbFNc(x, a, b, c);
    if (fn == "quanTD")
        return DQuanTD(x, a);
    if (fn == "quanBeta")
        return DQuanBeta(x, a, b);
    if (fn == "quanCauchy")
        return DQuanCauchy(x);
    if (fn == "quanChi")
        return DQuanChi(x, a);
    if (fn == "quanGamma")
        return DQuanGamma(x, a, b);
    if (fn == "tailTD") // the upper tail is the distribution function at -x
        return DProbTNc(-x, a, 0.0);
    if (fn == "probTD")
        return DProbTNc(x, a, 0.0);
    if (fn == "densT")
        return DDensT(x, a);
    if (fn == "probChiNc")
        return DProbChiNc(x, a, b);
    if (fn == "tailN")
        return DTailProbNormal(x);
    if (fn == "probN")
        return DProbNormal(x);
    ADD_FAILURE() << "unknown function " << fn;
    return std::nan("");
}

} // namespace

TEST(DistributionEdges, AgreeWithReferenceValues)
{
    const std::vector<std::string> lines = yvtest::ReferenceLines("edges/reference.csv");
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        std::string fn;
        double x, a, b, c, expected;
        fields >> fn >> x >> a >> b >> c >> expected;
        ASSERT_FALSE(fields.fail()) << line;
        // Subnormal values keep only the digits their exponent leaves; the
        // noncentral downward sums take one rounding a term (5e4 terms at
        // a noncentrality of 1e5).
        double tol = fn.find("Nc") != std::string::npos ? 3e-12 : 1e-12;
        if (std::fabs(expected) < 2.2250738585072014e-308)
            tol = 1e-9;
        const double got = Evaluate(fn, x, a, b, c);
        EXPECT_NEAR(got, expected, tol * std::fabs(expected)) << fn << "(" << x << ", " << a << ", " << b << ")";
    }
    EXPECT_GE(lines.size(), 27u);
}

// A quantile whose true value lies beyond the largest double is -Inf (or
// +Inf), never a finite value of the wrong size; between, every quantile
// lies in its support and inverts its distribution function.
TEST(DistributionEdges, QuantilesStayInTheirSupport)
{
    EXPECT_EQ(DQuanTD(1e-300, 0.3), -kInf);
    EXPECT_EQ(DQuanTD(1 - 1e-300, 0.3), kInf);
    EXPECT_EQ(DQuanTD(1e-300, 0.3), -DQuanTD(1 - 1e-300, 0.3));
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
        }
}
