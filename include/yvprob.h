/* Scalar special functions, distribution functions and quantiles.
 *
 * Each is a plain function of doubles returning one double; none allocates,
 * and only the GIG and GH densities keep state (their last Bessel factor).
 * Arguments outside a function's domain give a fixed value (stated with each
 * function) and a NaN argument gives NaN. */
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

/* n! for n = x rounded to the nearest integer: NaN for x < 0. */
YV_EXPORT double DFactorial(double x);
/* n over k, both rounded to the nearest integer: 0 for k < 0 or k > n. */
YV_EXPORT double DBinomial(double n, double k);
/* The polygamma function psi^(n)(x), n = 0 the digamma function: 0 for
 * x <= 0 or n < 0. */
YV_EXPORT double DPolyGamma(double x, int n);

/* ---- Error function, Dawson's integral, exponential integrals ---- */

YV_EXPORT double DErf(double x);
/* erf(x + iy) into *pRe, *pIm. */
YV_EXPORT void c_erf(double x, double y, double *pRe, double *pIm);
/* Dawson's integral e^(-x^2) int_0^x e^(t^2) dt. */
YV_EXPORT double DDawson(double x);
/* Ei(x): minus the largest double at 0, the largest double beyond 716.351. */
YV_EXPORT double DExpInt(double x);
/* E1(x): the largest double at 0; for x < 0 the real part -Ei(-x). */
YV_EXPORT double DExpInt1(double x);
/* e^-x Ei(x): minus the largest double at 0. */
YV_EXPORT double DExpInte(double x);

/* ---- Bessel functions ----
 * The type is a letter: 'I', 'J', 'K', 'Y' (either case), or 'I' or 'K'
 * plus 100 for e^-|x| I(x) and e^x K(x). */

/* Order 0 (order = 0) or 1 (order != 0).  Outside the domain: Y and K at
 * x <= 0 give 0; J and Y beyond 2^52, I beyond log of the largest double
 * and K1 below about 2.2e-308 give the largest double; K underflows to 0;
 * an unknown type gives 0. */
YV_EXPORT double DBessel01(double x, int type, int order);
/* Real order nu: I for x >= 0 (and any nu), K for x > 0 (K_-nu = K_nu), J
 * for 0 <= x <= 1e4 and Y for 4.46e-308 <= x < 1e8 with nu >= 0; NaN
 * outside these and for an unknown type. */
YV_EXPORT double DBesselNu(double x, int type, double nu);
/* Sum of the first n terms of a Chebyshev series at t, the first
 * coefficient halved; 0 for t outside (-1.1, 1.1) or n <= 0. */
YV_EXPORT double dcsevl(double t, const double *cs, int n);
/* The Chebyshev series of the order-0 and order-1 Bessel functions. */
YV_EXPORT extern const double bj0cs[13], by0cs[13], bj1cs[12], by1cs[14];
YV_EXPORT extern const double bm0cs[21], bth0cs[24], bm1cs[21], bth1cs[24];
YV_EXPORT extern const double bi0cs[12], bi1cs[11], ai0cs[21], ai02cs[22], ai1cs[21], ai12cs[22];
YV_EXPORT extern const double bk0cs[11], bk1cs[11], ak0cs[17], ak02cs[14], ak1cs[17], ak12cs[14];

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
/* Log-normal: Phi(log x) and phi(log x)/x; 0 for x <= 0. */
YV_EXPORT double DProbLogNormal(double x);
YV_EXPORT double DDensLogNormal(double x);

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
YV_EXPORT double DTailProbTNc(double t, double df, double delta);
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

/* Exponential with rate lambda: 0 for x <= 0. */
YV_EXPORT double DProbExp(double x, double lambda);
YV_EXPORT double DDensExp(double x, double lambda);
/* Extreme value (Gumbel) with location alpha and scale beta. */
YV_EXPORT double DProbExtremeValue(double x, double alpha, double beta);
YV_EXPORT double DDensExtremeValue(double x, double alpha, double beta);
/* Inverse Gaussian with mean mu and shape lambda: 0 for x <= 0 (the tail
 * 1). */
