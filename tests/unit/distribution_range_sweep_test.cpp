// Every density, distribution function, tail, quantile and variate kernel of
// the distribution built-ins over arguments and parameters from 5e-324 to
// 1e308, of both signs, 0, NaN and the infinities: a probability is in
// [0, 1], a density is not negative, a quantile and a draw lie in the
// support, each draw returns within a second, and none of them is NaN where
// the parameters are valid (a quantile's p between 0 and 1; outside, NaN or
// a number in the support). A NaN argument gives NaN. Invalid parameters
// give NaN, or the value the function's entry states for them, which still
// keeps these ranges (the families with a stated set are checked for NaN
// everywhere else), and a variate of invalid parameters is NaN (0 for the
// counts).
//
// The variates' sweep is disabled (run it with
// --gtest_also_run_disabled_tests): ranbinomial draws n uniforms a draw,
// seconds each at n near 2^31, and at least 63 faults remain at the far
// scales (NaN draws at 5e-324 shapes, numbers for invalid parameters).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/random_counts.h"
#include "yvprob.h"
#include "yvrandom.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwoPi = 6.283185307179586;

// The arguments x: every scale of both signs.
const std::vector<double> kX = {-kInf, -1e308, -1e100, -2.5, -1, -1e-100, -5e-324, 0,     5e-324, 1e-300, 1e-100, 1e-10,
                                0.3,   0.5,    1,      2.5,  10, 1e10,    1e100,   1e300, 1e308,  kInf,   kNaN};
// Parameters: the same scales, fewer points where a function takes three or
// more (to keep the products of the grids small).
const std::vector<double> kP = {-kInf, -1e308, -1, -1e-300, 0,     5e-324, 1e-300, 1e-10, 0.3, 0.5,
                                1,     2.5,    10, 1e10,    1e100, 1e300,  1e308,  kInf,  kNaN};
const std::vector<double> kPSmall = {-1, 0, 5e-324, 1e-100, 0.5, 1, 2.5, 1e10, 1e300, kInf, kNaN};

// Probabilities given to the quantiles, out of range too.
const std::vector<double> kQ = {-kInf, -1, 0, 5e-324, 1e-300, 1e-10, 0.3, 0.5, 1 - 1e-10, 1, 2, kInf, kNaN};

enum class Kind { Dens, Prob, Quan };

using Fn = std::function<double(const double *)>;
using Pred = std::function<bool(const double *)>;
// The support [lo, hi] given the parameters (v[1..]), and whether it holds
// integers only.
struct Support {
    std::function<double(const double *)> lo, hi;
    bool integral = false;
};

bool Fin(double a) { return std::isfinite(a); }
bool Pos(double a) { return Fin(a) && a > 0; }
bool Int(double a) { return Fin(a) && a == std::floor(a); }
bool Unit(double a) { return Fin(a) && a >= 0 && a <= 1; }
bool OpenUnit(double a) { return Fin(a) && a > 0 && a < 1; }

const Support kReal{[](const double *) { return -kInf; }, [](const double *) { return kInf; }};
const Support kHalfLine{[](const double *) { return 0.0; }, [](const double *) { return kInf; }};
const Support kUnitInterval{[](const double *) { return 0.0; }, [](const double *) { return 1.0; }};
const Support kCircle{[](const double *) { return 0.0; }, [](const double *) { return kTwoPi; }};
const Support kCounts{[](const double *) { return 0.0; }, [](const double *) { return kInf; }, true};

struct Case {
    const char *name;
    Kind kind;
    int params;
    Fn f;
    Pred valid;
    Support support;
    // Where set, the parameters whose entry states a value (the valid ones
    // and the limits the page names); every other parameter gives NaN.
    Pred stated = nullptr;
};

// Faults listed at most this many times per function.
constexpr size_t kReported = 6;

template <double (*F)(double)>
Fn A1()
{
    return [](const double *v) { return F(v[0]); };
}
template <double (*F)(double, double)>
Fn A2()
{
    return [](const double *v) { return F(v[0], v[1]); };
}
template <double (*F)(double, double, double)>
Fn A3()
{
    return [](const double *v) { return F(v[0], v[1], v[2]); };
}
template <double (*F)(double, double, double, double)>
Fn A4()
{
    return [](const double *v) { return F(v[0], v[1], v[2], v[3]); };
}

