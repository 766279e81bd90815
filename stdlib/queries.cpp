// Built-ins that ask about a value: sizes, types and flags, non-zero and
// missing elements, equality within the fuzziness; the two tolerance
// settings.
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "yvext.h"
#include "yvkernels.h"
#include "yvnan.h"

#include "numerics/element_runs.h"
#include "runtime/answered_builtins.h"
#include "stdlib/builtin_args.h"
#include "stdlib/builtin_table.h"
#include "stdlib/std_builtins_internal.h"

namespace {

using namespace builtin;

// The tolerance in force until fuzziness() changes it, and the one YvStdResetSettings puts back.
constexpr double kFuzzinessAtStart = 1e-13;
// Guards the walk up the base classes against a damaged (cyclic) chain.
constexpr int kMaxClassDepth = 1000;
// Read by isfeq, isdotfeq and truncf, while iseq passes 0 instead. It stays above 0, since
// fnFuzziness stores only positive values.
double s_dFuzziness = kFuzzinessAtStart;

void SetBool(YvValue *rtn, bool b) { YvValSetInt(rtn, b ? 1 : 0); }

// Any element of a matrix value (or the double) for which test holds.
template <typename Test>
bool AnyElement(const YvValue *v, Test test)
{
    // An int value ends at the false below, so a caller for whom ints matter must test them first,
    // as fnAny does.
    if (Is(v, YVT_DOUBLE))
        return test(v->d);
    // Rows without columns (or columns without rows) hold no element, however
    // many there are.
    if (!Is(v, YVT_MATRIX) || v->w1 <= 0 || v->w2 <= 0)
        return false;
    for (int i = 0; i < v->w1; ++i)
        for (int j = 0; j < v->w2; ++j)
            if (test(v->mat[i][j]))
                return true;
    return false;
}

// The element-wise ("dot") tests: a matrix of 1.0 and 0.0, the int test of a
// double, 0 for anything else.
template <typename Test>
void DotTest(YvValue *rtn, YvValue *v, Test test)
{
    // The matrix branch fills a local value and replaces rtn only once every element has been
    // read.
    if (Is(v, YVT_MATRIX)) {
        YvValue out{};
        YvLibValMatMalloc(&out, v->w1, v->w2);
        auto mark = [test](double x) { return test(x) ? 1.0 : 0.0; };
        // The empty case must come first, because the flat branch reads out.mat[0] and v->mat[0],
        // which need a row to exist.
        if (v->w1 < 1 || v->w2 < 1) // no elements (a 1 x 0 matrix has no rows to point at)
            ;
        else if (IsFlat(v) && IsFlat(&out)) // one run, not a call per row of a column
            UnaryElements(out.mat[0], v->mat[0], static_cast<size_t>(v->w1) * static_cast<size_t>(v->w2), mark);
        else
            for (int i = 0; i < v->w1; ++i)
                UnaryElements(out.mat[i], v->mat[i], static_cast<size_t>(v->w2), mark);
        // What rtn held is released before the new matrix is copied over it; the other order would
        // release the result.
        YvFreeByValue(rtn);
        *rtn = out;
    } else {
        SetBool(rtn, Is(v, YVT_DOUBLE) && test(v->d));
    }
}

// A difference beyond the tolerance; a NaN difference is never within it,
// inside matrices as for two scalars.
bool Exceeds(double a, double b, double e) { return !(std::fabs(a - b) <= e); }

// The scalar x is held against each element, stopping at the first one too far off. A matrix
// without elements gives true.
bool MatrixAgainstScalar(const YvValue *m, double x, double e)
{
    for (int i = 0; i < m->w1; ++i)
        for (int j = 0; j < m->w2; ++j)
            if (Exceeds(m->mat[i][j], x, e))
                return false;
    return true;
}

// Here e is only a switch, not a distance: any non-zero value ignores case, 0 compares the exact
// bytes. So "Abc" and "aBC" are equal for isfeq and different for iseq.
bool StringsEqual(const YvValue *a, const YvValue *b, double e)
{
    // Lengths are compared first, so the loop can index both strings up to the one length; two
    // empty strings are equal without a byte being read.
    if (a->w1 != b->w1)
        return false;
    // Read as unsigned char because std::tolower is undefined for negative values other than EOF,
    // which a plain char above 127 could give.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(a->str);
    const unsigned char *q = reinterpret_cast<const unsigned char *>(b->str);
    for (int i = 0; i < a->w1; ++i) {
        int x = p[i], y = q[i];
        if (e != 0) {
            x = std::tolower(x);
            y = std::tolower(y);
        }
        if (x != y)
            return false;
    }
    return true;
}

bool Comparable(const YvValue *v)
{
    return Is(v, YVT_INT) || Is(v, YVT_DOUBLE) || Is(v, YVT_MATRIX) || Is(v, YVT_STRING);
}

} // namespace

