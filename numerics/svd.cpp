// Golub-Reinsch singular value decomposition: Householder bidiagonalisation,
// accumulation of the transformations, and implicitly shifted QR sweeps on
// the bidiagonal form.  A (m x n, m >= n) = U diag(w) V', singular vectors
// in the columns of U and V.
#include <cmath>
#include <utility>

#include "base/intmath.h"
#include "numerics/decomp_work.h"
#include "numerics/simd_rows.h"
#include "yvdecomp.h"
#include "yvkernels.h"
#include "yvmatrix.h"
#include "yvnan.h"

namespace {

constexpr double kMachineEps = 2.220446049250313e-16;
constexpr int kMaxSweeps = 50;

double signOf(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// Rotation of columns i and j of a matrix with `rows` rows.
void rotateCols(double **m, int rows, int i, int j, double c, double s)
{
    for (int t = 0; t < rows; ++t) {
        const double y = m[t][i], z = m[t][j];
        m[t][i] = y * c + z * s;
        m[t][j] = -y * s + z * c;
    }
}

// The columns of U (m x n) or V (n x n) that the QR sweeps rotate, held as
// the rows of a transposed copy when one can be had (the rotations are then
// queued and applied along contiguous rows), else the matrix itself.
class RotatedColumns {
public:
    RotatedColumns(double **m, int rows, int cols)
        : m_(m), t_(m && rows > 1 ? MatAllocBlock(cols, rows) : nullptr), rows_(rows), cols_(cols), queue_(t_, rows)
    {
        if (t_)
            MatCopyTranspose(t_, m, rows, cols);
    }
    ~RotatedColumns()
    {
        if (t_) {
            queue_.flush();
            MatCopyTranspose(m_, t_, cols_, rows_);
            MatFreeBlock(t_);
        }
    }
    RotatedColumns(const RotatedColumns &) = delete;
    RotatedColumns &operator=(const RotatedColumns &) = delete;

    void rotate(int i, int j, double c, double s)
    {
        if (t_)
            queue_.add(i, j, c, s);
        else
            rotateCols(m_, rows_, i, j, c, s);
    }
    void negate(int k)
    {
        queue_.flush();
        for (int t = 0; t < rows_; ++t) {
            double &x = t_ ? t_[k][t] : m_[t][k];
            x = -x;
        }
    }

private:
    double **m_;
    double **t_;
    int rows_, cols_;
    RowRotationQueue queue_;
};

void swapCols(double **m, int rows, int i, int j)
{
    for (int t = 0; t < rows; ++t)
        std::swap(m[t][i], m[t][j]);
}

// Householder reduction of u (m x n) to bidiagonal form: diagonal into w,
// superdiagonal into e (e[0] = 0).  Returns false when a scale sum is NaN;
// *pNorm receives the largest |w_i| + |e_i|.
bool bidiagonalise(double **u, int m, int n, double *w, double *e, double *pNorm)
{
    double g = 0.0, scale = 0.0, norm = 0.0;
    for (int i = 0; i < n; ++i) {
        const int l = i + 1;
        e[i] = scale * g;
        g = scale = 0.0;
        double s = 0.0;
        for (int k = i; k < m; ++k)
            scale += std::fabs(u[k][i]);
        if (FIsNaN(scale))
            return false;
        if (scale != 0.0) {
            for (int k = i; k < m; ++k) {
                u[k][i] /= scale;
                s += u[k][i] * u[k][i];
            }
            const double f = u[i][i];
            g = -signOf(std::sqrt(s), f);
            const double h = f * g - s;
            u[i][i] = f - g;
            // Column sums s_j = u[i..m-1][i] . u[i..m-1][j] run along the rows
            // (same terms, same order), collected in the free part of e.
            for (int j = l; j < n; ++j)
                e[j] = 0.0;
            for (int k = i; k < m; ++k)
                rowAddScaled(e + l, u[k] + l, u[k][i], n - l);
            for (int j = l; j < n; ++j)
                e[j] /= h;
            for (int k = i; k < m; ++k)
                rowAddScaled(u[k] + l, e + l, u[k][i], n - l);
            for (int k = i; k < m; ++k)
                u[k][i] *= scale;
        }
        w[i] = scale * g;

        g = scale = 0.0;
        s = 0.0;
        if (i != n - 1) {
            for (int k = l; k < n; ++k)
                scale += std::fabs(u[i][k]);
            if (FIsNaN(scale))
                return false;
            if (scale != 0.0) {
                for (int k = l; k < n; ++k) {
                    u[i][k] /= scale;
                    s += u[i][k] * u[i][k];
                }
                const double f = u[i][l];
                g = -signOf(std::sqrt(s), f);
                const double h = f * g - s;
                u[i][l] = f - g;
                // e[l..n-1] serves as scratch for the row reflection; e[l] is
                // set properly at step l.
                for (int k = l; k < n; ++k)
                    e[k] = u[i][k] / h;
                for (int j = l; j < m; ++j) {
                    double sum = 0.0;
                    for (int k = l; k < n; ++k)
                        sum += u[j][k] * u[i][k];
                    rowAddScaled(u[j] + l, e + l, sum, n - l);
                }
                for (int k = l; k < n; ++k)
                    u[i][k] *= scale;
            }
        }
        const double y = std::fabs(w[i]) + std::fabs(e[i]);
        if (y > norm)
            norm = y;
    }
    *pNorm = norm;
    return true;
}

// V from the right transformations stored in the rows of u.
void accumulateRight(double **u, int n, const double *e, double **v)
{
    double g = 0.0;
    int l = n;
    for (int i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            if (g != 0.0) {
                // Double division avoids a possible underflow.
                for (int j = l; j < n; ++j)
                    v[j][i] = (u[i][j] / u[i][l]) / g;
                // s_j = u[i][l..] . v[l..][j], collected along the rows in
                // row i of V, which is cleared below.
                double *sj = v[i];
                for (int j = l; j < n; ++j)
                    sj[j] = 0.0;
                for (int k = l; k < n; ++k)
                    rowAddScaled(sj + l, v[k] + l, u[i][k], n - l);
                for (int k = l; k < n; ++k)
                    rowAddScaled(v[k] + l, sj + l, v[k][i], n - l);
            }
            for (int j = l; j < n; ++j)
                v[i][j] = v[j][i] = 0.0;
        }
        v[i][i] = 1.0;
        g = e[i];
        l = i;
    }
}

// U from the left transformations stored in the columns of u.
void accumulateLeft(double **u, int m, int n, const double *w)
{
    for (int i = n - 1; i >= 0; --i) {
        const int l = i + 1;
        const double g = w[i];
        if (g != 0.0) {
            // f_j = ((u[l..][i] . u[l..][j]) / u[i][i]) / g, collected along
            // the rows in row i, whose elements l.. start from 0.
            double *fj = u[i];
            for (int j = l; j < n; ++j)
                fj[j] = 0.0;
            for (int k = l; k < m; ++k)
                rowAddScaled(fj + l, u[k] + l, u[k][i], n - l);
            for (int j = l; j < n; ++j)
                fj[j] = (fj[j] / u[i][i]) / g;
            for (int k = l; k < m; ++k)
                rowAddScaled(u[k] + l, fj + l, u[k][i], n - l);
            for (int j = l; j < n; ++j)
                fj[j] *= u[i][i];
            for (int j = i; j < m; ++j)
                u[j][i] /= g;
        } else {
            for (int j = l; j < n; ++j)
                u[i][j] = 0.0;
            for (int j = i; j < m; ++j)
                u[j][i] = 0.0;
        }
        u[i][i] += 1.0;
    }
}

// Diagonalises the bidiagonal form.  Returns 0, or k+1 when value k needs
// more than kMaxSweeps sweeps.
int diagonalise(double **mU, int m, int n, double *w, double *e, double **mV, bool fU, bool fV, double eps)
{
    RotatedColumns u(fU ? mU : nullptr, m, n), v(fV ? mV : nullptr, n, n);
    for (int k = n - 1; k >= 0; --k) {
        int sweeps = 0;
        for (;;) {
            // Splitting: the largest l <= k with e_l or q_(l-1) negligible.
            int l = k;
            bool cancel = false;
            for (; l >= 0; --l) {
                if (l == 0 || std::fabs(e[l]) <= eps)
                    break;
                if (std::fabs(w[l - 1]) <= eps) {
                    cancel = true;
                    break;
                }
            }
            if (cancel) {
                // Cancel e_l by rotations from the left.
                double c = 0.0, s = 1.0;
                const int l1 = l - 1;
                for (int i = l; i <= k; ++i) {
                    const double f = s * e[i];
                    e[i] = c * e[i];
                    if (std::fabs(f) <= eps)
                        break;
                    const double g = w[i];
                    const double h = pythag(f, g);
                    w[i] = h;
                    c = g / h;
                    s = -f / h;
                    if (fU)
                        u.rotate(l1, i, c, s);
                }
            }
            const double z = w[k];
            if (l == k) {
                if (z < 0.0) {
                    w[k] = -z;
                    if (fV)
                        v.negate(k);
                }
                break;
            }
            if (sweeps == kMaxSweeps)
                return k + 1;
            ++sweeps;

            // Shift from the trailing 2 x 2 block.
            double x = w[l];
            double y = w[k - 1];
            double g = e[k - 1];
            double h = e[k];
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = pythag(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + signOf(g, f))) - h)) / x;

