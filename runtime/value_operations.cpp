// Value operations of the run time that may raise: owning deep copies,
// matrix helpers and assignment.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "numerics/element_runs.h"
#include "runtime/indexing_internal.h"
#include "runtime/values_internal.h"
#include "yvhost.h"
#include "yvmatrix.h"
#include "yvrunerrors.h"

// Turns borrowed content into owned content and moves it between records; the owned flag in the
// type word tells whether a record has storage to free. The copying reports lack of memory as
// false, and the callers here turn that into a raised error. Assignment ties the parts together:
// the source is made to own its value, what the target held is freed, then the record is copied
// over and the source loses the flag, so that two records never answer for the same storage.
[[noreturn]] void YvRunOutOfMemory() { YvRunError(YVERR_OUT_OF_MEMORY, nullptr); }

void MakeByValue(YvValue *v)
{
    if (!DeepCopyValue(v))
        YvRunOutOfMemory();
}

void YvRunMakeByValue(YvValue *v)
{
    if (!(v->type & YVF_OWNED))
        MakeByValue(v);
}

extern "C" void YvMakeByValue(YvValue *value) { YvRunMakeByValue(value); }

void YvRunArrayIndexMakeByValue(YvValue *v)
{
    if (!IsArrayNotAddress(v) || !(v->type & YVF_INDEX))
        return;
    YvValue old = *v;
    // Without these flags the copy sees an ordinary borrowed array, while old remembers the
    // element block. When the copy fails, old goes back before the raise, so the block keeps its
    // owner.
    v->type &= ~(YVF_INDEX | YVF_OWNED);
    if (!DeepCopyValue(v)) {
        *v = old;
        YvRunOutOfMemory();
    }
    // Only the element blocks go; the content of the elements was shared and belongs to others.
    if (old.type & YVF_OWNED)
        FreeIndexBlocks(&old);
}

void YvRunValMatAlloc(YvValue *v, int rows, int cols)
{
    v->type = YVT_MATRIX | YVF_OWNED;
    v->w1 = rows;
    v->w2 = cols;
    v->mat = nullptr;
    // An empty matrix has no block, not even row pointers: r x 0 costs no
    // memory in proportion to r.
    if (rows >= 1 && cols >= 1) {
        v->mat = CMatAlloc(rows, cols);
        if (!v->mat) {
            v->w1 = v->w2 = 0;
            YvRunOutOfMemory();
        }
    }
}

void valMatValloc(YvValue *v, int rows, int cols, double x)
{
    YvRunValMatAlloc(v, rows, cols);
    if (!v->mat)
        return;
    // The row pointer read once per row (a store through v->mat[i][j] would
    // make the compiler read it again for every element).
    for (int i = 0; i < rows; ++i)
        FillElements(v->mat[i], static_cast<size_t>(cols), x);
}

void matReassign(YvValue *v, double **block, int rows, int cols)
{
    if (v->type & YVF_OWNED) {
        if (YvValType(v) == YVT_MATRIX) {
            // The block may be the one v already owns, as matRealloc hands it back when the shape
            // fits; freeing it would leave v with a dead pointer.
            if (v->mat && v->mat != block)
                CMatFree(v->mat, v->w1, v->w2);
        } else {
            FreeByValue(v);
        }
    }
    v->type = YVT_MATRIX | YVF_OWNED;
    v->w1 = rows;
    v->w2 = cols;
    v->mat = block;
}

double **NewBlock(int rows, int cols)
{
    if (rows < 1 || cols < 1)
        return nullptr;
    double **m = CMatAlloc(rows, cols);
    if (!m)
        YvRunOutOfMemory();
    return m;
}

double **matRealloc(YvValue *v, int rows, int cols)
{
    if ((v->type & YVF_OWNED) && YvValType(v) == YVT_MATRIX && v->w1 == rows && v->w2 == cols && v->mat)
        return v->mat;
    return NewBlock(rows, cols);
}

void valMatDup(YvValue *v)
{
    if (v->type & YVF_OWNED)
        return;
    double **m = nullptr;
    if (v->w1 >= 1 && v->mat) {
        m = CMatDup(v->mat, v->w1, v->w2);
        if (!m)
            YvRunOutOfMemory();
    }
    v->mat = m;
    v->type |= YVF_OWNED;
}

bool MaterialiseVector(YvValue *v)
{
    YvRunDoIndexVector(v, nullptr);
    return YvValType(v) != YVT_VECTOR;
}

namespace {

void MoveWhole(YvValue *target, YvValue *source)
{
    YvRunFreeVariable(target);
    *target = *source;
    target->type = AssignedType(source->type);
    source->type &= ~YVF_OWNED;
}

} // namespace

void YvRunDoAssignment(YvValue *target, YvValue *source)
{
    if (target == source) {
        target->type = AssignedType(target->type);
        return;
    }
    switch (YvValType(source)) {
    case YVT_INT:
    case YVT_DOUBLE:
        AssignNumber(target, source, YvRunFreeVariable);
        return;
    case YVT_VECTOR:
        if (!MaterialiseVector(source))
            YvRunError(YVERR_CAST_VECTOR, nullptr);
        YvRunDoAssignment(target, source);
        return;
    case YVT_MATRIX:
        if (!(source->type & YVF_OWNED))
            valMatDup(source);
        MoveWhole(target, source);
        return;
    default:
        // An indexed array may carry the owned flag for its element block alone. YvRunMakeByValue
        // would then pass it by with its content still shared, so it becomes an ordinary array
        // first.
        if (IsArrayNotAddress(source) && (source->type & YVF_INDEX))
            YvRunArrayIndexMakeByValue(source);
        YvRunMakeByValue(source);
        MoveWhole(target, source);
        return;
    }
}
