// The vector unit the numerical kernels use, and the element-wise row
// operations in one version per unit.
#include "numerics/simd_rows.h"

#include <cstring>

#include <sys/platform/x86.h>

bool cpuHas(CpuFeature feature)
{
    // The C library's record of what the processor offers and the system
    // lets programs use. Asking the processor itself (cpuid) costs a trip
    // out of a virtual machine each time; the library asked once at start.
    switch (feature) {
    case kCpuAvx2:
        return CPU_FEATURE_ACTIVE(AVX2);
    case kCpuFma:
        return CPU_FEATURE_ACTIVE(FMA);
    case kCpuAvx512:
        return CPU_FEATURE_ACTIVE(AVX512F);
    case kCpuLevel4:
        return CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512CD) &&
            CPU_FEATURE_ACTIVE(AVX512DQ) && CPU_FEATURE_ACTIVE(AVX512VL) && cpuHas(kCpuLevel3);
    case kCpuLevel3:
        return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2) &&
            CPU_FEATURE_ACTIVE(F16C) && CPU_FEATURE_ACTIVE(FMA) && CPU_FEATURE_ACTIVE(LZCNT) &&
            CPU_FEATURE_ACTIVE(MOVBE) && CPU_FEATURE_ACTIVE(OSXSAVE);
    }
    return false;
}

namespace {

int bestSimdLevel()
{
    if (cpuHas(kCpuAvx512))
        return kSimdAvx512;
    if (cpuHas(kCpuAvx2))
        return kSimdAvx2;
    return kSimdBase;
}

int s_level = -1; // -1 until first asked

typedef double v8d __attribute__((vector_size(64)));

// Eight elements at a time, then the rest one by one; the same expression
// either way (products and sums are never contracted in this build).
inline __attribute__((always_inline)) void addScaledWith(double *__restrict y, const double *__restrict x, double a,
                                                         int n)
{
    int t = 0;
    for (; t + 8 <= n; t += 8) {
        v8d yv, xv;
        std::memcpy(&yv, y + t, sizeof yv);
        std::memcpy(&xv, x + t, sizeof xv);
        const v8d r = yv + xv * a;
        std::memcpy(y + t, &r, sizeof r);
    }
    for (; t < n; ++t)
        y[t] = y[t] + x[t] * a;
}

inline __attribute__((always_inline)) void subTwoScaledWith(double *__restrict y, const double *x1, double a1,
                                                            const double *x2, double a2, int n)
{
    int t = 0;
    for (; t + 8 <= n; t += 8) {
        v8d yv, xv1, xv2;
        std::memcpy(&yv, y + t, sizeof yv);
        std::memcpy(&xv1, x1 + t, sizeof xv1);
        std::memcpy(&xv2, x2 + t, sizeof xv2);
        const v8d r = yv - (a1 * xv1 + a2 * xv2);
        std::memcpy(y + t, &r, sizeof r);
    }
    for (; t < n; ++t)
        y[t] = y[t] - (a1 * x1[t] + a2 * x2[t]);
}

inline __attribute__((always_inline)) void rotateWith(double *__restrict y, double *__restrict z, int n, double c,
                                                      double s)
{
    int t = 0;
    for (; t + 8 <= n; t += 8) {
        v8d yv, zv;
        std::memcpy(&yv, y + t, sizeof yv);
        std::memcpy(&zv, z + t, sizeof zv);
        const v8d ny = yv * c + zv * s;
        const v8d nz = -yv * s + zv * c;
        std::memcpy(y + t, &ny, sizeof ny);
        std::memcpy(z + t, &nz, sizeof nz);
    }
    for (; t < n; ++t) {
        const double yt = y[t], zt = z[t];
        y[t] = yt * c + zt * s;
        z[t] = -yt * s + zt * c;
    }
}

// A sweep of rotations usually chains: each rotates the row that the one
// before gave back as its second. That row is then carried in registers from
// one rotation to the next, instead of being stored and loaded again at once
// (which would make every rotation wait for the one before through memory).
// Groups of 32 elements go through the queue that way; the rest one rotation
// at a time.
inline __attribute__((always_inline)) void rotateStripWith(double *const *rows, const RowRotation *r, int count, int t0,
                                                           int len)
{
    constexpr int kGroup = 4; // vectors of 8 carried at once
    int t = t0;
    for (; t + 8 * kGroup <= t0 + len; t += 8 * kGroup) {
        v8d carry[kGroup] = {};
        int carried = -1;
        for (int q = 0; q < count; ++q) {
            const int i = r[q].i, j = r[q].j;
            const double c = r[q].c, s = r[q].s;
            if (carried != i) {
                if (carried >= 0)
#pragma GCC unroll 4
                    for (int g = 0; g < kGroup; ++g)
                        std::memcpy(rows[carried] + t + 8 * g, &carry[g], sizeof(v8d));
#pragma GCC unroll 4
                for (int g = 0; g < kGroup; ++g)
                    std::memcpy(&carry[g], rows[i] + t + 8 * g, sizeof(v8d));
            }
            double *const yi = rows[i] + t;
            const double *const zj = rows[j] + t;
#pragma GCC unroll 4
            for (int g = 0; g < kGroup; ++g) {
                v8d z;
                std::memcpy(&z, zj + 8 * g, sizeof z);
                const v8d y = carry[g];
                const v8d ny = y * c + z * s;
                carry[g] = -y * s + z * c;
                std::memcpy(yi + 8 * g, &ny, sizeof ny);
            }
            carried = j;
        }
        if (carried >= 0)
#pragma GCC unroll 4
            for (int g = 0; g < kGroup; ++g)
                std::memcpy(rows[carried] + t + 8 * g, &carry[g], sizeof(v8d));
    }
    if (t < t0 + len)
        for (int q = 0; q < count; ++q)
            rotateWith(rows[r[q].i] + t, rows[r[q].j] + t, t0 + len - t, r[q].c, r[q].s);
}

__attribute__((target("avx512f"))) void rotateStripAvx512(double *const *rows, const RowRotation *r, int count, int t0,
                                                          int len)
{
    rotateStripWith(rows, r, count, t0, len);
}
__attribute__((target("avx2"))) void rotateStripAvx2(double *const *rows, const RowRotation *r, int count, int t0,
                                                     int len)
{
    rotateStripWith(rows, r, count, t0, len);
}
void rotateStripBase(double *const *rows, const RowRotation *r, int count, int t0, int len)
{
    rotateStripWith(rows, r, count, t0, len);
}

__attribute__((target("avx512f"))) void addScaledAvx512(double *y, const double *x, double a, int n)
{
    addScaledWith(y, x, a, n);
}
__attribute__((target("avx2"))) void addScaledAvx2(double *y, const double *x, double a, int n)
{
    addScaledWith(y, x, a, n);
}
void addScaledBase(double *y, const double *x, double a, int n) { addScaledWith(y, x, a, n); }

__attribute__((target("avx512f"))) void subTwoScaledAvx512(double *y, const double *x1, double a1, const double *x2,
                                                           double a2, int n)
{
    subTwoScaledWith(y, x1, a1, x2, a2, n);
}
__attribute__((target("avx2"))) void subTwoScaledAvx2(double *y, const double *x1, double a1, const double *x2,
                                                      double a2, int n)
{
    subTwoScaledWith(y, x1, a1, x2, a2, n);
}
void subTwoScaledBase(double *y, const double *x1, double a1, const double *x2, double a2, int n)
{
    subTwoScaledWith(y, x1, a1, x2, a2, n);
}

__attribute__((target("avx512f"))) void rotateAvx512(double *y, double *z, int n, double c, double s)
{
    rotateWith(y, z, n, c, s);
}
__attribute__((target("avx2"))) void rotateAvx2(double *y, double *z, int n, double c, double s)
{
    rotateWith(y, z, n, c, s);
}
void rotateBase(double *y, double *z, int n, double c, double s) { rotateWith(y, z, n, c, s); }

} // namespace

