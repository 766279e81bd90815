// Gamma, beta, error, Bessel and related functions against reference values
// (tests/data/transcendental/reference.csv, made by make_reference.py beside it),
// their fixed values at the edges of their domains, and NaN arguments.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "reference_data.h"
#include "yvprob.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
    std::string fn;
    double x, a, b, expected;
};

double Evaluate(const Case &c)
{
    const std::string &fn = c.fn;
    if (fn == "factorial")
        return DFactorial(c.x);
    if (fn == "binomial")
        return DBinomial(c.x, c.a);
    if (fn == "polygamma")
        return DPolyGamma(c.x, static_cast<int>(c.a));
    if (fn == "gammaP")
        return dGammaFunc(0, c.x, c.a);
    if (fn == "gammaQ")
        return dGammaFunc(1, c.x, c.a);
    if (fn == "betainc")
        return DBetaFunc(c.x, c.a, c.b);
    if (fn == "erf")
        return DErf(c.x);
    if (fn == "cerf_re" || fn == "cerf_im") {
        double re, im;
        c_erf(c.x, c.a, &re, &im);
        return fn == "cerf_re" ? re : im;
    }
    if (fn == "dawson")
        return DDawson(c.x);
    if (fn == "ei")
        return DExpInt(c.x);
    if (fn == "eie")
        return DExpInte(c.x);
    if (fn == "e1")
        return DExpInt1(c.x);
    if (fn == "bessel01")
        return DBessel01(c.x, static_cast<int>(c.a), static_cast<int>(c.b));
    if (fn == "besselnu")
        return DBesselNu(c.x, static_cast<int>(c.a), c.b);
    ADD_FAILURE() << "unknown function " << fn;
    return kNaN;
}

// The error allowed for one case.  Where a method limits the accuracy, the
// limit measured against the reference is the tolerance:
// - results through exp(log Gamma) (factorials from 20 on, binomials from
//   m = 50, shapes above 1000) carry log Gamma's rounding times its size;
// - polygamma: see polygamma_test.cpp, which covers every order;
// - the incomplete gamma series and continued fraction stop at 1e-11 for
//   shapes up to 1000, and run to the rounding of a double above;
// - the complex erf series stop at 1e-10;
// - J and Y above 4 have their phase x - pi/4 rounded, an absolute error
//   of a few ulps of x times the amplitude sqrt(2/(pi x)); of real order,
//   Steed's continued fractions lose about 1e-11 of the amplitude by
//   x = 1000;
// - Debye's expansion with four terms is good to about 1e-12 at x = 200.
double Tolerance(const Case &c)
{
    const std::string &fn = c.fn;
    const double mag = std::fabs(c.expected);
    if (fn == "factorial" || fn == "binomial")
        return 4e-15 * mag * std::max(1.0, std::log(std::max(mag, 1.0)));
    if (fn == "polygamma")
        return 4e-15 * mag;
    if (fn == "gammaP" || fn == "gammaQ") {
        if (c.a > 1000)
            return 1e-12 * mag;
        return 1e-10 * mag;
    }
    if (fn == "betainc")
        return 1e-10 * mag;
    if (fn == "cerf_re" || fn == "cerf_im")
        return 1e-9 * mag + 1e-14;
    if (fn == "ei" || fn == "eie" || fn == "e1")
        return (4e-15 + 2e-16 * std::fabs(c.x)) * mag;
    if (fn == "bessel01" || fn == "besselnu") {
        const double rel = fn == "bessel01" ? 1e-14 : 1e-10;
        const int type = static_cast<int>(c.a);
        if (type == 'J' || type == 'Y') {
            const double ampl = std::sqrt(2 / (M_PI * std::fabs(c.x)));
            return rel * mag + (fn == "bessel01" ? 4e-16 * std::fabs(c.x) : 1e-10) * ampl;
        }
        return rel * mag;
    }
    return 1e-14 * mag; // erf, dawson
}

} // namespace

TEST(TranscendentalFunctions, AgreeWithReferenceValues)
{
    const std::vector<std::string> lines = yvtest::ReferenceLines("transcendental/reference.csv");
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        Case c;
        fields >> c.fn >> c.x >> c.a >> c.b >> c.expected;
        ASSERT_FALSE(fields.fail()) << line;
        const double got = Evaluate(c);
        EXPECT_NEAR(got, c.expected, Tolerance(c)) << c.fn << "(" << c.x << ", " << c.a << ", " << c.b << ")";
    }
    EXPECT_GT(lines.size(), 1000u);
}