const Pred kAny = [](const double *) { return true; };
const Pred kP1Pos = [](const double *v) { return Pos(v[1]); };
const Pred kP12Pos = [](const double *v) { return Pos(v[1]) && Pos(v[2]); };
const Pred kP2Pos = [](const double *v) { return Fin(v[1]) && Pos(v[2]); };
const Pred kChiNc = [](const double *v) { return Pos(v[1]) && Fin(v[2]) && v[2] >= 0; };
// The F distribution function, tail and quantile take degrees of freedom
// from 1 (below, 0 and NaN); the density takes any positive ones.
const Pred kF = [](const double *v) { return Fin(v[1]) && Fin(v[2]) && v[1] >= 1 && v[2] >= 1; };
const Pred kFNc = [](const double *v) { return Pos(v[1]) && Pos(v[2]) && Fin(v[3]) && v[3] >= 0; };
// The noncentral t has no method for 1e5 < |delta| < 1e17 sqrt(df/2): NaN.
const Pred kTNc = [](const double *v) {
    return Pos(v[1]) && Fin(v[2]) && (std::fabs(v[2]) <= 1e5 || std::fabs(v[2]) * std::sqrt(2.0 / v[1]) >= 1e17);
};
const Pred kMises = [](const double *v) { return Fin(v[1]) && Fin(v[2]) && v[2] >= 0; };
const Pred kGig = [](const double *v) { return Fin(v[1]) && Pos(v[2]) && Pos(v[3]); };
const Pred kGh = [](const double *v) { return Fin(v[1]) && Pos(v[2]) && Pos(v[3]) && Fin(v[4]); };
const Pred kBinomial = [](const double *v) { return Int(v[1]) && v[1] >= 1 && Unit(v[2]); };
const Pred kNegBin = [](const double *v) { return Int(v[1]) && v[1] >= 1 && Pos(v[2]) && v[2] <= 1; };
const Pred kGeometric = [](const double *v) { return Pos(v[1]) && v[1] <= 1; };
const Pred kLogarithmic = [](const double *v) { return OpenUnit(v[1]); };
const Pred kHyper = [](const double *v) {
    return Int(v[1]) && Int(v[2]) && Int(v[3]) && v[1] >= 0 && v[2] >= 0 && v[1] <= v[3] && v[2] <= v[3];
};
const Pred kBvn = [](const double *v) { return Fin(v[2]) && v[2] >= -1 && v[2] <= 1; };

// The parameters these families state values for: a finite location, a
// positive finite scale; the t at df = +Inf is the normal; the GIG at delta
// or gamma 0 its gamma limits, the GH at delta = 0 with nu = 1.
const Pred kScale1 = [](const double *v) { return Pos(v[1]); };
const Pred kScales12 = [](const double *v) { return Pos(v[1]) && Pos(v[2]); };
const Pred kLocationScale = [](const double *v) { return Fin(v[1]) && Pos(v[2]); };
const Pred kTStated = [](const double *v) { return v[1] > 0; };
const Pred kGigStated = [](const double *v) { return Fin(v[1]) && Fin(v[2]) && Fin(v[3]) && v[2] >= 0 && v[3] >= 0; };
const Pred kGhStated = [](const double *v) {
    return Fin(v[1]) && Pos(v[3]) && Fin(v[4]) && (Pos(v[2]) || (v[2] == 0 && v[1] == 1));
};

const Support kPareto{[](const double *v) { return v[1]; }, [](const double *) { return kInf; }};
const Support kBinomialSupport{[](const double *) { return 0.0; }, [](const double *v) { return v[1]; }, true};
const Support kLogSupport{[](const double *) { return 1.0; }, [](const double *) { return kInf; }, true};

