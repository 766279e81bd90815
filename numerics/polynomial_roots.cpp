// The roots of a monic polynomial: the eigenvalues of its balanced companion
// matrix by the QR iteration of numerics/eigen_general.cpp; where some miss
// the backward-error tolerance, the small ones from the reversed polynomial
// and Newton's method on the polynomial itself.
//
// The companion matrix is balanced before the QR iteration. Unbalanced, its
// diagonal is 0 below the first row, so the deflation test weighs each unit
// subdiagonal element against the norm of the whole matrix (hqr's stand-in
// for two zero neighbours); once the coefficients pass 1e16, as those of
// (x-1)(x-2)...(x-17) do, every one counts as negligible and the iteration
// ends at once with made-up roots.
//
// The eigenvalues come with an absolute error of a few units of rounding
// times the norm of the balanced matrix, which is a relative error for the
// large roots only: the root 1e-100 of x^2 - 1e100 x + 1 comes out as 0.
// The reversed polynomial w^m p(1/w) has the roots 1/z, so that its
// eigenvalues give the small roots as accurately as p's give the large
// ones; the two sets are cut where the fewest roots miss the tolerance.
// A root that still misses it is polished by Newton's method, in w = 1/z
// outside the unit circle, where the reversed polynomial keeps every power
// below 1, keeping the iterate of least backward error. A root the
// polishing moves onto another root of the set is no polished root: each
// root of such a set can pass the check while the set is no set of roots.
//
// Exact zeros at the end of the coefficients are roots at 0 and are taken
// off first: the backward error of a computed root near 0 of z (z^k + ...)
// is about 1 whatever its size, as the constant term that would make it
// vanish is 0.
//
// Each root is finally checked by its backward error, so that a root that is
// no root gives a failure status rather than a number.
#include <algorithm>
#include <cmath>
#include <complex>

#include "base/math_constants.h"
#include "yveigen.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

#include "numerics/decomp_work.h"

namespace {

using Complex = std::complex<double>;

// A computed root is accepted when it is the exact root of a polynomial
// whose coefficients differ from the given ones by at most this relative
// amount; roots from the QR iteration on the balanced companion matrix
// come within a few hundred units of rounding.
constexpr double kRootTolerance = 1e-8;

// Newton steps at most for one root; from an eigenvalue with the error
// above it takes a handful.
constexpr int kPolishSteps = 60;

// Coefficient k of z^n + c0 z^(n-1) + ... + c(n-1), counted from the leading
// 1 (k = 0) to the constant (k = n).
double coefficient(const double *c, int k) { return k == 0 ? 1.0 : c[k - 1]; }

// The backward error of z as a root of z^n + c0 z^(n-1) + ... + c(n-1):
// |p(z)| / sum |c_i| |z|^(n-i), the smallest relative change of the
// coefficients that makes z a root. Outside the unit circle both sums are
// taken in w = 1/z (divided by |z|^n) so that nothing overflows.
double rootBackwardError(const double *c, int n, double re, double im)
{
    const bool outside = c_abs(re, im) > 1.0;
    double wr = re, wi = im;
    if (outside)
        c_div(1.0, 0.0, re, im, &wr, &wi);
    const double wAbs = c_abs(wr, wi);
    // Horner from the leading coefficient inside, from the constant outside.
    double pr = 0.0, pi = 0.0, bound = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double a = coefficient(c, outside ? n - i : i);
        double tr = 0.0, ti = 0.0;
        c_mul(pr, pi, wr, wi, &tr, &ti);
        pr = tr + a;
        pi = ti;
        bound = bound * wAbs + std::fabs(a);
    }
    return c_abs(pr, pi) / bound;
}

double backwardError(const double *c, int n, Complex z) { return rootBackwardError(c, n, z.real(), z.imag()); }