TEST(TranscendentalFunctions, FactorialBinomialPolygammaEdges)
{
    EXPECT_EQ(DFactorial(3.4), 6.0);
    EXPECT_EQ(DFactorial(0), 1.0);
    EXPECT_TRUE(std::isnan(DFactorial(-1)));
    EXPECT_DOUBLE_EQ(DFactorial(19.6), DGamma(21));
    EXPECT_EQ(DBinomial(5, 2), 10.0);
    EXPECT_EQ(DBinomial(5, 5), 1.0);
    EXPECT_EQ(DBinomial(30, 10), 30045015.0);
    EXPECT_EQ(DBinomial(5, -1), 0.0); // no subsets of a negative size
    EXPECT_EQ(DBinomial(5, 7), 0.0);
    EXPECT_EQ(DBinomial(30, 31), 0.0);
    EXPECT_NEAR(DPolyGamma(1, 0), -0.5772156649015329, 1e-15);
    EXPECT_EQ(DPolyGamma(0, 0), 0.0);
    EXPECT_EQ(DPolyGamma(1, -1), 0.0);
}

TEST(TranscendentalFunctions, IncompleteGammaAndBetaEdges)
{
    EXPECT_EQ(DGammaFunc(1, 0), 0.0);
    EXPECT_EQ(DGammaFunc(0, 2), 0.0);
    EXPECT_EQ(dGammaFunc(1, 0, 2), 1.0);
    EXPECT_EQ(DGammaFunc(2e11, 5), 1.0);
    EXPECT_EQ(dGammaFunc(1, 2e11, 5), 0.0);
    EXPECT_EQ(DGammaFunc(kInf, 5), 1.0);
    const double beta = std::exp(std::lgamma(2.5) + std::lgamma(3.5) - std::lgamma(6.0));
    EXPECT_NEAR(DBetaFunc(1, 2.5, 3.5), beta, 1e-15 * beta);
    EXPECT_EQ(DBetaFunc(0, 2.5, 3.5), 0.0);
    EXPECT_EQ(DBetaFunc(0.5, -1, 3.5), 0.0);
    EXPECT_EQ(dBetaFunc1(0.5, 0, 1), 0.0);
}

// B(a, b) where one shape dwarfs the other (values from mpmath at 700
// digits): the log-gamma difference lost its digits there, and was
// Inf - Inf past 1e305.
TEST(TranscendentalFunctions, CompleteBetaOfLopsidedShapes)
{
    const struct {
        double x, a, b, want;
    } rows[] = {
        {2, 1e308, 2, 0.0},
        {2, 2, 1e308, 0.0},
        {1, 1e200, 0.5, 1.772453850905516e-100},
        {1, 1e10, 2.5, 1.3293403879298858e-25},
        {1, 2.5, 1e10, 1.3293403879298858e-25},
        {1, 1e300, 1e-300, 9.999999999999999e+299},
        {1, 3e8, 2, 1.1111111074074075e-17},
        {1, 1e16, 3, 1.9999999999999993e-48},
        {0.5, 3, 1e10, 1.9999999994e-30},
    };
    for (const auto &r : rows)
        EXPECT_NEAR(DBetaFunc(r.x, r.a, r.b), r.want, 4e-15 * r.want) << r.x << ", " << r.a << ", " << r.b;
}

TEST(TranscendentalFunctions, ErrorFunctionAndIntegralsEdges)
{
    EXPECT_EQ(DErf(0), 0.0);
    // Tiny arguments keep their relative accuracy.
    EXPECT_DOUBLE_EQ(DErf(1e-300), 1.1283791670955126e-300);
    EXPECT_DOUBLE_EQ(DErf(-1e-17), -1.1283791670955126e-17);
    EXPECT_EQ(DErf(10), 1.0);
    EXPECT_EQ(DErf(-10), -1.0);
    double re, im;
    c_erf(0.7, 0, &re, &im);
    EXPECT_EQ(re, DErf(0.7));
    EXPECT_EQ(im, 0.0);
    c_erf(0, 7, &re, &im); // the asymptotic series for z = iy
    EXPECT_EQ(re, 0.0);
    EXPECT_GT(im, 1e19);
    EXPECT_EQ(DExpInt(0), -DBL_MAX);
    EXPECT_EQ(DExpInte(0), -DBL_MAX);
    EXPECT_EQ(DExpInt1(0), DBL_MAX);
    EXPECT_EQ(DExpInt(717), DBL_MAX);
    EXPECT_EQ(DExpInt(-800), -0.0);
    EXPECT_EQ(DDawson(0), 0.0);
    EXPECT_EQ(DDawson(1e-9), 1e-9);
    EXPECT_EQ(DDawson(1e8), 0.5e-8);
    EXPECT_EQ(DDawson(1e308), 0.0);
    EXPECT_EQ(DDawson(-2), -DDawson(2));
}

