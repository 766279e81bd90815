// exp and log over runs of doubles, several elements at a time, each result
// the C library's exp or log bit for bit.
//
// Each element is computed in double-double arithmetic (T. J. Dekker, 1971,
// "A floating-point technique for extending the available precision",
// Numer. Math. 18) by the table-driven reductions of P. T. P. Tang: "Table-
// driven implementation of the exponential function in IEEE floating-point
// arithmetic", ACM TOMS 15(2), 1989, with 16 table points, and "Table-driven
// implementation of the logarithm function in IEEE floating-point
// arithmetic", ACM TOMS 16(4), 1990, here with 16 points whose inverses have
// few bits and a polynomial of degree 11 (both tables fit in vector
// registers). The sum hi + lo is within 2^-8.4 ulp (exp) and 2^-8.9 ulp
// (log) of the exact value (the error bounds are worked out beside the
// code); it is rounded to R = hi + lo, with e = (hi + lo) - R exactly.
//
// Whether R is the library's value is settled by the rounding test of
// A. Ziv (1991, "Fast evaluation of elementary mathematical functions with
// correctly rounded last bit", ACM TOMS 17(3)). Where |e| <= (1/2 - w) ulp(R),
// the exact value is within 1/2 - w + E ulp of R (E the kernel's error), so R
// is the correctly rounded value, and every other double is at least 1/2 + w
// - E ulp away: a library whose error is below that returns R too. The
// windows w and the library errors they allow are set and argued at
// kExpWindow and kLogWindow. The lanes that fail the test - about one in 32
// for exp, one in 21 for log - and the arguments outside the ranges below
// (overflow, underflow and subnormal results of exp; zero, negative,
// subnormal, infinite and NaN arguments of log, and those from 2^1024
// kLogOff = 1.26e308 up) are the library's own calls.
// The constants and tables come from tests/data/elementary_vectors/
// make_tables.py (60-digit arithmetic).
#include "numerics/elementary_vectors.h"

#include <cmath>

#include "numerics/element_lanes.h"
#include "numerics/vector_dispatch.h"

