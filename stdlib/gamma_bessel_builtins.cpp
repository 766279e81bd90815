// Built-ins of the gamma, beta, error and Bessel functions, applied to a
// scalar or to every element of a matrix: factorials and binomial
// coefficients, the gamma function and its logarithm, polygamma, the
// incomplete gamma and beta functions, erf, Dawson's integral, the
// exponential integral and the Bessel functions.
#include <utility>

#include "yvext.h"
#include "yvprob.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

void fnBinomial(YvValue *rtn, YvValue *args, int) { YvFnDouble2(rtn, args, DBinomial); }
void fnErf(YvValue *rtn, YvValue *args, int) { YvFnDouble(rtn, args, DErf); }
void fnFactorial(YvValue *rtn, YvValue *args, int) { YvFnDouble(rtn, args, DFactorial); }
void fnGammafact(YvValue *rtn, YvValue *args, int) { YvFnDouble(rtn, args, DGamma); }
void fnLoggamma(YvValue *rtn, YvValue *args, int) { YvFnDouble(rtn, args, DLogGamma); }
void fnPolygamma(YvValue *rtn, YvValue *args, int) { YvFnDoubleInt(rtn, args, DPolyGamma); }
void fnGammafunc(YvValue *rtn, YvValue *args, int) { YvFnDouble2(rtn, args, DGammaFunc); }
void fnBetafunc(YvValue *rtn, YvValue *args, int) { YvFnDouble3(rtn, args, DBetaFunc); }
void fnDawson(YvValue *rtn, YvValue *args, int) { YvFnDouble(rtn, args, DDawson); }
void fnExpint(YvValue *rtn, YvValue *args, int) { YvFnDouble(rtn, args, DExpInt); }

// The Bessel type of the running bessel call, for its element function.
int s_iBesselType = 0;

// Orders exactly 0 and 1 have their own routines.
double dBesselFunc(double x, double n)
{
    if (n == 0.0 || n == 1.0)
        return DBessel01(x, s_iBesselType, n == 1.0);
    return DBesselNu(x, s_iBesselType, n);
}

// bessel(x, type, n): the type a letter I, J, K or Y, given as a string
// (two or more characters: the exponentially scaled I or K) or as its
// character code.
void fnBessel(YvValue *rtn, YvValue *args, int)
{
    if (Is(&args[1], YVT_STRING) && args[1].w1 > 0 && args[1].str) {
        const unsigned char first = static_cast<unsigned char>(args[1].str[0]);
        s_iBesselType = first + (args[1].w1 > 1 ? 100 : 0);
    } else {
        s_iBesselType = IntArg(args, 1);
    }
    // x and n are the vectoriser's two arguments: the order moves next to x
    // (the type's record goes to its place, and both are freed as before).
    std::swap(args[1], args[2]);
    YvFnDouble2(rtn, args, dBesselFunc);
}

} // namespace

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kBesselGammaEntries[] = {
    {"ccc$bessel", fnBessel, 0},
    {"ccc$betafunc", fnBetafunc, 0},
    {"cc$binomial", fnBinomial, 0},
    {"c$dawson", fnDawson, 0},
    {"c$erf", fnErf, 0},
    {"c$expint", fnExpint, 0},
    {"c$factorial", fnFactorial, 0},
    {"c$gammafact", fnGammafact, 0},
    {"cc$gammafunc", fnGammafunc, 0},
    {"c$loggamma", fnLoggamma, 0},
    {"cc$polygamma", fnPolygamma, 0},
};
// clang-format on
const BuiltinTable kGammaBesselBuiltins = kBesselGammaEntries;
