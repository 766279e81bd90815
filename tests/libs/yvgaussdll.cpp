// A small library that GAUSS-dialect programs call through dllcall.
#include <cstdint>

#define EXPORT extern "C" __attribute__((visibility("default")))

// Adds one to the double it is given.
EXPORT int64_t AddOne(double *x)
{
    *x += 1.0;
    return 0;
}

// Doubles the n elements of a matrix (n given as a double).
EXPORT int64_t DoubleAll(double *m, double *n)
{
    for (int i = 0; i < static_cast<int>(*n); ++i)
        m[i] *= 2.0;
    return 0;
}

// Fails with a non-zero result.
EXPORT int64_t Fails() { return 3; }

// With the vector flag: the sum of the doubles the null-terminated list
// points to, written to the first.
EXPORT int64_t SumAll(double **p)
{
    double s = 0.0;
    for (int i = 0; p[i]; ++i)
        s += *p[i];
    *p[0] = s;
    return 0;
}
