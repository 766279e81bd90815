// The discrete point probabilities and distribution functions against
// reference values (tests/data/discrete/reference.csv, made by
// make_reference.py beside it), and their fixed values at the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/discrete_internal.h"
#include "yvprob.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Reference {
    std::string fn;
    std::vector<double> args;
    double value;
};

std::vector<Reference> ReadReference()
{
    std::ifstream in(std::string(YV_TEST_DATA_DIR) + "/discrete/reference.csv");
    EXPECT_TRUE(in.good()) << "reference.csv missing";
    std::vector<Reference> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Reference r;
        std::getline(fields, r.fn, ',');
        std::string field;
        for (int i = 0; i < 4 && std::getline(fields, field, ','); ++i) {
            if (!field.empty())
                r.args.push_back(std::stod(field));
        }
        std::getline(fields, field);
        r.value = std::stod(field);
        rows.push_back(r);
    }
    return rows;
}

using Fn = std::function<double(const std::vector<double> &)>;

const std::map<std::string, Fn> &Functions()
{
    static const std::map<std::string, Fn> table = {
        {"DDensBinomial", [](auto &a) { return DDensBinomial(a[0], a[1], a[2]); }},
        {"DProbBinomial", [](auto &a) { return DProbBinomial(a[0], a[1], a[2]); }},
        {"DDensNegBin", [](auto &a) { return DDensNegBin(a[0], a[1], a[2]); }},
        {"DProbNegBin", [](auto &a) { return DProbNegBin(a[0], a[1], a[2]); }},
        {"DDensGeometric", [](auto &a) { return DDensGeometric(a[0], a[1]); }},
        {"DProbGeometric", [](auto &a) { return DProbGeometric(a[0], a[1]); }},
        {"DDensHypergeometric", [](auto &a) { return DDensHypergeometric(a[0], a[1], a[2], a[3]); }},
        {"DProbHypergeometric", [](auto &a) { return DProbHypergeometric(a[0], a[1], a[2], a[3]); }},
        {"approxExact", [](auto &a) { return DProbHypergeometric(a[0], a[1], a[2], a[3]); }},
        {"peizer", [](auto &a) { return dProbHyperApprox(a[0], a[1], a[2], a[3]); }},
        {"DDensLogarithmic", [](auto &a) { return DDensLogarithmic(a[0], a[1]); }},
        {"DProbLogarithmic", [](auto &a) { return DProbLogarithmic(a[0], a[1]); }},
        {"DDensPoissonEx", [](auto &a) { return DDensPoissonEx(a[0], a[1]); }},
        {"DProbPoissonEx", [](auto &a) { return DProbPoissonEx(a[0], a[1]); }},
    };
    return table;
}

struct Tolerance {
    double rel, abs;
};

bool ExactProducts(double p, double count) { return 1e-5 < p && p < 0.99999 && count < 50; }

// What each path allows, as measured against the reference:
// - exact products and short sums: 1e-14 relative;
// - log-gamma of counts up to 1000 and the F and chi-squared tails: about
//   1e-12 relative, the rounding of log-gamma values up to 6000 (and the
//   incomplete functions' stops);
// - the binomial distribution function above the middle, taken as 1 minus
//   the upper tail: absolute accuracy only;
// - the negative binomial distribution function: 3e-13 (small values come
//   from the incomplete beta function), but 2e-11 for the geometric one,
//   1 - (1-p)^(x+1), which loses digits in the subtraction at small p
//   (measured 1e-11 at p = 3e-6);
// - hypergeometric terms of 200 draws or more and the long sums of the
//   distribution function (more than 200 terms or 10000 items): 1e-12, the
//   saddle-point starting term and up to some thousand ratio steps;
// - Peizer's approximation: 1e-11 to its own formula in 50 digits, as its
//   log-likelihood term L is a small sum of terms of the size of the counts.
Tolerance ToleranceFor(const Reference &r)
{
    const auto &a = r.args;
    const Tolerance exact{1e-14, 0}, logGamma{2e-12, 0};
    if (r.fn == "DDensBinomial")
        return ExactProducts(a[2], a[1]) ? exact : logGamma;
    if (r.fn == "DProbBinomial") {
        const double x = std::floor(a[0]), n = a[1];
        if (!ExactProducts(a[2], n))
            return logGamma;
        return x > n - x ? Tolerance{1e-14, 1e-15} : exact;
    }
    if (r.fn == "DDensNegBin")
        return a[1] == 1 || ExactProducts(a[2], a[0]) ? Tolerance{5e-14, 0} : logGamma;
    if (r.fn == "DProbNegBin")
        return {a[1] == 1 ? 2e-11 : 3e-13, 0};
    if (r.fn == "DDensHypergeometric" || r.fn == "DProbHypergeometric") {
        const double n = a[1], M = a[2], N = a[3];
        const double m = n > N - n && M > N - n ? N - n : n;
        return m < 200 ? exact : Tolerance{1e-12, 0};
    }
    if (r.fn == "approxExact")
        return {1e-12, 0};
    if (r.fn == "peizer")
        return {1e-11, 0};
    if (r.fn == "DProbLogarithmic") // up to 1e7 terms summed: 2e-14 measured
        return a[0] > 1e6 ? Tolerance{1e-13, 0} : exact;
    if (r.fn == "DDensPoissonEx")
        return a[0] < 11 && a[1] <= 100 ? exact : logGamma;
    if (r.fn == "DProbPoissonEx")
        return a[0] < 20 && a[1] <= 20 ? exact : logGamma;
    return exact;
}

} // namespace

