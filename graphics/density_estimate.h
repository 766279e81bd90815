// Kernel density estimation on an even grid by the Fourier transform, and
// the complex transform and bit reversal it uses.
#ifndef YV_GRAPHICS_DENSITY_ESTIMATE_H
#define YV_GRAPHICS_DENSITY_ESTIMATE_H

// The Gaussian kernel density of the data standardised by mean and sd, at the
// centres of points cells over [lo, hi] (standardised units), with the kernel
// standard deviation window. ft (points doubles) receives the transform of the
// binned data; with reuse it is taken as it stands. 0 on success; 1 when points
// is not a power of 2 from 32 to 4096, 2 when window is not positive, 3 when
// lo >= hi (checked in the order 2, 3, 1, before anything is written).
int IDenest(const double *data, int n, double mean, double sd, double lo, double hi, double window, double *ft,
            double *smooth, int points, int reuse);

// In-place complex FFT of n = 2^m points, direction 1 forward, -1 inverse
// (unscaled), 0 nothing; the result is left in bit-reversed order.
void fastg(double *re, double *im, int n, int direction);
// In-place bit-reversal permutation of n = 2^m values.
void scrag(double *x, int n, int m);

#endif
