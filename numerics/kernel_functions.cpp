// The kernels of density smoothing: normal, Epanechnikov, biweight,
// triangular and rectangular, chosen by a letter.
#include <cmath>

#include "numerics/probability_conventions.h"
#include "yvprob.h"

// A letter in either case picks the kernel; the normal is settled first because it alone has no
// cut-off, while the others share one test that makes them 0 outside (-1, 1).
double DDensKernel(double x, int code)
{
    // A NaN fails both range tests below, so 'U' would give 0.5 for it.
    if (std::isnan(x))
        return x;
    switch (code) {
    case 'N':
    case 'n':
    case 'G':
    case 'g':
        return DDensNormal(x);
    default:
        break;
    }
    if (x <= -1.0 || x >= 1.0)
        return 0.0;
    switch (code) {
    case 'E':
    case 'e':
        return 0.75 * (1.0 - x * x);
    case 'B':
    case 'b':
    case 'Q':
    case 'q':
        return 0.9375 * (1.0 - x * x) * (1.0 - x * x);
    case 'T':
    case 't':
        return 1.0 - std::fabs(x);
    case 'R':
    case 'r':
    case 'U':
    case 'u':
        return 0.5;
    default:
        return 0.0;
    }
}
