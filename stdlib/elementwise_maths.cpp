// Element-wise maths: the one-argument functions of the C maths library
// applied to a scalar or to every element of a matrix, atan2, rounding and
// truncation, squares and powers.
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "yvext.h"
#include "yvoperators.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// The elements of a matrix as one run when its rows lie end to end (as the
// matrices of the run time do), else null.
double *OneBlock(const YvValue *m)
{
    if (m->w1 < 1 || m->w2 < 1 || !m->mat)
        return nullptr;
    double *first = m->mat[0];
    return m->mat[m->w1 - 1] == first + static_cast<int64_t>(m->w1 - 1) * m->w2 ? first : nullptr;
}

// f over every element of the matrix x into out (same shape).
template <typename F>
void ApplyElements(const YvValue *x, Mat &out, F f)
{
    const double *a = OneBlock(x);
    double *b = OneBlock(&out.v);
    if (a && b) {
        int64_t n = ElementCount(x);
        for (int64_t k = 0; k < n; ++k)
            b[k] = f(a[k]);
        return;
    }
    for (int i = 0; i < x->w1; ++i)
        for (int j = 0; j < x->w2; ++j)
            out(i, j) = f(x->mat[i][j]);
}

// The applier of the one-argument functions: a double or an int gives the
// double f(x), a matrix the matrix of f over its elements; anything else is
// cast to a double first (the argument error when it cannot be).
template <typename F>
void fncDouble(YvValue *rtn, YvValue *args, F f)
{
    YvValue *x = &args[0];
    if (Is(x, YVT_MATRIX)) {
        Mat out(x->w1, x->w2);
        ApplyElements(x, out, f);
        out.Give(rtn);
        return;
    }
    if (Is(x, YVT_INT)) {
        YvValSetDouble(rtn, f(static_cast<double>(x->w1)));
        return;
    }
    YvLibCheckType(YVT_DOUBLE, args, 0, 0);
    YvValSetDouble(rtn, f(x->d));
}

// The square roots of n values: the hardware instruction two at a time
// (IEEE square roots are exact, so the results are those of std::sqrt).
void SqrtRun(const double *a, double *b, int64_t n)
{
    int64_t k = 0;
#if defined(__SSE2__)
    for (; k + 2 <= n; k += 2)
        _mm_storeu_pd(b + k, _mm_sqrt_pd(_mm_loadu_pd(a + k)));
#endif
    for (; k < n; ++k)
        b[k] = std::sqrt(a[k]);
}

double dAtan2(double y, double x) { return std::atan2(y, x); }

// Halves round up: 2.5 gives 3, -2.5 gives -2.
double dRound(double x) { return std::floor(x + 0.5); }

// Toward zero; NaN stays NaN.
double dTrunc(double x) { return x < 0 ? std::ceil(x) : std::floor(x); }

// The largest int whose square is an int.
constexpr int kLargestIntRoot = 46340;

} // namespace

#define YV_MATHS_BUILTIN(name, f)                                                                                      \
    static void fn_##name(YvValue *rtn, YvValue *args, int)                                                            \
    {                                                                                                                  \
        fncDouble(rtn, args, [](double x) { return f(x); });                                                           \
    }

YV_MATHS_BUILTIN(acos, std::acos)
YV_MATHS_BUILTIN(asin, std::asin)
YV_MATHS_BUILTIN(atan, std::atan)
YV_MATHS_BUILTIN(ceil, std::ceil)
YV_MATHS_BUILTIN(cos, std::cos)
YV_MATHS_BUILTIN(cosh, std::cosh)
YV_MATHS_BUILTIN(floor, std::floor)
YV_MATHS_BUILTIN(log10, std::log10)
YV_MATHS_BUILTIN(sin, std::sin)
YV_MATHS_BUILTIN(sinh, std::sinh)
YV_MATHS_BUILTIN(tan, std::tan)
YV_MATHS_BUILTIN(tanh, std::tanh)
YV_MATHS_BUILTIN(round, dRound)
YV_MATHS_BUILTIN(trunc, dTrunc)

#undef YV_MATHS_BUILTIN

// exp and log of a matrix several elements at a time, the values of the C
// library's functions.
static double dExp(double x) { return std::exp(x); }
static double dLog(double x) { return std::log(x); }
static void fnExp(YvValue *rtn, YvValue *args, int) { ElementRunBuiltin(rtn, args, dExp, expElements); }
static void fnLog(YvValue *rtn, YvValue *args, int) { ElementRunBuiltin(rtn, args, dLog, logElements); }

static void fn_sqrt(YvValue *rtn, YvValue *args, int)
{
    YvValue *x = &args[0];
    const double *a = Is(x, YVT_MATRIX) ? OneBlock(x) : nullptr;
    if (!a) {
        fncDouble(rtn, args, [](double v) { return std::sqrt(v); });
        return;
    }
    Mat out(x->w1, x->w2);
    double *b = OneBlock(&out.v);
    if (b)
        SqrtRun(a, b, ElementCount(x));
    else
        ApplyElements(x, out, [](double v) { return std::sqrt(v); });
    out.Give(rtn);
}

static void fnAtan2(YvValue *rtn, YvValue *args, int) { YvFnDouble2(rtn, args, dAtan2); }

// An int whose square fits stays an int; a larger one gives the double.
static void fnSqr(YvValue *rtn, YvValue *args, int)
{
    YvValue *x = &args[0];
    if (Is(x, YVT_INT)) {
        int32_t i = x->w1;
        if (i >= -kLargestIntRoot && i <= kLargestIntRoot)
            YvValSetInt(rtn, i * i);
        else
            YvValSetDouble(rtn, static_cast<double>(i) * i);
        return;
    }
    fncDouble(rtn, args, [](double v) { return v * v; });
}

// x .^ y with the rules of the operator; an int x becomes a double first,
// so two ints give a double. The result takes x's storage when x owns it;
// a matrix shared with the caller is only read.
static void fnPow(YvValue *rtn, YvValue *args, int)
{
    YvValue *x = &args[0];
    if (Is(x, YVT_INT))
        YvLibCheckType(YVT_DOUBLE, args, 0, 0);
    YvFreeByValue(rtn);
    *rtn = *x;
    x->type &= ~YVF_OWNED;
    YvRunDotPower(rtn, &args[1]);
}

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kElementwiseMathsEntries[] = {
    {"c$acos", fn_acos, 0},
    {"c$asin", fn_asin, 0},
    {"c$atan", fn_atan, 0},
    {"cc$atan2", fnAtan2, 0},
    {"c$ceil", fn_ceil, 0},
    {"c$cos", fn_cos, 0},
    {"c$cosh", fn_cosh, 0},
    {"c$exp", fnExp, 0},
    {"c$floor", fn_floor, 0},
    {"c$log", fnLog, 0},
    {"c$log10", fn_log10, 0},
    {"cc$pow", fnPow, 0},
    {"c$round", fn_round, 0},
    {"c$sin", fn_sin, 0},
    {"c$sinh", fn_sinh, 0},
    {"c$sqr", fnSqr, 0},
    {"c$sqrt", fn_sqrt, 0},
    {"c$tan", fn_tan, 0},
    {"c$tanh", fn_tanh, 0},
    {"c$trunc", fn_trunc, 0},
};
// clang-format on
const BuiltinTable kElementwiseMathsBuiltins = kElementwiseMathsEntries;
