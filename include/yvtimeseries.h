/* Time-series kernels: sample autocorrelations and cross-correlations,
 * partial autocorrelations by the Durbin-Levinson recursion, ARMA
 * autocovariances, periodograms and power density estimates; and the
 * smoothers: an Epanechnikov kernel regression, cubic smoothing splines
 * (with the Hodrick-Prescott filter), Holt's exponential smoothing and an
 * exponentially weighted moving correlation.
 *
 * Vectors are arrays of doubles, matrices row-pointer matrices (double **)
 * with observations in rows.  Missing values (NaN) are skipped where a
 * function says so.  None of these functions prints. */
#ifndef YVTIMESERIES_H
#define YVTIMESERIES_H

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* ---- Autocorrelations ---- */

/* out[0..maxLag]: autocorrelations (autocovariances with fCov) over the
 * non-missing values, missing values skipped pairwise.  Returns the count
 * of non-missing values, or 0 when maxLag >= n or memory ran out. */
YV_EXPORT int IGetAcf(const double *x, int n, int maxLag, double *out, int fCov);
YV_EXPORT int FGetAcf(const double *x, int n, int maxLag, double *out);
/* out[k-1] = the correlation of x[0..n-k-1] with x[k..n-1], k = 1..maxLag,
 * from running sums; a lag whose variance product is not positive leaves its
 * entry as it is.  Returns 1. */
YV_EXPORT int FGetAcfRun(const double *x, int n, int maxLag, double *out);
/* Cross-correlations of x_t with y_(t+k): lag 0 into *pLag0, lag k into
 * out[k-1].  Returns the number of periods where both are present, or 0
 * when maxLag >= n or memory ran out. */
YV_EXPORT int IGetAcfCross(const double *x, const double *y, int n, int maxLag, double *out, double *pLag0);
/* Autocorrelations of the k columns of X (n x k) into out ((maxLag+1) x k). */
YV_EXPORT double **MatAcf(double **out, double **X, int n, int k, int maxLag);

/* ---- Partial autocorrelations ---- */

/* out[0] = 1, out[k] = the partial autocorrelation at lag k, from acov[0..n-1].
 * Returns 1, or 0 when the recursion breaks down or memory ran out. */
YV_EXPORT int FGetPartAcf(const double *acov, int n, double *out);

/* Flags of MatPartAcf with data.  Without YV_PACF_COLOUR the columns of Y
 * are whitened: out = D^(-1/2) L Y, the standardised one-step prediction
 * errors, where L T L' = D for the Toeplitz matrix T of the autocovariances
 * (L unit lower triangular from the recursion, D the prediction-error
 * variances).  With YV_PACF_COLOUR the columns of Y are taken as
 * standardised innovations and coloured: out = L^-1 D^(1/2) Y, a series
 * whose covariance is T.  YV_PACF_SDCOLUMN adds column k holding the square
 * roots of the prediction-error variances (out then has k + 1 columns). */
#define YV_PACF_SDCOLUMN 1
#define YV_PACF_COLOUR   2
/* The recursion on the autocovariances acov (an n x 1 column).  Without Y
 * out is an n x 1 column: 1, then the partial autocorrelations.  With Y
 * (n x k, may be out) the transform that flag selects.  *pLogDet receives
 * the sum of the logarithms of the prediction-error variances, the
 * log-determinant of T.  Returns out, or NULL when a prediction-error
 * variance is not positive or memory ran out. */
YV_EXPORT double **MatPartAcf(double **out, double **acov, int n, double **Y, int k, double *pLogDet, int flag);

/* ---- ARMA autocovariances and spectra ---- */

/* Autocovariances gamma_0..gamma_(m-1) into out of the ARMA(p, q) process
 * with coefficients coef = (phi_1..phi_p, theta_1..theta_q) and innovation
 * variance sigma2.  p + q < 1 writes nothing.  Returns 1, or 0 when memory
 * ran out or the linear system is singular. */
YV_EXPORT int FArmaVar(const double *coef, int p, int q, double sigma2, double *out, int m);
/* Spectral estimate of x at cPoints frequencies i pi / (cPoints - 1) (one
 * point: frequency 0), or, with cPoints < 1, at the n/2 + 1 frequencies
 * 2 pi i / n, from the autocovariance sums up to lag m.  mode 2 scales by
 * 1/c0, mode -1 by 1/n; modes above 0 apply the Parzen lag window.
 * Returns 1, or 0 when memory ran out. */
