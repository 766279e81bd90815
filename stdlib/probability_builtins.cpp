// Built-ins of the probability distributions: densities (dens...),
// distribution functions (prob...), tails (tail...) and quantiles (quan...),
// each the kernel of its name applied element by element by the vectoriser
// for its number of arguments. The normal, chi-squared, F and t functions
// belong to the standard package, the others to the probability package.
#include <cmath>
#include <vector>

#include "base/intmath.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvprob.h"
#include "yvrunerrors.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// One built-in per kernel, by the number of its arguments.
template <YvDoubleFn F>
void Fn1(YvValue *rtn, YvValue *args, int)
{
    YvFnDouble(rtn, args, F);
}
template <YvDouble2Fn F>
void Fn2(YvValue *rtn, YvValue *args, int)
{
    YvFnDouble2(rtn, args, F);
}
template <YvDouble3Fn F>
void Fn3(YvValue *rtn, YvValue *args, int)
{
    YvFnDouble3(rtn, args, F);
}
template <YvDouble4Fn F>
void Fn4(YvValue *rtn, YvValue *args, int)
{
    YvFnDouble4(rtn, args, F);
}

// Student t of real degrees of freedom: integral ones take the integer
// kernels, the others the noncentral kernel with noncentrality 0, whose
// value at -x is the upper tail at x, computed directly.
bool IntegralDf(double df) { return df == static_cast<double>(IDoubleToInt(df)); }
double ProbT(double x, double df) { return IntegralDf(df) ? DProbT(x, IDoubleToInt(df)) : DProbTNc(x, df, 0.0); }
double TailT(double x, double df) { return IntegralDf(df) ? DTailProbT(x, IDoubleToInt(df)) : DProbTNc(-x, df, 0.0); }

void fnProbchi(YvValue *rtn, YvValue *args, int count)
{
    if (count == 2)
        YvFnDouble2(rtn, args, DProbChi);
    else
        YvFnDouble3(rtn, args, DProbChiNc);
}

void fnProbf(YvValue *rtn, YvValue *args, int count)
{
    if (count == 3)
        YvFnDouble3(rtn, args, DProbF);
    else
        YvFnDouble4(rtn, args, DProbFNc);
}

void fnProbt(YvValue *rtn, YvValue *args, int count)
{
    if (count == 2)
        YvFnDouble2(rtn, args, ProbT);
    else
        YvFnDouble3(rtn, args, DProbTNc);
}

void fnDenskernel(YvValue *rtn, YvValue *args, int) { YvFnDoubleInt(rtn, args, DDensKernel); }

// The normal distribution function of a matrix several elements at a time.
void fnProbn(YvValue *rtn, YvValue *args, int) { ElementRunBuiltin(rtn, args, DProbNormal, probNormalElements); }

bool IsMat(const YvValue *v) { return Is(v, YVT_MATRIX); }

