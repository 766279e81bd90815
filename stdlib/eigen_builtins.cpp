// Built-ins for eigenproblems: symmetric, generalised symmetric and general
// eigenvalues and eigenvectors, real and generalised real Schur forms with
// an optional ordering by modulus, and the balancing of a general matrix.
// Each works on copies and writes its outputs through address arguments; a
// kernel that does not converge gives its status and a warning, never an
// error. The symmetric problems take their matrices times a power of 2
// where the elements lie outside the range in which the reduction works as
// it is (kMatrixScaleLimit), and scale the eigenvalues and vectors back.
#include <algorithm>
#include <cmath>

#include "yveigen.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvkernels.h"
#include "yvrunerrors.h"
#include "yvruntime.h"

#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"

namespace {

using namespace builtin;

// What a status result is before the kernel has run.
constexpr int kNotRun = 3;

// Kernel code 2 is a bad argument or missing memory; the arguments are
// checked before, so it can only be memory, which is an error.
void NeedMemory(int code)
{
    if (code == 2)
        YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
}

// At most `most` arguments; the fewest is the registered count.
void NeedCount(int count, int most, const char *name, const char *expected)
{
    if (count > most)
        ArgumentCountError(name, expected, count);
}

// An n x n output, zeroed so that a kernel that stops early leaves no
// uninitialised numbers behind.
void ZeroSquare(YvValue *target, int n)
{
    YvLibValMatMalloc(target, n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            target->mat[i][j] = 0.0;
}

// A 1 x n output of zeros.
void ZeroRow(YvValue *target, int n)
{
    YvLibValMatMalloc(target, 1, n);
    for (int j = 0; j < n; ++j)
        target->mat[0][j] = 0.0;
}

// True when an imaginary part is not exactly 0 (a NaN counts as not 0).
bool AnyComplex(const double *im, int n)
{
    for (int j = 0; j < n; ++j)
        if (!(im[j] == 0.0))
            return true;
    return false;
}

// A NaN or an infinity in the input leaves no eigenvalue to find: the
// kernels either stop and leave zeros behind or go through and give NaN (or
// a finite answer) with a status of success. The status is then 1 and every
// output NaN.
constexpr int kNonFinite = 1;

void NaNOutputs(std::initializer_list<YvValue *> outputs)
{
    for (YvValue *m : outputs)
        if (m)
            FillMatrix(m, std::nan(""));
}

// The eigenvalue rows of a 2 x n work block: 1 x n when all are real, else
// 2 x n with the imaginary parts in row 1.
void GiveEigenvalues(YvValue *target, Mat &work)
{
    const int n = work.c;
    const bool complex = n > 0 && AnyComplex(work.v.mat[1], n);
    YvLibValMatDup(target, work.v.mat, complex ? 2 : 1, n);
}

// The arguments (A, &eval [, &evec]) of "eigensym" and "eigen": a square A
// and distinct outputs; the result says "not run" until the call ends. The
// order of A.
int EigenArgs(YvValue *rtn, YvValue *args, int count, const char *name)
{
    NeedCount(count, 3, name, "2 or 3");
    YvLibCheckSquareMatrix(args, 0, 0);
    DistinctOutputs(args, 1, count - 1, {&args[0]});
    YvValSetInt(rtn, kNotRun);
    return args[0].w1;
}

// eigensym(A, &eval [, &evec]): eigenvalues in decreasing order, the
// eigenvectors in the columns of evec.
void fnEigensym(YvValue *rtn, YvValue *args, int count)
{
    const int n = EigenArgs(rtn, args, count, "eigensym");
    YvValue *eval = args[1].ref;
    ZeroRow(eval, n);
    int code = 0;
    // The eigenvalues of 2^e A are 2^e times those of A, the vectors alike.
    MatrixScale sc = ScaleOf(&args[0], true);
    if (!sc.finite) {
        code = kNonFinite;
        if (count > 2)
            YvLibValMatMalloc(args[2].ref, n, n);
        NaNOutputs({eval, count > 2 ? args[2].ref : nullptr});
    } else if (count < 3) {
        Mat copy = CopyOf(&args[0], sc.e);
        if (n > 0)
            code = IEigenSym(copy.v.mat, n, eval->mat[0], 0);
    } else {
        YvValue *evec = args[2].ref;
        YvLibValMatDup(evec, args[0].mat, n, n);
        ScaleMatrix(evec->mat, n, n, sc.e);
        if (n > 0) {
            code = IEigenSym(evec->mat, n, eval->mat[0], 1);
            MatTranspose(evec->mat, n);
        }
    }
    NeedMemory(code);
    ScaleMatrix(eval->mat, 1, n, -sc.e);
    YvValSetInt(rtn, code);
    if (code != 0)
        YvRunWarning("eigensym", YV_WARN_ITERATIONS);
}

// eigensymgen(A, B, &eval, &evec): A x = lambda B x for a positive definite
// B; 0 ok, 1 no convergence, -1 B not positive definite.
void fnEigensymgen(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckSquareMatrix(args, 0, 0);
    const int n = args[0].w1;
    YvLibCheckMatrixSize(args, 1, 1, n, n);
    DistinctOutputs(args, 2, 3, {&args[0], &args[1]});
    YvValSetInt(rtn, kNotRun);
    Mat b = CopyOf(&args[1]);
    YvValue *eval = args[2].ref, *evec = args[3].ref;
    ZeroRow(eval, n);
    YvLibValMatDup(evec, args[0].mat, n, n);
    if (n < 1) {
        YvValSetInt(rtn, 0);
        return;
    }
    Mat work(1, n);
    int code = kNonFinite;
    // With 2^ea A and 2^eb B the eigenvalues are 2^(ea - eb) times those of
    // A and B, and the vectors, normalised to x'Bx = 1, 2^(-eb/2) times
    // theirs. B is scaled at both ends, as `choleski` scales it, by an even
    // power (its Choleski factor then takes square roots exactly): inside
    // the range its pivots keep the absolute epsilon's verdict.
    MatrixScale sa = ScaleOf(&args[0], true), sb = ScaleOf(&args[1], true);
    const int eb = sb.e & ~1;
    if (!sa.finite || !sb.finite) {
        NaNOutputs({eval, evec});
    } else {
        ScaleMatrix(evec->mat, n, n, sa.e);
        ScaleMatrix(b.v.mat, n, n, eb);
        code = IGenEigVecSym(evec->mat, b.v.mat, eval->mat[0], work.v.mat[0], n);
        NeedMemory(code);
        MatTranspose(evec->mat, n);
        ScaleMatrix(eval->mat, 1, n, eb - sa.e);
        ScaleMatrix(evec->mat, n, n, eb / 2);
    }
    if (code == 0) {
        YvValSetInt(rtn, 0);
    } else if (code == 1) {
        YvValSetInt(rtn, 1);
        YvRunWarning("eigensymgen", YV_WARN_ITERATIONS);
    } else {
        YvValSetInt(rtn, -1);
        YvRunWarning("eigensymgen", YV_WARN_DECOMPOSITION);
    }
}

// The n x n eigenvector columns of a real matrix with complex eigenvalues as
// the 2n x n complex matrix: rows 0..n-1 real parts, n..2n-1 imaginary
// parts; a pair (re in column j, im in column j+1) becomes re + i im and its
// conjugate.
void GiveComplexVectors(YvValue *target, const double *im, int n)
{
    Mat out(2 * n, n);
    out.Fill(0.0);
    double **v = target->mat;
    for (int j = 0; j < n; ++j) {
        if (im[j] == 0.0 || j + 1 >= n) {
            for (int i = 0; i < n; ++i)
                out(i, j) = v[i][j];
            continue;
        }
        for (int i = 0; i < n; ++i) {
            out(i, j) = out(i, j + 1) = v[i][j];
            out(n + i, j) = v[i][j + 1];
            out(n + i, j + 1) = -v[i][j + 1];
        }
        ++j;
    }
    GiveResult(target, out.v);
}

// eigen(A, &eval [, &evec]): eigenvalues of a general matrix, with the
// eigenvectors (each scaled so that its element of largest modulus is 1)
// in the columns of evec.
void fnEigen(YvValue *rtn, YvValue *args, int count)
{
    const int n = EigenArgs(rtn, args, count, "eigen");
    Mat work(2, n);
    work.Fill(0.0);
    int code = 0;
    YvValue *evec = count > 2 ? args[2].ref : nullptr;
    if (evec)
        ZeroSquare(evec, n);
    if (AnyNonFinite(&args[0])) {
        code = kNonFinite;
        for (int j = 0; j < n; ++j)
            work(0, j) = std::nan("");
        NaNOutputs({evec});
    } else if (n > 0) {
        Mat copy = CopyOf(&args[0]);
        if (evec) {
            code = IEigen(copy.v.mat, n, work.v.mat[0], work.v.mat[1], evec->mat);
            if (code == 0)
                EigVecDiv(evec->mat, work.v.mat[0], work.v.mat[1], n);
            MatTranspose(evec->mat, n);
        } else {
            code = IEigen(copy.v.mat, n, work.v.mat[0], work.v.mat[1], nullptr);
        }
    }
    NeedMemory(code);
    GiveEigenvalues(args[1].ref, work);
    if (evec && n > 0 && AnyComplex(work.v.mat[1], n))
        GiveComplexVectors(evec, work.v.mat[1], n);
    YvValSetInt(rtn, code);
    if (code != 0)
        YvRunWarning("eigen", YV_WARN_ITERATIONS);
}

// The optional bounds of an ordered Schur form: eigenvalues whose modulus
// lies in [dmin, dmax] lead; the defaults select nothing.
void SchurBounds(YvValue *args, int count, int first, double *pMin, double *pMax)
{
    *pMin = count > first ? DoubleArg(args, first) : 0.0;
    *pMax = count > first + 1 ? DoubleArg(args, first + 1) : -1.0;
}

// decschur(A, &eval, &S [, &V [, dmin [, dmax]]]): A = V S V' with S quasi
// upper triangular.
void fnDecschur(YvValue *rtn, YvValue *args, int count)
{
    NeedCount(count, 6, "decschur", "3 to 6");
    YvLibCheckSquareMatrix(args, 0, 0);
    const int lastOut = count > 3 ? 3 : 2;
    DistinctOutputs(args, 1, lastOut, {&args[0]});
    double dMin = 0.0, dMax = -1.0;
    SchurBounds(args, count, 4, &dMin, &dMax);
    YvValSetInt(rtn, kNotRun);
    const int n = args[0].w1;
    Mat work(2, n);
    work.Fill(0.0);
    YvValue *s = args[2].ref, *v = lastOut == 3 ? args[3].ref : nullptr;
    YvLibValMatDup(s, args[0].mat, n, n);
    if (v)
        ZeroSquare(v, n);
    int code = 0;
    if (AnyNonFinite(&args[0])) {
        code = kNonFinite;
        work.Fill(std::nan(""));
        NaNOutputs({s, v});
    } else if (n > 0) {
        code = ISchur_lapack(s->mat, n, work.v.mat[0], work.v.mat[1], v ? v->mat : nullptr, dMin, dMax);
    }
    NeedMemory(code);
    GiveEigenvalues(args[1].ref, work);
    YvValSetInt(rtn, code);
    if (code == 1)
        YvRunWarning("decschur", YV_WARN_ITERATIONS);
}

// decschurgen(A, B, &alpha, &beta, &S, &T [, &V1 [, &V2 [, dmin [, dmax]]]]):
// A = V1 S V2', B = V1 T V2'; the eigenvalues are alpha / beta.
void fnDecschurgen(YvValue *rtn, YvValue *args, int count)
{
    // Registered with five fixed arguments, but the sixth (T) is needed.
    if (count < 6)
        ArgumentCountError("decschurgen", "6 to 10", count);
    NeedCount(count, 10, "decschurgen", "6 to 10");
    YvLibCheckSquareMatrix(args, 0, 0);
    const int n = args[0].w1;
    YvLibCheckMatrixSize(args, 1, 1, n, n);
    const int lastOut = count > 7 ? 7 : count - 1;
    DistinctOutputs(args, 2, lastOut, {&args[0], &args[1]});
    double dMin = 0.0, dMax = -1.0;
    SchurBounds(args, count, 8, &dMin, &dMax);
    YvValSetInt(rtn, kNotRun);
    Mat work(2, n);
    work.Fill(0.0);
    YvValue *beta = args[3].ref, *s = args[4].ref, *t = args[5].ref;
    YvValue *v1 = lastOut >= 6 ? args[6].ref : nullptr, *v2 = lastOut >= 7 ? args[7].ref : nullptr;
    ZeroRow(beta, n);
    YvLibValMatDup(s, args[0].mat, n, n);
    YvLibValMatDup(t, args[1].mat, n, n);
    if (v1)
        ZeroSquare(v1, n);
    if (v2)
        ZeroSquare(v2, n);
    int code = 0;
    if (AnyNonFinite(&args[0]) || AnyNonFinite(&args[1])) {
        code = kNonFinite;
        work.Fill(std::nan(""));
        NaNOutputs({beta, s, t, v1, v2});
    } else if (n > 0) {
        code = ISchurGen_lapack(s->mat, n, t->mat, work.v.mat[0], work.v.mat[1], beta->mat[0], v1 ? v1->mat : nullptr,
                                v2 ? v2->mat : nullptr, dMin, dMax);
    }
    NeedMemory(code);
    GiveEigenvalues(args[2].ref, work);
    YvValSetInt(rtn, code);
    if (code == 1)
        YvRunWarning("decschurgen", YV_WARN_ITERATIONS);
}

// gauss::__balance__(A, &d): A balanced by powers of 2, d the scale factors.
void fnBalance(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckSquareMatrix(args, 0, 0);
    DistinctOutputs(args, 1, 1, {&args[0]});
    const int n = args[0].w1;
    Mat out = CopyOf(&args[0]);
    YvValue *d = args[1].ref;
    YvLibValMatMalloc(d, 1, n);
    if (n > 0) {
        for (int j = 0; j < n; ++j)
            d->mat[0][j] = 1.0;
        Balance(out.v.mat, d->mat[0], n, nullptr, nullptr);
    }
    out.Give(rtn);
}

const BuiltinEntry kEigenEntries[] = {
    {"ccc$decschur", fnDecschur, 1}, {"ccccc$decschurgen", fnDecschurgen, 1}, {"cc$eigen", fnEigen, 1},
    {"cc$eigensym", fnEigensym, 1},  {"cccc$eigensymgen", fnEigensymgen, 0},
};

const BuiltinEntry kGaussEigenEntries[] = {
    {"cc$gauss::__balance__", fnBalance, 0},
};

} // namespace

const BuiltinTable kEigenBuiltins{kEigenEntries};
const BuiltinTable kGaussEigenBuiltins{kGaussEigenEntries};