TEST(TranscendentalFunctions, BesselEdges)
{
    EXPECT_EQ(DBessel01(1e16, 'J', 0), DBL_MAX);
    EXPECT_EQ(DBessel01(-1e16, 'J', 1), DBL_MAX);
    EXPECT_EQ(DBessel01(1e16, 'Y', 0), DBL_MAX);
    EXPECT_EQ(DBessel01(0, 'K', 0), 0.0);
    EXPECT_EQ(DBessel01(-1, 'Y', 1), 0.0);
    EXPECT_EQ(DBessel01(1e-309, 'K', 1), DBL_MAX);
    EXPECT_EQ(DBessel01(800, 'I', 0), DBL_MAX);
    EXPECT_EQ(DBessel01(800, 'K', 1), 0.0);
    EXPECT_EQ(DBessel01(0, 'J', 0), 1.0);
    EXPECT_EQ(DBessel01(0, 'I', 1), 0.0);
    EXPECT_EQ(DBessel01(1, 'X', 0), 0.0);
    EXPECT_EQ(DBessel01(-1, 'k' + 100, 0), 0.0);
    EXPECT_EQ(DBessel01(-2, 'J', 0), DBessel01(2, 'J', 0));
    EXPECT_EQ(DBessel01(-2, 'J', 1), -DBessel01(2, 'J', 1));

    EXPECT_EQ(DBesselNu(3, 'K', -2.5), DBesselNu(3, 'K', 2.5));
    EXPECT_TRUE(std::isnan(DBesselNu(3, 'J', -0.5)));
    EXPECT_TRUE(std::isnan(DBesselNu(2e4, 'J', 0.5)));
    EXPECT_TRUE(std::isnan(DBesselNu(0, 'Y', 0.5)));
    EXPECT_TRUE(std::isnan(DBesselNu(-1, 'I', 0.5)));
    EXPECT_TRUE(std::isnan(DBesselNu(1, 'X', 0.5)));
    EXPECT_EQ(DBesselNu(0, 'I', 0), 1.0);
    EXPECT_EQ(DBesselNu(0, 'I', 2), 0.0);
    EXPECT_EQ(DBesselNu(0, 'J', 0), 1.0);
    EXPECT_EQ(DBesselNu(0, 'J', 1.5), 0.0);
    // Orders beyond a million recurrence steps: J below, Y and K beyond
    // the doubles there.
    EXPECT_EQ(DBesselNu(3, 'J', 1e9), 0.0);
    EXPECT_EQ(DBesselNu(3, 'Y', 2e6), -INFINITY);
    EXPECT_EQ(DBesselNu(3, 'K', -1e300), INFINITY);
    // A negative integer order is the positive one for I.
    EXPECT_EQ(DBesselNu(2.5, 'I', -3), DBesselNu(2.5, 'I', 3));
    // K beyond the range where e^-x underflows: 0 unscaled, finite scaled.
    EXPECT_EQ(DBesselNu(800, 'K', 0.5), 0.0);
    EXPECT_NEAR(DBesselNu(800, 'K' + 100, 0.5), std::sqrt(M_PI / 1600), 1e-15);
    // The Chebyshev sum: t outside (-1.1, 1.1) or no terms give 0.
    EXPECT_EQ(dcsevl(1.2, bj0cs, 13), 0.0);
    EXPECT_EQ(dcsevl(0.5, bj0cs, 0), 0.0);
}

TEST(TranscendentalFunctions, NaNArgumentsGiveNaN)
{
    for (double (*f)(double) : {DFactorial, DErf, DDawson, DExpInt, DExpInt1, DExpInte})
        EXPECT_TRUE(std::isnan(f(kNaN)));
    EXPECT_TRUE(std::isnan(DBinomial(kNaN, 2)));
    EXPECT_TRUE(std::isnan(DBinomial(5, kNaN)));
    EXPECT_TRUE(std::isnan(DPolyGamma(kNaN, 1)));
    EXPECT_TRUE(std::isnan(DGammaFunc(kNaN, 2)));
    EXPECT_TRUE(std::isnan(DGammaFunc(2, kNaN)));
    EXPECT_TRUE(std::isnan(dGammaFunc(1, 2, kNaN)));
    EXPECT_TRUE(std::isnan(DBetaFunc(kNaN, 2, 3)));
    EXPECT_TRUE(std::isnan(DBetaFunc(0.5, kNaN, 3)));
    EXPECT_TRUE(std::isnan(DBetaFunc(0.5, 2, kNaN)));
    EXPECT_TRUE(std::isnan(dBetaFunc1(0.5, 2, kNaN)));
    double re, im;
    c_erf(kNaN, 1, &re, &im);
    EXPECT_TRUE(std::isnan(re) && std::isnan(im));
    c_erf(1, kNaN, &re, &im);
    EXPECT_TRUE(std::isnan(re) && std::isnan(im));
    for (int type : {int('I'), int('J'), int('K'), int('Y'), 'I' + 100, 'K' + 100}) {
        EXPECT_TRUE(std::isnan(DBessel01(kNaN, type, 0))) << type;
        EXPECT_TRUE(std::isnan(DBesselNu(kNaN, type, 1.5))) << type;
        EXPECT_TRUE(std::isnan(DBesselNu(2, type, kNaN))) << type;
    }
}