namespace {

// clang-format off

// 2^(j/16) = hi + lo, j = 0..15: the his, then the los.
constexpr double kExpTable[2][16] = {
    {
        0x1.0000000000000p+0,
        0x1.0b5586cf9890fp+0,
        0x1.172b83c7d517bp+0,
        0x1.2387a6e756238p+0,
        0x1.306fe0a31b715p+0,
        0x1.3dea64c123422p+0,
        0x1.4bfdad5362a27p+0,
        0x1.5ab07dd485429p+0,
        0x1.6a09e667f3bcdp+0,
        0x1.7a11473eb0187p+0,
        0x1.8ace5422aa0dbp+0,
        0x1.9c49182a3f090p+0,
        0x1.ae89f995ad3adp+0,
        0x1.c199bdd85529cp+0,
        0x1.d5818dcfba487p+0,
        0x1.ea4afa2a490dap+0,
    },
    {
        0x0.0p+0,
        0x1.8a62e4adc610bp-54,
        -0x1.19041b9d78a76p-55,
        0x1.9b07eb6c70573p-54,
        0x1.6f46ad23182e4p-55,
        0x1.ada0911f09ebcp-55,
        0x1.d4397afec42e2p-56,
        0x1.6324c054647adp-54,
        -0x1.bdd3413b26456p-54,
        -0x1.41577ee04992fp-55,
        0x1.6e9f156864b27p-54,
        0x1.c7c46b071f2bep-56,
        0x1.7a1cd345dcc81p-54,
        0x1.11065895048ddp-55,
        0x1.2ed02d75b3707p-55,
        -0x1.e9c23179c2893p-54,
    },
};

// For the subinterval j of z in [kLogOff, 2 kLogOff) (its doubles have j in
// bits 48..51 of their bits minus kLogOff's): 1/c, a double of at most six
// significant bits near the inverse of the subinterval's midpoint, chosen so
// that every r = z (1/c) - 1 of the subinterval is a double, and log c = hi
// + lo with hi a multiple of 2^-42; c = 1 in the subinterval that holds 1.
// Sixteen of each: with 512-bit vectors a row is two registers, looked up
// without a gather.
constexpr double kLogTable[3][16] = {
    {
        0x1.6000000000000p+0,
        0x1.5800000000000p+0,
        0x1.4800000000000p+0,
        0x1.3800000000000p+0,
        0x1.3000000000000p+0,
        0x1.2800000000000p+0,
        0x1.1800000000000p+0,
        0x1.1000000000000p+0,
        0x1.0800000000000p+0,
        0x1.0000000000000p+0,
        0x1.e000000000000p-1,
        0x1.c800000000000p-1,
        0x1.b000000000000p-1,
        0x1.9800000000000p-1,
        0x1.8800000000000p-1,
        0x1.7000000000000p-1,
    },
    {
        -0x1.4618bc21c6000p-2,
        -0x1.2e8e2bae12000p-2,
        -0x1.fb9186d5e4000p-3,
        -0x1.9525a9cf46000p-3,
        -0x1.5ff3070a7a000p-3,
        -0x1.29552f8200000p-3,
        -0x1.6f0d28ae58000p-4,
        -0x1.f0a30c0118000p-5,
        -0x1.f829b0e780000p-6,
        0x0.0p+0,
        0x1.08598b59e4000p-4,
        0x1.da72763844000p-4,
        0x1.5bf406b544000p-3,
        0x1.d1037f2656000p-3,
        0x1.1178e8227e000p-2,
        0x1.522ae0738a000p-2,
    },
    {
        0x1.3d82f484c84ccp-46,
        0x1.67b1e99b72bd8p-45,
        0x1.d572aab993c87p-47,
        0x1.297137d9f158fp-44,
        0x1.8586f183bebf2p-44,
        0x1.5b967f4471dfcp-44,
        0x1.4b4641b664613p-44,
        0x1.d599e83368e91p-45,
        -0x1.980267c7e09e4p-45,
        0x0.0p+0,
        -0x1.7e5dd7009902cp-46,
        0x1.a89401fa71733p-46,
        -0x1.27023eb68981cp-46,
        -0x1.84a7e75b6f6e4p-47,
        0x1.1ef78ce2d07f2p-44,
        0x1.ebe708164c759p-45,
    },
};

// P(r), r^3 P(r) = log(1 + r) - r + r^2/2, from the highest coefficient.
constexpr double kLogP[9] = {
    0x1.79aa5c0ecb0b4p-4,  -0x1.9a660eea6f26ep-4, 0x1.c71a2188fc5e0p-4,
    -0x1.ffffd6e3e6a98p-4, 0x1.2492494e5905cp-3,  -0x1.55555556e0568p-3,
    0x1.9999999997bcfp-3,  -0x1.fffffffffff7fp-3, 0x1.5555555555555p-2,
};

// clang-format on

constexpr uint64_t kLogOff = 0x3FE6800000000000;  // 1 is halfway through its subinterval
constexpr double kExpC1 = 0x1.62e42fefa0000p-5;   // ln 2 / 16 in 38 bits: k c1 is exact
constexpr double kExpC2 = 0x1.cf79abc9e3b3ap-44;  // ln 2 / 16 - c1
constexpr double kExpInvC = 0x1.71547652b82fep+4; // 16 / ln 2
constexpr double kLn2Hi = 0x1.62e42fefa4000p-1;   // ln 2 in 42 bits: m hi is exact
constexpr double kLn2Lo = -0x1.8432a1b0e2634p-43; // ln 2 - hi
constexpr double kShift = 0x1.8p52;               // x + kShift - kShift rounds x to an integer
constexpr uint64_t kMantissaBits = 0x000FFFFFFFFFFFFF;
constexpr uint64_t kSignBit = 0x8000000000000000;

// The windows around midpoints where a lane goes to the library. A window w
// lets the library err by up to 1/2 + w - E ulp (E the kernel's error bound)
// and still return R; a lane is handed back with a chance of about 2w. The
// error analyses of the C library give under 0.511 ulp for exp and 0.52 ulp
// for log. The largest errors measured against this kernel's hi + lo over
// 10^9 arguments each (exp: near 0, [-5, 5], [-707, 709], within 2^-31 of
// 0, [-30, 30]; log: within 2^-6 and 2^-21 of 1, [0.5, 1.5), every
// exponent, random normal bits) were 0.50854 ulp for exp (near x = -595)
// and 0.51856 for log (near x = 0.91), the latter against an earlier
// kernel within 2^-9.8 ulp of the exact value: at most 0.5197 ulp from it.
// exp allows 1/2 + 1/64 - 2^-8.4 = 0.5126 ulp, log 1/2 + 3/128 - 2^-8.9 =
// 0.5213 ulp: each above the analysis by at least 0.0013 ulp and above the
// measured maximum by at least 0.0016. Narrower windows fail
// ElementaryVectors' comparison: log with 1/64 (allowing 0.514 ulp), exp
// with 1/256.
constexpr double kExpWindow = 1.0 / 64;
constexpr double kLogWindow = 3.0 / 128;

// The lanes (bit l for lane l) where R = hi + lo is certainly the value of
// the library: |e| <= (1/2 - w) ulp(R). R + e / (1 - 2w), rounded once,
// is R just where that holds (the rounding of 1 / (1 - 2w) moves the bound
// by 2^-53 of itself). R must not be 0 or a power of 2 (whose ulp below
// differs).
template <int W>
YV_LANES_INLINE unsigned roundSafely(const typename Lanes<W>::D &hi, const typename Lanes<W>::D &lo, double w,
                                     typename Lanes<W>::D &r)
{
    typedef typename Lanes<W>::D D;
    typedef typename Lanes<W>::U U;
    r = hi + lo;
    const D e = lo - (r - hi); // exact: |hi| > |lo|
    D moved;
    mulAdd(e, D{} + 1.0 / (1.0 - 2.0 * w), r, moved);
    return lanesEqual(moved, r) & lanesAnyOf((U)r, U{} + kMantissaBits);
}

// exp over W lanes for -707 <= x <= 709, where 2^-1021 < exp(x) < 2^1023.
// x = (16 m + j) ln 2 / 16 + t + c, |t + c| <= ln 2 / 32, so that
// exp(x) = 2^m 2^(j/16) exp(t) exp(c); exp(t) = 1 + t + t^2 Q(t) with the
// Taylor polynomial Q of degree 6 (truncation below 2^-68).
struct ExpLanes {
    template <int W>
    static YV_LANES_INLINE void run(const typename Lanes<W>::D &arg, typename Lanes<W>::D &y, unsigned &redo);
};

template <int W>
YV_LANES_INLINE void ExpLanes::run(const typename Lanes<W>::D &arg, typename Lanes<W>::D &y, unsigned &redo)
{
    typedef typename Lanes<W>::D D;
    typedef typename Lanes<W>::U U;
    const D x = arg;
    // -707 <= x <= 709, false for NaN; other lanes compute what they may.
    const unsigned inRange = lanesAtMost((D)((U)(x - 1.0) & ~kSignBit), D{} + 708.0);

    D shifted;
    mulAdd(x, D{} + kExpInvC, D{} + kShift, shifted);
    const D kd = shifted - kShift;
    const U k = (U)shifted - (U)(D{} + kShift); // 16 m + j
    const U j = k & 15;
    // t = x - k c1 is exact (k c1 is, and t needs at most 53 bits); t + c,
    // c = -k c2 (|k| < 2^14, so |c| < 2^-28.4), is within 2^-81 of
    // x - k ln 2 / 16.
    D t;
    mulAdd(kd, D{} - kExpC1, x, t);
    const D c = kd * -kExpC2;

    D th, tl;
    laneLookup16(kExpTable[0], j, th);
    laneLookup16(kExpTable[1], j, tl);
    // (th + tl)(1 + t + P)(1 + c + c^2/2) with P = t^2 Q(t) (c^3 < 2^-85 is
    // left out; c^2/2 is not, as it reaches 2^-57.8 where |x| is large): hi
    // = th + th t (exactly: hi + eh + es), and the small terms in lo.
    D s, es;
    exactProduct(th, t, s, es);
    const D hi = th + s;
    const D eh = s - (hi - th); // exact: th >= 1 > |s|
    D q;
    mulAdd(t, D{} + 1.0 / 40320, D{} + 1.0 / 5040, q);
    mulAdd(q, t, D{} + 1.0 / 720, q);
    mulAdd(q, t, D{} + 1.0 / 120, q);
    mulAdd(q, t, D{} + 1.0 / 24, q);
    mulAdd(q, t, D{} + 1.0 / 6, q);
    mulAdd(q, t, D{} + 0.5, q);
    const D p = (t * t) * q; // |p| < 2^-12, relative error < 2^-51.4
    D lo = (es + eh) + tl;
    mulAdd(tl, t, lo, lo);
    D ct;
    mulAdd(c, (t + p) + c * 0.5, c, ct); // c (1 + t + P + c/2)
    mulAdd(th, ct, lo, lo);
    mulAdd(th, p, lo, lo);
    // Error of hi + lo: p's 2^-63.4 th, the last two roundings of lo 2^-64 th
    // each, truncation 2^-68: below 2^-61.5 th with th <= exp(x) 2^(1/32),
    // that is 2^-8.4 ulp for a value of at least 2^(-1/32).

    D r;
    const unsigned safe = roundSafely<W>(hi, lo, kExpWindow, r);
    redo = ~(inRange & safe) & ((1u << W) - 1);
    // 2^m from k - j = 16 m.
    const U scale = ((k - j) << 48) + (U{} + (uint64_t{1023} << 52));
    y = r * (D)scale;
}

// log over W lanes for normal positive x below 2^1024 kLogOff. x = 2^m z,
// z in [kLogOff, 2 kLogOff) in its subinterval j, and z / c = 1 + r: log x =
// m ln 2 + log c + log(1 + r), where r = z (1/c) - 1 is a double (1/c has
// few bits, see kLogTable) that one fused multiply-add gives exactly,
// -0.0342 < r < 0.0313 (|r| < 1.08 |log x| where m = 0), and log(1 + r) =
// r - r^2/2 + r^3 P(r), P a polynomial of degree 8 (kLogP) whose error times
// r^3 is below 2^-64.2 of log(1 + r).
struct LogLanes {
    template <int W>
    static YV_LANES_INLINE void run(const typename Lanes<W>::D &x, typename Lanes<W>::D &y, unsigned &redo);
};

template <int W>
YV_LANES_INLINE void LogLanes::run(const typename Lanes<W>::D &x, typename Lanes<W>::D &y, unsigned &redo)
{
    typedef typename Lanes<W>::D D;
    typedef typename Lanes<W>::U U;
    typedef typename Lanes<W>::I I;
    constexpr uint64_t kMinNormal = 0x0010000000000000;
    constexpr uint64_t kOneBits = 0x3FF0000000000000;
    constexpr uint64_t kTop = kLogOff + (uint64_t{1024} << 52); // m = 1024 above
    // The lanes outside the range compute what they may: no step can fault.
    const U bits = (U)x;
    const unsigned inRange = lanesBelow(bits - kMinNormal, U{} + (kTop - kMinNormal));

    const U tmp = bits - kLogOff; // m in the top 12 bits, signed
    D md;
    if constexpr (W == 8) {
        // The exponent of the double whose bits are tmp's with 1023 added to
        // m: finite for m <= 1023, which is why the largest doubles (m =
        // 1024) are the library's.
        laneExponent((D)(tmp + kOneBits), md);
    } else {
        // 256-bit units have neither that nor a 64-bit arithmetic shift.
        const I m = ((I)(tmp >> 52) ^ 0x800) - 0x800;
        md = (D)((U)m + (U)(D{} + kShift)) - kShift;
    }
    const U j = tmp >> 48; // the subinterval in its low 4 bits
    const D z = (D)(bits - (tmp & ~kMantissaBits));

    D invc, ch, cl;
    laneLookup16(kLogTable[0], j, invc);
    laneLookup16(kLogTable[1], j, ch);
    laneLookup16(kLogTable[2], j, cl);
    D rh;
    mulAdd(z, invc, D{} - 1.0, rh); // exact
    // hi = m ln2hi + ch + rh - rh^2/2 rounded, exactly hi + es + eh: w = m
    // ln2hi + ch is exact (both are multiples of 2^-42 and |w| < 2^10),
    // |w| > |rh| unless w = 0 (where m = 0, |log c| is above the largest
    // |r| of its subinterval), and hs - hi is exact, as rh^2/2 < 2^-10.7 is
    // below half of |hs| (|hs| > 2^-6.1 unless c = 1, where hs = rh); eh,
    // the rest of hs - rh^2/2, is rounded once, by 2^-53 of itself.
    D w;
    mulAdd(md, D{} + kLn2Hi, ch, w); // one rounding or two: the sum is exact
    const D hs = w + rh;
    const D es = rh - (hs - w);
    const D half = rh * -0.5; // exact
    D hi, eh;
    mulAdd(half, rh, hs, hi);
    mulAdd(half, rh, hs - hi, eh);
    // -rh^3/2 with two roundings, and -2 P(rh) (the coefficients times -2
    // are exact).
    const D cube = (half * rh) * rh;
    D q;
    mulAdd(rh, D{} - 2 * kLogP[0], D{} - 2 * kLogP[1], q);
    mulAdd(q, rh, D{} - 2 * kLogP[2], q);
    mulAdd(q, rh, D{} - 2 * kLogP[3], q);
    mulAdd(q, rh, D{} - 2 * kLogP[4], q);
    mulAdd(q, rh, D{} - 2 * kLogP[5], q);
    mulAdd(q, rh, D{} - 2 * kLogP[6], q);
    mulAdd(q, rh, D{} - 2 * kLogP[7], q);
    mulAdd(q, rh, D{} - 2 * kLogP[8], q);
    D lo;
    mulAdd(md, D{} + kLn2Lo, cl, lo);
    lo = (lo + es) + eh;
    mulAdd(cube, q, lo, lo);
    // Error of hi + lo, relative to the result L: rh^3 P is at most 2^-11.25
    // |L|; the two roundings of cube, q's (2^-53.4: its last step adds -2 c0
    // = -2/3) and that of the last mulAdd make 2^-51.1 of it, 2^-62.35 |L|;
    // P's own error 2^-64.2 |L|; the earlier terms of lo and their roundings
    // below 2^-70 |L|. In all below 2^-61.9 |L|, that is 2^-8.9 ulp(L).

    const unsigned safe = roundSafely<W>(hi, lo, kLogWindow, y);
    redo = ~(inRange & safe) & ((1u << W) - 1);
}

double libExp(double x) { return std::exp(x); }
double libLog(double x) { return std::log(x); }

// The scalar loop at the base level, whose vectors have no fused
// multiply-add; the lanes at the others.
template <int L, class Lanes>
inline __attribute__((always_inline)) void elementsAt(const double *x, double *y, int64_t n, double (*f)(double))
{
    if constexpr (L == kSimdBase)
        for (int64_t i = 0; i < n; ++i)
            y[i] = f(x[i]);
    else
        runLanes<L == kSimdAvx512 ? 8 : 4, Lanes>(x, y, n, f);
}

struct ExpElements {
    static constexpr const char *kName = "expElements";
    template <int L>
    static YV_KERNEL_INLINE void run(const double *x, double *y, int64_t n)
    {
        elementsAt<L, ExpLanes>(x, y, n, libExp);
    }
};

struct LogElements {
    static constexpr const char *kName = "logElements";
    template <int L>
    static YV_KERNEL_INLINE void run(const double *x, double *y, int64_t n)
    {
        elementsAt<L, LogLanes>(x, y, n, libLog);
    }
};

} // namespace

void expElements(const double *x, double *y, int64_t n) { DispatchedKernel<ExpElements>::call(x, y, n); }

void logElements(const double *x, double *y, int64_t n) { DispatchedKernel<LogElements>::call(x, y, n); }

void elementsOverMatrix(void (*run)(const double *, double *, int64_t), double *const *from, double *const *to,
                        int rows, int cols)
{
    if (rows < 1 || cols < 1)
        return;
    const int64_t span = static_cast<int64_t>(rows - 1) * cols;
    if (from[rows - 1] == from[0] + span && to[rows - 1] == to[0] + span) {
        run(from[0], to[0], span + cols);
        return;
    }
    for (int i = 0; i < rows; ++i)
        run(from[i], to[i], cols);
}
