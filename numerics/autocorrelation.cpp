// Sample autocorrelations and cross-correlations, partial autocorrelations
// by the Durbin-Levinson recursion (Durbin 1960; Brockwell and Davis, Time
// Series: Theory and Methods, 1991, section 5.2) with the Toeplitz
// whitening it gives, and the autocovariances of ARMA processes (Brockwell
// and Davis, section 3.3, the third method).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "numerics/column_scale.h"
#include "numerics/decomp_work.h"
#include "yvlinalg.h"
#include "yvsort.h"
#include "yvtimeseries.h"

namespace {

constexpr double kTiny = 1e-20;

// Deviations from the mean of the non-missing values (NaN where missing);
// returns their count and the sum of their squares in *pSs.
int deviations(const double *x, int n, double *dev, double *pSs)
{
    double sum = 0.0;
    int count = 0;
    for (int t = 0; t < n; ++t)
        if (!IsDbMissing(x[t])) {
            sum += x[t];
            ++count;
        }
    const double mean = count ? sum / count : 0.0;
    double ss = 0.0;
    for (int t = 0; t < n; ++t) {
        dev[t] = IsDbMissing(x[t]) ? x[t] : x[t] - mean;
        if (!IsDbMissing(x[t]))
            ss += dev[t] * dev[t];
    }
    *pSs = ss;
    return count;
}

// The sum of dx[t] dy[t+k] over the t where both are present.
double laggedSum(const double *dx, const double *dy, int n, int k)
{
    double s = 0.0;
    for (int t = 0; t + k < n; ++t)
        if (!IsDbMissing(dx[t]) && !IsDbMissing(dy[t + k]))
            s += dx[t] * dy[t + k];
    return s;
}

} // namespace

