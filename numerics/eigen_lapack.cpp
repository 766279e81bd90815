// Eigenproblems and Schur forms through LAPACK (dgeev, dsyev, dgees, dgges),
// with the library's own error handler so that a bad argument is reported
// as a failure code instead of ending the process.
//
// LAPACK is loaded when one of these routines is first called, not with the
// library: loading it and the libraries it needs (BLAS, the Fortran run time)
// binds some two thousand symbols, which would be most of the start-up time
// of a short program that never asks for an eigenproblem.
//
// LAPACK works on column-major storage: a row-major matrix copied as it is
// reads as its transpose. Each routine is called twice, a workspace query
// (lwork = -1) first. Fortran passes everything by reference, strings with
// their lengths as hidden trailing arguments, LOGICAL as a 32-bit int.
#include <dlfcn.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "numerics/decomp_work.h"
#include "yveigen.h"
#include "yvlinalg.h"
#include "yvtextwin.h"

extern "C" {

using LapackSelect2 = int (*)(const double *wr, const double *wi);
using LapackSelect3 = int (*)(const double *ar, const double *ai, const double *b);

using LapackDgeev = void (*)(const char *jobvl, const char *jobvr, const int *n, double *a, const int *lda, double *wr,
                             double *wi, double *vl, const int *ldvl, double *vr, const int *ldvr, double *work,
                             const int *lwork, int *info, size_t jobvlLen, size_t jobvrLen);
using LapackDsyev = void (*)(const char *jobz, const char *uplo, const int *n, double *a, const int *lda, double *w,
                             double *work, const int *lwork, int *info, size_t jobzLen, size_t uploLen);
using LapackDgees = void (*)(const char *jobvs, const char *sort, LapackSelect2 select, const int *n, double *a,
                             const int *lda, int *sdim, double *wr, double *wi, double *vs, const int *ldvs,
                             double *work, const int *lwork, int *bwork, int *info, size_t jobvsLen, size_t sortLen);
using LapackDgges = void (*)(const char *jobvsl, const char *jobvsr, const char *sort, LapackSelect3 selctg,
                             const int *n, double *a, const int *lda, double *b, const int *ldb, int *sdim,
                             double *alphar, double *alphai, double *beta, double *vsl, const int *ldvsl, double *vsr,
                             const int *ldvsr, double *work, const int *lwork, int *bwork, int *info, size_t jobvslLen,
                             size_t jobvsrLen, size_t sortLen);

// LAPACK's error handler, replaced: the reference one prints and stops the
// process on a bad argument. Here the routine that called it simply returns
// with its negative info, which the callers below turn into a failure code.
YV_EXPORT void xerbla_(const char *srname, const int *info, size_t srnameLen);
void xerbla_(const char *, const int *, size_t) { }

} // extern "C"

