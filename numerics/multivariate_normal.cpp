// Lower-orthant probabilities of the normal distribution in two and three
// dimensions.
//
// The bivariate probability is A. Genz's BVND (Drezner and Wesolowsky's
// method with Gauss-Legendre quadrature), from A. Genz (2004), "Numerical
// computation of rectangular bivariate and trivariate normal and t
// probabilities", Statistics and Computing 14, 251-260, in the form of his
// TVPACK, with its node and weight tables and the constants of its
// high-correlation expansion.  The trivariate probability integrates
// bivariate probabilities of the two other variables conditional on the one
// with the largest standardised limit, with the 23-point Gauss-Kronrod rule
// (the extension of the 11-point Gauss rule, A. S. Kronrod 1965) applied
// adaptively by bisection of the subinterval with the largest error.
#include <cmath>
#include <utility>

#include "base/math_constants.h"
#include "numerics/probability_conventions.h"
#include "yvprob.h"

namespace {

// clang-format off

// Gauss-Legendre rules of 6, 12 and 20 points as published with BVND: the
// negative half of the abscissae and their weights, 3, 6 and 10 per rule.
constexpr double s_adGLX6[3] = {-0.9324695142031522, -0.6612093864662647, -0.2386191860831970};
constexpr double s_adGLW6[3] = {0.1713244923791705, 0.3607615730481384, 0.4679139345726904};
constexpr double s_adGLX12[6] = {
    -0.9815606342467191, -0.9041172563704750, -0.7699026741943050,
    -0.5873179542866171, -0.3678314989981802, -0.1252334085114692};
constexpr double s_adGLW12[6] = {
    0.04717533638651177, 0.1069393259953183, 0.1600783285433464,
    0.2031674267230659,  0.2334925365383547, 0.2491470458134029};
constexpr double s_adGLX20[10] = {
    -0.9931285991850949, -0.9639719272779138, -0.9122344282513259, -0.8391169718222188,
    -0.7463319064601508, -0.6360536807265150, -0.5108670019508271, -0.3737060887154196,
    -0.2277858511416451, -0.07652652113349733};
constexpr double s_adGLW20[10] = {
    0.01761400713915212, 0.04060142980038694, 0.06267204833410906, 0.08327674157670475,
    0.1019301198172404,  0.1181945319615184,  0.1316886384491766,  0.1420961093183821,
    0.1491729864726037,  0.1527533871307259};

// The 23-point Kronrod rule and its embedded 11-point Gauss rule on [-1, 1]:
// the centre and the 11 positive abscissae in increasing order, so that the
// even-numbered ones (0, 2, ..., 10) are the Gauss nodes; the Kronrod weight
// of each abscissa and the Gauss weight of each even-numbered one.
constexpr double s_adXGK[12] = {
    0.0,                 0.13611300079936182, 0.26954315595234497, 0.39794414095237757,
    0.51909612920681182, 0.63059952016196509, 0.73015200557404932, 0.81605745665622094,
    0.8870625997680953,  0.94167710857806795, 0.97822865814605699, 0.99636961388954263};
constexpr double s_adWGK[12] = {
    0.1365777947111183,  0.13519357279988453, 0.13128068422980564, 0.12515879910031951,
    0.11673950246104727, 0.1058720744813894,  0.092953098596900828, 0.078664571932227329,
    0.063097424750374907, 0.045829378564426416, 0.027156554682104262, 0.009765441045960758};
constexpr double s_adWG[6] = {
    0.2729250867779007, 0.26280454451024666, 0.23319376459199048,
    0.18629021092773425, 0.12558036946490462, 0.055668567116173666};

// clang-format on

// The trivariate integral starts here: below it the normal density times a
// probability is under 1e-16 of anything the integral can add.
constexpr double kLowerLimit = -8.5;
constexpr double kErrorGoal = 5e-16;
constexpr int kMaxSubintervals = 100;

// Phi(-x).
double Tail(double x) { return DTailProbNormal(x); }

// Genz's BVND: P(X > h, Y > k) for standard normals with correlation r.
double Bvnd(double h, double k, double r)
{
    const double *x, *w;
    int lg;
    if (std::fabs(r) < 0.3) {
        x = s_adGLX6, w = s_adGLW6, lg = 3;
    } else if (std::fabs(r) < 0.75) {
        x = s_adGLX12, w = s_adGLW12, lg = 6;
    } else {
        x = s_adGLX20, w = s_adGLW20, lg = 10;
    }
    double hk = h * k;
    double bvn = 0.0;
    if (std::fabs(r) < 0.925) {
        const double hs = (h * h + k * k) / 2;
        const double asr = std::asin(r);
        for (int i = 0; i < lg; ++i) {
            for (int is = -1; is <= 1; is += 2) {
                const double sn = std::sin(asr * (is * x[i] + 1) / 2);
                bvn += w[i] * std::exp((sn * hk - hs) / (1 - sn * sn));
            }
        }
        return bvn * asr / kFourPi + Tail(h) * Tail(k);
    }
    if (r < 0) {
        k = -k;
        hk = -hk;
    }
    if (std::fabs(r) < 1) {
        const double as = (1 - r) * (1 + r);
        double a = std::sqrt(as);
        const double bs = (h - k) * (h - k);
        const double c = (4 - hk) / 8;
        const double d = (12 - hk) / 16;
        double asr = -(bs / as + hk) / 2;
        if (asr > -100)
            bvn = a * std::exp(asr) * (1 - c * (bs - as) * (1 - d * bs / 5) / 3 + c * d * as * as / 5);
        if (-hk < 100) {
            const double b = std::sqrt(bs);
            bvn -= std::exp(-hk / 2) * kRootTwoPi * Tail(b / a) * b * (1 - c * bs * (1 - d * bs / 5) / 3);
        }
        a /= 2;
        for (int i = 0; i < lg; ++i) {
            for (int is = -1; is <= 1; is += 2) {
                const double t = a * (is * x[i] + 1);
                const double xs = t * t;
                const double rs = std::sqrt(1 - xs);
                asr = -(bs / xs + hk) / 2;
                if (asr > -100) {
                    bvn += a * w[i] * std::exp(asr) *
                        (std::exp(-hk * xs / (2 * (1 + rs) * (1 + rs))) / rs - (1 + c * xs * (1 + d * xs)));
                }
            }
        }
        bvn = -bvn / kTwoPi;
    }
    if (r > 0)
        return bvn + Tail(std::fmax(h, k));
    bvn = -bvn;
    if (k > h)
        bvn += h < 0 ? DProbNormal(k) - DProbNormal(h) : Tail(h) - Tail(k);
    return bvn;
}

// The integrand of the trivariate case and what it needs: the limits and
// correlations after the reordering, and the conditional scales.
struct TrivariateParams {
    double h2, h3, r12, r13, s12, s13, r23c;
};

double trvfnd(double t, const TrivariateParams &p)
{
    return std::exp(-t * t / 2) * DProbBVN((p.h2 - p.r12 * t) / p.s12, (p.h3 - p.r13 * t) / p.s13, p.r23c);
}

// The Kronrod estimate of the integral of f over [a, b]; *error receives
// three times the difference to the embedded Gauss estimate.
template <class F>
double krnrdd(const F &f, double a, double b, double *error)
{
    const double wid = (b - a) / 2;
    const double cen = (a + b) / 2;
    double fc = f(cen);
    double resg = fc * s_adWG[0];
    double resk = fc * s_adWGK[0];
    for (int j = 1; j < 12; ++j) {
        const double t = wid * s_adXGK[j];
        const double fsum = f(cen - t) + f(cen + t);
        resk += s_adWGK[j] * fsum;
        if (j % 2 == 0)
            resg += s_adWG[j / 2] * fsum;
    }
    *error = std::fabs(3 * wid * (resk - resg));
    return wid * resk;
}

// Adaptive integration over [a, b]: the subinterval with the largest error
// estimate (the first on ties) is halved until the summed estimate meets the
// goal or the table of subintervals is full.
template <class F>
double AdaptiveIntegral(const F &f, double a, double b)
{
    double left[kMaxSubintervals], right[kMaxSubintervals];
    double result[kMaxSubintervals], error[kMaxSubintervals];
    left[0] = a;
    right[0] = b;
    result[0] = krnrdd(f, a, b, &error[0]);
    double total = result[0], totalError = error[0];
    int count = 1;
    while (totalError > kErrorGoal && count < kMaxSubintervals) {
        int worst = 0;
        for (int i = 1; i < count; ++i) {
            if (error[i] > error[worst])
                worst = i;
        }
        const double mid = (left[worst] + right[worst]) / 2;
        left[count] = mid;
        right[count] = right[worst];
        right[worst] = mid;
        result[worst] = krnrdd(f, left[worst], right[worst], &error[worst]);
        result[count] = krnrdd(f, left[count], right[count], &error[count]);
        ++count;
        total = totalError = 0;
        for (int i = 0; i < count; ++i) {
            total += result[i];
            totalError += error[i];
        }
    }
    return total;
}

// sqrt(1 - r^2), in the factored form where r^2 is not small.
double Complement(double r) { return 2 * std::fabs(r) >= 1 ? std::sqrt((1 - r) * (1 + r)) : std::sqrt(1 - r * r); }

double Trivariate(double h1, double h2, double h3, double r12, double r13, double r23)
{
    // The variable with the largest |h| is integrated over.
    const double a1 = std::fabs(h1), a2 = std::fabs(h2), a3 = std::fabs(h3);
    if (a2 >= std::fmax(a1, a3)) {
        std::swap(h1, h2);
        std::swap(r13, r23);
    } else if (a3 >= std::fmax(a1, a2)) {
        std::swap(h1, h3);
        std::swap(r12, r23);
    }
    double sign = 1, base = 0;
    if (h1 > 0) {
        h1 = -h1;
        r12 = -r12;
        r13 = -r13;
        sign = -1;
        base = DProbBVN(h2, h3, r23);
    }
    if (h1 <= kLowerLimit)
        return base;
    TrivariateParams p;
    p.h2 = h2;
    p.h3 = h3;
    p.r12 = r12;
    p.r13 = r13;
    p.s12 = Complement(r12);
    p.s13 = Complement(r13);
    p.r23c = (r23 - r12 * r13) / (p.s12 * p.s13);
    const double integral = AdaptiveIntegral([&p](double t) { return trvfnd(t, p); }, kLowerLimit, h1);
    return base + sign * integral / kRootTwoPi;
}

} // namespace

