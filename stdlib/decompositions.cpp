// Built-ins that decompose matrices, solve linear systems with a
// decomposition and invert: Choleski, L D L' (dense and band), L U, Q R with
// its multiplication and Givens update, symmetric Toeplitz solves, inverses,
// the singular value decomposition, null spaces and generalised inverses.
// Each works on a copy; a numerical failure is a status or the int 0 with a
// warning named after the built-in, never an error. A NaN or an infinity in
// the matrix to decompose or invert is such a failure, found by a scan
// before the kernel runs: kernels handed one may lose it in a comparison and
// give a finite answer. The same scan finds the matrices to be multiplied
// by a power of 2 before the kernel runs (kMatrixScaleLimit); the results
// are scaled back, exactly where they are doubles in the normal range.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "base/intmath.h"
#include "yvdecomp.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvkernels.h"
#include "yvlinalg.h"
#include "yvrunerrors.h"
#include "yvruntime.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

void Failed(const char *name) { YvRunWarning(name, YV_WARN_DECOMPOSITION); }

// Rows of a matrix argument that B must match; the shape error names the
// expected rows with B's own columns.
void NeedRows(YvValue *args, int i, int rows)
{
    MatrixArg(args, i);
    if (args[i].w1 != rows)
        YvLibCheckMatrixSize(args, i, i, rows, std::max(args[i].w2, 1));
}

// The pivot matrix of an interchange sequence: row 1 the sequence, row 0 the
// permutation it makes of 0..n-1 when applied in reverse order.
void FillPivots(YvValue *target, const int *piv, int n)
{
    YvLibValMatMalloc(target, 2, n);
    if (n < 1)
        return;
    double *order = target->mat[0], *seq = target->mat[1];
    for (int k = 0; k < n; ++k) {
        order[k] = k;
        seq[k] = piv[k];
    }
    for (int k = n - 1; k >= 0; --k)
        std::swap(order[k], order[piv[k]]);
}

void fnCholeski(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckSquareMatrix(args, 0, 0);
    MatrixScale sc = ScaleOf(&args[0], true);
    // An even power, so that the factor scales back by a power of 2.
    const int e = sc.e & ~1;
    Mat x = CopyOf(&args[0], e);
    if (!sc.finite || !FPPtDec(x.v.mat, x.r)) {
        Failed("choleski");
        return;
    }
    ScaleMatrix(x.v.mat, x.r, x.c, -e / 2);
    x.Give(rtn);
}

void fnInvertsym(YvValue *rtn, YvValue *args, int count)
{
    YvLibCheckSquareMatrix(args, 0, 0);
    if (count > 1)
        AddressArg(args, 1);
    MatrixScale sc = ScaleOf(&args[0], true);
    Mat x = CopyOf(&args[0], sc.e);
    double logDet = 0.0;
    bool ok = sc.finite;
    if (ok && x.r > 0) {
        ok = KernelCode(ISymInvDet(x.v.mat, x.r, count > 1 ? &logDet : nullptr)) == 0;
    }
    if (ok) {
        // The inverse of 2^e A is 2^-e A^-1.
        ScaleMatrix(x.v.mat, x.r, x.c, sc.e);
        logDet -= x.r * sc.e * std::numbers::ln2;
        x.Give(rtn);
    } else {
        Failed("invertsym");
        logDet = kNaN;
    }
    if (count > 1)
        YvValSetDouble(AddressArg(args, 1), logDet);
}

// The reciprocal pivots of an L D L' decomposition of 2^e A brought back to
// those of A; the largest finite double (or its negative) that marks a
// failed pivot stays, and with stop set nothing after it is touched (the
// band decomposition ends there).
void UnscaleReciprocals(YvValue *d, int e, bool stop)
{
    constexpr double kMark = std::numeric_limits<double>::max();
    for (int j = 0; j < d->w2 && e != 0; ++j) {
        double &x = d->mat[0][j];
        if (x == kMark || x == -kMark) {
            if (stop)
                return;
            continue;
        }
        x = std::ldexp(x, e);
    }
}