namespace {

// The LAPACK routines called here.
struct Lapack {
    LapackDgeev dgeev = nullptr;
    LapackDsyev dsyev = nullptr;
    LapackDgees dgees = nullptr;
    LapackDgges dgges = nullptr;
};

// The variable that a threaded BLAS (OpenBLAS) reads when it is loaded, set
// to 1 for the load and then given back its old value, so that programs the
// process starts see the environment the user gave it.
class OneThreadForLoad {
public:
    OneThreadForLoad()
    {
        if (const char *old = std::getenv(kVariable)) {
            m_had = true;
            m_old = old;
        }
        setenv(kVariable, "1", 1);
    }
    ~OneThreadForLoad()
    {
        if (m_had)
            setenv(kVariable, m_old.c_str(), 1);
        else
            unsetenv(kVariable);
    }
    OneThreadForLoad(const OneThreadForLoad &) = delete;
    OneThreadForLoad &operator=(const OneThreadForLoad &) = delete;

private:
    static constexpr const char *kVariable = "OPENBLAS_NUM_THREADS";
    bool m_had = false;
    std::string m_old;
};

// The system runs on one thread: a LAPACK whose BLAS is threaded would
// otherwise spread each call over every core (and, on a shared machine, spend
// many times its one-thread CPU time). The library may already be loaded by
// the time the variable is read, so its own call sets the count too; it is
// looked up through the handle, which also searches the libraries LAPACK
// brought in (the BLAS behind it).
void keepToOneThread(void *handle)
{
    using SetThreads = void (*)(int);
    for (const char *name : {"openblas_set_num_threads", "MKL_Set_Num_Threads"})
        if (auto set = reinterpret_cast<SetThreads>(dlsym(handle, name)))
            set(1);
}

// Loads LAPACK by its run-time name, else from where the build found it. The
// handle is kept for the life of the process.
Lapack loadLapack()
{
    Lapack l;
    void *handle = nullptr;
    std::string failure;
    {
        OneThreadForLoad oneThread;
        for (const char *name : {"liblapack.so.3", YV_LAPACK_LIBRARY}) {
            handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (handle)
                break;
            const char *why = dlerror();
            failure = why ? why : name;
        }
    }
    if (handle) {
        keepToOneThread(handle);
        l.dgeev = reinterpret_cast<LapackDgeev>(dlsym(handle, "dgeev_"));
        l.dsyev = reinterpret_cast<LapackDsyev>(dlsym(handle, "dsyev_"));
        l.dgees = reinterpret_cast<LapackDgees>(dlsym(handle, "dgees_"));
        l.dgges = reinterpret_cast<LapackDgges>(dlsym(handle, "dgges_"));
        if (!l.dgeev || !l.dsyev || !l.dgees || !l.dgges) {
            l = Lapack();
            failure = "a routine is missing from it";
        }
    }
    if (!l.dgeev)
        PopErrorMessage(("LAPACK could not be loaded (" + failure + ")").c_str());
    return l;
}

// LAPACK, loaded on the first call; null routines when it could not be.
const Lapack &lapack()
{
    static const Lapack l = loadLapack();
    return l;
}

// The bounds of the ordered Schur forms, read by the selection call-backs.
double s_schurMin = 0.0, s_schurMax = 0.0;

int selectSchur(const double *wr, const double *wi)
{
    const double m = c_abs(*wr, *wi);
    return s_schurMin <= m && m <= s_schurMax;
}

int selectSchurGen(const double *ar, const double *ai, const double *b)
{
    double s = std::abs(*ar);
    if (std::abs(*ai) > s)
        s = std::abs(*ai);
    if (std::abs(*b) > s)
        s = std::abs(*b);
    if (s == 0.0 || *b / s == 0.0)
        return 0;
    const double m = c_abs(*ar / s, *ai / s) / std::abs(*b / s);
    return s_schurMin <= m && m <= s_schurMax;
}

// Copies between a row-major matrix m and a flat n by n array a: column-major
// (a[j n + i] = m[i][j]), or row-major as it is (a[i n + j] = m[i][j]), which
// LAPACK then reads as the transpose.
size_t flatAt(int i, int j, int n, bool columnMajor)
{
    return columnMajor ? static_cast<size_t>(j) * n + i : static_cast<size_t>(i) * n + j;
}

void toArray(double **m, int n, double *a, bool columnMajor)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            a[flatAt(i, j, n, columnMajor)] = m[i][j];
}

void fromArray(const double *a, int n, double **m, bool columnMajor)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[i][j] = a[flatAt(i, j, n, columnMajor)];
}

// The workspace size from a query, at least 1.
int workSize(double w)
{
    if (!(w >= 1.0))
        return 1;
    return w > 2147483647.0 ? 2147483647 : static_cast<int>(w);
}

size_t square(int n) { return static_cast<size_t>(n) * static_cast<size_t>(n); }

// LAPACK's 32-bit integers index the whole matrix.
bool tooLarge(int n) { return square(n) > 2147483647u; }

