// General real eigenproblems: balancing, Householder reduction to upper
// Hessenberg form and the shifted double-step QR iteration with back
// substitution for the eigenvectors (the balanc, orthes, ortran, hqr2 and
// balbak procedures of EISPACK, after Wilkinson and Reinsch, Handbook for
// Automatic Computation II, 1971), and the normalisation of eigenvector
// rows.
//
// The transformations are accumulated in the ROWS of mZ: where the
// published column form reads V[i][j], this code reads mZ[j][i], so that the
// accumulation loops run along rows.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/intmath.h"
#include "base/math_constants.h"
#include "numerics/decomp_work.h"
#include "yveigen.h"
#include "yvlinalg.h"

namespace {

// Swaps columns j and k over rows 0..hi and rows j and k from column lo on.
void exchange(double **a, int n, int j, int k, int lo, int hi)
{
    // Rows below hi hold zeros in both columns and columns left of lo hold zeros in both rows,
    // because Balance has already isolated them, so the shortened ranges still give a full
    // similarity exchange.
    if (j == k)
        return;
    for (int i = 0; i <= hi; ++i)
        std::swap(a[i][j], a[i][k]);
    for (int i = lo; i < n; ++i)
        std::swap(a[j][i], a[k][i]);
}

void identity(double **z, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            z[i][j] = i == j ? 1.0 : 0.0;
}

// Sum of the absolute values of the quasi-triangular matrix from the
// subdiagonal on.
double hessenbergNorm(double **h, int n)
{
    double norm = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = std::max(i - 1, 0); j < n; ++j)
            norm += std::fabs(h[i][j]);
    return norm;
}

void cdiv(double a, double b, double c, double d, double &re, double &im)
{
    // A zero divisor leaves the target as it is.
    double r = re, i = im;
    // The quotient goes through locals that start with the target's old values and is copied back
    // only when c_div reports success, so whatever c_div does to its outputs on failure cannot
    // reach re and im.
    if (c_div(a, b, c, d, &r, &i)) {
        re = r;
        im = i;
    }
}

// Overwrites m. Returns 0 on success, 1 when the QR iteration hits its limit and 2 for a missing
// array, a negative order or failed work memory. On success row j of mEvec holds a real vector; a
// complex pair uses row j for the real part and row j + 1 for the imaginary part.
int generalEigen(double **m, int n, double *vRe, double *vIm, double **mEvec)
{
    if (!m || !vRe || !vIm || n < 0)
        return 2;
    if (n == 0)
        return 0;
    DecompWork<double> scale(n), ort(n);
    if (!scale || !ort)
        return 2;
    // QLreal stores an eigenvalue only once it has been split off, so after a failed run the ones
    // not reached read as zero rather than as leftovers of the caller.
    for (int i = 0; i < n; ++i)
        vRe[i] = vIm[i] = 0.0;
    int low = 0, high = n - 1;
    Balance(m, scale.get(), n, &low, &high);
    HHreal(m, ort.get(), n, low, high);
    if (!mEvec) {
        int err = 0;
        // The limit counts iterations since the last root was split off, not the total. Here it is
        // 50 per root; with vectors it is 50 * n, so 150 for n = 3.
        QLreal(m, nullptr, vRe, vIm, n, low, high, 50, &err);
        return err ? 1 : 0;
    }
    // Must run between HHreal and QLreal: it reads the reflection vectors that HHreal left below
    // the subdiagonal of m, and QLreal clears or overwrites that area.
    HHrealTrans(m, mEvec, ort.get(), n, low, high);
    int err = 0;
    QLreal(m, mEvec, vRe, vIm, n, low, high, 50 * n, &err);
    if (err)
        return 1;
    // The back steps run in the reverse order of the forward ones: first the vectors of the
    // triangular form times the accumulated reflections, then the scales and exchanges of Balance.
    QLrealBak(m, mEvec, vRe, vIm, n, low, high);
    DeBalance(mEvec, scale.get(), n, low, high, n);
    return 0;
}

} // namespace