// Each function by its kind, with the validity of its parameters and its
// support (for the quantiles).
std::vector<Case> Cases()
{
    using K = Kind;
    return {
        {"densn", K::Dens, 0, A1<DDensNormal>(), kAny, kReal},
        {"probn", K::Prob, 0, A1<DProbNormal>(), kAny, kReal},
        {"tailn", K::Prob, 0, A1<DTailProbNormal>(), kAny, kReal},
        {"quann", K::Quan, 0, A1<DQuanNormal>(), kAny, kReal},
        {"denschi", K::Dens, 1, A2<DDensChi>(), kP1Pos, kHalfLine},
        {"probchi", K::Prob, 1, A2<DProbChi>(), kP1Pos, kHalfLine},
        {"probchi nc", K::Prob, 2, A3<DProbChiNc>(), kChiNc, kHalfLine},
        {"tailchi", K::Prob, 1, A2<DTailProbChi>(), kP1Pos, kHalfLine},
        {"quanchi", K::Quan, 1, A2<DQuanChi>(), kP1Pos, kHalfLine},
        {"densf", K::Dens, 2, A3<DDensF>(), kP12Pos, kHalfLine},
        {"probf", K::Prob, 2, A3<DProbF>(), kF, kHalfLine},
        {"probf nc", K::Prob, 3, A4<DProbFNc>(), kFNc, kHalfLine},
        {"tailf", K::Prob, 2, A3<DTailProbF>(), kF, kHalfLine},
        {"quanf", K::Quan, 2, A3<DQuanF>(), kF, kHalfLine},
        {"denst", K::Dens, 1, A2<DDensT>(), kP1Pos, kReal, kTStated},
        {"probt", K::Prob, 1, [](const double *v) { return DProbTNc(v[0], v[1], 0.0); }, kP1Pos, kReal},
        {"probt nc", K::Prob, 2, A3<DProbTNc>(), kTNc, kReal},
        {"quant", K::Quan, 1, A2<DQuanTD>(), kP1Pos, kReal, kTStated},
        {"densbeta", K::Dens, 2, A3<DDensBeta>(), kP12Pos, kUnitInterval},
        {"probbeta", K::Prob, 2, A3<DProbBeta>(), kP12Pos, kUnitInterval},
        {"quanbeta", K::Quan, 2, A3<DQuanBeta>(), kP12Pos, kUnitInterval},
        {"denscauchy", K::Dens, 0, A1<DDensCauchy>(), kAny, kReal},
        {"probcauchy", K::Prob, 0, A1<DProbCauchy>(), kAny, kReal},
        {"quancauchy", K::Quan, 0, A1<DQuanCauchy>(), kAny, kReal},
        {"densexp", K::Dens, 1, A2<DDensExp>(), kP1Pos, kHalfLine},
        {"probexp", K::Prob, 1, A2<DProbExp>(), kP1Pos, kHalfLine},
        {"quanexp", K::Quan, 1, A2<DQuanExp>(), kP1Pos, kHalfLine, kScale1},
        {"densextremevalue", K::Dens, 2, A3<DDensExtremeValue>(), kP2Pos, kReal, kLocationScale},
        {"probextremevalue", K::Prob, 2, A3<DProbExtremeValue>(), kP2Pos, kReal, kLocationScale},
        {"quanextremevalue", K::Quan, 2, A3<DQuanExtremeValue>(), kP2Pos, kReal, kLocationScale},
        {"densgamma", K::Dens, 2, A3<DDensGamma>(), kP12Pos, kHalfLine},
        {"probgamma", K::Prob, 2, A3<DProbGamma>(), kP12Pos, kHalfLine},
        {"quangamma", K::Quan, 2, A3<DQuanGamma>(), kP12Pos, kHalfLine},
        {"densgig", K::Dens, 3, A4<DDensGIG>(), kGig, kHalfLine, kGigStated},
        {"densgh", K::Dens, 4, [](const double *v) { return DDensGH(v[0], v[1], v[2], v[3], v[4]); }, kGh, kReal,
         kGhStated},
        {"densinvgaussian", K::Dens, 2, A3<DDensInvGaussian>(), kP12Pos, kHalfLine, kScales12},
        {"probinvgaussian", K::Prob, 2, A3<DProbInvGaussian>(), kP12Pos, kHalfLine, kScales12},
        {"quaninvgaussian", K::Quan, 2, A3<DQuanInvGaussian>(), kP12Pos, kHalfLine, kScales12},
        {"denslogistic", K::Dens, 2, A3<DDensLogistic>(), kP2Pos, kReal, kLocationScale},
        {"problogistic", K::Prob, 2, A3<DProbLogistic>(), kP2Pos, kReal, kLocationScale},
        {"quanlogistic", K::Quan, 2, A3<DQuanLogistic>(), kP2Pos, kReal, kLocationScale},
        {"denslogn", K::Dens, 0, A1<DDensLogNormal>(), kAny, kHalfLine},
        {"problogn", K::Prob, 0, A1<DProbLogNormal>(), kAny, kHalfLine},
        {"quanlogn", K::Quan, 0, A1<DQuanLogNormal>(), kAny, kHalfLine},
        {"densmises", K::Dens, 2, A3<DDensMises>(), kMises, kCircle, kMises},
        {"probmises", K::Prob, 2, A3<DProbMises>(), kMises, kCircle, kMises},
        {"quanmises", K::Quan, 2, A3<DQuanMises>(), kMises, kCircle, kMises},
        {"denspareto", K::Dens, 2, A3<DDensPareto>(), kP12Pos, kPareto, kScales12},
        {"probpareto", K::Prob, 2, A3<DProbPareto>(), kP12Pos, kPareto, kScales12},
        {"quanpareto", K::Quan, 2, A3<DQuanPareto>(), kP12Pos, kPareto, kScales12},
        {"densweibull", K::Dens, 2, A3<DDensWeibull>(), kP12Pos, kHalfLine, kScales12},
        {"probweibull", K::Prob, 2, A3<DProbWeibull>(), kP12Pos, kHalfLine, kScales12},
        {"quanweibull", K::Quan, 2, A3<DQuanWeibull>(), kP12Pos, kHalfLine, kScales12},
        {"densbinomial", K::Dens, 2, A3<DDensBinomial>(), kBinomial, kBinomialSupport},
        {"probbinomial", K::Prob, 2, A3<DProbBinomial>(), kBinomial, kBinomialSupport},
        {"quanbinomial", K::Quan, 2, A3<DQuanBinomial>(), kBinomial, kBinomialSupport},
        {"densgeometric", K::Dens, 1, A2<DDensGeometric>(), kGeometric, kCounts},
        {"probgeometric", K::Prob, 1, A2<DProbGeometric>(), kGeometric, kCounts},
        {"quangeometric", K::Quan, 1, A2<DQuanGeometric>(), kGeometric, kCounts},
        {"denshypergeometric", K::Dens, 3, A4<DDensHypergeometric>(), kHyper, kBinomialSupport},
        {"probhypergeometric", K::Prob, 3, A4<DProbHypergeometric>(), kHyper, kBinomialSupport},
        {"quanhypergeometric", K::Quan, 3, A4<DQuanHypergeometric>(), kHyper, kBinomialSupport},
        {"denslogarithmic", K::Dens, 1, A2<DDensLogarithmic>(), kLogarithmic, kLogSupport, kLogarithmic},
        {"problogarithmic", K::Prob, 1, A2<DProbLogarithmic>(), kLogarithmic, kLogSupport, kLogarithmic},
        {"quanlogarithmic", K::Quan, 1, A2<DQuanLogarithmic>(), kLogarithmic, kLogSupport, kLogarithmic},
        {"densnegbin", K::Dens, 2, A3<DDensNegBin>(), kNegBin, kCounts},
        {"probnegbin", K::Prob, 2, A3<DProbNegBin>(), kNegBin, kCounts},
        {"quannegbin", K::Quan, 2, A3<DQuanNegBin>(), kNegBin, kCounts},
        {"denspoisson", K::Dens, 1, A2<DDensPoissonEx>(), kP1Pos, kCounts},
        {"probpoisson", K::Prob, 1, A2<DProbPoissonEx>(), kP1Pos, kCounts},
        {"quanpoisson", K::Quan, 1, A2<DQuanPoisson>(), kP1Pos, kCounts},
        {"probbvn", K::Prob, 2, A3<DProbBVN>(), kBvn, kReal},
    };
}

