// log(e^z K_nu(z)) at orders and arguments from 1e-300 to 1e300, products
// beyond the doubles included, against 50-digit values
// (tests/data/bessel/log_k.csv, made by make_log_k.py beside it), and the
// bits of the Bessel routine kept wherever it gives a finite K.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/math_constants.h"
#include "numerics/bessel_internal.h"
#include "reference_data.h"
#include "yvprob.h"

namespace {

TEST(BesselLogK, MatchesReferenceAtEveryScale)
{
    const std::vector<std::string> lines = yvtest::ReferenceLines("bessel/log_k.csv");
    ASSERT_FALSE(lines.empty());
    int rows = 0;
    for (size_t k = 1; k < lines.size(); ++k) { // past the header
        std::istringstream fields(lines[k]);
        double nu, a, b, want;
        fields >> nu >> a >> b >> want;
        const double got = LogBesselKScaledProduct(nu, a, b);
        // The absolute error of the logarithm is the relative error of K;
        // beyond 1 the logarithm's own rounding sets the scale.
        EXPECT_LE(std::fabs(got - want), 4e-15 * std::fmax(1.0, std::fabs(want)))
            << "nu = " << nu << ", z = " << a << " * " << b << ": " << got << ", want " << want;
        // The sign of the order does not matter.
        EXPECT_EQ(LogBesselKScaledProduct(-nu, a, b), got);
        ++rows;
    }
    EXPECT_GT(rows, 200);
}

TEST(BesselLogK, KeepsTheRoutinesBitsWhereTheyAreFinite)
{
    int finite = 0;
    for (double nu : {0.0, 0.3, 1.0, 2.5, 10.0, 150.0})
        for (double z : {1e-300, 1e-10, 0.3, 1.0, 2.5, 10.0, 150.0, 1e4, 1e300}) {
            const double ke = DBesselNu(z, 'K' + 100, nu);
            if (!(std::isfinite(ke) && ke > 0))
                continue;
            ++finite;
            EXPECT_EQ(LogBesselKScaledProduct(nu, z, 1.0), std::log(ke)) << nu << ", " << z;
        }
    EXPECT_GT(finite, 40);
}

} // namespace

namespace {

// The GIG and GH densities where the Bessel factor leaves the doubles
// (values from tests/data/bessel/make_far_densities.py).  At an order nu the
// terms of the density's logarithm reach nu log(...), so that its relative
// error grows like 1e-16 nu (and like 1e-16 times the logarithms of the
// parameters).
TEST(BesselLogK, GigAndGhDensitiesWhereTheBesselFactorLeavesTheDoubles)
{
    struct Row {
        double x, nu, delta, gamma, beta; // beta NaN: the GIG
        double want, tol;
    };
    const double gig = NAN;
    const Row rows[] = {
        {1, 0.5, 1e300, 1e300, gig, 3.989422804014327e+299, 1e-14},
        {1e-300, 2.5, 1e-200, 1e-200, gig, 0, 0},
        {2, 1e10, 1e5, 1e5, gig, 0, 0},
        {1, 1, 1e300, 1e300, 0, 0.39894228040143268, 1e-14},
        {1e-300, 0.5, 1e-200, 1e-200, 1e-100, 2.1991758181138266e-198, 5e-14},
        {3, 1e6, 1e3, 1e3, 0.5, 0.13194584772881684, 1e-9},
        {1, 1e10, 1e10, 1e-10, 0, 2.8209479178445671e-16, 1e-4},
    };
    for (const Row &r : rows) {
        const double got =
            std::isnan(r.beta) ? DDensGIG(r.x, r.nu, r.delta, r.gamma) : DDensGH(r.x, r.nu, r.delta, r.gamma, r.beta);
        EXPECT_NEAR(got, r.want, r.tol * r.want)
            << r.x << ", " << r.nu << ", " << r.delta << ", " << r.gamma << ", " << r.beta;
    }
}

} // namespace

