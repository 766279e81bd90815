// The vector unit the numerical kernels use, and the element-wise row
// operations built once for each unit. The level is chosen once from the
// machine and can be set for tests and benchmarks: every level gives the
// same bits, since each element is computed alone, exactly as written.
#ifndef YV_NUMERICS_SIMD_ROWS_H
#define YV_NUMERICS_SIMD_ROWS_H

enum SimdLevel { kSimdBase = 0, kSimdAvx2 = 1, kSimdAvx512 = 2 };

// The level in use (the machine's best until set).
int simdLevel();

// Sets the level: one the machine lacks, or -1, gives its best. Returns the
// level now in use.
int setSimdLevel(int level);

// y[t] = y[t] + x[t] * a for t < n (x and y do not overlap).
void rowAddScaled(double *y, const double *x, double a, int n);

// The rotation of a pair of rows: (y[t], z[t]) = (y c + z s, -y s + z c)
// for t < n.
void rowRotate(double *y, double *z, int n, double c, double s);

// A rotation of rows i and j by (c, s), as rowRotate.
struct RowRotation {
    int i, j;
    double c, s;
};

// Applies the count rotations in their order to the elements t0..t0+len-1
// of the rows they name.
void rowRotateStrip(double *const *rows, const RowRotation *r, int count, int t0, int len);

#endif
