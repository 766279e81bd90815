// Constructors that make a result record own new content. Each frees what
// the record owned before; bad sizes raise 39, missing memory 4.
#include <cstdlib>
#include <cstring>

#include "base/memory_limit.h"
#include "yvext.h"
#include "yvhost.h"
#include "yvmatrix.h"
#include "yvrunerrors.h"

#include "runtime/values_internal.h"

namespace {

void NeedNonNegative(int n)
{
    if (n < 0)
        YvRunError(YVERR_NEGATIVE_DIMENSION, nullptr);
}

} // namespace

extern "C" {

void YvLibValMatMalloc(YvValue *value, int rows, int columns)
{
    NeedNonNegative(rows);
    NeedNonNegative(columns);
    YvFreeByValue(value);
    YvRunValMatAlloc(value, rows, columns);
}

void YvLibValMatDup(YvValue *value, double **block, int rows, int columns)
{
    NeedNonNegative(rows);
    NeedNonNegative(columns);
    // The copy is made before the old content goes, so that the source may
    // be the record's own matrix.
    YvValue copy{};
    YvRunValMatAlloc(&copy, rows, columns);
    if (copy.mat && columns > 0 && block)
        MatCpy(copy.mat, block, rows, columns);
    YvFreeByValue(value);
    *value = copy;
}

void YvLibValStrMalloc(YvValue *value, int length)
{
    NeedNonNegative(length);
    char *text = nullptr;
    if (length > 0) {
        if (YvMemoryFits(static_cast<size_t>(length) + 1))
            text = static_cast<char *>(std::malloc(static_cast<size_t>(length) + 1));
        if (!text)
            YvRunOutOfMemory();
        text[length] = '\0';
    }
    YvFreeByValue(value);
    value->type = YVT_STRING | YVF_OWNED;
    value->w1 = length;
    value->str = text;
}

void YvLibValArrayCalloc(YvValue *value, int count)
{
    NeedNonNegative(count);
    YvValue *elements = nullptr;
    if (count > 0) {
        size_t bytes = 0;
        if (YvMemoryFor(count, sizeof(YvValue), &bytes))
            elements = static_cast<YvValue *>(std::calloc(1, bytes));
        if (!elements)
            YvRunOutOfMemory();
        for (int i = 0; i < count; ++i)
            elements[i].type = YVF_NULL;
    }
    YvFreeByValue(value);
    value->type = YVT_ARRAY | YVF_OWNED;
    value->w1 = count;
    value->arr = elements;
}

} // extern "C"