// Newton's method from z on z^n + c0 z^(n-1) + ... + c(n-1); inside the
// unit circle on p(z), outside on the reversed polynomial q(w) = w^n p(1/w)
// in w = 1/z. The iterate of least backward error.
Complex polish(const double *c, int n, Complex z)
{
    Complex best = z;
    double bestError = backwardError(c, n, z);
    for (int step = 0; step < kPolishSteps && bestError > 0.0; ++step) {
        const bool outside = std::abs(z) > 1.0;
        const Complex w = outside ? 1.0 / z : z;
        Complex p = 0.0, dp = 0.0;
        for (int i = 0; i <= n; ++i) {
            dp = dp * w + p;
            p = p * w + coefficient(c, outside ? n - i : i);
        }
        if (dp == 0.0)
            break;
        const Complex next = w - p / dp;
        const Complex zNext = outside ? 1.0 / next : next;
        if (!std::isfinite(zNext.real()) || !std::isfinite(zNext.imag()) || zNext == z)
            break;
        z = zNext;
        const double e = backwardError(c, n, z);
        if (e < bestError) {
            best = z;
            bestError = e;
        }
    }
    return best;
}

// True when root i lies on another root of the set other than its own
// conjugate, to within a relative 1e-8.
bool onAnotherRoot(const double *re, const double *im, int n, int i)
{
    const Complex z(re[i], im[i]);
    for (int j = 0; j < n; ++j) {
        const Complex y(re[j], im[j]);
        if (j == i || (im[i] != 0.0 && y == std::conj(z)))
            continue;
        if (std::abs(z - y) <= 1e-8 * std::max(std::abs(z), std::abs(y)))
            return true;
    }
    return false;
}

// The eigenvalues of the balanced companion matrix of the monic polynomial
// z^m + c0 z^(m-1) + ... + c(m-1) into re and im: 0 ok, 1 the QR iteration
// did not converge, 2 no work memory.
int companionRoots(const double *c, int m, double *re, double *im)
{
    double **a = MatAllocBlock(m, m);
    DecompWork<double> scale(m);
    if (!a || !scale) {
        MatFreeBlock(a);
        return 2;
    }
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            a[i][j] = i == 0 ? -c[j] : (j == i - 1 ? 1.0 : 0.0);
    Balance(a, scale.get(), m, nullptr, nullptr);
    int err = 0;
    QLreal(a, nullptr, re, im, m, 0, m - 1, 50 * m, &err);
    MatFreeBlock(a);
    return err ? 1 : 0;
}

// A root whose backward error is within the tolerance (a NaN error, as an
// infinite root gives, is not).
bool passes(const double *c, int m, double re, double im) { return rootBackwardError(c, m, re, im) <= kRootTolerance; }

// How many of the m roots miss the backward-error tolerance.
int failures(const double *c, int m, const double *re, const double *im)
{
    int count = 0;
    for (int i = 0; i < m; ++i)
        count += !passes(c, m, re[i], im[i]);
    return count;
}

// order[0..m) the indices of the roots by modulus, largest first when
// descending; a conjugate pair keeps its two places side by side (its
// moduli are equal and the sort is stable).
void byModulus(const double *re, const double *im, int m, bool descending, int *order)
{
    for (int i = 0; i < m; ++i)
        order[i] = i;
    std::stable_sort(order, order + m, [&](int a, int b) {
        const double ma = std::abs(Complex(re[a], im[a])), mb = std::abs(Complex(re[b], im[b]));
        return descending ? ma > mb : ma < mb;
    });
}

// True when the sorted roots at places t - 1 and t are a conjugate pair, so
// that a cut between them would take one without the other.
bool splitsPair(const double *re, const double *im, const int *order, int m, int t)
{
    if (t <= 0 || t >= m)
        return false;
    const int a = order[t - 1], b = order[t];
    return im[a] != 0.0 && re[a] == re[b] && im[a] == -im[b];
}

