// Continuous random variates from the uniforms and normals of the current
// generator.
//
// - Gamma, shape below 1: Ahrens and Dieter (1974), "Computer methods for
//   sampling from gamma, beta, Poisson and binomial distributions",
//   Computing 12, algorithm GS.
// - Gamma, shape above 1: Cheng and Feast (1979), "Some simple gamma variate
//   generators", Applied Statistics 28, algorithms GKM1 (shape up to 2.5)
//   and GKM2.
// - Inverse Gaussian: Michael, Schucany and Haas (1976), "Generating random
//   variates using transformations with multiple roots", The American
//   Statistician 30.
// - Von Mises: Best and Fisher (1979), "Efficient simulation of the von
//   Mises distribution", Applied Statistics 28.
// - Pareto, Weibull: inversion, one uniform each.
// - Stable: Chambers, Mallows and Stuck (1976), "A method for simulating
//   stable random variables", JASA 71.
// Every function draws exactly the uniforms its method needs, in the order
// given; invalid parameters (NaN among them) give NaN without a draw.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/math_constants.h"
#include "numerics/probability_conventions.h"
#include "numerics/random_fill.h"
#include "numerics/random_internal.h"
#include "yvprob.h"
#include "yvrandom.h"

namespace {

constexpr double kE = 2.718281828459045;

// Above this concentration the von Mises set-up has lost its digits
// (r - 1 is about 1 / (2 kappa)); the angle is then normal about pi with
// variance 1 / kappa, which differs from the von Mises by O(1 / kappa^2).
constexpr double kMisesNormalLimit = 1e8;
constexpr double kMisesUniformLimit = 1e-300;
constexpr double kMisesSmall = 1e-3;
constexpr double kLeastDenormal = 4.9406564584124654e-324;

// The set-up of Cheng and Feast's methods for shape a > 1: a - 1,
// (a - 1 / (6a)) / (a - 1), 2 / (a - 1) and the root of a.
struct GkmSetUp {
    double a1, c, m, rootA;
};

// The set-up for shape a > 1; the set-up of the shape last used is kept
// for the next call.
inline const GkmSetUp &GkmSetUpOf(double a)
{
    static double s_a = 0.0;
    static GkmSetUp s_setUp;
    if (a != s_a) {
        s_a = a;
        s_setUp.a1 = a - 1.0;
        s_setUp.c = (a - 1.0 / (6.0 * a)) / s_setUp.a1;
        s_setUp.m = 2.0 / s_setUp.a1;
        s_setUp.rootA = std::sqrt(a);
    }
    return s_setUp;
}

// Gamma of shape a > 1 and scale 1 by GKM2 (gkm2) or GKM1, drawing its
// uniforms from uniform().
template <bool gkm2, typename Uniform>
double Gkm(const GkmSetUp &s, Uniform uniform)
{
    for (;;) {
        const double u1 = uniform();
        const double u2 = uniform();
        double u = u1;
        if constexpr (gkm2) {
            u = u2 + (1.0 - 1.86 * u1) / s.rootA;
            if (!(u > 0.0 && u < 1.0))
                continue;
        }
        const double w = s.c * u2 / u;
        if (s.m * u + w + 1.0 / w < s.m + 2.0 || s.m * std::log(u) - std::log(w) + w < 1.0)
            return s.a1 * w;
    }
}

// n draws of Gkm<gkm2> divided by b, written row by row into m from row
// i, column j on (the position moves on). The pairs of uniforms are drawn
// in batches and tested without a branch per pair, the logarithms only for
// the pairs the first test leaves open; the accepted pairs give the draws in
// their order. A batch holds no more pairs than draws still wanted, so the
// uniforms used are exactly those of n single draws.
template <bool gkm2, typename Uniform>
void GkmFill(const GkmSetUp &s, double b, double **m, int c, int &i, int &j, int64_t n, Uniform uniform)
{
    constexpr int kBatch = 512;
    double us[kBatch], ws[kBatch], x[kBatch];
    int open[kBatch];
    bool accept[kBatch];
    while (n > 0) {
        const int batch = static_cast<int>(std::min<int64_t>(n, kBatch));
        for (int k = 0; k < batch; ++k) {
            us[k] = uniform();
            ws[k] = uniform();
        }
        int opened = 0;
        for (int k = 0; k < batch; ++k) {
            const double u1 = us[k], u2 = ws[k];
            double u = u1;
            bool inside = true;
            if constexpr (gkm2) {
                u = u2 + (1.0 - 1.86 * u1) / s.rootA;
                inside = u > 0.0 && u < 1.0;
            }
            const double w = s.c * u2 / u;
            const bool quick = s.m * u + w + 1.0 / w < s.m + 2.0;
            us[k] = u;
            ws[k] = w;
            accept[k] = inside && quick;
            open[opened] = k;
            opened += inside && !quick;
        }
        for (int o = 0; o < opened; ++o) {
            const int k = open[o];
            accept[k] = s.m * std::log(us[k]) - std::log(ws[k]) + ws[k] < 1.0;
        }
        int drawn = 0;
        for (int k = 0; k < batch; ++k) {
            x[drawn] = s.a1 * ws[k] / b;
            drawn += accept[k];
        }
        for (int k = 0; k < drawn; ++k) {
            m[i][j] = x[k];
            if (++j == c) {
                j = 0;
                ++i;
            }
        }
        n -= drawn;
    }
}

// Gamma with shape a > 0 (finite) and scale 1; with pLog, its logarithm
// too, which keeps a draw of a tiny shape that underflows (p^(1/a) with
// a = 1e-10).
double GammaShape(double a, double *pLog = nullptr)
{
    if (a < 1.0) {
        const double c = (a + kE) / kE;
        for (;;) {
            const double p = c * RanUniform();
            const double u2 = RanUniform();
            if (p <= 1.0) {
                const double x = std::pow(p, 1.0 / a);
                if (-std::log(u2) >= x) {
                    if (pLog)
                        *pLog = std::log(p) / a;
                    return x;
                }
            } else {
                const double x = -std::log((c - p) / a);
                if (u2 <= std::pow(x, a - 1.0)) {
                    if (pLog)
                        *pLog = std::log(x);
                    return x;
                }
            }
        }
    }
    if (pLog) {
        const double x = GammaShape(a);
        *pLog = std::log(x);
        return x;
    }
    if (a == 1.0)
        return -std::log(RanUniform());
    // Past about 1e15 the acceptance test below can no longer tell its terms
    // of order 1/a from rounding, and may never accept. There the
    // Wilson-Hilferty cube of a normal is exact to far below the resolution
    // of the result.
    if (a > 1e12) {
        const double s = 1.0 / (9.0 * a);
        const double t = 1.0 - s + DRanNormal() * std::sqrt(s);
        return a * t * t * t;
    }
    const GkmSetUp setUp = GkmSetUpOf(a);
    if (s_fnDRanu == DRan_MWC8222_52) {
        // The default generator steps its words in locals meanwhile.
        uint32_t index = s_mwc.index, carry = s_mwc.carry;
        auto uniform = [&] { return Mwc52Step(s_mwc.q, index, carry); };
        const double x = a > 2.5 ? Gkm<true>(setUp, uniform) : Gkm<false>(setUp, uniform);
        s_mwc.index = index;
        s_mwc.carry = carry;
        return x;
    }
    return a > 2.5 ? Gkm<true>(setUp, s_fnDRanu) : Gkm<false>(setUp, s_fnDRanu);
}

} // namespace