            // The QR sweep.
            double c = 1.0, s = 1.0;
            for (int i1 = l; i1 < k; ++i1) {
                const int i = i1 + 1;
                g = e[i];
                y = w[i];
                h = s * g;
                g = c * g;
                double zz = pythag(f, h);
                e[i1] = zz;
                c = f / zz;
                s = h / zz;
                f = x * c + g * s;
                g = -x * s + g * c;
                h = y * s;
                y *= c;
                if (fV)
                    v.rotate(i1, i, c, s);
                zz = pythag(f, h);
                w[i1] = zz;
                if (zz != 0.0) {
                    c = f / zz;
                    s = h / zz;
                }
                f = c * g + s * y;
                x = -s * g + c * y;
                if (fU)
                    u.rotate(i1, i, c, s);
            }
            e[l] = 0.0;
            e[k] = f;
            w[k] = x;
        }
    }
    return 0;
}

} // namespace

extern "C" double pythag(double a, double b)
{
    const double fa = std::fabs(a), fb = std::fabs(b);
    const double big = fa > fb ? fa : fb;
    const double small = fa > fb ? fb : fa;
    if (small == 0.0)
        return big;
    const double r = small / big;
    return big * std::sqrt(1.0 + r * r);
}

extern "C" int ISVDdec(double **mA, int m, int n, double *vW, int fU, double **mU, int fV, double **mV, double *vWork,
                       int fSort)
{
    if (m < n || (fV == 1 && !mV) || (mV == mA && fU == 1) || !mU || !vW || !vWork)
        return n;
    if (n < 1)
        return 0;
    if (mU != mA)
        MatCopy(mU, mA, m, n);

    double norm = 0.0;
    if (!bidiagonalise(mU, m, n, vW, vWork, &norm))
        return 1;
    const bool wantU = fU == 1, wantV = fV == 1;
    if (wantV)
        accumulateRight(mU, n, vWork, mV);
    if (wantU)
        accumulateLeft(mU, m, n, vW);
    const int code = diagonalise(mU, m, n, vW, vWork, mV, wantU, wantV, norm * kMachineEps);

    if (fSort) {
        const int count = n - code;
        for (int i = 0; i < n; ++i)
            vWork[i] = i;
        if (count > 1)
            QSortVecMat(vW, vWork, nullptr, count, 0, count - 1);
        for (int i = 0; i < n; ++i) {
            const int j = IDoubleToInt(vWork[i]);
            if (j == i)
                continue;
            if (wantU)
                swapCols(mU, m, i, j);
            if (wantV && mV != mA)
                swapCols(mV, n, i, j);
            for (int t = i + 1; t < n; ++t)
                if (IDoubleToInt(vWork[t]) == i)
                    vWork[t] = j;
        }
    }
    return code;
}

extern "C" int iDefaultDecSVD(double **mA, int m, int n, double *vW, int fU, double **mU, int fV, double **mV,
                              int fSort)
{
    DecompWork<double> work(n);
    if (!work)
        return -1;
    return ISVDdec(mA, m, n, vW, fU, mU, fV, mV, work.get(), fSort);
}

extern "C" int ISVDdecVals(double **mA, int r, int c, double *vW)
{
    if (!vW)
        return -1;
    const int M = r > c ? r : c, K = r > c ? c : r;
    if (K < 1)
        return 0;
    DecompBlock tall(M, K);
    if (!tall)
        return -1;
    double **t = tall.get();
    if (r >= c)
        MatCopy(t, mA, r, c);
    else
        MatCopyTranspose(t, mA, r, c);
    const int code = IDecSVD(t, M, K, vW, 0, t, 0, nullptr, 1);
    if (code == 0)
        return 0;
    return code == -1 ? -1 : -2;
}
