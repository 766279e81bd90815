// Element-wise vectorisers: apply a scalar kernel over scalar and matrix
// arguments. Arguments are read (and cast) in place; the result record gets
// a double or a new owned matrix. The result is built apart and installed
// last, so the result record may also be one of the arguments.
#include "base/intmath.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvrunerrors.h"

#include "runtime/values_internal.h"

namespace {

void InstallDouble(YvValue *result, double x)
{
    YvFreeByValue(result);
    result->type = YVT_DOUBLE;
    result->d = x;
}

// A new owned matrix of rows x columns in a record of its own.
YvValue NewMatrix(int rows, int columns)
{
    YvValue m{};
    YvRunValMatAlloc(&m, rows, columns);
    return m;
}

void Install(YvValue *result, const YvValue &made)
{
    YvFreeByValue(result);
    *result = made;
}

bool IsMatrix(const YvValue *v) { return YvValType(v) == YVT_MATRIX && !(v->type & YVF_NULL); }
bool Is1x1(const YvValue *v) { return IsMatrix(v) && v->w1 == 1 && v->w2 == 1; }

// The first argument of the two-, three- and four-argument forms: an int or
// a string becomes a double, a matrix stays; anything else is YVERR_INCOMPATIBLE.
void PrepareFirst(YvValue *args)
{
    YvValue *x = &args[0];
    if (IsMatrix(x) || (YvValType(x) == YVT_DOUBLE && !(x->type & YVF_NULL)))
        return;
    if (YvValType(x) == YVT_INT || YvValType(x) == YVT_STRING) {
        YvLibCheckType(YVT_DOUBLE, args, 0, 0);
        return;
    }
    YvRunError(YVERR_INCOMPATIBLE, nullptr);
}

// Element (i, j) of a matrix argument, or the scalar for every element.
struct Operand {
    const YvValue *v;
    double At(int i, int j) const { return IsMatrix(v) ? v->mat[i][j] : v->d; }
};

// Shared shape of the x-and-parameters forms: kernel(x, p1 .. pn).
template <typename Apply>
void ApplyOverShape(YvValue *result, int rows, int columns, Apply apply)
{
    YvValue m = NewMatrix(rows, columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            m.mat[i][j] = apply(i, j);
    Install(result, m);
}

// Two-argument forms; Kernel gets (x, second element as double).
template <typename Kernel>
void Vectorise2(YvValue *result, YvValue *args, bool secondAsInt, Kernel kernel)
{
    PrepareFirst(args);
    YvValue *x = &args[0];
    YvValue *a = &args[1];
    int secondType = secondAsInt ? YVT_INT : YVT_DOUBLE;
    auto second = [&](int i, int j) -> double {
        if (IsMatrix(a))
            return secondAsInt ? static_cast<double>(IDoubleToInt(a->mat[i][j])) : a->mat[i][j];
        return secondAsInt ? static_cast<double>(a->w1) : a->d;
    };
    if (!IsMatrix(x)) {
        if (IsMatrix(a)) {
            double xd = x->d;
            ApplyOverShape(result, a->w1, a->w2, [&](int i, int j) { return kernel(xd, second(i, j)); });
        } else {
            YvLibCheckType(secondType, args, 1, 1);
            InstallDouble(result, kernel(x->d, second(0, 0)));
        }
        return;
    }
    if (IsMatrix(a) && !Is1x1(a))
        YvLibCheckMatrixSize(args, 1, 1, x->w1, x->w2);
    else
        YvLibCheckType(secondType, args, 1, 1);
    ApplyOverShape(result, x->w1, x->w2, [&](int i, int j) { return kernel(x->mat[i][j], second(i, j)); });
}

// Forms with n parameters after x (n = 2 or 3); Kernel gets (x, p[]).
template <int N, typename Kernel>
void VectoriseN(YvValue *result, YvValue *args, Kernel kernel)
{
    PrepareFirst(args);
    YvValue *x = &args[0];
    for (int k = 1; k <= N; ++k)
        if (Is1x1(&args[k]))
            YvLibCheckType(YVT_DOUBLE, args, k, k);
    bool anyMatrix = false;
    for (int k = 1; k <= N; ++k)
        anyMatrix = anyMatrix || IsMatrix(&args[k]);

    Operand p[N];
    for (int k = 0; k < N; ++k)
        p[k].v = &args[k + 1];
    auto params = [&](int i, int j, double *out) {
        for (int k = 0; k < N; ++k)
            out[k] = p[k].At(i, j);
    };

    if (!anyMatrix) {
        YvLibCheckType(YVT_DOUBLE, args, 1, N);
        double q[N];
        params(0, 0, q);
        if (!IsMatrix(x)) {
            InstallDouble(result, kernel(x->d, q));
            return;
        }
        ApplyOverShape(result, x->w1, x->w2, [&](int i, int j) { return kernel(x->mat[i][j], q); });
        return;
    }
    YvLibCheckType(YVT_MATRIX, args, 1, N);
    int rows = args[1].w1, columns = args[1].w2;
    YvLibCheckMatrixSize(args, 2, N, rows, columns);
    if (IsMatrix(x))
        YvLibCheckMatrixSize(args, 0, 0, rows, columns);
    ApplyOverShape(result, rows, columns, [&](int i, int j) {
        double q[N];
        params(i, j, q);
        return kernel(IsMatrix(x) ? x->mat[i][j] : x->d, q);
    });
}

} // namespace

extern "C" {

void YvFnDouble(YvValue *result, YvValue *arg, YvDoubleFn f)
{
    if (IsMatrix(arg)) {
        ApplyOverShape(result, arg->w1, arg->w2, [&](int i, int j) { return f(arg->mat[i][j]); });
        return;
    }
    if (YvValType(arg) == YVT_INT && !(arg->type & YVF_NULL)) {
        InstallDouble(result, f(static_cast<double>(arg->w1)));
        return;
    }
    YvLibCheckType(YVT_DOUBLE, arg, 0, 0);
    InstallDouble(result, f(arg->d));
}

void YvFnDouble2(YvValue *result, YvValue *args, YvDouble2Fn f)
{
    Vectorise2(result, args, false, [f](double x, double a) { return f(x, a); });
}

void YvFnDoubleInt(YvValue *result, YvValue *args, YvDoubleIntFn f)
{
    // The int path passes integral doubles, which convert back exactly.
    Vectorise2(result, args, true, [f](double x, double k) { return f(x, static_cast<int>(k)); });
}

void YvFnDouble3(YvValue *result, YvValue *args, YvDouble3Fn f)
{
    VectoriseN<2>(result, args, [f](double x, const double *p) { return f(x, p[0], p[1]); });
}

void YvFnDouble4(YvValue *result, YvValue *args, YvDouble4Fn f)
{
    VectoriseN<3>(result, args, [f](double x, const double *p) { return f(x, p[0], p[1], p[2]); });
}

} // extern "C"
