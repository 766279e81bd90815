// Inline intrinsic functions, evaluated in place on the top stack slot.
#include <cmath>
#include <string>

#include "base/intmath.h"
#include "numerics/elementary_vectors.h"
#include "runtime/indexing_internal.h"
#include "runtime/inline_intrinsics.h"
#include "runtime/interpreter_internal.h"
#include "runtime/print_services.h"
#include "runtime/values_internal.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvprob.h"
#include "yvstdsvc.h"

// Raises YVERR_WRONG_TYPE with "name(type)" or
// "name(type,type)" when second is given. Does not return.
[[noreturn]] static void badInline(const char *name, const YvValue *first, const YvValue *second);

namespace {

// How an int argument is treated: made a double, or kept an int by its own rule.
enum class IntRule { ToDouble, Abs, Square };

// One entry of the element-wise functions. FindElementFunction selects it by inline code, and
// ApplyElementwise then uses the part that suits the slot: f for a double, intRule for an int, run
// or else f for a matrix. errorName goes into the wrong-type error and has no effect on the
// result.
struct ElementFunction {
    double (*f)(double);
    const char *errorName;
    IntRule intRule;
    // f over n elements at a time, or null.
    void (*run)(const double *, double *, int64_t) = nullptr;
};

double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double Exp(double x) { return std::exp(x); }
double Fabs(double x) { return std::fabs(x); } // clears the sign bit, NaN too
double Floor(double x) { return std::floor(x); }
double Log(double x) { return std::log(x); }
// Halves go up, not away from zero: 2.5 gives floor(3.0) = 3, while -2.5 gives floor(-2.0) = -2,
// where std::round would give -3.
double Round(double x) { return std::floor(x + 0.5); }
double Sin(double x) { return std::sin(x); }
double Sqr(double x) { return x * x; }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }
// Rounds toward zero: 2.7 gives 2 through floor, -2.7 gives -2 through ceil. NaN fails the
// comparison with 0.0, so it is tested for by name and comes back from floor as NaN.
double Trunc(double x) { return x >= 0.0 || std::isnan(x) ? std::floor(x) : std::ceil(x); }
double Log10(double x) { return std::log10(x); }

// The element-wise functions by inline code; null where the code is not one.
const ElementFunction *FindElementFunction(int code)
{
    // The entries are static, so the returned pointer stays valid after the call. Those written
    // without a fifth value keep run null and are applied to a matrix one element at a time.
    static const ElementFunction ceilF{Ceil, "ceil", IntRule::ToDouble};
    static const ElementFunction cosF{Cos, "cos", IntRule::ToDouble};
    static const ElementFunction densnF{DDensNormal, "DDensNormal", IntRule::ToDouble};
    static const ElementFunction expF{Exp, "exp", IntRule::ToDouble, expElements};
    static const ElementFunction fabsF{Fabs, "fabs", IntRule::Abs};
    static const ElementFunction floorF{Floor, "floor", IntRule::ToDouble};
    static const ElementFunction logF{Log, "log", IntRule::ToDouble, logElements};
    static const ElementFunction probnF{DProbNormal, "DProbNormal", IntRule::ToDouble, probNormalElements};
    static const ElementFunction quannF{DQuanNormal, "DQuanNormal", IntRule::ToDouble};
    static const ElementFunction roundF{Round, "ROUND", IntRule::ToDouble};
    static const ElementFunction sinF{Sin, "sin", IntRule::ToDouble};
    static const ElementFunction sqrF{Sqr, "SQR", IntRule::Square};
    static const ElementFunction sqrtF{Sqrt, "sqrt", IntRule::ToDouble};
    static const ElementFunction tailnF{DTailProbNormal, "DTailProbNormal", IntRule::ToDouble};
    static const ElementFunction tanF{Tan, "tan", IntRule::ToDouble};
    static const ElementFunction truncF{Trunc, "DTRUNC", IntRule::ToDouble};
    static const ElementFunction gammaF{DGamma, "DGamma", IntRule::ToDouble};
    static const ElementFunction log10F{Log10, "log10", IntRule::ToDouble};
    switch (code) {
    case YVFN_CEIL:
        return &ceilF;
    case YVFN_COS:
        return &cosF;
    case YVFN_DENSN:
        return &densnF;
    case YVFN_EXP:
        return &expF;
    case YVFN_FABS:
        return &fabsF;
    case YVFN_FLOOR:
        return &floorF;
    case YVFN_LOG:
        return &logF;
    case YVFN_PROBN:
        return &probnF;
    case YVFN_QUANN:
        return &quannF;
    case YVFN_ROUND:
        return &roundF;
    case YVFN_SIN:
        return &sinF;
    case YVFN_SQR:
        return &sqrF;
    case YVFN_SQRT:
        return &sqrtF;
    case YVFN_TAILN:
        return &tailnF;
    case YVFN_TAN:
        return &tanF;
    case YVFN_TRUNC:
        return &truncF;
    case YVFN_GAMMA:
        return &gammaF;
    case YVFN_LOG10:
        return &log10F;
    default:
        return nullptr;
    }
}

