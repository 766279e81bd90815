// Objects and their members, the address-of operator, new values of a type
// (NTP) and the preparation of indexed stores into scalar variables (XRS).
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/memory_limit.h"
#include "runtime/interpreter_internal.h"
#include "runtime/operators_internal.h"
#include "runtime/scalar_runs_internal.h"
#include "runtime/values_internal.h"
#include "yvcode.h"
#include "yvhost.h"
#include "yvrunerrors.h"
#include "yvruntime.h"
#include "yvstring.h"
#include "yvtokens.h"

namespace {

// An object's member table is one block: a head with the block's size, the
// members, and their names after them. Blocks of a deleted object wait in a
// list per size for the next object of that size, so that making and
// deleting objects in a loop costs no allocation.
struct TableHead {
    size_t bytes;    // the whole block's
    TableHead *next; // the next block waiting, in a list of blocks to reuse
};
static_assert(sizeof(TableHead) % alignof(YvSymbol) == 0, "members follow the head");

constexpr size_t kTableGrain = 16;
constexpr size_t kPooledTableBytes = 4096; // larger blocks go back to the allocator
TableHead *s_waiting[kPooledTableBytes / kTableGrain + 1];

TableHead *HeadOf(YvSymbol *members) { return reinterpret_cast<TableHead *>(members) - 1; }

// A block for count members whose names take nameBytes; null when memory is
// short.
YvSymbol *TakeTable(int count, size_t nameBytes)
{
    size_t bytes = 0;
    if (!YvMemoryFor(count, sizeof(YvSymbol), &bytes) || !YvMemoryFits(bytes + sizeof(TableHead) + nameBytes))
        return nullptr;
    bytes = (bytes + sizeof(TableHead) + nameBytes + kTableGrain - 1) / kTableGrain * kTableGrain;
    TableHead *head = nullptr;
    if (bytes <= kPooledTableBytes && s_waiting[bytes / kTableGrain]) {
        head = s_waiting[bytes / kTableGrain];
        s_waiting[bytes / kTableGrain] = head->next;
    } else {
        head = static_cast<TableHead *>(std::malloc(bytes));
        if (!head)
            return nullptr;
        head->bytes = bytes;
    }
    head->next = nullptr;
    return reinterpret_cast<YvSymbol *>(head + 1);
}

void GiveTable(YvSymbol *members)
{
    TableHead *head = HeadOf(members);
    if (head->bytes > kPooledTableBytes) {
        std::free(head);
        return;
    }
    head->next = s_waiting[head->bytes / kTableGrain];
    s_waiting[head->bytes / kTableGrain] = head;
}

void FreeWaitingTables()
{
    for (TableHead *&list : s_waiting) {
        while (list) {
            TableHead *next = list->next;
            std::free(list);
            list = next;
        }
    }
}

// The member tables of the objects made in this run and not yet deleted,
// with their member counts and stamps: a set open by addresses, whose slots
// are allocated only as it grows. Object values are references, so no
// stack slot or variable owns one: a run that ends (also by a run-time
// error) before a delete leaves them here, and the run's finish frees them.
// Each object gets a stamp of its own, which its values carry: a table
// reused by a new object is not the deleted one's for the deleted one's
// other references.
class LiveTables {
public:
    // Whether members is a live table of count members made with stamp.
    bool Live(const YvSymbol *members, int count, int32_t stamp) const
    {
        if (slots_.empty())
            return false;
        for (size_t k = Home(members);; k = (k + 1) & (slots_.size() - 1)) {
            if (slots_[k].members == members)
                return slots_[k].count == count && slots_[k].stamp == stamp;
            if (!slots_[k].members)
                return false;
        }
    }
    bool Insert(YvSymbol *members, int count, int32_t stamp)
    {
        if ((used_ + 1) * 2 > slots_.size() && !Grow())
            return false;
        Place(Slot{members, count, stamp});
        ++used_;
        return true;
    }
    // Takes a live table out; false when it was not one.
    bool Erase(const YvSymbol *members, int count, int32_t stamp)
    {
        if (slots_.empty())
            return false;
        const size_t mask = slots_.size() - 1;
        size_t k = Home(members);
        while (slots_[k].members != members) {
            if (!slots_[k].members)
                return false;
            k = (k + 1) & mask;
        }
        if (slots_[k].count != count || slots_[k].stamp != stamp)
            return false;
        // The slots after it that it kept from their homes move back.
        for (size_t j = (k + 1) & mask; slots_[j].members; j = (j + 1) & mask) {
            const size_t home = Home(slots_[j].members);
            if (((j - home) & mask) >= ((j - k) & mask)) {
                slots_[k] = slots_[j];
                k = j;
            }
        }
        slots_[k] = Slot{};
        --used_;
        return true;
    }
    // Every table and its count, the set left empty.
    template <class F>
    void Drain(F f)
    {
        std::vector<Slot> slots;
        slots.swap(slots_);
        used_ = 0;
        for (const Slot &s : slots)
            if (s.members)
                f(s.members, s.count);
    }

private:
    struct Slot {
        YvSymbol *members = nullptr;
        int count = 0;
        int32_t stamp = 0;
    };
    size_t Home(const YvSymbol *members) const
    {
        auto h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(members)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
    }
    void Place(const Slot &slot)
    {
        size_t k = Home(slot.members);
        while (slots_[k].members)
            k = (k + 1) & (slots_.size() - 1);
        slots_[k] = slot;
    }
    bool Grow()
    {
        std::vector<Slot> old;
        try {
            old.assign(slots_.empty() ? 64 : slots_.size() * 2, Slot{});
        } catch (const std::bad_alloc &) {
            return false;
        }
        old.swap(slots_);
        for (const Slot &s : old)
            if (s.members)
                Place(s);
        return true;
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

LiveTables s_live;
int32_t s_lastStamp = 0;

bool IsObject(const YvValue *v) { return YvValType(v) == YVT_CLASS; }

void FreeMemberTable(YvSymbol *members, int count)
{
    if (!members)
        return;
    for (int i = 0; i < count; ++i)
        YvRunFreeVariable(&members[i].val);
    GiveTable(members);
}

// Member n of an object; a static member is the class's own record. Null
// when the object has no such member.
YvSymbol *FindMemberAt(const YvValue *object, int n)
{
    if (!IsObject(object) || !object->members || n < 0 || n >= object->w1 || !YvRunIsLiveObject(object))
        return nullptr;
    YvSymbol *member = &object->members[n];
    if (member->val.type & YVF_STATIC) {
        YvSymbol *cls = YvRunClassSymbol(object);
        if (cls && cls->val.members && n < cls->val.w1)
            return &cls->val.members[n];
    }
    return member;
}

YvSymbol *MemberAt(const YvValue *object, int n)
{
    YvSymbol *member = FindMemberAt(object, n);
    if (!member)
        YvRunError(YVERR_NEED_OBJECT, nullptr);
    return member;
}

YvValue MakeAddress(YvValue *target)
{
    YvValue a{};
    a.type = YVT_ARRAY | YVF_ADDRESS;
    a.w1 = target ? 1 : 0;
    a.ref = target;
    return a;
}

void Place(YvValue *slot, const YvValue &v)
{
    YvRunFreeByValue(slot);
    *slot = v;
}

int SizeOf(YvValue *v)
{
    YvRunCastToInt(v);
    if (v->w1 < 0)
        YvRunError(YVERR_NEGATIVE_DIMENSION, "new");
    return v->w1;
}

// An owned array of count null elements.
void MakeNullArray(YvValue *v, int count)
{
    YvValue a{};
    a.type = YVT_ARRAY | YVF_OWNED;
    if (count > 0) {
        size_t bytes = 0;
        if (YvMemoryFor(count, sizeof(YvValue), &bytes))
            a.arr = static_cast<YvValue *>(std::calloc(1, bytes));
        if (!a.arr)
            YvRunError(YVERR_OUT_OF_MEMORY, "new");
        for (int i = 0; i < count; ++i)
            a.arr[i].type = YVF_NULL;
    }
    a.w1 = count;
    *v = a;
}

// The variable that a load instruction names, null for other instructions.
YvValue *VariableOf(const PcodeInstr &ins)
{
    switch (ins.op) {
    case YVOP_PAP:
    case YVOP_LAP:
        return &pvAP[ins.arg];
    case YVOP_PBP:
    case YVOP_LBP:
        return &pvBP[ins.arg];
    case YVOP_LOD:
        return &YvRunGlobal(ins.arg)->val;
    default:
        return nullptr;
    }
}

} // namespace

YvSymbol *YvRunClassSymbol(const YvValue *object)
{
    if (!IsObject(object) || object->w3 < 0 || object->w3 >= YvGetSymTabCount())
        return nullptr;
    return YvRunGlobal(object->w3);
}

bool YvRunIsLiveObject(const YvValue *object)
{
    if (!IsObject(object))
        return false;
    if (!object->members)
        return true;
    // Objects are references: the table of one deleted through another
    // reference is gone, even when a new object's table took its place.
    if (s_live.Live(object->members, object->w1, object->w2))
        return true;
    const YvSymbol *cls = YvRunClassSymbol(object);
    return cls && cls->val.members == object->members && cls->val.w1 == object->w1;
}

YvSymbol *YvRunFindDataMember(const YvValue *object, const char *name)
{
    if (!IsObject(object) || !object->members || !name || !YvRunIsLiveObject(object))
        return nullptr;
    for (int i = object->w1 - 1; i >= 0; --i) {
        const char *m = object->members[i].name;
        if (m && std::strcmp(m, name) == 0)
            return MemberAt(object, i);
    }
    return nullptr;
}

// A data member by name for a store or an address: YVERR_UNDECLARED_MEMBER
// when missing, YVERR_PROTECTED_MEMBER when it is not public.
static YvSymbol *YvRunNeedPublicDataMember(const YvValue *object, const char *name)
{
    YvSymbol *member = YvRunFindDataMember(object, name);
    if (!member)
        YvRunError(YVERR_UNDECLARED_MEMBER, name);
    if (!(member->val.type & YVF_PUBLIC))
        YvRunError(YVERR_PROTECTED_MEMBER, name);
    return member;
}

YvSymbol *YvRunFindFunctionMember(const YvSymbol *cls, const char *name, bool withBases)
{
    int guard = YvGetSymTabCount();
    while (cls && name && guard-- > 0) {
        for (YvSymbol *f = cls->val.functions; f && f->name; ++f)
            if (std::strcmp(f->name, name) == 0)
                return f;
        int base = cls->val.w2;
        if (!withBases || base < 0 || base >= YvGetSymTabCount())
            return nullptr;
        cls = YvRunGlobal(base);
    }
    return nullptr;
}

// Assigns value to a member record keeping its static, member and public
// flags.
static void YvRunAssignMember(YvValue *member, YvValue *value)
{
    uint32_t keep = member->type & kMemberFlags;
    YvRunDoAssignment(member, value);
    member->type = (member->type & ~kMemberFlags) | keep;
}

void YvRunFreeObjectMembers(YvValue *object)
{
    if (!IsObject(object))
        return;
    // A second delete through another reference finds the table gone.
    if (s_live.Erase(object->members, object->w1, object->w2))
        FreeMemberTable(object->members, object->w1);
    object->members = nullptr;
}

void YvRunFreeLiveObjects()
{
    // Taken out first; freeing a member value never reaches another object,
    // as object values own nothing.
    s_live.Drain(FreeMemberTable);
    FreeWaitingTables();
}

void doNewClass(YvValue *target, const YvValue *cls)
{
    YvValue object{};
    object.type = YVT_CLASS;
    object.w1 = cls->w1;
    object.w2 = cls->w2;
    object.w3 = cls->w3;
    if (cls->w1 > 0) {
        // Each object owns its member table and the names in it, as a
        // class does: the names lie in the table's block.
        size_t nameBytes = 0;
        for (int i = 0; i < cls->w1; ++i)
            nameBytes += cls->members[i].name ? std::strlen(cls->members[i].name) + 1 : 0;
        object.members = TakeTable(cls->w1, nameBytes);
        if (!object.members)
            YvRunError(YVERR_OUT_OF_MEMORY, "new class");
        char *names = reinterpret_cast<char *>(object.members + cls->w1);
        for (int i = 0; i < cls->w1; ++i) {
            const YvSymbol &m = cls->members[i];
            YvSymbol &member = object.members[i];
            member = YvSymbol{};
            if (m.name) {
                const size_t length = std::strlen(m.name) + 1;
                std::memcpy(names, m.name, length);
                member.name = names;
                names += length;
            }
            member.val.type = YVT_INT | YVF_NULL | (m.val.type & kMemberFlags);
        }
        // The stamp rides in the value's second word, which is the base
        // class's index in a class's own value (an object's class and its
        // bases are found through the class, word 3).
        object.w2 = ++s_lastStamp;
        if (!s_live.Insert(object.members, object.w1, object.w2)) {
            GiveTable(object.members);
            YvRunError(YVERR_OUT_OF_MEMORY, "new class");
        }
    }
    *target = object;
}

YvValue *DoAdr(YvValue *top)
{
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    ++s_iPcode;
    PcodeInstr ins = s_iPcode < count ? code[s_iPcode] : PcodeInstr{YVOP_EXT, 0};
    switch (ins.op) {
    case YVOP_PAP:
    case YVOP_PBP: {
        YvValue a = MakeAddress(VariableOf(ins));
        ++top;
        *top = a;
        return top;
    }
    case YVOP_LAP:
    case YVOP_LBP:
    case YVOP_LOD:
        Place(top, MakeAddress(VariableOf(ins)));
        return top;
    case YVOP_XGL:
    case YVOP_XLD: {
        YvValue *array = top - 1;
        YvRunCastToInt(top);
        if (YvValType(array) != YVT_ARRAY || (array->type & YVF_ADDRESS))
            YvRunError(YVERR_CANNOT_INDEX, nullptr);
        int i = top->w1;
        if (i < 0 || i >= array->w1 || !array->arr)
            YvRunError(YVERR_INDEX_RANGE, nullptr);
        YvValue a = MakeAddress(&array->arr[i]);
        Place(array, a);
        return array;
    }
    case YVOP_LMR: {
        YvValue *name = top - 1;
        YvValue *object = top - 2;
        if (YvValType(name) != YVT_STRING)
            YvRunError(YVERR_STRING_EXPECTED, nullptr);
        YvValue a = MakeAddress(&YvRunNeedPublicDataMember(object, name->str)->val);
        YvRunFreeByValue(top);
        YvRunFreeByValue(name);
        Place(object, a);
        return object;
    }
    case YVOP_LMP:
        Place(top, MakeAddress(&MemberAt(top, ins.arg)->val));
        return top;
    default:
        Place(top, MakeAddress(nullptr));
        return top;
    }
}

void doNewType(int n)
{
    int rows, cols = 1;
    YvValue *target;
    if (n == YVT_MATRIX || n == YVOP_NTP_ARRAY_OF_ARRAYS) {
        rows = SizeOf(pvSP - 1);
        cols = SizeOf(pvSP);
        target = pvSP - 2;
    } else {
        rows = SizeOf(pvSP);
        target = pvSP - 1;
    }
    pvSP = target;
    switch (n) {
    case YVT_ARRAY:
        YvRunFreeByValue(target);
        MakeNullArray(target, rows);
        return;
    case YVT_MATRIX:
    case YVT_VECTOR:
        YvRunFreeByValue(target);
        valMatValloc(target, rows, cols, 0.0);
        return;
    case YVOP_NTP_ARRAY_OF_ARRAYS: {
        YvRunFreeByValue(target);
        // The elements of all rows together are one request.
        size_t bytes = 0;
        if (!YvMemoryFor(static_cast<int64_t>(rows) * cols, sizeof(YvValue), &bytes))
            YvRunError(YVERR_OUT_OF_MEMORY, "new");
        MakeNullArray(target, rows);
        for (int i = 0; i < rows; ++i)
            MakeNullArray(&target->arr[i], cols);
        return;
    }
    case YVT_STRING: {
        YvRunFreeByValue(target);
        char *s = nullptr;
        if (YvMemoryFits(static_cast<size_t>(rows) + 1))
            s = static_cast<char *>(std::calloc(static_cast<size_t>(rows) + 1, 1));
        if (!s)
            YvRunError(YVERR_OUT_OF_MEMORY, "new");
        YvValue v{};
        v.type = YVT_STRING | YVF_OWNED;
        v.w1 = rows;
        v.str = s;
        *target = v;
        return;
    }
    default:
        return;
    }
}

void doScalarTarget(int n)
{
    int type = YvValType(pvSP);
    if (n != 1 || (type != YVT_INT && type != YVT_DOUBLE) || s_iPcode < 1)
        return;
    int count = 0;
    PcodeInstr *code = PYvGetPcode(&count);
    const PcodeInstr &before = code[s_iPcode - 1];
    YvValue *var = VariableOf(before);
    if (before.op == YVOP_LMP && s_iPcode >= 2) {
        YvValue *object = VariableOf(code[s_iPcode - 2]);
        if (object && IsObject(object))
            var = &MemberAt(object, before.arg)->val;
    }
    if (!var)
        return;
    int varType = YvValType(var);
    if (varType != YVT_INT && varType != YVT_DOUBLE)
        return;
    if (var->type & YVF_CONST)
        YvRunError(YVERR_ASSIGN_CONSTANT, nullptr);
    YvRunCastToMatrix(var);
    YvValue copy = *var;
    copy.type &= ~YVF_OWNED;
    *pvSP = copy;
}

void YvRunLoadMember(int n)
{
    YvSymbol *member = MemberAt(pvSP, n);
    if (member->val.type & YVF_NULL)
        YvRunError(YVERR_NO_VALUE, member->name);
    YvValue copy = member->val;
    copy.type &= ~YVF_OWNED;
    *pvSP = copy; // an object slot owns nothing
}

void YvRunMemberReference(int n)
{
    if (n == -1)
        return;
    if (!fDoCam(0))
        return;
    YvValue *member = pvSP - 2;
    YvValue *object = pvSP - 1;
    if (YvValType(member) == YVT_FUNCTION) {
        auto *bound = static_cast<YvValue *>(std::malloc(sizeof(YvValue)));
        if (!bound)
            YvRunError(YVERR_OUT_OF_MEMORY, nullptr);
        *bound = *object;
        bound->type &= ~YVF_OWNED;
        member->bound = bound;
        member->type |= YVF_MEMBER | YVF_OWNED;
    } else {
        member->type &= ~YVF_OWNED;
        if (member->type & YVF_NULL)
            YvRunError(YVERR_NO_VALUE, nullptr);
    }
    for (int i = 0; i < 2; ++i) {
        YvRunFreeByValue(pvSP);
        --pvSP;
    }
}

YvValue *YvRunMemberRecord(const YvValue *object, int n)
{
    YvSymbol *member = FindMemberAt(object, n);
    return member ? &member->val : nullptr;
}

void YvRunStoreMember(int n)
{
    YvValue *object = pvSP - 1;
    YvRunAssignMember(&MemberAt(object, n)->val, pvSP);
    YvValue moved = *pvSP;
    moved.type &= ~YVF_OWNED;
    *object = moved;
    --pvSP;
}

void YvRunStoreMemberByName()
{
    YvValue *object = pvSP - 2;
    YvValue *name = pvSP - 1;
    if (YvValType(name) != YVT_STRING)
        YvRunError(YVERR_STRING_EXPECTED, nullptr);
    YvRunAssignMember(&YvRunNeedPublicDataMember(object, name->str)->val, pvSP);
    YvValue moved = *pvSP;
    moved.type &= ~YVF_OWNED;
    YvRunFreeByValue(name);
    *object = moved;
    pvSP -= 2;
}

extern "C" {

YvValue *GetDataMember(YvValue *object, const char *name)
{
    YvSymbol *m = YvRunFindDataMember(object, name);
    return m ? &m->val : nullptr;
}

int FYvGetDataMember(YvValue *object, const char *name, YvValue *out)
{
    YvValue *m = GetDataMember(object, name);
    if (!m || !out)
        return 0;
    *out = *m;
    out->type &= ~(YVF_STATIC | YVF_OWNED | YVF_PUBLIC);
    return 1;
}

int FYvSetDataMember(YvValue *object, const char *name, YvValue *value)
{
    YvValue *m = GetDataMember(object, name);
    if (!m || !value)
        return 0;
    YvRunAssignMember(m, value);
    return 1;
}

} // extern "C"

YvValue *DoDelete(YvValue *top)
{
    YvValue *address = top - 2;
    for (YvValue *v = top; v > address; --v)
        YvRunFreeByValue(v);
    pvSP = address;
    YvValue *target = YvValIsAddress(address) && address->w1 ? address->ref : nullptr;
    if (!target || (target->type & YVF_NULL))
        return address;
    if (target->type & YVF_CONST)
        YvRunError(YVERR_DELETE_CONSTANT, nullptr);
    switch (YvValType(target)) {
    case YVT_CLASS:
        YvRunFreeObjectMembers(target);
        break;
    case YVT_MATRIX:
    case YVT_STRING:
    case YVT_ARRAY:
        YvRunFreeVariable(target);
        break;
    default:
        return address;
    }
    target->type |= YVF_NULL;
    YvRunFreeByValue(address);
    *address = YvValue{};
    address->type = YVT_INT;
    return address;
}

YvValue *DoDestruct(YvValue *top)
{
    YvValue *address = top - 4;
    YvValue *object = YvValIsAddress(address) && address->w1 ? address->ref : nullptr;
    YvSymbol *cls = object ? YvRunClassSymbol(object) : nullptr;
    // The destructor's index, kept for the class last deleted from while
    // the code stays the same.
    static struct {
        const YvSymbol *cls = nullptr, *functions = nullptr;
        const char *name = nullptr;
        int32_t epoch = 0;
        int index = -1;
    } s_last;
    int index = -1;
    if (cls && cls->name && cls == s_last.cls && cls->val.functions == s_last.functions && cls->name == s_last.name &&
        YvRunCodeEpoch() == s_last.epoch) {
        index = s_last.index;
    } else if (cls && cls->name) {
        const char *colon = std::strrchr(cls->name, ':');
        std::string name = std::string("~") + (colon ? colon + 1 : cls->name);
        int i = 0;
        for (YvSymbol *f = cls->val.functions; f && f->name; ++f, ++i)
            if (name == f->name) {
                index = i;
                break;
            }
        s_last = {cls, cls->val.functions, cls->name, YvRunCodeEpoch(), index};
    }
    if (index < 0) {
        top[-1].type |= YVF_NULL;
        return top;
    }
    for (YvValue *v = address + 1; v <= top; ++v)
        YvRunFreeByValue(v);
    YvValue copy = *object;
    copy.type &= ~YVF_OWNED;
    top[-3] = copy;
    top[-2] = copy;
    top[-1] = YvValue{};
    top[-1].type = YVT_INT;
    top[-1].w1 = index;
    YvValue clsValue = cls->val;
    clsValue.type &= ~YVF_OWNED;
    top[0] = clsValue;
    return top;
}
