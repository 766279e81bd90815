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

/* ---- Incomplete gamma and beta functions ---- */

/* Regularised lower incomplete gamma P(a, x), or Q(a, x) = 1 - P(a, x) when
 * fUpper is set; a <= 0 or x <= 0 give P = 0, Q = 1. */
YV_EXPORT double dGammaFunc(int fUpper, double x, double a);
/* P(a, x); 0 for a <= 0 or x <= 0. */
YV_EXPORT double DGammaFunc(double x, double a);
/* Continued fraction of the incomplete beta function: B_x(a, b) =
 * x^a (1-x)^b / a * dBetaFunc1(x, a, b); 0 for a, b or x not positive. */
YV_EXPORT double dBetaFunc1(double x, double a, double b);
/* Incomplete beta function B_x(a, b), not regularised: 0 for a, b or x not
 * positive, B(a, b) for x >= 1. */
YV_EXPORT double DBetaFunc(double x, double a, double b);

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

/* ---- Continuous distributions ----
 * Dens: density, Prob: distribution function, TailProb: upper tail computed
 * directly.  Outside the support a density is 0 and a distribution function
 * 0 or 1. */

/* Student t with integer df: df < 1 gives a tail of 0. */
YV_EXPORT double DProbT(double x, int df);
YV_EXPORT double DTailProbT(double x, int df);
YV_EXPORT double DDensT(double x, double df);
/* Noncentral t (noncentrality delta); 0 for df <= 0. */
YV_EXPORT double DProbTNc(double t, double df, double delta);
YV_EXPORT double DProbCauchy(double x);
YV_EXPORT double DDensCauchy(double x);

/* Chi-squared: Q(df/2, x/2) and P(df/2, x/2). */
YV_EXPORT double DProbChi(double x, double df);
YV_EXPORT double DTailProbChi(double x, double df);
YV_EXPORT double DDensChi(double x, double df);
/* Noncentral chi-squared; 0 for df <= 0, lambda < 0 or x <= 0. */
YV_EXPORT double DProbChiNc(double x, double df, double lambda);

/* F: df1 < 1 or df2 < 1 give 0 from both tails. */
YV_EXPORT double DProbF(double x, double df1, double df2);
YV_EXPORT double DTailProbF(double x, double df1, double df2);
YV_EXPORT double DDensF(double x, double df1, double df2);
YV_EXPORT double DProbFNc(double x, double df1, double df2, double lambda);

/* Gamma with shape r and rate a; inverse gamma density with shape alpha and
 * scale beta. */
YV_EXPORT double DProbGamma(double x, double r, double a);
YV_EXPORT double DDensGamma(double x, double r, double a);
YV_EXPORT double DDensRGamma(double x, double alpha, double beta);

/* Beta: the regularised incomplete beta I_x(a, b). */
YV_EXPORT double DProbBeta(double x, double a, double b);
YV_EXPORT double DDensBeta(double x, double a, double b);
YV_EXPORT double DProbBetaNc(double x, double a, double b, double lambda);

YV_EXTERN_C_END

#endif
