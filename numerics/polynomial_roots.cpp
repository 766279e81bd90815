// The roots of a monic polynomial: the eigenvalues of its balanced companion
// matrix by the QR iteration of numerics/eigen_general.cpp, then Newton's
// method on the polynomial itself for each root that the eigenvalues do not
// give to within the backward-error tolerance.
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
// Newton's method from there finds it in one step. It runs in w = 1/z
// outside the unit circle, where the reversed polynomial keeps every power
// below 1, and it keeps the iterate of least backward error. A root the
// polishing moves onto another root of the set is no polished root.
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
#include <new>

#include "yveigen.h"
#include "yvlinalg.h"
#include "yvmatrix.h"

namespace {

using Complex = std::complex<double>;

constexpr double kEps = 2.220446049250313e-16;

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
    double **c = MatAllocBlock(m, m);
    double *scale = new (std::nothrow) double[m];
    bool *polished = new (std::nothrow) bool[m];
    if (!c || !scale || !polished) {
        MatFreeBlock(c);
        delete[] scale;
        delete[] polished;
        return 2;
    }
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            c[i][j] = i == 0 ? -vCoef[j] : (j == i - 1 ? 1.0 : 0.0);
    Balance(c, scale, m, nullptr, nullptr);
    int err = 0;
    QLreal(c, nullptr, vRe, vIm, m, 0, m - 1, 50 * m, &err);
    MatFreeBlock(c);
    delete[] scale;
    int code = err ? 1 : 0;
    for (int i = 0; i < m && code == 0; ++i) {
        polished[i] = rootBackwardError(vCoef, m, vRe[i], vIm[i]) > kRootTolerance;
        if (polished[i]) {
            const Complex z = polish(vCoef, m, Complex(vRe[i], vIm[i]));
            vRe[i] = z.real();
            vIm[i] = z.imag();
        }
    }
    for (int i = 0; i < m && code == 0; ++i)
        if (rootBackwardError(vCoef, m, vRe[i], vIm[i]) > kRootTolerance ||
            (polished[i] && onAnotherRoot(vRe, vIm, m, i)))
            code = 1;
    delete[] polished;
    return code;
}

} // extern "C"
