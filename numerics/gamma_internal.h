// Helpers of the gamma function that other special functions share.
#ifndef YV_NUMERICS_GAMMA_INTERNAL_H
#define YV_NUMERICS_GAMMA_INTERNAL_H

// Temme's auxiliary functions for |mu| <= 1/2, from the power series of
// 1/Gamma: *pG1 = (1/Gamma(1-mu) - 1/Gamma(1+mu)) / (2 mu) and
// *pG2 = (1/Gamma(1-mu) + 1/Gamma(1+mu)) / 2, both free of cancellation
// near mu = 0.
void TemmeGammas(double mu, double *pG1, double *pG2);

#endif