void YvStdResetSettings() { s_dFuzziness = kFuzzinessAtStart; }

// Truncates towards zero after moving x away from zero by a relative fuzz, so a value just short
// of an integer reaches it. At 1e-13, 2.9999999999999996 scales to about 3.0000000000003 and floor
// gives 3; its negative takes ceil and gives -3, while 2.5 still gives 2.
static double dTruncf(double x)
{
    double scaled = x * (1 + s_dFuzziness);
    return x < 0 ? std::ceil(scaled) : std::floor(scaled);
}

// Returns 1 or 0 for the whole of both arguments. The cases run from strings through scalars to
// matrices, and each relies on the earlier ones having taken their types away.
static int doIsfeq(YvValue *args, double e)
{
    YvValue *a = &args[0], *b = &args[1];
    if (!Comparable(a))
        YvLibArgError(1);
    if (Is(a, YVT_STRING)) {
        if (!Is(b, YVT_STRING))
            YvLibArgError(1);
        return StringsEqual(a, b, e);
    }
    if (!Comparable(b) || Is(b, YVT_STRING))
        YvLibArgError(2);

    // Two ints are compared exactly, whatever the tolerance: with a fuzziness of 1, the ints 1 and
    // 2 still differ, but 1.0 and 2.0 do not.
    if (Is(a, YVT_INT) && Is(b, YVT_INT))
        return a->w1 == b->w1;
    if (IsScalar(a) && IsScalar(b))
        return std::fabs(ScalarOf(a) - ScalarOf(b)) <= e;
    if (IsScalar(a))
        return MatrixAgainstScalar(b, ScalarOf(a), e);
    if (IsScalar(b))
        return MatrixAgainstScalar(a, ScalarOf(b), e);

    // Two matrices.
    if (a->w1 == 0 || b->w1 == 0)
        return 1;
    // A 1 x 1 matrix is held against every element of the other. This has to precede the size
    // check, which asks for equal dimensions.
    if (a->w1 == 1 && a->w2 == 1)
        return MatrixAgainstScalar(b, a->mat[0][0], e);
    if (b->w1 == 1 && b->w2 == 1)
        return MatrixAgainstScalar(a, b->mat[0][0], e);
    YvLibCheckMatrixSize(args, 1, 1, a->w1, a->w2);
    for (int i = 0; i < a->w1; ++i)
        for (int j = 0; j < a->w2; ++j)
            if (Exceeds(a->mat[i][j], b->mat[i][j], e))
                return 0;
    return 1;
}

// Serves both rows and sizeof in the table below.
static void fnRows(YvValue *rtn, YvValue *args, int) { YvValSetInt(rtn, YvValRows(args)); }
static void fnColumns(YvValue *rtn, YvValue *args, int) { YvValSetInt(rtn, YvValColumns(args)); }
static void fnSizer(YvValue *rtn, YvValue *args, int) { YvValSetInt(rtn, YvValSizer(args)); }
static void fnSizec(YvValue *rtn, YvValue *args, int) { YvValSetInt(rtn, YvValSizec(args)); }
// A matrix of more than INT_MAX elements gives its count as a double.
static void fnSizerc(YvValue *rtn, YvValue *args, int)
{
    if (YvValType(args) == YVT_MATRIX && !(args->type & YVF_NULL)) {
        // The product is taken in 64 bits, as an int would overflow: 50000 x 50000 is 2500000000,
        // above INT_MAX, and is returned as a double.
        int64_t n = static_cast<int64_t>(args->w1) * args->w2;
        if (n > INT_MAX) {
            YvValSetDouble(rtn, static_cast<double>(n));
            return;
        }
    }
    YvValSetInt(rtn, YvValSizerc(args));
}