void fnDecldl(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckSquareMatrix(args, 0, 0);
    DistinctOutputs(args, 1, 2, {&args[0]});
    YvValue *l = AddressArg(args, 1), *d = AddressArg(args, 2);
    int n = args[0].w1;
    MatrixScale sc = ScaleOf(&args[0], true);
    YvLibValMatDup(l, args[0].mat, n, n);
    ScaleMatrix(l->mat, n, n, sc.e);
    YvLibValMatMalloc(d, 1, n);
    int code = n > 0 ? ILDLdec(l->mat, d->mat[0], n) : 0;
    if (code == 0 && sc.finite)
        YvValSetInt(rtn, 1);
    else
        Failed("decldl");
    UnscaleReciprocals(d, sc.e, false);
    for (int i = 0; i < n; ++i) {
        std::fill(l->mat[i] + i + 1, l->mat[i] + n, 0.0);
        l->mat[i][i] = 1.0;
    }
}

// Whether every element of x is finite.
bool AllFinite(const Mat &x) { return ScaleOf(&x.v, false).finite; }

// Solves column by column in a work vector with solve(d, work), b times
// 2^eb and the reciprocal pivots d (already scaled by 2^ed) in, the
// solution scaled back.
template <typename Solve>
Mat SolveEach(const YvValue *b, const double *d, int n, int eb, int ed, Solve solve)
{
    int c = b->w2;
    Mat x(n, c);
    std::vector<double> work = Block<double>(std::max(n, 1));
    for (int j = 0; j < c && n > 0; ++j) {
        for (int i = 0; i < n; ++i)
            work[i] = eb == 0 ? b->mat[i][j] : std::ldexp(b->mat[i][j], eb);
        solve(d, work.data());
        for (int i = 0; i < n; ++i)
            x(i, j) = work[i];
    }
    ScaleMatrix(x.v.mat, n, c, -eb - ed);
    return x;
}

// The solution is linear in b and in the reciprocal pivots d (a 1 x n row,
// or null). b outside the range of kMatrixScaleLimit is taken times a power
// of 2 (its partial solutions would otherwise sink into the subnormals or
// overflow); where the solution still holds an element that is not finite,
// d outside that range is scaled too and the solution found again, so that
// a solution beyond the doubles is the infinity of its sign rather than
// NaN through Inf - Inf. Within the range nothing is scaled.
template <typename Solve>
void SolveColumns(YvValue *rtn, const YvValue *b, const double *d, int n, Solve solve)
{
    const int eb = ScaleOf(b, true).e;
    Mat x = SolveEach(b, d, n, eb, 0, solve);
    if (!AllFinite(x) && d != nullptr && n > 0) {
        bool finite = true;
        const int ed = ScaleExponent(LargestAbs(d, n, &finite), kMatrixScaleLimit, true);
        if (finite && ed != 0) {
            std::vector<double> scaledD(d, d + n);
            for (double &v : scaledD)
                v = std::ldexp(v, ed);
            x = SolveEach(b, scaledD.data(), n, eb, ed, solve);
        }
    }
    x.Give(rtn);
}

void fnSolveldl(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckSquareMatrix(args, 0, 0);
    int n = args[0].w1;
    YvLibCheckMatrixSize(args, 1, 1, 1, n);
    NeedRows(args, 2, n);
    double **l = args[0].mat;
    SolveColumns(rtn, &args[2], n > 0 ? args[1].mat[0] : nullptr, n,
                 [&](const double *d, double *w) { LDLsolve(l, d, w, w, n); });
}

