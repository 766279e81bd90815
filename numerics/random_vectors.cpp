// Random vectors and matrices: Dirichlet proportions, Wishart matrices,
// uniform order statistics, subsamples and shuffles, Poisson-process and
// Brownian-motion paths.
//
// - Wishart: Bartlett's decomposition (Bartlett, 1933; Smith and Hocking,
//   1972, "Wishart variate generator", Applied Statistics 21, AS 53).
// - Uniform order statistics: normalised partial sums of exponentials
//   (Devroye, 1986, Non-Uniform Random Variate Generation, V.2).
// - Subsample: selection sampling (Knuth, The Art of Computer Programming 2,
//   3.4.2, algorithm S); shuffle: the first steps of Fisher and Yates's
//   shuffle (Durstenfeld, 1964, CACM algorithm 235).
#include <cmath>

#include "base/intmath.h"
#include "numerics/random_counts.h"
#include "numerics/random_internal.h"
#include "yvrandom.h"

void RanDirichlet(double *out, const double *alpha, int n)
{
    if (n <= 1)
        return;
    double sum = 0.0;
    for (int i = 0; i < n - 1; ++i) {
        out[i] = DRanGamma(alpha[i], 1.0);
        sum += out[i];
    }
    const double total = sum + DRanGamma(alpha[n - 1], 1.0);
    for (int i = 0; i < n - 1; ++i)
        out[i] /= total;
}

void RanWishart(double **m, int p, double df)
{
    if (p <= 0)
        return;
    for (int i = 0; i < p - 1; ++i)
        for (int j = i + 1; j < p; ++j)
            m[i][j] = DRanNormal();
    for (int k = 0; k < p; ++k) {
        const double c = DRanChi(df - k);
        const double root = std::sqrt(c);
        for (int j = k + 1; j < p; ++j) {
            double s = 0.0;
            for (int l = 0; l < k; ++l)
                s += m[l][k] * m[l][j];
            m[j][k] = s + root * m[k][j];
        }
        double s = 0.0;
        for (int l = 0; l < k; ++l)
            s += m[l][k] * m[l][k];
        m[k][k] = s + c;
    }
    for (int i = 0; i < p; ++i)
        for (int j = i + 1; j < p; ++j)
            m[i][j] = m[j][i];
}

void RanUorder(double *out, int n)
{
    if (n <= 0)
        return;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += DRanExp(1.0);
        out[i] = sum;
    }
    sum += DRanExp(1.0);
    for (int i = 0; i < n; ++i)
        out[i] /= sum;
}

// Asked for more than n indices, it gives all n.
void RanSubSample(double *out, int k, int n)
{
    if (n <= 0 || k <= 0)
        return;
    if (k > n)
        k = n;
    int chosen = 0;
    for (int t = 0; t < n && chosen < k; ++t)
        if ((n - t) * RanUniform() < k - chosen)
            out[chosen++] = t;
}

// Asked for more than n elements, it draws all n.
void RanSubSampleVec(double *out, int k, double *v, int n)
{
    if (k <= 0 || n <= 0)
        return;
    if (k > n)
        k = n;
    for (int i = 0; i < k; ++i) {
        int j = i + IDoubleToInt(std::trunc((n - i) * RanUniform()));
        if (j < i || j >= n) // a uniform of a caller's generator outside [0, 1)
            j = n - 1;
        out[i] = v[j];
        v[j] = v[i];
    }
}

// The count of a Poisson process of rate lambda over a time dt: a mean
// lambda dt past the largest double (both finite and positive) gives a
// count beyond the doubles, +Inf, as the normal limit of a large finite
// mean does; a rate or a time that is itself infinite or NaN is no
// parameter (NaN).
static double ProcessCount(double lambda, double dt)
{
    const double mu = lambda * dt;
    if (mu == INFINITY && std::isfinite(lambda) && std::isfinite(dt))
        return INFINITY;
    return DRanPoissonCount(mu);
}

void RanPoissonProcess(double *out, int n, const double *t, double lambda)
{
    if (n < 1)
        return;
    out[0] = ProcessCount(lambda, t[0]);
    for (int i = 1; i < n; ++i)
        out[i] = out[i - 1] + ProcessCount(lambda, t[i] - t[i - 1]);
}

void RanBrownianMotion(double *out, int n, const double *t)
{
    if (n < 1)
        return;
    out[0] = std::sqrt(t[0]) * DRanNormal();
    for (int i = 1; i < n; ++i)
        out[i] = out[i - 1] + std::sqrt(t[i] - t[i - 1]) * DRanNormal();
}
