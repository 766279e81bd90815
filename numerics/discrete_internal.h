// The hypergeometric worker behind DDensHypergeometric and
// DProbHypergeometric, and its normal approximation; shared with the
// quantiles and the tests.
#ifndef YV_NUMERICS_DISCRETE_INTERNAL_H
#define YV_NUMERICS_DISCRETE_INTERNAL_H

// P(X = x) when fPdf is 1, else P(X <= x), for n draws without replacement
// from N items of which M are successes (note N before M).
double dProbHyper(int fPdf, double x, double n, double N, double M);

// Peizer's normal approximation of P(X <= x) for the same distribution.
double dProbHyperApprox(double x, double n, double N, double M);

#endif
