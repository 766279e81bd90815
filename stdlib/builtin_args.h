// What every file of built-ins asks of its arguments: type tests, scalar and
// vector access, checked fetches that raise the argument errors, and the
// owned matrix that a built-in fills before handing it to its result.
#ifndef YV_STDLIB_BUILTIN_ARGS_H
#define YV_STDLIB_BUILTIN_ARGS_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <vector>

#include "base/memory_limit.h"
#include "numerics/element_runs.h"
#include "numerics/elementary_vectors.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvlinalg.h"
#include "yvrunerrors.h"

namespace builtin {

// The quiet NaN that built-ins return where a result is missing.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline bool IsNull(const YvValue *v) { return (v->type & YVF_NULL) != 0; }
inline bool Is(const YvValue *v, int type) { return !IsNull(v) && YvValType(v) == type; }
inline bool IsScalar(const YvValue *v) { return Is(v, YVT_INT) || Is(v, YVT_DOUBLE); }
// The value of an int or a double (checked by the caller).
inline double ScalarOf(const YvValue *v) { return Is(v, YVT_INT) ? static_cast<double>(v->w1) : v->d; }

inline bool IsVector(const YvValue *m) { return m->w1 == 1 || m->w2 == 1; }
// Counted in 64 bits: a matrix of two int dimensions may hold more than
// INT_MAX elements.
inline int64_t ElementCount(const YvValue *m) { return static_cast<int64_t>(m->w1) * m->w2; }
// Row i of a matrix (i < rows), or null when it has no columns: an empty
// matrix has no block and no row table, so a loop over the rows of an r x 0
// matrix must not index it. The row of no elements is then the range
// [null, null).
inline double *RowOf(const YvValue *m, int i) { return m->w2 > 0 ? m->mat[i] : nullptr; }
// Element k of a vector, counted along its one row or column.
inline double VectorAt(const YvValue *m, int k) { return m->w1 == 1 ? m->mat[0][k] : m->mat[k][0]; }

// Checked fetches: a wrong type is the argument error of argument i.
inline void MatrixArg(YvValue *args, int i) { YvLibCheckType(YVT_MATRIX, args, i, i); }
inline int IntArg(YvValue *args, int i)
{
    YvLibCheckType(YVT_INT, args, i, i);
    return args[i].w1;
}
inline double DoubleArg(YvValue *args, int i)
{
    YvLibCheckType(YVT_DOUBLE, args, i, i);
    return args[i].d;
}
inline const char *StringArg(YvValue *args, int i)
{
    YvLibCheckType(YVT_STRING, args, i, i);
    return args[i].str ? args[i].str : "";
}

// The record that the address argument i refers to; a type error when the
// argument is not a valid address.
inline YvValue *AddressArg(YvValue *args, int i)
{
    YvValue *a = &args[i];
    if (!YvValIsAddress(a) || !a->w1 || !a->ref)
        YvLibArgTypeError(i + 1, -1, YvValType(a));
    return a->ref;
}

// Address arguments first..last that a built-in writes: each must be an
// address, no two may name the same variable, and none may name a variable
// whose matrix block is one of the inputs' (writing it would free what the
// built-in still reads); the latter two end the run with
// "arguments must be different".
inline void DistinctOutputs(YvValue *args, int first, int last, std::initializer_list<const YvValue *> inputs)
{
    for (int i = first; i <= last; ++i) {
        const YvValue *t = AddressArg(args, i);
        for (int j = first; j < i; ++j)
            if (args[j].ref == t)
                YvRunError(YVERR_SAME_ARGUMENTS, nullptr);
    }
    for (const YvValue *in : inputs)
        if (Is(in, YVT_MATRIX))
            YvLibCheckArrayMatrix(args, first, last, in->mat);
}

// Ends the run with "out of memory": a result or work space that could not
// be allocated.
[[noreturn]] inline void OutOfMemory() { YvRunError(YVERR_OUT_OF_MEMORY, nullptr); }

// A call of found arguments that none of the built-in's forms takes: the line
// "name(): expected arguments expected, found found", then "wrong number of
// arguments".
[[noreturn]] inline void ArgumentCountError(const char *name, const char *expected, int found)
{
    YvRunMessage("%s(): %s arguments expected, %d found", name, expected, found);
    YvRunError(YVERR_ARGUMENT_COUNT, name);
}

// A kernel's result code; a kernel that could not have its work memory ends
// the run with "out of memory".
inline int KernelCode(int code)
{
    if (code == YV_NO_WORK_MEMORY)
        OutOfMemory();
    return code;
}

// A block of n values (none when n is negative), or the run-time error "out
// of memory": past the memory limit, as a matrix of n values would be.
template <typename T>
std::vector<T> Block(int64_t n)
{
    size_t bytes = 0;
    if (!YvMemoryFor(std::max<int64_t>(n, 0), sizeof(T), &bytes))
        OutOfMemory();
    try {
        return std::vector<T>(static_cast<size_t>(std::max<int64_t>(n, 0)));
    } catch (const std::bad_alloc &) {
        OutOfMemory();
    }
}

// Replaces a built-in's result by v, which the result then owns.
inline void GiveResult(YvValue *rtn, YvValue &v)
{
    YvFreeByValue(rtn);
    *rtn = v;
    v = YvValue{};
}

// The absolute value of an int or a double as the result, of the same type
// (the absolute value of INT_MIN wraps to itself, as int arithmetic does);
// false, the result untouched, for any other value.
inline bool GiveScalarAbs(YvValue *rtn, const YvValue *x)
{
    if (Is(x, YVT_INT)) {
        uint32_t u = static_cast<uint32_t>(x->w1);
        YvValSetInt(rtn, static_cast<int32_t>(x->w1 < 0 ? 0u - u : u));
        return true;
    }
    if (Is(x, YVT_DOUBLE)) {
        YvValSetDouble(rtn, std::fabs(x->d));
        return true;
    }
    return false;
}

// A matrix being built; handed to the result record by Give.
struct Mat {
    YvValue v{};
    int r = 0, c = 0;
    Mat(int rows, int cols) : r(rows), c(cols) { YvLibValMatMalloc(&v, rows, cols); }
    Mat(Mat &&o) noexcept : v(o.v), r(o.r), c(o.c) { o.v = YvValue{}; }
    Mat(const Mat &) = delete;
    Mat &operator=(const Mat &) = delete;
    Mat &operator=(Mat &&o) noexcept
    {
        if (this != &o) {
            YvFreeByValue(&v);
            v = o.v;
            r = o.r;
            c = o.c;
            o.v = YvValue{};
        }
        return *this;
    }
    // A run-time error that unwinds past an unfinished result frees it.
    ~Mat() { YvFreeByValue(&v); }
    double &operator()(int i, int j) { return v.mat[i][j]; }
    void Fill(double x)
    {
        if (c < 1) // no elements, whatever the rows
            return;
        // A row pointer is read once per row: through v.mat[i][j], every
        // store of an element would make the compiler read it again.
        for (int i = 0; i < r; ++i)
            FillElements(v.mat[i], static_cast<size_t>(c), x);
    }
    void Give(YvValue *rtn) { GiveResult(rtn, v); }
};

// An empty matrix (no rows or no columns) has no block and no row table, so
// no loop may take one of its row pointers. A built-in whose result is such
// an r x c matrix gives it here before any loop over rows: true when r or c
// is 0 and the empty result was given.
inline bool GiveIfEmpty(YvValue *rtn, int r, int c)
{
    if (r > 0 && c > 0)
        return false;
    Mat(r, c).Give(rtn);
    return true;
}

// A function of one double as a built-in, for functions that also come as a
// run over n elements at a time (those of numerics/elementary_vectors.h): a
// matrix gives the matrix of the function of its elements through run,
// anything else goes by YvFnDouble's rules through f.
inline void ElementRunBuiltin(YvValue *rtn, YvValue *args, double (*f)(double),
                              void (*run)(const double *, double *, int64_t))
{
    const YvValue *x = &args[0];
    if (!Is(x, YVT_MATRIX)) {
        YvFnDouble(rtn, args, f);
        return;
    }
    Mat out(x->w1, x->w2);
    elementsOverMatrix(run, x->mat, out.v.mat, x->w1, x->w2);
    out.Give(rtn);
}

// True when a matrix with elements has its rows end to end in one block
// from row 0, as the run time's matrices do (an extension's may not).
inline bool IsFlat(const YvValue *m)
{
    const int rows = m->w2 > 0 ? m->w1 : 0;
    return rows > 0 && m->mat[rows - 1] == m->mat[0] + static_cast<int64_t>(rows - 1) * m->w2;
}

// Calls run(elements, count) over every element of a matrix: once when its
// rows lie end to end, else once per row; never for an empty matrix.
template <typename Run>
void ForEachRun(const YvValue *m, Run run)
{
    const int rows = m->w2 > 0 ? m->w1 : 0, cols = m->w2;
    if (rows < 1)
        return;
    if (IsFlat(m)) {
        run(static_cast<const double *>(m->mat[0]), static_cast<int64_t>(rows) * cols);
        return;
    }
    for (int i = 0; i < rows; ++i)
        run(static_cast<const double *>(m->mat[i]), static_cast<int64_t>(cols));
}

// True when a matrix holds a NaN or an infinity (never for an empty one).
// The decompositions, inverses and fits scan their input with it: a kernel
// handed such an element may stop early, go through with a status of
// success, or lose the element in a comparison and give a finite answer.
// The scan keeps no dependence from one element to the next (x - x is 0
// for a finite x, NaN otherwise).
inline bool AnyNonFinite(const YvValue *m)
{
    bool found = false;
    ForEachRun(m, [&found](const double *x, int64_t n) {
        double zero = 0.0;
        for (int64_t k = 0; k < n; ++k)
            zero += x[k] - x[k];
        found = found || zero != 0.0;
    });
    return found;
}

// The largest |element| of the n elements at x; *finite is cleared when one
// is a NaN or an infinity (x - x is 0 for a finite x, else NaN). Four
// chains side by side, so that the scan costs little beside a decomposition.
inline double LargestAbs(const double *x, int64_t n, bool *finite)
{
    double m0 = 0.0, m1 = 0.0, m2 = 0.0, m3 = 0.0, z0 = 0.0, z1 = 0.0;
    int64_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const double a0 = std::fabs(x[k]), a1 = std::fabs(x[k + 1]), a2 = std::fabs(x[k + 2]), a3 = std::fabs(x[k + 3]);
        m0 = a0 > m0 ? a0 : m0;
        m1 = a1 > m1 ? a1 : m1;
        m2 = a2 > m2 ? a2 : m2;
        m3 = a3 > m3 ? a3 : m3;
        z0 += (x[k] - x[k]) + (x[k + 1] - x[k + 1]);
        z1 += (x[k + 2] - x[k + 2]) + (x[k + 3] - x[k + 3]);
    }
    for (; k < n; ++k) {
        const double a = std::fabs(x[k]);
        m0 = a > m0 ? a : m0;
        z0 += x[k] - x[k];
    }
    if (z0 + z1 != 0.0)
        *finite = false;
    return std::max(std::max(m0, m1), std::max(m2, m3));
}

