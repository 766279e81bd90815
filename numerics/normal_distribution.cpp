// The standard normal density, distribution function and upper tail.
//
// The distribution function works through erf(x / sqrt 2): a short series
// near 0, piecewise polynomials in the manner of T. Ooura's double-precision
// erf up to 6.9 (erf from polynomials in z^2, erfc as the 16th power of a
// polynomial in z), and Hill's continued fraction (algorithm AS 66) for the
// far upper tail.  No exp() or library erf is needed below 6.9.
#include <cmath>

#include "yvprob.h"

namespace {

// Five segments of 13 coefficients each, highest power first: segment k
// approximates erf(sqrt(k + t)) / sqrt(k + t) on 0 <= t < 1.  Both tables
// come from tests/data/normal_gamma/make_tables.py (Chebyshev interpolants
// in 50-digit arithmetic), good to about 3e-16 relative.
constexpr double s_adErfA[65] = {
    5.957176147748911e-11,  -1.1372848856791674e-09, 1.4659775274047436e-08,  -1.6350312701054695e-07,
    1.6461000484121368e-06, -1.4925595266831182e-05, 0.0001205533111164271,   -0.000854832698083379,
    0.0052239776248180145,  -0.026866170645076792,   0.11283791670954879,     -0.3761263890318375,
    1.1283791670955126,     2.371819488992582e-11,   -4.548910420378519e-10,  5.903518663815184e-09,
    -6.64207437794427e-08,  6.759561852462639e-07,   -6.211885059712096e-06,  5.103883005512123e-05,
    -0.0003701541069179074, 0.0023330763121867585,   -0.01254988477182171,    0.05657061146827041,
    -0.21379664776456006,   0.8427007929497149,      9.496316198212628e-12,   -1.8308588312453914e-10,
    2.3945876204854266e-09, -2.721437862422335e-08,  2.80455161038557e-07,    -2.6183001854578176e-06,
    2.1954550551083198e-05, -0.0001635898692091164,  0.0010705215356402917,   -0.006082847181135817,
    0.029869784652462577,   -0.13055593046562267,    0.674933236039655,       3.8261340347071865e-12,
    -7.420946168412453e-11, 9.792886024357431e-10,   -1.1260063125064924e-08, 1.1775132355480907e-07,
    -1.119927568178188e-06, 9.620234424352444e-06,   -7.404402134887541e-05,  0.0005068999365411263,
    -0.0030755305143926955, 0.016689778925531654,    -0.08548534594781312,    0.5690907664239364,
    1.552531667287944e-12,  -3.0319451773545935e-11, 4.042414591888261e-10,   -4.711340780850207e-09,
    5.011914887259079e-08,  -4.872251555373265e-07,  4.306832843657057e-06,   -3.445026145312554e-05,
    0.0002487927613391878,  -0.0016294094174807794,  0.009887863739323504,    -0.05962426839442304,
    0.49766113250947636,
};

// Five segments, highest power first: segment k - 2 approximates
// erfc(k + t)^(1/16) on 0 <= t < 1, k = 2..6.
constexpr double s_adErfB[65] = {
    -2.968052542628731e-10,  2.6945273567164805e-09,  -6.399381739341273e-09,  -1.6691048677577275e-08,
    -2.1853157502327917e-07, 2.6624525172150226e-06,  1.6127224858263492e-05,  -0.00025616361116898706,
    0.00015380842448483833,  0.008155330225232522,    -0.014022836638962293,   -0.19746892495383023,
    0.7151172032884284,      -1.946739037371063e-11,  -3.2328739820116333e-10, 5.2253035488189114e-09,
    3.428374545793489e-09,   -3.577277517242435e-07,  1.999987303765788e-07,   2.6870446015485563e-05,
    -0.00011843240281147232, -0.0008099172895473225,  0.006610629705021059,    0.009095309223548346,
    -0.20160072778491014,    0.5116969671872764,      3.149787612182796e-11,   -4.84786069104922e-10,
    6.370891286663572e-10,   3.3775732894099456e-08,  -1.5451091779955285e-07, -2.033406549725422e-06,
    1.9472045380365728e-05,  2.8541472281186273e-05,  -0.001015650631515787,   0.0027118700352003118,
    0.02328095035422814,     -0.16725021123116876,    0.32490054966649434,     2.319991717112575e-11,
    -6.30698492738118e-11,   -2.6487832588552173e-09, 2.0506930102642272e-08,  1.137187174164146e-07,
    -2.112113463522853e-06,  3.687973321841336e-06,   9.823686252349781e-05,   -0.0006586024399026555,
    -0.0007528581489525066,  0.025854344242029616,    -0.11637092784486193,    0.1826733677529661,
    -3.6857546769305725e-12, 2.0880760997752786e-10,  -1.933313952759996e-09,  -4.359347536760429e-09,
    1.8006974454945378e-07,  -7.844121252337859e-07,  -6.754076526807023e-06,  8.428418335750926e-05,
    -0.0001760438893726198,  -0.0023972961143504776,  0.020641290238760216,    -0.06905562880005864,
    0.09084526782065479,
};

// erf(z) / z in powers of z^2 for z < 0.3, highest power first: the first
// eight terms of the Maclaurin series, 2/sqrt(pi) (-1)^n / (n! (2n + 1)),
// with the last digits adjusted for the error over 0 <= z^2 < 1 (the low
// terms of the published first segment).
constexpr double s_adErfSeries[8] = {
    -1.492559551950604e-05, 1.2055331122299265e-04, -8.548326981129666e-04, 0.00522397762482322257,
    -0.0268661706450773342, 0.11283791670954881569, -0.3761263890318375,    1.1283791670955126,
};

constexpr double kSqrtHalf = 0.7071067811865476;
constexpr double kRootTwoPi = 2.5066282746310007;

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

// Upper tail for u >= 6.9 sqrt 2 (Hill 1973, algorithm AS 66).
double FarTail(double u)
{
    return 0.398942280385 * std::exp(-0.5 * u * u) /
        (u - 3.8052e-08 +
         1.00000615302 /
             (u + 0.000398064794 +
              1.98615381364 /
                  (u - 0.151679116635 +
                   5.29330324926 /
                       (u + 4.8385912808 -
                        15.1508972451 / (u + 0.742380924027 + 30.789933034 / (u + 3.99019417011))))));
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
    if (z < 2.2) {
        double erf;
        if (z < 0.3) {
            erf = ErfSeries(z);
        } else {
            const double z2 = z * z;
            const int k = static_cast<int>(z2); // 0..4
            erf = z * Poly12(s_adErfA + 13 * k, z2 - k);
        }
        lower = 0.5 + 0.5 * erf;
        upper = 0.5 - 0.5 * erf;
    } else if (z < 6.9) {
        const int k = static_cast<int>(z); // 2..6
        double q = Poly12(s_adErfB + 13 * (k - 2), z - k);
        q *= q;
        q *= q;
        q *= q;
        const double erfc = q * q;
        upper = 0.5 * erfc;
        lower = 1.0 - 0.5 * erfc;
    } else {
        lower = 1.0;
        upper = z > 25.7 ? 0.0 : FarTail(u);
    }
    return upperWanted ? upper : lower;
}

} // namespace

double DDensNormal(double x) { return std::exp(-x * x / 2) / kRootTwoPi; }

double DProbNormal(double x) { return dProbN(0, x); }

double DTailProbNormal(double x) { return dProbN(1, x); }