// The code of a call settled before any work: 2 for a missing argument, a
// negative order or one too large for LAPACK's indexes, 0 for an empty
// matrix, 1 when LAPACK could not be loaded; -1 for a call to carry out.
int settledCode(bool fGiven, int n)
{
    if (!fGiven || n < 0)
        return 2;
    if (n < 1)
        return 0;
    if (tooLarge(n))
        return 2;
    return lapack().dgeev ? -1 : 1;
}

// Work arrays kept from one call to the next (the system runs on one
// thread): fresh arrays of a large matrix's size would fault in every page on
// each call, a good part of the time of a moderate eigenproblem. Slot 0 and 1
// hold matrices, slot 2 the workspace. Null when the memory cannot be had.
double *scratch(int slot, size_t count)
{
    static double *buf[3] = {nullptr, nullptr, nullptr};
    static size_t have[3] = {0, 0, 0};
    if (count > have[slot]) {
        std::free(buf[slot]);
        have[slot] = 0;
        buf[slot] = static_cast<double *>(std::malloc(count * sizeof(double)));
        if (!buf[slot])
            return nullptr;
        have[slot] = count;
    }
    return buf[slot];
}

// A LAPACK routine called as call(work, lwork): first a workspace query
// (lwork = -1), then with the workspace it asked for. 1 when the query set
// info, 2 when the workspace could not be had, else 0 with the routine's
// info in info.
template <class Call>
int callWithWorkspace(const int &info, Call call)
{
    int lwork = -1;
    double query = 0.0;
    call(&query, &lwork);
    if (info != 0)
        return 1;
    lwork = workSize(query);
    double *work = scratch(2, static_cast<size_t>(lwork));
    if (!work)
        return 2;
    call(work, &lwork);
    return 0;
}

// The code of a Schur form from LAPACK's info once the factors are back: -1
// where the eigenvalues could not be reordered, -2 where rounding changed
// which of them the selection takes, 1 for any other nonzero info. The
// failures before it (info < 0 or 1 .. lastFailure) leave the factors
// unread.
bool schurFailed(int info, int lastFailure) { return info < 0 || (info > 0 && info <= lastFailure); }

int schurCode(int info, int notReordered, int selectionChanged)
{
    if (info == notReordered)
        return -1;
    if (info == selectionChanged)
        return -2;
    return info == 0 ? 0 : 1;
}

// The bounds of an ordered Schur form, when dMax >= dMin asks for one.
bool setSchurBounds(double dMin, double dMax)
{
    if (!(dMax >= dMin))
        return false;
    s_schurMin = dMin;
    s_schurMax = dMax;
    return true;
}

} // namespace

