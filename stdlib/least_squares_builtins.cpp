// Built-ins of multivariate least squares Y = X B: by the pivoted Q R
// decomposition (olsc, olsr) and by the normal equations (ols2c, ols2r), with
// data in columns (observations in rows) or in rows. The status is the
// kernel's rank or conditioning code; numerical trouble gives no warning.
#include <algorithm>

#include "yvdecomp.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvrunerrors.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// The outputs of one call: B, then (X'X)^-1 and X'X when asked for.
struct OlsOutputs {
    YvValue *b = nullptr, *xtxInv = nullptr, *xtx = nullptr;
    double **XtxInv() const { return xtxInv ? xtxInv->mat : nullptr; }
    double **Xtx() const { return xtx ? xtx->mat : nullptr; }
};

void Zero(YvValue *m)
{
    if (m && m->w2 > 0)
        for (int i = 0; i < m->w1; ++i)
            std::fill(m->mat[i], m->mat[i] + m->w2, 0.0);
}

// Checks Y and X (observations along rows when byColumn) and makes the
// outputs: B of bRows x bCols and the k x k moment matrices.
OlsOutputs Prepare(YvValue *args, int count, bool byColumn, int *n, int *k, int *T)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 1);
    const YvValue *y = &args[0], *x = &args[1];
    *T = byColumn ? x->w1 : x->w2;
    *k = byColumn ? x->w2 : x->w1;
    *n = byColumn ? y->w2 : y->w1;
    int tY = byColumn ? y->w1 : y->w2;
    if (tY != *T || *T < *k)
        YvLibArgError(2);
    DistinctOutputs(args, 2, count - 1, {y, x});
    OlsOutputs out;
    out.b = AddressArg(args, 2);
    YvLibValMatMalloc(out.b, byColumn ? *k : *n, byColumn ? *n : *k);
    Zero(out.b);
    if (count > 3) {
        out.xtxInv = AddressArg(args, 3);
        YvLibValMatMalloc(out.xtxInv, *k, *k);
        Zero(out.xtxInv);
    }
    if (count > 4) {
        out.xtx = AddressArg(args, 4);
        YvLibValMatMalloc(out.xtx, *k, *k);
        Zero(out.xtx);
    }
    return out;
}

// Status 0 from a kernel that had all it needs means it found no memory.
int Checked(int code)
{
    if (code == 0)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
    return code;
}

// Transposes the r x c matrix m into a new c x r matrix.
Mat Transposed(double **m, int r, int c)
{
    Mat t(c, r);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            t(j, i) = m[i][j];
    return t;
}

void Ols(YvValue *rtn, YvValue *args, int count, bool byColumn, bool normal)
{
    int n, k, T;
    OlsOutputs out = Prepare(args, count, byColumn, &n, &k, &T);
    YvValSetInt(rtn, 1);
    if (n == 0 || k == 0 || T == 0)
        return;
    double **y = args[0].mat, **x = args[1].mat;
    int code;
    if (normal) {
        if (byColumn) {
            Mat bt(n, k);
            code = IOlsNorm(x, k, T, y, n, bt.v.mat, out.XtxInv(), out.Xtx(), 0);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < k; ++j)
                    out.b->mat[j][i] = bt(i, j);
        } else {
            code = IOlsNorm(x, k, T, y, n, out.b->mat, out.XtxInv(), out.Xtx(), 1);
        }
    } else {
        // The kernel takes the data transposed and overwrites it.
        Mat yt = byColumn ? Transposed(y, T, n) : CopyOf(&args[0]);
        Mat xt = byColumn ? Transposed(x, T, k) : CopyOf(&args[1]);
        if (byColumn) {
            Mat bt(n, k);
            code = IOlsQR(xt.v.mat, k, T, yt.v.mat, n, bt.v.mat, out.XtxInv(), out.Xtx());
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < k; ++j)
                    out.b->mat[j][i] = bt(i, j);
        } else {
            code = IOlsQR(xt.v.mat, k, T, yt.v.mat, n, out.b->mat, out.XtxInv(), out.Xtx());
        }
    }
    YvValSetInt(rtn, Checked(code));
}

void fnOlsc(YvValue *rtn, YvValue *args, int count) { Ols(rtn, args, count, true, false); }
void fnOlsr(YvValue *rtn, YvValue *args, int count) { Ols(rtn, args, count, false, false); }
void fnOls2c(YvValue *rtn, YvValue *args, int count) { Ols(rtn, args, count, true, true); }
void fnOls2r(YvValue *rtn, YvValue *args, int count) { Ols(rtn, args, count, false, true); }

} // namespace

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kEntries[] = {
    {"ccc$ols2c", fnOls2c, 1},
    {"ccc$ols2r", fnOls2r, 1},
    {"ccc$olsc", fnOlsc, 1},
    {"ccc$olsr", fnOlsr, 1},
};
// clang-format on
const BuiltinTable kLeastSquaresBuiltins = kEntries;