// The power of 2 that brings big, the largest |element| of a matrix or a
// variable, into [0.5, 1) when it lies from 2^limit on, or below
// 2^(-limit-1) when small is set; 0 otherwise, and for 0.
inline int ScaleExponent(double big, int limit, bool small)
{
    int e = 0;
    std::frexp(big, &e);
    return big != 0.0 && (e > limit || (small && e < -limit)) ? -e : 0;
}

// The linear algebra built-ins multiply a matrix whose largest element lies
// outside [2^-401, 2^400) by a power of 2 before the kernel runs and scale
// the results back: powers of 2 scale exactly, sums of squares of such
// elements would overflow or sink below the normal range, and the
// symmetric eigen reduction skips rows whose sum of squares is below
// 1e-292, which is negligible only beside elements above about 1e-130.
// Kernels that call a pivot singular by an absolute epsilon (the L U,
// Choleski and L D L' ones) keep that verdict inside the range, where it is
// the one the invert epsilon sets; below 2^-401 every pivot would lie under
// the default epsilon, so a verdict there would say nothing about the
// matrix: such a matrix is scaled up like the others.
constexpr int kMatrixScaleLimit = 400;

// A matrix looked at before a decomposition: whether every element is
// finite, and the exponent that ScaleExponent gives its largest element
// (0 for a matrix that holds a NaN or an infinity).
struct MatrixScale {
    bool finite = true;
    int e = 0;
};