double DRanExp(double lambda)
{
    if (!(lambda > 0.0 && lambda < INFINITY))
        return DomainNaN();
    return -std::log(RanUniform()) / lambda;
}

double DRanGamma(double a, double b)
{
    if (!(a > 0.0 && a < INFINITY) || !(b > 0.0 && b < INFINITY))
        return DomainNaN();
    return GammaShape(a) / b;
}

double **MatRanGamma(double **m, int r, int c, double a, double b)
{
    if (r <= 0 || c <= 0)
        return m;
    // Shapes above 1 (but for the huge ones) take the batched loop; the
    // others, and invalid parameters, one DRanGamma per element.
    if (a > 1.0 && a <= 1e12 && b > 0.0) {
        const GkmSetUp setUp = GkmSetUpOf(a);
        const int64_t n = static_cast<int64_t>(r) * c;
        int i = 0, j = 0;
        if (s_fnDRanu == DRan_MWC8222_52) {
            uint32_t index = s_mwc.index, carry = s_mwc.carry;
            auto uniform = [&] { return Mwc52Step(s_mwc.q, index, carry); };
            if (a > 2.5)
                GkmFill<true>(setUp, b, m, c, i, j, n, uniform);
            else
                GkmFill<false>(setUp, b, m, c, i, j, n, uniform);
            s_mwc.index = index;
            s_mwc.carry = carry;
        } else if (a > 2.5) {
            GkmFill<true>(setUp, b, m, c, i, j, n, s_fnDRanu);
        } else {
            GkmFill<false>(setUp, b, m, c, i, j, n, s_fnDRanu);
        }
        return m;
    }
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            m[i][j] = DRanGamma(a, b);
    return m;
}