// kernel(x, p[0..n-1]) over x and n parameters by the rule of the three- and
// four-argument vectorisers: 1 x 1 parameters count as scalars, and the
// parameters are all scalars or all matrices of the result's size.
template <typename Kernel>
void VectoriseParams(YvValue *rtn, YvValue *args, int n, Kernel kernel)
{
    YvValue *x = &args[0];
    for (int k = 1; k <= n; ++k)
        if (IsMat(&args[k]) && args[k].w1 == 1 && args[k].w2 == 1)
            YvLibCheckType(YVT_DOUBLE, args, k, k);
    if (Is(x, YVT_INT) || Is(x, YVT_STRING))
        YvLibCheckType(YVT_DOUBLE, args, 0, 0);
    else if (!IsMat(x) && !Is(x, YVT_DOUBLE))
        YvRunError(YVERR_INCOMPATIBLE, nullptr);
    bool anyMatrix = false;
    for (int k = 1; k <= n; ++k)
        anyMatrix = anyMatrix || IsMat(&args[k]);
    std::vector<double> p(static_cast<size_t>(n));
    if (!anyMatrix) {
        YvLibCheckType(YVT_DOUBLE, args, 1, n);
        for (int k = 0; k < n; ++k)
            p[k] = args[k + 1].d;
        if (!IsMat(x)) {
            YvValSetDouble(rtn, kernel(x->d, p.data()));
            return;
        }
        Mat out(x->w1, x->w2);
        for (int i = 0; i < out.r; ++i)
            for (int j = 0; j < out.c; ++j)
                out(i, j) = kernel(x->mat[i][j], p.data());
        out.Give(rtn);
        return;
    }
    YvLibCheckType(YVT_MATRIX, args, 1, n);
    int rows = IsMat(x) ? x->w1 : args[1].w1, columns = IsMat(x) ? x->w2 : args[1].w2;
    YvLibCheckMatrixSize(args, 1, n, rows, columns);
    Mat out(rows, columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            for (int k = 0; k < n; ++k)
                p[k] = args[k + 1].mat[i][j];
            out(i, j) = kernel(IsMat(x) ? x->mat[i][j] : x->d, p.data());
        }
    out.Give(rtn);
}

void fnDensgig(YvValue *rtn, YvValue *args, int)
{
    VectoriseParams(rtn, args, 3, [](double x, const double *p) { return DDensGIG(x, p[0], p[1], p[2]); });
}

void fnDensgh(YvValue *rtn, YvValue *args, int)
{
    VectoriseParams(rtn, args, 4, [](double x, const double *p) { return DDensGH(x, p[0], p[1], p[2], p[3]); });
}

// probmvn(X, Sigma): P(Z <= x) for each row x of X, Z ~ N(0, Sigma).
void fnProbmvn(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 1);
    int n = args[0].w1, k = args[0].w2;
    YvLibCheckMatrixSize(args, 1, 1, k, k);
    if (n == 1) {
        YvValSetDouble(rtn, DProbMVN(k, RowOf(&args[0], 0), args[1].mat));
        return;
    }
    Mat out(n, 1);
    for (int i = 0; i < n; ++i)
        out(i, 0) = DProbMVN(k, RowOf(&args[0], i), args[1].mat);
    out.Give(rtn);
}

} // namespace

// The standard package's distributions, one per line.
// clang-format off
static const BuiltinEntry kStdEntries[] = {
    {"cc$denschi", Fn2<DDensChi>, 0},
    {"ccc$densf", Fn3<DDensF>, 0},
    {"c$densn", Fn1<DDensNormal>, 0},
    {"cc$denst", Fn2<DDensT>, 0},
    {"cc$probchi", fnProbchi, 1},
    {"ccc$probf", fnProbf, 1},
    {"c$probn", fnProbn, 0},
    {"cc$probt", fnProbt, 1},
    {"cc$quanchi", Fn2<DQuanChi>, 0},
    {"ccc$quanf", Fn3<DQuanF>, 0},
    {"c$quann", Fn1<DQuanNormal>, 0},
    {"cc$quant", Fn2<DQuanTD>, 0},
    {"cc$tailchi", Fn2<DTailProbChi>, 0},
    {"ccc$tailf", Fn3<DTailProbF>, 0},
    {"c$tailn", Fn1<DTailProbNormal>, 0},
    {"cc$tailt", Fn2<TailT>, 0},
};
// clang-format on
const BuiltinTable kStdProbabilityBuiltins = kStdEntries;