int simdLevel()
{
    if (s_level < 0)
        s_level = bestSimdLevel();
    return s_level;
}

int setSimdLevel(int level)
{
    const int best = bestSimdLevel();
    s_level = level < 0 || level > best ? best : level;
    return s_level;
}

void rowAddScaled(double *y, const double *x, double a, int n)
{
    static void (*const fns[])(double *, const double *, double, int) = {addScaledBase, addScaledAvx2, addScaledAvx512};
    fns[simdLevel()](y, x, a, n);
}

void rowRotate(double *y, double *z, int n, double c, double s)
{
    static void (*const fns[])(double *, double *, int, double, double) = {rotateBase, rotateAvx2, rotateAvx512};
    fns[simdLevel()](y, z, n, c, s);
}

void rowRotateStrip(double *const *rows, const RowRotation *r, int count, int t0, int len)
{
    static void (*const fns[])(double *const *, const RowRotation *, int, int, int) = {rotateStripBase, rotateStripAvx2,
                                                                                       rotateStripAvx512};
    fns[simdLevel()](rows, r, count, t0, len);
}

void rowSubTwoScaled(double *y, const double *x1, double a1, const double *x2, double a2, int n)
{
    static void (*const fns[])(double *, const double *, double, const double *, double,
                               int) = {subTwoScaledBase, subTwoScaledAvx2, subTwoScaledAvx512};
    fns[simdLevel()](y, x1, a1, x2, a2, n);
}