YV_EXPORT int FPeriodogram(const double *x, int n, int m, int cPoints, double *out, int mode);
/* The same from given autocovariances acov[0..m]; fWindow > 0 multiplies
 * the Parzen window into acov itself; the default grid is 2 pi i /
 * nDenominator (n when nDenominator < 1).  Returns 1. */
YV_EXPORT int FPeriodogramAcf(double *acov, int n, int m, int cPoints, double *out, int fWindow, int nDenominator);

/* ---- Smoothers ---- */

/* 0.75 s N^(-0.2) over the non-missing x[i1..i2], or for the index 1..N
 * when x is NULL. */
YV_EXPORT double DEpKernelBandWidth(const double *x, int i1, int i2);
/* Epanechnikov kernel regression of y on x (the index when x is NULL) at
 * bandwidth *pH (the default when not above 1e-10), searched with fSelect
 * to minimise the criterion, or (targetDf - df)^2 when targetDf > 0.
 * Fitted values into fitted, the sorted x (then NaN for missing x) into
 * sortedX; the criterion and the degrees of freedom into *pCrit, *pDf.
 * Returns 1, or 0 when n < 3, y is NULL or memory ran out. */
YV_EXPORT int FEpKernel(const double *y, const double *x, int n, double *pH, double *fitted, double *sortedX,
                        double *pCrit, double *pDf, int fSelect, int targetDf);
/* One kernel fit at bandwidth h on x sorted ascending. */
YV_EXPORT int fDoEpKernel(const double *y, const double *x, int n, double *fitted, double *pCrit, double *pDf,
                          int targetDf, double *pTarget, double h);
/* Cubic smoothing spline of y on x (the index when x is NULL) at smoothing
 * parameter *pAlpha (1600 when not above 1e-10), searched as FEpKernel's
 * bandwidth with fSelect.  x values closer than 1e-10 of the x range are
 * merged into one knot at the mean of their y.  sortedX receives the knots
 * (then NaN) when given.  Returns 1, or 0 when n < 3, y is NULL, fewer than
 * 3 knots remain or memory ran out. */
YV_EXPORT int FCubicSpline(const double *y, const double *x, int n, double *pAlpha, double *fitted, double *sortedX,
                           double *pCrit, double *pDf, int fSelect, int targetDf);
/* One Reinsch fit at alpha on the n knots x (strictly increasing) with
 * values y: fitted values into fitted, the second derivatives into gamma
 * (n doubles, 0 at both ends) when given.  Returns 1, or 0 when the
 * factorisation failed, n < 3 or memory ran out. */
YV_EXPORT int fDoCubicSpline(const double *y, const double *x, int n, double *fitted, double *gamma, double *pCrit,
                             double *pDf, int targetDf, double *pTarget, double alpha);
/* The natural cubic spline through (x_i, s_i) with second derivatives
 * gamma at the point t; linear beyond the ends. */
YV_EXPORT double dSplineFit(double t, const double *x, const double *s, const double *gamma, int n);
/* The smoothing spline of equally spaced y (alpha <= 1e-20 becomes 1600);
 * fHP gives the Hodrick-Prescott filter.  Returns 1, or 0 when n < 3, y is
 * NULL or memory ran out. */
YV_EXPORT int FCubicSplineTime(const double *y, int n, double alpha, double *out, int fHP);
/* Holt's exponential smoothing with level weight alpha and trend weight
 * beta (both clamped to [0, 1]).  Returns 1, or 0 when n < 3 or y is NULL. */
YV_EXPORT int FEWMA(const double *y, int n, double alpha, double beta, double *out);
/* Exponentially weighted moving correlation with decay lambda (clamped to
 * [0, 1]) of deviations from running means, or of raw values with fRaw.
 * Returns 1, or 0 when n < 4 or x is NULL. */
YV_EXPORT int FEWMC(const double *x, const double *y, int n, double lambda, int fRaw, double *out);

YV_EXTERN_C_END

#endif