static void fnIsdouble(YvValue *rtn, YvValue *args, int) { SetBool(rtn, YvValType(args) == YVT_DOUBLE); }
static void fnIsmatrix(YvValue *rtn, YvValue *args, int) { SetBool(rtn, YvValType(args) == YVT_MATRIX); }
static void fnIsstring(YvValue *rtn, YvValue *args, int) { SetBool(rtn, YvValType(args) == YVT_STRING); }
static void fnIsarray(YvValue *rtn, YvValue *args, int) { SetBool(rtn, YvValType(args) == YVT_ARRAY); }
static void fnIsfile(YvValue *rtn, YvValue *args, int) { SetBool(rtn, YvValType(args) == YVT_FILE); }
static void fnIsfunction(YvValue *rtn, YvValue *args, int)
{
    int t = YvValType(args);
    SetBool(rtn, t == YVT_FUNCTION || t == YVT_LIBFUNCTION);
}
// This and isstatic test flag bits in the type word, independently of which type the value has.
static void fnIsaddress(YvValue *rtn, YvValue *args, int) { SetBool(rtn, (args->type & YVF_ADDRESS) != 0); }
static void fnIsstatic(YvValue *rtn, YvValue *args, int) { SetBool(rtn, (args->type & YVF_STATIC) != 0); }

static void fnAny(YvValue *rtn, YvValue *args, int)
{
    // AnyElement answers false for every int, so ints are settled here.
    if (Is(args, YVT_INT)) {
        SetBool(rtn, args->w1 != 0);
        return;
    }
    // NaN != 0 holds, so NaN counts as non-zero.
    SetBool(rtn, AnyElement(args, [](double x) { return x != 0; }));
}

static void fnIsnan(YvValue *rtn, YvValue *args, int)
{
    SetBool(rtn, AnyElement(args, [](double x) { return FIsNaN(x) != 0; }));
}

static void fnIsmissing(YvValue *rtn, YvValue *args, int)
{
    SetBool(rtn, AnyElement(args, [](double x) { return FIsInfOrNaN(x) != 0; }));
}

// The tests of FIsNaN, FIsInf and FIsInfOrNaN written inline, so that a
// matrix's elements go through the vector loops.
static void fnIsdotnan(YvValue *rtn, YvValue *args, int)
{
    // Only NaN differs from itself.
    DotTest(rtn, args, [](double x) { return x != x; });
}

static void fnIsdotinf(YvValue *rtn, YvValue *args, int)
{
    // HUGE_VAL is positive infinity in IEEE arithmetic; fabs brings negative infinity to it.
    DotTest(rtn, args, [](double x) { return std::fabs(x) == HUGE_VAL; });
}

static void fnIsdotmissing(YvValue *rtn, YvValue *args, int)
{
    // Written as a negated <= so that NaN, which fails every comparison, counts as missing along
    // with both infinities.
    DotTest(rtn, args, [](double x) { return !(std::fabs(x) <= DBL_MAX); });
}

static void fnIsfeq(YvValue *rtn, YvValue *args, int) { SetBool(rtn, doIsfeq(args, s_dFuzziness)); }
// The 0 also makes string comparison sensitive to case, see StringsEqual.
static void fnIseq(YvValue *rtn, YvValue *args, int) { SetBool(rtn, doIsfeq(args, 0)); }

static void fnIsdotfeq(YvValue *rtn, YvValue *args, int)
{
    YvValue *a = &args[0], *b = &args[1];
    // With no matrix on either side the answer is the single int of isfeq, strings included.
    if (!Is(a, YVT_MATRIX) && !Is(b, YVT_MATRIX)) {
        fnIsfeq(rtn, args, 2);
        return;
    }
    if (!Is(a, YVT_MATRIX) && !IsScalar(a))
        YvLibArgError(1);
    if (!Is(b, YVT_MATRIX) && !IsScalar(b))
        YvLibArgError(2);
    // m supplies the size of the result: the first matrix, or the only one.
    const YvValue *m = Is(a, YVT_MATRIX) ? a : b;
    // Unlike in doIsfeq, a 1 x 1 matrix is not spread over the other here; two matrices must agree
    // in size.
    if (Is(a, YVT_MATRIX) && Is(b, YVT_MATRIX))
        YvLibCheckMatrixSize(args, 1, 1, a->w1, a->w2);
    double e = s_dFuzziness;
    YvValue out{};
    YvLibValMatMalloc(&out, m->w1, m->w2);
    for (int i = 0; i < m->w1; ++i)
        for (int j = 0; j < m->w2; ++j) {
            double x = Is(a, YVT_MATRIX) ? a->mat[i][j] : ScalarOf(a);
            double y = Is(b, YVT_MATRIX) ? b->mat[i][j] : ScalarOf(b);
            // A NaN difference fails the comparison and gives 0.0.
            out.mat[i][j] = std::fabs(x - y) <= e ? 1.0 : 0.0;
        }
    YvFreeByValue(rtn);
    *rtn = out;
}

