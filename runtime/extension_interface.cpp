// Accessors of the extension interface: reading and writing values without
// knowing the record layout, the class of an object, and the run state.
// Null records give 0 or are ignored (except the size functions, which need
// a record).
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "yvcode.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvrunerrors.h"

#include "runtime/interpreter_internal.h"
#include "runtime/values_internal.h"

namespace {

bool IsNull(const YvValue *v) { return (v->type & YVF_NULL) != 0; }

// An int or a double: one row and one column to the size functions.
bool IsScalar(const YvValue *v)
{
    int type = YvValType(v);
    return type == YVT_INT || type == YVT_DOUBLE;
}

bool CastTo(YvValue *v, int type) { return v && YvRunCastNonNullTo(v, type); }

// Elements of a matrix record as an int; a count beyond the int range (a
// matrix may hold more) is refused rather than wrapped.
int ElementCountAsInt(const YvValue *m)
{
    int64_t n = static_cast<int64_t>(m->w1) * m->w2;
    if (n > INT_MAX)
        YvRunError(YVERR_OVERFLOW, "element count");
    return static_cast<int>(n);
}

// Stored rows (index 0) or columns (1) of a file value; 0 when unknown.
int FileDim(const YvValue *v, int k) { return v->dims ? v->dims[k] : 0; }

// Rows (k 0) or columns (1) of a value: a string's and an array's are both
// its length; 0 for a null value and for other types.
int Dim(const YvValue *v, int k)
{
    if (IsNull(v))
        return 0;
    switch (YvValType(v)) {
    case YVT_MATRIX:
        return k == 0 ? v->w1 : v->w2;
    case YVT_STRING:
    case YVT_ARRAY:
        return v->w1;
    case YVT_FILE:
        return FileDim(v, k);
    default:
        return 0;
    }
}

} // namespace

extern "C" {

int YvValGetInt(YvValue *value, int *out)
{
    if (!CastTo(value, YVT_INT))
        return 0;
    if (out)
        *out = value->w1;
    return 1;
}

int YvValGetDouble(YvValue *value, double *out)
{
    if (!CastTo(value, YVT_DOUBLE))
        return 0;
    if (out)
        *out = value->d;
    return 1;
}

double **YvValGetMat(YvValue *value) { return CastTo(value, YVT_MATRIX) ? value->mat : nullptr; }
int YvValGetMatr(YvValue *value) { return CastTo(value, YVT_MATRIX) ? value->w1 : 0; }
int YvValGetMatc(YvValue *value) { return CastTo(value, YVT_MATRIX) ? value->w2 : 0; }
int YvValGetMatrc(YvValue *value) { return CastTo(value, YVT_MATRIX) ? ElementCountAsInt(value) : 0; }

char *YvValGetString(const YvValue *value) { return value && YvValType(value) == YVT_STRING ? value->str : nullptr; }

int YvValGetStringLen(const YvValue *value) { return value && YvValType(value) == YVT_STRING ? value->w1 : 0; }

int YvValGetStringCopy(const YvValue *value, char *buffer, int size)
{
    if (!value || YvValType(value) != YVT_STRING)
        return 0;
    if (!buffer || size < 1)
        return 1;
    size_t n = 0;
    if (value->str && value->w1 > 0)
        n = static_cast<size_t>(value->w1 < size - 1 ? value->w1 : size - 1);
    if (n > 0)
        std::memcpy(buffer, value->str, n);
    buffer[n] = '\0';
    return 1;
}

YvValue *YvValGetArray(const YvValue *value) { return value && YvValType(value) == YVT_ARRAY ? value->arr : nullptr; }

int YvValGetArrayLen(const YvValue *value) { return value && YvValType(value) == YVT_ARRAY ? value->w1 : 0; }

YvValue *YvValGetArrayVal(const YvValue *value, int i)
{
    if (!value || YvValType(value) != YVT_ARRAY || !value->arr || i < 0 || i >= value->w1)
        return nullptr;
    return &value->arr[i];
}

YvValue *YvValGetVal(YvValue *values, int i) { return values + i; }

void YvValSetInt(YvValue *value, int i)
{
    if (!value)
        return;
    YvFreeByValue(value);
    value->type = YVT_INT;
    value->w1 = i;
}

void YvValSetDouble(YvValue *value, double x)
{
    if (!value)
        return;
    YvFreeByValue(value);
    value->type = YVT_DOUBLE;
    value->d = x;
}

void YvValSetString(YvValue *value, const char *text)
{
    if (!value)
        return;
    YvFreeByValue(value);
    char *copy = nullptr;
    size_t length = 0;
    if (text) {
        length = std::strlen(text);
        if (length > 0 && length <= 0x7fffffff) {
            copy = static_cast<char *>(std::malloc(length + 1));
            if (copy)
                std::memcpy(copy, text, length + 1);
        }
    }
    value->type = YVT_STRING | YVF_OWNED;
    value->w1 = copy ? static_cast<int32_t>(length) : 0;
    value->str = copy;
}

void YvValSetNull(YvValue *value)
{
    if (!value)
        return;
    value->type = YVT_INT | YVF_NULL;
    value->w1 = 0;
}

void YvValSetZero(YvValue *value)
{
    if (!value)
        return;
    value->type = YVT_INT;
    value->w1 = 0;
}

int YvValHasType(const YvValue *value, int type) { return value && YvValType(value) == type; }

int YvValHasFlag(const YvValue *value, uint32_t flags) { return value && (value->type & flags) != 0; }

int YvValRows(const YvValue *value) { return Dim(value, 0); }

int YvValColumns(const YvValue *value) { return Dim(value, 1); }

int YvValSizer(const YvValue *value)
{
    if (IsNull(value))
        return 0;
    int type = YvValType(value);
    return IsScalar(value) || type == YVT_STRING || type == YVT_ARRAY ? 1 : YvValRows(value);
}

int YvValSizec(const YvValue *value) { return !IsNull(value) && IsScalar(value) ? 1 : YvValColumns(value); }

int YvValSizerc(const YvValue *value)
{
    if (!IsNull(value) && YvValType(value) == YVT_MATRIX)
        return ElementCountAsInt(value);
    return YvValSizer(value) * YvValSizec(value);
}

YvSymbol *YvValGetClass(const YvValue *object)
{
    return object && YvRunIsLiveObject(object) ? YvRunClassSymbol(object) : nullptr;
}

YvSymbol *YvClassGetBase(const YvSymbol *cls)
{
    if (!cls)
        return nullptr;
    int base = cls->val.w2;
    return base >= 0 && base < YvGetSymTabCount() ? YvRunGlobal(base) : nullptr;
}

int YvRunHasJumpMark(void) { return s_fRunJumpMark != 0; }

} // extern "C"