TEST(DiscreteDistributions, AgreeWithReferenceValues)
{
    const auto rows = ReadReference();
    ASSERT_GT(rows.size(), 1000u);
    for (const Reference &r : rows) {
        auto fn = Functions().find(r.fn);
        ASSERT_NE(fn, Functions().end()) << r.fn;
        const Tolerance tol = ToleranceFor(r);
        std::ostringstream call;
        call << r.fn << "(";
        for (size_t i = 0; i < r.args.size(); ++i)
            call << (i ? ", " : "") << r.args[i];
        call << ")";
        EXPECT_NEAR(fn->second(r.args), r.value, tol.rel * r.value + tol.abs) << call.str();
    }
}

TEST(DiscreteDistributions, Edges)
{
    const double p = 0.37;
    EXPECT_EQ(DProbBinomial(5, 5, p), 1.0);
    EXPECT_EQ(DProbBinomial(2.7, 10, 0.5), DProbBinomial(2, 10, 0.5));
    EXPECT_EQ(DProbBinomial(-1, 10, 0.5), 0.0);
    EXPECT_EQ(DProbBinomial(3, 10, 1), 0.0);
    EXPECT_EQ(DProbBinomial(3, 10, 0), 1.0);
    EXPECT_EQ(DProbBinomial(30, 100, 0.3), DTailProbF(70.0 / 31 * 0.3 / 0.7, 62, 140));
    EXPECT_EQ(DDensBinomial(3, 3, 1), 1.0);
    EXPECT_EQ(DDensBinomial(2, 3, 1), 0.0);
    EXPECT_EQ(DDensBinomial(0, 3, 0), 1.0);
    EXPECT_EQ(DDensBinomial(4, 3, 0.5), 0.0);

    EXPECT_EQ(DProbNegBin(-1, 1, 0.4), 0.0);
    EXPECT_EQ(DProbNegBin(0, 1, 0.4), 0.4);
    EXPECT_NEAR(DProbGeometric(12, p), 1 - std::pow(1 - p, 13), 1e-16);
    EXPECT_EQ(DDensNegBin(0, 3, 1), 1.0);
    EXPECT_EQ(DDensNegBin(2, 3, 1), 0.0);
    EXPECT_EQ(DDensNegBin(2, 0, 0.5), 0.0);
    EXPECT_EQ(DDensGeometric(4, p), DDensNegBin(4, 1, p));
    // A small lower tail is computed directly, not as 1 minus a value near 1.
    EXPECT_NEAR(DProbNegBin(0, 5, 0.01), 1e-10, 1e-19);

    for (double M : {0.0, 3.0, 7.0})
        EXPECT_EQ(DDensHypergeometric(0, 0, M, 10), 1.0) << M;
    EXPECT_EQ(DDensHypergeometric(5, 4, 6, 10), 0.0); // more than drawn
    EXPECT_EQ(DProbHypergeometric(5, 4, 6, 10), 1.0);
    EXPECT_EQ(DDensHypergeometric(0, 8, 6, 10), 0.0); // too few failures
    EXPECT_EQ(DProbHypergeometric(4, 4, 6, 10), 1.0); // top of the support
    // More than 10000 items: the exact sum (mpmath's value), not the normal
    // approximation, which is off in the fifth digit here.
    EXPECT_NEAR(DProbHypergeometric(3, 60, 300, 20000), 0.98746824955452142, 1e-15);
    EXPECT_GT(std::fabs(dProbHyperApprox(3, 60, 20000, 300) - 0.98746824955452142), 1e-5);
    EXPECT_EQ(DProbHypergeometric(3, 60, 300, 20000), dProbHyper(0, 3, 60, 20000, 300));
    // Exactly at independence (ad = bc) the approximation takes its limit.
    const double atIndependence = dProbHyperApprox(5000, 10001, 20002, 10001);
    EXPECT_TRUE(std::isfinite(atIndependence));
    EXPECT_NEAR(atIndependence, 0.5, 0.01);

    EXPECT_EQ(DProbPoissonEx(0.5, 3), std::exp(-3.0));
    EXPECT_EQ(DProbPoissonEx(25, 3), DTailProbChi(6, 52));
    EXPECT_EQ(DProbPoissonEx(19, 0.5), 1.0);
    EXPECT_EQ(DDensPoissonEx(3, 0), 0.0);
    EXPECT_EQ(DDensPoisson(2.5, 4), DDensPoissonEx(4, 2.5));
    EXPECT_EQ(DProbPoisson(2.5, 4), DProbPoissonEx(4, 2.5));

    EXPECT_EQ(DDensLogarithmic(0.9, p), 0.0);
    EXPECT_EQ(DProbLogarithmic(0.9, p), 0.0);
    EXPECT_EQ(DDensLogarithmic(1, p), -p / std::log(1 - p));
    // A huge count ends once the terms stop adding: no endless loop.
    EXPECT_NEAR(DProbLogarithmic(1e300, 0.5), 1.0, 1e-15);
    EXPECT_FALSE(std::isfinite(DProbLogarithmic(1e15, -2))); // outside the domain
    EXPECT_NEAR(DProbLogarithmic(1e300, 1 - 1e-12), 1.0, 1e-15);
}

