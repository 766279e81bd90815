// The continuous distribution functions, tails and densities against
// reference values (tests/data/distributions/reference.csv, made by
// make_reference.py beside it), their fixed values at the edges, and NaN
// parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "reference_data.h"
#include "yvprob.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kTwoPi = 6.283185307179586;

struct Case {
    std::string fn;
    double x, a, b, c, d, expected;
};

double Evaluate(const Case &k)
{
    using F1 = double (*)(double);
    using F2 = double (*)(double, double);
    using F3 = double (*)(double, double, double);
    using F4 = double (*)(double, double, double, double);
    static const std::map<std::string, F1> one = {{"probLogNormal", DProbLogNormal}, {"densLogNormal", DDensLogNormal}};
    static const std::map<std::string, F2> two = {{"densT", DDensT},         {"probChi", DProbChi},
                                                  {"tailChi", DTailProbChi}, {"densChi", DDensChi},
                                                  {"probExp", DProbExp},     {"densExp", DDensExp}};
    static const std::map<std::string, F3> three = {
        {"probTNc", DProbTNc},
        {"probChiNc", DProbChiNc},
        {"probGamma", DProbGamma},
        {"densGamma", DDensGamma},
        {"densRGamma", DDensRGamma},
        {"probF", DProbF},
        {"tailF", DTailProbF},
        {"densF", DDensF},
        {"probBeta", DProbBeta},
        {"densBeta", DDensBeta},
        {"probExtremeValue", DProbExtremeValue},
        {"densExtremeValue", DDensExtremeValue},
        {"probLogistic", DProbLogistic},
        {"densLogistic", DDensLogistic},
        {"probWeibull", DProbWeibull},
        {"densWeibull", DDensWeibull},
        {"probPareto", DProbPareto},
        {"densPareto", DDensPareto},
        {"probInvGaussian", DProbInvGaussian},
        {"densInvGaussian", DDensInvGaussian},
        {"probMises", DProbMises},
        {"densMises", DDensMises},
    };
    static const std::map<std::string, F4> four = {
        {"probFNc", DProbFNc}, {"probBetaNc", DProbBetaNc}, {"densGIG", DDensGIG}};
    if (k.fn == "probT")
        return DProbT(k.x, static_cast<int>(k.a));
    if (k.fn == "tailT")
        return DTailProbT(k.x, static_cast<int>(k.a));
    if (k.fn == "densGH")
        return DDensGH(k.x, k.a, k.b, k.c, k.d);
    if (auto it = one.find(k.fn); it != one.end())
        return it->second(k.x);
    if (auto it = two.find(k.fn); it != two.end())
        return it->second(k.x, k.a);
    if (auto it = three.find(k.fn); it != three.end())
        return it->second(k.x, k.a, k.b);
    if (auto it = four.find(k.fn); it != four.end())
        return it->second(k.x, k.a, k.b, k.c);
    ADD_FAILURE() << "unknown function " << k.fn;
    return kNaN;
}

