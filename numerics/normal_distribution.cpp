// The standard normal distribution: density, distribution function, upper
// tail and quantile, and the log-normal distribution function, density and
// quantile.
//
// The distribution function and its upper tail go through erf(z) and
// erfc(z), z = |x| / sqrt 2, without exp() or a library erf below z = 6.9:
// - z < 0.3: eight terms of the power series of erf(z) / z in z^2;
// - 0.3 <= z < 2.2: erf(z) / z by a polynomial of degree 12 in z^2 on each
//   unit interval of z^2, and 2.2 <= z < 6.9: erfc(z) as the 16th power of a
//   polynomial of degree 12 in z on each unit interval of z, the layout of
//   T. Ooura's double-precision erf;
// - z >= 6.9: the distribution function is 1, and the upper tail is
//   Laplace's continued fraction to full precision, down to the smallest
//   subnormal double (x = -38.5).
// The quantile is M. J. Wichura (1988), algorithm AS 241 (PPND16), "The
// percentage points of the normal distribution", Applied Statistics 37(3),
// accurate to about 1 part in 10^16: rational functions of degree 7 in
// 0.180625 - q^2 for |q| = |p - 0.5| <= 0.425, else in r - 1.6 for
// r = sqrt(-log(min(p, 1 - p))) <= 5 and in r - 5 beyond.
#include <array>
#include <cmath>

#include "base/math_constants.h"
#include "numerics/element_lanes.h"
#include "numerics/elementary_vectors.h"
#include "numerics/probability_conventions.h"
#include "numerics/vector_dispatch.h"
#include "yvprob.h"