// The probability package's distributions, in their registration order.
// clang-format off
static const BuiltinEntry kProbEntries[] = {
    {"ccc$densbeta", Fn3<DDensBeta>, 0},
    {"ccc$densbinomial", Fn3<DDensBinomial>, 0},
    {"c$denscauchy", Fn1<DDensCauchy>, 0},
    {"cc$densexp", Fn2<DDensExp>, 0},
    {"ccc$densextremevalue", Fn3<DDensExtremeValue>, 0},
    {"ccc$densgamma", Fn3<DDensGamma>, 0},
    {"cc$densgeometric", Fn2<DDensGeometric>, 0},
    {"ccccc$densgh", fnDensgh, 0},
    {"cccc$densgig", fnDensgig, 0},
    {"cccc$denshypergeometric", Fn4<DDensHypergeometric>, 0},
    {"ccc$densinvgaussian", Fn3<DDensInvGaussian>, 0},
    {"cc$denskernel", fnDenskernel, 0},
    {"cc$denslogarithmic", Fn2<DDensLogarithmic>, 0},
    {"ccc$denslogistic", Fn3<DDensLogistic>, 0},
    {"c$denslogn", Fn1<DDensLogNormal>, 0},
    {"ccc$densmises", Fn3<DDensMises>, 0},
    {"ccc$densnegbin", Fn3<DDensNegBin>, 0},
    {"ccc$denspareto", Fn3<DDensPareto>, 0},
    {"cc$denspoisson", Fn2<DDensPoissonEx>, 0},
    {"ccc$densweibull", Fn3<DDensWeibull>, 0},
    {"ccc$probbeta", Fn3<DProbBeta>, 0},
    {"ccc$probbinomial", Fn3<DProbBinomial>, 0},
    {"ccc$probbvn", Fn3<DProbBVN>, 0},
    {"c$probcauchy", Fn1<DProbCauchy>, 0},
    {"cc$probexp", Fn2<DProbExp>, 0},
    {"ccc$probextremevalue", Fn3<DProbExtremeValue>, 0},
    {"ccc$probgamma", Fn3<DProbGamma>, 0},
    {"cc$probgeometric", Fn2<DProbGeometric>, 0},
    {"cccc$probhypergeometric", Fn4<DProbHypergeometric>, 0},
    {"ccc$probinvgaussian", Fn3<DProbInvGaussian>, 0},
    {"cc$problogarithmic", Fn2<DProbLogarithmic>, 0},
    {"ccc$problogistic", Fn3<DProbLogistic>, 0},
    {"c$problogn", Fn1<DProbLogNormal>, 0},
    {"ccc$probmises", Fn3<DProbMises>, 0},
    {"cc$probmvn", fnProbmvn, 0},
    {"ccc$probnegbin", Fn3<DProbNegBin>, 0},
    {"ccc$probpareto", Fn3<DProbPareto>, 0},
    {"cc$probpoisson", Fn2<DProbPoissonEx>, 0},
    {"ccc$probweibull", Fn3<DProbWeibull>, 0},
    {"ccc$quanbeta", Fn3<DQuanBeta>, 0},
    {"ccc$quanbinomial", Fn3<DQuanBinomial>, 0},
    {"c$quancauchy", Fn1<DQuanCauchy>, 0},
    {"cc$quanexp", Fn2<DQuanExp>, 0},
    {"ccc$quanextremevalue", Fn3<DQuanExtremeValue>, 0},
    {"ccc$quangamma", Fn3<DQuanGamma>, 0},
    {"cc$quangeometric", Fn2<DQuanGeometric>, 0},
    {"cccc$quanhypergeometric", Fn4<DQuanHypergeometric>, 0},
    {"ccc$quaninvgaussian", Fn3<DQuanInvGaussian>, 0},
    {"ccc$quanlogistic", Fn3<DQuanLogistic>, 0},
    {"cc$quanlogarithmic", Fn2<DQuanLogarithmic>, 0},
    {"c$quanlogn", Fn1<DQuanLogNormal>, 0},
    {"ccc$quanmises", Fn3<DQuanMises>, 0},
    {"ccc$quannegbin", Fn3<DQuanNegBin>, 0},
    {"ccc$quanpareto", Fn3<DQuanPareto>, 0},
    {"cc$quanpoisson", Fn2<DQuanPoisson>, 0},
    {"ccc$quanweibull", Fn3<DQuanWeibull>, 0},
};
// clang-format on
const BuiltinTable kProbabilityBuiltins = kProbEntries;