// The error allowed for one case.  The incomplete gamma and beta functions
// stop at 1e-11 to 1e-13, so their distribution functions are held to 1e-10;
// where the parameters are large, exp of differences of log Gamma carries
// log Gamma's rounding times its size (a few 1e-16 of log Gamma(a + b)).
// Measured limits of the methods in use:
// - the noncentral t and beta series stop on an absolute error bound of
//   1e-15, the noncentral chi-squared on 1e-16 and returns 0 below 1e-16;
// - above 1e7 degrees of freedom, Paulson's approximation of F and the
//   normal approximation of the beta are good to about 1e-6 absolute near
//   the centre;
// - the normal tail beyond 6.9 sqrt 2 (inside the inverse Gaussian) is good
//   to a few parts in 10^9;
// - the von Mises series stops at 1e-12 of its first term.
double Tolerance(const Case &k)
{
    const std::string &fn = k.fn;
    const double mag = std::fabs(k.expected);
    const double sizeA = std::fabs(k.a), sizeB = std::fabs(k.b);
    const double logGammaSize = 2e-16 * std::max(1.0, std::lgamma(1.0 + sizeA + sizeB));
    if ((fn == "probF" || fn == "tailF") && k.a > 1e7 && k.b > 1e7)
        return 2e-6;
    if (fn == "probBeta" && k.a > 1e7 && k.b > 1e7)
        return 2e-6;
    if ((fn == "probChi" || fn == "tailChi") && k.a > 2000)
        return 1e-12 * mag + 1e-300; // the incomplete gamma above shape 1000
    if (fn == "probTNc" || fn == "probBetaNc" || fn == "probFNc")
        return (1e-10 + logGammaSize) * mag + 1e-14;
    if (fn == "probChiNc")
        return 1e-10 * mag + 1e-15;
    if (fn == "probMises")
        return 1e-10 * mag + 1e-13;
    if (fn == "probInvGaussian")
        return 1e-8 * mag + 1e-16;
    // The incomplete gamma function gives 0 below exp(-706).
    if (fn.rfind("prob", 0) == 0 || fn.rfind("tail", 0) == 0)
        return (1e-10 + logGammaSize) * mag + 1e-300;
    // Densities are exp of their logarithm, whose rounding grows with it;
    // subnormal ones keep only a few units of 5e-324.
    if (mag == 0.0)
        return 1e-300;
    if (mag < 2.2250738585072014e-308)
        return 2e-323;
    const double logSize = 2e-16 * std::fabs(std::log(mag));
    if (fn == "densGIG" || fn == "densGH")
        return (1e-11 + logSize) * mag;
    return (1e-14 + logGammaSize + logSize) * mag;
}

} // namespace

TEST(Distributions, AgreeWithReferenceValues)
{
    const std::vector<std::string> lines = yvtest::ReferenceLines("distributions/reference.csv");
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        Case k;
        fields >> k.fn >> k.x >> k.a >> k.b >> k.c >> k.d >> k.expected;
        ASSERT_FALSE(fields.fail()) << line;
        EXPECT_NEAR(Evaluate(k), k.expected, Tolerance(k))
            << k.fn << "(" << k.x << ", " << k.a << ", " << k.b << ", " << k.c << ", " << k.d << ")";
    }
    EXPECT_GT(lines.size(), 1500u);
}

