// Value operations of the run time: ownership, matrix helpers, assignment
// and casts.  Every failed allocation raises YVERR_OUT_OF_MEMORY (which unwinds).
#ifndef YV_RUNTIME_VALUES_INTERNAL_H
#define YV_RUNTIME_VALUES_INTERNAL_H

#include <cstdint>
#include <type_traits>

#include "image/values.h"
#include "yvvalue.h"

// Makes the record an owning deep copy in place and sets the owned flag.
void MakeByValue(YvValue *value);
void YvRunMakeByValue(YvValue *value);
// An array made by indexing becomes an ordinary owned array.
void YvRunArrayIndexMakeByValue(YvValue *value);

// Matrix helpers of the operators, indexing and built-ins.
// An owned rows x cols matrix; an empty one has no block (mat null).
void YvRunValMatAlloc(YvValue *value, int rows, int cols);
void valMatValloc(YvValue *value, int rows, int cols, double x);
void matReassign(YvValue *value, double **block, int rows, int cols);
// A new block for rows x cols (null for an empty shape); out of memory raises.
double **NewBlock(int rows, int cols);
double **matRealloc(YvValue *value, int rows, int cols);
void valMatDup(YvValue *value);

// Stores source into target; the source keeps its words but loses ownership.
void YvRunDoAssignment(YvValue *target, YvValue *source);

// The assignment rule, for every path that assigns. A variable takes the
// assigned value's type word without the null and const flags (a constant's
// value makes no constant), after what it owned is freed; a number brings
// no ownership either.
inline uint32_t AssignedType(uint32_t type) { return type & ~(YVF_NULL | YVF_CONST); }
inline uint32_t AssignedNumberType(uint32_t type) { return AssignedType(type) & ~YVF_OWNED; }

// Assigns the number value, of type word `type`, to variable t: free(t)
// frees what t owns (the caller says which slots may still read the old
// value), then t takes the type word and the value.
template <class T, class Free>
[[gnu::always_inline]] inline void AssignNumber(YvValue *t, uint32_t type, T value, Free free)
{
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, double>);
    if (t->type & kYvRunFreeFlags)
        free(t);
    t->type = AssignedNumberType(type);
    if constexpr (std::is_same_v<T, int32_t>)
        t->w1 = value;
    else
        t->d = value;
}

// The same for the number record s, of either type, read before anything
// is freed.
template <class Free>
[[gnu::always_inline]] inline void AssignNumber(YvValue *t, const YvValue *s, Free free)
{
    const uint32_t type = s->type;
    const int32_t i = s->w1;
    const double x = (type & YVT_MASK) == YVT_DOUBLE ? s->d : 0.0;
    if ((type & YVT_MASK) == YVT_INT)
        AssignNumber(t, type, i, free);
    else
        AssignNumber(t, type, x, free);
}

// Frees what the variable var owns before it is assigned or deleted; stack
// slots that still hold a copy of the old value (a caller's operand, a
// const argument) keep it: one of them takes the storage over.
void YvRunFreeVariable(YvValue *var);
// The same, where only the slots up to top may still read the old value.
void YvRunFreeVariableReadUpTo(YvValue *var, const YvValue *top);
// Whether a stack slot from first to top, other than except, shares the
// storage of a variable (a matrix's, a string's or an array's, which lies
// where every value keeps its first pointer): a copy of its value or a view
// of it. first is the slot above the variable when it lives on the stack,
// else the stack's first slot.
bool YvRunSlotShares(const YvValue *slot);
inline bool YvRunStorageShared(const void *storage, const YvValue *first, const YvValue *top, const YvValue *except)
{
    for (const YvValue *s = first; s <= top; ++s)
        if (s->p1 == storage && s != except && YvRunSlotShares(s))
            return true;
    return false;
}

// Casts in place.  With fReport a failure raises a run-time error; without,
// the result is 0 and the record is unchanged.  Results are 1 on success.
int castToInt(YvValue *value, int fReport, int fStrict);
int castToDouble(YvValue *value, int fReport, int fStrict);
int castToMatrix(YvValue *value, int fReport);
int castToString(YvValue *value, int fReport);
void castToArray(YvValue *value);
int YvRunCastToInt(YvValue *value);
int YvRunCastToDouble(YvValue *value);
int YvRunCastToMatrix(YvValue *value);
// Silent cast of the argument checks: 1 on success, 0 otherwise.
int YvRunCastNonNullTo(YvValue *value, int type);

// Materialises a lazy index view in place; false when it is still a vector
// afterwards.
bool MaterialiseVector(YvValue *value);

// Raises YVERR_OUT_OF_MEMORY.
[[noreturn]] void YvRunOutOfMemory();

#endif