YV_EXPORT double DProbInvGaussian(double x, double mu, double lambda);
YV_EXPORT double DTailProbInvGaussian(double x, double mu, double lambda);
YV_EXPORT double DDensInvGaussian(double x, double mu, double lambda);
/* Logistic with location alpha and scale beta. */
YV_EXPORT double DProbLogistic(double x, double alpha, double beta);
YV_EXPORT double DDensLogistic(double x, double alpha, double beta);
/* Pareto with scale k and shape a: 0 for x <= k. */
YV_EXPORT double DProbPareto(double x, double k, double a);
YV_EXPORT double DDensPareto(double x, double k, double a);
/* Weibull, F(x) = 1 - exp(-a x^b): 0 for x <= 0. */
YV_EXPORT double DProbWeibull(double x, double a, double b);
YV_EXPORT double DDensWeibull(double x, double a, double b);
/* Von Mises on [0, 2 pi) with mean direction mu and concentration kappa:
 * the distribution function is 0 for x <= 0 or kappa < 0 and 1 from 2 pi
 * on; the density is 0 outside [0, 2 pi) and for kappa < 0. */
YV_EXPORT double DProbMises(double x, double mu, double kappa);
YV_EXPORT double DDensMises(double x, double mu, double kappa);
/* Generalized inverse Gaussian density (0 for x <= 0) and generalized
 * hyperbolic density.  They keep the last Bessel factor K_nu(delta gamma)
 * for the next call with the same nu and delta gamma. */
YV_EXPORT double DDensGIG(double x, double nu, double delta, double gamma);
YV_EXPORT double DDensGH(double x, double nu, double delta, double gamma, double beta);
/* Smoothing kernel by letter: 'N' or 'G' normal, 'E' Epanechnikov, 'B' or
 * 'Q' biweight, 'T' triangular, 'R' or 'U' rectangular (either case); 0
 * outside (-1, 1) but for the normal, and 0 for any other letter. */
YV_EXPORT double DDensKernel(double x, int code);

/* ---- Continuous quantiles ----
 * The x with F(x) = p.  Below the lower limit of p each gives the lower end
 * of the support (or 0 where stated), from p = 1 on the upper end. */

YV_EXPORT double DQuanLogNormal(double p);
/* t with integer df: -Inf for p <= 0, +Inf for p >= 1, NaN for df < 1. */
YV_EXPORT double DQuanT(double p, int df);
YV_EXPORT double DQuanCauchy(double p);
/* t with real df > 0. */
YV_EXPORT double DQuanTD(double p, double df);
/* Chi-squared: 0 for p <= 0 or df <= 0. */
YV_EXPORT double DQuanChi(double p, double df);
/* F: 0 for p <= 0; NaN for a df <= 0. */
YV_EXPORT double DQuanF(double p, double df1, double df2);
/* DQuanF(1 - x, df1, df2); *pfFail is set when that is negative. */
YV_EXPORT double DFval(double x, double df1, double df2, int *pfFail);
/* Gamma with shape r and rate a: 0 for p <= 0. */
YV_EXPORT double DQuanGamma(double p, double r, double a);
/* Beta: 0 for p <= 0, a <= 0 or b <= 0; 1 for p >= 1. */
YV_EXPORT double DQuanBeta(double p, double a, double b);
/* Inverse Gaussian: 0 for p <= 0. */
YV_EXPORT double DQuanInvGaussian(double p, double mu, double lambda);
/* Von Mises: 0 for p <= 0, 2 pi for p >= 1. */
YV_EXPORT double DQuanMises(double p, double mu, double kappa);
/* Pareto: k for p <= 0. */
YV_EXPORT double DQuanPareto(double p, double k, double a);
/* Weibull: 0 for p <= 0. */
YV_EXPORT double DQuanWeibull(double p, double a, double b);
/* The closed forms, applied to any p (infinities or NaN outside (0, 1)). */
YV_EXPORT double DQuanExp(double p, double lambda);
YV_EXPORT double DQuanExtremeValue(double p, double alpha, double beta);
YV_EXPORT double DQuanLogistic(double p, double alpha, double beta);
/* Generic solver of cdf(x, a, b) = p from x, Newton's method safeguarded by
 * bisection, at most maxIter rounds, stopping when |p - F| < eps; the
 * support is bounded below by lower when fLower is set and above by upper
 * when fUpper is set.  p <= 0 and p >= 1 give the ends of the support; NaN
 * when the last value of the cdf misses p by 1% of p or more. */