TEST(Distributions, FixedValuesAtTheEdges)
{
    EXPECT_EQ(DTailProbT(1.5, 0), 0.0);
    for (int df : {1, 2, 7, 40})
        EXPECT_EQ(DProbT(0, df), 0.5);
    for (double x : {-3.0, -0.2, 0.7, 3.9, 4.0, 25.0})
        EXPECT_NEAR(DProbT(x, 1), 0.5 + std::atan(x) / M_PI, 1e-15);
    EXPECT_EQ(DProbT(-2, 0), 0.0);
    EXPECT_EQ(DProbT(2, 0), 1.0);
    EXPECT_EQ(DProbCauchy(1), 0.75);
    EXPECT_NEAR(DDensCauchy(0), 1 / M_PI, 1e-15);
    EXPECT_EQ(DProbTNc(1, 0, 1), 0.0);
    EXPECT_NEAR(DProbTNc(0, 5, 1.5), DTailProbNormal(1.5), 1e-16);

    EXPECT_EQ(DTailProbF(0, 3, 4), 1.0);
    EXPECT_EQ(DProbF(0, 3, 4), 0.0);
    EXPECT_EQ(DProbF(2, 0.5, 4), 0.0);
    EXPECT_EQ(DTailProbF(2, 3, 0.5), 0.0);
    EXPECT_EQ(DProbF(1.7976931348623157e308, 3, 4), 1.0);
    EXPECT_EQ(DTailProbF(1.7976931348623157e308, 3, 4), 0.0);
    EXPECT_EQ(DDensF(-1, 3, 4), 0.0);

    EXPECT_EQ(DDensGamma(-1, 1, 2), 0.0);
    EXPECT_EQ(DDensGamma(1, 0, 2), 0.0);
    EXPECT_EQ(DDensGamma(0.5, 1, 2), 2 * std::exp(-1.0));
    EXPECT_EQ(DDensRGamma(1, 0, 2), 0.0);
    EXPECT_EQ(DProbChi(-1, 3), 0.0);
    EXPECT_EQ(DTailProbChi(-1, 3), 1.0);
    EXPECT_EQ(DDensChi(0, 3), 0.0);
    EXPECT_EQ(DProbChiNc(1, 0, 1), 0.0);
    EXPECT_EQ(DProbChiNc(1, 3, -1), 0.0);
    // Without noncentrality the noncentral chi-squared is the central one,
    // to the accuracy of the incomplete gamma function.
    for (double x : {0.3, 2.0, 9.0, 40.0})
        EXPECT_NEAR(DProbChiNc(x, 4.5, 0), DProbChi(x, 4.5), 1e-10) << x;
    // A noncentrality too large to converge in 1000 terms: Patnaik's value.
    const double c = 1 + 1e6 / (3 + 1e6);
    EXPECT_EQ(DProbChiNc(1e6, 3, 1e6), DProbChi(1e6 / c, (3 + 1e6) / c));

    // Noncentralities too large for 1000 terms: the noncentral t summed from
    // its largest Poisson weight (mpmath: 0.5092609870284723, where the
    // normal approximation gives 0.526), the noncentral beta Patnaik's
    // approximation.
    EXPECT_NEAR(DProbTNc(210, 8, 200), 0.5092609870284723, 1e-13);
    const double x = 0.99, a = 2, b = 3, lambda = 1e6;
    EXPECT_EQ(DProbBetaNc(x, a, b, lambda),
              DProbF(x * 2 * a * b / ((2 * a + lambda) * a * (1 - x)),
                     (2 * a + lambda) * (2 * a + lambda) / (2 * a + 2 * lambda), 2 * b));

    EXPECT_EQ(DProbBeta(0, 2, 3), 0.0);
    EXPECT_EQ(DProbBeta(1, 2, 3), 1.0);
    EXPECT_EQ(DProbBeta(0.5, -2, 3), 0.0);
    EXPECT_EQ(DDensBeta(1, 2, 3), 0.0);
    EXPECT_EQ(DProbBetaNc(1, 2, 3, 4), 1.0);
    EXPECT_EQ(DProbBetaNc(0.5, 2, 3, -4), 0.0);

    EXPECT_EQ(DProbLogNormal(0), 0.0);
    EXPECT_EQ(DDensLogNormal(-1), 0.0);
    EXPECT_EQ(DProbExp(-1, 2), 0.0);
    EXPECT_EQ(DDensExp(0, 2), 0.0);
    EXPECT_EQ(DProbPareto(1, 1, 2), 0.0);
    EXPECT_EQ(DDensPareto(0.5, 1, 2), 0.0);
    EXPECT_EQ(DProbWeibull(0, 1, 2), 0.0);
    EXPECT_EQ(DDensWeibull(-1, 1, 2), 0.0);
    EXPECT_EQ(DProbInvGaussian(0, 1, 2), 0.0);
    EXPECT_EQ(DDensInvGaussian(-1, 1, 2), 0.0);
}

TEST(Distributions, InverseGaussianWithLargeShapeStaysFinite)
{
    // e^(2 lambda/mu) alone overflows past 2 lambda/mu = 709.
    EXPECT_NEAR(DProbInvGaussian(1, 1, 400), 0.5099673351883, 1e-12);
    EXPECT_NEAR(DProbInvGaussian(1, 1, 1e6), 0.5001994710903330, 1e-12);
    EXPECT_EQ(DProbInvGaussian(100, 1, 1e4), 1.0);
    EXPECT_GT(DProbInvGaussian(0.9, 1, 1e4), 0.0);
    EXPECT_LT(DProbInvGaussian(0.9, 1, 1e4), 1e-20);
}

