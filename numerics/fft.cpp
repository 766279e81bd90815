// Fast Fourier transforms: the entry FFT1d, the default kernel and the
// power-of-two and direct helpers.
//
// Lengths 2^p 3^q 5^r take self-sorting (Stockham) passes of radix 8, 5, 4, 3
// and 2, largest first, after the structure of D. Takahashi's FFTE (2004);
// above 5461 points the transform is split into two batched sets of shorter
// transforms with a twiddle step between them (the six-step method of
// D. H. Bailey, "FFTs in external or hierarchical memory", 1990). Other
// lengths go through L. I. Bluestein's chirp-z convolution (1970) of a
// 2^a 3^b 5^c length, and real input of even length is packed into a complex
// transform of half the length.
//
// Internally a complex vector is split into an array of real parts and an
// array of imaginary parts: every butterfly then works along contiguous
// doubles, and the inverse transform is the forward one with the two arrays
// exchanged (conj(F(conj(x))) = swap(F(swap(x)))).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/math_constants.h"
#include "numerics/kernel_slots.h"
#include "numerics/vector_dispatch.h"
#include "yvfft.h"
#include "yvmatrix.h"

namespace {

constexpr int kSixStepAbove = 5461;
// Columns transformed together in the six-step method.
constexpr int kBatch = 16;
// Rows of the second step transformed together: longer runs of the output.
constexpr int kRowBatch = 32;

struct Cx {
    double re, im;
};

// ---- Factorisation and pass plans ----

struct Factors {
    int p = 0, q = 0, r = 0;
};

bool factor235(int n, Factors &f)
{
    f = Factors{};
    if (n < 2)
        return true;
    while (n % 2 == 0) {
        n /= 2;
        ++f.p;
    }
    while (n % 3 == 0) {
        n /= 3;
        ++f.q;
    }
    while (n % 5 == 0) {
        n /= 5;
        ++f.r;
    }
    return n == 1;
}

// The radices of the passes, in pass order: radix 8, then 5, 4, 3, and 2
// only when p = 1.
struct Passes {
    int count = 0;
    int radix[64];
};

Passes makePasses(const Factors &f)
{
    Passes ps;
    int k4 = 0, k8 = 0;
    if (f.p != 1) {
        k4 = 3 * ((f.p + 2) / 3) - f.p;
        k8 = (f.p - k4) / 3;
    }
    for (int i = 0; i < k8; ++i)
        ps.radix[ps.count++] = 8;
    for (int i = 0; i < f.r; ++i)
        ps.radix[ps.count++] = 5;
    for (int i = 0; i < k4; ++i)
        ps.radix[ps.count++] = 4;
    for (int i = 0; i < f.q; ++i)
        ps.radix[ps.count++] = 3;
    if (f.p == 1)
        ps.radix[ps.count++] = 2;
    return ps;
}

// One segment of L/r entries per pass, L the length still to be factored.
size_t passTableSize(int n, const Passes &ps)
{
    size_t size = 0;
    for (int i = 0, L = n; i < ps.count; L /= ps.radix[i], ++i)
        size += static_cast<size_t>(L / ps.radix[i]);
    return size;
}

void buildPassTable(int n, const Passes &ps, Cx *t)
{
    for (int i = 0, L = n; i < ps.count; L /= ps.radix[i], ++i) {
        const int l = L / ps.radix[i];
        for (int j = 0; j < l; ++j) {
            const double a = -2.0 * kPi * j / L;
            *t++ = Cx{std::cos(a), std::sin(a)};
        }
    }
}

// Exact twiddles e^(sign 2 pi i q / d) for 0 <= q < d from two short tables:
// q = hi * step + lo with step a power of two near sqrt(d).
struct SplitTwiddle {
    int shift = 0;
    Cx *lo = nullptr, *hi = nullptr;