double DProbBVN(double x1, double x2, double rho)
{
    if (std::isnan(x1))
        return x1;
    if (std::isnan(x2))
        return x2;
    if (std::isnan(rho))
        return rho;
    // Infinite limits leave the other margin or nothing; the quadrature
    // would meet inf - inf.
    if (x1 == -INFINITY || x2 == -INFINITY)
        return 0.0;
    if (x1 == INFINITY)
        return DProbNormal(x2);
    if (x2 == INFINITY)
        return DProbNormal(x1);
    // The quadrature's rounding, about 1e-16 absolute, can leave a far-tail
    // probability slightly below 0.
    return std::fmin(1.0, std::fmax(0.0, Bvnd(-x1, -x2, rho)));
}

double DProbMVN(int n, const double *x, double **sigma)
{
    if (n < 1 || n > 3 || !x || !sigma)
        return DomainNaN();
    const double s1 = std::sqrt(sigma[0][0]);
    if (n == 1)
        return DProbNormal(x[0] / s1);
    const double s2 = std::sqrt(sigma[1][1]);
    const double r12 = sigma[1][0] / (s1 * s2);
    if (n == 2)
        return DProbBVN(x[0] / s1, x[1] / s2, r12);
    const double s3 = std::sqrt(sigma[2][2]);
    const double h1 = x[0] / s1, h2 = x[1] / s2, h3 = x[2] / s3;
    if (std::isnan(h1) || std::isnan(h2) || std::isnan(h3))
        return DomainNaN();
    return Trivariate(h1, h2, h3, r12, sigma[2][0] / (s1 * s3), sigma[2][1] / (s2 * s3));
}
