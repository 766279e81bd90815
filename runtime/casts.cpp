// Casts between value types, in place on one record.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/intmath.h"
#include "runtime/values_internal.h"
#include "yvhost.h"
#include "yvmatrix.h"

namespace {

// Rewrites one YvValue record in place as another type. The int, double, matrix and string casts
// switch on the current type and return 1 on success; an unsuitable value goes through Fail, which
// raises a run error only when fReport is set and yields 0. The old payload is read before the
// record is replaced, an order new cases must keep. A string converts by its raw bytes, never by
// parsing digits. The YvRun functions at the end choose reporting and strictness.
int Fail(const YvValue *v, int fReport, int code)
{
    if (fReport) {
        char subject[YV_TYPESIZE_BUFFER];
        YvRunError(code, SYvGetTypeSize(subject, v));
    }
    return 0;
}

bool IsEmptyMatrix(const YvValue *v) { return v->w1 < 1 || v->w2 < 1 || !v->mat; }

// The scalar a matrix, double, int or string stands for in the int and
// double casts; false when the value has none.
bool ScalarOf(const YvValue *v, int fStrict, double *x)
{
    switch (YvValType(v)) {
    case YVT_MATRIX:
        // Strict casts demand exactly 1 x 1; otherwise any non-empty matrix is represented by its
        // top-left element, so a 2 x 3 matrix passes only when fStrict is 0.
        if (IsEmptyMatrix(v) || (fStrict && (v->w1 != 1 || v->w2 != 1)))
            return false;
        *x = v->mat[0][0];
        return true;
    default:
        return false;
    }
}

// First character of a string as a signed byte; 0 for an empty string,
// false for a string whose characters are missing.
bool FirstCharOf(const YvValue *v, int *c)
{
    // The length is tested before the pointer, so an empty string with a null str still counts as
    // 0 instead of failing.
    if (v->w1 <= 0) {
        *c = 0;
        return true;
    }
    if (!v->str)
        return false;
    *c = static_cast<signed char>(v->str[0]);
    return true;
}

void BecomeScalarMatrix(YvValue *v, double x)
{
    YvRunFreeByValue(v);
    valMatValloc(v, 1, 1, x);
}

// Builds the row first, first + 1, ..., last (1 x 0 when empty).
void BecomeRangeRow(YvValue *v)
{
    int64_t first = v->w1, last = v->w2;
    // Computed in 64 bits so the difference cannot overflow: 2 to 5 gives 4, 5 to 2 gives 0. A
    // negative last also gives 0, even for -3 to -1.
    int64_t n = (last >= 0 && first <= last) ? last - first + 1 : 0;
    // Must precede the narrowing to int: 0 to INT32_MAX has one element more than an int can
    // count.
    if (n > INT32_MAX)
        YvRunOutOfMemory();
    YvRunValMatAlloc(v, 1, static_cast<int>(n));
    for (int64_t j = 0; j < n; ++j)
        v->mat[0][j] = static_cast<double>(first + j);
}

} // namespace

int castToInt(YvValue *v, int fReport, int fStrict)
{
    double x;
    int c;
    switch (YvValType(v)) {
    case YVT_INT:
        return 1;
    case YVT_DOUBLE:
        ReplaceWithInt(v, IDoubleToInt(v->d));
        return 1;
    case YVT_MATRIX:
        if (!ScalarOf(v, fStrict, &x))
            break;
        ReplaceWithInt(v, IDoubleToInt(x));
        return 1;
    case YVT_STRING:
        if (!FirstCharOf(v, &c))
            break;
        // The byte's signed value becomes the int: "A" gives 65, and a first byte of 0xE9 gives
        // -23.
        ReplaceWithInt(v, c);
        return 1;
    case YVT_VECTOR:
        if (!MaterialiseVector(v))
            break;
        // Starts over on the record's new type, so the strict shape rule still applies.
        return castToInt(v, fReport, fStrict);
    default:
        break;
    }
    return Fail(v, fReport, YVERR_CAST_INT);
}

int castToDouble(YvValue *v, int fReport, int fStrict)
{
    double x;
    switch (YvValType(v)) {
    case YVT_INT:
        ReplaceWithDouble(v, static_cast<double>(v->w1));
        return 1;
    case YVT_DOUBLE:
        return 1;
    case YVT_MATRIX:
        if (!ScalarOf(v, fStrict, &x))
            break;
        ReplaceWithDouble(v, x);
        return 1;
    case YVT_STRING: {
        // Up to eight characters become the double's bit pattern, and the zero fill defines the
        // bytes a shorter string lacks. An empty string thus gives 0.0, while "A" does not give
        // 65.
        unsigned char bytes[sizeof(double)] = {};
        size_t n = v->w1 > 0 ? static_cast<size_t>(v->w1) : 0;
        if (n > sizeof bytes)
            n = sizeof bytes;
        if (n > 0 && !v->str)
            break;
        if (n > 0)
            std::memcpy(bytes, v->str, n);
        std::memcpy(&x, bytes, sizeof x);
        ReplaceWithDouble(v, x);
        return 1;
    }
    case YVT_VECTOR:
        if (!MaterialiseVector(v))
            break;
        return castToDouble(v, fReport, fStrict);
    default:
        break;
    }
    return Fail(v, fReport, YVERR_CAST_DOUBLE);
}

