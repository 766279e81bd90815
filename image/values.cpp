// Value records: type names, freeing (of compiled and of run-time values) and
// deep copies. Nothing here raises an
// error, so the compiler, the program image and the run time share it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/values.h"
#include "yvmatrix.h"

namespace {

// Frees, copies and describes value records, choosing by the type in the type word and then by its
// flags. There are two freeing paths: FreeByValue and its helpers release content and leave a
// usable record, while YvFreeValue also walks class symbol tables and zeroes the whole record.
// DeepCopyValue replaces a record's pointers by copies in place and works with DeepCopyArray, each
// calling the other for nested arrays. Failure is reported by a false result.
const char kTypeNames[16][9] = {
    "??",     "int",      "double", "matrix", "string", "array", "function", "class",
    "vector", "int.func", "range",  "file",   "??",     "??",    "??",       "??",
};

// A lazy index view always owns its index list and owns the matrix it views
// only with the owned flag; freed, it is an empty matrix.
void FreeView(YvValue *v)
{
    if (v->type & YVF_VEC_LIST)
        std::free(v->list);
    // The matrix is freed with its dimensions, so this has to come before w1 and w2 are cleared
    // below.
    if ((v->type & YVF_OWNED) && v->mat)
        CMatFree(v->mat, v->w1, v->w2);
    // Only the type and the view and ownership flags are replaced; other flags of the record
    // survive.
    v->type = (v->type & ~(YVT_MASK | YVF_VEC_LIST | YVF_VEC_RANGE | YVF_VEC_SCALAR | YVF_OWNED)) | YVT_MATRIX;
    v->w1 = v->w2 = v->w3 = 0;
    v->mat = nullptr;
    v->p2 = nullptr;
}

// Frees names, values and then the block itself. YvFreeValue calls this for classes and is called
// back for each symbol, so nested values are freed recursively.
void FreeSymbolTable(YvSymbol *table, int count)
{
    if (!table)
        return;
    for (int i = 0; i < count; ++i) {
        std::free(table[i].name);
        YvFreeValue(&table[i].val);
    }
    std::free(table);
}

} // namespace

// The nameless end record is not counted: three named records and the end give 3. A null table
// gives 0.
int CountFunctionMembers(const YvSymbol *table)
{
    int n = 0;
    while (table && table[n].name)
        ++n;
    return n;
}

bool IsArrayNotAddress(const YvValue *v) { return YvValType(v) == YVT_ARRAY && !(v->type & YVF_ADDRESS); }

void FreeIndexBlocks(YvValue *v)
{
    if (v->arr) {
        for (int i = 0; i < v->w1; ++i) {
            YvValue *e = &v->arr[i];
            // Elements that are not indexed arrays are left alone, because their content belongs
            // to another record. For an indexed array holding a string and an indexed array, two
            // blocks are freed and the string stays.
            if (IsArrayNotAddress(e) && (e->type & YVF_INDEX))
                FreeIndexBlocks(e);
        }
        std::free(v->arr);
    }
    v->arr = nullptr;
    v->w1 = 0;
}

// Fills a new block and stores it in the record only when every element is copied, so a failure
// leaves the record as it was.
static bool DeepCopyArray(YvValue *v)
{
    int n = v->w1;
    YvValue *src = v->arr;
    // Nothing to copy: a negative count such as -1 becomes 0, and the record counts as owning its
    // empty content.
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
        // The plain copy still shares the source's pointers; DeepCopyValue then replaces them in
        // the new element.
        block[i] = src[i];
        if (!DeepCopyValue(&block[i])) {
            // Stops before i: the copy of element i failed, so that element still points at the
            // source's content, which must not be freed.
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

// The old pointers are dropped, not freed, so another record must still hold that content or it
// leaks.
bool DeepCopyValue(YvValue *v)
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
            // The count excludes the terminating zero: w1 of 5 allocates 6 bytes, and a count of 0
            // or less gives an empty string of 1 byte.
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
        // An address keeps pointing at the same array and does not become its owner.
        if (v->type & YVF_ADDRESS)
            return true;
        return DeepCopyArray(v);
    case YVT_FUNCTION:
        // Only the bound record itself is duplicated; whatever it points to stays shared.
        // FreeByValue matches this by freeing just that record.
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

extern "C" const char *SYvGetTypeName(int type)
{
    if (type < 1 || type > 11)
        return "??";
    return kTypeNames[type];
}

// The buffer must hold YV_TYPESIZE_BUFFER bytes, the limit given to snprintf; it is also the
// result.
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
        // Dimensions are shown when at least one is not zero: 3 and 0 give "file[3][0]", two zeros
        // only "file".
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

// Frees nothing and writes only two fields, so the record must own nothing at this point. The null
// flag keeps YvFreeValue from following whatever the other fields hold.
extern "C" void YvLibValZero(YvValue *value)
{
    value->type = YVT_INT | YVF_NULL;
    value->w1 = 0;
}

void FreeByValue(YvValue *v)
{
    switch (YvValType(v)) {
    case YVT_VECTOR:
        // FreeView has already turned the record into an empty matrix and cleared its owned flag.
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
        // An indexed array shares its elements' content, so only the element blocks may go.
        if (v->type & YVF_INDEX) {
            FreeIndexBlocks(v);
            break;
        }
        if (v->arr) {
            for (int i = 0; i < v->w1; ++i) {
                YvValue *e = &v->arr[i];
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

void YvRunFreeByValue(YvValue *v)
{
    // One test for both: a view's index list is its own even when the
    // matrix it views is not.
    if (v->type & (YVF_OWNED | YVF_VEC_LIST)) {
        // Ownership is tested first because FreeByValue also handles an owned view, list and
        // matrix together. The other branch serves a view of a borrowed matrix.
        if (v->type & YVF_OWNED)
            FreeByValue(v);
        else if (YvValType(v) == YVT_VECTOR)
            FreeView(v);
    }
}

extern "C" void YvFreeValue(YvValue *v)
{
    if (!(v->type & YVF_NULL)) {
        switch (v->type & YVT_MASK) {
        case YVT_MATRIX:
            // Matrices go through MatFreeBlock here but through CMatFree in FreeByValue, so the
            // two freeing functions are not interchangeable.
            if (v->mat)
                MatFreeBlock(v->mat);
            break;
        case YVT_STRING:
        case YVT_IMPORT:
            std::free(v->str);
            break;
        case YVT_ARRAY:
            if (v->type & YVF_ADDRESS)
                break;
            if (v->arr) {
                for (int i = 0; i < v->w1; ++i)
                    YvFreeValue(&v->arr[i]);
                std::free(v->arr);
            }
            break;
        case YVT_FUNCTION:
            std::free(v->sig);
            break;
        case YVT_CLASS:
            FreeSymbolTable(v->members, v->w1);
            // Members are counted by w1, but functions have no stored count and are counted up to
            // their nameless end.
            FreeSymbolTable(v->functions, CountFunctionMembers(v->functions));
            break;
        default:
            break;
        }
    }
    // Zeroing clears the pointers, so freeing the same record again releases nothing. The record's
    // own memory stays with the caller.
    std::memset(static_cast<void *>(v), 0, sizeof *v);
}