    static int shiftFor(long d)
    {
        int s = 0;
        while ((1L << (2 * s)) < d)
            ++s;
        return s;
    }
    static size_t sizeFor(long d)
    {
        const int s = shiftFor(d);
        return (static_cast<size_t>(1) << s) + static_cast<size_t>((d >> s) + 1);
    }
    void build(long d, double sign, Cx *t)
    {
        shift = shiftFor(d);
        lo = t;
        hi = t + (1L << shift);
        const long nLo = 1L << shift, nHi = (d >> shift) + 1;
        for (long j = 0; j < nLo; ++j) {
            const double a = sign * 2.0 * kPi * static_cast<double>(j) / static_cast<double>(d);
            lo[j] = Cx{std::cos(a), std::sin(a)};
        }
        for (long j = 0; j < nHi; ++j) {
            const double a = sign * 2.0 * kPi * static_cast<double>(j << shift) / static_cast<double>(d);
            hi[j] = Cx{std::cos(a), std::sin(a)};
        }
    }
    // Built once, outside the vector levels' versions of the kernels: where
    // the unit has fused multiply-adds, compilers turn this complex product
    // into them whatever the contraction setting, which changes its bits.
    [[gnu::noinline]] Cx at(long q) const
    {
        const Cx h = hi[q >> shift], l = lo[q & ((1L << shift) - 1)];
        return Cx{h.re * l.re - h.im * l.im, h.re * l.im + h.im * l.re};
    }
};

// ---- Butterflies and passes ----

constexpr double kC3 = 0.8660254037844386;
constexpr double kS5 = 0.9510565162951535;
constexpr double kR5 = 0.6180339887498949;
constexpr double kC5 = 0.5590169943749475;
constexpr double kC8 = 0.7071067811865476;

// Four doubles processed together (read and written with memcpy: the rows of
// a pass are unaligned).
typedef Vec<4> V4;

// The two outputs a butterfly ends with, from u and v (which may be the
// outputs themselves): y[a] = u + w and y[b] = u - w, where w is v, or with
// MinusI -i v = (v.im, -v.re).
template <bool MinusI, typename T>
inline __attribute__((always_inline)) void pairOut(T *ar, T *ai, int a, int b, const T &ur, const T &ui, const T &vr,
                                                   const T &vi)
{
    const T sr = MinusI ? ur + vi : ur + vr, si = MinusI ? ui - vr : ui + vi;
    const T dr = MinusI ? ur - vi : ur - vr, di = MinusI ? ui + vr : ui - vi;
    ar[a] = sr;
    ai[a] = si;
    ar[b] = dr;
    ai[b] = di;
}

template <int R>
struct Butterfly;

template <>
struct Butterfly<2> {
    template <typename T>
    static inline __attribute__((always_inline)) void run(T *ar, T *ai)
    {
        pairOut<false>(ar, ai, 0, 1, ar[0], ai[0], ar[1], ai[1]);
    }
};

template <>
struct Butterfly<3> {
    template <typename T>
    static inline __attribute__((always_inline)) void run(T *ar, T *ai)
    {
        const T t1r = ar[1] + ar[2], t1i = ai[1] + ai[2];
        const T t2r = ar[0] - 0.5 * t1r, t2i = ai[0] - 0.5 * t1i;
        const T t3r = kC3 * (ai[1] - ai[2]), t3i = -kC3 * (ar[1] - ar[2]);
        ar[0] += t1r;
        ai[0] += t1i;
        pairOut<false>(ar, ai, 1, 2, t2r, t2i, t3r, t3i);
    }
};

template <>
struct Butterfly<4> {
    template <typename T>
    static inline __attribute__((always_inline)) void run(T *ar, T *ai)
    {
        const T t0r = ar[0] + ar[2], t0i = ai[0] + ai[2];
        const T t1r = ar[0] - ar[2], t1i = ai[0] - ai[2];
        const T t2r = ar[1] + ar[3], t2i = ai[1] + ai[3];
        const T t3r = ar[1] - ar[3], t3i = ai[1] - ai[3];
        pairOut<false>(ar, ai, 0, 2, t0r, t0i, t2r, t2i);
        pairOut<true>(ar, ai, 1, 3, t1r, t1i, t3r, t3i);
    }
};

template <>
struct Butterfly<5> {
    template <typename T>
    static inline __attribute__((always_inline)) void run(T *ar, T *ai)
    {
        const T t1r = ar[1] + ar[4], t1i = ai[1] + ai[4];
        const T t2r = ar[2] + ar[3], t2i = ai[2] + ai[3];
        const T t3r = ar[1] - ar[4], t3i = ai[1] - ai[4];
        const T t4r = ar[2] - ar[3], t4i = ai[2] - ai[3];
        const T t5r = t1r + t2r, t5i = t1i + t2i;
        const T t6r = kC5 * (t1r - t2r), t6i = kC5 * (t1i - t2i);
        const T t7r = ar[0] - 0.25 * t5r, t7i = ai[0] - 0.25 * t5i;
        const T t8r = t7r + t6r, t8i = t7i + t6i;
        const T t9r = t7r - t6r, t9i = t7i - t6i;
        const T t10r = kS5 * (t3r + kR5 * t4r), t10i = kS5 * (t3i + kR5 * t4i);
        const T t11r = kS5 * (kR5 * t3r - t4r), t11i = kS5 * (kR5 * t3i - t4i);
        ar[0] += t5r;
        ai[0] += t5i;
        pairOut<true>(ar, ai, 1, 4, t8r, t8i, t10r, t10i);
        pairOut<true>(ar, ai, 2, 3, t9r, t9i, t11r, t11i);
    }
};

template <>
struct Butterfly<8> {
    template <typename T>
    static inline __attribute__((always_inline)) void run(T *ar, T *ai)
    {
        T ur[4], ui[4], vr[4], vi[4];
        for (int k = 0; k < 4; ++k) {
            ur[k] = ar[k] + ar[k + 4];
            ui[k] = ai[k] + ai[k + 4];
            vr[k] = ar[k] - ar[k + 4];
            vi[k] = ai[k] - ai[k + 4];
        }
        // v_k times e^(-i pi k / 4)
        const T v1r = kC8 * (vr[1] + vi[1]), v1i = kC8 * (vi[1] - vr[1]);
        const T v2r = vi[2], v2i = -vr[2];
        const T v3r = kC8 * (vi[3] - vr[3]), v3i = -kC8 * (vi[3] + vr[3]);
        vr[1] = v1r;
        vi[1] = v1i;
        vr[2] = v2r;
        vi[2] = v2i;
        vr[3] = v3r;
        vi[3] = v3i;
        Butterfly<4>::run(ur, ui);
        Butterfly<4>::run(vr, vi);
        for (int k = 0; k < 4; ++k) {
            ar[2 * k] = ur[k];
            ai[2 * k] = ui[k];
            ar[2 * k + 1] = vr[k];
            ai[2 * k + 1] = vi[k];
        }
    }
};

inline __attribute__((always_inline)) void load4(V4 &v, const double *p) { __builtin_memcpy(&v, p, sizeof v); }

inline __attribute__((always_inline)) void store4(double *p, const V4 &v) { __builtin_memcpy(p, &v, sizeof v); }

// The butterflies of group p for the transforms q0..q0+W-1 (W = 1, or 4 at
// once with V4): inputs x[q + k step], outputs y[q + j S] times w^j (no
// twiddles for p = 0).
template <int R, typename T>
inline __attribute__((always_inline)) void groupAt(const double *xr0, const double *xi0, double *yr0, double *yi0,
                                                   int q, size_t step, int S, bool twiddled, const double *wr,
                                                   const double *wi)
{
    T ar[R], ai[R];
    for (int k = 0; k < R; ++k) {
        if constexpr (sizeof(T) == sizeof(double)) {
            ar[k] = xr0[q + k * step];
            ai[k] = xi0[q + k * step];
        } else {
            load4(ar[k], xr0 + q + k * step);
            load4(ai[k], xi0 + q + k * step);
        }
    }
    Butterfly<R>::run(ar, ai);
    for (int j = 0; j < R; ++j) {
        T outR = ar[j], outI = ai[j];
        if (twiddled && j > 0) {
            outR = ar[j] * wr[j] - ai[j] * wi[j];
            outI = ar[j] * wi[j] + ai[j] * wr[j];
        }
        if constexpr (sizeof(T) == sizeof(double)) {
            yr0[q + static_cast<size_t>(j) * S] = outR;
            yi0[q + static_cast<size_t>(j) * S] = outI;
        } else {
            store4(yr0 + q + static_cast<size_t>(j) * S, outR);
            store4(yi0 + q + static_cast<size_t>(j) * S, outI);
        }
    }
}

// One pass of radix R over S interleaved transforms: with l = L/R groups,
// y[q + S (R p + j)] = w_p^j sum_k x[q + S (p + k l)] e^(-2 pi i j k / R).
// Four transforms go together where S allows; the operations on each
// element are the same either way.
template <int R>
inline __attribute__((always_inline)) void pass(const double *__restrict xr, const double *__restrict xi,
                                                double *__restrict yr, double *__restrict yi, int S, int l,
                                                const Cx *tw)
{
    const size_t step = static_cast<size_t>(S) * l;
    const int S4 = S - S % 4;
    for (int p = 0; p < l; ++p) {
        const double *xr0 = xr + static_cast<size_t>(S) * p, *xi0 = xi + static_cast<size_t>(S) * p;
        double *yr0 = yr + static_cast<size_t>(S) * R * p, *yi0 = yi + static_cast<size_t>(S) * R * p;
        double wr[R], wi[R];
        wr[0] = 1.0;
        wi[0] = 0.0;
        if (p > 0) {
            wr[1] = tw[p].re;
            wi[1] = tw[p].im;
            for (int j = 2; j < R; ++j) {
                const int a = j / 2, b = j - a;
                wr[j] = wr[a] * wr[b] - wi[a] * wi[b];
                wi[j] = wr[a] * wi[b] + wi[a] * wr[b];
            }
        }
        if (p == 0) {
            for (int q = 0; q < S4; q += 4)
                groupAt<R, V4>(xr0, xi0, yr0, yi0, q, step, S, false, wr, wi);
            for (int q = S4; q < S; ++q)
                groupAt<R, double>(xr0, xi0, yr0, yi0, q, step, S, false, wr, wi);
        } else {
            for (int q = 0; q < S4; q += 4)
                groupAt<R, V4>(xr0, xi0, yr0, yi0, q, step, S, true, wr, wi);
            for (int q = S4; q < S; ++q)
                groupAt<R, double>(xr0, xi0, yr0, yi0, q, step, S, true, wr, wi);
        }
    }
}

// The passes of an n-point transform of S interleaved vectors, ping-ponging
// between buffer a (where the input is) and buffer b. Returns true when the
// result ended in b.
inline __attribute__((always_inline)) bool runPassesBody(double *ar, double *ai, double *br, double *bi, int n, int S,
                                                         const Passes &ps, const Cx *tw)
{
    bool inB = false;
    int L = n;
    for (int i = 0; i < ps.count; ++i) {
        const int R = ps.radix[i], l = L / R;
        const double *xr = inB ? br : ar, *xi = inB ? bi : ai;
        double *yr = inB ? ar : br, *yi = inB ? ai : bi;
        switch (R) {
        case 8:
            pass<8>(xr, xi, yr, yi, S, l, tw);
            break;
        case 5:
            pass<5>(xr, xi, yr, yi, S, l, tw);
            break;
        case 4:
            pass<4>(xr, xi, yr, yi, S, l, tw);
            break;
        case 3:
            pass<3>(xr, xi, yr, yi, S, l, tw);
            break;
        default:
            pass<2>(xr, xi, yr, yi, S, l, tw);
            break;
        }
        tw += l;
        S *= R;
        L = l;
        inB = !inB;
    }
    return inB;
}

// The passes at each vector level: only the width of the vector operations
// differs, never an operation or its order.
struct FftPasses {
    static constexpr const char *kName = "fftPasses";
    template <int L>
    static YV_KERNEL_INLINE bool run(double *ar, double *ai, double *br, double *bi, int n, int S, const Passes &ps,
                                     const Cx *tw)
    {
        return runPassesBody(ar, ai, br, bi, n, S, ps, tw);
    }
};

bool runPasses(double *ar, double *ai, double *br, double *bi, int n, int S, const Passes &ps, const Cx *tw)
{
    return DispatchedKernel<FftPasses>::call(ar, ai, br, bi, n, S, ps, tw);
}

// ---- The transform of a 2^p 3^q 5^r length ----

// Layout of the table of one transform length, in complex entries: the pass
// segments; for the six-step method the segments of n1 and n2, the split
// twiddles of the middle step and two batch blocks of kBatch * max(n1, n2).
struct Layout {
    int n = 0;
    bool sixStep = false;
    int n1 = 0, n2 = 0;
    Passes ps, ps1, ps2;
    size_t size = 0, off2 = 0, offTw = 0, offBatch = 0, batch = 0, offCol = 0, offBase = 0;
};

bool makeLayout(int n, Layout &lay)
{
    Factors f;
    if (!factor235(n, f))
        return false;
    lay.n = n;
    lay.sixStep = n > kSixStepAbove;
    if (!lay.sixStep) {
        lay.ps = makePasses(f);
        lay.size = passTableSize(n, lay.ps);
        return true;
    }
    Factors f1{(f.p + 1) / 2, (f.q + 1) / 2, (f.r + 1) / 2};
    Factors f2{f.p / 2, f.q / 2, f.r / 2};
    auto pow = [](int b, int e) {
        int x = 1;
        while (e-- > 0)
            x *= b;
        return x;
    };
    lay.n1 = pow(2, f1.p) * pow(3, f1.q) * pow(5, f1.r);
    lay.n2 = n / lay.n1;
    lay.ps1 = makePasses(f1);
    lay.ps2 = makePasses(f2);
    lay.off2 = passTableSize(lay.n1, lay.ps1);
    lay.offTw = lay.off2 + passTableSize(lay.n2, lay.ps2);
    lay.offBatch = lay.offTw + SplitTwiddle::sizeFor(n);
    lay.batch = static_cast<size_t>(std::max(kBatch, kRowBatch)) * std::max(lay.n1, lay.n2);
    lay.offCol = lay.offBatch + 2 * lay.batch;
    lay.offBase = lay.offCol + static_cast<size_t>(kBatch) * lay.n2;
    lay.size = lay.offBase + lay.n2;
    return true;
}

void buildTable(const Layout &lay, Cx *t)
{
    if (!lay.sixStep) {
        buildPassTable(lay.n, lay.ps, t);
        return;
    }
    buildPassTable(lay.n1, lay.ps1, t);
    buildPassTable(lay.n2, lay.ps2, t + lay.off2);
    SplitTwiddle tw;
    tw.build(lay.n, -1.0, t + lay.offTw);
}

// The input of a transform: element i is (re[i * stride], im[i * stride]);
// stride 2 reads interleaved pairs, as real data packed into half as many
// complex values.
struct Source {
    const double *re, *im;
    int stride;
};

// z is kept in blocks of kRowBatch rows k2, each block stored column after
// column (element (k2, j1) of the block from row k0 at k0 n1 + j1 B + k2 - k0,
// B the block's height), so that the second step transforms a block where
// it lies.

// Step one of the six-step method for the columns j0..j0+B-1: n2-point
// transforms of x[j1 + n1 j2] over j2, times the twiddles w^(j1 k2), into z.
template <int Stride, typename Run>
inline __attribute__((always_inline)) void sixStepColumns(const Layout &lay, const double *xr, const double *xi,
                                                          double *zr, double *zi, double *a, double *b, int j0,
                                                          const int B, const Cx *t, const SplitTwiddle &tw,
                                                          const double *colRe, const double *colIm, Cx *base, Run run)
{
    const int n1 = lay.n1, n2 = lay.n2;
    const size_t half = lay.batch;
    double *ar = a, *ai = a + half, *br = b, *bi = b + half;
    for (int j2 = 0; j2 < n2; ++j2) {
        const size_t at = (j0 + static_cast<size_t>(n1) * j2) * Stride;
        const double *sr = xr + at, *si = xi + at;
        for (int c = 0; c < B; ++c) {
            ar[j2 * B + c] = sr[c * Stride];
            ai[j2 * B + c] = si[c * Stride];
        }
    }
    if (run(ar, ai, br, bi, n2, B, lay.ps2, t + lay.off2)) {
        std::swap(ar, br);
        std::swap(ai, bi);
    }
    // w^((j0 + c) k2) = w^(j0 k2) w^(c k2), the second factor from a table
    // of kBatch entries per k2.
    for (int k2 = 0; k2 < n2; ++k2)
        base[k2] = tw.at(static_cast<long>(j0) * k2);
    for (int k0 = 0; k0 < n2; k0 += kRowBatch) {
        const int R = std::min(kRowBatch, n2 - k0);
        for (int c = 0; c < B; ++c) {
            const size_t at = static_cast<size_t>(k0) * n1 + static_cast<size_t>(j0 + c) * R;
            double *dr = zr + at, *di = zi + at;
            for (int kc = 0; kc < R; ++kc) {
                const int k2 = k0 + kc;
                const double cr = colRe[k2 * kBatch + c], ci = colIm[k2 * kBatch + c];
                const double wr = base[k2].re * cr - base[k2].im * ci, wi = base[k2].re * ci + base[k2].im * cr;
                const double vr = ar[k2 * B + c], vi = ai[k2 * B + c];
                dr[kc] = vr * wr - vi * wi;
                di[kc] = vr * wi + vi * wr;
            }
        }
    }
}

// Step two for the block of rows k0..k0+B-1 of z: n1-point transforms over
// j1, into X[k2 + n2 k1].
template <typename Run>
inline __attribute__((always_inline)) void sixStepRows(const Layout &lay, double *zr, double *zi, double *xr,
                                                       double *xi, double *b, int k0, const int B, const Cx *t, Run run)
{
    const int n1 = lay.n1, n2 = lay.n2;
    const size_t half = lay.batch;
    double *ar = zr + static_cast<size_t>(k0) * n1, *ai = zi + static_cast<size_t>(k0) * n1;
    double *br = b, *bi = b + half;
    if (run(ar, ai, br, bi, n1, B, lay.ps1, t)) {
        std::swap(ar, br);
        std::swap(ai, bi);
    }
    for (int k1 = 0; k1 < n1; ++k1) {
        double *dr = xr + k0 + static_cast<size_t>(n2) * k1, *di = xi + k0 + static_cast<size_t>(n2) * k1;
        for (int c = 0; c < B; ++c) {
            dr[c] = ar[k1 * B + c];
            di[c] = ai[k1 * B + c];
        }
    }
}

// The six-step transform from src into (re, im), z in (zr, zi). The source
// is read completely before (re, im) is written, so they may be the same.
template <int Stride>
inline __attribute__((always_inline)) void sixStepBody(const Layout &lay, Source src, double *re, double *im,
                                                       double *zr, double *zi, Cx *t)
{
    SplitTwiddle tw;
    tw.shift = SplitTwiddle::shiftFor(lay.n);
    tw.lo = t + lay.offTw;
    tw.hi = tw.lo + (1L << tw.shift);
    double *a = reinterpret_cast<double *>(t + lay.offBatch);
    double *b = a + 2 * lay.batch;
    double *colRe = reinterpret_cast<double *>(t + lay.offCol), *colIm = colRe + static_cast<size_t>(kBatch) * lay.n2;
    Cx *base = t + lay.offBase;
    for (int k2 = 0; k2 < lay.n2; ++k2)
        for (int c = 0; c < kBatch; ++c) {
            const Cx w = tw.at(static_cast<long>(c) * k2);
            colRe[k2 * kBatch + c] = w.re;
            colIm[k2 * kBatch + c] = w.im;
        }
    auto run = runPasses;
    for (int j0 = 0; j0 < lay.n1; j0 += kBatch) {
        const int B = std::min(kBatch, lay.n1 - j0);
        if (B == kBatch)
            sixStepColumns<Stride>(lay, src.re, src.im, zr, zi, a, b, j0, kBatch, t, tw, colRe, colIm, base, run);
        else
            sixStepColumns<Stride>(lay, src.re, src.im, zr, zi, a, b, j0, B, t, tw, colRe, colIm, base, run);
    }
    for (int k0 = 0; k0 < lay.n2; k0 += kRowBatch) {
        const int B = std::min(kRowBatch, lay.n2 - k0);
        if (B == kRowBatch)
            sixStepRows(lay, zr, zi, re, im, b, k0, kRowBatch, t, run);
        else
            sixStepRows(lay, zr, zi, re, im, b, k0, B, t, run);
    }
}

// The six-step method at each vector level; its passes are those of the
// same level.
struct FftSixStep {
    static constexpr const char *kName = "fftSixStep";
    template <int L>
    static YV_KERNEL_INLINE void run(const Layout &lay, Source src, double *re, double *im, double *zr, double *zi,
                                     Cx *t)
    {
        if (src.stride == 2)
            sixStepBody<2>(lay, src, re, im, zr, zi, t);
        else
            sixStepBody<1>(lay, src, re, im, zr, zi, t);
    }
};

// Forward transform of src into (re, im), which may hold the source itself
// (stride 1); (zr, zi) is scratch of n doubles each, t the table of the
// length.
void transform235(const Layout &lay, Source src, double *re, double *im, double *zr, double *zi, Cx *t)
{
    const int n = lay.n;
    if (n < 1)
        return;
    if (lay.sixStep) {
        DispatchedKernel<FftSixStep>::call(lay, src, re, im, zr, zi, t);
        return;
    }
    if (src.stride == 1) {
        if (src.re != re)
            std::memmove(re, src.re, sizeof(double) * n);
        if (src.im != im)
            std::memmove(im, src.im, sizeof(double) * n);
    } else {
        for (int k = 0; k < n; ++k) {
            re[k] = src.re[2 * k];
            im[k] = src.im[2 * k];
        }
    }
    if (n > 1 && runPasses(re, im, zr, zi, n, 1, lay.ps, t)) {
        std::memcpy(re, zr, sizeof(double) * n);
        std::memcpy(im, zi, sizeof(double) * n);
    }
}

// In place, with scr of 2n doubles.
void transform235(const Layout &lay, double *re, double *im, double *scr, Cx *t)
{
    transform235(lay, Source{re, im, 1}, re, im, scr, scr + lay.n, t);
}

// Heap blocks of doubles that free themselves; a null block means no memory.
struct Buf {
    double *p = nullptr;
    explicit Buf(size_t n) : p(static_cast<double *>(std::malloc(sizeof(double) * (n ? n : 1)))) { }
    ~Buf() { std::free(p); }
    Buf(const Buf &) = delete;
    Buf &operator=(const Buf &) = delete;
};

// Forward (or, with the arrays exchanged by the caller, unscaled inverse)
// transform of a 2^p 3^q 5^r length from src into (re, im); scratch is
// taken from (zr, zi) when given, else allocated.
bool fft235(const Layout &lay, Source src, double *re, double *im, double *zr = nullptr, double *zi = nullptr)
{
    const size_t n = static_cast<size_t>(lay.n);
    Buf work((zr ? 0 : 2 * n) + 2 * lay.size);
    if (!work.p)
        return false;
    Cx *t = reinterpret_cast<Cx *>(work.p + (zr ? 0 : 2 * n));
    if (!zr) {
        zr = work.p;
        zi = work.p + n;
    }
    buildTable(lay, t);
    transform235(lay, src, re, im, zr, zi, t);
    return true;
}

bool fft235(const Layout &lay, double *re, double *im) { return fft235(lay, Source{re, im, 1}, re, im); }

// ---- Bluestein ----

// m times the transform of the n points x into y (x may be y); m a
// 2^a 3^b 5^c length of at least 2n - 1.
bool bluestein(const double *xr, const double *xi, double *yr, double *yi, int n, int m, bool inverse)
{
    Layout lay;
    if (n < 1 || m < 2 * static_cast<long>(n) - 1 || !makeLayout(m, lay))
        return false;
    const size_t M = static_cast<size_t>(m);
    const long twoN = 2L * n;
    const size_t chirpTable = SplitTwiddle::sizeFor(twoN);
    Buf work(4 * M + 2 * M + 2 * lay.size + 2 * chirpTable + 2 * static_cast<size_t>(n));
    if (!work.p)
        return false;
    double *fr = work.p, *fi = fr + M, *ur = fi + M, *ui = ur + M, *scr = ui + M;
    Cx *t = reinterpret_cast<Cx *>(scr + 2 * M);
    Cx *ct = t + lay.size;
    double *cr = reinterpret_cast<double *>(ct + chirpTable), *ci = cr + n;
    buildTable(lay, t);
    // Chirp c_k = e^(i pi k^2 / n), the angle reduced exactly modulo 2 pi.
    SplitTwiddle chirp;
    chirp.build(twoN, 1.0, ct);
    long r = 0;
    for (long k = 0; k < n; ++k) {
        const Cx c = chirp.at(r);
        cr[k] = c.re;
        ci[k] = c.im;
        r += 2 * k + 1;
        while (r >= twoN)
            r -= twoN;
    }
    // Filter: the chirp for the forward transform, its conjugate for the
    // inverse (both made by exchanging the arrays).
    std::fill(fr, fr + M, 0.0);
    std::fill(fi, fi + M, 0.0);
    fr[0] = 1.0;
    for (int k = 1; k < n; ++k) {
        fr[k] = fr[M - k] = cr[k];
        fi[k] = fi[M - k] = ci[k];
    }
    // u = x times conj(c) (forward) or c (inverse), zero-padded.
    const double sgn = inverse ? 1.0 : -1.0;
    for (int k = 0; k < n; ++k) {
        const double a = xr[k], b = xi[k], c = cr[k], d = sgn * ci[k];
        ur[k] = a * c - b * d;
        ui[k] = a * d + b * c;
    }
    std::fill(ur + n, ur + M, 0.0);
    std::fill(ui + n, ui + M, 0.0);
    transform235(lay, fr, fi, scr, t);
    transform235(lay, ur, ui, scr, t);
    // V = U Y (forward) or U conj(Y) (inverse); v its unscaled inverse.
    for (size_t k = 0; k < M; ++k) {
        const double a = ur[k], b = ui[k], c = fr[k], d = sgn < 0 ? fi[k] : -fi[k];
        ur[k] = a * c - b * d;
        ui[k] = a * d + b * c;
    }
    transform235(lay, ui, ur, scr, t);
    for (int k = 0; k < n; ++k) {
        const double a = ur[k], b = ui[k], c = cr[k], d = sgn * ci[k];
        yr[k] = a * c - b * d;
        yi[k] = a * d + b * c;
    }
    return true;
}

// ---- Real transforms of even length ----

// w_(k) = e^(-i pi k / h) from w_(k-1) by one rotation, renormalised;
// every 64 steps it is set exactly again, so that rounding cannot drift
// over long transforms.
inline void advanceTwiddle(double &c, double &s, double cr, double sr, int k, int h)
{
    if (k % 64 == 0) {
        const double a = -kPi * k / h;
        c = std::cos(a);
        s = std::sin(a);
        return;
    }
    const double nc = c * cr - s * sr, ns = c * sr + s * cr;
    const double g = (3.0 - (nc * nc + ns * ns)) / 2;
    c = nc * g;
    s = ns * g;
}

// From the h-point transform Z of z_k = (x_2k, x_2k+1), held in the first
// halves of the rows o0 and o1, to the whole conjugate-symmetric spectrum of
// n = 2h points in those rows.
void realUnscramble(double *o0, double *o1, int h)
{
    const int n = 2 * h;
    double *zr = o0, *zi = o1;
    const double z0r = zr[0], z0i = zi[0];
    if (h % 2 == 0 && h > 1) {
        zi[h / 2] = -zi[h / 2];
        o0[n - h / 2] = zr[h / 2];
        o1[n - h / 2] = -zi[h / 2];
    }
    const double a = -kPi / h, sr = std::sin(a), cr = std::cos(a);
    double c = cr, s = sr;
    for (int k = 1; k < (h + 1) / 2; ++k) {
        const double hr = (zr[k] + zr[h - k]) / 2, hi = (zi[k] - zi[h - k]) / 2;
        const double gr = (zi[k] + zi[h - k]) / 2, gi = (zr[k] - zr[h - k]) / 2;
        const double t1 = gr * c + s * gi, t2 = gr * s - gi * c;
        const double ar = hr + t1, br = hr - t1, ai = t2 + hi, bi = t2 - hi;
        zr[k] = ar;
        zi[k] = ai;
        zr[h - k] = br;
        zi[h - k] = bi;
        // X_(n-k) = conj(X_k), for k and for h - k.
        o0[n - k] = ar;
        o1[n - k] = -ai;
        o0[h + k] = br;
        o1[h + k] = -bi;
        advanceTwiddle(c, s, cr, sr, k + 1, h);
    }
    o0[0] = z0r + z0i;
    o1[0] = 0.0;
    o0[h] = z0r - z0i;
    o1[h] = 0.0;
}

// The inverse's preparation: from the spectrum rows to the h values whose
// unscaled inverse transform is h (x_2k + i x_2k+1).
void realScramble(double **in, double *zr, double *zi, int h)
{
    const double *x0 = in[0], *x1 = in[1];
    zr[0] = (x0[0] + x0[h]) / 2;
    zi[0] = (x0[0] - x0[h]) / 2;
    for (int k = 1; k < h; ++k) {
        zr[k] = x0[k];
        zi[k] = x1[k];
    }
    if (h % 2 == 0 && h > 1)
        zi[h / 2] = -zi[h / 2];
    const double a = -kPi / h, sr = std::sin(a), cr = std::cos(a);
    double c = cr, s = sr;
    for (int k = 1; k < (h + 1) / 2; ++k) {
        const double hr = (zr[k] + zr[h - k]) / 2, hi = (zi[k] - zi[h - k]) / 2;
        const double gr = -(zi[k] + zi[h - k]) / 2, gi = (zr[k] - zr[h - k]) / 2;
        const double t1 = gr * c + s * gi, t2 = gr * s - gi * c;
        zr[k] = hr + t1;
        zr[h - k] = hr - t1;
        zi[k] = hi - t2;
        zi[h - k] = -t2 - hi;
        advanceTwiddle(c, s, cr, sr, k + 1, h);
    }
}

// Real input of even length n: one complex transform of n/2 points.
bool overlaps(const double *a, const double *b, size_t n) { return a < b + n && b < a + n; }

// Real input of even length n: one complex transform of n/2 points. The
// forward transform works in the output rows: the first halves hold the
// packed values, the second halves serve as scratch until the spectrum is
// mirrored into them.
bool realEven(double **out, double **in, int n, bool forward)
{
    const int h = n / 2;
    const size_t N = static_cast<size_t>(n);
    Layout lay;
    const bool smooth = makeLayout(h, lay);
    if (forward) {
        const double *x = in[0];
        Buf copy(overlaps(x, out[0], N) || overlaps(x, out[1], N) ? N : 0);
        if (overlaps(x, out[0], N) || overlaps(x, out[1], N)) {
            if (!copy.p)
                return false;
            std::memcpy(copy.p, x, sizeof(double) * N);
            x = copy.p;
        }
        double *zr = out[0], *zi = out[1];
        if (smooth) {
            if (!fft235(lay, Source{x, x + 1, 2}, zr, zi, out[0] + h, out[1] + h))
                return false;
        } else {
            for (int k = 0; k < h; ++k) {
                zr[k] = x[2 * k];
                zi[k] = x[2 * k + 1];
            }
            const int m = findFactor(n - 1);
            if (!bluestein(zr, zi, zr, zi, h, m, false))
                return false;
            for (int k = 0; k < h; ++k) {
                zr[k] /= m;
                zi[k] /= m;
            }
        }
        realUnscramble(zr, zi, h);
        return true;
    }
    Buf z(2 * static_cast<size_t>(h));
    if (!z.p)
        return false;
    double *zr = z.p, *zi = z.p + h;
    realScramble(in, zr, zi, h);
    // The inverse transform is the forward one of the exchanged arrays.
    if (smooth) {
        if (!fft235(lay, zi, zr))
            return false;
    } else {
        const int m = findFactor(n - 1);
        if (!bluestein(zi, zr, zi, zr, h, m, false))
            return false;
        for (int k = 0; k < h; ++k) {
            zr[k] /= m;
            zi[k] /= m;
        }
    }
    double *x = out[0];
    for (int k = 0; k < h; ++k) {
        x[2 * k] = 2 * zr[k];
        x[2 * k + 1] = 2 * zi[k];
    }
    return true;
}

} // namespace

