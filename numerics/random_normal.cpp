// Standard normal variates: the polar method with one stored spare, and a
// 128-layer ziggurat.
//
// - Polar method: Marsaglia and Bray (1964), "A convenient method for
//   generating normal variables", SIAM Review 6.
// - Ziggurat: Marsaglia and Tsang (2000), "The ziggurat method for
//   generating random variables", Journal of Statistical Software 5(8), with
//   128 layers, R = 3.442619855899 and layer area V = 9.91256303526217e-3;
//   the tail by Marsaglia's (1964) method.
#include <cmath>
#include <cstdint>

#include "numerics/random_internal.h"
#include "yvrandom.h"

namespace {

double dInStore = 0.0;

constexpr double kZigR = 3.442619855899;
constexpr double kZigV = 0.00991256303526217;

double s_adZigX[129];
double s_adZigR[128];
// The tables are built at the first ziggurat draw: a program that draws no
// normal neither computes them nor touches their pages.
bool s_zigBuilt = false;

inline void NeedZigTables()
{
    if (!s_zigBuilt) [[unlikely]]
        RanZigInit();
}

// The ziggurat after its first test failed for layer i and u in (-1, 1):
// the tail, the wedge accepted, or 0 with *retry set.
inline double ZigWedge(int i, double u, bool *retry)
{
    *retry = false;
    if (i == 0)
        return DRanNormalTail(kZigR, u < 0);
    double x = u * s_adZigX[i];
    double f0 = std::exp(-0.5 * (s_adZigX[i] * s_adZigX[i] - x * x));
    double f1 = std::exp(-0.5 * (s_adZigX[i + 1] * s_adZigX[i + 1] - x * x));
    if (f1 + DRanU() * (f0 - f1) < 1.0)
        return x;
    *retry = true;
    return 0.0;
}

// One 52-bit ziggurat normal from the MWC words kept in locals; the wedge
// and tail draw their uniforms through DRanU, so the locals are stored back
// around them.
inline double Zig52(uint32_t *q, uint32_t &index, uint32_t &carry)
{
    for (;;) {
        uint32_t a = MwcStep(q, index, carry);
        uint32_t b = MwcStep(q, index, carry);
        int i = static_cast<int>((b >> 24) & 127);
        double u = 2.0 * Mwc52Uniform(a, b) - 1.0;
        if (std::fabs(u) < s_adZigR[i])
            return u * s_adZigX[i];
        s_mwc.index = index;
        s_mwc.carry = carry;
        bool retry;
        double x = ZigWedge(i, u, &retry);
        index = s_mwc.index;
        carry = s_mwc.carry;
        if (!retry)
            return x;
    }
}

} // namespace

void RanZigInit()
{
    double f = std::exp(-5.925815736115027); // exp(-R^2 / 2)
    s_adZigX[0] = kZigV / f;
    s_adZigX[1] = kZigR;
    for (int i = 1; i <= 126; ++i) {
        s_adZigX[i + 1] = std::sqrt(-2.0 * std::log(kZigV / s_adZigX[i] + f));
        f = std::exp(-0.5 * s_adZigX[i + 1] * s_adZigX[i + 1]);
    }
    s_adZigX[128] = 0.0;
    for (int i = 0; i < 128; ++i)
        s_adZigR[i] = s_adZigX[i + 1] / s_adZigX[i];
    s_zigBuilt = true;
}

// ---- Polar method -------------------------------------------------------

double DRanNormalPM()
{
    if (fNormalInStore) {
        fNormalInStore = 0;
        return dInStore;
    }
    double x1, x2, w;
    do {
        x1 = 2.0 * DRanU() - 1.0;
        x2 = 2.0 * DRanU() - 1.0;
        w = x1 * x1 + x2 * x2;
        // w = 0 (both uniforms exactly 0.5) has no direction: draw again.
    } while (w >= 1.0 || w == 0.0);
    double f = std::sqrt(-2.0 * std::log(w) / w);
    dInStore = x2 * f;
    fNormalInStore = 1;
    return x1 * f;
}

double **MatRannPM(double **m, int r, int c)
{
    if (r <= 0 || c <= 0)
        return m;
    const int64_t n = static_cast<int64_t>(r) * c;
    int64_t k = 0;
    auto at = [&](int64_t e) -> double & { return m[e / c][e % c]; };
    if (fNormalInStore)
        at(k++) = DRanNormalPM();
    while (k + 1 < n) {
        at(k) = DRanNormalPM();
        at(k + 1) = DRanNormalPM();
        k += 2;
    }
    if (k < n)
        at(k) = DRanNormalPM();
    return m;
}

// ---- Ziggurat -----------------------------------------------------------

double DRanNormalTail(double r, int negative)
{
    double x, y;
    do {
        x = std::log(DRanU()) / r;
        y = std::log(DRanU());
    } while (x * x > -2.0 * y);
    return negative ? x - r : r - x;
}

double DRanNormalZig()
{
    NeedZigTables();
    for (;;) {
        double u = 2.0 * DRanU() - 1.0;
        int i = static_cast<int>(IRanU() & 127);
        if (std::fabs(u) < s_adZigR[i])
            return u * s_adZigX[i];
        bool retry;
        double x = ZigWedge(i, u, &retry);
        if (!retry)
            return x;
    }
}

// Installed only with the 52-bit MWC generator, whose raw draws these are.
double DRanNormalZig_52()
{
    NeedZigTables();
    uint32_t index = s_mwc.index, carry = s_mwc.carry;
    double x = Zig52(s_mwc.q, index, carry);
    s_mwc.index = index;
    s_mwc.carry = carry;
    return x;
}

double **DRanNormalZig_52vec(double **m, int r, int c)
{
    NeedZigTables();
    return MwcFill<Zig52>(m, r, c);
}