extern "C" {

int IEigen_lapack(double **m, int n, double *vRe, double *vIm, double **mEvec)
{
    const int settled = settledCode(m && vRe && vIm, n);
    if (settled >= 0)
        return settled;
    double *a = scratch(0, square(n)), *v = scratch(1, mEvec ? square(n) : 1);
    if (!a || !v)
        return 2;
    toArray(m, n, a, false);
    // LAPACK sees A'. The left eigenvectors u of A' (u^H A' = lambda u^H)
    // are the conjugates of the right eigenvectors of A, and each of them is
    // one contiguous column of vl: a row of mEvec.
    const char *jobvl = mEvec ? "v" : "n";
    int info = 0, one = 1;
    const int called = callWithWorkspace(info, [&](double *work, const int *lwork) {
        lapack().dgeev(jobvl, "n", &n, a, &n, vRe, vIm, v, mEvec ? &n : &one, nullptr, &one, work, lwork, &info, 1, 1);
    });
    if (called != 0)
        return called;
    if (info != 0)
        return 1;
    if (mEvec) {
        fromArray(v, n, mEvec, false);
        for (int j = 0; j + 1 < n; ++j)
            if (vIm[j] != 0.0) {
                for (int k = 0; k < n; ++k)
                    mEvec[j + 1][k] = -mEvec[j + 1][k];
                ++j;
            }
    }
    return 0;
}

int IEigenSym_lapack(double **m, int n, double *vEval, int fVectors)
{
    const int settled = settledCode(m && vEval, n);
    if (settled >= 0)
        return settled;
    DecompWork<double> a(static_cast<int>(square(n)));
    if (!a)
        return 2;
    toArray(m, n, a.get(), false);
    const char *jobz = fVectors ? "v" : "n";
    int info = 0;
    const int called = callWithWorkspace(info, [&](double *work, const int *lwork) {
        lapack().dsyev(jobz, "l", &n, a.get(), &n, vEval, work, lwork, &info, 1, 1);
    });
    if (called != 0)
        return called;
    if (info != 0)
        return 1;
    // Increasing from LAPACK; decreasing here, the vectors alongside.
    for (int i = 0; i < n / 2; ++i)
        std::swap(vEval[i], vEval[n - 1 - i]);
    if (fVectors)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                m[i][j] = a[(n - 1 - i) * n + j];
    return 0;
}

int ISchur_lapack(double **m, int n, double *vRe, double *vIm, double **mVecs, double dMin, double dMax)
{
    const int settled = settledCode(m && vRe && vIm, n);
    if (settled >= 0)
        return settled;
    const bool ordered = setSchurBounds(dMin, dMax);
    DecompWork<double> a(static_cast<int>(square(n))), vs(mVecs ? static_cast<int>(square(n)) : 1);
    DecompWork<int> bwork(n);
    if (!a || !vs || !bwork)
        return 2;
    toArray(m, n, a.get(), true);
    const char *jobvs = mVecs ? "v" : "n", *sort = ordered ? "s" : "n";
    int info = 0, sdim = 0, one = 1;
    const int called = callWithWorkspace(info, [&](double *work, const int *lwork) {
        lapack().dgees(jobvs, sort, selectSchur, &n, a.get(), &n, &sdim, vRe, vIm, vs.get(), mVecs ? &n : &one, work,
                       lwork, bwork.get(), &info, 1, 1);
    });
    if (called != 0)
        return called;
    if (schurFailed(info, n))
        return 1;
    fromArray(a.get(), n, m, true);
    if (mVecs)
        fromArray(vs.get(), n, mVecs, true);
    return schurCode(info, n + 1, n + 2);
}

int ISchurGen_lapack(double **mA, int n, double **mB, double *vAlphaR, double *vAlphaI, double *vBeta, double **mVSL,
                     double **mVSR, double dMin, double dMax)
{
    const int settled = settledCode(mA && mB && vAlphaR && vAlphaI && vBeta, n);
    if (settled >= 0)
        return settled;
    const bool ordered = setSchurBounds(dMin, dMax);
    const int nn = static_cast<int>(square(n));
    DecompWork<double> a(nn), b(nn), vsl(mVSL ? nn : 1), vsr(mVSR ? nn : 1);
    DecompWork<int> bwork(n);
    if (!a || !b || !vsl || !vsr || !bwork)
        return 2;
    toArray(mA, n, a.get(), true);
    toArray(mB, n, b.get(), true);
    const char *jobvsl = mVSL ? "v" : "n", *jobvsr = mVSR ? "v" : "n", *sort = ordered ? "s" : "n";
    int info = 0, sdim = 0, one = 1;
    const int called = callWithWorkspace(info, [&](double *work, const int *lwork) {
        lapack().dgges(jobvsl, jobvsr, sort, selectSchurGen, &n, a.get(), &n, b.get(), &n, &sdim, vAlphaR, vAlphaI,
                       vBeta, vsl.get(), mVSL ? &n : &one, vsr.get(), mVSR ? &n : &one, work, lwork, bwork.get(), &info,
                       1, 1, 1);
    });
    if (called != 0)
        return called;
    if (schurFailed(info, n + 1))
        return 1;
    fromArray(a.get(), n, mA, true);
    fromArray(b.get(), n, mB, true);
    if (mVSL)
        fromArray(vsl.get(), n, mVSL, true);
    if (mVSR)
        fromArray(vsr.get(), n, mVSR, true);
    return schurCode(info, n + 3, n + 2);
}

} // extern "C"
