// Built-ins of multivariate least squares Y = X B: by the pivoted Q R
// decomposition (olsc, olsr) and by the normal equations (ols2c, ols2r), with
// data in columns (observations in rows) or in rows. The status is the
// kernel's rank or conditioning code; numerical trouble gives no warning.
// A NaN or an infinity in Y or X is no data to fit: the status is then 0 and
// every output NaN, so that no finite fit is made from what is missing.
// A variable whose largest element lies outside [2^-481, 2^480) is scaled
// by a power of 2 before the fit and its outputs scaled back: its sums of
// squares would overflow or sink below the normal range (a column of 1e200
// counted as rank deficient, its coefficient 0 with a status of success).
// Powers of 2 scale exactly, and data whose variables all lie within the
// range is fitted as it is, bit for bit. The Choleski decomposition of the
// normal equations compares pivots with an absolute epsilon, whose verdict
// on a small X stays what it is inside the range; below it the cross
// products would sink below the normal range, so those variables are scaled
// there too.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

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
    FillMatrix(out.b, 0.0);
    if (count > 3) {
        out.xtxInv = AddressArg(args, 3);
        YvLibValMatMalloc(out.xtxInv, *k, *k);
        FillMatrix(out.xtxInv, 0.0);
    }
    if (count > 4) {
        out.xtx = AddressArg(args, 4);
        YvLibValMatMalloc(out.xtx, *k, *k);
        FillMatrix(out.xtx, 0.0);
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

constexpr int kScaleLimit = 480;

// The largest |element| of column j of m.
double ColumnLargestAbs(const YvValue *m, int j)
{
    double big = 0.0;
    for (int t = 0; t < m->w1; ++t)
        big = std::max(big, std::fabs(m->mat[t][j]));
    return big;
}

int ScaleExponent(double big) { return builtin::ScaleExponent(big, kScaleLimit, true); }

// Variable j of m (column j when byColumn, else row j) multiplied by 2^s[j]
// in place.
void ScaleInPlace(YvValue *m, const std::vector<int> &s, bool byColumn)
{
    for (int i = 0; i < m->w1; ++i)
        for (int j = 0; j < m->w2; ++j)
            m->mat[i][j] = std::ldexp(m->mat[i][j], s[byColumn ? j : i]);
}

// The scale exponents of the data of a fit, ym with n variables and xm with k (columns
// when byColumn, else rows): false when an element is a NaN or an infinity.
// Otherwise sy and sx receive the scale exponents of the variables, or stay
// empty when none has one.
bool FitScaleExponents(const YvValue *ym, const YvValue *xm, int n, int k, bool byColumn, std::vector<int> &sy,
                       std::vector<int> &sx)
{
    bool finite = true, any = false;
    if (byColumn) {
        // One pass over each whole matrix for its finiteness, then the
        // columns for their exponents.
        ForEachRun(ym, [&](const double *x, int64_t c) { LargestAbs(x, c, &finite); });
        ForEachRun(xm, [&](const double *x, int64_t c) { LargestAbs(x, c, &finite); });
        if (!finite)
            return false;
        sy = Block<int>(n);
        sx = Block<int>(k);
        for (int l = 0; l < n; ++l)
            any = (sy[l] = ScaleExponent(ColumnLargestAbs(ym, l))) != 0 || any;
        for (int j = 0; j < k; ++j)
            any = (sx[j] = ScaleExponent(ColumnLargestAbs(xm, j))) != 0 || any;
    } else {
        // A variable is a row: its largest element and its finiteness in
        // one pass, the exponents kept only when one is not 0.
        auto rowExponent = [&](const YvValue *m, int i) {
            return ScaleExponent(LargestAbs(m->mat[i], m->w2, &finite));
        };
        for (int l = 0; l < n; ++l)
            any = rowExponent(ym, l) != 0 || any;
        for (int j = 0; j < k; ++j)
            any = rowExponent(xm, j) != 0 || any;
        if (!finite)
            return false;
        if (any) {
            sy = Block<int>(n);
            sx = Block<int>(k);
            for (int l = 0; l < n; ++l)
                sy[l] = rowExponent(ym, l);
            for (int j = 0; j < k; ++j)
                sx[j] = rowExponent(xm, j);
        }
    }
    if (!any) {
        sy.clear();
        sx.clear();
    }
    return true;
}

void Ols(YvValue *rtn, YvValue *args, int count, bool byColumn, bool normal)
{
    int n, k, T;
    OlsOutputs out = Prepare(args, count, byColumn, &n, &k, &T);
    YvValSetInt(rtn, 1);
    if (n == 0 || k == 0 || T == 0)
        return;
    std::vector<int> sx, sy;
    bool finite;
    int code = 1;
    if (normal) {
        finite = FitScaleExponents(&args[0], &args[1], n, k, byColumn, sy, sx);
        double **y = args[0].mat, **x = args[1].mat;
        std::optional<Mat> ys, xs;
        if (finite && !sx.empty()) {
            ys.emplace(CopyOf(&args[0]));
            xs.emplace(CopyOf(&args[1]));
            ScaleInPlace(&ys->v, sy, byColumn);
            ScaleInPlace(&xs->v, sx, byColumn);
            y = ys->v.mat;
            x = xs->v.mat;
        }
        if (finite && byColumn) {
            Mat bt(n, k);
            code = IOlsNorm(x, k, T, y, n, bt.v.mat, out.XtxInv(), out.Xtx(), 0);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < k; ++j)
                    out.b->mat[j][i] = bt(i, j);
        } else if (finite) {
            code = IOlsNorm(x, k, T, y, n, out.b->mat, out.XtxInv(), out.Xtx(), 1);
        }
    } else {
        // The kernel takes the data transposed and overwrites it; the copies
        // are looked at while they are at hand, variables in rows.
        Mat yt = byColumn ? Transposed(args[0].mat, T, n) : CopyOf(&args[0]);
        Mat xt = byColumn ? Transposed(args[1].mat, T, k) : CopyOf(&args[1]);
        finite = FitScaleExponents(&yt.v, &xt.v, n, k, false, sy, sx);
        if (finite && !sx.empty()) {
            ScaleInPlace(&yt.v, sy, false);
            ScaleInPlace(&xt.v, sx, false);
        }
        if (finite && byColumn) {
            Mat bt(n, k);
            code = IOlsQR(xt.v.mat, k, T, yt.v.mat, n, bt.v.mat, out.XtxInv(), out.Xtx());
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < k; ++j)
                    out.b->mat[j][i] = bt(i, j);
        } else if (finite) {
            code = IOlsQR(xt.v.mat, k, T, yt.v.mat, n, out.b->mat, out.XtxInv(), out.Xtx());
        }
    }
    if (!finite) {
        for (YvValue *m : {out.b, out.xtxInv, out.xtx})
            if (m)
                FillMatrix(m, std::nan(""));
        YvValSetInt(rtn, 0);
        return;
    }
    YvValSetInt(rtn, Checked(code));
    if (sx.empty())
        return;
    // X = X~ D^-1 and Y = Y~ E^-1 with D = 2^sx, E = 2^sy: B = D B~ E^-1,
    // (X'X)^-1 = D (X~'X~)^-1 D and X'X = D^-1 X~'X~ D^-1.
    for (int j = 0; j < k; ++j)
        for (int l = 0; l < n; ++l) {
            double &b = byColumn ? out.b->mat[j][l] : out.b->mat[l][j];
            b = std::ldexp(b, sx[j] - sy[l]);
        }
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            if (out.xtxInv)
                out.xtxInv->mat[i][j] = std::ldexp(out.xtxInv->mat[i][j], sx[i] + sx[j]);
            if (out.xtx)
                out.xtx->mat[i][j] = std::ldexp(out.xtx->mat[i][j], -sx[i] - sx[j]);
        }
}

void fnOlsc(YvValue *rtn, YvValue *args, int count) { Ols(rtn, args, count, true, false); }
void fnOlsr(YvValue *rtn, YvValue *args, int count) { Ols(rtn, args, count, false, false); }
void fnOls2c(YvValue *rtn, YvValue *args, int count) { Ols(rtn, args, count, true, true); }
void fnOls2r(YvValue *rtn, YvValue *args, int count) { Ols(rtn, args, count, false, true); }

} // namespace

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kLeastSquaresEntries[] = {
    {"ccc$ols2c", fnOls2c, 1},
    {"ccc$ols2r", fnOls2r, 1},
    {"ccc$olsc", fnOlsc, 1},
    {"ccc$olsr", fnOlsr, 1},
};
// clang-format on
const BuiltinTable kLeastSquaresBuiltins = kLeastSquaresEntries;
