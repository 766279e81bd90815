/* Fast Fourier transforms of complex and real data of any length.
 *
 * A transform's input and output are blocks of two rows of n doubles: row 0
 * the real parts, row 1 the imaginary parts (real input uses row 0 only).
 * The forward transform is X_k = sum_j x_j exp(-2 pi i j k / n), unscaled;
 * the inverse is x_j = (1/n) sum_k X_k exp(+2 pi i j k / n).  For real input
 * the forward transform writes the whole conjugate-symmetric spectrum into
 * both rows and the inverse reads such a spectrum and writes row 0 only.
 * The FFT routines report 1 for success and 0 when memory ran out. */
#ifndef YVFFT_H
#define YVFFT_H

#include "yvexport.h"

YV_EXTERN_C_BEGIN

/* n <= 0 does nothing, n = 1 copies, n = 2 is done here; longer transforms
 * go to the FFT1d kernel slot. */
YV_EXPORT int FFT1d(double **out, double **in, int n, int fForward, int fComplexIn);
/* The built-in kernel of the FFT1d slot. */
YV_EXPORT int iDefaultFFT1d(double **out, double **in, int n, int fForward, int fComplexIn);

/* In-place transform of the complex vector (re, im) of 2^k points, and of the
 * real vector re of 2^k points (forward: spectrum into re and im; inverse:
 * the conjugate-symmetric spectrum (re, im) back to re).  A k outside 0..30
 * (a length an int cannot hold) or a work block that cannot be had leaves
 * the vectors unchanged. */
YV_EXPORT void FftComplex(double *re, double *im, int k, int fForward);
YV_EXPORT void FftReal(double *re, double *im, int k, int fForward);

/* Direct O(n^2) transform in place: iDir > 0 forward, otherwise the inverse
 * (divided by n).  n < 1 leaves the vectors unchanged.  Returns 1, or 0 when
 * memory ran out. */
YV_EXPORT int FftDiscrete(double *re, double *im, int n, int iDir);

/* Mixed-radix transform of n = 2^p 3^q 5^r interleaved (re, im) pairs in
 * place in a, with work holding 2n doubles; iInverse > 0 gives the inverse
 * without the 1/n factor.  table holds the complex entries that the call
 * built (or, with fTableReady, that an earlier call of the same n built);
 * NULL makes the call build its own.  Returns 0 when n has another prime
 * factor, else 1; with a NULL a it returns the number of complex table
 * entries that n needs. */
YV_EXPORT int FFTE_1d(double *a, double *work, int n, int iInverse, double *table, int fTableReady);
/* 1 and the exponents of n = 2^p 3^q 5^r (n < 2: all 0), else 0. */
YV_EXPORT int FFTE_factor(int n, int *pP, int *pQ, int *pR);
/* Bluestein transform of n interleaved pairs x into y (x may be y) through
 * transforms of m >= 2n - 1 points; the result is m times the transform.
 * Returns 1, or 0 when memory ran out or m cannot serve. */
YV_EXPORT int FFTE_1d_any(double *x, double *y, int n, int m, int iInverse);
/* The smallest length of the form 2^a 3^b 5^c that the greedy search finds
 * at or above n (2 for n < 3). */
YV_EXPORT int findFactor(int n);

YV_EXTERN_C_END

#endif
