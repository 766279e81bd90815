// GAUSS-dialect indexing: 1-based indices (0 meaning all elements, a
// descending range meaning the elements in reverse order) and the rules for
// what a GAUSS index may be applied to.
#include <cmath>
#include <cstdlib>

#include "base/intmath.h"
#include "runtime/indexing_internal.h"
#include "runtime/interpreter_internal.h"
#include "runtime/values_internal.h"
#include "yvhost.h"
#include "yvmatrix.h"
#include "yvrunerrors.h"

namespace {

void SetWholeRange(YvValue *v)
{
    YvRunFreeByValue(v);
    *v = YvValue{};
    v->type = YVT_RANGE;
    v->w1 = 0;
    v->w2 = YV_RANGE_TO_END;
}

// The caller reads i out of the index before the call, so freeing v here cannot lose it, even when
// it came from a 1 x 1 matrix. Index 3 is stored as 2, while 0 becomes a range over everything.
// IntSubWrap keeps the smallest int from being undefined behaviour.
void AdjustInt(YvValue *v, int32_t i)
{
    if (i == 0) {
        SetWholeRange(v);
        return;
    }
    YvRunFreeByValue(v);
    v->type = YVT_INT;
    v->w1 = IntSubWrap(i, 1);
}

// A descending range first..last as the row first, first - 1, ..., last.
void DescendingRow(YvValue *v, int first, int last)
{
    int k = first - last + 1;
    YvRunValMatAlloc(v, 1, k);
    for (int j = 0; j < k; ++j)
        v->mat[0][j] = first - j;
}

// The number of elements an index selects from an array of count elements.
int64_t SelectedCount(const YvValue *index, int count)
{
    switch (YvValType(index)) {
    case YVT_MATRIX:
        return static_cast<int64_t>(index->w1) * index->w2;
    case YVT_RANGE:
        if (index->w2 == YV_RANGE_TO_END)
            return static_cast<int64_t>(count) - index->w1 + 1;
        return std::llabs(static_cast<int64_t>(index->w2) - index->w1) + 1;
    case YVT_INT:
    case YVT_DOUBLE:
        return 1;
    default:
        return 0;
    }
}

bool IsArrayValue(const YvValue *v) { return YvValType(v) == YVT_ARRAY && !YvValIsAddress(v); }

} // namespace

void doCheckIndexGauss(YvValue *index)
{
    if (YvValType(index) == YVT_VECTOR)
        YvRunDoIndexVector(index, nullptr);
    switch (YvValType(index)) {
    case YVT_INT:
        AdjustInt(index, index->w1);
        return;
    case YVT_DOUBLE:
        AdjustInt(index, IDoubleToInt(index->d));
        return;
    case YVT_MATRIX:
        if (index->w1 == 1 && index->w2 == 1) {
            AdjustInt(index, IDoubleToInt(index->mat[0][0]));
            return;
        }
        // The subtraction below works in place, so the record is first given its own block. A zero
        // element becomes -1 here; only a scalar or 1 x 1 zero selects everything.
        valMatDup(index);
        if (index->mat && index->w1 > 0 && index->w2 > 0) {
            double *a = index->mat[0];
            size_t n = static_cast<size_t>(index->w1) * static_cast<size_t>(index->w2);
            for (size_t k = 0; k < n; ++k)
                a[k] -= 1.0;
        }
        return;
    case YVT_RANGE: {
        int first = index->w1, last = index->w2;
        if (first == 0 && last == 0) {
            SetWholeRange(index);
            return;
        }
        // A zero at one end is left at zero, so 0..3 and 1..3 both become 0..2. Only 0..0 means
        // the whole range.
        if (first > 0)
            --first;
        if (last > 0)
            --last;
        if (first >= 0 && last >= 0 && first > last) {
            DescendingRow(index, first, last);
            return;
        }
        index->w1 = first;
        index->w2 = last;
        return;
    }
    default:
        return;
    }
}

void doCheckIndexTypeGauss(YvValue *target, YvValue *index, int n)
{
    switch (YvValType(target)) {
    case YVT_STRING:
        // Whatever index was given is discarded, so indexing a string selects all of it.
        SetWholeRange(index);
        break;
    case YVT_MATRIX:
        if (n == 1 && target->w1 > 1 && target->w2 > 1)
            YvRunError(YVERR_VECTOR_EXPECTED, nullptr);
        break;
    case YVT_ARRAY: {
        if (YvValIsAddress(target))
            break;
        if (n == 1 && target->w1 > 1 && IsArrayValue(&target->arr[0]) && target->arr[0].w1 > 1)
            YvRunError(YVERR_VECTOR_EXPECTED, nullptr);
        if (n == 1 && target->w1 == 1 && IsArrayValue(&target->arr[0])) {
            // An array holding just one array is replaced by that inner array. With an owned
            // container the content is moved out: the slot is blanked before the container is
            // freed, and the element takes over the ownership. Otherwise the element is only
            // borrowed.
            YvValue element = target->arr[0];
            if (target->type & YVF_OWNED) {
                target->arr[0] = YvValue{};
                target->arr[0].type = YVT_INT;
                FreeByValue(target);
                element.type |= YVF_OWNED;
            } else {
                element.type &= ~YVF_OWNED;
            }
            *target = element;
        }
        if (!(target->type & YVF_INDEX) && target->w1 > 1 && SelectedCount(index, target->w1) != 1) {
            auto *block = static_cast<YvValue *>(std::calloc(1, sizeof(YvValue)));
            if (!block)
                YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
            // The record moves into a one-item block flagged YVF_INDEX. doIndexArray then applies
            // the index to that item, so the selection comes back nested inside an outer array. An
            // index that selects exactly one element skips this.
            block[0] = *target;
            YvValue wrapper{};
            wrapper.type = YVT_ARRAY | YVF_INDEX | YVF_OWNED;
            wrapper.w1 = 1;
            wrapper.arr = block;
            *target = wrapper;
        }
        break;
    }
    default:
        break;
    }
    // Indices are zero-based from here on, and the reports add this base back, so position 4 is
    // shown as 5.
    s_iIndexBase = 1;
}
