// The gamma function and its logarithm, factorials, binomial coefficients
// and the polygamma functions.
//
// Integer arguments are answered from tables: Gamma(k) up to k = 20 and
// log Gamma(k) up to k = 50, and log Gamma(k + 1/2) below 50.  Otherwise:
// - log Gamma(x) below 8.5: the Taylor series of log Gamma(1 + e) in e,
//   |e| <= 1/2, after the recurrence Gamma(x + 1) = x Gamma(x) has brought x
//   near 1 or 2 (relative accuracy at the zeros 1 and 2 included); from 8.5
//   on, Stirling's asymptotic series with its first eight Bernoulli terms;
// - Gamma(x) for 0 < x <= 20: the recurrence steps x down into (0, 1], where
//   1/Gamma(x) is the power series of Abramowitz and Stegun (1964), Handbook
//   of Mathematical Functions, 6.1.34, cut at 11 to 24 terms as x needs;
//   Gamma(x) for x > 20 is exp(log Gamma(x));
// - Gamma(x) for x < 0 comes from Gamma(-x) by the reflection formula
//   Gamma(x) Gamma(1 - x) = pi / sin(pi x); 0 and the negative integers are
//   poles, where the result is +Inf;
// - digamma: the recurrence up to 8.5, then the asymptotic series with eight
//   Bernoulli terms; the polygamma functions of order n >= 1 through the
//   Hurwitz zeta function (PolyGammaFromZeta), whose sum keeps its terms
//   relative to the first, so that no order (to 2^31 - 1) nor argument
//   loses the result to the exponent range before it is formed.
#include <cmath>

#include "base/math_constants.h"
#include "numerics/gamma_internal.h"
#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

// clang-format off

// Entry k - 1 holds log((k-1)!) = log Gamma(k), k = 1..50, five to a row,
// rounded to double (tests/data/normal_gamma/make_tables.py prints them).
// log Gamma(k + 1/2), k = 0..49, rounded to double
// (tests/data/edges/make_loggamma.py prints them; the t and chi-squared
// distributions ask for these at every odd degree of freedom).
constexpr double adLogGammaHalf[50] = {
    0.57236494292470008, -0.12078223763524522, 0.28468287047291918, 1.2009736023470743,
    2.4537365708424423, 3.9578139676187165, 5.6625620598571418, 7.5343642367587327,
    9.5492672573009969, 11.689333420797269, 13.940625219403763, 16.292000476567242,
    18.734347511936445, 21.2600761562447, 23.862765841689086, 26.536914491115613,
    29.277754515040815, 32.081114895947351, 34.943315776876815, 37.861086508961094,
    40.831500974530798, 43.851925860675159, 46.919978795808781, 50.033494105019152,
    53.190494526169267, 56.389167643719944, 59.62784609588433, 62.904990828876507,
    66.219176833549028, 69.569080920823637, 72.953471184169402, 76.371197867782769,
    79.821185413614359, 83.302425502950058, 86.813970941781079, 90.354930265818382,
    93.924462962299756, 97.521775222888209, 101.14611615586458, 104.7967743971583,
    108.47307506906539, 112.17437704317788, 115.90007047041453, 119.64957454634491,
    123.42233548443954, 127.21782467361173, 131.03553699956865, 134.87498931216194,
    138.73571902320253, 142.61728282114598,
};

constexpr double adLogGammaInt[50] = {
    0.0,                 0.0,                 0.6931471805599453,  1.791759469228055,   3.1780538303479458,
    4.787491742782046,   6.579251212010101,   8.525161361065415,   10.60460290274525,   12.801827480081469,
    15.104412573075516,  17.502307845873887,  19.987214495661885,  22.552163853123425,  25.19122118273868,
    27.89927138384089,   30.671860106080672,  33.50507345013689,   36.39544520803305,   39.339884187199495,
    42.335616460753485,  45.38013889847691,   48.47118135183523,   51.60667556776438,   54.78472939811232,
    58.00360522298052,   61.261701761002,     64.55753862700634,   67.88974313718154,   71.25703896716801,
    74.65823634883016,   78.0922235533153,    81.55795945611504,   85.05446701758152,   88.58082754219768,
    92.1361756036871,    95.7196945421432,    99.33061245478743,   102.96819861451381,  106.63176026064346,
    110.32063971475739,  114.0342117814617,   117.77188139974507,  121.53308151543864,  125.3172711493569,
    129.12393363912722,  132.95257503561632,  136.80272263732635,  140.67392364823425,  144.5657439463449,
};