TEST(DiscreteDistributions, NaNGivesNaN)
{
    const std::vector<std::pair<std::string, std::vector<double>>> calls = {
        {"DDensBinomial", {3, 10, 0.4}},
        {"DProbBinomial", {3, 10, 0.4}},
        {"DDensNegBin", {3, 4, 0.4}},
        {"DProbNegBin", {3, 4, 0.4}},
        {"DDensGeometric", {3, 0.4}},
        {"DProbGeometric", {3, 0.4}},
        {"DDensHypergeometric", {3, 10, 20, 50}},
        {"DProbHypergeometric", {3, 10, 20, 50}},
        {"peizer", {3, 10, 50, 20}},
        {"DDensLogarithmic", {3, 0.4}},
        {"DProbLogarithmic", {3, 0.4}},
        {"DDensPoissonEx", {3, 2.5}},
        {"DProbPoissonEx", {3, 2.5}},
    };
    for (const auto &[name, args] : calls) {
        for (size_t i = 0; i < args.size(); ++i) {
            std::vector<double> a = args;
            a[i] = kNaN;
            EXPECT_TRUE(std::isnan(Functions().at(name)(a))) << name << " NaN argument " << i;
        }
    }
    EXPECT_TRUE(std::isnan(DDensPoisson(kNaN, 3)));
    EXPECT_TRUE(std::isnan(DProbPoisson(kNaN, 3)));
}

namespace {

// Where log-gamma values, 2 pi k (n - k) or saddle-point terms of N leave the
// doubles (values from tests/data/discrete/make_far_counts.py).
TEST(DiscreteDistributions, FarCountsAreExact)
{
    struct Row {
        const char *call;
        double got, want, tol;
    };
    const Row rows[] = {
        {"densnegbin(1e308, 1e308, 0.5)", DDensNegBin(1e308, 1e308, 0.5), 2.8209479177387814e-155, 1e-13},
        {"densnegbin(1e307, 1e307, 0.5)", DDensNegBin(1e307, 1e307, 0.5), 8.9206205807638556e-155, 1e-13},
        {"densnegbin(3e307, 7e307, 0.7)", DDensNegBin(3e307, 7e307, 0.7), 0, 0},
        {"densnegbin(1e10, 1e308, 5e-324)", DDensNegBin(1e10, 1e308, 5e-324), 0, 0},
        {"denshypergeometric(0, 1e10, 1e10, 1e300)", DDensHypergeometric(0, 1e10, 1e10, 1e300), 1, 1e-15},
        {"denshypergeometric(1, 1e10, 1e10, 1e300)", DDensHypergeometric(1, 1e10, 1e10, 1e300), 9.9999999999999995e-281,
         1e-14},
        {"denshypergeometric(5, 1e10, 1e10, 1e300)", DDensHypergeometric(5, 1e10, 1e10, 1e300), 0, 0},
        {"denshypergeometric(1, 1e10, 1e10, 1e25)", DDensHypergeometric(1, 1e10, 1e10, 1e25), 9.9999000005000174e-6,
         1e-14},
        {"denshypergeometric(2, 1e10, 1e10, 1e25)", DDensHypergeometric(2, 1e10, 1e10, 1e25), 4.9999499992500283e-11,
         1e-14},
        {"probhypergeometric(1, 1e10, 1e10, 1e300)", DProbHypergeometric(1, 1e10, 1e10, 1e300), 1, 1e-15},
        {"quanhypergeometric(0.3, 1e300, 1, 1e300)", DQuanHypergeometric(0.3, 1e300, 1, 1e300), 1, 0},
        {"quanhypergeometric(0.3, 1e10, 1e10, 1e300)", DQuanHypergeometric(0.3, 1e10, 1e10, 1e300), 0, 0},
        {"densbinomial(1e8, 1e308, 1e-300)", DDensBinomial(1e8, 1e308, 1e-300), 3.9894228006898078e-5, 1e-13},
        {"quanbinomial(1e-300, 1e308, 1e-300)", DQuanBinomial(1e-300, 1e308, 1e-300), 99629758, 0},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(r.got, r.want, r.tol * r.want) << r.call;
}

} // namespace
