// Smoothers: the Epanechnikov kernel regression, the cubic smoothing spline
// (C. H. Reinsch, "Smoothing by spline functions", Numer. Math. 10, 1967;
// P. J. Green and B. W. Silverman, Nonparametric Regression and Generalized
// Linear Models, 1994, chapter 2), its equally spaced form and the
// Hodrick-Prescott filter (Hodrick and Prescott, 1997), Holt's exponential
// smoothing with trend (Holt 1957) and an exponentially weighted moving
// correlation.
//
// The kernel and spline fits share one search of their bandwidth or
// smoothing parameter, on a criterion of generalised cross-validation type
// N RSS / (N - (1.25 df - 0.5))^2 or on a target number of degrees of
// freedom.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <vector>

#include "numerics/column_scale.h"
#include "numerics/decomp_work.h"
#include "yvlinalg.h"
#include "yvnan.h"
#include "yvsort.h"
#include "yvtimeseries.h"

namespace {

constexpr double kSmallParam = 1e-10;
constexpr double kDefaultAlpha = 1600.0;

// The criterion and the value the search minimises.
void criterion(int n, double rss, double df, int targetDf, double *pCrit, double *pDf, double *pTarget)
{
    const double den = n - (1.25 * df - 0.5);
    const double c = 1.25 * df - 0.5 >= n ? DBL_MAX : n * rss / (den * den);
    if (pCrit)
        *pCrit = c;
    if (pDf)
        *pDf = df;
    if (pTarget)
        *pTarget = targetDf > 0 ? (targetDf - df) * (targetDf - df) : c;
}

// Minimises f over a positive parameter from p0: f(p0) against f(p0/2),
// then halving or doubling while it improves (at most maxSteps times), then
// at most 50 rounds that try the midpoints towards both ends of the bracket
// until an improvement changes the best value by less than 1e-4 of itself.
// Returns the best parameter.
template <typename F>
double searchParameter(F f, double p0, int maxSteps)
{
    double best = p0, fb = f(p0), lo, hi;
    const double fHalf = f(p0 / 2);
    if (fHalf < fb) {
        hi = best;
        best = p0 / 2;
        fb = fHalf;
        lo = best / 2;
        for (int i = 0; i < maxSteps; ++i) {
            const double p = best / 2, fp = f(p);
            lo = p;
            if (!(fp < fb))
                break;
            hi = best;
            best = p;
            fb = fp;
            lo = best / 2;
        }
    } else {
        lo = p0 / 2;
        hi = best * 2;
        for (int i = 0; i < maxSteps; ++i) {
            const double p = best * 2, fp = f(p);
            hi = p;
            if (!(fp < fb))
                break;
            lo = best;
            best = p;
            fb = fp;
            hi = best * 2;
        }
    }
    for (int round = 0; round < 50; ++round) {
        const double m1 = (lo + best) / 2, m2 = (best + hi) / 2;
        const double f1 = f(m1), f2 = f(m2), before = fb;
        if (f1 < fb && !(f2 < f1)) {
            hi = best;
            best = m1;
            fb = f1;
        } else if (f2 < fb) {
            lo = best;
            best = m2;
            fb = f2;
        } else {
            lo = m1;
            hi = m2;
        }
        // A round without improvement only narrows the bracket.
        if (fb < before && before - fb < 1e-4 * std::fabs(fb))
            break;
        if (fb == 0.0 || hi - lo < 1e-12 * best)
            break;
    }
    return best;
}

// The observations with x and y present, sorted by x: (x, y, index).
struct Points {
    std::vector<double> x, y;
    std::vector<int> index;
};

Points sortedPoints(const double *y, const double *x, int n, bool dropMissingY)
{
    Points pts;
    std::vector<int> order;
    for (int i = 0; i < n; ++i) {
        const double xi = x ? x[i] : i;
        if (IsDbMissing(xi) || (dropMissingY && IsDbMissing(y[i])))
            continue;
        order.push_back(i);
    }
    auto xOf = [&](int i) { return x ? x[i] : static_cast<double>(i); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return xOf(a) < xOf(b); });
    for (int i : order) {
        pts.x.push_back(xOf(i));
        pts.y.push_back(y[i]);
        pts.index.push_back(i);
    }
    return pts;
}

