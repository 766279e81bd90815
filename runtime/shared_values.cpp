// Variables whose storage stack slots still share.
//
// Loads and pushes put shallow copies of a variable's value on the stack:
// an operand waiting for the right one, a const argument, a member loaded
// for a call, an element of an array reached through a reference. A
// function called meanwhile may assign that variable. Its old storage then
// must outlive the slots that read it, so that the caller goes on with the
// value it read before the call, as if the value had been copied.
//
// When a variable's storage goes, the slots that share it keep it: the
// lowest slot holding a plain copy of the whole value takes it over (the
// slots above it go before it does), and a slot below that one which shares
// the value or a part of it gets its own copy first. Only the variable's
// own storage is looked for, and only in the slots that can hold a copy of
// it: those above a variable that lives on the stack, every slot for any
// other.
#include <algorithm>
#include <vector>

#include "runtime/interpreter_internal.h"
#include "runtime/values_internal.h"
#include "yvvalue.h"

namespace {

bool IsPlainArray(const YvValue *v) { return YvValType(v) == YVT_ARRAY && !(v->type & YVF_ADDRESS); }

// The storage of a matrix, a string or an array; null for other values.
const void *StorageOf(const YvValue *v)
{
    switch (YvValType(v)) {
    case YVT_MATRIX:
        return v->mat;
    case YVT_STRING:
        return v->str;
    case YVT_ARRAY:
        return (v->type & YVF_ADDRESS) ? nullptr : v->arr;
    default:
        return nullptr;
    }
}

// Whether a slot may hold storage it does not own: a shallow copy, a view
// of a matrix, or an array made by indexing (whose elements are shared).
bool MayShare(const YvValue *s)
{
    const uint32_t t = s->type;
    switch (t & YVT_MASK) {
    case YVT_MATRIX:
        return !(t & YVF_OWNED) && s->mat;
    case YVT_STRING:
        return !(t & YVF_OWNED) && s->str;
    case YVT_ARRAY:
        return !(t & YVF_ADDRESS) && (!(t & YVF_OWNED) || (t & YVF_INDEX)) && s->arr;
    case YVT_VECTOR:
        return !(t & YVF_OWNED) && s->mat;
    default:
        return false;
    }
}

// A slot that can take over var's storage: a plain copy of the same value.
bool IsCopyOf(const YvValue *s, const YvValue *var, const void *storage)
{
    if ((s->type & YVT_MASK) != (var->type & YVT_MASK) || (s->type & (YVF_OWNED | YVF_INDEX)) ||
        StorageOf(s) != storage || s->w1 != var->w1)
        return false;
    return YvValType(var) != YVT_MATRIX || s->w2 == var->w2;
}

// The storage that the records a sharing slot holds point to: its own
// record's, or each element record's for an array made by indexing (whose
// element block is its own). Storage read through a shared block is not
// listed: the block's records change with the variable.
void CollectShared(const YvValue *s, std::vector<const void *> *out)
{
    if (YvValType(s) == YVT_VECTOR) {
        out->push_back(s->mat);
    } else if (IsPlainArray(s) && (s->type & YVF_INDEX)) {
        for (int i = 0; i < s->w1; ++i)
            CollectShared(&s->arr[i], out);
    } else if (const void *p = StorageOf(s)) {
        out->push_back(p);
    }
}

// Whether any storage in the sorted list lies in the value v.
bool ContainsAny(const YvValue *v, const std::vector<const void *> &sorted)
{
    const void *p = StorageOf(v);
    if (!p)
        return false;
    if (std::binary_search(sorted.begin(), sorted.end(), p))
        return true;
    if (IsPlainArray(v))
        for (int i = 0; i < v->w1; ++i)
            if (ContainsAny(&v->arr[i], sorted))
                return true;
    return false;
}

// Gives a slot its own copy of what it shares.
void Settle(YvValue *s)
{
    if (YvValType(s) == YVT_VECTOR)
        MaterialiseVector(s);
    else if (s->type & YVF_INDEX)
        YvRunArrayIndexMakeByValue(s);
    else
        MakeByValue(s);
}

// The first slot that may hold a copy of var.
YvValue *FirstReader(const YvValue *var)
{
    return var >= pvStack && var <= pvSP ? const_cast<YvValue *>(var) + 1 : pvStack;
}

// Hands var's storage to the slots up to top that share it, as described
// above. Afterwards var no longer owns it when a slot took it over.
void KeepShared(YvValue *var, const void *storage, YvValue *top)
{
    YvValue *first = FirstReader(var);
    YvValue *owner = nullptr;
    bool below = false; // a sharing slot lies below the one that takes over
    for (YvValue *s = first; s <= top; ++s) {
        if (!MayShare(s))
            continue;
        if (IsCopyOf(s, var, storage)) {
            owner = s;
            break;
        }
        below = true;
    }
    if (below) {
        YvValue *end = owner ? owner : top + 1;
        std::vector<const void *> parts;
        for (YvValue *s = first; s < end; ++s) {
            if (!MayShare(s))
                continue;
            parts.clear();
            CollectShared(s, &parts);
            std::sort(parts.begin(), parts.end());
            if (ContainsAny(var, parts))
                Settle(s);
        }
    }
    if (owner) {
        owner->type |= YVF_OWNED;
        var->type &= ~YVF_OWNED;
    }
}

} // namespace

void YvRunFreeVariableReadUpTo(YvValue *var, const YvValue *top)
{
    if (!(var->type & kYvRunFreeFlags))
        return;
    if (var->type & YVF_OWNED)
        YvRunSettleAppendsOf(var);
    if ((var->type & YVF_OWNED) && pvStack && top >= pvStack && top <= pvSP)
        if (const void *storage = StorageOf(var))
            KeepShared(var, storage, const_cast<YvValue *>(top));
    YvRunFreeByValue(var);
}

void YvRunFreeVariable(YvValue *var) { YvRunFreeVariableReadUpTo(var, pvSP); }

bool YvRunSlotShares(const YvValue *slot) { return MayShare(slot); }

// Extensions and built-ins drop what a record holds through this, also the
// variable an address argument names.
extern "C" void YvFreeByValue(YvValue *value) { YvRunFreeVariable(value); }
