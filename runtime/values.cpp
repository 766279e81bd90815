// Value records: type names, freeing, deep copies, matrix helpers and
// assignment.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/values_internal.h"
#include "yvhost.h"
#include "yvmatrix.h"

namespace {

// Describes, frees, copies and moves value records, steered by the type number and the flags that
// share one word. FreeByValue and DeepCopy are the two recursive walks and must agree on what a
// record owns: a change to what one copies needs the same change in what the other frees. Around
// them, the YvRun forms test the owned flag first, and assignment makes the source own its content
// before it frees the target and moves the record.
const char *const kTypeNames[16] = {
    "??",     "int",      "double", "matrix", "string", "array", "function", "class",
    "vector", "int.func", "range",  "file",   "??",     "??",    "??",       "??",
};

bool IsArrayNotAddress(const YvValue *v) { return YvValType(v) == YVT_ARRAY && !(v->type & YVF_ADDRESS); }

// Frees the element block of an indexed array and, recursively, the element
// blocks of elements that are themselves indexed arrays; content is shared.
void FreeIndexBlocks(YvValue *v)
{
    if (v->arr) {
        for (int i = 0; i < v->w1; ++i) {
            YvValue *e = &v->arr[i];
            if (IsArrayNotAddress(e) && (e->type & YVF_INDEX))
                FreeIndexBlocks(e);
        }
        std::free(v->arr);
    }
    v->arr = nullptr;
    v->w1 = 0;
}

// A lazy index view always owns its index list and owns the matrix it views
// only with the owned flag; freed, it is an empty matrix.
void FreeView(YvValue *v)
{
    if (v->type & YVF_VEC_LIST)
        std::free(v->list);
    // The sizes are still needed to free the matrix, so they are cleared only further down.
    if ((v->type & YVF_OWNED) && v->mat)
        CMatFree(v->mat, v->w1, v->w2);
    v->type = (v->type & ~(YVT_MASK | YVF_VEC_LIST | YVF_VEC_RANGE | YVF_VEC_SCALAR | YVF_OWNED)) | YVT_MATRIX;
    v->w1 = v->w2 = v->w3 = 0;
    v->mat = nullptr;
    v->p2 = nullptr;
}

// Deep copy in place without raising: false (record unchanged, nothing
// allocated) when memory runs out.
bool DeepCopy(YvValue *v);

bool DeepCopyArray(YvValue *v)
{
    int n = v->w1;
    YvValue *src = v->arr;
    // An array without elements needs no block: the copy is owned with a null pointer, and a
    // negative count becomes 0.
    if (n < 1 || !src) {
        v->arr = nullptr;
        v->w1 = n < 0 ? 0 : n;
        v->type = (v->type & ~YVF_INDEX) | YVF_OWNED;
        return true;
    }
    auto *block = static_cast<YvValue *>(std::calloc(static_cast<size_t>(n), sizeof(YvValue)));
    if (!block)
        return false;
    for (int i = 0; i < n; ++i) {
        block[i] = src[i];
        // A failed element is unchanged and still points at the source's content, so it must not
        // be freed. With n = 4 and a failure at i = 2, elements 0 and 1 are freed, then the block;
        // v itself has not been touched yet.
        if (!DeepCopy(&block[i])) {
            for (int j = 0; j < i; ++j)
                FreeByValue(&block[j]);
            std::free(block);
            return false;
        }
    }
    v->arr = block;
    // The copy owns all of its content, so it is no longer an indexed array.
    v->type = (v->type & ~YVF_INDEX) | YVF_OWNED;
    return true;
}

bool DeepCopy(YvValue *v)
{
    switch (YvValType(v)) {
    case YVT_MATRIX:
        if (v->mat) {
            double **m = CMatDup(v->mat, v->w1, v->w2);
            if (!m)
                return false;
            v->mat = m;
        }
        v->type |= YVF_OWNED;
        return true;
    case YVT_STRING:
        if (v->str) {
            // The length rules, not a terminator, so zero bytes inside the text survive. Length 3
            // takes 4 bytes with s[3] = 0; a negative length counts as 0.
            size_t len = v->w1 > 0 ? static_cast<size_t>(v->w1) : 0;
            auto *s = static_cast<char *>(std::malloc(len + 1));
            if (!s)
                return false;
            std::memcpy(s, v->str, len);
            s[len] = '\0';
            v->str = s;
        }
        v->type |= YVF_OWNED;
        return true;
    case YVT_ARRAY:
        // An address refers to an array elsewhere; it is neither followed nor marked as owned.
        if (v->type & YVF_ADDRESS)
            return true;
        return DeepCopyArray(v);
    case YVT_FUNCTION:
        // The bound record is copied one level deep: what it points to stays shared. FreeByValue
        // matches this by freeing the record alone.
        if ((v->type & YVF_MEMBER) && v->bound) {
            auto *b = static_cast<YvValue *>(std::malloc(sizeof(YvValue)));
            if (!b)
                return false;
            *b = *v->bound;
            v->bound = b;
            v->type |= YVF_OWNED;
        }
        return true;
    default:
        return true;
    }
}

} // namespace