// The eigenvalues of the companion matrix have an absolute error of a few
// units of rounding times its norm: they give the large roots of p to full
// relative accuracy and the small ones not. The reversed polynomial
// w^m p(1/w), whose roots are 1/z, is the other way round. The roots become
// the s largest of p's own and the m - s smallest of the reversed ones, with
// the cut s that leaves the fewest roots missing the backward-error
// tolerance (all of p's own on a tie); they stay as they are when the
// reversed polynomial cannot be had or solved. The number that miss.
int mergeReversed(const double *c, int m, double *re, double *im, int missed)
{
    DecompWork<double> rc(m), wRe(m), wIm(m), zRe(m), zIm(m);
    DecompWork<int> orderZ(m), orderW(m), failZ(m + 1), failW(m + 1);
    if (!rc || !wRe || !wIm || !zRe || !zIm || !orderZ || !orderW || !failZ || !failW)
        return missed;
    // w^m + c(m-2)/c(m-1) w^(m-1) + ... + c0/c(m-1) w + 1/c(m-1).
    const double last = c[m - 1];
    for (int j = 0; j < m - 1; ++j)
        rc[j] = c[m - 2 - j] / last;
    rc[m - 1] = 1.0 / last;
    for (int j = 0; j < m; ++j)
        if (!std::isfinite(rc[j]))
            return missed;
    if (companionRoots(rc.get(), m, wRe.get(), wIm.get()) != 0)
        return missed;
    for (int i = 0; i < m; ++i) {
        const Complex z = 1.0 / Complex(wRe[i], wIm[i]);
        wRe[i] = z.real();
        wIm[i] = z.imag();
        zRe[i] = re[i];
        zIm[i] = im[i];
    }
    byModulus(zRe.get(), zIm.get(), m, true, orderZ.get());
    byModulus(wRe.get(), wIm.get(), m, false, orderW.get());
    // failZ[s]: how many of the s largest of p's own roots miss; failW[s]
    // the same for the s smallest of the reversed ones.
    failZ[0] = failW[0] = 0;
    for (int t = 0; t < m; ++t) {
        failZ[t + 1] = failZ[t] + !passes(c, m, zRe[orderZ[t]], zIm[orderZ[t]]);
        failW[t + 1] = failW[t] + !passes(c, m, wRe[orderW[t]], wIm[orderW[t]]);
    }
    int best = m, bestMissed = failZ[m];
    for (int s = m - 1; s >= 0; --s) {
        const int count = failZ[s] + failW[m - s];
        if (count < bestMissed && !splitsPair(zRe.get(), zIm.get(), orderZ.get(), m, s) &&
            !splitsPair(wRe.get(), wIm.get(), orderW.get(), m, m - s)) {
            best = s;
            bestMissed = count;
        }
    }
    if (best == m)
        return missed;
    for (int t = 0; t < best; ++t) {
        re[t] = zRe[orderZ[t]];
        im[t] = zIm[orderZ[t]];
    }
    for (int t = 0; t < m - best; ++t) {
        re[best + t] = wRe[orderW[t]];
        im[best + t] = wIm[orderW[t]];
    }
    return bestMissed;
}

} // namespace

extern "C" {

int IEigValPoly(const double *vCoef, double *vRe, double *vIm, int n)
{
    if (!vCoef || !vRe || !vIm || n < 0)
        return 2;
    if (n == 0)
        return 0;
    for (int i = 0; i < n; ++i)
        vRe[i] = vIm[i] = 0.0;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(vCoef[i])) {
            for (int j = 0; j < n; ++j)
                vRe[j] = std::nan("");
            return 1;
        }
    // The roots at 0 stay in the last places.
    int m = n;
    while (m > 0 && vCoef[m - 1] == 0.0)
        --m;
    if (m == 0)
        return 0;
    int code = companionRoots(vCoef, m, vRe, vIm);
    if (code != 0)
        return code;
    if (failures(vCoef, m, vRe, vIm) == 0)
        return 0;
    DecompWork<bool> polished(m);
    if (!polished)
        return 2;
    mergeReversed(vCoef, m, vRe, vIm, failures(vCoef, m, vRe, vIm));
    for (int i = 0; i < m; ++i) {
        polished[i] = !passes(vCoef, m, vRe[i], vIm[i]);
        if (polished[i]) {
            const Complex z = polish(vCoef, m, Complex(vRe[i], vIm[i]));
            vRe[i] = z.real();
            vIm[i] = z.imag();
        }
    }
    for (int i = 0; i < m; ++i)
        if (!passes(vCoef, m, vRe[i], vIm[i]) || (polished[i] && onAnotherRoot(vRe, vIm, m, i)))
            return 1;
    return 0;
}

} // extern "C"
