// The iterations that the continuous quantile functions share.
#ifndef YV_NUMERICS_QUANTILE_INTERNAL_H
#define YV_NUMERICS_QUANTILE_INTERNAL_H

// A distribution function or density with two parameters.
using QuanFn = double (*)(double x, double a, double b);

// Newton's method for cdf(x) = p from x0, at most maxIter steps: a step to
// x <= 0 halves x instead when fHalve is set; it stops after the step once
// |p - F| < 1e-10 and the step is below 1e-10 in magnitude, and returns the
// last iterate.
double NewtonQuantile(double p, double x0, QuanFn cdf, QuanFn density, double a, double b, int maxIter, bool fHalve);

#endif
