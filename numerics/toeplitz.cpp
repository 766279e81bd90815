// Levinson solve of symmetric Toeplitz systems.
#include <algorithm>
#include <cmath>

#include "yvlinalg.h"

namespace {

// r(k) of the autocovariances; those beyond the m given count as 0.
inline double autocov(const double *vR, int m, int k) { return k < m ? vR[k] : 0.0; }

} // namespace

// Solves each column of mB in place, growing the solution one order at a time. vWork needs max(1,
// n - 1) doubles: it holds the predictor coefficients, then vWork[0] receives log |det|. A return
// of 1 can leave mB partly overwritten. With vR = {2, 1} and b = {3, 3}, x(0) = 1.5, v = 1.5 and
// mu = 1 give x = {1, 1} and log 3.
int ToeplitzSolve(const double *vR, int m, int n, double **mB, int k, double *vWork)
{
    if (!vWork)
        return 1;
    if (k < 1 || n < 1) {
        vWork[0] = 0.0;
        return 0;
    }
    if (!vR || m < 1 || !(vR[0] > 0.0) || !mB)
        return 1;
    const double r0 = vR[0];
    double *a = vWork;
    double logDet = 0.0;
    for (int col = 0; col < k; ++col) {
        auto x = [&](int i) -> double & { return mB[i][col]; };
        a[0] = -autocov(vR, m, 1) / r0;
        x(0) = x(0) / r0;
        double v = r0;
        logDet = std::log(r0);
        for (int i = 0; i <= n - 2; ++i) {
            v = v * (1 - a[i] * a[i]);
            // Keeps vR[t + 1] within the m given; for m = 1 it is -1 and both sums are skipped.
            const int tEnd = std::min(i, m - 2);
            double s = x(i + 1);
            for (int t = 0; t <= tEnd; ++t)
                s -= vR[t + 1] * x(i - t);
            const double mu = s / v;
            for (int j = 0; j <= i; ++j)
                x(j) += mu * a[i - j];
            x(i + 1) = mu;
            if (i < n - 2) {
                double q = autocov(vR, m, i + 2);
                for (int t = 0; t <= tEnd; ++t)
                    q += vR[t + 1] * a[i - t];
                const double kappa = -q / v;
                // Reads both ends of a pair before writing either, so the update needs no second
                // array; for i = 2, a[0] pairs with a[2] and a[1] is scaled alone below.
                for (int t = 0; t < (i + 1) / 2; ++t) {
                    const double lo = a[t], hi = a[i - t];
                    a[t] = lo + kappa * hi;
                    a[i - t] = hi + kappa * lo;
                }
                if ((i + 1) % 2 == 1)
                    a[i / 2] = a[i / 2] * (1 + kappa);
                a[i + 1] = kappa;
            }
            // The negated test also catches NaN; a negative v passes, hence the absolute value in
            // the log.
            if (!(std::fabs(v) > 0))
                return 1;
            logDet += std::log(std::fabs(v));
        }
    }
    vWork[0] = logDet;
    return 0;
}