extern "C" {

// Applies a similarity that keeps the eigenvalues. On return vScale[low..high] holds scale
// factors, while the entries outside that range hold the index each row and column was exchanged
// with; DeBalance needs both to undo it.
void Balance(double **a, double *vScale, int n, int *pLow, int *pHigh)
{
    if (!a || !vScale || n < 1)
        return;
    const double radix = 2.0, b2 = radix * radix;
    // The smallest number whose reciprocal does not overflow, over the
    // rounding unit, and its reciprocal: the bounds of a scale.
    constexpr double kScaleMin = 2.0 * DBL_MIN / DBL_EPSILON, kScaleMax = 1.0 / kScaleMin;
    int k = 0, l = n - 1;
    // Isolating roots changes the range, so it is done only when the caller can receive both
    // bounds. Otherwise the whole matrix 0..n-1 is scaled and no exchange takes place.
    if (pLow && pHigh) {
        // Rows whose off-diagonal part (over columns 0..l) is zero go to
        // the bottom.
        for (bool again = true; again && l >= 0;) {
            again = false;
            for (int j = l; j >= 0; --j) {
                bool zero = true;
                // Columns beyond l belong to rows already isolated and are ignored. An upper
                // triangular 3 by 3 matrix therefore gives up row 2, then row 1, then row 0, and
                // ends with low = high = 0.
                for (int i = 0; i <= l && zero; ++i)
                    zero = i == j || a[j][i] == 0.0;
                if (!zero)
                    continue;
                vScale[l] = j;
                exchange(a, n, j, l, k, l);
                if (l == 0) {
                    *pLow = 0;
                    *pHigh = 0;
                    return;
                }
                --l;
                // Shrinking the range drops a column from the test, so a row that failed before
                // may pass now; the search starts again from the new bottom.
                again = true;
                break;
            }
        }
        // Columns whose off-diagonal part (over rows k..l) is zero go left.
        for (bool again = true; again;) {
            again = false;
            for (int j = k; j <= l; ++j) {
                bool zero = true;
                // Starting at row k skips the rows already isolated at the top, whose entries in
                // this column may be nonzero without coupling the remaining block.
                for (int i = k; i <= l && zero; ++i)
                    zero = i == j || a[i][j] == 0.0;
                if (!zero)
                    continue;
                vScale[k] = j;
                exchange(a, n, j, k, k, l);
                ++k;
                again = true;
                break;
            }
        }
    }
    for (int i = k; i <= l; ++i)
        vScale[i] = 1.0;
    for (bool noconv = true; noconv;) {
        noconv = false;
        for (int i = k; i <= l; ++i) {
            double c = 0.0, r = 0.0;
            for (int j = k; j <= l; ++j) {
                // The diagonal entry is multiplied by f and by 1/f, so scaling cannot change it
                // and it would only blur the comparison of the two sums.
                if (j == i)
                    continue;
                c += std::fabs(a[j][i]);
                r += std::fabs(a[i][j]);
            }
            // An infinite sum would be scaled by 1/4 for ever.
            if (c == 0.0 || r == 0.0 || !std::isfinite(c + r))
                continue;
            // The scale stops short of the range's ends: a column sum
            // grown to infinity is never below r * radix (an endless loop),
            // and a scale past them would overflow or flush the entries.
            double g = r / radix, f = 1.0;
            const double s = c + r;
            // Scaling by f multiplies the column sum by f and divides the row sum by f. The loop
            // keeps r fixed and lets c carry f squared instead, hence the step b2. With c = 1 and
            // r = 64 it runs through c = 4, 16, 64 and stops at f = 8.
            while (c < g && f < kScaleMax && c < kScaleMax) {
                f *= radix;
                c *= b2;
            }
            g = r * radix;
            while (c >= g && f > kScaleMin && c > kScaleMin) {
                f /= radix;
                c /= b2;
            }
            // The accumulated scale must stay inside the bounds as well as this step's factor. For
            // f of 1 or more the test divides the bound rather than multiplying the scale, so the
            // test itself cannot overflow.
            const bool inRange = f < 1.0 ? vScale[i] * f > kScaleMin : vScale[i] < kScaleMax / f;
            // (c + r) / f is the new sum of the column and row. In the example of c = 1 and r = 64
            // it is 128 / 8 = 16 against 0.95 * 65 = 61.75, so the step is taken. Demanding a gain
            // of more than 5 per cent keeps the sweeps from going on for tiny improvements.
            if ((c + r) / f < 0.95 * s && inRange) {
                g = 1.0 / f;
                vScale[i] *= f;
                noconv = true;
                // Row i is zero left of k and column i is zero below l, so these ranges cover the
                // whole row and column. The factors are powers of two, so the products carry no
                // rounding error short of underflow.
                for (int j = k; j < n; ++j)
                    a[i][j] *= g;
                for (int j = 0; j <= l; ++j)
                    a[j][i] *= f;
            }
        }
    }
    if (pLow)
        *pLow = k;
    if (pHigh)
        *pHigh = l;
}

// Turns m vectors of the balanced matrix, one per row of mZ, into vectors of the original one. The
// scales come off first because Balance applied them last.
void DeBalance(double **mZ, const double *vScale, int n, int low, int high, int m)
{
    if (!mZ || !vScale || n < 1)
        return;
    // With low = high the one entry left holds a permutation, not a scale.
    if (low < high)
        for (int r = 0; r < m; ++r)
            for (int j = low; j <= high; ++j)
                mZ[r][j] *= vScale[j];
    auto swapComponents = [&](int j) {
        const int k = IDoubleToInt(std::nearbyint(vScale[j]));
        // An index equal to j means that nothing was exchanged, and one outside 0..n-1 is ignored
        // rather than used to address memory.
        if (k == j || k < 0 || k >= n)
            return;
        for (int r = 0; r < m; ++r)
            std::swap(mZ[r][j], mZ[r][k]);
    };
    // Balance exchanged from n-1 down to high+1 and then from 0 up to low-1. Exchanges do not
    // commute, so they are undone in exactly the opposite order: low-1 down to 0, then high+1 up.
    for (int j = low - 1; j >= 0; --j)
        swapComponents(j);
    for (int j = high + 1; j < n; ++j)
        swapComponents(j);
}

// Reduces rows and columns low..high to Hessenberg form. The tail of each reflection vector stays
// in h below the subdiagonal and its first element in ort[m]; HHrealTrans and HHrealBak rebuild
// the reflections from these.
void HHreal(double **h, double *ort, int n, int low, int high)
{
    if (!h || !ort || n < 1)
        return;
    // The work row only serves speed: without it the same update is done column by column further
    // down.
    DecompWork<double> f(n);
    for (int m = low + 1; m <= high - 1; ++m) {
        double scale = 0.0;
        for (int i = m; i <= high; ++i)
            scale += std::fabs(h[i][m - 1]);
        // The column is already zero from row m down, so no reflection is made. The zero left in
        // h[m][m-1] is what tells HHrealTrans and HHrealBak to skip this step.
        if (scale == 0.0)
            continue;
        double hh = 0.0;
        for (int i = high; i >= m; --i) {
            // Dividing by the column's absolute sum keeps the squares from overflowing or
            // vanishing. The scale cancels out of the reflection itself.
            ort[i] = h[i][m - 1] / scale;
            hh += ort[i] * ort[i];
        }
        double g = std::sqrt(hh);
        // g takes the sign opposite to ort[m] so that the subtraction below adds magnitudes and
        // loses no digits. For the column (3, 4): scale = 7, g = -5/7, hh = 40/49, ort[m] = 8/7,
        // and the new subdiagonal entry is 7 * -5/7 = -5.
        if (ort[m] > 0)
            g = -g;
        hh -= ort[m] * g;
        ort[m] -= g;
        // H = (I - u u'/h) H (I - u u'/h): the left product column sums
        // gathered row by row.
        if (f) {
            for (int j = m; j < n; ++j)
                f[j] = 0.0;
            for (int i = high; i >= m; --i) {
                const double oi = ort[i];
                const double *hi = h[i];
                for (int j = m; j < n; ++j)
                    f[j] += oi * hi[j];
            }
            for (int j = m; j < n; ++j)
                f[j] /= hh;
            for (int i = m; i <= high; ++i) {
                const double oi = ort[i];
                double *hi = h[i];
                for (int j = m; j < n; ++j)
                    hi[j] -= f[j] * oi;
            }
        } else {
            for (int j = m; j < n; ++j) {
                double s = 0.0;
                for (int i = high; i >= m; --i)
                    s += ort[i] * h[i][j];
                s /= hh;
                for (int i = m; i <= high; ++i)
                    h[i][j] -= s * ort[i];
            }
        }
        // The right-hand product must cover the rows above low too, since they are coupled to
        // these columns; rows below high are zero there.
        for (int i = 0; i <= high; ++i) {
            double s = 0.0;
            double *hi = h[i];
            for (int j = high; j >= m; --j)
                s += ort[j] * hi[j];
            s /= hh;
            for (int j = m; j <= high; ++j)
                hi[j] -= s * ort[j];
        }
        // The tail left in column m-1 of h was never divided by scale, so the first element is
        // multiplied back to match it.
        ort[m] *= scale;
        h[m][m - 1] = scale * g;
    }
}

void HHrealTrans(double **h, double **z, double *ort, int n, int low, int high)
{
    if (!h || !z || !ort || n < 1)
        return;
    identity(z, n);
    // Going from the last reflection to the first means that z still equals the identity outside
    // rows and columns m+1..high, so each step needs to touch only m..high.
    for (int m = high - 1; m >= low + 1; --m) {
        if (h[m][m - 1] == 0.0)
            continue;
        // Later reflections of HHreal overwrote this tail, so it is fetched from h again. ort[m]
        // is still intact, because the steps done so far wrote only to higher indexes.
        for (int i = m + 1; i <= high; ++i)
            ort[i] = h[i][m - 1];
        for (int j = m; j <= high; ++j) {
            double *zj = z[j];
            double g = 0.0;
            for (int i = m; i <= high; ++i)
                g += ort[i] * zj[i];
            // Two divisions avoid an underflow of their product.
            g = (g / ort[m]) / h[m][m - 1];
            // The sum is added, not subtracted, because ort[m] * h[m][m-1] is minus half the
            // squared length of the vector. For the column (3, 4) the vector is (8, 4) and 8 * -5
            // = -40 = -(64 + 16) / 2.
            for (int i = m; i <= high; ++i)
                zj[i] += g * ort[i];
        }
    }
}

void HHrealBak(double **h, double **z, double *ort, int n)
{
    // Applies the reflections of HHreal (over the whole matrix) to the rows
    // of z, as EISPACK's ortbak does to its columns.
    if (!h || !z || !ort || n < 3)
        return;
    // Last reflection first, as the product of reflections applied to a vector requires. Unlike in
    // HHrealTrans the rows of z are arbitrary, so each step goes through them all.
    for (int m = n - 2; m >= 1; --m) {
        if (h[m][m - 1] == 0.0)
            continue;
        for (int i = m + 1; i < n; ++i)
            ort[i] = h[i][m - 1];
        for (int j = 0; j < n; ++j) {
            double *zj = z[j];
            double g = 0.0;
            for (int i = m; i < n; ++i)
                g += ort[i] * zj[i];
            g = (g / ort[m]) / h[m][m - 1];
            for (int i = m; i < n; ++i)
                zj[i] += g * ort[i];
        }
    }
}

// Returns 0, or a negative number when a root needs more than maxIter iterations. H must be in
// Hessenberg form. With Z it ends quasi-triangular over its full width for QLrealBak; without Z
// only the active block is updated, so the rest of H is not usable afterwards.
int QLreal(double **H, double **Z, double *d, double *e, int nn, int low, int high, int maxIter, int *pErr)
{
    int err = 0;
    if (!H || !d || !e || nn < 1) {
        if (pErr)
            *pErr = 0;
        return 0;
    }
    const bool vectors = Z != nullptr;
    double norm = 0.0;
    for (int i = 0; i < nn; ++i) {
        if (i < low || i > high) {
            d[i] = H[i][i];
            e[i] = 0.0;
        }
        for (int j = std::max(i - 1, 0); j < nn; ++j)
            norm += std::fabs(H[i][j]);
    }
    // Roots split off from the bottom, so n is the last row still active. exshift is the total of
    // the shifts subtracted from the diagonal and is added back when a root is stored.
    int n = high, iter = 0;
    double exshift = 0.0, p = 0, q = 0, r = 0, s = 0, z = 0, w, x, y;
    while (n >= low) {
        // A single small subdiagonal element.
        int l = n;
        // Climbs from row n until a subdiagonal element is negligible beside its two diagonal
        // neighbours; l is then the top of the block that separates, or low when there is none.
        while (l > low) {
            s = std::fabs(H[l - 1][l - 1]) + std::fabs(H[l][l]);
            // With both neighbours zero there is no local size to compare with, so the norm of the
            // whole matrix stands in.
            if (s == 0.0)
                s = norm;
            if (std::fabs(H[l][l - 1]) <= kEps * s)
                break;
            --l;
        }
        if (l == n) {
            // One root.
            H[n][n] += exshift;
            d[n] = H[n][n];
            e[n] = 0.0;
            --n;
            iter = 0;
        } else if (l == n - 1) {
            // Two roots.
            w = H[n][n - 1] * H[n - 1][n];
            // The roots of the 2 by 2 block are H[n][n] + p plus or minus the square root of q.
            // For the block (4, 1; 2, 3): p = 0.5, w = 2, q = 2.25, z becomes 2, and the roots are
            // 3 + 2 = 5 and 3 - 2 / 2 = 2.
            p = (H[n - 1][n - 1] - H[n][n]) / 2.0;
            q = p * p + w;
            z = std::sqrt(std::fabs(q));
            H[n][n] += exshift;
            H[n - 1][n - 1] += exshift;
            x = H[n][n];
            if (q >= 0) {
                // p and the root are combined with equal signs to avoid cancellation; the other
                // eigenvalue then follows from the quotient w / z.
                z = p >= 0 ? p + z : p - z;
                d[n - 1] = x + z;
                d[n] = d[n - 1];
                if (z != 0.0)
                    d[n] = x - w / z;
                e[n - 1] = 0.0;
                e[n] = 0.0;
                if (vectors) {
                    // A plane rotation makes the block upper triangular. It is applied to the
                    // rows, the columns and Z alike, because QLrealBak expects a zero below the
                    // diagonal where the roots are real.
                    x = H[n][n - 1];
                    s = std::fabs(x) + std::fabs(z);
                    p = x / s;
                    q = z / s;
                    r = std::sqrt(p * p + q * q);
                    p /= r;
                    q /= r;
                    for (int j = n - 1; j < nn; ++j) {
                        z = H[n - 1][j];
                        H[n - 1][j] = q * z + p * H[n][j];
                        H[n][j] = q * H[n][j] - p * z;
                    }
                    for (int i = 0; i <= n; ++i) {
                        z = H[i][n - 1];
                        H[i][n - 1] = q * z + p * H[i][n];
                        H[i][n] = q * H[i][n] - p * z;
                    }
                    double *z1 = Z[n - 1], *z2 = Z[n];
                    for (int i = low; i <= high; ++i) {
                        z = z1[i];
                        z1[i] = q * z + p * z2[i];
                        z2[i] = q * z2[i] - p * z;
                    }
                }
            } else {
                // The root with the positive imaginary part is stored first. QLrealBak relies on
                // this: a negative e marks the second row of a pair.
                d[n - 1] = x + p;
                d[n] = x + p;
                e[n - 1] = z;
                e[n] = -z;
            }
            n -= 2;
            iter = 0;
        } else {
            if (iter >= maxIter) {
                // At least three rows are active here, so n is at least 2 and err cannot be
                // mistaken for success.
                err = -n;
                break;
            }
            // The shift, with the exceptional shift every tenth iteration.
            x = H[n][n];
            y = 0.0;
            w = 0.0;
            if (l < n) {
                y = H[n - 1][n - 1];
                w = H[n][n - 1] * H[n - 1][n];
            }
            // Reached at iteration 10, 20 and so on without a split. Moving the origin and using
            // made-up shifts breaks a cycle that the ordinary shifts may have fallen into.
            if (iter > 1 && iter % 10 == 0) {
                exshift += x;
                for (int i = low; i <= n; ++i)
                    H[i][i] -= x;
                s = std::fabs(H[n][n - 1]) + std::fabs(H[n - 1][n - 2]);
                x = y = 0.75 * s;
                w = -0.4375 * s * s;
            }
            ++iter;
            // Two consecutive small subdiagonal elements.
            int m = n - 2;
            while (m >= l) {
                z = H[m][m];
                // p, q and r are proportional to the first column of the doubly shifted matrix.
                // Both shifts enter through their sum and product, so a complex pair of shifts
                // needs no complex arithmetic.
                r = x - z;
                s = y - z;
                p = (r * s - w) / H[m + 1][m] + H[m][m + 1];
                q = H[m + 1][m + 1] - z - r - s;
                r = H[m + 2][m + 1];
                s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                p /= s;
                q /= s;
                r /= s;
                // This must precede the test below, which reads column m-1 and so would look
                // outside the active block.
                if (m == l)
                    break;
                if (std::fabs(H[m][m - 1]) * (std::fabs(q) + std::fabs(r)) <
                    kEps * (std::fabs(p) * (std::fabs(H[m - 1][m - 1]) + std::fabs(z) + std::fabs(H[m + 1][m + 1]))))
                    break;
                --m;
            }
            // Clears what lies below the subdiagonal, such as the vectors HHreal stored there; the
            // step would otherwise take them for matrix entries.
            for (int i = m + 2; i <= n; ++i) {
                H[i][i - 2] = 0.0;
                if (i > m + 2)
                    H[i][i - 3] = 0.0;
            }
            // The double QR step on rows l..n and columns m..n.
            const int jEnd = vectors ? nn - 1 : n;
            // Each reflection acts on three rows and pushes the bulge one row down; the last acts
            // on two, which is why notlast guards each use of row k + 2.
            for (int k = m; k <= n - 1; ++k) {
                const bool notlast = k != n - 1;
                if (k != m) {
                    p = H[k][k - 1];
                    q = H[k + 1][k - 1];
                    r = notlast ? H[k + 2][k - 1] : 0.0;
                    x = std::fabs(p) + std::fabs(q) + std::fabs(r);
                    if (x == 0.0)
                        continue;
                    p /= x;
                    q /= x;
                    r /= x;
                }
                s = std::sqrt(p * p + q * q + r * r);
                if (p < 0)
                    s = -s;
                if (s == 0)
                    continue;
                // Column k-1 is not part of the row update below, so its new entry is set here. At
                // the start of a step that begins below l, the neglected element only changes
                // sign.
                if (k != m)
                    H[k][k - 1] = -s * x;
                else if (l != m)
                    H[k][k - 1] = -H[k][k - 1];
                // From here (x, y, z) and (1, q, r) are the two factors of the reflection. For p :
                // q = 3 : 4 and r = 0 they are (1.6, 0.8, 0) and (1, 0.5, 0), which take the
                // column (3, 4) to (-5, 0).
                p += s;
                x = p / s;
                y = q / s;
                z = r / s;
                q /= p;
                r /= p;
                double *h0 = H[k], *h1 = H[k + 1], *h2 = notlast ? H[k + 2] : nullptr;
                for (int j = k; j <= jEnd; ++j) {
                    p = h0[j] + q * h1[j];
                    if (notlast) {
                        p += r * h2[j];
                        h2[j] -= p * z;
                    }
                    h0[j] -= p * x;
                    h1[j] -= p * y;
                }
                const int iStart = vectors ? 0 : l;
                // Below row k + 3 these columns are still zero, so the column update can end
                // there.
                for (int i = iStart; i <= std::min(n, k + 3); ++i) {
                    double *hi = H[i];
                    p = x * hi[k] + y * hi[k + 1];
                    if (notlast) {
                        p += z * hi[k + 2];
                        hi[k + 2] -= p * r;
                    }
                    hi[k] -= p;
                    hi[k + 1] -= p * q;
                }
                if (vectors) {
                    double *z0 = Z[k], *z1 = Z[k + 1], *z2 = notlast ? Z[k + 2] : nullptr;
                    for (int i = low; i <= high; ++i) {
                        p = x * z0[i] + y * z1[i];
                        if (notlast) {
                            p += z * z2[i];
                            z2[i] -= p * r;
                        }
                        z0[i] -= p;
                        z1[i] -= p * q;
                    }
                }
            }
        }
    }
    if (pErr)
        *pErr = err;
    return err;
}

// Needs the quasi-triangular H, the roots and the Z of a successful QLreal run. The vectors of H
// are first built in its own columns, destroying it, and then multiplied into Z.
void QLrealBak(double **H, double **Z, const double *d, const double *e, int nn, int low, int high)
{
    if (!H || !Z || !d || !e || nn < 1)
        return;
    const double norm = hessenbergNorm(H, nn);
    if (norm == 0.0)
        return;
    double p, q, r = 0, s = 0, t, w, x, y, z = 0;
    // Working from the last column back is what allows the vectors to overwrite H: a vector for
    // column n uses only columns up to n, which are still untouched.
    for (int n = nn - 1; n >= 0; --n) {
        p = d[n];
        q = e[n];
        if (q == 0) {
            // A real vector.
            int l = n;
            H[n][n] = 1.0;
            for (int i = n - 1; i >= 0; --i) {
                w = H[i][i] - p;
                r = 0.0;
                for (int j = l; j <= n; ++j)
                    r += H[i][j] * H[j][n];
                // Row i is the lower half of a 2 by 2 block and cannot be solved alone. Its pivot
                // and right-hand side are kept in z and s until row i - 1 supplies the other
                // equation.
                if (e[i] < 0.0) {
                    z = w;
                    s = r;
                    continue;
                }
                l = i;
                if (e[i] == 0.0) {
                    // A zero pivot means a repeated root; a tiny one relative to the norm replaces
                    // it so that the division can go on.
                    H[i][n] = w != 0.0 ? -r / w : -r / (kEps * norm);
                } else {
                    x = H[i][i + 1];
                    y = H[i + 1][i];
                    // q is reused as the determinant of the 2 by 2 system. The second unknown then
                    // comes from whichever equation has the larger divisor.
                    q = (d[i] - p) * (d[i] - p) + e[i] * e[i];
                    t = (x * s - z * r) / q;
                    H[i][n] = t;
                    H[i + 1][n] = std::fabs(x) > std::fabs(z) ? (-r - w * t) / x : (-s - y * t) / z;
                }
                t = std::fabs(H[i][n]);
                // Rescales the part of the vector found so far before its growth can overflow; an
                // eigenvector may be multiplied by any nonzero number.
                if ((kEps * t) * t > 1)
                    for (int j = i; j <= n; ++j)
                        H[j][n] /= t;
            }
        } else if (q < 0) {
            // A complex vector, the second of its pair.
            int l = n - 1;
            // Column n-1 takes the real and column n the imaginary part of the vector for the root
            // with positive imaginary part. Dividing by the larger off-diagonal element limits the
            // growth of rounding errors.
            if (std::fabs(H[n][n - 1]) > std::fabs(H[n - 1][n])) {
                H[n - 1][n - 1] = q / H[n][n - 1];
                H[n - 1][n] = -(H[n][n] - p) / H[n][n - 1];
            } else {
                double cr = 0.0, ci = 0.0;
                const double den = H[n - 1][n - 1] - p;
                if (!c_div(0.0, -H[n - 1][n], den, q, &cr, &ci))
                    c_div(0.0, -H[n - 1][n], kEps * norm, 0.0, &cr, &ci);
                H[n - 1][n - 1] = cr;
                H[n - 1][n] = ci;
            }
            // The last component is chosen as 0 + 1i. The zero also keeps H upper triangular,
            // which lets the back transformation stop at k = j.
            H[n][n - 1] = 0.0;
            H[n][n] = 1.0;
            for (int i = n - 2; i >= 0; --i) {
                double ra = 0.0, sa = 0.0, vr, vi;
                for (int j = l; j <= n; ++j) {
                    ra += H[i][j] * H[j][n - 1];
                    sa += H[i][j] * H[j][n];
                }
                w = H[i][i] - p;
                if (e[i] < 0.0) {
                    z = w;
                    r = ra;
                    s = sa;
                    continue;
                }
                l = i;
                if (e[i] == 0) {
                    if (w == 0.0 && q == 0.0)
                        w = kEps * norm;
                    cdiv(-ra, -sa, w, q, H[i][n - 1], H[i][n]);
                } else {
                    x = H[i][i + 1];
                    y = H[i + 1][i];
                    // vr and vi are the real and imaginary parts of the determinant of the complex
                    // 2 by 2 system.
                    vr = (d[i] - p) * (d[i] - p) + e[i] * e[i] - q * q;
                    vi = (d[i] - p) * 2.0 * q;
                    if (vr == 0.0 && vi == 0.0)
                        vr = kEps * norm * (std::fabs(w) + std::fabs(q) + std::fabs(x) + std::fabs(y) + std::fabs(z));
                    cdiv(x * r - z * ra + q * sa, x * s - z * sa - q * ra, vr, vi, H[i][n - 1], H[i][n]);
                    if (std::fabs(x) > (std::fabs(z) + std::fabs(q))) {
                        H[i + 1][n - 1] = (-ra - w * H[i][n - 1] + q * H[i][n]) / x;
                        H[i + 1][n] = (-sa - w * H[i][n] - q * H[i][n - 1]) / x;
                    } else {
                        double zz = z, qq = q;
                        if (zz == 0.0 && qq == 0.0)
                            zz = kEps * norm;
                        cdiv(-r - y * H[i][n - 1], -s - y * H[i][n], zz, qq, H[i + 1][n - 1], H[i + 1][n]);
                    }
                }
                t = std::max(std::fabs(H[i][n - 1]), std::fabs(H[i][n]));
                if ((kEps * t) * t > 1)
                    for (int j = i; j <= n; ++j) {
                        // Both parts are divided by the same number, as separate factors would
                        // change the direction of the complex vector.
                        H[j][n - 1] /= t;
                        H[j][n] /= t;
                    }
            }
        }
    }
    // Vectors of the isolated roots.
    for (int i = 0; i < nn; ++i)
        if (i < low || i > high)
            for (int j = i; j < nn; ++j)
                Z[j][i] = H[i][j];
    // Back transformation: row j of Z becomes the sum over k = low..
    // min(j, high) of H[k][j] times row k, over the components low..high.
    for (int j = nn - 1; j >= low; --j) {
        // Rows are replaced from the last one up, since row j needs the old rows k below j. Its
        // own old value is also a term of the sum, so it is scaled in place before the others are
        // added.
        double *zj = Z[j];
        const int kEnd = std::min(j, high);
        if (j <= high) {
            const double hjj = H[j][j];
            for (int i = low; i <= high; ++i)
                zj[i] *= hjj;
        } else {
            for (int i = low; i <= high; ++i)
                zj[i] = 0.0;
        }
        for (int k = low; k <= kEnd; ++k) {
            if (k == j)
                continue;
            const double hkj = H[k][j];
            if (hkj == 0.0)
                continue;
            const double *zk = Z[k];
            for (int i = low; i <= high; ++i)
                zj[i] += hkj * zk[i];
        }
    }
}

// Scales each vector so that its component of largest magnitude becomes 1. The rows must follow
// the layout of generalEigen, where a nonzero vIm[j] means that rows j and j + 1 form one complex
// vector.
void EigVecDiv(double **mZ, const double *vRe, const double *vIm, int n)
{
    (void)vRe;
    if (!mZ || !vIm || n < 1)
        return;
    for (int j = 0; j < n; ++j) {
        double *zr = mZ[j];
        if (vIm[j] == 0.0 || j + 1 >= n) {
            int at = 0;
            for (int i = 1; i < n; ++i)
                if (std::fabs(zr[i]) > std::fabs(zr[at]))
                    at = i;
            // The divisor is copied first because the loop overwrites that component too. The
            // vector (2, -4, 1) becomes (-0.5, 1, -0.25).
            const double div = zr[at];
            if (div != 0.0)
                for (int i = 0; i < n; ++i)
                    zr[i] /= div;
            continue;
        }
        double *zi = mZ[j + 1];
        int at = 0;
        double big = c_abs(zr[0], zi[0]);
        for (int i = 1; i < n; ++i) {
            const double a = c_abs(zr[i], zi[i]);
            if (a > big) {
                big = a;
                at = i;
            }
        }
        // Dividing by the complex component, not by its modulus, also fixes the phase: that
        // component becomes 1 + 0i.
        const double dr = zr[at], di = zi[at];
        for (int i = 0; i < n; ++i) {
            double re = zr[i], im = zi[i];
            if (c_div(zr[i], zi[i], dr, di, &re, &im)) {
                zr[i] = re;
                zi[i] = im;
            }
        }
        // Skips the imaginary row, which has been handled together with the real one.
        ++j;
    }
}

int iDefaultEigen(double **m, int n, double *vRe, double *vIm, double **mEvec)
{
    if (!mEvec)
        return IEigValReal(m, vRe, vIm, n);
    return generalEigen(m, n, vRe, vIm, mEvec);
}

int IEigValReal(double **m, double *vRe, double *vIm, int n) { return generalEigen(m, n, vRe, vIm, nullptr); }

// Replaces m by its normalised eigenvectors, one per row. On a failure of the iteration m is left
// holding intermediate results, not its old contents.
int IEigVecReal(double **m, double *vRe, double *vIm, int n)
{
    if (!m || !vRe || !vIm || n < 0)
        return 2;
    if (n == 0)
        return 0;
    // A separate matrix is needed because generalEigen uses m as its working storage while the
    // vectors are being built.
    double **z = MatAllocBlock(n, n);
    if (!z)
        return 2;
    const int code = generalEigen(m, n, vRe, vIm, z);
    if (code == 0) {
        EigVecDiv(z, vRe, vIm, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                m[i][j] = z[i][j];
    }
    MatFreeBlock(z);
    return code;
}

} // extern "C"