extern "C" {

int FFTE_factor(int n, int *pP, int *pQ, int *pR)
{
    Factors f;
    const bool ok = factor235(n, f);
    if (pP)
        *pP = ok ? f.p : 0;
    if (pQ)
        *pQ = ok ? f.q : 0;
    if (pR)
        *pR = ok ? f.r : 0;
    return ok ? 1 : 0;
}

int findFactor(int n)
{
    if (n < 3)
        return 2;
    int k = 1;
    while ((1L << k) < n)
        ++k;
    long L = 1L << k;
    const int k0 = k;
    const int limit = k0 - 3 * ((k0 - 3) / 3) - 3;
    while (k >= 3 && k > limit && L / 8 * 5 > n) {
        L = L / 8 * 5;
        k -= 3;
    }
    while (k >= 2 && L / 4 * 3 > n) {
        L = L / 4 * 3;
        k -= 2;
    }
    while (k >= 4 && L / 16 * 15 > n) {
        L = L / 16 * 15;
        k -= 4;
    }
    return static_cast<int>(L);
}

int FFTE_1d(double *a, double *work, int n, int iInverse, double *table, int fTableReady)
{
    Layout lay;
    if (!makeLayout(n < 1 ? 1 : n, lay))
        return 0;
    if (!a)
        return static_cast<int>(std::min<size_t>(lay.size, 0x7fffffff));
    if (n < 2 || !work)
        return n < 2 ? 1 : 0;
    Buf own(table ? 0 : 2 * lay.size);
    Cx *t = reinterpret_cast<Cx *>(table ? table : own.p);
    if (!t)
        return 0;
    if (!table || !fTableReady)
        buildTable(lay, t);
    double *re = work, *im = work + n;
    for (int k = 0; k < n; ++k) {
        re[k] = a[2 * k];
        im[k] = a[2 * k + 1];
    }
    if (iInverse > 0)
        std::swap(re, im);
    transform235(lay, re, im, a, t);
    re = work;
    im = work + n;
    for (int k = 0; k < n; ++k) {
        a[2 * k] = re[k];
        a[2 * k + 1] = im[k];
    }
    return 1;
}

int FFTE_1d_any(double *x, double *y, int n, int m, int iInverse)
{
    if (n < 1)
        return 1;
    Buf s(4 * static_cast<size_t>(n));
    if (!s.p)
        return 0;
    double *xr = s.p, *xi = s.p + n, *yr = xi + n, *yi = yr + n;
    for (int k = 0; k < n; ++k) {
        xr[k] = x[2 * k];
        xi[k] = x[2 * k + 1];
    }
    if (!bluestein(xr, xi, yr, yi, n, m, iInverse > 0))
        return 0;
    for (int k = 0; k < n; ++k) {
        y[2 * k] = yr[k];
        y[2 * k + 1] = yi[k];
    }
    return 1;
}

int iDefaultFFT1d(double **out, double **in, int n, int fForward, int fComplexIn)
{
    if (n < 1)
        return 1;
    if (!out || !in || !out[0] || !out[1] || !in[0] || (fComplexIn || !fForward ? !in[1] : false))
        return 0;
    const bool forward = fForward != 0;
    const size_t N = static_cast<size_t>(n);
    Layout lay;
    const bool smooth = makeLayout(n, lay);
    if (!fComplexIn && n % 2 == 0) {
        if (!realEven(out, in, n, forward))
            return 0;
    } else {
        // Complex input, or real input of odd length taken as complex with
        // zero imaginary parts (the inverse reads both rows of its spectrum).
        // A real inverse leaves row 1 alone: its imaginary parts go to scratch.
        const bool realInverse = !fComplexIn && !forward;
        Buf scratchIm(realInverse ? N : 0);
        if (realInverse && !scratchIm.p)
            return 0;
        double *re = out[0], *im = realInverse ? scratchIm.p : out[1];
        double *pr = forward ? re : im, *pi = forward ? im : re;
        if (smooth && fComplexIn) {
            // Straight from the input rows (exchanged for the inverse).
            const Source src = forward ? Source{in[0], in[1], 1} : Source{in[1], in[0], 1};
            if (!fft235(lay, src, pr, pi))
                return 0;
        } else {
            if (re != in[0])
                std::memmove(re, in[0], sizeof(double) * N);
            if (fComplexIn || !forward) {
                if (im != in[1])
                    std::memmove(im, in[1], sizeof(double) * N);
            } else {
                std::fill(im, im + N, 0.0);
            }
        }
        if (smooth) {
            if (!fComplexIn && !fft235(lay, pr, pi))
                return 0;
        } else {
            const int m = findFactor(2 * n - 1);
            if (!bluestein(pr, pi, pr, pi, n, m, false))
                return 0;
            for (size_t k = 0; k < N; ++k) {
                re[k] /= m;
                im[k] /= m;
            }
        }
        if (!fComplexIn && forward) {
            // The spectrum of real data is conjugate-symmetric: make it so
            // exactly, whatever the rounding of the complex path.
            im[0] = 0.0;
            for (size_t k = 1; k <= N / 2; ++k) {
                const double r = (re[k] + re[N - k]) / 2, i = (im[k] - im[N - k]) / 2;
                re[k] = re[N - k] = r;
                im[k] = i;
                im[N - k] = -i;
            }
        }
    }
    if (!forward) {
        double *re = out[0];
        for (size_t k = 0; k < N; ++k)
            re[k] /= n;
        if (fComplexIn) {
            double *im = out[1];
            for (size_t k = 0; k < N; ++k)
                im[k] /= n;
        }
    }
    return 1;
}

int FFT1d(double **out, double **in, int n, int fForward, int fComplexIn)
{
    if (n <= 0)
        return 1;
    const bool rowIm = fComplexIn != 0;
    if (!out || !in || !out[0] || !in[0] || ((rowIm || fForward) && !out[1]) || (rowIm && !in[1]))
        return 0;
    if (n == 1) {
        out[0][0] = in[0][0];
        if (rowIm)
            out[1][0] = in[1][0];
        else if (fForward)
            out[1][0] = 0.0;
        return 1;
    }
    if (n == 2) {
        const double f = fForward ? 1.0 : 0.5;
        const double a = in[0][0] * f, b = in[0][1] * f;
        out[0][0] = a + b;
        out[0][1] = a - b;
        if (rowIm) {
            const double c = in[1][0] * f, d = in[1][1] * f;
            out[1][0] = c + d;
            out[1][1] = c - d;
        } else if (fForward) {
            out[1][0] = out[1][1] = 0.0;
        }
        return 1;
    }
    return YvKernelSlots().fft1d(out, in, n, fForward, fComplexIn);
}

int FftDiscrete(double *re, double *im, int n, int iDir)
{
    if (n < 1)
        return 1;
    Buf copy(2 * static_cast<size_t>(n));
    if (!copy.p)
        return 0;
    double *xr = copy.p, *xi = copy.p + n;
    std::memcpy(xr, re, sizeof(double) * n);
    std::memcpy(xi, im, sizeof(double) * n);
    const bool forward = iDir > 0;
    for (int m = 0; m < n; ++m) {
        const double theta = 2.0 * kPi * m / n;
        const double ct = std::cos(theta), st = forward ? -std::sin(theta) : std::sin(theta);
        double c = 1.0, s = 0.0, sr = 0.0, si = 0.0;
        for (int j = 0; j < n; ++j) {
            sr += xr[j] * c - xi[j] * s;
            si += xr[j] * s + xi[j] * c;
            const double nc = c * ct - s * st;
            s = s * ct + c * st;
            c = nc;
        }
        re[m] = forward ? sr : sr / n;
        im[m] = forward ? si : si / n;
    }
    return 1;
}

void FftComplex(double *re, double *im, int k, int fForward)
{
    if (k < 0 || k > 30 || !re || !im)
        return;
    const int n = 1 << k;
    double **out = MatAllocBlock(2, n);
    if (!out)
        return;
    double *in[2] = {re, im};
    if (FFT1d(out, in, n, fForward, 1)) {
        std::memcpy(re, out[0], sizeof(double) * n);
        std::memcpy(im, out[1], sizeof(double) * n);
    }
    MatFreeBlock(out);
}

void FftReal(double *re, double *im, int k, int fForward)
{
    if (k < 0 || k > 30 || !re || (fForward ? false : !im))
        return;
    const int n = 1 << k;
    double **out = MatAllocBlock(2, n);
    if (!out)
        return;
    double *in[2] = {re, im};
    if (FFT1d(out, in, n, fForward, 0)) {
        std::memcpy(re, out[0], sizeof(double) * n);
        if (fForward && im)
            std::memcpy(im, out[1], sizeof(double) * n);
    }
    MatFreeBlock(out);
}

} // extern "C"
