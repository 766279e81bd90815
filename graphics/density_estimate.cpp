// Kernel density estimation by the discrete Fourier transform (Silverman,
// "Kernel density estimation using the fast Fourier transform", Applied
// Statistics algorithm AS 176, 1982): the data are binned linearly onto an
// even grid, transformed, multiplied by the Gaussian kernel's transform with
// the correction for linear binning, and transformed back. The transforms
// are a radix-2 complex FFT left in bit-reversed order and the bit-reversal
// permutation, as in the real transforms of Monro (AS 97, 1976).
#include "graphics/density_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/math_constants.h"

namespace {

bool PowerOfTwo(int n, int *m)
{
    *m = 0;
    if (n < 1)
        return false;
    while ((1 << *m) < n)
        ++*m;
    return (1 << *m) == n;
}

bool AllowedPoints(int n)
{
    for (int p = 32; p <= 4096; p *= 2)
        if (n == p)
            return true;
    return false;
}

// The real transform of x (length n) in half-complex order: the real parts
// of frequencies 0..n/2 first, then the imaginary parts of frequencies
// n/2-1 down to 1.
void ForwardReal(std::vector<double> &x)
{
    int n = static_cast<int>(x.size()), m;
    PowerOfTwo(n, &m);
    std::vector<double> re(x), im(static_cast<size_t>(n), 0.0);
    fastg(re.data(), im.data(), n, 1);
    scrag(re.data(), n, m);
    scrag(im.data(), n, m);
    for (int j = 0; j <= n / 2; ++j)
        x[static_cast<size_t>(j)] = re[static_cast<size_t>(j)];
    for (int j = 1; j < n / 2; ++j)
        x[static_cast<size_t>(n - j)] = im[static_cast<size_t>(j)];
}

// The inverse of ForwardReal, scaled by 1/n.
void InverseReal(std::vector<double> &x)
{
    int n = static_cast<int>(x.size()), m;
    PowerOfTwo(n, &m);
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n), 0.0);
    re[0] = x[0];
    re[static_cast<size_t>(n / 2)] = x[static_cast<size_t>(n / 2)];
    for (int j = 1; j < n / 2; ++j) {
        re[static_cast<size_t>(j)] = re[static_cast<size_t>(n - j)] = x[static_cast<size_t>(j)];
        im[static_cast<size_t>(j)] = x[static_cast<size_t>(n - j)];
        im[static_cast<size_t>(n - j)] = -x[static_cast<size_t>(n - j)];
    }
    fastg(re.data(), im.data(), n, -1);
    scrag(re.data(), n, m);
    for (int k = 0; k < n; ++k)
        x[static_cast<size_t>(k)] = re[static_cast<size_t>(k)] / n;
}

} // namespace

void fastg(double *re, double *im, int n, int direction)
{
    int m;
    if (direction == 0 || !PowerOfTwo(n, &m))
        return;
    if (direction < 0)
        for (int k = 0; k < n; ++k)
            im[k] = -im[k];
    // Decimation in frequency: natural order in, bit-reversed order out.
    for (int span = n / 2; span >= 1; span /= 2) {
        double angle = -kPi / span;
        for (int j = 0; j < span; ++j) {
            double wr = std::cos(angle * j), wi = std::sin(angle * j);
            for (int k = j; k < n; k += 2 * span) {
                int l = k + span;
                double tr = re[k] - re[l], ti = im[k] - im[l];
                re[k] += re[l];
                im[k] += im[l];
                re[l] = tr * wr - ti * wi;
                im[l] = tr * wi + ti * wr;
            }
        }
    }
    if (direction < 0)
        for (int k = 0; k < n; ++k)
            im[k] = -im[k];
}

void scrag(double *x, int n, int m)
{
    for (int i = 0; i < n; ++i) {
        int r = 0;
        for (int b = 0; b < m; ++b)
            r |= ((i >> b) & 1) << (m - 1 - b);
        if (r > i)
            std::swap(x[i], x[r]);
    }
}

int IDenest(const double *data, int n, double mean, double sd, double lo, double hi, double window, double *ft,
            double *smooth, int points, int reuse)
{
    // A NaN window is refused with the others: it would make every value NaN.
    if (!(window > 0))
        return 2;
    if (lo >= hi)
        return 3;
    if (!AllowedPoints(points))
        return 1;
    int N = points, N2 = N / 2;
    double a = (hi - lo) / N, h = window / a;
    double fac = 32 * std::pow(h * 0.7853981633974483 / N, 2);
    std::vector<double> t(ft, ft + N);
    if (!reuse) {
        std::fill(t.begin(), t.end(), 0.0);
        double weight = 1.0 / (n * a);
        for (int i = 0; i < n; ++i) {
            double w = ((data[i] - mean) / sd - (lo - a / 2)) / a;
            if (!(w >= 1 && w < N + 1))
                continue;
            int j = static_cast<int>(w);
            int k = j == N ? 1 : j + 1;
            double f = (w - j) * weight;
            t[static_cast<size_t>(j - 1)] += weight - f;
            t[static_cast<size_t>(k - 1)] += f;
        }
        ForwardReal(t);
        std::copy(t.begin(), t.end(), ft);
    }
    std::vector<double> s(t);
    double limit = std::min(std::sqrt(30 / fac), N2 + 2.0);
    int J = std::isfinite(limit) ? static_cast<int>(limit) : N2 + 2;
    int jmax = std::min(N2 - 1, J);
    for (int j = 1; j <= jmax; ++j) {
        double r = j * static_cast<double>(j) * fac;
        double factor = std::exp(-r) / (1 - r / (6 * h * h));
        s[static_cast<size_t>(j)] *= factor;
        s[static_cast<size_t>(N - j)] *= factor;
    }
    if (J + 1 < N2) {
        for (int j = J + 1; j < N2; ++j)
            s[static_cast<size_t>(j)] = s[static_cast<size_t>(N - j)] = 0;
        s[static_cast<size_t>(N2)] = 0;
    } else if (J + 1 == N2) {
        s[static_cast<size_t>(N2)] = 0;
    } else {
        s[static_cast<size_t>(N2)] = t[static_cast<size_t>(N2)] * std::exp(-N2 * static_cast<double>(N2) * fac);
    }
    InverseReal(s);
    for (int k = 0; k < N; ++k)
        smooth[k] = std::max(s[static_cast<size_t>(k)], 0.0);
    return 0;
}
