// Column-wise summaries of an n x k data matrix (observations in rows):
// variance and correlation matrices, standardised data, sample moments, and
// the binning of a vector onto an equally spaced grid.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/intmath.h"
#include "numerics/column_scale.h"
#include "numerics/decomp_work.h"
#include "yvdecomp.h"
#include "yvkernels.h"
#include "yvnan.h"

namespace {

constexpr double kTinyVariance = 1e-20;
constexpr double kEmptyRange = 1e-100;

void columnMeans(double **X, int n, int k, double *mean)
{
    for (int j = 0; j < k; ++j) {
        double s = 0.0;
        for (int t = 0; t < n; ++t)
            s += X[t][j];
        mean[j] = s / n;
    }
}

// Nearest grid point of x, or -1 outside [0, m).
int nearestPoint(double u, int m)
{
    const int i = IDoubleToInt(std::floor(u + 0.5));
    return i >= 0 && i < m ? i : -1;
}

} // namespace

extern "C" double **MatVariance(double **out, double **X, int n, int k, int fCorr)
{
    if (!out)
        return nullptr;
    if (k < 1)
        return out;
    DecompWork<double> mean(k);
    if (!mean)
        return nullptr;
    // Columns outside [2^-500, 2^500] are summed as 2^e_j x_j (column_scale.h):
    // S_ij of the scaled columns is 2^(e_i + e_j) times the true one.
    std::vector<int> scale(static_cast<size_t>(k), 0);
    struct BlockFree {
        void operator()(double **m) const { MatFreeBlock(m); }
    };
    std::unique_ptr<double *, BlockFree> scaledBlock;
    bool any = false;
    for (int j = 0; j < k; ++j) {
        scale[j] = ColumnScaleExponent(X, n, j);
        any = any || scale[j] != 0;
    }
    if (any) {
        scaledBlock.reset(MatAllocBlock(n, k));
        if (!scaledBlock)
            return nullptr;
        double **Y = scaledBlock.get();
        for (int t = 0; t < n; ++t)
            for (int j = 0; j < k; ++j)
                Y[t][j] = std::ldexp(X[t][j], scale[j]);
        X = Y;
    }
    columnMeans(X, n, k, mean.get());
    if (!MatBtBVec(X, n, k, mean.get(), out))
        return nullptr;
    if (!fCorr) {
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j)
                out[i][j] = any ? std::ldexp(out[i][j] / n, -scale[i] - scale[j]) : out[i][j] / n;
        return out;
    }
    // d_i = 1 / sqrt(S_ii), 0 for a (nearly) constant column.
    for (int i = 0; i < k; ++i)
        mean[i] = (scale[i] ? out[i][i] > 0.0 : out[i][i] / n >= kTinyVariance) ? 1.0 / std::sqrt(out[i][i]) : 0.0;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            out[i][j] *= mean[i] * mean[j];
    return out;
}

extern "C" double **MatStandardize(double **out, double **X, int n, int k)
{
    if (!out)
        return nullptr;
    if (k < 1)
        return out;
    DecompWork<double> mean(k), g(k);
    if (!mean || !g)
        return nullptr;
    // Standardised data do not change with a column's scale: a column
    // outside [2^-500, 2^500] is standardised as 2^e x (column_scale.h).
    std::vector<int> scale(static_cast<size_t>(k), 0);
    for (int j = 0; j < k; ++j) {
        scale[j] = ColumnScaleExponent(X, n, j);
        double s = 0.0;
        for (int t = 0; t < n; ++t)
            s += scale[j] ? std::ldexp(X[t][j], scale[j]) : X[t][j];
        mean[j] = s / n;
    }
    for (int j = 0; j < k; ++j) {
        double s = 0.0;
        for (int t = 0; t < n; ++t) {
            const double d = (scale[j] ? std::ldexp(X[t][j], scale[j]) : X[t][j]) - mean[j];
            s += d * d;
        }
        const double var = s / n;
        g[j] = (scale[j] ? !(var > 0.0) : var < kTinyVariance) ? 0.0 : 1.0 / std::sqrt(var);
    }
    for (int t = 0; t < n; ++t)
        for (int j = 0; j < k; ++j)
            out[t][j] = ((scale[j] ? std::ldexp(X[t][j], scale[j]) : X[t][j]) - mean[j]) * g[j];
    return out;
}

