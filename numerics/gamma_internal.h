// Helpers of the gamma function that other special functions share.
#ifndef YV_NUMERICS_GAMMA_INTERNAL_H
#define YV_NUMERICS_GAMMA_INTERNAL_H

// Temme's auxiliary functions for |mu| <= 1/2, from the power series of
// 1/Gamma: *pG1 = (1/Gamma(1-mu) - 1/Gamma(1+mu)) / (2 mu) and
// *pG2 = (1/Gamma(1-mu) + 1/Gamma(1+mu)) / 2, both free of cancellation
// near mu = 0.
void TemmeGammas(double mu, double *pG1, double *pG2);

// The saddle-point pieces of large Poisson, binomial and hypergeometric
// terms (numerics/saddle_point.cpp), for k > 0: the error of Stirling's
// formula, log Gamma(k+1) - (k + 1/2) log k + k - log sqrt(2 pi); the
// deviance k log(k/lambda) + lambda - k; and the term
// lambda^k e^-lambda / Gamma(k+1) built from them, accurate to a few units
// in the last place where the log-gamma form loses digits to cancellation.
double StirlingError(double k);
double PoissonDeviance(double k, double lambda);
double PoissonTerm(double k, double lambda);
// C(n, k) p^k q^(n-k) for real 0 <= k <= n, with q = 1 - p given apart so
// that it keeps its digits near p = 1.
double BinomialTerm(double k, double n, double p, double q);
// x^a y^b / B(a, b) with y = 1 - x, for a, b > 0.
double BetaFront(double a, double b, double x, double y);

// The regularised incomplete beta I_x(a, b) in *pLower and its complement
// I_y(b, a) in *pUpper, for 0 < x < 1 with y = 1 - x given apart, a, b > 0:
// the continued fraction on the side where it converges gives that tail
// to its relative accuracy, the other is 1 minus it.
void IncompleteBetaTails(double x, double y, double a, double b, double *pLower, double *pUpper);

#endif