void fnDecldlband(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    DistinctOutputs(args, 1, 2, {&args[0]});
    YvValue *l = AddressArg(args, 1), *d = AddressArg(args, 2);
    int r = args[0].w1, n = args[0].w2;
    MatrixScale sc = ScaleOf(&args[0], true);
    YvLibValMatDup(l, args[0].mat, r, n);
    ScaleMatrix(l->mat, r, n, sc.e);
    YvLibValMatMalloc(d, 1, n);
    int code = n > 0 ? ILDLbandDec(l->mat, d->mat[0], r, n) : (r > 0 ? 0 : 3);
    if (code == 0 && sc.finite)
        YvValSetInt(rtn, 1);
    else
        Failed("decldlband");
    UnscaleReciprocals(d, sc.e, true);
}

void fnSolveldlband(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckType(YVT_MATRIX, args, 0, 1);
    int r = args[0].w1, n = args[0].w2;
    bool haveD = args[1].w1 > 0 && args[1].w2 > 0;
    if (haveD)
        YvLibCheckMatrixSize(args, 1, 1, 1, n);
    NeedRows(args, 2, n);
    if (r < 1 && n > 0)
        YvLibArgError(1);
    double **l = args[0].mat;
    SolveColumns(rtn, &args[2], haveD ? args[1].mat[0] : nullptr, n,
                 [&](const double *d, double *w) { LDLbandSolve(l, d, w, w, r, n); });
}

void fnDeclu(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckSquareMatrix(args, 0, 0);
    bool pivoting = !(Is(&args[3], YVT_INT) && args[3].w1 == 0);
    int last = pivoting ? 3 : 2;
    DistinctOutputs(args, 1, last, {&args[0]});
    YvValue *l = AddressArg(args, 1), *u = AddressArg(args, 2);
    YvValue *pivotsOut = pivoting ? AddressArg(args, 3) : nullptr;
    int n = args[0].w1;
    MatrixScale sc = ScaleOf(&args[0], true);
    YvLibValMatDup(l, args[0].mat, n, n);
    ScaleMatrix(l->mat, n, n, sc.e);
    YvLibValMatMalloc(u, n, n);
    for (int i = 0; i < n; ++i)
        std::fill(u->mat[i], u->mat[i] + n, 0.0);
    std::vector<int> piv = Block<int>(n);
    int code = 0, sign = 1;
    double logDet = 0.0;
    if (n > 0)
        code = KernelCode(pivoting ? ILUPdec(l->mat, n, piv.data(), &logDet, &sign, u->mat) : ILUPdecNoPiv(l->mat, n));
    if (code != 0 || !sc.finite)
        Failed("declu");
    else
        YvValSetInt(rtn, pivoting && std::abs(sign) == 2 ? 2 : 1);
    double **L = l->mat, **U = u->mat;
    for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j)
            U[i][j] = L[i][j];
        for (int j = i + 1; j < n; ++j) {
            L[i][j] = 0.0;
            U[j][i] = 0.0;
        }
        L[i][i] = 1.0;
    }
    ScaleMatrix(U, n, n, -sc.e);
    if (pivoting)
        FillPivots(pivotsOut, piv.data(), n);
}

// The interchanges that bring the rows of L, a row permutation of a lower
// triangular matrix, into lower triangular order: rows gets the reordered
// row pointers, piv the interchange sequence.
void LowerTriangularOrder(const YvValue *lArg, std::vector<double *> &rows, std::vector<int> &piv)
{
    int n = lArg->w1;
    std::vector<int> lastNonZero = Block<int>(n);
    for (int i = 0; i < n; ++i) {
        rows[i] = lArg->mat[i];
        int j = n - 1;
        while (j > 0 && rows[i][j] == 0.0)
            --j;
        lastNonZero[i] = j;
    }
    for (int k = 0; k < n; ++k) {
        int j = k;
        while (j < n && lastNonZero[j] != k)
            ++j;
        if (j == n) {
            YvRunMessage("solvelu(): no row of argument 1 ends in column %d", k);
            YvLibArgError(1);
        }
        std::swap(rows[k], rows[j]);
        std::swap(lastNonZero[k], lastNonZero[j]);
        piv[k] = j;
    }
}