int castToMatrix(YvValue *v, int fReport)
{
    int c;
    // Tested before the type, since a null-flagged matrix would otherwise be accepted unchanged
    // below.
    if (v->type & YVF_NULL)
        return Fail(v, fReport, YVERR_CAST_MATRIX);
    switch (YvValType(v)) {
    case YVT_INT:
        BecomeScalarMatrix(v, static_cast<double>(v->w1));
        return 1;
    case YVT_DOUBLE:
        BecomeScalarMatrix(v, v->d);
        return 1;
    case YVT_STRING:
        if (!FirstCharOf(v, &c))
            break;
        BecomeScalarMatrix(v, static_cast<double>(c));
        return 1;
    case YVT_MATRIX:
        return 1;
    case YVT_VECTOR:
        if (!MaterialiseVector(v) || (v->type & YVF_NULL))
            break;
        return castToMatrix(v, fReport);
    case YVT_RANGE:
        BecomeRangeRow(v);
        return 1;
    default:
        break;
    }
    return Fail(v, fReport, YVERR_CAST_MATRIX);
}

int castToString(YvValue *v, int fReport)
{
    unsigned char bytes[sizeof(double)] = {};
    size_t size;
    switch (YvValType(v)) {
    case YVT_STRING:
        return 1;
    case YVT_INT:
        std::memcpy(bytes, &v->w1, sizeof v->w1);
        size = sizeof v->w1;
        break;
    case YVT_DOUBLE:
        std::memcpy(bytes, &v->d, sizeof v->d);
        size = sizeof v->d;
        break;
    case YVT_MATRIX:
        // A matrix without elements has no bytes to give.
        if (IsEmptyMatrix(v))
            return Fail(v, fReport, YVERR_TYPECAST);
        // Only the top-left element is kept, whatever the matrix's size.
        std::memcpy(bytes, &v->mat[0][0], sizeof(double));
        size = sizeof(double);
        break;
    default:
        return Fail(v, fReport, YVERR_TYPECAST);
    }
    // Trailing zero bytes are dropped, so on a little-endian machine int 65 becomes "A" with
    // length 1, and int 0 becomes an empty string.
    size_t len = size;
    while (len > 0 && bytes[len - 1] == 0)
        --len;
    // Allocated before v is freed, so a failure leaves v intact. The zeroed extra byte terminates
    // the string even when all bytes are used.
    auto *s = static_cast<char *>(std::calloc(size + 1, 1));
    if (!s)
        return 0;
    std::memcpy(s, bytes, len);
    YvRunFreeByValue(v);
    v->type = YVT_STRING | YVF_OWNED;
    v->w1 = static_cast<int32_t>(len);
    v->str = s;
    return 1;
}

void castToArray(YvValue *v)
{
    // The guard frees the block if an exception leaves the function before release() hands it to
    // v.
    std::unique_ptr<YvValue, decltype(&std::free)> block(static_cast<YvValue *>(std::calloc(1, sizeof(YvValue))),
                                                         &std::free);
    if (!block)
        YvRunOutOfMemory();
    YvValue element = *v;
    // The element must own its storage before v's record is overwritten, because v is not freed
    // here and the new array is marked as owner.
    YvRunMakeByValue(&element);
    element.type &= ~YVF_CONST;
    *block = element;
    v->type = YVT_ARRAY | YVF_OWNED;
    v->w1 = 1;
    v->w2 = v->w3 = 0;
    v->arr = block.release();
    v->p2 = nullptr;
}

int YvRunCastToInt(YvValue *v) { return castToInt(v, 1, 1); }
int YvRunCastToDouble(YvValue *v) { return castToDouble(v, 1, 1); }
int YvRunCastToMatrix(YvValue *v) { return castToMatrix(v, 1); }

int YvRunCastNonNullTo(YvValue *v, int type)
{
    // Comes before the same-type shortcut, so a matrix with no rows or columns is refused even
    // when a matrix is wanted, unlike in castToMatrix.
    if ((v->type & YVF_NULL) || (YvValType(v) == YVT_MATRIX && (v->w1 < 1 || v->w2 < 1)))
        return 0;
    // Arrays and files must be usable, not merely of the right type.
    if (type == YVT_ARRAY)
        return YvValType(v) == YVT_ARRAY && v->w1 >= 1;
    if (type == YVT_FILE)
        return YvValType(v) == YVT_FILE && v->file != nullptr;
    if (YvValType(v) == type)
        return 1;
    switch (type) {
    case YVT_INT:
        return castToInt(v, 0, 1);
    case YVT_DOUBLE:
        return castToDouble(v, 0, 1);
    case YVT_MATRIX:
        return castToMatrix(v, 0);
    case YVT_STRING:
        return castToString(v, 0);
    case YVT_FUNCTION:
    case YVT_LIBFUNCTION:
        // Either kind of function satisfies a request for the other, and the record is not
        // converted.
        return YvValType(v) == YVT_FUNCTION || YvValType(v) == YVT_LIBFUNCTION;
    default:
        return 0;
    }
}