namespace {

// The GH density at orders |nu| from 1e4 to 1e307 (tests/data/bessel/
// gh_large_order.csv, made by make_gh_large_order.py beside it, at
// hundreds of digits): its logarithm is a difference of terms of size
// nu log nu, which the large-order form cancels before it rounds. The
// error left is that of the terms that cancel at the density's mode (beta
// x against nu log(alpha/gamma)), about 1e-16 of them, as much as the
// rounding of nu, x and beta themselves moves the density; 0 where it
// underflows.
TEST(BesselLogK, GhDensityAtLargeOrders)
{
    const std::vector<std::string> lines = yvtest::ReferenceLines("bessel/gh_large_order.csv");
    int rows = 0, nonzero = 0;
    double worst = 0.0;
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        double x, nu, delta, gamma, beta;
        std::string text;
        if (!(fields >> x >> nu >> delta >> gamma >> beta >> text))
            continue;
        const double want = std::stod(text), got = DDensGH(x, nu, delta, gamma, beta);
        ++rows;
        if (want == 0.0) {
            EXPECT_LE(got, 0x1p-1022) << x << ", " << nu << ", " << delta << ", " << gamma << ", " << beta;
            continue;
        }
        ++nonzero;
        // The density's own sensitivity to the rounding of its parameters:
        // d log f / d log nu is about nu log((gamma^2 + beta^2) / gamma^2)
        // (nu log(1 + (x / delta)^2) for nu < 0), d log f / d log x about
        // beta x.
        const double terms = std::fabs(nu * std::log1p((beta / gamma) * (beta / gamma))) + std::fabs(beta * x) +
            (nu < 0 ? std::fabs(nu * std::log1p((x / delta) * (x / delta))) : 0.0);
        const double err = std::fabs(got / want - 1);
        worst = std::fmax(worst, err / (1e-13 + 4e-16 * terms));
        EXPECT_LE(err, 1e-13 + 4e-16 * terms)
            << x << ", " << nu << ", " << delta << ", " << gamma << ", " << beta << ": " << got << ", want " << want;
    }
    EXPECT_EQ(rows, 408);
    EXPECT_GT(nonzero, 100);
    std::printf("GH density at large orders: worst error %.3g of its bound over %d values\n", worst, nonzero);
}

} // namespace

namespace {

// J, Y and K of real order where the recurrences meet the ends of the
// doubles (tests/data/bessel/extremes.csv, made by make_extremes.py beside
// it): J and K at arguments down to 5e-324, J at orders past a million, Y
// beyond the largest double, Y at orders 2e4 to 1e5 about the turning
// point.  Y there oscillates with the amplitude sqrt(2/(pi sqrt(x^2 -
// nu^2))) (about nu^(-1/3) at the turning point), against which its error
// is measured.
TEST(BesselExtremes, MatchReferenceWhereTheRecurrencesMeetTheEnds)
{
    const std::vector<std::string> lines = yvtest::ReferenceLines("bessel/extremes.csv");
    ASSERT_FALSE(lines.empty());
    int rows = 0;
    for (size_t k = 1; k < lines.size(); ++k) { // past the header
        std::istringstream fields(lines[k]);
        std::string type, text;
        double x, nu;
        fields >> type >> x >> nu >> text;
        const double want = std::stod(text);
        const double got = DBesselNu(x, type == "Ke" ? 'K' + 100 : type[0], nu);
        ++rows;
        if (std::isinf(want) || want == 0.0) {
            EXPECT_EQ(got, want) << type << "(" << x << ", " << nu << ")";
            continue;
        }
        // Temme's series for K below x = 2 leaves 2e-14 at x = 1e-300.  Y
        // past the turning point through Steed's method: its continued
        // fraction for J'/J takes some x steps, and leaves about 1e-11 x of
        // the amplitude.
        double scale = std::fabs(want), tol = type[0] == 'K' ? 5e-14 : 1e-14;
        if (type == "Y" && nu >= 1e4 && x >= nu) {
            scale = std::sqrt(2.0 / (kPi * std::sqrt(std::fmax(x * x - nu * nu, std::pow(nu, 4.0 / 3)))));
            tol = 1e-11 * x;
        } else if (type == "Y" && nu >= 1e4) {
            tol = 1e-17 * nu; // the forward recurrence's nu steps
        }
        EXPECT_LE(std::fabs(got - want), tol * scale)
            << type << "(" << x << ", " << nu << "): " << got << ", want " << want;
    }
    EXPECT_GT(rows, 70);
}

} // namespace
