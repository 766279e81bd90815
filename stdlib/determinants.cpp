// Built-ins that sum a matrix up in one number: determinant and
// log-determinant by the L U decomposition, norms, rank and trace; and the
// reflection of a square matrix about its anti-diagonal. A NaN or an
// infinity in the matrix makes the determinant, the log-determinant and
// every norm that it enters NaN (infinite where it is an infinity): the
// L U kernel would call such a matrix singular, and comparisons would drop
// a NaN from a largest or smallest sum. A matrix whose elements lie
// outside the range where the kernels work as they are is multiplied by a
// power of 2 first (kMatrixScaleLimit) and the result scaled back.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "yvdecomp.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvmatrix.h"
#include "yvrunerrors.h"
#include "yvruntime.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// log|det| and the sign of a square matrix of two or more rows, as the L U
// kernel gives them for the matrix times 2^e: sign 0 singular, -2 or 2
// unreliable.
void LogDeterminant(const YvValue *a, int e, double *logDet, int *sign)
{
    int n = a->w1;
    Mat copy = CopyOf(a, e);
    std::vector<int> piv(static_cast<size_t>(n));
    // The kernel's blocked path keeps the transposed factor in a work block.
    YvValue work{};
    if (FUsingFastMath())
        work.mat = MatAllocBlock(n, n);
    int code = ILUPdec(copy.v.mat, n, piv.data(), logDet, sign, work.mat);
    if (work.mat)
        MatFreeBlock(work.mat);
    if (code == -1)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    // det(2^e A) = 2^(n e) det(A).
    if (code == 0 && *sign != 0)
        *logDet -= n * e * std::numbers::ln2;
}

void fnDeterminant(YvValue *rtn, YvValue *args, int)
{
    YvValSetDouble(rtn, 0.0);
    YvLibCheckSquareMatrix(args, 0, 0);
    int n = args[0].w1;
    if (n == 0) { // the empty product
        YvValSetDouble(rtn, 1.0);
        return;
    }
    if (n == 1) {
        YvValSetDouble(rtn, args[0].mat[0][0]);
        return;
    }
    MatrixScale sc = ScaleOf(&args[0], true);
    if (!sc.finite) {
        YvValSetDouble(rtn, std::nan(""));
        return;
    }
    double logDet = 0.0;
    int sign = 0;
    LogDeterminant(&args[0], sc.e, &logDet, &sign);
    if (sign == 0) {
        YvRunWarning("determinant(): matrix is singular", YV_WARN_TEXT);
        logDet = 0.0;
    } else if (sign == -2 || sign == 2) {
        YvRunWarning("determinant(): unreliable", YV_WARN_TEXT);
    }
    if (logDet > 709.0) {
        YvRunWarning("determinant(): overflow", YV_WARN_TEXT);
        logDet = 720.0;
    } else if (logDet < -706.0) {
        YvRunWarning("determinant(): underflow", YV_WARN_TEXT);
        sign = 0;
    }
    YvValSetDouble(rtn, sign == 0 ? 0.0 : sign < 0 ? -std::exp(logDet) : std::exp(logDet));
}

void fnLogDeterminant(YvValue *rtn, YvValue *args, int)
{
    YvValSetDouble(rtn, 1.0);
    YvLibCheckSquareMatrix(args, 0, 0);
    YvValue *signTarget = AddressArg(args, 1);
    int n = args[0].w1;
    double logDet = 0.0;
    int sign = 1;
    if (n == 1) {
        double x = args[0].mat[0][0];
        sign = x > 0 ? 1 : x < 0 ? -1 : 0;
        logDet = std::log(std::fabs(x));
    } else if (n > 1) {
        MatrixScale sc = ScaleOf(&args[0], true);
        if (sc.finite) {
            LogDeterminant(&args[0], sc.e, &logDet, &sign);
        } else {
            logDet = std::nan("");
            sign = 0;
        }
    }
    if (sign != 0 || std::isnan(logDet))
        YvValSetDouble(rtn, logDet);
    YvValSetInt(signTarget, sign);
}

// The p-norm (p >= 3) of a vector, scaled by its largest element so that
// large elements do not overflow the sum of powers.
double PNorm(const YvValue *v, int p)
{
    int n = static_cast<int>(ElementCount(v));
    double big = 0.0;
    for (int k = 0; k < n; ++k) {
        double a = std::fabs(VectorAt(v, k));
        if (std::isnan(a))
            return a;
        if (a > big)
            big = a;
    }
    if (big == 0.0 || std::isinf(big))
        return big;
    double s = 0.0;
    for (int k = 0; k < n; ++k)
        s += std::pow(std::fabs(VectorAt(v, k)) / big, p);
    return big * std::pow(s, 1.0 / p);
}

