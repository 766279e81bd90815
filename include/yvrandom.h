/* Random numbers: the generators chosen by name, their seeds, normal
 * variates, matrix fillers, and the variates of the language's distributions.
 *
 * All state is process-global.  Matrices are row-pointer matrices with their
 * rows and columns passed separately; a matrix with no elements gets nothing
 * written. */
#ifndef YVRANDOM_H
#define YVRANDOM_H

#include <stdint.h>

#include "yvexport.h"

/* The calling forms of a caller's generator (RanNewRan). */
typedef double (*YvRanUniformFn)(void);
typedef void (*YvRanSetSeedFn)(int *seeds, int count);
typedef int (*YvRanGetSeedFn)(int *seeds, int count);

YV_EXTERN_C_BEGIN

/* ---- The current generator ------------------------------------------------ */

/* The next uniform in [0, 1) (the 32-bit MWC generator: strictly inside). */
YV_EXPORT double DRanU(void);
/* The next raw 32-bit draw; a generator without one gives its uniform
 * scaled to 32 bits. */
YV_EXPORT uint32_t IRanU(void);
/* The next standard normal. */
YV_EXPORT double DRanNormal(void);
/* Fill m (r x c) with uniforms or standard normals, row by row; return m. */
YV_EXPORT double **MatRan(double **m, int r, int c);
YV_EXPORT double **MatRann(double **m, int r, int c);

/* Seeds the current generator from count words (null or 0 words: its
 * defaults); drops a stored normal. */
YV_EXPORT void RanSetSeed(int *seeds, int count);
/* Copies up to count seed words out (none for a null array); returns the
 * generator's number of seed words: 1 PM, 2 GM, 4 LE, 256 MWC. */
YV_EXPORT int RanGetSeed(int *seeds, int count);

/* Selects a generator by name ("PM"/"LCG31", "GM"/"MWC60", "LE"/"LFSR113",
 * "MWC_32"/"MWC8222"/"MWC32", "MWC_52"/"MWC8222_52"/"MWC52"/"default");
 * a null or empty name changes nothing, an unknown one only drops a stored
 * normal.  The selected generator continues from its own state. */
YV_EXPORT void RanSetRan(const char *name);
/* "PM", "GM", "LE", "MWC_32", "MWC_52", or "?" for a caller's generator. */
YV_EXPORT const char *RanGetRan(void);
/* Installs a caller's generator; its normals come from the polar method. */
YV_EXPORT void RanNewRan(YvRanUniformFn uniform, YvRanSetSeedFn setSeed, YvRanGetSeedFn getSeed);
/* Start-up: default seeds for every generator, "MWC_52" selected, no
 * stored normal, the ziggurat tables built. */
YV_EXPORT void RanInit(void);

/* 1 while the polar method holds a spare normal for the next draw. */
YV_EXPORT extern int fNormalInStore;

/* ---- Variates --------------------------------------------------------------
 * Invalid parameters give NaN; the int-valued variates give 0 instead.  A NaN
 * parameter is invalid.  Counts beyond the int range saturate (INT_MIN). */

YV_EXPORT double DRanExp(double lambda);
/* Gamma with shape a and rate b. */
YV_EXPORT double DRanGamma(double a, double b);
YV_EXPORT double DRanChi(double df);
YV_EXPORT double DRanStudentT(double df);
YV_EXPORT double DRanT(int df);
YV_EXPORT double DRanF(double df1, double df2);
YV_EXPORT double DRanBeta(double a, double b);
YV_EXPORT int IRanPoisson(double mu);
YV_EXPORT int IRanBinomial(int n, double p);
YV_EXPORT int IRanNegBin(int n, double p);
YV_EXPORT int IRanGeometric(double p);
YV_EXPORT int IRanLogarithmic(double p);
/* n draws without replacement from N items of which M are successes. */
YV_EXPORT double DRanHypergeometric(double n, double M, double N);
/* Pareto with P(X <= x) = 1 - (k/x)^a; Weibull with 1 - exp(-a x^b); the
 * quantile functions' values at a uniform. */
YV_EXPORT double DRanPareto(double k, double a);
YV_EXPORT double DRanWeibull(double a, double b);
YV_EXPORT double DRanExtremeValue(double mu, double sigma);
YV_EXPORT double DRanLogistic(void);
YV_EXPORT double DRanLogNormal(void);
YV_EXPORT double DRanCauchy(void);
YV_EXPORT double DRanInvGaussian(double mu, double lambda);
/* Von Mises angle in (0, 2 pi) centred on pi; 0 for kappa < 0. */
YV_EXPORT double DRanMises(double kappa);
YV_EXPORT double DRanStable(double alpha, double beta);
/* Generalized inverse Gaussian, density proportional to
 * x^(lambda-1) exp(-(delta^2/x + gamma^2 x)/2). */
YV_EXPORT double DRanGIG(double lambda, double delta, double gamma);

/* The first n - 1 proportions of a Dirichlet(alpha[0..n-1]) draw. */
YV_EXPORT void RanDirichlet(double *out, const double *alpha, int n);
/* m (p x p) becomes a Wishart(df, I) draw. */
YV_EXPORT void RanWishart(double **m, int p, double df);
/* n sorted uniforms. */
YV_EXPORT void RanUorder(double *out, int n);
/* min(k, n) of the indices 0..n-1 in increasing order. */
YV_EXPORT void RanSubSample(double *out, int k, int n);
/* min(k, n) elements of v drawn without replacement; v is permuted. */
YV_EXPORT void RanSubSampleVec(double *out, int k, double *v, int n);
/* Cumulative Poisson(lambda) counts at the n times t. */
YV_EXPORT void RanPoissonProcess(double *out, int n, const double *t, double lambda);
/* A Brownian path at the n times t. */
YV_EXPORT void RanBrownianMotion(double *out, int n, const double *t);

YV_EXTERN_C_END

#endif
