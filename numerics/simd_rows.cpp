// The vector unit the numerical kernels use, and the element-wise row
// operations in one version per unit.
#include "numerics/simd_rows.h"

#include <cpuid.h>
#include <cstdint>
#include <cstring>

namespace {

// What the processor offers and the system lets programs use, asked once,
// at the first question: asking the processor (cpuid) leaves a virtual
// machine each time, which a program that uses no vector kernel should not
// pay at start (as the compiler's own feature checks do, from a constructor).
struct CpuFeatures {
    bool has[kCpuLevel4 + 1] = {};
};

CpuFeatures readCpuFeatures()
{
    CpuFeatures f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return f;
    const bool fma = c >> 12 & 1, movbe = c >> 22 & 1, osxsave = c >> 27 & 1, f16c = c >> 29 & 1;
    // The vector registers whose state the system saves: 256-bit (bits 1
    // and 2 of XCR0), and 512-bit as well (bits 5 to 7).
    uint64_t xcr0 = 0;
    if (osxsave) {
        unsigned lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        xcr0 = (uint64_t{hi} << 32) | lo;
    }
    const bool ymm = (xcr0 & 0x6) == 0x6, zmm = (xcr0 & 0xe6) == 0xe6;
    unsigned b7 = 0;
    if (__get_cpuid_max(0, nullptr) >= 7)
        __cpuid_count(7, 0, a, b7, c, d);
    const bool lzcnt = __get_cpuid(0x80000001, &a, &b, &c, &d) && (c >> 5 & 1);
    const bool avx2 = ymm && (b7 >> 5 & 1), bmi1 = b7 >> 3 & 1, bmi2 = b7 >> 8 & 1;
    const bool avx512 = zmm && (b7 >> 16 & 1);
    f.has[kCpuAvx2] = avx2;
    f.has[kCpuFma] = ymm && fma;
    f.has[kCpuAvx512] = avx512;
    f.has[kCpuLevel3] = avx2 && ymm && fma && bmi1 && bmi2 && f16c && lzcnt && movbe;
    // F, DQ, CD, BW and VL.
    f.has[kCpuLevel4] =
        f.has[kCpuLevel3] && avx512 && (b7 >> 17 & 1) && (b7 >> 28 & 1) && (b7 >> 30 & 1) && (b7 >> 31 & 1);
    return f;
}

} // namespace

bool cpuHas(CpuFeature feature)
{
    static const CpuFeatures s_features = readCpuFeatures();
    return s_features.has[feature];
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