// The band of the inverse of L D L' (two subdiagonals) from the factor,
// backwards: s0[i] = Sigma(i, i), s1[i] = Sigma(i, i+1), s2[i] = Sigma(i, i+2).
void inverseBand(double **band, const double *vD, int n, double *s0, double *s1, double *s2)
{
    auto L1 = [&](int i) { return i + 1 < n ? band[1][i + 1] : 0.0; }; // L(i+1, i)
    auto L2 = [&](int i) { return i + 2 < n ? band[0][i + 2] : 0.0; }; // L(i+2, i)
    for (int i = n - 1; i >= 0; --i) {
        const double a = L1(i), b = L2(i);
        const double s11 = i + 1 < n ? s0[i + 1] : 0.0, s22 = i + 2 < n ? s0[i + 2] : 0.0;
        const double s12 = i + 1 < n ? s1[i + 1] : 0.0;
        // Sigma(i, j) = -sum_k L(k, i) Sigma(k, j) for j > i.
        s1[i] = -(a * s11 + b * s12);
        s2[i] = -(a * s12 + b * s22);
        s0[i] = vD[i] - (a * s1[i] + b * s2[i]);
    }
}

} // namespace

extern "C" {

double DEpKernelBandWidth(const double *x, int i1, int i2)
{
    double s;
    int count;
    if (x) {
        double sum = 0.0, sq = 0.0;
        count = 0;
        for (int i = i1; i <= i2; ++i)
            if (!IsDbMissing(x[i])) {
                sum += x[i];
                sq += x[i] * x[i];
                ++count;
            }
        if (count < 1)
            return 0.0;
        const double mean = sum / count, var = sq / count - mean * mean;
        s = std::sqrt(var > 0 ? var : 0.0);
    } else {
        count = i2 - i1 + 1;
        if (count < 1)
            return 0.0;
        s = std::sqrt((static_cast<double>(count) * count - 1) / 12.0);
    }
    return 0.75 * s * std::pow(static_cast<double>(count), -0.2);
}

int fDoEpKernel(const double *y, const double *x, int n, double *fitted, double *pCrit, double *pDf, int targetDf,
                double *pTarget, double h)
{
    if (n < 3 || !y || !x || !fitted)
        return 0;
    double tr = 0.0, rss = 0.0;
    int count = 0, lo = 0;
    for (int i = 0; i < n; ++i) {
        while (lo < n && (x[i] - x[lo]) / h > 1.0)
            ++lo;
        if (lo >= n) {
            fitted[i] = DNaN();
            continue;
        }
        double sk = 0.0, sky = 0.0;
        for (int j = lo; j < n; ++j) {
            const double u = (x[i] - x[j]) / h;
            if (u < -1.0)
                break;
            if (IsDbMissing(y[j]))
                continue;
            const double k = 0.75 * (1.0 - u * u);
            sk += k;
            sky += k * y[j];
        }
        fitted[i] = sky / sk;
        if (!IsDbMissing(y[i])) {
            tr += 0.75 / sk;
            ++count;
            rss += (y[i] - fitted[i]) * (y[i] - fitted[i]);
        }
    }
    criterion(count, rss, tr, targetDf, pCrit, pDf, pTarget);
    return 1;
}

int FEpKernel(const double *y, const double *x, int n, double *pH, double *fitted, double *sortedX, double *pCrit,
              double *pDf, int fSelect, int targetDf)
{
    if (n < 3 || !y || !fitted)
        return 0;
    const Points pts = sortedPoints(y, x, n, false);
    const int m = static_cast<int>(pts.x.size());
    if (m < 3)
        return 0;
    double h = pH && *pH > kSmallParam ? *pH : DEpKernelBandWidth(x, 0, n - 1);
    if (!(h > 0))
        return 0;
    std::vector<double> fit(m);
    if (fSelect) {
        auto f = [&](double hh) {
            double t = DBL_MAX;
            fDoEpKernel(pts.y.data(), pts.x.data(), m, fit.data(), nullptr, nullptr, targetDf, &t, hh);
            return t;
        };
        h = searchParameter(f, h, 20);
    }
    fDoEpKernel(pts.y.data(), pts.x.data(), m, fit.data(), pCrit, pDf, targetDf, nullptr, h);
    if (pH)
        *pH = h;
    // Fitted values in the order of sorted x, then NaN for missing x.
    for (int i = 0; i < n; ++i) {
        fitted[i] = i < m ? fit[i] : DNaN();
        if (sortedX)
            sortedX[i] = i < m ? pts.x[i] : DNaN();
    }
    return 1;
}

int fDoCubicSpline(const double *y, const double *x, int n, double *fitted, double *gamma, double *pCrit, double *pDf,
                   int targetDf, double *pTarget, double alpha)
{
    if (n < 3 || !y || !x || !fitted)
        return 0;
    const int m = n - 2;
    DecompBlock band(3, m);
    DecompWork<double> d(m), rhs(m), g(m), h(n - 1), s0(m), s1(m), s2(m);
    if (!band || !d || !rhs || !g || !h || !s0 || !s1 || !s2)
        return 0;
    double **B = band.get();
    for (int i = 0; i + 1 < n; ++i)
        h[i] = x[i + 1] - x[i];
    // Column j of Q (interior knot j + 1) has a_j, b_j, c_j at knots j, j+1, j+2.
    auto a = [&](int j) { return 1.0 / h[j]; };
    auto c = [&](int j) { return 1.0 / h[j + 1]; };
    auto b = [&](int j) { return -a(j) - c(j); };
    for (int j = 0; j < m; ++j) {
        B[2][j] = (h[j] + h[j + 1]) / 3 + alpha * (a(j) * a(j) + b(j) * b(j) + c(j) * c(j));
        B[1][j] = j >= 1 ? h[j] / 6 + alpha * (b(j - 1) * a(j) + c(j - 1) * b(j)) : 0.0;
        B[0][j] = j >= 2 ? alpha * c(j - 2) * a(j) : 0.0;
        rhs[j] = a(j) * y[j] + b(j) * y[j + 1] + c(j) * y[j + 2];
    }
    if (ILDLbandDec(B, d.get(), 3, m) != 0)
        return 0;
    LDLbandSolve(B, d.get(), g.get(), rhs.get(), 3, m);
    // fitted = y - alpha Q gamma
    for (int i = 0; i < n; ++i) {
        double qg = 0.0;
        if (i - 2 >= 0)
            qg += c(i - 2) * g[i - 2];
        if (i - 1 >= 0 && i - 1 < m)
            qg += b(i - 1) * g[i - 1];
        if (i < m)
            qg += a(i) * g[i];
        fitted[i] = y[i] - alpha * qg;
    }
    if (gamma) {
        gamma[0] = gamma[n - 1] = 0.0;
        for (int j = 0; j < m; ++j)
            gamma[j + 1] = g[j];
    }
    // df = n - alpha tr(M^-1 Q'Q), with the band of M^-1 from the factor.
    inverseBand(B, d.get(), m, s0.get(), s1.get(), s2.get());
    double tr = 0.0;
    for (int j = 0; j < m; ++j) {
        tr += s0[j] * (a(j) * a(j) + b(j) * b(j) + c(j) * c(j));
        if (j + 1 < m)
            tr += 2 * s1[j] * (b(j) * a(j + 1) + c(j) * b(j + 1));
        if (j + 2 < m)
            tr += 2 * s2[j] * c(j) * a(j + 2);
    }
    double rss = 0.0;
    for (int i = 0; i < n; ++i)
        rss += (y[i] - fitted[i]) * (y[i] - fitted[i]);
    criterion(n, rss, n - alpha * tr, targetDf, pCrit, pDf, pTarget);
    return 1;
}

double dSplineFit(double t, const double *x, const double *s, const double *gamma, int n)
{
    if (n < 2)
        return n == 1 ? s[0] : DNaN();
    if (t <= x[0]) {
        const double h = x[1] - x[0];
        return s[0] + (t - x[0]) * ((s[1] - s[0]) / h - h * gamma[1] / 6);
    }
    if (t >= x[n - 1]) {
        const double h = x[n - 1] - x[n - 2];
        return s[n - 1] + (t - x[n - 1]) * ((s[n - 1] - s[n - 2]) / h + h * gamma[n - 2] / 6);
    }
    const int i = static_cast<int>(std::upper_bound(x, x + n, t) - x) - 1;
    const double h = x[i + 1] - x[i], u = t - x[i], v = x[i + 1] - t;
    return (u * s[i + 1] + v * s[i]) / h - u * v / 6 * ((1 + u / h) * gamma[i + 1] + (1 + v / h) * gamma[i]);
}

int FCubicSpline(const double *y, const double *x, int n, double *pAlpha, double *fitted, double *sortedX,
                 double *pCrit, double *pDf, int fSelect, int targetDf)
{
    if (n < 3 || !y || !fitted)
        return 0;
    const Points pts = sortedPoints(y, x, n, true);
    const int count = static_cast<int>(pts.x.size());
    if (count < 3)
        return 0;
    // The fit is linear in y: y outside [2^-500, 2^500] is fitted as 2^e y
    // (column_scale.h), whose squares and curvatures stay in the doubles,
    // and the fit and the criterion (a multiple of the squared residuals)
    // are scaled back.
    double top = 0.0;
    for (int i = 0; i < count; ++i)
        top = std::fmax(top, std::fabs(pts.y[i]));
    const int e = ColumnScaleExponent(top);
    // Knots: x values closer to the first of their group than 1e-10 of the
    // range are one knot carrying the mean of their y; each group holds at
    // least its first value (1e-10 of a subnormal range is 0).
    const double range = pts.x[count - 1] - pts.x[0];
    const double tol = range > 0 ? 1e-10 * range : 1e-10;
    std::vector<double> kx, ky;
    for (int i = 0; i < count;) {
        int j = i + 1;
        double sum = std::ldexp(pts.y[i], e);
        while (j < count && pts.x[j] - pts.x[i] < tol)
            sum += std::ldexp(pts.y[j++], e);
        kx.push_back(pts.x[i]);
        ky.push_back(sum / (j - i));
        i = j;
    }
    const int k = static_cast<int>(kx.size());
    if (k < 3)
        return 0;
    double alpha = pAlpha && *pAlpha > kSmallParam ? *pAlpha : kDefaultAlpha;
    std::vector<double> fit(k), gamma(k);
    if (fSelect) {
        auto f = [&](double a) {
            double t = DBL_MAX;
            if (!fDoCubicSpline(ky.data(), kx.data(), k, fit.data(), nullptr, nullptr, nullptr, targetDf, &t, a))
                return DBL_MAX;
            return t;
        };
        alpha = searchParameter(f, alpha, 50);
    }
    if (!fDoCubicSpline(ky.data(), kx.data(), k, fit.data(), gamma.data(), pCrit, pDf, targetDf, nullptr, alpha))
        return 0;
    if (pAlpha)
        *pAlpha = alpha;
    if (pCrit && e != 0 && *pCrit != DBL_MAX)
        *pCrit = std::ldexp(*pCrit, -2 * e);
    for (int i = 0; i < n; ++i) {
        const double xi = x ? x[i] : i;
        fitted[i] = IsDbMissing(xi) ? DNaN() : std::ldexp(dSplineFit(xi, kx.data(), fit.data(), gamma.data(), k), -e);
        if (sortedX)
            sortedX[i] = i < k ? kx[i] : DNaN();
    }
    return 1;
}

int FCubicSplineTime(const double *y, int n, double alpha, double *out, int fHP)
{
    if (n < 3 || !y || !out)
        return 0;
    if (alpha <= 1e-20)
        alpha = kDefaultAlpha;
    const int m = n - 2;
    DecompBlock rhs(m, 1);
    DecompWork<double> work(m), G(n + 2);
    if (!rhs || !work || !G)
        return 0;
    for (int t = 2; t < n; ++t)
        rhs.get()[t - 2][0] = y[t] - 2 * y[t - 1] + y[t - 2];
    const double band[3] = {fHP ? 6 * alpha + 1 : 6 * alpha + 2.0 / 3, fHP ? -4 * alpha : -4 * alpha + 1.0 / 6, alpha};
    if (ToeplitzSolve(band, 3, m, rhs.get(), 1, work.get()) != 0)
        return 0;
    G[0] = G[1] = G[n] = G[n + 1] = 0.0;
    for (int t = 2; t < n; ++t)
        G[t] = rhs.get()[t - 2][0];
    for (int t = 0; t < n; ++t)
        out[t] = y[t] - alpha * (G[t] - 2 * G[t + 1] + G[t + 2]);
    return 1;
}

int FEWMA(const double *y, int n, double alpha, double beta, double *out)
{
    if (n < 3 || !y || !out)
        return 0;
    alpha = std::clamp(alpha, 0.0, 1.0);
    beta = std::clamp(beta, 0.0, 1.0);
    double level = 0.0, trend = 0.0;
    int c = 0, k = 1;
    for (int t = 0; t < n; ++t) {
        if (IsDbMissing(y[t])) {
            out[t] = c >= 1 ? level + k * trend : y[t];
            ++k;
            continue;
        }
        if (c == 0) {
            level = y[t];
            trend = 0.0;
            out[t] = y[t];
            c = 1;
        } else if (c == 1 && beta > 0) {
            trend = y[t] - level;
            level = y[t];
            out[t] = y[t];
            c = 2;
        } else {
            const double next = alpha * y[t] + (1 - alpha) * (level + trend);
            trend = (1 - beta) * trend + beta * (next - level);
            level = next;
            out[t] = level;
            ++c;
        }
        k = 1;
    }
    return 1;
}

int FEWMC(const double *x, const double *y, int n, double lambda, int fRaw, double *out)
{
    if (n < 4 || !x || !y || !out)
        return 0;
    lambda = std::clamp(lambda, 0.0, 1.0);
    double sxx = 0.0, syy = 0.0, sxy = 0.0, mx = 0.0, my = 0.0;
    int count = 0;
    for (int t = 0; t < n; ++t) {
        if (IsDbMissing(x[t]) || IsDbMissing(y[t])) {
            out[t] = DNaN();
            continue;
        }
        ++count;
        double dx = x[t], dy = y[t];
        if (!fRaw) {
            mx += (x[t] - mx) / count;
            my += (y[t] - my) / count;
            dx -= mx;
            dy -= my;
        }
        sxx = dx * dx + lambda * sxx;
        syy = dy * dy + lambda * syy;
        sxy = dx * dy + lambda * sxy;
        const double v = sxx * syy;
        out[t] = count >= 3 && v > 0 ? sxy / std::sqrt(v) : DNaN();
    }
    return 1;
}

} // extern "C"