inline MatrixScale ScaleOf(const YvValue *m, bool small, int limit = kMatrixScaleLimit)
{
    MatrixScale s;
    double big = 0.0;
    ForEachRun(m, [&](const double *x, int64_t n) { big = std::max(big, LargestAbs(x, n, &s.finite)); });
    s.e = s.finite ? ScaleExponent(big, limit, small) : 0;
    return s;
}

// The singular value decomposition compares with tolerances relative to
// the largest element, so a matrix scaled for it is brought to [2^397,
// 2^398) rather than to about 1 (still inside the range where the kernels
// work as they are): its small elements then stay normal doubles. Brought
// to about 1, a matrix holding 1e308 and 0.5 has 0.5 as a subnormal, and
// the accumulation of V divides by such elements to infinities.
inline int SvdScaleExponent(const MatrixScale &s) { return s.e != 0 ? s.e + kMatrixScaleLimit - 2 : 0; }

// The r x c elements of m multiplied by 2^e in place (nothing for e = 0).
inline void ScaleMatrix(double **m, int r, int c, int e)
{
    if (e == 0)
        return;
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            m[i][j] = std::ldexp(m[i][j], e);
}

// Every element of a matrix record set to x (nothing for an empty one).
inline void FillMatrix(YvValue *m, double x)
{
    for (int i = 0; i < m->w1 && m->w2 > 0; ++i)
        std::fill(m->mat[i], m->mat[i] + m->w2, x);
}

// A copy of a matrix argument (already checked), times 2^e. Rows are
// copied whole, all at once when they lie end to end: element by element
// through the row pointers, each store makes the compiler read the result's
// row pointer again (1 ns an element, where a block copy takes 0.1 to 0.3).
inline Mat CopyOf(const YvValue *m, int e = 0)
{
    Mat out(m->w1, m->w2);
    const size_t cols = m->w2 > 0 ? static_cast<size_t>(m->w2) : 0;
    const size_t count = m->w1 > 0 ? static_cast<size_t>(m->w1) * cols : 0;
    if (count > 0 && IsFlat(m))
        CopyElements(out.v.mat[0], m->mat[0], count, count * sizeof(double));
    else if (cols > 0)
        for (int i = 0; i < m->w1; ++i)
            CopyElements(out.v.mat[i], m->mat[i], cols, count * sizeof(double));
    ScaleMatrix(out.v.mat, out.r, out.c, e);
    return out;
}

} // namespace builtin

#endif