double DRanChi(double df)
{
    if (!(df > 0.0))
        return DomainNaN();
    // Half the least denormal rounds to 0: a gamma draw of a shape that
    // small is 0 in double precision.
    if (0.5 * df == 0.0)
        return 0.0;
    return DRanGamma(0.5 * df, 0.5);
}

double DRanStudentT(double df)
{
    if (!(df > 0.0 && df < INFINITY))
        return DomainNaN();
    const double z = DRanNormal();
    // Half the least denormal rounds to 0 (a chi-squared draw of 0): the
    // t draw is infinite, of the normal's sign.
    if (0.5 * df == 0.0)
        return std::copysign(INFINITY, z);
    return z * std::sqrt(df / DRanGamma(0.5 * df, 0.5));
}

double DRanT(int df)
{
    if (df <= 0)
        return DomainNaN();
    const double z = DRanNormal();
    return z * std::sqrt(df / DRanChi(df));
}

double DRanF(double df1, double df2)
{
    if (!(df1 > 0.0 && df1 < INFINITY) || !(df2 > 0.0 && df2 < INFINITY))
        return DomainNaN();
    // The chi-squared draws as DRanChi makes them, gamma draws of shape
    // df/2 over 1/2; where df times a draw overflows (df near 1e308) or
    // underflows, the ratio of the two means-scaled draws instead.
    // Half the least denormal would round to 0: its shape is kept there.
    const double h1 = std::fmax(0.5 * df1, kLeastDenormal);
    const double h2 = std::fmax(0.5 * df2, kLeastDenormal);
    const double g1 = GammaShape(h1);
    const double g2 = GammaShape(h2);
    const double r = df2 * (g1 / 0.5) / (df1 * (g2 / 0.5));
    if (r > 0.0 && r < INFINITY)
        return r;
    const double q = (g1 / h1) / (g2 / h2);
    if (!std::isnan(q))
        return q;
    // Both draws underflowed to 0 (shapes below about 1e-300): g1/(g1 + g2)
    // is then a beta draw of tiny shapes, 1 with probability h1/(h1 + h2)
    // and 0 otherwise, and the ratio infinite or 0.
    return RanUniform() * (h1 + h2) < h1 ? INFINITY : 0.0;
}

double DRanBeta(double a, double b)
{
    if (!(a > 0.0 && a < INFINITY) || !(b > 0.0 && b < INFINITY))
        return DomainNaN();
    double logX, logY;
    const double x = GammaShape(a, &logX);
    const double y = GammaShape(b, &logY);
    if (x > 0.0 && y > 0.0)
        return x / (y + x);
    // Draws of tiny shapes underflow: x/(x + y) from their logarithms.
    const double d = logY - logX;
    if (std::isnan(d)) {
        // Both logarithms -Inf (shapes near the least denormal): the beta
        // of shapes tending to 0 is 1 with probability a/(a + b), else 0.
        return RanUniform() * (a + b) < a ? 1.0 : 0.0;
    }
    return d <= 0.0 ? 1.0 / (1.0 + std::exp(d)) : std::exp(-d) / (1.0 + std::exp(-d));
}

// Pareto and Weibull by inversion of their distribution functions.
// Parameters outside (0, Inf) give NaN before any uniform is drawn.
double DRanPareto(double k, double a)
{
    if (!(k > 0.0 && k < INFINITY) || !(a > 0.0 && a < INFINITY))
        return DomainNaN();
    return DQuanPareto(RanUniform(), k, a);
}

double DRanWeibull(double a, double b)
{
    if (!(a > 0.0 && a < INFINITY) || !(b > 0.0 && b < INFINITY))
        return DomainNaN();
    return DQuanWeibull(RanUniform(), a, b);
}

double DRanExtremeValue(double mu, double sigma)
{
    if (std::isinf(mu) || !(sigma > 0.0 && sigma < INFINITY))
        return DomainNaN();
    return mu - sigma * std::log(-std::log(RanUniform()));
}

double DRanLogistic(void) { return -std::log(1.0 / RanUniform() - 1.0); }