void ApplyToInt(YvValue *v, const ElementFunction &fn)
{
    const int i = v->w1;
    switch (fn.intRule) {
    case IntRule::Abs:
        // The most negative int has no positive counterpart and stays as it is.
        OverwriteWithInt(v, i < 0 ? IntNegWrap(i) : i);
        return;
    case IntRule::Square:
        // The type of the result depends on the value: 32767 gives the int 1073676289, 32768 gives
        // the double 1073741824.0. The bound keeps i * i well inside a 32-bit int, which would
        // hold squares up to 46340.
        if (i >= -32767 && i <= 32767)
            OverwriteWithInt(v, i * i);
        else
            OverwriteWithDouble(v, static_cast<double>(i) * static_cast<double>(i));
        return;
    case IntRule::ToDouble:
        // The result is a double even where the function returns a whole number: floor of the int
        // 7 leaves 7.0 in the slot.
        OverwriteWithDouble(v, fn.f(static_cast<double>(i)));
        return;
    }
}

// In place when the matrix owns its storage, else into a new owned matrix.
void ApplyToMatrix(YvValue *v, const ElementFunction &fn)
{
    const int rows = v->w1, cols = v->w2;
    // The row pointers are taken before YvRunValMatAlloc gives v new storage; read afterwards,
    // v->mat would be the destination and the input would be lost.
    double **source = v->mat;
    if (!(v->type & YVF_OWNED))
        YvRunValMatAlloc(v, rows, cols);
    // Without rows to read or to write there is nothing to compute, and f is not called.
    if (!source || !v->mat)
        return;
    // For an owned matrix source and v->mat are the same rows, so the block function must cope
    // with input and output in the same memory.
    if (fn.run) {
        elementsOverMatrix(fn.run, source, v->mat, rows, cols);
        return;
    }
    for (int i = 0; i < rows; ++i) {
        const double *from = source[i];
        double *to = v->mat[i];
        for (int j = 0; j < cols; ++j)
            to[j] = fn.f(from[j]);
    }
}

// Expects a settled value: DoFni has already materialised a view. Types without a case here, such
// as strings, end in badInline, which does not return.
void ApplyElementwise(YvValue *v, const ElementFunction &fn)
{
    switch (YvValType(v)) {
    case YVT_DOUBLE:
        v->d = fn.f(v->d);
        return;
    case YVT_INT:
        ApplyToInt(v, fn);
        return;
    case YVT_MATRIX:
        ApplyToMatrix(v, fn);
        return;
    default:
        badInline(fn.errorName, v, nullptr);
    }
}

// The slot becomes the int size; what the value owned is freed.
void ReplaceBySize(YvValue *v, int (*size)(const YvValue *))
{
    // The size must be read first, because ReplaceWithInt frees the storage it describes.
    const int n = size(v);
    ReplaceWithInt(v, n);
}

// Tests without converting: a 1 by 1 matrix passes and stays a matrix, so later code must still
// accept one.
void CheckScalar(YvValue *v)
{
    switch (YvValType(v)) {
    case YVT_INT:
    case YVT_DOUBLE:
        return;
    case YVT_MATRIX:
        if (v->w1 == 1 && v->w2 == 1)
            return;
        break;
    default:
        break;
    }
    YvRunError(YVERR_SCALAR_EXPECTED, nullptr);
}

} // namespace

static void badInline(const char *name, const YvValue *first, const YvValue *second)
{
    char buffer[YV_TYPESIZE_BUFFER];
    std::string text = name ? name : "";
    text += '(';
    // The description is appended to text before the same buffer is used again for second.
    text += SYvGetTypeSize(buffer, first);
    if (second) {
        text += ',';
        text += SYvGetTypeSize(buffer, second);
    }
    text += ')';
    YvRunError(YVERR_WRONG_TYPE, text.c_str());
}

// The slot is both argument and result. A view is settled first, then the element-wise functions
// are tried, and the switch handles the codes they do not cover.
void DoFni(YvValue *top, int code)
{
    // The type switches below have no case for a view, so an unsettled one would be refused as a
    // wrong type. The null value means that nothing is stored into the selection.
    if (YvValType(top) == YVT_VECTOR)
        YvRunDoIndexVector(top, nullptr);

    if (const ElementFunction *fn = FindElementFunction(code)) {
        ApplyElementwise(top, *fn);
        return;
    }
    switch (code) {
    case YVFN_ROWS:
    case YVFN_SIZEOF:
        ReplaceBySize(top, YvValRows);
        return;
    case YVFN_COLUMNS:
        ReplaceBySize(top, YvValColumns);
        return;
    case YVFN_SIZER:
        ReplaceBySize(top, YvValSizer);
        return;
    case YVFN_SIZEC:
        ReplaceBySize(top, YvValSizec);
        return;
    case YVFN_GAUSS_PRINT:
    case YVFN_GAUSS_PRINT_LINE:
        YvRunGaussPrint(top, code == YVFN_GAUSS_PRINT_LINE ? 1 : 0);
        return;
    case YVFN_SCALAR_CHECK:
        CheckScalar(top);
        return;
    // Values other than strings pass through unchanged and raise no error.
    case YVFN_STRING_TO_DOUBLE:
        if (YvValType(top) == YVT_STRING)
            castToDouble(top, 1, 0);
        return;
    case YVFN_SETTLE: // the index was carried out above
        return;
    default:
        return; // codes without a function leave the value as it is
    }
}