void fnSolvelu(YvValue *rtn, YvValue *args, int)
{
    bool haveL = !Is(&args[0], YVT_INT) || args[0].w1 != 0;
    bool haveU = !Is(&args[1], YVT_INT) || args[1].w1 != 0;
    int n;
    if (!haveL) {
        YvLibCheckSquareMatrix(args, 1, 1);
        n = args[1].w1;
    } else {
        YvLibCheckSquareMatrix(args, 0, 0);
        n = args[0].w1;
        if (haveU)
            YvLibCheckMatrixSize(args, 1, 1, n, n);
    }
    // Every check comes before the work space: a failed check ends the run
    // at once.
    const bool givenPivots = !(IsScalar(&args[2]) && !Is(&args[2], YVT_DOUBLE));
    if (givenPivots) {
        YvLibCheckMatrixSize(args, 2, 2, 2, n);
        for (int k = 0; k < n; ++k) {
            int p = IDoubleToInt(args[2].mat[1][k]);
            if (p < 0 || p >= n) {
                YvRunMessage("solvelu(): interchange %d of argument 3 is out of range", k);
                YvLibArgError(3);
            }
        }
    }
    NeedRows(args, 3, n);
    std::vector<int> piv = Block<int>(n);
    bool pivots = false, reorder = false;
    if (!givenPivots) {
        reorder = args[2].w1 == -1 && haveL;
    } else {
        for (int k = 0; k < n; ++k)
            piv[k] = IDoubleToInt(args[2].mat[1][k]);
        pivots = true;
    }
    if (n < 1)
        return;
    std::vector<double *> lRows = Block<double *>(n);
    double **l = haveL ? args[0].mat : nullptr;
    if (reorder) {
        LowerTriangularOrder(&args[0], lRows, piv);
        l = lRows.data();
        pivots = true;
    }
    // The solution is 2^(eu - eb) times that of 2^eu U and 2^eb b: b
    // outside the range of kMatrixScaleLimit is scaled into it; where the
    // solution still holds an element that is not finite, U too and the
    // solution found again, so that a solution beyond the doubles is the
    // infinity of its sign rather than NaN through Inf - Inf. Within the
    // range nothing is scaled.
    const MatrixScale sb = ScaleOf(&args[3], true);
    Mat x = CopyOf(&args[3], sb.e);
    KernelCode(LUPsolveEx(l, haveU ? args[1].mat : nullptr, pivots ? piv.data() : nullptr, x.v.mat, n, x.c, 1));
    int e = -sb.e;
    if (haveU && !AllFinite(x)) {
        const MatrixScale su = ScaleOf(&args[1], true);
        if (su.finite && su.e != 0) {
            Mat u = CopyOf(&args[1], su.e);
            x = CopyOf(&args[3], sb.e);
            KernelCode(LUPsolveEx(l, u.v.mat, pivots ? piv.data() : nullptr, x.v.mat, n, x.c, 1));
            e += su.e;
        }
    }
    ScaleMatrix(x.v.mat, x.r, x.c, e);
    x.Give(rtn);
}

