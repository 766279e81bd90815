/* Scalar special functions, distribution functions and quantiles.
 *
 * Each is a plain function of doubles returning one double; none keeps state
 * or allocates.  Arguments outside a function's domain give a fixed value
 * (stated with each function) and a NaN argument gives NaN. */
#ifndef YVPROB_H
#define YVPROB_H

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* ---- Special functions ---- */

/* log Gamma(x): NaN for x < 0, +Inf for x = 0 and x = +Inf. */
YV_EXPORT double DLogGamma(double x);
/* Gamma(x), also for negative non-integers: +Inf for x = 0 and for the
 * negative integers. */
YV_EXPORT double DGamma(double x);

/* ---- Standard normal distribution ---- */

/* Density exp(-x^2/2) / sqrt(2 pi). */
YV_EXPORT double DDensNormal(double x);
/* Distribution function Phi(x): exactly 1 for x >= 6.9 sqrt(2). */
YV_EXPORT double DProbNormal(double x);
/* Upper tail 1 - Phi(x), computed directly in the tail: exactly 0 for
 * x > 25.7 sqrt(2). */
YV_EXPORT double DTailProbNormal(double x);
/* Quantile: -Inf for p <= 0, +Inf for p >= 1. */
YV_EXPORT double DQuanNormal(double p);

/* ---- Bivariate and trivariate normal ---- */

/* P(X1 <= x1, X2 <= x2) for standard normals with correlation rho. */
YV_EXPORT double DProbBVN(double x1, double x2, double rho);
/* P(X <= x) for X ~ N(0, sigma) of dimension n = 1, 2 or 3, reading the
 * diagonal and lower triangle of the RowPtrMatrix sigma; NaN for any other
 * n. */
YV_EXPORT double DProbMVN(int n, const double *x, double **sigma);

YV_EXTERN_C_END

#endif
