// The discrete quantiles against reference quantiles
// (tests/data/discrete/quantiles.csv, made by make_quantiles.py beside it),
// as inverses of the distribution functions, and at the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "yvprob.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using Fn = std::function<double(const std::vector<double> &)>;

const std::map<std::string, Fn> &Quantiles()
{
    static const std::map<std::string, Fn> table = {
        {"DQuanBinomial", [](auto &a) { return DQuanBinomial(a[0], a[1], a[2]); }},
        {"DQuanHypergeometric", [](auto &a) { return DQuanHypergeometric(a[0], a[1], a[2], a[3]); }},
        {"DQuanPoisson", [](auto &a) { return DQuanPoisson(a[0], a[1]); }},
        {"DQuanLogarithmic", [](auto &a) { return DQuanLogarithmic(a[0], a[1]); }},
        {"DQuanNegBin", [](auto &a) { return DQuanNegBin(a[0], a[1], a[2]); }},
        {"DQuanGeometric", [](auto &a) { return DQuanGeometric(a[0], a[1]); }},
    };
    return table;
}

std::string Call(const std::string &fn, const std::vector<double> &a)
{
    std::ostringstream s;
    s << fn << "(";
    for (size_t i = 0; i < a.size(); ++i)
        s << (i ? ", " : "") << a[i];
    s << ")";
    return s.str();
}

} // namespace

TEST(DiscreteQuantiles, AgreeWithReferenceQuantiles)
{
    std::ifstream in(std::string(YV_TEST_DATA_DIR) + "/discrete/quantiles.csv");
    ASSERT_TRUE(in.good()) << "quantiles.csv missing";
    std::string line;
    std::getline(in, line);
    int count = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string fn, field;
        std::getline(fields, fn, ',');
        std::vector<double> cells;
        while (std::getline(fields, field, ','))
            cells.push_back(field.empty() ? kNaN : std::stod(field));
        const double expected = cells.back();
        std::vector<double> args;
        for (size_t i = 0; i + 1 < cells.size(); ++i) {
            if (!std::isnan(cells[i]))
                args.push_back(cells[i]);
        }
        EXPECT_EQ(Quantiles().at(fn)(args), expected) << Call(fn, args);
        ++count;
    }
    EXPECT_GT(count, 200);
}

// Just below F(k) the quantile is k and just above it k + 1, wherever the
// point probabilities are well above the margin.  The margin, 1e-9
// relative, is wider than the accuracy of the distribution functions that
// the walks start from (the chi-squared tail behind the Poisson one is good
// to about 1e-11), which the fuzz of 2.2e-14 is not: exactly at p = F(k)
// the Poisson quantile at lambda = 300 may be k + 1.
TEST(DiscreteQuantiles, InvertTheDistributionFunctions)
{
    struct Family {
        const char *name;
        std::vector<double> params;
        double top;
        std::function<double(double)> cdf, pdf;
    };
    const std::vector<Family> families = {
        {"DQuanBinomial",
         {40, 0.3},
         40,
         [](double k) { return DProbBinomial(k, 40, 0.3); },
         [](double k) { return DDensBinomial(k, 40, 0.3); }},
        {"DQuanBinomial",
         {400, 0.6},
         400,
         [](double k) { return DProbBinomial(k, 400, 0.6); },
         [](double k) { return DDensBinomial(k, 400, 0.6); }},
        {"DQuanHypergeometric",
         {60, 200, 500},
         60,
         [](double k) { return DProbHypergeometric(k, 60, 200, 500); },
         [](double k) { return DDensHypergeometric(k, 60, 200, 500); }},
        {"DQuanPoisson",
         {7.5},
         60,
         [](double k) { return DProbPoissonEx(k, 7.5); },
         [](double k) { return DDensPoissonEx(k, 7.5); }},
        {"DQuanPoisson",
         {300},
         500,
         [](double k) { return DProbPoissonEx(k, 300); },
         [](double k) { return DDensPoissonEx(k, 300); }},
        {"DQuanLogarithmic",
         {0.8},
         80,
         [](double k) { return DProbLogarithmic(k, 0.8); },
         [](double k) { return DDensLogarithmic(k, 0.8); }},
        {"DQuanNegBin",
         {4, 0.2},
         120,
         [](double k) { return DProbNegBin(k, 4, 0.2); },
         [](double k) { return DDensNegBin(k, 4, 0.2); }},
        {"DQuanGeometric",
         {0.1},
         120,
         [](double k) { return DProbGeometric(k, 0.1); },
         [](double k) { return DDensGeometric(k, 0.1); }},
    };
    for (const Family &f : families) {
        int checked = 0;
        for (double k = 0; k <= f.top; ++k) {
            const double F = f.cdf(k);
            if (!(f.pdf(k) > 1e-6 * F && f.pdf(k + 1) > 1e-6 * F && F < 1 - 1e-6))
                continue;
            for (double side : {-1.0, 1.0}) {
                std::vector<double> args{F * (1 + side * 1e-9)};
                args.insert(args.end(), f.params.begin(), f.params.end());
                EXPECT_EQ(Quantiles().at(f.name)(args), side < 0 ? k : k + 1) << Call(f.name, args);
            }
            ++checked;
        }
        EXPECT_GT(checked, 5) << f.name;
    }
}