double DRanLogNormal(void) { return std::exp(DRanNormal()); }

double DRanCauchy(void) { return DRanStudentT(1.0); }

double DRanInvGaussian(double mu, double lambda)
{
    if (!(mu > 0.0 && mu < INFINITY) || !(lambda > 0.0 && lambda < INFINITY))
        return DomainNaN();
    // With y = mu z^2 and w = y/lambda, the smaller root
    // mu + mu (y - sqrt(4 lambda y + y^2)) / (2 lambda) is
    // mu (2 / (sqrt(w) + sqrt(4 + w)))^2, free of the cancellation that
    // makes it negative for y far above lambda, and for w above 1 it is
    // (lambda / z^2) (2 / (1 + sqrt(1 + 4/w)))^2, which neither y nor
    // mu/lambda can overflow.
    const double z = DRanNormal();
    const double z2 = z * z;
    const double w = z2 * (mu / lambda);
    double x;
    if (w <= 1.0) {
        const double f = 2.0 / (std::sqrt(w) + std::sqrt(4.0 + w));
        x = mu * f * f;
    } else {
        const double f = 2.0 / (1.0 + std::sqrt(1.0 + 4.0 / w));
        x = lambda / z2 * f * f;
    }
    if (RanUniform() >= mu / (mu + x))
        x = mu * (mu / x);
    return x;
}

double DRanMises(double kappa)
{
    if (!(kappa >= 0.0))
        return DomainNaN();
    // No concentration, or too little to change the density in double
    // precision (exp(kappa cos x) is 1 to within kappa): the angle is
    // uniform.
    if (kappa < kMisesUniformLimit)
        return kTwoPi * RanUniform();
    if (kappa > kMisesNormalLimit)
        return kPi + DRanNormal() / std::sqrt(kappa);
    const double tau = 1.0 + std::sqrt(1.0 + 4.0 * kappa * kappa);
    // rho = (tau - sqrt(2 tau)) / (2 kappa); for small kappa both terms are
    // near 2 and the difference loses every digit (rho 0, then r infinite and
    // the loop below never accepting), so there it is taken in the form
    // 2 kappa / (tau + sqrt(2 tau)), which is the same number.
    const double rho =
        kappa < kMisesSmall ? 2.0 * kappa / (tau + std::sqrt(2.0 * tau)) : (tau - std::sqrt(2.0 * tau)) / (2.0 * kappa);
    const double r = (1.0 + rho * rho) / (2.0 * rho);
    double f;
    for (;;) {
        const double z = std::cos(kPi * RanUniform());
        f = (1.0 + r * z) / (r + z);
        const double c = kappa * (r - f);
        const double u2 = RanUniform();
        if (u2 < c * (2.0 - c) || std::log(c / u2) >= c - 1.0)
            break;
    }
    return RanUniform() > 0.5 ? kPi + std::acos(f) : kPi - std::acos(f);
}

double DRanStable(double alpha, double beta)
{
    if (!(alpha > 0.0 && alpha <= 2.0) || !(beta >= -1.0 && beta <= 1.0))
        return DomainNaN();
    const double v = kPi * (RanUniform() - 0.5);
    const double w = -std::log(RanUniform());
    if (alpha != 1.0) {
        const double b = -kHalfPi * beta * (1.0 - std::fabs(1.0 - alpha)) / alpha;
        const double x = std::sin(alpha * (v - b)) *
            std::pow(std::cos((1.0 - alpha) * v + alpha * b) / w, (1.0 - alpha) / alpha) /
            std::pow(std::cos(v), 1.0 / alpha);
        if (!std::isnan(x))
            return x;
        // For a tiny alpha both powers overflow (or underflow): their
        // quotient from the logarithms.
        const double s = alpha * (v - b);
        const bool small = std::fabs(s) < 1e-8;
        const double logSin = small ? std::log(alpha) + std::log(std::fabs(v - b)) : std::log(std::fabs(std::sin(s)));
        const double logX = logSin +
            ((1.0 - alpha) * std::log(std::cos((1.0 - alpha) * v + alpha * b) / w) - std::log(std::cos(v))) / alpha;
        return std::copysign(std::exp(logX), small ? v - b : std::sin(s));
    }
    const double s = kHalfPi + beta * v;
    return (2.0 / kPi) * (s * std::tan(v) - beta * std::log(kHalfPi * w * std::cos(v) / s));
}