// Entry k - 1 holds (k-1)! = Gamma(k), k = 1..20, four to a row; all are
// exact in a double.
constexpr double adGammaInt[20] = {
    1.0,                  1.0,                  2.0,                  6.0,
    24.0,                 120.0,                720.0,                5040.0,
    40320.0,              362880.0,             3628800.0,            39916800.0,
    479001600.0,          6227020800.0,         87178291200.0,        1307674368000.0,
    20922789888000.0,     355687428096000.0,    6402373705728000.0,   121645100408832000.0,
};

// c2..c25 of 1/Gamma(x) = x + c2 x^2 + c3 x^3 + ..., as printed in
// Abramowitz and Stegun 6.1.34 (c2 is Euler's constant).
constexpr double adGammaCoefs[24] = {
    0.5772156649015329,   // c2
    -0.6558780715202538,  // c3
    -0.0420026350340952,  // c4
    0.1665386113822915,   // c5
    -0.0421977345555443,  // c6
    -0.0096219715278770,  // c7
    0.0072189432466630,   // c8
    -0.0011651675918591,  // c9
    -0.0002152416741149,  // c10
    0.0001280502823882,   // c11
    -0.0000201348547807,  // c12
    -0.0000012504934821,  // c13
    0.0000011330272320,   // c14
    -0.0000002056338417,  // c15
    0.0000000061160950,   // c16
    0.0000000050020075,   // c17
    -0.0000000011812746,  // c18
    0.0000000001043427,   // c19
    0.0000000000077823,   // c20
    -0.0000000000036968,  // c21
    0.0000000000005100,   // c22
    -0.0000000000000206,  // c23
    -0.0000000000000054,  // c24
    0.0000000000000014,   // c25
};

// Bernoulli terms B_2k / (2k (2k-1)) of Stirling's series, k = 1..8:
// 1/12, -1/360, 1/1260, -1/1680, 1/1188, -691/360360, 1/156 and, as
// written, B_16 / 240 with B_16 = -3617/510.
constexpr double adStirling[8] = {
    0.08333333333333333,        // k = 1
    -0.002777777777777778,      // k = 2
    0.0007936507936507937,      // k = 3
    -0.0005952380952380952,     // k = 4
    0.0008417508417508418,      // k = 5
    -0.0019175269175269174,     // k = 6
    0.006410256410256411,       // k = 7
    -7.092156862745098 / 240,   // k = 8
};

// clang-format on

bool IsInteger(double x) { return x == std::trunc(x); }

// 1/Gamma(x) for 0 < x <= 1, with fewer terms where they suffice.
double ReciprocalGamma(double x)
{
    const int m = x < 0.1 ? 11 : x < 0.3 ? 14 : x < 0.55 ? 18 : x < 0.75 ? 21 : 24;
    double s = adGammaCoefs[m - 1];
    for (int j = m - 2; j >= 0; --j)
        s = s * x + adGammaCoefs[j];
    return x + s * x * x;
}

} // namespace