TEST(DiscreteQuantiles, Edges)
{
    EXPECT_EQ(DQuanBinomial(1, 10, 0.3), 10.0);
    EXPECT_EQ(DQuanBinomial(0, 10, 0.3), 0.0);
    EXPECT_EQ(DQuanBinomial(-0.5, 10, 0.3), 0.0);
    EXPECT_EQ(DQuanBinomial(0.5, 10, 1), 10.0);
    EXPECT_EQ(DQuanBinomial(0.5, 10, 0), 0.0);
    EXPECT_EQ(DQuanBinomial(0.5, 0, 0.3), 0.0);
    EXPECT_TRUE(std::isnan(DQuanBinomial(0.5, 10, 1.5)));
    EXPECT_EQ(DQuanHypergeometric(1, 8, 2, 10), 8.0); // n, even with M < n
    EXPECT_EQ(DQuanHypergeometric(0, 8, 2, 10), 0.0);
    EXPECT_EQ(DQuanHypergeometric(0.5, 0, 0, 0), 0.0); // no draws
    EXPECT_EQ(DQuanHypergeometric(0.5, 1, 1, 1), 1.0); // one point
    EXPECT_TRUE(std::isnan(DQuanHypergeometric(0.5, 3, 12, 10)));
    // A start above the support (M < n, p near 1) stays inside it.
    EXPECT_EQ(DQuanHypergeometric(1 - 1e-15, 8, 2, 10), 2.0);
    // More than 10000 items: the walk by the approximate distribution function.
    EXPECT_EQ(DQuanHypergeometric(0.5, 600, 5000, 20000), 150.0);

    for (double lambda : {0.3, 2.0, 9.0}) {
        const double p0 = std::exp(-lambda);
        EXPECT_EQ(DQuanPoisson(p0, lambda), 0.0) << lambda;
        EXPECT_EQ(DQuanPoisson(p0 * 0.999, lambda), 0.0) << lambda;
        EXPECT_EQ(DQuanPoisson(p0 * 1.001, lambda), 1.0) << lambda;
    }
    EXPECT_EQ(DQuanPoisson(1, 3), kInf);
    EXPECT_EQ(DQuanPoisson(0.5, 0), 0.0);

    const double theta = 0.6, p1 = theta / -std::log(1 - theta);
    EXPECT_EQ(DQuanLogarithmic(p1, theta), 1.0);
    EXPECT_EQ(DQuanLogarithmic(p1 * 0.5, theta), 1.0);
    EXPECT_EQ(DQuanLogarithmic(p1 * 1.001, theta), 2.0);
    EXPECT_EQ(DQuanLogarithmic(1, theta), kInf);
    EXPECT_TRUE(std::isnan(DQuanLogarithmic(0.5, 1)));

    for (double p : {0.01, 0.3, 0.9, 0.999})
        EXPECT_EQ(DQuanGeometric(p, 0.2), DQuanNegBin(p, 1, 0.2)) << p;
    EXPECT_EQ(DQuanNegBin(std::pow(0.4, 3), 3, 0.4), 0.0);
    EXPECT_EQ(DQuanNegBin(1, 3, 0.4), kInf);
    // A start far from the answer (a skewed spread of 1e10) is met quickly.
    EXPECT_NEAR(DQuanNegBin(0.5, 5, 1e-9), 4.67e9, 0.01e9);
    EXPECT_NEAR(DQuanNegBin(0.001, 5, 1e-9), 7.39e8, 0.01e8);
    // Near p = 1 a walk that can no longer change its sum ends.
    EXPECT_GT(DQuanLogarithmic(1 - 1e-16, 0.999999), 1e7);
    // Near theta = 1 the normal start lies millions of steps above the
    // median; the walk goes on by bisection to the same target.
    const double median = DQuanLogarithmic(0.5, 1 - 1e-8);
    EXPECT_GE(DProbLogarithmic(median, 1 - 1e-8), 0.5 * (1 - 2.220446049250313e-14));
    EXPECT_LT(DProbLogarithmic(median - 1, 1 - 1e-8), 0.5);
    EXPECT_LT(median, 1e5);
}

TEST(DiscreteQuantiles, NaNGivesNaN)
{
    const std::vector<std::pair<std::string, std::vector<double>>> calls = {
        {"DQuanBinomial", {0.4, 10, 0.3}}, {"DQuanHypergeometric", {0.4, 10, 20, 50}},
        {"DQuanPoisson", {0.4, 2.5}},      {"DQuanLogarithmic", {0.4, 0.5}},
        {"DQuanNegBin", {0.4, 3, 0.3}},    {"DQuanGeometric", {0.4, 0.3}},
    };
    for (const auto &[name, args] : calls) {
        for (size_t i = 0; i < args.size(); ++i) {
            std::vector<double> a = args;
            a[i] = kNaN;
            EXPECT_TRUE(std::isnan(Quantiles().at(name)(a))) << name << " NaN argument " << i;
        }
    }
}
