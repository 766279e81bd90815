// The element-wise row operations, one version per vector level.
#include "numerics/simd_rows.h"

#include <cstring>

namespace {

typedef Vec<8> v8d;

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

struct AddScaled {
    static constexpr const char *kName = "rowAddScaled";
    template <int L>
    static YV_KERNEL_INLINE void run(double *y, const double *x, double a, int n)
    {
        addScaledWith(y, x, a, n);
    }
};

struct SubTwoScaled {
    static constexpr const char *kName = "rowSubTwoScaled";
    template <int L>
    static YV_KERNEL_INLINE void run(double *y, const double *x1, double a1, const double *x2, double a2, int n)
    {
        subTwoScaledWith(y, x1, a1, x2, a2, n);
    }
};

struct RotateStrip {
    static constexpr const char *kName = "rowRotateStrip";
    template <int L>
    static YV_KERNEL_INLINE void run(double *const *rows, const RowRotation *r, int count, int t0, int len)
    {
        rotateStripWith(rows, r, count, t0, len);
    }
};

} // namespace

void rowAddScaled(double *y, const double *x, double a, int n) { DispatchedKernel<AddScaled>::call(y, x, a, n); }

void rowRotateStrip(double *const *rows, const RowRotation *r, int count, int t0, int len)
{
    DispatchedKernel<RotateStrip>::call(rows, r, count, t0, len);
}

void rowSubTwoScaled(double *y, const double *x1, double a1, const double *x2, double a2, int n)
{
    DispatchedKernel<SubTwoScaled>::call(y, x1, a1, x2, a2, n);
}
