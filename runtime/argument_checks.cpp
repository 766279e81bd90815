// Argument checks of built-ins and extension functions. Each check casts in
// place where it can; a failure prints one message naming the running
// built-in and raises a run-time error, which unwinds.
#include "yvext.h"
#include "yvhost.h"
#include "yvrunerrors.h"
#include "yvruntime.h"

#include "runtime/values_internal.h"

namespace {

const char *RunningName()
{
    const char *name = SYvIntFunc();
    return name ? name : "";
}

// "name(): type error in argument n; expected: T, found: D" with the found
// value's description, then YVERR_ARGUMENT.
[[noreturn]] void ValueTypeError(int argument, int expectedType, const YvValue *found)
{
    char description[YV_TYPESIZE_BUFFER];
    SYvGetTypeSize(description, found);
    YvRunMessage("%s(): type error in argument %d; expected: %s, found: %s", RunningName(), argument,
                 SYvGetTypeName(expectedType), description);
    YvRunError(YVERR_ARGUMENT, nullptr);
}

// The argument has the type (and content), or is cast to it in place.
void NeedType(int type, YvValue *args, int i)
{
    YvValue *v = &args[i];
    bool same = !(v->type & YVF_NULL) && YvValType(v) == type;
    if (same && type == YVT_FILE)
        same = v->file != nullptr;
    if (!same && !YvRunCastNonNullTo(v, type))
        ValueTypeError(i + 1, type, v);
}

bool IsEmptyMatrix(const YvValue *v) { return v->w1 < 1 || v->w2 < 1; }

} // namespace

extern "C" {

void YvLibCheckType(int type, YvValue *args, int first, int last)
{
    for (int i = first; i <= last; ++i)
        NeedType(type, args, i);
}

void YvLibCheckMatrixSize(YvValue *args, int first, int last, int rows, int columns)
{
    for (int i = first; i <= last; ++i) {
        NeedType(YVT_MATRIX, args, i);
        const YvValue *v = &args[i];
        bool fits = (rows == 0 || columns == 0) ? IsEmptyMatrix(v) : (v->w1 == rows && v->w2 == columns);
        if (!fits) {
            YvRunMessage("%s(): found matrix[%d][%d] but expected matrix[%d][%d] in argument %d", RunningName(), v->w1,
                         v->w2, rows, columns, i + 1);
            YvRunError(YVERR_SHAPE, nullptr);
        }
    }
}

void YvLibCheckSquareMatrix(YvValue *args, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        NeedType(YVT_MATRIX, args, i);
        const YvValue *v = &args[i];
        if (v->w1 != v->w2) {
            YvRunMessage("%s(): found matrix[%d][%d] but expected square matrix in argument %d", RunningName(), v->w1,
                         v->w2, i + 1);
            YvRunError(YVERR_SHAPE, nullptr);
        }
    }
}

void YvLibCheckArrayMatrix(YvValue *args, int first, int last, double **block)
{
    if (!block)
        return;
    for (int i = first; i <= last; ++i) {
        const YvValue *v = &args[i];
        if (!YvValIsAddress(v) || !v->ref)
            continue;
        const YvValue *target = v->ref;
        if (YvValType(target) == YVT_MATRIX && target->mat == block)
            YvRunError(YVERR_SAME_ARGUMENTS, nullptr);
    }
}

void YvLibArgTypeError(int argument, int expectedType, int foundType)
{
    if (expectedType < 0)
        YvRunMessage("%s(): type error in argument %d; found: %s", RunningName(), argument, SYvGetTypeName(foundType));
    else
        YvRunMessage("%s(): type error in argument %d; expected: %s, found: %s", RunningName(), argument,
                     SYvGetTypeName(expectedType), SYvGetTypeName(foundType));
    YvRunError(YVERR_ARGUMENT, nullptr);
}

void YvLibArgError(int argument)
{
    YvRunMessage("%s(): error in argument %d", RunningName(), argument);
    YvRunError(YVERR_ARGUMENT, nullptr);
}

} // extern "C"