// Each pair of tails adds up to 1 to rounding over a grid of shapes and
// arguments reaching far into both tails, and the upper tail stays positive
// wherever the lower one is short of 1 by more than the rounding.
TEST(Distributions, InverseGaussianAndNoncentralTTailsAddUpToOne)
{
    int checked = 0;
    for (double mu : {0.01, 1.0, 300.0})
        for (double lambda : {1e-9, 1e-3, 0.5, 4.0, 1e3, 1e7})
            for (double m : {1e-4, 0.1, 0.5, 0.9, 1.0, 1.1, 2.0, 10.0, 1e3, 1e6}) {
                const double x = mu * m;
                const double lower = DProbInvGaussian(x, mu, lambda), upper = DTailProbInvGaussian(x, mu, lambda);
                EXPECT_NEAR(lower + upper, 1.0, 1e-15) << x << " " << mu << " " << lambda;
                EXPECT_GE(upper, 0.0);
                if (lower < 1.0 - 1e-15) {
                    EXPECT_GT(upper, 0.0) << x << " " << mu << " " << lambda;
                }
                ++checked;
            }
    for (double df : {0.7, 3.0, 40.5, 1e3})
        for (double delta : {-20.0, -2.0, 0.5, 8.0})
            for (double t : {-300.0, -10.0, -1.0, 0.0, 1.0, 10.0, 300.0}) {
                const double lower = DProbTNc(t, df, delta), upper = DTailProbTNc(t, df, delta);
                EXPECT_NEAR(lower + upper, 1.0, 1e-12) << t << " " << df << " " << delta;
                EXPECT_GE(upper, 0.0);
                // The series of the distribution function stops on an
                // absolute bound, short of 1 by up to 1e-14.
                if (lower < 1.0 - 1e-12) {
                    EXPECT_GT(upper, 0.0) << t << " " << df << " " << delta;
                }
                ++checked;
            }
    EXPECT_EQ(checked, 292);
    EXPECT_EQ(DTailProbInvGaussian(0, 1, 2), 1.0);
    EXPECT_EQ(DTailProbInvGaussian(std::numeric_limits<double>::infinity(), 1, 2), 0.0);
}

TEST(Distributions, VonMisesAndKernels)
{
    EXPECT_EQ(DProbMises(0, 1, 2), 0.0);
    EXPECT_EQ(DProbMises(kTwoPi, 1, 2), 1.0);
    // A negative concentration is outside the family: NaN, as the variate.
    EXPECT_TRUE(std::isnan(DProbMises(1, 1, -2)));
    EXPECT_NEAR(DProbMises(2, 0, 1e-13), 2 / kTwoPi, 1e-16);
    EXPECT_EQ(DDensMises(-0.1, 1, 2), 0.0);
    EXPECT_EQ(DDensMises(kTwoPi, 1, 2), 0.0);
    EXPECT_TRUE(std::isnan(DDensMises(1, 1, -2)));
    // Concentrations far beyond the series' reach answer at once.
    EXPECT_EQ(DProbMises(3, 1, 1e15), 1.0);
    EXPECT_NEAR(DProbMises(1, 1, 1e15), 0.5, 1e-15);
    EXPECT_NEAR(DQuanMises(0.5, 1, 1e12), 1.0, 1e-10);
    // A concentration whose I0 overflows a double still has its density.
    EXPECT_NEAR(DDensMises(1, 1, 1000), 12.614084961627447, 1e-12);

    EXPECT_EQ(DDensKernel(1, 'E'), 0.0);
    EXPECT_EQ(DDensKernel(0, 'B'), 0.9375);
    EXPECT_EQ(DDensKernel(3, 'N'), DDensNormal(3));
    EXPECT_EQ(DDensKernel(0, 'X'), 0.0);
    // Each kernel by each of its letters.
    const struct {
        int code;
        double x, value;
    } kernels[] = {{'e', 0.5, 0.5625}, {'q', 0.5, 0.52734375}, {'T', -0.25, 0.75}, {'t', 0.25, 0.75},
                   {'R', 0.9, 0.5},    {'u', -0.9, 0.5},       {'U', 1, 0},        {'g', 0, DDensNormal(0)},
                   {'b', -1, 0},       {'Q', 0, 0.9375}};
    for (const auto &k : kernels)
        EXPECT_EQ(DDensKernel(k.x, k.code), k.value) << static_cast<char>(k.code);
}