[[noreturn]] void YvRunOutOfMemory() { YvRunError(4, nullptr); }

extern "C" const char *SYvGetTypeName(int type)
{
    if (type < 1 || type > 11)
        return "??";
    return kTypeNames[type];
}

// The buffer must hold YV_TYPESIZE_BUFFER characters and is also what is returned. No value gives
// an empty text, a 2 x 3 matrix "matrix[2][3]", a string of length 5 "string[5]".
extern "C" char *SYvGetTypeSize(char *buffer, const YvValue *value)
{
    buffer[0] = '\0';
    if (!value)
        return buffer;
    if (value->type & YVF_NULL) {
        std::strcpy(buffer, "(null)");
        return buffer;
    }
    int type = YvValType(value);
    const char *name = YvValIsAddress(value) ? "address" : SYvGetTypeName(type);
    switch (type) {
    case YVT_MATRIX:
        std::snprintf(buffer, YV_TYPESIZE_BUFFER, "%s[%d][%d]", name, value->w1, value->w2);
        break;
    case YVT_STRING:
    case YVT_ARRAY:
        if (YvValIsAddress(value))
            std::snprintf(buffer, YV_TYPESIZE_BUFFER, "%s", name);
        else
            std::snprintf(buffer, YV_TYPESIZE_BUFFER, "%s[%d]", name, value->w1);
        break;
    case YVT_FILE:
        // The sizes are shown as soon as one of them is not 0: 0 and 4 give "file[0][4]", 0 and 0
        // just "file".
        if (value->dims && (value->dims[0] != 0 || value->dims[1] != 0))
            std::snprintf(buffer, YV_TYPESIZE_BUFFER, "%s[%d][%d]", name, value->dims[0], value->dims[1]);
        else
            std::snprintf(buffer, YV_TYPESIZE_BUFFER, "%s", name);
        break;
    default:
        std::snprintf(buffer, YV_TYPESIZE_BUFFER, "%s", name);
        break;
    }
    return buffer;
}

// Frees nothing, so a record that owns storage must be freed before it comes here.
extern "C" void YvLibValZero(YvValue *value)
{
    value->type = YVT_INT | YVF_NULL;
    value->w1 = 0;
}

// Frees without asking for the owned flag; callers holding a record that may only borrow go
// through YvRunFreeByValue. The type number stays, except that a view ends as a matrix: a freed
// string is an empty string.
void FreeByValue(YvValue *v)
{
    switch (YvValType(v)) {
    case YVT_VECTOR:
        FreeView(v);
        return;
    case YVT_MATRIX:
        if (v->mat)
            CMatFree(v->mat, v->w1, v->w2);
        v->w1 = v->w2 = 0;
        v->mat = nullptr;
        break;
    case YVT_STRING:
        std::free(v->str);
        v->str = nullptr;
        v->w1 = 0;
        break;
    case YVT_ARRAY:
        if (v->type & YVF_ADDRESS)
            break;
        // The elements' content is shared with the array that was indexed, so the walk below would
        // free what others still use.
        if (v->type & YVF_INDEX) {
            FreeIndexBlocks(v);
            break;
        }
        if (v->arr) {
            for (int i = 0; i < v->w1; ++i) {
                YvValue *e = &v->arr[i];
                // An ordinary array owns its elements' content, so they are freed whatever their
                // own flags say.
                FreeByValue(e);
                if (YvValType(e) != YVT_ARRAY)
                    e->type = YVT_INT;
            }
            std::free(v->arr);
        }
        v->arr = nullptr;
        v->w1 = 0;
        break;
    case YVT_FUNCTION:
        if (v->type & YVF_MEMBER) {
            std::free(v->bound);
            v->bound = nullptr;
        }
        break;
    default:
        break;
    }
    v->type &= ~YVF_OWNED;
}

// DeepCopy replaces the pointer without freeing the old storage, so the record must not be its
// owner.
void MakeByValue(YvValue *v)
{
    if (!DeepCopy(v))
        YvRunOutOfMemory();
}

void YvRunFreeByValue(YvValue *v)
{
    // One test for both: a view's index list is its own even when the
    // matrix it views is not.
    if (v->type & (YVF_OWNED | YVF_VEC_LIST)) {
        if (v->type & YVF_OWNED)
            FreeByValue(v);
        else if (YvValType(v) == YVT_VECTOR)
            FreeView(v);
    }
}

void YvRunMakeByValue(YvValue *v)
{
    if (!(v->type & YVF_OWNED))
        MakeByValue(v);
}