YV_EXPORT double DQuanSolve(double p, double x, double (*cdf)(double, double, double),
                            double (*density)(double, double, double), double a, double b, int maxIter, double eps,
                            int fLower, double lower, int fUpper, double upper);

/* ---- Bivariate and trivariate normal ---- */

/* P(X1 <= x1, X2 <= x2) for standard normals with correlation rho. */
YV_EXPORT double DProbBVN(double x1, double x2, double rho);
/* P(X <= x) for X ~ N(0, sigma) of dimension n = 1, 2 or 3, reading the
 * diagonal and lower triangle of the RowPtrMatrix sigma; NaN for any other
 * n. */
YV_EXPORT double DProbMVN(int n, const double *x, double **sigma);

/* ---- Discrete distributions ----
 * Counts arrive as doubles and are floored (the logarithmic ones truncate
 * toward zero).  Outside the support the point probability is 0 and the
 * distribution function 0 below and 1 above it; a count n <= 0 (binomial),
 * r <= 0 (negative binomial) or lambda <= 0 (Poisson) gives 0. */

/* Binomial Bin(n, p): P(X = x) and P(X <= x). */
YV_EXPORT double DDensBinomial(double x, double n, double p);
YV_EXPORT double DProbBinomial(double x, double n, double p);
/* Negative binomial: x failures before the r-th success. */
YV_EXPORT double DDensNegBin(double x, double r, double p);
YV_EXPORT double DProbNegBin(double x, double r, double p);
/* Geometric: the negative binomial with r = 1. */
YV_EXPORT double DDensGeometric(double x, double p);
YV_EXPORT double DProbGeometric(double x, double p);
/* Hypergeometric: n draws without replacement from N items of which M are
 * successes. */
YV_EXPORT double DDensHypergeometric(double x, double n, double M, double N);
YV_EXPORT double DProbHypergeometric(double x, double n, double M, double N);
/* Logarithmic: -theta^k / (k log(1 - theta)) for k >= 1. */
YV_EXPORT double DDensLogarithmic(double x, double theta);
YV_EXPORT double DProbLogarithmic(double x, double theta);
/* Poisson with mean lambda; the last two take the count as an int. */
YV_EXPORT double DDensPoissonEx(double x, double lambda);
YV_EXPORT double DProbPoissonEx(double x, double lambda);
YV_EXPORT double DDensPoisson(double lambda, int k);
YV_EXPORT double DProbPoisson(double lambda, int k);

/* ---- Discrete quantiles ----
 * The smallest integer x (as a double) with P(X <= x) >= p - 2.2e-14 p;
 * NaN when the search stalls (two equal values of the distribution function
 * before the target) and for parameters outside the domain.  p >= 1 gives
 * n for the binomial and hypergeometric, +Inf for the others; small p gives
 * the bottom of the support. */

YV_EXPORT double DQuanBinomial(double p, double n, double pi);
YV_EXPORT double DQuanHypergeometric(double p, double n, double M, double N);
YV_EXPORT double DQuanPoisson(double p, double lambda);
YV_EXPORT double DQuanLogarithmic(double p, double theta);
YV_EXPORT double DQuanNegBin(double p, double r, double pi);
YV_EXPORT double DQuanGeometric(double p, double pi);

YV_EXTERN_C_END

#endif