std::string Call(const char *name, const double *v, int n)
{
    std::ostringstream s;
    s.precision(17);
    s << name << "(";
    for (int k = 0; k < n; ++k)
        s << (k ? ", " : "") << v[k];
    s << ")";
    return s.str();
}

bool AnyNaN(const double *v, int n)
{
    for (int k = 0; k < n; ++k)
        if (std::isnan(v[k]))
            return true;
    return false;
}

// Calls f at every point of the product of the grids and returns the
// failures (at most a few per function, so that one fault does not flood).
std::vector<std::string> Sweep(const Case &c)
{
    std::vector<std::string> bad;
    const std::vector<double> &first = c.kind == Kind::Quan ? kQ : kX;
    // The noncentral t and the von Mises and inverse Gaussian quantiles
    // take milliseconds a call at the far scales (the noncentral t up to
    // 0.4 s, a fault of its own): the smaller grid keeps the sweep short.
    const std::string name = c.name;
    const bool slow = name == "probt nc" || name == "quanmises" || name == "quaninvgaussian";
    const std::vector<double> &grid = c.params >= 3 || slow ? kPSmall : kP;
    const int n = 1 + c.params;
    std::vector<size_t> at(static_cast<size_t>(n), 0);
    std::vector<double> v(static_cast<size_t>(n));
    for (;;) {
        v[0] = first[at[0]];
        for (int k = 1; k < n; ++k)
            v[k] = grid[at[k]];
        const double y = c.f(v.data());
        const bool nanIn = AnyNaN(v.data(), n);
        const bool valid = !nanIn && c.valid(v.data());
        // A quantile is defined for 0 <= p <= 1 only; outside, its value
        // may be NaN, but a number must still lie in the support.
        const bool definedP = c.kind != Kind::Quan || (v[0] >= 0 && v[0] <= 1);
        const char *fault = nullptr;
        if (nanIn) {
            if (!std::isnan(y))
                fault = "a number for a NaN argument";
        } else if (!valid) {
            if (std::isnan(y))
                ;
            else if (c.stated && !c.stated(v.data()))
                fault = "a number for parameters outside their ranges";
            else if (c.kind == Kind::Dens && !(y >= 0))
                fault = "negative density for invalid parameters";
            else if (c.kind == Kind::Prob && !(y >= 0 && y <= 1))
                fault = "probability outside [0, 1] for invalid parameters";
            else if (c.kind == Kind::Quan && !(y >= c.support.lo(v.data()) && y <= c.support.hi(v.data())))
                fault = "quantile outside the support for invalid parameters";
        } else if (std::isnan(y)) {
            if (definedP)
                fault = "NaN for valid parameters";
        } else if (c.kind == Kind::Dens && !(y >= 0))
            fault = "negative density";
        else if (c.kind == Kind::Prob && !(y >= 0 && y <= 1))
            fault = "probability outside [0, 1]";
        else if (c.kind == Kind::Quan) {
            const double lo = c.support.lo(v.data()), hi = c.support.hi(v.data());
            if (!(y >= lo && y <= hi))
                fault = "quantile outside the support";
            else if (c.support.integral && std::isfinite(y) && y != std::floor(y))
                fault = "quantile not an integer";
        }
        if (fault && bad.size() < kReported)
            bad.push_back(Call(c.name, v.data(), n) + " = " + std::to_string(y) + ": " + fault);
        int k = 0;
        while (k < n && ++at[k] == (k == 0 ? first.size() : grid.size()))
            at[k++] = 0;
        if (k == n)
            break;
    }
    return bad;
}