void fnDecqr(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    bool pivoting = !(Is(&args[3], YVT_INT) && args[3].w1 == 0);
    DistinctOutputs(args, 1, pivoting ? 3 : 2, {&args[0]});
    YvValue *ht = AddressArg(args, 1), *rt = AddressArg(args, 2);
    YvValue *pivotsOut = pivoting ? AddressArg(args, 3) : nullptr;
    int m = args[0].w1, n = args[0].w2, k = std::min(m, n);
    MatrixScale sc = ScaleOf(&args[0], true);
    YvLibValMatMalloc(ht, n, m);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            ht->mat[j][i] = args[0].mat[i][j];
    ScaleMatrix(ht->mat, n, m, sc.e);
    YvLibValMatMalloc(rt, k, n);
    std::vector<int> piv = Block<int>(n);
    int rank = 0;
    int code = IDecQRt(ht->mat, n, m, pivoting ? piv.data() : nullptr, &rank);
    if (code == 0 && k > 0)
        OutOfMemory();
    if (!sc.finite) {
        code = 0;
        Failed("decqr");
    }
    YvValSetInt(rtn, code);
    double **H = ht->mat, **R = rt->mat;
    for (int i = 0; i < k; ++i) {
        std::fill(R[i], R[i] + n, 0.0);
        for (int j = i; j < n; ++j) {
            R[i][j] = H[j][i];
            H[j][i] = 0.0;
        }
        H[i][i] = 1.0;
    }
    ScaleMatrix(R, k, n, -sc.e);
    if (n > k) {
        // Only the first k rows hold reflections.
        YvValue keep{};
        YvLibValMatDup(&keep, H, k, m);
        GiveResult(ht, keep);
    }
    if (pivoting) {
        for (int j = k; j < n; ++j)
            piv[j] = j;
        FillPivots(pivotsOut, piv.data(), n);
    }
}

void fnDecqrmul(YvValue *rtn, YvValue *args, int count)
{
    MatrixArg(args, 0);
    int k = args[0].w1, m = args[0].w2;
    if (k > m)
        YvLibArgError(1);
    if (count < 2) {
        Mat q(m, m);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
                q(i, j) = i == j;
        if (m > 0) {
            DecQRtMult(args[0].mat, nullptr, m, q.v.mat, m, k);
            MatTranspose(q.v.mat, m);
        }
        q.Give(rtn);
        return;
    }
    NeedRows(args, 1, m);
    Mat x = CopyOf(&args[1]);
    if (m > 0 && x.c > 0)
        DecQRtMul(args[0].mat, nullptr, m, x.v.mat, x.c, k);
    x.Give(rtn);
}

// The matrix that address argument i refers to; argument error otherwise.
YvValue *MatrixTarget(YvValue *args, int i)
{
    YvValue *t = AddressArg(args, i);
    if (!Is(t, YVT_MATRIX))
        YvLibArgError(i + 1);
    return t;
}

void fnDecqrupdate(YvValue *, YvValue *args, int count)
{
    YvValue *q = MatrixTarget(args, 0), *r = MatrixTarget(args, 1);
    int i = IntArg(args, 2);
    int j = count > 3 ? IntArg(args, 3) : 0;
    if (q == r) {
        YvRunError(YVERR_SAME_ARGUMENTS, nullptr);
    }
    int n = q->w2;
    if (q->w1 != n || r->w1 != n) {
        YvRunMessage("decqrupdate(): expected a square Q and R with as many rows");
        YvLibArgError(q->w1 != n ? 1 : 2);
    }
    int c = r->w2;
    if (n < 1 || c < 1)
        return;
    // Rotations between subnormal elements lose their digits, and those
    // between huge ones overflow: R is swept at a scale where neither can.
    MatrixScale sc = ScaleOf(r, true);
    ScaleMatrix(r->mat, n, c, sc.e);
    if (count > 3)
        GivensSweepQRCol(r->mat, n, c, q->mat, n, i, j);
    else
        GivensSweepQRDiag(r->mat, n, c, q->mat, n, 1, i);
    ScaleMatrix(r->mat, n, c, -sc.e);
}