// log Gamma(1 + e) for |e| <= 1/2 by its Taylor series
// -gamma e + sum_k (-1)^k zeta(k) e^k / k, k = 2..60 (the coefficients
// from tests/data/edges/make_loggamma.py), which keeps the relative
// accuracy near the zeros of log Gamma at 1 and 2 that the shifted
// Stirling series loses (its terms of size 10 cancel there).
double LogGammaNearOne(double e)
{
    // clang-format off
    static const double coefs[60] = {
        -0.57721566490153287, 0.8224670334241132, -0.40068563438653143, 0.27058080842778454,
        -0.20738555102867398, 0.16955717699740819, -0.14404989676884611, 0.12550966952474304,
        -0.11133426586956469, 0.10009945751278181, -0.090954017145829041, 0.083353840546109004,
        -0.076932516411352195, 0.07143294629536133, -0.066668705882420465, 0.062500955141213038,
        -0.058823978658684585, 0.055555767627403614, -0.052631679379616658, 0.050000047698101693,
        -0.047619070330142226, 0.045454556293204669, -0.043478266053040261, 0.041666669150341208,
        -0.040000001192140137, 0.038461539034675182, -0.037037037312989324, 0.035714285847333355,
        -0.034482758684919304, 0.033333333364377583, -0.032258064531150418, 0.031250000007275971,
        -0.030303030306558044, 0.029411764707594344, -0.02857142857226011, 0.027777777778181998,
        -0.027027027027223673, 0.026315789473779948, -0.025641025641072283, 0.025000000000022737,
        -0.024390243902450117, 0.023809523809529224, -0.023255813953491015, 0.022727272727274019,
        -0.022222222222222855, 0.021739130434782917, -0.021276595744681003, 0.020833333333333409,
        -0.020408163265306159, 0.020000000000000018, -0.019607843137254912, 0.019230769230769235,
        -0.01886792452830189, 0.018518518518518521, -0.018181818181818181, 0.017857142857142856,
        -0.017543859649122806, 0.017241379310344827, -0.016949152542372881, 0.016666666666666666,
    };
    // clang-format on
    // Terms beyond |e|^n / n < 1e-18 |e| left out.
    const double size = std::fabs(e);
    const int n = size < 0.0625 ? 16 : size < 0.125 ? 21 : size < 0.25 ? 31 : 60;
    double s = coefs[n - 1];
    for (int k = n - 2; k >= 0; --k)
        s = s * e + coefs[k];
    return s * e;
}

double DLogGamma(double x)
{
    if (std::isnan(x))
        return x;
    if (x < 0.0)
        return DomainNaN();
    if (x == 0.0 || std::isinf(x))
        return DInf();
    if (x == 1.0 || x == 2.0)
        return 0.0;
    if (x <= 50.0 && IsInteger(x))
        return adLogGammaInt[IDoubleToInt(x) - 1];
    if (x < 50.0 && IsInteger(x - 0.5))
        return adLogGammaHalf[IDoubleToInt(x - 0.5)];
    // Below 8.5, from the series about 1: log Gamma(x) = log Gamma(1 + x) - log x
    // below 1/2, and log Gamma(2 + e) = log(1 + e) + log Gamma(1 + e) after
    // the recurrence has brought x down into [1.5, 2.5) (x less an integer is
    // exact there), so that every piece has the sign of the result.
    if (x < 0.5)
        return LogGammaNearOne(x) - std::log(x);
    if (x < 1.5)
        return LogGammaNearOne(x - 1.0);
    if (x < 8.5) {
        double product = 1.0;
        while (x >= 2.5) {
            x -= 1.0;
            product *= x;
        }
        return std::log(product) + std::log1p(x - 2.0) + LogGammaNearOne(x - 2.0);
    }

    const double t = 1.0 / (x * x);
    double series = adStirling[7];
    for (int k = 6; k >= 0; --k)
        series = series * t + adStirling[k];
    return (x - 0.5) * std::log(x) - x + kLogRootTwoPi + (1.0 / x) * series;
}

double DGamma(double x)
{
    if (std::isnan(x))
        return x;
    if (x > 20.0)
        return std::exp(DLogGamma(x));
    if (x > 0.0) {
        if (IsInteger(x))
            return adGammaInt[IDoubleToInt(x) - 1];
        double p = 1.0;
        while (x > 1.0) {
            x -= 1.0;
            p *= x;
        }
        return p / ReciprocalGamma(x);
    }
    if (IsInteger(x))
        return DInf(); // 0 and the negative integers are poles
    // Reflection: Gamma(x) Gamma(1 - x) = pi / sin(pi x).
    return kPi / (std::sin(-kPi * x) * x * DGamma(-x));
}

