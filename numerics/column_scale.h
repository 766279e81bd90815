// The power of two that the column summaries (variances, correlations,
// standardised data, moments, autocorrelations, periodograms) multiply a
// column by before they sum its squares and products. Between 2^-500 and
// 2^500 a column is used as it is, bit for bit; past 2^500 its squares
// would overflow, below 2^-500 they sink out of the normal range (to 0 from
// about 1e-162 on), so such a column is brought to about 1 first: powers of
// two scale exactly, and the results are scaled back (or need not be, where
// they do not change with the scale). The absolute tests for a constant
// column (a variance below 1e-20) keep their verdict inside that range; a
// column that was scaled is constant only where its variance is exactly 0.
#ifndef YV_NUMERICS_COLUMN_SCALE_H
#define YV_NUMERICS_COLUMN_SCALE_H

#include <cmath>

// The exponent e for which 2^e top lies in [1, 2) when top, the largest
// |element| of a column, is finite and outside [2^-500, 2^500]; else 0.
inline int ColumnScaleExponent(double top)
{
    return std::isfinite(top) && top > 0.0 && (top > 0x1p500 || top < 0x1p-500) ? -std::ilogb(top) : 0;
}

// The exponent for the first n elements at x[0], x[stride], ...
inline int ColumnScaleExponent(const double *x, int n, int stride = 1)
{
    double top = 0.0;
    for (int t = 0; t < n; ++t)
        top = std::fmax(top, std::fabs(x[static_cast<long>(t) * stride]));
    return ColumnScaleExponent(top);
}

// The exponent for column j of the n rows of X.
inline int ColumnScaleExponent(double *const *X, int n, int j)
{
    double top = 0.0;
    for (int t = 0; t < n; ++t)
        top = std::fmax(top, std::fabs(X[t][j]));
    return ColumnScaleExponent(top);
}

#endif