void fnSolvetoeplitz(YvValue *rtn, YvValue *args, int count)
{
    // Every check comes before the work space: a failed check ends the run
    // at once.
    YvValue *a = &args[0];
    const bool scalar = Is(a, YVT_DOUBLE) || Is(a, YVT_INT);
    if (!scalar && !(Is(a, YVT_MATRIX) && (a->w1 == 1 || a->w2 == 1) && a->w1 > 0 && a->w2 > 0))
        YvLibArgTypeError(1, -1, YvValType(a));
    const int p = scalar ? 1 : (a->w1 == 1 ? a->w2 : a->w1);
    int n = IntArg(args, 1);
    MatrixArg(args, 2);
    if (p > n)
        YvLibArgError(2);
    if (args[2].w1 != n)
        YvLibArgError(3);
    if (count > 3)
        AddressArg(args, 3);
    std::vector<double> r = Block<double>(p);
    for (int k = 0; k < p; ++k)
        r[k] = scalar ? ScalarOf(a) : VectorAt(a, k);
    bool finite = true;
    const int e = ScaleExponent(LargestAbs(r.data(), p, &finite), kMatrixScaleLimit, true);
    if (!finite)
        return;
    for (double &rk : r)
        rk = std::ldexp(rk, e);
    Mat x = CopyOf(&args[2]);
    std::vector<double> work = Block<double>(std::max(n, 1));
    if (ToeplitzSolve(r.data(), p, n, x.v.mat, x.c, work.data()) != 0)
        return;
    // The solution with 2^e T is 2^-e times that with T.
    ScaleMatrix(x.v.mat, x.r, x.c, e);
    x.Give(rtn);
    if (count > 3)
        YvValSetDouble(AddressArg(args, 3), work[0] - n * e * std::numbers::ln2);
}

void fnInvert(YvValue *rtn, YvValue *args, int count)
{
    if (count == 2)
        ArgumentCountError("invert", "1 or 3", count);
    YvLibCheckSquareMatrix(args, 0, 0);
    if (count > 2) {
        AddressArg(args, 1);
        AddressArg(args, 2);
    }
    MatrixScale sc = ScaleOf(&args[0], true);
    Mat x = CopyOf(&args[0], sc.e);
    double logDet = 0.0;
    int sign = 1;
    bool ok = sc.finite;
    if (ok && x.r > 0)
        ok = KernelCode(IInvDet(x.v.mat, x.r, count > 2 ? &logDet : nullptr, &sign)) == 0;
    if (ok) {
        // The inverse of 2^e A is 2^-e A^-1.
        ScaleMatrix(x.v.mat, x.r, x.c, sc.e);
        logDet -= x.r * sc.e * std::numbers::ln2;
        x.Give(rtn);
    } else {
        Failed("invert");
        logDet = kNaN;
        sign = 0;
    }
    if (count > 2) {
        YvValSetDouble(AddressArg(args, 1), logDet);
        YvValSetInt(AddressArg(args, 2), sign);
    }
}