static void fnFuzziness(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckType(YVT_DOUBLE, args, 0, 0);
    // Zero, negative values and NaN leave the setting alone, so fuzziness(0) just reports the
    // current tolerance.
    if (args[0].d > 0)
        s_dFuzziness = args[0].d;
    YvValSetDouble(rtn, s_dFuzziness);
}

static void fnInverteps(YvValue *rtn, YvValue *args, int)
{
    YvLibCheckType(YVT_DOUBLE, args, 0, 0);
    // Only 0 means "report without changing"; a negative value is passed on too.
    if (args[0].d != 0)
        SetInvertEps(args[0].d);
    YvValSetDouble(rtn, DGetInvertEps());
}

static void fnTruncf(YvValue *rtn, YvValue *args, int) { YvFnDouble(rtn, args, dTruncf); }

// With one argument, tells whether the value is an object at all; with two, whether its class or
// one of its base classes has the given name.
static void fnIsclass(YvValue *rtn, YvValue *args, int count)
{
    if (count == 1) {
        SetBool(rtn, YvValType(args) == YVT_CLASS);
        return;
    }
    if (count != 2) {
        SetBool(rtn, false);
        return;
    }
    // Checked before the object is looked at, so a name of the wrong type is reported even when
    // the first argument is no object.
    YvLibCheckType(YVT_STRING, args, 1, 1);
    const char *name = args[1].str ? args[1].str : "";
    if (YvValType(&args[0]) != YVT_CLASS) {
        SetBool(rtn, false);
        return;
    }
    // The object's class, then its base classes through the global symbols.
    const YvSymbol *cls = YvValGetClass(&args[0]);
    // Ends at the first match, at a class without a base, or at the depth limit. Names must match
    // exactly, including case.
    for (int depth = 0; cls && depth < kMaxClassDepth; ++depth) {
        if (cls->name && std::strcmp(cls->name, name) == 0) {
            SetBool(rtn, true);
            return;
        }
        cls = YvClassGetBase(cls);
    }
    SetBool(rtn, false);
}

// The built-ins of this file, one per line.
// clang-format off
static const BuiltinEntry kQueryEntries[] = {
    {"c$any", fnAny, 0},
    {"c$columns", fnColumns, 0},
    {"c$fuzziness", fnFuzziness, 0},
    {"c$inverteps", fnInverteps, 0},
    {"c$isaddress", fnIsaddress, 0},
    {"c$isarray", fnIsarray, 0},
    {"c$isclass", fnIsclass, 1},
    {"cc$isdotfeq", fnIsdotfeq, 0},
    {"c$isdotinf", fnIsdotinf, 0},
    {"c$isdotmissing", fnIsdotmissing, 0},
    {"c$isdotnan", fnIsdotnan, 0},
    {"c$isdouble", fnIsdouble, 0},
    {"cc$iseq", fnIseq, 0},
    {"cc$isfeq", fnIsfeq, 0},
    {"c$isfile", fnIsfile, 0},
    {"c$isfunction", fnIsfunction, 0},
    {"c$isint", YvRunIsInt, 0},
    {"c$ismatrix", fnIsmatrix, 0},
    {"c$ismissing", fnIsmissing, 0},
    {"c$isnan", fnIsnan, 0},
    {"c$isstatic", fnIsstatic, 0},
    {"c$isstring", fnIsstring, 0},
    {"c$rows", fnRows, 0},
    {"c$sizec", fnSizec, 0},
    {"c$sizeof", fnRows, 0},
    {"c$sizer", fnSizer, 0},
    {"c$sizerc", fnSizerc, 0},
    {"c$truncf", fnTruncf, 0},
};
// clang-format on
const BuiltinTable kQueryBuiltins = kQueryEntries;
