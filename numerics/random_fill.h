// Matrix fillers for the variate built-ins: many draws of one distribution
// with the same parameters, giving exactly the values (and using exactly the
// uniforms) of one scalar draw per element, row by row, only faster.
#ifndef YV_NUMERICS_RANDOM_FILL_H
#define YV_NUMERICS_RANDOM_FILL_H

// Fills m (r x c) with DRanGamma(a, b) draws; returns m.
double **MatRanGamma(double **m, int r, int c, double a, double b);

#endif