void fnDecsvd(YvValue *rtn, YvValue *args, int count)
{
    if (count == 2)
        ArgumentCountError("decsvd", "1, 3 or 4", count);
    MatrixArg(args, 0);
    int m = args[0].w1, n = args[0].w2;
    if (count == 1) {
        Mat w(1, std::min(m, n));
        if (w.c < 1) {
            w.Give(rtn);
            return;
        }
        MatrixScale sc = ScaleOf(&args[0], true);
        if (!sc.finite) {
            Failed("decsvd");
            return;
        }
        Mat a = sc.e != 0 ? CopyOf(&args[0], sc.e) : Mat(0, 0);
        if (KernelCode(ISVDdecVals(sc.e != 0 ? a.v.mat : args[0].mat, m, n, w.v.mat[0])) != 0) {
            Failed("decsvd");
            return;
        }
        ScaleMatrix(w.v.mat, 1, w.c, -sc.e);
        w.Give(rtn);
        return;
    }
    bool wantV = count > 3;
    DistinctOutputs(args, 1, wantV ? 3 : 2, {&args[0]});
    YvValue *u = AddressArg(args, 1), *w = AddressArg(args, 2);
    YvLibValMatMalloc(u, m, n);
    YvLibValMatMalloc(w, 1, n);
    YvValue *v = nullptr;
    if (wantV) {
        v = AddressArg(args, 3);
        YvLibValMatMalloc(v, n, n);
    }
    if (m < 1 || n < 1) {
        // A matrix of no rows: singular values 0 and V the identity.
        FillMatrix(w, 0.0);
        if (v)
            for (int i = 0; i < v->w1; ++i)
                for (int j = 0; j < n; ++j)
                    v->mat[i][j] = i == j;
        return;
    }
    // Code 1 is the kernel's own for a NaN met on the way.
    MatrixScale sc = ScaleOf(&args[0], true);
    sc.e = SvdScaleExponent(sc);
    int code = 1;
    if (sc.finite && m < n) {
        Mat a(n, n), uFull(n, n);
        a.Fill(0.0);
        for (int i = 0; i < m; ++i)
            std::copy(args[0].mat[i], args[0].mat[i] + n, a.v.mat[i]);
        ScaleMatrix(a.v.mat, m, n, sc.e);
        code = IDecSVD(a.v.mat, n, n, w->mat[0], 1, uFull.v.mat, wantV, wantV ? v->mat : nullptr, 1);
        for (int i = 0; i < m; ++i)
            std::copy(uFull.v.mat[i], uFull.v.mat[i] + n, u->mat[i]);
    } else if (sc.finite && sc.e != 0) {
        Mat a = CopyOf(&args[0], sc.e);
        code = IDecSVD(a.v.mat, m, n, w->mat[0], 1, u->mat, wantV, wantV ? v->mat : nullptr, 1);
    } else if (sc.finite) {
        code = IDecSVD(args[0].mat, m, n, w->mat[0], 1, u->mat, wantV, wantV ? v->mat : nullptr, 1);
    }
    ScaleMatrix(w->mat, 1, n, -sc.e);
    if (KernelCode(code) != 0) {
        // What a failed decomposition leaves is partial: nothing of it is
        // handed back as found.
        for (YvValue *t : {u, w, v})
            if (t)
                FillMatrix(t, kNaN);
        Failed("decsvd");
    }
    YvValSetInt(rtn, code);
}

void fnNullspace(YvValue *rtn, YvValue *args, int)
{
    MatrixArg(args, 0);
    int m = args[0].w1, n = args[0].w2;
    if (m < 1 || n < 1) {
        Mat(0, 0).Give(rtn);
        return;
    }
    int big = std::max(m, n), small = std::min(m, n);
    MatrixScale sc = ScaleOf(&args[0], true);
    sc.e = SvdScaleExponent(sc);
    Mat work(big, big);
    work.Fill(0.0);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            if (n > m)
                work(j, i) = args[0].mat[i][j];
            else
                work(i, j) = args[0].mat[i][j];
        }
    // The basis of the null space of 2^e A is that of A.
    ScaleMatrix(work.v.mat, big, big, sc.e);
    int k = !sc.finite ? -1 : INullSpace(work.v.mat, big, small, 0);
    if (k < 0) {
        Failed("nullspace");
        return;
    }
    if (k == 0)
        return;
    Mat out(n > m ? k : m, n > m ? n : k);
    for (int i = 0; i < big; ++i)
        for (int j = 0; j < k; ++j) {
            if (n > m)
                out(j, i) = work(i, j);
            else
                out(i, j) = work(i, j);
        }
    out.Give(rtn);
}