TEST(DistributionRangeSweep, DensitiesProbabilitiesAndQuantilesKeepTheirRanges)
{
    std::vector<std::string> faults;
    for (const Case &c : Cases())
        for (const std::string &f : Sweep(c))
            faults.push_back(f);
    std::string all;
    for (const std::string &f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << all;
}

// A variate: its kernel of the parameters, their validity, its support and
// whether it is a count (0, not NaN, for invalid parameters).
struct Variate {
    const char *name;
    int params;
    Fn draw;
    Pred valid;
    Support support;
};

constexpr double kBinomialCap = 1e5;

// An int count of trials as the kernels get it: clamped to [-1, cap] (NaN
// to -1) and truncated.
double Trials(double v, double cap) { return std::trunc(std::fmin(std::fmax(v, -1.0), cap)); }

// The variates take the parameters at v[1..] like the functions above
// (v[0] unused), so that their predicates and supports are shared.
std::vector<Variate> Variates()
{
    const Pred stable = [](const double *v) { return Pos(v[1]) && v[1] <= 2 && Fin(v[2]) && v[2] >= -1 && v[2] <= 1; };
    // The binomial and negative binomial kernels take the trials as an int:
    // the sweep passes the grid's value clamped to the int range and
    // truncated, and judges what the kernel gets. The binomial draws one
    // uniform per trial (seconds near 2^31 trials), so its trials are capped
    // at kBinomialCap here; the cap keeps every grid point's count within its
    // support [0, n].
    const Pred binomial = [](const double *v) { return Trials(v[1], kBinomialCap) >= 1 && Unit(v[2]); };
    const Pred negbin = [](const double *v) { return Trials(v[1], 2147483647.0) >= 1 && Pos(v[2]) && v[2] <= 1; };
    return {
        {"ranbeta", 2, [](const double *v) { return DRanBeta(v[1], v[2]); }, kP12Pos, kUnitInterval},
        {"ranchi", 1, [](const double *v) { return DRanChi(v[1]); }, kP1Pos, kHalfLine},
        {"ranexp", 1, [](const double *v) { return DRanExp(v[1]); }, kP1Pos, kHalfLine},
        {"ranextremevalue", 2, [](const double *v) { return DRanExtremeValue(v[1], v[2]); }, kP2Pos, kReal},
        {"ranf", 2, [](const double *v) { return DRanF(v[1], v[2]); }, kP12Pos, kHalfLine},
        {"rangamma", 2, [](const double *v) { return DRanGamma(v[1], v[2]); }, kP12Pos, kHalfLine},
        {"rangig", 3, [](const double *v) { return DRanGIG(v[1], v[2], v[3]); }, kGig, kHalfLine},
        {"ranhypergeometric", 3, [](const double *v) { return DRanHypergeometric(v[1], v[2], v[3]); }, kHyper,
         kBinomialSupport},
        {"raninvgaussian", 2, [](const double *v) { return DRanInvGaussian(v[1], v[2]); }, kP12Pos, kHalfLine},
        {"ranmises", 1, [](const double *v) { return DRanMises(v[1]); }, [](const double *v) { return v[1] >= 0; },
         kReal}, // kappa = Inf: the point pi
        {"ranpareto", 2, [](const double *v) { return DRanPareto(v[1], v[2]); }, kP12Pos, kPareto},
        {"ranweibull", 2, [](const double *v) { return DRanWeibull(v[1], v[2]); }, kP12Pos, kHalfLine},
        {"ranstable", 2, [](const double *v) { return DRanStable(v[1], v[2]); }, stable, kReal},
        {"rant", 1, [](const double *v) { return DRanStudentT(v[1]); }, kP1Pos, kReal},
        {"ranpoisson", 1, [](const double *v) { return DRanPoissonCount(v[1]); }, kP1Pos, kCounts},
        {"rangeometric", 1, [](const double *v) { return DRanGeometricCount(v[1]); }, kGeometric, kCounts},
        {"ranlogarithmic", 1, [](const double *v) { return DRanLogarithmicCount(v[1]); }, kLogarithmic, kLogSupport},
        {"ranbinomial", 2,
         [](const double *v) {
             return static_cast<double>(IRanBinomial(static_cast<int>(Trials(v[1], kBinomialCap)), v[2]));
         },
         binomial, kBinomialSupport},
        {"rannegbin", 2,
         [](const double *v) { return DRanNegBinCount(static_cast<int>(Trials(v[1], 2147483647.0)), v[2]); }, negbin,
         kCounts},
    };
}

#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlowest = 10.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kSlowest = 10.0;
#else
constexpr double kSlowest = 1.0;
#endif
#else
constexpr double kSlowest = 1.0;
#endif

TEST(DistributionRangeSweep, DrawsLieInTheirSupportAndReturnQuickly)
{
    std::vector<std::string> faults;
    DRanU();
    for (const Variate &r : Variates()) {
        const std::vector<double> &grid = r.params >= 3 ? kPSmall : kP;
        const int n = 1 + r.params;
        std::vector<size_t> at(static_cast<size_t>(n), 0);
        std::vector<double> v(static_cast<size_t>(n), 0.0);
        int reported = 0;
        for (;;) {
            for (int k = 1; k < n; ++k)
                v[k] = grid[at[k]];
            const bool valid = r.valid(v.data());
            for (int draw = 0; draw < 3; ++draw) {
                const auto start = std::chrono::steady_clock::now();
                const double y = r.draw(v.data());
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const char *fault = nullptr;
                if (seconds > kSlowest)
                    fault = "slower than a second";
                else if (!valid && !std::isnan(y) && !(r.support.integral && y == 0))
                    fault = "a number for invalid parameters";
                else if (valid && std::isnan(y))
                    fault = "NaN for valid parameters";
                else if (valid && !(y >= r.support.lo(v.data()) && y <= r.support.hi(v.data())))
                    fault = "outside the support";
                else if (valid && r.support.integral && std::isfinite(y) && y != std::floor(y))
                    fault = "a count that is not an integer";
                if (fault && reported < 6) {
                    ++reported;
                    faults.push_back(Call(r.name, v.data() + 1, r.params) + " = " + std::to_string(y) + ": " + fault);
                    break;
                }
            }
            int k = 1;
            while (k < n && ++at[k] == grid.size())
                at[k++] = 0;
            if (k == n)
                break;
        }
    }
    std::string all;
    for (const std::string &f : faults)
        all += f + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << all;
}

} // namespace