double DFactorial(double x)
{
    if (std::isnan(x))
        return x;
    if (x < 0.0)
        return DomainNaN();
    if (x == 0.0)
        return 1.0;
    const double n = std::floor(x + 0.5);
    if (n < 20.0)
        return adGammaInt[IDoubleToInt(n)];
    return DGamma(n + 1.0);
}

// k < 0 or k > n counts no subsets: 0, whichever branch would be taken.
double DBinomial(double n, double k)
{
    double nan;
    if (FAnyNaN(&nan, n, k))
        return nan;
    n = std::floor(n + 0.5);
    k = std::floor(k + 0.5);
    if (n == k || k == 0.0)
        return 1.0;
    if (k < 0.0 || k > n)
        return 0.0;
    const double m = std::fmin(n - k, k);
    if (n < 20.0 && m < 20.0)
        return std::floor(DFactorial(n) / DFactorial(n - m) / DFactorial(m) + 0.5);
    if (m >= 50.0)
        return std::floor(std::exp(DLogGamma(n + 1.0) - DLogGamma(n - m + 1.0) - DLogGamma(m + 1.0)) + 0.5);
    // Four partial products over runs of four factors keep the rounding of
    // each short; the last factors are taken one at a time.
    const int im = IDoubleToInt(m);
    double p0 = 1.0, p1 = 1.0, p2 = 1.0, p3 = 1.0;
    int i = 0;
    for (; i + 4 <= im; i += 4) {
        p0 *= (n - i) / (m - i);
        p1 *= (n - i - 1) / (m - i - 1);
        p2 *= (n - i - 2) / (m - i - 2);
        p3 *= (n - i - 3) / (m - i - 3);
    }
    double p = p0 * p1 * p2 * p3;
    for (; i < im; ++i)
        p *= (n - i) / (m - i);
    return std::floor(p + 0.5);
}

namespace {

// psi^(n)(x) = (-1)^(n+1) n! zeta(n + 1, x) for n >= 1, with the Hurwitz
// zeta function zeta(s, x) = sum_k (x + k)^-s carried as
// S = x^s zeta(s, x) = sum_k (x / (x + k))^s, whose terms are at most 1:
// summed directly while they fall fast (large s), then from a = x + k on,
// once a >= s + 24, by the Euler-Maclaurin formula, whose twelve Bernoulli
// terms there fall by about (s + 2j)^2 / (2 pi a)^2 <= 1/(4 pi^2) each.
// n! x^-s is formed as a product with its binary exponent kept apart up to
// n = 1000, so that neither it nor S overflows or underflows on the way;
// beyond, from logarithms with log n! in Stirling's form, where the
// rounding of n log(n/x) costs about n ulps (as does an ulp of x: the
// result moves by n + 1 of its ulps per ulp of x).
double PolyGammaFromZeta(double x, int n)
{
    // B_2j / (2j)!, j = 1..12.
    static const double adBernoulliOverFactorial[12] = {
        0.08333333333333333,   -0.001388888888888889,  3.306878306878307e-05,  -8.267195767195768e-07,
        2.08767569878681e-08,  -5.284190138687493e-10, 1.3382536530684679e-11, -3.3896802963225827e-13,
        8.586062056277845e-15, -2.174868698558062e-16, 5.5090028283602295e-18, -1.3954464685812522e-19};
    const double s = n + 1.0;
    const double from = s + 24.0;
    double S = 0.0, k = 0.0;
    bool done = false;
    for (; x + k < from; k += 1.0) {
        const double term = k == 0.0 ? 1.0 : std::exp(-s * std::log1p(k / x));
        S += term;
        // The terms beyond it sum to at most term (x + k) / (s - 1).
        if (term * ((x + k) / (s - 1.0)) < 1e-17 * S) {
            done = true;
            break;
        }
    }
    if (!done) {
        const double a = x + k;
        const double f = k == 0.0 ? 1.0 : std::exp(-s * std::log1p(k / x));
        if (f > 0.0) {
            double tail = a / (s - 1.0) + 0.5;
            double c = s / a; // s (s + 1) ... (s + 2j - 2) / a^(2j - 1)
            for (int j = 0; j < 12; ++j) {
                const double term = adBernoulliOverFactorial[j] * c;
                tail += term;
                if (std::fabs(term) < 1e-17 * tail)
                    break;
                c *= (s + 2 * j + 1) * (s + 2 * j + 2) / (a * a);
            }
            S += f * tail;
        }
    }
    double magnitude;
    if (n <= 1000) {
        int ex;
        const double fx = std::frexp(x, &ex); // x = fx 2^ex, fx in [1/2, 1)
        double m = S / fx;
        long e = -static_cast<long>(ex) * (n + 1);
        for (int i = 1; i <= n; ++i) {
            m *= i / fx;
            if (m > 0x1p500) {
                int me;
                m = std::frexp(m, &me);
                e += me;
            }
        }
        magnitude = e < -2200 ? 0.0 : e > 2200 ? HUGE_VAL : std::ldexp(m, static_cast<int>(e));
    } else {
        // log(n! x^-s) = n log(n/x) - n + log(n)/2 - log x + log sqrt(2 pi) + StirlingError(n):
        // the result is a double only where n/x is near e.
        const double nn = n;
        magnitude = std::exp(nn * std::log(nn / x) - nn + 0.5 * std::log(nn) - std::log(x) + kLogRootTwoPi +
                             StirlingError(nn) + std::log(S));
    }
    return n % 2 == 0 ? -magnitude : magnitude;
}

} // namespace