extern "C" void Moments(double **X, int n, int k, int fSkipNaNInf, int fStandardize, int maxOrder, double **out)
{
    if (maxOrder < 0)
        return;
    auto used = [&](double x) { return !fSkipNaNInf || !FIsInfOrNaN(x); };
    for (int j = 0; j < k; ++j) {
        // Every column is summed as 2^e x with its largest element in
        // [1, 2): the powers up to the fourth neither overflow nor sink
        // below the normal range. A power of two scales exactly, so the
        // moments are those of the column as it is, bit for bit, wherever
        // its own powers stay normal; moment r is scaled back by 2^(-r e),
        // the standardised ones need not be.
        double top = 0.0;
        for (int t = 0; t < n; ++t)
            if (used(X[t][j]))
                top = std::fmax(top, std::fabs(X[t][j]));
        const int e = std::isfinite(top) && top > 0.0 ? -std::ilogb(top) : 0;
        // A product with 2^e rounds as ldexp does, and is cheaper.
        const double f = e >= -1021 && e <= 1021 ? std::ldexp(1.0, e) : 0.0;
        auto at = [&](int t) { return f != 0.0 ? X[t][j] * f : std::ldexp(X[t][j], e); };
        auto unscale = [&](double v, int r) {
            return e ? std::ldexp(v, static_cast<int>(std::clamp(-1LL * r * e, -100000LL, 100000LL))) : v;
        };
        int N = 0;
        double sum = 0.0;
        for (int t = 0; t < n; ++t)
            if (used(X[t][j])) {
                ++N;
                sum += at(t);
            }
        out[0][j] = N;
        if (maxOrder < 1)
            continue;
        if (N == 0) {
            for (int r = 1; r <= maxOrder; ++r)
                out[r][j] = DNaN();
            continue;
        }
        const double mean = sum / N;
        out[1][j] = unscale(mean, 1);
        if (maxOrder < 2)
            continue;

        double m2 = 0.0, m3 = 0.0, m4 = 0.0;
        for (int t = 0; t < n; ++t)
            if (used(X[t][j])) {
                const double d = at(t) - mean, d2 = d * d;
                m2 += d2;
                m3 += d2 * d;
                m4 += d2 * d2;
            }
        m2 /= N;
        out[2][j] = unscale(m2, 2);
        if (maxOrder >= 3)
            out[3][j] = m3 / N;
        if (maxOrder >= 4)
            out[4][j] = m4 / N;
        for (int r = 5; r <= maxOrder; ++r) {
            double s = 0.0;
            for (int t = 0; t < n; ++t)
                if (used(X[t][j]))
                    s += std::pow(at(t) - mean, static_cast<double>(r));
            out[r][j] = s / N;
        }

        if (fStandardize) {
            out[2][j] = unscale(std::sqrt(m2), 1);
            if (maxOrder >= 3)
                out[3][j] /= std::pow(m2, 1.5);
            if (maxOrder >= 4)
                out[4][j] /= m2 * m2;
            for (int r = 5; r <= maxOrder; ++r)
                out[r][j] /= std::pow(m2, r / 2.0);
        } else {
            for (int r = 3; r <= maxOrder; ++r)
                out[r][j] = unscale(out[r][j], r);
        }
    }
}

extern "C" double *VecDiscretize(const double *x, int n, double a, double b, double *counts, int m, double *grid,
                                 int fLinear)
{
    if (m < 2)
        m = 2;
    double lo = a < b ? a : b, hi = a < b ? b : a;
    if (hi - lo <= kEmptyRange) {
        // The data's own range; NaN values take no part.
        bool any = false;
        for (int i = 0; i < n; ++i) {
            if (FIsNaN(x[i]))
                continue;
            if (!any || x[i] < lo)
                lo = x[i];
            if (!any || x[i] > hi)
                hi = x[i];
            any = true;
        }
    }
    const double step = (hi - lo) / (m - 1);
    if (grid)
        for (int i = 0; i < m; ++i)
            grid[i] = lo + i * step;
    for (int i = 0; i < m; ++i)
        counts[i] = 0.0;

    for (int i = 0; i < n; ++i) {
        const double u = (x[i] - lo) / step;
        if (fLinear && u > 0.0 && u < m - 1) {
            const int j = IDoubleToInt(std::floor(u));
            const double gj = lo + j * step, gj1 = lo + (j + 1) * step;
            counts[j] += (gj1 - x[i]) / step;
            counts[j + 1] += (x[i] - gj) / step;
            continue;
        }
        const int p = nearestPoint(u, m);
        if (p >= 0)
            counts[p] += 1.0;
    }
    return counts;
}