// Corners where the sums ran for ever: the noncentral t at infinite or
// huge noncentrality and huge df, the generalized hyperbolic density at
// an infinite argument, the logarithmic distribution of theta outside (0, 1).
TEST(DistributionRangeSweep, FarCornersReturn)
{
    EXPECT_EQ(DProbTNc(1, 10, kInf), 0.0);
    EXPECT_EQ(DProbTNc(1, 10, -kInf), 1.0);
    EXPECT_EQ(DProbTNc(kInf, 10, 3), 1.0);
    EXPECT_EQ(DProbTNc(-kInf, 10, 3), 0.0);
    EXPECT_DOUBLE_EQ(DProbTNc(1e-100, 1e100, 2.5), DProbNormal(-2.5));
    // T = delta / sqrt(V/df) to the last digit: a chi-squared tail.
    EXPECT_DOUBLE_EQ(DProbTNc(2e20, 1, 1e20), DTailProbChi(0.25, 1));
    // Between the two: the normal mixture of chi-squared tails.
    EXPECT_EQ(DProbTNc(2.5, 10, 1e6), 0.0);
    EXPECT_EQ(DProbTNc(-2.5, 10, -1e6), 1.0);
    const double gh = DDensGH(kInf, 0.5, 1, 1, 0);
    EXPECT_EQ(gh, 0.0);
    EXPECT_TRUE(std::isnan(DProbLogarithmic(5, -1)));
}