extern "C" {

int IGetAcf(const double *x, int n, int maxLag, double *out, int fCov)
{
    if (!x || !out || maxLag < 0 || maxLag >= n)
        return 0;
    DecompWork<double> dev(n);
    if (!dev)
        return 0;
    double c0 = 0.0;
    const int count = deviations(x, n, dev.get(), &c0);
    double d = c0;
    if (fCov) {
        out[0] = count ? c0 / count : 0.0;
        d = count;
    } else {
        out[0] = 1.0;
    }
    for (int k = 1; k <= maxLag; ++k)
        out[k] = d < kTiny ? 0.0 : laggedSum(dev.get(), dev.get(), n, k) / d;
    return count;
}

int FGetAcf(const double *x, int n, int maxLag, double *out) { return IGetAcf(x, n, maxLag, out, 0) > 0; }

int FGetAcfRun(const double *x, int n, int maxLag, double *out)
{
    if (!x || !out || n < 1)
        return 1;
    double s1 = 0.0, q1 = 0.0;
    for (int t = 0; t < n; ++t) {
        s1 += x[t];
        q1 += x[t] * x[t];
    }
    double s2 = s1, q2 = q1;
    for (int k = 1; k <= maxLag && k < n; ++k) {
        // The first segment loses its last value, the second its first.
        const int N = n - k;
        s1 -= x[N];
        q1 -= x[N] * x[N];
        s2 -= x[k - 1];
        q2 -= x[k - 1] * x[k - 1];
        double p = 0.0;
        for (int t = 0; t < N; ++t)
            p += x[t] * x[t + k];
        const double v = (N * q1 - s1 * s1) * (N * q2 - s2 * s2);
        if (v > 0)
            out[k - 1] = (N * p - s1 * s2) / std::sqrt(v);
    }
    return 1;
}

int IGetAcfCross(const double *x, const double *y, int n, int maxLag, double *out, double *pLag0)
{
    if (!x || !y || maxLag < 0 || maxLag >= n || (maxLag > 0 && !out))
        return 0;
    DecompWork<double> dx(n), dy(n);
    if (!dx || !dy)
        return 0;
    double ssx = 0.0, ssy = 0.0;
    deviations(x, n, dx.get(), &ssx);
    deviations(y, n, dy.get(), &ssy);
    const double root = std::sqrt(ssx * ssy);
    const double scale = root < kTiny ? 0.0 : 1.0 / root;
    for (int k = 0; k <= maxLag; ++k) {
        const double c = scale * laggedSum(dx.get(), dy.get(), n, k);
        if (k == 0) {
            if (pLag0)
                *pLag0 = c;
        } else {
            out[k - 1] = c;
        }
    }
    int both = 0;
    for (int t = 0; t < n; ++t)
        if (!IsDbMissing(x[t]) && !IsDbMissing(y[t]))
            ++both;
    return both;
}

double **MatAcf(double **out, double **X, int n, int k, int maxLag)
{
    if (!out || !X || maxLag < 0)
        return out;
    for (int j = 0; j < k; ++j) {
        // Autocorrelations do not change with the scale: a column outside
        // [2^-500, 2^500] is used as 2^e x (column_scale.h).
        const int e = ColumnScaleExponent(X, n, j);
        auto x = [&](int t) { return e ? std::ldexp(X[t][j], e) : X[t][j]; };
        double mean = 0.0;
        for (int t = 0; t < n; ++t)
            mean += x(t);
        mean = n > 0 ? mean / n : 0.0;
        double ss = 0.0;
        for (int t = 0; t < n; ++t)
            ss += (x(t) - mean) * (x(t) - mean);
        for (int lag = 0; lag <= maxLag; ++lag) {
            if (e ? !(ss > 0.0) : ss < kTiny) {
                out[lag][j] = 0.0;
                continue;
            }
            double s = 0.0;
            for (int t = 0; t + lag < n; ++t)
                s += (x(t) - mean) * (x(t + lag) - mean);
            out[lag][j] = lag == 0 ? 1.0 : s / ss;
        }
    }
    return out;
}

int FGetPartAcf(const double *acov, int n, double *out)
{
    if (!acov || !out || n < 1)
        return 0;
    out[0] = 1.0;
    if (n == 1)
        return 1;
    if (acov[0] == 0.0)
        return 0;
    DecompWork<double> phi(n);
    if (!phi)
        return 0;
    const double r = acov[1] / acov[0];
    double v = 1.0 - r * r;
    out[1] = r;
    phi[1] = r;
    for (int k = 2; k < n; ++k) {
        if (v == 0.0)
            return 0;
        double s = acov[k];
        for (int j = 1; j < k; ++j)
            s -= phi[j] * acov[k - j];
        const double pkk = s / (acov[0] * v);
        // phi_j -= pkk phi_(k-j), pairwise from both ends.
        for (int j = 1, i = k - 1; j <= i; ++j, --i) {
            const double a = phi[j], b = phi[i];
            phi[j] = a - pkk * b;
            if (i != j)
                phi[i] = b - pkk * a;
        }
        phi[k] = pkk;
        out[k] = pkk;
        v *= 1.0 - pkk * pkk;
    }
    return 1;
}

double **MatPartAcf(double **out, double **acov, int n, double **Y, int k, double *pLogDet, int flag)
{
    if (!out || !acov || n < 1 || (Y && k < 0))
        return nullptr;
    DecompWork<double> phi(n), c(n);
    if (!phi || !c)
        return nullptr;
    for (int t = 0; t < n; ++t)
        c[t] = acov[t][0];
    const bool colour = (flag & YV_PACF_COLOUR) != 0, sdColumn = (flag & YV_PACF_SDCOLUMN) != 0;
    // The data are read while out is written: work on a copy when they share
    // storage, and keep the whitened rows apart for the colouring.
    DecompBlock copy(Y && Y == out ? n : 1, Y && Y == out && k > 0 ? k : 1);
    DecompBlock w(Y && colour ? n : 1, Y && colour && k > 0 ? k : 1);
    if (!copy || !w)
        return nullptr;
    double **y = Y;
    if (Y && Y == out) {
        MatCopy(copy.get(), Y, n, k);
        y = copy.get();
    }
    if (!(c[0] > 0.0))
        return nullptr;
    double v = c[0];
    double logDet = std::log(v);
    auto emit = [&](int t) {
        // Row t of D^(-1/2) L y, or for the colouring its first pass:
        // w[t] = y_t / sqrt(v_t) and minus phi_(t,i) w[t] into row t - i.
        const double sd = std::sqrt(v);
        if (!Y) {
            out[t][0] = t == 0 ? 1.0 : phi[t];
            return;
        }
        for (int j = 0; j < k; ++j) {
            if (colour) {
                const double wt = y[t][j] / sd;
                w.get()[t][j] = wt;
                for (int i = 1; i <= t; ++i)
                    w.get()[t - i][j] -= phi[i] * wt;
            } else {
                double s = y[t][j];
                for (int i = 1; i <= t; ++i)
                    s -= phi[i] * y[t - i][j];
                out[t][j] = s / sd;
            }
        }
        if (sdColumn)
            out[t][k] = sd;
    };
    emit(0);
    for (int t = 1; t < n; ++t) {
        double s = c[t];
        for (int j = 1; j < t; ++j)
            s -= phi[j] * c[t - j];
        const double ptt = s / v;
        for (int j = 1, i = t - 1; j <= i; ++j, --i) {
            const double a = phi[j], b = phi[i];
            phi[j] = a - ptt * b;
            if (i != j)
                phi[i] = b - ptt * a;
        }
        phi[t] = ptt;
        v *= 1.0 - ptt * ptt;
        if (!(v > 0.0))
            return nullptr;
        logDet += std::log(v);
        emit(t);
    }
    if (Y && colour) {
        // out = T w by the Toeplitz product.
        for (int t = 0; t < n; ++t)
            for (int j = 0; j < k; ++j) {
                double s = 0.0;
                for (int r = 0; r < n; ++r)
                    s += c[t > r ? t - r : r - t] * w.get()[r][j];
                out[t][j] = s;
            }
    }
    if (pLogDet)
        *pLogDet = logDet;
    return out;
}

// Whether the AR part phi_1..phi_p is stationary (every root of
// 1 - phi_1 z - ... - phi_p z^p outside the unit circle): the Durbin-Levinson
// recursion run backwards gives the partial autocorrelations phi_kk, which
// all lie strictly inside (-1, 1) exactly then. A process that is not
// stationary has no autocovariances: the linear system of FArmaVar still
// solves, to values with a negative or absurd variance.
static bool ArStationary(const double *phi, int p)
{
    std::vector<double> a(phi, phi + p), prev(static_cast<size_t>(p));
    for (int k = p; k >= 1; --k) {
        const double kappa = a[k - 1];
        if (!(std::fabs(kappa) < 1.0))
            return false;
        const double d = 1.0 - kappa * kappa;
        for (int j = 1; j < k; ++j)
            prev[j - 1] = (a[j - 1] + kappa * a[k - j - 1]) / d;
        std::copy(prev.begin(), prev.begin() + (k - 1), a.begin());
    }
    return true;
}

int FArmaVar(const double *coef, int p, int q, double sigma2, double *out, int m)
{
    if (p < 0 || q < 0 || p + q < 1)
        return 1;
    if (!coef || !out)
        return 0;
    auto phi = [&](int i) { return coef[i - 1]; };       // i = 1..p
    auto theta = [&](int j) { return coef[p + j - 1]; }; // j = 1..q
    if (p > 0 && !ArStationary(coef, p))
        return 0;
    const int r = p > q ? p : q;
    DecompWork<double> psi(q + 1), g(q + 1);
    if (!psi || !g)
        return 0;
    psi[0] = 1.0;
    for (int j = 1; j <= q; ++j) {
        double s = theta(j);
        for (int i = 1; i <= (j < p ? j : p); ++i)
            s += phi(i) * psi[j - i];
        psi[j] = s;
    }
    for (int j = 0; j <= q; ++j) {
        double s = j == 0 ? 1.0 : 0.0;
        for (int i = j > 0 ? j : 1; i <= q; ++i)
            s += theta(i) * psi[i - j];
        g[j] = s;
    }
    if (p == 0) {
        for (int k = 0; k < m; ++k)
            out[k] = k <= q ? sigma2 * g[k] : 0.0;
        return 1;
    }
    DecompBlock a(r + 1, r + 1);
    DecompWork<double> b(r + 1);
    if (!a || !b)
        return 0;
    double **A = a.get();
    for (int i = 0; i <= r; ++i) {
        for (int j = 0; j <= r; ++j) {
            double x = i == j ? -1.0 : 0.0;
            if (i - j >= 1 && i - j <= p)
                x += phi(i - j);
            if (j > 0 && i + j <= p)
                x += phi(i + j);
            A[i][j] = x;
        }
        b[i] = i <= q ? -sigma2 * g[i] : 0.0;
    }
    if (IInvert(A, r + 1) != 0)
        return 0;
    for (int i = 0; i <= r && i < m; ++i) {
        double s = 0.0;
        for (int j = 0; j <= r; ++j)
            s += A[i][j] * b[j];
        out[i] = s;
    }
    for (int k = r + 1; k < m; ++k) {
        double s = 0.0;
        for (int i = 1; i <= p; ++i)
            s += phi(i) * out[k - i];
        out[k] = s;
    }
    return 1;
}

} // extern "C"