void fnInvertgen(YvValue *rtn, YvValue *args, int count)
{
    MatrixArg(args, 0);
    int mode = count > 1 ? IntArg(args, 1) : 0;
    int m = args[0].w1, n = args[0].w2;
    if (m < 1 || n < 1) {
        Mat(0, 0).Give(rtn);
        return;
    }
    double **a = args[0].mat;
    bool ok = true, singular = false;
    // The result is that of 2^e A times 2^back: the singular value modes
    // (and the fallback of the L U and Choleski ones) scale as the
    // decomposition does.
    MatrixScale sc = ScaleOf(&args[0], true);
    const int svdE = SvdScaleExponent(sc);
    int e = mode == 0 || mode == 1 || mode == 10 ? svdE : sc.e, back = e;
    auto refresh = [&](Mat &x) {
        for (int i = 0; i < n; ++i)
            std::copy(a[i], a[i] + n, x.v.mat[i]);
        ScaleMatrix(x.v.mat, n, n, svdE);
        back = svdE;
    };
    // The symmetric and square modes need a square matrix; checked before
    // anything is allocated, as a failed check ends the run at once.
    if (mode == 1 || mode == 10 || mode == 2 || mode == 20 || mode == 3 || mode == 30)
        YvLibCheckSquareMatrix(args, 0, 0);
    if (!sc.finite) {
        Failed("invertgen");
        return;
    }
    Mat x(0, 0);
    switch (mode) {
    case 0: {
        x = Mat(n, m);
        Mat as = e != 0 ? CopyOf(&args[0], e) : Mat(0, 0);
        ok = MatGenInvert(e != 0 ? as.v.mat : a, m, n, x.v.mat, nullptr) != nullptr;
        break;
    }
    case 4:
    case 40: {
        if (m < n) {
            Failed("invertgen");
            return;
        }
        x = Mat(n, n);
        Mat work(n, m), zeros(1, m);
        zeros.Fill(0.0);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j)
                work(j, i) = a[i][j];
        ScaleMatrix(work.v.mat, n, m, e);
        // (A'A)^-1 of 2^e A is 2^-2e (A'A)^-1.
        back = 2 * e;
        // The rank code 0 is a decomposition without its work memory.
        int code = IOlsQR(work.v.mat, n, m, zeros.v.mat, 1, nullptr, x.v.mat, nullptr);
        if (code == 0)
            OutOfMemory();
        singular = code < 0;
        break;
    }
    case 1:
    case 10:
    case 2:
    case 20:
    case 3:
    case 30:
        x = CopyOf(&args[0], e);
        if (mode == 1 || mode == 10) {
            ok = MatGenInvertSym(x.v.mat, n, x.v.mat, nullptr) != nullptr;
        } else if (mode == 2 || mode == 20) {
            if (KernelCode(IInvert(x.v.mat, n)) != 0) {
                refresh(x);
                Mat g(n, n);
                ok = MatGenInvert(x.v.mat, n, n, g.v.mat, nullptr) != nullptr;
                x = std::move(g);
                singular = true;
            }
        } else if (KernelCode(ISymInv(x.v.mat, n)) != 0) {
            refresh(x);
            ok = MatGenInvertSym(x.v.mat, n, x.v.mat, nullptr) != nullptr;
            singular = true;
        }
        break;
    default:
        Failed("invertgen");
        return;
    }
    if (!ok) {
        Failed("invertgen");
        return;
    }
    ScaleMatrix(x.v.mat, x.r, x.c, back);
    x.Give(rtn);
    if (singular && (mode == 10 || mode == 20 || mode == 30 || mode == 40))
        YvRunWarning("invertgen: singular matrix", -1);
}

} // namespace

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kDecompositionEntries[] = {
    {"c$choleski", fnCholeski, 0},
    {"ccc$decldl", fnDecldl, 0},
    {"ccc$decldlband", fnDecldlband, 0},
    {"cccc$declu", fnDeclu, 0},
    {"cccc$decqr", fnDecqr, 0},
    {"c$decqrmul", fnDecqrmul, 1},
    {"ccc$decqrupdate", fnDecqrupdate, 1},
    {"c$decsvd", fnDecsvd, 1},
    {"c$invert", fnInvert, 1},
    {"c$invertgen", fnInvertgen, 1},
    {"c$invertsym", fnInvertsym, 1},
    {"c$nullspace", fnNullspace, 0},
    {"ccc$solveldl", fnSolveldl, 0},
    {"ccc$solveldlband", fnSolveldlband, 0},
    {"cccc$solvelu", fnSolvelu, 0},
    {"ccc$solvetoeplitz", fnSolvetoeplitz, 1},
};
// clang-format on
const BuiltinTable kDecompositionBuiltins = kDecompositionEntries;