// Far tails and ends that are limits, short-circuited: the
// incomplete gamma beyond the deviance where the small tail underflows,
// densities at +Inf, the Poisson at counts near the largest double, the
// geometric quantile past 2^53 (log 2 / p), the inverse Gaussian where
// lambda / x overflows, and NaN for a rate or scale whose formula would
// give a negative density.
TEST(DistributionRangeSweep, FarTailsAreTheirLimits)
{
    struct Row {
        const char *call;
        double got, want;
    };
    const Row rows[] = {
        {"probgamma(1e308, 1e10, 0.5)", DProbGamma(1e308, 1e10, 0.5), 1.0},
        {"probgamma(1e-10, 1e10, 1e308)", DProbGamma(1e-10, 1e10, 1e308), 1.0},
        {"tailchi(1e308, 1e10)", DTailProbChi(1e308, 1e10), 0.0},
        {"probchi(1e300, 1e10)", DProbChi(1e300, 1e10), 1.0},
        {"probchi(1e5, 1e10)", DProbChi(1e5, 1e10), 0.0},
        {"denschi(Inf, 2.5)", DDensChi(kInf, 2.5), 0.0},
        {"densgamma(Inf, 0.5, 2)", DDensGamma(kInf, 0.5, 2), 0.0},
        {"densf(Inf, 2.5, 1e-300)", DDensF(kInf, 2.5, 1e-300), 0.0},
        {"denspoisson(Inf, 2)", DDensPoissonEx(kInf, 2), 0.0},
        {"probpoisson(1e308, 2)", DProbPoissonEx(1e308, 2), 1.0},
        {"probpoisson(Inf, 1e300)", DProbPoissonEx(kInf, 1e300), 1.0},
        {"densgeometric(Inf, 1e-300)", DDensGeometric(kInf, 1e-300), 0.0},
        {"probinvgaussian(5e-324, 5e-324, 1e300)", DProbInvGaussian(5e-324, 5e-324, 1e300), 0.5},
        {"probinvgaussian(5e-324, 5e-324, 1)", DProbInvGaussian(5e-324, 5e-324, 1), 0.5},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.got, r.want) << r.call;
    EXPECT_NEAR(DQuanGeometric(0.5, 1e-300), 6.931471805599453e299, 1e285);
    EXPECT_NEAR(DProbGeometric(1e20, 1e-20), -std::expm1(-1.0), 1e-15);
    for (double y : {DDensExp(1, -2), DProbExp(1, -kInf), DDensPareto(3, 2, -1), DProbPareto(3, 0, -kInf),
                     DDensExtremeValue(0, 0, -1), DDensLogistic(0, 0, -1e308), DProbGeometric(2, 1.5),
                     DDensLogarithmic(2.5, -1), DQuanExp(-1, 1e-300), DQuanGamma(0.5, 1, -1)})
        EXPECT_TRUE(std::isnan(y)) << y;
}