namespace {

// clang-format off

// Five segments of 13 coefficients each, highest power first: segment k
// approximates erf(sqrt(k + t)) / sqrt(k + t) on 0 <= t < 1.  Both tables
// were computed by tests/data/normal_gamma/make_tables.py (Chebyshev
// interpolants in 50-digit arithmetic) and are good to about 3e-16 relative.
constexpr double s_adErfA[65] = {
    // k = 0: erf(sqrt(0 + t)) / sqrt(0 + t)
    5.957176147748911e-11,   -1.1372848856791674e-09, 1.4659775274047436e-08,  -1.6350312701054695e-07,
    1.6461000484121368e-06,  -1.4925595266831182e-05, 0.0001205533111164271,   -0.000854832698083379,
    0.0052239776248180145,   -0.026866170645076792,   0.11283791670954879,     -0.3761263890318375,
    1.1283791670955126,
    // k = 1: erf(sqrt(1 + t)) / sqrt(1 + t)
    2.371819488992582e-11,   -4.548910420378519e-10,  5.903518663815184e-09,   -6.64207437794427e-08,
    6.759561852462639e-07,   -6.211885059712096e-06,  5.103883005512123e-05,   -0.0003701541069179074,
    0.0023330763121867585,   -0.01254988477182171,    0.05657061146827041,     -0.21379664776456006,
    0.8427007929497149,
    // k = 2: erf(sqrt(2 + t)) / sqrt(2 + t)
    9.496316198212628e-12,   -1.8308588312453914e-10, 2.3945876204854266e-09,  -2.721437862422335e-08,
    2.80455161038557e-07,    -2.6183001854578176e-06, 2.1954550551083198e-05,  -0.0001635898692091164,
    0.0010705215356402917,   -0.006082847181135817,   0.029869784652462577,    -0.13055593046562267,
    0.674933236039655,
    // k = 3: erf(sqrt(3 + t)) / sqrt(3 + t)
    3.8261340347071865e-12,  -7.420946168412453e-11,  9.792886024357431e-10,   -1.1260063125064924e-08,
    1.1775132355480907e-07,  -1.119927568178188e-06,  9.620234424352444e-06,   -7.404402134887541e-05,
    0.0005068999365411263,   -0.0030755305143926955,  0.016689778925531654,    -0.08548534594781312,
    0.5690907664239364,
    // k = 4: erf(sqrt(4 + t)) / sqrt(4 + t)
    1.552531667287944e-12,   -3.0319451773545935e-11, 4.042414591888261e-10,   -4.711340780850207e-09,
    5.011914887259079e-08,   -4.872251555373265e-07,  4.306832843657057e-06,   -3.445026145312554e-05,
    0.0002487927613391878,   -0.0016294094174807794,  0.009887863739323504,    -0.05962426839442304,
    0.49766113250947636,
};

// Five segments of 13 coefficients each, highest power first: segment k - 2
// approximates erfc(k + t)^(1/16) on 0 <= t < 1, k = 2..6.
constexpr double s_adErfB[65] = {
    // k = 2: erfc(2 + t)^(1/16)
    -2.968052542628731e-10,  2.6945273567164805e-09,  -6.399381739341273e-09,  -1.6691048677577275e-08,
    -2.1853157502327917e-07, 2.6624525172150226e-06,  1.6127224858263492e-05,  -0.00025616361116898706,
    0.00015380842448483833,  0.008155330225232522,    -0.014022836638962293,   -0.19746892495383023,
    0.7151172032884284,
    // k = 3: erfc(3 + t)^(1/16)
    -1.946739037371063e-11,  -3.2328739820116333e-10, 5.2253035488189114e-09,  3.428374545793489e-09,
    -3.577277517242435e-07,  1.999987303765788e-07,   2.6870446015485563e-05,  -0.00011843240281147232,
    -0.0008099172895473225,  0.006610629705021059,    0.009095309223548346,    -0.20160072778491014,
    0.5116969671872764,
    // k = 4: erfc(4 + t)^(1/16)
    3.149787612182796e-11,   -4.84786069104922e-10,   6.370891286663572e-10,   3.3775732894099456e-08,
    -1.5451091779955285e-07, -2.033406549725422e-06,  1.9472045380365728e-05,  2.8541472281186273e-05,
    -0.001015650631515787,   0.0027118700352003118,   0.02328095035422814,     -0.16725021123116876,
    0.32490054966649434,
    // k = 5: erfc(5 + t)^(1/16)
    2.319991717112575e-11,   -6.30698492738118e-11,   -2.6487832588552173e-09, 2.0506930102642272e-08,
    1.137187174164146e-07,   -2.112113463522853e-06,  3.687973321841336e-06,   9.823686252349781e-05,
    -0.0006586024399026555,  -0.0007528581489525066,  0.025854344242029616,    -0.11637092784486193,
    0.1826733677529661,
    // k = 6: erfc(6 + t)^(1/16)
    -3.6857546769305725e-12, 2.0880760997752786e-10,  -1.933313952759996e-09,  -4.359347536760429e-09,
    1.8006974454945378e-07,  -7.844121252337859e-07,  -6.754076526807023e-06,  8.428418335750926e-05,
    -0.0001760438893726198,  -0.0023972961143504776,  0.020641290238760216,    -0.06905562880005864,
    0.09084526782065479,
};

// erf(z) / z in powers of z^2 for z < 0.3, highest power first: the low eight
// coefficients of the first segment of Ooura's published table, that is the
// Maclaurin coefficients 2/sqrt(pi) (-1)^n / (n! (2n + 1)) with their last
// digits adjusted for the fit over 0 <= z^2 < 1.
constexpr double s_adErfSeries[8] = {
    -1.492559551950604e-05,
    1.2055331122299265e-04,
    -8.548326981129666e-04,
    0.00522397762482322257,
    -0.0268661706450773342,
    0.11283791670954881569,
    -0.3761263890318375,
    1.1283791670955126,
};

// clang-format on

constexpr double kSqrtHalf = 0.7071067811865476;

// Where the methods change, in z = |x| / sqrt 2, for the scalar function and
// its lanes alike. Below 0.3 the series; below 2.2 erf(z) and from there
// erfc(z), the split of Ooura's tables; at 6.9, where his tables end,
// erfc(z) / 2 < 1.1e-22 is far below half an ulp of 1, so the distribution
// function is 1 and the upper tail is Laplace's continued fraction
// (FarTail), down to the smallest subnormal.
constexpr double kSeriesEnd = 0.3;
constexpr double kErfEnd = 2.2;
constexpr double kErfcEnd = 6.9;

// Polynomial of degree 12 given highest power first.
double Poly12(const double *c, double t)
{
    double y = c[0];
    for (int i = 1; i < 13; ++i)
        y = y * t + c[i];
    return y;
}

double ErfSeries(double z)
{
    const double z2 = z * z;
    double y = s_adErfSeries[0];
    for (int i = 1; i < 8; ++i)
        y = y * z2 + s_adErfSeries[i];
    return z * y;
}

// Upper tail for u >= 6.9 sqrt 2, phi(u) / (u + 1/(u + 2/(u + 3/(u + ...))))
// (Laplace's continued fraction), 16 levels evaluated from the bottom up,
// within 1e-19 of its value from u = 9.7 on.  exp(-u^2/2) takes u as
// h + l with h of 26 bits, so that h^2/2 is exact and the rounding of u^2
// costs nothing, and is scaled by e^700 where it would be subnormal, so
// that the tail keeps its digits until the result itself underflows.
double FarTail(double u)
{
    if (u > 40.0)
        return 0.0;
    double cf = u;
    for (int k = 16; k >= 1; --k)
        cf = u + k / cf;
    const double hh = std::ldexp(std::trunc(std::ldexp(u, 20)), -20);
    const double l = u - hh;
    const double half = 0.5 * hh * hh;
    const double scale = half > 700.0 ? 700.0 : 0.0;
    // e^-c for c = h l + l^2/2 < 4e-5: three terms of its series leave 1e-19.
    const double c = hh * l + 0.5 * l * l;
    const double front = std::exp(-(half - scale)) * (1.0 - c * (1.0 - c * (0.5 - c / 6.0))) / (kRootTwoPi * cf);
    return scale == 0.0 ? front : front * std::exp(-scale);
}

// Phi(x), or 1 - Phi(x) when fUpper is set.
double dProbN(int fUpper, double x)
{
    if (std::isnan(x))
        return x;
    if (x == 0.0)
        return 0.5;
    bool upperWanted = fUpper != 0;
    const double u = std::fabs(x);
    if (x < 0.0)
        upperWanted = !upperWanted;
    const double z = u * kSqrtHalf;

    double lower, upper;
    if (z < kErfEnd) {
        double erf;
        if (z < kSeriesEnd) {
            erf = ErfSeries(z);
        } else {
            const double z2 = z * z;
            const int k = IDoubleToInt(z2); // 0..4
            erf = z * Poly12(s_adErfA + 13 * k, z2 - k);
        }
        lower = 0.5 + 0.5 * erf;
        upper = 0.5 - 0.5 * erf;
    } else if (z < kErfcEnd) {
        const int k = IDoubleToInt(z); // 2..6
        double q = Poly12(s_adErfB + 13 * (k - 2), z - k);
        q *= q;
        q *= q;
        q *= q;
        const double erfc = q * q;
        upper = 0.5 * erfc;
        lower = ComplementTail(upper);
    } else {
        lower = 1.0;
        upper = FarTail(u);
    }
    return PickTail(upperWanted, lower, upper);
}

// The distribution function over W lanes, each lane's operations those of
// dProbN(0, x) in the same order: lanes of each branch are computed
// together, the coefficients of each lane's segment taken from tables with
// one column per segment. NaN and z >= 6.9 (the far tail, rare) are left
// to DProbNormal.
typedef std::array<std::array<double, 8>, 13> SegmentColumns;

constexpr SegmentColumns columnsOf(const double *table)
{
    SegmentColumns c{};
    for (int i = 0; i < 13; ++i)
        for (int k = 0; k < 5; ++k)
            c[i][k] = table[13 * k + i];
    return c;
}

constexpr SegmentColumns s_erfAColumns = columnsOf(s_adErfA);
constexpr SegmentColumns s_erfBColumns = columnsOf(s_adErfB);

// Poly12 of each lane's segment.
template <int W>
YV_LANES_INLINE void segmentPoly12(const SegmentColumns &c, const typename Lanes<W>::U &segment,
                                   const typename Lanes<W>::D &t, typename Lanes<W>::D &y)
{
    typename Lanes<W>::D ci;
    laneLookup8(c[0].data(), segment, y);
    for (int i = 1; i < 13; ++i) {
        laneLookup8(c[i].data(), segment, ci);
        y = y * t + ci;
    }
}

// floor(v) as a double and as an integer, for 0 <= v < 2^51 (IDoubleToInt
// of such a v).
template <int W>
YV_LANES_INLINE void floorLanes(const typename Lanes<W>::D &v, typename Lanes<W>::D &fd, typename Lanes<W>::U &fi)
{
    typedef typename Lanes<W>::D D;
    typedef typename Lanes<W>::U U;
    constexpr double kShift = 0x1.8p52;
    const D shifted = v + kShift; // v rounded to an integer, in the low bits
    fi = (U)shifted - (U)(D{} + kShift);
    fi += (U)((shifted - kShift) > v); // minus 1 where it rounded up
    fd = (D)(fi + (U)(D{} + kShift)) - kShift;
}

struct ProbNormalLanes {
    template <int W>
    static YV_LANES_INLINE void run(const typename Lanes<W>::D &x, typename Lanes<W>::D &y, unsigned &redo);
};

template <int W>
YV_LANES_INLINE void ProbNormalLanes::run(const typename Lanes<W>::D &x, typename Lanes<W>::D &y, unsigned &redo)
{
    typedef typename Lanes<W>::D D;
    typedef typename Lanes<W>::U U;
    const D u = (D)((U)x & 0x7FFFFFFFFFFFFFFF);
    const D z = u * kSqrtHalf;
    const U series = (U)(z < kSeriesEnd);
    const U central = (U)(z >= kSeriesEnd) & (U)(z < kErfEnd);
    const U tail = (U)(z >= kErfEnd) & (U)(z < kErfcEnd);
    redo = laneBits(~(series | central | tail)); // NaN and the far tail

    D erf = D{};
    if (laneBits(series) != 0) {
        const D z2 = z * z;
        D s = D{} + s_adErfSeries[0];
        for (int i = 1; i < 8; ++i)
            s = s * z2 + s_adErfSeries[i];
        erf = (D)((U)(z * s) & series);
    }
    if (laneBits(central) != 0) {
        const D z2 = z * z;
        D kd, poly;
        U k;
        floorLanes<W>(z2, kd, k);
        segmentPoly12<W>(s_erfAColumns, k & 7, z2 - kd, poly);
        erf = (D)(((U)(z * poly) & central) | ((U)erf & ~central));
    }
    D lower = 0.5 + 0.5 * erf;
    D upper = 0.5 - 0.5 * erf;
    if (laneBits(tail) != 0) {
        D kd, q;
        U k;
        floorLanes<W>(z, kd, k);
        segmentPoly12<W>(s_erfBColumns, (k - 2) & 7, z - kd, q);
        q *= q;
        q *= q;
        q *= q;
        const D erfc = q * q;
        const D upperTail = 0.5 * erfc;
        const D lowerTail = 1.0 - upperTail; // ComplementTail
        upper = (D)(((U)upperTail & tail) | ((U)upper & ~tail));
        lower = (D)(((U)lowerTail & tail) | ((U)lower & ~tail));
    }
    const U negative = (U)(x < 0.0);
    y = (D)(((U)upper & negative) | ((U)lower & ~negative));
    const U zero = (U)(x == 0.0);
    y = (D)(((U)(D{} + 0.5) & zero) | ((U)y & ~zero));
}

struct ProbNormalElements {
    static constexpr const char *kName = "probNormalElements";
    template <int L>
    static YV_KERNEL_INLINE void run(const double *x, double *y, int64_t n)
    {
        if constexpr (L == kSimdBase)
            for (int64_t i = 0; i < n; ++i)
                y[i] = dProbN(0, x[i]);
        else
            runLanes<L == kSimdAvx512 ? 8 : 4, ProbNormalLanes>(x, y, n, DProbNormal);
    }
};

// AS 241's three rational approximations, with the published coefficients in
// the published order.

// |q| <= 0.425, in r = 0.180625 - q^2.
double CentralQuantile(double q)
{
    const double r = 0.180625 - q * q;
    // clang-format off
    return q *
           (((((((2.5090809287301226727e+3 * r + 3.3430575583588128105e+4) * r +
                 6.7265770927008700853e+4) * r + 4.5921953931549871457e+4) * r +
               1.3731693765509461125e+4) * r + 1.9715909503065514427e+3) * r +
             1.3314166789178437745e+2) * r + 3.3871328727963666080e0) /
           (((((((5.2264952788528545610e+3 * r + 2.8729085735721942674e+4) * r +
                 3.9307895800092710610e+4) * r + 2.1213794301586595867e+4) * r +
               5.3941960214247511077e+3) * r + 6.8718700749205790830e+2) * r +
             4.2313330701600911252e+1) * r + 1.0);
    // clang-format on
}

// r = sqrt(-log(min(p, 1 - p))) <= 5, in r - 1.6.
double IntermediateQuantile(double r)
{
    r -= 1.6;
    // clang-format off
    return (((((((7.74545014278341407640e-4 * r + 2.27238449892691845833e-2) * r +
                2.41780725177450611770e-1) * r + 1.27045825245236838258e0) * r +
              3.64784832476320460504e0) * r + 5.76949722146069140550e0) * r +
            4.63033784615654529590e0) * r + 1.42343711074968357734e0) /
           (((((((1.05075007164441684324e-9 * r + 5.47593808499534494600e-4) * r +
                1.51986665636164571966e-2) * r + 1.48103976427480074590e-1) * r +
              6.89767334985100004550e-1) * r + 1.67638483018380384940e0) * r +
            2.05319162663775882187e0) * r + 1.0);
    // clang-format on
}

// r > 5, in r - 5.
double TailQuantile(double r)
{
    r -= 5.0;
    // clang-format off
    return (((((((2.01033439929228813265e-7 * r + 2.71155556874348757815e-5) * r +
                1.24266094738807843860e-3) * r + 2.65321895265761230930e-2) * r +
              2.96560571828504891230e-1) * r + 1.78482653991729133580e0) * r +
            5.46378491116411436990e0) * r + 6.65790464350110377720e0) /
           (((((((2.04426310338993978564e-15 * r + 1.42151175831644588870e-7) * r +
                1.84631831751005468180e-5) * r + 7.86869131145613259100e-4) * r +
              1.48753612908506148525e-2) * r + 1.36929880922735805310e-1) * r +
            5.99832206555887937690e-1) * r + 1.0);
    // clang-format on
}

} // namespace

double DDensNormal(double x) { return std::exp(-x * x / 2) / kRootTwoPi; }

double DProbNormal(double x) { return dProbN(0, x); }

double DTailProbNormal(double x) { return dProbN(1, x); }

double DQuanNormal(double p)
{
    double edge;
    if (FRealLineQuantileEdge(p, &edge))
        return edge;
    const double q = p - 0.5;
    if (std::fabs(q) <= 0.425)
        return CentralQuantile(q);
    const double r = std::sqrt(-std::log(q < 0.0 ? p : 1.0 - p));
    const double x = r <= 5.0 ? IntermediateQuantile(r) : TailQuantile(r);
    return q < 0.0 ? -x : x;
}

double DProbLogNormal(double x)
{
    if (std::isnan(x))
        return x;
    return x <= 0.0 ? 0.0 : DProbNormal(std::log(x));
}

double DDensLogNormal(double x)
{
    if (std::isnan(x))
        return x;
    return x <= 0.0 ? 0.0 : DDensNormal(std::log(x)) / x;
}

double DQuanLogNormal(double p) { return std::exp(DQuanNormal(p)); }

void probNormalElements(const double *x, double *y, int64_t n) { DispatchedKernel<ProbNormalElements>::call(x, y, n); }