extern "C" void YvFreeByValue(YvValue *value) { YvRunFreeByValue(value); }
extern "C" void YvMakeByValue(YvValue *value) { YvRunMakeByValue(value); }

void YvRunArrayIndexMakeByValue(YvValue *v)
{
    if (!IsArrayNotAddress(v) || !(v->type & YVF_INDEX))
        return;
    YvValue old = *v;
    v->type &= ~(YVF_INDEX | YVF_OWNED);
    if (!DeepCopy(v)) {
        *v = old;
        YvRunOutOfMemory();
    }
    if (old.type & YVF_OWNED)
        FreeIndexBlocks(&old);
}

void YvRunValMatAlloc(YvValue *v, int rows, int cols)
{
    v->type = YVT_MATRIX | YVF_OWNED;
    v->w1 = rows;
    v->w2 = cols;
    v->mat = nullptr;
    // The row count alone decides: 0 x 3 keeps a null block, while 3 x 0 still asks for one and
    // treats null as out of memory.
    if (rows >= 1) {
        v->mat = CMatAlloc(rows, cols);
        if (!v->mat) {
            // Leaves an empty matrix behind, so sizes and block agree when the error unwinds.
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
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            v->mat[i][j] = x;
}

void matReassign(YvValue *v, double **block, int rows, int cols)
{
    if (v->type & YVF_OWNED) {
        if (YvValType(v) == YVT_MATRIX) {
            // Must run before the new sizes are stored, since the old block is freed by its old
            // shape.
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

// Leaves v as it is. An owned 2 x 3 asked for 2 x 3 returns its own block, old elements included;
// asked for 3 x 2 it gets a new one. matReassign accepts either.
double **matRealloc(YvValue *v, int rows, int cols)
{
    if ((v->type & YVF_OWNED) && YvValType(v) == YVT_MATRIX && v->w1 == rows && v->w2 == cols && v->mat)
        return v->mat;
    if (rows < 1)
        return nullptr;
    double **m = CMatAlloc(rows, cols);
    if (!m)
        YvRunOutOfMemory();
    return m;
}

// Unlike valMatDup, this does not carry the elements over: a borrowed matrix gets a new block that
// the caller has to fill, while an owned one keeps block and values.
void valMatReuse(YvValue *v)
{
    if (v->type & YVF_OWNED)
        return;
    double **m = nullptr;
    if (v->w1 >= 1) {
        m = CMatAlloc(v->w1, v->w2);
        if (!m)
            YvRunOutOfMemory();
    }
    v->mat = m;
    v->type |= YVF_OWNED;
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

// Materialising a lazy index view belongs to indexing; a build without it
// cannot make vectors, so the reference is weak.
void YvRunDoIndexVector(YvValue *view, YvValue *value) __attribute__((weak));

bool MaterialiseVector(YvValue *v)
{
    // A weak function that was not linked has a null address; false then makes the assignment
    // raise an error.
    if (!YvRunDoIndexVector)
        return false;
    YvRunDoIndexVector(v, nullptr);
    return YvValType(v) != YVT_VECTOR;
}

namespace {

void MoveWhole(YvValue *target, YvValue *source)
{
    // The source may have started as a borrowed copy of the target's value. It is safe to free
    // here only because the callers made the source own its content first.
    YvRunFreeByValue(target);
    *target = *source;
    target->type = source->type & ~(YVF_NULL | YVF_CONST);
    source->type &= ~YVF_OWNED;
}

} // namespace

void YvRunDoAssignment(YvValue *target, YvValue *source)
{
    // Freeing the target would destroy the very value to be stored, so only the flags change.
    if (target == source) {
        target->type &= ~(YVF_NULL | YVF_CONST);
        return;
    }
    switch (YvValType(source)) {
    case YVT_INT:
    case YVT_DOUBLE:
        YvRunFreeByValue(target);
        target->type = source->type & ~(YVF_NULL | YVF_CONST);
        if (YvValType(source) == YVT_INT)
            target->w1 = source->w1;
        else
            target->d = source->d;
        return;
    case YVT_VECTOR:
        if (!MaterialiseVector(source))
            YvRunError(48, nullptr);
        // The source is no longer a view, so this goes one level deep and takes the branch of its
        // new type.
        YvRunDoAssignment(target, source);
        return;
    case YVT_MATRIX:
        if (!(source->type & YVF_OWNED))
            valMatDup(source);
        MoveWhole(target, source);
        return;
    default:
        // Has to come before the owned test below, which an indexed array owning just its element
        // block would pass.
        if (IsArrayNotAddress(source) && (source->type & YVF_INDEX))
            YvRunArrayIndexMakeByValue(source);
        YvRunMakeByValue(source);
        MoveWhole(target, source);
        return;
    }
}