TEST(Distributions, GeneralizedDensitiesShareTheirBesselFactor)
{
    // The same nu and delta gamma with another delta/gamma ratio: the cached
    // Bessel factor serves both, the ratio is the current one's.
    const double first = DDensGIG(1.3, 0.7, 2, 3);
    const double second = DDensGIG(1.3, 0.7, 3, 2);
    EXPECT_NEAR(first, 0.2937709126621923, 1e-12);
    EXPECT_NEAR(second, 0.6277061735941885, 1e-12);
    EXPECT_EQ(DDensGIG(1.3, 0.7, 2, 3), first);
    // delta gamma = 0: the gamma and inverse gamma limits.
    EXPECT_EQ(DDensGIG(1.5, 2, 0, 2), DDensGamma(1.5, 2, 2));
    EXPECT_EQ(DDensGIG(1.5, -2, 2, 0), DDensRGamma(1.5, 2, 2));
    EXPECT_EQ(DDensGIG(0, 2, 1, 1), 0.0);
    // delta = 0 and nu = 1: the closed form.
    EXPECT_NEAR(DDensGH(0.5, 1, 0, 2, 1), 4 / (2 * std::sqrt(5.0)) * std::exp(0.5 - std::sqrt(5.0) * 0.5), 1e-15);
}

TEST(Distributions, NaNParametersGiveNaN)
{
    for (double (*f)(double) : {DProbLogNormal, DDensLogNormal, DProbCauchy, DDensCauchy})
        EXPECT_TRUE(std::isnan(f(kNaN)));
    for (double (*f)(double, double) : {DDensT, DProbChi, DTailProbChi, DDensChi, DProbExp, DDensExp}) {
        EXPECT_TRUE(std::isnan(f(kNaN, 2)));
        EXPECT_TRUE(std::isnan(f(1, kNaN)));
    }
    EXPECT_TRUE(std::isnan(DProbT(kNaN, 3)));
    EXPECT_TRUE(std::isnan(DTailProbT(kNaN, 3)));
    for (double (*f)(double, double, double) :
         {DProbTNc,         DProbChiNc,       DProbGamma,  DDensGamma,  DDensRGamma,       DProbF,
          DTailProbF,       DDensF,           DProbBeta,   DDensBeta,   DProbExtremeValue, DDensExtremeValue,
          DProbLogistic,    DDensLogistic,    DProbPareto, DDensPareto, DProbWeibull,      DDensWeibull,
          DProbInvGaussian, DDensInvGaussian, DProbMises,  DDensMises}) {
        EXPECT_TRUE(std::isnan(f(kNaN, 2, 3)));
        EXPECT_TRUE(std::isnan(f(0.5, kNaN, 3)));
        EXPECT_TRUE(std::isnan(f(0.5, 2, kNaN)));
    }
    for (double (*f)(double, double, double, double) : {DProbFNc, DProbBetaNc, DDensGIG}) {
        EXPECT_TRUE(std::isnan(f(kNaN, 2, 3, 1)));
        EXPECT_TRUE(std::isnan(f(0.5, kNaN, 3, 1)));
        EXPECT_TRUE(std::isnan(f(0.5, 2, kNaN, 1)));
        EXPECT_TRUE(std::isnan(f(0.5, 2, 3, kNaN)));
    }
    EXPECT_TRUE(std::isnan(DDensGH(0.5, 1, 2, 3, kNaN)));
    EXPECT_TRUE(std::isnan(DDensGH(kNaN, 1, 2, 3, 1)));
    EXPECT_TRUE(std::isnan(DDensKernel(kNaN, 'E')));
}