double DPolyGamma(double x, int n)
{
    if (std::isnan(x))
        return x;
    if (x <= 0.0 || n < 0)
        return 0.0;
    if (n >= 1)
        return PolyGammaFromZeta(x, n);
    const double sign = n % 2 == 0 ? -1.0 : 1.0;
    double shift = 0.0;
    if (x < 8.5) {
        double s = 0.0;
        while (x < 8.5) {
            s += std::pow(x, -(n + 1.0));
            x += 1.0;
        }
        shift = std::exp(DLogGamma(n + 1.0)) * s;
        if (n % 2 == 0)
            shift = -shift;
    }
    // Bernoulli numbers B_2 .. B_16.
    static const double adBernoulli[8] = {1.0 / 6,  -1.0 / 30,     1.0 / 42, -1.0 / 30,
                                          5.0 / 66, -691.0 / 2730, 7.0 / 6,  -3617.0 / 510};
    const double t = 1.0 / (x * x);
    double A = 0.0;
    for (int i = 7; i >= 0; --i) {
        const double c = std::exp(DLogGamma(n + 2.0 + 2 * i) - DLogGamma(3.0 + 2 * i));
        A = t * (adBernoulli[i] * c + A);
    }
    const double leading =
        n == 0 ? 1.0 / (2 * x) - std::log(x) : std::exp(DLogGamma(n)) * std::pow(x, -n) * (1.0 + n / (2 * x));
    return (std::pow(x, -n) * A + leading) * sign + shift;
}

void TemmeGammas(double mu, double *pG1, double *pG2)
{
    // 1/Gamma(1 + mu) = 1 + c2 mu + c3 mu^2 + ...: the even-indexed
    // coefficients make G1, the odd-indexed ones G2.
    const double m2 = mu * mu;
    double g1 = 0.0, g2 = 0.0;
    for (int j = 22; j >= 0; j -= 2)
        g1 = g1 * m2 + adGammaCoefs[j]; // c2, c4, ..., c24
    for (int j = 23; j >= 1; j -= 2)
        g2 = g2 * m2 + adGammaCoefs[j]; // c3, c5, ..., c25
    *pG1 = -g1;
    *pG2 = 1.0 + g2 * m2;
}
