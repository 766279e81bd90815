// The discrete variates as doubles, for the built-ins: the same draws (and
// the same uniforms) as IRanPoisson, IRanNegBin, IRanGeometric and
// IRanLogarithmic, whose int results saturate where a count passes the int
// range.  A Poisson mean of +Inf gives NaN.
#ifndef YV_NUMERICS_RANDOM_COUNTS_H
#define YV_NUMERICS_RANDOM_COUNTS_H

double DRanPoissonCount(double mu);
double DRanNegBinCount(int n, double p);
double DRanGeometricCount(double p);
double DRanLogarithmicCount(double p);

#endif
