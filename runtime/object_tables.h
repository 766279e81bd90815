// The block that holds an object's member table, and the look at it that
// member loads and stores make inline in the interpreter's loop. The blocks
// are made, kept and given back in objects.cpp.
#ifndef YV_RUNTIME_OBJECT_TABLES_H
#define YV_RUNTIME_OBJECT_TABLES_H

#include <cstddef>
#include <cstdint>

#include "runtime/interpreter_internal.h"
#include "runtime/values_internal.h"
#include "yvvalue.h"

// An object's member table is one block: a head, the members, and their
// names after them. The head says whether the block is an object's live
// table and which object's (its stamp, which every value of that object
// carries): objects are references, and one deleted through another
// reference must read as gone, even when a new object took its block.
//
// Stamps are negative from -2 down: a class's own value (which is also of
// the class type and has a member table that is not such a block) holds
// the index of its base class, at least -1, in that word.
struct TableHead {
    uint32_t bytes;  // the whole block's
    uint32_t birth;  // a block of a listed size: its place among the blocks of that size
    TableHead *next; // the next block: live ones in a ring, waiting large ones in a list
    TableHead *prev; // the previous block of the ring of live ones
    int32_t stamp;   // the stamp of the object whose live table this is, else 0
    int32_t count;   // its number of members
};
static_assert(sizeof(TableHead) % alignof(YvSymbol) == 0, "members follow the head");
static_assert(sizeof(TableHead) == 32, "a head takes four words");

#pragma GCC visibility push(hidden)
// The first stamp of this run: stamps given before the last end of a run
// (greater ones) are of blocks given back since.
extern int32_t s_firstStampOfRun;
#pragma GCC visibility pop

inline TableHead *YvRunTableHead(const YvSymbol *members)
{
    return reinterpret_cast<TableHead *>(const_cast<YvSymbol *>(members)) - 1;
}

// Whether the value with members, count and stamp is an object whose table
// is live.
inline bool YvRunIsLiveTable(const YvSymbol *members, int count, int32_t stamp)
{
    // The stamps of the run are at most s_firstStampOfRun, which is at most -2.
    if (stamp > s_firstStampOfRun)
        return false;
    const TableHead *head = YvRunTableHead(members);
    return head->stamp == stamp && head->count == count;
}

// The record of member n of a live object when the object holds it itself
// (it is not static); else null, and the general member access finds it or
// fails.
[[gnu::always_inline]] inline YvValue *YvRunOwnMember(const YvValue *object, int n)
{
    if ((object->type & YVT_MASK) != YVT_CLASS || !object->members ||
        static_cast<unsigned>(n) >= static_cast<unsigned>(object->w1) ||
        !YvRunIsLiveTable(object->members, object->w1, object->w2))
        return nullptr;
    YvValue *v = &object->members[n].val;
    return v->type & YVF_STATIC ? nullptr : v;
}

// Copies data member n of object into slot as LMP n would, when the object
// is live and holds that member itself (not static) with a value: false,
// with nothing changed, for anything else, which LMP then does.
[[gnu::always_inline]] inline bool YvRunCopyOwnMember(const YvValue *object, int n, YvValue *slot)
{
    const YvValue *v = YvRunOwnMember(object, n);
    if (!v || (v->type & YVF_NULL))
        return false;
    *slot = *v;
    slot->type &= ~YVF_OWNED;
    return true;
}

// Stores value, a number or an object, into data member n of object as SMP
// n would (the slots left as they are), when the object is live and holds
// that member itself (not static) and the member owns nothing: false, with
// nothing changed, for anything else, which SMP then does.
[[gnu::always_inline]] inline bool YvRunStoreOwnMember(YvValue *object, int n, const YvValue *value)
{
    YvValue *member = YvRunOwnMember(object, n);
    const uint32_t type = value->type & YVT_MASK;
    if (!member || (member->type & kYvRunFreeFlags) || (type != YVT_INT && type != YVT_DOUBLE && type != YVT_CLASS))
        return false;
    // As YvRunAssignMember: the member keeps its own flags, takes the value
    // without the null, const and owned ones (an object owns nothing).
    const uint32_t keep = member->type & kMemberFlags;
    *member = *value;
    member->type = (AssignedNumberType(value->type) & ~kMemberFlags) | keep;
    return true;
}

#endif