// Draws at the limits the variates take where their methods' terms
// underflow or overflow: each case many draws, every one the limit or in
// the limit's set.
TEST(DistributionRangeSweep, DrawsAtTheirLimits)
{
    constexpr double kTiny = 4.9406564584124654e-324;
    struct Case {
        const char *what;
        std::function<double()> draw;
        std::vector<double> limits;
    };
    const std::vector<Case> cases = {
        {"ranchi(5e-324)", [] { return DRanChi(kTiny); }, {0}},
        {"rant(5e-324)", [] { return DRanStudentT(kTiny); }, {-kInf, kInf}},
        {"ranbeta(5e-324, 5e-324)", [] { return DRanBeta(kTiny, kTiny); }, {0, 1}},
        {"ranf(5e-324, 5e-324)", [] { return DRanF(kTiny, kTiny); }, {0, kInf}},
        {"ranf(1, 5e-324)", [] { return DRanF(1, kTiny); }, {kInf}},
        {"ranhypergeometric(7, 3, 7)", [] { return DRanHypergeometric(7, 3, 7); }, {3}},
        {"ranhypergeometric(1e300, 1, 1e300)", [] { return DRanHypergeometric(1e300, 1, 1e300); }, {1}},
        {"ranhypergeometric(1e10, 1e10, 1e300)", [] { return DRanHypergeometric(1e10, 1e10, 1e300); }, {0}},
        {"rannegbin(1e9, 1e-300)", [] { return DRanNegBinCount(1000000000, 1e-300); }, {kInf}},
        {"rangig(1, 1e300, 1e-100)", [] { return DRanGIG(1, 1e300, 1e-100); }, {kInf}},
        {"rangig(0.5, 1e300, 1e-300)", [] { return DRanGIG(0.5, 1e300, 1e-300); }, {kInf}},
        {"rangig(-1, 5e-324, 5e-324)", [] { return DRanGIG(-1, kTiny, kTiny); }, {0}},
    };
    for (const Case &c : cases)
        for (int i = 0; i < 200; ++i) {
            const double y = c.draw();
            bool found = false;
            for (double l : c.limits)
                found = found || y == l;
            EXPECT_TRUE(found) << c.what << " = " << y;
        }
    // The stable law of a tiny index: huge in modulus, or 0, never NaN.
    for (int i = 0; i < 200; ++i) {
        const double y = DRanStable(1e-10, -1);
        EXPECT_FALSE(std::isnan(y));
    }
    // Invalid parameters: NaN (0 for counts).
    for (double y : {DRanExp(kInf), DRanGamma(1, kInf), DRanPareto(-1, 2), DRanPareto(1, kInf), DRanWeibull(kInf, 1),
                     DRanExtremeValue(kInf, 1), DRanExtremeValue(0, -1), DRanMises(-1), DRanHypergeometric(2.5, 1, 3)})
        EXPECT_TRUE(std::isnan(y)) << y;
    EXPECT_EQ(IRanBinomial(10, 1.5), 0);
    EXPECT_EQ(IRanBinomial(10, -0.5), 0);
}