// The norm of a type of a matrix that holds a NaN or an infinity, given v
// as the kernel computed it: NaN when any element is NaN; otherwise the
// singular value norm of a matrix that is no vector is infinite (the kernel
// gives 0 when it cannot find the singular values) and the other norms are
// right as computed. Types without a norm keep their 0.
double NonFiniteNorm(const YvValue *x, int type, bool vector, double v)
{
    bool known = type >= -1 && (vector || type <= 2 || type == 70 || type == 102);
    if (!known)
        return v;
    for (int i = 0; i < x->w1; ++i)
        for (int j = 0; j < x->w2; ++j)
            if (std::isnan(x->mat[i][j]))
                return std::nan("");
    return type == 2 && !vector ? HUGE_VAL : v;
}

void fnNorm(YvValue *rtn, YvValue *args, int count)
{
    int type = count > 1 ? IntArg(args, 1) : 0;
    YvValue *x = &args[0];
    if (GiveScalarAbs(rtn, x))
        return;
    if (Is(x, YVT_MATRIX)) {
        bool vector = (x->w1 == 1 || x->w2 == 1) && x->w1 > 0 && x->w2 > 0;
        MatrixScale sc = ScaleOf(x, true);
        // The sums of squares and the singular values are taken of 2^e x,
        // whose squares neither overflow nor sink below the normal range;
        // sums of absolute values and p-norms need no scaling.
        const bool squares = type == 2 || (!vector && (type == 70 || type == 102));
        double v;
        if (vector && type >= 3) {
            v = PNorm(x, type);
        } else if (squares && sc.e != 0) {
            Mat xs = CopyOf(x, sc.e);
            v = std::ldexp(DMatNorm(xs.v.mat, xs.r, xs.c, type), -sc.e);
        } else {
            v = DMatNorm(x->mat, x->w1, x->w2, type);
        }
        YvValSetDouble(rtn, sc.finite ? v : NonFiniteNorm(x, type, vector, v));
    } else {
        YvLibArgError(1);
    }
}

void fnRank(YvValue *rtn, YvValue *args, int count)
{
    bool absolute = count > 1;
    double tol = absolute ? DoubleArg(args, 1) : 10.0 * DGetInvertEps();
    YvValue *x = &args[0];
    if (Is(x, YVT_INT)) {
        YvValSetInt(rtn, x->w1 != 0);
    } else if (Is(x, YVT_DOUBLE)) {
        YvValSetInt(rtn, absolute ? std::fabs(x->d) >= tol : x->d != 0.0);
    } else if (Is(x, YVT_MATRIX)) {
        // The singular values of 2^e x against a tolerance scaled alike.
        MatrixScale sc = ScaleOf(x, true);
        Mat xs = sc.e != 0 ? CopyOf(x, sc.e) : Mat(0, 0);
        int rank =
            IMatRank(sc.e != 0 ? xs.v.mat : x->mat, x->w1, x->w2, absolute ? std::ldexp(tol, sc.e) : tol, absolute);
        if (rank == -1)
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
        if (rank == -2)
            YvRunError(YVERR_SVD_FAILED, nullptr);
        YvValSetInt(rtn, rank);
    } else {
        YvLibArgError(1);
    }
}

void fnTrace(YvValue *rtn, YvValue *args, int)
{
    YvValue *x = &args[0];
    if (Is(x, YVT_DOUBLE) || Is(x, YVT_INT)) {
        YvValSetDouble(rtn, ScalarOf(x));
    } else if (Is(x, YVT_MATRIX)) {
        int k = x->w1 < x->w2 ? x->w1 : x->w2;
        double s = 0.0;
        for (int i = 0; i < k; ++i)
            s += x->mat[i][i];
        YvValSetDouble(rtn, s);
    } else {
        YvLibArgError(1);
    }
}

void fnReflect(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckSquareMatrix(args, 0, 0);
    Mat x = CopyOf(&args[0]);
    if (x.r > 0)
        MatReflect(x.v.mat, x.r);
    x.Give(rtn);
}

} // namespace

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kDeterminantEntries[] = {
    {"c$determinant", fnDeterminant, 0},
    {"cc$logdet", fnLogDeterminant, 0},
    {"c$norm", fnNorm, 1},
    {"c$rank", fnRank, 1},
    {"c$reflect", fnReflect, 0},
    {"c$trace", fnTrace, 0},
};
// clang-format on
const BuiltinTable kDeterminantBuiltins = kDeterminantEntries;
